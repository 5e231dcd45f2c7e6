#pragma once

#include "data/Records.h"

#include <QString>

namespace vz {

// Whether the open sale may be closed: what it comes to and what its payment covers. A sale that comes
// to less than nothing is a return and goes through the return key; a cash customer's sale is closed
// only once paid in full.
class TClosingCheck
{
public:
    // Why a sale of `total` cannot be closed, in Turkish; empty when it can. `returnKey` is the caption
    // of the return key where the cashier can see it, else empty.
    static QString TotalRefusal(long double total, const QString& returnKey);
    // Why `split` does not settle a sale of `total`, in Turkish; empty when it does. With `mustBePaid`
    // (the cash customer) the paid sum must reach the total, both in cents; otherwise the rest goes on
    // the customer's account. No part of a payment is ever below 0.
    static QString PaymentRefusal(long double total, const TOdeme& split, bool mustBePaid);
};

} // namespace vz

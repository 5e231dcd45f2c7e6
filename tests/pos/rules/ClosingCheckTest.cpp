// Whether a sale may be closed, without a window: a total below 0 is a return's, and a sale with no
// account to carry the rest is closed only once paid in full, in cents.
#include "pos/rules/ClosingCheck.h"

#include <gtest/gtest.h>
#include <limits>

using namespace vz;

// An empty text means no objection. -0.004 is less than a cent and passes, while -0.01 is refused.
// NaN needs care: it compares false with everything, so a plain "total < 0" would let it through.
TEST(ClosingCheck, ASaleBelowZeroIsRefusedAndNamesOnlyAVisibleReturnKey)
{
    const struct
    {
        long double total;
        bool refused;
    } cases[] = { { 51.5L, false }, { 0, false }, { -0.004L, false }, { -0.01L, true }, { -6, true },
        { std::numeric_limits<long double>::quiet_NaN(), true } };
    for (const auto& c : cases) {
        // The empty second argument stands for a return key that is not visible; the refusal must
        // then not send the cashier to a key.
        const QString text = TClosingCheck::TotalRefusal(c.total, QString());
        EXPECT_EQ(!text.isEmpty(), c.refused) << double(c.total) << " " << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("tuşu"))) << qPrintable(text);
    }
    const QString withKey = TClosingCheck::TotalRefusal(-6, QStringLiteral("İade"));
    EXPECT_TRUE(withKey.contains(QStringLiteral("\"İade\" tuşunu"))) << qPrintable(withKey);
    EXPECT_TRUE(withKey.contains(QStringLiteral("-6"))) << qPrintable(withKey);
}

TEST(ClosingCheck, APaymentMustCoverASaleWithoutAnAccount)
{
    const auto split = [](long double cash, long double card, long double other) {
        TOdeme o;
        o.Nakit = cash;
        o.VISA = card;
        o.Diger = other;
        return o;
    };
    // With mustBePaid the parts together must reach the total: 20 + 30 + 1.5 covers 51.5, 51.49
    // does not. A part below 0 is refused in either mode, even where the sum fits, as 61.5 - 10 =
    // 51.5 does.
    const struct
    {
        const char* name;
        long double total;
        TOdeme split;
        bool mustBePaid;
        bool refused;
    } cases[] = {
        { "nothing paid", 51.5L, split(0, 0, 0), true, true },
        { "a cent short", 51.5L, split(51.49L, 0, 0), true, true },
        { "paid in cash", 51.5L, split(51.5L, 0, 0), true, false },
        { "split three ways", 51.5L, split(20, 30, 1.5L), true, false },
        { "overpaid by card", 51.5L, split(0, 60, 0), true, false },
        // In cents by the till's rule, as the payment window compares: an excess above 0.004 raises the cent.
        { "rounding noise is no shortfall", 51.5035L, split(51.5L, 0, 0), true, false },
        { "an excess above 0.004 is a cent", 51.5049L, split(51.5L, 0, 0), true, true },
        { "on account the rest is owed", 51.5L, split(10, 0, 0), false, false },
        { "on account nothing paid", 51.5L, split(0, 0, 0), false, false },
        { "a part below 0", 51.5L, split(61.5L, -10, 0), true, true },
        { "a part below 0 on account", 51.5L, split(0, 0, -1), false, true },
        { "nothing to pay", 0, split(0, 0, 0), true, false },
    };
    for (const auto& c : cases) {
        const QString text = TClosingCheck::PaymentRefusal(c.total, c.split, c.mustBePaid);
        EXPECT_EQ(!text.isEmpty(), c.refused) << c.name << " " << qPrintable(text);
    }
    // The text names what is still missing, 51.5 - 20 = 31.5, not the total. Either separator is
    // accepted, so the check does not depend on the number format in force.
    const QString shortfall = TClosingCheck::PaymentRefusal(51.5L, split(20, 0, 0), true);
    EXPECT_TRUE(shortfall.contains(QStringLiteral("31,50")) || shortfall.contains(QStringLiteral("31.50")))
        << qPrintable(shortfall);
}

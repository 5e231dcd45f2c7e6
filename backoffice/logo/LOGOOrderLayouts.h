#pragma once

#include "backoffice/logo/LOGORowLayout.h"

// Rows of an order posted into the LOGO ERP: the order header and its lines (LOGOOrderLayouts.cpp).
// Neither names LOGICALREF in either table layout. Placeholders: {CLIENTREF} the customer's key,
// {KAMPANYAKODU} the campaign code (quoted).
namespace vz::logo {

const TRowLayout& SiparisFisLayout();
const TRowLayout& SiparisSatiriLayout();

} // namespace vz::logo

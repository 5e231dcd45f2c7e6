#pragma once

#include <QString>

namespace setup {

// The number test the till's numbering selects from: one row with RES 1 when VAL converts
// to a number, no row otherwise.
QString isNumericProcedure();

// The activity summary of one staff member at one depot and cash box between two moments.
QString faaliyetProcedure();

} // namespace setup

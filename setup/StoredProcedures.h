#pragma once

#include <QString>

namespace setup {

// The activity summary of one staff member at one depot and cash box between two moments.
QString faaliyetProcedure();

} // namespace setup

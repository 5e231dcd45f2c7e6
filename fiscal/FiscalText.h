#pragma once

#include <QString>

namespace fiscal {

// Rounds to `digits` decimals; an exact half and every negative value go towards zero.
long double RoundDecimals(long double value, int digits);
// The twelve Turkish letters folded to their plain Latin letters.
QString TurkishToAscii(const QString& text);
// `text` cut to `len` characters, or filled with `fill` to exactly `len`: after the text
// when `atEnd`, before it otherwise.
QString PadText(QChar fill, const QString& text, int len, bool atEnd);

} // namespace fiscal

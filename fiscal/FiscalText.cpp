/*
 * Number and text helpers without shared state, each working on its arguments alone.
 */
#include "fiscal/FiscalText.h"

#include <cmath>

namespace fiscal {

long double RoundDecimals(long double value, int digits)
{
    long double whole = 0;
    const long double fraction = std::modf(value, &whole);
    if (fraction == 0)
        return value;
    const long double scale = std::pow(10.0L, digits);
    const long double b = fraction * scale;
    long double c = std::trunc(b);
    // With two digits, 2.375 gives b = 37.5 and c = 37; both distances are 0.5, so c stays and the
    // result is 2.37.
    if (b - c > (c + 1) - b)
        c += 1;
    if (c == scale)
        return whole + 1;
    return whole + c / scale;
}

QString TurkishToAscii(const QString& text)
{
    // The two strings pair up by position, so a letter added to one needs its partner at the same
    // index.
    static const QString from = QStringLiteral("ÇÖÜçöüĞğİıŞş");
    static const QString to = QStringLiteral("COUcouGgIiSs");
    QString out = text;
    for (QChar& c : out) {
        const int i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return out;
}

QString PadText(QChar fill, const QString& text, int len, bool atEnd)
{
    if (text.size() > len)
        return text.left(len);
    const QString padding(len - text.size(), fill);
    return atEnd ? text + padding : padding + text;
}

} // namespace fiscal

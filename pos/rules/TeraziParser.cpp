#include "TeraziParser.h"

#include "data/Error.h"
#include "data/NumberFormat.h"

namespace pos {

namespace {

const QString kEnd = QStringLiteral("kg");

} // namespace

TTeraziReading TTeraziParser::ReadLine(const QString& line)
{
    const QChar decimal = vz::NumberFormat::decimalSeparator();
    QString number;
    for (const QChar c : line) {
        // A minus before the number is the scale's sign: an item lighter than the tare weighs less than 0.
        if (c == QLatin1Char('-') && number.isEmpty())
            number += c;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            number += c;
        else if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            number += decimal;
    }
    TTeraziReading reading;
    reading.Ok = vz::TryStrToFloat(number, reading.Value);
    if (!reading.Ok)
        reading.Error = vz::ConversionErrorText(number);
    return reading;
}

QVector<TTeraziReading> TTeraziParser::Receive(const QString& chars)
{
    FRL += chars;
    QVector<TTeraziReading> readings;
    // Each line is used up whether it reads or not, so one bad line never blocks the ones after it,
    // and lines that arrive together are read one by one.
    for (qsizetype end = FRL.indexOf(kEnd); end >= 0; end = FRL.indexOf(kEnd)) {
        readings.append(ReadLine(FRL.left(end)));
        FRL.remove(0, end + kEnd.size());
    }
    // A scale that never ends its lines must not fill the memory: only the tail can still end a line.
    constexpr qsizetype kMaxLine = 256;
    if (FRL.size() > kMaxLine)
        FRL.remove(0, FRL.size() - kMaxLine);
    return readings;
}

} // namespace pos

#pragma once

#include <QChar>
#include <QString>

namespace vz {

// Decimal and thousands separators of a number text. A null thousands separator means
// "no grouping".
struct FormatSettings
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator;

    bool operator==(const FormatSettings& o) const
    {
        return DecimalSeparator == o.DecimalSeparator && ThousandSeparator == o.ThousandSeparator;
    }
    bool operator!=(const FormatSettings& o) const { return !(*this == o); }
};

// '.' and no thousands separator: the form of every number in SQL texts and streams.
inline FormatSettings FixedFormat()
{
    return FormatSettings {};
}

// The process-wide separators used where numbers are shown to the user or read from what
// the user typed. They start as the Turkish ones (',' decimal, '.' thousands); the data
// modules and the till switch them. The C locale is never touched.
class NumberFormat
{
public:
    static FormatSettings current();
    static void set(const FormatSettings& settings);

    static QChar decimalSeparator() { return current().DecimalSeparator; }
    static QChar thousandSeparator() { return current().ThousandSeparator; }
    static void setDecimalSeparator(QChar c);
    static void setThousandSeparator(QChar c);
};

// `Value` formatted by a picture of '0' (digit always shown), '#' (digit when there is one),
// '.' (decimal point) and ',' (thousands grouping on), with ';' separating the positive,
// negative and zero sections and quoted text copied as it stands. Rounds half away from
// zero on 15 significant digits, so binary noise of a stored value never shows, or on as
// many as the picture's decimals need, up to 18 (exact over DECIMAL(18, 4)).
QString FormatFloat(const QString& Format, long double Value, const FormatSettings& Settings);
QString FormatFloat(const QString& Format, long double Value); // process-wide separators

// The shortest text that keeps the value (up to 15 significant digits, no exponent below
// 10^15), no thousands separator.
QString FloatToStr(long double Value, const FormatSettings& Settings);
QString FloatToStr(long double Value);

// Reads an optional sign, digits with the settings' decimal separator and an optional
// exponent, with blanks allowed only around the number; no thousands separators.
bool TryStrToFloat(const QString& S, long double& Value, const FormatSettings& Settings);
bool TryStrToFloat(const QString& S, long double& Value);
// Raises vz::Error with the conversion error text when `S` is not a number.
long double StrToFloat(const QString& S, const FormatSettings& Settings);
long double StrToFloat(const QString& S);

// The conversion error text of a text that is not a number.
QString ConversionErrorText(const QString& S);

} // namespace vz

/*
 * Turns numbers into text and back, with separators passed in by the caller or taken from one
 * process-wide atomic word. Formatting splits a picture into sections, picks one by the sign of
 * the value and by whether it rounds to zero, parses it into a Picture and renders that with
 * digits from decimalDigits. Reading rebuilds the text in ASCII form for std::from_chars.
 * Overloads without settings take one snapshot of the shared separators per call, so a switch in
 * another thread cannot mix two settings within one number.
 */
#include "data/NumberFormat.h"

#include "data/Error.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vz {

namespace {

// Both separators in one word, so a reader never sees half of a switch.
std::atomic<quint32> g_separators { (quint32(',') << 16) | quint32('.') };

// The decimal separator takes the high 16 bits and the thousands separator the low 16, so ',' and
// '.' give 0x002C002E. A null separator packs to 0 and unpacks to null again.
quint32 pack(const FormatSettings& s)
{
    return (quint32(s.DecimalSeparator.unicode()) << 16) | quint32(s.ThousandSeparator.unicode());
}

// Significant digits a long double keeps through a round trip to decimal text and back.
constexpr int kLongDoubleDigits = 18;

// The digits of |value| rounded to `decimals` places, as integer and fraction digit texts.
// The number is first taken to 15 significant digits, the precision of the stored doubles, so
// their binary noise never shows; where the places asked for need more (an amount of 10^11 or
// more with four decimals), to as many as they need and a long double holds.
// std::to_chars is used because the C library's formatting follows the process locale.
void decimalDigits(long double value, int decimals, QString& intDigits, QString& fracDigits)
{
    value = std::fabs(value);
    char buf[64];
    // The precision counts digits after the leading one, so 14 gives 15 significant digits: a
    // stored 1234.565 becomes 1.23456500000000e+03 whatever its binary tail.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const int places = int(std::strtol(std::find(buf, res.ptr, 'e') + 1, nullptr, 10)) + 1 + decimals;
    if (places > 15) {
        // One digit beyond the last place decides its rounding, as with smaller numbers.
        const int significant = std::min(places + 1, kLongDoubleDigits);
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    }
    const std::string text(buf, res.ptr);
    const auto ePos = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits += text[i];
    }
    int pointPos = std::stoi(text.substr(ePos + 1)) + 1; // digits before the decimal point
    if (value == 0)
        pointPos = 1;
    // Put the digits on a grid from 10^(pointPos-1) down to 10^-(decimals+1).
    if (pointPos < 1) {
        // Below one, zeros fill the gap up to the units place: 0.05 starts with pointPos -1, so
        // two zeros go in front of the 5 and the point then stands after the first.
        digits.insert(0, std::size_t(1 - pointPos), '0');
        pointPos = 1;
    }
    // digits[keep] is the first dropped digit and decides the rounding; the padding below makes
    // sure it exists. For 1234.565 with two decimals keep is 6, the dropped digit is 5, and 123456
    // becomes 123457, read as 1234.57.
    const std::size_t keep = std::size_t(pointPos + decimals);
    if (digits.size() < keep + 1)
        digits.append(keep + 1 - digits.size(), '0');
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        // The carry runs left through nines. If it passes the first digit, a 1 goes in front and
        // the point moves with it: 9.99 with one decimal goes from 99 to 00 to 100, read as 10.0.
        int i = int(keep) - 1;
        while (i >= 0 && digits[std::size_t(i)] == '9') {
            digits[std::size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[std::size_t(i)];
        } else {
            digits.insert(0, 1, '1');
            ++pointPos;
        }
    }
    QString intPart = QString::fromLatin1(digits.c_str(), pointPos);
    while (intPart.size() > 1 && intPart.front() == QLatin1Char('0'))
        intPart.remove(0, 1);
    // The integer part has at least one digit; render and isZeroWhenRounded compare it with
    // exactly "0".
    intDigits = intPart;
    fracDigits = QString::fromLatin1(digits.c_str() + pointPos, decimals);
}

QString group(const QString& digits, QChar separator)
{
    if (separator.isNull())
        return digits;
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // Counting from the right puts a separator before each full group of three: 1234567 gets
        // them at i = 1 and i = 4. The i > 0 test keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

// Splits at ';' outside quotes. The quote marks stay in the sections, because parse needs them to
// tell quoted text from placeholders. The last section is appended even when empty, so
// sections.at(0) is valid for an empty format.
QStringList splitSections(const QString& format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    sections.append(current);
    return sections;
}

struct Picture
{
    QString prefix;
    QString intLiterals; // text between integer placeholders, put after the integer digits
    QString fracLiterals; // text between fraction placeholders, put after the fraction digits
    QString suffix;
    bool hasDigits = false;
    bool hasPoint = false;
    bool grouping = false;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
};

// Reads one section left to right, holding literals in pending until the next placeholder or point
// shows where they belong. "#,##0.00" has four integer placeholders with the first '0' at index 3,
// so minInt is 1, and minFrac and maxFrac are 2; 1234.5 then renders as 1.234,50 with ',' and '.'
// as separators.
Picture parse(const QString& section)
{
    Picture p;
    int firstIntZero = -1;
    int intCount = 0;
    QString pending; // literals seen since the last placeholder
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                pending += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!p.hasDigits && !p.hasPoint)
                p.prefix = pending;
            else if (p.hasPoint)
                p.fracLiterals += pending;
            else
                p.intLiterals += pending;
            pending.clear();
            p.hasDigits = true;
            if (p.hasPoint) {
                ++p.maxFrac;
                // A '0' also makes the '#' places before it required: "0.#0" has minFrac 2, "0.0#"
                // has minFrac 1.
                if (c == QLatin1Char('0'))
                    p.minFrac = p.maxFrac;
            } else {
                if (c == QLatin1Char('0') && firstIntZero < 0)
                    firstIntZero = intCount;
                ++intCount;
            }
        } else if (c == QLatin1Char('.') && !p.hasPoint) {
            if (!p.hasDigits)
                p.prefix = pending;
            else
                p.intLiterals += pending;
            pending.clear();
            p.hasPoint = true;
        } else if (c == QLatin1Char(',')) {
            p.grouping = true;
        } else {
            pending += c;
        }
    }
    // Without placeholders the section is plain text, which render returns as it is, with no
    // number.
    if (!p.hasDigits && !p.hasPoint)
        p.prefix = pending;
    else
        p.suffix = pending;
    p.minInt = firstIntZero < 0 ? 0 : intCount - firstIntZero;
    return p;
}

QString render(const Picture& p, long double value, bool withMinus, const FormatSettings& s)
{
    if (!p.hasDigits && !p.hasPoint)
        return p.prefix;
    QString intDigits, fracDigits;
    decimalDigits(value, p.maxFrac, intDigits, fracDigits);
    // Zeros are dropped only down to the required places: 1.5 in "0.0##" goes from 500 to 5, while
    // 2 keeps one zero.
    while (fracDigits.size() > p.minFrac && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    // With no required integer digit the lone zero disappears, so 0.5 in "#.00" shows as ,50 when
    // ',' is the decimal separator.
    if (intDigits == QLatin1String("0") && p.minInt == 0)
        intDigits.clear();
    // Padding comes before grouping, so added zeros are grouped too: 5 in "0,000" becomes 0005,
    // then 0.005 with '.' as thousands separator.
    while (intDigits.size() < p.minInt)
        intDigits.prepend(QLatin1Char('0'));
    QString out = p.prefix;
    if (withMinus)
        out += QLatin1Char('-');
    out += p.grouping ? group(intDigits, s.ThousandSeparator) : intDigits;
    out += p.intLiterals;
    if (!fracDigits.isEmpty())
        out += s.DecimalSeparator + fracDigits;
    out += p.fracLiterals + p.suffix;
    return out;
}

// Tests the rounded digits instead of the value, so -0.004 at two decimals counts as zero and gets
// no minus.
bool isZeroWhenRounded(long double value, int decimals)
{
    QString i, f;
    decimalDigits(value, decimals, i, f);
    return i == QLatin1String("0") && f.count(QLatin1Char('0')) == f.size();
}

} // namespace

FormatSettings NumberFormat::current()
{
    const quint32 v = g_separators.load();
    FormatSettings s;
    s.DecimalSeparator = QChar(char16_t(v >> 16));
    s.ThousandSeparator = QChar(char16_t(v & 0xFFFF));
    return s;
}

void NumberFormat::set(const FormatSettings& settings)
{
    g_separators.store(pack(settings));
}

void NumberFormat::setDecimalSeparator(QChar c)
{
    quint32 old = g_separators.load();
    // On failure compare_exchange_weak reloads old, so the next attempt keeps a thousands
    // separator that another thread has just stored. A plain load and store could overwrite it.
    while (!g_separators.compare_exchange_weak(old, (quint32(c.unicode()) << 16) | (old & 0xFFFF))) { }
}

void NumberFormat::setThousandSeparator(QChar c)
{
    quint32 old = g_separators.load();
    while (!g_separators.compare_exchange_weak(old, (old & 0xFFFF0000u) | quint32(c.unicode()))) { }
}

QString FormatFloat(const QString& Format, long double Value, const FormatSettings& Settings)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const QStringList sections = splitSections(Format);
    const Picture first = parse(sections.at(0));
    // The first section's decimals decide what counts as zero, even when the zero section is then
    // used. A missing or empty zero section falls back to the first one.
    if (isZeroWhenRounded(Value, first.maxFrac)) {
        if (sections.size() > 2 && !sections.at(2).isEmpty())
            return render(parse(sections.at(2)), 0, false, Settings);
        return render(first, 0, false, Settings);
    }
    // A negative section gets no automatic minus and has to show the sign itself: -5 in "0;(0)"
    // gives (5).
    if (Value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        return render(parse(sections.at(1)), Value, false, Settings);
    return render(first, Value, Value < 0, Settings);
}

QString FormatFloat(const QString& Format, long double Value)
{
    return FormatFloat(Format, Value, NumberFormat::current());
}

QString FloatToStr(long double Value, const FormatSettings& Settings)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific, 14);
    std::string text(buf, res.ptr);
    const auto ePos = text.find('e');
    const int exponent = std::stoi(text.substr(ePos + 1));
    // The exponent is taken after rounding to 15 digits. In this range 14 - exponent decimals
    // cover just those digits: 1234.5 has exponent 3, gets 11 decimals and loses its trailing
    // zeros again.
    if (exponent >= -4 && exponent < 15) {
        // Fixed form with the digits that 15 significant places leave, trailing zeros dropped.
        const int decimals = std::max(0, 14 - exponent);
        QString intDigits, fracDigits;
        decimalDigits(Value, decimals, intDigits, fracDigits);
        while (fracDigits.endsWith(QLatin1Char('0')))
            fracDigits.chop(1);
        QString out;
        if (Value < 0 && !(intDigits == QLatin1String("0") && fracDigits.isEmpty()))
            out += QLatin1Char('-');
        out += intDigits;
        if (!fracDigits.isEmpty())
            out += Settings.DecimalSeparator + fracDigits;
        return out;
    }
    // Outside that range the exponent form stays, with any minus already in the mantissa: 1e15 is
    // trimmed to 1 and gives 1E15, and 0.00000015 gives 1,5E-7 with ',' as separator.
    std::string mantissa = text.substr(0, ePos);
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0')
            mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.')
            mantissa.pop_back();
    }
    QString out = QString::fromLatin1(mantissa.c_str());
    out.replace(QLatin1Char('.'), Settings.DecimalSeparator);
    return out + QLatin1Char('E') + QString::number(exponent);
}

QString FloatToStr(long double Value)
{
    return FloatToStr(Value, NumberFormat::current());
}

// Copies accepted characters into ascii with '.' as the decimal point, the only one
// std::from_chars knows. Value is written only on success, so the caller's old value survives a
// false result.
bool TryStrToFloat(const QString& S, long double& Value, const FormatSettings& Settings)
{
    const QString text = S.trimmed();
    std::string ascii;
    int i = 0;
    const int n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ascii += char(text[i++].unicode());
    int mantissaDigits = 0;
    while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
        ascii += char(text[i++].unicode());
        ++mantissaDigits;
    }
    if (i < n && text[i] == Settings.DecimalSeparator) {
        ascii += '.';
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            ascii += char(text[i++].unicode());
            ++mantissaDigits;
        }
    }
    // Digits on one side of the separator are enough: ",5" and "5," pass, a lone "," does not.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ascii += char(text[i++].unicode());
        int expDigits = 0;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            ascii += char(text[i++].unicode());
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Leftover characters refuse the text, grouping included: with ',' as decimal separator
    // "1.234,5" stops at the '.'.
    if (i != n)
        return false;
    const char* begin = ascii.c_str();
    // std::from_chars does not accept a leading '+'.
    if (*begin == '+')
        ++begin;
    long double parsed = 0;
    const auto res = std::from_chars(begin, ascii.c_str() + ascii.size(), parsed);
    // A number beyond the range of long double reports an error here and is refused like malformed
    // text.
    if (res.ec != std::errc() || res.ptr != ascii.c_str() + ascii.size())
        return false;
    Value = parsed;
    return true;
}

bool TryStrToFloat(const QString& S, long double& Value)
{
    return TryStrToFloat(S, Value, NumberFormat::current());
}

long double StrToFloat(const QString& S, const FormatSettings& Settings)
{
    long double value = 0;
    if (!TryStrToFloat(S, value, Settings))
        throw Error(ConversionErrorText(S));
    return value;
}

long double StrToFloat(const QString& S)
{
    return StrToFloat(S, NumberFormat::current());
}

QString ConversionErrorText(const QString& S)
{
    return QStringLiteral("'%1' geçerli bir sayı değil.").arg(S);
}

} // namespace vz

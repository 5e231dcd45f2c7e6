/*
 * Turns texts, numbers and dates into the forms that barcodes, documents, SQL and stream records
 * need, and reads some of them back. The functions are independent and share only constant tables.
 * An amount in words passes through rounding, splitting into lira and kuruş, then groups of three
 * digits. Quoted SQL texts and dates meet in one quoting function, and both slot sizes share one
 * pair of templates. Digits, words and SQL numbers raise an error on input they cannot express,
 * while an invalid date gives a neutral result.
 */
#include "data/Helpers.h"

#include "data/Error.h"
#include "data/NumberFormat.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vz {

namespace {

// The result indexes the word tables, so it must stay within 0-9; digits of other scripts are
// refused too.
int digitValue(QChar c)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw Error(QStringLiteral("'%1' geçerli bir tamsayı değil.").arg(c));
    return c.unicode() - '0';
}

// Weights alternate from the leftmost digit: `oddWeight` on positions 1, 3, 5, ...
QString addCheckDigit(const QString& code, int oddWeight, int evenWeight)
{
    int sum = 0;
    for (int i = 0; i < code.size(); ++i)
        sum += digitValue(code.at(i)) * ((i % 2 == 0) ? oddWeight : evenWeight);
    // The check digit lifts the sum to a multiple of ten: "123456789012" with weights 1 and 3 sums
    // to 92 and gets 8. A rest of 0 needs its own case, since 10 is not one digit.
    const int rest = sum % 10;
    return code + QChar(u'0' + (rest == 0 ? 0 : 10 - rest));
}

// Entry 0 is empty in these tables, so a zero digit or the lowest group adds no word.
const char16_t* const kOnes[10] = { u"", u"Bir", u"İki", u"Üç", u"Dört", u"Beş", u"Altı", u"Yedi", u"Sekiz", u"Dokuz" };
const char16_t* const kTens[10]
    = { u"", u"On", u"Yirmi", u"Otuz", u"Kırk", u"Elli", u"Altmış", u"Yetmiş", u"Seksen", u"Doksan" };
const char16_t* const kScales[6] = { u"", u"Bin", u"Milyon", u"Milyar", u"Trilyon", u"Katrilyon" };

// `maxUnits` must be smaller than the slot's unit count: the zero fill supplies the terminator,
// and the copy must not overwrite all of it.
template <typename Slot> void writeWide(const QString& s, Slot& field, int maxUnits)
{
    std::memset(field.bytes, 0, sizeof field.bytes);
    int count = std::min<int>(s.size(), maxUnits);
    // A cut between the two halves of a surrogate pair would leave a broken character.
    if (count < s.size() && count > 0 && s.at(count - 1).isHighSurrogate())
        --count;
    for (int i = 0; i < count; ++i) {
        const char16_t u = s.at(i).unicode();
        field.bytes[2 * i] = static_cast<unsigned char>(u & 0xFF);
        field.bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
}

template <typename Slot> QString readWide(const Slot& field)
{
    QString out;
    // The slot size bounds the loop, so a slot filled without a terminating zero is still read
    // only to its end.
    const int units = int(sizeof field.bytes / 2);
    for (int i = 0; i < units; ++i) {
        const char16_t u = char16_t(field.bytes[2 * i] | (field.bytes[2 * i + 1] << 8));
        if (u == 0)
            break;
        out.append(QChar(u));
    }
    return out;
}

} // namespace

QString AddEAN13CheckDigit(const QString& Code)
{
    return addCheckDigit(Code, 1, 3);
}

// The weights are swapped because seven digits come before the check digit, not twelve; either way
// the last of them weighs 3.
QString AddEAN8CheckDigit(const QString& Code)
{
    return addCheckDigit(Code, 3, 1);
}

QString PadText(QChar Fill, const QString& Text, int Len, bool AtEnd)
{
    Len = std::max(Len, 0);
    if (Text.size() > Len)
        return Text.left(Len);
    const QString padding(Len - Text.size(), Fill);
    return AtEnd ? Text + padding : padding + Text;
}

QString ZeroPadNumber(int Width, qint64 Value)
{
    QString text = QString::number(Value);
    if (text.size() < Width)
        text.prepend(QString(Width - text.size(), QLatin1Char('0')));
    return text;
}

QString ZeroPadText(const QString& Text, int Width)
{
    return PadText(QLatin1Char('0'), Text, Width, false);
}

QString TurkishToAscii(const QString& Text)
{
    // The two tables pair up by index, so a new letter goes into both and the loop's 12 grows with
    // them.
    static const char16_t from[] = u"ÇÖÜçöüĞğİıŞş";
    static const char16_t to[] = u"COUcouGgIiSs";
    QString out = Text;
    for (QChar& c : out) {
        for (int i = 0; i < 12; ++i) {
            if (c.unicode() == from[i]) {
                c = QChar(to[i]);
                break;
            }
        }
    }
    return out;
}

QChar TurkishUpperChar(QChar C)
{
    // Unicode already gives "ı" its "I"; only the dotted "i" differs from Turkish.
    if (C == QLatin1Char('i'))
        return QChar(0x0130);
    return C.toUpper();
}

// Works on single code units, so the length never changes: "ß" stays as it is instead of becoming
// "SS".
QString TurkishUpperCase(const QString& Text)
{
    QString out = Text;
    for (QChar& c : out)
        c = TurkishUpperChar(c);
    return out;
}

long double RoundDecimals(long double Value, int Digits)
{
    const long double whole = std::trunc(Value);
    const long double fraction = Value - whole;
    if (fraction == 0)
        return Value;
    const long double scale = std::pow(10.0L, Digits);
    const long double b = fraction * scale;
    // For 2.126 and two digits, `b` is about 12.6 and nearer to 13, giving 2.13; 2.125 lies
    // exactly between and stays 2.12. With a negative value the left side below is never positive,
    // so -2.126 gives -2.12.
    long double c = std::trunc(b);
    if (b - c > (c + 1) - b)
        c += 1;
    if (c == scale)
        return whole + 1;
    return whole + c / scale;
}

// Takes the leading digit and calls itself for the rest, so "305" gives "ÜçYüzBeş". A leading zero
// must skip "Yüz", and a leading one gives "Yüz" alone.
QString NumberGroupToWords(const QString& Digits, int Pos, int Size)
{
    const QString group = Digits.mid(Pos, Size);
    if (group.isEmpty())
        return QString();
    const int first = digitValue(group.at(0));
    switch (group.size()) {
    case 1:
        return QString::fromUtf16(kOnes[first]);
    case 2:
        return QString::fromUtf16(kTens[first]) + NumberGroupToWords(group, 1, 1);
    default:
        if (first == 0)
            return NumberGroupToWords(group, 1, 2);
        return (first == 1 ? QString() : QString::fromUtf16(kOnes[first])) + QStringLiteral("Yüz")
            + NumberGroupToWords(group, 1, 2);
    }
}

QString NumberToWords(long double Value)
{
    // Rounding comes before the limit test, so a value that rounds up to 10^18 is refused as well.
    // Eighteen digits make six groups, as many as `kScales` has entries.
    const long double rounded = std::round(std::fabs(Value));
    // Beyond 18 digits there are no scale words left.
    if (!std::isfinite(rounded) || rounded >= 1e18L)
        throw Error(QStringLiteral("%1 yazıyla yazılamaz: en çok 18 basamaklı sayılar yazıya çevrilir. Tutarı "
                                   "kontrol edin.")
                        .arg(FloatToStr(Value, FixedFormat())));
    const QString digits = QString::number(static_cast<qint64>(rounded));
    if (digits == QLatin1String("0"))
        return QString();
    QString out;
    int pos = 0;
    // The first group takes the odd digits so that the others are full threes: 1234567 splits into
    // 1, 234 and 567, with scales 2, 1 and 0. A group of zeros adds no scale word either, so
    // 1000000 is just "BirMilyon".
    int size = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    while (pos < digits.size()) {
        const int scale = (digits.size() - pos - 1) / 3;
        const QString words = NumberGroupToWords(digits, pos, size);
        // A thousands group of one is a bare "Bin" (1000, 1234, 1001000), never "BirBin".
        if (scale == 1 && digits.mid(pos, size).toInt() == 1)
            out += QString::fromUtf16(kScales[1]);
        else if (!words.isEmpty())
            out += words + QString::fromUtf16(kScales[scale]);
        pos += size;
        size = 3;
    }
    return out;
}

QString AmountToWords(long double Amount)
{
    // Held as a currency value: whole units of 1/10000, so 12.35 gives 35 kuruş, not 34.
    // A currency value holds at most 922,337,203,685,477.5807.
    if (!std::isfinite(Amount) || std::fabs(Amount) * 10000.0L >= 9223372036854775807.0L)
        throw Error(QStringLiteral("%1 tutarı yazıyla yazılamaz: tutar geçersiz ya da çok büyük. Tutarı "
                                   "kontrol edin.")
                        .arg(FloatToStr(Amount, FixedFormat())));
    const long double r = RoundDecimals(Amount, 2);
    const qint64 currency = static_cast<qint64>(std::llround(r * 10000.0L));
    const qint64 lira = currency / 10000;
    // The remainder carries the amount's sign, so it is dropped here: -5.25 is held as -52500,
    // leaving -5 lira and 25 kuruş.
    const qint64 kurus = std::llabs(currency % 10000) / 100;
    const QString l = NumberToWords(lira);
    const QString k = NumberToWords(kurus);
    QString out;
    if (!l.isEmpty())
        out = l + QStringLiteral(" TL ");
    if (!k.isEmpty())
        out += k + QStringLiteral(" KR");
    return out;
}

// "5." and ".5" pass, but an empty text, a lone ".", "1,5" and trailing blanks do not.
bool IsNumeric(const QString& S)
{
    // \z, not $: $ would also match before a final line break, and nothing may follow.
    static const QRegularExpression number(QStringLiteral("^ *[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    return number.match(S).hasMatch();
}

int DateYear(const QDateTime& D)
{
    return D.date().year();
}

int DateMonth(const QDateTime& D)
{
    return D.date().month();
}

namespace {

const qint64 kDayZero = QDate(1899, 12, 30).toJulianDay();
// A double, so that dividing whole milliseconds by it keeps the fraction.
constexpr double kMsPerDay = 86400000.0;

} // namespace

double DateTimeToDays(const QDateTime& D)
{
    if (!D.isValid())
        return 0;
    const double days = double(D.date().toJulianDay() - kDayZero);
    const double time = D.time().msecsSinceStartOfDay() / kMsPerDay;
    // The whole part gives the day and the fraction's size the time: 29 December 1899, 06:00 is
    // -1.25, not -0.75. DaysToDateTime relies on this.
    return days < 0 ? days - time : days + time;
}

QDateTime DaysToDateTime(double Days)
{
    if (!std::isfinite(Days) || std::fabs(Days) > 3e6)
        return QDateTime();
    qint64 day = static_cast<qint64>(std::trunc(Days));
    qint64 ms = std::llround(std::fabs(Days - std::trunc(Days)) * kMsPerDay);
    // A fraction just under one can round to 86400000 ms, which is no time of day; it becomes
    // midnight of the next day, also for negative values.
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        ++day;
    }
    return QDateTime(QDate::fromJulianDay(kDayZero + day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString QuotedStr(const QString& S)
{
    QString out = S;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString IsoDateLiteral(bool WithTime, const QDateTime& D)
{
    // An invalid date formats as an empty text, so the literal is then just two quotes.
    return QuotedStr(D.toString(WithTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd")));
}

QString DmyDateLiteral(bool WithTime, const QDateTime& D)
{
    return QuotedStr(D.toString(WithTime ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : QStringLiteral("dd.MM.yyyy")));
}

QString SQLDateTimeLiteral(const QDateTime& D)
{
    return IsoDateLiteral(true, D);
}

QString FloatToSQL(long double X)
{
    // A bare NAN or INF in a statement would fail there, or worse, name a column.
    if (!std::isfinite(X))
        throw Error(QStringLiteral("Geçersiz sayı (%1) veritabanına yazılamaz. Girilen tutar ve miktarları "
                                   "kontrol edin.")
                        .arg(FloatToStr(X, FixedFormat())));
    return FormatFloat(QStringLiteral("0.0000"), X, FixedFormat());
}

// The caller puts the column name in front: operator 0 with "AB" gives " LIKE 'AB%'". Operators 6
// and 7 ignore `Value`.
QString FilterCondition(int OP, const QString& Value)
{
    switch (OP) {
    case 0:
        return QStringLiteral(" LIKE ") + QuotedStr(Value + QLatin1Char('%'));
    case 1:
        return QStringLiteral(" LIKE ") + QuotedStr(QLatin1Char('%') + Value);
    case 2:
        return QStringLiteral(" LIKE ") + QuotedStr(QLatin1Char('%') + Value + QLatin1Char('%'));
    case 3:
        return QStringLiteral(" NOT LIKE ") + QuotedStr(QLatin1Char('%') + Value + QLatin1Char('%'));
    case 4:
        return QStringLiteral(" = ") + QuotedStr(Value);
    case 5:
        return QStringLiteral(" <> ") + QuotedStr(Value);
    case 6:
        return QStringLiteral(" IS NULL");
    case 7:
        return QStringLiteral(" IS NOT NULL");
    case 8:
        return QStringLiteral(" > ") + QuotedStr(Value);
    case 9:
        return QStringLiteral(" < ") + QuotedStr(Value);
    default:
        return QString();
    }
}

void StrToWideArray(const QString& S, text256& Field)
{
    writeWide(S, Field, 254);
}

void StrToShortWideArray(const QString& S, text65& Field)
{
    writeWide(S, Field, 63);
}

QString WideArrayToStr(const text256& Field)
{
    return readWide(Field);
}

QString ShortWideArrayToStr(const text65& Field)
{
    return readWide(Field);
}

QVector<QRect> LayoutTouchKeyboard(const QSize& Keyboard, int Rows, int Cols, int KeyCount)
{
    // A grid of no rows or columns would divide by zero.
    const int w = Keyboard.width() / std::max(Cols, 1);
    const int h = Keyboard.height() / std::max(Rows, 1);
    QVector<QRect> keys;
    keys.reserve(std::max(KeyCount, 0));
    int x = 0;
    int y = 0;
    for (int i = 0; i < KeyCount; ++i) {
        keys.append(QRect(x, y, w, h));
        // The next key would span x + w to x + 2w and must end within the width. `Cols` only sets
        // the key width: 10 pixels and 4 columns give keys 2 wide, and five of them fill a row.
        if (Keyboard.width() - w >= x + w) {
            x += w;
        } else {
            x = 0;
            y += h;
        }
    }
    return keys;
}

} // namespace vz

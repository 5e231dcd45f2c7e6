#pragma once

#include "data/ProgramFolder.h"

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

namespace vz {

// ---- Barcodes and fixed-width texts ----

// `Code` followed by its EAN-13 / EAN-8 check digit. Raises vz::Error when `Code` holds a
// character that is not a digit; the length is not checked.
QString AddEAN13CheckDigit(const QString& Code);
QString AddEAN8CheckDigit(const QString& Code);

// `Text` cut or padded with `Fill` to exactly `Len` characters, the padding after the text
// when `AtEnd`, before it otherwise.
QString PadText(QChar Fill, const QString& Text, int Len, bool AtEnd);
// Decimal text of `Value` with zeros in front (also in front of a minus sign) up to `Width`;
// never cut.
QString ZeroPadNumber(int Width, qint64 Value);
// `Text` cut to `Width` characters, or with zeros in front up to `Width`.
QString ZeroPadText(const QString& Text, int Width);
// The twelve Turkish letters folded to ASCII; every other character stays.
QString TurkishToAscii(const QString& Text);
// Upper case by the Turkish alphabet, letter by letter: "i" becomes "İ" and "ı" becomes "I", every
// other letter as Unicode has it; two texts compare without regard to letter case once both went
// through it.
QChar TurkishUpperChar(QChar C);
QString TurkishUpperCase(const QString& Text);

// ---- Numbers ----

// Rounds to `Digits` decimals the way the documents always have: an exact half goes down,
// and a negative value is cut towards zero.
long double RoundDecimals(long double Value, int Digits);

// Turkish words (joined without blanks) of the `Size` (1-3) digits of `Digits` that begin at
// the 0-based index `Pos`; a group of zeros gives nothing.
QString NumberGroupToWords(const QString& Digits, int Pos, int Size);
// Turkish words of `Value` rounded to a whole number, sign ignored; 0 gives an empty text.
// Raises vz::Error for NaN, infinity and values of more than 18 digits.
QString NumberToWords(long double Value);
// A money amount in words: "<lira words> TL " and "<kuruş words> KR", each only when not zero.
// Raises vz::Error for NaN, infinity and amounts beyond the currency range (about 9.2 × 10^14).
QString AmountToWords(long double Amount);

// True when the whole of `S` is a number with '.' as decimal point: leading blanks, an
// optional sign, digits, an optional fraction and exponent, and nothing after.
bool IsNumeric(const QString& S);

// ---- Dates ----

int DateYear(const QDateTime& D);
int DateMonth(const QDateTime& D);

// Date-times in streams are doubles of days since 30 December 1899, the time of day as the
// fraction (before that day the fraction still counts forward from the day's midnight).
double DateTimeToDays(const QDateTime& D);
QDateTime DaysToDateTime(double Days);

// ---- SQL literals ----

// The one quoting of a text for SQL: in single quotes, every quote inside doubled.
QString QuotedStr(const QString& S);

// 'yyyy-mm-dd hh:nn:ss' (or 'yyyy-mm-dd'), quoted.
QString IsoDateLiteral(bool WithTime, const QDateTime& D);
// 'dd.mm.yyyy hh:nn:ss' (or 'dd.mm.yyyy'), quoted.
QString DmyDateLiteral(bool WithTime, const QDateTime& D);
QString SQLDateTimeLiteral(const QDateTime& D);
// Four decimals, '.' as separator, no grouping, not quoted — whatever the process settings;
// exact over the whole DECIMAL(18, 4) range. Raises vz::Error for NaN and infinity.
QString FloatToSQL(long double X);

// The condition of a settings filter, beginning with a blank and without the column name:
// 0 begins with, 1 ends with, 2 contains, 3 does not contain, 4 =, 5 <>, 6 IS NULL,
// 7 IS NOT NULL, 8 >, 9 <; any other operator gives an empty text.
QString FilterCondition(int OP, const QString& Value);

// ---- Fixed UTF-16 fields of the stream records ----

// Little-endian UTF-16 text slots; the text ends at the first zero unit.
struct text256
{
    unsigned char bytes[512];
};
struct text65
{
    unsigned char bytes[130];
};
static_assert(sizeof(text256) == 512 && sizeof(text65) == 130, "stream text slots have fixed sizes");

// The slot zero-filled, then the text and its terminating zero; a text longer than 254 (63)
// code units is cut to that length, never splitting a surrogate pair.
void StrToWideArray(const QString& S, text256& Field);
void StrToShortWideArray(const QString& S, text65& Field);
QString WideArrayToStr(const text256& Field);
QString ShortWideArrayToStr(const text65& Field);

// ---- On-screen keyboard ----

// Key rectangles of a touch keyboard of the given size laid out as a grid of `Rows` x `Cols`
// keys, in key order: rows fill from the left and a row ends when one more key would not fit
// whole. The keyboard widget colours itself and its keys from the style's panel and button
// colours.
QVector<QRect> LayoutTouchKeyboard(const QSize& Keyboard, int Rows, int Cols, int KeyCount);

} // namespace vz

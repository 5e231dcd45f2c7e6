/*
 * Runs the text, number, date, SQL, byte-field and key-layout helpers on fixed inputs and compares
 * the results with exact expected values. Many tests keep their inputs in a local table of cases
 * and loop over it, streaming the input into the failure message so a failing row can be found.
 * Inputs a helper must refuse are checked separately, by the Error it throws or the empty or
 * invalid value it returns. The SQL test also switches the current NumberFormat settings and has
 * to put them back, since code that runs later reads the same settings.
 */
#include "data/Helpers.h"
#include "data/Error.h"
#include "data/NumberFormat.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>

using namespace vz;

// Digits are weighted 3, 1, 3, 1 from the right, and the check digit fills the sum up to the next
// multiple of ten. For 9638507 that is 21+0+15+8+9+6+27 = 86, so 4 is appended. For 100000000003
// the sum is 10, which must give 0 and not 10.
TEST(Helpers, CheckDigits)
{
    struct Case
    {
        const char* code;
        const char* ean13;
        const char* ean8;
    };
    const Case cases[] = {
        { "400638133393", "4006381333931", nullptr }, // published EAN-13 examples
        { "590123412345", "5901234123457", nullptr },
        { "100000000003", "1000000000030", nullptr }, // weighted sum a multiple of 10
        { "9638507", nullptr, "96385074" }, // published EAN-8 examples
        { "7351353", nullptr, "73513537" },
        { "7000003", nullptr, "70000030" },
    };
    for (const Case& c : cases) {
        // A null expectation means the row belongs to the other code length, so each row exercises
        // one function.
        if (c.ean13) {
            EXPECT_EQ(AddEAN13CheckDigit(c.code), QString(c.ean13));
        }
        if (c.ean8) {
            EXPECT_EQ(AddEAN8CheckDigit(c.code), QString(c.ean8));
        }
    }
    // A letter or a space inside the code has no weight to add, so both functions must throw
    // instead of skipping it.
    EXPECT_THROW(AddEAN13CheckDigit("12A4"), Error);
    EXPECT_THROW(AddEAN8CheckDigit("12 4"), Error);
}

TEST(Helpers, PaddingAndFolding)
{
    // The last argument chooses the side: true puts the fill after the text, false before it.
    EXPECT_EQ(PadText('*', "AB", 5, true), "AB***");
    EXPECT_EQ(PadText('*', "AB", 5, false), "***AB");
    // Text longer than the width is cut at its end whichever side the fill would go, so both calls
    // keep ABCDE.
    EXPECT_EQ(PadText(' ', "ABCDEFG", 5, true), "ABCDE");
    EXPECT_EQ(PadText(' ', "ABCDEFG", 5, false), "ABCDE");
    // The zeros go in front of the finished text, sign included, which is why the minus ends up in
    // the middle.
    EXPECT_EQ(ZeroPadNumber(4, -5), "00-5");
    // A number wider than the field keeps all its digits, since a cut would change its value.
    // ZeroPadText below does cut, from 12345 to 123.
    EXPECT_EQ(ZeroPadNumber(2, 12345), "12345");
    EXPECT_EQ(ZeroPadNumber(6, 42), "000042");
    EXPECT_EQ(ZeroPadText("12345", 3), "123");
    EXPECT_EQ(ZeroPadText("7", 3), "007");
    // Only the Turkish letters are folded; other accented letters such as Â and é must come
    // through unchanged.
    EXPECT_EQ(TurkishToAscii("ÇÖÜçöüĞğİıŞş Âb1-é"), "COUcouGgIiSs Âb1-é");
    // Turkish casing keeps two pairs apart: i becomes İ and ı becomes I. Ordinary upper-casing
    // would turn both into I.
    EXPECT_EQ(TurkishUpperCase("çiğ ılık İnce Isı şöyle üç, ab1-é"), "ÇİĞ ILIK İNCE ISI ŞÖYLE ÜÇ, AB1-É");
}

TEST(Helpers, RoundDecimals)
{
    struct Case
    {
        long double value;
        int digits;
        long double expected;
    };
    const Case cases[] = {
        { 0.125L, 2, 0.12L }, // an exact half goes down
        { 2.996L, 2, 3 }, // carries into the whole part
        { -12.346L, 2, -12.34L }, // negatives are cut towards zero
        { 0.129L, 2, 0.13L },
        { 12.35, 2, 12.35L },
        { 7, 2, 7 },
        { 1.5L, 0, 1 },
        { 1.51L, 0, 2 },
        { 0.99996L, 4, 1 },
    };
    // The results are compared as double within 1e-12, because decimal fractions such as 12.35
    // have no exact binary form.
    for (const Case& c : cases)
        EXPECT_NEAR(double(RoundDecimals(c.value, c.digits)), double(c.expected), 1e-12) << double(c.value);
}

TEST(Helpers, NumberToWords)
{
    struct Case
    {
        long double value;
        const char* words;
    };
    // The number is read in groups of three digits. 1234 is 1 and 234, and a lone one before the
    // thousand is not spoken, hence Bin and not BirBin. In 101000 the group is 101, so its one
    // stays: YüzBirBin. Zero gives empty text, the sign is dropped, and 12.6 is rounded to 13
    // first.
    const Case cases[] = {
        { 0, "" },
        { 5, "Beş" },
        { 10, "On" },
        { 12, "Onİki" },
        { 90, "Doksan" },
        { 100, "Yüz" },
        { 101, "YüzBir" },
        { 230, "İkiYüzOtuz" },
        { 1000, "Bin" },
        { 1234, "BinİkiYüzOtuzDört" },
        { 2234, "İkiBinİkiYüzOtuzDört" },
        { 10000, "OnBin" },
        { 101000, "YüzBirBin" },
        { 1000000, "BirMilyon" },
        { 1001000, "BirMilyonBin" }, // one thousand is "Bin" wherever it stands
        { 2001001, "İkiMilyonBinBir" },
        { 5000000000LL, "BeşMilyar" },
        { 1000000001000LL, "BirTrilyonBin" },
        { -45, "KırkBeş" },
        { 12.6L, "OnÜç" },
        { 100000000000000000.0L, "YüzKatrilyon" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberToWords(c.value), QString(c.words)) << double(c.value);
    // Nothing to say for these: refused, not spelt as garbage.
    const long double refused[] = { 1e18L, -1e18L, 1e30L, std::numeric_limits<long double>::quiet_NaN(),
        std::numeric_limits<long double>::infinity(), -std::numeric_limits<long double>::infinity() };
    // The limit lies between 1e17, which is still spelt above, and 1e18. NaN needs its own case
    // because it compares false with every limit.
    for (long double value : refused)
        EXPECT_THROW(NumberToWords(value), Error) << double(value);
    // The two numbers are a zero-based start and a length, so the x at index 0 is not read.
    EXPECT_EQ(NumberGroupToWords("x407", 1, 3), "DörtYüzYedi");
    EXPECT_EQ(NumberGroupToWords("x007", 1, 3), "Yedi");
    EXPECT_EQ(NumberGroupToWords("19", 0, 2), "OnDokuz");
    // A group of zeros yields no words, which lets a caller leave out that group's name.
    EXPECT_EQ(NumberGroupToWords("0", 0, 1), "");
}

TEST(Helpers, AmountToWords)
{
    struct Case
    {
        long double amount;
        const char* words;
    };
    // A part that is zero is left out together with its unit. 12 therefore ends in "TL " with the
    // space kept, 0.50 has no TL, and 0 is empty. 0.125 follows the RoundDecimals rule that an
    // exact half goes down, giving 12 KR.
    const Case cases[] = {
        { 12.35, "Onİki TL OtuzBeş KR" },
        { 12, "Onİki TL " },
        { 0.50, "Elli KR" },
        { 0, "" },
        { 0.125L, "Onİki KR" },
        { 1001000.05, "BirMilyonBin TL Beş KR" },
        { 1999.99, "BinDokuzYüzDoksanDokuz TL DoksanDokuz KR" },
        { 100000000000000.05L, "YüzTrilyon TL Beş KR" },
        { -7.5L, "Yedi TL Elli KR" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountToWords(c.amount), QString(c.words)) << double(c.amount);
    // Beyond what a currency value holds (922,337,203,685,477.5807), NaN and infinity.
    const long double refused[] = { 922337203685477.5808L, 1e15L, -1e16L, std::numeric_limits<long double>::quiet_NaN(),
        std::numeric_limits<long double>::infinity() };
    // The exception is caught by hand because its message is checked too; EXPECT_THROW would look
    // only at the type.
    for (long double amount : refused) {
        try {
            AmountToWords(amount);
            ADD_FAILURE() << "no error for " << double(amount);
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().contains("yazıyla yazılamaz")) << e.Message().toStdString();
        }
    }
}

TEST(Helpers, IsNumeric)
{
    struct Case
    {
        const char* text;
        bool numeric;
    };
    // One leading space is accepted, but a leading tab and any trailing blank are not. The decimal
    // sign is a dot, and an exponent needs digits on both sides of the E, so 1e and E5 both fail.
    const Case cases[] = {
        { "", false },
        { "12 ", false },
        { "12\n", false },
        { "1,5", false },
        { " -1.5E3", true },
        { "42", true },
        { "+3.25", true },
        { "1e5", true },
        { "1e", false },
        { "abc", false },
        { "1.2.3", false },
        { "-", false },
        { "\t1", false },
        { "0012", true },
        { "2.5e-3", true },
        { "E5", false },
        { "12a", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNumeric(c.text), c.numeric) << c.text;
}

TEST(Helpers, Dates)
{
    const QDateTime d(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(DateYear(d), 2024);
    EXPECT_EQ(DateMonth(d), 3);

    struct Case
    {
        double days;
        QDateTime moment;
    };
    // Day 0 is 30 December 1899. For negative values the whole part counts days back while the
    // fraction still runs forward from midnight: -1.25 is one day back, then a quarter day on, so
    // 29 December 06:00. Taking the floor would give 28 December 18:00.
    const Case cases[] = {
        { 0, QDateTime(QDate(1899, 12, 30), QTime(0, 0)) },
        { 1.5, QDateTime(QDate(1899, 12, 31), QTime(12, 0)) },
        { -1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0)) },
        { 45000.75, QDateTime(QDate(2023, 3, 15), QTime(18, 0)) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DaysToDateTime(c.days), c.moment) << c.days;
        EXPECT_DOUBLE_EQ(DateTimeToDays(c.moment), c.days) << c.days;
    }
    // A hair below the next midnight is that midnight, not 24:00 of the day before.
    const Case nearMidnight[] = {
        { 45000.99999999999, QDateTime(QDate(2023, 3, 16), QTime(0, 0)) },
        { 0.999999999999, QDateTime(QDate(1899, 12, 31), QTime(0, 0)) },
        { -1.999999999999, QDateTime(QDate(1899, 12, 30), QTime(0, 0)) },
    };
    for (const Case& c : nearMidnight)
        EXPECT_EQ(DaysToDateTime(c.days), c.moment) << c.days;
    // The counterpart to the midnight cases: the last millisecond of a day is a real time and must
    // survive the round trip without being rounded up to the next day.
    const QDateTime withMs(QDate(2026, 12, 17), QTime(23, 59, 59, 999));
    EXPECT_EQ(DaysToDateTime(DateTimeToDays(withMs)), withMs);
    EXPECT_FALSE(DaysToDateTime(std::nan("")).isValid());
}

TEST(Helpers, SqlLiterals)
{
    const QDateTime d(QDate(2024, 3, 5), QTime(7, 8, 9));
    // The first argument decides whether the time of day is written; the quotes are part of the
    // result.
    EXPECT_EQ(IsoDateLiteral(true, d), "'2024-03-05 07:08:09'");
    EXPECT_EQ(IsoDateLiteral(false, d), "'2024-03-05'");
    EXPECT_EQ(DmyDateLiteral(true, d), "'05.03.2024 07:08:09'");
    EXPECT_EQ(DmyDateLiteral(false, d), "'05.03.2024'");
    EXPECT_EQ(SQLDateTimeLiteral(d), "'2024-03-05 07:08:09'");
    // The year is padded to four digits, so 812 becomes 0812.
    EXPECT_EQ(IsoDateLiteral(false, QDateTime(QDate(812, 1, 2), QTime(0, 0))), "'0812-01-02'");

    // Each inner quote is doubled, so the text cannot end the literal early. An input that starts
    // with a quote therefore begins with three: the opening one and the doubled pair.
    EXPECT_EQ(QuotedStr("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuotedStr("'; DROP TABLE X; --"), "'''; DROP TABLE X; --'");
    EXPECT_EQ(QuotedStr(""), "''");

    // With comma and dot set as separators, the SQL text must still have a dot before the decimals
    // and no grouping. The old settings are kept for the restore below.
    const FormatSettings saved = NumberFormat::current();
    NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    EXPECT_EQ(FloatToSQL(1234.5L), "1234.5000");
    EXPECT_EQ(FloatToSQL(1234567.12345L), "1234567.1235");
    EXPECT_EQ(FloatToSQL(-0.5L), "-0.5000");
    EXPECT_EQ(FloatToSQL(0), "0.0000");
    // Every place of DECIMAL(18, 4), also from 10^11 up.
    const std::pair<long double, const char*> exact[] = {
        { 123456789012.3456L, "123456789012.3456" },
        { 100000000000.0001L, "100000000000.0001" },
        { 12345678901234.5678L, "12345678901234.5678" },
        { 99999999999999.9999L, "99999999999999.9999" },
        { -99999999999999.9999L, "-99999999999999.9999" },
        { 123456789012.34545L, "123456789012.3455" }, // half away from zero, as below 10^11
        { 200000000000.00005L, "200000000000.0001" },
        { 1.00005L, "1.0001" },
    };
    for (const auto& [value, text] : exact)
        EXPECT_EQ(FloatToSQL(value), QString(text)) << text;
    // A failed EXPECT does not leave the test, so this restore still runs after a mismatch above.
    NumberFormat::set(saved);
    EXPECT_THROW(FloatToSQL(std::numeric_limits<long double>::quiet_NaN()), Error);
    EXPECT_THROW(FloatToSQL(std::numeric_limits<long double>::infinity()), Error);
    EXPECT_THROW(FloatToSQL(-std::numeric_limits<long double>::infinity()), Error);
}

TEST(Helpers, FilterConditions)
{
    // The position in this array is the operator number passed to FilterCondition, so the order is
    // part of the check. The quote in a'b shows that the value is escaped in the LIKE patterns as
    // well as in the plain comparisons.
    const char* expected[] = {
        " LIKE 'a''b%'",
        " LIKE '%a''b'",
        " LIKE '%a''b%'",
        " NOT LIKE '%a''b%'",
        " = 'a''b'",
        " <> 'a''b'",
        " IS NULL",
        " IS NOT NULL",
        " > 'a''b'",
        " < 'a''b'",
    };
    for (int op = 0; op < 10; ++op)
        EXPECT_EQ(FilterCondition(op, "a'b"), QString(expected[op])) << op;
    // The NULL operators take no value, so the text given is ignored. Operator numbers outside 0
    // to 9 give an empty condition.
    EXPECT_EQ(FilterCondition(6, "anything"), " IS NULL");
    EXPECT_EQ(FilterCondition(10, "a"), "");
    EXPECT_EQ(FilterCondition(-1, "a"), "");
}

TEST(Helpers, FixedWideFields)
{
    text256 field;
    // Filling with a non-zero pattern first proves that the writer clears the whole rest of the
    // field, not just one terminator.
    std::memset(field.bytes, 0xAB, sizeof field.bytes);
    StrToWideArray("Ağ", field);
    EXPECT_EQ(field.bytes[0], 'A');
    EXPECT_EQ(field.bytes[1], 0);
    EXPECT_EQ(field.bytes[2], 0x1F); // ğ U+011F, little-endian
    EXPECT_EQ(field.bytes[3], 0x01);
    for (std::size_t i = 4; i < sizeof field.bytes; ++i)
        ASSERT_EQ(field.bytes[i], 0) << i;
    EXPECT_EQ(WideArrayToStr(field), "Ağ");

    struct Case
    {
        int length;
        int stored; // code units read back
    };
    // Up to 254 code units are stored, so 255 is the first length that loses a character.
    const Case longCases[] = { { 0, 0 }, { 254, 254 }, { 255, 254 }, { 600, 254 } };
    for (const Case& c : longCases) {
        StrToWideArray(QString(c.length, 'x'), field);
        EXPECT_EQ(WideArrayToStr(field), QString(c.stored, 'x')) << c.length;
        // Two bytes make one code unit, so this index is the first byte after the stored text,
        // where the terminator belongs.
        EXPECT_EQ(field.bytes[2 * c.stored], 0);
    }
    text65 shortField;
    const Case shortCases[] = { { 63, 63 }, { 64, 63 }, { 200, 63 } };
    for (const Case& c : shortCases) {
        StrToShortWideArray(QString(c.length, 'y'), shortField);
        EXPECT_EQ(ShortWideArrayToStr(shortField), QString(c.stored, 'y')) << c.length;
        EXPECT_EQ(shortField.bytes[2 * c.stored], 0);
    }
    // A cut never leaves half of a surrogate pair.
    StrToShortWideArray(QString(62, 'y') + QString::fromUtf8("😀"), shortField);
    // The emoji takes two code units, making 64 in all. A plain cut at 63 would keep its first
    // half, so the whole character is dropped and 62 remain.
    EXPECT_EQ(ShortWideArrayToStr(shortField), QString(62, 'y'));

    // A slot filled to the end by another writer still reads, up to its size.
    std::memset(shortField.bytes, 0, sizeof shortField.bytes);
    // Only the low byte of each unit is set; the memset above supplies the zero high bytes. All 65
    // units are used, two more than the writer itself fills, so no terminator is left and the
    // reader must stop at the field's size.
    for (int i = 0; i < 65; ++i)
        shortField.bytes[2 * i] = 'z';
    EXPECT_EQ(ShortWideArrayToStr(shortField), QString(65, 'z'));
}

TEST(Helpers, TouchKeyboardLayout)
{
    // The arguments are the area, rows, columns and number of keys. Keys are 300/3 by 100/2, and
    // the seventh goes on to a third row at y = 100, below the given area, instead of being
    // dropped.
    const QVector<QRect> keys = LayoutTouchKeyboard(QSize(300, 100), 2, 3, 7);
    const QVector<QRect> expected = { QRect(0, 0, 100, 50), QRect(100, 0, 100, 50), QRect(200, 0, 100, 50),
        QRect(0, 50, 100, 50), QRect(100, 50, 100, 50), QRect(200, 50, 100, 50), QRect(0, 100, 100, 50) };
    EXPECT_EQ(keys, expected);

    // Width 310 in 3 columns gives keys of 103; a fourth would not fit whole, so the row ends.
    const QVector<QRect> odd = LayoutTouchKeyboard(QSize(310, 60), 1, 3, 4);
    EXPECT_EQ(odd.at(2), QRect(206, 0, 103, 60));
    EXPECT_EQ(odd.at(3), QRect(0, 60, 103, 60));

    // A grid of no columns lays keys as one column instead of dividing by zero.
    const QVector<QRect> none = LayoutTouchKeyboard(QSize(100, 100), 0, 0, 2);
    // Zero rows count as one too, so each key takes the full height of 100 and the second starts
    // at y = 100.
    EXPECT_EQ(none, QVector<QRect>({ QRect(0, 0, 100, 100), QRect(0, 100, 100, 100) }));
}

/*
 * Checks how numbers become text and text becomes numbers, with separators passed in or taken from
 * the process-wide settings. The case tables pass their own settings and so do not depend on the
 * shared ones. Tests of the short calls change the shared settings, which the fixture restores
 * afterwards.
 */
#include "data/NumberFormat.h"
#include "data/Error.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

using namespace vz;

namespace {

// Puts the process-wide separators back after a test that changes them.
class NumberFormatTest : public ::testing::Test
{
protected:
    void TearDown() override { NumberFormat::set(m_saved); }
    // Read while the fixture is built, so it holds the separators from before the test body runs.
    FormatSettings m_saved = NumberFormat::current();
};

const FormatSettings kTurkish { QLatin1Char(','), QLatin1Char('.') };
// A null thousand separator turns grouping off even where the picture has a comma: 1234.5 gives
// 1234.50.
const FormatSettings kDot { QLatin1Char('.'), QChar() };

} // namespace

TEST_F(NumberFormatTest, StartsTurkishAndSwitchesAsAWhole)
{
    // Holds only if no earlier test in this process left other separators behind.
    EXPECT_EQ(NumberFormat::current(), kTurkish);
    NumberFormat::setDecimalSeparator('.');
    NumberFormat::setThousandSeparator(QChar());
    EXPECT_EQ(NumberFormat::current(), kDot);
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5L), "1234.50");
    NumberFormat::set(kTurkish);
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5L), "1.234,50");
}

TEST_F(NumberFormatTest, FormatFloatPictures)
{
    struct Case
    {
        const char* format;
        long double value;
        FormatSettings settings;
        const char* expected;
    };
    // In a picture the comma only asks for grouping and the point only marks the decimals; the
    // characters printed come from the settings. The last 0 after the point forces every place
    // before it, so "#,#0.##0" writes 1234567.1 with 100 as decimals, while "0.##" drops unused
    // places. Sections split by semicolons serve positive, negative and zero values, and the
    // negative one adds no minus sign itself.
    const Case cases[] = {
        { "0.0000", 1234.5L, kDot, "1234.5000" },
        { "0.0000", 1234.5L, kTurkish, "1234,5000" },
        { ".0000", 0.5L, kDot, ".5000" },
        { ".0000", 12.25L, kDot, "12.2500" },
        { "#,#0.##0", 1234567.1L, kDot, "1234567.100" },
        { "#,#0.##0", 1234567.1L, kTurkish, "1.234.567,100" },
        { "#,#0.######0", 2.5L, kDot, "2.5000000" },
        { "#,#0.#0", 3, kDot, "3.00" },
        { "0.##", 3.1L, kDot, "3.1" },
        { "0.##", 3, kDot, "3" },
        { "#,##0.00", -1234.5L, kTurkish, "-1.234,50" },
        { "0.00", 1.005, kDot, "1.01" }, // a double's binary noise never shows
        { "0.00", -1.005, kDot, "-1.01" }, // half away from zero
        { "0.00", 0.004, kDot, "0.00" },
        { "0.00", -0.004, kDot, "0.00" }, // no "-0.00"
        { "0.00", 9.995L, kDot, "10.00" },
        { "0000", 12, kDot, "0012" },
        { "#", 0, kDot, "" },
        { "0.00 'TL'", 5, kDot, "5.00 TL" },
        { "0.00;(0.00);'Sıfır'", -2, kDot, "(2.00)" },
        { "0.00;(0.00);'Sıfır'", 0, kDot, "Sıfır" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value, c.settings), QString(c.expected)) << c.format << " " << c.expected;
}

TEST_F(NumberFormatTest, FloatToStrShortest)
{
    EXPECT_EQ(FloatToStr(12.5L, kDot), "12.5");
    // As a double this sum is 0.30000000000000004, so the shortest text must round before it drops
    // zeros.
    EXPECT_EQ(FloatToStr(0.1 + 0.2, kDot), "0.3");
    EXPECT_EQ(FloatToStr(100, kDot), "100");
    EXPECT_EQ(FloatToStr(-0.25L, kTurkish), "-0,25");
    EXPECT_EQ(FloatToStr(1e20L, kDot), "1E20");
    EXPECT_EQ(FloatToStr(0.00001L, kDot), "1E-5");
}

TEST_F(NumberFormatTest, ReadingNumbers)
{
    struct Case
    {
        const char* text;
        FormatSettings settings;
        bool ok;
        long double value;
    };
    // Blanks around a number are accepted, but a thousand separator is refused even when it
    // matches the settings, as in "1.234,5".
    const Case cases[] = {
        { "12.5", kDot, true, 12.5L },
        { "12,5", kTurkish, true, 12.5L },
        { "12,5", kDot, false, 0 },
        { " -1.5E3 ", kDot, true, -1500 },
        { "+3", kDot, true, 3 },
        { ".5", kDot, true, 0.5L },
        { "", kDot, false, 0 },
        { "1.234,5", kTurkish, false, 0 },
        { "1e", kDot, false, 0 },
        { "abc", kDot, false, 0 },
    };
    for (const Case& c : cases) {
        long double v = -1;
        EXPECT_EQ(TryStrToFloat(c.text, v, c.settings), c.ok) << c.text;
        // On a refusal only the returned false is checked; what v then holds is left open.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    NumberFormat::set(kTurkish);
    EXPECT_EQ(StrToFloat("2,25"), 2.25L);
    EXPECT_THROW(StrToFloat("2.25x"), Error);
}

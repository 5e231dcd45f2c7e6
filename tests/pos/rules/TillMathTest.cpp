#include "pos/rules/TillMath.h"
#include "data/NumberFormat.h"
#include "pos/rules/SaleTotals.h"

#include <gtest/gtest.h>

using namespace vz;

TEST(TillMath, RoundToDigits)
{
    struct Case
    {
        int n;
        long double x, expected;
    };
    const Case cases[] = {
        { 4, 2.00004L, 2.0001L },
        { 4, 2.0000003L, 2 },
        { 4, 1.99999L, 2 },
        { 4, -1.23456L, -1.2345L },
        { 2, 1.0049L, 1.01L },
        { 2, 1.0041L, 1.01L },
        { 2, 1.004L, 1.00L },
        { 4, 85.5L, 85.5L },
        { 4, 0.3, 0.3L }, // binary noise below the fourth decimal does not count
        { 4, 7, 7 },
        { 1, 2.99L, 2.9L },
        { -2, 123.99L, 123 },
        { 6, 0.1234565L, 0.123457L },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(static_cast<double>(RoundToDigits(c.n, c.x)), static_cast<double>(c.expected), 1e-12)
            << "n=" << c.n << " x=" << static_cast<double>(c.x);
}

TEST(TillMath, ApplyPercentAndTextHelpers)
{
    long double v = 100;
    ApplyPercent(v, 10);
    ApplyPercent(v, 5);
    EXPECT_NEAR(static_cast<double>(v), 85.5, 1e-12);
    long double zero = 0;
    ApplyPercent(zero, 10);
    EXPECT_EQ(zero, 0);

    const FormatSettings saved = NumberFormat::current();
    NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    EXPECT_EQ(BakiyeText(0), QStringLiteral("0,00 -"));
    EXPECT_EQ(BakiyeText(1234.5L), QStringLiteral("1.234,50 B"));
    EXPECT_EQ(BakiyeText(-12), QStringLiteral("12,00 A"));
    // Typed amounts take either decimal separator, whatever the process-wide format; grouping is refused.
    EXPECT_EQ(TextToAmount(QStringLiteral("1,5")), 1.5L);
    EXPECT_EQ(TextToAmount(QStringLiteral("12.50")), 12.5L);
    EXPECT_EQ(TextToAmount(QStringLiteral("1.234,5")), 0);
    EXPECT_EQ(TextToAmount(QStringLiteral("abc")), 0);
    EXPECT_EQ(TextToAmount(QStringLiteral(" 7 ")), 7);
    EXPECT_EQ(TextToAmount(QString()), 0);
    NumberFormat::set(saved);
}

TEST(TillMath, BarcodeEntryQuantityPrefix)
{
    struct Case
    {
        QString text;
        bool valid;
        double quantity;
        QString code;
    };
    const Case cases[] = {
        { "3x8690001", true, 3, "8690001" },
        { "2.5*8690001", true, 2.5, "8690001" },
        { "4X12", true, 4, "12" },
        { "3x", false, 3, "" },
        { "*", false, 1, "" },
        { "   ", false, 1, "" },
        { "8690001", true, 1, "8690001" },
        { " 869 ", true, 1, " 869 " }, // without a separator the code is not trimmed
        { "99999x11", true, 99999, "11" },
        // A prefix that is no quantity a line can hold adds nothing: the cashier is told why.
        { "ax8690001", false, 0, "" },
        // The till shows quantities with the decimal comma: the cashier types either separator.
        { "2,5x11", true, 2.5, "11" },
        { "1.5x11", true, 1.5, "11" },
        { "0,001*11", true, 0.001, "11" },
        { "1,000.5x11", false, 0, "" }, // no grouping: two separators are no quantity
        { "2,,5x11", false, 0, "" },
        { "-2,5x11", false, 0, "" },
        { ",x11", false, 0, "" },
        { "1e4000x11", false, 0, "" },
        { "99999999999999999999x11", false, 0, "" },
        { "100000x11", false, 0, "" },
        { "-5x11", false, 0, "" },
        { "0x11", false, 0, "" },
        { "nanx11", false, 0, "" },
        { "infx11", false, 0, "" },
    };
    for (const Case& c : cases) {
        const TBarcodeEntry e = ParseBarcodeEntry(c.text);
        EXPECT_EQ(e.Valid, c.valid) << qPrintable(c.text);
        EXPECT_EQ(e.Error.isEmpty(), c.valid || c.quantity != 0) << qPrintable(c.text);
        if (c.valid) {
            EXPECT_DOUBLE_EQ(static_cast<double>(e.Quantity), c.quantity) << qPrintable(c.text);
            EXPECT_EQ(e.Code, c.code) << qPrintable(c.text);
        }
    }
}

TEST(TillMath, RefusedPrefixNamesOnlyAReturnKeyOnTheScreen)
{
    const TBarcodeEntry hidden = ParseBarcodeEntry(QStringLiteral("-2x11"));
    EXPECT_FALSE(hidden.Valid);
    EXPECT_TRUE(hidden.Error.contains(QStringLiteral("\"-2\""))) << qPrintable(hidden.Error);
    EXPECT_FALSE(hidden.Error.contains(QStringLiteral("tuşu"))) << qPrintable(hidden.Error);
    const TBarcodeEntry shown = ParseBarcodeEntry(QStringLiteral("-2x11"), QStringLiteral("İade"));
    EXPECT_TRUE(shown.Error.contains(QStringLiteral("\"İade\" tuşunu"))) << qPrintable(shown.Error);
}

TEST(TillMath, QuantityOfAnItemFromTheStockList)
{
    const struct
    {
        const char* box;
        double quantity;
    } cases[] = {
        { "", 1 },
        { "3", 3 },
        { "3x", 3 },
        { "2.5*", 2.5 },
        { "12X", 12 },
        { "x", 1 },
        { "ax", 1 }, // not a number
        { "2,5", 2.5 }, // the barcode box reads the decimal comma as it reads the dot
        { "1,2,5", 1 },
        { "-2", 1 }, // no returns from the list
        { "0x", 1 },
        { "1234", 1234 },
        { "12345", 1 }, // a code left in the box, not a quantity
        { "123456x", 1 }, // beyond the largest quantity a line takes
        { "4x8690001", 4 },
        { "8690001", 1 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(static_cast<double>(ListQuantity(QString::fromUtf8(c.box))), c.quantity) << c.box;
}

TEST(TillMath, LinePricesFromTheItemPrice)
{
    TLinePrices p = LinePrices(118, true, 18);
    EXPECT_NEAR(static_cast<double>(p.Net), 100, 1e-12);
    EXPECT_NEAR(static_cast<double>(p.Gross), 118, 1e-12);
    EXPECT_NEAR(static_cast<double>(p.UnitVAT), 18, 1e-12);
    p = LinePrices(10, false, 8);
    EXPECT_NEAR(static_cast<double>(p.Gross), 10.8, 1e-12);
    p = LinePrices(9.99L, true, 20); // 8.325 net
    EXPECT_NEAR(static_cast<double>(p.Net), 8.325, 1e-12);
    EXPECT_NEAR(static_cast<double>(p.Gross), 9.99, 1e-12);
    EXPECT_TRUE(ExceedsStock(4, 1, 3));
    EXPECT_FALSE(ExceedsStock(3, 1, 3));
    EXPECT_TRUE(ExceedsStock(2, 12, 23));
}

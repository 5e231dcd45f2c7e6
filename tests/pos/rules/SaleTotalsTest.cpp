#include "pos/rules/SaleTotals.h"

#include <gtest/gtest.h>

using namespace vz;

namespace {

TSaleLine line(long double fiyati, long double miktari, int kdv, long double iskonto = 0)
{
    TSaleLine l;
    l.FIYATI = fiyati;
    l.KDVDAHILFIYATI = fiyati * (100 + kdv) / 100;
    l.MIKTARI = miktari;
    l.KDV = kdv;
    l.ISKONTO = iskonto;
    l.TUTARI = fiyati * miktari;
    return l;
}

} // namespace

// Totals of whole sales: each case a set of lines and discounts, and what the till shows.
TEST(SaleTotals, CalculateTable)
{
    struct Case
    {
        const char* name;
        TSaleLines lines;
        TDiscounts discounts;
        double iskT, fatura, kdv, iskontoToplami, satirIskontosu;
        QVector<double> net;
    };
    const Case cases[] = {
        { "plain", { line(100, 2, 20), line(10, 1, 10) }, {}, 251, 210, 41, 0, 0, { 100, 10 } },
        { "customer rates 10 and 5", { line(100, 1, 0) }, { 10, 5, 0 }, 85.5, 85.5, 0, 14.5, 0, { 85.5 } },
        // 10 off a gross of 200: every line loses 5 percent.
        { "document amount", { line(100, 1, 0), line(50, 2, 0) }, { 0, 0, 10 }, 190, 190, 0, 10, 0, { 95, 47.5 } },
        { "document amount with VAT", { line(50, 2, 100) }, { 0, 0, 10 }, 190, 95, 95, 10, 0, { 47.5 } },
        // Line discounts alone: no document discount; the gauge shows the line discounts without VAT.
        { "line discounts", { line(100, 1, 0, 10), line(20, 2, 0, 50) }, {}, 110, 110, 0, 0, 30, { 90, 10 } },
        { "line discount with VAT", { line(100, 1, 20, 10) }, {}, 108, 90, 18, 0, 10, { 90 } },
        // The rates win over an amount given at the same time.
        { "rates beat amount", { line(100, 1, 0) }, { 10, 0, 50 }, 90, 90, 0, 10, 0, { 90 } },
        { "empty sale", {}, { 0, 0, 10 }, 0, 0, 0, 0, 0, {} },
        { "weighed", { line(12.5, 0.35L, 1) }, {}, 4.4188, 4.375, 0.0438, 0, 0, { 12.5 } },
        // A shelf price of 10.00 with VAT: the net price keeps four decimals, so the sale still comes to 10.00.
        { "gross 10.00 at 18", { line(10 / 1.18L, 1, 18) }, {}, 10, 8.4746, 1.5254, 0, 0, { 10 / 1.18 } },
    };
    for (const Case& c : cases) {
        TSaleLines lines = c.lines;
        const TTotals t = Calculate(lines, c.discounts);
        EXPECT_NEAR(static_cast<double>(t.IskT), c.iskT, 1e-4) << c.name;
        EXPECT_NEAR(static_cast<double>(t.FaturaTutari), c.fatura, 1e-4) << c.name;
        EXPECT_NEAR(static_cast<double>(t.KDVTutari), c.kdv, 1e-4) << c.name;
        EXPECT_NEAR(static_cast<double>(t.IskontoToplami), c.iskontoToplami, 1e-4) << c.name;
        EXPECT_NEAR(static_cast<double>(t.SatirIskontosu), c.satirIskontosu, 1e-4) << c.name;
        for (int i = 0; i < c.net.size(); ++i)
            EXPECT_NEAR(static_cast<double>(lines.at(i).NETFIYATI), c.net.at(i), 1e-9) << c.name << " line " << i;
    }
}

TEST(SaleTotals, DocumentDiscountWithoutGrossGivesNoRate)
{
    TSaleLine l = line(0, 1, 18);
    EXPECT_EQ(LineNetPrice(l, { 0, 0, 10 }, 0), 0);
    l = line(100, 1, 0);
    EXPECT_NEAR(static_cast<double>(LineNetPrice(l, { 0, 0, 10 }, 0)), 100, 1e-12);
    EXPECT_NEAR(static_cast<double>(LineNetPrice(l, { 0, 0, 10 }, 200)), 95, 1e-12);
}

TEST(SaleTotals, LineChangeRules)
{
    struct Case
    {
        QString typed;
        double quantity;
    };
    // What the cashier types into the quantity cell.
    const Case cases[] = { { "3", 3 }, { "0.5", 1 }, { "", 1 }, { "123456", 1 }, { "12345", 12345 }, { "x", 1 } };
    for (const Case& c : cases) {
        TSaleLine l = line(10, 2, 20);
        SaleLineRules::TypeQuantity(l, c.typed);
        EXPECT_DOUBLE_EQ(static_cast<double>(l.MIKTARI), c.quantity) << qPrintable(c.typed);
        EXPECT_NEAR(static_cast<double>(l.TUTARI), 10 * c.quantity, 1e-9);
        EXPECT_NEAR(static_cast<double>(l.KDVDAHILTUTARI), 12 * c.quantity, 1e-9);
    }

    // Program-made quantities keep what they are: a weighed line stays below 1.
    TSaleLine kg = line(20, 0.35L, 0);
    SaleLineRules::SetQuantity(kg, kg.MIKTARI + 0.35L);
    EXPECT_NEAR(static_cast<double>(kg.MIKTARI), 0.70, 1e-12);
    EXPECT_NEAR(static_cast<double>(kg.TUTARI), 14, 1e-12);

    TSaleLine priced = line(10, 3, 18);
    SaleLineRules::SetGrossPrice(priced, 23.6L, {}, 0);
    EXPECT_NEAR(static_cast<double>(priced.FIYATI), 20, 1e-12);
    EXPECT_NEAR(static_cast<double>(priced.TUTARI), 60, 1e-12);
    EXPECT_NEAR(static_cast<double>(priced.KDVDAHILTUTARI), 70.8, 1e-12);
    EXPECT_NEAR(static_cast<double>(priced.NETFIYATI), 20, 1e-12);
}

#include "pos/rules/SaleTotals.h"
#include "pos/rules/TillMath.h"

#include <cmath>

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
        // 0.35 kg at 12.625 with VAT is 4.41875: the line and the sale come to the kuruş, 4.42.
        { "weighed", { line(12.5, 0.35L, 1) }, {}, 4.42, 4.38, 0.04, 0, 0, { 12.5 } },
        // A shelf price of 10.00 with VAT: the sale comes to 10.00, its VAT to the kuruş.
        { "gross 10.00 at 18", { line(10 / 1.18L, 1, 18) }, {}, 10, 8.47, 1.53, 0, 0, { 10 / 1.18 } },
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

namespace {

// A line made from an item price that includes VAT, as a scan makes it.
TSaleLine scanned(long double price, long double quantity, int kdv, long double iskonto = 0)
{
    const TLinePrices p = LinePrices(price, true, kdv);
    TSaleLine l;
    l.FIYATI = p.Net;
    l.KDVDAHILFIYATI = p.Gross;
    l.MIKTARI = quantity;
    l.KDV = kdv;
    l.ISKONTO = iskonto;
    l.TUTARI = p.Net * quantity;
    return l;
}

bool isKurus(long double amount)
{
    return std::fabs(static_cast<double>(amount * 100 - std::round(amount * 100))) < 1e-6;
}

} // namespace

// Prices whose net value has no end in four decimals (12,50 at 20 %, 7,90 at 10 %, 5,25 at 1 %): the total
// is the kuruş the cashier sees, the VAT is the kuruş of each rate, and the two halves add up to the total.
TEST(SaleTotals, AmountsAreKurusAndAddUp)
{
    struct Case
    {
        const char* name;
        TSaleLines lines;
        TDiscounts discounts;
        double iskT, kdv, iskontoToplami;
    };
    const Case cases[] = {
        // 12,50 + 2 x 7,90 + 5,25 = 33,55; VAT 2,08 + 1,44 + 0,05.
        { "three rates", { scanned(12.50L, 1, 20), scanned(7.90L, 2, 10), scanned(5.25L, 1, 1) }, {}, 33.55, 3.57, 0 },
        // 8 x 12,50 = 100,00 exactly, not 100,0008 built up from the four-decimal net price.
        { "eight teas", { scanned(12.50L, 8, 20) }, {}, 100.00, 16.67, 0 },
        { "a large quantity", { scanned(7.90L, 1000, 10) }, {}, 7900.00, 718.18, 0 },
        // A document discount of 1,15 on 20,40: 19,25 to pay, VAT of what is paid.
        { "document amount", { scanned(12.50L, 1, 20), scanned(7.90L, 1, 10) }, { 0, 0, 1.15L }, 19.25, 2.65, 1.15 },
        // The customer's 10 % and 5 % on 89,99: 76,94 (76,94145 to the kuruş).
        { "customer rates", { scanned(89.99L, 1, 20) }, { 10, 5, 0 }, 76.94, 12.82, 13.05 },
        { "line discount", { scanned(89.99L, 1, 20, 10) }, {}, 80.99, 13.50, 0 },
        { "weighed", { scanned(12.50L, 0.355L, 20), scanned(5.25L, 1.5L, 1) }, {}, 12.32, 0.82, 0 },
    };
    for (const Case& c : cases) {
        TSaleLines lines = c.lines;
        const TTotals t = Calculate(lines, c.discounts);
        EXPECT_NEAR(static_cast<double>(t.IskT), c.iskT, 1e-9) << c.name;
        EXPECT_NEAR(static_cast<double>(t.KDVTutari), c.kdv, 1e-9) << c.name;
        EXPECT_NEAR(static_cast<double>(t.IskontoToplami), c.iskontoToplami, 1e-9) << c.name;
        EXPECT_NEAR(static_cast<double>(t.FaturaTutari + t.KDVTutari), static_cast<double>(t.IskT), 1e-9) << c.name;
        EXPECT_TRUE(isKurus(t.FaturaTutari)) << c.name;
        // A receipt prints each line's amount and the VAT of the lines: they come to the document's figures.
        long double lineAmounts = 0, lineVat = 0;
        for (const TSaleLine& l : lines) {
            EXPECT_TRUE(isKurus(l.KDVDAHILTUTARI)) << c.name;
            lineAmounts += l.KDVDAHILTUTARI;
            lineVat += l.KDVTUTARI;
        }
        EXPECT_NEAR(static_cast<double>(lineAmounts - t.IskontoToplami), c.iskT, 1e-9) << c.name;
        EXPECT_NEAR(static_cast<double>(lineVat), c.kdv, 1e-9) << c.name;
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
    const Case cases[]
        = { { "3", 3 }, { "0.5", 1 }, { "0", 1 }, { "", 1 }, { "123456", 1 }, { "12345", 12345 }, { "x", 1 } };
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

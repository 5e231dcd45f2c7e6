// Day ends, the X/Z report's base statements and the summary and hourly texts: SQL Server's exact texts
// over the recording port, and the same operations on the small edition's database with a day of sales
// posted through the module's own posting operations.
#include "VeskoraTestSupport.h"
#include "support/lindova/DayOfSales.h"

#include "data/db/Connection.h"

#include <gtest/gtest.h>

namespace {

// The second moment carries 500 ms: XDate has to hand it back whole, while the SQL Server texts
// below print it as 14:00:00.
const QDateTime kT1(QDate(2026, 12, 16), QTime(8, 0, 0));
const QDateTime kT2(QDate(2026, 12, 16), QTime(14, 0, 0, 500));

vz::TSqlRows rowsOf(vz::TLindovaDM* dm, const QString& sql)
{
    return dm->OpenRows(sql);
}

} // namespace

TEST(VeskoraDayEnd, DayEndDatesAskTheDayEndTable)
{
    VeskoraFixture f;
    // No day end yet: the start of all time.
    EXPECT_EQ(f.dm->XDate(), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    // The outer MAX takes the latest moment strictly before that of row 7, so a day end is never
    // its own predecessor.
    EXPECT_EQ(f.dm->prevZDate(7), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_EQ(f.rec->statements(),
        QStringList({ "SELECT MAX(TARIH) AS TARIH FROM TBLGUNSONU",
            "SELECT MAX(TARIH) AS TARIH FROM TBLGUNSONU  WHERE TARIH < (SELECT TARIH FROM TBLGUNSONU WHERE ID = 7)" }));

    // The recorder finds an answer by the exact text of the statement, so the same call that fell
    // back to 1900 above now returns the stored moment.
    f.rec->answers.insert("SELECT MAX(TARIH) AS TARIH FROM TBLGUNSONU", cannedRows({ "TARIH" }, { { kT2 } }));
    EXPECT_EQ(f.dm->XDate(), kT2);
}

TEST(VeskoraDayEnd, SummaryAndHourlyTextsOnSqlServer)
{
    VeskoraFixture f;
    // The profit box sums the sales list's profit column, the same line expressions, over the same documents.
    const QString net = "CAST(H.MIKTARI * H.FIYATI - COALESCE(H.ISKONTOTOPLAMI, 0) AS DOUBLE PRECISION) * (1 - "
                        "COALESCE(CAST(B.ALTISKONTO1Y AS DOUBLE PRECISION), 0) / 100) * (1 - "
                        "COALESCE(CAST(B.ALTISKONTO2Y AS DOUBLE PRECISION), 0) / 100)";
    // A missing or zero cost is replaced by the sale price, so a line of 2 at 18 without discount
    // and cost yields 36 - 18 * 2 = 0 profit, not 36.
    const QString cost = "CASE WHEN COALESCE(H.MALIYET, 0) = 0 THEN H.FIYATI ELSE H.MALIYET END";
    // One string stands in for six of the seven arguments and may be written more than once, so
    // only `sat` has a dependable content here.
    QString sat, unused;
    f.dm->XZRaporuSQL(sat, unused, unused, unused, unused, unused, unused);
    EXPECT_TRUE(sat.contains(net + " - " + cost + " * H.MIKTARI AS KAR")) << qPrintable(sat);
    // The period is open at its start and closed at its end: a document stamped exactly at a day
    // end belongs to the period which that day end closes. Consecutive periods therefore neither
    // share nor lose a document.
    EXPECT_EQ(f.dm->TERVOOzetSQL(kT1, kT2),
        "SET DATEFORMAT DMY\r\n"
        "SELECT (SELECT SUM(TUTARI) FROM TBLSATFATBASLIK WHERE KAYITTARIHI > '16.12.2026 08:00:00' AND KAYITTARIHI <= "
        "'16.12.2026 14:00:00') AS SATIS,\r\n"
        " (SELECT SUM("
            + net + " - " + cost
            + " * H.MIKTARI) FROM TBLSATFATHAREKET H JOIN TBLSATFATBASLIK B ON B.KARTNO = H.FATURAID WHERE "
              "B.KAYITTARIHI > '16.12.2026 08:00:00' AND B.KAYITTARIHI <= '16.12.2026 14:00:00') AS KAR,\r\n"
              " (SELECT SUM(D.TUTAR) FROM TBLCARIGIRISDETAY D WHERE D.ISLEM = 0 AND D.BASLIKID IN (SELECT KARTNO FROM "
              "TBLCARIGIRIS WHERE KAYITTARIHI > '16.12.2026 08:00:00' AND KAYITTARIHI <= '16.12.2026 14:00:00')) AS "
              "NAKIT,\r\n"
              " (SELECT SUM(D.TUTAR) FROM TBLCARIGIRISDETAY D WHERE D.ISLEM = 3 AND D.BASLIKID IN (SELECT KARTNO FROM "
              "TBLCARIGIRIS WHERE KAYITTARIHI > '16.12.2026 08:00:00' AND KAYITTARIHI <= '16.12.2026 14:00:00')) AS "
              "VISA");
    // Grouping is by hour of day alone, so over a period of two days the sales of 09:10 on both
    // days fall into one row.
    EXPECT_EQ(f.dm->TERVOSatisChartSQL(kT1, kT2),
        "SELECT DATEPART(Hour, KAYITTARIHI) AS SAAT, SUM(TUTARI) AS TUTAR FROM TBLSATFATBASLIK WHERE KAYITTARIHI > "
        "'16.12.2026 08:00:00' AND KAYITTARIHI <= '16.12.2026 14:00:00' GROUP BY DATEPART(Hour, KAYITTARIHI)");
    EXPECT_EQ(f.dm->TERVOTahsilatChartSQL(kT1, kT2),
        "SELECT DATEPART(Hour, KAYITTARIHI) AS SAAT, SUM(TUTARI) AS TUTAR FROM TBLCARIGIRIS WHERE KAYITTARIHI > "
        "'16.12.2026 08:00:00' AND KAYITTARIHI <= '16.12.2026 14:00:00' GROUP BY DATEPART(Hour, KAYITTARIHI)");
}

TEST(VeskoraDayEnd, BaseStatementsByDriver)
{
    struct Case
    {
        const char* driver;
        bool dateFormatLine;
        const char* plus;
    };
    // The driver name is compared whole and with its case: "mssql" and "MSSQL2" get the `||`
    // operator and no date line, just like "FB".
    const Case cases[] = { { "MSSQL", true, " + " }, { "mssql", false, " || " }, { "MSSQL2", false, " || " },
        { "FB", false, " || " } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        VeskoraFixture f;
        f.dm->conn->SetParams({ QStringLiteral("DriverID=") + c.driver });
        // Three arguments start with a marker letter; finding "HCA" afterwards proves that the
        // call leaves them as they were.
        QString sat, tahsil, harcama = "H", cok = "C", az = "A", yok, iptal;
        f.dm->XZRaporuSQL(sat, tahsil, harcama, cok, az, yok, iptal);
        EXPECT_EQ(harcama + cok + az, "HCA");
        // Each name part is wrapped in COALESCE because joining text with NULL gives NULL, and one
        // missing part would blank the whole name.
        EXPECT_TRUE(iptal.contains(
            QStringLiteral("COALESCE(P.AD, '')%1' '%1COALESCE(P.SOYAD, '') AS PERSONEL").arg(QLatin1String(c.plus))))
            << qPrintable(iptal);
        // Comparing with the flag checks both directions: the date line must be there for MSSQL
        // and must be absent for the other drivers.
        EXPECT_EQ(f.dm->TERVOOzetSQL(kT1, kT2).startsWith("SET DATEFORMAT DMY\r\nSELECT "), c.dateFormatLine);
        EXPECT_FALSE(f.dm->TERVOSatisChartSQL(kT1, kT2).contains("DATEFORMAT"));
    }
    VeskoraFixture f;
    QString sat, tahsil, h, c, a, yok, iptal;
    f.dm->XZRaporuSQL(sat, tahsil, h, c, a, yok, iptal);
    EXPECT_EQ(yok,
        "SELECT DISTINCT(COALESCE(STOKID, 0)) from TBLSATFATHAREKET H\r\n"
        "LEFT JOIN TBLSATFATBASLIK B ON B.KARTNO = H.FATURAID");
    // A line is read as the back office reads it: its own discount, the header's discount rates, its VAT.
    const QString net = "CAST(H.MIKTARI * H.FIYATI - COALESCE(H.ISKONTOTOPLAMI, 0) AS DOUBLE PRECISION) * (1 - "
                        "COALESCE(CAST(B.ALTISKONTO1Y AS DOUBLE PRECISION), 0) / 100) * (1 - "
                        "COALESCE(CAST(B.ALTISKONTO2Y AS DOUBLE PRECISION), 0) / 100)";
    // NULLIF turns a quantity of 0 into NULL, so the unit price of such a line becomes NULL
    // instead of a division error that would stop the whole list.
    EXPECT_TRUE(sat.contains(net + " / NULLIF(H.MIKTARI, 0) AS NETFIYAT")) << qPrintable(sat);
    // The two header rates apply one after the other, not as a sum: 100 with 10 % and 5 % becomes
    // 100 * 0.9 * 0.95 = 85.5. VAT is added after that.
    EXPECT_TRUE(sat.contains("(" + net + " + COALESCE(H.KDVTUTARI, 0)) AS TUTARI")) << qPrintable(sat);
}

// ---- On the small edition's database ----

TEST(LindovaDayEnd, DayEndsOfTheDay)
{
    {
        // The empty database lives in a scope of its own and is gone before the day of sales is
        // set up.
        LindovaFixture empty;
        EXPECT_EQ(empty.dm->XDate(), vz::NoDayEnd());
        EXPECT_EQ(empty.dm->prevZDate(1), vz::NoDayEnd());
    }
    DayOfSales day;
    // The stored moment, to the millisecond.
    EXPECT_EQ(day.dm->XDate(), DayOfSales::at(14, 0, 40, 500));
    EXPECT_EQ(day.dm->prevZDate(day.dayEndB), DayOfSales::at(8, 0, 0));
    EXPECT_EQ(day.dm->prevZDate(day.dayEndA), vz::NoDayEnd());
    // An unknown id makes the inner SELECT return NULL, and no row is earlier than NULL, so the
    // result is the same as for the first day end.
    EXPECT_EQ(day.dm->prevZDate(999), vz::NoDayEnd());
}

TEST(LindovaDayEnd, SummaryCountsEachSaleInOneReport)
{
    DayOfSales day;
    // The end of Z is read back from the module instead of written out, because it has to match
    // the stored moment to the millisecond; X then starts at the same value.
    const QDateTime a = DayOfSales::at(8, 0, 0), b = day.dm->XDate();
    const QDateTime farEnd(QDate::currentDate().addDays(3650), QTime(0, 0));
    struct Case
    {
        const char* name;
        QDateTime t1, t2;
        double satis, kar, nakit, visa;
    };
    // Z of day end B: sales 1 and 2 (profit 3 × 6 + 18 + 2 × 6); X since B: sales 3 and 4 (2 × 18 + 6, the
    // line of quantity 0 adds nothing).
    const Case cases[] = { { "Z", a, b, 90, 48, 66, 24 }, { "X", b, farEnd, 72, 42, 72, 0 },
        { "all", vz::NoDayEnd(), farEnd, 162, 90, 138, 24 } };
    // Z and X meet at `b`, so their columns add up to those of "all": 90 + 72 = 162 sales, 48 + 42
    // = 90 profit. In each row cash and card together also give the sales, for Z 66 + 24 = 90.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vz::TSqlRows r = rowsOf(day.dm, day.dm->TERVOOzetSQL(c.t1, c.t2));
        ASSERT_EQ(r.size(), 1);
        EXPECT_NEAR(r.value(0, "SATIS").toDouble(), c.satis, 1e-6);
        EXPECT_NEAR(r.value(0, "KAR").toDouble(), c.kar, 1e-6);
        EXPECT_NEAR(r.value(0, "NAKIT").toDouble(), c.nakit, 1e-6);
        EXPECT_NEAR(r.value(0, "VISA").toDouble(), c.visa, 1e-6);
    }
    // The chart text ends with its GROUP BY and promises no order, so the test appends one before
    // it reads rows by index.
    const vz::TSqlRows hours = rowsOf(day.dm, day.dm->TERVOSatisChartSQL(a, b) + " ORDER BY 1");
    ASSERT_EQ(hours.size(), 2);
    EXPECT_EQ(hours.value(0, "SAAT").toInt(), 9);
    EXPECT_NEAR(hours.value(0, "TUTAR").toDouble(), 66, 1e-6);
    // The sales of hour 14 still count for Z, since day end B came at 14:00:40.500; they are the
    // remaining 90 - 66 = 24.
    EXPECT_EQ(hours.value(1, "SAAT").toInt(), 14);
    const vz::TSqlRows collected = rowsOf(day.dm, day.dm->TERVOTahsilatChartSQL(b, farEnd) + " ORDER BY 1");
    ASSERT_EQ(collected.size(), 2);
    EXPECT_NEAR(collected.value(0, "TUTAR").toDouble() + collected.value(1, "TUTAR").toDouble(), 72, 1e-6);
}

TEST(LindovaDayEnd, BaseStatementsRunWithALineOfQuantityZero)
{
    DayOfSales day;
    QString sat, tahsil, h, c, a, yok, iptal;
    day.dm->XZRaporuSQL(sat, tahsil, h, c, a, yok, iptal);
    // The aliases B and S can be used here because the statement is extended directly, not wrapped
    // in a subquery. CINSI settles the order of lines within one document.
    const vz::TSqlRows lines = rowsOf(day.dm, sat + "\r\nORDER BY B.KAYITTARIHI, S.CINSI");
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.value(0, "FIRMA").toString(), "PEŞİN");
    EXPECT_EQ(lines.value(5, "CINSI").toString(), "Şeker");
    // This is the line of quantity 0: it stays in the list with no unit price and a total of 0.
    EXPECT_TRUE(lines.value(5, "NETFIYAT").isNull());
    EXPECT_NEAR(lines.value(5, "TUTARI").toDouble(), 0, 1e-9);
    // Price 10 and cost 4 give the 6 per piece used in the profit figures of the summary test.
    EXPECT_NEAR(lines.value(0, "NETFIYAT").toDouble(), 10, 1e-9);
    EXPECT_NEAR(lines.value(0, "MALIYET").toDouble(), 4, 1e-9);
    EXPECT_EQ(rowsOf(day.dm, tahsil).size(), 4);
    // Six lines name three different items, so DISTINCT has to fold the repeated ones.
    EXPECT_EQ(rowsOf(day.dm, yok).size(), 3);
    const vz::TSqlRows log = rowsOf(day.dm, iptal + "\r\nORDER BY L.TIP");
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.value(0, "PERSONEL").toString(), "Ayşe Kaya");
    // Trimming keeps the comparison independent of trailing blanks in the returned text.
    EXPECT_EQ(log.value(0, "ISLEMTIPI").toString().trimmed(), "SATIR İPTAL");
    EXPECT_EQ(log.value(1, "ISLEMTIPI").toString().trimmed(), "BELGE İPTAL");
}

// A line sold with a discount: the X/Z sales list shows it at what the customer paid, after the discount
// and with its VAT, and the list adds up to the sales total of the summary over the same time.
TEST(LindovaDayEnd, SalesListShowsLinesAfterTheirDiscount)
{
    DayOfSales day;
    // Kahve 2 × 25 with 5 off (45, VAT 9: 54) and Çay 1 × 10 without (12): 66 to pay.
    day.postSale("B5", DayOfSales::at(16, 0, 0), { { 2, 2, 25, 5 }, { 1, 1, 10 } }, false);
    QString sat, tahsil, h, c, a, yok, iptal;
    day.dm->XZRaporuSQL(sat, tahsil, h, c, a, yok, iptal);
    const QString format = day.dm->formatDateTimeStr(true);
    const QDateTime farEnd(QDate::currentDate().addDays(3650), QTime(0, 0));
    // The list becomes the derived table A so that its output columns can be filtered and summed;
    // this works only while the statement itself has no ORDER BY.
    const auto within = [&](const QDateTime& t1, const QDateTime& t2) {
        return "(\r\n" + sat + "\r\n) A WHERE " + vz::ReportRangeSQL(format, "A.KAYITTARIHI", t1, t2);
    };

    const vz::TSqlRows lines
        = rowsOf(day.dm, "SELECT A.* FROM " + within(DayOfSales::at(15, 30, 0), farEnd) + " ORDER BY A.TUTARI DESC");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.value(0, "CINSI").toString(), "Kahve");
    // TUTARI includes VAT, 45 + 9 = 54, whereas NETFIYAT is the discounted price per piece without
    // it, 45 / 2 = 22.5.
    EXPECT_NEAR(lines.value(0, "TUTARI").toDouble(), 54, 1e-9);
    EXPECT_NEAR(lines.value(0, "NETFIYAT").toDouble(), 22.5, 1e-9);
    EXPECT_EQ(lines.value(1, "CINSI").toString(), "Çay");
    EXPECT_NEAR(lines.value(1, "TUTARI").toDouble(), 12, 1e-9);

    // X since day end B: sales 3, 4 and 5, in the list as in the summary.
    const QDateTime b = day.dm->XDate();
    const vz::TSqlRows total = rowsOf(day.dm, "SELECT SUM(A.TUTARI) AS TUTARI FROM " + within(b, farEnd));
    const vz::TSqlRows summary = rowsOf(day.dm, day.dm->TERVOOzetSQL(b, farEnd));
    EXPECT_NEAR(summary.value(0, "SATIS").toDouble(), 60 + 12 + 66, 1e-6);
    // The list adds up line totals while the summary adds up document totals, so agreement at 138
    // shows that both treat discount and VAT alike.
    EXPECT_NEAR(total.value(0, "TUTARI").toDouble(), summary.value(0, "SATIS").toDouble(), 1e-6);
}

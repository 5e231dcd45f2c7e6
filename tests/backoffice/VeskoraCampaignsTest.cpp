// Store campaigns, vouchers and points of the own back office: the texts SQL Server gets, compared
// byte for byte, with canned answers for what the module reads.
#include "VeskoraTestSupport.h"

#include "data/Error.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the expected statement through the module's own batch wrapper, so the write tests pin the
// statement inside it and not the wrapper's text.
QString wrapped(const QString& sql)
{
    return vz::WrapMSSQLBatch(sql);
}

// Style 104 turns the server's date into dd.mm.yyyy text such as 31.01.2027. That is why the
// statements built on it first set the date format to DMY.
const QString kToday = "CONVERT(VARCHAR, GETDATE(), 104)";
// A row without an expiry falls back to today, compares today with today and therefore stays live.
const QString kLive = "COALESCE(SONKULLANMA, " + kToday + ") >= " + kToday;

} // namespace

TEST(VeskoraCampaigns, CampaignAndVoucherReads)
{
    VeskoraFixture f;
    // One signed ledger split into two columns: ISLEM 0 fills GIREN and ISLEM 1 fills CIKAN. The
    // two ELSE literals differ (0.00 and 0), and the comparison is exact, so keep them as they
    // are.
    const QString inner = "SELECT UYGULAMABELGENO, BARKOD, SONKULLANMA, CASE WHEN ISLEM = 0 THEN TUTAR ELSE 0.00 END "
                          "AS GIREN, CASE WHEN ISLEM = 1 THEN TUTAR ELSE 0 END AS CIKAN FROM TBLMAGAZAUYGULAMAHAREKET "
                          "WHERE TIP = 2 AND CARIID = 7 AND "
        + kLive;
    // %1 takes the row source, either the plain ledger select or that select wrapped in a filter.
    // A voucher issued for 50 and spent for 50 sums to 0, and HAVING drops it.
    const QString perVoucher = "Set DateFormat DMY\r\nSELECT UYGULAMABELGENO, BARKOD, SONKULLANMA, SUM(GIREN) - "
                               "SUM(CIKAN) AS KALAN FROM (%1) AS K GROUP BY UYGULAMABELGENO, BARKOD, SONKULLANMA "
                               "HAVING SUM(GIREN) - SUM(CIKAN) > 0";
    // A filter of blanks gives the same text as no filter, and the last argument (5 in the second
    // case) leaves no trace while the flag is false. With the flag true it is taken off in the
    // select list only, so HAVING still tests the remainder before the sale.
    const struct
    {
        const char* name;
        std::function<QString()> build;
        QString expected;
    } cases[] = {
        { "campaigns of a branch today", [&] { return f.dm->uygulamaQuery(3); },
            "SET DATEFORMAT DMY\r\nSELECT U.ID, U.MINSATISTUTARI, TIP, UYGULAMATIPI, ONCELIK, MINIMUMTUTAR, DEGER, "
            "UYGULAMATLDEGERI, BASLAMA, BITIS FROM TBLMAGAZAUYGULAMA U LEFT JOIN TBLMAGAZAUYGULAMASUBE S ON "
            "S.BASLIKID = U.ID WHERE S.SUBE = 3 AND CONVERT(VARCHAR, GETDATE(), 104) BETWEEN U.BASLAMA AND U.BITIS "
            "ORDER BY ONCELIK" },
        { "remainder per voucher", [&] { return f.dm->uygulamaKalanSQL(7, 2, "  ", false, 5); },
            perVoucher.arg(inner) },
        { "remainder per voucher, filtered",
            [&] { return f.dm->uygulamaKalanSQL(7, 2, "BARKOD = '2000001'", false, 0); },
            perVoucher.arg("SELECT * FROM (" + inner + ") AS H WHERE BARKOD = '2000001'") },
        { "total remainder less what the sale takes", [&] { return f.dm->uygulamaKalanSQL(7, 2, "", true, 12.5); },
            "Set DateFormat DMY\r\nSELECT SUM(GIREN) - SUM(CIKAN) - 12.5 AS KALAN FROM (" + inner
                + ") AS K HAVING SUM(GIREN) - SUM(CIKAN) > 0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.build(), c.expected) << c.name;
    // The calls above only build text; none of them may reach the database.
    EXPECT_TRUE(f.rec->log.isEmpty());

    // Canned answers are keyed by the complete statement, so a text that differs in any character
    // finds no rows.
    f.rec->answers["SELECT ID FROM TBLMAGAZAUYGULAMAHAREKET WHERE CARIID = 7"]
        = cannedRows({ "ID" }, { { 4 }, { 7 }, { 9 } });
    // The ids are joined with bare commas, which is the form uygulmaKullan accepts further down.
    EXPECT_EQ(f.dm->readUygulamaID(0, "CARIID = 7"), "4,7,9");
    EXPECT_EQ(f.dm->readUygulamaID(0, "CARIID = 8"), "");
    // An empty condition drops the whole WHERE clause instead of leaving a dangling keyword.
    EXPECT_EQ(f.dm->readUygulamaID(0, ""), "");
    EXPECT_EQ(f.rec->statements().last(), "SELECT ID FROM TBLMAGAZAUYGULAMAHAREKET");

    // ISLEM = 0 is part of every sum here, and the caller's condition is joined to it with AND, so
    // only issued amounts count.
    f.rec->answers["SELECT COALESCE(SUM(TUTAR), 0) FROM TBLMAGAZAUYGULAMAHAREKET WHERE ISLEM = 0 AND TIP = 2"]
        = cannedRows({ "V" }, { { 37.5 } });
    EXPECT_DOUBLE_EQ(f.dm->uygulamaTutar("TIP = 2"), 37.5);
    EXPECT_DOUBLE_EQ(f.dm->uygulamaTutar(""), 0);
    EXPECT_EQ(
        f.rec->statements().last(), "SELECT COALESCE(SUM(TUTAR), 0) FROM TBLMAGAZAUYGULAMAHAREKET WHERE ISLEM = 0");
}

TEST(VeskoraCampaigns, IssuedVoucherTakesTheNextNumberOfItsKind)
{
    VeskoraFixture f;
    const QDateTime expiry(QDate(2027, 1, 31), QTime(15, 0));
    // The fifth argument is the amount. Zero or less is no voucher: the result is empty, and not
    // even the next number is read.
    EXPECT_EQ(f.dm->saveuygulama(2, 7, 1, "2000001", 0, expiry), "");
    EXPECT_EQ(f.dm->saveuygulama(2, 7, 1, "2000001", -5, expiry), "");
    EXPECT_TRUE(f.rec->log.isEmpty());

    // Numbers run separately for each TIP: the highest used plus one, or 1 when the kind has no
    // rows yet.
    const QString next = "SELECT COALESCE(MAX(UYGULAMABELGENO), 0) + 1 FROM TBLMAGAZAUYGULAMAHAREKET WHERE TIP = ";
    // The placeholders are kind, amount and number. The quote in the barcode is doubled, and the
    // expiry loses its 15:00 because only the day is written.
    const QString insert
        = "SET DATEFORMAT DMY\r\nINSERT INTO TBLMAGAZAUYGULAMAHAREKET(ISLEM, CARIID, TIP, ADET, BARKOD, "
          "SONKULLANMA, TUTAR, UYGULAMABELGENO, TARIH) VALUES(0, 7, %1, 3, 'O''Neil 1', "
          "'31.01.2027', %2, %3, GETDATE())";
    EXPECT_EQ(f.dm->saveuygulama(2, 7, 3, "O'Neil 1", 25.75, expiry), "1"); // the first of its kind
    // Only kind 5 has an answer. Kind 2 above got no row, so its number fell back to 1, while this
    // one takes 12 as read.
    f.rec->answers[next + "5"] = cannedRows({ "N" }, { { 12 } });
    EXPECT_EQ(f.dm->saveuygulama(5, 7, 3, "O'Neil 1", 100, expiry), "12");
    // Reads and writes are recorded in separate lists. Each saved voucher costs one number read,
    // and the number returned to the caller is the one in its insert.
    EXPECT_EQ(f.rec->statements(), QStringList({ next + "2", next + "5" }));
    EXPECT_EQ(f.rec->executed(),
        QStringList({ wrapped(insert.arg("2", "25.75", "1")), wrapped(insert.arg("5", "100", "12")) }));
}

TEST(VeskoraCampaigns, WritesOfASaleAndTheIdListGuard)
{
    VeskoraFixture f;
    // The arguments follow the column order of the insert after the date: branch 3, personnel 5,
    // customer 7, then the amounts and counts.
    f.dm->saveuygulamaLink(3, 5, 7, 12.5, 40, 4, 1, 10, 2);
    // The amount decides, not the count: 0 with 10 points still writes nothing.
    f.dm->uygulmaPuanKullan(7, 0, 10); // nothing to spend
    // 4.25 goes to TUTAR and 17 to ADET, under TIP 1 and ISLEM 1, the rows the points balance
    // subtracts.
    f.dm->uygulmaPuanKullan(7, 4.25, 17);
    // An empty list must send nothing, since IN () is not valid SQL.
    f.dm->uygulmaKullan("");
    // Spending does not change the issued rows. Each is copied with ISLEM 1 and its own amount,
    // number and expiry, so the two cancel out in the remainder per voucher.
    f.dm->uygulmaKullan("4,7,9");
    EXPECT_EQ(f.rec->executed(),
        QStringList({ wrapped("INSERT INTO TBLMAGAZAUYGULAMALINK(TARIH, SUBE, PERSONEL, CARIID, KAMPANYAINDIRIM, "
                              "PUANADET, PUANTUTAR, INDIRIMCEKIADET, INDIRIMCEKITUTAR, HEDIYECEKIADET) "
                              "VALUES(GETDATE(), 3, 5, 7, 12.5, 40, 4, 1, 10, 2)"),
            wrapped("INSERT INTO TBLMAGAZAUYGULAMAHAREKET(CARIID, TIP, SONKULLANMA, TUTAR, UYGULAMABELGENO, TARIH, "
                    "BARKOD, ADET, ISLEM) VALUES(7, 1, NULL, 4.25, NULL, GETDATE(), NULL, 17, 1)"),
            wrapped("INSERT INTO TBLMAGAZAUYGULAMAHAREKET(ISLEM, CARIID, TIP, SONKULLANMA, TUTAR, UYGULAMABELGENO, "
                    "TARIH, BARKOD, ADET) SELECT 1, CARIID, TIP, SONKULLANMA, TUTAR, UYGULAMABELGENO, TARIH, BARKOD, "
                    "ADET FROM TBLMAGAZAUYGULAMAHAREKET WHERE ID IN (4,7,9)") }));

    f.rec->log.clear();
    // The list goes into the statement as bare text, so only digits separated by single commas
    // pass. A trailing comma, a blank or a minus sign is already refused.
    for (const char* bad : { "4,", "4, 7", "4) OR (1=1", "4);DELETE FROM TBLMAGAZAUYGULAMAHAREKET;--", "-4" })
        EXPECT_THROW(f.dm->uygulmaKullan(bad), vz::Error) << bad;
    // The check comes before any database call, so a refused list leaves no partial work.
    EXPECT_TRUE(f.rec->log.isEmpty());
}

TEST(VeskoraCampaigns, RemainingPointsSubtractEverySpentRowOnce)
{
    VeskoraFixture f;
    // Earned rows count while they last; spent rows (ISLEM 1) only in the second group, whatever their
    // expiry, so a spent row that has not expired is not taken off twice.
    const QString sql = "Set DateFormat DMY\r\nSELECT SUM(TUTAR) AS KALANTUTAR, SUM(ADET) AS KALANADET FROM (SELECT "
                        "COALESCE(TUTAR, 0) AS TUTAR, COALESCE(ADET, 0) AS ADET FROM TBLMAGAZAUYGULAMAHAREKET WHERE "
                        "TIP = 1 AND CARIID = 7 AND ISLEM = 0 AND "
        + kLive
        + " UNION ALL SELECT -COALESCE(TUTAR, 0), -COALESCE(ADET, 0) FROM TBLMAGAZAUYGULAMAHAREKET WHERE TIP = 1 AND "
          "CARIID = 7 AND ISLEM = 1) AS P HAVING SUM(TUTAR) > 0";
    // Both outputs start at 99, so a call that left them untouched on an empty result would fail
    // the zero checks.
    int puan = 99;
    double tutar = 99;
    f.dm->uygulamaKalanPuan(7, puan, tutar);
    EXPECT_EQ(f.rec->statements(), QStringList({ sql }));
    EXPECT_EQ(puan, 0); // no points left: no row
    EXPECT_EQ(tutar, 0);

    // The points come from KALANADET and the money from KALANTUTAR, although the amount is the
    // first column: 125 points worth 12.5.
    f.rec->answers[sql] = cannedRows({ "KALANTUTAR", "KALANADET" }, { { 12.5, 125 } });
    f.dm->uygulamaKalanPuan(7, puan, tutar);
    EXPECT_EQ(puan, 125);
    EXPECT_DOUBLE_EQ(tutar, 12.5);
}

// Closing a sale on the own back office (SQL Server, not here): the exact texts the till hands over.
#include "backoffice/VeskoraTestSupport.h"

#include "pos/rules/Sale.h"
#include "pos/rules/SaleClosing.h"
#include "pos/rules/TillDb.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// The working table of one sale of 2 teas (10 + 20 %) and a coffee (25 + 10 %); emptied by the clearing.
class SaleTableStandIn : public TTillDb
{
public:
    // Answers just the one exact select, so a change in that text gives the sale no lines and the
    // total check of 51.5 in the test fails. After the clearing it returns nothing, as the emptied
    // table would.
    QList<QVariantMap> rows(const QString& sql, const QVariantMap&) override
    {
        if (sql != QLatin1String("SELECT * FROM #TERVOTABLE ORDER BY ID") || cleared)
            return {};
        return { line(1, 1, 10, "Çay", 2, 10, 20), line(2, 2, 20, "Kahve", 1, 25, 10) };
    }
    void exec(const QString& sql, const QVariantMap&) override { texts << sql; }
    void execScript(const QString& text) override
    {
        texts << text;
        if (text.startsWith(QLatin1String("TRUNCATE TABLE #TERVOTABLE")))
            cleared = true;
    }

    // Filled by exec and execScript alike, so the order of statements across both calls is kept.
    QStringList texts;
    bool cleared = false;

private:
    // Derives the amounts from quantity, net price and VAT rate. Tea: 2 x 10 = 20 net, 4 VAT, 24
    // with VAT. Coffee: 25 net, 2.50 VAT, 27.50 with VAT. Together they make 51.50.
    static QVariantMap line(int id, int stok, int birim, const char* cinsi, double miktar, double fiyati, int kdv)
    {
        return { { "ID", id }, { "STOKID", stok }, { "BIRIMID", birim }, { "CINSI", QString::fromUtf8(cinsi) },
            { "BIRIMADI", "ADET" }, { "KDV", kdv }, { "MIKTARI", miktar }, { "FIYATI", fiyati },
            { "KDVDAHILFIYATI", fiyati * (100 + kdv) / 100 }, { "NETFIYATI", fiyati }, { "TUTARI", fiyati * miktar },
            { "KDVTUTARI", fiyati * miktar * kdv / 100 }, { "KDVDAHILTUTARI", fiyati * miktar * (100 + kdv) / 100 },
            { "ISKONTO", 0.0 }, { "CARPAN", 1.0 }, { "RENKID", -1 }, { "BEDENID", -1 } };
    }
};

// Accepts whatever design it is given and counts the prints without querying the table, so the
// recorded texts come from the sale and its closing alone.
struct NoReport : TReceiptReport
{
    bool LoadReport(const QString&) override { return true; }
    void SetVariable(const QString&, const QVariant&) override { }
    void Print(const QString&, bool) override { ++printed; }
    int printed = 0;
};

// A file that cannot be opened yields a text naming it, so the comparison fails with the cause in
// its message.
QString expected(const char* name)
{
    QFile f(QStringLiteral(VZ_TEST_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(no file %1)").arg(name);
}

} // namespace

TEST(ClosingOnSqlServer, OneCashSaleAsExactBatches)
{
    VeskoraFixture f;
    f.dm->FCheckBelge = false; // as the till sets it
    // The posted documents are found by their amounts.
    f.rec->answers[QStringLiteral(
        "SELECT COALESCE(MAX(KARTNO), 0) AS KARTNO FROM TBLSATFATBASLIK WHERE ROUND(TUTARI, 2) = 51.50")]
        = cannedRows({ QStringLiteral("KARTNO") }, { { 41 } });
    // The key holds the total with two decimals, so this answer fits only a sale of 51.50.
    f.rec->answers[QStringLiteral(
        "SELECT COALESCE(MAX(KARTNO), 0) AS KARTNO FROM TBLCARIGIRIS WHERE ROUND(TUTARI, 2) = 51.50")]
        = cannedRows({ QStringLiteral("KARTNO") }, { { 17 } });
    SaleTableStandIn table;
    TSale sale(f.dm, table, false);
    sale.Settings.Depo = 2;
    sale.SelectCustomer(-1); // the cash customer
    sale.Table().Reload();
    sale.Recalculate();
    ASSERT_NEAR(double(sale.Totals().IskT), 51.5, 1e-9);

    TSaleClosing closing(f.dm, sale, table);
    closing.Settings.Kasa = 3;
    closing.Settings.OdemedeRaporSec = false;
    closing.Settings.DizaynName = QStringLiteral("Fis.fr3");
    closing.PersonelID = 5;
    // A fixed clock keeps any time written into the compared texts the same on each run.
    closing.Now = [] { return QDateTime(QDate(2026, 12, 17), QTime(10, 20, 30)); };
    closing.Error = [](const QString& h, const QString& t) { FAIL() << qPrintable(h + ": " + t); };
    // This hook returns a bool, so it uses ADD_FAILURE: FAIL contains a plain return and compiles
    // only in a void function.
    closing.AskFor = [](const QString& h, const QString& t) {
        ADD_FAILURE() << qPrintable(h + ": " + t);
        return false;
    };
    NoReport report;
    // Set before LoadDefaultDesign, which loads the design through this report.
    closing.Report = &report;
    closing.LoadDefaultDesign();
    ASSERT_TRUE(closing.CloseSale(true, true, false));
    EXPECT_EQ(report.printed, 1);

    const QStringList executed = f.rec->executed();
    // Stops the test on a wrong count, since the at() calls below need all seven entries. Each
    // document's number is reserved before its batch and released after it, and the barcode is
    // stored between the two documents.
    ASSERT_EQ(executed.size(), 7) << qPrintable(executed.join("\n=====\n"));
    EXPECT_EQ(executed.at(0), QStringLiteral("INSERT INTO IDRESERV(KARTNO,MODULID) VALUES(1,12)"));
    EXPECT_EQ(executed.at(1), expected("closing-sale.sql"));
    EXPECT_EQ(executed.at(2), QStringLiteral("DELETE FROM IDRESERV WHERE KARTNO = 1 AND MODULID = 12"));
    EXPECT_EQ(executed.at(3), expected("closing-barcode.sql"));
    EXPECT_EQ(executed.at(4), QStringLiteral("INSERT INTO IDRESERV(KARTNO,MODULID) VALUES(1,9)"));
    EXPECT_EQ(executed.at(5), expected("closing-payment.sql"));
    EXPECT_EQ(executed.at(6), QStringLiteral("DELETE FROM IDRESERV WHERE KARTNO = 1 AND MODULID = 9"));
    // The lines are copied to the spare table before the working table is emptied; the other way
    // round the copy would find no rows. These texts are recorded apart from the posted batches,
    // so the order between the two lists is not checked.
    EXPECT_EQ(table.texts,
        QStringList({ QStringLiteral("DELETE FROM #TERVOTEMPTABLE"),
            QStringLiteral("INSERT INTO #TERVOTEMPTABLE(STOKID, BIRIMID, CINSI, BIRIMADI, KDV, KDVTUTARI, MIKTARI, "
                           "FIYATI, KDVDAHILFIYATI, NETFIYATI, TUTARI, KDVDAHILTUTARI, DEPOADET, CARPAN, ISKONTO, "
                           "MODELI) SELECT STOKID, BIRIMID, CINSI, BIRIMADI, KDV, KDVTUTARI, MIKTARI, FIYATI, "
                           "KDVDAHILFIYATI, NETFIYATI, TUTARI, KDVDAHILTUTARI, DEPOADET, CARPAN, ISKONTO, MODELI FROM "
                           "#TERVOTABLE ORDER BY ID"),
            QStringLiteral("TRUNCATE TABLE #TERVOTABLE") }));
}

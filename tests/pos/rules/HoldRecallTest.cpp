// Hold and recall on a real embedded database: the open sale parked under its own header and brought
// back whole, one winner when two tills recall the same sale, and nothing lost when parking fails.
#include "pos/TillTestSupport.h"

#include "data/Error.h"
#include "data/db/Connection.h"
#include "pos/rules/HoldRecall.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleTable.h"
#include "pos/rules/TillDb.h"

#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace vz;

namespace {

// A second till on the same database file, opened on the thread that uses it.
struct OtherTill
{
    explicit OtherTill(FbTill& first)
        : dm(open(first))
    {
    }
    ~OtherTill() { delete dm; }
    static TLindovaDM* open(FbTill& first) { return first.place.connect(); }
    TLindovaDM* dm;
    TModuleTillDb db { dm };
    TSale sale { dm, db, true };
    THoldRecall hold { sale, db, true };
};

// The module's connection, where the held sale is taken just after this till has read its header and
// before it claims it. Taken by another till that commits, the claim meets an update conflict. Taken
// where this till's transaction no longer sees it (as a read-committed one sees another till's commit;
// here inside this till's own transaction), the claim deletes nothing, and Firebird answers that with
// one row of NULLs rather than none.
class TakenMeanwhileDb : public TModuleTillDb
{
public:
    TakenMeanwhileDb(FbTill& till, bool unseen)
        : TModuleTillDb(till.dm)
        , FTill(till)
        , FUnseen(unseen)
    {
    }
    QList<QVariantMap> rows(const QString& sql, const QVariantMap& params = {}) override
    {
        if (sql.startsWith(QLatin1String("DELETE FROM TBLKVRTERVOBASLIK"))) {
            for (const char* taken : { "DELETE FROM TBLKVRTERVODETAY", "DELETE FROM TBLKVRTERVOBASLIK" }) {
                if (FUnseen)
                    TModuleTillDb::exec(QString::fromLatin1(taken));
                else
                    FTill.conn().ExecSQL(QString::fromLatin1(taken));
            }
            claimAnswer = TModuleTillDb::rows(sql, params);
            return claimAnswer;
        }
        return TModuleTillDb::rows(sql, params);
    }
    QList<QVariantMap> claimAnswer;

private:
    FbTill& FTill;
    bool FUnseen;
};

// The module's connection, keeping every statement the till sends.
class RecordingTillDb : public TModuleTillDb
{
public:
    using TModuleTillDb::TModuleTillDb;
    QList<QVariantMap> rows(const QString& sql, const QVariantMap& params = {}) override
    {
        sent << sql;
        return TModuleTillDb::rows(sql, params);
    }
    void exec(const QString& sql, const QVariantMap& params = {}) override
    {
        sent << sql;
        TModuleTillDb::exec(sql, params);
    }
    void execScript(const QString& text) override
    {
        sent << text;
        TModuleTillDb::execScript(text);
    }
    // The statements sent that change the structure.
    QStringList structureChanges() const
    {
        static const QRegularExpression ddl(
            QStringLiteral("^\\s*(ALTER|CREATE|RECREATE|DROP)\\b"), QRegularExpression::CaseInsensitiveOption);
        QStringList out;
        for (const QString& sql : sent) {
            if (ddl.match(sql).hasMatch())
                out << sql;
        }
        return out;
    }
    QStringList sent;
};

const char* const kHeldLineColumns[] = { "ISKONTO", "MODELI", "RENKID", "RENK", "BEDENID", "BEDEN" };

class HoldOnFirebird : public ::testing::Test
{
protected:
    void SetUp() override
    {
        till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 3);
        till.addItem(3, "8690003", "Çay", "ADET", 100, 0, false, 50, 1, 10);
        till.addAlternative(QStringLiteral("8690003K"), 3, 7, QStringLiteral("KIRMIZI"), 2, QStringLiteral("L"));
        till.conn().ExecSQL(QStringLiteral("UPDATE TBLSTOKLAR SET MODELI = 'M-2024' WHERE KARTNO = 3"));
        sale.ShowMessage = [this](const TTillMessage& m) { messages << m.Headline; };
        sale.Settings.StokKartIndirim = true;
        sale.Table().CreateTables();
    }

    void TearDown() override { sale.Table().DropTables({}); }

    int count(const QString& sql) { return db.rows(sql).first().first().toInt(); }

    THoldHeader header(const QString& aciklama = QStringLiteral("Masa 4"))
    {
        THoldHeader h;
        h.Aciklama = aciklama;
        h.FirmaAdi = sale.Customer().FirmaAdi;
        h.CariID = sale.Customer().Card;
        h.SiraNo = 7;
        h.Tutari = sale.Totals().IskT;
        h.Indirim = sale.Discounts.Isk;
        h.Isk1 = sale.Discounts.Isk1;
        h.Isk2 = sale.Discounts.Isk2;
        return h;
    }

    // A sale with a line discount, a colour and size, a model and a customer with two rates.
    void ringUp()
    {
        ASSERT_EQ(sale.EnterBarcode(QStringLiteral("2x8690001")), 0);
        ASSERT_EQ(sale.EnterBarcode(QStringLiteral("8690003K")), 1);
        ASSERT_EQ(sale.EnterBarcode(QStringLiteral("8690003")), 2);
        ASSERT_TRUE(sale.SelectCustomer(4));
    }

    FbTill till;
    TModuleTillDb db { till.dm };
    TSale sale { till.dm, db, true };
    THoldRecall hold { sale, db, true };
    QStringList messages;
};

} // namespace

TEST_F(HoldOnFirebird, RecalledSaleComesBackWhole)
{
    ringUp();
    const TSaleLines before = sale.Lines();
    const long double total = sale.Totals().IskT;
    ASSERT_DOUBLE_EQ(static_cast<double>(before.at(1).ISKONTO), 10);
    ASSERT_EQ(before.at(1).RENK, QStringLiteral("KIRMIZI"));

    const qint64 id = hold.Hold(header());
    EXPECT_GT(id, 0);
    const QVariantMap stored = db.rows(QStringLiteral("SELECT * FROM TBLKVRTERVOBASLIK")).first();
    EXPECT_EQ(stored.value("ACIKLAMA").toString(), QStringLiteral("Masa 4"));
    EXPECT_EQ(stored.value("FIRMAADI").toString(), QStringLiteral("Şirin Gıda"));
    EXPECT_EQ(stored.value("CARIID").toInt(), 4);
    EXPECT_EQ(stored.value("SIRANO").toInt(), 7);
    EXPECT_NEAR(stored.value("TUTARI").toDouble(), static_cast<double>(total), 1e-4);
    EXPECT_TRUE(stored.value("TARIH").toDateTime().isValid());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TBLKVRTERVODETAY WHERE BASLIKID = %1").arg(id)), 3);

    // Another sale is open when the held one is recalled: it is replaced.
    sale.ClearSale();
    sale.EnterBarcode(QStringLiteral("8690001"));
    ASSERT_TRUE(hold.Recall(id));

    ASSERT_EQ(sale.Lines().size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        const TSaleLine& a = before.at(i);
        const TSaleLine& b = sale.Lines().at(i);
        EXPECT_EQ(b.CINSI, a.CINSI) << i;
        EXPECT_DOUBLE_EQ(static_cast<double>(b.MIKTARI), static_cast<double>(a.MIKTARI)) << i;
        EXPECT_DOUBLE_EQ(static_cast<double>(b.ISKONTO), static_cast<double>(a.ISKONTO)) << i;
        EXPECT_EQ(b.MODELI, a.MODELI) << i;
        EXPECT_EQ(b.RENKID, a.RENKID) << i;
        EXPECT_EQ(b.RENK, a.RENK) << i;
        EXPECT_EQ(b.BEDENID, a.BEDENID) << i;
        EXPECT_EQ(b.BEDEN, a.BEDEN) << i;
        EXPECT_NEAR(static_cast<double>(b.NETFIYATI), static_cast<double>(a.NETFIYATI), 1e-6) << i;
        EXPECT_NEAR(static_cast<double>(b.KDVDAHILTUTARI), static_cast<double>(a.KDVDAHILTUTARI), 1e-6) << i;
    }
    EXPECT_EQ(sale.Customer().Card, 4);
    EXPECT_DOUBLE_EQ(static_cast<double>(sale.Discounts.Isk1), 10);
    EXPECT_DOUBLE_EQ(static_cast<double>(sale.Discounts.Isk2), 5);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), static_cast<double>(total), 1e-6);
    EXPECT_EQ(till.storedLines().size(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TBLKVRTERVOBASLIK")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TBLKVRTERVODETAY")), 0);
    EXPECT_TRUE(FbTill::connectionFree(till.dm));

    // Gone once recalled.
    EXPECT_FALSE(hold.Recall(id));
    EXPECT_EQ(sale.Lines().size(), before.size());
    EXPECT_TRUE(FbTill::connectionFree(till.dm));
}

// The rates held with the sale come back, not the customer's card rates of today.
TEST_F(HoldOnFirebird, HeldRatesWinOverTheCustomersCard)
{
    ringUp();
    sale.SetCustomerRates(20, 3);
    const long double total = sale.Totals().IskT;
    const qint64 id = hold.Hold(header());
    sale.ClearSale();
    ASSERT_TRUE(hold.Recall(id));
    EXPECT_EQ(sale.Customer().Card, 4);
    EXPECT_DOUBLE_EQ(static_cast<double>(sale.Discounts.Isk1), 20);
    EXPECT_DOUBLE_EQ(static_cast<double>(sale.Discounts.Isk2), 3);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), static_cast<double>(total), 1e-6);
}

TEST_F(HoldOnFirebird, DocumentDiscountAndCashCustomerComeBack)
{
    sale.ClearSale();
    sale.EnterBarcode(QStringLiteral("8690001"));
    sale.ApplyDocumentDiscount(1.8);
    const long double total = sale.Totals().IskT;
    const qint64 id = hold.Hold(header());
    sale.ClearSale();
    ASSERT_TRUE(hold.Recall(id));
    EXPECT_EQ(sale.Customer().Card, -1);
    EXPECT_DOUBLE_EQ(static_cast<double>(sale.Discounts.Isk), 1.8);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), static_cast<double>(total), 1e-6);
}

// Another till's header with a higher key must not receive this till's lines.
TEST_F(HoldOnFirebird, LinesGoUnderTheHeaderTheInsertMade)
{
    till.conn().ExecSQL(QStringLiteral("INSERT INTO TBLKVRTERVOBASLIK (ID, ACIKLAMA) VALUES (1000, 'Kasa 2')"));
    ringUp();
    const qint64 id = hold.Hold(header());
    EXPECT_NE(id, 1000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TBLKVRTERVODETAY WHERE BASLIKID = %1").arg(id)), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TBLKVRTERVODETAY WHERE BASLIKID = 1000")), 0);
}

TEST_F(HoldOnFirebird, FailedHoldRaisesAndParksNothing)
{
    ringUp();
    hold.EnsureLineColumns();
    // The lines cannot be written.
    till.conn().ExecSQL(QStringLiteral("ALTER TABLE TBLKVRTERVODETAY ADD CONSTRAINT NO_LINES CHECK (MIKTARI < 0)"));
    const TSaleLines before = sale.Lines();
    EXPECT_THROW(hold.Hold(header()), std::exception);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TBLKVRTERVOBASLIK")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TBLKVRTERVODETAY")), 0);
    EXPECT_EQ(sale.Lines().size(), before.size());
    EXPECT_EQ(till.storedLines().size(), before.size());
}

// Two tills recall the same held sale at once, several times over: exactly one gets it each time.
TEST_F(HoldOnFirebird, TwoTillsRacingForOneHeldSaleOneWins)
{
    for (int round = 0; round < 3; ++round) {
        ringUp();
        const qint64 id = hold.Hold(header(QStringLiteral("Yarış %1").arg(round)));
        sale.ClearSale();

        std::atomic<int> ready { 0 };
        std::atomic<int> wins { 0 };
        std::atomic<int> linesWon { 0 };
        std::atomic<int> errors { 0 };
        auto contender = [&] {
            try {
                OtherTill other(till);
                ++ready;
                while (ready < 2)
                    std::this_thread::yield();
                if (other.hold.Recall(id)) {
                    ++wins;
                    linesWon += other.sale.Lines().size();
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                ++errors;
            }
        };
        std::thread a(contender);
        std::thread b(contender);
        a.join();
        b.join();
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(wins, 1) << "round " << round;
        EXPECT_EQ(linesWon, 3) << "round " << round;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TBLKVRTERVODETAY")), 0);
    }
}

// A till that finds the held sale being claimed by another gets nothing and keeps its open sale.
TEST_F(HoldOnFirebird, ClaimedElsewhereLeavesTheOpenSale)
{
    ringUp();
    const qint64 id = hold.Hold(header());
    sale.ClearSale();

    db::Connection& rival = till.conn();
    rival.StartTransaction();
    rival.ExecSQL(QStringLiteral("DELETE FROM TBLKVRTERVOBASLIK WHERE ID = %1").arg(id));
    std::atomic<int> result { -1 };
    std::atomic<int> kept { -1 };
    std::atomic<int> stored { -1 };
    std::thread other([&] {
        OtherTill t(till);
        t.sale.EnterBarcode(QStringLiteral("8690001"));
        result = t.hold.Recall(id) ? 1 : 0;
        kept = t.sale.Lines().size();
        stored = t.db.rows(QStringLiteral("SELECT COUNT(*) AS N FROM TERVOTABLE")).first().value("N").toInt();
    });
    QThread::msleep(400);
    rival.Commit();
    other.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(stored, 1);
}

// The held sale is taken by another till between this till's look at it and its claim: nothing is
// recalled, the open sale stays as it is on the screen and in the working table, and the till works on.
TEST_F(HoldOnFirebird, TakenBetweenLookAndClaimLeavesTheOpenSale)
{
    for (const bool unseen : { false, true }) {
        SCOPED_TRACE(unseen ? "claim deletes nothing" : "claim meets a conflict");
        ringUp();
        const qint64 id = hold.Hold(header());
        sale.ClearSale();
        sale.EnterBarcode(QStringLiteral("8690001"));

        TakenMeanwhileDb meanwhile(till, unseen);
        THoldRecall late(sale, meanwhile, true);
        EXPECT_FALSE(late.Recall(id));
        EXPECT_EQ(sale.Lines().size(), 1);
        EXPECT_EQ(till.storedLines().size(), 1);
        EXPECT_TRUE(FbTill::connectionFree(till.dm));
        if (unseen) {
            ASSERT_EQ(meanwhile.claimAnswer.size(), 1);
            EXPECT_TRUE(meanwhile.claimAnswer.first().value(QStringLiteral("ID")).isNull());
        }
        sale.ClearSale();
    }
}

// A file made before the hold kept a line's discount, model, colour and size: the till's start adds those
// columns, and from then on a hold and a recall keep them without changing the structure of a table other
// tills hold sales in.
TEST(HoldOnAnOlderFile, TheTillsStartAddsTheLineColumnsAndTheHoldChangesNoStructure)
{
    FbTill till;
    till.addItem(3, "8690003", "Çay", "ADET", 100, 0, false, 50, 1, 10);
    till.addAlternative(QStringLiteral("8690003K"), 3, 7, QStringLiteral("KIRMIZI"), 2, QStringLiteral("L"));
    for (const char* column : kHeldLineColumns)
        till.exec(QStringLiteral("ALTER TABLE TBLKVRTERVODETAY DROP ") + QLatin1String(column));
    const auto columns = [&till] {
        return CountOf(till.conn(),
            "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TBLKVRTERVODETAY' AND "
            "RDB$FIELD_NAME IN ('ISKONTO', 'MODELI', 'RENKID', 'RENK', 'BEDENID', 'BEDEN')");
    };
    const auto format = [&till] {
        return CountOf(
            till.conn(), "SELECT RDB$FORMAT FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TBLKVRTERVODETAY'");
    };
    ASSERT_EQ(columns(), 0);

    RecordingTillDb db(till.dm);
    TSale sale(till.dm, db, true);
    THoldRecall hold(sale, db, true);
    sale.Settings.StokKartIndirim = true;
    sale.Table().CreateTables();
    EXPECT_EQ(columns(), 6) << "made by the till's start";
    const qint64 formatAfterStart = format();

    db.sent.clear();
    ASSERT_EQ(sale.EnterBarcode(QStringLiteral("8690003K")), 0);
    ASSERT_EQ(sale.EnterBarcode(QStringLiteral("8690003")), 1);
    const TSaleLines before = sale.Lines();
    ASSERT_DOUBLE_EQ(static_cast<double>(before.at(0).ISKONTO), 10);
    THoldHeader header;
    header.Aciklama = QStringLiteral("Masa 1");
    header.Tutari = sale.Totals().IskT;
    const qint64 id = hold.Hold(header);
    ASSERT_GT(id, 0);
    sale.ClearSale();
    ASSERT_TRUE(hold.Recall(id));
    ASSERT_EQ(sale.Lines().size(), 2);
    EXPECT_DOUBLE_EQ(static_cast<double>(sale.Lines().at(0).ISKONTO), 10);
    EXPECT_EQ(sale.Lines().at(0).RENK, QStringLiteral("KIRMIZI"));
    EXPECT_EQ(sale.Lines().at(0).BEDEN, QStringLiteral("L"));
    EXPECT_EQ(db.structureChanges(), QStringList());
    EXPECT_EQ(format(), formatAfterStart);
}

// A till whose file still lacks the columns (its start could not add them) parks and brings back the
// basic lines, and adds nothing itself.
TEST(HoldOnAnOlderFile, WithoutTheLineColumnsTheHoldKeepsTheBasicLines)
{
    FbTill till;
    till.addItem(3, "8690003", "Çay", "ADET", 100, 0, false, 50, 1, 10);
    till.addAlternative(QStringLiteral("8690003K"), 3, 7, QStringLiteral("KIRMIZI"), 2, QStringLiteral("L"));
    RecordingTillDb db(till.dm);
    TSale sale(till.dm, db, true);
    THoldRecall hold(sale, db, true);
    sale.Table().CreateTables();
    for (const char* column : kHeldLineColumns)
        till.exec(QStringLiteral("ALTER TABLE TBLKVRTERVODETAY DROP ") + QLatin1String(column));

    db.sent.clear();
    ASSERT_EQ(sale.EnterBarcode(QStringLiteral("2x8690003K")), 0);
    const long double quantity = sale.Lines().at(0).MIKTARI;
    THoldHeader header;
    header.Tutari = sale.Totals().IskT;
    const qint64 id = hold.Hold(header);
    ASSERT_GT(id, 0);
    EXPECT_FALSE(hold.KeepsLineDetails());
    sale.ClearSale();
    ASSERT_TRUE(hold.Recall(id));
    ASSERT_EQ(sale.Lines().size(), 1);
    EXPECT_EQ(sale.Lines().at(0).CINSI, QStringLiteral("Çay"));
    EXPECT_DOUBLE_EQ(static_cast<double>(sale.Lines().at(0).MIKTARI), static_cast<double>(quantity));
    EXPECT_TRUE(sale.Lines().at(0).RENK.isEmpty());
    EXPECT_EQ(db.structureChanges(), QStringList());
    EXPECT_EQ(CountOf(till.conn(),
                  "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TBLKVRTERVODETAY' AND "
                  "RDB$FIELD_NAME = 'ISKONTO'"),
        0);
}

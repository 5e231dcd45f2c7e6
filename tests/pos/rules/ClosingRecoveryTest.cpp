// A till whose attachment the engine ends where a sale is easiest to lose or to post twice: just before
// a closing's commit reaches the engine, or just after the engine committed it, with the database back at
// once or out of reach for a while; and a sale changed after its lines were written back to a new
// attachment. Each time the sale stays on the screen until it is posted, it is posted once, and the
// receipt printed through the design shows the lines the cashier sees.
#include "pos/TillTestSupport.h"

#include "data/Error.h"
#include "data/Settings.h"
#include "data/db/Connection.h"
#include "data/report/Designs.h"
#include "data/report/Report.h"
#include "pos/report/ReceiptReport.h"
#include "pos/report/TervoDM.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleClosing.h"
#include "pos/rules/SaleTable.h"
#include "pos/rules/TillDb.h"
#include "support/PdfText.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>

using namespace vz;

namespace {

// The module's connection, whose attachment another connection ends through the monitoring tables (as
// an administrator, or a server dropping a dead link, does) at a chosen moment of a closing's commit.
// The database file can be taken out of reach for a while, as a shared folder that went away.
class TCuttingTillDb : public TModuleTillDb
{
public:
    enum TCut
    {
        NoCut,
        BeforeCommit, // the commit never reaches the engine
        AfterCommit // the engine commits, its answer is lost
    };

    TCuttingTillDb(TvzUniversalDataMod* module, FbTill& shop)
        : TModuleTillDb(module)
        , FShop(shop)
    {
    }

    // Where the next commit is cut, and whether the database stays out of reach after the cut.
    TCut CutAtCommit = NoCut;
    bool AwayAfterCut = false;

    void commit() override
    {
        const TCut cut = std::exchange(CutAtCommit, NoCut);
        if (cut == NoCut) {
            TModuleTillDb::commit();
            return;
        }
        if (cut == AfterCommit) {
            TModuleTillDb::commit();
            // As far as the caller knows its transaction is still open; it is ended on the lost attachment.
            TModuleTillDb::begin();
        }
        Cut();
        if (AwayAfterCut)
            TakeAway();
        // Raises whatever the connection raises for a commit on an attachment the engine has ended.
        TModuleTillDb::commit();
    }

    // Ends the till's attachment from the fixture's own connection.
    void Cut()
    {
        const QList<QVariantMap> me = rows(QStringLiteral("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE"));
        const int ended
            = FShop.conn().ExecSQL(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"),
                { { QStringLiteral("ID"), me.first().value(QStringLiteral("ID")) } });
        if (ended != 1)
            throw std::logic_error("the till's attachment was not in the monitoring tables");
    }

    // A new attachment fails while the file is away; attachments already made keep working.
    void TakeAway()
    {
        if (!QFile::rename(FShop.databasePath(), away()))
            throw std::logic_error("the database file could not be moved away");
    }
    void BringBack()
    {
        if (QFile::exists(away()) && !QFile::rename(away(), FShop.databasePath()))
            throw std::logic_error("the database file could not be brought back");
    }

private:
    QString away() const { return FShop.databasePath() + QStringLiteral(".away"); }
    FbTill& FShop;
};

// The small edition's till without a window, on the shop's module: its sale, its closing, and the
// receipt through the shipped design into a PDF whose text each print leaves in `receipts`.
struct RecoveryTill
{
    RecoveryTill()
    {
        shop.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000000);
        shop.addItem(2, "8690002", "Peynir", "ADET", 200, 0, false, 1000000);
        shop.addItem(3, "8690003", "Zeytin", "ADET", 75, 10, true, 1000000);
        dm = shop.dm;
        db = std::make_unique<TCuttingTillDb>(dm, shop);
        sale = std::make_unique<TSale>(dm, *db, true);
        sale->Table().CreateTables();

        report::InstallShippedDesigns(shop.folder.path());
        settings = std::make_unique<TIniReaderWriter>(shop.folder.write(QStringLiteral("TILL.DAT"), QByteArray()));
        reportModule = std::make_unique<pos::TDM>(dm->conn.get(), nullptr, settings.get());
        receipt.Output = [this](report::TReport& r) {
            const QString file = shop.folder.file(QStringLiteral("fis.pdf"));
            r.ExportToPdf(file);
            QFile f(file);
            receipts << (f.open(QIODevice::ReadOnly) ? PdfPageTexts(f.readAll()).join(QLatin1Char('\n')) : QString());
        };

        closing = std::make_unique<TSaleClosing>(dm, *sale, *db);
        closing->PersonelID = 1;
        // The cash key prints through the design named in the settings, without asking.
        closing->Settings.OdemedeRaporYazdir = true;
        closing->Settings.OdemedeRaporSec = false;
        closing->Settings.DizaynName = shop.folder.file(QStringLiteral("Rapor/Fis.fr3"));
        closing->Report = &receipt;
        closing->LoadDefaultDesign();
        closing->Error = [this](const QString& headline, const QString& text) { shown << headline + ": " + text; };
        closing->ShowMessage
            = [this](const QString&, const QString& headline, const QString& text) { shown << headline + ": " + text; };
        closing->AskFor = [this](const QString& headline, const QString& text) {
            shown << headline + ": " + text;
            return false;
        };
    }

    ~RecoveryTill()
    {
        // The file comes back whatever the test did, so the fixture can let go of it.
        try {
            db->BringBack();
        } catch (...) {
        }
    }

    void ringUp(const QStringList& barcodes)
    {
        for (const QString& b : barcodes)
            ASSERT_GT(sale->EnterBarcode(b), -1) << b.toStdString();
    }

    // The Nakit key with the receipt: true once the sale is closed; the error the cashier was shown
    // otherwise is kept in `error`.
    bool cash()
    {
        error.clear();
        lost = false;
        try {
            return closing->CloseSale(true, true, false);
        } catch (const vz::ConnectionLost& e) {
            error = e.Message();
            lost = true;
        } catch (const vz::Error& e) {
            error = e.Message();
        }
        return false;
    }

    qint64 documents() { return CountOf(shop.conn(), "SELECT COUNT(*) FROM TBLSATFATBASLIK"); }
    int stored() { return db->rows(QStringLiteral("SELECT ID FROM TERVOTABLE")).size(); }

    FbTill shop;
    TLindovaDM* dm = nullptr;
    std::unique_ptr<TCuttingTillDb> db;
    std::unique_ptr<TSale> sale;
    std::unique_ptr<TIniReaderWriter> settings;
    std::unique_ptr<pos::TDM> reportModule;
    TDMReceiptReport receipt;
    std::unique_ptr<TSaleClosing> closing;
    QStringList shown;
    QStringList receipts;
    QString error;
    bool lost = false;
};

struct CutCase
{
    const char* name;
    TCuttingTillDb::TCut cut;
    bool away;
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClosingRecovery : public ::testing::TestWithParam<CutCase>
{
};

} // namespace

// The connection goes at the commit. Until the till knows whether the engine took it, the sale stays
// on the screen and nothing is posted a second time: while the database cannot be reached every key
// fails and says so; once it can, the next key finds the document the lost commit left (and finishes
// the sale without posting it again) or posts the sale that never reached the engine. Either way one
// document, one payment, and one receipt with both lines.
TEST_P(ClosingRecovery, ACutCommitPostsTheSaleOnceAndPrintsItsLines)
{
    const CutCase c = GetParam();
    RecoveryTill till;
    till.ringUp({ "8690001", "8690002" });
    const bool engineCommitted = c.cut == TCuttingTillDb::AfterCommit;
    till.db->CutAtCommit = c.cut;
    till.db->AwayAfterCut = c.away;

    const bool closedAtOnce = till.cash();
    EXPECT_TRUE(till.lost || closedAtOnce) << till.error.toStdString();
    EXPECT_EQ(till.documents(), engineCommitted ? 1 : 0);
    if (c.away) {
        EXPECT_FALSE(closedAtOnce);
        EXPECT_TRUE(till.error.contains("bağlantı gelince")) << till.error.toStdString();
        // The cashier presses again before the database is back: nothing is posted, the sale stays.
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(till.cash());
            EXPECT_TRUE(till.lost) << till.error.toStdString();
            EXPECT_TRUE(till.error.contains("Yeniden bağlanılamadı")) << till.error.toStdString();
        }
        EXPECT_EQ(till.documents(), engineCommitted ? 1 : 0);
        EXPECT_EQ(till.sale->Table().Count(), 2);
        till.db->BringBack();
    } else if (!engineCommitted) {
        // Looked up on the new attachment at once: not posted, still on the screen and in its rows.
        EXPECT_FALSE(closedAtOnce);
        EXPECT_TRUE(till.error.contains("kaydedilmemiş") && till.error.contains("ekranda duruyor"))
            << till.error.toStdString();
        EXPECT_EQ(till.sale->Table().Count(), 2);
        EXPECT_EQ(till.stored(), 2);
    }
    if (!closedAtOnce)
        EXPECT_TRUE(till.receipts.isEmpty());

    // The next keys, until the sale is closed; the database answers again, so one or two do it.
    bool closed = closedAtOnce;
    for (int key = 0; key < 2 && !closed; ++key) {
        closed = till.cash();
        EXPECT_TRUE(closed || till.lost) << till.error.toStdString();
    }
    ASSERT_TRUE(closed) << till.error.toStdString() << "\n" << till.shown.join('\n').toStdString();
    EXPECT_EQ(till.sale->Table().Count(), 0);
    EXPECT_EQ(till.stored(), 0);
    EXPECT_FALSE(till.closing->Pending());
    ExpectWholeSales(till.shop.conn(), 1);
    // Found, not posted again, and the cashier is told so; a sale that never reached the engine is not
    // called posted.
    EXPECT_EQ(till.shown.filter("Satış Kaydedilmişti").size(), engineCommitted ? 1 : 0)
        << till.shown.join('\n').toStdString();

    ASSERT_EQ(till.receipts.size(), 1);
    const QString receipt = till.receipts.first();
    EXPECT_EQ(receipt.count("Ekmek"), 1) << receipt.toStdString();
    EXPECT_EQ(receipt.count("Peynir"), 1) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("SATIŞ FİŞİ")) << receipt.toStdString();

    // The next sale is its own.
    till.ringUp({ "8690002", "8690003" });
    EXPECT_TRUE(till.cash()) << till.error.toStdString();
    ExpectWholeSales(till.shop.conn(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cuts, ClosingRecovery,
    ::testing::Values(CutCase { "BeforeTheCommit", TCuttingTillDb::BeforeCommit, false },
        CutCase { "BeforeTheCommitDatabaseAway", TCuttingTillDb::BeforeCommit, true },
        CutCase { "AfterTheCommit", TCuttingTillDb::AfterCommit, false },
        CutCase { "AfterTheCommitDatabaseAway", TCuttingTillDb::AfterCommit, true }),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// Lines written back to a new attachment take the keys that attachment gives them: a quantity changed
// and a line deleted afterwards reach the working table, so a reload and the receipt printed through the
// design show the sale as the screen does, and the document posts it.
TEST(ClosingRecoveryLines, ALineChangedOrDeletedAfterAReconnectionIsChangedInTheWorkingTable)
{
    RecoveryTill till;
    till.ringUp({ "8690001", "8690002", "8690003" });
    const quint64 generation = till.db->connectionGeneration();
    till.db->Cut();

    // The first step after the cut finds the attachment gone and says so; the cashier does it again.
    auto again = [&](const std::function<bool()>& step) {
        try {
            return step();
        } catch (const vz::ConnectionLost& e) {
            EXPECT_TRUE(e.Reconnected()) << e.Message().toStdString();
            return step();
        }
    };
    ASSERT_TRUE(again([&] { return till.sale->SetQuantity(0, 3); }));
    EXPECT_GT(till.db->connectionGeneration(), generation);
    ASSERT_TRUE(again([&] { return till.sale->DeleteLine(2, 1); }));

    const QList<QVariantMap> rows = till.db->rows(QStringLiteral("SELECT CINSI, MIKTARI FROM TERVOTABLE ORDER BY ID"));
    QStringList stored;
    for (const QVariantMap& r : rows)
        stored << r.value("CINSI").toString() + "/" + QString::number(r.value("MIKTARI").toDouble());
    EXPECT_EQ(stored, QStringList({ "Ekmek/3", "Peynir/1" }));

    till.sale->Table().Reload();
    ASSERT_EQ(till.sale->Table().Count(), 2);
    EXPECT_EQ(till.sale->Lines().at(0).CINSI, "Ekmek");
    EXPECT_EQ(double(till.sale->Lines().at(0).MIKTARI), 3);
    EXPECT_EQ(till.sale->Lines().at(1).CINSI, "Peynir");

    ASSERT_TRUE(till.cash()) << till.error.toStdString();
    ExpectWholeSales(till.shop.conn(), 1);
    EXPECT_NEAR(double(CountOf(till.shop.conn(), "SELECT SUM(MIKTARI) FROM TBLSATFATHAREKET")), 4, 1e-9);
    ASSERT_EQ(till.receipts.size(), 1);
    const QString receipt = till.receipts.first();
    EXPECT_TRUE(receipt.contains("Ekmek") && receipt.contains("Peynir")) << receipt.toStdString();
    EXPECT_FALSE(receipt.contains("Zeytin")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("3 ADET x 11.80") || receipt.contains("3 ADET x 11,80")) << receipt.toStdString();
}

// A till killed while it closes sales: a second process rings up and closes cash sales on the small
// edition's database until it is killed at a drawn moment, many times over. Every sale is then posted
// whole (lines, barcode, collection) or not at all, no number twice, no reservation left behind, and
// the next till starts and closes a sale.
#include "pos/TillTestSupport.h"

#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleClosing.h"
#include "pos/rules/SaleTable.h"
#include "pos/rules/TillDb.h"
#include "support/ChildProcess.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace vz;

namespace {

// Closes `sales` two-line cash sales (endless when 0), telling the parent "ready" and then each closing.
int closeSales(const QString& folder, int sales)
{
    try {
        std::unique_ptr<TLindovaDM> dm(TvzUniversalDataMod::Create<TLindovaDM>(nullptr, folder));
        dm->ConnectToDB();
        dm->FCheckBelge = false;
        TModuleTillDb db(dm.get());
        TSale sale(dm.get(), db, true);
        sale.Table().CreateTables();
        TSaleClosing closing(dm.get(), sale, db);
        closing.Settings.OdemedeRaporYazdir = false;
        closing.PersonelID = 1;
        bool failed = false;
        closing.Error = [&failed](const QString& headline, const QString& text) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(headline), qPrintable(text));
            failed = true;
        };
        closing.AskFor = [&failed](const QString& headline, const QString& text) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(headline), qPrintable(text));
            failed = true;
            return false;
        };
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (int n = 0; sales == 0 || n < sales; ++n) {
            sale.EnterBarcode(QStringLiteral("8690001"));
            sale.EnterBarcode(QStringLiteral("8690002"));
            if (!closing.CloseSale(false, true, false) || failed)
                return 3;
            std::fputs("c\n", stdout);
            std::fflush(stdout);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

VZ_CHILD_MAIN(closingTill)
{
    return closeSales(args.value(0), args.value(1).toInt());
}

TEST(ClosingKilled, EverySaleIsPostedWholeOrNotAtAll)
{
    QString folder;
    auto till = std::make_unique<FbTill>();
    till->addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000000);
    till->addItem(2, "8690002", "Peynir", "ADET", 200, 0, false, 1000000);
    folder = till->folder.path();
    // Only the children hold the file while they are killed.
    till->closeConnections();

    // Bounded in count and time; a kill lands anywhere in a closing, between two, or in a scan.
    QRandomGenerator rnd(24);
    QElapsedTimer elapsed;
    elapsed.start();
    int kills = 0;
    while (kills < 30 && elapsed.elapsed() < 45000) {
        auto child = startChild("closingTill", { folder, "0" }, true);
        ASSERT_TRUE(child->waitForStarted(10000));
        ASSERT_TRUE(waitForLine(*child, "ready", 30000)) << "start " << kills;
        QThread::msleep(rnd.bounded(600));
        ASSERT_EQ(child->state(), QProcess::Running) << child->readAllStandardError().toStdString();
        child->kill();
        ASSERT_TRUE(child->waitForFinished(10000));
        ++kills;
    }
    EXPECT_GE(kills, 10);

    // The next till starts on the file and closes a sale.
    auto next = startChild("closingTill", { folder, "1" }, true);
    ASSERT_TRUE(next->waitForFinished(60000));
    EXPECT_EQ(next->exitCode(), 0) << next->readAllStandardError().toStdString();

    db::Connection& conn = till->conn();
    const qint64 sales = CountOf(conn, "SELECT COUNT(*) FROM TBLSATFATBASLIK");
    EXPECT_GE(sales, 2);
    ExpectWholeSales(conn, sales);
}

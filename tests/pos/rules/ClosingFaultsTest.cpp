// A till whose database says no: the engine refuses a closing's commit, another transaction holds a
// record the posting needs, the till's attachment is taken away in the middle of scanning and closing.
// After each the sale is posted whole once or not at all, it stays on the screen until it is, and the
// till goes on closing sales without a restart; no till waits for another for ever.
#include "pos/TillTestSupport.h"

#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleClosing.h"
#include "pos/rules/SaleTable.h"
#include "pos/rules/TillDb.h"
#include "support/ChildProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace vz;

namespace {

// The module's connection, lost on purpose at a chosen moment: the attachment is dropped and made anew
// (its transaction and working rows go with it) and the statement or commit raises what a lost
// connection raises.
class TLosingTillDb : public TModuleTillDb
{
public:
    using TModuleTillDb::TModuleTillDb;
    // The statement that many look-ups from now is lost before it runs.
    int LoseRowsIn = 0;
    // The next commit is done by the engine, but its answer is lost.
    bool LoseCommitAnswer = false;

    QList<QVariantMap> rows(const QString& sql, const QVariantMap& params = {}) override
    {
        if (LoseRowsIn > 0 && --LoseRowsIn == 0)
            lose();
        return TModuleTillDb::rows(sql, params);
    }
    void commit() override
    {
        TModuleTillDb::commit();
        if (!LoseCommitAnswer)
            return;
        LoseCommitAnswer = false;
        // The caller still holds its transaction as far as it knows, and ends it with a rollback.
        begin();
        lose();
    }

private:
    void lose()
    {
        FLost->conn->Reconnect();
        throw vz::ConnectionLost(QStringLiteral("Veritabanı bağlantısı koptu (sınama)."), true);
    }

public:
    TvzUniversalDataMod* FLost = nullptr;
};

// The till's rules without a window: the small edition's module, its sale and its closing.
struct RuleTill
{
    explicit RuleTill(const QString& folder, int statementWaitMs = 15000)
        : dm(TvzUniversalDataMod::Create<TLindovaDM>(nullptr, folder))
    {
        dm->ConnectToDB();
        dm->FCheckBelge = false;
        dm->FPostingStatementWaitMs = statementWaitMs;
        db = std::make_unique<TLosingTillDb>(dm.get());
        db->FLost = dm.get();
        sale = std::make_unique<TSale>(dm.get(), *db, true);
        sale->Table().CreateTables();
        closing = std::make_unique<TSaleClosing>(dm.get(), *sale, *db);
        closing->Settings.OdemedeRaporYazdir = false;
        closing->PersonelID = 1;
        closing->Error = [this](const QString&, const QString& text) { shown << text; };
        closing->ShowMessage = [this](const QString&, const QString&, const QString& text) { shown << text; };
        closing->AskFor = [this](const QString&, const QString& text) {
            shown << text;
            return false;
        };
    }

    std::unique_ptr<TLindovaDM> dm;
    std::unique_ptr<TLosingTillDb> db;
    std::unique_ptr<TSale> sale;
    std::unique_ptr<TSaleClosing> closing;
    QStringList shown;
};

// A shop of two items; the engine refuses the commit of a transaction that posted a sale with the
// probability that REFUSE_COMMITS holds (none while it is empty).
std::unique_ptr<FbTill> refusingShop()
{
    auto till = std::make_unique<FbTill>();
    till->addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000000);
    till->addItem(2, "8690002", "Peynir", "ADET", 200, 0, false, 1000000);
    till->exec("CREATE TABLE REFUSE_COMMITS (P DOUBLE PRECISION)");
    till->exec("CREATE EXCEPTION COMMIT_REFUSED 'commit refused'");
    till->exec("CREATE TRIGGER SALE_POSTED FOR TBLSATFATBASLIK AFTER INSERT AS DECLARE X INTEGER; BEGIN "
               "X = RDB$SET_CONTEXT('USER_TRANSACTION', 'SALE', '1'); END");
    till->exec("CREATE TRIGGER REFUSE_SALES ON TRANSACTION COMMIT AS BEGIN IF (RDB$GET_CONTEXT('USER_TRANSACTION', "
               "'SALE') = '1' AND RAND() < COALESCE((SELECT MAX(P) FROM REFUSE_COMMITS), 0)) THEN EXCEPTION "
               "COMMIT_REFUSED; END");
    return till;
}

// What a till process told its parent, a line each: "c" a sale closed, "f <why>" a closing or a scan
// that failed, "m <ms>" its longest closing at the end.
struct TillReport
{
    int closed = 0;
    int failed = 0;
    bool closedAfterLastFailure = false;
    qint64 longestMs = 0;
    QStringList failures;
};

// Whether a failure tells the cashier what a lost connection means: the connection was lost, and either
// it was made again and the work in hand was not saved, or it could not be made again; and to do the
// work again.
bool tellsConnectionLost(const QString& text)
{
    const auto has = [&text](const char* word) { return text.contains(QString::fromUtf8(word), Qt::CaseInsensitive); };
    const bool lost = has("bağlantı") && (has("koptu") || has("kapalı"));
    const bool madeAgain = has("yeniden kuruldu") && (has("kaydedilmedi") || has("kaydedilmemiş"));
    const bool notMadeAgain = has("bağlanılamadı");
    return lost && (madeAgain || notMadeAgain) && has("yeniden");
}

TillReport readReport(const QByteArray& output)
{
    TillReport r;
    for (const QByteArray& line : output.split('\n')) {
        if (line == "c") {
            ++r.closed;
            r.closedAfterLastFailure = true;
        } else if (line.startsWith("f ")) {
            ++r.failed;
            r.closedAfterLastFailure = false;
            r.failures << QString::fromUtf8(line.mid(2));
        } else if (line.startsWith("m ")) {
            r.longestMs = line.mid(2).toLongLong();
        }
    }
    return r;
}

// Where the parent asks a till that runs with no time of its own to stop.
QString tillsStopFile(const QString& folder)
{
    return folder + QStringLiteral("/stop-tills");
}

// Rings up and closes two-line cash sales for `seconds`, or with none until the parent asks (then until
// one more sale closes), as the till window does: a failed scan or closing is shown and the cashier goes
// on; a sale that did not close is closed again, not rung up again. Counts after a start line "ready".
int closeSalesThroughFaults(const QString& folder, int seconds, int statementWaitMs)
{
    try {
        RuleTill till(folder, statementWaitMs);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        QElapsedTimer running;
        running.start();
        qint64 longest = 0;
        int failuresInARow = 0;
        bool lastClosed = false;
        const QString stopFile = tillsStopFile(folder);
        auto going = [&] { return seconds > 0 ? running.elapsed() < seconds * 1000LL : !QFile::exists(stopFile); };
        while (going() || !lastClosed) {
            try {
                while (till.sale->Table().Count() < 2)
                    till.sale->EnterBarcode(
                        till.sale->Table().Count() == 0 ? QStringLiteral("8690001") : QStringLiteral("8690002"));
                QElapsedTimer closing;
                closing.start();
                bool closed = false;
                try {
                    closed = till.closing->CloseSale(false, true, false);
                } catch (...) {
                    longest = std::max(longest, closing.elapsed());
                    throw;
                }
                longest = std::max(longest, closing.elapsed());
                if (!closed)
                    throw vz::Error(QStringLiteral("closing answered false: ") + till.shown.join(" | "));
                std::fputs("c\n", stdout);
                failuresInARow = 0;
                lastClosed = true;
            } catch (const std::exception& e) {
                std::fprintf(stdout, "f %s\n", QString::fromUtf8(e.what()).simplified().toUtf8().constData());
                lastClosed = false;
                if (++failuresInARow > 50)
                    return 2;
            }
            std::fflush(stdout);
        }
        std::fprintf(stdout, "m %lld\n", static_cast<long long>(longest));
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

VZ_CHILD_MAIN(tillThroughFaults)
{
    return closeSalesThroughFaults(args.value(0), args.value(1).toInt(), args.value(2).toInt());
}

TEST(ClosingFaults, ARefusedCommitKeepsTheSaleOnScreenAndTheNextClosingPostsItOnce)
{
    auto shop = refusingShop();
    RuleTill till(shop->folder.path());
    till.sale->EnterBarcode("8690001");
    till.sale->EnterBarcode("8690002");
    shop->exec("INSERT INTO REFUSE_COMMITS (P) VALUES (1)");

    QString error;
    try {
        till.closing->CloseSale(false, true, false);
    } catch (const vz::Error& e) {
        error = e.Message();
    }
    EXPECT_TRUE(error.startsWith("İşlem kaydedilemedi")) << error.toStdString();
    EXPECT_TRUE(error.contains("ekranda duruyor")) << error.toStdString();
    // The sale is on the screen and in its working rows, on the attachment made anew.
    EXPECT_EQ(till.sale->Table().Count(), 2);
    EXPECT_EQ(till.db->rows("SELECT * FROM TERVOTABLE").size(), 2);
    EXPECT_EQ(CountOf(shop->conn(), "SELECT COUNT(*) FROM TBLSATFATBASLIK"), 0);
    // Nothing of the refused transaction holds the items: another connection updates them at once.
    shop->conn().SetStatementBound(2000);
    QElapsedTimer t;
    t.start();
    shop->exec("UPDATE TBLSTOKLAR SET CIKAN = CIKAN WHERE KARTNO IN (1, 2)");
    EXPECT_LT(t.elapsed(), 1500);

    shop->exec("DELETE FROM REFUSE_COMMITS");
    EXPECT_TRUE(till.closing->CloseSale(false, true, false));
    EXPECT_EQ(till.sale->Table().Count(), 0);
    EXPECT_EQ(till.db->rows("SELECT * FROM TERVOTABLE").size(), 0);
    ExpectWholeSales(shop->conn(), 1);
}

// A scan whose connection is lost half way: the lines already rung up stay on the screen and are
// written to the new attachment's working table; the scan is done again and the sale closes once.
TEST(ClosingFaults, AScanWhoseConnectionIsLostKeepsTheLinesRungUp)
{
    auto shop = refusingShop();
    RuleTill till(shop->folder.path());
    till.sale->EnterBarcode("8690001");
    till.sale->EnterBarcode("8690002");
    const quint64 generation = till.dm->conn->Generation();
    till.db->LoseRowsIn = 1;
    EXPECT_THROW(till.sale->EnterBarcode("8690001"), vz::ConnectionLost);
    EXPECT_EQ(till.dm->conn->Generation(), generation + 1);
    EXPECT_EQ(till.sale->Table().Count(), 2);
    EXPECT_EQ(till.db->rows("SELECT * FROM TERVOTABLE").size(), 2);

    till.sale->EnterBarcode("8690001");
    const int lines = till.sale->Table().Count();
    EXPECT_EQ(till.db->rows("SELECT * FROM TERVOTABLE").size(), lines);
    EXPECT_TRUE(till.closing->CloseSale(false, true, false));
    EXPECT_EQ(CountOf(shop->conn(), "SELECT COUNT(*) FROM TBLSATFATBASLIK"), 1);
    EXPECT_EQ(CountOf(shop->conn(), "SELECT COUNT(*) FROM TBLSATFATHAREKET"), lines);
    EXPECT_EQ(CountOf(shop->conn(), "SELECT SUM(MIKTARI) FROM TBLSATFATHAREKET"), 3);
}

// A closing whose commit the engine did but whose answer was lost: after attaching again the till finds
// the document it posted and finishes the sale instead of posting it a second time.
TEST(ClosingFaults, ACommitWhoseAnswerIsLostIsNotPostedTwice)
{
    auto shop = refusingShop();
    RuleTill till(shop->folder.path());
    till.sale->EnterBarcode("8690001");
    till.sale->EnterBarcode("8690002");
    till.db->LoseCommitAnswer = true;
    EXPECT_TRUE(till.closing->CloseSale(false, true, false)) << till.shown.join('\n').toStdString();
    EXPECT_EQ(till.sale->Table().Count(), 0);
    EXPECT_FALSE(till.closing->Pending());
    ASSERT_EQ(till.shown.size(), 1);
    EXPECT_TRUE(till.shown.first().contains("yeniden kaydedilmeyecek")) << till.shown.first().toStdString();
    ExpectWholeSales(shop->conn(), 1);

    // The next sale is its own.
    till.sale->EnterBarcode("8690001");
    till.sale->EnterBarcode("8690002");
    EXPECT_TRUE(till.closing->CloseSale(false, true, false));
    ExpectWholeSales(shop->conn(), 2);
}

TEST(ClosingFaults, APostingWaitsForAHeldItemNoLongerThanItsBound)
{
    auto shop = refusingShop();
    RuleTill till(shop->folder.path(), 800);
    till.sale->EnterBarcode("8690001");
    till.sale->EnterBarcode("8690002");

    // Another program holds the item's row in a transaction it does not end.
    db::Connection& holder = shop->conn();
    holder.StartTransaction();
    holder.ExecSQL("UPDATE TBLSTOKLAR SET CIKAN = CIKAN WHERE KARTNO = 2");
    QElapsedTimer t;
    t.start();
    QString error;
    try {
        till.closing->CloseSale(false, true, false);
    } catch (const vz::Error& e) {
        error = e.Message();
    }
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_TRUE(error.contains("kilitli")) << error.toStdString();
    EXPECT_TRUE(error.contains("ekranda duruyor")) << error.toStdString();
    EXPECT_EQ(till.sale->Table().Count(), 2);
    EXPECT_TRUE(FbTill::connectionFree(till.dm.get()));
    holder.Rollback();

    EXPECT_TRUE(till.closing->CloseSale(false, true, false));
    ExpectWholeSales(shop->conn(), 1);
}

// Two till processes close sales side by side while the engine refuses some 30 % of their closings'
// commits: neither waits for the other past the bound, each closes sales again after every refusal,
// and every sale is posted whole once or not at all.
TEST(ClosingFaults, TwoTillsCloseSalesWhileTheEngineRefusesCommits)
{
    auto shop = refusingShop();
    shop->exec("INSERT INTO REFUSE_COMMITS (P) VALUES (0.3)");
    const QString folder = shop->folder.path();
    shop->closeConnections();

    const int waitMs = 3000;
    auto a = startChild("tillThroughFaults", { folder, "0", QString::number(waitMs) }, true);
    auto b = startChild("tillThroughFaults", { folder, "0", QString::number(waitMs) }, true);
    // Twelve seconds at least, and on a busy machine until each till closed five sales and was refused
    // twice; two minutes at most.
    QByteArray outA;
    QByteArray outB;
    auto enough = [](const QByteArray& out) {
        const TillReport r = readReport(out);
        return r.closed >= 5 && r.failed >= 2;
    };
    QElapsedTimer elapsed;
    elapsed.start();
    while (a->state() != QProcess::NotRunning && b->state() != QProcess::NotRunning && elapsed.elapsed() < 120000
        && (elapsed.elapsed() < 12000 || !enough(outA) || !enough(outB))) {
        a->waitForReadyRead(50);
        b->waitForReadyRead(50);
        outA += a->readAllStandardOutput();
        outB += b->readAllStandardOutput();
    }
    QFile(tillsStopFile(folder)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(a->waitForFinished(60000));
    ASSERT_TRUE(b->waitForFinished(60000));
    outA += a->readAllStandardOutput();
    outB += b->readAllStandardOutput();
    ASSERT_EQ(a->exitCode(), 0);
    ASSERT_EQ(b->exitCode(), 0);
    const TillReport ra = readReport(outA);
    const TillReport rb = readReport(outB);
    for (const TillReport& r : { ra, rb }) {
        EXPECT_GE(r.failed, 2);
        EXPECT_GE(r.closed, 5);
        EXPECT_TRUE(r.closedAfterLastFailure);
        // A closing may wait for the other till's posting, never for a refused one's leftovers.
        EXPECT_LT(r.longestMs, waitMs + 5000);
        // Every failure is a refusal the cashier is told about, none a conflict with a transaction left open.
        for (const QString& f : r.failures)
            EXPECT_TRUE(f.startsWith("İşlem kaydedilemedi") && !f.contains("deadlock")) << f.toStdString();
    }
    std::printf("two tills: %d + %d sales closed, %d + %d closings refused, longest closing %lld / %lld ms\n",
        ra.closed, rb.closed, ra.failed, rb.failed, static_cast<long long>(ra.longestMs),
        static_cast<long long>(rb.longestMs));
    ExpectWholeSales(shop->conn(), ra.closed + rb.closed);
}

// The till's attachment is taken away (as an administrator deleting it from the monitoring tables
// would) at drawn moments while it scans and closes: it attaches again, says so, and goes on; each
// sale it closed is posted once, none twice, and none of those it was told failed is posted.
TEST(ClosingFaults, ATillWhoseConnectionIsKilledGoesOnWithoutARestart)
{
    auto shop = refusingShop();
    const QString folder = shop->folder.path();
    const QStringList params = shop->conn().Params();
    shop->closeConnections();

    auto child = startChild("tillThroughFaults", { folder, "0", "15000" }, true);
    ASSERT_TRUE(child->waitForStarted(10000));
    ASSERT_TRUE(waitForLine(*child, "ready", 30000));
    // The attachments are taken from a thread of their own: the engine counts a child that ended but was
    // not reaped yet as alive, so this thread must stay free to reap it.
    std::atomic<bool> stop { false };
    std::atomic<int> kills { 0 };
    std::thread killer([&] {
        try {
            db::Connection admin(params);
            admin.Open();
            QRandomGenerator rnd(40);
            while (!stop) {
                QThread::msleep(50 + rnd.bounded(250));
                if (!stop)
                    // An attachment still being made, or the engine's own sweep, is left alone: the engine
                    // itself crashes cleaning up an attach ended half way (a fault of the engine, not of the till).
                    kills += admin.ExecSQL("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                           "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0 AND MON$TIMESTAMP < "
                                           "DATEADD(-1 SECOND TO CURRENT_TIMESTAMP) AND MON$USER NOT CONTAINING 'SWEEP'");
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    });
    // Ten seconds at least, and on a busy machine until twenty attachments were taken and ten failures
    // told; two minutes at most.
    QByteArray output;
    const auto read = [&] {
        child->waitForReadyRead(100);
        output += child->readAllStandardOutput();
    };
    QElapsedTimer elapsed;
    elapsed.start();
    while (child->state() != QProcess::NotRunning && elapsed.elapsed() < 120000
        && (elapsed.elapsed() < 10000 || kills < 20 || readReport(output).failed < 10))
        read();
    stop = true;
    // Left alone, the till goes on closing sales without a restart: ten in all at least.
    while (child->state() != QProcess::NotRunning && elapsed.elapsed() < 180000 && readReport(output).closed < 10)
        read();
    QFile(tillsStopFile(folder)).open(QIODevice::WriteOnly);
    // With its connection left alone the till ends after its next sale: within the bounds of an attach
    // and of a posting statement.
    const bool finished = child->state() == QProcess::NotRunning || child->waitForFinished(60000);
    killer.join();
    ASSERT_TRUE(finished) << "the till did not end: " << output.right(2000).toStdString();
    output += child->readAllStandardOutput();
    ASSERT_EQ(child->exitCode(), 0) << output.right(3000).toStdString() << child->readAllStandardError().toStdString();
    const TillReport r = readReport(output);
    db::Connection& admin = shop->conn();
    EXPECT_GE(kills, 20);
    EXPECT_GE(r.failed, 10);
    EXPECT_GE(r.closed, 10);
    EXPECT_TRUE(r.closedAfterLastFailure);
    for (const QString& f : r.failures)
        EXPECT_TRUE(tellsConnectionLost(f)) << f.toStdString();
    std::printf("connection taken %d times: %d sales closed, %d scans or closings failed and were told\n", kills.load(),
        r.closed, r.failed);
    ExpectWholeSales(admin, r.closed);
}

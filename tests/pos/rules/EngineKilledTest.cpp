// Tills killed at drawn moments while they start, attach and close sales, four at once and many times
// over, in an engine lock folder of the test's own. A kill inside the engine's shared mutexes used to
// leave every later till hanging in its attach; now each later start attaches within seconds, the
// file validates clean, every sale is whole and no committed key is handed out again.
#include "pos/TillTestSupport.h"

#include "data/db/Connection.h"
#include "data/db/EngineLocks.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/PrivateEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int kTills = 4;

// One till process of the test ("closingTill" closes two-line cash sales, saying "ready" and "c").
struct Till
{
    std::unique_ptr<QProcess> process;
    QElapsedTimer started;
    qint64 killAt = 0;
    qint64 readyAfter = -1;
    int closed = 0;

    void start(const QString& folder, const PrivateEngine& engine, int sales, qint64 killAfter)
    {
        process = startChild("closingTill", { folder, QString::number(sales) }, true, engine.env());
        started.start();
        killAt = killAfter;
        readyAfter = -1;
        closed = 0;
    }
    void read()
    {
        while (process->canReadLine()) {
            const QByteArray line = process->readLine();
            if (line == "ready\n" && readyAfter < 0)
                readyAfter = started.elapsed();
            else if (line == "c\n")
                ++closed;
        }
    }
    void kill()
    {
        process->kill();
        process->waitForFinished(10000);
    }
};

// Whether this process still has the file open: its lock state lives in the parent's lock folder.
bool processHoldsFile(const QString& path)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == path)
            return true;
    return false;
}

} // namespace

TEST(EngineKilled, LaterTillsAttachWithinSecondsAfterManyKillsInsideTheEngine)
{
    auto till = std::make_unique<FbTill>();
    till->addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000000);
    till->addItem(2, "8690002", "Peynir", "ADET", 200, 0, false, 1000000);
    const QString folder = till->folder.path();
    const QString path = till->databasePath();
    till->closeConnections();
    // Two lock folders on one file would break it: the children's engine is the only one on it now.
    ASSERT_FALSE(processHoldsFile(path));

    PrivateEngine engine;
    QRandomGenerator rnd(40);
    // Kills land in the start (engine loading, attach, working tables) as often as in the closings.
    auto drawKill = [&rnd] { return qint64(rnd.bounded(1500)); };
    std::vector<Till> tills(kTills);
    for (Till& t : tills)
        t.start(folder, engine, 0, drawKill());

    QElapsedTimer elapsed;
    elapsed.start();
    int kills = 0;
    int rounds = 0;
    qint64 slowestStart = 0;
    // It ends with a pause, so a lock a dead till left taken anywhere in the run is met by living tills.
    while (rounds < 3 && elapsed.elapsed() < 60000) {
        for (Till& t : tills) {
            t.read();
            if (t.process->state() == QProcess::NotRunning) {
                ADD_FAILURE() << "a till stopped by itself: " << t.process->readAllStandardError().toStdString();
                t.start(folder, engine, 0, drawKill());
            } else if (t.started.elapsed() >= t.killAt) {
                t.kill();
                ++kills;
                t.start(folder, engine, 0, drawKill());
            }
        }
        QThread::msleep(5);
        // Every so often the killing stops: all four tills, started beside whatever the dead left,
        // must come up and close a sale.
        if (kills >= (rounds + 1) * 40) {
            ++rounds;
            for (Till& t : tills)
                t.killAt = 1000000;
            QElapsedTimer wait;
            wait.start();
            auto working = [&tills] {
                return std::all_of(tills.begin(), tills.end(), [](const Till& t) { return t.closed > 0; });
            };
            while (!working() && wait.elapsed() < 30000) {
                for (Till& t : tills) {
                    t.process->waitForReadyRead(10);
                    t.read();
                }
            }
            for (const Till& t : tills) {
                ASSERT_GE(t.readyAfter, 0) << "a till hung in its start after " << kills << " kills";
                ASSERT_GT(t.closed, 0) << "a till closed nothing after " << kills << " kills";
                slowestStart = std::max(slowestStart, t.readyAfter);
            }
            for (Till& t : tills)
                t.killAt = t.started.elapsed() + drawKill();
        }
    }
    for (Till& t : tills)
        t.kill();
    EXPECT_GE(rounds, 2);

    // Later starts, four at once, after the last kills: each attaches within seconds and closes its sales.
    for (Till& t : tills)
        t.start(folder, engine, 3, 1000000);
    QElapsedTimer wait;
    wait.start();
    auto running = [&tills] {
        return std::any_of(
            tills.begin(), tills.end(), [](const Till& t) { return t.process->state() != QProcess::NotRunning; });
    };
    while (running() && wait.elapsed() < 60000)
        for (Till& t : tills) {
            t.process->waitForReadyRead(10);
            t.read();
        }
    for (Till& t : tills) {
        ASSERT_EQ(t.process->state(), QProcess::NotRunning);
        t.read();
        EXPECT_EQ(t.process->exitCode(), 0) << t.process->readAllStandardError().toStdString();
        EXPECT_EQ(t.closed, 3);
        EXPECT_GE(t.readyAfter, 0);
        slowestStart = std::max(slowestStart, t.readyAfter);
    }
    // No start waits for what the dead left longer than an attach may take before it is reported as not
    // answering; on a quiet machine a start takes a second or two.
    EXPECT_LT(slowestStart, db::firebirdResponseBound());

    const QString damage = engine.damage(path);
    EXPECT_EQ(damage.toStdString(), "");

    db::Connection& conn = till->conn();
    const qint64 sales = CountOf(conn, "SELECT COUNT(*) FROM TBLSATFATBASLIK");
    std::printf("%d kills of %d tills at once, %d pauses, %lld sales closed, slowest start %lld ms, validation: %s\n",
        kills, kTills, rounds, sales, slowestStart, damage.isEmpty() ? "clean" : qPrintable(damage.simplified()));
    EXPECT_GE(sales, 4 * 3 + rounds * kTills);
    ExpectWholeSales(conn, sales);
    ExpectGeneratorsPastKeys(conn);
}

/*
 * Runs a queue of SQL batches against a real Firebird till and checks order, suspension, shutdown
 * and failure. Each batch inserts its number together with a generator value drawn when the
 * statement executes, so reading the table back by that value shows the true running order. The
 * tests add batches, start the queue and pump this thread's events until nothing is pending, or
 * let the shutdown call run what is left. The table, the generator and the connection belong to
 * the fixture and are shared with the queue under test.
 */
#include "pos/TillTestSupport.h"

#include "data/db/Connection.h"
#include "pos/rules/ExecuteSQLThread.h"
#include "pos/rules/TillDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace vz;

namespace {

class SqlQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        till.exec(QStringLiteral("CREATE TABLE QLOG (N INTEGER, S INTEGER)"));
        till.exec(QStringLiteral("CREATE GENERATOR GEN_QLOG"));
    }

    static QStringList batch(int n)
    {
        return { QStringLiteral("INSERT INTO QLOG (N, S) VALUES (%1, GEN_ID(GEN_QLOG, 1));").arg(n) };
    }

    // The numbers in the order their batches ran.
    QList<int> ran()
    {
        TModuleTillDb db(till.dm);
        QList<int> out;
        for (const QVariantMap& row : db.rows(QStringLiteral("SELECT N FROM QLOG ORDER BY S")))
            out << row.value(QStringLiteral("N")).toInt();
        return out;
    }

    static bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer t;
        t.start();
        // Pumps events instead of sleeping, because batches meant for this thread can't run while
        // it is blocked. The 5 second limit turns a stuck queue into a failed assertion instead of
        // a hang.
        while (!done() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    FbTill till;
};

} // namespace

TEST_F(SqlQueue, BatchesRunOldestFirstOnTheUserInterfaceThread)
{
    TExecuteSQLThread queue(till.dm);
    // Queued before the thread runs: all of them are waiting at its first pass.
    for (int n = 1; n <= 4; ++n)
        queue.addSQL(batch(n));
    queue.addSQL({}); // an empty batch is dropped
    queue.start();
    ASSERT_TRUE(waitFor([&] { return queue.pending() == 0; }));
    EXPECT_EQ(ran(), QList<int>({ 1, 2, 3, 4 }));
    queue.StopAndDrain();
}

TEST_F(SqlQueue, SuspendedOrClosedBatchesWaitAndShutdownDrainsThem)
{
    auto* queue = new TExecuteSQLThread(till.dm);
    queue->Suspend();
    queue->start();
    queue->addSQL(batch(1));
    queue->addSQL(batch(2));
    QCoreApplication::processEvents();
    // Three polling periods give a queue that ignored the suspension ample time to take a batch,
    // and the event pass that follows would run anything it had handed over.
    QThread::msleep(3 * TExecuteSQLThread::PollMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(queue->pending(), 2);
    EXPECT_TRUE(ran().isEmpty());

    // What is still queued at shutdown runs before the connection closes, in its order.
    queue->addSQL(batch(3));
    // The queue is still suspended here and no events are pumped after batch 3, so the drain
    // itself has to run all three batches.
    queue->StopAndDrain();
    EXPECT_FALSE(queue->isRunning());
    EXPECT_EQ(ran(), QList<int>({ 1, 2, 3 }));
    delete queue;
}

TEST_F(SqlQueue, AFailedBatchReachesTheLogAndTheCashierAndTheQueueGoesOn)
{
    TExecuteSQLThread queue(till.dm);
    QStringList failures;
    queue.OnBatchFailed = [&](const QStringList& b, const QString& message) {
        failures << b.join(' ') + QStringLiteral(" | ") + message;
    };
    queue.addSQL(batch(1));
    // The failing batch sits between two good ones: rows 1 and 3 with a single failure show that
    // it neither stops the queue nor undoes its neighbours.
    queue.addSQL({ QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (1);") });
    queue.addSQL(batch(3));
    queue.start();
    ASSERT_TRUE(waitFor([&] { return queue.pending() == 0; }));
    queue.StopAndDrain();
    EXPECT_EQ(ran(), QList<int>({ 1, 3 }));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QStringLiteral("NO_SUCH_TABLE")));
    EXPECT_TRUE(till.logText().contains(QStringLiteral("SQL kuyruğundaki kayıt yazılamadı")));

    // With the connection closed at shutdown nothing runs, and nothing is lost without a word.
    TExecuteSQLThread closed(till.dm);
    closed.addSQL(batch(9));
    // Closes the connection the whole fixture shares, so this part must stay last; ran() could not
    // read the table afterwards.
    till.dm->conn->Close();
    QStringList lost;
    closed.OnBatchFailed = [&](const QStringList&, const QString& message) { lost << message; };
    closed.StopAndDrain();
    EXPECT_EQ(lost.size(), 1);
}

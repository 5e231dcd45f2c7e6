// A process killed while it holds one of the engine's shared mutexes used to stop every later user of
// the lock folder. Each case runs its engine processes in a lock folder of its own.
#include "data/db/EngineLocks.h"

#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/FirebirdDb.h"
#include "support/PrivateEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

} // namespace

// Creates the database when asked, stays attached and says "ready", then writes a row and says "w"
// every few milliseconds until it is killed.
VZ_CHILD_MAIN(engineUser)
{
    try {
        const bool create = args.value(1) == QLatin1String("create");
        if (create)
            db::createFirebirdDatabase(args.value(0), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        if (create)
            conn.ExecSQL(QStringLiteral("CREATE TABLE T (N INTEGER)"));
        sayToParent("ready");
        for (int i = 0; i < 2400; ++i) {
            conn.ExecSQL(QStringLiteral("INSERT INTO T (N) VALUES (:N)"), { { QStringLiteral("N"), i } });
            sayToParent("w");
            QThread::msleep(50);
        }
        return 0;
    } catch (const vz::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
}

// Takes the mutex of each of the engine's lock tables in the folder, as the engine does, says "taken",
// and holds them until it is killed: a process killed inside the engine at the wrong moment.
VZ_CHILD_MAIN(mutexTaker)
{
    const QDir folder(args.value(0));
    int taken = 0;
    for (const QString& name : folder.entryList({ QStringLiteral("fb_lock_*") }, QDir::Files)) {
        const int fd = ::open(QFile::encodeName(folder.filePath(name)).constData(), O_RDWR);
        void* head = fd < 0 ? MAP_FAILED : ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (head == MAP_FAILED)
            return 1;
        if (::pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(head) + 16)) == 0)
            ++taken;
    }
    if (taken == 0)
        return 2;
    sayToParent("taken");
    QThread::sleep(120);
    return 0;
}

// Attaches with the given bound and reads; says "ok <ms>" or "error <ms> <message>".
VZ_CHILD_MAIN(timedAttach)
{
    db::setFirebirdResponseBound(args.value(1).toInt());
    QElapsedTimer t;
    t.start();
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        db::Query q(&conn);
        q.Open(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
        sayToParent("ok " + QByteArray::number(t.elapsed()));
        return 0;
    } catch (const vz::Error& e) {
        sayToParent("error " + QByteArray::number(t.elapsed()) + ' ' + e.Message().toUtf8());
        return 2;
    }
}

TEST(EngineLocks, MutexOfKilledHolderIsFreedOneOfLivingHolderIsReportedInTime)
{
    PrivateEngine engine;
    TempFolder data;
    const QString path = data.file("VESKORA.FDB");
    auto user = startChild("engineUser", { path, "create" }, true, engine.env());
    ASSERT_TRUE(waitForLine(*user, "ready", 30000));

    // A living holder: the next attach does not hang the caller but is reported within the bound.
    auto taker = startChild("mutexTaker", { engine.lockFolder(path) }, true, engine.env());
    ASSERT_TRUE(waitForLine(*taker, "taken", 10000));
    auto blocked = startChild("timedAttach", { path, "2500" }, true, engine.env());
    QByteArray line;
    ASSERT_TRUE(waitForLine(*blocked, "", 15000, &line));
    const QList<QByteArray> words = line.split(' ');
    ASSERT_EQ(words.value(0), "error") << line.toStdString();
    EXPECT_LT(words.value(1).toInt(), 6000);
    EXPECT_TRUE(QString::fromUtf8(line).contains(QStringLiteral("Veritabanı motoru yanıt vermiyor")))
        << line.toStdString();
    // Its engine thread still hangs, yet the program ends.
    ASSERT_TRUE(blocked->waitForFinished(10000));
    EXPECT_NE(blocked->exitCode(), 0);

    // The living user is stopped too, inside its statements, while the holder lives: it writes nothing
    // new (it writes every 50 ms when it runs).
    EXPECT_FALSE(waitForFreshLine(*user, "w", 2000));

    // The holder is killed inside its lock: within seconds the living user frees it by itself and
    // writes again, and the next start attaches at once beside it.
    killChild(*taker);
    EXPECT_TRUE(waitForFreshLine(*user, "w", 8000));
    auto next = startChild("timedAttach", { path, "20000" }, true, engine.env());
    ASSERT_TRUE(waitForLine(*next, "", 30000, &line));
    ASSERT_TRUE(line.startsWith("ok ")) << line.toStdString();
    EXPECT_LT(line.mid(3).toInt(), 5000);
    EXPECT_EQ(user->state(), QProcess::Running);
    ASSERT_TRUE(next->waitForFinished(10000));
    EXPECT_EQ(next->exitCode(), 0);

    killChild(*user);
    EXPECT_EQ(engine.damage(path).toStdString(), "");
}

TEST(EngineLocks, LockFolderNobodyUsesStartsAfreshOneInUseIsLeftAlone)
{
    PrivateEngine engine;
    TempFolder data;
    const QString path = data.file("VESKORA.FDB");
    auto user = startChild("engineUser", { path, "create" }, true, engine.env());
    ASSERT_TRUE(waitForLine(*user, "ready", 30000));
    const QDir locks(engine.lockFolder(path));
    const QStringList inUse = locks.entryList({ "fb_lock_*" }, QDir::Files);
    ASSERT_EQ(inUse.size(), 1);

    // A file as a killed process leaves it, while another program of the suite lives: it stays, and so
    // do the engine's.
    const QString stale = locks.filePath("fb_trace_stale");
    QFile(stale).open(QIODevice::WriteOnly);
    auto beside = startChild("timedAttach", { path, "20000" }, true, engine.env());
    ASSERT_TRUE(beside->waitForFinished(30000));
    EXPECT_EQ(beside->exitCode(), 0);
    EXPECT_TRUE(QFile::exists(stale));
    EXPECT_TRUE(locks.exists(inUse.first()));

    // The suite's program killed, but the engine's own tool attached to the file: still left alone.
    killChild(*user);
    QProcess isql;
    isql.setProcessEnvironment(engine.toolEnv(path));
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", { "-q", "-user", "SYSDBA", "-password", "masterkey", path });
    ASSERT_TRUE(isql.waitForStarted(10000));
    isql.write("SELECT 'attached' FROM RDB$DATABASE;\n");
    ASSERT_TRUE(waitForLine(isql, "attached", 30000));
    auto besideTool = startChild("timedAttach", { path, "20000" }, true, engine.env());
    ASSERT_TRUE(besideTool->waitForFinished(30000));
    EXPECT_EQ(besideTool->exitCode(), 0);
    EXPECT_TRUE(QFile::exists(stale));
    killChild(isql);

    // Every user gone (killed): the next start removes what the dead left and the engine makes its own.
    ASSERT_TRUE(locks.exists(inUse.first()));
    auto first = startChild("timedAttach", { path, "20000" }, true, engine.env());
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(locks.filePath("fb_init")));
}

// Takes the signal mutex of the engine process `pid` in the folder's lock table, as a process does for
// a moment while it signals another ("signalling"; "broadcasting" also takes the inner lock of the
// signal's condition), says "taken", and holds them until it is killed. The lock table of the
// distribution's Firebird 3 on 64-bit Linux: the queue of process blocks at 100, each block linked at 8,
// with its signal at 24: count, process id, mutex, condition.
VZ_CHILD_MAIN(signalTaker)
{
    const QDir folder(args.value(0));
    const int pid = args.value(1).toInt();
    const QStringList tables = folder.entryList({ QStringLiteral("fb_lock_*") }, QDir::Files);
    if (tables.size() != 1)
        return 1;
    const int fd = ::open(QFile::encodeName(folder.filePath(tables.first())).constData(), O_RDWR);
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 1;
    void* mapped = ::mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED)
        return 1;
    char* base = static_cast<char*>(mapped);
    const auto word = [base](int32_t offset) { return *reinterpret_cast<volatile int32_t*>(base + offset); };
    for (int32_t link = word(100); link != 100 && link > 0 && link < st.st_size; link = word(link)) {
        const int32_t block = link - 8;
        if (word(block + 4) == pid && word(block + 24 + 4) == pid) {
            if (::pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(base + block + 24 + 8)) != 0)
                return 3;
            // Inside the signal's broadcast the condition's inner lock is taken too.
            if (args.value(2) == QLatin1String("broadcasting")) {
                auto* condition = reinterpret_cast<pthread_cond_t*>(base + block + 24 + 48);
                __atomic_fetch_or(&condition->__data.__g1_orig_size, 1u, __ATOMIC_ACQUIRE);
            }
            sayToParent("taken");
            QThread::sleep(120);
            return 0;
        }
    }
    return 2;
}

// A process killed while it signalled another engine process (a blocking request) left that process's
// signal mutex taken: the next process to signal it waited for ever inside the lock table, and with it
// every user of the folder. Now the mutex is freed within seconds of the holder's death.
TEST(EngineLocks, SignalMutexOfKilledHolderIsFreed)
{
    for (const char* moment : { "signalling", "broadcasting" }) {
        SCOPED_TRACE(moment);
        PrivateEngine engine;
        TempFolder data;
        const QString path = data.file("VESKORA.FDB");
        auto user = startChild("engineUser", { path, "create" }, true, engine.env());
        ASSERT_TRUE(waitForLine(*user, "ready", 30000));
        ASSERT_TRUE(waitForLine(*user, "w", 10000));

        auto taker = startChild(
            "signalTaker", { engine.lockFolder(path), QString::number(user->processId()), moment }, true, engine.env());
        ASSERT_TRUE(waitForLine(*taker, "taken", 10000));
        // While the holder lives, an attach that must signal the user for its pages hangs, inside the lock
        // table: it is reported within its bound.
        auto blocked = startChild("timedAttach", { path, "2500" }, true, engine.env());
        QByteArray line;
        ASSERT_TRUE(waitForLine(*blocked, "", 15000, &line));
        ASSERT_TRUE(line.startsWith("error ")) << line.toStdString();
        EXPECT_TRUE(QString::fromUtf8(line).contains(QStringLiteral("Veritabanı motoru yanıt vermiyor")))
            << line.toStdString();
        ASSERT_TRUE(blocked->waitForFinished(10000));
        // Its program ended there; the user frees the lock table it left taken and goes on, though the
        // holder still lives.
        EXPECT_TRUE(waitForFreshLine(*user, "w", 10000));

        // The holder is killed: the next start attaches within seconds, and the user still writes.
        killChild(*taker);
        QElapsedTimer t;
        t.start();
        auto next = startChild("timedAttach", { path, "20000" }, true, engine.env());
        ASSERT_TRUE(waitForLine(*next, "", 30000, &line));
        ASSERT_TRUE(line.startsWith("ok ")) << line.toStdString();
        EXPECT_LT(t.elapsed(), 15000);
        EXPECT_TRUE(waitForFreshLine(*user, "w", 10000));
        EXPECT_EQ(user->state(), QProcess::Running);
        ASSERT_TRUE(next->waitForFinished(10000));
        EXPECT_EQ(next->exitCode(), 0);

        killChild(*user);
        EXPECT_EQ(engine.damage(path).toStdString(), "");
    }
}

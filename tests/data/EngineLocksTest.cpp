// A process killed while it holds one of the engine's shared mutexes used to stop every later user of
// the lock folder. Each case runs its engine processes in a lock folder of its own.
#include "data/db/EngineLocks.h"
#include "data/db/LockFolder.h"

#include "data/Error.h"
#include "data/FirebirdAdmin.h"
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/FirebirdDb.h"
#include "support/PrivateEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The one lock table of `folder`, mapped for reading its mutex; unmapped when it goes.
class MappedLockTable
{
public:
    explicit MappedLockTable(const QString& folder)
    {
        const QStringList tables = QDir(folder).entryList({ QStringLiteral("fb_lock_*") }, QDir::Files);
        if (tables.size() != 1)
            return;
        const int fd = ::open(QFile::encodeName(QDir(folder).filePath(tables.first())).constData(), O_RDONLY);
        if (fd < 0)
            return;
        void* mapped = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (mapped != MAP_FAILED)
            m_head = static_cast<const char*>(mapped);
    }
    ~MappedLockTable()
    {
        if (m_head)
            ::munmap(const_cast<char*>(m_head), 4096);
    }
    bool mapped() const { return m_head != nullptr; }
    // The thread that holds the table's mutex, as its own namespace numbers it; 0 when it is free.
    int holder() const
    {
        const auto* mutex = reinterpret_cast<const pthread_mutex_t*>(m_head + 16);
        return __atomic_load_n(&mutex->__data.__lock, __ATOMIC_ACQUIRE) == 0
            ? 0
            : __atomic_load_n(&mutex->__data.__owner, __ATOMIC_ACQUIRE);
    }

private:
    const char* m_head = nullptr;
};

// A file system of the test's own, mounted on a folder of a temporary one: a loop-mounted image of
// ext4 or btrfs, or a tmpfs. Unmounted and removed when it goes.
class MountedFolder
{
public:
    explicit MountedFolder(const QString& type)
    {
        if (::geteuid() != 0) {
            m_why = QStringLiteral("mounting needs root");
            return;
        }
        const QString mountPoint = m_temp.file(QStringLiteral("mnt"));
        QDir().mkpath(mountPoint);
        QStringList mount;
        if (type == QLatin1String("tmpfs")) {
            mount = { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=256m"),
                QStringLiteral("tmpfs"), mountPoint };
        } else {
            const QString image = m_temp.file(QStringLiteral("image"));
            const QString mkfs = QStringLiteral("mkfs.") + type;
            if (!run(QStringLiteral("truncate"), { QStringLiteral("-s"), QStringLiteral("400M"), image })
                || !run(mkfs, { QStringLiteral("-q"), image })) {
                m_why = mkfs + QStringLiteral(" failed (") + m_output + QStringLiteral(")");
                return;
            }
            mount = { QStringLiteral("-o"), QStringLiteral("loop"), image, mountPoint };
        }
        if (!run(QStringLiteral("mount"), mount)) {
            m_why = QStringLiteral("mount failed: ") + m_output;
            return;
        }
        m_path = mountPoint;
    }
    ~MountedFolder()
    {
        if (m_path.isEmpty())
            return;
        for (int i = 0; i < 20 && !run(QStringLiteral("umount"), { m_path }); ++i)
            QThread::msleep(250);
    }
    // The mounted folder; empty when it could not be made, and why() says why.
    QString path() const { return m_path; }
    QString why() const { return m_why; }

private:
    bool run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        const bool done = p.waitForFinished(60000);
        m_output = QString::fromLocal8Bit(p.readAll()).trimmed();
        if (p.error() == QProcess::FailedToStart)
            m_output = program + QStringLiteral(" not found");
        return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    TempFolder m_temp;
    QString m_path;
    QString m_why;
    QString m_output;
};

// The environment for children whose runtime folder, and so lock folder, is `runtime`.
QProcessEnvironment envWithRuntime(const PrivateEngine& engine, const QString& runtime)
{
    QProcessEnvironment env = engine.env();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

} // namespace

// Creates the database when asked, stays attached and says "ready", then writes a row and says "w"
// every few milliseconds until it is killed. With "repairoff" it frees no lock of the dead, as
// [DATABASE] KILITONARIM=0 makes the programs do.
VZ_CHILD_MAIN(engineUser)
{
    if (args.value(2) == QLatin1String("repairoff"))
        db::setEngineLockRepair(false);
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
    // A program of the suite, unless told otherwise.
    if (args.value(1) != QLatin1String("unclaimed"))
        db::claimFirebirdLockFolder(folder.path());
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
    db::claimFirebirdLockFolder(folder.path());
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

// A program of the suite that holds the lock table of `lockFolder` from a thread of its own, as an engine
// thread does while it changes the table. With a database it is attached to it first, as any program is;
// with `lastPid` above 0 its namespace's next thread id is set first, so that the holder's id is one the
// parent's namespace does not use. Says "taken <thread id>" and holds it until it reads "go"; then says
// "still-mine" when nobody took it meanwhile (else "stolen"), lets it go, and with a database writes a row
// and says "wrote".
VZ_CHILD_MAIN(lockTableHolder)
{
    const QString path = args.value(0);
    const QString folder = args.value(1);
    const int lastPid = args.value(2).toInt();
    try {
        std::unique_ptr<db::Connection> conn;
        if (!path.isEmpty()) {
            conn = std::make_unique<db::Connection>(FirebirdDb::params(path));
            conn->Open();
        }
        db::claimFirebirdLockFolder(folder);
        const QStringList tables = QDir(folder).entryList({ QStringLiteral("fb_lock_*") }, QDir::Files);
        if (tables.size() != 1)
            return 2;
        const int fd = ::open(QFile::encodeName(QDir(folder).filePath(tables.first())).constData(), O_RDWR);
        void* head = fd < 0 ? MAP_FAILED : ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (head == MAP_FAILED)
            return 3;
        auto* mutex = reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(head) + 16);
        if (lastPid > 0) {
            QFile last(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
            if (!last.open(QIODevice::WriteOnly) || last.write(QByteArray::number(lastPid)) <= 0)
                sayToParent("no-last-pid");
        }
        int tid = 0;
        bool mine = false;
        std::mutex m;
        std::condition_variable cv;
        bool taken = false;
        bool go = false;
        std::thread holder([&] {
            tid = int(::syscall(SYS_gettid));
            ::pthread_mutex_lock(mutex);
            std::unique_lock<std::mutex> lock(m);
            taken = true;
            cv.notify_all();
            cv.wait(lock, [&] { return go; });
            mine = __atomic_load_n(&mutex->__data.__owner, __ATOMIC_ACQUIRE) == tid
                && __atomic_load_n(&mutex->__data.__lock, __ATOMIC_ACQUIRE) != 0;
            if (mine)
                ::pthread_mutex_unlock(mutex);
        });
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return taken; });
        }
        sayToParent("taken " + QByteArray::number(tid));
        std::string line;
        while (std::getline(std::cin, line) && line != "go") { }
        {
            std::lock_guard<std::mutex> lock(m);
            go = true;
            cv.notify_all();
        }
        holder.join();
        sayToParent(mine ? "still-mine" : "stolen");
        if (conn) {
            conn->ExecSQL(QStringLiteral("INSERT INTO T (N) VALUES (-1)"));
            sayToParent("wrote");
        }
        QThread::sleep(120);
        return 0;
    } catch (const vz::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
}

// A program stopped while it holds the lock table (a long page-in, a starved processor, a paused virtual
// machine) lives: nothing of it is freed however long it stays stopped, on any file system the lock folder
// lies on, and both it and the program waiting for it go on once it runs again. The file systems run at
// once, each with its own engine processes, so the 30 s pass once.
TEST(EngineLocks, AStoppedHolderIsLeftAloneOnEveryFileSystem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting file systems for the lock folder needs root";
    struct Trial
    {
        QString type;
        std::unique_ptr<MountedFolder> mount;
        std::unique_ptr<QProcess> user;
        std::unique_ptr<QProcess> holder;
        QString lockFolder;
        int holderThread = 0;
    };
    PrivateEngine engine;
    std::vector<Trial> trials;
    for (const char* type : { "ext4", "btrfs", "tmpfs" })
        trials.emplace_back().type = QString::fromLatin1(type);
    for (Trial& t : trials) {
        SCOPED_TRACE(t.type.toStdString());
        t.mount = std::make_unique<MountedFolder>(t.type);
        ASSERT_FALSE(t.mount->path().isEmpty()) << t.mount->why().toStdString();
        const QString runtime = t.mount->path() + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString path = t.mount->path() + QStringLiteral("/VESKORA.FDB");
        t.lockFolder = db::firebirdLockFolderFor(path);
        const QProcessEnvironment env = envWithRuntime(engine, runtime);
        t.user = startChild("engineUser", { path, "create" }, true, env);
        ASSERT_TRUE(waitForLine(*t.user, "ready", 60000));
        t.holder = startChild("lockTableHolder", { path, t.lockFolder }, true, env);
        QByteArray line;
        ASSERT_TRUE(waitForLine(*t.holder, "taken", 30000, &line));
        t.holderThread = line.split(' ').value(1).toInt();
        ASSERT_GT(t.holderThread, 0);
        ASSERT_EQ(::kill(pid_t(t.holder->processId()), SIGSTOP), 0);
    }

    QThread::sleep(30);

    for (Trial& t : trials) {
        SCOPED_TRACE(t.type.toStdString());
        const MappedLockTable table(t.lockFolder);
        ASSERT_TRUE(table.mapped());
        EXPECT_EQ(table.holder(), t.holderThread) << "the stopped holder's lock table was freed";
        // The user waits for it meanwhile: it writes every 50 ms when it runs.
        EXPECT_FALSE(waitForFreshLine(*t.user, "w", 500));
        ASSERT_EQ(::kill(pid_t(t.holder->processId()), SIGCONT), 0);
        t.holder->write("go\n");
        QByteArray line;
        ASSERT_TRUE(waitForLine(*t.holder, "", 10000, &line));
        EXPECT_EQ(line.toStdString(), "still-mine");
        EXPECT_TRUE(waitForLine(*t.holder, "wrote", 20000));
        EXPECT_TRUE(waitForFreshLine(*t.user, "w", 10000));
        EXPECT_EQ(t.user->state(), QProcess::Running);
        EXPECT_EQ(t.holder->state(), QProcess::Running);
    }
    for (Trial& t : trials) {
        if (t.holder)
            killChild(*t.holder);
        if (t.user)
            killChild(*t.user);
    }
}

// A program of the suite in another pid namespace (a container) that shares the lock folder: the thread id
// its mutex records means nothing here, or another thread, so it is never judged from here; it keeps what it
// holds, and goes on.
TEST(EngineLocks, AHolderInAnotherPidNamespaceIsLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a pid namespace of its own needs root";
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        GTEST_SKIP() << "unshare is not installed";
    PrivateEngine engine;
    TempFolder data;
    const QString path = data.file("VESKORA.FDB");
    auto user = startChild("engineUser", { path, "create" }, true, engine.env());
    ASSERT_TRUE(waitForLine(*user, "ready", 30000));
    const QString folder = db::firebirdLockFolderFor(path);

    // A thread id no thread of this namespace has, so that here it reads as a thread that is gone.
    int tid = 30000;
    while (tid > 1000 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(tid)))
        --tid;
    QProcess holder;
    holder.setProcessEnvironment(engine.env());
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QStringLiteral("unshare"),
        { QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("--kill-child"), QStringLiteral("--mount-proc"),
            QCoreApplication::applicationFilePath(), QStringLiteral("--vz-child"), QStringLiteral("lockTableHolder"),
            QString(), folder, QString::number(tid - 1) });
    QByteArray line;
    ASSERT_TRUE(waitForLine(holder, "taken", 30000, &line)) << "the holder in its own namespace did not start";
    const int holderThread = line.split(' ').value(1).toInt();
    ASSERT_GT(holderThread, 0);
    if (holderThread != tid || QFileInfo::exists(QStringLiteral("/proc/%1").arg(holderThread)))
        std::fprintf(stderr, "note: the holder's thread %d is a number this namespace uses\n", holderThread);

    // Several of the user's two-second watches pass.
    QThread::sleep(8);
    const MappedLockTable table(folder);
    ASSERT_TRUE(table.mapped());
    EXPECT_EQ(table.holder(), holderThread) << "the living holder's lock table was freed";
    holder.write("go\n");
    ASSERT_TRUE(waitForLine(holder, "", 10000, &line));
    EXPECT_EQ(line.toStdString(), "still-mine");
    EXPECT_TRUE(waitForFreshLine(*user, "w", 10000));
    killChild(holder);
    killChild(*user);
    EXPECT_EQ(engine.damage(path).toStdString(), "");
}

// Attaches with a short bound while the lock table is held; once it has reported that the engine does not
// answer, it waits "linger" ms more (its engine thread still inside the table), then ends as the program
// would: through the bound's _exit.
VZ_CHILD_MAIN(givingUpAttach)
{
    db::setFirebirdResponseBound(args.value(1).toInt());
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        sayToParent("ok");
        return 0;
    } catch (const vz::Error& e) {
        sayToParent("error " + e.Message().toUtf8());
        QThread::msleep(args.value(2).toUInt());
        return 2;
    }
}

// The attach bound ends a program with _exit while its engine thread may be inside the lock table: the
// engine thread that waited there for a signal holds the table. While that program lives nothing of it is
// freed; once it has ended, its liveness lock is gone with it, and the others take the table back within
// seconds and go on.
TEST(EngineLocks, AProgramEndedByItsAttachBoundLeavesNothingTaken)
{
    PrivateEngine engine;
    TempFolder data;
    const QString path = data.file("VESKORA.FDB");
    auto user = startChild("engineUser", { path, "create" }, true, engine.env());
    ASSERT_TRUE(waitForLine(*user, "ready", 30000));
    ASSERT_TRUE(waitForLine(*user, "w", 10000));
    const QString folder = db::firebirdLockFolderFor(path);

    // The user's signal held: whoever must signal it for its pages waits inside the lock table.
    auto taker
        = startChild("signalTaker", { folder, QString::number(user->processId()), "signalling" }, true, engine.env());
    ASSERT_TRUE(waitForLine(*taker, "taken", 10000));
    auto attach = startChild("givingUpAttach", { path, "2500", "6000" }, true, engine.env());
    QByteArray line;
    ASSERT_TRUE(waitForLine(*attach, "error", 15000, &line));
    const MappedLockTable table(folder);
    ASSERT_TRUE(table.mapped());
    const int holder = table.holder();
    ASSERT_NE(holder, 0) << "the lock table is not held";
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/proc/%1/task/%2").arg(attach->processId()).arg(holder)))
        << "the lock table is held by " << holder << ", not by the program that gave up";
    // Living, it keeps the table: the user stays stopped.
    QThread::sleep(4);
    EXPECT_EQ(table.holder(), holder);
    EXPECT_FALSE(waitForFreshLine(*user, "w", 500));

    ASSERT_TRUE(attach->waitForFinished(20000));
    EXPECT_NE(attach->exitCode(), 0);
    EXPECT_TRUE(waitForFreshLine(*user, "w", 10000)) << "the table the ended program held was not taken back";
    EXPECT_NE(table.holder(), holder);
    killChild(*taker);
    EXPECT_TRUE(waitForFreshLine(*user, "w", 10000));
    killChild(*user);
    EXPECT_EQ(engine.damage(path).toStdString(), "");
}

// With the repair turned off in the settings, a program frees nothing and makes nothing in the lock folder:
// a holder killed inside the lock table keeps it (and everybody waits, as the setting's note says).
TEST(EngineLocks, WithTheRepairOffNothingInTheFolderIsTouched)
{
    PrivateEngine engine;
    TempFolder data;
    const QString path = data.file("VESKORA.FDB");
    auto user = startChild("engineUser", { path, "create", "repairoff" }, true, engine.env());
    ASSERT_TRUE(waitForLine(*user, "ready", 30000));
    const QString folder = db::firebirdLockFolderFor(path);
    const QStringList before = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Only the attach turn's guard, which keeps two lock tables off one file whatever the setting, is there.
    for (const QString& name : before)
        EXPECT_TRUE(!name.startsWith(QLatin1String("veskora")) || name == QLatin1String("veskora.attach"))
            << name.toStdString();

    auto taker = startChild("mutexTaker", { folder, "unclaimed" }, true, engine.env());
    ASSERT_TRUE(waitForLine(*taker, "taken", 10000));
    const int holder = int(taker->processId());
    killChild(*taker);
    QThread::sleep(6);
    const MappedLockTable table(folder);
    ASSERT_TRUE(table.mapped());
    EXPECT_EQ(table.holder(), holder) << "freed with the repair off";
    // This process too, switched off, leaves it.
    db::setEngineLockRepair(false);
    EXPECT_EQ(db::releaseDeadEngineLocks(folder), 0);
    db::setEngineLockRepair(true);
    EXPECT_EQ(table.holder(), holder);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), before);
    killChild(*user);
    // Neither the dead holder nor the dead user left a liveness file: with the repair on again they are
    // still not known to be programs of the suite, and nothing of theirs is touched.
    EXPECT_EQ(db::releaseDeadEngineLocks(folder), 0);
    EXPECT_EQ(table.holder(), holder);
}

// [DATABASE] KILITONARIM in VESKORA.DAT sets the switch; missing, it is on.
TEST(EngineLocks, TheSettingTurnsTheRepairOff)
{
    struct Case
    {
        const char* content;
        bool on;
    };
    const Case cases[] = {
        { nullptr, true },
        { "[GENEL]\nSTYLE=Auric\n", true },
        { "[DATABASE]\nKILITONARIM=0\n", false },
        { "[database]\nKilitOnarim=0\n", false },
        { "[DATABASE]\nKILITONARIM=1\n", true },
        { "[DATABASE]\nKILITONARIM=\n", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "no file");
        TempFolder folder;
        if (c.content) {
            QFile file(folder.file("VESKORA.DAT"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        db::setEngineLockRepair(!c.on);
        vz::applyEngineLockRepairSetting(folder.path() + QLatin1Char('/'));
        EXPECT_EQ(db::engineLockRepair(), c.on);
    }
    db::setEngineLockRepair(true);
}

// Claims each folder it is given, twice over, says "claimed", and lives on until it is killed.
VZ_CHILD_MAIN(folderWatcher)
{
    for (int round = 0; round < 2; ++round)
        for (const QString& folder : args)
            db::claimFirebirdLockFolder(folder);
    sayToParent("claimed");
    QThread::sleep(120);
    return 0;
}

namespace {

// Whether the liveness file of process `pid` (of this pid namespace) in `folder` exists and is locked.
enum class Held
{
    Missing,
    Locked,
    Free
};
Held livenessFile(const QString& folder, qint64 pid)
{
    char link[128] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    const QString space = QString::fromLatin1(link, int(std::max<ssize_t>(n, 0))).section('[', 1).section(']', 0, 0);
    const QString path = folder + QStringLiteral("/veskora-canli-%1-%2").arg(space).arg(pid);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return Held::Missing;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free ? Held::Free : Held::Locked;
}

} // namespace

// A program may use several lock folders (one per database): it claims each once, keeps its liveness file
// locked in each, and its two-second watch frees what the dead left in every one of them, also in one where
// it has no engine of its own at work.
TEST(EngineLocks, TheWatchCoversEveryClaimedFolder)
{
    PrivateEngine engine;
    TempFolder data;
    TempFolder other;
    const QString path = data.file("VESKORA.FDB");
    // The database's own user frees nothing itself.
    auto user = startChild("engineUser", { path, "create", "repairoff" }, true, engine.env());
    ASSERT_TRUE(waitForLine(*user, "ready", 30000));
    const QString folder = db::firebirdLockFolderFor(path);

    auto watcher = startChild("folderWatcher", { other.path(), folder }, true, engine.env());
    ASSERT_TRUE(waitForLine(*watcher, "claimed", 10000));
    for (const QString& claimed : { other.path(), folder }) {
        EXPECT_EQ(livenessFile(claimed, watcher->processId()), Held::Locked) << claimed.toStdString();
        const QStringList files = QDir(claimed).entryList({ QStringLiteral("veskora-canli-*") }, QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
    }

    auto taker = startChild("mutexTaker", { folder }, true, engine.env());
    ASSERT_TRUE(waitForLine(*taker, "taken", 10000));
    const int holder = int(taker->processId());
    killChild(*taker);
    const MappedLockTable table(folder);
    ASSERT_TRUE(table.mapped());
    QElapsedTimer t;
    t.start();
    while (table.holder() == holder && t.elapsed() < 15000)
        QThread::msleep(100);
    EXPECT_NE(table.holder(), holder) << "the dead holder's lock table was not freed";
    EXPECT_TRUE(waitForFreshLine(*user, "w", 10000));

    const qint64 watcherPid = watcher->processId();
    killChild(*watcher);
    for (const QString& claimed : { other.path(), folder })
        EXPECT_EQ(livenessFile(claimed, watcherPid), Held::Free) << claimed.toStdString();
    killChild(*user);
}

// An engine build whose shared files this code does not know (here: the root `FIREBIRD` names holds an engine
// library of another build): the watch leaves every file alone, a dead holder's lock too, and the log says so
// once, however many rounds the watch makes.
TEST(EngineLocks, AnUnknownEngineBuildIsLeftAloneAndSaidOnce)
{
    PrivateEngine engine;
    TempFolder data;
    TempFolder otherRoot;
    const QString path = data.file("VESKORA.FDB");
    auto user = startChild("engineUser", { path, "create", "repairoff" }, true, engine.env());
    ASSERT_TRUE(waitForLine(*user, "ready", 30000));
    const QString folder = db::firebirdLockFolderFor(path);
    ASSERT_TRUE(QDir().mkpath(otherRoot.file("plugins")));
    QFile library(otherRoot.file("plugins/libEngine12.so"));
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.write("LI-V3.0.12.33787 Firebird 3.0");
    library.close();

    QProcessEnvironment env = engine.env();
    env.insert(QStringLiteral("FIREBIRD"), otherRoot.path());
    QProcess watcher;
    watcher.setProcessEnvironment(env);
    watcher.setProcessChannelMode(QProcess::MergedChannels);
    watcher.start(QCoreApplication::applicationFilePath(), { "--vz-child", "folderWatcher", folder });
    ASSERT_TRUE(waitForLine(watcher, "claimed", 10000));
    auto taker = startChild("mutexTaker", { folder }, true, engine.env());
    ASSERT_TRUE(waitForLine(*taker, "taken", 10000));
    const int holder = int(taker->processId());
    killChild(*taker);
    // Several of the watcher's rounds.
    QThread::sleep(7);
    const MappedLockTable table(folder);
    ASSERT_TRUE(table.mapped());
    EXPECT_EQ(table.holder(), holder) << "freed by a program that does not know the engine build";
    QByteArray output;
    while (watcher.waitForReadyRead(500))
        output += watcher.readAll();
    const QString said = QString::fromUtf8(output);
    EXPECT_EQ(said.count(QStringLiteral("Firebird kilit klasörü onarılmıyor")), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(otherRoot.path())) << said.toStdString();
    killChild(watcher);
    killChild(*user);
}

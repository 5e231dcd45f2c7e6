// Programs killed while they change the engine's shared lock table, with another program attached that
// goes on: what the dead one left half done is mended before anybody enters the table again, so no later
// start fails on a table the engine's purge of the dead one wrecked, and nobody waits for a lock nobody
// holds. The case runs its engine processes in a lock folder of its own.
#include "data/db/LockTable.h"

#include "data/db/Connection.h"
#include "data/db/EngineLocks.h"
#include "data/db/Firebird.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/FirebirdDb.h"
#include "support/LockTableKill.h"
#include "support/PrivateEngine.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lock table as the engine's own validation walks it (Firebird 3, 64-bit Linux): the head's queues of
// processes and owners; each owner's granted and waiting requests; the hash table of locks, each with the
// queue of its requests, its counts of granted requests by level and its count of waiting ones.
class TableView
{
public:
    TableView(const char* base, size_t size)
        : m_base(base)
        , m_size(size)
    {
    }
    int32_t word(int32_t at) const
    {
        int32_t v;
        std::memcpy(&v, m_base + at, sizeof v);
        return v;
    }
    uint16_t half(int32_t at) const
    {
        uint16_t v;
        std::memcpy(&v, m_base + at, sizeof v);
        return v;
    }
    unsigned char byte(int32_t at) const { return static_cast<unsigned char>(m_base[at]); }
    bool fits(int32_t at, size_t length) const { return at >= 92 && size_t(at) + length <= m_size; }
    // The nodes of a queue; false when a link leads outside or does not point back.
    bool nodes(int32_t head, QVector<int32_t>* found) const
    {
        found->clear();
        for (int32_t at = head, n = 0; n < 200000; ++n) {
            const int32_t next = word(at);
            if (!fits(next, 8) || word(next + 4) != at)
                return false;
            if (next == head)
                return true;
            found->append(next);
            at = next;
        }
        return false;
    }

private:
    const char* m_base;
    size_t m_size;
};

// What in the lock table at `base` breaks the engine's rules; empty when nothing does.
QStringList lockTableFaults(const char* base, size_t size)
{
    QStringList faults;
    const TableView t(base, size);
    if (size < 4096 || t.half(0) != 0xFF || t.half(2) != 1 || t.half(4) != 146)
        return { QStringLiteral("head %1/%2:%3").arg(t.half(0)).arg(t.half(2)).arg(t.half(4)) };
    const int32_t secondary = t.word(84);
    if (!t.fits(secondary, 20))
        return { QStringLiteral("no secondary head") };
    if (t.word(secondary + 8) || t.word(secondary + 12) || t.word(secondary + 16))
        faults << QStringLiteral("a queue change is left half done");

    QVector<int32_t> links;
    QSet<int32_t> processes;
    if (!t.nodes(100, &links))
        return faults << QStringLiteral("process queue broken");
    for (int32_t link : links)
        processes.insert(link - 8);

    QSet<int32_t> locks;
    const uint16_t hashSlots = t.half(148);
    for (int slot = 0; slot < hashSlots; ++slot) {
        if (!t.nodes(424 + 8 * slot, &links))
            return faults << QStringLiteral("hash chain %1 broken").arg(slot);
        for (int32_t link : links)
            locks.insert(link - 12);
    }

    QSet<int32_t> owners;
    QVector<int32_t> ownerLinks;
    if (!t.nodes(92, &ownerLinks))
        return faults << QStringLiteral("owner queue broken");
    for (int32_t link : ownerLinks) {
        const int32_t owner = link - 16;
        owners.insert(owner);
        if (t.byte(owner) != 6 || !processes.contains(t.word(owner + 56)))
            faults << QStringLiteral("owner %1 without its process").arg(owner);
        QVector<int32_t> requests;
        if (!t.nodes(owner + 32, &requests)) {
            faults << QStringLiteral("requests of owner %1 broken").arg(owner);
            continue;
        }
        for (int32_t requestLink : requests) {
            const int32_t request = requestLink - 24;
            const int32_t lock = t.word(request + 12);
            QVector<int32_t> queue;
            if (t.byte(request) != 2 || t.word(request + 8) != owner)
                faults << QStringLiteral("request %1 of owner %2 is not its").arg(request).arg(owner);
            else if (!locks.contains(lock) || !t.nodes(lock + 4, &queue) || !queue.contains(request + 32))
                faults << QStringLiteral("request %1 of owner %2 is not queued on its lock %3")
                              .arg(request)
                              .arg(owner)
                              .arg(lock);
        }
    }

    for (int32_t lock : std::as_const(locks)) {
        QVector<int32_t> queue;
        if (t.byte(lock) != 3 || !t.nodes(lock + 4, &queue)) {
            faults << QStringLiteral("lock %1 broken").arg(lock);
            continue;
        }
        if (queue.isEmpty())
            faults << QStringLiteral("lock %1 without requests").arg(lock);
        int counts[7] = {};
        int pending = 0;
        for (int32_t link : std::as_const(queue)) {
            const int32_t request = link - 32;
            if (t.byte(request) != 2 || t.word(request + 12) != lock || !owners.contains(t.word(request + 8)))
                faults << QStringLiteral("request %1 on lock %2 does not point back").arg(request).arg(lock);
            if (t.byte(request + 2) < 7)
                ++counts[t.byte(request + 2)];
            if (t.half(request + 4) & 2)
                ++pending;
        }
        for (int level = 1; level < 7; ++level)
            if (t.half(lock + 44 + 2 * level) != counts[level])
                faults << QStringLiteral("lock %1 counts %2 at level %3, its requests %4")
                              .arg(lock)
                              .arg(t.half(lock + 44 + 2 * level))
                              .arg(level)
                              .arg(counts[level]);
        if (t.half(lock + 42) != pending)
            faults << QStringLiteral("lock %1 counts %2 waiting, its requests %3")
                          .arg(lock)
                          .arg(t.half(lock + 42))
                          .arg(pending);
    }
    return faults;
}

// The one lock table of `lockFolder`, mapped; `lockIt` takes its mutex as the engine does while it is read.
QStringList faultsOfLockFolder(const QString& lockFolder, bool lockIt)
{
    const QStringList tables = QDir(lockFolder).entryList({ QStringLiteral("fb_lock_*") }, QDir::Files);
    if (tables.size() != 1)
        return { QStringLiteral("%1 lock tables").arg(tables.size()) };
    const int fd = ::open(QFile::encodeName(QDir(lockFolder).filePath(tables.first())).constData(), O_RDWR);
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return { QStringLiteral("lock table not readable") };
    void* mapped = ::mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return { QStringLiteral("lock table not mapped") };
    auto* mutex = reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(mapped) + 16);
    if (lockIt) {
        // A holder left dead here would stop the test for ever: it is told as a fault instead.
        struct timespec until = {};
        ::clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += 20;
        if (::pthread_mutex_timedlock(mutex, &until) != 0) {
            ::munmap(mapped, size_t(st.st_size));
            return { QStringLiteral("the lock table's lock was not given within 20 s") };
        }
    }
    const QStringList faults = lockTableFaults(static_cast<const char*>(mapped), size_t(st.st_size));
    if (lockIt)
        ::pthread_mutex_unlock(mutex);
    ::munmap(mapped, size_t(st.st_size));
    return faults;
}

// The engine's own tool attached to the file: a program beside the killed ones that frees no lock itself.
class IsqlUser
{
public:
    IsqlUser(const PrivateEngine& engine, const QString& path)
    {
        m_isql.setProcessEnvironment(engine.toolEnv(path));
        m_isql.setProcessChannelMode(QProcess::MergedChannels);
        m_isql.start("isql-fb", { "-q", "-user", "SYSDBA", "-password", "masterkey", path });
    }
    ~IsqlUser() { killChild(m_isql); }
    // Whether it answers a statement within `ms` milliseconds.
    bool answers(int ms)
    {
        const QByteArray token = "answer" + QByteArray::number(++m_asked);
        m_isql.write("SELECT '" + token + "' FROM RDB$DATABASE;\n");
        return waitForLine(m_isql, token, ms);
    }

private:
    QProcess m_isql;
    int m_asked = 0;
};

} // namespace

// Makes tables and writes to them without a pause, each statement committed: the lock table changes all
// the time. Says "working" once attached.
VZ_CHILD_MAIN(lockTableWorker)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        sayToParent("working");
        for (int i = 0;; ++i) {
            const QString table = QStringLiteral("W%1_%2").arg(::getpid()).arg(i);
            conn.ExecSQL("CREATE TABLE " + table + " (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20))");
            for (int n = 0; n < 5; ++n)
                conn.ExecSQL("INSERT INTO " + table + " (ID, V) VALUES (:N, 'x')", { { QStringLiteral("N"), n } });
            db::Query q(&conn);
            q.Open("SELECT COUNT(*) FROM " + table);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

TEST(LockTable, WhatAProgramKilledInsideTheTableLeftHalfDoneIsMendedBeforeAnybodyGoesOn)
{
    PrivateEngine engine;
    TempFolder data;
    const QString path = data.file("VESKORA.FDB");
    db::createFirebirdDatabase(path, "SYSDBA", "masterkey");
    db::setFirebirdForcedWrites(path, "SYSDBA", "masterkey", false);
    // The first worker makes the lock folder; the tool then keeps the table alive through every kill.
    auto first = startChild("lockTableWorker", { path }, true, engine.env());
    ASSERT_TRUE(waitForLine(*first, "working", 60000));
    IsqlUser user(engine, path);
    ASSERT_TRUE(user.answers(30000));
    killChild(*first);

    QRandomGenerator rnd(4107);
    const int wanted = 12;
    int kills = 0;
    int insideKills = 0;
    int leftHalfDone = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    while (insideKills < wanted && kills < 10 * wanted) {
        SCOPED_TRACE(kills);
        auto worker = startChild("lockTableWorker", { path }, true, engine.env());
        ASSERT_TRUE(waitForLine(*worker, "working", 60000));
        const bool inside = killInsideLockTable(*worker, engine.lockFolder(path), 30000, int(rnd.bounded(4000)));
        killChild(*worker);
        ++kills;
        if (!inside)
            continue;
        ++insideKills;
        // Nobody has entered the table since: what the dead worker left is there as it left it.
        if (!faultsOfLockFolder(engine.lockFolder(path), false).isEmpty())
            ++leftHalfDone;
        // What a living program of the suite does within seconds: this process's own two-second watch may have
        // done it already, so what counts is the table found whole afterwards, not who freed the lock.
        db::releaseDeadEngineLocks(engine.lockFolder(path));
        const QStringList faults = faultsOfLockFolder(engine.lockFolder(path), true);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        EXPECT_TRUE(user.answers(20000));
    }
    std::printf("%d of %d kills inside the lock table, %d of them left a change half done, %lld ms\n", insideKills,
        kills, leftHalfDone, elapsed.elapsed());
    // The fixture must reach what it is about: kills inside the table, some of them mid-change.
    EXPECT_EQ(insideKills, wanted);
    EXPECT_GT(leftHalfDone, 0);

    // The next start purges every dead worker and works; the table holds together after that too.
    auto next = startChild("lockTableWorker", { path }, true, engine.env());
    ASSERT_TRUE(waitForLine(*next, "working", 20000));
    QThread::msleep(500);
    killChild(*next);
    // Killed at a drawn moment, it may have died inside the table too: the tool frees nothing itself, a
    // living program of the suite would within seconds.
    db::releaseDeadEngineLocks(engine.lockFolder(path));
    EXPECT_TRUE(user.answers(20000));
    const QStringList faults = faultsOfLockFolder(engine.lockFolder(path), true);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

namespace {

// A lock table laid out as the engine lays it out, built by hand: the moments a kill leaves behind are too
// short to hit on purpose, so each is made here as such a kill leaves it.
class HandMadeTable
{
public:
    HandMadeTable()
        : m_memory(kSize / 8)
    {
        set<uint16_t>(0, 0xFF);
        set<uint16_t>(2, 1);
        set<uint16_t>(4, 146);
        set<uint16_t>(80, 1);
        set<int32_t>(84, kSecondary);
        set<unsigned char>(kSecondary, 5);
        set<uint32_t>(140, kSize);
        set<uint32_t>(144, kSize);
        set<uint16_t>(148, kHashSlots);
        for (int32_t head : { 92, 100, 124, 132 })
            selfLink(head);
        for (int series = 0; series < 7; ++series)
            selfLink(368 + 8 * series);
        for (int slot = 0; slot < kHashSlots; ++slot)
            selfLink(424 + 8 * slot);
    }

    char* base() { return reinterpret_cast<char*>(m_memory.data()); }
    TableView view() { return TableView(base(), kSize); }
    template <typename T> T get(int32_t at) { return *reinterpret_cast<T*>(base() + at); }
    template <typename T> void set(int32_t at, T value) { *reinterpret_cast<T*>(base() + at) = value; }

    int32_t process(int pid)
    {
        const int32_t block = take(16);
        set<unsigned char>(block, 7);
        set<int32_t>(block + 4, pid);
        append(100, block + 8);
        return block;
    }
    // An owner waiting for a lock, so that a grant wakes it.
    int32_t owner(int32_t process)
    {
        const int32_t block = take(184);
        set<unsigned char>(block, 6);
        append(92, block + 16);
        selfLink(block + 32);
        set<int32_t>(block + 56, process);
        set<uint16_t>(block + 72, 1);
        return block;
    }
    int32_t lock(int slot)
    {
        const int32_t block = take(64);
        set<unsigned char>(block, 3);
        selfLink(block + 4);
        append(424 + 8 * slot, block + 12);
        selfLink(block + 20);
        return block;
    }
    // A request of `owner` for `requested`, holding `state`; queued on `lock` unless that is 0.
    int32_t request(int32_t owner, int32_t lock, int requested, int state, bool pending)
    {
        const int32_t block = take(72);
        set<unsigned char>(block, 2);
        set<unsigned char>(block + 1, static_cast<unsigned char>(requested));
        set<unsigned char>(block + 2, static_cast<unsigned char>(state));
        set<uint16_t>(block + 4, pending ? 2 : 0);
        set<int32_t>(block + 8, owner);
        set<int32_t>(block + 12, lock);
        append(owner + 32, block + 24);
        selfLink(block + 32);
        selfLink(block + 40);
        selfLink(block + 48);
        if (lock != 0)
            append(lock + 4, block + 32);
        return block;
    }
    bool queued(int32_t head, int32_t node)
    {
        QVector<int32_t> nodes;
        return view().nodes(head, &nodes) && nodes.contains(node);
    }

private:
    static const size_t kSize = 65536;
    static const int32_t kSecondary = 1024;
    static const uint16_t kHashSlots = 4;

    int32_t take(int32_t length)
    {
        const int32_t block = m_next;
        m_next += (length + 63) / 64 * 64;
        return block;
    }
    void selfLink(int32_t node)
    {
        set<int32_t>(node, node);
        set<int32_t>(node + 4, node);
    }
    void append(int32_t head, int32_t node)
    {
        const int32_t prior = get<int32_t>(head + 4);
        set<int32_t>(node, head);
        set<int32_t>(node + 4, prior);
        set<int32_t>(prior, node);
        set<int32_t>(head + 4, node);
    }

    std::vector<uint64_t> m_memory;
    int32_t m_next = 4096;
};

} // namespace

// What a kill inside the table leaves, each beside a living program's waiting request: every one of them is
// mended in one pass, and the table then breaks none of the engine's rules.
TEST(LockTable, EveryThingAKillLeavesHalfDoneIsMended)
{
    HandMadeTable t;
    const int living = 111;
    const int32_t livingOwner = t.owner(t.process(living));
    const int32_t deadOwner = t.owner(t.process(222));

    // The dead one had the lock exclusively and its request is gone; the count still says it holds it, and
    // the living owner waits to write.
    const int32_t held = t.lock(0);
    t.set<unsigned char>(held + 1, 6);
    t.set<uint16_t>(held + 44 + 2 * 6, 1);
    t.set<uint16_t>(held + 42, 1);
    const int32_t waiting = t.request(livingOwner, held, 4, 0, true);
    // A lock made without its request.
    const int32_t bare = t.lock(1);
    t.set<unsigned char>(bare + 1, 6);
    // A request queued on its lock whose lock pointer was not yet set.
    const int32_t shared = t.lock(2);
    t.set<unsigned char>(shared + 1, 3);
    t.set<uint16_t>(shared + 44 + 2 * 3, 1);
    const int32_t unpointed = t.request(deadOwner, shared, 3, 3, false);
    t.set<int32_t>(unpointed + 12, 0);
    // A request in the dead owner's list and in no lock's queue.
    const int32_t unqueued = t.request(deadOwner, 0, 3, 0, false);
    // A request the dead one was taking out of its owner's list: marked, its next one already skips it.
    const int32_t parting = t.request(deadOwner, 0, 3, 0, false);
    t.set<int32_t>(t.get<int32_t>(84) + 8, parting + 24);
    t.set<int32_t>(t.get<int32_t>(parting + 24) + 4, t.get<int32_t>(parting + 28));
    EXPECT_FALSE(lockTableFaults(t.base(), 65536).isEmpty());

    EXPECT_GT(db::mendLockTableOfDeadHolder(t.base(), 65536, [&](int pid) { return pid == living; }), 0);

    EXPECT_EQ(t.get<uint16_t>(held + 44 + 2 * 6), 0) << "the dead one's count";
    EXPECT_EQ(t.get<unsigned char>(waiting + 2), 4) << "the waiting request is granted";
    EXPECT_EQ(t.get<uint16_t>(waiting + 4) & 2, 0) << "and no longer pending";
    EXPECT_EQ(t.get<uint16_t>(held + 42), 0);
    EXPECT_EQ(t.get<unsigned char>(held + 1), 4) << "the lock's state follows its requests";
    EXPECT_NE(t.get<uint16_t>(livingOwner + 176) & 2, 0) << "its owner is woken";
    EXPECT_FALSE(t.queued(424 + 8, bare + 12)) << "the bare lock stays in the hash table";
    EXPECT_TRUE(t.queued(124, bare + 12)) << "the bare lock is not free";
    EXPECT_EQ(t.get<int32_t>(unpointed + 12), shared) << "the request's lock pointer";
    EXPECT_FALSE(t.queued(deadOwner + 32, unqueued + 24)) << "the unqueued request stays with its owner";
    EXPECT_TRUE(t.queued(132, unqueued + 32)) << "the unqueued request is not free";
    EXPECT_EQ(t.get<int32_t>(parting + 24), parting + 24) << "the marked removal is not finished";
    const QStringList faults = lockTableFaults(t.base(), 65536);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// A table that holds together is left as it is, byte for byte: the mend runs after every dead holder, and
// a change there would be one the engine never made.
TEST(LockTable, ASoundTableIsLeftAsItIs)
{
    HandMadeTable t;
    const int32_t owner = t.owner(t.process(111));
    const int32_t lock = t.lock(0);
    t.set<unsigned char>(lock + 1, 3);
    t.set<uint16_t>(lock + 44 + 2 * 3, 1);
    t.set<uint16_t>(lock + 42, 1);
    t.request(owner, lock, 3, 3, false);
    t.request(t.owner(t.process(222)), lock, 6, 0, true);
    ASSERT_TRUE(lockTableFaults(t.base(), 65536).isEmpty());
    const QByteArray before(t.base(), 65536);

    EXPECT_EQ(db::mendLockTableOfDeadHolder(t.base(), 65536, [](int) { return true; }), 0);
    EXPECT_TRUE(QByteArray(t.base(), 65536) == before);
}

// The mend writes through offsets it read from a table a killed program was changing. Where a queue it adds
// to, or the change it redoes, does not hold together, it writes nothing there: a write at a wrong offset
// would damage what the engine reads next, and the engine would crash later with nothing to show why.
TEST(LockTable, ADamagedQueueIsNeverWrittenThrough)
{
    struct Case
    {
        const char* what;
        // The free queue that is damaged; 0 when the whole table must stay as it is.
        int32_t queue;
        // Damages the hand-made table; answers the offset a write through the damage would land on.
        std::function<int32_t(HandMadeTable&, int32_t livingOwner, int32_t deadOwner)> damage;
    };
    const Case cases[] = {
        { "free requests' last node at an offset no block starts at", 132,
            [](HandMadeTable& t, int32_t, int32_t) {
                t.set<int32_t>(132 + 4, 60002);
                return 60002;
            } },
        { "free requests' last node in a living owner's block", 132,
            [](HandMadeTable& t, int32_t living, int32_t) {
                t.set<int32_t>(132 + 4, living + 32);
                return living + 32;
            } },
        { "free requests' last node not pointing back at the head", 132,
            [](HandMadeTable& t, int32_t living, int32_t) {
                const int32_t stray = t.request(living, 0, 3, 0, false);
                t.set<unsigned char>(stray, 0);
                t.set<int32_t>(132 + 4, stray + 32);
                return stray + 32;
            } },
        { "free locks' last node in the table's head", 124,
            [](HandMadeTable& t, int32_t, int32_t) {
                t.set<int32_t>(124 + 4, 100);
                return 100;
            } },
        { "a marked removal whose neighbours point elsewhere", 0,
            [](HandMadeTable& t, int32_t, int32_t dead) {
                const int32_t parting = t.request(dead, 0, 3, 0, false);
                t.set<int32_t>(t.get<int32_t>(84) + 8, parting + 24);
                const int32_t next = t.get<int32_t>(parting + 24);
                t.set<int32_t>(next + 4, 2000);
                return next;
            } },
        { "the secondary head not where the table says", 0,
            [](HandMadeTable& t, int32_t, int32_t) {
                const int32_t secondary = t.get<int32_t>(84);
                t.set<unsigned char>(secondary, 0);
                return secondary;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandMadeTable t;
        const int32_t livingOwner = t.owner(t.process(111));
        const int32_t deadOwner = t.owner(t.process(222));
        // What the mend would free: a dead owner's request in no lock's queue, and a lock without requests.
        const int32_t unqueued = t.request(deadOwner, 0, 3, 0, false);
        const int32_t bare = t.lock(1);
        const int32_t target = c.damage(t, livingOwner, deadOwner);
        const QByteArray before(t.base(), 65536);

        db::mendLockTableOfDeadHolder(t.base(), 65536, [](int pid) { return pid == 111; });

        const QByteArray after(t.base(), 65536);
        const int32_t from = std::max<int32_t>(0, target - 8);
        EXPECT_EQ(after.mid(from, 24).toHex().toStdString(), before.mid(from, 24).toHex().toStdString())
            << "written at " << target;
        if (c.queue == 0) {
            EXPECT_TRUE(after == before) << "the table was changed";
            continue;
        }
        EXPECT_TRUE(after.mid(c.queue, 8) == before.mid(c.queue, 8)) << "the damaged queue's head";
        EXPECT_FALSE(t.queued(132, unqueued + 32) && c.queue == 132);
        EXPECT_FALSE(t.queued(124, bare + 12) && c.queue == 124);
    }
}

// Two tills ringing up sales while a process holds the engine's lock table, in an engine lock folder of the
// test's own. While the holder lives the tills wait and its lock is left alone; once the holder is dead
// the working tills free the lock themselves within seconds and go on, with no program started to do it.
// The tills only ring up: a closing wakes the stock check, whose first attach would free the lock for them.
#include "pos/TillTestSupport.h"

#include "data/db/Connection.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleTable.h"
#include "pos/rules/TillDb.h"
#include "support/ChildProcess.h"
#include "support/PrivateEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// How long the tills must stay stopped beside a living holder: more than two rounds of every program's look
// for dead holders.
const int kHeldMs = 5000;
// How long a till may wait once the holder is dead: a look every two seconds, on a busy machine.
const int kResumeMs = 15000;

} // namespace

// Rings up two items again and again, saying "ready" and then "s" after each pair; every tenth pair the
// sale is cleared, so it stays small.
VZ_CHILD_MAIN(ringingTill)
{
    try {
        std::unique_ptr<vz::TLindovaDM> dm(vz::TvzUniversalDataMod::Create<vz::TLindovaDM>(nullptr, args.value(0)));
        dm->ConnectToDB();
        vz::TModuleTillDb db(dm.get());
        vz::TSale sale(dm.get(), db, true);
        sale.Table().CreateTables();
        sayToParent("ready");
        for (int n = 1;; ++n) {
            if (sale.EnterBarcode(QStringLiteral("8690001")) < 0 || sale.EnterBarcode(QStringLiteral("8690002")) < 0)
                return 3;
            if (n % 10 == 0)
                sale.ClearSale();
            sayToParent("s");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Takes the mutex of each of the engine's lock tables in the folder, as the engine does while it works on
// one, and says "taken". A line with a process id then records that process as the holder and ends the
// child with the mutex still taken: the dead holder's thread id, given since to a living process.
VZ_CHILD_MAIN(engineLockHolder)
{
    const QDir folder(args.value(0));
    std::vector<pthread_mutex_t*> held;
    for (const QString& name : folder.entryList({ QStringLiteral("fb_lock_*") }, QDir::Files)) {
        const int fd = ::open(QFile::encodeName(folder.filePath(name)).constData(), O_RDWR);
        void* head = fd < 0 ? MAP_FAILED : ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (head == MAP_FAILED)
            return 1;
        auto* mutex = reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(head) + 16);
        if (::pthread_mutex_lock(mutex) == 0)
            held.push_back(mutex);
    }
    if (held.empty())
        return 2;
    sayToParent("taken");
    char line[32] = {};
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    const int pid = std::atoi(line);
    for (pthread_mutex_t* mutex : held)
        __atomic_store_n(&mutex->__data.__owner, pid, __ATOMIC_RELEASE);
    sayToParent("recorded");
    return 0;
}

namespace {

class EngineLockWatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        till = std::make_unique<FbTill>();
        till->addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000000);
        till->addItem(2, "8690002", "Peynir", "ADET", 200, 0, false, 1000000);
        // Only the children's engine has the file open while they work.
        till->closeConnections();

        for (auto& t : tills) {
            t = startChild("ringingTill", { till->folder.path() }, true, engine.env());
            ASSERT_TRUE(waitForLine(*t, "ready", 30000));
        }
        for (auto& t : tills)
            ASSERT_TRUE(waitForLine(*t, "s", 30000)) << "a till rings up before the lock is taken";

        holder = startChild("engineLockHolder", { engine.lockFolder(till->databasePath()) }, true, engine.env());
        ASSERT_TRUE(waitForLine(*holder, "taken", 10000)) << holder->readAllStandardError().toStdString();
        // What the tills said before the lock was taken is read away; then they are still.
        for (auto& t : tills)
            t->readAll();
        QElapsedTimer drain;
        drain.start();
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 1500) {
            ASSERT_LT(drain.elapsed(), 20000) << "the tills ring up beside a living holder: its lock was taken from it";
            for (auto& t : tills)
                if (t->waitForReadyRead(50)) {
                    t->readAll();
                    quiet.restart();
                }
        }
        // A lock whose holder lives is never taken from it, however long the tills wait.
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < kHeldMs)
            for (auto& t : tills) {
                ASSERT_FALSE(t->waitForReadyRead(50))
                    << "a till went on while the holder lived: " << t->readAll().toStdString();
                ASSERT_EQ(t->state(), QProcess::Running) << t->readAllStandardError().toStdString();
            }
    }

    void TearDown() override
    {
        for (auto* p : { holder.get(), tills[0].get(), tills[1].get() })
            if (p) {
                p->kill();
                p->waitForFinished(10000);
            }
    }

    // With no program started, each till rings up again within the bound.
    void expectTillsGoOn()
    {
        QElapsedTimer since;
        since.start();
        for (auto& t : tills)
            ASSERT_TRUE(waitForLine(*t, "s", int(std::max<qint64>(1, kResumeMs - since.elapsed()))))
                << "a till still waits " << kResumeMs / 1000 << " s after the holder's death";
        std::printf("the tills went on %lld ms after the holder's death\n", since.elapsed());
        for (auto& t : tills)
            ASSERT_TRUE(waitForLine(*t, "s", 30000)) << "and goes on";

        // Killed at work like any till: the file is sound.
        for (auto& t : tills) {
            t->kill();
            t->waitForFinished(10000);
        }
        EXPECT_EQ(engine.damage(till->databasePath()).toStdString(), "");
    }

    std::unique_ptr<FbTill> till;
    PrivateEngine engine;
    std::unique_ptr<QProcess> tills[2];
    std::unique_ptr<QProcess> holder;
};

} // namespace

TEST_F(EngineLockWatch, TillsAtWorkGoOnWithinSecondsAfterTheHolderIsKilledWithNothingStarted)
{
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(10000));
    expectTillsGoOn();
}

TEST_F(EngineLockWatch, TillsAtWorkGoOnWhenTheDeadHoldersIdNamesALivingProcessThatDoesNotMapTheFile)
{
    QProcess living;
    living.start("sleep", { "300" });
    ASSERT_TRUE(living.waitForStarted(10000));
    holder->write(QByteArray::number(living.processId()) + '\n');
    ASSERT_TRUE(waitForLine(*holder, "recorded", 10000));
    ASSERT_TRUE(holder->waitForFinished(10000));
    expectTillsGoOn();
    EXPECT_EQ(living.state(), QProcess::Running);
    living.kill();
    living.waitForFinished(10000);
}

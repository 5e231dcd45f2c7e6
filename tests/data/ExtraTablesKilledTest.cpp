// The extra-table upkeep killed at drawn moments of its metadata changes, several times over, with another
// program attached to the file through the kills or not, and now and then while it changes the engine's shared
// lock table: the reader goes on, the next run completes and leaves every table, index, generator and
// trigger, each table takes a row, and the engine's own check of the file finds no fault.
#include "data/TablolarDatabase.h"
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/DeadRelation.h"
#include "support/FirebirdDb.h"
#include "support/LockTableKill.h"
#include "support/PrivateEngine.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Before the `stopAt`-th statement that changes the file's structure it says "at" and waits to be told to go
// on: the kill then lands a drawn time into that change.
class StoppingLink : public catalogue::Link
{
public:
    StoppingLink(std::unique_ptr<catalogue::Link> link, int stopAt)
        : m_link(std::move(link))
        , m_left(stopAt)
    {
    }
    void connect() override { m_link->connect(); }
    void exec(const QString& sql) override
    {
        if (--m_left == 0) {
            std::printf("at\n");
            std::fflush(stdout);
            char go[8];
            if (!std::fgets(go, sizeof go, stdin))
                std::exit(3);
        }
        m_link->exec(sql);
    }
    QVariant firstValue(const QString& sql) override { return m_link->firstValue(sql); }
    QStringList tableNames(const QString& c, const QString& s) override { return m_link->tableNames(c, s); }
    QStringList catalogNames() override { return m_link->catalogNames(); }
    catalogue::ExistingColumns columns(const QString& t, const QString& s) override { return m_link->columns(t, s); }
    void startTransaction() override { m_link->startTransaction(); }
    void commit() override { m_link->commit(); }
    void rollback() override { m_link->rollback(); }
    QString databaseFile() const override { return m_link->databaseFile(); }

private:
    std::unique_ptr<catalogue::Link> m_link;
    int m_left;
};

qint64 number(db::Connection& conn, const QString& sql)
{
    db::Query q(&conn);
    q.Open(sql);
    return q.Eof() ? -1 : q.Fields(0).AsLargeInt();
}

// What a completed upkeep leaves: every table, index, generator and trigger; each table takes a row and numbers
// it from its generator; and the engine's own check of the file finds no fault.
void expectWholeUpkeep(const QString& path, const PrivateEngine& engine)
{
    const int tables = int(extra::TTablolarDatabase::TableList().size());
    const int indexes = int(extra::TTablolarDatabase::IndexList().size());
    {
        db::Connection conn(FirebirdDb::params(path));
        conn.Open();
        EXPECT_EQ(number(conn, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"),
            tables);
        EXPECT_EQ(number(conn,
                      "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 AND RDB$INDEX_NAME NOT STARTING "
                      "WITH 'RDB$'"),
            indexes);
        EXPECT_EQ(number(conn,
                      "SELECT COUNT(*) FROM RDB$GENERATORS WHERE TRIM(RDB$GENERATOR_NAME) LIKE 'TBL%\\_GEN' "
                      "ESCAPE '\\'"),
            tables);
        EXPECT_EQ(
            number(conn, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE TRIM(RDB$TRIGGER_NAME) LIKE 'TBL%\\_BI' ESCAPE '\\'"),
            tables);
        for (const catalogue::TableDef& t : extra::TTablolarDatabase::TableList()) {
            const QString name = QString::fromLatin1(t.name);
            EXPECT_NO_THROW(conn.ExecSQL("INSERT INTO " + name + " DEFAULT VALUES")) << t.name;
            EXPECT_EQ(number(conn, "SELECT MAX(ID) FROM " + name), 1) << t.name;
        }
    }
    EXPECT_EQ(engine.damage(path).toStdString(), "");
}

} // namespace

// The upkeep as a back office's module runs it on a Firebird file: the extra tables, then their generators;
// with a count, it stops before that change (StoppingLink).
VZ_CHILD_MAIN(extraUpkeep)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        std::printf("dead ahead %lld\n", number(conn, QString::fromLatin1(kDeadRelationRows)));
        std::fflush(stdout);
        StoppingLink link(catalogue::linkOn(conn), args.value(1).toInt());
        extra::TFireBirdTables tables;
        TFireBirdTable builder;
        tables.CheckTables(link, builder);
        tables.CreateGenerators(link);
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Another program with the file open, reading now and then.
VZ_CHILD_MAIN(attachedReader)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        std::printf("attached\n");
        std::fflush(stdout);
        for (;;) {
            number(conn, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
            QThread::msleep(100);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// A table creation killed inside its commit left the pages of its relation number behind: the upkeep still
// makes every table.
TEST(ExtraTablesKilled, AnUpkeepAfterACreationKilledInItsCommitCompletes)
{
    PrivateEngine engine;
    TempFolder folder;
    const QString path = folder.file("VESKORA.FDB");
    db::createFirebirdDatabase(path, "SYSDBA", "masterkey");
    db::setFirebirdForcedWrites(path, "SYSDBA", "masterkey", false);
    ASSERT_GT(leaveDeadRelationNumber(path, engine), 0);

    auto run = startChild("extraUpkeep", { path }, true, engine.env());
    ASSERT_TRUE(run->waitForFinished(120000));
    EXPECT_EQ(run->exitCode(), 0);
    expectWholeUpkeep(path, engine);
}

TEST(ExtraTablesKilled, AnUpkeepKilledInItsChangesIsCompletedByTheNextRun)
{
    PrivateEngine engine;
    TempFolder folder;
    // Forced writes off: a killed process loses nothing the system already took, and the runs are quicker.
    const QString empty = folder.file("EMPTY.FDB");
    db::createFirebirdDatabase(empty, "SYSDBA", "masterkey");
    db::setFirebirdForcedWrites(empty, "SYSDBA", "masterkey", false);

    QRandomGenerator rnd(120);
    const int trials = 8;
    const int killsPerTrial = 4;
    int kills = 0;
    int insideKills = 0;
    int trialsWithDeadNumbers = 0;
    int failedRuns = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE(trial);
        const QString path = folder.file(QStringLiteral("T%1.FDB").arg(trial));
        ASSERT_TRUE(QFile::copy(empty, path));
        // Every other trial another program has the file open through the kills and the next run, so the dead
        // programs' locks are not simply thrown away with the lock files, and a kill inside the engine's shared
        // lock table is mended while the reader goes on.
        std::unique_ptr<QProcess> reader;
        if (trial % 2 == 1) {
            reader = startChild("attachedReader", { path }, true, engine.env());
            ASSERT_TRUE(waitForLine(*reader, "attached", 60000));
        }
        for (int k = 0; k < killsPerTrial; ++k) {
            // Kills at drawn times seldom land while the lock table is being changed: with the reader, every
            // other kill waits for that moment.
            if (reader && k % 2 == 1) {
                auto run = startChild("extraUpkeep", { path }, true, engine.env());
                if (waitForLine(*run, "dead ahead", 60000)
                    && killInsideLockTable(*run, engine.lockFolder(path), 20000, int(rnd.bounded(3000))))
                    ++insideKills;
                run->kill();
                run->waitForFinished(10000);
                ++kills;
                continue;
            }
            // A drawn time into one of the next few changes.
            const int change = 1 + int(rnd.bounded(6));
            auto run = startChild("extraUpkeep", { path, QString::number(change) }, true, engine.env());
            if (waitForLine(*run, "at", 60000)) {
                run->write("go\n");
                run->waitForBytesWritten(1000);
                QThread::msleep(rnd.bounded(30));
            }
            run->kill();
            run->waitForFinished(10000);
            ++kills;
        }
        auto last = startChild("extraUpkeep", { path }, true, engine.env());
        QByteArray dead;
        ASSERT_TRUE(waitForLine(*last, "dead ahead", 60000, &dead));
        if (dead != "dead ahead 0")
            ++trialsWithDeadNumbers;
        ASSERT_TRUE(last->waitForFinished(120000));
        if (reader) {
            EXPECT_EQ(reader->state(), QProcess::Running) << reader->readAllStandardError().constData();
            reader->kill();
            reader->waitForFinished(10000);
        }
        // Whether it got as far as "done" tells a crash in its work from one on its way out.
        EXPECT_TRUE(last->exitStatus() == QProcess::NormalExit && last->exitCode() == 0)
            << (last->exitStatus() == QProcess::CrashExit ? "killed by signal " : "exit code ") << last->exitCode()
            << " after " << dead.constData() << ", then: " << last->readAllStandardOutput().constData();
        if (last->exitStatus() != QProcess::NormalExit || last->exitCode() != 0) {
            ++failedRuns;
            continue;
        }

        // What the killed runs' transactions left is the engine's garbage: its sweep takes it first.
        EXPECT_TRUE(engine.sweep(path));
        expectWholeUpkeep(path, engine);
    }
    std::printf("%d kills in %d trials (%d inside the lock table), %d trials left dead relation numbers, %d next "
                "runs failed, %lld ms\n",
        kills, trials, insideKills, trialsWithDeadNumbers, failedRuns, elapsed.elapsed());
    // The fixture must reach what it is about.
    EXPECT_GT(insideKills, 0);
}

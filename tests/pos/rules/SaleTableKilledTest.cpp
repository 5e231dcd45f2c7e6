// A till killed during its start, many times over, on a file that has its working tables and on an older one
// that the start completes: every later start succeeds, the working tables are whole, and the engine's own
// validation finds nothing wrong with the file.
#include "pos/TillTestSupport.h"

#include "data/FirebirdAdmin.h"
#include "data/db/LockFolder.h"
#include "data/db/Query.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleTable.h"
#include "pos/rules/TillDb.h"
#include "support/ChildProcess.h"
#include "support/DeadRelation.h"
#include "support/PrivateEngine.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace vz;

VZ_CHILD_MAIN(startingTill)
{
    try {
        std::unique_ptr<TLindovaDM> dm(TvzUniversalDataMod::Create<TLindovaDM>(nullptr, args.value(0)));
        dm->ConnectToDB();
        if (args.value(1) == QLatin1String("tell")) {
            std::printf("connected\n");
            std::fflush(stdout);
        }
        TModuleTillDb db(dm.get());
        TSale sale(dm.get(), db, true);
        sale.Table().CreateTables();
        if (sale.EnterBarcode(QStringLiteral("8690001")) != 0)
            return 3;
        sale.Table().DropTables({});
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

namespace {

// Makes the file older than its setup step: the working tables, their generators and triggers go.
void dropWorkingTables(FbTill& till)
{
    till.closeConnections();
    for (const char* sql : { "DROP TRIGGER TERVOTABLE_ID", "DROP GENERATOR GEN_TERVO_ID", "DROP TABLE TERVOTABLE",
             "DROP TABLE TERVOTEMPTABLE", "DROP TABLE ETIKETSTOK", "DROP GENERATOR GEN_ETIKET_ID", "DROP TABLE STOKLAR",
             "DROP TABLE KASAISLEM", "DROP TABLE UPDATETEMPTABLE" })
        till.exec(QString::fromLatin1(sql));
    for (const char* column : { "ISKONTO", "MODELI", "RENKID", "RENK", "BEDENID", "BEDEN" })
        till.exec(QStringLiteral("ALTER TABLE TBLKVRTERVODETAY DROP ") + QLatin1String(column));
    till.closeConnections();
}

// The working tables as global temporary tables, their generators and triggers, as counts.
QString workingObjects(FbTill& till)
{
    db::Query q(&till.conn());
    // The label, cash-box and data reader tables and the hold's line columns with them: no window, reader
    // or hold changes the structure.
    q.Open("SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('TERVOTABLE', 'TERVOTEMPTABLE', "
           "'ETIKETSTOK', 'STOKLAR', 'KASAISLEM', 'UPDATETEMPTABLE') AND RDB$RELATION_TYPE = 4), (SELECT COUNT(*) "
           "FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN ('GEN_TERVO_ID', 'GEN_ETIKET_ID')), (SELECT COUNT(*) "
           "FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN ('TERVOTABLE_ID', 'ETIKETSTOK_ID')), (SELECT COUNT(*) FROM "
           "RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TBLKVRTERVODETAY' AND RDB$FIELD_NAME IN ('ISKONTO', "
           "'MODELI', 'RENKID', 'RENK', 'BEDENID', 'BEDEN')) FROM RDB$DATABASE");
    const QString counts = QStringLiteral("%1 tables, %2 generators, %3 triggers, %4 hold columns")
                               .arg(q.Fields(0).AsInteger())
                               .arg(q.Fields(1).AsInteger())
                               .arg(q.Fields(2).AsInteger())
                               .arg(q.Fields(3).AsInteger());
    q.Close();
    till.closeConnections();
    return counts;
}

const char kWhole[] = "6 tables, 2 generators, 2 triggers, 6 hold columns";

} // namespace

// An older database, made before its setup step made them: the till's start makes what is missing.
TEST(SaleTableKilled, AStartOnADatabaseWithoutTheWorkingTablesMakesThem)
{
    FbTill till;
    till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000);
    dropWorkingTables(till);
    for (int i = 0; i < 2; ++i) {
        auto start = startChild("startingTill", { till.folder.path() });
        ASSERT_TRUE(start->waitForFinished(60000));
        EXPECT_EQ(start->exitCode(), 0) << i;
    }
    EXPECT_EQ(workingObjects(till).toStdString(), kWhole);
}

// A table creation killed inside its commit left the pages of its relation number behind: the start still
// makes the working tables, inside the transaction it runs each statement in.
TEST(SaleTableKilled, AStartAfterACreationKilledInItsCommitMakesTheWorkingTables)
{
    FbTill till;
    till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000);
    dropWorkingTables(till);
    PrivateEngine engine;
    ASSERT_GT(leaveDeadRelationNumber(till.databasePath(), engine), 0);

    auto start = startChild("startingTill", { till.folder.path() }, true, engine.env());
    ASSERT_TRUE(start->waitForFinished(120000));
    EXPECT_EQ(start->exitCode(), 0);
    EXPECT_EQ(workingObjects(till).toStdString(), kWhole);
    EXPECT_EQ(engine.damage(till.databasePath()).toStdString(), "");
}

// Starts on an older file killed while they make the working tables, a few times before one runs to its end,
// over and over: each such start leaves the working tables whole.
TEST(SaleTableKilled, StartsOnAnOlderFileKilledWhileTheyMakeTheWorkingTables)
{
    FbTill till;
    till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000);
    PrivateEngine engine;
    QRandomGenerator rnd(4);
    const int trials = 6;
    int kills = 0;
    int deadAfterKills = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE(trial);
        dropWorkingTables(till);
        for (int k = 0; k < 3; ++k) {
            auto start = startChild("startingTill", { till.folder.path(), "tell" }, true, engine.env());
            if (waitForLine(*start, "connected", 60000))
                QThread::msleep(rnd.bounded(250));
            start->kill();
            start->waitForFinished(10000);
            ++kills;
        }
        {
            db::Query q(&till.conn());
            q.Open(QString::fromLatin1(kDeadRelationRows));
            deadAfterKills += q.Fields(0).AsInteger() > 0 ? 1 : 0;
            q.Close();
            till.closeConnections();
        }
        auto start = startChild("startingTill", { till.folder.path() }, true, engine.env());
        ASSERT_TRUE(start->waitForFinished(120000));
        EXPECT_EQ(start->exitCode(), 0);
        EXPECT_EQ(workingObjects(till).toStdString(), kWhole);
    }
    // What the killed starts' transactions left is the engine's garbage: its sweep takes it, then nothing may be
    // wrong with the file.
    EXPECT_TRUE(engine.sweep(till.databasePath()));
    EXPECT_EQ(engine.damage(till.databasePath()).toStdString(), "");
    std::printf("%d kills of starts on an older file in %d trials, %d left dead relation numbers, %lld ms\n", kills,
        trials, deadAfterKills, elapsed.elapsed());
}

TEST(SaleTableKilled, StartsKilledAtDrawnMomentsLeaveAFileThatStartsAndValidates)
{
    FbTill till;
    till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000);
    till.closeConnections();
    const QString folder = till.folder.path();
    // The setup step made the working tables, so no start changes the structure, the very first included.

    QRandomGenerator rnd(2);
    QElapsedTimer elapsed;
    elapsed.start();
    int kills = 0;
    int started = 0;
    while (kills < 30 && elapsed.elapsed() < 40000) {
        auto child = startChild("startingTill", { folder });
        ASSERT_TRUE(child->waitForStarted(10000));
        if (child->waitForFinished(static_cast<int>(rnd.bounded(900)))) {
            EXPECT_EQ(child->exitCode(), 0) << "start " << started;
            ++started;
            continue;
        }
        child->kill();
        ASSERT_TRUE(child->waitForFinished(10000));
        ++kills;
    }
    EXPECT_GE(kills, 10);

    for (int i = 0; i < 2; ++i) {
        auto next = startChild("startingTill", { folder });
        ASSERT_TRUE(next->waitForFinished(60000));
        EXPECT_EQ(next->exitCode(), 0) << i;
    }

    QProcess gfix;
    gfix.setProcessEnvironment(db::firebirdToolEnvironment(till.databasePath()));
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"),
        { QStringLiteral("-user"), firebirdAdminUser(), QStringLiteral("-password"), QStringLiteral("x"),
            QStringLiteral("-v"), QStringLiteral("-full"), till.databasePath() });
    if (!gfix.waitForStarted(10000))
        GTEST_SKIP() << "gfix is not installed";
    ASSERT_TRUE(gfix.waitForFinished(120000));
    const QString report = QString::fromLocal8Bit(gfix.readAll());
    EXPECT_EQ(gfix.exitCode(), 0) << report.toStdString();
    // A start killed inside the engine may leave a page it had taken and not linked yet: validation counts it as
    // a page warning (lost space, no data). Anything else is an error.
    EXPECT_EQ(PrivateEngine::validationErrors(report).join('\n').toStdString(), "") << report.toStdString();
}

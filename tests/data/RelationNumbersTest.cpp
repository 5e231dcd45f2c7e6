// A table creation killed inside its commit, after the engine had written the pages of the relation number
// it took: the next program's creations on that file must work, tables with and without a key and views.
#include "data/db/RelationNumbers.h"

#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/DeadRelation.h"
#include "support/FirebirdDb.h"
#include "support/PrivateEngine.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

qint64 number(db::Connection& conn, const QString& sql)
{
    db::Query q(&conn);
    q.Open(sql);
    return q.Eof() ? -1 : q.Fields(0).AsLargeInt();
}

// The statements of one creator: keyed tables, a table without a key every seventh, a view every twentieth.
QStringList creations(const QString& prefix, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1_%2").arg(prefix).arg(i);
        if (i % 20 == 19)
            list << QStringLiteral("CREATE VIEW %1 (ID) AS SELECT ID FROM %2_%3").arg(name, prefix).arg(i - 1);
        else if (i % 7 == 6)
            list << QStringLiteral("CREATE TABLE %1 (ADI VARCHAR(20))").arg(name);
        else
            list << QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, ADI VARCHAR(20))").arg(name);
    }
    return list;
}

bool makeFile(const PrivateEngine& engine, const QString& path)
{
    auto child = startChild("relationFile", { QStringLiteral("create"), path }, false, engine.env());
    return child->waitForFinished(120000) && child->exitCode() == 0;
}

qint64 countIn(const PrivateEngine& engine, const QString& path, const QString& sql)
{
    auto child = startChild("relationFile", { QStringLiteral("count"), path, sql }, true, engine.env());
    QByteArray line;
    if (!waitForLine(*child, "n ", 120000, &line))
        return -2;
    child->waitForFinished(10000);
    return line.mid(2).trimmed().toLongLong();
}

struct CreatorRun
{
    int probes = -1;
    int failed = -1;
    qint64 slowest = -1;
    qint64 total = -1;
    int looks = -1;
};

CreatorRun creatorRun(const QByteArray& line)
{
    static const QRegularExpression words(
        QStringLiteral("^probes (\\d+) failed (\\d+) slowest (\\d+) total (\\d+) looks (\\d+)"));
    const QRegularExpressionMatch m = words.match(QString::fromLatin1(line.trimmed()));
    CreatorRun run;
    if (m.hasMatch()) {
        run.probes = m.captured(1).toInt();
        run.failed = m.captured(2).toInt();
        run.slowest = m.captured(3).toLongLong();
        run.total = m.captured(4).toLongLong();
        run.looks = m.captured(5).toInt();
    }
    return run;
}

} // namespace

// One of two programs making tables and views on one file at once, each alone (`guarded`), or, as the baseline,
// each after a read in a transaction of the caller's, where the connection adds nothing. Starts on "go".
VZ_CHILD_MAIN(relationCreator)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        const bool guarded = args.value(2) == QLatin1String("guarded");
        const QStringList list = creations(args.value(1), args.value(3).toInt());
        std::printf("ready\n");
        std::fflush(stdout);
        char go[8];
        if (!std::fgets(go, sizeof go, stdin))
            return 3;
        int failed = 0;
        qint64 slowest = 0;
        QElapsedTimer all;
        all.start();
        for (const QString& sql : list) {
            QElapsedTimer one;
            one.start();
            if (guarded) {
                try {
                    conn.ExecSQL(sql);
                } catch (const vz::Error& e) {
                    std::fprintf(stderr, "%s\n", e.what());
                    ++failed;
                }
            } else {
                // Later in a transaction of the caller's, where the connection neither looks nor makes again.
                try {
                    conn.StartTransaction();
                    number(conn, "SELECT 1 FROM RDB$DATABASE");
                    conn.ExecSQL(sql);
                    conn.Commit();
                } catch (const vz::Error&) {
                    conn.Rollback();
                    ++failed;
                }
            }
            slowest = std::max(slowest, one.elapsed());
        }
        std::printf("probes %d failed %d slowest %lld total %lld looks %d\n", db::probeCreations(), failed, slowest,
            all.elapsed(), db::deadNumberLooks());
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// A program attached before another was killed in its creation's commit, so that it never read the dead page
// rows: on "go" it makes a keyed table and one without a key and puts a row in each.
VZ_CHILD_MAIN(earlyCreator)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        std::printf("attached\n");
        std::fflush(stdout);
        char go[8];
        if (!std::fgets(go, sizeof go, stdin))
            return 3;
        conn.ExecSQL("CREATE TABLE EARLY_KEYED (ID INTEGER NOT NULL PRIMARY KEY)");
        conn.ExecSQL("CREATE TABLE EARLY_PLAIN (ADI VARCHAR(20))");
        conn.ExecSQL("INSERT INTO EARLY_KEYED (ID) VALUES (1)");
        conn.ExecSQL("INSERT INTO EARLY_PLAIN (ADI) VALUES ('Ayşe')");
        std::printf("made, %d throwaway tables\n", db::probeCreations());
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Makes the database file (`create`) or prints the number a SELECT answers (`count`): the parent keeps off the
// file, whose lock folder is the test's own.
VZ_CHILD_MAIN(relationFile)
{
    try {
        if (args.value(0) == QLatin1String("create")) {
            db::createFirebirdDatabase(args.value(1), "SYSDBA", "masterkey");
            return 0;
        }
        db::Connection conn(FirebirdDb::params(args.value(1)));
        conn.Open();
        std::printf("n %lld\n", number(conn, args.value(2)));
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// The next program on the file: a keyed table, a table without a key and a view, made and used on one
// connection as a structure check does, the one named first made first.
VZ_CHILD_MAIN(makeRelations)
{
    const QMap<QString, QString> creations {
        { QStringLiteral("keyed"),
            QStringLiteral(
                "CREATE TABLE KILLED (ID INTEGER NOT NULL PRIMARY KEY, PARTNER INTEGER REFERENCES PARTNER(ID))") },
        { QStringLiteral("plain"), QStringLiteral("CREATE TABLE NOKEY (ADI VARCHAR(20))") },
        { QStringLiteral("view"), QStringLiteral("CREATE VIEW PARTNERS (ID) AS SELECT ID FROM PARTNER") },
    };
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        std::printf("dead ahead %lld\n", number(conn, QString::fromLatin1(kDeadRelationRows)));
        conn.ExecSQL(creations.value(args.value(1)));
        for (auto it = creations.cbegin(); it != creations.cend(); ++it)
            if (it.key() != args.value(1))
                conn.ExecSQL(it.value());
        conn.ExecSQL("CREATE VIEW BOTH_ROWS (ID, ADI) AS SELECT K.ID, N.ADI FROM KILLED K CROSS JOIN NOKEY N");
        conn.ExecSQL("INSERT INTO PARTNER (ID) VALUES (7)");
        conn.ExecSQL("INSERT INTO KILLED (ID, PARTNER) VALUES (1, 7)");
        conn.ExecSQL("INSERT INTO NOKEY (ADI) VALUES ('Ayşe')");
        db::Query q(&conn);
        q.Open("SELECT ID, ADI FROM BOTH_ROWS");
        std::printf("row %d %s, partners %lld\n", q.Fields(0).AsInteger(), q.Fields(1).AsString().toUtf8().constData(),
            number(conn, "SELECT COUNT(*) FROM PARTNERS WHERE ID = 7"));
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

TEST(RelationNumbers, TheStatementsThatTakeANumberAreKnown)
{
    struct Case
    {
        const char* sql;
        const char* name; // what it makes; empty when it takes no number
        bool view;
        bool keyed = false; // a table whose indexes are made at its commit
    };
    const Case cases[] = {
        { "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY)", "A", false, true },
        { "  create\r\n table tblAlt(ID INTEGER)", "TBLALT", false },
        { "ReCreate Global Temporary Table TERVOTABLE (ID INTEGER) ON COMMIT PRESERVE ROWS", "TERVOTABLE", false },
        { "Create Global Temporary Table STOKLAR (ID INTEGER, B INTEGER REFERENCES A (ID))", "STOKLAR", false, true },
        { "CREATE TABLE \"Küçük \"\"ad\"\"\" (ID INTEGER)", "Küçük \"ad\"", false },
        { "CREATE VIEW V AS SELECT 1 FROM RDB$DATABASE", "V", true },
        { "CREATE VIEW V (ID) AS SELECT ID FROM A WHERE ID IN (SELECT UNIQUE_NO FROM A)", "V", true },
        { "CREATE OR ALTER VIEW V_1 (X) AS SELECT 1 FROM RDB$DATABASE", "V_1", true },
        { "RECREATE VIEW V AS SELECT 1 FROM RDB$DATABASE", "V", true },
        { "/* PRIMARY KEY */ -- UNIQUE\nCREATE TABLE A (ID INTEGER, \"UNIQUE\" INTEGER, UNIQUE_NO INTEGER)", "A",
            false },
        { "CREATE TABLE A (ID INTEGER, CONSTRAINT U UNIQUE (ID))", "A", false, true },
        { "CREATE INDEX IX ON A (ID)", "", false },
        { "CREATE GENERATOR GEN_A", "", false },
        { "CREATE TRIGGER A_BI FOR A ACTIVE BEFORE INSERT AS BEGIN END", "", false },
        { "ALTER TABLE A ADD B INTEGER", "", false },
        { "ALTER VIEW V AS SELECT 1 FROM RDB$DATABASE", "", false },
        { "DROP TABLE A", "", false },
        { "INSERT INTO A (ID) VALUES (1)", "", false },
        { "SELECT 'CREATE TABLE A' FROM RDB$DATABASE", "", false },
        { "CREATE TABLESPACE X", "", false },
        { "CREATE VIEWS X", "", false },
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(db::createsRelation(sql), *c.name != 0) << c.sql;
        EXPECT_EQ(db::createdRelationName(sql), QString::fromUtf8(c.name)) << c.sql;
        EXPECT_EQ(db::createsView(sql), c.view) << c.sql;
        EXPECT_EQ(db::createsKeyedTable(sql), c.keyed) << c.sql;
    }
}

// The first creation after the kill fails in its own way without the stepping: a keyed table cannot make its
// key ("cannot create index RDB$PRIMARYnn"), a table without a key or a view is made but cannot be used
// ("table id nn is not defined").
TEST(RelationNumbers, ACreationKilledInItsCommitStopsNoLaterCreation)
{
    for (const char* first : { "keyed", "plain", "view" }) {
        SCOPED_TRACE(first);
        PrivateEngine engine;
        TempFolder folder;
        const QString path = folder.file("VESKORA.FDB");
        db::createFirebirdDatabase(path, "SYSDBA", "masterkey");
        {
            db::Connection conn(FirebirdDb::params(path));
            conn.Open();
            conn.ExecSQL("CREATE TABLE PARTNER (ID INTEGER NOT NULL PRIMARY KEY)");
        }

        const int dead = leaveDeadRelationNumber(path, engine);
        ASSERT_GT(dead, 0) << "the killed creation left no pages behind";

        auto next = startChild("makeRelations", { path, first }, true, engine.env());
        ASSERT_TRUE(next->waitForFinished(120000));
        const QByteArray out = next->readAllStandardOutput();
        EXPECT_EQ(next->exitCode(), 0) << out.constData();
        if (next->exitCode() != 0)
            continue;
        EXPECT_TRUE(out.contains("row 1 Ayşe, partners 1")) << out.constData();
        std::printf("%s first after a killed creation (%d dead rows): %s\n", first, dead, out.simplified().constData());

        // Another program finds what it made, and the engine's own check of the file finds no fault.
        {
            db::Connection conn(FirebirdDb::params(path));
            conn.Open();
            EXPECT_EQ(number(conn, "SELECT COUNT(*) FROM BOTH_ROWS WHERE ADI = 'Ayşe'"), 1);
            EXPECT_EQ(number(conn, "SELECT COUNT(*) FROM PARTNERS"), 1);
            EXPECT_EQ(number(conn,
                          "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'VESKORA_NUMARA'"),
                0);
            conn.ExecSQL("INSERT INTO NOKEY (ADI) VALUES ('Mehmet')");
            EXPECT_EQ(number(conn, "SELECT COUNT(*) FROM BOTH_ROWS"), 2);
        }
        EXPECT_EQ(engine.damage(path).toStdString(), "");
    }
}

// A program killed between making its throwaway probe and dropping it leaves the probe behind with no dead
// number ahead. A keyed table made alone looks at nothing, so the probe stays through it; the next creation that
// looks (a table without a key, after it is made) takes it away, so the shop's file keeps only its own tables.
TEST(RelationNumbers, AProbeLeftByAKilledProgramGoesWithTheNextCreationThatLooks)
{
    TempFolder folder;
    const QString path = folder.file("VESKORA.FDB");
    db::createFirebirdDatabase(path, "SYSDBA", "masterkey");
    db::Connection conn(FirebirdDb::params(path));
    conn.Open();
    const char probe[] = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VESKORA_NUMARA_YOKLAMA'";
    conn.ExecSQL("CREATE TABLE VESKORA_NUMARA_YOKLAMA (ID INTEGER NOT NULL PRIMARY KEY)");
    const int looks = db::deadNumberLooks();
    conn.ExecSQL("CREATE TABLE TBLSONRAKI (ID INTEGER NOT NULL PRIMARY KEY)");
    EXPECT_EQ(db::deadNumberLooks(), looks);
    EXPECT_EQ(number(conn, probe), 1);
    conn.ExecSQL("CREATE TABLE TBLANAHTARSIZ (ADI VARCHAR(20))");
    EXPECT_EQ(number(conn, probe), 0);
    EXPECT_EQ(
        number(conn, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('TBLSONRAKI', 'TBLANAHTARSIZ')"),
        2);
}

// Two programs make tables and views on one file at once and nobody is killed: no throwaway table is made, every
// object is there, and no creation takes much longer than the same creations straight through the driver.
TEST(RelationNumbers, TwoCreatorsAtOnceStepPastNothing)
{
    PrivateEngine engine;
    TempFolder folder;
    const int count = 100;
    // Each way twice, taking turns, the better run of each compared: the machine may be busy in between.
    QMap<QString, CreatorRun> best;
    const QString modes[]
        = { QStringLiteral("raw"), QStringLiteral("guarded"), QStringLiteral("raw"), QStringLiteral("guarded") };
    for (int turn = 0; turn < 4; ++turn) {
        const QString mode = modes[turn];
        SCOPED_TRACE(mode.toStdString());
        const QString path = folder.file(mode + QString::number(turn) + QStringLiteral(".FDB"));
        ASSERT_TRUE(makeFile(engine, path));
        std::unique_ptr<QProcess> creators[2];
        for (int i = 0; i < 2; ++i) {
            creators[i] = startChild("relationCreator",
                { path, QStringLiteral("T%1").arg(i), mode, QString::number(count) }, true, engine.env());
            ASSERT_TRUE(waitForLine(*creators[i], "ready", 60000));
        }
        for (auto& c : creators) {
            c->write("go\n");
            c->waitForBytesWritten(1000);
        }
        CreatorRun both;
        both.probes = 0;
        both.failed = 0;
        for (auto& c : creators) {
            QByteArray line;
            ASSERT_TRUE(waitForLine(*c, "probes", 600000, &line));
            c->waitForFinished(60000);
            const CreatorRun run = creatorRun(line);
            ASSERT_GE(run.probes, 0) << line.constData();
            // A look for dead numbers before each view, and after a refusal other than two creations meeting
            // (a view whose table failed); none for the tables.
            if (mode == QLatin1String("guarded"))
                EXPECT_LE(run.looks, count / 20 + run.failed) << line.constData();
            else
                EXPECT_EQ(run.looks, 0) << line.constData();
            both.probes += run.probes;
            both.failed += run.failed;
            both.slowest = std::max(both.slowest, run.slowest);
            both.total = std::max(both.total, run.total);
        }
        if (!best.contains(mode))
            best.insert(mode, both);
        best[mode].slowest = std::min(best[mode].slowest, both.slowest);
        best[mode].total = std::min(best[mode].total, both.total);
        std::printf("%s: %d throwaway tables, %d failed, slowest creation %lld ms, %lld ms for %d each\n",
            qPrintable(mode), both.probes, both.failed, both.slowest, both.total, count);
        // Two creations that meet at commit: the later one fails ("update conflicts with concurrent update")
        // with or without the connection's care, and its number is no dead one.
        if (mode == QLatin1String("guarded")) {
            EXPECT_EQ(both.probes, 0);
            EXPECT_EQ(countIn(engine, path, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"),
                2 * count - both.failed);
            EXPECT_EQ(countIn(engine, path,
                          "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VESKORA_NUMARA_YOKLAMA'"),
                0);
        }
    }
    // Generous bounds, as ratios to the baseline on the same busy machine.
    EXPECT_LE(best["guarded"].total, 2 * best["raw"].total + 2000);
    EXPECT_LE(best["guarded"].slowest, 3 * best["raw"].slowest + 500);
}

// A program attached before the kill does not see the dead rows and so is not refused: what it makes must still
// not share its number with them, where a later program could take the dead pages for the table's own.
TEST(RelationNumbers, AProgramAttachedBeforeTheKillMakesNoTableOnTheDeadNumber)
{
    PrivateEngine engine;
    TempFolder folder;
    const QString path = folder.file("VESKORA.FDB");
    ASSERT_TRUE(makeFile(engine, path));
    auto early = startChild("earlyCreator", { path }, true, engine.env());
    ASSERT_TRUE(waitForLine(*early, "attached", 60000));
    const int dead = leaveDeadRelationNumber(path, engine);
    ASSERT_GT(dead, 0) << "the killed creation left no pages behind";
    early->write("go\n");
    early->waitForBytesWritten(1000);
    QByteArray made;
    EXPECT_TRUE(waitForLine(*early, "made", 120000, &made));
    ASSERT_TRUE(early->waitForFinished(60000));
    EXPECT_EQ(early->exitCode(), 0);
    std::printf("attached before a killed creation (%d dead rows): %s\n", dead, made.constData());

    // No relation's page of a kind and sequence is listed twice, and a later program finds every row.
    EXPECT_EQ(countIn(engine, path,
                  "SELECT COUNT(*) FROM RDB$PAGES P JOIN RDB$RELATIONS R ON R.RDB$RELATION_ID = P.RDB$RELATION_ID "
                  "WHERE EXISTS (SELECT 1 FROM RDB$PAGES Q WHERE Q.RDB$RELATION_ID = P.RDB$RELATION_ID AND "
                  "Q.RDB$PAGE_TYPE = P.RDB$PAGE_TYPE AND Q.RDB$PAGE_SEQUENCE = P.RDB$PAGE_SEQUENCE AND "
                  "Q.RDB$PAGE_NUMBER <> P.RDB$PAGE_NUMBER)"),
        0);
    EXPECT_EQ(countIn(engine, path,
                  "SELECT (SELECT COUNT(*) FROM EARLY_KEYED WHERE ID = 1) + (SELECT COUNT(*) FROM EARLY_PLAIN WHERE "
                  "ADI = 'Ayşe') FROM RDB$DATABASE"),
        2);
    EXPECT_EQ(engine.damage(path).toStdString(), "");
}

// A program killed while the engine builds an index, then the engine's sweep, then a row added to that table:
// the program adding it must not die, and the file stays sound. A table with rows and an empty one (whose rows
// were deleted before the build, so the sweep takes them) each leave the build's mark on their index root page.
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "data/db/IndexBuilds.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/FirebirdDb.h"
#include "support/PrivateEngine.h"
#include "support/TempFolder.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <ibase.h>

namespace {

qint64 number(db::Connection& conn, const QString& sql)
{
    db::Query q(&conn);
    q.Open(sql);
    return q.Eof() ? -1 : q.Fields(0).AsLargeInt();
}

} // namespace

// Builds an index on the table, saying so first; the parent kills it part way.
VZ_CHILD_MAIN(indexBuilder)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        std::printf("building\n");
        std::fflush(stdout);
        conn.ExecSQL(QStringLiteral("CREATE INDEX %1_IX ON %1 (A)").arg(args.value(1)));
        std::printf("built\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// A program of the suite adding a row to the table, as a till adds a sale's.
VZ_CHILD_MAIN(rowAdder)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        conn.ExecSQL(QStringLiteral("INSERT INTO %1 (ID, A, KOD, ZAMAN) VALUES (-7, 7, 'YENI', CURRENT_TIMESTAMP)")
                         .arg(args.value(1)));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

TEST(IndexBuildsKilled, ARowAddedAfterTheSweepToATableWhoseBuildWasKilledEndsNoProgram)
{
    PrivateEngine engine;
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("IB.FDB"));
    db::createFirebirdDatabase(path, "SYSDBA", "masterkey");
    db::setFirebirdForcedWrites(path, "SYSDBA", "masterkey", false);
    const QString table = QStringLiteral("DOLU");
    QList<db::IndexRoot> roots;
    {
        // This process looks for marks at its first attach, here, before there are any.
        db::Connection conn(FirebirdDb::params(path));
        conn.Open();
        conn.ExecSQL(QStringLiteral("CREATE TABLE DOLU (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, "
                                    "KOD VARCHAR(20) NOT NULL, ZAMAN TIMESTAMP NOT NULL)"));
        conn.ExecSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300000) DO BEGIN "
                                    "INSERT INTO DOLU (ID, A, KOD, ZAMAN) VALUES (:I, MOD(:I * 7919, 100003), "
                                    "'K' || :I, CURRENT_TIMESTAMP); I = I + 1; END END"));
        roots = db::indexRoots(QSqlDatabase::database(conn.ConnectionName()));
    }
    ASSERT_TRUE(db::tablesWithIndexBuildMarks(path, roots).isEmpty());

    // Kills at drawn moments of the build until one leaves the mark on the file.
    QRandomGenerator rnd(71);
    bool marked = false;
    int tries = 0;
    for (; tries < 40 && !marked; ++tries) {
        auto builder = startChild(QStringLiteral("indexBuilder"), { path, table }, true, engine.env());
        ASSERT_TRUE(waitForLine(*builder, "building", 60000));
        QThread::msleep(20 + rnd.bounded(tries < 10 ? 400 : 1500));
        killChild(*builder);
        marked = db::tablesWithIndexBuildMarks(path, roots).contains(table);
        if (!marked) {
            db::Connection conn(FirebirdDb::params(path));
            conn.Open();
            if (number(conn, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'DOLU_IX'")) > 0)
                conn.ExecSQL(QStringLiteral("DROP INDEX DOLU_IX"));
        }
    }
    ASSERT_TRUE(marked) << "no kill landed inside the build in " << tries << " tries";

    // Work goes on, then the dead build's transaction is swept away, as the engine's own sweep does every so many
    // transactions or an administrator's does: the file's oldest transaction of interest moves well past it.
    {
        db::Connection conn(FirebirdDb::params(path));
        conn.Open();
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(number(conn, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")), 1);
    }
    ASSERT_TRUE(engine.sweep(path));
    auto adder = startChild(QStringLiteral("rowAdder"), { path, table }, true, engine.env());
    ASSERT_TRUE(adder->waitForFinished(120000));
    EXPECT_TRUE(adder->exitStatus() == QProcess::NormalExit && adder->exitCode() == 0)
        << (adder->exitStatus() == QProcess::CrashExit ? "killed by signal " : "exit code ") << adder->exitCode()
        << ": " << adder->readAllStandardError().constData();

    EXPECT_TRUE(db::tablesWithIndexBuildMarks(path, roots).isEmpty());
    {
        db::Connection conn(FirebirdDb::params(path));
        conn.Open();
        EXPECT_EQ(number(conn, QStringLiteral("SELECT COUNT(*) FROM DOLU WHERE ID = -7")), 1);
        EXPECT_EQ(number(conn, QStringLiteral("SELECT COUNT(*) FROM DOLU")), 300001);
    }
    EXPECT_EQ(engine.damage(path).toStdString(), "");
    std::printf("the build's mark after %d kills\n", tries);
}

// The row change that takes a mark away runs on a table with rows and on an empty one whatever its columns that
// take no null are, and leaves nothing: no row, no changed value, no generator step.
TEST(IndexBuilds, TheRowChangeRunsOnEveryKindOfTableAndLeavesNothing)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("RC.FDB"));
    db::createFirebirdDatabase(path, "SYSDBA", "masterkey");
    db::Connection conn(FirebirdDb::params(path));
    conn.Open();
    conn.ExecSQL(QStringLiteral("CREATE GENERATOR BOS_GEN"));
    const struct
    {
        const char* table;
        const char* columns;
        const char* row; // empty: the table stays empty
    } cases[] = {
        { "BOS",
            "ID INTEGER NOT NULL PRIMARY KEY, KOD VARCHAR(20) NOT NULL, AD CHAR(5) NOT NULL, "
            "TUTAR NUMERIC(15,2) NOT NULL, ADET DOUBLE PRECISION NOT NULL, BUYUK BIGINT NOT NULL, "
            "KUCUK SMALLINT NOT NULL, GUN DATE NOT NULL, SAAT TIME NOT NULL, ZAMAN TIMESTAMP NOT NULL, "
            "EVET BOOLEAN NOT NULL, NOT_ BLOB SUB_TYPE TEXT NOT NULL, BOSLUK VARCHAR(5), "
            "VARSAYILAN INTEGER DEFAULT 3 NOT NULL, UNIQUE (KOD, AD)",
            "" },
        { "BOSANAHTARSIZ", "A INTEGER, B VARCHAR(5)", "" },
        { "\"kucuk harf\"", "\"Id\" INTEGER NOT NULL PRIMARY KEY, B VARCHAR(5)", "" },
        { "DOLU", "ID INTEGER NOT NULL PRIMARY KEY, KOD VARCHAR(20) NOT NULL", "1, 'A'" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        conn.ExecSQL(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(c.table), QLatin1String(c.columns)));
        conn.ExecSQL(QStringLiteral("CREATE INDEX IX_%1 ON %2 (%3)")
                         .arg(QString::number(qHash(QLatin1String(c.table))), QLatin1String(c.table),
                             QString::fromLatin1(c.columns).section(QLatin1Char(' '), 0, 0)));
        if (*c.row)
            conn.ExecSQL(
                QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(QLatin1String(c.table), QLatin1String(c.row)));
    }
    conn.ExecSQL(QStringLiteral("CREATE TRIGGER BOS_BI FOR BOS ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
                                "IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(BOS_GEN, 1); END"));
    QSqlDatabase db = QSqlDatabase::database(conn.ConnectionName());
    const unsigned int handle = *static_cast<const isc_db_handle*>(db.driver()->handle().constData());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        QString name = QString::fromLatin1(c.table);
        if (name.startsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        const QString sql = db::indexWalkingRowChange(db, name);
        ASSERT_FALSE(sql.isEmpty());
        EXPECT_EQ(db::runAndUndo(handle, sql).toStdString(), "") << sql.toStdString();
        EXPECT_EQ(number(conn, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table))), *c.row ? 1 : 0);
    }
    EXPECT_EQ(number(conn, QStringLiteral("SELECT COUNT(*) FROM DOLU WHERE ID = 1 AND KOD = 'A'")), 1);
    EXPECT_EQ(number(conn, QStringLiteral("SELECT GEN_ID(BOS_GEN, 0) FROM RDB$DATABASE")), 0);
}

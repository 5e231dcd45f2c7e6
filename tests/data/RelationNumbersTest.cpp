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

#include <QMap>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

qint64 number(db::Connection& conn, const QString& sql)
{
    db::Query q(&conn);
    q.Open(sql);
    return q.Eof() ? -1 : q.Fields(0).AsLargeInt();
}

} // namespace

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
        bool creates;
    };
    const Case cases[] = {
        { "CREATE TABLE A (ID INTEGER)", true },
        { "  create\r\n table A (ID INTEGER)", true },
        { "ReCreate Global Temporary Table TERVOTABLE (ID INTEGER) ON COMMIT PRESERVE ROWS", true },
        { "Create Global Temporary Table STOKLAR (ID INTEGER)", true },
        { "CREATE VIEW V AS SELECT 1 FROM RDB$DATABASE", true },
        { "CREATE OR ALTER VIEW V AS SELECT 1 FROM RDB$DATABASE", true },
        { "RECREATE VIEW V AS SELECT 1 FROM RDB$DATABASE", true },
        { "/* eski */ -- not\nCREATE TABLE A (ID INTEGER)", true },
        { "CREATE INDEX IX ON A (ID)", false },
        { "CREATE GENERATOR GEN_A", false },
        { "CREATE TRIGGER A_BI FOR A ACTIVE BEFORE INSERT AS BEGIN END", false },
        { "ALTER TABLE A ADD B INTEGER", false },
        { "ALTER VIEW V AS SELECT 1 FROM RDB$DATABASE", false },
        { "DROP TABLE A", false },
        { "INSERT INTO A (ID) VALUES (1)", false },
        { "SELECT 'CREATE TABLE A' FROM RDB$DATABASE", false },
        { "CREATE TABLESPACE X", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::createsRelation(QString::fromUtf8(c.sql)), c.creates) << c.sql;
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
// number ahead: the next creation takes it away, so the shop's file keeps only its own tables.
TEST(RelationNumbers, AProbeLeftByAKilledProgramGoesWithTheNextCreation)
{
    TempFolder folder;
    const QString path = folder.file("VESKORA.FDB");
    db::createFirebirdDatabase(path, "SYSDBA", "masterkey");
    db::Connection conn(FirebirdDb::params(path));
    conn.Open();
    conn.ExecSQL("CREATE TABLE VESKORA_NUMARA_YOKLAMA (ID INTEGER NOT NULL PRIMARY KEY)");
    conn.ExecSQL("CREATE TABLE TBLSONRAKI (ID INTEGER NOT NULL PRIMARY KEY)");
    EXPECT_EQ(number(conn, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VESKORA_NUMARA_YOKLAMA'"), 0);
    EXPECT_EQ(number(conn, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TBLSONRAKI'"), 1);
}

/*
 * Checks how a SQL script is cut into statements and how those statements run on a Firebird
 * connection. The cutting is compared with a table of scripts and expected lists. The running test
 * feeds one mixed script to db::Script and reads the outcome back through db::Query on the same
 * connection. Its steps build on each other, as later row counts include the rows of earlier runs.
 */
#include "data/db/Script.h"
#include "data/db/Query.h"
#include "support/FirebirdDb.h"

#include <gtest/gtest.h>

TEST(Script, SplitsOutsideQuotesAndComments)
{
    struct Case
    {
        const char* script;
        QStringList statements;
    };
    // SET TERM lines switch the terminator and are not returned themselves. A comment stays with
    // the statement that follows it, but one with nothing after it is dropped. An unclosed quote
    // runs to the end of the script.
    const std::vector<Case> cases = {
        { "A; B;", { "A", "B" } },
        { "  A  ;\r\n\r\n B", { "A", "B" } },
        { ";; ;", {} },
        { "INSERT INTO T VALUES ('x;y'); SELECT 1", { "INSERT INTO T VALUES ('x;y')", "SELECT 1" } },
        { "SELECT 'O''Brien; ok' FROM T; C", { "SELECT 'O''Brien; ok' FROM T", "C" } },
        { "SELECT \"A;B\" FROM T; C", { "SELECT \"A;B\" FROM T", "C" } },
        { "-- first; line\nSELECT 1; /* a; b */ SELECT 2;", { "-- first; line\nSELECT 1", "/* a; b */ SELECT 2" } },
        { "SELECT 1; -- the end;", { "SELECT 1" } },
        { "SELECT 1; /* closing words */", { "SELECT 1" } },
        { "SELECT 'not closed; at all", { "SELECT 'not closed; at all" } },
        { "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X = 1; Y = 2; END^\nSET TERM ; ^\nSELECT 1;",
            { "CREATE PROCEDURE P AS BEGIN X = 1; Y = 2; END", "SELECT 1" } },
        { "/* lead */ set term !! ;\nA; B!!\n-- back\nset  term ; !!\nC;", { "A; B", "C" } },
        { "SET TERM ^ ;\nSELECT '^' FROM T^", { "SELECT '^' FROM T" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(db::splitScript(c.script), c.statements);
    }
}

TEST(Script, RunsStatementsOneByOneAndGoesOnAfterAFailure)
{
    FirebirdDb fb;
    db::Script script(&fb.conn());
    QStringList failed;
    // Holds failed by reference, so the list has to outlive each Execute that may report an error.
    script.OnError = [&](const QString& message, const QString& statement) {
        EXPECT_FALSE(message.isEmpty());
        failed << statement;
    };
    const bool ok = script.Execute("CREATE TABLE T (ID INTEGER, AD VARCHAR(20));\n"
                                   "INSERT INTO T VALUES (1, 'a;b');\n"
                                   "INSERT INTO YOK VALUES (2);\n"
                                   "SET TERM ^ ;\n"
                                   "CREATE OR ALTER PROCEDURE SAY RETURNS (N INTEGER) AS\n"
                                   "BEGIN\n  SELECT COUNT(*) FROM T INTO :N;\n  SUSPEND;\nEND^\n"
                                   "SET TERM ; ^\n"
                                   "INSERT INTO T VALUES (3, 'c');");
    EXPECT_FALSE(ok);
    EXPECT_EQ(script.TotalErrors(), 1);
    EXPECT_EQ(failed, QStringList { "INSERT INTO YOK VALUES (2)" });

    db::Query q(&fb.conn());
    q.Open("SELECT N FROM SAY");
    // Rows 1 and 3 make 2, so the statements after the failed one did run.
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
    q.Open("SELECT AD FROM T WHERE ID = 1");
    EXPECT_EQ(q.Fields(0).AsString(), "a;b");

    // Row 4 must not arrive now, so the count below stays at 2.
    script.StopOnError = true;
    EXPECT_FALSE(script.Execute("INSERT INTO YOK VALUES (1); INSERT INTO T VALUES (4, 'd')"));
    q.Open("SELECT COUNT(*) FROM T");
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
    EXPECT_TRUE(script.Execute("INSERT INTO T VALUES (5, 'e');"));
    // The failed run before this one left nothing behind, as the count starts afresh with each
    // Execute.
    EXPECT_EQ(script.TotalErrors(), 0);
}

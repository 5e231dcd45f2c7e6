// A transaction whose connection was lost half way: until the caller rolls it back, no statement of any
// kind may run on the new attachment, or the rest of the interrupted work would commit on its own.
#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/PreparedStatement.h"
#include "data/db/Query.h"
#include "support/FirebirdDb.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QSqlDatabase>
#include <functional>
#include <gtest/gtest.h>

using db::Connection;
using db::PreparedStatement;
using db::Query;

namespace {

// The keys in T as another connection sees them, in order.
QList<int> savedKeys(Connection& reader)
{
    QList<int> keys;
    Query q(&reader);
    q.Open("SELECT ID FROM T ORDER BY ID");
    for (q.First(); !q.Eof(); q.Next())
        keys << q.Fields(0).AsInteger();
    return keys;
}

struct Statement
{
    const char* kind;
    bool writes;
    std::function<void(Connection&, int key)> run;
};

// Every way the code sends a statement; those that write put `key` into T.
const Statement kStatements[] = {
    { "a statement of the connection", true,
        [](Connection& c, int key) { c.ExecSQL(QStringLiteral("INSERT INTO T (ID) VALUES (%1)").arg(key)); } },
    { "a statement with values", true,
        [](Connection& c, int key) {
            c.ExecSQL("INSERT INTO T (ID) VALUES (:ID)", { { "ID", key } });
        } },
    { "a query's statement", true,
        [](Connection& c, int key) {
            Query q(&c);
            q.SetSQL("INSERT INTO T (ID) VALUES (:ID)");
            q.SetParam("ID", key);
            q.ExecSQL();
        } },
    { "a reading query", false,
        [](Connection& c, int) {
            Query q(&c);
            q.Open("SELECT COUNT(*) FROM T");
        } },
    { "a prepared statement made after the loss", true,
        [](Connection& c, int key) {
            PreparedStatement insert(c, "INSERT INTO T (ID) VALUES (:ID)");
            insert.Exec({ key });
        } },
    { "a transaction of its own", true,
        [](Connection& c, int key) {
            c.StartTransaction();
            c.ExecSQL(QStringLiteral("INSERT INTO T (ID) VALUES (%1)").arg(key));
            c.Commit();
        } },
};

// `conn` has just lost the transaction that wrote key 1: every statement is refused and writes nothing,
// until the rollback; then every kind runs again and commits.
void expectRefusedUntilRolledBack(Connection& conn, Connection& reader)
{
    int key = 10;
    for (const Statement& s : kStatements) {
        try {
            s.run(conn, ++key);
            ADD_FAILURE() << s.kind << " ran on a connection whose transaction was lost";
        } catch (const vz::ConnectionLost& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("yarıda kaldı")))
                << s.kind << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("yeniden yapın")))
                << s.kind << ": " << e.Message().toStdString();
        } catch (const vz::Error& e) {
            ADD_FAILURE() << s.kind << " failed otherwise: " << e.Message().toStdString();
        }
        EXPECT_TRUE(conn.InTransaction()) << s.kind;
    }
    EXPECT_EQ(savedKeys(reader), QList<int>()) << "part of the interrupted work was saved";

    ASSERT_NO_THROW(conn.Rollback());
    EXPECT_FALSE(conn.InTransaction());
    QList<int> written;
    key = 20;
    for (const Statement& s : kStatements) {
        try {
            s.run(conn, ++key);
        } catch (const vz::Error& e) {
            ADD_FAILURE() << s.kind << " after the rollback: " << e.Message().toStdString();
        }
        if (s.writes)
            written << key;
    }
    EXPECT_EQ(savedKeys(reader), written);
}

// The working folder for the SQLite ODBC driver, which takes the braces the connection text puts around
// every value as part of the file name: "{VESKORA.db}" in the current folder.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString& path)
        : m_before(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~CurrentFolder() { QDir::setCurrent(m_before); }

private:
    QString m_before;
};

} // namespace

TEST(LostTransaction, EveryStatementOnFirebirdIsRefusedUntilTheLostTransactionIsRolledBack)
{
    FirebirdDb fb;
    Connection& conn = fb.conn();
    conn.ExecSQL("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
    Connection other(FirebirdDb::params(fb.path()));
    other.Open();

    conn.StartTransaction();
    conn.ExecSQL("INSERT INTO T (ID) VALUES (1)");
    Query id(&conn);
    id.Open("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    other.ExecSQL("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID", { { "ID", id.Fields(0).AsLargeInt() } });
    const quint64 generation = conn.Generation();
    EXPECT_THROW(conn.ExecSQL("INSERT INTO T (ID) VALUES (2)"), vz::ConnectionLost);
    ASSERT_EQ(conn.Generation(), generation + 1) << "the attachment was made again";

    expectRefusedUntilRolledBack(conn, other);
}

TEST(LostTransaction, EveryStatementOfAnAutoCommitConnectionIsRefusedUntilTheLostTransactionIsRolledBack)
{
    // Outside Firebird nothing else stands between a statement and the driver's own auto-commit: SQL Server
    // through ODBC (here the SQLite ODBC driver, as no server is at hand) and the local SQLite file.
    TempFolder folder;
    CurrentFolder current(folder.path());
    ASSERT_TRUE(QSqlDatabase::isDriverAvailable("QODBC"));
    const struct
    {
        const char* name;
        QStringList params;
        QString file;
    } cases[] = {
        { "ODBC", { "DriverID=MSSQL", "ODBCDriver=SQLite3", "Database=VESKORA.db" }, folder.file("{VESKORA.db}") },
        { "SQLite", { "DriverID=SQLite", "Database=" + folder.file("local.db") }, folder.file("local.db") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Connection conn(c.params);
        try {
            conn.Open();
        } catch (const vz::Error& e) {
            FAIL() << e.Message().toStdString() << " (scripts/install-deps.sh installs the SQLite ODBC driver)";
        }
        ASSERT_TRUE(conn.AutoCommit());
        conn.ExecSQL("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
        // A key of 99 fails the way a driver reports a link that broke under the statement.
        conn.ExecSQL("CREATE TRIGGER CUT BEFORE INSERT ON T WHEN NEW.ID = 99 BEGIN "
                     "SELECT RAISE(ABORT, 'communication link failure'); END");
        Connection reader({ "DriverID=SQLite", "Database=" + c.file });
        reader.Open();

        conn.StartTransaction();
        conn.ExecSQL("INSERT INTO T (ID) VALUES (1)");
        const quint64 generation = conn.Generation();
        EXPECT_THROW(conn.ExecSQL("INSERT INTO T (ID) VALUES (99)"), vz::ConnectionLost);
        ASSERT_EQ(conn.Generation(), generation + 1) << "the connection was made again";

        expectRefusedUntilRolledBack(conn, reader);
    }
}

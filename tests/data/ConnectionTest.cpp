/*
 * Exercises the database layer end to end: a test builds a Connection from "Name=Value" strings,
 * opens it on SQLite, Firebird or SQL Server through FreeTDS, and reads the outcome through Query,
 * the file system or Qt's own connection registry. The Connection carries the transaction state
 * and the thread it belongs to; a Query borrows it by pointer and keeps the current result and
 * row. Failures arrive as vz::Error, so worker threads catch it themselves and hand the result out
 * through captured variables that are read only after wait(). Database files live in temporary
 * folders made per test, so no test depends on another.
 */
#include "data/db/Connection.h"
#include "data/Error.h"
#include "data/db/Firebird.h"
#include "data/db/Query.h"
#include "support/FirebirdDb.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QThread>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using db::Connection;
using db::Query;

// The constructor takes an absent or unknown driver id without complaint; the refusal comes from
// Open. DriverName gives the id back as it was written, while QtDriverName gives the Qt plugin
// chosen for it.
TEST(Connection, MapsDriverIdsAndKeepsThem)
{
    struct Case
    {
        const char* id;
        const char* qt;
    };
    for (const Case& c : { Case { "FB", "QIBASE" }, Case { "MSSQL", "QODBC" }, Case { "SQLite", "QSQLITE" } }) {
        // The left side has to be a QString: two plain character pointers cannot be added.
        Connection conn({ QStringLiteral("DriverID=") + c.id, "Database=x" });
        EXPECT_EQ(conn.QtDriverName(), c.qt);
        EXPECT_EQ(conn.DriverName(), c.id);
    }
    Connection none;
    EXPECT_EQ(none.DriverName(), "");
    EXPECT_THROW(none.Open(), vz::Error);
    Connection other({ "DriverID=ORA" });
    EXPECT_THROW(other.Open(), vz::Error);
}

TEST(Connection, ReadsParamsWithoutRegardToCase)
{
    // An entry is split at its first "=", so "password=a=b" yields the value "a=b". "PAGE_SIZE
    // 4096" has no "=" and so defines nothing, not even under its whole text.
    Connection conn({ "DriverID=FB", "user_Name=SYSDBA", "PAGE_SIZE 4096", "password=a=b" });
    EXPECT_EQ(conn.ParamValue("USER_NAME"), "SYSDBA");
    EXPECT_EQ(conn.ParamValue("Password"), "a=b");
    EXPECT_EQ(conn.ParamValue("PAGE_SIZE 4096"), "");
    EXPECT_EQ(conn.ParamValue("Missing"), "");
}

TEST(Connection, OdbcStringQuotesEveryValue)
{
    Connection conn({ "DriverID=MSSQL", "Database=x};DRIVER={evil", "user_Name=sa;PWD=1", "password=p}w{d",
        "Server=srv\\INST,1499", "MARS=yes" });
    // Each value taken from the parameters stands in braces and a "}" inside it is doubled, while
    // "{" stays single: p}w{d becomes {p}}w{d}. A semicolon inside the braces is then plain text
    // and starts no new key. The server is cut at its comma, so srv\INST,1499 fills both SERVER
    // and PORT.
    EXPECT_EQ(conn.OdbcConnectionString(),
        "DRIVER={FreeTDS};SERVER={srv\\INST};PORT={1499};DATABASE={x}};DRIVER={evil};UID={sa;PWD=1};"
        "PWD={p}}w{d};TDS_Version=7.4;ClientCharset=UTF-8;MARS_Connection=Yes");

    // The optional keys drop out here: no comma in the server means no PORT, and no MARS entry
    // means no MARS_Connection. An empty password is still written, as PWD={}.
    Connection plain({ "DriverID=MSSQL", "Database=VESKORA", "user_Name=sa", "password=", "Server=10.0.0.5" });
    EXPECT_EQ(plain.OdbcConnectionString(),
        "DRIVER={FreeTDS};SERVER={10.0.0.5};DATABASE={VESKORA};UID={sa};PWD={};"
        "TDS_Version=7.4;ClientCharset=UTF-8");
}

// A value that tries to name another ODBC driver must not reach the driver manager as a key: the
// attempt still goes through FreeTDS to the server and port named, where a listener sees its first packet.
TEST(Connection, HostileOdbcValuesStillReachTheNamedServer)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and bind lets the system pick a free one; getsockname then reads
    // back which port it was.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    // Listening starts before the peer thread and before Open, so a connection that comes before
    // accept is called waits in the queue and is not refused.
    ASSERT_EQ(listen(listener, 1), 0);
    const int port = ntohs(addr.sin_port);

    // Written by the peer thread and read here only after join, which is why it needs no lock.
    QByteArray firstPacket;
    std::thread peer([&] {
        pollfd p { listener, POLLIN, 0 };
        // The wait is bounded so that the join below cannot hang when no connection ever arrives.
        if (poll(&p, 1, 10000) <= 0)
            return;
        const int s = accept(listener, nullptr, nullptr);
        pollfd r { s, POLLIN, 0 };
        char buf[512];
        if (poll(&r, 1, 10000) > 0) {
            const ssize_t n = read(s, buf, sizeof buf);
            if (n > 0)
                firstPacket = QByteArray(buf, static_cast<int>(n));
        }
        // The peer closes without having answered, so the login cannot complete and Open has to
        // throw.
        close(s);
    });

    Connection conn({ "DriverID=MSSQL", "Database=x};DRIVER={evil", "user_Name=sa;DRIVER=evil",
        "password=x};DRIVER={evil", QStringLiteral("Server=127.0.0.1,%1").arg(port), "LoginTimeout=5" });
    try {
        conn.Open();
        ADD_FAILURE() << "connected to a silent listener";
    } catch (const vz::Error& e) {
        // The [FreeTDS] tag right after the prefix shows which driver reported the failure. The
        // next check makes sure that no piece of the supplied values shows up in the message.
        EXPECT_TRUE(e.Message().startsWith("SQL Server bağlantısı açılamadı: [FreeTDS]")) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains("evil")) << e.Message().toStdString();
    }
    // The join comes before the listener is closed, because the thread uses it, and before the
    // ASSERT below: a failing ASSERT returns from the test, and destroying a thread that is still
    // joinable ends the whole process.
    peer.join();
    close(listener);
    EXPECT_FALSE(conn.Connected());
    ASSERT_FALSE(firstPacket.isEmpty());
    EXPECT_EQ(static_cast<unsigned char>(firstPacket.at(0)), 0x12); // TDS pre-login
}

// Qt keeps its connections in a registry by name, and adding one under a name in use replaces the
// older one. Two connections on the same file therefore need different names.
TEST(Connection, EachConnectionHasItsOwnQtNameRemovedAtTheEnd)
{
    TempFolder folder;
    QString name1, name2;
    {
        // The inner block destroys both connections before the registry is asked again; only their
        // names are carried out of it.
        Connection a({ "DriverID=SQLite", "Database=" + folder.file("a.db") });
        Connection b({ "DriverID=SQLite", "Database=" + folder.file("a.db") });
        a.Open();
        b.Open();
        name1 = a.ConnectionName();
        name2 = b.ConnectionName();
        EXPECT_NE(name1, name2);
        EXPECT_TRUE(QSqlDatabase::contains(name1));
    }
    EXPECT_FALSE(QSqlDatabase::contains(name1));
    EXPECT_FALSE(QSqlDatabase::contains(name2));
}

TEST(Connection, SqliteOpenModes)
{
    TempFolder folder;
    const QString path = folder.file("VESKORA.DB");
    Connection missing({ "DriverID=SQLite", "Database=" + path, "OpenMode=ReadWrite" });
    EXPECT_THROW(missing.Open(), vz::Error);
    // SQLite by default creates a file that is missing, so the throw alone is not enough:
    // ReadWrite must also leave nothing behind on the disk.
    EXPECT_FALSE(QFileInfo::exists(path));

    Connection created(
        { "DriverID=SQLite", "Database=" + path, "OpenMode=CreateUTF16", "Collations=True", "StringFormat=Unicode" });
    created.Open();
    Query q(&created);
    // SQLite fixes a database's text encoding when the file gets its first content, which is why
    // the open mode has to choose it at creation.
    q.Open("PRAGMA encoding");
    EXPECT_EQ(q.Fields(0).AsString(), "UTF-16le");
    created.ExecSQL("CREATE TABLE T (AD TEXT)");
    EXPECT_EQ(created.GetTableNames(), QStringList { "T" });
}

TEST(Connection, FirebirdOpenOrCreateMakesAMissingFile)
{
    TempFolder folder;
    const QString path = folder.file("VESKORA.FDB");
    QStringList params = FirebirdDb::params(path);
    params << "OpenMode=OpenOrCreate"
           << "IBAdvanced=set_db_readonly=0"
           << "AUTOCOMMIT=FALSE";
    {
        Connection conn(params);
        conn.Open();
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(conn.DriverName(), "FB");
        conn.ExecSQL("CREATE TABLE T (ID INTEGER)");
        // With autocommit off the CREATE TABLE sits in an open transaction. Without this commit
        // the table would be dropped when the connection closes, and the second open would list
        // nothing.
        conn.Commit();
    }
    // The second open finds the file and keeps what it holds.
    Connection again(params);
    again.Open();
    EXPECT_EQ(again.GetTableNames(), QStringList { "T" });

    // These parameters carry no OpenOrCreate, so a missing file is an error and is not created on
    // the way.
    Connection noFile(FirebirdDb::params(folder.file("YOK.FDB")));
    EXPECT_THROW(noFile.Open(), vz::Error);
    EXPECT_FALSE(QFileInfo::exists(folder.file("YOK.FDB")));
    Connection noName({ "DriverID=FB", "Database=" });
    EXPECT_THROW(noName.Open(), vz::Error);
}

TEST(Connection, FirebirdCreationTakesAnyPathAndRefusesAnExistingFile)
{
    FirebirdDb fb;
    // A quote in the folder's name is part of the path, not the end of the statement's text.
    QDir().mkpath(fb.folder().file("O'Brien Şube"));
    const QString quotedPath = fb.folder().file("O'Brien Şube/VESKORA.FDB");
    db::createFirebirdDatabase(quotedPath, "SYSDBA", "x");
    Connection conn(FirebirdDb::params(quotedPath));
    conn.Open();
    // A new Firebird database already holds its system tables, so an empty list shows that
    // GetTableNames leaves those out.
    EXPECT_TRUE(conn.GetTableNames().isEmpty());

    EXPECT_THROW(db::createFirebirdDatabase(fb.path(), "SYSDBA", "x"), vz::Error);
    // b.fdb does not exist yet, so what is refused here is the character set, which is more than a
    // single word.
    EXPECT_THROW(db::createFirebirdDatabase(fb.folder().file("b.fdb"), "SYSDBA", "x", 4096, "WIN1254 x"), vz::Error);
}

TEST(Connection, FirebirdTransactionsCommitAndRollBack)
{
    FirebirdDb fb;
    Connection& conn = fb.conn();
    conn.ExecSQL("CREATE TABLE T (ID INTEGER)");
    Query count(&conn);
    // Runs the count afresh on each call, in whatever transaction state the connection is in. The
    // expected values go 0 (row 1 rolled back), 1 (row 2 committed), 2 (row 3 on its own), 2 (row
    // 4 rolled back), 3 (row 5 committed) and 3 (row 6 dropped by Close).
    auto rows = [&] {
        count.Open("SELECT COUNT(*) FROM T");
        return count.Fields(0).AsInteger();
    };

    conn.StartTransaction();
    EXPECT_TRUE(conn.InTransaction());
    conn.ExecSQL("INSERT INTO T VALUES (1)");
    conn.Rollback();
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(rows(), 0);

    conn.StartTransaction();
    conn.ExecSQL("INSERT INTO T VALUES (2)");
    conn.Commit();
    EXPECT_EQ(rows(), 1);

    // Outside a transaction every statement commits on its own.
    conn.ExecSQL("INSERT INTO T VALUES (3)");
    // With no transaction open, Rollback neither throws nor undoes anything: row 3 is already
    // committed.
    conn.Rollback();
    EXPECT_EQ(rows(), 2);

    // With autocommit off the first statement opens a transaction that only Commit ends.
    conn.SetAutoCommit(false);
    conn.ExecSQL("INSERT INTO T VALUES (4)");
    EXPECT_TRUE(conn.InTransaction());
    conn.Rollback();
    EXPECT_EQ(rows(), 2);
    conn.ExecSQL("INSERT INTO T VALUES (5)");
    conn.Commit();
    // Switched back only after the commit, so the count of 3 does not depend on what the switch
    // does with open work.
    conn.SetAutoCommit(true);
    EXPECT_EQ(rows(), 3);

    // Closing drops work that was never committed.
    conn.StartTransaction();
    conn.ExecSQL("INSERT INTO T VALUES (6)");
    conn.Close();
    conn.Open();
    // The same Query object works again after its connection was closed and reopened, because
    // rows() opens it anew with the full text.
    EXPECT_EQ(rows(), 3);
}

TEST(Connection, ErrorsCarryTheEngineText)
{
    FirebirdDb fb;
    try {
        fb.conn().ExecSQL("SELECT * FROM NOSUCHTABLE");
        FAIL();
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().contains("NOSUCHTABLE")) << e.Message().toStdString();
    }
}

TEST(Connection, BelongsToTheThreadThatOpenedIt)
{
    FirebirdDb fb;
    // Made here, opened and used by a worker: the worker owns it.
    Connection forWorker(FirebirdDb::params(fb.path()));
    // Starts with a text that counts as failure, so a worker that never reaches the clear() below
    // cannot pass for a success.
    QString workerFailure = "not run";
    QThread* w = QThread::create([&] {
        try {
            forWorker.Open();
            forWorker.ExecSQL("CREATE TABLE W (ID INTEGER)");
            workerFailure.clear();
        } catch (const vz::Error& e) {
            workerFailure = e.Message();
        }
    });
    w->start();
    w->wait();
    delete w;
    EXPECT_EQ(workerFailure, "");
    // Ownership comes from Open, not from the constructor, and it outlasts the worker: the thread
    // that made the object is refused even after the owning thread has ended.
    EXPECT_THROW(forWorker.ExecSQL("DROP TABLE W"), vz::Error);

    bool refused = false;
    QThread* t = QThread::create([&] {
        try {
            // The statement itself is valid, so the calling thread is the one reason for an error.
            // It is caught inside the thread because an exception that leaves a thread function
            // ends the process.
            fb.conn().ExecSQL("SELECT 1 FROM RDB$DATABASE");
        } catch (const vz::Error&) {
            refused = true;
        }
    });
    t->start();
    t->wait();
    delete t;
    EXPECT_TRUE(refused);
}

TEST(Query, FetchesAllRowsWithTypedFields)
{
    FirebirdDb fb;
    Connection& conn = fb.conn();
    conn.ExecSQL("CREATE TABLE T (ID INTEGER, AD VARCHAR(20) CHARACTER SET WIN1254 COLLATE PXW_TURK, "
                 "NOTLAR BLOB SUB_TYPE TEXT SEGMENT SIZE 5 CHARACTER SET WIN1254 COLLATE PXW_TURK, "
                 "TUTAR DECIMAL(18, 4), TARIH TIMESTAMP, BUYUK BIGINT)");
    conn.ExecSQL("INSERT INTO T VALUES (1, 'Şişli ığüöç', 'uzun ĞÜŞİ', 12.3456, '2024-03-05 09:05:07', 5000000000)");
    // Bound names match the placeholders whatever their case, as "Tutar" does for :tutar. NOTLAR
    // gets a null QString, which reads back as "" further down.
    conn.ExecSQL("INSERT INTO T VALUES (:id, :ad, :notlar, :tutar, :tarih, NULL)",
        { { "ID", 2 }, { "AD", "O'Brien" }, { "NOTLAR", QString() }, { "Tutar", 1.5 },
            { "TARIH", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)) } });

    Query q(&conn);
    q.Open("SELECT * FROM T ORDER BY ID");
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("AD").AsString(), "Şişli ığüöç");
    EXPECT_EQ(q.FieldByName("NOTLAR").AsString(), "uzun ĞÜŞİ");
    EXPECT_DOUBLE_EQ(q.FieldByName("TUTAR").AsFloat(), 12.3456);
    EXPECT_EQ(q.FieldByName("TARIH").AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)));
    // 5000000000 does not fit in 32 bits, hence AsLargeInt and a BIGINT column.
    EXPECT_EQ(q.FieldByName("BUYUK").AsLargeInt(), 5000000000LL);
    EXPECT_EQ(q.FieldByName("TARIH").DataType(), ftDateTime);
    q.Next();
    EXPECT_EQ(q.FieldByName("AD").AsString(), "O'Brien");
    EXPECT_TRUE(q.FieldByName("BUYUK").IsNull());
    // A NULL reads as 0 or as "" through the typed getters; only IsNull tells it from a real zero
    // or an empty text.
    EXPECT_EQ(q.FieldByName("BUYUK").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("NOTLAR").AsString(), "");
    // Standing on the last row is not yet the end. Eof turns true only when Next steps beyond it,
    // and RecNo then stays at 2, so a loop of "while not Eof, then Next" visits both rows.
    EXPECT_FALSE(q.Eof());
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecNo(), 2);
    q.First();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
    EXPECT_THROW(q.FieldByName("YOK"), vz::Error);
    EXPECT_FALSE(q.FindField("YOK").has_value());

    // Named parameters, any letter case, used twice; an unbound one is NULL.
    q.SetSQL("SELECT COUNT(*) AS SAYAC FROM T WHERE ID = :Id OR ID = :ID + 10 OR AD = :AD");
    // A name used twice is listed once, in the spelling and at the place of its first use.
    EXPECT_EQ(q.ParamNames(), (QStringList { "Id", "AD" }));
    q.ParamByName("id").SetAsInteger(2);
    q.Open();
    // Only :Id is bound, to 2. ID = 2 matches one row, ID = 12 none, and AD = NULL is never true
    // in SQL, so the count is 1.
    EXPECT_EQ(q.FieldByName("SAYAC").AsInteger(), 1);
    EXPECT_THROW(q.ParamByName("YOK"), vz::Error);

    q.Open("SELECT * FROM T WHERE ID < 0");
    // An empty result is still an open one: the cursor is at the end at once, RecNo is 0, and a
    // known field reads as NULL where an unknown name would throw.
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecNo(), 0);
    EXPECT_TRUE(q.FieldByName("AD").IsNull());

    EXPECT_EQ(q.ExecSQL("UPDATE T SET AD = 'x' WHERE ID > 0"), 2);
    // Open insists on a statement that yields a result, which a plain UPDATE does not; ExecSQL is
    // the call for that and returns the number of rows changed. A failed Open leaves the query
    // inactive.
    EXPECT_THROW(q.Open("UPDATE T SET AD = 'y'"), vz::Error);
    EXPECT_THROW(q.Open("SELECT * FROM YOK"), vz::Error);
    EXPECT_FALSE(q.Active());
}

TEST(Query, LeavesProcedureVariablesAloneWhenNothingIsBound)
{
    FirebirdDb fb;
    Query q(&fb.conn());
    // Inside the body :rval and :iskonto are the procedure's own variables, written just like
    // named parameters. With nothing bound the text must reach the engine with them intact, or the
    // procedure could not be created.
    q.ExecSQL("CREATE OR ALTER PROCEDURE ISKONTODUS (rval DECIMAL(18,4), iskonto DECIMAL(18,4)) "
              "RETURNS (res DECIMAL(18,4)) AS BEGIN res = :rval; IF (:iskonto <> 0) THEN "
              "res = :rval - ((:rval * :iskonto) / 100.0000); SUSPEND; END");
    q.Open("SELECT res FROM ISKONTODUS(200, 10)");
    // 200 - (200 * 10) / 100 = 180. The SUSPEND in the procedure is what lets a SELECT read from
    // it.
    EXPECT_DOUBLE_EQ(q.Fields(0).AsFloat(), 180.0);
}

// A statement that answers one row without a cursor (INSERT ... RETURNING, EXECUTE PROCEDURE) gives
// that row once, bound or not.
TEST(Query, SingletonResultsGiveOneRow)
{
    FirebirdDb fb;
    fb.conn().ExecSQL("CREATE TABLE T (ID INTEGER GENERATED BY DEFAULT AS IDENTITY, S VARCHAR(10))");
    fb.conn().ExecSQL("CREATE PROCEDURE TWICE (V INTEGER) RETURNS (R INTEGER) AS BEGIN R = V * 2; END");
    Query q(&fb.conn());
    q.Open("INSERT INTO T (S) VALUES ('a') RETURNING ID");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
    q.SetSQL("INSERT INTO T (S) VALUES (:S) RETURNING ID, S");
    q.SetParam("S", "b");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("S").AsString(), "b");
    q.Open("EXECUTE PROCEDURE TWICE(21)");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0).AsInteger(), 42);
    q.Open("SELECT ID FROM T ORDER BY ID");
    // Two rows after two INSERTs opened as queries: fetching the RETURNING row did not run either
    // statement a second time.
    EXPECT_EQ(q.RecordCount(), 2);
}

// A list read through a row sink is handed over row by row and not kept; a singleton answer comes once.
TEST(Query, RowSinkTakesEveryRowAndKeepsNone)
{
    FirebirdDb fb;
    fb.conn().ExecSQL("CREATE TABLE T (ID INTEGER, AD VARCHAR(10))");
    fb.conn().ExecSQL("CREATE PROCEDURE TWICE (V INTEGER) RETURNS (R INTEGER) AS BEGIN R = V * 2; END");
    for (int i = 1; i <= 3; ++i)
        fb.conn().ExecSQL("INSERT INTO T VALUES (:I, :A)", { { "I", i }, { "A", QStringLiteral("Ş%1").arg(i) } });
    Query q(&fb.conn());
    QStringList seen;
    // The sink gets the values in column order and joins them, so row (1, "Ş1") is seen as "1Ş1".
    // It stays set across later Opens, which is why the list is cleared between them.
    q.SetRowSink([&](const QVector<QVariant>& row) {
        QString text;
        for (const QVariant& v : row)
            text += v.toString();
        seen << text;
    });
    q.Open("SELECT ID, AD FROM T ORDER BY ID");
    EXPECT_EQ(seen, QStringList({ "1Ş1", "2Ş2", "3Ş3" }));
    // The rows went to the sink, so the query itself holds none, yet the column names remain
    // available.
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.FieldNames(), QStringList({ "ID", "AD" }));
    seen.clear();
    q.Open("EXECUTE PROCEDURE TWICE(21)");
    EXPECT_EQ(seen, QStringList({ "42" }));
    EXPECT_THROW(q.Open("SELECT * FROM YOK"), vz::Error);

    // An empty function takes the sink away, and rows are kept in the query again.
    q.SetRowSink({});
    q.Open("SELECT ID FROM T");
    EXPECT_EQ(q.RecordCount(), 3);
}

TEST(Query, OutlivingItsConnectionIsSafe)
{
    // Held by pointer so that the fixture and its connection can be destroyed while the query is
    // still in scope.
    auto fb = std::make_unique<FirebirdDb>();
    Query q(&fb->conn());
    q.Open("SELECT 1 AS X FROM RDB$DATABASE");
    fb.reset();
    EXPECT_FALSE(q.Active());
    // The dying connection detaches its queries: the pointer becomes null rather than dangling,
    // and a later Open reports an error.
    EXPECT_EQ(q.GetConnection(), nullptr);
    EXPECT_THROW(q.Open(), vz::Error);
}

TEST(Connection, FirebirdParamsMapOntoTheQtDriver)
{
    TempFolder folder;
    const QString path = folder.file("VESKORA.FDB");
    // A named server with a network protocol: the file is the server's, so nothing is created here.
    Connection remote({ "DriverID=FB", "Server=127.0.0.1", "Port=1", "Protocol=TCPIP", "Database=" + path,
        "user_Name=SYSDBA", "password=x", "CharacterSet=WIN1254", "OpenMode=OpenOrCreate" });
    EXPECT_THROW(remote.Open(), vz::Error);
    EXPECT_FALSE(QFileInfo::exists(path));
    // The Qt settings can still be read after the failed Open, which lets the mapping be checked
    // without any server.
    EXPECT_EQ(remote.Database().hostName(), "127.0.0.1");
    EXPECT_EQ(remote.Database().port(), 1);
    EXPECT_EQ(remote.Database().databaseName(), path);

    FirebirdDb fb;
    EXPECT_EQ(fb.conn().Database().driverName(), "QIBASE");
    // An empty host name makes the Firebird client open the file directly instead of going through
    // a server.
    EXPECT_EQ(fb.conn().Database().hostName(), "");
    EXPECT_EQ(fb.conn().Database().databaseName(), fb.path());
    EXPECT_EQ(fb.conn().Database().connectOptions(), "ISC_DPB_LC_CTYPE=UTF8");

    // Settings words that would add connect options of their own are refused.
    QStringList hostile = FirebirdDb::params(fb.path());
    // Qt separates connect options with semicolons, so this value would add an option of its own.
    // The replacement changes nothing unless the fixture's parameters hold exactly
    // "CharacterSet=WIN1254"; if that text changes there, it must change here too.
    hostile.replaceInStrings("CharacterSet=WIN1254", "CharacterSet=WIN1254;ISC_DPB_SQL_ROLE_NAME=RDB$ADMIN");
    Connection refused(hostile);
    EXPECT_THROW(refused.Open(), vz::Error);
}

// The sender thread opens its own connection on the till's file: both see each other's committed rows.
TEST(Connection, TwoConnectionsOnOneFileFromTwoThreads)
{
    FirebirdDb fb;
    fb.conn().ExecSQL("CREATE TABLE T (ID INTEGER)");
    fb.conn().ExecSQL("INSERT INTO T VALUES (1)");
    // No real count is negative, so -1 shows that the worker never got its result.
    int seen = -1;
    QString failure;
    QThread* t = QThread::create([&] {
        try {
            // Made, opened and destroyed inside the worker, since a connection may be used only by
            // the thread that opened it.
            Connection own(FirebirdDb::params(fb.path()));
            own.Open();
            Query q(&own);
            q.Open("SELECT COUNT(*) FROM T");
            seen = q.Fields(0).AsInteger();
            own.StartTransaction();
            own.ExecSQL("INSERT INTO T VALUES (2)");
            own.Commit();
        } catch (const vz::Error& e) {
            failure = e.Message();
        }
    });
    t->start();
    t->wait();
    delete t;
    EXPECT_EQ(failure, "");
    EXPECT_EQ(seen, 1);
    Query q(&fb.conn());
    q.Open("SELECT COUNT(*) FROM T");
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
}

// An index over a text wider than a page can hold a key of is refused only when the work is committed.
TEST(Connection, AFailedCommitIsAnError)
{
    FirebirdDb fb;
    Connection& conn = fb.conn();
    conn.ExecSQL("CREATE TABLE T (ID INTEGER, A VARCHAR(2000) CHARACTER SET WIN1254 COLLATE PXW_TURK, "
                 "B VARCHAR(2000) CHARACTER SET WIN1254 COLLATE PXW_TURK, "
                 "C VARCHAR(2000) CHARACTER SET WIN1254 COLLATE PXW_TURK)");
    // Gives the error's text, or "saved" when nothing was thrown. Both returns must have the same
    // type for the lambda's result to be deduced, hence the QStringLiteral.
    const auto refused = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const vz::Error& e) {
            return e.Message();
        }
        return QStringLiteral("saved");
    };

    // In an explicit transaction the commit says the work was not saved.
    conn.StartTransaction();
    // This statement passes without an error, because Firebird builds the index at commit. Each
    // case below uses a column of its own, so one refusal cannot influence the next.
    conn.ExecSQL("CREATE INDEX T_A ON T(A)");
    EXPECT_TRUE(refused([&] { conn.Commit(); }).startsWith("İşlem kaydedilemedi: "));
    // A failed commit still ends the transaction, so the next statement starts outside one and
    // commits on its own.
    EXPECT_FALSE(conn.InTransaction());

    // A statement that commits on its own raises the commit's error, run by the connection or by a query.
    EXPECT_TRUE(refused([&] { conn.ExecSQL("CREATE INDEX T_B ON T(B)"); }).startsWith("İşlem kaydedilemedi: "));
    Query query(&conn);
    EXPECT_TRUE(refused([&] { query.ExecSQL("CREATE INDEX T_C ON T(C)"); }).startsWith("İşlem kaydedilemedi: "));
}

#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QSqlQuery;
class QThread;

namespace db {

class Query;

// A database connection defined by parameter lines ("DriverID=FB", "Database=...", "user_Name=...", ...).
// "DriverID" selects the Qt driver: FB -> QIBASE (embedded when no server is named), MSSQL -> QODBC
// through FreeTDS, SQLite -> QSQLITE. Each object owns one uniquely named Qt connection, removed when
// the object is destroyed; the Qt connection belongs to the thread that first opens it, and use from
// any other thread raises vz::Error.
class Connection
{
public:
    Connection();
    explicit Connection(const QStringList& params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The definition. Keys are matched without regard to letter case; a line without "=" is a key alone.
    const QStringList& Params() const { return m_params; }
    void SetParams(const QStringList& params);
    void ClearParams() { SetParams({}); }
    void AddParam(const QString& line);
    QString ParamValue(const QString& key) const;

    // "FB", "MSSQL", "SQLite" as the definition names it; empty before one is set.
    QString DriverName() const { return ParamValue(QStringLiteral("DriverID")); }
    // The Qt driver that the definition maps to; raises vz::Error for an unknown driver id.
    QString QtDriverName() const;
    // The ODBC connection text for an MSSQL definition: every value brace-quoted, so that no
    // value can add a key of its own.
    QString OdbcConnectionString() const;

    // Opens the connection (see the class comment for the mapping). For Firebird, "OpenMode=OpenOrCreate"
    // creates a missing local file first ("PAGE_SIZE", default 4096, and "CharacterSet" give its page
    // size and character set); the client always talks UTF-8 with the engine. Raises vz::Error.
    void Open();
    void Close();
    bool Connected() const;
    void SetConnected(bool on) { on ? Open() : Close(); }

    // Runs one statement and answers the number of rows it changed (-1 when the driver cannot tell).
    // Named parameters (":NAME") take their values from `params`.
    int ExecSQL(const QString& sql, const QVariantMap& params = {});
    // Names of the tables (and views) of the database, as the server stores them.
    QStringList GetTableNames(bool withViews = true) const;

    // Transactions. Outside an explicit transaction every statement commits on its own unless
    // autocommit is off ("AUTOCOMMIT=FALSE" in the definition, or SetAutoCommit(false)); then the
    // first statement opens a transaction that stays open until Commit or Rollback. Starting while a
    // transaction is open keeps that one; Close rolls back what was never committed.
    void StartTransaction();
    void Commit();
    void Rollback();
    // A transaction whose connection was lost counts as open until it is rolled back (or its commit
    // fails): until then every statement on the connection raises vz::ConnectionLost, so nothing meant
    // for that transaction commits on its own on the new attachment.
    bool InTransaction() const { return m_inTransaction || m_transactionLost; }
    bool AutoCommit() const { return m_autoCommit; }
    void SetAutoCommit(bool on) { m_autoCommit = on; }

    QString ConnectionName() const { return m_name; }
    // The Qt connection; raises vz::Error when called from another thread than the one that opened it.
    QSqlDatabase Database() const;

    // Called by every statement before it runs: checks the connection and opens the implicit
    // transaction when autocommit is off.
    void BeforeStatement();

    // Runs `statement`, one whole run of `sql` (BeforeStatement and its own transaction included), and
    // answers what it answers. A table made alone on Firebird that the engine refused, or that landed on a
    // relation number a killed creation left dead, is made again past that number (RelationNumbers.h), a few
    // times at most. On the good path a keyed table runs alone; a table without a key is followed by one read of
    // its page rows; a view, and a creation first in a transaction of the caller's, are preceded by a look for
    // dead numbers instead.
    int RunStatement(const QString& sql, const std::function<int()>& statement);

    // A bound on how long one statement may run on a Firebird connection (0: none). A statement still
    // running after it, in practice one waiting for a record another transaction holds, is cancelled
    // and raises a Turkish error that says so; its transaction can then be rolled back as usual.
    void SetStatementBound(int ms) { m_statementBoundMs = ms; }
    int StatementBound() const { return m_statementBoundMs; }

    // Counts the attachments this object has made. Rows the database keeps per connection (global
    // temporary tables, "#" tables) belong to one of them and are gone once the count changes.
    quint64 Generation() const { return m_generation; }

    // Drops the attachment and makes a new one with the same definition. A Firebird attachment is
    // aborted first, so that the engine rolls back a transaction the driver may have lost track of and
    // lets go of its record locks. Raises vz::Error when the new attachment cannot be made; a database
    // file that is missing then is reported, never created anew.
    void Reconnect();

    // Wraps one run of a statement on this connection: bounds it (SetStatementBound) and turns its
    // failure into the error to raise (Failed): the Turkish lock-wait error for a cancelled statement,
    // vz::ConnectionLost, after one attempt to attach again, when the connection is gone.
    class StatementRun
    {
    public:
        explicit StatementRun(Connection& connection);
        ~StatementRun();
        StatementRun(const StatementRun&) = delete;
        StatementRun& operator=(const StatementRun&) = delete;
        // Ends the run as failed with the driver's error and raises what the caller should see.
        [[noreturn]] void Failed(const QSqlError& error);

    private:
        bool finish();
        Connection& m_connection;
        quint64 m_watch = 0;
        bool m_finished = false;
    };

    // Destroys a query of this layer's own, unless it failed because the connection is gone.
    static void LetGoOfQuery(std::unique_ptr<QSqlQuery> query, const QSqlError& error);
    // The engine's words for a driver error (the driver's where the engine gave none), a full disk explained.
    static QString ErrorText(const QSqlError& error);
    // Whether a driver error says the connection to the database is gone.
    static bool IsConnectionGone(const QSqlError& error);

    // The Firebird driver commits a statement that runs outside a transaction only after answering it
    // as done, and drops that commit's error (an index that cannot be built fails only there). Such a
    // statement runs in a transaction of the connection's own instead: BeginOwnTransaction answers
    // whether it started one, EndOwnTransaction commits it (raising "İşlem kaydedilemedi" when the
    // engine refuses) or, after a failed statement, rolls it back.
    bool BeginOwnTransaction();
    void EndOwnTransaction(bool started, bool statementOk);

private:
    friend class Query;
    void attach(Query* q) { m_queries.insert(q); }
    void detach(Query* q) { m_queries.remove(q); }
    void openFirebird(QSqlDatabase& db);
    void openOdbc(QSqlDatabase& db);
    void openSqlite(QSqlDatabase& db);
    void closeQueries();
    [[noreturn]] void fail(const QString& what, const QString& detail) const;
    // Raises vz::ConnectionLost for `detail`, after trying once to attach again.
    [[noreturn]] void connectionGone(const QString& what, const QString& detail);
    // Raises vz::ConnectionLost while a lost transaction is not rolled back yet.
    void checkTransactionLost() const;
    // Whether the database is reached over the network (a server), not as a file of this computer.
    bool overNetwork() const;
    // Closes and opens again; `abort` first ends the attachment in the engine (see Reconnect).
    void reopen(bool abort);
    // The engine's handle of a Firebird attachment, 0 for other drivers or when closed.
    unsigned int firebirdHandle() const;
    int execOnce(const QString& sql, const QVariantMap& params);
    // Steps the attachment past the dead relation numbers ahead; whether there were new ones.
    bool stepPastDeadNumbers();
    // Tries of one creation: each further one follows a dead number stepped past.
    static constexpr int kCreationTries = 8;

    QString m_name;
    QThread* m_thread = nullptr;
    QStringList m_params;
    QString m_qtDriver;
    bool m_autoCommit = true;
    bool m_inTransaction = false;
    bool m_ownTransaction = false;
    bool m_transactionLost = false;
    int m_statementBoundMs = 0;
    quint64 m_generation = 0;
    // The attachment is being made anew, or was lost and could not be made again (the next statement
    // tries once more); either way it goes back to the database it had and never creates one.
    bool m_lost = false;
    QSet<Query*> m_queries;
    // A statement ran in the open transaction.
    bool m_transactionUsed = false;
    // Relation numbers the attachment of m_passedGeneration skips.
    QSet<int> m_passedRelations;
    quint64 m_passedGeneration = 0;
};

} // namespace db

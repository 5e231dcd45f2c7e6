#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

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
    bool InTransaction() const { return m_inTransaction; }
    bool AutoCommit() const { return m_autoCommit; }
    void SetAutoCommit(bool on) { m_autoCommit = on; }

    QString ConnectionName() const { return m_name; }
    // The Qt connection; raises vz::Error when called from another thread than the one that opened it.
    QSqlDatabase Database() const;

    // Called by every statement before it runs: checks the connection and opens the implicit
    // transaction when autocommit is off.
    void BeforeStatement();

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

    QString m_name;
    QThread* m_thread = nullptr;
    QStringList m_params;
    QString m_qtDriver;
    bool m_autoCommit = true;
    bool m_inTransaction = false;
    QSet<Query*> m_queries;
};

} // namespace db

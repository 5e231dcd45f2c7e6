#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {
class Connection;
class Query;
} // namespace db

namespace setup {

// The setup wizard's own small data module: the connection to the embedded database file and a
// few query operations with a failure trail in HATALI.SQL. Independent of the back-office modules.
class TDM
{
public:
    // `programFolder` empty: the folder of the running program.
    explicit TDM(const QString& programFolder = QString());
    virtual ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    db::Connection& conn() { return *m_conn; }
    db::Query& tempQ() { return *m_tempQ; }
    const QString& FExeDir() const { return m_exeDir; }

    // Opens the database file `N` in-process, creating it (page size 4096, WIN1254) when missing.
    void connectToFB(const QString& N);

    // A new query on the connection, owned by the module.
    db::Query* CreateQ();
    void closeQ(db::Query* Q);
    void querySQL(db::Query* Q, const QString& SQL);

    virtual void openQuery(const QString& SQL, db::Query* Qry);
    // Opens a result set (openExecute) or executes one statement. A failed open rolls back, leaves the
    // statement in HATALI.SQL and raises; a failed execute leaves "-- <message>" and the statement there
    // and raises too, so no caller takes a failure for success.
    virtual void ExecQuery(const QString& SQLStr, bool openExecute, db::Query* AQuery);

    // First column of the first row, or the default of that column's type when there is no row or a null.
    QVariant GetDBValue(const QString& SQL, db::Query* Q);

    bool FBTableExists(const QString& TName);
    bool FBIndexExists(const QString& IxName);

    // The trail file of failed statements.
    QString failureFile() const { return m_exeDir + QStringLiteral("HATALI.SQL"); }

private:
    void writeFailure(const QStringList& lines) const;
    int countOf(const QString& sql);

    QString m_exeDir;
    std::unique_ptr<db::Connection> m_conn;
    std::unique_ptr<db::Query> m_tempQ;
    std::vector<std::unique_ptr<db::Query>> m_queries;
};

} // namespace setup

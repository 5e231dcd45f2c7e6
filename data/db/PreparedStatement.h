#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

namespace db {

class Connection;

// A statement prepared once and run many times with new values, for bulk writes. QIBASE ties a
// prepared statement to the transaction current when it first runs: make it inside the transaction
// that runs it and drop it before that transaction ends.
class PreparedStatement
{
public:
    // ":NAME" parameters become positional in order of use. Raises vz::Error when preparing fails.
    PreparedStatement(Connection& connection, const QString& sql);

    // Parameter names in the order their values are bound (a name used twice appears twice).
    const QStringList& Names() const { return m_names; }
    // Runs the statement with one value per entry of Names(); raises vz::Error with the engine's text.
    void Exec(const QVariantList& values);

private:
    Connection& m_connection;
    QSqlQuery m_query;
    QStringList m_names;
};

} // namespace db

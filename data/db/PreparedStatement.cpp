/*
 * Prepares a statement once on the connection's database, with named parameters rewritten as
 * positional ones, then binds a fresh list of values by index on each run.
 */
#include "data/db/PreparedStatement.h"

#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/SqlText.h"

#include <QSqlError>

namespace db {

PreparedStatement::PreparedStatement(Connection& connection, const QString& sql)
    : m_connection(connection)
{
    m_connection.BeforeStatement();
    m_query = QSqlQuery(m_connection.Database());
    const PositionalSql positional = toPositional(sql);
    m_names = positional.names;
    if (!m_query.prepare(positional.text))
        throw vz::Error(Connection::ErrorText(m_query.lastError()));
}

void PreparedStatement::Exec(const QVariantList& values)
{
    m_connection.BeforeStatement();
    // When `values` is shorter than the names, value(i) gives an invalid QVariant for the rest;
    // surplus values are ignored.
    for (int i = 0; i < m_names.size(); ++i)
        m_query.bindValue(i, values.value(i));
    Connection::StatementRun run(m_connection);
    if (!m_query.exec())
        run.Failed(m_query.lastError());
}

} // namespace db

#include "schema/SqlExec.h"

#include "data/Error.h"

#include <QSqlError>
#include <QSqlQuery>

namespace schema {

namespace {
QString engineText(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}
} // namespace

void execSQL(QSqlDatabase& conn, const QString& sql)
{
    QSqlQuery query(conn);
    if (!query.exec(sql))
        throw vz::Error(engineText(query.lastError()));
}

bool tryExecSQL(QSqlDatabase& conn, const QString& sql)
{
    QSqlQuery query(conn);
    return query.exec(sql);
}

DdlBatch::DdlBatch(QSqlDatabase& conn)
    : m_conn(conn)
{
    // transaction() is refused while the caller holds a transaction of its own: the statements then join it.
    m_open = m_conn.transaction();
}

DdlBatch::~DdlBatch()
{
    if (m_open && !m_conn.commit())
        m_conn.rollback();
}

void DdlBatch::commit()
{
    if (!m_open)
        return;
    m_open = false;
    if (!m_conn.commit()) {
        const QSqlError error = m_conn.lastError();
        m_conn.rollback();
        throw vz::Error(engineText(error));
    }
}

} // namespace schema

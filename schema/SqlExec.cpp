/*
 * Runs single statements that are allowed to fail, and groups many statements into one transaction
 * that DdlBatch ends only if it started it.
 */
#include "schema/SqlExec.h"

#include "data/Error.h"

namespace schema {

bool tryExecSQL(db::Connection& conn, const QString& sql)
{
    try {
        conn.ExecSQL(sql);
        return true;
    } catch (const vz::Error&) {
        return false;
    }
}

DdlBatch::DdlBatch(db::Connection& conn)
    : m_conn(conn)
{
    if (m_conn.AutoCommit() && !m_conn.InTransaction()) {
        m_conn.StartTransaction();
        m_open = true;
    }
}

DdlBatch::~DdlBatch()
{
    if (!m_open)
        return;
    try {
        m_conn.Commit();
    } catch (const vz::Error&) {
        // A destructor must not throw, so a failed commit is rolled back silently here.
        try {
            m_conn.Rollback();
        } catch (const vz::Error&) {
        }
    }
}

void DdlBatch::commit()
{
    if (!m_open)
        return;
    // Cleared before the commit, so the destructor does not commit again after a failure has been
    // rolled back and rethrown.
    m_open = false;
    try {
        m_conn.Commit();
    } catch (const vz::Error&) {
        try {
            m_conn.Rollback();
        } catch (const vz::Error&) {
        }
        throw;
    }
}

} // namespace schema

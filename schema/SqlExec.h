#pragma once

#include <QSqlDatabase>
#include <QString>

namespace schema {

// Executes one statement; an engine error is raised as vz::Error with the engine's text.
void execSQL(QSqlDatabase& conn, const QString& sql);
// Executes one statement and tells whether it succeeded; the error is dropped.
bool tryExecSQL(QSqlDatabase& conn, const QString& sql);

// Runs a build of many DDL statements in one transaction instead of one commit per statement, which is what
// makes a catalogue build slow. Starts a transaction only when the connection has none of its own; commit()
// ends it, and a batch left without commit() is committed too, so that what was created before an error stays
// in the database as it would with a commit per statement.
class DdlBatch
{
public:
    explicit DdlBatch(QSqlDatabase& conn);
    ~DdlBatch();
    DdlBatch(const DdlBatch&) = delete;
    DdlBatch& operator=(const DdlBatch&) = delete;

    // Commits the batch; raises vz::Error when the engine refuses the commit.
    void commit();

private:
    QSqlDatabase& m_conn;
    bool m_open = false;
};

} // namespace schema

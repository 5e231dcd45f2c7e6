#pragma once

#include "data/db/Connection.h"

#include <QString>

namespace schema {

// Executes one statement and tells whether it succeeded; the engine's error is dropped.
bool tryExecSQL(db::Connection& conn, const QString& sql);

// Runs a build of many DDL statements in one transaction instead of one commit per statement, which is what
// makes a catalogue build slow. Starts a transaction only on a connection that would otherwise commit every
// statement on its own; a caller's open transaction (or its autocommit-off mode) is left to the caller.
// commit() ends the batch; a batch left without commit() is committed too, so that what was created before an
// error stays in the database as it would with a commit per statement.
class DdlBatch
{
public:
    explicit DdlBatch(db::Connection& conn);
    ~DdlBatch();
    DdlBatch(const DdlBatch&) = delete;
    DdlBatch& operator=(const DdlBatch&) = delete;

    // Commits the batch; raises vz::Error when the engine refuses the commit.
    void commit();

private:
    db::Connection& m_conn;
    bool m_open = false;
};

} // namespace schema

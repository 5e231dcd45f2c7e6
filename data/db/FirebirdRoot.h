#pragma once

#include <QString>

namespace db {

// The suite's own Firebird root and lock folders. The engine's default server mode locks a database
// file to one process, and its default lock folder belongs to whoever created it first; so before the
// client library is used, every program points `FIREBIRD` at a root of its own whose firebird.conf
// sets `ServerMode = SuperClassic` (the till, its sender thread, the update program and the wizard
// then share one VESKORA.FDB) and `FIREBIRD_LOCK` at a lock folder of its own.
//
// Both live in a folder of the running user (the runtime folder, or the temporary folder with the
// user id in its name, mode 0700); the root is made anew at every start from the engine files of
// the installed Firebird. Processes of one user share the folders; another system user gets its own.
//
// Call before the first use of the client library; later calls answer at once. Connection and the
// database creation functions call it themselves. Raises vz::Error with a Turkish message when the
// folders cannot be made or no Firebird installation is found.
void prepareFirebirdRoot();

// The folders that prepareFirebirdRoot set (empty before it ran).
QString firebirdRootFolder();
QString firebirdLockFolder();

} // namespace db

#pragma once

#include "data/db/LockFolder.h"

#include <QString>

namespace db {

// The suite's own Firebird root. The engine's default server mode locks a database file to one
// process; so before the client library is used, every program points the library at a root of its own
// whose firebird.conf sets `ServerMode = SuperClassic` (the till, its sender thread, the update program
// and the wizard then share one VESKORA.FDB).
//
// The root lives in a folder of the running user (the runtime folder, or the temporary folder with the
// user id in its name, mode 0700) and is made anew at every start from the engine files of the installed
// Firebird; it holds configuration only. The engine's lock folder is not the user's but the database
// file's (LockFolder.h). Neither is put in the environment (`FIREBIRD`, `FIREBIRD_LOCK` stay as they were):
// a child started from a program keeps the system's engine, which cannot open a file the suite has open;
// the engine's tools get both through firebirdToolEnvironment().
//
// Call before the first use of the client library; later calls answer at once. Connection and the
// database creation functions call it themselves. Raises vz::Error with a Turkish message when the
// folders cannot be made or no Firebird installation is found.
void prepareFirebirdRoot();

// The root that prepareFirebirdRoot set (empty before it ran).
QString firebirdRootFolder();

// The engine's lock folder between attaches: a folder of the user's own beside the root. The engine makes
// some shared files outside an attach too (trace and user-mapping notices of the process, or while it tears
// a database down); they must not land in a database's lock folder that may be gone by then. No lock table
// is ever made here: every attach sets its database's folder first.
QString firebirdIdleLockFolder();

} // namespace db

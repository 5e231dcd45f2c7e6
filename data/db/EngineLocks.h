#pragma once

#include <QString>
#include <functional>

namespace db {

// The embedded engine keeps what its processes share (lock table, user mapping, monitoring, trace)
// in memory-mapped files of the lock folder, each guarded by a mutex that lives inside the file.
// The engine as the distribution builds it does not learn when the process holding such a mutex
// dies: a program killed at that moment left the mutex taken, and every process that used the
// folder afterwards waited for it for ever. The functions below make that recoverable.

// Called once per process before the first use of the engine: the process keeps a shared lock on a
// file of the lock folder for its lifetime; when nobody else holds one and no engine process holds
// the engine's files, the files left by dead processes are removed so the engine starts afresh.
void claimFirebirdLockFolder(const QString& lockFolder);

// Frees each engine mutex in `lockFolder` whose holder has died, as the engine does itself where the
// system reports a dead holder; the engine then repairs what the dead process left half done. In the
// lock table that includes the signals its processes send each other; after any such repair every living
// process there is signalled once. A mutex held by a living process stays as it is. Answers how many were
// freed.
int releaseDeadEngineLocks(const QString& lockFolder);

// How long an attach or create may take before it is reported as not answering, in milliseconds.
int firebirdResponseBound();
void setFirebirdResponseBound(int ms);

// Runs `work` (an attach or create through the client library on the database `path`) in a thread of
// its own and waits for it at most the bound, freeing locks of dead processes while it waits. Raises
// vz::Error "Veritabanı motoru yanıt vermiyor…" when it does not finish in time; an error of the work
// itself is raised as it is.
void runWithinFirebirdBound(const QString& path, std::function<void()> work);

// Attaches to the local database `path` through the client library and detaches again, within the
// bound: an engine that hangs is reported before the caller's own attach would hang with it. An attach
// that fails is left for the caller's own attach to report.
void probeFirebirdAttach(const QString& path, const QString& user, const QString& password);

} // namespace db

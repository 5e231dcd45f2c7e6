#pragma once

#include <QString>
#include <functional>

namespace db {

// The embedded engine keeps what its processes share (lock table, user mapping, monitoring, trace)
// in memory-mapped files of the lock folder, each guarded by a mutex that lives inside the file.
// The engine as the distribution builds it does not learn when the process holding such a mutex
// dies: a program killed at that moment left the mutex taken, and every process that used the
// folder afterwards waited for it for ever. The functions below make that recoverable.

// Whether this process frees the locks dead programs left in the lock folders: the two-second watch, the
// release at start and the lock table's mend. On unless the settings turn it off ([DATABASE] KILITONARIM=0
// in VESKORA.DAT); the programs set it from there before their first use of a database. Off, nothing in a
// lock folder is touched, and this program counts for the others as one not of the suite.
void setEngineLockRepair(bool on);
bool engineLockRepair();

// Called for each lock folder before the process's engine first uses it; later calls for the same folder
// answer at once. The process keeps a shared lock on a file of the folder for its lifetime; when nobody else
// holds one and no engine process holds the engine's files, the files left by dead processes are removed so
// the engine starts afresh. It also keeps locked, for its lifetime, a liveness file of its own there
// ("veskora-canli-<pid namespace>-<pid>"): only the process's death drops that lock, on any file system and
// in any namespace, and that is how the others know it died. Every claimed folder is watched every two
// seconds for mutexes of dead holders.
void claimFirebirdLockFolder(const QString& lockFolder);

// Frees each engine mutex in `lockFolder` whose holder has died, as the engine does itself where the
// system reports a dead holder; the engine then repairs what the dead process left half done. In the
// lock table that includes the signals its processes send each other; after any such repair every living
// process there is signalled once. A holder is dead only when its thread is gone from this pid namespace (or
// its id now belongs to a process that has nothing of the file) and every user of the lock table (for
// another file: of every lock table of the folder) is known to be of this namespace (a program of the suite
// by its liveness file, or a living process here with the table open); a process of the lock table is dead
// only when it is a program of the suite whose liveness file is no longer locked. Anything in doubt counts as
// alive.
// Acts only on the engine build whose layout this code knows (Firebird 3.0.11 of the distribution on x86-64
// glibc); elsewhere it leaves the files alone and says so once in the log. Answers how many were freed.
int releaseDeadEngineLocks(const QString& lockFolder);

// How long an attach or create may take before it is reported as not answering, in milliseconds.
// Raises the Turkish "Veritabanı motoru yanıt vermiyor…" error for the database `path` that did not open within
// `ms` milliseconds, with what to do.
[[noreturn]] void raiseFirebirdNotAnswering(const QString& path, int ms);

int firebirdResponseBound();
void setFirebirdResponseBound(int ms);

// Runs `work` (an attach or create through the client library on the database `path`) in a thread of
// its own and waits for it at most the bound, freeing locks of dead processes in every claimed lock folder
// while it waits. Raises
// vz::Error "Veritabanı motoru yanıt vermiyor…" when it does not finish in time; an error of the work
// itself is raised as it is.
void runWithinFirebirdBound(const QString& path, std::function<void()> work);

// Attaches to the local database `path` through the client library and detaches again, within the
// bound: an engine that hangs is reported before the caller's own attach would hang with it. An attach
// that fails is left for the caller's own attach to report.
void probeFirebirdAttach(const QString& path, const QString& user, const QString& password);

} // namespace db

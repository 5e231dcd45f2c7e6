#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <memory>

namespace db {

// Two processes that open one database file through two lock tables of the engine do not see each
// other's locks: committed rows get lost and the file is damaged. So the engine's lock folder of a
// database is derived from the file itself, never from the session or the user: every program of the
// suite, whoever runs it and from wherever, meets the others in the same folder.

// The lock folder of the database file `databasePath`: ".veskora-kilit" in the folder of the file's real
// path (links resolved); for a file not made yet, in the real folder it is to be made in. The engine cannot
// use a lock folder whose path has a blank: below such a folder, the nearest folder above without one. One
// lock folder serves every database of a folder (the engine names each file's tables by its device and
// inode), so a database built under a temporary name and renamed beside it keeps its lock folder.
QString firebirdLockFolderFor(const QString& databasePath);

// The engine's unique id of the file `path` (its device and inode, as the engine writes them in the names
// of the file's shared files, e.g. "fb_lock_<id>"); empty when the file is not there.
QString firebirdFileId(const QString& path);

// Makes the lock folder of `databasePath` when it is missing (with the database file's group, set-group-id,
// so that every user who may write the file may use it) and answers it. Raises vz::Error with a Turkish
// message saying which folder cannot be used and what to do.
QString prepareFirebirdLockFolder(const QString& databasePath);

// The environment for the engine's own tools (isql-fb, gfix, gbak) on `databasePath`: this process's
// environment with the suite's engine root (FIREBIRD) and the file's lock folder (FIREBIRD_LOCK).
QProcessEnvironment firebirdToolEnvironment(const QString& databasePath);

// The lock folder of the database this process attached to or created last (empty before the first).
QString firebirdLockFolder();

// Held around every attach and database creation of the client library. The engine keeps its lock-folder
// prefix once per process, so attaches take turns: the scope takes a process-wide mutex and a guard file of
// the lock folder (every attach of the suite on any file of the folder takes turns with it), claims the
// folder once per process, refuses a file that another program holds through another lock table, and sets
// the engine's prefix to the file's lock folder. Raises vz::Error (Turkish) when the folder cannot be used,
// the file is in use through another lock folder, or the turn does not come within the engine's bound.
class FirebirdAttachScope
{
public:
    explicit FirebirdAttachScope(const QString& databasePath);
    ~FirebirdAttachScope();
    FirebirdAttachScope(const FirebirdAttachScope&) = delete;
    FirebirdAttachScope& operator=(const FirebirdAttachScope&) = delete;

private:
    struct Turn;
    std::unique_ptr<Turn> m_turn;
};

} // namespace db

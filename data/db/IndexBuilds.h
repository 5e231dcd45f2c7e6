#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace db {

// While the engine builds an index it marks the index's slot on the table's index root page with the building
// transaction. A program killed during the build leaves that mark. The engine takes it away at the table's next
// row change, but only where the changing transaction started before the dead one was swept: a snapshot
// transaction started after a sweep (the engine's own, every so many transactions, or an administrator's)
// writes the dead transaction's state outside its own list and the program dies, at every change of that table
// from then on. A read-committed transaction takes the mark away safely at any time.

struct IndexRoot
{
    QString table;
    quint16 relationId = 0;
    quint32 page = 0;
};

// Each user table's index root page, as the database `db` lists them; empty when the list cannot be read.
QList<IndexRoot> indexRoots(const QSqlDatabase& db);

// The tables among `roots` whose index root page in the database file `path` carries such a mark. Reads the
// file only, and only a database of the engine's on-disk structure 12 whose page is where and what the root
// says; anything else is answered as no mark.
QStringList tablesWithIndexBuildMarks(const QString& path, const QList<IndexRoot>& roots);

// The statement that walks every index of `table` for one row: its first row's first column set to itself, or,
// for an empty table, a row of plain values (zero, blank, now, false) in the columns that take no null and have
// no default. Empty when none can be made.
QString indexWalkingRowChange(const QSqlDatabase& db, const QString& table);

// Runs `sql` on the attachment `handle` in a read-committed transaction of its own that waits for nobody, and
// undoes it. Answers the engine's words when it fails, empty when it ran.
QString runAndUndo(unsigned int handle, const QString& sql);

// Looks once per process and database file for such marks and has the engine take each away: one row of each
// marked table changed to itself in a read-committed transaction that does not wait, then undone; an empty
// table takes a row of zeros and blanks instead, also undone. A mark of a build still running is left to its
// builder. Never fails outwards; answers the tables it changed a row of.
QStringList settleIndexBuildMarks(const QSqlDatabase& db, unsigned int handle, const QString& path);

} // namespace db

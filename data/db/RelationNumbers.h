#pragma once

#include <QSet>
#include <QString>

namespace db {

// Whether `sql` makes a table or a view: each takes the engine's next relation number.
bool createsRelation(const QString& sql);
// Whether `sql` makes a view.
bool createsView(const QString& sql);
// Whether `sql` makes a table with a key, a unique column or a foreign key: one whose indexes the engine makes
// at its commit, which it refuses on a dead number whose rows the attachment read.
bool createsKeyedTable(const QString& sql);
// The name of the table or view `sql` makes, as the engine stores it (a name in double quotes as written,
// any other in capitals); empty when `sql` makes none.
QString createdRelationName(const QString& sql);

// A Firebird CREATE TABLE whose program dies before its commit leaves the page rows of the relation
// number it took: the engine writes them outside the transaction and clears them only when the creation
// fails inside a living program, while the number itself goes back to the next creation. A creation on such
// a number fails ("cannot create index RDB$PRIMARYnn") when its attachment read the rows when it attached;
// otherwise it succeeds, and then its table or view cannot be used on that attachment ("table id nn is not
// defined", "Column unknown") or shares its number's page rows with the dead ones, which later attachments
// may take for its own.
//
// Nothing of this runs before a table made alone (Connection::RunStatement says when it does). After a creation
// that failed, stepPastDeadRelations lets a throwaway keyed table fail on each dead number ahead of the
// attachment `handle` (the client library's): the failed creation leaves the number marked as gone in the
// attachment, whose later creations skip it, and the first one that commits moves the file's next number past it
// for good. `passed` holds the numbers the attachment skips already. Answers whether it found a dead number it
// had not passed yet, that is whether the creation is worth a new try. Every step runs in a transaction of its
// own beside whatever transaction the caller has open, and is undone on the same attachment when it fails; a
// step that fails for another reason (a lost connection, a lock) ends the stepping. The look waits for a creation
// of another program still in its commit, whose new rows are no dead ones. A throwaway table a program killed in
// that moment left behind goes first.
bool stepPastDeadRelations(unsigned int handle, QSet<int>& passed);

// After a creation of `name` committed on the attachment `handle`: whether it landed on a number a killed
// creation had left pages on (its number carries page rows twice over, or a view carries any). One read in a
// read-only transaction; a throwaway table left by a killed program is dropped in the same go.
bool landedOnDeadRelation(unsigned int handle, const QString& name);

// Drops the relation `name` that landed on a dead number, so that it can be made again on a sound one; its
// number stays behind the file's next. False when the engine refuses.
bool dropLandedRelation(unsigned int handle, const QString& name);

// Runs the creation `sql` once more on the attachment `handle`, in a transaction of its own, and commits it.
// Answers the engine's words when it fails (it is then undone on the same attachment, which keeps the numbers
// it stepped past), empty when it committed.
QString createAlone(unsigned int handle, const QString& sql);

// How many throwaway tables this process has made, and how many times it looked for dead numbers (for tests).
int probeCreations();
int deadNumberLooks();

} // namespace db

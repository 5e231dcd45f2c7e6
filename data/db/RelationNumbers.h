#pragma once

#include <QSet>
#include <QString>

namespace db {

// Whether `sql` makes a table or a view: each takes the engine's next relation number.
bool createsRelation(const QString& sql);

// A Firebird CREATE TABLE whose program dies before its commit leaves the page rows of the relation
// number it took: the engine writes them outside the transaction and clears them only when the creation
// fails inside a living program, while the number itself goes back to the next creation. An attachment
// that read such rows when it attached, and then makes a table or view on that number, fails ("cannot
// create index RDB$PRIMARYnn") or gets an object it cannot use ("table id nn is not defined"), every run
// anew.
//
// Before such a creation on the attachment `handle` (the client library's), this lets a throwaway keyed
// table fail on each dead number ahead: the failed creation leaves the number marked as gone in the
// attachment, whose later creations skip it, and the first one that commits moves the file's next number
// past it for good. `passed` holds the numbers the attachment skips already. Every step runs in a
// transaction of its own beside whatever transaction the caller has open, and is undone on the same
// attachment when it fails. A step that fails for another reason (a lost connection, a lock) ends the
// stepping without an error: the caller's own statement then meets what there is.
void stepPastDeadRelations(unsigned int handle, QSet<int>& passed);

} // namespace db

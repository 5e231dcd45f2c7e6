#pragma once

#include "support/PrivateEngine.h"

#include <QString>

// Leaves the Firebird file at `path` as a table creation killed inside its commit leaves it: the engine has
// written the pages of the relation number the creation took, and they stay behind with the number free
// again. The creation runs in a child of the test binary in `engine`'s lock folder, waiting in its commit for
// a table another child holds reserved, and is killed there; the reserved table goes again afterwards, so the
// file's objects are as before. No process may have the file open meanwhile. Answers the number of dead page
// rows the kill left (0 when none, which the caller should treat as a failure of the fixture).
int leaveDeadRelationNumber(const QString& path, const PrivateEngine& engine);

// Page rows of relation numbers from the file's next number on that no relation owns, as one SELECT.
extern const char kDeadRelationRows[];

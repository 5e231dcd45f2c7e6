#pragma once

#include <QString>

// A full disk is told apart from other failures: the database engine and the system report it in
// their own words, and the cashier must learn which folder has no space left and what to do.
namespace vz {

// Whether an engine's or the system's error text says that a disk (or the user's quota) ran out of space.
bool IsDiskFullText(const QString& text);

// The file the engine names in `... operation for file "<path>"`, or empty.
QString EngineFileOf(const QString& text);

// The Turkish message for a full disk: the folder with no space left (the database's disk when it is
// not known), that the operation was not saved, and what to do; `detail` (the original text) follows.
QString DiskFullMessage(const QString& folder, const QString& detail);

// `text` as the user should see it: a full-disk text becomes DiskFullMessage, naming the folder of the file
// the engine names or else the folder of `file`; any other text is returned as it is.
QString ExplainDiskFull(const QString& text, const QString& file = QString());

} // namespace vz

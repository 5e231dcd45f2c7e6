#pragma once

#include <QString>

// Names that come from outside (a terminal's record, a caller's text) and become file or folder names.
namespace vz {

// `name` as one plain name inside a folder: path separators, drive colons, the characters Windows
// refuses and control characters become '_', blanks and dots at both ends go; what is left empty
// (".." included) becomes "_". The result never leaves the folder it is put in.
QString CleanFileName(const QString& name);

// `folder` + "/" + `base` + `extension`, or, when that file exists, the first free name with
// "_1", "_2", ... after `base`, so a second file of the same minute never replaces the first.
QString UniqueFilePath(const QString& folder, const QString& base, const QString& extension);

} // namespace vz

#pragma once

#include <QString>

namespace vz {

// The folder of the running program's executable, always ending with '/'.
QString ExeDir();

// The path of `name` inside `folder`, matching an existing file's name without regard
// to letter case; when none exists, the path with `name` as given. `name` may hold
// relative sub-folders written with '\'.
QString findFileNoCase(const QString& folder, const QString& name);

} // namespace vz

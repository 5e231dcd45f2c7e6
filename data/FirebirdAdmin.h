#pragma once

#include <QString>

namespace vz {

class IniFile;

// The Firebird administrator of the small edition's embedded database. The password is a
// setting, [DATABASE] PASSWORD; this is its default, and the only place it is written down.
inline QString firebirdAdminUser()
{
    return QStringLiteral("SYSDBA");
}
inline QString defaultFirebirdPassword()
{
    return QStringLiteral("QUILBARTO");
}

// [DATABASE] PASSWORD of the settings file, or the default when the key is missing or empty.
QString firebirdAdminPassword(const IniFile& settings);

} // namespace vz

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

// [DATABASE] KILITONARIM of the settings file: whether the programs free the engine locks that killed
// programs left taken (on unless it is 0).
bool engineLockRepairSetting(const IniFile& settings);

// Sets the data layer's engine lock repair from VESKORA.DAT in `programFolder` (on when the file or the key
// is missing). Called by each program before its first use of a database.
void applyEngineLockRepairSetting(const QString& programFolder);

} // namespace vz

/*
 * Reads the embedded database's settings and passes the lock repair switch to the data layer.
 */
#include "data/FirebirdAdmin.h"

#include "data/IniFile.h"
#include "data/ProgramFolder.h"
#include "data/db/EngineLocks.h"

#include <QFileInfo>

namespace vz {

QString firebirdAdminPassword(const IniFile& settings)
{
    const QString value = settings.readString(QStringLiteral("DATABASE"), QStringLiteral("PASSWORD"), QString());
    return value.isEmpty() ? defaultFirebirdPassword() : value;
}

bool engineLockRepairSetting(const IniFile& settings)
{
    // A value that is no integer, such as "no", counts as missing and leaves the repair on.
    return settings.readBool(QStringLiteral("DATABASE"), QStringLiteral("KILITONARIM"), true);
}

void applyEngineLockRepairSetting(const QString& programFolder)
{
    const QString path = findFileNoCase(programFolder, QStringLiteral("VESKORA.DAT"));
    // Without the file, the left side decides and no settings are read.
    db::setEngineLockRepair(!QFileInfo::exists(path) || engineLockRepairSetting(IniFile(path)));
}

} // namespace vz

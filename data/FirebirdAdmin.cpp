#include "data/FirebirdAdmin.h"

#include "data/IniFile.h"

namespace vz {

QString firebirdAdminPassword(const IniFile& settings)
{
    const QString value = settings.readString(QStringLiteral("DATABASE"), QStringLiteral("PASSWORD"), QString());
    return value.isEmpty() ? defaultFirebirdPassword() : value;
}

} // namespace vz

/*
 * Turns a Windows style port name into a device path, trying the configured path before the
 * computed one.
 */
#include "fiscal/SerialPortPath.h"

#include "data/IniFile.h"
#include "data/ProgramFolder.h"

#include <QRegularExpression>

namespace fiscal {

QString SerialPortPath(const QString& portName)
{
    return SerialPortPath(portName, vz::ExeDir() + QStringLiteral("VESKORA.DAT"));
}

QString SerialPortPath(const QString& portName, const QString& settingsFile)
{
    // COM0 and COM01 do not match and come back unchanged.
    static const QRegularExpression comName(
        QStringLiteral("^COM([1-9][0-9]*)$"), QRegularExpression::CaseInsensitiveOption);
    const QString name = portName.trimmed();
    const QRegularExpressionMatch match = comName.match(name);
    if (!match.hasMatch())
        return name;
    const vz::IniFile settings(settingsFile);
    // The key is upper case, so com3 and COM3 ask for the same setting.
    const QString configured = settings.readString(QStringLiteral("SERIPORT"), name.toUpper(), QString());
    if (!configured.isEmpty())
        return configured;
    // ttyS numbers start at 0, so COM3 gives /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
}

} // namespace fiscal

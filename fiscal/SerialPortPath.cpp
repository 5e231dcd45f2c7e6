#include "fiscal/SerialPortPath.h"

#include <QRegularExpression>

namespace fiscal {

QString SerialPortPath(const QString& portName)
{
    static const QRegularExpression comName(
        QStringLiteral("^COM([1-9][0-9]*)$"), QRegularExpression::CaseInsensitiveOption);
    const QString name = portName.trimmed();
    const QRegularExpressionMatch match = comName.match(name);
    if (!match.hasMatch())
        return name;
    return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
}

} // namespace fiscal

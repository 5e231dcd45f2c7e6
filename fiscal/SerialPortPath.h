#pragma once

#include <QString>

namespace fiscal {

// The device path of a serial port named the Windows way: "COMn" (any letter case) maps to
// the path set for it in VESKORA.DAT under [SERIPORT], else to /dev/ttyS<n-1>. Any other
// name is taken as a device path already.
QString SerialPortPath(const QString& portName);
QString SerialPortPath(const QString& portName, const QString& settingsFile);

} // namespace fiscal

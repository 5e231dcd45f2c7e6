#pragma once

#include <QSerialPort>
#include <QString>

namespace fiscal {

// What went wrong with a serial port, in the cashier's words: which port, why (another program holds it,
// there is no such port, no permission, not a serial port, the device does not answer, ...) and what to
// do. The system's own text, which is English, follows only as a detail on a line of its own.
// `portName` is the name the settings give ("COM1"), `path` the device it stands for ("/dev/ttyS0");
// `advice`, when given, is a caller's own line of what to do, put before the detail.
QString SerialPortProblem(QSerialPort::SerialPortError error, const QString& systemText, const QString& portName,
    const QString& path, const QString& advice = QString());
// The same for the last failure of `port`, opened on the device its port name stands for.
QString SerialPortProblem(const QSerialPort& port, const QString& portName, const QString& advice = QString());

} // namespace fiscal

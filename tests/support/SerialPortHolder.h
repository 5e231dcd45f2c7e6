#pragma once

#include <QProcess>
#include <QString>
#include <memory>

// Another program holding a serial port: a child process of the running test binary opens `path` as
// a serial port, the way the suite's programs do, and keeps it open while this object lives.
class SerialPortHolder
{
public:
    explicit SerialPortHolder(const QString& path);
    ~SerialPortHolder();
    SerialPortHolder(const SerialPortHolder&) = delete;
    SerialPortHolder& operator=(const SerialPortHolder&) = delete;

    // The child has the port open.
    bool holds() const { return m_holds; }

private:
    std::unique_ptr<QProcess> m_child;
    bool m_holds = false;
};

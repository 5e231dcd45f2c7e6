#include "support/SerialPortHolder.h"

#include "support/ChildProcess.h"

#include <QSerialPort>
#include <cstdio>

// Opens the port, says so, and keeps it open until its parent closes the child's input.
VZ_CHILD_MAIN(holdSerialPort)
{
    QSerialPort port;
    port.setPortName(args.value(0));
    if (!port.open(QIODevice::ReadWrite)) {
        std::printf("FAILED %s\n", port.errorString().toLocal8Bit().constData());
        std::fflush(stdout);
        return 1;
    }
    std::printf("OPEN\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    return 0;
}

SerialPortHolder::SerialPortHolder(const QString& path)
    : m_child(startChild(QStringLiteral("holdSerialPort"), { path }, true))
{
    // A busy machine may take its time to start a process.
    m_holds = waitForLine(*m_child, "OPEN", 20000);
}

SerialPortHolder::~SerialPortHolder()
{
    m_child->closeWriteChannel();
    if (!m_child->waitForFinished(10000)) {
        m_child->kill();
        m_child->waitForFinished(5000);
    }
}

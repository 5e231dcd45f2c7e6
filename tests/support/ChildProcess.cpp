/*
 * Runs pieces of a test in separate processes by starting the same executable again with a marker,
 * a piece name and its arguments. Static registrations fill a map before main() runs; in the
 * child, runChildIfAsked finds the piece there and calls it. The parent holds the QProcess and
 * polls the child's output, or a file, until a deadline.
 */
#include "support/ChildProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QThread>
#include <cstdio>
#include <grp.h>
#include <unistd.h>

namespace {

const char kChildFlag[] = "--vz-child";

// The map is built on first use, so registrations from other source files find it ready whatever
// order their static objects are initialised in.
QMap<QString, ChildMain>& registry()
{
    static QMap<QString, ChildMain> pieces;
    return pieces;
}

} // namespace

ChildRegistration::ChildRegistration(const char* name, ChildMain main)
{
    registry().insert(QString::fromLatin1(name), main);
}

bool runChildIfAsked(int argc, char** argv, int* exitCode)
{
    // The arguments are the flag, the name and then the piece's own, so argv[3] becomes args[0].
    // Without the flag exitCode stays untouched.
    if (argc < 3 || qstrcmp(argv[1], kChildFlag) != 0)
        return false;
    // An unregistered name yields a null function, which ends as exit code 127.
    const ChildMain main = registry().value(QString::fromLocal8Bit(argv[2]));
    QStringList args;
    for (int i = 3; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    *exitCode = main ? main(args) : 127;
    return true;
}

std::unique_ptr<QProcess> startChild(const QString& name, const QStringList& args, bool readOutput)
{
    return startChild(name, args, readOutput, QProcessEnvironment::systemEnvironment());
}

std::unique_ptr<QProcess> startChild(
    const QString& name, const QStringList& args, bool readOutput, const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(readOutput ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(), QStringList { QLatin1String(kChildFlag), name } + args);
    return process;
}

std::unique_ptr<QProcess> startChildAs(
    const QString& name, const QStringList& args, uid_t uid, gid_t gid, const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Between fork and exec: system calls only.
    process->setChildProcessModifier([uid, gid] {
        // The groups are set first, because after setuid the process has lost the right to change
        // them. _exit skips the exit handlers and stdio buffers copied from the parent.
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
    process->start(QCoreApplication::applicationFilePath(), QStringList { QLatin1String(kChildFlag), name } + args);
    return process;
}

bool waitForFile(const QString& path, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path)) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Lines before the match are read and dropped; lines after it stay buffered for the next call. On
// false, `line` is left unchanged.
bool waitForLine(QProcess& child, const QByteArray& start, int ms, QByteArray* line)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        child.waitForReadyRead(50);
        while (child.canReadLine()) {
            const QByteArray read = child.readLine().trimmed();
            if (read.startsWith(start)) {
                if (line)
                    *line = read;
                return true;
            }
        }
        // A child that has ended may still have whole lines buffered, so its end alone does not
        // settle the answer.
        if (child.state() == QProcess::NotRunning && !child.canReadLine())
            return false;
    }
    return false;
}

bool waitForFreshLine(QProcess& child, const QByteArray& start, int ms)
{
    // Whatever lies in the pipe now is read; a child that writes without a pause is not waited for.
    QElapsedTimer t;
    t.start();
    // Stops after 20 ms of silence or about 2 seconds in all; this time is not taken from `ms`.
    do {
        child.readAll();
    } while (child.waitForReadyRead(20) && t.elapsed() < 2000);
    child.readAll();
    return waitForLine(child, start, ms);
}

void sayToParent(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    // Into a pipe stdout is buffered in blocks, so without the flush the line could stay in the
    // child.
    std::fflush(stdout);
}

void killChild(QProcess& child)
{
    child.kill();
    child.waitForFinished(10000);
}

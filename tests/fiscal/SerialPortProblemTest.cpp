// Serial ports that fail for real (held by another program, missing, not a port, closed to the user) and
// what the cashier is told about each.
#include "fiscal/SerialPortProblem.h"

#include "support/ChildProcess.h"
#include "support/PseudoTerminal.h"
#include "support/QtPrint.h"
#include "support/SerialPortHolder.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QSerialPort>
#include <QStringList>
#include <cstdio>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text starts with the reason and carries what to do; the system's own text stands at most on the
// last line, as a detail, and nowhere before it.
void expectTold(const QString& text, const QString& reason, const QString& whatToDo, const QString& systemText)
{
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.startsWith(reason));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!systemText.isEmpty() && systemText != QLatin1String("Unknown error")) {
        EXPECT_EQ(lines.last(), QStringLiteral("Ayrıntı: ") + systemText);
        lines.removeLast();
    }
    const QString told = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(told.contains(whatToDo));
    EXPECT_FALSE(!systemText.isEmpty() && told.contains(systemText));
    EXPECT_FALSE(told.contains(QLatin1String("error"), Qt::CaseInsensitive));
}

} // namespace

// Opens the port as another user (nobody) when run as root, and prints what the cashier would be told.
VZ_CHILD_MAIN(openSerialPortAsAnotherUser)
{
    if (::geteuid() == 0) {
        const gid_t nogroup = 65534;
        if (::setgroups(1, &nogroup) != 0 || ::setgid(nogroup) != 0 || ::setuid(65534) != 0)
            return 2;
    }
    QSerialPort port;
    port.setPortName(args.value(0));
    if (port.open(QIODevice::ReadWrite)) {
        std::printf("OPENED\n");
        return 1;
    }
    const QByteArray text = fiscal::SerialPortProblem(port, QStringLiteral("COM2")).toUtf8().toBase64();
    const QByteArray system = port.errorString().toUtf8().toBase64();
    std::printf("PROBLEM %s %s\n", text.constData(), system.constData());
    std::fflush(stdout);
    return 0;
}

TEST(SerialPortProblem, EachWayAPortFailsIsToldInTurkishWithWhatToDo)
{
    TempFolder folder;
    PseudoTerminal held;
    ASSERT_TRUE(held.isOpen());
    const SerialPortHolder otherProgram(held.slavePath());
    ASSERT_TRUE(otherProgram.holds());
    const QString textFile = folder.write(QStringLiteral("yazici.txt"), "x");
    const QString directory = folder.file(QStringLiteral("port"));
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString missing = folder.file(QStringLiteral("ttyS8"));

    struct Case
    {
        QString name;
        QString path;
        QString reason;
        QString whatToDo;
    };
    const Case cases[] = {
        { QStringLiteral("COM1"), held.slavePath(),
            QStringLiteral("COM1 (%1) seri portu başka bir program tarafından kullanılıyor.").arg(held.slavePath()),
            QStringLiteral("Portu kullanan programı kapatın") },
        { QStringLiteral("COM9"), missing,
            QStringLiteral("COM9 (%1) seri portu bu bilgisayarda bulunamadı.").arg(missing),
            QStringLiteral("Cihazın takılı olduğunu") },
        { textFile, textFile, textFile + QStringLiteral(" bir seri port değil."),
            QStringLiteral("port adını kontrol edin") },
        { QStringLiteral("COM3"), directory, QStringLiteral("COM3 (%1) bir seri port değil.").arg(directory),
            QStringLiteral("port adını kontrol edin") },
        // A device, but no serial line.
        { QStringLiteral("COM4"), QStringLiteral("/dev/null"), QStringLiteral("COM4 (/dev/null) bir seri port değil."),
            QStringLiteral("port adını kontrol edin") },
    };
    for (const Case& c : cases) {
        QSerialPort port;
        port.setPortName(c.path);
        ASSERT_FALSE(port.open(QIODevice::ReadWrite)) << c.path.toStdString();
        expectTold(fiscal::SerialPortProblem(port, c.name), c.reason, c.whatToDo, port.errorString());
    }
}

// A device this user may not open is not "in use": the cashier hears it is a matter of permission. Root
// opens every device, so the port is tried by another user.
TEST(SerialPortProblem, APortClosedToTheUserIsAMatterOfPermission)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    ASSERT_EQ(::chmod(pty.slavePath().toLocal8Bit().constData(), 0), 0);
    std::unique_ptr<QProcess> child
        = startChild(QStringLiteral("openSerialPortAsAnotherUser"), { pty.slavePath() }, true);
    QByteArray line;
    ASSERT_TRUE(waitForLine(*child, "PROBLEM ", 20000, &line)) << line.constData();
    child->waitForFinished(10000);
    const QList<QByteArray> parts = line.split(' ');
    ASSERT_EQ(parts.size(), 3);
    const QString text = QString::fromUtf8(QByteArray::fromBase64(parts[1]));
    const QString system = QString::fromUtf8(QByteArray::fromBase64(parts[2]));
    expectTold(text, QStringLiteral("COM2 (%1) seri portunu kullanma izniniz yok.").arg(pty.slavePath()),
        QStringLiteral("sistem yöneticinize başvurun"), system);
}

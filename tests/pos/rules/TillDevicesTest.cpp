#include "pos/rules/TillDevices.h"

#include "data/Error.h"
#include "data/Settings.h"
#include "fiscal/COMPortPrinter.h"
#include "fiscal/HuginFP300.h"
#include "fiscal/INPOS.h"
#include "support/PseudoTerminal.h"
#include "support/SerialPortHolder.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vz;

namespace {

struct Till
{
    explicit Till(const QByteArray& settingsText)
    {
        folder.write("VESKORA.DAT", settingsText);
        devices.ReadSettings();
        devices.Error = [this](const QString& headline, const QString& text) { errors << headline + ": " + text; };
    }
    TempFolder folder;
    TIniReaderWriter settings { folder.file("VESKORA.DAT") };
    TTillDevices devices { settings, folder.path() };
    QStringList errors;
};

QByteArray drawerSettings(const PseudoTerminal& pty, const QByteArray& extra)
{
    return "[PARACEKMECESI]\r\nPORT=" + pty.slavePath().toUtf8() + "\r\n" + extra;
}

// Runs the event loop until `done` holds, for at most five seconds.
void waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

void waitForFile(const QString& path)
{
    for (int i = 0; i < 100 && !QFile::exists(path); ++i)
        QThread::msleep(20);
}

} // namespace

TEST(TillDevices, DrawerCommandAndLineSettings)
{
    EXPECT_EQ(DrawerCommandBytes("27 112 0 25 250"), QByteArray("\x1b\x70\x00\x19\xfa", 5));
    EXPECT_EQ(DrawerCommandBytes("  27   7 "), QByteArray("\x1b\x07"));
    EXPECT_TRUE(DrawerCommandBytes("   ").isEmpty());
    for (const char* bad : { "27 x", "27,7", "256", "-1", "27 7.0" })
        EXPECT_THROW(DrawerCommandBytes(bad), vz::Error) << bad;

    struct Case
    {
        int baud, data, stop;
        qint32 wantBaud;
        QSerialPort::DataBits wantData;
        QSerialPort::StopBits wantStop;
    };
    const Case cases[] = {
        { 4321, 8, 1, 9600, QSerialPort::Data8, QSerialPort::OneStop },
        { 19200, 7, 2, 19200, QSerialPort::Data7, QSerialPort::TwoStop },
        { 256000, 5, 3, 256000, QSerialPort::Data5, QSerialPort::OneAndHalfStop },
        { 14400, 9, 0, 14400, QSerialPort::Data8, QSerialPort::OneAndHalfStop },
        { 0, 4, 1, 9600, QSerialPort::Data8, QSerialPort::OneStop },
    };
    for (const Case& c : cases) {
        const TSerialLine line = DrawerLine(c.baud, c.data, c.stop);
        EXPECT_EQ(line.Baud, c.wantBaud) << c.baud;
        EXPECT_EQ(line.DataBits, c.wantData) << c.data;
        EXPECT_EQ(line.StopBits, c.wantStop) << c.stop;
    }
}

TEST(TillDevices, DrawerBytesReachItsPort)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    // Stop bits 3 ask for one and a half, which these lines lack: the drawer still opens.
    Till t(drawerSettings(pty, "KOMUT=27 112 0 25 250\r\nBAUDRATE=4321\r\nSTOPBIT=3\r\n"));
    EXPECT_FALSE(t.devices.FOpenParaCekmcesi);
    t.devices.OpenCashDrawer(); // not set to open after a sale
    EXPECT_TRUE(pty.readAll(300, 100).isEmpty());

    t.devices.OpenCashDrawerNow(); // the drawer key
    EXPECT_EQ(pty.readAll(), QByteArray("\x1b\x70\x00\x19\xfa", 5));
    EXPECT_FALSE(t.devices.FOpenParaCekmcesi);

    t.settings.WriteBool("PARACEKMECESI", "OPEN", true);
    t.settings.WriteString("PARACEKMECESI", "KOMUT", "");
    t.devices.ReadSettings();
    t.devices.OpenCashDrawer(); // an empty command sends nothing
    EXPECT_TRUE(pty.readAll(300, 100).isEmpty());
    t.settings.WriteString("PARACEKMECESI", "KOMUT", "27 x");
    EXPECT_THROW(t.devices.OpenCashDrawer(), vz::Error);
    EXPECT_TRUE(pty.readAll(300, 100).isEmpty());
    EXPECT_TRUE(t.errors.isEmpty());

    t.settings.WriteString("PARACEKMECESI", "PORT", t.folder.file("no-such-port"));
    t.settings.WriteString("PARACEKMECESI", "KOMUT", "27 7");
    t.devices.ReadSettings();
    EXPECT_THROW(t.devices.OpenCashDrawer(), vz::Error);
}

TEST(TillDevices, DrawerFileRunsDirectlyAndOnlyFromItsPath)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    Till t(drawerSettings(pty, "OPEN=1\r\nBATFILE=1\r\nBATFILENAME=\r\n"));
    // An empty file name: nothing at all, not even the byte command.
    t.devices.OpenCashDrawer();
    EXPECT_TRUE(pty.readAll(300, 100).isEmpty());
    EXPECT_TRUE(t.errors.isEmpty());

    const QString marker = t.folder.file("opened");
    const QString script = t.folder.write("ac.sh", "#!/bin/sh\necho \"$0\" > '" + marker.toUtf8() + "'\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);

    // Shell words in the name are part of the name: no such file, nothing runs.
    t.settings.WriteString("PARACEKMECESI", "BATFILENAME", "ac.sh; touch " + t.folder.file("shell"));
    t.devices.ReadSettings();
    t.devices.OpenCashDrawer();
    ASSERT_EQ(t.errors.size(), 1);
    EXPECT_TRUE(t.errors.first().contains("bulunamadı"));
    // A bare command name is not looked up on the search path.
    t.settings.WriteString("PARACEKMECESI", "BATFILENAME", "true");
    t.devices.ReadSettings();
    t.devices.OpenCashDrawer();
    EXPECT_EQ(t.errors.size(), 2);

    // A relative name is taken from the program folder.
    t.settings.WriteString("PARACEKMECESI", "BATFILENAME", "ac.sh");
    t.devices.ReadSettings();
    t.devices.OpenCashDrawer();
    waitForFile(marker);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(t.folder.file("shell")));
    EXPECT_EQ(t.errors.size(), 2);
    EXPECT_TRUE(pty.readAll(300, 100).isEmpty());
}

TEST(TillDevices, PoleDisplayLines)
{
    // Type 1: the name without Turkish letters, cut to 20; the price right-aligned in 17 and " TL".
    const QString name = "Çiğ Köfte Dürüm Büyük XL"; // 24 characters
    EXPECT_EQ(PoleDisplayLines(1, name + "\r\n12,50", ""),
        QList<QByteArray>({ "Cig Kofte Durum Buyu", QByteArray(12, ' ') + "12,50 TL" }));
    EXPECT_EQ(PoleDisplayLines(1, "VZ TERVO HOS GELDINIZ", ""), QList<QByteArray>({ "VZ TERVO HOS GELDINI" }));
    EXPECT_EQ(PoleDisplayLines(1, "Su\r\n", ""), QList<QByteArray>({ "Su                  " }));
    EXPECT_EQ(PoleDisplayLines(1, "Su\r\n123456789012345678", ""),
        QList<QByteArray>({ "Su                  ", "12345678901234567 TL" }));
    EXPECT_EQ(PoleDisplayLines(1, "Su\r\n1234567890123456", ""),
        QList<QByteArray>({ "Su                  ", " 1234567890123456 TL" }));
    // Type 0: the total text, 9 characters, "," as ".".
    EXPECT_EQ(PoleDisplayLines(0, "anything", "1.234,50"), QList<QByteArray>({ "1.234.50 " }));
    EXPECT_EQ(PoleDisplayLines(0, "x", "12345678,90"), QList<QByteArray>({ "12345678." }));
}

TEST(TillDevices, PoleDisplayIsWrittenAfterTheOperationByItsOwnThread)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    Till t("[MUSTERIGISTERHGE]\r\nAKTIF=0\r\nTIP=1\r\nBAUD=19200\r\nPORT=" + pty.slavePath().toUtf8() + "\r\n");
    t.devices.showMusteriGosterge("Ürün\r\n5,00");
    EXPECT_TRUE(pty.readAll(200, 50).isEmpty()); // not before the current operation ends
    QCoreApplication::processEvents();
    const QByteArray got = pty.readAll();
    EXPECT_EQ(got, "Urun                " + QByteArray(13, ' ') + "5,00 TL") << got.toHex().constData();

    t.settings.WriteInteger("MUSTERIGISTERHGE", "TIP", 0);
    t.devices.ReadSettings();
    t.devices.TotalText = [] { return QStringLiteral("17,25"); };
    t.devices.showMusteriGosterge("Ürün\r\n17,25");
    QCoreApplication::processEvents();
    EXPECT_EQ(pty.readAll(), "17.25    ");

    // A missing port is shown, not thrown into the event loop.
    t.settings.WriteString("MUSTERIGISTERHGE", "PORT", t.folder.file("none"));
    t.devices.ReadSettings();
    t.devices.showMusteriGosterge("x");
    QCoreApplication::processEvents();
    waitFor([&] { return !t.errors.isEmpty(); });
    EXPECT_EQ(t.errors.size(), 1);

    t.settings.WriteInteger("MUSTERIGISTERHGE", "AKTIF", 1);
    t.settings.WriteString("MUSTERIGISTERHGE", "PORT", pty.slavePath());
    t.devices.ReadSettings();
    t.devices.showMusteriGosterge("Ürün\r\n5,00");
    QCoreApplication::processEvents();
    EXPECT_TRUE(pty.readAll(300, 100).isEmpty());
}

// Another program holds the pole display's port: the cashier reads in Turkish that the port is in use and
// what to do; the system's English text is only the detail at the end.
TEST(TillDevices, PoleDisplayPortHeldByAnotherProgramIsToldInTurkish)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    const SerialPortHolder otherProgram(pty.slavePath());
    ASSERT_TRUE(otherProgram.holds());
    Till t("[MUSTERIGISTERHGE]\r\nAKTIF=0\r\nTIP=1\r\nPORT=COM1\r\n[SERIPORT]\r\nCOM1=" + pty.slavePath().toUtf8()
        + "\r\n");
    t.devices.showMusteriGosterge("Ürün\r\n5,00");
    QCoreApplication::processEvents();
    waitFor([&] { return !t.errors.isEmpty(); });
    ASSERT_EQ(t.errors.size(), 1);
    const QStringList lines = t.errors.first().split("\r\n");
    ASSERT_EQ(lines.size(), 2) << t.errors.first().toStdString();
    EXPECT_EQ(lines[0],
        "Müşteri Göstergesi: COM1 (" + pty.slavePath()
            + ") seri portu başka bir program tarafından kullanılıyor. Portu kullanan programı kapatın ya da "
              "ayarlardan bu cihazın takılı olduğu başka bir port seçin.");
    EXPECT_TRUE(lines[1].startsWith("Ayrıntı: ")) << lines[1].toStdString();
}

// A display that takes nothing (its line full) holds up neither the scan nor the event loop: its write
// times out in its own thread and the error box comes afterwards.
TEST(TillDevices, StuckPoleDisplayHoldsUpNoScan)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    const int fd = ::open(pty.slavePath().toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const QByteArray fill(4096, 'x');
    // The line takes bytes on into the far end's buffer for a while: fill until it stays full.
    for (int quiet = 0; quiet < 5;) {
        if (::write(fd, fill.constData(), fill.size()) > 0)
            quiet = 0;
        else {
            ++quiet;
            QThread::msleep(20);
        }
    }
    ::close(fd);
    Till t("[MUSTERIGISTERHGE]\r\nAKTIF=0\r\nTIP=1\r\nPORT=" + pty.slavePath().toUtf8() + "\r\n");
    QElapsedTimer scan;
    scan.start();
    t.devices.showMusteriGosterge("Ürün\r\n5,00");
    QCoreApplication::processEvents();
    // Sooner than the display's write may wait for its line (2 s), however busy the machine.
    EXPECT_LT(scan.elapsed(), 2000);
    EXPECT_TRUE(t.errors.isEmpty());
    waitFor([&] { return !t.errors.isEmpty(); });
    ASSERT_EQ(t.errors.size(), 1);
    EXPECT_TRUE(t.errors.first().startsWith(
        "Müşteri Göstergesi: " + pty.slavePath() + " seri portundaki cihaz zamanında yanıt vermedi."))
        << t.errors.first().toStdString();
}

TEST(TillDevices, ReceiptDeviceFromTheSettings)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    Till t("[TERVOGENEL]\r\nYAZICI=2\r\n[COMPORT]\r\nPORTNAME=" + pty.slavePath().toUtf8()
        + "\r\nBAUDRATE=9600\r\nUSTBASLIK1=BIR\r\nUSTBASLIK5=BES\r\nALTBASLIK5=SON\r\n");
    t.devices.CreateReceiptDevice();
    auto* printer = dynamic_cast<fiscal::TCOMPortPrinter*>(t.devices.YNOKC());
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(t.devices.PrinterType(), 2);
    EXPECT_TRUE(printer->Connected());
    EXPECT_EQ(printer->UstBaslik1(), "BIR");
    EXPECT_EQ(printer->UstBaslik5(), "BES");
    EXPECT_EQ(printer->AltBaslik5(), "SON");
    EXPECT_EQ(printer->DeviceBaudRate(), 9600);
    EXPECT_EQ(printer->DeviceDataBit(), 8);

    t.settings.WriteString("TERVOGENEL", "YAZICI", "1");
    t.settings.WriteString("HUGINFP300", "CONNECTIONTYPE", "1");
    t.settings.WriteString("HUGINFP300", "SERINO", "FT12345");
    t.settings.WriteString("HUGINFP300", "SERIALPORT", "COM7");
    t.devices.CreateReceiptDevice();
    auto* hugin = dynamic_cast<fiscal::THuginFP300*>(t.devices.YNOKC());
    ASSERT_NE(hugin, nullptr);
    EXPECT_EQ(hugin->ConnectionType(), fiscal::pctSerial);
    EXPECT_EQ(hugin->DeviceID(), "FT12345");
    EXPECT_EQ(hugin->DeviceSerialPort(), "COM7");
    EXPECT_EQ(hugin->DeviceIPPort(), 4444);
    EXPECT_EQ(hugin->DeviceBaudRate(), 9600);
    EXPECT_FALSE(hugin->Connected());

    // A receipt device that cannot connect: the drawer says so and sends no byte command.
    t.settings.WriteString("PARACEKMECESI", "PORT", pty.slavePath());
    t.settings.WriteBool("PARACEKMECESI", "OPEN", true);
    t.devices.ReadSettings();
    t.devices.OpenCashDrawer();
    EXPECT_EQ(t.errors, QStringList({ "Hatalı İşlem: Y.N.Ö.K.C. Bağlanılamadı" }));
    EXPECT_TRUE(pty.readAll(300, 100).isEmpty());

    // Without the Inpos library the till says so and goes on without a receipt device.
    t.settings.WriteString("TERVOGENEL", "YAZICI", "3");
    t.settings.WriteString("INPOS", "SERINO", "IN1");
    t.settings.WriteString("INPOS", "APPID", "7");
    t.devices.CreateReceiptDevice();
    EXPECT_EQ(t.devices.YNOKC(), nullptr);
    ASSERT_EQ(t.errors.size(), 2);
    EXPECT_TRUE(t.errors.last().contains("InposExt.dll"));
    ASSERT_TRUE(QFile::copy(VZ_FAKE_INPOS_LIBRARY, t.folder.file("InposExt.dll")));
    t.devices.CreateReceiptDevice();
    auto* inpos = dynamic_cast<fiscal::TINPOS*>(t.devices.YNOKC());
    ASSERT_NE(inpos, nullptr);
    EXPECT_EQ(inpos->SeriNo(), "IN1");
    EXPECT_EQ(inpos->AppID(), 7);
    EXPECT_EQ(inpos->Port(), 59000);
    EXPECT_EQ(inpos->IP(), "0.0.0.0");

    for (const char* other : { "0", "4", "-1" }) {
        t.settings.WriteString("TERVOGENEL", "YAZICI", other);
        t.devices.CreateReceiptDevice();
        EXPECT_EQ(t.devices.YNOKC(), nullptr) << other;
    }
}

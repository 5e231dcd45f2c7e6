/*
 * Works the till's cash drawer, receipt device and customer display from the values in the
 * settings. ReadSettings loads the drawer and display values and CreateReceiptDevice makes the
 * device, so both come before the first use. The drawer opens by one way only: a file to start,
 * else the receipt device, else bytes written to a serial port. Display text passes from the
 * caller to this object's event loop and from there to a thread of its own, so a slow display does
 * not hold up a sale. Some failures reach the Error callback, while a bad drawer command or a
 * failed drawer port is thrown to the caller.
 */
#include "TillDevices.h"

#include "data/Error.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/Win1254.h"
#include "data/db/TerminationSignals.h"
#include "fiscal/COMPortPrinter.h"
#include "fiscal/HuginFP300.h"
#include "fiscal/INPOS.h"
#include "fiscal/SerialPortPath.h"
#include "fiscal/SerialPortProblem.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QProcess>
#include <QThread>

#include <optional>

namespace vz {

namespace {

const QString kDrawer = QStringLiteral("PARACEKMECESI");
const QString kPole = QStringLiteral("MUSTERIGISTERHGE");

} // namespace

// Only an exact match passes; any other number, such as 12000 or 0, becomes 9600.
qint32 SupportedBaud(int baud)
{
    static const int rates[]
        = { 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000 };
    for (int rate : rates)
        if (rate == baud)
            return baud;
    return 9600;
}

// Data bits outside 5 to 8 leave the default of TSerialLine. Stop bits are 1 or 2 as written, and
// every other number means one and a half, which openPort turns into one where the port refuses
// it.
TSerialLine DrawerLine(int baud, int dataBit, int stopBit)
{
    TSerialLine line;
    line.Baud = SupportedBaud(baud);
    if (dataBit >= 5 && dataBit <= 8)
        line.DataBits = static_cast<QSerialPort::DataBits>(dataBit);
    line.StopBits = stopBit == 1 ? QSerialPort::OneStop
        : stopBit == 2           ? QSerialPort::TwoStop
                                 : QSerialPort::OneAndHalfStop;
    return line;
}

// Turns decimal numbers parted by spaces into raw bytes: "27 7" gives the two bytes 0x1B 0x07.
// Repeated spaces do no harm, and a blank text gives no bytes, on which openDrawer leaves the port
// alone. One bad item throws, so a command is never sent in part.
QByteArray DrawerCommandBytes(const QString& komut)
{
    QByteArray bytes;
    for (const QString& item : komut.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = item.toInt(&ok);
        if (!ok || value < 0 || value > 255)
            throw Error(QStringLiteral("Para çekmecesi komutunda \"%1\" geçerli bir bayt değil. Ayarlarda "
                                       "[PARACEKMECESI] KOMUT değerini 0 ile 255 arasındaki sayılarla, aralarında "
                                       "boşluk bırakarak girin (ör. \"27 7\").")
                            .arg(item));
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

// Builds the bytes for one display update without touching a port. Type 0 sends only the total, as
// exactly nine characters with a point for the comma: "12,50" becomes "12.50" and four spaces.
// Type 1 sends the queued text as one or two lines, and any other type sends nothing.
QList<QByteArray> PoleDisplayLines(int type, const QString& queued, const QString& totalText)
{
    if (type == 0) {
        QString text = totalText.leftJustified(9, QLatin1Char(' '), true);
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        return { encodeWindows1254(text) };
    }
    if (type != 1)
        return {};
    // The queued text is a first line, CR LF and a second line. Without a break the whole text is
    // the first line and no second one is sent; the 2 skips the break itself.
    const int breakAt = queued.indexOf(QStringLiteral("\r\n"));
    const QString first = breakAt < 0 ? queued : queued.left(breakAt);
    const QString second = breakAt < 0 ? QString() : queued.mid(breakAt + 2);
    QList<QByteArray> lines { encodeWindows1254(TurkishToAscii(first).leftJustified(20, QLatin1Char(' '), true)) };
    if (!second.isEmpty()) {
        // The price takes 17 characters and " TL" three, so this line is 20 wide like the first.
        // "12,50" gets 12 spaces in front, and a longer text loses its end, not the currency.
        const QString price = second.size() > 16 ? second.left(17) : second.rightJustified(17, QLatin1Char(' '));
        lines << encodeWindows1254(price + QStringLiteral(" TL"));
    }
    return lines;
}

TTillDevices::TTillDevices(TBaseReaderWriter& settings, const QString& programFolder, QObject* parent)
    : QObject(parent)
    , FSettings(settings)
    , FProgramFolder(programFolder)
{
}

void TTillDevices::ReadSettings()
{
    FOpenParaCekmcesi = FSettings.ReadBool(kDrawer, QStringLiteral("OPEN"), false);
    FParaCekmecesiBatFile = FSettings.ReadBool(kDrawer, QStringLiteral("BATFILE"), false);
    FParaCekmecesiBatFileName = FSettings.ReadString(kDrawer, QStringLiteral("BATFILENAME"), QString());
    FParaCekmecesiCOM = FSettings.ReadString(kDrawer, QStringLiteral("PORT"), QStringLiteral("COM4"));
    FPAraCekmecesiBaud = FSettings.ReadInteger(kDrawer, QStringLiteral("BAUDRATE"), 9600);
    FParaCekmecesiData = FSettings.ReadInteger(kDrawer, QStringLiteral("DATABIT"), 8);
    FParaCekmecesiStop = FSettings.ReadInteger(kDrawer, QStringLiteral("STOPBIT"), 1);
    // Here 0 means on: the display is used when AKTIF is 0 or absent, and any other number turns
    // it off.
    FShowGosterge = FSettings.ReadInteger(kPole, QStringLiteral("AKTIF"), 0) == 0;
    FMusteriGostergePort = FSettings.ReadString(kPole, QStringLiteral("PORT"), QStringLiteral("COM1"));
    FMusteriGostergeBaud = FSettings.ReadInteger(kPole, QStringLiteral("BAUD"), 9600);
    FMusteriGostergeTip = FSettings.ReadInteger(kPole, QStringLiteral("TIP"), 0);
}

void TTillDevices::CreateReceiptDevice()
{
    if (FYNOKC)
        FYNOKC->DisConnect();
    // The old device is let go before the new one is made, so a port or connection both would use
    // is free again.
    FYNOKC.reset();
    FPrinterType = FSettings.ReadInteger(QStringLiteral("TERVOGENEL"), QStringLiteral("YAZICI"), 0);
    // A device that cannot be made or reached is shown and the till goes on without it: the drawer
    // and printing say so again when they need it.
    try {
        createDriver();
        if (FYNOKC && !FYNOKC->Connected())
            FYNOKC->Connect();
    } catch (const std::exception& e) {
        if (Error)
            Error(QStringLiteral("Y.N.Ö.K.C."), QString::fromUtf8(e.what()));
    }
}

// Each case hands the device over to FYNOKC only after all its settings are in. An error halfway
// leaves FYNOKC empty, and the drawer then goes by the serial port; a device that was made but
// failed to connect stays and is tried again by openDrawer. A type other than 1, 2 or 3 means no
// receipt device.
void TTillDevices::createDriver()
{
    switch (FPrinterType) {
    case 1: {
        const QString s = QStringLiteral("HUGINFP300");
        auto hugin = std::make_unique<fiscal::THuginFP300>();
        // A number other than 0 or 1 leaves the driver's own connection type. The network and the
        // serial values are both handed over whichever type is chosen.
        const int type = FSettings.ReadInteger(s, QStringLiteral("CONNECTIONTYPE"), 0);
        if (type == 0)
            hugin->setConnectionType(fiscal::pctTCPIP);
        else if (type == 1)
            hugin->setConnectionType(fiscal::pctSerial);
        hugin->setDeviceID(FSettings.ReadString(s, QStringLiteral("SERINO"), QString()));
        hugin->setDeviceIPAddress(FSettings.ReadString(s, QStringLiteral("IPADDRESS"), QString()));
        hugin->setDeviceIPPort(FSettings.ReadInteger(s, QStringLiteral("IPPORT"), 4444));
        hugin->setDeviceSerialPort(FSettings.ReadString(s, QStringLiteral("SERIALPORT"), QStringLiteral("COM4")));
        hugin->setDeviceBaudRate(FSettings.ReadInteger(s, QStringLiteral("BAUDRATE"), 9600));
        FYNOKC = std::move(hugin);
        break;
    }
    case 2: {
        const QString s = QStringLiteral("COMPORT");
        auto printer = std::make_unique<fiscal::TCOMPortPrinter>();
        printer->setDeviceSerialPort(FSettings.ReadString(s, QStringLiteral("PORTNAME"), QStringLiteral("COM4")));
        printer->setDeviceBaudRate(FSettings.ReadInteger(s, QStringLiteral("BAUDRATE"), 19200));
        printer->setDeviceDataBit(FSettings.ReadInteger(s, QStringLiteral("DATABIT"), 8));
        printer->setDeviceStopBit(FSettings.ReadInteger(s, QStringLiteral("STOPBIT"), 1));
        const auto text = [&](const QString& key) { return FSettings.ReadString(s, key, QString()); };
        printer->setUstBaslik1(text(QStringLiteral("USTBASLIK1")));
        printer->setUstBaslik2(text(QStringLiteral("USTBASLIK2")));
        printer->setUstBaslik3(text(QStringLiteral("USTBASLIK3")));
        printer->setUstBaslik4(text(QStringLiteral("USTBASLIK4")));
        printer->setUstBaslik5(text(QStringLiteral("USTBASLIK5")));
        printer->setAltBaslik1(text(QStringLiteral("ALTBASLIK1")));
        printer->setAltBaslik2(text(QStringLiteral("ALTBASLIK2")));
        printer->setAltBaslik3(text(QStringLiteral("ALTBASLIK3")));
        printer->setAltBaslik4(text(QStringLiteral("ALTBASLIK4")));
        printer->setAltBaslik5(text(QStringLiteral("ALTBASLIK5")));
        FYNOKC = std::move(printer);
        break;
    }
    case 3: {
        const QString s = QStringLiteral("INPOS");
        auto inpos = std::make_unique<fiscal::TINPOS>(FProgramFolder);
        inpos->setSeriNo(FSettings.ReadString(s, QStringLiteral("SERINO"), QString()));
        inpos->setPort(FSettings.ReadInteger(s, QStringLiteral("PORT"), 59000));
        inpos->setAppID(FSettings.ReadInteger(s, QStringLiteral("APPID"), 0));
        inpos->setIP(FSettings.ReadString(s, QStringLiteral("IP"), QStringLiteral("0.0.0.0")));
        FYNOKC = std::move(inpos);
        break;
    }
    default:
        break;
    }
}

void TTillDevices::OpenCashDrawer()
{
    if (FOpenParaCekmcesi)
        openDrawer();
}

// Opens the drawer even when the settings have it off. The flag is on for this one call and gets
// its old value back on both ways out, or an error would leave the drawer opening at every later
// OpenCashDrawer.
void TTillDevices::OpenCashDrawerNow()
{
    const bool saved = FOpenParaCekmcesi;
    FOpenParaCekmcesi = true;
    try {
        OpenCashDrawer();
    } catch (...) {
        FOpenParaCekmcesi = saved;
        throw;
    }
    FOpenParaCekmcesi = saved;
}

// The first way that is set up is the only one tried: a drawer file that is missing or does not
// start does not lead on to the receipt device, nor does an unreachable device lead on to the
// serial port.
void TTillDevices::openDrawer()
{
    if (FParaCekmecesiBatFile) {
        startDrawerFile();
        return;
    }
    if (FYNOKC) {
        if (!FYNOKC->Connected())
            connectReceiptDevice();
        // Asked again because connectReceiptDevice swallows the error, so this state is the only
        // sign of whether the connection was made.
        if (FYNOKC->Connected())
            FYNOKC->paraCekmecesiAc();
        else if (Error)
            Error(QStringLiteral("Hatalı İşlem"), QStringLiteral("Y.N.Ö.K.C. Bağlanılamadı"));
        return;
    }
    const QString komut = FSettings.ReadString(kDrawer, QStringLiteral("KOMUT"), QStringLiteral("27 7"));
    // The command is checked before the port is opened, so a wrong KOMUT is reported as such and
    // not hidden behind a port error.
    const QByteArray bytes = DrawerCommandBytes(komut);
    if (bytes.isEmpty())
        return;
    writeToPort(FParaCekmecesiCOM, DrawerLine(FPAraCekmecesiBaud, FParaCekmecesiData, FParaCekmecesiStop), { bytes });
}

void TTillDevices::connectReceiptDevice()
{
    // A port error while connecting counts as "not connected" here; the message below says what to do.
    try {
        FYNOKC->Connect();
    } catch (const std::exception&) {
    }
}

void TTillDevices::startDrawerFile()
{
    // An empty name would resolve to the program folder itself and bring up the "not found"
    // message below; instead it quietly means there is nothing to start.
    if (FParaCekmecesiBatFileName.isEmpty())
        return;
    // Only the file the settings name runs, started directly: no shell reads its name, no search
    // path finds another file of that name. A relative name is taken from the program folder.
    const QString path
        = QDir::cleanPath(QDir(FProgramFolder).absoluteFilePath(QDir::fromNativeSeparators(FParaCekmecesiBatFileName)));
    const QFileInfo file(path);
    if (!file.isFile()) {
        if (Error)
            Error(QStringLiteral("Para Çekmecesi"),
                QStringLiteral("Para çekmecesi dosyası bulunamadı:\r\n%1\r\nAyarlardaki dosya adını kontrol edin.")
                    .arg(path));
        return;
    }
    QProcess drawer;
    drawer.setProgram(path);
    drawer.setWorkingDirectory(file.absolutePath());
    // The till reads its ending signals itself; the drawer's program gets them as any program does.
    drawer.setChildProcessModifier([] { db::UnblockTerminationSignals(); });
    // A detached program goes on after this QProcess object is gone, and the till does not wait
    // for it. Success means only that it started, not that the drawer opened.
    if (!drawer.startDetached() && Error)
        Error(QStringLiteral("Para Çekmecesi"),
            QStringLiteral("Para çekmecesi dosyası çalıştırılamadı:\r\n%1\r\nDosyanın çalıştırılabilir olduğunu "
                           "kontrol edin.")
                .arg(path));
}

namespace {

// `portName` as the program folder's settings map it ([SERIPORT] COMn), opened for the line.
std::unique_ptr<QSerialPort> openPort(const QString& portName, const TSerialLine& line, const QString& programFolder)
{
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(
        fiscal::SerialPortPath(portName, QDir(programFolder).absoluteFilePath(QStringLiteral("VESKORA.DAT"))));
    if (!port->open(QIODevice::ReadWrite))
        throw vz::Error(fiscal::SerialPortProblem(*port, portName));
    // The line values are set on the open port, because a closed QSerialPort merely stores them
    // and answers true; the fallback for stop bits needs the real answer.
    port->setParity(QSerialPort::NoParity);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setBaudRate(line.Baud);
    port->setDataBits(line.DataBits);
    // This platform's lines know no one and a half stop bits; such a port keeps one stop bit.
    if (!port->setStopBits(line.StopBits))
        port->setStopBits(QSerialPort::OneStop);
    return port;
}

void writeChunks(QSerialPort& port, const QString& portName, const QList<QByteArray>& chunks)
{
    // write() only puts the bytes in the port's buffer, so each chunk is waited for, up to 2
    // seconds, before the next. An empty chunk would fail here, as there is nothing to wait for.
    for (const QByteArray& chunk : chunks) {
        if (port.write(chunk) != chunk.size() || !port.waitForBytesWritten(2000))
            throw vz::Error(fiscal::SerialPortProblem(port, portName));
    }
}

} // namespace

// The port is open for this one write and is let go even when the write throws. It runs in the
// caller's thread, which waits for it.
void TTillDevices::writeToPort(const QString& portName, const TSerialLine& line, const QList<QByteArray>& chunks)
{
    std::unique_ptr<QSerialPort> port = openPort(portName, line, FProgramFolder);
    writeChunks(*port, portName, chunks);
    port->close();
}

// The customer display's port lives in this thread, kept open between writes with the name and speed
// it was opened with. Only the newest lines wait: a display that falls behind shows the last scan.
class TPoleWriter : public QObject
{
public:
    // A job carries its own copies of all it needs, so the display's thread never reads the fields
    // of TTillDevices.
    struct Job
    {
        QString PortName;
        QString ProgramFolder;
        TSerialLine Line;
        QList<QByteArray> Lines;
    };

    // Called in the display's thread with the error's own text.
    std::function<void(const QString& text)> Failed;

    // Called from the till's thread. Only a post that finds no waiting job queues a call; later
    // ones just replace the job. If three texts arrive while an older one is being written, the
    // first queues the call and only the third is shown.
    void post(Job job)
    {
        QMutexLocker lock(&FMutex);
        const bool idle = !FPending;
        FPending = std::move(job);
        if (idle)
            QMetaObject::invokeMethod(
                this, [this] { writePending(); }, Qt::QueuedConnection);
    }

    // Closes the port in its own thread.
    void close() { FPort.reset(); }

private:
    void writePending()
    {
        Job job;
        {
            QMutexLocker lock(&FMutex);
            if (!FPending)
                return;
            // The job is taken out under the lock and written after it is released, so post()
            // never waits for a slow port. A text posted during the write finds FPending empty and
            // queues its own call.
            job = std::move(*FPending);
            FPending.reset();
        }
        try {
            // Another port or speed in the settings opens it anew.
            if (!FPort || FPortName != job.PortName || FPortBaud != job.Line.Baud) {
                // The old port is closed first: with only the speed changed, the same port would
                // still be held when it is opened again.
                FPort.reset();
                FPort = openPort(job.PortName, job.Line, job.ProgramFolder);
                FPortName = job.PortName;
                FPortBaud = job.Line.Baud;
            }
            writeChunks(*FPort, job.PortName, job.Lines);
        } catch (const std::exception& e) {
            // A display pulled out is opened again at the next write.
            FPort.reset();
            if (Failed)
                Failed(QString::fromUtf8(e.what()));
        }
    }

    // Guards FPending alone. The port, its name and its speed are touched only in the display's
    // thread and need no lock.
    QMutex FMutex;
    std::optional<Job> FPending;
    std::unique_ptr<QSerialPort> FPort;
    QString FPortName;
    qint32 FPortBaud = 0;
};

void TTillDevices::showMusteriGosterge(const QString& s)
{
    if (!FShowGosterge)
        return;
    FGostergeText = s;
    // Posted, so the total is asked for after the caller has finished its work. Several texts set
    // before the event loop runs all write the newest one.
    QMetaObject::invokeMethod(
        this, [this] { WriteMusteriGosterge(); }, Qt::QueuedConnection);
}

void TTillDevices::WriteMusteriGosterge()
{
    if (FGostergeText.isEmpty())
        return;
    TPoleWriter::Job job;
    // TotalText is called here, in this object's thread, and the display's thread gets finished
    // bytes.
    job.Lines = PoleDisplayLines(FMusteriGostergeTip, FGostergeText, TotalText ? TotalText() : QString());
    job.Line.Baud = SupportedBaud(FMusteriGostergeBaud);
    job.PortName = FMusteriGostergePort;
    job.ProgramFolder = FProgramFolder;
    // The thread starts with the first text to show. Failed is set before the thread runs, so the
    // writer never sees it half assigned.
    if (!FPoleWriter) {
        FPoleWriter = std::make_unique<TPoleWriter>();
        // The error box belongs to the event loop: a posted call to an object that is gone is dropped,
        // and the thread is stopped before this object goes.
        FPoleWriter->Failed = [this](const QString& text) {
            QMetaObject::invokeMethod(
                this,
                [this, text] {
                    if (Error)
                        Error(QStringLiteral("Müşteri Göstergesi"), text);
                },
                Qt::QueuedConnection);
        };
        FPoleThread = std::make_unique<QThread>();
        FPoleThread->setObjectName(QStringLiteral("Müşteri Göstergesi"));
        FPoleWriter->moveToThread(FPoleThread.get());
        FPoleThread->start();
    }
    FPoleWriter->post(std::move(job));
}

// The display's thread ends first, since its Failed callback holds a pointer to this object.
TTillDevices::~TTillDevices()
{
    stopPoleThread();
    if (FYNOKC)
        FYNOKC->DisConnect();
}

void TTillDevices::stopPoleThread()
{
    if (!FPoleThread)
        return;
    TPoleWriter* writer = FPoleWriter.get();
    // The port was opened in the display's thread and is closed there too. The blocking call runs
    // after writes already queued and returns once the port is closed; made from the display's own
    // thread it would wait forever.
    QMetaObject::invokeMethod(
        writer, [writer] { writer->close(); }, Qt::BlockingQueuedConnection);
    FPoleThread->quit();
    // The writer is deleted only once its thread has ended, so no call can still be running in it.
    FPoleThread->wait();
    FPoleWriter.reset();
    FPoleThread.reset();
}

} // namespace vz

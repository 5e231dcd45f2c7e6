#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <functional>
#include <memory>

namespace fiscal {
class TYNOKCBase;
}

class QThread;

namespace vz {

class TBaseReaderWriter;
class TPoleWriter;

// Line settings of the drawer and the pole display: the baud rate when the settings name one of the
// rates the ports offer (else 9600), 5 to 8 data bits (else 8), stop bits 1, 2 or one and a half.
struct TSerialLine
{
    qint32 Baud = 9600;
    QSerialPort::DataBits DataBits = QSerialPort::Data8;
    QSerialPort::StopBits StopBits = QSerialPort::OneStop;
};
TSerialLine DrawerLine(int baud, int dataBit, int stopBit);
qint32 SupportedBaud(int baud);

// The drawer's byte command: decimal byte values separated by blanks ("27 7"). Raises vz::Error
// when an item is not a whole number from 0 to 255; nothing is sent then.
QByteArray DrawerCommandBytes(const QString& komut);

// What a pole display of `type` receives: type 0 the total text (9 characters, "," as "."), type 1
// the queued text as two lines of 20 characters, the second right-aligned and followed by " TL".
QList<QByteArray> PoleDisplayLines(int type, const QString& queued, const QString& totalText);

// The devices of the till: the receipt or fiscal device, the cash drawer and the customer pole
// display. The till window owns one, reads its settings once and calls it; errors it cannot raise
// (the pole display is written from the event loop) go to `Error`.
class TTillDevices : public QObject
{
    Q_OBJECT

public:
    TTillDevices(TBaseReaderWriter& settings, const QString& programFolder, QObject* parent = nullptr);
    ~TTillDevices() override;

    // Reads the drawer and pole-display settings (the till window's fields).
    void ReadSettings();

    // (Re)creates the receipt device that [TERVOGENEL] YAZICI names and connects it; a failed
    // connection leaves it unconnected with its reason in its ErrorString.
    void CreateReceiptDevice();
    fiscal::TYNOKCBase* YNOKC() const { return FYNOKC.get(); }
    int PrinterType() const { return FPrinterType; }

    // After every closed sale: opens the drawer when it is set to open.
    void OpenCashDrawer();
    // The drawer key: opens the drawer whatever the setting says.
    void OpenCashDrawerNow();

    // Queues `s` for the pole display: after the current operation its lines are made from the event loop
    // and written by the display's own thread, so a slow or stuck display never holds up a scan.
    void showMusteriGosterge(const QString& s);
    // Hands the queued text to the display's thread (the posted message's handler); a port that cannot
    // be opened or written reaches `Error` from the event loop.
    void WriteMusteriGosterge();

    // The text of the till's total gauge, sent by a type 0 display.
    std::function<QString()> TotalText;
    // The till's error box: headline and text.
    std::function<void(const QString&, const QString&)> Error;

    // The drawer and pole-display settings as read (the till window's fields).
    bool FOpenParaCekmcesi = false;
    bool FParaCekmecesiBatFile = false;
    QString FParaCekmecesiBatFileName;
    QString FParaCekmecesiCOM = QStringLiteral("COM4");
    int FPAraCekmecesiBaud = 9600;
    int FParaCekmecesiData = 8;
    int FParaCekmecesiStop = 1;
    bool FShowGosterge = true;
    QString FMusteriGostergePort = QStringLiteral("COM1");
    int FMusteriGostergeBaud = 9600;
    int FMusteriGostergeTip = 0;
    QString FGostergeText;

private:
    void createDriver();
    void connectReceiptDevice();
    void openDrawer();
    void startDrawerFile();
    void writeToPort(const QString& portName, const TSerialLine& line, const QList<QByteArray>& chunks);
    void stopPoleThread();

    TBaseReaderWriter& FSettings;
    QString FProgramFolder;
    int FPrinterType = 0;
    std::unique_ptr<fiscal::TYNOKCBase> FYNOKC;
    // The customer display's writer and its thread, started with the first write.
    std::unique_ptr<QThread> FPoleThread;
    std::unique_ptr<TPoleWriter> FPoleWriter;
};

} // namespace vz

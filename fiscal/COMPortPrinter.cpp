/*
 * Prints sale receipts on a printer at a serial port and sends the cash drawer command over the
 * same line. Connect has to succeed first, since both jobs check Fconnected and the port object
 * before they write. A receipt is laid out as text lines in a 40-column grid, turned into one byte
 * buffer and passed to writeAll, which blocks until the port has taken it. Missing preconditions
 * are reported quietly, while open and write failures raise vz::Error.
 */
#include "fiscal/COMPortPrinter.h"

#include "data/Error.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "fiscal/SaleRows.h"
#include "fiscal/SerialPortPath.h"
#include "fiscal/SerialPortProblem.h"

#include <QDateTime>

namespace fiscal {

using vz::PadText;
using vz::TurkishToAscii;

namespace {

const QString kAmountPicture = QStringLiteral("#,#0.#0");

// Grouped by ",", two decimals after ".", whatever the process-wide format.
QString amountText(double value)
{
    vz::FormatSettings settings;
    settings.DecimalSeparator = QLatin1Char('.');
    settings.ThousandSeparator = QLatin1Char(',');
    return vz::FormatFloat(kAmountPicture, value, settings);
}

// A number right-aligned in its column. One too wide for it is printed whole, set off by a
// space, since a cut number on a receipt is a wrong number.
QString numberColumn(const QString& number, int width)
{
    // In the 7-wide price column 12.50 gets two blanks in front, while 1,234.50 has 8 characters
    // and comes out 9 wide, pushing the rest of the line right.
    if (number.size() <= width)
        return PadText(QLatin1Char(' '), number, width, false);
    return QLatin1Char(' ') + number;
}

// The total alone follows the process-wide separators.
QString totalText(double value)
{
    return vz::FormatFloat(kAmountPicture, value);
}

} // namespace

TCOMPortPrinter::TCOMPortPrinter() = default;

TCOMPortPrinter::~TCOMPortPrinter()
{
    FComPort.reset();
}

qint32 TCOMPortPrinter::BaudRateFor(int baudRate)
{
    static const int known[]
        = { 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000 };
    for (int rate : known)
        if (rate == baudRate)
            return rate;
    // A rate outside the list, 0 included, falls back to 9600 instead of failing.
    return 9600;
}

QSerialPort::DataBits TCOMPortPrinter::DataBitsFor(int dataBit)
{
    switch (dataBit) {
    case 5:
        return QSerialPort::Data5;
    case 6:
        return QSerialPort::Data6;
    case 7:
        return QSerialPort::Data7;
    default:
        return QSerialPort::Data8;
    }
}

QSerialPort::StopBits TCOMPortPrinter::StopBitsFor(int stopBit)
{
    switch (stopBit) {
    case 1:
        return QSerialPort::OneStop;
    case 2:
        return QSerialPort::TwoStop;
    // Everything but 1 and 2 lands here, so a setting of 0 means one and a half stop bits.
    default:
        return QSerialPort::OneAndHalfStop;
    }
}

bool TCOMPortPrinter::Connect()
{
    // Destroying the earlier port closes it, so a repeated Connect does not collide with its own
    // hold on the same device.
    FComPort.reset();
    FComPort = std::make_unique<QSerialPort>();
    FComPort->setPortName(SerialPortPath(FSerialPort));
    FComPort->setBaudRate(BaudRateFor(FBaudRate));
    FComPort->setDataBits(DataBitsFor(FDataBit));
    FComPort->setStopBits(StopBitsFor(FStopBit));
    FComPort->setParity(QSerialPort::NoParity);
    FComPort->setFlowControl(QSerialPort::NoFlowControl);
    if (!FComPort->open(QIODevice::ReadWrite)) {
        // The unopened port object stays behind for the error text; this flag is what keeps later
        // calls from writing to it.
        Fconnected = false;
        throw vz::Error(QStringLiteral("Fiş yazıcısına bağlanılamadı. ") + SerialPortProblem(*FComPort, FSerialPort));
    }
    Fconnected = FComPort->isOpen();
    return Fconnected;
}

bool TCOMPortPrinter::DisConnect()
{
    if (FComPort && FComPort->isOpen()) {
        FComPort->close();
        Fconnected = FComPort->isOpen();
    } else {
        // Also clears the flag after writeAll has closed a stalled port, which leaves Fconnected
        // as it was.
        Fconnected = false;
    }
    return true;
}

QStringList TCOMPortPrinter::ReceiptLines(TSaleRows& Q, double Nakit, double VISA, const QDateTime& now) const
{
    QStringList lines;
    for (const QString* header : { &FUstBaslik1, &FUstBaslik2, &FUstBaslik3, &FUstBaslik4, &FUstBaslik5 })
        if (!header->trimmed().isEmpty())
            lines << TurkishToAscii(*header);
    lines << QString(25, QLatin1Char(' ')) + now.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    lines << QString();
    double total = 0;
    {
        TSaleWalk walk(Q);
        for (; !Q.Eof(); Q.Next()) {
            lines << TurkishToAscii(Q.CINSI());
            const QString quantity = amountText(Q.MIKTARI()) + QLatin1Char(' ')
                + PadText(QLatin1Char(' '), TurkishToAscii(Q.BIRIMADI()), 8, true);
            // The widths 20 + 7 + 13 make 40, the same right edge as the dashes and the total
            // below. A quantity of 2.00 with its unit padded to 8 takes 13 characters and gets 7
            // blanks in front.
            lines << PadText(QLatin1Char(' '), quantity, 20, false) + numberColumn(amountText(Q.KDVDAHILFIYATI()), 7)
                    + numberColumn(amountText(Q.KDVDAHILTUTARI()), 13);
            total += Q.KDVDAHILTUTARI();
        }
    }
    lines << QString(20, QLatin1Char(' ')) + QString(20, QLatin1Char('-'));
    lines << numberColumn(totalText(total), 40);
    // The payment block lists what was paid and does not affect the total, which is the sum of the
    // rows. With 50 in cash and no card, only the NAKIT line appears.
    if (Nakit + VISA > 0) {
        lines << QString() << QStringLiteral("Odeme:");
        if (Nakit > 0)
            lines << QStringLiteral("    NAKIT: ") + numberColumn(amountText(Nakit), 10);
        if (VISA > 0)
            lines << QStringLiteral("    VISA : ") + numberColumn(amountText(VISA), 10);
    }
    lines << QString();
    for (const QString* footer : { &FAltBaslik1, &FAltBaslik2, &FAltBaslik3, &FAltBaslik4, &FAltBaslik5 })
        if (!footer->trimmed().isEmpty())
            lines << TurkishToAscii(*footer);
    for (int i = 0; i < 4; ++i)
        lines << QString();
    return lines;
}

bool TCOMPortPrinter::FisKes(TSaleRows* Q, double Nakit, double VISA)
{
    // False means nothing was sent. A failed write throws instead, so callers have both outcomes
    // to handle.
    if (!Q || !Q->Active() || Q->RecordCount() == 0 || !Fconnected || !FComPort)
        return false;
    const QStringList lines = ReceiptLines(*Q, Nakit, VISA, QDateTime::currentDateTime());
    // The whole receipt is collected before the first write, so an error while reading the rows
    // leaves no partial print. toLatin1 gives one byte per character, which keeps the columns
    // aligned.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + '\r';
    bytes += '\n';
    bytes += "\x1bi";
    writeAll(bytes);
    return true;
}

void TCOMPortPrinter::paraCekmecesiAc()
{
    if (!Fconnected || !FComPort) {
        FErrorString = QStringLiteral("Bağlı Değil");
        return;
    }
    writeAll(FParaCekmecesiKomutu);
}

void TCOMPortPrinter::writeAll(const QByteArray& bytes)
{
    const auto failed = [this] {
        return vz::Error(QStringLiteral("Fiş yazıcısına yazılamadı. ") + SerialPortProblem(*FComPort, FSerialPort));
    };
    // write() only queues the bytes; on a closed port it returns -1, which fails this comparison
    // at once.
    if (FComPort->write(bytes) != bytes.size())
        throw failed();
    while (FComPort->bytesToWrite() > 0) {
        // The timeout applies to each wait, not to the whole buffer: a slow printer may take
        // longer in total as long as some bytes leave within every wait.
        if (!FComPort->waitForBytesWritten(FWriteTimeoutMs)) {
            // Built before close(), so the message describes the port as it was when the write
            // stalled.
            const vz::Error error = failed();
            // What the printer did not take is dropped with the port: the next receipt fails at once instead of
            // waiting again behind it, until the port is connected anew.
            FComPort->close();
            throw error;
        }
    }
}

} // namespace fiscal

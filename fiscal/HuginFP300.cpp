/*
 * Opens a serial or TCP channel, hands it to a CompactPrinter and sends sale rows over it as one
 * JSON receipt. Connect must come first: it also fills FKDVList, which ties a VAT rate to a device
 * slot and a department, and both buildReceipt and SendData work from that list. Methods that talk
 * to the device test Fconnected before they touch the printer pointer. FErrorString carries the
 * device's last reply as well as failure messages, so a non-empty text is not in itself an error.
 */
#include "fiscal/HuginFP300.h"

#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/ProgramFolder.h"
#include "fiscal/SaleRows.h"
#include "fiscal/SerialPortPath.h"
#include "fiscal/SerialPortProblem.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QSerialPort>
#include <QTcpSocket>

namespace fiscal {

namespace {

const QString kNotConnected = QStringLiteral("Bağlı Değil");

QString messageOf(const std::exception& e)
{
    // A vz::Error hands over its text directly; the text of other exceptions is read as UTF-8.
    if (auto error = dynamic_cast<const vz::Error*>(&e))
        return error->Message();
    return QString::fromUtf8(e.what());
}

bool isSuccess(const QString& reply)
{
    // An empty reply counts as a failure.
    return reply.startsWith(QLatin1Char('0'));
}

// Decimals as given, '.' as separator, no grouping, whatever the process-wide format.
QString fixed(double value, int decimals)
{
    // Three decimals build the picture 0.000, so 1.5 becomes 1.500. A decimal comma would make the
    // JSON number invalid.
    return vz::FormatFloat(QStringLiteral("0.") + QString(decimals, QLatin1Char('0')), value, vz::FixedFormat());
}

} // namespace

QString JsonStringContent(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

THuginFP300::THuginFP300(std::unique_ptr<CompactPrinter> printer)
    : FCompactPrinter(std::move(printer))
{
}

// DisConnect returns early when there is no connection, so the printer is reset here as well. Left
// to the reverse order of member destruction, the serial port and the socket would go before the
// printer that may still point to them.
THuginFP300::~THuginFP300()
{
    DisConnect();
    FCompactPrinter.reset();
}

DeviceInfo THuginFP300::makeDeviceInfo() const
{
    DeviceInfo info;
    info.IP = QHostAddress(FLocalIP);
    info.IPProtocol = QAbstractSocket::IPv4Protocol;
    info.Brand = QStringLiteral("HUGIN");
    info.Model = QStringLiteral("HUGIN COMPACT");
    info.Port = FIPPort;
    info.TerminalNo = FDeviceID;
    info.Version = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // The first eight upper-case hex digits of the MD5 of the board ID, so the same board ID gives
    // the same number at each connect.
    info.SerialNum = QString::fromLatin1(
        QCryptographicHash::hash(FMotherBoardID.toUtf8(), QCryptographicHash::Md5).toHex().toUpper())
                         .left(8);
    return info;
}

bool THuginFP300::Connect()
{
    if (Fconnected) {
        FErrorString = QStringLiteral("Zaten Bağlı");
        return false;
    }
    if (!FCompactPrinter) {
        FErrorString = QStringLiteral("Printer Oluşturulamadı");
        return false;
    }
    FErrorString.clear();
    const DeviceInfo info = makeDeviceInfo();
    FCompactPrinter->SetFiscalRegisterNo(FDeviceID);
    Fconnected = false;
    if (FConnectionType == pctSerial)
        connectSerial(info);
    else
        connectTcp(info);
    // This runs outside the try blocks of the two connect helpers, so an unreadable VAT or
    // department reply leaves Connect as an exception, not as a false result.
    if (Fconnected)
        LoadKDVList();
    return Fconnected;
}

void THuginFP300::connectSerial(const DeviceInfo& info)
{
    try {
        FComPort = std::make_unique<QSerialPort>();
        FComPort->setPortName(SerialPortPath(FSerialPort));
        FComPort->setBaudRate(FBaudRate);
        if (!FComPort->open(QIODevice::ReadWrite))
            throw vz::Error(SerialPortProblem(*FComPort, FSerialPort));
        // The printer gets a bare pointer, so FComPort has to outlive its use of the channel. When
        // the open fails or the printer throws, this assignment does not happen and Fconnected
        // keeps the false set in Connect.
        Fconnected = FCompactPrinter->Connect(FComPort.get(), SerialReadTimeoutMs, info);
        FErrorString.clear();
    } catch (const std::exception& e) {
        // Set off from the message, which is a sentence of its own.
        FErrorString = QStringLiteral("Seri Port Bağlantı Hatası: ") + messageOf(e);
    }
}

void THuginFP300::connectTcp(const DeviceInfo& info)
{
    try {
        FSocket = std::make_unique<QTcpSocket>();
        // The call only starts the attempt; the wait below blocks for up to 4.5 seconds until the
        // outcome is known.
        FSocket->connectToHost(FIPAddress, quint16(FIPPort));
        // A refused or unreachable peer is an error of the connect call itself.
        if (!FSocket->waitForConnected(TcpReceiveTimeoutMs))
            throw vz::Error(FSocket->errorString());
        FErrorString.clear();
        if (FSocket->state() == QAbstractSocket::ConnectedState) {
            const QString logFolder = vz::ExeDir() + QStringLiteral("LOG");
            QDir().mkpath(logFolder);
            FCompactPrinter->SetLogDirectory(logFolder);
            Fconnected = FCompactPrinter->Connect(FSocket.get(), TcpReceiveTimeoutMs, info);
            if (!Fconnected)
                FSocket->disconnectFromHost();
        } else {
            FErrorString = QStringLiteral("Bağlantı Hatası");
        }
    } catch (const std::exception& e) {
        // The printer may throw while the socket is still open; after a failed connect there is
        // nothing to close.
        if (FSocket && FSocket->state() == QAbstractSocket::ConnectedState)
            FSocket->disconnectFromHost();
        FErrorString = QStringLiteral("TCP/IP Bağlantı Hatası: ") + messageOf(e);
    }
}

bool THuginFP300::DisConnect()
{
    if (!Fconnected) {
        FErrorString = kNotConnected;
        return false;
    }
    if (!FCompactPrinter) {
        FErrorString = QStringLiteral("Printer Oluşturulamamış");
        return false;
    }
    // The branch goes by the present connection type. If that was changed since Connect, the open
    // channel is closed by the resets below, which destroy both kinds.
    if (FConnectionType == pctSerial) {
        if (FComPort)
            FComPort->close();
    } else if (FSocket) {
        FSocket->disconnectFromHost();
    }
    // The printer may still refer to the channel, so it goes first.
    FCompactPrinter.reset();
    FSocket.reset();
    FComPort.reset();
    Fconnected = false;
    return true;
}

void THuginFP300::LoadKDVList()
{
    FKDVList.Reset();
    if (!Fconnected)
        return;
    // Slots 0 to 8 are stored under IDs one higher, so the rate read at index 2 gets ID 3. A
    // refused slot is skipped, which is why records are looked up by ID and not by position.
    for (int index = 0; index <= 8; ++index) {
        const QString reply = FCompactPrinter->GetVATRate(index);
        if (!isSuccess(reply))
            continue;
        bool ok = false;
        const int rate = reply.mid(4).trimmed().toInt(&ok);
        if (!ok)
            throw vz::Error(QStringLiteral("Yazarkasanın KDV oranı yanıtı okunamadı: \"%1\".").arg(reply));
        FKDVList.AddKDV(index + 1, rate, index + 1);
    }
    for (int department = 1; department <= 8; ++department) {
        QString reply = FCompactPrinter->GetDepartment(department);
        // Position 2 is tested on the raw reply, before the spaces are removed. If department 5
        // answers "0|1|A|3", the test passes, the fourth field gives slot 3, and the record with
        // ID 3 gets DepartmanID 5. When two departments name the same slot, the later one wins.
        if (!isSuccess(reply) || reply.size() < 3 || reply.at(2) != QLatin1Char('1'))
            continue;
        reply.remove(QLatin1Char(' '));
        const QStringList fields = reply.split(QLatin1Char('|'));
        if (fields.size() < 4)
            continue;
        bool ok = false;
        const int slot = fields.at(3).toInt(&ok);
        if (!ok)
            throw vz::Error(QStringLiteral("Yazarkasanın departman yanıtı okunamadı: \"%1\".").arg(reply));
        if (PKDV record = FKDVList.findItemByID(slot))
            record->DepartmanID = department;
    }
}

// Works from FKDVList, not from the queries: each VAT record becomes one department and one
// product on the device. The replies are not examined, so true means that no call threw.
bool THuginFP300::SendData(db::Query*, db::Query*)
{
    FErrorString.clear();
    if (!Fconnected) {
        FErrorString = kNotConnected;
        return false;
    }
    try {
        for (int i = 0; i < FKDVList.Count(); ++i) {
            const PKDV record = FKDVList.Items(i);
            FCompactPrinter->SetDepartment(
                record->DepartmanID, QStringLiteral("DEPT %1").arg(record->KDV), record->ID, 1, 1);
        }
        // Reading the list again makes the products below use the departments the device now
        // reports, not the ones held before the update.
        LoadKDVList();
        for (int i = 0; i < FKDVList.Count(); ++i) {
            const PKDV record = FKDVList.Items(i);
            FCompactPrinter->SaveProduct(
                record->ID, QStringLiteral("URUN %1").arg(record->KDV), record->DepartmanID, 1, 1, QString(), 0);
        }
        return true;
    } catch (const std::exception& e) {
        FErrorString = messageOf(e);
        return false;
    }
}

bool THuginFP300::KDVDepartmanlari(QString& S)
{
    if (!Fconnected)
        return false;
    // S keeps its old content when there is no connection. Otherwise each reply follows a line
    // break, so the text starts with an empty line.
    S.clear();
    for (int department = 1; department <= 8; ++department)
        S += QStringLiteral("\r\n") + FCompactPrinter->GetDepartment(department);
    return true;
}

bool THuginFP300::ReadLogoLines(QStringList& SL)
{
    FErrorString.clear();
    if (!Fconnected) {
        FErrorString = kNotConnected;
        return false;
    }
    for (int index = 0; index <= 5; ++index) {
        const QString reply = FCompactPrinter->GetLogo(index);
        // A refused line is left out, so a position in SL need not match the logo index. Lines are
        // added after whatever SL already holds.
        if (isSuccess(reply))
            SL.append(reply.mid(4));
    }
    return true;
}

bool THuginFP300::WriteLogoLines(QStringList& SL)
{
    FErrorString.clear();
    if (!Fconnected) {
        FErrorString = kNotConnected;
        return false;
    }
    // The count is fixed before the loop because each reply is appended to the same list that
    // supplies the lines.
    const int count = std::min(6, int(SL.size()));
    for (int index = 0; index < count; ++index)
        SL.append(FCompactPrinter->SetLogo(index, SL.at(index)));
    return true;
}

void THuginFP300::paraCekmecesiAc()
{
    if (!Fconnected) {
        FErrorString = kNotConnected;
        return;
    }
    try {
        // The reply lands in FErrorString on success too.
        FErrorString = FCompactPrinter->OpenDrawer();
    } catch (const std::exception& e) {
        FErrorString = messageOf(e);
    }
}

// Shared path of the single-command documents. True means the call returned without an exception;
// a refusal by the device shows only in the reply kept in FErrorString, whereas FisKes judges each
// reply.
template <typename Call> bool THuginFP300::documentCall(Call call)
{
    if (!Fconnected) {
        FErrorString = kNotConnected;
        return false;
    }
    try {
        FErrorString = call(*FCompactPrinter);
        return true;
    } catch (const std::exception& e) {
        FErrorString = messageOf(e);
        return false;
    }
}

bool THuginFP300::StartDocument()
{
    return documentCall([](CompactPrinter& p) { return p.PrintDocumentHeader(); });
}

bool THuginFP300::CloseDocument()
{
    return documentCall([](CompactPrinter& p) { return p.CloseReceipt(true); });
}

bool THuginFP300::CancelDocument()
{
    return documentCall([](CompactPrinter& p) { return p.VoidReceipt(); });
}

bool THuginFP300::XReport()
{
    return documentCall([](CompactPrinter& p) { return p.PrintXReport(1); });
}

bool THuginFP300::ZReport()
{
    return documentCall([](CompactPrinter& p) { return p.PrintZReport(); });
}

// Builds the text without talking to the device, so FisKes can still turn the sale down before
// anything is printed.
THuginFP300::Receipt THuginFP300::buildReceipt(TSaleRows& Q, double Nakit, double VISA) const
{
    Receipt receipt;
    QStringList& lines = receipt.lines;
    lines << QStringLiteral("{") << QStringLiteral("  \"FiscalItems\": [");
    {
        TSaleWalk walk(Q);
        for (; !Q.Eof(); Q.Next()) {
            if (Q.KDVDAHILFIYATI() <= 0)
                continue;
            // Counted before the VAT lookup, so zero means that no row had a price, while a
            // refused row still counts.
            ++receipt.saleLines;
            const PKDV vat = FKDVList.findItemByKDV(Q.KDV());
            if (!vat) {
                // The first refused row is the one named in the error message.
                if (!receipt.refused) {
                    receipt.refused = true;
                    receipt.refusedRate = Q.KDV();
                    receipt.refusedName = Q.CINSI();
                }
                continue;
            }
            // The comma depends on the count, which includes refused rows. A refused first row
            // would leave a leading comma, but FisKes discards such a receipt.
            lines << (receipt.saleLines == 1 ? QStringLiteral("{") : QStringLiteral(", {"));
            lines << QStringLiteral("  \"ID\": %1,").arg(vat->ID);
            lines << QStringLiteral("  \"Quantity\": %1,").arg(fixed(Q.MIKTARI(), 3));
            lines << QStringLiteral("  \"Price\": %1,").arg(fixed(Q.KDVDAHILFIYATI(), 2));
            lines << QStringLiteral("  \"Name\": \"%1\",").arg(JsonStringContent(Q.CINSI()));
            lines << QStringLiteral("  \"DeptID\": %1,").arg(vat->DepartmanID);
            lines << QStringLiteral("  \"Status\": 1,");
            lines << QStringLiteral("  \"Adj\" : null");
            lines << QStringLiteral("}");
        }
    }
    lines << QStringLiteral("  ],");
    // Only cash is listed here; the card amount goes through GetEFTAuthorisation in FisKes. With
    // Nakit 0 and VISA 50 the array is therefore empty.
    if (Nakit + VISA > 0) {
        lines << QStringLiteral("\"Payments\": [");
        if (Nakit > 0) {
            lines << QStringLiteral("{") << QStringLiteral("  \"Type\": 0,") << QStringLiteral("  \"Index\": 0,")
                  << QStringLiteral("  \"PaidTotal\": %1,").arg(fixed(Nakit, 2))
                  << QStringLiteral("  \"viaByEFT\": false,") << QStringLiteral("  \"SequenceNo\": 0")
                  << QStringLiteral("}");
        }
        lines << QStringLiteral("], ");
    }
    lines << QStringLiteral("\"FooterNotes\" : null") << QStringLiteral("}");
    return receipt;
}

// The early exits leave FErrorString as it was. Exceptions from the printer are not caught here,
// unlike in documentCall, so the caller must expect them.
bool THuginFP300::FisKes(TSaleRows* Q, double Nakit, double VISA)
{
    if (!Q || !Q->Active() || Q->RecordCount() == 0 || !Fconnected)
        return false;
    const Receipt receipt = buildReceipt(*Q, Nakit, VISA);
    if (receipt.saleLines == 0)
        return false;
    // A line the device cannot book must not drop out of a fiscal receipt unseen.
    if (receipt.refused) {
        // The doubled percent sign leaves one in front of the rate, as in "%18". Passing both
        // values in one arg call keeps a "%1" inside an item name from being replaced.
        FErrorString = QStringLiteral("Yazarkasada %%1 KDV oranı tanımlı değil (%2). Fiş yazdırılmadı; yazarkasanın "
                                      "KDV ve departman tanımlarını kontrol edin.")
                           .arg(QString::number(receipt.refusedRate), receipt.refusedName);
        return false;
    }
    // Each reply is checked, so a rejected document or a declined card is not taken for a printed receipt.
    auto accepted = [this](const QString& reply) {
        FErrorString = reply;
        return isSuccess(reply);
    };
    // The order is header, items, card authorisation, close, and the first refusal ends it. A
    // declined card therefore never reaches CloseReceipt.
    if (!accepted(FCompactPrinter->PrintDocumentHeader()))
        return false;
    if (!accepted(FCompactPrinter->PrintJSONDocument(receipt.lines.join(QStringLiteral("\r\n")))))
        return false;
    if (VISA > 0 && !accepted(FCompactPrinter->GetEFTAuthorisation(VISA, 0, QString())))
        return false;
    return accepted(FCompactPrinter->CloseReceipt(true));
}

} // namespace fiscal

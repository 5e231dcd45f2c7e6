/*
 * Tests the fiscal printer driver against a software printer, with a real TCP or serial channel
 * underneath. Connecting opens the channel, hands it to the printer and reads the VAT slots and
 * departments into a list; FisKes uses that list to turn the sale rows into one JSON document. The
 * printer belongs to the driver, so the tests look at its calls through the shared record. Most
 * tests connect through the fixture's helper, which empties the call list so that only the calls
 * under test remain.
 */
#include "fiscal/HuginFP300.h"
#include "FakeCompactPrinter.h"
#include "data/ProgramFolder.h"
#include "fiscal/SaleRows.h"
#include "support/PseudoTerminal.h"
#include "support/QtPrint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPort>
#include <QTcpServer>
#include <gtest/gtest.h>

using fiscal::THuginFP300;
using fiscal::TSaleRow;
using fiscal::TSaleRowList;

namespace {

// The expected documents are written with LF here, while the driver sends CRLF.
QString crlf(QString text)
{
    return text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

// A driver connected over TCP to a peer on 127.0.0.1, with a software printer that knows
// the rates 1 (slot 1), 10 (slot 2), 20 (slot 3) and 20 again (slot 4); department 3 sells
// slot 2.
class HuginFP300Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No port is given, so the system picks a free one and serverPort() tells the driver
        // which.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        auto printer = std::make_unique<FakeCompactPrinter>(shared);
        // The raw pointer is taken before ownership moves to the driver. It is valid only until
        // DisConnect, which destroys the printer.
        fake = printer.get();
        // The key counts from 0, so key 0 is slot 1. A reply is the success code "0000" followed
        // by the rate, padded to three characters.
        fake->vatRates = { { 0, "0000  1" }, { 1, "0000 10" }, { 2, "0000 20" }, { 3, "0000 20" } };
        // In a four-field reply the last field is the VAT slot counted from 1: department 3 names
        // slot 2, the 10 % rate. The reply of department 5 is one field short.
        fake->departments = { { 3, "001|REYON 3|5.00|2" }, { 5, "001|REYON5|2" } };
        driver = std::make_unique<THuginFP300>(std::move(printer));
        driver->setDeviceIPAddress("127.0.0.1");
        driver->setDeviceIPPort(server.serverPort());
        driver->setDeviceID("AB12345678");
    }

    void connect()
    {
        ASSERT_TRUE(driver->Connect()) << driver->ErrorString().toStdString();
        shared.calls.clear();
    }

    QTcpServer server;
    // Declared before the driver and therefore destroyed after it, because the fake writes to this
    // record in its destructor.
    FakeCompactPrinter::Shared shared;
    FakeCompactPrinter* fake = nullptr;
    std::unique_ptr<THuginFP300> driver;
};

} // namespace

TEST_F(HuginFP300Test, ConnectsOverTcpAndReadsTheVatSlots)
{
    ASSERT_TRUE(driver->Connect()) << driver->ErrorString().toStdString();
    EXPECT_TRUE(driver->Connected());
    EXPECT_EQ(driver->ErrorString(), "");
    // The register number and the log folder have to be set before the printer is connected.
    EXPECT_EQ(shared.calls.mid(0, 3),
        QStringList(
            { "SetFiscalRegisterNo(AB12345678)", "SetLogDirectory(" + vz::ExeDir() + "LOG)", "Connect(4500)" }));
    ASSERT_NE(shared.channel, nullptr);
    EXPECT_TRUE(shared.channel->isOpen());
    EXPECT_EQ(shared.info.Brand, "HUGIN");
    EXPECT_EQ(shared.info.Model, "HUGIN COMPACT");
    EXPECT_EQ(shared.info.TerminalNo, "AB12345678");
    EXPECT_EQ(shared.info.Port, int(server.serverPort()));
    EXPECT_EQ(shared.info.SerialNum, "D41D8CD9"); // MD5 of an empty board id

    const fiscal::TKDVList& list = driver->KDVList();
    ASSERT_EQ(list.Count(), 4); // the reply "1001" of slots 5 to 9 is no success
    EXPECT_EQ(list.Items(0)->KDV, 1);
    EXPECT_EQ(list.Items(1)->KDV, 10);
    EXPECT_EQ(list.Items(1)->DepartmanID, 3); // department 3 sells slot 2
    // No department names slot 3, so the entry falls back to its own slot number, which happens to
    // be 3 as well.
    EXPECT_EQ(list.Items(2)->DepartmanID, 3);
    EXPECT_EQ(list.Items(3)->DepartmanID, 4); // department 5's reply has three fields only
}

// The device has nine VAT slots; a rate that only the last one holds can be sold.
TEST_F(HuginFP300Test, LoadsTheNinthVatSlot)
{
    // Key 8 is the ninth slot.
    fake->vatRates[8] = "0000  8";
    connect();
    const fiscal::TKDVList& list = driver->KDVList();
    // Slots 5 to 8 give no success and are left out, so the ninth slot becomes entry 4 of the
    // list. Its department is still 9, from the slot number and not from the position.
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Items(4)->KDV, 8);
    EXPECT_EQ(list.Items(4)->DepartmanID, 9);
}

namespace {

// One sale with its payments, the exact document expected for it and the device calls in order.
struct ReceiptCase
{
    const char* name;
    std::vector<TSaleRow> rows;
    double nakit;
    double visa;
    const char* json;
    QStringList calls;
};

// The text is compared character by character, so the uneven layout and the blank after the
// closing bracket of Payments matter. Quantities have three decimals, amounts two.
const char* const kPlain = R"({
  "FiscalItems": [
{
  "ID": 1,
  "Quantity": 2.000,
  "Price": 5.00,
  "Name": "Ekmek",
  "DeptID": 1,
  "Status": 1,
  "Adj" : null
}
  ],
"Payments": [
{
  "Type": 0,
  "Index": 0,
  "PaidTotal": 10.00,
  "viaByEFT": false,
  "SequenceNo": 0
}
], 
"FooterNotes" : null
})";

// Without a payment the Payments member is missing altogether. ID is the VAT slot and DeptID the
// department found for it: 10 % gives slot 2 and department 3, while 20 % takes slot 3, the first
// of the two that hold this rate. The backslashes belong to the JSON, since a raw string leaves
// them alone.
const char* const kSeveralGroups = R"({
  "FiscalItems": [
{
  "ID": 2,
  "Quantity": 1.250,
  "Price": 12.34,
  "Name": "Süt \"tam\" 1\\2",
  "DeptID": 3,
  "Status": 1,
  "Adj" : null
}
, {
  "ID": 3,
  "Quantity": 1.000,
  "Price": 99.90,
  "Name": "Çay\tBardağı",
  "DeptID": 3,
  "Status": 1,
  "Adj" : null
}
, {
  "ID": 1,
  "Quantity": 3.000,
  "Price": 0.50,
  "Name": "Poşet",
  "DeptID": 1,
  "Status": 1,
  "Adj" : null
}
  ],
"FooterNotes" : null
})";

// A card payment leaves the Payments array present but empty; the amount goes to the device
// through GetEFTAuthorisation instead.
const char* const kCardOnly = R"({
  "FiscalItems": [
{
  "ID": 3,
  "Quantity": 1.000,
  "Price": 25.00,
  "Name": "Kalem",
  "DeptID": 3,
  "Status": 1,
  "Adj" : null
}
  ],
"Payments": [
], 
"FooterNotes" : null
})";

// The zero and negative rows are skipped; the first listed row still opens with "{".
const char* const kSkippedRows = R"({
  "FiscalItems": [
{
  "ID": 3,
  "Quantity": 1.000,
  "Price": 7.50,
  "Name": "Defter",
  "DeptID": 3,
  "Status": 1,
  "Adj" : null
}
  ],
"Payments": [
{
  "Type": 0,
  "Index": 0,
  "PaidTotal": 5.00,
  "viaByEFT": false,
  "SequenceNo": 0
}
], 
"FooterNotes" : null
})";

// The header must come first and the receipt is closed last, with a copy requested.
const QStringList kPrinted = { "PrintDocumentHeader", "PrintJSONDocument", "CloseReceipt(true)" };

} // namespace

TEST_F(HuginFP300Test, PrintsTheSaleAsOneJsonDocument)
{
    // In the last case the free row has a rate of 99, which the device does not know. The sale
    // still prints, because rows without a positive price are skipped before their rate matters.
    // For the card, the authorisation has to come between the document and the closing of the
    // receipt.
    const std::vector<ReceiptCase> cases = {
        { "plain", { { "Ekmek", 2, "ADET", 1, 5, 10 } }, 10, 0, kPlain, kPrinted },
        { "several VAT groups, no payment",
            { { "Süt \"tam\" 1\\2", 1.25, "LT", 10, 12.34, 15.43 }, { "Çay\tBardağı", 1, "ADET", 20, 99.9, 99.9 },
                { "Poşet", 3, "ADET", 1, 0.5, 1.5 } },
            0, 0, kSeveralGroups, kPrinted },
        { "card with EFT", { { "Kalem", 1, "ADET", 20, 25, 25 } }, 0, 25, kCardOnly,
            { "PrintDocumentHeader", "PrintJSONDocument", "GetEFTAuthorisation(25.00,0,)", "CloseReceipt(true)" } },
        { "skipped zero rows",
            { { "Bedava", 1, "ADET", 99, 0, 0 }, { "İade", 1, "ADET", 20, -3, -3 },
                { "Defter", 1, "ADET", 20, 7.5, 7.5 } },
            5, 0, kSkippedRows, kPrinted },
    };
    connect();
    for (const ReceiptCase& c : cases) {
        SCOPED_TRACE(c.name);
        shared.calls.clear();
        shared.json.clear();
        TSaleRowList rows(c.rows);
        // Moves off the first row, so that with several rows the later check of RecNo shows that
        // FisKes went back to it.
        rows.Next();
        EXPECT_TRUE(driver->FisKes(&rows, c.nakit, c.visa)) << driver->ErrorString().toStdString();
        EXPECT_EQ(shared.json, crlf(QString::fromUtf8(c.json)));
        QJsonParseError error;
        // Parsing the text separately shows that it is valid JSON and not just equal to the
        // literal above.
        const QJsonDocument parsed = QJsonDocument::fromJson(shared.json.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        const QJsonArray items = parsed.object().value("FiscalItems").toArray();
        // Finds the first row with a positive price, the one that has to open the item list.
        const auto priced
            = std::find_if(c.rows.begin(), c.rows.end(), [](const TSaleRow& r) { return r.KDVDAHILFIYATI > 0; });
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items.first().toObject().value("Name").toString(), priced->CINSI);
        EXPECT_EQ(shared.calls, c.calls);
        EXPECT_EQ(rows.RecNo(), 1);
        EXPECT_FALSE(rows.ControlsDisabled());
    }
}

TEST_F(HuginFP300Test, SendsNothingWithoutAPricedRowOrConnection)
{
    TSaleRowList zero({ { "Bedava", 1, "ADET", 20, 0, 0 } });
    // The missing connection already ends the call here; the same rows are tried again below so
    // that the price is the only reason left.
    EXPECT_FALSE(driver->FisKes(&zero, 10, 0)); // not connected
    connect();
    EXPECT_FALSE(driver->FisKes(&zero, 10, 0));
    TSaleRowList empty;
    EXPECT_FALSE(driver->FisKes(&empty, 10, 0));
    TSaleRowList closed({ { "Ekmek", 1, "ADET", 1, 5, 5 } });
    // A data set that is not active counts as having nothing to sell, even with a priced row in
    // it.
    closed.setActive(false);
    EXPECT_FALSE(driver->FisKes(&closed, 10, 0));
    EXPECT_TRUE(shared.calls.isEmpty());
}

TEST_F(HuginFP300Test, RefusesARowWhoseRateTheDeviceDoesNotKnow)
{
    connect();
    // The first row has a known rate and only the second fails, yet no call is made. The rates are
    // checked for the whole sale before anything reaches the device, so no receipt is left half
    // printed.
    TSaleRowList rows({ { "Ekmek", 1, "ADET", 1, 5, 5 }, { "Kitap", 1, "ADET", 8, 40, 40 } });
    EXPECT_FALSE(driver->FisKes(&rows, 45, 0));
    EXPECT_EQ(driver->ErrorString(),
        "Yazarkasada %8 KDV oranı tanımlı değil (Kitap). Fiş yazdırılmadı; yazarkasanın "
        "KDV ve departman tanımlarını kontrol edin.");
    EXPECT_TRUE(shared.calls.isEmpty());
    EXPECT_FALSE(rows.ControlsDisabled());
}

TEST_F(HuginFP300Test, ADeclinedCardIsNoPrintedReceipt)
{
    connect();
    // A reply that does not start with "0000" is a refusal, and its text is passed on unchanged.
    fake->replies["GetEFTAuthorisation"] = "1105 KART REDDEDILDI";
    TSaleRowList rows({ { "Kalem", 1, "ADET", 20, 25, 25 } });
    EXPECT_FALSE(driver->FisKes(&rows, 0, 25));
    EXPECT_EQ(driver->ErrorString(), "1105 KART REDDEDILDI");
    // The document has been sent by then, but a refused card must not lead to a closed receipt.
    EXPECT_FALSE(shared.calls.contains("CloseReceipt(true)"));
}

TEST_F(HuginFP300Test, ADeviceErrorWhilePrintingReachesTheCaller)
{
    connect();
    fake->failing = "PrintJSONDocument";
    TSaleRowList rows({ { "Kalem", 1, "ADET", 20, 25, 25 } });
    // Unlike a refusal, an error raised by the printer leaves FisKes as an exception. The rows
    // must still be returned to the first record with their controls enabled.
    EXPECT_THROW(driver->FisKes(&rows, 25, 0), vz::Error);
    EXPECT_FALSE(rows.ControlsDisabled());
    EXPECT_EQ(rows.RecNo(), 1);
}

TEST_F(HuginFP300Test, ConnectionFailuresAndTheirTexts)
{
    {
        // The server lives only inside this block. It yields a port number that nobody listens on
        // afterwards, so the connection is refused.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        driver->setDeviceIPPort(closed.serverPort());
    }
    EXPECT_FALSE(driver->Connect());
    EXPECT_EQ(driver->ErrorString(), "TCP/IP Bağlantı Hatası: Connection refused");
    EXPECT_FALSE(driver->Connected());

    driver->setDeviceIPPort(server.serverPort());
    fake->connectAnswer = false;
    EXPECT_FALSE(driver->Connect());
    // When the printer itself declines, the channel did open, so there is no connection error to
    // report and the VAT list stays empty.
    EXPECT_EQ(driver->ErrorString(), "");
    EXPECT_EQ(driver->KDVList().Count(), 0);

    fake->connectAnswer = true;
    EXPECT_TRUE(driver->Connect());
    // A second Connect is refused but leaves the existing connection in place, as the successful
    // DisConnect below shows.
    EXPECT_FALSE(driver->Connect());
    EXPECT_EQ(driver->ErrorString(), "Zaten Bağlı");

    EXPECT_TRUE(driver->DisConnect());
    EXPECT_TRUE(shared.destroyed);
    EXPECT_FALSE(driver->DisConnect());
    EXPECT_EQ(driver->ErrorString(), "Bağlı Değil");
    // Disconnecting destroyed the printer and the driver cannot make a new one, so this driver
    // object does not connect again.
    EXPECT_FALSE(driver->Connect());
    EXPECT_EQ(driver->ErrorString(), "Printer Oluşturulamadı");
}

TEST_F(HuginFP300Test, WithoutAPrinterImplementationItDoesNotConnect)
{
    THuginFP300 bare;
    bare.setDeviceIPAddress("127.0.0.1");
    // The server is listening, so the failure can only come from the absent printer.
    bare.setDeviceIPPort(server.serverPort());
    EXPECT_FALSE(bare.Connect());
    EXPECT_EQ(bare.ErrorString(), "Printer Oluşturulamadı");
}

TEST_F(HuginFP300Test, ConnectsOverASerialLine)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    driver->setConnectionType(fiscal::pctSerial);
    driver->setDeviceSerialPort(pty.slavePath());
    driver->setDeviceBaudRate(9600);
    ASSERT_TRUE(driver->Connect()) << driver->ErrorString().toStdString();
    // The serial line gets a read timeout of 500 ms, against 4500 ms over TCP.
    EXPECT_EQ(shared.readTimeout, 500);
    // The cast gives null for any other device class, so it also proves the kind of channel that
    // was opened.
    auto* port = qobject_cast<QSerialPort*>(shared.channel);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->baudRate(), 9600);
    // Closes the port while the terminal still exists; the driver belongs to the fixture and
    // outlives it.
    EXPECT_TRUE(driver->DisConnect());

    THuginFP300 missing(std::make_unique<FakeCompactPrinter>(shared));
    missing.setConnectionType(fiscal::pctSerial);
    missing.setDeviceSerialPort("/dev/yok-boyle-port");
    EXPECT_FALSE(missing.Connect());
    EXPECT_TRUE(missing.ErrorString().startsWith(
        "Seri Port Bağlantı Hatası: /dev/yok-boyle-port seri portu bu bilgisayarda bulunamadı."))
        << missing.ErrorString().toStdString();
}

TEST_F(HuginFP300Test, DeviceOperationsNeedAConnection)
{
    QStringList lines;
    // Filled beforehand to show that a failed call leaves the caller's text untouched.
    QString departments = "eski";
    EXPECT_FALSE(driver->StartDocument());
    EXPECT_EQ(driver->ErrorString(), "Bağlı Değil");
    // Cleared so that the next check proves the drawer call sets the text itself.
    driver->setErrorString({});
    driver->paraCekmecesiAc();
    EXPECT_EQ(driver->ErrorString(), "Bağlı Değil");
    EXPECT_FALSE(driver->SendData(nullptr, nullptr));
    EXPECT_FALSE(driver->ReadLogoLines(lines));
    EXPECT_FALSE(driver->KDVDepartmanlari(departments));
    EXPECT_EQ(departments, "eski");
}

TEST_F(HuginFP300Test, DrawerReportsAndDocumentsKeepTheReply)
{
    connect();
    fake->replies["OpenDrawer"] = "0000 CEKMECE";
    driver->paraCekmecesiAc();
    // The drawer call returns nothing, so the reply is kept in ErrorString even on success.
    EXPECT_EQ(driver->ErrorString(), "0000 CEKMECE");
    fake->failing = "OpenDrawer";
    driver->paraCekmecesiAc();
    // Here the printer's exception is caught and turned into text, where FisKes lets it pass.
    EXPECT_EQ(driver->ErrorString(), "Cihaz yanıt vermedi");

    fake->replies["PrintXReport"] = "0000 X";
    EXPECT_TRUE(driver->XReport());
    EXPECT_EQ(driver->ErrorString(), "0000 X");
    // This replaces the earlier failing name, so only cancelling fails and the Z report below goes
    // through.
    fake->failing = "VoidReceipt";
    EXPECT_FALSE(driver->CancelDocument());
    EXPECT_EQ(driver->ErrorString(), "Cihaz yanıt vermedi");
    EXPECT_TRUE(driver->ZReport());
    EXPECT_TRUE(shared.calls.contains("PrintXReport(1)"));
}

TEST_F(HuginFP300Test, DefinesDepartmentsAndProductsFromTheVatSlots)
{
    connect();
    EXPECT_TRUE(driver->SendData(nullptr, nullptr));
    const QStringList departments = shared.calls.filter("SetDepartment");
    // The arguments are department, name built from the rate, VAT slot, price and weighable flag.
    // The 10 % entry has slot 2 and department 3, which gives "3,DEPT 10,2,1,1".
    EXPECT_EQ(departments,
        QStringList({ "SetDepartment(1,DEPT 1,1,1,1)", "SetDepartment(3,DEPT 10,2,1,1)",
            "SetDepartment(3,DEPT 20,3,1,1)", "SetDepartment(4,DEPT 20,4,1,1)" }));
    EXPECT_EQ(shared.calls.filter("SaveProduct").first(), "SaveProduct(1,URUN 1,1,1,1,,0)");
    // One product is saved for each of the four VAT entries.
    EXPECT_EQ(shared.calls.filter("SaveProduct").size(), 4);

    fake->failing = "SaveProduct";
    EXPECT_FALSE(driver->SendData(nullptr, nullptr));
    EXPECT_EQ(driver->ErrorString(), "Cihaz yanıt vermedi");
}

TEST_F(HuginFP300Test, LogoLinesAndDepartmentReplies)
{
    connect();
    fake->replies["GetLogo"] = "0000MAGAZA";
    QStringList read;
    EXPECT_TRUE(driver->ReadLogoLines(read));
    // Six lines are read, and the leading "0000" is taken off each reply.
    EXPECT_EQ(read, QStringList(6, "MAGAZA"));

    QStringList written = { "A", "B" };
    EXPECT_TRUE(driver->WriteLogoLines(written));
    // The replies are appended to the list that was passed in, so two lines come back as four
    // entries. Only the two original lines are sent, numbered from 0.
    EXPECT_EQ(written, QStringList({ "A", "B", "0000", "0000" }));
    EXPECT_TRUE(shared.calls.contains("SetLogo(1,B)"));

    QString departments;
    EXPECT_TRUE(driver->KDVDepartmanlari(departments));
    // Each reply is preceded by CRLF. Departments 1 and 2 have no prepared reply and show the
    // default, and department 3 follows in full.
    EXPECT_TRUE(departments.startsWith("\r\n0|0|x\r\n0|0|x\r\n001|REYON 3|5.00|2"));
}

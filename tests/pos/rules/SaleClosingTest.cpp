// Closing a sale end to end: the till window offscreen over the small edition's database as the setup
// step builds it, the four keys, the document and its payment in VESKORA.FDB, the receipt on a software
// fiscal device or through a report design, and a receipt that fails after the posting.
#include "fiscal/FakeCompactPrinter.h"
#include "support/lindova/LindovaTestSupport.h"

#include "backoffice/DocumentStreams.h"
#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "data/report/Designs.h"
#include "data/report/Report.h"
#include "fiscal/HuginFP300.h"
#include "fiscal/YNOKCBase.h"
#include "pos/TervoMainForm.h"
#include "pos/dialogs/OdemeForm.h"
#include "pos/dialogs/SelectForm.h"
#include "pos/report/ReadDizaynNameForm.h"
#include "pos/report/ReceiptReport.h"
#include "pos/report/TervoDM.h"
#include "pos/rules/SaleClosing.h"

#include "support/PdfText.h"
#include "support/PseudoTerminal.h"
#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vz;

namespace {

// The report layer's side of a receipt: records what the till hands it and what the spare table holds
// when it prints.
struct RecordingReport : TReceiptReport
{
    explicit RecordingReport(TvzUniversalDataMod* module)
        : m_module(module)
    {
    }
    bool LoadReport(const QString& design) override
    {
        loaded << design;
        return true;
    }
    void SetVariable(const QString& name, const QVariant& value) override { variables.insert(name, value); }
    void Print(const QString& printer, bool preview) override
    {
        if (duringPrint)
            duringPrint();
        printedOn << printer + (preview ? QStringLiteral(" (önizleme)") : QString());
        db::Query q(m_module->conn.get());
        q.Open(QStringLiteral("SELECT ID, CINSI, MIKTARI FROM TERVOTEMPTABLE ORDER BY ID"));
        spare.clear();
        for (q.First(); !q.Eof(); q.Next())
            spare << q.Fields(0).Value().toString() + QLatin1Char('/') + q.Fields(1).Value().toString()
                    + QLatin1Char('/') + q.Fields(2).Value().toString();
    }
    QStringList loaded;
    QVariantMap variables;
    QStringList printedOn;
    QStringList spare; // "ID/CINSI/MIKTARI"
    std::function<void()> duringPrint;

private:
    TvzUniversalDataMod* m_module;
};

// A receipt device that keeps the document discount of each receipt it is given.
struct DiscountDevice : fiscal::TYNOKCBase
{
    bool Connect() override
    {
        setConnected(true);
        return true;
    }
    bool FisKes(fiscal::TSaleRows*, double, double) override
    {
        receipts << QPair<double, double>(IndirimTutari(), IndirimYuzdesi());
        return true;
    }
    QList<QPair<double, double>> receipts; // amount, percentage
};

// Runs `step` on the payment window once the closing has opened it.
void onPayment(const std::function<void(TodemeForm&)>& step)
{
    QTimer::singleShot(0, [step] {
        auto* form = qobject_cast<TodemeForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        step(*form);
        if (form->isVisible())
            form->reject();
    });
}

void pay(TodemeForm& form, const QString& amount, QPushButton* key)
{
    form.verilenPara->setText(amount);
    key->click();
}

class Closing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = NumberFormat::current();
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        dm = place.connect();
        // Two items without VAT in their prices: tea 10 + 20 % (12 with VAT; 11 + 20 % in price group 2)
        // and coffee 25 + 10 % (27.50), and a bank.
        exec("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, KDV, KDVDAHIL, MALIYET, ANABIRIM, GIREN) "
             "VALUES(1, 'S1', 'Çay', 20, 0, 4, 10, 100)");
        exec("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, KDV, KDVDAHIL, MALIYET, ANABIRIM, GIREN) "
             "VALUES(2, 'S2', 'Kahve', 10, 0, 7, 20, 100)");
        exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1, SATISFIYATI2) "
             "VALUES(10, 1, '8690001', 'ADET', 1, 10, 11)");
        exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1, SATISFIYATI2) "
             "VALUES(20, 2, '8690002', 'ADET', 1, 25, 25)");
        exec("INSERT INTO TBLBANKALAR(KARTNO, BANKAKODU) VALUES(9, '0012')");
    }

    void TearDown() override
    {
        if (window)
            delete window; // with the module it owns
        else
            delete dm;
        // The till frees the report module that works on its connection, as at the program's end.
        if (pos::DM == reportModule.get())
            reportModule.reset();
        else
            (void)reportModule.release();
        device.reset();
        NumberFormat::set(saved);
    }

    void open(const QByteArray& settings = QByteArray())
    {
        ini = std::make_unique<TIniReaderWriter>(place.folder.write(QStringLiteral("TILL.DAT"), settings));
        // The pole display on a line of the test's own, never the machine's COM1.
        ini->WriteString(QStringLiteral("MUSTERIGISTERHGE"), QStringLiteral("PORT"), pole.slavePath());
        // The report module exists from the login on, before the till is made.
        reportModule = std::make_unique<pos::TDM>(dm->conn.get(), nullptr, ini.get());
        window = new TTervoMainForm(dm, 45, *ini);
        window->PersonelID = 1;
        window->MessageHook = [this](const QString&, const QString& headline, const QString& text, bool question) {
            shown << headline + QStringLiteral(": ") + text;
            return question && answer;
        };
        TSaleClosing& c = window->Closing();
        c.ChooseBank = [](int& bank) {
            bank = 9;
            return true;
        };
        c.OpenDrawer = [this] { ++drawer; };
        window->resize(1280, 800);
        window->show();
    }

    // A Hugin device on a peer of 127.0.0.1 whose printer is software.
    void attachDevice()
    {
        auto printer = std::make_unique<FakeCompactPrinter>(shared);
        fake = printer.get();
        fake->vatRates = { { 0, "0000 10" }, { 1, "0000 20" } };
        device = std::make_unique<fiscal::THuginFP300>(std::move(printer));
        device->setDeviceIPAddress(QStringLiteral("127.0.0.1"));
        device->setDeviceIPPort(server.serverPort());
        device->setDeviceID(QStringLiteral("AB12345678"));
        window->Closing().Device = device.get();
    }

    void scan(const QString& text)
    {
        window->barkod->setText(text);
        window->BarcodeEnter();
    }

    // 2 teas and a coffee: 45 without VAT, 9.50 VAT, 51.50 to pay.
    void ringUp()
    {
        scan(QStringLiteral("2x8690001"));
        scan(QStringLiteral("8690002"));
        ASSERT_EQ(window->Sale().Lines().size(), 2);
        ASSERT_NEAR(double(window->Sale().Totals().IskT), 51.5, 1e-9);
    }

    QVariant value(const QString& sql) const
    {
        db::Query q(window->DataMod()->conn.get());
        q.Open(sql);
        return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
    }
    void exec(const QString& sql) const { dm->conn->ExecSQL(sql); }
    int count(const QString& table) const { return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // Rows of "SELECT a, b, ..." joined by "/" and ";".
    QString rows(const QString& sql) const
    {
        db::Query q(window->DataMod()->conn.get());
        q.Open(sql);
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cells;
            for (int i = 0; i < q.FieldNames().size(); ++i)
                cells << q.Fields(i).Value().toString();
            out << cells.join(QLatin1Char('/'));
        }
        return out.join(QLatin1Char(';'));
    }

    LindovaFolder place;
    TLindovaDM* dm = nullptr;
    FormatSettings saved;
    std::unique_ptr<TIniReaderWriter> ini;
    std::unique_ptr<pos::TDM> reportModule;
    PseudoTerminal pole;
    TTervoMainForm* window = nullptr;
    QTcpServer server;
    FakeCompactPrinter::Shared shared;
    FakeCompactPrinter* fake = nullptr;
    std::unique_ptr<fiscal::THuginFP300> device;
    QStringList shown;
    bool answer = false;
    int drawer = 0;
};

} // namespace

TEST_F(Closing, CashPostsTheSaleAndItsPaymentAndPrintsOnTheDevice)
{
    open("[TERVOGENEL]\r\nYAZICI=1\r\nKASA=3\r\n");
    attachDevice();
    ringUp();
    window->cmdNakitKapat->click();

    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    EXPECT_EQ(rows("SELECT BELGENO, TUTARI, KDV, CARIID, DEPOID, PERSONELID, OZELKOD5 FROM TBLSATFATBASLIK"),
        QStringLiteral("B0000001/51.5/6.5/-1/1/1/1"));
    EXPECT_EQ(rows("SELECT STOKID, BIRIMID, MIKTARI, FIYATI, KDV, KDVTUTARI FROM TBLSATFATHAREKET ORDER BY SIRANO"),
        QStringLiteral("1/10/2/10/20/4;2/20/1/25/10/2.5"));
    // The document's barcode: the prefix, its number and the check digit.
    EXPECT_EQ(value("SELECT BARKOD FROM TBLSATFATBASLIK").toString(), QStringLiteral("90000010"));
    EXPECT_EQ(rows("SELECT TUTARI, KASA, ACIKLAMA, CARIID FROM TBLCARIGIRIS"), QStringLiteral("51.5/3/KVR TERVO/-1"));
    EXPECT_EQ(rows("SELECT ISLEM, TUTAR FROM TBLCARIGIRISDETAY"), QStringLiteral("0/51.5"));

    // The software device received one receipt of both lines, paid in cash.
    EXPECT_TRUE(shared.calls.contains(QStringLiteral("PrintJSONDocument")));
    EXPECT_TRUE(shared.calls.contains(QStringLiteral("CloseReceipt(true)")));
    EXPECT_TRUE(shared.json.contains(QStringLiteral("\"Name\": \"Çay\""))) << qPrintable(shared.json);
    EXPECT_TRUE(shared.json.contains(QStringLiteral("\"Name\": \"Kahve\"")));
    EXPECT_TRUE(shared.json.contains(QStringLiteral("\"PaidTotal\": 51.50"))) << qPrintable(shared.json);

    EXPECT_TRUE(window->Sale().Lines().isEmpty());
    EXPECT_EQ(count("TERVOTABLE"), 0);
    EXPECT_EQ(drawer, 1);
}

// Shelf prices with VAT whose net price has no end in four decimals (12,50 at 20 %, 7,90 at 10 %), with a
// document discount: the document, its VAT, its payment and the receipt are the kuruş the screen showed.
TEST_F(Closing, PricesWithVATArePostedToTheKurusTheScreenShowed)
{
    open("[TERVOGENEL]\r\nYAZICI=1\r\nKASA=3\r\n");
    attachDevice();
    exec("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, KDV, KDVDAHIL, MALIYET, ANABIRIM, GIREN) "
         "VALUES(5, 'S5', 'Demlik Çay', 20, 1, 0, 50, 100)");
    exec("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, KDV, KDVDAHIL, MALIYET, ANABIRIM, GIREN) "
         "VALUES(6, 'S6', 'Simit', 10, 1, 0, 60, 100)");
    exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) "
         "VALUES(50, 5, '8690005', 'ADET', 1, 12.50)");
    exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) "
         "VALUES(60, 6, '8690006', 'ADET', 1, 7.90)");

    scan(QStringLiteral("8x8690005"));
    scan(QStringLiteral("8690006"));
    EXPECT_NEAR(double(window->Sale().Totals().IskT), 107.90, 1e-9); // not 107,9011
    ASSERT_TRUE(window->Sale().ApplyDocumentDiscount(1.15L));
    EXPECT_NEAR(double(window->Sale().Totals().IskT), 106.75, 1e-9);
    window->cmdNakitKapat->click();
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    // VAT per rate to the kuruş: 16,49 at 20 % and 0,71 at 10 %.
    EXPECT_EQ(rows("SELECT TUTARI, KDV FROM TBLSATFATBASLIK"), QStringLiteral("106.75/17.2"));
    EXPECT_EQ(rows("SELECT ISLEM, TUTAR FROM TBLCARIGIRISDETAY"), QStringLiteral("0/106.75"));
    EXPECT_TRUE(shared.json.contains(QStringLiteral("\"PaidTotal\": 106.75"))) << qPrintable(shared.json);

    // The next sale by card: the card row is the shelf price.
    scan(QStringLiteral("8690005"));
    window->cmdVISAKapat->click();
    EXPECT_EQ(rows("SELECT TUTARI FROM TBLSATFATBASLIK ORDER BY KARTNO"), QStringLiteral("106.75;12.5"));
    EXPECT_EQ(rows("SELECT ISLEM, TUTAR FROM TBLCARIGIRISDETAY ORDER BY ID"), QStringLiteral("0/106.75;3/12.5"));
}

// One day's sequence runs through the till's held and closed sales alike: each takes the next number.
TEST_F(Closing, HeldAndClosedSalesOfTheDayNumberOnFromOneAnother)
{
    open("[TERVOGENEL]\r\nYAZICI=1\r\n");
    attachDevice();
    QList<int> asked;
    window->AskHoldDescription = [&](int siraNo, QString& aciklama) {
        asked << siraNo;
        aciklama = QStringLiteral("Masa");
        return true;
    };
    for (int i = 0; i < 2; ++i) {
        ringUp();
        window->cmdBeklemeyeAl->click();
    }
    ringUp();
    window->cmdNakitKapat->click();
    ringUp();
    window->cmdBeklemeyeAl->click();

    EXPECT_EQ(asked, QList<int>({ 1, 2, 4 }));
    EXPECT_EQ(rows("SELECT SIRANO FROM TBLKVRTERVOBASLIK ORDER BY ID"), QStringLiteral("1;2;4"));
    EXPECT_EQ(rows("SELECT OZELKOD5 FROM TBLSATFATBASLIK"), QStringLiteral("3"));
}

TEST_F(Closing, CardPostsTheCardPaymentOfTheChosenBank)
{
    open("[TERVOGENEL]\r\nYAZICI=1\r\n");
    attachDevice();
    ringUp();
    window->cmdVISAKapat->click();

    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    EXPECT_EQ(rows("SELECT TUTARI FROM TBLSATFATBASLIK"), QStringLiteral("51.5"));
    EXPECT_EQ(rows("SELECT ISLEM, TUTAR FROM TBLCARIGIRISDETAY"), QStringLiteral("3/51.5"));
    EXPECT_EQ(rows("SELECT BANKA, TUTARI, TAKSITSAYISI FROM TBLVISAGIRIS"), QStringLiteral("9/51.5/1"));
    EXPECT_TRUE(shared.calls.contains(QStringLiteral("GetEFTAuthorisation(51.50,0,)")))
        << qPrintable(shared.calls.join(' '));
    EXPECT_TRUE(window->Sale().Lines().isEmpty());

    // Cancelling the bank choice leaves the sale as it was.
    ringUp();
    window->Closing().ChooseBank = [](int&) { return false; };
    window->cmdVISAKapat->click();
    EXPECT_EQ(count("TBLSATFATBASLIK"), 1);
    EXPECT_EQ(window->Sale().Lines().size(), 2);
    // So does a choice that names no bank.
    window->Closing().ChooseBank = [](int& bank) {
        bank = 0;
        return true;
    };
    window->cmdVISAKapat->click();
    EXPECT_EQ(count("TBLSATFATBASLIK"), 1);
    EXPECT_EQ(count("TBLVISAGIRIS"), 1);
    EXPECT_EQ(window->Sale().Lines().size(), 2);
}

TEST_F(Closing, SaveTakesTheSplitFromThePaymentDialogAndPrintsNothing)
{
    open("[TERVOGENEL]\r\nYAZICI=1\r\n");
    attachDevice();
    ringUp();

    // Cancelled: nothing happens.
    onPayment([](TodemeForm& form) { form.iptalBtn->click(); });
    window->cmdKaydet->click();
    EXPECT_EQ(count("TBLSATFATBASLIK"), 0);
    EXPECT_EQ(window->Sale().Lines().size(), 2);

    onPayment([](TodemeForm& form) {
        pay(form, QStringLiteral("20"), form.nakitBtn);
        pay(form, QStringLiteral("31.50"), form.visaBtn);
        form.onaylaBtn->click();
    });
    window->cmdKaydet->click();

    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    EXPECT_EQ(rows("SELECT TUTARI FROM TBLSATFATBASLIK"), QStringLiteral("51.5"));
    EXPECT_EQ(rows("SELECT TUTARI FROM TBLCARIGIRIS"), QStringLiteral("51.5"));
    EXPECT_EQ(rows("SELECT ISLEM, TUTAR FROM TBLCARIGIRISDETAY ORDER BY SIRANO"), QStringLiteral("0/20;3/31.5"));
    EXPECT_EQ(rows("SELECT BANKA, TUTARI FROM TBLVISAGIRIS"), QStringLiteral("9/31.5"));
    EXPECT_TRUE(shared.calls.isEmpty()) << qPrintable(shared.calls.join(' '));
    EXPECT_TRUE(window->Sale().Lines().isEmpty());
    EXPECT_EQ(drawer, 1);
}

TEST_F(Closing, SaveAndPrintGoesThroughTheDesignOverTheSpareTable)
{
    open("[TERVO]\r\nFATURADIZAYN=Fis.fr3\r\nFATURAYAZICI=Kasa Yazıcısı\r\n");
    RecordingReport report(window->DataMod());
    window->Closing().Report = &report;
    window->Closing().LoadDefaultDesign();
    ASSERT_EQ(report.loaded, QStringList { QStringLiteral("Fis.fr3") });
    ringUp();
    onPayment([](TodemeForm& form) {
        pay(form, QStringLiteral("100"), form.nakitBtn);
        form.onaylaBtn->click();
    });
    window->cmdKaydetYazdir->click();

    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    EXPECT_EQ(report.printedOn, QStringList { QStringLiteral("Kasa Yazıcısı") });
    // Every line its own key in the spare table.
    EXPECT_EQ(report.spare, QStringList({ QStringLiteral("1/Çay/2"), QStringLiteral("2/Kahve/1") }));
    const QVariantMap& v = report.variables;
    const int kartNo = value("SELECT KARTNO FROM TBLSATFATBASLIK").toInt();
    EXPECT_EQ(v.value("KARTNO").toInt(), kartNo);
    EXPECT_EQ(v.value("BELGENO").toInt(), kartNo);
    EXPECT_EQ(v.value("ODEMEKARTNO").toInt(), value("SELECT KARTNO FROM TBLCARIGIRIS").toInt());
    EXPECT_EQ(v.value("CARIKARTNO").toInt(), -1);
    EXPECT_DOUBLE_EQ(v.value("NAKIT").toDouble(), 51.5);
    EXPECT_DOUBLE_EQ(v.value("VISA").toDouble(), 0);
    EXPECT_DOUBLE_EQ(v.value("PARAUZERI").toDouble(), 48.5);
    EXPECT_EQ(v.value("FIRMAADI").toString(), QStringLiteral("PEŞİN"));
    EXPECT_EQ(v.value("FATURABELGENO").toString(), QStringLiteral("B0000001"));
    EXPECT_EQ(v.value("TAHSILATBELGENO").toString(), value("SELECT BELGENO FROM TBLCARIGIRIS").toString());
    EXPECT_EQ(v.value("FATURABARKOD").toString(), QStringLiteral("90000010"));
    EXPECT_TRUE(window->Sale().Lines().isEmpty());

    // A second sale: the spare table holds only its lines, again each with its own key.
    scan(QStringLiteral("3x8690002"));
    onPayment([](TodemeForm& form) {
        form.nakitBtn->click(); // the amount due
        form.onaylaBtn->click();
    });
    window->cmdKaydetYazdir->click();
    EXPECT_EQ(report.spare, QStringList({ QStringLiteral("1/Kahve/3") }));
}

TEST_F(Closing, AReceiptThatFailsAfterPostingKeepsTheSaleAndPrintsAgain)
{
    open("[TERVOGENEL]\r\nYAZICI=1\r\n");
    attachDevice();
    ringUp();
    fake->failing = QStringLiteral("PrintJSONDocument");
    answer = false; // not now
    window->cmdNakitKapat->click();

    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Fiş Yazdırılamadı: Cihaz yanıt vermedi\r\n\r\nSatış belgesi "
                                                        "kaydedildi")))
        << qPrintable(shown.first());
    EXPECT_EQ(window->Sale().Lines().size(), 2);
    EXPECT_TRUE(window->Closing().Pending());
    EXPECT_EQ(count("TBLSATFATBASLIK"), 1);
    EXPECT_EQ(count("TBLCARIGIRIS"), 1);
    // The posted sale's working rows went with the posting's commit: the screen alone still shows it.
    EXPECT_EQ(count("TERVOTABLE"), 0);
    EXPECT_EQ(drawer, 0);

    // The device again: the key prints the posted sale; nothing is posted a second time.
    fake->failing.clear();
    shared.calls.clear();
    shown.clear();
    window->cmdNakitKapat->click();
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    EXPECT_TRUE(shared.calls.contains(QStringLiteral("CloseReceipt(true)")));
    EXPECT_EQ(count("TBLSATFATBASLIK"), 1);
    EXPECT_EQ(count("TBLSATFATHAREKET"), 2);
    EXPECT_EQ(count("TBLCARIGIRIS"), 1);
    EXPECT_FALSE(window->Closing().Pending());
    EXPECT_TRUE(window->Sale().Lines().isEmpty());
    EXPECT_EQ(drawer, 1);

    // A device that cannot be reached, retried at once from the question, then given up with "Kaydet".
    ringUp();
    server.close();
    device->DisConnect();
    int asked = 0;
    window->MessageHook = [&](const QString&, const QString& headline, const QString& text, bool question) {
        shown << headline + QStringLiteral(": ") + text;
        return question && ++asked < 2;
    };
    window->cmdNakitKapat->click();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(shown.contains(QStringLiteral("Hatalı İşlem: Y.N.Ö.K.C. Bağlanılamadı")));
    EXPECT_EQ(count("TBLSATFATBASLIK"), 2);
    EXPECT_EQ(window->Sale().Lines().size(), 2);
    window->cmdKaydet->click();
    EXPECT_EQ(count("TBLSATFATBASLIK"), 2);
    EXPECT_EQ(count("TBLCARIGIRIS"), 2);
    EXPECT_TRUE(window->Sale().Lines().isEmpty());
    EXPECT_EQ(drawer, 2);

    // The next sale's working rows are its own.
    scan(QStringLiteral("8690002"));
    EXPECT_EQ(count("TERVOTABLE"), 1);
}

TEST_F(Closing, AFailureInsideTheClosingLeavesTheSaleAndItsWorkingRowsAsTheyWere)
{
    open("[TERVOYETKILER]\r\nODEMERAPORYAZDIR=0\r\n");
    ringUp();
    // The collection, the closing's last statement, fails.
    exec("CREATE EXCEPTION TAHSILAT_KAPALI 'tahsilat kapalı'");
    exec("CREATE TRIGGER TAHSILAT_KAPALI_T FOR TBLCARIGIRIS BEFORE INSERT AS BEGIN EXCEPTION TAHSILAT_KAPALI; END");
    window->cmdNakitKapat->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("tahsilat kapalı"))) << qPrintable(shown.first());
    EXPECT_EQ(count("TBLSATFATBASLIK"), 0);
    EXPECT_FALSE(window->Closing().Pending());
    EXPECT_EQ(window->Sale().Lines().size(), 2);
    EXPECT_EQ(count("TERVOTABLE"), 2);

    // Cancelled instead: nothing of it is left to come back with the next sale.
    window->Sale().ClearWithLog(1);
    EXPECT_EQ(count("TERVOTABLE"), 0);
    exec("DROP TRIGGER TAHSILAT_KAPALI_T");
    scan(QStringLiteral("8690002"));
    window->Sale().Table().Reload();
    EXPECT_EQ(window->Sale().Lines().size(), 1);
    shown.clear();
    window->cmdNakitKapat->click();
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    EXPECT_EQ(rows("SELECT COUNT(*), SUM(MIKTARI) FROM TBLSATFATHAREKET"), QStringLiteral("1/1"));
}

TEST_F(Closing, CardPricesAppliedInTheDialogGiveTheTotalTheDocumentIsFoundBy)
{
    open("[TERVOYETKILER]\r\nVISAFIYATDEGISTIR=1\r\nVISAFIYATGRUBU=2\r\n");
    scan(QStringLiteral("8690001"));
    ASSERT_NEAR(double(window->Sale().Totals().IskT), 12, 1e-9);
    answer = true; // reprice with the card group
    onPayment([](TodemeForm& form) {
        pay(form, QStringLiteral("12"), form.visaBtn); // the due becomes 13.20
        form.nakitBtn->click(); // the remaining 1.20
        form.onaylaBtn->click();
    });
    window->cmdKaydet->click();

    EXPECT_NEAR(value("SELECT TUTARI FROM TBLSATFATBASLIK").toDouble(), 13.2, 1e-9);
    // The barcode is stored on the document found by its new total.
    EXPECT_EQ(value("SELECT BARKOD FROM TBLSATFATBASLIK").toString(), QStringLiteral("90000010"));
    EXPECT_EQ(rows("SELECT ISLEM, TUTAR FROM TBLCARIGIRISDETAY ORDER BY ISLEM"), QStringLiteral("0/1.2;3/12"));
}

TEST_F(Closing, RiskLimitAndDaysWithoutPayment)
{
    open("[TERVOYETKILER]\r\nRISKLIMITI=1\r\nRISKSATIS=1\r\nRISKGUN=30\r\n");
    exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI, BAKIYE, RISKLIMITI) VALUES(7, 'C7', 'Ak', 950, 1000)");
    TSaleClosing& c = window->Closing();
    EXPECT_FALSE(c.CheckCustomerRisk(7, 60));
    EXPECT_EQ(shown.last(), QStringLiteral("Hata: Müşteri Limiti Aşılmış\r\r\nSatış Yapılamaz\r\r\n"));
    EXPECT_TRUE(c.CheckCustomerRisk(7, 0)); // paid in cash: nothing more on account
    EXPECT_TRUE(c.CheckCustomerRisk(7, 50)); // up to the limit itself
    EXPECT_TRUE(c.CheckCustomerRisk(-1, 5000));
    // A customer without a limit buys on account without one.
    exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI, BAKIYE, RISKLIMITI) VALUES(8, 'C8', 'Bek', 950, 0)");
    EXPECT_TRUE(c.CheckCustomerRisk(8, 5000));

    exec("INSERT INTO TBLCARIGIRIS(KARTNO, CARIID, TARIH, TUTARI) VALUES(1, 7, CURRENT_DATE - 31, 10)");
    shown.clear();
    EXPECT_FALSE(c.CheckCustomerRisk(7, 0));
    EXPECT_EQ(shown.last(), QStringLiteral("Hata: Müşteri 30 Gündür Ödeme Yapmamış.\r\r\nSatış Yapılamaz\r\r\n"));
    exec("UPDATE TBLCARIGIRIS SET TARIH = CURRENT_DATE - 30");
    EXPECT_TRUE(c.CheckCustomerRisk(7, 0));
}

TEST_F(Closing, ReturnPostsTheLinesAsASalesReturn)
{
    open();
    ringUp();
    window->IadeAlKey();
    EXPECT_EQ(rows("SELECT TUTARI FROM TBLSATFATIADEBASLIK"), QStringLiteral("51.5"));
    EXPECT_EQ(count("TBLSATFATBASLIK"), 0);
    EXPECT_EQ(count("TBLCARIGIRIS"), 0);
    EXPECT_TRUE(window->Sale().Lines().isEmpty());
    EXPECT_EQ(drawer, 0);
}

// "Kaydet && Yazdır" through the report module with the shipped receipt design, exported to PDF: the
// default design is loaded when the till is first shown, and a customer name with "[" and quotes is
// printed as it is, never read as an expression.
TEST_F(Closing, SaveAndPrintPrintsTheShippedReceiptThroughTheReportModule)
{
    report::InstallShippedDesigns(place.folder.path());
    const QString design = place.folder.path() + QStringLiteral("/Rapor/Fis.fr3");
    open("[TERVO]\r\nFATURADIZAYN=" + design.toUtf8() + "\r\n");
    EXPECT_TRUE(window->Closing().ReportLoaded);
    auto* receipt = dynamic_cast<TDMReceiptReport*>(window->Closing().Report);
    ASSERT_NE(receipt, nullptr);
    QStringList pages;
    receipt->Output = [&](report::TReport& r) {
        const QString file = place.folder.file(QStringLiteral("fis.pdf"));
        r.ExportToPdf(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        pages = PdfPageTexts(f.readAll());
    };
    exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI, FIRMAUNVANI) "
         "VALUES(7, 'C7', '[Ak''s \"Market\"]', 'Ak Gıda')");
    window->SelectCustomer(7);
    ASSERT_EQ(window->Sale().Customer().Card, 7);
    ringUp();
    onPayment([](TodemeForm& form) {
        pay(form, QStringLiteral("100"), form.nakitBtn);
        form.onaylaBtn->click();
    });
    window->cmdKaydetYazdir->click();

    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    ASSERT_EQ(pages.size(), 1);
    const QString text = pages.first();
    EXPECT_TRUE(text.contains(QStringLiteral("SATIŞ FİŞİ"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Çay"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Kahve"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("51.50")) || text.contains(QStringLiteral("51,50"))) << qPrintable(text);
    EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(QStringLiteral("Müşteri: C7 [Ak's \"Market\"]")))
        << qPrintable(text);
    EXPECT_TRUE(window->Sale().Lines().isEmpty());
}

// Without the report module (no login yet) the till says so in Turkish when it first shows the
// default design, and the receipt adapter refuses the same way.
TEST_F(Closing, WithoutTheReportModuleTheReceiptSaysSo)
{
    report::InstallShippedDesigns(place.folder.path());
    const QString design = place.folder.path() + QStringLiteral("/Rapor/Fis.fr3");
    ini = std::make_unique<TIniReaderWriter>(
        place.folder.write(QStringLiteral("TILL.DAT"), "[TERVO]\r\nFATURADIZAYN=" + design.toUtf8() + "\r\n"));
    window = new TTervoMainForm(dm, 45, *ini);
    QStringList said;
    window->MessageHook = [&](const QString&, const QString& headline, const QString& text, bool) {
        said << headline + QStringLiteral(": ") + text;
        return false;
    };
    window->show();
    EXPECT_FALSE(window->Closing().ReportLoaded);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(QStringLiteral("Rapor modülü yüklenmedi"))) << qPrintable(said.first());

    TDMReceiptReport receipt;
    try {
        receipt.SetVariable(QStringLiteral("FIRMAADI"), QStringLiteral("Ak"));
        FAIL() << "no error";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Rapor modülü yüklenmedi"))) << qPrintable(e.Message());
    }
}

// The design choice and the customer pick list open their windows.
TEST_F(Closing, DesignChoiceAndCustomerPickOpenTheirWindows)
{
    open();
    TSaleClosing& c = window->Closing();
    ASSERT_TRUE(c.ChooseDesign);
    ASSERT_TRUE(c.ChooseCustomer);
    QString opened;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        opened = w ? QString::fromLatin1(w->metaObject()->className()) : QString();
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    });
    EXPECT_TRUE(c.ChooseDesign().isEmpty());
    EXPECT_EQ(opened, QStringLiteral("vz::TreadDizaynNameForm"));

    exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI) VALUES(7, 'C7', 'Ak')");
    opened.clear();
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TselectFrm*>(QApplication::activeModalWidget());
        opened = w ? QStringLiteral("vz::TselectFrm") : QString();
        if (w)
            w->reject();
    });
    EXPECT_FALSE(c.ChooseCustomer());
    EXPECT_EQ(opened, QStringLiteral("vz::TselectFrm"));
}

// The statement after a sale on account goes through the report layer; its design missing from the
// program folder reaches the till's error box.
TEST_F(Closing, TheStatementHookShowsTheCustomersStatementDesign)
{
    open();
    ASSERT_TRUE(window->Closing().ShowStatement);
    window->Closing().ShowStatement(7);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().contains(QStringLiteral("Hesap Extresi.fr3\r\nDosyası Bulunamadı")))
        << qPrintable(shown.last());
}

TEST_F(Closing, CardKeyWithCardPricesRepricesTheSale)
{
    open("[TERVOGENEL]\r\nYAZICI=1\r\n[TERVOYETKILER]\r\nVISAFIYATDEGISTIR=1\r\nVISAFIYATGRUBU=2\r\n");
    DiscountDevice device;
    window->Closing().Device = &device;
    scan(QStringLiteral("8690001")); // 12 with VAT, 13.20 in the card group
    answer = true;
    window->cmdVISAKapat->click();
    EXPECT_NEAR(value("SELECT TUTARI FROM TBLSATFATBASLIK").toDouble(), 13.2, 1e-9);
    EXPECT_NEAR(value("SELECT TUTARI FROM TBLVISAGIRIS").toDouble(), 13.2, 1e-9);
}

TEST_F(Closing, DocumentKindAndCustomerFollowTheSettings)
{
    // Dispatch notes are for sales to a customer; a cash sale stays an invoice.
    open("[TERVOGENEL]\r\nYAZICI=1\r\n[TERVOYETKILER]\r\nCARIIRSALIYE=1\r\n");
    DiscountDevice device;
    window->Closing().Device = &device;
    exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI) VALUES(7, 'C7', 'Ak')");
    ringUp();
    window->cmdNakitKapat->click();
    EXPECT_EQ(count("TBLSATFATBASLIK"), 1);
    EXPECT_EQ(count("TBLSATIRSBASLIK"), 0);
    window->SelectCustomer(7);
    ringUp();
    window->cmdNakitKapat->click();
    EXPECT_EQ(count("TBLSATFATBASLIK"), 1);
    EXPECT_EQ(count("TBLSATIRSBASLIK"), 1);
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
}

TEST_F(Closing, SalesOnAccountOnlyNeedACustomer)
{
    open("[TERVOGENEL]\r\nYAZICI=1\r\n[TERVOYETKILER]\r\nCARIKARTASATIS=1\r\n");
    DiscountDevice device;
    window->Closing().Device = &device;
    int asked = 0;
    window->Closing().ChooseCustomer = [&] { return ++asked, false; };
    ringUp();
    window->cmdNakitKapat->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(count("TBLSATFATBASLIK"), 0);
    EXPECT_EQ(count("TBLCARIGIRIS"), 0);
    EXPECT_EQ(window->Sale().Lines().size(), 2);
}

// A sale paid in another kind (meal vouchers) adds nothing on account, and its receipt design finds the
// payment by the amount paid.
TEST_F(Closing, AnOtherPaymentIsPaidForTheRiskAndTheReceipt)
{
    open("[TERVOYETKILER]\r\nRISKLIMITI=1\r\n[TERVO]\r\nFATURADIZAYN=Fis.fr3\r\n");
    exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI, BAKIYE, RISKLIMITI) VALUES(7, 'C7', 'Ak', 950, 1000)");
    RecordingReport report(window->DataMod());
    TSaleClosing& c = window->Closing();
    c.Report = &report;
    c.LoadDefaultDesign();
    c.ShowPayment = [](const TOdemeHost&, long double& change, bool, TOdeme& split, long double due, bool, bool) {
        split.Diger = due;
        split.DigerAciklama = QStringLiteral("Yemek Kartı");
        change = 0;
        return true;
    };
    window->SelectCustomer(7);
    ringUp();
    window->cmdKaydetYazdir->click();

    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    EXPECT_EQ(count("TBLSATFATBASLIK"), 1);
    EXPECT_EQ(rows("SELECT ISLEM, TUTAR FROM TBLCARIGIRISDETAY"), QStringLiteral("7/51.5"));
    EXPECT_EQ(report.printedOn.size(), 1);
    EXPECT_EQ(report.variables.value("ODEMEKARTNO").toInt(), value("SELECT KARTNO FROM TBLCARIGIRIS").toInt());
    EXPECT_GT(report.variables.value("ODEMEKARTNO").toInt(), 0);
}

// The receipt device gets the document discount as a share of the total before it: 10 percent here.
TEST_F(Closing, TheReceiptCarriesTheDocumentDiscount)
{
    open("[TERVOGENEL]\r\nYAZICI=1\r\n");
    DiscountDevice device;
    window->Closing().Device = &device;
    ringUp();
    window->Sale().ApplyDocumentDiscount(5.15L);
    window->cmdNakitKapat->click();
    ringUp();
    window->cmdNakitKapat->click();
    ASSERT_EQ(device.receipts.size(), 2);
    EXPECT_NEAR(device.receipts[0].first, 5.15, 1e-3);
    EXPECT_NEAR(device.receipts[0].second, 10, 1e-3);
    EXPECT_EQ(device.receipts[1], (QPair<double, double>(0, 0)));
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
}

// Another program posting into the same database holds the closing back until it is done; a closing
// that waited too long says so and leaves the sale open, and "Nakit" posts it afterwards.
TEST_F(Closing, WaitsForAnotherProgramsPostingAndLeavesTheSaleOpenWhenItTakesTooLong)
{
    std::unique_ptr<TLindovaDM> other(place.connect());
    open("[TERVOYETKILER]\r\nODEMERAPORYAZDIR=0\r\n");
    ringUp();
    dm->FPostingLockWaitMs = 200;
    other->LockPostings();
    window->cmdNakitKapat->click();
    other->UnlockPostings();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("Başka bir program şu anda aynı veritabanına belge kaydediyor")))
        << qPrintable(shown.first());
    EXPECT_EQ(window->Sale().Lines().size(), 2);
    EXPECT_EQ(count("TBLSATFATBASLIK"), 0);
    EXPECT_EQ(count("IDRESERV"), 0);

    // Once the closing has taken its numbers, the other program cannot post until it has committed.
    shown.clear();
    other->FCheckBelge = false;
    other->FPostingLockWaitMs = 200;
    QString refused;
    window->Closing().Now = [&] {
        stream::FaturaStream doc;
        doc.Baslik.CARIID = -1;
        doc.Baslik.BELGENO = other->YeniSatisBelgeNo().remove(QLatin1Char('\''));
        doc.Baslik.PERSONELID = 1;
        stream::TFaturaHareket line;
        line.STOKID = 2;
        line.BIRIMID = 20;
        line.MIKTARI = 1;
        line.FIYATI = 25;
        doc.Hareketler << line;
        QBuffer b;
        b.setData(stream::writeFaturaStream(doc));
        b.open(QIODevice::ReadOnly);
        try {
            other->ReadFatura(ftSatis, b);
        } catch (const vz::Error& e) {
            refused = e.Message();
        }
        return QDateTime::currentDateTime();
    };
    window->cmdNakitKapat->click();
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Başka bir program"))) << qPrintable(refused);
    EXPECT_EQ(rows("SELECT KARTNO, BELGENO FROM TBLSATFATBASLIK"), QStringLiteral("1/B0000001"));
    EXPECT_EQ(count("TBLCARIGIRIS"), 1);
    EXPECT_TRUE(window->Sale().Lines().isEmpty());
}

// The cash and card keys printing through a design: the receipt reads the sale's lines from the spare
// table, and while it prints another program may post (the closing let go of the posting lock at its
// commit).
TEST_F(Closing, TheKeysDesignReceiptHasItsLinesAndOthersPostWhileItPrints)
{
    std::unique_ptr<TLindovaDM> other(place.connect());
    other->FPostingLockWaitMs = 200;
    open("[TERVOYETKILER]\r\nODEMERAPORSEC=0\r\n[TERVO]\r\nFATURADIZAYN=Fis.fr3\r\n");
    RecordingReport report(window->DataMod());
    QStringList refused;
    report.duringPrint = [&] {
        try {
            const TPostingLock postings(other.get());
        } catch (const vz::Error& e) {
            refused << e.Message();
        }
    };
    TSaleClosing& c = window->Closing();
    c.Report = &report;
    c.LoadDefaultDesign();
    for (QPushButton* key : { window->cmdNakitKapat, window->cmdVISAKapat }) {
        ringUp();
        key->click();
        EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
        EXPECT_EQ(report.spare.size(), 2) << qPrintable(key->objectName());
        EXPECT_TRUE(window->Sale().Lines().isEmpty());
    }
    EXPECT_EQ(report.printedOn.size(), 2);
    EXPECT_TRUE(refused.isEmpty()) << qPrintable(refused.join('\n'));
    EXPECT_EQ(count("TBLSATFATBASLIK"), 2);
}

// A cash customer of card 0 is no customer: the sale stays an invoice with dispatch notes on, and a till
// that sells on account only asks for a customer.
// A sale that comes to less than nothing (an item priced below 0 in the back office) is refused by every
// closing key before the payment is taken, and a cash sale the payment does not cover is never posted:
// in both cases the cashier is told why in Turkish, the sale stays on the screen and no table changes.
TEST_F(Closing, ASaleBelowZeroOrNotPaidInFullIsNeverPosted)
{
    exec("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, KDV, KDVDAHIL, ANABIRIM) VALUES(3, 'S3', 'Eksi', 20, 1, 30)");
    exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) "
         "VALUES(30, 3, '8690003', 'ADET', 1, -6)");
    open("[TERVOGENEL]\r\nYAZICI=1\r\n");
    attachDevice();
    scan(QStringLiteral("8690003"));
    ASSERT_EQ(window->Sale().Lines().size(), 1);
    ASSERT_LT(double(window->Sale().Totals().IskT), 0);
    const QMap<QString, qint64> before = TableRowCounts(window->DataMod()->conn.get());
    int paymentsShown = 0;
    window->Closing().ShowPayment = [&](const TOdemeHost&, long double&, bool, TOdeme&, long double, bool, bool) {
        ++paymentsShown;
        return true;
    };
    for (QPushButton* key :
        { window->cmdKaydet, window->cmdNakitKapat, window->cmdVISAKapat, window->cmdKaydetYazdir }) {
        shown.clear();
        key->click();
        ASSERT_EQ(shown.size(), 1) << qPrintable(key->text());
        EXPECT_TRUE(shown[0].contains(QStringLiteral("0'ın altında"))) << qPrintable(shown[0]);
        EXPECT_EQ(window->Sale().Lines().size(), 1);
    }
    EXPECT_EQ(paymentsShown, 0);
    EXPECT_TRUE(shared.calls.isEmpty()) << qPrintable(shared.calls.join(' '));
    EXPECT_EQ(TableRowCounts(window->DataMod()->conn.get()), before);
    EXPECT_EQ(drawer, 0);

    // A cash customer's sale of 51.50 with a payment that does not reach it, whatever window let it through.
    window->Sale().ClearSale();
    ringUp();
    const QMap<QString, qint64> rungUp = TableRowCounts(window->DataMod()->conn.get());
    for (const long double cash : { 0.0L, 51.49L }) {
        shown.clear();
        window->Closing().ShowPayment
            = [cash](const TOdemeHost&, long double& change, bool all, TOdeme& split, long double, bool, bool) {
                  EXPECT_TRUE(all);
                  split = TOdeme {};
                  split.Nakit = cash;
                  change = 0;
                  return true;
              };
        window->cmdKaydet->click();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QStringLiteral("karşılamıyor"))) << qPrintable(shown[0]);
        EXPECT_EQ(window->Sale().Lines().size(), 2);
        EXPECT_EQ(TableRowCounts(window->DataMod()->conn.get()), rungUp);
    }
    // Paid in full it posts.
    shown.clear();
    window->Closing().ShowPayment
        = [](const TOdemeHost&, long double& change, bool, TOdeme& split, long double due, bool, bool) {
              split = TOdeme {};
              split.Nakit = due;
              change = 0;
              return true;
          };
    window->cmdKaydet->click();
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
    EXPECT_EQ(count("TBLSATFATBASLIK"), 1);
    EXPECT_EQ(rows("SELECT TUTAR FROM TBLCARIGIRISDETAY"), QStringLiteral("51.5"));
}

TEST_F(Closing, ACashCustomerOfCardZeroIsNoCustomer)
{
    open("[TERVOGENEL]\r\nYAZICI=1\r\nPESINCARI=0\r\n[TERVOYETKILER]\r\nCARIIRSALIYE=1\r\n");
    DiscountDevice device;
    window->Closing().Device = &device;
    window->SelectCustomer(0);
    for (int sale = 1; sale <= 2; ++sale) {
        ringUp();
        window->cmdNakitKapat->click();
        EXPECT_EQ(count("TBLSATFATBASLIK"), sale);
        EXPECT_EQ(count("TBLSATIRSBASLIK"), 0);
    }
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('\n'));
}

TEST_F(Closing, SalesOnAccountOnlyAskForACustomerWhenTheCashCustomerIsCardZero)
{
    open("[TERVOGENEL]\r\nYAZICI=1\r\nPESINCARI=0\r\n[TERVOYETKILER]\r\nCARIKARTASATIS=1\r\n");
    DiscountDevice device;
    window->Closing().Device = &device;
    window->SelectCustomer(0);
    int asked = 0;
    window->Closing().ChooseCustomer = [&] { return ++asked, false; };
    ringUp();
    window->cmdNakitKapat->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(count("TBLSATFATBASLIK"), 0);
    EXPECT_EQ(window->Sale().Lines().size(), 2);
}

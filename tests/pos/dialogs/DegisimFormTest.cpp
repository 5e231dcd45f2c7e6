// The exchange window used as the cashier uses it, on the small edition's real database, and opened
// from the till's "Değişim" command.
#include "pos/DialogDriver.h"
#include "pos/TillTestSupport.h"

#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/report/Designs.h"
#include "data/report/Report.h"
#include "pos/DegisimWiring.h"
#include "pos/TervoMainForm.h"
#include "pos/dialogs/DegisimForm.h"
#include "pos/dialogs/UrunListPanel.h"
#include "pos/rules/SaleClosing.h"
#include "pos/rules/TillDb.h"
#include "support/PdfText.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// The slip through the report layer, written to a PDF file.
struct PdfSlip : TReceiptReport
{
    explicit PdfSlip(QString file)
        : pdf(std::move(file))
    {
    }
    bool LoadReport(const QString& design) override
    {
        r.LoadFromFile(design);
        return true;
    }
    void SetVariable(const QString& name, const QVariant& value) override
    {
        r.SetVariable(name, value);
        // Each variable is kept as one NAME=value entry, so the later contains() checks compare
        // whole entries: SATISKARTNO=1 does not match an entry SATISKARTNO=12.
        vars << name + '=' + value.toString();
    }
    void Print(const QString&, bool) override
    {
        // A failed assertion leaves Print at once, before the export. No PDF is written then,
        // text() gives an empty string, and the test's checks on the slip's wording fail as well.
        ASSERT_TRUE(r.PrepareReport());
        r.ExportToPdf(pdf);
    }
    QString text() const
    {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? PdfPageTexts(f.readAll()).join('\n') : QString();
    }
    report::TReport r;
    QString pdf;
    QStringList vars;
};

// Typed and ended with Enter, as a scanner does: the key also reaches the window.
void scan(TUrunListPanel* panel, const QString& code)
{
    // The code goes in key by key instead of through setText, so the box's own key handling runs
    // for a barcode and for a text such as "3*" alike.
    QTest::keyClicks(panel->barkod, code);
    QTest::keyClick(panel->barkod, Qt::Key_Return);
}

class DegisimFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The number format is shared by the whole process, so the one found here is kept for
        // TearDown to put back; otherwise later tests would read and print numbers with the till's
        // separators.
        saved = NumberFormat::current();
        // As the till leaves it after each recalculation.
        NumberFormat::set(FormatSettings { QLatin1Char(','), QLatin1Char('.') });
        f.dm->FCheckBelge = false;
        // The two items cover both ways of holding VAT. The notebook's 10 is without its 20
        // percent and sells at 12.00; the pen's 23.60 already contains its 18 percent and sells as
        // it is.
        f.addItem(1, QStringLiteral("1"), QStringLiteral("Defter"), QStringLiteral("ADET"), 10, 20, false, 50);
        f.addItem(2, QStringLiteral("8690002"), QStringLiteral("Kalem"), QStringLiteral("ADET"), 23.6, 18, true, 50);
    }
    void TearDown() override { NumberFormat::set(saved); }

    // The table name is joined into the statement as it stands, so it has to be a plain name from
    // the test itself. COUNT(*) gives one row even for an empty table, which is why first() can be
    // used unchecked.
    int count(const QString& table)
    {
        TModuleTillDb db(f.dm);
        return db.rows(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table).first().value("N").toInt();
    }

    FbTill f;
    FormatSettings saved;
};

} // namespace

TEST_F(DegisimFormTest, CashierScansDeletesAndSavesWithTheSlip)
{
    report::InstallShippedDesigns(f.folder.path());
    TIniReaderWriter ini(f.folder.file(QStringLiteral("VESKORA.DAT")));
    ini.WriteString(QStringLiteral("TERVO"), QStringLiteral("DEGISIMDIZAYN"), QStringLiteral("Rapor\\Degisim.fr3"));
    PdfSlip slip(f.folder.file(QStringLiteral("degisim.pdf")));
    QStringList asked, errors;
    // The host refers to the settings, the slip and the two lists by pointer or reference. They
    // are declared before the form and so outlive it; moving one of them below the form would
    // leave it with a dangling reference.
    TDegisimHost host;
    host.Settings = &ini;
    host.ProgramFolder = f.folder.path();
    host.Report = &slip;
    host.Error = [&](const QString& h, const QString& t) { errors << h + ": " + t; };
    // The answer is yes each time, and the question itself is kept, so the test can check both its
    // wording and how many were asked.
    host.AskFor = [&](const QString& h, const QString& t) {
        asked << h + ": " + t;
        return true;
    };
    host.ShowPayment = [&](long double due, bool all, TOdeme& o) {
        asked << QStringLiteral("ödeme %1 %2").arg(double(due)).arg(all);
        // The payment is split in two parts that add up to the sum due: of 35.20, 20 is cash and
        // the remaining 15.20 goes to the card.
        o.Nakit = 20;
        o.VISA = due - 20;
        return true;
    };
    TdegisimForm form(f.dm, host);
    form.FDepo = 1;
    form.FCariID = -1;
    form.FKasa = 2;
    form.FBanka = 3;
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Değişim"));
    EXPECT_EQ(form.musLabel->text(), QStringLiteral("PEŞİN"));
    EXPECT_EQ(form.odemeLabel->text(), QStringLiteral("Ödeme : -"));

    scan(form.FIade, QStringLiteral("1"));
    EXPECT_EQ(form.FIade->toplamLabel->text(), QStringLiteral("12,00 ₺"));
    // With only a 12.00 return scanned there is nothing to collect, so a dash is shown. The
    // missing blank before the colon, compared with the label at opening, shows that the text was
    // rewritten by the recalculation.
    EXPECT_EQ(form.odemeLabel->text(), QStringLiteral("Ödeme: -"));
    scan(form.FSatis, QStringLiteral("8690002"));
    scan(form.FSatis, QStringLiteral("3*"));
    scan(form.FSatis, QStringLiteral("8690002"));
    EXPECT_EQ(form.FSatis->grid->model()->rowCount(), 2);
    // Two pens share one row, 2 x 23.60 = 47.20, and the notebooks' row is 3 x 12.00 = 36.00,
    // together 83.20. The payment is that sum less the returned 12.00, so 71.20.
    EXPECT_EQ(form.FSatis->toplamLabel->text(), QStringLiteral("83,20 ₺"));
    EXPECT_EQ(form.odemeLabel->text(), QStringLiteral("Ödeme: 71,20 ₺"));
    EXPECT_TRUE(form.FSatis->barkod->text().isEmpty());
    grabWindow(form, "degisim");

    // The notebooks go again: the current line is deleted after the question.
    form.FSatis->grid->setCurrentIndex(form.FSatis->grid->model()->index(1, 0));
    form.FSatis->silBtn->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral("İşlem Silme Onayı: Bu işlem silinecektir.\r\n\r\nEmin misiniz?"));
    EXPECT_EQ(form.FSatis->grid->model()->rowCount(), 1);
    // Without the notebooks' 36.00 the sale is 47.20, and less the return of 12.00 it leaves
    // 35.20. This is also the sum the payment callback must receive on saving.
    EXPECT_EQ(form.odemeLabel->text(), QStringLiteral("Ödeme: 35,20 ₺"));

    form.ok1->setText(QStringLiteral("DEG1"));
    form.kaydetBtn->click();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_EQ(asked.last(), QStringLiteral("ödeme 35.2 1"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("TBLSATFATIADEBASLIK")), 1);
    EXPECT_EQ(count(QStringLiteral("TBLSATFATBASLIK")), 1);
    EXPECT_EQ(count(QStringLiteral("TBLCARIGIRIS")), 1);

    const QString pdf = slip.text();
    EXPECT_TRUE(pdf.contains(QStringLiteral("DEĞİŞİM FİŞİ"))) << qPrintable(pdf);
    // Either decimal separator is accepted, because the check is about the amount reaching the
    // slip and not about the format the report writes it in.
    EXPECT_TRUE(pdf.contains(QStringLiteral("35.20")) || pdf.contains(QStringLiteral("35,20"))) << qPrintable(pdf);
    // The slip names the documents just posted.
    TModuleTillDb db(f.dm);
    // The counts above expect a single row in each table, so the first row read back is the
    // document this save posted, and its number can be compared with what the slip was given.
    const QString satis
        = db.rows(QStringLiteral("SELECT KARTNO FROM TBLSATFATBASLIK")).first().value("KARTNO").toString();
    const QString iade
        = db.rows(QStringLiteral("SELECT KARTNO FROM TBLSATFATIADEBASLIK")).first().value("KARTNO").toString();
    EXPECT_TRUE(slip.vars.contains(QStringLiteral("SATISKARTNO=") + satis)) << qPrintable(slip.vars.join(' '));
    EXPECT_TRUE(slip.vars.contains(QStringLiteral("IADEKARTNO=") + iade)) << qPrintable(slip.vars.join(' '));
    EXPECT_FALSE(slip.vars.contains(QStringLiteral("ODEMEKARTNO=0"))) << qPrintable(slip.vars.join(' '));
    EXPECT_EQ(
        db.rows(QStringLiteral("SELECT BARKOD FROM TBLSATFATBASLIK")).first().value("BARKOD").toString().isEmpty(),
        false);
}

TEST_F(DegisimFormTest, TelephoneFindsTheCustomer)
{
    f.exec(QStringLiteral("UPDATE TBLCARI SET TELEFON1 = '05321112233' WHERE KARTNO = 4"));
    TdegisimForm form(f.dm, TDegisimHost {});
    // The window starts without a customer, so the 4 found after the click can only come from the
    // look-up by telephone number.
    form.FCariID = -1;
    form.show();
    QApplication::processEvents();
    form.musTel->setText(QStringLiteral("05321112233"));
    form.telBtn->click();
    EXPECT_EQ(form.FCariID, 4);
    EXPECT_EQ(form.musLabel->text(), QStringLiteral("C4 - Şirin Gıda"));
}

TEST_F(DegisimFormTest, TheTillPassesItsCashDeskAndBankInTheirPlaces)
{
    TIniReaderWriter ini(f.folder.file(QStringLiteral("TILL.DAT")));
    // The four settings get four different values, none of them zero. Two values passed in each
    // other's place would show, and so would a window that never opened, since the results start
    // at 0.
    ini.WriteString(QStringLiteral("TERVOGENEL"), QStringLiteral("KASA"), QStringLiteral("5"));
    ini.WriteString(QStringLiteral("TERVOGENEL"), QStringLiteral("BANKA"), QStringLiteral("7"));
    ini.WriteString(QStringLiteral("TERVOGENEL"), QStringLiteral("PESINCARI"), QStringLiteral("4"));
    ini.WriteString(QStringLiteral("TERVOGENEL"), QStringLiteral("DEPO"), QStringLiteral("3"));
    auto* till = new TTervoMainForm(f.dm, 45, ini);
    f.dm = nullptr; // the till owns the module now
    till->show();
    int kasa = 0, banka = 0, cari = 0, depo = 0;
    // Looked for until it shows, whatever else the till's first showing opens before it.
    QTimer poll;
    // ShowDegisim gives control back only when the window closes, so the fields are read from a
    // timer that fires while it is open. The reject() then ends the window and lets the test go
    // on.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TdegisimForm*>(w);
            if (form && form->isVisible()) {
                kasa = form->FKasa;
                banka = form->FBanka;
                cari = form->FCariID;
                depo = form->FDepo;
                form->reject();
            }
        }
    });
    poll.start(20);
    ShowDegisim(*till);
    poll.stop();
    EXPECT_EQ(kasa, 5);
    EXPECT_EQ(banka, 7);
    EXPECT_EQ(cari, 4);
    EXPECT_EQ(depo, 3);
    delete till;
}

// A finger on a touch till presses Kaydet, İptal and SİL as it presses the till's command keys.
TEST_F(DegisimFormTest, ButtonsAreAsLargeAsTheTillsCommandKeys)
{
    TIniReaderWriter ini(f.folder.file(QStringLiteral("TILL.DAT")));
    // The pointer is copied first because f.dm is cleared once the till has taken the module over,
    // and the exchange window below still needs it.
    TvzUniversalDataMod* dm = f.dm;
    // The till owns the module and outlives the exchange window.
    std::unique_ptr<TTervoMainForm> till(new TTervoMainForm(dm, 45, ini));
    f.dm = nullptr;
    till->resize(1280, 800);
    till->show();
    QApplication::processEvents();
    TdegisimForm form(dm, TDegisimHost {});
    form.FCariID = -1;
    form.resize(1280, 800);
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.FIade && form.FSatis);
    const QPushButton* key = till->cmdKaydet;
    ASSERT_GE(key->height(), kCommandKeyHeight);
    for (QPushButton* b : { form.kaydetBtn, form.iptalBtn, form.FIade->silBtn, form.FSatis->silBtn }) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_GE(b->height(), key->minimumHeight());
        EXPECT_GE(b->height(), kCommandKeyHeight);
        EXPECT_EQ(b->font().pointSize(), kCommandKeyFontSize);
        // Whole inside the window.
        EXPECT_TRUE(form.rect().contains(QRect(b->mapTo(&form, QPoint(0, 0)), b->size())));
    }
}

// The database gone while the window is open: a scan and a telephone look-up are refused through the
// error box, and the window stays with what it had.
TEST_F(DegisimFormTest, ALostDatabaseIsReportedAndTheWindowStays)
{
    QStringList errors;
    TDegisimHost host;
    host.Error = [&](const QString& h, const QString& t) { errors << h + ": " + t; };
    TdegisimForm form(f.dm, host);
    form.FDepo = 1;
    form.FCariID = -1;
    form.show();
    QApplication::processEvents();
    scan(form.FIade, QStringLiteral("1"));
    ASSERT_EQ(form.FIade->List().Lines().size(), 1);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // The file is gone from under the till: the module cannot open it again.
    f.dm->conn->Close();
    QStringList params = f.dm->conn->Params();
    params.replaceInStrings(
        QRegularExpression(QStringLiteral("^Database=.*$"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("Database=") + f.folder.file(QStringLiteral("YOK.FDB")));
    f.dm->conn->SetParams(params);
    scan(form.FIade, QStringLiteral("8690002"));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.first().startsWith("Hata: ")) << errors.first().toStdString();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(form.FIade->List().Lines().size(), 1);
    form.musTel->setText(QStringLiteral("05321112233"));
    QTest::keyClick(form.musTel, Qt::Key_Return);
    form.telBtn->click();
    // One error came from the scan, one from Enter in the telephone box and one from the button,
    // so each refused action is reported exactly once.
    EXPECT_EQ(errors.size(), 3);
    EXPECT_TRUE(form.isVisible());
}

/*
 * Checks the two report modules, the till's TDM and the per-use TvzReportDM, and then the designs
 * shipped with the program on a real local database. A module finds a design file, hands its ids
 * and settings to the report, and the report evaluates expressions and queries into pages, whose
 * texts or exported PDF are compared. The first tests need just a temporary folder and hooks that
 * stand in for message boxes and preview windows. The ShippedDesigns tests share one folder and
 * one connection, so their expected totals depend on the rows inserted by the suite setup.
 */
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/db/Connection.h"
#include "data/report/Designs.h"
#include "data/report/Report.h"
#include "pos/report/ReportDM.h"
#include "pos/report/TervoDM.h"
#include "setup/DatabaseCreation.h"
#include "support/PdfText.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Prints the two things in which the modules differ, the driver name and the rounding of a
// balance, so one design can tell them apart.
const char* const kSmallDesign = R"XML(<VeskoraReport><Page width="80" height="0"/>
  <Bands><Band kind="Title" height="5"><Text width="70" height="5">[DriverName] [FormatBakiye(1.0041)]</Text></Band></Bands>
</VeskoraReport>)XML";

// The small edition's database built by the setup step once for the binary, with the sale's spare
// table and the label table the till creates, and a few cards and movements.
class ShippedDesigns : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The tests read these rows and leave them as
    // they are, so changing an amount here changes expected texts in several of them.
    static void SetUpTestSuite()
    {
        folder = new TempFolder;
        setup::DatabaseCreation(folder->path()).buildDatabase("KASIYER", "4711");
        conn = new db::Connection({ "DriverID=FB", "Protocol=LOCAL", "CharacterSet=WIN1254",
            "Database=" + folder->file("VESKORA.FDB"), "user_Name=SYSDBA", "password=x" });
        conn->Open();
        // Plain tables in place of the till's per-connection ones (the sale's copy and the label queue), so
        // every connection sees their rows.
        conn->ExecSQL("DROP TABLE TERVOTEMPTABLE");
        conn->ExecSQL("CREATE TABLE TERVOTEMPTABLE (ID INTEGER, STOKID INTEGER, BIRIMID INTEGER, CINSI VARCHAR(64), "
                      "BIRIMADI VARCHAR(16), KDV INTEGER, KDVTUTARI DOUBLE PRECISION, MIKTARI DOUBLE PRECISION, "
                      "FIYATI DOUBLE PRECISION, KDVDAHILFIYATI DOUBLE PRECISION, NETFIYATI DOUBLE PRECISION, TUTARI "
                      "DOUBLE PRECISION, KDVDAHILTUTARI DOUBLE PRECISION, DEPOADET DOUBLE PRECISION, CARPAN DOUBLE "
                      "PRECISION, ISKONTO DOUBLE PRECISION, MODELI VARCHAR(40))");
        // :F fills both the price and the net price, and columns not named here, such as STOKID
        // and ISKONTO, stay null.
        const QString line = "INSERT INTO TERVOTEMPTABLE (ID, CINSI, BIRIMADI, KDV, KDVTUTARI, MIKTARI, FIYATI, "
                             "KDVDAHILFIYATI, NETFIYATI, TUTARI, KDVDAHILTUTARI) VALUES (:ID, :C, 'ADET', 20, :V, :M, "
                             ":F, :FK, :F, :T, :TK)";
        // Two at 25 make 50, plus 20 percent tax of 10 gives 60. The brackets and quotes in the
        // name are characters that expressions use, so they show whether data is printed
        // untouched.
        conn->ExecSQL(line,
            { { "ID", 1 }, { "C", "Çay [Rize] 'Filiz'" }, { "V", 10.0 }, { "M", 2.0 }, { "F", 25.0 }, { "FK", 30.0 },
                { "T", 50.0 }, { "TK", 60.0 } });
        // One at 25 plus 5 tax gives 30, which brings the sale to 90 with tax.
        conn->ExecSQL(line,
            { { "ID", 2 }, { "C", "Şeker" }, { "V", 5.0 }, { "M", 1.0 }, { "F", 25.0 }, { "FK", 30.0 }, { "T", 25.0 },
                { "TK", 30.0 } });
        conn->ExecSQL("DROP TABLE STOKLAR");
        conn->ExecSQL("CREATE TABLE STOKLAR (BIRIMID INTEGER DEFAULT 0)");
        conn->ExecSQL("INSERT INTO TBLSTOKLAR (ID, KARTNO, STOKKODU, CINSI, DELETED) VALUES (501, 501, 'S1', "
                      "'Süt 1 L', 0)");
        conn->ExecSQL("INSERT INTO TBLSTOKLAR (ID, KARTNO, STOKKODU, CINSI, DELETED) VALUES (502, 502, 'S2', "
                      "'Ekmek', 0)");
        // This code is a valid EAN-13: 8 + 3*6 + 9 + 3*1 is 38, so the check digit is 2. The code
        // of the next unit has letters and needs another barcode type.
        conn->ExecSQL("INSERT INTO TBLBIRIMLEREX (ID, KARTNO, STOKID, BARKOD, BIRIMADI, SATISFIYATI1) VALUES (601, "
                      "601, 501, '8690000000012', 'ADET', 32.5)");
        conn->ExecSQL("INSERT INTO TBLBIRIMLEREX (ID, KARTNO, STOKID, BARKOD, BIRIMADI, SATISFIYATI1) VALUES (602, "
                      "602, 502, 'EKMEK-1', 'ADET', 10)");
        // Unit 601 is queued twice, so the label test expects three pages from two products.
        conn->ExecSQL("INSERT INTO STOKLAR VALUES (601)");
        conn->ExecSQL("INSERT INTO STOKLAR VALUES (601)");
        conn->ExecSQL("INSERT INTO STOKLAR VALUES (602)");
        conn->ExecSQL("INSERT INTO TBLCARI (ID, KARTNO, FIRMAKODU, FIRMAADI, FIRMAUNVANI, DELETED) VALUES (77, 77, "
                      "'C77', 'Yıldız Market', 'Yıldız Gıda Ltd. Şti.', 0)");
        // The table name is filled in through %1, since a table cannot be a bound parameter. One
        // number serves as both ID and KARTNO.
        const QString movement = "INSERT INTO %1 (ID, CARIID, TARIH, KAYITTARIHI, KARTNO, TUTARI, BELGENO, KUR, "
                                 "DELETED, AY, YIL) VALUES (:ID, 77, :D, :D, :ID, :T, :B, 1, 0, 12, 2026)";
        // An entry in TBLCARICIKIS raises the customer's balance and one in TBLCARIGIRIS lowers
        // it: 100 - 150 leaves -50, printed as 50.00 (A).
        conn->ExecSQL(movement.arg("TBLCARICIKIS"),
            { { "ID", 1 }, { "D", QDateTime(QDate(2026, 12, 1), QTime(9, 0)) }, { "T", 100.0 }, { "B", "B-1" } });
        conn->ExecSQL(movement.arg("TBLCARIGIRIS"),
            { { "ID", 2 }, { "D", QDateTime(QDate(2026, 12, 2), QTime(9, 0)) }, { "T", 150.0 }, { "B", "T-1" } });
        // Dated after December so that the statement for that month must leave it out. AY and YIL
        // still say December 2026, so the dates are what set this row apart.
        conn->ExecSQL(movement.arg("TBLCARICIKIS"),
            { { "ID", 3 }, { "D", QDateTime(QDate(2027, 1, 5), QTime(9, 0)) }, { "T", 7.0 }, { "B", "B-2" } });
        report::InstallShippedDesigns(folder->path());
    }

    static void TearDownTestSuite()
    {
        // The connection goes first because its database file lies in the folder that is removed
        // next.
        delete conn;
        delete folder;
        conn = nullptr;
        folder = nullptr;
    }

    void SetUp() override
    {
        // The number format is shared by the whole program, so it is saved for the next test. The
        // expected amounts are written with a dot and without grouping.
        saved = vz::NumberFormat::current();
        vz::NumberFormat::set(vz::FormatSettings { QLatin1Char('.'), QChar() });
    }
    void TearDown() override { vz::NumberFormat::set(saved); }

    static QString design(const QString& name) { return folder->path() + "/Rapor/" + name; }

    // Exports the prepared report and answers the PDF's page texts.
    static QStringList pdfPages(const report::TReport& r, const QString& name)
    {
        // The folder is shared by the suite, so each caller passes its own name. An unreadable
        // file gives an empty list, which the callers' page count check turns into a failure.
        const QString file = folder->file(name + ".pdf");
        r.ExportToPdf(file);
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? PdfPageTexts(f.readAll()) : QStringList();
    }

    static TempFolder* folder;
    static db::Connection* conn;
    vz::FormatSettings saved;
};

TempFolder* ShippedDesigns::folder = nullptr;
db::Connection* ShippedDesigns::conn = nullptr;

// Keeps the texts of the last error shown; the count tells whether a call reported once or more
// often.
struct ErrorBox
{
    int count = 0;
    QString inst, text;
};

} // namespace

// ---- TDM ------------------------------------------------------------------------------------------------

TEST(TervoDM, LoadReportFindsNamesWithAndWithoutExtension)
{
    TempFolder folder;
    vz::TIniReaderWriter settings(folder.file("VESKORA.DAT"));
    pos::TDM dm(nullptr, nullptr, &settings);
    // Building the module also sets the global pointer `DM` to it.
    EXPECT_EQ(pos::DM, &dm);
    folder.write("Fis.fr3", kSmallDesign);
    folder.write("Fis.xml", kSmallDesign);

    // Both Fis.fr3 and Fis.xml exist, so this shows that .fr3 is taken when no extension is given.
    EXPECT_TRUE(dm.LoadReport(folder.file("Fis")));
    EXPECT_EQ(dm.report->FileName(), folder.file("Fis.fr3"));
    EXPECT_TRUE(dm.LoadReport(folder.file("Fis.xml")));
    EXPECT_EQ(dm.report->FileName(), folder.file("Fis.xml"));
    // A written extension is binding: Fis.txt is not replaced by the Fis.fr3 next to it.
    EXPECT_FALSE(dm.LoadReport(folder.file("Fis.txt")));
    EXPECT_TRUE(dm.report->Design().isEmpty()) << "a missing design leaves an empty report";
    EXPECT_TRUE(dm.report->FileName().isEmpty());

    // Names written the Windows way, in another letter case, still find the file.
    folder.write("Rapor/Fis.fr3", kSmallDesign);
    EXPECT_TRUE(dm.LoadReport(folder.path() + "\\rapor\\FIS"));
    EXPECT_EQ(dm.report->FileName(), folder.file("Rapor/Fis.fr3"));

    // A file that exists but cannot be parsed throws, unlike a missing one, which answers false.
    folder.write("Bozuk.fr3", "<bozuk");
    EXPECT_THROW(dm.LoadReport(folder.file("Bozuk")), vz::Error);
}

TEST(TervoDM, PreviewShowsThePreparedPagesAndAFailureShowsNothing)
{
    TempFolder folder;
    vz::TIniReaderWriter settings(folder.file("VESKORA.DAT"));
    // Puts the report in silent mode, so the failing design below leaves its message in Errors().
    settings.WriteInteger("RAPOR", "SILENTMODE", 1);
    folder.write("Fis.fr3", kSmallDesign);
    // The design loads, but it calls a function nobody defined, so the failure comes when the
    // pages are prepared.
    folder.write("Hatali.fr3", R"XML(<VeskoraReport><Bands><Band kind="Title" height="5">
        <Text width="50" height="5">[Yok(1)]</Text></Band></Bands></VeskoraReport>)XML");
    pos::TDM dm(nullptr, nullptr, &settings);
    int shown = 0;
    bool pictured = false;
    auto closePreview = [&] {
        // The preview blocks its caller, so the closing step is queued beforehand and runs once
        // the window is up. With no modal window open it does nothing and leaves the count alone.
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ++shown;
                auto* pages = w->findChild<QLabel*>();
                pictured = pages && !pages->pixmap().isNull();
                w->close();
            }
        });
    };
    closePreview();
    dm.PreviewReportName(folder.file("Fis"));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(pictured);

    closePreview();
    dm.PreviewReportName(folder.file("Hatali"));
    EXPECT_TRUE(dm.report->Errors().join("").contains("Yok")) << "the error list names the fault";
    dm.PreviewReportName(folder.file("Yok"));
    // Runs a closing step that may still be queued from the failed preview. It holds references to
    // local variables and has to run before they go out of scope.
    QApplication::processEvents();
    EXPECT_EQ(shown, 1) << "a report that cannot be prepared, or is missing, shows no preview";
}

TEST(TervoDM, SilentModeOnlyForOne)
{
    TempFolder folder;
    vz::TIniReaderWriter settings(folder.file("VESKORA.DAT"));
    // The value 2 guards against reading the setting as a plain yes or no. A new module is built
    // for each value, after the setting has been written.
    for (const auto& [value, silent] : { std::pair { 0, false }, { 1, true }, { 2, false } }) {
        settings.WriteInteger("RAPOR", "SILENTMODE", value);
        pos::TDM dm(nullptr, nullptr, &settings);
        EXPECT_EQ(dm.report->SilentMode(), silent) << value;
    }
}

TEST(ReportModules, EachModuleRoundsAndNamesItsDriverItsOwnWay)
{
    const vz::FormatSettings saved = vz::NumberFormat::current();
    vz::NumberFormat::set(vz::FormatSettings { QLatin1Char('.'), QChar() });
    TempFolder folder;
    vz::TIniReaderWriter settings(folder.file("VESKORA.DAT"));
    folder.write("Kucuk.fr3", kSmallDesign);
    // This connection is not opened; the driver name is taken from its parameters.
    db::Connection fb({ "DriverID=FB", "Database=" + folder.file("X.FDB") });

    pos::TDM dm(&fb, nullptr, &settings);
    // The till module prints the name it is given, while the per-use module below prints "FB" from
    // its connection's DriverID.
    dm.FDriverName = "TILL";
    ASSERT_TRUE(dm.LoadReport(folder.file("Kucuk")));
    ASSERT_TRUE(dm.report->PrepareReport()) << dm.report->Errors().join("\n").toStdString();
    // The till's rounding raises 1.0041 to 1.01; the per-use module cuts it to 1.00.
    EXPECT_EQ(dm.report->Prepared().pages[0].texts(), QStringList { "TILL 1.01 (B)" });

    pos::TvzReportDM rdm;
    rdm.setDefaultConnection(&fb);
    ASSERT_TRUE(rdm.loadReport(folder.file("Kucuk.fr3")));
    ASSERT_TRUE(rdm.report->PrepareReport());
    EXPECT_EQ(rdm.report->Prepared().pages[0].texts(), QStringList { "FB 1.00 (B)" });
    vz::NumberFormat::set(saved);
}

// ---- TvzReportDM ----------------------------------------------------------------------------------------

TEST(ReportDM, MissingDesignsShowTheErrorBoxAndDoNothingElse)
{
    TempFolder folder;
    pos::TvzReportDM rdm;
    ErrorBox box;
    int previews = 0;
    // Takes the place of the message box and records what it would have said.
    rdm.OnError = [&](const QString& inst, const QString& text) {
        ++box.count;
        box.inst = inst;
        box.text = text;
    };
    rdm.OnPreview = [&](report::TReport&) { ++previews; };
    const QString missing = folder.file("Faaliyet.fr3");
    EXPECT_FALSE(rdm.loadReport(missing));
    EXPECT_EQ(box.inst, "Hata");
    EXPECT_EQ(box.text, missing + "\r\nDosyası Bulunamadı\r\nKontrol Edip Tekrar Deneyin");
    // showReport loads the design itself and stops there: the count rises by one, not two, and no
    // preview follows.
    rdm.showReport(missing);
    EXPECT_EQ(box.count, 2);

    rdm.FExeDir = folder.path();
    // The statement builds its path from FExeDir, so the message names the full path in the Rapor
    // folder.
    rdm.showDetayEkstre(5, QDateTime::currentDateTime(), QDateTime::currentDateTime());
    EXPECT_EQ(box.count, 3);
    EXPECT_EQ(box.text,
        folder.path() + "/Rapor/Hesap Ekstresi Detay.fr3\r\nDosyası Bulunamadı\r\nKontrol Edip Tekrar Deneyin");
    EXPECT_EQ(previews, 0);
}

TEST(ReportDM, LoadingHandsTheIdsToTheDesignAndTheStatementSetsItsVariables)
{
    TempFolder folder;
    folder.write("Rapor/Hesap Ekstresi Detay.fr3", kSmallDesign);
    pos::TvzReportDM rdm;
    rdm.FExeDir = folder.path();
    // The ids are set before loading, because loading is what copies them into report variables.
    // FCariID is left out on purpose and arrives as -1.
    rdm.FDepoID = 3;
    rdm.FKasaID = 4;
    rdm.FPersonelID = 5;
    rdm.FBankaID = 6;
    int previews = 0;
    rdm.OnPreview = [&](report::TReport&) { ++previews; };
    ASSERT_TRUE(rdm.loadReport("RAPOR\\hesap ekstresi detay.fr3")) << "relative to the program folder";
    EXPECT_EQ(rdm.report->FileName(), folder.path() + "/Rapor/Hesap Ekstresi Detay.fr3");
    // The design declares no variables, so these five names come from the module alone.
    EXPECT_EQ(rdm.report->VariableNames(), QStringList({ "BANKA", "CARIID", "DEPO", "KASA", "PERSONEL" }));
    EXPECT_EQ(rdm.report->Variable("DEPO").toInt(), 3);
    EXPECT_EQ(rdm.report->Variable("CARIID").toInt(), -1);

    const QDateTime t1(QDate(2026, 1, 1), QTime(0, 0)), t2(QDate(2026, 12, 31), QTime(23, 59));
    rdm.showDetayEkstre(77, t1, t2);
    // The design has none of the queries; the variables are set all the same.
    EXPECT_EQ(rdm.report->Variable("TARIH1").toDateTime(), t1);
    EXPECT_EQ(rdm.report->Variable("TARIH2").toDateTime(), t2);
    EXPECT_EQ(rdm.report->Variable("CARIID").toInt(), 77);
    // The statement starts from a cleared set of variables: the ids of the earlier load are gone
    // and its own three take their place.
    EXPECT_FALSE(rdm.report->HasVariable("DEPO"));
    EXPECT_EQ(previews, 1);
}

// ---- The shipped designs on the small edition's database ------------------------------------------------

TEST_F(ShippedDesigns, EveryShippedDesignLoadsAndIsInstalledOnce)
{
    const QStringList names = report::ShippedDesignNames();
    EXPECT_EQ(names,
        QStringList({ "CariSatis.fr3", "Degisim.fr3", "Etiket.fr3", "Faaliyet.fr3", "Fatura.fr3", "Fis.fr3",
            "Harcama.fr3", "Hesap Ekstresi Detay.fr3", "Hesap Extresi.fr3", "Indirim.fr3", "StokSatis.fr3",
            "Tahsilat.fr3", "UrunIndirim.fr3" }));
    for (const QString& n : names) {
        report::TReport r;
        EXPECT_NO_THROW(r.LoadFromFile(design(n))) << n.toStdString();
    }
    // A design the shop changed stays as it is.
    TempFolder other;
    // The shop's own file differs from the shipped Fis.fr3 in letter case alone and has to count
    // as the same design, so 12 of the 13 are installed and this one keeps its text.
    other.write("rapor/fis.fr3", "kendi");
    EXPECT_EQ(report::InstallShippedDesigns(other.path() + "/"), names.size() - 1);
    EXPECT_EQ(other.read("rapor/fis.fr3"), "kendi");
    EXPECT_FALSE(QDir(other.path()).entryList().contains("Rapor")) << "the folder's own letter case is used";
    EXPECT_TRUE(QFile::exists(other.path() + "/rapor/Fatura.fr3"));
}

TEST_F(ShippedDesigns, ReceiptPrintsLinesTotalsPaymentsAndCustomerTextsAsValues)
{
    pos::TDM dm(conn, nullptr, nullptr);
    dm.FDriverName = "FB";
    ASSERT_TRUE(dm.LoadReport(design("Fis")));
    auto& r = *dm.report;
    // Set after loading and before preparing, since the expressions are evaluated while the pages
    // are prepared.
    r.SetVariable("BELGENO", "A-000123");
    r.SetVariable("NAKIT", 100.0);
    r.SetVariable("VISA", 0.0);
    r.SetVariable("PARAUZERI", 15.0);
    r.SetVariable("ISKONTOTOPLAMI", 5.0);
    r.SetVariable("FIRMAKODU", "C77");
    // Looks like an expression and a field reference. If the value were evaluated again, [NAKIT]
    // would turn into an amount, so the printed line must match it letter for letter.
    r.SetVariable("FIRMAADI", "O'Neil [NAKIT] <faturaQ.\"CINSI\">");
    r.SetVariable("FATURABARKOD", "12345670");
    ASSERT_TRUE(r.PrepareReport()) << r.Errors().join("\n").toStdString();
    const QStringList texts = r.Prepared().pages[0].texts();
    EXPECT_TRUE(texts.contains("Müşteri: C77 O'Neil [NAKIT] <faturaQ.\"CINSI\">")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("Çay [Rize] 'Filiz'"));
    // Quantity, unit and the price with tax, 30 and not 25.
    EXPECT_TRUE(texts.contains("2 ADET x 30.00"));
    EXPECT_TRUE(texts.contains("85.00")) << "total: 90 less the 5 discount";
    // The change: 100 in cash less the 85 due.
    EXPECT_TRUE(texts.contains("15.00"));
    EXPECT_FALSE(texts.contains("KREDİ KARTI")) << "a zero card payment is not printed";
    EXPECT_TRUE(texts.contains("Yalnız " + vz::AmountToWords(85)));
    int barcodes = 0;
    // The comparison counts as 0 or 1, so the sum also catches a barcode printed twice.
    for (const auto& item : r.Prepared().pages[0].items)
        barcodes += item.kind == report::ObjectKind::Barcode && item.text == "12345670";
    EXPECT_EQ(barcodes, 1);

    // The same pages are checked as PDF text too, which shows that Turkish letters and the quoted
    // name survive the export.
    const QStringList pdf = pdfPages(r, "fis");
    ASSERT_EQ(pdf.size(), 1);
    EXPECT_TRUE(pdf[0].contains("SATIŞ FİŞİ"));
    EXPECT_TRUE(pdf[0].contains("Müşteri: C77 O'Neil [NAKIT] <faturaQ.\"CINSI\">")) << pdf[0].toStdString();
    EXPECT_TRUE(pdf[0].contains("TOPLAM"));
}

TEST_F(ShippedDesigns, InvoiceReadsTheCustomerCard)
{
    pos::TvzReportDM rdm;
    rdm.setDefaultConnection(conn);
    ASSERT_TRUE(rdm.loadReport(design("Fatura.fr3")));
    // Picks the customer row with number 77; the company title and the code C77 expected below are
    // read from that row through the connection.
    rdm.report->SetVariable("CARIKARTNO", 77);
    rdm.report->SetVariable("BELGENO", "F-1");
    rdm.report->SetVariable("ISKONTOTOPLAMI", 0);
    rdm.report->SetVariable("FATURABARKOD", "");
    rdm.report->SetVariable("FIRMAADI", "");
    rdm.report->SetVariable("FIRMAKODU", "");
    ASSERT_TRUE(rdm.report->PrepareReport()) << rdm.report->Errors().join("\n").toStdString();
    const QStringList pdf = pdfPages(*rdm.report, "fatura");
    ASSERT_EQ(pdf.size(), 1);
    // With no discount the grand total is 60 + 30 = 90.00.
    for (const char* expected :
        { "FATURA", "Yıldız Gıda Ltd. Şti.", "Müşteri Kodu: C77", "Şeker", "Genel Toplam", "90.00", "Sayfa 1 / 1" })
        EXPECT_TRUE(pdf[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pdf[0].toStdString();
}

TEST_F(ShippedDesigns, CollectionSlipShowsBalancesAndTheAmountInWords)
{
    pos::TDM dm(conn, nullptr, nullptr);
    ASSERT_TRUE(dm.LoadReport(design("Tahsilat")));
    dm.report->SetVariable("FIRMAKODU", "C77");
    dm.report->SetVariable("FIRMAADI", "Yıldız Market");
    // 50 in cash and 30 by card make 80 collected, so the balance falls from 250 to 170. All three
    // amounts have to appear on the slip.
    dm.report->SetVariable("BAKIYE", 250.0);
    dm.report->SetVariable("NAKIT", 50.0);
    dm.report->SetVariable("VISA", 30.0);
    ASSERT_TRUE(dm.report->PrepareReport()) << dm.report->Errors().join("\n").toStdString();
    const QStringList texts = dm.report->Prepared().pages[0].texts();
    EXPECT_TRUE(texts.contains("250.00 (B)"));
    EXPECT_TRUE(texts.contains("80.00"));
    EXPECT_TRUE(texts.contains("170.00 (B)"));
    EXPECT_TRUE(texts.contains("Yalnız " + vz::AmountToWords(80) + " tahsil edilmiştir."));
}

TEST_F(ShippedDesigns, DetailedStatementRunsItsQueriesWithTheDatesAndBalances)
{
    pos::TvzReportDM rdm;
    rdm.setDefaultConnection(conn);
    rdm.FExeDir = folder->path();
    QStringList pdf;
    // The export happens inside the hook, while the prepared pages are at hand. If the statement
    // fails the hook is not called, the list stays empty and the check below prints the error
    // text.
    rdm.OnPreview = [&](report::TReport& r) { pdf = pdfPages(r, "ekstre"); };
    ErrorBox box;
    rdm.OnError = [&](const QString& inst, const QString& text) {
        box.inst = inst;
        box.text = text;
    };
    rdm.showDetayEkstre(77, QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    ASSERT_EQ(pdf.size(), 1) << box.text.toStdString();
    // The running balance goes from 100.00 B after the first movement to 50.00 A after the payment
    // of 150, and the total repeats that last value.
    for (const char* expected : { "C77 Yıldız Market", "01.12.2026 - 31.12.2026", "B-1", "T-1", "100.00 B", "50.00 A",
             "Toplam", "50.00 (A)", "Ürün Hareketleri" })
        EXPECT_TRUE(pdf[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pdf[0].toStdString();
    EXPECT_FALSE(pdf[0].contains("B-2")) << "a movement after the range is left out";

    // The till's statement lists every movement of the customer.
    QStringList all;
    rdm.OnPreview = [&](report::TReport& r) { all = r.Prepared().pages[0].texts(); };
    // Set before showReport, because loading passes the customer to the design.
    rdm.FCariID = 77;
    rdm.showReport(design("Hesap Extresi.fr3"));
    EXPECT_TRUE(all.contains("B-2"));
    // 100 - 150 + 7 is -43, so the January movement is now part of the balance.
    EXPECT_TRUE(all.contains("43.00 (A)"));
}

TEST_F(ShippedDesigns, LabelsReadStoklarThroughStokQOneLabelAPage)
{
    report::TReport r;
    // A plain report without a module: the connection is all that the label design's stokQ query
    // needs.
    r.SetDefaultConnection(conn);
    r.LoadFromFile(design("Etiket.fr3"));
    ASSERT_TRUE(r.HasQuery("stokQ"));
    ASSERT_TRUE(r.PrepareReport()) << r.Errors().join("\n").toStdString();
    const auto& pages = r.Prepared().pages;
    // One page for each queued row, so the unit queued twice gives two equal labels before the
    // third.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].texts().first(), "Süt 1 L");
    EXPECT_EQ(pages[1].texts().first(), "Süt 1 L");
    EXPECT_EQ(pages[2].texts().first(), "Ekmek");
    EXPECT_EQ(pages[0].size, QSizeF(50, 30));
    // EAN-13 for the numeric code, Code 128 for the other; both draw bars.
    for (int p = 0; p < 3; ++p) {
        const QImage image = r.Prepared().renderPage(p, 254);
        int dark = 0;
        // The window scanned is 400 by 100 pixels, 40,000 in all, so more than a tenth must be
        // dark. A barcode that failed to draw would leave it nearly blank.
        for (int y = 160; y < 260; ++y)
            for (int x = 50; x < 450; ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(dark, 4000) << "page " << p;
    }
}

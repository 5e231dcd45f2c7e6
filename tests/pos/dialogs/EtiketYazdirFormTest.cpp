// The label window offscreen on the small edition's database (its work tables, the list, the label rows
// and the labels a design prints from them) and the texts it sends to SQL Server.
#include "pos/RecordingLindova.h"

#include "backoffice/VeskoraTestSupport.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/report/Designs.h"
#include "data/report/Report.h"
#include "pos/dialogs/EtiketYazdirForm.h"
#include "pos/dialogs/TopluStokFrm.h"
#include "pos/rules/LabelTables.h"
#include "support/PdfText.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vz;

namespace {

class EtiketYazdirFormTest : public ::testing::Test
{
protected:
    EtiketYazdirFormTest()
        : settings(shop.place.folder.file("VESKORA.DAT"))
    {
        shop.exec("INSERT INTO TBLSTOKLAR (KARTNO, STOKKODU, CINSI, DELETED, KDV) VALUES (1, 'S1', 'Süt 1 L', 0, 1)");
        shop.exec("INSERT INTO TBLSTOKLAR (KARTNO, STOKKODU, CINSI, DELETED, KDV) VALUES (2, 'S2', 'Ekmek', 0, 1)");
        shop.exec("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) "
                  "VALUES (11, 1, '8690000000019', 'ADET', 1, 24.5)");
        shop.exec("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) "
                  "VALUES (12, 2, 'EKMEK', 'ADET', 1, 10)");
        report::InstallShippedDesigns(shop.place.folder.path());
    }

    std::unique_ptr<TetiketYazdirForm> open()
    {
        auto form = std::make_unique<TetiketYazdirForm>(shop.dm, settings);
        form->ErrorBox = [this](const QString& headline, const QString& text) { errors << headline + ": " + text; };
        form->Message = [this](const QString& text) { messages << text; };
        form->Output = [this](report::TReport& r) {
            const QString file = shop.place.folder.file("labels.pdf");
            r.ExportToPdf(file);
            QFile f(file);
            pdf = f.open(QIODevice::ReadOnly) ? PdfPageTexts(f.readAll()) : QStringList();
        };
        form->show();
        return form;
    }

    void scan(TetiketYazdirForm& form, const QString& barcode, const QString& count)
    {
        form.adet->setText(count);
        form.barkodEdit->setText(barcode);
        QTest::keyClick(form.barkodEdit, Qt::Key_Return);
    }

    int labelRows() const { return shop.value("SELECT COUNT(*) FROM STOKLAR").toInt(); }
    QString design(const QString& name) const { return shop.place.folder.path() + "/Rapor/" + name; }

    RecordingShop shop;
    TIniReaderWriter settings;
    QStringList errors, messages, pdf;
};

} // namespace

TEST_F(EtiketYazdirFormTest, BarcodesBecomeLabelsInListOrderThroughTheDesign)
{
    auto form = open();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    scan(*form, "8690000000019", "2");
    scan(*form, "NOPE", "1");
    scan(*form, "EKMEK", "");
    EXPECT_EQ(errors, QStringList({ "Hatalı Giriş: Ürün Bulunamadı" }));
    EXPECT_TRUE(form->barkodEdit->text().isEmpty());

    const TSqlRows list = form->Tables().ListRows();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.value(0, "CINSI").toString(), QStringLiteral("Süt 1 L"));
    EXPECT_EQ(list.value(0, "ADET").toInt(), 2);
    EXPECT_EQ(list.value(1, "ADET").toInt(), 1) << "an empty count box gives one label";
    EXPECT_EQ(list.value(1, "BIRIMID").toInt(), 12);

    form->etiketDizayn->setText(design("Etiket")); // the extension is added
    form->Yazdir();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_EQ(pdf.size(), 3);
    EXPECT_TRUE(pdf[0].contains(QStringLiteral("Süt 1 L"))) << pdf[0].toStdString();
    EXPECT_TRUE(pdf[1].contains(QStringLiteral("Süt 1 L")));
    EXPECT_TRUE(pdf[2].contains(QStringLiteral("Ekmek")));
    EXPECT_TRUE(pdf[2].contains(QStringLiteral("10.00")) || pdf[2].contains(QStringLiteral("10,00")));
    EXPECT_EQ(settings.ReadString("ETIKET", "DIZAYNDOSYASI", ""), design("Etiket"));

    // Ticked rows go with "Seçilenleri Temizle"; the tick is posted at once.
    QAbstractItemModel* model = form->grid->model();
    ASSERT_TRUE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    form->SecilenleriTemizle();
    ASSERT_EQ(form->Tables().ListRows().size(), 1);
    EXPECT_EQ(form->Tables().ListRows().value(0, "CINSI").toString(), QStringLiteral("Ekmek"));
}

TEST_F(EtiketYazdirFormTest, ThreeHundredLabelsOnFirebird)
{
    auto form = open();
    ASSERT_TRUE(form->Tables().AddStockRow(11, 1, 300));
    ASSERT_TRUE(form->Tables().AddStockRow(12, 2, 0)) << "a count of 0 adds the row but no label";
    EXPECT_EQ(form->Tables().FillLabelTable(), 300);
    EXPECT_EQ(labelRows(), 300);
    EXPECT_EQ(form->Tables().FillLabelTable(), 300) << "filling again replaces the rows";
    EXPECT_EQ(labelRows(), 300);
    report::TReport r;
    r.SetDefaultConnection(shop.dm->conn.get());
    r.LoadFromFile(design("Etiket.fr3"));
    ASSERT_TRUE(r.PrepareReport()) << r.Errors().join('\n').toStdString();
    EXPECT_EQ(r.Prepared().pages.size(), 300);
}

TEST_F(EtiketYazdirFormTest, ReopensAfterAWindowThatWasNeverClosed)
{
    // A till killed with the window open leaves the generator, the trigger and both tables behind.
    TLabelTables left(*shop.dm, true);
    left.CreateWorkTables();
    ASSERT_TRUE(left.AddStockRow(11, 1, 1));

    auto form = open();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_TRUE(form->Tables().AddStockRow(12, 2, 1));
    const TSqlRows list = form->Tables().ListRows();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.value(0, "ID").toInt(), 1) << "the generator starts again";
    form.reset();
    EXPECT_EQ(shop.value("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_ETIKET_ID'").toInt(), 0);
    EXPECT_EQ(shop.value("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ETIKETSTOK'").toInt(), 0);
}

TEST_F(EtiketYazdirFormTest, DesignsThatCannotBeUsedAreReported)
{
    auto form = open();
    ASSERT_TRUE(form->Tables().AddStockRow(11, 1, 1));
    shop.place.folder.write("Rapor/Bozuk.fr3", "bu bir dizayn değil");
    shop.place.folder.write("Rapor/Sorgusuz.fr3",
        "<?xml version=\"1.0\"?><VeskoraReport version=\"1\" name=\"x\"><Bands/></VeskoraReport>");
    struct Case
    {
        const char* design;
        int errors;
        QStringList messages;
    };
    const Case cases[] = {
        { "Yok.fr3", 1, { "Rapor Yüklenemedi" } }, { "Bozuk.fr3", 1, { "Rapor Yüklenemedi" } },
        { "", 0, { "Rapor Yüklenemedi" } },
        { "Sorgusuz.fr3", 0, {} }, // a design without stokQ prints nothing and says nothing
    };
    for (const Case& c : cases) {
        errors.clear();
        messages.clear();
        pdf.clear();
        form->etiketDizayn->setText(*c.design ? design(c.design) : QString());
        form->Yazdir();
        EXPECT_EQ(errors.size(), c.errors) << c.design << errors.join('\n').toStdString();
        EXPECT_EQ(messages, c.messages) << c.design;
        EXPECT_TRUE(pdf.isEmpty()) << c.design;
    }
    EXPECT_EQ(labelRows(), 0) << "nothing was filled for a design that was not used";
}

TEST(EtiketSqlServer, WorkTablesAndLabelRowsAsSqlServerTexts)
{
    VeskoraFixture f;
    f.rec->answers.insert("SELECT * FROM #ETIKETSTOK ORDER BY ID",
        cannedRows({ "ID", "BIRIMID", "ADET" }, { { 1, 5, 2 }, { 2, 7, QVariant() }, { 3, 9, 0 } }));
    TLabelTables t(*f.dm, false);
    t.CreateWorkTables();
    EXPECT_EQ(t.FillLabelTable(), 3);
    const QStringList sent = f.rec->executed();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_TRUE(sent[0].contains("#STOKLAR")) << sent[0].toStdString();
    EXPECT_TRUE(sent[1].contains("#ETIKETSTOK")) << sent[1].toStdString();
    EXPECT_FALSE(sent.join('\n').contains("GENERATOR"));
    EXPECT_EQ(sent[2], WrapMSSQLBatch("DELETE FROM #STOKLAR"));
    EXPECT_EQ(sent[3], WrapMSSQLBatch("INSERT INTO #STOKLAR  SELECT 5 UNION ALL \r SELECT 5 UNION ALL \r SELECT 7"));
}

// Not a check: with VZ_GUI_TRY=etiket or VZ_GUI_TRY=toplu the window opens on a shop with two items and
// waits for a person (or gui-try) to use it; VZ_GUI_TRY_DB names a copy of the database to keep.
TEST(LabelWindowsByHand, OpenWhenAsked)
{
    const QString which = qEnvironmentVariable("VZ_GUI_TRY");
    if (which.isEmpty())
        GTEST_SKIP() << "set VZ_GUI_TRY to use the window by hand";
    RecordingShop shop;
    shop.exec("INSERT INTO TBLSTOKLAR (KARTNO, STOKKODU, CINSI, DELETED, KDV) VALUES (1, 'S1', 'Süt 1 L', 0, 1)");
    shop.exec("INSERT INTO TBLSTOKLAR (KARTNO, STOKKODU, CINSI, DELETED, KDV) VALUES (2, 'S2', 'Ekmek', 0, 1)");
    shop.exec("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) "
              "VALUES (11, 1, '8690000000019', 'ADET', 1, 24.5)");
    shop.exec("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) "
              "VALUES (12, 2, 'EKMEK', 'ADET', 1, 10)");
    report::InstallShippedDesigns(shop.place.folder.path());
    TIniReaderWriter settings(shop.place.folder.file("VESKORA.DAT"));
    settings.WriteString("ETIKET", "DIZAYNDOSYASI", shop.place.folder.path() + "/Rapor/Etiket.fr3");
    auto toPdf = [&shop](report::TReport& r) {
        r.ExportToPdf(qEnvironmentVariable("VZ_GUI_TRY_PDF", shop.place.folder.file("labels.pdf")));
    };
    if (which == QLatin1String("toplu")) {
        TtopluStokFrm form(shop.dm, settings);
        form.Output = toPdf;
        form.Preview = toPdf;
        form.exec();
    } else {
        TetiketYazdirForm form(shop.dm, settings);
        form.Output = toPdf;
        form.exec();
    }
    const QString keep = qEnvironmentVariable("VZ_GUI_TRY_DB");
    if (!keep.isEmpty()) {
        shop.dm->conn->Close();
        QFile::remove(keep);
        QFile::copy(shop.place.folder.file("VESKORA.FDB"), keep);
    }
}

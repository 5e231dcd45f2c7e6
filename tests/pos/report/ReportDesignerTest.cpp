/*
 * Exercises the report designer and the preview window on reports built from small XML texts. The
 * designer works on the caller's report itself, so an edit made through a property editor can be
 * checked in the design, the tree, the rendered picture and, after saving, in a second report
 * loaded from the file. Editors belong to the chosen node, so a node has to be selected or added
 * before its editors are looked up. One test goes through the per-use module, which hands its
 * emptied report to a design hook.
 */
#include "pos/report/ReportDesigner.h"
#include "data/report/Report.h"
#include "pos/report/ReportDM.h"
#include "pos/report/ReportPreview.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// NAKIT is 12.5, so [NAKIT * 2] prints 25. The second band has no name, which the designer has to
// accept.
const char* const kDesign = R"XML(<VeskoraReport name="Deneme"><Page width="80" height="0"/>
  <Variables><Variable name="NAKIT">12.5</Variable></Variables>
  <Bands>
    <Band kind="Title" name="Baslik" height="8"><Text name="Memo1" width="60" height="6">Nakit: [NAKIT]</Text></Band>
    <Band kind="Summary" height="8"><Text name="Memo2" width="60" height="6">Son</Text></Band>
  </Bands></VeskoraReport>)XML";

// Looks the editor up by object name among the properties of the current node. A function that
// returns a value cannot use ASSERT, so a missing editor is recorded here and comes back as null.
template <class T> T* editor(pos::TReportDesignerForm& form, const char* name)
{
    T* w = form.properties()->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

int redPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds 1 for a strongly red pixel. White passes the red test but fails on green and
            // blue, and black fails on red, so page and text are not counted.
            n += c.red() > 180 && c.green() < 80 && c.blue() < 80;
        }
    return n;
}

} // namespace

TEST(ReportDesigner, EditingATextPreviewsItLiveAndSavesTheFile)
{
    TempFolder folder;
    const QString file = folder.write("Deneme.fr3", kDesign);
    report::TReport report;
    report.LoadFromFile(file);
    pos::TReportDesignerForm form(report);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Rapor Dizayn");

    // The tree: page, variables, functions, queries, bands with their objects.
    QStringList top;
    for (int i = 0; i < form.tree()->topLevelItemCount(); ++i)
        top << form.tree()->topLevelItem(i)->text(0);
    EXPECT_EQ(top, QStringList({ "Sayfa", "Değişkenler", "İşlevler", "Sorgular", "Bantlar" }));
    // This item is kept across the edits below, which therefore must update the tree in place and
    // not rebuild the band branch.
    QTreeWidgetItem* bands = form.tree()->topLevelItem(4);
    ASSERT_EQ(bands->childCount(), 2);
    EXPECT_EQ(bands->child(0)->text(0), "Rapor Başlığı: Baslik");
    EXPECT_EQ(bands->child(0)->child(0)->text(0), "Metin Memo1: Nakit: [NAKIT]");
    const QImage before = form.previewLabel()->pixmap().toImage();
    EXPECT_FALSE(before.isNull());

    form.selectNode(pos::TReportDesignerForm::ObjectNode, 0, 0);
    auto* text = editor<QPlainTextEdit>(form, "edtMetin");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), "Nakit: [NAKIT]");
    // Setting the text from code goes the same way as typing: it marks the form as modified and
    // renames the tree node before anything is saved.
    text->setPlainText("Toplam: [NAKIT * 2] TL");
    editor<QCheckBox>(form, "chkKalin")->setChecked(true);
    editor<QDoubleSpinBox>(form, "edtPunto")->setValue(14);
    EXPECT_TRUE(form.isModified());
    EXPECT_EQ(bands->child(0)->child(0)->text(0), "Metin Memo1: Toplam: [NAKIT * 2] TL");
    form.refreshPreview();
    EXPECT_TRUE(form.previewErrors()->isHidden());
    EXPECT_EQ(report.Prepared().pages[0].texts().first(), "Toplam: 25 TL");
    EXPECT_NE(form.previewLabel()->pixmap().toImage(), before);
    EXPECT_GT(redPixels(form.previewLabel()->pixmap().toImage()), 20) << "the chosen object is outlined";
    // The outline belongs to the selection, not to the report: with the page chosen, no red may be
    // left in the picture.
    form.selectNode(pos::TReportDesignerForm::PageNode);
    form.refreshPreview();
    EXPECT_EQ(redPixels(form.previewLabel()->pixmap().toImage()), 0);
    form.selectNode(pos::TReportDesignerForm::ObjectNode, 0, 0);
    // Looked up again, since the page was chosen in between and the earlier pointer belonged to
    // the previous selection.
    text = editor<QPlainTextEdit>(form, "edtMetin");

    // A broken expression shows its error above the view and keeps the last picture.
    text->setPlainText("[NAKIT +]");
    form.refreshPreview();
    EXPECT_FALSE(form.previewErrors()->isHidden());
    EXPECT_TRUE(form.previewErrors()->text().contains("İfade hatalı")) << form.previewErrors()->text().toStdString();
    // Puts a valid expression back, because the text saved next is compared and prepared again
    // from the file.
    text->setPlainText("Toplam: [NAKIT * 2] TL");

    ASSERT_TRUE(form.save());
    EXPECT_FALSE(form.isModified());
    form.close();

    // A fresh report reads from disk, so these checks cannot pass on values that merely stayed in
    // memory.
    report::TReport again;
    again.LoadFromFile(file);
    const report::ReportObject& saved = again.Design().bands[0].objects[0];
    EXPECT_EQ(saved.text, "Toplam: [NAKIT * 2] TL");
    EXPECT_TRUE(saved.bold);
    EXPECT_EQ(saved.fontSize, 14);
    EXPECT_EQ(again.Design().name, "Deneme");
    ASSERT_TRUE(again.PrepareReport());
    EXPECT_EQ(again.Prepared().pages[0].texts(), QStringList({ "Toplam: 25 TL", "Son" }));
}

TEST(ReportDesigner, BandsObjectsAndQueriesAreAddedAndRemoved)
{
    TempFolder folder;
    report::TReport report;
    report.LoadFromXml(kDesign);
    pos::TReportDesignerForm form(report);

    // The new band goes between Title and Summary, at index 1, and becomes the current node;
    // addObject then places the barcode in it without a selection.
    form.addBand(int(report::BandKind::MasterData));
    ASSERT_EQ(report.Design().bands.size(), 3);
    EXPECT_EQ(report.Design().bands[1].kind, report::BandKind::MasterData) << "placed in print order";
    form.addObject(int(report::ObjectKind::Barcode));
    ASSERT_EQ(report.Design().bands[1].objects.size(), 1);
    EXPECT_EQ(report.Design().bands[1].objects[0].barcodeType, "EAN13");
    auto* data = editor<QPlainTextEdit>(form, "edtMetin");
    // Eight digits do not fit the default EAN13, so the type changes too. For EAN8 the weights 3
    // and 1 over 1234567 sum to 60, which makes the check digit 0.
    data->setPlainText("12345670");
    editor<QComboBox>(form, "cmbBarkodTuru")->setCurrentText("EAN8");
    form.refreshPreview();
    EXPECT_TRUE(form.previewErrors()->isHidden());
    bool barcode = false;
    for (const auto& item : report.Prepared().pages[0].items)
        barcode = barcode || (item.kind == report::ObjectKind::Barcode && item.text == "12345670");
    EXPECT_TRUE(barcode);

    form.selectNode(pos::TReportDesignerForm::BandNode, 1);
    editor<QComboBox>(form, "cmbBantTuru")->setCurrentIndex(0); // Title
    // Changing the kind leaves the band at index 1 and current, so removeCurrent takes this one
    // and not the original title.
    EXPECT_EQ(report.Design().bands[1].kind, report::BandKind::Title);
    form.removeCurrent();
    EXPECT_EQ(report.Design().bands.size(), 2);

    // After that removal index 1 is the Summary band; deleting its text must leave the band itself
    // in place.
    form.selectNode(pos::TReportDesignerForm::ObjectNode, 1, 0);
    form.removeCurrent();
    EXPECT_TRUE(report.Design().bands[1].objects.isEmpty());

    ASSERT_TRUE(form.saveAs(folder.file("Yeni.fr3")));
    // Saving under a new name also makes that file the report's own.
    EXPECT_EQ(report.FileName(), folder.file("Yeni.fr3"));
    report::TReport again;
    again.LoadFromFile(folder.file("Yeni.fr3"));
    EXPECT_EQ(again.Design().toXml(), report.Design().toXml());
}

TEST(ReportDesigner, PerUseModuleDesignsAnEmptyReportWithItsIds)
{
    pos::TvzReportDM rdm;
    rdm.FDepoID = 2;
    // Loaded so that there is something to clear: inside the hook the bands and NAKIT must be
    // gone, while DEPO comes from FDepoID and CARIID is -1 because no customer was set.
    rdm.report->LoadFromXml(kDesign);
    int opened = 0;
    rdm.OnDesign = [&](pos::TvzReportDM& m) {
        ++opened;
        EXPECT_TRUE(m.report->Design().isEmpty());
        EXPECT_EQ(m.report->Variable("DEPO").toInt(), 2);
        EXPECT_EQ(m.report->Variable("CARIID").toInt(), -1);
        EXPECT_FALSE(m.report->HasVariable("NAKIT"));
        pos::TReportDesignerForm form(*m.report);
        EXPECT_EQ(form.tree()->topLevelItem(4)->childCount(), 0);
    };
    rdm.designReport();
    EXPECT_EQ(opened, 1);
}

TEST(ReportPreview, ShowsEveryPageAndZooms)
{
    report::TReport report;
    // Two bands of height 40 need 80 on a page of height 50, so the second moves to a new page.
    report.LoadFromXml(R"XML(<VeskoraReport><Page width="100" height="50"/><Bands>
      <Band kind="MasterData" height="40"><Text width="50" height="5">Bir</Text></Band>
      <Band kind="MasterData" height="40"><Text width="50" height="5">İki</Text></Band></Bands></VeskoraReport>)XML");
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_EQ(report.Prepared().pages.size(), 2);
    pos::TReportPreviewForm form(report);
    const QSize one = report.Prepared().renderPage(0, 96).size();
    const QSize shown = form.pagesLabel()->pixmap().size();
    EXPECT_EQ(shown.width(), one.width());
    EXPECT_GT(shown.height(), 2 * one.height()) << "both pages, one under the other";
    form.setZoom(2);
    // Two pixels of tolerance allow for rounding in the scaling.
    EXPECT_NEAR(form.pagesLabel()->pixmap().width(), 2 * one.width(), 2);
}

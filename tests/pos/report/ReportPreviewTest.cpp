// The report preview's keys and its exports, each file opened again and read.
#include "pos/report/ReportPreview.h"
#include "data/report/Report.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pos;

namespace {

// The two rows of two texts, at top 0 and 8 and left 0 and 36, give the exports a 2 by 2 table to
// rebuild from positions. One text holds a semicolon and quotes, which CSV must escape, and the
// amount must come through as 1.234,50.
const char* const kDesign = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<VeskoraReport version="1" name="Deneme">
  <Page width="80" height="0" marginLeft="4" marginTop="4" marginRight="4" marginBottom="4"/>
  <Bands>
    <Band kind="Title" name="Baslik" height="16">
      <Text left="0" top="0" width="36" height="5">SATIŞ FİŞİ</Text>
      <Text left="36" top="0" width="36" height="5" halign="right">Belge No: 7</Text>
      <Text left="0" top="8" width="36" height="5">Toplam; "net"</Text>
      <Text left="36" top="8" width="36" height="5" halign="right">1.234,50</Text>
    </Band>
  </Bands>
</VeskoraReport>)XML";

// The script finds the path in sys.argv[1]. What it writes to standard error is joined to the
// answer, so a Python traceback shows up in the caller's failed comparison.
QString python(const QString& script, const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), script, path });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError());
}

} // namespace

TEST(ReportPreview, KeysAndExportsReadBack)
{
    report::TReport rp;
    rp.LoadFromXml(kDesign);
    ASSERT_TRUE(rp.PrepareReport());
    TReportPreviewForm form(rp);
    for (const char* name : { "btnYazdir", "btnDisaAktar", "btnPdf", "btnBul", "btnBuyut", "btnKucult", "btnIlk",
             "btnOnceki", "btnSonraki", "btnSon", "btnDuzenle", "btnKapat" })
        EXPECT_NE(form.findChild<QPushButton*>(name), nullptr) << name;
    // A child of a window that is not shown is never visible, so the check that btnDuzenle is
    // hidden means something only after this call.
    form.show();
    EXPECT_FALSE(form.findChild<QPushButton*>("btnDuzenle")->isVisible());
    // Page indexes start at 0, and the lower-case search still matches "Belge No: 7". A text that
    // is not found gives -1.
    EXPECT_EQ(form.find("belge no"), 0);
    EXPECT_EQ(form.find("yok"), -1);
    // The report has one page, so 5 is out of range and the current page stays 0.
    form.goToPage(5);
    EXPECT_EQ(form.currentPage(), 0);

    TempFolder out;
    QString name;
    // The lambda holds name by reference, so the value set just before an export decides which
    // file that export writes.
    form.AskFileName = [&](const QString&, const QString&) { return out.file(name); };

    name = "fis"; // the kind's extension is added
    ASSERT_TRUE(form.exportTo(TReportExportKind::Text));
    EXPECT_EQ(QString::fromUtf8(out.read("fis.txt")), "SATIŞ FİŞİ\tBelge No: 7\r\nToplam; \"net\"\t1.234,50\r\n");
    name = "fis.csv";
    ASSERT_TRUE(form.exportTo(TReportExportKind::Csv));
    // The semicolon parts the fields, so a field that contains one is put in quotes and its own
    // quotes are doubled: Toplam; "net" becomes "Toplam; ""net""".
    EXPECT_EQ(QString::fromUtf8(out.read("fis.csv")), "SATIŞ FİŞİ;Belge No: 7\r\n\"Toplam; \"\"net\"\"\";1.234,50\r\n");
    name = "fis.html";
    ASSERT_TRUE(form.exportTo(TReportExportKind::Html));
    // The parser turns character references back into text and gathers the pieces that are not
    // blank. The first piece is dropped, so the comparison starts at the report's first text.
    EXPECT_EQ(python("import sys, html.parser\n"
                     "class P(html.parser.HTMLParser):\n"
                     "  cells = []\n"
                     "  def handle_data(self, d):\n"
                     "    if d.strip(): P.cells.append(d)\n"
                     "P().feed(open(sys.argv[1], encoding='utf-8').read()); print('|'.join(P.cells[1:]))",
                  out.file("fis.html")),
        "SATIŞ FİŞİ|Belge No: 7|Toplam; \"net\"|1.234,50");
    name = "fis.png";
    ASSERT_TRUE(form.exportTo(TReportExportKind::Png));
    QImage png(out.file("fis.png"));
    EXPECT_FALSE(png.isNull());
    // 80 mm at 150 dots per inch is 80 / 25.4 * 150, about 472.4 pixels; the tolerance of 2 leaves
    // room for rounding.
    EXPECT_NEAR(png.width(), 80 / 25.4 * 150, 2);
    name = "fis.xlsx";
    ASSERT_TRUE(form.exportTo(TReportExportKind::Excel));
    EXPECT_EQ(python("import sys, openpyxl\n"
                     "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "print(ws.max_row, ws.cell(1, 1).value, ws.cell(2, 2).value)",
                  out.file("fis.xlsx")),
        "2 SATIŞ FİŞİ 1.234,50");
    name = "fis.pdf";
    ASSERT_TRUE(form.exportTo(TReportExportKind::Pdf));
    EXPECT_TRUE(out.read("fis.pdf").startsWith("%PDF"));

    // A folder that cannot be written: nothing claims success.
    name = "yok/fis.txt";
    // From here the file name is fixed and lies in a folder this test has not created.
    form.AskFileName = [&](const QString&, const QString&) { return out.file("yok/alt/fis.txt"); };
    // A modal message would hold exportTo in its own event loop. The timer is queued first, so it
    // fires inside that loop and closes the message; queued after the call, it would come too
    // late.
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    EXPECT_FALSE(form.exportTo(TReportExportKind::Text));
}

// Two pages built by hand: a text, a barcode and a line with every property off its default.
static report::PreparedReport twoPages()
{
    report::PreparedReport pr;
    for (int p = 0; p < 2; ++p) {
        // The pages differ in height (120 and 121), in the text's top (2 and 3) and in its number,
        // so swapped or repeated pages cannot pass as equal.
        report::PreparedPage page { QSizeF(80, 120 + p), {} };
        report::PreparedItem text;
        text.rect = QRectF(1.5, 2 + p, 40, 5);
        text.text = QStringLiteral("Sayfa başı %1 İĞŞ").arg(p + 1);
        text.fontFamily = QStringLiteral("DejaVu Sans");
        text.fontSize = 11.5;
        text.bold = true;
        text.align = Qt::AlignRight | Qt::AlignVCenter;
        text.wordWrap = false;
        text.band = 3;
        text.object = 7;
        report::PreparedItem code;
        code.kind = report::ObjectKind::Barcode;
        code.rect = QRectF(0, 20, 50, 15);
        code.text = QStringLiteral("8690000000012");
        code.barcodeType = QStringLiteral("EAN13");
        code.showText = false;
        report::PreparedItem line;
        line.kind = report::ObjectKind::Line;
        // A level line has a rectangle of height 0, which QRectF counts as empty, so its thickness
        // has to travel separately in lineWidth.
        line.rect = QRectF(0, 40, 70, 0);
        line.lineWidth = 0.7;
        page.items << text << code << line;
        pr.pages << page;
    }
    return pr;
}

TEST(ReportPreview, SavedReportOpensWithTheSamePages)
{
    TempFolder dir;
    report::TReport rp;
    rp.SetPrepared(twoPages());
    TReportPreviewForm form(rp);
    QString error;
    ASSERT_TRUE(form.savePreparedTo(dir.file("rapor.vzp"), &error)) << error.toStdString();

    report::TReport other;
    TReportPreviewForm reopened(other);
    EXPECT_EQ(reopened.pageCount(), 0);
    ASSERT_TRUE(reopened.openPreparedFrom(dir.file("rapor.vzp"), &error)) << error.toStdString();
    ASSERT_EQ(reopened.pageCount(), 2);
    // The form loads into the report it was built on, so the reopened pages are read from other.
    const report::PreparedReport& back = other.Prepared();
    for (int p = 0; p < 2; ++p) {
        const report::PreparedPage& a = rp.Prepared().pages[p];
        const report::PreparedPage& b = back.pages[p];
        EXPECT_EQ(b.size, a.size);
        EXPECT_EQ(b.texts(), a.texts());
        ASSERT_EQ(b.items.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const report::PreparedItem &x = a.items[i], &y = b.items[i];
            // Font size and line width are compared with ==, so a file format that rounded 11.5 or
            // 0.7 would fail here.
            EXPECT_TRUE(y.kind == x.kind && y.rect == x.rect && y.text == x.text && y.fontFamily == x.fontFamily
                && y.fontSize == x.fontSize && y.bold == x.bold && y.align == x.align && y.wordWrap == x.wordWrap
                && y.barcodeType == x.barcodeType && y.showText == x.showText && y.lineWidth == x.lineWidth
                && y.band == x.band && y.object == x.object)
                << "page " << p << " item " << i;
        }
    }
    // The same picture as the pages it was saved from.
    EXPECT_EQ(TReportPreviewForm::renderPages(other, 96), TReportPreviewForm::renderPages(rp, 96));

    // A file that is not a saved report, or one cut short, is refused and the shown pages stay.
    QFile whole(dir.file("rapor.vzp"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // The three cases are foreign content, a file short of its last 5 bytes and a whole file with
    // one byte too many, so the reader must also notice data left after the end.
    for (const QByteArray& bad : { QByteArray("<VeskoraReport/>"), bytes.left(bytes.size() - 5), bytes + "x" }) {
        QFile f(dir.file("bozuk.vzp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        // Clearing the text first makes sure that the message checked below comes from this
        // attempt.
        error.clear();
        EXPECT_FALSE(reopened.openPreparedFrom(dir.file("bozuk.vzp"), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("bozuk"))) << error.toStdString();
        EXPECT_EQ(reopened.pageCount(), 2);
    }
    EXPECT_FALSE(reopened.openPreparedFrom(dir.file("yok.vzp"), &error));
    EXPECT_FALSE(form.savePreparedTo(dir.file("yok/rapor.vzp"), &error));
}

TEST(ReportPreview, OutlineListsThePagesAndJumps)
{
    report::TReport rp;
    rp.SetPrepared(twoPages());
    TReportPreviewForm form(rp);
    form.show();
    QListWidget* outline = form.outline();
    EXPECT_FALSE(outline->isVisible()); // hidden until asked for
    form.findChild<QPushButton*>("btnAnaHat")->click();
    EXPECT_TRUE(outline->isVisible());
    ASSERT_EQ(outline->count(), 2);
    // The label counts pages from 1 and adds the page's text; the barcode's digits stay out of it.
    EXPECT_EQ(outline->item(1)->text(), QStringLiteral("Sayfa 2: Sayfa başı 2 İĞŞ"));
    outline->setCurrentRow(1);
    EXPECT_EQ(form.currentPage(), 1);
    // The link works both ways: choosing a row turned the page above, and turning the page must
    // now move the row.
    form.goToPage(0);
    EXPECT_EQ(outline->currentRow(), 0);
}

TEST(ReportPreview, PageSetupMarginsAndOrientationReachThePaper)
{
    // The page setup's margins grow the paper round the page; landscape turns it.
    TempFolder dir;
    const report::PreparedReport pr = twoPages();
    const QString file = dir.file("a.pdf");
    QPdfWriter writer(file);
    writer.setResolution(300);
    pr.printOn(writer, QMarginsF(10, 5, 10, 5), QPageLayout::Landscape);
    // The last page is 80 by 121. Margins are added before the turn: 80 + 10 + 10 = 100 and 121 +
    // 5 + 5 = 131, then landscape makes 131 the width. The first page would give 130, outside the
    // tolerance.
    EXPECT_NEAR(writer.pageLayout().pageSize().size(QPageSize::Millimeter).width(), 131, 0.6);
    EXPECT_NEAR(writer.pageLayout().pageSize().size(QPageSize::Millimeter).height(), 100, 0.6);
}

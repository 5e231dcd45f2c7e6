// The report preview's keys and its exports, each file opened again and read.
#include "pos/report/ReportPreview.h"
#include "data/report/Report.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pos;

namespace {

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
    form.show();
    EXPECT_FALSE(form.findChild<QPushButton*>("btnDuzenle")->isVisible());
    EXPECT_EQ(form.find("belge no"), 0);
    EXPECT_EQ(form.find("yok"), -1);
    form.goToPage(5);
    EXPECT_EQ(form.currentPage(), 0);

    TempFolder out;
    QString name;
    form.AskFileName = [&](const QString&, const QString&) { return out.file(name); };

    name = "fis"; // the kind's extension is added
    ASSERT_TRUE(form.exportTo(TReportExportKind::Text));
    EXPECT_EQ(QString::fromUtf8(out.read("fis.txt")), "SATIŞ FİŞİ\tBelge No: 7\r\nToplam; \"net\"\t1.234,50\r\n");
    name = "fis.csv";
    ASSERT_TRUE(form.exportTo(TReportExportKind::Csv));
    EXPECT_EQ(QString::fromUtf8(out.read("fis.csv")), "SATIŞ FİŞİ;Belge No: 7\r\n\"Toplam; \"\"net\"\"\";1.234,50\r\n");
    name = "fis.html";
    ASSERT_TRUE(form.exportTo(TReportExportKind::Html));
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
    form.AskFileName = [&](const QString&, const QString&) { return out.file("yok/alt/fis.txt"); };
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    EXPECT_FALSE(form.exportTo(TReportExportKind::Text));
}

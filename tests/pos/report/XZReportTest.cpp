// The X/Z and sales-analysis report: the six analyses run on the small edition's database with a day of
// sales posted by the module's posting operations, their SQL Server forms as text, the chart hint's
// placement, the window used as the shop owner uses it, its saved files read back, and the report tiles.
#include "backoffice/VeskoraTestSupport.h"
#include "support/lindova/DayOfSales.h"

#include "data/NumberFormat.h"
#include "data/db/Connection.h"
#include "data/report/Designs.h"
#include "data/report/Report.h"
#include "pos/report/ReportDM.h"
#include "pos/report/ReportScrollBox.h"
#include "pos/report/XZReportFrm.h"
#include "pos/report/XZReportQueries.h"
#include "pos/rules/AccountEntries.h"
#include "pos/rules/SaleStreams.h"
#include "pos/rules/TillMath.h"
#include "widgets/GR32WGBox.h"

#include <QBarCategoryAxis>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QValueAxis>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace pos;

namespace {

TXZBaseStatements baseOf(vz::TvzUniversalDataMod& dm)
{
    TXZBaseStatements b;
    dm.XZRaporuSQL(b.SatisQ, b.TahsilatQ, b.HarcamaQ, b.CokSatan10Q, b.AzSatan10Q, b.IslemGormeyenQ, b.FaturaIptalQ);
    return b;
}

double sumOf(const vz::TSqlRows& rows, const QString& column)
{
    double s = 0;
    for (int r = 0; r < rows.size(); ++r)
        s += rows.value(r, column).toDouble();
    return s;
}

QString python(const QString& script, const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), script, path });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError());
}

} // namespace

TEST(XZAnalyses, RunOnTheDayOfSales)
{
    DayOfSales day;
    const TXZBaseStatements base = baseOf(*day.dm);
    const QDateTime a = DayOfSales::at(8, 0, 0), b = day.dm->XDate();
    const QDateTime farEnd(QDate::currentDate().addDays(3650), QTime(0, 0));
    struct Case
    {
        const char* name;
        int kind;
        QDateTime t1, t2;
        int rows;
        const char* column;
        double sum;
        const char* firstCinsi;
    };
    // Z of day end B holds sales 1 and 2, the X report sales 3 and 4 (with the line of quantity 0).
    const Case cases[] = {
        { "Z sales", xzSatislar, a, b, 3, "TUTARI", 90, nullptr },
        { "Z profit", xzSatislar, a, b, 3, "KAR", 48, nullptr },
        { "X sales", xzSatislar, b, farEnd, 3, "TUTARI", 72, nullptr },
        { "Z collections", xzTahsilatlar, a, b, 2, "TOPLAM", 90, nullptr },
        { "X collections", xzTahsilatlar, b, farEnd, 2, "NAKIT", 72, nullptr },
        { "X cancellations", xzIptaller, b, farEnd, 2, "TUTAR", 35, nullptr },
        { "Z cancellations", xzIptaller, a, b, 0, "TUTAR", 0, nullptr },
        { "Z best sellers", xzCokSatan10, a, b, 2, "MIKTARI", 6, "Çay" },
        { "X worst sellers", xzAzSatan10, b, farEnd, 3, "MIKTARI", 3, "Şeker" },
        { "X best sellers", xzCokSatan10, b, farEnd, 3, "TUTARI", 72, "Kahve" },
        { "Z unsold", xzIslemGormeyenler, a, b, 3, "STOKKODU", 0, "Su" },
        { "X unsold", xzIslemGormeyenler, b, farEnd, 2, "STOKKODU", 0, "Su" },
        { "all time unsold", xzIslemGormeyenler, vz::NoDayEnd(), farEnd, 2, "STOKKODU", 0, "Su" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TXZAnalysis an = XZAnalysis(c.kind, base, *day.dm, c.t1, c.t2);
        EXPECT_FALSE(an.SQL.contains("DATEFORMAT"));
        const vz::TSqlRows rows = day.dm->OpenRows(an.SQL);
        ASSERT_EQ(rows.size(), c.rows);
        if (c.kind != xzIslemGormeyenler)
            EXPECT_NEAR(sumOf(rows, c.column), c.sum, 1e-6);
        if (c.firstCinsi)
            EXPECT_EQ(rows.value(0, "CINSI").toString(), QString::fromUtf8(c.firstCinsi));
    }
    // The cancellations' chart: their hours and amounts in the same range.
    const TXZAnalysis iptal = XZAnalysis(xzIptaller, base, *day.dm, b, farEnd);
    EXPECT_NEAR(sumOf(day.dm->OpenRows(iptal.ChartSQL), "TUTAR"), 35, 1e-6);
}

namespace {

// A till's day on the small edition: each sale worked out by the till's own rules from item prices with
// VAT, posted as the till posts it, paid in cash, by card or both.
struct TillDay : LindovaFixture
{
    struct Item
    {
        int kartNo;
        long double price; // with VAT
        int kdv;
    };
    static constexpr Item cay { 1, 12.50L, 20 }, simit { 2, 7.90L, 10 }, su { 3, 5.25L, 1 }, kek { 4, 89.99L, 20 };

    TillDay()
    {
        dm->FCheckBelge = false;
        dm->FPrimType = 0;
        // Çay and Su have no cost: they count at their price, as the summary counts them.
        for (const char* item :
            { "1, 'S1', 'Çay', 0", "2, 'S2', 'Simit', 5", "3, 'S3', 'Su', 0", "4, 'S4', 'Kek', 60" })
            exec(QStringLiteral("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, MALIYET) VALUES(%1)")
                     .arg(QString::fromUtf8(item)));
    }

    // Answers the total the screen showed.
    long double sell(const QString& belgeNo, int hour, const QList<QPair<Item, long double>>& items,
        const vz::TDiscounts& discounts, long double cash, bool card)
    {
        vz::TSaleLines lines;
        for (const auto& [item, quantity] : items) {
            const vz::TLinePrices p = vz::LinePrices(item.price, true, item.kdv);
            vz::TSaleLine l;
            l.STOKID = item.kartNo;
            l.BIRIMID = item.kartNo;
            l.KDV = item.kdv;
            l.FIYATI = p.Net;
            l.KDVDAHILFIYATI = p.Gross;
            l.MIKTARI = quantity;
            l.TUTARI = p.Net * quantity;
            lines << l;
        }
        const vz::TTotals totals = vz::Calculate(lines, discounts);
        const QDateTime now(QDate::currentDate(), QTime(hour, 0));
        vz::TSaleDocument doc;
        doc.CariID = -1;
        doc.BelgeNo = belgeNo;
        doc.Depo = 1;
        doc.PersonelID = 1;
        doc.Now = now;
        post(vz::stream::writeFaturaStream(vz::BuildSaleStream(lines, totals, doc)),
            [&](QIODevice& s) { dm->ReadFatura(vz::ftSatis, s); });
        vz::TOdeme o;
        o.Nakit = std::min(cash, totals.IskT);
        if (card) {
            o.VISA = totals.IskT - o.Nakit;
            o.VISASayisi = 1;
            o.BankaID = 1;
            o.FVISA[0] = { 1, o.VISA };
        }
        vz::TPaymentDocument pay;
        pay.CariID = -1;
        pay.BelgeNo = belgeNo;
        pay.PersonelID = 1;
        pay.Kasa = 1;
        pay.Now = now;
        post(vz::stream::writeCariGirisStream(vz::BuildPaymentStream(o, pay)),
            [&](QIODevice& s) { dm->ReadCariIslem(0, s); });
        return totals.IskT;
    }

    static void post(const QByteArray& bytes, const std::function<void(QIODevice&)>& run)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        run(buffer);
    }
};

QString kurus(double amount)
{
    return vz::FormatFloat(QStringLiteral("#,#0.#0"), amount);
}

} // namespace

// Money to the kuruş from the till to the report: what the screen showed is the document's total and the
// sum of its payments, and every box of the X/Z window is the sum of its own list.
TEST(XZAnalyses, BoxesAreTheSumsOfTheirListsOnATillsDay)
{
    TillDay day;
    using Day = TillDay;
    const QList<long double> shown = {
        day.sell("K1", 9, { { Day::cay, 8 } }, {}, 200, false), // 100,00, not 100,0008
        day.sell("K2", 10, { { Day::simit, 3 }, { Day::su, 1 } }, {}, 0, true),
        day.sell("K3", 11, { { Day::kek, 1 }, { Day::cay, 1 } }, {}, 50, true), // 50 cash, the rest by card
        day.sell("K4", 12, { { Day::cay, 1 }, { Day::simit, 1 } }, { 0, 0, 1.15L }, 100, false),
        day.sell("K5", 13, { { Day::kek, 1 } }, { 10, 5, 0 }, 100, false),
    };
    const QList<double> screen = { 100.00, 28.95, 102.49, 19.25, 76.94 };
    for (int i = 0; i < screen.size(); ++i)
        EXPECT_NEAR(double(shown.at(i)), screen.at(i), 1e-9) << i;

    // Read back from the file: each document holds the shown total, its payments add up to it.
    const vz::TSqlRows docs = day.dm->OpenRows(
        "SELECT B.BELGENO, B.TUTARI, B.KDV, (SELECT SUM(D.TUTAR) FROM TBLCARIGIRISDETAY D JOIN TBLCARIGIRIS G ON "
        "G.KARTNO = D.BASLIKID WHERE G.BELGENO = B.BELGENO) AS ODENEN FROM TBLSATFATBASLIK B ORDER BY B.BELGENO");
    ASSERT_EQ(docs.size(), screen.size());
    const QList<double> vat = { 16.67, 2.20, 17.08, 2.65, 12.82 };
    for (int i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(docs.value(i, "BELGENO").toString().toStdString());
        EXPECT_DOUBLE_EQ(docs.value(i, "TUTARI").toDouble(), screen.at(i));
        EXPECT_DOUBLE_EQ(docs.value(i, "ODENEN").toDouble(), screen.at(i));
        EXPECT_DOUBLE_EQ(docs.value(i, "KDV").toDouble(), vat.at(i));
    }
    EXPECT_EQ(
        day.value("SELECT COUNT(*) FROM TBLCARIGIRISDETAY WHERE TUTAR * 100 <> CAST(TUTAR * 100 AS INTEGER)").toInt(),
        0);

    const QDateTime start = vz::NoDayEnd(), end(QDate::currentDate().addDays(1), QTime(0, 0));
    const vz::TSqlRows box = day.dm->OpenRows(day.dm->TERVOOzetSQL(start, end));
    ASSERT_EQ(box.size(), 1);
    const double satis = box.value(0, "SATIS").toDouble(), kar = box.value(0, "KAR").toDouble();
    const double nakit = box.value(0, "NAKIT").toDouble(), visa = box.value(0, "VISA").toDouble();
    EXPECT_DOUBLE_EQ(satis, 327.63);
    EXPECT_DOUBLE_EQ(nakit, 100 + 50 + 19.25 + 76.94);
    EXPECT_DOUBLE_EQ(visa, 28.95 + 52.49);

    const TXZBaseStatements base = baseOf(*day.dm);
    const vz::TSqlRows sales = day.dm->OpenRows(XZAnalysis(xzSatislar, base, *day.dm, start, end).SQL);
    ASSERT_EQ(sales.size(), 8);
    // The list's amounts carry the document discount: they add up to the box to the kuruş.
    EXPECT_NEAR(sumOf(sales, "TUTARI"), satis, 0.001);
    EXPECT_EQ(kurus(sumOf(sales, "TUTARI")), kurus(satis));
    // Profit after every discount, a line without cost counted at its price: 26,85 in the box and the list.
    EXPECT_NEAR(kar, 26.8451, 1e-3);
    EXPECT_NEAR(sumOf(sales, "KAR"), kar, 1e-6);
    for (int r = 0; r < sales.size(); ++r) {
        // The price shown beside an amount with VAT is the unit price with VAT that makes it.
        EXPECT_NEAR(sales.value(r, "KDVDAHILFIYAT").toDouble() * sales.value(r, "MIKTARI").toDouble(),
            sales.value(r, "TUTARI").toDouble(), 1e-6);
    }
    for (int r = 0; r < sales.size(); ++r)
        if (sales.value(r, "BELGENO").toString() == "K1")
            EXPECT_NEAR(sales.value(r, "KDVDAHILFIYAT").toDouble(), 12.50, 1e-4); // Çay, not its net 10,42

    const vz::TSqlRows collections = day.dm->OpenRows(XZAnalysis(xzTahsilatlar, base, *day.dm, start, end).SQL);
    EXPECT_DOUBLE_EQ(sumOf(collections, "NAKIT"), nakit);
    EXPECT_DOUBLE_EQ(sumOf(collections, "VISA"), visa);
    EXPECT_DOUBLE_EQ(sumOf(collections, "TOPLAM"), satis);

    // The ten best sellers count the same amounts and profit.
    const vz::TSqlRows best = day.dm->OpenRows(XZAnalysis(xzCokSatan10, base, *day.dm, start, end).SQL);
    EXPECT_NEAR(sumOf(best, "TUTARI"), sumOf(sales, "TUTARI"), 1e-6);
    EXPECT_NEAR(sumOf(best, "KAR"), kar, 1e-6);
}

TEST(XZAnalyses, SqlServerFormsByDriver)
{
    struct Case
    {
        const char* driver;
        const char* first;
        bool dateFormat;
    };
    const Case cases[] = { { "MSSQL", "SELECT TOP 10 A.CINSI", true }, { "mssql", "SELECT TOP 10 A.CINSI", false },
        { "FB", "SELECT FIRST 10 A.CINSI", false } };
    const QDateTime t1(QDate(2026, 12, 16), QTime(8, 0)), t2(QDate(2026, 12, 16), QTime(14, 0, 0, 500));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        VeskoraFixture f;
        f.dm->conn->SetParams({ QStringLiteral("DriverID=") + c.driver });
        const TXZBaseStatements base = baseOf(*f.dm);
        for (int kind = 0; kind < xzAnalysisCount; ++kind) {
            const TXZAnalysis an = XZAnalysis(kind, base, *f.dm, t1, t2);
            EXPECT_EQ(an.SQL.startsWith("SET DATEFORMAT DMY\r\n"), c.dateFormat) << kind;
            EXPECT_FALSE(an.ChartSQL.contains("DATEFORMAT")) << kind;
        }
        const TXZAnalysis worst = XZAnalysis(xzAzSatan10, base, *f.dm, t1, t2);
        EXPECT_TRUE(worst.SQL.contains(c.first));
        EXPECT_TRUE(worst.SQL.endsWith(" GROUP BY A.CINSI ORDER BY SUM(A.MIKTARI) ASC"));
        EXPECT_TRUE(XZAnalysis(xzCokSatan10, base, *f.dm, t1, t2).SQL.endsWith("ORDER BY SUM(A.MIKTARI) DESC"));
    }
    VeskoraFixture f;
    const TXZAnalysis sales = XZAnalysis(xzSatislar, baseOf(*f.dm), *f.dm, t1, t2);
    EXPECT_TRUE(sales.SQL.endsWith(") A WHERE A.KAYITTARIHI > '16.12.2026 08:00:00' AND A.KAYITTARIHI <= "
                                   "'16.12.2026 14:00:00'"));
}

TEST(XZAnalyses, HintPlacement)
{
    const QRect chart(0, 0, 400, 300);
    struct Case
    {
        const char* name;
        QRect bar;
        QSize hint;
        QPoint at;
    };
    const Case cases[] = {
        { "centred below the top", QRect(100, 100, 40, 190), QSize(60, 20), QPoint(90, 110) },
        { "rightmost bar kept inside", QRect(370, 100, 20, 190), QSize(80, 20), QPoint(314, 110) },
        { "just fits at the right", QRect(350, 100, 20, 190), QSize(40, 20), QPoint(340, 110) },
        { "low bar: above it", QRect(100, 270, 40, 20), QSize(60, 20), QPoint(90, 245) },
        { "just fits at the bottom", QRect(100, 264, 40, 20), QSize(60, 20), QPoint(90, 274) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XZHintPosition(c.bar, c.hint, chart), c.at);
    }
    EXPECT_EQ(XZStripWidths(1290).Box, 300);
    EXPECT_EQ(XZStripWidths(1290).Grid, 630);
    EXPECT_EQ(XZStripWidths(200).Box, 80);
    EXPECT_EQ(XZStripWidths(100).Grid, 80);
}

TEST(XZReportWindow, ZReportOfADayEndAndItsSavedFiles)
{
    DayOfSales day;
    TxzReportFrm form;
    QStringList errors;
    form.OnError = [&](const QString& h, const QString& t) { errors << h + ": " + t; };
    form.FDM = day.dm;
    form.FReportType = 0;
    form.resize(1290, 800);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.titleLabel->text(), "VESKORA Z RAPORU");
    EXPECT_TRUE(form.zPanel->isVisible());
    EXPECT_EQ(form.gridCaption->text(), "Seçim Bekliyor...");
    EXPECT_TRUE(form.boxes[0]->HeaderText().isEmpty());
    ASSERT_EQ(form.zTarihi->count(), 2);
    EXPECT_EQ(form.zTarihi->itemText(1), "16.12.2026 14:00:40");

    form.zTarihi->setCurrentIndex(1);
    // The day end's stored moment ends the report, not the minute the list shows.
    QDateTime start, end;
    form.ReportRange(start, end);
    EXPECT_EQ(start, DayOfSales::at(8, 0, 0));
    EXPECT_EQ(end, DayOfSales::at(14, 0, 40, 500));
    form.islem->setCurrentIndex(xzSatislar);
    form.raporlaBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.gridCaption->text(), "Satışlar");
    EXPECT_EQ(form.boxes[0]->HeaderText(), vz::FormatFloat("#,#0.#0", 90));
    EXPECT_EQ(form.boxes[1]->HeaderText(), vz::FormatFloat("#,#0.#0", 48));
    EXPECT_EQ(form.boxes[2]->HeaderText(), vz::FormatFloat("#,#0.#0", 24));
    EXPECT_EQ(form.boxes[3]->HeaderText(), vz::FormatFloat("#,#0.#0", 66));
    EXPECT_EQ(form.proxy->rowCount(), 3);
    EXPECT_TRUE(form.chartView->isVisible());
    // Hourly takings of 66 and 24: steps of 20 up to 80, written the Turkish way.
    QChart* chart = form.chartView->chart();
    auto* amounts = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
    ASSERT_NE(amounts, nullptr);
    EXPECT_EQ(amounts->min(), 0);
    EXPECT_EQ(amounts->max(), 80);
    EXPECT_EQ(amounts->tickCount(), 5);
    EXPECT_EQ(amounts->labelFormat(), "%.0f");
    EXPECT_TRUE(chart->localizeNumbers());
    EXPECT_EQ(chart->locale().toString(1234.5, 'f', 2), "1.234,50");
    // Boxes, grid panel and chart share the strip as the window lays them out.
    const TXZStripWidths widths = XZStripWidths(form.boxStrip->width());
    EXPECT_EQ(form.boxes[0]->width(), widths.Box);
    EXPECT_EQ(form.gridPanel->width(), widths.Grid);

    const TGridTable table = form.GridTable();
    EXPECT_EQ(table.Captions, QStringList({ "Saat", "Cinsi", "Miktarı", "Fiyatı", "Tutarı", "Kar" }));
    ASSERT_EQ(table.Rows.size(), 3);

    TempFolder out;
    QString asked;
    form.AskFileName = [&](const QString& kind) {
        asked = kind;
        return out.file("liste." + kind.toLower());
    };
    ASSERT_TRUE(form.ExportGrid(TGridExportKind::Html));
    EXPECT_EQ(asked, "HTML");
    EXPECT_EQ(python("import sys, html.parser\n"
                     "class P(html.parser.HTMLParser):\n"
                     "  cells = 0\n"
                     "  def handle_starttag(self, t, a):\n"
                     "    if t in ('td', 'th'): P.cells += 1\n"
                     "P().feed(open(sys.argv[1], encoding='utf-8').read()); print(P.cells)",
                  out.file("liste.html")),
        "24");
    ASSERT_TRUE(form.ExportGrid(TGridExportKind::Xml));
    QFile xml(out.file("liste.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&xml);
    int rows = 0;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("satir"))
            ++rows;
    EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
    EXPECT_EQ(rows, 3);
    ASSERT_TRUE(form.ExportGrid(TGridExportKind::Text));
    const QStringList lines = QString::fromUtf8(out.read("liste.txt")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    for (const QString& line : lines)
        EXPECT_EQ(line.count('\t'), 5) << qPrintable(line);
    EXPECT_EQ(lines.at(0), "Saat\tCinsi\tMiktarı\tFiyatı\tTutarı\tKar");
    ASSERT_TRUE(form.ExportGrid(TGridExportKind::Excel));
    EXPECT_EQ(
        python("import sys, openpyxl\n"
               "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
               "print(ws.max_row, ws.cell(1, 2).value, sum(ws.cell(r, 5).value for r in range(2, ws.max_row + 1)))",
            out.file("liste.xlsx")),
        "4 Cinsi 90");

    // All time ignores the chosen day end.
    form.tumZamanlar->setChecked(true);
    form.raporlaBtn->click();
    EXPECT_EQ(form.boxes[0]->HeaderText(), vz::FormatFloat("#,#0.#0", 162));
    EXPECT_EQ(form.proxy->rowCount(), 6);
    EXPECT_EQ(errors, QStringList());
}

TEST(XZReportWindow, XReportSinceTheLastDayEnd)
{
    DayOfSales day;
    TxzReportFrm form;
    QStringList errors;
    form.OnError = [&](const QString& h, const QString& t) { errors << h + ": " + t; };
    form.FDM = day.dm;
    form.FReportType = 1;
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.titleLabel->text(), "VESKORA X RAPORU");
    EXPECT_FALSE(form.zPanel->isVisible());
    // The boxes and the list count the same sales.
    EXPECT_EQ(form.boxes[0]->HeaderText(), vz::FormatFloat("#,#0.#0", 72));
    form.islem->setCurrentIndex(xzCokSatan10);
    form.raporlaBtn->click();
    EXPECT_EQ(form.proxy->rowCount(), 3);
    EXPECT_EQ(form.GridTable().Rows.at(0).at(0).toString().trimmed(), "Kahve");
    form.islem->setCurrentIndex(xzIslemGormeyenler);
    form.raporlaBtn->click();
    EXPECT_FALSE(form.chartView->isVisible());
    EXPECT_EQ(form.proxy->rowCount(), 2);
    EXPECT_EQ(errors, QStringList());
}

TEST(XZReportWindow, WithoutAModuleNothingRuns)
{
    TxzReportFrm form;
    form.FReportType = 0;
    form.show();
    form.islem->setCurrentIndex(xzTahsilatlar);
    form.raporlaBtn->click();
    EXPECT_EQ(form.gridCaption->text(), "Tahsilatlar");
    EXPECT_TRUE(form.boxes[0]->HeaderText().isEmpty());
    EXPECT_FALSE(form.chartView->isVisible());
}

// ---- The report tiles ----

TEST(ReportTiles, PlacesAndClicks)
{
    LindovaFixture f;
    TrapolarForm form;
    form.FDM = f.dm;
    form.show();
    QCoreApplication::processEvents();
    // As wide as designed, as high as the four rows of tiles and the bar.
    EXPECT_EQ(form.size(), QSize(510, 3 + 3 * 135 + 125 + 3 + 32));
    const QPoint expected[]
        = { { 3, 3 }, { 213, 3 }, { 3, 138 }, { 213, 138 }, { 3, 273 }, { 213, 273 }, { 3, 408 }, { 213, 408 } };
    for (int tag = 1; tag <= 8; ++tag) {
        auto* button = form.FReportBox->findChild<QPushButton*>("REPORTBUTTON" + QString::number(tag));
        ASSERT_NE(button, nullptr) << tag;
        EXPECT_EQ(button->parentWidget()->geometry(), QRect(expected[tag - 1], QSize(200, 125))) << tag;
    }

    // Without the administrator's entry the following tiles close up.
    TReportScrollBox box;
    box.resize(510, 400);
    box.CreateReportBtns(false, QImage());
    EXPECT_EQ(box.findChild<QPushButton*>("REPORTBUTTON4"), nullptr);
    EXPECT_EQ(box.findChild<QPushButton*>("REPORTBUTTON5")->parentWidget()->pos(), QPoint(213, 138));

    QStringList shown;
    TReportScrollBox& b = *form.FReportBox;
    b.FExeDir = f.place.folder.path();
    b.OnError = [&](const QString& h, const QString& t) { shown << h + ": " + t; };
    QList<int> xz;
    b.OnOpenXZ = [&](int type) { xz << type; };
    QStringList runs;
    b.OnRunDesign = [&](TvzReportDM& dm, const QString& path, bool design) {
        runs << (design ? QStringLiteral("design") : path) + " " + QString::number(dm.FDepoID);
    };
    bool controlShift = false;
    b.ControlShiftHeld = [&] { return controlShift; };
    b.FDepoID = 4;
    b.findChild<QPushButton*>("REPORTBUTTON1")->click();
    b.findChild<QPushButton*>("REPORTBUTTON2")->click();
    EXPECT_EQ(xz, QList<int>({ 0, 1 }));
    b.findChild<QPushButton*>("REPORTBUTTON3")->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0), "Hata: Rapor Dosyası\r\n" + f.place.folder.path() + "/Rapor/Faaliyet.fr3\r\nBulunamadı");
    controlShift = true;
    b.findChild<QPushButton*>("REPORTBUTTON3")->click();
    f.place.folder.write("Rapor/Indirim.fr3", "<report/>");
    controlShift = false;
    b.findChild<QPushButton*>("REPORTBUTTON6")->click();
    EXPECT_EQ(runs, QStringList({ "design 4", f.place.folder.path() + "/Rapor/Indirim.fr3 4" }));

    b.FDM = nullptr;
    b.findChild<QPushButton*>("REPORTBUTTON1")->click();
    EXPECT_EQ(xz.size(), 2);
}

// Two day ends in one minute (a cashier pressing "Gün Sonu" twice), and two within one second: every entry
// of the look-up reads apart and opens its own Z, never a neighbour's or an empty one by mistake.
TEST(XZReportWindow, DayEndsOfOneMinuteReadApartAndOpenTheirOwnZ)
{
    DayOfSales day;
    const int c = day.addDayEnd(DayOfSales::at(16, 30, 5, 200));
    day.postSale("B5", DayOfSales::at(16, 30, 20), { { 1, 1, 10 } }, false);
    const int d = day.addDayEnd(DayOfSales::at(16, 30, 40, 100));
    const int e = day.addDayEnd(DayOfSales::at(16, 30, 40, 900));
    TxzReportFrm form;
    QStringList errors;
    form.OnError = [&](const QString& h, const QString& t) { errors << h + ": " + t; };
    form.FDM = day.dm;
    form.FReportType = 0;
    form.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(form.zTarihi->count(), 5);
    const QStringList expected { "16.12.2026 08:00:00", "16.12.2026 14:00:40", "16.12.2026 16:30:05",
        "16.12.2026 16:30:40 (No " + QString::number(d) + ")", "16.12.2026 16:30:40 (No " + QString::number(e) + ")" };
    const QList<int> ids { day.dayEndA, day.dayEndB, c, d, e };
    // What each Z holds: the sales between the day end before it and this one.
    const double satis[] = { 0, 90, 72, 12, 0 };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form.zTarihi->itemText(i), expected.at(i));
        EXPECT_EQ(form.zTarihi->itemData(i).toInt(), ids.at(i));
        form.zTarihi->setCurrentIndex(i);
        form.islem->setCurrentIndex(xzSatislar);
        form.raporlaBtn->click();
        EXPECT_EQ(form.boxes[0]->HeaderText(), vz::FormatFloat("#,#0.#0", satis[i]));
        // An empty chart keeps no stray "Saat" without hours under it.
        auto* hours = qobject_cast<QBarCategoryAxis*>(form.chartView->chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(hours, nullptr);
        EXPECT_EQ(hours->titleText(), "Saat");
        EXPECT_EQ(hours->isTitleVisible(), satis[i] > 0);
    }
    EXPECT_EQ(errors, QStringList());
}

TEST(XZAnalyses, RoundAxisTicks)
{
    struct Case
    {
        double top;
        double step, axisTop;
        int count, decimals;
    };
    const Case cases[] = {
        { 670.7, 200, 800, 5, 0 }, // not 670.7 × 1.1 with ticks at 147.55
        { 90, 20, 100, 6, 0 }, { 100, 20, 100, 6, 0 }, { 12, 2.5, 12.5, 6, 1 }, { 3, 1, 3, 4, 0 }, { 1, 0.2, 1, 6, 1 },
        { 0.07, 0.02, 0.08, 5, 2 }, { 48000, 10000, 50000, 6, 0 }, { 0, 1, 5, 6, 0 }, // an empty chart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        const TXZAxisTicks t = XZAxisTicks(c.top);
        EXPECT_DOUBLE_EQ(t.Step, c.step);
        EXPECT_DOUBLE_EQ(t.Top, c.axisTop);
        EXPECT_EQ(t.Count, c.count);
        EXPECT_EQ(t.Decimals, c.decimals);
    }
    const vz::FormatSettings saved = vz::NumberFormat::current();
    vz::NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    EXPECT_EQ(XZAxisLocale().toString(1234.5, 'f', 1), "1.234,5");
    vz::NumberFormat::set({ QLatin1Char('.'), QChar() });
    EXPECT_EQ(XZAxisLocale().toString(1234.5, 'f', 1), "1.234,5");
    vz::NumberFormat::set(saved);
}

// A freshly set-up program folder with a day of sales: every design tile opens its shipped design through
// the real module (load, prepare, preview) with today's figures; a design the user deleted is reported.
TEST(ReportTiles, EveryDesignTileOpensOnAFreshFolder)
{
    DayOfSales day; // yesterday's sales and cash box, which no tile of today shows
    ASSERT_NE(QDate::currentDate(), DayOfSales::kDay);
    ASSERT_GT(report::InstallShippedDesigns(day.place.folder.path()), 0);
    const QDate today = QDate::currentDate();
    day.exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI, DELETED) VALUES(77, 'C77', 'Yıldız Market', 0)");
    // 10 % off two teas and 5 off the document, to a customer card; three coffees by card, no customer.
    day.postSale("H1", QDateTime(today, QTime(10, 0)), { { 1, 2, 10, 0, 10 }, { 2, 1, 25 } }, false, 77, 5);
    day.postSale("H2", QDateTime(today, QTime(11, 0)), { { 2, 3, 25 } }, true);
    // The shop's own kinds in place of the ones a new shop starts with.
    day.exec("DELETE FROM TBLKASAISLEMLER");
    day.exec("INSERT INTO TBLKASAISLEMLER(ID, TIP, ISLEMADI, DELETED) VALUES(1, 1, 'Elektrik', 0)");
    day.exec("INSERT INTO TBLKASAISLEMLER(ID, TIP, ISLEMADI, DELETED) VALUES(2, 0, 'Kasaya Giriş', 0)");
    const auto kasa = [&](const QDate& d, int box, int islem, const QString& text, double amount) {
        QBuffer b;
        b.setData(vz::KasaIslemRecord(QDateTime(d, QTime(12, 0)), box, islem, text, amount));
        b.open(QIODevice::ReadOnly);
        day.dm->ReadKasaIslem(b);
    };
    kasa(today, 1, 1, "Fatura", 100);
    kasa(today, 2, 1, "Öbür kasa", 50);
    kasa(today, 1, 2, "Bozuk para", 30);
    // Entries written before the shop had kinds: money in and money out by their sign.
    kasa(today, 1, 0, "Türsüz giriş", 50);
    kasa(today, 1, 0, "Türsüz çıkış", -20);
    kasa(DayOfSales::kDay, 1, 1, "Dünkü", 70);

    TrapolarForm form;
    form.FDM = day.dm;
    form.FKasaID = 1;
    form.show();
    QCoreApplication::processEvents();
    TReportScrollBox& box = *form.FReportBox;
    box.FExeDir = day.place.folder.path();
    QStringList errors;
    box.OnError = [&](const QString& h, const QString& t) { errors << h + ": " + t; };
    box.ControlShiftHeld = [] { return false; };
    // The real module runs the design; only the preview window is left out.
    QHash<QString, double> sums;
    QHash<QString, int> rows;
    QStringList titles;
    box.OnRunDesign = [&](TvzReportDM& dm, const QString& path, bool) {
        dm.OnPreview = [&](report::TReport& r) {
            titles << r.Design().name;
            ASSERT_FALSE(r.Prepared().isEmpty());
            for (const report::ReportQueryDef& q : r.Design().queries) {
                report::ReportQuery* open = r.OpenQuery(q.name);
                ASSERT_NE(open, nullptr);
                const QString key = r.Design().name + " " + q.name;
                rows[key] = int(open->rows.size());
                for (const QString& f : open->fields)
                    for (int i = 0; i < open->rows.size(); ++i)
                        sums[key + "." + f] += open->value(i, f).toDouble();
            }
        };
        dm.showReport(path);
    };
    struct Tile
    {
        int tag;
        const char* title;
        const char* query;
        int rows;
        const char* column;
        double sum;
    };
    const Tile tiles[] = {
        { 3, "GÜNLÜK FAALİYET", "satisQ", 2, "TUTARI", 54 + 90 },
        { 3, "GÜNLÜK FAALİYET", "tahsilatQ", 2, "NAKIT", 54 },
        { 3, "GÜNLÜK FAALİYET", "tahsilatQ", 2, "VISA", 90 },
        { 3, "GÜNLÜK FAALİYET", "kasaQ", 4, "CIKIS", 100 + 20 }, // the till's own cash box only
        { 3, "GÜNLÜK FAALİYET", "kasaQ", 4, "GIRIS", 30 + 50 },
        { 4, "CARİYE SATIŞLAR", "cariSatisQ", 1, "TUTARI", 54 },
        { 5, "ÜRÜN SATIŞLARI", "satisQ", 2, "MIKTARI", 2 + 4 },
        { 5, "ÜRÜN SATIŞLARI", "satisQ", 2, "TUTARI", (20 - 2 + 4) + (100 + 20) },
        { 6, "İNDİRİMLER", "indirimQ", 1, "SATIRINDIRIMI", 2 },
        { 6, "İNDİRİMLER", "indirimQ", 1, "BELGEINDIRIMI", 5 },
        { 6, "İNDİRİMLER", "indirimQ", 1, "TOPLAMINDIRIM", 7 },
        { 7, "ÜRÜN İNDİRİMLERİ", "urunIndirimQ", 1, "INDIRIM", 2 },
        { 8, "HARCAMALAR", "harcamaQ", 2, "TUTAR", 100 + 20 },
    };
    for (int tag = 3; tag <= 8; ++tag)
        box.findChild<QPushButton*>("REPORTBUTTON" + QString::number(tag))->click();
    EXPECT_EQ(errors.join("\n").toStdString(), "");
    EXPECT_EQ(titles,
        QStringList({ "GÜNLÜK FAALİYET", "CARİYE SATIŞLAR", "ÜRÜN SATIŞLARI", "İNDİRİMLER", "ÜRÜN İNDİRİMLERİ",
            "HARCAMALAR" }));
    for (const Tile& t : tiles) {
        const QString key = QString::fromUtf8(t.title) + " " + t.query;
        SCOPED_TRACE((key + "." + t.column).toStdString());
        EXPECT_EQ(rows.value(key), t.rows);
        EXPECT_NEAR(sums.value(key + "." + t.column), t.sum, 1e-6);
    }

    // Without a cash box of its own the expenses of every cash box count.
    box.FKasaID = 0;
    sums.clear();
    box.findChild<QPushButton*>("REPORTBUTTON8")->click();
    EXPECT_NEAR(sums.value("HARCAMALAR harcamaQ.TUTAR"), 150 + 20, 1e-6);

    // A design the user deleted still answers that it is missing, and nothing runs.
    ASSERT_TRUE(QFile::remove(day.place.folder.file("Rapor/Faaliyet.fr3")));
    titles.clear();
    box.findChild<QPushButton*>("REPORTBUTTON3")->click();
    EXPECT_EQ(titles, QStringList());
    EXPECT_EQ(errors.join("\n").toStdString(),
        ("Hata: Rapor Dosyası\r\n" + day.place.folder.path() + "/Rapor/Faaliyet.fr3\r\nBulunamadı").toStdString());
}

// Every tile shows a picture of its own, not a blank white square.
TEST(ReportTiles, EachTileShowsAPictureOfItsOwn)
{
    TReportScrollBox box;
    box.resize(510, 400);
    box.CreateReportBtns(true, QImage());
    QList<QImage> pictures;
    for (int tag = 1; tag <= 8; ++tag) {
        SCOPED_TRACE(tag);
        auto* button = box.findChild<QPushButton*>("REPORTBUTTON" + QString::number(tag));
        ASSERT_NE(button, nullptr);
        const QImage img = button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(img.isNull());
        int drawn = 0, white = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb px = img.pixel(x, y);
                if (qAlpha(px) > 0)
                    ++drawn;
                if (qAlpha(px) == 255 && (px & 0xffffff) == 0xffffff)
                    ++white;
            }
        const int all = img.width() * img.height();
        EXPECT_GT(drawn, all / 5);
        EXPECT_LT(drawn, all) << "the ground is see-through";
        EXPECT_LT(white, drawn / 4);
        for (const QImage& other : pictures)
            EXPECT_NE(img, other);
        pictures << img;
    }
}

// "Raporlar" on a till's screen of 1024x768: the window fits it and shows every tile at once, each
// whole, its picture key finger-sized and its name inside the tile; on a screen too low for that the
// tiles scroll by a bar a finger can hold.
TEST(ReportTiles, EveryTileShowsAtOnceOnATillScreen)
{
    TrapolarForm form;
    form.FitScreen(QSize(1024, 768 - 30)); // a task bar takes a little of the screen
    form.show();
    QCoreApplication::processEvents();
    EXPECT_LE(form.width(), 1024);
    EXPECT_LE(form.height() + 40, 768 - 30);
    TReportScrollBox& box = *form.FReportBox;
    const QRect seen(QPoint(0, 0), box.viewport()->size());
    EXPECT_EQ(box.verticalScrollBar()->maximum(), 0);
    for (int tag = 1; tag <= 8; ++tag) {
        SCOPED_TRACE(tag);
        auto* button = box.findChild<QPushButton*>("REPORTBUTTON" + QString::number(tag));
        ASSERT_NE(button, nullptr);
        QWidget* tile = button->parentWidget();
        const QRect place(tile->mapTo(box.viewport(), QPoint(0, 0)), tile->size());
        EXPECT_TRUE(seen.contains(place)) << place.y() << "+" << place.height() << " of " << seen.height();
        EXPECT_GE(button->height(), 60);
        const QLabel* name = tile->findChild<QLabel*>();
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(QRect(QPoint(0, 0), tile->size()).contains(name->geometry()));
        const QFontMetrics fm(name->font());
        EXPECT_LE(fm.horizontalAdvance(name->text()), name->contentsRect().width());
        EXPECT_LE(fm.height(), name->contentsRect().height());
    }

    TrapolarForm low;
    low.FitScreen(QSize(1024, 480));
    low.show();
    QCoreApplication::processEvents();
    EXPECT_LE(low.height() + 40, 480);
    EXPECT_GT(low.FReportBox->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(low.FReportBox->verticalScrollBar()->isVisible());
    EXPECT_GE(low.FReportBox->verticalScrollBar()->width(), 40);
}

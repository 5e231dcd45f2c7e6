// The label window offscreen on the small edition's database (its work tables, the list, the label rows
// and the labels a design prints from them) and the texts it sends to SQL Server.
#include "pos/RecordingLindova.h"

#include "backoffice/VeskoraTestSupport.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
#include "data/report/Designs.h"
#include "data/report/Report.h"
#include "pos/dialogs/EtiketYazdirForm.h"
#include "pos/dialogs/TopluStokFrm.h"
#include "pos/rules/LabelTables.h"
#include "support/ChildProcess.h"
#include "support/PdfText.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// The fixture's stock is two items with one unit each: unit 11 belongs to item 1 and is found by
// its EAN barcode, unit 12 belongs to item 2 and is found by the code EKMEK. The shop is declared
// before the settings because their file lies in the shop's folder.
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

    // The callbacks are set before show(), so an error raised while the window opens already lands
    // in the lists. Instead of going to a printer, a finished report is written to a PDF and read
    // back with one string per page; a file that cannot be read leaves the list empty.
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

    // The count has to be in its box before Enter is pressed in the barcode box, since that key
    // adds the row with whatever count stands there. setText replaces what a refused scan left
    // behind.
    void scan(TetiketYazdirForm& form, const QString& barcode, const QString& count)
    {
        form.adet->setText(count);
        form.barkodEdit->setText(barcode);
        QTest::keyClick(form.barkodEdit, Qt::Key_Return);
    }

    // The count runs over the shop's own connection, the one the window uses as well. The table
    // keeps its rows per connection, so another connection would see none of them.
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
    // The unknown code gives one error and no row, which is why the list below has two rows after
    // three scans.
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
    // One page is one label: two for the milk and one for the bread make three, in the order of
    // the list and not in the order of names or barcodes.
    ASSERT_EQ(pdf.size(), 3);
    EXPECT_TRUE(pdf[0].contains(QStringLiteral("Süt 1 L"))) << pdf[0].toStdString();
    EXPECT_TRUE(pdf[1].contains(QStringLiteral("Süt 1 L")));
    EXPECT_TRUE(pdf[2].contains(QStringLiteral("Ekmek")));
    EXPECT_TRUE(pdf[2].contains(QStringLiteral("10.00")) || pdf[2].contains(QStringLiteral("10,00")));
    // The path is remembered as it was typed, without the extension that was added for loading.
    EXPECT_EQ(settings.ReadString("ETIKET", "DIZAYNDOSYASI", ""), design("Etiket"));

    // Ticked rows go with "Seçilenleri Temizle"; the tick is posted at once.
    QAbstractItemModel* model = form->grid->model();
    // Column 0 is the tick box. Setting it writes to the table at once, so the clearing that
    // follows finds the row ticked there without a separate save.
    ASSERT_TRUE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    form->SecilenleriTemizle();
    ASSERT_EQ(form->Tables().ListRows().size(), 1);
    EXPECT_EQ(form->Tables().ListRows().value(0, "CINSI").toString(), QStringLiteral("Ekmek"));
}

TEST_F(EtiketYazdirFormTest, ThreeHundredLabelsOnFirebird)
{
    auto form = open();
    // The arguments are the unit, the item and the count of labels. AddStockRow itself takes 0 and
    // also counts far above the limit; those are stopped at the window's count box or later in
    // FillLabelTable.
    ASSERT_TRUE(form->Tables().AddStockRow(11, 1, 300));
    ASSERT_TRUE(form->Tables().AddStockRow(12, 2, 0)) << "a count of 0 adds the row but no label";
    EXPECT_EQ(form->Tables().FillLabelTable(), 300);
    EXPECT_EQ(labelRows(), 300);
    EXPECT_EQ(form->Tables().FillLabelTable(), 300) << "filling again replaces the rows";
    EXPECT_EQ(labelRows(), 300);
    report::TReport r;
    // The report must read through the connection that filled the label table, because on any
    // other connection the table would look empty and the design would have no labels to print.
    r.SetDefaultConnection(shop.dm->conn.get());
    r.LoadFromFile(design("Etiket.fr3"));
    ASSERT_TRUE(r.PrepareReport()) << r.Errors().join('\n').toStdString();
    EXPECT_EQ(r.Prepared().pages.size(), 300);

    // A barcode scanned into the count box asks for millions: refused before anything is queued.
    ASSERT_TRUE(form->Tables().AddStockRow(12, 2, 9700));
    EXPECT_EQ(form->Tables().FillLabelTable(), 10000) << "the most one print queues";
    ASSERT_TRUE(form->Tables().AddStockRow(12, 2, 86900001));
    // The failure line is reached only if nothing was thrown. The sum is checked before the old
    // rows are deleted, so after the refusal the 10000 labels of the previous filling are still
    // there.
    try {
        form->Tables().FillLabelTable();
        ADD_FAILURE() << "86900301 labels queued";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Bir seferde en fazla"))) << e.Message().toStdString();
    }
    EXPECT_EQ(labelRows(), 10000) << "the queue is left as it was";
}

// The bound holds at its edge: 10,000 labels are queued, one more is refused before anything is queued or
// printed, whether the list is filled on its own or printed from the window.
// A count that is no whole number from 1 to one print's bound is refused in Turkish before anything is
// written; the code waits in its box for the corrected count.
TEST_F(EtiketYazdirFormTest, LabelCountsThatAreNoCountAreRefused)
{
    auto form = open();
    scan(*form, "EKMEK", "1");
    ASSERT_EQ(form->Tables().ListRows().size(), 1);
    // The row counts of the tables are taken after one good scan, so comparing with them shows
    // that a refused count neither adds a row nor removes the one already listed.
    const QMap<QString, qint64> before = TableRowCounts(shop.dm->conn.get());
    // The texts cover a negative number, zero, letters, a fraction, an exponent, one above the
    // limit of 10000 and a number too large for a 32-bit integer. None may be rounded, shortened
    // or read in part.
    for (const char* count : { "-5", "0", "abc", "2,5", "1e3", "10001", "99999999999" }) {
        errors.clear();
        scan(*form, "8690000000019", count);
        ASSERT_EQ(errors.size(), 1) << count;
        EXPECT_TRUE(errors[0].startsWith("Hatalı Giriş: Etiket adedi")) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(QString("\"%1\"").arg(count))) << errors[0].toStdString();
        EXPECT_EQ(form->barkodEdit->text(), "8690000000019") << count;
        errors.clear();
        // StokSec depends on the same count box, which still holds the refused text, so this way
        // of adding an item has to stop with one error too.
        form->StokSec();
        EXPECT_EQ(errors.size(), 1) << count;
        EXPECT_EQ(TableRowCounts(shop.dm->conn.get()), before) << count;
    }
    // The row's own count cell refuses the same and keeps what it had.
    QAbstractItemModel* model = form->grid->model();
    // The count is the last column of the grid, so it is found from the end; a column added behind
    // it would make this test edit the wrong cell.
    const int adetColumn = model->columnCount() - 1;
    errors.clear();
    EXPECT_FALSE(model->setData(model->index(0, adetColumn), "-5", Qt::EditRole));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("Etiket adedi")) << errors[0].toStdString();
    EXPECT_EQ(form->Tables().ListRows().value(0, "ADET").toInt(), 1);
    // Blanks around the number are accepted, so " 3 " is stored as 3, while a refused text makes
    // setData answer false and leaves the old count of 1.
    EXPECT_TRUE(model->setData(model->index(0, adetColumn), " 3 ", Qt::EditRole));
    EXPECT_EQ(form->Tables().ListRows().value(0, "ADET").toInt(), 3);

    errors.clear();
    // The upper limit itself is allowed for a single row. Adding looks only at this row's count:
    // the list now asks for 3 + 10000 labels in all, and such a sum is judged when the label table
    // is filled.
    scan(*form, "8690000000019", "10000");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(form->Tables().ListRows().size(), 2);
}

TEST_F(EtiketYazdirFormTest, TenThousandLabelsAreQueuedOneMoreIsRefused)
{
    auto form = open();
    // Neither row is above the limit by itself, so this test is about the sum: 9999 + 1 is queued,
    // and after the second row is raised to 2 the sum of 10001 is refused.
    ASSERT_TRUE(form->Tables().AddStockRow(11, 1, 9999));
    ASSERT_TRUE(form->Tables().AddStockRow(12, 2, 1));
    EXPECT_EQ(form->Tables().FillLabelTable(), 10000);
    EXPECT_EQ(labelRows(), 10000);

    form->Tables().SetCount(form->Tables().ListRows().value(1, "ID").toInt(), 2);
    try {
        form->Tables().FillLabelTable();
        ADD_FAILURE() << "10001 labels queued";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Bir seferde en fazla"))) << e.Message().toStdString();
        // The pattern allows a point, a comma or nothing between the thousands, because the
        // number's form depends on the format in force when the message is written.
        EXPECT_TRUE(e.Message().contains(QRegularExpression("10[.,]?000 etiket basılabilir")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QRegularExpression("10[.,]?001 etiket"))) << e.Message().toStdString();
    }
    EXPECT_EQ(labelRows(), 10000) << "the queue is left as it was";

    form->etiketDizayn->setText(design("Etiket"));
    // The window catches the same error and shows it through Message, so nothing is thrown here.
    // As the label table is filled before the output, no page reaches the PDF either.
    form->Yazdir();
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Bir seferde en fazla"))) << messages[0].toStdString();
    EXPECT_TRUE(pdf.isEmpty()) << pdf.size() << " labels printed";
}

namespace {

// The window's tables on Firebird, as "NAME:relation id:type", with the list's generator and trigger: a
// table made anew gets a new id.
QStringList labelObjects(const RecordingShop& shop)
{
    // The names are trimmed because Firebird pads them in its system tables, and the rows are
    // sorted so that two calls can be compared as text. A table dropped and made again would have
    // a new relation id and so give a different list.
    QStringList out;
    db::Query q(shop.dm->conn.get());
    q.Open("SELECT TRIM(RDB$RELATION_NAME) || ':' || RDB$RELATION_ID || ':' || RDB$RELATION_TYPE FROM RDB$RELATIONS "
           "WHERE RDB$RELATION_NAME IN ('ETIKETSTOK', 'STOKLAR') UNION ALL SELECT TRIM(RDB$GENERATOR_NAME) || ':' || "
           "RDB$GENERATOR_ID FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_ETIKET_ID' UNION ALL "
           "SELECT TRIM(RDB$TRIGGER_NAME) || ':' || TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS "
           "WHERE RDB$TRIGGER_NAME = 'ETIKETSTOK_ID' ORDER BY 1");
    for (q.First(); !q.Eof(); q.Next())
        out << q.Fields(0).AsString();
    return out;
}

} // namespace

TEST_F(EtiketYazdirFormTest, TheWindowKeepsToItsOwnRowsAndChangesNoStructure)
{
    const QStringList objects = labelObjects(shop);
    // Two tables, one generator and one trigger make the four entries; fewer would mean that the
    // window's tables are not part of the database and the comparison at the end proves little.
    ASSERT_EQ(objects.size(), 4) << objects.join(' ').toStdString();
    // The colon in the filter keeps the trigger's entry out, which holds the same table name
    // without one behind it. Type 4 is Firebird's global temporary table that keeps its rows over
    // a commit but shows them only to the connection that wrote them.
    EXPECT_TRUE(objects.filter("ETIKETSTOK:").value(0).endsWith(":4")) << "rows per connection";
    EXPECT_TRUE(objects.filter("STOKLAR:").value(0).endsWith(":4"));

    // Another till with its window open, and one killed with it open: their rows are theirs.
    std::unique_ptr<TLindovaDM> other(shop.place.connect());
    TLabelTables others(*other, true);
    others.CreateWorkTables();
    ASSERT_TRUE(others.AddStockRow(12, 2, 4));
    EXPECT_EQ(others.FillLabelTable(), 4);

    auto form = open();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(form->Tables().ListRows().isEmpty()) << "another till's list is not shown";
    scan(*form, "8690000000019", "2");
    form->etiketDizayn->setText(design("Etiket"));
    form->Yazdir();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_EQ(pdf.size(), 2) << "only this till's labels are printed";
    EXPECT_TRUE(pdf[0].contains(QStringLiteral("Süt 1 L")));
    // Clearing the list and closing the window are the steps that could reach too far, so the
    // other connection's rows are counted only after both.
    form->HepsiniTemizle();
    form.reset();

    EXPECT_EQ(labelObjects(shop).join(' ').toStdString(), objects.join(' ').toStdString())
        << "opening, printing and closing made nothing anew";
    const TSqlRows list = others.ListRows();
    ASSERT_EQ(list.size(), 1) << "the other till's list outlives this window";
    EXPECT_EQ(list.value(0, "BIRIMID").toInt(), 12);
    EXPECT_EQ(ReadRows(*other, "SELECT COUNT(*) AS N FROM STOKLAR").value(0, "N").toInt(), 4);
    // The table helper above refers to this connection and must not be used once it is closed
    // here.
    other.reset();

    // A text longer than the list's column (the item table's name is wider) is shown cut, not refused.
    const QString longName = QString(90, QChar(0x015E));
    shop.exec("UPDATE TBLSTOKLAR SET CINSI = '" + longName + "' WHERE KARTNO = 2");
    auto again = open();
    ASSERT_TRUE(again->Tables().AddStockRow(12, 2, 1));
    EXPECT_EQ(again->Tables().ListRows().value(0, "CINSI").toString(), longName.left(64));
}

// A write the database refuses while a cell of the list is saved goes to the error box; the window stays.
TEST_F(EtiketYazdirFormTest, ACellTheDatabaseRefusesIsReportedNotThrown)
{
    shop.exec("CREATE EXCEPTION NO_LABELS 'etiket yazilamaz'");
    // The trigger stops updates and lets inserts through, so the scan can still add its row and
    // only the later changes to a cell are refused.
    shop.exec("CREATE TRIGGER NO_LABEL_CHANGE FOR ETIKETSTOK ACTIVE BEFORE UPDATE POSITION 0 AS BEGIN "
              "EXCEPTION NO_LABELS; END");
    auto form = open();
    scan(*form, "EKMEK", "1");
    ASSERT_EQ(form->grid->model()->rowCount(), 1);
    QAbstractItemModel* model = form->grid->model();
    const int adetColumn = model->columnCount() - 1;
    // Both kinds of change, a typed count and a tick, are written to the table at once, so each
    // meets the trigger, answers false and adds one error.
    EXPECT_FALSE(model->setData(model->index(0, adetColumn), "5", Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("etiket yazilamaz")) << errors[0].toStdString();
    EXPECT_EQ(model->data(model->index(0, adetColumn), Qt::DisplayRole).toInt(), 1) << "the list shows the table";
    EXPECT_TRUE(form->isVisible());
}

TEST_F(EtiketYazdirFormTest, PricesInTheProcessFormat)
{
    shop.exec("UPDATE TBLBIRIMLEREX SET SATISFIYATI1 = 1234.5 WHERE KARTNO = 11");
    auto form = open();
    scan(*form, "8690000000019", "1");
    QAbstractItemModel* model = form->grid->model();
    // The price stands just before the count at the end of the grid. The caption is asserted
    // first, so a moved column fails with a clear reason and not with a strange number.
    const int price = model->columnCount() - 2;
    ASSERT_EQ(model->headerData(price, Qt::Horizontal).toString(), QStringLiteral("Fiyatı"));
    const FormatSettings before = NumberFormat::current();
    // The format is changed after the row was loaded, so the price has to be formatted when the
    // cell is asked for: 1234.5 becomes 1.234,50. The check in between does not end the test when
    // it fails, so the old format is put back in either case.
    NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    EXPECT_EQ(model->data(model->index(0, price), Qt::DisplayRole).toString(), QStringLiteral("1.234,50"));
    NumberFormat::set(before);
}

TEST_F(EtiketYazdirFormTest, DesignsThatCannotBeUsedAreReported)
{
    auto form = open();
    // One row that asks for one label is in the list for all the cases. An empty label table at
    // the end therefore means that the filling was never reached, and not that there was nothing
    // to fill.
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
        // What the previous case reported is removed first, so each expectation counts only the
        // errors, messages and pages of its own design.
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

// The bulk stock window offscreen: a generated EAN-13 barcode is shown whole, prices in the process format,
// and a cell the database could not hold is refused in the editor with a Turkish message.
TEST_F(EtiketYazdirFormTest, TheBulkGridShowsWholeBarcodesAndRefusesWhatTheDatabaseCannotHold)
{
    const FormatSettings before = NumberFormat::current();
    NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    TtopluStokFrm form(shop.dm, settings);
    form.ErrorBox = [this](const QString& headline, const QString& text) { errors << headline + ": " + text; };
    form.Message = [this](const QString& text) { messages << text; };
    form.show();
    form.NewRow();
    // The barcode type is chosen before generating, since the kind picked here is what gives the
    // 13 digits checked below. The row has to exist too, as the code is written into the grid's
    // row.
    form.barkodTipi->setCurrentIndex(1);
    form.BarkodUret();
    QAbstractItemModel* model = form.grid->model();
    // Columns are looked up by caption so that the test does not depend on their order. An unknown
    // caption gives -1, which is checked for the barcode column before it is used.
    auto column = [model](const QString& caption) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    };
    const int barkod = column("Barkod");
    const int cinsi = column("Cinsi");
    ASSERT_GE(barkod, 0);
    const QString shown = model->data(model->index(0, barkod), Qt::DisplayRole).toString();
    EXPECT_EQ(shown.size(), 13) << shown.toStdString();
    // The column must be wider than the text by more than 8 pixels, measured with the grid's own
    // font, as a cell needs some room beside its text.
    EXPECT_GT(form.grid->columnWidth(barkod), form.grid->fontMetrics().horizontalAdvance(shown) + 8)
        << "the barcode column cuts " << shown.toStdString();
    EXPECT_EQ(model->data(model->index(0, column("1. Sat. F.")), Qt::DisplayRole).toString(), QStringLiteral("1,00"));

    // The refusal comes from the editor: setData answers false, one message is shown through
    // Message and the cell keeps its empty text, so the character never reaches a statement sent
    // to the database.
    EXPECT_FALSE(model->setData(model->index(0, cinsi), QStringLiteral("Çay 😀"), Qt::EditRole));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("veritabanına yazılamaz"))) << messages[0].toStdString();
    EXPECT_EQ(model->data(model->index(0, cinsi), Qt::DisplayRole).toString(), QString());
    EXPECT_TRUE(form.isVisible());
    NumberFormat::set(before);
}

// The label and bulk windows destroyed while shown, each with a cell's editor open and typed into (a till closed
// from outside): the editor commits nothing on the way out, when the window's rows and tables are already gone.
TEST_F(EtiketYazdirFormTest, WindowsDestroyedWithACellOpenCommitNothingOnTheWayOut)
{
    // Opens the editor of the cell in `column` of the first row, types into it and destroys the window: answers
    // how often the editor committed meanwhile.
    const auto commitsOnTheWayOut = [](std::unique_ptr<QDialog> form, QTableView* grid, const QString& column) {
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QAbstractItemModel* model = grid->model();
        int c = 0;
        // If no column has the caption, c ends at the column count and the index is invalid. No
        // editor is found then, and the test fails with a message instead of passing without
        // having typed anything.
        while (c < model->columnCount() && model->headerData(c, Qt::Horizontal).toString() != column)
            ++c;
        const QModelIndex cell = model->index(0, c);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QWidget* editor = grid->indexWidget(cell);
        // Qt's delegate commits an open editor when it loses the focus, which is what happens as a
        // window is destroyed. Without the focus that path would not be taken and a result of 0
        // would prove nothing.
        if (!editor || QApplication::focusWidget() != editor) {
            ADD_FAILURE() << column.toStdString() << ": the editor must hold the focus, as a cashier typing does";
            return -1;
        }
        QTest::keyClicks(editor, "3");
        bool tearingDown = false;
        int commits = 0;
        // The watcher ties the connection to this scope. It is declared after the counters the
        // slot refers to and so is destroyed before them, which ends the connection while they
        // still exist.
        QObject watcher;
        QObject::connect(grid->itemDelegate(), &QAbstractItemDelegate::commitData, &watcher, [&] {
            if (tearingDown)
                ++commits;
        });
        tearingDown = true;
        form.reset();
        return commits;
    };

    auto labels = std::make_unique<TetiketYazdirForm>(shop.dm, settings);
    labels->ErrorBox = [this](const QString& headline, const QString& text) { errors << headline + ": " + text; };
    labels->Message = [this](const QString& text) { messages << text; };
    labels->show();
    scan(*labels, "8690000000019", "2");
    // The grid's address is read before the window is moved into the call, as the moved pointer is
    // empty afterwards.
    QTableView* labelGrid = labels->grid;
    EXPECT_EQ(commitsOnTheWayOut(std::move(labels), labelGrid, "Adet"), 0);

    auto bulk = std::make_unique<TtopluStokFrm>(shop.dm, settings);
    bulk->ErrorBox = [this](const QString& headline, const QString& text) { errors << headline + ": " + text; };
    bulk->Message = [this](const QString& text) { messages << text; };
    // The bulk window starts this test without a row, so one is added and the grid refreshed;
    // there would be no cell to edit otherwise.
    bulk->NewRow();
    bulk->RefreshGrid();
    QTableView* bulkGrid = bulk->grid;
    EXPECT_EQ(commitsOnTheWayOut(std::move(bulk), bulkGrid, "Cinsi"), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// One till with its label window open on the shop's folder: waits for "go", then adds the item with
// `barcode` and prints, `rounds` times, checking each time that its list and its labels are its own.
VZ_CHILD_MAIN(labelTill)
{
    const QString folder = args.value(0);
    const QString name = args.value(1);
    const QString barcode = args.value(2);
    const int unit = args.value(3).toInt();
    const int rounds = args.value(4).toInt();
    QStringList problems;
    try {
        // The child opens its own connection to the shop's database, as a till of its own does.
        // The window lives in an inner block so that it is gone before the module, and errors from
        // its closing still count in the result.
        std::unique_ptr<TLindovaDM> dm(TvzUniversalDataMod::Create<TLindovaDM>(nullptr, folder));
        dm->ConnectToDB();
        TIniReaderWriter settings(folder + "/VESKORA.DAT");
        int pages = -1;
        {
            TetiketYazdirForm form(dm.get(), settings);
            form.ErrorBox = [&](const QString& headline, const QString& text) { problems << headline + ": " + text; };
            form.Message = [&](const QString& text) { problems << text; };
            form.Output = [&](report::TReport& r) {
                const QString file = folder + "/" + name + ".pdf";
                r.ExportToPdf(file);
                QFile f(file);
                pages = f.open(QIODevice::ReadOnly) ? PdfPageTexts(f.readAll()).size() : -1;
            };
            form.show();
            QApplication::processEvents();
            // Opening the file for writing is enough to create it. It tells the parent that the
            // window is up, and the child then waits up to a minute for the file "go", so both
            // tills begin their rounds together.
            QFile(folder + "/" + name + ".ready").open(QIODevice::WriteOnly);
            if (!waitForFile(folder + "/go", 60000))
                return 2;
            int labels = 0;
            for (int i = 0; i < rounds && problems.isEmpty(); ++i) {
                // The counts run 1, 2, 3, 1, 2, 3 and so on. The list is not cleared between
                // rounds, so each print covers all rows so far: 1 label after the first round, 3
                // after the second, 6 after the third and 15 after eight.
                const int count = i % 3 + 1;
                form.adet->setText(QString::number(count));
                form.barkodEdit->setText(barcode);
                QTest::keyClick(form.barkodEdit, Qt::Key_Return);
                labels += count;
                // The page count is reset before each print, so a round in which the output is not
                // called shows as -1 instead of repeating the result of the round before.
                pages = -1;
                form.Yazdir();
                const TSqlRows list = form.Tables().ListRows();
                if (list.size() != i + 1)
                    problems << QString("round %1: %2 rows in the list").arg(i).arg(list.size());
                for (int r = 0; r < list.size(); ++r)
                    if (list.value(r, "BIRIMID").toInt() != unit)
                        problems << QString("round %1: another till's row in the list").arg(i);
                if (pages != labels)
                    problems << QString("round %1: %2 labels printed, %3 queued").arg(i).arg(pages).arg(labels);
            }
        }
        if (!problems.isEmpty()) {
            // The reasons go to the error output because the parent sees only the exit code: 0 for
            // success, 1 for problems or an exception, 2 when "go" did not come in time.
            fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(problems.join("\n")));
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        fprintf(stderr, "%s: %s\n", qPrintable(name), e.what());
        return 1;
    }
}

// Two tills of one shop with the label window open, adding and printing at the same time: neither waits
// for the other, neither sees the other's rows.
TEST_F(EtiketYazdirFormTest, TwoTillsPrintLabelsAtTheSameTime)
{
    // The children set no design of their own. They read this settings file from the shared
    // folder, so the entry has to be written before the first of them starts.
    settings.WriteString("ETIKET", "DIZAYNDOSYASI", design("Etiket.fr3"));
    const QStringList objects = labelObjects(shop);
    const QString folder = shop.place.folder.path();
    constexpr int kRounds = 8;
    auto first = startChild("labelTill", { folder, "first", "8690000000019", "11", QString::number(kRounds) });
    const bool firstReady = waitForFile(folder + "/first.ready", 60000);
    // The second window opens while the first one is open, as on the shop floor.
    auto second = startChild("labelTill", { folder, "second", "EKMEK", "12", QString::number(kRounds) });
    const bool secondReady = waitForFile(folder + "/second.ready", 60000);
    // The start signal is given even when a window did not open, so a child that is ready does its
    // rounds and ends instead of waiting out its minute.
    QFile(folder + "/go").open(QIODevice::WriteOnly);
    const bool firstDone = first->waitForFinished(120000);
    // When the first till has not finished in two minutes the test has failed already, so the
    // second gets just one more second instead of another two minutes.
    const bool secondDone = second->waitForFinished(firstDone ? 120000 : 1000);
    // Children still running are ended before the assertions, because a failed ASSERT leaves the
    // test at once and would leave their processes behind.
    for (QProcess* p : { first.get(), second.get() }) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
    EXPECT_TRUE(firstReady);
    EXPECT_TRUE(secondReady) << "the second till's window did not open";
    ASSERT_TRUE(firstDone && secondDone) << "a till froze";
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(labelObjects(shop).join(' ').toStdString(), objects.join(' ').toStdString());
}

TEST(EtiketSqlServer, WorkTablesAndLabelRowsAsSqlServerTexts)
{
    VeskoraFixture f;
    // The prepared answer holds the three cases of a count: 2 gives the unit twice, a null count
    // gives it once, and 0 gives no label. That makes 2 + 1 + 0 = 3 rows, with unit 9 missing.
    f.rec->answers.insert("SELECT * FROM #ETIKETSTOK ORDER BY ID",
        cannedRows({ "ID", "BIRIMID", "ADET" }, { { 1, 5, 2 }, { 2, 7, QVariant() }, { 3, 9, 0 } }));
    TLabelTables t(*f.dm, false);
    t.CreateWorkTables();
    EXPECT_EQ(t.FillLabelTable(), 3);
    const QStringList sent = f.rec->executed();
    // Four statements change something: the two work tables, the emptying and one insert for all
    // the labels. The reading of the list is answered from the prepared rows and is not among
    // them.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_TRUE(sent[0].contains("#STOKLAR")) << sent[0].toStdString();
    EXPECT_TRUE(sent[1].contains("#ETIKETSTOK")) << sent[1].toStdString();
    EXPECT_FALSE(sent.join('\n').contains("GENERATOR"));
    EXPECT_EQ(sent[2], WrapMSSQLBatch("DELETE FROM #STOKLAR"));
    // The text is compared to the last blank and carriage return, so a change in how the rows are
    // joined shows here even if the server would accept it.
    EXPECT_EQ(sent[3], WrapMSSQLBatch("INSERT INTO #STOKLAR  SELECT 5 UNION ALL \r SELECT 5 UNION ALL \r SELECT 7"));
}

// Not a check: with VZ_GUI_TRY=etiket or VZ_GUI_TRY=toplu the window opens on a shop with two items and
// waits for a person (or gui-try) to use it; VZ_GUI_TRY_DB names a copy of the database to keep.
TEST(LabelWindowsByHand, OpenWhenAsked)
{
    const QString which = qEnvironmentVariable("VZ_GUI_TRY");
    // The skip leaves the test at once, so an ordinary run neither sets up the shop nor opens a
    // window that would wait for a person.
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
    // The till's own separators, which it sets at its first recalculation.
    NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    auto toPdf = [&shop](report::TReport& r) {
        r.ExportToPdf(qEnvironmentVariable("VZ_GUI_TRY_PDF", shop.place.folder.file("labels.pdf")));
    };
    if (which == QLatin1String("toplu")) {
        TtopluStokFrm form(shop.dm, settings);
        form.Output = toPdf;
        // The preview goes to the same PDF as the print, so both buttons can be tried without a
        // printer or a viewer, and the later one overwrites the earlier result.
        form.Preview = toPdf;
        form.exec();
    } else {
        TetiketYazdirForm form(shop.dm, settings);
        form.Output = toPdf;
        form.exec();
    }
    const QString keep = qEnvironmentVariable("VZ_GUI_TRY_DB");
    if (!keep.isEmpty()) {
        // The connection is closed before the database file is copied, so the copy is not taken
        // from a file in use. An older copy is removed first because QFile::copy does not
        // overwrite an existing file.
        shop.dm->conn->Close();
        QFile::remove(keep);
        QFile::copy(shop.place.folder.file("VESKORA.FDB"), keep);
    }
}

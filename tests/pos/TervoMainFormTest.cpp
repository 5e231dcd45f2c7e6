// The till window offscreen over an embedded database: keys go in, lines and totals come out.
#include "TillTestSupport.h"

#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/db/Connection.h"
#include "pos/CommandArea.h"
#include "pos/ProductButtons.h"
#include "pos/SaleModel.h"
#include "pos/StokListPanel.h"
#include "pos/TervoMainForm.h"
#include "pos/dialogs/DialogSupport.h"
#include "pos/dialogs/OzetForm.h"
#include "pos/rules/ExecuteSQLThread.h"
#include "pos/rules/TillDb.h"
#include "setup/FirstRunSettings.h"
#include "support/QtPrint.h"
#include "widgets/DigitGauge.h"
#include "widgets/GridStyles.h"
#include "widgets/TouchKeyboard.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vz;

namespace {

class TillWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = NumberFormat::current();
        till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 3);
        till.addItem(2, "8690002", "Beyaz Peynir", "KG", 200, 1, false, 10);
    }

    void TearDown() override
    {
        delete window;
        till.dm = nullptr; // the window owned the module
        NumberFormat::set(saved);
    }

    void open(const QByteArray& settings = QByteArray())
    {
        const QString path = till.folder.write(QStringLiteral("TILL.DAT"), settings);
        ini = std::make_unique<TIniReaderWriter>(path);
        window = new TTervoMainForm(till.dm, 45, *ini);
        window->MessageHook = [this](const QString&, const QString& headline, const QString&, bool question) {
            shown << headline;
            return question && answer;
        };
        window->resize(1280, 800);
        window->show();
    }

    void scan(const QString& text)
    {
        window->barkod->setFocus();
        QTest::keyClicks(window->barkod, text);
        QTest::keyClick(window->barkod, Qt::Key_Return);
    }

    QString cell(int row, int column) const
    {
        QAbstractItemModel* m = window->urunlerView->model();
        return m->data(m->index(row, column)).toString();
    }

    FbTill till;
    FormatSettings saved;
    std::unique_ptr<TIniReaderWriter> ini;
    TTervoMainForm* window = nullptr;
    QStringList shown;
    bool answer = true;
};

} // namespace

TEST_F(TillWindow, ScanMergeChangeAndTotals)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KVR TERVO"));
    EXPECT_TRUE(window->tutarGauge->text().endsWith(QStringLiteral(" ₺")));

    scan(QStringLiteral("2x8690001"));
    scan(QStringLiteral("8690001"));
    scan(QStringLiteral("0.35*8690002"));
    scan(QStringLiteral("0.35*8690002"));
    EXPECT_TRUE(window->barkod->text().isEmpty());
    ASSERT_EQ(window->urunlerView->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, TSaleModel::Cinsi), QStringLiteral("Ekmek"));
    EXPECT_EQ(cell(0, TSaleModel::Miktari), QStringLiteral("3,00"));
    EXPECT_EQ(cell(1, TSaleModel::Miktari), QStringLiteral("0,70"));
    // 35.40 + 0.70 x 202.00
    EXPECT_EQ(window->tutarGauge->text(), QStringLiteral("176,80 ₺"));

    // Plus on the grid's plus column, minus by the key.
    QTableView* grid = window->urunlerView;
    QTest::mouseClick(
        grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, TSaleModel::Plus)).center());
    EXPECT_EQ(cell(0, TSaleModel::Miktari), QStringLiteral("4,00"));
    window->SetCurrentLine(0);
    window->MinusKey();
    EXPECT_EQ(cell(0, TSaleModel::Miktari), QStringLiteral("3,00"));

    // A price typed into the grid's price cell.
    grid->model()->setData(grid->model()->index(0, TSaleModel::Fiyati), QStringLiteral("23,6"));
    EXPECT_EQ(cell(0, TSaleModel::Tutari), QStringLiteral("70,80"));
    EXPECT_EQ(window->tutarGauge->text(), QStringLiteral("212,20 ₺"));

    window->AskAmount = [](const QString&, long double& value) {
        value = 21.22L;
        return true;
    };
    window->IndirimKey();
    EXPECT_EQ(window->tutarGauge->text(), QStringLiteral("190,98 ₺"));
    EXPECT_EQ(window->indirimGauge->text(), QStringLiteral("21,22 ₺"));

    // An unknown code offers a new card; "Hayır" adds nothing.
    answer = false;
    scan(QStringLiteral("0000"));
    answer = true;
    EXPECT_EQ(shown, QStringList({ QStringLiteral("Stok Bulunamadı") }));
    EXPECT_EQ(window->urunlerView->model()->rowCount(), 2);

    window->SelectCustomer(4);
    EXPECT_EQ(window->musteriLabel->text(), QStringLiteral("C4 - Şirin Gıda"));
    EXPECT_EQ(window->bakiyeLabel->text(), QStringLiteral("1.250,50 B"));
    window->SelectCustomer(-1);
    EXPECT_EQ(window->musteriLabel->text(), QStringLiteral("PEŞİN"));
    // The document discount amount still counts for the cash customer.
    EXPECT_EQ(window->tutarGauge->text(), QStringLiteral("190,98 ₺"));

    // A double click on the quantity opens the amount dialog.
    QStringList asked;
    window->AskAmount = [&](const QString& caption, long double& value) {
        asked << caption;
        value = 2;
        return true;
    };
    window->EditLine(grid->model()->index(0, TSaleModel::Miktari));
    EXPECT_EQ(asked, QStringList({ QStringLiteral("Miktarı Girin") }));
    EXPECT_EQ(cell(0, TSaleModel::Miktari), QStringLiteral("2,00"));

    const QByteArray shots = qgetenv("TILL_SHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(shots));
        window->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/till.png"));
    }

    window->TemizleKey();
    EXPECT_EQ(window->urunlerView->model()->rowCount(), 0);
    EXPECT_EQ(window->tutarGauge->text(), QStringLiteral("0,00 ₺"));
}

// The program starts with the Turkish separators and its back-office module leaves them alone: the till
// shows an amount with the decimal comma from its first screen on, the same text for the same amount
// before and after the first sale, on the gauges and on the second screen alike.
TEST(TillAmounts, TheSameAmountReadsTheSameBeforeAndAfterTheFirstSale)
{
    const FormatSettings saved = NumberFormat::current();
    const auto restore = qScopeGuard([saved] { NumberFormat::set(saved); });
    NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    FbTill till;
    till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 3);
    TIniReaderWriter ini(till.folder.write(QStringLiteral("TILL.DAT"), QByteArray()));
    auto* window = new TTervoMainForm(till.dm, 45, ini);
    till.dm = nullptr; // the window owns the module
    const auto free = qScopeGuard([window] { delete window; });
    // "Evet" to the clearing question.
    window->MessageHook = [](const QString&, const QString&, const QString&, bool question) { return question; };
    window->show();
    QCoreApplication::processEvents();
    ASSERT_NE(window->OzetForm(), nullptr);
    const auto texts = [&] {
        return QStringList { window->tutarGauge->text(), window->indirimGauge->text(),
            window->OzetForm()->tutarLabel->text() };
    };
    const QStringList empty { QStringLiteral("0,00 ₺"), QStringLiteral("0,00 ₺"), QStringLiteral("0,00") };
    EXPECT_EQ(texts(), empty);

    window->barkod->setText(QStringLiteral("8690001"));
    window->BarcodeEnter();
    const QStringList oneBread { QStringLiteral("11,80 ₺"), QStringLiteral("0,00 ₺"), QStringLiteral("11,80") };
    EXPECT_EQ(texts(), oneBread);
    window->TemizleKey();
    EXPECT_EQ(texts(), empty);
    window->barkod->setText(QStringLiteral("8690001"));
    window->BarcodeEnter();
    EXPECT_EQ(texts(), oneBread);
}

// The till repaints only what a scan changed: after every scan, and after a line is taken out, the
// window's pixels on the screen are those of a fresh drawing of the whole window (no stale row, price,
// total or selection). The scans go on past the grid's height, so the grid scrolls too.
TEST_F(TillWindow, TheScreenShowsEveryScanAsAFreshDrawingWould)
{
    for (int i = 0; i < 30; ++i)
        till.addItem(100 + i, QStringLiteral("86910%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Ürün %1").arg(i), QStringLiteral("ADET"), 5 + i, 18, true, 10);
    // The barcode box's cursor does not blink here: a blink between the two pictures is no stale paint.
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restoreFlash = qScopeGuard([flash] { QApplication::setCursorFlashTime(flash); });
    open();
    QCoreApplication::processEvents();
    QScreen* screen = window->screen();
    int checked = 0;
    const auto sameAsFresh = [&](const QString& step) {
        QCoreApplication::processEvents();
        window->barkod->setCursorPosition(0);
        const QImage shown = screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), fresh.size()) << step.toStdString();
        EXPECT_TRUE(shown == fresh) << step.toStdString();
        ++checked;
    };
    for (int i = 0; i < 30; ++i) {
        window->barkod->setText(QStringLiteral("86910%1").arg(i % 20, 2, 10, QLatin1Char('0')));
        window->BarcodeEnter();
        sameAsFresh(QStringLiteral("scan %1").arg(i));
    }
    ASSERT_EQ(window->urunlerView->model()->rowCount(), 20);
    window->SetCurrentLine(3);
    window->SilKey();
    sameAsFresh(QStringLiteral("line 3 taken out"));
    EXPECT_EQ(window->urunlerView->model()->rowCount(), 19);
    EXPECT_EQ(checked, 31);
}

namespace {

// What the widgets of one window paint and lay out while it is installed: each painted region in the
// window's coordinates, and the widgets that were asked to lay out, resized or moved.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget* window)
        : FWindow(window)
    {
        qApp->installEventFilter(this);
    }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }

    struct Paint
    {
        QWidget* Widget;
        QRegion Region; // in the window's coordinates
    };
    QList<Paint> Paints;
    QStringList Layouts;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || widget->window() != FWindow)
            return false;
        if (event->type() == QEvent::Paint)
            Paints.append(
                { widget, static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(FWindow, QPoint())) });
        else if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize
            || event->type() == QEvent::Move)
            Layouts << QStringLiteral("%1 \"%2\" (event %3)")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                           .arg(int(event->type()));
        return false;
    }

private:
    QWidget* FWindow;
};

QRegion areaOf(const QWidget* widget)
{
    return QRegion(QRect(widget->mapTo(widget->window(), QPoint()), widget->size()));
}

} // namespace

// A scan changes one line, the total and the barcode box, and moves the grid's vertical scroll bar:
// nothing else of the window is laid out or painted, not the bottom area's keys, not the column
// captions, not the other scroll bar. The grid here is narrower than its columns need, so it shows
// both scroll bars, as at 1280x800 with the program's own settings.
TEST_F(TillWindow, AScanPaintsOnlyWhatItChanged)
{
    for (int i = 0; i < 40; ++i)
        till.addItem(100 + i, QStringLiteral("86910%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Ürün %1").arg(i), QStringLiteral("ADET"), 5 + i, 18, true, 10);
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restoreFlash = qScopeGuard([flash] { QApplication::setCursorFlashTime(flash); });
    open();
    QCoreApplication::processEvents();
    QTableView* grid = window->urunlerView;
    int checked = 0;
    for (int i = 0; i < 40; ++i) {
        const bool scrolled = grid->verticalScrollBar()->isVisible();
        PaintRecorder recorder(window);
        window->barkod->setText(QStringLiteral("86910%1").arg(i, 2, 10, QLatin1Char('0')));
        window->BarcodeEnter();
        // What the scan's events post in turn, and the repaint they ask for, are the scan's too.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        // The first two lines change what the header shows of the selection (a line alone is its whole
        // column); the scan that brings the vertical scroll bar narrows the rows and the columns are
        // fitted again.
        if (i < 2 || scrolled != grid->verticalScrollBar()->isVisible())
            continue;
        SCOPED_TRACE(QStringLiteral("scan %1").arg(i).toStdString());
        EXPECT_TRUE(recorder.Layouts.isEmpty()) << qPrintable(recorder.Layouts.join(QStringLiteral(", ")));
        QRegion changed = areaOf(window->barkod) | areaOf(window->tutarGauge) | areaOf(grid->viewport());
        if (scrolled)
            changed |= areaOf(grid->verticalScrollBar());
        for (const PaintRecorder::Paint& paint : recorder.Paints) {
            const QRect outside = (paint.Region - changed).boundingRect();
            EXPECT_TRUE(outside.isEmpty()) << paint.Widget->metaObject()->className() << " \""
                                           << qPrintable(paint.Widget->objectName()) << "\" painted "
                                           << qPrintable(QStringLiteral("%1x%2+%3+%4")
                                                             .arg(outside.width())
                                                             .arg(outside.height())
                                                             .arg(outside.x())
                                                             .arg(outside.y()));
        }
        ++checked;
    }
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    ASSERT_TRUE(grid->horizontalScrollBar()->isVisible()) << "the columns fit: the test shows one scroll bar only";
    EXPECT_GE(checked, 30);
}

TEST_F(TillWindow, SettingsLockColumnsAndHideKeys)
{
    open("[TERVOYETKILER]\nSATIRDUZELT=0\nFIYATDEGISTIR=1\nSATIRSIL=0\nSHOWPLUSMINUS=0\nINDIRIM=0\n");
    scan(QStringLiteral("8690001"));
    QAbstractItemModel* m = window->urunlerView->model();
    EXPECT_FALSE(m->flags(m->index(0, TSaleModel::Miktari)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, TSaleModel::Fiyati)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, TSaleModel::Modeli)) & Qt::ItemIsEditable);
    EXPECT_FALSE(window->cmdSil->isVisible());
    EXPECT_FALSE(window->cmdIndirim->isVisible());
    EXPECT_TRUE(window->plusBtn->isVisible());
    EXPECT_TRUE(window->urunlerView->isColumnHidden(TSaleModel::Plus));
    QTest::mouseClick(window->plusBtn, Qt::LeftButton);
    EXPECT_EQ(cell(0, TSaleModel::Miktari), QStringLiteral("2,00"));
}

TEST_F(TillWindow, TheItemNameTakesTheWidthTheEmptyColumnsDoNotNeed)
{
    open();
    scan(QStringLiteral("8690001"));
    QCoreApplication::processEvents();
    const QTableView* view = window->urunlerView;
    const int name = view->columnWidth(TSaleModel::Cinsi);
    for (int c = TSaleModel::Minus; c < TSaleModel::ColumnCount; ++c) {
        if (!view->isColumnHidden(c)) {
            EXPECT_GT(name, view->columnWidth(c)) << c;
        }
    }
    for (int c : { TSaleModel::Modeli, TSaleModel::Renk, TSaleModel::Beden }) {
        const QString caption = view->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(view->columnWidth(c), view->horizontalHeader()->fontMetrics().horizontalAdvance(caption)) << c;
        EXPECT_LE(view->columnWidth(c), view->horizontalHeader()->fontMetrics().horizontalAdvance(caption) + 24) << c;
    }
}

TEST_F(TillWindow, QueuedPostingsRunAndShutdownKeepsTheTablesForTheNextStart)
{
    till.exec(QStringLiteral("CREATE TABLE POSTED (N INTEGER)"));
    open("[TERVOGENEL]\nUSETHREAD=1\n");
    ASSERT_TRUE(window->UseThread());
    EXPECT_TRUE(till.dm->FCheckBelge == false);
    const QStringList tables = till.dm->conn->GetTableNames(false);
    EXPECT_TRUE(tables.contains(QStringLiteral("TERVOTABLE")));

    // A posting's batch goes to the queue and the cashier goes on; at shutdown the rest is written.
    till.dm->ExecuteBatch({ QStringLiteral("INSERT INTO POSTED VALUES (1);") });
    till.dm->ExecuteBatch({ QStringLiteral("INSERT INTO POSTED VALUES (2);") });
    delete window;
    window = nullptr;
    TvzUniversalDataMod* probe = till.place.connect();
    TModuleTillDb db(probe);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT N FROM POSTED ORDER BY N")).size(), 2);
    // No structure is dropped at shutdown: the next till finds the tables as they were made.
    EXPECT_TRUE(probe->conn->GetTableNames(false).contains(QStringLiteral("TERVOTABLE")));
    delete probe;
}

TEST_F(TillWindow, DestructionLogsWhatCannotBeDroppedAndGoesOn)
{
    open();
    scan(QStringLiteral("8690001"));
    // The connection is gone before the window: emptying each table fails, is logged, and the shutdown
    // still ends.
    window->DataMod()->conn->Close();
    EXPECT_NO_THROW(delete window);
    window = nullptr;
    const QString log = till.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Çalışma tablosu silinemedi (DELETE FROM TERVOTABLE)"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("DELETE FROM TERVOTEMPTABLE")));
}

namespace {

// The till with its stock search panel shown and the window active, so focus moves as on the screen.
class StockSearch : public TillWindow
{
protected:
    void SetUp() override
    {
        TillWindow::SetUp();
        till.addItem(3, "8690003", "İçli Köfte", "ADET", 45, 10, true, 7);
        till.addItem(4, "8690004", "Işık Lambası", "ADET", 1234.5, 20, true, 2);
        till.addItem(5, "8690005", "ıhlamur", "PAKET", 30, 1, true, 12);
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        panel = window->stokListPanel;
        view = panel->grid;
    }

    // The codes the list shows, in its order.
    QStringList codes() const
    {
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << view->model()->index(r, 0).data().toString();
        return out;
    }

    TStokListPanel* panel = nullptr;
    QTableView* view = nullptr;
};

} // namespace

TEST_F(StockSearch, EveryItemIsListedAtTheFirstShowingAndTheTextNarrowsItByPrefix)
{
    // Hidden and not read at the start; read at its first showing with every unit, whatever the till's
    // item filter ("TERVO", which no item carries).
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(view->model()->rowCount(), 0);
    window->ShowStokList();
    window->stokListPanel->hide();
    EXPECT_FALSE(till.dm->FAllList);
    QAbstractItemModel* m = view->model();
    ASSERT_EQ(m->columnCount(), 5);
    QStringList captions;
    for (int c = 0; c < 5; ++c)
        captions << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions.join(';'), QStringLiteral("Stok Kodu;Cinsi;Depo Mik.;Birim;Fiyatı"));
    QStringList all = codes();
    all.sort();
    EXPECT_EQ(all.join(' '), QStringLiteral("S1 S2 S3 S4 S5"));
    const int lamba = codes().indexOf(QStringLiteral("S4"));
    ASSERT_GE(lamba, 0);
    EXPECT_EQ(m->index(lamba, 1).data().toString(), QStringLiteral("Işık Lambası"));
    EXPECT_EQ(m->index(lamba, 3).data().toString(), QStringLiteral("ADET"));
    EXPECT_EQ(m->index(lamba, 4).data().toString(), QStringLiteral("1.234,50"));
    EXPECT_EQ(m->index(lamba, 2).data().toDouble(), 2);

    window->ShowStokList();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), panel->searchEdit);
    const struct
    {
        const char* text;
        const char* codes;
    } cases[] = {
        { "s3", "S3" },
        { "S", "S1 S2 S3 S4 S5" },
        { "ekm", "S1" },
        { "EKMEK", "S1" },
        { "beyaz p", "S2" },
        { "peynir", "" }, // inside the name, not at its start
        { "i", "S3" }, // Turkish: i goes with İ ...
        { "İÇ", "S3" },
        { "ı", "S4 S5" }, // ... and ı with I
        { "I", "S4 S5" },
        { "ih", "" },
        { "IH", "S5" },
        { "", "S1 S2 S3 S4 S5" },
    };
    for (const auto& c : cases) {
        panel->searchEdit->setText(QString::fromUtf8(c.text));
        QStringList shown = codes();
        shown.sort();
        EXPECT_EQ(shown.join(' '), QString::fromLatin1(c.codes)) << c.text;
    }

    // The panel's full keyboard types into its search box.
    for (TTouchKeyButton* key : panel->keyb->Keys())
        if (key->Key().Caption == QStringLiteral("Ş") || key->Key().Caption == QStringLiteral("3"))
            panel->keyb->PressKey(key);
    EXPECT_EQ(panel->searchEdit->text(), QStringLiteral("3Ş"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(view->model()->rowCount(), 0);
}

TEST_F(StockSearch, EnterOrADoubleClickSellsTheRowAndClosesThePanel)
{
    // Enter on the list, after the down arrow from the search box: the quantity waits in the barcode box.
    window->barkod->setText(QStringLiteral("3x"));
    window->ShowStokList();
    QTest::keyClicks(panel->searchEdit, QStringLiteral("ekm"));
    QTest::keyClick(panel->searchEdit, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(window->urunlerView->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, TSaleModel::Cinsi), QStringLiteral("Ekmek"));
    EXPECT_EQ(cell(0, TSaleModel::Miktari), QStringLiteral("3,00"));
    EXPECT_EQ(cell(0, TSaleModel::Tutari), QStringLiteral("35,40"));
    EXPECT_TRUE(panel->searchEdit->text().isEmpty());
    EXPECT_TRUE(window->barkod->text().isEmpty());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window->barkod);

    // A double click on a row, nothing waiting in the barcode box: one of the item.
    window->ShowStokList();
    EXPECT_EQ(view->model()->rowCount(), 5); // the search starts over
    panel->searchEdit->setText(QStringLiteral("Iş")); // the test keyboard types ASCII only
    ASSERT_EQ(view->model()->rowCount(), 1);
    const QPoint row = view->visualRect(view->model()->index(0, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row);
    ASSERT_EQ(window->urunlerView->model()->rowCount(), 2);
    EXPECT_EQ(cell(1, TSaleModel::Cinsi), QStringLiteral("Işık Lambası"));
    EXPECT_EQ(cell(1, TSaleModel::Miktari), QStringLiteral("1,00"));
    EXPECT_EQ(cell(1, TSaleModel::Tutari), QStringLiteral("1.234,50"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->searchEdit->text().isEmpty());
    EXPECT_EQ(window->tutarGauge->text(), QStringLiteral("1.269,90 ₺"));

    // The lines as the working table holds them.
    const QList<QVariantMap> lines = till.storedLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).value("STOKID").toInt(), 1);
    EXPECT_EQ(lines.at(0).value("BIRIMID").toInt(), 1001);
    EXPECT_DOUBLE_EQ(lines.at(0).value("MIKTARI").toDouble(), 3);
    EXPECT_NEAR(lines.at(0).value("KDVDAHILTUTARI").toDouble(), 35.4, 1e-9);
    EXPECT_EQ(lines.at(1).value("STOKID").toInt(), 4);
    EXPECT_EQ(lines.at(1).value("BIRIMID").toInt(), 1004);
    EXPECT_NEAR(lines.at(1).value("KDVDAHILTUTARI").toDouble(), 1234.5, 1e-9);
    // No refusal; the missing pole display of this machine may have said so once.
    shown.removeAll(QStringLiteral("Müşteri Göstergesi"));
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join('|'));
}

TEST_F(StockSearch, LeavingThePanelHidesItAndTheFocusRuleWaitsAgain)
{
    auto* timer = window->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_TRUE(timer);
    window->ShowStokList();
    QTest::keyClicks(panel->searchEdit, QStringLiteral("ek"));
    // A tick of the focus rule leaves the cashier in the search box.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), panel->searchEdit);
    // Moving within the panel keeps it.
    view->setFocus();
    EXPECT_TRUE(panel->isVisible());

    QElapsedTimer waited;
    waited.start();
    while (timer->remainingTime() > 2500 && waited.elapsed() < 2000)
        QTest::qWait(50);
    ASSERT_LE(timer->remainingTime(), 2500);
    window->barkod->setFocus();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_GT(timer->remainingTime(), 2800);
    EXPECT_TRUE(window->urunlerView->model()->rowCount() == 0);
}

// ---- The window on a till's screen ----

namespace {

// The first-run settings of a fresh shop, with `changes` ("SECTION", "KEY", "value") written over them.
QByteArray FirstRunSettings(const QList<std::array<const char*, 3>>& changes = {})
{
    QTemporaryDir dir;
    setup::writeFirstRunSettings(dir.path());
    const QString path = dir.filePath(QStringLiteral("VESKORA.DAT"));
    {
        TIniReaderWriter ini(path);
        for (const auto& [section, key, value] : changes)
            ini.WriteString(QLatin1String(section), QLatin1String(key), QString::fromUtf8(value));
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

std::string Captions(const QList<QWidget*>& keys)
{
    QStringList captions;
    for (QWidget* key : keys)
        if (auto* b = qobject_cast<QAbstractButton*>(key); b && b->isVisible())
            captions << b->text();
    return captions.join(QStringLiteral(" | ")).toStdString();
}

// The shown keys of a container, left to right, then top to bottom.
QList<QWidget*> KeysOf(QWidget* container)
{
    QList<QWidget*> keys;
    for (QPushButton* b : container->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (b->isVisible())
            keys << b;
    std::sort(keys.begin(), keys.end(),
        [](QWidget* a, QWidget* b) { return std::make_pair(a->y(), a->x()) < std::make_pair(b->y(), b->x()); });
    return keys;
}

// Every button a cashier sees outside the sale grid and the product menu's scrolling areas.
QList<QAbstractButton*> ShownButtons(TTervoMainForm* window)
{
    QList<QAbstractButton*> keys;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || window->urunlerView->isAncestorOf(b) || b->window() != window)
            continue;
        bool scrolled = false;
        for (QWidget* w = b->parentWidget(); w && w != window; w = w->parentWidget())
            if (w->objectName() == QLatin1String("qt_scrollarea_viewport"))
                scrolled = true;
        if (!scrolled)
            keys << b;
    }
    return keys;
}

// `key`'s place on the window, after checking that no panel on the way cuts it.
QRect PlaceOnWindow(QWidget* key, QWidget* window)
{
    QRect r = key->geometry();
    for (QWidget* p = key->parentWidget(); p && p != window; p = p->parentWidget()) {
        EXPECT_TRUE(QRect(QPoint(), p->size()).contains(r))
            << qPrintable(key->objectName() + " " + key->property("text").toString()) << " cut by "
            << qPrintable(p->objectName());
        r.translate(p->pos());
    }
    return r;
}

struct TScreenCase
{
    const char* Label;
    QByteArray Settings;
    int MenuPanelHeight;
    int KeypadWidth; // on the widest screen, where the rows leave it room (0: they do not)
    QStringList Row1;
    QStringList SecondColumn;
    // Columns of the second column on a screen 768 or 800 high, and on one 1080 high.
    int LowColumns;
    int HighColumns;
    int CommandKeys; // shown in the rows, the discount bar and the second column
    bool GridRight; // [GRIDPANEL] ALIGN 1: the grid side at the right edge, the product menu at the left
};

} // namespace

// The till on the screens tills have, laid out by the window itself: every key a cashier sees lies on
// the screen, under no other key, as high as its row asks, its caption inside its frame in the size the
// settings give it; the settings still decide the bottom area's height, the keypad's width and where
// each key stands.
TEST_F(TillWindow, EveryKeyFitsTheScreensTillsHave)
{
    const QSize sizes[] = { { 1024, 768 }, { 1366, 768 }, { 1280, 800 }, { 1920, 1080 } };
    const QStringList freshRow1 = { "Kaydet", "Kaydet&&Yazdır", "Satır Sil", "Temizle", "Değişim" };
    const QStringList freshColumn = { "Beklemeye Al", "Bekleyenler", "Etiket Yazdır", "Fiyat Gör", "Müşteri Seç",
        "Ödeme Al", "Fiyat Seç", "Raporlar", "Belge Notu", "İndirim" };
    const TScreenCase cases[] = {
        // Ten keys of 90 in the second column take two columns on a screen 768 or 800 high.
        { "a fresh shop", FirstRunSettings(), 300, 380, freshRow1, freshColumn, 2, 1, 24, true },
        // "Kasa" takes place 1 from "Beklemeye Al", whose section comes first: that key follows the ordered ones.
        { "eleven keys in the second column, the grid at the left, a low bottom area, the discount bar",
            FirstRunSettings(
                { { { "TERVOGENEL", "MENUPANELHEIGHT", "150" } }, { { "TERVOGENEL", "MENUPANELKLAVYEWIDTH", "240" } },
                    { { "GRIDPANEL", "ALIGN", "0" } }, { { "TERVOYETKILER", "SHOWPLUSMINUS", "0" } },
                    { { "AYARLARBUTTON", "ALIGN", "1" } }, { { "AYARLARBUTTON", "SIRANO", "11" } },
                    { { "CIKISBUTTON", "ALIGN", "1" } }, { { "CIKISBUTTON", "SIRANO", "12" } },
                    { { "KASABUTTON", "ALIGN", "1" } }, { { "KASABUTTON", "SIRANO", "1" } } }),
            150, 240, freshRow1,
            QStringList { "Kasa" } + freshColumn.mid(1) + QStringList { "Ayarlar", "Çıkış", "Beklemeye Al" }, 2, 2, 26,
            false },
        // Eight keys of 100 in a row beside a keypad of 200 are more than the grid side's 800.
        { "no settings file", QByteArray(), 200, 0,
            { "Sil", "Temizle", "İndirim", "Beklemeye Al", "Bekleyenler", "Müşteri", "Fiyat Seç", "Belge Notu" }, {}, 0,
            0, 24, true },
    };
    for (const TScreenCase& c : cases) {
        SCOPED_TRACE(c.Label);
        if (window) {
            // The window owned its module: the next one gets its own.
            delete window;
            window = nullptr;
            till.dm = till.place.connect();
        }
        open(c.Settings);
        // Offscreen nobody maximises the till: the test gives it each screen's size itself.
        window->showNormal();
        QCoreApplication::processEvents();
        for (const QSize& size : sizes) {
            SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
            window->resize(size);
            QCoreApplication::processEvents();
            ASSERT_EQ(window->size(), size);
            const QSize least = window->minimumSizeHint();
            EXPECT_TRUE(!least.isValid() || (least.width() <= size.width() && least.height() <= size.height()));

            // The settings act: the bottom area's height, the keypad's width where the screen has room,
            // the keys of the first row and of the second column in their order.
            EXPECT_EQ(window->btnPanel->height(), c.MenuPanelHeight);
            if (size.width() == 1920 && c.KeypadWidth > 0) {
                EXPECT_EQ(window->keyb->width(), c.KeypadWidth);
            }
            EXPECT_EQ(Captions(KeysOf(window->btnPanel->Panel6)), c.Row1.join(QStringLiteral(" | ")).toStdString());
            QList<QWidget*> column;
            for (TCommandKey* key : window->Panel19->Keys())
                if (key->isVisible())
                    column << key;
            EXPECT_EQ(Captions(column), c.SecondColumn.join(QStringLiteral(" | ")).toStdString());
            QSet<int> columns;
            for (QWidget* key : column)
                columns << key->x();
            EXPECT_EQ(columns.size(), size.height() >= 1080 ? c.HighColumns : c.LowColumns);
            // The product menu shows a whole group button and a tile, or gives way down to one tile where the
            // sale grid needs the room to show its columns.
            EXPECT_GE(window->ProductMenu()->width(), window->ProductMenu()->LeastWidth());
            if (window->ProductMenu()->width() < window->ProductMenu()->MinimumWidth()) {
                const QMargins m = window->gridPanel->layout()->contentsMargins();
                EXPECT_LE(window->gridPanel->width(), window->urunlerView->ReadableWidth() + m.left() + m.right());
            }
            EXPECT_EQ(window->gridPanel->geometry().right() == size.width() - 1, c.GridRight);
            EXPECT_EQ(window->ProductMenu()->x() == 0, c.GridRight);

            const QList<QAbstractButton*> keys = ShownButtons(window);
            QList<QRect> places;
            int commandKeys = 0;
            int keypadKeys = 0;
            for (QAbstractButton* key : keys) {
                const QString name = key->objectName() + " \"" + key->text() + "\"";
                SCOPED_TRACE(name.toStdString());
                const QRect place = PlaceOnWindow(key, window);
                EXPECT_TRUE(window->rect().contains(place))
                    << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
                for (int i = 0; i < places.size(); ++i)
                    EXPECT_FALSE(place.intersects(places.at(i))) << "under " << qPrintable(keys.at(i)->text());
                places << place;

                QWidget* holder = key->parentWidget();
                if (auto* command = qobject_cast<TCommandKey*>(key)) {
                    ++commandKeys;
                    if (holder == window->Panel19)
                        EXPECT_GE(key->height(), command->DesignedWidth);
                    else if (holder == window->Panel17)
                        EXPECT_GE(key->height(), kCommandKeyHeight);
                    else
                        EXPECT_GE(key->height(), c.MenuPanelHeight / 3);
                    // The caption fits its frame in the font the settings give it.
                    const QFont font = command->CaptionFont();
                    EXPECT_EQ(QFontInfo(font).pixelSize(), QFontInfo(command->font()).pixelSize());
                    const QRect area = command->CaptionRect();
                    const QRect used = QFontMetrics(font).boundingRect(area, TCommandKey::CaptionFlags(), key->text());
                    EXPECT_LE(used.width(), area.width());
                    EXPECT_LE(used.height(), area.height());
                } else if (holder == window->keyb) {
                    ++keypadKeys;
                    EXPECT_GE(key->height(), c.MenuPanelHeight / 4);
                    // Digits a cashier reads at a glance, inside the key.
                    const QFontMetrics digits(key->font());
                    EXPECT_GE(QFontInfo(key->font()).pixelSize() * 5, qMin(key->width(), key->height()) * 2);
                    EXPECT_LE(digits.horizontalAdvance(key->text()) + 8, key->width());
                    EXPECT_LE(digits.height() + 8, key->height());
                }
            }
            EXPECT_EQ(keypadKeys, 12);
            EXPECT_EQ(commandKeys, c.CommandKeys);
        }
    }
}

// The sale grid on the screens tills have: the item name shows at least its first twenty characters
// and takes the width the other columns leave; every shown column holds its caption and the values of
// the sale; nothing needs a sideways scroll. The columns a shop hid stay hidden, and the widths it
// kept (and the designed ones it did not change) stay where the grid has room for them.
TEST_F(TillWindow, TheItemNameStaysReadableOnTheScreensTillsHave)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, till.folder.path());
    const QString longName = QStringLiteral("KAŞAR PEYNİRİ TAM YAĞLI 700 GR VAKUM PAKET");
    till.addItem(3, "8690003", longName, "PAKET", 12345.67, 18, true, 100);
    const int more = 30;
    for (int i = 0; i < more; ++i)
        till.addItem(10 + i, QStringLiteral("86901%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Ürün %1").arg(i + 1), "ADET", 5, 18, true, 100);
    const QSize sizes[] = { { 1024, 768 }, { 1366, 768 }, { 1280, 800 }, { 1920, 1080 } };
    struct Case
    {
        const char* Label;
        QByteArray Settings;
        bool StoreLayout; // Birimi hidden, Fiyatı 130 and Tutarı 120 wide, kept before the till starts
        bool LongSale; // more lines than the grid shows: its vertical scroll bar takes part of the width
        QList<int> Hidden;
        QList<int> RoomyWidths; // the grid's widths where it has room for them, at which screen widths
        QList<int> RoomyAt;
    };
    const QList<int> columns = { TSaleModel::Minus, TSaleModel::Miktari, TSaleModel::Plus, TSaleModel::Fiyati,
        TSaleModel::Iskonto, TSaleModel::Tutari };
    const Case cases[] = {
        { "a fresh shop", FirstRunSettings(), false, false, {}, {}, {} },
        { "a fresh shop, a long sale", FirstRunSettings(), false, true, {}, {}, {} },
        { "no -/+ columns, the grid at the left",
            FirstRunSettings({ { { "TERVOYETKILER", "SHOWPLUSMINUS", "0" } }, { { "GRIDPANEL", "ALIGN", "0" } } }),
            false, false, { TSaleModel::Minus, TSaleModel::Plus }, {}, {} },
        { "a stored layout on a wide grid side", FirstRunSettings({ { { "GRIDPANEL", "WIDTH", "1100" } } }), true,
            false, { TSaleModel::Birimi }, { 36, 90, 36, 130, 70, 120 }, { 1280, 1366, 1920 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        QSettings(QSettings::IniFormat, QSettings::UserScope, "VESKORA", "TERVO").remove("GRID");
        if (c.StoreLayout) {
            open(c.Settings);
            window->urunlerView->setColumnHidden(TSaleModel::Birimi, true);
            window->urunlerView->setColumnWidth(TSaleModel::Fiyati, 130);
            window->urunlerView->setColumnWidth(TSaleModel::Tutari, 120);
            window->SaveGridLayout();
            delete window;
            window = nullptr;
            till.dm = till.place.connect();
        }
        open(c.Settings);
        // Offscreen nobody maximises the till: the test gives it each screen's size itself.
        window->showNormal();
        QCoreApplication::processEvents();
        scan(QStringLiteral("8690003"));
        scan(QStringLiteral("2.5x8690002"));
        scan(QStringLiteral("12x8690001"));
        for (int i = 0; c.LongSale && i < more; ++i)
            scan(QStringLiteral("86901%1").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_EQ(window->urunlerView->model()->rowCount(), c.LongSale ? 3 + more : 3);
        for (const QSize& size : sizes) {
            SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
            window->resize(size);
            QCoreApplication::processEvents();
            ASSERT_EQ(window->size(), size);
            const QTableView* view = window->urunlerView;
            const QHeaderView* header = view->horizontalHeader();
            const QAbstractItemModel* m = view->model();
            const QFontMetrics cells(view->font());
            const QFontMetrics captions(header->font());
            const int captionMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const int textMargin = TSaleCellDelegate::kTextMargin;

            EXPECT_GE(view->columnWidth(TSaleModel::Cinsi) - 2 * textMargin, cells.horizontalAdvance(longName.left(20)))
                << view->columnWidth(TSaleModel::Cinsi);
            EXPECT_EQ(view->verticalScrollBar()->isVisible(), c.LongSale);
            EXPECT_EQ(header->length(), view->viewport()->width());
            EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
            EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
            for (int col = TSaleModel::Cinsi; col < TSaleModel::ColumnCount; ++col) {
                const QString caption = m->headerData(col, Qt::Horizontal).toString();
                SCOPED_TRACE(QStringLiteral("column %1 \"%2\"").arg(col).arg(caption).toStdString());
                EXPECT_EQ(view->isColumnHidden(col), c.Hidden.contains(col));
                if (view->isColumnHidden(col))
                    continue;
                const int width = view->columnWidth(col);
                EXPECT_GE(width, captions.horizontalAdvance(caption) + 2 * captionMargin);
                for (int row = 0; row < m->rowCount() && col != TSaleModel::Cinsi; ++row)
                    EXPECT_GE(width - 2 * textMargin, cells.horizontalAdvance(m->index(row, col).data().toString()))
                        << qPrintable(m->index(row, col).data().toString());
            }
            if (c.RoomyAt.contains(size.width())) {
                QList<int> widths;
                for (int col : columns)
                    widths << view->columnWidth(col);
                EXPECT_EQ(widths, c.RoomyWidths);
            }
        }
        delete window;
        window = nullptr;
        till.dm = till.place.connect();
    }
}

// A column made wider by hand (a drag on the header) gets what the grid can spare beside a readable
// name, and the full width it was given where there is room for it.
TEST_F(TillWindow, AColumnWidenedByHandLeavesTheNameReadable)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, till.folder.path());
    const QString longName = QStringLiteral("KAŞAR PEYNİRİ TAM YAĞLI 700 GR VAKUM PAKET");
    till.addItem(3, "8690003", longName, "PAKET", 12345.67, 18, true, 100);
    open(FirstRunSettings());
    window->showNormal();
    QCoreApplication::processEvents();
    window->resize(1024, 768);
    scan(QStringLiteral("8690003"));
    QCoreApplication::processEvents();
    QTableView* view = window->urunlerView;
    const int before = view->columnWidth(TSaleModel::Tutari);
    view->horizontalHeader()->resizeSection(TSaleModel::Tutari, 160);
    QCoreApplication::processEvents();
    const QFontMetrics cells(view->font());
    EXPECT_GE(view->columnWidth(TSaleModel::Cinsi) - 2 * TSaleCellDelegate::kTextMargin,
        cells.horizontalAdvance(longName.left(20)));
    EXPECT_EQ(view->horizontalHeader()->length(), view->viewport()->width());
    EXPECT_GT(view->columnWidth(TSaleModel::Tutari), before);
    window->resize(1920, 1080);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->columnWidth(TSaleModel::Tutari), 160);
}

// A style sheet with bigger fonts, chosen while the till is up: the grid measures its captions and
// values again, its header grows to hold the captions, and the name still shows twenty characters.
TEST_F(TillWindow, AStyleSheetsBiggerFontsAreMeasuredAgain)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, till.folder.path());
    const QString longName = QStringLiteral("KAŞAR PEYNİRİ TAM YAĞLI 700 GR VAKUM PAKET");
    till.addItem(3, "8690003", longName, "PAKET", 12345.67, 18, true, 100);
    open(FirstRunSettings());
    window->showNormal();
    QCoreApplication::processEvents();
    window->resize(1024, 768);
    scan(QStringLiteral("8690003"));
    scan(QStringLiteral("2.5x8690002"));
    QCoreApplication::processEvents();
    const QTableView* view = window->urunlerView;
    const QHeaderView* header = view->horizontalHeader();
    const QFont ownCells = view->font();
    const QFont ownCaptions = header->font();
    struct Case
    {
        const char* Label;
        int CellPoints; // added to the grid's own sizes
        int CaptionPoints;
    };
    // Bold captions of the same height leave the header as high as it was.
    const Case cases[] = { { "bigger values, bold captions", 2, 0 }, { "bigger values and captions", 2, 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TGridStyleSheet sheet;
        sheet.Caption = QString::fromUtf8(c.Label);
        QFont content = ownCells;
        content.setPointSize(ownCells.pointSize() + c.CellPoints);
        QFont head = ownCaptions;
        head.setPointSize(ownCaptions.pointSize() + c.CaptionPoints);
        head.setBold(true);
        sheet.Look(TGridPart::Content).Font = content;
        sheet.Look(TGridPart::Header).Font = head;
        window->GridStyles()->SetInUse(window->GridStyles()->Add(sheet));
        QCoreApplication::processEvents();

        ASSERT_EQ(header->font(), head);
        const QFontMetrics cells(view->font());
        const QFontMetrics captions(header->font());
        const int textMargin = TSaleCellDelegate::kTextMargin;
        const int captionMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        EXPECT_GE(header->height(), captions.height() + captionMargin);
        EXPECT_GE(view->columnWidth(TSaleModel::Cinsi) - 2 * textMargin, cells.horizontalAdvance(longName.left(20)));
        const QAbstractItemModel* m = view->model();
        for (int col = TSaleModel::Cinsi; col < TSaleModel::ColumnCount; ++col) {
            const QString caption = m->headerData(col, Qt::Horizontal).toString();
            SCOPED_TRACE(caption.toStdString());
            EXPECT_GE(view->columnWidth(col), captions.horizontalAdvance(caption) + 2 * captionMargin);
            for (int row = 0; row < m->rowCount() && col != TSaleModel::Cinsi; ++row)
                EXPECT_GE(view->columnWidth(col) - 2 * textMargin,
                    cells.horizontalAdvance(m->index(row, col).data().toString()));
        }
        // Where these fonts' needs are wider than the grid, the rest is reached by scrolling, not cut.
        EXPECT_EQ(header->length() > view->viewport()->width(), view->horizontalScrollBar()->maximum() > 0);
    }
}

TEST_F(TillWindow, StockSearchKeyboardFollowsTheVirtualKeyboardSetting)
{
    open("[TERVOYETKILER]\nVIRTUALKEYBOARD=0\n");
    window->ShowStokList();
    EXPECT_TRUE(window->stokListPanel->isVisible());
    EXPECT_FALSE(window->stokListPanel->keyb->isVisible());
}

// Not a check: with VZ_GUI_TRY=stoklist the till opens on a shop of a few items with its stock search
// panel shown and waits for a person (or gui-try) until it is closed; the database's path is printed.
TEST(StockSearchByHand, OpenWhenAsked)
{
    if (qEnvironmentVariable("VZ_GUI_TRY") != QLatin1String("stoklist"))
        GTEST_SKIP() << "set VZ_GUI_TRY=stoklist to use the panel by hand";
    FbTill till;
    till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 3);
    till.addItem(2, "8690002", "Beyaz Peynir", "KG", 200, 1, false, 10);
    till.addItem(3, "8690003", "İçli Köfte", "ADET", 45, 10, true, 7);
    till.addItem(4, "8690004", "Işık Lambası", "ADET", 1234.5, 20, true, 2);
    till.addItem(5, "8690005", "ıhlamur", "PAKET", 30, 1, true, 12);
    const QString path = till.folder.write(QStringLiteral("TILL.DAT"),
        "[TERVOYETKILER]\nODEMERAPORSEC=0\nODEMERAPORYAZDIR=0\nFAVORIMENU=0\nURUNDUGMESI=0\n");
    TIniReaderWriter ini(path);
    std::printf("VESKORA.FDB: %s\n", qPrintable(till.databasePath()));
    std::fflush(stdout);
    auto* window = new TTervoMainForm(till.dm, 45, ini);
    till.dm = nullptr;
    // The till is maximised by the desktop; a bare display has no one to do it.
    window->setGeometry(window->screen()->availableGeometry());
    window->show();
    window->activateWindow();
    QTimer::singleShot(500, window, [window] { window->ShowStokList(); });
    // F2 shows the panel again (here only: the till has no key for it).
    auto* again = new QShortcut(QKeySequence(Qt::Key_F2), window);
    QObject::connect(again, &QShortcut::activated, window, [window] { window->ShowStokList(); });
    while (window->isVisible())
        QTest::qWait(100);
    delete window;
}

// The till window offscreen over an embedded database: keys go in, lines and totals come out.
#include "TillTestSupport.h"

#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/db/Connection.h"
#include "pos/SaleModel.h"
#include "pos/TervoMainForm.h"
#include "pos/rules/ExecuteSQLThread.h"
#include "pos/rules/TillDb.h"
#include "widgets/DigitGauge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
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
    for (int c = TSaleModel::Minus; c < TSaleModel::ColumnCount; ++c)
        if (!view->isColumnHidden(c))
            EXPECT_GT(name, view->columnWidth(c)) << c;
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

// The hold and recall keys of the till window, the hold description window and the held-sales list,
// offscreen over an embedded database.
#include "pos/TillTestSupport.h"

#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "pos/TervoMainForm.h"
#include "pos/dialogs/BeklemeyeAlForm.h"
#include "pos/dialogs/BekleyenlerFrm.h"
#include "pos/rules/TillDb.h"
#include "widgets/TouchKeyboard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// Writes a held sale as the hold does: a header and `lines` lines.
qint64 park(db::Connection& c, const QString& aciklama, int cariID, double tutari, int lines)
{
    c.ExecSQL(QStringLiteral("INSERT INTO TBLKVRTERVOBASLIK (TARIH, CARIID, SIRANO, TUTARI, FIRMAADI, ACIKLAMA) "
                             "VALUES (CURRENT_TIMESTAMP, :C, 1, :T, :F, :A)"),
        { { "C", cariID }, { "T", tutari },
            { "F", cariID > 0 ? QStringLiteral("Şirin Gıda") : QStringLiteral("PEŞİN") }, { "A", aciklama } });
    db::Query q(&c);
    q.Open(QStringLiteral("SELECT MAX(ID) FROM TBLKVRTERVOBASLIK"));
    // The highest ID is the row just inserted, provided IDs rise and nothing else writes in
    // between.
    const qint64 id = q.Fields(0).AsLargeInt();
    for (int i = 1; i <= lines; ++i)
        c.ExecSQL(QStringLiteral("INSERT INTO TBLKVRTERVODETAY (BASLIKID, CINSI, MIKTARI, BIRIMADI) VALUES (:B, :C, "
                                 ":M, 'ADET')"),
            { { "B", id }, { "C", QStringLiteral("Ürün %1").arg(i) }, { "M", i * 1.5 } });
    return id;
}

QString shotFolder()
{
    // Without VZ_SHOTS the result is empty and callers skip the screenshot; otherwise it ends in a
    // slash, ready for a file name.
    const QString dir = qEnvironmentVariable("VZ_SHOTS");
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/');
}

// A till window over a database with one item. Hooks replace its message box and description
// window, so a key's click runs to its end without waiting for a person.
class HoldKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The number format is shared by the whole process, so it is kept here and put back in
        // TearDown for the tests that follow.
        saved = NumberFormat::current();
        till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 3);
        const QString path = till.folder.write(QStringLiteral("TILL.DAT"), QByteArray());
        ini = std::make_unique<TIniReaderWriter>(path);
        window = new TTervoMainForm(till.dm, 45, *ini);
        // Messages are recorded for the tests to read, and any question is answered with no.
        window->MessageHook = [this](const QString&, const QString& headline, const QString& text, bool) {
            shown << headline + QStringLiteral(": ") + text;
            return false;
        };
        window->AskHoldDescription = [this](int siraNo, QString& aciklama) {
            askedNo = siraNo;
            aciklama = QStringLiteral("Masa 3");
            return true;
        };
        window->resize(1280, 800);
        window->show();
    }

    void TearDown() override
    {
        // The window owns the data module it was given, so till.dm dangles after this delete and
        // is cleared before the fixture destroys till. The window also goes before ini, which it
        // was handed by reference.
        delete window;
        till.dm = nullptr;
        NumberFormat::set(saved);
    }

    void scan(const QString& code)
    {
        window->barkod->setText(code);
        window->BarcodeEnter();
    }

    FbTill till;
    std::unique_ptr<TIniReaderWriter> ini;
    TTervoMainForm* window = nullptr;
    QStringList shown;
    // Starts at -1 so that a hold which never asks cannot pass for number 1.
    int askedNo = -1;
    FormatSettings saved;
};

} // namespace

TEST_F(HoldKeys, HoldClearsTheScreenAndRecallBringsItBack)
{
    // The prefix is the quantity: 3x means three of the item with barcode 8690001.
    scan(QStringLiteral("3x8690001"));
    ASSERT_EQ(window->Sale().Lines().size(), 1);
    window->cmdBeklemeyeAl->click();
    EXPECT_EQ(askedNo, 1);
    EXPECT_TRUE(window->Sale().Lines().isEmpty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(
        shown.first(), QStringLiteral("Beklemeye Alındı: TERVO Bilgileri \r\n1 Sıra Nosu ile\r\nBeklemeye Alındı"));

    // Stands in for the held-sales list. The database is new, so the one hold above has ID 1.
    window->ChooseHeldSale = [](qint64& id) {
        id = 1;
        return true;
    };
    window->cmdBekleyenler->click();
    ASSERT_EQ(window->Sale().Lines().size(), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(window->Sale().Lines().first().MIKTARI), 3);

    // The same sale a second time: it is gone, the cashier is told, the screen stays.
    shown.clear();
    window->cmdBekleyenler->click();
    // The hook still answers 1, but the first recall used that record up. A count of 2 would mean
    // the lines were added again, 0 that the screen was cleared before the lookup.
    EXPECT_EQ(window->Sale().Lines().size(), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Bekleyen İşlem Bulunamadı")));
}

TEST_F(HoldKeys, AFailedHoldIsShownAndTheSaleStays)
{
    scan(QStringLiteral("8690001"));
    // The first hold gets number 1, which breaks SIRANO < 0, so the database refuses the header
    // row. The constraint's name then identifies this very error in the message.
    till.conn().ExecSQL(QStringLiteral("ALTER TABLE TBLKVRTERVOBASLIK ADD CONSTRAINT NO_HOLD CHECK (SIRANO < 0)"));
    window->cmdBeklemeyeAl->click();
    EXPECT_EQ(window->Sale().Lines().size(), 1);
    // The stored copy of the open sale must survive as well as the lines on the screen.
    EXPECT_EQ(till.storedLines().size(), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("NO_HOLD"))) << qPrintable(shown.first());
}

TEST(HoldDescription, StartsWithTheNumberAndAnswersWhatWasTyped)
{
    TbeklemeyeAlForm form;
    form.FSiraNo = 42;
    form.show();
    EXPECT_EQ(form.sNoEdit->text(), QStringLiteral("42"));
    EXPECT_EQ(form.keyb->Rows(), 4);
    // The preset number is removed first, so the final text holds only what the keys typed.
    form.sNoEdit->clear();
    // Keys are pressed in keyboard order, not in the order of the condition, so the expected text
    // needs Ş to come before İ in Keys().
    for (TTouchKeyButton* key : form.keyb->Keys())
        if (key->Key().Caption == QStringLiteral("Ş") || key->Key().Caption == QStringLiteral("İ"))
            form.keyb->PressKey(key);
    EXPECT_EQ(form.sNoEdit->text(), QStringLiteral("Şİ"));
    if (!shotFolder().isEmpty())
        form.grab().save(shotFolder() + QStringLiteral("beklemeyeal.png"));
    form.findChild<QPushButton*>(QStringLiteral("secBtn"))->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.FAciklama, QStringLiteral("Şİ"));
}

TEST(HeldList, TilesRowsAndSummary)
{
    FbTill till;
    TModuleTillDb db(till.dm);
    {
        // With nothing held, the take button has no sale to choose and the ID stays at -1. The
        // block closes this window before any sale is parked.
        TbekleyenlerFrm empty(db, true);
        empty.show();
        EXPECT_TRUE(empty.Tiles().isEmpty());
        empty.ekranaAlBtn->click();
        EXPECT_EQ(empty.FCurrentID, -1);
    }
    // Fifteen lines are more than the ten a summary shows, so this sale tests both the cut and the
    // full count.
    const qint64 big = park(till.conn(), QStringLiteral("Ahmet Bey'in uzun açıklamalı siparişi"), 4, 1234.5, 15);
    for (int i = 0; i < 6; ++i)
        park(till.conn(), QStringLiteral("Masa %1").arg(i + 1), 0, 10 * (i + 1), 2);

    TbekleyenlerFrm form(db, true);
    form.resize(870, 500);
    form.show();
    ASSERT_EQ(form.Tiles().size(), 7);
    // Tiles are 200 by 100 with gaps of 3, so columns step by 203 and rows by 103. A fifth column
    // would start at 815 and end at 1015, past the width of 870, so tile five wraps to x 3, y 106.
    const int xs[] = { 3, 206, 409, 612, 3 };
    const int ys[] = { 3, 3, 3, 3, 106 };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(form.Tiles().at(i).Panel->pos(), QPoint(xs[i], ys[i])) << i;
        EXPECT_EQ(form.Tiles().at(i).Panel->size(), QSize(200, 100)) << i;
    }
    const auto& first = form.Tiles().first();
    EXPECT_EQ(first.ID, big);
    // Ten of the 15 lines are read and each ends in a line break, the last one included.
    EXPECT_EQ(first.Summary.count(QStringLiteral("\r\n")), 10);
    // The quantity 1.5 is shown with two decimals; either separator passes because this test sets
    // no number format.
    EXPECT_TRUE(first.Summary.startsWith(QStringLiteral("Ürün 1 1,50 ADET\r\n"))
        || first.Summary.startsWith(QStringLiteral("Ürün 1 1.50 ADET\r\n")))
        << qPrintable(first.Summary);
    const QList<QLabel*> labels = first.Panel->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* l : labels)
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Şirin Gıda")));
    // The caption counts all 15 lines, unlike the summary.
    EXPECT_TRUE(texts.filter(QStringLiteral("Tutarı : ")).size() == 1
        && texts.filter(QStringLiteral(", Çeşit: 15")).size() == 1)
        << qPrintable(texts.join('|'));

    // A tile's click only selects the sale and shows its hint; the window is accepted by the take
    // button below.
    first.Button->click();
    EXPECT_EQ(form.FCurrentID, big);
    ASSERT_NE(form.HintWindow(), nullptr);
    // Ten lines need nine breaks between them, so the hint drops the break that ends the summary.
    EXPECT_EQ(form.HintWindow()->text().count(QLatin1Char('\n')), 9);
    if (!shotFolder().isEmpty())
        form.grab().save(shotFolder() + QStringLiteral("bekleyenler.png"));
    form.ekranaAlBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.FCurrentID, big);
}

TEST(HeldList, SummaryTextsByDialect)
{
    // True gives Firebird's FIRST and false SQL Server's TOP. Both keep ORDER BY ID, without which
    // the ten rows returned could be any of the sale's lines.
    EXPECT_EQ(TbekleyenlerFrm::SummarySQL(5, true),
        QStringLiteral(
            "SELECT FIRST 10 CINSI, MIKTARI, BIRIMADI FROM TBLKVRTERVODETAY WHERE BASLIKID = 5 ORDER BY ID"));
    EXPECT_EQ(TbekleyenlerFrm::SummarySQL(5, false),
        QStringLiteral("SELECT TOP 10 CINSI, MIKTARI, BIRIMADI FROM TBLKVRTERVODETAY WHERE BASLIKID = 5 ORDER BY ID"));
}

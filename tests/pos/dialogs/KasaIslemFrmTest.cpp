// The cash-box window offscreen on the small edition's database: its scratch table, its choices, the
// record it hands to the module and the row the posting writes.
#include "pos/RecordingLindova.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "pos/TervoMainForm.h"
#include "pos/dialogs/KasaIslemFrm.h"
#include "pos/dialogs/OdemeAlForm.h"
#include "pos/rules/AccountEntries.h"
#include "support/ChildProcess.h"
#include "support/PseudoTerminal.h"
#include "widgets/TouchKeyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

using namespace vz;

namespace {

class KasaIslemFrmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = NumberFormat::current();
        NumberFormat::set(FormatSettings { QLatin1Char(','), QLatin1Char('.') });
    }
    void TearDown() override { NumberFormat::set(saved); }

    void addDesksAndOperations()
    {
        shop.exec("INSERT INTO TBLKASALAR(ID, KASAADI, ACIKLAMA, DELETED) VALUES(2, 'ŞUBE', 'ŞUBE KASA', 0)");
        // The shop's own kinds in place of the ones a new shop starts with.
        shop.exec("DELETE FROM TBLKASAISLEMLER");
        shop.exec("INSERT INTO TBLKASAISLEMLER(ID, ISLEMADI, DELETED) VALUES(4, 'Para Girişi', 0)");
        shop.exec("INSERT INTO TBLKASAISLEMLER(ID, ISLEMADI, DELETED) VALUES(9, 'Para Çıkışı', 0)");
    }

    std::unique_ptr<TkasaIslemFrm> open()
    {
        auto form = std::make_unique<TkasaIslemFrm>();
        form->FConn = shop.dm;
        form->ErrorBox = [this](const QString& headline, const QString& text) { errors << headline + ": " + text; };
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    bool scratchTableExists() const
    {
        return shop.value("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'KASAISLEM'").toInt() > 0;
    }
    // The scratch table's rows this connection sees: its own only.
    int scratchRows() const { return shop.value("SELECT COUNT(*) FROM KASAISLEM").toInt(); }
    int rows() const { return shop.value("SELECT COUNT(*) FROM TBLKASAHAREKET").toInt(); }

    FormatSettings saved;
    RecordingShop shop;
    QStringList errors;
};

} // namespace

TEST_F(KasaIslemFrmTest, EntryWithChosenDeskAndOperationIsPosted)
{
    addDesksAndOperations();
    // What an earlier window on this connection left is emptied when the window opens.
    shop.exec("INSERT INTO KASAISLEM(ID, KASA, ISLEM) VALUES(1, 7, 7)");
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Yeni Kasa İşlemi"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(scratchRows(), 0);
    EXPECT_EQ(form->tarih->date(), QDate::currentDate());

    ASSERT_EQ(form->kasa->count(), 2);
    EXPECT_EQ(form->kasa->currentText(), QStringLiteral("MERKEZ"));
    EXPECT_EQ(form->RowKasa(), 1) << "the first cash desk";
    ASSERT_EQ(form->islem->count(), 2);
    EXPECT_EQ(form->islem->currentText(), QStringLiteral("Para Girişi"));
    EXPECT_EQ(form->RowIslem(), 4) << "the first operation";

    form->kasa->setCurrentIndex(1);
    form->islem->setCurrentIndex(1);
    EXPECT_EQ(form->RowKasa(), 2);
    EXPECT_EQ(form->RowIslem(), 9);
    form->tarih->setDateTime(QDateTime(QDate(2026, 11, 30), QTime(16, 45)));

    // The full keyboard types into the amount, then into the description once the cashier is there.
    auto press = [&](const QString& caption) {
        for (TTouchKeyButton* key : form->keyb->Keys())
            if (key->text() == caption)
                return key->click();
        ADD_FAILURE() << "no key " << caption.toStdString();
    };
    ASSERT_EQ(form->keyb->Keys().size(), 48);
    for (const char* k : { "1", "2", ",", "5", "0" })
        press(QString::fromUtf8(k));
    EXPECT_EQ(form->tutar->text(), QStringLiteral("12,50"));
    form->aciklama->setFocus();
    for (const char* k : { "Ş", "İ", "Boşluk", "Ç" })
        press(QString::fromUtf8(k));
    EXPECT_EQ(form->aciklama->text(), QStringLiteral("Şİ Ç"));
    const QString longText = QStringLiteral("Bozuk para ") + QString(69, QLatin1Char('x'));
    ASSERT_EQ(longText.size(), 80);
    form->aciklama->setText(longText);
    grabIfAsked(form.get(), QStringLiteral("kasaIslem"));

    form->kaydetBtn->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    ASSERT_EQ(shop.dm->kasaStreams.size(), 1);
    EXPECT_EQ(shop.dm->kasaStreams.first(),
        KasaIslemRecord(QDateTime(QDate(2026, 11, 30), QTime(16, 45)), 2, 9, longText.left(64), 12.5));
    db::Query q(shop.dm->conn.get());
    q.Open("SELECT PARABIRIMI, TARIH, KASA, ISLEM, TUTAR, ACIKLAMA, ENTEGRE FROM TBLKASAHAREKET");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("TARIH").AsDateTime(), QDateTime(QDate(2026, 11, 30), QTime(0, 0)));
    EXPECT_EQ(q.FieldByName("KASA").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("ISLEM").AsInteger(), 9);
    EXPECT_EQ(q.FieldByName("PARABIRIMI").AsInteger(), 0);
    EXPECT_DOUBLE_EQ(q.FieldByName("TUTAR").AsFloat(), 12.5);
    EXPECT_EQ(q.FieldByName("ACIKLAMA").AsString(), longText.left(64)) << "the first 64 of 80 characters";
    EXPECT_EQ(q.FieldByName("ENTEGRE").AsInteger(), 0);

    shop.exec("INSERT INTO KASAISLEM(ID, KASA, ISLEM) VALUES(2, 2, 9)");
    form.reset();
    EXPECT_TRUE(scratchTableExists()) << "made once with the database, never dropped";
    EXPECT_EQ(scratchRows(), 0) << "the window's rows go with it";
}

TEST_F(KasaIslemFrmTest, AmountTakesEitherSeparatorAndANonNumberPostsNothing)
{
    const struct
    {
        const char* text;
        double posted; // -1: refused
    } cases[]
        = { { "12,50", 12.5 }, { "12.50", 12.5 }, { " 300 ", 300 }, { "abc", -1 }, { "", -1 }, { "1.250,00", -1 } };
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        errors.clear();
        auto form = open();
        form->aciklama->setText(QStringLiteral("Bozuk para"));
        form->tutar->setText(QString::fromUtf8(c.text));
        const QMap<QString, qint64> before = TableRowCounts(shop.dm->conn.get());
        form->kaydetBtn->click();
        if (c.posted < 0) {
            // Refused: the window stays open with everything typed, to correct.
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->tutar->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(form->aciklama->text(), QStringLiteral("Bozuk para"));
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.first().startsWith(
                QStringLiteral("Hatalı Giriş: '") + QString::fromUtf8(c.text) + QStringLiteral("' geçerli bir sayı")));
            EXPECT_EQ(rows(), count);
            EXPECT_EQ(TableRowCounts(shop.dm->conn.get()), before);
            // Corrected, the same window posts it.
            errors.clear();
            form->tutar->setText(QStringLiteral("7,25"));
            form->kaydetBtn->click();
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
            EXPECT_EQ(form->result(), QDialog::Accepted);
            EXPECT_FALSE(form->isVisible());
            ++count;
            ASSERT_EQ(rows(), count);
            EXPECT_DOUBLE_EQ(shop.value("SELECT TUTAR FROM TBLKASAHAREKET ORDER BY ID DESC").toDouble(), 7.25);
            continue;
        }
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        ++count;
        ASSERT_EQ(rows(), count);
        EXPECT_DOUBLE_EQ(shop.value("SELECT TUTAR FROM TBLKASAHAREKET ORDER BY ID DESC").toDouble(), c.posted);
    }
    EXPECT_EQ(shop.dm->kasaStreams.size(), count);
}

TEST_F(KasaIslemFrmTest, WithoutDesksOrOperationsTheEntryCarriesZero)
{
    shop.exec("UPDATE TBLKASALAR SET DELETED = 1");
    shop.exec("UPDATE TBLKASAISLEMLER SET DELETED = 1");
    auto form = open();
    EXPECT_EQ(form->kasa->count(), 0);
    EXPECT_EQ(form->islem->count(), 0);
    EXPECT_EQ(form->RowKasa(), 0);
    EXPECT_EQ(form->RowIslem(), 0);
    form->tutar->setText(QStringLiteral("5"));
    form->kaydetBtn->click();
    EXPECT_EQ(shop.value("SELECT KASA FROM TBLKASAHAREKET").toInt(), 0);
    EXPECT_EQ(shop.value("SELECT ISLEM FROM TBLKASAHAREKET").toInt(), 0);
    EXPECT_DOUBLE_EQ(shop.value("SELECT TUTAR FROM TBLKASAHAREKET").toDouble(), 5);
}

TEST_F(KasaIslemFrmTest, CancelOrAFailedPostingLeavesNoRow)
{
    {
        auto form = open();
        form->tutar->setText(QStringLiteral("10"));
        form->iptalBtn->click();
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
    EXPECT_EQ(scratchRows(), 0);
    EXPECT_TRUE(shop.dm->kasaStreams.isEmpty());

    // The window opens again on the same connection.
    shop.dm->failPosting = true;
    {
        auto form = open();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        form->tutar->setText(QStringLiteral("10"));
        form->kaydetBtn->click();
        EXPECT_TRUE(form->isVisible()) << "the entry stays to be saved again or cancelled";
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Kasa İşlemi Kaydedilemedi: Bağlantı koptu")));
    }
    EXPECT_EQ(scratchRows(), 0);
    EXPECT_EQ(rows(), 0);
}

TEST_F(KasaIslemFrmTest, WithoutItsListsTheWindowSavesNothing)
{
    shop.dm->brokenLookups = true;
    {
        auto form = open();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Kasa İşlemi Hazırlanamadı: ")));
        EXPECT_FALSE(form->kaydetBtn->isEnabled()) << "an entry would go to cash desk 0";
    }
    EXPECT_EQ(rows(), 0);
}

// A database that lacks the scratch table (made before it came with the database; the till's start
// makes it): the window says what to do and saves nothing, and it makes no table itself.
TEST_F(KasaIslemFrmTest, WithoutItsScratchTableTheWindowSaysWhatToDo)
{
    shop.exec("DROP TABLE KASAISLEM");
    {
        auto form = open();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(
            QStringLiteral("Kasa İşlemi Hazırlanamadı: Kasa işlemi tablosu (KASAISLEM) kullanılamıyor. Programı "
                           "kapatıp yeniden açın")))
            << errors.first().toStdString();
        EXPECT_FALSE(form->kaydetBtn->isEnabled());
    }
    EXPECT_FALSE(scratchTableExists());
    EXPECT_EQ(rows(), 0);
}

// One till's cash-box window in a process of its own, on the folder args[0]. It waits for the file args[1]
// to appear, opens the window and writes the line "OPENED <ms> <Kaydet enabled> <errors>"; puts a row of
// its own (KASA = args[2]) into the scratch table and checks it sees that row alone; with args[4] given, it
// keeps the window open until that file appears; then saves the amount args[3] and closes. Exit code 0
// when everything held.
VZ_CHILD_MAIN(cashBoxWindow)
{
    const QString folder = args.value(0);
    const int marker = args.value(2).toInt();
    auto fail = [](const QString& why) {
        std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        return 1;
    };
    try {
        std::unique_ptr<TLindovaDM> dm(TvzUniversalDataMod::Create<TLindovaDM>(nullptr, folder));
        dm->ConnectToDB();
        std::printf("READY\n");
        std::fflush(stdout);
        if (!waitForFile(folder + QLatin1Char('/') + args.value(1), 120000))
            return fail(QStringLiteral("no go"));
        QStringList errors;
        QElapsedTimer opening;
        opening.start();
        auto form = std::make_unique<TkasaIslemFrm>();
        form->FConn = dm.get();
        form->ErrorBox = [&errors](const QString& headline, const QString& text) { errors << headline + ": " + text; };
        form->show();
        const qint64 ms = opening.elapsed();
        std::printf("OPENED %lld %d %d\n", static_cast<long long>(ms), form->kaydetBtn->isEnabled() ? 1 : 0,
            int(errors.size()));
        std::fflush(stdout);
        if (!errors.isEmpty())
            return fail(errors.join(QLatin1Char('\n')));

        dm->conn->ExecSQL(QStringLiteral("INSERT INTO KASAISLEM(ID, KASA, ISLEM) VALUES(1, %1, 0)").arg(marker));
        db::Query own(dm->conn.get());
        own.Open(QStringLiteral("SELECT COUNT(*), MIN(KASA), MAX(KASA) FROM KASAISLEM"));
        if (own.Fields(0).AsInteger() != 1 || own.Fields(1).AsInteger() != marker
            || own.Fields(2).AsInteger() != marker)
            return fail(QStringLiteral("scratch rows seen: %1 (%2..%3)")
                            .arg(own.Fields(0).AsInteger())
                            .arg(own.Fields(1).AsInteger())
                            .arg(own.Fields(2).AsInteger()));
        own.Close();

        if (!args.value(4).isEmpty() && !waitForFile(folder + QLatin1Char('/') + args.value(4), 120000))
            return fail(QStringLiteral("not released"));
        form->tutar->setText(args.value(3));
        form->kaydetBtn->click();
        if (!errors.isEmpty())
            return fail(errors.join(QLatin1Char('\n')));
        form.reset();
        own.Open(QStringLiteral("SELECT COUNT(*) FROM KASAISLEM"));
        if (own.Fields(0).AsInteger() != 0)
            return fail(QStringLiteral("rows left after the window"));
        return 0;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

namespace {

// A till running the cash-box window in its own process, as the test drives it.
struct CashBoxTill
{
    CashBoxTill(
        const QString& folder, const QString& go, int marker, const QString& amount, const QString& release = QString())
        : process(
            startChild(QStringLiteral("cashBoxWindow"), { folder, go, QString::number(marker), amount, release }, true))
    {
    }
    bool ready() { return waitForLine(*process, "READY", 60000); }
    // The window's opening time, whether "Kaydet" was enabled, and how many errors it showed.
    bool opened(qint64& ms, bool& enabled, int& errors, int wait = 60000)
    {
        QByteArray line;
        if (!waitForLine(*process, "OPENED", wait, &line))
            return false;
        const QList<QByteArray> parts = line.split(' ');
        ms = parts.value(1).toLongLong();
        enabled = parts.value(2) == "1";
        errors = parts.value(3).toInt();
        return true;
    }
    // The child's exit code once it ended within `wait`; -1 when it is still running.
    int finished(int wait = 60000)
    {
        if (!process->waitForFinished(wait))
            return -1;
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
    }
    ~CashBoxTill()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
    std::unique_ptr<QProcess> process;
};

// The cash-box entries posted, as "KASA:TUTAR" in order of amount.
QStringList postedEntries(const LindovaFolder& place)
{
    std::unique_ptr<TLindovaDM> dm(place.connect());
    db::Query q(dm->conn.get());
    q.Open("SELECT KASA, TUTAR FROM TBLKASAHAREKET ORDER BY TUTAR");
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.Fields(0).AsString() + ':' + QString::number(q.Fields(1).AsFloat());
    return out;
}

// No wait is promised: opening a window reads two short lists. The bound leaves room for a busy machine and
// is far below what waiting for another till's window would take (as long as that window stays open).
constexpr qint64 kOpeningBoundMs = 15000;

} // namespace

// Two tills press "Kasa" at the same moment, a few times over: both windows open at once, ready to save,
// and each till sees and posts only its own entry.
TEST(CashBoxOnTwoTills, BothOpenTheWindowAtTheSameMoment)
{
    LindovaFolder place;
    const QString folder = place.folder.path();
    qint64 slowest = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QString go = QStringLiteral("go%1").arg(round);
        CashBoxTill a(folder, go, 100 + round, QStringLiteral("%1,25").arg(10 + round * 2));
        CashBoxTill b(folder, go, 200 + round, QStringLiteral("%1,75").arg(11 + round * 2));
        ASSERT_TRUE(a.ready());
        ASSERT_TRUE(b.ready());
        QFile(folder + QLatin1Char('/') + go).open(QIODevice::WriteOnly);
        for (CashBoxTill* till : { &a, &b }) {
            qint64 ms = -1;
            bool enabled = false;
            int errors = -1;
            ASSERT_TRUE(till->opened(ms, enabled, errors));
            EXPECT_TRUE(enabled);
            EXPECT_EQ(errors, 0);
            EXPECT_LT(ms, kOpeningBoundMs);
            slowest = std::max(slowest, ms);
        }
        EXPECT_EQ(a.finished(), 0);
        EXPECT_EQ(b.finished(), 0);
    }
    std::printf(
        "two tills opening at once, 3 rounds: slowest window opened in %lld ms\n", static_cast<long long>(slowest));
    EXPECT_EQ(postedEntries(place), QStringList({ "1:10.25", "1:11.75", "1:12.25", "1:13.75", "1:14.25", "1:15.75" }));
}

// One till keeps its window open; the other opens, saves and closes its own meanwhile, with no wait.
TEST(CashBoxOnTwoTills, OneOpensWhileTheOtherHoldsItOpen)
{
    LindovaFolder place;
    const QString folder = place.folder.path();
    QFile(folder + QStringLiteral("/go")).open(QIODevice::WriteOnly);
    CashBoxTill holder(folder, QStringLiteral("go"), 100, QStringLiteral("5"), QStringLiteral("release"));
    qint64 ms = -1;
    bool enabled = false;
    int errors = -1;
    ASSERT_TRUE(holder.opened(ms, enabled, errors));
    ASSERT_TRUE(enabled);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CashBoxTill other(folder, QStringLiteral("go"), 200 + i, QString::number(20 + i));
        ASSERT_TRUE(other.opened(ms, enabled, errors));
        EXPECT_TRUE(enabled);
        EXPECT_EQ(errors, 0);
        EXPECT_LT(ms, kOpeningBoundMs);
        EXPECT_EQ(other.finished(), 0) << "done while the first window is still open";
        std::printf("window opened in %lld ms while another till's stays open\n", static_cast<long long>(ms));
    }
    EXPECT_EQ(holder.process->state(), QProcess::Running);
    QFile(folder + QStringLiteral("/release")).open(QIODevice::WriteOnly);
    EXPECT_EQ(holder.finished(), 0);
    EXPECT_EQ(postedEntries(place), QStringList({ "1:5", "1:20", "1:21" }));
}

// The till's two commands: the cash-box entry only on an empty screen, both windows over the till,
// whose message box shows their errors.
TEST(TillAccountCommands, OpenTheWindowsOverTheTill)
{
    const FormatSettings saved = NumberFormat::current();
    RecordingShop shop;
    shop.exec("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, KDV, KDVDAHIL) VALUES(1, 'S1', 'Çay', 20, 1)");
    shop.exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) "
              "VALUES(10, 1, '8690001', 'ADET', 1, 12)");
    TIniReaderWriter ini(shop.place.folder.file("TILL.DAT"));
    PseudoTerminal pole; // the pole display on a line of the test's own, never the machine's COM1
    ini.WriteString("MUSTERIGISTERHGE", "PORT", pole.slavePath());
    auto* till = new TTervoMainForm(shop.dm, 45, ini);
    shop.dm = nullptr; // the till owns the module now
    QStringList shown;
    till->MessageHook = [&](const QString&, const QString& headline, const QString& text, bool question) {
        shown << headline + ": " + text;
        return question;
    };
    till->show();

    // Whatever modal window opens next is handed to `step` (and closed if it is still open).
    QStringList opened;
    auto onModal = [&](const std::function<void(QWidget*)>& step) {
        QTimer::singleShot(0, [&, step] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            opened << modal->metaObject()->className();
            step(modal);
            if (modal->isVisible())
                static_cast<QDialog*>(modal)->reject();
        });
    };

    till->barkod->setText(QStringLiteral("8690001"));
    till->BarcodeEnter();
    ASSERT_TRUE(till->HasLines(false)) << shown.join('\n').toStdString();
    onModal([](QWidget*) {});
    till->KasaIslemiKey();
    QApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty()) << "no cash-box entry with lines on the screen";
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(),
        QStringLiteral("Hatalı İşlem: Ekrandaki İşlem Tamamlanmadan İşlem Yapılamaz\r\r\nKontrol Edip Tekrar Deneyin"));

    till->TemizleKey();
    ASSERT_FALSE(till->HasLines(false));
    shown.clear();
    onModal([&](QWidget* w) {
        auto* form = qobject_cast<TkasaIslemFrm*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->parentWidget(), till);
        form->tutar->setText(QStringLiteral("abc"));
        form->kaydetBtn->click();
    });
    till->KasaIslemiKey();
    EXPECT_EQ(opened, QStringList({ "vz::TkasaIslemFrm" }));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Hatalı Giriş: 'abc' geçerli bir sayı değil.")));

    onModal([&](QWidget* w) {
        auto* form = qobject_cast<TodemeAlForm*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->FCariID, -1);
        EXPECT_TRUE(form->musteriSecBtn->isVisible());
        form->iptalBtn->click();
    });
    till->OdemeAlKey();
    EXPECT_EQ(opened, QStringList({ "vz::TkasaIslemFrm", "vz::TodemeAlForm" }));

    delete till;
    NumberFormat::set(saved);
}

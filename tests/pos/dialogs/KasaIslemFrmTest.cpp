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
#include "widgets/TouchKeyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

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
    int rows() const { return shop.value("SELECT COUNT(*) FROM TBLKASAHAREKET").toInt(); }

    FormatSettings saved;
    RecordingShop shop;
    QStringList errors;
};

} // namespace

TEST_F(KasaIslemFrmTest, EntryWithChosenDeskAndOperationIsPosted)
{
    addDesksAndOperations();
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Yeni Kasa İşlemi"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(scratchTableExists()) << "the scratch table lives as long as the window";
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

    form.reset();
    EXPECT_FALSE(scratchTableExists()) << "dropped with the window";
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
        form->tutar->setText(QString::fromUtf8(c.text));
        form->kaydetBtn->click();
        EXPECT_EQ(form->result(), QDialog::Accepted) << "the window closes all the same";
        if (c.posted < 0) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.first().startsWith(
                QStringLiteral("Hatalı Giriş: '") + QString::fromUtf8(c.text) + QStringLiteral("' geçerli bir sayı")));
            EXPECT_EQ(rows(), count);
            continue;
        }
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

TEST_F(KasaIslemFrmTest, CancelOrAFailedPostingLeavesNoRowAndNoTable)
{
    {
        auto form = open();
        EXPECT_TRUE(scratchTableExists());
        form->tutar->setText(QStringLiteral("10"));
        form->iptalBtn->click();
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
    EXPECT_FALSE(scratchTableExists());
    EXPECT_TRUE(shop.dm->kasaStreams.isEmpty());

    // The window opens again on the same connection.
    shop.dm->failPosting = true;
    {
        auto form = open();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        form->tutar->setText(QStringLiteral("10"));
        form->kaydetBtn->click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Kasa İşlemi Kaydedilemedi: Bağlantı koptu")));
    }
    EXPECT_FALSE(scratchTableExists());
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
        EXPECT_TRUE(scratchTableExists());
    }
    EXPECT_FALSE(scratchTableExists());
    EXPECT_EQ(rows(), 0);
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

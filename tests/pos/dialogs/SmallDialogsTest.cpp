#include "pos/DialogDriver.h"

#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "pos/dialogs/BeklemeyeAlForm.h"
#include "pos/dialogs/BelgeNotuForm.h"
#include "pos/dialogs/MiktarForm.h"
#include "pos/dialogs/ReadTarihForm.h"
#include "pos/report/ReadDizaynNameForm.h"
#include "support/TempFolder.h"
#include "widgets/TouchKeyboard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vz;

namespace {

void pressKeys(TTouchKeyboard& keyb, const QStringList& captions)
{
    for (const QString& caption : captions)
        for (TTouchKeyButton* key : keyb.Keys())
            if (key->Key().Caption == caption) {
                keyb.PressKey(key);
                break;
            }
}

} // namespace

// A person types amounts with the decimal comma, the keypad's "." key types the separator amounts are shown
// with, and a point still reads as one. Anything else is refused in Turkish and the window stays open with
// the entry to correct: text taken for 0 would replace a discount already given.
TEST(SmallDialogs, QuantityReadsEitherDecimalSeparator)
{
    const FormatSettings saved = NumberFormat::current();
    NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    struct Case
    {
        const char* typed;
        bool taken;
        long double value;
    };
    const Case cases[] = { { "12.5", true, 12.5L }, { "12,5", true, 12.5L }, { " 3 ", true, 3 }, { "-2", true, -2 },
        { "0", true, 0 }, { "1.234,5", false, 0 }, { "", false, 0 }, { "abc", false, 0 }, { "1,5x", false, 0 } };
    for (const Case& c : cases) {
        QStringList errors;
        bool openAfter = false;
        QString entryAfter;
        whenShown<TmiktarForm>([&](TmiktarForm& f) {
            f.FErrorBox = [&](const QString&, const QString& text) { errors << text; };
            f.miktarEdit->setText(c.typed);
            f.OnaylaBtn->click();
            openAfter = f.isVisible();
            entryAfter = f.miktarEdit->text();
        });
        long double value = 99;
        EXPECT_EQ(ShowMiktar(nullptr, "İndirim Tutarı", value), c.taken) << c.typed;
        EXPECT_EQ(value, c.taken ? c.value : 99) << c.typed;
        EXPECT_EQ(openAfter, !c.taken) << c.typed;
        EXPECT_EQ(errors.size(), c.taken ? 0 : 1) << c.typed;
        if (!c.taken) {
            EXPECT_EQ(entryAfter, QString::fromUtf8(c.typed)) << c.typed;
            EXPECT_TRUE(errors.value(0).contains(QStringLiteral("İptal"))) << qPrintable(errors.value(0));
        }
    }

    // The keypad types into the entry: 12 keys in 4 rows of 3, the star key shown as ".".
    whenShown<TmiktarForm>([](TmiktarForm& f) {
        EXPECT_EQ(f.windowTitle(), "Satış Fiyatı");
        EXPECT_EQ(f.keyb->Keys().size(), 12);
        EXPECT_EQ(f.keyb->Rows(), 4);
        EXPECT_EQ(f.keyb->Cols(), 3);
        EXPECT_EQ(f.keyb->Keys()[9]->text(), ".");
        pressKeys(*f.keyb, { "1", "2", ".", "7", "5", "Back" });
        EXPECT_EQ(f.miktarEdit->text(), "12,7");
        grabWindow(f, "miktar");
        f.OnaylaBtn->click();
    });
    long double value = 0;
    EXPECT_TRUE(ShowMiktar(nullptr, "Satış Fiyatı", value));
    EXPECT_EQ(value, 12.7L);

    whenShown<TmiktarForm>([](TmiktarForm& f) {
        f.miktarEdit->setText("5");
        f.IptalBtn->click();
    });
    value = 1;
    EXPECT_FALSE(ShowMiktar(nullptr, "Miktar", value));
    EXPECT_EQ(value, 1);
    NumberFormat::set(saved);
}

TEST(SmallDialogs, CancellingTheNoteKeepsTheNote)
{
    QString note = "Eski not";
    whenShown<TBelgeNotuForm>([](TBelgeNotuForm& f) {
        EXPECT_EQ(f.bNotu->text(), "Eski not");
        f.bNotu->clear();
        f.IptalBtn->click();
    });
    EXPECT_FALSE(ShowBelgeNotu(nullptr, note));
    EXPECT_EQ(note, "Eski not");

    whenShown<TBelgeNotuForm>([](TBelgeNotuForm& f) {
        EXPECT_EQ(f.windowTitle(), "Kullanıcı Şifresi");
        f.bNotu->clear();
        pressKeys(*f.keyb, { "K", "A", "P", "I", "Boşluk", "Ş", "İ", "Ğ" });
        grabWindow(f, "belgenotu");
        f.TamamBtn->click();
    });
    EXPECT_TRUE(ShowBelgeNotu(nullptr, note));
    EXPECT_EQ(note, "KAPI ŞİĞ");
}

TEST(SmallDialogs, DateRangeStartsAMonthBack)
{
    const QDate today = QDate::currentDate();
    whenShown<TreadTarihForm>([&](TreadTarihForm& f) {
        EXPECT_EQ(f.windowTitle(), "Tarihleri Girin");
        EXPECT_EQ(f.Tarih1->date(), today.addDays(-30));
        EXPECT_EQ(f.Tarih2->date(), today);
        f.Tarih2->setDate(today.addDays(-1));
        grabWindow(f, "readtarih");
        f.SecBtn->click();
    });
    QDate t1, t2;
    EXPECT_TRUE(ShowReadTarih(nullptr, t1, t2));
    EXPECT_EQ(t1, today.addDays(-30));
    EXPECT_EQ(t2, today.addDays(-1));

    whenShown<TreadTarihForm>([](TreadTarihForm& f) { f.IptalBtn->click(); });
    EXPECT_FALSE(ShowReadTarih(nullptr, t1, t2));
}

// The date window destroyed while shown with a date entry focused (a till closed from outside): the focus moves
// while Qt tears the window down, and the window's own watch of the focus must be gone by then (the undefined
// behaviour sanitizer's build checks what it touches).
TEST(SmallDialogs, DateRangeDestroyedWhileAnEntryHasTheFocus)
{
    auto form = std::make_unique<TreadTarihForm>();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Tarih2->setFocus();
    ASSERT_TRUE(form->Tarih2->hasFocus());
    int focusChanges = 0;
    QObject watcher;
    QObject::connect(qApp, &QApplication::focusChanged, &watcher, [&] { ++focusChanges; });
    form.reset();
    EXPECT_GT(focusChanges, 0) << "the fixture must move the focus while the window is torn down";
}

// The keyboards whose captions are the suite's own speak Turkish: the full keyboards and the date keypad
// delete with "Sil", which deletes the character before the cursor. (The quantity, payment, collection and
// login keypads are designed with "Back" and keep it.)
TEST(SmallDialogs, OwnKeyboardsDeleteInTurkish)
{
    for (const QVector<TTouchKey>& keys : { TTouchKeyboard::QwertyKeys(), TbeklemeyeAlForm::FullKeys() }) {
        QStringList captions;
        for (const TTouchKey& k : keys)
            captions << k.Caption;
        EXPECT_FALSE(captions.contains("Back")) << captions.join(' ').toStdString();
        EXPECT_TRUE(captions.contains("Sil")) << captions.join(' ').toStdString();
        EXPECT_TRUE(captions.contains("Boşluk")) << captions.join(' ').toStdString();
    }
    whenShown<TreadTarihForm>([](TreadTarihForm& f) {
        ASSERT_EQ(f.keyb->Keys().size(), 12);
        EXPECT_EQ(f.keyb->Keys().last()->text(), "Sil");
        EXPECT_EQ(f.keyb->Keys().last()->Key().KeyCode, int(Qt::Key_Backspace));
        f.IptalBtn->click();
    });
    QDate t1, t2;
    EXPECT_FALSE(ShowReadTarih(nullptr, t1, t2));
}

TEST(SmallDialogs, DesignPickerListsTheDesignsOfTheSettings)
{
    TempFolder folder;
    folder.write("VESKORA.DAT",
        "[TERVOFATURADIZAYN]\r\nFatura.fr3=/opt/tervo/Rapor/Fatura.fr3\r\nFis.fr3=/opt/tervo/Rapor/Fis.fr3\r\n"
        "[GENEL]\r\nDEFAUTLTRAPOENAME=Fis.fr3\r\n[USERCOMMANDS]\r\nYAZDIRSEC=F5\r\n");
    TIniReaderWriter settings(folder.file("VESKORA.DAT"));

    whenShown<TreadDizaynNameForm>([](TreadDizaynNameForm& f) {
        EXPECT_EQ(f.windowTitle(), "Dizayn Seçin");
        ASSERT_EQ(f.ListBox1->count(), 2);
        EXPECT_EQ(f.ListBox1->currentItem()->text(), "Fis.fr3");
        EXPECT_EQ(f.cmdSec->shortcut(), QKeySequence(Qt::Key_F5));
        EXPECT_TRUE(f.cmdEkle->shortcut().isEmpty());
        grabWindow(f, "readdizaynname");
        f.cmdSec->trigger();
    });
    EXPECT_EQ(ShowReadDizaynName(nullptr, &settings), "/opt/tervo/Rapor/Fis.fr3");

    // Adding the same file twice lists it twice and stores one key; "Varsayılan" makes it the default.
    const QString design = folder.write("Rapor/Etiket.fr3", "<report/>");
    whenShown<TreadDizaynNameForm>([&](TreadDizaynNameForm& f) {
        f.FChooseFile = [&](QWidget*) { return design; };
        f.EkleBtn->click();
        f.EkleBtn->click();
        EXPECT_EQ(f.ListBox1->count(), 4);
        f.ListBox1->setCurrentRow(3);
        f.VarsayilanCB->setChecked(true);
        f.SecBtn->click();
    });
    EXPECT_EQ(ShowReadDizaynName(nullptr, &settings), design);
    QStringList keys;
    settings.ReadSections("TERVOFATURADIZAYN", keys);
    EXPECT_EQ(keys, QStringList({ "Fatura.fr3", "Fis.fr3", "Etiket.fr3" }));
    EXPECT_EQ(settings.ReadString("GENEL", "DEFAUTLTRAPOENAME", ""), "Etiket.fr3");

    // No name selected: OK with an empty path. Cancel: an empty path.
    whenShown<TreadDizaynNameForm>([](TreadDizaynNameForm& f) {
        f.ListBox1->setCurrentRow(-1);
        f.SecBtn->click();
    });
    EXPECT_EQ(ShowReadDizaynName(nullptr, &settings), "");
    whenShown<TreadDizaynNameForm>([](TreadDizaynNameForm& f) { f.IptalBtn->click(); });
    EXPECT_EQ(ShowReadDizaynName(nullptr, &settings), "");
}

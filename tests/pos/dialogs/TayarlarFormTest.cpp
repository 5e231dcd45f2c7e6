// The settings window offscreen over a temporary settings file: what it shows for missing and
// out-of-list keys, what it writes back, the command-button editor, the quick menu on the small
// edition's database and the data update's refusals.
#include "pos/RecordingLindova.h"

#include "backoffice/VeskoraDataMod.h"
#include "data/IniFile.h"
#include "data/Settings.h"
#include "pos/Startup.h"
#include "pos/dialogs/SettingsKeys.h"
#include "pos/dialogs/TayarlarForm.h"
#include "pos/rules/AdminLogin.h"
#include "support/TempFolder.h"
#include "widgets/GridStyles.h"
#include "widgets/WrappingTabs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// What a control shows, as one text: the list entry ("<none>" without a selection), "1"/"0" for a box.
QString shown(QWidget* w)
{
    // The casts run until one fits, so a null pointer or a control of another type falls through
    // to "?", a text that none of the tables expects.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return QString::number(s->value());
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // The index decides and not the text, so a chosen entry with an empty name stays different
    // from no choice at all.
    if (auto* b = qobject_cast<QComboBox*>(w))
        return b->currentIndex() < 0 ? QStringLiteral("<none>") : b->currentText();
    // Goes through ShortCutToText so that the result has the modifier order of the file instead of
    // the one of QKeySequence::toString.
    if (auto* k = qobject_cast<QKeySequenceEdit*>(w))
        return ShortCutToText(k->keySequence());
    return QStringLiteral("?");
}

// One settings file in its own temporary folder, with lists that collect what a window reports.
// The window keeps a pointer to settings and its hooks capture this object, so a SettingsFile must
// outlive every window it opens; the tests declare it first, which makes it the last one
// destroyed.
struct SettingsFile
{
    // A null text (the default) creates no file at all, which is the case of a first start. An
    // empty but non-null QByteArray would still write an empty file. The body runs after settings
    // was constructed, so the file appears only once the reader already has its path.
    explicit SettingsFile(const QByteArray& text = QByteArray())
    {
        if (!text.isNull())
            folder.write(QStringLiteral("VESKORA.DAT"), text);
    }
    QString path() const { return folder.file(QStringLiteral("VESKORA.DAT")); }
    // Opens a shown window that the caller owns. Without a data module it is the state before a
    // login. The hooks are set before show(), so that anything reported while the window loads
    // lands in the lists as "heading: text".
    std::unique_ptr<TayarlarForm> open(TvzUniversalDataMod* dm = nullptr, bool settingsOnly = false)
    {
        auto form = std::make_unique<TayarlarForm>(dm, &settings, nullptr, settingsOnly);
        form->ErrorBox = [this](const QString& h, const QString& t) { errors << h + ": " + t; };
        form->MessageHook = [this](const QString& h, const QString& t) { messages << h + ": " + t; };
        form->show();
        return form;
    }
    // Must stay above settings: members are initialised in the order of declaration, and path()
    // already needs the folder.
    TempFolder folder;
    TIniReaderWriter settings { path() };
    QStringList errors;
    QStringList messages;
};

// No file is written here, so every value in the table comes from the window's own defaults.
TEST(TayarlarForm, WithoutSettingsFileShowsTheDefaults)
{
    SettingsFile file;
    auto form = file.open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("KVR - Ayarlar"));
    // The expected texts are what the control displays, not what the file would hold: a price
    // group shows as "1. Satış Fiyatı" and is saved as 1, and a tick box shows as "1" or "0".
    const struct
    {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        { "GENEL", "STYLE", "Auric" },
        { "TERVOYETKILER", "DIGITSTYLE", "Classic" },
        { "TERVOGENEL", "FIYATGRUBU", "1. Satış Fiyatı" },
        { "TERVOGENEL", "GRUP", "Alt Grup" },
        { "TERVOGENEL", "ALTGRUP", "Özel Kod 1" },
        { "TERVOGENEL", "FILTRE", "Grup Adı" },
        { "TERVOGENEL", "FILTREDEGER", "TERVO" },
        { "GRIDPANEL", "ALIGN", "Sağda" },
        { "GRIDPANEL", "WIDTH", "120" },
        { "TERVOBUTTON", "WIDTH", "150" },
        { "TERVOBUTTON", "HEIGHT", "64" },
        { "TERVOBUTTON", "GRUPWIDTH", "150" },
        { "TERVOBUTTON", "GRUPHEIGHT", "64" },
        { "TERVOGENEL", "MENUPANELHEIGHT", "200" },
        { "TERVOGENEL", "MENUPANELKLAVYEWIDTH", "200" },
        { "TERVOYETKILER", "RISKGUN", "30" },
        { "TERVOYETKILER", "RISKLIMITI", "1" },
        { "TERVOYETKILER", "OTOTARTIM", "0" },
        { "PARACEKMECESI", "PORT", "COM4" },
        { "PARACEKMECESI", "BAUDRATE", "9600" },
        { "PARACEKMECESI", "DATABIT", "8" },
        { "PARACEKMECESI", "STOPBIT", "1" },
        { "PARACEKMECESI", "KOMUT", "27 7" },
        { "MUSTERIGISTERHGE", "PORT", "COM1" },
        { "MUSTERIGISTERHGE", "BAUD", "9600" },
        { "MUSTERIGISTERHGE", "AKTIF", "0" },
        { "REMOTESERVER", "IP", "127.0.0.1" },
        { "REMOTESERVER", "PORT", "4288" },
        { "REMOTESERVER", "USER", "sa" },
        { "REMOTESERVER", "DATABASE", "ZEDUVAZOZ" },
        { "REMOTESERVER", "SQLPORT", "1433" },
        { "TERVOSERVER", "PORT", "4287" },
        { "TERVOYETKILER", "GRUPLBPOZ", "Üstte" },
        { "TERVOYETKILER", "VISAFIYATGRUBU", "1. Fiyat" },
        { "TERVOGENEL", "PESINCARI", "-1" },
        { "TERVOGENEL", "DEPO", "1" },
        { "TERVOGENEL", "YAZICI", "Standart Windows Yazıcı" },
        { "USERCOMMANDS", "STOPSOUND", "" },
    };
    for (const auto& c : cases) {
        QWidget* control = form->Control(QLatin1String(c.section), QLatin1String(c.key));
        // Stops at the first key without a control, since all later results would only repeat "?".
        ASSERT_NE(control, nullptr) << c.section << " " << c.key;
        EXPECT_EQ(shown(control), QString::fromUtf8(c.expected)) << c.section << " " << c.key;
    }
    // Both password fields have to hide what they hold.
    auto* pw = qobject_cast<QLineEdit*>(form->Control("REMOTESERVER", "PASSWORD"));
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    EXPECT_EQ(qobject_cast<QLineEdit*>(form->Control("DATABASE", "PASSWORD"))->echoMode(), QLineEdit::Password);
}

// Saving writes every key the window edits (also unchanged ones) and leaves every other line alone.
TEST(TayarlarForm, SaveWritesEveryKeyAndKeepsTheRestOfTheFile)
{
    // The text holds three things the window does not edit and must not lose: a comment line, a
    // key of a known section and a whole unknown section. The Turkish letter in the last one also
    // shows that the encoding survives the rewrite.
    SettingsFile file("; shop notes\r\n[DATABASE]\r\nCHECKBELGE=0\r\nSERVER=kasa1\r\n[YABANCI]\r\nANAHTAR=değer\r\n");
    auto form = file.open();
    // The only edit. All other keys are saved from what their controls showed after loading,
    // mostly defaults.
    qobject_cast<QLineEdit*>(form->Control("TERVOGENEL", "FILTREDEGER"))->setText(QStringLiteral("MARKET"));
    form->KaydetBtn->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join("\n").toStdString();

    // Read as raw text, because the settings reader would not reveal a lost comment or changed
    // line ends.
    const QString text = QString::fromUtf8(file.folder.read("VESKORA.DAT"));
    EXPECT_TRUE(text.startsWith("; shop notes")) << text.toStdString();
    EXPECT_TRUE(text.contains("CHECKBELGE=0"));
    EXPECT_TRUE(text.contains("[YABANCI]\r\nANAHTAR=değer"));
    EXPECT_EQ(file.settings.ReadString("DATABASE", "SERVER", "x"), "kasa1");
    EXPECT_EQ(file.settings.ReadString("TERVOGENEL", "FILTREDEGER", "x"), "MARKET");
    // "<missing>" is the default handed to the reader, so it comes back only for an absent key. A
    // key saved with an empty value counts as written.
    QStringList missing;
    for (const TSettingsKey& k : SettingsWindowKeys())
        if (file.settings.ReadString(k.Section, k.Key, "<missing>") == "<missing>")
            missing << k.Section + " " + k.Key;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
    // A missing risk limit shows ticked: once saved, the till reads it as on too.
    EXPECT_TRUE(file.settings.ReadBool("TERVOYETKILER", "RISKLIMITI", false));
    // The default of -5 is a value the window would not save here, so a 1 or 0 proves that the key
    // really stands in the file.
    EXPECT_EQ(file.settings.ReadInteger("TERVOGENEL", "FIYATGRUBU", -5), 1);
    EXPECT_EQ(file.settings.ReadInteger("MUSTERIGISTERHGE", "AKTIF", -5), 0);
    EXPECT_EQ(file.settings.ReadString("REMOTESERVER", "PORT", "x"), "4288");
}

// Compares the whole file byte by byte, so even a cancel that only added defaults or changed the
// line ends would be noticed.
TEST(TayarlarForm, CancelWritesNothing)
{
    SettingsFile file("[TERVOGENEL]\r\nFILTREDEGER=A\r\n");
    auto form = file.open();
    qobject_cast<QLineEdit*>(form->Control("TERVOGENEL", "FILTREDEGER"))->setText(QStringLiteral("B"));
    form->IptalBtn->click();
    EXPECT_EQ(file.folder.read("VESKORA.DAT"), QByteArray("[TERVOGENEL]\r\nFILTREDEGER=A\r\n"));
}

// A number key that holds no number is refused in Turkish before anything is written: the file stays
// byte for byte as it was and the window stays open on the key's page.
TEST(TayarlarForm, NumberKeysThatAreNoNumberAreRefused)
{
    // The port cases sit on the edges: 0 and 65536 are the first values outside 1 to 65535. The
    // others are a sign, an empty field, a space inside the digits, a decimal comma, and
    // 99999999999, which is beyond a 32-bit integer (at most 2147483647).
    const struct
    {
        const char* section;
        const char* key;
        const char* typed;
    } cases[] = {
        { "REMOTESERVER", "SQLPORT", "abc" },
        { "REMOTESERVER", "SQLPORT", "0" },
        { "REMOTESERVER", "SQLPORT", "65536" },
        { "REMOTESERVER", "SQLPORT", "-1433" },
        { "REMOTESERVER", "PORT", "" },
        { "TERVOSERVER", "PORT", "42 87" },
        { "TERVOYETKILER", "RISKGUN", "30,5" },
        { "TERVOYETKILER", "RISKGUN", "99999999999" },
    };
    const QByteArray stored("[REMOTESERVER]\r\nSQLPORT=1500\r\n");
    // Each round has its own file and window, so the error list starts empty and exactly one entry
    // is expected per refused save.
    for (const auto& c : cases) {
        SettingsFile file(stored);
        auto form = file.open();
        auto* edit = qobject_cast<QLineEdit*>(form->Control(c.section, c.key));
        ASSERT_NE(edit, nullptr) << c.key;
        // Starts on the first page, so that the last check of the round sees the refused save
        // itself bring up the page with the faulty key.
        form->pages->setCurrentIndex(0);
        edit->setText(QString::fromUtf8(c.typed));
        form->KaydetBtn->click();
        EXPECT_TRUE(form->isVisible()) << c.key << " " << c.typed;
        ASSERT_EQ(file.errors.size(), 1) << c.key << " " << c.typed;
        // The message quotes the typed text without outer spaces. The empty case therefore looks
        // for a bare pair of quotation marks, and "42 87" keeps its inner space.
        EXPECT_TRUE(file.errors[0].contains(QString("\"%1\"").arg(QString::fromUtf8(c.typed).trimmed())))
            << file.errors[0].toStdString();
        EXPECT_TRUE(file.errors[0].contains("geçerli")) << file.errors[0].toStdString();
        EXPECT_EQ(file.folder.read("VESKORA.DAT"), stored) << c.key << " " << c.typed;
        EXPECT_TRUE(form->pages->currentWidget()->isAncestorOf(edit)) << c.key;
    }
    // A port in range is kept.
    SettingsFile file(stored);
    auto form = file.open();
    // Outer spaces are tolerated: " 1434 " passes the number check and reads back as 1434.
    qobject_cast<QLineEdit*>(form->Control("REMOTESERVER", "SQLPORT"))->setText(" 1434 ");
    form->KaydetBtn->click();
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join("\n").toStdString();
    EXPECT_EQ(file.settings.ReadInteger("REMOTESERVER", "SQLPORT", 0), 1434);
}

// A stored value the window's list does not hold shows no selection and is saved as the "none" of its kind.
TEST(TayarlarForm, OutOfListValues)
{
    // What "none" is saved as depends on the list. The price group counts from 1, so an unknown 7
    // becomes 0; FILTRE and GRUPLBPOZ have 0 as a possible position, so they fall to -1; lists
    // stored by their text fall to an empty text. PESINCARI is an id and keeps 77 even though no
    // list knows it, and a tick box reads 2 as off.
    const struct
    {
        const char* section;
        const char* key;
        const char* stored;
        const char* shownText;
        const char* saved;
    } cases[] = {
        { "TERVOGENEL", "FIYATGRUBU", "3", "3. Satış Fiyatı", "3" },
        { "TERVOGENEL", "FIYATGRUBU", "7", "<none>", "0" },
        { "TERVOGENEL", "FIYATGRUBU", "0", "<none>", "0" },
        { "TERVOGENEL", "FILTRE", "9", "<none>", "-1" },
        { "TERVOGENEL", "FILTRE", "6", "Özel Kod 5", "6" },
        { "TERVOYETKILER", "GRUPLBPOZ", "-2", "<none>", "-1" },
        { "GENEL", "STYLE", "Pembe", "<none>", "" },
        { "GENEL", "STYLE", "Windows10Dark", "Windows10Dark", "Windows10Dark" },
        { "TERVOYETKILER", "VISAFIYATGRUBU", "4", "4. Fİyat", "4" },
        { "MUSTERIGISTERHGE", "AKTIF", "2", "0", "0" },
        { "TERVOGENEL", "PESINCARI", "77", "77", "77" },
        { "TERVO", "FATURAYAZICI", "Olmayan Yazıcı", "<none>", "" },
    };
    for (const auto& c : cases) {
        // The file holds just the one key of the case, so nothing else can influence what the
        // control shows.
        SettingsFile file(QByteArray("[") + c.section + "]\r\n" + c.key + "=" + c.stored + "\r\n");
        auto form = file.open();
        EXPECT_EQ(shown(form->Control(c.section, c.key)), QString::fromUtf8(c.shownText)) << c.key << "=" << c.stored;
        // Saves without the button, so the test is about the conversion of values and not about
        // closing the window.
        form->SaveSettings();
        EXPECT_EQ(file.settings.ReadString(c.section, c.key, "<missing>"), QString::fromUtf8(c.saved))
            << c.key << "=" << c.stored;
    }
}

// "-r" in any letter case is the settings-only mode, whose window has no reports page.
TEST(TayarlarForm, ReportsPageHiddenInSettingsOnlyMode)
{
    // A null argument stands for a start without any. "-rx" is there because the whole argument
    // has to match, not only its beginning.
    const struct
    {
        const char* argument;
        bool hidden;
    } cases[] = { { "-r", true }, { "-R", true }, { "-rx", false }, { nullptr, false } };
    for (const auto& c : cases) {
        SettingsFile file;
        // The first entry is the program's name, as in the argument list of a real start.
        QStringList args = { "vzTervo" };
        if (c.argument)
            args << c.argument;
        auto form = file.open(nullptr, pos::IsSettingsOnly(args));
        const int page = SettingsPages().indexOf("Raporlar");
        // The page still exists under its name in both modes and is merely hidden, so the
        // positions of the other pages do not depend on the mode.
        EXPECT_EQ(form->pages->tabText(page), "Raporlar");
        EXPECT_EQ(!form->pages->isTabVisible(page), c.hidden) << (c.argument ? c.argument : "none");
    }
    // The settings-only mode's own window.
    SettingsFile file;
    // The callback stands in for the login dialog: it fills in name and password and returns true
    // for "OK". The window comes back as a plain QWidget that the caller owns, hence the cast
    // below before its members can be reached.
    std::unique_ptr<QWidget> alone(
        CreateSettingsOnlyForm(nullptr, &file.settings, [](QString& name, QString& password) {
            name = "KORYS";
            password = "QWZ708";
            return true;
        }));
    auto* form = qobject_cast<TayarlarForm*>(alone.get());
    ASSERT_NE(form, nullptr);
    form->show();
    EXPECT_FALSE(form->pages->isTabVisible(SettingsPages().indexOf("Raporlar")));
}

TEST(TayarlarForm, PrinterKindShowsItsButton)
{
    // Of the four printer kinds only 2 brings the COM port button, and only 0 can bring the report
    // design button.
    const struct
    {
        int kind;
        bool comPort;
    } cases[] = { { 0, false }, { 1, false }, { 2, true }, { 3, false } };
    for (const auto& c : cases) {
        SettingsFile file(QByteArray("[TERVOGENEL]\r\nYAZICI=") + QByteArray::number(c.kind) + "\r\n");
        auto form = file.open();
        // isHidden() and not isVisible(): a widget on a page that is not in front is invisible as
        // well, while isHidden() tells whether the button itself was hidden.
        EXPECT_EQ(!form->ComPortBtn->isHidden(), c.comPort) << c.kind;
        // Without a report module (no login yet) there is no design to open.
        EXPECT_TRUE(form->RaporDizaynBtn->isHidden());
        // An empty function is enough, because only its presence makes a design available. Setting
        // it triggers nothing, so YaziciChanged() has to be called to have the buttons worked out
        // again.
        form->DesignReport = [] {};
        form->YaziciChanged();
        EXPECT_EQ(!form->RaporDizaynBtn->isHidden(), c.kind == 0) << c.kind;
    }
}

TEST(TayarlarForm, CommandButtonEditor)
{
    // Only one button has a section in the file, and it lacks keys such as WIDTH and FONT. This
    // way the test sees stored values, defaults for a whole section and defaults for single keys.
    SettingsFile file("[SILBUTTON]\r\nCAPTION=Satır Sil\r\nHOTKEY=Ctrl+Shift+F5\r\nALIGN=1\r\nSIRANO=4\r\n");
    auto form = file.open();
    ASSERT_EQ(form->buttonList->count(), 26);
    // The ampersand has to appear in the list as a plain character, not as a keyboard mnemonic.
    EXPECT_EQ(form->buttonList->item(1)->text(), "Kaydet & Yazdır");
    EXPECT_EQ(form->buttonList->item(24)->text(), "Yönetici Ekranı");
    // The first entry is chosen at showing; a section that does not exist loads its defaults.
    EXPECT_EQ(form->buttonList->currentRow(), 0);
    EXPECT_TRUE(form->btnVisible->isChecked());
    EXPECT_EQ(form->btnWidth->value(), 64);
    EXPECT_EQ(form->btnCaption->text(), "Kaydet");
    EXPECT_EQ(form->btnFont->value(), 12);
    EXPECT_EQ(ShortCutToText(form->btnHotKey->keySequence()), "");
    EXPECT_EQ(form->btnAlign->currentText(), "İşlemler Menüsünde");
    EXPECT_EQ(form->btnSiraNo->value(), 1);

    // Row 2 is the entry whose section is SILBUTTON. Changing the row loads that section into the
    // edit fields.
    form->buttonList->setCurrentRow(2);
    EXPECT_EQ(form->btnCaption->text(), "Satır Sil");
    // Stored as "Ctrl+Shift+F5" and shown with Shift first: the text is parsed into a key sequence
    // and written anew, so the order in the file does not matter.
    EXPECT_EQ(ShortCutToText(form->btnHotKey->keySequence()), "Shift+Ctrl+F5");
    EXPECT_EQ(form->btnAlign->currentIndex(), 1);
    EXPECT_EQ(form->btnSiraNo->value(), 4);

    // Choosing another entry without its "Kaydet" drops the edits.
    form->btnCaption->setText("Boşa");
    // Leaving the row and coming back forces a reload from the file, which still holds the old
    // caption.
    form->buttonList->setCurrentRow(3);
    form->buttonList->setCurrentRow(2);
    EXPECT_EQ(form->btnCaption->text(), "Satır Sil");

    // The order in which the modifiers are combined here has no effect, as they are bits of one
    // value. The text saved below follows the order Shift, Ctrl, Alt.
    form->btnHotKey->setKeySequence(QKeySequence(Qt::ALT | Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    form->btnWidth->setValue(90);
    form->btnVisible->setChecked(false);
    // This is the editor's own save button, distinct from KaydetBtn of the window: it writes the
    // section of the chosen entry at once.
    form->btnKaydet->click();
    EXPECT_EQ(file.settings.ReadString("SILBUTTON", "HOTKEY", ""), "Shift+Ctrl+Alt+D");
    EXPECT_EQ(file.settings.ReadInteger("SILBUTTON", "WIDTH", 0), 90);
    EXPECT_FALSE(file.settings.ReadBool("SILBUTTON", "VISIBLE", true));
    // FONT was neither in the file nor edited, yet it is written with its default of 12, because
    // the editor saves all fields of the button together.
    EXPECT_EQ(file.settings.ReadInteger("SILBUTTON", "FONT", 0), 12);
    EXPECT_EQ(file.settings.ReadString("SILBUTTON", "CAPTION", ""), "Satır Sil");
    // Nothing else was written by the editor.
    EXPECT_EQ(file.settings.ReadString("KAYDETBUTTON", "CAPTION", "<missing>"), "<missing>");
}

// Checks both directions with the same table, so whatever ShortCutToText produces must be read
// back by TextToShortCut as the same keys.
TEST(TayarlarForm, ShortcutTextsInTheStoredOrder)
{
    // The cases cover each pair of modifiers, a key without any, the short names "Del" and "BkSp",
    // and the empty sequence, which is the empty text in both directions.
    const struct
    {
        QKeySequence sequence;
        const char* text;
    } cases[] = {
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), "Shift+Ctrl+A" },
        { QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_F5), "Ctrl+Alt+F5" },
        { QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_1), "Shift+Alt+1" },
        { QKeySequence(Qt::Key_F12), "F12" },
        { QKeySequence(Qt::CTRL | Qt::Key_Delete), "Ctrl+Del" },
        { QKeySequence(Qt::Key_Backspace), "BkSp" },
        { QKeySequence(), "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortCutToText(c.sequence), QString::fromLatin1(c.text));
        EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.text)), c.sequence) << c.text;
    }
    // Texts stored in Qt's own order are read as the same keys.
    EXPECT_EQ(TextToShortCut("Ctrl+Shift+A"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    // A modifier without a key and a word that is no key both give an empty sequence instead of a
    // partial one.
    EXPECT_TRUE(TextToShortCut("Ctrl+").isEmpty());
    EXPECT_TRUE(TextToShortCut("Hiçbiri").isEmpty());
}

// The sender's port and the data update's SQL Server port are two keys: saving the window (which
// writes the sender's PORT) leaves the update on 1433.
TEST(TayarlarForm, DataUpdateUsesItsOwnPortAndTheBuiltInPassword)
{
    // PORT, SQLPORT, USER and PASSWORD are absent on purpose. Saving fills them with what the
    // window shows, and the values read afterwards tell which key each part of the connection
    // comes from.
    SettingsFile file("[REMOTESERVER]\r\nSERVER=10.0.0.5\r\nDATABASE=MERKEZ\r\n");
    auto form = file.open();
    form->SaveSettings();
    EXPECT_EQ(file.settings.ReadString("REMOTESERVER", "PORT", ""), "4288");
    TRemoteServer remote = ReadRemoteServer(file.settings);
    EXPECT_EQ(remote.Port, "1433");
    EXPECT_EQ(remote.Server, "10.0.0.5");
    EXPECT_EQ(remote.User, "sa");
    EXPECT_EQ(remote.Database, "MERKEZ");
    // An empty password in the file (the window writes one) still gives the built-in one.
    EXPECT_EQ(file.settings.ReadString("REMOTESERVER", "PASSWORD", "x"), "");
    // Only that some password is there is checked, not which one.
    EXPECT_FALSE(remote.Password.isEmpty());
    file.settings.WriteString("REMOTESERVER", "PASSWORD", "gizli");
    file.settings.WriteString("REMOTESERVER", "SQLPORT", "1500");
    // The returned structure is a copy of the values at the time of the call, so it has to be read
    // again after the file changed.
    remote = ReadRemoteServer(file.settings);
    EXPECT_EQ(remote.Password, "gizli");
    EXPECT_EQ(remote.Port, "1500");
}

TEST(TayarlarForm, UpdateWithoutLocalModuleSaysSo)
{
    SettingsFile file;
    auto form = file.open();
    bool asked = false;
    // Assigns and returns the same value: the question would be noted and answered with yes.
    form->QuestionHook = [&](const QString&, const QString&) { return asked = true; };
    // Fails the test if it is called at all, which pins the order: the check for a local module
    // comes before any attempt to build the remote one.
    form->CreateRemote = []() -> TvzUniversalDataMod* {
        ADD_FAILURE() << "no remote module without a local one";
        return nullptr;
    };
    form->GuncelleBtn->click();
    EXPECT_FALSE(asked);
    // The refusal comes as a message and not as an error, and the question was not asked before
    // it.
    ASSERT_EQ(file.messages.size(), 1);
    EXPECT_TRUE(file.messages.first().startsWith("Yerel Veritabanı Yok"));
    EXPECT_TRUE(form->isVisible());
}

// A remote back office that cannot be reached: the error is shown and the window comes back.
class UnreachableRemote : public TvzVeskoraDataMod
{
public:
    // Notes the connection values before it throws, because the caller has to have set these
    // fields by the time it connects. The exception then takes the path of a real failed
    // connection.
    void ConnectToDB() override
    {
        seenPort = FPort;
        seen << QStringList { FServer, FPort, FUser, FPassword, FDatabaseName, FFirmaAdi, FDonemAdi }.join('|');
        throw vz::Error(QStringLiteral("Sunucuya bağlanılamadı"));
    }
    // Static because the window creates the module inside the click and the test has no access to
    // that object. The values outlive a single test, so a test that compares the whole list must
    // clear it first.
    static inline QString seenPort;
    static inline QStringList seen; // what each connection was given, one text per attempt

protected:
    using TvzVeskoraDataMod::TvzVeskoraDataMod;
    // Create is a member of this base and builds the object, so it needs access to the
    // constructors declared here.
    friend class vz::TvzUniversalDataMod;
};

TEST(TayarlarForm, FailedUpdateConnectionRestoresTheWindow)
{
    // Declared before the window, so the local data module lives longer than the form that uses
    // it.
    RecordingShop shop;
    SettingsFile file;
    auto form = file.open(shop.dm);
    QStringList questions;
    form->QuestionHook = [&](const QString& h, const QString& t) {
        questions << h + "|" + t;
        return true;
    };
    // Returns a fresh module on each call, as every click on the update button asks for one.
    form->CreateRemote = [] { return TvzUniversalDataMod::Create<UnreachableRemote>(); };
    form->GuncelleBtn->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(), "Dikkat!!!!!|Veri Güncellemesi Yapılacak.\nEmin misiniz?\n\n\r\n");
    // The file has no SQLPORT, so the default reached the module.
    EXPECT_EQ(UnreachableRemote::seenPort, "1433");
    EXPECT_TRUE(form->isVisible());
    // The panel shown during the update has to be gone after a failure too, otherwise the window
    // would stay covered.
    EXPECT_EQ(form->FUpdatePanel, nullptr);
    ASSERT_EQ(file.errors.size(), 1) << file.errors.join("\n").toStdString();
    EXPECT_TRUE(file.errors.first().contains("Sunucuya bağlanılamadı"));

    // "Hayır" starts nothing.
    questions.clear();
    file.errors.clear();
    // CreateRemote is still the unreachable one. If the answer "no" were ignored, the connection
    // would throw and leave an error, so an empty list proves that nothing was started.
    form->QuestionHook = [&](const QString&, const QString&) { return false; };
    form->GuncelleBtn->click();
    EXPECT_TRUE(file.errors.isEmpty());
}

// The data update connects with the remote server's keys as the file holds them when it starts: every
// key reaches the module, and a database name changed since the last update is the one used.
TEST(TayarlarForm, DataUpdateConnectsWithTheRemoteServerAsSet)
{
    RecordingShop shop;
    // Every key has a value different from its default, so a key that did not reach the module
    // would show up in the compared text.
    SettingsFile file("[REMOTESERVER]\r\nSERVER=10.0.0.5\r\nSQLPORT=1500\r\nUSER=kvr\r\nPASSWORD=gizli\r\n"
                      "DATABASE=MERKEZ\r\nFIRMAADI=Merkez Ltd\r\nDONEMADI=2026\r\n");
    auto form = file.open(shop.dm);
    form->QuestionHook = [](const QString&, const QString&) { return true; };
    form->CreateRemote = [] { return TvzUniversalDataMod::Create<UnreachableRemote>(); };
    // Removes what earlier tests in the same process left in the static list.
    UnreachableRemote::seen.clear();
    form->GuncelleBtn->click();
    // Goes directly into the file, while the controls of the open window still show the old names.
    // The second update can only see the change if it reads the file again when it starts.
    file.settings.WriteString("REMOTESERVER", "DATABASE", "SUBE2");
    file.settings.WriteString("REMOTESERVER", "FIRMAADI", "Şube İki");
    form->GuncelleBtn->click();
    // One text per click, in the order server, port, user, password, database, company and period.
    // The first five keys are unchanged except for the database.
    EXPECT_EQ(UnreachableRemote::seen,
        QStringList(
            { "10.0.0.5|1500|kvr|gizli|MERKEZ|Merkez Ltd|2026", "10.0.0.5|1500|kvr|gizli|SUBE2|Şube İki|2026" }));
    EXPECT_EQ(file.errors.size(), 2);
}

// The master data of the remote back office reach the till's database; the window comes back.
TEST(TayarlarForm, DataUpdateCopiesIntoTheLocalDatabase)
{
    RecordingShop shop;
    // A second database in its own folder plays the back office, separate from the till's.
    LindovaFolder remoteFolder;
    {
        // The block ends this connection before the update opens the same folder through a module
        // of its own.
        std::unique_ptr<TLindovaDM> remote(remoteFolder.connect());
        remote->conn->ExecSQL("INSERT INTO TBLBANKALAR (KARTNO, BANKAKODU, BANKAADI, DELETED) VALUES (40, 'MRK', "
                              "'MERKEZ BANKASI', 0)");
        remote->conn->Close();
    }
    SettingsFile file("[REMOTESERVER]\r\nDATABASE=MERKEZ\r\n");
    auto form = file.open(shop.dm);
    form->QuestionHook = [](const QString&, const QString&) { return true; };
    // Captures the folder by reference, which holds because remoteFolder was declared before the
    // form and so outlives it.
    form->CreateRemote = [&] { return TvzUniversalDataMod::Create<TLindovaDM>(nullptr, remoteFolder.folder.path()); };
    form->GuncelleBtn->click();
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join("\n").toStdString();
    // Asked through the till's own connection, so the row with number 40 must have been copied and
    // not merely read from the remote side.
    EXPECT_EQ(shop.value("SELECT BANKAADI FROM TBLBANKALAR WHERE KARTNO = 40").toString(), "MERKEZ BANKASI");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->FUpdatePanel, nullptr);
}

TEST(TayarlarForm, QuickMenuAddAndDeleteOnTheDatabase)
{
    RecordingShop shop;
    // The item belongs to group TERVO and the unit below refers to it by STOKID 501. The quick
    // menu stores the unit's number, 1501, and not the item's.
    shop.exec("INSERT INTO TBLSTOKLAR (KARTNO, STOKKODU, CINSI, GRUPADI, KDV, KDVDAHIL) "
              "VALUES (501, 'S501', 'ELMA', 'TERVO', 20, 1)");
    shop.exec("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI, SATISFIYATI1, CARPAN) "
              "VALUES (1501, 501, '869', 'KG', 12.5, 1)");
    // The till's product filter: the quick menu lists the items of its group.
    SettingsFile file("[TERVOGENEL]\r\nFILTRE=1\r\nFILTREDEGER=TERVO\r\n");
    auto form = file.open(shop.dm);
    // The database may already bring entries of its own, so the test compares against the count at
    // the start instead of zero.
    const int before = form->hizliMenuModel->rowCount();
    // Replaces the picking dialog: it hands back the number of the unit, and true means that one
    // was chosen.
    form->PickUnit = [](QVariant& unit) {
        unit = 1501;
        return true;
    };
    form->EkleBtn->click();
    ASSERT_TRUE(file.errors.isEmpty()) << file.errors.join("\n").toStdString();
    EXPECT_EQ(shop.value("SELECT COUNT(*) FROM TBLTERVOHIZLIMENU WHERE BIRIMID = 1501").toInt(), 1);
    ASSERT_EQ(form->hizliMenuModel->rowCount(), before + 1);
    // Finds the new entry by its name, so the test does not depend on where the list sorts it.
    int row = -1;
    for (int r = 0; r < form->hizliMenuModel->rowCount(); ++r)
        if (form->hizliMenuModel->item(r, 1)->text() == "ELMA")
            row = r;
    ASSERT_GE(row, 0);
    // The price 12.5 is shown with a decimal comma and two places.
    EXPECT_EQ(form->hizliMenuModel->item(row, 3)->text(), "12,50");
    // The delete button works on the current row, so the entry has to be selected first.
    form->hizliMenuView->setCurrentIndex(form->hizliMenuModel->index(row, 0));

    QString asked;
    form->QuestionHook = [&](const QString& h, const QString& t) {
        asked = h + "|" + t;
        // The first answer is no: the question must name the item, and the row must still be in
        // the table afterwards.
        return false;
    };
    form->SilBtn->click();
    EXPECT_EQ(asked, "Dikkat!!!!!|ELMA\r\nSilinecektir.\nEmin misiniz?\n\n\r\n");
    EXPECT_EQ(shop.value("SELECT COUNT(*) FROM TBLTERVOHIZLIMENU WHERE BIRIMID = 1501").toInt(), 1);

    form->QuestionHook = [](const QString&, const QString&) { return true; };
    form->SilBtn->click();
    EXPECT_EQ(shop.value("SELECT COUNT(*) FROM TBLTERVOHIZLIMENU WHERE BIRIMID = 1501").toInt(), 0);
    // The list is refreshed after the deletion too, not only the table.
    EXPECT_EQ(form->hizliMenuModel->rowCount(), before);
}

TEST(TayarlarForm, LookupsShowTheModuleListsAndKeepAStoredId)
{
    RecordingShop shop;
    // The two ids cover both cases: person 1 is in the module's list, bank 99 is not.
    SettingsFile file("[TERVOGENEL]\r\nPERSONEL=1\r\nBANKA=99\r\n");
    auto form = file.open(shop.dm);
    auto* personel = qobject_cast<QComboBox*>(form->Control("TERVOGENEL", "PERSONEL"));
    EXPECT_GT(personel->count(), 0);
    // The id travels as the entry's data while the entry shows the name, which is why the next
    // check wants a text other than "1".
    EXPECT_EQ(personel->currentData().toInt(), 1);
    EXPECT_NE(personel->currentText(), "1") << file.errors.join("\n").toStdString();
    auto* banka = qobject_cast<QComboBox*>(form->Control("TERVOGENEL", "BANKA"));
    // An id without a match is shown as the bare number. Were it shown as no selection, the save
    // below would replace the stored 99.
    EXPECT_EQ(banka->currentText(), "99");
    form->SaveSettings();
    EXPECT_EQ(file.settings.ReadInteger("TERVOGENEL", "BANKA", 0), 99);
    EXPECT_EQ(file.settings.ReadInteger("TERVOGENEL", "PERSONEL", 0), 1);
}

// The settings-only mode asks for the administrator before it shows anything.
TEST(TayarlarForm, SettingsOnlyModeAsksTheAdministrator)
{
    SettingsFile file;
    QStringList errors;
    TErrorBox box = [&](const QString& h, const QString&) { errors << h; };
    // The first case is accepted although both texts are in lower case, so letter case is ignored.
    // Then come a wrong password, a wrong name and a dialog that was closed without an answer.
    const struct
    {
        bool given;
        const char* name;
        const char* password;
        bool opens;
    } cases[] = { { true, "korys", "qwz708", true }, { true, "KORYS", "yanlış", false },
        { true, "başka", "QWZ708", false }, { false, "", "", false } };
    for (const auto& c : cases) {
        errors.clear();
        std::unique_ptr<QWidget> form(CreateSettingsOnlyForm(
            nullptr, &file.settings,
            [&](QString& name, QString& password) {
                name = QString::fromUtf8(c.name);
                password = QString::fromUtf8(c.password);
                return c.given;
            },
            box));
        // A refused or cancelled login gives a null pointer and no window.
        EXPECT_EQ(form != nullptr, c.opens) << c.name << "/" << c.password;
        // Only a wrong login is reported. Someone who cancels the dialog gets no error.
        EXPECT_EQ(errors.size(), c.given && !c.opens ? 1 : 0) << c.name;
    }
}

} // namespace

namespace {

// The till's product grid as the till hands it to the settings window, with the grid layouts kept in the
// test's folder.
struct TillGrid
{
    explicit TillGrid(const TempFolder& folder)
        : styleFile(folder.file("Styles/Style.Ini"))
    {
        // Applies to the whole process and lasts until the next call, so each TillGrid redirects
        // the user's INI files to its own folder. Without it the tests would read and write the
        // real settings of the user who runs them. layouts() has to be called after this.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        view.setModel(&model);
        TGridStyleSheet gece;
        gece.Caption = "Gece";
        gece.Look(TGridPart::Content).Color = QColor("#203040");
        // Becomes 1, since position 0 is the program's own look that every repository starts with.
        // "Gündüz" follows as 2.
        inUse = styles.Add(gece);
        TGridStyleSheet gunduz;
        gunduz.Caption = "Gündüz";
        styles.Add(gunduz);
        styles.SetInUse(inUse);
    }
    void handTo(TayarlarForm& form) { form.SetTillGrid(&styles, view.horizontalHeader(), styleFile); }
    // Opens the layouts anew at each call, so a test sees what is stored at that moment and not
    // the state of an earlier object.
    static QSettings layouts() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "VESKORA", "TERVO"); }

    QStandardItemModel model { 2, 4 };
    QTableView view;
    TGridStyleRepository styles;
    int inUse = -1;
    QString styleFile;
};

// "Düzen Sakla": the sheets with the name of the one in use, then the grid's layout in a group made anew.
TEST(TayarlarForm, DuzenSaklaKeepsTheSheetsAndTheGridLayout)
{
    SettingsFile file;
    TillGrid grid(file.folder);
    {
        // The block matters: the destructor writes the values out before the window works on the
        // same file. One key lies in the group to be replaced and one in the group of another
        // grid.
        QSettings old = TillGrid::layouts();
        old.setValue("GRID/eski", 1);
        old.setValue("TOPLUSTOKGRID/header", QByteArray("toplu"));
    }
    // An unusual width that a fresh grid would not have by chance. It is set before the click
    // because the layout is taken from the header at that time.
    grid.view.setColumnWidth(2, 177);
    auto form = file.open();
    grid.handTo(*form);
    form->DuzenSaklaBtn->click();
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join("\n").toStdString();

    EXPECT_EQ(IniFile(grid.styleFile).readString("TervoMainForm", "StyleNames", QString()), "Gece");
    TGridStyleRepository read;
    // Loads into an empty repository. Two sheets come back, as the program's own look at position
    // 0 is not counted, and they take the same positions 1 and 2 as in the original.
    ASSERT_EQ(read.LoadFromFile(grid.styleFile), 2);
    EXPECT_EQ(read.Sheet(1), grid.styles.Sheet(1));
    EXPECT_EQ(read.Sheet(2), grid.styles.Sheet(2));

    QSettings layouts = TillGrid::layouts();
    // The old key of the group is gone while the neighbouring group keeps its value, so only GRID
    // was cleared.
    EXPECT_FALSE(layouts.contains("GRID/eski"));
    EXPECT_EQ(layouts.value("TOPLUSTOKGRID/header").toByteArray(), QByteArray("toplu"));
    // A second grid with the same number of columns shows that the stored layout can be applied to
    // another header, as at the next start of the till.
    QTableView next;
    QStandardItemModel nextModel(2, 4);
    next.setModel(&nextModel);
    ASSERT_TRUE(RestoreGridLayout(next.horizontalHeader(), "GRID"));
    EXPECT_EQ(next.columnWidth(2), 177);

    // A grid on its own look keeps the layout only; the style file stays as it was.
    const QByteArray kept = file.folder.read("Styles/Style.Ini");
    grid.styles.SetInUse(-1);
    grid.view.setColumnWidth(2, 99);
    form->DuzenSaklaBtn->click();
    EXPECT_EQ(file.folder.read("Styles/Style.Ini"), kept);
    ASSERT_TRUE(RestoreGridLayout(next.horizontalHeader(), "GRID"));
    EXPECT_EQ(next.columnWidth(2), 99);
}

// "Stil Düzenle" works on the sheet in use; a grid on its own look gets a sheet of its own.
TEST(TayarlarForm, StilDuzenleEditsTheSheetInUse)
{
    SettingsFile file;
    TillGrid grid(file.folder);
    auto form = file.open();
    grid.handTo(*form);
    QStringList edited;
    bool confirm = false;
    // Changes the sheet before it answers, even when the answer is no. The colour missing after
    // the cancel therefore shows that the hook works on a copy which is taken over only on true.
    form->EditStyleSheet = [&](TGridStyleSheet& sheet) {
        edited << sheet.Caption;
        sheet.Look(TGridPart::Header).Color = QColor("#ff8000");
        return confirm;
    };
    form->StilDuzenleBtn->click();
    EXPECT_FALSE(grid.styles.Sheet(grid.inUse).Look(TGridPart::Header).Color.isValid()); // cancelled
    confirm = true;
    form->StilDuzenleBtn->click();
    EXPECT_EQ(grid.styles.Sheet(grid.inUse).Look(TGridPart::Header).Color, QColor("#ff8000"));
    EXPECT_EQ(grid.styles.Sheet(grid.inUse).Look(TGridPart::Content).Color, QColor("#203040"));
    // Still the program's own look and the two added sheets: editing a sheet in use replaces it
    // and adds none.
    EXPECT_EQ(grid.styles.Count(), 3);

    // With -1 no sheet is in use. Cancelling in that state must leave neither a new sheet nor a
    // changed selection behind.
    grid.styles.SetInUse(-1);
    confirm = false;
    form->StilDuzenleBtn->click();
    EXPECT_EQ(grid.styles.Count(), 3);
    EXPECT_EQ(grid.styles.InUse(), -1);
    confirm = true;
    form->StilDuzenleBtn->click();
    ASSERT_EQ(grid.styles.Count(), 4);
    // The new sheet goes to the end, at position 3, and is put in use right away.
    EXPECT_EQ(grid.styles.InUse(), 3);
    EXPECT_EQ(grid.styles.Sheet(3).Caption, QStringLiteral("Ürünler Listesi"));
    EXPECT_EQ(grid.styles.Sheet(0), TGridStyleRepository().Sheet(0)); // the program's own look stays
    EXPECT_EQ(edited, QStringList({ "Gece", "Gece", "Ürünler Listesi", "Ürünler Listesi" }));

    // The till finds the sheet by its name: an empty name or one another sheet has is made its own.
    const struct
    {
        const char* typed;
        int inUse;
        const char* kept;
    } names[] = {
        { "gündüz", 3, "gündüz 2" },
        { "  ", 3, "Ürünler Listesi" },
        { "Gece", 1, "Gece" },
        { "Ürünler Listesi", -1, "Ürünler Listesi 2" },
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.typed);
        grid.styles.SetInUse(n.inUse);
        form->EditStyleSheet = [&](TGridStyleSheet& sheet) {
            sheet.Caption = QString::fromUtf8(n.typed);
            return true;
        };
        form->StilDuzenleBtn->click();
        // With -1 the edit has to create a sheet and put it in use first, so the pointer is
        // checked before the caption is read.
        ASSERT_NE(grid.styles.SheetInUse(), nullptr);
        EXPECT_EQ(grid.styles.SheetInUse()->Caption, QString::fromUtf8(n.kept));
    }
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join("\n").toStdString();
}

// "Kaydet" writes the grid's sheets too; a style file that cannot be written is shown, and the keys are
// written all the same.
TEST(TayarlarForm, SaveWritesTheGridSheetsFirst)
{
    SettingsFile file;
    TillGrid grid(file.folder);
    auto form = file.open();
    grid.handTo(*form);
    form->KaydetBtn->click();
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join("\n").toStdString();
    EXPECT_EQ(IniFile(grid.styleFile).readString("TervoMainForm", "StyleNames", QString()), "Gece");
    EXPECT_EQ(file.settings.ReadString("REMOTESERVER", "PORT", "x"), "4288");

    SettingsFile blocked;
    // A plain file named "Styles" takes the place of the folder, so Styles/Style.Ini cannot be
    // created. This fails in the same way on every platform and needs no file permissions.
    blocked.folder.write("Styles", "a file where the folder should be");
    TillGrid other(blocked.folder);
    auto second = blocked.open();
    other.handTo(*second);
    second->KaydetBtn->click();
    ASSERT_EQ(blocked.errors.size(), 1);
    EXPECT_TRUE(blocked.errors.first().contains("Grid stil dosyası yazılamadı"))
        << blocked.errors.first().toStdString();
    // The failed style file keeps the window open, in contrast to a complete save, although the
    // keys below have already reached the settings file.
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(blocked.settings.ReadString("REMOTESERVER", "PORT", "x"), "4288");
}

// Alone ("-r") the window has no till grid to work on: both keys and "Kaydet" leave the grid files alone.
TEST(TayarlarForm, GridButtonsChangeNothingInSettingsOnlyMode)
{
    SettingsFile file;
    TillGrid grid(file.folder);
    auto form = file.open(nullptr, true);
    // The grid is handed over all the same, so it is the mode that keeps the buttons from working
    // and not a missing grid.
    grid.handTo(*form);
    int edits = 0;
    // Would count the call and rename the sheet, so both a started and an adopted edit would be
    // noticed.
    form->EditStyleSheet = [&](TGridStyleSheet& sheet) {
        ++edits;
        sheet.Caption = "Değişti";
        return true;
    };
    form->StilDuzenleBtn->click();
    form->DuzenSaklaBtn->click();
    form->KaydetBtn->click();
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(grid.styles.Sheet(grid.inUse).Caption, "Gece");
    EXPECT_FALSE(QFileInfo::exists(grid.styleFile));
    EXPECT_TRUE(TillGrid::layouts().allKeys().isEmpty());
    EXPECT_EQ(file.settings.ReadString("REMOTESERVER", "PORT", "x"), "4288"); // the keys themselves are saved
}

} // namespace

// At 1280x800 no page hides behind the tab bar's arrows: every page's name is a whole button in sight.
TEST(TayarlarForm, EveryPageNameIsInSight)
{
    // The smaller size makes the demand stricter than the screen of the till: there is less width
    // for the same names.
    for (const QSize size : { QSize(1000, 700), QSize(1280, 800) }) {
        SettingsFile file;
        auto form = file.open();
        form->resize(size);
        // The new size takes effect on the buttons only once the pending layout events have run.
        // Measured earlier, they would still have their old places.
        QApplication::processEvents();
        ASSERT_TRUE(form->pageTabs);
        for (int i = 0; i < SettingsPages().size(); ++i) {
            QAbstractButton* b = form->pageTabs->Button(i);
            ASSERT_TRUE(b);
            EXPECT_TRUE(b->isVisible()) << i;
            EXPECT_EQ(b->text(), SettingsPages().at(i).trimmed());
            // The button's corner is converted to the window's coordinates, as its own position
            // refers to its direct parent. The whole rectangle has to lie inside, so a button cut
            // off at the edge fails too.
            EXPECT_TRUE(form->rect().contains(QRect(b->mapTo(form.get(), QPoint(0, 0)), b->size()))) << i;
            // A button narrower than its size hint would have its text clipped, even if it lies
            // fully inside the window.
            EXPECT_GE(b->width(), b->sizeHint().width()) << i;
        }
        // The buttons share their numbering with the pages, so a click on one must bring up the
        // page with the same index.
        form->pageTabs->Button(SettingsPages().indexOf(QString::fromUtf8("Uzak Sunucu")))->click();
        EXPECT_EQ(form->pages->currentIndex(), SettingsPages().indexOf(QString::fromUtf8("Uzak Sunucu")));
    }
    // The settings-only mode has no reports page, and no button for it.
    SettingsFile file;
    auto form = file.open(nullptr, true);
    QApplication::processEvents();
    // The button can still be asked for by its index and is only invisible, which keeps the
    // numbering the same in both modes.
    EXPECT_FALSE(form->pageTabs->Button(SettingsPages().indexOf("Raporlar"))->isVisible());
}

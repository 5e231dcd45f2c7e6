// The COM-port settings window and the administrator password window offscreen.
#include "pos/DialogDriver.h"

#include "data/Settings.h"
#include "pos/dialogs/AdminPassForm.h"
#include "pos/dialogs/ComPortSettingsFrm.h"
#include "pos/rules/AdminLogin.h"
#include "support/TempFolder.h"
#include "widgets/TouchKeyboard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// Starts from a settings file that does not exist yet, so the values shown are the built-in
// defaults. Confirming stores them all, including the ones nobody touched.
TEST(ComPortSettings, DefaultsAreShownAndWrittenOnTamam)
{
    TempFolder folder;
    TIniReaderWriter settings(folder.file("VESKORA.DAT"));
    TcomPortSettingsFrm form(&settings);
    form.show();
    EXPECT_EQ(form.windowTitle(), "COM Port Ayarları");
    EXPECT_EQ(form.pages->currentIndex(), 0);
    const QStringList tabs = { form.pages->tabText(0), form.pages->tabText(1), form.pages->tabText(2) };
    EXPECT_EQ(tabs, QStringList({ "Port Ayarları", "Belge Üst Başlık", "Belge Alt Başlık" }));
    EXPECT_EQ(form.Box("PORTNAME")->text(), "COM4");
    EXPECT_EQ(form.Box("BAUDRATE")->text(), "19200");
    EXPECT_EQ(form.Box("DATABIT")->text(), "8");
    EXPECT_EQ(form.Box("STOPBIT")->text(), "1");
    EXPECT_EQ(form.Box("USTBASLIK1")->text(), "");
    form.Box("USTBASLIK5")->setText("TEŞEKKÜRLER");
    form.TamamBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(settings.ReadString("COMPORT", "PORTNAME", ""), "COM4");
    EXPECT_EQ(settings.ReadString("COMPORT", "BAUDRATE", ""), "19200");
    // The fallback text tells an empty value that was stored from a key that was never written;
    // with an empty fallback both would look alike.
    EXPECT_EQ(settings.ReadString("COMPORT", "ALTBASLIK3", "<missing>"), "");
    EXPECT_EQ(settings.ReadString("COMPORT", "USTBASLIK5", ""), "TEŞEKKÜRLER");

    // Shown again from the same key; "İptal" writes nothing.
    TcomPortSettingsFrm again(&settings);
    again.show();
    EXPECT_EQ(again.Box("USTBASLIK5")->text(), "TEŞEKKÜRLER");
    EXPECT_EQ(again.Box("ALTBASLIK5")->text(), "");
    again.Box("PORTNAME")->setText("COM9");
    again.IptalBtn->click();
    // Still the value of the first window, so the COM9 typed before cancelling was dropped.
    EXPECT_EQ(settings.ReadString("COMPORT", "PORTNAME", ""), "COM4");
}

TEST(AdminPassword, TamamGivesBothTextsAndCancelGivesNone)
{
    // Both start with old text, so the checks below show that it is replaced on confirming.
    QString name = "eski", password = "eski";
    // The step is handed over before AskAdminPassword is called, since it has to act while that
    // call has the window open.
    whenShown<TadminPassForm>([](TadminPassForm& f) {
        EXPECT_EQ(f.windowTitle(), "Kullanıcı Şifresi");
        EXPECT_EQ(f.passEdit->echoMode(), QLineEdit::Password);
        // The touch keyboard types into the name box first.
        for (TTouchKeyButton* key : f.keyb->Keys())
            if (key->Key().Caption == "K")
                f.keyb->PressKey(key);
        f.passEdit->setFocus();
        f.passEdit->setText("qwz708");
        f.TamamBtn->click();
    });
    EXPECT_TRUE(AskAdminPassword(name, password));
    // Compared in upper case, so the test does not depend on which case the key types.
    EXPECT_EQ(name.toUpper(), "K");
    EXPECT_EQ(password, "qwz708");

    // The cancel button and the window's close box must end alike: the call returns false, and
    // neither the typed texts nor the old ones survive.
    for (bool closeBox : { false, true }) {
        // Set again in each round, because the first one leaves both strings empty and the second
        // would then prove nothing.
        name = "eski";
        password = "eski";
        whenShown<TadminPassForm>([closeBox](TadminPassForm& f) {
            f.nameEdit->setText("KORYS");
            f.passEdit->setText("QWZ708");
            if (closeBox)
                f.close();
            else
                f.IptalBtn->click();
        });
        EXPECT_FALSE(AskAdminPassword(name, password));
        EXPECT_TRUE(name.isEmpty());
        EXPECT_TRUE(password.isEmpty());
    }
}

} // namespace

namespace {

// "vzTervo -y": the present administrator pair, then the new one twice. Only a whole, matching answer
// changes what opens the settings; the old pair then no longer does, and the file never holds the
// password itself.
TEST(AdminLoginChange, OnlyTheAdministratorSetsANewPairTypedTwice)
{
    // One canned answer to a login question; given is false when the person cancels.
    struct Login
    {
        bool given;
        const char* name;
        const char* password;
    };
    const Login present = { true, "korys", "qwz708" };
    const Login fresh = { true, "Patron", "Yeni Şifre 9" };
    const struct
    {
        const char* label;
        // In the order asked: present pair, new pair, new pair again. Each case lists three
        // answers even if the change should stop earlier, so a surplus question is answered and
        // does not run off the list.
        QList<Login> answers;
        bool stored;
        const char* told; // part of the error text, empty when none
    } cases[] = {
        { "the new pair typed twice", { present, fresh, { true, "PATRON", "yeni şifre 9" } }, true, "" },
        { "a wrong present password", { { true, "KORYS", "QWZ709" }, fresh, fresh }, false, "Yanlıştır" },
        { "the present pair cancelled", { { false, "", "" }, fresh, fresh }, false, "" },
        { "an empty new password", { present, { true, "Patron", "" }, fresh }, false, "boş olamaz" },
        { "an empty new name", { present, { true, "  ", "x" }, fresh }, false, "boş olamaz" },
        { "the second typing differs", { present, fresh, { true, "Patron", "Yeni Şifre 8" } }, false, "aynı değil" },
        { "the second typing cancelled", { present, fresh, { false, "", "" } }, false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, so a pair stored by one case cannot open the settings in the
        // next.
        TempFolder folder;
        TIniReaderWriter settings(folder.file("VESKORA.DAT"));
        int asked = 0;
        QStringList captions;
        const TAskLogin ask = [&](const QString& caption, QString& name, QString& password) {
            captions << caption;
            // Counts the questions as it answers them, so each call gets the next entry of the
            // case.
            const Login& l = c.answers.at(asked++);
            name = QString::fromUtf8(l.name);
            password = QString::fromUtf8(l.password);
            return l.given;
        };
        QStringList errors;
        QStringList told;
        const bool stored = ChangeAdminLogin(
            &settings, ask, [&](const QString& h, const QString& t) { errors << h + ": " + t; },
            [&](const QString& t) { told << t; });
        EXPECT_EQ(stored, c.stored);
        // The success message comes exactly once when the pair was stored and not at all
        // otherwise.
        EXPECT_EQ(told.size(), c.stored ? 1 : 0);
        EXPECT_EQ(captions.value(0), "Kullanıcı Şifresi");
        // Wrong or unusable input is explained by one error, whereas a cancelled question ends the
        // change silently.
        if (*c.told) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.first().contains(QString::fromUtf8(c.told))) << errors.first().toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        }
        // Exactly one of the two pairs may work after each case: the new one if it was stored,
        // else the present one. Both are tried in a different letter case than they were typed, as
        // the comparison must ignore case, also for the Turkish letter.
        EXPECT_EQ(pos::IsAdminLogin("KORYS", "QWZ708", &settings), !c.stored);
        EXPECT_EQ(pos::IsAdminLogin("patron", "yeni şifre 9", &settings), c.stored);
        // Searches the whole file without regard to case, so a copy stored in upper or lower case
        // would be found as well.
        EXPECT_FALSE(QString::fromUtf8(folder.read("VESKORA.DAT")).contains("Şifre 9", Qt::CaseInsensitive));
    }
}

} // namespace

// The COM-port settings window and the administrator password window offscreen.
#include "pos/DialogDriver.h"

#include "data/Settings.h"
#include "pos/dialogs/AdminPassForm.h"
#include "pos/dialogs/ComPortSettingsFrm.h"
#include "support/TempFolder.h"
#include "widgets/TouchKeyboard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace vz;

namespace {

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
    EXPECT_EQ(settings.ReadString("COMPORT", "ALTBASLIK3", "<missing>"), "");
    EXPECT_EQ(settings.ReadString("COMPORT", "USTBASLIK5", ""), "TEŞEKKÜRLER");

    // Shown again from the same key; "İptal" writes nothing.
    TcomPortSettingsFrm again(&settings);
    again.show();
    EXPECT_EQ(again.Box("USTBASLIK5")->text(), "TEŞEKKÜRLER");
    EXPECT_EQ(again.Box("ALTBASLIK5")->text(), "");
    again.Box("PORTNAME")->setText("COM9");
    again.IptalBtn->click();
    EXPECT_EQ(settings.ReadString("COMPORT", "PORTNAME", ""), "COM4");
}

TEST(AdminPassword, TamamGivesBothTextsAndCancelGivesNone)
{
    QString name = "eski", password = "eski";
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
    EXPECT_EQ(name.toUpper(), "K");
    EXPECT_EQ(password, "qwz708");

    for (bool closeBox : { false, true }) {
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

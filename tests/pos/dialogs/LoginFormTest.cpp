/*
 * Drives pos::TloginForm against a Firebird database file and a settings file in a temporary
 * folder, and checks who gets in, what a refusal says and what is kept for the next showing. The
 * folder, the data module and the settings are built once and shared, so rows and settings that
 * SetUp does not reset carry over from one test to the next. A typical login opens a form with
 * open(), picks a user by the list's full name, fills the boxes and clicks BitBtn2. The outcome is
 * read from the dialog's result, the pos:: login globals, the settings and shown.
 */
#include "pos/dialogs/LoginForm.h"

#include "backoffice/LindovaDM.h"
#include "data/ProtectedText.h"
#include "data/Settings.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "support/QtPrint.h"
#include "support/lindova/LindovaTestSupport.h"
#include "widgets/TouchKeyboard.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct Shown
{
    QString headline;
    QString text;
};

// A copy of the database the setup step built, for the whole suite: its first user KASIYER / 4711,
// and two more users for the letter-case and digest rules.
class LoginForm : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        place = new LindovaFolder;
        folder = &place->folder;
        {
            db::Connection conn({ "DriverID=FB", "Protocol=LOCAL", "CharacterSet=WIN1254",
                "Database=" + folder->file("VESKORA.FDB"), "user_Name=SYSDBA", "password=x" });
            conn.Open();
            // :ID fills both ID and KARTNO, so the tests cannot tell which of the two ends up in
            // LoginPersonelID.
            const QString insert
                = "INSERT INTO TBLPERSONEL (ID, KARTNO, DELETED, AKTIF, PERSONELTIP, AD, SOYAD, "
                  "KULLANICIADI, PASSWORD, PRIMORANI) VALUES (:ID, :ID, 0, 1, 0, :AD, :SOYAD, :U, :P, 0)";
            conn.ExecSQL(
                insert, { { "ID", 2 }, { "AD", "Ayşe" }, { "SOYAD", "Yılmaz" }, { "U", "ayse" }, { "P", "abc" } });
            // This user's PASSWORD holds the upper-case hex MD5 digest, not the word: a form of
            // kind 40 accepts gizli for it, one of kind 45 refuses.
            const QString digest
                = QString::fromLatin1(QCryptographicHash::hash("gizli", QCryptographicHash::Md5).toHex().toUpper());
            conn.ExecSQL(
                insert, { { "ID", 3 }, { "AD", "Murat" }, { "SOYAD", "Kaya" }, { "U", "murat" }, { "P", digest } });
        }
        module = place->connect();
        settings = new vz::TIniReaderWriter(folder->file("VESKORA.DAT"));
    }
    static void TearDownTestSuite()
    {
        // Reverse order of creation: settings and module work on files in the folder that place
        // owns, so place goes last.
        delete settings;
        delete module;
        delete place;
    }

    void SetUp() override
    {
        for (const char* key : { "SONUSER", "SONPASS", "BAYILOGO" })
            settings->WriteString("GENEL", key, QString());
        settings->WriteBool("GENEL", "HATIRLA", false);
        settings->WriteString("GENEL", "BAYI", "VESKORA YAZILIM#0212 000 00 00");
        pos::LoginPersonelID = 0;
        // 5 is no branch of any test, so finding -1 after a click proves that the form wrote it.
        pos::LoginSubeID = 5;
    }

    // Settings, key file and error box are handed over before show(), so the form has them when it
    // first appears. Kind 45 compares with the stored password text, kind 40 with its digest.
    std::unique_ptr<pos::TloginForm> open(int kind = 45)
    {
        auto form = std::make_unique<pos::TloginForm>(module, kind);
        form->SetSettings(settings);
        form->SetKeyFile(keyFile());
        form->SetErrorBox([this](const QString& h, const QString& t) { shown.push_back({ h, t }); });
        form->show();
        return form;
    }
    static void pickUser(pos::TloginForm& form, const QString& fullName)
    {
        QListWidgetItem* item = form.userLB->findItems(fullName, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << fullName.toStdString();
        form.userLB->setCurrentItem(item);
        // setCurrentItem() does not emit itemClicked, which stands for the cashier's tap, so the
        // signal is sent by hand.
        emit form.userLB->itemClicked(item);
    }
    static void typeOnKeypad(pos::TloginForm& form, const QStringList& captions)
    {
        for (const QString& caption : captions)
            for (vz::TTouchKeyButton* key : form.keyb->Keys())
                if (key->Key().Caption == caption)
                    key->click();
    }
    QString keyFile() const { return folder->file("user/login.key"); }
    // The default tells an absent key from one written empty, since the tests expect "" for a
    // cleared value.
    QString stored(const char* key) const { return settings->ReadString("GENEL", key, "<missing>"); }

    static LindovaFolder* place;
    static TempFolder* folder;
    static vz::TvzUniversalDataMod* module;
    static vz::TIniReaderWriter* settings;
    std::vector<Shown> shown;
};

LindovaFolder* LoginForm::place = nullptr;
TempFolder* LoginForm::folder = nullptr;
vz::TvzUniversalDataMod* LoginForm::module = nullptr;
vz::TIniReaderWriter* LoginForm::settings = nullptr;

} // namespace

TEST_F(LoginForm, FirstUserOfTheSetupLogsInOnTheKeypadAndIsRememberedProtected)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Programa Giriş");
    EXPECT_EQ(form->size(), QSize(521, 524));
    ASSERT_EQ(form->userLB->count(), 3);
    // The list joins name and surname with a space; nothing follows it here, and pickUser matches
    // exactly, so the trailing space must be given.
    EXPECT_EQ(form->userLB->item(0)->text(), "KASIYER ");
    EXPECT_FALSE(form->subeLB->isVisible());

    pickUser(*form, "KASIYER ");
    EXPECT_EQ(form->uName->text(), "KASIYER");
    // Focus goes to the name box on purpose: the keypad must still type into uPass. 47111 less one
    // character for Back leaves 4711.
    form->uName->setFocus();
    typeOnKeypad(*form, { "4", "7", "1", "1", "1", "Back" });
    EXPECT_EQ(form->uPass->text(), "4711");
    EXPECT_EQ(form->uName->text(), "KASIYER");
    form->hatirlaCB->setChecked(true);
    form->BitBtn2->click();

    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(pos::LoginPersonelID, 1);
    EXPECT_EQ(pos::LoginSubeID, -1);
    EXPECT_EQ(stored("SONUSER"), "KASIYER");
    const QString pass = stored("SONPASS");
    EXPECT_TRUE(pass.startsWith("VZP1:"));
    EXPECT_FALSE(pass.contains("4711"));
    EXPECT_FALSE(folder->read("VESKORA.DAT").contains("4711"));
    EXPECT_EQ(vz::TextProtector(keyFile()).unprotect(pass).value_or("<none>"), "4711");

    // The next showing fills both boxes and selects the remembered user.
    auto again = open();
    EXPECT_TRUE(again->hatirlaCB->isChecked());
    EXPECT_EQ(again->uName->text(), "KASIYER");
    EXPECT_EQ(again->uPass->text(), "4711");
    ASSERT_NE(again->userLB->currentItem(), nullptr);
    EXPECT_EQ(again->userLB->currentItem()->text(), "KASIYER ");
}

TEST_F(LoginForm, WrongPasswordIsRefusedAndNotRemembered)
{
    pos::LoginPersonelID = 1; // an earlier login in the same process changes nothing
    auto form = open();
    pickUser(*form, "KASIYER ");
    form->uPass->setText("4712");
    form->hatirlaCB->setChecked(true);
    form->BitBtn2->click();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].headline, "Yanlış Şifre");
    EXPECT_EQ(shown[0].text, "Girmiş olduğunuz KULLANICI ADI / ŞİFRE yanlıştır\r\r\nGiriş Yapılamaz");
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(form->isVisible());
    // The tick itself is saved even on a refused login, but name and password stay empty.
    EXPECT_EQ(settings->ReadBool("GENEL", "HATIRLA", false), true);
    EXPECT_EQ(stored("SONPASS"), "");
    EXPECT_EQ(stored("SONUSER"), "");
    EXPECT_FALSE(folder->read("VESKORA.DAT").contains("4712"));

    // No user selected, or a name that is not the user's: refused the same way.
    form->userLB->setCurrentItem(nullptr);
    form->uPass->setText("4711");
    form->BitBtn2->click();
    form->uName->setText("AYSE");
    pickUser(*form, "KASIYER ");
    // Set after pickUser, because picking overwrites uName with the picked user's own name. The
    // three messages are wrong password, no selection and a name that does not belong to the
    // selected user.
    form->uName->setText("ayse");
    form->BitBtn2->click();
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_NE(form->result(), QDialog::Accepted);
}

TEST_F(LoginForm, LetterCaseAndTheDigestOfKind40)
{
    struct Case
    {
        int kind;
        QString fullName, userName, password;
        int personel; // 0: refused
    };
    // Stored are ayse with abc, and murat with the digest of gizli. AYSE with ABC passes, so kind
    // 45 ignores letter case in both; abd differs in a letter and fails. Kind 40 digests what is
    // typed, and GIZLI gives another digest than gizli.
    const Case cases[] = {
        { 45, "Ayşe Yılmaz", "AYSE", "ABC", 2 },
        { 45, "Ayşe Yılmaz", "ayse", "abd", 0 },
        { 40, "Murat Kaya", "murat", "gizli", 3 },
        { 40, "Murat Kaya", "murat", "GIZLI", 0 },
        { 45, "Murat Kaya", "murat", "gizli", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userName.toStdString() + "/" + c.password.toStdString());
        // SetUp runs once per test, not per case: without this reset the 2 of the first case would
        // still be there when the second expects 0.
        pos::LoginPersonelID = 0;
        shown.clear();
        auto form = open(c.kind);
        pickUser(*form, c.fullName);
        form->uName->setText(c.userName);
        form->uPass->setText(c.password);
        form->BitBtn2->click();
        EXPECT_EQ(form->result() == QDialog::Accepted, c.personel > 0);
        EXPECT_EQ(shown.size(), c.personel > 0 ? 0u : 1u);
        EXPECT_EQ(pos::LoginPersonelID, c.personel);
    }
}

TEST_F(LoginForm, UntickedRememberClearsAndAForeignValueIsNotShown)
{
    settings->WriteBool("GENEL", "HATIRLA", true);
    settings->WriteString("GENEL", "SONUSER", "KASIYER");
    settings->WriteString("GENEL", "SONPASS", "4711"); // a clear text is never taken for a password
    auto form = open();
    EXPECT_EQ(form->uName->text(), "KASIYER");
    EXPECT_EQ(form->uPass->text(), "");

    form->hatirlaCB->setChecked(false);
    form->BitBtn2->click(); // wrong password: the remembered values go all the same
    EXPECT_EQ(settings->ReadBool("GENEL", "HATIRLA", true), false);
    EXPECT_EQ(stored("SONUSER"), "");
    EXPECT_EQ(stored("SONPASS"), "");
}

TEST_F(LoginForm, DealerPanelAndKeypadLook)
{
    auto form = open();
    EXPECT_EQ(form->bayiLabel->text(), "VESKORA YAZILIM\n0212 000 00 00");
    EXPECT_TRUE(form->bayiLabel->isVisible());
    EXPECT_FALSE(form->bayiImage->isVisible());
    EXPECT_EQ(form->bayiPanel->height(), 100);

    // The keypad: 12 keys in 4 rows of 3 over its area, coloured from the style.
    ASSERT_EQ(form->keyb->Keys().size(), 12);
    QStringList captions;
    for (vz::TTouchKeyButton* key : form->keyb->Keys())
        captions << key->Key().Caption;
    EXPECT_EQ(captions.join(' '), "7 8 9 4 5 6 1 2 3 * 0 Back");
    const QSize area = form->keyb->size();
    const QRect last = form->keyb->Keys().last()->geometry();
    // Both sizes are divided before multiplying, so leftover pixels stay uncovered at the right
    // and bottom. An area of 200 by 202 would put this key at 132, 150 with 66 by 50.
    EXPECT_EQ(last, QRect(2 * (area.width() / 3), 3 * (area.height() / 4), area.width() / 3, area.height() / 4));
    const vz::TStyleColors colors = vz::StyleColors(form->keyb);
    EXPECT_EQ(form->keyb->Keys().first()->Color, colors.ButtonNormal);
    EXPECT_EQ(form->keyb->Keys().first()->DownColor, colors.ButtonPressed);
    const QImage picture = form->grab().toImage();
    // The sample lies 4 pixels inside the first key's top left corner. It is mapped to the form
    // because grab() pictures the whole form, and it indexes the image directly, which needs a
    // device pixel ratio of 1.
    const QPoint keyCentre
        = form->keyb->mapTo(form.get(), form->keyb->Keys().first()->geometry().topLeft() + QPoint(4, 4));
    EXPECT_EQ(picture.pixelColor(keyCentre), colors.ButtonNormal);

    settings->WriteString("GENEL", "BAYI", QString());
    auto bare = open();
    EXPECT_FALSE(bare->bayiLabel->isVisible());
    EXPECT_EQ(bare->bayiPanel->height(), 50);
    EXPECT_GT(bare->userLB->height(), form->userLB->height());
}

namespace {

// A back office that keeps no branches.
class WithoutBranches : public vz::TLindovaDM
{
public:
    bool HaveSube() override { return false; }

protected:
    using vz::TLindovaDM::TLindovaDM;
    friend class vz::TvzUniversalDataMod;
};

} // namespace

TEST_F(LoginForm, BranchesOnlyWhenTheBackOfficeHasThemAndTheSettingIsOn)
{
    // A back office without branches: the list stays hidden even with the setting on.
    settings->WriteBool("TERVOYETKILER", "SUBEKULLAN", true);
    {
        // A second module on the same folder. It is declared before the form that uses it, so the
        // form is destroyed first.
        std::unique_ptr<vz::TvzUniversalDataMod> plain(
            vz::TvzUniversalDataMod::Create<WithoutBranches>(nullptr, folder->path()));
        plain->ConnectToDB();
        pos::TloginForm form(plain.get(), 45);
        form.SetSettings(settings);
        form.SetKeyFile(keyFile());
        form.SetErrorBox([this](const QString& h, const QString& t) { shown.push_back({ h, t }); });
        form.show();
        EXPECT_FALSE(form.subeLB->isVisible());
        // No user is picked, yet the click alone must turn SetUp's 5 into -1.
        form.BitBtn2->click();
        EXPECT_EQ(pos::LoginSubeID, -1);
    }
    shown.clear();

    // The small edition keeps its branches in TBLSUBELER; "ayse" works in the second one.
    module->conn->ExecSQL("INSERT INTO TBLSUBELER (ID, SUBEADI) VALUES (7, 'MERKEZ')");
    module->conn->ExecSQL("INSERT INTO TBLSUBELER (ID, SUBEADI) VALUES (9, 'ŞUBE 2')");
    module->conn->ExecSQL("UPDATE TBLPERSONEL SET SUBEID = 9 WHERE KULLANICIADI = 'ayse'");

    settings->WriteBool("TERVOYETKILER", "SUBEKULLAN", false);
    EXPECT_FALSE(open()->subeLB->isVisible());

    settings->WriteBool("TERVOYETKILER", "SUBEKULLAN", true);
    auto form = open();
    ASSERT_TRUE(form->subeLB->isVisible());
    ASSERT_EQ(form->subeLB->count(), 2);
    // Until a branch is clicked the list holds all three users; then only those with its SUBEID
    // stay, here ayse with 9.
    EXPECT_EQ(form->userLB->count(), 3);
    QListWidgetItem* second = form->subeLB->item(1);
    form->subeLB->setCurrentItem(second);
    emit form->subeLB->itemClicked(second);
    ASSERT_EQ(form->userLB->count(), 1);
    pickUser(*form, "Ayşe Yılmaz");
    form->uPass->setText("abc");
    form->BitBtn2->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(pos::LoginPersonelID, 2);
    // The branch's ID from TBLSUBELER, not its position 1 in the list.
    EXPECT_EQ(pos::LoginSubeID, 9);
    // SetUp does not reset this setting, so the test switches it off itself.
    settings->WriteBool("TERVOYETKILER", "SUBEKULLAN", false);
}

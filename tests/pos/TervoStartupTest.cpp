// The real till behind the start-up: the small edition's module chosen and connected, the till window
// over it before the login, the staff member of the login, the settings behind the administrator, and
// the scale window and the second screen wired into the till.
#include "pos/TervoStartup.h"

#include "TillTestSupport.h"
#include "data/Settings.h"
#include "data/db/Connection.h"
#include "pos/TervoMainForm.h"
#include "pos/dialogs/LoginForm.h"
#include "pos/dialogs/OzetForm.h"
#include "pos/dialogs/TayarlarForm.h"
#include "pos/rules/ExecuteSQLThread.h"
#include "pos/rules/Sale.h"
#include "support/PseudoTerminal.h"
#include "widgets/GridStyles.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A settings window that closes itself once shown, telling whether the SQL queue was held meanwhile.
class SelfClosingSettings : public QDialog
{
public:
    explicit SelfClosingSettings(std::function<void()> shown)
    {
        QTimer::singleShot(0, this, [this, shown] {
            shown();
            accept();
        });
    }
};

struct Started
{
    // `settings`: "SECTION/KEY=value" lines written over what the setup step wrote.
    explicit Started(const QStringList& settings = {}, QStringList arguments = { "vzTervo" })
        : ini(till.folder.file("VESKORA.DAT"))
    {
        // The pole display on a line of the test's own, never the machine's COM1.
        ini.WriteString("MUSTERIGISTERHGE", "PORT", pole.slavePath());
        for (const QString& line : settings) {
            const int slash = line.indexOf('/'), eq = line.indexOf('=');
            ini.WriteString(line.left(slash), line.mid(slash + 1, eq - slash - 1), line.mid(eq + 1));
        }
        start.Settings = &ini;
        start.ProgramFolder = till.folder.path();
        start.Arguments = arguments;
        start.ShowConnection = [this](const QString& text) { connectionTexts << text; };
        start.CreateSettingsForm = [this](vz::TvzUniversalDataMod* module) -> QWidget* {
            return new SelfClosingSettings([this, module] {
                settingsOpened << module;
                queueHeld << (window && window->ExecuteThread()->Suspended());
            });
        };
        hooks = pos::TervoHooks(start);
    }
    ~Started() { delete window; }

    void create()
    {
        window = static_cast<vz::TTervoMainForm*>(hooks.CreateMainForm());
        ASSERT_NE(window, nullptr);
        window->MessageHook = [this](const QString&, const QString& headline, const QString&, bool) {
            shown << headline;
            return false;
        };
    }

    FbTill till;
    PseudoTerminal pole;
    vz::TIniReaderWriter ini;
    pos::TTervoStart start;
    pos::TStartupHooks hooks;
    vz::TTervoMainForm* window = nullptr;
    QStringList connectionTexts, shown;
    QList<vz::TvzUniversalDataMod*> settingsOpened;
    QList<bool> queueHeld;
};

} // namespace

TEST(TervoStartup, TheSmallEditionsTillComesUpBeforeTheLoginAndShowsForTheStaffMember)
{
    Started s({}, { "vzTervo", "-b" });
    EXPECT_EQ(s.hooks.BackOfficeKind, 45);
    s.create();
    auto* module = dynamic_cast<vz::TLindovaDM*>(s.hooks.DataModOf(s.window));
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->conn->Connected());
    EXPECT_FALSE(s.window->isVisible());

    // "-b": the connection definition once, its password masked.
    ASSERT_EQ(s.connectionTexts.size(), 1);
    EXPECT_TRUE(s.connectionTexts.first().contains("password=********"));
    EXPECT_FALSE(s.connectionTexts.first().contains(module->FAdminPassword));
    EXPECT_TRUE(s.connectionTexts.first().contains("Database=" + s.till.databasePath()));

    pos::LoginPersonelID = 1;
    s.hooks.LoggedIn(s.window);
    EXPECT_TRUE(s.window->isVisible());
    EXPECT_EQ(s.window->PersonelID, 1);

    // Without a second monitor the second screen is made, owned by the till, and stays hidden.
    QApplication::processEvents();
    ASSERT_NE(s.window->OzetForm(), nullptr);
    EXPECT_EQ(s.window->OzetForm()->parentWidget(), s.window);
    EXPECT_FALSE(s.window->OzetForm()->isVisible());
}

TEST(TervoStartup, AnUnknownKindMakesNoTillAndAWrongDatabaseReachesTheStartup)
{
    Started unknown({ "GENEL/BACKOFFICEKIND=99" });
    EXPECT_EQ(unknown.hooks.CreateMainForm(), nullptr);
    EXPECT_EQ(unknown.hooks.CreateDataModule(), nullptr);

    // A database file that is not one: the connection's error leaves the start-up, no module stays behind.
    LindovaFolder broken(QByteArray(), false);
    broken.folder.write("VESKORA.FDB", QByteArray(8192, 'x'));
    vz::TIniReaderWriter ini(broken.folder.file("VESKORA.DAT"));
    pos::TTervoStart start;
    start.Settings = &ini;
    start.ProgramFolder = broken.folder.path();
    EXPECT_THROW(pos::TervoHooks(start).CreateMainForm(), std::exception);
}

TEST(TervoStartup, AyarlarOpensTheSettingsOnlyForTheAdministratorWithTheQueueHeld)
{
    Started s;
    s.create();
    struct Case
    {
        QString name, password;
        bool opens;
    };
    const Case cases[] = { { "korys", "qwz708", true }, { "KORYS", "QWZ709", false }, { "kasiyer", "4711", false } };
    for (const Case& c : cases) {
        s.window->AskAdminPassword = [&](QString& name, QString& password) {
            name = c.name;
            password = c.password;
            return true;
        };
        s.window->AyarlarKey();
    }
    ASSERT_EQ(s.settingsOpened.size(), 1);
    EXPECT_EQ(s.settingsOpened.first(), s.window->DataMod());
    EXPECT_EQ(s.queueHeld, QList<bool>({ true }));
    EXPECT_FALSE(s.window->ExecuteThread()->Suspended());
    EXPECT_EQ(s.shown, QStringList({ "Yanlış Kullanıcı Adı/Şİfresi", "Yanlış Kullanıcı Adı/Şİfresi" }));

    // A name and password set in the settings replace the built-in ones.
    s.ini.WriteString("YONETICI", "KULLANICI", "PATRON");
    s.window->AskAdminPassword = [](QString& name, QString& password) {
        name = "korys";
        password = "qwz708";
        return true;
    };
    s.window->AyarlarKey();
    EXPECT_EQ(s.settingsOpened.size(), 1);
}

// From the till, the settings window's "Stil Düzenle" and "Düzen Sakla" work on the till's product grid and
// its program folder.
TEST(TervoStartup, SettingsFromTheTillKeepTheLooksOfItsProductGrid)
{
    Started s;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, s.till.folder.path());
    s.start.CreateSettingsForm = [&s](vz::TvzUniversalDataMod* module) -> QWidget* {
        auto* form = new vz::TayarlarForm(module, &s.ini);
        form->EditStyleSheet = [](vz::TGridStyleSheet& sheet) {
            sheet.Look(vz::TGridPart::Header).Color = QColor("#203060");
            return true;
        };
        QTimer::singleShot(0, form, [form] {
            form->StilDuzenleBtn->click();
            form->DuzenSaklaBtn->click();
            form->reject();
        });
        return form;
    };
    s.hooks = pos::TervoHooks(s.start);
    s.create();
    s.window->show();
    QApplication::processEvents();
    s.window->AskAdminPassword = [](QString& name, QString& password) {
        name = "korys";
        password = "qwz708";
        return true;
    };
    s.window->AyarlarKey();

    const vz::TGridStyleSheet* inUse = s.window->GridStyles()->SheetInUse();
    ASSERT_NE(inUse, nullptr);
    EXPECT_EQ(inUse->Look(vz::TGridPart::Header).Color, QColor("#203060"));
    EXPECT_EQ(s.window->urunlerView->horizontalHeader()->palette().color(QPalette::Button), QColor("#203060"));
    vz::TGridStyleRepository read;
    EXPECT_EQ(read.LoadFromFile(s.till.folder.file("Styles/Style.Ini")), 1);
    EXPECT_TRUE(QSettings(QSettings::IniFormat, QSettings::UserScope, "VESKORA", "TERVO").contains("GRID/header"));
}

TEST(TervoStartup, KilogramItemsOpenTheScaleWindowAndTheBillGoesToTheSecondScreen)
{
    Started s({ "TERVOYETKILER/OTOTARTIM=1", "TERVOYETKILER/TERAZIEKRANI=1", "MUSTERIGISTERHGE/AKTIF=1" });
    s.till.addItem(2, "8690002", "Beyaz Peynir", "KG", 200, 0, false, 10);
    s.create();
    s.window->show();
    QApplication::processEvents();

    // The scale window opens over the till; cancelled, the typed quantity stays.
    QString opened;
    QTimer::singleShot(50, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->metaObject()->className();
            dialog->reject();
        }
    });
    EXPECT_EQ(s.window->Sale().EnterBarcode("2x8690002"), 0);
    EXPECT_EQ(opened, "pos::TteraziAgirlikFrm");
    EXPECT_DOUBLE_EQ(static_cast<double>(s.window->Sale().Lines().at(0).MIKTARI), 2);

    // Hidden (one monitor) it waits; Ctrl+O shows it with the sale as it stands.
    pos::TozetForm* ozet = s.window->OzetForm();
    ASSERT_NE(ozet, nullptr);
    EXPECT_EQ(ozet->ozetDS->rowCount(), 0);
    s.window->Ekran2Key();
    EXPECT_TRUE(ozet->isVisible());
    ASSERT_EQ(ozet->ozetDS->rowCount(), 1);
    EXPECT_EQ(ozet->ozetDS->Lines().first().CINSI, "Beyaz Peynir");
    EXPECT_EQ(ozet->tutarLabel->text(), "400,00");
    EXPECT_TRUE(ozet->hesapPanel->isVisibleTo(ozet));

    // Cleared: the total goes back to nothing and the slide show returns.
    s.window->Sale().ClearSale();
    EXPECT_EQ(ozet->ozetDS->rowCount(), 0);
    EXPECT_EQ(ozet->tutarLabel->text(), "0,00");
    EXPECT_FALSE(ozet->hesapPanel->isVisibleTo(ozet));
}

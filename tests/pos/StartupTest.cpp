/*
 * Checks the start-up helpers one at a time, then whole runs of pos::RunTervo in which hooks
 * supply the windows, the login answer and the data module. Recorder builds those hooks, and each
 * one adds a word to calls, so a test can compare the order of the steps with a list. FakeModule
 * keeps its state in static members because the object is created inside a hook. The application's
 * style sheet and failConnect outlive a test, so the tests that change them set them back at the
 * end.
 */
#include "pos/Startup.h"

#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Startup, CommandLine)
{
    struct Case
    {
        QStringList args;
        bool settingsOnly;
        bool showsConnection;
    };
    // A switch counts in either letter case, as a whole word and only right after the program
    // name: "-rx" and an "-r" in third place give false, and a lone "-r" sits where the program
    // name belongs.
    const Case cases[] = {
        { { "vzTervo", "-r" }, true, false },
        { { "vzTervo", "-R" }, true, false },
        { { "vzTervo", "-rx" }, false, false },
        { { "vzTervo" }, false, false },
        { { "vzTervo", "x", "-r" }, false, false },
        { { "vzTervo", "-B" }, false, true },
        { { "vzTervo", "-b", "-r" }, false, true },
        { { "-r" }, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pos::IsSettingsOnly(c.args), c.settingsOnly) << c.args.join(' ').toStdString();
        EXPECT_EQ(pos::ShowsConnection(c.args), c.showsConnection) << c.args.join(' ').toStdString();
    }
}

TEST(Startup, ConnectionTextMasksThePassword)
{
    // The mask is eight asterisks for values of nine, eight and three characters, so it does not
    // give away the length. "s3cret=x" must go whole, although it holds a second equals sign.
    const QString text = pos::ConnectionText({ "DriverID=FB", "Database=/x/VESKORA.FDB", "user_Name=SYSDBA",
        "password=QUILBARTO", "Password=s3cret=x", "PWD=abc", "OpenMode=OpenOrCreate" });
    EXPECT_EQ(text.toStdString(),
        "DriverID=FB\nDatabase=/x/VESKORA.FDB\nuser_Name=SYSDBA\npassword=********\nPassword=********\nPWD=********\n"
        "OpenMode=OpenOrCreate");
}

TEST(Startup, StyleFromTheSettingsOrTheBuiltInLook)
{
    TempFolder folder;
    vz::TIniReaderWriter settings(folder.file("VESKORA.DAT"));
    qApp->setStyleSheet(QString());
    folder.write("Styles/auric.qss", "QWidget { background: #203040; }");
    folder.write("Styles/Broken.qss", "QWidget { background: #203040; ");
    // The 12 bytes are nine up to the opening brace, two that cannot occur in UTF-8, and the
    // closing brace. The braces balance, so the refusal comes from the encoding.
    folder.write("Styles/Binary.qss", QByteArray("QWidget {\xff\xfe}", 12));

    // "../Styles/auric" leads to a file that exists and is well formed, so its refusal shows that
    // a style name is not followed as a path.
    for (const char* style : { "Missing", "Broken", "Binary", "../Styles/auric", "" }) {
        settings.WriteString("GENEL", "STYLE", style);
        EXPECT_FALSE(pos::ApplyIniStyle(&settings, folder.path())) << style;
        EXPECT_TRUE(qApp->styleSheet().isEmpty()) << style;
    }
    // No STYLE key: "Auric", whose file is found whatever its letter case.
    vz::TIniReaderWriter fresh(folder.file("FRESH.DAT"));
    EXPECT_TRUE(pos::ApplyIniStyle(&fresh, folder.path()));
    EXPECT_EQ(qApp->styleSheet(), "QWidget { background: #203040; }");
    qApp->setStyleSheet(QString());
}

TEST(Startup, SplashShowsItsFourStepsInOrder)
{
    QPointer<pos::TsplashForm> splash = new pos::TsplashForm;
    EXPECT_EQ(splash->size(), QSize(512, 256));
    EXPECT_EQ(splash->Strs(),
        QStringList({ "Program Başlatılıyor", "Anaform Oluşturuluyor", "Kullanıcı Bilgileri Alınıyor",
            "Ana Form Oluşturuluyor" }));
    EXPECT_TRUE(splash->msgLabel->text().isEmpty());
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        // Checked before each step, so the timer is seen idle after steps one to three and may
        // start only with the fourth.
        EXPECT_FALSE(splash->closeTimer->isActive());
        splash->Step();
        seen << splash->msgLabel->text();
    }
    EXPECT_EQ(seen, splash->Strs());
    EXPECT_TRUE(splash->closeTimer->isActive());
    EXPECT_EQ(splash->closeTimer->interval(), 3000);
    delete splash.data();
}

namespace {

class FakeModule : public vz::TvzUniversalDataMod
{
public:
    static inline int connects = 0;
    static inline bool failConnect = false;
    void ConnectToDB() override
    {
        // Counted before the throw, so a failed attempt counts too.
        ++connects;
        if (failConnect)
            throw std::runtime_error("Sunucuya bağlanılamadı");
    }

protected:
    using vz::TvzUniversalDataMod::TvzUniversalDataMod;
    // Create is a member of the base, and a base class cannot reach a derived class's protected
    // members without this.
    friend class vz::TvzUniversalDataMod;
};

// Records what the start-up asked for.
struct Recorder
{
    QStringList calls;
    QPointer<QWidget> mainForm;
    // A non-null marker that must never be dereferenced. It stays until CreateSettingsForm runs,
    // so a null here can only be one the start-up passed.
    vz::TvzUniversalDataMod* settingsModule = reinterpret_cast<vz::TvzUniversalDataMod*>(1);

    pos::TStartupHooks hooks(bool loginConfirmed, bool knownKind = true)
    {
        pos::TStartupHooks h;
        h.CreateMainForm = [this] {
            calls << "till";
            mainForm = new QWidget;
            return mainForm.data();
        };
        h.RunLogin = [this, loginConfirmed](QWidget*) {
            calls << "login";
            return loginConfirmed;
        };
        h.LoggedIn = [this](QWidget* form) {
            calls << "shown";
            form->show();
            // Fires only once the event loop runs, so the form closes after it is shown and the
            // run can end unattended.
            QTimer::singleShot(0, form, &QWidget::close);
        };
        h.CreateDataModule = [this, knownKind]() -> vz::TvzUniversalDataMod* {
            calls << "module";
            return knownKind ? vz::TvzUniversalDataMod::Create<FakeModule>() : nullptr;
        };
        h.CreateSettingsForm = [this](vz::TvzUniversalDataMod* module) {
            calls << "settings";
            settingsModule = module;
            auto* form = new QWidget;
            QTimer::singleShot(0, form, &QWidget::close);
            return form;
        };
        return h;
    }
};

} // namespace

TEST(Startup, TillLoginAndItsCancel)
{
    Recorder confirmed;
    EXPECT_EQ(pos::RunTervo(*qApp, { "vzTervo" }, confirmed.hooks(true)), 0);
    EXPECT_EQ(confirmed.calls, QStringList({ "till", "login", "shown" }));
    // The QPointer turns null when its widget is destroyed, so the window must be gone before
    // RunTervo returns.
    EXPECT_TRUE(confirmed.mainForm.isNull());

    // "Çıkış" at the login: the till window goes again and nothing else is shown.
    Recorder cancelled;
    EXPECT_EQ(pos::RunTervo(*qApp, { "vzTervo", "-rx" }, cancelled.hooks(false)), 0);
    EXPECT_EQ(cancelled.calls, QStringList({ "till", "login" }));
    EXPECT_TRUE(cancelled.mainForm.isNull());
}

TEST(Startup, SettingsOnlyModeOpensWithOrWithoutAConnection)
{
    FakeModule::connects = 0;
    FakeModule::failConnect = true;
    Recorder failing;
    // The exception from ConnectToDB must not leave RunTervo: after one attempt the settings form
    // still opens and gets the unconnected module.
    EXPECT_EQ(pos::RunTervo(*qApp, { "vzTervo", "-R" }, failing.hooks(true)), 0);
    EXPECT_EQ(failing.calls, QStringList({ "module", "settings" }));
    EXPECT_EQ(FakeModule::connects, 1);
    EXPECT_NE(failing.settingsModule, nullptr);

    // An unknown back-office kind makes no module and ends before any window.
    Recorder unknown;
    EXPECT_EQ(pos::RunTervo(*qApp, { "vzTervo", "-r" }, unknown.hooks(true, false)), 0);
    EXPECT_EQ(unknown.calls, QStringList({ "module" }));
    FakeModule::failConnect = false;
}

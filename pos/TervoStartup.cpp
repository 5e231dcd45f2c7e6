#include "pos/TervoStartup.h"

#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "pos/BackOfficeModules.h"
#include "pos/LoginForm.h"
#include "pos/TervoMainForm.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <memory>

namespace pos {

TStartupHooks TervoHooks(const TTervoStart& start)
{
    vz::TBaseReaderWriter* settings = start.Settings ? start.Settings : vz::AppSettings();
    const QString folder = start.ProgramFolder.isEmpty() ? vz::ExeDir() : start.ProgramFolder;

    TStartupHooks hooks;
    hooks.BackOfficeKind = vz::ReadBackOfficeKind(*settings);
    const int kind = hooks.BackOfficeKind;

    hooks.CreateMainForm = [=]() -> QWidget* {
        std::unique_ptr<vz::TvzUniversalDataMod> module(vz::CreateBackOfficeModule(kind, nullptr, folder));
        if (!module)
            return nullptr;
        module->ConnectToDB();
        if (ShowsConnection(start.Arguments)) {
            const QString text = ConnectionText(module->conn->Params());
            if (start.ShowConnection)
                start.ShowConnection(text);
            else
                QMessageBox::information(nullptr, QStringLiteral("KVR TERVO"), text);
        }
        auto* form = new vz::TTervoMainForm(module.release(), kind, *settings);
        if (start.CreateSettingsForm)
            form->ShowSettings = [create = start.CreateSettingsForm](vz::TvzUniversalDataMod* dm) {
                std::unique_ptr<QWidget> window(create(dm));
                if (auto* dialog = qobject_cast<QDialog*>(window.get()))
                    dialog->exec();
            };
        return form;
    };
    hooks.DataModOf = [](QWidget* form) { return static_cast<vz::TTervoMainForm*>(form)->DataMod(); };
    hooks.RunLogin = [kind, settings](QWidget* mainForm) {
        auto* till = static_cast<vz::TTervoMainForm*>(mainForm);
        TloginForm login(till->DataMod(), kind);
        login.SetSettings(settings);
        login.SetErrorBox([till](const QString& headline, const QString& text) { till->Error(headline, text); });
        CentreOnScreen(login);
        return login.exec() == QDialog::Accepted;
    };
    hooks.LoggedIn = [](QWidget* mainForm) {
        auto* till = static_cast<vz::TTervoMainForm*>(mainForm);
        till->PersonelID = LoginPersonelID;
        // Maximised; without a window manager to do it, the window takes the screen's free area itself.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            till->setGeometry(screen->availableGeometry());
        till->showMaximized();
        // The scanner types into the active window: the till takes the input from the closed login.
        till->raise();
        till->activateWindow();
    };
    hooks.CreateDataModule = [kind, folder] { return vz::CreateBackOfficeModule(kind, nullptr, folder); };
    hooks.CreateSettingsForm = start.CreateSettingsForm;
    return hooks;
}

} // namespace pos

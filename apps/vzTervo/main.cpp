// vzTervo: the touch-screen till. Start-up, login and the settings-only mode ("-r") run through
// pos::RunTervo over the till's own hooks.
#include "data/db/TerminationSignals.h"
#include "data/FirebirdAdmin.h"
#include "data/ProgramFolder.h"
#include "pos/Startup.h"
#include "pos/TervoStartup.h"
#include "pos/dialogs/AdminPassForm.h"
#include "pos/dialogs/TayarlarForm.h"
#include "pos/report/TervoDM.h"
#include "widgets/Application.h"
#include "widgets/ControlTexts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    // SIGTERM and SIGINT are blocked before any thread starts, so that none of them, the engine's neither,
    // is interrupted by them; the till reads them in its event loop (pos::EndOnTerminationSignals).
    db::InstallTerminationSignals();
    // An error a window lets through is shown in the error box; the program goes on.
    vz::TApplication app(argc, argv);
    // Before any database is opened: whether this program frees engine locks dead programs left.
    vz::applyEngineLockRepairSetting(vz::ExeDir());
    // Qt's own texts (edit box menus and the like) in Turkish.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // The own grid, filter and date controls' texts, before any window is made.
    vz::ControlText::Register();

    // A system shutdown ends the till as "Çıkış" does, before the engine shuts its connections.
    pos::EndOnTerminationSignals();
    if (pos::ChangesAdminLogin(app.arguments()))
        return vz::ChangeAdminLogin() ? 0 : 1;

    pos::ArmWindowGrab();
    pos::TTervoStart start;
    start.Arguments = app.arguments();
    // The till's "Ayarlar" has checked the administrator already; the window belongs to the till.
    start.CreateSettingsForm = [](vz::TvzUniversalDataMod* module) -> QWidget* {
        auto* form = new vz::TayarlarForm(module, nullptr, QApplication::activeWindow());
        if (pos::DM)
            form->DesignReport = [form] { pos::DesignWithSamples(form); };
        return form;
    };
    pos::TStartupHooks hooks = pos::TervoHooks(start);
    // Alone ("-r"), the window shows credentials and runs the update: the administrator first.
    hooks.CreateSettingsForm
        = [](vz::TvzUniversalDataMod* module) -> QWidget* { return vz::CreateSettingsOnlyForm(module); };
    return pos::RunTervo(app, app.arguments(), hooks);
}

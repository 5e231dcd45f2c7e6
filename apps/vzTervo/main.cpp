// vzTervo: the touch-screen till. Start-up, login and the settings-only mode ("-r") run through
// pos::RunTervo over the till's own hooks.
#include "SettingsPlaceholder.h"
#include "pos/Startup.h"
#include "pos/TervoStartup.h"
#include "widgets/ControlTexts.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt's own texts (edit box menus and the like) in Turkish.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // The own grid, filter and date controls' texts, before any window is made.
    vz::ControlText::Register();

    pos::ArmWindowGrab();
    pos::TTervoStart start;
    start.Arguments = app.arguments();
    start.CreateSettingsForm
        = [](vz::TvzUniversalDataMod* module) -> QWidget* { return CreateSettingsPlaceholder(module); };
    return pos::RunTervo(app, app.arguments(), pos::TervoHooks(start));
}

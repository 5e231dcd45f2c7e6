// vzTervo: the touch-screen till. Start-up, login and the settings-only mode ("-r") run through
// pos::RunTervo; the windows it opens come from the hooks below.
#include "TemporaryTill.h"
#include "pos/Startup.h"

#include <QApplication>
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

    pos::ArmWindowGrab();
    return pos::RunTervo(app, app.arguments(), TemporaryTillHooks());
}

// Ostrale: the small edition's setup wizard. Creates VESKORA.FDB with its first user in the
// program's own folder and writes the till's first-run settings into VESKORA.DAT.
#include "data/FirebirdAdmin.h"
#include "data/ProgramFolder.h"
#include "setup/MainForm.h"
#include "widgets/Application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    // An error a window lets through is shown in the error box; the program goes on.
    vz::TApplication app(argc, argv);
    // Before any database is opened: whether this program frees engine locks dead programs left.
    vz::applyEngineLockRepairSetting(vz::ExeDir());
    // Qt's own texts (edit box menus and the like) in Turkish.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    setup::TmainForm mainForm;
    mainForm.show();
    return app.exec();
}

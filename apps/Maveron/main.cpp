// Maveron: the small edition's update program. Its one button copies the master data of the own
// back office into VESKORA.FDB in the program's own folder.
#include "data/FirebirdAdmin.h"
#include "data/ProgramFolder.h"
#include "update/MainForm.h"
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
    // Qt's own texts (the error box's button and the like) in Turkish.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    update::TForm1 form1;
    form1.show();
    return app.exec();
}

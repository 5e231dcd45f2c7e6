// PrepareProgram <folder> <user name> <password>: does the setup wizard's installation step without
// its window, so a program folder is ready for the till with no questions asked: VESKORA.FDB with
// its first user, the first-run settings of VESKORA.DAT and the report designs in Rapor/.
#include "data/Error.h"
#include "data/FirebirdAdmin.h"
#include "data/report/Designs.h"
#include "setup/DatabaseCreation.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "Kullanım: PrepareProgram <klasör> <kullanıcı adı> <şifre>\n");
        return 2;
    }
    try {
        QDir().mkpath(args.at(1));
        QString folder = QDir(args.at(1)).absolutePath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        vz::applyEngineLockRepairSetting(folder);
        setup::DatabaseCreation creation(folder);
        creation.buildDatabase(args.at(2), args.at(3));
        report::InstallShippedDesigns(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Kurulum yapılamadı: %s\n", e.what());
        return 1;
    }
    return 0;
}

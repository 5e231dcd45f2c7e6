#include "SharedBuild.h"

#include "schema/FireBirdTables.h"
#include "schema/Procedures.h"
#include "schema/SqlExec.h"

SharedBuild& sharedBuild()
{
    static SharedBuild build;
    static bool built = false;
    if (!built) {
        built = true;
        schema::TFireBirdTables catalogue;
        schema::TableBuilder table;
        catalogue.FSubeTableName = QStringLiteral("TBLSUBELER");
        catalogue.OnMessage = [](schema::TFBTablolarDatabase*, const QString& msg) { build.messages << msg; };
        // The views select from the utility procedures, which the setup step defines before the catalogue.
        for (const QString& procedure : schema::procedures::Utility())
            schema::execSQL(build.file.db(), procedure);
        catalogue.ReadSchemaName(build.file.db());
        catalogue.CreateTables(build.file.db(), table);
        catalogue.CreateGenerators(build.file.db());
    }
    return build;
}

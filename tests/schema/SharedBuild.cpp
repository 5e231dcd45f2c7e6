#include "SharedBuild.h"

#include "schema/FireBirdTables.h"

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
        catalogue.ReadSchemaName(build.file.db());
        catalogue.CreateTables(build.file.db(), table);
        catalogue.CreateGenerators(build.file.db());
    }
    return build;
}

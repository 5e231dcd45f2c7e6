#include "SharedBuild.h"

#include "schema/FireBirdTables.h"

SharedBuild& sharedBuild()
{
    static SharedBuild build;
    static bool built = false;
    if (!built) {
        built = true;
        schema::TFireBirdTables catalogue;
        TFireBirdTable table;
        catalogue.FSubeTableName = QStringLiteral("TBLSUBELER");
        catalogue.OnMessage = [](schema::TFBTablolarDatabase*, const QString& msg) { build.messages << msg; };
        catalogue.ReadSchemaName(build.file.conn());
        catalogue.CreateTables(build.file.conn(), table);
        catalogue.CreateGenerators(build.file.conn());
    }
    return build;
}

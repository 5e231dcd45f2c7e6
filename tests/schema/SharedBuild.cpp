/*
 * Runs the catalogue's build on first use and hands out the same database and progress texts on
 * every later call.
 */
#include "SharedBuild.h"

#include "schema/FireBirdTables.h"
#include "schema/Procedures.h"

SharedBuild& sharedBuild()
{
    static SharedBuild build;
    static bool built = false;
    if (!built) {
        // Set before the work, so a build that throws is not started again on a half-filled file
        // by the next test.
        built = true;
        schema::TFireBirdTables catalogue;
        TFireBirdTable table;
        catalogue.FSubeTableName = QStringLiteral("TBLSUBELER");
        catalogue.OnMessage = [](schema::TFBTablolarDatabase*, const QString& msg) { build.messages << msg; };
        // The views select from the utility procedures, which the setup step defines before the catalogue.
        for (const QString& procedure : schema::procedures::Utility())
            build.file.conn().ExecSQL(procedure);
        catalogue.ReadSchemaName(build.file.conn());
        catalogue.CreateTables(build.file.conn(), table);
        catalogue.CreateGenerators(build.file.conn());
    }
    return build;
}

/*
 * Creates Firebird databases, assembles the schema as a list of SQL statements, and times isql-fb
 * while it runs such a list from a script. A timed run first makes its own database through the
 * same creation step, then writes the script, and only then starts the clock. Failures come back
 * as false or -1 instead of an exception for vz::Error, so a caller has to look at the result
 * before treating it as a time.
 */
#include "bench/BenchSupport.h"

#include "data/Error.h"
#include "data/TableModel.h"
#include "data/db/Firebird.h"
#include "data/db/LockFolder.h"
#include "schema/FireBirdTables.h"
#include "schema/Indexes.h"
#include "schema/Views.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace bench {

const char kUser[] = "SYSDBA";
const char kPassword[] = "masterkey";

bool createDatabase(const QString& path, bool forcedWrites)
{
    try {
        db::createFirebirdDatabase(path, kUser, kPassword);
        // Forced writes are touched only to switch them off; otherwise the new database keeps the
        // setting it was created with.
        if (!forcedWrites)
            db::setFirebirdForcedWrites(path, kUser, kPassword, false);
        return true;
    } catch (const vz::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return false;
    }
}

QStringList catalogueStatements(bool withViewsAndIndexes)
{
    QStringList statements;
    schema::TFireBirdTables catalogue;
    catalogue.FSubeTableName = QStringLiteral("TBLSUBELER");
    TFireBirdTable table;
    for (int i = 0; i < schema::TFBTablolarDatabase::TableCount(); ++i) {
        if (QLatin1String(schema::TFBTablolarDatabase::Table(i).key) == QLatin1String("sysdiagrams"))
            continue;
        catalogue.CreateTableFields(i, table);
        table.CreateTableSQL(true);
        statements << table.GetTextStr();
    }
    if (withViewsAndIndexes) {
        for (const schema::ViewEntry& view : schema::kViewEntries)
            if (view.statement)
                statements << schema::viewStatementText(view);
        for (const schema::IndexEntry& index : schema::kIndexList)
            statements << schema::createIndexSql(
                QString::fromLatin1(index.name), QString::fromLatin1(index.table), QString::fromLatin1(index.fields));
    }
    for (int i = 0; i < schema::TFBTablolarDatabase::TableCount(); ++i) {
        const QString key = QString::fromLatin1(schema::TFBTablolarDatabase::Table(i).key);
        // Skipped as in the table loop above, since a trigger cannot be created on a table that
        // was never made.
        if (key == QLatin1String("sysdiagrams"))
            continue;
        const auto names = schema::TFireBirdTables::GeneratorNamesFor(key);
        // Three entries per table. With the generator at 0, the first insert without a key gets 0
        // + 1 = 1; an insert that brings its own key leaves the generator alone.
        statements << "CREATE GENERATOR " + names.generator << "SET GENERATOR " + names.generator + " TO 0"
                   << "CREATE TRIGGER " + names.trigger + " FOR " + names.table
                + " ACTIVE BEFORE INSERT POSITION 0 AS  BEGIN    if (NEW." + names.keyColumn + " is NULL) then NEW."
                + names.keyColumn + " = GEN_ID(" + names.generator + ", 1);   END ";
    }
    return statements;
}

double runIsql(
    const QString& path, const QString& scriptPath, const QStringList& statements, bool forcedWrites, bool autoDdl)
{
    if (!createDatabase(path, forcedWrites))
        return -1;
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    QTextStream out(&script);
    // Trigger bodies contain semicolons, so ^ becomes the terminator and no statement may contain
    // that character.
    out << (autoDdl ? "SET AUTODDL ON;\n" : "SET AUTODDL OFF;\n") << "SET TERM ^ ;\n";
    for (const QString& statement : statements)
        out << statement << "^\n";
    out << "COMMIT^\nSET TERM ; ^\n";
    out.flush();
    script.close();

    QProcess isql;
    QElapsedTimer timer;
    timer.start();
    isql.setProcessEnvironment(db::firebirdToolEnvironment(path));
    isql.start(QStringLiteral("isql-fb"),
        { QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"), kUser, QStringLiteral("-password"),
            kPassword, QStringLiteral("-ch"), QStringLiteral("UTF8"), path, QStringLiteral("-i"), scriptPath });
    // The wait also returns false when isql-fb cannot be started, or after 600,000 ms, which is
    // ten minutes. With -bail a failing statement ends the script instead of being passed over.
    if (!isql.waitForFinished(600000) || isql.exitCode() != 0) {
        std::fprintf(stderr, "isql-fb: %s%s\n", isql.readAllStandardError().constData(),
            isql.readAllStandardOutput().constData());
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // An even count gives the upper of the two middle values: four runs pick index 2, the third
    // smallest.
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace bench

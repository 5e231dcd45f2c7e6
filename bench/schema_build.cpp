// Builds the whole catalogue (tables, generators, triggers) into fresh embedded databases and compares the
// wall time with the engine's own isql running the same statements from a script file.
//
//   bench_schema_build [runs]        (isql-fb must be on PATH; default 3 runs of each case)
#include "data/Error.h"
#include "schema/FireBirdTables.h"
#include "schema/Procedures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ibase.h>
#include <vector>

namespace {

const char kUser[] = "SYSDBA";
const char kPassword[] = "masterkey";

bool failed(const ISC_STATUS* status)
{
    if (status[0] == 1 && status[1]) {
        isc_print_status(status);
        return true;
    }
    return false;
}

bool createDatabase(const QString& path, bool forcedWrites)
{
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const QByteArray sql = "CREATE DATABASE '" + path.toLocal8Bit() + "' USER '" + kUser + "' PASSWORD '" + kPassword
        + "' PAGE_SIZE 4096 DEFAULT CHARACTER SET WIN1254";
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr);
    if (failed(status))
        return false;
    isc_detach_database(status, &db);
    if (forcedWrites)
        return true;
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(sizeof kUser - 1)).append(kUser);
    dpb.append(char(isc_dpb_password)).append(char(sizeof kPassword - 1)).append(kPassword);
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(0));
    const QByteArray file = path.toLocal8Bit();
    isc_attach_database(status, 0, file.constData(), &db, short(dpb.size()), dpb.constData());
    if (failed(status))
        return false;
    isc_detach_database(status, &db);
    return true;
}

// Every statement of a build, in the order the catalogue runs them on a new database.
QStringList buildStatements()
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
    for (int i = 0; i < schema::TFBTablolarDatabase::TableCount(); ++i) {
        const QString key = QString::fromLatin1(schema::TFBTablolarDatabase::Table(i).key);
        if (key == QLatin1String("sysdiagrams"))
            continue;
        const auto names = schema::TFireBirdTables::GeneratorNamesFor(key);
        statements << "CREATE GENERATOR " + names.generator << "SET GENERATOR " + names.generator + " TO 0"
                   << "CREATE TRIGGER " + names.trigger + " FOR " + names.table
                + " ACTIVE BEFORE INSERT POSITION 0 AS  BEGIN    if (NEW." + names.keyColumn + " is NULL) then NEW."
                + names.keyColumn + " = GEN_ID(" + names.generator + ", 1);   END ";
    }
    return statements;
}

// Milliseconds of one catalogue build through the suite's own code, or -1.
double runCatalogue(const QString& path, bool forcedWrites)
{
    if (!createDatabase(path, forcedWrites))
        return -1;
    try {
        db::Connection conn(
            { QStringLiteral("DriverID=FB"), QStringLiteral("Database=") + path, QStringLiteral("CharacterSet=WIN1254"),
                QStringLiteral("user_Name=") + kUser, QStringLiteral("password=") + kPassword });
        conn.Open();
        schema::TFireBirdTables catalogue;
        catalogue.FSubeTableName = QStringLiteral("TBLSUBELER");
        TFireBirdTable table;
        // The views select from the utility procedures, which the setup step defines before the catalogue.
        for (const QString& procedure : schema::procedures::Utility())
            conn.ExecSQL(procedure);
        QElapsedTimer timer;
        timer.start();
        catalogue.ReadSchemaName(conn);
        catalogue.CreateTables(conn, table);
        catalogue.CreateGenerators(conn);
        return timer.nsecsElapsed() / 1e6;
    } catch (const vz::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return -1;
    }
}

// Milliseconds of isql running the statements from a script file, or -1. With autoDdl every statement is
// committed on its own (isql's default); without it the script commits once at its end.
double runIsql(
    const QString& path, const QString& scriptPath, const QStringList& statements, bool forcedWrites, bool autoDdl)
{
    if (!createDatabase(path, forcedWrites))
        return -1;
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    QTextStream out(&script);
    out << (autoDdl ? "SET AUTODDL ON;\n" : "SET AUTODDL OFF;\n") << "SET TERM ^ ;\n";
    for (const QString& statement : statements)
        out << statement << "^\n";
    out << "COMMIT^\nSET TERM ; ^\n";
    out.flush();
    script.close();

    QProcess isql;
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"),
        { QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"), kUser, QStringLiteral("-password"),
            kPassword, path, QStringLiteral("-i"), scriptPath });
    if (!isql.waitForFinished(600000) || isql.exitCode() != 0) {
        std::fprintf(stderr, "isql-fb: %s\n", isql.readAllStandardError().constData());
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QStringList statements = buildStatements();
    std::printf("Catalogue build: %d statements (360 tables, 360 generators set to 0, 360 triggers), median of %d "
                "runs\n\n",
        int(statements.size()), runs);
    std::printf("%-44s %10s %12s %8s\n", "case", "wall ms", "stmts/s", "ratio");

    int n = 0;
    for (const bool forcedWrites : { true, false }) {
        std::vector<double> ours, isqlEach, isqlOnce;
        for (int r = 0; r < runs; ++r) {
            ours.push_back(runCatalogue(dir.filePath(QString("c%1.fdb").arg(n++)), forcedWrites));
            isqlEach.push_back(runIsql(
                dir.filePath(QString("c%1.fdb").arg(n++)), dir.filePath("build.sql"), statements, forcedWrites, true));
            isqlOnce.push_back(runIsql(
                dir.filePath(QString("c%1.fdb").arg(n++)), dir.filePath("build.sql"), statements, forcedWrites, false));
        }
        const double base = median(ours);
        const char* mode = forcedWrites ? "forced writes on" : "forced writes off";
        const auto row = [&](const char* what, double ms) {
            std::printf(
                "%-26s %-17s %10.0f %12.0f %8.2f\n", what, mode, ms, statements.size() / (ms / 1000.0), ms / base);
        };
        row("catalogue (this suite)", base);
        row("isql, commit per DDL", median(isqlEach));
        row("isql, one commit", median(isqlOnce));
    }
    std::printf("\nratio: wall time of the case / wall time of the catalogue build with the same forced writes\n");
    return 0;
}

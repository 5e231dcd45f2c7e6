// Builds the whole catalogue (tables, generators, triggers) into fresh embedded databases and compares the
// wall time with the engine's own isql running the same statements from a script file.
//
//   bench_schema_build [runs]        (isql-fb must be on PATH; default 3 runs of each case)
#include "bench/BenchSupport.h"
#include "data/Error.h"
#include "data/TableModel.h"
#include "data/db/Connection.h"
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

using bench::kPassword;
using bench::kUser;

namespace {

// Milliseconds of one catalogue build through the suite's own code, or -1.
double runCatalogue(const QString& path, bool forcedWrites)
{
    if (!bench::createDatabase(path, forcedWrites))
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QStringList statements = bench::catalogueStatements(false);
    // The build also creates the views (over the utility procedures, defined before it) and the indexes: isql is
    // shown with those too, for the same work.
    const QStringList fullStatements = schema::procedures::Utility() + bench::catalogueStatements(true);
    std::printf("Catalogue build: %d statements (360 tables, 360 generators set to 0, 360 triggers), median of %d "
                "runs\n\n",
        int(statements.size()), runs);
    std::printf("%-44s %10s %12s %8s\n", "case", "wall ms", "stmts/s", "ratio");

    int n = 0;
    for (const bool forcedWrites : { true, false }) {
        std::vector<double> ours, isqlEach, isqlOnce, isqlFull;
        for (int r = 0; r < runs; ++r) {
            ours.push_back(runCatalogue(dir.filePath(QString("c%1.fdb").arg(n++)), forcedWrites));
            isqlEach.push_back(bench::runIsql(
                dir.filePath(QString("c%1.fdb").arg(n++)), dir.filePath("build.sql"), statements, forcedWrites, true));
            isqlOnce.push_back(bench::runIsql(
                dir.filePath(QString("c%1.fdb").arg(n++)), dir.filePath("build.sql"), statements, forcedWrites, false));
            isqlFull.push_back(bench::runIsql(dir.filePath(QString("c%1.fdb").arg(n++)), dir.filePath("build.sql"),
                fullStatements, forcedWrites, false));
        }
        const double base = bench::median(ours);
        const char* mode = forcedWrites ? "forced writes on" : "forced writes off";
        const auto row = [&](const char* what, double ms, qsizetype count) {
            std::printf("%-26s %-17s %10.0f %12.0f %8.2f\n", what, mode, ms, count / (ms / 1000.0), ms / base);
        };
        row("catalogue (this suite)", base, statements.size());
        row("isql, commit per DDL", bench::median(isqlEach), statements.size());
        row("isql, one commit", bench::median(isqlOnce), statements.size());
        row("isql, +views/indexes, 1 c.", bench::median(isqlFull), fullStatements.size());
    }
    std::printf("\nratio: wall time of the case / wall time of the catalogue build with the same forced writes\n");
    return 0;
}

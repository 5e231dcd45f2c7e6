// Times the setup wizard's whole installation step into an empty folder (utility procedures,
// every table, view and index, generators and triggers, the activity procedure, the first rows,
// the settings file) and compares it with the engine's own isql running the same statements from
// one script file.
//
//   bench_setup_creation [runs]        (isql-fb must be on PATH; default 3 runs of each case)
#include "bench/BenchSupport.h"
#include "data/Error.h"
#include "schema/Procedures.h"
#include "setup/DatabaseCreation.h"
#include "setup/StoredProcedures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// The statements of an installation, in the order the step runs them.
QStringList installationStatements()
{
    QStringList statements = schema::procedures::Utility();
    statements << bench::catalogueStatements(true);
    // The rows need their tables committed first when isql runs the script in one transaction.
    statements << QStringLiteral("COMMIT") << setup::faaliyetProcedure() << QStringLiteral("COMMIT");
    const QString now = QStringLiteral("CURRENT_TIMESTAMP");
    statements << "INSERT INTO TBLPERSONEL (ID, KARTNO, DELETED, KAYITTARIHI, AKTIF, PERSONELTIP, AD, SOYAD, "
                  "KULLANICIADI, PASSWORD, PRIMORANI) VALUES (1, 1, 0, "
            + now + ", 1, 0, 'KASIYER', '', 'KASIYER', '', 0)"
               << "SET GENERATOR TBLPERSONEL_GEN TO 1"
               << "INSERT INTO TBLBANKALAR (ID, KARTNO, KAYITTARIHI, BANKAKODU, BANKAADI, DELETED) VALUES (1, 1, " + now
            + ", 'VISA', 'VISA BANKA', 0)"
               << "SET GENERATOR TBLBANKALAR_GEN TO 1"
               << "INSERT INTO TBLDEPOLAR (ID, KARTNO, KAYITTARIHI, KOD, ACIKLAMA, DELETED) VALUES (1, 1, " + now
            + ", 'MERKEZ', 'MERKEZ DEPO', 0)"
               << "SET GENERATOR TBLDEPOLAR_GEN TO 1"
               << "INSERT INTO TBLKASALAR (ID, KAYITTARIHI, KASAADI, ACIKLAMA, DELETED) VALUES (1, " + now
            + ", 'MERKEZ', 'MERKEZ KASA', 0)"
               << "SET GENERATOR TBLKASALAR_GEN TO 1";
    return statements;
}

// Milliseconds of one installation into a new empty folder, or -1.
double runInstallation(const QString& folder)
{
    QDir().mkpath(folder);
    setup::DatabaseCreation step(folder);
    QElapsedTimer timer;
    timer.start();
    try {
        step.buildDatabase(QStringLiteral("KASIYER"), QString());
    } catch (const vz::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QStringList statements = installationStatements();
    std::printf("Installation: %d statements, median of %d runs\n\n", int(statements.size()), runs);
    std::printf("%-40s %10s %12s %8s\n", "case", "wall ms", "stmts/s", "ratio");

    std::vector<double> ours, isqlFast, isqlSafe;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(runInstallation(dir.filePath(QStringLiteral("kurulum%1").arg(r))));
        // The step builds without synchronous writes and one commit per catalogue step; isql is
        // shown both with the same advantage and with its defaults.
        isqlFast.push_back(bench::runIsql(dir.filePath(QStringLiteral("isql-fast%1.fdb").arg(r)),
            dir.filePath("setup.sql"), statements, false, false));
        isqlSafe.push_back(bench::runIsql(
            dir.filePath(QStringLiteral("isql-safe%1.fdb").arg(r)), dir.filePath("setup.sql"), statements, true, true));
    }
    const double base = bench::median(ours);
    const auto row = [&](const char* what, double ms) {
        std::printf("%-40s %10.0f %12.0f %8.2f\n", what, ms, statements.size() / (ms / 1000.0), ms / base);
    };
    row("installation step (this suite)", base);
    row("isql, forced writes off, one commit", bench::median(isqlFast));
    row("isql, forced writes on, commit per DDL", bench::median(isqlSafe));
    std::printf("\nratio: wall time of the case / wall time of the installation step\n");
    return 0;
}

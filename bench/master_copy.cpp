// Times the master-data copy (TUpdater) of 100,000 items and 20,000 customers between two embedded
// Firebird databases built by the setup step, against a plain prepared INSERT loop writing the same
// rows into the same tables of a third copy in the same run.
#include "backoffice/LindovaDM.h"
#include "backoffice/Updater.h"
#include "data/Error.h"
#include "data/UpsertProcedures.h"
#include "data/db/Connection.h"
#include "data/db/PreparedStatement.h"
#include "data/db/Query.h"
#include "setup/DatabaseCreation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The data module is created without an owner, so the caller must delete the returned pointer;
// main holds each one in a unique_ptr.
vz::TLindovaDM* connect(const QString& folder)
{
    auto* dm = vz::TvzUniversalDataMod::Create<vz::TLindovaDM>(nullptr, folder);
    dm->ConnectToDB();
    return dm;
}

void fillSource(vz::TLindovaDM& source, int items, int customers)
{
    db::Connection& conn = *source.conn;
    // All items and customers go in under one transaction, which avoids a commit per row and
    // leaves nothing half filled if an insert throws before the commit.
    conn.StartTransaction();
    {
        db::PreparedStatement stok(conn,
            "INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, ANABIRIM, KDV, KDVDAHIL, GIREN, CIKAN, MALIYET, "
            "ETKENMADDE, GRUPADI, ISTIHBARAT, KAYITTARIHI, DELETED, AKTIF) VALUES(:K, :S, :C, :B, 18, 1, 10, 2, 4.5, "
            "'İÇECEK', 'SICAK', :I, CURRENT_TIMESTAMP, 0, 1)");
        // Values are listed in the order of the placeholders :K, :S, :C, :B, :I, so the card
        // number also serves as ANABIRIM. Every tenth item carries a note and the others a NULL:
        // item 10 gets "Not 10", item 11 none, which makes 10,000 notes in 100,000 items.
        for (int i = 1; i <= items; ++i)
            stok.Exec({ i, QStringLiteral("S%1").arg(i), QStringLiteral("Ürün %1 çay şeker").arg(i), i,
                i % 10 == 0 ? QVariant(QStringLiteral("Not %1").arg(i)) : QVariant() });
        db::PreparedStatement cari(conn,
            "INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI, FIRMAUNVANI, SEHIR, BAKIYE, TELEFON1, KAYITTARIHI, "
            "DELETED, FIYATGRUBU) VALUES(:K, :F, :A, :U, 'İzmir', 0, '0555', CURRENT_TIMESTAMP, 0, 1)");
        for (int i = 1; i <= customers; ++i)
            cari.Exec({ i, QStringLiteral("C%1").arg(i), QStringLiteral("Müşteri %1").arg(i),
                QStringLiteral("Müşteri %1 Ltd. Şti.").arg(i) });
    }
    // The block above has ended, so both prepared statements are destroyed before the transaction
    // they ran in is committed.
    conn.Commit();
}

// The baseline: the same rows read from the source and written with one prepared INSERT per table,
// one transaction, nothing counted.
double plainInserts(vz::TLindovaDM& source, vz::TLindovaDM& target)
{
    // The clock covers the reads from the source as well as the writes, as it does for the
    // updater, which also has to fetch its rows.
    QElapsedTimer timer;
    timer.start();
    for (const char* name : { "TBLCARI", "TBLSTOKLAR" }) {
        // The pointer is dereferenced unchecked, so a name added to this loop must be one that
        // UpsertTableNamed knows.
        const vz::TUpsertTable& table = *vz::UpsertTableNamed(QLatin1String(name));
        std::unique_ptr<db::Query> rows = source.CreateQ();
        source.openQ(QStringLiteral("SELECT * FROM ") + QLatin1String(name), rows.get());
        // Maps each column of the upsert table to its position in the SELECT * result, so the two
        // column orders may differ. The lookup by name is done once per table and not once per
        // row; a column the source lacks is stored as -1.
        QVector<int> index;
        for (int i = 0; i < table.Count; ++i)
            index << rows->FieldNames().indexOf(QLatin1String(table.Columns[i].Name));
        // Each table gets its own transaction, and the inner block ends the prepared statement
        // before the commit.
        target.conn->StartTransaction();
        {
            db::PreparedStatement insert(*target.conn, vz::UpsertInsertSQL(table, QStringLiteral("FB")));
            QVariantList values;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                values.clear();
                // The values must follow table.Columns, the order the index was built in; a
                // position of -1 is written as NULL.
                for (int i = 0; i < table.Count; ++i)
                    values << (index.at(i) < 0 ? QVariant() : rows->Fields(index.at(i)).Value());
                insert.Exec(values);
            }
        }
        target.conn->Commit();
    }
    return timer.nsecsElapsed() / 1e6;
}

// Copies from source to target and returns the milliseconds of updateData alone; setting up the
// updater is not counted. A new updater is made per call, so what a second call finds from the
// first is the rows in the target database.
double copy(vz::TLindovaDM& source, vz::TLindovaDM& target)
{
    vz::TUpdater updater;
    updater.FLokal = &target;
    updater.FRemote = &source;
    QElapsedTimer timer;
    timer.start();
    updater.updateData();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, so there is at least one item and
    // one customer.
    const int items = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int customers = argc > 2 ? std::max(1, atoi(argv[2])) : 20000;
    // A third argument names a folder where the databases stay for a look afterwards.
    QTemporaryDir temporary;
    const QDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporary.path());
    const QString built = dir.filePath(QStringLiteral("built"));
    QDir().mkpath(built);
    try {
        // The schema is built once and its files are copied three times before anything connects,
        // so source, copy and plain start from the same database.
        setup::DatabaseCreation(built).buildDatabase(QStringLiteral("KASIYER"), QString());
        for (const char* name : { "source", "copy", "plain" }) {
            QDir().mkpath(dir.filePath(QLatin1String(name)));
            for (const char* file : { "VESKORA.FDB", "VESKORA.DAT" })
                QFile::copy(
                    built + '/' + QLatin1String(file), dir.filePath(QLatin1String(name)) + '/' + QLatin1String(file));
        }
        // The modules live inside the try block and the temporary folder outside it, so the
        // connections are gone before the folder is removed.
        std::unique_ptr<vz::TLindovaDM> source(connect(dir.filePath(QStringLiteral("source"))));
        std::unique_ptr<vz::TLindovaDM> target(connect(dir.filePath(QStringLiteral("copy"))));
        std::unique_ptr<vz::TLindovaDM> plain(connect(dir.filePath(QStringLiteral("plain"))));
        fillSource(*source, items, customers);
        // Held as a double so that the rows per second below are not cut to whole numbers by
        // integer division.
        const double rows = items + customers;

        // Both sides read the source the same way: one read first, so neither pays for a cold cache.
        for (const char* name : { "TBLCARI", "TBLSTOKLAR" }) {
            std::unique_ptr<db::Query> warm = source->CreateQ();
            source->openQ(QStringLiteral("SELECT * FROM ") + QLatin1String(name), warm.get());
        }
        const double plainMs = plainInserts(*source, *plain);
        // The order of the two calls matters: the first meets empty target tables and inserts, the
        // second finds the same keys there and updates. The plain loop writes to its own database,
        // so it does not fill the tables the updater starts with.
        const double firstMs = copy(*source, *target);
        const double secondMs = copy(*source, *target);

        std::printf("Master-data copy of %d items and %d customers (forced writes on)\n\n", items, customers);
        std::printf("%-44s %10s %12s %8s\n", "case", "wall ms", "rows/s", "ratio");
        auto line = [&](const char* name, double ms) {
            // The ratio is the baseline's time over this case's time, so above 1 is faster than
            // the plain loop. With 120,000 rows, 6,000 ms gives 20,000 rows/s, and against a
            // baseline of 3,000 ms a ratio of 0.50.
            std::printf("%-44s %10.0f %12.0f %8.2f\n", name, ms, rows / (ms / 1000), plainMs / ms);
        };
        line("plain prepared INSERT loop (baseline)", plainMs);
        line("TUpdater into an empty database (inserts)", firstMs);
        line("TUpdater again (every row an update)", secondMs);
    } catch (const vz::Error& e) {
        // An error in the setup, the filling or a copy ends the run with exit code 1; the table is
        // printed only after all three timings have succeeded.
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}

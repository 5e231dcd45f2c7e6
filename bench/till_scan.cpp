// Scan-to-line latency of the till against the bare floor, on the small edition's database (built by
// the setup step) with 1,000,000 items.
//
// Till: the barcode goes into the till window's barcode box and Enter runs the till's own path over the
// small edition's module (its look-ups, the line written to the working table, the totals recalculated,
// the grid and the gauges refreshed, and the events that paint them processed). Floor: the same look-ups
// as the module sends them, the insert into the working table and the sum, through Qt SQL in one
// transaction per scan, with no till code. A sale is closed (cleared) every 50 scans, outside the timing.
//
//   bench_till_scan [items] [scans]      (defaults 1000000 and 10000)
//   TILL_SCAN_SLOWEST=1 also lists the 30 slowest scans with their place in the sale.
//   TILL_SCAN_ENGINE_WAIT_MS=<ms> lets the engine answer later than the programs allow (under valgrind).
#include "backoffice/LindovaDM.h"
#include "data/Error.h"
#include "data/Settings.h"
#include "data/db/Connection.h"
#include "data/db/EngineLocks.h"
#include "pos/TervoMainForm.h"
#include "pos/rules/BackOfficeModules.h"
#include "pos/rules/Sale.h"
#include "setup/DatabaseCreation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// The number is zero-padded to ten digits, so item 42 becomes 8690000000042. fill() builds the
// same text with LPAD in SQL; if the two forms drift apart, no scan finds its item.
QString barcode(int item)
{
    return QStringLiteral("869%1").arg(item, 10, 10, QLatin1Char('0'));
}

// Makes an SQL text literal by doubling inner quotes, so O'Neil becomes 'O''Neil'. The floor puts
// its codes into the statement text this way instead of binding them.
QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("\'\'")) + QLatin1Char('\'');
}

// The items go into the catalogue's own tables, with the catalogue's indexes in place.
void fill(db::Connection& conn, int items)
{
    // The loop runs inside the engine, so a million items cost one statement rather than a million
    // round trips. KARTNO is the loop counter in both tables, which is what makes STOKID join.
    // Prices cycle from 10 to 99: item 95 costs 10 + MOD(95, 90) = 15.
    conn.ExecSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                "INSERT INTO TBLSTOKLAR (KARTNO, STOKKODU, CINSI, KDV, KDVDAHIL, GIREN, CIKAN) "
                                "VALUES (:I, 'S' || :I, 'ÜRÜN ' || :I, 18, 1, 1000, 0); "
                                "INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) "
                                "VALUES (:I, :I, '869' || LPAD(:I, 10, '0'), 'ADET', 1, 10 + MOD(:I, 90)); "
                                "I = I + 1; END END")
                     .arg(items));
}

struct Stats
{
    double p50 = 0, p99 = 0;
};

// Takes a copy because it sorts; main still needs the till times in scan order for the list of
// slowest scans. An empty list makes at() throw, which main reports as an error.
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    Stats s;
    // With an even count this is the upper of the two middle values: index 5000 of 10000.
    s.p50 = v.at(v.size() / 2);
    // The index is cut to a whole number and held at the last element: 50 values give 49.5, so
    // index 49.
    s.p99 = v.at(std::min(v.size() - 1, static_cast<size_t>(v.size() * 0.99)));
    return s;
}

// Finds the line that starts with the key and takes the first word after it, so the key must
// include its colon. "VmRSS:  5120 kB" gives 5120; a missing file or key gives -1.
long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of zero, so the text is read whole and then split.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    return -1;
}

// Both loops use this, so till and floor scan n always has the same number of lines before it, 0
// to 49. That matters because the floor's sum reads every line of the open sale.
constexpr int kSaleSize = 50;

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to come first. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before the setup step opens the first connection.
    if (qEnvironmentVariableIsSet("TILL_SCAN_ENGINE_WAIT_MS"))
        db::setFirebirdResponseBound(qEnvironmentVariableIntValue("TILL_SCAN_ENGINE_WAIT_MS"));
    const int items = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int scans = argc > 2 ? std::atoi(argv[2]) : 10000;

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    try {
        QElapsedTimer t;
        t.start();
        setup::DatabaseCreation(folder).buildDatabase(QStringLiteral("KASIYER"), QStringLiteral("4711"));
        std::printf("database built by the setup step in %.1f s\n", t.elapsed() / 1000.0);
        t.restart();
        // This module is created only to learn the connection parameters, which serve both the
        // filling and the floor's connection.
        std::unique_ptr<vz::TLindovaDM> filler(vz::TvzUniversalDataMod::Create<vz::TLindovaDM>(nullptr, folder));
        const QStringList params = filler->connectionLines();
        {
            // The inner scope ends this connection before anything is timed; with auto-commit on,
            // the filling block needs no commit of its own.
            db::Connection conn(params);
            conn.SetAutoCommit(true);
            conn.Open();
            fill(conn, items);
        }
        filler.reset();
        std::printf("items: %d (filled in %.1f s)\n", items, t.elapsed() / 1000.0);

        // The fixed seed repeats the same choice of items in each run with the same arguments. The
        // codes are made up front so that till and floor scan the same list and building it is not
        // timed.
        QRandomGenerator rnd(15);
        std::vector<QString> codes;
        // bounded(items) gives 0 to items - 1; adding 1 moves it onto the item numbers 1 to items.
        for (int i = 0; i < scans; ++i)
            codes.push_back(barcode(1 + rnd.bounded(items)));

        // Read before the module and the window exist, so the later figure includes what they
        // take.
        const long rssBefore = statusKb("VmRSS:");
        vz::TIniReaderWriter ini(dir.filePath(QStringLiteral("VESKORA.DAT")));
        vz::TvzUniversalDataMod* module = vz::CreateBackOfficeModule(vz::ReadBackOfficeKind(ini), nullptr, folder);
        module->ConnectToDB();
        auto* window = new vz::TTervoMainForm(module, 45, ini);
        window->MessageHook = [](const QString&, const QString& headline, const QString&, bool) {
            std::fprintf(stderr, "message: %s\n", qPrintable(headline));
            return false;
        };
        window->resize(1280, 800);
        window->show();
        // Handles the events of the first showing now, so that the first scan does not pay for
        // them.
        QCoreApplication::processEvents();

        std::vector<double> till, logicOnly;
        for (int i = 0; i < scans; ++i) {
            // Also true for scan 0, so the first sale starts empty as well. The clearing happens
            // before the timer starts.
            if (i % kSaleSize == 0)
                window->Sale().ClearSale();
            window->barkod->setText(codes[i]);
            QElapsedTimer s;
            s.start();
            window->BarcodeEnter();
            // One timer gives both figures: the time up to here is the till's logic, and the
            // reading after processEvents() adds the painting. With 2 ms here and 3 ms there,
            // painting took 1 ms.
            const double logic = s.nsecsElapsed() / 1e6;
            QCoreApplication::processEvents();
            till.push_back(s.nsecsElapsed() / 1e6);
            logicOnly.push_back(logic);
        }
        // Taken before the floor opens its connection, so that one is not counted.
        const long rssTill = statusKb("VmRSS:");

        // The floor: its own connection, its own rows of the same temporary table, the module's texts.
        std::vector<double> floor;
        {
            db::Connection conn(params);
            conn.Open();
            QSqlDatabase qdb = conn.Database();
            // QSqlQuery reports failure only through its return value. Throwing here keeps a
            // failed statement from passing as a very fast scan.
            auto must = [](QSqlQuery& q, bool ok) {
                if (!ok)
                    throw vz::Error(q.lastError().text());
            };
            // The order is tied to the values bound below: twenty names, twenty marks, twenty
            // values. A column added here needs its value at the same place there.
            QStringList cols = { "STOKID", "BIRIMID", "CINSI", "BIRIMADI", "KDV", "KDVTUTARI", "MIKTARI", "FIYATI",
                "KDVDAHILFIYATI", "NETFIYATI", "TUTARI", "KDVDAHILTUTARI", "DEPOADET", "CARPAN", "ISKONTO", "MODELI",
                "RENKID", "RENK", "BEDENID", "BEDEN" };
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            const QString insert = QStringLiteral("INSERT INTO TERVOTABLE (") + cols.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
            for (int i = 0; i < scans; ++i) {
                if (i % kSaleSize == 0) {
                    QSqlQuery clear(qdb);
                    must(clear, clear.exec(QStringLiteral("DELETE FROM TERVOTABLE")));
                }
                const QString code = quoted(codes[i]);
                QElapsedTimer s;
                s.start();
                qdb.transaction();
                QSqlQuery q(qdb);
                // Rows are read once and forwards, so Qt need not cache them.
                q.setForwardOnly(true);
                must(q,
                    q.exec(QStringLiteral("SELECT COUNT(*) FROM TBLBAYRAKKODLARI WHERE KOD = ")
                        + quoted(codes[i].left(2))));
                // The count is not used; the row is fetched so that the floor pays for the fetch
                // too.
                q.next();
                // The first half finds a unit by its own barcode, the second through an
                // alternative code. COALESCE lets items with an empty DELETED column count as
                // present.
                must(q,
                    q.exec(QStringLiteral(
                               "SELECT B.KARTNO, S.KARTNO AS STOKID FROM TBLBIRIMLEREX B LEFT JOIN TBLSTOKLAR S ON "
                               "S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 AND B.BARKOD = ")
                        + code
                        + QStringLiteral(
                            " UNION ALL SELECT B.KARTNO, S.KARTNO AS STOKID FROM TBLBIRIMMUADILKOD M INNER "
                            "JOIN TBLBIRIMLEREX B ON M.BIRIMKARTNO = B.KARTNO LEFT JOIN TBLSTOKLAR S ON "
                            "S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 AND M.BARKOD = ")
                        + code));
                q.next();
                const int birim = q.value(0).toInt();
                must(q, q.exec(QStringLiteral("SELECT COUNT(*) FROM TBLBIRIMMUADILKOD WHERE BARKOD = ") + code));
                q.next();
                must(q, q.exec(module->FindTERVOStokSQL(birim, 0, 1)));
                q.next();
                // Copied out now because preparing the insert on the same query drops this result.
                // The positions follow the column order of FindTERVOStokSQL, so a change there
                // must be repeated here.
                const QVariant stok = q.value(0), name = q.value(3), unitName = q.value(4), kdv = q.value(5),
                               price = q.value(9), carpan = q.value(11), depo = q.value(12);
                must(q, q.prepare(insert));
                // The quantity is 1 and there is no discount, so one price fills all five price
                // and amount columns.
                for (const QVariant& v : { stok, QVariant(birim), name, unitName, kdv, QVariant(0.0), QVariant(1.0),
                         price, price, price, price, price, depo, carpan, QVariant(0.0), QVariant(QString()),
                         QVariant(-1), QVariant(QString()), QVariant(-1), QVariant(QString()) })
                    q.addBindValue(v);
                must(q, q.exec());
                must(q, q.exec(QStringLiteral("SELECT SUM(KDVDAHILFIYATI * MIKTARI) FROM TERVOTABLE")));
                q.next();
                // Releases the result before the commit, which is still inside the timed span.
                q.finish();
                qdb.commit();
                floor.push_back(s.nsecsElapsed() / 1e6);
            }
        }
        delete window;

        if (qEnvironmentVariableIsSet("TILL_SCAN_SLOWEST")) {
            std::vector<int> order(till.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = static_cast<int>(i);
            std::sort(order.begin(), order.end(), [&](int x, int y) { return till[x] > till[y]; });
            for (int i = 0; i < 30 && i < static_cast<int>(order.size()); ++i)
                std::printf("slow scan %d (line %d of its sale): %.3f ms, %.3f ms before painting\n", order[i],
                    order[i] % kSaleSize, till[order[i]], logicOnly[order[i]]);
        }
        const Stats a = stats(till), b = stats(floor);
        std::printf("scans: %d (a sale cleared every %d)\n", scans, kSaleSize);
        std::printf("till : p50 %.3f ms  p99 %.3f ms\n", a.p50, a.p99);
        const Stats l = stats(logicOnly);
        std::printf("  of which before painting: p50 %.3f ms  p99 %.3f ms\n", l.p50, l.p99);
        std::printf("floor: p50 %.3f ms  p99 %.3f ms\n", b.p50, b.p99);
        // Each percentile comes from its own sorted list, so the ratio does not compare scan with
        // scan: 4 ms over 2.5 ms prints 1.60x.
        std::printf("ratio: p50 %.2fx  p99 %.2fx  (goal <= 2x)\n", a.p50 / b.p50, a.p99 / b.p99);
        // VmHWM is the peak of the whole process up to this point, the floor's run included.
        std::printf("memory: %ld kB before the till, %ld kB after %d scans (peak %ld kB)\n", rssBefore, rssTill, scans,
            statusKb("VmHWM:"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

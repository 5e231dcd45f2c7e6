// Scan-to-line latency of the till against the bare floor, on an embedded database of 1,000,000 items.
//
// Till: the barcode goes into the till window's barcode box and Enter runs the till's own path (the
// module's look-ups, the line written to the working table, the totals recalculated, the grid and the
// gauges refreshed, and the events that paint them processed). Floor: the same look-ups, the insert into the working
// table and the sum, through Qt SQL in one transaction per scan, with no till code. A sale is closed (cleared) every 50
// scans, outside the timing.
//
//   bench_till_scan [items] [scans]      (defaults 1000000 and 10000)
#include "bench/BenchSupport.h"
#include "data/Error.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "pos/Sale.h"
#include "pos/TervoMainForm.h"
#include "pos/TillDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Look-ups of the small edition's item tables written for Firebird, the way the small edition's
// module asks them.
class BenchModule : public vz::TvzUniversalDataMod
{
public:
    int FindBirimKartNo(const QString& Barkod, int& stokID, double&) override
    {
        vz::TModuleTillDb db(this);
        const QList<QVariantMap> rows = db.rows(unitLookup(), { { QStringLiteral("B"), Barkod } });
        if (rows.isEmpty())
            return -1;
        stokID = rows.first().value(QStringLiteral("STOKID")).toInt();
        return rows.first().value(QStringLiteral("KARTNO")).toInt();
    }
    bool isMuadilBarkod(const QString& B) override
    {
        vz::TModuleTillDb db(this);
        return db.rows(muadilCount(), { { QStringLiteral("B"), B } }).first().value(QStringLiteral("N")).toInt() > 0;
    }
    QString FindTERVOStokSQL(int BirimKNo, int, int) override { return lineLookup(BirimKNo); }

    static QString unitLookup()
    {
        return QStringLiteral("SELECT KARTNO, STOKID FROM TBLBIRIMLEREX WHERE BARKOD = :B UNION ALL SELECT B.KARTNO, "
                              "B.STOKID FROM TBLBIRIMMUADILKOD M JOIN TBLBIRIMLEREX B ON B.KARTNO = M.BIRIMKARTNO "
                              "WHERE M.BARKOD = :B");
    }
    static QString muadilCount()
    {
        return QStringLiteral("SELECT COUNT(*) AS N FROM TBLBIRIMMUADILKOD WHERE BARKOD = :B");
    }
    static QString lineLookup(int birim)
    {
        return QStringLiteral(
                   "SELECT S.KARTNO AS STOKKARTNO, B.KARTNO AS BIRIMKARTNO, S.STOKKODU, S.CINSI, B.BIRIMADI, "
                   "S.KDV, S.KDVDAHIL, S.MODELI, B.SATISFIYATI1 AS FIYATI, B.CARPAN, S.DEPO, S.SATISINDIRIM, -1 "
                   "AS RENKID, '' AS RENK, -1 AS BEDENID, '' AS BEDEN FROM TBLBIRIMLEREX B JOIN TBLSTOKLAR S "
                   "ON S.KARTNO = B.STOKID WHERE B.KARTNO = ")
            + QString::number(birim);
    }

protected:
    explicit BenchModule(QObject* owner)
        : vz::TvzUniversalDataMod(owner)
    {
    }
    friend class vz::TvzUniversalDataMod;
};

QStringList params(const QString& path)
{
    return { QStringLiteral("DriverID=FB"), QStringLiteral("Server="), QStringLiteral("Protocol=LOCAL"),
        QStringLiteral("CharacterSet=WIN1254"), QStringLiteral("Database=") + path,
        QStringLiteral("user_Name=") + QLatin1String(bench::kUser),
        QStringLiteral("password=") + QLatin1String(bench::kPassword) };
}

QString barcode(int item)
{
    return QStringLiteral("869%1").arg(item, 10, 10, QLatin1Char('0'));
}

void fill(db::Connection& conn, int items)
{
    const char* statements[] = {
        "CREATE TABLE TBLSTOKLAR (KARTNO INTEGER NOT NULL PRIMARY KEY, STOKKODU VARCHAR(30), CINSI VARCHAR(64), "
        "KDV INTEGER, KDVDAHIL INTEGER, MODELI VARCHAR(40), DEPO DOUBLE PRECISION, SATISINDIRIM DOUBLE PRECISION)",
        "CREATE TABLE TBLBIRIMLEREX (KARTNO INTEGER NOT NULL PRIMARY KEY, STOKID INTEGER, BARKOD VARCHAR(40), "
        "BIRIMADI VARCHAR(16), SATISFIYATI1 DOUBLE PRECISION, CARPAN DOUBLE PRECISION)",
        "CREATE TABLE TBLBIRIMMUADILKOD (BARKOD VARCHAR(40), BIRIMKARTNO INTEGER)",
        "CREATE INDEX TBLBIRIMMUADILKOD_BARKOD ON TBLBIRIMMUADILKOD (BARKOD)",
    };
    for (const char* sql : statements)
        conn.ExecSQL(QString::fromUtf8(sql));
    conn.ExecSQL(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO TBLSTOKLAR VALUES (:I, 'S' || :I, 'ÜRÜN ' || :I, 18, 1, '', 1000, 0); "
        "INSERT INTO TBLBIRIMLEREX VALUES (:I, :I, '869' || LPAD(:I, 10, '0'), 'ADET', 10 + MOD(:I, 90), 1); "
        "I = I + 1; END END")
                     .arg(items));
    conn.ExecSQL(QStringLiteral("CREATE INDEX TBLBIRIMLEREX_BARKOD ON TBLBIRIMLEREX (BARKOD)"));
}

struct Stats
{
    double p50 = 0, p99 = 0;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    Stats s;
    s.p50 = v.at(v.size() / 2);
    s.p99 = v.at(std::min(v.size() - 1, static_cast<size_t>(v.size() * 0.99)));
    return s;
}

long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    return -1;
}

constexpr int kSaleSize = 50;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int scans = argc > 2 ? std::atoi(argv[2]) : 10000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VESKORA.FDB"));
    if (!bench::createDatabase(path, false))
        return 1;
    {
        QFile settings(dir.filePath(QStringLiteral("VESKORA.DAT")));
        settings.open(QIODevice::WriteOnly);
    }
    try {
        QElapsedTimer t;
        t.start();
        {
            db::Connection conn(params(path));
            conn.Open();
            fill(conn, items);
        }
        std::printf("items: %d (filled in %.1f s)\n", items, t.elapsed() / 1000.0);

        QRandomGenerator rnd(15);
        std::vector<QString> codes;
        for (int i = 0; i < scans; ++i)
            codes.push_back(barcode(1 + rnd.bounded(items)));

        const long rssBefore = statusKb("VmRSS:");
        BenchModule* module = vz::TvzUniversalDataMod::Create<BenchModule>(nullptr, dir.path());
        module->conn->SetParams(params(path));
        module->conn->Open();
        vz::TIniReaderWriter ini(dir.filePath(QStringLiteral("VESKORA.DAT")));
        auto* window = new vz::TTervoMainForm(module, 45, ini);
        window->MessageHook = [](const QString&, const QString& headline, const QString&, bool) {
            std::fprintf(stderr, "message: %s\n", qPrintable(headline));
            return false;
        };
        window->resize(1280, 800);
        window->show();
        QCoreApplication::processEvents();

        std::vector<double> till, logicOnly;
        for (int i = 0; i < scans; ++i) {
            if (i % kSaleSize == 0)
                window->Sale().ClearSale();
            window->barkod->setText(codes[i]);
            QElapsedTimer s;
            s.start();
            window->BarcodeEnter();
            const double logic = s.nsecsElapsed() / 1e6;
            QCoreApplication::processEvents();
            till.push_back(s.nsecsElapsed() / 1e6);
            logicOnly.push_back(logic);
        }
        const long rssTill = statusKb("VmRSS:");

        // The floor: its own connection, its own rows of the same temporary table.
        std::vector<double> floor;
        {
            db::Connection conn(params(path));
            conn.Open();
            QSqlDatabase qdb = conn.Database();
            auto must = [](QSqlQuery& q, bool ok) {
                if (!ok)
                    throw vz::Error(q.lastError().text());
            };
            QStringList cols = { "STOKID", "BIRIMID", "CINSI", "BIRIMADI", "KDV", "KDVTUTARI", "MIKTARI", "FIYATI",
                "KDVDAHILFIYATI", "NETFIYATI", "TUTARI", "KDVDAHILTUTARI", "DEPOADET", "CARPAN", "ISKONTO" };
            QStringList marks;
            for (int i = 0; i <= cols.size(); ++i)
                marks << QStringLiteral("?");
            const QString insert = QStringLiteral("INSERT INTO TERVOTABLE (ID, ") + cols.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
            QString unit = BenchModule::unitLookup();
            unit.replace(QStringLiteral(":B"), QStringLiteral("?"));
            QString muadil = BenchModule::muadilCount();
            muadil.replace(QStringLiteral(":B"), QStringLiteral("?"));
            for (int i = 0; i < scans; ++i) {
                if (i % kSaleSize == 0) {
                    QSqlQuery clear(qdb);
                    must(clear, clear.exec(QStringLiteral("DELETE FROM TERVOTABLE")));
                }
                QElapsedTimer s;
                s.start();
                qdb.transaction();
                QSqlQuery q(qdb);
                q.setForwardOnly(true);
                must(q, q.prepare(unit));
                q.addBindValue(codes[i]);
                q.addBindValue(codes[i]);
                must(q, q.exec());
                q.next();
                const int birim = q.value(0).toInt();
                must(q, q.prepare(muadil));
                q.addBindValue(codes[i]);
                must(q, q.exec());
                q.next();
                must(q, q.exec(BenchModule::lineLookup(birim)));
                q.next();
                const QVariant stok = q.value(0), name = q.value(3), unitName = q.value(4), kdv = q.value(5),
                               price = q.value(8), carpan = q.value(9), depo = q.value(10);
                must(q, q.exec(QStringLiteral("SELECT GEN_ID(gen_TERVO_id, 1) FROM RDB$DATABASE")));
                q.next();
                const QVariant id = q.value(0);
                must(q, q.prepare(insert));
                for (const QVariant& v : { id, stok, QVariant(birim), name, unitName, kdv, QVariant(0.0), QVariant(1.0),
                         price, price, price, price, price, depo, carpan, QVariant(0.0) })
                    q.addBindValue(v);
                must(q, q.exec());
                must(q, q.exec(QStringLiteral("SELECT SUM(KDVDAHILFIYATI * MIKTARI) FROM TERVOTABLE")));
                q.next();
                q.finish();
                qdb.commit();
                floor.push_back(s.nsecsElapsed() / 1e6);
            }
        }
        delete window;

        const Stats a = stats(till), b = stats(floor);
        std::printf("scans: %d (a sale cleared every %d)\n", scans, kSaleSize);
        std::printf("till : p50 %.3f ms  p99 %.3f ms\n", a.p50, a.p99);
        const Stats l = stats(logicOnly);
        std::printf("  of which before painting: p50 %.3f ms  p99 %.3f ms\n", l.p50, l.p99);
        std::printf("floor: p50 %.3f ms  p99 %.3f ms\n", b.p50, b.p99);
        std::printf("ratio: p50 %.2fx  p99 %.2fx  (goal <= 3x)\n", a.p50 / b.p50, a.p99 / b.p99);
        std::printf("memory: %ld kB before the till, %ld kB after %d scans (peak %ld kB)\n", rssBefore, rssTill, scans,
            statusKb("VmHWM:"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// Closing a 20-line cash sale and posting it, without printing, against the bare floor, on the small
// edition's database as the setup step builds it (forced writes on), at two sizes in one run: the empty
// database, and a shop after a year (items, customers and posted sales as given).
//
// Till: the "Nakit" key of the till window: the document and its payment numbered, built as streams,
// posted by the small edition's module, the invoice barcode stored, the sale cleared. The 20 lines are
// rung up outside the timing. Floor: the same header, 20 line rows, the collection's header and detail
// row, and the stored totals of the document's items and customer, written through Qt SQL in one
// transaction, on a connection of its own, sale by sale in turn with the till.
//
//   bench_sale_close [sales] [items] [customers] [posted sales] [folder]
//                    (defaults 200, 1000000, 100000, 100000; the year's database is built once into
//                    the folder and reused by later runs; without a folder it goes into a temporary one)
#include "backoffice/LindovaDM.h"
#include "bench/BenchSupport.h"
#include "data/Error.h"
#include "data/FirebirdAdmin.h"
#include "data/IniFile.h"
#include "data/Settings.h"
#include "data/db/Connection.h"
#include "data/db/LockFolder.h"
#include "pos/TervoMainForm.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleClosing.h"
#include "setup/DatabaseCreation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kLines = 20;

struct Size
{
    int items = 0;
    int customers = 0;
    int posted = 0;
};

struct Result
{
    double tillP50 = 0, tillP99 = 0, floorP50 = 0, floorP99 = 0;
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const std::size_t i = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values.at(i);
}

void exec(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw vz::Error(q.lastError().text() + QStringLiteral("\n") + sql);
}

QString barcode(int item)
{
    return QStringLiteral("869") + QStringLiteral("%1").arg(item, 10, 10, QLatin1Char('0'));
}

// The shop's cards and a year of posted sales, each with its collection, written by the engine itself.
void fill(db::Connection& conn, const Size& size)
{
    conn.ExecSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                "INSERT INTO TBLSTOKLAR (KARTNO, STOKKODU, CINSI, KDV, KDVDAHIL, MALIYET, ANABIRIM, "
                                "GIREN, CIKAN) VALUES (:I, 'S' || :I, 'ÜRÜN ' || :I, 20, 0, 4, :I, 1000000, 0); "
                                "INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) "
                                "VALUES (:I, :I, '869' || LPAD(:I, 10, '0'), 'ADET', 1, 10); "
                                "I = I + 1; END END")
                     .arg(size.items));
    conn.ExecSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                "INSERT INTO TBLCARI (KARTNO, FIRMAKODU, FIRMAADI, BAKIYE, TLBAKIYE, DELETED) "
                                "VALUES (:I, 'C' || :I, 'MÜŞTERİ ' || :I, 0, 0, 0); I = I + 1; END END")
                     .arg(size.customers));
    // Five lines a sale; one sale in four to a customer, the rest cash sales; spread over the past year.
    conn.ExecSQL(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; DECLARE C INTEGER; DECLARE T DATE; "
        "BEGIN WHILE (I <= %1) DO BEGIN "
        "C = CASE WHEN MOD(I, 4) = 0 THEN 1 + MOD(I * 7, %2) ELSE -1 END; "
        "T = DATEADD(-1 - MOD(I, 365) DAY TO CURRENT_DATE); "
        "INSERT INTO TBLSATFATBASLIK (KARTNO, CARIID, TUTARI, BELGENO, TARIH, DEPOID, PERSONELID, KDV, AY, YIL, "
        "DELETED, KAYITTARIHI, VADE, KUR, DOVIZID, OZELKOD5, BARKOD, ENTEGRE) VALUES (:I, :C, 60, 'B' || "
        "LPAD(:I, 7, '0'), :T, 1, 1, 10, EXTRACT(MONTH FROM :T), EXTRACT(YEAR FROM :T), 0, :T, :T, 1, 0, "
        "MOD(:I, 500), '9' || LPAD(:I, 6, '0') || '0', 1); "
        "J = 0; WHILE (J < 5) DO BEGIN "
        "INSERT INTO TBLSATFATHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, KDV, KDVTUTARI, FIYATI, SIRANO, "
        "DEPOID, PERSONEL, KUR, DOVIZID, MALIYET) VALUES (:I, 1 + MOD(:I * 13 + :J * 7919, %3), "
        "1 + MOD(:I * 13 + :J * 7919, %3), 1, 20, 2, 10, :J, 1, 1, 1, 0, 4); J = J + 1; END "
        "INSERT INTO TBLCARIGIRIS (KARTNO, KASA, ACIKLAMA, BELGENO, TARIH, CARIID, PERSONELID, DOVIZID, KUR, "
        "TUTARI, CARIDOVIZTUTARI, KAYITTARIHI, DELETED, YIL, AY, ENTEGRE) VALUES (:I, 1, 'KVR TERVO', 'B' || "
        "LPAD(:I, 7, '0'), :T, :C, 1, 0, 1, 60, 60, :T, 0, EXTRACT(YEAR FROM :T), EXTRACT(MONTH FROM :T), 1); "
        "INSERT INTO TBLCARIGIRISDETAY (BASLIKID, ISLEM, TUTAR, VADE, DOVIZID, KUR, SIRANO) VALUES (:I, 0, 60, "
        ":T, 0, 1, 1); "
        "I = I + 1; END END")
                     .arg(size.posted)
                     .arg(std::max(1, size.customers))
                     .arg(std::max(1, size.items)));
}

// A program folder with the setup step's database and the size's rows; reused when it was built before.
void prepare(const QString& folder, const Size& size)
{
    const QString marker = folder + QStringLiteral("/BENCH-SIZE");
    const QByteArray wanted = QByteArray::number(size.items) + ' ' + QByteArray::number(size.customers) + ' '
        + QByteArray::number(size.posted);
    QFile done(marker);
    if (done.open(QIODevice::ReadOnly) && done.readAll() == wanted) {
        std::printf("database of %s reused from %s\n", wanted.constData(), qPrintable(folder));
        return;
    }
    done.close();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QElapsedTimer t;
    t.start();
    setup::DatabaseCreation(folder).buildDatabase(QStringLiteral("KASIYER"), QString());
    std::unique_ptr<vz::TLindovaDM> filler(vz::TvzUniversalDataMod::Create<vz::TLindovaDM>(nullptr, folder));
    {
        db::Connection conn(filler->connectionLines());
        conn.SetAutoCommit(true);
        conn.Open();
        fill(conn, size);
    }
    filler.reset();
    QFile out(marker);
    if (out.open(QIODevice::WriteOnly))
        out.write(wanted);
    std::printf("database of %s built in %.1f s\n", wanted.constData(), t.elapsed() / 1000.0);
}

// The rows a closed sale leaves, written by hand: header, 20 lines, collection header and detail, and
// the stored totals of the document's items and customer.
double floorOnce(QSqlDatabase& db, int kartNo, const std::vector<int>& items)
{
    QElapsedTimer t;
    t.start();
    db.transaction();
    QSqlQuery q(db);
    exec(q,
        QStringLiteral("INSERT INTO TBLSATFATBASLIK(KARTNO, CARIID, TUTARI, BELGENO, TARIH, DEPOID, PERSONELID, "
                       "KDV, AY, YIL, DELETED, KAYITTARIHI, VADE, KUR, DOVIZID, BARKOD) VALUES(%1, -1, 240, 'F%1', "
                       "CURRENT_DATE, 1, 1, 40, 12, 2026, 0, CURRENT_TIMESTAMP, CURRENT_DATE, 1, 0, 'F%1')")
            .arg(kartNo));
    for (int i = 0; i < kLines; ++i)
        exec(q,
            QStringLiteral("INSERT INTO TBLSATFATHAREKET(FATURAID, STOKID, BIRIMID, MIKTARI, KDV, KDVTUTARI, "
                           "FIYATI, SIRANO, DEPOID, PERSONEL, KUR, DOVIZID) VALUES(%1, %2, %2, 1, 20, 2, 10, %3, "
                           "1, 1, 1, 0)")
                .arg(kartNo)
                .arg(items.at(i))
                .arg(i));
    exec(q,
        QStringLiteral("INSERT INTO TBLCARIGIRIS(KARTNO, KASA, ACIKLAMA, BELGENO, TARIH, CARIID, PERSONELID, "
                       "DOVIZID, KUR, TUTARI, CARIDOVIZTUTARI, KAYITTARIHI, DELETED, YIL, AY) VALUES(%1, 1, "
                       "'KVR TERVO', 'T%1', CURRENT_DATE, -1, 1, 0, 1, 240, 240, CURRENT_TIMESTAMP, 0, 2026, 12)")
            .arg(kartNo));
    exec(q,
        QStringLiteral("INSERT INTO TBLCARIGIRISDETAY(BASLIKID, ISLEM, TUTAR, VADE, DOVIZID, KUR, SIRANO) "
                       "VALUES(%1, 0, 240, CURRENT_DATE, 0, 1, 1)")
            .arg(kartNo));
    for (int i = 0; i < kLines; ++i)
        exec(q,
            QStringLiteral("UPDATE TBLSTOKLAR SET CIKAN = COALESCE(CIKAN, 0) + 1 WHERE KARTNO = %1").arg(items.at(i)));
    exec(q,
        QStringLiteral("UPDATE TBLCARI SET BAKIYE = COALESCE(BAKIYE, 0), TLBAKIYE = COALESCE(TLBAKIYE, 0) WHERE "
                       "KARTNO = -1"));
    if (!db.commit())
        throw vz::Error(db.lastError().text());
    return t.nsecsElapsed() / 1e6;
}

// Twenty distinct items of the database, drawn anew for each sale.
std::vector<int> drawItems(QRandomGenerator& rnd, int items)
{
    std::vector<int> out;
    while (static_cast<int>(out.size()) < kLines) {
        const int item = 1 + static_cast<int>(rnd.bounded(items));
        if (std::find(out.begin(), out.end(), item) == out.end())
            out.push_back(item);
    }
    return out;
}

Result run(const QString& folder, int items, int sales)
{
    QRandomGenerator rnd(24);
    vz::TLindovaDM* dm = vz::TvzUniversalDataMod::Create<vz::TLindovaDM>(nullptr, folder);
    dm->ConnectToDB();
    const QString settingsPath = folder + QStringLiteral("/TILL.DAT");
    {
        QFile f(settingsPath);
        f.open(QIODevice::WriteOnly);
        f.write("[TERVOYETKILER]\r\nODEMERAPORYAZDIR=0\r\n");
    }
    vz::TIniReaderWriter ini(settingsPath);
    auto* window = new vz::TTervoMainForm(dm, 45, ini);
    window->MessageHook = [](const QString&, const QString& headline, const QString& text, bool) {
        std::fprintf(stderr, "message: %s %s\n", qPrintable(headline), qPrintable(text));
        return false;
    };
    window->resize(1280, 800);
    window->show();
    QCoreApplication::processEvents();

    // The floor on a connection of its own to the same file, taking turns with the till sale by sale, so
    // that both meet the same state of the machine and of the file. Its documents carry negative card
    // numbers and numbers that are not the till's, so the till's numbering passes them by.
    Result r;
    std::vector<double> till, floor;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("floor"));
        db.setDatabaseName(folder + QStringLiteral("/VESKORA.FDB"));
        db.setUserName(QStringLiteral("SYSDBA"));
        vz::IniFile settings(folder + QStringLiteral("/VESKORA.DAT"));
        db.setPassword(vz::firebirdAdminPassword(settings));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1254"));
        bool opened = false;
        {
            const db::FirebirdAttachScope turn(db.databaseName());
            opened = db.open();
        }
        if (!opened)
            throw vz::Error(db.lastError().text());
        QSqlQuery bottom(QStringLiteral("SELECT MIN(KARTNO) FROM TBLSATFATBASLIK"), db);
        const int first = std::min(0, bottom.next() ? bottom.value(0).toInt() : 0) - 1;

        const auto tillOnce = [&] {
            for (int item : drawItems(rnd, items)) {
                window->barkod->setText(barcode(item));
                window->BarcodeEnter();
            }
            QCoreApplication::processEvents();
            if (window->Sale().Lines().size() != kLines)
                throw vz::Error(QStringLiteral("the sale has %1 lines").arg(window->Sale().Lines().size()));
            QElapsedTimer t;
            t.start();
            window->NakitKapatKey();
            QCoreApplication::processEvents();
            till.push_back(t.nsecsElapsed() / 1e6);
            if (!window->Sale().Lines().isEmpty())
                throw vz::Error(QStringLiteral("the sale was not closed"));
        };
        for (int n = 0; n < sales; ++n) {
            // Each goes first every other sale.
            if (n % 2 == 0)
                tillOnce();
            floor.push_back(floorOnce(db, first - n, drawItems(rnd, items)));
            if (n % 2 == 1)
                tillOnce();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    delete window;
    r.tillP50 = percentile(till, 0.5);
    r.tillP99 = percentile(till, 0.99);
    r.floorP50 = percentile(floor, 0.5);
    r.floorP99 = percentile(floor, 0.99);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sales = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    Size year;
    year.items = argc > 2 ? std::max(kLines, std::atoi(argv[2])) : 1000000;
    year.customers = argc > 3 ? std::max(1, std::atoi(argv[3])) : 100000;
    year.posted = argc > 4 ? std::max(0, std::atoi(argv[4])) : 100000;
    QTemporaryDir temp;
    const QString yearFolder
        = argc > 5 ? QDir(QString::fromLocal8Bit(argv[5])).absolutePath() : temp.filePath(QStringLiteral("year"));
    try {
        std::vector<std::pair<QString, Result>> results;
        {
            QTemporaryDir empty;
            prepare(empty.path(), Size { kLines, 0, 0 });
            results.emplace_back(QStringLiteral("empty database"), run(empty.path(), kLines, sales));
        }
        prepare(yearFolder, year);
        results.emplace_back(QStringLiteral("%1 items, %2 customers, %3 posted sales")
                                 .arg(year.items)
                                 .arg(year.customers)
                                 .arg(year.posted),
            run(yearFolder, year.items, sales));

        std::printf(
            "\nClosing a %d-line cash sale, posted without printing, %d sales (forced writes on)\n", kLines, sales);
        for (const auto& [label, r] : results) {
            std::printf("\n%s\n", qPrintable(label));
            std::printf("%-40s %10s %10s\n", "case", "p50 ms", "p99 ms");
            std::printf("%-40s %10.2f %10.2f\n", "till: Nakit key", r.tillP50, r.tillP99);
            std::printf("%-40s %10.2f %10.2f\n", "floor: Qt SQL, one transaction", r.floorP50, r.floorP99);
            std::printf("%-40s %10.2f %10.2f\n", "ratio", r.tillP50 / r.floorP50, r.tillP99 / r.floorP99);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}

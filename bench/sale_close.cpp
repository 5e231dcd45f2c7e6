// Closing a 20-line cash sale and posting it, without printing, against the bare floor, on the small
// edition's database as the setup step builds it (forced writes on).
//
// Till: the "Nakit" key of the till window: the document and its payment numbered, built as streams,
// posted by the small edition's module (batch, trail file, one transaction each), the invoice barcode
// stored, the sale cleared. The 20 lines are rung up outside the timing. Floor: the same header, 20 line
// rows and the collection's header and detail row inserted through Qt SQL in one transaction.
//
//   bench_sale_close [sales]      (default 200)
#include "backoffice/LindovaDM.h"
#include "bench/BenchSupport.h"
#include "data/Error.h"
#include "data/FirebirdAdmin.h"
#include "data/IniFile.h"
#include "data/Settings.h"
#include "data/db/Connection.h"
#include "pos/TervoMainForm.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleClosing.h"
#include "setup/DatabaseCreation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kLines = 20;

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const std::size_t i = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values.at(i);
}

void exec(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw vz::Error(q.lastError().text());
}

// The rows a closed sale leaves, written by hand: header, 20 lines, collection header and detail.
double floorOnce(QSqlDatabase& db, int n)
{
    QElapsedTimer t;
    t.start();
    db.transaction();
    QSqlQuery q(db);
    const int kartNo = 100000 + n;
    exec(q,
        QStringLiteral("INSERT INTO TBLSATFATBASLIK(KARTNO, CARIID, TUTARI, BELGENO, TARIH, DEPOID, PERSONELID, "
                       "KDV, AY, YIL, DELETED, KAYITTARIHI, VADE, KUR, DOVIZID) VALUES(%1, -1, 240, 'F%1', "
                       "CURRENT_DATE, 1, 1, 40, 12, 2026, 0, CURRENT_TIMESTAMP, CURRENT_DATE, 1, 0)")
            .arg(kartNo));
    for (int i = 0; i < kLines; ++i)
        exec(q,
            QStringLiteral("INSERT INTO TBLSATFATHAREKET(FATURAID, STOKID, BIRIMID, MIKTARI, KDV, KDVTUTARI, "
                           "FIYATI, SIRANO, DEPOID, PERSONEL, KUR, DOVIZID) VALUES(%1, %2, %3, 1, 20, 2, 10, %4, "
                           "1, 1, 1, 0)")
                .arg(kartNo)
                .arg(i + 1)
                .arg(1000 + i + 1)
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
    if (!db.commit())
        throw vz::Error(db.lastError().text());
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sales = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    try {
        setup::DatabaseCreation(dir.path()).buildDatabase(QStringLiteral("KASIYER"), QString());
        vz::TLindovaDM* dm = vz::TvzUniversalDataMod::Create<vz::TLindovaDM>(nullptr, dir.path());
        dm->ConnectToDB();
        for (int i = 1; i <= kLines; ++i) {
            dm->conn->ExecSQL(QStringLiteral("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, KDV, KDVDAHIL, MALIYET, "
                                             "ANABIRIM, GIREN) VALUES(%1, 'S%1', 'Ürün %1', 20, 0, 4, %2, 1000000)")
                                  .arg(i)
                                  .arg(1000 + i));
            dm->conn->ExecSQL(QStringLiteral("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, "
                                             "SATISFIYATI1) VALUES(%1, %2, '869%1', 'ADET', 1, 10)")
                                  .arg(1000 + i)
                                  .arg(i));
        }
        const QString settingsPath = dir.filePath(QStringLiteral("TILL.DAT"));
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

        std::vector<double> till;
        for (int n = 0; n < sales; ++n) {
            for (int i = 1; i <= kLines; ++i) {
                window->barkod->setText(QStringLiteral("869%1").arg(1000 + i));
                window->BarcodeEnter();
            }
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            window->NakitKapatKey();
            QCoreApplication::processEvents();
            till.push_back(t.nsecsElapsed() / 1e6);
            if (!window->Sale().Lines().isEmpty())
                throw vz::Error(QStringLiteral("the sale was not closed"));
        }

        // The floor on its own connection to the same file, after the till has let go of it.
        delete window;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("floor"));
        db.setDatabaseName(dir.filePath(QStringLiteral("VESKORA.FDB")));
        db.setUserName(QStringLiteral("SYSDBA"));
        vz::IniFile settings(dir.filePath(QStringLiteral("VESKORA.DAT")));
        db.setPassword(vz::firebirdAdminPassword(settings));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1254"));
        if (!db.open())
            throw vz::Error(db.lastError().text());
        std::vector<double> floor;
        for (int n = 0; n < sales; ++n)
            floor.push_back(floorOnce(db, n));
        db.close();

        const double tillP50 = percentile(till, 0.5), tillP99 = percentile(till, 0.99);
        const double floorP50 = percentile(floor, 0.5), floorP99 = percentile(floor, 0.99);
        std::printf(
            "Closing a %d-line cash sale, posted without printing, %d sales (forced writes on)\n\n", kLines, sales);
        std::printf("%-40s %10s %10s\n", "case", "p50 ms", "p99 ms");
        std::printf("%-40s %10.2f %10.2f\n", "till: Nakit key", tillP50, tillP99);
        std::printf("%-40s %10.2f %10.2f\n", "floor: Qt SQL, one transaction", floorP50, floorP99);
        std::printf("%-40s %10.2f %10.2f\n", "ratio", tillP50 / floorP50, tillP99 / floorP99);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}

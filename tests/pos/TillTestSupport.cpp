/*
 * Builds and inspects the database that the till tests run on. Test data is written over the
 * fixture's own connection, which commits each statement, so the till's module sees it at once.
 * The working table and the deletion log are read through the module instead, so those readers
 * need dm to be set. The free functions take any connection and check with counting queries that
 * finished sales were posted completely and without duplicates.
 */
#include "TillTestSupport.h"

#include "data/FirebirdAdmin.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "pos/rules/TillDb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <thread>

// The customer is inserted before the module connects, which also opens the fixture's own
// connection for the first time.
FbTill::FbTill(const QByteArray& extraSettings)
    : place(extraSettings)
{
    // A customer with two cascaded discount rates and a balance.
    exec(QStringLiteral("INSERT INTO TBLCARI (KARTNO, FIRMAKODU, FIRMAADI, FIRMAUNVANI, BAKIYE, SATISISKONTO) "
                        "VALUES (4, 'C4', 'Şirin Gıda', 'Şirin Gıda Ltd', 1250.5, '10+5')"));
    dm = place.connect();
}

// Both connections are closed here, before `place` and the folder with the database file are
// destroyed. A test that hands dm to another owner must set it to nullptr first.
FbTill::~FbTill()
{
    delete dm;
    FConn.reset();
}

// dm is cleared because the destructor deletes it again. Afterwards exec() works by reopening its
// connection, but storedLines() and deleteLog() need a new module in dm.
void FbTill::closeConnections()
{
    delete dm;
    dm = nullptr;
    FConn.reset();
}

db::Connection& FbTill::conn()
{
    if (!FConn) {
        FConn = std::make_unique<db::Connection>(
            QStringList { QStringLiteral("DriverID=FB"), QStringLiteral("Protocol=LOCAL"),
                QStringLiteral("CharacterSet=WIN1254"), QStringLiteral("Database=") + databasePath(),
                QStringLiteral("user_Name=") + vz::firebirdAdminUser(), QStringLiteral("password=x") });
        // Without this the inserted rows would stay in an open transaction, where the module's
        // connection cannot see them.
        FConn->SetAutoCommit(true);
        FConn->Open();
    }
    return *FConn;
}

void FbTill::exec(const QString& sql, const QVariantMap& params)
{
    conn().ExecSQL(sql, params);
}

// Writes two rows, the stock card and its unit, linked by STOKID. Item 1 at 11.8 gets stock code
// S1, unit card 1001 and a second price of 12.98. The whole of `depo` is booked as received and
// nothing as issued.
void FbTill::addItem(int kartNo, const QString& barcode, const QString& name, const QString& unit, double price,
    int kdv, bool kdvDahil, double depo, double carpan, double satisIndirim)
{
    exec(QStringLiteral("INSERT INTO TBLSTOKLAR (KARTNO, STOKKODU, CINSI, KDV, KDVDAHIL, MODELI, GIREN, CIKAN) "
                        "VALUES (:K, :C, :N, :V, :D, '', :DEPO, 0)"),
        { { "K", kartNo }, { "C", QStringLiteral("S%1").arg(kartNo) }, { "N", name }, { "V", kdv },
            { "D", kdvDahil ? 1 : 0 }, { "DEPO", depo } });
    exec(QStringLiteral("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI, SATISFIYATI1, CARPAN, "
                        "SATISFIYATI2, SATISINDIRIM) VALUES (:K, :S, :B, :U, :P, :C, :P2, :I)"),
        { { "K", kartNo + 1000 }, { "S", kartNo }, { "B", barcode }, { "U", unit }, { "P", price }, { "C", carpan },
            { "P2", price * 1.1 }, { "I", satisIndirim } });
}

// The barcode points to the unit card kartNo + 1000, so the item has to be added first. Colour and
// size are inserted without looking for existing rows, so each call needs IDs not used before.
void FbTill::addAlternative(
    const QString& barcode, int kartNo, int renkID, const QString& renk, int bedenID, const QString& beden)
{
    exec(QStringLiteral("INSERT INTO TBLRENKLER (ID, KOD) VALUES (:I, :K)"), { { "I", renkID }, { "K", renk } });
    exec(QStringLiteral("INSERT INTO TBLBEDENLER (ID, KOD) VALUES (:I, :K)"), { { "I", bedenID }, { "K", beden } });
    exec(QStringLiteral("INSERT INTO TBLBIRIMMUADILKOD (BARKOD, BIRIMKARTNO, RENK, BEDEN) VALUES (:B, :U, :R, :S)"),
        { { "B", barcode }, { "U", kartNo + 1000 }, { "R", renkID }, { "S", bedenID } });
}

QList<QVariantMap> FbTill::storedLines()
{
    vz::TModuleTillDb db(dm);
    return db.rows(QStringLiteral("SELECT * FROM TERVOTABLE ORDER BY ID"));
}

bool FbTill::connectionFree(vz::TvzUniversalDataMod* module)
{
    if (module->conn->InTransaction() || module->callerTransaction())
        return false;
    bool free = false;
    // The lock is tried from another thread because a recursive lock held by this one would be
    // granted again and look free. The join makes the result ready before it is read.
    std::thread([&] {
        free = module->connectionLock().tryLock();
        if (free)
            module->connectionLock().unlock();
    }).join();
    return free;
}

QStringList FbTill::deleteLog()
{
    vz::TModuleTillDb db(dm);
    QStringList out;
    // A row with staff 3, kind 1 and amount 12.5 becomes "3/1/12.5".
    for (const QVariantMap& row : db.rows(QStringLiteral("SELECT PERSONEL, TIP, TUTAR FROM TBLDELETELOG ORDER BY ID")))
        out << QStringLiteral("%1/%2/%3")
                   .arg(row.value("PERSONEL").toInt())
                   .arg(row.value("TIP").toInt())
                   .arg(row.value("TUTAR").toDouble());
    return out;
}

QString FbTill::logText() const
{
    QString text;
    // The files come in no fixed order, so callers can search the text but not rely on the
    // sequence between files.
    QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".LOG"), Qt::CaseInsensitive))
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}

// The statement has to return a row, as COUNT and MAX without grouping do.
qint64 CountOf(db::Connection& conn, const QString& sql)
{
    db::Query q(&conn);
    q.Open(sql);
    return q.Fields(0).AsLargeInt();
}

QStringList SaleKeyTables()
{
    return { "TBLSATFATBASLIK", "TBLSATFATHAREKET", "TBLCARIGIRIS", "TBLCARIGIRISDETAY" };
}

void ExpectGeneratorsPastKeys(db::Connection& conn)
{
    // GEN_ID with step 0 reads the generator without advancing it, and COALESCE turns the null of
    // an empty table into 0. With 12 as the highest key, a generator at 12 passes, since it hands
    // out 13 next.
    for (const QString& table : SaleKeyTables())
        EXPECT_GE(CountOf(conn, "SELECT GEN_ID(" + table + "_GEN, 0) FROM RDB$DATABASE"),
            CountOf(conn, "SELECT COALESCE(MAX(ID), 0) FROM " + table))
            << table.toStdString();
}

void ExpectWholeSales(db::Connection& conn, qint64 sales)
{
    // Whole tables are counted, so they must hold no documents besides the expected sales.
    EXPECT_EQ(CountOf(conn, "SELECT COUNT(*) FROM TBLSATFATBASLIK"), sales);
    EXPECT_EQ(CountOf(conn, "SELECT COUNT(*) FROM TBLCARIGIRIS"), sales);
    // This and the next checks count the rows that break a rule, so the expected result is 0.
    EXPECT_EQ(CountOf(conn,
                  "SELECT COUNT(*) FROM TBLSATFATBASLIK B WHERE (SELECT COUNT(*) FROM TBLSATFATHAREKET H WHERE "
                  "H.FATURAID = B.KARTNO) <> 2 OR B.BARKOD IS NULL"),
        0);
    EXPECT_EQ(CountOf(conn,
                  "SELECT COUNT(*) FROM TBLCARIGIRIS G WHERE (SELECT COUNT(*) FROM TBLCARIGIRISDETAY D WHERE "
                  "D.BASLIKID = G.KARTNO) <> 1"),
        0);
    EXPECT_EQ(CountOf(conn,
                  "SELECT COUNT(*) FROM TBLSATFATBASLIK B WHERE NOT EXISTS(SELECT 1 FROM TBLCARIGIRIS G "
                  "WHERE G.TUTARI = B.TUTARI)"),
        0);
    // GROUP BY puts nulls into one group, so two rows without a number are reported as duplicates
    // too.
    for (const char* sql : { "SELECT COUNT(*) FROM (SELECT BELGENO FROM TBLSATFATBASLIK GROUP BY BELGENO HAVING "
                             "COUNT(*) > 1) A",
             "SELECT COUNT(*) FROM (SELECT BELGENO FROM TBLCARIGIRIS GROUP BY BELGENO HAVING COUNT(*) > 1) A",
             "SELECT COUNT(*) FROM (SELECT BARKOD FROM TBLSATFATBASLIK GROUP BY BARKOD HAVING COUNT(*) > 1) A" })
        EXPECT_EQ(CountOf(conn, sql), 0) << sql;
    EXPECT_EQ(CountOf(conn, "SELECT COUNT(*) FROM IDRESERV"), 0);
}

#include "TillTestSupport.h"

#include "data/FirebirdAdmin.h"
#include "data/db/Connection.h"
#include "pos/rules/TillDb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

FbTill::FbTill(const QByteArray& extraSettings)
    : place(extraSettings)
{
    // A customer with two cascaded discount rates and a balance.
    exec(QStringLiteral("INSERT INTO TBLCARI (KARTNO, FIRMAKODU, FIRMAADI, FIRMAUNVANI, BAKIYE, SATISISKONTO) "
                        "VALUES (4, 'C4', 'Şirin Gıda', 'Şirin Gıda Ltd', 1250.5, '10+5')"));
    dm = place.connect();
}

FbTill::~FbTill()
{
    delete dm;
    FConn.reset();
}

db::Connection& FbTill::conn()
{
    if (!FConn) {
        FConn = std::make_unique<db::Connection>(
            QStringList { QStringLiteral("DriverID=FB"), QStringLiteral("Protocol=LOCAL"),
                QStringLiteral("CharacterSet=WIN1254"), QStringLiteral("Database=") + databasePath(),
                QStringLiteral("user_Name=") + vz::firebirdAdminUser(), QStringLiteral("password=x") });
        FConn->SetAutoCommit(true);
        FConn->Open();
    }
    return *FConn;
}

void FbTill::exec(const QString& sql, const QVariantMap& params)
{
    conn().ExecSQL(sql, params);
}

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

QStringList FbTill::deleteLog()
{
    vz::TModuleTillDb db(dm);
    QStringList out;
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

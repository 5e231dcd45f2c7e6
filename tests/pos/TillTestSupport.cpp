#include "TillTestSupport.h"

#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "pos/TillDb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

QString num(qint64 v)
{
    return QString::number(v);
}

} // namespace

int FbItemsModule::FindBirimKartNo(const QString& Barkod, int& stokID, double& Miktar)
{
    Q_UNUSED(Miktar);
    vz::TModuleTillDb db(this);
    const QList<QVariantMap> rows = db.rows(
        QStringLiteral("SELECT KARTNO, STOKID FROM TBLBIRIMLEREX WHERE BARKOD = :B UNION ALL SELECT B.KARTNO, B.STOKID "
                       "FROM TBLBIRIMMUADILKOD M JOIN TBLBIRIMLEREX B ON B.KARTNO = M.BIRIMKARTNO WHERE M.BARKOD = :B"),
        { { QStringLiteral("B"), Barkod } });
    if (rows.isEmpty())
        return -1;
    stokID = rows.first().value(QStringLiteral("STOKID")).toInt();
    return rows.first().value(QStringLiteral("KARTNO")).toInt();
}

bool FbItemsModule::isMuadilBarkod(const QString& B)
{
    vz::TModuleTillDb db(this);
    return db.rows(QStringLiteral("SELECT COUNT(*) AS N FROM TBLBIRIMMUADILKOD WHERE BARKOD = :B"),
                 { { QStringLiteral("B"), B } })
               .first()
               .value(QStringLiteral("N"))
               .toInt()
        > 0;
}

namespace {
const QString kLineColumns = QStringLiteral(
    "SELECT S.KARTNO AS STOKKARTNO, B.KARTNO AS BIRIMKARTNO, S.STOKKODU, S.CINSI, B.BIRIMADI, S.KDV, S.KDVDAHIL, "
    "S.MODELI, B.SATISFIYATI1 AS FIYATI, B.CARPAN, S.DEPO, S.SATISINDIRIM, ");
}

QString FbItemsModule::FindTERVOStokSQL(int BirimKNo, int, int)
{
    return kLineColumns
        + QStringLiteral(
            "-1 AS RENKID, '' AS RENK, -1 AS BEDENID, '' AS BEDEN FROM TBLBIRIMLEREX B JOIN TBLSTOKLAR S ON "
            "S.KARTNO = B.STOKID WHERE B.KARTNO = ")
        + num(BirimKNo);
}

QString FbItemsModule::FindTERVOMuadilStokSQL(const QString& B, int)
{
    QString quoted = B;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return kLineColumns
        + QStringLiteral(
            "M.RENKID, M.RENK, M.BEDENID, M.BEDEN FROM TBLBIRIMMUADILKOD M JOIN TBLBIRIMLEREX B ON B.KARTNO "
            "= M.BIRIMKARTNO JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID WHERE M.BARKOD = '")
        + quoted + QLatin1Char('\'');
}

void FbItemsModule::SaveDeleteLog(int Personel, int Tip, double Tutar)
{
    deleteLog << QStringLiteral("%1/%2/%3").arg(Personel).arg(Tip).arg(Tutar);
}

QString FbItemsModule::FindCariSQL(const QVariant& K)
{
    return QStringLiteral("SELECT FIRMAKODU, FIRMAADI, FIRMAUNVANI, BAKIYE FROM TBLCARI WHERE KARTNO = ")
        + num(K.toLongLong());
}

void FbItemsModule::FindCariIskonto(int KNo, double& Isk1, double& Isk2)
{
    vz::TModuleTillDb db(this);
    const QList<QVariantMap> rows
        = db.rows(QStringLiteral("SELECT ISK1, ISK2 FROM TBLCARI WHERE KARTNO = ") + num(KNo));
    Isk1 = rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("ISK1")).toDouble();
    Isk2 = rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("ISK2")).toDouble();
}

// Card sales in price group 2 cost the unit's second price.
void FbItemsModule::VEVIRUZEREruvaDezozoda(const QString& TName, int FG)
{
    vz::TModuleTillDb db(this);
    const QString price = FG == 2 ? QStringLiteral("SATISFIYATI2") : QStringLiteral("SATISFIYATI1");
    db.exec(QStringLiteral("UPDATE ") + TName + QStringLiteral(" T SET FIYATI = (SELECT ") + price
        + QStringLiteral(" FROM TBLBIRIMLEREX B WHERE B.KARTNO = T.BIRIMID)"));
    db.exec(QStringLiteral("UPDATE ") + TName
        + QStringLiteral(" SET KDVDAHILFIYATI = FIYATI * (100 + KDV) / 100, TUTARI = FIYATI * MIKTARI"));
}

FbTill::FbTill()
{
    const char* statements[] = {
        "CREATE TABLE TBLSTOKLAR (KARTNO INTEGER NOT NULL PRIMARY KEY, STOKKODU VARCHAR(30), CINSI VARCHAR(64), "
        "KDV INTEGER, KDVDAHIL INTEGER, MODELI VARCHAR(40), DEPO DOUBLE PRECISION, SATISINDIRIM DOUBLE PRECISION)",
        "CREATE TABLE TBLBIRIMLEREX (KARTNO INTEGER NOT NULL PRIMARY KEY, STOKID INTEGER, BARKOD VARCHAR(40), "
        "BIRIMADI VARCHAR(16), SATISFIYATI1 DOUBLE PRECISION, CARPAN DOUBLE PRECISION, SATISFIYATI2 DOUBLE PRECISION)",
        "CREATE TABLE TBLCARI (KARTNO INTEGER, FIRMAKODU VARCHAR(20), FIRMAADI VARCHAR(60), FIRMAUNVANI VARCHAR(60), "
        "BAKIYE DOUBLE PRECISION, ISK1 DOUBLE PRECISION, ISK2 DOUBLE PRECISION)",
        "INSERT INTO TBLCARI VALUES (4, 'C4', 'Şirin Gıda', 'Şirin Gıda Ltd', 1250.5, 10, 5)",
        "CREATE INDEX TBLBIRIMLEREX_BARKOD ON TBLBIRIMLEREX (BARKOD)",
        "CREATE TABLE TBLBIRIMMUADILKOD (BARKOD VARCHAR(40), BIRIMKARTNO INTEGER, RENKID INTEGER, RENK VARCHAR(64), "
        "BEDENID INTEGER, BEDEN VARCHAR(64))",
    };
    for (const char* sql : statements)
        fb.conn().ExecSQL(QString::fromUtf8(sql));
    folder.write(QStringLiteral("VESKORA.DAT"), QByteArray());
    dm = vz::TvzUniversalDataMod::Create<FbItemsModule>(nullptr, folder.path());
    dm->conn->SetParams(FirebirdDb::params(fb.path()));
    dm->conn->Open();
}

FbTill::~FbTill()
{
    delete dm;
}

void FbTill::addItem(int kartNo, const QString& barcode, const QString& name, const QString& unit, double price,
    int kdv, bool kdvDahil, double depo, double carpan, double satisIndirim)
{
    fb.conn().ExecSQL(QStringLiteral("INSERT INTO TBLSTOKLAR VALUES (:K, :C, :N, :V, :D, '', :DEPO, :I)"),
        { { "K", kartNo }, { "C", QStringLiteral("S%1").arg(kartNo) }, { "N", name }, { "V", kdv },
            { "D", kdvDahil ? 1 : 0 }, { "DEPO", depo }, { "I", satisIndirim } });
    fb.conn().ExecSQL(QStringLiteral("INSERT INTO TBLBIRIMLEREX VALUES (:K, :S, :B, :U, :P, :C, :P2)"),
        { { "K", kartNo + 1000 }, { "S", kartNo }, { "B", barcode }, { "U", unit }, { "P", price }, { "C", carpan },
            { "P2", price * 1.1 } });
}

QList<QVariantMap> FbTill::storedLines()
{
    vz::TModuleTillDb db(dm);
    return db.rows(QStringLiteral("SELECT * FROM TERVOTABLE ORDER BY ID"));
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

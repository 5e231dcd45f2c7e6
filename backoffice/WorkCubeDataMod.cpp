/*
 * Opens the SQL Server session and hands the base module ready SELECT texts whose aliases rename
 * ERP columns to names such as KARTNO, IND and GRUPADI. Connecting goes through a replaceable port
 * that the module owns; the session setting that follows runs on a query from the inherited
 * factory. The text builders run nothing, and the only state they read is the database name, from
 * which the product queries derive the name of a second database on the same server. A list with
 * no query here is answered with an empty string.
 */
#include "backoffice/WorkCubeDataMod.h"

#include "backoffice/SqlText.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QHash>

namespace vz {

using sqltext::checkedIdentifier;
using sqltext::quoted;

TvzWorkCubeDataMod::TvzWorkCubeDataMod(QObject* owner)
    : TvzUniversalDataMod(owner)
    , FSqlPort(MakeConnectionPort(*this))
{
}

TvzWorkCubeDataMod::~TvzWorkCubeDataMod() = default;

void TvzWorkCubeDataMod::setSqlPort(std::unique_ptr<TVeskoraSqlPort> port)
{
    // A null argument brings back the connection's own port instead of leaving the member empty,
    // because ConnectToDB calls through it without a test.
    FSqlPort = port ? std::move(port) : MakeConnectionPort(*this);
}

void TvzWorkCubeDataMod::ConnectToDB()
{
    // Closing comes before the name test, so a reconnect with other settings starts fresh and an
    // empty database name ends with the connection closed and no statement run.
    FSqlPort->close();
    if (FDatabaseName.isEmpty())
        return;
    FSqlPort->open({ QStringLiteral("DriverID=MSSQL"), QStringLiteral("Database=") + FDatabaseName,
        QStringLiteral("user_Name=") + FUser, QStringLiteral("password=") + FPassword,
        QStringLiteral("Server=") + FServer, QStringLiteral("MARS=yes") });
    // ARITHABORT belongs to the session, so it is set after each open and would be lost on the
    // next reconnect if it ran only once.
    std::unique_ptr<db::Query> q = CreateQ();
    q->SetSQL(QStringLiteral("SET ARITHABORT ON"));
    RunStatement(*q, false);
}

QString TvzWorkCubeDataMod::AbstractOperationMessage(const QString& operation) const
{
    // The operations a till reaches in everyday use, named as the cashier knows them.
    static const QHash<QString, QString> kNames {
        { QStringLiteral("ReadFatura"), QStringLiteral("Satış, iade ve irsaliye kaydı") },
        { QStringLiteral("ReadCariIslem"), QStringLiteral("Tahsilat ve ödeme kaydı") },
        { QStringLiteral("ReadDepoHareket"), QStringLiteral("Depo transferi kaydı") },
        { QStringLiteral("YeniSatisBelgeNo"), QStringLiteral("Belge numarası alma") },
        { QStringLiteral("YeniAlisBelgeNo"), QStringLiteral("Belge numarası alma") },
        { QStringLiteral("YeniSatisIadeBelgeNo"), QStringLiteral("Belge numarası alma") },
        { QStringLiteral("YeniCariGirisBelgeNo"), QStringLiteral("Belge numarası alma") },
        { QStringLiteral("SonBelgeKartNo"), QStringLiteral("Belge numarası alma") },
        { QStringLiteral("FindBirimKartNo"), QStringLiteral("Barkodla ürün bulma") },
        { QStringLiteral("FindTERVOStokSQL"), QStringLiteral("Ürün arama") },
        { QStringLiteral("FiyatGorSQL"), QStringLiteral("Fiyat gör") },
        { QStringLiteral("FindCariSQL"), QStringLiteral("Müşteri arama") },
    };
    // An operation missing from the table still gets a full sentence that starts with the general
    // words; "FiyatGorSQL" gives one that starts with "Fiyat gör".
    return kNames.value(operation, QStringLiteral("Bu işlem"))
        + QStringLiteral(" WorkCube arka ofisi ile yapılamaz; hiçbir kayıt yazılmadı.\n"
                         "WorkCube bağlantısında kasa yalnızca giriş, personel, depo, banka ve müşteri listeleri ile "
                         "ürün düğmeleri için kullanılabilir. İşlemi WorkCube'un kendi ekranlarından yapın ya da "
                         "arka ofis seçimini değiştirmek için yöneticinize başvurun.");
}

QString TvzWorkCubeDataMod::ProductTable(const QString& table) const
{
    // The suffix is added before the check, so the whole name is tested: database "shop" and table
    // PRODUCT give shop_product.dbo.PRODUCT. The table part is joined as it stands, so callers
    // pass fixed names.
    return checkedIdentifier(FDatabaseName + QStringLiteral("_product")) + QStringLiteral(".dbo.") + table;
}

QString TvzWorkCubeDataMod::SelectPersonelSQL()
{
    return QStringLiteral("Select EMPLOYEE_ID AS KARTNO, EMPLOYEE_NAME + ' ' + EMPLOYEE_SURNAME AS ADSOYAD  from "
                          "EMPLOYEES");
}

// The login compares the MD5 digest of the typed password with PASS.
QString TvzWorkCubeDataMod::UserNamesSQL()
{
    return QStringLiteral("Select EMPLOYEE_ID AS ID, EMPLOYEE_USERNAME AS USERNAME, EMPLOYEE_PASSWORD AS PASS, "
                          "EMPLOYEE_NAME + ' ' + EMPLOYEE_SURNAME AS FULLNAME  from EMPLOYEES");
}

// The ERP keeps no users per branch: the login of a branch lists every user.
QString TvzWorkCubeDataMod::SubeUserNamesSQL(const QString&)
{
    return UserNamesSQL();
}

QString TvzWorkCubeDataMod::SelectDepoSQL()
{
    return QStringLiteral("SELECT BRANCH_ID AS IND, BRANCH_FULLNAME AS DEPOADI, BRANCH_NAME AS DEPOKODU FROM BRANCH");
}

QString TvzWorkCubeDataMod::SelectBankaSQL()
{
    return QStringLiteral("SELECT BANK_ID AS IND, BANK_NAME AS KOD, DETAIL AS ADI FROM SETUP_BANK_TYPES");
}

QString TvzWorkCubeDataMod::SelectCariSQL(const QString&, bool)
{
    // Neither argument narrows the list. The constant columns only keep the column set complete,
    // so BAKIYE is 0 for every company whatever it owes.
    return QStringLiteral(
        "SELECT COMPANY_ID AS KARTNO, CAST(0 AS SMALLINT) AS ISSEL, NICKNAME AS FIRMAKODU, FULLNAME AS "
        "FIRMAADI,  '' AS KOD1, '' AS KOD2, '' AS KOD3, '' AS KOD4, '' AS KOD5, ROUND(0.000, 2) AS "
        "BAKIYE  from COMPANY");
}

QString TvzWorkCubeDataMod::SelectKasaSQL()
{
    return QString();
}

QString TvzWorkCubeDataMod::SelectStokSQL(int)
{
    return QString();
}

QString TvzWorkCubeDataMod::hizliMenuSQL()
{
    return QString();
}

QString TvzWorkCubeDataMod::CreateStokListSQL()
{
    // Categories that share a name collapse into one group, and CreateStoklarSQL filters by that
    // name, so the group shows the products of all of them.
    return QStringLiteral("SELECT DISTINCT(PRODUCT_CAT) AS GRUPADI FROM ")
        + ProductTable(QStringLiteral("PRODUCT_CAT"));
}

QString TvzWorkCubeDataMod::CreateStokAltGrupSQL(const QString& G)
{
    // Reads no table: the group comes back as its own single subgroup, in one row.
    return QStringLiteral("SELECT ") + quoted(G) + QStringLiteral(" AS GRUPADI");
}

QString TvzWorkCubeDataMod::CreateStoklarSQL(const QString& G)
{
    // The rows start from PRODUCT_UNIT, so a product with two units appears twice, each with its
    // own BIRIMKARTNO. The price conditions sit in the ON clause so that a unit without a price
    // row stays in the list with a null FIYATI; in a WHERE clause they would drop it.
    QString sql
        = QStringLiteral("SELECT S.PRODUCT_ID AS STOKKARTNO, B.PRODUCT_UNIT_ID AS BIRIMKARTNO, S.PRODUCT_NAME AS "
                         "CINSI, B.ADD_UNIT AS BIRIMADI, 0 AS DEPO, CAST(F.IS_KDV AS INT) AS KDVDAHIL, S.TAX AS "
                         "KDV, F.PRICE AS FIYATI, null AS RESIM FROM ")
        + ProductTable(QStringLiteral("PRODUCT_UNIT")) + QStringLiteral(" B LEFT JOIN ")
        + ProductTable(QStringLiteral("PRODUCT")) + QStringLiteral(" S ON S.PRODUCT_ID = B.PRODUCT_ID LEFT JOIN ")
        + ProductTable(QStringLiteral("PRODUCT_CAT"))
        + QStringLiteral(" C ON C.PRODUCT_CATID = S.PRODUCT_CATID LEFT JOIN ")
        + ProductTable(QStringLiteral("PRICE_STANDART"))
        + QStringLiteral(" F ON F.PURCHASESALES = 0 AND F.PRODUCT_ID = S.PRODUCT_ID AND F.UNIT_ID = B.PRODUCT_UNIT_ID");
    // An empty group lists everything. With a group given, the test on C also drops the products
    // that have no category row.
    if (!G.isEmpty())
        sql += QStringLiteral(" WHERE C.PRODUCT_CAT = ") + quoted(G);
    return sql;
}

} // namespace vz

/*
 * Connects the till to its own MSSQL back office and supplies the query texts and look-ups the
 * till needs from it. Most methods only build a SELECT text for the caller to run; the look-ups
 * run theirs through OpenRows or FirstValue, which pass it to the port in FSqlPort. The default
 * port works on the module's own connection and shared query under the connection lock.
 * ConnectToDB has to come first, because it finds the company database and sets the server text
 * that Login uses again. The list texts depend on shared fields for price group, filter column and
 * filter value, and some methods correct the price groups in place.
 */
#include "backoffice/VeskoraDataMod.h"
#include "backoffice/PostingSupport.h"

#include "backoffice/FirmaDegistirForm.h"
#include "backoffice/SqlText.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/IniFile.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <array>

namespace vz {

using namespace posting;

using sqltext::checkedIdentifier;
using sqltext::checkedKey;
using sqltext::checkedKeyList;
using sqltext::quoted;

namespace {

// Columns by which the list filters of the settings file are completed ([CARIFILTRE] and
// [STOKFILTRE] FIELD).
constexpr std::array<const char*, 14> kCariFilterColumns = { "FIRMAKODU", "FIRMAADI", "FIRMAUNVANI", "GRUPADI", "KOD1",
    "KOD2", "KOD3", "KOD4", "KOD5", "EMAIL", "URL", "ILCE", "SEHIR", "ULKE" };
// The position in the table is the meaning of the stored FIELD value, so entries must not be
// reordered: FIELD 2 is ETKENMADDE here and FIRMAUNVANI in the customer table above.
constexpr std::array<const char*, 9> kStokFilterColumns
    = { "STOKKODU", "CINSI", "ETKENMADDE", "GRUPADI", "KOD1", "KOD2", "KOD3", "KOD4", "KOD5" };

// Item columns of the till's filter, group and sub-group indexes.
constexpr std::array<const char*, 7> kStokColumns = { "ETKENMADDE", "GRUPADI", "KOD1", "KOD2", "KOD3", "KOD4", "KOD5" };
// Customer columns of the till's customer filter.
constexpr std::array<const char*, 6> kCariColumns = { "GRUPADI", "KOD1", "KOD2", "KOD3", "KOD4", "KOD5" };

// Checked access: an index the guard lets through past the end raises instead of reading beyond the table.
template <std::size_t N> QString columnAt(const std::array<const char*, N>& columns, int index)
{
    // An index outside the table gives an empty text, which ConnectToDB and SelectCariSQL take as
    // the sign to leave the filter out.
    return index >= 0 && index < static_cast<int>(N) ? QString::fromLatin1(columns.at(std::size_t(index))) : QString();
}

// The till's column indexes must lie in the table; one outside is brought to its nearest end,
// so no text names a column that does not exist.
QString stokColumn(int index)
{
    constexpr int last = static_cast<int>(std::size(kStokColumns)) - 1;
    // An index of -1 becomes 0 and names ETKENMADDE; 9 becomes 6 and names KOD5.
    return columnAt(kStokColumns, qBound(0, index, last));
}

// A NULL flag counts as not deleted. The column has no alias, so this text fits only where one
// table in scope has DELETED; joined queries write the test out with S. or P. in front.
const QString kNotDeleted = QStringLiteral("COALESCE(DELETED, 0) = 0");
// Fixes the alias S as well as the index, so a query that uses it must call the item table S. SQL
// Server refuses the query when an index of that name does not exist.
const QString kStokHint = QStringLiteral("TBLSTOKLAR S WITH(INDEX=TBLSTOKLAR_KARTNO)");
const QString kBirimHint = QStringLiteral("TBLBIRIMLEREX B WITH(INDEX=TBLBIRIMLEREX_KARTNO)");

// The port over the module's own connection and shared query.
class ConnectionPort : public TVeskoraSqlPort
{
public:
    // Keeps a reference and owns nothing, so the module must outlive the port.
    explicit ConnectionPort(TvzUniversalDataMod& module)
        : m_module(module)
    {
    }

    void open(const QStringList& params) override
    {
        // Held over all the steps, so another thread that takes this lock cannot meet the
        // connection closed or with half of its settings.
        QMutexLocker lock(&m_module.connectionLock());
        m_module.conn->Close();
        m_module.conn->SetParams(params);
        m_module.conn->SetAutoCommit(true);
        m_module.conn->Open();
    }

    void close() override
    {
        QMutexLocker lock(&m_module.connectionLock());
        m_module.conn->Close();
        // The parameters go too, so the next open starts from its own list and not from the former
        // database.
        m_module.conn->ClearParams();
    }

    // Copies the whole result into memory and closes the query before returning. Callers can
    // therefore run the next query while they still read the rows of this one.
    TSqlRows rows(const QString& sql) override
    {
        // The shared query stays ours from opening to closing.
        QMutexLocker lock(&m_module.connectionLock());
        TSqlRows result;
        m_module.openQ(sql, m_module.tempQ.get());
        db::Query& q = *m_module.tempQ;
        result.Columns = q.FieldNames();
        for (q.First(); !q.Eof(); q.Next()) {
            QVariantList row;
            // Values are appended in field order, the same order as FieldNames; TSqlRows::value
            // depends on the two lists matching by position.
            for (int i = 0; i < q.FieldCount(); ++i)
                row.append(q.Fields(i).Value());
            result.Rows.append(row);
        }
        // tempQ is shared by the module, so it is closed here, still under the lock, before
        // another caller opens it.
        m_module.closeQ(m_module.tempQ.get());
        return result;
    }

private:
    TvzUniversalDataMod& m_module;
};

} // namespace

// Gives code outside this file the default port, whose class is private to it. The caller owns the
// port and must drop it before the module goes.
std::unique_ptr<TVeskoraSqlPort> MakeConnectionPort(TvzUniversalDataMod& module)
{
    return std::make_unique<ConnectionPort>(module);
}

// Starts with the real company dialog and a port over the module itself. The port only stores the
// reference here and does not touch the connection until its first call.
TvzVeskoraDataMod::TvzVeskoraDataMod(QObject* owner)
    : TvzUniversalDataMod(owner)
    , FLoginDialog(ShowFirmaDegistir)
    , FSqlPort(std::make_unique<ConnectionPort>(*this))
{
}

TvzVeskoraDataMod::~TvzVeskoraDataMod() = default;

void TvzVeskoraDataMod::setSqlPort(std::unique_ptr<TVeskoraSqlPort> port)
{
    // Null brings back the default port, so FSqlPort stays set and the methods below can use it
    // without a test.
    FSqlPort = port ? std::move(port) : std::make_unique<ConnectionPort>(*this);
}

// Column names match without regard to case, and the first match wins. An unknown column or a row
// out of range gives an invalid QVariant, which readers such as toInt() turn into 0.
QVariant TSqlRows::value(int row, const QString& column) const
{
    if (row < 0 || row >= Rows.size())
        return QVariant();
    for (int i = 0; i < Columns.size(); ++i) {
        if (Columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return Rows.at(row).value(i);
    }
    return QVariant();
}

TSqlRows TvzVeskoraDataMod::OpenRows(const QString& sql)
{
    return FSqlPort->rows(sql);
}

// Returns the first column of the first row. No row and a NULL value both give the default, so a
// caller cannot tell a missing record from an empty field: FindStokKartNo gives -1 for either.
QVariant TvzVeskoraDataMod::FirstValue(const QString& sql, const QVariant& def)
{
    const TSqlRows rows = OpenRows(sql);
    if (rows.isEmpty() || rows.Rows.first().isEmpty())
        return def;
    const QVariant value = rows.Rows.first().first();
    return value.isNull() ? def : value;
}

// ---- Set-up and connection -------------------------------------------------------------------------

void TvzVeskoraDataMod::DataModuleCreate()
{
    TvzUniversalDataMod::DataModuleCreate();
    // Set after the base set-up, so this value stands whatever the base put there.
    FBarkodSeperatorForSayim = QStringLiteral(";");
}

void TvzVeskoraDataMod::ReadSettings(IniFile& IniFile)
{
    FConnectDirect = IniFile.readInteger(QStringLiteral("GENEL"), QStringLiteral("CONNECTDIRECT"), 0) == 1;
    // Cleared before the test, so reading the settings again with the direct mode off leaves no
    // database name from the earlier reading.
    FDirectDBName.clear();
    if (FConnectDirect)
        FDirectDBName = IniFile.readString(QStringLiteral("GENEL"), QStringLiteral("DIRECTCONNECTDATABASE"), QString());
}

// Takes the server from FServerText, which ConnectToDB fills, so it must not be called before
// that. MARS lets several result sets be open on the one connection at the same time.
QStringList TvzVeskoraDataMod::connectionParams(const QString& database) const
{
    return { QStringLiteral("DriverID=MSSQL"), QStringLiteral("Database=") + database,
        QStringLiteral("user_Name=") + FUser, QStringLiteral("password=") + FPassword,
        QStringLiteral("Server=") + FServerText, QStringLiteral("MARS=yes") };
}

// The column goes into the text as it is and must be a fixed name from the code. FFirmaAdi is
// compared with whichever column is given, so it may hold the company's code or its name. No match
// gives an empty text.
QString TvzVeskoraDataMod::companyDatabase(const QString& column)
{
    const QString sql = QStringLiteral("SELECT DATABASEADI FROM TBLDONEMLER  Where FIRMAID = (Select ID From "
                                       "TBLFIRMALAR Where ")
        + column + QStringLiteral(" = ") + quoted(FFirmaAdi) + QStringLiteral(" AND DONEMADI = ") + quoted(FDonemAdi)
        + QStringLiteral(")");
    return FirstValue(sql, QString()).toString();
}

// Connects in two stages: first to FDatabaseName, to look up which database belongs to the company
// and period, then to that database. With CONNECTDIRECT the look-up is skipped and the configured
// name is used at once.
void TvzVeskoraDataMod::ConnectToDB()
{
    // Closed before anything is checked, so an empty FDatabaseName leaves the module without a
    // connection.
    FSqlPort->close();
    if (!FDatabaseName.isEmpty()) {
        QString target;
        if (FConnectDirect) {
            target = FDirectDBName;
            FServerText = FServer;
        } else {
            // The port is appended without its blanks: a blank inside the server text would
            // make the driver miss the port.
            FServerText = FServer;
            // The driver expects the port after a comma: server SRV and port " 1433 " become
            // SRV,1433. The direct branch above uses FServer as it stands and adds no port.
            if (!FPort.trimmed().isEmpty())
                FServerText += QLatin1Char(',') + FPort.trimmed();
            FSqlPort->open(connectionParams(FDatabaseName));
            target = companyDatabase(QStringLiteral("FIRMAKODU"));
            // The code is tried first and the company name second, because FFirmaAdi can hold
            // either.
            if (target.trimmed().isEmpty())
                target = companyDatabase(QStringLiteral("FIRMAADI"));
        }
        // Without a target the second stage and the filters are skipped. After a look-up the
        // connection then stays on FDatabaseName.
        if (!target.isEmpty()) {
            FSqlPort->close();
            FSqlPort->open(connectionParams(target));
            // A FIELD outside the column list leaves the list unfiltered rather than naming no column.
            if (!FReadCariFilter.isEmpty()) {
                // The filter text starts at its operator and gets its column here: field 4 with =
                // 'A' becomes KOD1 = 'A'.
                const QString column = columnAt(kCariFilterColumns, FReadCariField);
                FReadCariFilter = column.isEmpty() ? QString() : column + QLatin1Char(' ') + FReadCariFilter;
            }
            if (!FReadStokFilter.isEmpty()) {
                const QString column = columnAt(kStokFilterColumns, FReadStokField);
                FReadStokFilter = column.isEmpty() ? QString() : column + QLatin1Char(' ') + FReadStokFilter;
            }
        }
    }
    FFirma.clear();
    FDonem.clear();
}

// The dialog fills in the name of the chosen database. The current connection is closed only after
// a name is there, so cancelling leaves the till connected as before. The new connection uses the
// server text that ConnectToDB set.
bool TvzVeskoraDataMod::Login()
{
    if (!FLoginDialog)
        return false;
    QString name;
    if (!FLoginDialog(this, name))
        return false;
    // Confirmed without a company database (no period listed or chosen, or a period without a
    // database name): the till stays on the database it had.
    if (name.isEmpty())
        return false;
    FSqlPort->close();
    FSqlPort->open(connectionParams(name));
    return true;
}

// Lets the company and period queries reach their tables by full name while the connection is on
// another database. The settings file is read again on every call. FExeDir is joined without a
// separator, so it must end with one. With no name in the file the prefix is empty and the tables
// are looked for in the connected database.
QString TvzVeskoraDataMod::managementPrefix() const
{
    IniFile ini(FExeDir + QStringLiteral("VESKORA.DAT"));
    const QString database = ini.readString(QStringLiteral("DATABASE"), QStringLiteral("DATABASE"), QString());
    return database.isEmpty() ? QString() : checkedIdentifier(database) + QStringLiteral(".dbo.");
}

QString TvzVeskoraDataMod::firmaNameSQL()
{
    return QStringLiteral("Select ID, FIRMAADI from ") + managementPrefix() + QStringLiteral("TBLFIRMALAR");
}

QString TvzVeskoraDataMod::donemNameSQL(int ID)
{
    return QStringLiteral("Select ID, DONEMADI from ") + managementPrefix()
        + QStringLiteral("TBLDONEMLER Where FIRMAID = ") + num(ID);
}

// The period's ID is enough to find the database; the company's ID is not used.
QString TvzVeskoraDataMod::firmaDBName(int firmaID, int donemID)
{
    Q_UNUSED(firmaID);
    const QString sql = QStringLiteral("Select DATABASEADI from ") + managementPrefix()
        + QStringLiteral("TBLDONEMLER WHERE ID = ") + num(donemID);
    return FirstValue(sql, QString()).toString();
}

// ---- Pick lists with a fixed text ------------------------------------------------------------------

QString TvzVeskoraDataMod::SelectBankaSQL()
{
    return QStringLiteral("SELECT KARTNO AS IND, BANKAKODU AS KOD, BANKAADI AS ADI FROM TBLBANKALAR WHERE ")
        + kNotDeleted;
}

QString TvzVeskoraDataMod::SelectDepoSQL()
{
    return QStringLiteral("SELECT KARTNO AS IND, ACIKLAMA AS DEPOADI, KOD AS DEPOKODU FROM TBLDEPOLAR WHERE ")
        + kNotDeleted;
}

// Cash desks are identified by ID and not by KARTNO as banks and depots are, so keys of these
// lists must not be mixed. ACIKLAMA is returned twice, once under the name SUBEADI.
QString TvzVeskoraDataMod::SelectKasaSQL()
{
    return QStringLiteral("SELECT ID AS IND, ACIKLAMA AS SUBEADI, KASAADI, ACIKLAMA FROM TBLKASALAR WHERE ")
        + kNotDeleted;
}

QString TvzVeskoraDataMod::SelectPersonelSQL()
{
    return QStringLiteral("SELECT KARTNO, AD + ' ' + SOYAD AS ADSOYAD FROM TBLPERSONEL WHERE ") + kNotDeleted;
}

QString TvzVeskoraDataMod::SelectPersonelPrimSQL()
{
    // Both premium columns are constant 0.00; no amounts are read here.
    return QStringLiteral("SELECT KARTNO, AD + ' ' + SOYAD AS ADSOYAD, 0.00 AS PRIMTUTARI, 0.00 AS PRIMODENEN FROM "
                          "TBLPERSONEL WHERE ")
        + kNotDeleted;
}

QString TvzVeskoraDataMod::TERVOBankaSQL()
{
    return QStringLiteral("SELECT ID, BANKAKODU, BANKAADI, DELETED, KAYITTARIHI, KARTNO FROM TBLBANKALAR WHERE ")
        + kNotDeleted;
}

QString TvzVeskoraDataMod::TERVOKasaSQL()
{
    return QStringLiteral("SELECT ID, KASAADI, ACIKLAMA, DELETED, KAYITTARIHI FROM TBLKASALAR WHERE ") + kNotDeleted;
}

QString TvzVeskoraDataMod::TERVOPersonelSQL()
{
    return QStringLiteral("SELECT ID, AD, SOYAD, KULLANICIADI, PASSWORD, DELETED, KAYITTARIHI, KARTNO, AKTIF, "
                          "PERSONELTIP FROM TBLPERSONEL WHERE ")
        + kNotDeleted;
}

QString TvzVeskoraDataMod::KasaIslemlerSQL()
{
    return QStringLiteral("SELECT ID, ISLEMADI, ISLEMADI AS ISLEM FROM TBLKASAISLEMLER WHERE ") + kNotDeleted;
}

QString TvzVeskoraDataMod::kasaAdiSQL(int ID)
{
    return QStringLiteral("SELECT KASAADI FROM TBLKASALAR WHERE ID = ") + num(ID);
}

// Always gives one row with NULL, so code that runs the text gets an empty branch name and not an
// error.
QString TvzVeskoraDataMod::kasaSubeAdiSQL(int ID)
{
    Q_UNUSED(ID);
    return QStringLiteral("Select NULL");
}

QString TvzVeskoraDataMod::subeSQL()
{
    return QStringLiteral("SELECT ID, SUBEADI FROM TBLSUBELER");
}

QString TvzVeskoraDataMod::selectBirimSQL()
{
    return QStringLiteral("SELECT B.KARTNO AS BIRIMKARTNO, S.KARTNO AS STOKKARTNO, STOKKODU, CINSI, GIREN - CIKAN AS "
                          "DEPO, BIRIMADI FROM TBLBIRIMLEREX B LEFT JOIN ")
        + kStokHint + QStringLiteral(" ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0");
}

// A DepoID of -1 means the stock over the whole item, taken from the card's GIREN less CIKAN. For
// a single depot the figure comes from DEPOSTOKDURUMU, and an item without a row there shows NULL.
QString TvzVeskoraDataMod::SelectStokSQL(int DepoID)
{
    const QString depo = DepoID == -1
        ? QStringLiteral("GIREN - CIKAN")
        : QStringLiteral("(SELECT DEPO FROM DEPOSTOKDURUMU WHERE STOKID = TBLSTOKLAR.KARTNO AND DEPOID = ")
            + num(DepoID) + QStringLiteral(")");
    return QStringLiteral("SELECT KARTNO, ANABIRIM, STOKKODU, CINSI, ") + depo
        + QStringLiteral(" AS DEPO FROM TBLSTOKLAR WHERE ") + kNotDeleted;
}

QString TvzVeskoraDataMod::SelectDistinctStokSQL()
{
    struct Part
    {
        const char* column;
        const char* table;
        int tag;
    };
    // The tag is returned as KNO beside each text and tells which column it came from, so readers
    // depend on these numbers. The same text in KOD1 and KOD2 appears twice, with 1 and with 2,
    // since UNION ALL does not merge rows.
    static const Part parts[] = { { "ETKENMADDE", "TBLSTOKLAR", 98 }, { "BIRIMADI", "TBLBIRIMLEREX", 97 },
        { "GRUPADI", "TBLSTOKLAR", 99 }, { "KOD1", "TBLSTOKLAR", 1 }, { "KOD2", "TBLSTOKLAR", 2 },
        { "KOD3", "TBLSTOKLAR", 3 }, { "KOD4", "TBLSTOKLAR", 4 }, { "KOD5", "TBLSTOKLAR", 5 } };
    QStringList selects;
    for (const Part& p : parts)
        selects << QStringLiteral("SELECT DISTINCT %1 AS KOD, %2 AS KNO FROM %3")
                       .arg(QLatin1String(p.column))
                       .arg(p.tag)
                       .arg(QLatin1String(p.table));
    return selects.join(QStringLiteral(" UNION ALL "));
}

QString TvzVeskoraDataMod::ReadStokSQL(const QString& EID)
{
    QString sql = QStringLiteral("SELECT KARTNO, STOKKODU, CINSI FROM TBLSTOKLAR WHERE ") + kNotDeleted;
    // An empty list means no restriction, so every item that is not deleted is returned. Keys pass
    // through checkedKeyList before they enter the text.
    if (!EID.isEmpty())
        sql += QStringLiteral(" AND KARTNO IN(") + checkedKeyList(EID) + QStringLiteral(")");
    return sql;
}

QString TvzVeskoraDataMod::ReadCariSQL(const QString& EID)
{
    QString sql
        = QStringLiteral("SELECT KARTNO, FIRMAKODU, FIRMAADI, FIRMAUNVANI, VERGINO FROM TBLCARI WHERE ") + kNotDeleted;
    if (!EID.isEmpty())
        sql += QStringLiteral(" AND KARTNO IN(") + checkedKeyList(EID) + QStringLiteral(")");
    return sql;
}

// Selects the customers that NewCariSQL stored with negative keys, -1 first and then downwards.
QString TvzVeskoraDataMod::YeniCariKartSQL()
{
    return QStringLiteral("SELECT KARTNO, FIRMAKODU, FIRMAADI, FIRMAUNVANI, VERGIDAIRESI, VERGINO, TELEFON1, ADRES, "
                          "ILCE, SEHIR, KOD1, KOD2 FROM TBLCARI WHERE KARTNO < 0");
}

// ---- Users and branches ----------------------------------------------------------------------------

QString TvzVeskoraDataMod::UserNamesSQL()
{
    // Names FDatabaseName in full because the connection may have moved on to the company's
    // database by then.
    return QStringLiteral("SELECT ID, USERNAME, PASS, FULLNAME FROM ") + checkedIdentifier(FDatabaseName)
        + QStringLiteral(".dbo.TBLKULLANICILAR");
}

// Uses the same four column names as UserNamesSQL, so one reader can handle both lists. An empty
// branch name gives the staff of every branch.
QString TvzVeskoraDataMod::SubeUserNamesSQL(const QString& SAdi)
{
    QString sql = QStringLiteral("SELECT KARTNO AS ID, KULLANICIADI AS USERNAME, PASSWORD AS PASS, AD + ' ' + SOYAD "
                                 "AS FULLNAME FROM TBLPERSONEL P WHERE COALESCE(P.DELETED, 0) = 0");
    if (!SAdi.isEmpty())
        sql += QStringLiteral(" AND SUBEID IN (SELECT ID FROM TBLSUBELER WHERE SUBEADI = ") + quoted(SAdi)
            + QStringLiteral(")");
    return sql;
}

// The two tables have no joining condition: the person's settings are simply put beside the one
// branch row. If either is missing, the result is empty.
QString TvzVeskoraDataMod::SubePersonelAyarSQL(int P, int S)
{
    return QStringLiteral("SELECT * FROM TBLMAGAZAPERSONELAYAR A, TBLSUBELER S WHERE A.PERSONELID = ") + num(P)
        + QStringLiteral(" AND S.ID = ") + num(S);
}

// Left joins keep the branch in the result when its settings, depot, bank or cash desk are
// missing; those columns are then NULL. Cash desks join by ID, the other two by KARTNO.
QString TvzVeskoraDataMod::SelectSubeSQL(int ID)
{
    return QStringLiteral("SELECT M.*, S.SUBEADI, S.DATABASEADI, S.SQLUSER, S.SQLPASS, YONETICIKULLANICIADI, "
                          "IPADRESI, YONETICISIFRESI, D.KARTNO AS DEPOID, B.KARTNO AS BANKAID, K.ID AS KASAID, "
                          "D.ACIKLAMA AS DEPOADI, B.BANKAADI, K.KASAADI, POSIP, POSPORT FROM TBLSUBELER S "
                          "LEFT JOIN TBLMAGAZASUBEAYAR M ON M.SUBEID = S.ID "
                          "LEFT JOIN TBLDEPOLAR D ON D.KARTNO = S.DEPO "
                          "LEFT JOIN TBLBANKALAR B ON B.KARTNO = S.BANKA "
                          "LEFT JOIN TBLKASALAR K ON K.ID = S.KASA WHERE S.ID = ")
        + num(ID);
}

QString TvzVeskoraDataMod::SelectSubePersonelSQL()
{
    return QStringLiteral("SELECT P.KARTNO, AD + ' ' + SOYAD AS ADISOYADI, SUBEADI FROM TBLPERSONEL P LEFT JOIN "
                          "TBLSUBELER S ON S.ID = P.SUBEID WHERE COALESCE(P.DELETED, 0) = 0");
}

QString TvzVeskoraDataMod::SelectSubePersonelYetkiSQL(int pID)
{
    // A person without a settings row still gives one row, with NULL in the PA columns.
    return QStringLiteral("SELECT P.KARTNO, AD, SOYAD, SUBEID, PA.URUNFILTREFIELD, URUNFILTREVALUE, PA.GRUPADI, "
                          "PA.ALTGRUPADI, PA.DEPO, PA.KASA, PA.BANKA, PA.YETKI, PA.FIYATGRUBU, PA.CARIFIYATGRUBU, "
                          "PA.ANAFIYAT, KULLANICIADI, PASSWORD FROM TBLPERSONEL P LEFT JOIN TBLMAGAZAPERSONELAYAR PA "
                          "ON PA.PERSONELID = P.KARTNO WHERE P.KARTNO = ")
        + num(pID);
}

QString TvzVeskoraDataMod::SelectSubeSendPersonelSQL()
{
    return QStringLiteral("SELECT KARTNO AS IND, AD, SOYAD, COALESCE(SUBEID, 0) AS SUBEID, KULLANICIADI, PASSWORD, "
                          "COALESCE(KASAKARTNO, 0) AS KASAKARTNO, COALESCE(DEPO, 0) AS DEPO, COALESCE(DEPOKARTNO, 0) "
                          "AS DEPOKARTNO FROM TBLPERSONEL WHERE ")
        + kNotDeleted;
}

QString TvzVeskoraDataMod::SelectSubeSendBankaSQL()
{
    // Convert cuts longer texts without an error: a name after 32 characters, a code after 16.
    return QStringLiteral("SELECT KARTNO AS IND, Convert(VarChar(32), BANKAADI) AS ADI, Convert(VarChar(16), "
                          "BANKAKODU) AS KOD FROM TBLBANKALAR WHERE ")
        + kNotDeleted;
}

QString TvzVeskoraDataMod::SelectSubeSendKasaSQL()
{
    return QStringLiteral("SELECT ID AS IND, KASAADI, ACIKLAMA FROM TBLKASALAR");
}

// The group levels move by one here: ETKENMADDE goes out as GRUPADI, and GRUPADI as ALTGRUPADI.
// GIREN and CIKAN are defaulted separately, so 10 received with a NULL CIKAN gives 10 and not
// NULL.
QString TvzVeskoraDataMod::SelectSubeStokSQL()
{
    return QStringLiteral("SELECT S.KARTNO AS IND, STOKKODU, Convert(VarChar(50), CINSI) AS CINSI, KOD1, KOD2, KOD3, "
                          "KOD4, KOD5, S.KDV, S.ANABIRIM, KDVDAHIL, COALESCE(GIREN, 0) - COALESCE(CIKAN, 0) AS DEPO, "
                          "ETKENMADDE AS GRUPADI, GRUPADI AS ALTGRUPADI FROM TBLSTOKLAR S LEFT JOIN TBLBIRIMLEREX B "
                          "ON S.ANABIRIM = B.KARTNO WHERE COALESCE(S.DELETED, 0) = 0");
}

QString TvzVeskoraDataMod::SelectSubeBirimSQL()
{
    QString prices;
    QString symbols;
    QString joins;
    // Each of the four prices can have its own currency, hence one join per price. For n = 2 the
    // loop adds SATISFIYATI2, D2.SEMBOL AS PB2 and the join of D2. The left joins keep a unit
    // whose price has no currency.
    for (int n = 1; n <= 4; ++n) {
        prices += QStringLiteral("COALESCE(SATISFIYATI%1, 0) AS SATISFIYATI%1, ").arg(n);
        symbols += QStringLiteral("D%1.SEMBOL AS PB%1, ").arg(n);
        joins += QStringLiteral(" LEFT JOIN TBLDOVIZLER D%1 ON D%1.KARTNO = B.SATISDOVIZID%1").arg(n);
    }
    return QStringLiteral("SELECT B.KARTNO AS IND, STOKID AS STOKNO, BARKOD, BIRIMADI, ") + prices + symbols
        + QStringLiteral("COALESCE(EN, 0) AS EN, COALESCE(BOY, 0) AS BOY, COALESCE(YUKSEKLIK, 0) AS YUKSEKLIK, "
                         "COALESCE(CARPAN, 0) AS CARPAN, B.SATISINDIRIM FROM TBLBIRIMLEREX B")
        + joins + QStringLiteral(" WHERE COALESCE(STOKID, 0) > 0 AND STOKID IN (SELECT KARTNO FROM TBLSTOKLAR WHERE ")
        + kNotDeleted + QStringLiteral(")");
}

// EMAIL is cut to 30 characters, a NULL RISKLIMITI becomes 0, and GECIKMEFAIZI is a constant 0.
QString TvzVeskoraDataMod::SelectSubeCariSQL()
{
    return QStringLiteral("SELECT KARTNO AS IND, FIRMAKODU, FIRMAADI, FIRMAUNVANI AS UNVAN, YETKILI, BAKIYE, "
                          "VERGIDAIRESI, VERGINO, KOD1, KOD2, KOD3, KOD4, KOD5, Convert(Text, ISTIHBARAT) AS "
                          "ISTIHBARAT, Convert(VarChar(30), EMAIL) AS EMAIL, URL, TELEFON1, TELEFON2, TELEFON3, FAKS, "
                          "Convert(Text,ADRES) AS ADRESFATURA, COALESCE(Convert(decimal(18, 4), RISKLIMITI), 0) AS "
                          "RISKLIMITI, DOVIZID AS PARABIRIMI, SATISISKONTO AS ISKONTO, 0 AS GECIKMEFAIZI, OPSIYONGUN "
                          "AS OPSIYON, FIYATGRUBU FROM TBLCARI WHERE ")
        + kNotDeleted;
}

QString TvzVeskoraDataMod::SelectSubeMuadilKodSQL()
{
    return QStringLiteral("SELECT * FROM TBLBIRIMMUADILKOD WHERE BIRIMKARTNO IN (SELECT B.KARTNO FROM TBLBIRIMLEREX B "
                          "INNER JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0)");
}

// ---- Look-ups that run their query -----------------------------------------------------------------

QString TvzVeskoraDataMod::BankaKodu(int ID)
{
    return FirstValue(QStringLiteral("SELECT BANKAKODU FROM TBLBANKALAR WHERE KARTNO = ") + num(ID), QString())
        .toString();
}

QString TvzVeskoraDataMod::BankaAdi(int ID)
{
    return FirstValue(QStringLiteral("SELECT BANKAADI FROM TBLBANKALAR WHERE KARTNO = ") + num(ID), QString())
        .toString();
}

// Gives -1 when the unit does not exist or has no item.
int TvzVeskoraDataMod::FindStokKartNo(int BirimID)
{
    return FirstValue(QStringLiteral("SELECT STOKID FROM TBLBIRIMLEREX WHERE KARTNO = ") + num(BirimID), -1).toInt();
}

// Not found is 0 here, unlike the -1 of FindStokKartNo. The item key is checked as a key because
// it enters the text without quotes.
QVariant TvzVeskoraDataMod::FindBirimID(const QString& SID, const QString& PK)
{
    return FirstValue(QStringLiteral("SELECT KARTNO FROM TBLBIRIMLEREX WHERE STOKID = ") + checkedKey(SID)
            + QStringLiteral(" AND BIRIMADI = ") + quoted(PK),
        0);
}

bool TvzVeskoraDataMod::isMuadilBarkod(const QString& B)
{
    return FirstValue(QStringLiteral("SELECT COUNT(*) FROM TBLBIRIMMUADILKOD WHERE BARKOD = ") + quoted(B), 0).toInt()
        > 0;
}

// Looks at deleted cards too and gives 0 when nothing matches. FindCariKartWithFirmaKodu leaves
// deleted cards out and gives -1, so the two cannot replace each other.
int TvzVeskoraDataMod::findCariID(const QString& FK)
{
    return FirstValue(QStringLiteral("SELECT TOP 1 KARTNO FROM TBLCARI WHERE FIRMAKODU = ") + quoted(FK), 0).toInt();
}

int TvzVeskoraDataMod::FindCariKartWithFirmaKodu(const QString& FKodu)
{
    return FirstValue(QStringLiteral("SELECT TOP 1 KARTNO FROM TBLCARI WHERE ") + kNotDeleted
            + QStringLiteral(" AND FIRMAKODU = ") + quoted(FKodu),
        -1)
        .toInt();
}

// The number must equal a stored one exactly, spaces and prefix included. The one quoted text
// fills the four comparisons; no match gives -1.
int TvzVeskoraDataMod::FindCariKartWithTel(const QString& TelNo)
{
    const QString tel = quoted(TelNo);
    return FirstValue(QStringLiteral("SELECT TOP 1 KARTNO FROM TBLCARI WHERE ") + kNotDeleted
            + QStringLiteral(" AND (TELEFON1 = %1 OR TELEFON2 = %1 OR TELEFON3 = %1 OR FAKS = %1)").arg(tel),
        -1)
        .toInt();
}

// Group numbers become part of a column name, and the sale price columns run from 1 to 4. A group
// of 0 therefore gives 1, and 7 gives 4.
int TvzVeskoraDataMod::clampFiyatGrubu(int group)
{
    return qBound(1, group, 4);
}

// Returns the price without VAT. A price that includes it is divided back: 120 at a KDV of 20 is
// 120 / 1.2 = 100. The divisor 100.000 keeps SQL Server from dividing whole numbers, which would
// turn 1.2 into 1. An unknown unit gives 0.
double TvzVeskoraDataMod::stokBirimFiyat(int BirimID, int fiyatGrubu)
{
    const QString price = QStringLiteral("B.SATISFIYATI") + num(clampFiyatGrubu(fiyatGrubu));
    const QString sql = QStringLiteral("SELECT CASE WHEN COALESCE(S.KDVDAHIL, 0) = 0 THEN %1 ELSE %1 / ((100 + S.KDV) "
                                       "/ 100.000) END AS FIYATI FROM ")
                            .arg(price)
        + kBirimHint + QStringLiteral(" LEFT JOIN ") + kStokHint
        + QStringLiteral(" ON S.KARTNO = B.STOKID WHERE B.KARTNO = ") + num(BirimID);
    return FirstValue(sql, 0).toDouble();
}

void TvzVeskoraDataMod::readCariData(int KN, TCariKart& K)
{
    // Emptied first, so a missing card leaves no data of an earlier customer. KOD1 and KOD2 are
    // not read here and keep their initial values.
    K = TCariKart {};
    const TSqlRows rows = OpenRows(QStringLiteral("SELECT KARTNO, TELEFON1, FIRMAKODU, FIRMAADI, "
                                                  "FIRMAUNVANI, VERGIDAIRESI, VERGINO, ADRES, SEHIR, ILCE "
                                                  "FROM TBLCARI WHERE KARTNO = ")
        + num(KN));
    if (rows.isEmpty())
        return;
    auto r = [&rows](const char* column) { return rows.value(0, QLatin1String(column)).toString(); };
    K.FFirmaKodu = r("FIRMAKODU");
    K.FFirmaAdi = r("FIRMAADI");
    K.FFirmaUnvani = r("FIRMAUNVANI");
    K.FVergiDairesi = r("VERGIDAIRESI");
    K.FVergiNosu = r("VERGINO");
    K.FIlce = r("ILCE");
    K.FSehir = r("SEHIR");
    K.FAdres = r("ADRES");
    K.FTelefon = r("TELEFON1");
}

// A result of -1 means that the branch was not found. For a branch that exists, a NULL column
// arrives as 0.
void TvzVeskoraDataMod::readSubeData(int ID, int& PersonelID, int& DepoID, int& KasaID)
{
    PersonelID = -1;
    DepoID = -1;
    KasaID = -1;
    const TSqlRows rows = OpenRows(QStringLiteral("SELECT PERSONEL, DEPO, KASA FROM TBLSUBELER WHERE ID = ") + num(ID));
    if (rows.isEmpty())
        return;
    PersonelID = rows.value(0, QStringLiteral("PERSONEL")).toInt();
    DepoID = rows.value(0, QStringLiteral("DEPO")).toInt();
    KasaID = rows.value(0, QStringLiteral("KASA")).toInt();
}

// Finds a unit by its barcode, its alternative barcodes or a label that carries a quantity. In a
// label the first two digits are a flag listed in TBLBAYRAKKODLARI, the next five the item's code
// and the five after them the quantity.
int TvzVeskoraDataMod::FindBirimKartNo(const QString& Barkod, int& stokID, double& Miktar)
{
    QString code = Barkod;
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}"));
    // Other codes are searched as they stand, without asking for the flag first.
    if (Barkod.size() > 2 && twoDigits.match(Barkod).hasMatch()) {
        const QString flag = Barkod.left(2);
        const int flags
            = FirstValue(QStringLiteral("SELECT COUNT(*) FROM TBLBAYRAKKODLARI WHERE KOD = ") + quoted(flag), 0)
                  .toInt();
        if (flags > 0) {
            // Example with flag 27: 2700123012505 gives the code 00123 and the digits 01250, read
            // as 01.250 = 1.25. The thirteenth digit is not used.
            code = Barkod.mid(2, 5);
            const QString digits = Barkod.mid(7, 5);
            // A short label carries no whole quantity: the quantity stays as it was.
            bool ok = false;
            const double quantity = (digits.left(2) + QLatin1Char('.') + digits.mid(2)).toDouble(&ok);
            // The quantity needs five digits, but the code stays cut to its five digits even when
            // no quantity is read.
            if (ok && digits.size() == 5)
                Miktar = quantity;
        }
    }
    const QString c = quoted(code);
    // The first part searches the unit's own barcode, the second TBLBIRIMMUADILKOD. Both leave out
    // deleted items, and only the first row of the joined result is used.
    const QString sql = QStringLiteral("SELECT B.KARTNO, S.KARTNO AS STOKID FROM ") + kBirimHint
        + QStringLiteral(" LEFT JOIN ") + kStokHint
        + QStringLiteral(" ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 AND B.BARKOD = ") + c
        + QStringLiteral(" UNION ALL SELECT B.KARTNO, S.KARTNO AS STOKID FROM TBLBIRIMMUADILKOD M INNER JOIN "
                         "TBLBIRIMLEREX B ON M.BIRIMKARTNO = B.KARTNO LEFT JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID "
                         "WHERE COALESCE(S.DELETED, 0) = 0 AND M.BARKOD = ")
        + c;
    const TSqlRows rows = OpenRows(sql);
    // With no match stokID keeps the caller's value, while Miktar may already hold the quantity
    // from the label.
    if (rows.isEmpty())
        return -1;
    stokID = rows.value(0, QStringLiteral("STOKID")).toInt();
    return rows.value(0, QStringLiteral("KARTNO")).toInt();
}

// Splits a discount text at the plus sign: 10+5 gives 10 and 5, and 10 alone gives 10 and 0. Parts
// after the second are ignored. No card, a deleted card or a NULL text leaves both at 0.
void TvzVeskoraDataMod::FindCariIskonto(int KNo, double& Isk1, double& Isk2)
{
    Isk1 = 0;
    Isk2 = 0;
    const QVariant text = FirstValue(QStringLiteral("SELECT SATISISKONTO FROM TBLCARI WHERE ") + kNotDeleted
            + QStringLiteral(" AND KARTNO = ") + num(KNo),
        QVariant());
    if (text.isNull())
        return;
    // A part counts only when it reads whole as a number with '.' as decimal point; it is
    // converted with '.' too, whatever the process-wide separator.
    const QStringList parts = text.toString().split(QLatin1Char('+'));
    auto rate = [&parts](int index) {
        // A missing part and a part that is no number both count as no discount.
        if (index >= parts.size() || !IsNumeric(parts.at(index)))
            return 0.0;
        return parts.at(index).trimmed().toDouble();
    };
    Isk1 = rate(0);
    Isk2 = rate(1);
}

// ---- Item, customer and till look-ups with variable texts ------------------------------------------

QString TvzVeskoraDataMod::CreateStokListSQL()
{
    // With filter index 1 and group index 2 the text lists the distinct KOD1 values of the items
    // whose GRUPADI equals the filter value. The result column is named GRUPADI whatever column
    // was configured, so readers need not know the setting.
    const QString f = stokColumn(FFilterFld);
    const QString g = stokColumn(FGrupFld);
    return QStringLiteral("SELECT DISTINCT(") + g + QStringLiteral(") AS GRUPADI FROM TBLSTOKLAR WHERE ") + f
        + QStringLiteral(" = ") + quoted(FFilterFldValue) + QStringLiteral(" ORDER BY ") + g;
}

// Second step after CreateStokListSQL: G is a group picked there, and the result lists the
// sub-groups inside it, again under the name GRUPADI.
QString TvzVeskoraDataMod::CreateStokAltGrupSQL(const QString& G)
{
    const QString f = stokColumn(FFilterFld);
    const QString g = stokColumn(FGrupFld);
    const QString a = stokColumn(FAltGrupFld);
    return QStringLiteral("SELECT DISTINCT(") + a + QStringLiteral(") AS GRUPADI FROM TBLSTOKLAR WHERE ") + f
        + QStringLiteral(" = ") + quoted(FFilterFldValue) + QStringLiteral(" AND ") + g + QStringLiteral(" = ")
        + quoted(G) + QStringLiteral(" ORDER BY ") + a;
}

// Last step of the choice: G is compared with the sub-group column, so it must be a value from
// CreateStokAltGrupSQL and not a group. An empty G lists the items of every sub-group.
QString TvzVeskoraDataMod::CreateStoklarSQL(const QString& G)
{
    const QString f = stokColumn(FFilterFld);
    const QString a = stokColumn(FAltGrupFld);
    // The item's code is listed too: the pick lists and the till's stock search show and search it.
    QString sql = QStringLiteral("SELECT S.KARTNO AS STOKKARTNO, B.KARTNO AS BIRIMKARTNO, S.STOKKODU, CINSI, "
                                 "B.BIRIMADI, GIREN - CIKAN AS DEPO, S.KDVDAHIL, S.KDV, ROUND(B.SATISFIYATI")
        + num(clampFiyatGrubu(FFiyatGrubu)) + QStringLiteral(", 4) AS FIYATI, S.RESIM FROM TBLBIRIMLEREX B LEFT JOIN ")
        + kStokHint + QStringLiteral(" ON S.KARTNO = B.STOKID");
    bool hasWhere = false;
    // The filter value and the restriction to units without a barcode belong together; FAllList
    // switches off both.
    if (!FAllList) {
        sql += QStringLiteral(" WHERE ") + f + QStringLiteral(" = ") + quoted(FFilterFldValue);
        hasWhere = true;
        if (FBarkodsuzStok)
            sql += QStringLiteral(" AND COALESCE(B.BARKOD, '') = '' ");
    }
    // The sub-group test has to open the WHERE itself when no filter was written before it.
    if (!G.isEmpty())
        sql += (hasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + a + QStringLiteral(" = ") + quoted(G);
    return sql + QStringLiteral(" ORDER BY ") + a;
}

QString TvzVeskoraDataMod::hizliMenuSQL()
{
    // The corrected group is stored back in the field, so later queries work with it too;
    // CreateStoklarSQL corrects it only inside its own text.
    FFiyatGrubu = clampFiyatGrubu(FFiyatGrubu);
    return QStringLiteral("SELECT M.ID, BIRIMID AS BIRIMKARTNO, S.KDV, S.KDVDAHIL, S.KARTNO AS STOKKARTNO, STOKKODU, "
                          "CINSI, BIRIMADI, ROUND(SATISFIYATI")
        + num(FFiyatGrubu) + QStringLiteral(", 4) AS FIYATI, S.RESIM FROM TBLTERVOHIZLIMENU M LEFT JOIN ") + kBirimHint
        + QStringLiteral(" ON B.KARTNO = M.BIRIMID LEFT JOIN ") + kStokHint
        + QStringLiteral(" ON S.KARTNO = B.STOKID WHERE ") + stokColumn(FFilterFld) + QStringLiteral(" = ")
        + quoted(FFilterFldValue);
}

namespace {
// Columns of a sale line shared by the unit and the alternative-barcode look-ups.
QString saleLineColumns(int group, int group2, int depoNo)
{
    // Ends with a comma, so the caller must add further columns and then a FROM that uses the
    // aliases S and B. Sharing these columns gives both look-ups the same start of a sale line.
    return QStringLiteral("SELECT S.KARTNO AS STOKKARTNO, B.KARTNO AS BIRIMKARTNO, STOKKODU, CINSI, B.BIRIMADI, "
                          "S.KDV, B.BARKOD, S.KDVDAHIL, S.MODELI, ROUND(B.SATISFIYATI%1, 4) AS FIYATI, "
                          "ROUND(B.SATISFIYATI%2, 4) AS ANAFIYAT, B.CARPAN, dbo.DEPOSTOKMIKTARI(S.KARTNO, %3) AS "
                          "DEPO, SATISINDIRIM, ")
        .arg(group)
        .arg(group2)
        .arg(depoNo);
}
} // namespace

// Reads a sale line by unit key. Colour and size are fixed at -1 and an empty text, which keeps
// the columns the same as in FindTERVOMuadilStokSQL.
QString TvzVeskoraDataMod::FindTERVOStokSQL(int BirimKNo, int StokId, int DepoNo)
{
    Q_UNUSED(StokId);
    FFiyatGrubu = clampFiyatGrubu(FFiyatGrubu);
    // A second group that is not set follows the first: groups 3 and 0 become 3 and 3, so ANAFIYAT
    // equals FIYATI. Both fields keep the corrected values.
    FFiyatGrubu2 = FFiyatGrubu2 <= 0 ? FFiyatGrubu : clampFiyatGrubu(FFiyatGrubu2);
    return saleLineColumns(FFiyatGrubu, FFiyatGrubu2, DepoNo)
        + QStringLiteral("-1 AS RENKID, '' AS RENK, -1 AS BEDENID, '' AS BEDEN FROM ") + kBirimHint
        + QStringLiteral(" LEFT JOIN ") + kStokHint
        + QStringLiteral(" ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 AND B.KARTNO = ") + num(BirimKNo);
}

// Reads a sale line by alternative barcode. Such a code can stand for one colour and size of a
// unit, so these come from its own row; an ID is 0 when the code has none.
QString TvzVeskoraDataMod::FindTERVOMuadilStokSQL(const QString& B, int DepoNo)
{
    FFiyatGrubu = clampFiyatGrubu(FFiyatGrubu);
    FFiyatGrubu2 = FFiyatGrubu2 <= 0 ? FFiyatGrubu : clampFiyatGrubu(FFiyatGrubu2);
    return saleLineColumns(FFiyatGrubu, FFiyatGrubu2, DepoNo)
        + QStringLiteral("COALESCE(R.ID, 0) AS RENKID, R.KOD AS RENK, COALESCE(BD.ID, 0) AS BEDENID, BD.KOD AS BEDEN "
                         "FROM TBLBIRIMMUADILKOD BM LEFT JOIN TBLRENKLER R ON R.ID = BM.RENK LEFT JOIN TBLBEDENLER BD "
                         "ON BD.ID = BM.BEDEN LEFT JOIN ")
        + kBirimHint + QStringLiteral(" ON B.KARTNO = BM.BIRIMKARTNO LEFT JOIN ") + kStokHint
        + QStringLiteral(" ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 AND BM.BARKOD = ") + quoted(B);
}

QString TvzVeskoraDataMod::FiyatGorSQL(int BirimID, int StokID, int DepoID)
{
    Q_UNUSED(StokID);
    // The same number picks the sale and the purchase price, so group 2 shows SATISFIYATI2 with
    // ALISFIYATI2. The field itself is left unchanged.
    const int g = clampFiyatGrubu(FFiyatGrubu);
    return QStringLiteral("SELECT S.KARTNO AS STOKKARTNO, B.KARTNO AS BIRIMKARTNO, ETKENMADDE AS GRUPADI, GRUPADI AS "
                          "ALTGRUP, STOKKODU, CINSI, BIRIMADI, SATISFIYATI%1 AS FIYATI, ALISFIYATI%1 AS ALISFIYATI, "
                          "KOD1, KOD2, KOD3, KOD4, KOD5, CAST(ROUND((SELECT SUM(DEPO) FROM DEPOSTOKDURUMU WHERE "
                          "STOKID = S.KARTNO AND DEPOID = %2), 2) AS DECIMAL(18, 4)) AS DEPO FROM TBLBIRIMLEREX B LEFT "
                          "JOIN ")
               .arg(g)
               .arg(DepoID)
        + kStokHint + QStringLiteral(" ON S.KARTNO = B.STOKID WHERE B.KARTNO = ") + num(BirimID);
}

// Puts a fixed cash customer with key 0 in front of the cards. The conditions added below belong
// to the second SELECT, so that row stays in the list even when 0 is among the excluded keys.
QString TvzVeskoraDataMod::SelectCariSQL(const QString& EID, bool isNot)
{
    QString sql = QStringLiteral("SELECT 0 AS KARTNO, CAST(0 AS SMALLINT) AS ISSEL, 'PEŞİN' AS FIRMAKODU, 'PEŞİN' AS "
                                 "FIRMAADI, 'PEŞİN' AS FIRMAUNVANI, '' AS KOD1, '' AS KOD2, '' AS KOD3, '' AS KOD4, '' "
                                 "AS KOD5, ROUND(0.000, 2) AS BAKIYE, '' AS TELEFON UNION ALL SELECT KARTNO, CAST(0 AS "
                                 "SMALLINT) AS ISSEL, FIRMAKODU, FIRMAADI, FIRMAUNVANI, KOD1, KOD2, KOD3, KOD4, KOD5, "
                                 "ROUND(BAKIYE, 2) AS BAKIYE, TELEFON1 FROM TBLCARI WHERE ")
        + kNotDeleted;
    if (!EID.isEmpty())
        sql += (isNot ? QStringLiteral(" AND KARTNO NOT IN(") : QStringLiteral(" AND KARTNO IN(")) + checkedKeyList(EID)
            + QStringLiteral(")");
    // An index outside the table means no filter, just as FTumCariler does. With an empty filter
    // value the COALESCE also finds cards whose column is NULL.
    const QString column = columnAt(kCariColumns, FCarifilterField);
    if (!FTumCariler && !column.isEmpty())
        sql += QStringLiteral(" AND  COALESCE(") + column + QStringLiteral(", '') = ") + quoted(FCariFilterFldValue);
    return sql;
}

// Reads one customer with balance, limits and the dates of the last invoice and payment. A date is
// NULL when there is no such record.
QString TvzVeskoraDataMod::FindCariSQL(const QVariant& K)
{
    bool ok = false;
    const qint64 key = K.toLongLong(&ok);
    // The key enters the text as a bare number, so anything that does not convert to a whole
    // number, a null value included, is refused before a query is built.
    if (!ok)
        throw Error(QStringLiteral("Cari kart numarası geçersiz: \"%1\". Bir tam sayı girin.").arg(K.toString()));
    return QStringLiteral(
               "SELECT FIRMAKODU, FIRMAADI, FIRMAUNVANI, KOD1, KOD2, KOD3, KOD4, KOD5, COALESCE(BAKIYE, 0) "
               "AS BAKIYE, RISKLIMITI, FIYATGRUBU, (SELECT MAX(TARIH) FROM CARIDOKUM WHERE CARIID = "
               "C.KARTNO AND ISLEMTIPI IN(2, 157)) AS SONFATURATARIHI, (SELECT TOP 1 TARIH FROM TBLCARIGIRIS "
               "WITH(INDEX=TBLCARIGIRIS_CARIID) WHERE CARIID = C.KARTNO AND COALESCE(DELETED, 0) = 0 ORDER "
               "BY TARIH DESC) AS SONODEMETARIHI FROM TBLCARI C WHERE COALESCE(C.DELETED, 0) = 0 AND "
               "C.KARTNO = ")
        + num(key);
}

} // namespace vz

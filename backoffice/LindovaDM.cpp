/*
 * Adapts the own back office's data module to a Firebird database file. After the settings are
 * read, ConnectToDB opens the file and clears the remembered numbers; the other methods then build
 * Firebird SQL or strip the base class's texts of their index hints. Document, card, sequence and
 * barcode numbers share growingMax, which remembers per query how far a table has been read.
 * RDB$DATABASE, a system table of exactly one row, stands where a SELECT needs no table of its
 * own.
 */
#include "backoffice/LindovaDM.h"
#include "backoffice/PostingSupport.h"

#include "backoffice/SqlText.h"
#include "data/Error.h"
#include "data/FirebirdAdmin.h"
#include "data/Helpers.h"
#include "data/IniFile.h"
#include "data/NumberFormat.h"
#include "data/TableModel.h"
#include "data/Win1254.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "schema/FireBirdTables.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <cmath>

namespace vz {

using namespace posting;

using sqltext::checkedIdentifier;
using sqltext::checkedKeyList;
using sqltext::quoted;

namespace {

// Columns by which the list filters of the settings file are completed, as the own back office does.
const char* const kCariFilterColumns[] = { "FIRMAKODU", "FIRMAADI", "FIRMAUNVANI", "GRUPADI", "KOD1", "KOD2", "KOD3",
    "KOD4", "KOD5", "EMAIL", "URL", "ILCE", "SEHIR", "ULKE" };
const char* const kStokFilterColumns[]
    = { "STOKKODU", "CINSI", "ETKENMADDE", "GRUPADI", "KOD1", "KOD2", "KOD3", "KOD4", "KOD5" };
// Customer columns of the till's customer filter.
const char* const kCariColumns[] = { "GRUPADI", "KOD1", "KOD2", "KOD3", "KOD4", "KOD5" };

// N comes from the array itself, so a lengthened list needs no other change. An index outside it
// gives an empty string, which the callers take as no filter.
template <std::size_t N> QString columnAt(const char* const (&columns)[N], int index)
{
    return index >= 0 && index < static_cast<int>(N) ? QString::fromLatin1(columns[index]) : QString();
}

// A NULL in DELETED counts as not deleted. The column is unqualified, so this fits only queries in
// which a single table has a DELETED column.
const QString kNotDeleted = QStringLiteral("COALESCE(DELETED, 0) = 0");

// A price in the shortest form that keeps its value, '.' as decimal point, no grouping.
QString priceText(long double value)
{
    return FloatToStr(value, FixedFormat());
}

} // namespace

// Index hints of this form belong to SQL Server and are a syntax error in Firebird. The match
// takes the white space in front and ends at the first closing parenthesis: "FROM T WITH
// (INDEX=IX1) WHERE" becomes "FROM T WHERE". Other table hints stay in the text.
QString withoutIndexHints(const QString& sql)
{
    static const QRegularExpression hint(
        QStringLiteral("\\s*WITH\\s*\\(\\s*INDEX\\s*=[^)]*\\)"), QRegularExpression::CaseInsensitiveOption);
    QString text = sql;
    return text.replace(hint, QString());
}

TLindovaDM::TLindovaDM(QObject* owner)
    : TvzVeskoraDataMod(owner)
{
}

// ---- Life cycle and connection ---------------------------------------------------------------------------

void TLindovaDM::DataModuleCreate()
{
    // The defaults stand before the settings are read, so [DATABASE] CLIENTLIB overrides them.
    FDBName = QStringLiteral("VESKORA.FDB");
    FClientLib = QStringLiteral("fbclient.dll");
    FAdminPassword = defaultFirebirdPassword();
    TvzVeskoraDataMod::DataModuleCreate();
}

void TLindovaDM::ReadSettings(IniFile& IniFile)
{
    TvzVeskoraDataMod::ReadSettings(IniFile);
    // The present value is the fallback, so a missing key keeps the default set in
    // DataModuleCreate.
    FClientLib = IniFile.readString(QStringLiteral("DATABASE"), QStringLiteral("CLIENTLIB"), FClientLib);
    FAdminPassword = firebirdAdminPassword(IniFile);
}

QString TLindovaDM::formatDateTimeStr(bool AddTime)
{
    return AddTime ? QStringLiteral("yyyy-mm-dd hh:nn:ss") : QStringLiteral("yyyy-mm-dd");
}

QString TLindovaDM::PostingLockPath() const
{
    // FDatabaseName only tells whether a database is set; the path itself comes from FExeDir and
    // FDBName, so the lock file lies beside the database file.
    return FDatabaseName.isEmpty() ? QString() : FExeDir + FDBName + QStringLiteral(".kayit.kilit");
}

QStringList TLindovaDM::connectionLines() const
{
    if (FDatabaseName.isEmpty())
        return {};
    return { QStringLiteral("DriverID=FB"), QStringLiteral("Server="), QStringLiteral("Protocol=LOCAL"),
        QStringLiteral("PAGE_SIZE=4096"), QStringLiteral("ExtendedMetadata=True"),
        QStringLiteral("CharacterSet=WIN1254"), QStringLiteral("Database=") + FExeDir + FDBName,
        QStringLiteral("user_Name=") + firebirdAdminUser(), QStringLiteral("password=") + FAdminPassword,
        QStringLiteral("OpenMode=OpenOrCreate"), QStringLiteral("IBAdvanced=set_db_readonly=0"),
        QStringLiteral("AUTOCOMMIT=FALSE") };
}

void TLindovaDM::ConnectToDB()
{
    QMutexLocker lock(&connectionLock());
    // The remembered maxima and card numbers hold for one database only; kept across a reconnect
    // they would give numbers of the former one.
    FGrowingMax.clear();
    FLastKartNo.clear();
    FToplamProsedurleri.reset();
    conn->Close();
    conn->SetParams(connectionLines());
    // The Qt driver carries the client library it was built with; FClientLib names it for the settings.
    // Transactions do not start by themselves: every statement outside an explicit one commits.
    conn->SetAutoCommit(true);
    conn->Open();
    if (!FReadCariFilter.isEmpty()) {
        // The filter from the settings lacks its column: with field 1 a text like "LIKE 'A%'"
        // becomes "FIRMAADI LIKE 'A%'". This expects the text as read, without a column, at each
        // connect. An unknown field clears the filter instead of leaving a broken condition.
        const QString column = columnAt(kCariFilterColumns, FReadCariField);
        FReadCariFilter = column.isEmpty() ? QString() : column + QLatin1Char(' ') + FReadCariFilter;
    }
    if (!FReadStokFilter.isEmpty()) {
        const QString column = columnAt(kStokFilterColumns, FReadStokField);
        FReadStokFilter = column.isEmpty() ? QString() : column + QLatin1Char(' ') + FReadStokFilter;
    }
}

void TLindovaDM::AfterExtraTables()
{
    TFireBirdTable table;
    schema::TFireBirdTables catalogue;
    catalogue.FserverType = ssFirebird;
    catalogue.FDBName = conn->ParamValue(QStringLiteral("DATABASE"));
    catalogue.FSubeTableName = FSubeTableName;
    catalogue.FTablePrefix = GetTablePrefix(false, true);
    QMutexLocker lock(&connectionLock());
    conn->Open();
    catalogue.ReadSchemaName(*conn);
    catalogue.CheckTables(*conn, table);
    catalogue.CreateGenerators(*conn);
}

// ---- Numbers ---------------------------------------------------------------------------------------------

int TLindovaDM::ReserveKartNo(
    const QString& KeyField, const QString& ReserveTable, const QString& TableName, int ModulID)
{
    const QString key = checkedIdentifier(KeyField);
    const int k1 = FirstValue(QStringLiteral("Select Coalesce(MAX(") + key + QStringLiteral("), 0) From ")
            + checkedIdentifier(ReserveTable) + QStringLiteral(" WHERE MODULID = ") + num(ModulID),
        0)
                       .toInt();
    const int k2 = growingMax(checkedIdentifier(TableName), key, QString()).toInt();
    // The number must be free in both places: with 120 reserved for the module and 118 stored, the
    // answer is 121. Nothing is written here, so a second call gives the same number until one of
    // the tables grows.
    return qMax(k1, k2) + 1;
}

// Answers the highest value without reading the whole table each time. Rows up to SettledID are
// settled: their maximum is kept in Settled, and later calls read only rows above it. With a
// highest ID of 1000 the first call reads everything and settles IDs up to 936; the next reads
// from 937 on. This needs IDs that grow with new rows, and a settled row that is changed or
// deleted later no longer affects the result.
QVariant TLindovaDM::growingMax(const QString& table, const QString& value, const QString& where, const QString& era)
{
    // The newest rows are read again at every call, so a row that commits late or still changes
    // among them is counted.
    constexpr qint64 kRecentRows = 64;
    TGrowingMax& state = FGrowingMax[table + QLatin1Char('\n') + value + QLatin1Char('\n') + where];
    // The key can stay the same while its meaning changes, as with a condition on the current day.
    // A new era then drops the old maximum.
    if (state.Era != era)
        state = TGrowingMax { false, 0, QVariant(), era };
    // One statement: the highest ID of the table (the cut counts back from it) and the two maxima.
    const QString since = state.Read ? QStringLiteral(" WHERE ID > ") + num(state.SettledID) : QString();
    const QString top = QStringLiteral("(SELECT MAX(ID) FROM ") + table + since + ')';
    QString filter = where.isEmpty() ? QStringLiteral("1 = 1") : QStringLiteral("(") + where + QLatin1Char(')');
    if (state.Read)
        filter += QStringLiteral(" AND ID > ") + num(state.SettledID);
    const TSqlRows rows = OpenRows(QStringLiteral("SELECT ") + top + QStringLiteral(" AS TOP, MAX(CASE WHEN ID <= ")
        + top + QStringLiteral(" - ") + num(kRecentRows) + QStringLiteral(" THEN ") + value
        + QStringLiteral(" END) AS SETTLED, MAX(") + value + QStringLiteral(") AS NEWEST FROM ") + table
        + QStringLiteral(" WHERE ") + filter);
    const QVariant highestID = rows.value(0, QStringLiteral("TOP"));
    // Null means no rows above the settled ones, or an empty table at the first call, in which
    // case Settled is null too and nothing is marked as read.
    if (highestID.isNull())
        return state.Settled;
    const qint64 cut = highestID.toLongLong() - kRecentRows;
    const auto higher = [](const QVariant& a, const QVariant& b) {
        if (a.isNull())
            return b;
        if (b.isNull())
            return a;
        return a.toDouble() >= b.toDouble() ? a : b;
    };
    const QVariant newest = higher(state.Settled, rows.value(0, QStringLiteral("NEWEST")));
    // The cut only moves forward. In a table whose highest ID is 10 it is -54: no row is settled
    // and the next call still reads them all. On later calls SETTLED covers just the rows between
    // the old and the new cut, so it is merged with the kept maximum.
    if (!state.Read || cut > state.SettledID) {
        state.Settled = higher(state.Settled, rows.value(0, QStringLiteral("SETTLED")));
        state.SettledID = cut;
        state.Read = true;
    }
    return newest;
}

QString TLindovaDM::YeniBelgeNo(int ModulID)
{
    const QString table = BelgeTable(ModulID);
    if (table.isEmpty())
        return TvzVeskoraDataMod::YeniBelgeNo(ModulID);
    QString P = FirstValue(YeniBelgeNoPrefixSQL(ModulID), QString()).toString();
    if (P.isEmpty())
        P = QStringLiteral("B");
    const TBelgeNoSeries series = BelgeNoSeries(P);
    // The same Number and Match expressions run against the document table and IDRESERV, so both
    // need the columns they name. With 41 stored and 43 reserved the new number is 44; with
    // neither it is 1.
    const double stored = growingMax(table, series.Number, series.Match).toDouble();
    const double reserved = FirstValue(QStringLiteral("SELECT COALESCE(MAX(") + series.Number
            + QStringLiteral("), 0) FROM IDRESERV WHERE ") + series.Match + QStringLiteral(" AND MODULID = ")
            + num(ModulID),
        0)
                                .toDouble();
    return FormatBelgeNo(P, std::llround(std::max(stored, reserved)) + 1);
}

// The amount is matched after rounding the stored one to two decimals, and the highest matching
// card number wins. Only tables with an entry in FLastKartNo take this short way; the rest go to
// the base class.
int TLindovaDM::SonBelgeKartNo(int modNo, double Tutar)
{
    const QString table = modNo == 72 ? QStringLiteral("TBLSATIRSBASLIK") : BelgeTable(modNo);
    const auto last = FLastKartNo.constFind(table);
    if (!table.isEmpty() && last != FLastKartNo.constEnd()) {
        // Every document at or above the one posted last, by the card number's index; none of them with
        // that amount sends the look-up over the whole table.
        const QVariant newest = FirstValue(QStringLiteral("SELECT MAX(KARTNO) FROM ") + table
                + QStringLiteral(" WHERE KARTNO >= ") + num(*last) + QStringLiteral(" AND ROUND(TUTARI, 2) = ")
                + FormatFloat(QStringLiteral("#0.#0"), Tutar, FixedFormat()),
            QVariant());
        if (!newest.isNull())
            return newest.toInt();
    }
    return TvzVeskoraDataMod::SonBelgeKartNo(modNo, Tutar);
}

int TLindovaDM::siraNo()
{
    // The highest of the day's sequence numbers plus one, as one query over the three tables answers it;
    // the two document tables are read from their new rows only, not the whole day's at every sale.
    // Held sales keep the time of day in TARIH: the day is compared as a range, which also leaves the
    // date indexes usable.
    const QString today = QStringLiteral("TARIH >= CURRENT_DATE AND TARIH < CURRENT_DATE + 1");
    // CAST to INTEGER raises an error on other text, so the condition lets only values of one or
    // more digits reach it.
    const QString numeric = QStringLiteral("OZELKOD5 SIMILAR TO '[[:DIGIT:]]+' AND ") + today;
    const QString value = QStringLiteral("CAST(OZELKOD5 AS INTEGER)");
    const TSqlRows held
        = OpenRows(QStringLiteral("SELECT CURRENT_DATE AS TODAY, (SELECT MAX(SIRANO) FROM TBLKVRTERVOBASLIK WHERE ")
            + today + QStringLiteral(") AS SIRANO FROM RDB$DATABASE"));
    // The database's own date serves as the era. The condition's text reads CURRENT_DATE on every
    // day alike, so without the era yesterday's maximum would go on counting after midnight.
    const QString day = held.value(0, QStringLiteral("TODAY")).toString();
    qint64 highest = 0;
    for (const QVariant& v : { growingMax(QStringLiteral("TBLSATFATBASLIK"), value, numeric, day),
             growingMax(QStringLiteral("TBLSATIRSBASLIK"), value, numeric, day),
             held.value(0, QStringLiteral("SIRANO")) }) {
        // Null means the table has no number for today; when all three are null the first number
        // is 1.
        if (!v.isNull())
            highest = std::max(highest, v.toLongLong());
    }
    return static_cast<int>(highest + 1);
}

// The results are dropped. What remains is the state growingMax keeps, so that later calls with
// the same tables and conditions read only recent rows. The prefix is part of such a condition, so
// the barcode search gains only for the same barkodBaslama.
void TLindovaDM::ReadNumbers(const QString& barkodBaslama)
{
    YeniSatisBelgeNo();
    YeniCariGirisBelgeNo();
    siraNo();
    ReserveKartNo(QStringLiteral("KARTNO"), QStringLiteral("IDRESERV"), BelgeTable(12), 12);
    ReserveKartNo(QStringLiteral("KARTNO"), QStringLiteral("IDRESERV"), BelgeTable(9), 9);
    if (!barkodBaslama.isEmpty())
        generateFaturaBarkod(barkodBaslama);
}

QString TLindovaDM::generateFaturaBarkod(const QString& Baslama)
{
    const QString b = quoted(Baslama);
    // Takes what follows the prefix, without the last character of the barcode. For prefix "27"
    // and barcode "27001234" this is SUBSTRING(BARKOD FROM 3 FOR 8 - 2 - 1), that is "00123".
    const QString rest = QStringLiteral("SUBSTRING(BARKOD FROM %1 FOR CHAR_LENGTH(BARKOD) - CHAR_LENGTH(%2) - 1)")
                             .arg(Baslama.size() + 1)
                             .arg(b);
    const QVariant highest
        = growingMax(QStringLiteral("TBLSATFATBASLIK"), QStringLiteral("CAST(") + rest + QStringLiteral(" AS REAL)"),
            QStringLiteral("BARKOD LIKE (") + quoted(Baslama + QLatin1Char('%'))
                + QStringLiteral(") AND (SELECT RES FROM ISNUMERIC( ") + rest + QStringLiteral(")) = 1"));
    const qint64 next = static_cast<qint64>(highest.toDouble()) + 1;
    const QString number = num(next);
    // Zeros fill the text up to seven characters: after 123 the prefix "27" gives "2700124". A
    // number too long for the room is appended in full, as the count of zeros stops at 0.
    return Baslama + QString(qMax(0, 7 - Baslama.size() - number.size()), QLatin1Char('0')) + number;
}

// ---- New cards, deletion log, day end, card prices -------------------------------------------------------

void TLindovaDM::addNewCari(const TCariKart& C, bool minKartNo)
{
    ExecQuery(NewCariSQL(C, minKartNo, QStringLiteral("CURRENT_TIMESTAMP")), false);
}

void TLindovaDM::addNewStok(const TStokKart& C)
{
    // The two statements depend on their order. With 50 and 80 as the highest item and unit, the
    // item is stored as 51 and names 81 as its ANABIRIM; the unit then computes 81 by the same
    // expression, and the plain maximum of the items, now 51, is its STOKID. An empty table counts
    // as 0.
    const QString stokKey = QStringLiteral("COALESCE((Select MAX(KARTNO) FROM TBLSTOKLAR), 0)");
    const QString birimKey = QStringLiteral("COALESCE((Select MAX(KARTNO) FROM TBLBIRIMLEREX), 0) + 1");
    // The item name keeps its first 100 characters, as on the own back office: the column holds them.
    const QString stok = QStringLiteral("INSERT INTO TBLSTOKLAR(CINSI, STOKKODU, KOD1, KOD2, KOD3, KOD4, KOD5, KDV, "
                                        "KDVDAHIL, ANABIRIM, KARTNO, ALTSEVIYE, USTSEVIYE, GIREN, CIKAN, ISTIHBARAT, "
                                        "KAYITTARIHI, DELETED, RESIM, STOKTIPI, SATF1DTARIH, SATF2DTARIH, SATF3DTARIH, "
                                        "SATF4DTARIH, ETKENMADDE, TEDARIKCI, MALIYET, GRUPADI, ISLEMUYARISI, "
                                        "UYARIACIKLAMA, KDVGRUBU) SELECT CAST(")
        + quoted(C.FCinsi.left(100)) + QStringLiteral(" AS VARCHAR(100)), ") + quoted(C.FStokKodu.left(50))
        + QStringLiteral(", ") + quoted(C.FKod1.left(64)) + QStringLiteral(", ") + quoted(C.FKod2.left(64))
        + QStringLiteral(", ") + quoted(C.FKod3.left(64)) + QStringLiteral(", ") + quoted(C.FKod4.left(64))
        + QStringLiteral(", ") + quoted(C.FKod5.left(64)) + QStringLiteral(", ") + num(C.FKDV) + QStringLiteral(", ")
        + (C.FKDVDahil ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(", ") + birimKey
        + QStringLiteral(", ") + stokKey
        + QStringLiteral(" + 1, 0, 0, 0, 0, NULL, current_timestamp, 0, NULL, 0, current_timestamp, "
                         "current_timestamp, current_timestamp, current_timestamp, ")
        + quoted(C.FGrup.left(50)) + QStringLiteral(", 0, 0, ") + quoted(C.FAltGrup.left(32))
        + QStringLiteral(", '', '', 0 FROM RDB$DATABASE;");
    // Only the first sale price is filled; the others start at 0. Texts are cut before they are
    // quoted, so a cut can't fall inside an escaped quote.
    const QString birim = QStringLiteral("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, KAYITTARIHI, BARKOD, BIRIMADI, "
                                         "CARPAN, EN, BOY, YUKSEKLIK, SATISFIYATI1, SATISFIYATI2, SATISFIYATI3, "
                                         "SATISFIYATIPB1, SATISFIYATIPB2, SATISFIYATIPB3, ALISFIYATI1, ALISFIYATI2, "
                                         "ALISFIYATI3, ALISFIYATI4, ALISFIYATIPB1, ALISFIYATIPB2, ALISFIYATIPB3, "
                                         "ALISFIYATIPB4) SELECT ")
        + birimKey + QStringLiteral(", ") + stokKey + QStringLiteral(", current_timestamp, ")
        + quoted(C.FBarkod.left(40)) + QStringLiteral(", ") + quoted(C.FBirimAdi.left(16))
        + QStringLiteral(", 1, 0, 0, 0, ") + priceText(C.FSatisFiyati)
        + QStringLiteral(", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM RDB$DATABASE;");
    // One batch, one transaction: never an item without its unit.
    ExecQuery(stok + QStringLiteral("\r\n") + birim, false);
}

void TLindovaDM::SaveDeleteLog(int Personel, int Tip, double Tutar)
{
    QMutexLocker lock(&connectionLock());
    conn->ExecSQL(QStringLiteral("INSERT INTO TBLDELETELOG(TARIH, PERSONEL, TIP, TUTAR) VALUES(current_timestamp, ")
        + num(Personel) + QLatin1Char(',') + num(Tip) + QLatin1Char(',')
        + FormatFloat(QStringLiteral("#,#0.#0"), Tutar, FixedFormat()) + QLatin1Char(')'));
}

void TLindovaDM::saveGunSonu()
{
    ExecQuery(
        QStringLiteral("INSERT INTO TBLGUNSONU(TARIH)  SELECT CAST('NOW' AS TIMESTAMP) FROM RDB$DATABASE"), false);
}

void TLindovaDM::VEVIRUZEREruvaDezozoda(const QString& TName, int FG)
{
    // Firebird's working table is a table of the database: its name correlates the rows as it stands,
    // and the four statements run one by one in one transaction.
    const QString t = checkedIdentifier(TName);
    // FG becomes part of the column name unchanged, so it must be the number of an existing price
    // column.
    const QString price = QStringLiteral("B.SATISFIYATI") + num(FG);
    // A line whose unit is gone from the back office keeps the price it was sold at instead of losing it.
    const QString unitExists
        = QStringLiteral(" WHERE EXISTS(SELECT 1 FROM TBLBIRIMLEREX U WHERE U.KARTNO = %1.BIRIMID)").arg(t);
    // Each statement reads what the one before wrote. An item with tax included, price 118 and KDV
    // 18 gives FIYATI 118 / 1.18 = 100 and KDVDAHILFIYATI 118; with MIKTARI 2 the totals are 200
    // and 236, and KDVTUTARI is 36. The 100.000 is needed because Firebird drops the decimals when
    // it divides whole numbers, and 118 / 100 would be 1.
    const QStringList statements {
        QStringLiteral("UPDATE %1 SET FIYATI = ( SELECT ROUND(CASE WHEN COALESCE(S.KDVDAHIL, 0) = 0 THEN %2 ELSE %2 / "
                       "((100 + S.KDV) / 100.000) END, 4) FROM TBLBIRIMLEREX B LEFT JOIN TBLSTOKLAR S ON S.KARTNO = "
                       "B.STOKID WHERE B.KARTNO = %1.BIRIMID)")
                .arg(t, price)
            + unitExists,
        QStringLiteral("UPDATE %1 SET KDVDAHILFIYATI = ROUND(FIYATI * ((100 + KDV) / 100.000), 4)").arg(t) + unitExists,
        QStringLiteral("UPDATE %1 SET TUTARI = MIKTARI * FIYATI, KDVDAHILTUTARI = MIKTARI * KDVDAHILFIYATI").arg(t)
            + unitExists,
        QStringLiteral("UPDATE %1 SET KDVTUTARI = KDVDAHILTUTARI - TUTARI").arg(t) + unitExists,
    };
    // The lock is held from start to commit, so no other user of the lock gets a statement into
    // this transaction.
    QMutexLocker lock(&connectionLock());
    conn->StartTransaction();
    try {
        for (const QString& statement : statements)
            conn->ExecSQL(statement);
        conn->Commit();
    } catch (...) {
        // The failure may have ended the transaction already, and then there is nothing to roll
        // back. The first error goes on to the caller.
        if (conn->InTransaction())
            conn->Rollback();
        throw;
    }
}

// ---- Look-ups --------------------------------------------------------------------------------------------

QString TLindovaDM::CreateStoklarSQL(const QString& G)
{
    return withoutIndexHints(TvzVeskoraDataMod::CreateStoklarSQL(G));
}

namespace {
// Whether a code can stand in the barcode columns at all: the code page's characters, no control
// characters, and no longer than the longest barcode column (TBLBIRIMMUADILKOD's 64).
bool storableBarcode(const QString& code)
{
    if (code.size() > 64)
        return false;
    for (const QChar c : code)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            return false;
    // A character foreign to the code page is lost in encoding, so the way there and back gives
    // another text.
    return decodeWindows1254(encodeWindows1254(code)) == code;
}
} // namespace

// Answers the unit's card number, or -1 with stokID untouched. Miktar is changed only by a label
// that carries a quantity, and this happens before the card is looked up, so it can change even
// when the answer is -1.
int TLindovaDM::FindBirimKartNo(const QString& Barkod, int& stokID, double& Miktar)
{
    // A code no card can hold is simply not found: the engine's own complaint never reaches the cashier.
    if (!storableBarcode(Barkod))
        return -1;
    QString code = Barkod;
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}"));
    // Barcodes whose first two digits are listed in TBLBAYRAKKODLARI hold an item code and a
    // quantity. "2700123015004" is split into "00123" for the search and "01500", read as 01.500,
    // so Miktar becomes 1.5; the thirteenth character isn't used.
    if (Barkod.size() > 2 && twoDigits.match(Barkod).hasMatch()) {
        const int flags = FirstValue(
            QStringLiteral("SELECT COUNT(*) FROM TBLBAYRAKKODLARI WHERE KOD = ") + quoted(Barkod.left(2)), 0)
                              .toInt();
        if (flags > 0) {
            code = Barkod.mid(2, 5);
            const QString digits = Barkod.mid(7, 5);
            // A short label carries no whole quantity: the quantity stays as it was.
            bool ok = false;
            const double quantity = (digits.left(2) + QLatin1Char('.') + digits.mid(2)).toDouble(&ok);
            if (ok && digits.size() == 5)
                Miktar = quantity;
        }
    }
    const QString c = quoted(code);
    // The unit's own barcode and the equivalents are searched in one query and the first row is
    // taken. A unit whose item is missing passes the DELETED test because of the left join; its
    // stokID becomes 0.
    const TSqlRows rows = OpenRows(
        QStringLiteral("SELECT B.KARTNO, S.KARTNO AS STOKID FROM TBLBIRIMLEREX B LEFT JOIN TBLSTOKLAR S ON S.KARTNO = "
                       "B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 AND B.BARKOD = ")
        + c
        + QStringLiteral(" UNION ALL SELECT B.KARTNO, S.KARTNO AS STOKID FROM TBLBIRIMMUADILKOD M INNER JOIN "
                         "TBLBIRIMLEREX B ON M.BIRIMKARTNO = B.KARTNO LEFT JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID "
                         "WHERE COALESCE(S.DELETED, 0) = 0 AND M.BARKOD = ")
        + c);
    if (rows.isEmpty())
        return -1;
    stokID = rows.value(0, QStringLiteral("STOKID")).toInt();
    return rows.value(0, QStringLiteral("KARTNO")).toInt();
}

QString TLindovaDM::FindCariSQL(const QVariant& K)
{
    bool ok = false;
    // Only a whole number gets into the SQL; anything else raises the error.
    const qint64 key = K.toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("Cari kart numarası geçersiz: \"%1\". Bir tam sayı girin.").arg(K.toString()));
    return QStringLiteral("SELECT FIRMAKODU, FIRMAADI, FIRMAUNVANI, KOD1, KOD2, KOD3, KOD4, KOD5, COALESCE(BAKIYE, 0) "
                          "AS BAKIYE, RISKLIMITI, FIYATGRUBU, (SELECT MAX(TARIH) FROM CARIDOKUM WHERE CARIID = "
                          "C.KARTNO AND ISLEMTIPI IN(2, 157)) AS SONFATURATARIHI, (SELECT FIRST 1 TARIH FROM "
                          "TBLCARIGIRIS WHERE COALESCE(DELETED, 0) = 0 AND CARIID = C.KARTNO ORDER BY TARIH DESC) AS "
                          "SONODEMETARIHI FROM TBLCARI C WHERE COALESCE(C.DELETED, 0) = 0 AND C.KARTNO = ")
        + num(key);
}

// The till runs this look-up on every scan: its decimal columns come back as doubles, because the Firebird
// driver asks the system tables once per decimal column whenever the column names are read.
QString TLindovaDM::FindTERVOStokSQL(int BirimKNo, int StokId, int DepoNo)
{
    Q_UNUSED(StokId);
    Q_UNUSED(DepoNo);
    // The price groups are corrected in the fields themselves, so building the text also affects
    // later calls. A second group of 0 or less follows the first: if the first ends up as 2, both
    // FIYATI and ANAFIYAT come from SATISFIYATI2.
    FFiyatGrubu = clampFiyatGrubu(FFiyatGrubu);
    FFiyatGrubu2 = FFiyatGrubu2 <= 0 ? FFiyatGrubu : clampFiyatGrubu(FFiyatGrubu2);
    return QStringLiteral(
               "SELECT S.KARTNO AS STOKKARTNO, B.KARTNO AS BIRIMKARTNO, STOKKODU, CINSI, B.BIRIMADI, S.KDV, "
               "B.BARKOD, S.KDVDAHIL, S.MODELI, CAST(ROUND(B.SATISFIYATI%1, 4) AS DOUBLE PRECISION) AS FIYATI, "
               "CAST(ROUND(B.SATISFIYATI%2, 4) AS DOUBLE PRECISION) AS ANAFIYAT, CAST(B.CARPAN AS DOUBLE PRECISION) AS "
               "CARPAN, CAST(COALESCE(GIREN, 0) - COALESCE(CIKAN, 0) AS DOUBLE PRECISION) AS "
               "DEPO, CAST(SATISINDIRIM AS DOUBLE PRECISION) AS SATISINDIRIM FROM TBLBIRIMLEREX B LEFT JOIN TBLSTOKLAR "
               "S ON S.KARTNO = B.STOKID WHERE "
               "COALESCE(S.DELETED, 0) = 0 AND B.KARTNO = ")
               .arg(FFiyatGrubu)
               .arg(FFiyatGrubu2)
        + num(BirimKNo);
}

QString TLindovaDM::FindTERVOMuadilStokSQL(const QString& B, int DepoNo)
{
    Q_UNUSED(DepoNo);
    FFiyatGrubu = clampFiyatGrubu(FFiyatGrubu);
    FFiyatGrubu2 = FFiyatGrubu2 <= 0 ? FFiyatGrubu : clampFiyatGrubu(FFiyatGrubu2);
    // Colour and size come from the equivalent barcode's own row, with 0 as their ID where there
    // is none. The barcode is appended after arg(), so a percent sign with a digit in it can't be
    // taken for a place mark.
    return QStringLiteral(
               "SELECT S.KARTNO AS STOKKARTNO, B.KARTNO AS BIRIMKARTNO, STOKKODU, CINSI, B.BIRIMADI, S.KDV, "
               "B.BARKOD, S.KDVDAHIL, S.MODELI, CAST(ROUND(B.SATISFIYATI%1, 4) AS DOUBLE PRECISION) AS FIYATI, "
               "CAST(ROUND(B.SATISFIYATI%2, 4) AS DOUBLE PRECISION) AS ANAFIYAT, CAST(B.CARPAN AS DOUBLE PRECISION) AS "
               "CARPAN, CAST(COALESCE(GIREN, 0) - COALESCE(CIKAN, 0) AS DOUBLE PRECISION) AS "
               "DEPO, CAST(SATISINDIRIM AS DOUBLE PRECISION) AS SATISINDIRIM, COALESCE(R.ID, 0) AS RENKID, R.KOD AS "
               "RENK, COALESCE(BD.ID, 0) AS "
               "BEDENID, BD.KOD AS BEDEN FROM TBLBIRIMMUADILKOD BM LEFT JOIN TBLRENKLER R ON R.ID = BM.RENK "
               "LEFT JOIN TBLBEDENLER BD ON BD.ID = BM.BEDEN LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = "
               "BM.BIRIMKARTNO LEFT JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 "
               "AND BM.BARKOD = ")
               .arg(FFiyatGrubu)
               .arg(FFiyatGrubu2)
        + quoted(B);
}

double TLindovaDM::stokBirimFiyat(int BirimID, int fiyatGrubu)
{
    const QString price = QStringLiteral("B.SATISFIYATI") + num(clampFiyatGrubu(fiyatGrubu));
    // The price is answered without tax: 118 with KDVDAHIL set and KDV 18 gives 100. An unknown
    // unit gives 0.
    return FirstValue(QStringLiteral("SELECT CASE WHEN COALESCE(S.KDVDAHIL, 0) = 0 THEN %1 ELSE %1 / ((100 + S.KDV) "
                                     "/ 100.000) END AS FIYATI FROM TBLBIRIMLEREX B LEFT JOIN TBLSTOKLAR S ON "
                                     "S.KARTNO = B.STOKID WHERE B.KARTNO = ")
                          .arg(price)
            + num(BirimID),
        0)
        .toDouble();
}

int TLindovaDM::findCariID(const QString& FK)
{
    // Deleted customers are found too and a miss gives 0, unlike FindCariKartWithFirmaKodu, which
    // skips them and answers -1.
    return FirstValue(QStringLiteral("SELECT FIRST 1 KARTNO FROM TBLCARI WHERE FIRMAKODU = ") + quoted(FK), 0).toInt();
}

int TLindovaDM::FindCariKartWithFirmaKodu(const QString& FKodu)
{
    return FirstValue(QStringLiteral("SELECT FIRST 1 KARTNO FROM TBLCARI WHERE ") + kNotDeleted
            + QStringLiteral(" AND FIRMAKODU = ") + quoted(FKodu),
        -1)
        .toInt();
}

int TLindovaDM::FindCariKartWithTel(const QString& TelNo)
{
    return FirstValue(QStringLiteral("SELECT FIRST 1 KARTNO FROM TBLCARI WHERE ") + kNotDeleted
            + QStringLiteral(" AND (TELEFON1 = %1 OR TELEFON2 = %1 OR TELEFON3 = %1 OR FAKS = %1)").arg(quoted(TelNo)),
        -1)
        .toInt();
}

QString TLindovaDM::kasaSubeAdiSQL(int ID)
{
    Q_UNUSED(ID);
    return QStringLiteral("Select NULL FROM RDB$DATABASE");
}

QString TLindovaDM::SelectPersonelPrimSQL()
{
    return QStringLiteral("SELECT KARTNO, AD || ' ' || SOYAD AS ADSOYAD, 0.00 AS PRIMTUTARI, 0.00 AS PRIMODENEN FROM "
                          "TBLPERSONEL WHERE ")
        + kNotDeleted;
}

QString TLindovaDM::FiyatGorSQL(int BirimID, int StokID, int DepoID)
{
    return withoutIndexHints(TvzVeskoraDataMod::FiyatGorSQL(BirimID, StokID, DepoID));
}

QString TLindovaDM::hizliMenuSQL()
{
    return withoutIndexHints(TvzVeskoraDataMod::hizliMenuSQL());
}

QString TLindovaDM::hourSQL(const QString& column)
{
    return QStringLiteral("EXTRACT(Hour FROM ") + column + QLatin1Char(')');
}

QString TLindovaDM::TERVOOzetSQL(const QDateTime& T1, const QDateTime& T2)
{
    // Firebird wants a FROM in a SELECT. The clause is added at the very end, so the base text
    // must stop where a FROM may follow.
    return TvzVeskoraDataMod::TERVOOzetSQL(T1, T2) + QStringLiteral("\r\n FROM RDB$DATABASE");
}

QString TLindovaDM::SelectBankaSQL()
{
    return withoutIndexHints(TvzVeskoraDataMod::SelectBankaSQL());
}

QString TLindovaDM::SelectDepoSQL()
{
    return withoutIndexHints(TvzVeskoraDataMod::SelectDepoSQL());
}

QString TLindovaDM::SelectKasaSQL()
{
    return withoutIndexHints(TvzVeskoraDataMod::SelectKasaSQL());
}

QString TLindovaDM::selectBirimSQL()
{
    return withoutIndexHints(TvzVeskoraDataMod::selectBirimSQL());
}

QString TLindovaDM::SelectCariSQL(const QString& EID, bool isNot)
{
    // The first row is a fixed customer with KARTNO 0. The conditions added below end up in the
    // second SELECT, so this row is in the answer whatever the filters. Both SELECTs must keep the
    // same columns in the same order.
    QString sql = QStringLiteral("SELECT 0 AS KARTNO, CAST(0 AS SMALLINT) AS ISSEL, 'PEŞİN' AS FIRMAKODU, 'PEŞİN' AS "
                                 "FIRMAADI, 'PEŞİN' AS FIRMAUNVANI, '' AS KOD1, '' AS KOD2, '' AS KOD3, '' AS KOD4, '' "
                                 "AS KOD5, ROUND(0.000, 2) AS BAKIYE, '' AS TELEFON FROM RDB$DATABASE UNION ALL SELECT "
                                 "KARTNO, CAST(0 AS SMALLINT) AS ISSEL, FIRMAKODU, FIRMAADI, FIRMAUNVANI, KOD1, KOD2, "
                                 "KOD3, KOD4, KOD5, ROUND(BAKIYE, 2) AS BAKIYE, TELEFON1 FROM TBLCARI WHERE ")
        + kNotDeleted;
    if (!EID.isEmpty())
        sql += (isNot ? QStringLiteral(" AND KARTNO NOT IN(") : QStringLiteral(" AND KARTNO IN(")) + checkedKeyList(EID)
            + QStringLiteral(")");
    const QString column = columnAt(kCariColumns, FCarifilterField);
    // COALESCE lets a customer with NULL in the column match an empty filter value.
    if (!FTumCariler && !column.isEmpty())
        sql += QStringLiteral(" AND COALESCE(") + column + QStringLiteral(", '') = ") + quoted(FCariFilterFldValue);
    return sql;
}

QString TLindovaDM::SelectPersonelSQL()
{
    return QStringLiteral("SELECT KARTNO, AD || ' ' || SOYAD AS ADSOYAD FROM TBLPERSONEL WHERE ") + kNotDeleted;
}

QString TLindovaDM::SubeUserNamesSQL(const QString& SAdi)
{
    QString sql = QStringLiteral("SELECT KARTNO AS ID, KULLANICIADI AS USERNAME, PASSWORD AS PASS, AD || ' ' || SOYAD "
                                 "AS FULLNAME FROM TBLPERSONEL P WHERE COALESCE(P.DELETED, 0) = 0");
    // A branch name may fit several rows, which IN accepts; without a name the users of all
    // branches are listed.
    if (!SAdi.isEmpty())
        sql += QStringLiteral(" AND SUBEID IN (SELECT ID FROM TBLSUBELER WHERE SUBEADI = ") + quoted(SAdi)
            + QStringLiteral(")");
    return sql;
}

} // namespace vz

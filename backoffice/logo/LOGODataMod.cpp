/*
 * Connects to the ERP's SQL Server database and supplies what the look-up and posting code builds
 * on: table names, literals, document numbers, batch pieces and the running of a batch.
 * ConnectToDB or setFirmaDonem has to set FFirma and FDonem first, because FirmTable and
 * PeriodTable put both into the names they return. Reads pass through OpenRows and FirstValue to
 * FSqlPort, which can be replaced. Postings take another path: RunPostingBatch writes the batch to
 * a trail file, executes it, and on an error leaves a second trail before the error goes on to the
 * caller.
 */
#include "backoffice/logo/LOGODataMod.h"

#include "backoffice/PostingSupport.h"
#include "backoffice/SqlText.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/IniFile.h"
#include "data/NumberFormat.h"
#include "data/SqlTrail.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <array>

namespace vz {

using sqltext::checkedKey;
using sqltext::quoted;

namespace {

// ERP columns by which the list filters of the settings file are completed, by [..FILTRE] FIELD.
constexpr std::array<const char*, 14> kCariFilterColumns = { "CODE", "DEFINITION_", "DEFINITION_", "SPECODE", "SPECODE",
    "SPECODE2", "SPECODE3", "SPECODE4", "SPECODE5", "SPECODE", "SPECODE2", "SPECODE", "CITY", "SPECODE" };
// The position is the FIELD number, so the repeats count: fields 2, 3 and 4 all use SPECODE, and
// dropping one would shift the columns of the later fields.
constexpr std::array<const char*, 9> kStokFilterColumns
    = { "CODE", "NAME", "SPECODE", "SPECODE", "SPECODE", "SPECODE2", "SPECODE3", "SPECODE4", "SPECODE5" };
constexpr std::array<const char*, 7> kBankaFilterColumns
    = { "CODE", "DEFINITION_", "SPECODE", "SPECODE", "SPECODE", "SPECODE", "SPECODE" };

// An index outside the table names no column: the filter then stays as it was read.
template <std::size_t N> QString columnAt(const std::array<const char*, N>& columns, int index)
{
    // The range test has to come before at(), which throws for an index outside the table; here
    // index 9 of a nine-entry table gives an empty text instead.
    return index >= 0 && index < static_cast<int>(N) ? QString::fromLatin1(columns.at(std::size_t(index))) : QString();
}

void completeFilter(QString& filter, const QString& column)
{
    // The settings hold only the operator and value, so LIKE 'A%' with column CODE becomes CODE
    // LIKE 'A%'. With either part empty the filter is left alone.
    if (!filter.isEmpty() && !column.isEmpty())
        filter = column + QLatin1Char(' ') + filter;
}

} // namespace

TvzLOGODataMod::TvzLOGODataMod(QObject* owner)
    : TvzUniversalDataMod(owner)
    , FSqlPort(MakeConnectionPort(*this))
{
}

TvzLOGODataMod::~TvzLOGODataMod() = default;

void TvzLOGODataMod::setSqlPort(std::unique_ptr<TVeskoraSqlPort> port)
{
    // A null port brings back the connection's own one, so FSqlPort is never left empty for
    // OpenRows.
    FSqlPort = port ? std::move(port) : MakeConnectionPort(*this);
}

TSqlRows TvzLOGODataMod::OpenRows(const QString& sql)
{
    return FSqlPort->rows(sql);
}

QVariant TvzLOGODataMod::FirstValue(const QString& sql, const QVariant& def)
{
    // An aggregate such as MAX over an empty table still answers one row holding NULL, so both the
    // row test and the NULL test are needed to reach the default.
    const TSqlRows rows = OpenRows(sql);
    if (rows.isEmpty() || rows.Rows.first().isEmpty())
        return def;
    const QVariant value = rows.Rows.first().first();
    return value.isNull() ? def : value;
}

// ---- Connection, firm and period -------------------------------------------------------------------------

void TvzLOGODataMod::ReadSettings(IniFile&) { }

void TvzLOGODataMod::ConnectToDB()
{
    // The module numbers and the flags from VESKORA.DAT are set before the first possible return,
    // so they hold even when no database is configured.
    FSatisModulID = 2;
    FTahsilatModulID = 9;
    {
        IniFile ini(FExeDir + QStringLiteral("VESKORA.DAT"));
        // Only the value 1 turns a flag on; a missing key reads as 0 and leaves it off.
        FLogoGO2 = ini.readInteger(QStringLiteral("DATABASE"), QStringLiteral("LOGOGO2"), 0) == 1;
        FAutoBelgeNo = ini.readInteger(QStringLiteral("DATABASE"), QStringLiteral("BELGENO"), 0) == 1;
    }
    // Closing comes before the name test, so an emptied database name leaves the port closed, with
    // the firm and period as they were.
    FSqlPort->close();
    if (FDatabaseName.isEmpty())
        return;
    // MARS lets one connection keep several result sets open at once.
    FSqlPort->open({ QStringLiteral("DriverID=MSSQL"), QStringLiteral("Database=") + FDatabaseName,
        QStringLiteral("user_Name=") + FUser, QStringLiteral("password=") + FPassword,
        QStringLiteral("Server=") + FServer, QStringLiteral("MARS=yes") });

    // Cleared before the look-up, so that a failed one cannot leave the numbers of the previous
    // firm in the table names.
    FFirma.clear();
    FDonem.clear();
    if (!FFirmaAdi.trimmed().isEmpty()) {
        // The period name is a year; the firm's period of that year is the earliest one that begins on
        // or after its first day, so every period of the firm can be chosen, not only the latest.
        const QString sql = QStringLiteral("Set DateFormat DMY  Declare @Firma VarChar(256), @Donem VarChar(8), "
                                           "@FirmaID Int, @DonemID Int  Set @Firma = ")
            + quoted(FFirmaAdi) + QStringLiteral(" Set @Donem = ") + quoted(FDonemAdi)
            + QStringLiteral(" Set @FirmaID = (Select NR From L_CAPIFIRM WHERE NAME = @Firma)  Set @DonemID = (Select "
                             "TOP 1 NR From L_CAPIPERIOD WHERE FIRMNR = @FirmaID AND BEGDATE >= '01.01.' + @Donem "
                             "ORDER BY BEGDATE)  Select @Firma As FIRMA, @Donem AS DONEM, @FirmaID AS FIRMAID, "
                             "@DonemID AS DONEMID");
        const TSqlRows rows = OpenRows(sql);
        // Both numbers become part of every table name.
        auto number = [&rows](const char* column) {
            // NULL means that no such firm or period was found and passes on as an empty text; a
            // value that is not a whole number stops the connection with an error.
            const QVariant value = rows.value(0, QLatin1String(column));
            bool ok = false;
            value.toString().toLongLong(&ok);
            if (!value.isNull() && !ok)
                throw Error(QStringLiteral("LOGO firma ve dönem numarası tam sayı değil: '%1'.").arg(value.toString()));
            return value.isNull() ? QString() : value.toString();
        };
        FFirma = ZeroPadText(number("FIRMAID"), 3);
        FDonem = ZeroPadText(number("DONEMID"), 2);
    }
    // Without a firm name both texts are still empty here and each becomes a single 0.
    if (FFirma.size() < 2)
        FFirma.prepend(QLatin1Char('0'));
    if (FDonem.size() < 2)
        FDonem.prepend(QLatin1Char('0'));

    // This turns each filter into a whole condition, which StartSendSQL relies on when it appends
    // the filters after AND.
    completeFilter(FReadCariFilter, columnAt(kCariFilterColumns, FReadCariField));
    completeFilter(FReadStokFilter, columnAt(kStokFilterColumns, FReadStokField));
    completeFilter(FReadBankaFilter, columnAt(kBankaFilterColumns, FReadBankaField));

    // ARITHABORT belongs to the session, so a new connection needs the statement again.
    std::unique_ptr<db::Query> q = CreateQ();
    q->SetSQL(QStringLiteral("SET ARITHABORT ON"));
    RunStatement(*q, false);
}

QString TvzLOGODataMod::GetTablePrefix(bool addDonem, bool addFirmaPrefix)
{
    // For firm 009 and period 01 the result is 009 with neither flag, 009_01 with addDonem, and
    // LG_009_01_ with both.
    QString prefix = FFirma;
    if (addDonem)
        prefix += QLatin1Char('_') + FDonem;
    if (addFirmaPrefix)
        prefix = QStringLiteral("LG_") + prefix + QLatin1Char('_');
    return prefix;
}

void TvzLOGODataMod::setFirmaDonem(const QVariant& firma, const QVariant& donem)
{
    // Both become part of every table name: only integers are taken.
    bool okF = false;
    bool okD = false;
    const qint64 f = firma.toLongLong(&okF);
    const qint64 d = donem.toLongLong(&okD);
    if (!okF || !okD || f < 0 || d < 0)
        throw Error(QStringLiteral("Firma ve dönem numarası tam sayı olmalı (firma: %1, dönem: %2).")
                        .arg(firma.toString(), donem.toString()));
    // Stored only after both values have passed, so a refused call keeps the earlier pair
    // together.
    FFirma = ZeroPadNumber(3, f);
    FDonem = ZeroPadNumber(2, d);
}

QString TvzLOGODataMod::firmaNameSQL()
{
    return QStringLiteral("Select NR AS ID, NAME AS FIRMAADI from L_CAPIFIRM");
}

QString TvzLOGODataMod::firmaNamesSQL()
{
    return firmaNameSQL();
}

QString TvzLOGODataMod::donemNamesSQL()
{
    // Style 104 writes dates as dd.mm.yyyy, so the period's name is its first and last day in that
    // form, joined by a dash.
    return QStringLiteral("Select   NR AS ID, FIRMNR AS FIRMANO, Convert(VarChar, BEGDATE, 104) + ' - ' + "
                          "Convert(VarChar, ENDDATE, 104) AS DONEMADI  from L_CAPIPERIOD");
}

QString TvzLOGODataMod::getFirmaName(const QVariant& ID)
{
    // The key stands unquoted in the statement, which is why it goes through checkedKey; a firm
    // that is not found gets the fixed text below as its name.
    return FirstValue(QStringLiteral("Select NAME From L_CAPIFIRM WHERE NR = ") + checkedKey(ID.toString()),
        QStringLiteral("BİLİNMİUOR"))
        .toString();
}

int TvzLOGODataMod::GunSOnuToModul(int G)
{
    static constexpr std::array<int, 10> modules = { 2, 4, 157, 3, 3, 158, 6, 7, 9, 9996 };
    // G counts from 1 while the array counts from 0: 1 gives 2, 3 gives 157, 10 gives 9996, and a
    // value outside 1 to 10 gives -1.
    return G >= 1 && G <= 10 ? modules.at(std::size_t(G - 1)) : -1;
}

QString TvzLOGODataMod::YeniSatisBelgeNo()
{
    // Proposes no number; NumberDocument treats an empty one as a request to generate it.
    return QString();
}

QString TvzLOGODataMod::YeniAlisBelgeNo()
{
    return QString();
}

QString TvzLOGODataMod::YeniSatisIadeBelgeNo()
{
    return QString();
}

QString TvzLOGODataMod::YeniCariGirisBelgeNo()
{
    return QString();
}

int TvzLOGODataMod::SonBelgeKartNo(int modNo, double)
{
    QString table;
    if (modNo == 12)
        table = PeriodTable(QStringLiteral("INVOICE"));
    else if (modNo == 9)
        table = PeriodTable(QStringLiteral("KSLINES"));
    else
        return -1;
    // The answer -1 thus has two sources: a module other than 12 and 9, and a table that has no
    // rows yet.
    return FirstValue(QStringLiteral("SELECT MAX(LOGICALREF) FROM ") + table, -1).toInt();
}

// ---- Table names, literals and pieces of a batch ------------------------------------------------------

QString TvzLOGODataMod::FirmTable(const QString& table) const
{
    return QStringLiteral("LG_") + FFirma + QLatin1Char('_') + table;
}

QString TvzLOGODataMod::PeriodTable(const QString& table) const
{
    return QStringLiteral("LG_") + FFirma + QLatin1Char('_') + FDonem + QLatin1Char('_') + table;
}

QString TvzLOGODataMod::Amount(double value)
{
    return FormatFloat(QStringLiteral("#,#0.##0"), value, FixedFormat());
}

QString TvzLOGODataMod::Quantity(double value)
{
    return FormatFloat(QStringLiteral("#,#0.######0"), value, FixedFormat());
}

QString TvzLOGODataMod::DateLiteral(bool withTime, const QDateTime& value)
{
    return DmyDateLiteral(withTime, value);
}

QString TvzLOGODataMod::NextRefSQL(const QString& table)
{
    // The batch must have declared @LR. A highest key of 41 gives 42, and an empty table gives 1.
    return QStringLiteral("Set @LR = ISNULL((SELECT MAX(LOGICALREF) FROM ") + table + QStringLiteral("), 0) + 1");
}

QStringList TvzLOGODataMod::TimeAssignments()
{
    // @KayitTarihi must be set before these lines, and @Time must stay last because it uses the
    // other three. 10:30:15 packs to 167772160 + 1966080 + 3840 = 169742080.
    return { QStringLiteral("Set @Saat = DATEPART(HOUR, @KayitTarihi)"),
        QStringLiteral("Set @Dakika = DATEPART(MINUTE, @KayitTarihi)"),
        QStringLiteral("Set @Saniye = DATEPART(SECOND, @KayitTarihi)"),
        QStringLiteral("Set @Time = (@Saat * 256 * 256 * 256) + (@Dakika * 256 * 256) + (@Saniye * 256)") };
}

QString TvzLOGODataMod::NumberDocument(QString& BelgeNo, const QString& table)
{
    // The document's own number is returned trimmed, and BelgeNo itself is not changed. With
    // FAutoBelgeNo on, that number serves only as the template below.
    if (!FAutoBelgeNo && !BelgeNo.trimmed().isEmpty())
        return BelgeNo.trimmed();
    const QString templ = BelgeNo.isEmpty() ? QStringLiteral("VZ00000000") : BelgeNo;
    // Only numbers that start with the prefix and two zeros are searched, and the serial is read
    // from the third character: VZ0000000041 counts as 41, so the query answers 42.
    const QString P = templ.left(2);
    // The prefix comes from the stream: it goes into the text as a quoted literal.
    const QString sql = QStringLiteral("SELECT ISNULL((Select ISNULL((Select MAX(CAST(SUBSTRING(FICHENO, 3, "
                                       "DATALENGTH(FICHENO) - 1) AS DECIMAL)) from ")
        + table + QStringLiteral(" WHERE FICHENO LIKE ") + QuotedStr(P + QStringLiteral("00%"))
        + QStringLiteral("), 0)), 0) + 1");
    const QVariant n = FirstValue(sql, QStringLiteral("1"));
    // The server answers a DECIMAL; its text never carries a fraction or an exponent here.
    const QString N = n.typeId() == QMetaType::QString ? n.toString() : QString::number(n.toLongLong());
    // The zeros are counted from the whole template, prefix included: ten characters less the two
    // of 42 give eight zeros, hence VZ0000000042. A serial longer than the template simply gets
    // none.
    const QString number = P + QString(qMax(0, int(templ.size() - N.size())), QLatin1Char('0')) + N;
    BelgeNo = number;
    return number;
}

QString TvzLOGODataMod::InsertRow(
    const logo::TRowLayout& layout, const QString& table, const logo::TRowValues& values) const
{
    return logo::insertSQL(layout, table, FLogoGO2, values);
}

// ---- Running a posting ---------------------------------------------------------------------------------

void TvzLOGODataMod::RunPostingBatch(const QStringList& batch, int PersonelID, const QString& suffix)
{
    try {
        // The trail is written first, so the text of a batch is on disk before the server sees it,
        // and a batch whose trail cannot be saved is not run.
        saveTrailText(getSaveFileName(QString::number(PersonelID), false) + suffix, batch.join(posting::kCRLF));
        ExecuteBatch(batch);
    } catch (const Error& e) {
        SaveFailedPosting(batch, e.Message(), PersonelID, suffix);
        // Rethrows the original error, which still holds because SaveFailedPosting swallows its
        // own Error exceptions.
        throw;
    }
}

void TvzLOGODataMod::SaveFailedPosting(
    const QStringList& batch, const QString& message, int PersonelID, const QString& suffix)
{
    // A copy that cannot be written (a full disk most often) must not take the place of the posting's own
    // error: it goes to the log, as far as the log can be written.
    try {
        saveTrailText(getSaveFileName(QString::number(PersonelID), true) + suffix,
            failedBatchText(batch.join(posting::kCRLF), message, QDateTime::currentDateTime()));
    } catch (const Error& e) {
        try {
            addLog(e.Message());
        } catch (const Error&) {
        }
    }
}

bool TvzLOGODataMod::IsDuplicatePosting(
    int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo, int Istiyor)
{
    if (!FCheckBelge)
        return false;
    // Saving and both checks share this one format, down to the milliseconds (zzz; nn are the
    // minutes), so that a recorded event can be found again by its time.
    static const QString format = QStringLiteral("dd.mm.yyyy hh:nn:ss:zzz");
    // This first check, with true as its last argument, decides only whether the event gets
    // recorded. The answer to the caller comes from the second check, made with false.
    if (!checkVZDataExist(modul, personel, Cari, Tarih, Tutar, BelgeNo, true, format, true))
        saveVZData(modul, personel, Cari, Tarih, Tutar, Istiyor, true, format);
    return checkVZDataExist(modul, personel, Cari, Tarih, Tutar, BelgeNo, true, format, false);
}

} // namespace vz

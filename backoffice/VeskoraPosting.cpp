// Numbering, reservations and the postings of the own back office: a document, a collection, a cash-box
// entry, a depot or stock movement and an incoming transfer each become one SQL Server batch, kept as a
// trail file and run as one unit.
#include "backoffice/DocumentStreams.h"
#include "backoffice/PostingSupport.h"
#include "backoffice/SqlText.h"
#include "backoffice/VeskoraDataMod.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/MobileEvents.h"
#include "data/NumberFormat.h"
#include "data/SqlTrail.h"
#include "data/db/Query.h"

#include <QIODevice>
#include <QMutexLocker>

#include <cmath>

namespace vz {

using namespace posting;

using sqltext::quoted;

namespace {

// The moment format of the mobile-event rows that postings leave.
const QString kVZDateFormat = QStringLiteral("dd.mm.yyyy hh:nn:ss:zzz");

// Gives the day only, as a day-first literal. SQL Server reads it rightly only under the
// day-month-year order, so whatever statement it goes into must carry SET DATEFORMAT DMY itself,
// as the batches here and the single cash-box statement do.
QString dateLit(double days)
{
    return DmyDateLiteral(false, when(days));
}

// The same day-first literal with the time of day kept, for recording moments. checkVZBelgeExist
// compares KAYITTARIHI to the second, so a moment written through dateLit would lose the part that
// tells two documents of one day apart.
QString dateTimeLit(double days)
{
    return DmyDateLiteral(true, when(days));
}

// The process's short date format puts the day first; the batches set the day-month-year order.
QString shortDateLit(double days)
{
    return DmyDateLiteral(false, when(days));
}

// A unit factor of 0 would divide by zero; it counts as no factor at all.
double factorOf(const QVariant& value)
{
    const double factor = value.isNull() ? 1.0 : value.toDouble();
    return factor == 0.0 ? 1.0 : factor;
}

// The next free portfolio number of a table: "B" and 8 digits. Portfolio numbers that are empty, not
// numeric or too long for an integer are passed over, so one odd row never stops later collections.
QStringList portfoyNoLines(const QString& table)
{
    // With B00000041 as the highest number, SUBSTRING gives 00000041, the cast 41, and @PN becomes
    // 42; the second line pads it with six zeros to B00000042. An empty table gives NULL, which
    // COALESCE turns into 0, so the first number is B00000001. The CASE tests length and digits
    // before the CAST, which would otherwise stop the batch on a text. The batch must declare @PN
    // and @PortfoyNo.
    return { QStringLiteral("SET @PN = COALESCE((SELECT MAX(CASE WHEN LEN(PORTFOYNO) BETWEEN 2 AND 10 AND "
                            "SUBSTRING(PORTFOYNO, 2, 9) NOT LIKE '%[^0-9]%' THEN CAST(SUBSTRING(PORTFOYNO, 2, "
                            "LEN(PORTFOYNO) - 1) AS INT) END) FROM ")
            + table + QStringLiteral("), 0) + 1"),
        QStringLiteral(
            "SET @PortfoyNo = 'B' + REPLICATE('0', 8 - LEN(CAST(@PN As nVarChar))) + Cast(@PN As nVarChar)") };
}

// The tail expression of the self-numbering batches: the number behind the prefix held in @BelgeNo.
const QString kBelgeNoTail = QStringLiteral("  COALESCE(MAX(CAST(COALESCE(RIGHT(COALESCE(BELGENO, '0'), LEN(BELGENO) - "
                                            "LEN(@BelgeNo)), 0) AS INTEGER)), 0) + 1 AS ID");

// The batch lines that number a collection or transfer when its stream brings no number: the module's
// prefix ("B" when missing or empty) and the next number behind it, 8 digits.
QStringList selfNumberLines(int modul, const QString& table, bool withReservations)
{
    // The inner COALESCE covers a row without a prefix, the outer one a missing row, and the IF an
    // empty text. With prefix B and B00000017 as the highest number, @KartNo becomes 18 and
    // @BelgeNo B00000018. @KartNo is only borrowed as a counter here, so a caller must set it to
    // the card number after these lines, not before; otherwise the document would be stored under
    // its document number.
    QStringList lines { QStringLiteral("SET @BelgeNo = COALESCE((Select COALESCE(BASLIK, 'B') from TBLBELGEBASLIKLARI "
                                       "WHERE MODULID = ")
            + num(modul) + QStringLiteral("), 'B')"),
        QString(), QStringLiteral("IF @BelgeNo = '' SET @BelgeNo = 'B'"), QStringLiteral("SET @BNS = @BelgeNo + '%'"),
        QStringLiteral("SET @KartNo = ("), QStringLiteral("  SELECT MAX(ID) FROM("), QStringLiteral("Select"),
        kBelgeNoTail, QStringLiteral("FROM ") + table, QStringLiteral("WHERE BELGENO LIKE @BNS") };
    // Reservations are shared by the modules, hence the MODULID condition. Each half of the union
    // already adds 1 to its own highest number, and the MAX around them takes the greater, so an
    // empty half, which gives 1, does no harm.
    if (withReservations)
        lines << QStringLiteral("UNION ALL") << QStringLiteral("Select") << kBelgeNoTail
              << QStringLiteral("FROM IDRESERV")
              << QStringLiteral("WHERE BELGENO LIKE @BNS AND MODULID = ") + num(modul);
    lines << QStringLiteral(") AS A)")
          << QStringLiteral("SET @BelgeNo = @BelgeNo + REPLICATE('0', 8 - LEN(CAST(@KartNo As nVarChar))) + "
                            "Cast(@Kartno As nVarChar)");
    return lines;
}

// The balance is summed afresh from CARIDOKUM instead of adding the posted amount, so running it
// twice gives the same result. It needs @CariID set and belongs at the end of the batch, after the
// inserts. An account without rows in CARIDOKUM gets NULL, because SUM over no rows is NULL.
QString cariBakiyeSQL()
{
    return QStringLiteral("UPDATE TBLCARI SET BAKIYE = (Select SUM(CARIBORC) - SUM(CARIALACAK) From CARIDOKUM WHERE "
                          "CARIID = @CariID), TLBAKIYE= (Select SUM(TLBORC) - SUM(TLALACAK) From CARIDOKUM WHERE "
                          "CARIID = @CariID)  WHERE KARTNO = @CariID");
}

// One row of TBLCARIGIRISDETAY.
QStringList detayLines(int islem, const QString& portfoyNo, const QString& aciklama, const QString& vade, double tutar,
    int sira, const QString& prim)
{
    // The portfolio number, description, due date and commission arrive as finished SQL, such as a
    // literal, a variable or a subquery, and are put in as they are, so the caller quotes them.
    // The row hangs on its header through @KartNo, which the batch must have set by then. Currency
    // 0 and rate 1 are fixed.
    return { QStringLiteral("INSERT INTO TBLCARIGIRISDETAY("),
        QStringLiteral("  BASLIKID, ISLEM, PORTFOYNO, ACIKLAMA, VADE, TUTAR, DOVIZID, KUR, SIRANO, PRIM)"),
        QStringLiteral("SELECT "),
        QStringLiteral("  @KartNo, ") + num(islem) + QStringLiteral(", ") + portfoyNo + QStringLiteral(", ") + aciklama
            + QStringLiteral(", ") + vade + QStringLiteral(", ") + sqlNum(tutar) + QStringLiteral(", 0, 1, ")
            + num(sira) + QStringLiteral(", ") + prim };
}

} // namespace

// ---- Kinds, reservations and numbers ---------------------------------------------------------------------

TvzVeskoraDataMod::TFaturaKind TvzVeskoraDataMod::FaturaKind(TFaturaTip tip)
{
    // The infix names both tables of a kind: SATFAT leads to TBLSATFATBASLIK for the header and
    // TBLSATFATHAREKET for the lines. The module number selects the reservations, and
    // checkVZBelgeExist maps it back to the same header table, so a new kind needs an entry there
    // too; without one its documents would never be recognised as duplicates.
    TFaturaKind k;
    switch (tip) {
    case ftAlis:
        k = { QStringLiteral("ALFAT"), 13, true, false, false, false };
        break;
    // A stock issue is posted as a sales invoice: same tables, same module 12, same card numbers
    // and the same follow-up updates.
    case ftSatis:
    case ftStokCikis:
        k = { QStringLiteral("SATFAT"), 12, false, true, false, true };
        break;
    case ftAlisIade:
        k = { QStringLiteral("ALFATIADE"), 15, false, false, false, false };
        break;
    case ftSatisIade:
        k = { QStringLiteral("SATFATIADE"), 14, false, false, false, false };
        break;
    case ftAlisIrsaliye:
        k = { QStringLiteral("ALIRS"), 73, true, false, true, false };
        break;
    case ftSatisIrsaliye:
        k = { QStringLiteral("SATIRS"), 72, false, true, true, true };
        break;
    case ftAlinanSiparis:
        k = { QStringLiteral("ALSIP"), 43, false, false, false, false };
        break;
    case ftVerilenSiparis:
        k = { QStringLiteral("VERSIP"), 44, false, false, false, false };
        break;
    default:
        // ReadFatura asks for the kind before it reserves a card number, so a type refused here
        // leaves no reservation behind.
        throw Error(QStringLiteral("Bu belge türü arka ofise işlenemez (tür %1). Belgeyi fatura, irsaliye, sipariş "
                                   "veya stok çıkışı olarak kaydedin.")
                        .arg(static_cast<int>(tip)));
    }
    return k;
}

// Takes the higher of two maxima and adds 1: with 120 as the highest reservation of the module and
// 118 as the highest row in the table, the result is 121. Looking at the table alone would give
// out 119 again while another posting still holds it. This only works the number out; Reserve
// writes the row that holds it.
int TvzVeskoraDataMod::ReserveKartNo(
    const QString& KeyField, const QString& ReserveTable, const QString& TableName, int ModulID)
{
    const TSqlRows rows = OpenRows(QStringLiteral("Select  (Select Coalesce(MAX(") + KeyField
        + QStringLiteral("), 0) From ") + ReserveTable + QStringLiteral(" WHERE MODULID = ") + num(ModulID)
        + QStringLiteral(") AS K1,   (Select Coalesce(MAX(") + KeyField + QStringLiteral("), 0) From ") + TableName
        + QStringLiteral(") AS K2"));
    if (rows.isEmpty())
        return 1;
    const qint64 k1 = rows.value(0, QStringLiteral("K1")).toLongLong();
    const qint64 k2 = rows.value(0, QStringLiteral("K2")).toLongLong();
    return static_cast<int>(qMax(k1, k2) + 1);
}

namespace {
// Runs one statement on a query of its own; a reservation that cannot be written or removed only
// makes later numbers skip one, so its error is not raised.
template <class Run> void runIgnoringErrors(QRecursiveMutex& lock, Run run)
{
    // The mutex is recursive, so a thread that already holds the connection lock can come through
    // here again without blocking itself. Only exceptions derived from std::exception are
    // swallowed; the caller gets no sign that the statement failed.
    QMutexLocker locker(&lock);
    try {
        run();
    } catch (const std::exception&) {
    }
}
} // namespace

// Table and column names are joined into the statement as they are, so they must be fixed names
// from the code and never text from a document.
void TvzVeskoraDataMod::SaveReservation(
    const QString& KeyField, const QString& ModulField, const QString& ReserveTable, int Number, int ModulID)
{
    const QString sql = QStringLiteral("INSERT INTO ") + ReserveTable + '(' + KeyField + ',' + ModulField
        + QStringLiteral(") VALUES(") + num(Number) + ',' + num(ModulID) + ')';
    runIgnoringErrors(connectionLock(), [&] {
        std::unique_ptr<db::Query> q = CreateQ();
        q->SetSQL(sql);
        RunStatement(*q, false);
    });
}

// The module belongs in the condition because different modules may hold the same number at the
// same time. Removing a reservation that is already gone matches no row and changes nothing.
void TvzVeskoraDataMod::ReleaseReservation(
    const QString& KeyField, const QString& ModulField, const QString& ReserveTable, int Number, int ModulID)
{
    const QString sql = QStringLiteral("DELETE FROM ") + ReserveTable + QStringLiteral(" WHERE ") + KeyField
        + QStringLiteral(" = ") + num(Number) + QStringLiteral(" AND ") + ModulField + QStringLiteral(" = ")
        + num(ModulID);
    runIgnoringErrors(connectionLock(), [&] {
        std::unique_ptr<db::Query> q = CreateQ();
        q->SetSQL(sql);
        RunStatement(*q, false);
    });
}

// Works out the next card number and, unless the case below applies, makes it visible to others
// with a row in IDRESERV. Whoever calls this must end the reservation on each way out:
// RunPostingBatch does so after success, while the duplicate branch and the catch block of each
// posting do it themselves.
TvzVeskoraDataMod::TReservation TvzVeskoraDataMod::Reserve(const QString& TableName, int ModulID)
{
    TReservation r;
    r.ModulID = ModulID;
    r.KartNo = ReserveKartNo(QStringLiteral("KARTNO"), QStringLiteral("IDRESERV"), TableName, ModulID);
    // Inside a transaction its caller holds, with the posting lock held, a reservation row would be seen by
    // no other program before the commit that removes it again: the number is taken without one.
    r.Unseen = callerTransaction() && PostingsLocked() && !OnExecuteSQL();
    // A handler for batches rules the shortcut out: RunPostingBatch would hand the batch over to
    // be run later, and until then only a row in IDRESERV tells other postings that the number is
    // taken.
    if (!r.Unseen)
        SaveReservation(
            QStringLiteral("KARTNO"), QStringLiteral("MODULID"), QStringLiteral("IDRESERV"), r.KartNo, ModulID);
    return r;
}

void TvzVeskoraDataMod::Release(const TReservation& R)
{
    // No row was written for such a number, so there is nothing to delete.
    if (R.Unseen)
        return;
    ReleaseReservation(
        QStringLiteral("KARTNO"), QStringLiteral("MODULID"), QStringLiteral("IDRESERV"), R.KartNo, R.ModulID);
}

// The same delete as in Release, but as text, so that it can travel inside a handed-over batch and
// take effect together with the document.
QString TvzVeskoraDataMod::ReleaseReservationSQL(const TReservation& R)
{
    return QStringLiteral("DELETE FROM IDRESERV WHERE KARTNO = ") + num(R.KartNo) + QStringLiteral(" AND MODULID = ")
        + num(R.ModulID);
}

// An empty result means that the module's documents are not numbered here, and the callers treat
// it differently: YeniBelgeNo raises an error, SonBelgeKartNo answers -1. The table names must
// agree with the infixes in FaturaKind.
QString TvzVeskoraDataMod::BelgeTable(int ModulID)
{
    switch (ModulID) {
    case 9:
        return QStringLiteral("TBLCARIGIRIS");
    case 12:
        return QStringLiteral("TBLSATFATBASLIK");
    case 13:
        return QStringLiteral("TBLALFATBASLIK");
    case 14:
        return QStringLiteral("TBLSATFATIADEBASLIK");
    case 15:
        return QStringLiteral("TBLALFATIADEBASLIK");
    default:
        return QString();
    }
}

// A missing row and a NULL prefix both give B. An empty prefix comes back empty, and YeniBelgeNo
// replaces it.
QString TvzVeskoraDataMod::YeniBelgeNoPrefixSQL(int ModulID)
{
    return QStringLiteral("SELECT COALESCE((Select COALESCE(BASLIK, 'B') from TBLBELGEBASLIKLARI WHERE MODULID = ")
        + num(ModulID) + QStringLiteral("), 'B') AS BASLIK");
}

// Takes the next number from the table and from the module's reservations and returns the greater.
// With P = B, B0000041 in the table and B0000043 reserved, the two halves give 42 and 44, so the
// answer is 44. When neither has a matching number, both give 1.
QString TvzVeskoraDataMod::YeniBelgeNoSQL(const QString& Table, const QString& P, int ModulID)
{
    // Every number behind the prefix counts, also those past P0099999; a number with anything but digits
    // behind the prefix belongs to another series and is passed over.
    const QString tail = QStringLiteral("COALESCE(MAX(CAST(COALESCE(RIGHT(COALESCE(BELGENO, '0'), LEN(BELGENO) - ")
        + num(P.size()) + QStringLiteral("), 0) AS DECIMAL)), 0) + 1");
    // The second pattern is also what keeps the CAST working: with prefix B a number such as
    // BX00012 would match the first LIKE, and X00012 cannot be turned into a DECIMAL.
    const QString match = QStringLiteral("BELGENO LIKE ") + quoted(P + '%') + QStringLiteral(" AND BELGENO NOT LIKE ")
        + quoted(P + QStringLiteral("%[^0-9]%"));
    return QStringLiteral("Select MAX(ID) AS ID FROM(Select ") + tail + QStringLiteral(" AS ID FROM ") + Table
        + QStringLiteral(" WHERE ") + match + QStringLiteral(" UNION ALL  Select COALESCE((Select ") + tail
        + QStringLiteral("  FROM IDRESERV WHERE ") + match + QStringLiteral(" AND MODULID = ") + num(ModulID)
        + QStringLiteral("), 1) ) AS A");
}

// The result is a finished SQL literal with its quotes, not the bare number: B and 42 give
// 'B0000042'. Callers put it straight into a statement and must not quote it again.
QString TvzVeskoraDataMod::FormatBelgeNo(const QString& P, qint64 N)
{
    return quoted(P + ZeroPadNumber(7, N));
}

// Reads the module's prefix, then the next number behind it, and joins both. Only modules 9 and 12
// to 15 have a table for this. Nothing is written, so two calls with no document or reservation
// saved in between return the same number.
QString TvzVeskoraDataMod::YeniBelgeNo(int ModulID)
{
    const QString table = BelgeTable(ModulID);
    if (table.isEmpty())
        throw Error(QStringLiteral("%1 numaralı modülün belgelerine numara verilemiyor. Yalnızca satış, alış, iade ve "
                                   "tahsilat belgeleri numaralanır.")
                        .arg(ModulID));
    QString P = FirstValue(YeniBelgeNoPrefixSQL(ModulID), QString()).toString();
    // The prefix must not be empty from here on: the LIKE pattern would shrink to a bare % and
    // take in the numbers of every series.
    if (P.isEmpty())
        P = QStringLiteral("B");
    // The query returns a DECIMAL, which is read as a double and rounded back to a whole number; a
    // double holds whole numbers exactly up to 2^53, far beyond seven digits.
    const double n = FirstValue(YeniBelgeNoSQL(table, P, ModulID), 1).toDouble();
    return FormatBelgeNo(P, std::llround(n));
}

QString TvzVeskoraDataMod::YeniSatisBelgeNo()
{
    return YeniBelgeNo(12);
}

QString TvzVeskoraDataMod::YeniAlisBelgeNo()
{
    return YeniBelgeNo(13);
}

QString TvzVeskoraDataMod::YeniSatisIadeBelgeNo()
{
    return YeniBelgeNo(14);
}

QString TvzVeskoraDataMod::YeniCariGirisBelgeNo()
{
    return YeniBelgeNo(9);
}

// Finds a document by its amount alone and returns the highest card number among the matches, so
// of two documents with the same total the one with the higher number wins. The result is 0 when
// no amount matches and -1 when the module has no table here. Module 72 is added by hand because
// BelgeTable does not know it.
int TvzVeskoraDataMod::SonBelgeKartNo(int modNo, double Tutar)
{
    const QString table = modNo == 72 ? QStringLiteral("TBLSATIRSBASLIK") : BelgeTable(modNo);
    if (table.isEmpty())
        return -1;
    // The amount enters the statement as text with two decimals, so the column is rounded to two
    // as well; a stored 12.345 would otherwise never equal it.
    const QString amount = FormatFloat(QStringLiteral("#0.#0"), Tutar, FixedFormat());
    return FirstValue(QStringLiteral("SELECT COALESCE(MAX(KARTNO), 0) AS KARTNO FROM ") + table
            + QStringLiteral(" WHERE ROUND(TUTARI, 2) = ") + amount,
        -1)
        .toInt();
}

// The next running number of the day, shared by invoices, delivery notes and held sales. With 14,
// 15 and 12 as today's highest numbers in the three tables the result is 16, and on a day without
// any it starts again at 1. Two of the tables keep the number in the text column OZELKOD5, hence
// the ISNUMERIC filter before the cast.
int TvzVeskoraDataMod::siraNo()
{
    // Held sales keep the time of day in TARIH: the day is compared as a range, which also leaves the
    // date indexes usable.
    const QString today
        = QStringLiteral("TARIH >= CAST(GETDATE() AS DATE) AND TARIH < DATEADD(DAY, 1, CAST(GETDATE() AS DATE))");
    return FirstValue(QStringLiteral("SELECT COALESCE(MAX(SIRANO), 0) + 1 FROM(  Select CAST(OZELKOD5 AS INT) AS "
                                     "SIRANO FROM TBLSATFATBASLIK WHERE ISNUMERIC(OZELKOD5) = 1 AND ")
            + today
            + QStringLiteral("  UNION ALL  Select CAST(OZELKOD5 AS INT) FROM TBLSATIRSBASLIK WHERE ISNUMERIC(OZELKOD5) "
                             "= 1 AND ")
            + today + QStringLiteral("  UNION ALL  Select SIRANO FROM TBLKVRTERVOBASLIK WHERE ") + today
            + QStringLiteral("  ) AS A"),
        1)
        .toInt();
}

// Continues the highest barcode that begins with Baslama. For prefix 27 and a stored 27000415 the
// length expression gives 8 - 2 - 0 = 6, the cast reads one character less, 00041, and the next
// number is 42. The result is padded to seven characters in all, 2700042, so the last character of
// a stored numeric barcode is no part of the counter. A barcode that is not wholly numeric loses
// one character more.
QString TvzVeskoraDataMod::generateFaturaBarkod(const QString& Baslama)
{
    const QString length
        = QStringLiteral("LEN(BARKOD) - LEN(@BASLAMA) - (CASE WHEN ISNUMERIC(BARKOD) = 1 THEN 0 ELSE 1 END)");
    const QString sql = QStringLiteral("Declare @Baslama VarChar(64)  Set @Baslama = ") + quoted(Baslama)
        + QStringLiteral(" Select    MAX(CAST(SUBSTRING(BARKOD, LEN(@Baslama) + 1, ") + length
        + QStringLiteral(" - 1) AS DECIMAL))  From TBLSATFATBASLIK WHERE BARKOD LIKE (@Baslama + '%') AND "
                         "ISNUMERIC(SUBSTRING(BARKOD, LEN(@Baslama) + 1, ")
        + length + QStringLiteral(")) = 1 ");
    // No matching barcode makes MAX return NULL, which counts as 0 here, so the first number of a
    // new prefix is 1.
    const qint64 n = std::llround(FirstValue(sql, 0).toDouble()) + 1;
    return Baslama + ZeroPadNumber(7 - Baslama.size(), n);
}

void TvzVeskoraDataMod::setFaturaBarkod(int K, const QString& B)
{
    ExecQuery(QStringLiteral("UPDATE TBLSATFATBASLIK SET BARKOD = ") + quoted(B) + QStringLiteral(" WHERE KARTNO = ")
            + num(K),
        false);
}

// ---- Duplicates ------------------------------------------------------------------------------------------

bool TvzVeskoraDataMod::checkVZDataExist(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
    const QString& BelgeNo, bool useSQLServer, const QString& uDateFormat, bool checkFromVZData)
{
    // Two different questions share this method: with true it looks for the mobile-event row, with
    // false for the document itself in the back office's own tables. IsDuplicatePosting needs
    // both, one after the other.
    if (!checkFromVZData)
        return checkVZBelgeExist(modul, personel, Cari, Tarih, Tutar, BelgeNo);
    // Read through the module's port like every other look-up of this back office.
    const QString sql
        = CheckVZDataSQL(GetTablePrefix(false, true), modul, personel, Cari, Tarih, Tutar, useSQLServer, uDateFormat);
    return FirstValue(sql, 0).toLongLong() > 0;
}

// A document counts as already posted when a header of the same account and the same recording
// moment exists. Person, amount and number are not compared. Rows marked as deleted are left out,
// so a deleted document can be posted again; a NULL in DELETED counts as not deleted.
bool TvzVeskoraDataMod::checkVZBelgeExist(
    int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo)
{
    Q_UNUSED(personel);
    Q_UNUSED(Tutar);
    Q_UNUSED(BelgeNo);
    QString table;
    switch (modul) {
    case 9:
        table = QStringLiteral("CARIGIRIS");
        break;
    case 12:
        table = QStringLiteral("SATFATBASLIK");
        break;
    case 13:
        table = QStringLiteral("ALFATBASLIK");
        break;
    case 14:
        table = QStringLiteral("SATFATIADEBASLIK");
        break;
    case 15:
        table = QStringLiteral("ALFATIADEBASLIK");
        break;
    case 18:
        table = QStringLiteral("DEPOHAREKETBASLIK");
        break;
    case 43:
        table = QStringLiteral("ALSIPBASLIK");
        break;
    case 44:
        table = QStringLiteral("VERSIPBASLIK");
        break;
    case 70:
        table = QStringLiteral("DEPOKABULBASLIK");
        break;
    case 72:
        table = QStringLiteral("SATIRSBASLIK");
        break;
    case 73:
        table = QStringLiteral("ALIRSBASLIK");
        break;
    case 110:
        table = QStringLiteral("STOKHAREKETBASLIK");
        break;
    // A module without a table here is reported as not posted, so its postings are never held
    // back. Incoming transfers, module 39, are such a case.
    default:
        return false;
    }
    // The stored recording moment carries seconds and is compared to the second, so the moment is
    // given to the second too: a document sent twice matches, two documents a few seconds apart do not.
    const QString sql = QStringLiteral("SET DATEFORMAT DMY  Declare @T DateTime  Set @T = ")
        + DmyDateLiteral(true, Tarih) + QStringLiteral(" SELECT COUNT(*) FROM TBL") + table
        + QStringLiteral(" WHERE  COALESCE(DELETED, 0) = 0 AND  CARIID = ") + num(Cari)
        + QStringLiteral(" AND  CONVERT(VARCHAR, KAYITTARIHI, 120) = CONVERT(VARCHAR, @T, 120)");
    // CONVERT style 120 writes yyyy-mm-dd hh:mi:ss, which drops the milliseconds on both sides:
    // 10:15:07.120 and 10:15:07.900 match, 10:15:08.000 does not.
    return FirstValue(sql, 0).toLongLong() > 0;
}

// First sees to it that the mobile-event row exists, then answers from the document tables. The
// event row alone never makes a duplicate: if it was written but the batch then failed, the
// document is not in its table and can be sent again. With the check switched off neither happens
// and no event row is written.
bool TvzVeskoraDataMod::IsDuplicatePosting(
    int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo, int Istiyor)
{
    if (!FCheckBelge)
        return false;
    if (!checkVZDataExist(modul, personel, Cari, Tarih, Tutar, BelgeNo, true, kVZDateFormat, true))
        saveVZData(modul, personel, Cari, Tarih, Tutar, Istiyor, true, kVZDateFormat);
    return checkVZDataExist(modul, personel, Cari, Tarih, Tutar, BelgeNo, true, kVZDateFormat, false);
}

// ---- Running and keeping a batch -------------------------------------------------------------------------

void TvzVeskoraDataMod::RunPostingBatch(
    const QStringList& batch, int PersonelID, const QString& suffix, const TReservation* R, bool handOver)
{
    // A null R means that the batch finds its own card number and holds no reservation. With
    // handOver false the batch runs at once even when a handler is set.
    const QString path = getSaveFileName(num(PersonelID), false) + suffix;
    if (handOver && FExecuteSQL) {
        // The queue runs the batch later: its reservation goes with it and is removed in the same unit,
        // so no other posting can take the card number before this document holds it.
        QStringList handed = batch;
        // The delete goes at the end of the batch, after the insert of the header, so the number
        // passes from the reservation to the document without a gap.
        if (R)
            handed << QString() << ReleaseReservationSQL(*R);
        saveTrailText(path, handed.join(kCRLF));
        FExecuteSQL(this, handed);
        return;
    }
    // The text is saved before the batch runs, so the trail exists even when the server refuses
    // the batch or the connection breaks.
    saveTrailText(path, batch.join(kCRLF));
    ExecQuery(batch.join(kCRLF), false);
    // Reached only when ExecQuery did not throw; by then the document's own row holds the number
    // and the reservation may go. After a failure the caller's catch block gives the reservation
    // back instead.
    if (R)
        Release(*R);
}

// Meant for the catch block of a posting, before the reservation is released and the error is
// thrown on. The text joins the batch, the error message and the present moment, so the posting
// can be looked at later without the mobile stream.
void TvzVeskoraDataMod::SaveFailedPosting(
    const QStringList& batch, const QString& message, int PersonelID, const QString& suffix, bool newestToo)
{
    const QString text = failedBatchText(batch.join(kCRLF), message, QDateTime::currentDateTime());
    // Every failure is kept under SQL/HATA; VESKORA_HATA.SQL holds only the newest one. A copy that cannot be
    // written (a full disk most often) must not take the place of the posting's own error, nor keep the
    // caller from giving its reservation back: it goes to the log, as far as the log can be written.
    const auto keep = [&](const std::function<QString()>& path) {
        // The path comes as a function and is asked for inside the try, so an Error while the file
        // name is made is caught just like one while the file is written.
        try {
            saveTrailText(path(), text);
        } catch (const Error& e) {
            try {
                addLog(e.Message());
            } catch (const Error&) {
            }
        }
    };
    keep([&] { return getSaveFileName(num(PersonelID), true) + suffix; });
    if (newestToo)
        keep([&] { return FExeDir + QStringLiteral("VESKORA_HATA.SQL"); });
}

// ---- Documents -------------------------------------------------------------------------------------------

QString TvzVeskoraDataMod::PersonelPrimSQL(int PersonelID)
{
    // Returned as a subquery and not as a value: the rate is read when the batch runs, which for a
    // handed-over batch may be later than now.
    return QStringLiteral("(SELECT PRIMORANI FROM TBLPERSONEL WHERE KARTNO = ") + num(PersonelID) + ')';
}

// The result becomes part of column names, as in ALISFIYATI1 or SATF1DTARIH, so it has to be
// clamped to a group that exists. An unknown person and a NULL group both count as group 1.
int TvzVeskoraDataMod::PersonelFiyatGrubu(int PersonelID)
{
    return clampFiyatGrubu(FirstValue(
        QStringLiteral("Select COALESCE(FIATGRUBU, 1) From TBLPERSONEL WHERE KARTNO = ") + num(PersonelID), 1)
                               .toInt());
}

// Rewrites the line in place from its own unit to the stock's main unit. Two boxes at 120, with a
// factor of 12 for the box and 1 for the main unit, become a quantity of 2 * 12 / 1 = 24 at a
// price of 120 * 1 / 12 = 10; both ways the amount is 240.
void TvzVeskoraDataMod::ConvertToAnaBirim(stream::TFaturaHareket& line)
{
    const TSqlRows unit
        = OpenRows(QStringLiteral("SELECT STOKID, CARPAN FROM TBLBIRIMLEREX WHERE KARTNO = ") + num(line.BIRIMID));
    const QVariant stok = unit.value(0, QStringLiteral("STOKID"));
    // When the unit row is missing, the stock number comes from the line itself and the factor
    // counts as 1.
    const qint64 S = stok.isNull() ? line.STOKID : stok.toLongLong();
    const double CU = factorOf(unit.value(0, QStringLiteral("CARPAN")));
    const qint64 M
        = FirstValue(QStringLiteral("SELECT ANABIRIM FROM TBLSTOKLAR WHERE KARTNO = ") + num(S), S).toLongLong();
    const double CM
        = factorOf(FirstValue(QStringLiteral("SELECT CARPAN FROM TBLBIRIMLEREX WHERE KARTNO = ") + num(M), QVariant()));
    // Price and quantity move in opposite directions, so the line's amount stays what it was.
    line.BIRIMID = static_cast<qint32>(M);
    line.FIYATI = line.FIYATI * CM / CU;
    line.MIKTARI = line.MIKTARI * CU / CM;
}

// Looks for a pending order of the same account, stock, colour and pattern; unit and size play no
// part. For sales several orders may match, and the one with the lowest SIPARISID is taken. 0
// means that the line belongs to no order, and that is also what is stored.
int TvzVeskoraDataMod::SiparisReferans(const TFaturaKind& kind, int CariID, const stream::TFaturaHareket& line)
{
    const QString where = QStringLiteral(" S WHERE CARIID = ") + num(CariID) + QStringLiteral(" AND STOKID = ")
        + num(line.STOKID) + QStringLiteral(" AND RENKID = ") + num(line.RENKID) + QStringLiteral(" AND DESENID = ")
        + num(line.DESEN);
    if (kind.Alis)
        return FirstValue(QStringLiteral("Select SIPARISID from BEKLEYENVERILENSIPARIS") + where, 0).toInt();
    if (kind.Satis)
        return FirstValue(QStringLiteral("SELECT COALESCE((Select TOP 1 SIPARISID from BEKLEYENALINANSIPARIS") + where
                + QStringLiteral(" ORDER BY SIPARISID), 0)"),
            0)
            .toInt();
    return 0;
}

// FaturaBaslikValues must give its values in exactly this order. Both lists are broken into the
// same groups of 7, 5, 7, 7 and 5, so each text line here can be held against the one there. The
// optional columns follow at the end under the same conditions and in the same order on both
// sides.
QStringList TvzVeskoraDataMod::FaturaBaslikColumns(const TFaturaKind& kind)
{
    QStringList lines { QStringLiteral("  CARIID, TUTARI, BELGENO, ACIKLAMA, TARIH, ISKONTOTIP, ALTISKONTO1Y,"),
        QStringLiteral("  ALTISKONTO2Y, ALTISKONTO1, ALTISKONTO2, SATIRISKONTOSU, OZELKOD1,"),
        QStringLiteral("  OZELKOD2, OZELKOD3, OZELKOD4, OZELKOD5, DOVIZID, KUR, DEPOID,"),
        QStringLiteral("  PERSONELID, CARIDOVIZTUTARI, KDV, AY, YIL, DELETED, KAYITTARIHI,"),
        QStringLiteral("  KARTNO, VADE, MASRAF, ENTEGRE, OTVTUTARI") };
    if (kind.Irsaliye)
        lines << QStringLiteral("  , FATURALASTI");
    if (kind.Sube)
        lines << QStringLiteral("  , SUBEID");
    return lines;
}

// The partner of FaturaHareketValues, in groups of 8, 7, 7 and 3 columns, with SIPARISID behind
// them for kinds that refer to orders. A column added here without its value there makes the
// server refuse the whole document.
QStringList TvzVeskoraDataMod::FaturaHareketColumns(const TFaturaKind& kind)
{
    QStringList lines { QStringLiteral("  FATURAID, STOKID, BIRIMID, MIKTARI, KDV, KDVTUTARI, ISKONTO1, ISKONTO2,"),
        QStringLiteral("  ISKONTO3, ISKONTO4, FIYATI, DOVIZID, KUR, ISKONTOTOPLAMI, SIRANO,"),
        QStringLiteral("  SERINO, DEPOID, PERSONEL, MALIYET, RENKID, DESEN, BEDENID,"),
        QStringLiteral("  OTVYUZDE, OTVTUTARI, PRIM") };
    if (kind.HasSiparis())
        lines << QStringLiteral("  , SIPARISID");
    return lines;
}

// Neither statement has a WHERE on its outer table, so the totals of every stock and every account
// are computed again, whatever the document touched. They are sums over STOKDURUMU and CARIDOKUM,
// so they must come after the inserts to count the new rows.
QStringList TvzVeskoraDataMod::StokCariToplamSQL()
{
    return { QStringLiteral("Update TBLSTOKLAR SET  GIREN = (Select SUM(GIREN) FROM STOKDURUMU WHERE STOKKARTNO = "
                            "TBLSTOKLAR.KARTNO),  CIKAN = (Select SUM(CIKAN) FROM STOKDURUMU WHERE STOKKARTNO = "
                            "TBLSTOKLAR.KARTNO)"),
        QStringLiteral("UPDATE TBLCARI SET  BAKIYE = (SELECT SUM(CARIBORC - CARIALACAK) FROM CARIDOKUM WHERE CARIID = "
                       "TBLCARI.KARTNO),  TLBAKIYE = (SELECT SUM(TLBORC - TLALACAK) FROM CARIDOKUM WHERE CARIID = "
                       "TBLCARI.KARTNO)") };
}

QString TvzVeskoraDataMod::SQLDateLiteral(bool WithTime, const QDateTime& D) const
{
    return DmyDateLiteral(WithTime, D);
}

// Must run before the line's values and follow-ups are written, since both use the unit, price and
// quantity that the conversion may replace. The two tax fields are cut to 0 below 0.00001, which
// takes away rounding remains such as 0.000004 and also turns a negative value into 0.
void TvzVeskoraDataMod::PrepareFaturaSatir(stream::TFaturaHareket& line)
{
    if (FBirimDonustur)
        ConvertToAnaBirim(line);
    if (line.OTVYUZDE < 0.00001)
        line.OTVYUZDE = 0;
    if (line.OTVTUTARI < 0.00001)
        line.OTVTUTARI = 0;
}

// BelgeNo and KartNo are SQL expressions, here the variables of the batch, and go in unquoted. The
// total is written twice, as TUTARI and as CARIDOVIZTUTARI, which agrees with the fixed currency 0
// and rate 1.
QStringList TvzVeskoraDataMod::FaturaBaslikValues(
    const TFaturaKind& kind, const stream::TFaturaBaslik& h, const QString& BelgeNo, const QString& KartNo) const
{
    QStringList lines { QStringLiteral("  ") + num(h.CARIID) + QStringLiteral(", ") + sqlNum(h.TUTARI)
            + QStringLiteral(", ") + BelgeNo + QStringLiteral(", ") + quoted(h.ACIKLAMA) + QStringLiteral(", ")
            + SQLDateLiteral(false, when(h.TARIH)) + QStringLiteral(", ") + num(h.ISKONTOTIP) + QStringLiteral(", ")
            + sqlNum(h.ALTISKONTO1Y) + ',',
        QStringLiteral("  ") + sqlNum(h.ALTISKONTO2Y) + QStringLiteral(", ") + sqlNum(h.ALTISKONTO1)
            + QStringLiteral(", ") + sqlNum(h.ALTISKONTO2) + QStringLiteral(", ") + sqlNum(h.SATIRISKONTOSU)
            + QStringLiteral(", ") + quoted(h.OZELKOD1) + ',',
        QStringLiteral("  ") + quoted(h.OZELKOD2) + QStringLiteral(", ") + quoted(h.OZELKOD3) + QStringLiteral(", ")
            + quoted(h.OZELKOD4) + QStringLiteral(", ") + quoted(h.OZELKOD5) + QStringLiteral(", 0, 1, ")
            + num(h.DEPOID) + ',',
        QStringLiteral("  ") + num(h.PERSONELID) + QStringLiteral(", ") + sqlNum(h.TUTARI) + QStringLiteral(", ")
            + sqlNum(h.KDV) + QStringLiteral(", ") + num(h.AY) + QStringLiteral(", ") + num(h.YIL)
            + QStringLiteral(", 0, ") + SQLDateLiteral(true, when(h.KAYITTARIHI)) + ',',
        QStringLiteral("  ") + KartNo + QStringLiteral(", ") + SQLDateLiteral(false, when(h.VADE))
            + QStringLiteral(", 0, 0, ") + sqlNum(h.OTVTUTARI) };
    if (kind.Irsaliye)
        lines << QStringLiteral("  , 0");
    if (kind.Sube)
        lines << QStringLiteral("  , ") + num(h.SUBEID);
    return lines;
}

// KartNo, Maliyet and Prim are SQL expressions and go in as they are. The index i becomes SIRANO,
// so the stored line numbers of a document begin at 0. Depot and person come from the header,
// because every line shares them.
QStringList TvzVeskoraDataMod::FaturaHareketValues(const TFaturaKind& kind, const stream::TFaturaBaslik& h,
    const stream::TFaturaHareket& line, int i, const QString& KartNo, const QString& Maliyet, const QString& Prim,
    int SiparisID) const
{
    QStringList lines { QStringLiteral("    ") + KartNo + QStringLiteral(", ") + num(line.STOKID) + QStringLiteral(", ")
            + num(line.BIRIMID) + QStringLiteral(", ") + sqlNum(line.MIKTARI) + QStringLiteral(", ") + num(line.KDV)
            + QStringLiteral(", ") + sqlNum(line.KDVTUTARI) + QStringLiteral(", ") + sqlNum(line.ISKONTO1)
            + QStringLiteral(", ") + sqlNum(line.ISKONTO2) + ',',
        QStringLiteral("    ") + sqlNum(line.ISKONTO3) + QStringLiteral(", ") + sqlNum(line.ISKONTO4)
            + QStringLiteral(", ") + sqlNum(line.FIYATI) + QStringLiteral(", 0, 1, ") + sqlNum(line.ISKONTOTOPLAMI)
            + QStringLiteral(", ") + num(i) + ',',
        QStringLiteral("    '', ") + num(h.DEPOID) + QStringLiteral(", ") + num(h.PERSONELID) + QStringLiteral(", ")
            + Maliyet + QStringLiteral(", ") + num(line.RENKID) + QStringLiteral(", ") + num(line.DESEN)
            + QStringLiteral(", ") + num(line.BEDENID) + ',',
        QStringLiteral("    ") + sqlNum(line.OTVYUZDE) + QStringLiteral(", ") + sqlNum(line.OTVTUTARI)
            + QStringLiteral(", ") + Prim };
    if (kind.HasSiparis())
        lines << QStringLiteral("    , ") + num(SiparisID);
    return lines;
}

QStringList TvzVeskoraDataMod::FaturaSatirFollowUps(const TFaturaKind& kind, const stream::TFaturaBaslik& h,
    const stream::TFaturaHareket& line, int G, bool ReserveUpdate) const
{
    // Returns and orders match neither branch below and get no follow-up of their own; for them
    // only the totals from StokCariToplamSQL are refreshed.
    QStringList lines;
    if (kind.Alis) {
        // The cost is kept per main unit: a box bought at 120 with a factor of 12 sets MALIYET to
        // 10. The purchase price itself is stored undivided on the unit that was bought, in the
        // column of the person's price group.
        lines << QStringLiteral("UPDATE TBLSTOKLAR SET MALIYET = ") + sqlNum(line.FIYATI)
                + QStringLiteral(" / (SELECT COALESCE(CARPAN, 1) FROM TBLBIRIMLEREX WHERE KARTNO = ")
                + num(line.BIRIMID) + QStringLiteral(")  WHERE KARTNO = ") + num(line.STOKID)
              << QStringLiteral("UPDATE TBLBIRIMLEREX SET ALISFIYATI") + num(G) + QStringLiteral(" = ")
                + sqlNum(line.FIYATI) + QStringLiteral(" WHERE KARTNO = ") + num(line.BIRIMID);
    } else if (kind.Satis) {
        lines << QStringLiteral("UPDATE TBLSTOKLAR SET SATF") + num(G) + QStringLiteral("DTARIH = ")
                + SQLDateLiteral(false, when(h.TARIH)) + QStringLiteral(" WHERE KARTNO = ") + num(line.STOKID);
        // The reserved quantity goes down by what was sold, for the same account, colour and
        // pattern. The subquery admits every unit of the stock, so the unit named on the sales
        // line plays no part in finding the reserved row.
        if (ReserveUpdate)
            lines << QStringLiteral("UPDATE TBLRESERVE SET MIKTAR = COALESCE(MIKTAR, 0) - ") + sqlNum(line.MIKTARI)
                    + QStringLiteral(" WHERE CARIID = ") + num(h.CARIID)
                    + QStringLiteral(" AND BIRIMID IN(SELECT KARTNO FROM TBLBIRIMLEREX WHERE STOKID = ")
                    + num(line.STOKID) + QStringLiteral(")  AND RENKID = ") + num(line.RENKID)
                    + QStringLiteral(" AND DESENID = ") + num(line.DESEN);
    }
    return lines;
}

QString TvzVeskoraDataMod::FaturaPrimSQL(TFaturaTip tip, int PersonelID) const
{
    // FPrimType decides where commission arises: 0 on sales only, 1 on collections only, 2 on
    // both; ReadCariIslem holds the other half of this rule. Where none applies, the text 0 is
    // stored as the rate.
    const bool satis = tip == ftSatis || tip == ftSatisIrsaliye || tip == ftStokCikis;
    return satis && (FPrimType == 0 || FPrimType == 2) ? PersonelPrimSQL(PersonelID) : QStringLiteral("0");
}

// Builds the whole document as one batch: variables, header, all lines in one insert, then the
// updates that depend on them. The batch is complete before the duplicate check, so that a
// duplicate can still be kept as text.
void TvzVeskoraDataMod::ReadFatura(TFaturaTip tip, QIODevice& S)
{
    const QByteArray bytes = readWhole(S);
    // Too short a stream and one that cannot be read are both passed over without an error, and
    // the fields that name the current document keep their former values.
    if (bytes.size() <= 9855)
        return;
    const std::optional<stream::FaturaStream> doc = stream::readFaturaStream(bytes);
    if (!doc)
        return;
    const TFaturaKind kind = FaturaKind(tip);
    // From here on the card number is held, so each later way out has to give it back.
    const TReservation reservation
        = Reserve(QStringLiteral("TBL") + kind.Infix + QStringLiteral("BASLIK"), kind.ModulID);

    QStringList batch { QStringLiteral("Set DateFormat DMY"),
        QStringLiteral("Declare @BelgeNo nVarChar(32), @KartNo Int"), QString() };
    // Collected apart from the batch because the lines form one INSERT that must not be
    // interrupted. Coming after it also matters for the cost: each line's subquery still reads the
    // MALIYET from before this document, and only then does a purchase replace it.
    QStringList followUps;
    stream::TFaturaBaslik h = doc->Baslik;
    if (h.OTVTUTARI < 0.00001)
        h.OTVTUTARI = 0;
    const QString prim = FaturaPrimSQL(tip, h.PERSONELID);
    const int G = PersonelFiyatGrubu(h.PERSONELID);

    // The reserved number goes into @KartNo and links the rows: the header stores it as KARTNO,
    // each line as FATURAID.
    batch << QStringLiteral("Set @KartNo = ") + num(reservation.KartNo)
          << QStringLiteral("Set @BelgeNo = ") + quoted(h.BELGENO);
    batch << QStringLiteral("INSERT INTO TBL") + kind.Infix + QStringLiteral("BASLIK(") << FaturaBaslikColumns(kind)
          << QStringLiteral(")") << QStringLiteral("VALUES(")
          << FaturaBaslikValues(kind, h, QStringLiteral("@BelgeNo"), QStringLiteral("@KartNo")) << QStringLiteral(")")
          << QString();

    batch << QStringLiteral("INSERT INTO TBL") + kind.Infix + QStringLiteral("HAREKET(") << FaturaHareketColumns(kind)
          << QStringLiteral(")");
    for (int i = 0; i < doc->Hareketler.size(); ++i) {
        // A copy, since PrepareFaturaSatir changes unit, price and quantity while the document
        // that was read stays as it is.
        stream::TFaturaHareket line = doc->Hareketler.at(i);
        const int siparis = kind.HasSiparis() ? SiparisReferans(kind, h.CARIID, line) : 0;
        PrepareFaturaSatir(line);
        if (i > 0)
            batch << QStringLiteral("UNION ALL");
        batch << QStringLiteral("  SELECT")
              << FaturaHareketValues(kind, h, line, i, QStringLiteral("@KartNo"),
                     QStringLiteral("(Select MALIYET From TBLSTOKLAR WITH(INDEX=TBLSTOKLAR_KARTNO) WHERE KARTNO = ")
                         + num(line.STOKID) + ')',
                     prim, siparis);
        followUps << FaturaSatirFollowUps(kind, h, line, G, true);
    }
    followUps << StokCariToplamSQL();
    batch << QString() << followUps;

    try {
        // The check stands inside the try, so an error in its look-ups is kept and reported like a
        // failed batch and the reservation is still released.
        if (IsDuplicatePosting(
                kind.ModulID, h.PERSONELID, h.CARIID, when(h.KAYITTARIHI), h.TUTARI, h.BELGENO, h.ISTIYOR)) {
            // A duplicate is not run, but its text is kept under a name of its own so it can be
            // told from a posted document.
            saveTrailText(
                getSaveFileName(num(h.PERSONELID), false) + QStringLiteral("_MUKERRER_FATURA.SQL"), batch.join(kCRLF));
            Release(reservation);
        } else {
            RunPostingBatch(batch, h.PERSONELID, QStringLiteral(".SQL"), &reservation);
        }
    } catch (const Error& e) {
        // Saving comes first and swallows its own Errors, so the release below is still reached;
        // the bare throw then passes on the original error unchanged.
        SaveFailedPosting(batch, e.Message(), h.PERSONELID, QStringLiteral(".SQL"), false);
        Release(reservation);
        throw;
    }
    // Reached for a duplicate as well: to the caller a document that was already posted looks the
    // same as one posted now.
    FCurrentFaturaBelgeNo = h.BELGENO;
    FCurrentCariID = h.CARIID;
}

// ---- Collections -----------------------------------------------------------------------------------------

void TvzVeskoraDataMod::ReadCariIslem(int tip, QIODevice& S)
{
    Q_UNUSED(tip);
    const QByteArray bytes = readWhole(S);
    const std::optional<stream::CariGirisStream> c
        = bytes.size() < stream::kMinCariGirisStream ? std::nullopt : stream::readCariGirisStream(bytes);
    // An unreadable collection clears the current number and account, so the caller does not take
    // those of an earlier collection for this one.
    if (!c) {
        FCurrentTahsilatBelgeNo.clear();
        FCurrentCariID = 0;
        return;
    }
    const stream::TCariGirisBaslik& h = c->Baslik;
    // Written as a negated comparison so that NaN is refused too, along with zero and negative
    // amounts. This way out leaves the current number and account as they were.
    if (!(h.TUTARI > 0))
        return;
    const QString prim = FPrimType == 1 || FPrimType == 2 ? PersonelPrimSQL(h.PERSONELID) : QStringLiteral("0");
    const TReservation reservation = Reserve(QStringLiteral("TBLCARIGIRIS"), 9);

    QStringList batch { QStringLiteral("Set DateFormat DMY"),
        QStringLiteral("Declare @BelgeNo nVarChar(32), @BNS nVarChar(64), @KartNo Int, @Kasa Int, @Aciklama "
                       "varchar(64),"),
        QStringLiteral("@Tarih DateTime, @Tutar decimal(18,8), @PersonelID Int, @CariID Integer, @PN Integer,"),
        QStringLiteral("@PortfoyNo nVarChar(32), @KayitTarihi DateTime, @Banka Integer"), QString() };
    // A number from the device is kept as it is; only without one does the batch number the
    // collection itself when it runs.
    if (!h.BELGENO.isEmpty())
        batch << QStringLiteral("SET @BelgeNo = ") + quoted(h.BELGENO);
    else
        batch << selfNumberLines(9, QStringLiteral("TBLCARIGIRIS"), true);
    // Must follow the numbering lines, which leave the counter of the document number in @KartNo.
    // All later inserts use this variable to refer to the header.
    batch << QStringLiteral("Set @KartNo = ") + num(reservation.KartNo) << QString();
    // @Aciklama is declared as varchar(64), and SQL Server cuts a longer text without an error
    // when it is assigned to the variable.
    batch << QStringLiteral("Set @Aciklama = ") + quoted(h.ACIKLAMA)
          << QStringLiteral("Set @PersonelID = ") + num(h.PERSONELID)
          << QStringLiteral("Set @CariID = ") + num(h.CARIID) << QStringLiteral("Set @Tarih = ") + dateLit(h.TARIH)
          << QStringLiteral("Set @Tutar = ") + sqlNum(h.TUTARI) << QStringLiteral("Set @Kasa = ") + num(h.KASA)
          << QStringLiteral("Set @KayitTarihi = ") + dateTimeLit(h.KAYITTARIHI)
          << QStringLiteral("INSERT INTO TBLCARIGIRIS(")
          << QStringLiteral("  KARTNO, KASA, ACIKLAMA, BELGENO, TARIH, CARIID, PERSONELID, DOVIZID,")
          << QStringLiteral("  KUR, TUTARI, CARIDOVIZTUTARI, OZELKOD1, OZELKOD2, OZELKOD3,")
          << QStringLiteral("  OZELKOD4, OZELKOD5, KAYITTARIHI, DELETED, YIL, AY, ENTEGRE)")
          << QStringLiteral("SELECT ")
          << QStringLiteral("  @KartNo, @Kasa, @Aciklama, @BelgeNo, @Tarih, @CariID, @PersonelID, 0,")
          << QStringLiteral("  1, @Tutar, @Tutar, ") + quoted(h.OZELKOD1) + QStringLiteral(", '', '',")
          << QStringLiteral("  '', '', @KayitTarihi, 0, YEAR(@Tarih), MONTH(@Tarih), 0");

    // One counter runs through all kinds of payment, so the rows of a collection are numbered
    // without gaps from 1. With one cash row and two cheques the cheques get 2 and 3, and the same
    // number goes into the detail row and the cheque's own row.
    int P = 0;
    for (const stream::TCariGirisDetay& d : c->Detaylar) {
        // Cheques, notes and card payments have lists of their own below, and each writes its own
        // detail row there. Taking them here as well would count their amounts twice.
        if (d.ISLEM != stream::islemNakit && d.ISLEM != stream::islemDiger)
            continue;
        ++P;
        const QString aciklama = d.ISLEM == stream::islemDiger ? quoted(d.ACIKLAMA) : QStringLiteral("''");
        batch << QString() << detayLines(d.ISLEM, QStringLiteral("''"), aciklama, dateLit(h.TARIH), d.TUTAR, P, prim);
    }
    for (const stream::TCekGiris& cek : c->Cekler) {
        ++P;
        // The portfolio number is looked up again for each cheque while the batch runs. The insert
        // of the cheque before it has then already taken place, so two cheques of one collection
        // get consecutive numbers. The detail row and the cheque row share @PortfoyNo, so nothing
        // between them may change it.
        batch << QString() << portfoyNoLines(QStringLiteral("TBLCEKGIRIS")) << QString()
              << detayLines(stream::islemCek, QStringLiteral("@PortfoyNo"), QStringLiteral("''"), dateLit(cek.VADE),
                     cek.TUTARI, P, prim)
              << QString() << QStringLiteral("INSERT INTO TBLCEKGIRIS(")
              << QStringLiteral("  BANKA,SUBE,HESAPNO,BELGENO,PORTFOYNO,KESIDEYERI,KESIDEEDEN,")
              << QStringLiteral("  KESIDETARIHI,CIROEDEN,TUTARI,VADE,KUR,DOVIZID,BASLIKID,STATUS,KAYITTARIHI,")
              << QStringLiteral("  SIRANO, ODENEN)") << QStringLiteral("SELECT ")
              << QStringLiteral("  ") + quoted(cek.BANKA) + QStringLiteral(", ") + quoted(cek.SUBE)
                + QStringLiteral(", ") + quoted(cek.HESAPNO) + QStringLiteral(", ") + quoted(cek.BELGENO)
                + QStringLiteral(", @portfoyNo, ") + quoted(cek.KESIDEYERI) + QStringLiteral(", ")
                + quoted(cek.KESIDEEDEN) + QStringLiteral(", ") + shortDateLit(cek.KESIDETARIHI) + QStringLiteral(", ")
                + quoted(cek.CIROEDEN) + QStringLiteral(", ") + sqlNum(cek.TUTARI) + QStringLiteral(", ")
                + shortDateLit(cek.VADE) + QStringLiteral(", 1, 0, @KartNo, 0, @KayitTarihi, ") + num(P)
                + QStringLiteral(", 0")
              << QString();
    }
    for (const stream::TSenetGiris& senet : c->Senetler) {
        ++P;
        // Works like the cheques above, but the numbers come from TBLSENETGIRIS, so notes have a
        // series of their own and may carry the same portfolio number as a cheque.
        batch << QString() << portfoyNoLines(QStringLiteral("TBLSENETGIRIS")) << QString()
              << detayLines(stream::islemSenet, QStringLiteral("@PortfoyNo"), QStringLiteral("''"), dateLit(senet.VADE),
                     senet.TUTARI, P, prim)
              << QString() << QStringLiteral("INSERT INTO TBLSENETGIRIS(")
              << QStringLiteral("  KESIDEYERI,KESIDEEDEN,KESIDETARIHI,SEHIR,VERGIDAIRESI,VERGINOSU,")
              << QStringLiteral("  CIROEDEN,BELGENO,PORTFOYNO,ADRES1,ADRES2,TUTARI,VADE,KUR,DOVIZID,BASLIKID,")
              << QStringLiteral("  STATUS, KAYITTARIHI, SIRANO, ODENEN)") << QStringLiteral("SELECT ")
              << QStringLiteral("  ") + quoted(senet.KESIDEYERI) + QStringLiteral(", ") + quoted(senet.KESIDEEDEN)
                + QStringLiteral(", ") + shortDateLit(senet.KESIDETARIHI) + QStringLiteral(", ") + quoted(senet.SEHIR)
                + QStringLiteral(", ") + quoted(senet.VERGIDAIRESI) + QStringLiteral(", ") + quoted(senet.VERGINOSU)
                + QStringLiteral(", ") + quoted(senet.CIROEDEN) + QStringLiteral(", ") + quoted(senet.BELGENO)
                + QStringLiteral(", @PortfoyNo, ") + quoted(senet.ADRES1) + QStringLiteral(", ") + quoted(senet.ADRES2)
                + QStringLiteral(", ") + sqlNum(senet.TUTARI) + QStringLiteral(", ") + shortDateLit(senet.VADE)
                + QStringLiteral(", 1, 0, @KartNo, 0, @KayitTarihi, ") + num(P) + QStringLiteral(", 0")
              << QString();
    }
    for (const stream::TVisaGiris& visa : c->Visalar) {
        // A bank number from the device is used directly. Otherwise the bank is looked up by its
        // code when the batch runs, and the outer COALESCE turns an unknown code into 0 instead of
        // NULL.
        const QString banka = visa.BANKA > 0
            ? num(visa.BANKA)
            : QStringLiteral("(Select COALESCE((Select COALESCE(KARTNO, 0) From TBLBANKALAR WHERE BANKAKODU = ")
                + quoted(visa.BANKAKODU) + QStringLiteral("), 0))");
        ++P;
        // A card payment has no due date in its record, so its detail row takes the date of the
        // collection itself through @Tarih.
        batch << QString() << portfoyNoLines(QStringLiteral("TBLVISAGIRIS")) << QString()
              << detayLines(stream::islemKart, QStringLiteral("@PortfoyNo"), QStringLiteral("''"),
                     QStringLiteral("@Tarih"), visa.TUTARI, P, prim)
              << QString() << QStringLiteral("INSERT INTO TBLVISAGIRIS(")
              << QStringLiteral("  PORTFOYNO,BANKA,KARTADI,KARTNOSU,BELGENO,ONAYKODU,SONKULLANMATARIHI,")
              << QStringLiteral("  ISLEMTARIHI,TUTARI,TAKSITSAYISI,BASLIKID,STATUS,KAYITTARIHI,")
              << QStringLiteral("  SIRANO)") << QStringLiteral("SELECT ")
              << QStringLiteral("  @PortfoyNo, ") + banka + QStringLiteral(", ") + quoted(visa.KARTADI)
                + QStringLiteral(", ") + quoted(visa.KARTNOSU) + QStringLiteral(", ") + quoted(visa.BELGENO)
                + QStringLiteral(", ") + quoted(visa.ONAYKODU) + QStringLiteral(", ")
                + shortDateLit(visa.SONKULLANMATARIHI) + QStringLiteral(", ") + shortDateLit(visa.ISLEMTARIHI)
                + QStringLiteral(", ") + sqlNum(visa.TUTARI) + QStringLiteral(", ") + num(visa.TAKSITSAYISI)
                + QStringLiteral(", @KartNo, 0, @KayitTarihi, ") + num(P)
              << QString();
    }
    // Stands last so that it follows all inserts of the collection; the account comes from
    // @CariID, set above.
    batch << QString() << cariBakiyeSQL();

    try {
        if (IsDuplicatePosting(9, h.PERSONELID, h.CARIID, when(h.KAYITTARIHI), h.TUTARI, h.BELGENO, 0)) {
            saveTrailText(getSaveFileName(num(h.PERSONELID), false) + QStringLiteral("_MUKERRER_TAHSILAT.SQL"),
                batch.join(kCRLF));
            Release(reservation);
        } else {
            RunPostingBatch(batch, h.PERSONELID, QStringLiteral(".SQL"), &reservation);
        }
    } catch (const Error& e) {
        // Unlike a document, a failed collection also replaces VESKORA_HATA.SQL, the file with the
        // newest failure.
        SaveFailedPosting(batch, e.Message(), h.PERSONELID, QStringLiteral(".SQL"), true);
        Release(reservation);
        throw;
    }
    // This is the number the device sent. When it was empty, the batch made one on the server that
    // is not read back, so this field stays empty as well.
    FCurrentTahsilatBelgeNo = h.BELGENO;
    FCurrentCariID = h.CARIID;
}

// ---- Cash-box entries ------------------------------------------------------------------------------------

void TvzVeskoraDataMod::ReadKasaIslem(QIODevice& S)
{
    // A short stream is filled up with zero bytes to the full record, so fields it does not reach
    // are read as zero or empty. The filling is also what allows the record to be dereferenced
    // below without a test.
    QByteArray bytes = readWhole(S);
    constexpr int size = stream::RecordLayout<stream::TKasaIslem>::Size;
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    const stream::TKasaIslem k = *stream::readSingleRecord<stream::TKasaIslem>(bytes);
    // The date order and the insert are one text because the date literal depends on it. A
    // cash-box entry takes no reservation, leaves no trail file and is not checked for duplicates;
    // an error goes straight to the caller.
    ExecQuery(QStringLiteral("SET DATEFORMAT DMY  INSERT INTO TBLKASAHAREKET(PARABIRIMI, TARIH, KASA, ISLEM, TUTAR, "
                             "ACIKLAMA, ENTEGRE) VALUES(")
            + num(k.PARABIRIMI) + ',' + dateLit(k.TARIH) + ',' + num(k.KASA) + ',' + num(k.ISLEM) + ','
            + sqlNum(k.TUTAR) + ',' + quoted(k.ACIKLAMA) + QStringLiteral(", 0)"),
        false);
}

// ---- Depot and stock movements ---------------------------------------------------------------------------

void TvzVeskoraDataMod::ReadDepoHareket(TDepoHareketTip tip, QIODevice& S)
{
    // Differs from the document postings in its numbering: card number and document number are
    // both worked out inside the batch, so no reservation is taken and none has to be given back.
    // The number that came with the stream is not stored.
    const QByteArray bytes = readWhole(S);
    if (bytes.size() <= 8127)
        return;
    const std::optional<stream::DepoHareketStream> m = stream::readDepoHareketStream(bytes);
    if (!m)
        return;
    // As in FaturaKind, the infix names the header and line tables, and the module number must be
    // the one checkVZBelgeExist knows for the same header table.
    QString infix;
    int modul = 0;
    switch (tip) {
    case dhtDepoHareket:
        infix = QStringLiteral("DEPOHAREKET");
        modul = 18;
        break;
    case dhtDepoKabul:
        infix = QStringLiteral("DEPOKABUL");
        modul = 70;
        break;
    case dhtStokHareket:
        infix = QStringLiteral("STOKHAREKET");
        modul = 110;
        break;
    }
    const bool stok = tip == dhtStokHareket;
    const QString baslik = QStringLiteral("TBL") + infix + QStringLiteral("BASLIK");
    const stream::TDepoHareketBaslik& h = m->Baslik;

    // @KartNo is one more than the highest number in the table or among the module's reservations.
    // @BelgeNo first receives a bare number, say 18 after B00000017, and the last line pads it by
    // its text length of 2 with six zeros to B00000018.
    QStringList batch { QStringLiteral("Set DateFormat DMY"),
        QStringLiteral("Declare @BelgeNo nVarChar(32), @KartNo Int, @Giris Int"), QString(),
        QStringLiteral("Set @KartNo = (SELECT MAX(A1) + 1 FROM( Select COALESCE(MAX(KARTNO), 0) AS A1 FROM ") + baslik
            + QStringLiteral("  UNION ALL Select COALESCE(MAX(KARTNO), 0) FROM IDRESERV WHERE MODULID = ") + num(modul)
            + QStringLiteral(") AS A)"),
        QStringLiteral(
            "Set @BelgeNo = (Select COALESCE(MAX(CAST(RIGHT(BELGENO, LEN(BELGENO) - 1) AS INTEGER)), 0) + 1"),
        QStringLiteral("   From ") + baslik + QStringLiteral(" WHERE BELGENO LIKE 'B%')"),
        QStringLiteral("Set @BelgeNo = 'B' + Replicate('0', 8 - Len(@BelgeNo)) + @BelgeNo"), QString() };

    // Each kind is looked for in its own table.
    const bool duplicate = FCheckBelge && checkVZBelgeExist(modul, h.PERSONELID, 0, when(h.KAYITTARIHI), 0, h.BELGENO);

    // The definition of the movement type says whether stock comes in or goes out. The other two
    // kinds have no such type, and their batches never read @Giris.
    if (stok)
        batch << QStringLiteral("Set @Giris = (SELECT GIRIS FROM TBLSTOKHAREKETTANIMLAR WHERE ID = ") + num(h.ISLEMTIPI)
                + ')';
    // Account and total are fixed at 0, as a movement belongs to no customer; the duplicate check
    // above therefore also searches with account 0. ISLEMTIPI exists only for stock movements, and
    // its column and its value must be added under the same condition.
    batch << QStringLiteral("INSERT INTO ") + baslik + '('
          << QStringLiteral("  CARIID, TUTARI, BELGENO, ACIKLAMA, TARIH, ISKONTOTIP, ALTISKONTO1Y,")
          << QStringLiteral("  ALTISKONTO2Y, ALTISKONTO1, ALTISKONTO2, SATIRISKONTOSU, OZELKOD1,")
          << QStringLiteral("  OZELKOD2, OZELKOD3, OZELKOD4, OZELKOD5, DOVIZID, KUR, DEPOID, GIRDEPOID,")
          << QStringLiteral("  PERSONELID, CARIDOVIZTUTARI, KDV, AY, YIL, DELETED, KAYITTARIHI,")
          << QStringLiteral("  KARTNO, VADE, MASRAF, KAPANDI, ENTEGRE")
            + (stok ? QStringLiteral(", ISLEMTIPI") : QString()) + ')'
          << QStringLiteral("VALUES(")
          << QStringLiteral("  0, 0.0, @BelgeNo, '', ") + dateLit(h.TARIH) + QStringLiteral(", ") + num(h.ISKONTOTIP)
            + QStringLiteral(", 0, ")
          << QStringLiteral("  0, 0, 0, 0, '',")
          << QStringLiteral("  '', '', '', '', 0, 1, ") + num(h.DEPOID) + QStringLiteral(", ") + num(h.GIRDEPOID) + ','
          << QStringLiteral("  ") + num(h.PERSONELID) + QStringLiteral(", 0, 0, ") + num(h.AY) + QStringLiteral(", ")
            + num(h.YIL) + QStringLiteral(", 0, ") + dateTimeLit(h.KAYITTARIHI) + QStringLiteral(", ")
          << QStringLiteral("  @KartNo, ") + dateLit(h.VADE) + QStringLiteral(", 0, 0, 0")
            + (stok ? QStringLiteral(",") + num(h.ISLEMTIPI) : QString())
          << QStringLiteral(")") << QString();
    batch << QStringLiteral("INSERT INTO TBL") + infix + QStringLiteral("HAREKET(")
          << QStringLiteral("  FATURAID, STOKID, BIRIMID, MIKTARI, KDV, KDVTUTARI, ISKONTO1, ISKONTO2,")
          << QStringLiteral("  ISKONTO3, ISKONTO4, FIYATI, DOVIZID, KUR, ISKONTOTOPLAMI, SIRANO,")
          << QStringLiteral("  SERINO, TESLIMALINAN, RENKID, DESEN, BEDENID)");
    QString stokUpdates;
    for (int i = 0; i < m->Satirlar.size(); ++i) {
        const stream::TDepoHareketSatir& line = m->Satirlar.at(i);
        if (i > 0)
            batch << QStringLiteral("UNION ALL");
        // VAT rate and price are not taken from the device but read from the stock and its unit
        // when the batch runs. The order of the values follows the column list above, with SIRANO
        // counting from 0.
        batch << QStringLiteral("  SELECT")
              << QStringLiteral("    @KartNo, ") + num(line.STOKID) + QStringLiteral(", ") + num(line.BIRIMID)
                + QStringLiteral(", ") + sqlNum(line.MIKTARI)
                + QStringLiteral(", (SELECT KDV FROM TBLSTOKLAR WHERE KARTNO = ") + num(line.STOKID)
                + QStringLiteral("), 0, 0, 0,")
              << QStringLiteral("    0, 0, (SELECT SATISFIYATI1 FROM TBLBIRIMLEREX WHERE KARTNO = ") + num(line.BIRIMID)
                + QStringLiteral("), 0, 1, 0, ") + num(i) + ','
              << QStringLiteral("    '', 0, ") + num(line.RENKID) + ',' + num(line.DESEN) + ',' + num(line.BEDENID);
        // Anything but 1 in @Giris counts as going out, also NULL when the movement type has no
        // definition, since a comparison with NULL is not true. Here the quantity is added to the
        // running total, so running the batch twice would count it twice, unlike the totals that
        // documents sum afresh.
        stokUpdates += QStringLiteral("\rif @Giris = 1 BEGIN UPDATE TBLSTOKLAR SET GIREN = COALESCE(GIREN, 0) + ")
            + sqlNum(line.MIKTARI) + QStringLiteral(" WHERE KARTNO = ") + num(line.STOKID)
            + QStringLiteral(" END  ELSE BEGIN UPDATE TBLSTOKLAR SET CIKAN = COALESCE(CIKAN, 0) + ")
            + sqlNum(line.MIKTARI) + QStringLiteral(" WHERE KARTNO = ") + num(line.STOKID) + QStringLiteral(" END");
    }
    // The updates are put together for each kind but used only for stock movements, the only ones
    // whose batch sets @Giris.
    if (stok)
        batch << stokUpdates;

    // Leaves before the event row is written and before anything is run; only the text of the
    // batch is kept.
    if (duplicate) {
        saveTrailText(
            getSaveFileName(num(h.PERSONELID), false) + QStringLiteral("_MUKERRER_DEPOHAREKET.SQL"), batch.join(kCRLF));
        return;
    }
    try {
        // Written whether or not the duplicate check is switched on, and before the batch, so a
        // movement whose batch fails still has its event row. The duplicate check for movements
        // looks only at the document tables and is not misled by it.
        saveVZData(modul, h.PERSONELID, 0, when(h.KAYITTARIHI), 0, 0, true, kVZDateFormat);
        // No reservation is passed, since the batch numbers itself, and handOver is false, so it
        // runs at once and an error reaches the catch block below.
        RunPostingBatch(batch, h.PERSONELID, QStringLiteral("_DEPOHAREKET.SQL"), nullptr, false);
    } catch (const Error& e) {
        // Like every other posting, a movement that was not written is kept and reported.
        SaveFailedPosting(batch, e.Message(), h.PERSONELID, QStringLiteral("_DEPOHAREKET.SQL"), false);
        throw;
    }
}

// ---- Incoming transfers ----------------------------------------------------------------------------------

void TvzVeskoraDataMod::ReadGelenHavale(QIODevice& S)
{
    // Posts a transfer as a header and one detail row that share @KartNo, then refreshes the
    // balance of the account. A short or unreadable stream and an amount that is not above zero,
    // NaN included, end without an error and before a number is reserved.
    const QByteArray bytes = readWhole(S);
    if (bytes.size() <= 543)
        return;
    const std::optional<stream::TGelenHavale> t = stream::readSingleRecord<stream::TGelenHavale>(bytes);
    if (!t || !(t->TUTAR > 0))
        return;
    const TReservation reservation = Reserve(QStringLiteral("TBLBANKAGELENHAVALE"), 39);
    const QString tarih = dateLit(t->TARIH);
    // Joins the day of the transfer with the present time of day, as a day-first literal for the
    // batch. The stored recording moment can therefore lie on an earlier day than the posting
    // itself.
    const QString kayit = QStringLiteral("'") + when(t->TARIH).toString(QStringLiteral("dd.MM.yyyy")) + ' '
        + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + '\'';

    QStringList batch { QStringLiteral("Set DateFormat DMY"),
        QStringLiteral("Declare @BelgeNo nVarChar(32), @KartNo Int, @Aciklama varchar(64),"),
        QStringLiteral("@Tarih DateTime, @Tutar decimal(18,8), @PersonelID Int, @CariID Integer,"),
        QStringLiteral("@Banka Integer, @BNS VarChar(64), @KayitTarihi DateTime"), QString() };
    // The document number is always made in the batch, and reservations are left out of the search
    // for the highest one; false keeps IDRESERV out of the union.
    batch << selfNumberLines(39, QStringLiteral("TBLBANKAGELENHAVALE"), false);
    // Follows the numbering lines for the same reason as in a collection: they leave their counter
    // in the variable that is to hold the card number.
    batch << QStringLiteral("Set @Kartno = ") + num(reservation.KartNo)
          << QStringLiteral("Set @Aciklama = ") + quoted(t->ACIKLAMA) << QStringLiteral("Set @Tarih = ") + tarih
          << QStringLiteral("Set @KayitTarihi = ") + kayit << QStringLiteral("Set @Tutar = ") + sqlNum(t->TUTAR)
          << QStringLiteral("Set @PersonelID = ") + num(t->PERSONELID)
          << QStringLiteral("Set @CariID = ") + num(t->CARIID) << QStringLiteral("Set @Banka = ") + num(t->BANKA)
          << QString() << QStringLiteral("INSERT INTO TBLBANKAGELENHAVALE(")
          << QStringLiteral("  ACIKLAMA, BELGENO, TARIH, BANKAID, TUTARI, OZELKOD1, OZELKOD2, OZELKOD3,")
          << QStringLiteral("  OZELKOD4, OZELKOD5, KAYITTARIHI, DELETED, YIL, AY, KARTNO, NOTLAR, BASLIKKURU,ENTEGRE)")
          << QStringLiteral("SELECT") << QStringLiteral("  @Aciklama, @BelgeNo, @Tarih, @Banka, @Tutar, '', '', '',")
          << QStringLiteral(
                 "  '', '', @KayitTarihi, 0, DATEPART(YEAR, @Tarih), DATEPART(MONTH, @Tarih), @KartNo, '', 1, 0")
          << QStringLiteral("INSERT INTO TBLBANKAGELENHAVALEDETAY(")
          << QStringLiteral("  BASLIKID, CARIID, TUTAR, ACIKLAMA, KUR)") << QStringLiteral("Select")
          << QStringLiteral("  @KartNo, @CariID, @Tutar, @Aciklama, 1") << cariBakiyeSQL();

    try {
        // Only leaves the event row; no look-up comes before it, and the transfer is posted either
        // way.
        if (FCheckBelge)
            saveVZData(39, t->PERSONELID, t->CARIID, when(t->TARIH), t->TUTAR, 0, true, kVZDateFormat);
        RunPostingBatch(batch, t->PERSONELID, QStringLiteral(".SQL"), &reservation);
    } catch (const Error& e) {
        SaveFailedPosting(batch, e.Message(), t->PERSONELID, QStringLiteral(".SQL"), true);
        // The reservation is given back after the text is saved, and the original error goes on to
        // the caller.
        Release(reservation);
        throw;
    }
}

} // namespace vz

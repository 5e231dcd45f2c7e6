// The own back office's half of the terminal exchange: master data and statements handed to terminals
// and branch tills as record streams, and what terminals ask of it (new customers and items, new
// prices, a stock request turned into a depot movement, the quantities sold by a salesperson, and
// the lists of what terminals reported).
#include "backoffice/DocumentStreams.h"
#include "backoffice/PostingSupport.h"
#include "backoffice/SqlText.h"
#include "backoffice/VeskoraDataMod.h"
#include "data/Error.h"
#include "data/ExchangeRecords.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/ProgramFolder.h"
#include "data/db/Query.h"

#include <QBuffer>
#include <QFile>
#include <QMutexLocker>

#include <cmath>

namespace vz {

using namespace stream;
using posting::num;
using sqltext::quoted;

namespace {

// The columns of one row of an answer.
class TRowColumns : public TColumnSource
{
public:
    TRowColumns(const TSqlRows& rows, int row)
        : m_rows(rows)
        , m_row(row)
    {
    }
    std::optional<QVariant> column(const QString& name) const override
    {
        // The name is searched from the left and the first match wins, which matters where a
        // statement selects single columns beside a whole table. If both carry the same name, the
        // one written earlier in the SELECT list fills the record.
        for (int i = 0; i < m_rows.Columns.size(); ++i) {
            if (m_rows.Columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i < m_rows.Rows.at(m_row).size() ? m_rows.Rows.at(m_row).at(i) : QVariant();
        }
        // A missing column and an empty value are told apart: nullopt says the answer has no such
        // column, while an invalid QVariant stands for a column the row has no value for. Fill
        // functions that need a column test for nullopt and call columnNotFound.
        return std::nullopt;
    }

private:
    // Only a reference is kept, so the rows must outlive this object. WriteRowRecords makes one
    // per row inside its loop, while its caller still holds the answer.
    const TSqlRows& m_rows;
    int m_row;
};

// The last key a terminal received: a number, never text put into the statement.
QString pagingKey(const QString& uS)
{
    // Blanks around the number are tolerated: " 125 " becomes 125. An empty text, "12a" or a
    // number too large for 64 bits leaves ok false and is refused, so a bad key stops the request
    // instead of restarting the terminal from the first record.
    bool ok = false;
    const qint64 key = uS.trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' geçerli bir kayıt numarası değil.").arg(uS));
    return num(key);
}

// "TOP n" on SQL Server, "FIRST n" on Firebird: both right after SELECT.
QString firstRows(bool firebird, int count)
{
    // The result has no blank at either end, so callers end their text with "Select " and go on
    // with a blank, as in "Select TOP 1 KARTNO".
    return (firebird ? QStringLiteral("FIRST ") : QStringLiteral("TOP ")) + num(count);
}

// The length of a binary value and the current moment, in each engine's words.
QString byteLength(bool firebird)
{
    // Only the function name is returned; the caller adds the column in parentheses. A NULL
    // picture has a NULL length, which fails the "> 0" test just as an empty picture does.
    return firebird ? QStringLiteral("OCTET_LENGTH") : QStringLiteral("DATALENGTH");
}

QString currentMoment(bool firebird)
{
    return firebird ? QStringLiteral("CURRENT_TIMESTAMP") : QStringLiteral("GETDATE()");
}

QString andFilter(const QString& filter)
{
    // The filter goes in as written, so it must be a complete condition, and one with an OR at its
    // top level needs its own parentheses to stay bound to the conditions beside it. An empty
    // filter adds nothing, not even the AND, which keeps the statement valid.
    return filter.isEmpty() ? QString() : QStringLiteral(" AND ") + filter;
}

// A price a terminal sent, as SQL text; one that is no number or no column holds is refused.
QString priceText(const TRecord& R, const char* field)
{
    return FloatToStr(R.checkedF64(field), FixedFormat());
}

} // namespace

// ---- Master-data and statement streams ---------------------------------------------------------------

void WriteRowRecords(QIODevice& S, const TSqlRows& rows, const RecordDef& def,
    const std::function<void(const TColumnSource&, TRecord&)>& fill)
{
    // Each row gets a fresh record, so a field the fill function leaves alone cannot keep the
    // value of the row before. An empty answer writes nothing at all. Without a fill function the
    // fields are filled from the columns by FillRecord.
    for (int i = 0; i < rows.size(); ++i) {
        TRecord R(def);
        const TRowColumns columns(rows, i);
        if (fill)
            fill(columns, R);
        else
            FillRecord(columns, R);
        WriteToStream(S, R.bytes());
    }
}

void TvzVeskoraDataMod::WriteRecordRows(QIODevice& S, const QString& sql, const RecordDef& def, bool rewind,
    const std::function<void(const TColumnSource&, TRecord&)>& fill)
{
    // The statement runs before the first record is written, because its answer is an argument of
    // this call. If it throws, S has received nothing from it.
    WriteRowRecords(S, OpenRows(sql), def, fill);
    // Callers that pass false leave the position behind the last record written.
    if (rewind)
        RewindStream(S);
}

void TvzVeskoraDataMod::StartSend(QIODevice& S)
{
    const bool fb = firebirdForms();
    const QString stokFilter = andFilter(FReadStokFilter);
    // One statement fetches all the counts as subqueries of a single row, so one round trip is
    // enough. Customers, items and units are counted under the same filters their streams use. The
    // picture count leaves the item filter out, as CreatePictureStream does. Firebird accepts no
    // SELECT without a FROM, hence its one-row system table RDB$DATABASE at the end.
    const QString sql = QStringLiteral("Select ")
        + QStringLiteral("(Select COUNT(*) from TBLCARI WHERE COALESCE(DELETED, 0) = 0") + andFilter(FReadCariFilter)
        + QStringLiteral(") AS CARI, ")
        + QStringLiteral("(Select COUNT(*) from TBLSTOKLAR WHERE COALESCE(DELETED, 0) = 0") + stokFilter
        + QStringLiteral(") AS STOK, ")
        + QStringLiteral("(Select COUNT(*) from TBLSTOKLAR WHERE COALESCE(DELETED, 0) = 0 AND ") + byteLength(fb)
        + QStringLiteral("(RESIM) > 0) AS PICTURE, ")
        + QStringLiteral("(Select COUNT(*) from TBLBIRIMLEREX WHERE STOKID IN(SELECT KARTNO FROM TBLSTOKLAR WHERE "
                         "COALESCE(DELETED, 0) = 0")
        + stokFilter + QStringLiteral(")) AS BIRIM, ")
        + QStringLiteral("(Select COUNT(*) from TBLPERSONEL WHERE COALESCE(DELETED, 0) = 0) AS PERSONEL, ")
        + QStringLiteral("(Select COUNT(*) from TBLDEPOLAR WHERE COALESCE(DELETED, 0) = 0) AS DEPO, ")
        + QStringLiteral("(Select COUNT(*) from TBLKASALAR WHERE COALESCE(DELETED, 0) = 0) AS KASA, ")
        + QStringLiteral("(Select COUNT(*) from TBLBANKALAR WHERE COALESCE(DELETED, 0) = 0) AS BANKA")
        + (fb ? QStringLiteral(" from RDB$DATABASE") : QString());
    long double komisyon = 0;
    // The commission setting is kept as text and is parsed before the counts are queried. A
    // setting that is no number ends the exchange here, with nothing written to S.
    if (!TryStrToFloat(FKrediKartKomisyon, komisyon, FixedFormat()))
        throw Error(QStringLiteral("'%1' geçerli bir kayan noktalı sayı değil.").arg(FKrediKartKomisyon));
    const TSqlRows rows = OpenRows(sql);
    // An answer without rows counts as 0 for each column, and so does a NULL, since toInt turns it
    // into 0.
    auto count
        = [&rows](const char* column) { return rows.isEmpty() ? 0 : rows.value(0, QLatin1String(column)).toInt(); };

    TSendSummary R;
    R.CARISAYISI = count("CARI");
    R.STOKSAYISI = count("STOK");
    R.RESIMLISTOKSAYISI = count("PICTURE");
    R.BIRIMSAYISI = count("BIRIM");
    R.PERSONELSAYISI = count("PERSONEL");
    R.DEPOSAYISI = count("DEPO");
    R.KASASAYISI = count("KASA");
    R.BANKASAYISI = count("BANKA");
    // The number of flag codes is the number of lines in this text file, looked up without regard
    // to upper and lower case. When it cannot be opened, 3 is reported instead.
    QFile flags(findFileNoCase(FExeDir, QStringLiteral("BAYRAKKOD.TXT")));
    if (flags.open(QIODevice::ReadOnly)) {
        QString text = QString::fromUtf8(flags.readAll());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QStringList lines = text.split(QLatin1Char('\n'));
        // A line break at the end of the file would count as one more line. "A\r\nB\r\n" splits
        // into "A", "B" and an empty text; dropping the last gives 2. An empty file splits into
        // one empty text and so gives 0. Empty lines in the middle are counted.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        R.BAYRAKKODSAYISI = lines.size();
    } else {
        R.BAYRAKKODSAYISI = 3;
    }
    R.DIZAYNSAYISI = LocalDesignCount();
    R.SABIT0 = 0;
    R.SABIT1 = 1;
    R.KREDIKARTFIYATDEGISTIR = FKrediKartTahsilatFiyatDegistir ? 1 : 0;
    R.KREDIKARTFIYATGRUBU = FKrediKartTahsilatFiyatGrubu;
    R.GPSDOGRULAMA = FGPSDogrulama;
    R.BORCVADESI = FBorcVadesi ? 1 : 0;
    R.BORCVADEGUNU = FBorcVadeGunu;
    R.KREDIKARTKOMISYON = static_cast<double>(komisyon);
    WriteToStream(S, encodeRecord(R));
}

void TvzVeskoraDataMod::CreateStokStream(QIODevice& S, const QString& uS)
{
    // Items are sent in pages. The terminal names the last key it holds and gets at most
    // MAXSENDRECCOUNT items with higher keys: after key 500 the next page begins with the first
    // KARTNO above 500. The ORDER BY is what makes this work, since without it the server could
    // pick any rows above the key and the next request would skip those left out. An empty stream
    // means nothing is left.
    const QString sql = QStringLiteral("Select ") + firstRows(firebirdForms(), MAXSENDRECCOUNT)
        + QStringLiteral(" * from TBLSTOKLAR WHERE  COALESCE(AKTIF, 1) = 1 AND COALESCE(DELETED, 0) = 0 AND KARTNO > ")
        + pagingKey(uS) + andFilter(FReadStokFilter) + QStringLiteral(" ORDER BY KARTNO");
    WriteRecordRows(S, sql, kStok, true);
}

void TvzVeskoraDataMod::CreateBirimStream(QIODevice& S, const QString& uS)
{
    // Units are paged by their own KARTNO, not by that of their item, so the units of one item may
    // fall into two pages. The inner SELECT applies the item filter, which keeps out units of
    // items the filter excludes. The key is selected a second time as EXTERNALDBIND to supply a
    // column of that name.
    const QString sql = QStringLiteral("Select ") + firstRows(firebirdForms(), MAXSENDRECCOUNT)
        + QStringLiteral(" B.KARTNO AS EXTERNALDBIND,  B.* from TBLBIRIMLEREX B WHERE STOKID IN(SELECT KARTNO FROM "
                         "TBLSTOKLAR WHERE DELETED = 0")
        + andFilter(FReadStokFilter) + QStringLiteral(")  AND KARTNO > ") + pagingKey(uS)
        + QStringLiteral(" ORDER BY KARTNO");
    WriteRecordRows(S, sql, kBirim, true);
}

void TvzVeskoraDataMod::CreateCariStream(QIODevice& S, const QString& uS)
{
    // EFATURACARI is a constant 0 placed after the table's columns. Should the table have a column
    // of that name, it comes first and TRowColumns takes it; the constant then serves only as the
    // stand-by.
    const QString sql = QStringLiteral("Select ") + firstRows(firebirdForms(), MAXSENDRECCOUNT)
        + QStringLiteral(" C.*, 0 AS EFATURACARI from TBLCARI C WHERE DELETED = 0 ") + andFilter(FReadCariFilter)
        + QStringLiteral(" AND KARTNO > ") + pagingKey(uS) + QStringLiteral(" ORDER BY KARTNO");
    WriteRecordRows(S, sql, kCari, true);
}

void TvzVeskoraDataMod::CreateDepoStream(QIODevice& S)
{
    WriteRecordRows(S, QStringLiteral("Select * from TBLDEPOLAR WHERE DELETED = 0"), kDepo, true);
}

QString TvzVeskoraDataMod::PersonelStreamSQL(bool firebird)
{
    // The highest number after a prefix among the document numbers that begin with it and are numeric after it.
    // Firebird has no ISNUMERIC: a run of digits that fits a BIGINT is the number there.
    auto lastNumber = [firebird](const QString& table, const QString& prefix, const QString& alias) {
        // The prefix is an SQL expression, not a value, so every staff row is searched with its
        // own prefix. With prefix B and the numbers B7, B12 and BX3 the tails are 7, 12 and X3;
        // the CASE gives NULL for X3, MAX passes over it, and the result is 12. No match at all
        // gives 0. Eighteen digits is the limit because any such number fits a BIGINT, while
        // nineteen digits may not.
        if (firebird) {
            const QString tail
                = QStringLiteral("SUBSTRING(X.BELGENO FROM CHAR_LENGTH(") + prefix + QStringLiteral(") + 1 FOR 64)");
            return QStringLiteral("COALESCE((SELECT MAX(CASE WHEN ") + tail
                + QStringLiteral(" SIMILAR TO '[0-9]{1,18}' THEN CAST(") + tail
                + QStringLiteral(" AS BIGINT) END) FROM ") + table + QStringLiteral(" X WHERE X.BELGENO LIKE ") + prefix
                + QStringLiteral(" || '%' AND CHAR_LENGTH(X.BELGENO) >= CHAR_LENGTH(") + prefix
                + QStringLiteral(")), 0) AS ") + alias;
        }
        const QString tail = QStringLiteral("SUBSTRING(X.BELGENO, LEN(") + prefix + QStringLiteral(") + 1, 64)");
        return QStringLiteral("COALESCE((SELECT MAX(CASE WHEN ISNUMERIC(") + tail + QStringLiteral(") = 1 THEN CAST(")
            + tail + QStringLiteral(" AS BIGINT) END) FROM ") + table + QStringLiteral(" X WHERE X.BELGENO LIKE ")
            + prefix + QStringLiteral(" + '%' AND LEN(X.BELGENO) >= LEN(") + prefix + QStringLiteral(")), 0) AS ")
            + alias;
    };
    // Staff without a helper row, or with no prefix in it, count under the prefix B. The same
    // expression yields the prefix sent to the terminal and the one searched for, so the number
    // always belongs to the prefix beside it.
    const QString belge = QStringLiteral("COALESCE(PH.BELGEBASLIK, 'B')");
    const QString earsiv = QStringLiteral("COALESCE(PH.EARSIVBELGEBASLIK, 'B')");
    // The order of the columns matters: those of the helper table before P.* win over a staff
    // column of the same name, those after it lose, because TRowColumns stops at the first match.
    // The LEFT JOIN keeps staff who have no helper row.
    return QStringLiteral("Select PH.MAXISKONTO, PH.FIYATAKKKOMISYONEKLE, PH.KKKOMISYONKULLAN, PH.SATISLIMITI, P.*, "
                          "PH.KAPASITE, ")
        + belge + QStringLiteral(" AS BELGEBASLIK, ") + earsiv + QStringLiteral(" AS EARSIVBELGEBASLIK, ")
        + lastNumber(QStringLiteral("TBLSATFATBASLIK"), earsiv, QStringLiteral("EARSIVFATURANO")) + QStringLiteral(", ")
        + lastNumber(QStringLiteral("TBLSATFATBASLIK"), belge, QStringLiteral("FATURANO")) + QStringLiteral(", ")
        + lastNumber(QStringLiteral("TBLCARIGIRIS"), belge, QStringLiteral("THSILATNO"))
        + QStringLiteral(" from TBLPERSONEL P LEFT OUTER JOIN TBLPERSONELHELPER PH ON PH.PERSONEL = P.KARTNO "
                         "WHERE COALESCE(P.DELETED, 0) = 0");
}

void TvzVeskoraDataMod::CreatePersonelStream(QIODevice& S)
{
    WriteRecordRows(S, PersonelStreamSQL(firebirdForms()), kPersonel, true, [](const TColumnSource& Q, TRecord& R) {
        TPersonelRecord staff;
        // The row is read into a typed staff record first, so that the depot fields can be
        // compared and corrected before the record is handed back.
        ReadPersonelRecord(Q, staff);
        // The two depot fields stand in for each other when one of them is not set.
        if (staff.i32("DEPOKARTNO") < 1)
            staff.setI32("DEPOKARTNO", staff.i32("DEPO"));
        // By now DEPOKARTNO may have been filled from DEPO, so this test has an effect only when
        // DEPO is still below 1. DEPOKARTNO 0 and DEPO 4 end as 4 and 4; 7 and 0 end as 7 and 7.
        // If both are 0 they stay 0, and the terminal gets a salesperson without a depot.
        if (staff.i32("DEPO") < 1)
            staff.setI32("DEPO", staff.i32("DEPOKARTNO"));
        // This replaces the blank record made by WriteRowRecords, which writes it after the fill
        // function returns.
        R = staff;
    });
}

void TvzVeskoraDataMod::CreateBayrakKodStream(QIODevice& S)
{
    WriteRecordRows(S, QStringLiteral("Select * from TBLBAYRAKKODLARI"), kBayrakKod, true);
}

void TvzVeskoraDataMod::CreateBankalarStream(QIODevice& S)
{
    // The bank filter's column is the bank code: the settings keep no column list for banks.
    const QString filter = FReadBankaFilter.isEmpty() ? QString() : QStringLiteral(" AND BANKAKODU") + FReadBankaFilter;
    WriteRecordRows(
        S, QStringLiteral("Select * from TBLBANKALAR WHERE COALESCE(DELETED, 0) = 0 ") + filter, kBanka, false);
}

void TvzVeskoraDataMod::CreateCariSubelerStream(QIODevice& S)
{
    WriteRecordRows(S, QStringLiteral("Select * from TBLCARISUBELER"), kCariSube, false);
}

void TvzVeskoraDataMod::CreateKasalarStream(QIODevice& S)
{
    WriteRecordRows(
        S, QStringLiteral("Select * from TBLKASALAR"), kKasa, false, [](const TColumnSource& Q, TRecord& R) {
            // Only the four columns named here are taken from the row, each into the field of the
            // same name. A column missing from the table is reported by name through
            // columnNotFound.
            for (const char* name : { "ID", "KASAADI", "ACIKLAMA", "KAYITTARIHI" }) {
                const std::optional<QVariant> v = Q.column(QLatin1String(name));
                if (!v)
                    columnNotFound(QLatin1String(name));
                R.setValue(R.def().field(name), *v);
            }
            R.setI32("DELETED", 0);
        });
}

void TvzVeskoraDataMod::CreateStokHareketTanimStream(QIODevice& S)
{
    WriteRecordRows(S, QStringLiteral("Select * from TBLSTOKHAREKETTANIMLAR"), kStokHareketTanim, true);
}

void TvzVeskoraDataMod::CreateMuadilKodStream(QIODevice& S)
{
    WriteRecordRows(S, QStringLiteral("Select * from TBLBIRIMMUADILKOD"), kMuadilKod, true);
}

void TvzVeskoraDataMod::CreateRenkStream(QIODevice& S)
{
    // Colours and patterns share the record layout kKod, so this SELECT and the one in
    // CreateDesenStream must go on yielding the same three column names.
    WriteRecordRows(S, QStringLiteral("Select ID, KOD, ACIKLAMA from TBLRENKLER"), kKod, true);
}

void TvzVeskoraDataMod::CreateDesenStream(QIODevice& S)
{
    WriteRecordRows(S, QStringLiteral("Select ID, KOD, ACIKLAMA from TBLHALIDESENLER"), kKod, true);
}

void TvzVeskoraDataMod::CreateDovizStream(QIODevice& S)
{
    // With currency sending switched off the stream is left untouched, which the receiver sees as
    // no records.
    if (!FSendDoviz)
        return;
    const bool fb = firebirdForms();
    // Builds a subquery for the newest rate dated today or earlier. With rates of 3 and 5 March, a
    // request on 4 March gets that of 3 March. Both sides are cut to the day, so a rate entered
    // for a later hour today already counts. A currency without such a rate gets 1, which leaves
    // amounts unchanged when multiplied.
    auto rate = [fb](const char* column) {
        return QStringLiteral("COALESCE((Select ") + firstRows(fb, 1) + QStringLiteral(" K.") + QLatin1String(column)
            + QStringLiteral(" from TBLKURLAR K WHERE K.DOVIZID = D.KARTNO AND CAST(K.TARIH AS DATE) <= CAST(")
            + currentMoment(fb) + QStringLiteral(" AS DATE) ORDER BY K.TARIH DESC), 1)");
    };
    const QString sql = QStringLiteral("Select D.KARTNO AS ID, D.SEMBOL, D.ACIKLAMA, ") + rate("SATIS")
        + QStringLiteral(" AS SATISKURU, ") + rate("ALIS")
        + QStringLiteral(" AS ALISKURU from TBLDOVIZLER D WHERE COALESCE(D.DELETED, 0) = 0");
    WriteRecordRows(S, sql, kDoviz, false);
}

void TvzVeskoraDataMod::CreatePictureStream(QIODevice& S, const QString& uS)
{
    const bool fb = firebirdForms();
    // One picture is sent per call, that of the first item above the given key. The terminal
    // repeats the request with the key it received until nothing comes back.
    const TSqlRows rows = OpenRows(QStringLiteral("Select ") + firstRows(fb, 1)
        + QStringLiteral(
            " KARTNO, RESIM from TBLSTOKLAR WHERE COALESCE(DELETED, 0) = 0 AND COALESCE(AKTIF, 1) = 1 AND ")
        + byteLength(fb) + QStringLiteral("(RESIM) > 0 AND KARTNO > ") + pagingKey(uS)
        + QStringLiteral(" ORDER BY KARTNO"));
    if (rows.isEmpty())
        return;
    // The answer is the item's key in the first four bytes, followed by the picture as stored. The
    // receiver needs the key both to assign the picture and to ask for the next one.
    QByteArray bytes(4, '\0');
    writeI32(bytes.data(), rows.value(0, QStringLiteral("KARTNO")).toInt());
    bytes += rows.value(0, QStringLiteral("RESIM")).toByteArray();
    WriteToStream(S, bytes);
}

void TvzVeskoraDataMod::CreateEnvanterStream(QIODevice& S)
{
    // The view may hold several rows for one depot and item; they are added up, so 5 and -2 become
    // one record with 3.
    WriteRecordRows(S,
        QStringLiteral("Select DEPOID, STOKID, SUM(DEPO) AS DEPO from DEPOSTOKDURUMU GROUP BY DEPOID, STOKID"),
        kEnvanter, false);
}

void TvzVeskoraDataMod::BorcVadesiStream(QIODevice& S)
{
    // Only customers who owe something are sent. Rounding comes before the comparison, so a
    // leftover of 0.004 counts as settled.
    WriteRecordRows(S,
        QStringLiteral("Select KARTNO, BAKIYE, dbo.VADELIBAKIYE(KARTNO) AS ORTALAMAVADE from TBLCARI WHERE "
                       "ROUND(BAKIYE, 2) > 0.00"),
        kBorcVadesi, true);
}

void TvzVeskoraDataMod::CreateEkstreStream(int CariID, QIODevice& S)
{
    WriteRecordRows(S,
        QStringLiteral("Select TARIH, ISLEMTIPI, KARTNO, ISLEM, BORC, ALACAK FROM CARIDOKUM WHERE CARIID = ")
            + num(CariID) + QStringLiteral(" ORDER BY TARIH"),
        kEkstre, false);
}

void TvzVeskoraDataMod::CreateDetayEkstreStream(int CariID, QIODevice& S)
{
    // TRowColumns finds columns by name, so the aliases give the view's columns the names the
    // record asks for. ISLEM is selected twice to supply both ISLEM and ISLEMADI.
    WriteRecordRows(S,
        QStringLiteral("Select TARIH, ISLEM, ISLEM AS ISLEMADI, BELGENO, BIRIMADI, CINSI AS MALINCINSI, STOKKODU, "
                       "BORC, ALACAK, MIKTARI AS MIKTAR, FIYATI AS BIRIMFIYATI FROM DETAYCARIDOKUM WHERE CARIID = ")
            + num(CariID),
        kDetayEkstre, false);
}

void TvzVeskoraDataMod::CreateFaturaDetayStream(int T, int IslemNo, QIODevice& S)
{
    static const char* const tables[] = { "SATFAT", "SATFATIADE", "ALFAT", "ALFATIADE" };
    // The range check must come before the table name is read from the array. T is the position in
    // that list: 1 gives SATFATIADE, hence the table TBLSATFATIADEHAREKET and the index
    // TBLSATFATIADEHAREKET_FATURAID.
    if (T < 0 || T > 3)
        throw Error(QStringLiteral("%1 geçerli bir fatura türü değil.").arg(T));
    const QString t = QLatin1String(tables[T]);
    // Firebird takes no index hints: it chooses the same indexes itself.
    const bool fb = firebirdForms();
    // On SQL Server a hint naming an index that does not exist makes the whole statement fail, so
    // these indexes must be kept under exactly these names.
    auto hint = [fb](const QString& index) {
        return fb ? QString() : QStringLiteral(" WITH(INDEX=") + index + QStringLiteral(")");
    };
    // TUTARI is price times quantity before any discount; the four discounts travel beside it
    // unapplied. The LEFT JOINs keep a line whose item or unit can no longer be found, with empty
    // names.
    const QString sql = QStringLiteral("Select S.STOKKODU, S.CINSI, H.MIKTARI, B.BIRIMADI, H.FIYATI, H.FIYATI * "
                                       "H.MIKTARI AS TUTARI, H.ISKONTO1, H.ISKONTO2, H.ISKONTO3, H.ISKONTO4 from TBL")
        + t + QStringLiteral("HAREKET H") + hint(QStringLiteral("TBL") + t + QStringLiteral("HAREKET_FATURAID"))
        + QStringLiteral(" LEFT OUTER JOIN TBLSTOKLAR S") + hint(QStringLiteral("TBLSTOKLAR_KARTNO"))
        + QStringLiteral(" ON S.KARTNO = H.STOKID LEFT OUTER JOIN TBLBIRIMLEREX B")
        + hint(QStringLiteral("TBLBIRIMLEREX_KARTNO")) + QStringLiteral(" ON B.KARTNO = H.BIRIMID WHERE H.FATURAID = ")
        + num(IslemNo);
    WriteRecordRows(S, sql, kFaturaDetay, false);
}

void TvzVeskoraDataMod::createVadesiGecenFaturaStream(int C, QIODevice& M)
{
    // Sums what has been paid against one document. The first placeholder is the kind of document,
    // the second its key. The kind is needed because the tables number their rows separately:
    // without it a payment on document 15 of one table would also count for document 15 of
    // another. No payments give 0, not NULL, which would spoil the subtraction.
    const QString paid = QStringLiteral("COALESCE((Select SUM(FK.TUTAR) from TBLFATURAKAPAT FK WHERE FK.ISLEM = %1 AND "
                                        "FK.BELGENO = %2), 0)");
    const QString devirYear = QStringLiteral("COALESCE((Select TOP 1 KARTNO from TBLDEVIR WHERE MODULID = -99999), "
                                             "YEAR(GETDATE()))");
    const QString devirDate
        = QStringLiteral("DATEADD(SECOND, 1, DATEFROMPARTS(") + devirYear + QStringLiteral(", 1, 1))");
    const QString sql = QStringLiteral("Select * from (")
        + QStringLiteral("Select B.BELGENO, B.ACIKLAMA, B.CARIID, B.TUTARI, ")
        + paid.arg(QStringLiteral("2"), QStringLiteral("B.KARTNO"))
        + QStringLiteral(" AS ODENEN, B.TARIH, B.VADE from TBLURETIMSATFATBASLIK B WHERE COALESCE(B.DELETED, 0) = 0 "
                         "AND B.CARIID <> -1 AND B.VADE < GETDATE()")
        + QStringLiteral(" UNION ALL Select 'DEVİR' AS BELGENO, 'DEVİR' AS ACIKLAMA, D.CARIID, D.DEVIR AS TUTARI, ")
        + paid.arg(QStringLiteral("-1"), QStringLiteral("D.KARTNO")) + QStringLiteral(" AS ODENEN, ") + devirDate
        + QStringLiteral(" AS TARIH, ") + devirDate + QStringLiteral(" AS VADE from TBLDEVIR D WHERE D.MODULID = 1")
        + QStringLiteral(" UNION ALL Select B.BELGENO, B.ACIKLAMA, B.CARIID, B.TUTARI, ")
        + paid.arg(QStringLiteral("0"), QStringLiteral("B.KARTNO"))
        + QStringLiteral(" AS ODENEN, B.TARIH, B.VADE from TBLSATFATBASLIK B WHERE COALESCE(B.DELETED, 0) = 0 AND "
                         "B.CARIID <> -1 AND B.VADE < GETDATE()")
        + QStringLiteral(") V WHERE V.CARIID = ") + num(C)
        + QStringLiteral(" AND ROUND(V.TUTARI - V.ODENEN, 2) > 0 AND V.VADE < GETDATE() ORDER BY V.VADE");
    WriteRecordRows(M, sql, kVadesiGecenFatura, false, [](const TColumnSource& Q, TRecord& R) {
        auto value = [&Q](const char* name) {
            const std::optional<QVariant> v = Q.column(QLatin1String(name));
            if (!v)
                columnNotFound(QLatin1String(name));
            return *v;
        };
        R.setText("BELGENO", value("BELGENO").toString());
        R.setText("ACIKLAMA", value("ACIKLAMA").toString());
        // The KARTNO field of this record carries the customer's key, not that of the document.
        R.setI32("KARTNO", value("CARIID").toInt());
        const double tutar = value("TUTARI").toDouble();
        const double odenen = value("ODENEN").toDouble();
        R.setF64("TUTARI", tutar);
        R.setF64("ODENEN", odenen);
        R.setF64("KALAN", tutar - odenen);
        R.setDate("TARIH", value("TARIH").toDateTime());
        const QDateTime vade = value("VADE").toDateTime();
        R.setDate("VADE", vade);
        // daysTo counts changes of date, not spans of 24 hours: due yesterday at 23:00 and asked
        // today at 01:00 gives 1. A missing due date gives 0.
        R.setI32("GUN", vade.isValid() ? int(vade.daysTo(QDateTime::currentDateTime())) : 0);
    });
}

void TvzVeskoraDataMod::createStokSatisFiyatlariStream(int CariID, int BirimID, QIODevice& S)
{
    WriteRecordRows(S,
        QStringLiteral("Select BELGENO, TARIH, MIKTARI, FIYATI from STOKHAREKET WHERE BIRIMID = ") + num(BirimID)
            + QStringLiteral(" AND CARIID = ") + num(CariID) + QStringLiteral(" AND ISLEMTIPI = 2"),
        kStokSatisFiyati, false);
}

// ---- Requests of terminals ---------------------------------------------------------------------------

void TvzVeskoraDataMod::ReadYeniCari(QIODevice& S, QIODevice& OStream)
{
    const QByteArray bytes = ReadFromStream(S, true);
    // The record is read from a raw pointer, so at least kYeniCari.size bytes must be there. A
    // shorter message is dropped without inserting anything, and OStream stays as it was. Extra
    // bytes at the end are ignored.
    if (bytes.size() < kYeniCari.size)
        return;
    const TYeniCariRecord R(bytes.constData());
    TCariKart C;
    C.FFirmaKodu = R.text("FIRMAKODU");
    C.FFirmaAdi = R.text("FIRMAADI");
    C.FFirmaUnvani = R.text("FIRMAUNVANI");
    C.FVergiDairesi = R.text("VERGIDAIRESI");
    C.FVergiNosu = R.text("VERGINO");
    C.FSehir = R.text("SEHIR");
    C.FIlce = R.text("ILCE");
    C.FTelefon = R.text("TELEFON1");
    C.FAdres = R.text("ADRES");
    C.FKod1 = R.text("KOD1");
    C.FKod2 = R.text("KOD2");
    // The answer is the key this insert took, not the highest key after it, which another
    // terminal's customer may already hold.
    QString insert = NewCariSQL(C, false, QStringLiteral("GETDATE()"));
    // The text replaced must match, character for character, the key expression NewCariSQL puts
    // into its statement. If that wording changes, replace finds nothing and reports nothing, and
    // the insert goes back to working out a key of its own, apart from the @KARTNO sent as the
    // answer.
    insert.replace(QStringLiteral("COALESCE((SELECT MAX(KARTNO) + 1 FROM TBLCARI), 1)"), QStringLiteral("@KARTNO"));
    // The statements must travel as one batch, because @KARTNO lives only inside it. NOCOUNT keeps
    // the insert from reporting its row count ahead of the answer of the final SELECT.
    const QStringList batch { QStringLiteral("SET NOCOUNT ON"), QStringLiteral("DECLARE @KARTNO INT"),
        QStringLiteral("SET @KARTNO = COALESCE((SELECT MAX(KARTNO) + 1 FROM TBLCARI WITH(TABLOCKX)), 1)"), insert,
        QStringLiteral("SELECT @KARTNO AS KARTNO") };
    const TSqlRows rows = OpenRows(batch.join(QStringLiteral("\r\n")));
    if (rows.isEmpty())
        throw Error(QStringLiteral("Yeni cari kartın numarası okunamadı."));
    const qint64 key = rows.value(0, QStringLiteral("KARTNO")).toLongLong();
    // OStream is emptied only once the key is known, so an error earlier leaves it unchanged. The
    // key goes out as eight bytes with the lowest first: 300 begins with 2C 01, and the other six
    // are zero.
    EmptyStream(OStream);
    QByteArray answer(8, '\0');
    qToLittleEndian<qint64>(key, answer.data());
    WriteToStream(OStream, answer);
}

void TvzVeskoraDataMod::ReadYeniStok(QIODevice& S, QIODevice& OStream)
{
    const QByteArray bytes = ReadFromStream(S, true);
    if (bytes.size() < kYeniStok.size)
        return;
    const TYeniStokRecord R(bytes.constData());
    TStokKart C;
    C.FStokKodu = R.text("STOKKODU");
    C.FCinsi = R.text("CINSI");
    C.FBirimAdi = R.text("BIRIMADI");
    C.FBarkod = R.text("BARKOD");
    C.FGrup = R.text("GRUP");
    C.FAltGrup = R.text("ALTGRUP");
    C.FKod1 = R.text("KOD1");
    C.FKod2 = R.text("KOD2");
    C.FKod3 = R.text("KOD3");
    C.FKod4 = R.text("KOD4");
    C.FKod5 = R.text("KOD5");
    // The price is checked while the card is being filled, before any SQL exists, so a value that
    // is refused inserts nothing.
    C.FSatisFiyati = R.checkedF64("SATISFIYATI1");
    C.FKDV = R.i32("KDV");
    C.FKDVDahil = R.i32("KDVDAHIL") != 0;
    // The batch must declare and set @SK and @BK, because the SELECT appended below reads the new
    // item and unit keys from these variables.
    QStringList batch = NewStokBatch(C, true);
    batch.prepend(QStringLiteral("SET NOCOUNT ON"));
    batch << QStringLiteral("Select @SK AS STOKNO, @BK AS BIRIMNO");
    const TSqlRows rows = OpenRows(batch.join(QStringLiteral("\r\n")));
    if (rows.isEmpty())
        throw Error(QStringLiteral("Yeni stok kartının numarası okunamadı."));
    // Two eight-byte numbers, lowest byte first: the item key at offset 0 and the unit key at
    // offset 8. The terminal needs both to use the new item in documents.
    QByteArray answer(16, '\0');
    qToLittleEndian<qint64>(rows.value(0, QStringLiteral("STOKNO")).toLongLong(), answer.data());
    qToLittleEndian<qint64>(rows.value(0, QStringLiteral("BIRIMNO")).toLongLong(), answer.data() + 8);
    EmptyStream(OStream);
    WriteToStream(OStream, answer);
}

void TvzVeskoraDataMod::ReadYeniStokLocal(QIODevice& S, qint64& StokNo, qint64& BirimNo)
{
    const QByteArray bytes = ReadFromStream(S, true);
    // On a message that is too short both output numbers keep what the caller put in them, so the
    // caller must set them beforehand to recognise this case.
    if (bytes.size() < kYeniStokLocal.size)
        return;
    const TYeniStokLocalRecord R(bytes.constData());
    const double satisFiyati = R.checkedF64("SATISFIYATI1");
    const double alisFiyati = R.checkedF64("ALISFIYATI1");
    const QString kdv = num(R.i32("KDV"));
    // Both keys are fixed before either insert because the rows point at each other: the item
    // names the unit as ANABIRIM, the unit names the item as STOKID. With 120 and 340 as the
    // highest keys, item 121 gets ANABIRIM 341 and unit 341 gets STOKID 121. In an empty table the
    // first key is 1. Values match columns by position only, so a new column needs its value at
    // the same place. CINSI is cut to 50 characters, and a KDV rate without a department leaves
    // KDVGRUBU NULL.
    const QStringList batch { QStringLiteral("SET NOCOUNT ON"), QStringLiteral("Declare @SK Int, @BK Int"),
        QStringLiteral("Set @SK = COALESCE((Select MAX(KARTNO) FROM TBLSTOKLAR), 0) + 1"),
        QStringLiteral("Set @BK = COALESCE((Select MAX(KARTNO) FROM TBLBIRIMLEREX), 0) + 1"),
        QStringLiteral("INSERT INTO TBLSTOKLAR(CINSI, STOKKODU, KOD1, KOD2, KOD3, KOD4, KOD5, KDV, KDVDAHIL, ANABIRIM, "
                       "KARTNO, ALTSEVIYE, USTSEVIYE, GIREN, CIKAN, ISTIHBARAT, KAYITTARIHI, DELETED, RESIM, STOKTIPI, "
                       "SATF1DTARIH, SATF2DTARIH, SATF3DTARIH, SATF4DTARIH, ETKENMADDE, TEDARIKCI, MALIYET, GRUPADI, "
                       "ISLEMUYARISI, UYARIACIKLAMA, KDVGRUBU) SELECT CONVERT(NVARCHAR(50), ")
            + quoted(R.text("CINSI")) + QStringLiteral("), ") + quoted(R.text("STOKKODU")) + QStringLiteral(", ")
            + quoted(R.text("KOD1")) + QStringLiteral(", '', '', '', '', ") + kdv
            + QStringLiteral(", 0, @BK, @SK, 0, 0, 0, 0, NULL, GETDATE(), 0, NULL, 0, GETDATE(), GETDATE(), GETDATE(), "
                             "GETDATE(), ")
            + quoted(R.text("GRUP")) + QStringLiteral(", 0, 0, ") + quoted(R.text("ALTGRUP"))
            + QStringLiteral(", '', '', (SELECT TOP 1 ID FROM TBLYAZARKASAKDVDEPARTMANLAR WHERE KDV = ") + kdv
            + QStringLiteral(")"),
        QStringLiteral("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, KAYITTARIHI, BARKOD, BIRIMADI, CARPAN, EN, BOY, "
                       "YUKSEKLIK, SATISFIYATI1, SATISFIYATI2, SATISFIYATI3, SATISFIYATI4, SATISFIYATIPB1, "
                       "SATISFIYATIPB2, SATISFIYATIPB3, SATISFIYATIPB4, ALISFIYATI1, ALISFIYATI2, ALISFIYATI3, "
                       "ALISFIYATI4, ALISFIYATIPB1, ALISFIYATIPB2, ALISFIYATIPB3, ALISFIYATIPB4) SELECT @BK, @SK, "
                       "GETDATE(), ")
            + quoted(R.text("BARKOD")) + QStringLiteral(", ") + quoted(R.text("BIRIMADI"))
            + QStringLiteral(", 1, 0, 0, 0, ") + FormatFloat(QStringLiteral("0.0000"), satisFiyati, FixedFormat())
            + QStringLiteral(", 0, 0, 0, 0, 0, 0, 0, ")
            + FormatFloat(QStringLiteral("0.0000"), alisFiyati, FixedFormat())
            + QStringLiteral(", 0, 0, 0, 0, 0, 0, 0"),
        QStringLiteral("SELECT @SK As STOKNO, @BK As BIRIMNO") };
    const TSqlRows rows = OpenRows(batch.join(QStringLiteral("\r\n")));
    if (rows.isEmpty())
        throw Error(QStringLiteral("Yeni stok kartının numarası okunamadı."));
    StokNo = rows.value(0, QStringLiteral("STOKNO")).toLongLong();
    BirimNo = rows.value(0, QStringLiteral("BIRIMNO")).toLongLong();
}

void TvzVeskoraDataMod::stokFiyatDegistir(int StokID, int BirimID, QIODevice& OStream)
{
    Q_UNUSED(StokID);
    // Despite its name the stream is the input here: it holds the terminal's price record, and
    // nothing is written back to it.
    const QByteArray bytes = ReadFromStream(OStream, true);
    if (bytes.size() < kStokFiyat.size)
        return;
    const TStokFiyatRecord R(bytes.constData());
    // All four price fields are overwritten in one statement together with their SATISFIYATIPB
    // columns, so the terminal must send all four prices, not just the changed one. Only the unit
    // BirimID is touched; other units of the same item keep their prices.
    QString sql = QStringLiteral("UPDATE TBLBIRIMLEREX SET  SATISFIYATIPB1 = 0,  SATISFIYATIPB2 = 0,  SATISFIYATIPB3 = "
                                 "0,  SATISFIYATIPB4 = 0, ");
    for (int i = 1; i <= 4; ++i) {
        // The record's fields and the table's columns share the names SATISFIYATI1 to
        // SATISFIYATI4, so one counter serves both. A price of 12.34567 is stored as 12.3457. A
        // refused price throws here, before the lock is taken and before anything has been
        // changed.
        const QByteArray field = "SATISFIYATI" + QByteArray::number(i);
        sql += QStringLiteral(" SATISFIYATI") + num(i) + QStringLiteral(" = ROUND(") + priceText(R, field.constData())
            + QStringLiteral(", 4)") + (i < 4 ? QStringLiteral(", ") : QString());
    }
    sql += QStringLiteral(" WHERE KARTNO = ") + num(BirimID);
    // The lock covers creating the query as well as running it. It is declared before the query,
    // so the query is destroyed first and the lock is released last.
    QMutexLocker lock(&connectionLock());
    std::unique_ptr<db::Query> q = CreateQ();
    q->SetSQL(sql);
    RunStatement(*q, false);
}

void TvzVeskoraDataMod::talepToDepoHareket(int ID)
{
    // The total is worked out from the unit prices of today, not from prices stored with the
    // request: 3 units at 10 and 2 at 4.5 give 39. A line whose unit is missing yields NULL and is
    // passed over by SUM; a request without lines gives NULL, which is read as 0 below.
    const TSqlRows head = OpenRows(
        QStringLiteral("Select B.TARIH, B.PLASIYER, P.DEPO, (Select SUM(D.MIKTAR * U.SATISFIYATI1) from TBLTALEPDETAY "
                       "D LEFT OUTER JOIN TBLBIRIMLEREX U ON U.KARTNO = D.BIRIMID WHERE D.BASLIKID = B.ID) AS TUTAR "
                       "from TBLTALEPBASLIK B LEFT OUTER JOIN TBLPERSONEL P ON P.KARTNO = B.PLASIYER WHERE B.ID = ")
        + num(ID));
    if (head.isEmpty())
        throw Error(QStringLiteral("%1 numaralı talep bulunamadı.").arg(ID));
    const QDateTime now = QDateTime::currentDateTime();
    DepoHareketStream movement;
    // The goods move from depot 1 to the depot of the salesperson who made the request. A
    // salesperson without a depot, or one not found, gives GIRDEPOID 0.
    movement.Baslik.DEPOID = 1;
    movement.Baslik.GIRDEPOID = head.value(0, QStringLiteral("DEPO")).toInt();
    movement.Baslik.PERSONELID = head.value(0, QStringLiteral("PLASIYER")).toInt();
    // TARIH is the date of the request, while KAYITTARIHI, YIL and AY come from the moment of
    // conversion. A request of 31 December converted on 2 January therefore carries the new year
    // in YIL. VADE is today at midnight.
    movement.Baslik.TARIH = DateTimeToDays(head.value(0, QStringLiteral("TARIH")).toDateTime());
    movement.Baslik.TUTARI = head.value(0, QStringLiteral("TUTAR")).toDouble();
    movement.Baslik.KAYITTARIHI = DateTimeToDays(now);
    movement.Baslik.YIL = DateYear(now);
    movement.Baslik.AY = DateMonth(now);
    movement.Baslik.VADE = DateTimeToDays(QDateTime(now.date(), QTime(0, 0)));
    const TSqlRows lines = OpenRows(
        QStringLiteral("Select T.*, T.STOKID AS STOKID  from TBLTALEPDETAY T WHERE T.BASLIKID = ") + num(ID));
    for (int i = 0; i < lines.size(); ++i) {
        TDepoHareketSatir line;
        line.STOKID = lines.value(i, QStringLiteral("STOKID")).toInt();
        line.BIRIMID = lines.value(i, QStringLiteral("BIRIMID")).toInt();
        line.MIKTARI = lines.value(i, QStringLiteral("MIKTAR")).toDouble();
        movement.Satirlar.append(line);
    }
    // The movement is not inserted here. It is encoded as a depot movement stream and given to
    // ReadDepoHareket, so posting stays in one place. The buffer works directly on bytes, which
    // must stay alive until the reader is done.
    QByteArray bytes = writeDepoHareketStream(movement);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadDepoHareket(dhtDepoHareket, buffer);
}

QString TvzVeskoraDataMod::SatisMiktarSQL(const QString& dateCondition, int DepoID, int PersonelID)
{
    // DATEFORMAT DMY has to precede the SELECT because the dates in dateCondition are written day
    // first. The condition must use the alias B for the invoice header or H for its lines.
    // Grouping includes the unit, so an item sold both by piece and by box gives two records whose
    // quantities must not be added as they stand.
    return QStringLiteral("SET DATEFORMAT DMY\r\nSelect H.STOKID, H.BIRIMID, SUM(H.MIKTARI) AS MIKTAR from "
                          "TBLSATFATHAREKET H LEFT OUTER JOIN TBLSATFATBASLIK B WITH(INDEX=TBLSATFATBASLIK_KARTNO) ON "
                          "B.KARTNO = H.FATURAID WHERE COALESCE(B.DELETED, 0) = 0 AND H.DEPOID = ")
        + num(DepoID) + QStringLiteral(" AND H.PERSONEL = ") + num(PersonelID) + QStringLiteral(" AND ") + dateCondition
        + QStringLiteral(" GROUP BY H.BIRIMID, H.STOKID");
}

void TvzVeskoraDataMod::createTalepFatura(int DepoID, int PersonelID, QIODevice& S)
{
    // The day whose sales the next request repeats: six days back, five on a Saturday.
    const QDate today = QDate::currentDate();
    // Six days back has the weekday of tomorrow, one week earlier: on a Monday it is last week's
    // Tuesday. On a Saturday that would be a Sunday, so five days back are taken, which is Monday.
    const QDate day = today.addDays(today.dayOfWeek() == Qt::Saturday ? -5 : -6);
    try {
        WriteRecordRows(S,
            SatisMiktarSQL(QStringLiteral("CAST(B.TARIH AS DATE) = ") + DmyDateLiteral(false, QDateTime(day, QTime())),
                DepoID, PersonelID),
            kSatisMiktar, false);
    } catch (const Error&) {
        // The request is a suggestion: without it the terminal starts from an empty list.
    }
}

void TvzVeskoraDataMod::createSatisRaporu(
    const QDateTime& T1, const QDateTime& T2, int DepoID, int PersonelID, QIODevice& S)
{
    // A failed statement leaves the stream without records, which the terminal sees just as it
    // sees a period without sales. Both end days belong to the period because only the date part
    // is compared, so equal T1 and T2 report that one day.
    try {
        WriteRecordRows(S,
            SatisMiktarSQL(QStringLiteral("CAST(B.TARIH AS DATE) BETWEEN ") + DmyDateLiteral(false, T1)
                    + QStringLiteral(" AND ") + DmyDateLiteral(false, T2),
                DepoID, PersonelID),
            kSatisMiktar, false);
    } catch (const Error&) {
    }
}

// ---- Lists of what terminals reported -----------------------------------------------------------------

QString TvzVeskoraDataMod::CreateAracYuklemeListSQL()
{
    return QString();
}

QString TvzVeskoraDataMod::talepBaslikSQL()
{
    // On SQL Server joining texts with + gives NULL as soon as one part is NULL, so ADSOYAD is
    // empty when the salesperson is not found or lacks one of the two names.
    return QStringLiteral("Select B.ID, B.SENDSERVER, B.TARIH, P.AD + ' ' + P.SOYAD AS ADSOYAD from TBLTALEPBASLIK B "
                          "LEFT OUTER JOIN TBLPERSONEL P WITH(INDEX=TBLPERSONEL_KARTNO) ON P.KARTNO = B.PLASIYER");
}

QString TvzVeskoraDataMod::talepDetaySQL()
{
    return QStringLiteral("Select S.CINSI, B.BIRIMADI, D.MIKTAR from TBLTALEPDETAY D LEFT OUTER JOIN TBLBIRIMLEREX B "
                          "WITH(INDEX=TBLBIRIMLEREX_KARTNO) ON B.KARTNO = D.BIRIMID LEFT OUTER JOIN TBLSTOKLAR S "
                          "WITH(INDEX=TBLSTOKLAR_KARTNO) ON S.KARTNO = D.STOKID");
}

QString TvzVeskoraDataMod::GPSDataSQL()
{
    // Styles 104 and 108 split the moment into dd.mm.yyyy and hh:mm:ss texts for display. Sorting
    // must name Z.TARIH, the stored moment: the alias TARIH is text, and by text 02.01.2024 would
    // come before 15.12.2023.
    return QStringLiteral("SET DATEFORMAT DMY\r\nSelect P.AD + ' ' + P.SOYAD AS ADSOYAD, C.FIRMAADI, Z.LONGITUDE, "
                          "Z.LATITUDE, CONVERT(VARCHAR, Z.TARIH, 104) AS TARIH, CONVERT(VARCHAR, Z.TARIH, 108) AS SAAT "
                          "from TBLGPSDATA Z LEFT OUTER JOIN TBLPERSONEL P ON P.KARTNO = Z.PLASIYER LEFT OUTER JOIN "
                          "TBLCARI C ON C.KARTNO = Z.CARIID ORDER BY Z.TARIH");
}

QString TvzVeskoraDataMod::ziyaretSQL()
{
    // The list starts from the visits, and both joins are outer ones, so a visit stays in it even
    // if its salesperson or customer no longer exists.
    return QStringLiteral("SET DATEFORMAT DMY\r\nSelect Z.ID, Z.PERSONEL, P.AD + ' ' + P.SOYAD AS ADSOYAD, C.FIRMAADI, "
                          "Z.ACIKLAMA, CONVERT(VARCHAR, Z.TARIH, 104) AS TARIH, CONVERT(VARCHAR, Z.TARIH, 108) AS SAAT "
                          "from TBLVZZIYARET Z LEFT OUTER JOIN TBLPERSONEL P ON P.KARTNO = Z.PERSONEL LEFT OUTER JOIN "
                          "TBLCARI C ON C.KARTNO = Z.CARIID ORDER BY Z.TARIH");
}

QString TvzVeskoraDataMod::LOGDataSQL()
{
    static const struct
    {
        int modul;
        const char16_t* name;
    } names[] = { { 1, u"SATIŞ" }, { 2, u"STOK ÇIKIŞ" }, { 3, u"ALIŞ" }, { 4, u"SATIŞ İRSALİYESİ" },
        { 5, u"ALIŞ İRSALİYESİ" }, { 6, u"SATIŞ İADE" }, { 7, u"ALIŞ İADE" }, { 8, u"ALINAN SİPARİŞ" },
        { 9, u"VERİLEN SİPARİŞ" }, { 10, u"CARİ GİRİŞ" }, { 11, u"SAYIM" }, { 12, u"TALEP" }, { 13, u"DEPO HAREKET" },
        { 14, u"MÜŞTERİ ZİYARETİ" }, { 998, u"GÜN BAŞLAMA KM" }, { 999, u"GÜN KAPATMA KM" } };
    // The CASE is built from the table above, so a new kind of report needs only one more entry
    // there. The entry for 12 adds WHEN 12 THEN and the quoted name. A number not in the table is
    // shown as BİLİNMİYOR instead of an empty cell.
    QString cases = QStringLiteral("CASE Z.MODUL");
    for (const auto& n : names)
        cases
            += QStringLiteral(" WHEN ") + num(n.modul) + QStringLiteral(" THEN ") + quoted(QString::fromUtf16(n.name));
    cases += QStringLiteral(" ELSE 'BİLİNMİYOR' END AS ISLEMADI");
    return QStringLiteral("SET DATEFORMAT DMY\r\nSelect ") + cases
        + QStringLiteral(", Z.ID, P.AD + ' ' + P.SOYAD AS ADSOYAD, C.FIRMAADI, Z.LONGITUDE, Z.LATITUDE, "
                         "Z.TOPLAMMIKTAR, CONVERT(VARCHAR, Z.TARIH, 104) AS TARIH, CONVERT(VARCHAR, Z.TARIH, 108) AS "
                         "SAAT, CAST(Z.ISLEMTUTARI AS DECIMAL(18, 4)) AS ISLEMTUTARI from TBLLOG Z LEFT OUTER JOIN "
                         "TBLPERSONEL P ON P.KARTNO = Z.PLASIYER LEFT OUTER JOIN TBLCARI C ON C.KARTNO = Z.CARIID "
                         "ORDER BY Z.TARIH");
}

QString TvzVeskoraDataMod::listFaturaBaslikSQL(const QDateTime& T)
{
    // Without a usable date no condition is added and the list covers every invoice. With one,
    // both sides are compared as dd.MM.yyyy text, which leaves the time of day out, so all
    // invoices of that day match.
    QString sql = QStringLiteral(" SET DATEFORMAT DMY Select B.KARTNO, B.BELGENO, C.FIRMAADI from TBLSATFATBASLIK B "
                                 "WITH(INDEX=TBLSATFATBASLIK_TARIH) LEFT OUTER JOIN TBLCARI C ON C.KARTNO = B.CARIID");
    // Day counts up to 100 stand for "no date".
    if (T.isValid() && DateTimeToDays(T) > 100)
        sql += QStringLiteral(" WHERE CONVERT(VARCHAR, B.TARIH, 104) = ")
            + quoted(T.toString(QStringLiteral("dd.MM.yyyy")));
    return sql;
}

QString TvzVeskoraDataMod::listFaturaDetaySQL(int ID, int kodID)
{
    // kodID becomes part of a column name: 3 selects S.KOD3 as KOLIADI. It must be the number of
    // an existing KOD column, otherwise the statement fails. An ID of 0 or less lifts the
    // restriction to one invoice and returns the lines of all of them.
    QString sql = QStringLiteral("Select H.FATURAID, H.STOKID, S.CINSI, H.MIKTARI, B.BIRIMADI, S.KOD") + num(kodID)
        + QStringLiteral(" AS KOLIADI from TBLSATFATHAREKET H WITH(INDEX=TBLSATFATHAREKET_FATURAID) LEFT OUTER JOIN "
                         "TBLSTOKLAR S ON S.KARTNO = H.STOKID LEFT OUTER JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID");
    if (ID > 0)
        sql += QStringLiteral(" WHERE H.FATURAID = ") + num(ID);
    return sql;
}

void TvzVeskoraDataMod::addKoliListSQL(QStringList& FSQL, int KN)
{
    // This only appends the closing SELECT. The statements already in FSQL must have declared and
    // filled @KoliTable, and all must run as one batch, since a table variable ends with its
    // batch. The pieces carry no line breaks, so they have to be joined with a separator or "K"
    // and "LEFT" would run together. KN picks the KOD column just as kodID does in
    // listFaturaDetaySQL.
    FSQL << QStringLiteral("Select")
         << QStringLiteral(" KOLINO, S.KOD") + num(KN) + QStringLiteral(" AS KOLIADI, CINSI, SIRANO, ADET")
         << QStringLiteral("from @KoliTable K")
         << QStringLiteral("LEFT OUTER JOIN TBLSTOKLAR S WITH(INDEX=TBLSTOKLAR_KARTNO) ON S.KARTNO = K.STOKID");
}

} // namespace vz

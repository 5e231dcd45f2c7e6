// The master data and statements the LOGO module hands to terminals as record streams: items, units,
// customers (each key-paged), depots, salesmen, banks, cash boxes, a customer's statement, an
// invoice's lines, stock per depot and the quantities a salesman sold.
#include "backoffice/SqlText.h"
#include "backoffice/logo/LOGODataMod.h"
#include "backoffice/logo/LOGOSqlPieces.h"
#include "data/ExchangeRecords.h"
#include "data/Helpers.h"

#include <QDate>

namespace vz {

using namespace stream;
using namespace logo;
using sqltext::checkedKey;
using sqltext::quoted;

namespace {

// QString::number writes plain digits without group separators whatever the locale, so the result
// can stand directly in SQL text.
QString num(qint64 value)
{
    return QString::number(value);
}

// An empty filter has to add nothing at all, since a trailing AND would make the statement
// invalid. Callers must already have a condition in front of it.
QString andFilter(const QString& filter)
{
    return filter.isEmpty() ? QString() : QStringLiteral(" AND ") + filter;
}

QDateTime today()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

// The statement's line names by module × 100 + transaction code, with the kind the terminal files them under.
struct TEkstreIslem
{
    // Module and transaction code in one number: 438 is module 4 with code 38, 1001 is module 10
    // with code 1.
    int code;
    const char* name;
    // Copied unchanged into ISLEMTIPI, the value -1 included.
    int kind;
};

// Searched from the top with the first match winning, so a code should be listed once. The names
// are read back as UTF-8, which the source text has to be stored in.
constexpr TEkstreIslem kEkstreIslemleri[] = { { 381, "Satış Siparişi", -1 }, { 382, "Satınalma Siparişi", -1 },
    { 431, "Satın Alma Faturası", 3 }, { 432, "Perakende Satış İade Faturası", 4 },
    { 433, "Toptan Satış İade Faturası", 4 }, { 434, "Alınan Hizmet Faturası", 3 },
    { 435, "Alınan Proforma Faturası", -1 }, { 436, "Alım İade Faturası", 5 }, { 437, "Perakende Satış Faturası", 2 },
    { 438, "Toptan Satış Faturası", 2 }, { 439, "Verilen Hizmet Faturası", 2 },
    { 440, "Verilen Proforma Faturası", -1 }, { 441, "Verilen Vade Farkı Faturası", 3 },
    { 442, "Alınan Vade Farkı Faturası", 2 }, { 443, "Alınan Fiyat Farkı Faturası", 2 },
    { 444, "Verilen Fiyat Farkı Faturası", 3 }, { 456, "Müstahsil Makbuzu", 3 }, { 501, "Nakit Tahsilat", 1 },
    { 502, "Nakit Ödeme", 2 }, { 503, "Borç Dekontu", 0 }, { 504, "Alacak Dekontu", 1 }, { 505, "Virman İşlemi", 167 },
    { 506, "Kur Farkı İşlemi", 1 }, { 512, "Özel İşlem", 1 }, { 514, "Açılış Fişi", 1 }, { 570, "Kredi Kartı Fişi", 1 },
    { 661, "Çek Girişi", 1 }, { 662, "Senet Girişi", 1 }, { 663, "Çek Çıkış Cari Hesaba", 0 },
    { 664, "Senet Çıkış Cari Hesaba", 0 }, { 720, "Gelen Havaleler", 20 }, { 721, "Gönderilen Havaleler", 21 },
    { 728, "Banka Alınan Hizmet", 3 }, { 729, "Banka Verilen Hizmet", 2 }, { 1001, "Nakit Tahsilat", 1 },
    { 1002, "Nakit Ödeme", 0 }, { 6103, "Borç Dekontu (Çek)", 1 }, { 6104, "Alacak Dekontu (Çek)", 0 } };

// The value of a column the stream's text always names.
QVariant columnValue(const TColumnSource& Q, const char* name)
{
    // For columns the calculation depends on: a missing one is reported instead of being passed
    // over as WriteStreamRows does for record fields. The dereference below relies on
    // columnNotFound not returning.
    const std::optional<QVariant> v = Q.column(QLatin1String(name));
    if (!v)
        columnNotFound(QLatin1String(name));
    return *v;
}

// The price of an item unit's list row, in the unit's currency as the firm's currency list numbers it.
QString priceCurrency(const TLogoTables& t, const QString& firma, int kind, int priority)
{
    // Works in two steps: the price row of this item, unit, type and priority gives a currency
    // type, and the firm's currency list turns that into its own row number. The result is 0 when
    // either step finds nothing.
    return QStringLiteral("ISNULL((SELECT TOP 1 CL.LOGICALREF FROM L_CURRENCYLIST CL WHERE CL.FIRMNR = ") + firma
        + QStringLiteral(" AND CL.CURTYPE = (SELECT TOP 1 P.CURRENCY FROM ") + t.Firm
        + QStringLiteral("PRCLIST P WHERE P.CARDREF = Stok.LOGICALREF AND P.UOMREF = Birim.LOGICALREF AND P.PTYPE = ")
        + num(kind) + QStringLiteral(" AND P.PRIORITY = ") + num(priority) + QStringLiteral(")), 0)");
}

} // namespace

// ---- Writing rows as records -----------------------------------------------------------------------------

void TvzLOGODataMod::WriteStreamRows(QIODevice& S, const QString& sql, const RecordDef& def, bool rewind,
    const std::function<void(const TColumnSource&, TRecord&)>& fill)
{
    // The ERP has no column for most of a record's fields: those stay 0 or empty.
    WriteRowRecords(S, OpenRows(sql), def, [&fill](const TColumnSource& Q, TRecord& R) {
        // Fields and columns meet by name, so the aliases in a SELECT have to be spelled like the
        // record's fields; a misspelt alias raises no error here, the field just stays at its
        // default.
        for (const ColumnField& f : R.def()) {
            if (const std::optional<QVariant> v = Q.column(QLatin1String(f.name)))
                R.setValue(f, *v);
        }
        // Runs after the plain copy, so it can overwrite copied fields and can also read columns
        // that are not fields of the record.
        if (fill)
            fill(Q, R);
    });
    if (rewind)
        RewindStream(S);
}

// With FFirma 001 and FDonem 01, STINVTOT becomes LV_001_01_STINVTOT unless FLogoGO2 is set. An
// empty table name yields just the prefix, which is how CreateCariStream uses it.
QString TvzLOGODataMod::PeriodTotals(const QString& table) const
{
    return FLogoGO2 ? PeriodTable(table)
                    : QStringLiteral("LV_") + FFirma + QLatin1Char('_') + FDonem + QLatin1Char('_') + table;
}

// ---- Items, units, customers (key-paged) -----------------------------------------------------------------

void TvzLOGODataMod::CreateStokStream(QIODevice& S, const QString& uS)
{
    // Asking for a table with an empty name gives the bare prefix, to which the shared SQL pieces
    // append their own table names.
    const TLogoTables t { FirmTable(QString()), PeriodTable(QString()) };
    // One page of items: uS is the last KARTNO the caller already has, and the rows after it
    // follow in ascending order. The ORDER BY has to stay on the compared column, otherwise TOP
    // could cut off rows that the next page then skips.
    const QString sql = QStringLiteral("SELECT TOP ") + num(MAXSENDRECCOUNT)
        + QStringLiteral(" Stok.LOGICALREF AS KARTNO, Stok.CODE AS STOKKODU, Stok.NAME AS CINSI, (SELECT TOP 1 "
                         "Birim.LOGICALREF FROM ")
        + t.Firm
        + QStringLiteral("UNITSETL Birim WHERE Birim.UNITSETREF = Stok.UNITSETREF AND Birim.MAINUNIT = 1) AS ANABIRIM, "
                         "Stok.VAT AS KDV, Stok.SPECODE AS KOD1, Stok.SPECODE2 AS KOD2, Stok.SPECODE3 AS KOD3, "
                         "Stok.SPECODE4 AS KOD4, Stok.SPECODE5 AS KOD5, ")
        + onHand(t) + QStringLiteral(" AS ENVANTER FROM ") + t.Firm
        + QStringLiteral("ITEMS Stok WHERE Stok.CLASSTYPE = 0 AND Stok.ACTIVE = 0 AND Stok.LOGICALREF > ")
        + checkedKey(uS) + andFilter(FReadStokFilter) + QStringLiteral(" ORDER BY Stok.LOGICALREF");
    // Read once before the rows are written, so a run that passes midnight still gives every
    // record the same date.
    const QDateTime day = today();
    WriteStreamRows(S, sql, kStok, true, [&day](const TColumnSource& Q, TRecord& R) {
        // The terminal's stock is GIREN less CIKAN: what is on hand goes to the side its sign says.
        const double envanter = columnValue(Q, "ENVANTER").toDouble();
        // An ENVANTER of -3 gives GIREN 0 and CIKAN 3, so the difference is -3 again; neither side
        // is ever negative.
        R.setF64("GIREN", envanter > 0 ? envanter : 0);
        R.setF64("CIKAN", envanter < 0 ? -envanter : 0);
        for (const char* name : { "KAYITTARIHI", "SATF1DTARIH", "SATF2DTARIH", "SATF3DTARIH", "SATF4DTARIH" })
            R.setDate(name, day);
    });
}

void TvzLOGODataMod::CreateBirimStream(QIODevice& S, const QString& uS)
{
    const TLogoTables t { FirmTable(QString()), PeriodTable(QString()) };
    // FIRMNR is compared as a number, so the firm text loses its leading zeros: "001" becomes 1.
    const QString firma = num(FFirma.toInt());
    QString prices;
    // The ERP's priorities 0 to 3 become the field numbers 1 to 4, so priority 0 fills
    // SATISFIYATI1 and ALISFIYATI1 with their currencies. Every piece ends in a comma because the
    // CARPAN column follows in the SELECT.
    for (int priority = 0; priority < 4; ++priority) {
        const QString n = num(priority + 1);
        prices += price(t, 2, priority) + QStringLiteral(" AS SATISFIYATI") + n + QStringLiteral(", ")
            + priceCurrency(t, firma, 2, priority) + QStringLiteral(" AS SATISFIYATIPB") + n + QStringLiteral(", ")
            + price(t, 1, priority) + QStringLiteral(" AS ALISFIYATI") + n + QStringLiteral(", ")
            + priceCurrency(t, firma, 1, priority) + QStringLiteral(" AS ALISFIYATIPB") + n + QStringLiteral(", ");
    }
    // Opens its own WHERE because the inner query has no other condition. The subquery lets the
    // filter name item columns without an alias, although the outer joins have columns of the same
    // names.
    const QString stokFilter = FReadStokFilter.isEmpty()
        ? QString()
        : QStringLiteral(" WHERE Stok.LOGICALREF IN (SELECT LOGICALREF FROM ") + t.Firm + QStringLiteral("ITEMS WHERE ")
            + FReadStokFilter + QLatin1Char(')');
    // Pages by a running number instead of a table key: with uS = 500 the page starts at row 501.
    // The number is made in an inner query because WHERE cannot use a window function directly,
    // and it counts the filtered rows, so the filter has to stay the same between pages. CARPAN is
    // CONVFACT2 / CONVFACT1, for example 12 / 1 = 12, and falls back to 1 when the item has no
    // conversion row or CONVFACT1 is null or 0.
    const QString sql = QStringLiteral("SELECT TOP ") + num(MAXSENDRECCOUNT)
        + QStringLiteral(" * FROM (SELECT ROW_NUMBER() OVER(ORDER BY Birim.LOGICALREF) AS EXTERNALDBIND, "
                         "Birim.LOGICALREF AS KARTNO, Stok.LOGICALREF AS STOKID, (SELECT TOP 1 Barkod.BARCODE FROM ")
        + t.Firm
        + QStringLiteral("UNITBARCODE Barkod WHERE Barkod.UNITLINEREF = Birim.LOGICALREF AND Barkod.ITEMREF = "
                         "Stok.LOGICALREF AND Barkod.LINENR = 1) AS BARKOD, Birim.CODE AS BIRIMADI, ")
        + prices
        + QStringLiteral(
            "CASE WHEN ISNULL(Carpan.CONVFACT1, 0) = 0 THEN 1 ELSE Carpan.CONVFACT2 / Carpan.CONVFACT1 END "
            "AS CARPAN, Stok.VAT AS KDV, Carpan.WIDTH AS EN, Carpan.LENGTH AS BOY, Carpan.HEIGHT AS "
            "YUKSEKLIK FROM ")
        + unitsOfItems(t) + QStringLiteral(" LEFT JOIN ") + t.Firm
        + QStringLiteral(
            "ITMUNITA Carpan ON Carpan.ITEMREF = Stok.LOGICALREF AND Carpan.UNITLINEREF = Birim.LOGICALREF")
        + stokFilter + QStringLiteral(") AS B WHERE B.EXTERNALDBIND > ") + checkedKey(uS)
        + QStringLiteral(" ORDER BY B.EXTERNALDBIND");
    WriteStreamRows(S, sql, kBirim, true);
}

void TvzLOGODataMod::CreateCariStream(QIODevice& S, const QString& uS)
{
    // Takes the prefix from PeriodTotals, unlike items and units, so outside the FLogoGO2 layout
    // the balance join reads the period's LV_ views.
    const TLogoTables t { FirmTable(QString()), PeriodTotals(QString()) };
    // The subquery resolves the filter's bare column names against CLCARD alone, so they cannot
    // clash with the balance join.
    const QString cariFilter = FReadCariFilter.isEmpty()
        ? QString()
        : QStringLiteral(" AND C.LOGICALREF IN (SELECT LOGICALREF FROM ") + t.Firm + QStringLiteral("CLCARD WHERE ")
            + FReadCariFilter + QLatin1Char(')');
    // Paged by LOGICALREF like the items. The balance fills both BAKIYE and TLBAKIYE, and DISCRATE
    // both discount fields. Each address line is wrapped in ISNULL because adding a null to a
    // string would normally make the whole address null.
    const QString sql = QStringLiteral("SELECT TOP ") + num(MAXSENDRECCOUNT)
        + QStringLiteral(" C.LOGICALREF AS KARTNO, C.CODE AS FIRMAKODU, C.DEFINITION_ AS FIRMAADI, C.DEFINITION_ AS "
                         "FIRMAUNVANI, ")
        + bakiye() + QStringLiteral(" AS BAKIYE, ") + bakiye()
        + QStringLiteral(" AS TLBAKIYE, C.INCHARGE AS YETKILI, C.TAXOFFICE AS VERGIDAIRESI, C.TAXNR AS VERGINO, "
                         "C.SPECODE AS KOD1, C.SPECODE2 AS KOD2, C.SPECODE3 AS KOD3, C.SPECODE4 AS KOD4, C.SPECODE5 "
                         "AS KOD5, C.EMAILADDR AS EMAIL, C.WEBADDR AS URL, C.TELNRS1 AS TELEFON1, C.TELNRS2 AS "
                         "TELEFON2, C.FAXNR AS FAKS, ISNULL(C.ADDR1, '') + CHAR(13) + ISNULL(C.ADDR2, '') AS ADRES, "
                         "(SELECT TOP 1 R.ACCRISKLIMIT FROM ")
        + t.Firm
        + QStringLiteral("CLRNUMS R WHERE R.CLCARDREF = C.LOGICALREF) AS RISKLIMITI, C.DISCRATE AS SATISISKONTO, "
                         "C.DISCRATE AS ALISISKONTO, C.CITY AS SEHIR, C.POSTCODE AS POSTAKODU FROM ")
        + t.Firm + QStringLiteral("CLCARD C") + bakiyeJoin(t) + QStringLiteral(" WHERE ") + kCariListed
        + QStringLiteral(" AND C.LOGICALREF > ") + checkedKey(uS) + cariFilter
        + QStringLiteral(" ORDER BY C.LOGICALREF");
    WriteStreamRows(S, sql, kCari, true, [](const TColumnSource& Q, TRecord& R) {
        // The price group is the digit the first special code ends with.
        const QString kod = columnValue(Q, "KOD1").toString().trimmed();
        // "A3" gives 3 and "A0" gives 0, while "A" and an empty code give group 1. The null
        // character used for an empty code sorts below '0', so it needs no test of its own.
        const QChar last = kod.isEmpty() ? QChar() : kod.back();
        R.setI32("FIYATGRUBU", last >= QLatin1Char('0') && last <= QLatin1Char('9') ? last.digitValue() : 1);
    });
}

// ---- Depots, salesmen, banks, cash boxes -----------------------------------------------------------------

void TvzLOGODataMod::CreateDepoStream(QIODevice& S)
{
    // The whole list goes out at once, without paging. NAME serves as both code and description.
    WriteStreamRows(S,
        QStringLiteral("SELECT NR AS KARTNO, NAME AS KOD, NAME AS ACIKLAMA FROM L_CAPIWHOUSE WHERE FIRMNR = ")
            + num(FFirma.toInt()) + QStringLiteral(" ORDER BY NR"),
        kDepo, true);
}

void TvzLOGODataMod::CreatePersonelStream(QIODevice& S)
{
    // The LEFT JOIN keeps salesmen who have no helper row; their PH columns are then null.
    // LG_SLSMAN carries no firm in its name, so the FIRMNR condition is what keeps other firms'
    // salesmen out. ACTIVE is turned round on the way: 0 in the ERP becomes AKTIF 1.
    const QString sql = QStringLiteral("SELECT S.LOGICALREF AS KARTNO, S.DEFINITION_ AS AD, CASE WHEN S.ACTIVE = 0 "
                                       "THEN 1 ELSE 0 END AS AKTIF, PH.DEPO AS DEPO, PH.DEPO AS DEPOKARTNO, "
                                       "PH.MAXISKONTO, PH.KAPASITE, PH.SATISLIMITI, PH.BELGEBASLIK, "
                                       "ISNULL(PH.EARSIVBELGEBASLIK, PH.BELGEBASLIK) AS EARSIVBELGEBASLIK, "
                                       "PH.FIYATAKKKOMISYONEKLE, PH.KKKOMISYONKULLAN FROM LG_SLSMAN S LEFT JOIN ")
        + PeriodTable(QStringLiteral("TBLPERSONELHELPER"))
        + QStringLiteral(" PH ON PH.PERSONEL = S.LOGICALREF WHERE S.FIRMNR = ") + num(FFirma.toInt())
        + QStringLiteral(" ORDER BY S.LOGICALREF");
    WriteStreamRows(S, sql, kPersonel, true);
}

// The condition 1 = 1 accepts every row and exists so that the filter can always be appended with
// AND.
void TvzLOGODataMod::CreateBankalarStream(QIODevice& S)
{
    // The newer layout keeps other accounts than bank accounts in the same table.
    WriteStreamRows(S,
        QStringLiteral("SELECT LOGICALREF AS KARTNO, CODE AS BANKAKODU, DEFINITION_ AS BANKAADI FROM ")
            + FirmTable(QStringLiteral("BANKACC")) + QStringLiteral(" WHERE ")
            + (FLogoGO2 ? QStringLiteral("1 = 1") : QStringLiteral("CARDTYPE = 5")) + andFilter(FReadBankaFilter)
            + QStringLiteral(" ORDER BY LOGICALREF"),
        kBanka, false);
}

void TvzLOGODataMod::CreateKasalarStream(QIODevice& S)
{
    // Every cash box gets the same moment, time of day included, whereas the item stream writes
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    WriteStreamRows(S,
        QStringLiteral("SELECT LOGICALREF AS ID, CODE AS KASAADI, NAME AS ACIKLAMA FROM ")
            + FirmTable(QStringLiteral("KSCARD")) + QStringLiteral(" ORDER BY LOGICALREF"),
        kKasa, false, [&now](const TColumnSource&, TRecord& R) { R.setDate("KAYITTARIHI", now); });
}

// ---- Statement, invoice lines, stock per depot -----------------------------------------------------------

bool TvzLOGODataMod::EkstreIslem(int code, QString& name, int& kind)
{
    // On a miss the function returns false and leaves name and kind as the caller set them.
    for (const TEkstreIslem& islem : kEkstreIslemleri) {
        if (islem.code == code) {
            name = QString::fromUtf8(islem.name);
            kind = islem.kind;
            return true;
        }
    }
    return false;
}

void TvzLOGODataMod::CreateEkstreStream(int CariID, QIODevice& S)
{
    // ISLEMKODU is built by the same formula as the codes in kEkstreIslemleri, so the two have to
    // change together. Only lines of the current period's table are read, sorted by time within a
    // day.
    WriteStreamRows(S,
        QStringLiteral("SELECT DATE_ AS TARIH, LOGICALREF AS KARTNO, MODULENR * 100 + TRCODE AS ISLEMKODU, SIGN, "
                       "ROUND(AMOUNT, 2) AS TUTAR FROM ")
            + PeriodTable(QStringLiteral("CLFLINE")) + QStringLiteral(" WHERE CLIENTREF = ") + num(CariID)
            + QStringLiteral(" ORDER BY DATE_, FTIME"),
        kEkstre, false, [](const TColumnSource& Q, TRecord& R) {
            const double tutar = columnValue(Q, "TUTAR").toDouble();
            const int sign = columnValue(Q, "SIGN").toInt();
            // The amount goes to exactly one side: 150.25 with SIGN 1 gives BORC 0 and ALACAK
            // 150.25. A SIGN other than 0 or 1 leaves both at 0.
            R.setF64("BORC", sign == 0 ? tutar : 0);
            R.setF64("ALACAK", sign == 1 ? tutar : 0);
            // A code without a name leaves both empty.
            QString name;
            // 0 is also a real kind in the table, so the function's return value has to decide
            // whether a match was found, not this number.
            int kind = 0;
            if (EkstreIslem(columnValue(Q, "ISLEMKODU").toInt(), name, kind)) {
                R.setText("ISLEM", name);
                R.setI32("ISLEMTIPI", kind);
            }
        });
}

void TvzLOGODataMod::CreateFaturaDetayStream(int T, int IslemNo, QIODevice& S)
{
    Q_UNUSED(T);
    const QString indirim = quoted(QStringLiteral("İNDİRİM"));
    // STOCKREF points into SRVCARD for line type 4 and into ITEMS otherwise, so both joins test
    // the type; without that a service could pick up the item that happens to share its number.
    // They are LEFT joins so that a line matching neither card still appears. MIKTARI converts by
    // the line's factors: AMOUNT 2 with UINFO1 1 and UINFO2 12 gives 24, and a null or zero UINFO1
    // leaves the amount unchanged to avoid a division by zero.
    const QString sql = QStringLiteral("SELECT CASE WHEN L.LINETYPE = 2 THEN ") + indirim
        + QStringLiteral(" WHEN L.LINETYPE = 4 THEN Hizmet.CODE ELSE Stok.CODE END AS STOKKODU, CASE WHEN L.LINETYPE "
                         "= 2 THEN ")
        + indirim
        + QStringLiteral(" WHEN L.LINETYPE = 4 THEN Hizmet.DEFINITION_ ELSE Stok.NAME END AS CINSI, CASE WHEN "
                         "L.LINETYPE = 2 THEN 'ADET' ELSE (SELECT TOP 1 U.CODE FROM ")
        + FirmTable(QStringLiteral("UNITSETL"))
        + QStringLiteral(" U WHERE U.UNITSETREF = Stok.UNITSETREF AND U.LINENR = 1) END AS BIRIMADI, CASE WHEN "
                         "ISNULL(L.UINFO1, 0) = 0 THEN L.AMOUNT ELSE L.AMOUNT * L.UINFO2 / L.UINFO1 END AS MIKTARI, "
                         "CASE WHEN L.LINETYPE = 2 THEN 0 ELSE L.PRICE END AS FIYATI, L.TOTAL AS TUTARI FROM ")
        + PeriodTable(QStringLiteral("INVOICE")) + QStringLiteral(" F WITH(NOLOCK) INNER JOIN ")
        + PeriodTable(QStringLiteral("STLINE"))
        + QStringLiteral(" L WITH(NOLOCK) ON L.INVOICEREF = F.LOGICALREF LEFT JOIN ")
        + FirmTable(QStringLiteral("ITEMS"))
        + QStringLiteral(" Stok ON Stok.LOGICALREF = L.STOCKREF AND L.LINETYPE <> 4 LEFT JOIN ")
        + FirmTable(QStringLiteral("SRVCARD"))
        + QStringLiteral(" Hizmet ON Hizmet.LOGICALREF = L.STOCKREF AND L.LINETYPE = 4 WHERE F.LOGICALREF = ")
        + num(IslemNo) + QStringLiteral(" ORDER BY L.LINENO_");
    WriteStreamRows(S, sql, kFaturaDetay, false);
}

void TvzLOGODataMod::CreateEnvanterStream(QIODevice& S)
{
    // The totals table can hold several rows for one item and depot, so they are summed into one
    // record per pair. A pair without any row produces no record, not a zero.
    WriteStreamRows(S,
        QStringLiteral("SELECT INVENNO AS DEPOID, STOCKREF AS STOKID, SUM(ONHAND) AS DEPO FROM ")
            + PeriodTotals(QStringLiteral("STINVTOT")) + QStringLiteral(" GROUP BY STOCKREF, INVENNO"),
        kEnvanter, false);
}

// ---- Quantities sold -------------------------------------------------------------------------------------

namespace {

QString satisMiktarSQL(const QString& stline, const QString& dateCondition, int DepoID, int PersonelID)
{
    // SET DATEFORMAT travels in the same batch because it decides how the server reads day and
    // month in the date condition. Grouping by unit as well as item means an item sold in two
    // units gives two records, with no conversion between them.
    return QStringLiteral("SET DATEFORMAT DMY\r\nSELECT STOCKREF AS STOKID, UOMREF AS BIRIMID, SUM(AMOUNT) AS MIKTAR "
                          "FROM ")
        + stline + QStringLiteral(" WHERE TRCODE = 8 AND IOCODE = 3 AND SOURCEINDEX = ") + num(DepoID)
        + QStringLiteral(" AND SALESMANREF = ") + num(PersonelID) + QStringLiteral(" AND ") + dateCondition
        + QStringLiteral(" GROUP BY UOMREF, STOCKREF");
}

} // namespace

void TvzLOGODataMod::createSatisRaporu(
    const QDateTime& T1, const QDateTime& T2, int DepoID, int PersonelID, QIODevice& S)
{
    // BETWEEN includes both ends, and the cast drops any time of day from DATE_, so sales made
    // late on the last day still count.
    WriteStreamRows(S,
        satisMiktarSQL(PeriodTable(QStringLiteral("STLINE")),
            QStringLiteral("CAST(DATE_ AS DATE) BETWEEN ") + DateLiteral(false, T1) + QStringLiteral(" AND ")
                + DateLiteral(false, T2),
            DepoID, PersonelID),
        kSatisMiktar, false);
}

// Six days back is tomorrow's weekday one week earlier: a Monday looks at the Tuesday before. On a
// Saturday that would be a Sunday, so five days back gives the Monday instead.
void TvzLOGODataMod::createTalepFatura(int DepoID, int PersonelID, QIODevice& S)
{
    // The day whose sales the next request repeats: six days back, five on a Saturday.
    const QDate day = QDate::currentDate().addDays(QDate::currentDate().dayOfWeek() == Qt::Saturday ? -5 : -6);
    WriteStreamRows(S,
        satisMiktarSQL(PeriodTable(QStringLiteral("STLINE")),
            QStringLiteral("CAST(DATE_ AS DATE) = ") + DateLiteral(false, QDateTime(day, QTime(0, 0))), DepoID,
            PersonelID),
        kSatisMiktar, false);
}

} // namespace vz

// The till's look-ups answered from the ERP's cards, under the column names the till expects.
#include "backoffice/logo/LOGODataMod.h"

#include "backoffice/SqlText.h"
#include "backoffice/logo/LOGOSqlPieces.h"

#include <array>

namespace vz {

using sqltext::checkedKey;
using sqltext::checkedKeyList;
using sqltext::quoted;

namespace {

// Item columns of the till's filter, group and sub-group indexes (FFilterFld, FGrupFld, FAltGrupFld).
constexpr std::array<const char*, 7> kStokGroupColumns
    = { "SPECODE", "SPECODE2", "SPECODE", "SPECODE2", "SPECODE3", "SPECODE4", "SPECODE5" };
// Customer columns of the till's customer filter (FCarifilterField).
constexpr std::array<const char*, 6> kCariFilterColumns
    = { "SPECODE", "SPECODE", "SPECODE2", "SPECODE3", "SPECODE4", "SPECODE5" };

// An index outside the table is brought to its nearest end, so no text names a column that does not exist.
template <std::size_t N> QString columnAt(const std::array<const char*, N>& columns, int index)
{
    // The bound is taken as int because qBound needs one type for its three arguments. With the
    // six customer columns, index 9 becomes 5 and gives SPECODE5, while -1 becomes 0 and gives
    // SPECODE. The clamp also keeps at() from throwing.
    return QString::fromLatin1(columns.at(std::size_t(qBound(0, index, int(N) - 1))));
}

// Turns a number into plain decimal digits, so callers can join it to SQL text without quotes.
QString num(qint64 value)
{
    return QString::number(value);
}

// Activity names of the terminal log by module.
QString logIslemAdiCase()
{
    // These numbers belong to the MODUL column of the terminal log and are not those of
    // EFaturaModulID: 13 is a depot movement here but ftAlis there. The names are read with
    // fromUtf8 because they hold Turkish letters outside Latin-1.
    static const std::pair<int, const char*> names[] = { { 1, "SATIŞ" }, { 2, "STOK ÇIKIŞ" }, { 3, "ALIŞ" },
        { 4, "SATIŞ İRSALİYESİ" }, { 5, "ALIŞ İRSALİYESİ" }, { 6, "SATIŞ İADE" }, { 7, "ALIŞ İADE" },
        { 8, "ALINAN SİPARİŞ" }, { 9, "VERİLEN SİPARİŞ" }, { 10, "CARİ GİRİŞ" }, { 11, "SAYIM" }, { 12, "TALEP" },
        { 13, "DEPO HAREKET" }, { 14, "MÜŞTERİ ZİYARETİ" }, { 998, "GÜN BAŞLAMA KM" }, { 999, "GÜN KAPATMA KM" } };
    // The text refers to alias Z, so the query using it must call the log table Z, as LOGDataSQL
    // does. A module missing from the table falls to the ELSE branch rather than giving NULL.
    QString text = QStringLiteral("CASE Z.MODUL");
    for (const auto& [modul, name] : names)
        text += QStringLiteral(" WHEN ") + num(modul) + QStringLiteral(" THEN ") + quoted(QString::fromUtf8(name));
    return text + QStringLiteral(" ELSE 'BİLİNMİYOR' END AS ISLEMADI");
}

} // namespace

// ---- Common pieces (shared with the exchange streams) ----

namespace logo {

// Needs the customer card under alias C. SelectCariSQL and ReadCariSQL share it so that both offer
// the same customers; FindCariSQL leaves it out and so can also read a card that is not listed.
const QString kCariListed = QStringLiteral("C.CARDTYPE <> 22 AND C.ACTIVE = 0 AND C.LOGICALREF > 1");

// Debit minus credit, so a positive balance is money the customer owes: 150 debit and 40 credit
// give 110. It reads alias BAKIYE and therefore works only in a query that also contains
// bakiyeJoin. The ISNULLs turn the missing totals row of a customer without movements into a
// balance of 0.
QString bakiye()
{
    return QStringLiteral("ROUND((ISNULL(BAKIYE.DEBIT, 0) - ISNULL(BAKIYE.CREDIT, 0)), 2)");
}

// The TOTTYP test stands in the ON clause on purpose. In the WHERE clause it would drop the
// customers that have no totals row, since their joined columns are NULL.
QString bakiyeJoin(const TLogoTables& t)
{
    return QStringLiteral(" LEFT JOIN ") + t.Period
        + QStringLiteral("GNTOTCL BAKIYE ON BAKIYE.CARDREF = C.LOGICALREF AND BAKIYE.TOTTYP = 1");
}

// A subquery tied to the outer alias Stok, so the calling query must name the item card that way.
// It sums only rows with a negative INVENNO; FiyatGorSQL asks for one depot's INVENNO instead. An
// item without totals gives 0.
QString onHand(const TLogoTables& t)
{
    return QStringLiteral("ISNULL((SELECT SUM(ONHAND) from ") + t.Period
        + QStringLiteral("STINVTOT WHERE STOCKREF = Stok.LOGICALREF AND INVENNO < 0), 0)");
}

// Builds a scalar subquery for one price, tied to the outer aliases Stok and Birim, so it fits
// only queries built on unitsOfItems. The result excludes VAT: a price of 118 marked as including
// VAT, on an item with VAT 18, becomes 118 / 1.18 = 100.00, while an unmarked price is only
// rounded. TOP 1 keeps the subquery to one value, and a missing price gives 0, which callers
// cannot tell from a real zero price. Kind 2 feeds the sale price columns and kind 1 ALISFIYATI.
QString price(const TLogoTables& t, int kind, int priority)
{
    return QStringLiteral("ISNULL((SELECT TOP 1 ROUND(CASE WHEN P.INCVAT = 1 THEN P.PRICE / ((100.0 + ISNULL(Stok.VAT, "
                          "1)) / 100.0) ELSE P.PRICE END, 2) FROM ")
        + t.Firm + QStringLiteral("PRCLIST P WHERE P.CARDREF = Stok.LOGICALREF AND P.UOMREF = Birim.LOGICALREF AND ")
        + QStringLiteral("P.PTYPE = ") + num(kind) + QStringLiteral(" AND P.PRIORITY = ") + num(priority)
        + QStringLiteral("), 0)");
}

// Joins through the unit set, so an item appears once for each unit of its set: a set with piece,
// box and pallet gives three rows. A query meant for one unit must also restrict Birim.LOGICALREF.
// The aliases Birim and Stok are relied on by price, onHand and barcodeJoin.
QString unitsOfItems(const TLogoTables& t)
{
    return t.Firm + QStringLiteral("UNITSETL Birim INNER JOIN ") + t.Firm
        + QStringLiteral("ITEMS Stok ON Birim.UNITSETREF = Stok.UNITSETREF");
}

// Follows unitsOfItems and matches both unit line and item, because several items can share a unit
// set and the unit line alone would bring in the barcodes of the others. The left join keeps units
// without a barcode, with BARCODE NULL; a unit with two barcodes gives two rows.
QString barcodeJoin(const TLogoTables& t)
{
    return QStringLiteral(" LEFT JOIN ") + t.Firm
        + QStringLiteral("UNITBARCODE Barkod ON Barkod.UNITLINEREF = Birim.LOGICALREF AND Barkod.ITEMREF = "
                         "Stok.LOGICALREF");
}

} // namespace logo

using namespace logo;

// ---- Customers -------------------------------------------------------------------------------------------

QString TvzLOGODataMod::SelectCariSQL(const QString& EID, bool)
{
    // Firm comes first and Period second, and the two must not be swapped: card tables such as
    // CLCARD, ITEMS and UNITSETL take the firm prefix, while totals, invoices and movement lines
    // take the period prefix. The other queries here build the same pair.
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    QString sql
        = QStringLiteral("SELECT C.LOGICALREF AS KARTNO, CAST(0 AS SMALLINT) AS ISSEL, C.CODE AS FIRMAKODU, "
                         "C.DEFINITION_ AS FIRMAUNVANI, C.DEFINITION_ AS FIRMAADI, C.SPECODE AS KOD1, C.SPECODE2 "
                         "AS KOD2, C.SPECODE3 AS KOD3, C.SPECODE4 AS KOD4, C.SPECODE5 AS KOD5, ")
        + bakiye() + QStringLiteral(" AS BAKIYE FROM ") + t.Firm + QStringLiteral("CLCARD C") + bakiyeJoin(t)
        + QStringLiteral(" WHERE ") + kCariListed;
    // The keys given are always left out of the list, whatever isNot asks.
    if (!EID.trimmed().isEmpty())
        sql += QStringLiteral(" AND C.LOGICALREF NOT IN(") + checkedKeyList(EID) + QStringLiteral(")");
    // The customer filter applies only when FTumCariler is off and a filter column is chosen. The
    // test for a negative index must stay, since columnAt would turn -1 into the first column and
    // filter by it.
    if (!FTumCariler && FCarifilterField >= 0)
        sql += QStringLiteral(" AND ISNULL(C.") + columnAt(kCariFilterColumns, FCarifilterField)
            + QStringLiteral(", '') = ") + quoted(FCariFilterFldValue);
    return sql;
}

// The counterpart of SelectCariSQL: here the given keys are the ones kept, and the till's customer
// filter is not applied. An empty EID adds no condition and returns all listed customers.
QString TvzLOGODataMod::ReadCariSQL(const QString& EID)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    QString sql = QStringLiteral("SELECT C.LOGICALREF AS KARTNO, C.CODE AS FIRMAKODU, C.DEFINITION_ AS FIRMAADI, "
                                 "C.DEFINITION_ AS FIRMAUNVANI, ")
        + bakiye() + QStringLiteral(" AS BAKIYE FROM ") + t.Firm + QStringLiteral("CLCARD C") + bakiyeJoin(t)
        + QStringLiteral(" WHERE ") + kCariListed;
    if (!EID.trimmed().isEmpty())
        sql += QStringLiteral(" AND C.LOGICALREF IN(") + checkedKeyList(EID) + QStringLiteral(")");
    return sql;
}

// Reads one customer by key. The risk limit and the last invoice and movement dates are scalar
// subqueries rather than joins, so a customer with many invoices still gives one row. For a
// customer without invoices or movements the dates are NULL.
QString TvzLOGODataMod::FindCariSQL(const QVariant& K)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    return QStringLiteral(
               "SELECT C.CODE AS FIRMAKODU, C.DEFINITION_ AS FIRMAADI, C.SPECODE AS KOD1, C.SPECODE2 AS KOD2, "
               "C.SPECODE3 AS KOD3, C.SPECODE4 AS KOD4, C.SPECODE5 AS KOD5, ")
        + bakiye() + QStringLiteral(" AS BAKIYE, (SELECT TOP 1 R.ACCRISKLIMIT FROM ") + t.Firm
        + QStringLiteral("CLRNUMS R WHERE R.CLCARDREF = C.LOGICALREF) AS RISKLIMITI, (SELECT MAX(F.DATE_) FROM ")
        + t.Period + QStringLiteral("INVOICE F WHERE F.CLIENTREF = C.LOGICALREF) AS SONFATURATARIHI, ")
        + QStringLiteral("(SELECT MAX(L.DATE_) FROM ") + t.Period
        + QStringLiteral("CLFLINE L WHERE L.CLIENTREF = C.LOGICALREF) AS SONODEMETARIHI FROM ") + t.Firm
        + QStringLiteral("CLCARD C") + bakiyeJoin(t) + QStringLiteral(" WHERE C.LOGICALREF = ")
        + checkedKey(K.toString());
}

// Translates a customer code into its key; -1 is the fallback handed to FirstValue, so callers
// must test for it before using the result as a key.
int TvzLOGODataMod::findCariID(const QString& FK)
{
    return FirstValue(QStringLiteral("SELECT TOP 1 LOGICALREF FROM ") + FirmTable(QStringLiteral("CLCARD"))
            + QStringLiteral(" WHERE CODE = ") + quoted(FK),
        -1)
        .toInt();
}

// ---- Staff, depots, cash boxes, banks ---------------------------------------------------------------------

QString TvzLOGODataMod::SelectPersonelSQL()
{
    // LG_SLSMAN carries no firm in its name and holds the staff of all firms, hence the FIRMNR
    // condition. FFirma is text that also forms part of table names, so it is made a number here:
    // 001 becomes 1.
    return QStringLiteral("SELECT LOGICALREF AS KARTNO, DEFINITION_ AS ADSOYAD FROM LG_SLSMAN WHERE FIRMNR = ")
        + num(FFirma.toInt());
}

// Every salesman of every firm: the login compares the typed password with PASS.
QString TvzLOGODataMod::UserNamesSQL()
{
    return QStringLiteral("SELECT LOGICALREF AS ID, SPECODE AS USERNAME, CYPHCODE AS PASS, SPECODE AS FULLNAME FROM "
                          "LG_SLSMAN");
}

// The argument is ignored: each branch gets the same user list.
QString TvzLOGODataMod::SubeUserNamesSQL(const QString&)
{
    return UserNamesSQL();
}

// Salesman codes are looked up within the current firm, because another firm may use the same code
// in this shared table. The fallback is an invalid QVariant rather than a number, so it cannot be
// mistaken for a key.
QVariant TvzLOGODataMod::FindPersonelID(const QString& PK)
{
    return FirstValue(QStringLiteral("SELECT LOGICALREF FROM LG_SLSMAN WHERE FIRMNR = ") + num(FFirma.toInt())
            + QStringLiteral(" AND CODE = ") + quoted(PK),
        QVariant());
}

// The depot's key here is its number NR, not LOGICALREF, since invoices and stock totals refer to
// depots by number. NAME is returned as both name and code.
QString TvzLOGODataMod::SelectDepoSQL()
{
    return QStringLiteral("SELECT NR AS IND, NAME AS DEPOADI, NAME AS DEPOKODU FROM L_CAPIWHOUSE WHERE FIRMNR = ")
        + num(FFirma.toInt());
}

// Searches by NAME because SelectDepoSQL gives that same column out as the depot code. If one
// changes, the other must follow.
QVariant TvzLOGODataMod::FindDepoID(const QString& PK)
{
    return FirstValue(QStringLiteral("SELECT NR FROM L_CAPIWHOUSE WHERE FIRMNR = ") + num(FFirma.toInt())
            + QStringLiteral(" AND NAME = ") + quoted(PK),
        QVariant());
}

QString TvzLOGODataMod::SelectKasaSQL()
{
    return QStringLiteral("SELECT LOGICALREF AS IND, CODE AS SUBEADI, NAME AS KASAADI, NAME AS ACIKLAMA FROM ")
        + FirmTable(QStringLiteral("KSCARD"));
}

QString TvzLOGODataMod::SelectBankaSQL()
{
    return QStringLiteral("SELECT LOGICALREF AS IND, CODE AS KOD, DEFINITION_ AS ADI FROM ")
        + FirmTable(QStringLiteral("BNCARD"));
}

// Goes from the IND given by SelectBankaSQL back to the bank's code, with an empty text as the
// fallback.
QString TvzLOGODataMod::BankaKodu(int ID)
{
    return FirstValue(QStringLiteral("SELECT CODE FROM ") + FirmTable(QStringLiteral("BNCARD"))
            + QStringLiteral(" WHERE LOGICALREF = ") + num(ID),
        QString())
        .toString();
}

// ---- Items and units -------------------------------------------------------------------------------------

QString TvzLOGODataMod::SelectStokSQL(int)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    return QStringLiteral("SELECT Stok.LOGICALREF AS KARTNO, Stok.CODE AS STOKKODU, Stok.NAME AS CINSI, ") + onHand(t)
        + QStringLiteral(" AS ENVANTER FROM ") + t.Firm + QStringLiteral("ITEMS Stok WHERE Stok.CARDTYPE <> 22");
}

// An empty EID leaves out the WHERE clause and reads all item cards, without the CARDTYPE
// condition of SelectStokSQL. LOGICALREF needs no alias in the added condition because ITEMS is
// the only table of the outer query.
QString TvzLOGODataMod::ReadStokSQL(const QString& EID)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    QString sql = QStringLiteral("SELECT Stok.LOGICALREF AS KARTNO, Stok.CODE AS STOKKODU, Stok.NAME AS CINSI, ")
        + onHand(t) + QStringLiteral(" AS DEPO FROM ") + t.Firm + QStringLiteral("ITEMS Stok");
    if (!EID.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE LOGICALREF IN(") + checkedKeyList(EID) + QStringLiteral(")");
    return sql;
}

QVariant TvzLOGODataMod::FindStokID(const QString& PK)
{
    return FirstValue(QStringLiteral("SELECT LOGICALREF FROM ") + FirmTable(QStringLiteral("ITEMS"))
            + QStringLiteral(" WHERE CODE = ") + quoted(PK),
        QVariant());
}

// Both conditions are needed: a unit code such as a piece or box code can occur in many unit sets,
// and the item narrows it to its own set. SID enters the text unquoted and so goes through
// checkedKey, while the code goes in as a quoted literal.
QVariant TvzLOGODataMod::FindBirimID(const QString& SID, const QString& PK)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    return FirstValue(QStringLiteral("SELECT Birim.LOGICALREF FROM ") + unitsOfItems(t)
            + QStringLiteral(" WHERE Stok.LOGICALREF = ") + checkedKey(SID) + QStringLiteral(" AND Birim.CODE = ")
            + quoted(PK),
        QVariant());
}

QString TvzLOGODataMod::selectBirimSQL()
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    // The older ERP layout has no stock view; the newer one keeps the totals in the view.
    const QString totals = (FLogoGO2 ? QStringLiteral("LG_") : QStringLiteral("LV_")) + FFirma + QLatin1Char('_')
        + FDonem + QStringLiteral("_STINVTOT");
    // The stock subquery is written out instead of calling onHand because the name of the totals
    // may carry another prefix than t.Period. It depends only on the item, so each unit row of an
    // item shows the same DEPO figure, not converted into that unit.
    return QStringLiteral("SELECT Birim.LOGICALREF AS BIRIMKARTNO, Stok.LOGICALREF AS STOKKARTNO, Stok.CODE AS "
                          "STOKKODU, Stok.NAME AS CINSI, Birim.CODE AS BIRIMADI, ISNULL((SELECT SUM(ONHAND) from ")
        + totals + QStringLiteral(" WHERE STOCKREF = Stok.LOGICALREF AND INVENNO < 0), 0) AS DEPO FROM ")
        + unitsOfItems(t);
}

// Lists the units whose set is used by at least one item. The IN subquery, unlike a join to ITEMS,
// gives a unit once even when many items share its set.
QString TvzLOGODataMod::tumBirimSQL()
{
    return QStringLiteral("SELECT LOGICALREF AS KARTNO, CODE AS BIRIMKODU, NAME AS BIRIMADI FROM ")
        + FirmTable(QStringLiteral("UNITSETL")) + QStringLiteral(" WHERE UNITSETREF IN(SELECT UNITSETREF FROM ")
        + FirmTable(QStringLiteral("ITEMS")) + QStringLiteral(" WHERE CARDTYPE <> 22)");
}

// Gives one row for each pair of unit and barcode of the item, and a row with BARKOD NULL for a
// unit without a barcode, so the caller must expect several rows.
QString TvzLOGODataMod::stokDataSQL(int stokID)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    return QStringLiteral("SELECT Stok.CODE AS STOKKODU, Stok.NAME AS CINSI, Birim.NAME AS BIRIMADI, Barkod.BARCODE AS "
                          "BARKOD, Stok.NAME2 AS ACIKLAMA2, Stok.NAME3 AS ACIKLAMA3 FROM ")
        + unitsOfItems(t) + barcodeJoin(t) + QStringLiteral(" WHERE Stok.LOGICALREF = ") + num(stokID);
}

// Finds an item and unit from barcodes and returns them through S and B. When the list is empty or
// no barcode matches, both keep the values the caller gave them, so the caller should set them
// beforehand.
void TvzLOGODataMod::findStokBirimID(const QString& F, const QString& OB, int& S, int& B)
{
    // F is a comma-separated list of barcodes; each goes into the text as a literal of its own.
    QStringList barcodes;
    // Empty parts are skipped and blanks around a barcode are cut: "869,, 870" gives the two
    // literals 869 and 870.
    for (const QString& barcode : F.split(QLatin1Char(','), Qt::SkipEmptyParts))
        barcodes << quoted(barcode.trimmed());
    // Without this return the query would hold an empty IN() list, which is a syntax error.
    if (barcodes.isEmpty())
        return;
    const TSqlRows found
        = OpenRows(QStringLiteral("SELECT TOP 1 UNITLINEREF, ITEMREF FROM ") + FirmTable(QStringLiteral("UNITBARCODE"))
            + QStringLiteral(" WHERE BARCODE IN(") + barcodes.join(QStringLiteral(", ")) + QStringLiteral(")"));
    if (found.isEmpty())
        return;
    S = found.value(0, QStringLiteral("ITEMREF")).toInt();
    // The unit code OB decides first; the unit line the barcode belongs to is passed as the
    // fallback for when no unit carries that code.
    B = FirstValue(QStringLiteral("SELECT TOP 1 LOGICALREF FROM ") + FirmTable(QStringLiteral("UNITSETL"))
            + QStringLiteral(" WHERE CODE = ") + quoted(OB),
        found.value(0, QStringLiteral("UNITLINEREF")))
            .toInt();
}

// Returns the unit key for a scanned barcode and sets stokID, or returns -1 and leaves stokID
// alone. Miktar changes only for a readable scale label, and that happens before the look-up, so
// it may have been set even when the result is -1. Callers should test the result first.
int TvzLOGODataMod::FindBirimKartNo(const QString& Barkod, int& stokID, double& Miktar)
{
    if (Barkod.size() < 2)
        return -1;
    QString code = Barkod;
    // A weighing-scale label: the item code, then the weight in grams (01250 is 1.250 kg).
    if (Barkod.startsWith(QLatin1String("27")) || Barkod.startsWith(QLatin1String("28"))
        || Barkod.startsWith(QLatin1String("29"))) {
        // For 2712345012506 the code searched is 2712345 and the weight digits are 01250; the
        // final digit is not used. The ERP must therefore hold the seven-character code as the
        // barcode, not the whole label.
        code = Barkod.left(7);
        const QString grams = Barkod.mid(7, 5);
        bool ok = false;
        const double weight = (grams.left(2) + QLatin1Char('.') + grams.mid(2)).toDouble(&ok);
        // The length test matters as much as ok: a label cut short to 0125 would still parse, as
        // 01.25. In such a case the caller's Miktar is kept.
        if (ok && grams.size() == 5)
            Miktar = weight;
    }
    const TSqlRows found = OpenRows(
        QStringLiteral("SELECT Birim.LOGICALREF AS BIRIMKARTNO, Barkod.ITEMREF AS ITEMREF FROM ")
        + FirmTable(QStringLiteral("UNITSETL")) + QStringLiteral(" Birim INNER JOIN ")
        + FirmTable(QStringLiteral("UNITBARCODE"))
        + QStringLiteral(" Barkod ON Barkod.UNITLINEREF = Birim.LOGICALREF WHERE Barkod.BARCODE = ") + quoted(code));
    if (found.isEmpty())
        return -1;
    stokID = found.value(0, QStringLiteral("ITEMREF")).toInt();
    return found.value(0, QStringLiteral("BIRIMKARTNO")).toInt();
}

// Reads one unit of one item with its barcode, multiplier, stock and price. The inner query is
// wrapped as T so that the outer WHERE can use the column names BIRIMKARTNO and STOKKARTNO, which
// SQL does not allow beside the SELECT that defines them. Price groups count from 1 and priorities
// from 0, so FFiyatGrubu 1 reads priority 0. A unit with several barcodes gives several rows.
QString TvzLOGODataMod::FindTERVOStokSQL(int BirimKNo, int StokId, int)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    return QStringLiteral(
               "SELECT * FROM (SELECT Birim.LOGICALREF AS BIRIMKARTNO, 0 AS KDVDAHIL, Stok.VAT AS KDV, "
               "Barkod.BARCODE AS BARKOD, Stok.LOGICALREF AS STOKKARTNO, Stok.CODE AS STOKKODU, Stok.NAME AS "
               "CINSI, Birim.CODE AS BIRIMADI, Carpan.CONVFACT2 / Carpan.CONVFACT1 AS CARPAN, ")
        + onHand(t) + QStringLiteral(" AS DEPO, 0 AS SATISINDIRIM, ") + price(t, 2, FFiyatGrubu - 1)
        + QStringLiteral(" AS FIYATI FROM ") + unitsOfItems(t) + barcodeJoin(t) + QStringLiteral(" LEFT JOIN ") + t.Firm
        + QStringLiteral("ITMUNITA Carpan ON Carpan.UNITLINEREF = Birim.LOGICALREF AND Carpan.ITEMREF = "
                         "Stok.LOGICALREF) T WHERE BIRIMKARTNO = ")
        + num(BirimKNo) + QStringLiteral(" AND STOKKARTNO = ") + num(StokId);
}

// Price check for one unit of one item. It uses priority 0 whatever the till's price group, and
// the stock is that of depot DepoID alone, unlike the figure from onHand.
QString TvzLOGODataMod::FiyatGorSQL(int BirimID, int StokID, int DepoID)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    return QStringLiteral("SELECT Stok.LOGICALREF AS STOKKARTNO, Birim.LOGICALREF AS BIRIMKARTNO, '' AS GRUPADI, '' AS "
                          "ALTGRUP, Stok.CODE AS STOKKODU, Stok.NAME AS CINSI, Birim.CODE AS BIRIMADI, ")
        + price(t, 2, 0) + QStringLiteral(" AS FIYATI, ") + price(t, 1, 0)
        + QStringLiteral(" AS ALISFIYATI, Stok.SPECODE AS KOD1, Stok.SPECODE2 AS KOD2, Stok.SPECODE3 AS KOD3, "
                         "Stok.SPECODE4 AS KOD4, Stok.SPECODE5 AS KOD5, ISNULL((SELECT SUM(ONHAND) from ")
        + t.Period + QStringLiteral("STINVTOT WHERE STOCKREF = Stok.LOGICALREF AND INVENNO = ") + num(DepoID)
        + QStringLiteral("), 0) AS DEPO FROM ") + unitsOfItems(t) + QStringLiteral(" WHERE Birim.LOGICALREF = ")
        + num(BirimID) + QStringLiteral(" AND Stok.LOGICALREF = ") + num(StokID);
}

// ---- Product buttons -------------------------------------------------------------------------------------

QString TvzLOGODataMod::CreateStokListSQL()
{
    // First step of the product buttons: the distinct groups among the items that pass the till's
    // filter. CreateStokAltGrupSQL then takes a chosen group. The sort column must be the selected
    // one, as SELECT DISTINCT allows no other in ORDER BY.
    const QString group = columnAt(kStokGroupColumns, FGrupFld);
    return QStringLiteral("Select DISTINCT(") + group + QStringLiteral(") AS GRUPADI FROM ")
        + FirmTable(QStringLiteral("ITEMS")) + QStringLiteral(" WHERE ") + columnAt(kStokGroupColumns, FFilterFld)
        + QStringLiteral(" = ") + quoted(FFilterFldValue) + QStringLiteral(" ORDER BY ") + group;
}

QString TvzLOGODataMod::CreateStokAltGrupSQL(const QString& G)
{
    const QString sub = columnAt(kStokGroupColumns, FAltGrupFld);
    return QStringLiteral("Select DISTINCT(") + sub + QStringLiteral(") AS GRUPADI FROM ")
        + FirmTable(QStringLiteral("ITEMS")) + QStringLiteral(" WHERE ") + columnAt(kStokGroupColumns, FFilterFld)
        + QStringLiteral(" = ") + quoted(FFilterFldValue) + QStringLiteral(" AND ")
        + columnAt(kStokGroupColumns, FGrupFld) + QStringLiteral(" = ") + quoted(G) + QStringLiteral(" ORDER BY ")
        + sub;
}

// Lists the items behind a button, one row for each unit, with G compared to the sub-group column;
// an empty G keeps all items that pass the filter. The inner query returns the five SPECODE
// columns under their own names because the outer WHERE and ORDER BY choose among them. A column
// added to kStokGroupColumns must be added there too.
QString TvzLOGODataMod::CreateStoklarSQL(const QString& G)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    const QString sub = columnAt(kStokGroupColumns, FAltGrupFld);
    QString sql = QStringLiteral("SELECT * FROM (SELECT Birim.LOGICALREF AS BIRIMKARTNO, 0 AS KDVDAHIL, Stok.VAT AS "
                                 "KDV, Stok.LOGICALREF AS STOKKARTNO, Stok.NAME AS CINSI, Birim.CODE AS BIRIMADI, "
                                 "Stok.SPECODE, Stok.SPECODE2, Stok.SPECODE3, Stok.SPECODE4, Stok.SPECODE5, ")
        + price(t, 2, FFiyatGrubu - 1) + QStringLiteral(" AS FIYATI, NULL AS RESIM FROM ") + unitsOfItems(t)
        + QStringLiteral(" WHERE Stok.CARDTYPE <> 22) T WHERE ") + columnAt(kStokGroupColumns, FFilterFld)
        + QStringLiteral(" = ") + quoted(FFilterFldValue);
    if (!G.isEmpty())
        sql += QStringLiteral(" AND ") + sub + QStringLiteral(" = ") + quoted(G);
    return sql + QStringLiteral(" ORDER BY ") + sub;
}

QString TvzLOGODataMod::hizliMenuSQL()
{
    return QString();
}

// Chooses between three sources: the ERP's price list, the general prices in TBLVZSTOKFIYATLAR, or
// those overlaid with one customer's own prices.
QString TvzLOGODataMod::miniStokSQL(int FCariID, bool FUseVZStokFiyat)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    // Brings the price group to the ERP's priority, which starts at 0: group 2 reads priority 1 as
    // FIYATI and priority 2 as FIYAT2.
    const int g = FFiyatGrubu - 1;
    if (!FUseVZStokFiyat) {
        // The ERP has no second sale price column: the next price priority serves as the second price.
        return QStringLiteral("SELECT Birim.LOGICALREF AS BIRIMKARTNO, 0 AS KDVDAHIL, Stok.VAT AS KDV, Stok.LOGICALREF "
                              "AS STOKKARTNO, Stok.NAME AS CINSI, Birim.NAME AS BIRIMADI, ")
            + price(t, 2, g) + QStringLiteral(" AS FIYATI, ") + price(t, 2, g + 1)
            + QStringLiteral(" AS FIYAT2, NULL AS RESIM FROM ") + unitsOfItems(t)
            + QStringLiteral(" WHERE Stok.CARDTYPE <> 22");
    }
    // Kept without a WHERE clause so that it can be returned as it is or have the exclusion of
    // customer-priced items appended below.
    const QString general
        = QStringLiteral("SELECT F.BIRIMID AS BIRIMKARTNO, 0 AS KDVDAHIL, Stok.VAT AS KDV, "
                         "Stok.SPECODE2 AS OK2, F.STOKID AS STOKKARTNO, Stok.NAME AS CINSI, Birim.NAME "
                         "AS BIRIMADI, F.FIYAT AS FIYATI, F.FIYAT2, NULL AS RESIM FROM ")
        + t.Period + QStringLiteral("TBLVZSTOKFIYATLAR F INNER JOIN ") + t.Firm
        + QStringLiteral("ITEMS Stok ON Stok.LOGICALREF = F.STOKID INNER JOIN ") + t.Firm
        + QStringLiteral("UNITSETL Birim ON Birim.LOGICALREF = F.BIRIMID");
    if (FCariID <= 0)
        return general;
    // The customer's rows come first, followed by general prices for items without a row for that
    // customer. The exclusion goes by item, not unit: a customer price for one unit of an item
    // removes all its general rows. The two halves therefore never share an item, and UNION ALL
    // needs no duplicate removal. Both SELECT lists must keep the same columns in the same order,
    // because UNION matches them by position.
    return QStringLiteral(
               "SELECT F.BIRIMID AS BIRIMKARTNO, 0 AS KDVDAHIL, 0 AS KDV, Stok.SPECODE2 AS OK2, F.STOKID "
               "AS STOKKARTNO, Stok.NAME AS CINSI, Birim.NAME AS BIRIMADI, F.FIYAT AS FIYATI, F.FIYAT2, NULL "
               "AS RESIM FROM ")
        + t.Period + QStringLiteral("TBLVZFIRMASTOKFIYATLAR F INNER JOIN ") + t.Firm
        + QStringLiteral("ITEMS Stok ON Stok.LOGICALREF = F.STOKID INNER JOIN ") + t.Firm
        + QStringLiteral("UNITSETL Birim ON Birim.LOGICALREF = F.BIRIMID WHERE F.CARIID = ") + num(FCariID)
        + QStringLiteral(" UNION ALL ") + general + QStringLiteral(" WHERE F.STOKID NOT IN(SELECT STOKID FROM ")
        + t.Period + QStringLiteral("TBLVZFIRMASTOKFIYATLAR WHERE CARIID = ") + num(FCariID) + QStringLiteral(")");
}

// ---- Documents, accounts and terminal data ---------------------------------------------------------------

QString TvzLOGODataMod::faturaBaslikSQL(TFaturaTip tip, const QVariant&, const QVariant&)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    // TUTARI is the discounted total plus VAT, so 100 and 18 give 118. The firm number belongs in
    // the depot's ON clause: without it, a depot number used by two firms would repeat the
    // invoice, and in the WHERE clause it would drop invoices whose depot is not found.
    QString sql
        = QStringLiteral("SELECT F.LOGICALREF AS ID, F.DATE_ AS TARIH, F.FICHENO AS BELGENO, F.SPECODE AS KOD1, "
                         "F.TOTALVAT AS KDVTUTARI, F.TOTALDISCOUNTED + F.TOTALVAT AS TUTARI, "
                         "F.CAPIBLOCK_CREADEDDATE AS KAYITTARIHI, P.CODE AS PERSONEL, D.NAME AS DEPO, "
                         "F.SOURCEINDEX AS DEPOID, F.CLIENTREF AS FIRMAID, C.CODE AS FIRMAKODU, C.DEFINITION_ AS "
                         "FIRMAADI FROM ")
        + t.Period + QStringLiteral("INVOICE F LEFT JOIN LG_SLSMAN P ON P.LOGICALREF = F.SALESMANREF LEFT JOIN ")
        + QStringLiteral("L_CAPIWHOUSE D ON D.NR = F.SOURCEINDEX AND D.FIRMNR = ") + num(FFirma.toInt())
        + QStringLiteral(" LEFT JOIN ") + t.Firm + QStringLiteral("CLCARD C ON C.LOGICALREF = F.CLIENTREF");
    // These are the same codes EFaturaExists uses for ftAlis (1) and ftSatis (8). Other document
    // kinds add no condition.
    if (tip == ftAlis)
        sql += QStringLiteral(" WHERE TRCODE = 1");
    else if (tip == ftSatis)
        sql += QStringLiteral(" WHERE TRCODE IN(8)");
    return sql;
}

QString TvzLOGODataMod::faturaDetaySQL(TFaturaTip tip, const QVariant&, const QVariant&)
{
    const TLogoTables t { GetTablePrefix(false, true), GetTablePrefix(true, true) };
    QString sql
        = QStringLiteral("SELECT L.INVOICEREF AS BASLIKID, L.STOCKREF AS STOKID, L.UOMREF AS BIRIMID, Stok.CODE "
                         "AS STOKKODU, Stok.NAME AS CINSI, L.AMOUNT AS MIKTARI, Birim.CODE AS BIRIMADI, L.VAT AS "
                         "KDV, L.VATAMNT AS KDVTUTARI, L.PRICE AS FIYATI FROM ")
        + t.Period + QStringLiteral("STLINE L INNER JOIN ") + t.Firm
        + QStringLiteral("ITEMS Stok ON Stok.LOGICALREF = L.STOCKREF LEFT JOIN ") + t.Firm
        + QStringLiteral("UNITSETL Birim ON Birim.UNITSETREF = Stok.UNITSETREF");
    if (tip == ftAlis)
        sql += QStringLiteral(" WHERE TRCODE = 1");
    else if (tip == ftSatis)
        sql += QStringLiteral(" WHERE TRCODE IN(7, 8)");
    return sql;
}

QString TvzLOGODataMod::hesapPlaniSQL()
{
    return QStringLiteral("SELECT CODE AS Kod, DEFINITION_ AS Aciklama FROM ") + FirmTable(QStringLiteral("EMUHACC"))
        + QStringLiteral(" WHERE ACTIVE = 0");
}

// The left join keeps a request whose salesman card is gone. ADSOYAD is then NULL, as joining text
// with NULL gives NULL under the server's usual settings.
QString TvzLOGODataMod::talepBaslikSQL()
{
    return QStringLiteral("SELECT B.ID, B.SENDSERVER, B.TARIH, P.CODE + ' ' + P.DEFINITION_ AS ADSOYAD FROM ")
        + PeriodTable(QStringLiteral("TBLTALEPBASLIK")) + QStringLiteral(" B LEFT JOIN LG_SLSMAN P ON P.LOGICALREF = ")
        + QStringLiteral("B.PLASIYER");
}

QString TvzLOGODataMod::talepDetaySQL()
{
    return QStringLiteral("SELECT S.NAME AS CINSI, B.CODE AS BIRIMADI, T.MIKTAR FROM ")
        + PeriodTable(QStringLiteral("TBLTALEPDETAY")) + QStringLiteral(" T LEFT JOIN ")
        + FirmTable(QStringLiteral("UNITSETL")) + QStringLiteral(" B ON B.LOGICALREF = T.BIRIMID LEFT JOIN ")
        + FirmTable(QStringLiteral("ITEMS")) + QStringLiteral(" S ON S.LOGICALREF = T.STOKID");
}

QString TvzLOGODataMod::ziyaretSQL()
{
    // Styles 104 and 108 split the moment into a dd.mm.yyyy day and an hh:mm:ss time. Sorting must
    // name Z.TARIH: a bare TARIH would mean the text column, where day 01 of a later month comes
    // before day 31 of an earlier one. GPSDataSQL and LOGDataSQL depend on the same point.
    return QStringLiteral(
               "SET DATEFORMAT DMY SELECT Z.ID, Z.PERSONEL, P.DEFINITION_ AS ADSOYAD, C.DEFINITION_ AS "
               "FIRMAADI, CONVERT(VARCHAR, Z.TARIH, 104) AS TARIH, CONVERT(VARCHAR, Z.TARIH, 108) AS SAAT FROM ")
        + PeriodTable(QStringLiteral("TBLVZZIYARET")) + QStringLiteral(" Z LEFT JOIN LG_SLSMAN P ON P.LOGICALREF = ")
        + QStringLiteral("Z.PERSONEL LEFT JOIN ") + FirmTable(QStringLiteral("CLCARD"))
        + QStringLiteral(" C ON C.LOGICALREF = Z.CARIID ORDER BY Z.TARIH");
}

QString TvzLOGODataMod::GPSDataSQL()
{
    // Positions without a matching salesman or customer stay in the list, with the name NULL,
    // because both cards are left-joined.
    return QStringLiteral("SELECT P.DEFINITION_ AS ADSOYAD, C.DEFINITION_ AS FIRMAADI, Z.LONGITUDE, Z.LATITUDE, "
                          "CONVERT(VARCHAR, Z.TARIH, 104) AS TARIH, CONVERT(VARCHAR, Z.TARIH, 108) AS SAAT FROM ")
        + PeriodTable(QStringLiteral("TBLGPSDATA")) + QStringLiteral(" Z LEFT JOIN LG_SLSMAN P ON P.LOGICALREF = ")
        + QStringLiteral("Z.PLASIYER LEFT JOIN ") + FirmTable(QStringLiteral("CLCARD"))
        + QStringLiteral(" C ON C.LOGICALREF = Z.CARIID ORDER BY Z.TARIH");
}

QString TvzLOGODataMod::LOGDataSQL()
{
    // The CASE text brings its own column name, ISLEMADI, so only a comma follows it. It reads
    // Z.MODUL, which ties it to the alias given to TBLLOG below.
    return QStringLiteral("SELECT ") + logIslemAdiCase()
        + QStringLiteral(", P.DEFINITION_ AS ADSOYAD, C.DEFINITION_ AS FIRMAADI, Z.LONGITUDE, Z.LATITUDE, "
                         "Z.TOPLAMMIKTAR, CONVERT(VARCHAR, Z.TARIH, 104) AS TARIH, CONVERT(VARCHAR, Z.TARIH, 108) AS "
                         "SAAT, CAST(Z.ISLEMTUTARI AS DECIMAL(18, 4)) AS ISLEMTUTARI FROM ")
        + PeriodTable(QStringLiteral("TBLLOG")) + QStringLiteral(" Z LEFT JOIN LG_SLSMAN P ON P.LOGICALREF = ")
        + QStringLiteral("Z.PLASIYER LEFT JOIN ") + FirmTable(QStringLiteral("CLCARD"))
        + QStringLiteral(" C ON C.LOGICALREF = Z.CARIID ORDER BY Z.TARIH");
}

} // namespace vz

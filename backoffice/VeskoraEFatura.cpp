// E-invoices in the own back office: imported documents are matched to customers and items, missing
// ones are created, posted and logged by their identifier; outgoing sales and returns are listed,
// opened for sending, logged when sent and renumbered under the e-invoice and e-archive prefixes.
#include "backoffice/DocumentStreams.h"
#include "backoffice/PostingSupport.h"
#include "backoffice/SqlText.h"
#include "backoffice/VeskoraDataMod.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/db/Query.h"

#include <QBuffer>
#include <QIODevice>
#include <QSet>

namespace vz {

using namespace posting;

using sqltext::checkedTableName;
using sqltext::quoted;

namespace {

// The tax codes of an item match: the column of the match table and the import column it is taken from.
// An import column names the direction first (GIRISTEVKIFAT...), the match table the withholding first.
struct TaxCode
{
    const char* Map;
    const char* Import;
};
// The order of the rows carries meaning. saveStok writes the Map names as the column list of its
// INSERT and the Import names as the values, so each row has to pair the two correctly, and
// kMatchWorthyCodes counts from the top. A new pair goes below the first eight unless it should
// earn a line a match row by itself.
const TaxCode kTaxCodes[] = {
    { "GIRISKDVKODU", "GIRISKDVKODU" },
    { "CIKISKDVKODU", "CIKISKDVKODU" },
    { "GIRISKODU", "GIRISKODU" },
    { "CIKISKODU", "CIKISKODU" },
    { "TEVKIFATGIRISKDVKODU", "GIRISTEVKIFATKDVKODU" },
    { "TEVKIFATCIKISKDVKODU", "CIKISTEVKIFATKDVKODU" },
    { "TEVKIFATGIRISKODU", "GIRISTEVKIFATKODU" },
    { "TEVKIFATCIKISKODU", "CIKISTEVKIFATKODU" },
    { "GIRISIADEKDVKODU", "GIRISIADEKDVKODU" },
    { "CIKISIADEKDVKODU", "CIKISIADEKDVKODU" },
    { "GIRISIADEKODU", "GIRISIADEKODU" },
    { "CIKISIADEKODU", "CIKISIADEKODU" },
    { "TEVKIFATGIRISIADEKDVKODU", "GIRISIADETEVKIFATKDVKODU" },
    { "TEVKIFATCIKISIADEKDVKODU", "CIKISIADETEVKIFATKDVKODU" },
    { "TEVKIFATGIRISIADEKODU", "GIRISIADETEVKIFATKODU" },
    { "TEVKIFATCIKISIADEKODU", "CIKISIADETEVKIFATKODU" },
};
// The first eight: a line with one of them set is worth a match row even without an item.
constexpr int kMatchWorthyCodes = 8;

QStringList mapColumns()
{
    QStringList out;
    for (const TaxCode& c : kTaxCodes)
        out << QLatin1String(c.Map);
    return out;
}

QStringList importColumns()
{
    QStringList out;
    for (const TaxCode& c : kTaxCodes)
        out << QLatin1String(c.Import);
    return out;
}

// A value read from the database written back as a literal: NULL stays NULL.
QString literal(const QVariant& value)
{
    // Without the null test a NULL would go through toString() and come out as an empty text, so
    // an unset code could no longer be told from one stored as empty.
    return value.isNull() ? QStringLiteral("NULL") : quoted(value.toString());
}

// A rate that is NULL, zero or negative counts as 1, so an amount multiplied by it is neither lost
// nor turned negative: 250 with no rate stays 250, with a rate of 2 it becomes 500. The column
// name goes into both places marked %1.
QString kurExpression(const QString& column)
{
    return QStringLiteral("CASE WHEN COALESCE(%1, 0) <= 0 THEN 1 ELSE %1 END").arg(column);
}

// The document's header table by module, for the duplicate test of an import.
QString moduleHeaderTable(int modul)
{
    // The names go into SQL text as they are, so they come from this fixed list alone. An empty
    // result means the module has no header table here, and EFaturaExists turns it into an error.
    switch (modul) {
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
    case 18:
        return QStringLiteral("TBLDEPOHAREKETBASLIK");
    case 43:
        return QStringLiteral("TBLALSIPBASLIK");
    case 44:
        return QStringLiteral("TBLVERSIPBASLIK");
    case 72:
        return QStringLiteral("TBLSATIRSBASLIK");
    case 73:
        return QStringLiteral("TBLALIRSBASLIK");
    default:
        return QString();
    }
}

// The highest running number behind `prefix` among the sales documents. The number is read from the
// character after the prefix, whatever the prefix's length, so a short prefix never reads its digits
// partly and a long one never loses them.
QString highestNumberSQL(const QString& prefix)
{
    // For a prefix of three characters the tail starts at character 4 and the accepted lengths are
    // 4 to 21, so ABC00000012 yields 12. Eighteen digits is the limit because a BIGINT holds every
    // number of that length.
    const QString from = QString::number(prefix.size() + 1);
    const QString tail = QStringLiteral("SUBSTRING(BELGENO, %1, 18)").arg(from);
    // The CASE lets only tails made of digits reach the CAST; one letter in a single number would
    // otherwise fail the whole query. Other rows give NULL, which MAX ignores, and COALESCE makes
    // 0 of a series that has no number yet. Deleted documents are not filtered out, so their
    // numbers are not handed out again.
    return QStringLiteral("SELECT COALESCE(MAX(CASE WHEN LEN(BELGENO) BETWEEN %1 AND %2 AND %3 NOT LIKE '%[^0-9]%' "
                          "THEN CAST(%3 AS BIGINT) END), 0) FROM TBLSATFATBASLIK WHERE LEFT(BELGENO, %4) = %5")
        .arg(from, QString::number(prefix.size() + 18), tail, QString::number(prefix.size()), quoted(prefix));
}

// Keeps documents that already carry one of the two prefixes out of a renumbering, so a second run
// over the same dates leaves them alone. COALESCE matters: a NULL number compared with <> would be
// neither true nor false, and a document without a number would never receive one. The query using
// this must name the header table B.
QString startsWithNeither(const QString& a, const QString& b)
{
    return QStringLiteral("LEFT(COALESCE(B.BELGENO, ''), %1) <> %2 AND LEFT(COALESCE(B.BELGENO, ''), %3) <> %4")
        .arg(QString::number(a.size()), quoted(a), QString::number(b.size()), quoted(b));
}

} // namespace

// ---- Import side -----------------------------------------------------------------------------------------

QString TvzVeskoraDataMod::checkEFaturaEmptySQL(const QString& MN, const QString& DN)
{
    // Counts what is still to be matched, not rows: three lines with the same unknown KODU count
    // as one item. A STOKID of NULL, 0 or -1 is unmatched, which covers both values updateEFatura
    // writes when it finds nothing.
    return QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT DISTINCT VERGINO FROM %1 WHERE FIRMAID IS NULL OR "
                          "FIRMAID = '') AS A) AS CARIID, (SELECT COUNT(*) FROM (SELECT DISTINCT KODU FROM %2 WHERE "
                          "COALESCE(STOKID, 0) < 1) AS B) AS STOKID")
        .arg(checkedTableName(MN), checkedTableName(DN));
}

// Matches the imported headers to customers and the lines to items by a list of UPDATE steps run
// in order, from the most specific source to the least. A step that finds nothing leaves a value
// below 1 or NULL, and that is what lets the next one try the same row. Reordering the steps
// changes which source wins.
void TvzVeskoraDataMod::updateEFatura(bool isSatis, const QString& TN, const QString& DN, const QString& FNC,
    const QString& FN0, const QString& FN1, const QString& FN8, const QString& FN10, const QString& FN18,
    const QString& FN20, const QString& FTNC, const QString& FTN1, const QString& FTN8, const QString& FTN10,
    const QString& FTN18, const QString& FTN20)
{
    Q_UNUSED(isSatis);
    Q_UNUSED(FTNC);
    Q_UNUSED(FTN1);
    Q_UNUSED(FTN8);
    Q_UNUSED(FTN10);
    Q_UNUSED(FTN18);
    Q_UNUSED(FTN20);
    const QString headers = checkedTableName(TN);
    const QString lines = checkedTableName(DN);
    // These two endings limit a step to rows without a match, so a later, weaker source cannot
    // overwrite an earlier hit. Both end inside a WHERE condition, which is why a step may add a
    // further AND.
    const QString unmatchedHeader = QStringLiteral(" FROM %1 H WHERE COALESCE(H.FIRMAID, 0) < 1").arg(headers);
    const QString unmatchedLine = QStringLiteral(" FROM %1 D WHERE COALESCE(D.STOKID, 0) < 1").arg(lines);

    QStringList steps;
    // Stored matches by tax number come first, then the customer cards themselves. TOP 1 with
    // ORDER BY makes the choice repeatable when several rows share a tax number: the lowest key
    // wins.
    steps << QStringLiteral("UPDATE H SET H.FIRMAID = (SELECT TOP 1 E.CARIID FROM TBLEFATURACARI E WHERE E.VERGINO = "
                            "H.VERGINO ORDER BY E.ID)")
            + unmatchedHeader;
    steps << QStringLiteral("UPDATE H SET H.FIRMAID = (SELECT TOP 1 C.KARTNO FROM TBLCARI C WHERE C.VERGINO = "
                            "H.VERGINO ORDER BY C.KARTNO)")
            + unmatchedHeader;
    // The fallback customer takes every header still open, whatever its tax number, so it has to
    // come after both searches by VERGINO.
    if (!FNC.trimmed().isEmpty())
        steps << QStringLiteral("UPDATE H SET H.FIRMAID = (SELECT TOP 1 C.KARTNO FROM TBLCARI C WHERE C.FIRMAKODU = "
                                "%1 ORDER BY C.KARTNO)")
                     .arg(quoted(FNC.trimmed()))
                + unmatchedHeader;
    // Runs on all headers and only after the matching, because it reads the final FIRMAID. A
    // header that is still unmatched gets a NULL title in place of the imported one.
    steps << QStringLiteral("UPDATE H SET H.UNVAN = (SELECT TOP 1 C.FIRMAUNVANI FROM TBLCARI C WHERE C.KARTNO = "
                            "H.FIRMAID) FROM %1 H")
                 .arg(headers);
    // Unlike the customer steps this one has no unmatched filter: it sets STOKID on every line,
    // replacing what was there, with -1 where no match is stored. The CINSI of the match table
    // holds the import code, since saveStok writes KODU into it.
    steps << QStringLiteral("UPDATE D SET D.STOKID = COALESCE((SELECT TOP 1 E.KARTNO FROM TBLEFATURASTOK E WHERE "
                            "E.CINSI = D.KODU ORDER BY E.ID), -1) FROM %1 D")
                 .arg(lines);
    steps << QStringLiteral("UPDATE D SET D.STOKID = COALESCE((SELECT TOP 1 S.KARTNO FROM TBLSTOKLAR S WHERE S.CINSI "
                            "= D.KODU ORDER BY S.KARTNO), -1)")
            + unmatchedLine;
    // Fallback items by VAT rate. An unmatched line with KDVYUZDE 18 takes the item whose STOKKODU
    // equals FN18; if no item has that code, STOKID becomes 0, which still counts as unmatched. A
    // rate with a blank code is passed over, and a line with a rate outside this list keeps its
    // -1.
    const std::pair<int, QString> defaults[]
        = { { 0, FN0 }, { 1, FN1 }, { 8, FN8 }, { 10, FN10 }, { 18, FN18 }, { 20, FN20 } };
    for (const auto& [rate, code] : defaults) {
        if (code.trimmed().isEmpty())
            continue;
        steps << QStringLiteral("UPDATE D SET D.STOKID = COALESCE((SELECT TOP 1 S.KARTNO FROM TBLSTOKLAR S WHERE "
                                "S.STOKKODU = %1 ORDER BY S.KARTNO), 0)")
                     .arg(quoted(code.trimmed()))
                + unmatchedLine + QStringLiteral(" AND D.KDVYUZDE = ") + num(rate);
    }
    // Needs the final STOKID, so it follows all item steps; a line without an item ends with a
    // NULL name.
    steps << QStringLiteral("UPDATE D SET D.CINSI = (SELECT TOP 1 S.CINSI FROM TBLSTOKLAR S WHERE S.KARTNO = "
                            "D.STOKID) FROM %1 D")
                 .arg(lines);
    // Translates the e-invoice's unit name into the back office's own; a unit without a
    // translation keeps its imported name. createEFAtSQLS goes through the same table in the other
    // direction when sending.
    steps << QStringLiteral("UPDATE D SET D.BIRIMI = COALESCE((SELECT TOP 1 B.BIRIMADI FROM TBLEFATURABIRIM B WHERE "
                            "B.EFATURABIRIMADI = D.BIRIMI ORDER BY B.ID), D.BIRIMI) FROM %1 D")
                 .arg(lines);
    for (const QString& step : steps)
        ExecQuery(step, false);
}

void TvzVeskoraDataMod::updateEfaturaField(db::Query& DS)
{
    // A closed query changes nothing, but an open one without rows still clears every customer's
    // flag, because the clearing statement is always in the batch.
    if (!DS.Active())
        return;
    // All flags are cleared before any is set, so a customer the list no longer reports as EFATURA
    // falls back to e-archive. EFaturaListSQL and reNumberFatura both decide by this flag.
    QStringList batch { QStringLiteral("UPDATE TBLCARI SET EFATURACARI = 0") };
    for (DS.First(); !DS.Eof(); DS.Next()) {
        if (DS.FieldByName(QStringLiteral("FTYPE")).AsString().trimmed() == QLatin1String("EFATURA"))
            batch << QStringLiteral("UPDATE TBLCARI SET EFATURACARI = 1 WHERE VERGINO = ")
                    + quoted(DS.FieldByName(QStringLiteral("VERGINO")).AsString());
    }
    // The loop has run the caller's query to its end; this puts it back on the first row.
    DS.First();
    // Clearing and setting the flags is one unit: a failure leaves every customer's flag as it was.
    ExecQuery(batch.join(kCRLF), false);
}

QString TvzVeskoraDataMod::EFatCariListQ()
{
    // Only a flag of exactly 1 means EFATURA; 0 and NULL both read as EARSIV.
    return QStringLiteral("SELECT FIRMAUNVANI AS UNVAN, VERGINO, CASE WHEN EFATURACARI = 1 THEN 'EFATURA' ELSE "
                          "'EARSIV' END AS FATTYPE FROM TBLCARI WHERE COALESCE(DELETED, 0) = 0");
}

void TvzVeskoraDataMod::updateCariVergiDairesi(const QVariant& ID, const QString& VD, const QString& VN)
{
    // The values are filled in by one call of arg() with three arguments, so a %1 or %2 typed in a
    // tax office's name stays text and is not replaced. The tax number comes first in the
    // statement although VD comes first among the parameters.
    ExecQuery(QStringLiteral("UPDATE TBLCARI SET VERGINO = %1, VERGIDAIRESI = %2 WHERE KARTNO = %3")
                  .arg(quoted(VN), quoted(VD), sqltext::checkedKey(ID.toString())),
        false);
}

void TvzVeskoraDataMod::appendCari(const QString& VN)
{
    const QString vn = quoted(VN);
    // The count takes in deleted customers too, so a deleted card with this tax number also keeps
    // a new one from being created.
    if (FirstValue(QStringLiteral("SELECT COUNT(*) FROM TBLCARI WHERE VERGINO = ") + vn, 0).toLongLong() > 0)
        return;
    // Copies the sender's data out of #FATURABASLIK, a temporary table, so it must run on a
    // connection that can see that table. TOP 1 makes one customer even when several imported
    // invoices share the tax number, and no matching row inserts nothing. The key is the highest
    // KARTNO plus 1, or 1 in an empty table.
    ExecQuery(QStringLiteral("INSERT INTO TBLCARI(KAYITTARIHI, DELETED, BAKIYE, TLBAKIYE, SATISYAPILMASIN, KARTNO, "
                             "DOVIZID, FIRMAKODU, FIRMAADI, FIRMAUNVANI, YETKILI, FIRMATIPI, VERGIDAIRESI, VERGINO, "
                             "KOD1, KOD2, KOD3, KOD4, KOD5, URL, EMAIL, TELEFON1, FAKS, TELEFON2, ADRES, RISKLIMITI, "
                             "SATISISKONTO, ALISISKONTO, FIYATGRUBU, VADEFARKI, OPSIYONGUN, SEHIR, ILCE, GRUPADI) "
                             "SELECT TOP 1 GETDATE(), 0, 0, 0, 0, COALESCE((SELECT MAX(KARTNO) + 1 FROM TBLCARI), 1), "
                             "0, LEFT(ORGUNVAN, 50), ORGUNVAN, ORGUNVAN, '', 2, LEFT(ORGVERGIDAIRESI, 64), "
                             "LEFT(VERGINO, 15), '', '', '', '', '', ORGWEB, ORGEMAIL, LEFT(ORGTEL, 64), "
                             "LEFT(ORGFAX, 64), '', ORGADRES, 0, '', '', 1, 0, 0, ORGSEHIR, ORGILCE, '' FROM "
                             "#FATURABASLIK WHERE VERGINO = ")
            + vn,
        false);
}

void TvzVeskoraDataMod::saveStok(const QString& TN)
{
    const QString t = checkedTableName(TN);
    const QStringList map = mapColumns();
    const QStringList import = importColumns();
    QStringList worthy { QStringLiteral("COALESCE(STOKID, 0) <> 0") };
    for (int i = 0; i < kMatchWorthyCodes; ++i)
        worthy << QStringLiteral("COALESCE(%1, '') <> ''").arg(import.at(i));
    // Shared by both inserts below and left open after SELECT: the first continues with columns
    // and a FROM, the second with literals, which make exactly one row. Either way 18 values must
    // follow in this order: the item key, the code, then the 16 tax codes.
    const QString insertHead = QStringLiteral("INSERT INTO TBLEFATURASTOK(KARTNO, CINSI, ")
        + map.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ");
    // Dropping the old matches and storing the new ones is one unit, so a failure never loses them.
    ExecQuery(QStringList { QStringLiteral("DELETE FROM TBLEFATURASTOK WHERE CINSI IN (SELECT KODU FROM %1)").arg(t),
                  insertHead + QStringLiteral("STOKID, KODU, ") + import.join(QStringLiteral(", "))
                      + QStringLiteral(" FROM ") + t + QStringLiteral(" WHERE ") + worthy.join(QStringLiteral(" OR ")) }
                  .join(kCRLF),
        false);

    const TSqlRows rows = OpenRows(QStringLiteral("SELECT KODU, BIRIMI, KDV, ") + import.join(QStringLiteral(", "))
        + QStringLiteral(" FROM ") + t + QStringLiteral(" WHERE COALESCE(STOKID, 0) < 1"));
    // Two lines of one unknown code make one item, not two.
    QSet<QString> made;
    for (int r = 0; r < rows.size(); ++r) {
        const QString kodu = rows.value(r, QStringLiteral("KODU")).toString();
        // A line without a code is skipped, since the code becomes both the stock code and the
        // name of the new item.
        if (kodu.trimmed().isEmpty() || made.contains(kodu))
            continue;
        made.insert(kodu);
        TStokKart card;
        card.FStokKodu = kodu;
        card.FCinsi = kodu;
        card.FBirimAdi = rows.value(r, QStringLiteral("BIRIMI")).toString();
        const QVariant kdv = rows.value(r, QStringLiteral("KDV"));
        // A missing rate leaves the card's own default in place instead of turning into 0 percent.
        if (!kdv.isNull())
            card.FKDV = qRound(kdv.toDouble());
        addNewStok(card);
        // The new item's key is read back as the highest KARTNO, so this insert has to follow
        // addNewStok directly, with nothing else adding to TBLSTOKLAR in between.
        QStringList values { QStringLiteral("(SELECT MAX(KARTNO) FROM TBLSTOKLAR)"), quoted(kodu.left(50)) };
        for (const QString& column : import)
            values << literal(rows.value(r, column));
        ExecQuery(insertHead + values.join(QStringLiteral(", ")), false);
    }
}

bool TvzVeskoraDataMod::EFaturaExists(int modul, int cariID, const QString& BNo)
{
    // A module without a table raises an error rather than returning false, because false would
    // tell the caller that the document is new.
    const QString table = moduleHeaderTable(modul);
    if (table.isEmpty())
        throw Error(QStringLiteral("Modül %1 için belge tablosu yok. E-fatura kontrolü fatura, irsaliye, sipariş, "
                                   "tahsilat veya depo modülleri için yapılabilir.")
                        .arg(modul));
    // A document number is a duplicate only within one customer, as two suppliers may well use the
    // same number. Deleted documents do not count, so an invoice can be imported again after its
    // document was deleted.
    return FirstValue(QStringLiteral("SET DATEFORMAT DMY SELECT COUNT(*) FROM %1 WHERE COALESCE(DELETED, 0) = 0 AND "
                                     "CARIID = %2 AND BELGENO = %3")
                          .arg(table, num(cariID), quoted(BNo)),
               0)
               .toLongLong()
        > 0;
}

void TvzVeskoraDataMod::ReadEFatura(TFaturaTip tip, QIODevice& S, const QString& ETTN)
{
    const TFaturaKind kind = FaturaKind(tip);
    // The stream is needed twice, once for the check here and once for posting, so it is read into
    // memory whole and ReadFatura gets a buffer over the same bytes. The buffer only points at
    // them, so bytes must outlive it and stay unchanged.
    QByteArray bytes = readWhole(S);
    // A stream without a whole line posts nothing; logging it would tie the identifier to another document.
    const bool posts = bytes.size()
            >= stream::RecordLayout<stream::TFaturaBaslik>::Size + stream::RecordLayout<stream::TFaturaHareket>::Size
        && stream::readFaturaStream(bytes).has_value();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadFatura(tip, buffer);
    if (!posts)
        return;
    // The key of the document just posted is taken as the highest KARTNO of its header table. The
    // query therefore has to come straight after ReadFatura, before anything else adds a header
    // there, or the identifier would be logged against that one.
    const qint64 K = FirstValue(
        QStringLiteral("SELECT COALESCE(MAX(KARTNO), 0) FROM TBL") + kind.Infix + QStringLiteral("BASLIK"), 0)
                         .toLongLong();
    ExecQuery(QStringLiteral("INSERT INTO TBLEFATURALOG(MODULID, KARTNO, ETTN, TARIH) VALUES(") + num(kind.ModulID)
            + QLatin1Char(',') + num(K) + QLatin1Char(',') + quoted(ETTN) + QStringLiteral(",GETDATE())"),
        false);
}

// ---- Sending side ----------------------------------------------------------------------------------------

QString TvzVeskoraDataMod::EFaturaListSQL(const QDateTime& T1, const QDateTime& T2)
{
    // Builds one half of the UNION ALL; both halves come from the same text so their columns
    // always line up. The title test in the WHERE also drops documents whose customer is not
    // found, despite the LEFT JOIN. OID is that of the latest log row, or empty when the document
    // has none.
    const auto part = [&](const QString& tip, const QString& efatNo, int modul, const QString& table) {
        return QStringLiteral("SELECT 0 AS SEC, '%1' AS FATURATIP, B.KARTNO, B.CARIID, B.BELGENO, %2 AS EFATNO, "
                              "B.TARIH, C.FIRMAKODU, C.FIRMAUNVANI, B.TUTARI * %3 AS TUTARI, CASE WHEN "
                              "C.EFATURACARI = 1 THEN 'EFATURA' ELSE 'EARSIV' END AS SENARYO, C.EMAIL, "
                              "COALESCE((SELECT TOP 1 L.OID FROM TBLEFATURALOG L WHERE L.MODULID = %4 AND L.KARTNO = "
                              "B.KARTNO ORDER BY L.TARIH DESC), '') AS OID FROM %5 B LEFT JOIN TBLCARI C ON C.KARTNO "
                              "= B.CARIID WHERE COALESCE(B.DELETED, 0) = 0 AND COALESCE(C.FIRMAUNVANI, '') <> '' AND "
                              "B.TARIH BETWEEN %6 AND %7")
            .arg(tip, efatNo, kurExpression(QStringLiteral("B.KUR")), num(modul), table, DmyDateLiteral(false, T1),
                DmyDateLiteral(false, T2));
    };
    // DATEFORMAT has to come before the SELECT, because the date literals are read by it: under
    // DMY 03.04 is 3 April, not 4 March.
    return QStringList { QStringLiteral("Set DATEFORMAT DMY"),
        part(QStringLiteral("SATIS"), QStringLiteral("B.OZELKOD4"), 12, QStringLiteral("TBLSATFATBASLIK")),
        QStringLiteral("UNION ALL"),
        part(QStringLiteral("IADE"), QStringLiteral("B.BELGENO"), 14, QStringLiteral("TBLALFATIADEBASLIK")) }
        .join(kCRLF);
}

void TvzVeskoraDataMod::createEFAtSQLS(const QString& Tip, const QVariant& KNo, db::Query& saticiQ, db::Query& cariQ,
    db::Query& baslikQ, db::Query& detayQ, db::Query& KDVQ)
{
    // Any type other than SATIS is taken as a return, as saveEFaturaOID does too.
    const QString infix = Tip == QLatin1String("SATIS") ? QStringLiteral("SATFAT") : QStringLiteral("ALFATIADE");
    const QString K = sqltext::checkedKey(KNo.toString());
    const QString baslik = QStringLiteral("TBL") + infix + QStringLiteral("BASLIK");
    const QString hareket = QStringLiteral("TBL") + infix + QStringLiteral("HAREKET");
    // All five are closed before the first is opened again, so if one fails to open, none of the
    // later ones still shows the previous document.
    for (db::Query* q : { &saticiQ, &cariQ, &baslikQ, &detayQ, &KDVQ })
        q->Close();

    openQ(QStringLiteral("SELECT TOP 1 * from TBLEFATURAGONDERICI"), &saticiQ);

    const QString iskonto = QStringLiteral("ALTISKONTO1 + ALTISKONTO2 + SATIRISKONTOSU");
    // All amounts are converted with @K, which is why the currency is fixed as TRY and the rate as
    // 1. With TUTARI 120 including KDV 20, discounts of 10 and a rate of 2, TUTAR is 220, ISKONTO
    // 20, MATRAH 200, KDV 40 and HARTUT 240: 220 less 20 is 200, and 200 plus 40 is 240. The parts
    // are joined into one batch because @K lives only within it.
    openQ(QStringList { QStringLiteral("Declare @K Float"),
              QStringLiteral("Set @K = COALESCE((SELECT %1 FROM %2 WHERE KARTNO = %3), 1)")
                  .arg(kurExpression(QStringLiteral("KUR")), baslik, K),
              QStringLiteral("SELECT %1 AS FATURATIPI, CARIID, KARTNO, BELGENO, TARIH, CONVERT(VARCHAR(8), "
                             "KAYITTARIHI, 8) AS SAAT, 'TRY' AS PARABIRIMI, OZELKOD1 AS KOD1, OZELKOD2 AS KOD2, "
                             "OZELKOD3 AS KOD3, OZELKOD4 AS KOD4, OZELKOD5 AS KOD5, 1 AS KUR, ROUND(KDV * @K, 2) AS "
                             "KDV, ROUND((TUTARI + %2 - KDV) * @K, 2) AS TUTAR, ROUND((TUTARI - KDV) * @K, 2) AS "
                             "MATRAH, ROUND(TUTARI * @K, 2) AS HARTUT, ROUND((%2) * @K, 2) AS ISKONTO FROM %3 WHERE "
                             "KARTNO = %4")
                  .arg(quoted(Tip), iskonto, baslik, K) }
              .join(kCRLF),
        &baslikQ);

    const auto discounted = [](const QString& amount) {
        return QStringLiteral("dbo.ISKONTODUS(dbo.ISKONTODUS(%1, BB.ALTISKONTO1Y), BB.ALTISKONTO2Y)").arg(amount);
    };
    // The two document percentages are nested, so the second works on the result of the first and
    // not on the line's full amount.
    const QString net = discounted(QStringLiteral("ROUND(((MIKTARI * FIYATI) - ISKONTOTOPLAMI) * H.KUR, 2)"));
    // The discount rate is a ratio, so it is worked out without the currency rate, which would
    // cancel out. A gross of 100 and a net of 90 give 10. The same rounded expression is tested
    // for 0 and divided by, so an amount that rounds to 0 cannot slip past the test.
    const QString gross = QStringLiteral("ROUND(MIKTARI * FIYATI, 4)");
    // A free line under a document discount has no gross amount to take a rate of: its rate is 0.
    openQ(QStringLiteral("SELECT S.CINSI, S.STOKKODU, EFB.EFATURABIRIMADI AS BIRIMADI, H.MIKTARI, ROUND(MIKTARI * "
                         "FIYATI * H.KUR, 2) - %1 AS ISKONTOTOPLAMI, CASE WHEN BB.ALTISKONTO1Y + BB.ALTISKONTO2Y + "
                         "ISKONTOTOPLAMI = 0 OR %2 = 0 THEN 0 ELSE ROUND(100 * (%2 - %3) / %2, 2) END AS "
                         "ISKONTOORANI, ROUND((MIKTARI * FIYATI) * H.KUR, 2) AS TUTARI, %1 AS NETTUTAR, "
                         "ROUND(H.KDV, 2) AS KDV, ROUND(KDVTUTARI * H.KUR, 2) AS KDVTUTARI, ROUND(FIYATI * H.KUR, 2) "
                         "AS FIYATI, COALESCE(ROUND(H.OTVTUTARI * H.KUR, 2), 0) AS OTVTUTARI FROM %4 H LEFT JOIN %5 "
                         "BB ON BB.KARTNO = H.FATURAID LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID LEFT JOIN "
                         "TBLSTOKLAR S ON S.KARTNO = H.STOKID LEFT JOIN TBLEFATURABIRIM EFB ON EFB.BIRIMADI = "
                         "B.BIRIMADI WHERE H.FATURAID = %6 AND COALESCE(H.STOKID, 0) > 0")
              .arg(net, gross, discounted(QStringLiteral("ROUND((MIKTARI * FIYATI) - ISKONTOTOPLAMI, 4)")), hareket,
                  baslik, K),
        &detayQ);

    openQ(QStringLiteral("SELECT KDV, COALESCE(SUM((MIKTARI * FIYATI - ISKONTOTOPLAMI) * KUR), 0) AS MATRAH, "
                         "SUM(KDVTUTARI * KUR) AS KDVTUTARI FROM %1 WHERE FATURAID = %2 GROUP BY KDV")
              .arg(hareket, K),
        &KDVQ);

    // The customer is known only from the header, so cariQ has to be opened after baslikQ; a
    // document that was not found looks up key 0. For the surname, AA BB CCC reversed has its
    // first blank at position 4, and the 3 characters from the right give CCC.
    const qint64 cari = baslikQ.IsEmpty() ? 0 : baslikQ.FieldByName(QStringLiteral("CARIID")).AsLargeInt();
    // A private customer's surname: the last word of the contact person's name, empty when it has one word.
    openQ(QStringLiteral("SELECT FIRMAKODU, FIRMAUNVANI, VERGIDAIRESI, VERGINO, ADRES, '' AS BINANO, SEHIR, ILCE, "
                         "POSTAKODU, TELEFON1, FAKS, EMAIL, URL AS WEB, COALESCE(EFATURACARI, 0) AS EFATURACARI, "
                         "YETKILI, CASE WHEN CHARINDEX(' ', LTRIM(RTRIM(COALESCE(YETKILI, '')))) > 0 THEN "
                         "RIGHT(LTRIM(RTRIM(YETKILI)), CHARINDEX(' ', REVERSE(LTRIM(RTRIM(YETKILI)))) - 1) ELSE '' "
                         "END AS SOYADI FROM TBLCARI WHERE KARTNO = ")
            + num(cari),
        &cariQ);
}

void TvzVeskoraDataMod::saveEFaturaOID(const QString& Tip, const QString& guid, const QString& oid, db::Query& Q)
{
    // These are the module numbers EFaturaListSQL looks the log up by, so the list shows this OID
    // the next time it is opened. Q must stand on the row of the document that was sent. Sending
    // again adds another row, and the list takes the latest.
    const int modul = Tip == QLatin1String("SATIS") ? 12 : 14;
    ExecQuery(QStringLiteral("INSERT INTO TBLEFATURALOG(MODULID, KARTNO, ETTN, TARIH, OID) VALUES(") + num(modul)
            + QLatin1Char(',') + num(Q.FieldByName(QStringLiteral("KARTNO")).AsLargeInt()) + QLatin1Char(',')
            + quoted(guid) + QStringLiteral(",GETDATE(),") + quoted(oid) + QLatin1Char(')'),
        false);
}

void TvzVeskoraDataMod::reNumberFatura(
    const QDateTime& T1, const QDateTime& T2, const QString& EFBaslik, const QString& EABaslik)
{
    // Both counters are read once, before any document changes, and then counted on in memory, so
    // every number given out lies above the highest one already in use.
    qint64 NF = FirstValue(highestNumberSQL(EFBaslik), 0).toLongLong();
    // One prefix for both kinds is one series: two counters would hand out every number twice.
    const bool oneSeries = EFBaslik.compare(EABaslik, Qt::CaseInsensitive) == 0;
    qint64 NA = oneSeries ? 0 : FirstValue(highestNumberSQL(EABaslik), 0).toLongLong();

    // Numbered in date order: the numbers of a series follow the dates of its documents.
    const TSqlRows rows = OpenRows(QStringList { QStringLiteral("SET DATEFORMAT DMY"),
        QStringLiteral("SELECT B.KARTNO, B.BELGENO, B.OZELKOD4 AS EFATNO, C.EFATURACARI FROM TBLSATFATBASLIK B LEFT "
                       "JOIN TBLCARI C ON C.KARTNO = B.CARIID WHERE COALESCE(B.DELETED, 0) = 0 AND "
                       "COALESCE(C.FIRMAUNVANI, '') <> '' AND %1 AND B.TARIH BETWEEN %2 AND %3 ORDER BY B.TARIH, "
                       "B.KARTNO")
            .arg(startsWithNeither(EFBaslik, EABaslik), DmyDateLiteral(false, T1), DmyDateLiteral(false, T2)) }
                                       .join(kCRLF));
    for (int r = 0; r < rows.size(); ++r) {
        const bool efatura = rows.value(r, QStringLiteral("EFATURACARI")).toInt() == 1;
        // This must be a reference: counting up a copy would give every document the same number.
        // A customer without the flag, or with NULL in it, goes to the e-archive series. With NF
        // at 41 and the prefix ABC, the next e-invoice customer's document becomes ABC00000042.
        qint64& counter = efatura || oneSeries ? NF : NA;
        ++counter;
        const QString belgeNo = (efatura ? EFBaslik : EABaslik) + ZeroPadNumber(8, counter);
        ExecQuery(QStringLiteral("UPDATE TBLSATFATBASLIK SET BELGENO = ") + quoted(belgeNo)
                + QStringLiteral(" WHERE KARTNO = ") + num(rows.value(r, QStringLiteral("KARTNO")).toLongLong()),
            false);
    }
}

} // namespace vz

// Operations the LOGO module offers terminals and other tools besides posting: stock counts as files,
// a stock request turned into a depot transfer, the barcode upkeep, open order lines, and the helpers
// of the e-invoice import.
#include "backoffice/DocumentStreams.h"
#include "backoffice/PostingSupport.h"
#include "backoffice/SqlText.h"
#include "backoffice/logo/LOGODataMod.h"
#include "backoffice/logo/LOGOExchangeRecords.h"
#include "data/Error.h"
#include "data/ExchangeRecords.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/db/Query.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QMutexLocker>

#include <cmath>

namespace vz {

using namespace posting;
using namespace stream;
using sqltext::checkedIdentifier;
using sqltext::quoted;

namespace {

// A count record: the item's key in its first four bytes, the counted quantity at offset 520.
constexpr int kSayimSize = 528;
// The quantity is an eight-byte double that closes the record, 520 + 8 = 528, so this offset and
// kSayimSize have to change together.
constexpr int kSayimMiktar = 520;

} // namespace

// ---- Stock counts ----------------------------------------------------------------------------------------

QString TvzLOGODataMod::SafeFileName(const QString& name)
{
    // A name sent by a terminal becomes part of a file name: nothing in it may lead out of the folder.
    QString out;
    out.reserve(name.size());
    // Characters are replaced one for one, so the length stays the same. The name ..\x first
    // becomes .._x, and the loop below then turns the leading dots into underscores as well,
    // giving ___x.
    for (const QChar c : name)
        out += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            ? QLatin1Char('_')
            : c;
    // Nor may it hide the file or name the folder itself.
    for (int i = 0; i < out.size() && out.at(i) == QLatin1Char('.'); ++i)
        out[i] = QLatin1Char('_');
    // An empty name stays empty, so a caller has to add text of its own, as ReadSayim does with
    // the time.
    return out;
}

void TvzLOGODataMod::ReadSayim(const QString& Adi, QIODevice& S)
{
    const QByteArray bytes = readWhole(S);
    // Less than one full record means that there is no count, and no file is created.
    if (bytes.size() < kSayimSize)
        return;
    QStringList lines;
    // Only full records are read: 1100 bytes hold two of 528, and the remaining 44 are ignored.
    for (qsizetype at = 0; at + kSayimSize <= bytes.size(); at += kSayimSize) {
        const char* record = bytes.constData() + at;
        const qint32 key = readI32(record);
        // Each record costs one query, because the terminal sends the item's key while the file
        // lists its code. A key that is not found gives an empty code, and the line with its
        // quantity is still written.
        const QString code = FirstValue(QStringLiteral("SELECT CODE FROM ") + FirmTable(QStringLiteral("ITEMS"))
                + QStringLiteral(" WHERE LOGICALREF = ") + num(key),
            QString())
                                 .toString();
        lines << code + FBarkodSeperatorForSayim + FloatToSQL(readF64(record + kSayimMiktar));
    }
    const QString folder = FExeDir + QStringLiteral("SAYIMLAR");
    // mkpath also succeeds when the folder already exists, so only a real failure raises the
    // error.
    if (!QDir().mkpath(folder))
        throw Error(
            QStringLiteral("Sayım klasörü oluşturulamadı: %1. Klasörün yazma iznini kontrol edin.").arg(folder));
    // The name from the terminal is cleaned before it joins the path; the folder and the time are
    // the module's own.
    const QString path = folder + '/' + SafeFileName(Adi) + '_'
        + QDateTime::currentDateTime().toString(QStringLiteral("dd_MM_yyyy_HH_mm"));
    QFile file(path);
    // Joining puts a line break between the lines, and the added one closes the last line. A
    // negative result from write is an error, just like a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write((lines.join(kCRLF) + kCRLF).toUtf8()) < 0)
        throw Error(QStringLiteral("Sayım dosyası yazılamadı: %1. Diskte yer olduğunu ve klasörün yazma iznini "
                                   "kontrol edin.")
                        .arg(path));
}

// ---- Stock request to depot transfer ---------------------------------------------------------------------

void TvzLOGODataMod::talepToDepoHareket(int ID)
{
    // The request is rebuilt as the stream that ReadDepoHareket takes as input and is then handed
    // to that method, so the posting itself stays in one place.
    const QString items = FirmTable(QStringLiteral("ITEMS"));
    // The request's worth: every line at the item's first sale price in its main unit.
    const QString price = QStringLiteral("ISNULL((SELECT TOP 1 PR.PRICE FROM ") + FirmTable(QStringLiteral("PRCLIST"))
        + QStringLiteral(" PR WHERE PR.CARDREF = D.STOKID AND PR.PTYPE = 2 AND PR.PRIORITY = 0 AND PR.UOMREF = "
                         "(SELECT TOP 1 U.LOGICALREF FROM ")
        + FirmTable(QStringLiteral("UNITSETL")) + QStringLiteral(" U INNER JOIN ") + items
        + QStringLiteral(" I ON I.UNITSETREF = U.UNITSETREF WHERE I.LOGICALREF = D.STOKID AND U.MAINUNIT = 1)), 0)");
    const QString detay = PeriodTable(QStringLiteral("TBLTALEPDETAY"));
    // The price text refers to D.STOKID, so it works only inside a query that calls the detail
    // table D. Three pieces at 10 and two at 2.5 make a TUTAR of 35, and an item without a price
    // counts as 0.
    const TSqlRows head = OpenRows(QStringLiteral("SELECT B.TARIH, B.PLASIYER, P.DEPO, (SELECT SUM(D.MIKTAR * ") + price
        + QStringLiteral(") FROM ") + detay + QStringLiteral(" D WHERE D.BASLIKID = B.ID) AS TUTAR FROM ")
        + PeriodTable(QStringLiteral("TBLTALEPBASLIK")) + QStringLiteral(" B INNER JOIN ")
        + PeriodTable(QStringLiteral("TBLPERSONELHELPER"))
        + QStringLiteral(" P ON P.PERSONEL = B.PLASIYER WHERE B.ID = ") + num(ID));
    // The inner join also drops a request whose PLASIYER has no row in TBLPERSONELHELPER, which is
    // why the message mentions the depot setting too.
    if (head.isEmpty())
        throw Error(
            QStringLiteral("%1 numaralı talep bulunamadı. Talebi ve plasiyerin depo ayarını kontrol edin.").arg(ID));

    // The clock is read once, so that the record time, month, year and due date agree even when
    // midnight passes during the work.
    const QDateTime now = QDateTime::currentDateTime();
    DepoHareketStream movement;
    TDepoHareketBaslik& h = movement.Baslik;
    h.TUTARI = head.value(0, QStringLiteral("TUTAR")).toDouble();
    // The movement keeps the date of the request; the present moment goes into KAYITTARIHI
    // instead.
    h.TARIH = DateTimeToDays(head.value(0, QStringLiteral("TARIH")).toDateTime());
    // The DEPOID side is fixed at 0, and GIRDEPOID takes the depot set for the request's PLASIYER.
    h.DEPOID = 0;
    h.GIRDEPOID = head.value(0, QStringLiteral("DEPO")).toInt();
    h.PERSONELID = head.value(0, QStringLiteral("PLASIYER")).toInt();
    h.KAYITTARIHI = DateTimeToDays(now);
    h.AY = now.date().month();
    h.YIL = now.date().year();
    // Today at midnight, so the due date carries no time of day.
    h.VADE = DateTimeToDays(QDateTime(now.date(), QTime(0, 0)));
    const TSqlRows lines = OpenRows(QStringLiteral("SELECT STOKID, BIRIMID, MIKTAR FROM ") + detay
        + QStringLiteral(" WHERE BASLIKID = ") + num(ID));
    for (int i = 0; i < lines.size(); ++i) {
        // Only item, unit and quantity come from the request; the other fields keep the values the
        // new line starts with.
        TDepoHareketSatir line;
        line.STOKID = lines.value(i, QStringLiteral("STOKID")).toInt();
        line.BIRIMID = lines.value(i, QStringLiteral("BIRIMID")).toInt();
        line.MIKTARI = lines.value(i, QStringLiteral("MIKTAR")).toDouble();
        movement.Satirlar << line;
    }
    QByteArray bytes = writeDepoHareketStream(movement);
    // The buffer works on this array without copying it, so bytes has to live until
    // ReadDepoHareket has returned.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadDepoHareket(dhtDepoHareket, buffer);
}

// ---- Barcode upkeep --------------------------------------------------------------------------------------

void TvzLOGODataMod::checkBarkod(const QString& Barkod, const QString& BirimAdi, const QString& StokKodu,
    const QString& Cinsi, double Carpan, bool AnaBirim)
{
    Q_UNUSED(StokKodu);
    Q_UNUSED(Cinsi);
    Q_UNUSED(Carpan);
    Q_UNUSED(AnaBirim);
    // The whole check runs on the server as one batch. A known barcode ends it without a change;
    // otherwise a unit line and a unit set named BirimAdi are added, each only where its table has
    // none of that code.
    const QString barcodes = FirmTable(QStringLiteral("UNITBARCODE"));
    const QString lines = FirmTable(QStringLiteral("UNITSETL"));
    const QString sets = FirmTable(QStringLiteral("UNITSETF"));
    // With FLogoGO2 on, the statement supplies LOGICALREF itself as the table's highest key plus
    // one, or 1 for an empty table.
    auto key = [&](const QString& table) {
        return FLogoGO2 ? QStringLiteral("ISNULL((SELECT MAX(LOGICALREF) FROM ") + table + QStringLiteral("), 0) + 1, ")
                        : QString();
    };
    // This has to follow the same flag as the key expression: a column without its value, or a
    // value without its column, would make the INSERT fail.
    const QString keyColumn = FLogoGO2 ? QStringLiteral("LOGICALREF, ") : QString();
    // The barcode and the unit name come from a terminal: they travel as parameters, never as SQL text.
    const QString sql = QStringLiteral("Declare @Barkod nvarchar(64), @BirimAdi nvarchar(64)\r\n"
                                       "Set @Barkod = :BARKOD\r\nSet @BirimAdi = :BIRIMADI\r\n"
                                       "IF NOT EXISTS (SELECT LOGICALREF FROM ")
        + barcodes + QStringLiteral(" WHERE BARCODE = @Barkod)\r\nBEGIN\r\n  IF NOT EXISTS (SELECT LOGICALREF FROM ")
        + lines + QStringLiteral(" WHERE CODE = @BirimAdi)\r\n    INSERT INTO ") + lines + QStringLiteral(" (")
        + keyColumn + QStringLiteral("CODE, NAME, UNITSETREF) SELECT ") + key(lines)
        + QStringLiteral("@BirimAdi, @BirimAdi, ISNULL((SELECT TOP 1 LOGICALREF FROM ") + sets
        + QStringLiteral(" WHERE CODE = 'M2'), 0)\r\n  IF NOT EXISTS (SELECT LOGICALREF FROM ") + sets
        + QStringLiteral(" WHERE CODE = @BirimAdi)\r\n    INSERT INTO ") + sets + QStringLiteral(" (") + keyColumn
        + QStringLiteral("CODE, NAME, CARDTYPE, CAPIBLOCK_CREATEDBY, CAPIBLOCK_CREADEDDATE) SELECT ") + key(sets)
        + QStringLiteral("@BirimAdi, @BirimAdi, 5, 1, CONVERT(date, GETDATE())\r\nEND");
    // Taken once the text is complete and held to the end of the method. The query is declared
    // after the lock and is therefore destroyed before the lock is released.
    QMutexLocker lock(&connectionLock());
    std::unique_ptr<db::Query> q = CreateQ();
    q->SetSQL(sql);
    // Each parameter appears once in the text and is copied into a variable that the remaining
    // statements use. The variables hold 64 characters, and SQL Server cuts a longer value on
    // assignment.
    q->SetParam(QStringLiteral("BARKOD"), Barkod);
    q->SetParam(QStringLiteral("BIRIMADI"), BirimAdi);
    RunStatement(*q, false);
}

// ---- Summary in front of a full transfer -----------------------------------------------------------------

QString TvzLOGODataMod::StartSendSQL()
{
    // The filter is appended with AND, so the text passed in must already contain a WHERE. That is
    // why the bank count, which has no condition of its own, carries WHERE 1 = 1.
    auto filtered = [](const QString& sql, const QString& filter) {
        return filter.isEmpty() ? sql : sql + QStringLiteral(" AND ") + filter;
    };
    // FFirma is padded text for table names, while FIRMNR is compared as a number: 009 becomes 9.
    const QString firma = num(FFirma.toInt());
    // One row answers all the counts, each as a subquery with its own alias. StartSend reads them
    // by these aliases, so a renamed one must change there too.
    return QStringLiteral("SELECT (SELECT COUNT(*) FROM ")
        + filtered(FirmTable(QStringLiteral("CLCARD")) + QStringLiteral(" WHERE CARDTYPE <> 22"), FReadCariFilter)
        + QStringLiteral(") AS CARI, (SELECT COUNT(*) FROM ")
        + filtered(FirmTable(QStringLiteral("ITEMS")) + QStringLiteral(" WHERE CLASSTYPE = 0"), FReadStokFilter)
        + QStringLiteral(") AS STOK, (SELECT COUNT(*) FROM ") + FirmTable(QStringLiteral("ITMUNITA"))
        + QStringLiteral(" Birim INNER JOIN ") + FirmTable(QStringLiteral("ITEMS"))
        + QStringLiteral(" Stok ON Stok.LOGICALREF = Birim.ITEMREF) AS BIRIM, (SELECT COUNT(*) FROM LG_SLSMAN WHERE "
                         "FIRMNR = ")
        + firma + QStringLiteral(") AS PERSONEL, (SELECT COUNT(*) FROM L_CAPIWHOUSE WHERE FIRMNR = ") + firma
        + QStringLiteral(") AS DEPO, (SELECT COUNT(*) FROM ") + FirmTable(QStringLiteral("KSCARD"))
        + QStringLiteral(") AS KASA, (SELECT COUNT(*) FROM ")
        + filtered(FirmTable(QStringLiteral("BNCARD")) + QStringLiteral(" WHERE 1 = 1"), FReadBankaFilter)
        + QStringLiteral(") AS BANKA");
}

void TvzLOGODataMod::StartSend(QIODevice& S)
{
    const TSqlRows counts = OpenRows(StartSendSQL());
    TSendSummary r;
    r.CARISAYISI = counts.value(0, QStringLiteral("CARI")).toInt();
    r.STOKSAYISI = counts.value(0, QStringLiteral("STOK")).toInt();
    // This module reports no items with pictures.
    r.RESIMLISTOKSAYISI = 0;
    r.BIRIMSAYISI = counts.value(0, QStringLiteral("BIRIM")).toInt();
    r.PERSONELSAYISI = counts.value(0, QStringLiteral("PERSONEL")).toInt();
    r.DEPOSAYISI = counts.value(0, QStringLiteral("DEPO")).toInt();
    r.KASASAYISI = counts.value(0, QStringLiteral("KASA")).toInt();
    r.BANKASAYISI = counts.value(0, QStringLiteral("BANKA")).toInt();
    QFile flags(FExeDir + QStringLiteral("BAYRAKKOD.TXT"));
    if (flags.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString text = QString::fromUtf8(flags.readAll());
        // A final line break leaves an empty last piece, which must not count: two lines that both
        // end in a break split into three pieces and count as 2. An empty file splits into one
        // empty piece and counts as 0.
        QStringList lines = text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        r.BAYRAKKODSAYISI = lines.size();
    } else {
        // When the file cannot be opened, a fixed count of 3 is reported instead.
        r.BAYRAKKODSAYISI = 3;
    }
    r.DIZAYNSAYISI = LocalDesignCount();
    r.KREDIKARTFIYATDEGISTIR = FKrediKartTahsilatFiyatDegistir ? 1 : 0;
    r.KREDIKARTFIYATGRUBU = FKrediKartTahsilatFiyatGrubu;
    r.GPSDOGRULAMA = FGPSDogrulama;
    r.BORCVADESI = FBorcVadesi ? 1 : 0;
    r.BORCVADEGUNU = FBorcVadeGunu;
    // The commission is kept as text and is read with the fixed format, so its decimal sign does
    // not depend on the process-wide number format.
    r.KREDIKARTKOMISYON = static_cast<double>(StrToFloat(FKrediKartKomisyon, FixedFormat()));
    WriteToStream(S, encodeRecord(r));
}

// ---- Open order lines ------------------------------------------------------------------------------------

QString TvzLOGODataMod::BekleyenSiparisSQL()
{
    // The order's columns repeat on each of its lines, and the sorting keeps the lines of one
    // order together. The price is rounded to four places here, before createBekleyenSiparis
    // removes any VAT; VATINC, AMOUNT and SHIPPEDAMOUNT are passed on for its calculations. Lines
    // without an item card fall out through the inner join.
    return QStringLiteral("SELECT F.LOGICALREF AS SIPARISID, F.CLIENTREF AS MUSTERIID, L.LOGICALREF AS SATIRID, "
                          "L.STOCKREF AS STOKID, L.UOMREF AS BIRIMID, L.VAT AS KDV, F.DATE_ AS TARIH, F.FICHENO AS "
                          "BELGENO, ROUND(L.PRICE, 4) AS FIYAT, L.VATINC, L.AMOUNT, L.SHIPPEDAMOUNT FROM ")
        + PeriodTable(QStringLiteral("ORFLINE")) + QStringLiteral(" L INNER JOIN ")
        + PeriodTable(QStringLiteral("ORFICHE")) + QStringLiteral(" F ON F.LOGICALREF = L.ORDFICHEREF INNER JOIN ")
        + FirmTable(QStringLiteral("ITEMS"))
        + QStringLiteral(" I ON I.LOGICALREF = L.STOCKREF WHERE F.TRCODE = 1 AND F.WITHPAYTRANS IN (0, 1) AND F.BRANCH "
                         "= 0 AND I.CARDTYPE <> 22 AND L.DETLINE <> 1 AND L.CPSTFLAG <> 1 AND L.STATUS = 4 AND "
                         "L.SOURCEINDEX IN (0, 1) AND L.LINETYPE NOT IN (2, 3, 4) AND L.CLOSED = 0 ORDER BY "
                         "F.LOGICALREF, L.LOGICALREF");
}

void TvzLOGODataMod::createBekleyenSiparis(QIODevice& O)
{
    // With the setting off, no query is run and the stream stays untouched.
    if (!FSendSevkSiparis)
        return;
    const TSqlRows rows = OpenRows(BekleyenSiparisSQL());
    // Records follow one another with no count in front, so an empty result writes nothing.
    for (int i = 0; i < rows.size(); ++i) {
        TBekleyenSiparisRecord r;
        r.SIPARISID = rows.value(i, QStringLiteral("SIPARISID")).toInt();
        r.MUSTERIID = rows.value(i, QStringLiteral("MUSTERIID")).toInt();
        r.SATIRID = rows.value(i, QStringLiteral("SATIRID")).toInt();
        r.STOKID = rows.value(i, QStringLiteral("STOKID")).toInt();
        r.BIRIMID = rows.value(i, QStringLiteral("BIRIMID")).toInt();
        r.KDV = rows.value(i, QStringLiteral("KDV")).toInt();
        r.TARIH = DateTimeToDays(rows.value(i, QStringLiteral("TARIH")).toDateTime());
        r.BELGENO = rows.value(i, QStringLiteral("BELGENO")).toString();
        r.FIYAT = rows.value(i, QStringLiteral("FIYAT")).toDouble();
        // A VAT-inclusive price is brought to its net value: 118 at 18 percent is divided by 1.18
        // and gives 100. KDV must therefore be filled before this step.
        if (rows.value(i, QStringLiteral("VATINC")).toInt() != 0)
            r.FIYAT = r.FIYAT / ((100.0 + r.KDV) / 100.0);
        // Quantities of weighed or measured goods have fractions: what is left keeps them.
        r.KALAN = rows.value(i, QStringLiteral("AMOUNT")).toDouble()
            - rows.value(i, QStringLiteral("SHIPPEDAMOUNT")).toDouble();
        WriteToStream(O, encodeRecord(r));
    }
}

void TvzLOGODataMod::readSevkiyat(QIODevice& O)
{
    Q_UNUSED(O);
}

// ---- E-invoice import helpers ----------------------------------------------------------------------------

QString TvzLOGODataMod::checkEFaturaEmptySQL(const QString& MN, const QString& DN)
{
    // The query counts distinct values, not rows: three headers with the same unmatched tax number
    // count once. Zero in both columns means that all headers and lines are matched. Testing for
    // less than 1 covers both marks of a failed match, the 0 from MatchEFaturaCari and the -1 from
    // updateEFatura. Table names cannot be parameters, hence the identifier check.
    return QStringLiteral("Select  (Select Count(*) from(SELECT DISTINCT(VERGINO) FROM ") + checkedIdentifier(MN)
        + QStringLiteral(" WHERE COALESCE(FIRMAID, 0) < 1 OR FIRMAID = '') AS A) AS CARIID, ")
        + QStringLiteral("(Select Count(*) from(SELECT DISTINCT(KODU) FROM ") + checkedIdentifier(DN)
        + QStringLiteral(" WHERE COALESCE(STOKID, 0) < 1) AS B) AS STOKID");
}

// The name goes into the text as it is, so callers pass it through checkedIdentifier first.
// Headers that already have a customer are left alone; one found in neither place gets 0 and is
// tried again on the next call.
void TvzLOGODataMod::MatchEFaturaCari(const QString& table)
{
    // Imported headers without a customer: first the tax-number map, then the customer cards.
    ExecQuery(QStringLiteral("UPDATE T SET FIRMAID = COALESCE((SELECT TOP 1 E.CARIID FROM ")
            + PeriodTable(QStringLiteral("TBLEFATURACARI"))
            + QStringLiteral(" E WHERE E.VERGINO = T.VERGINO), (SELECT TOP 1 C.LOGICALREF FROM ")
            + FirmTable(QStringLiteral("CLCARD")) + QStringLiteral(" C WHERE C.TAXNR = T.VERGINO), 0) FROM ") + table
            + QStringLiteral(" T WHERE COALESCE(T.FIRMAID, 0) < 1"),
        false);
    // This must run second, because it joins on the FIRMAID just set. It covers the headers
    // matched earlier as well, so their UNVAN2 follows the present name on the customer card.
    ExecQuery(QStringLiteral("UPDATE T SET UNVAN2 = C.DEFINITION_ FROM ") + table + QStringLiteral(" T INNER JOIN ")
            + FirmTable(QStringLiteral("CLCARD")) + QStringLiteral(" C ON C.LOGICALREF = T.FIRMAID"),
        false);
}

void TvzLOGODataMod::updateTahsilatCari(const QString& TName)
{
    // Works on any import table that has the columns VERGINO, FIRMAID and UNVAN2, since the
    // matching uses no others.
    MatchEFaturaCari(checkedIdentifier(TName));
}

void TvzLOGODataMod::updateEFatura(bool isSatis, const QString& TN, const QString& DN, const QString& FNC,
    const QString& FN0, const QString& FN1, const QString& FN8, const QString& FN10, const QString& FN18,
    const QString& FN20, const QString& FTNC, const QString& FTN1, const QString& FTN8, const QString& FTN10,
    const QString& FTN18, const QString& FTN20)
{
    Q_UNUSED(isSatis);
    Q_UNUSED(FNC);
    Q_UNUSED(FN0);
    Q_UNUSED(FN1);
    Q_UNUSED(FN8);
    Q_UNUSED(FN10);
    Q_UNUSED(FN18);
    Q_UNUSED(FN20);
    Q_UNUSED(FTNC);
    Q_UNUSED(FTN1);
    Q_UNUSED(FTN8);
    Q_UNUSED(FTN10);
    Q_UNUSED(FTN18);
    Q_UNUSED(FTN20);
    // Both names are checked before the first update, so a refused line table leaves the headers
    // unchanged too.
    const QString header = checkedIdentifier(TN);
    const QString lines = checkedIdentifier(DN);
    MatchEFaturaCari(header);
    // Items through the supplier-code map, units through the unit-name map.
    ExecQuery(QStringLiteral("UPDATE D SET STOKID = COALESCE((SELECT TOP 1 S.KARTNO FROM ")
            + PeriodTable(QStringLiteral("TBLEFATURASTOK")) + QStringLiteral(" S WHERE S.CINSI = D.KODU), -1) FROM ")
            + lines + QStringLiteral(" D"),
        false);
    // An unknown unit keeps the name it came with, whereas an item code missing from its map sets
    // STOKID to -1 in the statement above. That statement rewrites every line, including those
    // that already had an item.
    ExecQuery(QStringLiteral("UPDATE D SET BIRIMI = COALESCE((SELECT TOP 1 B.BIRIMADI FROM ")
            + PeriodTable(QStringLiteral("TBLEFATURABIRIM"))
            + QStringLiteral(" B WHERE B.EFATURABIRIMADI = D.BIRIMI), D.BIRIMI) FROM ") + lines + QStringLiteral(" D"),
        false);
}

// Stores the item and account codes of the imported lines in the map from which updateEFatura
// later finds the item by the supplier's code.
void TvzLOGODataMod::saveStok(const QString& TN)
{
    const QString lines = checkedIdentifier(TN);
    const QString map = PeriodTable(QStringLiteral("TBLEFATURASTOK"));
    // Map columns and the import columns they come from; withholding codes are named the other way round.
    static const char* const kColumns[][2] = { { "GIRISKDVKODU", "GIRISKDVKODU" }, { "CIKISKDVKODU", "CIKISKDVKODU" },
        { "GIRISKODU", "GIRISKODU" }, { "CIKISKODU", "CIKISKODU" }, { "TEVKIFATGIRISKDVKODU", "GIRISTEVKIFATKDVKODU" },
        { "TEVKIFATCIKISKDVKODU", "CIKISTEVKIFATKDVKODU" }, { "TEVKIFATGIRISKODU", "GIRISTEVKIFATKODU" },
        { "TEVKIFATCIKISKODU", "CIKISTEVKIFATKODU" }, { "GIRISIADEKDVKODU", "GIRISIADEKDVKODU" },
        { "CIKISIADEKDVKODU", "CIKISIADEKDVKODU" }, { "GIRISIADEKODU", "GIRISIADEKODU" },
        { "CIKISIADEKODU", "CIKISIADEKODU" }, { "TEVKIFATGIRISIADEKDVKODU", "GIRISIADETEVKIFATKDVKODU" },
        { "TEVKIFATCIKISIADEKDVKODU", "CIKISIADETEVKIFATKDVKODU" },
        { "TEVKIFATGIRISIADEKODU", "GIRISIADETEVKIFATKODU" }, { "TEVKIFATCIKISIADEKODU", "CIKISIADETEVKIFATKODU" } };
    // The two lists run in parallel: the name at a position in the first receives the expression
    // at the same position in the second. After these two fixed pairs the loop adds the sixteen
    // from kColumns, eighteen columns in all.
    QStringList mapColumns { QStringLiteral("KARTNO"), QStringLiteral("CINSI") };
    QStringList importColumns { QStringLiteral("COALESCE(STOKID, 0)"), QStringLiteral("KODU") };
    QStringList anyCode;
    for (const auto& column : kColumns) {
        mapColumns << QString::fromLatin1(column[0]);
        importColumns << QString::fromLatin1(column[1]);
    }
    // Only the first eight pairs, those without IADE in their names, decide whether a line is
    // worth keeping. The order of kColumns therefore matters: a pair inserted among them would
    // push another out of the test.
    for (int i = 0; i < 8; ++i)
        anyCode << QStringLiteral("COALESCE(") + QString::fromLatin1(kColumns[i][1]) + QStringLiteral(", '') <> ''");
    // Old entries go first, so a code that is imported again replaces its entry instead of adding
    // a second one. This covers every code in the import, including those of lines that the INSERT
    // then leaves out.
    ExecQuery(QStringLiteral("DELETE FROM ") + map + QStringLiteral(" WHERE CINSI IN (SELECT KODU FROM ") + lines + ')',
        false);
    // A line is stored when it has a nonzero STOKID or at least one of the eight codes; a missing
    // STOKID is written as 0, so codes can be kept before an item is chosen.
    ExecQuery(QStringLiteral("INSERT INTO ") + map + '(' + mapColumns.join(QStringLiteral(", "))
            + QStringLiteral(") SELECT ") + importColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + lines
            + QStringLiteral(" WHERE COALESCE(STOKID, 0) <> 0 OR ") + anyCode.join(QStringLiteral(" OR ")),
        false);
}

} // namespace vz

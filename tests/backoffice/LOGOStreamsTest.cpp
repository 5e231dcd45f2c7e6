// The master-data and statement streams the LOGO module writes for terminals: each text as sent, each
// record written from canned rows and read back field by field.
#include "LOGOTestSupport.h"

#include "data/Error.h"
#include "data/ExchangeRecords.h"
#include "data/Helpers.h"

#include <QBuffer>
#include <QDate>
#include <gtest/gtest.h>

#include <functional>

using namespace vz::stream;

namespace {

// The page size set here is the TOP 128 in the expected texts of items, units and customers.
struct StreamFixture : LOGOFixture
{
    StreamFixture() { dm->MAXSENDRECCOUNT = 128; }

    // The bytes an operation writes; `pos` receives the stream's position afterwards.
    QByteArray write(const std::function<void(QIODevice&)>& op, qint64* pos = nullptr)
    {
        // Opened for reading too, as the caller of an operation reads the records from the same
        // device afterwards.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        op(buffer);
        if (pos)
            *pos = buffer.pos();
        return buffer.data();
    }
};

// Records have a fixed length and follow each other without separators, so record 1 of a stream
// with 1664-byte records starts at byte 1664. The index is not checked against the data, which is
// why the tests assert the stream's size first. Widening the index before the multiplication keeps
// the offset from being computed as an int.
TRecord recordAt(const RecordDef& def, const QByteArray& bytes, int index)
{
    return TRecord(def, bytes.constData() + qsizetype(index) * def.size);
}

// Midnight, because the date fields of an item record are compared without a time of day.
const QDateTime kToday(QDate::currentDate(), QTime(0, 0));

// The expected item page for key 40 and the GIDA filter. Sorting by the key is what makes paging
// work: the last key of one page is the start of the next. The stock sum takes rows with INVENNO
// below 0, so rows of single depots, numbered from 0, are not added in.
const QString kStokSQL = QStringLiteral(
    "SELECT TOP 128 Stok.LOGICALREF AS KARTNO, Stok.CODE AS STOKKODU, Stok.NAME AS CINSI, (SELECT TOP 1 "
    "Birim.LOGICALREF FROM LG_001_UNITSETL Birim WHERE Birim.UNITSETREF = Stok.UNITSETREF AND Birim.MAINUNIT = 1) AS "
    "ANABIRIM, Stok.VAT AS KDV, Stok.SPECODE AS KOD1, Stok.SPECODE2 AS KOD2, Stok.SPECODE3 AS KOD3, Stok.SPECODE4 AS "
    "KOD4, Stok.SPECODE5 AS KOD5, ISNULL((SELECT SUM(ONHAND) from LG_001_01_STINVTOT WHERE STOCKREF = "
    "Stok.LOGICALREF AND INVENNO < 0), 0) AS ENVANTER FROM LG_001_ITEMS Stok WHERE Stok.CLASSTYPE = 0 AND "
    "Stok.ACTIVE = 0 AND Stok.LOGICALREF > 40 AND SPECODE = 'GIDA' ORDER BY Stok.LOGICALREF");

// The expected customer page, where the argument is the first part of the totals table's name. The
// balance is debit minus credit, and the LEFT JOIN keeps customers without a totals row, at
// balance 0. LOGICALREF > 1 belongs to the fixed conditions and > 0 is the paging key, so both
// appear. The two address lines are joined by a carriage return.
QString cariSQL(const QString& totals)
{
    return QStringLiteral(
               "SELECT TOP 128 C.LOGICALREF AS KARTNO, C.CODE AS FIRMAKODU, C.DEFINITION_ AS FIRMAADI, C.DEFINITION_ "
               "AS FIRMAUNVANI, ROUND((ISNULL(BAKIYE.DEBIT, 0) - ISNULL(BAKIYE.CREDIT, 0)), 2) AS BAKIYE, "
               "ROUND((ISNULL(BAKIYE.DEBIT, 0) - ISNULL(BAKIYE.CREDIT, 0)), 2) AS TLBAKIYE, C.INCHARGE AS YETKILI, "
               "C.TAXOFFICE AS VERGIDAIRESI, C.TAXNR AS VERGINO, C.SPECODE AS KOD1, C.SPECODE2 AS KOD2, C.SPECODE3 AS "
               "KOD3, C.SPECODE4 AS KOD4, C.SPECODE5 AS KOD5, C.EMAILADDR AS EMAIL, C.WEBADDR AS URL, C.TELNRS1 AS "
               "TELEFON1, C.TELNRS2 AS TELEFON2, C.FAXNR AS FAKS, ISNULL(C.ADDR1, '') + CHAR(13) + ISNULL(C.ADDR2, "
               "'') AS ADRES, (SELECT TOP 1 R.ACCRISKLIMIT FROM LG_001_CLRNUMS R WHERE R.CLCARDREF = C.LOGICALREF) AS "
               "RISKLIMITI, C.DISCRATE AS SATISISKONTO, C.DISCRATE AS ALISISKONTO, C.CITY AS SEHIR, C.POSTCODE AS "
               "POSTAKODU FROM LG_001_CLCARD C LEFT JOIN ")
        + totals
        + QStringLiteral("_GNTOTCL BAKIYE ON BAKIYE.CARDREF = C.LOGICALREF AND BAKIYE.TOTTYP = 1 WHERE C.CARDTYPE <> "
                         "22 AND C.ACTIVE = 0 AND C.LOGICALREF > 1 AND C.LOGICALREF > 0 ORDER BY C.LOGICALREF");
}

} // namespace

// ---- Items, units, customers ---------------------------------------------------------------------------

TEST(LOGOStreams, ItemsAfterTheKeyWithStockOnHandOnTheSideItsSignSays)
{
    StreamFixture f;
    f.dm->FReadStokFilter = QStringLiteral("SPECODE = 'GIDA'");
    f.rec->answers[kStokSQL] = cannedRows(
        { "KARTNO", "STOKKODU", "CINSI", "ANABIRIM", "KDV", "KOD1", "KOD2", "KOD3", "KOD4", "KOD5", "ENVANTER" },
        { { 41, "S-41", "Çay 500 g", 7, 10, "GIDA", "K2", "K3", "K4", "K5", 12.5 },
            { 42, "S-42", "Şeker", 8, 1, "GIDA", "", "", "", "", -3.25 } });
    qint64 pos = -1;
    const QByteArray bytes = f.write([&](QIODevice& S) { f.dm->CreateStokStream(S, QStringLiteral("40")); }, &pos);
    ASSERT_EQ(f.rec->statements(), QStringList { kStokSQL });
    ASSERT_EQ(bytes.size(), 2 * 1664);
    // The stream is left at its start, so whoever sends it need not rewind.
    EXPECT_EQ(pos, 0);
    const TRecord a = recordAt(kStok, bytes, 0);
    EXPECT_EQ(a.i32("KARTNO"), 41);
    EXPECT_EQ(a.text("STOKKODU"), "S-41");
    EXPECT_EQ(a.text("CINSI"), "Çay 500 g");
    EXPECT_EQ(a.i32("ANABIRIM"), 7);
    EXPECT_EQ(a.i32("KDV"), 10);
    EXPECT_EQ(a.text("KOD1"), "GIDA");
    EXPECT_EQ(a.text("KOD5"), "K5");
    // The query has a single stock figure but the record has two fields: 12.5 goes to GIREN and
    // leaves CIKAN at 0. In the second record -3.25 goes to CIKAN as 3.25, without its sign.
    EXPECT_DOUBLE_EQ(a.f64("GIREN"), 12.5);
    EXPECT_DOUBLE_EQ(a.f64("CIKAN"), 0);
    // The query returns no dates; the operation itself fills these five fields with the current
    // day.
    for (const char* date : { "KAYITTARIHI", "SATF1DTARIH", "SATF2DTARIH", "SATF3DTARIH", "SATF4DTARIH" })
        EXPECT_EQ(a.date(date), kToday) << date;
    EXPECT_EQ(a.i32("KDVDAHIL"), 0);
    EXPECT_DOUBLE_EQ(a.f64("MALIYET"), 0);
    const TRecord b = recordAt(kStok, bytes, 1);
    EXPECT_DOUBLE_EQ(b.f64("GIREN"), 0);
    EXPECT_DOUBLE_EQ(b.f64("CIKAN"), 3.25);
}

TEST(LOGOStreams, PagingKeysAreNumbersBeforeTheyReachTheText)
{
    // An empty key is refused like a malformed one and does not count as 0; a first page has to
    // ask for "0".
    for (const char* bad : { "", "abc", "0 OR 1=1", "5; DELETE FROM LG_001_ITEMS" }) {
        StreamFixture f;
        QBuffer S;
        S.open(QIODevice::ReadWrite);
        EXPECT_THROW(f.dm->CreateStokStream(S, bad), vz::Error) << bad;
        EXPECT_THROW(f.dm->CreateBirimStream(S, bad), vz::Error) << bad;
        EXPECT_THROW(f.dm->CreateCariStream(S, bad), vz::Error) << bad;
        // The refusal comes before the database is reached, not from an error it reports.
        EXPECT_TRUE(f.rec->statements().isEmpty()) << bad;
    }
}

TEST(LOGOStreams, UnitsAreNumberedAndTakenAfterThePageAlreadySent)
{
    // The unit key is a row number, not a card number. Items that share a unit set repeat the same
    // unit lines, so LOGICALREF alone would not tell the rows apart. After a first page of 128
    // rows the terminal sends "128" and continues with row 129.
    for (const char* uS : { "0", "128" }) {
        StreamFixture f;
        // No rows are canned here, as only the text matters.
        f.write([&](QIODevice& S) { f.dm->CreateBirimStream(S, uS); });
        ASSERT_EQ(f.rec->statements().size(), 1);
        const QString sql = f.rec->statements().first();
        EXPECT_TRUE(
            sql.startsWith("SELECT TOP 128 * FROM (SELECT ROW_NUMBER() OVER(ORDER BY Birim.LOGICALREF) AS "
                           "EXTERNALDBIND, Birim.LOGICALREF AS KARTNO, Stok.LOGICALREF AS STOKID, (SELECT TOP 1 "
                           "Barkod.BARCODE FROM LG_001_UNITBARCODE Barkod WHERE Barkod.UNITLINEREF = "
                           "Birim.LOGICALREF AND Barkod.ITEMREF = Stok.LOGICALREF AND Barkod.LINENR = 1) AS "
                           "BARKOD, Birim.CODE AS BIRIMADI, "))
            << sql.toStdString();
        // The multiplier is CONVFACT2 / CONVFACT1, so 1 and 12 give 12. A zero, or an item without
        // a conversion row, gives 1 and avoids dividing by zero. The row number is filtered
        // outside the derived table, since a window function's result cannot be used in the WHERE
        // of its own SELECT.
        EXPECT_TRUE(sql.endsWith(
            "CASE WHEN ISNULL(Carpan.CONVFACT1, 0) = 0 THEN 1 ELSE Carpan.CONVFACT2 / Carpan.CONVFACT1 END AS CARPAN, "
            "Stok.VAT AS KDV, Carpan.WIDTH AS EN, Carpan.LENGTH AS BOY, Carpan.HEIGHT AS YUKSEKLIK FROM "
            "LG_001_UNITSETL Birim INNER JOIN LG_001_ITEMS Stok ON Birim.UNITSETREF = Stok.UNITSETREF LEFT JOIN "
            "LG_001_ITMUNITA Carpan ON Carpan.ITEMREF = Stok.LOGICALREF AND Carpan.UNITLINEREF = Birim.LOGICALREF) "
            "AS B WHERE B.EXTERNALDBIND > "
            + QString::fromLatin1(uS) + " ORDER BY B.EXTERNALDBIND"))
            << sql.toStdString();
        // Sale prices of priorities 0..3 and purchase prices, each with its currency from the firm's list.
        for (int p = 0; p < 4; ++p) {
            // Fields count from 1 and priorities from 0: SATISFIYATI1 is priority 0 and
            // SATISFIYATI4 is priority 3.
            const QString n = QString::number(p + 1), prio = QString::number(p);
            EXPECT_TRUE(sql.contains("P.PTYPE = 2 AND P.PRIORITY = " + prio + "), 0) AS SATISFIYATI" + n + ", "));
            EXPECT_TRUE(sql.contains("P.PTYPE = 1 AND P.PRIORITY = " + prio + "), 0) AS ALISFIYATI" + n + ", "));
            // The currency field holds the key of the firm's currency list row, found through the
            // price row's currency type. It is 0 when the price or the currency is not found.
            EXPECT_TRUE(sql.contains("ISNULL((SELECT TOP 1 CL.LOGICALREF FROM L_CURRENCYLIST CL WHERE CL.FIRMNR = 1 "
                                     "AND CL.CURTYPE = (SELECT TOP 1 P.CURRENCY FROM LG_001_PRCLIST P WHERE P.CARDREF "
                                     "= Stok.LOGICALREF AND P.UOMREF = Birim.LOGICALREF AND P.PTYPE = 2 AND "
                                     "P.PRIORITY = "
                + prio + ")), 0) AS SATISFIYATIPB" + n));
        }
        // Prices are sent net: 110 with VAT included at 10 percent becomes 100.
        EXPECT_TRUE(sql.contains("ROUND(CASE WHEN P.INCVAT = 1 THEN P.PRICE / ((100.0 + ISNULL(Stok.VAT, 1)) / 100.0) "
                                 "ELSE P.PRICE END, 2)"));
    }
}

TEST(LOGOStreams, AUnitRecordCarriesItsNumberPricesAndMeasures)
{
    StreamFixture f;
    f.dm->FReadStokFilter = QStringLiteral("SPECODE = 'GIDA'");
    // The first run only captures the text, which then becomes the key of the canned answer for
    // the second run. This avoids spelling out the long query again.
    f.write([&](QIODevice& S) { f.dm->CreateBirimStream(S, "0"); });
    const QString sql = f.rec->statements().value(0);
    // The item filter names the item's own columns, which the unit lines share in part (CODE, NAME).
    EXPECT_TRUE(sql.contains("Carpan.UNITLINEREF = Birim.LOGICALREF WHERE Stok.LOGICALREF IN (SELECT LOGICALREF FROM "
                             "LG_001_ITEMS WHERE SPECODE = 'GIDA')) AS B WHERE"));
    f.rec->answers[sql] = cannedRows(
        { "EXTERNALDBIND", "KARTNO", "STOKID", "BARKOD", "BIRIMADI", "SATISFIYATI1", "SATISFIYATIPB1", "SATISFIYATI4",
            "ALISFIYATI1", "ALISFIYATIPB1", "ALISFIYATI4", "CARPAN", "KDV", "EN", "BOY", "YUKSEKLIK" },
        { { 129, 501, 41, "8690000000017", "KOLI", 12.75, 160, 10.5, 9.25, 1, 8.0, 12.0, 10, 0.4, 0.6, 0.25 } });
    // The answer has no columns for prices 2 and 3, yet the record is still written at its full
    // length of 464 bytes.
    const QByteArray bytes = f.write([&](QIODevice& S) { f.dm->CreateBirimStream(S, "0"); });
    ASSERT_EQ(bytes.size(), 464);
    const TRecord r = recordAt(kBirim, bytes, 0);
    // The row number travels with the record, because the terminal needs it to ask for the next
    // page.
    EXPECT_EQ(r.i32("EXTERNALDBIND"), 129);
    EXPECT_EQ(r.i32("KARTNO"), 501);
    EXPECT_EQ(r.i32("STOKID"), 41);
    EXPECT_EQ(r.text("BARKOD"), "8690000000017");
    EXPECT_EQ(r.text("BIRIMADI"), "KOLI");
    EXPECT_DOUBLE_EQ(r.f64("SATISFIYATI1"), 12.75);
    // The currency is sent as a whole number beside its price, 160 for the first sale price and 1
    // for the first purchase price, so the two sets cannot be swapped unnoticed.
    EXPECT_EQ(r.i32("SATISFIYATIPB1"), 160);
    EXPECT_DOUBLE_EQ(r.f64("SATISFIYATI4"), 10.5);
    EXPECT_DOUBLE_EQ(r.f64("ALISFIYATI1"), 9.25);
    EXPECT_EQ(r.i32("ALISFIYATIPB1"), 1);
    EXPECT_DOUBLE_EQ(r.f64("ALISFIYATI4"), 8.0);
    EXPECT_DOUBLE_EQ(r.f64("CARPAN"), 12.0);
    EXPECT_DOUBLE_EQ(r.f64("EN"), 0.4);
    EXPECT_DOUBLE_EQ(r.f64("BOY"), 0.6);
    EXPECT_DOUBLE_EQ(r.f64("YUKSEKLIK"), 0.25);
    // The query has no column for this field, so it stays 0.
    EXPECT_EQ(r.i32("PLUNO"), 0);
}

TEST(LOGOStreams, CustomersWithBalancePriceGroupAndTheirCards)
{
    // The balance comes from the period table on the older layout, from the view on the newer one.
    for (bool go2 : { false, true }) {
        StreamFixture f;
        f.dm->FLogoGO2 = go2;
        // With FLogoGO2 on, the totals are read from LG_001_01_GNTOTCL, otherwise from
        // LV_001_01_GNTOTCL. The rest of the text is the same in both layouts.
        const QString sql = cariSQL(go2 ? "LG_001_01" : "LV_001_01");
        const QStringList columns { "KARTNO", "FIRMAKODU", "FIRMAADI", "FIRMAUNVANI", "BAKIYE", "TLBAKIYE", "YETKILI",
            "VERGIDAIRESI", "VERGINO", "KOD1", "EMAIL", "URL", "TELEFON1", "TELEFON2", "FAKS", "ADRES", "RISKLIMITI",
            "SATISISKONTO", "ALISISKONTO", "SEHIR", "POSTAKODU" };
        // Price group: the last character of the first special code when it is a digit, else 1.
        const struct
        {
            const char* specode;
            int group;
        } cases[] = { { "BAYI3", 3 }, { "BAYIX", 1 }, { "", 1 }, { "7 ", 7 } };
        // The four customers differ in card number and special code alone. BAYI3 gives group 3,
        // while BAYIX and the empty code fall back to 1. The last code shows that a trailing blank
        // is ignored: "7 " gives 7.
        QList<QVariantList> rows;
        for (int i = 0; i < 4; ++i)
            rows << QVariantList { 2 + i, "120.01", "Öz Market", "Öz Market Ltd.", 1250.75, 1250.75, "Ayşe", "Kadıköy",
                "1234567890", cases[i].specode, "a@b.tr", "www.b.tr", "0216", "0532", "0217", "Moda Cd. 1\rKadıköy",
                5000.0, 5.5, 5.5, "İSTANBUL", "34710" };
        f.rec->answers[sql] = cannedRows(columns, rows);
        const QByteArray bytes = f.write([&](QIODevice& S) { f.dm->CreateCariStream(S, "0"); });
        ASSERT_EQ(f.rec->statements(), QStringList { sql });
        ASSERT_EQ(bytes.size(), 4 * 4240);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(recordAt(kCari, bytes, i).i32("FIYATGRUBU"), cases[i].group) << cases[i].specode;
        const TRecord r = recordAt(kCari, bytes, 0);
        EXPECT_EQ(r.i32("KARTNO"), 2);
        EXPECT_EQ(r.text("FIRMAKODU"), "120.01");
        EXPECT_EQ(r.text("FIRMAUNVANI"), "Öz Market Ltd.");
        EXPECT_DOUBLE_EQ(r.f64("BAKIYE"), 1250.75);
        EXPECT_DOUBLE_EQ(r.f64("TLBAKIYE"), 1250.75);
        EXPECT_EQ(r.text("YETKILI"), "Ayşe");
        EXPECT_EQ(r.text("VERGINO"), "1234567890");
        EXPECT_EQ(r.text("FAKS"), "0217");
        // The carriage return between the address lines must survive the trip through the record.
        EXPECT_EQ(r.text("ADRES"), "Moda Cd. 1\rKadıköy");
        EXPECT_DOUBLE_EQ(r.f64("RISKLIMITI"), 5000.0);
        // The discount comes from the database as a number but the record holds it as text,
        // written with a point as decimal sign. Both discount fields are filled from the same
        // DISCRATE column.
        EXPECT_EQ(r.text("SATISISKONTO"), "5.5");
        EXPECT_EQ(r.text("ALISISKONTO"), "5.5");
        EXPECT_EQ(r.text("SEHIR"), "İSTANBUL");
        EXPECT_EQ(r.text("POSTAKODU"), "34710");
        EXPECT_EQ(r.i32("SATISYAPILMASIN"), 0);
    }
}

TEST(LOGOStreams, TheCustomerFilterKeepsToTheCustomerCards)
{
    StreamFixture f;
    f.dm->FReadCariFilter = QStringLiteral("CITY = 'ANKARA'");
    f.write([&](QIODevice& S) { f.dm->CreateCariStream(S, "9"); });
    // The filter gets a subselect of its own, so an OR inside it cannot loosen the card type,
    // active and paging conditions that stand before it.
    EXPECT_TRUE(f.rec->statements().value(0).endsWith(
        " AND C.LOGICALREF > 9 AND C.LOGICALREF IN (SELECT LOGICALREF FROM LG_001_CLCARD WHERE CITY = 'ANKARA') ORDER "
        "BY C.LOGICALREF"));
}

// ---- Depots, salesmen, banks, cash boxes ---------------------------------------------------------------

TEST(LOGOStreams, DepotsSalesmenBanksAndCashBoxes)
{
    StreamFixture f;
    const QString depo = "SELECT NR AS KARTNO, NAME AS KOD, NAME AS ACIKLAMA FROM L_CAPIWHOUSE WHERE FIRMNR = 1 ORDER "
                         "BY NR";
    // The LEFT JOIN keeps salesmen who have no helper row. ACTIVE is turned round on the way, as 0
    // in the table means active and the record expects 1. The e-archive heading falls back to the
    // ordinary one when it is NULL.
    const QString personel
        = "SELECT S.LOGICALREF AS KARTNO, S.DEFINITION_ AS AD, CASE WHEN S.ACTIVE = 0 THEN 1 ELSE 0 END AS AKTIF, "
          "PH.DEPO AS DEPO, PH.DEPO AS DEPOKARTNO, PH.MAXISKONTO, PH.KAPASITE, PH.SATISLIMITI, PH.BELGEBASLIK, "
          "ISNULL(PH.EARSIVBELGEBASLIK, PH.BELGEBASLIK) AS EARSIVBELGEBASLIK, PH.FIYATAKKKOMISYONEKLE, "
          "PH.KKKOMISYONKULLAN FROM LG_SLSMAN S LEFT JOIN LG_001_01_TBLPERSONELHELPER PH ON PH.PERSONEL = "
          "S.LOGICALREF WHERE S.FIRMNR = 1 ORDER BY S.LOGICALREF";
    const QString kasa = "SELECT LOGICALREF AS ID, CODE AS KASAADI, NAME AS ACIKLAMA FROM LG_001_KSCARD ORDER BY "
                         "LOGICALREF";
    // The first depot has number 0, which is a valid depot here and must not be skipped as if it
    // were empty.
    f.rec->answers[depo]
        = cannedRows({ "KARTNO", "KOD", "ACIKLAMA" }, { { 0, "Merkez", "Merkez" }, { 3, "Araç 3", "Araç 3" } });
    f.rec->answers[personel]
        = cannedRows({ "KARTNO", "AD", "AKTIF", "DEPO", "DEPOKARTNO", "MAXISKONTO", "KAPASITE", "SATISLIMITI",
                         "BELGEBASLIK", "EARSIVBELGEBASLIK", "FIYATAKKKOMISYONEKLE", "KKKOMISYONKULLAN" },
            { { 5, "Ali Veli", 1, 3, 3, 7.5, 1200.0, 50000.0, "AV", "EA", 1, 0 } });
    f.rec->answers[kasa] = cannedRows({ "ID", "KASAADI", "ACIKLAMA" }, { { 2, "K01", "Merkez kasa" } });

    const QByteArray depots = f.write([&](QIODevice& S) { f.dm->CreateDepoStream(S); });
    ASSERT_EQ(depots.size(), 2 * 1048);
    EXPECT_EQ(recordAt(kDepo, depots, 1).i32("KARTNO"), 3);
    EXPECT_EQ(recordAt(kDepo, depots, 1).text("KOD"), "Araç 3");
    EXPECT_EQ(recordAt(kDepo, depots, 1).text("ACIKLAMA"), "Araç 3");

    const QByteArray staff = f.write([&](QIODevice& S) { f.dm->CreatePersonelStream(S); });
    // One salesman takes 27120 bytes, so the size alone proves that exactly one record was
    // written.
    ASSERT_EQ(staff.size(), 27120);
    const TRecord p = recordAt(kPersonel, staff, 0);
    EXPECT_EQ(p.i32("KARTNO"), 5);
    EXPECT_EQ(p.text("AD"), "Ali Veli");
    EXPECT_EQ(p.i32("AKTIF"), 1);
    EXPECT_EQ(p.i32("DEPO"), 3);
    EXPECT_EQ(p.i32("DEPOKARTNO"), 3);
    EXPECT_DOUBLE_EQ(p.f64("MAXISKONTO"), 7.5);
    EXPECT_DOUBLE_EQ(p.f64("KAPASITE"), 1200.0);
    EXPECT_DOUBLE_EQ(p.f64("SATISLIMITI"), 50000.0);
    EXPECT_EQ(p.text("BELGEBASLIK"), "AV");
    EXPECT_EQ(p.text("EARSIVBELGEBASLIK"), "EA");
    EXPECT_EQ(p.i32("FIYATAKKKOMISYONEKLE"), 1);
    // The query does not read a password, so the field goes out empty.
    EXPECT_EQ(p.text("PASSWORD"), "");

    const QByteArray boxes = f.write([&](QIODevice& S) { f.dm->CreateKasalarStream(S); });
    ASSERT_EQ(boxes.size(), 1040);
    const TRecord k = recordAt(kKasa, boxes, 0);
    EXPECT_EQ(k.i32("ID"), 2);
    EXPECT_EQ(k.text("KASAADI"), "K01");
    EXPECT_EQ(k.text("ACIKLAMA"), "Merkez kasa");
    EXPECT_EQ(k.i32("DELETED"), 0);
    // Unlike the item dates, this one carries the time of writing, so it is compared with the
    // clock and allowed to be up to a minute off.
    EXPECT_LE(qAbs(k.date("KAYITTARIHI").secsTo(QDateTime::currentDateTime())), 60);
    // One query per stream, in the order of the calls.
    EXPECT_EQ(f.rec->statements(), (QStringList { depo, personel, kasa }));
}

TEST(LOGOStreams, BanksOfTheBankFilterOnlyBankAccountsOnTheNewerLayout)
{
    for (bool go2 : { false, true }) {
        StreamFixture f;
        f.dm->FLogoGO2 = go2;
        f.dm->FReadBankaFilter = QStringLiteral("CODE LIKE 'Z%'");
        // The filter is always joined with AND, so the layout without a CARDTYPE condition needs 1
        // = 1 in front of it to keep the text valid.
        const QString sql = QStringLiteral("SELECT LOGICALREF AS KARTNO, CODE AS BANKAKODU, DEFINITION_ AS BANKAADI "
                                           "FROM LG_001_BANKACC WHERE ")
            + (go2 ? "1 = 1" : "CARDTYPE = 5") + " AND CODE LIKE 'Z%' ORDER BY LOGICALREF";
        f.rec->answers[sql]
            = cannedRows({ "KARTNO", "BANKAKODU", "BANKAADI" }, { { 4, "ZB01", "Ziraat" }, { 6, "ZB02", "Ziraat 2" } });
        const QByteArray bytes = f.write([&](QIODevice& S) { f.dm->CreateBankalarStream(S); });
        ASSERT_EQ(f.rec->statements(), QStringList { sql });
        ASSERT_EQ(bytes.size(), 2 * 9248);
        EXPECT_EQ(recordAt(kBanka, bytes, 1).i32("KARTNO"), 6);
        EXPECT_EQ(recordAt(kBanka, bytes, 1).text("BANKAKODU"), "ZB02");
        EXPECT_EQ(recordAt(kBanka, bytes, 1).text("BANKAADI"), "Ziraat 2");
    }
}

// ---- Statement, invoice lines, stock per depot, quantities sold ----------------------------------------

TEST(LOGOStreams, StatementLinesNamedByModuleAndCode)
{
    StreamFixture f;
    // Module and code are packed into one number: module 4 with code 38 gives 438, and module 61
    // with code 4 gives 6104. The lines are sorted by date and then by time, as a statement is
    // read.
    const QString sql = "SELECT DATE_ AS TARIH, LOGICALREF AS KARTNO, MODULENR * 100 + TRCODE AS ISLEMKODU, SIGN, "
                        "ROUND(AMOUNT, 2) AS TUTAR FROM LG_001_01_CLFLINE WHERE CLIENTREF = 7 ORDER BY DATE_, FTIME";
    const QDateTime day(QDate(2026, 3, 2), QTime(0, 0));
    // SIGN chooses the side: 0 puts the amount in BORC and 1 puts it in ALACAK, with the other
    // field at 0. The kind is a separate number that cannot be worked out from the code; an order
    // gives -1. Code 999 has no name, so its line is sent with an empty text and kind 0 and is not
    // dropped.
    const struct
    {
        int code;
        int sign;
        double amount;
        const char* name;
        int kind;
        double borc, alacak;
    } cases[] = {
        { 1001, 1, 100.0, "Nakit Tahsilat", 1, 0, 100.0 }, // a cash collection
        { 438, 0, 250.5, "Toptan Satış Faturası", 2, 250.5, 0 }, { 505, 1, 10.25, "Virman İşlemi", 167, 0, 10.25 },
        { 381, 0, 5.0, "Satış Siparişi", -1, 5.0, 0 }, { 6104, 0, 1.0, "Alacak Dekontu (Çek)", 0, 1.0, 0 },
        { 999, 1, 3.0, "", 0, 0, 3.0 }, // no name for this code
    };
    QList<QVariantList> rows;
    // Card numbers run from 70, so a record out of order is noticed.
    for (int i = 0; i < int(std::size(cases)); ++i)
        rows << QVariantList { day, 70 + i, cases[i].code, cases[i].sign, cases[i].amount };
    f.rec->answers[sql] = cannedRows({ "TARIH", "KARTNO", "ISLEMKODU", "SIGN", "TUTAR" }, rows);
    const QByteArray bytes = f.write([&](QIODevice& S) { f.dm->CreateEkstreStream(7, S); });
    ASSERT_EQ(f.rec->statements(), QStringList { sql });
    ASSERT_EQ(bytes.size(), int(std::size(cases)) * 536);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const TRecord r = recordAt(kEkstre, bytes, i);
        EXPECT_EQ(r.date("TARIH"), day);
        EXPECT_EQ(r.i32("KARTNO"), 70 + i);
        EXPECT_EQ(r.text("ISLEM"), QString::fromUtf8(cases[i].name)) << cases[i].code;
        EXPECT_EQ(r.i32("ISLEMTIPI"), cases[i].kind) << cases[i].code;
        // These two amounts are compared at float precision, not as doubles like the amounts in
        // the other streams.
        EXPECT_FLOAT_EQ(r.f64("BORC"), cases[i].borc) << cases[i].code;
        EXPECT_FLOAT_EQ(r.f64("ALACAK"), cases[i].alacak) << cases[i].code;
    }
}

TEST(LOGOStreams, InvoiceLinesOfItemsServicesAndDiscounts)
{
    StreamFixture f;
    // STOCKREF points to an item or, on lines of type 4, to a service. Both joins therefore test
    // the line type, or a service could pick up the item that has the same number. Type 2 is a
    // discount and gets fixed texts and price 0. The quantity is AMOUNT x UINFO2 / UINFO1, so 5
    // with factors 1 and 2 gives 10; a zero or NULL UINFO1 leaves AMOUNT as it is.
    const QString sql
        = "SELECT CASE WHEN L.LINETYPE = 2 THEN 'İNDİRİM' WHEN L.LINETYPE = 4 THEN Hizmet.CODE ELSE Stok.CODE END AS "
          "STOKKODU, CASE WHEN L.LINETYPE = 2 THEN 'İNDİRİM' WHEN L.LINETYPE = 4 THEN Hizmet.DEFINITION_ ELSE "
          "Stok.NAME END AS CINSI, CASE WHEN L.LINETYPE = 2 THEN 'ADET' ELSE (SELECT TOP 1 U.CODE FROM "
          "LG_001_UNITSETL U WHERE U.UNITSETREF = Stok.UNITSETREF AND U.LINENR = 1) END AS BIRIMADI, CASE WHEN "
          "ISNULL(L.UINFO1, 0) = 0 THEN L.AMOUNT ELSE L.AMOUNT * L.UINFO2 / L.UINFO1 END AS MIKTARI, CASE WHEN "
          "L.LINETYPE = 2 THEN 0 ELSE L.PRICE END AS FIYATI, L.TOTAL AS TUTARI FROM LG_001_01_INVOICE F WITH(NOLOCK) "
          "INNER JOIN LG_001_01_STLINE L WITH(NOLOCK) ON L.INVOICEREF = F.LOGICALREF LEFT JOIN LG_001_ITEMS Stok ON "
          "Stok.LOGICALREF = L.STOCKREF AND L.LINETYPE <> 4 LEFT JOIN LG_001_SRVCARD Hizmet ON Hizmet.LOGICALREF = "
          "L.STOCKREF AND L.LINETYPE = 4 WHERE F.LOGICALREF = 9 ORDER BY L.LINENO_";
    f.rec->answers[sql] = cannedRows({ "STOKKODU", "CINSI", "BIRIMADI", "MIKTARI", "FIYATI", "TUTARI" },
        { { "S-41", "Çay", "ADET", 2.5, 40.0, 100.0 }, { "İNDİRİM", "İNDİRİM", "ADET", 1.0, 0.0, 7.5 } });
    // The second argument is the invoice's key; the first, 3, leaves no trace in the text.
    const QByteArray bytes = f.write([&](QIODevice& S) { f.dm->CreateFaturaDetayStream(3, 9, S); });
    ASSERT_EQ(f.rec->statements(), QStringList { sql });
    ASSERT_EQ(bytes.size(), 2 * 1728);
    const TRecord r = recordAt(kFaturaDetay, bytes, 0);
    EXPECT_EQ(r.text("STOKKODU"), "S-41");
    EXPECT_EQ(r.text("CINSI"), "Çay");
    EXPECT_EQ(r.text("BIRIMADI"), "ADET");
    EXPECT_DOUBLE_EQ(r.f64("MIKTARI"), 2.5);
    EXPECT_DOUBLE_EQ(r.f64("FIYATI"), 40.0);
    EXPECT_DOUBLE_EQ(r.f64("TUTARI"), 100.0);
    EXPECT_EQ(recordAt(kFaturaDetay, bytes, 1).text("CINSI"), "İNDİRİM");
    EXPECT_DOUBLE_EQ(recordAt(kFaturaDetay, bytes, 1).f64("TUTARI"), 7.5);
}

TEST(LOGOStreams, StockPerDepotFromTheTableOrTheView)
{
    for (bool go2 : { false, true }) {
        StreamFixture f;
        f.dm->FLogoGO2 = go2;
        // The prefix follows FLogoGO2 in the same way as for the customer balance. Rows are
        // grouped by item and depot, so one item gives a record for each depot that holds it.
        const QString sql = QStringLiteral("SELECT INVENNO AS DEPOID, STOCKREF AS STOKID, SUM(ONHAND) AS DEPO FROM ")
            + (go2 ? "LG" : "LV") + "_001_01_STINVTOT GROUP BY STOCKREF, INVENNO";
        f.rec->answers[sql] = cannedRows({ "DEPOID", "STOKID", "DEPO" }, { { 0, 41, 12.125 }, { 3, 41, -2.5 } });
        const QByteArray bytes = f.write([&](QIODevice& S) { f.dm->CreateEnvanterStream(S); });
        ASSERT_EQ(f.rec->statements(), QStringList { sql });
        // A record is 16 bytes: two 4-byte numbers and an 8-byte quantity.
        ASSERT_EQ(bytes.size(), 2 * 16);
        EXPECT_EQ(recordAt(kEnvanter, bytes, 1).i32("DEPOID"), 3);
        EXPECT_EQ(recordAt(kEnvanter, bytes, 1).i32("STOKID"), 41);
        EXPECT_DOUBLE_EQ(recordAt(kEnvanter, bytes, 0).f64("DEPO"), 12.125);
        // The sign is kept here, whereas the item stream splits its stock into two fields.
        EXPECT_DOUBLE_EQ(recordAt(kEnvanter, bytes, 1).f64("DEPO"), -2.5);
    }
}

namespace {

// Expected text for sales of depot 2 by salesman 5; the callers vary just the date condition. The
// SET line makes the server read '01.03.2026' as 1 March whatever its language setting, and it has
// to travel in the same batch as the query.
QString satisSQL(const QString& dates)
{
    return "SET DATEFORMAT DMY\r\nSELECT STOCKREF AS STOKID, UOMREF AS BIRIMID, SUM(AMOUNT) AS MIKTAR FROM "
           "LG_001_01_STLINE WHERE TRCODE = 8 AND IOCODE = 3 AND SOURCEINDEX = 2 AND SALESMANREF = 5 AND "
        + dates + " GROUP BY UOMREF, STOCKREF";
}

} // namespace

TEST(LOGOStreams, QuantitiesSoldByDepotAndSalesmanKeepTheirFractions)
{
    StreamFixture f;
    // The times given below, 9:30 and 18:00, do not appear. Whole days are compared, so sales
    // before 9:30 on the first day and after 18:00 on the last one count too.
    const QString sql = satisSQL("CAST(DATE_ AS DATE) BETWEEN '01.03.2026' AND '31.03.2026'");
    f.rec->answers[sql] = cannedRows({ "STOKID", "BIRIMID", "MIKTAR" }, { { 41, 501, 2.375 }, { 42, 502, 10.0 } });
    const QByteArray bytes = f.write([&](QIODevice& S) {
        f.dm->createSatisRaporu(
            QDateTime(QDate(2026, 3, 1), QTime(9, 30)), QDateTime(QDate(2026, 3, 31), QTime(18, 0)), 2, 5, S);
    });
    ASSERT_EQ(f.rec->statements(), QStringList { sql });
    ASSERT_EQ(bytes.size(), 2 * 16);
    EXPECT_EQ(recordAt(kSatisMiktar, bytes, 0).i32("STOKID"), 41);
    EXPECT_EQ(recordAt(kSatisMiktar, bytes, 0).i32("BIRIMID"), 501);
    // The amount must not be rounded to a whole number on its way into the record.
    EXPECT_DOUBLE_EQ(recordAt(kSatisMiktar, bytes, 0).f64("MIKTAR"), 2.375);
}

TEST(LOGOStreams, TheRequestRepeatsTheSalesOfSixDaysBackFiveOnSaturday)
{
    StreamFixture f;
    const QDate today = QDate::currentDate();
    // Six days back is the same weekday as tomorrow, one week earlier: on a Wednesday it is last
    // Thursday. On a Saturday that would be a Sunday, so five days are used and the result is
    // Monday. The clock decides which branch a run covers.
    const QDate day = today.addDays(today.dayOfWeek() == Qt::Saturday ? -5 : -6);
    f.write([&](QIODevice& S) { f.dm->createTalepFatura(2, 5, S); });
    EXPECT_EQ(
        f.rec->statements(), QStringList { satisSQL("CAST(DATE_ AS DATE) = '" + day.toString("dd.MM.yyyy") + "'") });
}

TEST(LOGOStreams, AQueryErrorReachesTheCaller)
{
    StreamFixture f;
    // The recorder fails on exactly this text. The empty times passed below become midnight, so
    // the dates are the same as in the report test.
    f.rec->failOn = satisSQL("CAST(DATE_ AS DATE) BETWEEN '01.03.2026' AND '31.03.2026'");
    QBuffer S;
    S.open(QIODevice::ReadWrite);
    EXPECT_THROW(
        f.dm->createSatisRaporu(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 31), QTime()), 2, 5, S),
        vz::Error);
    // The query runs before anything is written, so a failure leaves no partial data in the
    // stream.
    EXPECT_EQ(S.size(), 0);
}

// The readers of terminal records where the small edition inherits them: rows written for real into
// the embedded Firebird database the setup step built, lines tied to their own head, a failed reader
// that keeps nothing, the restriction stream and a napkin order's PDF.
#include "TerminalRecordsSupport.h"
#include "support/lindova/LindovaTestSupport.h"

#include "backoffice/DocumentStreams.h"
#include "data/Error.h"
#include "data/ExchangeRecords.h"
#include "data/Helpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vz::stream;

namespace {

const QDateTime kWhen(QDate(2026, 12, 17), QTime(10, 20, 30));

} // namespace

TEST(LindovaTerminal, VisitPositionAndLogRowsWithTheirEventRows)
{
    LindovaFixture f;
    feed(ziyaret("Ali'nin dükkanı\nikinci satır", kWhen), [&](QIODevice& s) { f.dm->ReadZiyaret(s); });
    EXPECT_EQ(f.value("SELECT ACIKLAMA FROM TBLVZZIYARET WHERE PERSONEL = 5 AND CARIID = 7").toString(),
        QString("Ali'nin dükkanı\rikinci satır"));
    EXPECT_EQ(f.value("SELECT TARIH FROM TBLVZZIYARET").toDateTime(), kWhen);

    TGPSDataRecord gps;
    gps.setDate("TARIH", kWhen);
    gps.setI32("PLASIYER", 5);
    gps.setI32("CARIID", 7);
    gps.setF64("LONGITUDE", 29.123456);
    gps.setF64("LATITUDE", 41.5);
    gps.setText("ADRES", "Atatürk Cd. 'B'");
    feed(gps.bytes(), [&](QIODevice& s) { f.dm->ReadGPSData(s); });
    EXPECT_EQ(f.value("SELECT ADRES FROM TBLGPSDATA WHERE PLASIYER = 5").toString(), "Atatürk Cd. 'B'");
    EXPECT_NEAR(f.value("SELECT LONGITUDE FROM TBLGPSDATA").toDouble(), 29.1235, 1e-9); // DECIMAL(18, 4)

    TLOGRecord log;
    log.setDate("TARIH", kWhen);
    log.setI32("ISLEM", 3);
    log.setI32("MODUL", 14);
    log.setI32("PLASIYER", 5);
    log.setI32("CARIID", 7);
    log.setF64("ISLEMTUTARI", 1250.5);
    feed(log.bytes(), [&](QIODevice& s) { f.dm->ReadLOG(s); });
    EXPECT_DOUBLE_EQ(f.value("SELECT ISLEMTUTARI FROM TBLLOG WHERE MODUL = 14").toDouble(), 1250.5);

    // One event row per record, under its own event id.
    for (int modul : { 9999, 9998, 9997 })
        EXPECT_EQ(f.value(QString("SELECT COUNT(*) FROM TBLVZONLINEDATA WHERE MODUL = %1 AND PERSONEL = 5 AND CARIID "
                                  "= 7")
                              .arg(modul))
                      .toInt(),
            1)
            << modul;
}

TEST(LindovaTerminal, AFailedVisitKeepsNeitherItsRowNorItsEventRow)
{
    LindovaFixture f;
    f.exec("DROP TABLE TBLVZONLINEDATA");
    EXPECT_THROW(feed(ziyaret("not", kWhen), [&](QIODevice& s) { f.dm->ReadZiyaret(s); }), vz::Error);
    EXPECT_EQ(f.value("SELECT COUNT(*) FROM TBLVZZIYARET").toInt(), 0);
}

TEST(LindovaTerminal, RequestAndLoadLinesBelongToTheirOwnHead)
{
    LindovaFixture f;
    // A newer head with a higher key already stands in the table: lines looking for MAX(ID) would land there.
    f.exec("INSERT INTO TBLTALEPBASLIK(ID, TARIH, PLASIYER, SENDSERVER) VALUES(1000, '2026-01-01', 9, 0)");
    f.exec("INSERT INTO TBLARACYUKLEMEBASLIK(ID, SOFOR, PLAKA, CEPTEL, CIKISTARIHI) VALUES(1000, 'X', 'Y', 'Z', "
           "'2026-01-01 00:00:00')");

    TTalepBaslikRecord head;
    head.setDate("TARIH", kWhen);
    head.setI32("PLASIYER", 5);
    QByteArray talep = head.bytes();
    for (int i = 1; i <= 2; ++i) {
        TTalepDetayRecord line;
        line.setI32("STOKID", 100 + i);
        line.setI32("BIRIMID", 200 + i);
        line.setF64("MIKTAR", 2.5 * i);
        talep += line.bytes();
    }
    feed(talep + QByteArray(15, '\1'), [&](QIODevice& s) { f.dm->ReadTalep(s); }); // a cut third line is not read
    const int talepID = f.value("SELECT ID FROM TBLTALEPBASLIK WHERE PLASIYER = 5").toInt();
    EXPECT_NE(talepID, 1000);
    EXPECT_EQ(f.value(QString("SELECT COUNT(*) FROM TBLTALEPDETAY WHERE BASLIKID = %1").arg(talepID)).toInt(), 2);
    EXPECT_DOUBLE_EQ(f.value("SELECT SUM(MIKTAR) FROM TBLTALEPDETAY").toDouble(), 7.5);

    TAracYuklemeBaslikRecord arac;
    arac.setText("SOFOR", "O'Neil");
    arac.setText("PLAKA", "34 ABC 12");
    arac.setDate("CIKISTARIHI", kWhen);
    QByteArray load = arac.bytes();
    TAracYuklemeDetayRecord line;
    line.setI32("EXTERNALID", 301);
    line.setF64("MIKTAR", 1.25);
    load += line.bytes();
    feed(load, [&](QIODevice& s) { f.dm->ReadAracYukleme(s); });
    const int aracID = f.value("SELECT ID FROM TBLARACYUKLEMEBASLIK WHERE SOFOR = 'O''Neil'").toInt();
    EXPECT_NE(aracID, 1000);
    EXPECT_EQ(f.value("SELECT BASLIKID FROM TBLARACYUKLEMEDETAY WHERE EXTERNALID = 301").toInt(), aracID);
}

TEST(LindovaTerminal, RestrictionStreamKeepsAValueThatFillsItsColumn)
{
    LindovaFixture f;
    const QString full(64, QLatin1Char('R'));
    f.exec("INSERT INTO TBLURUNKISITLAMA(FILTREALANI, MAXIMUMMIKTAR, FILTREDEGERI) VALUES(2, 12.5, '" + full + "')");
    QBuffer s;
    s.open(QIODevice::ReadWrite);
    f.dm->CreateUrunKisitlamaStream(s);
    ASSERT_EQ(s.data().size(), 144);
    EXPECT_EQ(s.pos(), 144); // left after the last record
    const TUrunKisitlamaRecord R(s.data().constData());
    EXPECT_EQ(R.i32("FILTREALANI"), 2);
    EXPECT_EQ(R.text("FILTREDEGERI"), full);
    EXPECT_DOUBLE_EQ(R.f64("MAXIMUMMIKTAR"), 12.5);
}

TEST(LindovaTerminal, NapkinOrderPdfInItsOwnFolder)
{
    LindovaFixture f;
    TMendilSiparisRecord R;
    R.setI32("ID", 3);
    R.setDate("TARIH", kWhen);
    R.setDate("BASKITARIHI", kWhen);
    R.setText("FIRMAADI", "../Kır Pastanesi");
    R.setText("SIPARISDIZINI", "..\\..\\Windows");
    R.setText("ISINADI", "Peçete baskısı");
    R.setF64("HIJYENIKMENDIL", 500);
    // No design, no order.
    feed(R.bytes(), [&](QIODevice& s) { f.dm->ReadMendilSiparis(s); });
    EXPECT_FALSE(QDir(f.place.folder.file("Siparisler")).exists());

    f.place.folder.write("siparis.fr3",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VeskoraReport version=\"1\" name=\"Sipariş\">\n"
        "<Page width=\"210\" height=\"297\" marginLeft=\"10\" marginTop=\"10\" marginRight=\"10\" "
        "marginBottom=\"10\"/>\n"
        "<Queries><Query name=\"siparisQ\"><SQL>SELECT 1 AS ID FROM RDB$DATABASE</SQL></Query></Queries>\n"
        "<Bands><Band kind=\"MasterData\" name=\"Satir\" height=\"10\" dataset=\"siparisQ\">"
        "<Text name=\"Firma\" left=\"0\" top=\"0\" width=\"100\" height=\"8\">[siparisQ.\"FIRMAADI\"] "
        "[siparisQ.\"ISINADI\"]</Text></Band></Bands>\n</VeskoraReport>\n");
    feed(R.bytes(), [&](QIODevice& s) { f.dm->ReadMendilSiparis(s); });
    feed(R.bytes(), [&](QIODevice& s) { f.dm->ReadMendilSiparis(s); });
    const QString folder = f.place.folder.file("Siparisler/_.._Windows");
    const QStringList pdfs = QDir(folder).entryList(QDir::Files, QDir::Name);
    const QString day = QDate::currentDate().toString("dd_MM_yyyy");
    EXPECT_EQ(pdfs, QStringList({ "_Kır Pastanesi_" + day + ".PDF", "_Kır Pastanesi_" + day + "_1.PDF" }));
    QFile pdf(folder + "/" + pdfs.value(0));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

namespace {

// The card numbers of the records a stream wrote, in order.
QList<int> keysOf(const QByteArray& bytes, const RecordDef& def, const char* field)
{
    QList<int> keys;
    for (int at = 0; at + def.size <= bytes.size(); at += def.size)
        keys << vz::stream::TRecord(def, bytes.constData() + at).i32(field);
    return keys;
}

QList<int> range(int from, int to, const QList<int>& without = {})
{
    QList<int> out;
    for (int k = from; k <= to; ++k)
        if (!without.contains(k))
            out << k;
    return out;
}

QByteArray streamed(const std::function<void(QIODevice&)>& create)
{
    QBuffer s;
    s.open(QIODevice::ReadWrite);
    create(s);
    EXPECT_EQ(s.pos(), 0); // handed back rewound
    return s.data();
}

} // namespace

// The item, unit and customer pages a terminal asks for, on the small edition's own database: 128 records
// after the last key the terminal holds, in key order, with the rows the own back office's texts leave out
// left out here too (deleted or inactive items, units of deleted items, deleted customers).
TEST(LindovaTerminal, MasterDataPagesOnFirebird)
{
    LindovaFixture f;
    for (const char* table : { "TBLSTOKLAR", "TBLBIRIMLEREX", "TBLCARI" })
        f.exec(QString("DELETE FROM %1").arg(table));
    f.exec("EXECUTE BLOCK AS DECLARE I INT = 1; BEGIN WHILE (I <= 131) DO BEGIN "
           "INSERT INTO TBLSTOKLAR (KARTNO, CINSI, AKTIF, DELETED) VALUES (:I, 'Ürün ' || :I, 1, 0); "
           "INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BIRIMADI) VALUES (:I + 1000, :I, 'ADET'); "
           "INSERT INTO TBLCARI (KARTNO, FIRMAADI, DELETED) VALUES (:I, 'Firma ' || :I, 0); "
           "I = I + 1; END END");
    f.exec("UPDATE TBLSTOKLAR SET DELETED = 1 WHERE KARTNO = 5");
    f.exec("UPDATE TBLSTOKLAR SET AKTIF = 0 WHERE KARTNO = 6");
    f.exec("UPDATE TBLSTOKLAR SET DELETED = NULL, AKTIF = NULL WHERE KARTNO = 7");
    f.exec("UPDATE TBLCARI SET DELETED = 1 WHERE KARTNO = 9");

    const QByteArray items = streamed([&](QIODevice& s) { f.dm->CreateStokStream(s, "0"); });
    EXPECT_EQ(keysOf(items, kStok, "KARTNO"), range(1, 130, { 5, 6 }));
    EXPECT_EQ(TStokRecord(items.constData()).text("CINSI"), "Ürün 1");
    EXPECT_EQ(
        keysOf(streamed([&](QIODevice& s) { f.dm->CreateStokStream(s, "130"); }), kStok, "KARTNO"), QList<int> { 131 });

    // Units of the deleted item and of the item whose deletion flag is not set are left out.
    const QByteArray units = streamed([&](QIODevice& s) { f.dm->CreateBirimStream(s, "0"); });
    EXPECT_EQ(keysOf(units, kBirim, "KARTNO"), range(1001, 1130, { 1005, 1007 }));
    EXPECT_EQ(keysOf(units, kBirim, "EXTERNALDBIND"), range(1001, 1130, { 1005, 1007 }));
    EXPECT_EQ(keysOf(streamed([&](QIODevice& s) { f.dm->CreateBirimStream(s, "1130"); }), kBirim, "STOKID"),
        QList<int> { 131 });

    const QByteArray customers = streamed([&](QIODevice& s) { f.dm->CreateCariStream(s, "0"); });
    EXPECT_EQ(keysOf(customers, kCari, "KARTNO"), range(1, 129, { 9 }));
    EXPECT_EQ(TCariRecord(customers.constData()).text("FIRMAADI"), "Firma 1");
    EXPECT_EQ(keysOf(streamed([&](QIODevice& s) { f.dm->CreateCariStream(s, "129"); }), kCari, "KARTNO"),
        (QList<int> { 130, 131 }));
}

// A salesperson's record carries the last number of each series: the highest run of digits after the
// prefix, among the numbers that begin with it. Numbers with other characters after the prefix, or too
// many digits for a number, do not count.
TEST(LindovaTerminal, StaffRecordsWithTheirLastNumbersOnFirebird)
{
    LindovaFixture f;
    f.exec("DELETE FROM TBLPERSONELHELPER");
    f.exec("INSERT INTO TBLPERSONELHELPER (PERSONEL, BELGEBASLIK, MAXISKONTO) VALUES (1, 'AK', 15)");
    for (const char* no :
        { "AK0000123", "AK0000007", "AK12X", "AK99999999999999999999", "AK", "XAK500", "B0000077", "B12" })
        f.exec(QString("INSERT INTO TBLSATFATBASLIK (BELGENO) VALUES ('%1')").arg(no));
    for (const char* no : { "AK42", "AK4.5", "B900" })
        f.exec(QString("INSERT INTO TBLCARIGIRIS (BELGENO) VALUES ('%1')").arg(no));

    const QByteArray bytes = streamed([&](QIODevice& s) { f.dm->CreatePersonelStream(s); });
    ASSERT_GE(bytes.size(), kPersonel.size);
    bool found = false;
    for (int at = 0; at + kPersonel.size <= bytes.size(); at += kPersonel.size) {
        const TPersonelRecord R(bytes.constData() + at);
        if (R.i32("KARTNO") != 1)
            continue;
        found = true;
        EXPECT_EQ(R.text("BELGEBASLIK"), "AK");
        EXPECT_EQ(R.i32("FATURANO"), 123);
        EXPECT_EQ(R.i32("THSILATNO"), 42);
        // No e-archive prefix: the default 'B'.
        EXPECT_EQ(R.text("EARSIVBELGEBASLIK"), "B");
        EXPECT_EQ(R.i32("EARSIVFATURANO"), 77);
    }
    EXPECT_TRUE(found);
}

// On the small edition's database a quantity no column holds is refused in Turkish before the engine sees
// it (it would stop at "Token unknown"); the largest quantity below the bound is stored as sent.
TEST(LindovaTerminal, AbsurdQuantityIsRefusedAndTheLargestSoundOneStored)
{
    LindovaFixture f;
    auto request = [](int plasiyer, double miktar) {
        TTalepBaslikRecord head;
        head.setDate("TARIH", kWhen);
        head.setI32("PLASIYER", plasiyer);
        TTalepDetayRecord line;
        line.setI32("STOKID", 101);
        line.setI32("BIRIMID", 201);
        line.setF64("MIKTAR", miktar);
        return head.bytes() + line.bytes();
    };
    for (double absurd : { 1e300, -1e20, 1e14 }) {
        try {
            feed(request(6, absurd), [&](QIODevice& s) { f.dm->ReadTalep(s); });
            ADD_FAILURE() << absurd << " not refused";
        } catch (const vz::Error& e) {
            EXPECT_TRUE(e.Message().startsWith("TTalepDetayRecord kaydının MIKTAR alanındaki "))
                << qPrintable(e.Message());
            EXPECT_FALSE(e.Message().contains("Token unknown")) << qPrintable(e.Message());
        }
    }
    EXPECT_EQ(f.value("SELECT COUNT(*) FROM TBLTALEPBASLIK WHERE PLASIYER = 6").toInt(), 0);

    feed(request(7, 99999999999999.0), [&](QIODevice& s) { f.dm->ReadTalep(s); });
    EXPECT_DOUBLE_EQ(f.value("SELECT MIKTAR FROM TBLTALEPDETAY D JOIN TBLTALEPBASLIK B ON B.ID = D.BASLIKID WHERE "
                             "B.PLASIYER = 7")
                         .toDouble(),
        99999999999999.0);
}

// The summary a terminal starts with, the item pictures, the currency rates and an invoice's lines, on the
// small edition's own database: byte lengths, paging, the current moment and table-less selects in
// Firebird's words, index hints left to the engine.
TEST(LindovaTerminal, SummaryPicturesRatesAndInvoiceLinesOnFirebird)
{
    LindovaFixture f;
    f.exec("DELETE FROM TBLSTOKLAR");
    f.exec("DELETE FROM TBLBIRIMLEREX");
    f.exec("INSERT INTO TBLSTOKLAR (KARTNO, CINSI, AKTIF, DELETED) VALUES (1, 'Resimsiz', 1, 0)");
    f.exec("INSERT INTO TBLSTOKLAR (KARTNO, CINSI, AKTIF, DELETED, RESIM) VALUES (2, 'Resimli', 1, 0, X'FFD8FF')");
    f.exec("INSERT INTO TBLSTOKLAR (KARTNO, CINSI, AKTIF, DELETED, RESIM) VALUES (3, 'Silinmiş', 1, 1, X'FFD8FF')");
    f.exec("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BIRIMADI) VALUES (11, 2, 'ADET')");

    const QByteArray summary = streamed([&](QIODevice& s) {
        f.dm->StartSend(s);
        s.seek(0);
    });
    ASSERT_EQ(summary.size(), 80);
    const auto R = decodeRecord<TSendSummary>(summary.constData());
    EXPECT_EQ(R.STOKSAYISI, 2);
    EXPECT_EQ(R.RESIMLISTOKSAYISI, 1);
    EXPECT_EQ(R.BIRIMSAYISI, 1);

    const QByteArray picture = streamed([&](QIODevice& s) {
        f.dm->CreatePictureStream(s, "0");
        s.seek(0);
    });
    EXPECT_EQ(picture, QByteArray::fromHex("02000000FFD8FF"));
    EXPECT_TRUE(streamed([&](QIODevice& s) { f.dm->CreatePictureStream(s, "2"); }).isEmpty());

    f.dm->FSendDoviz = true;
    f.exec("DELETE FROM TBLDOVIZLER");
    f.exec("INSERT INTO TBLDOVIZLER (KARTNO, SEMBOL, ACIKLAMA, DELETED) VALUES (4, 'EUR', 'Avro', 0)");
    f.exec("INSERT INTO TBLKURLAR (DOVIZID, TARIH, ALIS, SATIS) VALUES (4, CURRENT_DATE - 2, 34, 35)");
    f.exec("INSERT INTO TBLKURLAR (DOVIZID, TARIH, ALIS, SATIS) VALUES (4, CURRENT_DATE - 1, 36, 37)");
    f.exec("INSERT INTO TBLKURLAR (DOVIZID, TARIH, ALIS, SATIS) VALUES (4, CURRENT_DATE + 5, 99, 99)");
    const QByteArray rates = streamed([&](QIODevice& s) {
        f.dm->CreateDovizStream(s);
        s.seek(0);
    });
    ASSERT_EQ(rates.size(), kDoviz.size);
    const vz::stream::TRecord rate(kDoviz, rates.constData());
    EXPECT_EQ(rate.text("SEMBOL"), "EUR");
    EXPECT_DOUBLE_EQ(rate.f64("SATISKURU"), 37);
    EXPECT_DOUBLE_EQ(rate.f64("ALISKURU"), 36);

    f.exec("INSERT INTO TBLSATFATHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTO1) VALUES (9, 2, 11, 3, "
           "2.5, 10)");
    const QByteArray lines = streamed([&](QIODevice& s) {
        f.dm->CreateFaturaDetayStream(0, 9, s);
        s.seek(0);
    });
    ASSERT_EQ(lines.size(), kFaturaDetay.size);
    const vz::stream::TRecord line(kFaturaDetay, lines.constData());
    EXPECT_EQ(line.text("CINSI"), "Resimli");
    EXPECT_EQ(line.text("BIRIMADI"), "ADET");
    EXPECT_DOUBLE_EQ(line.f64("TUTARI"), 7.5);
    EXPECT_DOUBLE_EQ(line.f64("ISKONTO1"), 10);
}

// The small edition's postings run for real on a database the setup step built: a sale with its lines,
// follow-ups and totals, a collection with cash, card payments and a cheque, a cash-box entry, a batch
// that fails half way, and a batch handed to the till's queue.
#include "support/lindova/LindovaTestSupport.h"

#include "backoffice/DocumentStreams.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "schema/Procedures.h"
#include "support/SmallDisk.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace vz::stream;

namespace {

const QDateTime kTarih(QDate(2026, 12, 17), QTime(0, 0));
const QDateTime kKayit(QDate(2026, 12, 17), QTime(10, 20, 30));

template <class Post> void post(const QByteArray& bytes, Post run)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    run(buffer);
}

QStringList filesIn(const TempFolder& folder, const char* kind)
{
    return QDir(folder.path() + "/SQL/" + kind + "/" + QDate::currentDate().toString("yyyyMMdd"))
        .entryList(QDir::Files, QDir::Name);
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TFaturaHareket line(int stok, int birim, double miktar, double fiyat)
{
    TFaturaHareket l;
    l.STOKID = stok;
    l.BIRIMID = birim;
    l.MIKTARI = miktar;
    l.FIYATI = fiyat;
    l.KDV = 18;
    l.KDVTUTARI = miktar * fiyat * 0.18;
    return l;
}

// A sale of 3 × 12.50 and 2 × 40.25 to customer 7 by cashier 5, from depot 2.
FaturaStream sale()
{
    FaturaStream doc;
    TFaturaBaslik& h = doc.Baslik;
    h.CARIID = 7;
    h.TUTARI = 118;
    h.BELGENO = "B0000124";
    h.ACIKLAMA = "Müşteri'nin notu";
    h.TARIH = vz::DateTimeToDays(kTarih);
    h.OZELKOD5 = "3";
    h.DEPOID = 2;
    h.PERSONELID = 5;
    h.KDV = 18;
    h.AY = 12;
    h.YIL = 2026;
    h.KAYITTARIHI = vz::DateTimeToDays(kKayit);
    h.VADE = vz::DateTimeToDays(kTarih);
    h.OTVTUTARI = -5;
    h.SUBEID = 4;
    doc.Hareketler << line(1, 10, 3, 12.5) << line(2, 20, 2, 40.25);
    return doc;
}

// Cash 50, cards 20 and 30 (the second by its bank code), a cheque of 40.
CariGirisStream collection()
{
    CariGirisStream c;
    c.Baslik.ACIKLAMA = "Tahsilat";
    c.Baslik.TARIH = vz::DateTimeToDays(kTarih);
    c.Baslik.CARIID = 7;
    c.Baslik.PERSONELID = 5;
    c.Baslik.TUTARI = 140;
    c.Baslik.OZELKOD1 = "K1";
    c.Baslik.KAYITTARIHI = vz::DateTimeToDays(kKayit);
    c.Baslik.YIL = 2026;
    c.Baslik.AY = 12;
    c.Baslik.KASA = 3;
    TCariGirisDetay cash;
    cash.ISLEM = islemNakit;
    cash.TUTAR = 50;
    TCariGirisDetay card;
    card.ISLEM = islemKart;
    TCariGirisDetay cheque;
    cheque.ISLEM = islemCek;
    c.Detaylar << cash << card << card << cheque;
    TVisaGiris v1;
    v1.BANKA = 4;
    v1.TUTARI = 20;
    v1.KARTNOSU = "5400";
    v1.ISLEMTARIHI = vz::DateTimeToDays(kTarih);
    TVisaGiris v2 = v1;
    v2.BANKA = 0;
    v2.BANKAKODU = "0012";
    v2.TUTARI = 30;
    c.Visalar << v1 << v2;
    TCekGiris cek;
    cek.TUTARI = 40;
    cek.BANKA = "Ziraat";
    c.Cekler << cek;
    return c;
}

// A shop with two items, a unit each, a cashier of price group 2 with a bonus rate, and a customer.
struct PostingFixture : LindovaFixture
{
    PostingFixture()
    {
        dm->FCheckBelge = false;
        dm->FPrimType = 0;
        exec("INSERT INTO TBLSTOKLAR(KARTNO, CINSI, MALIYET, ANABIRIM) VALUES(1, 'Çay', 4, 10)");
        exec("INSERT INTO TBLSTOKLAR(KARTNO, CINSI, MALIYET, ANABIRIM) VALUES(2, 'Kahve', 7, 20)");
        exec("INSERT INTO TBLSTOKLAR(KARTNO, CINSI, MALIYET, ANABIRIM) VALUES(3, 'Şeker', 1, 30)");
        exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN) VALUES(10, 1, '1', 'ADET', 1)");
        exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN) VALUES(20, 2, '2', 'ADET', 1)");
        exec("INSERT INTO TBLPERSONEL(KARTNO, AD, FIATGRUBU, PRIMORANI) VALUES(5, 'Ayşe', 2, 2)");
        exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, BAKIYE) VALUES(7, 'C7', 0)");
        exec("INSERT INTO TBLBANKALAR(KARTNO, BANKAKODU) VALUES(9, '0012')");
    }

    int count(const QString& sql) const { return value(sql).toInt(); }
    double amount(const QString& sql) const { return value(sql).toDouble(); }
    void postSale(const FaturaStream& doc = sale(), vz::TFaturaTip tip = vz::ftSatis)
    {
        post(writeFaturaStream(doc), [&](QIODevice& s) { dm->ReadFatura(tip, s); });
    }
    void postCollection(const CariGirisStream& c = collection())
    {
        post(writeCariGirisStream(c), [&](QIODevice& s) { dm->ReadCariIslem(0, s); });
    }
};

} // namespace

// ---- Documents ----

TEST(LindovaPosting, SaleIsPostedWithItsLinesFollowUpsAndTotals)
{
    PostingFixture f;
    f.postSale();

    db::Query h(f.dm->conn.get());
    h.Open("SELECT KARTNO, BELGENO, CARIID, TUTARI, ACIKLAMA, TARIH, KAYITTARIHI, VADE, DEPOID, PERSONELID, "
           "CARIDOVIZTUTARI, OZELKOD5, OTVTUTARI, SUBEID, DELETED, KUR FROM TBLSATFATBASLIK");
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_EQ(h.FieldByName("KARTNO").AsInteger(), 1);
    EXPECT_EQ(h.FieldByName("BELGENO").AsString(), "B0000124");
    EXPECT_EQ(h.FieldByName("CARIID").AsInteger(), 7);
    EXPECT_DOUBLE_EQ(h.FieldByName("TUTARI").AsFloat(), 118);
    EXPECT_DOUBLE_EQ(h.FieldByName("CARIDOVIZTUTARI").AsFloat(), 118);
    EXPECT_EQ(h.FieldByName("ACIKLAMA").AsString(), "Müşteri'nin notu");
    EXPECT_EQ(h.FieldByName("TARIH").AsDateTime(), kTarih);
    EXPECT_EQ(h.FieldByName("KAYITTARIHI").AsDateTime(), kKayit);
    EXPECT_EQ(h.FieldByName("OZELKOD5").AsString(), "3");
    EXPECT_DOUBLE_EQ(h.FieldByName("OTVTUTARI").AsFloat(), 0);
    EXPECT_EQ(h.FieldByName("SUBEID").AsInteger(), 4);
    EXPECT_EQ(h.FieldByName("DELETED").AsInteger(), 0);

    db::Query l(f.dm->conn.get());
    l.Open("SELECT FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, SIRANO, MALIYET, PRIM, SIPARISID, DEPOID, PERSONEL "
           "FROM TBLSATFATHAREKET ORDER BY SIRANO");
    ASSERT_EQ(l.RecordCount(), 2);
    EXPECT_EQ(l.FieldByName("FATURAID").AsInteger(), 1);
    EXPECT_EQ(l.FieldByName("SIRANO").AsInteger(), 0);
    EXPECT_DOUBLE_EQ(l.FieldByName("MIKTARI").AsFloat(), 3);
    EXPECT_DOUBLE_EQ(l.FieldByName("FIYATI").AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(l.FieldByName("MALIYET").AsFloat(), 4);
    EXPECT_DOUBLE_EQ(l.FieldByName("PRIM").AsFloat(), 2);
    EXPECT_EQ(l.FieldByName("SIPARISID").AsInteger(), 0);
    EXPECT_EQ(l.FieldByName("DEPOID").AsInteger(), 2);
    EXPECT_EQ(l.FieldByName("PERSONEL").AsInteger(), 5);
    l.Next();
    EXPECT_EQ(l.FieldByName("STOKID").AsInteger(), 2);
    EXPECT_EQ(l.FieldByName("BIRIMID").AsInteger(), 20);
    EXPECT_EQ(l.FieldByName("SIRANO").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(l.FieldByName("FIYATI").AsFloat(), 40.25);
    EXPECT_DOUBLE_EQ(l.FieldByName("MALIYET").AsFloat(), 7);

    // Follow-ups: the last sale date of the cashier's price group, the stored totals, the balance.
    EXPECT_EQ(f.value("SELECT SATF2DTARIH FROM TBLSTOKLAR WHERE KARTNO = 1").toDateTime(), kTarih);
    EXPECT_TRUE(f.value("SELECT SATF1DTARIH FROM TBLSTOKLAR WHERE KARTNO = 1").isNull());
    EXPECT_TRUE(f.value("SELECT SATF2DTARIH FROM TBLSTOKLAR WHERE KARTNO = 3").isNull());
    EXPECT_DOUBLE_EQ(f.amount("SELECT CIKAN FROM TBLSTOKLAR WHERE KARTNO = 1"), 3);
    EXPECT_DOUBLE_EQ(f.amount("SELECT CIKAN FROM TBLSTOKLAR WHERE KARTNO = 2"), 2);
    EXPECT_DOUBLE_EQ(f.amount("SELECT BAKIYE FROM TBLCARI WHERE KARTNO = 7"), 118);
    EXPECT_DOUBLE_EQ(f.amount("SELECT TLBAKIYE FROM TBLCARI WHERE KARTNO = 7"), 118);

    EXPECT_EQ(f.count("SELECT COUNT(*) FROM IDRESERV"), 0);
    EXPECT_EQ(f.dm->FCurrentFaturaBelgeNo, "B0000124");
    EXPECT_EQ(f.dm->FCurrentCariID, 7);
    EXPECT_FALSE(f.dm->conn->InTransaction());
    const QStringList run = filesIn(f.place.folder, "RUN");
    ASSERT_EQ(run.size(), 1);
    EXPECT_TRUE(run.first().startsWith("5_"));
    EXPECT_TRUE(filesIn(f.place.folder, "HATA").isEmpty());

    // The next sale takes the next card number and the next document number.
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), "'B0000125'");
    f.postSale();
    EXPECT_EQ(f.count("SELECT MAX(KARTNO) FROM TBLSATFATBASLIK"), 2);
    EXPECT_DOUBLE_EQ(f.amount("SELECT CIKAN FROM TBLSTOKLAR WHERE KARTNO = 1"), 6);
}

TEST(LindovaPosting, NewestDocumentOfAnAmountIsFoundFromTheOnePostedLast)
{
    PostingFixture f;
    EXPECT_EQ(f.dm->SonBelgeKartNo(12, 118), 0);
    f.postSale();
    EXPECT_EQ(f.dm->SonBelgeKartNo(12, 118), 1);
    // Another program's newer documents: one of the same amount, one of another.
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, TUTARI) VALUES(5, 118)");
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, TUTARI) VALUES(7, 50)");
    EXPECT_EQ(f.dm->SonBelgeKartNo(12, 118), 5);
    EXPECT_EQ(f.dm->SonBelgeKartNo(12, 50), 7);
    // An amount only an older document has.
    f.exec("INSERT INTO TBLSATFATBASLIK(KARTNO, TUTARI) VALUES(-3, 77.5)");
    EXPECT_EQ(f.dm->SonBelgeKartNo(12, 77.5), -3);
}

TEST(LindovaPosting, PurchaseUpdatesCostAndPurchasePrice)
{
    PostingFixture f;
    FaturaStream doc = sale();
    doc.Hareketler = { line(1, 10, 4, 5.5) };
    f.postSale(doc, vz::ftAlis);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLALFATHAREKET WHERE FATURAID = 1"), 1);
    EXPECT_DOUBLE_EQ(f.amount("SELECT MALIYET FROM TBLSTOKLAR WHERE KARTNO = 1"), 5.5);
    EXPECT_DOUBLE_EQ(f.amount("SELECT ALISFIYATI2 FROM TBLBIRIMLEREX WHERE KARTNO = 10"), 5.5);
    EXPECT_DOUBLE_EQ(f.amount("SELECT GIREN FROM TBLSTOKLAR WHERE KARTNO = 1"), 4);
    // Purchases carry no bonus.
    EXPECT_DOUBLE_EQ(f.amount("SELECT PRIM FROM TBLALFATHAREKET"), 0);
}

TEST(LindovaPosting, PostingRecomputesItsOwnItemsAndCustomerAsTheWholeRecomputeDoes)
{
    PostingFixture f;
    // Stored totals that no posting here touches: a later whole recompute corrects them.
    f.exec("UPDATE TBLSTOKLAR SET GIREN = 99, CIKAN = 1 WHERE KARTNO = 3");
    f.exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, BAKIYE, TLBAKIYE) VALUES(8, 'C8', 55, 55)");
    FaturaStream purchase = sale();
    purchase.Baslik.CARIID = 8;
    purchase.Hareketler = { line(1, 10, 10, 5.5), line(2, 20, 4, 7) };
    f.postSale(purchase, vz::ftAlis);
    f.exec("UPDATE TBLCARI SET BAKIYE = 55, TLBAKIYE = 55 WHERE KARTNO = 8");
    f.postSale();
    f.postCollection();
    FaturaStream second = sale();
    second.Baslik.BELGENO = "B0000125";
    second.Hareketler = { line(2, 20, 1, 40.25), line(2, 20, 1, 40.25) };
    f.postSale(second);
    // Units of 0.3333 and 2.5: each row's quantity rounds at four decimals on its own, as the view rounds it.
    f.exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BIRIMADI, CARPAN) VALUES(21, 2, 'PAKET', 0.3333)");
    f.exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BIRIMADI, CARPAN) VALUES(11, 1, 'KOLI', 2.5)");
    FaturaStream third = sale();
    third.Baslik.BELGENO = "B0000126";
    third.Hareketler = { line(2, 21, 1.5, 1), line(2, 21, 1.5, 1), line(2, 21, 1.5, 1), line(1, 11, 0.75, 9) };
    f.postSale(third);
    FaturaStream back = sale();
    back.Baslik.BELGENO = "I0000001";
    back.Hareketler = { line(1, 11, 0.3, 9), line(2, 21, 1.5, 1) };
    f.postSale(back, vz::ftSatisIade);
    FaturaStream dispatch = purchase;
    dispatch.Baslik.BELGENO = "A0000001";
    dispatch.Baslik.CARIID = 7;
    dispatch.Hareketler = { line(2, 21, 4.5, 1) };
    f.postSale(dispatch, vz::ftAlisIrsaliye);

    const QString items = "SELECT LIST(KARTNO || ':' || COALESCE(GIREN, -1) || '/' || COALESCE(CIKAN, -1), ' ') FROM "
                          "(SELECT KARTNO, GIREN, CIKAN FROM TBLSTOKLAR WHERE KARTNO IN (1, 2) ORDER BY KARTNO)";
    const QString customer = "SELECT BAKIYE || '/' || TLBAKIYE FROM TBLCARI WHERE KARTNO = 7";
    const QString posted = f.value(items).toString();
    const QString postedCustomer = f.value(customer).toString();
    // Item 2 took in 4 + 0.5000 (1.5 × 0.3333 rounded) + 1.4999 (4.5 × 0.3333) and gave out 4 + 3 × 0.5000.
    EXPECT_EQ(posted, "1:10.7500/4.8750 2:5.9999/5.5000");
    // Untouched by the sales: the other customer and the item on no document.
    EXPECT_DOUBLE_EQ(f.amount("SELECT BAKIYE FROM TBLCARI WHERE KARTNO = 8"), 55);
    EXPECT_DOUBLE_EQ(f.amount("SELECT GIREN FROM TBLSTOKLAR WHERE KARTNO = 3"), 99);

    // Added to totals that were right: the check after the postings finds nothing to recompute.
    f.dm->StokKontrol().Wait();
    EXPECT_EQ(f.dm->StokKontrol().Corrected(), 0);
    f.dm->StokCariToplamHesapla();
    EXPECT_EQ(f.value(items).toString(), posted);
    EXPECT_EQ(f.value(customer).toString(), postedCustomer);
    EXPECT_TRUE(f.value("SELECT GIREN FROM TBLSTOKLAR WHERE KARTNO = 3").isNull());
    EXPECT_DOUBLE_EQ(f.amount("SELECT BAKIYE FROM TBLCARI WHERE KARTNO = 8"), -118);
}

// The movement view repeats a row for every customer or depot card of its number; what a posting adds
// repeats it the same way.
TEST(LindovaPosting, AddedTotalsCountRowsAsTheViewRepeatsThem)
{
    PostingFixture f;
    f.exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU) VALUES(7, 'C7-2')");
    f.exec("INSERT INTO TBLDEPOLAR(KARTNO, KOD) VALUES(2, 'D2')");
    f.exec("INSERT INTO TBLDEPOLAR(KARTNO, KOD) VALUES(2, 'D2-2')");
    f.postSale();
    f.dm->StokKontrol().Wait();
    EXPECT_EQ(f.dm->StokKontrol().Corrected(), 0);
    EXPECT_DOUBLE_EQ(f.amount("SELECT CIKAN FROM TBLSTOKLAR WHERE KARTNO = 1"), 12); // 3 × 2 × 2
}

// A posting adds its rows to its items' stored totals; totals that were wrong before it (here set by hand)
// are found by the check that follows it and recomputed. The setup step gives the database the totals
// procedures; a database without them runs the statements. Both ways a document of more items than one
// procedure call takes ends with every item and the customer as the whole recompute leaves them.
TEST(LindovaPosting, TotalsProceduresGiveTheWholeRecomputesValues)
{
    for (const bool procedures : { true, false }) {
        SCOPED_TRACE(procedures ? "with the procedures" : "without them");
        PostingFixture f;
        if (!procedures) {
            for (const char* name : { "STOKTOPLAMHESAPLA", "STOKMIKTARLARI", "CARITOPLAMHESAPLA", "CARIBAKIYEHESAPLA" })
                f.exec(QStringLiteral("DROP PROCEDURE ") + name);
        }
        for (int k = 4; k <= 25; ++k) {
            f.exec(QStringLiteral("INSERT INTO TBLSTOKLAR(KARTNO, CINSI, ANABIRIM) VALUES(%1, 'Ürün', %2)")
                       .arg(k)
                       .arg(k * 10));
            f.exec(QStringLiteral("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BIRIMADI, CARPAN) VALUES(%1, %2, "
                                  "'ADET', 1)")
                       .arg(k * 10)
                       .arg(k));
        }
        f.exec("UPDATE TBLSTOKLAR SET GIREN = 99, CIKAN = 1");
        f.postCollection();
        FaturaStream doc = sale();
        doc.Hareketler.clear();
        for (int k = 1; k <= 23; ++k)
            doc.Hareketler << line(k, k * 10, k, 2);
        f.postSale(doc);

        const QString items = "SELECT LIST(KARTNO || ':' || COALESCE(GIREN, -1) || '/' || COALESCE(CIKAN, -1), ' ') "
                              "FROM (SELECT KARTNO, GIREN, CIKAN FROM TBLSTOKLAR ORDER BY KARTNO)";
        const QString customer = "SELECT BAKIYE || '/' || TLBAKIYE FROM TBLCARI WHERE KARTNO = 7";
        QStringList added;
        for (int k = 1; k <= 23; ++k)
            added << QStringLiteral("%1:99.0000/%2.0000").arg(k).arg(k + 1);
        EXPECT_TRUE(f.value(items).toString().startsWith(added.join(' '))) << f.value(items).toString().toStdString();
        const QString postedCustomer = f.value(customer).toString();
        QStringList expected;
        for (int k = 1; k <= 23; ++k)
            expected << QStringLiteral("%1:0.0000/%1.0000").arg(k);
        expected << "24:99.0000/1.0000"
                 << "25:99.0000/1.0000";
        f.dm->StokKontrol().Wait();
        EXPECT_EQ(f.dm->StokKontrol().LastError().toStdString(), "");
        EXPECT_EQ(f.dm->StokKontrol().Corrected(), 23);
        EXPECT_EQ(f.value(items).toString().toStdString(), expected.join(' ').toStdString());
        f.exec("UPDATE TBLSTOKLAR SET GIREN = NULL, CIKAN = NULL WHERE KARTNO <= 23");
        f.exec("UPDATE TBLCARI SET BAKIYE = NULL, TLBAKIYE = NULL");
        f.dm->StokCariToplamHesapla();
        const QString whole = f.value(items).toString();
        EXPECT_EQ(expected.mid(0, 23).join(' ').toStdString(), whole.left(whole.indexOf(" 24:")).toStdString());
        EXPECT_EQ(postedCustomer.toStdString(), f.value(customer).toString().toStdString());

        const QStringList run = filesIn(f.place.folder, "RUN");
        ASSERT_FALSE(run.isEmpty());
        QString trail;
        for (const QString& name : run)
            trail += readText(
                f.place.folder.path() + "/SQL/RUN/" + QDate::currentDate().toString("yyyyMMdd") + "/" + name);
        EXPECT_EQ(trail.contains("EXECUTE PROCEDURE CARITOPLAMHESAPLA(7)"), procedures);
        EXPECT_EQ(trail.contains("EXECUTE PROCEDURE CARIBAKIYEHESAPLA(7)"), procedures);
    }
}

// A closing holds its document uncommitted until its payment is posted too; a second program posting
// meanwhile would not see its numbers and take the same card number. It waits for the closing instead,
// and says so in Turkish when the wait is too long.
TEST(LindovaPosting, APostingWaitsForAnotherProgramsUnitAndTakesTheNextNumbers)
{
    PostingFixture f;
    std::unique_ptr<vz::TLindovaDM> other(f.place.connect());
    other->FCheckBelge = false;
    other->FPostingLockWaitMs = 300;
    // The other program sells item 3 to nobody, so it waits for none of the first one's rows.
    const auto otherSale = [&] {
        FaturaStream doc = sale();
        doc.Baslik.CARIID = -1;
        doc.Baslik.BELGENO = other->YeniSatisBelgeNo().remove('\'');
        doc.Hareketler = { line(3, 30, 1, 5) };
        post(writeFaturaStream(doc), [&](QIODevice& s) { other->ReadFatura(vz::ftSatis, s); });
    };

    f.dm->LockPostings();
    f.dm->conn->StartTransaction();
    f.dm->setCallerTransaction(true);
    f.postSale();
    try {
        otherSale();
        ADD_FAILURE() << "posted while another program's unit was open";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().startsWith("Başka bir program şu anda aynı veritabanına belge kaydediyor"))
            << e.Message().toStdString();
    }
    f.dm->conn->Commit();
    f.dm->setCallerTransaction(false);
    f.dm->UnlockPostings();

    otherSale();
    EXPECT_EQ(f.value("SELECT LIST(KARTNO || ':' || BELGENO, ' ') FROM (SELECT KARTNO, BELGENO FROM "
                      "TBLSATFATBASLIK ORDER BY KARTNO)")
                  .toString()
                  .toStdString(),
        "1:B0000124 2:B0000125");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLSATFATHAREKET WHERE FATURAID = 2"), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM IDRESERV"), 0);
}

// The check recomputes only while no other program posts: a closing holding the posting lock would
// otherwise meet its update of the same item. It waits its turn, gives up after the wait and leaves the
// item to its next posting.
TEST(LindovaPosting, TheTotalsCheckTakesTurnsWithPostings)
{
    PostingFixture f;
    f.dm->FPostingLockWaitMs = 300;
    f.exec("UPDATE TBLSTOKLAR SET GIREN = 99 WHERE KARTNO = 1");
    std::unique_ptr<vz::TLindovaDM> other(f.place.connect());
    f.postSale();
    other->LockPostings();
    f.dm->StokKontrol().Wait();
    other->UnlockPostings();
    EXPECT_TRUE(f.dm->StokKontrol().LastError().startsWith("Başka bir program şu anda aynı veritabanına"))
        << f.dm->StokKontrol().LastError().toStdString();
    EXPECT_EQ(f.dm->StokKontrol().Corrected(), 0);
    EXPECT_DOUBLE_EQ(f.amount("SELECT GIREN FROM TBLSTOKLAR WHERE KARTNO = 1"), 99);

    FaturaStream next = sale();
    next.Baslik.BELGENO = "B0000125";
    f.postSale(next);
    f.dm->StokKontrol().Wait();
    EXPECT_EQ(f.dm->StokKontrol().Corrected(), 1);
    EXPECT_DOUBLE_EQ(f.amount("SELECT GIREN FROM TBLSTOKLAR WHERE KARTNO = 1"), 0);
    EXPECT_DOUBLE_EQ(f.amount("SELECT CIKAN FROM TBLSTOKLAR WHERE KARTNO = 1"), 6);
}

// The check runs between customers: not beside the closing that hands it the items, but once the
// postings have been quiet for a while.
TEST(LindovaPosting, TheTotalsCheckWaitsForAQuietMoment)
{
    PostingFixture f;
    f.exec("UPDATE TBLSTOKLAR SET GIREN = 99 WHERE KARTNO = 1");
    QElapsedTimer posted;
    posted.start();
    f.postSale();
    QThread::msleep(300);
    EXPECT_EQ(f.dm->StokKontrol().Corrected(), 0);
    while (f.dm->StokKontrol().Corrected() == 0 && posted.elapsed() < 15000)
        QThread::msleep(50);
    EXPECT_EQ(f.dm->StokKontrol().Corrected(), 1);
    EXPECT_GE(posted.elapsed(), vz::TStokToplamKontrol::kSessizMs);
    EXPECT_DOUBLE_EQ(f.amount("SELECT GIREN FROM TBLSTOKLAR WHERE KARTNO = 1"), 0);
}

// The customer procedures hold the statements a posting would otherwise run, word for word; the items'
// procedure sums what the stock movement view holds for each item, row for row, whatever kind of movement
// put it there.
TEST(LindovaPosting, TotalsProceduresHoldThePostingsStatements)
{
    struct Texts : vz::TLindovaDM
    {
        using TvzVeskoraDataMod::StokCariToplamSQL;
    };
    const QStringList whole = Texts::StokCariToplamSQL();
    EXPECT_TRUE(schema::procedures::CariToplamHesapla().contains(whole.at(1) + " WHERE KARTNO = :KARTNO;"));
    EXPECT_TRUE(schema::procedures::CariBakiyeHesapla().contains(
        vz::TLindovaDM::CariBakiyeSQL(98765).replace("98765", ":KARTNO") + ";"));
}

TEST(LindovaPosting, ItemTotalsProcedureSumsWhatTheMovementViewHolds)
{
    PostingFixture f;
    // Units: item 1 by 2.5 (two unit cards share number 11, so its rows count twice in the view), item 2
    // by 0.3333; a customer and a depot card whose numbers two cards share.
    f.exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BIRIMADI, CARPAN) VALUES(11, 1, 'KOLI', 2.5)");
    f.exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BIRIMADI, CARPAN) VALUES(11, 1, 'KOLI', 2.5)");
    f.exec("INSERT INTO TBLBIRIMLEREX(KARTNO, STOKID, BIRIMADI, CARPAN) VALUES(21, 2, 'PAKET', 0.3333)");
    f.exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU) VALUES(7, 'C7-2')");
    f.exec("INSERT INTO TBLDEPOLAR(KARTNO, KOD) VALUES(2, 'D2')");
    f.exec("INSERT INTO TBLDEPOLAR(KARTNO, KOD) VALUES(2, 'D2-2')");
    f.exec("INSERT INTO TBLDEVIR(KARTNO, MODULID, DEVIR, BIRIMID) VALUES(1, 2, 4.125, 11)");
    f.exec("INSERT INTO TBLDEVIR(KARTNO, MODULID, DEVIR, BIRIMID) VALUES(2, 2, -3, 21)");
    f.exec("INSERT INTO TBLDEVIR(KARTNO, MODULID, DEVIR, BIRIMID) VALUES(2, 1, 50, 21)");
    int header = 100;
    // Every document table: a live document of customer 7 from depot 2, a deleted one, and for the
    // dispatch notes one already invoiced and one whose flags are empty.
    for (const char* infix :
        { "SATFAT", "ALFAT", "SATFATIADE", "ALFATIADE", "SATIRS", "ALIRS", "SATIRSIADE", "ALIRSIADE" }) {
        const QString t = QString::fromLatin1(infix);
        const bool irs = t.contains("IRS");
        const QStringList states
            = irs ? QStringList { "0, 0", "1, 0", "0, 1", "NULL, NULL" } : QStringList { "0", "1", "NULL" };
        for (const QString& state : states) {
            ++header;
            f.exec(QStringLiteral("INSERT INTO TBL%1BASLIK(KARTNO, CARIID, DELETED%2) VALUES(%3, 7, %4)")
                       .arg(t, irs ? ", FATURALASTI" : "")
                       .arg(header)
                       .arg(state));
            // Each document its own quantity of item 1, so that counting the wrong ones shows; item 2's
            // rows of 0.3333 × 1.5 each round up at four decimals, their sum would not.
            f.exec(QStringLiteral("INSERT INTO TBL%1HAREKET(FATURAID, STOKID, BIRIMID, MIKTARI, DEPOID) "
                                  "VALUES(%2, 1, 11, %3, 2)")
                       .arg(t)
                       .arg(header)
                       .arg(header % 7 + 0.75));
            f.exec(QStringLiteral("INSERT INTO TBL%1HAREKET(FATURAID, STOKID, BIRIMID, MIKTARI, DEPOID) "
                                  "VALUES(%2, 2, 21, 1.5, 2)")
                       .arg(t)
                       .arg(header));
            f.exec(QStringLiteral("INSERT INTO TBL%1HAREKET(FATURAID, STOKID, BIRIMID, MIKTARI, DEPOID) "
                                  "VALUES(%2, 2, 99, NULL, 2)")
                       .arg(t)
                       .arg(header));
        }
    }
    f.exec("INSERT INTO TBLDEPOHAREKETBASLIK(KARTNO, DELETED, DEPOID, GIRDEPOID) VALUES(300, 0, 2, 5)");
    f.exec("INSERT INTO TBLDEPOHAREKETBASLIK(KARTNO, DELETED, DEPOID, GIRDEPOID) VALUES(301, 1, 2, 5)");
    f.exec("INSERT INTO TBLDEPOHAREKETHAREKET(FATURAID, STOKID, BIRIMID, MIKTARI) VALUES(300, 1, 11, 2)");
    f.exec("INSERT INTO TBLDEPOHAREKETHAREKET(FATURAID, STOKID, BIRIMID, MIKTARI) VALUES(301, 2, 21, 2)");
    f.exec("INSERT INTO TBLSAYIM(BIRIMID, MIKTAR, DEPOID) VALUES(11, 3.5, 2)");
    f.exec("INSERT INTO TBLSAYIM(BIRIMID, MIKTAR, DEPOID) VALUES(21, -1.25, 2)");
    f.exec("INSERT INTO TBLSAYIM(BIRIMID, MIKTAR, DEPOID) VALUES(21, NULL, 2)");
    f.exec("INSERT INTO TBLSTOKHAREKETTANIMLAR(ID, GIRIS) VALUES(61, 1)");
    f.exec("INSERT INTO TBLSTOKHAREKETTANIMLAR(ID, GIRIS) VALUES(62, 0)");
    f.exec("INSERT INTO TBLSTOKHAREKETBASLIK(KARTNO, DELETED, ISLEMTIPI, DEPOID) VALUES(400, 0, 61, 2)");
    f.exec("INSERT INTO TBLSTOKHAREKETBASLIK(KARTNO, DELETED, ISLEMTIPI, DEPOID) VALUES(401, 0, 62, 2)");
    f.exec("INSERT INTO TBLSTOKHAREKETHAREKET(FATURAID, STOKID, BIRIMID, MIKTARI) VALUES(400, 1, 11, 0.6)");
    f.exec("INSERT INTO TBLSTOKHAREKETHAREKET(FATURAID, STOKID, BIRIMID, MIKTARI) VALUES(401, 2, 21, 9)");
    f.exec("UPDATE TBLSTOKLAR SET GIREN = 99, CIKAN = 1");

    f.exec("EXECUTE PROCEDURE STOKTOPLAMHESAPLA(3, 1, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
           "NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    const auto stored = [&](int k) {
        return f
            .value(QStringLiteral("SELECT COALESCE(GIREN, -1) || '/' || COALESCE(CIKAN, -1) FROM TBLSTOKLAR "
                                  "WHERE KARTNO = %1")
                       .arg(k))
            .toString();
    };
    const auto view = [&](int k) {
        return f
            .value(QStringLiteral("SELECT COALESCE(SUM(GIREN), -1) || '/' || COALESCE(SUM(CIKAN), -1) FROM "
                                  "STOKDURUMU WHERE STOKKARTNO = %1")
                       .arg(k))
            .toString();
    };
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(stored(k).toStdString(), view(k).toStdString());
    }
    EXPECT_EQ(stored(3), "-1.0000/-1.0000");
    // Rows of every kind counted: not a sum that a few of them alone would give.
    EXPECT_EQ(f.value("SELECT COUNT(*) FROM STOKDURUMU WHERE STOKKARTNO IN (1, 2)").toInt(), 199);
}

TEST(LindovaPosting, DocumentTotalsNameEachItemOnceWithinTheEnginesListLimit)
{
    QList<qint32> ids;
    for (int i = 2500; i >= 1; --i)
        ids << i << i;
    const QStringList sql = vz::TLindovaDM::BelgeToplamSQL(ids, 7);
    ASSERT_EQ(sql.size(), 4);
    QList<int> seen;
    static const QRegularExpression list("WHERE KARTNO IN \\(([0-9, ]+)\\)$");
    for (int i = 0; i < 3; ++i) {
        const QRegularExpressionMatch m = list.match(sql.at(i));
        ASSERT_TRUE(m.hasMatch()) << sql.at(i).toStdString();
        const QStringList keys = m.captured(1).split(", ");
        EXPECT_LE(keys.size(), 1500);
        for (const QString& k : keys)
            seen << k.toInt();
    }
    EXPECT_EQ(seen.size(), 2500);
    EXPECT_EQ(seen.first(), 1);
    EXPECT_EQ(seen.last(), 2500);
    EXPECT_TRUE(sql.at(3).startsWith("UPDATE TBLCARI SET"));
    EXPECT_TRUE(sql.at(3).endsWith(" WHERE KARTNO = 7"));
}

// ---- Collections ----

TEST(LindovaPosting, CollectionWithCashCardsAndACheque)
{
    PostingFixture f;
    f.postCollection();

    db::Query h(f.dm->conn.get());
    h.Open("SELECT KARTNO, KASA, ACIKLAMA, BELGENO, TARIH, CARIID, PERSONELID, TUTARI, CARIDOVIZTUTARI, OZELKOD1, "
           "KAYITTARIHI, DELETED, YIL, AY, ENTEGRE FROM TBLCARIGIRIS");
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_EQ(h.FieldByName("KARTNO").AsInteger(), 1);
    EXPECT_EQ(h.FieldByName("KASA").AsInteger(), 3);
    // No number in the stream: the prefix and seven digits.
    EXPECT_EQ(h.FieldByName("BELGENO").AsString(), "B0000001");
    EXPECT_EQ(h.FieldByName("TARIH").AsDateTime(), kTarih);
    EXPECT_EQ(h.FieldByName("KAYITTARIHI").AsDateTime(), kKayit);
    EXPECT_DOUBLE_EQ(h.FieldByName("TUTARI").AsFloat(), 140);
    EXPECT_EQ(h.FieldByName("OZELKOD1").AsString(), "K1");
    EXPECT_EQ(h.FieldByName("YIL").AsInteger(), 2026);
    EXPECT_EQ(h.FieldByName("AY").AsInteger(), 12);

    db::Query d(f.dm->conn.get());
    d.Open("SELECT BASLIKID, ISLEM, PORTFOYNO, TUTAR, SIRANO, VADE FROM TBLCARIGIRISDETAY ORDER BY SIRANO");
    ASSERT_EQ(d.RecordCount(), 3);
    const QList<std::tuple<int, QString, double, int>> expected
        = { { 0, "", 50, 1 }, { 3, "B0000001", 20, 2 }, { 3, "B0000002", 30, 3 } };
    for (const auto& [islem, portfoy, tutar, sira] : expected) {
        EXPECT_EQ(d.FieldByName("BASLIKID").AsInteger(), 1);
        EXPECT_EQ(d.FieldByName("ISLEM").AsInteger(), islem);
        EXPECT_EQ(d.FieldByName("PORTFOYNO").AsString(), portfoy);
        EXPECT_DOUBLE_EQ(d.FieldByName("TUTAR").AsFloat(), tutar);
        EXPECT_EQ(d.FieldByName("SIRANO").AsInteger(), sira);
        EXPECT_EQ(d.FieldByName("VADE").AsDateTime(), kTarih);
        d.Next();
    }

    db::Query v(f.dm->conn.get());
    v.Open("SELECT PORTFOYNO, BANKA, KARTNOSU, TUTARI, BASLIKID, SIRANO, ISLEMTARIHI, KAYITTARIHI FROM TBLVISAGIRIS "
           "ORDER BY PORTFOYNO");
    ASSERT_EQ(v.RecordCount(), 2);
    EXPECT_EQ(v.FieldByName("PORTFOYNO").AsString(), "B0000001");
    EXPECT_EQ(v.FieldByName("BANKA").AsInteger(), 4);
    EXPECT_EQ(v.FieldByName("KARTNOSU").AsString(), "5400");
    EXPECT_EQ(v.FieldByName("ISLEMTARIHI").AsDateTime(), kTarih);
    EXPECT_EQ(v.FieldByName("KAYITTARIHI").AsDateTime(), kKayit);
    v.Next();
    EXPECT_EQ(v.FieldByName("PORTFOYNO").AsString(), "B0000002");
    EXPECT_EQ(v.FieldByName("BANKA").AsInteger(), 9); // by its bank code
    EXPECT_DOUBLE_EQ(v.FieldByName("TUTARI").AsFloat(), 30);
    EXPECT_EQ(v.FieldByName("SIRANO").AsInteger(), 3);

    // The cheque is read past: no cheque row and no detail of its kind.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLCEKGIRIS"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLCARIGIRISDETAY WHERE ISLEM = 1"), 0);
    EXPECT_DOUBLE_EQ(f.amount("SELECT BAKIYE FROM TBLCARI WHERE KARTNO = 7"), -140);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM IDRESERV"), 0);
    EXPECT_EQ(f.dm->FCurrentTahsilatBelgeNo, "B0000001");
    EXPECT_EQ(f.dm->FCurrentCariID, 7);
    // Saved twice, one file: the second save replaces the first.
    EXPECT_EQ(filesIn(f.place.folder, "RUN").size(), 1);

    // The next collection goes on with both series; a number from the stream is kept.
    CariGirisStream next = collection();
    f.postCollection(next);
    EXPECT_EQ(f.value("SELECT BELGENO FROM TBLCARIGIRIS WHERE KARTNO = 2").toString(), "B0000002");
    EXPECT_EQ(f.value("SELECT MAX(PORTFOYNO) FROM TBLVISAGIRIS").toString(), "B0000004");
    // A bill is not posted either, but it takes its position before the card's.
    next.Baslik.BELGENO = "T-77";
    TCariGirisDetay bill;
    bill.ISLEM = islemSenet;
    next.Detaylar = { next.Detaylar.first(), bill, next.Detaylar.at(1) };
    next.Cekler.clear();
    next.Senetler = { TSenetGiris() };
    next.Visalar = { next.Visalar.first() };
    f.postCollection(next);
    EXPECT_EQ(f.value("SELECT BELGENO FROM TBLCARIGIRIS WHERE KARTNO = 3").toString(), "T-77");
    EXPECT_EQ(f.dm->FCurrentTahsilatBelgeNo, "T-77");
    EXPECT_EQ(f.value("SELECT SIRANO FROM TBLVISAGIRIS WHERE BASLIKID = 3").toInt(), 3);
    EXPECT_EQ(f.value("SELECT PORTFOYNO FROM TBLVISAGIRIS WHERE BASLIKID = 3").toString(), "B0000005");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLSENETGIRIS"), 0);
}

TEST(LindovaPosting, OtherPaymentOfACollectionIsPostedWithItsName)
{
    PostingFixture f;
    CariGirisStream c = collection();
    c.Baslik.TUTARI = 170; // 140 as before and 30 in meal vouchers
    TCariGirisDetay other;
    other.ISLEM = islemDiger;
    other.TUTAR = 30;
    other.ACIKLAMA = "Yemek Kartı";
    c.Detaylar << other;
    f.postCollection(c);
    EXPECT_DOUBLE_EQ(f.amount("SELECT TUTARI FROM TBLCARIGIRIS"), 170);
    EXPECT_DOUBLE_EQ(f.amount("SELECT SUM(TUTAR) FROM TBLCARIGIRISDETAY"), 170 - 40); // the cheque is read past
    EXPECT_DOUBLE_EQ(f.amount("SELECT TUTAR FROM TBLCARIGIRISDETAY WHERE ISLEM = 7"), 30);
    EXPECT_EQ(f.value("SELECT ACIKLAMA FROM TBLCARIGIRISDETAY WHERE ISLEM = 7").toString(), "Yemek Kartı");
}

TEST(LindovaPosting, DocumentNumbersGoOnPastNineDigits)
{
    PostingFixture f;
    f.exec("INSERT INTO TBLCARIGIRIS(KARTNO, BELGENO) VALUES(90, 'B1234567890')");
    f.postCollection();
    EXPECT_EQ(f.value("SELECT BELGENO FROM TBLCARIGIRIS WHERE KARTNO <> 90").toString(), "B1234567891");
}

TEST(LindovaPosting, CollectionWithoutAmountWritesNothing)
{
    PostingFixture f;
    CariGirisStream c = collection();
    c.Baslik.TUTARI = 0;
    f.postCollection(c);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLCARIGIRIS"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM IDRESERV"), 0);
    EXPECT_FALSE(QDir(f.place.folder.path() + "/SQL/RUN").exists());
}

// ---- Cash-box entries ----

TEST(LindovaPosting, CashBoxEntry)
{
    PostingFixture f;
    TKasaIslem k;
    k.TARIH = vz::DateTimeToDays(kKayit);
    k.KASA = 3;
    k.ISLEM = 1;
    k.PARABIRIMI = 2;
    k.ACIKLAMA = "Bozuk para";
    k.TUTAR = 25.5;
    post(encodeRecord(k), [&](QIODevice& s) { f.dm->ReadKasaIslem(s); });
    db::Query q(f.dm->conn.get());
    q.Open("SELECT PARABIRIMI, TARIH, KASA, ISLEM, TUTAR, ACIKLAMA, ENTEGRE FROM TBLKASAHAREKET");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("PARABIRIMI").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("TARIH").AsDateTime(), kTarih); // the date only
    EXPECT_EQ(q.FieldByName("KASA").AsInteger(), 3);
    EXPECT_EQ(q.FieldByName("ISLEM").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(q.FieldByName("TUTAR").AsFloat(), 25.5);
    EXPECT_EQ(q.FieldByName("ACIKLAMA").AsString(), "Bozuk para");
    EXPECT_EQ(q.FieldByName("ENTEGRE").AsInteger(), 0);
    EXPECT_FALSE(QDir(f.place.folder.path() + "/SQL/RUN").exists());
}

// ---- One transaction per posting ----

TEST(LindovaPosting, AFailingStatementRollsTheWholeDocumentBackAndRaises)
{
    struct Case
    {
        const char* table; // the table whose insert fails half way through the batch
        bool collection;
    };
    for (const Case& c : { Case { "TBLSATFATHAREKET", false }, Case { "TBLVISAGIRIS", true } }) {
        SCOPED_TRACE(c.table);
        PostingFixture f;
        f.exec("CREATE EXCEPTION DISK_DOLU 'Disk dolu'");
        f.exec(QString("CREATE TRIGGER FAILS FOR %1 BEFORE INSERT AS BEGIN EXCEPTION DISK_DOLU; END").arg(c.table));
        try {
            c.collection ? f.postCollection() : f.postSale();
            ADD_FAILURE() << "the failure was not raised";
        } catch (const vz::Error& e) {
            EXPECT_TRUE(e.Message().contains("Disk dolu")) << e.Message().toStdString();
        }
        EXPECT_FALSE(f.dm->conn->InTransaction());
        // Nothing of the document stays: no header without lines, no collection without its cards.
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLSATFATBASLIK"), 0);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLCARIGIRIS"), 0);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLCARIGIRISDETAY"), 0);
        EXPECT_TRUE(f.value("SELECT SATF2DTARIH FROM TBLSTOKLAR WHERE KARTNO = 1").isNull());
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM IDRESERV"), 0);

        // The batch is kept under SQL/HATA with the time and the message on top.
        const QStringList failed = filesIn(f.place.folder, "HATA");
        const QStringList kept = failed.filter(QRegularExpression("^5_"));
        ASSERT_EQ(kept.size(), 1) << failed.join(", ").toStdString();
        const QString text = readText(
            f.place.folder.path() + "/SQL/HATA/" + QDate::currentDate().toString("yyyyMMdd") + "/" + kept.first());
        const QStringList lines = text.split("\r\n");
        EXPECT_TRUE(lines.at(0).startsWith("-- Tarih: ")) << lines.at(0).toStdString();
        EXPECT_TRUE(lines.at(1).startsWith("-- ")) << lines.at(1).toStdString();
        EXPECT_TRUE(text.contains(c.collection ? "INSERT INTO TBLCARIGIRIS(" : "INSERT INTO TBLSATFATBASLIK("));
        EXPECT_EQ(QFile::exists(f.place.folder.file("VESKORA_HATA.SQL")), c.collection);

        // Once the cause is gone the same document posts.
        f.exec("DROP TRIGGER FAILS");
        c.collection ? f.postCollection() : f.postSale();
        EXPECT_EQ(
            f.count(c.collection ? "SELECT COUNT(*) FROM TBLCARIGIRIS" : "SELECT COUNT(*) FROM TBLSATFATBASLIK"), 1);
    }
}

// The trail folder on a full disk: the posting says which folder has no space, writes nothing and still
// gives its reservation back (the failed copy that cannot be written either no longer stands in the way).
TEST(LindovaPosting, AFullTrailDiskIsNamedAndThePostingLeavesNothingBehind)
{
    PostingFixture f;
    SmallDisk disk(f.place.folder.file("SQL"), 64);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    disk.fill();
    const QString run = f.place.folder.path() + "/SQL/RUN/" + QDate::currentDate().toString("yyyyMMdd");
    for (bool collection : { false, true }) {
        try {
            collection ? f.postCollection() : f.postSale();
            ADD_FAILURE() << "a trail was written on a full disk";
        } catch (const vz::Error& e) {
            EXPECT_TRUE(e.Message().startsWith(
                QString("Diskte yer kalmadı: %1 klasörünün bulunduğu disk dolu, bu işlem kaydedilmedi.").arg(run)))
                << e.Message().toStdString();
        }
    }
    EXPECT_FALSE(f.dm->conn->InTransaction());
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLSATFATBASLIK"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLCARIGIRIS"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM IDRESERV"), 0);
    EXPECT_TRUE(QDir(run).entryList(QDir::Files).isEmpty()); // no cut trail left behind

    // Room is made: the same documents post.
    ASSERT_TRUE(disk.resize(16 * 1024));
    QFile::remove(disk.path() + "/ballast");
    f.postSale();
    f.postCollection();
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLSATFATBASLIK"), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLCARIGIRIS"), 1);
}

// ---- The till's queue ----

TEST(LindovaPosting, HandedBatchCarriesItsReservationRelease)
{
    PostingFixture f;
    QList<QStringList> handed;
    f.dm->setOnExecuteSQL([&](QObject*, const QStringList& sqls) { handed << sqls; });
    f.postSale();
    f.postCollection();
    ASSERT_EQ(handed.size(), 2);
    // Nothing ran yet; the card numbers stay reserved until the queue runs the batches.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLSATFATBASLIK"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM IDRESERV"), 2);
    EXPECT_EQ(handed.at(0).last(), "DELETE FROM IDRESERV WHERE KARTNO = 1 AND MODULID = 12;");
    EXPECT_EQ(handed.at(1).last(), "DELETE FROM IDRESERV WHERE KARTNO = 1 AND MODULID = 9;");

    // What was saved is what was handed over, and it runs as it stands.
    const QStringList run = filesIn(f.place.folder, "RUN");
    ASSERT_EQ(run.size(), 2);
    const QString dir = f.place.folder.path() + "/SQL/RUN/" + QDate::currentDate().toString("yyyyMMdd") + "/";
    EXPECT_EQ(readText(dir + run.at(0)), handed.at(0).join("\r\n") + "\r\n");
    for (const QStringList& batch : handed)
        f.dm->ExecQuery(batch.join("\r\n"), false);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLSATFATHAREKET"), 2);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLVISAGIRIS"), 2);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM IDRESERV"), 0);
}

// ---- Duplicates ----

TEST(LindovaPosting, DuplicateCheckRunsOnFirebird)
{
    PostingFixture f;
    f.dm->FCheckBelge = true;
    f.postSale();
    f.postCollection();
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLSATFATBASLIK"), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLCARIGIRIS"), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLVZONLINEDATA"), 2);
    EXPECT_EQ(f.value("SELECT TARIH FROM TBLVZONLINEDATA WHERE MODUL = 12").toDateTime(), kKayit);

    // The same documents sent again are kept aside, not posted twice; their card numbers are released.
    f.postSale();
    f.postCollection();
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLSATFATBASLIK"), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLCARIGIRIS"), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLVZONLINEDATA"), 2);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM IDRESERV"), 0);
    const QStringList run = filesIn(f.place.folder, "RUN");
    EXPECT_EQ(run.filter("_MUKERRER_FATURA.SQL").size(), 1);
    EXPECT_EQ(run.filter("_MUKERRER_TAHSILAT.SQL").size(), 1);

    // A sale a second later is another sale.
    FaturaStream later = sale();
    later.Baslik.KAYITTARIHI = vz::DateTimeToDays(kKayit.addSecs(1));
    f.postSale(later);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM TBLSATFATBASLIK"), 2);
}

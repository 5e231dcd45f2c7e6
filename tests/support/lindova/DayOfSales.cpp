/*
 * Fills the fixture's database with a few items, a cashier and a bank, then posts four sales
 * between and after two day ends. Each sale is built as a document stream and a collection stream
 * and handed to the data module's own reading methods, so the rows come about through the posting
 * code. Only the master data, the day ends and the cancellations are inserted directly.
 */
#include "support/lindova/DayOfSales.h"

#include "backoffice/DocumentStreams.h"
#include "data/Helpers.h"

#include <QBuffer>

using namespace vz::stream;

const QDate DayOfSales::kDay(2026, 12, 16);

namespace {

// Hands the bytes to `run` as an open, read-only device that lives only for the call.
void post(const QByteArray& bytes, const std::function<void(QIODevice&)>& run)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    run(buffer);
}

} // namespace

DayOfSales::DayOfSales()
{
    dm->FCheckBelge = false;
    dm->FPrimType = 0;
    // The last column is the item's main unit, ten times its number; postSale counts on this when
    // it fills the unit of a line.
    const char* items[] = { "1, 'S1', 'Çay', 4, 10", "2, 'S2', 'Kahve', 7, 20", "3, 'S3', 'Şeker', 1, 30",
        "4, 'S4', 'Su', 1, 40", "5, 'S5', 'Süt', 2, 50" };
    for (const char* item : items)
        exec(QStringLiteral("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, MALIYET, ANABIRIM) VALUES(%1)")
                 .arg(QString::fromUtf8(item)));
    // The numbers 5 and 9 are written into the sales by postSale, so these two rows come before
    // the first one.
    exec("INSERT INTO TBLPERSONEL(KARTNO, AD, SOYAD) VALUES(5, 'Ayşe', 'Kaya')");
    exec("INSERT INTO TBLBANKALAR(KARTNO, BANKAKODU) VALUES(9, '0012')");

    dayEndA = addDayEnd(at(8, 0, 0));
    postSale("B1", at(9, 15, 10), { { 1, 3, 10 }, { 2, 1, 25 } }, false);
    postSale("B2", at(14, 0, 40), { { 1, 2, 10 } }, true);
    dayEndB = addDayEnd(at(14, 0, 40, 500));
    postSale("B3", at(14, 1, 0), { { 2, 2, 25 } }, false);
    postSale("B4", at(15, 0, 0), { { 1, 1, 10 }, { 3, 0, 5 } }, false);
    exec("INSERT INTO TBLDELETELOG(TARIH, PERSONEL, TIP, TUTAR) VALUES('2026-12-16 15:10:00', 5, 0, 10)");
    exec("INSERT INTO TBLDELETELOG(TARIH, PERSONEL, TIP, TUTAR) VALUES('2026-12-16 15:10:00', 5, 1, 25)");
}

int DayOfSales::addDayEnd(const QDateTime& when)
{
    exec(QStringLiteral("INSERT INTO TBLGUNSONU(TARIH) VALUES('%1')")
             .arg(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))));
    // The highest ID is taken for the row just added, which needs IDs that rise with each insert.
    return value("SELECT MAX(ID) FROM TBLGUNSONU").toInt();
}

void DayOfSales::postSale(
    const QString& belgeNo, const QDateTime& when, const QList<Line>& lines, bool card, int cari, double altIskonto)
{
    // The document is dated at midnight of its day, while the moment of the sale goes into
    // KAYITTARIHI.
    const QDateTime day(when.date(), QTime(0, 0));
    FaturaStream doc;
    TFaturaBaslik& h = doc.Baslik;
    h.CARIID = cari;
    h.ALTISKONTO1 = altIskonto;
    h.BELGENO = belgeNo;
    h.TARIH = vz::DateTimeToDays(day);
    h.VADE = h.TARIH;
    h.KAYITTARIHI = vz::DateTimeToDays(when);
    h.DEPOID = 1;
    h.PERSONELID = 5;
    h.KDV = 20;
    h.AY = when.date().month();
    h.YIL = when.date().year();
    double total = 0;
    for (const Line& l : lines) {
        TFaturaHareket line;
        line.STOKID = l.stok;
        line.BIRIMID = l.stok * 10;
        line.MIKTARI = l.miktar;
        line.FIYATI = l.fiyat;
        line.KDV = 20;
        line.ISKONTOTOPLAMI = l.iskonto;
        // VAT is counted on the amount after the line discount. Sale 1 has 3 × 10 with 6 VAT and 1
        // × 25 with 5 VAT, so its total is 36 + 30 = 66. A line with quantity 0 and no discount is
        // posted but adds nothing.
        line.KDVTUTARI = (l.miktar * l.fiyat - l.iskonto) * 0.2;
        total += (l.miktar * l.fiyat - l.iskonto) * 1.2;
        line.ISKONTO1 = l.iskontoYuzde;
        doc.Hareketler << line;
    }
    h.TUTARI = total;
    post(writeFaturaStream(doc), [&](QIODevice& s) { dm->ReadFatura(vz::ftSatis, s); });

    // The collection repeats the document's number, dates, customer and total, so the sale is paid
    // in full at its own moment.
    CariGirisStream c;
    c.Baslik.ACIKLAMA = QStringLiteral("KVR TERVO");
    c.Baslik.BELGENO = belgeNo;
    c.Baslik.TARIH = h.TARIH;
    c.Baslik.CARIID = cari;
    c.Baslik.PERSONELID = 5;
    c.Baslik.TUTARI = total;
    c.Baslik.KAYITTARIHI = h.KAYITTARIHI;
    c.Baslik.YIL = h.YIL;
    c.Baslik.AY = h.AY;
    c.Baslik.KASA = 1;
    TCariGirisDetay d;
    d.ISLEM = card ? islemKart : islemNakit;
    d.TUTAR = total;
    c.Detaylar << d;
    // A card payment carries a card row besides its detail row, for the same total and on the bank
    // the constructor added.
    if (card) {
        TVisaGiris v;
        v.BANKA = 9;
        v.TUTARI = total;
        v.KARTNOSU = QStringLiteral("5400");
        v.ISLEMTARIHI = h.TARIH;
        c.Visalar << v;
    }
    post(writeCariGirisStream(c), [&](QIODevice& s) { dm->ReadCariIslem(0, s); });
}

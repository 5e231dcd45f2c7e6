// The document and collection streams a closed sale hands to the back office, built from values.
#include "pos/rules/SaleStreams.h"

#include "data/Helpers.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vz;

namespace {

const QDateTime kNow(QDate(2026, 12, 17), QTime(10, 20, 30));

TSaleLine line(int stok, int birim, long double miktar, long double fiyati, int kdv, long double iskonto = 0)
{
    TSaleLine l;
    l.STOKID = stok;
    l.BIRIMID = birim;
    l.MIKTARI = miktar;
    l.FIYATI = fiyati;
    l.KDV = kdv;
    l.KDVDAHILFIYATI = fiyati * (100 + kdv) / 100;
    l.TUTARI = fiyati * miktar;
    l.ISKONTO = iskonto;
    l.RENKID = -1;
    l.BEDENID = 4;
    return l;
}

TSaleDocument document()
{
    TSaleDocument d;
    d.CariID = 7;
    d.BelgeNo = QStringLiteral("'B0000012'");
    d.BelgeNotu = QStringLiteral("Kapıda teslim");
    d.SiraNo = 3;
    d.Depo = 2;
    d.PersonelID = 5;
    d.Now = kNow;
    return d;
}

} // namespace

TEST(SaleStreams, HeaderAndLinesOfASale)
{
    TSaleLines lines { line(1, 10, 2, 10, 20), line(2, 20, 1, 25, 10, 5) };
    const TTotals totals = Calculate(lines, {});
    const stream::FaturaStream s = BuildSaleStream(lines, totals, document());
    const stream::TFaturaBaslik& h = s.Baslik;
    EXPECT_EQ(h.CARIID, 7);
    EXPECT_DOUBLE_EQ(h.TUTARI, double(totals.FaturaTutari + totals.KDVTutari));
    EXPECT_DOUBLE_EQ(h.CARIDOVIZTUTARI, h.TUTARI);
    EXPECT_EQ(h.BELGENO, QStringLiteral("B0000012"));
    EXPECT_EQ(h.ACIKLAMA, QStringLiteral("Kapıda teslim"));
    EXPECT_EQ(DaysToDateTime(h.TARIH), QDateTime(kNow.date(), QTime(0, 0)));
    EXPECT_EQ(h.VADE, h.TARIH);
    EXPECT_EQ(DaysToDateTime(h.KAYITTARIHI), kNow);
    EXPECT_EQ(h.ISKONTOTIP, 0); // line discounts only: no document discount
    EXPECT_EQ(h.OZELKOD5, QStringLiteral("3"));
    EXPECT_EQ(h.KUR, 1.0);
    EXPECT_EQ(h.DEPOID, 2);
    EXPECT_EQ(h.PERSONELID, 5);
    EXPECT_DOUBLE_EQ(h.KDV, double(totals.KDVTutari));
    EXPECT_EQ(h.AY, 12);
    EXPECT_EQ(h.YIL, 2026);
    ASSERT_EQ(s.Hareketler.size(), 2);
    const stream::TFaturaHareket& second = s.Hareketler.at(1);
    EXPECT_EQ(second.STOKID, 2);
    EXPECT_EQ(second.BIRIMID, 20);
    EXPECT_EQ(second.MIKTARI, 1);
    EXPECT_EQ(second.KDV, 10);
    EXPECT_EQ(second.FIYATI, 25);
    EXPECT_EQ(second.ISKONTO1, 5);
    EXPECT_EQ(s.Hareketler.at(0).ISKONTO1, 0);
    EXPECT_EQ(second.SIRANO, 1);
    EXPECT_EQ(second.DEPOID, 2);
    EXPECT_EQ(second.PERSONEL, 5);
    EXPECT_EQ(second.RENKID, -1);
    EXPECT_EQ(second.BEDENID, 4);
    EXPECT_EQ(second.KUR, 1.0);
}

TEST(SaleStreams, DocumentDiscountWithoutVATInSinglePrecision)
{
    struct Case
    {
        const char* name;
        long double fatura, kdv, iskonto;
        double altIskonto1, altIskonto1Y;
    };
    const float tenOn118 = float(10.0L / ((100 + float(18)) / 100.0L));
    const Case cases[] = {
        // 10 off a sale of 100 net with 18 % VAT: the discount without VAT, in 32-bit precision.
        { "a tenth", 100, 18, 10, tenOn118, double((long double)tenOn118 * 100 / (100.0L + tenOn118)) },
        // Discounted to nothing: no net total to take the VAT rate from; all of it is the discount.
        { "the whole sale", 0, 0, 51.5, 51.5, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTotals t;
        t.FaturaTutari = c.fatura;
        t.KDVTutari = c.kdv;
        t.IskontoToplami = c.iskonto;
        const stream::TFaturaBaslik h = BuildSaleStream({ line(1, 10, 1, 10, 18) }, t, document()).Baslik;
        EXPECT_EQ(h.ISKONTOTIP, 1);
        EXPECT_FALSE(std::isnan(h.ALTISKONTO1));
        EXPECT_DOUBLE_EQ(h.ALTISKONTO1, c.altIskonto1);
        EXPECT_DOUBLE_EQ(h.ALTISKONTO1Y, c.altIskonto1Y);
    }
}

TEST(SaleStreams, CollectionOfAPaymentSplit)
{
    TOdeme o;
    o.Nakit = 20;
    o.Diger = 5;
    o.DigerAciklama = QStringLiteral("Yemek Kartı");
    o.VISA = 50;
    o.VISASayisi = 2;
    o.BankaID = 9;
    o.FVISA[0] = { 4, 20 };
    o.FVISA[1] = { 0, 7 }; // no bank: not a card line
    o.FVISA[2] = { 9, 30 };
    TPaymentDocument doc;
    doc.CariID = -1;
    doc.BelgeNo = QStringLiteral("'B0000004'");
    doc.PersonelID = 5;
    doc.Kasa = 3;
    doc.Now = kNow;
    const stream::CariGirisStream c = BuildPaymentStream(o, doc);
    EXPECT_EQ(c.Baslik.HAREKETSAYISI, 4);
    EXPECT_EQ(c.Baslik.ACIKLAMA, QStringLiteral("KVR TERVO"));
    EXPECT_EQ(c.Baslik.OZELKOD1, QStringLiteral("KVR TERVO"));
    EXPECT_EQ(c.Baslik.BELGENO, QStringLiteral("B0000004"));
    EXPECT_EQ(c.Baslik.CARIID, -1);
    EXPECT_EQ(c.Baslik.TUTARI, 75);
    EXPECT_EQ(c.Baslik.CARIDOVIZTUTARI, 75);
    EXPECT_EQ(c.Baslik.KASA, 3);
    EXPECT_EQ(c.Baslik.KUR, 1.0);
    ASSERT_EQ(c.Detaylar.size(), 4);
    const int islem[] = { stream::islemNakit, stream::islemDiger, stream::islemKart, stream::islemKart };
    const double tutar[] = { 20, 5, 20, 30 };
    const int sira[] = { 1, 2, 4, 5 };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.Detaylar.at(i).ISLEM, islem[i]);
        EXPECT_EQ(c.Detaylar.at(i).TUTAR, tutar[i]);
        EXPECT_EQ(c.Detaylar.at(i).SIRANO, sira[i]);
        EXPECT_EQ(c.Detaylar.at(i).KUR, 1.0);
    }
    EXPECT_EQ(c.Detaylar.at(1).ACIKLAMA, QStringLiteral("Yemek Kartı"));
    ASSERT_EQ(c.Visalar.size(), 2);
    EXPECT_EQ(c.Visalar.at(1).BANKA, 9);
    EXPECT_EQ(c.Visalar.at(1).TUTARI, 30);
    EXPECT_EQ(c.Visalar.at(1).TAKSITSAYISI, 1);
    EXPECT_EQ(c.Visalar.at(1).SIRANO, 6);
    EXPECT_EQ(DaysToDateTime(c.Visalar.at(1).ISLEMTARIHI), QDateTime(kNow.date(), QTime(0, 0)));

    TOdeme cash;
    cash.Nakit = 12.5;
    const stream::CariGirisStream only = BuildPaymentStream(cash, doc);
    EXPECT_EQ(only.Baslik.HAREKETSAYISI, 1);
    ASSERT_EQ(only.Detaylar.size(), 1);
    EXPECT_TRUE(only.Visalar.isEmpty());
}

// The document and collection streams a closed sale hands to the back office, built from values.
#include "pos/rules/SaleStreams.h"

#include "data/Helpers.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// A fixed moment away from midnight, so that fields keeping only the day can be told from those
// keeping the time as well.
const QDateTime kNow(QDate(2026, 12, 17), QTime(10, 20, 30));

// Takes the price without VAT and the discount as a percentage. TUTARI is the amount before that
// discount: 2 pieces at 10 give 20, and at 20 percent VAT KDVDAHILFIYATI is 12. RENKID and BEDENID
// differ so that a mix-up of the two would show.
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

// The number fields all differ, so a value copied into the wrong stream field fails a check.
// BelgeNo carries the quotes of an SQL text, which the stream must not have.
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
    // The totals are wider than double, so they are narrowed the same way before comparing.
    EXPECT_DOUBLE_EQ(h.TUTARI, double(totals.FaturaTutari + totals.KDVTutari));
    EXPECT_DOUBLE_EQ(h.CARIDOVIZTUTARI, h.TUTARI);
    EXPECT_EQ(h.BELGENO, QStringLiteral("B0000012"));
    EXPECT_EQ(h.ACIKLAMA, QStringLiteral("Kapıda teslim"));
    // The stream keeps moments as day numbers. TARIH and VADE are cut to midnight, while
    // KAYITTARIHI keeps the time of day.
    EXPECT_EQ(DaysToDateTime(h.TARIH), QDateTime(kNow.date(), QTime(0, 0)));
    EXPECT_EQ(h.VADE, h.TARIH);
    EXPECT_EQ(DaysToDateTime(h.KAYITTARIHI), kNow);
    EXPECT_EQ(h.ISKONTOTIP, 0); // line discounts only: no document discount
    // The document's SiraNo, passed on as text.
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
    // Counted from 0, so the second line has 1.
    EXPECT_EQ(second.SIRANO, 1);
    EXPECT_EQ(second.DEPOID, 2);
    EXPECT_EQ(second.PERSONEL, 5);
    EXPECT_EQ(second.RENKID, -1);
    EXPECT_EQ(second.BEDENID, 4);
    EXPECT_EQ(second.KUR, 1.0);
}

// The document discount as the back office keeps it: the rates the till took from every line, and the
// net amounts they took. Read back the way the back office's lists read a line (its net after its own
// discount, the header's rates, its VAT), the lines come to what the customer paid.
TEST(SaleStreams, DocumentDiscountAsTheBackOfficeReadsIt)
{
    struct Case
    {
        const char* name;
        TSaleLines lines;
        TDiscounts discounts;
        // What the header must hold: the total with VAT, the two document rates in percent, the
        // net amount the first rate took, and the sum of the lines' own discounts.
        double tutari, alt1Y, alt2Y, alt1, satirIskontosu;
    };
    // The customer's rates, traced: 2 at 10 is 20, the line's own 50 percent leaves 10, then 10
    // percent leaves 9 and 5 percent leaves 8.55, which with 20 percent VAT is 10.26. ALTISKONTO1
    // is 1, the first rate's share alone. For the amount of 10, 8.4746 percent off 100 leaves
    // 91.5254, and its VAT of 16.4746 brings it to 108.
    const Case cases[] = {
        // 10 off a gross of 118: every line loses 10/118 of its amount.
        { "an amount", { line(1, 10, 1, 100, 18) }, { 0, 0, 10 }, 108, 8.4746, 0, 8.4746, 0 },
        // 12,50 with VAT and 7,90 with VAT, 1,15 off: 19,25 paid.
        { "prices with VAT", { line(1, 10, 1, 12.5L / 1.2L, 20), line(2, 20, 1, 7.9L / 1.1L, 10) }, { 0, 0, 1.15L },
            19.25, 5.6373, 0, 0.9921, 0 },
        { "the customer's rates", { line(1, 10, 2, 10, 20, 50) }, { 10, 5, 0 }, 10.26, 10, 5, 1, 10 },
        // Discounted to nothing: all of it is the discount.
        { "the whole sale", { line(1, 10, 1, 10, 18) }, { 0, 0, 11.8L }, 0, 100, 0, 10, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, so Calculate gets a copy, and the stream is built from that same
        // copy and its totals.
        TSaleLines lines = c.lines;
        const TTotals t = Calculate(lines, c.discounts);
        const stream::FaturaStream s = BuildSaleStream(lines, t, document());
        const stream::TFaturaBaslik& h = s.Baslik;
        EXPECT_EQ(h.ISKONTOTIP, 1);
        EXPECT_NEAR(h.TUTARI, c.tutari, 1e-9);
        EXPECT_NEAR(h.ALTISKONTO1Y, c.alt1Y, 1e-9);
        EXPECT_NEAR(h.ALTISKONTO2Y, c.alt2Y, 1e-9);
        EXPECT_NEAR(h.ALTISKONTO1, c.alt1, 1e-9);
        EXPECT_NEAR(h.SATIRISKONTOSU, c.satirIskontosu, 1e-9);
        double readBack = 0, lineDiscounts = 0;
        for (const stream::TFaturaHareket& r : s.Hareketler) {
            // The header's rates apply one after the other to the net only. KDVTUTARI is added as
            // it stands, because it is already the VAT on the discounted amount.
            readBack
                += (r.MIKTARI * r.FIYATI - r.ISKONTOTOPLAMI) * (1 - h.ALTISKONTO1Y / 100) * (1 - h.ALTISKONTO2Y / 100)
                + r.KDVTUTARI;
            lineDiscounts += r.ISKONTOTOPLAMI;
        }
        // Looser than the other checks: the rates are kept to four decimals, so 10/118 becomes
        // 8.4746 percent and the sum read back is off by a few hundred-thousandths.
        EXPECT_NEAR(readBack, h.TUTARI, 1e-4);
        EXPECT_NEAR(lineDiscounts, h.SATIRISKONTOSU, 1e-9);
    }
}

TEST(SaleStreams, CollectionOfAPaymentSplit)
{
    TOdeme o;
    o.Nakit = 20;
    o.Diger = 5;
    o.DigerAciklama = QStringLiteral("Yemek Kartı");
    // The sum of the two card slots that have a bank, 20 and 30. The 7 without a bank is in
    // neither this nor the total of 75.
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
    // Cash, other and two cards. The slot without a bank is not counted.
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
    // Three lists read by the same index: cash first, then other, then the cards in slot order.
    const int islem[] = { stream::islemNakit, stream::islemDiger, stream::islemKart, stream::islemKart };
    const double tutar[] = { 20, 5, 20, 30 };
    // SIRANO is not the position plus one: the card entries have 4 and 5, no entry here has 3, and
    // the second row of Visalar has 6.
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
    // Index 1 is the third slot, since the skipped one leaves no gap in Visalar.
    EXPECT_EQ(c.Visalar.at(1).BANKA, 9);
    EXPECT_EQ(c.Visalar.at(1).TUTARI, 30);
    EXPECT_EQ(c.Visalar.at(1).TAKSITSAYISI, 1);
    EXPECT_EQ(c.Visalar.at(1).SIRANO, 6);
    EXPECT_EQ(DaysToDateTime(c.Visalar.at(1).ISLEMTARIHI), QDateTime(kNow.date(), QTime(0, 0)));

    // Cash alone: parts of the payment left at their defaults must produce no movement and no card
    // row.
    TOdeme cash;
    cash.Nakit = 12.5;
    const stream::CariGirisStream only = BuildPaymentStream(cash, doc);
    EXPECT_EQ(only.Baslik.HAREKETSAYISI, 1);
    ASSERT_EQ(only.Detaylar.size(), 1);
    EXPECT_TRUE(only.Visalar.isEmpty());
}

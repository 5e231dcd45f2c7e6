#include "SaleStreams.h"

#include "TillMath.h"
#include "data/Helpers.h"

#include <QtMath>

namespace vz {

namespace {

QString withoutQuotes(QString text)
{
    return text.remove(QLatin1Char('\''));
}

double dayOf(const QDateTime& now)
{
    return DateTimeToDays(QDateTime(now.date(), QTime(0, 0)));
}

} // namespace

namespace {

// A number as the posting writes it into a four-decimal column.
long double stored(long double x)
{
    return RoundHalfAway(x, 4);
}

// What a posted line comes to, read back the way the back office's lists read it: its net amount after
// its own discount, the document's percentages taken from it, and its VAT.
struct TPostedLine
{
    long double Miktari = 0;
    long double Fiyati = 0;
    long double Iskonto = 0; // the line's own discount, without VAT
    long double Net = 0; // after every discount, without VAT
};

TPostedLine postedLine(const TSaleLine& l, long double alt1Y, long double alt2Y)
{
    TPostedLine p;
    p.Miktari = stored(l.MIKTARI);
    p.Fiyati = stored(l.FIYATI);
    if (l.HasIskonto && l.ISKONTO > 0)
        p.Iskonto = stored(p.Miktari * p.Fiyati * l.ISKONTO / 100);
    p.Net = (p.Miktari * p.Fiyati - p.Iskonto) * (1 - alt1Y / 100) * (1 - alt2Y / 100);
    return p;
}

} // namespace

stream::FaturaStream BuildSaleStream(const TSaleLines& lines, const TTotals& totals, const TSaleDocument& doc)
{
    stream::FaturaStream s;
    stream::TFaturaBaslik& h = s.Baslik;
    h.CARIID = doc.CariID;
    // The document keeps what the customer paid and the VAT a receipt shows, both to the kuruş.
    h.TUTARI = static_cast<double>(totals.IskT);
    h.CARIDOVIZTUTARI = h.TUTARI;
    h.BELGENO = withoutQuotes(doc.BelgeNo);
    h.ACIKLAMA = doc.BelgeNotu;
    h.TARIH = dayOf(doc.Now);
    h.VADE = h.TARIH;
    const long double alt1Y = stored(totals.AltIskonto1Y);
    const long double alt2Y = stored(totals.AltIskonto2Y);

    QVector<TPostedLine> posted;
    long double afterLines = 0; // net after the line discounts
    long double lineDiscounts = 0;
    for (const TSaleLine& l : lines) {
        posted << postedLine(l, alt1Y, alt2Y);
        afterLines += posted.last().Miktari * posted.last().Fiyati - posted.last().Iskonto;
        lineDiscounts += posted.last().Iskonto;
    }
    if (totals.IskontoToplami > 0.00001L && (alt1Y > 0 || alt2Y > 0)) {
        // The back office keeps the document discount as percentages of the lines' net amounts and as the
        // amounts those percentages take.
        h.ISKONTOTIP = 1;
        h.ALTISKONTO1Y = static_cast<double>(alt1Y);
        h.ALTISKONTO2Y = static_cast<double>(alt2Y);
        h.ALTISKONTO1 = static_cast<double>(stored(afterLines * alt1Y / 100));
        h.ALTISKONTO2 = static_cast<double>(stored(afterLines * (1 - alt1Y / 100) * alt2Y / 100));
    }
    h.SATIRISKONTOSU = static_cast<double>(stored(lineDiscounts));
    h.OZELKOD5 = QString::number(doc.SiraNo);
    h.DOVIZID = 0;
    h.KUR = 1.0;
    h.DEPOID = doc.Depo;
    h.PERSONELID = doc.PersonelID;
    h.KDV = static_cast<double>(totals.KDVTutari);
    h.AY = doc.Now.date().month();
    h.YIL = doc.Now.date().year();
    h.DELETED = 0;
    h.KAYITTARIHI = DateTimeToDays(doc.Now);

    // Each line's amount with VAT after every discount; the kuruş the total was rounded by goes to the
    // largest line, so the lines add up to the document's total. A line's VAT is what is left of its
    // amount after its net as posted: the lines read back add up to what was paid.
    const long double docFactor = totals.AltIskonto1Y > 0 || totals.AltIskonto2Y > 0
        ? (1 - totals.AltIskonto1Y / 100) * (1 - totals.AltIskonto2Y / 100)
        : 1;
    QVector<long double> amounts;
    long double sum = 0;
    int largest = -1;
    for (int i = 0; i < lines.size(); ++i) {
        amounts << lines.at(i).KDVDAHILTUTARI * docFactor;
        sum += amounts.last();
        if (largest < 0 || qAbs(amounts.last()) > qAbs(amounts.at(largest)))
            largest = i;
    }
    if (largest >= 0)
        amounts[largest] += totals.IskT - sum;

    for (int i = 0; i < lines.size(); ++i) {
        const TSaleLine& l = lines.at(i);
        stream::TFaturaHareket r;
        r.STOKID = l.STOKID;
        r.BIRIMID = l.BIRIMID;
        r.MIKTARI = static_cast<double>(l.MIKTARI);
        r.KDV = l.KDV;
        r.KDVTUTARI = static_cast<double>(stored(amounts.at(i) - posted.at(i).Net));
        r.FIYATI = static_cast<double>(l.FIYATI);
        if (l.ISKONTO > 0)
            r.ISKONTO1 = static_cast<double>(l.ISKONTO);
        r.ISKONTOTOPLAMI = static_cast<double>(posted.at(i).Iskonto);
        r.DOVIZID = 0;
        r.KUR = 1.0;
        r.SIRANO = i;
        r.DEPOID = doc.Depo;
        r.PERSONEL = doc.PersonelID;
        r.RENKID = l.RENKID;
        r.BEDENID = l.BEDENID;
        s.Hareketler << r;
    }
    return s;
}

stream::CariGirisStream BuildPaymentStream(const TOdeme& O, const TPaymentDocument& doc)
{
    stream::CariGirisStream c;
    const double today = dayOf(doc.Now);
    const double now = DateTimeToDays(doc.Now);
    const int count = (O.Nakit > 0 ? 1 : 0) + (O.VISA > 0 ? O.VISASayisi : 0) + (O.Diger > 0 ? 1 : 0);

    stream::TCariGirisBaslik& h = c.Baslik;
    h.HAREKETSAYISI = count;
    h.ACIKLAMA = QStringLiteral("KVR TERVO");
    h.OZELKOD1 = QStringLiteral("KVR TERVO");
    h.BELGENO = withoutQuotes(doc.BelgeNo);
    h.TARIH = today;
    h.CARIID = doc.CariID;
    h.PERSONELID = doc.PersonelID;
    h.DOVIZID = 0;
    h.KUR = 1.0;
    h.TUTARI = static_cast<double>(O.Nakit + O.VISA + O.Diger);
    h.CARIDOVIZTUTARI = h.TUTARI;
    h.KAYITTARIHI = now;
    h.YIL = doc.Now.date().year();
    h.AY = doc.Now.date().month();
    h.KASA = doc.Kasa;

    auto detail = [&](double amount, int sira, int islem, const QString& aciklama) {
        stream::TCariGirisDetay d;
        d.VADE = today;
        d.TUTAR = amount;
        d.DOVIZID = 0;
        d.KUR = 1.0;
        d.SIRANO = sira;
        d.ISLEM = islem;
        d.ACIKLAMA = aciklama;
        c.Detaylar << d;
    };
    if (O.Nakit > 0)
        detail(static_cast<double>(O.Nakit), 1, stream::islemNakit, QString());
    if (O.Diger > 0)
        detail(static_cast<double>(O.Diger), 2, stream::islemDiger, O.DigerAciklama);
    int sira = count;
    QList<TOdemeKart> cards;
    for (const TOdemeKart& card : O.FVISA) {
        if (CardLineInUse(card)) {
            detail(static_cast<double>(card.Tutar), sira++, stream::islemKart, QString());
            cards << card;
        }
    }
    for (const TOdemeKart& card : cards) {
        stream::TVisaGiris v;
        v.BANKA = card.BankaID;
        v.SONKULLANMATARIHI = today;
        v.ISLEMTARIHI = today;
        v.TUTARI = static_cast<double>(card.Tutar);
        v.TAKSITSAYISI = 1;
        v.KAYITTARIHI = now;
        v.SIRANO = sira;
        c.Visalar << v;
    }
    return c;
}

} // namespace vz

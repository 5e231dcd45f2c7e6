#include "SaleStreams.h"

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

stream::FaturaStream BuildSaleStream(const TSaleLines& lines, const TTotals& totals, const TSaleDocument& doc)
{
    stream::FaturaStream s;
    stream::TFaturaBaslik& h = s.Baslik;
    h.CARIID = doc.CariID;
    h.TUTARI = static_cast<double>(totals.FaturaTutari + totals.KDVTutari);
    h.CARIDOVIZTUTARI = h.TUTARI;
    h.BELGENO = withoutQuotes(doc.BelgeNo);
    h.ACIKLAMA = doc.BelgeNotu;
    h.TARIH = dayOf(doc.Now);
    h.VADE = h.TARIH;
    if (totals.IskontoToplami > 0.00001L) {
        // The back office keeps the document discount without VAT, at the sale's average VAT rate. A sale
        // discounted to nothing has no net total to take a rate from: its discount is all of it.
        const bool wholeSale = qAbs(totals.FaturaTutari) < 0.00001L;
        const float a = wholeSale ? 0.0f : static_cast<float>(totals.KDVTutari * 100 / totals.FaturaTutari);
        const float d = static_cast<float>(totals.IskontoToplami / ((100 + static_cast<long double>(a)) / 100));
        h.ISKONTOTIP = 1;
        h.ALTISKONTO1 = d;
        h.ALTISKONTO1Y = static_cast<double>(static_cast<long double>(d) * 100 / (totals.FaturaTutari + d));
    }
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

    for (int i = 0; i < lines.size(); ++i) {
        const TSaleLine& l = lines.at(i);
        stream::TFaturaHareket r;
        r.STOKID = l.STOKID;
        r.BIRIMID = l.BIRIMID;
        r.MIKTARI = static_cast<double>(l.MIKTARI);
        r.KDV = l.KDV;
        r.KDVTUTARI = static_cast<double>(l.KDVTUTARI);
        r.FIYATI = static_cast<double>(l.FIYATI);
        if (l.ISKONTO > 0)
            r.ISKONTO1 = static_cast<double>(l.ISKONTO);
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

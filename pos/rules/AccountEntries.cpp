/*
 * Turns what the cashier enters for money outside a sale into the records the back office reads.
 * Typed text becomes an amount, the amounts become a collection stream with a header, details and
 * a card record, and a cash-box entry becomes one encoded record. Amounts are rounded to the kuruş
 * before they are written. The cash-box scratch table is built here as well, and the same table
 * object then supplies the texts for opening and closing the window.
 */
#include "AccountEntries.h"

#include "TillMath.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/TableModel.h"
#include "data/WorkingTables.h"

#include <QtEndian>

namespace vz {

bool TryReadAmount(const QString& text, long double& value)
{
    // The separators are counted before any conversion: "1.250,50" has two and is refused, while
    // "1.250" has one and reads as 1.25. On these early refusals `value` keeps what the caller put
    // there.
    QString t = text.trimmed();
    const int commas = t.count(QLatin1Char(','));
    const int dots = t.count(QLatin1Char('.'));
    if (commas + dots > 1)
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty() || !IsNumeric(t))
        return false;
    return TryStrToFloat(t, value, FixedFormat());
}

long double AmountOrZero(const QString& text)
{
    long double value = 0;
    return TryReadAmount(text, value) ? value : 0;
}

stream::CariGirisStream OdemeAlStream(const TOdemeAlGirdisi& g)
{
    const QDateTime bugun(g.Zaman.date(), QTime(0, 0));
    const double gun = DateTimeToDays(bugun);
    const double simdi = DateTimeToDays(g.Zaman);
    // Money is kept to the kuruş: a typed 12,505 is the 12,51 the receipt and the drawer know.
    const double nakit = static_cast<double>(RoundToKurus(g.Nakit));
    const double visa = static_cast<double>(RoundToKurus(g.Visa));
    // Counted after rounding, so a cash amount of 0.004 becomes 0 and yields neither a count nor a
    // detail. HAREKETSAYISI thus equals the number of entries in Detaylar.
    const int n = (nakit > 0 ? 1 : 0) + (visa > 0 ? 1 : 0);

    stream::CariGirisStream c;
    stream::TCariGirisBaslik& h = c.Baslik;
    h.HAREKETSAYISI = n;
    h.ACIKLAMA = g.Aciklama;
    h.BELGENO = QString(g.BelgeNo).remove(QLatin1Char('\''));
    h.TARIH = gun;
    h.CARIID = g.CariID;
    h.PERSONELID = g.Personel;
    h.DOVIZID = 0;
    h.KUR = 1;
    h.TUTARI = nakit + visa;
    h.CARIDOVIZTUTARI = nakit + visa;
    h.OZELKOD1 = QStringLiteral("KVR TERVO");
    h.KAYITTARIHI = simdi;
    h.YIL = g.Zaman.date().year();
    h.AY = g.Zaman.date().month();
    h.KASA = g.Kasa;

    auto detail = [&](double tutar, int siraNo, qint32 islem) {
        stream::TCariGirisDetay d;
        d.VADE = gun;
        d.TUTAR = tutar;
        d.DOVIZID = 0;
        d.KUR = 1;
        d.SIRANO = siraNo;
        d.ISLEM = islem;
        c.Detaylar << d;
    };
    if (nakit > 0)
        detail(nakit, 1, stream::islemNakit);
    if (visa > 0) {
        // The card comes last: n is 2 beside cash and 1 alone. The card record below carries the
        // same SIRANO as this detail.
        detail(visa, n, stream::islemKart);
        stream::TVisaGiris v;
        v.BANKAKODU = g.BankaKodu;
        v.BANKA = 0;
        v.SONKULLANMATARIHI = gun;
        v.ISLEMTARIHI = gun;
        v.TUTARI = visa;
        v.TAKSITSAYISI = 1;
        v.KAYITTARIHI = simdi;
        v.SIRANO = n;
        c.Visalar << v;
    }
    return c;
}

QByteArray KasaIslemRecord(const QDateTime& tarih, int kasa, int islem, const QString& aciklama, double tutar)
{
    stream::TKasaIslem k;
    k.TARIH = DateTimeToDays(tarih);
    k.KASA = kasa;
    k.ISLEM = islem;
    k.PARABIRIMI = 0;
    k.TUTAR = static_cast<double>(RoundToKurus(tutar));
    QByteArray bytes = stream::encodeRecord(k);

    // The slot holds 64 units and a closing zero; the shared converter would drop a text of 64 units.
    constexpr int kUnits = 64;
    int count = qMin<int>(aciklama.size(), kUnits);
    // When the last unit kept opens a surrogate pair, its second half lies beyond the cut, so 63
    // units are written instead of 64.
    if (count < aciklama.size() && count > 0 && aciklama.at(count - 1).isHighSurrogate())
        --count;
    // The description is written straight into the encoded bytes, two little-endian bytes per
    // unit, at the offset of field index 4. A change in the field order of TKasaIslem must change
    // this index too.
    char* slot = bytes.data() + stream::offsetOf(stream::RecordLayout<stream::TKasaIslem>::Fields, 4);
    for (int i = 0; i < count; ++i)
        qToLittleEndian<quint16>(aciklama.at(i).unicode(), slot + i * 2);
    return bytes;
}

std::unique_ptr<TBaseTable> KasaIslemScratchTable(int serverType)
{
    return workingtables::CashBoxBuilder(serverType == 2);
}

QString KasaIslemOpenText(const TBaseTable& table)
{
    if (table.FServerType == ssFirebird)
        return QStringLiteral("DELETE FROM ") + table.FullTableName();
    return table.Text();
}

QString KasaIslemCloseText(const TBaseTable& table)
{
    if (table.FServerType == ssFirebird)
        return QStringLiteral("DELETE FROM ") + table.FullTableName();
    return table.DropTableText();
}

} // namespace vz

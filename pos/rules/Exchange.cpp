/*
 * Exchanges returned goods for new ones: two lists are filled by scanning, and the customer pays
 * the difference. A scan is split into quantity and code, looked up through the data module and
 * merged into its list, whose totals are then recalculated. Saving checks the two totals, asks for
 * payment if the sale is worth more, and posts the return, the sale and any collection in one
 * transaction. The slip is printed only after the commit. Both lists receive the same customer,
 * till and staff values just before posting, because their streams are built from those fields.
 */
#include "Exchange.h"

#include <QMap>

#include "SaleClosing.h"
#include "TillDb.h"
#include "TillMath.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/UniversalDataMod.h"

#include <QBuffer>
#include <QFileInfo>

namespace vz {

namespace {

QString withoutQuotes(QString text)
{
    return text.remove(QLatin1Char('\''));
}

// Midnight of the given moment, for the document and due dates; the registration time keeps the
// time of day.
double dayOf(const QDateTime& now)
{
    return DateTimeToDays(QDateTime(now.date(), QTime(0, 0)));
}

long double value(const QVariantMap& row, const char* name)
{
    return static_cast<long double>(row.value(QLatin1String(name)).toDouble());
}

} // namespace

TExchangeScan ParseExchangeScan(const QString& text)
{
    TExchangeScan scan;
    // Blank input is invalid but carries no error text, so Scan returns false without showing a
    // message.
    if (text.trimmed().isEmpty())
        return scan;
    scan.Valid = true;
    const int p = QuantityMarkAt(text);
    if (p < 0) {
        scan.Code = text;
        return scan;
    }
    const QString prefix = text.left(p);
    long double quantity = 1;
    // A prefix that is not a number is dropped, and only the text after the mark is used as the
    // code, with the quantity left at its default.
    if (IsNumeric(prefix) && TryStrToFloat(prefix, quantity, FixedFormat())) {
        // A line of nothing or of minus some would turn the side it stands on the other way round.
        if (!ValidQuantity(quantity)) {
            scan.Valid = false;
            scan.Error
                = QStringLiteral("\"%1\" geçerli bir miktar değil.\r\nMiktar 0'dan büyük ve en çok %2 olmalıdır.")
                      .arg(prefix)
                      .arg(static_cast<double>(kMaxMiktar), 0, 'f', 0);
            return scan;
        }
        scan.Quantity = quantity;
    }
    scan.Code = text.mid(p + 1);
    // A mark at the very end leaves no code, and the code then becomes "1".
    if (scan.Code.isEmpty())
        scan.Code = QStringLiteral("1");
    return scan;
}

TExchangeList::TExchangeList(TvzUniversalDataMod* module, TTillDb& db, int depo)
    : FModule(module)
    , FDb(db)
    , FDepo(depo)
{
}

bool TExchangeList::Scan(const QString& text)
{
    const TExchangeScan scan = ParseExchangeScan(text);
    if (!scan.Valid) {
        if (!scan.Error.isEmpty() && Error)
            Error(QStringLiteral("Hatalı Giriş"), scan.Error);
        return false;
    }
    int stok = 0;
    // The look-up gets the scanned quantity in q, and AddLine uses q as it stands after the call.
    // A result not above 0 adds no line.
    double q = static_cast<double>(scan.Quantity);
    const int birim = FModule->FindBirimKartNo(scan.Code, stok, q);
    return birim > 0 && AddLine(birim, stok, q);
}

long double TExchangeList::netPrice(const QVariantMap& row)
{
    long double p = value(row, "FIYATI");
    // Prices flagged as including VAT are brought back to net: 118 at a rate of 18 gives 118 /
    // 1.18 = 100.
    if (row.value(QStringLiteral("KDVDAHIL")).toInt() == 1)
        p = p / ((value(row, "KDV") + 100) / 100);
    return p;
}

bool TExchangeList::AddLine(int birim, int stok, long double q)
{
    if (birim <= 0)
        return false;
    // The price is read again on every scan, also for goods already in the list. No row found
    // means nothing is added and the totals stay as they were.
    const QList<QVariantMap> rows = FDb.rows(FModule->FindTERVOStokSQL(birim, stok, FDepo));
    if (rows.isEmpty())
        return false;
    const QVariantMap& row = rows.first();
    const long double p = netPrice(row);
    auto found = std::find_if(
        FLines.begin(), FLines.end(), [&](const TExchangeLine& l) { return l.BIRIMID == birim && l.STOKID == stok; });
    if (found != FLines.end()) {
        TExchangeLine& l = *found;
        l.MIKTARI += q;
        // The newly read price applies to the whole merged quantity: 2 pieces at 10 followed by 1
        // at 12 become 3 pieces at 12.
        l.FIYATI = p;
        l.KDVDAHILFIYATI = RoundToDigits(4, p * (l.KDV + 100) / 100);
        l.TUTARI = RoundToDigits(4, p * l.MIKTARI);
        l.KDVTUTARI = RoundToDigits(4, static_cast<long double>(l.KDV) / 100 * l.TUTARI);
        l.KDVDAHILTUTARI = RoundToDigits(4, l.KDVTUTARI + l.TUTARI);
    } else {
        TExchangeLine l;
        // Neither Delete nor Clear turns the counter back, so an ID is not given out twice by the
        // same list.
        l.ID = FNextID++;
        l.STOKID = row.value(QStringLiteral("STOKKARTNO")).toInt();
        l.BIRIMID = row.value(QStringLiteral("BIRIMKARTNO")).toInt();
        l.CINSI = row.value(QStringLiteral("CINSI")).toString();
        l.BIRIMADI = row.value(QStringLiteral("BIRIMADI")).toString();
        l.KDV = row.value(QStringLiteral("KDV")).toInt();
        l.FIYATI = p;
        l.KDVDAHILFIYATI = RoundToDigits(4, p * (l.KDV + 100) / 100);
        // The VAT amounts set in this branch hold only until Calculate below, which works them out
        // again from the gross price. TUTARI is not touched there, so it keeps the value given
        // here until the line is merged.
        l.TUTARI = q * p;
        l.MIKTARI = q;
        l.KDVTUTARI = q * RoundToDigits(4, p * l.KDV / 100);
        l.KDVDAHILTUTARI = RoundToDigits(4, l.KDVTUTARI + l.TUTARI);
        l.DEPOADET = value(row, "DEPO");
        l.CARPAN = value(row, "CARPAN");
        l.NETFIYATI = l.FIYATI;
        FLines << l;
    }
    Calculate();
    return true;
}

void TExchangeList::Delete(int index)
{
    if (index < 0 || index >= FLines.size())
        return;
    FLines.removeAt(index);
    // Recalculating after a removal also reports the new total through OnTutarChange.
    Calculate();
}

void TExchangeList::Clear()
{
    FLines.clear();
    Calculate();
}

long double TExchangeList::Calculate()
{
    // As a sale: each line's amount with VAT to the kuruş, the total their sum, the VAT each rate's VAT to the
    // kuruş, so what the customer gets back or pays is the kuruş the window shows.
    FFaturaTutari = 0;
    FKDVTutari = 0;
    long double gross = 0;
    // Gross amounts are gathered per rate so that VAT is rounded once for each rate. Two lines of
    // 10.00 at 18 give 20 * 18 / 118 = 3.05, whereas rounding each line's 1.5254 to 1.53 would
    // give 3.06.
    QMap<int, long double> grossByRate;
    for (TExchangeLine& l : FLines) {
        l.NETFIYATI = l.FIYATI;
        l.KDVDAHILTUTARI = RoundToKurus(l.KDVDAHILFIYATI * l.MIKTARI);
        // The VAT is taken out of the gross amount: 3 pieces at 10.00 with a rate of 18 give
        // 30.00, of which 30 * 18 / 118 = 4.5763 is VAT. This line value keeps four decimals; the
        // document's VAT is summed from the rates below.
        l.KDVTUTARI = RoundHalfAway(l.KDVDAHILTUTARI * l.KDV / (100 + l.KDV), 4);
        gross += l.KDVDAHILTUTARI;
        grossByRate[l.KDV] += l.KDVDAHILTUTARI;
    }
    for (auto it = grossByRate.cbegin(); it != grossByRate.cend(); ++it)
        FKDVTutari += RoundToKurus(it.value() * it.key() / (100 + it.key()));
    FKDVTutari = RoundToKurus(FKDVTutari);
    // The net is what remains of the gross after VAT, so the two always add up to the amount
    // shown: 30.00 - 4.58 = 25.42.
    FFaturaTutari = RoundToKurus(gross - FKDVTutari);
    if (OnTutarChange)
        OnTutarChange(gross);
    return gross;
}

stream::FaturaStream TExchangeList::FaturaStream(const QString& belgeNo, int siraNo, const QDateTime& now)
{
    // The header takes its amounts from the members that Calculate sets, so it has to run before
    // they are read.
    Calculate();
    stream::FaturaStream s;
    stream::TFaturaBaslik& h = s.Baslik;
    h.CARIID = FCariID;
    h.TUTARI = static_cast<double>(FFaturaTutari + FKDVTutari);
    h.CARIDOVIZTUTARI = h.TUTARI;
    h.BELGENO = withoutQuotes(belgeNo);
    h.ACIKLAMA = QStringLiteral("KVR TERVO");
    h.OZELKOD1 = FOzelKod;
    h.TARIH = dayOf(now);
    h.VADE = h.TARIH;
    h.DOVIZID = 0;
    h.KUR = 1.0;
    h.DEPOID = FDepo;
    h.PERSONELID = PersonelID;
    h.KDV = static_cast<double>(FKDVTutari);
    h.AY = now.date().month();
    h.YIL = now.date().year();
    h.DELETED = 0;
    h.KAYITTARIHI = DateTimeToDays(now);
    // Save's two documents carry the same siraNo here, which ties the return to its sale.
    h.OZELKOD5 = QString::number(siraNo);
    for (int i = 0; i < FLines.size(); ++i) {
        const TExchangeLine& l = FLines.at(i);
        stream::TFaturaHareket r;
        r.STOKID = l.STOKID;
        r.BIRIMID = l.BIRIMID;
        r.MIKTARI = static_cast<double>(l.MIKTARI);
        // For 2 pieces at a net price of 8.4746 and a gross amount of 20.00, the net is 16.9492,
        // which leaves 3.0508 as the VAT below.
        r.KDV = l.KDV;
        // The line's VAT is what is left of its amount after its net as posted (four decimals each), so the
        // lines read back to the document's total.
        r.KDVTUTARI = static_cast<double>(
            RoundHalfAway(l.KDVDAHILTUTARI - RoundHalfAway(l.MIKTARI, 4) * RoundHalfAway(l.FIYATI, 4), 4));
        r.FIYATI = static_cast<double>(l.FIYATI);
        r.DOVIZID = 0;
        r.KUR = 1.0;
        r.SIRANO = i;
        r.DEPOID = FDepo;
        r.PERSONEL = PersonelID;
        s.Hareketler << r;
    }
    return s;
}

stream::CariGirisStream TExchangeList::TahsilatStream(
    const TOdeme& O, const QString& belgeNo, const QDateTime& now) const
{
    stream::CariGirisStream c;
    const double today = dayOf(now);
    // Counts the parts above 0, the same test that decides below whether a detail is written, so
    // HAREKETSAYISI matches the number of details.
    const int n = (O.Nakit > 0 ? 1 : 0) + (O.VISA > 0 ? 1 : 0) + (O.Diger > 0 ? 1 : 0);
    stream::TCariGirisBaslik& h = c.Baslik;
    h.HAREKETSAYISI = n;
    h.CARIID = FCariID;
    h.ACIKLAMA = QStringLiteral("KVR TERVO");
    h.OZELKOD1 = FOzelKod;
    h.BELGENO = withoutQuotes(belgeNo);
    h.KASA = FKasa;
    h.TARIH = today;
    h.PERSONELID = PersonelID;
    h.DOVIZID = 0;
    h.KUR = 1.0;
    // The amounts are used as the payment gives them; unlike the invoice totals, they are not
    // rounded here.
    h.TUTARI = static_cast<double>(O.Nakit + O.VISA + O.Diger);
    h.CARIDOVIZTUTARI = h.TUTARI;
    h.KAYITTARIHI = DateTimeToDays(now);
    h.YIL = now.date().year();
    h.AY = now.date().month();

    auto detail = [&](long double amount, int sira, int islem, const QString& aciklama) {
        stream::TCariGirisDetay d;
        d.VADE = today;
        d.DOVIZID = 0;
        d.KUR = 1.0;
        d.TUTAR = static_cast<double>(amount);
        d.SIRANO = sira;
        d.ISLEM = islem;
        d.ACIKLAMA = aciklama;
        c.Detaylar << d;
    };
    if (O.Nakit > 0)
        detail(O.Nakit, 1, stream::islemNakit, QString());
    if (O.Diger > 0)
        detail(O.Diger, 2, stream::islemDiger, QStringLiteral("KAMPANYA"));
    if (O.VISA > 0) {
        detail(O.VISA, n, stream::islemKart, QString());
        stream::TVisaGiris v;
        v.BANKA = FBanka;
        v.SONKULLANMATARIHI = today;
        v.ISLEMTARIHI = today;
        v.TUTARI = static_cast<double>(O.VISA);
        v.TAKSITSAYISI = 1;
        v.KAYITTARIHI = DateTimeToDays(now);
        v.SIRANO = n;
        c.Visalar << v;
    }
    return c;
}

long double ExchangeDifference(const TExchangeList& iade, const TExchangeList& satis)
{
    // Above 0 the customer owes money; at 0 the goods balance.
    return satis.Total() - iade.Total();
}

QString ExchangeDifferenceText(long double difference)
{
    // Zero and negative differences both show a dash: with no difference there is nothing to pay,
    // and Save refuses an exchange whose return is worth more.
    if (difference > 0)
        return QStringLiteral("Ödeme: ") + FormatFloat(QStringLiteral("#,#0.#0"), difference) + QStringLiteral(" ₺");
    return QStringLiteral("Ödeme: -");
}

QString NextBelgeNo(const QString& belgeNo)
{
    // Only the digits at the end are counted up, padded to their old width: "A000129" gives
    // "A000130" and "A99" grows to "A100". A number without closing digits gets a 1 appended.
    int start = belgeNo.size();
    while (start > 0 && belgeNo.at(start - 1).isDigit())
        --start;
    const QString digits = belgeNo.mid(start);
    const qint64 next = digits.toLongLong() + 1;
    return belgeNo.left(start) + QStringLiteral("%1").arg(next, digits.size(), 10, QLatin1Char('0'));
}

TExchange::TExchange(TvzUniversalDataMod* module, TTillDb& db, TExchangeList& iade, TExchangeList& satis)
    : FModule(module)
    , FDb(db)
    , FIade(iade)
    , FSatis(satis)
{
}

QDateTime TExchange::now() const
{
    return Now ? Now() : QDateTime::currentDateTime();
}

bool TExchange::Save()
{
    // Both lists are recalculated first, so the checks, the payment window and the posted
    // documents all work from the same totals.
    FIade.Calculate();
    FSatis.Calculate();
    const long double r = FIade.Total();
    if (r < 0.001L) {
        Error(QStringLiteral("Hata"), QStringLiteral("İade Edilecek Ürün Seçilmemiş"));
        return false;
    }
    const long double s = FSatis.Total();
    // A return of 50 against new goods of 40 is refused, since no money is paid out here. Equal
    // totals pass.
    if (r > s) {
        Error(QStringLiteral("Hata"), QStringLiteral("Eksik Ödeme Alınamaz"));
        return false;
    }
    // The split starts at zero and stays so for an even exchange, which skips the payment window
    // and posts no collection.
    TOdeme split {};
    if (s - r > 0.001L) {
        // The walk-in account is whatever card the till named for it (-1, 0 or a real card): it never
        // leaves part of the difference on account.
        const bool all = FCariID <= 0 || FCariID == FPesinCari;
        // No payment window, or one the cashier cancels, ends the save before anything is posted;
        // the lists stay as they are.
        if (!ShowPayment || !ShowPayment(s - r, all, split))
            return false;
    }
    // This must come before post, as both invoice streams and the collection stream read these
    // members.
    for (TExchangeList* list : { &FIade, &FSatis }) {
        list->FOzelKod = OzelKod;
        list->FCariID = FCariID;
        list->FKasa = FKasa;
        list->FBanka = FBanka;
        list->PersonelID = PersonelID;
    }
    // If posting throws, the lines after it do not run: Split keeps its earlier value and no slip
    // is printed.
    post(split);
    Split = split;
    printSlip(split);
    return true;
}

// The return, the sale and the collection are one unit: they commit together or not at all, so a
// failure leaves nothing posted and saving again posts the return only once.
void TExchange::post(const TOdeme& split)
{
    // The clock is read once, so all documents of the exchange share one registration time and
    // cannot fall on different days around midnight.
    const QDateTime moment = now();
    // No other program posts into the database from the numbering to the commit.
    TPostingLock postings(FModule);
    // The two documents would both take the next sale number; the sale takes the one after the return's.
    const QString iadeNo = withoutQuotes(FModule->YeniSatisBelgeNo());
    const QString satisNo = NextBelgeNo(iadeNo);
    const int sira = FModule->siraNo();
    // The streams are encoded before the transaction starts, so a failure while building them
    // needs no rollback.
    const QByteArray iade = stream::writeFaturaStream(FIade.FaturaStream(iadeNo, sira, moment));
    const QByteArray satis = stream::writeFaturaStream(FSatis.FaturaStream(satisNo, sira, moment));
    const bool paid = split.Nakit + split.VISA + split.Diger > 0.0001L;
    QByteArray tahsilat;
    if (paid)
        tahsilat = stream::writeCariGirisStream(
            FSatis.TahsilatStream(split, withoutQuotes(FModule->YeniCariGirisBelgeNo()), moment));

    // Batches queued for later could not be undone with the others: the exchange runs its own now.
    const TExecuteSQL queue = FModule->OnExecuteSQL();
    // The previous handler is put back after the commit as well as after the rollback; otherwise
    // later sales would lose their queue.
    FModule->setOnExecuteSQL(nullptr);
    FDb.begin();
    try {
        // QBuffer takes a non-const pointer, hence the cast; opened read-only, it does not change
        // the bytes.
        QBuffer b1(const_cast<QByteArray*>(&iade));
        b1.open(QIODevice::ReadOnly);
        FModule->ReadFatura(ftSatisIade, b1);
        // The number is copied right after its own posting, because the sale's number is read from
        // the same field next.
        IadeBelgeNo = FModule->FCurrentFaturaBelgeNo;
        QBuffer b2(const_cast<QByteArray*>(&satis));
        b2.open(QIODevice::ReadOnly);
        FModule->ReadFatura(ftSatis, b2);
        SatisBelgeNo = FModule->FCurrentFaturaBelgeNo;
        // Cleared first so that an exchange without payment does not show the collection number of
        // an earlier one.
        TahsilatBelgeNo.clear();
        if (paid) {
            QBuffer b3(&tahsilat);
            b3.open(QIODevice::ReadOnly);
            FModule->ReadCariIslem(1, b3);
            TahsilatBelgeNo = FModule->FCurrentTahsilatBelgeNo;
        }
        FDb.commit();
    } catch (...) {
        // The rollback undoes whatever was already posted, and the exception goes on to the caller
        // so that Save cannot report success.
        FDb.rollback();
        FModule->setOnExecuteSQL(queue);
        throw;
    }
    FModule->setOnExecuteSQL(queue);
}

void TExchange::printSlip(const TOdeme& split)
{
    // Without a design file or a report object the method ends here, so the sale is given no
    // barcode either.
    if (Dizayn.isEmpty() || !QFileInfo::exists(Dizayn) || !Report)
        return;
    // The posted documents are found by the totals they were posted with (net and VAT together);
    // their net totals would find no document, or another one, and mark its barcode.
    const int k = FModule->SonBelgeKartNo(12, static_cast<double>(FSatis.Total()));
    const QString barkod = AddEAN8CheckDigit(FModule->generateFaturaBarkod(BarkodBaslama));
    // The barcode is stored on the sale before the report is loaded, so the document and the slip
    // carry the same code. It stays stored even if loading or printing fails.
    FModule->setFaturaBarkod(k, barkod);
    try {
        if (!Report->LoadReport(Dizayn))
            return;
        Report->SetVariable(QStringLiteral("FATURABARKOD"), barkod);
        Report->SetVariable(QStringLiteral("KARTNO"), k);
        Report->SetVariable(QStringLiteral("SATISKARTNO"), k);
        Report->SetVariable(QStringLiteral("NAKIT"), static_cast<double>(split.Nakit));
        Report->SetVariable(QStringLiteral("VISA"), static_cast<double>(split.VISA));
        Report->SetVariable(
            QStringLiteral("IADEKARTNO"), FModule->SonBelgeKartNo(14, static_cast<double>(FIade.Total())));
        // An even exchange has no collection to look up, so the report gets 0.
        Report->SetVariable(QStringLiteral("ODEMEKARTNO"),
            split.Nakit + split.VISA <= 0.001L
                ? 0
                : FModule->SonBelgeKartNo(9, static_cast<double>(split.Nakit + split.VISA + split.Diger)));
        Report->Print(Printer, PrintPreview);
    } catch (const std::exception& e) {
        if (ShowReportError)
            ShowReportError(QString::fromUtf8(e.what()));
    }
}

} // namespace vz

#include "SaleTotals.h"

#include "TillMath.h"

#include <QMap>
#include <algorithm>

namespace vz {

long double GrossSum(const TSaleLines& lines)
{
    long double g = 0;
    for (const TSaleLine& line : lines)
        g += line.KDVDAHILFIYATI * line.MIKTARI;
    return g;
}

namespace {

// The document discounts on a unit price: the customer's rates when set, else the amount as a rate of
// the gross sum (none when that sum is not above 0).
long double documentDiscounted(long double price, const TDiscounts& d, long double gross)
{
    if (d.Isk1 + d.Isk2 > 0) {
        ApplyPercent(price, d.Isk1);
        ApplyPercent(price, d.Isk2);
    } else if (d.Isk > 0 && gross > 0) {
        ApplyPercent(price, d.Isk * 100 / gross);
    }
    return price;
}

void refreshAmounts(TSaleLine& line)
{
    line.TUTARI = line.FIYATI * line.MIKTARI;
    line.KDVTUTARI = line.KDV / 100.0L * line.TUTARI;
    line.KDVDAHILTUTARI = line.TUTARI + line.KDVTUTARI;
}

} // namespace

long double LineNetPrice(const TSaleLine& line, const TDiscounts& discounts, long double gross)
{
    return documentDiscounted(line.FIYATI, discounts, gross);
}

long double DocumentFactor(const TDiscounts& discounts, long double gross)
{
    return documentDiscounted(1, discounts, gross);
}

long double LineFactor(const TSaleLine& line)
{
    long double f = 1;
    if (line.HasIskonto)
        ApplyPercent(f, line.ISKONTO);
    return f;
}

TTotals Calculate(TSaleLines& lines, const TDiscounts& discounts)
{
    const long double g = GrossSum(lines);
    for (TSaleLine& line : lines) {
        long double p = documentDiscounted(line.FIYATI, discounts, g);
        if (line.HasIskonto)
            ApplyPercent(p, line.ISKONTO);
        line.NETFIYATI = p;
    }

    TTotals t;
    if (discounts.Isk1 + discounts.Isk2 > 0) {
        t.AltIskonto1Y = discounts.Isk1;
        t.AltIskonto2Y = discounts.Isk2;
    } else if (discounts.Isk > 0 && g > 0) {
        t.AltIskonto1Y = discounts.Isk * 100 / g;
    }
    const long double docFactor = DocumentFactor(discounts, g);

    // Every line's amount is what the receipt prints for it; the total is the kuruş of what the lines
    // come to after the document discount, so the screen, the payment and the document read the same.
    long double before = 0; // after the line discounts, before the document discount
    long double after = 0;
    QMap<int, long double> grossByRate; // VAT rate -> its lines' amount after every discount
    QMap<int, int> lastOfRate;
    for (int i = 0; i < lines.size(); ++i) {
        TSaleLine& line = lines[i];
        if (line.HasIskonto && line.ISKONTO > 0)
            t.SatirIskontosu = RoundToDigits(4, t.SatirIskontosu + line.TUTARI * line.ISKONTO / 100);
        line.KDVDAHILTUTARI = RoundToKurus(line.KDVDAHILFIYATI * line.MIKTARI * LineFactor(line));
        before += line.KDVDAHILTUTARI;
        const long double lineAfter = line.KDVDAHILTUTARI * docFactor;
        after += lineAfter;
        grossByRate[line.KDV] += lineAfter;
        lastOfRate[line.KDV] = i;
        line.KDVTUTARI = RoundHalfAway(lineAfter * line.KDV / (100 + line.KDV), 4);
    }
    t.IskT = RoundToKurus(after);
    t.IskontoToplami = std::max(0.0L, RoundToKurus(before - t.IskT));

    // The VAT of each rate to the kuruş, as a receipt's VAT lines show it; the rounding goes to the rate's
    // last line, so the lines add up to it.
    for (auto it = grossByRate.cbegin(); it != grossByRate.cend(); ++it) {
        const int rate = it.key();
        const long double vat = RoundToKurus(it.value() * rate / (100 + rate));
        long double shares = 0;
        for (const TSaleLine& line : lines)
            if (line.KDV == rate)
                shares += line.KDVTUTARI;
        TSaleLine& last = lines[lastOfRate.value(rate)];
        last.KDVTUTARI = RoundHalfAway(last.KDVTUTARI + vat - shares, 4);
        t.KDVTutari += vat;
    }
    t.KDVTutari = RoundToKurus(t.KDVTutari);
    t.FaturaTutari = RoundToKurus(t.IskT - t.KDVTutari);
    return t;
}

namespace SaleLineRules {

void SetQuantity(TSaleLine& line, long double quantity)
{
    line.MIKTARI = quantity;
    refreshAmounts(line);
}

void TypeQuantity(TSaleLine& line, const QString& text)
{
    long double q = TextToAmount(text);
    if (text.trimmed().isEmpty() || q < 1 || text.trimmed().size() > 5)
        q = 1;
    SetQuantity(line, q);
}

void SetGrossPrice(TSaleLine& line, long double gross, const TDiscounts& discounts, long double saleGross)
{
    line.KDVDAHILFIYATI = gross;
    line.FIYATI = gross / ((line.KDV + 100) / 100.0L);
    line.NETFIYATI = LineNetPrice(line, discounts, saleGross);
    refreshAmounts(line);
}

} // namespace SaleLineRules

} // namespace vz

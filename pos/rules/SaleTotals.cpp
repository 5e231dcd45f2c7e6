#include "SaleTotals.h"

#include "TillMath.h"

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

TTotals Calculate(TSaleLines& lines, const TDiscounts& discounts)
{
    long double g = GrossSum(lines);
    for (TSaleLine& line : lines) {
        long double p = documentDiscounted(line.FIYATI, discounts, g);
        if (line.HasIskonto)
            ApplyPercent(p, line.ISKONTO);
        line.NETFIYATI = p;
    }

    TTotals t;
    g = 0;
    long double d = 0; // VAT share of the line discounts
    for (TSaleLine& line : lines) {
        const long double l = RoundToDigits(4, line.NETFIYATI) * line.MIKTARI;
        const long double v = RoundToDigits(4, l * line.KDV / 100);
        line.KDVTUTARI = v;
        t.FaturaTutari += l;
        t.KDVTutari += v;
        if (line.HasIskonto && line.ISKONTO > 0) {
            const long double lineDiscount = line.TUTARI * line.ISKONTO / 100;
            t.SatirIskontosu = RoundToDigits(4, t.SatirIskontosu + lineDiscount);
            d = RoundToDigits(6, d + lineDiscount * line.KDV / 100);
        }
        t.IskT = RoundToDigits(4, t.IskT + v + line.NETFIYATI * line.MIKTARI);
        g = RoundToDigits(4, g + line.KDVDAHILFIYATI * line.MIKTARI);
    }
    t.IskontoToplami = RoundToDigits(4, g - t.IskT - t.SatirIskontosu - d);
    if (t.IskontoToplami < 0.00001L)
        t.IskontoToplami = 0;
    t.IskT = RoundToDigits(4, t.IskT);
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

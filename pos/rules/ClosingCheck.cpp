/*
 * Decides whether a sale may be closed and words the refusal for the cashier. Both checks return
 * an empty text for yes, and both compare rounded cents, so fractions below a cent do not block a
 * sale.
 */
#include "ClosingCheck.h"

#include "TillMath.h"
#include "data/NumberFormat.h"

#include <cmath>

namespace vz {

namespace {

QString money(long double value)
{
    return FormatFloat(QStringLiteral("#,#0.#0"), value) + QStringLiteral(" ₺");
}

// Amounts compared as the cashier and the customer see them: in cents, by the till's rounding rule, as the
// payment window compares them.
long double cents(long double value)
{
    return RoundToDigits(2, value);
}

} // namespace

QString TClosingCheck::TotalRefusal(long double total, const QString& returnKey)
{
    // Finiteness is tested first because a NaN or infinite total has no meaningful cents. A total
    // of -0.004 rounds to 0 and passes; -0.01 is refused.
    if (std::isfinite(total) && cents(total) >= 0)
        return QString();
    QString text = QStringLiteral("Satışın toplamı %1; 0'ın altında bir toplamla satış kapatılamaz.\r\n"
                                  "Eksi fiyatlı ya da eksi miktarlı satırları düzeltin.")
                       .arg(std::isfinite(total) ? money(total) : QStringLiteral("geçersiz"));
    if (!returnKey.isEmpty())
        text += QStringLiteral(" Müşteriden geri alınan ürünler için \"%1\" tuşunu kullanın.").arg(returnKey);
    return text;
}

QString TClosingCheck::PaymentRefusal(long double total, const TOdeme& split, bool mustBePaid)
{
    // Each part is checked before the sum, since 120 in cash and -20 by card would otherwise add
    // up to a plausible 100.
    for (const long double part : { split.Nakit, split.VISA, split.Diger })
        if (!std::isfinite(part) || part < 0)
            return QStringLiteral("Ödeme tutarı geçersiz (%1); ödemeyi yeniden alın.")
                .arg(std::isfinite(part) ? money(part) : QStringLiteral("sayı değil"));
    const long double paid = split.Nakit + split.VISA + split.Diger;
    if (!mustBePaid || cents(paid) >= cents(total))
        return QString();
    // The shortfall is the difference of the rounded sums, so it matches the comparison above:
    // 100.00 against 99.99 reports 0.01 missing.
    return QStringLiteral("Ödeme satışı karşılamıyor: satış %1, alınan ödeme %2, eksik %3.\r\nSatış kaydedilmedi ve "
                          "ekranda duruyor; ödemenin tamamını alıp yeniden kapatın.")
        .arg(money(total), money(paid), money(cents(total) - cents(paid)));
}

} // namespace vz

/*
 * Does the till's arithmetic: rounding, percentages, balance text, quantities typed in front of a
 * code, unit prices and the stock test. No function keeps state that changes a later result. A
 * typed quantity is cut off at QuantityMarkAt, then read and range-checked by ReadQuantityPrefix,
 * for both ParseBarcodeEntry and ListQuantity. LinePrices uses both roundings: RoundToDigits for
 * the prices it derives, RoundHalfAway for a gross price it keeps.
 */
#include "TillMath.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vz {

namespace {

// 10^n as std::pow gives it, looked up: every amount of every recalculation goes through here.
long double powerOfTen(int n)
{
    constexpr int kLow = -24, kHigh = 24;
    // Filled once, at the first call; 10^n sits at index n + 24, and exponents outside -24 to 24
    // go to std::pow.
    static const auto table = [] {
        std::array<long double, kHigh - kLow + 1> t {};
        for (int i = kLow; i <= kHigh; ++i)
            t[static_cast<size_t>(i - kLow)] = std::pow(10.0L, i);
        return t;
    }();
    return n >= kLow && n <= kHigh ? table[static_cast<size_t>(n - kLow)] : std::pow(10.0L, n);
}

} // namespace

long double RoundToDigits(int n, long double x)
{
    long double whole = 0;
    const long double f = std::modf(x, &whole);
    if (f == 0)
        return x;
    const long double scale = powerOfTen(n);
    long double e = 0;
    // With n = 4, 11.363636 gives e = 3636 and an excess of 0.36; 0.36 * 1000 is more than 4, so e
    // becomes 3637 and the result 11.3637.
    const long double sFraction = std::modf(f * scale, &e);
    if (sFraction * powerOfTen(n - 1) > 4)
        e += 1;
    // Raising can fill the fraction up: 2.99996 with n = 4 reaches e = 10000, which carries into
    // the whole part as 3.
    if (e == scale)
        return whole + 1;
    return whole + e / scale;
}

long double RoundHalfAway(long double x, int digits)
{
    digits = std::clamp(digits, 0, 8);
    // Nine decimals hold every stored amount exactly; beyond them a double carries only noise. The
    // rounding itself is done on whole numbers, where a half is a half.
    if (!std::isfinite(x) || std::fabs(x) >= 9e9L)
        return x;
    // The limit of 9e9 above keeps this product within 9e18, which a long long still holds.
    const long long n = std::llround(x * 1e9L);
    const long long unit = static_cast<long long>(powerOfTen(9 - digits));
    long long q = n / unit;
    const long long r = n % unit;
    // 1.005 to 2 decimals: n = 1005000000, unit = 10000000, q = 100, r = 5000000; twice r reaches
    // the unit, so q becomes 101 and the result 1.01.
    if (2 * std::llabs(r) >= unit)
        q += n < 0 ? -1 : 1;
    return static_cast<long double>(q) / powerOfTen(digits);
}

long double RoundToKurus(long double x)
{
    return RoundHalfAway(x, 2);
}

void ApplyPercent(long double& v, long double rate)
{
    if (rate * v != 0)
        v = v - rate * v / 100;
}

QString BakiyeText(long double x)
{
    if (x == 0)
        return FormatFloat(QStringLiteral(",0.00 -"), 0);
    if (x > 0)
        return FormatFloat(QStringLiteral(",0.00 B"), x);
    return FormatFloat(QStringLiteral(",0.00 A"), -x);
}

bool ReadTypedAmount(const QString& text, long double& value)
{
    QString t = text.trimmed();
    // Two separators would mean grouping, so "1.234,5" is refused instead of being read as some
    // other amount.
    if (t.count(QLatin1Char(',')) + t.count(QLatin1Char('.')) > 1)
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return TryStrToFloat(t, value, FixedFormat());
}

long double TextToAmount(const QString& s)
{
    long double value = 0;
    return ReadTypedAmount(s, value) ? value : 0;
}

TBarcodeEntry ParseBarcodeEntry(const QString& text, const QString& returnKey)
{
    TBarcodeEntry entry;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("*"))
        return entry;
    const int p = QuantityMarkAt(text);
    // Without a mark the whole text is the code and the quantity stays 1.
    if (p < 0) {
        entry.Code = text;
        entry.Valid = true;
        return entry;
    }
    const QString prefix = text.left(p);
    long double quantity = 1;
    // A return is the return key's job: the prefix only ever says how many are sold.
    if (!ReadQuantityPrefix(prefix, quantity)) {
        entry.Error = QStringLiteral("\"%1\" geçerli bir miktar değil.\r\nMiktar 0'dan büyük ve en çok %2 olmalıdır "
                                     "(ondalık ayırıcı virgül ya da nokta, ör. 2,5x).")
                          .arg(prefix)
                          .arg(static_cast<double>(kMaxMiktar), 0, 'f', 0);
        // Only a key the cashier can see is named.
        if (!returnKey.isEmpty())
            entry.Error += QStringLiteral("\r\nİade için \"%1\" tuşunu kullanın.").arg(returnKey);
        return entry;
    }
    entry.Quantity = quantity;
    entry.Code = text.mid(p + 1);
    // "3x" has a good quantity but no code: not valid, yet without an Error text.
    entry.Valid = !entry.Code.isEmpty();
    return entry;
}

long double ListQuantity(const QString& box)
{
    if (box.isEmpty())
        return 1;
    static const QString marks = QStringLiteral("xX*.,");
    // Under five characters the text counts as a quantity even without a mark: "12" gives 12,
    // while "12345" is taken for a code and gives 1.
    const bool typed = box.size() < 5 || std::any_of(box.begin(), box.end(), [](QChar c) { return marks.contains(c); });
    if (!typed)
        return 1;
    const int p = QuantityMarkAt(box);
    QString prefix = p < 0 ? box : box.left(p);
    if (prefix.isEmpty())
        prefix = QStringLiteral("1");
    long double quantity = 1;
    return ReadQuantityPrefix(prefix, quantity) ? quantity : 1;
}

int QuantityMarkAt(const QString& text)
{
    // A lower-case "x" wins even when it stands later: "2X5x1" is cut at 3, not at 1.
    int p = text.indexOf(QLatin1Char('x'));
    if (p < 0)
        p = text.indexOf(QLatin1Char('X'));
    if (p < 0)
        p = text.indexOf(QLatin1Char('*'));
    return p;
}

bool ReadQuantityPrefix(const QString& prefix, long double& quantity)
{
    // The till shows amounts with the decimal comma, so the cashier types it too; the dot still reads.
    QString t = prefix;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // "0" is read into `quantity` and only then refused, so callers use the value only after true.
    return IsNumeric(t) && ReadTypedAmount(prefix, quantity) && ValidQuantity(quantity);
}

bool ValidQuantity(long double quantity)
{
    return std::isfinite(quantity) && quantity > 0 && quantity <= kMaxMiktar;
}

TLinePrices LinePrices(long double fiyati, bool kdvDahil, int kdv)
{
    long double p = fiyati;
    if (kdvDahil)
        p = p / ((kdv + 100) / 100.0L);
    TLinePrices prices;
    prices.Net = RoundToDigits(4, p);
    // 12.50 with 10 percent VAT included: Net 11.3637, Gross stays 12.50, UnitVAT 1.1364.
    prices.Gross = kdvDahil ? RoundHalfAway(fiyati, 4) : RoundToDigits(4, prices.Net * (kdv + 100) / 100);
    prices.UnitVAT = RoundToDigits(4, prices.Net * kdv / 100);
    return prices;
}

bool ExceedsStock(long double quantity, long double carpan, long double depo)
{
    // Selling exactly the stock is allowed: 3 units of factor 12 exceed a stock of 35, not one of
    // 36.
    return quantity * carpan > depo;
}

} // namespace vz

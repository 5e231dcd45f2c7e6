#pragma once

#include <QString>

namespace vz {

// The number helpers of the till, shared by its dialogs and report modules.

// Rounds `x` to `n` decimals the way the back office's totals expect: a positive excess beyond the
// n-th decimal raises it only when it is more than 4 * 10^(1-2n); negative values are cut toward zero,
// and with n <= 1 every value is cut toward zero.
long double RoundToDigits(int n, long double x);

// `x` rounded half away from zero to `digits` decimals (0 to 8), the way a printed amount reads: the
// binary noise of a stored double (1.005 held as 1.00499999...) is taken off first.
long double RoundHalfAway(long double x, int digits);
// An amount to the kuruş: what the cashier sees, the customer pays and the documents keep.
long double RoundToKurus(long double x);

// v := v - rate * v / 100, unless rate * v is 0.
void ApplyPercent(long double& v, long double rate);

// A balance as text: "B" for debit, "A" for credit (shown positive), "-" for none.
QString BakiyeText(long double x);

// Reads an amount the cashier typed: an optional sign, digits and one decimal separator, '.' or ','
// (the keypad types '.', a keyboard may type the Turkish ','); no thousands grouping. False when the
// text is not such a number.
bool ReadTypedAmount(const QString& text, long double& value);

// An amount typed by the cashier, read as ReadTypedAmount does; 0 when the text is not a number.
// A comma is a decimal separator here, so "12,5" is never read as 0.
long double TextToAmount(const QString& s);

// What the cashier typed into the barcode box: an optional quantity before the first "x" (else "X",
// else "*") and the code after it.
struct TBarcodeEntry
{
    bool Valid = false; // false: nothing to look up
    long double Quantity = 1;
    QString Code;
    QString Error; // why a quantity prefix was refused, in the cashier's words
};

// The largest quantity one line takes, typed in its cell or as the barcode box's prefix.
constexpr long double kMaxMiktar = 99999;
// Whether `quantity` may stand on a line: a finite number above 0 and at most kMaxMiktar.
bool ValidQuantity(long double quantity);
// Where a quantity typed in front of a code ends: the first "x", else "X", else "*"; -1 without one.
int QuantityMarkAt(const QString& text);
// A quantity typed in front of a code ("," or "." as decimal separator, no grouping) that a line may carry.
bool ReadQuantityPrefix(const QString& prefix, long double& quantity);
// `returnKey`: the caption of the till's return key where the cashier can see it, named in the refusal of a
// prefix that is no quantity to sell; empty when the till shows none.
TBarcodeEntry ParseBarcodeEntry(const QString& text, const QString& returnKey = QString());

// How many of an item chosen from the stock search list are sold, from what waits in the barcode box:
// 1 when the box is empty or holds a longer code without "x", "X", "*", "." or ","; otherwise the text
// before the first "x" (else "X", else "*"), or the whole text, when it is a quantity the barcode box
// would take ("," or "." as decimal separator), and 1 when it is not.
long double ListQuantity(const QString& box);

// Unit prices of a new line from the item's price: net without VAT, gross with VAT and the VAT of
// one unit, each rounded to 4 decimals. A price that includes VAT stays the gross price as it is: the
// shelf's 12,50 is sold for 12,50, not for the net price rounded and raised again (12,5001).
struct TLinePrices
{
    long double Net = 0;
    long double Gross = 0;
    long double UnitVAT = 0;
};
TLinePrices LinePrices(long double fiyati, bool kdvDahil, int kdv);

// Whether `quantity` of a unit with factor `carpan` goes beyond the depot stock `depo`.
bool ExceedsStock(long double quantity, long double carpan, long double depo);

} // namespace vz

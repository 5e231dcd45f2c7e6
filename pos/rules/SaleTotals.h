#pragma once

#include <QString>
#include <QVector>

namespace vz {

// One line of the open sale: a row of the working table TERVOTABLE.
struct TSaleLine
{
    qint64 ID = 0;
    int STOKID = 0;
    int BIRIMID = 0;
    QString CINSI;
    QString BIRIMADI;
    int KDV = 0;
    long double KDVTUTARI = 0;
    long double MIKTARI = 0;
    long double FIYATI = 0;
    long double KDVDAHILFIYATI = 0;
    long double NETFIYATI = 0;
    long double TUTARI = 0;
    long double KDVDAHILTUTARI = 0;
    long double DEPOADET = 0;
    long double CARPAN = 1;
    bool HasIskonto = true; // false: ISKONTO is NULL
    long double ISKONTO = 0;
    QString MODELI;
    int RENKID = -1;
    QString RENK;
    int BEDENID = -1;
    QString BEDEN;
};
using TSaleLines = QVector<TSaleLine>;

// The three discounts of a document: the customer's two cascaded rates in percent and a discount
// amount (VAT included), which counts only while the rates are 0.
struct TDiscounts
{
    long double Isk1 = 0;
    long double Isk2 = 0;
    long double Isk = 0;
};

// The totals of a sale. The total, its VAT, its net and the document discount are amounts to the kuruş:
// the total is what the screen shows and the customer pays, so the document and its payment keep exactly
// that. Line prices keep their four decimals.
struct TTotals
{
    long double IskT = 0; // total to pay, VAT included, after every discount
    long double FaturaTutari = 0; // net total without VAT: IskT - KDVTutari
    long double KDVTutari = 0; // VAT total: per VAT rate, the VAT in that rate's share of IskT
    long double IskontoToplami = 0; // document-level discount, VAT included, never below 0
    long double SatirIskontosu = 0; // sum of the line discounts without VAT
    // The document discount as the back office keeps it: percentages taken one after the other from
    // each line's net amount after its own discount (the customer's two rates, or the amount as a rate).
    long double AltIskonto1Y = 0;
    long double AltIskonto2Y = 0;
};

// Sum over the lines of KDVDAHILFIYATI x MIKTARI.
long double GrossSum(const TSaleLines& lines);

// The net unit price of a line after the document discounts (the line discount is not part of it);
// `gross` is GrossSum of the sale.
long double LineNetPrice(const TSaleLine& line, const TDiscounts& discounts, long double gross);

// The recalculation after every change: stores each line's NETFIYATI (document and line discounts),
// KDVDAHILTUTARI (the line's amount with VAT after its own discount, to the kuruş, as a receipt prints it)
// and KDVTUTARI (the line's share of the VAT after every discount; the lines of one VAT rate add up to
// that rate's VAT exactly), and answers the totals.
TTotals Calculate(TSaleLines& lines, const TDiscounts& discounts);

// The document discount's part of a sale's gross amount: 1 without one.
long double DocumentFactor(const TDiscounts& discounts, long double gross);
// The line's own discount's part of its amount: 1 without one.
long double LineFactor(const TSaleLine& line);

// Line changes. Each keeps TUTARI = FIYATI x MIKTARI and the VAT amounts.
namespace SaleLineRules {
// A quantity set by the program (merge, plus, minus, weighing): kept as it is.
void SetQuantity(TSaleLine& line, long double quantity);
// A quantity the cashier typed into the grid: an empty, below-1 or longer than 5 characters text
// becomes 1.
void TypeQuantity(TSaleLine& line, const QString& text);
// A new unit price with VAT: the price without VAT and the net price follow.
void SetGrossPrice(TSaleLine& line, long double gross, const TDiscounts& discounts, long double saleGross);
} // namespace SaleLineRules

} // namespace vz

#pragma once

#include <QString>

// Pieces of SQL text the look-ups and the exchange streams share (bodies in LOGOLookups.cpp).
namespace vz::logo {

struct TLogoTables
{
    QString Firm; // LG_<f>_
    QString Period; // LG_<f>_<p>_ (or the period's views, LV_<f>_<p>_)
};

// Customers the till lists (alias C): no group cards, active, not the ERP's first (system) card.
extern const QString kCariListed;
// A customer's balance from the join below, rounded to cents.
QString bakiye();
// The customer's (alias C) totals of the period as BAKIYE.
QString bakiyeJoin(const TLogoTables& t);
// Stock on hand of the item (alias Stok) over every depot.
QString onHand(const TLogoTables& t);
// The price of an item unit (aliases Stok, Birim) from the ERP's price list: kind 1 purchase, 2 sale; a
// VAT-inclusive price is brought to its net first; 0 when there is none.
QString price(const TLogoTables& t, int kind, int priority);
// The unit lines (Birim) joined with their items (Stok).
QString unitsOfItems(const TLogoTables& t);
// The barcodes (Barkod) of a unit line of an item.
QString barcodeJoin(const TLogoTables& t);

} // namespace vz::logo

#pragma once

#include "data/Records.h"

#include <QHash>
#include <QString>
#include <functional>

namespace vz {

// What a new item card must be before it is handed to the back office: each text fits the column it is
// written to, as the database declares the column (never cut to fit: a barcode cut short is another
// barcode), the sale price is above 0 (a return goes through its own way) and the VAT rate is a rate.
class TNewStokCheck
{
public:
    // The declared text lengths of a table's columns by upper-case name; none known: no bound.
    using TLengths = std::function<QHash<QString, int>(const QString& table)>;

    // Which entry of the card a refusal is about.
    enum class TField
    {
        None,
        StokKodu,
        Cinsi,
        Barkod,
        BirimAdi,
        Grup,
        AltGrup,
        Kod1, // Kod2 … Kod5 follow
        Kod2,
        Kod3,
        Kod4,
        Kod5,
        SatisFiyati,
        KDV
    };

    struct TRefusal
    {
        TField Field = TField::None;
        QString Text; // in Turkish, for the cashier; empty: the card may be saved
    };

    // `lengths` is asked once per table the card's texts go to.
    static TRefusal Check(const TStokKart& card, const TLengths& lengths);
};

} // namespace vz

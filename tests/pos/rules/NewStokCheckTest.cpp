// A new item card checked without a window: the texts against the columns' declared lengths (the smaller
// of the column and what the back office keeps), the price and the VAT rate.
#include "pos/rules/NewStokCheck.h"

#include <gtest/gtest.h>

using namespace vz;
using F = TNewStokCheck::TField;

namespace {

// A card that passes every check, so when a case changes one field, a refusal can only come from
// that field.
TStokKart goodCard()
{
    TStokKart c;
    c.FStokKodu = "S-1";
    c.FCinsi = "Çay";
    c.FBarkod = "8690001";
    c.FBirimAdi = "ADET";
    c.FSatisFiyati = 12.5L;
    c.FKDV = 20;
    return c;
}

} // namespace

TEST(NewStokCheck, EachTextAgainstItsColumnAsTheDatabaseDeclaresIt)
{
    // A database whose barcode column holds 13 and whose name column holds 200 (the back office keeps 100).
    int asked = 0;
    // Plays the database's answer to "how long are this table's columns". ALTGRUP is not listed,
    // so the sub-group case is refused by the back office's own bound.
    const TNewStokCheck::TLengths lengths = [&](const QString& table) {
        ++asked;
        if (table == "TBLBIRIMLEREX")
            return QHash<QString, int> { { "BARKOD", 13 }, { "BIRIMADI", 16 } };
        return QHash<QString, int> { { "CINSI", 200 }, { "STOKKODU", 50 }, { "KOD3", 10 } };
    };
    // Each case changes one field and names the field that must be refused. The smaller limit
    // wins: the name column holds 200 but 100 are kept, so 100 letters pass and 101 fail, while
    // the barcode stops at its column's 13. The character case is well within the length, so its
    // refusal comes from the code page alone.
    const struct
    {
        const char* what;
        std::function<void(TStokKart&)> change;
        F field;
    } cases[] = {
        { "as typed", [](TStokKart&) {}, F::None },
        { "barcode at the column's length", [](TStokKart& c) { c.FBarkod = QString(13, '1'); }, F::None },
        { "barcode one longer", [](TStokKart& c) { c.FBarkod = QString(14, '1'); }, F::Barkod },
        { "sixty digits", [](TStokKart& c) { c.FBarkod = QString(60, '8'); }, F::Barkod },
        { "name kept by the back office", [](TStokKart& c) { c.FCinsi = QString(100, 'a'); }, F::None },
        { "name beyond what is kept", [](TStokKart& c) { c.FCinsi = QString(101, 'a'); }, F::Cinsi },
        { "special code 3 of a short column", [](TStokKart& c) { c.FKod3 = QString(11, 'k'); }, F::Kod3 },
        { "sub-group beyond what is kept", [](TStokKart& c) { c.FAltGrup = QString(33, 'g'); }, F::AltGrup },
        { "unit beyond its column", [](TStokKart& c) { c.FBirimAdi = QString(17, 'b'); }, F::BirimAdi },
        { "a character the code page lacks", [](TStokKart& c) { c.FCinsi = QString::fromUtf8("Çay \xE2\x98\x95"); },
            F::Cinsi },
        { "price below 0", [](TStokKart& c) { c.FSatisFiyati = -5; }, F::SatisFiyati },
        { "price 0", [](TStokKart& c) { c.FSatisFiyati = 0; }, F::SatisFiyati },
        { "price beyond the column", [](TStokKart& c) { c.FSatisFiyati = 1e15L; }, F::SatisFiyati },
        { "VAT below 0", [](TStokKart& c) { c.FKDV = -1; }, F::KDV },
        { "VAT above 100", [](TStokKart& c) { c.FKDV = 101; }, F::KDV },
        { "VAT 0", [](TStokKart& c) { c.FKDV = 0; }, F::None },
    };
    for (const auto& c : cases) {
        // A fresh card for each case, so that one change doesn't carry over into the next.
        TStokKart card = goodCard();
        c.change(card);
        const TNewStokCheck::TRefusal r = TNewStokCheck::Check(card, lengths);
        EXPECT_EQ(r.Field, c.field) << c.what << ": " << r.Text.toStdString();
        // Text and field must agree: a refusal always has a message, and an accepted card has
        // none.
        EXPECT_EQ(r.Text.isEmpty(), c.field == F::None) << c.what;
    }
    const TNewStokCheck::TRefusal r = TNewStokCheck::Check(
        [] {
            TStokKart c = goodCard();
            c.FBarkod = QString(60, '8');
            return c;
        }(),
        lengths);
    // The message has to give the limit that applied, the column's 13, and also the length that
    // was typed, 60.
    EXPECT_TRUE(r.Text.contains("Barkod en fazla 13 karakter")) << r.Text.toStdString();
    EXPECT_TRUE(r.Text.contains("60")) << r.Text.toStdString();
}

TEST(NewStokCheck, WithoutDeclaredLengthsTheBackOfficeBoundsHold)
{
    TStokKart card = goodCard();
    // With no declared lengths passed, the barcode bound is 40 inclusive: 41 digits are refused
    // and 40 accepted. In the test above the column's 13 was smaller and hid this bound.
    card.FBarkod = QString(41, '1');
    EXPECT_EQ(TNewStokCheck::Check(card, {}).Field, F::Barkod);
    card.FBarkod = QString(40, '1');
    EXPECT_EQ(TNewStokCheck::Check(card, {}).Field, F::None);
}

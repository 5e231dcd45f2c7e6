#pragma once

#include "SaleTable.h"
#include "SaleTotals.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace vz {

class TvzUniversalDataMod;
class TTillDb;

// A refusal or notice for the cashier: instruction line, headline and text of the message box.
struct TTillMessage
{
    QString Instruction;
    QString Headline;
    QString Text;
};

// The customer the sale is rung up for; "PEŞİN" (the cash customer) when none is chosen.
struct TCustomer
{
    int Card = 0;
    QString FirmaAdi = QStringLiteral("PEŞİN");
    QString FirmaKodu = QStringLiteral("PEŞİN");
    QString FirmaUnvani = QStringLiteral("PEŞİN");
    bool HasBakiye = false;
    long double Bakiye = 0;
};

struct TSaleSettings
{
    int Depo = 1;
    int PesinCari = -1; // the cash customer's card
    bool EksiSatis = true; // selling beyond the depot stock allowed
    bool OtoTarti = false; // weigh kilogram items at once ...
    bool TeraziEkrani = false; // ... in the weighing window
    bool SatirBirlestir = true; // merge equal lines
    bool StokKartIndirim = false; // new lines take the item's sales discount
    // Captions of the till's return and clear keys as the cashier sees them, empty where the till shows
    // none: a message names only a key on the screen.
    QString ReturnKey;
    QString ClearKey;
    // The closing keys as the cashier sees them ("Nakit, VİSA veya Kaydet" as designed), named where a
    // sale left on the screen is to be closed again.
    QString CloseKeys = QStringLiteral("Nakit, VİSA veya Kaydet");
    QString PrintKeys = QStringLiteral("Nakit, VİSA veya Kaydet & Yazdır"); // the closing keys that print
    QString SaveKey = QStringLiteral("Kaydet"); // the save key, as shown
};

// The open sale: its lines in the working table, its discounts and totals, and the operations the
// till's keys call. Look-ups go through the back-office module; what the cashier must see or answer
// goes through the hooks, so the rules run without a window.
class TSale
{
public:
    TSale(TvzUniversalDataMod* module, TTillDb& db, bool firebird);

    TSaleSettings Settings;
    TDiscounts Discounts;
    const TTotals& Totals() const { return FTotals; }
    TSaleTable& Table() { return FTable; }
    const TSaleLines& Lines() const { return FTable.Lines(); }

    std::function<void(const TTillMessage&)> ShowMessage;
    std::function<bool(const QString& headline, const QString& text)> AskFor;
    // The weighing window: true with the weight, false when cancelled.
    std::function<bool(long double& weight)> Weigh;
    // The new stock card dialog for a code that was not found: true when a card was added.
    std::function<bool(const QString& code)> NewStock;
    std::function<void()> PlayErrorSound;
    // Called after every recalculation with the line whose shown values changed, or -1 for any.
    std::function<void(int line)> Changed;

    // The barcode box's Enter: answers the index of the line made or changed, or -1.
    int EnterBarcode(const QString& text);
    // The one way an item enters the sale; answers the line's index or -1.
    int AddLine(const QString& code, int birimKartNo, long double quantity, int stokID);

    bool Minus(int index);
    bool Plus(int index);
    // A quantity typed into the grid's cell.
    void TypeQuantity(int index, const QString& text);
    // The quantity and price dialogs: values of 0 or less change nothing.
    bool SetQuantity(int index, long double value);
    bool SetPrice(int index, long double gross);
    // "Sil": refused on the only line; the deletion is logged through the module first.
    bool DeleteLine(int index, int personelID);
    // "Temizle" after the question: logs and clears.
    void ClearWithLog(int personelID);
    void ClearSale();
    // Counts the clearings: a sale is told from the next one by it.
    int Generation() const { return FGeneration; }
    // "İndirim": a discount amount with VAT replaces the customer's rates.
    // Refuses (with a message) an amount below 0 or above the sale's gross; true when applied.
    bool ApplyDocumentDiscount(long double amount);
    void SetCustomerRates(long double isk1, long double isk2);
    // Chooses the customer and takes its two discount rates; the cash customer (card 0 or less) has
    // none. Answers false when the risk check refuses the customer, which leaves everything as it was.
    bool SelectCustomer(int card);
    const TCustomer& Customer() const { return FCustomer; }
    // The customer's risk check (amount 0); none lets every customer through.
    std::function<bool(int card)> RiskCheck;
    // Card sales may use another price group: the module reprices the working table and it is read again.
    void RepriceForCard(bool card, int cardPriceGroup);

    // Recalculates and writes what changed: the whole line `changed` (when given) and the computed
    // columns of the others.
    long double Recalculate(int changed = -1, bool writeChanged = true);

private:
    template <class F> auto inTransaction(F&& step);
    void message(const QString& instruction, const QString& headline, const QString& text);
    void stockMessage();
    void showPending();
    int addLine(const QString& code, int birimKartNo, long double quantity, int stokID);
    int addRow(const QVariantMap& row, int birimKartNo, int stokID, long double quantity);
    int weighAndAdd();

    // A kilogram item waiting for the weighing window.
    static constexpr int kWeighFirst = -2;
    struct TWeighing
    {
        QVariantMap Row;
        int Birim = 0;
        int Stok = 0;
        long double Quantity = 0;
    };
    TWeighing FWeighing;

    TvzUniversalDataMod* FModule;
    TTillDb& FDb;
    TSaleTable FTable;
    TTotals FTotals;
    TCustomer FCustomer;
    int FTxDepth = 0;
    int FGeneration = 0;
    QList<TTillMessage> FPending;
};

} // namespace vz

#pragma once

#include "data/Records.h"

#include <QString>
#include <functional>

namespace vz {

class TvzUniversalDataMod;

// The till's rounding rule for amounts (RoundToDigits of the till's number helpers).
using TRoundRule = long double (*)(int digits, long double value);

// The payment of an amount due split between cash, card lines and one other payment, with the change
// to give back. Values in, values out: the payment window only shows it and forwards its keys.
class TPaymentSplit
{
public:
    enum class TCardResult
    {
        Added,
        Overpaid, // the bill was already overpaid: nothing taken
        NoBank, // no bank chosen: nothing taken
        NoAmount, // not above 0.0001: nothing taken
        LinesFull // all card lines in use: nothing taken
    };

    TPaymentSplit(long double due, TRoundRule round);

    long double Due() const { return FHesapToplami; }
    // The card price group changed the total of the sale.
    void SetDue(long double due) { FHesapToplami = due; }

    long double Cash() const { return FNakit; }
    long double Card() const { return FVISA; }
    long double Other() const { return FDiger; }
    const QString& OtherName() const { return FDigerOdeme; }
    long double Received() const { return FAlinanPara; }
    int BankaID() const { return FBankaID; }
    const std::array<TOdemeKart, OdemeKartSayisi>& CardLines() const { return FVISAArr; }
    bool HasCardLines() const { return CountCardLines(FVISAArr) > 0; }

    long double Paid() const { return FNakit + FVISA + FDiger; }
    // Due minus paid; negative when overpaid.
    long double Remaining() const { return FHesapToplami - Paid(); }
    // What the "remaining" label and the entry show: never below 0.
    long double ShownRemaining() const;
    // The cash handed over beyond the cash the bill takes, never below 0.
    long double Change() const;

    // "Nakit" with an amount typed: all of it is received, as much of it as the bill still needs is
    // cash, the rest is change.
    void TakeCash(long double given);
    // "Nakit" through the amount window: the amount is cash as it stands, neither capped nor received.
    void AddCash(long double amount);
    // "VISA": one card line of `bank` and `amount` (in cents), added to the card total only together
    // with it.
    TCardResult TakeCard(int bank, long double amount);
    // An other-payment kind chosen from the menu ("&" marks dropped).
    void ChooseOther(const QString& name);
    // "... İle Kapat": the other payment takes what cash and cards leave; false when overpaid.
    bool CloseWithOther();
    // The entry's value on leaving it (`hasValue` false when it holds no number): the money handed
    // over for the cash part, typed after the bill was paid. It counts only once nothing remains, so a
    // remaining amount left in the entry is never taken for money given.
    void EntryLeft(bool hasValue, long double given);

    // Whether "Onayla" may close the window: never for an amount due below 0; otherwise without `all`
    // always, else once the paid sum reaches the amount due, both rounded to cents.
    bool CanConfirm(bool all) const;
    // The split as handed back on "Onayla": amounts rounded to cents, the card lines as taken.
    TOdeme Result() const;
    // The change as handed back on "Onayla", rounded to cents.
    long double ResultChange() const;

private:
    TRoundRule FRound;
    long double FHesapToplami = 0;
    long double FNakit = 0;
    long double FNakitAlinan = 0; // the part of FNakit that came out of FAlinanPara
    long double FVISA = 0;
    long double FDiger = 0;
    QString FDigerOdeme;
    long double FAlinanPara = 0;
    long double FVerilen = 0; // typed into the entry after the bill was paid; 0: none
    int FBankaID = 0;
    std::array<TOdemeKart, OdemeKartSayisi> FVISAArr {};
};

// What the payment window asks of the till that opens it. An empty hook falls back as its comment says.
struct TOdemeHost
{
    // The till's question box; a task dialog with "Evet" and "Hayır" when not set.
    std::function<bool(const QString& headline, const QString& text)> AskFor;
    // The till's error box; a task dialog with the instruction "Hata" when not set.
    std::function<void(const QString& headline, const QString& text)> Error;
    // Switches the sale to the card price group (true) or back (false) and answers its new total
    // (the till's VISAFiyatDegistir, then Calculate). Required when card prices are asked for.
    std::function<long double(bool card)> SwitchPriceGroup;
    // The amount window ("ShowMiktar"): true with the value. Cash needs it only with an empty entry.
    std::function<bool(const QString& caption, long double& value)> AskAmount;
    // The bank choice: true with the bank card number; ShowBankaSec over the window's module when not set.
    std::function<bool(TvzUniversalDataMod* module, int& bank)> ChooseBank;
    // The till's amount rounding (RoundToDigits).
    TRoundRule Round = nullptr;
    // Where "DİgerOdemeler.txt" is looked for; the program folder when empty.
    QString ProgramFolder;
};

} // namespace vz

#include "PaymentSplit.h"

#include "data/NumberFormat.h"

#include <algorithm>

namespace vz {

TPaymentSplit::TPaymentSplit(long double due, TRoundRule round)
    : FRound(round)
    , FHesapToplami(due)
{
}

long double TPaymentSplit::ShownRemaining() const
{
    return std::max(0.0L, Remaining());
}

long double TPaymentSplit::Change() const
{
    return std::max({ 0.0L, FAlinanPara - FNakitAlinan, FVerilen - FNakit });
}

void TPaymentSplit::TakeCash(long double given)
{
    // Cash beyond what the bill still needs is change, never a negative cash part.
    const long double applied = std::min(given, ShownRemaining());
    FAlinanPara += given;
    FNakitAlinan += applied;
    FNakit += applied;
    FVerilen = 0;
}

void TPaymentSplit::AddCash(long double amount)
{
    FNakit += amount;
    FVerilen = 0;
}

TPaymentSplit::TCardResult TPaymentSplit::TakeCard(int bank, long double amount)
{
    if (bank <= 0)
        return TCardResult::NoBank;
    // Lines hold cents, so the card total handed back is their exact sum.
    amount = FRound(2, amount);
    if (amount <= 0.0001L)
        return TCardResult::NoAmount;
    if (Remaining() < 0)
        return TCardResult::Overpaid;
    const auto free = std::find_if(FVISAArr.begin(), FVISAArr.end(), CardLineFree);
    if (free == FVISAArr.end())
        return TCardResult::LinesFull;
    *free = TOdemeKart { bank, amount };
    FBankaID = bank;
    FVISA += amount;
    FVerilen = 0;
    return TCardResult::Added;
}

void TPaymentSplit::ChooseOther(const QString& name)
{
    FDigerOdeme = QString(name).remove(QLatin1Char('&'));
}

bool TPaymentSplit::CloseWithOther()
{
    if (Remaining() < 0)
        return false;
    FDiger = FHesapToplami - FNakit - FVISA;
    FVerilen = 0;
    return true;
}

void TPaymentSplit::EntryLeft(bool hasValue, long double given)
{
    FVerilen = hasValue && CanConfirm(true) ? std::max(0.0L, given) : 0;
}

bool TPaymentSplit::CanConfirm(bool all) const
{
    // An amount due below 0 is money to hand out, a return's business: nothing confirms it as a payment.
    if (FRound(2, FHesapToplami) < 0)
        return false;
    return !all || FRound(2, Paid()) >= FRound(2, FHesapToplami);
}

TOdeme TPaymentSplit::Result() const
{
    TOdeme odeme;
    odeme.Nakit = FRound(2, FNakit);
    odeme.VISA = FRound(2, FVISA);
    odeme.Diger = FRound(2, FDiger);
    odeme.DigerAciklama = FDigerOdeme;
    odeme.BankaID = FBankaID;
    odeme.FVISA = FVISAArr;
    odeme.VISASayisi = CountCardLines(FVISAArr);
    return odeme;
}

long double TPaymentSplit::ResultChange() const
{
    return FRound(2, Change());
}

} // namespace vz

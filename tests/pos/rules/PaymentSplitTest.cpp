#include "pos/rules/PaymentSplit.h"
#include "pos/rules/TillMath.h"

#include "pos/rules/TillMath.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <vector>

using vz::TPaymentSplit;

namespace {

struct Step
{
    enum Kind
    {
        Cash,
        AmountWindow,
        Card,
        Other,
        CloseOther,
        Leave,
        LeaveEmpty
    } kind;
    long double amount = 0;
    int bank = 0;
    QString name = {};
};

Step cash(long double x)
{
    return { Step::Cash, x };
}
Step window(long double x)
{
    return { Step::AmountWindow, x };
}
Step card(int bank, long double x)
{
    return { Step::Card, x, bank };
}
Step other(const QString& name)
{
    return { Step::Other, 0, 0, name };
}
Step closeOther()
{
    return { Step::CloseOther };
}
Step leave(long double x)
{
    return { Step::Leave, x };
}

struct SplitCase
{
    const char* name;
    long double due;
    std::vector<Step> steps;
    // expected
    long double cash, card, other, received, change, remaining;
    int cardLines;
    bool confirmWhenAll;
};

void run(TPaymentSplit& split, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Cash:
            split.TakeCash(s.amount);
            break;
        case Step::AmountWindow:
            split.AddCash(s.amount);
            break;
        case Step::Card:
            split.TakeCard(s.bank, s.amount);
            break;
        case Step::Other:
            split.ChooseOther(s.name);
            break;
        case Step::CloseOther:
            split.CloseWithOther();
            break;
        case Step::Leave:
            split.EntryLeft(true, s.amount);
            break;
        case Step::LeaveEmpty:
            split.EntryLeft(false, 0);
            break;
        }
    }
}

class PaymentSplitCases : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(PaymentSplitCases, SplitsTheAmountDue)
{
    const SplitCase& c = GetParam();
    TPaymentSplit split(c.due, vz::RoundToDigits);
    run(split, c.steps);

    const vz::TOdeme odeme = split.Result();
    EXPECT_NEAR(double(odeme.Nakit), double(c.cash), 1e-9);
    EXPECT_NEAR(double(odeme.VISA), double(c.card), 1e-9);
    EXPECT_NEAR(double(odeme.Diger), double(c.other), 1e-9);
    EXPECT_NEAR(double(split.Received()), double(c.received), 1e-9);
    EXPECT_NEAR(double(split.ResultChange()), double(c.change), 1e-9);
    EXPECT_NEAR(double(split.ShownRemaining()), double(c.remaining), 1e-9);
    EXPECT_EQ(odeme.VISASayisi, c.cardLines);
    EXPECT_EQ(split.CanConfirm(true), c.confirmWhenAll);
    EXPECT_TRUE(split.CanConfirm(false));

    // The card lines handed back always add up to the card total.
    long double lines = 0;
    for (const vz::TOdemeKart& line : odeme.FVISA)
        lines += line.Tutar;
    EXPECT_NEAR(double(lines), double(odeme.VISA), 1e-9);
}

std::vector<Step> cards(int count, long double amount)
{
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(card(1 + i % 4, amount));
    return steps;
}

// clang-format off
const SplitCase splitCases[] = {
    // name, due, steps, cash, card, other, received, change, remaining, card lines, confirm when all
    { "CashExact", 100, { cash(100) }, 100, 0, 0, 100, 0, 0, 0, true },
    { "CashWithChange", 100, { cash(150) }, 100, 0, 0, 150, 50, 0, 0, true },
    // The entry shows 0.00 after the payment; leaving it keeps the change at paid - due.
    { "ChangeKeptWhenEntryLeft", 100, { cash(150), leave(0) }, 100, 0, 0, 150, 50, 0, 0, true },
    { "CashInSteps", 100, { cash(60), cash(30), cash(40) }, 100, 0, 0, 130, 30, 0, 0, true },
    { "CashPartial", 100, { cash(60), cash(30) }, 90, 0, 0, 90, 0, 10, 0, false },
    // The amount due taken as cash, then the money handed over typed into the entry.
    { "GivenTypedAfterPaying", 100, { cash(100), leave(150) }, 100, 0, 0, 100, 50, 0, 0, true },
    // A partial payment confirmed with the remaining still in the entry gives no change.
    { "RemainingLeftInEntry", 100, { cash(30), leave(70) }, 30, 0, 0, 30, 0, 70, 0, false },
    { "AmountWindowNotCapped", 100, { window(150) }, 150, 0, 0, 0, 0, 0, 0, true },
    { "CardOnly", 100, { card(3, 100) }, 0, 100, 0, 0, 0, 0, 1, true },
    { "CardNotCapped", 100, { card(3, 150) }, 0, 150, 0, 0, 0, 0, 1, true },
    // Once overpaid a further card is not taken at all: no line without its amount in the total.
    { "CardAfterOverpaid", 100, { card(3, 150), card(4, 20) }, 0, 150, 0, 0, 0, 0, 1, true },
    { "CardWithoutBankOrAmount", 100, { card(0, 50), card(3, 0), card(3, -5), card(3, 0.00001L) }, 0, 0, 0, 0, 0, 100, 0, false },
    // Cash with cards: the cash beyond what the cards leave is change.
    { "MixedCardsAndCash", 100, { card(3, 40), card(5, 30), cash(50) }, 30, 70, 0, 50, 20, 0, 2, true },
    { "MixedGivenTyped", 100, { card(3, 50), cash(50), leave(100) }, 50, 50, 0, 50, 50, 0, 1, true },
    // Cash after a card overpayment is all change, never a negative cash part.
    { "CashAfterCardOverpaid", 100, { card(3, 150), cash(20) }, 0, 150, 0, 20, 20, 0, 1, true },
    { "OtherCloses", 100, { cash(30), other("Yemek &Kartı"), closeOther() }, 30, 0, 70, 30, 0, 0, 0, true },
    { "OtherReplacesEarlier", 100, { other("Çek"), closeOther(), cash(0), card(2, 0) }, 0, 0, 100, 0, 0, 0, 0, true },
    { "OtherAfterOverpaid", 100, { card(3, 120), other("Çek"), closeOther() }, 0, 120, 0, 0, 0, 0, 1, true },
    // The other payment closes what cash and cards leave, never more.
    { "OtherAfterCardAndCash", 100, { card(3, 40), cash(20), other("Çek"), closeOther() }, 20, 40, 40, 20, 0, 0, 1, true },
    // Cash typed into the amount window first, then money handed over: the excess is change.
    { "AmountWindowThenCashGiven", 100, { window(60), cash(50) }, 100, 0, 0, 50, 10, 0, 0, true },
    { "ThirtyFourthCardRefused", 100, cards(34, 1), 0, 33, 0, 0, 0, 67, 33, false },
    // Rounding to cents with the till's rule (an excess above 0.004 raises the cent).
    { "DueRoundsUp", 99.995L, { cash(99.99L) }, 99.99L, 0, 0, 99.99L, 0, 0.005L, 0, false },
    { "DueRoundsDown", 10.003L, { cash(10) }, 10, 0, 0, 10, 0, 0.003L, 0, true },
    { "CashRoundedOnResult", 20, { window(10.0049L) }, 10.01L, 0, 0, 0, 0, 9.9951L, 0, false },
    { "CardLinesInCents", 100, { card(1, 33.3333L), card(2, 33.3333L), card(3, 33.3333L) }, 0, 99.99L, 0, 0, 0, 0.01L, 3, false },
    { "ChangeInCents", 10, { cash(10.5049L) }, 10, 0, 0, 10.5049L, 0.51L, 0, 0, true },
    { "ZeroDue", 0, {}, 0, 0, 0, 0, 0, 0, 0, true },
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Payment, PaymentSplitCases, ::testing::ValuesIn(splitCases),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// An amount due below 0 is a return's money to hand out: neither an empty nor any payment confirms it,
// whether the whole amount must be paid or not. Rounding noise below a cent is no such amount.
TEST(PaymentSplit, AmountDueBelowZeroIsNeverConfirmed)
{
    for (const long double due : { -6.0L, -0.01L, -1e9L }) {
        TPaymentSplit split(due, vz::RoundToDigits);
        EXPECT_FALSE(split.CanConfirm(true)) << double(due);
        EXPECT_FALSE(split.CanConfirm(false)) << double(due);
        split.TakeCash(10);
        EXPECT_FALSE(split.CanConfirm(true)) << double(due);
        EXPECT_FALSE(split.CanConfirm(false)) << double(due);
    }
    TPaymentSplit noise(-0.004L, vz::RoundToDigits);
    EXPECT_TRUE(noise.CanConfirm(true));
}

TEST(PaymentSplit, CardResultsSayWhyNothingWasTaken)
{
    TPaymentSplit split(100, vz::RoundToDigits);
    EXPECT_EQ(split.TakeCard(0, 10), TPaymentSplit::TCardResult::NoBank);
    EXPECT_EQ(split.TakeCard(2, 0), TPaymentSplit::TCardResult::NoAmount);
    EXPECT_EQ(split.TakeCard(2, 120), TPaymentSplit::TCardResult::Added);
    EXPECT_EQ(split.BankaID(), 2);
    EXPECT_EQ(split.TakeCard(4, 10), TPaymentSplit::TCardResult::Overpaid);
    EXPECT_EQ(split.BankaID(), 2);
    EXPECT_EQ(split.OtherName(), QString());
    split.ChooseOther("Yemek &Kartı");
    EXPECT_EQ(split.OtherName(), QStringLiteral("Yemek Kartı"));
    EXPECT_FALSE(split.CloseWithOther());
}

TEST(PaymentSplit, TypedAmountsReadWithEitherSeparator)
{
    struct Typed
    {
        const char* text;
        bool ok;
        long double value;
    };
    const Typed cases[] = {
        { "12.5", true, 12.5L },
        { "12,5", true, 12.5L },
        { " 1234.50 ", true, 1234.5L },
        { "-3,25", true, -3.25L },
        { "150", true, 150 },
        { "", false, 0 },
        { "1.234,50", false, 0 },
        { "12,5,0", false, 0 },
        { "abc", false, 0 },
    };
    for (const Typed& c : cases) {
        long double value = 0;
        EXPECT_EQ(vz::ReadTypedAmount(QString::fromUtf8(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(double(value), double(c.value), 1e-12) << c.text;
        }
    }
}

} // namespace

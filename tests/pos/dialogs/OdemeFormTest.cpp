#include "pos/dialogs/OdemeForm.h"

#include "data/NumberFormat.h"
#include "pos/rules/TillMath.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"
#include "widgets/TouchKeyboard.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using vz::TodemeForm;

namespace {

// The till's side of the window: canned answers, and a record of what the window asked.
struct TillStandIn
{
    std::vector<int> banks; // answered by the bank choice in turn; 0: cancelled
    bool answerYes = true;
    long double cardTotal = 110, normalTotal = 100;
    std::vector<bool> switches;
    QStringList errors, questions, amountCaptions;
    long double amount = 0;

    vz::TOdemeHost host(const QString& folder = QString())
    {
        vz::TOdemeHost h;
        h.Round = vz::RoundToDigits;
        h.ProgramFolder = folder;
        // Headline and text are joined with a bar so that one comparison checks both.
        h.AskFor = [this](const QString& headline, const QString& text) {
            questions << headline + QLatin1Char('|') + text;
            return answerYes;
        };
        h.Error = [this](const QString&, const QString& text) { errors << text; };
        // The answer becomes the new amount due: with the defaults, going to card prices turns 100
        // into 110, and going back returns 100. The recorded flags show the direction and order of
        // the switches.
        h.SwitchPriceGroup = [this](bool card) {
            switches.push_back(card);
            return card ? cardTotal : normalTotal;
        };
        h.AskAmount = [this](const QString& caption, long double& value) {
            amountCaptions << caption;
            value = amount;
            return true;
        };
        // Answers are used up from the front: with { 3, 5 } the first two cards get banks 3 and 5,
        // and a third call finds the list empty and counts as cancelled.
        h.ChooseBank = [this](vz::TvzUniversalDataMod*, int& bank) {
            bank = banks.empty() ? 0 : banks.front();
            if (!banks.empty())
                banks.erase(banks.begin());
            return bank > 0;
        };
        return h;
    }
};

class OdemeForm : public ::testing::Test
{
protected:
    // Decimal comma and thousands dot, so 1234.5 is shown as 1.234,50 whatever an earlier test
    // left behind.
    void SetUp() override { vz::NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') }); }
    void TearDown() override { vz::NumberFormat::set(saved); }

    // A shown window for `due`.
    std::unique_ptr<TodemeForm> open(long double due, bool all = false, bool visaHesapla = false,
        bool visaHesaplandi = false, const QString& folder = QString())
    {
        // The window is filled with its inputs before show(), because the tests expect the amount
        // due to be in the entry as soon as this returns.
        auto form = std::make_unique<TodemeForm>(nullptr, till.host(folder));
        form->FHesapToplami = due;
        form->FAll = all;
        form->FVISAHesapla = visaHesapla;
        form->FVISAHesaplandi = visaHesaplandi;
        form->show();
        return form;
    }

    // Replaces the whole entry, as setText does, so a prefilled amount never mixes with the typed
    // one.
    static void type(TodemeForm& form, const QString& text) { form.verilenPara->setText(text); }

    TillStandIn till;
    // Read when the fixture is constructed, which is before SetUp changes the format; TearDown can
    // therefore restore what was there.
    vz::FormatSettings saved = vz::NumberFormat::current();
};

TEST_F(OdemeForm, OpensWithTheAmountDueInTheEntry)
{
    auto form = open(1234.5);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ödeme Bilgileri"));
    // The entry has neither thousands separator nor currency sign, unlike the labels, since its
    // text is read back as a number.
    EXPECT_EQ(form->verilenPara->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(form->hesapToplami->text(), QStringLiteral("1.234,50 ₺"));
    EXPECT_EQ(form->kalanHesap->text(), QStringLiteral("1.234,50 ₺"));
    EXPECT_TRUE(form->onaylaBtn->isEnabled()); // a partial payment may be confirmed without "all"
    EXPECT_FALSE(form->digerKapatBtn->isEnabled());
    EXPECT_EQ(form->keyb->Keys().size(), 13);
    EXPECT_EQ(form->keyb->Rows(), 5);
}

// An amount due below 0 (a sale of an item priced below 0) is no payment to take: "Onayla" stays disabled
// whether the whole amount must be paid or not, also after money is taken, and its click does nothing.
TEST_F(OdemeForm, AnAmountDueBelowZeroIsNeverConfirmed)
{
    for (const bool all : { true, false }) {
        auto form = open(-6, all);
        EXPECT_FALSE(form->onaylaBtn->isEnabled()) << all;
        type(*form, QStringLiteral("10"));
        form->nakitBtn->click();
        EXPECT_FALSE(form->onaylaBtn->isEnabled()) << all;
        // Qt ignores click() on a disabled button, so the handler is called directly to prove that
        // it refuses by itself.
        form->OnaylaClick();
        EXPECT_TRUE(form->isVisible()) << all;
    }
}

TEST_F(OdemeForm, TypedAmountsWithCommaOrDotAndTheKeypad)
{
    auto form = open(100);
    type(*form, QStringLiteral("60,5"));
    form->nakitBtn->click();
    EXPECT_EQ(form->toplamNakit->text(), QStringLiteral("60,50 ₺"));
    // What remains is offered as the next amount: 100 - 60,50 = 39,50.
    EXPECT_EQ(form->verilenPara->text(), QStringLiteral("39,50"));

    // The keypad replaces the selected remaining; its "." key types the separator the entry shows.
    for (const char* caption : { "2", "0", ".", "2", "5" }) {
        for (vz::TTouchKeyButton* key : form->keyb->Keys()) {
            if (key->Key().Caption == QLatin1String(caption))
                form->keyb->PressKey(key);
        }
    }
    EXPECT_EQ(form->verilenPara->text(), QStringLiteral("20,25"));
    form->nakitBtn->click();
    // Cash adds up over payments: 60,50 + 20,25 = 80,75, which leaves 19,25 of the 100.
    EXPECT_EQ(form->toplamNakit->text(), QStringLiteral("80,75 ₺"));
    EXPECT_EQ(form->kalanHesap->text(), QStringLiteral("19,25 ₺"));
    EXPECT_TRUE(till.errors.isEmpty());

    // Text that is no number must give one error and leave the totals as they were; a partly read
    // 12 would show up as 92,75.
    type(*form, QStringLiteral("12a"));
    form->nakitBtn->click();
    ASSERT_EQ(till.errors.size(), 1);
    EXPECT_EQ(till.errors[0], vz::ConversionErrorText(QStringLiteral("12a")));
    EXPECT_EQ(form->toplamNakit->text(), QStringLiteral("80,75 ₺"));
}

TEST_F(OdemeForm, ChangeIsPaidMinusDue)
{
    // With "all" set, confirming has to wait until the full 100 is covered; the 150 given then
    // leaves 50 as change.
    auto form = open(100, true);
    EXPECT_FALSE(form->onaylaBtn->isEnabled());
    type(*form, QStringLiteral("150"));
    form->nakitBtn->click();
    EXPECT_EQ(form->verilenPara->text(), QStringLiteral("0,00"));
    EXPECT_EQ(form->paraUzeri->text(), QStringLiteral("50,00 ₺"));
    EXPECT_EQ(form->alinanPara->text(), QStringLiteral("150,00 ₺"));
    EXPECT_TRUE(form->onaylaBtn->isEnabled());
    // Leaving the entry with its 0,00 keeps the change.
    form->EntryLeft();
    EXPECT_EQ(form->paraUzeri->text(), QStringLiteral("50,00 ₺"));
    EXPECT_NEAR(double(form->Split().ResultChange()), 50, 1e-9);

    // The keypad's Enter counts the money typed after paying as given, and never confirms.
    form->verilenPara->setText(QStringLiteral("200"));
    form->verilenPara->setFocus();
    // The 200 replaces the 150 given before and is not added to it: 200 - 100 = 100, where adding
    // would have shown 250.
    form->keyb->PressKey(form->keyb->Keys().last());
    EXPECT_EQ(form->keyb->Keys().last()->Key().Caption, QStringLiteral("Enter"));
    EXPECT_EQ(form->paraUzeri->text(), QStringLiteral("100,00 ₺"));
    EXPECT_TRUE(form->isVisible());
}

// With nothing in the entry the amount comes from the till's own question. The 120 is booked as
// cash, but the money-given label stays at 0,00, unlike after a typed payment.
TEST_F(OdemeForm, EmptyEntryAsksForTheCashAmount)
{
    auto form = open(100);
    till.amount = 120;
    type(*form, QString());
    form->nakitBtn->click();
    EXPECT_EQ(till.amountCaptions, QStringList { QStringLiteral("Nakit Tutar") });
    EXPECT_EQ(form->toplamNakit->text(), QStringLiteral("120,00 ₺"));
    EXPECT_EQ(form->alinanPara->text(), QStringLiteral("0,00 ₺"));
}

TEST_F(OdemeForm, QuickCashStartsANewAmountAfterEachPayment)
{
    auto form = open(100);
    // The first click after opening or after a payment replaces the entry and later clicks add to
    // it: 20, then 20 + 50 = 70. Paying 70 leaves 30, which the next click replaces with 5.
    form->quickCashBtns[2]->click(); // 20 replaces the prefilled amount due
    form->quickCashBtns[3]->click(); // 50
    EXPECT_EQ(form->verilenPara->text(), QStringLiteral("70,00"));
    form->nakitBtn->click();
    EXPECT_EQ(form->verilenPara->text(), QStringLiteral("30,00"));
    form->quickCashBtns[0]->click();
    EXPECT_EQ(form->verilenPara->text(), QStringLiteral("5,00"));
    EXPECT_EQ(form->quickCashBtns[5]->toolTip(), QStringLiteral("200"));
}

TEST_F(OdemeForm, CardPricesAskedAppliedAndUndoneWhenNoCardWasTaken)
{
    auto form = open(100, false, true, false);
    // The bank choice is cancelled after the prices have gone to card. As no card payment exists,
    // the window must switch back, which gives the recorded pair true, false and an amount due of
    // 100 again.
    till.banks = { 0 };
    form->visaBtn->click();
    ASSERT_EQ(till.questions.size(), 1);
    EXPECT_EQ(till.questions[0],
        QStringLiteral("Dikkat|VISA Ödemelerde Fiyat Değişikliği Uygulanmalıdır\r\nFiyatlar Yeniden Hesaplansın mı??"));
    EXPECT_EQ(till.switches, (std::vector<bool> { true, false }));
    EXPECT_EQ(form->hesapToplami->text(), QStringLiteral("100,00 ₺"));
    EXPECT_FALSE(form->FVISAHesaplandi);

    // This time a bank is chosen, so the card prices stay: 110 is due and 110 is booked on the
    // card.
    till.banks = { 4 };
    type(*form, QStringLiteral("110"));
    form->visaBtn->click();
    EXPECT_EQ(till.switches, (std::vector<bool> { true, false, true }));
    EXPECT_EQ(form->hesapToplami->text(), QStringLiteral("110,00 ₺"));
    EXPECT_EQ(form->toplamVISA->text(), QStringLiteral("110,00 ₺"));
    EXPECT_TRUE(form->FVISAHesaplandi);

    // Answered "Hayır": nothing happens.
    auto other = open(100, false, true, false);
    till.answerYes = false;
    other->visaBtn->click();
    // Still the three switches of the first window, so a refused question never reaches the till's
    // prices.
    EXPECT_EQ(till.switches.size(), 3u);
    EXPECT_EQ(other->toplamVISA->text(), QStringLiteral("0,00 ₺"));
}

TEST_F(OdemeForm, OtherPaymentKindsFromTheProgramFolder)
{
    TempFolder folder;
    // The ampersand would mark a shortcut letter in Qt; the captions checked below show the name
    // without it. The closing line break must not add an empty third kind.
    folder.write(QStringLiteral("DİgerOdemeler.txt"), QStringLiteral("Yemek &Kartı\r\nÇek\r\n").toUtf8());
    auto form = open(100, true, false, false, folder.path());
    ASSERT_EQ(form->digerMenu->actions().size(), 2);
    EXPECT_EQ(form->digerMenu->actions()[1]->text(), QStringLiteral("Çek"));
    type(*form, QStringLiteral("30"));
    form->nakitBtn->click();
    form->digerMenu->actions()[0]->trigger();
    EXPECT_EQ(form->digerKapatBtn->text(), QStringLiteral("Yemek Kartı İle Kapat"));
    EXPECT_EQ(form->toplamDigerCaption->text(), QStringLiteral("Yemek Kartı Toplamı"));
    EXPECT_FALSE(form->digerBtn->isEnabled());
    ASSERT_TRUE(form->digerKapatBtn->isEnabled());
    // Takes whatever is still open in one click: 100 - 30 in cash = 70, which completes the
    // payment.
    form->digerKapatBtn->click();
    EXPECT_EQ(form->toplamDiger->text(), QStringLiteral("70,00 ₺"));
    EXPECT_TRUE(form->onaylaBtn->isEnabled());

    auto empty = open(100);
    EXPECT_TRUE(empty->digerMenu->actions().isEmpty());
}

// Runs `step` on the payment window once ShowOdeme has opened it modally.
void onceShown(const std::function<void(TodemeForm&)>& step)
{
    // Must be called before ShowOdeme, which blocks until the window closes; the timer then fires
    // in the window's own event loop. The step is captured by value because the caller's function
    // object is gone by that time.
    QTimer::singleShot(0, [step] {
        auto* form = qobject_cast<TodemeForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        step(*form);
        // Closes a window that the step left open, since otherwise ShowOdeme would not return and
        // the test would hang.
        if (form->isVisible())
            form->reject();
    });
}

// Cards take 40 and 30, so only 30 of the 50 in cash is kept as cash and 20 is change. The typed
// 30,003 must arrive as 30.
TEST_F(OdemeForm, ShowOdemeCopiesTheSplitOutOnOnayla)
{
    till.banks = { 3, 5 };
    onceShown([](TodemeForm& form) {
        type(form, QStringLiteral("40"));
        form.visaBtn->click();
        type(form, QStringLiteral("30,003"));
        form.visaBtn->click();
        type(form, QStringLiteral("50"));
        form.nakitBtn->click();
        form.onaylaBtn->click();
    });
    vz::TOdeme odeme;
    // Odd starting values, here and in the change, prove that the results are written and not just
    // left alone.
    odeme.Nakit = 999;
    long double change = -1;
    ASSERT_TRUE(vz::ShowOdeme(nullptr, nullptr, till.host(), change, true, odeme, 100, false, false));
    EXPECT_NEAR(double(odeme.Nakit), 30, 1e-9);
    EXPECT_NEAR(double(odeme.VISA), 70, 1e-9);
    EXPECT_NEAR(double(odeme.Diger), 0, 1e-9);
    EXPECT_EQ(odeme.VISASayisi, 2);
    // The single bank field holds the bank of the last card, while the list keeps one entry per
    // card in the order taken.
    EXPECT_EQ(odeme.BankaID, 5);
    EXPECT_EQ(odeme.FVISA[0].BankaID, 3);
    EXPECT_NEAR(double(odeme.FVISA[0].Tutar), 40, 1e-9);
    EXPECT_EQ(odeme.FVISA[1].BankaID, 5);
    EXPECT_NEAR(double(odeme.FVISA[1].Tutar), 30, 1e-9);
    EXPECT_EQ(odeme.FVISA[2].BankaID, 0);
    EXPECT_NEAR(double(change), 20, 1e-9);
}

// An amount left in the entry when confirming counts as money given, not as a further payment:
// cash stays 100 and the change is 150 - 100 = 50.
TEST_F(OdemeForm, ShowOdemeGivenTypedAfterPayingIsTheChange)
{
    onceShown([](TodemeForm& form) {
        form.nakitBtn->click(); // the prefilled amount due
        type(form, QStringLiteral("150"));
        form.onaylaBtn->click();
    });
    vz::TOdeme odeme;
    long double change = 0;
    ASSERT_TRUE(vz::ShowOdeme(nullptr, nullptr, till.host(), change, false, odeme, 100, false, false));
    EXPECT_NEAR(double(odeme.Nakit), 100, 1e-9);
    EXPECT_NEAR(double(change), 50, 1e-9);
}

TEST_F(OdemeForm, ShowOdemeCancelledHandsBackNothing)
{
    till.banks = { 3 };
    onceShown([](TodemeForm& form) {
        type(form, QStringLiteral("40"));
        form.visaBtn->click();
        type(form, QStringLiteral("100"));
        form.nakitBtn->click();
        form.iptalBtn->click();
    });
    vz::TOdeme odeme;
    // Nonzero values in every result checked below, so the test fails if cancelling merely leaves
    // the caller's data untouched.
    odeme.Nakit = 5;
    odeme.FVISA[0] = { 2, 5 };
    long double change = 7;
    EXPECT_FALSE(vz::ShowOdeme(nullptr, nullptr, till.host(), change, false, odeme, 100, false, false));
    EXPECT_EQ(odeme.Nakit, 0);
    EXPECT_EQ(odeme.VISA, 0);
    EXPECT_EQ(odeme.FVISA[0].BankaID, 0);
    EXPECT_EQ(odeme.FVISA[0].Tutar, 0);
    EXPECT_EQ(change, 0);
}

} // namespace

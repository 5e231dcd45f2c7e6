/*
 * Takes the payment of a bill in a modal window and hands the split back to the caller. ShowOdeme
 * builds the form, fills in its public fields and runs it; the first showEvent starts the split
 * from those fields, so they must be set before exec. The payment keys read the amount typed in
 * verilenPara, book it in FSplit and then redraw the totals from FSplit, which holds the amounts
 * while the labels only mirror them. Price switching, amount and bank prompts and the rounding
 * rule come from FHost, and errors of type Error raised in the cash and card steps end in an error
 * box.
 */
#include "pos/dialogs/OdemeForm.h"
#include "pos/dialogs/DialogSupport.h"

#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/ProgramFolder.h"
#include "pos/dialogs/BankaSecForm.h"
#include "pos/rules/TillMath.h"
#include "widgets/TouchKeyboard.h"
#include "widgets/VZTaskDialog.h"

#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace vz {

namespace {

// VISAClick asks this before it switches to card prices; a "no" ends the card payment before a
// bank is asked for.
const QString kVISAFiyatSoru
    = QStringLiteral("VISA Ödemelerde Fiyat Değişikliği Uygulanmalıdır\r\nFiyatlar Yeniden Hesaplansın mı??");

QString moneyText(long double value)
{
    return FormatFloat(QStringLiteral("#,#0.#0"), value) + QStringLiteral(" ₺");
}

// The entry shows two decimals with the separator of every amount beside it, which the keypad types
// too, and no grouping, so the cashier can type on after it.
QString entryText(long double value)
{
    // The null QChar switches grouping off: with a comma as decimal separator 1234.5 becomes
    // "1234,50". The text goes back through ReadTypedAmount, so its separator has to match what
    // the cashier types.
    return FormatFloat(QStringLiteral("#,#0.#0"), value, FormatSettings { NumberFormat::decimalSeparator(), QChar() });
}

} // namespace

// `host` is moved into FHost, so FSplit takes the rounding rule from FHost and not from the
// emptied parameter. This relies on FHost being declared before FSplit in the class, since members
// are initialised in declaration order.
TodemeForm::TodemeForm(TvzUniversalDataMod* module, TOdemeHost host, QWidget* parent)
    : QDialog(parent)
    , FDM(module)
    , FHost(std::move(host))
    , FSplit(0, FHost.Round)
{
    // The split cannot work without a rounding rule, so the window refuses to open. The error
    // leaves the constructor and passes through ShowOdeme to its caller, because no guarded step
    // is running yet.
    if (!FHost.Round)
        throw Error(QStringLiteral("Ödeme penceresi için yuvarlama kuralı verilmedi."));
    setWindowTitle(QStringLiteral("Ödeme Bilgileri"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    buildWidgets();
    setFixedSize(690, 580);
}

void TodemeForm::buildWidgets()
{
    QFont valueFont = font();
    valueFont.setPointSize(16);
    valueFont.setBold(true);
    QFont captionFont = font();
    captionFont.setPointSize(12);
    QFont buttonFont = font();
    buttonFont.setPointSize(12);
    buttonFont.setBold(true);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(12);

    auto* left = new QVBoxLayout;
    auto* totals = new QGridLayout;
    totals->setVerticalSpacing(4);
    // `value` is a reference to the member pointer, so each call creates the label and stores it
    // in the form. The caption label is returned because ChooseOther later renames one of them;
    // the other calls drop it.
    auto addTotal = [&](const QString& caption, QLabel*& value, int row) {
        auto* label = new QLabel(caption, this);
        label->setFont(captionFont);
        value = new QLabel(this);
        value->setFont(valueFont);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumHeight(34);
        totals->addWidget(label, row, 0);
        totals->addWidget(value, row, 1);
        return label;
    };
    addTotal(QStringLiteral("Nakit Toplamı"), toplamNakit, 0);
    addTotal(QStringLiteral("VİSA Toplamı"), toplamVISA, 1);
    toplamDigerCaption = addTotal(QStringLiteral("Diğer Ödeme Toplamı"), toplamDiger, 2);
    addTotal(QStringLiteral("Ödeme Toplamı"), odemeToplami, 3);
    addTotal(QStringLiteral("Hesap Toplamı"), hesapToplami, 4);
    addTotal(QStringLiteral("Kalan Hesap"), kalanHesap, 5);
    addTotal(QStringLiteral("Alınan Para"), alinanPara, 6);
    addTotal(QStringLiteral("Para Üzeri"), paraUzeri, 7);
    totals->setColumnStretch(1, 1);
    left->addLayout(totals);
    left->addStretch(1);

    auto makeButton = [&](const QString& caption, int height) {
        auto* button = new QPushButton(caption, this);
        button->setFont(buttonFont);
        button->setMinimumHeight(height);
        // Equal columns whatever the captions; an other-payment name changes one of them.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Enter belongs to the entry; it must never confirm the payment through a default button.
        button->setAutoDefault(false);
        return button;
    };
    // Six equal columns let a row of three keys (two columns each) and a row of two keys (three
    // columns each) both fill the full width.
    auto* payments = new QGridLayout;
    nakitBtn = makeButton(QStringLiteral("Nakit"), 58);
    visaBtn = makeButton(QStringLiteral("VISA"), 58);
    digerBtn = makeButton(QStringLiteral("Diğer Ödeme"), 58);
    digerKapatBtn = makeButton(QStringLiteral("Diğer Ödeme İle Kapat"), 50);
    // Stays disabled until ChooseOther has given the other payment a name; closing the bill needs
    // that choice.
    digerKapatBtn->setEnabled(false);
    // Three keys share the row beside the keypad: a point smaller, "Diğer Ödeme" is read whole.
    QFont rowFont = buttonFont;
    rowFont.setPointSize(buttonFont.pointSize() - 1);
    for (QPushButton* button : { nakitBtn, visaBtn, digerBtn })
        button->setFont(rowFont);
    // The closing button spans a row of its own: it carries the other payment's name.
    payments->addWidget(nakitBtn, 0, 0, 1, 2);
    payments->addWidget(visaBtn, 0, 2, 1, 2);
    payments->addWidget(digerBtn, 0, 4, 1, 2);
    payments->addWidget(digerKapatBtn, 1, 0, 1, 6);
    onaylaBtn = makeButton(QStringLiteral("Onayla"), 64);
    onaylaBtn->setEnabled(false);
    iptalBtn = makeButton(QStringLiteral("Ödeme İptal"), 64);
    payments->addWidget(onaylaBtn, 2, 0, 1, 3);
    payments->addWidget(iptalBtn, 2, 3, 1, 3);
    for (int column = 0; column < 6; ++column)
        payments->setColumnStretch(column, 1);
    left->addLayout(payments);
    root->addLayout(left, 1);

    // The keypad side keeps its width; the totals and payment keys take the rest.
    auto* rightSide = new QWidget(this);
    // Of the 690 pixels of the window the margins take 20, the spacing 12 and this side 270, which
    // leaves 388 for the totals and payment keys.
    rightSide->setFixedWidth(270);
    auto* right = new QVBoxLayout(rightSide);
    right->setContentsMargins(0, 0, 0, 0);
    auto* verilenCaption = new QLabel(QStringLiteral("Verilen Para"), rightSide);
    verilenCaption->setFont(captionFont);
    right->addWidget(verilenCaption);
    verilenPara = new QLineEdit(rightSide);
    QFont entryFont = font();
    entryFont.setPointSize(20);
    entryFont.setBold(true);
    verilenPara->setFont(entryFont);
    verilenPara->setAlignment(Qt::AlignRight);
    verilenPara->setMinimumHeight(48);
    // Without this filter eventFilter would see neither Enter nor the loss of focus in the entry,
    // and EntryLeft would run only from the payment keys.
    verilenPara->installEventFilter(this);
    right->addWidget(verilenPara);

    auto* quick = new QGridLayout;
    const int amounts[] = { 5, 10, 20, 50, 100, 200 };
    for (int i = 0; i < 6; ++i) {
        auto* button = makeButton(QString::number(amounts[i]), 44);
        button->setParent(rightSide);
        button->setToolTip(QString::number(amounts[i]));
        // Three keys to a row: 5, 10 and 20 go in row 0, and 50, 100 and 200 in row 1. The 100, at
        // i = 4, lands in row 1, column 1.
        quick->addWidget(button, i / 3, i % 3);
        quickCashBtns << button;
        // The amount is captured by value for each key; a reference to the loop's array would
        // dangle once buildWidgets returns.
        connect(button, &QPushButton::clicked, this, [this, amount = amounts[i]] { QuickCashClick(amount); });
    }
    right->addLayout(quick);

    keyb = new TTouchKeyboard(rightSide);
    QVector<TTouchKey> keys = TTouchKeyboard::TelephoneKeys();
    // The key at index 9 of the telephone layout gives way to the decimal key, so the layout must
    // hold at least ten keys in an order that keeps this place. Enter is appended after them.
    keys[9] = DecimalKey();
    keys.append({ QStringLiteral("Enter"), Qt::Key_Return, QStringLiteral("\r") });
    keyb->SetKeys(keys);
    keyb->setMinimumHeight(290);
    right->addWidget(keyb, 1);
    root->addWidget(rightSide);

    // The focus goes back to the entry before the key is delivered, so a keypad key reaches the
    // entry even after another button took the focus.
    connect(keyb, &TTouchKeyboard::BeforeKey, this, [this] { verilenPara->setFocus(); });
    connect(keyb, &TTouchKeyboard::KeyPressed, this, [this] { refresh(); });
    connect(nakitBtn, &QPushButton::clicked, this, &TodemeForm::NakitClick);
    connect(visaBtn, &QPushButton::clicked, this, &TodemeForm::VISAClick);
    connect(digerBtn, &QPushButton::clicked, this, &TodemeForm::DigerOdemeClick);
    connect(digerKapatBtn, &QPushButton::clicked, this, &TodemeForm::DigerIleKapatClick);
    connect(onaylaBtn, &QPushButton::clicked, this, &TodemeForm::OnaylaClick);
    connect(iptalBtn, &QPushButton::clicked, this, &QDialog::reject);

    digerMenu = new QMenu(this);
    QFont menuFont = digerMenu->font();
    menuFont.setPointSize(25);
    digerMenu->setFont(menuFont);
    // Connected to the menu and not to its actions, so it keeps working when fillOtherMenu clears
    // and refills the entries. The text of the action becomes the name of the payment.
    connect(digerMenu, &QMenu::triggered, this, [this](QAction* action) { ChooseOther(action->text()); });
}

void TodemeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Set up once only: a window that is hidden and shown again keeps the payments already taken,
    // where a second run would replace FSplit and lose them.
    if (FShown)
        return;
    FShown = true;
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FFirstClick = true;
    // The constructor could only start with an amount of 0, because FHesapToplami is set after it.
    // Here the split is rebuilt with the real amount due.
    FSplit = TPaymentSplit(FHesapToplami, FHost.Round);
    fillOtherMenu();
    LayoutTouchKeyboard(*keyb, 5, 3);
    hesapToplami->setText(moneyText(FHesapToplami));
    onaylaBtn->setEnabled(FSplit.CanConfirm(FAll));
    paraUzeri->clear();
    verilenPara->setText(entryText(FHesapToplami));
    focusEntry();
    refresh();
}

void TodemeForm::fillOtherMenu()
{
    digerMenu->clear();
    const QString folder = FHost.ProgramFolder.isEmpty() ? ExeDir() : FHost.ProgramFolder;
    QFile file(findFileNoCase(folder, QStringLiteral("DİgerOdemeler.txt")));
    // Without the file the menu stays empty; no other payment can then be picked there and its
    // closing key remains disabled.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.readAll());
    // Splitting at the line feed and dropping carriage returns accepts both kinds of line ending.
    // "A\r\nB\n" gives the entries A and B, and the empty piece after the last line feed is
    // skipped. Spaces are not trimmed, so they become part of the payment's name.
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (!line.isEmpty())
            digerMenu->addAction(line);
    }
}

// Run this after every change to FSplit: it redraws the amounts and decides whether "Onayla" is
// enabled. It leaves the entry and the amount due alone, so callers update those themselves.
void TodemeForm::refresh()
{
    paraUzeri->setText(moneyText(FSplit.Change()));
    toplamNakit->setText(moneyText(FSplit.Cash()));
    toplamVISA->setText(moneyText(FSplit.Card()));
    toplamDiger->setText(moneyText(FSplit.Other()));
    odemeToplami->setText(moneyText(FSplit.Paid()));
    kalanHesap->setText(moneyText(FSplit.ShownRemaining()));
    alinanPara->setText(moneyText(FSplit.Received()));
    onaylaBtn->setEnabled(FSplit.CanConfirm(FAll));
}

void TodemeForm::focusEntry()
{
    verilenPara->setFocus();
    // With the whole text selected, the next typed digit replaces the proposed amount instead of
    // being added to it.
    verilenPara->selectAll();
}

void TodemeForm::showRemainingInEntry()
{
    verilenPara->setText(entryText(FSplit.ShownRemaining()));
    focusEntry();
    FFirstClick = true;
}

// For steps that need a number. On false the cashier has already seen the error, so the caller
// just returns.
bool TodemeForm::readEntry(long double& value)
{
    if (ReadTypedAmount(verilenPara->text(), value))
        return true;
    error(QStringLiteral("Hata"), ConversionErrorText(verilenPara->text()));
    return false;
}

bool TodemeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verilenPara) {
        // Leaving the entry is noted here but the event still goes on to the line edit, which
        // needs it for its own focus handling.
        if (event->type() == QEvent::FocusOut) {
            EntryLeft();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EntryLeft();
                // Enter ends here, so the dialog never handles the key itself and the payment
                // stays open.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Text that is not an amount is passed on as "no value" without an error box, since this also runs
// on a mere loss of focus. One click can call it twice, by the focus change and by the key's own
// step. Only the change label is redrawn.
void TodemeForm::EntryLeft()
{
    long double given = 0;
    const bool hasValue = ReadTypedAmount(verilenPara->text(), given);
    FSplit.EntryLeft(hasValue, given);
    paraUzeri->setText(moneyText(FSplit.Change()));
}

void TodemeForm::NakitClick()
{
    EntryLeft();
    guarded([this] {
        // A filled entry is taken as the money handed over; an empty or blank one makes the host
        // ask for the amount. If the host has no such prompt or it is cancelled, nothing is
        // booked.
        if (!verilenPara->text().trimmed().isEmpty()) {
            long double given = 0;
            if (!readEntry(given))
                return;
            FSplit.TakeCash(given);
        } else {
            long double amount = 0;
            if (!FHost.AskAmount || !FHost.AskAmount(QStringLiteral("Nakit Tutar"), amount))
                return;
            FSplit.AddCash(amount);
        }
        refresh();
        showRemainingInEntry();
    });
}

// `card` true applies the card prices, false takes them back. The host returns the new amount due,
// and it is called first: if it raises an error, the split, the total and FVISAHesaplandi all keep
// their old values.
void TodemeForm::applyCardPrices(bool card)
{
    if (!FHost.SwitchPriceGroup)
        throw Error(QStringLiteral("Kart fiyatları bu pencereden uygulanamıyor."));
    FSplit.SetDue(FHost.SwitchPriceGroup(card));
    FHesapToplami = FSplit.Due();
    FVISAHesaplandi = card;
    hesapToplami->setText(moneyText(FHesapToplami));
    refresh();
}

void TodemeForm::VISAClick()
{
    EntryLeft();
    guarded([this] {
        if (FVISAHesapla && !FVISAHesaplandi) {
            if (!askFor(QStringLiteral("Dikkat"), kVISAFiyatSoru))
                return;
            applyCardPrices(true);
        }
        // The amount is read before a bank is asked for, so a wrong entry never leaves a bank behind.
        long double amount = 0;
        if (!readEntry(amount))
            return;
        int bank = 0;
        // The host's bank choice has priority over the built-in list, which needs the data module.
        // With neither of them the step counts as cancelled.
        const bool chosen = FHost.ChooseBank ? FHost.ChooseBank(FDM, bank) : FDM && ShowBankaSec(this, FDM, bank);
        if (!chosen) {
            // No bank was chosen, so the card prices are taken back, but only while no card
            // payment is booked; earlier card lines keep the card prices in force.
            if (FVISAHesapla && FVISAHesaplandi && !FSplit.HasCardLines())
                applyCardPrices(false);
            return;
        }
        switch (FSplit.TakeCard(bank, amount)) {
        case TPaymentSplit::TCardResult::Added:
            refresh();
            showRemainingInEntry();
            break;
        case TPaymentSplit::TCardResult::LinesFull:
            error(QStringLiteral("Hata"),
                QStringLiteral("En fazla %1 kart ödemesi alınabilir.\r\nKalan tutarı başka bir ödeme ile alın.")
                    .arg(OdemeKartSayisi));
            break;
        default:
            break;
        }
    });
}

void TodemeForm::DigerOdemeClick()
{
    EntryLeft();
    // The menu opens without blocking; the choice arrives later in ChooseOther through the menu's
    // triggered signal.
    digerMenu->popup(QCursor::pos());
}

void TodemeForm::ChooseOther(const QString& caption)
{
    FSplit.ChooseOther(caption);
    toplamDigerCaption->setText(FSplit.OtherName() + QStringLiteral(" Toplamı"));
    digerKapatBtn->setText(FSplit.OtherName() + QStringLiteral(" İle Kapat"));
    // Only one other payment is possible per window, so once it is named the choosing key is
    // locked and the closing key takes over.
    digerBtn->setEnabled(false);
    digerKapatBtn->setEnabled(true);
}

void TodemeForm::DigerIleKapatClick()
{
    EntryLeft();
    // False means that nothing was booked, so the labels and the entry stay as they are.
    if (!FSplit.CloseWithOther())
        return;
    refresh();
    showRemainingInEntry();
}

void TodemeForm::QuickCashClick(int amount)
{
    EntryLeft();
    long double current = 0;
    // The first quick key after a payment step starts from 0 and replaces the entry; later ones
    // add to it. Pressing 50 and then 20 gives 70. An emptied entry also counts as 0, while an
    // unreadable one stops the step with an error box.
    if (!FFirstClick && !verilenPara->text().trimmed().isEmpty() && !readEntry(current))
        return;
    verilenPara->setText(entryText(current + amount));
    focusEntry();
    FFirstClick = false;
    refresh();
}

void TodemeForm::OnaylaClick()
{
    EntryLeft();
    // This can also be called directly and not by a click, so the state set by refresh is checked
    // again before the window closes.
    if (!onaylaBtn->isEnabled())
        return;
    accept();
}

// Only errors of type Error are caught; others pass through. Whatever the step changed before the
// error stays changed, so a step should do its failing work first.
void TodemeForm::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Error& e) {
        error(QStringLiteral("Hata"), e.Message());
    }
}

bool TodemeForm::askFor(const QString& headline, const QString& text)
{
    if (FHost.AskFor)
        return FHost.AskFor(headline, text);
    TVZTaskDialog dialog;
    dialog.SetInst(headline);
    dialog.SetContent(text);
    return dialog.AskYesNo();
}

void TodemeForm::error(const QString& headline, const QString& text)
{
    ShowErrorBox(FHost.Error, headline, text);
}

bool ShowOdeme(QWidget* parent, TvzUniversalDataMod* module, const TOdemeHost& host, long double& ParaUzeri, bool All,
    TOdeme& Odeme, long double HesapToplami, bool VISAHesapla, bool VISAHesaplandi)
{
    // Both results are cleared before anything can fail, so a cancelled window or an error from
    // the constructor never leaves an earlier payment in them.
    Odeme = TOdeme {};
    ParaUzeri = 0;
    TodemeForm form(module, host, parent);
    form.FAll = All;
    form.FVISAHesapla = VISAHesapla;
    form.FVISAHesaplandi = VISAHesaplandi;
    form.FHesapToplami = HesapToplami;
    if (form.exec() != QDialog::Accepted)
        return false;
    // The result is copied out here because the split belongs to the form and ends with it.
    Odeme = form.Split().Result();
    ParaUzeri = form.Split().ResultChange();
    return true;
}

} // namespace vz

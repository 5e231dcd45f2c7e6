#pragma once

#include "data/Records.h"
#include "pos/rules/PaymentSplit.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vz {

class TTouchKeyboard;
class TvzUniversalDataMod;

// "Ödeme Bilgileri": the payment of an amount due in cash, by cards with a bank each and in one
// other payment kind, with what remains and the change. The split is a TPaymentSplit; the window
// shows it and forwards its keys.
class TodemeForm : public QDialog
{
    Q_OBJECT

public:
    TodemeForm(TvzUniversalDataMod* module, TOdemeHost host, QWidget* parent = nullptr);

    // Set by the opening routine before the window is shown.
    long double FHesapToplami = 0;
    bool FAll = false;
    bool FVISAHesapla = false;
    bool FVISAHesaplandi = false;

    const TPaymentSplit& Split() const { return FSplit; }

    // The keys' steps.
    void NakitClick();
    void VISAClick();
    void DigerOdemeClick();
    void DigerIleKapatClick();
    void ChooseOther(const QString& caption);
    void QuickCashClick(int amount);
    void OnaylaClick();
    // Leaving the entry or Enter in it: the money typed after the bill is paid counts as given.
    void EntryLeft();

    QPushButton* nakitBtn = nullptr;
    QPushButton* visaBtn = nullptr;
    QPushButton* digerBtn = nullptr;
    QPushButton* digerKapatBtn = nullptr;
    QPushButton* onaylaBtn = nullptr;
    QPushButton* iptalBtn = nullptr;
    QList<QPushButton*> quickCashBtns;
    QLabel* toplamDigerCaption = nullptr;
    QLabel* toplamNakit = nullptr;
    QLabel* toplamVISA = nullptr;
    QLabel* toplamDiger = nullptr;
    QLabel* odemeToplami = nullptr;
    QLabel* hesapToplami = nullptr;
    QLabel* kalanHesap = nullptr;
    QLabel* alinanPara = nullptr;
    QLabel* paraUzeri = nullptr;
    QLineEdit* verilenPara = nullptr;
    TTouchKeyboard* keyb = nullptr;
    QMenu* digerMenu = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void fillOtherMenu();
    void refresh();
    // After a payment step: the entry shows what remains, selected, and the next quick-cash key
    // starts a new amount.
    void showRemainingInEntry();
    void focusEntry();
    // The entry as an amount; an error box with the conversion error when it is not one.
    bool readEntry(long double& value);
    void applyCardPrices(bool card);
    // Runs a key's step; an error it raises reaches the cashier as an error box.
    void guarded(const std::function<void()>& step);
    bool askFor(const QString& headline, const QString& text);
    void error(const QString& headline, const QString& text);

    TvzUniversalDataMod* FDM = nullptr;
    TOdemeHost FHost;
    TPaymentSplit FSplit;
    bool FFirstClick = true;
    bool FShown = false;
};

// Opens the payment window for `HesapToplami` over `parent` and answers true when it was confirmed
// with "Onayla"; `Odeme` and `ParaUzeri` get the split and the change then, and a cleared record and
// 0 otherwise. `All`: the whole amount must be paid before "Onayla" is enabled; `VISAHesapla`: card
// payments need the card price group, `VISAHesaplandi`: it is already applied.
bool ShowOdeme(QWidget* parent, TvzUniversalDataMod* module, const TOdemeHost& host, long double& ParaUzeri, bool All,
    TOdeme& Odeme, long double HesapToplami, bool VISAHesapla, bool VISAHesaplandi);

} // namespace vz

#pragma once

#include <QDialog>

class QGridLayout;
class QPushButton;
class QScrollArea;

namespace vz {

class TvzUniversalDataMod;

// "VISA Ödemesi İçin Banka Seçin": one large button per bank of the back office, three to a row, at
// least fifteen cells, so the cashier touches the bank of a card payment.
class TbankaSecForm : public QDialog
{
    Q_OBJECT

public:
    explicit TbankaSecForm(TvzUniversalDataMod* module, QWidget* parent = nullptr);

    int FBankaID = 0;

    QScrollArea* scrollBox = nullptr;
    QWidget* bankaPanel = nullptr;
    QGridLayout* bankaGrid = nullptr;
    QList<QPushButton*> bankaBtns;
    QPushButton* iptalBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Counts and lists the banks; a button per bank that closes the window with its card number.
    void fillBanks();

    TvzUniversalDataMod* FDM = nullptr;
    bool FShown = false;
};

// The bank of a card payment: true with its card number, false (and 0) when cancelled.
bool ShowBankaSec(QWidget* parent, TvzUniversalDataMod* module, int& bank);

} // namespace vz

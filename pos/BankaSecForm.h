#pragma once

#include "pos/DialogSupport.h"

#include <QDialog>

class QGridLayout;
class QPushButton;
class QScrollArea;

namespace vz {

class TvzUniversalDataMod;

// The bank of a card payment: one button per bank of the back office, three to a row.
class TbankaSecForm : public QDialog
{
    Q_OBJECT

public:
    TbankaSecForm(TvzUniversalDataMod* dataMod, QWidget* parent = nullptr);

    int FBankaID = 0;
    TErrorBox FErrorBox;
    // The rows the bank grid reserves (at least 15 cells' worth).
    int GridRows() const { return FGridRows; }

    QScrollArea* ScrollBox1 = nullptr;
    QWidget* GridPanel1 = nullptr;
    QPushButton* IptalBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillBanks();

    TvzUniversalDataMod* FDM;
    QGridLayout* FGrid = nullptr;
    int FGridRows = 0;
};

// Opens the bank choice; on OK answers true and the chosen bank's card number (0 when none).
bool ShowBankaSec(QWidget* owner, TvzUniversalDataMod* dataMod, int& bankaID, const TErrorBox& errorBox = {});

} // namespace vz

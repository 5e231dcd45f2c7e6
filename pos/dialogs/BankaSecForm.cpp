/*
 * Shows the banks as a grid of touch buttons and returns the one pressed. The window is built
 * empty; its first show event reads the banks through FDM and fills the grid. A bank button stores
 * its number in FBankaID and accepts the dialog, and ShowBankaSec turns that result into its
 * return value and `bank`.
 */
#include "pos/dialogs/BankaSecForm.h"

#include "data/UniversalDataMod.h"
#include "data/db/Query.h"

#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace vz {

TbankaSecForm::TbankaSecForm(TvzUniversalDataMod* module, QWidget* parent)
    : QDialog(parent)
    , FDM(module)
{
    setWindowTitle(QStringLiteral("VISA Ödemesi İçin Banka Seçin"));
    resize(640, 560);
    auto* root = new QVBoxLayout(this);
    scrollBox = new QScrollArea(this);
    scrollBox->setWidgetResizable(true);
    bankaPanel = new QWidget;
    bankaGrid = new QGridLayout(bankaPanel);
    bankaGrid->setContentsMargins(0, 0, 0, 0);
    bankaGrid->setSpacing(0);
    // The scroll area takes ownership of the panel, which was created without a parent.
    scrollBox->setWidget(bankaPanel);
    root->addWidget(scrollBox, 1);
    iptalBtn = new QPushButton(QStringLiteral("İptal"), this);
    iptalBtn->setMinimumHeight(56);
    // Keeps Enter from pressing the cancel button by default.
    iptalBtn->setAutoDefault(false);
    QFont font = iptalBtn->font();
    font.setPointSize(14);
    font.setBold(true);
    iptalBtn->setFont(font);
    root->addWidget(iptalBtn);
    connect(iptalBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TbankaSecForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later show events stop here; filling again would add a second set of buttons to the same
    // grid.
    if (FShown)
        return;
    FShown = true;
    FBankaID = 0;
    fillBanks();
}

void TbankaSecForm::fillBanks()
{
    // The count only sizes the grid; the buttons come from the second query below.
    const int count
        = FDM->GetDBValue(QStringLiteral("SELECT COUNT(*) FROM TBLBANKALAR WHERE COALESCE(DELETED, 0) = 0"), 0).toInt();
    // At least fifteen cells, so a few banks still get large buttons in the upper rows.
    const int n = std::max(count, 15);
    // The extra row holds a remainder: 16 banks give 16 / 3 + 1 = 6 rows, the last with one
    // button. With the minimum of 15 it stays empty, and the panel is at least 5 * 120 + 120 = 720
    // high.
    const int rows = n / 3 + 1;
    for (int row = 0; row < rows; ++row)
        bankaGrid->setRowMinimumHeight(row, 110);
    bankaPanel->setMinimumHeight(n / 3 * 120 + 120);
    for (int column = 0; column < 3; ++column)
        bankaGrid->setColumnStretch(column, 1);

    const std::unique_ptr<db::Query> query = FDM->CreateQ();
    FDM->openQ(
        QStringLiteral("SELECT * FROM(") + FDM->SelectBankaSQL() + QStringLiteral(") AS A ORDER BY ADI"), query.get());
    QFont font = this->font();
    font.setPointSize(14);
    font.setBold(true);
    int cell = 0;
    for (query->First(); !query->Eof(); query->Next()) {
        auto* button = new QPushButton(query->FieldByName(QStringLiteral("ADI")).AsString(), bankaPanel);
        button->setFont(font);
        button->setAutoDefault(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const int bank = query->FieldByName(QStringLiteral("IND")).AsInteger();
        button->setProperty("Tag", bank);
        auto* holder = new QWidget(bankaPanel);
        auto* margin = new QVBoxLayout(holder);
        margin->setContentsMargins(5, 5, 5, 5);
        margin->addWidget(button);
        // Cells fill from left to right: the fifth bank has cell 4 and lands in row 1, column 1.
        bankaGrid->addWidget(holder, cell / 3, cell % 3);
        holder->show(); // the window is already showing
        bankaBtns << button;
        // The number is captured by value, because the query has moved on by the time a button is
        // pressed.
        connect(button, &QPushButton::clicked, this, [this, bank] {
            FBankaID = bank;
            accept();
        });
        ++cell;
    }
}

bool ShowBankaSec(QWidget* parent, TvzUniversalDataMod* module, int& bank)
{
    TbankaSecForm form(module, parent);
    const bool ok = form.exec() == QDialog::Accepted;
    bank = ok ? form.FBankaID : 0;
    return ok;
}

} // namespace vz

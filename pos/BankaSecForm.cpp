/*
 * Shows the banks as a grid of large buttons and returns the one chosen for a card payment.
 * ShowBankaSec builds a new form for each call and runs it; showing the form reads the banks and
 * creates the buttons, and a click stores that bank's id, which is copied out when the dialog is
 * accepted.
 */
#include "pos/BankaSecForm.h"

#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
#include "pos/DialogSupport.h"

#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vz {

namespace {
constexpr int kRowHeight = 110;
constexpr int kMinimumCells = 15;
} // namespace

TbankaSecForm::TbankaSecForm(TvzUniversalDataMod* dataMod, QWidget* parent)
    : QDialog(parent)
    , FDM(dataMod)
{
    setWindowTitle(QStringLiteral("VISA Ödemesi İçin Banka Seçin"));
    resize(720, 600);
    auto* layout = new QVBoxLayout(this);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridPanel1 = new QWidget;
    FGrid = new QGridLayout(GridPanel1);
    FGrid->setContentsMargins(0, 0, 0, 0);
    FGrid->setSpacing(0);
    ScrollBox1->setWidget(GridPanel1);
    layout->addWidget(ScrollBox1, 1);
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    layout->addWidget(IptalBtn);
}

void TbankaSecForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; filling again then would add the buttons a second time.
    if (event->spontaneous())
        return;
    FBankaID = 0;
    // Qt does not support exceptions leaving an event handler, so a failed read ends in an error
    // box here.
    try {
        fillBanks();
    } catch (const std::exception& e) {
        ShowErrorBox(FErrorBox, QStringLiteral("Bankalar Okunamadı"), QString::fromUtf8(e.what()));
    }
}

void TbankaSecForm::fillBanks()
{
    const int count
        = FDM->GetDBValue(QStringLiteral("SELECT COUNT(*) FROM TBLBANKALAR WHERE COALESCE(DELETED, 0) = 0"), 0).toInt();
    const int n = qMax(count, kMinimumCells);
    // 16 banks give 16 / 3 + 1 = 6 rows and a panel height of 5 * 120 + 120 = 720. Fewer than 15
    // are laid out as 15, which also makes 6 rows.
    FGridRows = n / 3 + 1;
    for (int r = 0; r < FGridRows; ++r)
        FGrid->setRowMinimumHeight(r, kRowHeight);
    GridPanel1->setFixedHeight(n / 3 * 120 + 120);

    std::unique_ptr<db::Query> q = FDM->CreateQ();
    FDM->openQ(
        QStringLiteral("SELECT * FROM(") + FDM->SelectBankaSQL() + QStringLiteral(") AS A ORDER BY ADI"), q.get());
    int cell = 0;
    for (q->First(); !q->Eof(); q->Next(), ++cell) {
        const int id = q->FieldByName(QStringLiteral("IND")).AsInteger();
        // The cell's margin of 5 on every side around its button.
        auto* holder = new QWidget(GridPanel1);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(5, 5, 5, 5);
        QPushButton* button = ResultButton(
            this, q->FieldByName(QStringLiteral("ADI")).AsString(), QDialog::Accepted, [this, id] { FBankaID = id; });
        // setParent hides the button, which is why it is shown explicitly below.
        button->setParent(holder);
        button->setProperty("IND", id);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QFont f = button->font();
        f.setPointSize(13);
        f.setBold(true);
        button->setFont(f);
        holderLayout->addWidget(button);
        // Cells fill row by row: the fifth bank, cell 4, goes to row 1, column 1.
        FGrid->addWidget(holder, cell / 3, cell % 3);
        holder->show(); // the grid is already on screen: new cells show at once
        button->show();
    }
}

bool ShowBankaSec(QWidget* owner, TvzUniversalDataMod* dataMod, int& bankaID, const TErrorBox& errorBox)
{
    TbankaSecForm form(dataMod, owner);
    form.FErrorBox = errorBox;
    // Closing the window counts as cancelling too; bankaID then becomes 0 whatever it held before.
    if (form.exec() != QDialog::Accepted) {
        bankaID = 0;
        return false;
    }
    bankaID = form.FBankaID;
    return true;
}

} // namespace vz

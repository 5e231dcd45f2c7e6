/*
 * Shows one list of exchange lines with a barcode box, a delete button and the gross total. Enter
 * or the delete button passes the request to the TExchangeList, which holds the lines and does the
 * arithmetic. When the total changes, the list calls back into the panel, which resets the grid,
 * rewrites the total, informs its own listener and returns the focus to the barcode box. The grid
 * model keeps no copy of the lines, so it must be reset after a change.
 */
#include "pos/dialogs/UrunListPanel.h"

#include "data/NumberFormat.h"
#include "pos/dialogs/DialogSupport.h"
#include "widgets/GridStyles.h"
#include "widgets/VZTaskDialog.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vz {

class TExchangeLinesModel : public QAbstractTableModel
{
public:
    explicit TExchangeLinesModel(TExchangeList& list, QObject* parent)
        : QAbstractTableModel(parent)
        , FList(list)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FList.Lines().size(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The list can shrink before the model is reset, so a row past the end answers nothing
        // instead of reading outside the lines.
        if (!index.isValid() || index.row() >= FList.Lines().size())
            return {};
        const TExchangeLine& l = FList.Lines().at(index.row());
        if (role == Qt::TextAlignmentRole && index.column() > 0)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return l.CINSI;
        case 1:
            return FormatFloat(QStringLiteral("#,##0.###"), l.MIKTARI);
        case 2:
            return FormatFloat(QStringLiteral("#,##0.00"), l.KDVDAHILFIYATI);
        // Column 3, the line total. A further column needs a change here, in columnCount and in
        // the captions with their limit of 4.
        default:
            return FormatFloat(QStringLiteral("#,##0.00"), l.KDVDAHILTUTARI);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const captions[] = { "Cinsi", "Miktarı", "Fiyatı", "Tutarı" };
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(captions[section]);
        return {};
    }
    // The lines have already changed when this runs. The reset also clears the grid's current row,
    // which SilClick relies on for its choice.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TExchangeList& FList;
};

TUrunListPanel::TUrunListPanel(TvzUniversalDataMod* module, TTillDb& db, int depo, QWidget* parent)
    : QFrame(parent)
    , FList(module, db, depo)
{
    setFrameShape(QFrame::NoFrame);
    QFont big = font();
    big.setPointSize(12);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Barkod"), top);
    caption->setFont(big);
    caption->setFixedWidth(200);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    barkod = new QLineEdit(top);
    barkod->setFont(big);
    silBtn = new QPushButton(QStringLiteral("SİL"), top);
    MakeTouchButton(silBtn);
    silBtn->setMinimumWidth(100);
    // The scanner ends every code with Enter: in a dialog it must never press a button.
    silBtn->setAutoDefault(false);
    topLayout->addWidget(caption);
    topLayout->addWidget(barkod, 1);
    topLayout->addWidget(silBtn);

    FModel = new TExchangeLinesModel(FList, this);
    grid = new QTableView(this);
    grid->setModel(FModel);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setColumnWidth(0, 270);
    grid->setColumnWidth(1, 65);
    grid->setColumnWidth(2, 55);
    grid->setColumnWidth(3, 75);
    FollowTillGridStyles(grid);

    toplamLabel = new QLabel(QStringLiteral("0,00 ₺"), this);
    toplamLabel->setFont(big);
    toplamLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    layout->addWidget(top);
    layout->addWidget(grid, 1);
    layout->addWidget(toplamLabel);

    // Connected last: changed uses the model, the total label and the barcode box, so all three
    // must exist before the list can report a total.
    FList.OnTutarChange = [this](long double gross) { changed(gross); };
    connect(barkod, &QLineEdit::returnPressed, this, &TUrunListPanel::BarkodEnter);
    connect(silBtn, &QPushButton::clicked, this, &TUrunListPanel::SilClick);
}

TUrunListPanel::~TUrunListPanel() = default;

// Runs on the list's report of a new total. The grid is reset before the listener is called, so a
// listener finds the panel up to date; the focus goes back last, ready for the next scan.
void TUrunListPanel::changed(long double gross)
{
    FModel->reload();
    toplamLabel->setText(FormatFloat(QStringLiteral("#,##0.00"), gross) + QStringLiteral(" ₺"));
    if (OnTutarChange)
        OnTutarChange(this, gross);
    barkod->setFocus();
}

// Trimming only decides whether there is anything to look up; the list gets the text as it was
// entered.
void TUrunListPanel::BarkodEnter()
{
    const QString text = barkod->text();
    if (!text.trimmed().isEmpty()) {
        // Leaving the entry before the look-up: a scanner's next code never lands behind this one.
        barkod->clear();
        // The look-up reads the database: a failure goes to the window's error box, the list stays.
        RunGuarded(FList.Error, [&] { FList.Scan(text); });
    }
    // Clears an entry of blanks, which skipped the look-up, and drops characters that came in
    // while a look-up ran.
    barkod->clear();
    barkod->setFocus();
}

void TUrunListPanel::SilClick()
{
    // Without a current row the last line is meant: with 3 lines that is row 2, so a cashier can
    // take back the latest entry without touching the grid. An empty list gives -1 and returns
    // before the question.
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : FList.Lines().size() - 1;
    if (FList.Lines().isEmpty() || row < 0)
        return;
    const QString headline = QStringLiteral("İşlem Silme Onayı");
    const QString text = QStringLiteral("Bu işlem silinecektir.\r\n\r\nEmin misiniz?");
    bool yes = false;
    // A set AskFor takes the place of the task dialog; in both cases only a yes deletes the line.
    if (AskFor) {
        yes = AskFor(headline, text);
    } else {
        TVZTaskDialog dlg;
        dlg.SetInst(QStringLiteral("Danışma"));
        dlg.SetContent(headline + QStringLiteral("\r\n") + text);
        yes = dlg.AskYesNo();
    }
    if (yes)
        FList.Delete(row);
}

long double TUrunListPanel::Calculate()
{
    return FList.Calculate();
}

} // namespace vz

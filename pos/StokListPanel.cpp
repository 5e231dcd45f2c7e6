/*
 * The stock search runs as a short loop: a text change in the box calls Search, the model picks
 * the matching rows, the first of them becomes current, and Choose later reads that current row.
 * The model keeps the loaded list and, beside it, the row numbers the last search let through, so
 * the grid's rows are positions in that result and not in the list. Open loads the list and
 * repeats the search; the till's ShowStokList calls it at the first showing only. An event filter
 * on the box and the grid handles the keys that move between them.
 */
#include "pos/StokListPanel.h"

#include "data/NumberFormat.h"
#include "pos/dialogs/DialogSupport.h"
#include "pos/rules/StokList.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace vz {

// The rows of the stock list that the search lets through, in the list's order.
class TStokListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    TStokList List;

    void search(const QString& text)
    {
        // The reset makes the grid drop its current row and selection, which is why the panel
        // selects a row again after a search.
        beginResetModel();
        FShown = List.Search(text);
        endResetModel();
    }
    // Takes a grid row, not a list row: with FShown = {4, 9}, row 1 gives list row 9. Row -1, as
    // an invalid index has, and rows past the end give null. The pointer leads into List, so do
    // not keep it across a reload.
    const TStokListRow* row(int shown) const
    {
        return shown >= 0 && shown < FShown.size() ? &List.Rows().at(FShown.at(shown)) : nullptr;
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FShown.size(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const TStokListRow* r = row(index.row());
        if (!r)
            return {};
        const bool number = index.column() == 2 || index.column() == 4;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return r->Kod;
        case 1:
            return r->Cinsi;
        case 2:
            return FormatFloat(QStringLiteral("#,##0.###"), r->Depo);
        case 3:
            return r->Birim;
        default:
            return FormatFloat(QStringLiteral("#,#0.#0"), r->Fiyat);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The order must match the columns in data(), and the count the 5 in columnCount().
        static const char* const captions[] = { "Stok Kodu", "Cinsi", "Depo Mik.", "Birim", "Fiyatı" };
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 5)
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromUtf8(captions[section]);
    }

private:
    // Positions in List.Rows(); they fit only the list they were searched in, so a reload of List
    // needs a new search().
    QVector<int> FShown;
};

TStokListPanel::TStokListPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("stokListPanel"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    // The panel floats over the till's other widgets, which would show through without a filled
    // background.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);

    QFont big = font();
    big.setPointSize(14);
    auto* search = new QHBoxLayout;
    searchLabel = new QLabel(QStringLiteral("Stok Kodu / Cinsi"), this);
    searchLabel->setFont(big);
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("stokAraEdit"));
    searchEdit->setPlaceholderText(QStringLiteral("Stok Kodu / Cinsi"));
    searchEdit->setMinimumHeight(40);
    searchEdit->setFont(big);
    searchLabel->setBuddy(searchEdit);
    search->addWidget(searchLabel);
    search->addWidget(searchEdit, 1);
    layout->addLayout(search);

    FModel = new TStokListModel(this);
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("stokListView"));
    grid->setModel(FModel);
    grid->setFont(big);
    grid->horizontalHeader()->setFont(big);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Every item of the shop is listed: rows of one fixed height need no measuring.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Measured after setFont, so the height fits the 14 point text.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 10);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Column 1 stretches over the remaining width, so its 0 is never applied.
    const int widths[] = { 170, 0, 110, 90, 130 };
    for (int c : { 0, 2, 3, 4 })
        grid->setColumnWidth(c, widths[c]);
    layout->addWidget(grid, 1);
    connect(grid, &QTableView::doubleClicked, this, [this] { Choose(); });

    keyb = new TTouchKeyboard(this);
    keyb->SetKeys(TTouchKeyboard::QwertyKeys());
    keyb->setMinimumHeight(200);
    keyb->SetTarget(this);
    // A tap may follow a click in the grid; the focus goes back to the box first.
    connect(keyb, &TTouchKeyboard::BeforeKey, this, [this] { searchEdit->setFocus(); });
    layout->addWidget(keyb);
    LayoutTouchKeyboard(*keyb, kTurkishKeyboardRows, kTurkishKeyboardCols);

    // textChanged also fires for clear() in Choose, which brings back the full list.
    connect(searchEdit, &QLineEdit::textChanged, this, [this](const QString& text) { Search(text); });
    searchEdit->installEventFilter(this);
    grid->installEventFilter(this);
}

TStokListPanel::~TStokListPanel() = default;

void TStokListPanel::Open(TvzUniversalDataMod* module)
{
    FModel->List.Open(module);
    Search(searchEdit->text());
}

void TStokListPanel::Search(const QString& text)
{
    FModel->search(text);
    if (FModel->rowCount() > 0)
        grid->selectRow(0);
}

void TStokListPanel::Choose()
{
    // Without a current row the index gives -1 and r is null: nothing is handed over, but the
    // panel still closes.
    const TStokListRow* r = FModel->row(grid->currentIndex().row());
    if (r && grid->currentIndex().isValid() && OnChoose)
        OnChoose(r->BirimKartNo, r->StokKartNo);
    searchEdit->clear();
    hide();
}

bool TStokListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Down is consumed, so it only moves the focus: after a search row 0 is current, and the first
    // Down lands there instead of on row 1.
    if (watched == searchEdit && key == Qt::Key_Down) {
        grid->setFocus();
        if (!grid->currentIndex().isValid() && FModel->rowCount() > 0)
            grid->selectRow(0);
        return true;
    }
    if (watched == grid && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        Choose();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace vz

#include "pos/StokListPanel.h"

#include "data/Helpers.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
#include "pos/dialogs/DialogSupport.h"
#include "pos/dialogs/QueryRowsModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vz {

namespace {
const QString kKod = QStringLiteral("STOKKODU");
const QString kCinsi = QStringLiteral("CINSI");
} // namespace

// Rows whose code or name begins with the search text, letter case compared by the Turkish alphabet.
// The upper-case code and name of every row are kept, so a key typed into the box reads no row again.
class TStokListFilter : public QSortFilterProxyModel
{
public:
    TStokListFilter(TQueryRowsModel* rows, QObject* parent)
        : QSortFilterProxyModel(parent)
        , FRows(rows)
    {
        setSourceModel(rows);
    }

    // After the rows were loaded.
    void readKeys()
    {
        FKeys.clear();
        FKeys.reserve(FRows->rowCount());
        for (int i = 0; i < FRows->rowCount(); ++i)
            FKeys.append({ TurkishUpperCase(FRows->value(i, kKod).toString()),
                TurkishUpperCase(FRows->value(i, kCinsi).toString()) });
        invalidateFilter();
    }

    void setText(const QString& text)
    {
        FText = TurkishUpperCase(text);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        if (FText.isEmpty() || row >= FKeys.size())
            return true;
        const auto& keys = FKeys.at(row);
        return keys.first.startsWith(FText) || keys.second.startsWith(FText);
    }

private:
    TQueryRowsModel* FRows;
    QVector<QPair<QString, QString>> FKeys;
    QString FText;
};

TStokListPanel::TStokListPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("stokListPanel"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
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

    FModel = new TQueryRowsModel(this);
    FModel->setFormat(QStringLiteral("FIYATI"), QStringLiteral("#,#0.#0"));
    FModel->setFormat(QStringLiteral("DEPO"), QStringLiteral("#,##0.###"));
    FFilter = new TStokListFilter(FModel, this);
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("stokListView"));
    grid->setModel(FFilter);
    grid->setFont(big);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Every item of the shop is listed: rows of one fixed height need no measuring.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 10);
    layout->addWidget(grid, 1);
    connect(grid, &QTableView::doubleClicked, this, [this] { Choose(); });

    keyb = new TTouchKeyboard(this);
    keyb->SetKeys(TTouchKeyboard::QwertyKeys());
    keyb->setMinimumHeight(200);
    keyb->SetTarget(this);
    connect(keyb, &TTouchKeyboard::BeforeKey, this, [this] { searchEdit->setFocus(); });
    layout->addWidget(keyb);
    LayoutTouchKeyboard(*keyb, kTurkishKeyboardRows, kTurkishKeyboardCols);

    connect(searchEdit, &QLineEdit::textChanged, this, [this](const QString& text) { Search(text); });
    searchEdit->installEventFilter(this);
    grid->installEventFilter(this);
}

TStokListPanel::~TStokListPanel() = default;

void TStokListPanel::Open(TvzUniversalDataMod* module)
{
    // The till's item filter and its "without barcode" choice are for the pick list: the search sees all.
    module->FAllList = true;
    QString sql;
    try {
        sql = module->CreateStoklarSQL(QString());
    } catch (...) {
        module->FAllList = false;
        throw;
    }
    module->FAllList = false;
    std::unique_ptr<db::Query> q = module->CreateQ();
    module->openQ(sql, q.get());
    FModel->load(*q, { kKod, kCinsi, QStringLiteral("DEPO"), QStringLiteral("BIRIMADI"), QStringLiteral("FIYATI") },
        { QStringLiteral("Stok Kodu"), QStringLiteral("Cinsi"), QStringLiteral("Depo Mik."), QStringLiteral("Birim"),
            QStringLiteral("Fiyatı") });
    module->closeQ(q.get());
    FFilter->readKeys();
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    const int widths[] = { 170, 0, 110, 90, 130 };
    for (int c : { 0, 2, 3, 4 })
        grid->setColumnWidth(c, widths[c]);
    Search(searchEdit->text());
}

void TStokListPanel::Search(const QString& text)
{
    FFilter->setText(text);
    if (FFilter->rowCount() > 0)
        grid->selectRow(0);
}

void TStokListPanel::Choose()
{
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && OnChoose) {
        const int row = FFilter->mapToSource(current).row();
        OnChoose(FModel->value(row, QStringLiteral("BIRIMKARTNO")).toInt(),
            FModel->value(row, QStringLiteral("STOKKARTNO")).toInt());
    }
    searchEdit->clear();
    hide();
}

bool TStokListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == searchEdit && key == Qt::Key_Down) {
        grid->setFocus();
        if (!grid->currentIndex().isValid() && FFilter->rowCount() > 0)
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

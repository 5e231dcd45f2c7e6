#include "pos/SaleGridView.h"

#include "data/NumberFormat.h"
#include "pos/CommandArea.h"
#include "pos/SaleModel.h"

#include <QBitArray>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <functional>

namespace vz {

namespace {

// Item names are read in runs of this many characters at least.
constexpr int kReadableNameLength = 20;

// The grid's column header: its captions never change, but the table asks for its size after every new
// line, and the header measures every caption again each time. A new font (a style sheet's) is measured
// once more.
class TFixedHintHeader : public QHeaderView
{
public:
    explicit TFixedHintHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }
    QSize sizeHint() const override
    {
        if (!FHint.isValid())
            FHint = QHeaderView::sizeHint();
        return FHint;
    }
    // The width the section's caption needs, as the header itself measures it.
    int CaptionWidth(int logical) const { return sectionSizeFromContents(logical).width(); }
    std::function<void()> FontChanged;

protected:
    // A header that does not highlight the selection draws a section differently only where its whole
    // column is selected (next to such a column, for a style that marks it). A line selected among others
    // selects no whole column: the header is not repainted for it.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override
    {
        if (!highlightSections()) {
            QBitArray whole(count());
            if (selectionModel() && model())
                for (int section = 0; section < count(); ++section)
                    whole.setBit(section, selectionModel()->isColumnSelected(section, rootIndex()));
            if (whole == FWholeColumns)
                return;
            FWholeColumns = whole;
        }
        QHeaderView::selectionChanged(selected, deselected);
    }

    void changeEvent(QEvent* event) override
    {
        QHeaderView::changeEvent(event);
        if (event->type() != QEvent::FontChange)
            return;
        FHint = QSize();
        if (FontChanged)
            FontChanged();
    }

private:
    mutable QSize FHint;
    QBitArray FWholeColumns;
};

// Qt's scroll area lays its scroll bars out after every change of a range (at once and once more from
// the event loop) and raises both bars each time. With both shown, each raise puts one over the other
// and repaints it with the frame beneath: after every scan, though a raise changes no pixel. While a
// guard lives the bars' boxes take no repaint (the attribute is set directly: turning updates back on
// through setUpdatesEnabled would repaint them); a box moved or resized meanwhile is repainted after.
// The bars themselves repaint as their ranges and values change.
class TScrollBarRaiseGuard
{
public:
    explicit TScrollBarRaiseGuard(const QAbstractScrollArea* area)
    {
        const QScrollBar* bars[] = { area->horizontalScrollBar(), area->verticalScrollBar() };
        for (int i = 0; i < 2; ++i) {
            QWidget* box = bars[i] ? bars[i]->parentWidget() : nullptr;
            // A bar that is the area's own child is laid out without a raise of its own.
            if (!box || box == area || !box->isVisible() || !box->updatesEnabled())
                return;
            FBoxes[i] = box;
            FPlaces[i] = box->geometry();
        }
        for (QWidget* box : FBoxes)
            box->setAttribute(Qt::WA_UpdatesDisabled, true);
        FActive = true;
    }
    ~TScrollBarRaiseGuard()
    {
        if (!FActive)
            return;
        for (int i = 0; i < 2; ++i) {
            FBoxes[i]->setAttribute(Qt::WA_UpdatesDisabled, false);
            if (FBoxes[i]->isVisible() && FBoxes[i]->geometry() != FPlaces[i])
                FBoxes[i]->update();
        }
    }
    TScrollBarRaiseGuard(const TScrollBarRaiseGuard&) = delete;
    TScrollBarRaiseGuard& operator=(const TScrollBarRaiseGuard&) = delete;

private:
    QWidget* FBoxes[2] = { nullptr, nullptr };
    QRect FPlaces[2];
    bool FActive = false;
};

} // namespace

QList<int> SaleColumnWidths(int available, int nameNeed, const QList<int>& wanted, const QList<int>& needed)
{
    const int count = qMin(wanted.size(), needed.size());
    QList<int> asked;
    QList<int> least;
    int leastTotal = 0;
    for (int i = 0; i < count; ++i) {
        asked << qMax(0, wanted.at(i));
        least << qMax(0, needed.at(i));
        leastTotal += least.last();
    }
    nameNeed = qMax(0, nameNeed);
    const int rest = available - nameNeed;
    const QList<int> others = leastTotal <= rest ? RowWidths(asked, least, rest) : least;
    int used = 0;
    for (int w : others)
        used += w;
    return QList<int> { qMax(nameNeed, available - used) } + others;
}

TSaleGridView::TSaleGridView(QWidget* parent)
    : QTableView(parent)
{
    // Scrolled by pixels, a new line at the end moves the rows by exactly its height: the rows moved
    // keep their picture and only the new one is painted. Scrolled by rows, the last row's alignment
    // makes the moved picture miss by a part of a row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* header = new TFixedHintHeader(this);
    setHorizontalHeader(header);
    header->FontChanged = [this] {
        updateGeometries();
        FitColumns();
    };
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int oldSize, int newSize) {
        if (FFitting || column == TSaleModel::Cinsi)
            return;
        // A column dragged or set to a width asks for it from now on; hiding and showing a column
        // (to and from 0) asks for nothing new.
        if (oldSize > 0 && newSize > 0 && column < FWanted.size() && !horizontalHeader()->isSectionHidden(column))
            FWanted[column] = newSize;
        fitLater();
    });
    // Only where even the columns' needs do not fit beside a readable name does the grid scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TSaleGridView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    FAppendedFrom = -1;
    FWhole = true;
    if (!model)
        return;
    FWanted.resize(model->columnCount());
    for (int c = 0; c < FWanted.size(); ++c)
        FWanted[c] = horizontalHeader()->sectionSize(c);
    // The fitting sizes the name; a cashier's drag does not.
    if (TSaleModel::Cinsi < model->columnCount())
        horizontalHeader()->setSectionResizeMode(TSaleModel::Cinsi, QHeaderView::Fixed);
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        if (parent.isValid() || last != this->model()->rowCount() - 1)
            FWhole = true;
        else if (FAppendedFrom < 0 || first < FAppendedFrom)
            FAppendedFrom = first;
    });
    const auto whole = [this] { FWhole = true; };
    connect(model, &QAbstractItemModel::rowsRemoved, this, whole);
    connect(model, &QAbstractItemModel::rowsMoved, this, whole);
    connect(model, &QAbstractItemModel::modelReset, this, whole);
    connect(model, &QAbstractItemModel::layoutChanged, this, whole);
    connect(model, &QAbstractItemModel::columnsInserted, this, whole);
    connect(model, &QAbstractItemModel::columnsRemoved, this, whole);
    connect(model, &QAbstractItemModel::columnsMoved, this, whole);
}

void TSaleGridView::doItemsLayout()
{
    const int from = FAppendedFrom;
    const bool whole = FWhole || from < 0;
    FAppendedFrom = -1;
    FWhole = false;
    if (whole) {
        QTableView::doItemsLayout();
        return;
    }
    {
        const TScrollBarRaiseGuard guard(this);
        updateGeometries();
    }
    const int y = qMax(0, rowViewportPosition(from));
    if (y < viewport()->height())
        viewport()->update(QRect(0, y, viewport()->width(), viewport()->height() - y));
}

void TSaleGridView::TakeWidths()
{
    const QHeaderView* header = horizontalHeader();
    for (int c = 0; c < FWanted.size(); ++c)
        if (c != TSaleModel::Cinsi && !header->isSectionHidden(c) && header->sectionSize(c) > 0)
            FWanted[c] = header->sectionSize(c);
    // A layout kept by an earlier version may have the name stretched or dragged.
    horizontalHeader()->setSectionResizeMode(TSaleModel::Cinsi, QHeaderView::Fixed);
    FitColumns();
}

int TSaleGridView::NameNeed() const
{
    // The mean width of the letters, digits and space item names are written in, most often in capitals.
    static const QString letters = QStringLiteral("ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ0123456789 ");
    const int text = fontMetrics().horizontalAdvance(letters) * kReadableNameLength / int(letters.size());
    return qMax(text + 2 * TSaleCellDelegate::kTextMargin + 2,
        static_cast<const TFixedHintHeader*>(horizontalHeader())->CaptionWidth(TSaleModel::Cinsi));
}

int TSaleGridView::ColumnNeed(int column) const
{
    const int caption = static_cast<const TFixedHintHeader*>(horizontalHeader())->CaptionWidth(column);
    const QString amount = QStringLiteral("#,#0.#0");
    QString usual;
    switch (column) {
    case TSaleModel::Minus:
    case TSaleModel::Plus:
        // A key: as wide as a line is high.
        return qMax(caption, verticalHeader()->defaultSectionSize());
    case TSaleModel::Miktari:
        usual = FormatFloat(amount, 1234.5);
        break;
    case TSaleModel::Birimi:
        usual = QStringLiteral("PAKET");
        break;
    case TSaleModel::Fiyati:
    case TSaleModel::Tutari:
        usual = FormatFloat(amount, 12345.67);
        break;
    case TSaleModel::Iskonto:
        usual = FloatToStr(12.5);
        break;
    default:
        // Model, colour and size are mostly empty; a long one is cut, not the amounts.
        return caption;
    }
    return qMax(caption, fontMetrics().horizontalAdvance(usual) + 2 * TSaleCellDelegate::kTextMargin + 2);
}

int TSaleGridView::ReadableWidth() const
{
    const QHeaderView* header = horizontalHeader();
    int width = 0;
    for (int c = 0; model() && c < model()->columnCount(); ++c)
        if (!header->isSectionHidden(c))
            width += c == TSaleModel::Cinsi ? NameNeed() : ColumnNeed(c);
    return width + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

void TSaleGridView::FitColumns()
{
    FFitDue = false;
    if (!model() || FWanted.isEmpty())
        return;
    QHeaderView* header = horizontalHeader();
    QList<int> columns;
    QList<int> wanted;
    QList<int> needed;
    for (int c = 0; c < FWanted.size(); ++c)
        if (c != TSaleModel::Cinsi && !header->isSectionHidden(c)) {
            columns << c;
            wanted << FWanted.at(c);
            needed << ColumnNeed(c);
        }
    const bool name = !header->isSectionHidden(TSaleModel::Cinsi);
    const QList<int> widths = SaleColumnWidths(viewport()->width(), name ? NameNeed() : 0, wanted, needed);
    FFitting = true;
    if (name)
        header->resizeSection(TSaleModel::Cinsi, widths.first());
    for (int i = 0; i < columns.size(); ++i)
        header->resizeSection(columns.at(i), widths.at(i + 1));
    FFitting = false;
}

void TSaleGridView::fitLater()
{
    if (FFitDue)
        return;
    FFitDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FFitDue)
                FitColumns();
        },
        Qt::QueuedConnection);
}

// Called for the viewport's size too: a vertical scroll bar that comes or goes changes the width.
void TSaleGridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    FitColumns();
}

bool TSaleGridView::event(QEvent* event)
{
    // The scroll area's second layout of its bars comes as a queued call.
    if (event->type() == QEvent::MetaCall) {
        const TScrollBarRaiseGuard guard(this);
        return QTableView::event(event);
    }
    return QTableView::event(event);
}

void TSaleGridView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitColumns();
}

} // namespace vz

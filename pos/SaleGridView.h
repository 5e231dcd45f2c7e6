#pragma once

#include <QList>
#include <QTableView>
#include <QVector>

namespace vz {

// Widths of the sale grid's shown columns, the item name first and then the others in their order. The
// name is the column a cashier must read: it takes what the others leave and never less than `nameNeed`.
// The others keep the widths they ask for (designed, or as a shop's stored layout has them) where the
// grid has room for them beside that name; where it has not, they give up what they have beyond what
// their captions and usual values need; a column asked narrower than its need gets its need. When even
// the needs do not fit beside a readable name, the columns keep their needs and the grid scrolls sideways
// rather than cut an amount.
QList<int> SaleColumnWidths(int available, int nameNeed, const QList<int>& wanted, const QList<int>& needed);

// The till's sale grid. Its columns are fitted to the width it has: the item name, the column a cashier
// must read, takes what the others leave and never less than some twenty characters; the others keep
// the widths they were given (designed, dragged, or restored from a shop's layout) where there is room
// and give up width down to what their captions and usual values need where there is not.
//
// A table view lays its rows out again after rows are inserted and then repaints its whole area; a scan
// only appends a line at the end, so after such a layout only the rows from the first new one down are
// repainted. Any other change of the rows (taken out, moved, a new sale) repaints all. The column captions
// and a scroll bar are repainted when they change, not for every new line.
class TSaleGridView : public QTableView
{
public:
    explicit TSaleGridView(QWidget* parent);

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;

    // The section widths the header has now become the widths the columns ask for (after a stored layout
    // was restored); then the columns are fitted.
    void TakeWidths();
    // Fits the shown columns to the grid's width.
    void FitColumns();
    // The width that shows some twenty characters of an item name, and what a column needs for its
    // caption and usual values, in the grid's present fonts.
    int NameNeed() const;
    int ColumnNeed(int column) const;
    // The narrowest view that shows its shown columns at their needs beside a vertical scroll bar, with
    // no sideways scroll.
    int ReadableWidth() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitLater();

    int FAppendedFrom = -1; // the first row appended since the last layout, or -1
    bool FWhole = true; // the last layout's whole repaint is due
    QVector<int> FWanted; // the width each column asks for
    bool FFitting = false;
    bool FFitDue = false;
};

} // namespace vz

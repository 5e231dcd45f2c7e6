#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QVector>

namespace vz {

class TSale;

// The sale grid's view of the open sale: one row per line, the columns of the till's grid. Edits go to
// the sale's operations; a refused edit (a text the working table cannot hold, a database error)
// reaches the cashier through the sale's `ShowMessage` and the line stays as stored.
class TSaleModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Cinsi,
        Minus,
        Miktari,
        Birimi,
        Plus,
        Fiyati,
        Iskonto,
        Tutari,
        Modeli,
        Renk,
        Beden,
        ColumnCount
    };

    explicit TSaleModel(TSale& sale, QObject* parent = nullptr);

    // Whether the quantity and the price columns can be edited (SATIRDUZELT, FIYATDEGISTIR).
    bool SatirDuzelt = true;
    bool FiyatDegistir = true;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The working table's declared length of a text column (model, colour, size); 0 for the others.
    int TextLength(int column) const;

    // The sale changed: the rows are shown again; `line` (when not -1) is the only line whose shown
    // values changed.
    void Refresh(int line = -1);

private:
    QString displayText(int row, int column) const;

    TSale& FSale;
    int FShown = 0; // rows the views know of
    // The shown texts of each row, made when first painted and dropped when the row changes: the grid
    // paints every row again after each scan, and formatting the amounts is the dearest part of it.
    mutable QVector<QVector<QString>> FTexts;
    mutable QChar FTextsDecimal;
};

} // namespace vz

namespace vz {

// Paints a sale grid cell as plain text on its background, without the style's full item drawing: the
// grid is repainted after every scan, and the style's path costs several times more per cell.
class TSaleCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Space between a cell's text and its left and right edges; a text wider than the rest is cut short.
    static constexpr int kTextMargin = 3;
    // The colour of the grid's lines, which the cells draw themselves (the view draws none).
    QColor GridColor;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The text columns' editors take no more than the working table holds.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Laid-out texts by text and width: the same names and amounts are painted again after every scan.
    mutable QHash<QString, QStaticText> FTexts;
};

} // namespace vz

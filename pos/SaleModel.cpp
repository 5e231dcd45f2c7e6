/*
 * Presents the lines of one open sale as a table and turns cell edits into changes of that sale.
 * Shown texts come from a cache of formatted rows, which displayText() fills by calling data()
 * back under a private role. An edit passes through setData() to the sale and ends in Refresh(),
 * which drops stale texts and tells the views what changed. The views know only FShown rows, so
 * code that adds or removes lines elsewhere must call Refresh() before the grid shows it. The
 * delegate paints those texts and limits the editors of the text columns.
 */
#include "pos/SaleModel.h"

#include "data/ColumnText.h"
#include "data/Error.h"
#include "data/NumberFormat.h"
#include "pos/rules/Sale.h"
#include "widgets/ColumnTextEdit.h"

#include <QLineEdit>
#include <QPainter>

namespace vz {

namespace {

// The role under which data() makes a display text anew for the cache.
constexpr int kMakeText = Qt::UserRole + 1;

// The working table's column behind a text column of the grid.
QString textField(int column)
{
    // The empty result is also the test for "not a text column": TextLength() and the delegate's
    // createEditor() both rely on it.
    switch (column) {
    case TSaleModel::Modeli:
        return QStringLiteral("MODELI");
    case TSaleModel::Renk:
        return QStringLiteral("RENK");
    case TSaleModel::Beden:
        return QStringLiteral("BEDEN");
    default:
        return QString();
    }
}

} // namespace

TSaleModel::TSaleModel(TSale& sale, QObject* parent)
    : QAbstractTableModel(parent)
    , FSale(sale)
{
}

int TSaleModel::rowCount(const QModelIndex& parent) const
{
    // This is FShown and not the sale's own size, because a view may see the row count change only
    // between the begin and end calls in Refresh().
    return parent.isValid() ? 0 : FShown;
}

int TSaleModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSaleModel::data(const QModelIndex& index, int role) const
{
    // Both limits are needed: until Refresh() runs, the sale can already be shorter or longer than
    // the rows the views know.
    if (!index.isValid() || index.row() >= FShown || index.row() >= FSale.Lines().size())
        return QVariant();
    const TSaleLine& l = FSale.Lines().at(index.row());
    const QString amount = QStringLiteral("#,#0.#0");
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case Miktari:
        case Fiyati:
        case Iskonto:
        case Tutari:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Minus:
        case Plus:
            return int(Qt::AlignCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // An editor opens with the plain number, without the display pattern. The other columns fall
    // through to the second switch, so their editors open with the shown text.
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case Miktari:
            return FloatToStr(l.MIKTARI);
        case Fiyati:
            return FloatToStr(l.KDVDAHILFIYATI);
        default:
            break;
        }
    }
    // The display role goes to the cache, while kMakeText passes on to the switch below. Were the
    // cache filled under the display role, the two methods would call each other without end.
    if (role == Qt::DisplayRole)
        return displayText(index.row(), index.column());
    if (role != Qt::EditRole && role != kMakeText)
        return QVariant();
    switch (index.column()) {
    case Cinsi:
        return l.CINSI;
    case Minus:
        return QStringLiteral("−");
    case Miktari:
        return FormatFloat(amount, l.MIKTARI);
    case Birimi:
        return l.BIRIMADI;
    case Plus:
        return QStringLiteral("+");
    case Fiyati:
        return FormatFloat(amount, l.KDVDAHILFIYATI);
    case Iskonto:
        return l.HasIskonto ? FloatToStr(l.ISKONTO) : QString();
    case Tutari:
        return FormatFloat(amount, l.KDVDAHILTUTARI);
    case Modeli:
        return l.MODELI;
    case Renk:
        return l.RENK;
    case Beden:
        return l.BEDEN;
    default:
        return QVariant();
    }
}

QString TSaleModel::displayText(int row, int column) const
{
    // Texts made under other separators are made again.
    const QChar decimal = NumberFormat::current().DecimalSeparator;
    if (decimal != FTextsDecimal) {
        FTexts.clear();
        FTextsDecimal = decimal;
    }
    // Painting row 7 first grows the cache to eight rows and leaves the others empty. An empty row
    // means "not made yet", which is also how Refresh() marks a changed one.
    if (FTexts.size() <= row)
        FTexts.resize(row + 1);
    QVector<QString>& texts = FTexts[row];
    if (texts.isEmpty()) {
        texts.resize(ColumnCount);
        for (int c = 0; c < ColumnCount; ++c)
            texts[c] = data(index(row, c), kMakeText).toString();
    }
    return texts.at(column);
}

QVariant TSaleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // The order follows the Column enum, with empty captions for the two key columns. A new column
    // needs its entry here, or the lookup below reads past the array.
    static const char* const captions[]
        = { "Cinsi", "", "Miktarı", "Birimi", "", "Fiyatı", "İskonto", "Tutarı", "Modeli", "Renk", "Beden" };
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section]) : QVariant();
}

Qt::ItemFlags TSaleModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case Iskonto:
    case Tutari:
        return Qt::ItemIsEnabled;
    case Miktari:
        return SatirDuzelt ? f | Qt::ItemIsEditable : f;
    case Fiyati:
        return SatirDuzelt && FiyatDegistir ? f | Qt::ItemIsEditable : f;
    case Modeli:
    case Renk:
    case Beden:
        return f | Qt::ItemIsEditable;
    default:
        return f;
    }
}

bool TSaleModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The flags are checked here too, so a column closed by SatirDuzelt or FiyatDegistir also
    // refuses a value set from code.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)
        || index.row() >= FSale.Lines().size())
        return false;
    const int row = index.row();
    const QString text = value.toString();
    // A cell is saved inside the grid's event handling: nothing may escape from here.
    try {
        switch (index.column()) {
        case Miktari:
            FSale.TypeQuantity(row, text);
            break;
        case Fiyati: {
            long double gross = 0;
            // The default format is tried first, so it decides where both could read the text. If
            // neither can, the price stays and no message is shown.
            if (!TryStrToFloat(text.trimmed(), gross) && !TryStrToFloat(text.trimmed(), gross, FixedFormat()))
                return false;
            FSale.SetPrice(row, gross);
            break;
        }
        default: {
            // The check comes before the line is touched, so an exception from it leaves nothing
            // to undo.
            CheckColumnText(headerData(index.column(), Qt::Horizontal).toString(), text, TextLength(index.column()));
            TSaleLine& l = FSale.Table().Lines()[row];
            // Among the columns that flags() lets through, only the three text columns get here,
            // so the last choice can only be Beden.
            QString& field = index.column() == Modeli ? l.MODELI : index.column() == Renk ? l.RENK : l.BEDEN;
            const QString before = field;
            field = text;
            // Post() is given only the row, so the new text must be in the line before the call.
            // If it throws, the old text is put back and the outer handler reports the error.
            try {
                FSale.Table().Post(row);
            } catch (...) {
                field = before;
                throw;
            }
            break;
        }
        }
    } catch (const std::exception& e) {
        // The grid is told before the message goes out, so it no longer shows texts cached before
        // the failed edit.
        Refresh();
        const auto* error = dynamic_cast<const Error*>(&e);
        if (FSale.ShowMessage)
            FSale.ShowMessage({ QStringLiteral("Hata"), QStringLiteral("Kaydedilemedi"),
                error ? error->Message() : QString::fromUtf8(e.what()) });
        return false;
    }
    Refresh();
    return true;
}

int TSaleModel::TextLength(int column) const
{
    const QString field = textField(column);
    if (field.isEmpty())
        return 0;
    try {
        return FSale.Table().TextLength(field);
    } catch (const std::exception&) {
        // Unknown for now; the database still refuses a text too long when the cell is saved.
        return 0;
    }
}

// Lines are only ever appended at the end, so a longer sale is told as inserted rows and the views
// keep their place; anything shorter is shown anew.
void TSaleModel::Refresh(int line)
{
    // Cached texts are dropped before any signal, because a view may ask for data while it handles
    // one.
    const int count = FSale.Lines().size();
    if (line >= 0 && line < FTexts.size())
        FTexts[line].clear();
    else if (line < 0)
        FTexts.clear();
    // Texts of removed lines must go, or a later line in the same row would be shown with them.
    if (FTexts.size() > count)
        FTexts.resize(count);
    if (count < FShown) {
        beginResetModel();
        FShown = count;
        endResetModel();
        return;
    }
    // With 3 rows known and 5 lines in the sale, rows 3 to 4 are announced as inserted.
    if (count > FShown) {
        beginInsertRows(QModelIndex(), FShown, count - 1);
        FShown = count;
        endInsertRows();
    }
    if (line >= 0 && line < count)
        emit dataChanged(index(line, 0), index(line, ColumnCount - 1), { Qt::DisplayRole });
    else if (count > 0)
        emit dataChanged(index(0, 0), index(count - 1, ColumnCount - 1), { Qt::DisplayRole });
}

} // namespace vz

namespace vz {

QWidget* TSaleCellDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    const auto* model = qobject_cast<const TSaleModel*>(index.model());
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The limit needs an index straight from a TSaleModel; with a proxy model between, the cast
    // gives null and the editor stays as the base class made it.
    if (model && line && !textField(index.column()).isEmpty())
        LimitToColumn(
            line, model->headerData(index.column(), Qt::Horizontal).toString(), model->TextLength(index.column()));
    return editor;
}

void TSaleCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    if (selected)
        painter->fillRect(option.rect, pal.brush(QPalette::Highlight));
    // The grid's lines, as one-pixel fills at the cell's right and bottom: the view's own line drawing
    // costs a quarter of a repaint.
    const QColor line = GridColor.isValid() ? GridColor : pal.color(QPalette::Mid);
    // QRect::right() is the last pixel inside the cell: 179 for a cell at 100 that is 80 wide. The
    // lines come before the test for an empty text, so empty cells have them too.
    painter->fillRect(QRect(option.rect.right(), option.rect.top(), 1, option.rect.height()), line);
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), line);
    painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const int alignment = index.data(Qt::TextAlignmentRole).toInt();
    const QRect area = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const QString value = index.data(Qt::DisplayRole).toString();
    if (value.isEmpty())
        return;
    // The bar keeps width and text apart: without it, width 7 with "41" and width 74 with "1"
    // would share a key.
    const QString key = QString::number(area.width()) + QLatin1Char('|') + value;
    auto it = FTexts.constFind(key);
    if (it == FTexts.constEnd()) {
        if (FTexts.size() > 4000)
            FTexts.clear();
        QStaticText laidOut(option.fontMetrics.elidedText(value, Qt::ElideRight, area.width()));
        laidOut.setTextFormat(Qt::PlainText);
        // Laying the text out with the cell's font now makes size() below right for the alignment,
        // before the painter has seen the text.
        laidOut.prepare(QTransform(), option.font);
        it = FTexts.insert(key, laidOut);
    }
    const QSizeF size = it->size();
    // In a cell at 100 that is 80 wide, the area runs from 103 to 176. A text 40 wide starts at
    // 136 when right-aligned and at 120 when centred.
    qreal x = area.left();
    if (alignment & Qt::AlignRight)
        x = area.right() - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = area.left() + (area.width() - size.width()) / 2;
    const qreal y = area.top() + (area.height() - size.height()) / 2;
    painter->setFont(option.font);
    painter->drawStaticText(QPointF(x, y), *it);
}

} // namespace vz

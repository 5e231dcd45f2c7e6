/*
 * Sizes and places the till's command keys so that their captions fit where the room allows.
 * RowWidths and ColumnPlaces only calculate; TCommandKey measures and draws its caption, and
 * TCommandArea and TSecondColumn pass those measures to the calculations and set the geometry
 * themselves, without Qt layouts. Hidden keys are left out of measuring and placing. Here only a
 * resize calls Arrange, so after keys are added, shown, hidden or given another DesignedWidth the
 * caller has to call it.
 */
#include "pos/CommandArea.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vz {

namespace {

// Room between a caption and the key's frame.
constexpr int kCaptionInset = 2;
// A keypad key is never narrower than a fingertip.
constexpr int kSmallestKeypadKey = 48;

// Wrapping does not break inside a word, so a word too long for the area makes the used rectangle
// wider than the area; the width test catches that.
bool captionFits(const QFont& font, const QRect& area, const QString& caption)
{
    const QRect used = QFontMetrics(font).boundingRect(area, TCommandKey::CaptionFlags(), caption);
    return used.width() <= area.width() && used.height() <= area.height();
}

// Moves a key to another panel; a key hidden by the settings stays hidden, the others show with it.
void moveKey(QWidget* key, QWidget* to)
{
    // setParent makes a widget invisible even if it was shown, so the state is read before the
    // move and set again after it.
    const bool hidden = key->isHidden();
    key->setParent(to);
    key->setHidden(hidden);
}

} // namespace

// ---- Rules -----------------------------------------------------------------------------------------

QList<int> RowWidths(const QList<int>& designed, const QList<int>& needed, int available)
{
    const int count = qMin(designed.size(), needed.size());
    QList<int> widths;
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        widths << qMax(designed.at(i), needed.at(i));
        total += widths.last();
    }
    // A negative width counts as 0, so the shares below cannot turn negative.
    available = qMax(0, available);
    if (total <= available)
        return widths;
    qint64 spare = 0;
    for (int i = 0; i < count; ++i)
        spare += widths.at(i) - needed.at(i);
    const qint64 over = total - available;
    if (spare >= over) {
        // Each key gives up its share of what it has beyond its caption; what rounding leaves over is
        // taken a pixel at a time from keys that still have some to give.
        qint64 left = over;
        // Three keys designed 100 wide and needing 50, with 290 available: over is 10, spare 150,
        // and each cut is 50 * 10 / 150 = 3. The one pixel left comes off the first key, which
        // gives 96, 97 and 97.
        for (int i = 0; i < count && spare > 0; ++i) {
            const int cut = int((widths.at(i) - needed.at(i)) * over / spare);
            widths[i] -= cut;
            left -= cut;
        }
        // This ends because spare >= over: after the cuts the keys together still have at least
        // `left` pixels above their needs.
        for (int i = 0; left > 0; i = (i + 1) % count)
            if (widths.at(i) > needed.at(i)) {
                --widths[i];
                --left;
            }
        return widths;
    }
    // Needs of 80 and 120 in 150 pixels become 60 and 90. Rounding down keeps the sum within
    // `available`, and counting each need as at least 1 keeps the divisor above zero.
    qint64 need = 0;
    for (int i = 0; i < count; ++i)
        need += qMax(1, needed.at(i));
    for (int i = 0; i < count; ++i)
        widths[i] = int(qMax(1, needed.at(i)) * qint64(available) / need);
    return widths;
}

QList<QPoint> ColumnPlaces(const QList<int>& heights, int height, int* columns)
{
    QList<QPoint> places;
    int column = 0;
    int y = 0;
    for (int h : heights) {
        // A key higher than the column is counted at the column's height, so it fills a column of
        // its own instead of never fitting.
        h = qMin(h, height);
        if (y > 0 && y + h > height) {
            ++column;
            y = 0;
        }
        places << QPoint(column, y);
        y += h;
    }
    const int needed = places.isEmpty() ? 0 : column + 1;
    // Four keys of 50 in a height of 150 are first placed as 3 and 1; perColumn is then (4 + 2 -
    // 1) / 2 = 2, and they end as 2 and 2.
    if (needed > 1) {
        // As many keys in each column, in order, where that fits: the columns end at one height.
        const int perColumn = int((heights.size() + needed - 1) / needed);
        QList<QPoint> even;
        y = 0;
        for (int i = 0; i < heights.size(); ++i) {
            if (i % perColumn == 0)
                y = 0;
            const int h = qMin(heights.at(i), height);
            if (y + h > height)
                break;
            even << QPoint(i / perColumn, y);
            y += h;
        }
        // `even` is shorter than `heights` when one of its columns ran out of height; the first
        // placing, which fits, is then kept.
        if (even.size() == heights.size())
            places = even;
    }
    if (columns) {
        int count = 0;
        for (const QPoint& p : places)
            count = qMax(count, p.x() + 1);
        *columns = count;
    }
    return places;
}

// ---- TCommandKey -----------------------------------------------------------------------------------

TCommandKey::TCommandKey(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    // A click on the key leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

int TCommandKey::CaptionFlags()
{
    return Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
}

QRect TCommandKey::captionRect(const QSize& size) const
{
    // The style is asked about a size the key need not have at present, so that NeededWidth can
    // measure a key before it is resized.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), size);
    return style()
        ->subElementRect(QStyle::SE_PushButtonContents, &option, this)
        .adjusted(kCaptionInset, kCaptionInset, -kCaptionInset, -kCaptionInset);
}

QRect TCommandKey::CaptionRect() const
{
    return captionRect(size());
}

QFont TCommandKey::CaptionFont() const
{
    QFont f = font();
    const QRect area = CaptionRect();
    // QFontInfo gives pixels also for a font set in points, where QFont::pixelSize() answers -1.
    // The loop stops at kSmallestPixelSize even if the caption still does not fit.
    int pixels = QFontInfo(f).pixelSize();
    while (pixels > kSmallestPixelSize && !captionFits(f, area, text()))
        f.setPixelSize(--pixels);
    return f;
}

int TCommandKey::NeededWidth(int height) const
{
    // A trial key 4000 wide shows how much width the frame and the inset take; that amount is
    // added to the width found for the caption.
    constexpr int probe = 4000;
    const QRect inside = captionRect(QSize(probe, height));
    const int frame = probe - inside.width();
    const QString caption = text();
    if (caption.isEmpty())
        return frame;
    const QFont f = font();
    const int lineHeight = qMax(1, inside.height());
    // The caption on one line; narrower, it wraps at word breaks while the lines fit the height.
    int widest = QFontMetrics(f).boundingRect(QRect(0, 0, probe, lineHeight), CaptionFlags(), caption).width();
    // When even a single line is too high for the key, wrapping cannot help, so the one-line width
    // is the answer and CaptionFont makes the font smaller at drawing.
    if (!captionFits(f, QRect(0, 0, widest, lineHeight), caption))
        return widest + frame;
    // Binary search for the narrowest fitting width: `widest` fits at every step, and widths below
    // `narrow` are taken as too small. It relies on a caption that fits one width also fitting the
    // wider ones.
    int narrow = 1;
    while (narrow < widest) {
        const int middle = (narrow + widest) / 2;
        if (captionFits(f, QRect(0, 0, middle, lineHeight), caption))
            widest = middle;
        else
            narrow = middle + 1;
    }
    return widest + frame;
}

QSize TCommandKey::sizeHint() const
{
    return { DesignedWidth, 50 };
}

QSize TCommandKey::minimumSizeHint() const
{
    return { 0, 0 };
}

void TCommandKey::paintEvent(QPaintEvent*)
{
    // The style draws the button with its text cleared, and the caption is drawn over it
    // separately, wrapped and in the font from CaptionFont.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    int flags = CaptionFlags();
    // Where the style underlines no shortcuts, the '&' is still taken out of the caption; only the
    // line under the letter is left off.
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags = (flags & ~Qt::TextShowMnemonic) | Qt::TextHideMnemonic;
    painter.setFont(CaptionFont());
    painter.drawItemText(CaptionRect(), flags, option.palette, isEnabled(), text(), QPalette::ButtonText);
}

// ---- TCommandArea ----------------------------------------------------------------------------------

TCommandArea::TCommandArea(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("btnPanel"));
    keyb = new QWidget(this);
    keyb->setObjectName(QStringLiteral("keyb"));
    Panel6 = new QWidget(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel14 = new QWidget(this);
    Panel14->setObjectName(QStringLiteral("Panel14"));
    Panel13 = new QWidget(this);
    Panel13->setObjectName(QStringLiteral("Panel13"));
    const char* const captions[] = { "7", "8", "9", "4", "5", "6", "1", "2", "3", "x", "0", "." };
    for (const char* caption : captions) {
        auto* key = new QPushButton(QLatin1String(caption), keyb);
        key->setFocusPolicy(Qt::NoFocus);
        const QString text = key->text();
        connect(key, &QPushButton::clicked, this, [this, text] {
            // The callback is looked up at the click, so it can be set after construction; until
            // then a press does nothing.
            if (KeypadPressed)
                KeypadPressed(text);
        });
        FKeypadKeys << key;
    }
}

QWidget* TCommandArea::Row(int row) const
{
    return row <= 1 ? Panel6 : (row == 2 ? Panel14 : Panel13);
}

QList<TCommandKey*> TCommandArea::RowKeys(int row) const
{
    return FRows[qBound(1, row, 3) - 1];
}

void TCommandArea::AddKey(int row, TCommandKey* key)
{
    // A row number outside 1 to 3 goes to the nearest row, as in Row and RowKeys.
    row = qBound(1, row, 3);
    moveKey(key, Row(row));
    // Adding a key again to its row moves it to the end instead of listing it twice.
    FRows[row - 1].removeAll(key);
    FRows[row - 1] << key;
}

int TCommandArea::rowHeight(int row, int areaHeight)
{
    // The third row takes what the division leaves: a height of 200 gives 66, 66 and 68.
    const int third = areaHeight / 3;
    return row < 3 ? third : areaHeight - 2 * third;
}

int TCommandArea::keypadMinimum() const
{
    // Three keys of 48 make 144, unless KeypadWidth is configured smaller; a hidden keypad takes
    // no room.
    return keyb->isHidden() ? 0 : qMin(KeypadWidth, 3 * kSmallestKeypadKey);
}

int TCommandArea::MinimumWidth(int height) const
{
    int rows = 0;
    for (int row = 1; row <= 3; ++row) {
        int width = 0;
        for (TCommandKey* key : FRows[row - 1])
            if (!key->isHidden())
                width += key->NeededWidth(rowHeight(row, height));
        rows = qMax(rows, width);
    }
    return rows + keypadMinimum();
}

void TCommandArea::Arrange()
{
    const int width = this->width();
    const int height = this->height();
    QList<QList<TCommandKey*>> shown;
    QList<QList<int>> designed, needed;
    int rowsNeed = 0;
    int rowsWant = 0;
    for (int row = 1; row <= 3; ++row) {
        QList<TCommandKey*> keys;
        QList<int> d, n;
        int need = 0;
        int want = 0;
        for (TCommandKey* key : FRows[row - 1])
            if (!key->isHidden()) {
                keys << key;
                d << key->DesignedWidth;
                n << key->NeededWidth(rowHeight(row, height));
                need += n.last();
                want += d.last();
            }
        shown << keys;
        designed << d;
        needed << n;
        rowsNeed = qMax(rowsNeed, need);
        rowsWant = qMax(rowsWant, qMax(want, need));
    }

    // The keypad keeps its width while every row gets its designed width (a key whose caption needs
    // more takes it from its neighbours). Where they do not both fit, the keypad and the fullest row each
    // give up a share of what they have beyond their least (the keypad's smallest keys, the row's
    // captions); a caption is drawn smaller only when both are down to their least.
    int keypad = 0;
    if (!keyb->isHidden()) {
        // With KeypadWidth 200, a least of 144, rows that want 600 and need 400, and a width of
        // 700, 100 pixels are missing. The keypad gives up 100 * 56 / (56 + 200) = 21 and gets
        // 179; the rows get 521.
        const int least = keypadMinimum();
        if (KeypadWidth + rowsWant <= width)
            keypad = KeypadWidth;
        else if (least + rowsNeed >= width)
            keypad = least;
        else
            keypad = KeypadWidth
                - int(qint64(KeypadWidth + rowsWant - width) * (KeypadWidth - least)
                    / qMax(1, KeypadWidth - least + rowsWant - rowsNeed));
        // In an area narrower than the keypad's least, this keeps the rows' width from turning
        // negative.
        keypad = qBound(0, keypad, width);
    }
    const int keypadX = KeypadOnRight ? width - keypad : 0;
    keyb->setGeometry(keypadX, 0, keypad, height);
    const int keyWidth = keypad / 3;
    const int keyHeight = height / 4;
    QFont digits = font();
    // The digits take 9/20 of the key's shorter side, between 12 and 40 pixels: a key 66 by 60
    // gets 27.
    digits.setPixelSize(qBound(12, qMin(keyWidth, keyHeight) * 9 / 20, 40));
    for (int i = 0; i < FKeypadKeys.size(); ++i) {
        const int column = i % 3;
        const int row = i / 3;
        FKeypadKeys.at(i)->setFont(digits);
        FKeypadKeys.at(i)->setGeometry(column * keyWidth, row * keyHeight,
            column == 2 ? keypad - 2 * keyWidth : keyWidth, row == 3 ? height - 3 * keyHeight : keyHeight);
    }

    const int rowsX = KeypadOnRight ? 0 : keypad;
    const int rowsWidth = width - keypad;
    int y = 0;
    for (int row = 1; row <= 3; ++row) {
        const int h = rowHeight(row, height);
        Row(row)->setGeometry(rowsX, y, rowsWidth, h);
        y += h;
        const QList<int> widths = RowWidths(designed.at(row - 1), needed.at(row - 1), rowsWidth);
        int x = 0;
        for (int i = 0; i < widths.size(); ++i) {
            // `shown`, `designed` and `needed` were filled together, so one index means the same
            // key in all of them and in `widths`.
            shown.at(row - 1).at(i)->setGeometry(x, 0, widths.at(i), h);
            x += widths.at(i);
        }
    }
}

void TCommandArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Arrange();
}

// ---- TSecondColumn ---------------------------------------------------------------------------------

TSecondColumn::TSecondColumn(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel19"));
}

void TSecondColumn::SetKeys(const QList<TCommandKey*>& keys)
{
    FKeys = keys;
    for (TCommandKey* key : keys)
        moveKey(key, this);
}

QList<TCommandKey*> TSecondColumn::shownKeys() const
{
    QList<TCommandKey*> shown;
    for (TCommandKey* key : FKeys)
        if (!key->isHidden())
            shown << key;
    return shown;
}

int TSecondColumn::ColumnWidth(int least) const
{
    int width = least;
    for (TCommandKey* key : shownKeys())
        width = qMax(width, key->NeededWidth(key->DesignedWidth));
    return width;
}

int TSecondColumn::WidthFor(int height) const
{
    QList<int> heights;
    for (TCommandKey* key : shownKeys())
        heights << key->DesignedWidth;
    if (heights.isEmpty())
        return 0;
    int columns = 0;
    ColumnPlaces(heights, height, &columns);
    // Split over several columns the keys take only what their captions need, so that the sale grid
    // beside them keeps its room on a low screen.
    return columns * ColumnWidth(columns <= 1 ? kDesignedWidth : kSmallestKeypadKey);
}

void TSecondColumn::Arrange()
{
    const QList<TCommandKey*> keys = shownKeys();
    QList<int> heights;
    for (TCommandKey* key : keys)
        heights << key->DesignedWidth;
    int columns = 0;
    const QList<QPoint> places = ColumnPlaces(heights, height(), &columns);
    // Without shown keys there are no columns, and the division below would be by zero.
    if (columns == 0)
        return;
    // Rounding down can leave a few pixels, fewer than the number of columns, unused at the right
    // edge.
    const int columnWidth = width() / columns;
    for (int i = 0; i < keys.size(); ++i)
        keys.at(i)->setGeometry(
            places.at(i).x() * columnWidth, places.at(i).y(), columnWidth, qMin(heights.at(i), height()));
}

void TSecondColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Arrange();
}

} // namespace vz

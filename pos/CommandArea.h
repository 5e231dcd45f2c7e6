#pragma once

#include <QList>
#include <QPoint>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace vz {

// ---- Rules of the command area, without a window ---------------------------------------------------

// Widths of one row's keys, left to right. Each key asks for its designed width and needs at least the
// width its caption fits in. Designed widths are kept where the row has room (widened to a caption that
// needs more); where it has not, the keys give up what they have beyond their captions' need, and when
// even the needs do not fit, the row is shared in proportion to them. The result never passes `available`.
QList<int> RowWidths(const QList<int>& designed, const QList<int>& needed, int available);

// Places of keys of the given heights stacked in columns `height` high: (column, top) per key. One
// column when they all fit; otherwise as few columns as hold them, filled evenly in order.
QList<QPoint> ColumnPlaces(const QList<int>& heights, int height, int* columns);

// ---- Widgets ---------------------------------------------------------------------------------------

// A command key of the till: its caption wraps at word breaks and is drawn smaller only when it would
// not fit the key's frame otherwise, so a narrow screen never cuts a caption.
class TCommandKey : public QPushButton
{
    Q_OBJECT

public:
    explicit TCommandKey(const QString& caption, QWidget* parent = nullptr);

    // WIDTH of the key's section: its width in a row, its height in the second column.
    int DesignedWidth = 100;
    // The narrowest key, `height` high, whose frame holds the caption in the key's own font.
    int NeededWidth(int height) const;
    // The caption's area inside the key's frame at its present size.
    QRect CaptionRect() const;
    // The font the caption is drawn in: the key's own, or a smaller one where that does not fit.
    QFont CaptionFont() const;
    // Text flags of the caption (centred, wrapped at word breaks, '&' marking the mnemonic).
    static int CaptionFlags();
    // Below this size a caption is not made any smaller.
    static constexpr int kSmallestPixelSize = 11;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect captionRect(const QSize& size) const;
};

// The bottom area of the grid side: the keypad and the three command rows (Panel6, Panel14, Panel13),
// each row a third of the area's height. The keypad keeps its configured width where the rows leave
// room for it and gives way to the rows' captions where they do not.
class TCommandArea : public QWidget
{
    Q_OBJECT

public:
    explicit TCommandArea(QWidget* parent = nullptr);

    QWidget* keyb = nullptr; // the keypad: 4 rows of 3 keys
    QWidget* Panel6 = nullptr; // row 1
    QWidget* Panel14 = nullptr; // row 2
    QWidget* Panel13 = nullptr; // row 3
    QList<QPushButton*> KeypadKeys() const { return FKeypadKeys; }
    // The caption of a pressed keypad key.
    std::function<void(const QString& caption)> KeypadPressed;

    // [TERVOGENEL] MENUPANELKLAVYEWIDTH.
    int KeypadWidth = 200;
    // The keypad at the area's right edge (the grid side on the right), else at its left.
    bool KeypadOnRight = true;

    // Puts `key` at the end of row 1, 2 or 3.
    void AddKey(int row, TCommandKey* key);
    QWidget* Row(int row) const;
    QList<TCommandKey*> RowKeys(int row) const;
    // The narrowest area, `height` high, whose rows hold every caption beside the smallest keypad.
    int MinimumWidth(int height) const;
    void Arrange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static int rowHeight(int row, int areaHeight);
    int keypadMinimum() const;
    QList<TCommandKey*> FRows[3];
    QList<QPushButton*> FKeypadKeys;
};

// The second button column (Panel19): the keys whose section has ALIGN 1, top to bottom in the order
// of their SIRANO, each as high as its WIDTH. Where the screen is not high enough for them all, the
// column becomes two (or more) columns side by side, so that no key is cut or made lower.
class TSecondColumn : public QWidget
{
    Q_OBJECT

public:
    explicit TSecondColumn(QWidget* parent = nullptr);

    void SetKeys(const QList<TCommandKey*>& keys);
    QList<TCommandKey*> Keys() const { return FKeys; }
    // Width of one column: `least`, or what the widest caption needs.
    int ColumnWidth(int least) const;
    // The width the keys take in a column `height` high; 0 without keys.
    int WidthFor(int height) const;
    void Arrange();

    static constexpr int kDesignedWidth = 120;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<TCommandKey*> shownKeys() const;
    QList<TCommandKey*> FKeys;
};

} // namespace vz

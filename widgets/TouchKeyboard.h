#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVector>
#include <QWidget>

namespace vz {

// One key of a touch keyboard: its caption, and the key code and text it types.
struct TTouchKey
{
    QString Caption;
    int KeyCode = 0;
    QString Text;
};

// A key of the touch keyboard: a flat face in the normal or pressed colours. It never takes the
// focus, so the entry it types into keeps it.
class TTouchKeyButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TTouchKeyButton(const TTouchKey& key, QWidget* parent = nullptr);

    const TTouchKey& Key() const { return FKey; }
    QColor Color, DownColor, TextColor, DownTextColor;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The caption in the key's own size (14 points, bold), smaller where the key is too small for it.
    void fitCaption();

    TTouchKey FKey;
};

// The on-screen keyboard of the till's entry windows. A pressed key first raises BeforeKey, so its
// window can move the focus to the entry it means, then types into the window's focused widget as
// the physical key would.
class TTouchKeyboard : public QWidget
{
    Q_OBJECT

public:
    explicit TTouchKeyboard(QWidget* parent = nullptr);

    // The numeric keypad "telephone" layout: 7 8 9 / 4 5 6 / 1 2 3 / * 0 Back. The keypads of the login,
    // payment, quantity and collection windows are designed with the caption "Back" and keep it.
    static QVector<TTouchKey> TelephoneKeys();
    // The key that deletes the character before the cursor, captioned in Turkish ("Sil") for every
    // keyboard whose captions are the suite's own.
    static TTouchKey BackspaceKey();
    // The full keyboard, Turkish QWERTY rows of 12 keys: digits, letters, separators, space ("Boşluk")
    // and the Turkish backspace key.
    static QVector<TTouchKey> QwertyKeys();

    void SetKeys(const QVector<TTouchKey>& keys);
    const QVector<TTouchKeyButton*>& Keys() const { return FKeys; }
    // The grid the keys were last laid out in (0 x 0: none yet).
    int Rows() const { return FRows; }
    int Cols() const { return FCols; }

    // The widget whose focus child receives the keys; the keyboard's own window when not set.
    void SetTarget(QWidget* target) { FTarget = target; }
    // Types one key as if `key` had been pressed.
    void PressKey(TTouchKeyButton* key);

signals:
    void BeforeKey();
    void KeyPressed(const vz::TTouchKey& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend void LayoutTouchKeyboard(TTouchKeyboard& Keyboard, int Rows, int Cols);
    void placeKeys();

    QVector<TTouchKeyButton*> FKeys;
    QWidget* FTarget = nullptr;
    int FRows = 0;
    int FCols = 0;
    QColor FColor;
};

// The keys of `Keyboard` as a grid of Rows x Cols over its area (kept when it is resized), the
// keyboard in the style's panel colour and each key in its button colours.
void LayoutTouchKeyboard(TTouchKeyboard& Keyboard, int Rows, int Cols);

// The active style's colours as the keyboard uses them.
struct TStyleColors
{
    QColor Panel, Window, ButtonNormal, ButtonPressed, ButtonTextNormal, ButtonTextPressed;
};
TStyleColors StyleColors(const QWidget* widget);

} // namespace vz

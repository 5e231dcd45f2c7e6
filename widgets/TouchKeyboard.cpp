/*
 * Shows a grid of on-screen keys and turns each click into key events for the widget that has the
 * focus. SetKeys creates the buttons, LayoutTouchKeyboard gives them a grid and colours, and a
 * click goes through PressKey. The grid is remembered, so a resize or a new set of keys is placed
 * again without another layout call. Colours are handed out only by LayoutTouchKeyboard, so it has
 * to run after SetKeys for new keys to get them.
 */
#include "widgets/TouchKeyboard.h"

#include "data/Helpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>

namespace vz {

TTouchKeyButton::TTouchKeyButton(const TTouchKey& key, QWidget* parent)
    : QAbstractButton(parent)
    , FKey(key)
{
    setText(key.Caption);
    setFocusPolicy(Qt::NoFocus);
    fitCaption();
}

void TTouchKeyButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    fitCaption();
}

void TTouchKeyButton::fitCaption()
{
    QFont f = font();
    f.setBold(true);
    // A word key ("Boşluk") on a narrow keyboard: the caption stays whole, in a smaller size.
    const QSize room = size() - QSize(6, 2);
    // Tries 14 points first and goes down until the caption fits, so a key that grows gets its
    // larger text back. At 7 points the size is taken even if the caption is still too wide, which
    // also ends the loop. A key 60 x 30 leaves 54 x 28 for the text.
    for (int points = 14;; --points) {
        f.setPointSize(points);
        const QFontMetrics fm(f);
        if (points <= 7 || width() <= 1
            || (fm.horizontalAdvance(text()) <= room.width() && fm.height() <= room.height()))
            break;
    }
    // Setting the font only when it differs avoids needless font changes on each resize.
    if (f != font())
        setFont(f);
}

void TTouchKeyButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool down = isDown();
    const QRect face = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(face, down ? DownColor : Color);
    painter.setPen((down ? DownColor : Color).darker(140));
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
    // rectangle is shrunk by one to stay on the face.
    painter.drawRect(face.adjusted(0, 0, -1, -1));
    painter.setPen(down ? DownTextColor : TextColor);
    painter.drawText(face, Qt::AlignCenter, text());
}

TTouchKeyboard::TTouchKeyboard(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    FColor = StyleColors(this).Panel;
}

QVector<TTouchKey> TTouchKeyboard::TelephoneKeys()
{
    // Qt's digit key codes are consecutive, so '7' gives Key_0 + 7 = Key_7.
    auto digit = [](char c) {
        return TTouchKey { QString(QLatin1Char(c)), Qt::Key_0 + (c - '0'), QString(QLatin1Char(c)) };
    };
    return { digit('7'), digit('8'), digit('9'), digit('4'), digit('5'), digit('6'), digit('1'), digit('2'), digit('3'),
        { QStringLiteral("*"), Qt::Key_Asterisk, QStringLiteral("*") }, digit('0'),
        { QStringLiteral("Back"), Qt::Key_Backspace, QString() } };
}

QVector<TTouchKey> TTouchKeyboard::QwertyKeys()
{
    QVector<TTouchKey> keys;
    // These 46 characters and the two word keys appended below make 48, exactly four rows of 12.
    // Adding or removing a character shifts the keys after it in the grid.
    const QString rows = QStringLiteral("1234567890*-QWERTYUIOPĞÜASDFGHJKLŞİ,ZXCVBNMÖÇ.");
    for (const QChar c : rows) {
        const ushort u = c.unicode();
        const bool plain = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z');
        // Qt's codes for digits and capital letters equal their character codes. Letters such as Ğ
        // keep code 0 and are carried by the event's text alone.
        int code = plain ? int(u) : 0;
        if (u == '*')
            code = Qt::Key_Asterisk;
        else if (u == '-')
            code = Qt::Key_Minus;
        else if (u == ',')
            code = Qt::Key_Comma;
        else if (u == '.')
            code = Qt::Key_Period;
        keys.append({ QString(c), code, QString(c) });
    }
    keys.append({ QStringLiteral("Boşluk"), Qt::Key_Space, QStringLiteral(" ") });
    keys.append(BackspaceKey());
    return keys;
}

TTouchKey TTouchKeyboard::BackspaceKey()
{
    return { QStringLiteral("Sil"), Qt::Key_Backspace, QString() };
}

void TTouchKeyboard::SetKeys(const QVector<TTouchKey>& keys)
{
    // The old buttons are deleted at once, so pointers taken earlier from Keys() must not be used
    // after this call.
    qDeleteAll(FKeys);
    FKeys.clear();
    for (const TTouchKey& key : keys) {
        auto* button = new TTouchKeyButton(key, this);
        connect(button, &QAbstractButton::clicked, this, [this, button] { PressKey(button); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        FKeys.append(button);
    }
    placeKeys();
}

void TTouchKeyboard::PressKey(TTouchKeyButton* key)
{
    emit BeforeKey();
    // The focus is looked up only after BeforeKey has been raised, so a change made by its handler
    // counts for this key.
    QWidget* window = FTarget ? FTarget : this->window();
    QWidget* focus = window->focusWidget();
    if (!focus)
        focus = QApplication::focusWidget();
    if (focus) {
        const TTouchKey& k = key->Key();
        QKeyEvent press(QEvent::KeyPress, k.KeyCode, Qt::NoModifier, k.Text);
        QKeyEvent release(QEvent::KeyRelease, k.KeyCode, Qt::NoModifier, k.Text);
        // sendEvent delivers synchronously and takes no ownership, so the events can live on the
        // stack and KeyPressed is raised after the widget has handled the key. Without a focused
        // widget nothing is typed, but KeyPressed is still raised.
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
    }
    emit KeyPressed(key->Key());
}

void TTouchKeyboard::placeKeys()
{
    // SetKeys or a resize can come before the first layout call, when there is no grid yet.
    if (FRows <= 0 || FCols <= 0)
        return;
    const QVector<QRect> places = vz::LayoutTouchKeyboard(size(), FRows, FCols, FKeys.size());
    for (int i = 0; i < FKeys.size(); ++i)
        FKeys[i]->setGeometry(places[i]);
}

void TTouchKeyboard::resizeEvent(QResizeEvent*)
{
    placeKeys();
}

void TTouchKeyboard::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), FColor);
}

void LayoutTouchKeyboard(TTouchKeyboard& Keyboard, int Rows, int Cols)
{
    const TStyleColors colors = StyleColors(&Keyboard);
    Keyboard.FRows = Rows;
    Keyboard.FCols = Cols;
    Keyboard.FColor = colors.Panel;
    for (TTouchKeyButton* key : Keyboard.FKeys) {
        key->Color = colors.ButtonNormal;
        key->DownColor = colors.ButtonPressed;
        key->TextColor = colors.ButtonTextNormal;
        key->DownTextColor = colors.ButtonTextPressed;
        key->update();
    }
    // A changed grid does not resize the keyboard, so no resize event would place the keys.
    Keyboard.placeKeys();
    Keyboard.update();
}

TStyleColors StyleColors(const QWidget* widget)
{
    // A style sheet or a style sets the palette; the pressed face is the palette's shade between
    // button and dark, as the style's own pressed buttons use it.
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    // The values follow the field order of TStyleColors; Panel and Window share one palette
    // colour, as do both button texts.
    return { palette.color(QPalette::Window), palette.color(QPalette::Window), palette.color(QPalette::Button),
        palette.color(QPalette::Mid), palette.color(QPalette::ButtonText), palette.color(QPalette::ButtonText) };
}

} // namespace vz

/*
 * Paints message panels: a glyph, headline, remark and separators, and in the task variant a body
 * and footer as well. The setters store a value and ask for a repaint, and paintEvent draws
 * everything at fixed pixel positions, then hands the same painter to PaintExtra for the
 * subclass's additions. An event filter on the parent keeps the panel at the parent's full size.
 * UseVCLStyles is shared by the task panels and must be set before one is constructed to affect
 * it.
 */
#include "widgets/PanelEx.h"

#include "widgets/FontFallback.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace vz {

bool UseVCLStyles = false;

QStringList TextLines(const QString& text)
{
    QStringList lines;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int start = i;
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        lines << text.mid(start, i - start);
        // Takes at most one CR and then one LF, so the pair CR LF ends one line, while LF CR ends
        // two: "x\n\ry" gives "x", "" and "y".
        if (i < n && text[i] == u'\r')
            ++i;
        if (i < n && text[i] == u'\n')
            ++i;
    }
    return lines;
}

namespace {

// Large enough that texts are not cut off at its right or bottom edge; only its top-left corner
// matters.
const QRectF kFreeText(0, 0, 100000, 100000);

// Texts are placed by their top-left corner, the way the panels' coordinates are given.
void drawTextAt(QPainter& painter, qreal x, qreal y, const QString& text)
{
    // Splitting and joining again turns CR LF and a lone CR into the "\n" that drawText breaks
    // lines at.
    painter.drawText(kFreeText.translated(x, y), Qt::AlignLeft | Qt::AlignTop, TextLines(text).join(u'\n'));
}

// Only bold, italic and underline of a font take part in the panels' texts.
QFont reducedFont(const QString& family, int pointSize, const QFont& style)
{
    QFont font(family, pointSize);
    font.setBold(style.bold());
    font.setItalic(style.italic());
    font.setUnderline(style.underline());
    return font;
}

} // namespace

TPanelEx::TPanelEx(QWidget* parent)
    : QFrame(parent)
    , FHeader(QStringLiteral("Panel Ex"))
    , FRemark(QStringLiteral("Veskora"))
    , FHeaderFont(QStringLiteral("Tahoma"), 12, QFont::Bold)
    , FRemarkFont(QStringLiteral("Arial"), 8)
{
    InstallFontFallbacks();
    setAutoFillBackground(true);
    // Takes up the parent passed to the constructor; later changes of parent arrive through
    // event().
    followParent();
}

void TPanelEx::SetHeader(const QString& value)
{
    FHeader = value;
    update();
}

void TPanelEx::SetRemark(const QString& value)
{
    FRemark = value;
    update();
}

void TPanelEx::SetHeaderFont(const QFont& value)
{
    FHeaderFont = value;
    update();
}

void TPanelEx::SetRemarkFont(const QFont& value)
{
    FRemarkFont = value;
    update();
}

void TPanelEx::SetGlyph(const QPixmap& value)
{
    FGlyph = value.copy();
    update();
}

void TPanelEx::SetButtonPanelHeight(int value)
{
    FButtonPanelHeight = value;
    update();
}

// The panel fills its parent like a client-aligned panel, also after the parent changes size.
void TPanelEx::followParent()
{
    QWidget* parent = parentWidget();
    if (parent == FWatchedParent)
        return;
    // The old parent must lose the filter, or its resizes would still be sent here.
    if (FWatchedParent)
        FWatchedParent->removeEventFilter(this);
    FWatchedParent = parent;
    // A panel that is a window of its own keeps its own geometry, even with a parent.
    if (parent && !isWindow()) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

bool TPanelEx::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        followParent();
    return QFrame::event(event);
}

bool TPanelEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FWatchedParent && event->type() == QEvent::Resize)
        setGeometry(FWatchedParent->rect());
    // The base class's answer is returned so that the parent still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

QColor TPanelEx::ContentTextColor()
{
    // Read from the application's palette, so a palette set on the panel itself, as TTaskPanelEx
    // does, does not change this colour.
    return QApplication::palette().color(QPalette::Active, QPalette::Text);
}

QColor TPanelEx::HeaderTextColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
}

void TPanelEx::DrawSeparator(QPainter& painter, const QRect& rect) const
{
    // A dark line with a light one just below gives the etched look. A rectangle of height 1 puts
    // the dark line at its top: with a height of 300 and a button band of 60 it is at 240.
    const int y = rect.top() + rect.height() / 2;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(rect.left(), y, rect.right(), y);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(rect.left(), y + 1, rect.right(), y + 1);
}

void TPanelEx::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int w = width();
    const int h = height();

    // The picture is scaled to 32x32 whatever its own size.
    if (!FGlyph.isNull())
        painter.drawPixmap(QRect(16, 16, 32, 32), FGlyph);
    DrawSeparator(painter, QRect(QPoint(66, 32), QPoint(w - 16 - 1, 32)));
    DrawSeparator(painter, QRect(0, h - FButtonPanelHeight, w, 1));

    painter.setFont(reducedFont(FHeaderFont.family(), FHeaderFont.pointSize(), FHeaderFont));
    painter.setPen(ContentTextColor());
    drawTextAt(painter, 66, 8, FHeader);
    painter.setFont(reducedFont(FRemarkFont.family(), FRemarkFont.pointSize(), FRemarkFont));
    painter.setPen(HeaderTextColor());
    drawTextAt(painter, 76, 35, FRemark);

    // The painter still has the remark's font and pen here, so an override must set its own before
    // drawing text.
    PaintExtra(painter);
}

void TPanelEx::PaintExtra(QPainter&) { }

TTaskPanelEx::TTaskPanelEx(QWidget* parent)
    : TPanelEx(parent)
    , FFollowStyle(UseVCLStyles)
{
    // Before the till's first showing the panel keeps the plain look instead of the active style's.
    if (!FFollowStyle)
        setPalette(QApplication::style()->standardPalette());
}

void TTaskPanelEx::SetContent(const QString& value)
{
    FContent = value;
    update();
}

void TTaskPanelEx::SetVerify(const QString& value)
{
    FVerify = value;
    update();
}

void TTaskPanelEx::SetFooter(const QString& value)
{
    FFooter = value;
    update();
}

void TTaskPanelEx::SetFooterGlyph(const QPixmap& value)
{
    FFooterGlyph = value.copy();
    update();
}

void TTaskPanelEx::SetSetupLayout(bool value)
{
    FSetupLayout = value;
    update();
}

void TTaskPanelEx::PaintExtra(QPainter& painter)
{
    const int w = width();
    const int h = height();
    const QColor textColor = FFollowStyle ? palette().color(QPalette::WindowText) : HeaderTextColor();

    if (!FContent.isEmpty()) {
        painter.setFont(QFont(HeaderFont().family(), 9));
        painter.setPen(textColor);
        drawTextAt(painter, 90, 55, FContent);
    }
    if (!FFooter.isEmpty()) {
        // The line runs through the middle of this band: with h = 300 the band starts at 260 and
        // is 41 high, so the lines are at 280 and 281, just above the text at 284.
        DrawSeparator(painter, QRect(QPoint(0, h - 40), QPoint(w - 1, h)));
        painter.setFont(QFont(RemarkFont().family(), RemarkFont().pointSize()));
        painter.setPen(textColor);
        // The glyph covers x from 8 to 23, so the text moves to 30 to clear it.
        drawTextAt(painter, FFooterGlyph.width() > 0 ? 30 : 8, h - 16, FFooter);
    }
    // By the same halving, the line is 50 above the bottom edge: at 250 when h = 300.
    if (FSetupLayout && !FVerify.isEmpty())
        DrawSeparator(painter, QRect(QPoint(0, h - 100), QPoint(w - 1, h)));
    if (FFooterGlyph.width() > 0)
        painter.drawPixmap(QRect(8, h - 18, 16, 16), FFooterGlyph);
}

} // namespace vz

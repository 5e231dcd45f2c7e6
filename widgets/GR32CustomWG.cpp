/*
 * Provides a rectangle that derives its corners and inner area from border and padding, and a
 * widget base that caches its picture in an image. Invalidate drops the cached picture and
 * schedules a paint; paintEvent then calls the subclass's PaintControl once and afterwards only
 * copies the image. Resizing, hovering and a changed alpha all lead to a fresh picture, while
 * presses and releases are turned into the clicked signal.
 */
#include "widgets/GR32CustomWG.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace vz {

void TGR32Region::Setup(float aLeft, float aTop, float aWidth, float aHeight, float aBorder, const QMargins* aPadding)
{
    FLeft = aLeft;
    FTop = aTop;
    FWidth = aWidth;
    FHeight = aHeight;
    FBorder = aBorder;
    FPadding = aPadding
        ? TGR32RegionPadding { aPadding->left(), aPadding->top(), aPadding->right(), aPadding->bottom() }
        : TGR32RegionPadding {};
    CalculateZone();
}

// Recomputes all derived values from the stored edges, so it must run after any of them changes.
// With left 10, width 100, border 2 and side paddings of 5, the inner left is 17 and the inner
// width 86, ending at 103. The centre is that of the outer rectangle, whatever the padding.
void TGR32Region::CalculateZone()
{
    FLeftTop = { FLeft, FTop, 0 };
    FLeftBottom = { FLeft, FTop + FHeight, 0 };
    FRightTop = { FLeft + FWidth, FTop, 0 };
    FRightBottom = { FLeft + FWidth, FTop + FHeight, 0 };
    FIntraLeft = FLeft + FBorder + FPadding.FLeft;
    FIntraTop = FTop + FBorder + FPadding.FTop;
    FIntraWidth = FWidth - (2 * FBorder + FPadding.FLeft + FPadding.FRight);
    FIntraHeight = FHeight - (2 * FBorder + FPadding.FTop + FPadding.FBottom);
    FIntraLeftTop = { FIntraLeft, FIntraTop, 0 };
    FIntraLeftBottom = { FIntraLeft, FIntraTop + FIntraHeight, 0 };
    FIntraRightTop = { FIntraLeft + FIntraWidth, FIntraTop, 0 };
    FIntraRightBottom = { FIntraLeft + FIntraWidth, FIntraTop + FIntraHeight, 0 };
    FCenter = QPointF(FWidth / 2 + FLeft, FHeight / 2 + FTop);
}

// Left, top, width and height go into the rectangle's left, top, right and bottom edges.
QRect TGR32Region::ToRect() const
{
    QRect r;
    r.setCoords(std::lround(FLeft), std::lround(FTop), std::lround(FWidth) - 1, std::lround(FHeight) - 1);
    return r;
}

QRect TGR32Region::ToRectIntra() const
{
    QRect r;
    r.setCoords(
        std::lround(FIntraLeft), std::lround(FIntraTop), std::lround(FIntraWidth) - 1, std::lround(FIntraHeight) - 1);
    return r;
}

void TGR32Region::SetLeft(float value)
{
    FLeft = value;
    CalculateZone();
}

void TGR32Region::SetTop(float value)
{
    FTop = value;
    CalculateZone();
}

void TGR32Region::SetWidth(float value)
{
    FWidth = value;
    CalculateZone();
}

void TGR32Region::SetHeight(float value)
{
    FHeight = value;
    CalculateZone();
}

void TGR32Region::SetPadding(const TGR32RegionPadding& value)
{
    FPadding = value;
    CalculateZone();
}

TGR32CustomWG::TGR32CustomWG(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGR32CustomWG::SetAlphaBlend(quint8 value)
{
    if (value == FAlphaBlend)
        return;
    FAlphaBlend = value;
    applyAlphaBlend();
}

void TGR32CustomWG::applyAlphaBlend()
{
    // A see-through widget lets its parent paint first; an opaque one paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent, FAlphaBlend == 255);
    // A top-level window is blended as a whole through its window opacity; a child is blended in
    // paintEvent instead, so the alpha is not applied twice.
    if (isWindow())
        setWindowOpacity(FAlphaBlend / 255.0);
    Invalidate();
}

void TGR32CustomWG::Invalidate()
{
    FBufferValid = false;
    update();
}

void TGR32CustomWG::paintEvent(QPaintEvent*)
{
    if (!FBufferValid) {
        if (FBuffer.size() != size())
            FBuffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        // A widget of zero width or height has a null image, which cannot be painted on. Otherwise
        // PaintControl must cover the whole buffer, since it holds the previous picture or, when
        // new, uninitialised pixels.
        if (!FBuffer.isNull())
            PaintControl();
        FBufferValid = true;
    }
    QPainter painter(this);
    if (FAlphaBlend != 255 && !isWindow())
        painter.setOpacity(FAlphaBlend / 255.0);
    painter.drawImage(0, 0, FBuffer);
}

void TGR32CustomWG::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Subclasses draw from these values, so they are refreshed before the next paint. A size of 80
    // by 45 gives MinWH 45, MinRadius 22 (integer division) and Merkez at 40, 22.5.
    MinWH = std::min(width(), height());
    MinRadius = MinWH / 2;
    Merkez = QPointF(width() * 0.5, height() * 0.5);
    FBuffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    FBufferValid = false;
    WidgetRect = QRect(0, 0, width(), height());
}

void TGR32CustomWG::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Set before the repaint and the signal, so that PaintControl and connected slots already see
    // the new hover state.
    FMouseIsInside = true;
    Invalidate();
    emit mouseEnter();
}

void TGR32CustomWG::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    FMouseIsInside = false;
    Invalidate();
    emit mouseLeave();
}

void TGR32CustomWG::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    QWidget::mousePressEvent(event);
}

// A click is a left press and release both inside the widget.
void TGR32CustomWG::mouseReleaseEvent(QMouseEvent* event)
{
    // Worked out before FPressed is cleared below; a press that began elsewhere or a release
    // outside the widget gives no click.
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        FPressed = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        emit clicked(this);
}

} // namespace vz

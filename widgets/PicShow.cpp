/*
 * Shows pictures with an animated transition from one to the next. LoadPicture only stores an
 * image; Execute makes the shown picture the old one and the loaded one the new, then starts a
 * timer. Each tick, frame() raises the progress towards 100 and asks for a repaint, and paintEvent
 * draws that stage from the progress and the style alone. Reaching 100, a call of Stop or another
 * Execute ends a running transition and emits Complete.
 */
#include "widgets/PicShow.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace vz {

namespace {

// The values are the style indices that SetStyle takes and StyleNames lists, so the order must
// match kNames. New styles go before TransitionCount, which sizes the table and bounds the index.
enum Transition
{
    Fade,
    SlideFromLeft,
    SlideFromRight,
    SlideFromTop,
    SlideFromBottom,
    WipeFromLeft,
    WipeFromRight,
    WipeFromTop,
    WipeFromBottom,
    BoxOut,
    CircleOut,
    BlindsHorizontal,
    BlindsVertical,
    Zoom,
    TransitionCount
};

const char* const kNames[TransitionCount] = {
    "Fade",
    "Slide from left",
    "Slide from right",
    "Slide from top",
    "Slide from bottom",
    "Wipe from left",
    "Wipe from right",
    "Wipe from top",
    "Wipe from bottom",
    "Box out",
    "Circle out",
    "Horizontal blinds",
    "Vertical blinds",
    "Zoom",
};

constexpr int kBlinds = 12;

} // namespace

TPicShow::TPicShow(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    SetBackground(Qt::black);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TPicShow::frame);
}

QStringList TPicShow::StyleNames()
{
    QStringList names;
    for (const char* name : kNames)
        names << QString::fromLatin1(name);
    return names;
}

void TPicShow::SetStyle(int index)
{
    FStyle = qBound(0, index, TransitionCount - 1);
}

void TPicShow::SetStep(int percent)
{
    // At least 1, since with a step of 0 the counted progress would not move and the transition
    // might not end.
    FStep = qBound(1, percent, 100);
}

void TPicShow::SetFrame(const QColor& color, int width)
{
    FFrameColor = color;
    FFrameWidth = width;
    update();
}

void TPicShow::SetBackground(const QColor& color)
{
    // paintEvent fills with the Window role, both around the pictures and behind the new one.
    QPalette look = palette();
    look.setColor(QPalette::Window, color);
    setPalette(look);
}

bool TPicShow::LoadPicture(const QString& fileName)
{
    QImageReader reader(fileName);
    // Turns the image as its orientation tag asks, as cameras store it.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // A failed read leaves the picture loaded before in place, so Execute can still run with it.
    if (image.isNull())
        return false;
    FLoaded = image;
    FLoadedFile = fileName;
    return true;
}

void TPicShow::Execute()
{
    // Must come first: it finishes a running transition and emits its Complete before the images
    // change places. The picture on its way in then becomes the old one.
    Stop();
    FOld = FNew;
    FNew = FLoaded;
    FNewFile = FLoadedFile;
    FProgress = 0;
    FFrames = 0;
    FClock.start();
    FTimer.start(FDelay);
    update();
}

void TPicShow::Stop()
{
    // Does nothing when idle, so Complete is emitted once for each transition started.
    if (!FTimer.isActive())
        return;
    FTimer.stop();
    // At 100 paintEvent draws just the new picture, which lets the old image be released.
    FProgress = 100;
    FOld = QImage();
    update();
    emit Complete();
}

void TPicShow::frame()
{
    ++FFrames;
    int progress = FFrames * FStep;
    // Catches up when ticks come late. With a delay of 20 ms and a step of 5, 200 ms give 200 * 5
    // / 20 = 50, even if only 6 ticks arrived and counting gives 30.
    if (FExactTiming && FDelay > 0)
        progress = qMax(progress, int(FClock.elapsed() * FStep / FDelay));
    FProgress = qMin(100, progress);
    update();
    if (FProgress >= 100)
        Stop();
}

QRect TPicShow::pictureRect(const QImage& image) const
{
    const QRect area = rect().adjusted(FFrameWidth, FFrameWidth, -FFrameWidth, -FFrameWidth);
    if (image.isNull() || area.isEmpty())
        return area;
    // Fits the image into the area with its proportions kept, enlarging small ones too. An 800x400
    // image in a 400x300 area becomes 400x200, with 50 free above and below.
    QSize size = image.size();
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(area.center());
    return placed;
}

void TPicShow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = rect().adjusted(FFrameWidth, FFrameWidth, -FFrameWidth, -FFrameWidth);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setClipRect(area);
    const qreal t = FProgress / 100.0;
    const QRect oldRect = pictureRect(FOld);
    const QRect newRect = pictureRect(FNew);
    // The old picture is drawn whole and the new one goes over it.
    if (!FOld.isNull() && FProgress < 100)
        painter.drawImage(oldRect, FOld);
    if (!FNew.isNull()) {
        const int w = area.width();
        const int h = area.height();
        // A finished transition matches no style and falls to the default, which draws the picture
        // plainly.
        switch (FProgress >= 100 ? -1 : FStyle) {
        case Fade:
            painter.setOpacity(t);
            painter.drawImage(newRect, FNew);
            painter.setOpacity(1);
            break;
        case SlideFromLeft:
            // The offset shrinks to 0: with w = 400 and a progress of 25 the picture is still 300
            // to the left of its place.
            painter.drawImage(newRect.translated(int(-w * (1 - t)), 0), FNew);
            break;
        case SlideFromRight:
            painter.drawImage(newRect.translated(int(w * (1 - t)), 0), FNew);
            break;
        case SlideFromTop:
            painter.drawImage(newRect.translated(0, int(-h * (1 - t))), FNew);
            break;
        case SlideFromBottom:
            painter.drawImage(newRect.translated(0, int(h * (1 - t))), FNew);
            break;
        case WipeFromLeft:
        case WipeFromRight:
        case WipeFromTop:
        case WipeFromBottom:
        case BoxOut: {
            QRect shown = area;
            if (FStyle == WipeFromLeft)
                shown.setWidth(int(w * t));
            else if (FStyle == WipeFromRight)
                shown.setLeft(area.right() - int(w * t));
            else if (FStyle == WipeFromTop)
                shown.setHeight(int(h * t));
            else if (FStyle == WipeFromBottom)
                shown.setTop(area.bottom() - int(h * t));
            else {
                shown.setSize(QSize(int(w * t), int(h * t)));
                shown.moveCenter(area.center());
            }
            // Covers the old picture inside the revealed part, which would otherwise show beside a
            // new picture that does not fill the area.
            painter.fillRect(shown, palette().color(QPalette::Window));
            painter.setClipRect(shown, Qt::IntersectClip);
            painter.drawImage(newRect, FNew);
            break;
        }
        case CircleOut: {
            // Half the diagonal at the end, so the circle reaches the corners: 250 for an area of
            // 400x300.
            const qreal radius = t * qSqrt(qreal(w) * w + qreal(h) * h) / 2;
            QPainterPath circle;
            circle.addEllipse(QPointF(area.center()), radius, radius);
            painter.setClipPath(circle, Qt::IntersectClip);
            painter.fillRect(area, palette().color(QPalette::Window));
            painter.drawImage(newRect, FNew);
            break;
        }
        case BlindsHorizontal:
        case BlindsVertical: {
            QRegion slats;
            for (int i = 0; i < kBlinds; ++i) {
                if (FStyle == BlindsHorizontal) {
                    const int top = area.top() + h * i / kBlinds;
                    // Slats open downwards from evenly spaced tops. With h = 300 they are 25 apart
                    // and at half progress 12 + 1 = 13 high; the extra pixel closes gaps left by
                    // rounding.
                    slats += QRect(area.left(), top, w, int(h / qreal(kBlinds) * t) + 1);
                } else {
                    const int left = area.left() + w * i / kBlinds;
                    slats += QRect(left, area.top(), int(w / qreal(kBlinds) * t) + 1, h);
                }
            }
            painter.setClipRegion(slats, Qt::IntersectClip);
            painter.fillRect(area, palette().color(QPalette::Window));
            painter.drawImage(newRect, FNew);
            break;
        }
        case Zoom: {
            // Starts at one hundredth of the size, so the rectangle does not start out empty:
            // 400x300 begins as 4x3.
            QRect grown(QPoint(0, 0), newRect.size() * qMax(t, 0.01));
            grown.moveCenter(newRect.center());
            painter.drawImage(grown, FNew);
            break;
        }
        default:
            painter.drawImage(newRect, FNew);
            break;
        }
    }
    // The clip leaves out the border, so it has to go before the frame can be drawn.
    painter.setClipping(false);
    if (FFrameWidth > 0) {
        painter.setPen(QPen(FFrameColor, FFrameWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its line; moving the line in by half the width keeps the whole frame
        // inside the widget.
        const qreal half = FFrameWidth / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }
}

} // namespace vz

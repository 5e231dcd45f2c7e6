#pragma once

#include <QImage>
#include <QMargins>
#include <QPointF>
#include <QRect>
#include <QWidget>

namespace vz {

struct TGR32RegionPadding
{
    int FLeft = 0;
    int FTop = 0;
    int FRight = 0;
    int FBottom = 0;
};

struct TGR32RegionPosition
{
    float FX = 0;
    float FY = 0;
    float FDiameter = 0;
};

// A rectangle with a border and a padding, and the corners and inner rectangle that follow from them.
class TGR32Region
{
public:
    void Setup(float aLeft, float aTop, float aWidth, float aHeight, float aBorder, const QMargins* aPadding = nullptr);
    void CalculateZone();
    QRect ToRect() const;
    QRect ToRectIntra() const;

    float Border() const { return FBorder; }
    void SetBorder(float value) { FBorder = value; }
    float Left() const { return FLeft; }
    void SetLeft(float value);
    float Top() const { return FTop; }
    void SetTop(float value);
    float Width() const { return FWidth; }
    void SetWidth(float value);
    float Height() const { return FHeight; }
    void SetHeight(float value);
    const TGR32RegionPadding& Padding() const { return FPadding; }
    void SetPadding(const TGR32RegionPadding& value);

    QPointF Center() const { return FCenter; }
    const TGR32RegionPosition& LeftTop() const { return FLeftTop; }
    const TGR32RegionPosition& LeftBottom() const { return FLeftBottom; }
    const TGR32RegionPosition& RightTop() const { return FRightTop; }
    const TGR32RegionPosition& RightBottom() const { return FRightBottom; }
    float IntraLeft() const { return FIntraLeft; }
    float IntraTop() const { return FIntraTop; }
    float IntraWidth() const { return FIntraWidth; }
    float IntraHeight() const { return FIntraHeight; }
    const TGR32RegionPosition& IntraLeftTop() const { return FIntraLeftTop; }
    const TGR32RegionPosition& IntraLeftBottom() const { return FIntraLeftBottom; }
    const TGR32RegionPosition& IntraRightTop() const { return FIntraRightTop; }
    const TGR32RegionPosition& IntraRightBottom() const { return FIntraRightBottom; }

private:
    float FBorder = 0;
    float FLeft = 0;
    float FTop = 0;
    float FWidth = 0;
    float FHeight = 0;
    QPointF FCenter;
    TGR32RegionPadding FPadding;
    TGR32RegionPosition FLeftTop;
    TGR32RegionPosition FLeftBottom;
    TGR32RegionPosition FRightTop;
    TGR32RegionPosition FRightBottom;
    float FIntraLeft = 0;
    float FIntraTop = 0;
    float FIntraWidth = 0;
    float FIntraHeight = 0;
    TGR32RegionPosition FIntraLeftTop;
    TGR32RegionPosition FIntraLeftBottom;
    TGR32RegionPosition FIntraRightTop;
    TGR32RegionPosition FIntraRightBottom;
};

// Base of the self-drawn dashboard widgets: draws into an off-screen 32-bit buffer only when the
// buffer is invalid, and copies the buffer to the screen on every paint.
class TGR32CustomWG : public QWidget
{
    Q_OBJECT

public:
    explicit TGR32CustomWG(QWidget* parent = nullptr);

    quint8 AlphaBlend() const { return FAlphaBlend; }
    // Below 255 the widget is drawn see-through over its parent; 255 makes it opaque again.
    void SetAlphaBlend(quint8 value);
    bool MouseIsInside() const { return FMouseIsInside; }
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    // Marks the buffer invalid and asks for a repaint.
    void Invalidate();
    const QImage& Buffer() const { return FBuffer; }

signals:
    void mouseEnter();
    void mouseLeave();
    void clicked(vz::TGR32CustomWG* sender);

protected:
    // Draws the widget into FBuffer.
    virtual void PaintControl() { }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    quint8 FAlphaBlend = 255;
    bool FMouseIsInside = false;
    TGR32Region FZone;
    TGR32Region FZoneHeader;
    TGR32Region FZoneFrame;
    QImage FBuffer;
    bool FBufferValid = false;
    QPointF Merkez;
    int MinWH = 0;
    int MinRadius = 0;
    QRect WidgetRect;

private:
    void applyAlphaBlend();

    int FTag = 0;
    bool FPressed = false;
};

} // namespace vz

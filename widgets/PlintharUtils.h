#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace vz {

// Line styles of the dashboard boxes' border and frame.
enum TPenStyle
{
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
    psUserStyle,
    psAlternate,
};

// The nine places of a text inside a rectangle.
enum TFontPos
{
    fpTopLeft,
    fpTopCenter,
    fpTopRight,
    fpCenterLeft,
    fpCenterCenter,
    fpCenterRight,
    fpBottomLeft,
    fpBottomCenter,
    fpBottomRight,
};

// A font together with the colour its text is drawn in.
struct TWGFont
{
    QFont Font;
    QColor Color;

    bool operator==(const TWGFont& other) const { return Font == other.Font && Color == other.Color; }
    bool operator!=(const TWGFont& other) const { return !(*this == other); }
};

// Outlines of a dashed rectangle of size l x h centred on `center`, whose strokes of width w stay
// inside it. Clear, user and alternate styles, or any size below 1, give an empty path.
QPainterPath BuildFramePolygon(QPointF center, TPenStyle style, qreal w, qreal h, qreal l);

// Fills the outlines with the non-zero rule.
void FillPolygons(QPainter& painter, const QPainterPath& polygons, const QColor& color);

// Top-left point of a text of size tw x th at `pos` in the rectangle (L, T, R, B), by integer division.
QPoint TextTopLeft(int L, int T, int R, int B, int tw, int th, TFontPos pos);

// Draws the text at `pos` in the rectangle (L, T, R, B), without antialiasing.
void DrawTextAt(QPainter& painter, int L, int T, int R, int B, const QString& text, const TWGFont& font, TFontPos pos);

// A colour as 32-bit ARGB, fully opaque unless the colour says otherwise.
quint32 ToColor32(const QColor& color);

} // namespace vz

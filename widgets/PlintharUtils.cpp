/*
 * Turns a rectangle's border into fillable outlines, fills such outlines, and places a single line
 * of text at one of nine spots in a rectangle. BuildFramePolygon returns a path that can be handed
 * to FillPolygons, so the border is painted as a filled shape and not with a pen. DrawTextAt
 * measures the text and leaves the placing to TextTopLeft. The drawing functions put the painter's
 * state back before they return.
 */
#include "widgets/PlintharUtils.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPathStroker>

namespace vz {

QPainterPath BuildFramePolygon(QPointF center, TPenStyle style, qreal w, qreal h, qreal l)
{
    if (w < 1 || h < 1 || l < 1)
        return {};

    // Dash and gap lengths in multiples of the pen width.
    QVector<qreal> pattern;
    // An empty pattern means an unbroken line. A dash of 3 with a pen 4 wide is 12 long.
    switch (style) {
    case psSolid:
    case psInsideFrame:
        break;
    case psDash:
        pattern = { 3, 3 };
        break;
    case psDot:
        pattern = { 1, 3 };
        break;
    case psDashDot:
        pattern = { 3, 3, 1, 3 };
        break;
    case psDashDotDot:
        pattern = { 3, 3, 1, 3, 1, 3 };
        break;
    case psClear:
    case psUserStyle:
    case psAlternate:
        return {};
    }

    // The path runs along the middle of the stroke, so it is inset by half the pen. With l = 100
    // and w = 4 it lies 48 from the centre and the stroke's outer edge reaches 50.
    const qreal halfWidth = (l - w) / 2;
    const qreal halfHeight = (h - w) / 2;
    QPainterPath frame;
    frame.moveTo(center.x() - halfWidth, center.y() - halfHeight);
    frame.lineTo(center.x() + halfWidth, center.y() - halfHeight);
    frame.lineTo(center.x() + halfWidth, center.y() + halfHeight);
    frame.lineTo(center.x() - halfWidth, center.y() + halfHeight);
    frame.closeSubpath();

    QPainterPathStroker stroker;
    stroker.setWidth(w);
    // Flat caps keep the dash lengths exact; square caps would lengthen each dash by a pen width
    // and eat into the gaps.
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    if (!pattern.isEmpty())
        stroker.setDashPattern(pattern);
    return stroker.createStroke(frame);
}

void FillPolygons(QPainter& painter, const QPainterPath& polygons, const QColor& color)
{
    if (polygons.isEmpty())
        return;
    QPainterPath path = polygons;
    path.setFillRule(Qt::WindingFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, color);
    painter.restore();
}

QPoint TextTopLeft(int L, int T, int R, int B, int tw, int th, TFontPos pos)
{
    // Each term is halved on its own, which can differ by a pixel from halving the sum: L = 11, R
    // = 31, tw = 10 gives 15 + 5 - 5 = 15, not 16.
    const int cx = R / 2 + L / 2 - tw / 2;
    const int cy = B / 2 + T / 2 - th / 2;
    int x = L;
    int y = T;
    switch (pos) {
    case fpTopLeft:
    case fpTopCenter:
    case fpTopRight:
        y = T;
        break;
    case fpCenterLeft:
    case fpCenterCenter:
    case fpCenterRight:
        y = cy;
        break;
    case fpBottomLeft:
    case fpBottomCenter:
    case fpBottomRight:
        y = B - th;
        break;
    }
    switch (pos) {
    case fpTopLeft:
    case fpCenterLeft:
    case fpBottomLeft:
        x = L;
        break;
    case fpTopCenter:
    case fpCenterCenter:
    case fpBottomCenter:
        x = cx;
        break;
    case fpTopRight:
    case fpCenterRight:
    case fpBottomRight:
        x = R - tw;
        break;
    }
    return { x, y };
}

void DrawTextAt(QPainter& painter, int L, int T, int R, int B, const QString& text, const TWGFont& font, TFontPos pos)
{
    QFont f = font.Font;
    f.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(f);
    const QPoint topLeft = TextTopLeft(L, T, R, B, fm.horizontalAdvance(text), fm.height(), pos);
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(f);
    painter.setPen(font.Color);
    // drawText takes the baseline, so the ascent is added to the top edge.
    painter.drawText(topLeft.x(), topLeft.y() + fm.ascent(), text);
    painter.restore();
}

quint32 ToColor32(const QColor& color)
{
    return color.rgba();
}

} // namespace vz

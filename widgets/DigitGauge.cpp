/*
 * Shows one line of text in large bold monospaced digits on a dark framed face. The constructor
 * fixes colours, font and frame, setText stores a changed text and schedules a repaint, and
 * paintEvent draws whatever text is stored then.
 */
#include "widgets/DigitGauge.h"

#include <QPainter>

namespace vz {

TDigitGauge::TDigitGauge(QWidget* parent)
    : QFrame(parent)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
    p.setColor(QPalette::WindowText, QColor(0x39, 0xff, 0x6a));
    setPalette(p);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(2);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSize(30);
    f.setBold(true);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TDigitGauge::setText(const QString& text)
{
    if (text == FText)
        return;
    FText = text;
    update();
}

QSize TDigitGauge::sizeHint() const
{
    // Room for 12 digits whatever the text: with digits 20 wide and a font height of 40, the
    // 2-pixel frame gives 240 by 56.
    const QFontMetrics fm(font());
    return { fm.horizontalAdvance(QStringLiteral("0")) * 12, fm.height() + 2 * frameWidth() + 12 };
}

void TDigitGauge::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect().adjusted(6, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, FText);
}

} // namespace vz

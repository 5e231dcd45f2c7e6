#include "widgets/DigitalDisplay.h"

namespace vz {

TDigitalDisplay::TDigitalDisplay(int digits, QWidget* parent)
    : QLCDNumber(digits, parent)
{
    setSegmentStyle(QLCDNumber::Flat);
    setSmallDecimalPoint(true);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, QColor(24, 24, 24));
    look.setColor(QPalette::WindowText, QColor(64, 224, 96));
    look.setColor(QPalette::Light, QColor(64, 224, 96));
    look.setColor(QPalette::Dark, QColor(16, 96, 40));
    setPalette(look);
}

void TDigitalDisplay::SetText(const QString& text)
{
    FText = text;
    // The segments know only '.' as a decimal point; a grouping mark would read as one too.
    QString figures = text;
    figures.replace(QLatin1Char(','), QLatin1Char('.'));
    const int digits = int(figures.size() - figures.count(QLatin1Char('.')));
    if (digits > digitCount())
        setDigitCount(digits);
    display(figures);
}

} // namespace vz

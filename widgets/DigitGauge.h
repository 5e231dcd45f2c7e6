#pragma once

#include <QFrame>
#include <QString>

namespace vz {

// The till's digital display of an amount: light digits on a dark face, right-aligned. A new text only
// repaints the face; the window's layout is not asked again, so a refresh after every scan stays cheap.
class TDigitGauge : public QFrame
{
    Q_OBJECT

public:
    explicit TDigitGauge(QWidget* parent = nullptr);

    const QString& text() const { return FText; }
    void setText(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FText;
};

} // namespace vz

#pragma once

#include <QLCDNumber>

namespace vz {

// A digital read-out of a number text, in seven-segment figures on a dark face. It keeps the text
// as given (with the process-wide decimal separator) and widens itself when a text needs more
// digits than it has.
class TDigitalDisplay : public QLCDNumber
{
    Q_OBJECT

public:
    explicit TDigitalDisplay(int digits, QWidget* parent = nullptr);

    const QString& Text() const { return FText; }
    void SetText(const QString& text);

private:
    QString FText;
};

} // namespace vz

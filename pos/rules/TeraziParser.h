#pragma once

#include <QString>
#include <QVector>

namespace pos {

// What one line of the scale gave: a weight, or the reason it could not be read.
struct TTeraziReading
{
    bool Ok = false;
    long double Value = 0;
    QString Error;
};

// Collects the characters a weighing scale sends and reads each line it ends with "kg" as a
// number: only a leading minus, the digits, "," and "." of the line count, either mark being the
// decimal one.
class TTeraziParser
{
public:
    // Appends an arrival; answers one reading per line the arrival completed, in order.
    QVector<TTeraziReading> Receive(const QString& chars);

    // Characters received and not used yet.
    const QString& Buffer() const { return FRL; }
    void Clear() { FRL.clear(); }

    // The weight of one line (everything up to its "kg").
    static TTeraziReading ReadLine(const QString& line);

private:
    QString FRL;
};

} // namespace pos

#pragma once

#include <QByteArray>
#include <QString>

namespace vz {

// The Turkish Windows code page, by table: settings files and device texts from older
// installations use it, and the ICU converters are not always present.
QString decodeWindows1254(const QByteArray& bytes);

// Characters outside the code page become '?'.
QByteArray encodeWindows1254(const QString& text);

} // namespace vz

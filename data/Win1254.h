#pragma once

#include <QByteArray>
#include <QString>

namespace vz {

// The Turkish Windows code page, by table: settings files and device texts from older
// installations use it, and the ICU converters are not always present.
QString decodeWindows1254(const QByteArray& bytes);

// Characters outside the code page become '?'.
QByteArray encodeWindows1254(const QString& text);

// The position of the first character the code page cannot hold (an emoji, a Cyrillic or Greek
// letter, a control code of the 0x80..0x9F block); -1 when every character fits.
int FirstOutsideWindows1254(const QString& text);

} // namespace vz

#pragma once

#include <QByteArray>
#include <QStringList>

// The text of each page of a PDF file as Qt's PDF writer makes it: content streams inflated, glyph
// codes mapped back to characters through each font's ToUnicode table. Text blocks of a page are
// joined with line breaks. Enough to check what a report wrote; not a general PDF reader.
QStringList PdfPageTexts(const QByteArray& pdf);

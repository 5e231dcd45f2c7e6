#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace pos {

// A grid's visible contents for saving: captions (none: no caption row) and rows of values (numbers stay
// numbers).
struct TGridTable
{
    QStringList Captions;
    QList<QVariantList> Rows;
};

// The save kinds of the grid's "... Olarak Kaydet" menu.
enum class TGridExportKind
{
    Excel,
    Html,
    Xml,
    Text,
    Csv // ";"-separated, quoted where needed
};

// The kind's name in the save dialog ("XLSX", "HTML", "XML", "TXT"); the extension is its lower case.
QString GridExportKindName(TGridExportKind kind);

// Writes the table to `path` in the kind's format; false with `error` set when the file cannot be written.
bool ExportGridTable(const TGridTable& table, TGridExportKind kind, const QString& path, QString* error = nullptr);

// A value as the grid shows it: numbers "#,#0.#0", date-times "dd.mm.yyyy hh:nn:ss", texts without the
// blanks a fixed-width column pads them with.
QString GridDisplayText(const QVariant& value);

} // namespace pos

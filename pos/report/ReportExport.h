#pragma once

#include "pos/report/GridExport.h"

namespace report {
struct PreparedReport;
}

namespace pos {

// What the report preview saves its pages as.
enum class TReportExportKind
{
    Pdf,
    Text,
    Csv,
    Html,
    Png,
    Excel
};

// The texts of the prepared pages as rows: the text objects that print on one line (their tops within
// a millimetre) make one row, left to right; pages follow one another.
TGridTable PreparedTable(const report::PreparedReport& prepared);

// Writes the prepared pages to `path`. PNG writes one picture per page: `path` for the first page, then
// "<name>_2.png" and so on. False with `error` set when a file cannot be written.
bool ExportPreparedReport(
    const report::PreparedReport& prepared, TReportExportKind kind, const QString& path, QString* error = nullptr);

// The save dialog's filter and default extension of a kind.
QString ReportExportFilter(TReportExportKind kind);
QString ReportExportSuffix(TReportExportKind kind);

} // namespace pos

/*
 * Writes a prepared report's pages to disk in one of six formats. ExportPreparedReport picks the
 * route: PDF is left to the prepared report, PNG renders and saves page by page, and the remaining
 * kinds first turn the pages into a table with PreparedTable, then hand it to ExportGridTable.
 * Failures come back as false, with the message in the caller's error string when one is given.
 */
#include "pos/report/ReportExport.h"

#include "data/Error.h"
#include "data/report/PreparedReport.h"

#include <QFileInfo>
#include <algorithm>

namespace pos {

TGridTable PreparedTable(const report::PreparedReport& prepared)
{
    TGridTable table;
    for (const report::PreparedPage& page : prepared.pages) {
        QList<const report::PreparedItem*> texts;
        // Blank texts make no cell, so rows can differ in length and a cell's position is not a
        // fixed column.
        for (const report::PreparedItem& item : page.items)
            if (item.kind == report::ObjectKind::Text && !item.text.trimmed().isEmpty())
                texts << &item;
        std::stable_sort(
            texts.begin(), texts.end(), [](const auto* a, const auto* b) { return a->rect.top() < b->rect.top(); });
        for (int i = 0; i < texts.size();) {
            const double top = texts.at(i)->rect.top();
            QList<const report::PreparedItem*> line;
            // Tops are compared with the line's first text, not the previous one: tops 10.0, 10.6
            // and 11.1 give a row of two and a row of one. The first text always passes, so the
            // outer loop moves on.
            while (i < texts.size() && texts.at(i)->rect.top() - top < 1.0)
                line << texts.at(i++);
            // The line is still in order of top here, so a text printed slightly higher on the
            // right would otherwise come first.
            std::stable_sort(
                line.begin(), line.end(), [](const auto* a, const auto* b) { return a->rect.left() < b->rect.left(); });
            QVariantList row;
            for (const auto* item : line)
                row << item->text;
            table.Rows << row;
        }
    }
    return table;
}

QString ReportExportSuffix(TReportExportKind kind)
{
    switch (kind) {
    case TReportExportKind::Pdf:
        return QStringLiteral("pdf");
    case TReportExportKind::Text:
        return QStringLiteral("txt");
    case TReportExportKind::Csv:
        return QStringLiteral("csv");
    case TReportExportKind::Html:
        return QStringLiteral("html");
    case TReportExportKind::Png:
        return QStringLiteral("png");
    case TReportExportKind::Excel:
        return QStringLiteral("xlsx");
    }
    // Reached only by a value outside the enum.
    return QString();
}

QString ReportExportFilter(TReportExportKind kind)
{
    // Built from the suffix so the two cannot disagree: Excel gives "XLSX Dosyaları (*.xlsx)".
    const QString suffix = ReportExportSuffix(kind);
    return suffix.toUpper() + QStringLiteral(" Dosyaları (*.") + suffix + QLatin1Char(')');
}

bool ExportPreparedReport(
    const report::PreparedReport& prepared, TReportExportKind kind, const QString& path, QString* error)
{
    switch (kind) {
    case TReportExportKind::Pdf:
        try {
            prepared.exportToPdf(path);
        } catch (const vz::Error& e) {
            if (error)
                *error = e.Message();
            return false;
        }
        return true;
    case TReportExportKind::Png: {
        const QFileInfo info(path);
        for (int i = 0; i < prepared.pages.size(); ++i) {
            // The base name keeps inner dots: "a.b.png" continues as "a.b_2.png" in the same
            // folder.
            const QString file = i == 0 ? path
                                        : info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_')
                    + QString::number(i + 1) + QStringLiteral(".png");
            if (!prepared.renderPage(i, 150).save(file, "PNG")) {
                if (error)
                    *error = QStringLiteral("Dosya yazılamadı: ") + file;
                return false;
            }
        }
        return true;
    }
    case TReportExportKind::Text:
        return ExportGridTable(PreparedTable(prepared), TGridExportKind::Text, path, error);
    case TReportExportKind::Csv:
        return ExportGridTable(PreparedTable(prepared), TGridExportKind::Csv, path, error);
    case TReportExportKind::Html:
        return ExportGridTable(PreparedTable(prepared), TGridExportKind::Html, path, error);
    case TReportExportKind::Excel:
        return ExportGridTable(PreparedTable(prepared), TGridExportKind::Excel, path, error);
    }
    return false;
}

} // namespace pos

/*
 * Saves a table of captions and variant values as XLSX, HTML, XML, tab-separated text or CSV.
 * ExportGridTable sends Excel to writeXlsx, which lets libxlsxwriter create the file, and streams
 * the other kinds into a QSaveFile that replaces the target only on commit. GridDisplayText
 * supplies the text of the data cells, except that XLSX keeps numbers numeric. Failures go through
 * fail, which stores a message if the caller wants one and yields false.
 */
#include "pos/report/GridExport.h"

#include "data/NumberFormat.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamWriter>
#include <xlsxwriter.h>

namespace pos {

namespace {

// Judges by the stored type, not the content: the string "12" is not a number, and neither is a
// bool. The answer decides number formatting, right alignment in HTML and numeric cells in XLSX.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Gives back false so that callers can return it directly; with a null error pointer the message
// is dropped.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool writeXlsx(const TGridTable& table, const QString& path, QString* error)
{
    const QByteArray file = QFile::encodeName(path);
    // The workbook owns the sheet and the formats made from it, and workbook_close releases them
    // all. Once this has succeeded, the function must therefore reach that call.
    lxw_workbook* book = workbook_new(file.constData());
    if (!book)
        return fail(error, QStringLiteral("Dosya oluşturulamadı: ") + path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    for (int c = 0; c < table.Captions.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), table.Captions.at(c).toUtf8().constData(), bold);
    // Data starts below the caption row if there is one: with captions, table row 0 goes to sheet
    // row 1, otherwise to sheet row 0.
    const int first = table.Captions.isEmpty() ? 0 : 1;
    for (int r = 0; r < table.Rows.size(); ++r) {
        const QVariantList& row = table.Rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row.at(c);
            // A null value leaves its cell empty; converting it would put a zero or an empty text
            // there.
            if (v.isNull())
                continue;
            // Numbers are stored as numbers, so the spreadsheet can calculate with them, and the
            // format only affects their display. Dates and times take the other branch and become
            // text.
            if (isNumber(v))
                worksheet_write_number(sheet, lxw_row_t(r + first), lxw_col_t(c), v.toDouble(), money);
            else
                worksheet_write_string(
                    sheet, lxw_row_t(r + first), lxw_col_t(c), GridDisplayText(v).toUtf8().constData(), nullptr);
        }
    }
    // libxlsxwriter assembles the file on closing, so an unwritable path or a full disk shows up
    // here. The workbook pointer is invalid afterwards, even on failure.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        return fail(error,
            QStringLiteral("Dosya yazılamadı: ") + path + QStringLiteral("\r\n")
                + QString::fromUtf8(lxw_strerror(result)));
    return true;
}

} // namespace

QString GridExportKindName(TGridExportKind kind)
{
    switch (kind) {
    case TGridExportKind::Excel:
        return QStringLiteral("XLSX");
    case TGridExportKind::Html:
        return QStringLiteral("HTML");
    case TGridExportKind::Xml:
        return QStringLiteral("XML");
    case TGridExportKind::Text:
        return QStringLiteral("TXT");
    case TGridExportKind::Csv:
        return QStringLiteral("CSV");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

QString GridDisplayText(const QVariant& value)
{
    // Tested first because a null variant can still carry a numeric type and would otherwise be
    // shown as zero.
    if (value.isNull())
        return QString();
    if (isNumber(value))
        return vz::FormatFloat(QStringLiteral("#,#0.#0"), value.toDouble());
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (value.typeId() == QMetaType::QTime)
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    QString s = value.toString();
    // Removes blanks from the end only, so "AB  " becomes "AB" while leading and inner blanks
    // stay. A text of nothing but blanks ends up empty, which also stops the loop.
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

bool ExportGridTable(const TGridTable& table, TGridExportKind kind, const QString& path, QString* error)
{
    if (kind == TGridExportKind::Excel)
        return writeXlsx(table, path, error);
    // QSaveFile writes to a temporary file, so an existing file at the path stays as it was until
    // commit succeeds.
    QSaveFile file(path);
    // Opened without text mode, so the "\r\n" written below reaches the file unchanged on every
    // platform.
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Dosya oluşturulamadı: ") + path);
    if (kind == TGridExportKind::Xml) {
        QXmlStreamWriter x(&file);
        x.setAutoFormatting(true);
        x.writeStartDocument();
        x.writeStartElement(QStringLiteral("tablo"));
        for (const QVariantList& row : table.Rows) {
            x.writeStartElement(QStringLiteral("satir"));
            // Each field element is named after its caption, so the loop ends at the shorter of
            // the two lists: four values under three captions give three elements. Without
            // captions the row elements are empty.
            for (int c = 0; c < row.size() && c < table.Captions.size(); ++c) {
                x.writeStartElement(QStringLiteral("alan"));
                x.writeAttribute(QStringLiteral("ad"), table.Captions.at(c));
                x.writeCharacters(GridDisplayText(row.at(c)));
                x.writeEndElement();
            }
            x.writeEndElement();
        }
        x.writeEndElement();
        x.writeEndDocument();
    } else {
        QTextStream out(&file);
        out.setEncoding(QStringConverter::Utf8);
        if (kind == TGridExportKind::Html) {
            out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Rapor</title></head><body>\n<table "
                   "border=\"1\">\n";
            if (!table.Captions.isEmpty()) {
                out << "<tr>";
                for (const QString& c : table.Captions)
                    out << "<th>" << c.toHtmlEscaped() << "</th>";
                out << "</tr>\n";
            }
            for (const QVariantList& row : table.Rows) {
                out << "<tr>";
                // Writes all values of the row, even beyond the captions. Escaping keeps a "<" in
                // the data from being read as markup.
                for (const QVariant& v : row)
                    out << (isNumber(v) ? "<td align=\"right\">" : "<td>") << GridDisplayText(v).toHtmlEscaped()
                        << "</td>";
                out << "</tr>\n";
            }
            out << "</table>\n</body></html>\n";
        } else if (kind == TGridExportKind::Csv) {
            // Quotes a cell only if it holds a semicolon, a quote or a line feed, and doubles the
            // quotes inside: a"b becomes "a""b". The parameter is a copy because replace changes
            // it in place.
            auto cell = [](QString t) {
                if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')))
                    t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
                return t;
            };
            // Captions and data are gathered in one list so that both go through the same quoting.
            QList<QStringList> lines;
            if (!table.Captions.isEmpty())
                lines << table.Captions;
            for (const QVariantList& row : table.Rows) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << GridDisplayText(v);
                lines << cells;
            }
            for (const QStringList& line : lines) {
                QStringList cells;
                for (const QString& c : line)
                    cells << cell(c);
                out << cells.join(QLatin1Char(';')) << "\r\n";
            }
        } else {
            // Tab-separated columns, one line per row, captions first.
            if (!table.Captions.isEmpty())
                out << table.Captions.join(QLatin1Char('\t')) << "\r\n";
            for (const QVariantList& row : table.Rows) {
                // A tab inside a value would shift the columns after it, so it becomes a blank.
                QStringList cells;
                for (const QVariant& v : row)
                    cells << GridDisplayText(v).replace(QLatin1Char('\t'), QLatin1Char(' '));
                out << cells.join(QLatin1Char('\t')) << "\r\n";
            }
        }
        // Moves text still buffered in the stream into the file, which has to happen before
        // commit.
        out.flush();
    }
    // Also fails if an earlier write went wrong, which is why the writes above are not checked one
    // by one.
    if (!file.commit())
        return fail(error, QStringLiteral("Dosya yazılamadı: ") + path);
    return true;
}

} // namespace pos

#pragma once

#include "data/report/ReportDesign.h"

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>

class QPainter;
class QPagedPaintDevice;

namespace report {

// One object as it prints: its values filled in, placed on its page (millimetres from the
// page's top left corner).
struct PreparedItem
{
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;
    QString text; // Text: the printed text; Barcode: the data
    QString fontFamily;
    double fontSize = 9;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool frame = false;
    QString barcodeType;
    bool showText = true;
    QByteArray picture;
    double lineWidth = 0.2;
    // The design object it came from (band and object index), for the designer's marking.
    int band = -1;
    int object = -1;
};

struct PreparedPage
{
    QSizeF size; // millimetres
    QList<PreparedItem> items;

    // The texts of the page's text objects in print order, for checks and searches.
    QStringList texts() const;
};

// The result of preparing a report: what the preview shows and the printer and PDF receive.
struct PreparedReport
{
    QList<PreparedPage> pages;

    bool isEmpty() const { return pages.isEmpty(); }

    // Draws one page on a painter whose device has `dotsPerMm` pixels per millimetre.
    void drawPage(QPainter& painter, int page, double dotsPerMm) const;
    // The page as a white picture at `dpi` dots per inch.
    QImage renderPage(int page, double dpi = 96) const;
    // Writes every page as a PDF file; raises vz::Error when the file cannot be written.
    void exportToPdf(const QString& fileName) const;
    // Prints every page on the device (a QPrinter or QPdfWriter set up by the caller). The page setup's
    // `margins` (millimetres) are added round each page, which is turned to `orientation`.
    void printOn(QPagedPaintDevice& device, const QMarginsF& margins = {},
        QPageLayout::Orientation orientation = QPageLayout::Portrait) const;

    // The prepared pages in a file of the suite's own (.vzp), so a report can be shown again without
    // running its queries. Both raise vz::Error when the file cannot be written or read; a file that
    // is not such a report leaves nothing loaded.
    void saveToFile(const QString& fileName) const;
    static PreparedReport loadFromFile(const QString& fileName);
};

// The height in millimetres a text item needs to print its whole text at its width (wrapped when the
// item wraps), measured as drawPage draws it.
double neededTextHeight(const PreparedItem& item);

// Draws a barcode into `rect` (device pixels). Answers false with `error` set when the data
// cannot be encoded in that symbology; nothing is drawn then.
bool drawBarcode(QPainter& painter, const QRectF& rect, const QString& type, const QString& data, bool showText,
    QString* error = nullptr);

} // namespace report

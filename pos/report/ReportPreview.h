#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;

namespace report {
class TReport;
}

namespace pos {

// The preview of a prepared report: its pages one under the other, zoom, print and PDF export.
class TReportPreviewForm : public QDialog
{
    Q_OBJECT

public:
    // The report must be prepared and must outlive the window.
    explicit TReportPreviewForm(report::TReport& report, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The pages as shown, for the tests and the designer's live view.
    QLabel* pagesLabel() const { return m_pages; }

    // Prints on the report's printer; with the report's print dialog on, the user picks one first.
    void printReport();
    // Asks for a file name and writes the pages as PDF.
    void exportPdf();

    // The report's pages drawn one under the other at `dpi`, with a grey gap between pages.
    // `markBand`/`markObject` outline every print of that design object (the designer's selection).
    static QImage renderPages(const report::TReport& report, double dpi, int markBand = -1, int markObject = -1);

private:
    void refresh();

    report::TReport& m_report;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pages = nullptr;
    double m_zoom = 1.0;
};

// Shows the prepared report in a modal preview window.
void ShowReportPreview(report::TReport& report, QWidget* parent = nullptr);

} // namespace pos

#pragma once

#include "pos/report/ReportExport.h"

#include <QDialog>
#include <QMarginsF>
#include <QPageLayout>
#include <functional>

class QLabel;
class QListWidget;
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
    // Asks for a file name and writes the pages in `kind`; false when nothing was written.
    bool exportTo(TReportExportKind kind);
    // Writes the prepared pages to `file` / shows the pages saved in `file` instead of the current ones.
    // False with `error` set when the file cannot be written or is not a saved report (the pages stay).
    bool savePreparedTo(const QString& file, QString* error = nullptr);
    bool openPreparedFrom(const QString& file, QString* error = nullptr);
    // The margins (millimetres) and orientation the page setup chose; printing puts them round each page.
    void setPageSetup(const QMarginsF& margins, QPageLayout::Orientation orientation);
    QMarginsF pageMargins() const { return m_margins; }
    QPageLayout::Orientation pageOrientation() const { return m_orientation; }
    // The outline: one line per page, a click brings the page up. Shown with the "Ana Hat" key.
    QListWidget* outline() const { return m_outline; }
    // The first page from `from` on whose texts contain `text` (letter case ignored), shown; -1 when none.
    int find(const QString& text, int from = 0);
    // Brings page `page` (0-based) to the top of the view.
    void goToPage(int page);
    int currentPage() const { return m_page; }
    int pageCount() const;

    // The file a save asks for (tests); the save dialog when unset.
    std::function<QString(const QString& title, const QString& filter)> AskFileName;
    // The file an open asks for (tests); the open dialog when unset.
    std::function<QString(const QString& title, const QString& filter)> AskOpenFileName;
    // "Düzenle": opens the design in the designer; the key is hidden when unset.
    std::function<void()> OnEdit;

    // The report's pages drawn one under the other at `dpi`, with a grey gap between pages.
    // `markBand`/`markObject` outline every print of that design object (the designer's selection).
    static QImage renderPages(const report::TReport& report, double dpi, int markBand = -1, int markObject = -1);

private:
    void refresh();
    void fillOutline();
    void savePrepared();
    void openPrepared();
    void pageSetup();

    report::TReport& m_report;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pages = nullptr;
    double m_zoom = 1.0;
    int m_page = 0;
    QList<int> m_pageTops; // the pages' tops in the shown picture
    QLabel* m_pageLabel = nullptr;
    class QPushButton* m_editButton = nullptr;
    QListWidget* m_outline = nullptr;
    QMarginsF m_margins;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the prepared report in a modal preview window.
void ShowReportPreview(report::TReport& report, QWidget* parent = nullptr);

} // namespace pos

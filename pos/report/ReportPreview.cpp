/*
 * Shows a prepared report in a modal window, with paging, zoom, search, an outline, printing,
 * export, and saving or reopening of prepared pages. The pages are drawn as one tall picture in a
 * scroll area, and refresh rebuilds that picture, the page offsets and the outline together, then
 * goes back to the current page. goToPage is the single place where the page number, scroll
 * position, label and outline row are brought in line. The window holds a reference to the report,
 * so pages opened from a file replace those in the caller's report too.
 */
#include "pos/report/ReportPreview.h"

#include "data/Error.h"
#include "data/report/Report.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pos {

namespace {

// Dots per inch at zoom 1. With 25.4 mm to the inch, a 210 mm wide page comes to about 794 pixels.
constexpr double kScreenDpi = 96;
// Pixels between two pages. renderPages and refresh both add it, so the drawn pages and the stored
// page tops stay in step.
constexpr int kPageGap = 12;

} // namespace

// Builds all the widgets, then draws the report once. OnEdit, AskFileName and AskOpenFileName are
// looked up when they are needed, so the opener can set them after construction.
TReportPreviewForm::TReportPreviewForm(report::TReport& report, QWidget* parent)
    : QDialog(parent)
    , m_report(report)
{
    setWindowTitle(QStringLiteral("Önizleme"));
    resize(900, 700);
    // The pages' picture is the window's first label (its openers look for it so): the scroll area comes
    // first, and the page number sits in a box of its own.
    m_pages = new QLabel(this);
    m_scroll = new QScrollArea(this);
    auto* layout = new QVBoxLayout(this);
    // Two rows of keys, the file keys and "Kapat" over the view keys: one row outgrows a 1024 screen.
    auto* fileBar = new QHBoxLayout;
    auto* viewBar = new QHBoxLayout;
    QHBoxLayout* bar = fileBar;
    // Captures bar by reference: pointing bar at viewBar further down sends the later buttons to
    // the second row.
    auto addButton = [&](const QString& name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Keeps Enter in the dialog from pressing whichever button happens to have the focus or
        // come first.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    addButton(QStringLiteral("btnYazdir"), QStringLiteral("Yazdır"), [this] { printReport(); });
    addButton(QStringLiteral("btnAc"), QStringLiteral("Aç"), [this] { openPrepared(); });
    addButton(QStringLiteral("btnKaydet"), QStringLiteral("Kaydet"), [this] { savePrepared(); });
    // The slot is empty because the menu attached below does the work.
    QPushButton* exportButton = addButton(QStringLiteral("btnDisaAktar"), QStringLiteral("Dışa Aktar"), [] {});
    auto* exportMenu = new QMenu(exportButton);
    const QList<QPair<QString, TReportExportKind>> kinds = { { QStringLiteral("PDF Dosyası"), TReportExportKind::Pdf },
        { QStringLiteral("Metin Dosyası"), TReportExportKind::Text },
        { QStringLiteral("CSV Dosyası"), TReportExportKind::Csv },
        { QStringLiteral("HTML Dosyası"), TReportExportKind::Html },
        { QStringLiteral("PNG Resimleri"), TReportExportKind::Png },
        { QStringLiteral("Excel Dosyası"), TReportExportKind::Excel } };
    for (const auto& k : kinds) {
        // The action runs long after this loop and its list are gone, so the lambda takes its own
        // copy of the kind.
        const TReportExportKind kind = k.second;
        exportMenu->addAction(k.first, this, [this, kind] { exportTo(kind); });
    }
    exportButton->setMenu(exportMenu);
    addButton(QStringLiteral("btnPdf"), QStringLiteral("PDF Olarak Kaydet"), [this] { exportPdf(); });
    addButton(QStringLiteral("btnBul"), QStringLiteral("Bul"), [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(
            this, QStringLiteral("Bul"), QStringLiteral("Aranacak metin"), QLineEdit::Normal, QString(), &ok);
        // Searches from the page after the current one, then again from the start, so the search
        // wraps round. On page 3 of 5 it tries pages 4 and 5, then 1 onwards, the current page
        // included. find has already moved to the page on a hit; the message appears only when
        // both passes fail.
        if (ok && !text.isEmpty() && find(text, m_page + 1) < 0 && find(text, 0) < 0)
            QMessageBox::information(this, QStringLiteral("Bul"), QStringLiteral("Aranan metin bulunamadı."));
    });
    QPushButton* outlineButton = addButton(QStringLiteral("btnAnaHat"), QStringLiteral("Ana Hat"), [] {});
    outlineButton->setCheckable(true);
    addButton(QStringLiteral("btnSayfaYapisi"), QStringLiteral("Sayfa Yapısı"), [this] { pageSetup(); });
    fileBar->addStretch();
    addButton(QStringLiteral("btnKapat"), QStringLiteral("Kapat"), [this] { accept(); });
    bar = viewBar;
    // Zoom steps multiply and divide by the same factor, so a step in and a step out cancel unless
    // setZoom's limits cut one short.
    addButton(QStringLiteral("btnBuyut"), QStringLiteral("Yakınlaştır"), [this] { setZoom(m_zoom * 1.25); });
    addButton(QStringLiteral("btnKucult"), QStringLiteral("Uzaklaştır"), [this] { setZoom(m_zoom / 1.25); });
    addButton(QStringLiteral("btnIlk"), QStringLiteral("|<"), [this] { goToPage(0); });
    addButton(QStringLiteral("btnOnceki"), QStringLiteral("<"), [this] { goToPage(m_page - 1); });
    auto* pageBox = new QWidget(this);
    auto* pageLayout = new QHBoxLayout(pageBox);
    pageLayout->setContentsMargins(4, 0, 4, 0);
    m_pageLabel = new QLabel(pageBox);
    pageLayout->addWidget(m_pageLabel);
    bar->addWidget(pageBox);
    addButton(QStringLiteral("btnSonraki"), QStringLiteral(">"), [this] { goToPage(m_page + 1); });
    addButton(QStringLiteral("btnSon"), QStringLiteral(">|"), [this] { goToPage(pageCount() - 1); });
    m_editButton = addButton(QStringLiteral("btnDuzenle"), QStringLiteral("Düzenle"), [this] {
        if (OnEdit)
            OnEdit();
    });
    viewBar->addStretch();
    layout->addLayout(fileBar);
    layout->addLayout(viewBar);

    m_pages->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_pages);
    // Lets the label fill a viewport larger than the picture, so its centred alignment has an
    // effect.
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);
    auto* body = new QHBoxLayout;
    m_outline = new QListWidget(this);
    m_outline->setObjectName(QStringLiteral("lstAnaHat"));
    m_outline->setMaximumWidth(220);
    m_outline->hide();
    // Outline rows are added in page order, so the row number is the page index. Row -1 means no
    // selection and is ignored.
    connect(m_outline, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            goToPage(row);
    });
    connect(outlineButton, &QPushButton::toggled, m_outline, &QWidget::setVisible);
    body->addWidget(m_outline);
    body->addWidget(m_scroll, 1);
    layout->addLayout(body, 1);
    // Must stay last: it uses the picture label, scroll area, outline and page label created
    // above.
    refresh();
}

// Stacks the pages into one image, narrower pages centred on the widest. With markBand at 0 or
// more, that band's items get a dashed red frame, narrowed to one object when markObject is also 0
// or more; a negative markBand draws no frames. A report with no pages gives a null image.
QImage TReportPreviewForm::renderPages(const report::TReport& report, double dpi, int markBand, int markObject)
{
    const report::PreparedReport& prepared = report.Prepared();
    QList<QImage> pages;
    int width = 0, height = 0;
    for (int i = 0; i < prepared.pages.size(); ++i) {
        pages.append(prepared.renderPage(i, dpi));
        width = qMax(width, pages.last().width());
        // The gap counts from the second page on, so two pages of 1123 pixels need 1123 + 12 +
        // 1123 = 2258.
        height += pages.last().height() + (i ? kPageGap : 0);
    }
    if (pages.isEmpty())
        return {};
    QImage all(width, height, QImage::Format_RGB32);
    all.fill(QColor(128, 128, 128));
    QPainter p(&all);
    int y = 0;
    const double dotsPerMm = dpi / 25.4;
    for (int i = 0; i < pages.size(); ++i) {
        const int x = (width - pages[i].width()) / 2;
        p.drawImage(x, y, pages[i]);
        if (markBand >= 0) {
            p.setPen(QPen(QColor(220, 0, 0), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            for (const report::PreparedItem& item : prepared.pages[i].items) {
                if (item.band != markBand || (markObject >= 0 && item.object != markObject))
                    continue;
                // Item rectangles are in millimetres from the page's corner. At least one pixel
                // each way keeps a thin line's frame visible, and the frame then grows a pixel
                // outward and moves to where the page was drawn.
                const QRectF r(item.rect.left() * dotsPerMm, item.rect.top() * dotsPerMm,
                    qMax(1.0, item.rect.width() * dotsPerMm), qMax(1.0, item.rect.height() * dotsPerMm));
                p.drawRect(r.translated(x, y).adjusted(-1, -1, 1, 1));
            }
        }
        y += pages[i].height() + kPageGap;
    }
    return all;
}

// Keeps the factor between 0.25 and 4: a step in from 3.5 asks for 4.375 and gets 4. The whole
// picture is rendered again at the new resolution rather than stretched.
void TReportPreviewForm::setZoom(double zoom)
{
    m_zoom = qBound(0.25, zoom, 4.0);
    refresh();
}

// Call after anything that changes the prepared pages or the zoom; the picture, page tops and
// outline all depend on them.
void TReportPreviewForm::refresh()
{
    m_pages->setPixmap(QPixmap::fromImage(renderPages(m_report, kScreenDpi * m_zoom)));
    m_pageTops.clear();
    const report::PreparedReport& prepared = m_report.Prepared();
    const double dotsPerMm = kScreenDpi * m_zoom / 25.4;
    int y = 0;
    for (const report::PreparedPage& page : prepared.pages) {
        m_pageTops << y;
        // Follows the stacking in renderPages. At zoom 1 a 297 mm page is 1123 pixels high, so the
        // second page starts at 1135.
        y += qMax(1, qRound(page.size.height() * dotsPerMm)) + kPageGap;
    }
    fillOutline();
    // Also clamps the current page when the new set of pages is shorter.
    goToPage(m_page);
}

void TReportPreviewForm::fillOutline()
{
    // Each line names its page by the page's first printed text, so a long report can be found by eye.
    const QSignalBlocker block(m_outline);
    m_outline->clear();
    const report::PreparedReport& prepared = m_report.Prepared();
    for (int i = 0; i < prepared.pages.size(); ++i) {
        const QStringList texts = prepared.pages.at(i).texts();
        QString first;
        for (const QString& t : texts)
            if (!t.trimmed().isEmpty()) {
                // Line breaks and runs of spaces become single spaces, so the entry stays on one
                // line.
                first = t.simplified();
                break;
            }
        // The page text goes in last, so a "%1" inside it is not taken for a placeholder. A page
        // without printable text gets its number alone.
        m_outline->addItem(first.isEmpty() ? QStringLiteral("Sayfa %1").arg(i + 1)
                                           : QStringLiteral("Sayfa %1: %2").arg(i + 1).arg(first.left(40)));
    }
}

int TReportPreviewForm::pageCount() const
{
    return m_report.Prepared().pages.size();
}

void TReportPreviewForm::goToPage(int page)
{
    // Out-of-range requests are clamped, so the previous and next buttons need no checks of their
    // own. With no pages the index stays 0, the label reads "Sayfa 0 / 0" and no outline row is
    // selected.
    m_page = qBound(0, page, qMax(0, pageCount() - 1));
    if (m_page < m_pageTops.size())
        m_scroll->verticalScrollBar()->setValue(m_pageTops.at(m_page));
    m_pageLabel->setText(QStringLiteral("Sayfa %1 / %2").arg(pageCount() ? m_page + 1 : 0).arg(pageCount()));
    // Selecting the row here would otherwise fire the outline's signal and call goToPage again.
    const QSignalBlocker block(m_outline);
    m_outline->setCurrentRow(pageCount() ? m_page : -1);
}

// Looks for the text page by page, ignoring case, and goes to the first page that has it. Returns
// that page's index, or -1 with the current page unchanged. A match must lie within a single text;
// words split over two texts are not found.
int TReportPreviewForm::find(const QString& text, int from)
{
    const report::PreparedReport& prepared = m_report.Prepared();
    for (int i = qMax(0, from); i < prepared.pages.size(); ++i)
        for (const QString& t : prepared.pages.at(i).texts())
            if (t.contains(text, Qt::CaseInsensitive)) {
                goToPage(i);
                return i;
            }
    return -1;
}

void TReportPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Decided at show time because the opener sets OnEdit after the constructor has run.
    // ShowReportPreview sets none, so the button is hidden there.
    m_editButton->setVisible(bool(OnEdit));
}

// Asks for a file name, through AskFileName when it is set, and writes the prepared pages. False
// means either a cancelled choice, which is silent, or a failed write, which has already been
// reported to the user.
bool TReportPreviewForm::exportTo(TReportExportKind kind)
{
    const QString title = QStringLiteral("Dışa Aktar");
    const QString filter = ReportExportFilter(kind);
    QString file
        = AskFileName ? AskFileName(title, filter) : QFileDialog::getSaveFileName(this, title, QString(), filter);
    if (file.isEmpty())
        return false;
    // "rapor" becomes "rapor.csv" for CSV; a name that already has a suffix is kept as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + ReportExportSuffix(kind);
    QString error;
    if (!ExportPreparedReport(m_report.Prepared(), kind, file, &error)) {
        QMessageBox::warning(this, QStringLiteral("Hata"), error);
        return false;
    }
    return true;
}

// With the print dialog enabled, the user's printer choice is used and the prepared pages are
// painted here; otherwise the report prints by itself. Both routes receive the margins and
// orientation from the page setup.
void TReportPreviewForm::printReport()
{
    try {
        if (m_report.ShowPrintDialog()) {
            QPrinter printer(QPrinter::HighResolution);
            // An empty name or "Varsayılan" leaves the printer that Qt chose by default.
            if (!m_report.PrinterName().isEmpty() && m_report.PrinterName() != QStringLiteral("Varsayılan"))
                printer.setPrinterName(m_report.PrinterName());
            QPrintDialog dialog(&printer, this);
            if (dialog.exec() != QDialog::Accepted)
                return;
            // Puts the origin at the paper's corner instead of the printable area's.
            printer.setFullPage(true);
            m_report.Prepared().printOn(printer, m_margins, m_orientation);
            return;
        }
        m_report.Print(m_margins, m_orientation);
    } catch (const vz::Error& e) {
        QMessageBox::warning(this, QStringLiteral("Hata"), e.Message());
    }
}

void TReportPreviewForm::exportPdf()
{
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("PDF Olarak Kaydet"), QString(), QStringLiteral("PDF Dosyaları (*.pdf)"));
    if (file.isEmpty())
        return;
    try {
        m_report.ExportToPdf(file);
    } catch (const vz::Error& e) {
        QMessageBox::warning(this, QStringLiteral("Hata"), e.Message());
    }
}

namespace {

const QString kPreparedFilter = QStringLiteral("Hazır Raporlar (*.vzp)");

} // namespace

// Saves without any dialog, leaving the message to the caller. The empty report is thrown as an
// error so it takes the same exit as a failed write.
bool TReportPreviewForm::savePreparedTo(const QString& file, QString* error)
{
    try {
        if (m_report.Prepared().isEmpty())
            throw vz::Error(QStringLiteral("Kaydedilecek sayfa yok."));
        m_report.Prepared().saveToFile(file);
        return true;
    } catch (const vz::Error& e) {
        if (error)
            *error = e.Message();
        return false;
    }
}

bool TReportPreviewForm::openPreparedFrom(const QString& file, QString* error)
{
    try {
        // Loading finishes before SetPrepared is called, so an unreadable file leaves the current
        // pages in place.
        m_report.SetPrepared(report::PreparedReport::loadFromFile(file));
    } catch (const vz::Error& e) {
        if (error)
            *error = e.Message();
        return false;
    }
    // Set before refresh, which ends by going to this page; otherwise the new report would open at
    // the old one's page number.
    m_page = 0;
    refresh();
    return true;
}

void TReportPreviewForm::savePrepared()
{
    const QString title = QStringLiteral("Kaydet");
    QString file = AskFileName ? AskFileName(title, kPreparedFilter)
                               : QFileDialog::getSaveFileName(this, title, QString(), kPreparedFilter);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".vzp");
    QString error;
    if (!savePreparedTo(file, &error))
        QMessageBox::warning(this, QStringLiteral("Hata"), error);
}

void TReportPreviewForm::openPrepared()
{
    const QString title = QStringLiteral("Aç");
    const QString file = AskOpenFileName ? AskOpenFileName(title, kPreparedFilter)
                                         : QFileDialog::getOpenFileName(this, title, QString(), kPreparedFilter);
    if (file.isEmpty())
        return;
    QString error;
    if (!openPreparedFrom(file, &error))
        QMessageBox::warning(this, QStringLiteral("Hata"), error);
}

// Stores the layout that printReport passes on. Negative margins become 0, and the preview is not
// redrawn.
void TReportPreviewForm::setPageSetup(const QMarginsF& margins, QPageLayout::Orientation orientation)
{
    m_margins = QMarginsF(
        qMax(0.0, margins.left()), qMax(0.0, margins.top()), qMax(0.0, margins.right()), qMax(0.0, margins.bottom()));
    m_orientation = orientation;
}

void TReportPreviewForm::pageSetup()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Sayfa Yapısı"));
    auto* form = new QFormLayout(&dialog);
    auto spin = [&](const QString& name, double value) {
        auto* s = new QDoubleSpinBox(&dialog);
        s->setObjectName(name);
        // Range and decimals come before the value because the box fits the value to them: a
        // margin of 120 shows as 100 and is stored as 100 once accepted.
        s->setRange(0, 100);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" mm"));
        s->setValue(value);
        return s;
    };
    auto* orientation = new QComboBox(&dialog);
    orientation->setObjectName(QStringLiteral("cmbYon"));
    orientation->addItems({ QStringLiteral("Dikey"), QStringLiteral("Yatay") });
    orientation->setCurrentIndex(m_orientation == QPageLayout::Landscape ? 1 : 0);
    QDoubleSpinBox* left = spin(QStringLiteral("edtSol"), m_margins.left());
    QDoubleSpinBox* top = spin(QStringLiteral("edtUst"), m_margins.top());
    QDoubleSpinBox* right = spin(QStringLiteral("edtSag"), m_margins.right());
    QDoubleSpinBox* bottom = spin(QStringLiteral("edtAlt"), m_margins.bottom());
    form->addRow(QStringLiteral("Yön"), orientation);
    form->addRow(QStringLiteral("Sol kenar"), left);
    form->addRow(QStringLiteral("Üst kenar"), top);
    form->addRow(QStringLiteral("Sağ kenar"), right);
    form->addRow(QStringLiteral("Alt kenar"), bottom);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Vazgeç"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // Cancelling leaves the stored margins and orientation as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    setPageSetup(QMarginsF(left->value(), top->value(), right->value(), bottom->value()),
        orientation->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Blocks until the window closes, so the report only has to outlive this call.
void ShowReportPreview(report::TReport& report, QWidget* parent)
{
    TReportPreviewForm form(report, parent);
    form.exec();
}

} // namespace pos

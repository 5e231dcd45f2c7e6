/*
 * Runs the X/Z report window: it picks a time range, fetches sums and analysis rows for it, and
 * shows them as boxes, a grid with a totals row and a bar chart. The first show calls
 * PrepareReport, which loads the base statements and the day ends. The report key then leads
 * through ReportRange to FillSummaryBoxes and RunAnalysis, which fills the model, arranges the
 * columns, updates the totals and draws the chart. FFields and FSummaries describe the current
 * result and are shared by the column, totals and chart steps. FDM and FReportType must be set
 * before the window is shown, because preparation happens once.
 */
#include "pos/report/XZReportFrm.h"

#include "backoffice/VeskoraDataMod.h"
#include "data/NumberFormat.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
#include "pos/dialogs/DialogSupport.h"
#include "widgets/GR32WGBox.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace pos {

namespace {

const char* const kMoney = "#,#0.#0";

QString money(double v)
{
    return vz::FormatFloat(QString::fromLatin1(kMoney), v);
}

} // namespace

// Captions start as the field names, so a column that gets no caption later still has a heading.
// The reset tells the proxy and the grid that columns as well as rows may have changed.
void TXZGridModel::setRows(const QStringList& fields, QList<QVariantList> rows)
{
    beginResetModel();
    FFields = fields;
    FCaptions = fields;
    FRows = std::move(rows);
    endResetModel();
}

int TXZGridModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so a valid parent, meaning a cell, has no children.
    return parent.isValid() ? 0 : int(FRows.size());
}

int TXZGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FFields.size());
}

QVariant TXZGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QVariant& v = value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return GridDisplayText(v);
    // The raw value, next to the formatted text of the display role. Totals and exports read this
    // role, so they work with numbers rather than with rounded or localised text.
    case Qt::UserRole:
        return v;
    case Qt::TextAlignmentRole: {
        // Only doubles and the two integer types align right; digits stored as text align left
        // like other text.
        const int t = v.typeId();
        const bool number = t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong;
        return int(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

QVariant TXZGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FCaptions.size())
        return FCaptions.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Changes the caption alone. The field names stay untouched, so columns can still be found by name
// after BuildGridColumns has given them readable headings.
bool TXZGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= FCaptions.size())
        return false;
    FCaptions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

TxzReportFrm::TxzReportFrm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Rapor"));
    setWindowState(Qt::WindowMaximized);
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    titleLabel = new QLabel(this);
    QFont tf = titleLabel->font();
    tf.setPointSize(18);
    tf.setBold(true);
    titleLabel->setFont(tf);
    // The title on a row of its own: beside the choices and keys it made the window wider than a
    // 1024 screen, and "KAPAT" and the last box went off it.
    root->addWidget(titleLabel);
    top->addStretch(1);
    zPanel = new QWidget(this);
    auto* zl = new QHBoxLayout(zPanel);
    zl->setContentsMargins(0, 0, 0, 0);
    zl->addWidget(new QLabel(QStringLiteral("Z Rapor Tarihi"), zPanel));
    zTarihi = new QComboBox(zPanel);
    zTarihi->setMinimumWidth(180);
    zl->addWidget(zTarihi);
    tumZamanlar = new QCheckBox(QStringLiteral("Tüm Zamanlar"), zPanel);
    zl->addWidget(tumZamanlar);
    top->addWidget(zPanel);
    top->addWidget(new QLabel(QStringLiteral("İşlem"), this));
    islem = new QComboBox(this);
    islem->addItems(XZAnalysisCaptions());
    // Adding items to an empty combo box selects the first, so the choice is cleared here. While
    // it stays at -1, the report key runs no analysis. The index is later passed on as the
    // analysis kind, so the order of the captions matters.
    islem->setCurrentIndex(-1);
    top->addWidget(islem);
    raporlaBtn = new QPushButton(QStringLiteral("Raporla"), this);
    kapatBtn = new QPushButton(QStringLiteral("KAPAT"), this);
    raporlaBtn->setMinimumSize(100, 40);
    kapatBtn->setMinimumSize(100, 40);
    top->addWidget(raporlaBtn);
    top->addWidget(kapatBtn);
    root->addLayout(top);

    auto* boxRow = new QHBoxLayout;
    // The order fixes the meaning of the box indexes: 0 sales, 1 profit, 2 VISA, 3 cash.
    // FillSummaryBoxes writes by these numbers.
    const QStringList footers
        = { QStringLiteral("Satışlar"), QStringLiteral("Kar"), QStringLiteral("VISA"), QStringLiteral("Nakit") };
    for (int i = 0; i < 4; ++i) {
        auto* box = new vz::TGR32WGBox(this);
        box->SetFooterText(footers.at(i));
        box->SetSimgeChar(QLatin1Char('$'));
        // The watermark is a picture of the symbol font; without that font it would print a plain letter.
        box->SetFiligranChar(QFontDatabase::hasFamily(QStringLiteral("Webdings")) ? QChar(0xFC) : QChar());
        vz::TWGFont header = box->Ayarlar().Header();
        header.Font.setFamily(QStringLiteral("Kenyan Coffee Rg"));
        box->Ayarlar().SetHeader(header);
        vz::TWGFont foot = box->Ayarlar().Footer();
        foot.Font.setFamily(QStringLiteral("Rakesly Rg"));
        box->Ayarlar().SetFooter(foot);
        vz::TWGFont filigran = box->Ayarlar().Filigran();
        filigran.Font.setFamily(QStringLiteral("Webdings"));
        box->Ayarlar().SetFiligran(filigran);
        box->setMinimumHeight(110);
        boxes[std::size_t(i)] = box;
        boxRow->addWidget(box);
    }
    root->addLayout(boxRow);

    boxStrip = new QWidget(this);
    boxStrip->setMinimumHeight(300);
    // The grid panel and the chart stand in no layout inside the strip; this filter notices each
    // resize so that layoutStrip can place them again.
    boxStrip->installEventFilter(this);
    gridPanel = new QWidget(boxStrip);
    auto* gl = new QVBoxLayout(gridPanel);
    gl->setContentsMargins(0, 0, 0, 0);
    gridCaption = new QLabel(QStringLiteral("SATIŞLAR"), gridPanel);
    QFont cf = gridCaption->font();
    cf.setBold(true);
    gridCaption->setFont(cf);
    gl->addWidget(gridCaption);
    findBox = new QLineEdit(gridPanel);
    findBox->setPlaceholderText(QStringLiteral("Ara..."));
    findBox->hide();
    gl->addWidget(findBox);
    model = new TXZGridModel(this);
    proxy = new QSortFilterProxyModel(this);
    proxy->setSourceModel(model);
    // With -1 the filter looks at every column, including those the grid hides, and compares the
    // text as displayed.
    proxy->setFilterKeyColumn(-1);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    grid = new QTableView(gridPanel);
    grid->setModel(proxy);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    gl->addWidget(grid, 1);
    footer = new QTableWidget(1, 0, gridPanel);
    footer->horizontalHeader()->hide();
    footer->verticalHeader()->hide();
    footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer->setFixedHeight(footer->verticalHeader()->defaultSectionSize() + 4);
    // The footer never shows a bar of its own; the grid's bar moves it through the connection made
    // below, which keeps totals under their columns.
    footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer->hide();
    gl->addWidget(footer);

    auto* chart = new QChart;
    chart->legend()->hide();
    chartView = new QChartView(chart, boxStrip);
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMouseTracking(true);
    chartView->hide();
    // A child of the chart view, so its position is in the view's own coordinates, as showHint
    // works them out.
    chartHint = new QLabel(chartView);
    chartHint->setStyleSheet(QStringLiteral("background: #ffffe1; border: 1px solid #888; padding: 2px;"));
    chartHint->hide();
    root->addWidget(boxStrip, 1);

    // The grid's own menu with the list's tools at its end.
    QMenu* menu = new QMenu(this);
    menu->addSeparator();
    filterAction = menu->addAction(QStringLiteral("Filtrele"));
    findAction = menu->addAction(QStringLiteral("Arama Kutusu"));
    findAction->setCheckable(true);
    fitAction = menu->addAction(QStringLiteral("Kolonları Ekrana Sığdır"));
    fitAction->setCheckable(true);
    fitAction->setChecked(true);
    QMenu* save = menu->addMenu(QStringLiteral("... Olarak Kaydet"));
    const QList<QPair<QString, TGridExportKind>> kinds
        = { { QStringLiteral("Excel Dosyası Olarak Kaydet"), TGridExportKind::Excel },
              { QStringLiteral("HTML Dosyası Olarak Kaydet"), TGridExportKind::Html },
              { QStringLiteral("XML Dosyası Olarak Kaydet"), TGridExportKind::Xml },
              { QStringLiteral("Text Dosyası Olarak Kaydet"), TGridExportKind::Text } };
    for (const auto& k : kinds) {
        QAction* a = save->addAction(k.first);
        // Copied into a local so that the lambda holds its own value; the loop's reference is gone
        // by the time the action is triggered.
        const TGridExportKind kind = k.second;
        connect(a, &QAction::triggered, this, [this, kind] { ExportGrid(kind); });
        saveActions << a;
    }
    connect(grid, &QWidget::customContextMenuRequested, this,
        [this, menu](const QPoint& p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
    connect(filterAction, &QAction::triggered, this, [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Filtrele"),
            QStringLiteral("Satırlarda aranacak metin (boş: tümü)"), QLineEdit::Normal,
            proxy->filterRegularExpression().pattern(), &ok);
        // Cancelling keeps the current filter, while confirming an empty text shows all rows
        // again. The totals are then rebuilt, because they cover only the rows that pass the
        // filter.
        if (ok)
            proxy->setFilterFixedString(text);
        syncFooter();
    });
    connect(findAction, &QAction::toggled, findBox, &QWidget::setVisible);
    connect(findBox, &QLineEdit::textChanged, this, &TxzReportFrm::findNext);
    connect(fitAction, &QAction::toggled, this, [this](bool fit) {
        // Stretching shares the grid's width among the columns and rules out dragging them.
        // Without it the user can set widths, starting from what the contents need.
        grid->horizontalHeader()->setSectionResizeMode(fit ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (!fit)
            grid->resizeColumnsToContents();
        syncFooter();
    });
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { syncFooter(); });
    connect(
        grid->horizontalScrollBar(), &QScrollBar::valueChanged, footer->horizontalScrollBar(), &QScrollBar::setValue);

    connect(kapatBtn, &QPushButton::clicked, this, &QDialog::accept);
    // A statement's error reaches the user as the program's error box and leaves the window open.
    connect(raporlaBtn, &QPushButton::clicked, this, [this] {
        try {
            RaporlaClick();
        } catch (const std::exception& e) {
            vz::ShowErrorBox(OnError, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
        }
    });
}

TxzReportFrm::~TxzReportFrm() = default;

// FPrepared lets the sizing and the loading happen on the first show only; a later show keeps the
// user's choices and results.
void TxzReportFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Full screen even where no window manager maximises it.
    if (!FPrepared && parentWidget() && screen())
        setGeometry(screen()->availableGeometry());
    if (!FPrepared)
        PrepareReport();
}

// Brings the window to its starting state. Without a data module it still sets the captions and
// the title, but leaves the day ends and the boxes empty.
void TxzReportFrm::PrepareReport()
{
    FPrepared = true;
    chartHint->hide();
    for (vz::TGR32WGBox* box : boxes)
        box->SetHeaderText(QString());
    gridCaption->setText(QStringLiteral("Seçim Bekliyor..."));
    zPanel->setVisible(FReportType == 0);
    FXDate = vz::NoDayEnd();
    FBase = TXZBaseStatements();
    if (FDM) {
        FDM->XZRaporuSQL(FBase.SatisQ, FBase.TahsilatQ, FBase.HarcamaQ, FBase.CokSatan10Q, FBase.AzSatan10Q,
            FBase.IslemGormeyenQ, FBase.FaturaIptalQ);
        FXDate = FDM->XDate();
        auto q = FDM->CreateQ();
        FDM->openQ(FDM->gunSonuSQL(), q.get());
        // The list and the combo box are cleared and filled together, so a combo index is also an
        // index into FDayEnds. ReportRange depends on that.
        zTarihi->clear();
        FDayEnds.clear();
        for (q->First(); !q->Eof(); q->Next())
            FDayEnds << qMakePair(
                q->FieldByName(QStringLiteral("ID")).AsInteger(), q->FieldByName(QStringLiteral("TARIH")).AsDateTime());
        // Each entry keeps its day end's number; the range is taken from the stored moment, never the text.
        const QStringList texts = XZDayEndTexts(FDayEnds);
        for (int i = 0; i < FDayEnds.size(); ++i)
            zTarihi->addItem(texts.at(i), FDayEnds.at(i).first);
        // Nothing is chosen in advance. Until the user picks a day end, ReportRange leaves the
        // range open on both sides.
        zTarihi->setCurrentIndex(-1);
        FDM->closeQ(q.get());
    }
    // An X report needs no choice of date, so its boxes are filled at once. A Z report's boxes
    // wait for the report key.
    if (FReportType == 1) {
        QDateTime start, end;
        ReportRange(start, end);
        FillSummaryBoxes(start, end);
        titleLabel->setText(QStringLiteral("VESKORA X RAPORU"));
    } else {
        titleLabel->setText(QStringLiteral("VESKORA Z RAPORU"));
    }
}

// The range starts out open, from NoDayEnd to 3650 days ahead, and is then narrowed. An X report
// moves only the start, to FXDate. A Z report takes both ends from the chosen day end: its own
// stored moment as the end and prevZDate of its ID as the start. With all times ticked, or with no
// valid choice, the open range stands.
void TxzReportFrm::ReportRange(QDateTime& start, QDateTime& end)
{
    start = vz::NoDayEnd();
    end = QDateTime(QDate::currentDate().addDays(3650), QTime(0, 0));
    if (tumZamanlar->isChecked() || !FDM)
        return;
    if (FReportType == 1) {
        start = FXDate;
        return;
    }
    const int i = zTarihi->currentIndex();
    if (i < 0 || i >= FDayEnds.size())
        return;
    start = FDM->prevZDate(FDayEnds.at(i).first);
    // The moment stored with the day end, not the minutes the look-up shows: a sale in the last seconds
    // before the day end belongs to this report.
    end = FDayEnds.at(i).second;
}

void TxzReportFrm::FillSummaryBoxes(const QDateTime& start, const QDateTime& end)
{
    if (!FDM)
        return;
    auto q = FDM->CreateQ();
    FDM->openQ(FDM->TERVOOzetSQL(start, end), q.get());
    // If the statement gives no row, the boxes keep the text they had before.
    if (!q->IsEmpty()) {
        q->First();
        // Empty sums read as 0.
        boxes[0]->SetHeaderText(money(q->FieldByName(QStringLiteral("SATIS")).AsFloat()));
        boxes[3]->SetHeaderText(money(q->FieldByName(QStringLiteral("NAKIT")).AsFloat()));
        boxes[2]->SetHeaderText(money(q->FieldByName(QStringLiteral("VISA")).AsFloat()));
        boxes[1]->SetHeaderText(money(q->FieldByName(QStringLiteral("KAR")).AsFloat()));
    }
    FDM->closeQ(q.get());
}

// The caption and the sums do not depend on each other: without a chosen analysis the grid stays
// as it is, yet a Z report still refreshes its boxes. An X report's boxes were filled during
// preparation and are not read again here.
void TxzReportFrm::RaporlaClick()
{
    const int kind = islem->currentIndex();
    if (kind >= 0)
        gridCaption->setText(islem->currentText());
    if (!FDM)
        return;
    QDateTime start, end;
    ReportRange(start, end);
    if (FReportType == 0)
        FillSummaryBoxes(start, end);
    if (kind >= 0)
        RunAnalysis(kind, start, end);
}

// The order of steps matters. Rows are copied into the model before the query closes; FFields must
// hold the new names before columns and summaries look fields up in it; and the footer is
// synchronised only after the columns have been hidden and moved, because it copies their state.
void TxzReportFrm::RunAnalysis(int kind, const QDateTime& start, const QDateTime& end)
{
    const TXZAnalysis a = XZAnalysis(kind, FBase, *FDM, start, end);
    auto q = FDM->CreateQ();
    FDM->openQ(a.SQL, q.get());
    const QStringList names = q->FieldNames();
    QList<QVariantList> rows;
    rows.reserve(q->RecordCount());
    for (q->First(); !q->Eof(); q->Next()) {
        QVariantList row;
        row.reserve(names.size());
        for (int c = 0; c < names.size(); ++c)
            row << q->Fields(c).Value();
        rows << row;
    }
    model->setRows(names, std::move(rows));
    FDM->closeQ(q.get());
    FFields = names;
    BuildGridColumns(a.ColumnCaptions, a.ColumnFields);
    // Summaries of the previous analysis may name fields that the new result lacks, so they go
    // first.
    FSummaries.clear();
    for (const auto& s : a.Summaries)
        SetColumnSummary(s.first, s.second);
    syncFooter();
    switch (a.Chart) {
    case TXZAnalysis::chartNone:
        chartView->hide();
        break;
    case TXZAnalysis::chartStatement:
        FillChart(a.ChartSQL, a.ChartTitle, a.LeftAxis, a.BottomAxis);
        break;
    case TXZAnalysis::chartFromRows:
        FillChartFromRows(a.ChartTitle);
        break;
    }
    layoutStrip();
}

// Both texts are lists separated by semicolons and matched by position. An entry is a field name
// with an optional suffix after a colon: no suffix or "1" shows the column, anything else hides
// it. For "ID:0;CINSI;MIKTARI:1" the ID column is hidden but still takes the first place, followed
// by CINSI and MIKTARI. A field missing from the result is skipped without shifting the captions
// of the others.
void TxzReportFrm::BuildGridColumns(const QString& captions, const QString& fields)
{
    const QStringList caps = captions.split(QLatin1Char(';'));
    const QStringList entries = fields.split(QLatin1Char(';'));
    // Columns the entries do not name stay out of sight; the others follow the entries' order.
    for (int c = 0; c < model->columnCount(); ++c)
        grid->setColumnHidden(c, true);
    QHeaderView* header = grid->horizontalHeader();
    int visual = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const QString name = entries.at(i).section(QLatin1Char(':'), 0, 0);
        const QString suffix
            = entries.at(i).contains(QLatin1Char(':')) ? entries.at(i).section(QLatin1Char(':'), 1) : QString();
        const int c = FFields.indexOf(name);
        if (c < 0)
            continue;
        // A missing caption reads as empty. The two characters backslash and n in a caption stand
        // for a line break in the heading.
        QString caption = caps.value(i);
        caption.replace(QLatin1String("\\n"), QLatin1String("\n"));
        model->setHeaderData(c, Qt::Horizontal, caption, Qt::EditRole);
        grid->setColumnHidden(c, !(suffix.isEmpty() || suffix == QLatin1String("1")));
        // Places are filled from the left, so moving a column in from further right does not
        // disturb those already placed.
        header->moveSection(header->visualIndex(c), visual++);
    }
}

// A field that the result lacks is dropped here, so syncFooter can use the column index without
// checking it.
void TxzReportFrm::SetColumnSummary(const QString& field, int kind)
{
    if (FFields.indexOf(field) >= 0)
        FSummaries << qMakePair(field, kind);
}

// Rebuilds the totals row from the grid's present state, so it must run after any change to
// columns, widths, filter or summaries.
void TxzReportFrm::syncFooter()
{
    footer->setVisible(!FSummaries.isEmpty());
    footer->setColumnCount(model->columnCount());
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        footer->setColumnHidden(c, grid->isColumnHidden(c));
        footer->setColumnWidth(c, grid->columnWidth(c));
        // A fresh empty item replaces the old one, so a total from an earlier analysis cannot stay
        // behind.
        footer->setItem(0, c, new QTableWidgetItem);
    }
    // The footer's columns stand in the grid's visual order.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        footer->horizontalHeader()->moveSection(footer->horizontalHeader()->visualIndex(logical), v);
    }
    for (const auto& s : FSummaries) {
        const int c = FFields.indexOf(s.first);
        double sum = 0;
        int count = 0;
        for (int r = 0; r < proxy->rowCount(); ++r) {
            const QVariant v = proxy->index(r, c).data(Qt::UserRole);
            // Null values are neither added nor counted: 10, null and 5 give a sum of 15 and a
            // count of 2. Kind 1 shows the count; any other kind shows the sum as money.
            if (v.isNull())
                continue;
            sum += v.toDouble();
            ++count;
        }
        auto* item = new QTableWidgetItem(s.second == 1 ? vz::FormatFloat(QStringLiteral("#,#0"), count) : money(sum));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        footer->setItem(0, c, item);
    }
}

// Each change of the text searches again from the first row, row by row, and stops at the first
// visible cell that contains it. Rows removed by the filter are not searched, and without a match
// the selection stays where it was.
void TxzReportFrm::findNext(const QString& text)
{
    if (text.isEmpty())
        return;
    for (int r = 0; r < proxy->rowCount(); ++r)
        for (int c = 0; c < proxy->columnCount(); ++c)
            if (!grid->isColumnHidden(c) && proxy->index(r, c).data().toString().contains(text, Qt::CaseInsensitive)) {
                grid->selectRow(r);
                grid->scrollTo(proxy->index(r, c));
                return;
            }
}

// The statement must return SAAT for the labels and TUTAR for the bar heights. Rows become bars in
// the order the statement gives them.
void TxzReportFrm::FillChart(
    const QString& sql, const QString& title, const QString& leftAxis, const QString& bottomAxis)
{
    QStringList labels;
    QList<double> values;
    auto q = FDM->CreateQ();
    FDM->openQ(sql, q.get());
    for (q->First(); !q->Eof(); q->Next()) {
        // The hour as text: 9, not 9.00.
        const QVariant hour = q->FieldByName(QStringLiteral("SAAT")).Value();
        labels << (hour.typeId() == QMetaType::QTime || hour.typeId() == QMetaType::QString
                ? GridDisplayText(hour)
                : QString::number(hour.toDouble()));
        values << q->FieldByName(QStringLiteral("TUTAR")).AsFloat();
    }
    FDM->closeQ(q.get());
    setBars(labels, values, title, leftAxis, bottomAxis);
}

// Charts the rows already loaded instead of running a second statement. It reads the model and not
// the proxy, so a filter on the grid does not remove bars. The result must contain CINSI and
// MIKTARI.
void TxzReportFrm::FillChartFromRows(const QString& title)
{
    QStringList labels;
    QList<double> values;
    const int cinsi = FFields.indexOf(QStringLiteral("CINSI"));
    const int miktari = FFields.indexOf(QStringLiteral("MIKTARI"));
    for (int r = 0; r < model->rowCount(); ++r) {
        labels << GridDisplayText(model->value(r, cinsi));
        values << model->value(r, miktari).toDouble();
    }
    if (model->rowCount() > 0)
        grid->selectRow(0);
    setBars(labels, values, title, QStringLiteral("Miktarı"), QStringLiteral("Cinsi"));
}

// Replaces the whole chart: old series and axes leave first, otherwise the new bars would stand
// beside the earlier ones on several sets of axes.
void TxzReportFrm::setBars(const QStringList& labels, const QList<double>& values, const QString& title,
    const QString& leftAxis, const QString& bottomAxis)
{
    QChart* chart = chartView->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    chart->setTitle(title);
    auto* set = new QBarSet(title);
    for (double v : values)
        *set << v;
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    x->setTitleText(bottomAxis);
    // An axis without categories has no place to put its title: it would stand alone above the chart.
    x->setTitleVisible(!labels.isEmpty());
    auto* y = new QValueAxis;
    y->setTitleText(leftAxis);
    // Starting from 0 gives XZAxisTicks a defined value even when there are no bars.
    double top = 0;
    for (double v : values)
        top = std::max(top, v);
    // Round steps, labelled the Turkish way (',' decimals, '.' thousands).
    const TXZAxisTicks ticks = XZAxisTicks(top);
    y->setRange(0, ticks.Top);
    y->setTickType(QValueAxis::TicksFixed);
    // The count includes both ends of the axis: a top of 100 with 5 ticks gives labels at 0, 25,
    // 50, 75 and 100.
    y->setTickCount(ticks.Count);
    y->setMinorTickCount(0);
    // Two decimals, for example, make the format "%.2f".
    y->setLabelFormat(QStringLiteral("%.") + QString::number(ticks.Decimals) + QLatin1Char('f'));
    chart->setLocalizeNumbers(true);
    chart->setLocale(XZAxisLocale());
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // A series can be attached only to axes of the chart it belongs to, so the series and both
    // axes were added first.
    series->attachAxis(x);
    series->attachAxis(y);
    // The hover signal reports only a bar's index; showHint looks up its label and value in these
    // copies.
    FBarLabels = labels;
    FBarValues = values;
    connect(series, &QBarSeries::hovered, this, [this](bool on, int index, QBarSet*) { showHint(on, index); });
    chartHint->hide();
    chartView->show();
}

// Works out the hovered bar's rectangle in the view and lets XZHintPosition place the label near
// it. Bars sit at whole numbers on the category axis, so the index serves as the x value.
void TxzReportFrm::showHint(bool on, int index)
{
    if (!on || index < 0 || index >= FBarValues.size()) {
        chartHint->hide();
        return;
    }
    QChart* chart = chartView->chart();
    const auto series = chart->series();
    if (series.isEmpty())
        return;
    const QPointF topCentre = chart->mapToPosition(QPointF(index, FBarValues.at(index)), series.first());
    const QPointF base = chart->mapToPosition(QPointF(index, 0), series.first());
    // A slot is one bar's share of the plot width. A bar fills half its slot by default, hence a
    // quarter on each side of the centre: 8 bars on 400 pixels give slots of 50 and a bar 25 wide.
    const qreal slot = chart->plotArea().width() / std::max<qsizetype>(1, FBarValues.size());
    const QPoint tl = chartView->mapFromScene(QPointF(topCentre.x() - slot / 4, topCentre.y()));
    const QPoint br = chartView->mapFromScene(QPointF(topCentre.x() + slot / 4, base.y()));
    chartHint->setText(FBarLabels.value(index) + QStringLiteral(" • ") + money(FBarValues.at(index)));
    const QSize size(
        chartHint->fontMetrics().horizontalAdvance(chartHint->text()) + 15, chartHint->sizeHint().height());
    chartHint->resize(size);
    // The label gets its new size before it is moved, since the position is worked out from that
    // size.
    chartHint->move(XZHintPosition(QRect(tl, br), size, chartView->rect()));
    chartHint->show();
    chartHint->raise();
}

// The event is only observed and then passed on, so the strip still handles its own resize.
bool TxzReportFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == boxStrip && event->type() == QEvent::Resize)
        layoutStrip();
    return QDialog::eventFilter(watched, event);
}

// The chart takes what the grid leaves after a gap of 10: a strip 1000 wide with a grid of 600
// puts it at 610 with a width of 390. The lower limit of 0 prevents a negative width in a narrow
// strip.
void TxzReportFrm::layoutStrip()
{
    const int w = boxStrip->width();
    const TXZStripWidths widths = XZStripWidths(w);
    for (vz::TGR32WGBox* box : boxes)
        box->setFixedWidth(widths.Box);
    gridPanel->setGeometry(0, 0, widths.Grid, boxStrip->height());
    chartView->setGeometry(widths.Grid + 10, 0, std::max(0, w - widths.Grid - 10), boxStrip->height());
}

// Collects what the user sees: visible columns in their current order and rows that pass the
// filter. The cells carry raw values, so the export decides how to write them. Captions and rows
// follow the same column list and therefore line up.
TGridTable TxzReportFrm::GridTable() const
{
    TGridTable t;
    QHeaderView* header = grid->horizontalHeader();
    QList<int> columns;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!grid->isColumnHidden(c)) {
            columns << c;
            t.Captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
    }
    for (int r = 0; r < proxy->rowCount(); ++r) {
        QVariantList row;
        for (int c : columns)
            row << proxy->index(r, c).data(Qt::UserRole);
        t.Rows << row;
    }
    return t;
}

// The kind's name serves both as the text of the file filter and, in lower case, as the default
// extension. AskFileName, when set, replaces the dialog.
bool TxzReportFrm::ExportGrid(TGridExportKind kind)
{
    const QString name = GridExportKindName(kind);
    QString path;
    if (AskFileName) {
        path = AskFileName(name);
    } else {
        QFileDialog dialog(this, QStringLiteral("Bilgilerin saklanacağı dosyayı seçin"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(name.toLower());
        dialog.setNameFilters({ name + QStringLiteral(" Dosyaları(*.") + name.toLower() + QLatin1Char(')'),
            QStringLiteral("Tüm Dosyalar(*.*)") });
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    // An empty path means the user cancelled, so false is returned without an error box; a failed
    // write returns false after showing one.
    if (path.isEmpty())
        return false;
    QString error;
    if (!ExportGridTable(GridTable(), kind, path, &error)) {
        vz::ShowErrorBox(OnError, QStringLiteral("Hata"), error);
        return false;
    }
    return true;
}

} // namespace pos

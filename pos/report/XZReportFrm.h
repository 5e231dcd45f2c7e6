#pragma once

#include "pos/report/GridExport.h"
#include "pos/report/XZReportQueries.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QVariantList>
#include <array>
#include <functional>

class QAbstractItemModel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QTableWidget;
class QWidget;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QBarSeries;
QT_END_NAMESPACE

namespace vz {
class TvzUniversalDataMod;
class TGR32WGBox;
} // namespace vz

namespace pos {

// The list's rows as the statement gave them: values kept, shown formatted as the grid shows them.
class TXZGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(const QStringList& fields, QList<QVariantList> rows);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    const QVariant& value(int row, int column) const { return FRows.at(row).at(column); }

private:
    QStringList FFields;
    QStringList FCaptions;
    QList<QVariantList> FRows;
};

// The full-screen report of the till's day: the X report (since the last day end) or the Z report (one
// closed day, or all time), four summary boxes, one of six analyses as a list with column totals, and an
// hourly bar chart.
class TxzReportFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TxzReportFrm(QWidget* parent = nullptr);
    ~TxzReportFrm() override;

    vz::TvzUniversalDataMod* FDM = nullptr;
    int FReportType = 0; // 0 Z report, 1 X report

    // The file of a "... Olarak Kaydet" item; the save dialog when unset (tests answer here).
    std::function<QString(const QString& kindName)> AskFileName;
    // The till's error box; the task dialog when unset.
    std::function<void(const QString& headline, const QString& text)> OnError;

    // Fills the window as its opening does; showEvent calls it once.
    void PrepareReport();
    // "Raporla".
    void RaporlaClick();
    // The start and end of the documents the report covers.
    void ReportRange(QDateTime& start, QDateTime& end);
    void FillSummaryBoxes(const QDateTime& start, const QDateTime& end);
    // Saves the whole list in a kind; false when nothing was written.
    bool ExportGrid(TGridExportKind kind);
    // The list as it stands (filter applied, visible columns).
    TGridTable GridTable() const;

    // Controls, for the window's users and its tests.
    QLabel* titleLabel = nullptr;
    QPushButton* kapatBtn = nullptr;
    QPushButton* raporlaBtn = nullptr;
    QWidget* zPanel = nullptr;
    QComboBox* zTarihi = nullptr;
    QCheckBox* tumZamanlar = nullptr;
    QComboBox* islem = nullptr;
    QLabel* gridCaption = nullptr;
    QTableView* grid = nullptr;
    QTableWidget* footer = nullptr;
    QLineEdit* findBox = nullptr;
    QChartView* chartView = nullptr;
    QLabel* chartHint = nullptr;
    QWidget* boxStrip = nullptr;
    QWidget* gridPanel = nullptr;
    std::array<vz::TGR32WGBox*, 4> boxes {}; // Satışlar, Kar, VISA, Nakit
    QAction* filterAction = nullptr;
    QAction* findAction = nullptr;
    QAction* fitAction = nullptr;
    QList<QAction*> saveActions;

    TXZGridModel* model = nullptr;
    QSortFilterProxyModel* proxy = nullptr;
    QDateTime FXDate;
    TXZBaseStatements FBase;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunAnalysis(int kind, const QDateTime& start, const QDateTime& end);
    void BuildGridColumns(const QString& captions, const QString& fields);
    void SetColumnSummary(const QString& field, int kind);
    void FillChart(const QString& sql, const QString& title, const QString& leftAxis, const QString& bottomAxis);
    void FillChartFromRows(const QString& title);
    void setBars(const QStringList& labels, const QList<double>& values, const QString& title, const QString& leftAxis,
        const QString& bottomAxis);
    void showGridMenu(const QPoint& pos);
    void layoutStrip();
    void syncFooter();
    void findNext(const QString& text);
    void showHint(bool on, int index);

    bool FPrepared = false;
    QStringList FFields; // the grid's fields, in column order
    QList<QPair<QString, int>> FSummaries;
    QList<QPair<int, QDateTime>> FDayEnds; // ID and the stored moment, in the look-up's order
    QStringList FBarLabels;
    QList<double> FBarValues;
};

} // namespace pos

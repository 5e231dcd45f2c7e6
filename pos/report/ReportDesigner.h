#pragma once

#include <QDialog>

#include <functional>

class QFormLayout;
class QLabel;
class QScrollArea;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace report {
class TReport;
}

namespace pos {

// "Rapor Dizayn": the designer of the suite's report designs. The tree on the left holds the page,
// the variables, the functions, the queries and the bands with their objects; the middle edits
// the chosen node's properties and texts; the right shows the report as it prepares now, redrawn
// shortly after every change. "Kaydet" writes the design file.
class TReportDesignerForm : public QDialog
{
    Q_OBJECT

public:
    enum NodeKind
    {
        PageNode,
        VariablesNode,
        FunctionsNode,
        QueriesNode,
        QueryNode,
        BandsNode,
        BandNode,
        ObjectNode
    };

    // Edits the report's design in place; the report must outlive the window.
    explicit TReportDesignerForm(report::TReport& report, QWidget* parent = nullptr);
    ~TReportDesignerForm() override;

    // Opening a design from inside the designer ("Aç"): answers whether a design was loaded into
    // the report. Without a handler a file dialog asks and the design is loaded as it is.
    std::function<bool(report::TReport&)> OnLoadReport;

    QTreeWidget* tree() const { return m_tree; }
    QWidget* properties() const { return m_props; }
    QLabel* previewLabel() const { return m_preview; }
    QLabel* previewErrors() const { return m_errors; }
    bool isModified() const { return m_modified; }

    // Selects a node of the tree (band and object by their index) and shows its properties.
    void selectNode(NodeKind kind, int index = -1, int objectIndex = -1);
    // Writes the design to its file, asking for a name when it has none; false when not saved.
    bool save();
    bool saveAs(const QString& fileName);
    // Prepares the report and redraws the live view at once.
    void refreshPreview();
    // Adds a band of the given kind, or an object to the band of the current node.
    void addBand(int bandKind);
    void addObject(int objectKind);
    void removeCurrent();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTree();
    void showProperties();
    void changed();
    void openDesign();
    QTreeWidgetItem* currentItem() const;
    void currentIndexes(NodeKind& kind, int& index, int& objectIndex) const;

    void editPage(QFormLayout* form);
    void editVariables(QFormLayout* form);
    void editFunctions(QFormLayout* form);
    void editQuery(QFormLayout* form, int index);
    void editBand(QFormLayout* form, int index);
    void editObject(QFormLayout* form, int band, int index);

    report::TReport& m_report;
    QTreeWidget* m_tree = nullptr;
    QScrollArea* m_propScroll = nullptr;
    QWidget* m_props = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_errors = nullptr;
    QTimer* m_previewTimer = nullptr;
    bool m_modified = false;
    bool m_rebuilding = false;
};

// Opens the designer modally on the report.
void ShowReportDesigner(
    report::TReport& report, QWidget* parent = nullptr, std::function<bool(report::TReport&)> onLoadReport = {});

} // namespace pos

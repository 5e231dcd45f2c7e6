/*
 * Lets the user edit the design of a report in a modal window, with a tree of the design on the
 * left, editors for the chosen node in the middle and a rendered preview on the right. Edits go
 * straight into the caller's report; there is no working copy. Tree items hold positions in the
 * design's lists, so code that adds or removes an element rebuilds the tree, selects a node, which
 * builds its editors, and then reports the change. Each reported change sets the modified flag and
 * restarts a short timer that prepares the report again and redraws the preview. Saving or loading
 * a design clears the flag, and closing with it set asks whether to save.
 */
#include "pos/report/ReportDesigner.h"

#include "data/Error.h"
#include "data/report/Report.h"
#include "pos/report/ReportPreview.h"
#include "widgets/ScreenSize.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pos {

using report::BandKind;
using report::ObjectKind;

namespace {

// Three data roles identify what a tree item stands for: its NodeKind, an index and an object
// index. The index is the query for a query node and the band for both band and object nodes; a
// role that does not apply holds -1. The third object of the second band is thus ObjectNode, 1, 2.
constexpr int kKindRole = Qt::UserRole;
constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kObjectRole = Qt::UserRole + 2;
constexpr double kPreviewDpi = 72;

// Gives the order of the "Bant Ekle" menu and of the band kind box. Both pass the enum value on,
// not the position in this array, so reordering it changes the display alone.
const BandKind kBandKinds[] = { BandKind::Title, BandKind::PageHeader, BandKind::Header, BandKind::MasterData,
    BandKind::Footer, BandKind::PageFooter, BandKind::Summary };
const ObjectKind kObjectKinds[]
    = { ObjectKind::Text, ObjectKind::Barcode, ObjectKind::Picture, ObjectKind::Line, ObjectKind::Rect };
// Suggestions for the barcode type box, which is editable, so a design may hold a type that is not
// listed here.
const char* const kBarcodeTypes[] = { "EAN13", "EAN8", "CODE128", "CODE39", "UPCA", "ITF14", "QRCODE", "DATAMATRIX" };

// The switch has no default; a kind outside the five cases gives an empty caption.
QString objectCaption(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("Metin");
    case ObjectKind::Barcode:
        return QStringLiteral("Barkod");
    case ObjectKind::Picture:
        return QStringLiteral("Resim");
    case ObjectKind::Line:
        return QStringLiteral("Çizgi");
    case ObjectKind::Rect:
        return QStringLiteral("Çerçeve");
    }
    return {};
}

// Name and dataset are left out when empty. A band named Satir on the query Sorgu1 reads as its
// kind's caption followed by ": Satir [Sorgu1]".
QString bandLabel(const report::ReportBand& b)
{
    QString s = report::bandKindCaption(b.kind);
    if (!b.name.isEmpty())
        s += QStringLiteral(": ") + b.name;
    if (!b.dataset.isEmpty())
        s += QStringLiteral(" [") + b.dataset + ']';
    return s;
}

// Text and barcode objects also show the start of their content. simplified() turns line breaks
// and runs of blanks into single spaces so the label stays on one line, and 45 characters are cut
// to the first 30 plus an ellipsis.
QString objectLabel(const report::ReportObject& o)
{
    QString s = objectCaption(o.kind);
    if (!o.name.isEmpty())
        s += QStringLiteral(" ") + o.name;
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
        QString t = o.text.simplified();
        if (t.size() > 30)
            t = t.left(30) + QStringLiteral("…");
        s += QStringLiteral(": ") + t;
    }
    return s;
}

// The value is set before the caller connects valueChanged, so filling the box does not count as
// an edit. The box shows one decimal and clamps to 0..max, but the design keeps its own number
// until the user changes the box: 12.34 is shown as 12.3 and remains 12.34.
QDoubleSpinBox* mmBox(QWidget* parent, const QString& name, double value, double max = 2000)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(1);
    box->setRange(0, max);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, const QString& value)
{
    auto* e = new QLineEdit(value, parent);
    e->setObjectName(name);
    return e;
}

// The minimum height follows the font: with a line spacing of 16 pixels, 4 lines give 4 * 16 + 12
// = 76 pixels. The editor can still grow beyond that.
QPlainTextEdit* textEdit(QWidget* parent, const QString& name, const QString& value, int lines = 4)
{
    auto* e = new QPlainTextEdit(value, parent);
    e->setObjectName(name);
    e->setMinimumHeight(lines * e->fontMetrics().lineSpacing() + 12);
    return e;
}

// "NAME=value" lines of a list of pairs.
QString pairLines(const QList<QPair<QString, QString>>& pairs)
{
    QStringList lines;
    for (const auto& p : pairs)
        lines << p.first + '=' + p.second;
    return lines.join('\n');
}

// The reverse of pairLines. A line is split at its first '=', so the value may contain more of
// them: "A=b=c" gives A and "b=c". The name is trimmed while the value keeps its blanks. A line
// without '=' is a name with an empty value, and a line with no name is dropped, which also skips
// blank lines. Duplicate names are kept in their order.
QList<QPair<QString, QString>> readPairLines(const QString& text)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString& line : text.split('\n')) {
        const int eq = line.indexOf('=');
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        if (!name.isEmpty())
            pairs.append({ name, eq < 0 ? QString() : line.mid(eq + 1) });
    }
    return pairs;
}

} // namespace

// The form keeps a reference to the caller's report, so the report must outlive the form. The
// timer and all panes have to exist before the calls at the end, because selecting the first node
// fires the tree's signal, builds editors and starts the timer.
TReportDesignerForm::TReportDesignerForm(report::TReport& report, QWidget* parent)
    : QDialog(parent)
    , m_report(report)
{
    setWindowTitle(QStringLiteral("Rapor Dizayn"));
    resize(vz::SizeOnScreen(this, QSize(1200, 760)));
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    // Captures the local layout by reference, so it may be used only while the constructor runs.
    // The slots connected to its buttons capture this or values instead.
    auto addButton = [&](const QString& name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    connect(addButton(QStringLiteral("btnAc"), QStringLiteral("Aç")), &QToolButton::clicked, this,
        &TReportDesignerForm::openDesign);
    connect(addButton(QStringLiteral("btnKaydet"), QStringLiteral("Kaydet")), &QToolButton::clicked, this,
        [this] { save(); });
    connect(addButton(QStringLiteral("btnFarkliKaydet"), QStringLiteral("Farklı Kaydet")), &QToolButton::clicked, this,
        [this] {
            const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Farklı Kaydet"),
                m_report.FileName(), QStringLiteral("Rapor Dosyaları (*.fr3);;Tüm Dosyalar (*)"));
            if (!file.isEmpty())
                saveAs(file);
        });
    auto* bandButton = addButton(QStringLiteral("btnBantEkle"), QStringLiteral("Bant Ekle"));
    auto* bandMenu = new QMenu(bandButton);
    // The loop variable is captured by value, since the action runs long after the loop has ended.
    for (BandKind k : kBandKinds)
        bandMenu->addAction(report::bandKindCaption(k), this, [this, k] { addBand(int(k)); });
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto* objectButton = addButton(QStringLiteral("btnNesneEkle"), QStringLiteral("Nesne Ekle"));
    auto* objectMenu = new QMenu(objectButton);
    for (ObjectKind k : kObjectKinds)
        objectMenu->addAction(objectCaption(k), this, [this, k] { addObject(int(k)); });
    objectButton->setMenu(objectMenu);
    objectButton->setPopupMode(QToolButton::InstantPopup);
    connect(
        addButton(QStringLiteral("btnSorguEkle"), QStringLiteral("Sorgu Ekle")), &QToolButton::clicked, this, [this] {
            report::ReportQueryDef q;
            // Numbering starts at the count plus one and goes up until the name is free, because
            // bands refer to queries by name. With Sorgu1 and Sorgu3 present it starts at 3, finds
            // that taken and settles on Sorgu4.
            int n = m_report.Design().queries.size() + 1;
            do
                q.name = QStringLiteral("Sorgu%1").arg(n++);
            while (m_report.Design().findQuery(q.name));
            m_report.Design().queries.append(q);
            buildTree();
            selectNode(QueryNode, m_report.Design().queries.size() - 1);
            changed();
        });
    connect(addButton(QStringLiteral("btnSil"), QStringLiteral("Sil")), &QToolButton::clicked, this,
        &TReportDesignerForm::removeCurrent);
    connect(addButton(QStringLiteral("btnOnizle"), QStringLiteral("Önizle")), &QToolButton::clicked, this, [this] {
        // Prepares again rather than relying on the last preview run, so an edit whose timer has
        // not yet fired is included. The window opens only if preparing succeeds; otherwise the
        // report's errors are listed.
        if (m_report.PrepareReport())
            ShowReportPreview(m_report, this);
        else
            QMessageBox::warning(this, QStringLiteral("Rapor Hazırlanamadı"), m_report.Errors().join('\n'));
    });
    bar->addStretch();
    connect(
        addButton(QStringLiteral("btnKapat"), QStringLiteral("Kapat")), &QToolButton::clicked, this, &QDialog::close);
    layout->addLayout(bar);

    auto* split = new QSplitter(this);
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(260);
    m_propScroll = new QScrollArea(split);
    m_propScroll->setWidgetResizable(true);
    m_propScroll->setMinimumWidth(380);
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_errors = new QLabel(right);
    m_errors->setObjectName(QStringLiteral("previewErrors"));
    m_errors->setWordWrap(true);
    m_errors->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* previewScroll = new QScrollArea(right);
    previewScroll->setBackgroundRole(QPalette::Dark);
    // Made without a parent because the scroll area takes ownership of it in setWidget.
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    previewScroll->setWidget(m_preview);
    previewScroll->setWidgetResizable(true);
    rightLayout->addWidget(m_errors);
    rightLayout->addWidget(previewScroll, 1);
    // The panes were added in the order tree, properties, preview, so index 2 is the preview,
    // which takes the extra width when the window grows.
    split->setStretchFactor(2, 1);
    layout->addWidget(split, 1);

    m_previewTimer = new QTimer(this);
    // Each start() begins the 300 ms anew, so a word typed quickly leads to one run after the last
    // key instead of one per key. Preparing a report may run its queries, which would make typing
    // sluggish.
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(300);
    connect(m_previewTimer, &QTimer::timeout, this, &TReportDesignerForm::refreshPreview);
    // buildTree sets m_rebuilding because clearing and refilling the tree may move the current
    // item while the indexes are in flux. A plain change of selection starts the timer without
    // calling changed(): the outline in the preview moves, but the design is not modified.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_rebuilding)
            return;
        showProperties();
        m_previewTimer->start();
    });

    // The tree has to be filled before selectNode can find the page node. The first preview is
    // drawn at once instead of waiting for the timer.
    buildTree();
    selectNode(PageNode);
    refreshPreview();
}

TReportDesignerForm::~TReportDesignerForm() = default;

// Must run after each insertion into or removal from the design's lists, before the selection is
// read again. With band 1 of three removed, the old item of the last band would still say 2
// although the list now ends at 1. The items are deleted here, so no item pointer may be kept
// across the call, and the caller then picks a node with selectNode.
void TReportDesignerForm::buildTree()
{
    m_rebuilding = true;
    m_tree->clear();
    const report::ReportDesign& d = m_report.Design();
    // With a parent the item goes under it and the tree argument is ignored; without one it
    // becomes a top-level node of the tree.
    auto node = [](QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text, NodeKind kind, int index = -1,
                    int obj = -1) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, text);
        item->setData(0, kKindRole, int(kind));
        item->setData(0, kIndexRole, index);
        item->setData(0, kObjectRole, obj);
        return item;
    };
    node(nullptr, m_tree, QStringLiteral("Sayfa"), PageNode);
    node(nullptr, m_tree, QStringLiteral("Değişkenler"), VariablesNode);
    node(nullptr, m_tree, QStringLiteral("İşlevler"), FunctionsNode);
    auto* queries = node(nullptr, m_tree, QStringLiteral("Sorgular"), QueriesNode);
    for (int i = 0; i < d.queries.size(); ++i)
        node(queries, nullptr, d.queries[i].name, QueryNode, i);
    auto* bands = node(nullptr, m_tree, QStringLiteral("Bantlar"), BandsNode);
    for (int b = 0; b < d.bands.size(); ++b) {
        auto* band = node(bands, nullptr, bandLabel(d.bands[b]), BandNode, b);
        for (int o = 0; o < d.bands[b].objects.size(); ++o)
            node(band, nullptr, objectLabel(d.bands[b].objects[o]), ObjectNode, b, o);
    }
    m_tree->expandAll();
    m_rebuilding = false;
}

QTreeWidgetItem* TReportDesignerForm::currentItem() const
{
    return m_tree->currentItem();
}

// With no current item the answer is PageNode with both indexes -1, so callers need no null check:
// the property pane falls back to the page, and adding or removing an object or band does nothing
// to the design.
void TReportDesignerForm::currentIndexes(NodeKind& kind, int& index, int& objectIndex) const
{
    const QTreeWidgetItem* item = currentItem();
    kind = item ? NodeKind(item->data(0, kKindRole).toInt()) : PageNode;
    index = item ? item->data(0, kIndexRole).toInt() : -1;
    objectIndex = item ? item->data(0, kObjectRole).toInt() : -1;
}

// Walks the whole tree and takes the item whose kind and both indexes match; the page and the list
// heads carry -1 in both. If nothing matches, the selection and the editors stay as they are.
void TReportDesignerForm::selectNode(NodeKind kind, int index, int objectIndex)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->data(0, kKindRole).toInt() == int(kind) && item->data(0, kIndexRole).toInt() == index
            && item->data(0, kObjectRole).toInt() == objectIndex) {
            m_tree->setCurrentItem(item);
            // Changing the current item already builds the editors through the tree's signal, but
            // no signal comes when the item was current before. This call makes sure the pane is
            // rebuilt in that case too.
            showProperties();
            return;
        }
    }
}

void TReportDesignerForm::showProperties()
{
    // A fresh page of editors each time; the old one may be the sender of the change that got here.
    if (QWidget* old = m_propScroll->takeWidget())
        old->deleteLater();
    // Set before the edit methods run, since they make their widgets children of m_props. That
    // ownership also means that deleting the old page removes its editors and their connections.
    m_props = new QWidget;
    m_props->setObjectName(QStringLiteral("properties"));
    auto* form = new QFormLayout(m_props);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    NodeKind kind;
    int index, obj;
    currentIndexes(kind, index, obj);
    switch (kind) {
    case PageNode:
        editPage(form);
        break;
    case VariablesNode:
        editVariables(form);
        break;
    case FunctionsNode:
        editFunctions(form);
        break;
    case QueryNode:
        editQuery(form, index);
        break;
    case BandNode:
        editBand(form, index);
        break;
    case ObjectNode:
        editObject(form, index, obj);
        break;
    case QueriesNode:
        form->addRow(new QLabel(QStringLiteral("\"Sorgu Ekle\" ile yeni sorgu ekleyin."), m_props));
        break;
    case BandsNode:
        form->addRow(new QLabel(QStringLiteral("\"Bant Ekle\" ile yeni bant ekleyin."), m_props));
        break;
    }
    // Handed over last, because a scroll area expects the widget's layout to be in place by then.
    // It takes ownership of the page until takeWidget gives it back on the next call.
    m_propScroll->setWidget(m_props);
}

void TReportDesignerForm::editPage(QFormLayout* form)
{
    report::PageSetup& p = m_report.Design().page;
    // The lambda refers to the double inside the design's page, not to bind's parameter, so it
    // stays valid after bind returns. This works because the page is a single member; elements of
    // the band and query lists can move and are looked up by index instead.
    auto bind = [&](const QString& label, const QString& name, double& field) {
        auto* box = mmBox(m_props, name, field);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, &field](double v) {
            field = v;
            changed();
        });
        form->addRow(label, box);
    };
    auto* name = lineEdit(m_props, QStringLiteral("edtRaporAdi"), m_report.Design().name);
    // textEdited reports the user's typing and not text set by the program, so filling the editor
    // does not mark the design as modified. The other line edits rely on this as well.
    connect(name, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_report.Design().name = t;
        changed();
    });
    form->addRow(QStringLiteral("Rapor Adı"), name);
    bind(QStringLiteral("Genişlik"), QStringLiteral("edtSayfaGenislik"), p.width);
    bind(QStringLiteral("Yükseklik (0: rulo)"), QStringLiteral("edtSayfaYukseklik"), p.height);
    bind(QStringLiteral("Sol Boşluk"), QStringLiteral("edtSolBosluk"), p.marginLeft);
    bind(QStringLiteral("Üst Boşluk"), QStringLiteral("edtUstBosluk"), p.marginTop);
    bind(QStringLiteral("Sağ Boşluk"), QStringLiteral("edtSagBosluk"), p.marginRight);
    bind(QStringLiteral("Alt Boşluk"), QStringLiteral("edtAltBosluk"), p.marginBottom);
}

// Each change of the text rebuilds the whole variable list from its lines. The design keeps the
// values as text, while the report also holds live values for the current run, which are updated
// alongside.
void TReportDesignerForm::editVariables(QFormLayout* form)
{
    QList<QPair<QString, QString>> pairs;
    for (const auto& v : m_report.Design().variables)
        pairs.append({ v.name, v.value });
    auto* edit = textEdit(m_props, QStringLiteral("edtDegiskenler"), pairLines(pairs), 12);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
        auto& vars = m_report.Design().variables;
        // Has to be collected before the list is cleared, as it is what tells changed lines from
        // untouched ones. Names are compared in upper case, so two lines differing only in case
        // share one entry and the later one counts.
        QHash<QString, QString> before;
        for (const auto& v : vars)
            before.insert(v.name.toUpper(), v.value);
        vars.clear();
        for (const auto& p : readPairLines(edit->toPlainText())) {
            vars.append({ p.first, p.second });
            // Values the program set for this run stay unless the line itself changed.
            const auto old = before.constFind(p.first.toUpper());
            // Say the design has CARIID=0 and the program set 17 for this run. Editing the DEPO
            // line leaves 17 in place, because the CARIID line still reads 0; changing that line
            // to 5 sets 5. A name that is new, or that the report does not hold yet, is set from
            // its line.
            if (old == before.constEnd() || *old != p.second || !m_report.HasVariable(p.first))
                m_report.SetVariable(p.first, report::TReport::DesignValue(p.second));
        }
        changed();
    });
    form->addRow(new QLabel(QStringLiteral("Her satırda AD=değer (değerler olduğu gibi yazılır):"), m_props));
    form->addRow(edit);
    // These are the values at the moment the page is built. Typing in the editor above does not
    // refresh them; choosing the node again does.
    const QStringList names = m_report.VariableNames();
    if (!names.isEmpty()) {
        QStringList shown;
        for (const QString& n : names)
            shown << n + QStringLiteral(" = ") + report::ValueToText(m_report.Variable(n));
        auto* now = new QLabel(QStringLiteral("Şu anki değerler:\n") + shown.join('\n'), m_props);
        now->setObjectName(QStringLiteral("lblDegerler"));
        form->addRow(now);
    }
}

// A function is shown as its name, its parameters in brackets if it has any, '=' and the
// expression. The list is rebuilt from the text on each change, so the order of the lines is the
// order in the design.
void TReportDesignerForm::editFunctions(QFormLayout* form)
{
    QList<QPair<QString, QString>> pairs;
    for (const auto& f : m_report.Design().functions)
        pairs.append({ f.params.isEmpty() ? f.name : f.name + '(' + f.params.join(',') + ')', f.expression });
    auto* edit = textEdit(m_props, QStringLiteral("edtIslevler"), pairLines(pairs), 8);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
        auto& functions = m_report.Design().functions;
        functions.clear();
        for (const auto& p : readPairLines(edit->toPlainText())) {
            report::FunctionDef f;
            // "Topla(a, b)=a+b" arrives as "Topla(a, b)" and "a+b" and becomes the name Topla with
            // the parameters a and b. Empty parts are skipped, so "F()" has no parameters and is
            // shown as plain F next time. A bracket not yet closed while typing is accepted.
            const int open = p.first.indexOf('(');
            f.name = (open < 0 ? p.first : p.first.left(open)).trimmed();
            if (open >= 0)
                for (const QString& a : p.first.mid(open + 1).remove(')').split(',', Qt::SkipEmptyParts))
                    f.params << a.trimmed();
            f.expression = p.second;
            functions.append(f);
        }
        changed();
    });
    form->addRow(new QLabel(QStringLiteral("Her satırda Ad(Param1,Param2)=ifade:"), m_props));
    form->addRow(edit);
}

// The lambdas keep the index and fetch the query on each signal, because appending a query can
// move the list's elements and leave a reference dangling. The index stays right because adding or
// removing elements builds a new page of editors.
void TReportDesignerForm::editQuery(QFormLayout* form, int index)
{
    if (index < 0 || index >= m_report.Design().queries.size())
        return;
    auto* name = lineEdit(m_props, QStringLiteral("edtSorguAdi"), m_report.Design().queries[index].name);
    connect(name, &QLineEdit::textEdited, this, [this, index](const QString& t) {
        m_report.Design().queries[index].name = t.trimmed();
        // Changes just the item's text. Rebuilding the tree and selecting the node again would
        // replace the line edit the user is typing in.
        if (auto* item = currentItem())
            item->setText(0, t.trimmed());
        changed();
    });
    form->addRow(QStringLiteral("Adı"), name);
    auto* sql = textEdit(m_props, QStringLiteral("edtSQL"), m_report.Design().queries[index].sql, 10);
    connect(sql, &QPlainTextEdit::textChanged, this, [this, index, sql] {
        m_report.Design().queries[index].sql = sql->toPlainText();
        changed();
    });
    form->addRow(QStringLiteral("SQL"), sql);
    // Uses the pair format with the driver as the name: "FB=select 1" is stored as FB and "select
    // 1". Each pair takes one line, so a line break ends the statement for that driver.
    QList<QPair<QString, QString>> drivers = m_report.Design().queries[index].sqlByDriver;
    auto* bydriver = textEdit(m_props, QStringLiteral("edtSQLSurucu"), pairLines(drivers), 4);
    connect(bydriver, &QPlainTextEdit::textChanged, this, [this, index, bydriver] {
        m_report.Design().queries[index].sqlByDriver = readPairLines(bydriver->toPlainText());
        changed();
    });
    form->addRow(QStringLiteral("Sürücüye göre SQL\n(MSSQL=..., FB=...)"), bydriver);
    QList<QPair<QString, QString>> params;
    for (const auto& p : m_report.Design().queries[index].params)
        params.append({ p.name, p.expression });
    auto* paramEdit = textEdit(m_props, QStringLiteral("edtParametreler"), pairLines(params), 4);
    connect(paramEdit, &QPlainTextEdit::textChanged, this, [this, index, paramEdit] {
        // Unlike the SQL by driver, the expression is trimmed too: "CID = CARIID" gives the
        // parameter CID with the expression CARIID.
        auto& list = m_report.Design().queries[index].params;
        list.clear();
        for (const auto& p : readPairLines(paramEdit->toPlainText()))
            list.append({ p.first, p.second.trimmed() });
        changed();
    });
    form->addRow(QStringLiteral("Parametreler\n(AD=ifade)"), paramEdit);
    auto* after = lineEdit(m_props, QStringLiteral("edtAcildiktan"), m_report.Design().queries[index].afterOpen);
    connect(after, &QLineEdit::textEdited, this, [this, index](const QString& t) {
        m_report.Design().queries[index].afterOpen = t;
        changed();
    });
    form->addRow(QStringLiteral("Açıldıktan sonra"), after);
}

void TReportDesignerForm::editBand(QFormLayout* form, int index)
{
    if (index < 0 || index >= m_report.Design().bands.size())
        return;
    // Used only to fill the editors below. The lambdas go through the index, since this reference
    // may dangle once a band is inserted or removed.
    report::ReportBand& band = m_report.Design().bands[index];
    auto* kind = new QComboBox(m_props);
    kind->setObjectName(QStringLiteral("cmbBantTuru"));
    for (BandKind k : kBandKinds)
        kind->addItem(report::bandKindCaption(k), int(k));
    // The current entry is chosen before the signal is connected, otherwise opening a band's page
    // would already mark the design as modified. The other boxes here are filled in the same
    // order.
    kind->setCurrentIndex(kind->findData(int(band.kind)));
    connect(kind, &QComboBox::currentIndexChanged, this, [this, index, kind] {
        // The band keeps its place in the list when its kind changes, so the captured index and
        // the tree item still point to it and a new label is enough.
        m_report.Design().bands[index].kind = BandKind(kind->currentData().toInt());
        if (auto* item = currentItem())
            item->setText(0, bandLabel(m_report.Design().bands[index]));
        changed();
    });
    form->addRow(QStringLiteral("Türü"), kind);
    auto* name = lineEdit(m_props, QStringLiteral("edtBantAdi"), band.name);
    connect(name, &QLineEdit::textEdited, this, [this, index](const QString& t) {
        m_report.Design().bands[index].name = t;
        if (auto* item = currentItem())
            item->setText(0, bandLabel(m_report.Design().bands[index]));
        changed();
    });
    form->addRow(QStringLiteral("Adı"), name);
    auto* height = mmBox(m_props, QStringLiteral("edtBantYukseklik"), band.height);
    connect(height, &QDoubleSpinBox::valueChanged, this, [this, index](double v) {
        m_report.Design().bands[index].height = v;
        changed();
    });
    form->addRow(QStringLiteral("Yükseklik"), height);
    auto* dataset = new QComboBox(m_props);
    dataset->setObjectName(QStringLiteral("cmbVeri"));
    // The empty first entry lets the user detach the band from its query.
    dataset->addItem(QString());
    for (const auto& q : m_report.Design().queries)
        dataset->addItem(q.name);
    // The box is not editable, so a name that no query carries leaves the empty entry showing. The
    // design keeps its stored name until the user picks another entry.
    dataset->setCurrentText(band.dataset);
    connect(dataset, &QComboBox::currentTextChanged, this, [this, index](const QString& t) {
        m_report.Design().bands[index].dataset = t;
        if (auto* item = currentItem())
            item->setText(0, bandLabel(m_report.Design().bands[index]));
        changed();
    });
    form->addRow(QStringLiteral("Sorgu (ana veri)"), dataset);
}

void TReportDesignerForm::editObject(QFormLayout* form, int band, int index)
{
    if (band < 0 || band >= m_report.Design().bands.size() || index < 0
        || index >= m_report.Design().bands[band].objects.size())
        return;
    // Looks the object up anew on each call, and the slots below copy this lambda rather than a
    // reference to the object, which may move when its list or the band list changes.
    auto object
        = [this, band, index]() -> report::ReportObject& { return m_report.Design().bands[band].objects[index]; };
    auto relabel = [this, band, index] {
        if (auto* item = currentItem())
            item->setText(0, objectLabel(m_report.Design().bands[band].objects[index]));
    };
    // Read only while the page is being built, for the first values of the editors and for
    // choosing which ones to show.
    const report::ReportObject& o = object();
    form->addRow(new QLabel(QStringLiteral("<b>%1</b>").arg(objectCaption(o.kind)), m_props));
    auto* name = lineEdit(m_props, QStringLiteral("edtNesneAdi"), o.name);
    connect(name, &QLineEdit::textEdited, this, [=](const QString& t) {
        object().name = t;
        relabel();
        changed();
    });
    form->addRow(QStringLiteral("Adı"), name);
    // The slots change a copy of the rectangle through the given setter and write it back whole,
    // so one lambda serves all four boxes.
    auto geometry = [&](const QString& label, const QString& boxName, double value, auto setter) {
        auto* box = mmBox(m_props, boxName, value);
        connect(box, &QDoubleSpinBox::valueChanged, this, [=](double v) {
            QRectF r = object().rect;
            setter(r, v);
            object().rect = r;
            changed();
        });
        form->addRow(label, box);
    };
    // moveLeft and moveTop shift the object and keep its size, where setLeft and setTop would drag
    // one edge and change it. An object at 10 mm with a width of 40 moved to 15 ends at 55 instead
    // of 50, still 40 wide.
    geometry(
        QStringLiteral("Sol"), QStringLiteral("edtSol"), o.rect.left(), [](QRectF& r, double v) { r.moveLeft(v); });
    geometry(QStringLiteral("Üst"), QStringLiteral("edtUst"), o.rect.top(), [](QRectF& r, double v) { r.moveTop(v); });
    geometry(QStringLiteral("Genişlik"), QStringLiteral("edtGenislik"), o.rect.width(),
        [](QRectF& r, double v) { r.setWidth(v); });
    geometry(QStringLiteral("Yükseklik"), QStringLiteral("edtYukseklik"), o.rect.height(),
        [](QRectF& r, double v) { r.setHeight(v); });

    // From here on the editors depend on the object's kind. The kind cannot be changed on this
    // page, so the set of editors need not be renewed while the page is open.
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
        auto* text = textEdit(m_props, QStringLiteral("edtMetin"), o.text, o.kind == ObjectKind::Text ? 5 : 2);
        connect(text, &QPlainTextEdit::textChanged, this, [=] {
            object().text = text->toPlainText();
            relabel();
            changed();
        });
        form->addRow(
            o.kind == ObjectKind::Text ? QStringLiteral("Metin\n([ifade] alanları)") : QStringLiteral("Barkod verisi"),
            text);
    }
    if (o.kind == ObjectKind::Text) {
        auto* font = lineEdit(m_props, QStringLiteral("edtYazitipi"), o.fontFamily);
        connect(font, &QLineEdit::textEdited, this, [=](const QString& t) {
            object().fontFamily = t;
            changed();
        });
        form->addRow(QStringLiteral("Yazı tipi"), font);
        auto* size = new QDoubleSpinBox(m_props);
        size->setObjectName(QStringLiteral("edtPunto"));
        size->setRange(1, 200);
        size->setDecimals(1);
        size->setValue(o.fontSize);
        connect(size, &QDoubleSpinBox::valueChanged, this, [=](double v) {
            object().fontSize = v;
            changed();
        });
        form->addRow(QStringLiteral("Punto"), size);
        auto check = [&](const QString& label, const QString& boxName, bool value, auto setter) {
            auto* box = new QCheckBox(label, m_props);
            box->setObjectName(boxName);
            box->setChecked(value);
            connect(box, &QCheckBox::toggled, this, [=](bool on) {
                setter(object(), on);
                changed();
            });
            form->addRow(box);
        };
        check(QStringLiteral("Kalın"), QStringLiteral("chkKalin"), o.bold,
            [](report::ReportObject& x, bool on) { x.bold = on; });
        check(QStringLiteral("İtalik"), QStringLiteral("chkItalik"), o.italic,
            [](report::ReportObject& x, bool on) { x.italic = on; });
        check(QStringLiteral("Satır kaydır"), QStringLiteral("chkKaydir"), o.wordWrap,
            [](report::ReportObject& x, bool on) { x.wordWrap = on; });
        check(QStringLiteral("Çerçeve"), QStringLiteral("chkCerceve"), o.frame,
            [](report::ReportObject& x, bool on) { x.frame = on; });
        auto* halign = new QComboBox(m_props);
        halign->setObjectName(QStringLiteral("cmbYatay"));
        halign->addItem(QStringLiteral("Sol"), int(Qt::AlignLeft));
        halign->addItem(QStringLiteral("Orta"), int(Qt::AlignHCenter));
        halign->addItem(QStringLiteral("Sağ"), int(Qt::AlignRight));
        // Horizontal and vertical alignment share one set of flags; the mask picks out the half
        // this box shows. Right and vertically centred gives AlignRight here and AlignVCenter in
        // the box below.
        halign->setCurrentIndex(halign->findData(int(o.align & Qt::AlignHorizontal_Mask)));
        connect(halign, &QComboBox::currentIndexChanged, this, [=] {
            report::ReportObject& x = object();
            // The vertical half is carried over, so choosing "Orta" for a text at the bottom right
            // gives AlignHCenter with AlignBottom. The vertical box does the same the other way
            // round.
            x.align = Qt::Alignment(halign->currentData().toInt()) | (x.align & Qt::AlignVertical_Mask);
            changed();
        });
        form->addRow(QStringLiteral("Yatay hizalama"), halign);
        auto* valign = new QComboBox(m_props);
        valign->setObjectName(QStringLiteral("cmbDikey"));
        valign->addItem(QStringLiteral("Üst"), int(Qt::AlignTop));
        valign->addItem(QStringLiteral("Orta"), int(Qt::AlignVCenter));
        valign->addItem(QStringLiteral("Alt"), int(Qt::AlignBottom));
        valign->setCurrentIndex(valign->findData(int(o.align & Qt::AlignVertical_Mask)));
        connect(valign, &QComboBox::currentIndexChanged, this, [=] {
            report::ReportObject& x = object();
            x.align = Qt::Alignment(valign->currentData().toInt()) | (x.align & Qt::AlignHorizontal_Mask);
            changed();
        });
        form->addRow(QStringLiteral("Dikey hizalama"), valign);
        auto* formatKind = new QComboBox(m_props);
        formatKind->setObjectName(QStringLiteral("cmbBicim"));
        formatKind->addItem(QStringLiteral("Yok"), int(report::DisplayFormat::None));
        formatKind->addItem(QStringLiteral("Sayı"), int(report::DisplayFormat::Number));
        formatKind->addItem(QStringLiteral("Tarih"), int(report::DisplayFormat::Date));
        formatKind->setCurrentIndex(formatKind->findData(int(o.format.kind)));
        connect(formatKind, &QComboBox::currentIndexChanged, this, [=] {
            // Only the kind is changed. The pattern stays in the design, so switching to "Yok" and
            // back does not lose it.
            object().format.kind = report::DisplayFormat::Kind(formatKind->currentData().toInt());
            changed();
        });
        form->addRow(QStringLiteral("Görüntü biçimi"), formatKind);
        auto* pattern = lineEdit(m_props, QStringLiteral("edtBicim"), o.format.format);
        pattern->setPlaceholderText(QStringLiteral("#,##0.00 ya da dd.mm.yyyy"));
        connect(pattern, &QLineEdit::textEdited, this, [=](const QString& t) {
            object().format.format = t;
            changed();
        });
        form->addRow(QStringLiteral("Biçim"), pattern);
    }
    if (o.kind == ObjectKind::Barcode) {
        auto* type = new QComboBox(m_props);
        type->setObjectName(QStringLiteral("cmbBarkodTuru"));
        for (const char* t : kBarcodeTypes)
            type->addItem(QLatin1String(t));
        // Must come before setCurrentText: an editable box takes any text, while a fixed one would
        // ignore a type missing from the list and show the wrong entry.
        type->setEditable(true);
        type->setCurrentText(o.barcodeType);
        connect(type, &QComboBox::currentTextChanged, this, [=](const QString& t) {
            object().barcodeType = t;
            changed();
        });
        form->addRow(QStringLiteral("Barkod türü"), type);
        auto* show = new QCheckBox(QStringLiteral("Okunur metni göster"), m_props);
        show->setObjectName(QStringLiteral("chkBarkodMetni"));
        show->setChecked(o.showText);
        connect(show, &QCheckBox::toggled, this, [=](bool on) {
            object().showText = on;
            changed();
        });
        form->addRow(show);
    }
    if (o.kind == ObjectKind::Picture) {
        auto* choose = new QPushButton(QStringLiteral("Resim Seç..."), m_props);
        choose->setObjectName(QStringLiteral("btnResimSec"));
        connect(choose, &QPushButton::clicked, this, [=] {
            const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Resim Seç"), QString(),
                QStringLiteral("Resimler (*.png *.jpg *.jpeg *.bmp);;Tüm Dosyalar (*)"));
            if (file.isEmpty())
                return;
            // The file is decoded once as a test, so an unreadable or non-image file is reported
            // and the object's present picture is left alone. The decoded image itself is not
            // used.
            QFile f(file);
            QImage probe;
            if (!f.open(QIODevice::ReadOnly) || !probe.loadFromData(f.readAll())) {
                QMessageBox::warning(this, QStringLiteral("Hata"), QStringLiteral("Resim okunamadı: ") + file);
                return;
            }
            // The test read has moved to the end of the file, so without going back this second
            // read would be empty. The design stores the file's own bytes, which keeps the
            // original format and makes the report independent of the file on disk.
            f.seek(0);
            object().picture = f.readAll();
            changed();
        });
        form->addRow(choose);
    }
    if (o.kind == ObjectKind::Line || o.kind == ObjectKind::Rect) {
        auto* width = mmBox(m_props, QStringLiteral("edtCizgiKalinligi"), o.lineWidth, 20);
        width->setDecimals(2);
        width->setSingleStep(0.1);
        connect(width, &QDoubleSpinBox::valueChanged, this, [=](double v) {
            object().lineWidth = v;
            changed();
        });
        form->addRow(QStringLiteral("Çizgi kalınlığı"), width);
    }
    auto* visible = lineEdit(m_props, QStringLiteral("edtGorunur"), o.visibleWhen);
    visible->setPlaceholderText(QStringLiteral("boş: her zaman"));
    connect(visible, &QLineEdit::textEdited, this, [=](const QString& t) {
        object().visibleWhen = t;
        changed();
    });
    form->addRow(QStringLiteral("Görünür (ifade)"), visible);
}

// An editor has to call this after writing to the design. Without it closeEvent would not offer to
// save the edit and the preview would keep showing the old state.
void TReportDesignerForm::changed()
{
    m_modified = true;
    m_previewTimer->start();
}

// Runs from the timer and also directly when a design is first shown or loaded. Stopping the timer
// first cancels a run already waiting, so the same state is not prepared twice.
void TReportDesignerForm::refreshPreview()
{
    m_previewTimer->stop();
    if (m_report.PrepareReport()) {
        m_errors->clear();
        m_errors->hide();
        NodeKind kind;
        int index, obj;
        currentIndexes(kind, index, obj);
        // The chosen object (or every object of the chosen band) is outlined where it prints.
        const int markBand = (kind == ObjectNode || kind == BandNode) ? index : -1;
        // An object index of -1 stands for the whole band. Object 2 of band 1 passes 1 and 2, band
        // 1 itself passes 1 and -1, and any other node passes -1 twice, which marks nothing.
        m_preview->setPixmap(QPixmap::fromImage(
            TReportPreviewForm::renderPages(m_report, kPreviewDpi, markBand, kind == ObjectNode ? obj : -1)));
    } else {
        // The last picture that worked stays below the message, so a half-typed expression or
        // query does not blank the preview.
        m_errors->setText(m_report.Errors().join('\n'));
        m_errors->show();
    }
}

void TReportDesignerForm::addBand(int bandKind)
{
    report::ReportBand band;
    band.kind = BandKind(bandKind);
    band.height = 10;
    auto& bands = m_report.Design().bands;
    // Keep the bands in the order they print, the new one after the last of its kind.
    int at = bands.size();
    for (int i = 0; i < bands.size(); ++i)
        if (int(bands[i].kind) <= bandKind)
            at = i + 1;
    if (at < bands.size() && bandKind == int(BandKind::Title))
        at = 0;
    // The bands behind this position move up by one, so the tree is rebuilt before selecting.
    // Selecting by position finds the new band even when others of its kind exist.
    bands.insert(at, band);
    buildTree();
    selectNode(BandNode, at);
    changed();
}

void TReportDesignerForm::addObject(int objectKind)
{
    NodeKind kind;
    int index, obj;
    currentIndexes(kind, index, obj);
    // For an object node the index is its band, so choosing an object is enough to add another
    // beside it. The page, the queries and the list heads offer no band to put it in.
    if ((kind != BandNode && kind != ObjectNode) || index < 0) {
        QMessageBox::information(this, QStringLiteral("Nesne Ekle"), QStringLiteral("Önce bir bant seçin."));
        return;
    }
    report::ReportObject o;
    o.kind = ObjectKind(objectKind);
    const double bandHeight = m_report.Design().bands[index].height;
    // A line starts 50 mm long with height 0, which makes it horizontal. Other objects start 40 mm
    // wide and at most 5 mm high but no higher than their band: in a 3 mm band they get 3.
    o.rect = QRectF(0, 0, o.kind == ObjectKind::Line ? 50 : 40, o.kind == ObjectKind::Line ? 0 : qMin(bandHeight, 5.0));
    if (o.kind == ObjectKind::Text)
        o.text = QStringLiteral("Metin");
    if (o.kind == ObjectKind::Barcode) {
        o.barcodeType = QStringLiteral("EAN13");
        o.text = QStringLiteral("[FATURABARKOD]");
        // A barcode may take up to 15 mm instead of 5, again limited by the band: in a band of 10
        // mm it is 10 high.
        o.rect.setHeight(qMin(bandHeight, 15.0));
    }
    auto& objects = m_report.Design().bands[index].objects;
    objects.append(o);
    buildTree();
    selectNode(ObjectNode, index, objects.size() - 1);
    changed();
}

// Removes the chosen object, band or query without asking; a band takes its objects with it. The
// parent node is selected afterwards, since the removed element's index now belongs to its
// successor or to nothing. The page and the list heads return early, so the design is not marked
// as modified.
void TReportDesignerForm::removeCurrent()
{
    NodeKind kind;
    int index, obj;
    currentIndexes(kind, index, obj);
    auto& d = m_report.Design();
    if (kind == ObjectNode && index >= 0 && obj >= 0) {
        d.bands[index].objects.removeAt(obj);
        buildTree();
        selectNode(BandNode, index);
    } else if (kind == BandNode && index >= 0) {
        d.bands.removeAt(index);
        buildTree();
        selectNode(BandsNode);
    } else if (kind == QueryNode && index >= 0) {
        d.queries.removeAt(index);
        buildTree();
        selectNode(QueriesNode);
    } else {
        return;
    }
    changed();
}

// Answers true only once the file is written. A cancelled file dialog and a failed write both give
// false, which closeEvent uses to keep the window open.
bool TReportDesignerForm::save()
{
    if (m_report.FileName().isEmpty()) {
        const QString file = QFileDialog::getSaveFileName(
            this, QStringLiteral("Kaydet"), QString(), QStringLiteral("Rapor Dosyaları (*.fr3);;Tüm Dosyalar (*)"));
        if (file.isEmpty())
            return false;
        return saveAs(file);
    }
    return saveAs(m_report.FileName());
}

bool TReportDesignerForm::saveAs(const QString& fileName)
{
    try {
        // If this throws, the modified flag and the title stay as they were, so closing still
        // offers to save.
        m_report.SaveToFile(fileName);
    } catch (const vz::Error& e) {
        QMessageBox::warning(this, QStringLiteral("Kaydedilemedi"), e.Message());
        return false;
    }
    m_modified = false;
    setWindowTitle(QStringLiteral("Rapor Dizayn - ") + fileName);
    return true;
}

// With OnLoadReport set, the callback both picks the file and loads it, which lets the owner add
// what the design needs, such as its script functions. Without one the form asks for a file and
// loads it itself. Cancelling or a vz::Error leaves loaded false, and the tree and the editors are
// not renewed.
void TReportDesignerForm::openDesign()
{
    bool loaded = false;
    try {
        if (OnLoadReport) {
            loaded = OnLoadReport(m_report);
        } else {
            const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Aç"), m_report.FileName(),
                QStringLiteral("Rapor Dosyaları (*.fr3);;Tüm Dosyalar (*)"));
            if (!file.isEmpty()) {
                m_report.LoadFromFile(file);
                loaded = true;
            }
        }
    } catch (const vz::Error& e) {
        QMessageBox::warning(this, QStringLiteral("Hata"), e.Message());
    }
    if (!loaded)
        return;
    m_modified = false;
    setWindowTitle(QStringLiteral("Rapor Dizayn - ") + m_report.FileName());
    // The old indexes and editors belong to the previous design, so the tree is rebuilt and the
    // page selected before anything else can use them. The direct refresh also cancels the timer
    // that the new selection started.
    buildTree();
    selectNode(PageNode);
    refreshPreview();
}

// "Kapat" and the window's close button lead here. Cancel keeps the window open, and so does Yes
// when save() gives false, so a failed write does not lose the edits. No closes without writing,
// but the edits remain in the caller's report object, as nothing is rolled back.
void TReportDesignerForm::closeEvent(QCloseEvent* event)
{
    if (m_modified) {
        const auto answer = QMessageBox::question(this, QStringLiteral("Rapor Dizayn"),
            QStringLiteral("Değişiklikler kaydedilsin mi?"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

// Blocks until the window is closed, so the caller's report need only live through this call. No
// result is returned; changes are found in the report itself. The callback is set after
// construction, so it is not available to the form's constructor; it is used when the user presses
// "Aç".
void ShowReportDesigner(report::TReport& report, QWidget* parent, std::function<bool(report::TReport&)> onLoadReport)
{
    TReportDesignerForm form(report, parent);
    form.OnLoadReport = std::move(onLoadReport);
    form.exec();
}

} // namespace pos

/*
 * Collects stock items in work tables, lets the user tick them and set label counts, and prints
 * their labels. Adding, clearing and editing go through TLabelTables to the database, after which
 * the grid's model reads the rows again, so what is shown is what was last read and not a separate
 * state. The work tables are made at the first showing and dropped in the destructor. The steps
 * that change or print the list run inside guarded, which turns an exception into the error box.
 */
#include "pos/dialogs/EtiketYazdirForm.h"

#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/report/Report.h"
#include "pos/dialogs/SelectForm.h"
#include "widgets/ControlTexts.h"
#include "widgets/GridStyles.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vz {

namespace {

// Ties a field of the list's rows to its heading; the heading is stored as UTF-8 and decoded when
// it is shown.
struct TListColumn
{
    const char* field;
    const char* caption;
};

// The list's shown columns; ID, BIRIMID and STOKID stay hidden.
const TListColumn kColumns[] = { { "EKLE", "Seç" }, { "STOKKODU", "Stok Kodu" }, { "CINSI", "Cinsi" },
    { "BIRIMADI", "Birim" }, { "BARKOD", "Barkod" }, { "SATISFIYATI1", "Fiyatı" }, { "ADET", "Adet" } };
// The positions hang on the order of the table: 7 entries make kAdet 6, so EKLE must stay first
// and ADET last. A new column belongs between them, and before the price if the right alignment in
// data() is to stay correct.
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));
constexpr int kSec = 0;
constexpr int kAdet = kColumnCount - 1;

} // namespace

// The rows of ETIKETSTOK; a tick or a count is written to the table as soon as it changes. A write the
// database refuses goes to the window's error box; the list then shows what the table holds.
class TEtiketListModel : public QAbstractTableModel
{
public:
    using TGuard = std::function<void(const std::function<void()>&)>;

    // The tables are only borrowed and must outlive the model's use of them. The guard has to run
    // the step at once and keep its exception in, because setData reads the outcome right after
    // it.
    TEtiketListModel(TLabelTables& tables, TGuard guard, QObject* parent)
        : QAbstractTableModel(parent)
        , FTables(tables)
        , FGuard(std::move(guard))
    {
    }

    void load()
    {
        // Read first: a read that fails leaves the shown rows as they were.
        TSqlRows rows = FTables.ListRows();
        // The reset tells the grid that its old indexes are void, since the new rows may differ in
        // number and order.
        beginResetModel();
        FRows = std::move(rows);
        endResetModel();
    }
    // A table has no child rows, so a valid parent answers 0, as Qt expects of a flat model.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FRows.size(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumnCount; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
            return QString::fromUtf8(kColumns[section].caption);
        return QAbstractTableModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == kSec)
            f |= Qt::ItemIsUserCheckable;
        if (index.column() == kAdet)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const QVariant v = FRows.value(index.row(), QLatin1String(kColumns[index.column()].field));
        // This column answers only the check state, so no bare 1 or 0 is drawn beside the box.
        // Only 1 counts as ticked; a null field converts to 0 and shows unticked.
        if (index.column() == kSec)
            return role == Qt::CheckStateRole ? QVariant(v.toInt() == 1 ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if (QLatin1String(kColumns[index.column()].field) == QLatin1String("SATISFIYATI1"))
                return FormatFloat(QStringLiteral("#,#0.#0"), v.toDouble());
            return v;
        }
        // The last two columns, from index 7 - 2 = 5 on, are the price and the count, and both are
        // aligned as numbers.
        if (role == Qt::TextAlignmentRole && index.column() >= kColumnCount - 2)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Taken before anything is written, because the load below replaces the rows and the same
        // index may then mean another item.
        const int id = FRows.value(index.row(), QStringLiteral("ID")).toInt();
        const bool tick = index.column() == kSec && role == Qt::CheckStateRole;
        // Only a tick in the first column and an edited count are accepted; other columns and
        // roles leave the tables untouched.
        if (!tick && !(index.column() == kAdet && role == Qt::EditRole))
            return false;
        // Stays false when the guarded step throws, since the line that sets it is skipped. This
        // is how the grid learns of a failure the guard has already shown.
        bool written = false;
        FGuard([&] {
            if (tick) {
                // The value is a Qt check state and not a bool: Checked is 2, Unchecked is 0.
                FTables.SetTicked(id, value.toInt() == Qt::Checked);
            } else {
                int count = 1;
                // An empty answer means the count was read; otherwise the text is the message,
                // thrown so that it reaches the error box and SetCount is skipped.
                const QString problem = ReadLabelCount(value.toString(), count);
                if (!problem.isEmpty())
                    throw Error(problem);
                FTables.SetCount(id, count);
            }
            written = true;
        });
        // Read again after success and failure alike, so a refused count falls back to the stored
        // one. The reset inside load also updates the grid, so no dataChanged is needed. The guard
        // of its own keeps a failing read from throwing into Qt.
        FGuard([this] { load(); });
        return written;
    }

private:
    TLabelTables& FTables;
    TGuard FGuard;
    TSqlRows FRows;
};

TetiketYazdirForm::TetiketYazdirForm(TvzUniversalDataMod* conn, TBaseReaderWriter& settings, QWidget* owner)
    : QDialog(owner)
    , FConn(conn)
    , FSettings(settings)
    , report(std::make_unique<report::TReport>())
{
    setWindowTitle(QStringLiteral("Etiket Yazdır"));
    setObjectName(QStringLiteral("etiketYazdirForm"));
    resize(900, 600);
    // The second argument is true when the driver's name is FB in any letter case, so "fb" counts
    // too.
    FTables = std::make_unique<TLabelTables>(
        *conn, conn->DriverName().compare(QLatin1String("FB"), Qt::CaseInsensitive) == 0);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Dizayn Dosyası"), this), 0, 0);
    etiketDizayn = new QLineEdit(this);
    etiketDizayn->setObjectName(QStringLiteral("etiketDizayn"));
    dizaynBtn = new QPushButton(QStringLiteral("..."), this);
    // Enter in the barcode box adds the item; it must not open the file chooser.
    dizaynBtn->setAutoDefault(false);
    dizaynBtn->setObjectName(QStringLiteral("dizaynBtn"));
    auto* designRow = new QHBoxLayout;
    designRow->addWidget(etiketDizayn, 1);
    designRow->addWidget(dizaynBtn);
    top->addLayout(designRow, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Yazıcı"), this), 1, 0);
    etiketYazici = new QComboBox(this);
    etiketYazici->setObjectName(QStringLiteral("etiketYazici"));
    etiketYazici->setEditable(false);
    top->addWidget(etiketYazici, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Barkod"), this), 2, 0);
    barkodEdit = new QLineEdit(this);
    barkodEdit->setObjectName(QStringLiteral("barkodEdit"));
    barkodEdit->installEventFilter(this);
    auto* barcodeRow = new QHBoxLayout;
    barcodeRow->addWidget(barkodEdit, 1);
    barcodeRow->addWidget(new QLabel(QStringLiteral("Adet"), this));
    adet = new QLineEdit(QStringLiteral("1"), this);
    adet->setObjectName(QStringLiteral("adet"));
    adet->setMaximumWidth(80);
    barcodeRow->addWidget(adet);
    top->addLayout(barcodeRow, 2, 1);

    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    // The model gets a call to guarded and not the error box itself, because ErrorBox is assigned
    // only after the constructor has run.
    FModel = new TEtiketListModel(
        *FTables, [this](const std::function<void()>& step) { guarded(step); }, this);
    grid->setModel(FModel);
    ShowNoDataText(grid);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->hide();
    // A click or a typed key opens the count at once; the model's flags keep the other cells
    // closed to editing.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    FollowTillGridStyles(grid);

    // Makes a button whose click runs `step` inside guarded. The step is copied into the
    // connection, since it is called long after this constructor has ended.
    auto button = [this](const char* name, const QString& caption, std::function<void()> step) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumHeight(48);
        connect(b, &QPushButton::clicked, this, [this, step] { guarded(step); });
        return b;
    };
    stokSecBtn = button("stokSecBtn", QStringLiteral("Stok Seç"), [this] { StokSec(); });
    secilenleriBtn = button("secilenleriBtn", QStringLiteral("Seçilenleri Temizle"), [this] { SecilenleriTemizle(); });
    hepsiniBtn = button("hepsiniBtn", QStringLiteral("Hepsini Temizle"), [this] { HepsiniTemizle(); });
    yazdirBtn = button("yazdirBtn", QStringLiteral("Yazdır"), [this] { Yazdir(); });
    kapatBtn = button("kapatBtn", QStringLiteral("Kapat"), [this] { close(); });
    connect(dizaynBtn, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Dizayn Dosyası"), etiketDizayn->text(),
            QStringLiteral("Dizayn Dosyaları (*.fr3);;Tüm Dosyalar (*)"));
        // A cancelled chooser answers an empty name, and the design chosen before then stays.
        if (!file.isEmpty())
            etiketDizayn->setText(file);
    });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { stokSecBtn, secilenleriBtn, hepsiniBtn })
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(yazdirBtn);
    buttons->addWidget(kapatBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
}

TetiketYazdirForm::~TetiketYazdirForm()
{
    // The grid's model writes through the label tables, which go before Qt frees its children, and hiding a shown
    // window makes an open cell editor commit: the edit is dropped unwritten and the grid lets go of the model first.
    grid->closePersistentEditor(grid->currentIndex());
    grid->setModel(nullptr);
    // A window that was never shown has made no tables and drops none.
    if (FTablesMade)
        FTables->DropWorkTables();
}

void TetiketYazdirForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FShown)
        return;
    // Later showings keep the tables, the list and the choices already made.
    FShown = true;
    guarded([this] { formShow(); });
}

void TetiketYazdirForm::formShow()
{
    LoadLabelChoice(FSettings, etiketDizayn, etiketYazici);
    // Set before the tables are made, so the destructor still drops what exists when the creation
    // fails half way.
    FTablesMade = true;
    FTables->CreateWorkTables();
    RefreshList();
    barkodEdit->setFocus();
}

bool TetiketYazdirForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is handled on release, for the main key and the keypad's alike. The event is still
    // passed on, so the box treats the key as usual.
    if (watched == barkodEdit && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            guarded([this] { AddByBarcode(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TetiketYazdirForm::guarded(const std::function<void()>& step)
{
    RunGuarded(ErrorBox, step);
}

void TetiketYazdirForm::RefreshList()
{
    FModel->load();
}

bool TetiketYazdirForm::readCount(int& count)
{
    const QString problem = ReadLabelCount(adet->text(), count);
    if (problem.isEmpty())
        return true;
    ShowErrorBox(ErrorBox, QStringLiteral("Hatalı Giriş"), problem);
    adet->setFocus();
    // With the text selected, the next digit replaces the wrong count instead of extending it.
    adet->selectAll();
    return false;
}

void TetiketYazdirForm::AddByBarcode()
{
    // The count is checked first: the code stays in its box while the count is corrected.
    int count = 1;
    if (!readCount(count))
        return;
    const QString code = barkodEdit->text().trimmed();
    // Cleared before the lookup, so the next scan starts in an empty box whether or not this code
    // is found.
    barkodEdit->clear();
    int stokID = 0;
    double miktar = 1; // a scale barcode's weight is not a label count
    // An empty code skips the database and takes -1. It then ends in the same message as an
    // unknown code, because a unit of 0 or less means nothing was found.
    const int unit = code.isEmpty() ? -1 : FConn->FindBirimKartNo(code, stokID, miktar);
    if (unit > 0 && FTables->AddStockRow(unit, stokID, count)) {
        RefreshList();
        return;
    }
    if (unit <= 0)
        ShowErrorBox(ErrorBox, QStringLiteral("Hatalı Giriş"), QStringLiteral("Ürün Bulunamadı"));
}

void TetiketYazdirForm::StokSec()
{
    int count = 1;
    if (!readCount(count))
        return;
    int unit = -1;
    int stock = -1;
    // A set PickStock takes the place of the selection window. A false answer from either means
    // nothing was chosen, and the list stays as it is.
    if (PickStock) {
        if (!PickStock(unit, stock))
            return;
    } else {
        QVariant key = -1;
        QVariant second = -1;
        if (!ShowSelectForm(this, FConn, FConn->selectBirimSQL(), QStringLiteral("Stok Seçin"),
                QStringLiteral("STOKKODU;CINSI;DEPO;BIRIMADI"),
                QStringLiteral("Stok Kodu;Ürün Cinsi;Depo Mik.;Birim Adı"), QStringLiteral("BIRIMKARTNO"), key, second,
                slStok, &FSettings, ErrorBox))
            return;
        unit = key.toInt();
        stock = second.toInt();
    }
    // A choice may bring the unit without its stock card. Unit 12 with stock -1, for instance,
    // looks the stock up by unit 12 before the row is added.
    if (stock < 1)
        stock = FConn->FindStokKartNo(unit);
    FTables->AddStockRow(unit, stock, count);
    RefreshList();
}

void TetiketYazdirForm::SecilenleriTemizle()
{
    // This flag is the only difference between the two clearing buttons: true for "Seçilenleri
    // Temizle", false for "Hepsini Temizle".
    FTables->ClearList(true);
    RefreshList();
}

void TetiketYazdirForm::HepsiniTemizle()
{
    FTables->ClearList(false);
    RefreshList();
}

TLabelPrintHooks TetiketYazdirForm::hooks()
{
    // The hooks capture this window, so they are valid only while it exists. Message is looked up
    // when a text arrives and falls back to a warning box, whereas Output is copied as it stands
    // now.
    TLabelPrintHooks h;
    h.ErrorBox = [this](const QString& headline, const QString& text) { ShowErrorBox(ErrorBox, headline, text); };
    h.Message = [this](const QString& text) {
        if (Message)
            Message(text);
        else
            QMessageBox::warning(this, windowTitle(), text);
    };
    h.Output = Output;
    return h;
}

void TetiketYazdirForm::Yazdir()
{
    // Saved before printing, so the design and printer are remembered even when the run fails.
    SaveLabelChoice(FSettings, etiketDizayn, etiketYazici);
    // Filling the label table is handed over as a step, which leaves it to PrintLabels when it
    // runs.
    PrintLabels(
        *report, *FConn, etiketDizayn->text(), etiketYazici->currentText(), [this] { FTables->FillLabelTable(); },
        hooks());
    RefreshList();
}

void ShowEtiketYazdir(QWidget* owner, TvzUniversalDataMod* dm, const TErrorBox& errorBox, TBaseReaderWriter* settings)
{
    // Without an owner the active window becomes the parent, so the dialog opens over the window
    // in use.
    QWidget* parent = owner ? owner : QApplication::activeWindow();
    TetiketYazdirForm form(dm, SettingsOrApp(settings), parent);
    // Must be set before exec, because formShow runs inside it and already reports its failures
    // through this box.
    form.ErrorBox = errorBox;
    form.exec();
}

} // namespace vz

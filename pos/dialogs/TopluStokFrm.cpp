/*
 * Builds the bulk stock entry window: entry fields on top, an editable grid in the middle, and
 * buttons and shortcuts that run the steps. The rows and their rules live in one TTopluStok
 * object, which the grid model reads live and the steps change. A step copies the entry fields
 * into that object, lets it generate, paste, append or save, and the grid is then reset to show
 * the result. Buttons and shortcuts go through guarded, which sends a failure to the error box and
 * refreshes the grid. The work tables are made at the first show and dropped by the destructor.
 */
#include "pos/dialogs/TopluStokFrm.h"

#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/report/Report.h"
#include "pos/dialogs/SelectForm.h"
#include "pos/rules/LabelTables.h"
#include "widgets/ControlTexts.h"
#include "widgets/ScreenSize.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace vz {

// The grid over the window's rows; an edited cell goes through the rows' checks and look-ups.
class TTopluStokModel : public QAbstractTableModel
{
public:
    // `rows` is kept by reference, so it must outlive the model or be detached from the grid
    // first. `error` gets the text of a refused edit.
    TTopluStokModel(TTopluStok& rows, std::function<void(const QString&)> error, QObject* parent)
        : QAbstractTableModel(parent)
        , FRows(rows)
        , FError(std::move(error))
    {
    }

    // The rows are changed outside the model, so nothing happens between the two calls: they only
    // tell the view to read everything again. The reset also clears the view's current cell, which
    // RefreshGrid puts back.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FRows.Rows.size(); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : TopluStokColumns().size();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < TopluStokColumns().size())
            return QString::fromUtf8(TopluStokColumns().at(section).caption);
        return QAbstractTableModel::headerData(section, o, role);
    }
    // A picture cell can be selected but opens no editor; its bytes cannot be typed.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (TopluStokColumns().at(index.column()).kind != TTopluStokColumn::Picture)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const TTopluStokColumn& c = TopluStokColumns().at(index.column());
        // Cells are looked up by field name, not by position, so the column list sets both the
        // order and the source of each cell.
        const QVariant v = FRows.Rows.at(index.row()).value(QLatin1String(c.field));
        if (role == Qt::DisplayRole) {
            if (c.kind == TTopluStokColumn::Number)
                return FormatFloat(QStringLiteral("#,#0.#0"), v.toDouble());
            // The picture's bytes never go to the screen: the cell shows a marker when there are
            // some and stays blank when there are none.
            if (c.kind == TTopluStokColumn::Picture)
                return v.toByteArray().isEmpty() ? QString() : QStringLiteral("(RESİM)");
            return v;
        }
        // The editor gets the stored value, not the formatted text, so display rounding does not
        // find its way back into the row.
        if (role == Qt::EditRole)
            return v;
        if (role == Qt::TextAlignmentRole && c.kind != TTopluStokColumn::Text)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // Writes one edited cell through SetValue. A refusal arrives as an exception and is caught
    // here, because it must not travel through Qt's event handling; the user sees the text and
    // false tells the view that nothing was accepted.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        try {
            FRows.SetValue(index.row(), QLatin1String(TopluStokColumns().at(index.column()).field), value);
        } catch (const Error& e) {
            FError(e.Message());
            return false;
        } catch (const std::exception& e) {
            FError(QString::fromUtf8(e.what()));
            return false;
        }
        // The whole row is announced, not just the edited cell, since a look-up started by one
        // field may fill others in the same row.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        return true;
    }

private:
    TTopluStok& FRows;
    std::function<void(const QString&)> FError;
};

namespace {

// Text cells take no more than their column holds; the unit column offers the unit names.
class TTopluStokDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TTopluStokColumn& c = TopluStokColumns().at(index.column());
        // The combo box stays editable, so a unit outside the offered names can be typed, up to
        // the column's length.
        if (QLatin1String(c.field) == QLatin1String("BIRIMADI")) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->addItems(TopluStokBirimler());
            box->lineEdit()->setMaxLength(c.maxLength);
            return box;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a text column whose editor is a line edit gets the limit; a number column keeps the
        // default editor unchanged.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && c.kind == TTopluStokColumn::Text)
            line->setMaxLength(c.maxLength);
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// The slash puts the value "header" in the group TOPLUSTOKGRID. formShow reads this key and
// SaveGrid writes it, and SaveGrid removes that same group by name, so the two names must stay in
// step.
QString gridKey()
{
    return QStringLiteral("TOPLUSTOKGRID/header");
}

} // namespace

// `dm` is dereferenced at once and must not be null; it and `settings` are kept, not owned, and
// must outlive the window. The rows get a flag that is true for the driver name "FB" in any letter
// case. No work table is touched here; that waits for the first show.
TtopluStokFrm::TtopluStokFrm(TvzUniversalDataMod* dm, TBaseReaderWriter& settings, QWidget* owner)
    : QDialog(owner)
    , FDM(dm)
    , FSettings(settings)
    , FRows(std::make_unique<TTopluStok>(*dm, dm->DriverName().compare(QLatin1String("FB"), Qt::CaseInsensitive) == 0))
{
    setWindowTitle(QStringLiteral("Toplu Stok Girişi"));
    setObjectName(QStringLiteral("topluStokFrm"));
    // Maximised when shown; where nothing maximises it (a till without a window manager) it keeps this size.
    resize(SizeOnScreen(this, QSize(1200, 700)));

    auto edit = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    stokKodu = edit("stokKodu", QStringLiteral("STOK"));
    barkod = edit("barkod", QStringLiteral("9"));
    barkodTipi = new QComboBox(this);
    barkodTipi->setObjectName(QStringLiteral("barkodTipi"));
    // The order matters: ReadControls takes index 1 as EAN 13 and anything else as EAN 8.
    barkodTipi->addItems({ QStringLiteral("EAN 8"), QStringLiteral("EAN 13") });
    anaGrup = edit("anaGrup", QString());
    anaGrup->setMaxLength(50);
    ozelKod = edit("ozelKod", QString());
    ozelKod->setMaxLength(64);
    kdv = edit("kdv", QStringLiteral("10"));
    dahil = new QCheckBox(QStringLiteral("Dahil"), this);
    stokKoduBarkod = new QCheckBox(QStringLiteral("Stok Kodu = Barkod"), this);
    etiketDizayn = edit("etiketDizayn", QString());
    etiketDizayn->setReadOnly(true);
    auto* dizaynBtn = new QPushButton(QStringLiteral("..."), this);
    // Push buttons in a dialog are auto-default, so without this Enter in an entry field could
    // open the file dialog.
    dizaynBtn->setAutoDefault(false);
    connect(dizaynBtn, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Etiket Dizayn"), etiketDizayn->text(),
            QStringLiteral("Dizayn Dosyaları (*.fr3);;Tüm Dosyalar (*)"));
        // A cancelled file dialog answers an empty name, and the earlier design stays.
        if (!file.isEmpty())
            etiketDizayn->setText(file);
    });
    etiketYazici = new QComboBox(this);
    etiketYazici->setObjectName(QStringLiteral("etiketYazici"));

    auto* top = new QGridLayout;
    int col = 0;
    // A caption keeps room above its capitals, or the dots of "Özel Kod" are cut off.
    auto captionLabel = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setMinimumHeight(label->fontMetrics().height() + label->fontMetrics().descent());
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        return label;
    };
    // Puts one field in the next column: caption in row 0, control in row 1, an optional note in
    // row 2. It moves `col` on afterwards, so the column just filled is `col - 1`.
    auto pair = [&](const QString& text, QWidget* w, const QString& after = QString()) {
        top->addWidget(captionLabel(text), 0, col);
        top->addWidget(w, 1, col);
        if (!after.isEmpty())
            top->addWidget(new QLabel(after, this), 2, col);
        ++col;
    };
    pair(QStringLiteral("Stok Kodu"), stokKodu, QStringLiteral("ile başlar"));
    pair(QStringLiteral("Barkod"), barkod, QStringLiteral("ile başlar"));
    pair(QStringLiteral("Barkod Tipi"), barkodTipi);
    pair(QStringLiteral("Ana Grup"), anaGrup);
    pair(QStringLiteral("Özel Kod"), ozelKod);
    pair(QStringLiteral("KDV %"), kdv);
    // Six fields have been placed, so `col` is 6 here: "Dahil" goes under the KDV field in column
    // 5, and the next check box takes column 6 itself.
    top->addWidget(dahil, 2, col - 1);
    top->addWidget(stokKoduBarkod, 1, col++);
    auto* designRow = new QHBoxLayout;
    designRow->addWidget(etiketDizayn, 1);
    designRow->addWidget(dizaynBtn);
    top->addWidget(captionLabel(QStringLiteral("Etiket Dizayn")), 0, col);
    top->addLayout(designRow, 1, col++);
    pair(QStringLiteral("Etiket Yazıcı"), etiketYazici);

    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    FModel = new TTopluStokModel(
        *FRows, [this](const QString& text) { message(text); }, this);
    grid->setModel(FModel);
    ShowNoDataText(grid);
    grid->setItemDelegate(new TTopluStokDelegate(grid));
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The filter sees the grid's key presses before the grid does, which lets Down and Insert
    // append a row.
    grid->installEventFilter(this);
    grid->horizontalHeader()->setSectionsMovable(true);
    // A generated EAN-13 barcode and a stock code with its number are shown whole; a saved layout wins.
    const QFontMetrics metrics = grid->fontMetrics();
    for (int c = 0; c < TopluStokColumns().size(); ++c) {
        const QLatin1String field(TopluStokColumns().at(c).field);
        if (field == QLatin1String("BARKOD") || field == QLatin1String("STOKKODU"))
            grid->setColumnWidth(
                c, metrics.horizontalAdvance(QStringLiteral("9000000000000")) + 4 * metrics.averageCharWidth());
        else if (field == QLatin1String("CINSI"))
            grid->setColumnWidth(c, 2 * grid->horizontalHeader()->defaultSectionSize());
    }
    grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);

    // Each button runs its step inside guarded, so a step may throw. Without auto-default, Enter
    // in a field does not press one of them.
    auto button = [this](const char* name, const QString& caption, std::function<void()> step) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumHeight(44);
        connect(b, &QPushButton::clicked, this, [this, step] { guarded(step); });
        return b;
    };
    barkodUretBtn = button("barkodUretBtn", QStringLiteral("Barkod Üret"), [this] { BarkodUret(); });
    teraziBtn = button("teraziBtn", QStringLiteral("Terazi Barkodu Üret"), [this] { TeraziBarkoduUret(); });
    etiketYazBtn = button("etiketYazBtn", QStringLiteral("Etiket Yaz"), [this] {
        // Masking first ignores other modifiers such as the keypad flag. All three keys must be
        // down: Ctrl+Shift alone still prints.
        const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
        EtiketYaz((QApplication::keyboardModifiers() & all) == all);
    });
    kaydetBtn = button("kaydetBtn", QStringLiteral("KAYDET"), [this] {
        // The window closes only after a complete save; after a failed one it stays open with the
        // rows as they are.
        if (Kaydet())
            accept();
    });
    kaydetBtn->setShortcut(Qt::Key_F2);
    kapatBtn = button("kapatBtn", QStringLiteral("KAPAT"), [this] { reject(); });
    stokBulBtn = button("stokBulBtn", QStringLiteral("STOK BUL"), [this] { StokBul(); });

    // The action must be added to the window itself, since it sits in no menu or toolbar and its
    // shortcut would otherwise not fire.
    auto action = [this](const QString& caption, const QKeySequence& keys, std::function<void()> step) {
        auto* a = new QAction(caption, this);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, step] { guarded(step); });
        addAction(a);
        return a;
    };
    action(QStringLiteral("Yapıştır"), QKeySequence(Qt::CTRL | Qt::Key_W),
        [this] { Yapistir(QApplication::clipboard()->text()); });
    action(QStringLiteral("Grid Düznle"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G), [this] {
        QMenu menu(this);
        for (int c = 0; c < FModel->columnCount(); ++c) {
            QAction* a = menu.addAction(FModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            a->setCheckable(true);
            a->setChecked(!grid->isColumnHidden(c));
            // Connected after the check mark is set, so building the menu hides or shows nothing;
            // only the user's toggle does. A column hidden here is also left out of the fields a
            // paste fills.
            connect(a, &QAction::toggled, this, [this, c](bool on) { grid->setColumnHidden(c, !on); });
        }
        menu.exec(grid->mapToGlobal(QPoint(0, 0)));
    });
    action(QStringLiteral("Save Grid"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), [this] { SaveGrid(); });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { stokBulBtn, barkodUretBtn, teraziBtn, etiketYazBtn })
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(kaydetBtn);
    buttons->addWidget(kapatBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
}

TtopluStokFrm::~TtopluStokFrm()
{
    // The grid's model refers to the rows, which go before Qt frees its children, and hiding a shown window makes
    // an open cell editor commit: the edit is dropped unwritten (no look-up, no message on the way out) and the
    // grid lets go of the model before the rows go.
    grid->closePersistentEditor(grid->currentIndex());
    grid->setModel(nullptr);
    // A window that was never shown has made no tables, so there is nothing to drop.
    if (FTablesMade)
        FRows->DropWorkTables();
}

// Show events come again when the window is hidden and shown or restored. The flag limits the
// setup to the first one, and it is set before formShow so that a failed setup is not repeated.
void TtopluStokFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    guarded([this] { formShow(); });
}

// Runs after the constructor because the saved header layout can only be applied once the grid has
// its model and columns. An exception skips the steps below it and is reported by guarded.
void TtopluStokFrm::formShow()
{
    QSettings layout(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VESKORA"), QStringLiteral("TERVO"));
    // With no saved layout the byte array is empty, restoreState refuses it and the constructor's
    // widths remain.
    grid->horizontalHeader()->restoreState(layout.value(gridKey()).toByteArray());
    anaGrup->setText(
        FSettings.ReadString(QStringLiteral("TERVOGENEL"), QStringLiteral("FILTREDEGER"), QStringLiteral("TERVO")));
    FRows->DefaultBarkodPrefix
        = FSettings.ReadString(QStringLiteral("GENEL"), QStringLiteral("BARKODONBASLIK"), QStringLiteral("9"));
    // Set before the call, not after: if creating the tables fails halfway, the destructor still
    // drops those already made.
    FTablesMade = true;
    FRows->CreateWorkTables();
    LoadLabelChoice(FSettings, etiketDizayn, etiketYazici);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Common wrapper of the buttons, the shortcuts, the first show and the new-row keys. The refresh
// follows a failed step too, because the step may have changed some rows before it stopped.
void TtopluStokFrm::guarded(const std::function<void()>& step)
{
    RunGuarded(ErrorBox, step);
    RefreshGrid();
}

// Used for refused cell edits, paste remarks and label messages. A set Message callback replaces
// the modal box.
void TtopluStokFrm::message(const QString& text)
{
    if (Message)
        Message(text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

// Copies all entry fields into the rows object, which does not see the controls itself. A step
// that depends on them calls this first, or it would work with the values of the previous copy.
// The KDV entry is passed on as text, unchecked here.
void TtopluStokFrm::ReadControls()
{
    TTopluStok& r = *FRows;
    r.StokPrefix = stokKodu->text();
    r.BarkodPrefix = barkod->text();
    r.Ean13 = barkodTipi->currentIndex() == 1;
    r.AnaGrup = anaGrup->text();
    r.OzelKod = ozelKod->text();
    r.Kdv = kdv->text();
    r.KdvDahil = dahil->isChecked();
    r.StokKoduBarkod = stokKoduBarkod->isChecked();
}

// Resets the grid and returns to the same cell, limited to the last row: with row 7 current and 5
// rows left, row 4 is chosen. With no rows the limit is -1, which gives an invalid index and no
// current cell.
void TtopluStokFrm::RefreshGrid()
{
    const QModelIndex current = grid->currentIndex();
    FModel->reload();
    if (current.isValid())
        grid->setCurrentIndex(FModel->index(std::min(current.row(), FModel->rowCount() - 1), current.column()));
}

bool TtopluStokFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // An empty grid counts as being on the last row: the current row is -1 and so is
        // rowCount() - 1, so Down adds the first row. With 3 rows, Down appends only from row 2;
        // Insert appends from anywhere.
        const bool last = grid->currentIndex().row() >= FModel->rowCount() - 1;
        if ((key->key() == Qt::Key_Down && last) || (key->key() == Qt::Key_Insert)) {
            guarded([this] { NewRow(); });
            // Must follow guarded, whose refresh returns to the old cell. The key is then
            // swallowed, so the grid does not also move on it.
            grid->setCurrentIndex(FModel->index(FModel->rowCount() - 1, 0));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TtopluStokFrm::NewRow()
{
    ReadControls();
    FRows->AppendRow();
}

void TtopluStokFrm::BarkodUret()
{
    ReadControls();
    FRows->GenerateBarcodes();
    // Refreshed here although guarded does it again: the jump to the first row has to come after a
    // reset, and the later refresh keeps that row.
    RefreshGrid();
    grid->setCurrentIndex(FModel->index(0, 0));
}

// Leaves the grid as it is; the button's guarded call refreshes it, while a direct caller has to
// call RefreshGrid.
void TtopluStokFrm::TeraziBarkoduUret()
{
    ReadControls();
    FRows->GenerateScaleBarcodes();
}

// Lists the field names as the user sees the columns, left to right without hidden ones, so pasted
// cells follow the screen. With columns A, B, C, where C was dragged to the front and A is hidden,
// the answer is C, B.
QStringList TtopluStokFrm::visibleColumns() const
{
    QStringList out;
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            out << QLatin1String(TopluStokColumns().at(logical).field);
    }
    return out;
}

// An empty clipboard changes nothing. Otherwise the paste runs to its end first, and its remarks
// are then shown one after another.
void TtopluStokFrm::Yapistir(const QString& clipboard)
{
    if (clipboard.isEmpty())
        return;
    ReadControls();
    for (const QString& m : FRows->Paste(clipboard, visibleColumns()))
        message(m);
}

// Success means SaveRows came back without throwing. An Error is shown here under its own headline
// and turned into false; another kind of exception passes on to the caller.
bool TtopluStokFrm::Kaydet()
{
    ReadControls();
    try {
        FRows->SaveRows();
        return true;
    } catch (const Error& e) {
        ShowErrorBox(ErrorBox, QStringLiteral("Kaydedilemedi"), e.Message());
    }
    return false;
}

// The design and printer are remembered even when the save fails. Labels are made only after a
// successful save, and the label table is filled through the callback given to PrintLabels.
void TtopluStokFrm::EtiketYaz(bool preview)
{
    SaveLabelChoice(FSettings, etiketDizayn, etiketYazici);
    if (!Kaydet())
        return;
    TLabelPrintHooks hooks;
    hooks.ErrorBox = [this](const QString& headline, const QString& text) { ShowErrorBox(ErrorBox, headline, text); };
    hooks.Message = [this](const QString& text) { message(text); };
    // A preview that was asked for but has no Preview callback falls back to Output, which may be
    // unset as well.
    hooks.Output = preview && Preview ? Preview : Output;
    PrintLabels(
        *FDM->report, *FDM, etiketDizayn->text(), etiketYazici->currentText(), [this] { FRows->FillLabelTable(); },
        hooks);
}

// Picks a stock item and appends it as a new row. A cancelled pick or an item without a code
// returns before AppendRow, so no blank row is left behind.
void TtopluStokFrm::StokBul()
{
    int unit = -1;
    int stock = -1;
    if (PickStock) {
        if (!PickStock(unit, stock))
            return;
    } else {
        QVariant key = -1;
        QVariant second = -1;
        if (!ShowSelectForm(this, FDM, FDM->CreateStoklarSQL(QString()), QStringLiteral("Stok Seçin"),
                QStringLiteral("STOKKODU;CINSI;DEPO;BIRIMADI;FIYATI"),
                QStringLiteral("Stok Kodu;Ürün Cinsi;Depo Mik.;Birim Adı;Fiyatı"), QStringLiteral("BIRIMKARTNO"), key,
                second, slStok, &FSettings, ErrorBox))
            return;
        unit = key.toInt();
        stock = second.toInt();
    }
    // The pick may name only the unit. Item keys start at 1, so a lower one, such as the initial
    // -1, means the item has to be found from its unit.
    if (stock < 1)
        stock = FDM->FindStokKartNo(unit);
    const TSqlRows found
        = ReadRows(*FDM, QStringLiteral("SELECT STOKKODU FROM TBLSTOKLAR WHERE KARTNO = ") + QString::number(stock));
    const QString code = found.value(0, QStringLiteral("STOKKODU")).toString();
    if (code.isEmpty())
        return;
    ReadControls();
    const int row = FRows->AppendRow();
    // The code goes straight into the row, not through SetValue; FillRowFromStock then completes
    // the row from the stock card, so the code must be there first.
    FRows->Rows[row].insert(QStringLiteral("STOKKODU"), code);
    FRows->FillRowFromStock(row, true);
}

// Stores column order, widths and hidden columns. The QSettings arguments must match those in
// formShow, or the layout is written to one place and read from another. Removing the group first
// leaves no older values in it.
void TtopluStokFrm::SaveGrid()
{
    QSettings layout(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VESKORA"), QStringLiteral("TERVO"));
    layout.remove(QStringLiteral("TOPLUSTOKGRID"));
    layout.setValue(gridKey(), grid->horizontalHeader()->saveState());
}

// The error box is set before exec, because the first show already reads settings and creates
// tables and may have a failure to report. Without an owner the active window is used. The
// dialog's result is not passed on.
void ShowTopluStok(QWidget* owner, TvzUniversalDataMod* dm, const TErrorBox& errorBox, TBaseReaderWriter* settings)
{
    TtopluStokFrm form(dm, SettingsOrApp(settings), owner ? owner : QApplication::activeWindow());
    form.ErrorBox = errorBox;
    form.exec();
}

} // namespace vz

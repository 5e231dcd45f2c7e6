/*
 * Builds the settings window from the key table, fills its controls on first show and writes them
 * back on "Kaydet". The table drives both directions: buildControl makes a widget named after the
 * key, and LoadSettings and SaveSettings find it by that name and cast it according to the key's
 * kind, so these three switches must agree. showEvent reads the settings before openLists queries
 * the database, because the look-up lists keep the ids already selected. Command buttons, the
 * quick menu and the grid layout have their own buttons and are stored apart from "Kaydet". The
 * data update hides the window behind a panel while TUpdater copies from the remote module, and
 * UpdaterFinish brings the window back after success or failure.
 */
#include "pos/dialogs/TayarlarForm.h"

#include "backoffice/Updater.h"
#include "backoffice/VeskoraDataMod.h"
#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "pos/dialogs/AdminPassForm.h"
#include "pos/dialogs/ComPortSettingsFrm.h"
#include "pos/dialogs/GridStyleEditor.h"
#include "pos/dialogs/SelectForm.h"
#include "pos/dialogs/SettingsKeys.h"
#include "pos/rules/AdminLogin.h"
#include "widgets/GridStyles.h"
#include "widgets/VZTaskDialog.h"
#include "widgets/WrappingTabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

namespace vz {

namespace {

// This key decides which print button is visible; the signal connection in buildPages and
// YaziciChanged must name the same control, so both use these constants.
const QString kYaziciSection = QStringLiteral("TERVOGENEL");
const QString kYaziciKey = QStringLiteral("YAZICI");

// Shortcut keys and the command buttons' hot keys both go through here, so they are stored in the
// one format that TextToShortCut reads back.
QString keySequenceText(const QKeySequenceEdit* edit)
{
    return ShortCutToText(edit->keySequence());
}

// What a look-up list shows of a row: the columns the module's statement has of these.
QString lookupText(TLookup lookup, db::Query& q)
{
    // The order given here is the order shown. TLookup::None leaves the list empty and so gives an
    // empty text.
    QStringList fields;
    switch (lookup) {
    case TLookup::Depo:
        fields = { QStringLiteral("DEPOKODU"), QStringLiteral("DEPOADI"), QStringLiteral("ACIKLAMA") };
        break;
    case TLookup::Personel:
        fields = { QStringLiteral("ADSOYAD") };
        break;
    case TLookup::Banka:
        fields = { QStringLiteral("ADI") };
        break;
    case TLookup::Kasa:
        fields = { QStringLiteral("KASAADI") };
        break;
    case TLookup::Cari:
        fields = { QStringLiteral("FIRMAADI") };
        break;
    case TLookup::None:
        break;
    }
    QStringList parts;
    // FindField lets a statement lack a column: a depot row with DEPOKODU "01", DEPOADI "Merkez"
    // and no ACIKLAMA reads "01 - Merkez". A column that exists but is empty still adds its
    // separator.
    for (const QString& f : fields)
        if (const auto field = q.FindField(f))
            parts << field->AsString();
    return parts.join(QStringLiteral(" - "));
}

// The column whose value is stored for an Id key. It must be present in the statement of that
// list, since openLists reads it with FieldByName for every row.
QString lookupKeyField(TLookup lookup)
{
    return lookup == TLookup::Personel || lookup == TLookup::Cari ? QStringLiteral("KARTNO") : QStringLiteral("IND");
}

// Selects the entry whose key is `id`; an id the list does not hold is shown as itself.
void selectId(QComboBox* box, int id)
{
    // The added entry carries the id as its data, so SaveSettings writes the same number back even
    // when no list could be opened or the row has gone from the table.
    int index = box->findData(id);
    if (index < 0) {
        box->addItem(QString::number(id), id);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

} // namespace

// The controls exist once the constructor returns, but they hold no settings yet: values are read
// at the first show, so SaveSettings called before that would write the controls' blank state.
TayarlarForm::TayarlarForm(TvzUniversalDataMod* dm, TBaseReaderWriter* settings, QWidget* parent, bool settingsOnly)
    : QDialog(parent)
    , FDM(dm)
    , FSettings(SettingsOrApp(settings))
    , FSettingsOnly(settingsOnly)
{
    setWindowTitle(QStringLiteral("KVR - Ayarlar"));
    resize(1000, 700);
    buildPages();
}

// Covers a remote connection that is still open when the window goes; after a finished or failed
// update UpdaterFinish has already closed it and cleared the module.
TayarlarForm::~TayarlarForm()
{
    if (FRemoteDM && FRemoteDM->conn)
        FRemoteDM->conn->Close();
}

// Makes the bare control for one key. The widget class chosen for a kind is a contract:
// LoadSettings, SaveSettings, openLists and buildPages use static_cast on it without a check, so a
// change here has to be made there too.
QWidget* TayarlarForm::buildControl(const TSettingsKey& key, QWidget* page)
{
    QWidget* control = nullptr;
    switch (key.Kind) {
    case TKeyKind::Text:
    case TKeyKind::Number:
    case TKeyKind::Password:
    case TKeyKind::Path: {
        auto* edit = new QLineEdit(page);
        if (key.Kind == TKeyKind::Password)
            edit->setEchoMode(QLineEdit::Password);
        control = edit;
        break;
    }
    case TKeyKind::Integer: {
        auto* spin = new QSpinBox(page);
        // The spin box clamps what it is given: a stored 150000 is shown as 100000, and that is
        // what saving writes. The lower bound lets -1 be kept.
        spin->setRange(-1, 100000);
        control = spin;
        break;
    }
    case TKeyKind::Flag:
    case TKeyKind::OneZero:
        control = new QCheckBox(key.Caption, page);
        break;
    case TKeyKind::Index:
    case TKeyKind::IndexPlus1:
    case TKeyKind::Name: {
        auto* box = new QComboBox(page);
        box->addItems(key.Entries);
        control = box;
        break;
    }
    // Starts empty. LoadSettings puts the stored id in as a plain number, and openLists later
    // replaces it with the named rows.
    case TKeyKind::Id:
        control = new QComboBox(page);
        break;
    case TKeyKind::Shortcut:
        control = new QKeySequenceEdit(page);
        break;
    case TKeyKind::Printer: {
        auto* box = new QComboBox(page);
        box->addItems(QPrinterInfo::availablePrinterNames());
        control = box;
        break;
    }
    }
    // The name is the sole link between a key and its widget, so section and key together must be
    // unique in the table; with a duplicate, findChild would return one of the two for both.
    control->setObjectName(key.ControlName());
    return control;
}

// Creates the pages first, then one row per key, and last the extra buttons and editors, so these
// stand below the keys of their page. The Control() look-up for the printer kind also depends on
// the key rows being there already.
void TayarlarForm::buildPages()
{
    auto* layout = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(pages, 1);
    // Looked up by the exact title, including the blanks in " Ürünler Listesi ". A key whose Page
    // is not in SettingsPages() would get a null form here, and the next line would dereference
    // it.
    QHash<QString, QFormLayout*> forms;
    for (const QString& title : SettingsPages()) {
        auto* scroll = new QScrollArea(pages);
        scroll->setWidgetResizable(true);
        auto* page = new QWidget(scroll);
        page->setObjectName(title.trimmed());
        scroll->setWidget(page);
        // Giving the layout its page as parent is what makes form->parentWidget() return the page
        // further down.
        forms.insert(title, new QFormLayout(page));
        pages->addTab(scroll, title);
    }
    pageTabs = new TWrappingTabs(pages, this);
    pageTabs->setObjectName(QStringLiteral("pageTabs"));
    layout->insertWidget(0, pageTabs);
    for (const TSettingsKey& key : SettingsWindowKeys()) {
        QFormLayout* form = forms.value(key.Page);
        QWidget* page = form->parentWidget();
        QWidget* control = buildControl(key, page);
        // A check box carries its caption itself, so its row has no separate label.
        if (key.Kind == TKeyKind::Flag || key.Kind == TKeyKind::OneZero) {
            form->addRow(control);
            continue;
        }
        if (key.Kind == TKeyKind::Path) {
            auto* edit = static_cast<QLineEdit*>(control);
            auto* row = new QHBoxLayout;
            row->addWidget(edit, 1);
            auto* choose = new QPushButton(QStringLiteral("..."), page);
            row->addWidget(choose);
            // Report files are the default for a path; the two keys tested below differ. The text
            // uses the "name|pattern" pairs that chooseFile splits.
            QString filter = QStringLiteral("Rapor Dosyaları|*.fr3|Tüm Dosyalar|*.*");
            QString suffix = QStringLiteral("fr3");
            if (key.Key == QLatin1String("BATFILENAME")) {
                filter = QStringLiteral("BAT Dosyaları|*.bat|Tüm Dosyalar|*.*");
                suffix = QStringLiteral("bat");
            } else if (key.Key == QLatin1String("HATASESDOSYASI")) {
                // With an empty filter chooseFile sets no name filters, and with an empty suffix
                // no extension is appended. The read-only field can be changed by the user through
                // the chooser alone.
                filter.clear();
                suffix.clear();
                edit->setReadOnly(true);
            }
            // filter and suffix are captured by value because they are locals of this loop pass
            // and the click comes long after.
            connect(choose, &QPushButton::clicked, this,
                [this, edit, filter, suffix] { chooseFile(edit, filter, suffix); });
            form->addRow(key.Caption, row);
            continue;
        }
        form->addRow(key.Caption, control);
    }

    // "Yazdırma Ayarları": "Rapor Dizayn" and, at the same place, "COM Port Ayarları".
    QFormLayout* yazdir = forms.value(QStringLiteral("Yazdırma Ayarları"));
    QWidget* yazdirPage = yazdir->parentWidget();
    RaporDizaynBtn = new QPushButton(QStringLiteral("Rapor Dizayn"), yazdirPage);
    RaporDizaynBtn->setObjectName(QStringLiteral("RaporDizaynBtn"));
    ComPortBtn = new QPushButton(QStringLiteral("COM Port Ayarları"), yazdirPage);
    ComPortBtn->setObjectName(QStringLiteral("ComPortBtn"));
    auto* printButtons = new QHBoxLayout;
    printButtons->addWidget(RaporDizaynBtn);
    printButtons->addWidget(ComPortBtn);
    printButtons->addStretch(1);
    yazdir->addRow(printButtons);
    // DesignReport is tested at the click, not here, since it can be assigned after the window is
    // built.
    connect(RaporDizaynBtn, &QPushButton::clicked, this, [this] {
        if (DesignReport)
            guarded(DesignReport);
    });
    connect(ComPortBtn, &QPushButton::clicked, this, [this] {
        TcomPortSettingsFrm form(&FSettings, this);
        form.exec();
    });
    // currentIndexChanged is overloaded in Qt 5, hence the explicit choice. Control() returns null
    // for a key missing from the table, so TERVOGENEL/YAZICI must stay there with a kind that uses
    // a drop-down list.
    connect(static_cast<QComboBox*>(Control(kYaziciSection, kYaziciKey)),
        QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { YaziciChanged(); });

    // "Panel / Düğmeler": the command-button editor.
    QFormLayout* panel = forms.value(QStringLiteral("Panel / Düğmeler"));
    QWidget* panelPage = panel->parentWidget();
    buttonList = new QListWidget(panelPage);
    buttonList->setObjectName(QStringLiteral("buttonList"));
    // The rows keep the order of CommandButtonEntries, so a row number is at the same time the
    // entry number that LoadButton and SaveButton pass on.
    for (const auto& entry : CommandButtonEntries())
        buttonList->addItem(entry.second);
    btnVisible = new QCheckBox(QStringLiteral("Gözükür"), panelPage);
    btnWidth = new QSpinBox(panelPage);
    btnWidth->setRange(0, 2000);
    btnCaption = new QLineEdit(panelPage);
    btnFont = new QSpinBox(panelPage);
    btnFont->setRange(1, 200);
    btnHotKey = new QKeySequenceEdit(panelPage);
    btnAlign = new QComboBox(panelPage);
    btnAlign->addItems({ QStringLiteral("İşlemler Menüsünde"), QStringLiteral("2. Grup Menüsünde") });
    btnSiraNo = new QSpinBox(panelPage);
    btnSiraNo->setRange(1, 100);
    btnKaydet = new QPushButton(QStringLiteral("Kaydet"), panelPage);
    btnKaydet->setObjectName(QStringLiteral("btnKaydet"));
    auto* editor = new QFormLayout;
    editor->addRow(btnVisible);
    editor->addRow(QStringLiteral("Boyut"), btnWidth);
    editor->addRow(QStringLiteral("Başlık"), btnCaption);
    editor->addRow(QStringLiteral("Font Boyutu"), btnFont);
    editor->addRow(QStringLiteral("Kısa Yol"), btnHotKey);
    editor->addRow(QStringLiteral("Yer"), btnAlign);
    editor->addRow(QStringLiteral("Sira No"), btnSiraNo);
    editor->addRow(btnKaydet);
    auto* buttonsRow = new QHBoxLayout;
    buttonsRow->addWidget(buttonList);
    buttonsRow->addLayout(editor, 1);
    panel->addRow(buttonsRow);
    // The row is -1 when nothing is current; there is no entry to load then. Moving to another row
    // overwrites the editor, so edits not stored with this page's own "Kaydet" are dropped.
    connect(buttonList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            LoadButton(row);
    });
    // Stores the shown command button at once, independently of the window's "Kaydet"; "İptal"
    // does not take it back.
    connect(btnKaydet, &QPushButton::clicked, this, [this] { guarded([this] { SaveButton(); }); });

    // "Hızlı Erişim": the quick menu.
    QFormLayout* hizli = forms.value(QStringLiteral("Hızlı Erişim"));
    QWidget* hizliPage = hizli->parentWidget();
    // The four columns match the order in which RefreshHizliMenu appends its items. Column 0 also
    // carries the row's ID as user data, and HizliMenuSil reads the item name from column 1.
    hizliMenuModel = new QStandardItemModel(0, 4, this);
    hizliMenuModel->setHorizontalHeaderLabels(
        { QStringLiteral("Stok Kodu"), QStringLiteral("Cinsi"), QStringLiteral("Birim"), QStringLiteral("Fiyatı") });
    hizliMenuView = new QTableView(hizliPage);
    hizliMenuView->setObjectName(QStringLiteral("hizliMenuView"));
    hizliMenuView->setModel(hizliMenuModel);
    hizliMenuView->setSelectionBehavior(QAbstractItemView::SelectRows);
    hizliMenuView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hizliMenuView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    hizliMenuView->setMinimumHeight(360);
    EkleBtn = new QPushButton(QStringLiteral("Ekle"), hizliPage);
    EkleBtn->setObjectName(QStringLiteral("EkleBtn"));
    SilBtn = new QPushButton(QStringLiteral("Sil"), hizliPage);
    SilBtn->setObjectName(QStringLiteral("SilBtn"));
    auto* hizliButtons = new QHBoxLayout;
    hizliButtons->addWidget(EkleBtn);
    hizliButtons->addWidget(SilBtn);
    hizliButtons->addStretch(1);
    hizli->addRow(hizliMenuView);
    hizli->addRow(hizliButtons);
    // Adding and deleting change the database table immediately, not when the window is saved.
    connect(EkleBtn, &QPushButton::clicked, this, [this] { guarded([this] { HizliMenuEkle(); }); });
    connect(SilBtn, &QPushButton::clicked, this, [this] { guarded([this] { HizliMenuSil(); }); });

    // " Ürünler Listesi ": the looks and the layout of the till's product grid.
    QFormLayout* urunler = forms.value(QStringLiteral(" Ürünler Listesi "));
    StilDuzenleBtn = new QPushButton(QStringLiteral("Stil Düzenle"), urunler->parentWidget());
    StilDuzenleBtn->setObjectName(QStringLiteral("StilDuzenleBtn"));
    DuzenSaklaBtn = new QPushButton(QStringLiteral("Düzen Sakla"), urunler->parentWidget());
    DuzenSaklaBtn->setObjectName(QStringLiteral("DuzenSaklaBtn"));
    auto* gridButtons = new QHBoxLayout;
    for (QPushButton* b : { StilDuzenleBtn, DuzenSaklaBtn }) {
        b->setMinimumSize(160, 44);
        b->setAutoDefault(false);
        gridButtons->addWidget(b);
    }
    gridButtons->addStretch(1);
    urunler->addRow(gridButtons);
    connect(StilDuzenleBtn, &QPushButton::clicked, this, [this] { guarded([this] { StilDuzenle(); }); });
    connect(DuzenSaklaBtn, &QPushButton::clicked, this, [this] { guarded([this] { DuzenSakla(); }); });

    // "Uzak Sunucu": the data update.
    QFormLayout* uzak = forms.value(QStringLiteral("Uzak Sunucu"));
    GuncelleBtn = new QPushButton(QStringLiteral("Güncelle"), uzak->parentWidget());
    GuncelleBtn->setObjectName(QStringLiteral("GuncelleBtn"));
    uzak->addRow(GuncelleBtn);
    // Not wrapped in guarded: Guncelle catches the copy's errors itself, as it has to restore the
    // window before it shows them.
    connect(GuncelleBtn, &QPushButton::clicked, this, [this] { Guncelle(); });

    KaydetBtn = new QPushButton(QStringLiteral("Kaydet"), this);
    KaydetBtn->setObjectName(QStringLiteral("KaydetBtn"));
    IptalBtn = new QPushButton(QStringLiteral("İptal"), this);
    IptalBtn->setObjectName(QStringLiteral("IptalBtn"));
    for (QPushButton* b : { KaydetBtn, IptalBtn }) {
        // Push buttons in a QDialog are auto-default by default; without this, Enter in a field
        // could press "Kaydet" or "İptal".
        b->setAutoDefault(false);
        b->setMinimumSize(160, 44);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(KaydetBtn);
    bottom->addWidget(IptalBtn);
    layout->addLayout(bottom);
    connect(KaydetBtn, &QPushButton::clicked, this, [this] {
        // guarded swallows the exception after showing it, so the flag is the way to learn that
        // SaveSettings ran to its end. After a refused value or a failed write the window stays
        // open.
        bool saved = false;
        guarded([&] {
            SaveSettings();
            saved = true;
        });
        if (saved)
            accept();
    });
    connect(IptalBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns null for a key that is not in the table, and also before buildPages has made the
// control.
QWidget* TayarlarForm::Control(const QString& section, const QString& key) const
{
    const TSettingsKey* k = FindSettingsKey(section, key);
    return k ? findChild<QWidget*>(k->ControlName()) : nullptr;
}

// Loads on the first show and not again. UpdaterFinish calls show() after a data update, and the
// FShown test keeps that from overwriting values typed but not yet saved.
void TayarlarForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    pages->setCurrentIndex(0);
    // This step and openLists are guarded separately, so an error while reading the settings does
    // not keep the database lists from being opened, and a database error leaves the loaded values
    // in place.
    guarded([this] { LoadSettings(); });
    // Selecting row 0 emits currentRowChanged, which fills the editor through LoadButton.
    if (buttonList->currentRow() < 0)
        buttonList->setCurrentRow(0);
    guarded([this] { openLists(); });
    // The report buttons' page is not shown in the settings-only mode; its buttons are not part of this build.
    pages->setTabVisible(SettingsPages().indexOf(QStringLiteral("Raporlar")), !FSettingsOnly);
    pageTabs->Sync();
}

// Fills each control from the settings, with the table's default for a missing key. Values a
// control cannot show become "nothing selected" or are clamped, and a later save writes that
// state.
void TayarlarForm::LoadSettings()
{
    TBaseReaderWriter& s = FSettings;
    for (const TSettingsKey& key : SettingsWindowKeys()) {
        QWidget* control = findChild<QWidget*>(key.ControlName());
        switch (key.Kind) {
        case TKeyKind::Text:
        case TKeyKind::Number:
        case TKeyKind::Password:
        case TKeyKind::Path:
            static_cast<QLineEdit*>(control)->setText(s.ReadString(key.Section, key.Key, key.Default));
            break;
        case TKeyKind::Integer:
            static_cast<QSpinBox*>(control)->setValue(s.ReadInteger(key.Section, key.Key, key.Default.toInt()));
            break;
        case TKeyKind::Flag:
            static_cast<QCheckBox*>(control)->setChecked(
                s.ReadBool(key.Section, key.Key, key.Default == QLatin1String("1")));
            break;
        case TKeyKind::OneZero:
            // Exactly 1 checks the box; a stored 2 shows as unchecked and is saved as 0.
            static_cast<QCheckBox*>(control)->setChecked(s.ReadInteger(key.Section, key.Key, key.Default.toInt()) == 1);
            break;
        case TKeyKind::Index:
        case TKeyKind::IndexPlus1: {
            auto* box = static_cast<QComboBox*>(control);
            int index = s.ReadInteger(key.Section, key.Key, key.Default.toInt());
            // Turns the stored number into a position: 3 selects the third entry, position 2, and
            // 0 becomes -1, no selection. SaveSettings adds the one back.
            if (key.Kind == TKeyKind::IndexPlus1)
                --index;
            // A position outside the list selects nothing: with 3 entries, 5 becomes -1. The next
            // save then stores -1 for Index or 0 for IndexPlus1.
            box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
            break;
        }
        case TKeyKind::Name: {
            auto* box = static_cast<QComboBox*>(control);
            // MatchFixedString alone ignores case; the second flag makes the comparison exact. A
            // name not in the list gives -1, which is saved as an empty text.
            box->setCurrentIndex(box->findText(
                s.ReadString(key.Section, key.Key, key.Default), Qt::MatchFixedString | Qt::MatchCaseSensitive));
            break;
        }
        case TKeyKind::Id:
            selectId(static_cast<QComboBox*>(control), s.ReadInteger(key.Section, key.Key, key.Default.toInt()));
            break;
        case TKeyKind::Shortcut:
            static_cast<QKeySequenceEdit*>(control)->setKeySequence(
                TextToShortCut(s.ReadString(key.Section, key.Key, QString())));
            break;
        case TKeyKind::Printer: {
            auto* box = static_cast<QComboBox*>(control);
            // The default printer stands in for a missing key. A stored name that is not among the
            // present printers selects nothing, and saving then writes an empty name.
            const QString name = s.ReadString(key.Section, key.Key, QPrinterInfo::defaultPrinterName());
            box->setCurrentIndex(
                name.isEmpty() ? -1 : box->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
            break;
        }
        }
    }
    // Called directly because the combo box signals a change of index only: if the loaded position
    // equals the one already set, the buttons' visibility would not be brought up to date.
    YaziciChanged();
}

// Hands over the till's grid objects, which this class does not delete. A null styles turns off
// StilDuzenle and SaveGridStyleSheets; a null header skips just the layout part of DuzenSakla.
void TayarlarForm::SetTillGrid(TGridStyleRepository* styles, QHeaderView* header, const QString& styleFile)
{
    FGridStyles = styles;
    FGridHeader = header;
    FStyleFile = styleFile;
}

// Edits a local copy of the sheet, so cancelling the editor leaves the repository untouched. An
// accepted edit goes into the repository here, but the style file is written by
// SaveGridStyleSheets, through "Düzen Sakla" or the window's "Kaydet". FreeCaption gets the index
// of the sheet being edited, or -1 when the result will be added as a new one.
void TayarlarForm::StilDuzenle()
{
    if (FSettingsOnly || !FGridStyles)
        return;
    TGridStyleSheet sheet;
    if (FGridStyles->InUse() > 0)
        sheet = FGridStyles->Sheet(FGridStyles->InUse());
    else
        sheet.Caption = QStringLiteral("Ürünler Listesi");
    const bool changed = EditStyleSheet ? EditStyleSheet(sheet) : ShowGridStyleEditor(this, sheet);
    if (!changed)
        return;
    // The till finds its sheet by the name: it must be there and be the only one.
    sheet.Caption = FGridStyles->FreeCaption(
        sheet.Caption, FGridStyles->InUse() > 0 ? FGridStyles->InUse() : -1, QStringLiteral("Ürünler Listesi"));
    // The program's own sheet stays as it is: its edited looks become a sheet of the shop's own.
    if (FGridStyles->InUse() > 0) {
        FGridStyles->SetSheet(FGridStyles->InUse(), sheet);
    } else {
        FGridStyles->SetInUse(FGridStyles->Add(sheet));
    }
}

// Does nothing when no sheet is in use, so the style file is left as it is in that case.
void TayarlarForm::SaveGridStyleSheets()
{
    if (FSettingsOnly || !FGridStyles || !FGridStyles->SheetInUse())
        return;
    FGridStyles->SaveToFile(FStyleFile, QStringLiteral("TervoMainForm"));
}

// The only place here that stores the column layout; the window's "Kaydet" writes the styles but
// not the layout. If the style file cannot be written, the exception ends the step before the
// layout is saved.
void TayarlarForm::DuzenSakla()
{
    if (FSettingsOnly)
        return;
    SaveGridStyleSheets();
    if (FGridHeader)
        SaveGridLayout(FGridHeader, QStringLiteral("GRID"));
}

void TayarlarForm::SaveSettings()
{
    // Every value is checked before the first is written: a refused entry changes nothing in the file,
    // and its page shows it to correct.
    for (const TSettingsKey& key : SettingsWindowKeys()) {
        // Only line edits hold free text that can be refused; for spin boxes, lists and check
        // boxes the cast gives null and the key is skipped.
        auto* edit = qobject_cast<QLineEdit*>(findChild<QWidget*>(key.ControlName()));
        if (!edit)
            continue;
        const QString problem = SettingsValueProblem(key, edit->text());
        if (problem.isEmpty())
            continue;
        // The tab widget knows the scroll areas, not the form pages inside them. The walk goes up
        // from the page through the scroll area's viewport until indexOf recognises a widget.
        for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget())
            if (pages->indexOf(w) >= 0) {
                pages->setCurrentWidget(w);
                break;
            }
        edit->setFocus();
        edit->selectAll();
        throw Error(problem);
    }
    // The keys are written also when the style file cannot be: its error is shown afterwards.
    std::exception_ptr styleError;
    // Any exception is caught and kept, not just std::exception, so that nothing thrown here can
    // stop the keys from being written.
    try {
        SaveGridStyleSheets();
    } catch (...) {
        styleError = std::current_exception();
    }
    TBaseReaderWriter& s = FSettings;
    for (const TSettingsKey& key : SettingsWindowKeys()) {
        QWidget* control = findChild<QWidget*>(key.ControlName());
        switch (key.Kind) {
        case TKeyKind::Number:
            // Surrounding blanks are dropped for numbers, while the text kinds below are stored
            // exactly as typed.
            s.WriteString(key.Section, key.Key, static_cast<QLineEdit*>(control)->text().trimmed());
            break;
        case TKeyKind::Text:
        case TKeyKind::Password:
        case TKeyKind::Path:
            s.WriteString(key.Section, key.Key, static_cast<QLineEdit*>(control)->text());
            break;
        case TKeyKind::Integer:
            s.WriteInteger(key.Section, key.Key, static_cast<QSpinBox*>(control)->value());
            break;
        case TKeyKind::Flag:
            s.WriteBool(key.Section, key.Key, static_cast<QCheckBox*>(control)->isChecked());
            break;
        case TKeyKind::OneZero:
            s.WriteInteger(key.Section, key.Key, static_cast<QCheckBox*>(control)->isChecked() ? 1 : 0);
            break;
        case TKeyKind::Index:
            s.WriteInteger(key.Section, key.Key, static_cast<QComboBox*>(control)->currentIndex());
            break;
        case TKeyKind::IndexPlus1:
            // The reverse of loading: position 2 is stored as 3, and no selection, -1, as 0.
            s.WriteInteger(key.Section, key.Key, static_cast<QComboBox*>(control)->currentIndex() + 1);
            break;
        case TKeyKind::Name:
        case TKeyKind::Printer: {
            auto* box = static_cast<QComboBox*>(control);
            // Without a selection an empty text is written, which loads again as no selection.
            s.WriteString(key.Section, key.Key, box->currentIndex() >= 0 ? box->currentText() : QString());
            break;
        }
        case TKeyKind::Id: {
            auto* box = static_cast<QComboBox*>(control);
            // The id comes from the entry's data, not its text, so it is right for a named row as
            // well as for a bare number. No selection is stored as 0.
            s.WriteInteger(key.Section, key.Key, box->currentIndex() >= 0 ? box->currentData().toInt() : 0);
            break;
        }
        case TKeyKind::Shortcut:
            s.WriteString(key.Section, key.Key, keySequenceText(static_cast<QKeySequenceEdit*>(control)));
            break;
        }
    }
    // By now all keys are written. The error still reaches guarded, so the window stays open and
    // shows it although the settings have been stored.
    if (styleError)
        std::rethrow_exception(styleError);
}

// Position 0 of the list offers the report designer, if one has been supplied, and position 2 the
// COM port settings. Other positions, including -1, hide both buttons.
void TayarlarForm::YaziciChanged()
{
    const int kind = static_cast<QComboBox*>(Control(kYaziciSection, kYaziciKey))->currentIndex();
    RaporDizaynBtn->setVisible(kind == 0 && DesignReport);
    ComPortBtn->setVisible(kind == 2);
}

// Replaces the bare ids in the look-up boxes with the rows of the database and then fills the
// quick menu. Without a data module the boxes keep their numbers, which still save correctly.
void TayarlarForm::openLists()
{
    if (!FDM)
        return;
    // The quick menu lists the items of the till's product filter at its price group; alone ("-r") the
    // module has not been given them by a till.
    const QString genel = QStringLiteral("TERVOGENEL");
    // Read from the stored settings, not from the controls: a filter or price group typed but not
    // saved does not affect the quick menu.
    FDM->FFilterFld = FSettings.ReadInteger(genel, QStringLiteral("FILTRE"), 0);
    FDM->FFilterFldValue = FSettings.ReadString(genel, QStringLiteral("FILTREDEGER"), QStringLiteral("TERVO"));
    FDM->FFiyatGrubu = FSettings.ReadInteger(genel, QStringLiteral("FIYATGRUBU"), 1);
    const QPair<TLookup, QString> lists[] = { { TLookup::Depo, FDM->SelectDepoSQL() },
        { TLookup::Personel, FDM->SelectPersonelSQL() }, { TLookup::Banka, FDM->SelectBankaSQL() },
        { TLookup::Kasa, FDM->SelectKasaSQL() }, { TLookup::Cari, FDM->SelectCariSQL(QString(), true) } };
    for (const auto& [lookup, sql] : lists) {
        // An empty statement leaves the boxes of that list as LoadSettings filled them.
        if (sql.isEmpty())
            continue;
        std::unique_ptr<db::Query> q = FDM->CreateQ();
        FDM->openQ(sql, q.get());
        for (const TSettingsKey& key : SettingsWindowKeys()) {
            if (key.Lookup != lookup)
                continue;
            auto* box = static_cast<QComboBox*>(findChild<QWidget*>(key.ControlName()));
            // The selection has to be taken before clear() discards it. With id 7 selected, the
            // box shows "7" before and the text of row 7 afterwards; if no row has that key,
            // selectId adds "7" again.
            const int id = box->currentData().toInt();
            const bool chosen = box->currentIndex() >= 0;
            box->clear();
            // One query serves all keys of the same list, so it is rewound for each of them.
            for (q->First(); !q->Eof(); q->Next())
                box->addItem(lookupText(lookup, *q), q->FieldByName(lookupKeyField(lookup)).AsInteger());
            if (chosen)
                selectId(box, id);
        }
    }
    RefreshHizliMenu();
}

// Empties the model before the checks, so without a module or a statement the view is blank
// instead of showing old rows. Runs again after each insert and delete to show what the table
// really holds.
void TayarlarForm::RefreshHizliMenu()
{
    hizliMenuModel->removeRows(0, hizliMenuModel->rowCount());
    if (!FDM || FDM->hizliMenuSQL().isEmpty())
        return;
    std::unique_ptr<db::Query> q = FDM->CreateQ();
    FDM->openQ(FDM->hizliMenuSQL(), q.get());
    for (q->First(); !q->Eof(); q->Next()) {
        QList<QStandardItem*> row;
        for (const char* field : { "STOKKODU", "CINSI", "BIRIMADI" })
            row << new QStandardItem(q->FieldByName(QLatin1String(field)).AsString());
        row << new QStandardItem(
            FormatFloat(QStringLiteral("#,#0.#0"), q->FieldByName(QStringLiteral("FIYATI")).AsFloat()));
        // The key of the menu row, needed by HizliMenuSil; it is kept out of sight because no
        // column shows it.
        row.first()->setData(q->FieldByName(QStringLiteral("ID")).AsInteger(), Qt::UserRole);
        hizliMenuModel->appendRow(row);
    }
}

void TayarlarForm::HizliMenuEkle()
{
    if (!FDM)
        return;
    // PickUnit, when set, replaces the selection form. Both report through birim, and its value is
    // used only if they return true.
    QVariant birim = -1;
    bool chosen = false;
    if (PickUnit) {
        chosen = PickUnit(birim);
    } else {
        QVariant second = -1;
        // The two semicolon lists run in parallel: STOKKODU is headed "Stok Kodu", BIRIMADI "Birim
        // Adı". The value of BIRIMKARTNO comes back in birim and becomes BIRIMID in the insert.
        chosen = ShowSelectForm(this, FDM, FDM->selectBirimSQL(), QStringLiteral("Stok Seçin"),
            QStringLiteral("STOKKODU;CINSI;DEPO;BIRIMADI"), QStringLiteral("Stok Kodu;Ürün Cinsi;Depo Mik.;Birim Adı"),
            QStringLiteral("BIRIMKARTNO"), birim, second, slStok, &FSettings, ErrorBox);
    }
    if (!chosen)
        return;
    {
        // The lock covers the statement alone; the block ends before RefreshHizliMenu turns to the
        // module again. HizliMenuSil does the same.
        QMutexLocker lock(&FDM->connectionLock());
        FDM->conn->ExecSQL(QStringLiteral("INSERT INTO TBLTERVOHIZLIMENU (BIRIMID) VALUES (:BIRIMID)"),
            { { QStringLiteral("BIRIMID"), birim.toInt() } });
    }
    RefreshHizliMenu();
}

void TayarlarForm::HizliMenuSil()
{
    if (!FDM)
        return;
    // Works on the current row; with none, nothing is asked or deleted.
    const QModelIndex current = hizliMenuView->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    const QString cinsi = hizliMenuModel->item(row, 1)->text();
    if (!AskQuestion(QStringLiteral("Dikkat!!!!!"), cinsi + QStringLiteral("\r\nSilinecektir.\nEmin misiniz?\n\n\r\n")))
        return;
    // Taken from the model, not from the row position, so the delete hits the record that the
    // question named.
    const int id = hizliMenuModel->item(row, 0)->data(Qt::UserRole).toInt();
    {
        QMutexLocker lock(&FDM->connectionLock());
        FDM->conn->ExecSQL(
            QStringLiteral("DELETE FROM TBLTERVOHIZLIMENU WHERE ID = :ID"), { { QStringLiteral("ID"), id } });
    }
    RefreshHizliMenu();
}

void TayarlarForm::LoadButton(int entry)
{
    const TCommandButtonValues v = ReadCommandButton(FSettings, entry);
    btnVisible->setChecked(v.Visible);
    btnWidth->setValue(v.Width);
    btnCaption->setText(v.Caption);
    btnFont->setValue(v.Font);
    btnHotKey->setKeySequence(TextToShortCut(v.HotKey));
    // A stored place outside the two entries is shown as no choice, and SaveButton would write it
    // back as -1.
    btnAlign->setCurrentIndex(v.Align >= 0 && v.Align < btnAlign->count() ? v.Align : -1);
    btnSiraNo->setValue(v.SiraNo);
}

void TayarlarForm::SaveButton()
{
    // WriteCommandButton needs a valid entry number. Selecting row 0 also loads that entry into
    // the editor, and this happens before the fields are read below.
    if (buttonList->currentRow() < 0)
        buttonList->setCurrentRow(0);
    TCommandButtonValues v;
    v.Visible = btnVisible->isChecked();
    v.Width = btnWidth->value();
    v.Caption = btnCaption->text();
    v.Font = btnFont->value();
    v.HotKey = keySequenceText(btnHotKey);
    v.Align = btnAlign->currentIndex();
    v.SiraNo = btnSiraNo->value();
    WriteCommandButton(FSettings, buttonList->currentRow(), v);
}

// QuestionHook, when set, answers instead of the dialog, which lets the window run without waiting
// for a user. A false answer makes the callers return without changing anything.
bool TayarlarForm::AskQuestion(const QString& headline, const QString& text)
{
    if (QuestionHook)
        return QuestionHook(headline, text);
    TVZTaskDialog dialog(this);
    dialog.SetInst(QStringLiteral("Danışma"));
    dialog.SetContent(headline + QStringLiteral("\r\n") + text);
    dialog.SetFooter(QStringLiteral("Yanıtınızı verin; \"Hayır\" hiçbir şeyi değiştirmez."));
    return dialog.AskYesNo();
}

bool TayarlarForm::ConfirmDelete()
{
    return AskQuestion(
        QStringLiteral("İşlem Silme Onayı"), QStringLiteral("Bu işlem silinecektir.\r\n\r\nEmin misiniz?"));
}

// MessageHook receives the headline and text but not the instruction, which is used by the dialog
// alone.
void TayarlarForm::message(const QString& instruction, const QString& headline, const QString& text)
{
    if (MessageHook) {
        MessageHook(headline, text);
        return;
    }
    TVZTaskDialog dialog(this);
    dialog.SetInst(instruction);
    dialog.SetContent(headline + QStringLiteral("\r\n") + text);
    dialog.SetButtons(QStringLiteral("Kapat"));
    dialog.Execute();
}

// Runs a step started from a signal or from showEvent and turns its exception into an error box,
// since Qt does not support exceptions passing through its event loop. Callers cannot see the
// failure, so one that must know sets a flag inside the step, as "Kaydet" does.
void TayarlarForm::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        ShowErrorBox(ErrorBox, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
    }
}

// Cancelling leaves the field as it was. ExistingFile mode means that a file not yet on disk
// cannot be chosen.
void TayarlarForm::chooseFile(QLineEdit* box, const QString& filter, const QString& suffix)
{
    // The stored filters read "name|pattern|name|pattern"; Qt's dialog wants "name (pattern);;...".
    QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList qtFilter;
    // Takes the parts two at a time: "Rapor Dosyaları|*.fr3|Tüm Dosyalar|*.*" becomes "Rapor
    // Dosyaları (*.fr3)" and "Tüm Dosyalar (*.*)". A last name without a pattern is ignored.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        qtFilter << parts.at(i) + QStringLiteral(" (") + parts.at(i + 1) + QLatin1Char(')');
    QFileDialog dialog(this, QString(), box->text());
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!qtFilter.isEmpty())
        dialog.setNameFilters(qtFilter);
    if (!suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    if (!box->text().isEmpty())
        dialog.selectFile(box->text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        box->setText(dialog.selectedFiles().first());
}

// Checks, asks, covers the screen with the progress panel and then runs the copy in this same
// call. From hide() on, both ways out must pass through UpdaterFinish, or the window would stay
// hidden.
void TayarlarForm::Guncelle()
{
    // Without the till's own database there is nowhere to copy into.
    if (!FDM || !FDM->conn || !FDM->conn->Connected()) {
        message(QStringLiteral("Hata"), QStringLiteral("Yerel Veritabanı Yok"),
            QStringLiteral("Veri güncellemesi için yerel veritabanına bağlanılamadı.\r\nGenel / Database "
                           "sayfasındaki bağlantı ayarlarını kontrol edip programı yeniden başlatın."));
        return;
    }
    if (!AskQuestion(
            QStringLiteral("Dikkat!!!!!"), QStringLiteral("Veri Güncellemesi Yapılacak.\nEmin misiniz?\n\n\r\n")))
        return;
    // Removes a panel left from an earlier run; deleting a null pointer does nothing.
    delete FUpdatePanel;
    FUpdatePanel = nullptr;
    // The panel covers the main window; in the settings-only mode this window is the main window and
    // is hidden, so the panel stands on its own.
    QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    FUpdatePanel = new QWidget(host);
    FUpdatePanel->setObjectName(QStringLiteral("updatePanel"));
    FUpdatePanel->setAutoFillBackground(true);
    if (host)
        FUpdatePanel->setGeometry(0, 0, host->width(), host->height());
    else
        FUpdatePanel->setGeometry(geometry());
    FUpdateLabel = new QLabel(QStringLiteral("BEKLİYOR"), FUpdatePanel);
    QFont f = FUpdateLabel->font();
    f.setPointSize(22);
    FUpdateLabel->setFont(f);
    FUpdateLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* title = new QLabel(QStringLiteral("VERİ GÜNCELLEMESİ YAPILIYOR"), FUpdatePanel);
    f.setPointSize(32);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto* panelLayout = new QVBoxLayout(FUpdatePanel);
    panelLayout->setContentsMargins(0, 50, 0, 0);
    panelLayout->addWidget(FUpdateLabel);
    // Puts the title near the middle: with a panel 900 high and a title of 50, the gap is (900 -
    // 50) / 2 - 100 = 325. On a low panel of 200 the result would be -25, so it is held at 0.
    panelLayout->addSpacing(qMax(0, (FUpdatePanel->height() - title->sizeHint().height()) / 2 - 100));
    panelLayout->addWidget(title);
    panelLayout->addStretch(1);
    FUpdatePanel->show();
    FUpdatePanel->raise();
    hide();
    // Lets the panel be painted now, because the copy below keeps this thread busy and control
    // does not return to the event loop until it ends.
    QCoreApplication::processEvents();
    try {
        RunDataUpdate();
    } catch (const std::exception& e) {
        // A failed connection or copy gives the window back; the rows copied before the error stay.
        UpdaterFinish();
        FUpdater.reset();
        ShowErrorBox(ErrorBox, QStringLiteral("Veri Güncellenemedi"), QString::fromUtf8(e.what()));
    }
}

// Makes a fresh remote module, connects it and copies. Login data must be applied before
// ConnectToDB, and the callbacks and both modules set before updateData. Exceptions are left to
// Guncelle, which cleans up.
void TayarlarForm::RunDataUpdate()
{
    if (FRemoteDM && FRemoteDM->conn)
        FRemoteDM->conn->Close();
    FRemoteDM.reset();
    // CreateRemote, when set, supplies the module in place of the default one; FRemoteDM takes
    // ownership either way.
    FRemoteDM.reset(CreateRemote ? CreateRemote() : TvzUniversalDataMod::Create<TvzVeskoraDataMod>());
    ApplyRemoteServer(*FRemoteDM, ReadRemoteServer(FSettings));
    FRemoteDM->ConnectToDB();
    FUpdater = std::make_unique<TUpdater>();
    FUpdater->FOnStatus = [this](const QString& status) { UpdaterStatus(status); };
    // Nothing to do at the start: Guncelle has already put up the panel.
    FUpdater->FOnStart = [](TUpdater*) {};
    FUpdater->FOnFinish = [this](TUpdater*) { UpdaterFinish(); };
    FUpdater->FLokal = FDM;
    // A borrowed pointer. UpdaterFinish destroys the remote module, so the copier must be done
    // with it by the time it fires FOnFinish.
    FUpdater->FRemote = FRemoteDM.get();
    FUpdater->updateData();
    // The copier's finish event has run; nothing of it runs any more.
    FUpdater.reset();
}

void TayarlarForm::UpdaterStatus(const QString& status)
{
    // The label is null once UpdaterFinish has run, so a late status text is dropped.
    if (FUpdateLabel)
        FUpdateLabel->setText(status);
}

// Runs from the copier's finish event and again from Guncelle's error path, possibly both in one
// update. The null tests and the cleared pointers make a second run harmless.
void TayarlarForm::UpdaterFinish()
{
    if (FRemoteDM && FRemoteDM->conn)
        FRemoteDM->conn->Close();
    FRemoteDM.reset();
    delete FUpdatePanel;
    FUpdatePanel = nullptr;
    // The label is a child of the panel and has been deleted with it; UpdaterStatus relies on this
    // null.
    FUpdateLabel = nullptr;
    show();
}

// Asks for the administrator login and returns the window, not yet shown, or null when the prompt
// is cancelled or the login is wrong. The window has no parent, so the caller owns it. ask, when
// set, replaces the password dialog.
QWidget* CreateSettingsOnlyForm(TvzUniversalDataMod* dm, TBaseReaderWriter* settings,
    std::function<bool(QString& name, QString& password)> ask, const TErrorBox& errorBox)
{
    QString name;
    QString password;
    const bool given = ask ? ask(name, password) : AskAdminPassword(name, password, nullptr);
    if (!given)
        return nullptr;
    if (!pos::IsAdminLogin(name, password, settings)) {
        ShowErrorBox(errorBox, QStringLiteral("Yanlış Kullanıcı Adı/Şİfresi"),
            QStringLiteral(
                "Girmiş Olduğunuz\r\r\nKullanıcı Adı / Şifresi Yanlıştır\r\n\r\nKontrol Edip Tekrar Deneyin"));
        return nullptr;
    }
    // The last argument turns on the settings-only mode, which hides the "Raporlar" page and makes
    // the grid style and layout buttons do nothing.
    return new TayarlarForm(dm, settings, nullptr, true);
}

} // namespace vz

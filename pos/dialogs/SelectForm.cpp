/*
 * Shows the rows of a caller's SQL statement in a searchable grid and answers the key of the row
 * chosen. ShowSelectForm fills the form's public fields first, because the show event reads them
 * to size the window, pick the visible buttons and load the rows. The rows go from the query into
 * TQueryRowsModel, then through a filter proxy to the grid, so a grid row number must be mapped
 * back before the model is asked. Double click and Enter both press SecBtn, whose step is Sec. The
 * side buttons and the loading run inside guarded, which turns exceptions into an error box.
 */
#include "pos/dialogs/SelectForm.h"

#include "data/Error.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
#include "pos/dialogs/OdemeAlForm.h"
#include "pos/dialogs/ReadTarihForm.h"
#include "pos/dialogs/YeniCariKartForm.h"
#include "pos/dialogs/YeniStokForm.h"
#include "widgets/GridStyles.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace vz {

// The rows of the pick list's query, in the columns the caller asked for.
class TQueryRowsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Copies every row, so the cells are later served without the query. The reset makes the proxy
    // and the grid drop their old indexes, the current row included.
    void load(db::Query& q, const QStringList& fields, const QStringList& captions)
    {
        beginResetModel();
        FFields = fields;
        FCaptions = captions;
        FAllFields = q.FieldNames();
        FRows.clear();
        for (q.First(); !q.Eof(); q.Next()) {
            QVector<QVariant> row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row << q.Fields(i).Value();
            FRows << row;
        }
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FRows.size(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FFields.size(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return value(index.row(), FFields.value(index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // With fields A;B;C and captions X;Y, the third column shows C. A caption that is present
        // but empty is shown empty.
        return section < FCaptions.size() ? FCaptions.at(section) : FFields.value(section);
    }
    // A column of a row by name (letter case ignored), whether shown or not.
    QVariant value(int row, const QString& field) const
    {
        for (int i = 0; i < FAllFields.size(); ++i)
            if (FAllFields.at(i).compare(field, Qt::CaseInsensitive) == 0)
                return FRows.value(row).value(i);
        return {};
    }

private:
    QStringList FFields, FCaptions, FAllFields;
    QVector<QVector<QVariant>> FRows;
};

// One handler for the whole program, returned by reference so that it can be assigned through this
// function and called through it later.
TDetayEkstreHandler& DetayEkstreHandler()
{
    static TDetayEkstreHandler handler;
    return handler;
}

// Builds the widgets only; the rows are read when the window is shown. The data module and the
// settings are not owned and must outlive the form.
TselectFrm::TselectFrm(TvzUniversalDataMod* dataMod, TBaseReaderWriter& settings, QWidget* parent)
    : QDialog(parent)
    , FDM(dataMod)
    , FSettings(settings)
{
    auto* layout = new QVBoxLayout(this);
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("searchEdit"));
    searchEdit->setPlaceholderText(QStringLiteral("Aranacak Kelimeyi Girin"));
    searchEdit->setMinimumHeight(40);
    QFont f = searchEdit->font();
    f.setPointSize(14);
    searchEdit->setFont(f);
    layout->addWidget(searchEdit);

    grid = new QTableView(this);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setFont(f);
    FollowTillGridStyles(grid);
    FModel = new TQueryRowsModel(this);
    FFilter = new QSortFilterProxyModel(this);
    FFilter->setSourceModel(FModel);
    // -1 searches every column of the model, which means the shown ones: a field of the query left
    // out of FFields is not searched.
    FFilter->setFilterKeyColumn(-1);
    FFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    grid->setModel(FFilter);
    layout->addWidget(grid, 1);
    connect(searchEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A fixed string takes characters such as * or . literally, and an empty entry lets all
        // rows through.
        FFilter->setFilterFixedString(text.trimmed());
        // Keeps a row current while typing, so Enter can choose the first match straight away.
        if (FFilter->rowCount() > 0)
            grid->selectRow(0);
    });
    connect(grid, &QTableView::doubleClicked, this, [this] { SecBtn->click(); });

    keyb = new TTouchKeyboard(this);
    keyb->SetKeys(TTouchKeyboard::QwertyKeys());
    keyb->setMinimumHeight(200);
    connect(keyb, &TTouchKeyboard::BeforeKey, this, [this] { searchEdit->setFocus(); });
    layout->addWidget(keyb);

    auto* buttons = new QHBoxLayout;
    const auto plain = [this](const QString& caption, void (TselectFrm::*step)()) {
        auto* button = new QPushButton(caption, this);
        button->setMinimumHeight(48);
        // Without this a dialog may let one of these buttons answer Enter, which belongs to
        // SecBtn.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, step] { guarded([this, step] { (this->*step)(); }); });
        return button;
    };
    YeniCariBtn = plain(QStringLiteral("Yeni Cari Kart"), &TselectFrm::YeniCariKartClick);
    YeniStokBtn = plain(QStringLiteral("Yeni Stok"), &TselectFrm::YeniStokClick);
    EkstreBtn = plain(QStringLiteral("Hesap Ekstresi"), &TselectFrm::HesapEkstresiClick);
    TahsilatBtn = plain(QStringLiteral("Tahsilat"), &TselectFrm::TahsilatClick);
    // Passes the address of FErrorBox, since ShowSelectForm sets the box only after this
    // constructor has finished.
    SecBtn = ResultButton(
        this, QStringLiteral("Seç"), QDialog::Accepted, [this] { Sec(); }, &FErrorBox);
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    for (QPushButton* b : { YeniCariBtn, YeniStokBtn, EkstreBtn, TahsilatBtn })
        buttons->addWidget(b);
    buttons->addStretch(1);
    SecBtn->setMinimumWidth(140);
    IptalBtn->setMinimumWidth(140);
    buttons->addWidget(SecBtn);
    buttons->addWidget(IptalBtn);
    layout->addLayout(buttons);

    // Enter anywhere in the list, the search entry included, chooses the current row.
    cmdSec = new QAction(this);
    cmdSec->setShortcuts({ QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) });
    cmdSec->setShortcutContext(Qt::WindowShortcut);
    // Connects to the button itself, so SecBtn must exist by now.
    connect(cmdSec, &QAction::triggered, SecBtn, &QPushButton::click);
    // An action's shortcut works only once the action belongs to a widget.
    addAction(cmdSec);
    connect(searchEdit, &QLineEdit::returnPressed, SecBtn, &QPushButton::click);
}

TselectFrm::~TselectFrm() = default;

void TselectFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows sent by the window system, such as a restore, would otherwise run the statement again
    // and lose the current row.
    if (event->spontaneous())
        return;
    guarded([this] { formShow(); });
}

void TselectFrm::formShow()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 768;
    // Leaves a sixth of the screen's height free: 1080 gives 900, and the fallback of 768 gives
    // 640.
    resize(FSelectType == slStok ? 700 : 900, screenHeight - screenHeight / 6);
    // The window was placed for its size before this one: centred again, it stays on the screen.
    if (screen && !parentWidget())
        move(screen->availableGeometry().center() - rect().center());
    else if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());

    // Also governs the statement and collection buttons below, so without the right to new
    // customers all three are hidden.
    const bool newCari = FSelectType == slCari && FDM->haveNewCari();
    YeniCariBtn->setVisible(newCari);
    YeniStokBtn->setVisible(FSelectType == slStok && FDM->haveNewStok());
    EkstreBtn->setVisible(
        newCari && FSettings.ReadBool(QStringLiteral("TERVOYETKILER"), QStringLiteral("MUSTERISECEKSTRE"), true));
    TahsilatBtn->setVisible(newCari);

    // If the statement fails, the exception leaves for guarded and the rest of this method is
    // skipped.
    RefreshRows();
    LayoutTouchKeyboard(*keyb, kTurkishKeyboardRows, kTurkishKeyboardCols);
    grid->setFocus();
    searchEdit->setFocus();
    // Runs once control is back in the event loop, after the show has been handled. With `this` as
    // context the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, this, [this] {
        grid->resizeColumnsToContents();
        searchEdit->setFocus();
    });
}

void TselectFrm::RefreshRows()
{
    if (!sQ)
        sQ = FDM->CreateQ();
    FDM->openQ(FSQL, sQ.get());
    const QStringList fields = FFields.split(QLatin1Char(';'));
    // Splitting an empty string gives one empty caption, which would blank the first header
    // instead of letting it fall back to the field's name.
    const QStringList captions = FCaptions.isEmpty() ? QStringList() : FCaptions.split(QLatin1Char(';'));
    FModel->load(*sQ, fields, captions);
    // Loading resets the model and clears the current row, so the first visible one is selected
    // again.
    if (FFilter->rowCount() > 0)
        grid->selectRow(0);
}

QVariant TselectFrm::currentValue(const QString& field) const
{
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid())
        return {};
    // With a search active, grid row 0 may be row 7 of the model; reading without the mapping
    // would answer another row's value.
    return FModel->value(FFilter->mapToSource(current).row(), field);
}

void TselectFrm::Sec()
{
    FSelectValue2 = -1;
    // An empty list chooses nothing: the caller sees -1.
    FSelectValue = -1;
    if (!grid->currentIndex().isValid())
        return;
    FSelectValue = currentValue(FIndexName);
    // STOKKARTNO is found by name among all the query's columns, so it need not be shown.
    if (FSelectType == slStok)
        FSelectValue2 = currentValue(QStringLiteral("STOKKARTNO"));
}

void TselectFrm::YeniCariKartClick()
{
    TCariKart card;
    // The statement is opened again only when the card window answers true; the first row then
    // becomes current, wherever the new card lands.
    if (ShowYeniCariKart(this, FDM, card, &FSettings, FErrorBox))
        RefreshRows();
}

void TselectFrm::YeniStokClick()
{
    TStokKart card;
    card.FSatisFiyati = 0;
    card.FKDV = 20;
    card.FKDVDahil = false;
    card.FGrup
        = FSettings.ReadString(QStringLiteral("TERVOGENEL"), QStringLiteral("FILTREDEGER"), QStringLiteral("TERVO"));
    if (ShowYeniStok(this, FDM, card, &FSettings, FErrorBox))
        RefreshRows();
}

void TselectFrm::HesapEkstresiClick()
{
    const QString design = ExeDir() + QStringLiteral("Rapor/Hesap Ekstresi Detay.fr3");
    const auto missing = [&] {
        ShowErrorBox(FErrorBox, QStringLiteral("Hata"),
            QStringLiteral("Rapor Dosyası\r\n") + design
                + QStringLiteral("\r\nBulunamadı\r\nKontrol Edip Tekrar Deneyin"));
    };
    // Checked before the dates are asked for, so nobody fills them in for a report that cannot
    // open.
    if (!QFileInfo::exists(design)) {
        missing();
        return;
    }
    QDate t1, t2;
    if (!ShowReadTarih(this, t1, t2) || !QFileInfo::exists(design))
        return;
    // An unregistered handler is an empty std::function, and calling that would throw
    // bad_function_call; this gives a readable message, which guarded shows when the button was
    // pressed.
    if (!DetayEkstreHandler())
        throw Error(QStringLiteral("Hesap ekstresi gösterilemiyor: rapor modülü yüklenmedi."));
    DetayEkstreHandler()(this, FDM, currentValue(FIndexName).toInt(), t1, t2);
}

void TselectFrm::TahsilatClick()
{
    int chosen = -1;
    ShowOdemeAl(FDM, currentValue(FIndexName).toInt(), chosen, this, &FSettings);
}

// Keeps exceptions from passing through Qt's event handling. A failed step stops where it threw
// and the window stays open. Only types derived from std::exception are caught.
void TselectFrm::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        ShowErrorBox(FErrorBox, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
    }
}

// An accepted form can still answer -1 in `key`, when no row was current, so callers should test
// the key as well as the result.
bool ShowSelectForm(QWidget* owner, TvzUniversalDataMod* dataMod, const QString& sql, const QString& caption,
    const QString& fields, const QString& captions, const QString& indexName, QVariant& key, QVariant& second,
    TSelectType type, TBaseReaderWriter* settings, const TErrorBox& errorBox)
{
    TselectFrm form(dataMod, SettingsOrApp(settings), owner);
    form.setWindowTitle(caption);
    form.FSQL = sql;
    form.FFields = fields;
    form.FCaptions = captions;
    form.FIndexName = indexName;
    form.FSelectType = type;
    form.FErrorBox = errorBox;
    // Set before exec, so a cancelled list leaves -1 in both.
    key = -1;
    second = -1;
    if (form.exec() != QDialog::Accepted)
        return false;
    key = form.FSelectValue;
    second = form.FSelectValue2;
    return true;
}

} // namespace vz

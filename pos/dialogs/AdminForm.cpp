/*
 * Runs a modal dialog in which a few small tables are edited directly in a grid, and from which
 * bulk stock entry is started. A button's tag selects a page description; the model builds its
 * columns from that page's field list and reads its rows through the module. The delegate supplies
 * the cell editors, and a finished edit comes back through setData, which writes an UPDATE for a
 * stored row or an INSERT for a new one. After an insert the page is read again, because later
 * writes need the row's ID. Failures end in a message box: setData reports its own through
 * OnError, while opening, adding and deleting go through guarded().
 */
#include "pos/dialogs/AdminForm.h"

#include "data/ColumnText.h"
#include "data/Error.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "widgets/ColumnTextEdit.h"
#include "widgets/GridStyles.h"
#include "widgets/VZTaskDialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace vz {

namespace {

// What a password cell shows, whatever the password's length.
const char16_t kPasswordMask[] = u"••••••";

// The document-title page's "İşlem" column: the module numbers it stands for.
const QList<QPair<int, QString>>& modulEntries()
{
    static const QList<QPair<int, QString>> entries
        = { { 12, QStringLiteral("Satış Faturaları") }, { 9, QStringLiteral("Cari Giriş Bordroları") } };
    return entries;
}

// The editors of the two special columns, the masked password and the "İşlem" pick list; a text
// editor takes no more than its column holds.
class TAdminDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast is unchecked, so the delegate must sit on a view whose model is
        // TAdminTableModel itself; with a proxy model in between, index.model() would be the
        // proxy.
        const auto* model = static_cast<const TAdminTableModel*>(index.model());
        const QString field = model->FieldOf(index.column());
        if (field == QLatin1String("MODULID")) {
            auto* box = new QComboBox(parent);
            // The number travels as the item's user data, so the model receives an int such as 12
            // while the user picks a text.
            for (const auto& [value, text] : modulEntries())
                box->addItem(text, value);
            return box;
        }
        // The base class chooses the editor by the type of the edit value. Only a line edit can
        // have an echo mode and a length limit, hence the cast; other editors pass through
        // unchanged.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const bool secret = field == QLatin1String("PASSWORD");
            if (secret)
                line->setEchoMode(QLineEdit::Password);
            LimitToColumn(line, model->CaptionOf(index.column()), model->MaxLength(index.column()), secret);
        }
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // findData answers -1 for a number that is not in the list. A new row has no number
            // yet, its value converts to 0, and so the box opens with nothing selected.
            box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toInt()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // With nothing selected the cell keeps its value, so opening and leaving the box does
            // not replace an unlisted number.
            if (box->currentIndex() >= 0)
                model->setData(index, box->currentData(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

// The tags are the button tags of the form; 4 and 6 have no entry because OpenPage handles them
// itself. Fields and Captions are matched by position, so both lists must be changed together.
// Field names must be in upper case, since the model looks them up under the upper-cased names of
// the statement's result. The list is built once and lives until the program ends.
const QVector<TAdminPage>& AdminPages()
{
    static const QVector<TAdminPage> pages = {
        { 1, QStringLiteral("PERSONELLER"), QStringLiteral("TBLPERSONEL"),
            QStringLiteral("AD;SOYAD;KULLANICIADI;PASSWORD"), QStringLiteral("Adı;Soy Adı;Kullanıcı Adı;Şifre"),
            [](TvzUniversalDataMod* dm) { return dm->TERVOPersonelSQL(); } },
        { 2, QStringLiteral("BANKALAR"), QStringLiteral("TBLBANKALAR"), QStringLiteral("BANKAKODU;BANKAADI"),
            QStringLiteral("Banka Kodu;Adı"), [](TvzUniversalDataMod* dm) { return dm->TERVOBankaSQL(); } },
        { 3, QStringLiteral("KASALAR"), QStringLiteral("TBLKASALAR"), QStringLiteral("KASAADI;ACIKLAMA"),
            QStringLiteral("Kasa Adı;Açıklama"), [](TvzUniversalDataMod* dm) { return dm->TERVOKasaSQL(); } },
        { 5, QStringLiteral("BELGE BAŞLIKLARI"), QStringLiteral("TBLBELGEBASLIKLARI"), QStringLiteral("MODULID;BASLIK"),
            QStringLiteral("İşlem;Belge Başlığı"),
            [](TvzUniversalDataMod*) { return QStringLiteral("SELECT * FROM TBLBELGEBASLIKLARI"); } },
    };
    return pages;
}

// ---- Model -----------------------------------------------------------------------------------------

TAdminTableModel::TAdminTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// Loads a page in a fixed order: the old page is emptied, the columns are built, then the rows are
// read. The columns must be cleared first because BuildGridColumns appends to what is there.
// Clearing the statement fields matters for a page whose statement is empty: reload() does not
// refill them then, and the previous page's fields would linger. The module is kept as a plain
// pointer and must outlive its use here.
void TAdminTableModel::Open(TvzUniversalDataMod* dm, const TAdminPage& page)
{
    beginResetModel();
    FDM = dm;
    FPage = page;
    FColumns.clear();
    FCaptions.clear();
    FHidden.clear();
    FRows.clear();
    FStored.clear();
    FStatementFields.clear();
    endResetModel();
    BuildGridColumns(page.Fields, page.Captions);
    reload();
}

void TAdminTableModel::Close()
{
    beginResetModel();
    FDM = nullptr;
    FRows.clear();
    FStored.clear();
    endResetModel();
}

void TAdminTableModel::BuildGridColumns(const QString& fields, const QString& captions)
{
    beginResetModel();
    const QStringList entries = fields.split(QLatin1Char(';'));
    const QStringList texts = captions.split(QLatin1Char(';'));
    for (int i = 0; i < entries.size(); ++i) {
        const QString entry = entries.at(i);
        const int colon = entry.indexOf(QLatin1Char(':'));
        // "AD" gives the name AD, shown; "AD:1" gives the same; "AD:0" has its colon at 2, so the
        // name is AD and the column is hidden. Any suffix other than 1 hides it too.
        const QString name = colon < 0 ? entry : entry.left(colon);
        const bool visible = colon < 0 || entry.mid(colon + 1) == QLatin1String("1");
        // An empty entry, as a trailing semicolon leaves, and a repeated name are dropped.
        // Captions are taken by the entry's position rather than the column's, so a dropped entry
        // does not shift the captions after it.
        if (name.isEmpty() || FColumns.contains(name, Qt::CaseInsensitive))
            continue;
        FColumns << name;
        // value() gives an empty caption when there are fewer captions than fields.
        FCaptions << QString(texts.value(i)).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        FHidden << !visible;
    }
    endResetModel();
}

// Replaces all rows with what the database holds now. New rows that were never written are
// dropped, and row numbers may change, so callers must not rely on an earlier row number
// afterwards. Without a module or a statement the grid is left empty.
void TAdminTableModel::reload()
{
    beginResetModel();
    FRows.clear();
    FStored.clear();
    const QString sql = FDM ? FPage.Statement(FDM) : QString();
    if (!sql.isEmpty()) {
        std::unique_ptr<db::Query> q = FDM->CreateQ();
        FDM->openQ(sql, q.get());
        FLengths = TextColumnLengths(*q);
        FStatementFields.clear();
        // Upper case makes the lookups by field name independent of how the database spells its
        // column names. The same names are the keys of every row map.
        for (const QString& f : q->FieldNames())
            FStatementFields << f.toUpper();
        for (q->First(); !q->Eof(); q->Next()) {
            QVariantMap row;
            for (int i = 0; i < q->FieldCount(); ++i)
                row.insert(FStatementFields.at(i), q->Fields(i).Value());
            FRows << row;
            // FStored runs parallel to FRows, so each place that adds or removes a row must do it
            // in both lists.
            FStored << true;
        }
    }
    endResetModel();
}

// Sets only those defaults whose field the page's statement returns, so one method serves tables
// with different columns. It depends on the field names reload() collected and must run after it.
QVariantMap TAdminTableModel::NewRowDefaults() const
{
    QVariantMap row;
    auto has = [this](const char* field) { return FStatementFields.contains(QLatin1String(field)); };
    if (has("DELETED"))
        row.insert(QStringLiteral("DELETED"), 0);
    if (has("KAYITTARIHI"))
        row.insert(QStringLiteral("KAYITTARIHI"), QDateTime::currentDateTime());
    if (has("AKTIF"))
        row.insert(QStringLiteral("AKTIF"), 1);
    if (has("PERSONELTIP"))
        row.insert(QStringLiteral("PERSONELTIP"), 0);
    // The next card number counts every row ever made, deleted ones too, so a document that still
    // names a deleted card never meets a new one under its number.
    if (has("KARTNO") && FDM) {
        QMutexLocker lock(&FDM->connectionLock());
        const QVariant highest = FDM->GetDBValue(QStringLiteral("SELECT MAX(KARTNO) FROM ") + FPage.Table, QVariant(0));
        // MAX over an empty table is null, which makes the first number 1; with 41 as the highest
        // the new row gets 42. The number is taken when the row is added to the grid, not when it
        // is inserted.
        row.insert(QStringLiteral("KARTNO"), (highest.isNull() ? 0 : highest.toInt()) + 1);
    }
    return row;
}

// Adds the row to the grid alone; the INSERT waits for the first value. Answers -1 when there is
// no module or the page has no statement, and the caller must check for that.
int TAdminTableModel::AppendRow()
{
    if (!FDM || FPage.Statement(FDM).isEmpty())
        return -1;
    const int row = FRows.size();
    beginInsertRows(QModelIndex(), row, row);
    FRows << NewRowDefaults();
    FStored << false;
    endInsertRows();
    return row;
}

// Builds the INSERT from the row map, which holds the defaults and the value just typed. With
// AKTIF and KASAADI present it reads "INSERT INTO TBLKASALAR (AKTIF, KASAADI) VALUES (:AKTIF,
// :KASAADI)". Names and parameters are filled in the same pass and so stay in the same order.
void TAdminTableModel::insertRow(int row)
{
    QVariantMap values = FRows.at(row);
    // The ID is not sent with the insert; it is read back afterwards.
    values.remove(QStringLiteral("ID"));
    QStringList names;
    QStringList params;
    QVariantMap bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // A grid column the statement does not return is left out of the INSERT.
        if (!FStatementFields.contains(it.key()))
            continue;
        names << it.key();
        params << QLatin1Char(':') + it.key();
        bound.insert(it.key(), it.value());
    }
    const QString sql = QStringLiteral("INSERT INTO ") + FPage.Table + QStringLiteral(" (")
        + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + params.join(QStringLiteral(", "))
        + QLatin1Char(')');
    {
        // The inner block releases the lock before reload() runs its own query.
        QMutexLocker lock(&FDM->connectionLock());
        FDM->conn->ExecSQL(sql, bound);
    }
    // Brings in the new row's ID, without which a later UPDATE or DELETE could not find it, and
    // marks the row as stored.
    reload();
}

// The database goes first: if the DELETE throws, the lines below are not reached and the row stays
// in the grid. The exception passes on to the caller, which must catch it.
void TAdminTableModel::DeleteRow(int row)
{
    if (row < 0 || row >= FRows.size())
        return;
    if (FStored.at(row)) {
        QMutexLocker lock(&FDM->connectionLock());
        FDM->conn->ExecSQL(QStringLiteral("DELETE FROM ") + FPage.Table + QStringLiteral(" WHERE ID = :ID"),
            { { QStringLiteral("ID"), FRows.at(row).value(QStringLiteral("ID")) } });
    }
    beginRemoveRows(QModelIndex(), row, row);
    FRows.removeAt(row);
    FStored.removeAt(row);
    endRemoveRows();
}

int TAdminTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRows.size();
}

int TAdminTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FColumns.size();
}

QVariant TAdminTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= FRows.size())
        return QVariant();
    const QString field = FColumns.at(index.column());
    const QVariant value = FRows.at(index.row()).value(field);
    // A password never leaves the model, not even as its length: the cell shows a fixed mask where there
    // is one, and its editor starts empty.
    if (field == QLatin1String("PASSWORD")) {
        // An empty string rather than an invalid value, so the base delegate still creates a line
        // edit for it.
        if (role == Qt::EditRole)
            return QString();
        if (role == Qt::DisplayRole)
            return value.toString().isEmpty() ? QString() : QString::fromUtf16(kPasswordMask);
        return QVariant();
    }
    if (role == Qt::EditRole)
        return value;
    if (role != Qt::DisplayRole)
        return QVariant();
    // A listed number is shown as its text, 12 as "Satış Faturaları"; an unlisted one falls
    // through and shows as the number. The null check keeps an empty cell from being compared as
    // 0.
    if (field == QLatin1String("MODULID"))
        for (const auto& [number, text] : modulEntries())
            if (!value.isNull() && value.toInt() == number)
                return text;
    return value;
}

QString TAdminTableModel::CaptionOf(int column) const
{
    return QString(FCaptions.value(column)).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

bool TAdminTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !FDM || index.row() >= FRows.size())
        return false;
    const int row = index.row();
    const QString field = FColumns.at(index.column());
    const QVariant old = FRows.at(row).value(field);
    // Leaving an editor without a change writes nothing. On a new row this also means no INSERT
    // yet.
    if (old == value)
        return false;
    // The password's editor starts empty: leaving it empty keeps the password there was.
    if (field == QLatin1String("PASSWORD") && value.toString().isEmpty())
        return false;
    // A grid cell is saved inside the view's event handling: nothing may escape from here.
    try {
        // The pick list delivers an int and skips the check; typed text is checked before the row
        // or the database is touched.
        if (value.typeId() == QMetaType::QString)
            CheckColumnText(CaptionOf(index.column()), value.toString(), MaxLength(index.column()),
                field == QLatin1String("PASSWORD"));
        write(row, field, value);
    } catch (const std::exception& e) {
        // The row stays as the database has it; a new row stays unwritten.
        if (row < FRows.size() && FRows.at(row).value(field) != old) {
            FRows[row].insert(field, old);
            emit dataChanged(index, index);
        }
        // The project's Error hands over its text through Message(); other exceptions only have
        // what(), read as UTF-8.
        const QString text
            = dynamic_cast<const Error*>(&e) ? static_cast<const Error&>(e).Message() : QString::fromUtf8(e.what());
        if (OnError)
            OnError(QStringLiteral("Kaydedilemedi"), text);
        return false;
    }
    return true;
}

// Stores one cell. The value goes into the row first because insertRow() builds its statement from
// the row map. A new row needs no dataChanged, since the reload resets the whole model.
void TAdminTableModel::write(int row, const QString& field, const QVariant& value)
{
    FRows[row].insert(field, value);
    if (!FStored.at(row)) {
        insertRow(row);
        return;
    }
    {
        QMutexLocker lock(&FDM->connectionLock());
        // A column name cannot be a bound parameter, so it becomes part of the SQL text; it comes
        // from the page's field list. The value and the ID are bound.
        FDM->conn->ExecSQL(QStringLiteral("UPDATE ") + FPage.Table + QStringLiteral(" SET ") + field
                + QStringLiteral(" = :VALUE WHERE ID = :ID"),
            { { QStringLiteral("VALUE"), value },
                { QStringLiteral("ID"), FRows.at(row).value(QStringLiteral("ID")) } });
    }
    // Sent after the lock is released, so the view's reaction does not run while the connection is
    // held.
    emit dataChanged(index(row, FColumns.indexOf(field)), index(row, FColumns.indexOf(field)));
}

Qt::ItemFlags TAdminTableModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant TAdminTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < FCaptions.size())
        return FCaptions.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- Window ----------------------------------------------------------------------------------------

TadminForm::TadminForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Yönetici Ekranı"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(30, 30, 30, 30);

    gp = new QWidget(this);
    gp->setObjectName(QStringLiteral("gp"));
    auto* grid = new QGridLayout(gp);
    grid->setColumnMinimumWidth(0, 250);
    const QString captions[] = { QStringLiteral("PERSONELLER"), QStringLiteral("BANKALAR"), QStringLiteral("KASALAR"),
        QStringLiteral("ÜRÜNLER"), QStringLiteral("BELGE BAŞLIKLARI"), QStringLiteral("ÇIKIŞ") };
    // Buttons are appended in tag order, so the button with tag n sits at index n - 1; showEvent
    // relies on this.
    for (int tag = 1; tag <= 6; ++tag) {
        auto* b = new QPushButton(captions[tag - 1], gp);
        b->setObjectName(QStringLiteral("Button%1").arg(tag));
        // Without a focus policy a click leaves the keyboard focus where it was. The row buttons
        // below do the same.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(tag < 6 ? 80 : 60);
        QFont f = b->font();
        f.setPointSize(14);
        f.setBold(true);
        b->setFont(f);
        grid->addWidget(b, tag - 1, 0);
        grid->setRowMinimumHeight(tag - 1, tag < 6 ? 90 : 0);
        connect(b, &QPushButton::clicked, this, [this, tag] { OpenPage(tag); });
        Buttons << b;
    }
    grid->setRowStretch(6, 1);
    gp->setFixedWidth(270);
    root->addWidget(gp);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* right = new QVBoxLayout(Panel1);
    Label1 = new QLabel(Panel1);
    QFont big = Label1->font();
    big.setPointSize(24);
    big.setBold(true);
    Label1->setFont(big);
    right->addWidget(Label1);
    mQ = new TAdminTableModel(this);
    // ErrorBox is read when an error occurs, not now, so it can be assigned after construction.
    mQ->OnError = [this](const QString& headline, const QString& text) { ShowErrorBox(ErrorBox, headline, text); };
    gridView = new QTableView(Panel1);
    gridView->setObjectName(QStringLiteral("gridView"));
    gridView->setModel(mQ);
    // A view does not take ownership of its delegate; the parent given here deletes it.
    gridView->setItemDelegate(new TAdminDelegate(gridView));
    gridView->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gridView->verticalHeader()->setDefaultSectionSize(40);
    FollowTillGridStyles(gridView);
    right->addWidget(gridView, 1);
    auto* rowButtons = new QHBoxLayout;
    auto* yeni = new QPushButton(QStringLiteral("Yeni Satır"), Panel1);
    yeni->setObjectName(QStringLiteral("yeniBtn"));
    auto* sil = new QPushButton(QStringLiteral("Satırı Sil"), Panel1);
    sil->setObjectName(QStringLiteral("silBtn"));
    for (QPushButton* b : { yeni, sil }) {
        b->setMinimumSize(160, 48);
        b->setFocusPolicy(Qt::NoFocus);
        rowButtons->addWidget(b);
    }
    rowButtons->addStretch(1);
    right->addLayout(rowButtons);
    connect(yeni, &QPushButton::clicked, this, [this] { NewRow(); });
    connect(sil, &QPushButton::clicked, this, [this] { DeleteRow(); });
    root->addWidget(Panel1, 1);
    // Takes up the free width while Panel1 is hidden and so keeps the button column at the left.
    // With stretch 0 it yields to Panel1, which has stretch 1, once a page is open.
    root->addStretch(0);
    Panel1->hide();
}

void TadminForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Index 3 is the button with tag 4. It is set here rather than in the constructor because
    // ShowTopluStok is assigned only after construction.
    Buttons.at(3)->setEnabled(static_cast<bool>(ShowTopluStok));
}

// Runs a step and turns its exception into a message box. The steps start from Qt event handlers,
// and Qt does not support exceptions passing through its event loop.
void TadminForm::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        ShowErrorBox(ErrorBox, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
    }
}

void TadminForm::OpenPage(int tag)
{
    // Tag 6 has no page; it closes the dialog and so ends exec() in ShowAdminForm.
    if (tag == 6) {
        accept();
        return;
    }
    if (tag == 4) {
        // Hiding the panel also turns off the Insert and Ctrl+Delete keys, which test its
        // visibility.
        Panel1->hide();
        if (ShowTopluStok)
            guarded([this] { ShowTopluStok(FDM); });
        return;
    }
    for (const TAdminPage& page : AdminPages()) {
        if (page.Tag != tag)
            continue;
        Panel1->show();
        Label1->setText(page.Title);
        guarded([&] { mQ->Open(FDM, page); });
        // Set for each column in both directions, so that a column hidden by the previous page
        // shows again when this page needs it. It must follow Open, which creates the columns.
        for (int c = 0; c < mQ->columnCount(); ++c)
            gridView->setColumnHidden(c, mQ->IsHidden(c));
    }
}

void TadminForm::NewRow()
{
    guarded([this] {
        const int row = mQ->AppendRow();
        // Makes the new row current, so that editing and DeleteRow() apply to it; -1 leaves the
        // selection alone.
        if (row >= 0)
            gridView->setCurrentIndex(mQ->index(row, 0));
    });
}

// Acts on the grid's current row and does nothing without one. Stored and new rows get the same
// question; the model decides whether the database is involved.
void TadminForm::DeleteRow()
{
    const QModelIndex current = gridView->currentIndex();
    if (!current.isValid())
        return;
    const QString headline = QStringLiteral("Kayıt Silinecek");
    const QString text = QStringLiteral("Seçili satır silinecektir.\r\n\r\nEmin misiniz?");
    bool yes = false;
    if (AskFor) {
        yes = AskFor(headline, text);
    } else {
        TVZTaskDialog dialog(this);
        dialog.SetInst(QStringLiteral("Danışma"));
        dialog.SetContent(headline + QStringLiteral("\r\n") + text);
        yes = dialog.AskYesNo();
    }
    if (yes)
        guarded([&] { mQ->DeleteRow(current.row()); });
}

void TadminForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Insert && Panel1->isVisible()) {
        NewRow();
        return;
    }
    // Delete alone goes on to the base class; only together with Ctrl does it remove a row.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier) && Panel1->isVisible()) {
        DeleteRow();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowAdminForm(TvzUniversalDataMod* dm, int backOfficeKind, QWidget* owner, const TErrorBox& errorBox,
    std::function<void(TvzUniversalDataMod*)> topluStok)
{
    // The form lives on the stack until exec() returns, so the module must stay valid for the
    // whole call. The members are assigned before exec() because showing the form already reads
    // ShowTopluStok.
    TadminForm form(owner);
    form.FDM = dm;
    form.FLindova = backOfficeKind == 45;
    form.ErrorBox = errorBox;
    form.ShowTopluStok = std::move(topluStok);
    // Full screen; without a window manager to maximise it, the window takes the screen's area itself.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        form.setGeometry(screen->availableGeometry());
    form.setWindowState(Qt::WindowMaximized);
    form.exec();
}

} // namespace vz

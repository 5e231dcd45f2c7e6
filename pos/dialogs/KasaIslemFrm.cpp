/*
 * Takes one cash desk entry (date, desk, operation, amount and note) and hands it to the data
 * module as a serialized record. FConn must be set between construction and the first show,
 * because showEvent runs prepare, which readies the work table and fills both choices. The chosen
 * keys are kept in FKasa and FIslem by the combo box signals, and Kaydet reads them from there.
 * FLastEntry remembers which text field the on-screen keyboard types into. The destructor closes
 * the work table if prepare got as far as opening it.
 */
#include "pos/dialogs/KasaIslemFrm.h"
#include "pos/dialogs/DialogSupport.h"

#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/TableModel.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
#include "pos/rules/AccountEntries.h"
#include "widgets/TouchKeyboard.h"
#include "widgets/VZTaskDialog.h"

#include <QBuffer>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vz {

namespace {

QString what(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// A choice whose drop-down shows the columns `shown` of `q` and whose item keeps `key` as its data.
void fillChoice(QComboBox* box, db::Query& q, const QStringList& shown, const QString& key)
{
    // The model is a child of the combo box, so it is deleted along with it.
    auto* model = new QStandardItemModel(0, shown.size(), box);
    for (q.First(); !q.Eof(); q.Next()) {
        QList<QStandardItem*> row;
        for (const QString& column : shown)
            row << new QStandardItem(q.FieldByName(column).AsString());
        // The key sits on the first column because itemData reads from the model column, which is
        // set to 0 below. On another column the handlers would read an empty value and get 0.
        row.first()->setData(q.FieldByName(key).AsInteger(), Qt::UserRole);
        model->appendRow(row);
    }
    box->setModel(model);
    box->setModelColumn(0);
}

} // namespace

TkasaIslemFrm::TkasaIslemFrm(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Yeni Kasa İşlemi"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QFont big = font();
    big.setPointSize(13);
    setFont(big);

    auto* root = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    int row = 0;
    auto add = [&](const QString& caption, QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        form->addWidget(new QLabel(caption, this), row, 0);
        form->addWidget(w, row++, 1);
    };
    tarih = new QDateTimeEdit(this);
    tarih->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    tarih->setCalendarPopup(true);
    add(QStringLiteral("Tarih"), tarih, "tarih");
    kasa = new QComboBox(this);
    // A table view replaces the plain drop-down list so that the desk's name and its description
    // appear side by side; the closed box shows only the name.
    auto* kasaView = new QTableView(kasa);
    kasaView->horizontalHeader()->hide();
    kasaView->verticalHeader()->hide();
    kasaView->setSelectionBehavior(QAbstractItemView::SelectRows);
    kasaView->setShowGrid(false);
    kasaView->horizontalHeader()->setStretchLastSection(true);
    kasa->setView(kasaView);
    add(QStringLiteral("Kasa"), kasa, "kasa");
    islem = new QComboBox(this);
    add(QStringLiteral("İşlem"), islem, "islem");
    tutar = new QLineEdit(this);
    add(QStringLiteral("Tutarı"), tutar, "tutar");
    aciklama = new QLineEdit(this);
    add(QStringLiteral("Açıklama"), aciklama, "aciklama");
    form->setColumnStretch(1, 1);
    // The filter is what keeps FLastEntry up to date. A further text field has to be added here
    // and in eventFilter before the on-screen keyboard can type into it.
    for (QLineEdit* e : { tutar, aciklama })
        e->installEventFilter(this);
    root->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    kaydetBtn = new QPushButton(QStringLiteral("Kaydet"), this);
    kaydetBtn->setObjectName(QStringLiteral("kaydetBtn"));
    iptalBtn = new QPushButton(QStringLiteral("İptal"), this);
    iptalBtn->setObjectName(QStringLiteral("iptalBtn"));
    for (QPushButton* b : { kaydetBtn, iptalBtn }) {
        b->setMinimumSize(140, 52);
        b->setAutoDefault(false);
        // The buttons never take the focus, so pressing one leaves the cursor in the field being
        // edited.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    keyb = new TTouchKeyboard(this);
    keyb->setObjectName(QStringLiteral("keyb"));
    keyb->SetKeys(TTouchKeyboard::QwertyKeys());
    keyb->setFixedSize(840, 240);
    root->addWidget(keyb);

    // Needs a value before the first key press, since the handler below uses the pointer without a
    // check.
    FLastEntry = tutar;
    // Touching the keyboard or a combo box may have moved the focus, so it is returned to the last
    // text field before the key arrives.
    connect(keyb, &TTouchKeyboard::BeforeKey, this, [this] { FLastEntry->setFocus(); });
    // An index of -1 means nothing is selected and is stored as key 0. With desks keyed 3 and 5,
    // choosing the second row stores 5.
    connect(kasa, qOverload<int>(&QComboBox::currentIndexChanged), this,
        [this](int i) { FKasa = i < 0 ? 0 : kasa->itemData(i).toInt(); });
    connect(islem, qOverload<int>(&QComboBox::currentIndexChanged), this,
        [this](int i) { FIslem = i < 0 ? 0 : islem->itemData(i).toInt(); });
    connect(kaydetBtn, &QPushButton::clicked, this, [this] {
        // A refused or failed entry keeps the window open with what was typed, to correct or cancel.
        if (Kaydet())
            accept();
    });
    connect(iptalBtn, &QPushButton::clicked, this, [this] { reject(); });
}

TkasaIslemFrm::~TkasaIslemFrm()
{
    // Without an opened table there is nothing to close, for instance when the window was never
    // shown or prepare failed early.
    if (!FTableCreated || !FConn)
        return;
    // The queries are released before the closing statement runs, so none of them is still open on
    // the table.
    kasaQ.reset();
    islemQ.reset();
    mainQ.reset();
    const QString close = KasaIslemCloseText(*FTable);
    // An exception leaving a destructor would end the program. The failure is therefore only
    // logged, and even a failure of the logging itself is swallowed.
    try {
        FConn->ExecQuery(close, false);
    } catch (const std::exception& e) {
        // The rows of a connection that ends go with it; the next window empties whatever is left.
        try {
            FConn->addLog(QStringLiteral("Kasa işlemi tablosu temizlenemedi (") + close.trimmed()
                + QStringLiteral("): ") + what(e));
        } catch (...) {
        }
    }
}

void TkasaIslemFrm::error(const QString& headline, const QString& text)
{
    ShowErrorBox(ErrorBox, headline, text);
}

bool TkasaIslemFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the text fields count. After a desk is chosen, the on-screen keyboard goes on typing
    // into the amount or note used last. The event is passed on, so focus handling is unchanged.
    if (event->type() == QEvent::FocusIn && (watched == tutar || watched == aciklama))
        FLastEntry = static_cast<QLineEdit*>(watched);
    return QDialog::eventFilter(watched, event);
}

void TkasaIslemFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The preparation runs once. Showing the window again must not reset the date and choices or
    // open the work table a second time.
    if (FShown)
        return;
    FShown = true;
    LayoutTouchKeyboard(*keyb, 4, 12);
    tarih->setDateTime(QDateTime::currentDateTime());
    // Preparation happens here and not in the constructor because FConn is assigned after
    // construction.
    try {
        prepare();
    } catch (const std::exception& e) {
        // Without its cash desks and operations an entry would be posted to desk 0.
        kaydetBtn->setEnabled(false);
        error(QStringLiteral("Kasa İşlemi Hazırlanamadı"),
            what(e) + QStringLiteral("\r\n\r\nBağlantıyı kontrol edip pencereyi yeniden açın."));
    }
    tutar->setFocus();
}

void TkasaIslemFrm::prepare()
{
    FTable = KasaIslemScratchTable(FConn->serverType());
    mainQ = FConn->CreateQ();
    // Only the text is set here; the query is opened further down, after the opening statement has
    // made the table ready.
    mainQ->SetSQL(QStringLiteral("SELECT * FROM ") + FTable->FullTableName());
    // No structure changes here: other tills on the file may have this window open right now.
    try {
        FConn->ExecQuery(KasaIslemOpenText(*FTable), false);
    } catch (const Error& e) {
        // The error is rethrown with the table's name and advice in front, and showEvent displays
        // it.
        throw Error(QStringLiteral("Kasa işlemi tablosu (") + FTable->FullTableName()
            + QStringLiteral(") kullanılamıyor. Programı kapatıp yeniden açın; düzelmezse veritabanı yapısını kontrol "
                             "ettirin.\r\n")
            + e.Message());
    }
    // Set right after the opening succeeds and before the queries below. If one of those throws,
    // the destructor still closes the table.
    FTableCreated = true;

    kasaQ = FConn->CreateQ();
    islemQ = FConn->CreateQ();
    FConn->openQ(FConn->SelectKasaSQL(), kasaQ.get());
    FConn->openQ(FConn->KasaIslemlerSQL(), islemQ.get());
    FConn->openQ(mainQ->SQL(), mainQ.get());

    // The new row: 0 in both columns until a cash desk and an operation exist.
    FKasa = 0;
    FIslem = 0;
    {
        // Filling a box changes its current index, which would run the handlers on half-built
        // lists. The blockers hold the signals back until the end of this block.
        const QSignalBlocker a(kasa);
        const QSignalBlocker b(islem);
        fillChoice(kasa, *kasaQ, { QStringLiteral("KASAADI"), QStringLiteral("ACIKLAMA") }, QStringLiteral("IND"));
        fillChoice(islem, *islemQ, { QStringLiteral("ISLEM") }, QStringLiteral("ID"));
        kasa->setCurrentIndex(kasa->count() > 0 ? 0 : -1);
        islem->setCurrentIndex(islem->count() > 0 ? 0 : -1);
    }
    // The handlers did not run for the first selection, so the keys are copied by hand. Without
    // this the boxes would show a desk and an operation while 0 was recorded. An empty list leaves
    // its key at 0.
    if (kasa->count() > 0)
        FKasa = kasa->itemData(0).toInt();
    if (islem->count() > 0)
        FIslem = islem->itemData(0).toInt();
}

// Returns true only when the data module took the record without an exception; the save button
// closes the window on that answer. The amount is checked first, so unreadable text never reaches
// the database.
bool TkasaIslemFrm::Kaydet()
{
    long double amount = 0;
    if (!TryReadAmount(tutar->text(), amount)) {
        error(QStringLiteral("Hatalı Giriş"),
            ConversionErrorText(tutar->text())
                + QStringLiteral("\r\n\r\nKasa işlemi kaydedilmedi. Tutarı 12,50 gibi düzeltip yeniden kaydedin."));
        // Set explicitly so that the on-screen keyboard corrects the amount even if the note was
        // edited last. The text is selected, so the next key replaces it.
        FLastEntry = tutar;
        tutar->setFocus();
        tutar->selectAll();
        return false;
    }
    try {
        QByteArray bytes
            = KasaIslemRecord(tarih->dateTime(), FKasa, FIslem, aciklama->text(), static_cast<double>(amount));
        // The buffer reads from the byte array without owning it, so the array must be declared
        // first and stay unchanged until ReadKasaIslem returns.
        QBuffer S(&bytes);
        S.open(QIODevice::ReadOnly);
        FConn->ReadKasaIslem(S);
    } catch (const std::exception& e) {
        error(QStringLiteral("Kasa İşlemi Kaydedilemedi"),
            what(e)
                + QStringLiteral("\r\n\r\nKasa işlemi kaydedilmedi. Bağlantıyı kontrol edip yeniden kaydedin ya da "
                                 "\"İptal\" ile çıkın."));
        return false;
    }
    return true;
}

void ShowKasaIslem(TvzUniversalDataMod* dm, QWidget* owner, const TErrorBox& errorBox)
{
    TkasaIslemFrm form(owner);
    // The connection and the error box must be in place before exec, because showing the window
    // already loads the lists and may report an error.
    form.FConn = dm;
    form.ErrorBox = errorBox;
    form.exec();
}

} // namespace vz

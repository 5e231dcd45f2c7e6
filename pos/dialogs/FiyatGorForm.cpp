/*
 * Looks up one sale unit and shows its values in a column of labels built from a table of captions
 * and query columns. The barcode entry and the pick list both end by storing the unit and stock
 * numbers in FBirimID and FStokID and calling ShowStok, which runs one query and fills the labels
 * by column name. A price change acts on the stored unit and then rereads it through the same
 * path. Lookups and changes started from the window run inside guarded, so a database error
 * becomes a message box and the window stays usable.
 */
#include "pos/dialogs/FiyatGorForm.h"

#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
#include "pos/dialogs/MiktarForm.h"
#include "pos/dialogs/SelectForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vz {

namespace {
const QString kYetkiler = QStringLiteral("TERVOYETKILER");
const QString kMoney = QStringLiteral("#,#0.#0");

// One row of the window. The caption is UTF-8 text for the cashier; the field is both the label's
// object name and the query column it is filled from, so a misspelt field gives a row that stays
// empty rather than an error.
struct Shown
{
    const char* caption;
    const char* field;
};
// The order here is the row order on screen. FIYATI and ALISFIYATI are also looked for by name
// elsewhere in this code, so renaming either means changing those places too.
const Shown kShown[] = { { "Stok Kodu", "STOKKODU" }, { "Ürün Adı", "CINSI" }, { "Birimi", "BIRIMADI" },
    { "Fiyatı", "FIYATI" }, { "Envanter", "DEPO" }, { "Ö.K. 1", "KOD1" }, { "Ö.K. 2", "KOD2" }, { "Ö.K. 3", "KOD3" },
    { "Ö.K. 4", "KOD4" }, { "Ö.K. 5", "KOD5" }, { "Grup Adı", "GRUPADI" }, { "Alt Grup Adı", "ALTGRUP" },
    { "Alış Fiyatı", "ALISFIYATI" } };
} // namespace

TfiyatGorForm::TfiyatGorForm(TvzUniversalDataMod* dataMod, TBaseReaderWriter& settings, QWidget* parent)
    : QDialog(parent)
    , FDM(dataMod)
    , FSettings(settings)
{
    setWindowTitle(QStringLiteral("Fiyat Gör"));
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    barkodEdit = new QLineEdit(this);
    barkodEdit->setObjectName(QStringLiteral("barkodEdit"));
    barkodEdit->setPlaceholderText(QStringLiteral("Barkod"));
    barkodEdit->setMinimumHeight(44);
    QFont f = barkodEdit->font();
    f.setPointSize(16);
    barkodEdit->setFont(f);
    barkodEdit->installEventFilter(this);
    top->addWidget(barkodEdit, 1);
    AraBtn = new QPushButton(QStringLiteral("Ara"), this);
    AraBtn->setMinimumSize(110, 44);
    // With auto-default off, Enter in the barcode entry cannot press a button as well; the event
    // filter alone handles that key.
    AraBtn->setAutoDefault(false);
    top->addWidget(AraBtn);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    int row = 0;
    for (const Shown& s : kShown) {
        auto* caption = new QLabel(QString::fromUtf8(s.caption), this);
        auto* value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(s.field));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont vf = value->font();
        vf.setPointSize(QLatin1String(s.field) == QLatin1String("FIYATI") ? 22 : 13);
        vf.setBold(true);
        value->setFont(vf);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        FValues.insert(QString::fromLatin1(s.field), value);
        // The caption is kept because showEvent has to hide it together with its value; hiding the
        // value alone would reveal that a purchase price exists.
        if (QLatin1String(s.field) == QLatin1String("ALISFIYATI"))
            AlisFiyatiCaption = caption;
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid, 1);

    auto* buttons = new QHBoxLayout;
    FiyatDegistirBtn = new QPushButton(QStringLiteral("Fiyat Değiştir"), this);
    FiyatDegistirBtn->setMinimumHeight(48);
    FiyatDegistirBtn->setAutoDefault(false);
    KapatBtn = new QPushButton(QStringLiteral("Kapat"), this);
    KapatBtn->setMinimumSize(140, 48);
    KapatBtn->setAutoDefault(false);
    buttons->addWidget(FiyatDegistirBtn);
    buttons->addStretch(1);
    buttons->addWidget(KapatBtn);
    layout->addLayout(buttons);

    // Exceptions must not travel through Qt's signal delivery, so the clicks that reach the
    // database go through guarded.
    connect(AraBtn, &QPushButton::clicked, this, [this] { guarded([this] { AraClick(); }); });
    connect(FiyatDegistirBtn, &QPushButton::clicked, this, [this] { guarded([this] { FiyatDegistirClick(); }); });
    connect(KapatBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TfiyatGorForm::~TfiyatGorForm() = default;

void TfiyatGorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not reset the item being shown.
    if (event->spontaneous())
        return;
    FBirimID = -1;
    FStokID = -1;
    // Both rights default to false, so a till without these settings shows neither the price
    // change nor the purchase price.
    FiyatDegistirBtn->setVisible(FSettings.ReadBool(kYetkiler, QStringLiteral("FIYATGORFIYATDEGISTIR"), false));
    const bool alis = FSettings.ReadBool(kYetkiler, QStringLiteral("FIYATGORALISFIYATI"), false);
    AlisFiyatiCaption->setVisible(alis);
    FValues.value(QStringLiteral("ALISFIYATI"))->setVisible(alis);
    barkodEdit->setFocus();
}

bool TfiyatGorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == barkodEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the number pad; scanners and
        // cashiers may send either. Returning true consumes the key, so the dialog does not
        // process it again.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { BarkodEnter(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfiyatGorForm::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        ShowErrorBox(FErrorBox, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
    }
}

// The code is copied before the entry is emptied, because the not-found message still has to quote
// it. The entry is emptied after the lookup returns, so if the lookup throws, the typed barcode is
// still there to try again. An entry of blanks does nothing and leaves the shown item alone.
void TfiyatGorForm::BarkodEnter()
{
    const QString code = barkodEdit->text().trimmed();
    if (code.isEmpty())
        return;
    int stokID = -1;
    double miktar = 1;
    const int birimID = FDM->FindBirimKartNo(barkodEdit->text(), stokID, miktar);
    barkodEdit->clear();
    if (birimID <= 0) {
        // The item shown before must not stand beside a code it does not belong to: a customer would be
        // told its price.
        ClearShown();
        ShowErrorBox(FErrorBox, QStringLiteral("Ürün Bulunamadı"),
            QStringLiteral("\"%1\" barkodlu ürün bulunamadı.\r\nBarkodu kontrol edip yeniden okutun ya da "
                           "\"Ara\" ile listeden seçin.")
                .arg(code));
        barkodEdit->setFocus();
        return;
    }
    FBirimID = birimID;
    FStokID = stokID;
    ShowStok();
}

// The numbers are reset together with the labels. Otherwise the price button would still change
// the unit whose values have just disappeared from the screen.
void TfiyatGorForm::ClearShown()
{
    FBirimID = -1;
    FStokID = -1;
    for (QLabel* value : std::as_const(FValues))
        value->clear();
}

void TfiyatGorForm::AraClick()
{
    int birimID = -1;
    int stokID = -1;
    bool ok = false;
    if (FPickStok) {
        ok = FPickStok(birimID, stokID);
    } else {
        QVariant key, second;
        ok = ShowSelectForm(this, FDM, FDM->CreateStoklarSQL(QString()), QStringLiteral("Stok Seçin"),
            QStringLiteral("STOKKODU;CINSI;DEPO;BIRIMADI"), QStringLiteral("Stok Kodu;Ürün Cinsi;Depo Mik.;Birim Adı"),
            QStringLiteral("BIRIMKARTNO"), key, second, slStok, &FSettings, FErrorBox);
        birimID = key.toInt();
        stokID = second.toInt();
    }
    barkodEdit->clear();
    // A cancelled list empties the barcode entry but keeps the item shown before, with its
    // numbers.
    if (!ok)
        return;
    // The list may answer with a unit and no stock number. An empty second value converts to 0,
    // which is below 1, so the stock number is then looked up from the unit.
    if (stokID < 1)
        stokID = FDM->FindStokKartNo(birimID);
    FBirimID = birimID;
    FStokID = stokID;
    ShowStok();
}

void TfiyatGorForm::FiyatDegistirClick()
{
    // No unit is shown yet, or the last barcode was not found, so there is nothing to reprice.
    if (FBirimID <= 0)
        return;
    long double value = 0;
    const QString caption = QStringLiteral("Satış Fiyatı");
    const bool ok = FAskValue ? FAskValue(caption, value) : ShowMiktar(this, caption, value, FErrorBox);
    if (!ok)
        return;
    // A return goes through its own way: a sale price is above 0.
    if (!(value > 0)) {
        ShowErrorBox(FErrorBox, QStringLiteral("Hatalı Giriş"),
            QStringLiteral("Satış fiyatı 0'dan büyük olmalıdır; fiyat değiştirilmedi."));
        return;
    }
    // The item is read again after a successful change, so the label shows what the database now
    // holds and not what was typed. When the change is not made, the old values stay.
    if (FDM->changeBirimFiyat(FBirimID, static_cast<double>(value)))
        ShowStok();
}

void TfiyatGorForm::ShowStok()
{
    // The query object is created on first use and reused for each later item.
    if (!stokQ)
        stokQ = FDM->CreateQ();
    FDM->openQ(FDM->FiyatGorSQL(FBirimID, FStokID, FDepo), stokQ.get());
    for (auto it = FValues.cbegin(); it != FValues.cend(); ++it) {
        const std::optional<db::Field> field = stokQ->FindField(it.key());
        // A column the query does not return and a result without rows both empty the label, so no
        // value of the previous item survives.
        if (!field || stokQ->IsEmpty()) {
            it.value()->clear();
            continue;
        }
        // The stock quantity shares the number format of the prices. A null skips the formatting,
        // so that a missing price is not run through the number conversion and shown as an amount.
        const bool money = it.key() == QLatin1String("FIYATI") || it.key() == QLatin1String("ALISFIYATI")
            || it.key() == QLatin1String("DEPO");
        it.value()->setText(money && !field->IsNull() ? FormatFloat(kMoney, field->AsFloat()) : field->AsString());
    }
}

void ShowFiyatGor(
    QWidget* owner, TvzUniversalDataMod* dataMod, int depo, TBaseReaderWriter* settings, const TErrorBox& errorBox)
{
    // The depot and the error box are set before exec, because the first lookup in the window
    // already uses them.
    TfiyatGorForm form(dataMod, SettingsOrApp(settings), owner);
    form.FDepo = depo;
    form.FErrorBox = errorBox;
    form.exec();
}

} // namespace vz

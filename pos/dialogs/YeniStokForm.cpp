/*
 * Runs a modal dialog that enters a new stock item and saves it only after its values pass the
 * checks. On show, formShow fills the widgets from FStokKart and fillLists then adds the values
 * found in the database. The save button calls kaydet, which builds a separate card, validates it
 * and passes it to addNewStok; the window closes only when that returns true. A failed check goes
 * through refuse, with entryOf translating the checker's field into the widget to focus. FStokKart
 * has to be set before the dialog is shown.
 */
#include "pos/dialogs/YeniStokForm.h"

#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
#include "pos/rules/NewStokCheck.h"
#include "pos/rules/TillDb.h"
#include "pos/rules/TillMath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vz {

// The listed window hints ask for a title bar and a system menu but leave out the close button.
TyeniStokForm::TyeniStokForm(TvzUniversalDataMod* dataMod, TBaseReaderWriter& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , FConn(dataMod)
    , FSettings(settings)
{
    setWindowTitle(QStringLiteral("Yeni Stok"));
    resize(900, 720);
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    const auto entry = [this](QFormLayout* form, const QString& caption, const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMinimumHeight(34);
        form->addRow(caption, e);
        return e;
    };
    const auto list = [this](QFormLayout* form, const QString& caption, const QString& name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        // Editable, so that a value missing from the list can be typed and setEditText has an edit
        // field to write to.
        c->setEditable(true);
        c->setMinimumHeight(34);
        form->addRow(caption, c);
        return c;
    };
    StokKodu = entry(left, QStringLiteral("Stok Kodu"), QStringLiteral("StokKodu"));
    Cinsi = entry(left, QStringLiteral("Cinsi"), QStringLiteral("Cinsi"));
    KDV = entry(left, QStringLiteral("KDV"), QStringLiteral("KDV"));
    Dahil = new QCheckBox(QStringLiteral("Dahil"), this);
    left->addRow(QString(), Dahil);
    Barkod = entry(left, QStringLiteral("Barkod"), QStringLiteral("Barkod"));
    SatisFiyati = entry(left, QStringLiteral("Satış Fiyatı"), QStringLiteral("SatisFiyati"));
    BirimAdi = list(left, QStringLiteral("Birim Adı"), QStringLiteral("BirimAdi"));
    GrupAdi = list(right, QStringLiteral("Grup Adı"), QStringLiteral("GrupAdi"));
    AltGrupAdi = list(right, QStringLiteral("Alt Grup Adı"), QStringLiteral("AltGrupAdi"));
    // Array index and label differ by one: OzelKod[0] gets the caption "1. Özel Kod" and the
    // object name "OzelKod1".
    for (int i = 0; i < 5; ++i)
        OzelKod[i] = list(right, QStringLiteral("%1. Özel Kod").arg(i + 1), QStringLiteral("OzelKod%1").arg(i + 1));
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns);

    keyb = new TTouchKeyboard(this);
    keyb->SetKeys(TTouchKeyboard::QwertyKeys());
    keyb->setMinimumHeight(220);
    layout->addWidget(keyb, 1);

    // "Kaydet" closes the window only once the card is saved: a refused entry stays to be corrected.
    KaydetBtn = ResultButton(this, QStringLiteral("Kaydet"), QDialog::Accepted);
    // Drops every connection made on the button so far, so that the handler below alone decides
    // whether a click closes the window. It has to stay ahead of the connect call, or it would
    // remove that handler too.
    KaydetBtn->disconnect();
    connect(KaydetBtn, &QPushButton::clicked, this, [this] {
        // Exceptions are caught here because they must not travel through Qt's signal delivery.
        // When one is thrown, accept() is not reached and the window stays open with the entries
        // intact.
        try {
            if (kaydet())
                accept();
        } catch (const std::exception& e) {
            ShowErrorBox(FErrorBox, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
        }
    });
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    AddButtonRow(layout, KaydetBtn, IptalBtn);
}

void TyeniStokForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system are skipped, so minimising and restoring does not
    // reset the entries or run the list query again.
    if (event->spontaneous())
        return;
    // A failure while filling, for example in the list query, is reported and the dialog still
    // opens with what was set up to that point.
    try {
        formShow();
    } catch (const std::exception& e) {
        ShowErrorBox(FErrorBox, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
    }
}

// Writes the card's own texts first and leaves the lists for last, since a filled list replaces
// the text of its box. If the query in fillLists throws, the entries, keyboard and focus are
// already in place.
void TyeniStokForm::formShow()
{
    StokKodu->setText(FStokKart.FStokKodu);
    Cinsi->setText(FStokKart.FCinsi);
    KDV->setText(QString::number(FStokKart.FKDV));
    Dahil->setChecked(FStokKart.FKDVDahil);
    BirimAdi->setEditText(FStokKart.FBirimAdi);
    Barkod->setText(FStokKart.FBarkod);
    // The price is shown with four decimals, so 12.5 gets three trailing zeros.
    SatisFiyati->setText(FormatFloat(QStringLiteral("0.0000"), FStokKart.FSatisFiyati));
    GrupAdi->setEditText(FStokKart.FGrup);
    AltGrupAdi->setEditText(FStokKart.FAltGrup);
    const QString kod[5] = { FStokKart.FKod1, FStokKart.FKod2, FStokKart.FKod3, FStokKart.FKod4, FStokKart.FKod5 };
    for (int i = 0; i < 5; ++i)
        OzelKod[i]->setEditText(kod[i]);
    const bool keyboard = FSettings.ReadBool(QStringLiteral("TERVOYETKILER"), QStringLiteral("VIRTUALKEYBOARD"), true);
    keyb->setVisible(keyboard);
    if (!keyboard)
        resize(width(), height() - keyb->height());
    LayoutTouchKeyboard(*keyb, kTurkishKeyboardRows, kTurkishKeyboardCols);
    StokKodu->setFocus();
    fillLists();
}

// Distributes the rows of one query over seven combo boxes by their KNO value. BirimAdi is not
// among them and keeps the card's unit.
void TyeniStokForm::fillLists()
{
    std::unique_ptr<db::Query> q = FConn->CreateQ();
    FConn->openQ(FConn->SelectDistinctStokSQL(), q.get());
    for (q->First(); !q->Eof(); q->Next()) {
        const int kno = q->FieldByName(QStringLiteral("KNO")).AsInteger();
        const QString kod = q->FieldByName(QStringLiteral("KOD")).AsString();
        // KNO 1 to 5 select a special code box, so 3 goes to OzelKod[2]; 98 and 99 select group
        // and sub-group. Rows with another KNO get a null target and are skipped.
        QComboBox* target = kno >= 1 && kno <= 5 ? OzelKod[kno - 1]
            : kno == 98                          ? GrupAdi
            : kno == 99                          ? AltGrupAdi
                                                 : nullptr;
        if (target)
            target->addItem(kod);
    }
    // A list the back office fills offers its first value in place of the card's.
    for (QComboBox* c : { GrupAdi, AltGrupAdi, OzelKod[0], OzelKod[1], OzelKod[2], OzelKod[3], OzelKod[4] })
        if (c->count() > 0)
            c->setCurrentIndex(0);
}

// Answers false in every case, so that kaydet can report, move the focus and leave in a single
// return statement.
bool TyeniStokForm::refuse(QWidget* entry, const QString& text)
{
    ShowErrorBox(FErrorBox, QStringLiteral("Hatalı Giriş"), text);
    entry->setFocus();
    // In a line edit the refused text is selected, so typing replaces it; a combo box fails the
    // cast and only gets the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(entry))
        edit->selectAll();
    return false;
}

bool TyeniStokForm::kaydet()
{
    // Works on a copy so that a refusal halfway leaves FStokKart unchanged. Members without a
    // widget here keep the values they had in FStokKart.
    TStokKart card = FStokKart;
    bool ok = false;
    // Whole numbers only: " 20 " gives 20, while an empty text or "18.5" leaves ok false and is
    // refused.
    const int kdv = KDV->text().trimmed().toInt(&ok);
    if (!ok)
        return refuse(KDV,
            QStringLiteral("\"%1\" geçerli bir KDV oranı değil. KDV alanına tam sayı girin (ör. 20).")
                .arg(KDV->text()));
    card.FKDV = kdv;
    card.FKDVDahil = Dahil->isChecked();
    long double fiyat = 0;
    if (!ReadTypedAmount(SatisFiyati->text(), fiyat))
        return refuse(SatisFiyati, ConversionErrorText(SatisFiyati->text()));
    card.FSatisFiyati = fiyat;
    card.FStokKodu = StokKodu->text();
    card.FCinsi = Cinsi->text();
    card.FBarkod = Barkod->text();
    card.FBirimAdi = BirimAdi->currentText();
    card.FGrup = GrupAdi->currentText();
    card.FAltGrup = AltGrupAdi->currentText();
    card.FKod1 = OzelKod[0]->currentText();
    card.FKod2 = OzelKod[1]->currentText();
    card.FKod3 = OzelKod[2]->currentText();
    card.FKod4 = OzelKod[3]->currentText();
    card.FKod5 = OzelKod[4]->currentText();
    // Checked against the columns as the database declares them, before anything is written.
    const TNewStokCheck::TRefusal refusal
        = TNewStokCheck::Check(card, [this](const QString& table) { return TModuleTillDb(FConn).textLengths(table); });
    // An empty Text means the card was accepted; otherwise Field says which entry to return to.
    if (!refusal.Text.isEmpty())
        return refuse(entryOf(int(refusal.Field)), refusal.Text);
    // The member is updated only after this call returns. If it throws, FStokKart keeps its former
    // values and the click handler shows the error.
    FConn->addNewStok(card);
    FStokKart = card;
    return true;
}

// Takes the field as an int and casts it back to the checker's enum. The result is never null, so
// refuse can use it without a check.
QWidget* TyeniStokForm::entryOf(int field) const
{
    using F = TNewStokCheck::TField;
    switch (F(field)) {
    case F::StokKodu:
        return StokKodu;
    case F::Cinsi:
        return Cinsi;
    case F::Barkod:
        return Barkod;
    case F::BirimAdi:
        return BirimAdi;
    case F::Grup:
        return GrupAdi;
    case F::AltGrup:
        return AltGrupAdi;
    case F::Kod1:
    case F::Kod2:
    case F::Kod3:
    case F::Kod4:
    case F::Kod5:
        // Relies on Kod1 to Kod5 having consecutive enum values: Kod3 minus Kod1 is 2, which is
        // the third box.
        return OzelKod[field - int(F::Kod1)];
    case F::KDV:
        return KDV;
    case F::SatisFiyati:
    case F::None:
        break;
    }
    // Reached for the price, for None and for a value without a case, so the focus falls on the
    // price entry.
    return SatisFiyati;
}

// True means that addNewStok returned without throwing, since accept() is called only after kaydet
// succeeds. The edited copy goes away with the form.
bool ShowYeniStok(QWidget* owner, TvzUniversalDataMod* dataMod, const TStokKart& card, TBaseReaderWriter* settings,
    const TErrorBox& errorBox)
{
    TyeniStokForm form(dataMod, SettingsOrApp(settings), owner);
    form.FStokKart = card;
    form.FErrorBox = errorBox;
    return form.exec() == QDialog::Accepted;
}

} // namespace vz

/*
 * Runs a modal dialog that edits a working copy of a customer card and hands the result to the
 * data module. ShowYeniCariKart puts the card into FCariKart, showEvent copies it into the entry
 * widgets, and kaydet copies the widgets back and calls addNewCari. Because the widgets are filled
 * on show and not in the constructor, the card must be assigned before the dialog is opened.
 */
#include "pos/dialogs/YeniCariKartForm.h"

#include "data/Settings.h"
#include "data/UniversalDataMod.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vz {

TyeniCariKartForm::TyeniCariKartForm(TvzUniversalDataMod* dataMod, TBaseReaderWriter& settings, QWidget* parent)
    : QDialog(parent)
    , FConn(dataMod)
    , FSettings(settings)
{
    setWindowTitle(QStringLiteral("Cari Kart Bilgileri"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Captures by reference, which holds only because the lambda is used inside the constructor
    // and never stored.
    const auto entry = [&](const QString& caption, const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMinimumHeight(34);
        form->addRow(caption, e);
        return e;
    };
    FirmaKodu = entry(QStringLiteral("Firma Kodu"), QStringLiteral("FirmaKodu"));
    FirmaAdi = entry(QStringLiteral("Firma Adı"), QStringLiteral("FirmaAdi"));
    FirmaUnvani = entry(QStringLiteral("Firma Ünvanı"), QStringLiteral("FirmaUnvani"));
    VergiDairesi = entry(QStringLiteral("Vergi Dairesi"), QStringLiteral("VergiDairesi"));
    VergiNosu = entry(QStringLiteral("Vergi Nosu"), QStringLiteral("VergiNosu"));
    Ilce = entry(QStringLiteral("İlçe"), QStringLiteral("Ilce"));
    Sehir = entry(QStringLiteral("Şehir"), QStringLiteral("Sehir"));
    Adres = new QPlainTextEdit(this);
    Adres->setObjectName(QStringLiteral("Adres"));
    // Tab moves on to the next entry instead of putting a tab character into the address.
    Adres->setTabChangesFocus(true);
    Adres->setFixedHeight(70);
    form->addRow(QStringLiteral("Adres"), Adres);
    Telefon = entry(QStringLiteral("Telefon"), QStringLiteral("Telefon"));
    layout->addLayout(form);

    keyb = new TTouchKeyboard(this);
    keyb->SetKeys(TTouchKeyboard::QwertyKeys());
    keyb->setMinimumHeight(220);
    layout->addWidget(keyb, 1);

    // The address of FErrorBox is passed, not its value, because the handler is assigned only
    // after construction.
    KaydetBtn = ResultButton(
        this, QStringLiteral("Kaydet"), QDialog::Accepted, [this] { kaydet(); }, &FErrorBox);
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    AddButtonRow(layout, KaydetBtn, IptalBtn);
}

void TyeniCariKartForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window;
    // refilling then would overwrite what was typed.
    if (event->spontaneous())
        return;
    FirmaKodu->setText(FCariKart.FFirmaKodu);
    FirmaAdi->setText(FCariKart.FFirmaAdi);
    FirmaUnvani->setText(FCariKart.FFirmaUnvani);
    VergiDairesi->setText(FCariKart.FVergiDairesi);
    VergiNosu->setText(FCariKart.FVergiNosu);
    Ilce->setText(FCariKart.FIlce);
    Sehir->setText(FCariKart.FSehir);
    Adres->setPlainText(FCariKart.FAdres);
    Telefon->setText(FCariKart.FTelefon);
    const bool keyboard = FSettings.ReadBool(QStringLiteral("TERVOYETKILER"), QStringLiteral("VIRTUALKEYBOARD"), true);
    keyb->setVisible(keyboard);
    // The window gives up the keyboard's share of its height: with a keyboard 220 high, 700
    // becomes 480.
    if (!keyboard)
        resize(width(), height() - keyb->height());
    LayoutTouchKeyboard(*keyb, kTurkishKeyboardRows, kTurkishKeyboardCols);
    FirmaKodu->setFocus();
}

// Takes every entry as typed, so a blank one reaches addNewCari as an empty string. FCariKart is
// overwritten first and keeps the typed values even if the call throws.
void TyeniCariKartForm::kaydet()
{
    FCariKart.FFirmaKodu = FirmaKodu->text();
    FCariKart.FFirmaAdi = FirmaAdi->text();
    FCariKart.FFirmaUnvani = FirmaUnvani->text();
    FCariKart.FVergiDairesi = VergiDairesi->text();
    FCariKart.FVergiNosu = VergiNosu->text();
    FCariKart.FIlce = Ilce->text();
    FCariKart.FSehir = Sehir->text();
    FCariKart.FAdres = Adres->toPlainText();
    FCariKart.FTelefon = Telefon->text();
    FConn->addNewCari(FCariKart, false);
}

bool ShowYeniCariKart(QWidget* owner, TvzUniversalDataMod* dataMod, const TCariKart& card, TBaseReaderWriter* settings,
    const TErrorBox& errorBox)
{
    TyeniCariKartForm form(dataMod, SettingsOrApp(settings), owner);
    // Must precede exec(), whose show event reads the card.
    form.FCariKart = card;
    form.FErrorBox = errorBox;
    return form.exec() == QDialog::Accepted;
}

} // namespace vz

#include "pos/dialogs/YeniStokForm.h"

#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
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
    for (int i = 0; i < 5; ++i)
        OzelKod[i] = list(right, QStringLiteral("%1. Özel Kod").arg(i + 1), QStringLiteral("OzelKod%1").arg(i + 1));
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns);

    keyb = new TTouchKeyboard(this);
    keyb->SetKeys(TTouchKeyboard::QwertyKeys());
    keyb->setMinimumHeight(220);
    layout->addWidget(keyb, 1);

    KaydetBtn = ResultButton(
        this, QStringLiteral("Kaydet"), QDialog::Accepted, [this] { kaydet(); }, &FErrorBox);
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    AddButtonRow(layout, KaydetBtn, IptalBtn);
}

void TyeniStokForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    try {
        formShow();
    } catch (const std::exception& e) {
        ShowErrorBox(FErrorBox, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
    }
}

void TyeniStokForm::formShow()
{
    StokKodu->setText(FStokKart.FStokKodu);
    Cinsi->setText(FStokKart.FCinsi);
    KDV->setText(QString::number(FStokKart.FKDV));
    Dahil->setChecked(FStokKart.FKDVDahil);
    BirimAdi->setEditText(FStokKart.FBirimAdi);
    Barkod->setText(FStokKart.FBarkod);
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

void TyeniStokForm::fillLists()
{
    std::unique_ptr<db::Query> q = FConn->CreateQ();
    FConn->openQ(FConn->SelectDistinctStokSQL(), q.get());
    for (q->First(); !q->Eof(); q->Next()) {
        const int kno = q->FieldByName(QStringLiteral("KNO")).AsInteger();
        const QString kod = q->FieldByName(QStringLiteral("KOD")).AsString();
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

void TyeniStokForm::kaydet()
{
    bool ok = false;
    const int kdv = KDV->text().trimmed().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("\"%1\" geçerli bir KDV oranı değil. KDV alanına tam sayı girin (ör. 20).")
                        .arg(KDV->text()));
    FStokKart.FKDV = kdv;
    FStokKart.FKDVDahil = Dahil->isChecked();
    long double fiyat = 0;
    if (!ReadTypedAmount(SatisFiyati->text(), fiyat))
        throw Error(ConversionErrorText(SatisFiyati->text()));
    FStokKart.FSatisFiyati = fiyat;
    FStokKart.FStokKodu = StokKodu->text();
    FStokKart.FCinsi = Cinsi->text();
    FStokKart.FBarkod = Barkod->text();
    FStokKart.FBirimAdi = BirimAdi->currentText();
    FStokKart.FGrup = GrupAdi->currentText();
    FStokKart.FAltGrup = AltGrupAdi->currentText();
    FStokKart.FKod1 = OzelKod[0]->currentText();
    FStokKart.FKod2 = OzelKod[1]->currentText();
    FStokKart.FKod3 = OzelKod[2]->currentText();
    FStokKart.FKod4 = OzelKod[3]->currentText();
    FStokKart.FKod5 = OzelKod[4]->currentText();
    FConn->addNewStok(FStokKart);
}

bool ShowYeniStok(QWidget* owner, TvzUniversalDataMod* dataMod, const TStokKart& card, TBaseReaderWriter* settings,
    const TErrorBox& errorBox)
{
    TyeniStokForm form(dataMod, SettingsOrApp(settings), owner);
    form.FStokKart = card;
    form.FErrorBox = errorBox;
    return form.exec() == QDialog::Accepted;
}

} // namespace vz

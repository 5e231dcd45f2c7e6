/*
 * Takes cash and card money from a customer and posts it as a document stream. ShowOdemeAl sets
 * the customer and opens the window; showEvent loads that customer or, when none was given, offers
 * the button that picks one. Onayla checks the entries, has CollectionStream build the stream,
 * hands it to the data module and then prints if asked. FCariID ties these together: the loading,
 * the check before posting, the stream and the caller's result all read it.
 */
#include "pos/OdemeAlForm.h"

#include "backoffice/DocumentStreams.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
#include "pos/SelectForm.h"

#include <QBuffer>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vz {

// There is one printer function for the whole program, and it is set by assigning through the
// returned reference. While it is empty, Onayla posts without printing.
TTahsilatFisiPrinter& TahsilatFisiPrinter()
{
    static TTahsilatFisiPrinter printer;
    return printer;
}

long double EntryAmount(const QString& text)
{
    const QString t = text.trimmed();
    long double value = 0;
    // Empty text and text that is no number count as 0, so updateTotal can run at each keystroke
    // without an error.
    if (t.isEmpty() || !IsNumeric(t) || !TryStrToFloat(t, value, FixedFormat()))
        return 0;
    return value;
}

TodemeAlForm::TodemeAlForm(TvzUniversalDataMod* dataMod, TBaseReaderWriter& settings, QWidget* parent)
    : QDialog(parent)
    , FDM(dataMod)
    , FSettings(settings)
{
    setWindowTitle(QStringLiteral("Ödeme Bilgileri"));
    resize(640, 640);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    QFont big = font();
    big.setPointSize(14);
    const auto entry = [&](const QString& caption) {
        auto* e = new QLineEdit(this);
        e->setFont(big);
        e->setMinimumHeight(38);
        form->addRow(caption, e);
        return e;
    };
    auto* musteriRow = new QHBoxLayout;
    MusteriEdit = new QLineEdit(this);
    MusteriEdit->setReadOnly(true);
    MusteriEdit->setFont(big);
    MusteriSecBtn = new QPushButton(QStringLiteral("Müşteri Seç"), this);
    // Buttons in a dialog are auto-default, so Enter in an entry could otherwise press this one.
    MusteriSecBtn->setAutoDefault(false);
    MusteriSecBtn->setMinimumHeight(38);
    musteriRow->addWidget(MusteriEdit, 1);
    musteriRow->addWidget(MusteriSecBtn);
    form->addRow(QStringLiteral("Müşteri"), musteriRow);
    bakiyeLabel = new QLabel(QStringLiteral("-"), this);
    bakiyeLabel->setFont(big);
    form->addRow(QStringLiteral("Bakiye"), bakiyeLabel);
    NakitEdit = entry(QStringLiteral("Nakit"));
    VISAEdit = entry(QStringLiteral("Kredi Kartı"));
    aciklamaEdit = entry(QStringLiteral("Açıklama"));
    aciklamaEdit->setText(QStringLiteral("KVR TERVO"));
    toplamLabel = new QLabel(QStringLiteral("-"), this);
    big.setBold(true);
    toplamLabel->setFont(big);
    form->addRow(QStringLiteral("Toplam"), toplamLabel);
    layout->addLayout(form);

    keyb = new TTouchKeyboard(this);
    keyb->SetKeys(TTouchKeyboard::TelephoneKeys());
    // FLastEntry is the entry whose cursor moved last, at first the cash one; before each touch
    // key the focus returns to it. The description got its text before these connections, so that
    // does not make it the last entry.
    FLastEntry = NakitEdit;
    for (QLineEdit* e : { NakitEdit, VISAEdit, aciklamaEdit }) {
        connect(e, &QLineEdit::textChanged, this, [this] { updateTotal(); });
        connect(e, &QLineEdit::cursorPositionChanged, this, [this, e] { FLastEntry = e; });
    }
    connect(keyb, &TTouchKeyboard::BeforeKey, this, [this] { FLastEntry->setFocus(); });
    layout->addWidget(keyb, 1);

    auto* buttons = new QHBoxLayout;
    OnaylaBtn = ResultButton(
        this, QStringLiteral("Onayla"), QDialog::Accepted, [this] { Onayla(false); }, &FErrorBox);
    OnaylaYazdirBtn = ResultButton(
        this, QStringLiteral("Onayla && Yazdır"), QDialog::Accepted, [this] { Onayla(true); }, &FErrorBox);
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    buttons->addWidget(OnaylaBtn);
    buttons->addWidget(OnaylaYazdirBtn);
    buttons->addWidget(IptalBtn);
    layout->addLayout(buttons);
    connect(MusteriSecBtn, &QPushButton::clicked, this, [this] {
        // An exception must not leave a slot and reach Qt's event loop, so a failed choice is
        // shown in a box and the window stays open.
        try {
            musteriSec();
        } catch (const std::exception& e) {
            ShowErrorBox(FErrorBox, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
        }
    });
}

void TodemeAlForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event, as after restoring a minimized window, must not centre the window
    // again or read the customer a second time.
    if (event->spontaneous())
        return;
    if (const QScreen* s = screen())
        move(s->geometry().center() - rect().center());
    LayoutTouchKeyboard(*keyb, 4, 3);
    MusteriSecBtn->setVisible(FCariID <= 0);
    if (FCariID > 0) {
        try {
            LoadCari();
        } catch (const std::exception& e) {
            ShowErrorBox(FErrorBox, QStringLiteral("Müşteri Okunamadı"), QString::fromUtf8(e.what()));
        }
    }
    NakitEdit->setFocus();
}

void TodemeAlForm::LoadCari()
{
    // Cleared before the reading, so that a failed query does not leave an earlier customer's
    // balance on the label.
    bakiyeLabel->clear();
    std::unique_ptr<db::Query> q = FDM->CreateQ();
    FDM->openQ(FDM->FindCariSQL(QVariant(FCariID)), q.get());
    FFirmaKodu = q->FieldByName(QStringLiteral("FIRMAKODU")).AsString();
    FFirmaAdi = q->FieldByName(QStringLiteral("FIRMAADI")).AsString();
    FBakiye = q->FieldByName(QStringLiteral("BAKIYE")).AsFloat();
    MusteriEdit->setText(FFirmaKodu + QStringLiteral(" - ") + FFirmaAdi);
    // The till's balance text: "B" for debit, "A" for credit, "-" for none.
    const QString amount = FormatFloat(QStringLiteral("#,#0.00"), qAbs(FBakiye));
    bakiyeLabel->setText(FBakiye > 0 ? amount + QStringLiteral(" B")
            : FBakiye < 0            ? amount + QStringLiteral(" A")
                                     : QStringLiteral("-"));
}

void TodemeAlForm::updateTotal()
{
    toplamLabel->setText(
        FormatFloat(QStringLiteral("0,0.00"), EntryAmount(NakitEdit->text()) + EntryAmount(VISAEdit->text())));
}

void TodemeAlForm::musteriSec()
{
    int chosen = -1;
    bool ok = false;
    // When FPickCari is set, it takes the place of the selection window.
    if (FPickCari) {
        ok = FPickCari(chosen);
    } else {
        QVariant key, second;
        ok = ShowSelectForm(this, FDM, FDM->SelectCariSQL(QString(), true), QStringLiteral("Müşteriyi Seçin"),
            QStringLiteral("FIRMAKODU;FIRMAADI;KOD1;KOD2;BAKIYE"),
            QStringLiteral("Firma Kodu;Firma Adi;1. Ö.K.;2. Ö.K.;Bakiye"), QStringLiteral("KARTNO"), key, second,
            slCari, &FSettings, FErrorBox);
        chosen = key.toInt();
    }
    // Only a confirmed choice with a positive number replaces the customer; after a cancel the
    // present one and its balance stay.
    if (ok && chosen > 0) {
        FCariID = chosen;
        LoadCari();
    }
}

QByteArray TodemeAlForm::CollectionStream(const QString& belgeNo) const
{
    const long double nakit = EntryAmount(NakitEdit->text());
    const long double visa = EntryAmount(VISAEdit->text());
    // Without a positive total the answer is an empty array; Onayla makes the same test first and
    // so does not post one.
    if (nakit + visa <= 0)
        return {};
    // The clock is read once, so the document date, year, month and record time agree even around
    // midnight. TARIH and the due dates carry midnight, KAYITTARIHI also the time of day.
    const QDateTime now = QDateTime::currentDateTime();
    const double today = DateTimeToDays(QDateTime(now.date(), QTime(0, 0)));
    stream::CariGirisStream c;
    c.Baslik.ACIKLAMA = aciklamaEdit->text();
    c.Baslik.BELGENO = belgeNo;
    c.Baslik.TARIH = today;
    c.Baslik.CARIID = FCariID;
    c.Baslik.PERSONELID = FSettings.ReadInteger(QStringLiteral("TERVOGENEL"), QStringLiteral("PERSONEL"), 1);
    c.Baslik.DOVIZID = 0;
    c.Baslik.KUR = 1;
    c.Baslik.TUTARI = static_cast<double>(nakit + visa);
    c.Baslik.CARIDOVIZTUTARI = c.Baslik.TUTARI;
    c.Baslik.OZELKOD1 = QStringLiteral("KVR TERVO");
    c.Baslik.KAYITTARIHI = DateTimeToDays(now);
    c.Baslik.YIL = now.date().year();
    c.Baslik.AY = now.date().month();
    c.Baslik.KASA = FSettings.ReadInteger(QStringLiteral("TERVOGENEL"), QStringLiteral("KASA"), 1);
    const auto detail = [&](long double amount, int sira, qint32 islem) {
        stream::TCariGirisDetay d;
        d.VADE = today;
        d.TUTAR = static_cast<double>(amount);
        d.KUR = 1;
        d.SIRANO = sira;
        d.ISLEM = islem;
        c.Detaylar << d;
    };
    const int n = (nakit > 0 ? 1 : 0) + (visa > 0 ? 1 : 0);
    if (nakit > 0)
        detail(nakit, 1, stream::islemNakit);
    if (visa > 0) {
        detail(visa, n, stream::islemKart);
        stream::TVisaGiris v;
        v.BANKAKODU = FDM->BankaKodu(FSettings.ReadInteger(QStringLiteral("TERVOGENEL"), QStringLiteral("BANKA"), 1));
        v.BANKA = 0;
        v.SONKULLANMATARIHI = today;
        v.ISLEMTARIHI = today;
        v.TUTARI = static_cast<double>(visa);
        v.TAKSITSAYISI = 1;
        v.KAYITTARIHI = DateTimeToDays(now);
        v.SIRANO = n;
        c.Visalar << v;
    }
    return stream::writeCariGirisStream(c);
}

void TodemeAlForm::Onayla(bool yazdir)
{
    // With no amount nothing is posted and no error is raised, even when the customer is missing
    // too, because this test comes first.
    if (EntryAmount(NakitEdit->text()) + EntryAmount(VISAEdit->text()) <= 0)
        return;
    // A collection belongs to a customer: without one it would be posted to no account.
    if (FCariID <= 0)
        throw Error(QStringLiteral("Tahsilat kaydedilmedi: müşteri seçilmedi. \"Müşteri Seç\" ile müşteriyi seçip "
                                   "tahsilatı yeniden girin."));
    // The apostrophes around the new number are taken out, so that BELGENO holds the bare number.
    const QByteArray bytes = CollectionStream(FDM->YeniCariGirisBelgeNo().remove(QLatin1Char('\'')));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    FDM->ReadCariIslem(0, buffer);
    // Printing follows the posting, so an exception from ReadCariIslem leaves no receipt for money
    // that was not recorded. FBakiye is still the balance LoadCari read, before this collection.
    if (yazdir && TahsilatFisiPrinter())
        TahsilatFisiPrinter()(this,
            { FCariID, FFirmaKodu, FFirmaAdi, FBakiye, FloatToStr(EntryAmount(NakitEdit->text()), FixedFormat()),
                FloatToStr(EntryAmount(VISAEdit->text()), FixedFormat()) });
}

void ShowOdemeAl(QWidget* owner, TvzUniversalDataMod* dataMod, int cariID, int& chosen, TBaseReaderWriter* settings,
    const TErrorBox& errorBox)
{
    TodemeAlForm form(dataMod, SettingsOrApp(settings), owner);
    form.FCariID = cariID;
    form.FErrorBox = errorBox;
    // The result of exec is not looked at: `chosen` gets the window's customer after a cancel too,
    // either the one given or one picked meanwhile.
    form.exec();
    chosen = form.FCariID;
}

} // namespace vz

/*
 * Takes a payment from a customer: cash and card amounts are typed on a keypad, posted through the
 * data module as one document on the customer's account, and printed as a receipt on request. The
 * customer comes from the opener or is picked in the window, and LoadCustomer turns the number
 * into the name and balance shown. Onayla checks the amounts and the customer, builds the
 * document, posts it and only then prints. Picking a customer and printing go through two global
 * function hooks.
 */
#include "pos/dialogs/OdemeAlForm.h"
#include "pos/dialogs/DialogSupport.h"

#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
#include "pos/rules/AccountEntries.h"
#include "pos/rules/TillMath.h"
#include "widgets/TouchKeyboard.h"
#include "widgets/VZTaskDialog.h"

#include <QBuffer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vz {

// Both hooks may be empty: without the first no receipt is printed, and without the second the
// "Müşteri Seç" button does nothing.
std::function<void(const TOdemeMakbuzu&)> OdemeMakbuzuYazdir;
TCariSecFunc OdemeAlCariSec;

namespace {

const QString kTervoGenel = QStringLiteral("TERVOGENEL");
const QString kTervo = QStringLiteral("TERVO");

QString what(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

TodemeAlForm::TodemeAlForm(QWidget* owner, TBaseReaderWriter* settings)
    : QDialog(owner)
    , FSettings(settings)
{
    setWindowTitle(QStringLiteral("Ödeme Bilgileri"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QFont big = font();
    big.setPointSize(14);
    setFont(big);

    auto* root = new QHBoxLayout(this);
    auto* form = new QGridLayout;
    int row = 0;
    auto caption = [&](const QString& text) {
        auto* label = new QLabel(text, this);
        form->addWidget(label, row, 0);
        return label;
    };
    auto entry = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(280);
        e->installEventFilter(this);
        return e;
    };

    caption(QStringLiteral("Müşteri"));
    MusteriEdit = entry("MusteriEdit");
    MusteriEdit->setReadOnly(true);
    MusteriEdit->setFocusPolicy(Qt::NoFocus);
    form->addWidget(MusteriEdit, row++, 1);
    musteriSecBtn = new QPushButton(QStringLiteral("Müşteri Seç"), this);
    musteriSecBtn->setObjectName(QStringLiteral("musteriSecBtn"));
    musteriSecBtn->setAutoDefault(false);
    form->addWidget(musteriSecBtn, row++, 1);
    caption(QStringLiteral("Bakiye"));
    bakiyeLabel = new QLabel(QStringLiteral("-"), this);
    bakiyeLabel->setObjectName(QStringLiteral("bakiyeLabel"));
    form->addWidget(bakiyeLabel, row++, 1);
    caption(QStringLiteral("Nakit"));
    NakitEdit = entry("NakitEdit");
    form->addWidget(NakitEdit, row++, 1);
    caption(QStringLiteral("Kredi Kartı"));
    VISAEdit = entry("VISAEdit");
    form->addWidget(VISAEdit, row++, 1);
    caption(QStringLiteral("Açıklama"));
    aciklamaEdit = entry("aciklamaEdit");
    aciklamaEdit->setText(QStringLiteral("KVR TERVO"));
    form->addWidget(aciklamaEdit, row++, 1);
    caption(QStringLiteral("Toplam"));
    toplamLabel = new QLabel(QStringLiteral("-"), this);
    toplamLabel->setObjectName(QStringLiteral("toplamLabel"));
    QFont bold = toplamLabel->font();
    bold.setBold(true);
    toplamLabel->setFont(bold);
    form->addWidget(toplamLabel, row++, 1);
    form->setRowStretch(row, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(form, 1);
    auto* buttons = new QHBoxLayout;
    onaylaBtn = new QPushButton(QStringLiteral("Onayla"), this);
    onaylaBtn->setObjectName(QStringLiteral("onaylaBtn"));
    onaylaYazdirBtn = new QPushButton(QStringLiteral("Onayla && Yazdır"), this);
    onaylaYazdirBtn->setObjectName(QStringLiteral("onaylaYazdirBtn"));
    iptalBtn = new QPushButton(QStringLiteral("İptal"), this);
    iptalBtn->setObjectName(QStringLiteral("iptalBtn"));
    // Without focus of their own, the buttons leave the cashier's entry active when tapped; with
    // auto-default off, Enter in an entry presses none of them.
    for (QPushButton* b : { onaylaBtn, onaylaYazdirBtn, iptalBtn }) {
        b->setMinimumHeight(56);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    left->addLayout(buttons);
    root->addLayout(left, 1);

    keyb = new TTouchKeyboard(this);
    keyb->setObjectName(QStringLiteral("keyb"));
    keyb->SetKeys(TTouchKeyboard::TelephoneKeys());
    keyb->setFixedSize(270, 320);
    root->addWidget(keyb, 0, Qt::AlignTop);

    // Must be set before the first key, because the keypad handler uses the pointer without a
    // check.
    FLastEntry = NakitEdit;
    // A key of the keypad types into the entry the cashier was last in.
    connect(keyb, &TTouchKeyboard::BeforeKey, this, [this] { FLastEntry->setFocus(); });
    for (QLineEdit* e : { NakitEdit, VISAEdit, aciklamaEdit })
        connect(e, &QLineEdit::textChanged, this, [this] { showTotal(); });
    connect(musteriSecBtn, &QPushButton::clicked, this, [this] { MusteriSec(); });
    connect(onaylaBtn, &QPushButton::clicked, this, [this] { Onayla(false); });
    connect(onaylaYazdirBtn, &QPushButton::clicked, this, [this] { Onayla(true); });
    connect(iptalBtn, &QPushButton::clicked, this, [this] { reject(); });
}

TBaseReaderWriter& TodemeAlForm::settings() const
{
    return FSettings ? *FSettings : *AppSettings();
}

void TodemeAlForm::error(const QString& headline, const QString& text)
{
    ShowErrorBox(ErrorBox, headline, text);
}

// Remembers where the keypad should type. The customer box carries the filter too but is not in
// the list, so it never becomes the target. The event is passed on, so the entry still gets its
// focus.
bool TodemeAlForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (QLineEdit* e : { NakitEdit, VISAEdit, aciklamaEdit })
            if (watched == e)
                FLastEntry = e;
    return QDialog::eventFilter(watched, event);
}

void TodemeAlForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FShown)
        return;
    // The rest runs once per window: a later show neither reads the customer again nor moves the
    // focus.
    FShown = true;
    LayoutTouchKeyboard(*keyb, 4, 3);
    musteriSecBtn->setVisible(FCariID <= 0);
    if (FCariID > 0) {
        try {
            LoadCustomer();
        } catch (const std::exception& e) {
            error(QStringLiteral("Müşteri Okunamadı"),
                what(e) + QStringLiteral("\r\n\r\nBağlantıyı kontrol edip pencereyi yeniden açın."));
        }
    }
    NakitEdit->setFocus();
}

void TodemeAlForm::LoadCustomer()
{
    // Cleared before the query, so a read that throws does not leave an earlier customer's balance
    // on display.
    bakiyeLabel->clear();
    std::unique_ptr<db::Query> q = FDM->CreateQ();
    FDM->openQ(FDM->FindCariSQL(QVariant(FCariID)), q.get());
    // A number without a row gives an empty code and name and a zero balance, while FCariID stays
    // as set.
    if (q->IsEmpty()) {
        FFirmaKodu.clear();
        FFirmaAdi.clear();
        FBakiye = 0;
    } else {
        FFirmaKodu = q->FieldByName(QStringLiteral("FIRMAKODU")).AsString();
        FFirmaAdi = q->FieldByName(QStringLiteral("FIRMAADI")).AsString();
        FBakiye = q->FieldByName(QStringLiteral("BAKIYE")).AsFloat();
    }
    MusteriEdit->setText(FFirmaKodu + QStringLiteral(" - ") + FFirmaAdi);
    bakiyeLabel->setText(BakiyeText(FBakiye));
}

void TodemeAlForm::MusteriSec()
{
    if (!OdemeAlCariSec || !FDM)
        return;
    QVariant key = -1;
    // Only a confirmed, positive key replaces the customer, so cancelling keeps the present one.
    // The field and heading lists pair up by position: BAKIYE and "Bakiye" are both fifth.
    const bool ok = OdemeAlCariSec(FDM->conn.get(), FDM->SelectCariSQL(QString(), true),
        QStringLiteral("Müşteriyi Seçin"), QStringLiteral("FIRMAKODU;FIRMAADI;KOD1;KOD2;BAKIYE"),
        QStringLiteral("Firma Kodu;Firma Adi;1. Ö.K.;2. Ö.K.;Bakiye"), QStringLiteral("KARTNO"), key);
    if (!ok || key.toInt() <= 0)
        return;
    FCariID = key.toInt();
    try {
        LoadCustomer();
    } catch (const std::exception& e) {
        error(QStringLiteral("Müşteri Okunamadı"),
            what(e) + QStringLiteral("\r\n\r\nBağlantıyı kontrol edip müşteriyi yeniden seçin."));
    }
}

void TodemeAlForm::showTotal()
{
    // Reads the entries with the same AmountOrZero as Onayla, so the sum shown is the sum posted:
    // 50 in cash and 25 by card make 75.
    toplamLabel->setText(
        FormatFloat(QStringLiteral("0,0.00"), AmountOrZero(NakitEdit->text()) + AmountOrZero(VISAEdit->text())));
}

void TodemeAlForm::Onayla(bool yazdir)
{
    // Each part is tested below, not only the sum: 100 in cash and -20 by card would add up to 80
    // and pass as a payment.
    const long double nakit = AmountOrZero(NakitEdit->text());
    const long double visa = AmountOrZero(VISAEdit->text());
    // A negative part would make the document's total differ from its details.
    if (nakit < 0 || visa < 0) {
        error(QStringLiteral("Tutar Hatalı"),
            QStringLiteral("Nakit ve kredi kartı tutarı eksi olamaz.\r\nTutarı düzeltip tekrar deneyin."));
        return;
    }
    // With nothing to collect the window closes with OK, without a posting or a receipt, and no
    // customer is needed.
    if (!(nakit + visa > 0)) {
        accept();
        return;
    }
    // Money taken must land on a customer's account: without one the posting would write card -1.
    if (FCariID <= 0) {
        error(QStringLiteral("Müşteri Seçilmedi"),
            QStringLiteral("Tahsilat bir müşterinin hesabına yazılır.\r\n\"Müşteri Seç\" ile müşteriyi seçip "
                           "tekrar deneyin."));
        return;
    }
    // The window closes with OK whatever the posting answers.
    setResult(QDialog::Accepted);
    try {
        TOdemeAlGirdisi g;
        g.CariID = FCariID;
        g.Nakit = nakit;
        g.Visa = visa;
        g.Aciklama = aciklamaEdit->text();
        g.BelgeNo = FDM->YeniCariGirisBelgeNo();
        g.Personel = settings().ReadInteger(kTervoGenel, QStringLiteral("PERSONEL"), 1);
        g.Kasa = settings().ReadInteger(kTervoGenel, QStringLiteral("KASA"), 1);
        // The bank is looked up only for a card part, so a cash payment does not depend on the
        // bank setting.
        if (visa > 0)
            g.BankaKodu = FDM->BankaKodu(settings().ReadInteger(kTervoGenel, QStringLiteral("BANKA"), 1));
        g.Zaman = QDateTime::currentDateTime();
        QByteArray bytes = stream::writeCariGirisStream(OdemeAlStream(g));
        // QBuffer works on the array in place, so bytes must live until ReadCariIslem has
        // returned.
        QBuffer S(&bytes);
        S.open(QIODevice::ReadOnly);
        FDM->ReadCariIslem(0, S);
    } catch (const std::exception& e) {
        error(QStringLiteral("Tahsilat Kaydedilemedi"),
            what(e)
                + QStringLiteral("\r\n\r\nTahsilat kaydedilmedi. Bağlantıyı kontrol edip tahsilatı yeniden "
                                 "girin."));
        // The window closes after a failed posting too, and returning here skips the receipt, so
        // none is printed for money that was not recorded.
        accept();
        return;
    }
    if (yazdir)
        print(nakit, visa);
    accept();
}

void TodemeAlForm::print(long double nakit, long double visa)
{
    TOdemeMakbuzu m;
    m.Dizayn = settings().ReadString(kTervo, QStringLiteral("ODEMEDIZAYN"), QString());
    // Without a design or a print hook the receipt is skipped without a message; the payment is
    // already posted by then.
    if (m.Dizayn.isEmpty() || !OdemeMakbuzuYazdir)
        return;
    m.Yazici = settings().ReadString(kTervo, QStringLiteral("TAHSILATYAZICI"), QString());
    m.CARIKARTNO = FCariID;
    m.FIRMAKODU = FFirmaKodu;
    m.FIRMAADI = FFirmaAdi;
    // The balance read when the customer was loaded, so this payment is not yet counted in it.
    m.BAKIYE = FBakiye;
    m.NAKIT = nakit;
    m.VISA = visa;
    // Caught here rather than in Onayla, so a printing failure is told apart from a failed posting
    // and the window still closes with OK.
    try {
        OdemeMakbuzuYazdir(m);
    } catch (const std::exception& e) {
        error(QStringLiteral("Makbuz Yazdırılamadı"),
            what(e)
                + QStringLiteral("\r\n\r\nTahsilat kaydedildi; yalnızca makbuz yazdırılamadı. Yazıcıyı kontrol "
                                 "edin."));
    }
}

void ShowOdemeAl(TvzUniversalDataMod* dm, int cariID, int& outCariID, QWidget* owner, TBaseReaderWriter* settings,
    const TErrorBox& errorBox)
{
    TodemeAlForm form(owner, settings);
    // The customer and the data module must be set before exec, because the first show event uses
    // them to load the customer.
    form.FCariID = cariID;
    form.FDM = dm;
    form.ErrorBox = errorBox;
    form.exec();
    // Handed back however the window was closed, so a customer picked before cancelling reaches
    // the caller as well.
    outCariID = form.FCariID;
}

} // namespace vz

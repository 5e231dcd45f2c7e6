/*
 * Runs the exchange window: two goods lists side by side, a customer lookup by telephone, and a
 * save that hands both lists to a TExchange. The constructor lays out only the fixed widgets;
 * Prepare adds the lists at the first showing, because they need the depot that is stored after
 * construction. A changed list total comes back through tutarChange, which rewrites the payment
 * line. KaydetClick copies the ids, the settings and the callbacks of the host into the TExchange
 * and accepts the window only when its Save answers true.
 */
#include "pos/dialogs/DegisimForm.h"

#include "data/Error.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/report/Designs.h"
#include "pos/dialogs/OdemeForm.h"
#include "pos/dialogs/UrunListPanel.h"
#include "pos/rules/TillDb.h"
#include "widgets/VZTaskDialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vz {

// The host is taken by value and moved in, so the window keeps its own copy of the callbacks. The
// one FDb made here is lent to both lists and to the exchange, which therefore must not outlive
// the window.
TdegisimForm::TdegisimForm(TvzUniversalDataMod* module, TDegisimHost host, QWidget* parent)
    : QDialog(parent)
    , FDM(module)
    , FHost(std::move(host))
    , FDb(std::make_unique<TModuleTillDb>(module))
{
    setWindowTitle(QStringLiteral("Değişim"));
    resize(1024, 700);
    QFont big = font();
    big.setPointSize(12);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    musLabel = new QLabel(QStringLiteral("Müşteri : "), this);
    musLabel->setFont(big);
    ok1 = new QLineEdit(this);
    musTel = new QLineEdit(this);
    telBtn = new QPushButton(QStringLiteral("Ara"), this);
    top->addWidget(musLabel, 1);
    top->addWidget(new QLabel(QStringLiteral("Ö.K. 1 : "), this));
    top->addWidget(ok1);
    top->addWidget(new QLabel(QStringLiteral("Telefon : "), this));
    top->addWidget(musTel);
    top->addWidget(telBtn);
    layout->addLayout(top);

    auto* headings = new QHBoxLayout;
    iadeHeading = new QLabel(QStringLiteral("Değişim Ürünleri"), this);
    satisHeading = new QLabel(QStringLiteral("Yeni Ürünler"), this);
    iadeHeading->setFont(big);
    satisHeading->setFont(big);
    headings->addWidget(iadeHeading);
    headings->addWidget(satisHeading, 1);
    layout->addLayout(headings);

    Panel6 = new QWidget(this);
    layout->addWidget(Panel6, 1);

    auto* bottom = new QHBoxLayout;
    odemeLabel = new QLabel(QStringLiteral("Ödeme : -"), this);
    odemeLabel->setFont(big);
    bottom->addWidget(odemeLabel, 1);
    kaydetBtn = new QPushButton(QStringLiteral("Kaydet"), this);
    iptalBtn = new QPushButton(QStringLiteral("İptal"), this);
    // A finger on a touch till presses these as it presses the till's command keys.
    MakeTouchButton(kaydetBtn);
    MakeTouchButton(iptalBtn);
    AddButtonRow(bottom, kaydetBtn, iptalBtn);
    // Enter ends a scanned code or the telephone number; it never saves, cancels or deletes.
    for (QPushButton* b : { kaydetBtn, iptalBtn, telBtn }) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    layout->addLayout(bottom);

    // An exception must not leave a slot and run into Qt's event loop, so it ends here in the
    // error box and the window stays open with both lists.
    connect(kaydetBtn, &QPushButton::clicked, this, [this] {
        try {
            KaydetClick();
        } catch (const std::exception& e) {
            error(QStringLiteral("Hata"), QString::fromUtf8(e.what()));
        }
    });
    connect(iptalBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The customer is looked up in the database: a failure goes to the error box, the window stays.
    connect(musTel, &QLineEdit::returnPressed, this, [this] { RunGuarded(FHost.Error, [this] { TelefonEnter(); }); });
    connect(telBtn, &QPushButton::clicked, this, [this] {
        musTel->setFocus();
        RunGuarded(FHost.Error, [this] { TelefonEnter(); });
    });
}

// Defined here because the header only forward-declares TTillDb, and the unique_ptr needs the
// complete type to delete it.
TdegisimForm::~TdegisimForm() = default;

void TdegisimForm::error(const QString& headline, const QString& text)
{
    ShowErrorBox(FHost.Error, headline, text);
}

void TdegisimForm::showEvent(QShowEvent* event)
{
    // Qt sends this event at every showing; FPrepared keeps the later ones from building the lists
    // again.
    QDialog::showEvent(event);
    Prepare();
}

void TdegisimForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A resize can arrive before Prepare has made the lists, hence the test. The heading exists
    // from the constructor on and needs none.
    if (FIade)
        FIade->setFixedWidth(Panel6->width() / 2);
    // The heading is 15 pixels narrower than the left list but never negative: a panel 1000 wide
    // gives a list of 500 and a heading of 485, a panel 20 wide gives max(0, 10 - 15) = 0.
    iadeHeading->setFixedWidth(qMax(0, Panel6->width() / 2 - 15));
}

void TdegisimForm::Prepare()
{
    if (FPrepared)
        return;
    FPrepared = true;
    // The customer the window was opened with is remembered apart, since TelefonEnter may replace
    // FCariID and the exchange is given both.
    FPesinCari = FCariID;
    auto* row = new QHBoxLayout(Panel6);
    row->setContentsMargins(0, 0, 0, 0);
    FIade = new TUrunListPanel(FDM, *FDb, FDepo, Panel6);
    FSatis = new TUrunListPanel(FDM, *FDb, FDepo, Panel6);
    FIade->setObjectName(QStringLiteral("IADETEMP"));
    FSatis->setObjectName(QStringLiteral("SATISTEMP"));
    for (TUrunListPanel* p : { FIade, FSatis }) {
        // The total handed over is ignored: the payment line needs the difference of both lists,
        // whichever of them changed.
        p->OnTutarChange = [this](TUrunListPanel*, long double) { tutarChange(); };
        p->AskFor = FHost.AskFor;
        p->List().Error = [this](const QString& h, const QString& t) { error(h, t); };
    }
    row->addWidget(FIade);
    row->addWidget(FSatis, 1);
    FIade->setFixedWidth(Panel6->width() / 2);
    iadeHeading->setFixedWidth(qMax(0, Panel6->width() / 2 - 15));
    musLabel->setText(QStringLiteral("PEŞİN"));
    FIade->barkod->setFocus();
}

void TdegisimForm::tutarChange()
{
    // Without both lists there is no difference to work out, and the line keeps the "Ödeme : -" of
    // the constructor.
    if (!FIade || !FSatis)
        return;
    odemeLabel->setText(ExchangeDifferenceText(ExchangeDifference(FIade->List(), FSatis->List())));
}

void TdegisimForm::TelefonEnter()
{
    const QString tel = musTel->text().trimmed();
    if (tel.isEmpty())
        return;
    const int card = FDM->FindCariKartWithTel(tel);
    // The same customer again needs no second read and leaves the label alone: with FCariID 7, a
    // number that finds card 7 ends here.
    if (card == FCariID)
        return;
    FCariID = card;
    const QList<QVariantMap> rows = FDb->rows(FDM->FindCariSQL(card));
    const QVariantMap r = rows.isEmpty() ? QVariantMap() : rows.first();
    musLabel->setText(r.value(QStringLiteral("FIRMAKODU")).toString() + QStringLiteral(" - ")
        + r.value(QStringLiteral("FIRMAADI")).toString());
}

void TdegisimForm::KaydetClick()
{
    // A save may be called before the window was shown; this makes sure both lists exist before
    // they are dereferenced below.
    Prepare();
    TExchange exchange(FDM, *FDb, FIade->List(), FSatis->List());
    exchange.FCariID = FCariID;
    exchange.FPesinCari = FPesinCari;
    exchange.FKasa = FKasa;
    exchange.FBanka = FBanka;
    exchange.FDepo = FDepo;
    exchange.OzelKod = ok1->text();
    exchange.PersonelID = FHost.PersonelID;
    exchange.Error = [this](const QString& h, const QString& t) { error(h, t); };
    exchange.ShowPayment = FHost.ShowPayment;
    // When the opener supplies no payment step, ShowOdeme runs over this window and its module.
    // `change` lives only for that call; nothing here reads it back.
    if (!exchange.ShowPayment) {
        exchange.ShowPayment = [this](long double due, bool all, TOdeme& split) {
            long double change = 0;
            return ShowOdeme(this, FDM, FHost.Odeme, change, all, split, due, false, false);
        };
    }
    TBaseReaderWriter& s = SettingsOrApp(FHost.Settings);
    QString design = s.ReadString(QStringLiteral("TERVO"), QStringLiteral("DEGISIMDIZAYN"), QString());
    exchange.Dizayn = report::ResolveDesignPath(design, FHost.ProgramFolder);
    exchange.Printer = s.ReadString(QStringLiteral("TERVO"), QStringLiteral("DEGISIMYAZICI"), QString());
    // Only the value 1 turns the preview on; a missing key reads as 0 and leaves it off.
    exchange.PrintPreview = s.ReadInteger(QStringLiteral("TERVOYETKILER"), QStringLiteral("PRINTPREVIEW"), 0) == 1;
    exchange.BarkodBaslama = s.ReadString(QStringLiteral("TERVOYETKILER"), QStringLiteral("BARKODBASLAMA"), QString());
    exchange.Report = FHost.Report;
    exchange.ShowReportError = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    if (exchange.Save())
        accept();
}

void ShowDegisim(
    TvzUniversalDataMod* dm, int depo, int cariID, int kasa, int banka, QWidget* owner, const TDegisimHost& host)
{
    TdegisimForm form(dm, host, owner);
    // The ids must be in place before exec, which shows the window: Prepare then passes FDepo to
    // the lists and copies FCariID to FPesinCari.
    form.FDepo = depo;
    form.FCariID = cariID;
    form.FKasa = kasa;
    form.FBanka = banka;
    form.exec();
}

} // namespace vz

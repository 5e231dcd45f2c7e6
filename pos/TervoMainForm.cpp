#include "pos/TervoMainForm.h"

#include "data/NumberFormat.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "pos/ClosingWiring.h"
#include "pos/CommandArea.h"
#include "pos/ProductButtons.h"
#include "pos/SaleGridView.h"
#include "pos/SaleModel.h"
#include "pos/StokListPanel.h"
#include "pos/dialogs/AdminPassForm.h"
#include "pos/dialogs/BeklemeyeAlForm.h"
#include "pos/dialogs/BekleyenlerFrm.h"
#include "pos/dialogs/DialogSupport.h"
#include "pos/dialogs/FiyatGorForm.h"
#include "pos/dialogs/KasaIslemFrm.h"
#include "pos/dialogs/MiktarForm.h"
#include "pos/dialogs/OdemeAlForm.h"
#include "pos/dialogs/OzetForm.h"
#include "pos/dialogs/SelectForm.h"
#include "pos/dialogs/TeraziAgirlikFrm.h"
#include "pos/dialogs/YeniStokForm.h"
#include "pos/report/TervoDM.h"
#include "pos/rules/AdminLogin.h"
#include "pos/rules/BackOfficeModules.h"
#include "pos/rules/ExecuteSQLThread.h"
#include "pos/rules/HoldRecall.h"
#include "pos/rules/SaleClosing.h"
#include "pos/rules/TillDb.h"
#include "pos/rules/TillDevices.h"
#include "pos/rules/TillMath.h"
#include "widgets/DigitGauge.h"
#include "widgets/VZTaskDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace vz {

namespace {

const QString kAmountFormat = QStringLiteral("#,#0.#0");

} // namespace

TTervoMainForm::TTervoMainForm(
    TvzUniversalDataMod* module, int backOfficeKind, TBaseReaderWriter& settings, QWidget* parent)
    : QWidget(parent)
    , FDataMod(module)
    , FBackOfficeKind(backOfficeKind)
    , FSettings(&settings)
{
    setWindowTitle(QStringLiteral("KVR TERVO"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);

    FTillDb = std::make_unique<TModuleTillDb>(FDataMod);
    FSale = std::make_unique<TSale>(FDataMod, *FTillDb, IsFirebirdKind(backOfficeKind));
    FHoldRecall = std::make_unique<THoldRecall>(*FSale, *FTillDb, IsFirebirdKind(backOfficeKind));
    readSettings(settings);
    buildWidgets();

    FSale->ShowMessage = [this](const TTillMessage& m) { ShowMessageBox(m.Instruction, m.Headline, m.Text); };
    FSale->AskFor = [this](const QString& headline, const QString& text) { return AskFor(headline, text); };
    FSale->Changed = [this](int line) { showTotals(line); };
    // A kilogram item is weighed in the scale window; cancelling it keeps the typed quantity.
    FSale->Weigh = [this](long double& weight) {
        long double read = -1;
        if (!pos::ShowTeraziAgirlik(read, this, FSettings))
            return false;
        weight = read;
        return true;
    };
    FSale->NewStock = [this](const QString& code) { return NewStokCard(code); };

    FClosing = std::make_unique<TSaleClosing>(FDataMod, *FSale, *FTillDb);
    FClosing->Settings.Read(settings);
    FClosing->Error = [this](const QString& headline, const QString& text) { Error(headline, text); };
    FClosing->ShowMessage = [this](const QString& instruction, const QString& headline, const QString& text) {
        ShowMessageBox(instruction, headline, text);
    };
    FClosing->AskFor = [this](const QString& headline, const QString& text) { return AskFor(headline, text); };
    FClosing->AskAmount
        = [this](const QString& caption, long double& value) { return AskAmount && AskAmount(caption, value); };
    FClosing->SwitchPriceGroup = [this](bool card) { VISAFiyatDegistir(card); };
    // A closed sale opens the drawer as the settings say.
    FClosing->OpenDrawer = [this] { FDevices->OpenCashDrawer(); };
    FSale->RiskCheck = [this](int card) { return FClosing->CheckCustomerRisk(card, 0); };
    ConnectClosing(*this);

    try {
        FSale->Table().CreateTables();
    } catch (...) {
        delete FDataMod;
        FDataMod = nullptr;
        throw;
    }

    // Postings the till starts run no duplicate check; their batches go to the queue when asked to.
    FDataMod->FCheckBelge = false;
    FDataMod->setOnExecuteSQL(nullptr);
    FExecuteThread = new TExecuteSQLThread(FDataMod, this);
    FExecuteThread->OnBatchFailed = [this](const QStringList&, const QString& message) {
        Error(QStringLiteral("Kayıt Yazılamadı"),
            QStringLiteral("Arka planda yazılan bir kayıt veritabanına yazılamadı:\r\n") + message
                + QStringLiteral("\r\n\r\nKayıt SQL\\HATA klasöründe saklandı. Yöneticinize haber verin."));
    };
    FExecuteThread->start();
    if (FUseThread)
        FDataMod->setOnExecuteSQL(
            [this](QObject* sender, const QStringList& SQLS) { DataModExecuteSQL(sender, SQLS); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, [this] { focusRule(); });
    Timer1->start();

    guarded([this] { FSale->ClearSale(); });
    FModel->Refresh();
}

TTervoMainForm::~TTervoMainForm()
{
    // Nothing here may throw: every failure is logged and the rest of the shutdown still runs.
    // The focus leaves the panels as they are freed: nothing of this window may hear of it any more.
    disconnect(FFocusHook);
    Timer1->stop();
    if (FExecuteThread) {
        try {
            FExecuteThread->StopAndDrain();
        } catch (const std::exception& e) {
            logLine(QString::fromUtf8(e.what()));
        }
        delete FExecuteThread;
        FExecuteThread = nullptr;
    }
    // The devices close their ports; the report module works on this window's connection and goes first.
    delete FDevices;
    FDevices = nullptr;
    OdemeAlCariSec = nullptr;
    if (pos::DM && FDataMod && pos::DM->fDefConn == FDataMod->conn.get()) {
        delete pos::DM;
        pos::DM = nullptr;
    }
    if (FDataMod) {
        FDataMod->setOnExecuteSQL(nullptr);
        FSale->Table().DropTables([this](const QString& text) { logLine(text); });
        try {
            FDataMod->conn->Close();
        } catch (const std::exception& e) {
            logLine(QString::fromUtf8(e.what()));
        }
        delete FDataMod;
        FDataMod = nullptr;
    }
}

void TTervoMainForm::logLine(const QString& text)
{
    try {
        if (FDataMod)
            FDataMod->addLog(text);
    } catch (...) {
    }
}

void TTervoMainForm::readSettings(TBaseReaderWriter& s)
{
    const QString genel = QStringLiteral("TERVOGENEL");
    const QString yetki = QStringLiteral("TERVOYETKILER");
    TSaleSettings& st = FSale->Settings;
    st.Depo = s.ReadInteger(genel, QStringLiteral("DEPO"), 1);
    st.PesinCari = s.ReadInteger(genel, QStringLiteral("PESINCARI"), -1);
    FVISAFiyatGrubu = s.ReadInteger(yetki, QStringLiteral("VISAFIYATGRUBU"), 1);
    st.EksiSatis = s.ReadBool(yetki, QStringLiteral("EKSISATIS"), true);
    st.OtoTarti = s.ReadBool(yetki, QStringLiteral("OTOTARTIM"), false);
    st.SatirBirlestir = s.ReadBool(yetki, QStringLiteral("SATIRBIRLESTIR"), true);
    st.StokKartIndirim = s.ReadBool(yetki, QStringLiteral("STOKKARTINDIRIM"), false);
    st.TeraziEkrani = s.ReadBool(yetki, QStringLiteral("TERAZIEKRANI"), false);
    FUseThread = s.ReadInteger(genel, QStringLiteral("USETHREAD"), 0) == 1;
    FSatirSil = s.ReadBool(yetki, QStringLiteral("SATIRSIL"), true);
    FIndirim = s.ReadBool(yetki, QStringLiteral("INDIRIM"), true);
    FShowPlusMinus = s.ReadBool(yetki, QStringLiteral("SHOWPLUSMINUS"), true);
    FModel = new TSaleModel(*FSale, this);
    FModel->SatirDuzelt = s.ReadBool(yetki, QStringLiteral("SATIRDUZELT"), true);
    FModel->FiyatDegistir = s.ReadBool(yetki, QStringLiteral("FIYATDEGISTIR"), true);
    FMusteriGosterge = s.ReadInteger(QStringLiteral("MUSTERIGISTERHGE"), QStringLiteral("AKTIF"), 0) == 1;
    FVirtualKeyboard = s.ReadBool(yetki, QStringLiteral("VIRTUALKEYBOARD"), true);
    FButtonGrup2 = s.ReadBool(yetki, QStringLiteral("BUTTONGRUP2"), false);
    FGridPanelWidth = s.ReadInteger(QStringLiteral("GRIDPANEL"), QStringLiteral("WIDTH"), 800);
    FGridPanelRight = s.ReadInteger(QStringLiteral("GRIDPANEL"), QStringLiteral("ALIGN"), 1) == 1;
}

void TTervoMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    RestoreGridLayout();
    createOzetForm();
    loadGridStyles();
    firstShowDevicesAndMenu();
    FFocusHook = connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { activeControlChanged(now); });
    // The stock search list is read when the panel is first shown, not here: all of a shop's items
    // held the first showing up for seconds and took hundreds of megabytes, for a panel no key shows.
    // The scanner types into the barcode box from the first moment the till is on the screen.
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        barkod->setFocus();
    });
}

// The second screen is made at the first showing, hidden, and placed on the second monitor and shown
// only when there is one.
void TTervoMainForm::createOzetForm()
{
    FOzetForm = new pos::TozetForm(this, FSettings);
    FOzetForm->showSlide();
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() > 1) {
        FOzetForm->setGeometry(screens.at(1)->geometry());
        FOzetForm->show();
        FOzetForm->showSlide();
    }
    FOzetHesap = false;
    showOzet();
}

// The running total and the lines on the second screen; with [MUSTERIGISTERHGE] AKTIF the bill shows
// while a sale is under way and the slide show comes back once it is cleared.
void TTervoMainForm::showOzet()
{
    if (!FOzetForm)
        return;
    const TSaleLines& lines = FSale->Lines();
    // A hidden second screen is fed when it is shown: its grid sizes its columns to every line.
    if (FOzetForm->isVisible()) {
        QVector<pos::TOzetLine> shown;
        shown.reserve(lines.size());
        for (const TSaleLine& l : lines)
            shown.append({ l.CINSI, l.MIKTARI, l.BIRIMADI, l.KDVDAHILFIYATI, l.KDVDAHILTUTARI });
        FOzetForm->ozetDS->SetLines(shown);
    }
    if (FMusteriGosterge && !lines.isEmpty() && !FOzetHesap) {
        FOzetForm->showHesap();
        FOzetHesap = true;
    } else if (lines.isEmpty() && FOzetHesap) {
        FOzetForm->showSlide();
        FOzetHesap = false;
    }
}

void TTervoMainForm::buildWidgets()
{
    // The grid side: the customer, the sale, the barcode box, the totals, the discount bar and, at the
    // bottom, the keypad with the command rows. The window places it, the second button column and the
    // product menu side by side (arrangeWindow), so that it never asks for more than the screen has.
    gridPanel = new QWidget(this);
    gridPanel->setObjectName(QStringLiteral("gridPanel"));
    auto* side = new QVBoxLayout(gridPanel);
    side->setContentsMargins(4, 4, 4, 4);
    side->setSpacing(4);

    musteriLabel = new QLabel(QStringLiteral("PEŞİN"), gridPanel);
    musteriLabel->setObjectName(QStringLiteral("musteriLabel"));
    bakiyeLabel = new QLabel(gridPanel);
    bakiyeLabel->setObjectName(QStringLiteral("bakiyeLabel"));
    auto* customer = new QHBoxLayout;
    customer->addWidget(musteriLabel, 1);
    customer->addWidget(bakiyeLabel);
    side->addLayout(customer);

    urunlerView = new TSaleGridView(gridPanel);
    urunlerView->setObjectName(QStringLiteral("urunlerView"));
    urunlerView->setModel(FModel);
    auto* cells = new TSaleCellDelegate(urunlerView);
    cells->GridColor = QColor(
        static_cast<QRgb>(urunlerView->style()->styleHint(QStyle::SH_Table_GridLineColor, nullptr, urunlerView)));
    urunlerView->setItemDelegate(cells);
    urunlerView->setShowGrid(false);
    urunlerView->setSelectionBehavior(QAbstractItemView::SelectRows);
    urunlerView->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click opens the amount dialog; typing into a cell edits it in place.
    urunlerView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(urunlerView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { EditLine(index); });
    urunlerView->verticalHeader()->hide();
    // One text line per row: sizing every row to its contents would lay out the whole sale per scan.
    urunlerView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    urunlerView->verticalHeader()->setDefaultSectionSize(urunlerView->fontMetrics().height() + 12);
    urunlerView->setWordWrap(false);
    // Every new line moves the scroll bar: it is drawn in the plain style, whose bar costs a fraction of
    // the default style's gradients.
    QStyle* plain = QStyleFactory::create(QStringLiteral("Windows"));
    if (plain) {
        plain->setParent(this);
        urunlerView->verticalScrollBar()->setStyle(plain);
    }
    urunlerView->horizontalHeader()->setHighlightSections(false);
    const int widths[TSaleModel::ColumnCount] = { 0, 36, 90, 70, 36, 100, 70, 110, 0, 0, 0 };
    for (int c = TSaleModel::Minus; c < TSaleModel::Modeli; ++c)
        urunlerView->setColumnWidth(c, widths[c]);
    // Model, colour and size are mostly empty: as wide as their captions, the name takes the rest.
    for (int c = TSaleModel::Modeli; c < TSaleModel::ColumnCount; ++c)
        urunlerView->setColumnWidth(c,
            urunlerView->horizontalHeader()->fontMetrics().horizontalAdvance(
                FModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                + 16);
    urunlerView->setColumnHidden(TSaleModel::Minus, !FShowPlusMinus);
    urunlerView->setColumnHidden(TSaleModel::Plus, !FShowPlusMinus);
    connect(urunlerView, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == TSaleModel::Minus)
            MinusKey();
        else if (index.column() == TSaleModel::Plus)
            PlusKey();
    });
    side->addWidget(urunlerView, 1);

    barkod = new QLineEdit(gridPanel);
    barkod->setObjectName(QStringLiteral("barkod"));
    QFont big = barkod->font();
    big.setPointSize(20);
    barkod->setFont(big);
    // The box is cleared after every scan: its frame in the plain style is a few lines, where the default
    // style's rounded, smoothed frame took as long to paint as the rest of the scan's painting. The plain
    // frame covers the whole box, so the window behind it needs no painting.
    if (plain) {
        barkod->setStyle(plain);
        barkod->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    connect(barkod, &QLineEdit::returnPressed, this, [this] { BarcodeEnter(); });
    side->addWidget(barkod);

    tutarGauge = new TDigitGauge(gridPanel);
    tutarGauge->setObjectName(QStringLiteral("tutarGauge"));
    indirimGauge = new TDigitGauge(gridPanel);
    indirimGauge->setObjectName(QStringLiteral("indirimGauge"));
    auto* tutarColumn = new QVBoxLayout;
    tutarColumn->addWidget(new QLabel(QStringLiteral("Tutar"), gridPanel));
    tutarColumn->addWidget(tutarGauge);
    auto* indirimColumn = new QVBoxLayout;
    auto* indirimCaption = new QLabel(QStringLiteral("İndirim"), gridPanel);
    indirimColumn->addWidget(indirimCaption);
    indirimColumn->addWidget(indirimGauge);
    indirimCaption->setVisible(FIndirim);
    indirimGauge->setVisible(FIndirim);
    auto* totals = new QHBoxLayout;
    totals->addLayout(tutarColumn, 3);
    totals->addLayout(indirimColumn, 2);
    side->addLayout(totals);

    // The discount bar holds the plus and minus keys when the grid shows no columns for them.
    Panel17 = new QWidget(gridPanel);
    Panel17->setObjectName(QStringLiteral("Panel17"));
    Panel17->setFixedHeight(kCommandKeyHeight);
    auto* discountBar = new QHBoxLayout(Panel17);
    discountBar->setContentsMargins(0, 0, 0, 0);
    discountBar->setSpacing(0);
    discountBar->addStretch(1);
    side->addWidget(Panel17);

    btnPanel = new TCommandArea(gridPanel);
    btnPanel->KeypadPressed = [this](const QString& text) {
        focusRule();
        barkod->insert(text);
    };
    keyb = btnPanel->keyb;
    keyb->setVisible(FVirtualKeyboard);
    side->addWidget(btnPanel);

    Panel19 = new TSecondColumn(this);
    FProductMenu = new TProductMenu(FDataMod, *FTillDb, this);
    FProductMenu->setObjectName(QStringLiteral("menuPanel"));

    minusBtn = makeCommandButton(QStringLiteral("−"), "minusBtn");
    plusBtn = makeCommandButton(QStringLiteral("+"), "plusBtn");
    cmdSil = makeCommandButton(QStringLiteral("Sil"), "cmdSil");
    cmdTemizle = makeCommandButton(QStringLiteral("Temizle"), "cmdTemizle");
    cmdIndirim = makeCommandButton(QStringLiteral("İndirim"), "cmdIndirim");
    cmdAyarlar = makeCommandButton(QStringLiteral("Ayarlar"), "cmdAyarlar");
    cmdCikis = makeCommandButton(QStringLiteral("Çıkış"), "cmdCikis");
    cmdBeklemeyeAl = makeCommandButton(QStringLiteral("Beklemeye Al"), "cmdBeklemeyeAl");
    cmdBekleyenler = makeCommandButton(QStringLiteral("Bekleyenler"), "cmdBekleyenler");
    connect(cmdBeklemeyeAl, &QPushButton::clicked, this, [this] { BeklemeyeAlKey(); });
    connect(cmdBekleyenler, &QPushButton::clicked, this, [this] { BekleyenlerKey(); });
    cmdNakitKapat = makeCommandButton(QStringLiteral("Nakit"), "cmdNakitKapat");
    cmdVISAKapat = makeCommandButton(QStringLiteral("VİSA"), "cmdVISAKapat");
    cmdKaydet = makeCommandButton(QStringLiteral("Kaydet"), "cmdKaydet");
    cmdKaydetYazdir = makeCommandButton(QStringLiteral("Kaydet && Yazdır"), "cmdKaydetYazdir");
    minusBtn->setVisible(!FShowPlusMinus);
    plusBtn->setVisible(!FShowPlusMinus);
    cmdSil->setVisible(FSatirSil);
    cmdSil->setEnabled(FSatirSil);
    cmdIndirim->setVisible(FIndirim);
    connect(minusBtn, &QPushButton::clicked, this, [this] { MinusKey(); });
    connect(plusBtn, &QPushButton::clicked, this, [this] { PlusKey(); });
    connect(cmdSil, &QPushButton::clicked, this, [this] { SilKey(); });
    connect(cmdTemizle, &QPushButton::clicked, this, [this] { TemizleKey(); });
    connect(cmdIndirim, &QPushButton::clicked, this, [this] { IndirimKey(); });
    connect(cmdAyarlar, &QPushButton::clicked, this, [this] { AyarlarKey(); });
    auto* ekran2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(ekran2, &QShortcut::activated, this, [this] { Ekran2Key(); });
    connect(cmdNakitKapat, &QPushButton::clicked, this, [this] { NakitKapatKey(); });
    connect(cmdVISAKapat, &QPushButton::clicked, this, [this] { VISAKapatKey(); });
    connect(cmdKaydet, &QPushButton::clicked, this, [this] { KaydetKey(); });
    connect(cmdKaydetYazdir, &QPushButton::clicked, this, [this] { KaydetYazdirKey(); });
    connect(cmdCikis, &QPushButton::clicked, this, [this] { CikisKey(); });
    // ---- Devices and product menu: the commands on other windows and devices ----
    cmdOdemeAl = makeCommandButton(QStringLiteral("Ödeme Al"), "cmdOdemeAl");
    cmdKasaIslemi = makeCommandButton(QStringLiteral("Kasa İşlemi"), "cmdKasaIslemi");
    cmdFiyatGor = makeCommandButton(QStringLiteral("Fiyat Gör"), "cmdFiyatGor");
    cmdCekmece = makeCommandButton(QStringLiteral("Çekmece Aç"), "cmdCekmece");
    connect(cmdOdemeAl, &QPushButton::clicked, this, [this] { OdemeAlKey(); });
    connect(cmdKasaIslemi, &QPushButton::clicked, this, [this] { KasaIslemiKey(); });
    connect(cmdFiyatGor, &QPushButton::clicked, this, [this] { FiyatGorKey(); });
    connect(cmdCekmece, &QPushButton::clicked, this, [this] { CekmeceKey(); });
    cmdKasaIslemi->setVisible(FDataMod->HaveKasaIslem());
    FCommandButtons = { { QStringLiteral("SIL"), cmdSil }, { QStringLiteral("TEMIZLE"), cmdTemizle },
        { QStringLiteral("INDIRIM"), cmdIndirim }, { QStringLiteral("BEKLEMEYEAL"), cmdBeklemeyeAl },
        { QStringLiteral("BEKLEYENLER"), cmdBekleyenler }, { QStringLiteral("FIYATGOR"), cmdFiyatGor },
        { QStringLiteral("ODEME"), cmdOdemeAl }, { QStringLiteral("KASA"), cmdKasaIslemi },
        { QStringLiteral("AYARLAR"), cmdAyarlar }, { QStringLiteral("CIKIS"), cmdCikis },
        { QStringLiteral("PLUS"), plusBtn }, { QStringLiteral("MINUS"), minusBtn },
        { QStringLiteral("CEKMECE"), cmdCekmece }, { QStringLiteral("NAKIT"), cmdNakitKapat },
        { QStringLiteral("VISA"), cmdVISAKapat }, { QStringLiteral("KAYDET"), cmdKaydet },
        { QStringLiteral("KAYDETYAZDIR"), cmdKaydetYazdir } };
    createOtherCommands();
    createDevicesAndMenu();
    // ---- end of devices and product menu ----

    // The stock search panel floats over the window, hidden until it is asked for.
    stokListPanel = new TStokListPanel(this);
    stokListPanel->hide();
    stokListPanel->keyb->setVisible(FVirtualKeyboard);
    stokListPanel->OnChoose = [this](int birim, int stok) { stokListChosen(birim, stok); };

    AskAmount = [this](const QString& caption, long double& value) {
        return ShowMiktar(
            this, caption, value, [this](const QString& headline, const QString& text) { Error(headline, text); });
    };
    AskAdminPassword = [this](QString& name, QString& password) { return vz::AskAdminPassword(name, password, this); };
}

void TTervoMainForm::showTotals(int line)
{
    const TCustomer& c = FSale->Customer();
    musteriLabel->setText(c.Card > 0 && c.HasBakiye ? c.FirmaKodu + QStringLiteral(" - ") + c.FirmaAdi : c.FirmaAdi);
    bakiyeLabel->setText(c.HasBakiye ? BakiyeText(c.Bakiye) : QString());
    const TTotals& t = FSale->Totals();
    tutarGauge->setText(FormatFloat(kAmountFormat, t.IskT) + QStringLiteral(" ₺"));
    indirimGauge->setText(FormatFloat(kAmountFormat, t.IskontoToplami + t.SatirIskontosu) + QStringLiteral(" ₺"));
    if (FOzetForm)
        FOzetForm->tutarLabel->setText(FormatFloat(kAmountFormat, t.IskT));
    if (FModel)
        FModel->Refresh(line);
    showOzet();
    if (barkod && barkod->isVisible())
        barkod->setFocus();
}

long double TTervoMainForm::Calculate()
{
    long double result = 0;
    guarded([&] { result = FSale->Recalculate(); });
    return result;
}

void TTervoMainForm::focusRule()
{
    QWidget* focused = QApplication::focusWidget();
    // The search panel holds a list of its own: its search box keeps the focus as a grid would.
    for (QWidget* w = focused; w; w = w->parentWidget())
        if (w == urunlerView || w == stokListPanel)
            return;
    if (isActiveWindow())
        barkod->setFocus();
}

void TTervoMainForm::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        Error(QStringLiteral("Hata"), QString::fromUtf8(e.what()));
    }
}

void TTervoMainForm::ShowMessageBox(const QString& instruction, const QString& headline, const QString& text)
{
    if (MessageHook) {
        MessageHook(instruction, headline, text, false);
        return;
    }
    TVZTaskDialog dialog(this);
    dialog.SetInst(instruction);
    dialog.SetContent(headline + QStringLiteral("\r\n") + text);
    dialog.SetButtons(QStringLiteral("Kapat"));
    dialog.SetAddExtraHeight(0);
    dialog.Execute();
}

void TTervoMainForm::Error(const QString& headline, const QString& text)
{
    ShowMessageBox(QStringLiteral("Hata"), headline, text);
}

bool TTervoMainForm::AskFor(const QString& headline, const QString& text)
{
    if (MessageHook)
        return MessageHook(QStringLiteral("Danışma"), headline, text, true);
    TVZTaskDialog dialog(this);
    dialog.SetInst(QStringLiteral("Danışma"));
    dialog.SetContent(headline + QStringLiteral("\r\n") + text);
    dialog.SetAddExtraHeight(0);
    return dialog.AskYesNo();
}

bool TTervoMainForm::AskForDelete()
{
    return AskFor(QStringLiteral("İşlem Silme Onayı"), QStringLiteral("Bu işlem silinecektir.\r\n\r\nEmin misiniz?"));
}

bool TTervoMainForm::AskForQuit()
{
    return AskFor(
        QStringLiteral("Program Sonlanacaktır"), QStringLiteral("\nÇalışmanız sona erecek.\r\n\r\nEmin misiniz?"));
}

bool TTervoMainForm::HasLines(bool complain)
{
    const bool has = FSale->Table().Count() > 0;
    if (!has && complain)
        ShowMessageBox(QStringLiteral("Hatalı Kullanım"), QStringLiteral("Hatalı Kullanım"),
            QStringLiteral("Ekrandaki Herhangi Bir İşlem Bulunmamaktadır\r\r\nKontrol Edip Tekrar Deneyin"));
    return has;
}

void TTervoMainForm::DataModExecuteSQL(QObject*, const QStringList& SQLS)
{
    FExecuteThread->addSQL(SQLS);
}

int TTervoMainForm::CurrentLine() const
{
    const QModelIndex index = urunlerView->currentIndex();
    return index.isValid() ? index.row() : (FSale->Table().Count() > 0 ? FSale->Table().Count() - 1 : -1);
}

void TTervoMainForm::SetCurrentLine(int index)
{
    if (index >= 0 && index < FModel->rowCount())
        urunlerView->setCurrentIndex(FModel->index(index, TSaleModel::Cinsi));
}

void TTervoMainForm::BarcodeEnter()
{
    const QString text = barkod->text();
    barkod->clear();
    barkod->setFocus();
    guarded([&] {
        const int line = FSale->EnterBarcode(text);
        SetCurrentLine(line);
        showLineOnPole(line);
    });
    barkod->clear();
}

void TTervoMainForm::MinusKey()
{
    if (!HasLines(false))
        return;
    const int line = CurrentLine();
    guarded([&] { FSale->Minus(line); });
    SetCurrentLine(line);
}

void TTervoMainForm::PlusKey()
{
    if (!HasLines(false))
        return;
    const int line = CurrentLine();
    guarded([&] { FSale->Plus(line); });
    SetCurrentLine(line);
}

void TTervoMainForm::SilKey()
{
    if (!HasLines(false))
        return;
    const int line = CurrentLine();
    guarded([&] { FSale->DeleteLine(line, PersonelID); });
    SetCurrentLine(qMin(line, FSale->Table().Count() - 1));
}

void TTervoMainForm::TemizleKey()
{
    if (!HasLines(false))
        return;
    if (!AskFor(QStringLiteral("Dikkat!!!!!"),
            QStringLiteral("Fatura Satırları Tamamen Silinecektir.\nEmin misiniz?\n\n\r\n")))
        return;
    guarded([&] { FSale->ClearWithLog(PersonelID); });
    barkod->clear();
}

void TTervoMainForm::IndirimKey()
{
    if (!HasLines(false) || !AskAmount)
        return;
    long double amount = 0;
    if (!AskAmount(QStringLiteral("İndirim Tutarı"), amount))
        return;
    const int line = CurrentLine();
    guarded([&] { FSale->ApplyDocumentDiscount(amount); });
    SetCurrentLine(line);
}

void TTervoMainForm::closeSale(bool print, bool cash, bool card)
{
    // A posted sale that is not finished needs no lines check: only its remaining steps run.
    if (!FClosing->Pending() && !HasLines(true))
        return;
    FClosing->PersonelID = PersonelID;
    guarded([&] { FClosing->CloseSale(print, cash, card); });
    FModel->Refresh();
    barkod->setFocus();
}

void TTervoMainForm::NakitKapatKey()
{
    closeSale(true, true, false);
}

void TTervoMainForm::VISAKapatKey()
{
    closeSale(true, false, true);
}

void TTervoMainForm::KaydetKey()
{
    closeSale(false, false, false);
}

void TTervoMainForm::KaydetYazdirKey()
{
    closeSale(true, false, false);
}

void TTervoMainForm::IadeAlKey()
{
    if (!HasLines(false))
        return;
    FClosing->PersonelID = PersonelID;
    guarded([&] { FClosing->IadeAl(); });
    FModel->Refresh();
}

} // namespace vz

namespace vz {

bool TTervoMainForm::adminConfirmed()
{
    QString name;
    QString password;
    if (!AskAdminPassword || !AskAdminPassword(name, password))
        return false;
    if (!pos::IsAdminLogin(name, password, FSettings)) {
        ShowMessageBox(QStringLiteral("Hatalı Giriş"), QStringLiteral("Yanlış Kullanıcı Adı/Şİfresi"),
            QStringLiteral(
                "Girmiş Olduğunuz\r\r\nKullanıcı Adı / Şifresi Yanlıştır\r\n\r\nKontrol Edip Tekrar Deneyin"));
        return false;
    }
    return true;
}

void TTervoMainForm::AyarlarKey()
{
    if (!adminConfirmed())
        return;
    if (!ShowSettings)
        return;
    // The designer opened from the settings works on the invoice design with sample values and the
    // open sale's lines.
    // (Before the login's report module exists there is no design to work on.)
    if (TReceiptReport* report = pos::DM ? FClosing->Report : nullptr) {
        const QList<QPair<const char*, QVariant>> samples = { { "CARIKARTNO", 1 }, { "KARTNO", 1 },
            { "BELGENO", QStringLiteral("12345") }, { "ODEMEKARTNO", 1 }, { "NAKIT", 0 }, { "VISA", 0 },
            { "ISKONTOTOPLAMI", 0 }, { "PARAUZERI", 0 }, { "FIRMAKODU", QStringLiteral("PEŞİN") },
            { "FIRMAADI", QStringLiteral("PEŞİN") }, { "FIRMAUNVANI", QStringLiteral("PEŞİN") },
            { "FATURABELGENO", QStringLiteral("FATBELGENO") }, { "TAHSILATBELGENO", QStringLiteral("TAHSILATBELGENO") },
            { "FATURABARKOD", QStringLiteral("12345678990") } };
        guarded([&] {
            for (const auto& [name, value] : samples)
                report->SetVariable(QLatin1String(name), value);
        });
    }
    guarded([this] { FTillDb->execScript(FClosing->SpareCopyStatements().last()); });
    // Batches queued while the settings are open wait until the window has closed.
    FExecuteThread->Suspend();
    guarded([this] { ShowSettings(FDataMod); });
    FClosing->LoadDefaultDesign();
    FExecuteThread->Resume();
}

void TTervoMainForm::Ekran2Key()
{
    if (!FOzetForm)
        return;
    FOzetForm->show();
    showOzet();
}

void TTervoMainForm::EditLine(const QModelIndex& index)
{
    if (!index.isValid() || !HasLines(false) || !AskAmount)
        return;
    const int line = index.row();
    const TSaleLine& current = FSale->Lines().at(line);
    if (index.column() == TSaleModel::Miktari && FModel->SatirDuzelt) {
        long double value = current.MIKTARI;
        if (AskAmount(QStringLiteral("Miktarı Girin"), value))
            guarded([&] { FSale->SetQuantity(line, value); });
    } else if (index.column() == TSaleModel::Fiyati && FModel->SatirDuzelt && FModel->FiyatDegistir) {
        long double value = current.KDVDAHILFIYATI;
        if (AskAmount(QStringLiteral("Fiyatı Girin"), value))
            guarded([&] { FSale->SetPrice(line, value); });
    } else {
        return;
    }
    SetCurrentLine(line);
}

void TTervoMainForm::SelectCustomer(int card)
{
    guarded([&] { FSale->SelectCustomer(card); });
}

void TTervoMainForm::VISAFiyatDegistir(bool card)
{
    guarded([&] { FSale->RepriceForCard(card, FVISAFiyatGrubu); });
}

} // namespace vz

namespace vz {

void TTervoMainForm::BeklemeyeAlKey()
{
    if (!HasLines(false))
        return;
    int siraNo = 0;
    bool numbered = false;
    guarded([&] {
        siraNo = FDataMod->siraNo();
        numbered = true;
    });
    QString aciklama;
    if (!numbered
        || !(AskHoldDescription ? AskHoldDescription(siraNo, aciklama) : ShowBeklemeyeAl(this, siraNo, aciklama)))
        return;
    THoldHeader header;
    header.Aciklama = aciklama;
    header.FirmaAdi = musteriLabel->text();
    header.CariID = FSale->Customer().Card;
    header.SiraNo = siraNo;
    header.Tutari = FSale->Totals().IskT;
    header.Indirim = FSale->Discounts.Isk;
    header.Isk1 = FSale->Discounts.Isk1;
    header.Isk2 = FSale->Discounts.Isk2;
    // A sale that could not be parked stays on screen.
    bool held = false;
    guarded([&] {
        FHoldRecall->Hold(header);
        held = true;
    });
    if (!held)
        return;
    guarded([&] { FSale->ClearSale(); });
    barkod->clear();
    ShowMessageBox(QStringLiteral("Bilgi"), QStringLiteral("Beklemeye Alındı"),
        QStringLiteral("TERVO Bilgileri \r\n") + QString::number(siraNo)
            + QStringLiteral(" Sıra Nosu ile\r\nBeklemeye Alındı"));
}

void TTervoMainForm::BekleyenlerKey()
{
    qint64 id = -1;
    bool chosen = false;
    guarded([&] {
        chosen = ChooseHeldSale ? ChooseHeldSale(id)
                                : ShowBekleyenler(this, *FTillDb, IsFirebirdKind(FBackOfficeKind), id);
    });
    if (!chosen || id < 1)
        return;
    bool failed = true;
    bool recalled = false;
    guarded([&] {
        recalled = FHoldRecall->Recall(id);
        failed = false;
    });
    barkod->clear();
    if (!failed && !recalled)
        ShowMessageBox(QStringLiteral("Bilgi"), QStringLiteral("Bekleyen İşlem Bulunamadı"),
            QStringLiteral("Seçtiğiniz işlem başka bir kasada ekrana alınmış.\r\nEkrandaki satış değişmedi."));
}

void TTervoMainForm::OdemeAlKey()
{
    int cari = -1;
    ShowOdemeAl(FDataMod, -1, cari, this, nullptr,
        [this](const QString& headline, const QString& text) { Error(headline, text); });
    if (FSale->Customer().Card != -1)
        SelectCustomer(FSale->Customer().Card);
    // The paying customer's statement follows, as after a sale on account.
    if (cari > 0 && FClosing->Settings.EkstreGoster && FClosing->ShowStatement)
        guarded([&] { FClosing->ShowStatement(cari); });
}

void TTervoMainForm::KasaIslemiKey()
{
    if (HasLines(false)) {
        ShowMessageBox(QStringLiteral("Hatalı İşlem"), QStringLiteral("Hatalı İşlem"),
            QStringLiteral("Ekrandaki İşlem Tamamlanmadan İşlem Yapılamaz\r\r\nKontrol Edip Tekrar Deneyin"));
        return;
    }
    ShowKasaIslem(FDataMod, this, [this](const QString& headline, const QString& text) { Error(headline, text); });
}

} // namespace vz

// ---- Devices and product menu ----------------------------------------------------------------------

namespace vz {

void TTervoMainForm::createDevicesAndMenu()
{
    // The module's item and customer filters and price group: the product menu's groups follow them.
    const QString genel = QStringLiteral("TERVOGENEL");
    TBaseReaderWriter& s = *FSettings;
    FDataMod->FFilterFld = s.ReadInteger(genel, QStringLiteral("FILTRE"), 0);
    FDataMod->FGrupFld = s.ReadInteger(genel, QStringLiteral("GRUP"), 1);
    FDataMod->FAltGrupFld = s.ReadInteger(genel, QStringLiteral("ALTGRUP"), 2);
    FDataMod->FFiyatGrubu = s.ReadInteger(genel, QStringLiteral("FIYATGRUBU"), 1);
    FDataMod->FTumCariler = s.ReadBool(genel, QStringLiteral("TUMCARILER"), true);
    FDataMod->FCarifilterField = s.ReadInteger(genel, QStringLiteral("CARIFILTREFIELD"), 0);
    FDataMod->FCariFilterFldValue = s.ReadString(genel, QStringLiteral("CARIFILTRE"), QStringLiteral("TERVO"));
    FDataMod->FFilterFldValue = s.ReadString(genel, QStringLiteral("FILTREDEGER"), QStringLiteral("TERVO"));

    // The devices read the program folder's settings (serial port names among them): the module's folder
    // where the opener named none.
    const QString folder
        = !ProgramFolder.isEmpty() ? ProgramFolder : (!FDataMod->FExeDir.isEmpty() ? FDataMod->FExeDir : ExeDir());
    FDevices = new TTillDevices(*FSettings, folder, this);
    FDevices->ReadSettings();
    // A pole display that is missing or off would complain after every scan: its first error is shown,
    // the later ones only logged.
    FDevices->Error = [this](const QString& headline, const QString& text) {
        if (headline == QStringLiteral("Müşteri Göstergesi")) {
            if (FPoleErrorShown) {
                logLine(text);
                return;
            }
            FPoleErrorShown = true;
        }
        Error(headline, text);
    };
    FDevices->TotalText = [this] { return tutarGauge->text(); };

    // "Müşteri Seç" of the collection window: the pick list over this till's module, above that window.
    OdemeAlCariSec = [this](db::Connection*, const QString& sql, const QString& caption, const QString& fields,
                         const QString& captions, const QString& keyField, QVariant& key) {
        QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
        QVariant second = -1;
        key = -1;
        return ShowSelectForm(owner, FDataMod, sql, caption, fields, captions, keyField, key, second, slCari, FSettings,
            [this](const QString& headline, const QString& text) { Error(headline, text); });
    };

    FProductMenu->ApplySettings(TProductMenuSettings::Read(*FSettings));
    FProductMenu->ProductPressed = [this](int birim, int stok) { ProductPressed(birim, stok); };
    layoutCommandButtons();
}

namespace {

// The designed row of a key whose section names none: the sale's lines, closing it, the day's other work.
int designedRow(const QString& name)
{
    static const QStringList first = { QStringLiteral("SIL"), QStringLiteral("TEMIZLE"), QStringLiteral("INDIRIM"),
        QStringLiteral("MUSTERI"), QStringLiteral("FIYATSEC"), QStringLiteral("BELGENOTU"),
        QStringLiteral("BEKLEMEYEAL"), QStringLiteral("BEKLEYENLER") };
    static const QStringList second
        = { QStringLiteral("KAYDET"), QStringLiteral("KAYDETYAZDIR"), QStringLiteral("NAKIT"), QStringLiteral("VISA"),
              QStringLiteral("IADEAL"), QStringLiteral("DEGISIM"), QStringLiteral("ODEME"), QStringLiteral("CEKMECE") };
    return first.contains(name) ? 1 : (second.contains(name) ? 2 : 3);
}

// Every key is designed 100 pixels wide at 12 points, as the first-run settings give them.
constexpr int kDesignedKeyWidth = 100;
constexpr int kDesignedKeyFont = 12;

} // namespace

// The buttons' settings sections: shown or not, caption, font size, width, hot key and place: one of the
// three rows, the discount bar or the second column.
void TTervoMainForm::layoutCommandButtons()
{
    auto button = [this](const QString& name) -> TCommandKey* {
        for (const auto& [n, b] : FCommandButtons)
            if (n == name)
                return qobject_cast<TCommandKey*>(b);
        return nullptr;
    };
    const TCommandLayout layout = LayoutCommandButtons(
        *FSettings, [](const QString&) { return kDesignedKeyWidth; }, [](const QString&) { return kDesignedKeyFont; });
    FMenuPanelHeight = layout.MenuPanelHeight;
    btnPanel->KeypadWidth = layout.KeypadWidth;
    QList<TCommandKey*> secondColumn;
    QList<TCommandKey*> unplaced;
    for (const TCommandButtonPlace& p : layout.Buttons) {
        TCommandKey* b = button(p.Name);
        if (!b)
            continue;
        if (!p.Visible)
            b->setVisible(false);
        b->setText(p.Caption);
        if (p.FontSize > 0) {
            QFont f = b->font();
            f.setPointSize(p.FontSize);
            b->setFont(f);
        }
        b->DesignedWidth = p.Width > 0 ? p.Width : kDesignedKeyWidth;
        b->setShortcut(QKeySequence(p.HotKey));
        if (p.SecondColumn) {
            if (!layout.SecondColumn.contains(p.Name))
                unplaced << b;
        } else if (p.DiscountBar) {
            b->setParent(Panel17);
            b->setFixedWidth(b->DesignedWidth);
            b->setMinimumHeight(kCommandKeyHeight);
            Panel17->layout()->addWidget(b);
        } else {
            btnPanel->AddKey(p.Row > 0 ? p.Row : designedRow(p.Name), b);
        }
    }
    for (const QString& name : layout.SecondColumn)
        if (TCommandKey* b = button(name))
            secondColumn << b;
    // A key whose place another key took stays reachable below the ordered ones. Without the second
    // column its keys follow the third row: a key the settings show is never left off the screen.
    if (FButtonGrup2) {
        Panel19->SetKeys(secondColumn + unplaced);
    } else {
        for (TCommandKey* b : secondColumn + unplaced)
            btnPanel->AddKey(3, b);
    }
    Panel19->setVisible(FButtonGrup2);
    Panel17->setVisible(!minusBtn->isHidden() || !plusBtn->isHidden());
    // Keys of other editions have no section: they follow the third row.
    for (QPushButton* extra : { cmdFirmaDegis, cmdNewStok })
        if (auto* key = qobject_cast<TCommandKey*>(extra))
            btnPanel->AddKey(3, key);
    nameKeysInMessages();
}

// The grid side is [GRIDPANEL] WIDTH wide on the side ALIGN names, the second column beside it, the
// product menu in the rest. On a narrow screen the grid side gives way down to what its keys' captions
// need, so that the menu keeps one group and one tile; the bottom area is [TERVOGENEL] MENUPANELHEIGHT
// high while the sale above it keeps a few lines.
void TTervoMainForm::arrangeWindow()
{
    if (!gridPanel)
        return;
    const int width = this->width();
    const int height = this->height();
    auto* side = gridPanel->layout();
    const int others = side->minimumSize().height() - btnPanel->minimumHeight()
        + 3 * urunlerView->verticalHeader()->defaultSectionSize();
    const int area = qBound(0, FMenuPanelHeight, qMax(0, height - others));
    btnPanel->setFixedHeight(area);
    btnPanel->KeypadOnRight = FGridPanelRight;

    const int column = Panel19->isHidden() ? 0 : Panel19->WidthFor(height);
    const int rest = qMax(0, width - column);
    const bool menu = FProductMenu->HasContent();
    const QMargins margins = side->contentsMargins();
    const int keysNeed = btnPanel->MinimumWidth(area) + margins.left() + margins.right();
    int grid = menu ? qMin(FGridPanelWidth, rest - FProductMenu->MinimumWidth()) : rest;
    // The sale grid shows its columns without a sideways scroll before the product menu shows a whole
    // group button: the menu gives way down to one tile (its bars scroll).
    const int gridNeed = urunlerView->ReadableWidth() + margins.left() + margins.right();
    if (menu && grid < gridNeed)
        grid = qMin(gridNeed, rest - FProductMenu->LeastWidth());
    grid = qBound(0, qMax(grid, qMin(keysNeed, rest)), rest);
    const int menuWidth = rest - grid;
    if (FGridPanelRight) {
        FProductMenu->setGeometry(0, 0, menuWidth, height);
        Panel19->setGeometry(menuWidth, 0, column, height);
        gridPanel->setGeometry(width - grid, 0, grid, height);
    } else {
        gridPanel->setGeometry(0, 0, grid, height);
        Panel19->setGeometry(grid, 0, column, height);
        FProductMenu->setGeometry(grid + column, 0, menuWidth, height);
    }
    btnPanel->Arrange();
}

QSize TTervoMainForm::sizeHint() const
{
    const QScreen* shown = screen();
    return shown ? shown->availableGeometry().size() : QSize(1024, 768);
}

void TTervoMainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeWindow();
}

void TTervoMainForm::firstShowDevicesAndMenu()
{
    if (pos::DM)
        pos::DM->FDriverName = FDataMod->conn->DriverName();
    // A receipt device that cannot be reached is reported; the till still sells.
    try {
        FDevices->CreateReceiptDevice();
    } catch (const std::exception& e) {
        Error(QStringLiteral("Y.N.Ö.K.C. Bağlanılamadı"), QString::fromUtf8(e.what()));
    }
    // The closing prints its receipts on the device the settings chose (none when it could not be made).
    FClosing->Device = FDevices->YNOKC();
    FDevices->showMusteriGosterge(QStringLiteral("VZ TERVO HOS GELDINIZ"));
    if (FProductMenu->Settings().UrunDugmesi) {
        guarded([this] {
            FProductMenu->FillGroupBar();
            FProductMenu->FillFavourites();
            FProductMenu->ShowFirstGroupProducts();
        });
    }
}

void TTervoMainForm::showLineOnPole(int line)
{
    if (line < 0 || line >= FSale->Lines().size())
        return;
    const TSaleLine& l = FSale->Lines().at(line);
    FDevices->showMusteriGosterge(l.CINSI + QStringLiteral("\r\n") + FormatFloat(kAmountFormat, l.KDVDAHILFIYATI));
}

void TTervoMainForm::ProductPressed(int birimKartNo, int stokKartNo)
{
    guarded([&] {
        const int line = FSale->AddLine(QString(), birimKartNo, 1, stokKartNo);
        SetCurrentLine(line);
        showLineOnPole(line);
    });
    barkod->setFocus();
}

void TTervoMainForm::CekmeceKey()
{
    guarded([this] { FDevices->OpenCashDrawerNow(); });
}

void TTervoMainForm::FiyatGorKey()
{
    ShowFiyatGor(this, FDataMod, FSale->Settings.Depo, FSettings,
        [this](const QString& headline, const QString& text) { Error(headline, text); });
}

bool TTervoMainForm::NewStokCard(const QString& code)
{
    if (!FDataMod->haveNewStok())
        return false;
    TStokKart card;
    card.FCinsi = code;
    card.FBarkod = code;
    card.FKDV = 20;
    card.FGrup
        = FSettings->ReadString(QStringLiteral("TERVOGENEL"), QStringLiteral("FILTREDEGER"), QStringLiteral("TERVO"));
    if (ShowNewStok)
        return ShowNewStok(card);
    return ShowYeniStok(this, FDataMod, card, FSettings,
        [this](const QString& headline, const QString& text) { Error(headline, text); });
}

void TTervoMainForm::openStokList()
{
    guarded([this] { stokListPanel->Open(FDataMod); });
}

void TTervoMainForm::ShowStokList()
{
    if (!FStokListOpen) {
        FStokListOpen = true;
        openStokList();
    }
    // Within the part of the window the screen shows.
    const QScreen* shown = screen();
    const int visibleHeight = shown ? qMin(height(), shown->availableGeometry().height()) : height();
    const int width = qMin(this->width() - 40, 1100);
    stokListPanel->setGeometry((this->width() - width) / 2, 20, width, visibleHeight - 40);
    stokListPanel->show();
    stokListPanel->raise();
    stokListPanel->searchEdit->setFocus();
}

void TTervoMainForm::activeControlChanged(QWidget* now)
{
    if (!now || !stokListPanel || !stokListPanel->isVisible() || stokListPanel->isAncestorOf(now))
        return;
    stokListPanel->hide();
    // The focus rule waits its full period again before it moves the focus to the barcode box.
    Timer1->start();
}

void TTervoMainForm::stokListChosen(int birimKartNo, int stokKartNo)
{
    const long double quantity = ListQuantity(barkod->text());
    guarded([&] {
        const int line = FSale->AddLine(QString(), birimKartNo, quantity, stokKartNo);
        if (line < 0)
            return;
        SetCurrentLine(line);
        showLineOnPole(line);
        barkod->clear();
    });
    barkod->setFocus();
}

} // namespace vz

#include "pos/TervoMainForm.h"

#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "pos/BackOfficeModules.h"
#include "pos/ExecuteSQLThread.h"
#include "pos/SaleClosing.h"
#include "pos/SaleModel.h"
#include "pos/TillDb.h"
#include "pos/TillMath.h"
#include "pos/widgets/DigitGauge.h"
#include "pos/widgets/VZTaskDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
{
    setWindowTitle(QStringLiteral("KVR TERVO"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);

    FTillDb = std::make_unique<TModuleTillDb>(FDataMod);
    FSale = std::make_unique<TSale>(FDataMod, *FTillDb, IsFirebirdKind(backOfficeKind));
    readSettings(settings);
    buildWidgets();

    FSale->ShowMessage = [this](const TTillMessage& m) { ShowMessageBox(m.Instruction, m.Headline, m.Text); };
    FSale->AskFor = [this](const QString& headline, const QString& text) { return AskFor(headline, text); };
    FSale->Changed = [this](int line) { showTotals(line); };

    FClosing = std::make_unique<TSaleClosing>(FDataMod, *FSale, *FTillDb);
    FClosing->Settings.Read(settings);
    FClosing->Parent = this;
    FClosing->Error = [this](const QString& headline, const QString& text) { Error(headline, text); };
    FClosing->ShowMessage = [this](const QString& instruction, const QString& headline, const QString& text) {
        ShowMessageBox(instruction, headline, text);
    };
    FClosing->AskFor = [this](const QString& headline, const QString& text) { return AskFor(headline, text); };
    FClosing->AskAmount
        = [this](const QString& caption, long double& value) { return AskAmount && AskAmount(caption, value); };
    FClosing->SwitchPriceGroup = [this](bool card) { VISAFiyatDegistir(card); };
    FSale->RiskCheck = [this](int card) { return FClosing->CheckCustomerRisk(card, 0); };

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
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, [this] { focusRule(); });
    Timer1->start();

    guarded([this] { FSale->ClearSale(); });
    FModel->Refresh();
}

TTervoMainForm::~TTervoMainForm()
{
    // Nothing here may throw: every failure is logged and the rest of the shutdown still runs.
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
}

void TTervoMainForm::buildWidgets()
{
    auto* root = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    musteriLabel = new QLabel(QStringLiteral("PEŞİN"), this);
    musteriLabel->setObjectName(QStringLiteral("musteriLabel"));
    bakiyeLabel = new QLabel(this);
    bakiyeLabel->setObjectName(QStringLiteral("bakiyeLabel"));
    auto* customer = new QHBoxLayout;
    customer->addWidget(musteriLabel, 1);
    customer->addWidget(bakiyeLabel);
    left->addLayout(customer);

    urunlerView = new QTableView(this);
    urunlerView->setObjectName(QStringLiteral("urunlerView"));
    urunlerView->setModel(FModel);
    urunlerView->setItemDelegate(new TSaleCellDelegate(urunlerView));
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
    urunlerView->horizontalHeader()->setSectionResizeMode(TSaleModel::Cinsi, QHeaderView::Stretch);
    urunlerView->horizontalHeader()->setHighlightSections(false);
    const int widths[TSaleModel::ColumnCount] = { 0, 36, 90, 70, 36, 100, 70, 110, 80, 80, 80 };
    for (int c = TSaleModel::Minus; c < TSaleModel::ColumnCount; ++c)
        urunlerView->setColumnWidth(c, widths[c]);
    urunlerView->setColumnHidden(TSaleModel::Minus, !FShowPlusMinus);
    urunlerView->setColumnHidden(TSaleModel::Plus, !FShowPlusMinus);
    connect(urunlerView, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == TSaleModel::Minus)
            MinusKey();
        else if (index.column() == TSaleModel::Plus)
            PlusKey();
    });
    left->addWidget(urunlerView, 1);

    barkod = new QLineEdit(this);
    barkod->setObjectName(QStringLiteral("barkod"));
    QFont big = barkod->font();
    big.setPointSize(20);
    barkod->setFont(big);
    connect(barkod, &QLineEdit::returnPressed, this, [this] { BarcodeEnter(); });
    left->addWidget(barkod);
    root->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    tutarGauge = new TDigitGauge(this);
    tutarGauge->setObjectName(QStringLiteral("tutarGauge"));
    indirimGauge = new TDigitGauge(this);
    indirimGauge->setObjectName(QStringLiteral("indirimGauge"));
    right->addWidget(new QLabel(QStringLiteral("Tutar"), this));
    right->addWidget(tutarGauge);
    auto* indirimCaption = new QLabel(QStringLiteral("İndirim"), this);
    right->addWidget(indirimCaption);
    right->addWidget(indirimGauge);
    indirimCaption->setVisible(FIndirim);
    indirimGauge->setVisible(FIndirim);

    keyb = new QWidget(this);
    keyb->setObjectName(QStringLiteral("keyb"));
    auto* keys = new QGridLayout(keyb);
    const char* const captions[] = { "7", "8", "9", "4", "5", "6", "1", "2", "3", "x", "0", "." };
    for (int i = 0; i < 12; ++i) {
        auto* key = new QPushButton(QLatin1String(captions[i]), keyb);
        key->setMinimumSize(64, 56);
        key->setFocusPolicy(Qt::NoFocus);
        const QString text = key->text();
        connect(key, &QPushButton::clicked, this, [this, text] {
            focusRule();
            barkod->insert(text);
        });
        keys->addWidget(key, i / 3, i % 3);
    }
    right->addWidget(keyb);

    auto makeButton = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(56);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    minusBtn = makeButton(QStringLiteral("−"), "minusBtn");
    plusBtn = makeButton(QStringLiteral("+"), "plusBtn");
    cmdSil = makeButton(QStringLiteral("Sil"), "cmdSil");
    cmdTemizle = makeButton(QStringLiteral("Temizle"), "cmdTemizle");
    cmdIndirim = makeButton(QStringLiteral("İndirim"), "cmdIndirim");
    cmdCikis = makeButton(QStringLiteral("Çıkış"), "cmdCikis");
    cmdNakitKapat = makeButton(QStringLiteral("Nakit"), "cmdNakitKapat");
    cmdVISAKapat = makeButton(QStringLiteral("VİSA"), "cmdVISAKapat");
    cmdKaydet = makeButton(QStringLiteral("Kaydet"), "cmdKaydet");
    cmdKaydetYazdir = makeButton(QStringLiteral("Kaydet && Yazdır"), "cmdKaydetYazdir");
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
    connect(cmdNakitKapat, &QPushButton::clicked, this, [this] { NakitKapatKey(); });
    connect(cmdVISAKapat, &QPushButton::clicked, this, [this] { VISAKapatKey(); });
    connect(cmdKaydet, &QPushButton::clicked, this, [this] { KaydetKey(); });
    connect(cmdKaydetYazdir, &QPushButton::clicked, this, [this] { KaydetYazdirKey(); });
    connect(cmdCikis, &QPushButton::clicked, this, [this] {
        if (AskForQuit())
            close();
    });
    auto* commands = new QGridLayout;
    QPushButton* order[] = { minusBtn, plusBtn, cmdSil, cmdTemizle, cmdIndirim, cmdCikis, cmdNakitKapat, cmdVISAKapat,
        cmdKaydet, cmdKaydetYazdir };
    for (int i = 0; i < 10; ++i)
        commands->addWidget(order[i], i / 2, i % 2);
    right->addLayout(commands);
    right->addStretch(1);
    root->addLayout(right, 1);

    AskAmount = [this](const QString& caption, long double& value) {
        bool ok = false;
        const double v = QInputDialog::getDouble(this, caption, caption, static_cast<double>(value), 0, 1e12, 2, &ok);
        if (ok)
            value = v;
        return ok;
    };
}

void TTervoMainForm::showTotals(int line)
{
    const TCustomer& c = FSale->Customer();
    musteriLabel->setText(c.Card > 0 && c.HasBakiye ? c.FirmaKodu + QStringLiteral(" - ") + c.FirmaAdi : c.FirmaAdi);
    bakiyeLabel->setText(c.HasBakiye ? BakiyeText(c.Bakiye) : QString());
    const TTotals& t = FSale->Totals();
    tutarGauge->setText(FormatFloat(kAmountFormat, t.IskT) + QStringLiteral(" ₺"));
    indirimGauge->setText(FormatFloat(kAmountFormat, t.IskontoToplami + t.SatirIskontosu) + QStringLiteral(" ₺"));
    // The till shows Turkish separators from its first recalculation on.
    NumberFormat::setThousandSeparator(QLatin1Char('.'));
    NumberFormat::setDecimalSeparator(QLatin1Char(','));
    if (FModel)
        FModel->Refresh(line);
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
    for (QWidget* w = focused; w; w = w->parentWidget())
        if (w == urunlerView)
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

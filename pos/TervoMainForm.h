#pragma once

#include "pos/SaleGridView.h"
#include "pos/rules/Sale.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QModelIndex;
class QLineEdit;
class QPushButton;
class QShortcut;
class QSoundEffect;
class QTableView;
class QTimer;

namespace pos {
class TozetForm;
}

namespace vz {

class TBaseReaderWriter;
class TCommandArea;
class TDigitGauge;
class TExecuteSQLThread;
class TGridStyleRepository;
class THoldRecall;
class TProductMenu;
struct TStokKart;
class TTillDevices;
class TModuleTillDb;
class TSaleClosing;
class TSecondColumn;
class TSaleModel;
class TStokListPanel;
class TvzUniversalDataMod;

// The till window: the sale grid, the barcode box, the totals, the keypad and the line commands over
// the open sale. It shows state and forwards keys; the sale's rules live in TSale and the classes
// below it, the back office is reached only through the data module it owns.
class TTervoMainForm : public QWidget
{
    Q_OBJECT

public:
    // `module` is created by CreateBackOfficeModule for `backOfficeKind` and already connected; the
    // window owns it from here on. Creates the working tables and starts the SQL queue; errors of the
    // table creation propagate (the module is freed then).
    TTervoMainForm(
        TvzUniversalDataMod* module, int backOfficeKind, TBaseReaderWriter& settings, QWidget* parent = nullptr);
    ~TTervoMainForm() override;

    TvzUniversalDataMod* DataMod() const { return FDataMod; }
    int DepoID() const { return FSale->Settings.Depo; }
    TSale& Sale() { return *FSale; }
    // Closing the sale: its settings, devices and dialogs are set here.
    TSaleClosing& Closing() { return *FClosing; }
    TBaseReaderWriter& Settings() const { return *FSettings; }
    TExecuteSQLThread* ExecuteThread() const { return FExecuteThread; }
    bool UseThread() const { return FUseThread; }

    // The staff member whose deletions are logged (the login's choice).
    int PersonelID = 0;

    // Message boxes of the whole till.
    void ShowMessageBox(const QString& instruction, const QString& headline, const QString& text);
    void Error(const QString& headline, const QString& text);
    bool AskFor(const QString& headline, const QString& text);
    bool AskForDelete();
    bool AskForQuit();
    // In place of the message box (tests, and a caller that records what the cashier saw): answers
    // what "Evet" would for a question.
    std::function<bool(const QString& instruction, const QString& headline, const QString& text, bool question)>
        MessageHook;
    // The amount dialog of the quantity, price and discount keys: true with the value.
    std::function<bool(const QString& caption, long double& value)> AskAmount;
    // The administrator's name and password for "Ayarlar" and "Yön. Ekr.": true with both when confirmed.
    std::function<bool(QString& name, QString& password)> AskAdminPassword;
    // The settings window over the module, shown modally; "Ayarlar" opens it after the administrator check.
    std::function<void(TvzUniversalDataMod* module)> ShowSettings;

    bool HasLines(bool complain);
    long double Calculate();
    // The handler of the module's OnExecuteSQL: the batch goes to the SQL queue.
    void DataModExecuteSQL(QObject* sender, const QStringList& SQLS);

    // Keys.
    void BarcodeEnter();
    void MinusKey();
    void PlusKey();
    void SilKey();
    void TemizleKey();
    void IndirimKey();
    // "Ayarlar": the administrator check, then the settings window with the SQL queue held.
    void AyarlarKey();
    // Ctrl+O: the second screen.
    void Ekran2Key();
    // "Beklemeye Al" and "Bekleyenler": park the open sale, bring a parked one back.
    void BeklemeyeAlKey();
    void BekleyenlerKey();
    // In place of the hold description and held-sales windows (tests): true with the answer.
    std::function<bool(int siraNo, QString& aciklama)> AskHoldDescription;
    std::function<bool(qint64& id)> ChooseHeldSale;
    // The four closing keys and the return.
    void NakitKapatKey();
    void VISAKapatKey();
    void KaydetKey();
    void KaydetYazdirKey();
    void IadeAlKey();
    // A double click on a line: the quantity or the price dialog.
    void EditLine(const QModelIndex& index);
    void SelectCustomer(int card);
    void VISAFiyatDegistir(bool card);
    // "Ödeme Al" and "Kasa İşlemi": the collection and the cash-box windows.
    void OdemeAlKey();
    void KasaIslemiKey();
    int CurrentLine() const;
    void SetCurrentLine(int index);

    // Widgets, named as the till's form names them.
    TSaleGridView* urunlerView = nullptr;
    QLineEdit* barkod = nullptr;
    QLabel* musteriLabel = nullptr;
    QLabel* bakiyeLabel = nullptr;
    TDigitGauge* tutarGauge = nullptr;
    TDigitGauge* indirimGauge = nullptr;
    // The grid side ([GRIDPANEL]), its discount bar, its bottom area with the keypad and the three
    // command rows, and the second button column ([TERVOYETKILER] BUTTONGRUP2).
    QWidget* gridPanel = nullptr;
    QWidget* Panel17 = nullptr;
    TCommandArea* btnPanel = nullptr;
    TSecondColumn* Panel19 = nullptr;
    QWidget* keyb = nullptr;
    QPushButton* minusBtn = nullptr;
    QPushButton* plusBtn = nullptr;
    QPushButton* cmdSil = nullptr;
    QPushButton* cmdTemizle = nullptr;
    QPushButton* cmdIndirim = nullptr;
    QPushButton* cmdAyarlar = nullptr;
    QPushButton* cmdCikis = nullptr;
    // The customer's second screen: made at the first showing, owned by this window.
    pos::TozetForm* OzetForm() const { return FOzetForm; }

    QPushButton* cmdBeklemeyeAl = nullptr;
    QPushButton* cmdBekleyenler = nullptr;

    QPushButton* cmdNakitKapat = nullptr;
    QPushButton* cmdVISAKapat = nullptr;
    QPushButton* cmdKaydet = nullptr;
    QPushButton* cmdKaydetYazdir = nullptr;
    // ---- Devices, product menu and the till's commands on them ----
    // The program folder (drawer batch files, device files); the program's own when empty. Set before
    // the first showing.
    QString ProgramFolder;
    TTillDevices* Devices() const { return FDevices; }
    TProductMenu* ProductMenu() const { return FProductMenu; }
    // "Çekmece Aç": opens the drawer whatever the setting says.
    void CekmeceKey();
    // "Fiyat Gör": the price check on the till's depot.
    void FiyatGorKey();
    // A product or favourite tile: one of the unit adds a line.
    void ProductPressed(int birimKartNo, int stokKartNo);
    // The new stock card for a code that was not found (the sale's hook): true when a card was added.
    bool NewStokCard(const QString& code);
    // In place of the new stock card window (tests): true when a card was added.
    std::function<bool(const TStokKart& card)> ShowNewStok;
    QPushButton* cmdOdemeAl = nullptr;
    QPushButton* cmdKasaIslemi = nullptr;
    QPushButton* cmdFiyatGor = nullptr;
    QPushButton* cmdCekmece = nullptr;
    // ---- end of devices and product menu ----

    // ---- The till's other commands ----
    // "Çıkış": refused with lines; on "Evet" the login again ([TERVOYETKILER] SHOWLOGINONEXIT) or the end.
    void CikisKey();
    void GunSonuKey();
    void BelgeNotuKey();
    // "Yön. Ekr.": the administrator check, then the admin tables over the module (they hold the staff's
    // passwords and the cash boxes, which no cashier may change).
    void AdminKey();
    // Company and period change (not in the small edition).
    void FirmaDegisKey();
    // A new stock card without a code.
    void NewStokKey();
    // "Raporlar", "Etiket" and "Değişim": the report tiles, the label window and the exchange window.
    void RaporlarKey();
    void EtiketKey();
    void DegisimKey();
    // In place of the exchange window (tests).
    std::function<void()> ShowExchange;
    // User command 0 shows the activity report "Rapor\Faaliyet.fr3", 1 the current customer's statement.
    void UserCommand(int tag);
    // In place of the report data module's window (tests): the design and the customer card it was given.
    std::function<void(const QString& design, int card)> ShowUserReport;
    // The login again after "Çıkış"; true when it was confirmed.
    std::function<bool()> RunLogin;
    // In place of the note and admin windows (tests).
    std::function<bool(QString& note)> AskBelgeNotu;
    std::function<void(TvzUniversalDataMod* module)> ShowAdmin;
    QPushButton* cmdGunSonu = nullptr;
    QPushButton* cmdBelgeNotu = nullptr;
    QPushButton* cmdAdmin = nullptr;
    QPushButton* cmdFirmaDegis = nullptr;
    QPushButton* cmdNewStok = nullptr;
    QPushButton* cmdRaporlar = nullptr;
    QPushButton* cmdEtiket = nullptr;
    QPushButton* cmdDegisim = nullptr;
    // "İade Al", "Müşteri" and "Fiyat Seç": the return of the open sale, the customer of the sale
    // ([TERVOYETKILER] CARIYESATIS) and the price-group panel with the groups 1 to 4.
    QPushButton* cmdIAdeAl = nullptr;
    QPushButton* cmdMusteriSec = nullptr;
    QPushButton* cmdFiyatSec = nullptr;
    QFrame* fiyatGrubuPanel = nullptr;
    void MusteriSecKey();
    void FiyatSecKey();
    // The module's price group `n`; the tiles show its prices.
    void SetPriceGroup(int n);
    // In place of the customer pick list (tests): true with the chosen card.
    std::function<bool(int& card)> ChooseCustomer;
    // The caption of `key` when the cashier can see and press it, else empty.
    QString KeyOnScreen(const QPushButton* key) const;
    // The captions of those of `keys` on the screen, quoted, as "a", "b" veya "c"; empty when none is.
    QString KeysOnScreen(const QList<const QPushButton*>& keys) const;
    // The error sound of a code that was not found ([TERVOYETKILER] HATASESCAL, HATASESDOSYASI), played
    // without waiting for it; "Ses Kapat" ([USERCOMMANDS] STOPSOUND) stops it.
    void PlayErrorSound();
    void StopSound();
    // In place of the sound device (tests): the file played, or an empty text when the sound stops.
    std::function<void(const QString& file)> SoundHook;
    QShortcut* cmdStopSound = nullptr;
    // The user commands ([USERCOMMANDS] FAALIYETRAPORU, HESAPEKSTRESI) and minimising the till (Ctrl+Q).
    QShortcut* cmdFaaliyetRaporu = nullptr;
    QShortcut* cmdHesapEkstresi = nullptr;
    QShortcut* cmdMinimize = nullptr;
    // Ctrl+Alt+G: the sale grid's column choice, kept with the grid's layout.
    void EdtGridKey();
    QShortcut* cmdEdtGrid = nullptr;
    // The sale grid's layout (columns, widths, hidden ones), kept per user; restored at the first showing.
    void SaveGridLayout();
    void RestoreGridLayout();
    // The style sheets of the sale grid and the second screen's grid ("Styles/Style.Ini", chosen in the
    // settings window); loaded at the first showing.
    TGridStyleRepository* GridStyles();
    // ---- end of the other commands ----

    // The stock search panel: hidden, read with every item when this first shows it; no key of the till
    // shows it, this does. A row chosen in it is sold with the quantity waiting in the barcode box.
    void ShowStokList();
    TStokListPanel* stokListPanel = nullptr;
    // The screen's focus moved to `now`: leaving the stock search panel hides it.
    void activeControlChanged(QWidget* now);

    // The till fills its screen; the window's parts are placed by the window, not by a layout, so that
    // it never asks for more than the screen has.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void readSettings(TBaseReaderWriter& settings);
    void createOzetForm();
    void showOzet();
    void buildWidgets();
    void showTotals(int line = -1);
    void focusRule();
    // Runs a key's operation; an error reaches the cashier as an error box.
    void guarded(const std::function<void()>& step);
    void logLine(const QString& text);
    void closeSale(bool print, bool cash, bool card);
    // Asks the administrator's name and password; a wrong pair is told to the cashier. True when they match.
    bool adminConfirmed();

    TvzUniversalDataMod* FDataMod = nullptr;
    int FBackOfficeKind = 0;
    std::unique_ptr<TModuleTillDb> FTillDb;
    std::unique_ptr<TSale> FSale;
    std::unique_ptr<THoldRecall> FHoldRecall;
    std::unique_ptr<TSaleClosing> FClosing;
    TSaleModel* FModel = nullptr;
    TExecuteSQLThread* FExecuteThread = nullptr;
    QTimer* Timer1 = nullptr;
    bool FUseThread = false;
    bool FSatirSil = true;
    bool FIndirim = true;
    bool FShowPlusMinus = true;
    int FVISAFiyatGrubu = 1;
    TBaseReaderWriter* FSettings = nullptr;
    pos::TozetForm* FOzetForm = nullptr;
    bool FMusteriGosterge = false; // the bill on the second screen while a sale is under way
    bool FOzetHesap = false; // the second screen shows the bill
    bool FShown = false;
    void loadGridStyles();
    TGridStyleRepository* FGridStyles = nullptr;
    bool FVirtualKeyboard = true;
    QMetaObject::Connection FFocusHook;
    bool FStokListOpen = false; // the list is read at the panel's first showing
    void openStokList();
    void stokListChosen(int birimKartNo, int stokKartNo);

    // ---- Devices and product menu ----
    void createDevicesAndMenu();
    void firstShowDevicesAndMenu();
    void layoutCommandButtons();
    void arrangeWindow();
    int FMenuPanelHeight = 200;
    int FGridPanelWidth = 800;
    bool FGridPanelRight = true;
    bool FButtonGrup2 = false;
    void showLineOnPole(int line);
    TTillDevices* FDevices = nullptr;
    TProductMenu* FProductMenu = nullptr;
    bool FPoleErrorShown = false;
    QList<QPair<QString, QPushButton*>> FCommandButtons;

    // The other commands' buttons, added to the command buttons' sections.
    QList<QPushButton*> createOtherCommands();
    QPushButton* makeCommandButton(const QString& caption, const char* name);
    // The sale's messages name the return and clear keys as laid out.
    void nameKeysInMessages();
    void showPriceGroup();
    QList<QPushButton*> FFiyatGrubuButtons;
    QSoundEffect* FSound = nullptr;
};

} // namespace vz

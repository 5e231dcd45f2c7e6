// The till's commands that open the other windows of the program or ask the module for one
// operation: day end, document note, admin tables, company change, new stock card and exit.
#include "pos/TervoMainForm.h"

#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "pos/CommandArea.h"
#include "pos/DegisimWiring.h"
#include "pos/ProductButtons.h"
#include "pos/SaleGridView.h"
#include "pos/SaleModel.h"
#include "pos/dialogs/AdminForm.h"
#include "pos/dialogs/BelgeNotuForm.h"
#include "pos/dialogs/DialogSupport.h"
#include "pos/dialogs/EtiketYazdirForm.h"
#include "pos/dialogs/GridColumnsForm.h"
#include "pos/dialogs/OzetForm.h"
#include "pos/dialogs/SettingsKeys.h"
#include "pos/dialogs/TopluStokFrm.h"
#include "pos/report/ReportDM.h"
#include "pos/report/ReportScrollBox.h"
#include "pos/rules/BackOfficeModules.h"
#include "pos/rules/SaleClosing.h"
#include "pos/rules/SaleTable.h"
#include "widgets/GridStyles.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSoundEffect>
#include <QTableView>
#include <QUrl>

namespace vz {

// A command key of the till: never taking the focus from the barcode box; the command area sizes it.
QPushButton* TTervoMainForm::makeCommandButton(const QString& caption, const char* name)
{
    auto* b = new TCommandKey(caption, this);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Needs FSettings and FSale in place, since it reads permissions and hooks into the sale. Eleven
// keys are made and returned, but only nine get a section name in FCommandButtons: "Firma
// Değiştir" and "Yeni Stok" stay out of it.
QList<QPushButton*> TTervoMainForm::createOtherCommands()
{
    cmdGunSonu = makeCommandButton(QStringLiteral("Gün Sonu"), "cmdGunSonu");
    cmdBelgeNotu = makeCommandButton(QStringLiteral("Belge Notu"), "cmdBelgeNotu");
    cmdAdmin = makeCommandButton(QStringLiteral("Yön. Ekr."), "cmdAdmin");
    cmdFirmaDegis = makeCommandButton(QStringLiteral("Firma Değiştir"), "cmdFirmaDegis");
    cmdNewStok = makeCommandButton(QStringLiteral("Yeni Stok"), "cmdNewStok");
    cmdRaporlar = makeCommandButton(QStringLiteral("Raporlar"), "cmdRaporlar");
    cmdEtiket = makeCommandButton(QStringLiteral("Etiket"), "cmdEtiket");
    cmdDegisim = makeCommandButton(QStringLiteral("Değişim"), "cmdDegisim");
    cmdIAdeAl = makeCommandButton(QStringLiteral("İade Al"), "cmdIAdeAl");
    cmdMusteriSec = makeCommandButton(QStringLiteral("Müşteri"), "cmdMusteriSec");
    cmdFiyatSec = makeCommandButton(QStringLiteral("Fiyat Seç"), "cmdFiyatSec");
    connect(cmdIAdeAl, &QPushButton::clicked, this, [this] { IadeAlKey(); });
    connect(cmdMusteriSec, &QPushButton::clicked, this, [this] { MusteriSecKey(); });
    connect(cmdFiyatSec, &QPushButton::clicked, this, [this] { FiyatSecKey(); });
    // Selling on account may be switched off; the customer key goes with it.
    const bool cariyeSatis = FSettings->ReadBool(QStringLiteral("TERVOYETKILER"), QStringLiteral("CARIYESATIS"), true);
    cmdMusteriSec->setVisible(cariyeSatis);
    // Disabling matters besides hiding: MusteriSecKey tests isEnabled(), so a direct call is
    // refused too.
    cmdMusteriSec->setEnabled(cariyeSatis);
    connect(cmdGunSonu, &QPushButton::clicked, this, [this] { GunSonuKey(); });
    connect(cmdBelgeNotu, &QPushButton::clicked, this, [this] { BelgeNotuKey(); });
    connect(cmdAdmin, &QPushButton::clicked, this, [this] { AdminKey(); });
    connect(cmdFirmaDegis, &QPushButton::clicked, this, [this] { FirmaDegisKey(); });
    connect(cmdNewStok, &QPushButton::clicked, this, [this] { NewStokKey(); });
    connect(cmdRaporlar, &QPushButton::clicked, this, [this] { RaporlarKey(); });
    connect(cmdEtiket, &QPushButton::clicked, this, [this] { EtiketKey(); });
    connect(cmdDegisim, &QPushButton::clicked, this, [this] { DegisimKey(); });
    // The small edition keeps one company and period.
    cmdFirmaDegis->setVisible(FBackOfficeKind != 45);
    // A new card for a code that was not found is offered by the barcode box; the key itself has no
    // place among the command buttons.
    cmdNewStok->setVisible(false);
    // The text is the name under which the key is known to the command button layout; the pointer
    // is the key itself.
    FCommandButtons << qMakePair(QStringLiteral("GUNSONU"), cmdGunSonu)
                    << qMakePair(QStringLiteral("BELGENOTU"), cmdBelgeNotu)
                    << qMakePair(QStringLiteral("ADMIN"), cmdAdmin)
                    << qMakePair(QStringLiteral("RAPORLAR"), cmdRaporlar)
                    << qMakePair(QStringLiteral("ETIKET"), cmdEtiket)
                    << qMakePair(QStringLiteral("DEGISIM"), cmdDegisim)
                    << qMakePair(QStringLiteral("IADEAL"), cmdIAdeAl)
                    << qMakePair(QStringLiteral("MUSTERI"), cmdMusteriSec)
                    << qMakePair(QStringLiteral("FIYATSEC"), cmdFiyatSec);
    // The sale is owned by this window, so the captured pointer is not left behind in a
    // longer-lived object.
    FSale->PlayErrorSound = [this] { PlayErrorSound(); };
    cmdStopSound = new QShortcut(
        TextToShortCut(FSettings->ReadString(QStringLiteral("USERCOMMANDS"), QStringLiteral("STOPSOUND"), QString())),
        this);
    connect(cmdStopSound, &QShortcut::activated, this, [this] { StopSound(); });
    // Makes a shortcut from the key text stored under the given name in [USERCOMMANDS]. The text
    // is read once, while the window is being built.
    const auto userShortcut = [this](const char* key) {
        return new QShortcut(
            TextToShortCut(FSettings->ReadString(QStringLiteral("USERCOMMANDS"), QLatin1String(key), QString())), this);
    };
    cmdFaaliyetRaporu = userShortcut("FAALIYETRAPORU");
    cmdHesapEkstresi = userShortcut("HESAPEKSTRESI");
    connect(cmdFaaliyetRaporu, &QShortcut::activated, this, [this] { UserCommand(0); });
    connect(cmdHesapEkstresi, &QShortcut::activated, this, [this] { UserCommand(1); });
    cmdMinimize = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this);
    connect(cmdMinimize, &QShortcut::activated, this, [this] { showMinimized(); });
    cmdEdtGrid = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+G")), this);
    connect(cmdEdtGrid, &QShortcut::activated, this, [this] { EdtGridKey(); });
    return { cmdGunSonu, cmdBelgeNotu, cmdAdmin, cmdFirmaDegis, cmdNewStok, cmdRaporlar, cmdEtiket, cmdDegisim,
        cmdIAdeAl, cmdMusteriSec, cmdFiyatSec };
}

namespace {

// A key's caption as the cashier reads it: "&&" is one "&", a single "&" only marks the mnemonic.
QString shownCaption(const QPushButton* key)
{
    QString text = key->text();
    // The placeholder character keeps real ampersands through the removal of the mnemonic marks.
    // "Kaydet && &Yazdır" first becomes "Kaydet \x01 &Yazdır", then "Kaydet \x01 Yazdır", and at
    // last "Kaydet & Yazdır". Removing "&" straight away would lose both kinds.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    // Also turns a line break in a two-line caption into one space, so the caption fits into a
    // message sentence.
    return text.simplified();
}

} // namespace

QString TTervoMainForm::KeyOnScreen(const QPushButton* key) const
{
    // isHidden() is used and not isVisible(), which is false for every key while the window itself
    // is not shown. The walk over the parents below stops at this window for the same reason: its
    // own state does not count.
    if (!key || key->isHidden() || !key->isEnabled())
        return QString();
    // A key of the second column is on the screen only while the column is.
    for (QWidget* w = key->parentWidget(); w && w != this; w = w->parentWidget())
        if (w->isHidden())
            return QString();
    return shownCaption(key);
}

QString TTervoMainForm::KeysOnScreen(const QList<const QPushButton*>& keys) const
{
    QStringList shown;
    for (const QPushButton* key : keys)
        if (const QString caption = KeyOnScreen(key); !caption.isEmpty())
            shown << QLatin1Char('"') + caption + QLatin1Char('"');
    // value(0) gives an empty text for an empty list, so no key and one key are both answered
    // here.
    if (shown.size() < 2)
        return shown.value(0);
    // With three captions the first two are joined by a comma and the last follows "veya"; with
    // two there is no comma at all.
    return shown.mid(0, shown.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" veya ") + shown.last();
}

void TTervoMainForm::nameKeysInMessages()
{
    // The answers depend on which keys are hidden or disabled, so this has to run after the keys
    // are laid out. The return and clear captions are overwritten even with an empty text, while
    // the closing, printing and saving ones change only when a key is found.
    TSaleSettings& s = FSale->Settings;
    s.ReturnKey = KeyOnScreen(cmdIAdeAl);
    s.ClearKey = KeyOnScreen(cmdTemizle);
    // Where no closing key is on the screen the designed captions stay.
    const QString closing = KeysOnScreen({ cmdNakitKapat, cmdVISAKapat, cmdKaydet, cmdKaydetYazdir });
    if (!closing.isEmpty())
        s.CloseKeys = closing;
    // cmdKaydet is missing on purpose from this list: with only that key on the screen CloseKeys
    // and SaveKey name it, and PrintKeys keeps its text.
    const QString printing = KeysOnScreen({ cmdNakitKapat, cmdVISAKapat, cmdKaydetYazdir });
    if (!printing.isEmpty())
        s.PrintKeys = printing;
    if (const QString save = KeysOnScreen({ cmdKaydet }); !save.isEmpty())
        s.SaveKey = save;
}

void TTervoMainForm::MusteriSecKey()
{
    if (!cmdMusteriSec->isEnabled())
        return;
    if (ChooseCustomer) {
        int card = 0;
        // A confirmed answer still needs a card above zero; anything else leaves the sale's
        // customer alone.
        if (ChooseCustomer(card) && card > 0)
            SelectCustomer(card);
    } else if (FClosing->ChooseCustomer) {
        guarded([this] { FClosing->ChooseCustomer(); });
    }
    // Reached after a choice, a cancelled list and an error alike, so the next scan lands in the
    // barcode box.
    barkod->setFocus();
}

void TTervoMainForm::FiyatSecKey()
{
    // Built at the first press and reused afterwards. Building it again would append four more
    // buttons to FFiyatGrubuButtons and break the match between position and group number.
    if (!fiyatGrubuPanel) {
        fiyatGrubuPanel = new QFrame(this, Qt::Popup);
        fiyatGrubuPanel->setObjectName(QStringLiteral("fiyatGrubuPanel"));
        fiyatGrubuPanel->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(fiyatGrubuPanel);
        row->setContentsMargins(4, 4, 4, 4);
        for (int n = 1; n <= 4; ++n) {
            auto* b = new QPushButton(QString::number(n), fiyatGrubuPanel);
            b->setObjectName(QStringLiteral("fiyatGrubu%1").arg(n));
            b->setCheckable(true);
            b->setFocusPolicy(Qt::NoFocus);
            MakeTouchButton(b);
            b->setMinimumWidth(kCommandKeyHeight);
            // n is captured by value, so each button keeps its own group. A click toggles a
            // checkable button, so pressing the group already in use would release it;
            // SetPriceGroup sets the checked states again from the module.
            connect(b, &QPushButton::clicked, this, [this, n] {
                SetPriceGroup(n);
                fiyatGrubuPanel->hide();
                barkod->setFocus();
            });
            row->addWidget(b);
            FFiyatGrubuButtons << b;
        }
    }
    // The group may have been changed since the last opening. This also comes before adjustSize()
    // because the bold caption can change the size the panel needs.
    showPriceGroup();
    fiyatGrubuPanel->adjustSize();
    // Just below its key, kept on the screen.
    QPoint at = cmdFiyatSec->mapToGlobal(QPoint(0, cmdFiyatSec->height()));
    if (const QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        // Keeps the panel's right edge inside the screen: with an area from 0 to 1919, a panel 200
        // wide and a key at 1800, x becomes 1719.
        at.setX(qBound(area.left(), at.x(), area.right() - fiyatGrubuPanel->width()));
        // Without room below, the panel goes above the key. With the area ending at 1079, a key
        // from 1000 to 1060 and a panel 70 high, 1060 + 70 passes the end, so y becomes 1000 - 70
        // = 930.
        if (at.y() + fiyatGrubuPanel->height() > area.bottom())
            at.setY(cmdFiyatSec->mapToGlobal(QPoint(0, 0)).y() - fiyatGrubuPanel->height());
    }
    fiyatGrubuPanel->move(at);
    fiyatGrubuPanel->show();
}

void TTervoMainForm::SetPriceGroup(int n)
{
    // The module's field is the only place the group is kept, and it is set before the tiles are
    // filled again. The number is not checked: outside 1 to 4 no button of the panel shows as
    // pressed.
    FDataMod->FFiyatGrubu = n;
    showPriceGroup();
    // The tiles show the prices of the group now in use.
    guarded([this] {
        FProductMenu->FillFavourites();
        // Without an open sub group there are no product tiles to refresh, only the favourites.
        if (QPushButton* shown = FProductMenu->CurrentSubGroup())
            FProductMenu->ShowProducts(shown);
    });
}

void TTervoMainForm::showPriceGroup()
{
    // The list is empty until the panel has been opened once, so the call does nothing before
    // that.
    for (int i = 0; i < FFiyatGrubuButtons.size(); ++i) {
        QPushButton* b = FFiyatGrubuButtons.at(i);
        // Positions count from 0 and groups from 1: the button at position 2 stands for group 3.
        const bool pressed = FDataMod->FFiyatGrubu == i + 1;
        b->setChecked(pressed);
        QFont f = b->font();
        f.setBold(pressed);
        b->setFont(f);
    }
}

void TTervoMainForm::EdtGridKey()
{
    // Leaving the column window without confirming skips the fitting and the saving, so the kept
    // layout stays as it was.
    if (!ShowGridColumns(this, urunlerView->horizontalHeader()))
        return;
    // The columns shown now share the grid's width before the layout is kept.
    urunlerView->FitColumns();
    SaveGridLayout();
}

// The grid layouts of the till's windows live apart from the settings file, one group per grid.
void TTervoMainForm::SaveGridLayout()
{
    // The namespace is needed: inside the class the plain name finds this method, which hides the
    // free function.
    vz::SaveGridLayout(urunlerView->horizontalHeader(), QStringLiteral("GRID"));
}

void TTervoMainForm::RestoreGridLayout()
{
    // Without a restored layout the grid keeps the columns and widths it was built with; the steps
    // below only correct what a restored layout brought in.
    if (!vz::RestoreGridLayout(urunlerView->horizontalHeader(), QStringLiteral("GRID")))
        return;
    // The -/+ keys follow the settings window, whatever layout was kept.
    urunlerView->setColumnHidden(TSaleModel::Minus, !FShowPlusMinus);
    urunlerView->setColumnHidden(TSaleModel::Plus, !FShowPlusMinus);
    // The kept widths are what the columns ask for; the grid's width decides what they get.
    urunlerView->TakeWidths();
}

TGridStyleRepository* TTervoMainForm::GridStyles()
{
    // Made at the first request and owned by the window. The style loading and the settings window
    // both come through here, so they work on one and the same repository.
    if (!FGridStyles)
        FGridStyles = new TGridStyleRepository(this);
    return FGridStyles;
}

// The sheet named in the style file becomes the look of the sale grid, the second screen's grid and the
// grids of the till's other windows; a file that cannot be read leaves them their own look.
void TTervoMainForm::loadGridStyles()
{
    const QString file = GridStyleFile(ProgramFolder.isEmpty() ? ExeDir() : ProgramFolder);
    // An unreadable style file is only logged, as the till can sell without it. The steps after
    // the catch still run, so the grids are tied to the repository in either case.
    try {
        LoadGridStyles(*GridStyles(), file, QStringLiteral("TervoMainForm"));
    } catch (const std::exception& e) {
        logLine(QString::fromUtf8(e.what()));
    }
    FollowGridStyles(urunlerView, GridStyles());
    SetTillGridStyles(GridStyles());
    // The second screen is optional here: its form may not have been made yet.
    if (FOzetForm)
        FollowGridStyles(FOzetForm->cxGrid1, GridStyles());
}

void TTervoMainForm::PlayErrorSound()
{
    const QString yetki = QStringLiteral("TERVOYETKILER");
    if (!FSettings->ReadBool(yetki, QStringLiteral("HATASESCAL"), false))
        return;
    const QString file = FSettings->ReadString(yetki, QStringLiteral("HATASESDOSYASI"), QString());
    // Tested before the hook, so SoundHook is told only of a file that exists. A missing file
    // means silence, not an error box in the middle of a sale.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    if (SoundHook) {
        SoundHook(file);
        return;
    }
    // The sound object is made at the first sound and reused; a till with the sound switched off
    // never creates one.
    if (!FSound)
        FSound = new QSoundEffect(this);
    FSound->setSource(QUrl::fromLocalFile(file));
    FSound->play();
}

void TTervoMainForm::StopSound()
{
    // An empty file name is how the hook is told that the sound stops.
    if (SoundHook) {
        SoundHook(QString());
        return;
    }
    if (FSound)
        FSound->stop();
}

void TTervoMainForm::CikisKey()
{
    // Lines in the open sale block the exit before any question is asked; false keeps HasLines
    // from complaining, as the message here is the fitting one.
    if (HasLines(false)) {
        Error(QStringLiteral("Hatalı İşlem"), QStringLiteral("Fatura Kapatılmadan Çıkış Yapılamaz"));
        return;
    }
    if (!AskFor(QStringLiteral("Danışma"), QStringLiteral("Program Sonlanacaktır\r\n\r\nEmin misiniz?\r\n")))
        return;
    // Both are needed: the permission alone does nothing when no login hook is set, and the till
    // then closes.
    if (FSettings->ReadBool(QStringLiteral("TERVOYETKILER"), QStringLiteral("SHOWLOGINONEXIT"), false) && RunLogin) {
        hide();
        // guarded() shows an error and does not pass it on, so a login that fails with an error
        // leaves this false and ends like a refused one.
        bool confirmed = false;
        guarded([&] { confirmed = RunLogin(); });
        // The same window goes on for the next staff member; RunLogin has already set PersonelID.
        if (confirmed) {
            showMaximized();
            raise();
            activateWindow();
            barkod->setFocus();
            return;
        }
    }
    // Reached when no new login is asked for, and also when it was refused; in the second case the
    // window is already hidden.
    close();
}

void TTervoMainForm::GunSonuKey()
{
    if (!AskFor(QStringLiteral("Dikkat"),
            QStringLiteral("İşlemleriniz Bu An İçin Kapatılacaktır\r\nBundan Sonraki İşlemleriniz Diğer Kapatmaya "
                           "İlave Edilecektir\r\nEmin misiniz?")))
        return;
    // Set only after saveGunSonu returns. If that throws, guarded() shows the error and the
    // "saved" message is skipped.
    bool saved = false;
    guarded([&] {
        FDataMod->saveGunSonu();
        saved = true;
    });
    if (saved)
        ShowMessageBox(
            QStringLiteral("Bilgi"), QStringLiteral("İşlem Tamamlandı"), QStringLiteral("Gün Sonu Kaydedildi"));
}

void TTervoMainForm::BelgeNotuKey()
{
    // The dialog edits a copy, so cancelling leaves the note of the closing untouched.
    QString note = FClosing->BelgeNotu;
    if (AskBelgeNotu ? AskBelgeNotu(note) : ShowBelgeNotu(this, note))
        FClosing->BelgeNotu = note;
    barkod->setFocus();
}

void TTervoMainForm::AdminKey()
{
    // Comes before the ShowAdmin hook too, so replacing the window does not skip the password.
    if (!adminConfirmed())
        return;
    if (ShowAdmin) {
        ShowAdmin(FDataMod);
        return;
    }
    const TErrorBox errorBox = [this](const QString& headline, const QString& text) { Error(headline, text); };
    // The inner lambda opens the bulk stock window over the module the admin form hands it, and
    // holds its own copy of the error box.
    ShowAdminForm(FDataMod, FBackOfficeKind, this, errorBox,
        [this, errorBox](TvzUniversalDataMod* dm) { ShowTopluStok(this, dm, errorBox, FSettings); });
}

void TTervoMainForm::RaporlarKey()
{
    const int banka = FSettings->ReadInteger(QStringLiteral("TERVOGENEL"), QStringLiteral("BANKA"), 1);
    // The depot, staff member, cash box and bank are read at each press, so a new login or changed
    // settings count at once. The icon is passed as an image of at most 32 by 32.
    pos::ShowRaporlar(this, FDataMod, DepoID(), PersonelID, Closing().Settings.Kasa, banka,
        cmdRaporlar->icon().pixmap(32, 32).toImage(),
        [this](const QString& headline, const QString& text) { Error(headline, text); });
}

void TTervoMainForm::UserCommand(int tag)
{
    // Only the statement (tag 1) is about a customer; -1 tells the report that no card was given.
    // Each tag other than 1 leads to the activity report.
    const int card = tag == 1 ? FSale->Customer().Card : -1;
    const QString design
        = tag == 1 ? QStringLiteral("Rapor\\Hesap Extresi.fr3") : QStringLiteral("Rapor\\Faaliyet.fr3");
    if (ShowUserReport) {
        ShowUserReport(design, card);
        return;
    }
    guarded([&] {
        pos::TvzReportDM rdm;
        // The report module gets the till's connection and the same depot, cash box, bank and
        // staff values as RaporlarKey before showReport runs the design.
        rdm.setDefaultConnection(FDataMod->conn.get());
        rdm.OnError = [this](const QString& headline, const QString& text) { Error(headline, text); };
        rdm.FDepoID = DepoID();
        rdm.FKasaID = Closing().Settings.Kasa;
        rdm.FBankaID = FSettings->ReadInteger(QStringLiteral("TERVOGENEL"), QStringLiteral("BANKA"), 1);
        rdm.FPersonelID = PersonelID;
        rdm.FCariID = card;
        rdm.showReport(design);
    });
}

void TTervoMainForm::DegisimKey()
{
    if (ShowExchange) {
        ShowExchange();
        return;
    }
    // Opening the window may throw; guarded() turns that into an error box and the till goes on.
    guarded([this] { ShowDegisim(*this); });
}

void TTervoMainForm::EtiketKey()
{
    ShowEtiketYazdir(
        this, FDataMod, [this](const QString& headline, const QString& text) { Error(headline, text); }, FSettings);
}

void TTervoMainForm::FirmaDegisKey()
{
    // The key is hidden for this kind, but the method is public and can be called without it.
    if (FBackOfficeKind == 45)
        return;
    // The working tables are about to be made anew for another company, so a sale with lines has
    // to be closed first.
    if (HasLines(false)) {
        Error(QStringLiteral("Hatalı İşlem"), QStringLiteral("Fatura Kapatılmadan Firma Değiştirilemez"));
        return;
    }
    // The order matters. A login that is not confirmed changes nothing; after it the tables must
    // exist before the sale is cleared on them, and the grid model is refreshed last so that it
    // shows the emptied sale. An error ends the sequence at its step and is shown to the cashier.
    guarded([this] {
        if (!FDataMod->Login())
            return;
        // The new company's period has its own working tables and product groups.
        FSale->Table().CreateTables();
        FProductMenu->FillGroupBar();
        FSale->ClearSale();
        FModel->Refresh();
    });
}

void TTervoMainForm::NewStokKey()
{
    // The empty code asks for a card without a preset code. The result is ignored, as no scanned
    // code is waiting to be sold.
    guarded([this] { NewStokCard(QString()); });
}

} // namespace vz

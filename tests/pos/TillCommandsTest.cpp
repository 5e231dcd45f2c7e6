// The till's other command keys offscreen on the small edition's database: exit, the login again,
// day end, document note, admin tables, new stock card and what "Ayarlar" prepares for the designer.
#include "TillTestSupport.h"

#include "DialogDriver.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "pos/CommandArea.h"
#include "pos/SaleModel.h"
#include "pos/TervoMainForm.h"
#include "pos/dialogs/AdminForm.h"
#include "pos/dialogs/EtiketYazdirForm.h"
#include "pos/dialogs/GridColumnsForm.h"
#include "pos/dialogs/MiktarForm.h"
#include "pos/dialogs/OzetForm.h"
#include "pos/dialogs/YeniStokForm.h"
#include "pos/report/ReportScrollBox.h"
#include "pos/rules/SaleClosing.h"
#include "pos/rules/TillDb.h"
#include "widgets/DigitGauge.h"
#include "widgets/GridStyles.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vz;

namespace {

class TillCommands : public ::testing::Test
{
protected:
    void SetUp() override { till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 3); }
    void TearDown() override
    {
        delete window;
        till.dm = nullptr; // the window owned the module
    }
    void open(const QByteArray& settings = QByteArray())
    {
        ini = std::make_unique<TIniReaderWriter>(till.folder.write(QStringLiteral("TILL.DAT"), settings));
        window = new TTervoMainForm(till.dm, 45, *ini);
        window->ProgramFolder = programFolder;
        window->MessageHook
            = [this](const QString& instruction, const QString& headline, const QString& text, bool question) {
                  shown << instruction + "|" + headline + "|" + text;
                  return question && answer;
              };
        window->show();
    }
    void scan(const QString& text)
    {
        window->barkod->setText(text);
        window->BarcodeEnter();
    }
    int count(const QString& sql)
    {
        TModuleTillDb db(window->DataMod());
        return db.rows(sql).first().first().toInt();
    }

    FbTill till;
    std::unique_ptr<TIniReaderWriter> ini;
    TTervoMainForm* window = nullptr;
    QString programFolder;
    QStringList shown;
    bool answer = true;
};

TEST_F(TillCommands, ExitIsRefusedWhileASaleIsOpen)
{
    open();
    scan("8690001");
    window->cmdCikis->click();
    EXPECT_EQ(shown, QStringList({ "Hata|Hatalı İşlem|Fatura Kapatılmadan Çıkış Yapılamaz" }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Sale().Table().Count(), 1);
}

TEST_F(TillCommands, ExitAsksAndEndsOrShowsTheLoginAgain)
{
    const struct
    {
        const char* settings;
        bool answer;
        int loginAnswer; // -1: the login is not asked
        bool visibleAfter;
    } cases[] = {
        { "", false, -1, true },
        { "", true, -1, false },
        { "[TERVOYETKILER]\r\nSHOWLOGINONEXIT=1\r\n", true, 1, true },
        { "[TERVOYETKILER]\r\nSHOWLOGINONEXIT=1\r\n", true, 0, false },
        { "[TERVOYETKILER]\r\nSHOWLOGINONEXIT=1\r\n", false, -1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + (c.answer ? " yes" : " no"));
        open(c.settings);
        shown.clear();
        answer = c.answer;
        int logins = 0;
        bool hiddenDuringLogin = false;
        window->RunLogin = [&] {
            ++logins;
            hiddenDuringLogin = !window->isVisible();
            return c.loginAnswer == 1;
        };
        window->cmdCikis->click();
        EXPECT_EQ(shown, QStringList({ "Danışma|Danışma|Program Sonlanacaktır\r\n\r\nEmin misiniz?\r\n" }));
        EXPECT_EQ(logins, c.loginAnswer < 0 ? 0 : 1);
        if (logins) {
            EXPECT_TRUE(hiddenDuringLogin);
        }
        EXPECT_EQ(window->isVisible(), c.visibleAfter);
        delete window;
        window = nullptr;
        till.dm = till.place.connect();
    }
}

// The pole display's COM1 is the one the program folder's settings name, never the machine's own port.
TEST_F(TillCommands, PoleDisplayWritesToThePortOfTheProgramFolder)
{
    open();
    scan("8690001");
    QCoreApplication::processEvents(); // the display is written from the event loop
    const QByteArray sent = till.place.serialLine.readAll();
    EXPECT_TRUE(sent.contains("11.80")) << sent.toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
}

TEST_F(TillCommands, DayEndAsksThenSaves)
{
    open();
    const int before = count("SELECT COUNT(*) FROM TBLGUNSONU");
    answer = false;
    window->cmdGunSonu->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLGUNSONU"), before);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith("Danışma|Dikkat|İşlemleriniz Bu An İçin Kapatılacaktır\r\n"));
    answer = true;
    shown.clear();
    window->cmdGunSonu->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLGUNSONU"), before + 1);
    EXPECT_EQ(shown.last(), "Bilgi|İşlem Tamamlandı|Gün Sonu Kaydedildi");
}

TEST_F(TillCommands, NoteAdminAndNewStockKeys)
{
    open("[TERVOGENEL]\r\nFILTREDEGER=MARKET\r\n");
    // The note goes into the next document; a cancelled note window keeps the one there was.
    window->AskBelgeNotu = [](QString& note) {
        note = "Kapıya teslim";
        return true;
    };
    window->cmdBelgeNotu->click();
    EXPECT_EQ(window->Closing().BelgeNotu, "Kapıya teslim");
    window->AskBelgeNotu = [](QString& note) {
        note = "boşa";
        return false;
    };
    window->cmdBelgeNotu->click();
    EXPECT_EQ(window->Closing().BelgeNotu, "Kapıya teslim");

    // The admin tables hold the staff's passwords and the cash boxes: only the administrator opens them,
    // asked as "Ayarlar" asks. A cancelled question says nothing, a wrong pair says so.
    TvzUniversalDataMod* adminModule = nullptr;
    int adminShown = 0;
    window->ShowAdmin = [&](TvzUniversalDataMod* m) {
        adminModule = m;
        ++adminShown;
    };
    const struct
    {
        bool given;
        const char* name;
        const char* password;
        bool opens;
    } logins[] = { { false, "", "", false }, { true, "KORYS", "", false }, { true, "kasiyer", "QWZ708", false },
        { true, "KORYS", "QWZ709", false }, { true, "korys", "qwz708", true } };
    for (const auto& login : logins) {
        SCOPED_TRACE(std::string(login.name) + "/" + login.password);
        shown.clear();
        adminShown = 0;
        int asked = 0;
        window->AskAdminPassword = [&](QString& name, QString& password) {
            ++asked;
            name = login.name;
            password = login.password;
            return login.given;
        };
        window->cmdAdmin->click();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(adminShown, login.opens ? 1 : 0);
        if (login.opens) {
            EXPECT_EQ(adminModule, window->DataMod());
        }
        EXPECT_EQ(shown.size(), login.given && !login.opens ? 1 : 0) << shown.join("\n").toStdString();
        if (!shown.isEmpty()) {
            EXPECT_TRUE(shown.first().contains("Yanlış Kullanıcı Adı")) << shown.first().toStdString();
        }
    }
    shown.clear();

    // The small edition keeps one company: no change key.
    EXPECT_TRUE(window->cmdFirmaDegis->isHidden());

    TStokKart given;
    window->ShowNewStok = [&](const TStokKart& card) {
        given = card;
        return false;
    };
    window->cmdNewStok->click();
    EXPECT_EQ(given.FCinsi, "");
    EXPECT_EQ(given.FBarkod, "");
    EXPECT_EQ(given.FKDV, 20);
    EXPECT_EQ(given.FGrup, "MARKET");
}

// "Ayarlar" hands the designer the open sale: its lines are added to the spare table, each time.
TEST_F(TillCommands, ReportAndLabelKeysOpenTheirWindowsOverTheTill)
{
    open();
    bool reports = false;
    whenShown<pos::TrapolarForm>([&](pos::TrapolarForm& form) { reports = form.parentWidget() == window; });
    window->cmdRaporlar->click();
    EXPECT_TRUE(reports);

    bool labels = false;
    whenShown<TetiketYazdirForm>([&](TetiketYazdirForm&) { labels = true; });
    window->cmdEtiket->click();
    EXPECT_TRUE(labels);

    bool exchange = false;
    window->ShowExchange = [&] { exchange = true; };
    window->cmdDegisim->click();
    EXPECT_TRUE(exchange);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
}

TEST_F(TillCommands, UserCommandsShowTheActivityReportAndTheStatement)
{
    open("[USERCOMMANDS]\r\nFAALIYETRAPORU=Ctrl+F7\r\nHESAPEKSTRESI=Shift+Ctrl+F8\r\n");
    EXPECT_EQ(window->cmdFaaliyetRaporu->key(), QKeySequence(QStringLiteral("Ctrl+F7")));
    EXPECT_EQ(window->cmdHesapEkstresi->key(), QKeySequence(QStringLiteral("Ctrl+Shift+F8")));
    EXPECT_EQ(window->cmdMinimize->key(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QStringList reports;
    window->ShowUserReport = [&](const QString& design, int card) { reports << design + "|" + QString::number(card); };
    emit window->cmdFaaliyetRaporu->activated();
    emit window->cmdHesapEkstresi->activated();
    EXPECT_EQ(reports,
        QStringList({ "Rapor\\Faaliyet.fr3|-1",
            "Rapor\\Hesap Extresi.fr3|" + QString::number(window->Sale().Customer().Card) }));
}

TEST_F(TillCommands, SettingsKeyCopiesTheOpenSaleForTheDesigner)
{
    open();
    scan("8690001");
    scan("2x8690001");
    till.addItem(2, "8690002", "Su", "ADET", 5, 18, true, 3);
    scan("8690002");
    window->AskAdminPassword = [](QString& name, QString& password) {
        name = "korys";
        password = "qwz708";
        return true;
    };
    int opened = 0;
    window->ShowSettings = [&](TvzUniversalDataMod*) { ++opened; };
    window->AyarlarKey();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TERVOTEMPTABLE"), 2);
    window->AyarlarKey();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TERVOTEMPTABLE"), 4);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT ID) FROM TERVOTEMPTABLE"), 4);
    EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
}

} // namespace

namespace {

// A code that is not found plays the configured sound file first; "Ses Kapat" stops it.
TEST_F(TillCommands, ErrorSoundOfAnUnknownCode)
{
    const QString wav = till.folder.write("hata.wav", QByteArray("RIFF"));
    const struct
    {
        QByteArray settings;
        bool plays;
    } cases[] = {
        { "[TERVOYETKILER]\r\nHATASESCAL=1\r\nHATASESDOSYASI=" + wav.toUtf8() + "\r\n", true },
        { "[TERVOYETKILER]\r\nHATASESCAL=0\r\nHATASESDOSYASI=" + wav.toUtf8() + "\r\n", false },
        { "[TERVOYETKILER]\r\nHATASESCAL=1\r\nHATASESDOSYASI=" + wav.toUtf8() + ".yok\r\n", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.toStdString());
        open(c.settings + "[USERCOMMANDS]\r\nSTOPSOUND=Shift+Ctrl+S\r\n");
        QStringList played;
        window->SoundHook = [&](const QString& file) { played << file; };
        answer = false; // no new card
        scan("0000000");
        EXPECT_EQ(played, c.plays ? QStringList({ wav }) : QStringList());
        EXPECT_EQ(window->cmdStopSound->key(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
        emit window->cmdStopSound->activated();
        EXPECT_EQ(played.last(), QString());
        delete window;
        window = nullptr;
        till.dm = till.place.connect();
    }
}

} // namespace

TEST_F(TillCommands, GridCustomizationHidesAColumnAndTheLayoutIsKept)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, till.folder.path());
    open();
    ASSERT_EQ(window->cmdEdtGrid->key(), QKeySequence(QStringLiteral("Ctrl+Alt+G")));
    QHeaderView* header = window->urunlerView->horizontalHeader();
    ASSERT_FALSE(header->isSectionHidden(TSaleModel::Birimi));
    int listed = 0;
    whenShown<TGridColumnsForm>([&](TGridColumnsForm& form) {
        listed = form.columns->count();
        const auto found = form.columns->findItems(QStringLiteral("Birimi"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.first()->setCheckState(Qt::Unchecked);
        form.TamamBtn->click();
    });
    window->EdtGridKey();
    EXPECT_EQ(listed, TSaleModel::ColumnCount - 2); // the -/+ keys are not offered
    EXPECT_TRUE(header->isSectionHidden(TSaleModel::Birimi));
    EXPECT_FALSE(header->isSectionHidden(TSaleModel::Miktari));

    // A cancelled choice changes nothing.
    whenShown<TGridColumnsForm>([&](TGridColumnsForm& form) {
        form.columns->findItems(QStringLiteral("Miktarı"), Qt::MatchExactly).first()->setCheckState(Qt::Unchecked);
        form.IptalBtn->click();
    });
    window->EdtGridKey();
    EXPECT_FALSE(header->isSectionHidden(TSaleModel::Miktari));

    // The next till restores the hidden column from the kept layout.
    EXPECT_FALSE(QSettings(QSettings::IniFormat, QSettings::UserScope, "VESKORA", "TERVO")
                     .value("GRID/header")
                     .toByteArray()
                     .isEmpty());
    delete window;
    window = nullptr;
    till.dm = till.place.connect();
    open();
    EXPECT_TRUE(window->urunlerView->horizontalHeader()->isSectionHidden(TSaleModel::Birimi));
    EXPECT_FALSE(window->urunlerView->horizontalHeader()->isSectionHidden(TSaleModel::Miktari));
}

// The style file in the program folder gives the sale grid and the second screen's grid the named sheet's
// looks when the till is shown; the sheet's later edits reach both grids at once.
TEST_F(TillCommands, StyleFileGivesTheSaleGridsTheirLooks)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, till.folder.path());
    till.folder.write("Styles/Style.Ini",
        "[StyleSheet1]\nCaption=Gündüz\nContent.Color=#f0f0f0\n\n"
        "[StyleSheet2]\nCaption=Gece\nContent.Color=#203040\nContent.TextColor=#ffffff\n"
        "Selection.Color=#ff8000\n\n[TervoMainForm]\nStyleNames=GECE\n");
    programFolder = till.folder.path();
    till.addItem(2, "8690002", "Su", "ADET", 5, 18, true, 3);
    open();
    scan("8690001");
    scan("8690002");
    ASSERT_EQ(window->GridStyles()->InUse(), 2);
    QTableView* grid = window->urunlerView;
    const auto pixel = [grid](int row) {
        const QImage image = grid->viewport()->grab().toImage();
        return image.pixelColor(
            grid->columnViewportPosition(TSaleModel::Cinsi) + grid->columnWidth(TSaleModel::Cinsi) - 4,
            grid->rowViewportPosition(row) + 3);
    };
    ASSERT_EQ(window->CurrentLine(), 1);
    EXPECT_EQ(pixel(0), QColor("#203040"));
    EXPECT_EQ(pixel(1), QColor("#ff8000"));
    QTableView* second = window->OzetForm()->cxGrid1;
    EXPECT_EQ(second->palette().color(QPalette::Base), QColor("#203040"));
    EXPECT_EQ(second->palette().color(QPalette::Text), QColor("#ffffff"));

    TGridStyleSheet edited = window->GridStyles()->Sheet(2);
    edited.Look(TGridPart::Content).Color = QColor("#004000");
    window->GridStyles()->SetSheet(2, edited);
    EXPECT_EQ(pixel(0), QColor("#004000"));
    EXPECT_EQ(second->palette().color(QPalette::Base), QColor("#004000"));

    // The till's other windows take the same sheet while the till is up.
    {
        TadminForm admin;
        EXPECT_EQ(admin.gridView->palette().color(QPalette::Base), QColor("#004000"));
    }
    delete window;
    window = nullptr;
    EXPECT_EQ(TillGridStyles(), nullptr);
    TadminForm alone;
    EXPECT_EQ(alone.gridView->palette().color(QPalette::Base), QGuiApplication::palette().color(QPalette::Base));
}

namespace {

// The button sections of a fresh program folder: the return key captioned "İade" in row 3, the customer
// and price-group keys in the second column.
const QByteArray kFreshButtons = "[TERVOYETKILER]\r\nBUTTONGRUP2=1\r\n"
                                 "[IADEALBUTTON]\r\nCAPTION=İade\r\nSIRANO=3\r\nALIGN=0\r\nWIDTH=100\r\n"
                                 "[MUSTERIBUTTON]\r\nCAPTION=Müşteri Seç\r\nSIRANO=5\r\nALIGN=1\r\nWIDTH=90\r\n"
                                 "[FIYATSECBUTTON]\r\nCAPTION=Fiyat Seç\r\nSIRANO=7\r\nALIGN=1\r\nWIDTH=90\r\n"
                                 "[TEMIZLEBUTTON]\r\nCAPTION=Temizle\r\nSIRANO=1\r\nALIGN=0\r\n";

// Whether the cashier can see `key` on the till: shown, with every parent up to the window shown.
bool onScreen(const QWidget* key, const QWidget* window)
{
    return key && key->isVisibleTo(window) && key->isVisible();
}

} // namespace

// Every key the settings show is on the till's screen, in the second column or, without it, in the third
// row; and the messages name the return and clear keys by the captions the cashier sees.
TEST_F(TillCommands, KeysTheSettingsShowAreOnTheScreenAndMessagesNameThem)
{
    open(kFreshButtons);
    for (QPushButton* key : { window->cmdIAdeAl, window->cmdMusteriSec, window->cmdFiyatSec })
        EXPECT_TRUE(onScreen(key, window)) << key->objectName().toStdString();
    EXPECT_EQ(window->cmdIAdeAl->text(), "İade");
    EXPECT_EQ(window->cmdMusteriSec->parentWidget(), window->Panel19);
    EXPECT_EQ(window->KeyOnScreen(window->cmdIAdeAl), "İade");
    // A sale left on the screen is to be closed again with the closing keys as they are captioned.
    EXPECT_EQ(window->Sale().Settings.CloseKeys, "\"Nakit\", \"VİSA\", \"Kaydet\" veya \"Kaydet & Yazdır\"");

    // A prefix that is no quantity names the return key as shown; the last line's deletion names "Temizle".
    scan("-2x8690001");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("\"İade\" tuşunu")) << shown[0].toStdString();
    shown.clear();
    scan("2,5x8690001");
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    ASSERT_EQ(window->Sale().Lines().size(), 1);
    EXPECT_DOUBLE_EQ(double(window->Sale().Lines()[0].MIKTARI), 2.5);
    window->SilKey();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("\"Temizle\" Tuşu")) << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains("Belge İptal")) << shown[0].toStdString();

    // The return key posts the open sale as a sales return.
    shown.clear();
    window->cmdIAdeAl->click();
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLSATFATIADEBASLIK"), 1);
    EXPECT_TRUE(window->Sale().Lines().isEmpty());

    // "Müşteri" chooses the sale's customer; "Fiyat Seç" the module's price group, its key pressed.
    till.exec("INSERT INTO TBLCARI(KARTNO, FIRMAKODU, FIRMAADI, DELETED) VALUES(5, 'M5', 'Yıldız', 0)");
    window->ChooseCustomer = [](int& card) {
        card = 5;
        return true;
    };
    window->cmdMusteriSec->click();
    EXPECT_EQ(window->Sale().Customer().Card, 5);
    window->cmdFiyatSec->click();
    ASSERT_NE(window->fiyatGrubuPanel, nullptr);
    EXPECT_TRUE(window->fiyatGrubuPanel->isVisible());
    auto* two = window->fiyatGrubuPanel->findChild<QPushButton*>("fiyatGrubu2");
    ASSERT_NE(two, nullptr);
    two->click();
    EXPECT_EQ(window->DataMod()->FFiyatGrubu, 2);
    EXPECT_FALSE(window->fiyatGrubuPanel->isVisible());
    window->cmdFiyatSec->click();
    EXPECT_TRUE(two->isChecked());
    window->fiyatGrubuPanel->hide();
    // Scanned now, the item carries the second group's price (10 percent dearer).
    scan("8690001");
    ASSERT_EQ(window->Sale().Lines().size(), 1);
    EXPECT_NEAR(double(window->Sale().Lines()[0].KDVDAHILFIYATI), 12.98, 1e-9);
}

TEST_F(TillCommands, WithoutTheSecondColumnItsKeysFollowTheThirdRowAndHiddenKeysAreNotNamed)
{
    open(kFreshButtons.left(kFreshButtons.indexOf("[IADEALBUTTON]")).replace("BUTTONGRUP2=1", "BUTTONGRUP2=0")
        + "[IADEALBUTTON]\r\nVISIBLE=0\r\n[MUSTERIBUTTON]\r\nALIGN=1\r\n[FIYATSECBUTTON]\r\nALIGN=1\r\n"
          "[TEMIZLEBUTTON]\r\nCAPTION=Belgeyi &Sil\r\n[NAKITBUTTON]\r\nCAPTION=NAKİT\r\n"
          "[VISABUTTON]\r\nVISIBLE=0\r\n[KAYDETYAZDIRBUTTON]\r\nVISIBLE=0\r\n");
    EXPECT_FALSE(window->Panel19->isVisible());
    for (QPushButton* key : { window->cmdMusteriSec, window->cmdFiyatSec }) {
        EXPECT_TRUE(onScreen(key, window)) << key->objectName().toStdString();
        EXPECT_TRUE(window->btnPanel->RowKeys(3).contains(static_cast<TCommandKey*>(key)));
    }
    EXPECT_FALSE(onScreen(window->cmdIAdeAl, window));
    EXPECT_TRUE(window->KeyOnScreen(window->cmdIAdeAl).isEmpty());
    EXPECT_EQ(window->Sale().Settings.CloseKeys, "\"NAKİT\" veya \"Kaydet\"");
    EXPECT_EQ(window->Sale().Settings.PrintKeys, "\"NAKİT\"");
    scan("0x8690001");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0].contains("tuşunu")) << shown[0].toStdString();
    shown.clear();
    scan("8690001");
    window->SilKey();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("\"Belgeyi Sil\" Tuşu")) << shown[0].toStdString();
}

// With selling on account switched off the customer key is gone and does nothing.
TEST_F(TillCommands, CustomerKeyFollowsSellingOnAccount)
{
    open("[TERVOYETKILER]\r\nCARIYESATIS=0\r\n");
    EXPECT_FALSE(onScreen(window->cmdMusteriSec, window));
    int asked = 0;
    window->ChooseCustomer = [&](int&) { return ++asked, false; };
    window->MusteriSecKey();
    EXPECT_EQ(asked, 0);
}

// Letters typed as the document discount are refused in the amount window, which stays open; cancelled,
// the discount given before stays.
TEST_F(TillCommands, LettersAsTheDocumentDiscountKeepTheDiscountGiven)
{
    open();
    scan("8690001");
    whenShown<TmiktarForm>([](TmiktarForm& form) {
        form.miktarEdit->setText("1,15");
        form.OnaylaBtn->click();
    });
    window->IndirimKey();
    ASSERT_NEAR(double(window->Sale().Discounts.Isk), 1.15, 1e-9);
    const QString total = window->tutarGauge->text();
    shown.clear();
    bool stayedOpen = false;
    whenShown<TmiktarForm>([&](TmiktarForm& form) {
        form.miktarEdit->setText("abc");
        form.OnaylaBtn->click();
        stayedOpen = form.isVisible();
    });
    window->IndirimKey();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("\"abc\" geçerli bir sayı değil")) << shown[0].toStdString();
    EXPECT_NEAR(double(window->Sale().Discounts.Isk), 1.15, 1e-9);
    EXPECT_EQ(window->tutarGauge->text(), total);
}

// A 60-digit code that is not found: the new item card it offers refuses the code the barcode column cannot
// hold, in Turkish, stays open to correct it and, cancelled, leaves every table as it was and no line.
TEST_F(TillCommands, ASixtyDigitCodeIsNeverSavedCut)
{
    open();
    const QMap<QString, qint64> before = TableRowCounts(window->DataMod()->conn.get());
    const QString code(60, QLatin1Char('8'));
    bool stayedOpen = false;
    whenShown<TyeniStokForm>([&](TyeniStokForm& form) {
        EXPECT_EQ(form.Barkod->text(), code);
        form.SatisFiyati->setText("12,50");
        form.KaydetBtn->click();
        stayedOpen = form.isVisible() && form.Barkod->text() == code;
    });
    answer = true; // "Yenisi Eklensin mi?"
    scan(code);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(shown.size(), 2) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].contains("Stok Bulunamadı")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains("Barkod en fazla 40 karakter")) << shown[1].toStdString();
    EXPECT_TRUE(window->Sale().Lines().isEmpty());
    EXPECT_EQ(TableRowCounts(window->DataMod()->conn.get()), before);
}

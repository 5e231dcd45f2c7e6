// The till window with its pieces connected: the product menu, the devices, the dialogs it opens and
// the report module of the start-up, on the small edition's database.
#include "TillTestSupport.h"

#include "data/NumberFormat.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "pos/ProductButtons.h"
#include "pos/SaleModel.h"
#include "pos/TervoMainForm.h"
#include "pos/TervoStartup.h"
#include "pos/dialogs/OdemeAlForm.h"
#include "pos/dialogs/SelectForm.h"
#include "pos/report/TervoDM.h"
#include "pos/rules/TillDevices.h"
#include "support/PseudoTerminal.h"
#include "widgets/DigitGauge.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// Each test passes its own settings text to open(), since the window is built from them, and then
// drives the window's widgets. SetUp therefore fills the catalogue but creates no window. Messages
// the window raises land in `shown`, so a test can require that there were none.
class TillConnections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The number format is shared by the whole process, so it is kept here and put back in
        // TearDown. A format set during one test would otherwise reach the next.
        saved = NumberFormat::current();
        till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 3);
        till.addItem(2, "8690002", "Beyaz Peynir", "KG", 200, 1, false, 10);
        till.addItem(3, "8690003", "Çay", "ADET", 50, 20, true, 10);
        // Items of the till's filter value in two groups.
        till.exec("UPDATE TBLSTOKLAR SET ETKENMADDE = 'TERVO', GRUPADI = 'FIRIN' WHERE KARTNO = 1");
        till.exec("UPDATE TBLSTOKLAR SET ETKENMADDE = 'TERVO', GRUPADI = 'SUT' WHERE KARTNO = 2");
        till.exec("UPDATE TBLSTOKLAR SET ETKENMADDE = 'TERVO', GRUPADI = 'FIRIN' WHERE KARTNO = 3");
    }

    void TearDown() override
    {
        // A test that deletes the window itself must set the pointer to nullptr, which delete then
        // ignores.
        delete window;
        // FbTill's destructor deletes dm too, so a pointer left set here would free the module
        // twice.
        till.dm = nullptr; // the window owned the module
        NumberFormat::set(saved);
    }

    // Writes the settings to a file and builds the window on them and on the till's module. The
    // reader is kept in a member because the window works with it: TearDown deletes the window
    // while ini and till still exist.
    void open(const QByteArray& settings)
    {
        const QString path = till.folder.write(QStringLiteral("TILL.DAT"), settings);
        ini = std::make_unique<TIniReaderWriter>(path);
        window = new TTervoMainForm(till.dm, 45, *ini);
        window->ProgramFolder = till.folder.path();
        // Answers false at once instead of waiting for a user. The headline comes first in the
        // recorded text, which is what the pole display test looks for.
        window->MessageHook = [this](const QString&, const QString& headline, const QString& text, bool) {
            shown << headline + QStringLiteral(": ") + text;
            return false;
        };
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
    }

    static QStringList captions(const QList<QPushButton*>& buttons)
    {
        QStringList list;
        for (QPushButton* b : buttons)
            list << b->property("caption").toString();
        return list;
    }

    // Declared first and so destroyed last, after ini, whose file lies in this folder.
    FbTill till;
    FormatSettings saved;
    std::unique_ptr<TIniReaderWriter> ini;
    TTervoMainForm* window = nullptr;
    QStringList shown;
};

// Pole display off: the tests that do not look at it do not reach for a serial port.
const QByteArray kNoPole = "[MUSTERIGISTERHGE]\r\nAKTIF=2\r\n";

} // namespace

TEST_F(TillConnections, MenuFromTheSettingsAndAProductPressAddsALine)
{
    open(kNoPole
        + "[TERVOGENEL]\r\nALTGRUP=1\r\n[TERVOYETKILER]\r\nURUNGRUPLAMA=1\r\nFAVORIMENU=0\r\n[TERVOBUTTON]\r\nWIDTH="
          "140\r\n");
    TProductMenu* menu = window->ProductMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // The groups come from GRUPADI: items 1 and 3 share FIRIN, item 2 alone is in SUT.
    EXPECT_EQ(captions(menu->GroupButtons()), (QStringList { "FIRIN", "SUT" }));
    // No sub-groups: the first group's products at once.
    const QList<QPushButton*> products = menu->ProductButtons();
    ASSERT_EQ(products.size(), 2);
    EXPECT_EQ(products.first()->width(), 140);

    // A product button's tag is the card number of the unit, which addItem sets to kartNo + 1000,
    // so item 3 is found as 1003.
    QPushButton* cay = nullptr;
    for (QPushButton* b : products)
        if (b->property("tag").toInt() == 1003)
            cay = b;
    ASSERT_NE(cay, nullptr);
    cay->click();
    cay->click();
    // The second press raises the quantity of the existing line instead of adding another. The
    // price of 50 already includes VAT, so the total is 2 x 50 = 100,00.
    ASSERT_EQ(window->Sale().Lines().size(), 1);
    EXPECT_EQ(window->Sale().Lines().first().CINSI, QStringLiteral("Çay"));
    EXPECT_EQ(static_cast<double>(window->Sale().Lines().first().MIKTARI), 2.0);
    EXPECT_EQ(window->tutarGauge->text(), QStringLiteral("100,00 ₺"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();

    // The other group's products replace them.
    menu->GroupButtons().at(1)->click();
    EXPECT_EQ(menu->ProductButtons().size(), 1);
}

TEST_F(TillConnections, CommandButtonsFollowTheirSections)
{
    open(kNoPole
        + "[FIYATGORBUTTON]\r\nCAPTION=Fiyat\r\n[KASABUTTON]\r\nVISIBLE=0\r\n[CEKMECEBUTTON]\r\nHOTKEY=F9\r\n"
          "[TERVOYETKILER]\r\nURUNDUGMESI=0\r\n");
    EXPECT_EQ(window->cmdFiyatGor->text(), QStringLiteral("Fiyat"));
    EXPECT_FALSE(window->cmdKasaIslemi->isVisible());
    // This button has no section in the settings above, so it shows that a button is visible by
    // default.
    EXPECT_TRUE(window->cmdOdemeAl->isVisible());
    EXPECT_EQ(window->cmdCekmece->shortcut(), QKeySequence(QStringLiteral("F9")));
    EXPECT_TRUE(window->ProductMenu()->GroupButtons().isEmpty());
}

TEST_F(TillConnections, DrawerKeyAndPoleDisplayReachTheirPorts)
{
    PseudoTerminal drawer;
    PseudoTerminal pole;
    ASSERT_TRUE(drawer.isOpen() && pole.isOpen());
    // KOMUT lists the drawer's bytes in decimal: 27 112 0 25 250 is 1b 70 00 19 fa in hexadecimal.
    open("[PARACEKMECESI]\r\nPORT=" + drawer.slavePath().toUtf8() + "\r\nKOMUT=27 112 0 25 250\r\n"
        + "[MUSTERIGISTERHGE]\r\nAKTIF=0\r\nTIP=1\r\nPORT=" + pole.slavePath().toUtf8()
        + "\r\n[TERVOYETKILER]\r\nURUNDUGMESI=0\r\n");
    // The welcome text at the first showing.
    QApplication::processEvents();
    // Reading the welcome here keeps it out of the comparison made after the scan.
    EXPECT_EQ(pole.readAll(), QByteArray("VZ TERVO HOS GELDINI"));

    window->cmdCekmece->click();
    // The length is given because the third byte is zero: without it the expected array would end
    // after two bytes.
    EXPECT_EQ(drawer.readAll(), QByteArray("\x1b\x70\x00\x19\xfa", 5));

    // A scanned line: its name and price.
    window->barkod->setText(QStringLiteral("8690003"));
    window->BarcodeEnter();
    QApplication::processEvents();
    // The name is padded on the right and the price on the left. The display gets plain letters: Ç
    // goes out as C, and the currency as TL.
    EXPECT_EQ(pole.readAll(), QByteArray("Cay                 ") + QByteArray("            50,00 TL"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

TEST_F(TillConnections, AMissingPoleDisplayComplainsOnceAndTheTillSells)
{
    // The port is a path in the till's folder where no file was created, so opening it fails.
    open("[MUSTERIGISTERHGE]\r\nAKTIF=0\r\nPORT=" + till.folder.file("no-port").toUtf8()
        + "\r\n[TERVOYETKILER]\r\nURUNDUGMESI=0\r\n");
    for (int i = 0; i < 3; ++i) {
        window->barkod->setText(QStringLiteral("8690001"));
        window->BarcodeEnter();
        QApplication::processEvents();
    }
    // Three scans meet the same dead port, but just one message may appear, and each scan must
    // still count: the quantity ends at 3.
    EXPECT_EQ(shown.size(), 1);
    // value(0) gives an empty string when the list is empty, so a missing message fails the test
    // instead of crashing it.
    EXPECT_TRUE(shown.value(0).startsWith(QStringLiteral("Müşteri Göstergesi: "))) << shown.join('|').toStdString();
    EXPECT_EQ(static_cast<double>(window->Sale().Lines().first().MIKTARI), 3.0);
}

TEST_F(TillConnections, UnknownCodeOpensTheNewStockCardWithTheCode)
{
    open(kNoPole + "[TERVOGENEL]\r\nFILTREDEGER=KASA\r\n[TERVOYETKILER]\r\nURUNDUGMESI=0\r\n");
    // Replaces the hook from open(): questions are now answered with yes, so the till goes on to
    // the new card, while plain messages still get false.
    window->MessageHook = [](const QString&, const QString&, const QString&, bool question) { return question; };
    QList<TStokKart> cards;
    // Takes the place of the stock card window and keeps the card it was offered. Returning false
    // means no item was created, so the sale must stay empty.
    window->ShowNewStok = [&](const TStokKart& card) {
        cards << card;
        return false;
    };
    window->barkod->setText(QStringLiteral("4711"));
    window->BarcodeEnter();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first().FBarkod, QStringLiteral("4711"));
    EXPECT_EQ(cards.first().FCinsi, QStringLiteral("4711"));
    EXPECT_EQ(cards.first().FKDV, 20);
    EXPECT_EQ(cards.first().FGrup, QStringLiteral("KASA"));
    EXPECT_TRUE(window->Sale().Lines().isEmpty());
}

TEST_F(TillConnections, CollectionPickListOpensOverTheTillsModule)
{
    open(kNoPole + "[TERVOYETKILER]\r\nURUNDUGMESI=0\r\n");
    ASSERT_TRUE(static_cast<bool>(OdemeAlCariSec));
    QString seen;
    // The pick list blocks inside its own event loop, so the timer has to be queued before the
    // call. It fires once the list is open, notes the title and cancels; without it the call would
    // wait for a user.
    QTimer::singleShot(0, [&] {
        if (auto* pick = qobject_cast<TselectFrm*>(QApplication::activeModalWidget())) {
            seen = pick->windowTitle();
            pick->reject();
        }
    });
    // Starts at a value other than -1, so the check below proves that cancelling wrote to the key.
    QVariant key = 5;
    const bool chosen = OdemeAlCariSec(nullptr, QStringLiteral("SELECT KARTNO, FIRMAADI FROM TBLCARILER"),
        QStringLiteral("Müşteri Seç"), QStringLiteral("FIRMAADI"), QStringLiteral("Firma Adı"),
        QStringLiteral("KARTNO"), key);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(seen, QStringLiteral("Müşteri Seç"));
    EXPECT_EQ(key.toInt(), -1);

    // The handler is global and must be cleared along with the window, which takes the module with
    // it. The nullptr keeps TearDown from deleting the window again.
    delete window;
    window = nullptr;
    EXPECT_FALSE(static_cast<bool>(OdemeAlCariSec));
}

TEST(TillStartupConnections, ReportModuleAfterTheLoginAndItsHooks)
{
    FbTill till;
    TIniReaderWriter ini(till.folder.file("VESKORA.DAT"));
    ini.WriteString("MUSTERIGISTERHGE", "AKTIF", "2");
    pos::TTervoStart start;
    start.Settings = &ini;
    start.ProgramFolder = till.folder.path();
    start.Arguments = QStringList { "vzTervo" };
    pos::TStartupHooks hooks = pos::TervoHooks(start);
    auto* window = static_cast<TTervoMainForm*>(hooks.CreateMainForm());
    ASSERT_NE(window, nullptr);
    window->MessageHook = [](const QString&, const QString&, const QString&, bool) { return false; };
    EXPECT_EQ(pos::DM, nullptr);
    // Both handlers are global and may still be set from an earlier test. Clearing them makes the
    // checks below prove that LoggedIn installed them.
    OdemeMakbuzuYazdir = nullptr;
    DetayEkstreHandler() = nullptr;

    hooks.LoggedIn(window);
    QApplication::processEvents();
    ASSERT_NE(pos::DM, nullptr);
    // The report module has to use the connection of the window's data module, not open another.
    EXPECT_EQ(pos::DM->fDefConn, window->DataMod()->conn.get());
    EXPECT_EQ(pos::DM->FDriverName, QStringLiteral("FB"));
    EXPECT_TRUE(static_cast<bool>(OdemeMakbuzuYazdir));
    EXPECT_TRUE(static_cast<bool>(DetayEkstreHandler()));

    // A slip whose design is missing prints nothing and raises nothing.
    TOdemeMakbuzu m;
    m.Dizayn = till.folder.file("YOK.fr3");
    EXPECT_NO_THROW(OdemeMakbuzuYazdir(m));

    delete window;
    EXPECT_EQ(pos::DM, nullptr);
    till.dm = nullptr;
}

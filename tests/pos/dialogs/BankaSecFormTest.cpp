/*
 * Tests the bank picker of the card payment, first by itself and then as the payment window opens
 * it. The database is filled once for the suite, and both tests read the same bank rows through
 * one shared module. Because the picker blocks its caller, a test queues the click in a zero timer
 * beforehand, and the timer fires inside the picker's own event loop.
 */
#include "pos/dialogs/BankaSecForm.h"

#include "pos/dialogs/OdemeForm.h"
#include "pos/rules/TillMath.h"

#include "backoffice/LindovaDM.h"
#include "data/db/Connection.h"
#include "support/QtPrint.h"
#include "support/lindova/LindovaTestSupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One database for the binary: its first bank "VISA BANKA" (card 1), two more and a deleted one.
class BankaSecForm : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        place = new LindovaFolder;
        folder = &place->folder;
        {
            db::Connection conn({ "DriverID=FB", "Protocol=LOCAL", "CharacterSet=WIN1254",
                "Database=" + folder->file("VESKORA.FDB"), "user_Name=SYSDBA", "password=x" });
            conn.Open();
            // ID and KARTNO share one parameter. A NULL in DELETED counts as not deleted: Akbank
            // has to appear among the buttons, while Silinmiş Banka with 1 must not.
            const QString insert = "INSERT INTO TBLBANKALAR (ID, KARTNO, BANKAKODU, BANKAADI, DELETED) "
                                   "VALUES (:ID, :ID, :KOD, :ADI, :DELETED)";
            conn.ExecSQL(insert, { { "ID", 2 }, { "KOD", "ZR" }, { "ADI", "Ziraat" }, { "DELETED", 0 } });
            conn.ExecSQL(insert, { { "ID", 3 }, { "KOD", "AK" }, { "ADI", "Akbank" }, { "DELETED", QVariant() } });
            conn.ExecSQL(insert, { { "ID", 4 }, { "KOD", "SL" }, { "ADI", "Silinmiş Banka" }, { "DELETED", 1 } });
        }
        module = place->connect();
    }
    static void TearDownTestSuite()
    {
        // The module goes before the folder whose database it is connected to; folder points into
        // place and needs no delete of its own.
        delete module;
        delete place;
    }

    static inline LindovaFolder* place = nullptr;
    static inline TempFolder* folder = nullptr;
    static inline vz::TLindovaDM* module = nullptr;
};

TEST_F(BankaSecForm, ButtonsByNameInThreeColumnsAndTheChosenCardNumber)
{
    vz::TbankaSecForm form(module);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("VISA Ödemesi İçin Banka Seçin"));
    ASSERT_EQ(form.bankaBtns.size(), 3);
    EXPECT_EQ(form.bankaBtns[0]->text(), QStringLiteral("Akbank"));
    EXPECT_EQ(form.bankaBtns[1]->text(), QStringLiteral("VISA BANKA"));
    EXPECT_EQ(form.bankaBtns[2]->text(), QStringLiteral("Ziraat"));
    // Three banks still reserve fifteen cells: 6 rows of 110 pixels, the panel 720 high.
    EXPECT_EQ(form.bankaPanel->minimumHeight(), 720);
    EXPECT_EQ(form.bankaGrid->rowMinimumHeight(5), 110);
    EXPECT_EQ(form.FBankaID, 0);

    QTimer::singleShot(0, [] {
        auto* shown = qobject_cast<vz::TbankaSecForm*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        shown->bankaBtns[2]->click();
    });
    // Starting from -1 shows that the call itself writes the number: 2 after Ziraat, 0 after the
    // cancel.
    int bank = -1;
    EXPECT_TRUE(vz::ShowBankaSec(nullptr, module, bank));
    EXPECT_EQ(bank, 2);

    QTimer::singleShot(
        0, [] { qobject_cast<vz::TbankaSecForm*>(QApplication::activeModalWidget())->iptalBtn->click(); });
    EXPECT_FALSE(vz::ShowBankaSec(nullptr, module, bank));
    EXPECT_EQ(bank, 0);
}

TEST_F(BankaSecForm, PaymentWindowChoosesTheBankOverItsModule)
{
    vz::TOdemeHost host;
    host.Round = vz::RoundToDigits;
    vz::TodemeForm form(module, host);
    form.FHesapToplami = 100;
    form.show();
    // Button 0 is Akbank, first by name though its number is 3, so the card line proves that the
    // number is stored and not the position.
    QTimer::singleShot(
        0, [] { qobject_cast<vz::TbankaSecForm*>(QApplication::activeModalWidget())->bankaBtns[0]->click(); });
    form.verilenPara->setText(QStringLiteral("60"));
    form.visaBtn->click();
    EXPECT_EQ(form.Split().CardLines()[0].BankaID, 3);
    EXPECT_NEAR(double(form.Split().Card()), 60, 1e-9);
}

} // namespace

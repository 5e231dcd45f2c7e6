// The module's own port on a real database: the embedded Firebird file stands in for the
// company database (SQL Server does not run here), with the tables and columns the look-ups read.
#include "backoffice/FirmaDegistirForm.h"
#include "backoffice/VeskoraDataMod.h"
#include "data/Error.h"
#include "data/db/Connection.h"
#include "support/FirebirdDb.h"
#include "support/QtPrint.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test gets its own database file and temporary folder. SetUp fills the tables through the
// connection of fb, then opens the module's own connection on the same file, so a test reads rows
// that the module did not write itself.
class VeskoraOnFirebird : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rows carry the edge cases of the look-ups: card 5 is marked deleted, branch 2 has a
        // NULL KASA and period 201 has a NULL database name. Firm 20 is inserted before firm 10,
        // so insertion order differs from both ID and name order.
        const char* statements[] = {
            "CREATE TABLE TBLCARI (KARTNO INTEGER, FIRMAKODU VARCHAR(20), FIRMAADI VARCHAR(60), FIRMAUNVANI "
            "VARCHAR(60), VERGIDAIRESI VARCHAR(40), VERGINO VARCHAR(20), ADRES VARCHAR(100), SEHIR VARCHAR(30), ILCE "
            "VARCHAR(30), TELEFON1 VARCHAR(20), SATISISKONTO VARCHAR(20), DELETED INTEGER)",
            "INSERT INTO TBLCARI VALUES (4, 'C4', 'Şirin Gıda', 'Şirin Gıda Ltd', 'Kadıköy', '1234', 'Cad. 1', "
            "'İstanbul', 'Moda', '0212', '10+5', 0)",
            "INSERT INTO TBLCARI VALUES (5, 'C5', 'Eski', 'Eski', '', '', '', '', '', '', '20', 1)",
            "CREATE TABLE TBLSUBELER (ID INTEGER, PERSONEL INTEGER, DEPO INTEGER, KASA INTEGER)",
            "INSERT INTO TBLSUBELER VALUES (2, 11, 12, NULL)",
            "CREATE TABLE TBLFIRMALAR (ID INTEGER, FIRMAKODU VARCHAR(20), FIRMAADI VARCHAR(60))",
            "INSERT INTO TBLFIRMALAR VALUES (20, 'Z', 'Zeytin A.Ş.')",
            "INSERT INTO TBLFIRMALAR VALUES (10, 'A', 'Ana Firma')",
            "CREATE TABLE TBLDONEMLER (ID INTEGER, FIRMAID INTEGER, DONEMADI VARCHAR(20), DATABASEADI VARCHAR(60))",
            "INSERT INTO TBLDONEMLER VALUES (101, 10, '2023', 'ANA_2023')",
            "INSERT INTO TBLDONEMLER VALUES (102, 10, '2024', 'ANA_2024')",
            "INSERT INTO TBLDONEMLER VALUES (201, 20, '2024', NULL)",
        };
        for (const char* sql : statements)
            fb.conn().ExecSQL(QString::fromUtf8(sql));

        folder.write(QStringLiteral("VESKORA.DAT"), "[DATABASE]\nSERVER=x\n");
        // The folder already holds VESKORA.DAT when the module is created on it. The connection
        // parameters are then replaced by those of the Firebird file, which must happen before
        // Open.
        dm = vz::TvzUniversalDataMod::Create<vz::TvzVeskoraDataMod>(nullptr, folder.path());
        dm->conn->SetParams(FirebirdDb::params(fb.path()));
        dm->conn->Open();
    }

    // Runs before the members are destroyed, so the module and its connection are gone before fb
    // and folder. If SetUp stops early, dm is still null and the delete does nothing.
    void TearDown() override { delete dm; }

    FirebirdDb fb;
    TempFolder folder;
    vz::TvzVeskoraDataMod* dm = nullptr;
};

} // namespace

TEST_F(VeskoraOnFirebird, LookupsReadTheirRows)
{
    double a = 0, b = 0;
    dm->FindCariIskonto(4, a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(10.0, 5.0));
    // Card 5 holds '20', but its DELETED of 1 hides it. Both results go back to 0 instead of
    // keeping the 10 and 5 of the previous call.
    dm->FindCariIskonto(5, a, b); // deleted
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(0.0, 0.0));

    int p = 0, d = 0, k = 0;
    dm->readSubeData(2, p, d, k);
    // A NULL KASA in an existing row reads as 0, while a branch without a row gives -1 for all
    // three values.
    EXPECT_EQ(std::make_tuple(p, d, k), std::make_tuple(11, 12, 0));
    dm->readSubeData(3, p, d, k);
    EXPECT_EQ(std::make_tuple(p, d, k), std::make_tuple(-1, -1, -1));

    vz::TCariKart card;
    dm->readCariData(4, card);
    EXPECT_EQ(card.FFirmaAdi, "Şirin Gıda");
    EXPECT_EQ(card.FSehir, "İstanbul");
    EXPECT_EQ(card.FTelefon, "0212");

    EXPECT_EQ(dm->firmaDBName(10, 102), "ANA_2024");
    EXPECT_EQ(dm->firmaDBName(20, 201), ""); // NULL database name
    EXPECT_EQ(dm->firmaDBName(10, 999), "");

    // The company look-up of the connection: the period condition inside the sub-query names
    // the outer table's column.
    const vz::TSqlRows rows
        = dm->OpenRows("SELECT DATABASEADI FROM TBLDONEMLER  Where FIRMAID = (Select ID From TBLFIRMALAR Where "
                       "FIRMAKODU = 'A' AND DONEMADI = '2023')");
    ASSERT_EQ(rows.size(), 1);
    // Firebird reports the unquoted column in upper case, so this also needs a field look-up that
    // ignores case.
    EXPECT_EQ(rows.value(0, "databaseadi").toString(), "ANA_2023");

    EXPECT_THROW(dm->OpenRows("SELECT NOPE FROM TBLCARI"), vz::Error);
    // The shared query is usable again after a failure.
    EXPECT_EQ(dm->FirstValue("SELECT COUNT(*) FROM TBLCARI", 0).toInt(), 2);
}

TEST_F(VeskoraOnFirebird, DialogListsTheDatabaseRows)
{
    // The zero timer is queued before the dialog opens and fires inside its modal event loop. The
    // checks therefore have to sit in the lambda, because ShowFirmaDegistir blocks until the
    // dialog closes.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<vz::TfirmaDegistirForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->firmalar->count(), 2);
        EXPECT_EQ(form->firmalar->item(0)->text(), "Zeytin A.Ş.");
        // Row 1 is Ana Firma. Selecting it fills the second list with its two periods, and row 1
        // there is period 102, which leads to ANA_2024.
        form->firmalar->setCurrentRow(1);
        ASSERT_EQ(form->donemler->count(), 2);
        form->donemler->setCurrentRow(1);
        form->BitBtn2->click();
    });
    QString name;
    EXPECT_TRUE(vz::ShowFirmaDegistir(dm, name));
    EXPECT_EQ(name, "ANA_2024");
}

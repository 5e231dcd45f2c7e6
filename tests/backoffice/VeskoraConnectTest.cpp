/*
 * Follows the data module from its settings text to an open connection and compares the recorded
 * opens, closes and lookups. ConnectToDB first opens the management database, looks up the
 * period's own database by company code and then by name, and opens that one if found; direct mode
 * skips the lookup. Login moves the connection only when the dialog is confirmed with a database
 * name. The dialog tests queue their clicks before calling Login, because the modal window blocks
 * until it is closed.
 */
#include "VeskoraTestSupport.h"

#include "backoffice/FirmaDegistirForm.h"
#include "data/Error.h"
#include "data/db/Connection.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using vz::TvzVeskoraDataMod;

namespace {

// The blanks around the port and the quote in the company name are deliberate: the first must be
// trimmed from the server text, the second doubled in the lookups.
const QByteArray kSettings = "[DATABASE]\n"
                             "SERVER=10.0.0.5\n"
                             "PORT= 1433 \n"
                             "USER=sa\n"
                             "PASSWORD=gizli\n"
                             "DATABASE=VESKORA\n"
                             "FIRMAADI=O'Brien Gıda\n"
                             "DONEMADI=2024\n"
                             "FIRMA=7\n"
                             "DONEM=3\n";

// Only the column differs between the search by code and the search by name. The company has to be
// passed with its quotes already doubled, as it stands in the SQL.
QString lookup(const QString& column, const QString& company)
{
    return "SELECT DATABASEADI FROM TBLDONEMLER  Where FIRMAID = (Select ID From TBLFIRMALAR Where " + column + " = '"
        + company + "' AND DONEMADI = '2024')";
}

// The recorder logs an open as its parameters joined with |. The port is not a parameter of its
// own but follows the server after a comma.
QString params(const QString& database, const QString& server)
{
    return "DriverID=MSSQL|Database=" + database + "|user_Name=sa|password=gizli|Server=" + server + "|MARS=yes";
}

vz::TSqlRows one(const QString& column, const QVariant& value)
{
    return cannedRows({ column }, { { value } });
}

} // namespace

TEST(VeskoraConnect, CreationReadsDirectModeAndCountSeparator)
{
    VeskoraFixture f("[GENEL]\nCONNECTDIRECT=1\nDIRECTCONNECTDATABASE=SHOP2024\n[SAYIM]\nSEPERATOR=#\n");
    EXPECT_TRUE(f.dm->FConnectDirect);
    EXPECT_EQ(f.dm->FBarkodSeperatorForSayim, ";");
    EXPECT_TRUE(
        f.dm->HaveLogin() && f.dm->HaveKasaIslem() && f.dm->haveNewCari() && f.dm->haveNewStok() && f.dm->HaveSube());

    // Only the value 1 switches direct mode on; 2 leaves it off even though a direct database is
    // named.
    VeskoraFixture two("[GENEL]\nCONNECTDIRECT=2\nDIRECTCONNECTDATABASE=SHOP2024\n");
    EXPECT_FALSE(two.dm->FConnectDirect);
}

TEST(VeskoraConnect, EmptyDatabaseLeavesTheModuleUnconnected)
{
    // Without a DATABASE entry the module closes and stops there. The company and period from the
    // settings must end up empty too.
    VeskoraFixture f("[DATABASE]\nSERVER=srv\nFIRMA=7\nDONEM=3\n");
    f.dm->ConnectToDB();
    EXPECT_EQ(f.rec->log, QStringList { "close" });
    EXPECT_TRUE(f.dm->FFirma.isEmpty());
    EXPECT_TRUE(f.dm->FDonem.isEmpty());
}

TEST(VeskoraConnect, DirectModeConnectsOnceWithoutPort)
{
    // The settings do contain port 1433, yet the direct connection names the server alone, and
    // neither a lookup nor a second open follows.
    VeskoraFixture f(kSettings + "[GENEL]\nCONNECTDIRECT=1\nDIRECTCONNECTDATABASE=SHOP2024\n");
    f.dm->ConnectToDB();
    EXPECT_EQ(f.rec->opens(), QStringList { params("SHOP2024", "10.0.0.5") });
    EXPECT_TRUE(f.rec->statements().isEmpty());
    EXPECT_TRUE(f.dm->FFirma.isEmpty());
}

TEST(VeskoraConnect, CompanyFoundByNameAfterCodeMisses)
{
    VeskoraFixture f(kSettings + "[CARIFILTRE]\nOP=0\nFIELD=1\nVALUE=AB\n[STOKFILTRE]\nOP=4\nFIELD=12\nVALUE=X\n");
    // Only the search by name has an answer, so the search by code finds no row and the second
    // attempt is needed.
    f.rec->answers[lookup("FIRMAADI", "O''Brien Gıda")] = one("DATABASEADI", "VZ_2024");
    f.dm->ConnectToDB();

    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(f.rec->statements(),
        (QStringList { lookup("FIRMAKODU", "O''Brien Gıda"), lookup("FIRMAADI", "O''Brien Gıda") }));
    // Both connections share server, port and user; only the database changes from the management
    // one to the one found.
    EXPECT_EQ(f.rec->opens(), (QStringList { params("VESKORA", "10.0.0.5,1433"), params("VZ_2024", "10.0.0.5,1433") }));
    EXPECT_EQ(f.dm->ServerText(), "10.0.0.5,1433");
    EXPECT_EQ(f.dm->FReadCariFilter, "FIRMAADI  LIKE 'AB%'"); // column, a blank, then the condition with its own blank
    // An item filter column outside the list leaves the items unfiltered.
    EXPECT_TRUE(f.dm->FReadStokFilter.isEmpty());
    EXPECT_TRUE(f.dm->FFirma.isEmpty());
    EXPECT_TRUE(f.dm->FDonem.isEmpty());
}

TEST(VeskoraConnect, UnknownPeriodStaysOnTheManagementDatabase)
{
    VeskoraFixture f(kSettings + "[CARIFILTRE]\nOP=0\nFIELD=1\nVALUE=AB\n");
    // A row whose database name is NULL counts as not found: the search by name still runs, which
    // makes two statements, and no second open follows.
    f.rec->answers[lookup("FIRMAKODU", "O''Brien Gıda")] = one("DATABASEADI", QVariant());
    f.dm->ConnectToDB();
    EXPECT_EQ(f.rec->opens(), QStringList { params("VESKORA", "10.0.0.5,1433") });
    EXPECT_EQ(f.rec->statements().size(), 2);
    EXPECT_EQ(f.dm->FReadCariFilter, " LIKE 'AB%'");
}

TEST(VeskoraConnect, BlankPortIsNotAppendedAndLookupErrorsReachTheCaller)
{
    VeskoraFixture f(kSettings + "");
    // A port of blanks only is treated as missing, so no comma is added to the server.
    f.dm->FPort = QStringLiteral("   ");
    // The first lookup fails after the management database has been opened, so that open is still
    // recorded while the error goes up to the caller.
    f.rec->failOn = lookup("FIRMAKODU", "O''Brien Gıda");
    EXPECT_THROW(f.dm->ConnectToDB(), vz::Error);
    EXPECT_EQ(f.rec->opens(), QStringList { params("VESKORA", "10.0.0.5") });
}

TEST(VeskoraConnect, OdbcConnectionStringOfTheModuleParameters)
{
    VeskoraFixture f(kSettings);
    // A closing brace inside a quoted value has to be doubled: p}a;ss becomes {p}}a;ss}. A single
    // one would end the value early.
    f.dm->FPassword = QStringLiteral("p}a;ss");
    f.rec->answers[lookup("FIRMAKODU", "O''Brien Gıda")] = one("DATABASEADI", "VZ;2024");
    f.dm->ConnectToDB();
    const QStringList opened = f.rec->opens();
    ASSERT_EQ(opened.size(), 2);
    // The recorded text is split back into the parameter list the connection class takes, which
    // works because no test value contains a |.
    db::Connection conn(opened.last().split('|'));
    // Every value brace-quoted: a ";" in a database name or password adds no key of its own.
    EXPECT_EQ(conn.OdbcConnectionString(),
        "DRIVER={FreeTDS};SERVER={10.0.0.5};PORT={1433};DATABASE={VZ;2024};UID={sa};PWD={p}}a;ss};TDS_Version=7.4;"
        "ClientCharset=UTF-8;MARS_Connection=Yes");
}

TEST(VeskoraConnect, LoginFollowsTheDialogAnswer)
{
    // Each case gives the dialog's answer, the name it hands back, the expected result of Login
    // and the exact steps on the connection.
    struct Case
    {
        bool confirmed;
        QString name;
        bool answer;
        QStringList log;
    };
    const Case cases[] = {
        { false, "VZ_2025", false, {} },
        // Confirmed without a database: the till stays where it was.
        { true, "", false, {} },
        { true, "VZ_2025", true, { "close", "open: " + params("VZ_2025", "10.0.0.5,1433") } },
    };
    for (const Case& c : cases) {
        VeskoraFixture f(kSettings);
        f.dm->ConnectToDB();
        // Drops the steps of the first connect, so that the log holds only what Login does.
        f.rec->log.clear();
        // The hook replaces the window: it returns whether the choice was confirmed and passes the
        // database through the reference. A name alone is not enough, as the first case shows.
        f.dm->FLoginDialog = [&c](vz::TvzUniversalDataMod*, QString& name) {
            name = c.name;
            return c.confirmed;
        };
        EXPECT_EQ(f.dm->Login(), c.answer);
        // When the till does move, the old connection is closed before the new one opens.
        EXPECT_EQ(f.rec->log, c.log);
    }

    VeskoraFixture update(kSettings);
    update.dm->FLoginDialog = nullptr; // the update program has no company dialog
    EXPECT_FALSE(update.dm->Login());
    EXPECT_TRUE(update.rec->log.isEmpty());
}

TEST(VeskoraConnect, CompanyAndPeriodListsComeFromTheManagementDatabase)
{
    VeskoraFixture f(kSettings);
    // The management database is named in the query itself, so the lists can be read while the
    // connection is on a company database.
    EXPECT_EQ(f.dm->firmaNameSQL(), "Select ID, FIRMAADI from VESKORA.dbo.TBLFIRMALAR");
    EXPECT_EQ(f.dm->donemNameSQL(3), "Select ID, DONEMADI from VESKORA.dbo.TBLDONEMLER Where FIRMAID = 3");
    f.rec->answers["Select DATABASEADI from VESKORA.dbo.TBLDONEMLER WHERE ID = 9"] = one("DATABASEADI", "VZ_9");
    EXPECT_EQ(f.dm->firmaDBName(1, 9), "VZ_9");
    // A period id without a row gives an empty name, which Login treats as nothing to move to.
    EXPECT_EQ(f.dm->firmaDBName(1, 10), "");

    // Without a database in the settings the prefix is left out and the tables are read from the
    // current connection.
    VeskoraFixture plain("[DATABASE]\nSERVER=x\n");
    EXPECT_EQ(plain.dm->firmaNameSQL(), "Select ID, FIRMAADI from TBLFIRMALAR");
    EXPECT_EQ(plain.dm->donemNameSQL(3), "Select ID, DONEMADI from TBLDONEMLER Where FIRMAID = 3");

    // The database name becomes part of the query text, so one with a bracket or semicolon is
    // refused when the query is built.
    VeskoraFixture unsafe("[DATABASE]\nDATABASE=VZ].dbo.X;--\n");
    EXPECT_THROW(unsafe.dm->firmaNameSQL(), vz::Error);
}

namespace {

// Runs `step` on the dialog once it is shown modally.
void onDialog(std::function<void(vz::TfirmaDegistirForm&)> step)
{
    // The zero timer fires only once an event loop runs, here the one of the modal window. So this
    // must be called before the call that opens the dialog; the step is copied into the timer and
    // outlives this function.
    QTimer::singleShot(0, [step] {
        auto* form = qobject_cast<vz::TfirmaDegistirForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        step(*form);
    });
}

// Company 20 comes before 10, and Zeytin before Ana, so sorting by id or by name would show up. Of
// the three periods only 102 has a database name.
void companiesAndPeriods(SqlRecorder& rec)
{
    rec.answers["Select ID, FIRMAADI from VESKORA.dbo.TBLFIRMALAR"]
        = cannedRows({ "ID", "FIRMAADI" }, { { 20, "Zeytin A.Ş." }, { 10, "Ana Firma" } });
    rec.answers["Select ID, DONEMADI from VESKORA.dbo.TBLDONEMLER Where FIRMAID = 20"]
        = cannedRows({ "ID", "DONEMADI" }, { { 201, "2024" } });
    rec.answers["Select ID, DONEMADI from VESKORA.dbo.TBLDONEMLER Where FIRMAID = 10"]
        = cannedRows({ "ID", "DONEMADI" }, { { 101, "2023" }, { 102, "2024" } });
    rec.answers["Select DATABASEADI from VESKORA.dbo.TBLDONEMLER WHERE ID = 102"] = one("DATABASEADI", "ANA_2024");
}

} // namespace

TEST(VeskoraDialog, ChoosingCompanyAndPeriodMovesTheTill)
{
    VeskoraFixture f(kSettings);
    companiesAndPeriods(*f.rec);
    f.dm->ConnectToDB();
    f.rec->log.clear();

    onDialog([](vz::TfirmaDegistirForm& form) {
        EXPECT_EQ(form.windowTitle(), "Firma Değiştir");
        // Database order, first company and its first period selected.
        ASSERT_EQ(form.firmalar->count(), 2);
        EXPECT_EQ(form.firmalar->item(0)->text(), "Zeytin A.Ş.");
        EXPECT_EQ(form.firmalar->currentRow(), 0);
        ASSERT_EQ(form.donemler->count(), 1);
        EXPECT_EQ(form.donemler->currentRow(), 0);

        // Selecting another company reloads the period list and puts the selection back on its
        // first entry.
        form.firmalar->setCurrentRow(1);
        ASSERT_EQ(form.donemler->count(), 2);
        EXPECT_EQ(form.donemler->item(1)->text(), "2024");
        EXPECT_EQ(form.donemler->currentRow(), 0);
        // Period 102 is the one with a database name, so confirming it gives ANA_2024.
        form.donemler->setCurrentRow(1);
        form.BitBtn2->click();
    });
    EXPECT_TRUE(f.dm->Login());
    // The log was cleared after the first connect, so this single open is the move itself.
    EXPECT_EQ(f.rec->opens(), QStringList { params("ANA_2024", "10.0.0.5,1433") });
}

TEST(VeskoraDialog, CancelAndEmptyChoicesKeepTheConnection)
{
    VeskoraFixture f(kSettings);
    companiesAndPeriods(*f.rec);
    f.rec->log.clear();

    onDialog([](vz::TfirmaDegistirForm& form) { form.BitBtn1->click(); });
    EXPECT_FALSE(f.dm->Login());

    // A period whose database name is unknown: confirmed, but nothing to move to.
    onDialog([](vz::TfirmaDegistirForm& form) { form.BitBtn2->click(); });
    // Company 20 and its period 201 are preselected, and no answer exists for the database of 201,
    // so the name comes back empty.
    EXPECT_FALSE(f.dm->Login());

    // No periods at all.
    f.rec->answers.remove("Select ID, DONEMADI from VESKORA.dbo.TBLDONEMLER Where FIRMAID = 20");
    onDialog([](vz::TfirmaDegistirForm& form) {
        EXPECT_EQ(form.donemler->count(), 0);
        form.BitBtn2->click();
    });
    EXPECT_FALSE(f.dm->Login());
    EXPECT_TRUE(f.rec->opens().isEmpty());
    // A connection that stays must not be closed either; checking the opens alone would miss that.
    EXPECT_FALSE(f.rec->log.contains("close"));
}

TEST(VeskoraDialog, ListErrorsReachTheCallerAfterTheWindowCloses)
{
    VeskoraFixture f(kSettings);
    // The company list is the first thing the dialog reads, so it fails before anything can be
    // chosen.
    f.rec->failOn = "Select ID, FIRMAADI from VESKORA.dbo.TBLFIRMALAR";
    QString name = "unchanged";
    EXPECT_THROW(vz::ShowFirmaDegistir(f.dm, name), vz::Error);
    // The caller's name is written only on success, and after the error no modal window may remain
    // to block the program.
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

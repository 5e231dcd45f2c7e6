// Connecting the LOGO module: the firm and period found by name, table names, the module's own settings,
// the list filters, and a connection attempt against a closed local port.
#include "LOGOTestSupport.h"

#include "data/Error.h"
#include "data/db/Connection.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// The firm name has an apostrophe to test the quoting, and the password has characters that are
// special in a connection string. FIRMA and DONEM hold 9 on purpose: the numbers found by name
// must win over them.
const QByteArray kSettings = "[DATABASE]\nSERVER=10.0.0.5\nUSER=sa\nPASSWORD=p}a;ss\nDATABASE=LOGODB\nPORT=1433\n"
                             "FIRMAADI=O'Brien Gıda\nDONEMADI=2025\nFIRMA=9\nDONEM=9\n";

QString firmLookup(const QString& firma, const QString& donem)
{
    // Must match the module's text exactly, since the recorder answers by statement text. Callers
    // pass both names already quoted. The period taken is the firm's first one that begins on or
    // after 1 January of the given year.
    return QStringLiteral(
        "Set DateFormat DMY  Declare @Firma VarChar(256), @Donem VarChar(8), @FirmaID Int, @DonemID Int  Set @Firma = "
        "%1 Set @Donem = %2 Set @FirmaID = (Select NR From L_CAPIFIRM WHERE NAME = @Firma)  Set @DonemID = (Select "
        "TOP 1 NR From L_CAPIPERIOD WHERE FIRMNR = @FirmaID AND BEGDATE >= '01.01.' + @Donem ORDER BY BEGDATE)  "
        "Select @Firma As FIRMA, @Donem AS DONEM, @FirmaID AS FIRMAID, @DonemID AS DONEMID")
        .arg(firma, donem);
}

// The numbers are variants, so a test can also answer with null for a firm that was not found or
// with a text that is no number.
void answerFirm(SqlRecorder& rec, const QVariant& firmaID, const QVariant& donemID)
{
    rec.answers[firmLookup("'O''Brien Gıda'", "'2025'")]
        = cannedRows({ "FIRMA", "DONEM", "FIRMAID", "DONEMID" }, { { "O'Brien Gıda", "2025", firmaID, donemID } });
}

} // namespace

// The firm and the period are found by name in one batch; the period look-up takes the firm's
// period of that year, so an earlier period than the latest can be chosen.
TEST(LOGOConnect, FirmAndPeriodByName)
{
    struct Case
    {
        QVariant firmaID, donemID;
        const char* withPeriod;
        const char* firmOnly;
    };
    // Firm numbers are padded to three digits and cut to the first three, so 1 becomes 001 and
    // 1234 becomes 123. Periods get two digits. A name that was not found answers null and ends up
    // as zeros.
    const Case cases[] = {
        { 1, 3, "LG_001_03_", "LG_001_" },
        { 1234, 12, "LG_123_12_", "LG_123_" },
        { QVariant(), QVariant(), "LG_000_00_", "LG_000_" },
    };
    for (const Case& c : cases) {
        LOGOFixture f(kSettings);
        answerFirm(*f.rec, c.firmaID, c.donemID);
        f.dm->ConnectToDB();
        EXPECT_EQ(f.dm->GetTablePrefix(true, true), c.withPeriod);
        EXPECT_EQ(f.dm->GetTablePrefix(false, true), c.firmOnly);
        // Comparing the whole log fixes the order: close the old connection, open, look the firm
        // up, then set ARITHABORT. The password appears as configured, because quoting it is left
        // to the real connection.
        EXPECT_EQ(f.rec->log,
            (QStringList { "close",
                "open: DriverID=MSSQL|Database=LOGODB|user_Name=sa|password=p}a;ss|Server=10.0.0.5|MARS=yes",
                firmLookup("'O''Brien Gıda'", "'2025'"), "exec: SET ARITHABORT ON" }));
        EXPECT_EQ(f.dm->FSatisModulID, 2);
        EXPECT_EQ(f.dm->FTahsilatModulID, 9);
    }
    LOGOFixture f(kSettings);
    answerFirm(*f.rec, "1_X", 1);
    // The number becomes part of every table name, so an answer that is not an integer has to stop
    // the connection.
    EXPECT_THROW(f.dm->ConnectToDB(), vz::Error);
}

TEST(LOGOConnect, WithoutDatabaseOrFirmName)
{
    LOGOFixture f("[DATABASE]\nFIRMAADI=X\n[CARIFILTRE]\nOP=0\nFIELD=1\nVALUE=AB\n");
    f.dm->ConnectToDB();
    // With no database configured the old connection is closed and no new one is opened, yet the
    // list filter is still read.
    EXPECT_EQ(f.rec->log, QStringList { "close" });
    EXPECT_EQ(f.dm->FReadCariFilter, " LIKE 'AB%'");

    // Without a firm name the numbers stay empty and become "0": the server rejects LG_0_0_ tables later.
    LOGOFixture g("[DATABASE]\nDATABASE=LOGODB\n");
    g.dm->ConnectToDB();
    EXPECT_EQ(g.dm->GetTablePrefix(true, true), "LG_0_0_");
    EXPECT_EQ(g.rec->statements(), QStringList());
}

TEST(LOGOConnect, OwnSettingsAndFilterColumns)
{
    struct Case
    {
        QByteArray settings;
        bool logoGO2, autoBelgeNo;
        const char* cari;
        const char* stok;
        const char* banka;
    };
    // Only the value 1 turns a switch on; 2 leaves it off. In the filters OP chooses the
    // comparison: 0 is LIKE with a trailing %, 4 is = and 5 is <>. FIELD picks the column from a
    // list that differs by card type, so 1 is NAME for stock and 12 is CITY for customers.
    const Case cases[] = {
        { "LOGOGO2=1\nBELGENO=1\n", true, true, "", "", "" },
        { "LOGOGO2=2\nBELGENO=2\n", false, false, "", "", "" },
        { "[CARIFILTRE]\nOP=4\nFIELD=12\nVALUE=Bursa\n[STOKFILTRE]\nOP=0\nFIELD=1\nVALUE=A\n"
          "[BANKAFILTRE]\nOP=5\nFIELD=2\nVALUE=X\n",
            false, false, "CITY  = 'Bursa'", "NAME  LIKE 'A%'", "SPECODE  <> 'X'" },
        { "[CARIFILTRE]\nOP=4\nFIELD=14\nVALUE=Bursa\n", false, false, " = 'Bursa'", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.constData());
        // The case text is appended to an open [DATABASE] section. The plain keys of the first two
        // cases land there, while the filter cases open sections of their own.
        LOGOFixture f("[DATABASE]\nDATABASE=LOGODB\n" + c.settings);
        f.dm->ConnectToDB();
        EXPECT_EQ(f.dm->FLogoGO2, c.logoGO2);
        EXPECT_EQ(f.dm->FAutoBelgeNo, c.autoBelgeNo);
        EXPECT_EQ(f.dm->FReadCariFilter, c.cari);
        EXPECT_EQ(f.dm->FReadStokFilter, c.stok);
        EXPECT_EQ(f.dm->FReadBankaFilter, c.banka);
    }
}

TEST(LOGOConnect, FirmAndPeriodNumbersAreIntegers)
{
    LOGOFixture f;
    f.dm->setFirmaDonem(7, 2);
    EXPECT_EQ(f.dm->GetTablePrefix(true, true), "LG_007_02_");
    EXPECT_EQ(f.dm->GetTablePrefix(true, false), "007_02");
    EXPECT_EQ(f.dm->GetTablePrefix(false, false), "007");
    EXPECT_THROW(f.dm->setFirmaDonem("1 ; DROP TABLE X", 1), vz::Error);
    EXPECT_THROW(f.dm->setFirmaDonem(1, "01_X"), vz::Error);
    // Both refused calls leave the earlier numbers untouched. The second had a valid firm and a
    // bad period, so the firm must not be stored before the period has been checked.
    EXPECT_EQ(f.dm->GetTablePrefix(true, true), "LG_007_02_");
}

TEST(LOGOConnect, FirmNamesAndLastDocumentKeys)
{
    LOGOFixture f;
    EXPECT_EQ(f.dm->firmaNamesSQL(), "Select NR AS ID, NAME AS FIRMAADI from L_CAPIFIRM");
    EXPECT_EQ(f.dm->donemNamesSQL(),
        "Select   NR AS ID, FIRMNR AS FIRMANO, Convert(VarChar, BEGDATE, 104) + ' - ' + "
        "Convert(VarChar, ENDDATE, 104) AS DONEMADI  from L_CAPIPERIOD");
    EXPECT_EQ(f.dm->getFirmaName(4), "BİLİNMİUOR");
    f.rec->answers["Select NAME From L_CAPIFIRM WHERE NR = 4"] = cannedRows({ "NAME" }, { { "Gıda A.Ş." } });
    // The blanks are dropped before the number enters the statement, which is why the answer
    // stored for 4 is found.
    EXPECT_EQ(f.dm->getFirmaName(" 4 "), "Gıda A.Ş.");
    EXPECT_THROW(f.dm->getFirmaName("4 OR 1=1"), vz::Error);

    // Clears the earlier look-ups, so the statement list at the end covers only the document keys.
    f.rec->log.clear();
    // There is no table for this module number, so -1 comes back without a query. Number 12 below
    // does ask the server and gets -1 because no answer is set.
    EXPECT_EQ(f.dm->SonBelgeKartNo(72, 10), -1);
    EXPECT_TRUE(f.rec->log.isEmpty());
    EXPECT_EQ(f.dm->SonBelgeKartNo(12, 10), -1);
    f.rec->answers["SELECT MAX(LOGICALREF) FROM LG_001_01_KSLINES"] = cannedRows({ "M" }, { { 41 } });
    EXPECT_EQ(f.dm->SonBelgeKartNo(9, 10), 41);
    EXPECT_EQ(f.rec->statements(),
        (QStringList {
            "SELECT MAX(LOGICALREF) FROM LG_001_01_INVOICE", "SELECT MAX(LOGICALREF) FROM LG_001_01_KSLINES" }));
    EXPECT_EQ(f.dm->YeniSatisBelgeNo(), QString());
}

TEST(LOGOConnect, DayEndModules)
{
    // Pairs of a day-end entry and the module number it stands for. Entries 4 and 5 share module
    // 3, and numbers outside 1 to 10 give -1.
    const std::pair<int, int> cases[] = { { 1, 2 }, { 2, 4 }, { 3, 157 }, { 4, 3 }, { 5, 3 }, { 6, 158 }, { 7, 6 },
        { 8, 7 }, { 9, 9 }, { 10, 9996 }, { 11, -1 }, { 0, -1 } };
    LOGOFixture f;
    for (const auto& [g, modul] : cases)
        EXPECT_EQ(f.dm->GunSOnuToModul(g), modul) << g;
}

// Operations the module leaves abstract answer the abstract error; the ones it implements do not.
TEST(LOGOConnect, AbstractOperations)
{
    LOGOFixture f;
    // Called through the base class, as its callers do, so the test sees which operations this
    // module really overrides.
    vz::TvzUniversalDataMod& dm = *f.dm;
    EXPECT_THROW(dm.SelectSubeSQL(1), vz::AbstractError);
    EXPECT_THROW(dm.kasaAdiSQL(1), vz::AbstractError);
    EXPECT_THROW(dm.BankaAdi(1), vz::AbstractError);
    EXPECT_THROW(dm.stokBirimFiyat(1, 1), vz::AbstractError);
    EXPECT_THROW(dm.YeniCariKartSQL(), vz::AbstractError);
    QString a, b, c;
    EXPECT_THROW(dm.teraziSQL("", QDateTime(), a, b, c), vz::AbstractError);
    EXPECT_NO_THROW(dm.SelectKasaSQL());
    EXPECT_NO_THROW(dm.UserNamesSQL());
    EXPECT_FALSE(dm.HaveLogin());
    EXPECT_EQ(dm.siraNo(), 1);
}

// The real connection: the password travels brace-quoted and a refused connection is raised.
TEST(LOGOConnect, ClosedLocalPortRaises)
{
    // Listening on a port chosen by the system and closing it again yields a number on which
    // nothing answers, so the connection is refused at once and no fixed port is needed.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    TempFolder folder;
    folder.write("VESKORA.DAT",
        QByteArray("[DATABASE]\nSERVER=127.0.0.1,") + QByteArray::number(port)
            + "\nUSER=sa\nPASSWORD=p}a;ss\nDATABASE=LOGODB\nFIRMAADI=X\n");
    // Created without a recorder, unlike the other tests, so the real connection code runs.
    std::unique_ptr<vz::TvzLOGODataMod> dm(vz::TvzUniversalDataMod::Create<vz::TvzLOGODataMod>(nullptr, folder.path()));
    try {
        dm->ConnectToDB();
        ADD_FAILURE() << "a refused connection was not raised";
    } catch (const vz::Error& e) {
        // The message may end up in a log or on screen, so the password must not be in it.
        EXPECT_FALSE(e.Message().contains("p}a;ss"));
    }
    EXPECT_FALSE(dm->conn->Connected());
    // Each value is wrapped in braces, which makes a semicolon inside it harmless, and a closing
    // brace inside it is doubled. The port given after a comma in SERVER becomes a PORT entry of
    // its own.
    EXPECT_EQ(dm->conn->OdbcConnectionString(),
        QStringLiteral("DRIVER={FreeTDS};SERVER={127.0.0.1};PORT={%1};DATABASE={LOGODB};UID={sa};PWD={p}}a;ss};"
                       "TDS_Version=7.4;ClientCharset=UTF-8;MARS_Connection=Yes")
            .arg(port));
}

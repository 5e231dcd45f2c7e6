// The WorkCube module: connection and the texts of the login, pick lists and product buttons.
#include "VeskoraTestSupport.h"

#include "backoffice/WorkCubeDataMod.h"
#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The module under test with its statement step replaced: SQL that would go to a server ends up as
// text in the shared log, so the tests can compare exact wording and order.
class RecordingWorkCube : public vz::TvzWorkCubeDataMod
{
public:
    std::shared_ptr<SqlRecorder> rec;

protected:
    // The constructor is protected, so the base's factory needs this friendship to build the type;
    // without it the fixture's Create call does not compile.
    friend class vz::TvzUniversalDataMod; // Create<T>()
    explicit RecordingWorkCube(QObject* owner)
        : TvzWorkCubeDataMod(owner)
    {
    }
    // Writes to the same log as the recording port, which puts close, open and executed statements
    // in one list. rec must be set before anything calls this, since it is dereferenced unchecked.
    void RunStatement(db::Query& query, bool) override { rec->log << QStringLiteral("exec: ") + query.SQL(); }
};

struct WorkCubeFixture
{
    // The settings file is written before the module is given its folder. The recorder and the
    // port are attached before any test can call ConnectToDB, so no step goes unrecorded.
    explicit WorkCubeFixture(const QByteArray& settings)
    {
        folder.write(QStringLiteral("VESKORA.DAT"), settings);
        dm.reset(vz::TvzUniversalDataMod::Create<RecordingWorkCube>(nullptr, folder.path()));
        dm->rec = rec;
        dm->setSqlPort(std::make_unique<RecordingPort>(rec));
    }
    // Members are destroyed in reverse order, so the module goes first and its folder outlives it.
    TempFolder folder;
    std::shared_ptr<SqlRecorder> rec = std::make_shared<SqlRecorder>();
    std::unique_ptr<RecordingWorkCube> dm;
};

const QByteArray kSettings = "[DATABASE]\nSERVER=10.0.0.5\nUSER=sa\nPASSWORD=pw\nDATABASE=WCDB\n";

} // namespace

TEST(WorkCubeDataMod, Connect)
{
    // With a server but no user, password or database, connecting stops after the close: no open
    // is logged and no error is raised.
    WorkCubeFixture empty("[DATABASE]\nSERVER=10.0.0.5\n");
    empty.dm->ConnectToDB();
    EXPECT_EQ(empty.rec->log, QStringList { "close" });

    WorkCubeFixture f(kSettings);
    f.dm->ConnectToDB();
    // The whole log is compared, so order counts: SET ARITHABORT ON must follow the open. MARS=yes
    // is not in the settings; the module adds it.
    EXPECT_EQ(f.rec->log,
        (QStringList { "close", "open: DriverID=MSSQL|Database=WCDB|user_Name=sa|password=pw|Server=10.0.0.5|MARS=yes",
            "exec: SET ARITHABORT ON" }));
    EXPECT_EQ(f.dm->GetTablePrefix(true, true), QString());
}

// The till can log in: the users of a branch are every user.
TEST(WorkCubeDataMod, LoginAndPickListTexts)
{
    WorkCubeFixture f(kSettings);
    const QString users = "Select EMPLOYEE_ID AS ID, EMPLOYEE_USERNAME AS USERNAME, EMPLOYEE_PASSWORD AS PASS, "
                          "EMPLOYEE_NAME + ' ' + EMPLOYEE_SURNAME AS FULLNAME  from EMPLOYEES";
    EXPECT_EQ(f.dm->UserNamesSQL(), users);
    EXPECT_EQ(f.dm->SubeUserNamesSQL("Merkez"), users);
    EXPECT_EQ(f.dm->SelectPersonelSQL(),
        "Select EMPLOYEE_ID AS KARTNO, EMPLOYEE_NAME + ' ' + EMPLOYEE_SURNAME AS ADSOYAD  from EMPLOYEES");
    EXPECT_EQ(f.dm->SelectDepoSQL(),
        "SELECT BRANCH_ID AS IND, BRANCH_FULLNAME AS DEPOADI, BRANCH_NAME AS DEPOKODU FROM BRANCH");
    EXPECT_EQ(f.dm->SelectBankaSQL(), "SELECT BANK_ID AS IND, BANK_NAME AS KOD, DETAIL AS ADI FROM SETUP_BANK_TYPES");
    // Neither "1,2" nor true leaves a trace in the expected text, and the KOD1 to KOD5 and BAKIYE
    // columns are constants.
    EXPECT_EQ(f.dm->SelectCariSQL("1,2", true),
        "SELECT COMPANY_ID AS KARTNO, CAST(0 AS SMALLINT) AS ISSEL, NICKNAME AS FIRMAKODU, FULLNAME AS FIRMAADI,  '' "
        "AS KOD1, '' AS KOD2, '' AS KOD3, '' AS KOD4, '' AS KOD5, ROUND(0.000, 2) AS BAKIYE  from COMPANY");
    // These lists have no query in this mode and answer with an empty text, whereas ReadCariSQL
    // below throws.
    EXPECT_EQ(f.dm->SelectKasaSQL(), QString());
    EXPECT_EQ(f.dm->SelectStokSQL(1), QString());
    EXPECT_EQ(f.dm->hizliMenuSQL(), QString());
}

TEST(WorkCubeDataMod, ProductButtons)
{
    WorkCubeFixture f(kSettings);
    // The table sits in a second database whose name is derived from the configured one: WCDB
    // gives WCDB_product.
    EXPECT_EQ(f.dm->CreateStokListSQL(), "SELECT DISTINCT(PRODUCT_CAT) AS GRUPADI FROM WCDB_product.dbo.PRODUCT_CAT");
    // The group is its own only subgroup: the query returns the given name as one row and reads no
    // table.
    EXPECT_EQ(f.dm->CreateStokAltGrupSQL("İçecek"), "SELECT 'İçecek' AS GRUPADI");
    EXPECT_EQ(f.dm->CreateStokAltGrupSQL("O'Neil"), "SELECT 'O''Neil' AS GRUPADI");
    // The unfiltered text is the baseline for the filtered call, which may differ only by the
    // WHERE clause at its end.
    const QString all = f.dm->CreateStoklarSQL("");
    EXPECT_TRUE(all.startsWith("SELECT S.PRODUCT_ID AS STOKKARTNO, B.PRODUCT_UNIT_ID AS BIRIMKARTNO,"));
    EXPECT_TRUE(all.endsWith("F ON F.PURCHASESALES = 0 AND F.PRODUCT_ID = S.PRODUCT_ID AND F.UNIT_ID = "
                             "B.PRODUCT_UNIT_ID"));
    EXPECT_EQ(f.dm->CreateStoklarSQL("Süt'ler"), all + " WHERE C.PRODUCT_CAT = 'Süt''ler'");

    // The database name becomes part of the product tables' names: only an identifier is taken.
    f.dm->FDatabaseName = "WC;DROP TABLE X";
    // Doubling quotes protects a literal, not a name outside quotes, so a database name with a
    // semicolon and spaces is refused with an error before any text is returned.
    EXPECT_THROW(f.dm->CreateStokListSQL(), vz::Error);
}

// Scanning, numbering and posting stay abstract in this mode: the error keeps its type for callers that
// rely on it, and its text tells the cashier in Turkish that the operation is not available with WorkCube
// and what to do instead. Nothing runs on the server.
TEST(WorkCubeDataMod, PostingIsAbstract)
{
    WorkCubeFixture f(kSettings);
    vz::TvzUniversalDataMod& dm = *f.dm;
    int stok = 0;
    double miktar = 0;
    // Open for reading but without any data, so the refused calls still receive a usable device.
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    struct Case
    {
        const char* expectedStart;
        std::function<void()> call;
    };
    // The lambdas capture by reference and must run while the locals above live. The last case
    // expects the general wording "Bu işlem" instead of a named operation.
    const Case cases[] = {
        { "Satış, iade ve irsaliye kaydı", [&] { dm.ReadFatura(vz::ftSatis, empty); } },
        { "Satış, iade ve irsaliye kaydı", [&] { dm.ReadFatura(vz::ftSatisIade, empty); } },
        { "Tahsilat ve ödeme kaydı", [&] { dm.ReadCariIslem(0, empty); } },
        { "Depo transferi kaydı", [&] { dm.ReadDepoHareket(vz::dhtDepoHareket, empty); } },
        { "Belge numarası alma", [&] { dm.YeniSatisBelgeNo(); } },
        { "Belge numarası alma", [&] { dm.YeniCariGirisBelgeNo(); } },
        { "Barkodla ürün bulma", [&] { dm.FindBirimKartNo("8690000000001", stok, miktar); } },
        { "Bu işlem", [&] { dm.ReadCariSQL(""); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedStart);
        try {
            c.call();
            // Records the failure and lets the remaining cases run. An exception of another type
            // is not caught here and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const vz::AbstractError& e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.expectedStart) + " WorkCube arka ofisi ile yapılamaz"))
                << qPrintable(text);
            // what() must carry the same Turkish text as Message(), encoded as UTF-8.
            EXPECT_EQ(text, e.Message());
            EXPECT_TRUE(text.contains("WorkCube'un kendi ekranlarından yapın")) << qPrintable(text);
            EXPECT_FALSE(text.contains("Abstract")) << qPrintable(text);
        }
    }
    // Checked once after all the cases, so a single logged step from any of them, even a close,
    // fails the test.
    EXPECT_TRUE(f.rec->log.isEmpty());
}

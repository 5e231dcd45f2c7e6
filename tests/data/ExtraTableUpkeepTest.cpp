/*
 * Checks when a data module runs its extra-table upkeep, with which prefix and with which column
 * texts. The SQL Server tests give the module a recording link and read the statements back from
 * its log, so they need no server. Arguments are set on the module after it is built and before
 * the call under test, because the switches are looked up at that call. The last test works on a
 * real SQLite file in a temporary folder instead.
 */
#include "CatalogueSupport.h"

#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A module on SQL Server whose extra-table statements go to a recording link, started with the
// command line the test gives it.
class UpkeepModule : public vz::TvzUniversalDataMod
{
    Q_OBJECT

public:
    explicit UpkeepModule(QObject* owner)
        : TvzUniversalDataMod(owner)
    {
        // The database named here is the one the table listing must ask for: it comes back in the
        // log as "tables of VESKORA.".
        conn->SetParams({ "DriverID=MSSQL", "Server=127.0.0.1", "Database=VESKORA" });
    }

    void ConnectToDB() override { }
    void AfterExtraTables() override { ++afterCalls; }
    // The two prefixes differ so that the first Create Table text shows which value of addDonem
    // the module passed.
    QString GetTablePrefix(bool addDonem, bool) override { return addDonem ? "LG_001_01_" : "LG_001_"; }

    QStringList args { "vzTervo" };
    RecordingLink link;
    int afterCalls = 0;

protected:
    QStringList commandLine() const override { return args; }
    // The caller owns and destroys the wrapper it gets, while the log stays in this object and can
    // be read after the upkeep has ended.
    std::unique_ptr<catalogue::Link> extraTableLink() override { return std::make_unique<BorrowedLink>(link); }
};

// The ERP module's name is what takes the collation words out.
class TvzLOGOUpkeepModule : public UpkeepModule
{
    Q_OBJECT

public:
    using UpkeepModule::UpkeepModule;
};

template <class T> std::unique_ptr<T> makeModule(const TempFolder& folder)
{
    // With a null owner the unique_ptr alone deletes the module; a Qt parent destroyed first would
    // delete it too.
    return std::unique_ptr<T>(vz::TvzUniversalDataMod::Create<T>(nullptr, folder.path()));
}

} // namespace

TEST(ExtraTableUpkeep, SwitchesChooseWhetherAndWithWhichPrefix)
{
    TempFolder folder;
    struct Case
    {
        QStringList args;
        const char* firstCreate; // "" when nothing runs
    };
    // Position and case both count: -U works directly after the program name, so "-D -U" and "-u"
    // run nothing. A capital -D after it selects LG_001_01_, while -d leaves LG_001_.
    const Case cases[] = {
        { { "vzTervo" }, "" },
        { { "vzTervo", "-u" }, "" },
        { { "vzTervo", "-D", "-U" }, "" },
        { { "vzTervo", "-U" }, "Create Table LG_001_TBLARACYUKLEMEBASLIK(" },
        { { "vzTervo", "-U", "-d" }, "Create Table LG_001_TBLARACYUKLEMEBASLIK(" },
        { { "vzTervo", "-U", "-D" }, "Create Table LG_001_01_TBLARACYUKLEMEBASLIK(" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        auto dm = makeModule<UpkeepModule>(folder);
        dm->args = c.args;
        dm->checkExtraTable();
        const QStringList creates = dm->link.starting("Create Table");
        if (*c.firstCreate == 0) {
            EXPECT_TRUE(dm->link.log.isEmpty());
            EXPECT_EQ(dm->afterCalls, 0);
            continue;
        }
        // A wrong count must end the test here, since first() on an empty list below would be
        // invalid.
        ASSERT_EQ(creates.size(), 51);
        EXPECT_TRUE(creates.first().startsWith(c.firstCreate)) << creates.first().toStdString();
        EXPECT_EQ(dm->link.log.first(), "connect");
        // The part after the dot is the schema name, empty here because the link was given no
        // answer for it.
        EXPECT_EQ(dm->link.log.at(2), "tables of VESKORA.");
        EXPECT_EQ(dm->afterCalls, 1);
    }
}

TEST(ExtraTableUpkeep, SqlServerTextsCarryTheCollationButNotOnTheErp)
{
    TempFolder folder;
    auto own = makeModule<UpkeepModule>(folder);
    own->createExtraTables(false);
    EXPECT_TRUE(own->link.starting("Create Table LG_001_TBLBARKODRESERVE")
                    .value(0)
                    .contains("BARKOD NVARCHAR (16) COLLATE DATABASE_DEFAULT"));
    auto erp = makeModule<TvzLOGOUpkeepModule>(folder);
    erp->createExtraTables(false);
    const QString create = erp->link.starting("Create Table LG_001_TBLBARKODRESERVE").value(0);
    // The space after the size stays when the collation words are taken out.
    EXPECT_TRUE(create.contains("BARKOD NVARCHAR (16) ")) << create.toStdString();
    EXPECT_FALSE(create.contains("COLLATE"));
}

TEST(ExtraTableUpkeep, VehicleLoadingCheckRunsOnlyWithItsSwitch)
{
    TempFolder folder;
    auto dm = makeModule<UpkeepModule>(folder);
    dm->FDatabaseName = "VESKORA_2024";
    dm->setUseAracYukleme(false);
    dm->setUseAracYukleme(true);
    EXPECT_TRUE(dm->UseAracYukleme());
    EXPECT_TRUE(dm->link.log.isEmpty());

    dm->args = QStringList { "vzTervo", "1" };
    dm->setUseAracYukleme(false);
    EXPECT_TRUE(dm->link.log.isEmpty());
    dm->setUseAracYukleme(true);
    // The listing uses FDatabaseName, not the VESKORA of the connection parameters.
    EXPECT_EQ(dm->link.log.at(2), "tables of VESKORA_2024.");
    // No prefix for the vehicle-loading check, and the module's own completion does not run.
    EXPECT_TRUE(dm->link.log.contains("Create Index TBLARACYUKLEMEDETAY_BASLIKIDY ON TBLARACYUKLEMEDETAY(BASLIKID)"));
    EXPECT_EQ(dm->afterCalls, 0);
}

TEST(ExtraTableUpkeep, LocalQuestionsOpenTheProgramFoldersFile)
{
    TempFolder folder;
    auto dm = makeModule<UpkeepModule>(folder);
    EXPECT_EQ(dm->LocalDesignCount(), 0);
    ASSERT_TRUE(QFile::exists(folder.file("VESKORA.DB")));
    {
        db::Connection local({ "DriverID=SQLite", "Database=" + folder.file("VESKORA.DB") });
        local.Open();
        local.ExecSQL("INSERT INTO TBLPRINTER (PRNTYPE, PRNDATA) VALUES (1, 'Fiş')");
        local.ExecSQL("INSERT INTO TBLYETKILER (PERSONELID, DEPOID, KASAID) VALUES (9, 2, 5)");
        db::Query encoding(&local);
        encoding.Open("PRAGMA encoding");
        // SQLite adds the byte order to the name, as in UTF-16le, so only the start is compared.
        EXPECT_TRUE(encoding.Fields(0).AsString().startsWith("UTF-16")) << encoding.Fields(0).AsString().toStdString();
    }
    EXPECT_EQ(dm->LocalDesignCount(), 1);
    int depo = 0, kasa = 0;
    EXPECT_TRUE(dm->ReadDepoKasa(9, depo, kasa));
    EXPECT_EQ(depo, 2);
    EXPECT_EQ(kasa, 5);
    // An unknown person gives false and sets both results to 1, replacing the 2 and 5 read before.
    EXPECT_FALSE(dm->ReadDepoKasa(10, depo, kasa));
    EXPECT_EQ(depo, 1);
    EXPECT_EQ(kasa, 1);
}

#include "ExtraTableUpkeepTest.moc"

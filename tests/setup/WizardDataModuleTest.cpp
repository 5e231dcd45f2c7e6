/*
 * Exercises setup::TDM against a real Firebird database file. The fixture connects the module to a
 * file in its own TempFolder and adds one table and one view, so no test sees rows left by
 * another. The tests prepare data straight through dm->conn(), then call the module and check
 * returned values, raised vz::Error and the text that a failure leaves in HATALI.SQL.
 */
#include "setup/WizardDataModule.h"
#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class WizardDataModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = std::make_unique<setup::TDM>(folder.path());
        dm->connectToFB(folder.file("VESKORA.FDB"));
        // One column for each type whose default GetDBValue is asked for below. ID has no key and
        // may be null, so a row can be inserted without it.
        dm->conn().ExecSQL("CREATE TABLE TBLTEST (ID INTEGER, AD VARCHAR(20), TUTAR DECIMAL(18,4), "
                           "TARIH TIMESTAMP, BUYUK BIGINT, EVET BOOLEAN)");
        // A relation that the system tables list but that FBTableExists must not take for a table.
        dm->conn().ExecSQL("CREATE VIEW VWTEST AS SELECT ID FROM TBLTEST");
    }

    QString trail() const { return QString::fromUtf8(folder.read("HATALI.SQL")); }

    // Declared before dm and so destroyed after it: the module is gone before its folder is.
    TempFolder folder;
    std::unique_ptr<setup::TDM> dm;
};

} // namespace

TEST_F(WizardDataModule, ConnectCreatesMissingFileAndReopensExistingOne)
{
    EXPECT_TRUE(QFileInfo(folder.file("VESKORA.FDB")).size() > 0);
    // Compared as a whole, so the order and exact spelling count, including PAGE_SIZE with a space
    // in place of the equals sign.
    const QStringList expected {
        "DriverID=FB",
        "Protocol=LOCAL",
        "PAGE_SIZE 4096",
        "ExtendedMetadata=True",
        "CharacterSet=WIN1254",
        "Database=" + folder.file("VESKORA.FDB"),
        "user_Name=SYSDBA",
        "password=QUILBARTO",
        "OpenMode=OpenOrCreate",
    };
    EXPECT_EQ(dm->conn().Params(), expected);
    EXPECT_EQ(dm->GetDBValue("SELECT MON$PAGE_SIZE FROM MON$DATABASE", nullptr).toInt(), 4096);
    dm->conn().ExecSQL("INSERT INTO TBLTEST (ID) VALUES (7)");
    // Reading 7 back through a second module shows that connecting again kept the existing file.
    setup::TDM again(folder.path());
    again.connectToFB(folder.file("VESKORA.FDB"));
    EXPECT_EQ(again.GetDBValue("SELECT ID FROM TBLTEST", nullptr).toInt(), 7);
}

TEST_F(WizardDataModule, FailedOpenLeavesTheStatementAloneInTheTrailAndRaises)
{
    EXPECT_THROW(dm->openQuery("SELECT * FROM YOKTABLO", nullptr), vz::Error);
    EXPECT_EQ(trail(), "SELECT * FROM YOKTABLO\r\n");
    // A statement without a result set is no query to open either.
    EXPECT_THROW(dm->openQuery("UPDATE TBLTEST SET ID = 1", nullptr), vz::Error);
    // Equality with the whole file shows that the statement of the first failure is no longer in
    // it.
    EXPECT_EQ(trail(), "UPDATE TBLTEST SET ID = 1\r\n");
}

TEST_F(WizardDataModule, FailedExecuteIsNeverTakenForSuccess)
{
    try {
        dm->ExecQuery("DELETE FROM YOKTABLO", false, nullptr);
        FAIL() << "a failed statement must raise";
    } catch (const vz::Error& e) {
        // A failed execute leaves two lines, the first line of the error as an SQL comment and
        // then the statement. The piece after the last line break is empty and is skipped.
        const QStringList lines = trail().split("\r\n", Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], "-- " + e.Message().split('\n').first());
        EXPECT_EQ(lines[1], "DELETE FROM YOKTABLO");
    }
    // A second failure replaces the first.
    EXPECT_THROW(dm->openQuery("SELECT X FROM YOKTABLO2", nullptr), vz::Error);
    EXPECT_EQ(trail(), "SELECT X FROM YOKTABLO2\r\n");
}

TEST_F(WizardDataModule, GetDBValueDefaultsFollowTheColumnType)
{
    struct Case
    {
        const char* column;
        QVariant expected;
    };
    // Text and BIGINT both default to QString(), while INTEGER, DECIMAL and TIMESTAMP give 0.
    const Case cases[] = {
        { "ID", 0 },
        { "TUTAR", 0 },
        { "TARIH", 0 },
        { "AD", QString() },
        { "BUYUK", QString() },
        { "EVET", false },
    };
    for (const Case& c : cases) {
        const QString noRow = QStringLiteral("SELECT %1 FROM TBLTEST WHERE ID = -1").arg(c.column);
        EXPECT_EQ(dm->GetDBValue(noRow, nullptr), c.expected) << c.column;
    }
    // ID stays null as well, so the query below finds this row and each column read from it is
    // null.
    dm->conn().ExecSQL("INSERT INTO TBLTEST (AD) VALUES (NULL)");
    for (const Case& c : cases) {
        const QString nullValue = QStringLiteral("SELECT %1 FROM TBLTEST WHERE ID IS NULL").arg(c.column);
        EXPECT_EQ(dm->GetDBValue(nullValue, nullptr), c.expected) << c.column;
    }
    dm->conn().ExecSQL("UPDATE TBLTEST SET AD = 'Çağrı'");
    EXPECT_EQ(dm->GetDBValue("SELECT AD FROM TBLTEST", nullptr).toString(), QString::fromUtf8("Çağrı"));
}

TEST_F(WizardDataModule, ExistenceTestsReadTheSystemTables)
{
    EXPECT_TRUE(dm->FBTableExists("TBLTEST"));
    EXPECT_FALSE(dm->FBTableExists("tbltest"));
    EXPECT_FALSE(dm->FBTableExists("VWTEST"));
    // System tables do not count as tables here, whereas a system index does count for
    // FBIndexExists.
    EXPECT_FALSE(dm->FBTableExists("RDB$RELATIONS"));
    EXPECT_FALSE(dm->FBTableExists("O'NEIL"));

    dm->conn().ExecSQL("CREATE INDEX IX_TBLTEST_AD ON TBLTEST (AD)");
    EXPECT_TRUE(dm->FBIndexExists("IX_TBLTEST_AD"));
    EXPECT_TRUE(dm->FBIndexExists("RDB$INDEX_0"));
    EXPECT_FALSE(dm->FBIndexExists("ix_tbltest_ad"));
}

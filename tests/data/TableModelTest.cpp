#include "data/TableModel.h"
#include "data/Error.h"
#include "data/db/Query.h"
#include "data/db/Script.h"
#include "support/FirebirdDb.h"
#include "support/TempFolder.h"

#include <QSqlField>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<TBaseTable> makeTable(sserverType dialect)
{
    switch (dialect) {
    case ssMSSQL:
        return std::make_unique<TMSSQLTable>();
    case ssFirebird:
        return std::make_unique<TFireBirdTable>();
    default:
        return std::make_unique<TSQLiteTable>();
    }
}

const char* dialectName(sserverType s)
{
    return s == ssMSSQL ? "MSSQL" : s == ssFirebird ? "FB" : "SQLite";
}

} // namespace

// The examples the table model must render text for text.
TEST(TableModel, RendersTheTemporarySaleTableInEachDialect)
{
    TMSSQLTable ms;
    ms.SetTableName("SatisTmp");
    ms.SetTempTable(true);
    ms.FieldList().AddField("ID", ftAutoInc, fkData, 0, 0, "", true, true);
    ms.FieldList().AddField("MIKTARI", ftFloat, fkData, 0, 8, "", true, true);
    ms.CreateTableSQL(true);
    EXPECT_EQ(ms.GetTextStr().toStdString(),
        "IF OBJECT_ID('tempdb..#SATISTMP') IS NOT NULL DROP TABLE #SATISTMP\r\n\r\n"
        "Create Table #SATISTMP(\r\n"
        "ID INTEGER NOT NULL IDENTITY(1, 1),\r\n\r\n"
        "MIKTARI DECIMAL(18, 4), Primary Key (ID)) On [PRIMARY]\r\n\r\n");

    TFireBirdTable fb;
    fb.SetTableName("SatisTmp");
    fb.SetTempTable(true);
    fb.FieldList().AddField("ID", ftAutoInc, fkData, 0, 0, "", true, true);
    fb.FieldList().AddField("MIKTARI", ftFloat, fkData, 0, 8, "", true, true);
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.GetTextStr().toStdString(),
        "ReCreate Global Temporary Table SATISTMP(\r\n"
        "ID INTEGER NOT NULL  PRIMARY KEY ,\r\n\r\n"
        "MIKTARI DECIMAL(18, 4))\r\n\r\n"
        "ON COMMIT PRESERVE ROWS;\r\n");

    TSQLiteTable lite;
    lite.SetTableName("SatisTmp");
    lite.SetTempTable(true);
    lite.FieldList().AddField("ID", ftAutoInc, fkData, 0, 0, "", true, true);
    lite.FieldList().AddField("MIKTARI", ftFloat, fkData, 0, 8, "", true, true);
    lite.CreateTableSQL(true);
    EXPECT_EQ(lite.GetTextStr().toStdString(),
        "Drop Table if Exists SATISTMP;\r\n\r\n"
        "Create Temp Table SATISTMP(\r\n"
        "ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,\r\n\r\n"
        "MIKTARI DECIMAL(18, 4))\r\n\r\n");
}

TEST(TableModel, RendersCatalogueTablesAsDeclared)
{
    TFireBirdTable fb;
    fb.SetTableName("IDRESERV");
    fb.FieldList().AddField("ID", ftAutoInc, fkData, 0, 0, "", true, true, true);
    fb.FieldList().AddField("KARTNO", ftInteger, fkData, 0, 0, "", true, true, false);
    fb.FieldList().AddField("MODULID", ftInteger, fkData, 0, 0, "", true, true, false);
    fb.FieldList().AddField("BELGENO", ftWideString, fkData, 64, 0, "", true, true, false);
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.Lines(),
        (QStringList { "Create Table IDRESERV(", "ID INTEGER NOT NULL  PRIMARY KEY ,\r\n", "KARTNO INTEGER,\r\n",
            "MODULID INTEGER,\r\n", "BELGENO VARCHAR (64) CHARACTER SET WIN1254 COLLATE PXW_TURK)\r\n" }));

    // The catalogue's column words: float(2), float, memo, ansi memo, blob, timestamp.
    fb.FieldList().Reset();
    fb.SetTableName("TBLORNEK");
    fb.FieldList().AddField("TUTARI", ftFloat, fkData, 2, 2, "", true, true);
    fb.FieldList().AddField("FIYATI", ftFloat, fkData, 4, 4, "", true, true);
    fb.FieldList().AddField("NOTLAR", ftWideMemo, fkData, 0, 0, "", true, true);
    fb.FieldList().AddField("ACIKLAMA", ftMemo, fkData, 0, 0, "", true, true);
    fb.FieldList().AddField("RESIM", ftBlob, fkData, 0, 0, "", true, true);
    fb.FieldList().AddField("IND", ftAutoInc, fkData, 0, 0, "", true, true, true);
    fb.FieldList().AddField("TARIH", ftTimeStamp, fkData, 0, 0, "", true, true);
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.Lines(),
        (QStringList { "Create Table TBLORNEK(", "TUTARI DECIMAL(18, 2) ,\r\n", "FIYATI DECIMAL(18, 4) ,\r\n",
            "NOTLAR BLOB SUB_TYPE TEXT SEGMENT SIZE 5 CHARACTER SET WIN1254 COLLATE PXW_TURK,\r\n",
            "ACIKLAMA BLOB SUB_TYPE TEXT SEGMENT SIZE 5 CHARACTER SET WIN1254 COLLATE PXW_TURK,\r\n",
            "RESIM BLOB SUB_TYPE BINARY SEGMENT SIZE 5,\r\n", "IND INTEGER NOT NULL  PRIMARY KEY ,\r\n",
            "TARIH TIMESTAMP )\r\n" }));

    // Without the auto-increment words a persistent table's key is a plain column; a temporary one's stays a key.
    fb.CreateTableSQL(false);
    EXPECT_EQ(fb.Lines()[6], "IND INTEGER ,\r\n");
    fb.SetTempTable(true);
    fb.CreateTableSQL(false);
    EXPECT_EQ(fb.Lines()[6], "IND INTEGER  PRIMARY KEY ,\r\n");
}

TEST(TableModel, AutoIncrementFlagMakesTheKey)
{
    TFireBirdTable fb;
    fb.SetTableName("T");
    EXPECT_TRUE(TBaseFieldList::CreateField("ID", ftAutoInc, fkData, 0, "", true, true)->fAutoInc);
    fb.FieldList().AddField("KOD", ftInteger, fkData, 0, 0, "", true, true, true);
    fb.FieldList().AddField("AD", ftWideString, fkData, 10, 0, "", true, true);
    EXPECT_TRUE(fb.FieldList().FieldByName("kod")->fAutoInc);
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.Lines()[1], "KOD INTEGER NOT NULL  PRIMARY KEY ,\r\n");

    TMSSQLTable ms;
    ms.SetTableName("T");
    ms.FieldList().AddField("KOD", ftInteger, fkData, 0, 0, "", true, true, true);
    ms.CreateTableSQL(true);
    EXPECT_EQ(ms.Lines()[1], "KOD INTEGER NOT NULL IDENTITY(1, 1), Primary Key (KOD)) On [PRIMARY]\r\n");
}

struct ColumnCase
{
    sserverType dialect;
    bool temp;
    TFieldType type;
    int decimals;
    const char* defValue;
    const char* line; // the column's line, closing included; nullptr: the column is left out
};

// One table per case: an auto-increment ID, then column X; X's line is compared.
TEST(TableModel, ColumnTextsPerDialectTypeAndTemporariness)
{
    const char* msClose = ", Primary Key (ID)) On [PRIMARY]\r\n";
    const std::vector<ColumnCase> cases = {
        { ssMSSQL, false, ftWideString, 0, "", "X NVARCHAR (20) COLLATE DATABASE_DEFAULT" },
        { ssFirebird, false, ftWideString, 0, "", "X VARCHAR (20) CHARACTER SET WIN1254 COLLATE PXW_TURK" },
        { ssFirebird, true, ftString, 0, "", "X VARCHAR (20) CHARACTER SET WIN1254 COLLATE PXW_TURK" },
        { ssSQLite, false, ftWideString, 0, "", "X VARCHAR (20) " },
        { ssMSSQL, true, ftWideString, 0, "O'B", "X NVARCHAR (20) COLLATE DATABASE_DEFAULT DEFAULT 'O''B'" },
        { ssFirebird, false, ftWideString, 0, "O'B", "X VARCHAR (20) CHARACTER SET WIN1254 COLLATE PXW_TURK" },
        { ssSQLite, true, ftWideString, 0, "O'B", "X VARCHAR (20)  DEFAULT 'O''B'" },
        { ssMSSQL, false, ftInteger, 0, "0", "X INTEGER DEFAULT 0" },
        { ssFirebird, true, ftInteger, 0, "0", "X INTEGER DEFAULT 0" },
        { ssFirebird, false, ftSmallint, 0, "", "X INTEGER" },
        { ssSQLite, false, ftInteger, 0, "0", "X INTEGER DEFAULT 0" },
        { ssMSSQL, false, ftLargeint, 0, "", "X BIGINT" },
        { ssFirebird, true, ftLargeint, 0, "", "X BIGINT" },
        { ssSQLite, false, ftLargeint, 0, "", "X INTEGER" },
        { ssMSSQL, false, ftBoolean, 0, "1", "X SMALLINT DEFAULT 1" },
        { ssFirebird, false, ftBoolean, 0, "", "X SMALLINT" },
        { ssSQLite, true, ftBoolean, 0, "", "X SMALLINT" },
        { ssMSSQL, true, ftFloat, 8, "", "X DECIMAL(18, 4)" },
        { ssFirebird, true, ftFloat, 8, "", "X DECIMAL(18, 4)" },
        { ssFirebird, false, ftFloat, 8, "0", "X DECIMAL(18, 8)  DEFAULT 0" },
        { ssFirebird, false, ftCurrency, 2, "", "X DECIMAL(18, 2) " },
        { ssSQLite, false, ftFloat, 2, "", "X DECIMAL(18, 4)" },
        { ssMSSQL, false, ftDateTime, 0, "", "X DATETIME " },
        { ssMSSQL, false, ftDateTime, 0, "GETDATE()", "X DATETIME  DEFAULT GETDATE()" },
        { ssMSSQL, true, ftDate, 0, "01.02.2024", "X DATETIME  DEFAULT '01.02.2024'" },
        { ssFirebird, false, ftTimeStamp, 0, "current_timestamp", "X TIMESTAMP " },
        { ssFirebird, true, ftTime, 0, "", "X TIMESTAMP " },
        { ssSQLite, false, ftDateTime, 0, "", "X DATETIME " },
        { ssMSSQL, false, ftBlob, 0, "", "X IMAGE" },
        { ssFirebird, true, ftGraphic, 0, "", "X BLOB SUB_TYPE BINARY SEGMENT SIZE 5" },
        { ssSQLite, false, ftVarBytes, 0, "", "X BLOB" },
        { ssMSSQL, false, ftWideMemo, 0, "", "X NTEXT COLLATE DATABASE_DEFAULT" },
        { ssFirebird, false, ftMemo, 0, "x",
            "X BLOB SUB_TYPE TEXT SEGMENT SIZE 5 CHARACTER SET WIN1254 COLLATE PXW_TURK" },
        { ssSQLite, true, ftFmtMemo, 0, "", "X TEXT " },
        { ssMSSQL, false, ftVariant, 0, "", nullptr },
        { ssFirebird, true, ftGuid, 0, "", nullptr },
        { ssSQLite, false, ftAutoInc, 0, "", nullptr },
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(std::string(dialectName(c.dialect)) + (c.temp ? " temporary " : " ") + "type "
            + std::to_string(c.type) + " default '" + c.defValue + "'");
        auto t = makeTable(c.dialect);
        t->SetTableName("Tbl");
        t->SetTempTable(c.temp);
        t->FieldList().AddField("ID", ftAutoInc, fkData, 0, 0, "", true, true);
        t->FieldList().AddField("X", c.type, fkData, 20, c.decimals, c.defValue, true, true);
        t->CreateTableSQL(true);

        const int first = c.temp && c.dialect != ssFirebird ? 1 : 0;
        const QString name = c.dialect == ssMSSQL && c.temp ? "#TBL" : c.temp ? "TBL" : "Tbl";
        const QString createWord = !c.temp ? "Create Table "
            : c.dialect == ssFirebird      ? "ReCreate Global Temporary Table "
            : c.dialect == ssSQLite        ? "Create Temp Table "
                                           : "Create Table ";
        ASSERT_GT(t->Count(), first + 1);
        EXPECT_EQ(t->Lines()[first], createWord + name + "(");
        const QString close = c.dialect == ssMSSQL ? QString(msClose) : QString(")\r\n");
        if (c.line) {
            EXPECT_EQ(t->Lines()[first + 2].toStdString(), (c.line + close).toStdString());
        } else {
            EXPECT_TRUE(t->Lines()[first + 1].endsWith(close)) << t->Lines()[first + 1].toStdString();
            EXPECT_EQ(t->Count(), first + 2 + (c.temp && c.dialect == ssFirebird ? 1 : 0));
        }
        if (c.temp && c.dialect == ssFirebird) {
            EXPECT_EQ(t->Lines().last(), "ON COMMIT PRESERVE ROWS;");
        }
    }
}

TEST(TableModel, ClosesAfterTheLastWrittenColumnAndRendersNothingWithoutColumns)
{
    TFireBirdTable fb;
    fb.SetTableName("T");
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.Count(), 0);
    fb.Add("old");
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.GetTextStr(), "");

    fb.FieldList().AddField("A", ftInteger, fkData, 0, 0, "", true, true);
    fb.FieldList().AddField("B", ftInteger, fkLookup, 0, 0, "", true, true);
    fb.FieldList().AddField("C", ftInteger, fkCalculated, 0, 0, "", true, true);
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.Lines(), (QStringList { "Create Table T(", "A INTEGER,\r\n", "B INTEGER)\r\n" }));

    // Only calculated columns: no statement at all rather than a broken one.
    fb.FieldList().Reset();
    fb.FieldList().AddField("C", ftInteger, fkCalculated, 0, 0, "", true, true);
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.Count(), 0);
}

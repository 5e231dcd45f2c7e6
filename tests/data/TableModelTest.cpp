/*
 * Checks the table model, which holds a list of columns and renders CREATE, INSERT, UPDATE, DROP
 * and small SQL fragments for SQL Server, Firebird and SQLite. A test sets the name, the temporary
 * flag and the columns, calls a writer such as CreateTableSQL or InsertSQL, and reads the result
 * from Lines or GetTextStr. Each writer replaces the lines of the one before, so a text must be
 * used before the next is made. SQL Server texts are only compared, while Firebird and SQLite
 * texts are also run on real databases.
 */
#include "data/TableModel.h"
#include "data/Error.h"
#include "data/db/Query.h"
#include "data/db/Script.h"
#include "support/FirebirdDb.h"
#include "support/TempFolder.h"

#include <QRegularExpression>
#include <QSqlField>
#include <gtest/gtest.h>

namespace {

// The caller owns the table. Any value other than the two named ones gives the SQLite dialect.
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

// A record of one row, as a dataset hands its current row to the INSERT and UPDATE writers.
QSqlRecord record(const std::vector<std::pair<QString, QVariant>>& values)
{
    QSqlRecord r;
    for (const auto& [name, value] : values) {
        // The field takes its type from the value, so an empty QVariant gives a null field without
        // a valid type. The tests use this for NULL.
        QSqlField f(name, value.metaType());
        f.setValue(value);
        r.append(f);
    }
    return r;
}

// Loads the columns that the INSERT and UPDATE tests write.
void addSaleColumns(TBaseTable& t)
{
    // HESAP is calculated and appears in no statement. GIZLI is created in the table but, once
    // disabled, is left out of the row's own INSERT and UPDATE columns. DisableField finds it
    // although the letter case differs.
    t.SetTableName("Satis");
    t.FieldList().Reset();
    t.FieldList().AddField("ID", ftAutoInc, fkData, 0, 0, "", true, true);
    t.FieldList().AddField("AD", ftWideString, fkData, 40, 0, "", true, true);
    t.FieldList().AddField("MIKTAR", ftFloat, fkData, 0, 8, "", true, true);
    t.FieldList().AddField("ADET", ftInteger, fkData, 0, 0, "", true, true);
    t.FieldList().AddField("AKTIF", ftBoolean, fkData, 0, 0, "", true, true);
    t.FieldList().AddField("TARIH", ftDateTime, fkData, 0, 0, "", true, true);
    t.FieldList().AddField("GUN", ftDate, fkData, 0, 0, "", true, true);
    t.FieldList().AddField("NOTLAR", ftWideMemo, fkData, 0, 0, "", true, true);
    t.FieldList().AddField("HESAP", ftInteger, fkCalculated, 0, 0, "", true, true);
    t.FieldList().AddField("GIZLI", ftInteger, fkData, 0, 0, "", true, true);
    t.DisableField("gizli");
}

// Holds neither HESAP nor GIZLI. This works only because the writers skip those two, as a written
// column that is missing from the row raises an error.
QSqlRecord saleRow(int id, const QString& name)
{
    return record({ { "ID", id }, { "AD", name }, { "MIKTAR", 1.5 }, { "ADET", 3 }, { "AKTIF", true },
        { "TARIH", QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)) }, { "GUN", QDate(2024, 3, 5) },
        { "NOTLAR", QString("Şu 'not'") } });
}

} // namespace

// The examples the table model must render text for text.
TEST(TableModel, RendersTheTemporarySaleTableInEachDialect)
{
    TMSSQLTable ms;
    ms.SetTableName("SatisTmp");
    // The temporary flag turns the name into upper case, and for SQL Server also puts # in front.
    ms.SetTempTable(true);
    ms.FieldList().AddField("ID", ftAutoInc, fkData, 0, 0, "", true, true);
    ms.FieldList().AddField("MIKTARI", ftFloat, fkData, 0, 8, "", true, true);
    ms.CreateTableSQL(true);
    // The blank lines come from two line ends: a column's line carries its own CRLF and GetTextStr
    // adds one after each line. The 8 decimals asked for are written as 4 in this dialect.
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
    // No DROP is needed, because ReCreate replaces an existing table. PRESERVE ROWS keeps the rows
    // after a commit, where Firebird would otherwise empty the table.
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
    // These are two statements, so the text has to go through a script runner that splits them at
    // the semicolon.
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
    // The last argument marks the auto-increment column, which becomes the key.
    fb.FieldList().AddField("ID", ftAutoInc, fkData, 0, 0, "", true, true, true);
    fb.FieldList().AddField("KARTNO", ftInteger, fkData, 0, 0, "", true, true, false);
    fb.FieldList().AddField("MODULID", ftInteger, fkData, 0, 0, "", true, true, false);
    fb.FieldList().AddField("BELGENO", ftWideString, fkData, 64, 0, "", true, true, false);
    fb.CreateTableSQL(true);
    // The closing bracket stands on the last column's line in place of the comma, so there is no
    // separate closing line.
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
    // A persistent Firebird table keeps the decimals it is given, 2 and 4 here. Both memo types
    // give the same column text.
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
    // The type alone sets the flag here, as no auto-increment argument is passed.
    EXPECT_TRUE(TBaseFieldList::CreateField("ID", ftAutoInc, fkData, 0, "", true, true)->fAutoInc);
    // A plain integer type with the flag set must be treated as the key just like ftAutoInc.
    fb.FieldList().AddField("KOD", ftInteger, fkData, 0, 0, "", true, true, true);
    fb.FieldList().AddField("AD", ftWideString, fkData, 10, 0, "", true, true);
    EXPECT_TRUE(fb.FieldList().FieldByName("kod")->fAutoInc);
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.Lines()[1], "KOD INTEGER NOT NULL  PRIMARY KEY ,\r\n");

    TMSSQLTable ms;
    ms.SetTableName("T");
    ms.FieldList().AddField("KOD", ftInteger, fkData, 0, 0, "", true, true, true);
    ms.CreateTableSQL(true);
    // SQL Server needs both parts: IDENTITY on the column and the key clause before the closing
    // bracket.
    EXPECT_EQ(ms.Lines()[1], "KOD INTEGER NOT NULL IDENTITY(1, 1), Primary Key (KOD)) On [PRIMARY]\r\n");
}

// One row of the table below: what is declared for column X and the text expected for it.
struct ColumnCase
{
    sserverType dialect;
    bool temp;
    TFieldType type;
    int decimals;
    // Handed over raw, without SQL quotes. The model doubles inner quotes and adds the outer ones
    // where the type needs them.
    const char* defValue;
    const char* line; // the column's line, closing included; nullptr: the column is left out
};

// One table per case: an auto-increment ID, then column X; X's line is compared, and the Firebird and
// SQLite texts are run on real database files.
TEST(TableModel, ColumnTextsPerDialectTypeAndTemporariness)
{
    // One database serves all cases, so each case has to drop its table before the next can create
    // the same name.
    FirebirdDb fb;
    TempFolder folder;
    db::Connection lite({ "DriverID=SQLite", "Database=" + folder.file("VESKORA.DB") });
    lite.Open();

    // The key clause names ID because that is the auto-increment column of each case.
    const char* msClose = ", Primary Key (ID)) On [PRIMARY]\r\n";
    // Firebird writes a default for numbers but leaves it out for text, memo and timestamp
    // columns. SQL Server quotes a date literal but writes GETDATE() as a bare call. The requested
    // decimals count only for a persistent Firebird table: 8 stays 8 there, while a temporary one
    // gets 4, and SQLite turns even 2 into 4. Types without a column text are left out, and so is
    // a second auto-increment column in SQLite.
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
        // Keeps the statement valid when X is left out, since a table needs at least one column.
        t->FieldList().AddField("ID", ftAutoInc, fkData, 0, 0, "", true, true);
        t->FieldList().AddField("X", c.type, fkData, 20, c.decimals, c.defValue, true, true);
        t->CreateTableSQL(true);

        // Temporary tables of SQL Server and SQLite start with a drop line, which moves the
        // opening line to index 1. ID then stands at 2 and X at 3.
        const int first = c.temp && c.dialect != ssFirebird ? 1 : 0;
        // A persistent table keeps the letter case it was given.
        const QString name = c.dialect == ssMSSQL && c.temp ? "#TBL" : c.temp ? "TBL" : "Tbl";
        const QString createWord = !c.temp ? "Create Table "
            : c.dialect == ssFirebird      ? "ReCreate Global Temporary Table "
            : c.dialect == ssSQLite        ? "Create Temp Table "
                                           : "Create Table ";
        // Guards the indexing below: the opening line and the ID line must both exist.
        ASSERT_GT(t->Count(), first + 1);
        EXPECT_EQ(t->Lines()[first], createWord + name + "(");
        const QString close = c.dialect == ssMSSQL ? QString(msClose) : QString(")\r\n");
        if (c.line) {
            EXPECT_EQ(t->Lines()[first + 2].toStdString(), (c.line + close).toStdString());
        } else {
            // Without X the closing text moves up to the ID line.
            EXPECT_TRUE(t->Lines()[first + 1].endsWith(close)) << t->Lines()[first + 1].toStdString();
            // The opening and ID lines make 2, plus a possible drop line in front and the ON
            // COMMIT line of a temporary Firebird table. A temporary Firebird case with ftGuid
            // therefore has 0 + 2 + 1 = 3 lines.
            EXPECT_EQ(t->Count(), first + 2 + (c.temp && c.dialect == ssFirebird ? 1 : 0));
        }
        if (c.temp && c.dialect == ssFirebird) {
            EXPECT_EQ(t->Lines().last(), "ON COMMIT PRESERVE ROWS;");
        }
        if (c.dialect == ssFirebird) {
            EXPECT_NO_THROW(fb.conn().ExecSQL(t->GetTextStr()));
            EXPECT_NO_THROW(fb.conn().ExecSQL(t->DropTableText()));
        } else if (c.dialect == ssSQLite) {
            // The temporary text holds a DROP and a CREATE, so it is run as a script and not as a
            // single statement.
            db::Script script(&lite);
            EXPECT_TRUE(script.Execute(t->GetTextStr())) << script.Errors().join("\n").toStdString();
            // The persistent text has no drop of its own, so a table left here would make the next
            // case fail.
            EXPECT_NO_THROW(lite.ExecSQL(t->DropTableText()));
        }
    }
}

TEST(TableModel, ClosesAfterTheLastWrittenColumnAndRendersNothingWithoutColumns)
{
    TFireBirdTable fb;
    fb.SetTableName("T");
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.Count(), 0);
    // A leftover line shows that rendering clears the old text even when there is nothing to
    // write.
    fb.Add("old");
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.GetTextStr(), "");

    fb.FieldList().AddField("A", ftInteger, fkData, 0, 0, "", true, true);
    fb.FieldList().AddField("B", ftInteger, fkLookup, 0, 0, "", true, true);
    fb.FieldList().AddField("C", ftInteger, fkCalculated, 0, 0, "", true, true);
    fb.CreateTableSQL(true);
    // The lookup column B is written and the calculated C is not. The bracket must therefore close
    // after B, although C is last in the list.
    EXPECT_EQ(fb.Lines(), (QStringList { "Create Table T(", "A INTEGER,\r\n", "B INTEGER)\r\n" }));

    // Only calculated columns: no statement at all rather than a broken one.
    fb.FieldList().Reset();
    fb.FieldList().AddField("C", ftInteger, fkCalculated, 0, 0, "", true, true);
    fb.CreateTableSQL(true);
    EXPECT_EQ(fb.Count(), 0);
}

TEST(TableModel, InsertAndUpdateTextsPerDialect)
{
    const QSqlRecord row = saleRow(7, "O'Brien");

    TMSSQLTable ms;
    addSaleColumns(ms);
    // The extra column and its value are put at the end as given, so the caller has to quote the
    // value if it is text.
    ms.InsertSQL(row, "SUBEID", "5");
    // Dates are written day first, so DateFormat DMY has to come before them. Under a month-first
    // setting 05.03.2024 would be read as 3 May. ID is missing because the server numbers the row
    // itself.
    EXPECT_EQ(ms.Lines(),
        (QStringList { "Set DateFormat DMY\r",
            "INSERT INTO Satis(AD, MIKTAR, ADET, AKTIF, TARIH, GUN, NOTLAR, SUBEID) "
            "SELECT N'O''Brien', 1.50000000, 3, 1, '05.03.2024 09:05:07', '05.03.2024', "
            "N'Şu ''not''', 5" }));
    ms.UpdateSQL(row, "DELETED = 0");
    // Unlike INSERT, UPDATE also writes the ID. There is no WHERE, so the caller has to append one
    // or the statement touches every row.
    EXPECT_EQ(ms.Lines(),
        (QStringList { "Set DateFormat DMY\r",
            "UPDATE Satis SET ID = 7\r,AD = N'O''Brien'\r,MIKTAR = 1.50000000\r,ADET = 3\r,"
            "AKTIF = 1\r,TARIH = '05.03.2024 09:05:07'\r,GUN = '05.03.2024'\r,"
            "NOTLAR = N'Şu ''not'''\r, DELETED = 0" }));
    // Switches off the date format line, which leaves a single line.
    ms.FInsertDateFormat = false;
    ms.SetTempTable(true);
    ms.UpdateSQL(row);
    EXPECT_EQ(ms.Count(), 1);
    EXPECT_TRUE(ms.Lines()[0].startsWith("UPDATE #SATIS SET ID = 7\r,"));

    TFireBirdTable fb;
    addSaleColumns(fb);
    fb.InsertSQL(row);
    // The row's own ID of 7 is not used. Firebird takes the highest ID plus one, and COALESCE
    // makes the first row of an empty table 0 + 1 = 1.
    EXPECT_EQ(fb.Lines(),
        (QStringList { "INSERT INTO Satis(ID, AD, MIKTAR, ADET, AKTIF, TARIH, GUN, NOTLAR) "
                       "VALUES((Select COALESCE(Max(ID), 0) + 1 From Satis), 'O''Brien', 1.50000000, "
                       "3, 1, '05.03.2024 09:05:07', '05.03.2024', 'Şu ''not''')" }));

    TSQLiteTable lite;
    addSaleColumns(lite);
    lite.InsertSQL(row);
    // SQLite gets its dates year first and its strings without the N prefix.
    EXPECT_EQ(lite.Lines(),
        (QStringList { "INSERT INTO Satis(AD, MIKTAR, ADET, AKTIF, TARIH, GUN, NOTLAR) "
                       "SELECT 'O''Brien', 1.50000000, 3, 1, '2024-03-05 09:05:07', '2024-03-05', "
                       "'Şu ''not'''" }));
    // The SQLite dialect writes a flag's text as it is.
    lite.UpdateSQL(record({ { "ID", 1 }, { "AD", "a" }, { "MIKTAR", 0 }, { "ADET", 0 }, { "AKTIF", "1" },
        { "TARIH", QVariant() }, { "GUN", QVariant() }, { "NOTLAR", QVariant() } }));
    // An empty date becomes NULL, but an empty memo becomes an empty string.
    EXPECT_EQ(lite.Lines()[0],
        "UPDATE Satis SET ID = 1\r,AD = 'a'\r,MIKTAR = 0.00000000\r,ADET = 0\r,AKTIF = 1\r,"
        "TARIH = NULL\r,GUN = NULL\r,NOTLAR = ''\r");

    // Flags from text: T/F by their logical value, other text as a number, nothing as 0.
    const std::vector<std::pair<QVariant, const char*>> flags
        = { { "True", "1" }, { "f", "0" }, { "2", "1" }, { "0", "0" }, { "", "0" }, { QVariant(), "0" } };
    // A table with one flag column keeps the compared text down to a single value.
    TFireBirdTable flagTable;
    flagTable.SetTableName("F");
    flagTable.FieldList().AddField("B", ftBoolean, fkData, 0, 0, "", true, true);
    for (const auto& [value, text] : flags) {
        flagTable.InsertSQL(record({ { "B", value } }));
        EXPECT_EQ(flagTable.Lines()[0], QString("INSERT INTO F(B) VALUES(%1)").arg(text))
            << value.toString().toStdString();
    }

    // A column that the row does not hold is an error, not a silent gap.
    EXPECT_THROW(fb.InsertSQL(record({ { "ID", 1 } })), vz::Error);
}

// The texts the model writes run on real databases: Firebird and SQLite files in a temporary folder.
TEST(TableModel, RenderedTextsRunOnFirebirdAndSqlite)
{
    FirebirdDb fb;
    TempFolder folder;
    db::Connection lite({ "DriverID=SQLite", "Database=" + folder.file("VESKORA.DB") });
    lite.Open();

    // Both rounds use the same connections. Firebird folds unquoted names to upper case, so Satis
    // and SATIS are one name there, and the first table must be gone before the second is created.
    for (bool temp : { false, true }) {
        SCOPED_TRACE(temp ? "temporary" : "persistent");
        TFireBirdTable fbt;
        addSaleColumns(fbt);
        fbt.SetTempTable(temp);
        fbt.CreateTableSQL(true);
        fb.conn().ExecSQL(fbt.GetTextStr());
        // The id of 0 has no effect, as the INSERT numbers the rows itself. The two rows get 1 and
        // 2.
        fbt.InsertSQL(saleRow(0, "O'Brien"));
        fb.conn().ExecSQL(fbt.GetTextStr());
        fbt.InsertSQL(saleRow(0, "İkinci"));
        fb.conn().ExecSQL(fbt.GetTextStr());
        fbt.UpdateSQL(saleRow(2, "Şükrü'nün"));
        // The UPDATE sets ID to 2 as well, so without this WHERE both rows would be given the same
        // key.
        fb.conn().ExecSQL(fbt.GetTextStr() + " WHERE ID = 2");

        db::Query q(&fb.conn());
        q.Open("SELECT ID, AD, MIKTAR, TARIH, GUN, NOTLAR FROM " + fbt.FullTableName() + " ORDER BY ID");
        // The row reads below need both rows, so the test stops here if one is missing.
        ASSERT_EQ(q.RecordCount(), 2);
        EXPECT_EQ(q.FieldByName("AD").AsString(), "O'Brien");
        EXPECT_EQ(q.FieldByName("NOTLAR").AsString(), "Şu 'not'");
        EXPECT_EQ(q.FieldByName("TARIH").AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)));
        EXPECT_DOUBLE_EQ(q.FieldByName("MIKTAR").AsFloat(), 1.5);
        q.Next();
        EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
        EXPECT_EQ(q.FieldByName("AD").AsString(), "Şükrü'nün");
        // Two rows match, so a single record shows that the limit took effect.
        q.Open(fbt.LimitedSelect("SELECT AD FROM " + fbt.FullTableName() + " ORDER BY ID DESC", 1));
        EXPECT_EQ(q.RecordCount(), 1);
        // Frees the name for the second round.
        fb.conn().ExecSQL(fbt.DropTableText());

        TSQLiteTable st;
        addSaleColumns(st);
        st.SetTempTable(temp);
        st.CreateTableSQL(true);
        db::Script script(&lite);
        ASSERT_TRUE(script.Execute(st.GetTextStr())) << script.Errors().join("\n").toStdString();
        st.InsertSQL(saleRow(0, "O'Brien"));
        lite.ExecSQL(st.GetTextStr());
        // The row's own columns skip the disabled GIZLI, so the extra pair is the way to fill it.
        st.InsertSQL(saleRow(0, "İkinci"), "GIZLI", "9");
        lite.ExecSQL(st.GetTextStr());
        st.UpdateSQL(saleRow(2, "Şükrü'nün"));
        lite.ExecSQL(st.GetTextStr() + " WHERE ID = 2");
        db::Query sq(&lite);
        // The limit of 5 is above the two rows present and must not cut any off.
        sq.Open(st.LimitedSelect("SELECT ID, AD, GIZLI, GUN FROM " + st.FullTableName() + " ORDER BY ID", 5));
        ASSERT_EQ(sq.RecordCount(), 2);
        EXPECT_EQ(sq.FieldByName("AD").AsString(), "O'Brien");
        // The day comes back as the same text the INSERT wrote.
        EXPECT_EQ(sq.FieldByName("GUN").AsString(), "2024-03-05");
        sq.Next();
        EXPECT_EQ(sq.FieldByName("AD").AsString(), "Şükrü'nün");
        // The UPDATE in between skipped GIZLI, so the 9 from the INSERT is still there.
        EXPECT_EQ(sq.FieldByName("GIZLI").AsInteger(), 9);
        lite.ExecSQL(st.DropTableText());
    }
}

TEST(TableModel, NamesDropTextsAndSmallWords)
{
    TMSSQLTable ms;
    TFireBirdTable fb;
    TSQLiteTable lite;
    for (TBaseTable* t : std::initializer_list<TBaseTable*> { &ms, &fb, &lite })
        t->SetTableName("SatisTmp");

    EXPECT_EQ(ms.FullTableName(), "SatisTmp");
    EXPECT_EQ(ms.DropTableText(), "IF OBJECT_ID('SatisTmp') IS NOT NULL DROP TABLE SatisTmp \r\n");
    // A persistent table has no check text, so nothing is dropped ahead of its creation.
    EXPECT_EQ(ms.CheckTempTable(), "");
    EXPECT_EQ(fb.DropTableText(), "Drop Table SatisTmp;");
    EXPECT_EQ(lite.DropTableText(), "Drop Table if Exists SatisTmp");
    EXPECT_EQ(lite.CheckTempTable(), "");

    for (TBaseTable* t : std::initializer_list<TBaseTable*> { &ms, &fb, &lite })
        t->SetTempTable(true);
    EXPECT_EQ(ms.FullTableName(), "#SATISTMP");
    EXPECT_EQ(ms.DropTableText(), "IF OBJECT_ID('tempdb..#SATISTMP') IS NOT NULL DROP TABLE #SATISTMP \r\n");
    // For a temporary SQL Server table the check is the drop statement itself.
    EXPECT_EQ(ms.CheckTempTable(), ms.DropTableText());
    EXPECT_EQ(
        ms.DropTableTextWithName("Etiket", true), "IF OBJECT_ID('tempdb..ETIKET') IS NOT NULL DROP TABLE ETIKET \r\n");
    EXPECT_EQ(ms.DropTableTextWithName("Etiket", false), "IF OBJECT_ID('Etiket') IS NOT NULL DROP TABLE Etiket \r\n");
    EXPECT_EQ(fb.FullTableName(), "SATISTMP");
    // Stays empty even for a temporary table, because ReCreate already replaces the old one.
    EXPECT_EQ(fb.CheckTempTable(), "");
    EXPECT_EQ(fb.DropTableTextWithName("Etiket", true), "Drop Table ETIKET");
    EXPECT_EQ(fb.DropTableTextWithName("Etiket", false), "Drop Table Etiket");
    EXPECT_EQ(lite.FullTableName(), "SATISTMP");
    EXPECT_EQ(lite.DropTableText(), "Drop Table if Exists SATISTMP");
    // Carries the semicolon that DropTableText lacks, since further text follows it in the create
    // script.
    EXPECT_EQ(lite.CheckTempTable(), "Drop Table if Exists SATISTMP;");
    // The SQLite class does not offer this call, so it ends in the abstract error.
    EXPECT_THROW(lite.DropTableTextWithName("x", true), vz::AbstractError);

    // Applies the dialect's naming to any name and leaves the object's own name as it is, as the
    // TableName check below shows.
    EXPECT_EQ(ms.getTableName("Kasa", true), "#KASA");
    EXPECT_EQ(fb.getTableName("Kasa", false), "Kasa");
    EXPECT_EQ(ms.TableName(), "SatisTmp");
    EXPECT_TRUE(ms.TempTable());

    // The limit goes in right behind the select word, whose letter case is kept. The statement's
    // own space stays, hence the two spaces before TOP.
    EXPECT_EQ(ms.LimitedSelect("select * from T", 1), "select  TOP 1 * from T");
    EXPECT_EQ(fb.LimitedSelect("Select * from T", 1), "Select  FIRST 1 * from T");
    // A statement that does not start with select comes back unchanged.
    EXPECT_EQ(fb.LimitedSelect("update T set A = 1", 1), "update T set A = 1");
    // SQLite takes the limit at the end, so it also falls behind an ORDER BY.
    EXPECT_EQ(lite.LimitedSelect("select * from T", 3), "select * from T Limit 3");

    EXPECT_EQ(ms.WithIndex("IX_A"), "WITH(INDEX=IX_A)");
    EXPECT_EQ(fb.WithIndex("IX_A"), "");
    EXPECT_EQ(ms.WithIsNull("A", "0"), "ISNULL(A, 0)");
    EXPECT_EQ(fb.WithIsNull("A", "0"), "Coalesce(A,0)");

    const QDateTime dt(QDate(2025, 2, 1), QTime(9, 5, 7));
    // Without the time SQL Server still writes midnight, while Firebird writes the date alone.
    EXPECT_EQ(ms.DateToStr(dt, false), "01.02.2025 00:00:00");
    EXPECT_EQ(ms.DateToStr(dt, true), "01.02.2025 09:05:07");
    EXPECT_EQ(fb.DateToStr(dt, false), "01.02.2025");
    EXPECT_EQ(fb.DateToStr(dt, true), "01.02.2025 09:05:07");
    EXPECT_EQ(lite.DateToStr(dt, true), "2025-02-01 09:05:07");

    EXPECT_EQ(ms.NowString(), "GETDATE()");
    EXPECT_EQ(fb.NowText(), "current_timestamp");
    // SQLite has no word here. NowText gives it the current time as a quoted literal, which is why
    // the next check compares a pattern and not a value.
    EXPECT_EQ(lite.NowString(), "");
    EXPECT_TRUE(QRegularExpression("^'\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d'$").match(lite.NowText()).hasMatch());

    TBaseTable base;
    EXPECT_THROW(base.FullTableName(), vz::AbstractError);
    EXPECT_THROW(base.CreateTableText(), vz::AbstractError);
    EXPECT_THROW(base.DropTableText(), vz::AbstractError);
    EXPECT_THROW(base.LimitedSelect("select 1", 1), vz::AbstractError);
    // An empty column list may render nothing at all, so a column is added to make the base reach
    // the dialect parts it lacks.
    base.FieldList().AddField("A", ftInteger, fkData, 0, 0, "", true, true);
    EXPECT_THROW(base.CreateTableSQL(true), vz::AbstractError);
}

TEST(TableModel, DialectWords)
{
    TMSSQLTable ms;
    TFireBirdTable fb;
    TSQLiteTable lite;
    TBaseTable base;
    // The base answers these small words itself, although the calls that build whole statements
    // throw on it.
    EXPECT_EQ(base.FServerType, ssNone);
    EXPECT_EQ(base.VarCharString(), "VARCHAR");
    EXPECT_EQ(base.ConcatStr(), "+");
    EXPECT_FALSE(base.PrimaryKeyNeed());

    EXPECT_EQ(ms.FServerType, ssMSSQL);
    EXPECT_EQ(ms.NString(), "N");
    EXPECT_EQ(ms.VarCharString(), "NVARCHAR");
    // The %s is left in place for the caller to fill in with the column name.
    EXPECT_EQ(ms.NewAutoIncStrFmt(), "Select IsNull(Max(%s), 1) + 1");
    EXPECT_EQ(ms.CollateString(), "COLLATE DATABASE_DEFAULT");
    EXPECT_EQ(ms.AutoIncString(), "IDENTITY(1, 1)");
    EXPECT_EQ(ms.TextString(), "NTEXT");
    EXPECT_EQ(ms.PictureString(), "IMAGE");
    // On by default, so that the day-first dates in the texts are read correctly.
    EXPECT_TRUE(ms.FInsertDateFormat);

    EXPECT_EQ(fb.FServerType, ssFirebird);
    EXPECT_EQ(fb.NString(), "");
    EXPECT_EQ(fb.DateTimeStr(), "TIMESTAMP");
    EXPECT_EQ(fb.ConcatStr(), "||");
    EXPECT_EQ(fb.PictureString(), "BLOB SUB_TYPE BINARY SEGMENT SIZE 5");
    EXPECT_EQ(fb.CollateString(), "CHARACTER SET WIN1254 COLLATE PXW_TURK");
    EXPECT_EQ(fb.AutoIncString(), "");
    EXPECT_EQ(fb.TextString(), "BLOB SUB_TYPE TEXT SEGMENT SIZE 5");
    EXPECT_EQ(fb.DecimalText(), "DECIMAL");
    EXPECT_EQ(fb.BooleanStr(), "SMALLINT");
    // Firebird needs the key words written separately. SQLite answers false below because its
    // auto-increment text already contains PRIMARY KEY.
    EXPECT_TRUE(fb.PrimaryKeyNeed());
    EXPECT_FALSE(fb.TempTable());
    EXPECT_FALSE(fb.EditAutoIncField());

    EXPECT_EQ(lite.FServerType, ssSQLite);
    EXPECT_EQ(lite.AutoIncString(), "PRIMARY KEY AUTOINCREMENT");
    EXPECT_EQ(lite.TextString(), "TEXT");
    EXPECT_EQ(lite.CollateString(), "");
    EXPECT_FALSE(lite.PrimaryKeyNeed());
    EXPECT_EQ(lite.LikeString(), "LIKE");
}

TEST(TableModel, FieldValuesAsSqlLiterals)
{
    TMSSQLTable ms;
    TSQLiteTable lite;
    // Wraps a value in a field of the same type, since the conversion is chosen by the field's
    // type.
    auto field = [](const QVariant& v) {
        QSqlField f("F", v.metaType());
        f.setValue(v);
        return f;
    };
    EXPECT_EQ(ms.FieldToString(field(QString("O'Brien"))), "'O''Brien'");
    EXPECT_EQ(ms.FieldToString(field(42)), "42");
    // Above the 32-bit range, so the value must not pass through a plain int.
    EXPECT_EQ(ms.FieldToString(field(5000000000LL)), "5000000000");
    EXPECT_EQ(ms.FieldToString(field(true)), "1");
    // Rounded to 4 decimals here, while the INSERT and UPDATE texts above write 8.
    EXPECT_EQ(ms.FieldToString(field(1.23456)), "1.2346");
    EXPECT_EQ(ms.FieldToString(field(QDate(2024, 3, 5))), "'05.03.2024'");
    EXPECT_EQ(lite.FieldToString(field(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)))), "'2024-03-05 09:05:07'");
    // Binary data has no literal form, and the result is empty text and not NULL. A caller that
    // puts it into a statement has to expect that.
    EXPECT_EQ(ms.FieldToString(field(QByteArray("x"))), "");
    EXPECT_EQ(ms.FieldToString(QSqlField()), "");

    // A typed field without a value counts as false.
    EXPECT_EQ(ms.BoolToStr(field(QVariant(QMetaType(QMetaType::Int)))), "0");
    for (const char* yes : { "1", "True", "t" })
        EXPECT_EQ(ms.BoolToStr(field(QString(yes))), "1") << yes;
    // Text that is not one of the known true words gives 0.
    for (const char* no : { "0", "False", "x" })
        EXPECT_EQ(ms.BoolToStr(field(QString(no))), "0") << no;
    // The SQLite dialect hands the text through without turning it into 1 or 0.
    EXPECT_EQ(lite.BoolToStr(field(QString("True"))), "True");
    // The value decides, not only the type: 1 passes as a flag and 2 does not.
    EXPECT_TRUE(ms.IsBool(field(1)));
    EXPECT_FALSE(ms.IsBool(field(2)));
    for (const char* no : { "0", "False", "f", "" })
        EXPECT_EQ(ms.BoolValueToStr(no), "0") << no;
    // The rule is the reverse of BoolToStr: anything outside the known false words is true, so "x"
    // gives 1 here and 0 there.
    for (const char* yes : { "1", "True", "x" })
        EXPECT_EQ(ms.BoolValueToStr(yes), "1") << yes;
}

TEST(TableModel, ColumnListAndCopyFromADataset)
{
    TBaseFieldList list;
    list.AddField("A", ftInteger, fkData, 0, 0, "", true, true);
    list.AddField("a", ftWideString, fkData, 5, 0, "", true, true);
    list.AddField("B", ftInteger, fkData, 0, 0, "", true, true);
    // Names may repeat regardless of letter case, and the lookup returns the one added last.
    EXPECT_EQ(list.FieldByName("A")->fType, ftWideString);
    EXPECT_EQ(list.FieldByName("yok"), nullptr);
    // Removes just that last match, so the integer column A is left at index 0.
    list.DeleteField("A");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->fType, ftInteger);
    list.DeleteField("yok");
    // Deleting an unknown name changes nothing and raises no error.
    EXPECT_EQ(list.Count(), 2);
    list.Reset();
    EXPECT_EQ(list.Count(), 0);

    QSqlRecord ds;
    QSqlField id("ID", QMetaType(QMetaType::Int));
    // The driver's mark for a generated value is what lets CopyFrom recognise the key column.
    id.setAutoValue(true);
    id.setLength(4);
    ds.append(id);
    QSqlField ad("AD", QMetaType(QMetaType::QString));
    ad.setLength(32);
    ds.append(ad);
    ds.append(QSqlField("TUTAR", QMetaType(QMetaType::Double)));
    ds.append(QSqlField("TARIH", QMetaType(QMetaType::QDateTime)));

    TFireBirdTable fb;
    // An old column that has to be gone after the copy: the count below is 4, not 5.
    fb.FieldList().AddField("ESKI", ftInteger, fkData, 0, 0, "", true, true);
    fb.CopyFrom(ds);
    ASSERT_EQ(fb.FieldList().Count(), 4);
    const TBaseField& key = *fb.FieldList()[0];
    EXPECT_EQ(key.fType, ftAutoInc);
    EXPECT_EQ(key.fSize, 4);
    // The generated key is kept out of both statements, so that the database numbers the rows.
    EXPECT_FALSE(key.fVisibleInInsert);
    EXPECT_FALSE(key.fVisibleInUpdate);
    EXPECT_EQ(fb.FieldList()[1]->fType, ftWideString);
    EXPECT_EQ(fb.FieldList()[1]->fSize, 32);
    // The record gives no decimals for TUTAR, and the copy uses 4 for a floating value and 0 for
    // the date.
    EXPECT_EQ(fb.FieldList()[2]->fDecimal, 4);
    EXPECT_EQ(fb.FieldList()[3]->fDecimal, 0);
    EXPECT_EQ(fb.FieldList()[3]->fType, ftDateTime);

    TMSSQLTable ms;
    // Has to be set before CopyFrom, which decides the type and visibility of the key. The key
    // then comes in as a plain integer that INSERT writes.
    ms.SetEditAutoIncField(true);
    ms.CopyFrom(ds);
    EXPECT_EQ(ms.FieldList()[0]->fType, ftInteger);
    EXPECT_TRUE(ms.FieldList()[0]->fVisibleInInsert);
}

TEST(TableModel, SavesItsTextAsUtf8)
{
    TempFolder folder;
    TFireBirdTable fb;
    fb.Add("-- Şişe");
    fb.Add("SELECT 1");
    fb.SaveToFile(folder.file("a.sql"));
    // Each line is saved with its own CRLF, the last one included.
    EXPECT_EQ(QString::fromUtf8(folder.read("a.sql")), "-- Şişe\r\nSELECT 1\r\n");
    // A missing folder is reported as an error and is not created.
    EXPECT_THROW(fb.SaveToFile(folder.file("yok/a.sql")), vz::Error);
}

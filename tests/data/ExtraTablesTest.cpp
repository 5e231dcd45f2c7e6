/*
 * Checks how the declared extra tables become column definitions, upgrade lines and whole upkeep
 * runs on SQL Server and Firebird. The first tests compare single texts per dialect. The SQL
 * Server runs then go to a RecordingLink, which is told beforehand which tables, columns and
 * values exist and which statement fails, and whose log shows the order of the work. The Firebird
 * tests run the same engine calls on a real file and read the result back from the system tables.
 * In both, tables are dealt with first and indexes last, in a step of their own that is undone as
 * a whole when it fails.
 */
#include "CatalogueSupport.h"

#include "data/TablolarDatabase.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "support/FirebirdDb.h"
#include "support/QtPrint.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

#include <gtest/gtest.h>

using catalogue::BuildColumnDefinition;
using catalogue::ExistingColumn;
using catalogue::ExistingColumns;

namespace {

// Builds a declared column by hand. The defaults leave size, decimals and default text unset,
// which suits kinds such as ftInteger that take none of them.
TBaseField field(const char* name, TFieldType type, int size = 0, int decimals = 0, const QString& def = QString())
{
    TBaseField f;
    f.fName = QString::fromLatin1(name);
    f.fType = type;
    f.fSize = size;
    f.fDecimal = decimals;
    f.fDefValue = def;
    return f;
}

// Gives the first column of the first row, or a null QVariant when there is no row. The callers'
// toInt() turns that null into 0, so a missing column or table shows up as 0 rather than as an
// error.
QVariant fbValue(db::Connection& conn, const QString& sql)
{
    db::Query q(&conn);
    q.Open(sql);
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

// The column's own row holds just the name of its field definition in FIELD_SOURCE, so the length
// is fetched through a join to RDB$FIELDS. It counts characters, not bytes. Table and column must
// be given in capitals, as the engine stores unquoted names.
int fbCharLength(db::Connection& conn, const QString& table, const QString& column)
{
    return fbValue(conn,
        QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                       "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = '%1' AND "
                       "RF.RDB$FIELD_NAME = '%2'")
            .arg(table, column))
        .toInt();
}

// Leaves out the indexes whose names start with RDB$, which the engine makes itself for primary
// keys. What remains is comparable with the number of declared indexes.
int fbIndexCount(db::Connection& conn)
{
    return fbValue(conn,
        QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 AND RDB$INDEX_NAME NOT STARTING "
                       "WITH 'RDB$'"))
        .toInt();
}

} // namespace

// ---- Column definitions -------------------------------------------------------------------------------

TEST(ExtraTables, ColumnKindsDeclarePerDialect)
{
    TMSSQLTable ms;
    TFireBirdTable fb;
    TSQLiteTable lite;
    struct Case
    {
        // One declared column is run through three dialects; an empty expected text means that the
        // builder must give no definition.
        TBaseField f;
        const char* mssql; // ADD, identity and default on
        const char* firebird; // ADD on Firebird: neither identity nor default
        const char* sqlite; // the local catalogue's style: no collation, ";" alone
    };
    // The declared size does not always reach the text: TUTAR has size 4 and 4 decimals and
    // becomes DECIMAL(18, 4), so the 4 that counts is the decimals. A text default is quoted with
    // inner quotes doubled, a'b becoming 'a''b', while GETDATE() on a moment column goes in
    // unquoted. A kind with no mapping, ftVariant, gives an empty text.
    const Case cases[] = {
        { field("KOD", ftWideString, 64), "KOD NVARCHAR(64)  COLLATE DATABASE_DEFAULT;\r\n", "KOD VARCHAR(64) ;\r\n",
            "KOD VARCHAR(64) ;" },
        { field("ADI", ftString, 16, 0, "a'b"), "ADI NVARCHAR(16)  COLLATE DATABASE_DEFAULT DEFAULT 'a''b';\r\n",
            "ADI VARCHAR(16) ;\r\n", "ADI VARCHAR(16)  DEFAULT 'a''b';" },
        { field("ADET", ftInteger), "ADET INTEGER;\r\n", "ADET INTEGER;\r\n", "ADET INTEGER;" },
        { field("ONAY", ftBoolean), "ONAY SMALLINT;\r\n", "ONAY SMALLINT;\r\n", "ONAY SMALLINT;" },
        { field("TUTAR", ftFloat, 4, 4), "TUTAR DECIMAL(18, 4);\r\n", "TUTAR DECIMAL(18, 4);\r\n",
            "TUTAR DECIMAL(18, 4);" },
        { field("TARIH", ftDateTime, 8, 0, "GETDATE()"), "TARIH DATETIME  DEFAULT GETDATE();\r\n",
            "TARIH TIMESTAMP ;\r\n", "TARIH DATETIME  DEFAULT GETDATE();" },
        { field("ID", ftAutoInc), "ID INTEGER NOT NULL IDENTITY(1, 1);\r\n", "ID INTEGER ;\r\n",
            "ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT;" },
        { field("RESIM", ftBlob), "RESIM IMAGE;\r\n", "RESIM BLOB SUB_TYPE BINARY SEGMENT SIZE 5;\r\n", "RESIM BLOB;" },
        { field("NOT", ftWideMemo), "NOT NTEXT COLLATE DATABASE_DEFAULT;\r\n",
            "NOT BLOB SUB_TYPE TEXT SEGMENT SIZE 5;\r\n", "NOT TEXT;" },
        { field("X", ftVariant), "", "", "" },
    };
    // The first value turns the collation words off, the second replaces the default line ending,
    // so the SQLite texts end in ";" without a line break.
    const catalogue::DefinitionStyle localStyle { false, QStringLiteral(";") };
    for (const Case& c : cases) {
        TBaseField f = c.f;
        SCOPED_TRACE(f.fName.toStdString());
        // The last two arguments switch identity and default on. Firebird gets both off below,
        // which is why its ID is a plain INTEGER and its TARIH has no default.
        EXPECT_EQ(BuildColumnDefinition(f.fName, &f, ssMSSQL, ms, true, true), QString::fromUtf8(c.mssql));
        EXPECT_EQ(BuildColumnDefinition(f.fName, &f, ssFirebird, fb, false, false), QString::fromUtf8(c.firebird));
        EXPECT_EQ(
            BuildColumnDefinition(f.fName, &f, ssSQLite, lite, true, true, localStyle), QString::fromUtf8(c.sqlite));
    }
    // A calculated field has no column in the database, so it must give an empty text although its
    // type, ftInteger, is one the builder knows.
    TBaseField calculated = field("HESAP", ftInteger);
    calculated.fKind = fkCalculated;
    EXPECT_TRUE(BuildColumnDefinition("HESAP", &calculated, ssMSSQL, ms, true, true).isEmpty());
    // A null field is accepted and answered with an empty text.
    EXPECT_TRUE(BuildColumnDefinition("YOK", nullptr, ssMSSQL, ms, true, true).isEmpty());
}

// ---- The structure check's lines ----------------------------------------------------------------------

TEST(ExtraTables, StructureCheckAddsWidensAndNeverNarrows)
{
    struct Case
    {
        const char* what;
        TBaseField declared;
        // Without a value the column is missing from the table and an ADD line is expected; with
        // one, its type, size and decimals decide between an ALTER COLUMN line and none.
        std::optional<ExistingColumn> existing;
        const char* mssql; // the line, or "" for none
        const char* firebird;
    };
    // Text of 64 over 32 is widened, over 64 or 128 it is left alone; 4 decimals over 2 are
    // raised, over 6 they are kept. Across kinds, just small to full integer and date to moment
    // give a line, as the other mixes listed here could lose data or already fit. The
    // moment-over-date line carries no default, unlike the one that adds the column.
    const Case cases[] = {
        { "missing text", field("KOD", ftWideString, 64), std::nullopt,
            " ALTER TABLE T ADD KOD NVARCHAR(64)  COLLATE DATABASE_DEFAULT;\r\n",
            " ALTER TABLE T ADD KOD VARCHAR(64) ;\r\n" },
        { "missing moment", field("TARIH", ftDateTime, 8, 0, "GETDATE()"), std::nullopt,
            " ALTER TABLE T ADD TARIH DATETIME  DEFAULT GETDATE();\r\n", " ALTER TABLE T ADD TARIH TIMESTAMP ;\r\n" },
        { "missing key", field("ID", ftAutoInc), std::nullopt,
            " ALTER TABLE T ADD ID INTEGER NOT NULL IDENTITY(1, 1);\r\n", " ALTER TABLE T ADD ID INTEGER ;\r\n" },
        { "narrower text", field("KOD", ftWideString, 64), ExistingColumn { ftWideString, 32, 0 },
            " ALTER TABLE T ALTER COLUMN KOD NVARCHAR(64)  COLLATE DATABASE_DEFAULT;\r\n",
            " ALTER TABLE T ALTER COLUMN KOD TYPE  VARCHAR(64) ;\r\n" },
        { "same text", field("KOD", ftWideString, 64), ExistingColumn { ftWideString, 64, 0 }, "", "" },
        { "wider text", field("KOD", ftWideString, 64), ExistingColumn { ftWideString, 128, 0 }, "", "" },
        { "plain text declared, wider kept", field("KOD", ftString, 64), ExistingColumn { ftString, 80, 0 }, "", "" },
        { "text over a memo", field("KOD", ftWideString, 64), ExistingColumn { ftWideMemo, 0, 0 }, "", "" },
        { "key as integer", field("ID", ftAutoInc), ExistingColumn { ftInteger, 0, 0 }, "", "" },
        { "integer over small", field("ADET", ftInteger), ExistingColumn { ftSmallint, 0, 0 },
            " ALTER TABLE T ALTER COLUMN ADET INTEGER;\r\n", " ALTER TABLE T ALTER COLUMN ADET TYPE  INTEGER;\r\n" },
        { "integer over decimal", field("ADET", ftInteger), ExistingColumn { ftFloat, 0, 2 }, "", "" },
        { "fewer decimals", field("TUTAR", ftFloat, 4, 4), ExistingColumn { ftFloat, 0, 2 },
            " ALTER TABLE T ALTER COLUMN TUTAR DECIMAL(18, 4);\r\n",
            " ALTER TABLE T ALTER COLUMN TUTAR TYPE  DECIMAL(18, 4);\r\n" },
        { "more decimals", field("TUTAR", ftFloat, 4, 4), ExistingColumn { ftFloat, 0, 6 }, "", "" },
        { "decimal over text", field("TUTAR", ftFloat, 4, 4), ExistingColumn { ftWideString, 20, 0 }, "", "" },
        { "moment over date", field("TARIH", ftDateTime, 8, 0, "GETDATE()"), ExistingColumn { ftDate, 0, 0 },
            " ALTER TABLE T ALTER COLUMN TARIH DATETIME ;\r\n",
            " ALTER TABLE T ALTER COLUMN TARIH TYPE  TIMESTAMP ;\r\n" },
        { "date over moment", field("GUN", ftDate, 4, 0, "GETDATE()"), ExistingColumn { ftDateTime, 0, 0 }, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool firebird : { false, true }) {
            // Builder and engine must be of the same dialect: one supplies the type names, the
            // other the form of the ALTER line, such as the extra TYPE on Firebird.
            std::unique_ptr<TBaseTable> table;
            std::unique_ptr<extra::TTablolarDatabase> engine;
            if (firebird) {
                table = std::make_unique<TFireBirdTable>();
                engine = std::make_unique<extra::TFireBirdTables>();
            } else {
                table = std::make_unique<TMSSQLTable>();
                engine = std::make_unique<extra::TMSSQLTables>();
            }
            const TBaseField& d = c.declared;
            table->FieldList().AddField(d.fName, d.fType, fkData, d.fSize, d.fDecimal, d.fDefValue, true, true);
            // The table always holds a column that is not declared. It must give no line, so
            // columns the program does not know are left as they are.
            ExistingColumns existing { { QStringLiteral("YOK"), ExistingColumn { ftInteger, 0, 0 } } };
            if (c.existing)
                existing.insert(d.fName, *c.existing);
            const QStringList lines = engine->structureLines(*table, QStringLiteral("T"), existing);
            const QString expected = QString::fromUtf8(firebird ? c.firebird : c.mssql);
            // The whole list is compared, so a second line for the same column would fail as well
            // as a wrong one.
            EXPECT_EQ(lines, expected.isEmpty() ? QStringList() : QStringList { expected }) << firebird;
        }
    }
}

// ---- SQL Server as recorded text ----------------------------------------------------------------------

TEST(ExtraTables, SqlServerCheckWithPrefixCreatesCompletesAndRebuildsIndexes)
{
    RecordingLink link;
    const QString prefix = QStringLiteral("LG_001_");
    // Every table exists but TBLGUNSONU; the staff table is the back office's own, with two columns.
    for (const catalogue::TableDef& t : extra::TTablolarDatabase::TableList()) {
        const QString name = prefix + QString::fromLatin1(t.name);
        if (QLatin1String(t.name) == QLatin1String("TBLGUNSONU"))
            continue;
        // The names are listed in lower case while the declarations are in capitals: a lookup that
        // minds case would try to create tables that exist.
        link.tables << name.toLower();
        ExistingColumns cols;
        if (QLatin1String(t.name) == QLatin1String("TBLPERSONEL")) {
            // ID and ADI fit their declarations and need no line. PASSWORD is set to 16 against
            // the declared 32, so the run must widen it as well as add the absent columns.
            cols.insert("ID", { ftInteger, 0, 0 });
            cols.insert("ADI", { ftWideString, 50, 0 });
            cols.insert("PASSWORD", { ftWideString, 16, 0 });
        } else {
            // The columns are given as a server reports them: an identity column reads back as an
            // integer and a date as a moment. Both count as fitting, so these tables must cause no
            // ALTER TABLE.
            for (const catalogue::ColumnDef& c : t.columns)
                cols.insert(QString::fromLatin1(c.name),
                    { c.type == ftAutoInc      ? ftInteger
                            : c.type == ftDate ? ftDateTime
                                               : c.type,
                        c.size, c.decimals });
        }
        link.existing.insert(name, cols);
    }
    // The answer is looked up by the exact text of the query, double space included.
    link.values.insert("Select Distinct(SCHEMA_NAME(1))  AS SCHEMANAME From master.dbo.sysobjects", "dbo");

    extra::TMSSQLTables tables;
    TMSSQLTable builder;
    QStringList messages;
    tables.OnMessage = [&](catalogue::Engine*, const QString& m) { messages << m; };
    tables.FDBName = QStringLiteral("VESKORA");
    tables.FTablePrefix = prefix;
    // The schema name has to be read before the check, which puts it into the table listing. This
    // query is also the log's first entry, so the listing is expected at index 1.
    tables.ReadSchemaName(link);
    EXPECT_EQ(tables.FSchemaName, QStringLiteral("dbo"));
    tables.CheckTables(link, builder);

    EXPECT_EQ(link.log.at(1), QStringLiteral("tables of VESKORA.dbo"));
    EXPECT_EQ(link.starting("Create Table").join('|').toStdString(),
        "Create Table LG_001_TBLGUNSONU(\r\nID INTEGER NOT NULL IDENTITY(1, 1),\r\n\r\nTARIH DATETIME  DEFAULT "
        "GETDATE(), Primary Key (ID)) On [PRIMARY]\r\n\r\n");
    // The absent table is not read; the others are, once each.
    EXPECT_EQ(link.starting("Select  TOP 1 * from").size(), 50);
    EXPECT_FALSE(link.log.contains("Select  TOP 1 * from LG_001_TBLGUNSONU"));
    EXPECT_EQ(link.starting(" ALTER TABLE").size(), 0); // the script runs statement by statement
    // The lines follow the order of the declaration, not adds first and changes after: the
    // widening of PASSWORD stands between the added KULLANICIADI and KASAKARTNO.
    EXPECT_EQ(link.starting("ALTER TABLE").join('|').toStdString(),
        (QStringList { "ALTER TABLE LG_001_TBLPERSONEL ADD SUBEID INTEGER",
            "ALTER TABLE LG_001_TBLPERSONEL ADD KULLANICIADI NVARCHAR(32)  COLLATE DATABASE_DEFAULT",
            "ALTER TABLE LG_001_TBLPERSONEL ALTER COLUMN PASSWORD NVARCHAR(32)  COLLATE DATABASE_DEFAULT",
            "ALTER TABLE LG_001_TBLPERSONEL ADD KASAKARTNO INTEGER", "ALTER TABLE LG_001_TBLPERSONEL ADD DEPO INTEGER",
            "ALTER TABLE LG_001_TBLPERSONEL ADD DEPOKARTNO INTEGER", "ALTER TABLE LG_001_TBLPERSONEL ADD YETKI INTEGER",
            "ALTER TABLE LG_001_TBLPERSONEL ADD PERSONELID INTEGER",
            "ALTER TABLE LG_001_TBLPERSONEL ADD CARIOZELKODFILTRE NVARCHAR(64)  COLLATE DATABASE_DEFAULT" }
                .join('|')
                .toStdString()));

    // Indexes only after every table, in one transaction: drops under the bare names, creations prefixed.
    const int begin = link.log.indexOf("begin");
    ASSERT_GT(begin, link.log.lastIndexOf(QRegularExpression("^(Select TOP 1|ALTER TABLE|Create Table).*")));
    EXPECT_EQ(link.log.at(begin + 1), "Drop Index TBLARACYUKLEMEDETAY_EXTERNALIDY ON LG_001_TBLARACYUKLEMEDETAY");
    EXPECT_EQ(link.log.at(begin + 4), "Drop Index IXTBLVZCARIESLESME_SOURCEREF  ON LG_001_TBLVZCARIESLESME");
    // Unlike the two drops above, this index is dropped under its prefixed name, the same one its
    // creation uses.
    EXPECT_TRUE(link.log.contains("Drop Index LG_001_TBLVZPERSONELIADE_PERSONEL  ON LG_001_TBLVZPERSONELIADE"));
    EXPECT_TRUE(link.log.contains(
        "Create Index LG_001_TBLVZPERSONELIADE_PERSONEL  ON LG_001_TBLVZPERSONELIADE(TARIH, PERSONEL)"));
    EXPECT_EQ(link.starting("Create Index").size(), 11);
    EXPECT_EQ(link.log.last(), "commit");

    EXPECT_EQ(messages.first(), QStringLiteral("Eksik Tablolar Kontrol Ediliyor..."));
    EXPECT_TRUE(messages.contains("TBLPERSONEL Tablosu Kontrol Ediliyor..."));
    EXPECT_TRUE(messages.contains("LG_001_TBLTALEPDETAY Tablosu İçin TBLTALEPDETAY_BASLIKIDY Siliniyor..."));
    EXPECT_TRUE(messages.contains(
        "LG_001_TBLTALEPDETAY Tablosu İçin LG_001_TBLTALEPDETAY_BASLIKIDY İndexi Kontrol Ediliyor..."));
    // The list of existing table names is held for the length of a run and must be gone after it,
    // or the next run would work from old names.
    EXPECT_FALSE(tables.FTableNames);
}

TEST(ExtraTables, SqlServerFailuresLeaveTheIndexesAsTheyWere)
{
    {
        // A table that cannot be read ends the run before any index is touched.
        RecordingLink link;
        // One existing table whose columns cannot be read is enough to stop the run, since without
        // them it cannot tell what is missing.
        link.tables << "TBLBARKODRESERVE";
        link.failOn = QStringLiteral("Select  TOP 1 * from TBLBARKODRESERVE");
        extra::TMSSQLTables tables;
        TMSSQLTable builder;
        EXPECT_THROW(tables.CheckTables(link, builder), vz::Error);
        EXPECT_TRUE(link.starting("Drop Index").isEmpty());
        EXPECT_FALSE(link.log.contains("begin"));
        // The name list is let go on the way out of a failed run too.
        EXPECT_FALSE(tables.FTableNames);
    }
    {
        // An index that cannot be created undoes the whole index step and reaches the caller.
        RecordingLink link;
        // The link knows no tables, so the run creates them all and meets its first failure inside
        // the index transaction.
        link.failOn = QStringLiteral("Create Index TBLEFATURALOG_INDEXG");
        extra::TMSSQLTables tables;
        TMSSQLTable builder;
        EXPECT_THROW(tables.CheckTables(link, builder), vz::Error);
        EXPECT_EQ(link.log.last(), "rollback");
        EXPECT_FALSE(link.log.contains("commit"));
    }
    {
        // A failing drop and a failing upgrade line are not errors.
        RecordingLink link;
        // The table exists but no columns are given for it, so both ID and TARIH count as missing.
        // The line for ID fails, and the one for TARIH must still be sent.
        link.tables << "TBLGUNSONU";
        link.failOn = QStringLiteral("ALTER TABLE TBLGUNSONU ADD ID");
        extra::TMSSQLTables tables;
        TMSSQLTable builder;
        EXPECT_NO_THROW(tables.CheckTables(link, builder));
        EXPECT_TRUE(link.log.contains("ALTER TABLE TBLGUNSONU ADD TARIH DATETIME  DEFAULT GETDATE()"));
        EXPECT_EQ(link.log.last(), "commit");
    }
}

TEST(ExtraTables, SqlServerCreateRunMakesEveryTableThenTheIndexes)
{
    RecordingLink link;
    extra::TMSSQLTables tables;
    TMSSQLTable builder;
    // This call creates without asking what exists, so the first log entry is already a Create
    // Table. With 51 tables at entries 0 to 50, the index transaction begins at entry 51.
    tables.CreateTables(link, builder);
    EXPECT_EQ(link.starting("Create Table").size(), 51);
    EXPECT_TRUE(link.log.first().startsWith("Create Table TBLARACYUKLEMEBASLIK("));
    EXPECT_EQ(link.log.at(51), "begin");
    EXPECT_EQ(link.starting("Create Index").size(), 11);
    EXPECT_EQ(link.log.last(), "commit");

    // A table that is already there stops the run at once, before any index work.
    RecordingLink again;
    // The link logs a statement before it fails it, so a log of one entry means that nothing was
    // sent after the first creation.
    again.failOn = QStringLiteral("Create Table TBLARACYUKLEMEBASLIK");
    EXPECT_THROW(tables.CreateTables(again, builder), vz::Error);
    EXPECT_EQ(again.log.size(), 1);
}

TEST(ExtraTables, NamesThatReachTheTextAreChecked)
{
    extra::TMSSQLTables tables;
    TMSSQLTable builder;
    RecordingLink link;
    // The prefix becomes part of statements where it cannot be passed as a parameter. It is
    // therefore checked before the first one, and the log must stay empty after both calls.
    tables.FTablePrefix = QStringLiteral("LG_1; DROP TABLE X;--");
    EXPECT_THROW(tables.CheckTables(link, builder), vz::Error);
    EXPECT_THROW(tables.CreateTables(link, builder), vz::Error);
    EXPECT_TRUE(link.log.isEmpty());

    // The server's own answer is checked like any other name, because it too is put into later
    // statements.
    link.values.insert("Select Distinct(SCHEMA_NAME(1))  AS SCHEMANAME From master.dbo.sysobjects", "dbo]; x");
    EXPECT_THROW(tables.ReadSchemaName(link), vz::Error);
    EXPECT_THROW(tables.CreateDatabase(link, "A B"), vz::Error);

    // The first database the server lists is never dropped.
    link.catalogs = QStringList { "master", "VESKORA" };
    link.log.clear();
    tables.DropDatabase(link, "master");
    tables.DropDatabase(link, "VESKORA");
    // Both calls return without an error; the log shows that the one for "master", first in the
    // list, sent nothing.
    EXPECT_EQ(link.log, QStringList { "DROP DATABASE VESKORA" });
}

// ---- Firebird, for real -------------------------------------------------------------------------------

TEST(ExtraTables, FirebirdEmptyFileGetsEveryTableIndexAndGenerator)
{
    FirebirdDb db;
    auto link = catalogue::linkOn(db.conn());
    extra::TFireBirdTables tables;
    TFireBirdTable builder;
    tables.CheckTables(*link, builder);
    // Generators come after the tables, as they number the ID columns that the table step has just
    // made.
    tables.CreateGenerators(*link);

    const QStringList names = db.conn().GetTableNames(false);
    for (const catalogue::TableDef& t : extra::TTablolarDatabase::TableList())
        EXPECT_TRUE(names.contains(QString::fromLatin1(t.name), Qt::CaseInsensitive)) << t.name;
    EXPECT_EQ(fbIndexCount(db.conn()), 11);

    // Rows that leave ID out take it from the generator, also after a second run.
    db.conn().ExecSQL("INSERT INTO TBLVZONLINEDATA (MODUL, TUTAR) VALUES (1, 12.5)");
    // The second run meets tables, indexes and generators that are all there. It must neither fail
    // on them nor set a generator back, which would hand out 1 again and clash with the existing
    // row.
    tables.CheckTables(*link, builder);
    tables.CreateGenerators(*link);
    db.conn().ExecSQL("INSERT INTO TBLVZONLINEDATA (MODUL, TUTAR) VALUES (2, 1)");
    EXPECT_EQ(fbValue(db.conn(), "SELECT LIST(ID, ',') FROM TBLVZONLINEDATA").toString(), "1,2");
    EXPECT_EQ(fbIndexCount(db.conn()), 11);
    EXPECT_EQ(fbCharLength(db.conn(), "TBLEFATURACARI", "GIRISKODU"), 255);
}

TEST(ExtraTables, FirebirdCompletesAnOlderStaffTableAndKeepsItsRows)
{
    FirebirdDb db;
    db.conn().ExecSQL("CREATE TABLE TBLPERSONEL (ID INTEGER NOT NULL PRIMARY KEY, ADI VARCHAR(40), KULLANICIADI "
                      "VARCHAR(16), PASSWORD VARCHAR(64), YETKI SMALLINT)");
    // The stored password has 40 characters, more than the declared 32 but within the file's 64,
    // so narrowing the column would fail or lose part of it. The letter ş checks that the text
    // survives the changes.
    db.conn().ExecSQL("INSERT INTO TBLPERSONEL (ID, ADI, KULLANICIADI, PASSWORD, YETKI) VALUES (7, 'Ayşe', 'ayse', "
                      "'0123456789012345678901234567890123456789', 3)");
    auto link = catalogue::linkOn(db.conn());
    extra::TFireBirdTables tables;
    TFireBirdTable builder;
    tables.CheckTables(*link, builder);

    db::Query q(&db.conn());
    q.Open("SELECT * FROM TBLPERSONEL");
    // Columns already in the file keep their places and the added ones follow in declared order,
    // so SUBEID comes after YETKI here.
    EXPECT_EQ(q.FieldNames(),
        (QStringList { "ID", "ADI", "KULLANICIADI", "PASSWORD", "YETKI", "SUBEID", "KASAKARTNO", "DEPO", "DEPOKARTNO",
            "PERSONELID", "CARIOZELKODFILTRE" }));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("ADI").AsString(), QStringLiteral("Ayşe"));
    EXPECT_EQ(q.FieldByName("PASSWORD").AsString().size(), 40);
    EXPECT_EQ(q.FieldByName("YETKI").AsInteger(), 3);
    EXPECT_EQ(fbCharLength(db.conn(), "TBLPERSONEL", "KULLANICIADI"), 32); // widened
    EXPECT_EQ(fbCharLength(db.conn(), "TBLPERSONEL", "PASSWORD"), 64); // never narrowed
    // Reads the engine's type code for the column, which was made as SMALLINT and is declared as
    // an integer.
    EXPECT_EQ(fbValue(db.conn(),
                  "SELECT F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                  "RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = 'TBLPERSONEL' AND RF.RDB$FIELD_NAME = 'YETKI'")
                  .toInt(),
        8); // SMALLINT became INTEGER
}

TEST(ExtraTables, FirebirdFailingIndexLeavesTheOthersInPlace)
{
    FirebirdDb db;
    auto link = catalogue::linkOn(db.conn());
    extra::TFireBirdTables tables;
    TFireBirdTable builder;
    tables.CheckTables(*link, builder);
    ASSERT_EQ(fbIndexCount(db.conn()), 11);

    // An early index's column becomes a blob, which no index can take: the run fails half way through
    // the indexes, and every other index is still there afterwards.
    db.conn().ExecSQL("DROP INDEX TBLEFATURALOG_INDEXG");
    db.conn().ExecSQL("ALTER TABLE TBLEFATURALOG DROP MODULID");
    db.conn().ExecSQL("ALTER TABLE TBLEFATURALOG ADD MODULID BLOB SUB_TYPE TEXT");
    EXPECT_THROW(tables.CheckTables(*link, builder), vz::Error);
    // Of the 11 indexes, the one dropped by hand above could not be made again; the other 10 must
    // have survived the failed run.
    EXPECT_EQ(fbIndexCount(db.conn()), 10);
    EXPECT_EQ(
        fbValue(db.conn(), "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'TBLTALEPDETAY_BASLIKIDY'").toInt(),
        1);
}

TEST(ExtraTables, FirebirdDropsOnlyTheConfiguredFile)
{
    FirebirdDb db;
    // The file lies in the same folder as the database, so being next to it must not be enough to
    // get it deleted.
    const QString other = db.folder().write("BASKA.FDB", "not a database");
    auto link = catalogue::linkOn(db.conn());
    extra::TFireBirdTables tables;
    EXPECT_THROW(tables.DropDatabase(*link, other), vz::Error);
    // This path climbs out of the folder and back in, so it names the folder itself, which must be
    // refused as well.
    EXPECT_THROW(
        tables.DropDatabase(*link, db.folder().path() + "/../" + QFileInfo(db.folder().path()).fileName()), vz::Error);
    EXPECT_TRUE(QFile::exists(other));
    // The connection is closed first so that the file is no longer in use when it is deleted.
    db.conn().Close();
    // The extra "/./" makes the text differ from the configured path while it names the same file,
    // so the comparison has to be on the resolved path.
    tables.DropDatabase(*link, db.folder().path() + "/./VESKORA.FDB");
    EXPECT_FALSE(QFile::exists(db.path()));
}

TEST(ExtraTables, FirebirdPrefixNamesTheTablesAndTheEngineLimitsTheIndexNames)
{
    FirebirdDb db;
    auto link = catalogue::linkOn(db.conn());
    extra::TFireBirdTables tables;
    TFireBirdTable builder;
    tables.FTablePrefix = QStringLiteral("X_");
    // Prefixed index names outgrow the engine's 31 characters: the index step fails as a whole.
    EXPECT_THROW(tables.CheckTables(*link, builder), vz::Error);
    // The tables were finished before the index step began, so all 51 stay although the run
    // failed. As an example of the length, TBLARACYUKLEMEDETAY_EXTERNALIDY has exactly 31
    // characters and X_ makes it 33.
    const QStringList names = db.conn().GetTableNames(false);
    EXPECT_EQ(names.size(), 51);
    for (const QString& name : names)
        EXPECT_TRUE(name.startsWith("X_TBL")) << name.toStdString();
    EXPECT_EQ(fbIndexCount(db.conn()), 0);
}

// The structure check reads the decimal columns back from the file as they are: a second and a third run
// change nothing, neither a column made with the four declared decimals nor an older one with more, and
// neither loses a digit of what it holds.
TEST(ExtraTables, FirebirdDecimalColumnsKeepTheirScaleAndValuesOverRepeatedChecks)
{
    FirebirdDb db;
    // An older table whose TUTAR has 6 decimals against the declared 4; the value uses all six, so
    // a cut to 4 would show.
    db.conn().ExecSQL("CREATE TABLE TBLVZONLINEDATA (ID INTEGER NOT NULL PRIMARY KEY, MODUL INTEGER, "
                      "TUTAR NUMERIC(18, 6))");
    db.conn().ExecSQL("INSERT INTO TBLVZONLINEDATA (ID, MODUL, TUTAR) VALUES (1, 1, 1.234567)");
    auto link = catalogue::linkOn(db.conn());
    extra::TFireBirdTables tables;
    TFireBirdTable builder;
    tables.CheckTables(*link, builder);
    // The row can go in only now, because TBLLOG is made by the check above. Both values use all
    // four decimals.
    db.conn().ExecSQL("INSERT INTO TBLLOG (ID, ISLEMTUTARI, TOPLAMMIKTAR) VALUES (1, 1.2345, 98765.4321)");

    // The engine stores the scale as a negative number: 4 decimals read back as -4, 6 as -6.
    const auto scale = [&](const char* table, const char* column) {
        return fbValue(db.conn(),
            QStringLiteral("SELECT F.RDB$FIELD_SCALE FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                           "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = '%1' AND "
                           "RF.RDB$FIELD_NAME = '%2'")
                .arg(QLatin1String(table), QLatin1String(column)))
            .toInt();
    };
    // Firebird raises this number with each structure change of the table, so an equal number
    // before and after a run shows that no column was altered, not even to the same type.
    const auto format = [&](const char* table) {
        return fbValue(db.conn(),
            QStringLiteral("SELECT RDB$FORMAT FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'")
                .arg(QLatin1String(table)))
            .toInt();
    };
    // The queries cast to text inside the engine, so the digits compared are the stored ones and
    // not those of a floating-point value converted on the way.
    const auto text = [&](const char* sql) { return fbValue(db.conn(), QString::fromLatin1(sql)).toString(); };
    EXPECT_EQ(scale("TBLLOG", "ISLEMTUTARI"), -4);
    EXPECT_EQ(scale("TBLVZONLINEDATA", "TUTAR"), -6);
    const int logFormat = format("TBLLOG");
    const int onlineFormat = format("TBLVZONLINEDATA");

    // Counting starts at 2 because the first run is the one above, which made TBLLOG and may have
    // changed the older table.
    for (int run = 2; run <= 3; ++run) {
        SCOPED_TRACE(run);
        tables.CheckTables(*link, builder);
        EXPECT_EQ(scale("TBLLOG", "ISLEMTUTARI"), -4);
        EXPECT_EQ(scale("TBLLOG", "TOPLAMMIKTAR"), -4);
        EXPECT_EQ(scale("TBLVZONLINEDATA", "TUTAR"), -6);
        EXPECT_EQ(text("SELECT CAST(ISLEMTUTARI AS VARCHAR(30)) FROM TBLLOG"), "1.2345");
        EXPECT_EQ(text("SELECT CAST(TOPLAMMIKTAR AS VARCHAR(30)) FROM TBLLOG"), "98765.4321");
        EXPECT_EQ(text("SELECT CAST(TUTAR AS VARCHAR(30)) FROM TBLVZONLINEDATA"), "1.234567");
        // No column was declared again: the tables' structure is the one the first run left.
        EXPECT_EQ(format("TBLLOG"), logFormat);
        EXPECT_EQ(format("TBLVZONLINEDATA"), onlineFormat);
    }

    // What the engine reads back of these tables leaves it nothing to change.
    for (const char* name : { "TBLLOG", "TBLVZONLINEDATA" }) {
        TFireBirdTable declared;
        // Fills the empty builder with the declared columns of this table, found by its place in
        // the table list, so that the comparison below can be made without a full run.
        tables.CreateFields(tables.IndexOfKey(QString::fromLatin1(name)), declared);
        // The column description comes from the file through the same link the runs use, which
        // catches a scale that is stored well but read back wrongly.
        const QStringList lines = tables.structureLines(declared, QString::fromLatin1(name),
            link->columns(QString::fromLatin1(name), QStringLiteral("SELECT FIRST 1 * FROM ") + name));
        EXPECT_EQ(lines.join(QString()).toStdString(), "") << name;
    }
}

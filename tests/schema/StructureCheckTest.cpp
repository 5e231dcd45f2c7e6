#include "FirebirdFile.h"
#include "SharedBuild.h"
#include "SqlRows.h"

#include "schema/FireBirdTables.h"
#include "schema/Procedures.h"
#include "schema/StructureCheck.h"

#include "data/Error.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Every column of every table and view as the engine holds it, for before-and-after comparisons.
QStringList columnSnapshot(QSqlDatabase db)
{
    QStringList result;
    const auto rows = sqlRows(db,
        "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), RF.RDB$FIELD_POSITION, F.RDB$FIELD_TYPE, "
        "F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH, F.RDB$CHARACTER_SET_ID, "
        "COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 3");
    for (const QStringList& row : rows)
        result << row.join(QLatin1Char('|'));
    return result;
}

QStringList firstColumn(QSqlDatabase db, const QString& sql)
{
    QStringList result;
    for (const QStringList& row : sqlRows(db, sql))
        result << row.value(0);
    return result;
}

const char kViews[] = "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL "
                      "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1";
const char kIndexes[] = "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                        "AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$' ORDER BY 1";

// Type, length and collation of one column, as "VARCHAR|64|PXW_TURK" and the like.
QString describeColumn(QSqlDatabase db, const QString& table, const QString& column)
{
    const auto rows = sqlRows(db,
        QStringLiteral("SELECT F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, TRIM(CS.RDB$CHARACTER_SET_NAME), "
                       "TRIM(CO.RDB$COLLATION_NAME) FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                       "LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                       "AND CO.RDB$COLLATION_ID = COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID) "
                       "WHERE RF.RDB$RELATION_NAME = '%1' AND RF.RDB$FIELD_NAME = '%2'")
            .arg(table, column));
    return rows.isEmpty() ? QStringLiteral("missing") : rows[0].join(QLatin1Char('|'));
}

// The till's working tables (the sale's, the label windows', the cash-box window's and the data reader's),
// generators and triggers that the database holds, as "NAME:kind".
QStringList workingObjects(QSqlDatabase db)
{
    return firstColumn(db,
        "SELECT TRIM(RDB$RELATION_NAME) || ':' || RDB$RELATION_TYPE FROM RDB$RELATIONS "
        "WHERE RDB$RELATION_NAME IN ('TERVOTABLE', 'TERVOTEMPTABLE', 'ETIKETSTOK', 'STOKLAR', 'KASAISLEM', "
        "'UPDATETEMPTABLE') UNION ALL "
        "SELECT TRIM(RDB$GENERATOR_NAME) || ':G' FROM RDB$GENERATORS "
        "WHERE RDB$GENERATOR_NAME IN ('GEN_TERVO_ID', 'GEN_ETIKET_ID') "
        "UNION ALL SELECT TRIM(RDB$TRIGGER_NAME) || ':' || TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS "
        "WHERE RDB$TRIGGER_NAME IN ('TERVOTABLE_ID', 'ETIKETSTOK_ID') ORDER BY 1");
}

// The hold's line columns of TBLKVRTERVODETAY as "NAME:type|length|charset|collation".
QStringList heldLineColumns(QSqlDatabase db)
{
    QStringList result;
    for (const char* column : { "ISKONTO", "MODELI", "RENKID", "RENK", "BEDENID", "BEDEN" })
        result << QLatin1String(column) + ':' + describeColumn(db, "TBLKVRTERVODETAY", column);
    return result;
}

// Texts in the database's own character set: the hold only copies them.
const QStringList kHeldLineColumns(
    { "ISKONTO:27|NULL|NULL|NULL", "MODELI:37|40|WIN1254|WIN1254", "RENKID:8|NULL|NULL|NULL",
        "RENK:37|64|WIN1254|WIN1254", "BEDENID:8|NULL|NULL|NULL", "BEDEN:37|64|WIN1254|WIN1254" });

TEST(StructureCheck, WidensANarrowColumnAndAddsAMissingOne)
{
    FirebirdFile file;
    QSqlDatabase db = file.db();
    db::Connection& conn = file.conn();
    conn.ExecSQL("CREATE TABLE TBLX (ID INTEGER NOT NULL PRIMARY KEY, ADI VARCHAR(32) CHARACTER SET WIN1254 COLLATE "
                 "PXW_TURK, UZUN VARCHAR(80) CHARACTER SET WIN1254 COLLATE PXW_TURK, FAZLA INTEGER)");
    TFireBirdTable table;
    table.SetTableName("TBLX");
    TBaseFieldList& fields = table.FieldList();
    fields.AddField("ID", ftAutoInc, fkData, 0, 0, QString(), true, true, true);
    fields.AddField("ADI", ftWideString, fkData, 64, 0, QString(), true, true);
    fields.AddField("KOD", ftInteger, fkData, 0, 0, QString(), true, true);
    fields.AddField("UZUN", ftWideString, fkData, 40, 0, QString(), true, true);
    fields.AddField("NOT1", ftWideString, fkData, 20, 0, QString(), true, true);
    fields.AddField("TUTAR", ftFloat, fkData, 4, 4, QString(), true, true);
    fields.AddField("NOTLAR", ftWideMemo, fkData, 0, 0, QString(), true, true);

    const QStringList script
        = schema::structureScript(table, "TBLX", schema::readEngineColumns(conn, "TBLX"), ssFirebird);
    EXPECT_EQ(script,
        QStringList(
            { " ALTER TABLE TBLX ALTER COLUMN ADI TYPE  VARCHAR(64) ;\r\n", " ALTER TABLE TBLX ADD KOD INTEGER;\r\n",
                " ALTER TABLE TBLX ADD NOT1 VARCHAR(20)  CHARACTER SET WIN1254 COLLATE PXW_TURK;\r\n",
                " ALTER TABLE TBLX ADD TUTAR DECIMAL(18, 4);\r\n",
                " ALTER TABLE TBLX ADD NOTLAR BLOB SUB_TYPE TEXT SEGMENT SIZE 5 CHARACTER SET WIN1254 COLLATE "
                "PXW_TURK;\r\n" }));

    schema::TFireBirdTables catalogue;
    catalogue.FTableNames = std::make_unique<QStringList>(QStringList { "tblx" });
    schema::CheckTableStructure(conn, table, "TBLX", catalogue);
    EXPECT_EQ(describeColumn(db, "TBLX", "ADI"), "37|64|WIN1254|PXW_TURK");
    EXPECT_EQ(describeColumn(db, "TBLX", "NOT1"), "37|20|WIN1254|PXW_TURK");
    EXPECT_EQ(describeColumn(db, "TBLX", "NOTLAR"), "261|NULL|WIN1254|PXW_TURK");
    EXPECT_EQ(describeColumn(db, "TBLX", "KOD"), "8|NULL|NULL|NULL");
    // Nothing narrowed, nothing dropped, and nothing left to do on a second run.
    EXPECT_EQ(describeColumn(db, "TBLX", "UZUN"), "37|80|WIN1254|PXW_TURK");
    EXPECT_EQ(describeColumn(db, "TBLX", "FAZLA"), "8|NULL|NULL|NULL");
    EXPECT_TRUE(schema::structureScript(table, "TBLX", schema::readEngineColumns(conn, "TBLX"), ssFirebird).isEmpty());

    // A table missing from the name list is created whole.
    table.SetTableName("TBLY");
    schema::CheckTableStructure(conn, table, "TBLY", catalogue);
    EXPECT_EQ(describeColumn(db, "TBLY", "NOT1"), "37|20|WIN1254|PXW_TURK");
}

TEST(StructureCheck, ASecondBuildAndACheckKeepEveryViewAndIndex)
{
    SharedBuild& build = sharedBuild();
    QSqlDatabase db = build.file.db();
    db::Connection& conn = build.file.conn();
    const QStringList columns = columnSnapshot(db);
    const QStringList views = firstColumn(db, kViews);
    const QStringList indexes = firstColumn(db, kIndexes);
    ASSERT_EQ(views.size(), 8);
    ASSERT_EQ(indexes.size(), 325);

    schema::TFireBirdTables catalogue;
    catalogue.FSubeTableName = "TBLSUBELER";
    TFireBirdTable table;
    // The build's view and index steps over a database that has them: every view that others read included.
    ASSERT_NO_THROW(catalogue.CreateView(conn));
    ASSERT_NO_THROW(catalogue.CreateIndex(conn));
    EXPECT_EQ(firstColumn(db, kViews), views);
    EXPECT_EQ(firstColumn(db, kIndexes), indexes);

    // The catalogue's own database needs no change at all.
    for (int i = 0; i < schema::TFBTablolarDatabase::TableCount(); ++i) {
        if (QLatin1String(schema::TFBTablolarDatabase::Table(i).key) == QLatin1String("sysdiagrams"))
            continue;
        catalogue.CreateTableFields(i, table);
        EXPECT_EQ(schema::structureScript(
                      table, table.TableName(), schema::readEngineColumns(conn, table.TableName()), ssFirebird),
            QStringList())
            << table.TableName().toStdString();
    }
    QStringList messages;
    catalogue.OnMessage = [&](schema::TFBTablolarDatabase*, const QString& msg) { messages << msg; };
    // The postings' totals procedures read the views: they are made again with them every time.
    const QString totals
        = "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME IN "
          "('STOKMIKTARLARI', 'STOKTOPLAMHESAPLA', 'CARITOPLAMHESAPLA', 'CARIBAKIYEHESAPLA') ORDER BY 1";
    EXPECT_EQ(firstColumn(db, totals),
        QStringList({ "CARIBAKIYEHESAPLA", "CARITOPLAMHESAPLA", "STOKMIKTARLARI", "STOKTOPLAMHESAPLA" }));
    for (int run = 0; run < 2; ++run) {
        ASSERT_NO_THROW(catalogue.CheckTables(conn, table));
        EXPECT_EQ(firstColumn(db, kViews), views);
        EXPECT_EQ(firstColumn(db, kIndexes), indexes);
        EXPECT_EQ(firstColumn(db, totals).size(), 4);
    }
    EXPECT_EQ(messages.first(), "Eksik Tablolar Kontrol Ediliyor...");
    EXPECT_TRUE(messages.contains("sysdiagrams Tablosu Kontrol Ediliyor..."));
    // Only the diagram table, the till's working tables and the hold's line columns, which this build leaves
    // out, are new.
    QStringList after = columnSnapshot(db);
    after.erase(std::remove_if(after.begin(), after.end(),
                    [](const QString& c) {
                        return c.startsWith("SYSDIAGRAMS|") || c.startsWith("TERVOTABLE|")
                            || c.startsWith("TERVOTEMPTABLE|") || c.startsWith("ETIKETSTOK|")
                            || c.startsWith("STOKLAR|") || c.startsWith("KASAISLEM|")
                            || c.startsWith("UPDATETEMPTABLE|");
                    }),
        after.end());
    const QStringList held = after.filter(QRegularExpression("^TBLKVRTERVODETAY\\|(ISKONTO|MODELI|RENKID|RENK|BEDENID|"
                                                             "BEDEN)\\|"));
    EXPECT_EQ(held.size(), 6);
    for (const QString& c : held)
        after.removeOne(c);
    EXPECT_EQ(after, columns);
    EXPECT_EQ(heldLineColumns(db), kHeldLineColumns);
}

TEST(StructureCheck, BringsAnOlderDatabaseUpToTheCatalogue)
{
    FirebirdFile file;
    QSqlDatabase db = file.db();
    db::Connection& conn = file.conn();
    for (const QString& procedure : schema::procedures::Utility())
        conn.ExecSQL(procedure);
    conn.ExecSQL(
        "CREATE TABLE TBLDEPOLAR (ID INTEGER NOT NULL PRIMARY KEY, KOD VARCHAR(8) CHARACTER SET WIN1254 COLLATE "
        "PXW_TURK, ACIKLAMA VARCHAR(60) CHARACTER SET WIN1254 COLLATE PXW_TURK, ESKI INTEGER)");
    conn.ExecSQL("INSERT INTO TBLDEPOLAR (ID, KOD, ACIKLAMA, ESKI) VALUES (1, 'MERKEZ', 'MERKEZ DEPO', 5)");
    conn.ExecSQL("CREATE INDEX TBLDEPOLAR_KARTNO ON TBLDEPOLAR(KOD)");

    schema::TFireBirdTables catalogue;
    catalogue.FSubeTableName = "TBLSUBELER";
    TFireBirdTable table;
    ASSERT_NO_THROW(catalogue.CheckTables(conn, table));

    EXPECT_EQ(file.tableNames().size(), 367);
    const QStringList working(
        { "ETIKETSTOK:4", "ETIKETSTOK_ID:ETIKETSTOK", "GEN_ETIKET_ID:G", "GEN_TERVO_ID:G", "KASAISLEM:4", "STOKLAR:4",
            "TERVOTABLE:4", "TERVOTABLE_ID:TERVOTABLE", "TERVOTEMPTABLE:4", "UPDATETEMPTABLE:4" });
    EXPECT_EQ(workingObjects(db), working);
    EXPECT_EQ(heldLineColumns(db), kHeldLineColumns);
    EXPECT_EQ(firstColumn(db, kViews).size(), 8);
    EXPECT_EQ(firstColumn(db, kIndexes).size(), 325);
    EXPECT_EQ(describeColumn(db, "TBLDEPOLAR", "KOD"), "37|16|WIN1254|PXW_TURK");
    EXPECT_EQ(describeColumn(db, "TBLDEPOLAR", "ACIKLAMA"), "37|60|WIN1254|PXW_TURK");
    EXPECT_EQ(describeColumn(db, "TBLDEPOLAR", "KAYITTARIHI"), "35|NULL|NULL|NULL");
    EXPECT_EQ(describeColumn(db, "TBLDEPOLAR", "ESKI"), "8|NULL|NULL|NULL");
    EXPECT_EQ(sqlRows(db, "SELECT KOD, ACIKLAMA, ESKI, KARTNO FROM TBLDEPOLAR"),
        QList<QStringList>({ { "MERKEZ", "MERKEZ DEPO", "5", "NULL" } }));
    // The old index of that name now covers the listed column.
    EXPECT_EQ(firstColumn(db,
                  "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS "
                  "WHERE RDB$INDEX_NAME = 'TBLDEPOLAR_KARTNO'"),
        QStringList({ "KARTNO" }));

    const QStringList columns = columnSnapshot(db);
    ASSERT_NO_THROW(catalogue.CheckTables(conn, table));
    EXPECT_EQ(columnSnapshot(db), columns);

    // One that has lost some of them gets those back; the others stay as they are.
    conn.ExecSQL("DROP TRIGGER TERVOTABLE_ID");
    conn.ExecSQL("DROP TABLE TERVOTEMPTABLE");
    conn.ExecSQL("DROP TABLE ETIKETSTOK");
    conn.ExecSQL("DROP GENERATOR GEN_ETIKET_ID");
    conn.ExecSQL("DROP TABLE KASAISLEM");
    conn.ExecSQL("DROP TABLE UPDATETEMPTABLE");
    conn.ExecSQL("ALTER TABLE TBLKVRTERVODETAY DROP BEDEN");
    ASSERT_NO_THROW(catalogue.CheckTables(conn, table));
    EXPECT_EQ(workingObjects(db), working);
    EXPECT_EQ(columnSnapshot(db), columns);

    // A prefixed catalogue is another program's database: the till's tables are not its own.
    FirebirdFile other;
    schema::TFireBirdTables prefixed;
    prefixed.FTablePrefix = "X_";
    ASSERT_NO_THROW(prefixed.CreateWorkingTables(other.conn()));
    EXPECT_EQ(workingObjects(other.db()), QStringList());
}

} // namespace

namespace {

// Type code and scale of a column as the engine holds it: "7|-2" for NUMERIC(4,2) kept as a small integer.
QString declaration(QSqlDatabase db, const QString& table, const QString& column)
{
    const auto rows = sqlRows(db,
        QStringLiteral("SELECT F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = '%1' AND RF.RDB$FIELD_NAME = '%2'")
            .arg(table, column));
    return rows.isEmpty() ? QStringLiteral("missing") : rows[0].join(QLatin1Char('|'));
}

} // namespace

// Each column of an older table, its stored value, and what the check must leave: the declaration it ends with and
// the value read back, which never changes.
// A database set up before a new shop got its cash-desk kinds gets them from the check; a shop whose table
// holds rows of its own, deleted ones too, keeps its own.
TEST(StructureCheck, AddsTheStartingCashDeskKindsOnlyToAnEmptyTable)
{
    FirebirdFile file;
    QSqlDatabase db = file.db();
    db::Connection& conn = file.conn();
    for (const QString& procedure : schema::procedures::Utility())
        conn.ExecSQL(procedure);
    schema::TFireBirdTables catalogue;
    catalogue.FSubeTableName = "TBLSUBELER";
    TFireBirdTable table;
    ASSERT_NO_THROW(catalogue.CheckTables(conn, table));
    const QList<QStringList> starting
        = { { "0", "KASAYA PARA GİRİŞİ", "0" }, { "1", "KASADAN PARA ÇIKIŞI", "0" }, { "1", "GİDER / HARCAMA", "0" } };
    EXPECT_EQ(sqlRows(db, "SELECT TIP, ISLEMADI, DELETED FROM TBLKASAISLEMLER ORDER BY ID"), starting);
    EXPECT_EQ(
        sqlRows(db, "SELECT COUNT(DISTINCT ID), MIN(ID) FROM TBLKASAISLEMLER"), QList<QStringList>({ { "3", "1" } }));

    ASSERT_NO_THROW(catalogue.CheckTables(conn, table));
    EXPECT_EQ(sqlRows(db, "SELECT TIP, ISLEMADI, DELETED FROM TBLKASAISLEMLER ORDER BY ID"), starting);

    conn.ExecSQL("DELETE FROM TBLKASAISLEMLER");
    conn.ExecSQL("INSERT INTO TBLKASAISLEMLER (TIP, ISLEMADI, DELETED) VALUES (1, 'KİRA', 1)");
    ASSERT_NO_THROW(catalogue.CheckTables(conn, table));
    EXPECT_EQ(sqlRows(db, "SELECT TIP, ISLEMADI, DELETED FROM TBLKASAISLEMLER"),
        QList<QStringList>({ { "1", "KİRA", "1" } }));
}

TEST(StructureCheck, RedeclaresAColumnOnlyWhereNoValueChanges)
{
    struct Case
    {
        const char* column;
        const char* olderType;
        const char* stored;
        TFieldType type;
        int decimals;
        const char* declaredAfter; // type|scale|characters
        const char* readBack; // CAST(column AS VARCHAR(40)): the value, in the scale it was stored with
    };
    const Case cases[] = {
        // A small whole number widens, so card numbers beyond 32,767 fit afterwards.
        { "KOD", "SMALLINT", "32767", ftInteger, 0, "8|0|NULL", "32767" },
        // The time of day needs the wider type.
        { "TARIH", "DATE", "'2024-03-05'", ftTimeStamp, 0, "35|0|NULL", "2024-03-05 00:00:00.0000" },
        // Decimals in a small integer: widened as a decimal, never rounded to a whole number.
        { "MIKTAR", "NUMERIC(4,2)", "2.50", ftFloat, 4, "16|-4|NULL", "2.5" },
        { "ADET", "NUMERIC(4,2)", "2.50", ftInteger, 0, "7|-2|NULL", "2.5" },
        { "FIYAT", "INTEGER", "7", ftFloat, 2, "16|-2|NULL", "7" },
        // A 64-bit value that fits the wider scale is re-declared; one that does not keeps its column as it is.
        { "TUTAR", "BIGINT", "922337203685477", ftFloat, 4, "16|-4|NULL", "922337203685477" },
        { "BUYUK", "BIGINT", "9000000000000000000", ftFloat, 4, "16|0|NULL", "9000000000000000000" },
        { "NOTU", "INTEGER", "42", ftWideString, 0, "37|0|20", "42" },
    };
    FirebirdFile file;
    QSqlDatabase db = file.db();
    db::Connection& conn = file.conn();
    QStringList columns = { "ID SMALLINT NOT NULL PRIMARY KEY" };
    QStringList names = { "ID" };
    QStringList values = { "1" };
    TFireBirdTable table;
    table.SetTableName("TBLX");
    table.FieldList().AddField("ID", ftAutoInc, fkData, 0, 0, QString(), true, true, true);
    for (const Case& c : cases) {
        columns << QStringLiteral("%1 %2").arg(c.column, c.olderType);
        names << c.column;
        values << c.stored;
        table.FieldList().AddField(
            c.column, c.type, fkData, c.type == ftWideString ? 20 : c.decimals, c.decimals, QString(), true, true);
    }
    conn.ExecSQL("CREATE TABLE TBLX (" + columns.join(", ") + ")");
    conn.ExecSQL("INSERT INTO TBLX (" + names.join(", ") + ") VALUES (" + values.join(", ") + ")");

    schema::TFireBirdTables catalogue;
    catalogue.FTableNames = std::make_unique<QStringList>(QStringList { "TBLX" });
    schema::CheckTableStructure(conn, table, "TBLX", catalogue);

    for (const Case& c : cases) {
        EXPECT_EQ(declaration(db, "TBLX", c.column), c.declaredAfter) << c.column;
        EXPECT_EQ(sqlRows(db, QStringLiteral("SELECT CAST(%1 AS VARCHAR(40)) FROM TBLX").arg(c.column)),
            QList<QStringList>({ { c.readBack } }))
            << c.column;
    }
    // The key is a full integer now, and a time of day is kept.
    EXPECT_EQ(declaration(db, "TBLX", "ID"), "8|0|NULL");
    conn.ExecSQL("UPDATE TBLX SET ID = 40000, KOD = 40001, TARIH = '2024-03-05 17:45:00'");
    EXPECT_EQ(sqlRows(db, "SELECT ID, KOD, TARIH FROM TBLX"),
        QList<QStringList>({ { "40000", "40001", "2024-03-05 17:45:00" } }));
}

// An older database whose text column is wider than an index key can be: the check reports the index it
// could not build, and the tables it created have what a new database gives them.
TEST(StructureCheck, ReportsAnIndexItCannotBuildAndNumbersTheTablesItCreates)
{
    FirebirdFile file;
    db::Connection& conn = file.conn();
    for (const QString& procedure : schema::procedures::Utility())
        conn.ExecSQL(procedure);
    conn.ExecSQL("CREATE TABLE TBLCARI (ID INTEGER NOT NULL PRIMARY KEY, "
                 "FIRMAADI VARCHAR(2000) CHARACTER SET WIN1254 COLLATE PXW_TURK)");
    schema::TFireBirdTables catalogue;
    catalogue.FSubeTableName = "TBLSUBELER";
    TFireBirdTable table;
    try {
        catalogue.CheckTables(conn, table);
        ADD_FAILURE() << "the check reported no error";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().contains("TBLCARI_FIRMAADI")) << e.Message().toStdString();
    }
    conn.ExecSQL("INSERT INTO TBLKASALAR (KASAADI) VALUES ('MERKEZ')");
    conn.ExecSQL("INSERT INTO TBLSTOKURTMISEMRHARAKS (STOKID) VALUES (5)");
    EXPECT_EQ(sqlRows(file.db(), "SELECT ID FROM TBLKASALAR"), QList<QStringList>({ { "1" } }));
    EXPECT_EQ(sqlRows(file.db(), "SELECT ID FROM TBLSTOKURTMISEMRHARAKS"), QList<QStringList>({ { "1" } }));
}

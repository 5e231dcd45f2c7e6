/*
 * Checks the built-in table catalogue without a database. The first test proves that the flat
 * column array is cut into tables without gaps, which the later ones rely on when they look up a
 * table by key and read its columns. The others cover the shortened names of tables, generators
 * and triggers, the text of the CREATE TABLE statements, and groups of tables that must have
 * identical columns. Rendering follows a fixed order: CreateTableFields loads the builder,
 * CreateTableSQL writes its lines, and only then is the text read.
 */
#include "schema/FireBirdTables.h"

#include <QSet>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using schema::ColumnType;
using schema::TFBTablolarDatabase;
using schema::TFireBirdTables;

TEST(Catalogue, ListsEveryTableOnceWithOneKeyColumn)
{
    // A set, so a key listed twice would leave it short of the expected 361.
    QSet<QString> keys;
    int columns = 0;
    for (int i = 0; i < TFBTablolarDatabase::TableCount(); ++i) {
        const schema::TableDef& table = TFBTablolarDatabase::Table(i);
        keys.insert(table.key);
        // The columns of all tables lie in one array. Each table must begin where the one before
        // it ended, so the running total has to equal its firstColumn; a wrong columnCount shows
        // up at the next table.
        EXPECT_EQ(table.firstColumn, columns) << table.key;
        columns += table.columnCount;
        // Exactly one AutoInc column is required: it is the key, and both none and two are errors.
        int keyColumns = 0;
        for (int c = 0; c < table.columnCount; ++c)
            keyColumns += schema::kCatalogueColumns[table.firstColumn + c].type == ColumnType::AutoInc;
        EXPECT_EQ(keyColumns, 1) << table.key;
    }
    EXPECT_EQ(keys.size(), 361);
    // The last table must end exactly at the end of the array, so no column is left without a
    // table.
    EXPECT_EQ(columns, schema::kCatalogueColumnCount);
    EXPECT_STREQ(TFBTablolarDatabase::Table(0).key, "IDRESERV");
    EXPECT_STREQ(TFBTablolarDatabase::Table(2).key, "sysdiagrams");
    EXPECT_STREQ(TFBTablolarDatabase::Table(360).key, "TBLZIYARET");
    EXPECT_EQ(TFBTablolarDatabase::IndexOfKey("TBLSUBELER"), 292);
    EXPECT_EQ(TFBTablolarDatabase::IndexOfKey("TBLYOK"), -1);
}

// Firebird identifiers are held to 31 characters here. Longer keys need a shorter created name,
// and the generator and trigger names derived from it must fit as well.
TEST(Catalogue, CreatedNamesKeepToTheIdentifierLimit)
{
    TFireBirdTables catalogue;
    // Replaces the created name of one table only, the one at index 292 with the key TBLSUBELER.
    catalogue.FSubeTableName = "SUBE";
    EXPECT_EQ(catalogue.CreatedTableName(284), "TBLSTOKURTMISEMRHARAKS");
    EXPECT_EQ(catalogue.CreatedTableName(285), "TBLSTOKURTISEMRHARARZGELEN");
    EXPECT_EQ(catalogue.CreatedTableName(287), "TBLSTKURTMISEMRHARISLMSZGELEN");
    EXPECT_EQ(catalogue.CreatedTableName(292), "SUBE");
    // The prefix goes in front of the final name, so it also applies to the replaced one.
    catalogue.FTablePrefix = "X_";
    EXPECT_EQ(catalogue.CreatedTableName(0), "X_IDRESERV");
    EXPECT_EQ(catalogue.CreatedTableName(292), "X_SUBE");

    QSet<QString> names;
    for (int i = 0; i < TFBTablolarDatabase::TableCount(); ++i) {
        const QString key = TFBTablolarDatabase::Table(i).key;
        const auto gen = TFireBirdTables::GeneratorNamesFor(key);
        EXPECT_LE(gen.generator.size(), 31) << key.toStdString();
        EXPECT_LE(gen.trigger.size(), 31) << key.toStdString();
        // 27 is 31 less the four characters of _GEN. A key of that length just fits and must not
        // be changed.
        if (key.size() <= 27) {
            EXPECT_EQ(gen.generator, key + "_GEN");
            EXPECT_EQ(gen.trigger, key + "_BI");
            EXPECT_EQ(gen.table, key);
        }
        names.insert(gen.generator);
    }
    // Cutting names short could make two keys collide; 361 different generators show that none do.
    EXPECT_EQ(names.size(), 361);

    // A key of up to 31 characters stays the table name and only its generator stem is cut to 27:
    // TBLKUMASDOKUMACIKISIADEBASLIK has 29 and loses its last two letters. Longer keys get an
    // abbreviated table name, and the stem is taken from that. TBLLIMANCIKIS shows that the key
    // column is not ID everywhere.
    struct Case
    {
        const char* key;
        const char* generator;
        const char* table;
        const char* column;
    };
    const Case cases[] = {
        { "TBLKUMASDOKUMACIKISIADEBASLIK", "TBLKUMASDOKUMACIKISIADEBASL_GEN", "TBLKUMASDOKUMACIKISIADEBASLIK", "ID" },
        { "TBLKUMASDOKUMACIKISIADEHAREKET", "TBLKUMASDOKUMACIKISIADEHARE_GEN", "TBLKUMASDOKUMACIKISIADEHAREKET", "ID" },
        { "TBLSTOKURETIMISEMRIHAREKETDETAY", "TBLSTOKURETIMISEMRIHAREKETD_GEN", "TBLSTOKURETIMISEMRIHAREKETDETAY",
            "ID" },
        { "TBLSTOKURETIMISEMRIHAREKETAKSESUAR", "TBLSTOKURTMISEMRHARAKS_GEN", "TBLSTOKURTMISEMRHARAKS", "ID" },
        { "TBLSTOKURETIMISEMRIHAREKETARIZALIGELEN", "TBLSTOKURTISEMRHARARZGELEN_GEN", "TBLSTOKURTISEMRHARARZGELEN",
            "ID" },
        { "TBLSTOKURETIMISEMRIHAREKETISLEMSIZGELEN", "TBLSTKURTMISEMRHARISLMSZGEL_GEN", "TBLSTKURTMISEMRHARISLMSZGELEN",
            "ID" },
        { "TBLLIMANCIKIS", "TBLLIMANCIKIS_GEN", "TBLLIMANCIKIS", "IND" },
        { "TBLCARI", "TBLCARI_GEN", "TBLCARI", "ID" },
    };
    for (const Case& c : cases) {
        const auto gen = TFireBirdTables::GeneratorNamesFor(c.key);
        EXPECT_EQ(gen.generator, c.generator) << c.key;
        // The trigger uses the same stem as the generator, even though the shorter _BI would leave
        // room for one more letter.
        EXPECT_EQ(gen.trigger, QString(c.generator).replace("_GEN", "_BI")) << c.key;
        EXPECT_EQ(gen.table, c.table) << c.key;
        EXPECT_EQ(gen.keyColumn, c.column) << c.key;
    }
}

TEST(Catalogue, RendersTheCreateTableText)
{
    TFireBirdTables catalogue;
    TFireBirdTable table;
    // Both calls are needed each time: this one loads the columns, the next one turns them into
    // text.
    catalogue.CreateTableFields(TFBTablolarDatabase::IndexOfKey("IDRESERV"), table);
    table.CreateTableSQL(true);
    // Each column line carries its own line break and joining the lines adds another, which is
    // where the blank lines come from.
    EXPECT_EQ(table.GetTextStr(),
        "Create Table IDRESERV(\r\n"
        "ID INTEGER NOT NULL  PRIMARY KEY ,\r\n\r\n"
        "KARTNO INTEGER,\r\n\r\n"
        "MODULID INTEGER,\r\n\r\n"
        "BELGENO VARCHAR (64) CHARACTER SET WIN1254 COLLATE PXW_TURK)\r\n\r\n");

    // Derived from the open-bill lines without ODENDI; the builder is reused and holds the last table.
    catalogue.CreateTableFields(TFBTablolarDatabase::IndexOfKey("TBLMASAHAREKETDETAY"), table);
    table.CreateTableSQL(true);
    EXPECT_EQ(table.GetTextStr(),
        "Create Table TBLMASAHAREKETDETAY(\r\n"
        "ID INTEGER NOT NULL  PRIMARY KEY ,\r\n\r\n"
        "BASLIKID INTEGER,\r\n\r\n"
        "BIRIMID INTEGER,\r\n\r\n"
        "MIKTAR DECIMAL(18, 4) ,\r\n\r\n"
        "TARIH TIMESTAMP ,\r\n\r\n"
        "OZELLIK VARCHAR (128) CHARACTER SET WIN1254 COLLATE PXW_TURK,\r\n\r\n"
        "KISIADI VARCHAR (32) CHARACTER SET WIN1254 COLLATE PXW_TURK,\r\n\r\n"
        "SIPARISNOTU VARCHAR (255) CHARACTER SET WIN1254 COLLATE PXW_TURK,\r\n\r\n"
        "FIYATI DECIMAL(18, 4) )\r\n\r\n");

    // The remaining type words, and the key written last.
    catalogue.CreateTableFields(TFBTablolarDatabase::IndexOfKey("TBLEFATURABIRIM"), table);
    table.CreateTableSQL(true);
    // The last column closes the bracket instead of ending in a comma, even when it is the key.
    EXPECT_EQ(table.Lines().last(), "ID INTEGER NOT NULL  PRIMARY KEY )\r\n");
    // Without the flag the key is a plain integer column. The same fields can be rendered again,
    // and the new lines replace the old ones.
    table.CreateTableSQL(false);
    EXPECT_EQ(table.Lines().last(), "ID INTEGER )\r\n");
    catalogue.CreateTableFields(TFBTablolarDatabase::IndexOfKey("TBLISTAKIPISEMRI"), table);
    table.CreateTableSQL(true);
    EXPECT_EQ(
        table.Lines()[9], "ACIKLAMA BLOB SUB_TYPE TEXT SEGMENT SIZE 5 CHARACTER SET WIN1254 COLLATE PXW_TURK,\r\n");
    // The number of decimals comes from the column: 2 here, 4 in the amounts above.
    EXPECT_EQ(table.Lines()[14], "UCRET DECIMAL(18, 2) ,\r\n");
    catalogue.CreateTableFields(TFBTablolarDatabase::IndexOfKey("TBLBIRIMMUADILKOD"), table);
    // The table loaded before has more than seven columns, so this also shows that loading clears
    // the old fields.
    EXPECT_EQ(table.FieldList().Count(), 7);
    catalogue.CreateTableFields(TFBTablolarDatabase::IndexOfKey("TBLMUADILKODLAR"), table);
    table.CreateTableSQL(true);
    // A binary blob has no character set or collation, unlike the text blob above.
    EXPECT_EQ(table.Lines().last(), "DESEN BLOB SUB_TYPE BINARY SEGMENT SIZE 5)\r\n");
}

TEST(Catalogue, TwinTablesShareTheirColumnLists)
{
    // Each table that is a copy of another must stay one column for column: name, type and width.
    const std::pair<const char*, std::vector<const char*>> twins[] = {
        { "TBLALFATHAREKET", { "TBLALFATIADEHAREKET", "TBLSATFATIADEHAREKET" } },
        { "TBLALIRSIADEHAREKET", { "TBLSATIRSHAREKET", "TBLSATIRSIADEHAREKET", "TBLVERSIPHAREKET" } },
        { "TBLALIRSIADEBASLIK", { "TBLSATIRSIADEBASLIK" } },
        { "TBLDEPOHAREKETBASLIK", { "TBLDEPOKABULBASLIK" } },
        { "TBLDEPOHAREKETHAREKET", { "TBLDEPOKABULHAREKET" } },
        { "TBLCARICIKISIADE", { "TBLCARIGIRISIADE", "TBLCARIGIRISTAHSIL", "TBLCARICIKISTAHSIL" } },
        { "TBLCARICIKISDETAY", { "TBLCARIGIRISIADEDETAY", "TBLCARICIKISIADEDETAY" } },
        { "TBLBANKANAKITCIKIS", { "TBLBANKANAKITGIRIS", "TBLBANKAODEME", "TBLBANKATAHSILAT", "TBLBANKATAKAS" } },
        { "TBLBANKAGELENHAVALE", { "TBLBANKAGIDENHAVALE", "TBLBANKAVIRMAN" } },
        { "TBLBANKANAKITCIKISDETAY", { "TBLBANKANAKITGIRISDETAY" } },
        { "TBLBANKAGELENHAVALEDETAY", { "TBLBANKAGIDENHAVALEDETAY" } },
        { "TBLBANKATAHSILATDETAY", { "TBLBANKATAKASDETAY" } },
        { "TBLVZBANKADATA",
            { "TBLVZCARIDATA", "TBLVZCARIPERSONELDATA", "TBLVZDEPODATA", "TBLVZKASADATA", "TBLVZPERSONELDATA" } },
        { "TBLVZCARIESLESME", { "TBLVZSTOKESLESME" } },
        { "TBLVZPERSONELIADE", { "TBLVZPERSONELSIPARIS" } },
        { "TBLSERVISHAREKET", { "TBLBAKIMHAREKET" } },
        { "TBLSANTIYEISCILIKBASLIK", { "TBLSANTIYETALEPBASLIK" } },
        { "TBLSTOKURETIMCIKIS", { "TBLSTOKURETIMFIRE" } },
        { "TBLURETIMALSIPHAREKET", { "TBLURETIMVERSIPHAREKET" } },
        { "TBLURETIMALFATBASLIK", { "TBLURETIMALFATIADEBASLIK", "TBLURETIMSATFATIADEBASLIK" } },
        { "TBLURETIMALFATHAREKET", { "TBLURETIMALFATIADEHAREKET", "TBLURETIMSATFATHAREKET" } },
        { "TBLIPLIKALFATBASLIK", { "TBLIPLIKALFATIADEBASLIK", "TBLIPLIKSATFATBASLIK", "TBLIPLIKSATFATIADEBASLIK" } },
        { "TBLIPLIKALFATHAREKET",
            { "TBLIPLIKALFATIADEHAREKET", "TBLIPLIKSATFATHAREKET", "TBLIPLIKSATFATIADEHAREKET" } },
        { "TBLKUMASDOKUMACIKISBASLIK", { "TBLKUMASBOYAMACIKISBASLIK", "TBLKUMASBOYAMAGIRISBASLIK" } },
        { "TBLCIKISDONEMLER", { "TBLDEPOCIKISDONEMLER" } },
    };
    // Returns one string per column, in catalogue order, so a swapped pair counts as a difference
    // too. An unknown key gives an empty list.
    auto columnsOf = [](const char* key) {
        const int index = TFBTablolarDatabase::IndexOfKey(key);
        std::vector<std::string> columns;
        if (index < 0)
            return columns;
        const schema::TableDef& table = TFBTablolarDatabase::Table(index);
        for (int c = 0; c < table.columnCount; ++c) {
            const schema::ColumnDef& column = schema::kCatalogueColumns[table.firstColumn + c];
            columns.push_back(std::string(column.name) + " " + std::to_string(static_cast<int>(column.type)) + " "
                + std::to_string(column.size));
        }
        return columns;
    };
    for (const auto& [source, copies] : twins) {
        const std::vector<std::string> expected = columnsOf(source);
        // Stops the test here, because a misspelt source and a misspelt copy would both give empty
        // lists and compare as equal.
        ASSERT_FALSE(expected.empty()) << source;
        for (const char* copy : copies)
            EXPECT_EQ(columnsOf(copy), expected) << copy << " as " << source;
    }
}

/*
 * Holds the schema catalogue's build up to the engine's own metadata: names, columns, keys,
 * generators, triggers and progress texts. Tests of the finished build read the one database and
 * message list behind sharedBuild(), while tests that need a refused or rolled-back build make
 * their own FirebirdFile. The helpers turn an engine column and a word of the catalogue's notation
 * into the same DbColumn, so both sides compare as text. The generator test adds rows to the
 * shared file and expects keys 1 and 2, so it needs generators that nothing has moved before it.
 */
#include "SharedBuild.h"

#include "data/Error.h"
#include "schema/FireBirdTables.h"
#include "schema/Indexes.h"
#include "schema/Views.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

using schema::TFBTablolarDatabase;
using schema::TFireBirdTables;

namespace {

// Finds the key by its type and not by its position, because some tables declare it last. The
// result is empty when the table has no AutoInc column.
QString keyColumn(int index)
{
    // The columns of all tables lie in one flat array; a table owns columnCount entries of it from
    // firstColumn on.
    const schema::TableDef& table = TFBTablolarDatabase::Table(index);
    for (int c = 0; c < table.columnCount; ++c) {
        const schema::ColumnDef& column = schema::kCatalogueColumns[table.firstColumn + c];
        if (column.type == schema::ColumnType::AutoInc)
            return column.name;
    }
    return {};
}

// Gives the name a table has in the database, which can differ from its catalogue key: long keys
// are shortened.
QString createdName(int index)
{
    // The branch table takes its name from FSubeTableName, so this must be the value sharedBuild()
    // sets, or the lookup for that table finds nothing.
    TFireBirdTables catalogue;
    catalogue.FSubeTableName = "TBLSUBELER";
    return catalogue.CreatedTableName(index);
}

// One column as the engine's metadata holds it.
struct DbColumn
{
    QString name;
    // Counts from 0, as the engine does.
    int position;
    int type; // RDB$FIELD_TYPE
    int subType;
    // Stays 0 for types that have no character length.
    int length; // characters
    int precision;
    // Minus the number of decimals: -4 means four digits after the point.
    int scale;
    QString charset;
    QString collation;
    bool notNull;

    // Puts every attribute into one line, so a single comparison covers the column and a failure
    // shows both sides whole. An integer key in first place reads "ID@0 type 8/0 len 0 prec 0
    // scale 0", then the empty character set and collation, then "not null".
    QString describe() const
    {
        return QString("%1@%2 type %3/%4 len %5 prec %6 scale %7 %8 %9%10")
            .arg(name)
            .arg(position)
            .arg(type)
            .arg(subType)
            .arg(length)
            .arg(precision)
            .arg(scale)
            .arg(charset, collation, notNull ? " not null" : "");
    }
};

// Reads the columns of one table in their declared order. The name must be written as the engine
// stores it, in upper case for unquoted names.
QList<DbColumn> dbColumns(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    // System names are blank-padded, hence the TRIMs. The character set and collation come through
    // LEFT JOINs so that numbers and dates, which have neither, keep their row. A collation id is
    // unique only within its character set, so the join needs both ids; a collation set on the
    // column itself wins over that of its domain.
    q.prepare("SELECT TRIM(RF.RDB$FIELD_NAME), RF.RDB$FIELD_POSITION, F.RDB$FIELD_TYPE, "
              "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$CHARACTER_LENGTH, 0), "
              "COALESCE(F.RDB$FIELD_PRECISION, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
              "COALESCE(TRIM(CS.RDB$CHARACTER_SET_NAME), ''), COALESCE(TRIM(CO.RDB$COLLATION_NAME), ''), "
              "COALESCE(RF.RDB$NULL_FLAG, 0) "
              "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
              "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
              "LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
              " AND CO.RDB$COLLATION_ID = COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID) "
              "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION");
    q.addBindValue(table);
    // A failed query leaves nothing to fetch, so it shows up in the callers as a wrong column
    // count.
    q.exec();
    QList<DbColumn> columns;
    while (q.next())
        columns.append({ q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
            q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt(), q.value(7).toString(), q.value(8).toString(),
            q.value(9).toInt() != 0 });
    return columns;
}

// Follows the primary key constraint to the index behind it and that index's column. It reads one
// row only, which is enough for keys of a single column; without a primary key the result is
// empty.
QString primaryKeyColumn(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
              "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
              "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'");
    q.addBindValue(table);
    q.exec();
    return q.next() ? q.value(0).toString() : QString();
}

// What the engine holds for a column written in the catalogue's notation.
DbColumn expected(const QString& name, int position, const QString& word)
{
    // The zeros match what the query in dbColumns puts in place of null. A word that no branch
    // below knows keeps type 0, which no engine column has, so a misspelt notation fails the
    // comparison.
    DbColumn c { name, position, 0, 0, 0, 0, 0, {}, {}, false };
    static const QRegularExpression stringWord("^string\\((\\d+)\\)$");
    const auto m = stringWord.match(word);
    if (word == "autoinc") {
        // Type 8 is INTEGER. The key differs from a plain integer column only in being not null.
        c.type = 8;
        c.notNull = true;
    } else if (word == "integer") {
        c.type = 8;
    } else if (word == "float" || word == "float(2)") {
        c.type = 16; // DECIMAL(18, n) is a scaled 64-bit integer
        c.subType = 2;
        c.precision = 18;
        // A bare float keeps four decimals and float(2) keeps two, so the scale is -4 or -2 with
        // the same precision.
        c.scale = word == "float" ? -4 : -2;
    } else if (m.hasMatch()) {
        // Type 37 is VARCHAR: "string(50)" gives length 50, counted in characters.
        c.type = 37;
        c.length = m.captured(1).toInt();
        c.charset = "WIN1254";
        c.collation = "PXW_TURK";
    } else if (word == "timestamp") {
        // Type 35 is TIMESTAMP; columns that hold only a time of day use it too.
        c.type = 35;
    } else if (word == "memo" || word == "ansi memo") {
        // Type 261 is BLOB and subtype 1 marks it as text. Both memo words lead to the same engine
        // column.
        c.type = 261;
        c.subType = 1;
        c.charset = "WIN1254";
        c.collation = "PXW_TURK";
    } else if (word == "blob") {
        c.type = 261; // binary: no character set
    }
    return c;
}

} // namespace

// Compares the tables in both directions: each catalogue entry must exist with its full number of
// columns, and the database must hold no table beyond them.
TEST(SchemaBuild, CreatesEveryTableButTheDiagramTable)
{
    SharedBuild& build = sharedBuild();
    QStringList names = build.file.tableNames();
    // One less than the catalogue's entries, as the entry at index 2 is not created.
    EXPECT_EQ(names.size(), 360);

    QStringList expectedNames;
    int totalColumns = 0;
    for (int i = 0; i < TFBTablolarDatabase::TableCount(); ++i) {
        if (i == 2)
            continue; // sysdiagrams
        expectedNames << createdName(i);
        const int columns = dbColumns(build.file.db(), createdName(i)).size();
        // Checked per table as well as in total, so that a failure names the table and two
        // opposite errors cannot cancel out.
        EXPECT_EQ(columns, TFBTablolarDatabase::Table(i).columnCount) << TFBTablolarDatabase::Table(i).key;
        totalColumns += columns;
    }
    // Sorted on both sides, since the comparison is about which tables exist and not about their
    // order.
    names.sort();
    expectedNames.sort();
    EXPECT_EQ(names, expectedNames);
    EXPECT_FALSE(names.contains("SYSDIAGRAMS", Qt::CaseInsensitive));
    // The difference of 5 is the columns of the skipped diagram table.
    EXPECT_EQ(totalColumns, schema::kCatalogueColumnCount - 5);
}

// Each entry pairs a catalogue key with its columns as "NAME word", separated by a comma and a
// blank. Their order matters, because the index in the list is the expected field position.
TEST(SchemaBuild, ColumnsMatchTheEngineMetadata)
{
    // One table of each area, every created table whose key is not its first column, and the short-named
    // production table.
    const std::pair<const char*, const char*> tables[] = {
        { "TBLSTOKGRUPLAR",
            "ID autoinc, KOD1 string(50), KOD2 string(20), KOD5 string(20), KOD3 string(20), KOD4 string(20), "
            "ETKENMADDE string(50), GRUPADI string(32), ACIKLAMA string(50), KDV integer, KDVDAHIL integer, KAR "
            "float" },
        { "TBLTEKLIFHAREKET",
            "ID autoinc, FATURAID integer, STOKID integer, BIRIMID integer, MIKTARI float, KDV integer, KDVTUTARI "
            "float, "
            "ISKONTO1 float, ISKONTO2 float, ISKONTO3 float, ISKONTO4 float, FIYATI float, DOVIZID integer, KUR float, "
            "ISKONTOTOPLAMI float, SIRANO integer, SERINO string(64), KOD1 string(32), KOD2 string(32), KOD3 "
            "string(32), "
            "KOD4 string(32), KOD5 string(32), DEPOID integer, PERSONEL integer, ACIKLAMA string(100), MALIYET float, "
            "TEVKIFATORANI integer, BRUTKDV float, RENKID integer, BEDENID integer, LOTNO string(64), TAKIPNO "
            "string(64), "
            "PALETADET integer, BOBINADET integer, AMBALAJID integer, BRUTKG float, SIPARISID integer, DESEN integer, "
            "OTVYUZDE float, OTVTUTARI float, FIREYUZDE float, PRIM float, PROJEID integer, PROJEBIRIMID integer, "
            "NETKG float" },
        { "TBLDEPOSEVKEMRIDETAY",
            "BASLIKID integer, FIRMA integer, ISEMRINO integer, STOKID integer, BIRIMID integer, MIKTAR float, "
            "RENK integer, LOTNO string(50), AMBALAJID integer, ACIKLAMA string(64), ID autoinc" },
        { "TBLCARIGIRISDETAY",
            "ID autoinc, BASLIKID integer, PORTFOYNO string(16), ACIKLAMA string(64), VADE timestamp, TUTAR float, "
            "DOVIZID integer, KUR float, SIRANO integer, STATUS integer, ISLEM integer, PRIM float" },
        { "TBLSAHSIVISA",
            "ID autoinc, BASLIKID integer, PORTFOYNO string(32), BANKA string(32), KARTADI string(32), "
            "KARTNOSU string(32), BELGENO string(32), ONAYKODU string(32), SONKULLANMATARIHI timestamp, "
            "ISLEMTARIHI timestamp, TUTARI float, TAKSITSAYISI integer, STATUS integer, KAYITTARIHI timestamp, "
            "SIRANO integer" },
        { "TBLPERSONELRAPOR",
            "ID autoinc, PERSONELID integer, BASLAMA timestamp, BITIS timestamp, ACIKLAMA string(128)" },
        { "TBLVZFATURA",
            "ID autoinc, FATURATIPI integer, BELGENO string(16), TARIH timestamp, MUSTERI integer, ADISOYADI "
            "string(64), "
            "TCKIMLIKNO string(16), EMAIL string(64), NAKIT float, VISA float, HAVALE float, NAKITKASA integer, "
            "VISABANKA integer, HAVALEBANKA integer, TUTAR float, KDV float, PERSONEL integer, ONAYLAYAN integer" },
        { "IDRESERV", "ID autoinc, KARTNO integer, MODULID integer, BELGENO string(64)" },
        { "TBLEFATURAAYAR",
            "VKN string(128), USERNAME string(32), PASSWORD string(32), ISLEMTIPI integer, ID autoinc" },
        { "TBLEFATURABIRIM", "BIRIMADI string(32), EFATURABIRIMADI string(32), ID autoinc" },
        { "TBLMASAHAREKETDETAY",
            "ID autoinc, BASLIKID integer, BIRIMID integer, MIKTAR float, TARIH timestamp, OZELLIK string(128), "
            "KISIADI string(32), SIPARISNOTU string(255), FIYATI float" },
        { "TBLOTOISEMRIHAREKET",
            "ID autoinc, BASLIKID integer, SATIRTIPI integer, ISLEMID integer, ACKLAMA string(256), UCRET float, "
            "BOLUMID integer, MIKTAR float" },
        { "TBLISTAKIPISEMRI",
            "ID autoinc, FIRMAID integer, ARACID integer, TARIH timestamp, SAAT timestamp, BELGENO string(50), "
            "ISTIPI integer, ISADI string(50), ACIKLAMA ansi memo, FATURALASTI integer, DUZENLEYEN integer, "
            "DURUM integer, KIRALANANFIRMA integer, UCRET float(2), ISSURESI integer, KIRALAMATIPI integer, "
            "ISBASLAMA timestamp, ISBASLAMASAAT timestamp, KIRALAMAUCRETI float(2)" },
        { "TBLTURPROGRAMOTELODALAR",
            "ID autoinc, PROGRAMOTELID integer, ODASAYISI integer, KISISAYISI integer, ODAUCRETI float, "
            "PROGRAMID integer" },
        { "TBLURETIMSIPARISSEPETI",
            "CARIID integer, KALITEID integer, EBATID integer, DESENID integer, RENKID integer, MIKTAR integer, "
            "ID autoinc" },
        { "TBLSTOKURETIMISEMRIHAREKETAKSESUAR", "ID autoinc, BASLIKID integer, STOKID integer, MIKTAR float" },
        { "TBLKUMASDOKUMACIKISIADEBASLIK",
            "ID autoinc, CARIID integer, TUTARI float, BELGENO string(32), ACIKLAMA string(64), TARIH timestamp, "
            "ISKONTOTIP integer, ALTISKONTO1Y float, ALTISKONTO2Y float, ALTISKONTO1 float, ALTISKONTO2 float, "
            "SATIRISKONTOSU float, OZELKOD1 string(20), OZELKOD2 string(20), OZELKOD3 string(20), OZELKOD4 string(20), "
            "OZELKOD5 string(20), DOVIZID integer, KUR float, FASONUCRETI float, DEPOID integer, PERSONELID integer, "
            "CARIDOVIZTUTARI float, KDV float, AY integer, YIL integer, DELETED integer, KAYITTARIHI timestamp, "
            "KARTNO integer, VADE timestamp, SENDSERVER integer, ENTEGRE integer, MASRAF float, NOTLAR memo, "
            "ISEMRIID integer" },
        { "TBLRENKLENDIRME",
            "ID autoinc, MODULID integer, FIELDNAME integer, OPERAND integer, FIELDVALUE string(50), "
            "TEXTCOLOR string(16), BACKCOLOR string(16), LINECOLOR string(16), LINECOLORED integer" },
        { "TBLMUADILKODLAR",
            "ID autoinc, KALITEID integer, EBATID integer, DESENID integer, RENKID integer, BARKOD string(64), "
            "KOD string(32), ATLOS integer, DESEN blob" },
    };
    SharedBuild& build = sharedBuild();
    for (const auto& [key, notation] : tables) {
        // An unknown key gives a negative index, which must not reach createdName.
        const int index = TFBTablolarDatabase::IndexOfKey(key);
        ASSERT_GE(index, 0) << key;
        // The metadata knows the created name only: TBLSTOKURETIMISEMRIHAREKETAKSESUAR has 34
        // characters, more than the 31 the engine allows.
        const QString table = createdName(index);
        const QList<DbColumn> actual = dbColumns(build.file.db(), table);
        const QStringList words = QString(notation).split(", ");
        // Must stop the test on a mismatch, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(actual.size(), words.size()) << key;
        QString autoinc;
        for (int i = 0; i < words.size(); ++i) {
            const QString name = words[i].section(' ', 0, 0);
            // Takes everything after the first blank, so that "ansi memo" stays one word.
            const QString word = words[i].section(' ', 1);
            if (word == "autoinc")
                autoinc = name;
            EXPECT_EQ(actual[i].describe().toStdString(), expected(name, i, word).describe().toStdString()) << key;
        }
        // The numbered column has to be the primary key too, wherever it stands in the table.
        EXPECT_EQ(primaryKeyColumn(build.file.db(), table), autoinc) << key;
    }
}

// Fixes the number and order of the progress texts, which follow the stages of the build.
TEST(SchemaBuild, SendsOneProgressTextPerTableInListOrder)
{
    // With t as set below, messages[t + n] is the text of the nth created table. The opening text
    // is at 0 and the index drops fill 1 to kDropIndexCount, so the first table comes at
    // kDropIndexCount + 1.
    const QStringList& messages = sharedBuild().messages;
    // The opening text, one per dropped index name, one per table, one per view, two per created index.
    const int t = 1 + schema::kDropIndexCount - 1;
    // The texts below are read by index, so a wrong count has to end the test here.
    ASSERT_EQ(messages.size(), 1 + schema::kDropIndexCount + 360 + schema::kViewCount + 2 * schema::kIndexCount);
    EXPECT_EQ(messages[0], "Tablolar Yeniden Oluşturuluyor...");
    EXPECT_EQ(messages[t + 1], "IDRESERV Tablosu Yeniden Oluşturuluyor...");
    EXPECT_EQ(messages[t + 2], "KVRTBLETIKET Tablosu Yeniden Oluşturuluyor...");
    // The catalogue's third entry, the diagram table, sends no text, so its fourth entry is the
    // third one announced.
    EXPECT_EQ(messages[t + 3], "TBLALFATBASLIK Tablosu Yeniden Oluşturuluyor...");
    // Long production keys are named in full although their tables carry short names; the branch table by key.
    EXPECT_EQ(messages[t + 284], "TBLSTOKURETIMISEMRIHAREKETAKSESUAR Tablosu Yeniden Oluşturuluyor...");
    EXPECT_EQ(messages[t + 292], "TBLSUBELER Tablosu Yeniden Oluşturuluyor...");
    EXPECT_EQ(messages[t + 358], "TBLZIMMET Tablosu Yeniden Oluşturuluyor...");
    EXPECT_EQ(messages[t + 359], "TBLZIMMETDETAY Tablosu Yeniden Oluşturuluyor...");
    // The last table; the view and index texts follow it.
    EXPECT_EQ(messages[t + 360], "TBLZIYARET Tablosu Yeniden Oluşturuluyor...");
}

// Tries the triggers and generators by inserting rows, then checks that running the generator step
// again is harmless. The order counts: the later checks rely on each generator standing at 2 after
// the two inserts.
TEST(SchemaBuild, EveryTableNumbersItsKeyFromItsGenerator)
{
    SharedBuild& build = sharedBuild();
    QSqlDatabase db = build.file.db();
    for (int i = 0; i < TFBTablolarDatabase::TableCount(); ++i) {
        if (i == 2)
            continue;
        const QString table = createdName(i);
        // Not every key is called ID; TBLLIMANCIKIS uses IND, for one.
        const QString key = keyColumn(i);
        QSqlQuery q(db);
        // DEFAULT VALUES leaves the key null, which is the case the trigger fills from the
        // generator. The two rows stay in the shared file.
        ASSERT_TRUE(q.exec("INSERT INTO " + table + " DEFAULT VALUES")) << table.toStdString();
        ASSERT_TRUE(q.exec("INSERT INTO " + table + " DEFAULT VALUES")) << table.toStdString();
        ASSERT_TRUE(q.exec("SELECT " + key + " FROM " + table + " ORDER BY 1"));
        QList<int> keys;
        while (q.next())
            keys << q.value(0).toInt();
        // Holds only if the table was empty and its generator untouched before this test.
        EXPECT_EQ(keys, (QList<int> { 1, 2 })) << table.toStdString();
    }

    // A second run creates nothing, raises nothing and moves no generator.
    TFireBirdTables catalogue;
    EXPECT_NO_THROW(catalogue.CreateGenerators(build.file.conn()));
    for (int i = 0; i < TFBTablolarDatabase::TableCount(); ++i) {
        if (i == 2)
            continue;
        const auto names = TFireBirdTables::GeneratorNamesFor(TFBTablolarDatabase::Table(i).key);
        // GEN_ID with a step of 0 reads the generator without moving it, so the check can be
        // repeated.
        EXPECT_EQ(build.file.value("SELECT GEN_ID(" + names.generator + ", 0) FROM RDB$DATABASE").toInt(), 2)
            << names.generator.toStdString();
    }
    // One generator and one trigger for each created table. A second set under other names would
    // show here.
    EXPECT_EQ(
        build.file.value("SELECT COUNT(*) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0").toInt(), 360);
    EXPECT_EQ(
        build.file.value("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0").toInt(), 360);
    // The table name has 29 characters, so adding _BI would make 32, one over the limit of 31. The
    // trigger name therefore drops the last two letters, while the trigger still has to sit on the
    // table with the full name.
    EXPECT_EQ(build.file
                  .value("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                         "'TBLSTKURTMISEMRHARISLMSZGEL_BI'")
                  .toString(),
        "TBLSTKURTMISEMRHARISLMSZGELEN");

    // The engine keeps the trigger body without the statement's last blank.
    EXPECT_EQ(build.file.value("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TBLCARI_BI'")
                  .toString()
                  .toStdString(),
        "AS  BEGIN    if (NEW.ID is NULL) then NEW.ID = GEN_ID(TBLCARI_GEN, 1);   END");
    // The same body for a table whose key is IND: both places that name the key column must follow
    // the catalogue.
    EXPECT_EQ(
        build.file.value("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TBLLIMANCIKIS_BI'")
            .toString()
            .toStdString(),
        "AS  BEGIN    if (NEW.IND is NULL) then NEW.IND = GEN_ID(TBLLIMANCIKIS_GEN, 1);   END");

    // A row that brings its own key keeps it; the generator does not follow it.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("INSERT INTO TBLCARI (ID, KARTNO) VALUES (100, 7)"));
    ASSERT_TRUE(q.exec("INSERT INTO TBLCARI (KARTNO) VALUES (8)"));
    EXPECT_EQ(build.file.value("SELECT ID FROM TBLCARI WHERE KARTNO = 7").toInt(), 100);
    // The generator stood at 2 after the inserts above, so the next key is 3 and not 101.
    EXPECT_EQ(build.file.value("SELECT ID FROM TBLCARI WHERE KARTNO = 8").toInt(), 3);
}

// A table that cannot be created ends the walk with an error; what was created before it stays.
TEST(SchemaBuild, StopsAtTheFirstTableTheEngineRefuses)
{
    FirebirdFile file;
    QSqlQuery q(file.db());
    // Takes the name in advance, so the catalogue's own CREATE TABLE for it fails.
    ASSERT_TRUE(q.exec("CREATE TABLE TBLCARI (X INTEGER)"));

    TFireBirdTables catalogue;
    TFireBirdTable table;
    catalogue.FSubeTableName = "TBLSUBELER";
    QStringList messages;
    catalogue.OnMessage = [&](TFBTablolarDatabase* sender, const QString& msg) {
        EXPECT_EQ(sender, &catalogue);
        messages << msg;
    };
    // Caught by hand and not with EXPECT_THROW, because the message has to name the refused table.
    try {
        catalogue.CreateTables(file.conn(), table);
        FAIL() << "no error";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().contains("TBLCARI")) << e.what();
    }
    // The text goes out before the table is created, so the last one names the table that failed.
    EXPECT_EQ(messages.last(), "TBLCARI Tablosu Yeniden Oluşturuluyor...");
    // The walk must not leave its name list behind when it ends by an exception.
    EXPECT_EQ(catalogue.FTableNames, nullptr);
    const QStringList names = file.tableNames();
    EXPECT_EQ(names.size(), 51); // the 50 tables before it, and the one that was there
    EXPECT_TRUE(names.contains("TBLBUGDAYLAR"));
    // This table would come after the refused one, so its absence shows that the walk did not go
    // on.
    EXPECT_FALSE(names.contains("TBLCARIBANKALAR"));
}

// Runs the file operations on a connection that was never opened, so they must manage without the
// engine.
TEST(FireBirdTables, DatabaseFileOperations)
{
    TempFolder folder;
    db::Connection none;
    TFireBirdTables catalogue;
    // The content is no database at all; dropping it has to work on the file alone.
    const QString path = folder.write("ESKI.FDB", "x");
    // Creating is expected to leave no file behind, as the next check shows.
    catalogue.CreateDatabase(none, folder.file("YENI.FDB"));
    EXPECT_FALSE(QFile::exists(folder.file("YENI.FDB")));
    // Dropping a file that does not exist must pass quietly.
    catalogue.DropDatabase(none, folder.file("YOK.FDB"));
    catalogue.DropDatabase(none, path);
    EXPECT_FALSE(QFile::exists(path));

    // A stale name set beforehand shows that reading clears it, even when the connection has
    // nothing to give.
    catalogue.FSchemaName = "X";
    catalogue.ReadSchemaName(none);
    EXPECT_TRUE(catalogue.FSchemaName.isEmpty());
}

TEST(SchemaBuild, PrefixChangesTheCreatedNamesButNotTheTexts)
{
    FirebirdFile file;
    TFireBirdTables catalogue;
    TFireBirdTable table;
    catalogue.FTablePrefix = "X";
    catalogue.FSubeTableName = "SUBE";
    QStringList messages;
    catalogue.OnMessage = [&](TFBTablolarDatabase*, const QString& msg) { messages << msg; };
    // The longest key is exactly 31 characters: behind any prefix the engine refuses its name.
    EXPECT_THROW(catalogue.CreateTables(file.conn(), table), vz::Error);
    // The caller's table object keeps the name of the table being created when the error came: one
    // letter of prefix and 31 of key, 32 in all.
    EXPECT_EQ(table.TableName(), "XTBLSTOKURETIMISEMRIHAREKETDETAY");

    const QStringList names = file.tableNames();
    EXPECT_EQ(names.size(), 285); // positions 1 to 286 but the diagram table
    // Two catalogue names do not begin with TBL, so they are allowed for by name.
    for (const QString& name : names)
        EXPECT_TRUE(name.startsWith("XTBL") || name == "XIDRESERV" || name == "XKVRTBLETIKET") << name.toStdString();
    // Shortened names get the prefix as well and still fit.
    EXPECT_TRUE(names.contains("XTBLSTOKURTMISEMRHARAKS"));
    // The table texts name the keys; the index drops before them name the prefixed tables.
    const auto tableTexts = [](const QStringList& all) {
        QStringList texts;
        for (const QString& text : all) {
            if (!text.contains(" Tablosu İçin "))
                texts << text;
        }
        return texts;
    };
    // 287 texts are the opening one, the 285 created tables and the refused one. They equal those
    // of the build without a prefix, since they name the keys.
    EXPECT_EQ(tableTexts(messages), tableTexts(sharedBuild().messages).mid(0, 287));
}

// FSubeTableName is left unset here, so the branch table has no name to be created under.
TEST(SchemaBuild, AnEmptyBranchNameEndsTheWalkAtTheBranchTable)
{
    FirebirdFile file;
    TFireBirdTables catalogue;
    TFireBirdTable table;
    QStringList messages;
    catalogue.OnMessage = [&](TFBTablolarDatabase*, const QString& msg) { messages << msg; };
    EXPECT_THROW(catalogue.CreateTables(file.conn(), table), vz::Error);
    // The text uses the key and so still names the table, although its created name is empty.
    EXPECT_EQ(messages.last(), "TBLSUBELER Tablosu Yeniden Oluşturuluyor...");
    EXPECT_EQ(file.tableNames().size(), 291); // positions 1 to 292 but the diagram table
}

// Looks for the columns that the document headers and lines must have. Further columns are
// allowed, since the check is for presence and not for equality.
TEST(SchemaBuild, DocumentTablesHoldEveryColumnThePostingWrites)
{
    const QStringList headerCore = { "CARIID", "TUTARI", "BELGENO", "ACIKLAMA", "TARIH", "ISKONTOTIP", "ALTISKONTO1Y",
        "ALTISKONTO2Y", "ALTISKONTO1", "ALTISKONTO2", "SATIRISKONTOSU", "OZELKOD1", "OZELKOD2", "OZELKOD3", "OZELKOD4",
        "OZELKOD5", "DOVIZID", "KUR", "DEPOID", "PERSONELID", "CARIDOVIZTUTARI", "KDV", "AY", "YIL", "DELETED",
        "KAYITTARIHI", "KARTNO", "VADE", "MASRAF", "ENTEGRE", "OTVTUTARI" };
    const QStringList lineCore = { "FATURAID", "STOKID", "BIRIMID", "MIKTARI", "KDV", "KDVTUTARI", "ISKONTO1",
        "ISKONTO2", "ISKONTO3", "ISKONTO4", "FIYATI", "DOVIZID", "KUR", "ISKONTOTOPLAMI", "SIRANO", "SERINO", "DEPOID",
        "PERSONEL", "MALIYET", "RENKID", "DESEN", "BEDENID", "OTVYUZDE", "OTVTUTARI", "PRIM" };
    struct Kind
    {
        const char* code;
        QStringList header; // beyond the core
        QStringList line;
    };
    // Lists per document only what goes beyond the two core lists; empty braces mean that the core
    // is enough.
    const Kind kinds[] = {
        { "ALFAT", {}, { "SIPARISID" } },
        { "SATFAT", { "SUBEID" }, { "SIPARISID" } },
        { "ALFATIADE", {}, {} },
        { "SATFATIADE", {}, {} },
        { "ALIRS", { "FATURALASTI" }, { "SIPARISID" } },
        { "SATIRS", { "FATURALASTI", "SUBEID" }, { "SIPARISID" } },
        { "ALSIP", {}, {} },
        { "VERSIP", {}, {} },
    };
    SharedBuild& build = sharedBuild();
    // A table that does not exist gives an empty list, so each of its columns is then reported as
    // missing.
    const auto namesOf = [&](const QString& table) {
        QStringList names;
        for (const DbColumn& c : dbColumns(build.file.db(), table))
            names << c.name;
        return names;
    };
    for (const Kind& kind : kinds) {
        // The code forms both names: ALFAT gives TBLALFATBASLIK and TBLALFATHAREKET. They are used
        // as created names directly, which works because these keys are not shortened.
        const QString header = QString("TBL%1BASLIK").arg(kind.code);
        const QString line = QString("TBL%1HAREKET").arg(kind.code);
        const QStringList headerColumns = namesOf(header);
        const QStringList lineColumns = namesOf(line);
        for (const QString& c : headerCore + kind.header)
            EXPECT_TRUE(headerColumns.contains(c)) << header.toStdString() << "." << c.toStdString();
        for (const QString& c : lineCore + kind.line)
            EXPECT_TRUE(lineColumns.contains(c)) << line.toStdString() << "." << c.toStdString();
    }
}

// Creating a single table and its generator must join a transaction that is already open and leave
// its end to the caller.
TEST(SchemaBuild, CallersTransactionStaysTheCallers)
{
    FirebirdFile file;
    TFireBirdTables catalogue;
    TFireBirdTable table;
    file.conn().StartTransaction();
    catalogue.CreateTable(file.conn(), TFBTablolarDatabase::IndexOfKey("IDRESERV"), table);
    catalogue.CreateGenerator(file.conn(), "IDRESERV");
    // A commit inside either call would have closed the transaction by now.
    EXPECT_TRUE(file.conn().InTransaction());
    file.conn().Rollback();
    // The engine's table definitions are transactional, so the rollback has to take the new table
    // away again.
    EXPECT_TRUE(file.tableNames().isEmpty());
    EXPECT_EQ(file.value("SELECT COUNT(*) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0").toInt(), 0);
}

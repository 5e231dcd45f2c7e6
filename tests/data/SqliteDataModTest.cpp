/*
 * Checks the local SQLite data module on database files in a temporary folder. ConnectToDB creates
 * a missing file with its tables, or adds the missing columns to an older one, and the tests then
 * read the structure and rows back through the module's own connection. Dropping the database is
 * checked last, as it needs that connection closed.
 */
#include "data/SqliteDataMod.h"
#include "data/Error.h"
#include "data/LocalTablolarDatabase.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList columnsOf(db::Connection& conn, const QString& table)
{
    db::Query q(&conn);
    q.Open("PRAGMA table_info(" + table + ")");
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName("name").AsString() + ' ' + q.FieldByName("type").AsString();
    return out;
}

} // namespace

TEST(SqliteDataMod, NewFileGetsTheNineTablesAndAnswers)
{
    TempFolder folder;
    const QString path = folder.file("VESKORA.DB");
    vz::TsqliteDM dm;
    dm.ConnectToDB(path);
    EXPECT_TRUE(QFile::exists(path));
    const QStringList tables = dm.conn->GetTableNames(false);
    for (const catalogue::TableDef& t : local::TTablolarDatabase::TableList())
        EXPECT_TRUE(tables.contains(QString::fromLatin1(t.name))) << t.name;
    EXPECT_EQ(local::TTablolarDatabase::TableList().size(), 9u);
    EXPECT_EQ(dm.DizaynCount(), 0);

    // Values that are neither a default nor a real id, so the checks below show that a missing row
    // sets both to 1.
    int depo = -5, kasa = -5;
    EXPECT_FALSE(dm.ReadDepoKasa(12, depo, kasa));
    EXPECT_EQ(depo, 1);
    EXPECT_EQ(kasa, 1);

    // The second call must find the row and add no other. The name carries a quote, which has to
    // reach the table unchanged.
    dm.CheckPersonelYetki(12, "O'Neil");
    dm.CheckPersonelYetki(12, "O'Neil");
    db::Query q(dm.conn.get());
    q.Open("SELECT ID, PERSONELADI FROM TBLYETKILER WHERE PERSONELID = 12");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("PERSONELADI").AsString(), "O'Neil");
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1); // the key counts by itself

    dm.conn->ExecSQL("UPDATE TBLYETKILER SET DEPOID = 3, KASAID = 4 WHERE PERSONELID = 12");
    EXPECT_TRUE(dm.ReadDepoKasa(12, depo, kasa));
    EXPECT_EQ(depo, 3);
    EXPECT_EQ(kasa, 4);
    // The plain-integer key of the campaign table takes what it is given.
    dm.conn->ExecSQL("INSERT INTO TBLPROTOKOLKAMPANYA (ID, STOKID) VALUES (40, 1)");
}

TEST(SqliteDataMod, OlderFileIsCompletedPastAColumnItCannotChange)
{
    TempFolder folder;
    const QString path = folder.file("VESKORA.DB");
    {
        // The inner block ends this connection before the module opens the same file.
        db::Connection old({ "DriverID=SQLite", "Database=" + path });
        old.Open();
        // PERSONELADI is narrower than declared: SQLite cannot change it, the columns after it still come.
        old.ExecSQL("CREATE TABLE TBLYETKILER (ID INTEGER PRIMARY KEY AUTOINCREMENT, PERSONELID INTEGER, "
                    "PERSONELADI VARCHAR(20), EKSISATIS INTEGER)");
        old.ExecSQL("INSERT INTO TBLYETKILER (PERSONELID, PERSONELADI, EKSISATIS) VALUES (5, 'Ali', 1)");
        old.ExecSQL("CREATE TABLE TBLPRINTER (ID INTEGER PRIMARY KEY AUTOINCREMENT, PRNTYPE INTEGER)");
        old.ExecSQL("INSERT INTO TBLPRINTER (PRNTYPE) VALUES (1)");
    }
    vz::TsqliteDM dm;
    dm.ConnectToDB(path);
    // Missing columns are added behind the existing ones, so EKSISATIS keeps its fourth place and
    // YAZICIPORTU follows it. PERSONELADI keeps its old width of 20.
    EXPECT_EQ(columnsOf(*dm.conn, "TBLYETKILER"),
        (QStringList { "ID INTEGER", "PERSONELID INTEGER", "PERSONELADI VARCHAR(20)", "EKSISATIS INTEGER",
            "YAZICIPORTU VARCHAR(64)", "DEPOID INTEGER", "KASAID INTEGER", "CARILISTELEME INTEGER",
            "TARIHDEGISTIR INTEGER", "FATURASIL INTEGER", "TAHSILATSIL INTEGER", "KDVDAHILFIYAT INTEGER",
            "SATIRBIRLESTIR INTEGER", "ISKONTOYAPAR INTEGER", "FIYATDEGISTIR INTEGER", "MAXISKONTO DECIMAL(18, 8)" }));
    EXPECT_EQ(columnsOf(*dm.conn, "TBLPRINTER"),
        (QStringList { "ID INTEGER", "PRNTYPE INTEGER", "ISLEM INTEGER", "PRNDATA VARCHAR(128)" }));
    EXPECT_EQ(dm.DizaynCount(), 1);
    int depo = 0, kasa = 0;
    // A row that exists gives true even when its DEPOID is null. The null reads as 0, not as the 1
    // used when there is no row.
    EXPECT_TRUE(dm.ReadDepoKasa(5, depo, kasa));
    EXPECT_EQ(depo, 0); // the new column is empty
}

TEST(SqliteDataMod, OnlyTheConfiguredFileCanBeDropped)
{
    TempFolder folder;
    // Any file will do here, since the call must be refused before the content matters.
    const QString other = folder.write("BASKA.DB", "x");
    vz::TsqliteDM dm;
    dm.ConnectToDB(folder.file("VESKORA.DB"));
    auto link = catalogue::linkOn(*dm.conn);
    local::TSQLiteTables tables;
    EXPECT_THROW(tables.DropDatabase(*link, other), vz::Error);
    EXPECT_TRUE(QFile::exists(other));
    // Closed first, so that no open handle of this connection holds the file while it is removed.
    dm.conn->Close();
    tables.DropDatabase(*link, folder.file("VESKORA.DB"));
    EXPECT_FALSE(QFile::exists(folder.file("VESKORA.DB")));
}

#include "setup/DatabaseCreation.h"
#include "data/Error.h"
#include "data/IniFile.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "setup/StoredProcedures.h"
#include "support/TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QStringList fbParams(const QString& path)
{
    return { "DriverID=FB", "Protocol=LOCAL", "CharacterSet=WIN1254", "Database=" + path, "user_Name=SYSDBA",
        "password=x" };
}

int intValue(db::Connection& conn, const QString& sql)
{
    db::Query q(&conn);
    q.Open(sql);
    return q.Fields(0).AsInteger();
}

// One full installation per test binary: building the whole catalogue takes seconds.
class DatabaseCreation : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new TempFolder;
        setup::DatabaseCreation step(folder->path());
        step.setProgress([](const QString& msg) { messages << msg; });
        step.buildDatabase(QStringLiteral("O'NEIL"), QStringLiteral("şifre"));
        conn = new db::Connection(fbParams(folder->file("VESKORA.FDB")));
        conn->Open();
    }
    static void TearDownTestSuite()
    {
        delete conn;
        delete folder;
    }

    static TempFolder* folder;
    static db::Connection* conn;
    static QStringList messages;
};

TempFolder* DatabaseCreation::folder = nullptr;
db::Connection* DatabaseCreation::conn = nullptr;
QStringList DatabaseCreation::messages;

} // namespace

TEST_F(DatabaseCreation, BuildsTheWholeDatabaseAndWritesTheSettings)
{
    EXPECT_FALSE(QFileInfo::exists(folder->file("VESKORA.FDB.kurulum")));
    EXPECT_TRUE(QFileInfo::exists(folder->file("VESKORA.DAT")));
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_EQ(intValue(*conn, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), 4096);
    // Built without synchronous writes, put in place with them on.
    EXPECT_EQ(intValue(*conn, "SELECT MON$FORCED_WRITES FROM MON$DATABASE"), 1);
    db::Query charset(conn);
    charset.Open("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE");
    EXPECT_EQ(charset.Fields(0).AsString().trimmed(), "WIN1254");

    EXPECT_EQ(intValue(*conn,
                  "SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                  "AND RDB$VIEW_BLR IS NULL"),
        360);
    EXPECT_EQ(intValue(*conn,
                  "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL "
                  "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
        8);
    EXPECT_EQ(intValue(*conn,
                  "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                  "RDB$PROCEDURE_NAME IN ('ISKONTODUS', 'ISKONTOTUTARI', 'DATETOSTR', 'ISNUMERIC', "
                  "'FAALIYET')"),
        5);
    EXPECT_GE(intValue(*conn,
                  "SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                  "AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$'"),
        325);
}

TEST_F(DatabaseCreation, FirstRowsAndTheirGenerators)
{
    db::Query q(conn);
    q.Open("SELECT ID, KARTNO, AD, SOYAD, KULLANICIADI, PASSWORD, KAYITTARIHI FROM TBLPERSONEL");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("AD").AsString(), "O'NEIL");
    EXPECT_EQ(q.FieldByName("KULLANICIADI").AsString(), "O'NEIL");
    EXPECT_EQ(q.FieldByName("SOYAD").AsString(), "");
    EXPECT_EQ(q.FieldByName("PASSWORD").AsString(), QString::fromUtf8("şifre"));
    EXPECT_LT(q.FieldByName("KAYITTARIHI").AsDateTime().secsTo(QDateTime::currentDateTime()), 600);

    // Every value of the four first rows; the card dates are whole minutes.
    struct Row
    {
        const char* table;
        const char* columns;
        const char* expected;
    };
    const Row rows[] = {
        { "TBLPERSONEL", "ID, KARTNO, DELETED, AKTIF, PERSONELTIP, AD, SOYAD, KULLANICIADI, PRIMORANI",
            "1|1|0|1|0|O'NEIL||O'NEIL|0" },
        { "TBLBANKALAR", "ID, KARTNO, BANKAKODU, BANKAADI, DELETED", "1|1|VISA|VISA BANKA|0" },
        { "TBLDEPOLAR", "ID, KARTNO, KOD, ACIKLAMA, DELETED", "1|1|MERKEZ|MERKEZ DEPO|0" },
        { "TBLKASALAR", "ID, KASAADI, ACIKLAMA, DELETED", "1|MERKEZ|MERKEZ KASA|0" },
    };
    for (const Row& row : rows) {
        db::Query r(conn);
        r.Open(QStringLiteral("SELECT %1, KAYITTARIHI FROM %2").arg(row.columns, row.table));
        ASSERT_EQ(r.RecordCount(), 1) << row.table;
        QStringList values;
        for (int i = 0; i + 1 < r.FieldCount(); ++i)
            values << r.Fields(i).AsString().trimmed();
        EXPECT_EQ(values.join('|'), QString::fromUtf8(row.expected)) << row.table;
        const QDateTime at = r.FieldByName("KAYITTARIHI").AsDateTime();
        EXPECT_TRUE(at.isValid()) << row.table;
        EXPECT_EQ(at.time().second(), 0) << row.table;
        EXPECT_EQ(at.time().msec(), 0) << row.table;
    }

    for (const char* table : { "TBLPERSONEL", "TBLBANKALAR", "TBLDEPOLAR", "TBLKASALAR" }) {
        EXPECT_EQ(intValue(*conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = 1").arg(table)), 1) << table;
        EXPECT_EQ(intValue(*conn, QStringLiteral("SELECT GEN_ID(%1_GEN, 0) FROM RDB$DATABASE").arg(table)), 1) << table;
    }
    // The next row without a key is numbered 2.
    conn->ExecSQL("INSERT INTO TBLKASALAR (KASAADI) VALUES ('İKİNCİ')");
    EXPECT_EQ(intValue(*conn, "SELECT ID FROM TBLKASALAR WHERE KASAADI = 'İKİNCİ'"), 2);
    conn->ExecSQL("DELETE FROM TBLKASALAR WHERE ID = 2");
}

TEST_F(DatabaseCreation, ActivityProcedureSumsOneStaffMembersDay)
{
    const QString day = "'2024-03-05 00:00'";
    conn->ExecSQL("INSERT INTO TBLSATFATBASLIK (KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
                  "VALUES (900, '2024-03-05 10:00', 0, 1, 1, 150, 0)");
    conn->ExecSQL("INSERT INTO TBLSATFATBASLIK (KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
                  "VALUES (901, '2024-03-05 11:00', 5, 1, 1, 40, 0)");
    conn->ExecSQL("INSERT INTO TBLSATFATBASLIK (KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
                  "VALUES (902, '2024-03-05 12:00', 0, 1, 1, 1000, 1)");
    conn->ExecSQL("INSERT INTO TBLSATFATHAREKET (FATURAID, STOKID, MIKTARI, FIYATI, MALIYET) "
                  "VALUES (900, 77, 3, 50, 30)");

    db::Query q(conn);
    q.Open("SELECT * FROM FAALIYET(" + day + ", '2024-03-05 23:59', 1, 1, 1)");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("DEPO").AsString(), "MERKEZ DEPO");
    EXPECT_EQ(q.FieldByName("KASA").AsString(), "MERKEZ KASA");
    EXPECT_EQ(q.FieldByName("PERSONEL").AsString(), "O'NEIL ");
    EXPECT_DOUBLE_EQ(q.FieldByName("PESINSATIS").AsFloat(), 150);
    EXPECT_DOUBLE_EQ(q.FieldByName("CARISATIS").AsFloat(), 40);
    EXPECT_DOUBLE_EQ(q.FieldByName("KAR").AsFloat(), 60);
    EXPECT_TRUE(q.FieldByName("IADE").IsNull());

    // Another day: the names, and null sums.
    q.Open("SELECT * FROM FAALIYET('2020-01-01 00:00', '2020-01-01 23:59', 1, 1, 1)");
    EXPECT_EQ(q.FieldByName("DEPO").AsString(), "MERKEZ DEPO");
    EXPECT_TRUE(q.FieldByName("PESINSATIS").IsNull());
    EXPECT_TRUE(q.FieldByName("HARCAMA").IsNull());

    conn->ExecSQL("DELETE FROM TBLSATFATHAREKET WHERE FATURAID = 900");
    conn->ExecSQL("DELETE FROM TBLSATFATBASLIK WHERE KARTNO IN (900, 901, 902)");
}

TEST(DatabaseCreationRerun, WithTheFilePresentOnlyTheSettingsAreWritten)
{
    // A file copied in under another letter case is the same database.
    for (const char* name : { "VESKORA.FDB", "veskora.fdb" }) {
        TempFolder folder;
        folder.write(name, "");
        setup::DatabaseCreation step(folder.path());
        step.buildDatabase("KASIYER", "");
        EXPECT_EQ(QDir(folder.path()).entryList({ "*.fdb", "*.FDB" }, QDir::Files), QStringList({ name })) << name;
        EXPECT_EQ(QFileInfo(folder.file(name)).size(), 0) << name;
        EXPECT_EQ(vz::IniFile(folder.file("VESKORA.DAT")).readString("GENEL", "STYLE", ""), "Auric") << name;
    }
}

TEST(DatabaseCreationFailure, RefusedFirstUserLeavesNothingBehind)
{
    struct Case
    {
        QString user;
        QString password;
    };
    const Case cases[] = { { QString(26, 'A'), "" }, { "KASIYER", QString(33, 'x') } };
    for (const Case& c : cases) {
        TempFolder folder;
        setup::DatabaseCreation step(folder.path());
        try {
            step.buildDatabase(c.user, c.password);
            ADD_FAILURE() << "a refused first user must stop the installation";
        } catch (const vz::Error& e) {
            EXPECT_TRUE(e.Message().contains("en fazla")) << e.Message().toStdString();
        }
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST(DatabaseCreationFailure, EngineRefusingAFirstRowLeavesNoDatabaseAndNoSettings)
{
    TempFolder folder;
    setup::DatabaseCreation step(folder.path());
    // Characters outside the database's Turkish character set cannot be stored.
    try {
        step.buildDatabase("KASIYER", QString::fromUtf8("密码"));
        ADD_FAILURE() << "the refused row must stop the installation";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("TBLPERSONEL tablosuna ilk kayıt yazılamadı")))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    // Corrected input completes the installation.
    step.buildDatabase("KASIYER", "1234");
    EXPECT_TRUE(QFileInfo::exists(folder.file("VESKORA.FDB")));
    EXPECT_TRUE(QFileInfo::exists(folder.file("VESKORA.DAT")));
}

TEST(DatabaseCreationFailure, UnwritableSettingsAfterACompleteDatabaseAreWrittenByTheRerun)
{
    TempFolder folder;
    setup::DatabaseCreation step(folder.path());
    // A folder where the settings file should be makes the last step fail.
    QDir(folder.path()).mkdir("VESKORA.DAT");
    EXPECT_THROW(step.buildDatabase("KASIYER", ""), vz::Error);
    EXPECT_FALSE(QFileInfo::exists(folder.file("VESKORA.FDB.kurulum")));

    QDir(folder.path()).rmdir("VESKORA.DAT");
    step.buildDatabase("KASIYER", "");
    EXPECT_TRUE(QFileInfo::exists(folder.file("VESKORA.DAT")));
}

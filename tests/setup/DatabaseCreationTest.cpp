/*
 * Builds real Firebird databases in temporary folders and checks them through catalogue queries,
 * the first rows, the settings file and what is left after a failure or a kill. The tests of the
 * DatabaseCreation fixture share one installation and one connection, so a test that adds rows
 * takes them out again before it ends. The rerun, failure and kill tests use folders of their own,
 * because what a folder already holds decides how buildDatabase goes on. An fsync defined here
 * records each sync of this program, which lets the first test check the order in which file and
 * folder were synced.
 */
#include "setup/DatabaseCreation.h"
#include "data/Error.h"
#include "data/IniFile.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "data/db/Query.h"
#include "setup/StoredProcedures.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <mutex>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every fsync of this program, in order: "file:<path>", or "folder:<path>" with "+VESKORA.FDB" when
// the database had its final name at that moment.
std::mutex syncedMutex;
// Filled by fsync below and read by the first fixture test, both under the mutex. Nothing empties
// it, so entries of several installations in this process pile up and a lookup has to use the full
// path of its folder.
QStringList synced;

} // namespace

// Takes the place of the C library's fsync for code linked into this program. It notes what the
// descriptor refers to and then passes the call on, so the data still reaches the disk and the
// caller gets the real result.
extern "C" int fsync(int fd)
{
    // RTLD_NEXT finds the next fsync in the search order after this one; a plain lookup by name
    // could find this function again and recurse without end. The static is set once, on the first
    // call.
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    char target[4096];
    // The entry under /proc/self/fd is a link to the open file, so descriptor 7 is looked up as
    // "/proc/self/fd/7". readlink writes no closing zero, which is why the length n goes along
    // when the string is made.
    const ssize_t n
        = readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target - 1);
    struct stat st = {};
    // readlink gives -1 on failure. Such a call is not recorded, but it still goes on to the real
    // fsync.
    if (n > 0 && ::fstat(fd, &st) == 0) {
        const QString path = QString::fromLocal8Bit(target, int(n));
        std::lock_guard<std::mutex> lock(syncedMutex);
        // The final name is looked for at the moment of the sync, so an entry with the ending
        // proves that the rename came first. A folder synced before the rename is kept under its
        // bare path.
        if (S_ISDIR(st.st_mode))
            synced << "folder:" + path
                    + (QFileInfo::exists(path + "/VESKORA.FDB") ? QStringLiteral("+VESKORA.FDB") : QString());
        else
            synced << "file:" + path;
    }
    // The lock has been released by now, so a slow disk does not hold up other threads that want
    // to record a sync.
    return real(fd);
}

namespace {

// Parameters for a database file opened without a server. The character set is the one the
// database is built with, so Turkish letters come back as they were stored.
QStringList fbParams(const QString& path)
{
    return { "DriverID=FB", "Protocol=LOCAL", "CharacterSet=WIN1254", "Database=" + path, "user_Name=SYSDBA",
        "password=x" };
}

// Reads the first column of the first row, so the statement has to return one. A COUNT does so
// even when nothing matches, giving 0.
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
    // Runs once, before the first test of the suite. The connection can be opened only after
    // buildDatabase has returned, because the file has its final name only then.
    static void SetUpTestSuite()
    {
        folder = new TempFolder;
        setup::DatabaseCreation step(folder->path());
        // The lambda captures nothing: messages is static and can be reached without an object.
        step.setProgress([](const QString& msg) { messages << msg; });
        // The apostrophe would break an INSERT put together from unescaped text, and the ş
        // survives only if the character set is right from the client to the column.
        step.buildDatabase(QStringLiteral("O'NEIL"), QStringLiteral("şifre"));
        conn = new db::Connection(fbParams(folder->file("VESKORA.FDB")));
        conn->Open();
    }
    static void TearDownTestSuite()
    {
        // The connection goes before the folder in which its database lies.
        delete conn;
        delete folder;
    }

    // Static, because gtest makes a new fixture object for each test and ordinary members would
    // not outlive the first one.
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
    // The finished file is synced under its temporary name, and the folder after the rename.
    {
        // The paths recorded by fsync have their symbolic links resolved. The folder's path has to
        // be resolved as well, or the lookups miss wherever the temporary directory is reached
        // through a link.
        const QString dir = QFileInfo(folder->path()).canonicalFilePath();
        std::lock_guard<std::mutex> lock(syncedMutex);
        // indexOf gives -1 for a missing entry. With the file at 3 and the folder at 5 both checks
        // pass; without a folder entry, -1 is not greater than 3 and the second one fails.
        const int file = synced.indexOf("file:" + dir + "/VESKORA.FDB.kurulum");
        const int folderSync = synced.indexOf("folder:" + dir + "+VESKORA.FDB");
        EXPECT_GE(file, 0) << synced.join(' ').toStdString();
        EXPECT_GT(folderSync, file) << synced.join(' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder->file("VESKORA.FDB.kurulum")));
    EXPECT_TRUE(QFileInfo::exists(folder->file("VESKORA.DAT")));
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_EQ(intValue(*conn, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), 4096);
    // Built without synchronous writes, put in place with them on.
    EXPECT_EQ(intValue(*conn, "SELECT MON$FORCED_WRITES FROM MON$DATABASE"), 1);
    db::Query charset(conn);
    charset.Open("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE");
    // Catalogue names sit in CHAR columns and come back padded with blanks, hence trimmed here and
    // TRIM in the queries further down.
    EXPECT_EQ(charset.Fields(0).AsString().trimmed(), "WIN1254");

    // Counts plain tables only: views have a definition in RDB$VIEW_BLR, and global temporary
    // tables have a relation type other than 0. A table added to the installation has to be added
    // to this number too.
    EXPECT_EQ(intValue(*conn,
                  "SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                  "AND RDB$VIEW_BLR IS NULL AND COALESCE(RDB$RELATION_TYPE, 0) = 0"),
        360);
    EXPECT_EQ(intValue(*conn,
                  "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL "
                  "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
        8);
    // Five names are asked for and five must be found, so a single missing procedure gives 4.
    EXPECT_EQ(intValue(*conn,
                  "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                  "RDB$PROCEDURE_NAME IN ('ISKONTODUS', 'ISKONTOTUTARI', 'DATETOSTR', 'ISNUMERIC', "
                  "'FAALIYET')"),
        5);
    // Names beginning with RDB$ are given by the engine, for example to the index behind an
    // unnamed key, and are left out. The number is a lower bound, so further indexes do not fail
    // the test.
    EXPECT_GE(intValue(*conn,
                  "SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                  "AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$'"),
        325);
}

// The till's first start on a new database makes no structure: a kill there cannot break the file.
TEST_F(DatabaseCreation, TheTillsWorkingTablesComeWithTheDatabase)
{
    // Relation type 4: a global temporary table whose rows belong to the connection.
    db::Query q(conn);
    // Sorting by name gives the rows a fixed order, so the whole list can be compared at once. A
    // table made as an ordinary one would read "TERVOTABLE:0", and a missing one makes the list
    // shorter.
    q.Open("SELECT TRIM(RDB$RELATION_NAME), RDB$RELATION_TYPE FROM RDB$RELATIONS "
           "WHERE RDB$RELATION_NAME IN ('TERVOTABLE', 'TERVOTEMPTABLE') ORDER BY 1");
    QStringList tables;
    for (q.First(); !q.Eof(); q.Next())
        tables << q.Fields(0).AsString() + ':' + q.Fields(1).AsString();
    EXPECT_EQ(tables, QStringList({ "TERVOTABLE:4", "TERVOTEMPTABLE:4" }));
    EXPECT_EQ(intValue(*conn, "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_TERVO_ID'"), 1);
    // A trigger that exists but is switched off does not count: the inactive flag has to be 0 or
    // null.
    EXPECT_EQ(intValue(*conn,
                  "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TERVOTABLE_ID' "
                  "AND RDB$RELATION_NAME = 'TERVOTABLE' AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
        1);
    // The number of columns pins the shape of the table, so a column added to it or dropped from
    // it shows up here.
    EXPECT_EQ(intValue(*conn, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TERVOTABLE'"), 21);

    // The label windows' list and queue, shared by every till, each seeing its own rows.
    db::Query labels(conn);
    // The inner query counts the columns of the table in the same row, so each entry reads name,
    // relation type and number of columns, as in "ETIKETSTOK:4:10".
    labels.Open("SELECT TRIM(RDB$RELATION_NAME), RDB$RELATION_TYPE, (SELECT COUNT(*) FROM RDB$RELATION_FIELDS F "
                "WHERE F.RDB$RELATION_NAME = R.RDB$RELATION_NAME) FROM RDB$RELATIONS R "
                "WHERE RDB$RELATION_NAME IN ('ETIKETSTOK', 'STOKLAR', 'KASAISLEM', 'UPDATETEMPTABLE') ORDER BY 1");
    QStringList labelTables;
    for (labels.First(); !labels.Eof(); labels.Next())
        labelTables << labels.Fields(0).AsString() + ':' + labels.Fields(1).AsString() + ':'
                + labels.Fields(2).AsString();
    // With them the cash-box window's and the data reader's tables.
    EXPECT_EQ(labelTables, QStringList({ "ETIKETSTOK:4:10", "KASAISLEM:4:3", "STOKLAR:4:5", "UPDATETEMPTABLE:4:3" }));
    // The hold keeps a line's discount, model, colour and size in columns made with the database too.
    EXPECT_EQ(intValue(*conn,
                  "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TBLKVRTERVODETAY' AND "
                  "RDB$FIELD_NAME IN ('ISKONTO', 'MODELI', 'RENKID', 'RENK', 'BEDENID', 'BEDEN')"),
        6);
    EXPECT_EQ(intValue(*conn,
                  "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'ETIKETSTOK_ID' "
                  "AND RDB$RELATION_NAME = 'ETIKETSTOK' AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
        1);
}

TEST_F(DatabaseCreation, FirstRowsAndTheirGenerators)
{
    db::Query q(conn);
    q.Open("SELECT ID, KARTNO, AD, SOYAD, KULLANICIADI, PASSWORD, KAYITTARIHI FROM TBLPERSONEL");
    // An ASSERT and not an EXPECT, because the field reads below need a current row.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("AD").AsString(), "O'NEIL");
    EXPECT_EQ(q.FieldByName("KULLANICIADI").AsString(), "O'NEIL");
    EXPECT_EQ(q.FieldByName("SOYAD").AsString(), "");
    EXPECT_EQ(q.FieldByName("PASSWORD").AsString(), QString::fromUtf8("şifre"));
    // Ten minutes leave room for the build and for the seconds cut from the stored time: a row
    // written at 10:05:40 carries 10:05:00.
    EXPECT_LT(q.FieldByName("KAYITTARIHI").AsDateTime().secsTo(QDateTime::currentDateTime()), 600);

    // Every value of the four first rows; the card dates are whole minutes.
    struct Row
    {
        // The parts of expected, split at the bars, stand in the order of columns. An empty column
        // leaves two bars side by side, as SOYAD does in "O'NEIL||O'NEIL".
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
        // The date is added as the last column so that the loop below can leave it out of the
        // compared text. For TBLPERSONEL, 9 named columns make a FieldCount of 10, and i runs from
        // 0 to 8.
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
        // GEN_ID with a step of 0 reads the generator without moving it. A step of 1 would use up
        // number 2, which the insert further down expects to get.
        EXPECT_EQ(intValue(*conn, QStringLiteral("SELECT GEN_ID(%1_GEN, 0) FROM RDB$DATABASE").arg(table)), 1) << table;
    }
    // The cash desk's kinds: money in (TIP 0), money out and an expense (TIP 1), numbered by their generator.
    db::Query kinds(conn);
    kinds.Open("SELECT ID, TIP, ISLEMADI, DELETED FROM TBLKASAISLEMLER ORDER BY ID");
    QStringList kindRows;
    for (kinds.First(); !kinds.Eof(); kinds.Next())
        kindRows << QStringList({ kinds.Fields(0).AsString(), kinds.Fields(1).AsString(), kinds.Fields(2).AsString(),
                                    kinds.Fields(3).AsString() })
                        .join('|');
    EXPECT_EQ(kindRows,
        QStringList({ QString::fromUtf8("1|0|KASAYA PARA GİRİŞİ|0"), QString::fromUtf8("2|1|KASADAN PARA ÇIKIŞI|0"),
            QString::fromUtf8("3|1|GİDER / HARCAMA|0") }));

    // The next row without a key is numbered 2.
    conn->ExecSQL("INSERT INTO TBLKASALAR (KASAADI) VALUES ('İKİNCİ')");
    // The generator stands at 1 after the installation, so the first row that leaves its key open
    // gets 2. A generator left at 0 would hand out 1 again, the ID of the row already there.
    EXPECT_EQ(intValue(*conn, "SELECT ID FROM TBLKASALAR WHERE KASAADI = 'İKİNCİ'"), 2);
    // The row goes but the generator stays at 2, since a delete does not turn it back. A later
    // insert into this shared database would get 3.
    conn->ExecSQL("DELETE FROM TBLKASALAR WHERE ID = 2");
}

TEST_F(DatabaseCreation, ActivityProcedureSumsOneStaffMembersDay)
{
    const QString day = "'2024-03-05 00:00'";
    // Three header rows for one day: 900 has CARIID 0 and goes into PESINSATIS with 150, 901 has
    // CARIID 5 and goes into CARISATIS with 40, and 902 is marked deleted, so its 1000 must appear
    // in neither.
    conn->ExecSQL("INSERT INTO TBLSATFATBASLIK (KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
                  "VALUES (900, '2024-03-05 10:00', 0, 1, 1, 150, 0)");
    conn->ExecSQL("INSERT INTO TBLSATFATBASLIK (KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
                  "VALUES (901, '2024-03-05 11:00', 5, 1, 1, 40, 0)");
    conn->ExecSQL("INSERT INTO TBLSATFATBASLIK (KARTNO, TARIH, CARIID, DEPOID, PERSONELID, TUTARI, DELETED) "
                  "VALUES (902, '2024-03-05 12:00', 0, 1, 1, 1000, 1)");
    // FATURAID refers to the header by its KARTNO, 900. The expected KAR of 60 is 3 x (50 - 30).
    conn->ExecSQL("INSERT INTO TBLSATFATHAREKET (FATURAID, STOKID, MIKTARI, FIYATI, MALIYET) "
                  "VALUES (900, 77, 3, 50, 30)");

    db::Query q(conn);
    // The three 1s are the numbers of rows written by the installation, so the names that come
    // back are known.
    q.Open("SELECT * FROM FAALIYET(" + day + ", '2024-03-05 23:59', 1, 1, 1)");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("DEPO").AsString(), "MERKEZ DEPO");
    EXPECT_EQ(q.FieldByName("KASA").AsString(), "MERKEZ KASA");
    // A blank follows AD even though SOYAD is empty. It belongs to the expected value, so the text
    // is not trimmed here.
    EXPECT_EQ(q.FieldByName("PERSONEL").AsString(), "O'NEIL ");
    EXPECT_DOUBLE_EQ(q.FieldByName("PESINSATIS").AsFloat(), 150);
    EXPECT_DOUBLE_EQ(q.FieldByName("CARISATIS").AsFloat(), 40);
    EXPECT_DOUBLE_EQ(q.FieldByName("KAR").AsFloat(), 60);
    // A sum over no rows is null in SQL, not 0, and this day has nothing to add up for IADE.
    EXPECT_TRUE(q.FieldByName("IADE").IsNull());

    // Another day: the names, and null sums.
    q.Open("SELECT * FROM FAALIYET('2020-01-01 00:00', '2020-01-01 23:59', 1, 1, 1)");
    EXPECT_EQ(q.FieldByName("DEPO").AsString(), "MERKEZ DEPO");
    EXPECT_TRUE(q.FieldByName("PESINSATIS").IsNull());
    EXPECT_TRUE(q.FieldByName("HARCAMA").IsNull());

    // Takes out the lines and all three headers, the deleted one too, so that the other tests find
    // the shared database as it was whatever order they run in.
    conn->ExecSQL("DELETE FROM TBLSATFATHAREKET WHERE FATURAID = 900");
    conn->ExecSQL("DELETE FROM TBLSATFATBASLIK WHERE KARTNO IN (900, 901, 902)");
}

// What the small edition's data modules read back from the settings to open the database.
class SettingsReader : public vz::TvzUniversalDataMod
{
public:
    explicit SettingsReader(QObject* owner)
        : TvzUniversalDataMod(owner)
    {
    }
    void ConnectToDB() override
    {
        // Apart from the fixed driver settings, each value comes from what the base class read, so
        // the connection opens only if the settings really lead to the database. FExeDir is put
        // straight before the file name and therefore has to end in a slash.
        conn->SetParams({ "DriverID=FB", "Protocol=LOCAL", "CharacterSet=WIN1254",
            "Database=" + FExeDir + FDatabaseName, "user_Name=" + FUser, "password=" + FPassword });
        conn->Open();
    }
};

TEST_F(DatabaseCreation, SettingsLeadTheDataModulesToTheNewDatabaseAndItsFirstRows)
{
    // Created without an owner, so the unique_ptr is the only one to delete it.
    std::unique_ptr<SettingsReader> module(vz::TvzUniversalDataMod::Create<SettingsReader>(nullptr, folder->path()));
    EXPECT_EQ(module->FDatabaseName, "VESKORA.FDB");
    EXPECT_EQ(module->FServer, "");
    EXPECT_EQ(module->FUser.toUpper(), "SYSDBA");
    ASSERT_NO_THROW(module->ConnectToDB());
    EXPECT_EQ(module->GetDBValue("SELECT KULLANICIADI FROM TBLPERSONEL WHERE KARTNO = 1", "").toString(), "O'NEIL");

    // Each number the till starts with names a row the step wrote, and price group 1 is the first of
    // the four sale prices.
    const vz::IniFile ini(folder->file("VESKORA.DAT"));
    struct Key
    {
        const char* section;
        const char* key;
        const char* lookup; // %1: the value
    };
    // Cash boxes are looked up by ID, the other tables by KARTNO. Both are 1 in the first rows,
    // but the lookup has to use the column that the setting refers to.
    const Key keys[] = {
        { "GENEL", "DEPOID", "SELECT COUNT(*) FROM TBLDEPOLAR WHERE KARTNO = %1" },
        { "GENEL", "KASAID", "SELECT COUNT(*) FROM TBLKASALAR WHERE ID = %1" },
        { "TERVOGENEL", "DEPO", "SELECT COUNT(*) FROM TBLDEPOLAR WHERE KARTNO = %1" },
        { "TERVOGENEL", "KASA", "SELECT COUNT(*) FROM TBLKASALAR WHERE ID = %1" },
        { "TERVOGENEL", "PERSONEL", "SELECT COUNT(*) FROM TBLPERSONEL WHERE KARTNO = %1" },
        { "TERVOGENEL", "BANKA", "SELECT COUNT(*) FROM TBLBANKALAR WHERE KARTNO = %1" },
    };
    for (const Key& k : keys) {
        // A missing key reads as -1, a number that none of the first rows has, so the count
        // becomes 0 and the check fails with the key's name.
        const int value = ini.readInteger(k.section, k.key, -1);
        EXPECT_EQ(module->GetDBValue(QString::fromLatin1(k.lookup).arg(value), -1).toInt(), 1) << k.key;
    }
    EXPECT_EQ(module->FDepoID, "1");
    EXPECT_EQ(module->FKasaID, "1");
    EXPECT_EQ(ini.readInteger("TERVOGENEL", "FIYATGRUBU", -1), 1);
}

TEST(DatabaseCreationRerun, WithADatabasePresentOnlyTheSettingsAreWritten)
{
    // A file copied in under another letter case is the same database.
    for (const char* name : { "VESKORA.FDB", "veskora.fdb" }) {
        TempFolder folder;
        db::createFirebirdDatabase(folder.file(name), "SYSDBA", "x");
        // Taken before the step runs. Building hundreds of tables into the file would make it
        // grow, so an equal size afterwards shows that nothing was built.
        const qint64 size = QFileInfo(folder.file(name)).size();
        setup::DatabaseCreation step(folder.path());
        step.buildDatabase("KASIYER", "");
        // The full list is compared, which also catches a second database beside "veskora.fdb"; a
        // file system that tells upper from lower case would allow both.
        EXPECT_EQ(QDir(folder.path()).entryList({ "*.fdb", "*.FDB" }, QDir::Files), QStringList({ name })) << name;
        EXPECT_EQ(QFileInfo(folder.file(name)).size(), size) << name;
        EXPECT_EQ(vz::IniFile(folder.file("VESKORA.DAT")).readString("GENEL", "STYLE", ""), "Auric") << name;
        EXPECT_FALSE(QFileInfo::exists(folder.file("VESKORA.FDB.kurulum.kilit")));
    }
}

// A shop set up before new shops got the cash desk's kinds gets them by running the setup again; a shop
// with kinds of its own, deleted ones too, keeps its own.
TEST(DatabaseCreationRerun, AnOlderDatabaseGetsTheStartingCashDeskKinds)
{
    TempFolder folder;
    setup::DatabaseCreation(folder.path()).buildDatabase("KASIYER", "");
    // Both helpers open a connection of their own on each call and drop it on return, so none of
    // theirs is open on the file while buildDatabase runs.
    const auto kinds = [&] {
        db::Connection conn(fbParams(folder.file("VESKORA.FDB")));
        conn.Open();
        db::Query q(&conn);
        q.Open("SELECT TIP, ISLEMADI, DELETED FROM TBLKASAISLEMLER ORDER BY ID");
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.Fields(0).AsString() + "|" + q.Fields(1).AsString() + "|" + q.Fields(2).AsString();
        return rows;
    };
    const auto exec = [&](const QString& sql) {
        db::Connection conn(fbParams(folder.file("VESKORA.FDB")));
        conn.Open();
        conn.ExecSQL(sql);
        // Commits only if the statement left a transaction open. The next connection sees the
        // change only once it is committed.
        if (conn.InTransaction())
            conn.Commit();
    };
    const QStringList starting = { QString::fromUtf8("0|KASAYA PARA GİRİŞİ|0"),
        QString::fromUtf8("1|KASADAN PARA ÇIKIŞI|0"), QString::fromUtf8("1|GİDER / HARCAMA|0") };
    // Emptying the table brings the database to the state of a shop that never got the kinds.
    exec("DELETE FROM TBLKASAISLEMLER");
    setup::DatabaseCreation(folder.path()).buildDatabase("KASIYER", "");
    EXPECT_EQ(kinds(), starting);
    // The three rows are there by now, so this run must add none; filling the table without
    // looking first would give six.
    setup::DatabaseCreation(folder.path()).buildDatabase("KASIYER", "");
    EXPECT_EQ(kinds(), starting);

    exec("DELETE FROM TBLKASAISLEMLER");
    // A check that passed over deleted rows would take the table for empty and add the three
    // starting kinds, giving four rows.
    exec("INSERT INTO TBLKASAISLEMLER (TIP, ISLEMADI, DELETED) VALUES (1, 'KİRA', 1)");
    setup::DatabaseCreation(folder.path()).buildDatabase("KASIYER", "");
    EXPECT_EQ(kinds(), QStringList({ QString::fromUtf8("1|KİRA|1") }));
}

TEST(DatabaseCreationRerun, AFileInPlaceThatIsNoDatabaseStopsBeforeTheSettings)
{
    TempFolder source;
    db::createFirebirdDatabase(source.file("x.fdb"), "SYSDBA", "x");
    const QByteArray valid = source.read("x.fdb");
    // An empty file, plain text, the first page of a real database and half of a real database.
    // The last two begin with a genuine header, so looking at the first bytes would not be enough
    // to refuse them.
    const QByteArray cases[] = { QByteArray(), QByteArray("bu bir veritabanı değil\n").repeated(500), valid.left(4096),
        valid.left(valid.size() / 2) };
    for (const QByteArray& bytes : cases) {
        TempFolder folder;
        folder.write("VESKORA.FDB", bytes);
        setup::DatabaseCreation step(folder.path());
        try {
            step.buildDatabase("KASIYER", "");
            ADD_FAILURE() << "a file that is no database must stop the step (" << bytes.size() << " bytes)";
        } catch (const vz::Error& e) {
            EXPECT_TRUE(e.Message().startsWith(
                QString::fromUtf8("Program klasöründeki %1 dosyası bir veritabanı olarak açılamadı")
                    .arg(folder.file("VESKORA.FDB"))))
                << e.Message().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(folder.file("VESKORA.DAT"))) << bytes.size();
        // Compares the whole content, so even a small change made while trying to open the file
        // would show.
        EXPECT_EQ(folder.read("VESKORA.FDB"), bytes) << "the file in place is left as it was";
    }
}

TEST(DatabaseCreationFailure, RefusedFirstUserLeavesNothingBehind)
{
    struct Case
    {
        QString user;
        QString password;
    };
    // Each case is one character over its limit: the user name may have 25 and the password 32.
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
        // Lists whatever plain files there are instead of asking for known names, so a leftover
        // working file fails the test too.
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST(DatabaseCreationFailure, EngineRefusingAFirstRowLeavesNoDatabaseAndNoSettings)
{
    TempFolder folder;
    setup::DatabaseCreation step(folder.path());
    // Characters outside the database's Turkish character set cannot be stored.
    try {
        // The engine refuses this row only when it is inserted, which is after its table was made.
        // The failure therefore comes late, with a half-made database to clear away.
        step.buildDatabase("KASIYER", QString::fromUtf8("密码"));
        ADD_FAILURE() << "the refused row must stop the installation";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("TBLPERSONEL tablosuna ilk kayıt yazılamadı")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().startsWith(
            QString::fromUtf8("Veritabanı %1 oluşturulamadı").arg(QDir(folder.path()).filePath("VESKORA.FDB"))))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    // Corrected input completes the installation.
    step.buildDatabase("KASIYER", "1234");
    // The second call went through the same step object, so a failed run must leave nothing in it
    // that stops the next one.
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
    // The database was finished before the settings failed, so its temporary name has to be gone
    // even though the step threw.
    EXPECT_FALSE(QFileInfo::exists(folder.file("VESKORA.FDB.kurulum")));

    QDir(folder.path()).rmdir("VESKORA.DAT");
    // This run finds the database in place and has only the settings left to write.
    step.buildDatabase("KASIYER", "");
    EXPECT_TRUE(QFileInfo::exists(folder.file("VESKORA.DAT")));
}

TEST(DatabaseCreationFailure, EngineErrorsSayWhatHappenedInTurkishAndNameTheFinalFile)
{
    TempFolder folder;
    // The temporary name leads nowhere: the engine cannot make the file and names the path it tried.
    ASSERT_TRUE(QFile::link(folder.file("yok/klasor"), folder.file("VESKORA.FDB.kurulum")));
    setup::DatabaseCreation step(folder.path());
    try {
        step.buildDatabase("KASIYER", "");
        ADD_FAILURE() << "the build must fail";
    } catch (const vz::Error& e) {
        const QString message = e.Message();
        EXPECT_TRUE(message.startsWith(QString::fromUtf8("Veritabanı %1 oluşturulamadı; kurulum yarıda kaldı")
                                           .arg(QDir(folder.path()).filePath("VESKORA.FDB"))))
            << message.toStdString();
        // The engine's own text follows, naming the final file and not the temporary one.
        const QString engine = message.section("\n\n", 1);
        // section starting at 1 drops the text before the first blank line. The path found below
        // therefore comes from the engine's part and not from the opening sentence, which names
        // the same file.
        EXPECT_TRUE(engine.contains("I/O error")) << message.toStdString();
        EXPECT_TRUE(engine.contains(QDir(folder.path()).filePath("VESKORA.FDB"))) << message.toStdString();
        EXPECT_FALSE(message.contains(".kurulum")) << message.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file("VESKORA.DAT")));
}

TEST(DatabaseCreationFailure, PercentSignsInThePathAndPasswordStayAsTheyAre)
{
    TempFolder base;
    // The folder names look like place markers of QString::arg. If "%4" were filled in with the
    // page size, the file would land in "prog4096"; that folder exists so that the mistake would
    // leave a visible file.
    QDir(base.path()).mkdir("prog%4");
    QDir(base.path()).mkdir("prog4096");
    QDir(base.path()).mkdir("prog%1");
    // The password holds markers too, so a value filled in early must not be searched again when
    // later ones are filled in.
    db::createFirebirdDatabase(base.file("prog%4/VESKORA.FDB"), "SYSDBA", "%5%3");
    EXPECT_TRUE(QFileInfo::exists(base.file("prog%4/VESKORA.FDB")));
    EXPECT_EQ(QDir(base.file("prog4096")).entryList(QDir::Files), QStringList());
    db::createFirebirdDatabase(base.file("prog%1/VESKORA.FDB"), "SYSDBA", "%1");
    EXPECT_TRUE(QFileInfo::exists(base.file("prog%1/VESKORA.FDB")));
    // Opening the file by the same path shows that the connection also takes "%4" as it stands.
    db::Connection conn(
        { "DriverID=FB", "Database=" + base.file("prog%4/VESKORA.FDB"), "user_Name=SYSDBA", "password=x" });
    conn.Open();
    db::Query q(&conn);
    q.Open("SELECT MON$PAGE_SIZE FROM MON$DATABASE");
    EXPECT_EQ(q.Fields(0).AsInteger(), 4096);
}

namespace {

// One installation in a child process: a line "p" per progress message, "done" at the end.
int installationChild(const QStringList& args)
{
    // value gives an empty string for an argument that was not passed, where an index would run
    // past the end of the list.
    setup::DatabaseCreation step(args.value(0));
    step.setProgress([](const QString&) {
        fputs("p\n", stdout);
        // Output to a pipe is held back until a large block is full. Without the flush the parent
        // would count the lines late and kill the child far beyond the intended point.
        fflush(stdout);
    });
    try {
        step.buildDatabase(args.value(1), args.value(2));
    } catch (const vz::Error& e) {
        fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    fputs("done\n", stdout);
    fflush(stdout);
    return 0;
}

// Reads the child's lines until `count` progress lines came or the child ended; false on time-out.
bool readProgress(QProcess& child, int count, int* seen)
{
    QElapsedTimer timer;
    timer.start();
    // seen belongs to the caller and is counted on from the value it has. A child that ends early
    // also gives true, so the result alone does not prove that count was reached.
    while (*seen < count && child.state() != QProcess::NotRunning) {
        if (timer.elapsed() > 60000)
            return false;
        // Waits at most 200 ms at a time, so the time limit and the child's state are looked at
        // again even when no output comes.
        child.waitForReadyRead(200);
        // Only whole lines are taken, and half a line stays in the buffer for the next round. If
        // many lines arrive together, seen can go beyond count.
        while (child.canReadLine())
            if (child.readLine() == "p\n")
                ++*seen;
    }
    return true;
}

} // namespace

VZ_CHILD_MAIN(installation)
{
    return installationChild(args);
}

TEST(DatabaseCreationKilled, RerunAfterAKillCompletesTheFirstTimeAndASecondWizardIsTurnedAway)
{
    TempFolder folder;
    // Exactly as long as their columns (25 and 32 characters), with Turkish letters.
    const QString user = QString::fromUtf8("ŞÜKRÜ ÇAĞLAR İĞDEOĞLU ÖZK");
    const QString password = QString::fromUtf8("şifreŞİFRE0123456789ğüşiöçĞÜŞİÖÇ");
    // size counts UTF-16 units, one for each of these letters. In UTF-8 the texts are longer than
    // 25 and 32 bytes, so a limit checked in bytes would refuse them.
    ASSERT_EQ(user.size(), 25);
    ASSERT_EQ(password.size(), 32);

    // Killed right after the file was made, in the tables, in the indexes, and near the end.
    for (const int point : { 1, 400, 1000, 1500 }) {
        // All rounds use the same folder, so from the second one on the child also has to cope
        // with the file its killed predecessor left.
        auto child = startChild("installation", { folder.path(), user, password }, true);
        ASSERT_TRUE(child->waitForStarted(10000));
        int seen = 0;
        // The child works on while its lines are read, so the kill falls at the point or somewhat
        // after it.
        ASSERT_TRUE(readProgress(*child, point, &seen)) << point;
        if (point == 400) {
            // A second wizard in the same folder is told so and leaves the first one's work alone.
            setup::DatabaseCreation second(folder.path());
            try {
                second.buildDatabase("KASIYER", "");
                ADD_FAILURE() << "a second installation in the folder must be refused";
            } catch (const vz::Error& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8("başka bir kurulum çalışıyor")))
                    << e.Message().toStdString();
            }
            // The file belongs to the child that is still running. A second wizard that cleared
            // leftovers before looking for another installation would have deleted it.
            EXPECT_TRUE(QFileInfo::exists(folder.file("VESKORA.FDB.kurulum")));
        }
        // On Unix this is SIGKILL, which the child cannot catch, so none of its own tidying up
        // runs.
        child->kill();
        ASSERT_TRUE(child->waitForFinished(10000));
        // The settings are written last, so their absence shows that the kill came before the end,
        // at 1500 messages too.
        ASSERT_FALSE(QFileInfo::exists(folder.file("VESKORA.DAT"))) << "killed at " << point;
    }

    auto rerun = startChild("installation", { folder.path(), user, password }, true);
    ASSERT_TRUE(rerun->waitForFinished(60000));
    EXPECT_EQ(rerun->exitCode(), 0);
    EXPECT_TRUE(rerun->readAll().endsWith("done\n"));

    // The exact list shows that neither the temporary database nor another working file of the
    // killed runs is left.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({ "VESKORA.DAT", "VESKORA.FDB" }));
    db::Connection conn(fbParams(folder.file("VESKORA.FDB")));
    conn.Open();
    db::Query q(&conn);
    q.Open("SELECT AD, KULLANICIADI, PASSWORD FROM TBLPERSONEL");
    ASSERT_EQ(q.RecordCount(), 1);
    // The full texts are compared, so a value cut short by a single character on the way into its
    // column would show.
    EXPECT_EQ(q.Fields(0).AsString(), user);
    EXPECT_EQ(q.Fields(1).AsString(), user);
    EXPECT_EQ(q.Fields(2).AsString(), password);
}

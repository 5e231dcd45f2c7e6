/*
 * Exercises the data module base class through small concrete subclasses, checking the SQL it
 * produces, the rows it leaves and the files it writes. SQL Server behaviour is tested without a
 * server: a recording subclass overrides the statement hook and keeps the texts. Firebird
 * behaviour runs for real against an embedded database file, through a fixture that connects and
 * creates a table first. Modules are created through makeModule on a temporary folder, which
 * stands in as the program folder, so settings, logs and SQL trails can be written and read back
 * there. The displayed number separators are process-wide state shared by the tests that set them.
 */
#include "data/UniversalDataMod.h"
#include "data/Error.h"
#include "data/IniFile.h"
#include "data/MobileEvents.h"
#include "data/NumberFormat.h"
#include "data/SqlTrail.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "support/FirebirdDb.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The smallest concrete module: connects with the parameter lines the test gives it.
class TestModule : public vz::TvzUniversalDataMod
{
public:
    explicit TestModule(QObject* owner)
        : TvzUniversalDataMod(owner)
    {
    }

    // Runs as part of creation: tests find ownKey filled without calling this themselves. "yok"
    // therefore means the hook ran but the settings held no such key.
    void ReadSettings(vz::IniFile& ini) override { ownKey = ini.readString("TEST", "KEY", "yok"); }

    void ConnectToDB() override
    {
        // params has to be assigned before this call, because creation does not fill it and the
        // connection is opened with whatever it holds.
        conn->SetParams(params);
        conn->Open();
    }

    QStringList params;
    QString ownKey;
};

// A module on SQL Server that records every text it would send instead of sending it; `fail`
// makes the server answer a text with an error.
class RecordingModule : public TestModule
{
public:
    explicit RecordingModule(QObject* owner)
        : TestModule(owner)
    {
        // Only the driver choice matters here, as it selects the SQL Server form of the texts. The
        // connection is never opened by this class, since RunStatement is replaced below.
        conn->SetParams({ "DriverID=MSSQL", "Server=127.0.0.1", "Database=VESKORA" });
    }

    // Texts in the order they reached RunStatement, including the ones that were then made to
    // fail.
    QStringList sent;
    // Maps a text to the error the server would give. An empty answer means success, and leaving
    // the function unset makes every text succeed.
    std::function<QString(const QString&)> fail;

protected:
    // Replaces the one step that would need a server, so wrapping, trail files and error handling
    // in the callers still run as they are. The text is recorded before the failure is decided, so
    // a failed statement can be inspected too.
    void RunStatement(db::Query& query, bool) override
    {
        sent << query.SQL();
        const QString error = fail ? fail(query.SQL()) : QString();
        if (!error.isEmpty())
            throw vz::Error(error);
    }
};

// The module gets no QObject owner, which leaves the unique_ptr as its single owner; a parent
// would delete it a second time. Callers declare the folder before the module, so the module is
// destroyed while its folder still exists.
template <class T> std::unique_ptr<T> makeModule(const TempFolder& folder)
{
    return std::unique_ptr<T>(vz::TvzUniversalDataMod::Create<T>(nullptr, folder.path()));
}

// Builds the dated trail folder for a kind, "HATA" for failures or "RUN" for script batches. On 9
// March 2026 the failures would be in <folder>/SQL/HATA/20260309.
QString todayFolder(const TempFolder& folder, const char* kind)
{
    return folder.path() + "/SQL/" + kind + "/" + QDate::currentDate().toString("yyyyMMdd");
}

// A folder that does not exist gives an empty list, so a size check also covers the case where no
// trail was written.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// The file is opened without text translation, so "\r\n" and a lone "\r" reach the assertions
// unchanged. A file that cannot be opened reads as an empty string.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A module connected to a fresh embedded Firebird file with a small table.
class FirebirdModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = makeModule<TestModule>(folder);
        // The parameters come first because ConnectToDB reads them. The table is then created
        // directly on the connection and not through ExecQuery, so the batch path under test is
        // untouched when a test starts.
        module->params = FirebirdDb::params(database.path());
        module->ConnectToDB();
        module->conn->ExecSQL("CREATE TABLE TBLDENEME (ID INTEGER NOT NULL PRIMARY KEY, ADI VARCHAR(40) CHARACTER SET "
                              "WIN1254, TUTAR DECIMAL(18, 4))");
    }

    // The default of -1 cannot be a row count, so it stays distinct from the 0 of an empty table.
    int rowCount() { return module->GetDBValue("SELECT COUNT(*) FROM TBLDENEME", -1).toInt(); }

    // Declaration order matters: the folder reference binds to an already built database, and the
    // module, declared last, is destroyed first, before the database file goes away.
    FirebirdDb database;
    const TempFolder& folder = database.folder();
    std::unique_ptr<TestModule> module;
};

} // namespace

// ---- Frame --------------------------------------------------------------------------------------------

// The separators are the ones amounts are shown with: a module writes its SQL with fixed ones and never
// switches them, so the till shows an amount alike before and after its module is made.
TEST(UniversalDataMod, ModulesLeaveTheShownSeparatorsAlone)
{
    TempFolder folder;
    // The separators outlive this test, so the current ones are kept here and put back at the end.
    const vz::FormatSettings saved = vz::NumberFormat::current();
    for (const vz::FormatSettings shown : { vz::FormatSettings { QLatin1Char(','), QLatin1Char('.') },
             vz::FormatSettings { QLatin1Char('.'), QChar() } }) {
        // Two modules live at once inside the inner block. The check within it covers creation,
        // and the one after the block covers destruction, where a module that saved and restored
        // separators would show up.
        vz::NumberFormat::set(shown);
        {
            auto first = makeModule<TestModule>(folder);
            auto second = makeModule<TestModule>(folder);
            EXPECT_EQ(vz::NumberFormat::current(), shown);
        }
        EXPECT_EQ(vz::NumberFormat::current(), shown);
    }
    vz::NumberFormat::set(saved);
}

TEST(UniversalDataMod, NumericTestIsAlsoAMethodOfTheModule)
{
    // The module's own test reads "." as the decimal point, whatever separators are in force.
    vz::NumberFormat::set(vz::FormatSettings { QLatin1Char(','), QLatin1Char('.') });
    // A leading space, a sign and an exponent are accepted. The comma is refused even though it
    // was just set as a separator, and so is a trailing space.
    EXPECT_TRUE(vz::TvzUniversalDataMod::IsNumeric(" -1.5E3"));
    EXPECT_FALSE(vz::TvzUniversalDataMod::IsNumeric("1,5"));
    EXPECT_FALSE(vz::TvzUniversalDataMod::IsNumeric("12 "));
}

TEST(UniversalDataMod, ReadsItsSettingsAtCreation)
{
    TempFolder folder;
    {
        // No settings file exists yet, so these are the built-in defaults. Note that the unset
        // field numbers differ: 0 for the cari filter and -1 for the stok filter.
        auto module = makeModule<TestModule>(folder);
        EXPECT_TRUE(module->FCheckBelge);
        EXPECT_EQ(module->MAXSENDRECCOUNT, 128);
        EXPECT_EQ(module->FBelgeKullanici, "VZ");
        EXPECT_EQ(module->FSubeTableName, "TBLSUBELER");
        EXPECT_EQ(module->FBarkodSeperatorForSayim, " ");
        EXPECT_EQ(module->FSatisModulID, 12);
        EXPECT_EQ(module->FReadCariField, 0);
        EXPECT_EQ(module->FReadStokField, -1);
        EXPECT_EQ(module->ownKey, "yok");
        EXPECT_EQ(module->FExeDir, folder.path() + '/');
    }
    // Written after the first module is gone. The values are picked for their edge cases: a
    // CHECKBELGE that is neither 0 nor 1, an empty separator, a quote inside a filter value, a
    // filter without a value and a negative operator.
    folder.write("veskora.dat",
        "[DATABASE]\r\nCHECKBELGE=2\r\nSERVER=10.0.0.5\r\nTUMCARILER=1\r\n[SAYIM]\r\nSEPERATOR=\r\n"
        "[CARIFILTRE]\r\nOP=0\r\nFIELD=3\r\nVALUE=A'B\r\n[STOKFILTRE]\r\nOP=6\r\nFIELD=2\r\n"
        "[BANKAFILTRE]\r\nOP=-1\r\nFIELD=5\r\nVALUE=X\r\n[TEST]\r\nKEY=var\r\n");
    auto module = makeModule<TestModule>(folder);
    EXPECT_FALSE(module->FCheckBelge);
    EXPECT_TRUE(module->FTumCariler);
    EXPECT_EQ(module->FServer, "10.0.0.5");
    // An empty SEPERATOR entry falls back to the single space, just as a missing one does.
    EXPECT_EQ(module->FBarkodSeperatorForSayim, " ");
    EXPECT_EQ(module->FReadCariField, 3);
    EXPECT_EQ(module->FCariFilterFldValue, "A'B");
    // Operator 0 becomes a prefix match, and the quote in the value is doubled so that it stays
    // inside the SQL literal: A'B turns into 'A''B%'. The unescaped value is still kept in
    // FCariFilterFldValue.
    EXPECT_EQ(module->FReadCariFilter, " LIKE 'A''B%'");
    EXPECT_EQ(module->FReadStokField, 2);
    // With operator 6 and no VALUE the field number 2 is kept but the condition is empty.
    EXPECT_EQ(module->FReadStokFilter, "");
    // Operator -1 switches the filter off: the configured FIELD=5 is not taken over and the field
    // stays 0.
    EXPECT_EQ(module->FReadBankaField, 0);
    EXPECT_EQ(module->ownKey, "var");
}

TEST(UniversalDataMod, LogRaisesTheEventAndAppendsLines)
{
    TempFolder folder;
    auto module = makeModule<TestModule>(folder);
    QStringList seen;
    module->setOnLOG([&seen](QObject*, const QString& text) { seen << text; });
    // The empty text reaches the event handler but writes no line to the file, which is why three
    // events are expected and only two log lines.
    module->addLog("");
    module->addLog("Tablo yok");
    module->addLog("ikinci");
    EXPECT_EQ(seen, QStringList({ "", "Tablo yok", "ikinci" }));
    const QByteArray log = folder.read(QFileInfo(vz::logFilePath(folder.path())).fileName());
    // The byte order mark must be there, because the match below skips exactly three bytes. Log
    // lines end in a lone "\r", and the pattern is anchored at both ends, so an extra line would
    // fail it.
    ASSERT_TRUE(log.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d > Tablo yok\r"
                                   "\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d > ikinci\r$")
                    .match(QString::fromUtf8(log.mid(3)))
                    .hasMatch())
        << log.constData();
}

// ---- Operation catalogue ------------------------------------------------------------------------------

TEST(UniversalDataMod, AbstractOperationsThrowAbstractError)
{
    TempFolder folder;
    auto module = makeModule<TestModule>(folder);
    // Calling through the base type limits the test to operations the base itself declares.
    vz::TvzUniversalDataMod& base = *module;
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    int stok = 0;
    double miktar = 0;
    QString a, b, c;
    // The calls are held as functions so that one loop can try them in turn, and a call that fails
    // to throw is reported by its index while the rest still run.
    const std::vector<std::function<void()>> calls = {
        [&] { base.ReadFatura(vz::ftSatis, stream); },
        [&] { base.ReadCariIslem(9, stream); },
        [&] { base.YeniSatisBelgeNo(); },
        [&] { base.FindBirimKartNo("869", stok, miktar); },
        [&] { base.teraziSQL("G", QDateTime::currentDateTime(), a, b, c); },
        [&] { base.SelectCariSQL("", false); },
        [&] { base.CreateStokStream(stream, "0"); },
        [&] { base.FindBirimID("1", "ADET"); },
        [&] { base.EFaturaExists(12, 1, "X"); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        try {
            calls[i]();
            ADD_FAILURE() << "call " << i << " did not throw";
        } catch (const vz::AbstractError& e) {
            EXPECT_EQ(e.Message(), "Abstract Error");
        }
    }
}

TEST(UniversalDataMod, DefaultsAnswerTheirNeutralValue)
{
    TempFolder folder;
    auto module = makeModule<TestModule>(folder);
    EXPECT_FALSE(module->HaveSube());
    EXPECT_FALSE(module->HaveKasaIslem());
    EXPECT_FALSE(module->haveNewCari());
    EXPECT_EQ(module->siraNo(), 1);
    EXPECT_EQ(module->FindStokKartNo(5), -1);
    EXPECT_EQ(module->GetTablePrefix(true, true), "");
    EXPECT_EQ(module->serverType(), 0);
    EXPECT_EQ(module->gunSonuSQL(), "SELECT * FROM TBLGUNSONU");
    EXPECT_EQ(module->formatDateTimeStr(true), "dd.mm.yyyy hh:nn:ss");
    // Codes are translated through a mapping, 10 to 12 and 6 to 73. A code without a mapping, such
    // as 11, gives -1.
    EXPECT_EQ(module->GunSOnuToModul(10), 12);
    EXPECT_EQ(module->GunSOnuToModul(6), 73);
    EXPECT_EQ(module->GunSOnuToModul(11), -1);
    // The base ignores both arguments and answers the current database name.
    module->FDatabaseName = "VESKORA2026";
    EXPECT_EQ(module->firmaDBName(1, 2), "VESKORA2026");
    // Creating a module leaves the unit-level variable empty.
    EXPECT_EQ(vz::vzUniversalDataMod, nullptr);

    // The answer stream is emptied and then holds exactly the 32-bit value -1.
    QBuffer in, out;
    // The old content is longer than the four-byte answer, so leftovers would show if the stream
    // were only overwritten. As -1 has all bits set, the expected bytes are the same in either
    // byte order.
    out.setData("eski cevap");
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::ReadWrite);
    module->ReadYeniCari(in, out);
    EXPECT_EQ(out.data(), QByteArray("\xFF\xFF\xFF\xFF", 4));

    vz::TCariKart card;
    // The card is filled beforehand to show that the default clears it instead of leaving the
    // caller's data in place.
    card.FFirmaAdi = "Dolu";
    module->readCariData(7, card);
    EXPECT_TRUE(card.FFirmaAdi.isEmpty());
}

// ---- Batch execution on SQL Server --------------------------------------------------------------------

TEST(UniversalDataMod, SqlServerBatchIsSentWrappedInAServerSideTransaction)
{
    TempFolder folder;
    auto module = makeModule<RecordingModule>(folder);
    module->ExecQuery("INSERT INTO TBLKASA(ADI) VALUES('A')\r\nUPDATE TBLKASA SET ADI='B'", false);
    ASSERT_EQ(module->sent.size(), 1);
    // The whole batch travels as one text. An error inside TRY jumps to CATCH, which rolls back
    // and raises the message again, so the client still sees the failure; without RAISERROR it
    // would pass as success.
    EXPECT_EQ(module->sent[0],
        "DECLARE @EC INT = 0 BEGIN TRANSACTION\r\nBEGIN TRY\r\nSET NOEXEC OFF\r\n"
        "INSERT INTO TBLKASA(ADI) VALUES('A')\r\nUPDATE TBLKASA SET ADI='B'\r\n"
        "COMMIT TRAN\r\nEND TRY\r\nBEGIN CATCH\r\nROLLBACK TRAN\r\n"
        "DECLARE @Message varchar(MAX) = ERROR_MESSAGE(), @Severity int = ERROR_SEVERITY(), @State smallint = "
        "ERROR_STATE()\r\nRAISERROR(@Message, @Severity, @State)\r\nEND CATCH");
    // Open mode sends the text as it is; an empty text sends nothing and leaves no file.
    module->ExecQuery("SELECT 1", true);
    module->ExecQuery("", false);
    EXPECT_EQ(module->sent.size(), 2);
    EXPECT_EQ(module->sent[1], "SELECT 1");
    EXPECT_FALSE(QDir(folder.path() + "/SQL").exists());
}

TEST(UniversalDataMod, FailedSqlServerBatchLeavesBothTrailsAndRaises)
{
    TempFolder folder;
    auto module = makeModule<RecordingModule>(folder);
    module->fail = [](const QString&) { return QString("Invalid object name 'TBLYOK'."); };
    // Taken before and after the failing call, so the time in the file name can be checked against
    // a window instead of one exact second.
    const QDateTime before = QDateTime::currentDateTime();
    try {
        module->ExecQuery("DELETE FROM TBLYOK", false);
        ADD_FAILURE() << "no error raised";
    } catch (const vz::Error& e) {
        EXPECT_EQ(e.Message(), "Invalid object name 'TBLYOK'.");
    }
    const QDateTime after = QDateTime::currentDateTime();

    const QStringList files = filesIn(todayFolder(folder, "HATA"));
    ASSERT_EQ(files.size(), 1);
    // Skips the five characters of "EXEC_" and takes the six digits after them: EXEC_140733.SQL
    // gives 140733, which compares correctly as text because it has a fixed width.
    const QString stamp = files[0].mid(5, 6);
    EXPECT_TRUE(QRegularExpression("^EXEC_\\d{6}\\.SQL$").match(files[0]).hasMatch()) << files[0].toStdString();
    EXPECT_GE(stamp, before.toString("HHmmss"));
    EXPECT_LE(stamp, after.toString("HHmmss"));
    const QString trail = readText(todayFolder(folder, "HATA") + '/' + files[0]);
    // The dated trail holds the error as an SQL comment followed by the wrapped text that was
    // sent. HATALI.SQL below holds the batch as the caller gave it, without the wrapper.
    EXPECT_TRUE(trail.startsWith("-- Invalid object name 'TBLYOK'.\r\nDECLARE @EC INT = 0 BEGIN TRANSACTION\r\n"));
    EXPECT_TRUE(trail.contains("\r\nDELETE FROM TBLYOK\r\nCOMMIT TRAN\r\n"));
    EXPECT_EQ(folder.read("HATALI.SQL"), QByteArray("DELETE FROM TBLYOK\r\n"));

    // A second failure within the same second keeps the first trail file.
    try {
        module->ExecQuery("DELETE FROM TBLYOK2", false);
    } catch (const vz::Error&) {
    }
    EXPECT_EQ(filesIn(todayFolder(folder, "HATA")).size(), 2);
    // The line break in the searched text matters: it tells the first statement from the second,
    // whose table name merely continues with a 2.
    EXPECT_TRUE(readText(todayFolder(folder, "HATA") + '/' + files[0]).contains("DELETE FROM TBLYOK\r\n"));
}

TEST(UniversalDataMod, FailedOpenLeavesOnlyTheDatedTrail)
{
    TempFolder folder;
    auto module = makeModule<RecordingModule>(folder);
    module->fail = [](const QString&) { return QString("Incorrect syntax"); };
    EXPECT_THROW(module->ExecQuery("SELEC 1", true), vz::Error);
    const QStringList files = filesIn(todayFolder(folder, "HATA"));
    ASSERT_EQ(files.size(), 1);
    // Open mode adds no transaction wrapper, so the trail is only the commented error and the text
    // itself.
    EXPECT_EQ(readText(todayFolder(folder, "HATA") + '/' + files[0]), "-- Incorrect syntax\r\nSELEC 1\r\n");
    EXPECT_FALSE(QFile::exists(folder.file("HATALI.SQL")));
}

TEST(UniversalDataMod, BatchGoesToTheQueueHookWhenAssigned)
{
    TempFolder folder;
    auto module = makeModule<RecordingModule>(folder);
    QStringList queued;
    module->ExecuteBatch({ "UPDATE A SET B=1", "UPDATE C SET D=2" });
    ASSERT_EQ(module->sent.size(), 1);
    // Without a hook the statements are joined by line breaks and sent as a single wrapped text.
    EXPECT_TRUE(module->sent[0].contains("UPDATE A SET B=1\r\nUPDATE C SET D=2\r\n"));
    module->setOnExecuteSQL([&queued](QObject*, const QStringList& sqls) { queued = sqls; });
    module->ExecuteBatch({ "UPDATE A SET B=3" });
    EXPECT_EQ(queued, QStringList({ "UPDATE A SET B=3" }));
    // Still the one text from the first batch: with a hook assigned the list is handed over and
    // nothing is sent.
    EXPECT_EQ(module->sent.size(), 1);
}

TEST(UniversalDataMod, MobileEventTextsOnSqlServer)
{
    TempFolder folder;
    auto module = makeModule<RecordingModule>(folder);
    const QDateTime moment(QDate(2026, 3, 9), QTime(14, 7, 33, 250));
    // The milliseconds come from ":zzz" in the format, giving 14:07:33:250. The text is only
    // searched for the insert, since the batch wrapper surrounds it.
    module->saveVZData(9999, 4, 120, moment, 12.5, 0, true, "dd.mm.yyyy hh:nn:ss:zzz");
    ASSERT_EQ(module->sent.size(), 1);
    EXPECT_TRUE(module->sent[0].contains(
        "SET DATEFORMAT DMY  INSERT INTO TBLVZONLINEDATA(MODUL, PERSONEL, CARIID, TARIH, TUTAR, ISTIYOR)  "
        "VALUES(9999,4,120,'09.03.2026 14:07:33:250',12.5,0)"));
    module->sent.clear();
    EXPECT_FALSE(module->checkVZDataExist(9999, 4, 120, moment, 12.5, "", true, "", true));
    ASSERT_EQ(module->sent.size(), 1);
    // The comparison works to the minute: the literal is cut to 14:07 and style 100 drops the
    // seconds from the stored time, so an event saved at 14:07:33:250 still matches. The answer is
    // false because the recorder returns no rows.
    EXPECT_EQ(module->sent[0],
        "SET DATEFORMAT DMY  Declare @T DateTime  Set @T = '09.03.2026 14:07' Select Count(*) from TBLVZONLINEDATA "
        "WHERE  MODUL = 9999 AND  PERSONEL = 4 AND  CARIID = 120 AND  CONVERT(VARCHAR, TARIH, 100) = "
        "CONVERT(VARCHAR, @T, 100) AND  TUTAR = 12.5");
    // Without the event table the base asks the back office, which answers true, and sends nothing.
    module->sent.clear();
    EXPECT_TRUE(module->checkVZDataExist(12, 4, 120, moment, 12.5, "F1", true, "", false));
    EXPECT_TRUE(module->sent.isEmpty());
}

// ---- Batch execution on embedded Firebird -------------------------------------------------------------

TEST_F(FirebirdModule, BatchRunsAsOneTransaction)
{
    // The batch is split at semicolons, yet the one inside the quoted name must not end a
    // statement. The read-back below shows that the literal arrived whole.
    module->ExecQuery("INSERT INTO TBLDENEME (ID, ADI, TUTAR) VALUES (1, 'Şeker; toz', 12.5);\r\n"
                      "INSERT INTO TBLDENEME (ID, ADI, TUTAR) VALUES (2, 'Çay', 3);",
        false);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(module->GetDBValue("SELECT ADI FROM TBLDENEME WHERE ID = 1", "").toString(), "Şeker; toz");
    EXPECT_FALSE(QDir(folder.path() + "/SQL").exists());
    EXPECT_FALSE(QFile::exists(folder.file("HATALI.SQL")));
}

TEST_F(FirebirdModule, FailedBatchIsRolledBackWholeAndLeavesItsTrail)
{
    // The second insert repeats key 1, so the first one succeeds before the batch fails. Zero rows
    // afterwards prove that the successful part was undone as well.
    const QString batch = "INSERT INTO TBLDENEME (ID, ADI) VALUES (1, 'bir');\r\n"
                          "INSERT INTO TBLDENEME (ID, ADI) VALUES (1, 'yine bir');";
    QString message;
    try {
        module->ExecQuery(batch, false);
        ADD_FAILURE() << "no error raised";
    } catch (const vz::Error& e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.contains("PRIMARY", Qt::CaseInsensitive) || message.contains("unique", Qt::CaseInsensitive))
        << message.toStdString();
    EXPECT_EQ(rowCount(), 0);

    const QStringList files = filesIn(todayFolder(folder, "HATA"));
    ASSERT_EQ(files.size(), 1);
    const QStringList lines = readText(todayFolder(folder, "HATA") + '/' + files[0]).split("\r\n");
    // The server message may span several lines, and each has to carry its own "-- " or the trail
    // would no longer be runnable SQL. With three message lines, lines[0] to lines[2] are comments
    // and the batch starts at lines[3].
    const QStringList messageLines = message.split(QRegularExpression("\r\n|\r|\n"));
    ASSERT_GT(lines.size(), messageLines.size() + 1);
    for (int i = 0; i < messageLines.size(); ++i)
        EXPECT_EQ(lines[i], "-- " + messageLines[i]);
    EXPECT_EQ(lines[messageLines.size()], "INSERT INTO TBLDENEME (ID, ADI) VALUES (1, 'bir');");
    EXPECT_EQ(readText(folder.file("HATALI.SQL")), batch + "\r\n");

    // The connection is usable again and nothing is left open.
    EXPECT_FALSE(module->conn->InTransaction());
    // A new batch on the same connection shows that the failed one did not leave it stuck in a
    // transaction.
    module->ExecQuery("INSERT INTO TBLDENEME (ID, ADI) VALUES (3, 'uc')", false);
    EXPECT_EQ(rowCount(), 1);
}

// Routine bodies hold ";" of their own: a trigger, procedure or block text runs as one statement.
TEST_F(FirebirdModule, RoutineTextRunsWholeInExecuteMode)
{
    module->ExecQuery("CREATE GENERATOR GEN_DENEME", false);
    // The texts begin with a space and with a comment line, so a routine must be recognised past
    // both. Split at its inner semicolons, either text would break into invalid pieces.
    const QStringList routines = {
        " CREATE TRIGGER TBLDENEME_ID FOR TBLDENEME \r\n ACTIVE BEFORE INSERT POSITION 0 \r\n AS \r\n BEGIN \r\n"
        "   if (NEW.ID is NULL) then NEW.ID = GEN_ID(GEN_DENEME, 1); \r\n END;\r\n",
        "-- adds a row\r\nEXECUTE BLOCK AS DECLARE VARIABLE N INTEGER; BEGIN N = 5; "
        "INSERT INTO TBLDENEME (ID, ADI) VALUES (:N, 'blok;'); END",
    };
    for (const QString& routine : routines) {
        SCOPED_TRACE(routine.toStdString());
        EXPECT_NO_THROW(module->ExecQuery(routine, false));
    }
    module->ExecQuery("INSERT INTO TBLDENEME (ADI) VALUES ('yeni')", false);
    // The block inserted its row with ID 5, so the trigger left the generator alone. The first
    // insert without an ID therefore gets 1.
    EXPECT_EQ(module->GetDBValue("SELECT ID FROM TBLDENEME WHERE ADI = 'yeni'", 0).toInt(), 1);
    EXPECT_EQ(module->GetDBValue("SELECT ADI FROM TBLDENEME WHERE ID = 5", "").toString(), "blok;");
    EXPECT_FALSE(QDir(folder.path() + "/SQL").exists());
}

TEST_F(FirebirdModule, ScriptErrorsAreLoggedAndTheRunnerGoesOn)
{
    QStringList logged;
    module->setOnLOG([&logged](QObject*, const QString& text) { logged << text; });
    // Unlike ExecQuery, a failing statement is logged and the following ones still run: rows 1 and
    // 2 are both stored, and the false result tells the caller that something failed.
    EXPECT_FALSE(module->ExecScript("INSERT INTO TBLDENEME (ID) VALUES (1);\r\n"
                                    "INSERT INTO TBLYOK (ID) VALUES (1);\r\n"
                                    "INSERT INTO TBLDENEME (ID) VALUES (2);"));
    EXPECT_EQ(rowCount(), 2);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("TBLYOK")) << logged[0].toStdString();
    const QString log = readText(vz::logFilePath(folder.path()));
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d > ").match(log).hasMatch());
    EXPECT_TRUE(log.endsWith('\r'));
    EXPECT_TRUE(log.contains("TBLYOK"));
}

TEST_F(FirebirdModule, DbValueAnswersTheDefaultForNoRowAndNull)
{
    module->ExecQuery("INSERT INTO TBLDENEME (ID, ADI, TUTAR) VALUES (1, NULL, 0)", false);
    EXPECT_EQ(module->GetDBValue("SELECT ADI FROM TBLDENEME WHERE ID = 9", "yok").toString(), "yok");
    // A row whose column is NULL is treated like no row at all. A stored 0, checked next, is a
    // real value and must not be replaced by the default of 5.
    EXPECT_EQ(module->GetDBValue("SELECT ADI FROM TBLDENEME WHERE ID = 1", "yok").toString(), "yok");
    EXPECT_EQ(module->GetDBValue("SELECT TUTAR FROM TBLDENEME WHERE ID = 1", 5).toDouble(), 0.0);
}

TEST_F(FirebirdModule, ListFillerKeepsDistinctValuesWithTheirKeys)
{
    module->ExecQuery("INSERT INTO TBLDENEME (ID, ADI) VALUES (1, 'Çay');\r\n"
                      "INSERT INTO TBLDENEME (ID, ADI) VALUES (2, 'Şeker');",
        false);
    // The list already holds one of the two names, without a key. Only the missing name is added,
    // together with its ID as the key.
    vz::TEntryList list { { "Çay", QVariant() } };
    module->ReadAndFill("TBLDENEME", "ADI", list, "ID > 0", false, true, "ID");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].Text, "Şeker");
    EXPECT_EQ(list[1].Object.toInt(), 2);
    // With no key field given the list still ends at two entries, and the first carries no key.
    module->ReadAndFill("TBLDENEME", "ADI", list, "", true, false, "");
    EXPECT_EQ(list.size(), 2);
    EXPECT_FALSE(list[0].Object.isValid());
}

TEST_F(FirebirdModule, MobileEventRowsAreFoundAgain)
{
    module->conn->ExecSQL("CREATE TABLE TBLVZONLINEDATA (ID INTEGER NOT NULL PRIMARY KEY, MODUL INTEGER, PERSONEL "
                          "INTEGER, CARIID INTEGER, TARIH TIMESTAMP, TUTAR DECIMAL(18, 4), ISTIYOR INTEGER)");
    // saveVZData is given no ID, the column is NOT NULL and the table has no trigger, so the
    // insert has to supply the key itself.
    module->conn->ExecSQL("CREATE GENERATOR TBLVZONLINEDATA_GEN");
    const QDateTime moment(QDate(2026, 3, 9), QTime(14, 7, 33));
    // In this format "mm" is the month and "nn" the minutes, unlike Qt's own patterns.
    const QString format = "yyyy-mm-dd hh:nn:ss";
    EXPECT_FALSE(module->checkVZDataExist(9998, 4, 120, moment, 7.25, "", false, format, true));
    module->saveVZData(9998, 4, 120, moment, 7.25, 1, false, format);
    EXPECT_TRUE(module->checkVZDataExist(9998, 4, 120, moment, 7.25, "", false, format, true));
    // Only the amount differs from the saved event, which shows that it is part of the match.
    EXPECT_FALSE(module->checkVZDataExist(9998, 4, 120, moment, 7.5, "", false, format, true));
    EXPECT_EQ(module->GetDBValue("SELECT ISTIYOR FROM TBLVZONLINEDATA", 0).toInt(), 1);
}

TEST(UniversalDataMod, ConnectionUseWaitsForTheLockHolder)
{
    TempFolder folder;
    auto module = makeModule<RecordingModule>(folder);
    QMutex ready;
    ready.lock();
    QDateTime released;
    std::unique_ptr<QThread> holder(QThread::create([&] {
        QMutexLocker lock(&module->connectionLock());
        ready.unlock();
        QThread::msleep(150);
        // Noted while the connection lock is still held, as the locker releases it only when the
        // function ends. ExecQuery can thus finish no earlier than this time if it really waits
        // for the lock.
        released = QDateTime::currentDateTime();
    }));
    holder->start();
    ready.lock();
    module->ExecQuery("SELECT 1", true);
    const QDateTime ran = QDateTime::currentDateTime();
    // The thread must have ended before its time is read and before the QThread and the captured
    // locals are destroyed.
    holder->wait();
    EXPECT_GE(ran, released);
    ready.unlock();
}

TEST(UniversalDataMod, SaveDataStoresCompanyAndPeriod)
{
    TempFolder folder;
    folder.write("VESKORA.DAT", "[DATABASE]\r\nFIRMA=1\r\n");
    auto module = makeModule<TestModule>(folder);
    module->FFirma = "3";
    module->FDonem = "2026";
    module->SaveData();
    // Opened afresh so the values come from the file and not from the module. FIRMA replaces the
    // existing entry, while DONEM did not exist before.
    vz::IniFile ini(folder.file("VESKORA.DAT"));
    EXPECT_EQ(ini.readString("DATABASE", "FIRMA", ""), "3");
    EXPECT_EQ(ini.readString("DATABASE", "DONEM", ""), "2026");
}

TEST_F(FirebirdModule, ScriptBatchKeepsOneTrailFileAndRunsAsOneTransaction)
{
    const QStringList batch { "INSERT INTO TBLDENEME (ID, ADI) VALUES (1, 'bir');",
        "INSERT INTO TBLDENEME (ID, ADI) VALUES (2, 'iki');" };
    // The returned path names the trail file, which is kept even though the run succeeds;
    // ExecQuery leaves one only on failure.
    const QString path = module->ExecuteScriptBatch(batch, "7");
    EXPECT_EQ(filesIn(todayFolder(folder, "RUN")), QStringList({ QFileInfo(path).fileName() }));
    EXPECT_TRUE(readText(path).startsWith("INSERT INTO TBLDENEME (ID, ADI) VALUES (1, 'bir');\r\n"));
    EXPECT_EQ(rowCount(), 2);

    // The second statement fails: nothing of the batch stays, and the caller hears of it.
    const QStringList failing { "INSERT INTO TBLDENEME (ID, ADI) VALUES (3, 'üç');",
        "INSERT INTO TBLDENEME (ID, ADI) VALUES (1, 'yine bir');" };
    // Key 1 is already taken, so row 3 is rolled back with it. The failed batch still leaves its
    // own file in RUN, making two.
    EXPECT_THROW(module->ExecuteScriptBatch(failing, "7"), vz::Error);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(filesIn(todayFolder(folder, "RUN")).size(), 2);

    QStringList handed;
    module->setOnExecuteSQL([&](QObject*, const QStringList& sqls) { handed = sqls; });
    // The hook receives the list and nothing runs here. Were the batch executed as well, keys 1
    // and 2 would collide and this call would throw.
    module->ExecuteScriptBatch(batch, "8");
    EXPECT_EQ(handed, batch);
    EXPECT_EQ(rowCount(), 2);
}

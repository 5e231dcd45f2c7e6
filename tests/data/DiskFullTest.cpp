// A full disk named as such: the engine's and the system's exact texts, and for real a database and a
// program folder on small tmpfs file systems that fill up (mounted only where the test may mount).
#include "data/DiskFull.h"
#include "data/Error.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "support/FirebirdDb.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

using namespace vz;

namespace {

class FirebirdModule : public TvzUniversalDataMod
{
public:
    explicit FirebirdModule(QObject* owner)
        : TvzUniversalDataMod(owner)
    {
    }
    void ConnectToDB() override { }
};

std::unique_ptr<FirebirdModule> moduleOn(const QString& programFolder, const QString& database)
{
    std::unique_ptr<FirebirdModule> module(TvzUniversalDataMod::Create<FirebirdModule>(nullptr, programFolder));
    module->conn->SetParams(FirebirdDb::params(database));
    module->conn->Open();
    return module;
}

// Rows Firebird cannot pack small: a different text in every row.
QString fillingBatch(int rows)
{
    QStringList batch;
    for (int i = 0; i < rows; ++i)
        batch << QStringLiteral("INSERT INTO T(A) VALUES (LPAD('', 3000, UUID_TO_CHAR(GEN_UUID())));");
    return batch.join("\r\n");
}

QString diskFullStart(const QString& folder)
{
    return QStringLiteral("Diskte yer kalmadı: %1 klasörünün bulunduğu disk dolu, bu işlem kaydedilmedi.")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace

TEST(DiskFull, TheEngineAndTheSystemTextsOfAFullDiskAreRecognisedAndTheFolderNamed)
{
    struct Case
    {
        const char* text;
        const char* file; // the file the caller was writing, when the text names none
        const char* folder; // the folder the message names; null: the text is not a full disk
    };
    const Case cases[] = {
        { "I/O error during \"write\" operation for file \"/srv/kasa/VESKORA.FDB\"\nError while trying to write to "
          "file\nNo space left on device",
            "", "/srv/kasa" },
        { "I/O error during \"write\" operation for file \"/tmp/firebird/fb_sort_aB3x\" Error while trying to write "
          "to file No space left on device",
            "/srv/kasa/VESKORA.FDB", "/tmp/firebird" },
        { "I/O error during \"WriteFile\" operation for file \"C:\\VESKORA\\VESKORA.FDB\"\nError while trying to "
          "write to file\nThere is not enough space on the disk.",
            "", nullptr },
        { "/srv/kasa/HATALI.SQL dosyası yazılamadı: No space left on device. Diskte yer olduğunu kontrol edin.",
            "/srv/kasa/HATALI.SQL", "/srv/kasa" },
        { "Disk quota exceeded", "", "" },
        // A write that failed for another reason, and errors that are not about writing at all.
        { "I/O error during \"write\" operation for file \"/srv/kasa/VESKORA.FDB\"\nError while trying to write to "
          "file\nInput/output error",
            "", nullptr },
        { "deadlock\nupdate conflicts with concurrent update", "", nullptr },
        { "connection shutdown", "", nullptr },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString message = ExplainDiskFull(text, QString::fromUtf8(c.file));
        if (QString::fromUtf8(c.text).contains("not enough space")) {
            // Windows words: recognised; the folder is the one of the Windows path, however this system reads it.
            EXPECT_TRUE(IsDiskFullText(text));
            EXPECT_TRUE(message.startsWith("Diskte yer kalmadı: ")) << message.toStdString();
            continue;
        }
        if (!c.folder) {
            EXPECT_FALSE(IsDiskFullText(text)) << c.text;
            EXPECT_EQ(message, text);
            continue;
        }
        EXPECT_TRUE(IsDiskFullText(text)) << c.text;
        if (*c.folder)
            EXPECT_TRUE(message.startsWith(diskFullStart(QString::fromUtf8(c.folder)))) << message.toStdString();
        else
            EXPECT_TRUE(message.startsWith("Diskte yer kalmadı: veritabanının bulunduğu disk dolu,"))
                << message.toStdString();
        EXPECT_TRUE(message.contains("Diskte yer açın")) << message.toStdString();
        EXPECT_TRUE(message.contains("satışı yeniden kapatın")) << message.toStdString();
        EXPECT_TRUE(message.endsWith('(' + text.trimmed() + ')')) << message.toStdString();
    }
}

// The database on a disk that fills up while the program folder has room: the cashier reads that the
// database's disk is full (not that HATALI.SQL could not be written); after room is made the same work succeeds.
TEST(DiskFull, ADatabaseOnAFullDiskIsNamedAndWorksAgainOnceThereIsRoom)
{
    TempFolder base;
    SmallDisk disk(base.file("disk"), 8 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    TempFolder program;
    const QString database = disk.path() + "/VESKORA.FDB";
    db::createFirebirdDatabase(database, "SYSDBA", "masterkey");
    auto module = moduleOn(program.path(), database);
    module->ExecQuery("CREATE TABLE T (A VARCHAR(3000))", false);

    const QString batch = fillingBatch(4000);
    try {
        module->ExecQuery(batch, false);
        FAIL() << "a 12 MB batch fitted on an 8 MB disk";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().startsWith(diskFullStart(disk.path()))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("No space left on device")) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains("Hata kaydı da yazılamadı")) << e.Message().toStdString();
    }
    EXPECT_EQ(program.read("HATALI.SQL").size(), (batch + "\r\n").toUtf8().size());

    // Room is made; nothing of the failed batch is there, and it goes through whole when run again.
    ASSERT_TRUE(disk.resize(64 * 1024));
    EXPECT_EQ(module->GetDBValue("SELECT COUNT(*) FROM T", -1).toInt(), 0);
    module->ExecQuery(batch, false);
    EXPECT_EQ(module->GetDBValue("SELECT COUNT(*) FROM T", -1).toInt(), 4000);
    module->conn->Close();
}

// The program folder on a full disk: a trail that cannot be written before a batch names that folder and
// nothing runs; a trail that cannot be written after an engine error leaves the engine's error in front.
TEST(DiskFull, AFullProgramFolderIsNamedAndNeverHidesTheEnginesError)
{
    TempFolder base;
    SmallDisk disk(base.file("disk"), 256);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    FirebirdDb fb;
    auto module = moduleOn(disk.path(), fb.path());
    module->ExecQuery("CREATE TABLE T (A INTEGER)", false);
    QDir().mkpath(disk.path() + "/SQL/RUN/" + QDate::currentDate().toString("yyyyMMdd"));
    QDir().mkpath(disk.path() + "/SQL/HATA/" + QDate::currentDate().toString("yyyyMMdd"));
    disk.fill();

    try {
        module->ExecuteScriptBatch({ "INSERT INTO T(A) VALUES (1);" }, "12");
        FAIL() << "a trail was written on a full disk";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().startsWith(
            diskFullStart(disk.path() + "/SQL/RUN/" + QDate::currentDate().toString("yyyyMMdd"))))
            << e.Message().toStdString();
    }
    EXPECT_EQ(module->GetDBValue("SELECT COUNT(*) FROM T", -1).toInt(), 0);
    EXPECT_TRUE(QDir(disk.path() + "/SQL/RUN/" + QDate::currentDate().toString("yyyyMMdd")).isEmpty());

    try {
        module->ExecQuery("DELETE FROM TBLYOK", false);
        FAIL() << "a missing table was found";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().contains("TBLYOK")) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().startsWith("Diskte yer kalmadı")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("\r\n\r\nHata kaydı da yazılamadı: Diskte yer kalmadı: "))
            << e.Message().toStdString();
    }
    module->conn->Close();
}

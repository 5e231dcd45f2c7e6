// Every program that opens a database file meets the others in the lock folder of that file, whatever its
// environment and user: two lock tables on one file lost committed rows and damaged it.
#include "data/db/LockFolder.h"

#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "data/db/FirebirdRoot.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/FirebirdDb.h"
#include "support/PrivateEngine.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <grp.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kRowsPerWriter = 1000;

struct stat statOf(const QString& path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A system user of the test's own, whose group is given the database: a program run by another user of the
// shop. Made when the test runs as root (as in CI), removed again when the test ends.
class OtherUser
{
public:
    static std::optional<OtherUser> make(QString* why)
    {
        if (::geteuid() != 0) {
            *why = QStringLiteral("needs root to run a writer as another system user");
            return std::nullopt;
        }
        // Every folder up to the test binary must let another user in.
        for (QString p = QCoreApplication::applicationFilePath(); p != QLatin1String("/");
             p = QFileInfo(p).absolutePath())
            if ((statOf(p).st_mode & S_IXOTH) == 0) {
                *why = p + QStringLiteral(" cannot be entered by another user");
                return std::nullopt;
            }
        // A name of this run's own: runs side by side do not take each other's user away.
        const QString name = QStringLiteral("vzkilit%1").arg(::getpid());
        const QByteArray login = name.toLatin1();
        bool made = false;
        if (!::getpwnam(login.constData())) {
            const int code = QProcess::execute(QStringLiteral("useradd"),
                { QStringLiteral("-M"), QStringLiteral("-U"), QStringLiteral("-s"), QStringLiteral("/usr/sbin/nologin"),
                    name });
            made = code == 0;
        }
        const passwd* user = ::getpwnam(login.constData());
        if (!user) {
            *why = QStringLiteral("useradd could not make a user");
            return std::nullopt;
        }
        return OtherUser(name, user->pw_uid, user->pw_gid, made);
    }
    OtherUser(OtherUser&& other) noexcept
        : uid(other.uid)
        , gid(other.gid)
        , m_name(other.m_name)
        , m_made(std::exchange(other.m_made, false))
    {
    }
    ~OtherUser()
    {
        if (m_made)
            QProcess::execute(QStringLiteral("userdel"), { m_name });
    }

    uid_t uid;
    gid_t gid;

private:
    OtherUser(const QString& name, uid_t u, gid_t g, bool made)
        : uid(u)
        , gid(g)
        , m_name(name)
        , m_made(made)
    {
    }
    QString m_name;
    bool m_made;
};

// An environment with nothing of the parent's engine in it: the child finds its root by its own user and
// runtime folder, as a program started from a desktop session, a service or cron does.
QProcessEnvironment bareEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "FIREBIRD", "FIREBIRD_LOCK", "XDG_RUNTIME_DIR", "TMPDIR" })
        env.remove(QString::fromLatin1(name));
    return env;
}

QList<int> rowsOf(db::Connection& conn, const QString& writer)
{
    db::Query q(&conn);
    q.SetSQL(QStringLiteral("SELECT N FROM T WHERE WRITER = :W ORDER BY N"));
    q.SetParam(QStringLiteral("W"), writer);
    q.Open();
    QList<int> rows;
    for (; !q.Eof(); q.Next())
        rows << q.Fields(0).AsInteger();
    return rows;
}

int countOf(db::Connection& conn)
{
    db::Query q(&conn);
    q.Open(QStringLiteral("SELECT COUNT(*) FROM T"));
    return q.Fields(0).AsInteger();
}

} // namespace

// Attaches, says "ready", waits for a line on its input, then inserts its rows one transaction each, each also
// counting itself in the one row every writer changes, and says "ack <n>" for each transaction the engine
// committed, "refused <why>" for one it did not.
VZ_CHILD_MAIN(lockFolderWriter)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        sayToParent("ready " + QFile::encodeName(db::firebirdLockFolder()));
        char go[8];
        if (!std::fgets(go, sizeof go, stdin))
            return 2;
        for (int i = 0; i < args.value(2).toInt(); ++i) {
            try {
                conn.StartTransaction();
                conn.ExecSQL(QStringLiteral("INSERT INTO T (WRITER, N) VALUES (:W, :N)"),
                    { { QStringLiteral("W"), args.value(1) }, { QStringLiteral("N"), i } });
                conn.ExecSQL(QStringLiteral("UPDATE C SET N = N + 1"));
                conn.Commit();
                sayToParent("ack " + QByteArray::number(i));
            } catch (const vz::Error& e) {
                sayToParent("refused " + e.Message().toUtf8().simplified().left(300));
                try {
                    conn.Rollback();
                } catch (const vz::Error&) {
                }
            }
        }
        return 0;
    } catch (const vz::Error& e) {
        sayToParent("error " + e.Message().toUtf8().simplified());
        return 1;
    }
}

TEST(LockFolder, IsTheFoldersOwnWhateverPathLeadsToTheFile)
{
    TempFolder place;
    const QString real = place.file("veri");
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QDir().mkpath(place.file("başka")));
    ASSERT_TRUE(QDir().mkpath(place.file("iki kelime/alt")));
    ASSERT_TRUE(QFile::link(real, place.file("bağ")));
    ASSERT_TRUE(QFile::link(real + "/VESKORA.FDB", place.file("başka/KISAYOL.FDB")));
    QFile(real + "/VESKORA.FDB").open(QIODevice::WriteOnly);
    const QString realPlace = QFileInfo(place.path()).canonicalFilePath();
    const QString expected = realPlace + "/veri/.veskora-kilit";

    struct Case
    {
        const char* what;
        QString path;
        QString folder;
    };
    const Case cases[] = {
        { "the file itself", real + "/VESKORA.FDB", expected },
        { "through a linked folder", place.file("bağ/VESKORA.FDB"), expected },
        { "through a link to the file in another folder", place.file("başka/KISAYOL.FDB"), expected },
        { "with dots in the path", place.file("başka/../veri/./VESKORA.FDB"), expected },
        { "a file not made yet beside it", place.file("bağ/VESKORA.FDB.yeni"), expected },
        // The engine cuts its lock folder at a blank: the nearest folder above without one.
        { "below a folder with a blank", place.file("iki kelime/alt/VESKORA.FDB"), realPlace + "/.veskora-kilit" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::firebirdLockFolderFor(c.path).toStdString(), c.folder.toStdString()) << c.what;
}

TEST(LockFolder, IsMadeForTheFilesGroupAndNamesTheFilesTheEngineMakes)
{
    // A database made elsewhere, brought in and given to another group, as an administrator would.
    TempFolder made;
    db::createFirebirdDatabase(made.file("VESKORA.FDB"), "SYSDBA", "masterkey");
    TempFolder place;
    const QString path = place.file("VESKORA.FDB");
    ASSERT_TRUE(QFile::copy(made.file("VESKORA.FDB"), path));
    gid_t group = ::getegid();
    if (::geteuid() == 0) {
        const struct group* users = ::getgrnam("users");
        if (users)
            group = users->gr_gid;
    }
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), group), 0);
    ASSERT_FALSE(QFileInfo::exists(db::firebirdLockFolderFor(path)));
    const QString folder = db::prepareFirebirdLockFolder(path);
    const struct stat st = statOf(folder);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 02770u);
    EXPECT_EQ(statOf(folder + "/veskora.attach").st_mode & 0660, 0660u);

    // The engine names the file's lock table by the id the suite computes for it.
    db::Connection conn(FirebirdDb::params(path));
    conn.Open();
    EXPECT_EQ(db::firebirdLockFolder(), folder);
    const QString table = folder + "/fb_lock_" + db::firebirdFileId(path);
    EXPECT_TRUE(QFileInfo::exists(table)) << QDir(folder).entryList().join(' ').toStdString();
    EXPECT_EQ(statOf(table).st_gid, group);

    // A lock folder that is no folder is refused in Turkish, naming it.
    TempFolder other;
    QFile(other.file(".veskora-kilit")).open(QIODevice::WriteOnly);
    try {
        db::createFirebirdDatabase(other.file("VESKORA.FDB"), "SYSDBA", "masterkey");
        ADD_FAILURE() << "a database was made beside a lock folder that is a plain file";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().contains(other.file(".veskora-kilit"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("kilit klasörü")) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(other.file("VESKORA.FDB")));

    // A database folder that is not there is named as such, not as a lock folder that cannot be made.
    try {
        db::createFirebirdDatabase(other.file("yok/VESKORA.FDB"), "SYSDBA", "masterkey");
        ADD_FAILURE() << "a database was made in a folder that is not there";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().contains(other.file("yok"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("klasörü bulunamadı")) << e.Message().toStdString();
    }
}

// Three programs write into one file at once: one with a runtime folder, one without and with another
// temporary folder, one as another system user. Each used to make a lock table of its own, and the engines
// then changed the same row and pages without seeing each other.
TEST(LockFolder, ProgramsOfAnyEnvironmentAndUserShareOneLockTable)
{
    TempFolder place;
    TempFolder runtime;
    TempFolder temporaryA;
    TempFolder temporaryB;
    TempFolder temporaryC;
    QString why;
    std::optional<OtherUser> user = OtherUser::make(&why);
    if (user) {
        // The shop's way: the database folder belongs to the group of the till's users, set-group-id, so
        // that the file made in it and its lock folder get that group.
        ASSERT_EQ(::chown(QFile::encodeName(place.path()).constData(), uid_t(-1), user->gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(place.path()).constData(), 02770), 0);
        ASSERT_EQ(::chown(QFile::encodeName(temporaryC.path()).constData(), user->uid, user->gid), 0);
    }
    const QString path = place.file("VESKORA.FDB");
    {
        db::createFirebirdDatabase(path, "SYSDBA", "masterkey");
        // Without waiting for the disk the writers meet each other more often.
        db::setFirebirdForcedWrites(path, "SYSDBA", "masterkey", false);
        db::Connection conn(FirebirdDb::params(path));
        conn.Open();
        conn.ExecSQL("CREATE TABLE T (WRITER VARCHAR(10), N INTEGER)");
        conn.ExecSQL("CREATE TABLE C (N INTEGER)");
        conn.ExecSQL("INSERT INTO C (N) VALUES (0)");
    }

    std::map<QString, std::unique_ptr<QProcess>> writers;
    QProcessEnvironment withRuntime = bareEnvironment();
    withRuntime.insert("XDG_RUNTIME_DIR", runtime.path());
    withRuntime.insert("TMPDIR", temporaryA.path());
    writers["session"]
        = startChild("lockFolderWriter", { path, "session", QString::number(kRowsPerWriter) }, true, withRuntime);
    QProcessEnvironment withoutRuntime = bareEnvironment();
    withoutRuntime.insert("TMPDIR", temporaryB.path());
    writers["service"]
        = startChild("lockFolderWriter", { path, "service", QString::number(kRowsPerWriter) }, true, withoutRuntime);
    if (user) {
        QProcessEnvironment asUser = bareEnvironment();
        asUser.insert("TMPDIR", temporaryC.path());
        asUser.insert("HOME", temporaryC.path());
        writers["user"] = startChildAs(
            "lockFolderWriter", { path, "user", QString::number(kRowsPerWriter) }, user->uid, user->gid, asUser);
    } else {
        std::printf("the writer as another system user is left out: %s\n", qPrintable(why));
    }
    for (auto& [tag, writer] : writers) {
        QByteArray line;
        ASSERT_TRUE(waitForLine(*writer, "", 60000, &line)) << tag.toStdString();
        ASSERT_TRUE(line.startsWith("ready ")) << tag.toStdString() << ": " << line.toStdString();
        EXPECT_EQ(QString::fromUtf8(line.mid(6)), db::firebirdLockFolderFor(path)) << tag.toStdString();
    }
    // Each sign goes out at once, not when the parent next waits for that writer.
    for (auto& [tag, writer] : writers)
        writer->write("go\n");
    for (auto& [tag, writer] : writers)
        writer->waitForBytesWritten(5000);

    QMap<QString, QList<int>> acknowledged;
    for (auto& [tag, writer] : writers) {
        ASSERT_TRUE(writer->waitForFinished(120000)) << tag.toStdString();
        EXPECT_EQ(writer->exitCode(), 0) << tag.toStdString();
        // Writers that see each other's locks now and then refuse a change of the shared row for a
        // concurrent one; anything else the engine refused means it did not see them.
        QStringList refused;
        for (const QByteArray& line : writer->readAllStandardOutput().split('\n')) {
            if (line.startsWith("ack "))
                acknowledged[tag] << line.mid(4).toInt();
            else if (line.startsWith("refused ") && !line.contains("update conflicts with concurrent update")
                && refused.size() < 3)
                refused << QString::fromUtf8(line);
        }
        EXPECT_TRUE(refused.isEmpty()) << tag.toStdString() << ": " << refused.join('\n').toStdString();
        EXPECT_GT(acknowledged.value(tag).size(), kRowsPerWriter / 2) << tag.toStdString();
    }

    // Every insert that was acknowledged is there, once; nothing else is.
    db::Connection conn(FirebirdDb::params(path));
    conn.Open();
    int total = 0;
    for (auto& [tag, writer] : writers) {
        EXPECT_EQ(rowsOf(conn, tag), acknowledged.value(tag)) << tag.toStdString();
        total += acknowledged.value(tag).size();
    }
    db::Query counted(&conn);
    counted.Open("SELECT N FROM C");
    EXPECT_EQ(counted.Fields(0).AsInteger(), total);
    counted.Close();
    conn.Close();
    EXPECT_EQ(PrivateEngine().damage(path).toStdString(), "");
}

// The engine's own tool holds the file through a lock folder of its own, as one given no FIREBIRD_LOCK or an
// old program does: a program of the suite does not attach beside it, says in Turkish which folder the
// other one uses, and writes nothing.
TEST(LockFolder, AFileInUseThroughAnotherLockFolderIsRefusedAndNothingIsWritten)
{
    FirebirdDb fb;
    fb.conn().ExecSQL("CREATE TABLE T (WRITER VARCHAR(10), N INTEGER)");
    fb.conn().ExecSQL("INSERT INTO T (WRITER, N) VALUES ('once', 1)");
    fb.conn().Close();

    TempFolder elsewhere;
    const QString otherFolder = QFileInfo(elsewhere.path()).canonicalFilePath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", db::firebirdRootFolder());
    env.insert("FIREBIRD_LOCK", otherFolder);
    QProcess isql;
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", { "-q", "-user", "SYSDBA", "-password", "masterkey", fb.path() });
    ASSERT_TRUE(isql.waitForStarted(10000)) << "isql-fb is not installed";
    isql.write("SELECT 'attached' FROM RDB$DATABASE;\n");
    ASSERT_TRUE(waitForLine(isql, "attached", 30000));

    // In this process, in a program started afresh, and through a change of a database setting.
    try {
        db::Connection conn(FirebirdDb::params(fb.path()));
        conn.Open();
        conn.ExecSQL("INSERT INTO T (WRITER, N) VALUES ('beside', 2)");
        ADD_FAILURE() << "attached beside a program of another lock folder";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().contains(otherFolder)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("başka bir kilit klasörü")) << e.Message().toStdString();
    }
    auto writer = startChild("lockFolderWriter", { fb.path(), "child", "5" }, true, PrivateEngine().env());
    QByteArray line;
    ASSERT_TRUE(waitForLine(*writer, "", 60000, &line));
    EXPECT_TRUE(line.startsWith("error ")) << line.toStdString();
    EXPECT_TRUE(line.contains(otherFolder.toUtf8())) << line.toStdString();
    writer->write("go\n");
    ASSERT_TRUE(writer->waitForFinished(30000));
    EXPECT_NE(writer->exitCode(), 0);
    EXPECT_THROW(db::setFirebirdForcedWrites(fb.path(), "SYSDBA", "masterkey", false), vz::Error);

    isql.write("QUIT;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    fb.conn().Open();
    EXPECT_EQ(countOf(fb.conn()), 1);
}

// The suite's root and lock folder are not handed down: a tool a program starts (its environment inherited)
// gets the system's engine, which cannot open the file beside the program, instead of a lock table of its own.
TEST(LockFolder, AToolStartedFromAProgramDoesNotOpenTheFileBesideIt)
{
    FirebirdDb fb;
    fb.conn().ExecSQL("CREATE TABLE T (WRITER VARCHAR(10), N INTEGER)");
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", { "-q", "-user", "SYSDBA", "-password", "masterkey", fb.path() });
    ASSERT_TRUE(isql.waitForStarted(10000)) << "isql-fb is not installed";
    isql.write("INSERT INTO T (WRITER, N) VALUES ('tool', 1);\nCOMMIT;\nQUIT;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    const QString said = QString::fromLocal8Bit(isql.readAll());
    EXPECT_TRUE(said.contains("already opened")) << said.toStdString();
    EXPECT_EQ(countOf(fb.conn()), 0);
}

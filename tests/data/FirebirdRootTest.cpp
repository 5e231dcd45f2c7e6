#include "data/db/FirebirdRoot.h"
#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/FirebirdDb.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kRowsPerWriter = 150;

int countOf(db::Connection& conn, const QString& sql)
{
    db::Query q(&conn);
    q.Open(sql);
    return q.Fields(0).AsInteger();
}

} // namespace

// One writer of the two-process test: opens the database, says it is ready, waits for the other
// writer's sign, then inserts its rows one transaction each while the other does the same.
VZ_CHILD_MAIN(sharedWriter)
{
    const QString& path = args.value(0);
    const QString& tag = args.value(1);
    const QString& other = args.value(2);
    try {
        db::Connection conn(FirebirdDb::params(path));
        conn.Open();
        QFile(path + QStringLiteral(".ready-") + tag).open(QIODevice::WriteOnly);
        if (!waitForFile(path + QStringLiteral(".ready-") + other, 20000))
            return 2;
        for (int i = 0; i < kRowsPerWriter; ++i)
            conn.ExecSQL(QStringLiteral("INSERT INTO T (WRITER, N) VALUES (:W, :N)"),
                { { QStringLiteral("W"), tag }, { QStringLiteral("N"), i } });
        return 0;
    } catch (const vz::Error& e) {
        fprintf(stderr, "%s: %s\n", qPrintable(tag), qPrintable(e.Message()));
        return 1;
    }
}

// Holds an open attachment with written rows until it is killed.
VZ_CHILD_MAIN(killedHolder)
{
    const QString& path = args.value(0);
    try {
        db::Connection conn(FirebirdDb::params(path));
        conn.Open();
        conn.SetAutoCommit(false);
        conn.ExecSQL(QStringLiteral("INSERT INTO T (WRITER, N) VALUES ('killed', 1)"));
        QFile(path + QStringLiteral(".ready")).open(QIODevice::WriteOnly);
        QThread::sleep(60);
        return 0;
    } catch (const vz::Error& e) {
        fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
}

TEST(FirebirdRoot, OwnRootSharesFilesBetweenProcesses)
{
    db::prepareFirebirdRoot();
    const QString root = db::firebirdRootFolder();
    // Not handed down to children: a tool started from a program keeps the system's engine.
    EXPECT_NE(qEnvironmentVariable("FIREBIRD"), root);
    QFile conf(root + "/firebird.conf");
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(conf.readAll().contains("\nServerMode = SuperClassic\n"));
    EXPECT_TRUE(QFileInfo(root + "/plugins/libEngine12.so").exists());
    EXPECT_TRUE(QFileInfo(root + "/intl/fbintl.conf").exists());
    struct stat st = {};
    ASSERT_EQ(::lstat(QFile::encodeName(root).constData(), &st), 0) << root.toStdString();
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u) << root.toStdString();
}

TEST(FirebirdRoot, TwoProcessesWriteOneDatabaseAtTheSameTime)
{
    FirebirdDb fb;
    fb.conn().ExecSQL("CREATE TABLE T (WRITER VARCHAR(10), N INTEGER)");
    fb.conn().Close();

    auto a = startChild("sharedWriter", { fb.path(), "a", "b" });
    auto b = startChild("sharedWriter", { fb.path(), "b", "a" });
    ASSERT_TRUE(a->waitForFinished(60000));
    ASSERT_TRUE(b->waitForFinished(60000));
    EXPECT_EQ(a->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(a->exitCode(), 0);
    EXPECT_EQ(b->exitCode(), 0);

    // The parent too, while nobody else is attached any more.
    fb.conn().Open();
    EXPECT_EQ(countOf(fb.conn(), "SELECT COUNT(*) FROM T WHERE WRITER = 'a'"), kRowsPerWriter);
    EXPECT_EQ(countOf(fb.conn(), "SELECT COUNT(DISTINCT N) FROM T WHERE WRITER = 'b'"), kRowsPerWriter);
}

TEST(FirebirdRoot, KilledProcessLeavesNothingThatStopsTheNextOne)
{
    FirebirdDb fb;
    fb.conn().ExecSQL("CREATE TABLE T (WRITER VARCHAR(10), N INTEGER)");
    // The parent stays attached while the child is killed, as the till stays while its sender dies.
    auto holder = startChild("killedHolder", { fb.path() });
    ASSERT_TRUE(waitForFile(fb.path() + ".ready", 20000));
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(10000));

    fb.conn().ExecSQL("INSERT INTO T (WRITER, N) VALUES ('parent', 1)");
    EXPECT_EQ(countOf(fb.conn(), "SELECT COUNT(*) FROM T"), 1);
    fb.conn().Close();

    auto a = startChild("sharedWriter", { fb.path(), "a", "a" });
    ASSERT_TRUE(a->waitForFinished(60000));
    EXPECT_EQ(a->exitCode(), 0);
    fb.conn().Open();
    EXPECT_EQ(countOf(fb.conn(), "SELECT COUNT(*) FROM T"), 1 + kRowsPerWriter);
}

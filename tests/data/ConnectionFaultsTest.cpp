// What a connection does when the engine says no: a commit refused by the engine, a record another
// transaction holds, an attachment that is gone.
#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/PreparedStatement.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/FirebirdDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <ibase.h>
#include <sys/resource.h>

using db::Connection;
using db::Query;

namespace {

// Run once just before the data layer's next call for a statement's kind: the moment after a statement
// ran and before its answer is read.
std::function<void()> beforeStatementInfo;

} // namespace

// This binary is linked so that the data layer's calls of the client library's statement info come here.
extern "C" ISC_STATUS __real_isc_dsql_sql_info(ISC_STATUS* status, isc_stmt_handle* stmt, short itemsLength,
    const ISC_SCHAR* items, short length, ISC_SCHAR* buffer);

extern "C" ISC_STATUS __wrap_isc_dsql_sql_info(ISC_STATUS* status, isc_stmt_handle* stmt, short itemsLength,
    const ISC_SCHAR* items, short length, ISC_SCHAR* buffer)
{
    if (beforeStatementInfo) {
        const std::function<void()> hook = std::move(beforeStatementInfo);
        beforeStatementInfo = nullptr;
        hook();
    }
    return __real_isc_dsql_sql_info(status, stmt, itemsLength, items, length, buffer);
}

namespace {

qint64 value(Connection& conn, const QString& sql)
{
    Query q(&conn);
    q.Open(sql);
    return q.Fields(0).AsLargeInt();
}

QString failure(const std::function<void()>& run)
{
    try {
        run();
    } catch (const vz::Error& e) {
        return e.Message();
    }
    return QString();
}

// A table of one row and a commit trigger that refuses the commit of a transaction that asked for it.
void refusingTable(Connection& conn)
{
    conn.ExecSQL("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
    conn.ExecSQL("INSERT INTO T (ID, V) VALUES (1, 0)");
    conn.ExecSQL("CREATE EXCEPTION REFUSED 'commit refused'");
    conn.ExecSQL("CREATE TRIGGER REFUSE_COMMIT ON TRANSACTION COMMIT AS BEGIN IF (RDB$GET_CONTEXT('USER_TRANSACTION', "
                 "'REFUSE') = '1') THEN EXCEPTION REFUSED; END");
}

const char* const kAskRefusal
    = "EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN X = RDB$SET_CONTEXT('USER_TRANSACTION', 'REFUSE', '1'); END";

} // namespace

TEST(ConnectionFaults, ARefusedCommitLeavesNothingOpenInTheEngine)
{
    FirebirdDb fb;
    Connection& conn = fb.conn();
    refusingTable(conn);
    Connection other(FirebirdDb::params(fb.path()));
    other.Open();
    other.SetStatementBound(3000);

    const quint64 generation = conn.Generation();
    conn.StartTransaction();
    conn.ExecSQL("UPDATE T SET V = 1 WHERE ID = 1");
    conn.ExecSQL(kAskRefusal);
    EXPECT_TRUE(failure([&] { conn.Commit(); }).startsWith("İşlem kaydedilemedi: "));
    EXPECT_FALSE(conn.InTransaction());
    // The attachment that held the refused transaction was aborted and made anew.
    EXPECT_EQ(conn.Generation(), generation + 1);

    // Its record is free at once: another connection updates it without waiting for the bound.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(failure([&] { other.ExecSQL("UPDATE T SET V = 2 WHERE ID = 1"); }), "");
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(value(other,
                  "SELECT COUNT(*) FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID "
                  "= T.MON$ATTACHMENT_ID WHERE A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                  "A.MON$SYSTEM_FLAG = 0 AND T.MON$STATE = 1"),
        0);

    // The connection goes on: the refused work is not there, new work commits.
    EXPECT_EQ(value(conn, "SELECT V FROM T WHERE ID = 1"), 2);
    conn.StartTransaction();
    conn.ExecSQL("UPDATE T SET V = 3 WHERE ID = 1");
    conn.Commit();
    EXPECT_EQ(value(other, "SELECT V FROM T WHERE ID = 1"), 3);
}

TEST(ConnectionFaults, AStatementWaitingForAHeldRecordGivesUpAfterItsBound)
{
    FirebirdDb fb;
    Connection& conn = fb.conn();
    refusingTable(conn);
    Connection holder(FirebirdDb::params(fb.path()));
    holder.Open();
    holder.StartTransaction();
    holder.ExecSQL("UPDATE T SET V = 5 WHERE ID = 1");

    conn.SetStatementBound(700);
    conn.StartTransaction();
    QElapsedTimer t;
    t.start();
    const QString error = failure([&] { conn.ExecSQL("UPDATE T SET V = 6 WHERE ID = 1"); });
    EXPECT_GE(t.elapsed(), 600);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(error.contains("kilitli")) << error.toStdString();
    EXPECT_TRUE(error.contains("1 saniye")) << error.toStdString();
    conn.Rollback();

    // Once the record is free the same statement goes through, and nothing of the cancel is left for
    // the statements after it.
    holder.Commit();
    conn.StartTransaction();
    EXPECT_EQ(failure([&] { conn.ExecSQL("UPDATE T SET V = 6 WHERE ID = 1"); }), "");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(value(conn, "SELECT V FROM T WHERE ID = 1"), 6);
    conn.Commit();

    // A statement that outlasts nothing is never cancelled: many quick ones under a short bound.
    conn.SetStatementBound(200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(failure([&] { conn.ExecSQL("UPDATE T SET V = V + 1 WHERE ID = 1"); }), "") << i;
    EXPECT_EQ(value(conn, "SELECT V FROM T WHERE ID = 1"), 206);
}

// The database file is out of reach when a lost attachment is made again (a folder not mounted yet):
// the connection says it could not attach and creates nothing in the file's place, although its
// definition creates a missing file when it is first opened; it attaches again once the file is back.
TEST(ConnectionFaults, AnAttachmentMadeAgainNeverCreatesTheDatabase)
{
    FirebirdDb fb;
    Connection conn(FirebirdDb::params(fb.path()) << QStringLiteral("OpenMode=OpenOrCreate"));
    conn.Open();
    conn.ExecSQL("CREATE TABLE T (V INTEGER)");
    conn.ExecSQL("INSERT INTO T (V) VALUES (5)");
    const qint64 id = value(conn, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    const QString away = fb.path() + QStringLiteral(".away");
    ASSERT_TRUE(QFile::rename(fb.path(), away));
    fb.conn().ExecSQL("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID", { { "ID", id } });

    // The statement that finds the attachment gone, and the next one, which tries once more.
    for (int i = 0; i < 2; ++i) {
        try {
            value(conn, "SELECT V FROM T");
            ADD_FAILURE() << "a statement ran on a database that could not be reached";
        } catch (const vz::ConnectionLost& e) {
            EXPECT_FALSE(e.Reconnected());
            // Why it could not attach again (the engine's own words name the file), that the work was not
            // saved, and what to do; a file of this computer is no matter of the network.
            const QString text = e.Message();
            EXPECT_TRUE(text.contains("Yeniden bağlanılamadı")) << text.toStdString();
            EXPECT_TRUE(text.contains(fb.path())) << text.toStdString();
            EXPECT_TRUE(text.contains("kaydedilmedi")) << text.toStdString();
            EXPECT_TRUE(text.contains("dosyasının yerinde")) << text.toStdString();
            EXPECT_FALSE(text.contains("ağ bağlantısı")) << text.toStdString();
        }
        EXPECT_FALSE(QFile::exists(fb.path()));
    }

    ASSERT_TRUE(QFile::rename(away, fb.path()));
    EXPECT_THROW(value(conn, "SELECT V FROM T"), vz::ConnectionLost); // attached again, and said so
    EXPECT_EQ(value(conn, "SELECT V FROM T"), 5);
}

TEST(ConnectionFaults, ALostAttachmentIsMadeAgainOnceAndSaysSo)
{
    FirebirdDb fb;
    Connection& conn = fb.conn();
    refusingTable(conn);
    Connection killer(FirebirdDb::params(fb.path()));
    killer.Open();
    const auto kill = [&] {
        const qint64 id = value(conn, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        killer.ExecSQL("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID", { { "ID", id } });
    };

    // Outside a transaction: the statement fails as lost, the next one works on a new attachment.
    const quint64 generation = conn.Generation();
    kill();
    try {
        conn.ExecSQL("UPDATE T SET V = 1 WHERE ID = 1");
        FAIL() << "a statement on a killed attachment succeeded";
    } catch (const vz::ConnectionLost& e) {
        EXPECT_TRUE(e.Reconnected());
        EXPECT_TRUE(e.Message().contains("bağlantısı koptu")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("yeniden kuruldu")) << e.Message().toStdString();
    }
    EXPECT_EQ(conn.Generation(), generation + 1);
    EXPECT_EQ(value(conn, "SELECT V FROM T WHERE ID = 1"), 0);

    // Inside a transaction: its work is gone with the attachment, and so is the transaction.
    conn.StartTransaction();
    conn.ExecSQL("UPDATE T SET V = 7 WHERE ID = 1");
    kill();
    bool lost = false;
    try {
        conn.ExecSQL("UPDATE T SET V = 8 WHERE ID = 1");
    } catch (const vz::ConnectionLost&) {
        lost = true;
    }
    EXPECT_TRUE(lost);
    // Until the caller rolls back, nothing meant for the lost transaction commits on its own.
    EXPECT_TRUE(conn.InTransaction());
    EXPECT_TRUE(failure([&] { conn.ExecSQL("UPDATE T SET V = 10 WHERE ID = 1"); }).contains("yarıda kaldı"));
    EXPECT_EQ(failure([&] { conn.Rollback(); }), "");
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(value(killer, "SELECT V FROM T WHERE ID = 1"), 0);

    // A commit on a killed attachment is lost too, and the connection works afterwards.
    conn.StartTransaction();
    conn.ExecSQL("UPDATE T SET V = 9 WHERE ID = 1");
    kill();
    lost = false;
    try {
        conn.Commit();
    } catch (const vz::ConnectionLost&) {
        lost = true;
    }
    EXPECT_TRUE(lost);
    EXPECT_EQ(value(conn, "SELECT V FROM T WHERE ID = 1"), 0);
}

namespace {

// The engine's own English words ("connection shutdown", "connection lost") appear, if at all, only as the
// detail after the Turkish message.
void expectEngineWordsOnlyAsDetail(const QString& message)
{
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("Veritabanı bağlantısı")) || message.startsWith(QStringLiteral("İşlem")))
        << message.toStdString();
    const int detail = message.indexOf(QStringLiteral("veritabanı motorunun iletisi:"));
    for (const char* words : { "connection shutdown", "connection lost", "Error reading data" }) {
        const int at = message.indexOf(QLatin1String(words), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            EXPECT_TRUE(detail >= 0 && detail < at) << message.toStdString();
        }
    }
}

} // namespace

// Whatever step meets an attachment the engine has ended, the user reads in Turkish what happened; the
// engine's words follow at most as a detail.
TEST(ConnectionFaults, AnEndedAttachmentIsToldInTurkish)
{
    FirebirdDb fb;
    Connection& conn = fb.conn();
    refusingTable(conn);
    Connection killer(FirebirdDb::params(fb.path()));
    killer.Open();
    const auto kill = [&] {
        const qint64 id = value(conn, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        killer.ExecSQL("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID", { { "ID", id } });
    };
    const std::function<void()> steps[] = {
        [&] {
            kill();
            conn.ExecSQL("UPDATE T SET V = 1 WHERE ID = 1");
        },
        [&] {
            kill();
            db::PreparedStatement(conn, "UPDATE T SET V = 2 WHERE ID = 1").Exec({});
        },
        [&] {
            conn.StartTransaction();
            conn.ExecSQL("UPDATE T SET V = 3 WHERE ID = 1");
            kill();
            conn.Commit();
        },
    };
    int told = 0;
    for (const auto& step : steps) {
        try {
            step();
        } catch (const vz::Error& e) {
            ++told;
            expectEngineWordsOnlyAsDetail(e.Message());
        }
        if (conn.InTransaction())
            conn.Rollback();
        // The connection is usable again before the next step.
        try {
            value(conn, "SELECT 1 FROM RDB$DATABASE");
        } catch (const vz::Error&) {
        }
    }
    EXPECT_EQ(told, 3);
}

// Takes its connection's attachment away just after an INSERT ... RETURNING ran, then runs it again; says
// what each did. Its memory is capped: an answer read for ever fills it and the child fails.
VZ_CHILD_MAIN(returningLost)
{
    Q_UNUSED(args);
    const rlim_t cap = rlim_t(1) << 30;
    const struct rlimit limit = { cap, cap };
    ::setrlimit(RLIMIT_AS, &limit);
    try {
        FirebirdDb fb;
        Connection& conn = fb.conn();
        conn.ExecSQL("CREATE TABLE R (N INTEGER)");
        Connection killer(FirebirdDb::params(fb.path()));
        killer.Open();
        const qint64 id = value(conn, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        beforeStatementInfo = [&killer, id] {
            killer.ExecSQL("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID", { { "ID", id } });
        };
        try {
            Query q(&conn);
            q.Open("INSERT INTO R (N) VALUES (7) RETURNING N");
            std::printf("read %d\n", q.RecordCount());
        } catch (const vz::ConnectionLost& e) {
            std::printf("lost %d %s\n", int(e.Reconnected()), e.Message().simplified().toUtf8().constData());
        }
        Query again(&conn);
        again.Open("INSERT INTO R (N) VALUES (8) RETURNING N");
        std::printf("again %d %lld\n", again.RecordCount(), again.Fields(0).AsLargeInt());
        std::printf("rows %lld\n", value(killer, "SELECT COUNT(*) FROM R"));
        return 0;
    } catch (const std::exception& e) {
        std::printf("error %s\n", e.what());
        return 2;
    }
}

// A statement that answers one row without a cursor (the driver hands the row out again on every
// fetch), whose attachment goes just after it ran: the engine can no longer say what kind of statement
// it was. The statement is reported lost, not read on for ever, and the connection goes on.
TEST(ConnectionFaults, ASingleRowAnswerWhoseAttachmentGoesIsNotReadForEver)
{
#ifdef VESKORA_SANITIZE
    GTEST_SKIP() << "the child caps its address space, which the address sanitizer's shadow memory does not fit";
#endif
    auto child = startChild("returningLost", {}, true);
    ASSERT_TRUE(child->waitForFinished(60000)) << "the answer was read for ever";
    const QStringList lines = QString::fromUtf8(child->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(child->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->exitCode(), 0) << lines.join('\n').toStdString();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("lost 1 ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("bağlantısı koptu")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "again 1 8");
    // The lost statement's row went with its attachment's transaction.
    EXPECT_EQ(lines[2], "rows 1");
}

// A statement prepared on an attachment the engine then ends: its run is refused as lost, and dropping it
// afterwards must not free the engine's statement a second time. Over and over in a process of its own, so
// that a damaged heap ends it rather than the test binary.
VZ_CHILD_MAIN(preparedThenLost)
{
    (void)args;
    try {
        FirebirdDb fb;
        Connection& conn = fb.conn();
        refusingTable(conn);
        Connection killer(FirebirdDb::params(fb.path()));
        killer.Open();
        int lost = 0;
        for (int round = 0; round < 10; ++round) {
            auto update = std::make_unique<db::PreparedStatement>(conn, "UPDATE T SET V = :V WHERE ID = 1");
            update->Exec({ round });
            const qint64 id = value(conn, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
            killer.ExecSQL("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID", { { "ID", id } });
            try {
                update->Exec({ -1 });
            } catch (const vz::ConnectionLost&) {
                ++lost;
            }
            update.reset();
            value(conn, "SELECT V FROM T WHERE ID = 1");
        }
        std::printf("lost %d\n", lost);
        return 0;
    } catch (const std::exception& e) {
        std::printf("failed %s\n", e.what());
        return 1;
    }
}

TEST(ConnectionFaults, AStatementPreparedBeforeItsAttachmentEndedIsDroppedWithoutHarm)
{
    auto child = startChild("preparedThenLost", {}, true);
    ASSERT_TRUE(child->waitForFinished(120000));
    const QByteArray out = child->readAllStandardOutput();
    ASSERT_EQ(child->exitStatus(), QProcess::NormalExit) << "ended by signal " << child->exitCode() << ": "
                                                         << out.constData();
    EXPECT_EQ(child->exitCode(), 0) << out.constData();
    EXPECT_EQ(out.trimmed(), "lost 10");
}

// The structure check on an older file killed at drawn moments of its changes (a missing table being made, a
// view made again, the till's working tables, an index), several times over: the next check completes and
// leaves every table, view, index, generator and trigger, and the engine's own check of the file finds no
// fault.
#include "FirebirdFile.h"

#include "schema/FireBirdTables.h"
#include "schema/Procedures.h"
#include "schema/Views.h"

#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/DeadRelation.h"
#include "support/FirebirdDb.h"
#include "support/PrivateEngine.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

qint64 number(db::Connection& conn, const QString& sql)
{
    db::Query q(&conn);
    q.Open(sql);
    return q.Eof() ? -1 : q.Fields(0).AsLargeInt();
}

QStringList names(db::Connection& conn, const QString& sql)
{
    QStringList out;
    db::Query q(&conn);
    q.Open(sql);
    for (q.First(); !q.Eof(); q.Next())
        out << q.Fields(0).AsString().trimmed();
    return out;
}

// What a check must leave: the counts of tables, views, indexes, generators and triggers.
QString objectCounts(db::Connection& conn)
{
    return QStringLiteral("%1 tables, %2 views, %3 indexes, %4 generators, %5 triggers")
        .arg(number(
            conn, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"))
        .arg(number(conn,
            "SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NOT NULL"))
        .arg(number(conn,
            "SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$INDEX_NAME NOT STARTING "
            "WITH 'RDB$'"))
        .arg(number(conn, "SELECT COUNT(*) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        .arg(number(conn, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
}

} // namespace

// The check as the back office's upkeep runs it: tables, views, indexes, the till's working tables, then the
// generators and triggers. With a progress text and a count, it stops before the work of that text's
// count-th showing, says "at", and goes on when told: the kill then lands a drawn time into that work.
VZ_CHILD_MAIN(structureCheck)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        std::printf("dead ahead %lld\n", number(conn, QString::fromLatin1(kDeadRelationRows)));
        std::fflush(stdout);
        const QString target = args.value(1);
        int skip = args.value(2).toInt();
        schema::TFireBirdTables catalogue;
        catalogue.FSubeTableName = QStringLiteral("TBLSUBELER");
        catalogue.OnMessage = [&](schema::TFBTablolarDatabase*, const QString& msg) {
            if (target.isEmpty() || !msg.endsWith(target) || skip-- != 0)
                return;
            std::printf("at\n");
            std::fflush(stdout);
            char go[8];
            if (!std::fgets(go, sizeof go, stdin))
                std::exit(3);
        };
        TFireBirdTable table;
        catalogue.CheckTables(conn, table);
        catalogue.CreateGenerators(conn);
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

namespace {

// An older shop file, made once per test binary: the whole catalogue checked once, then tables that nothing
// else reads, spread over the catalogue, and the till's working tables taken away with their generators and
// triggers. `complete` is what a check leaves on it: what the whole catalogue had.
struct OlderFile
{
    TempFolder folder;
    QString path = folder.file("OLDER.FDB");
    QStringList missing;
    QString complete;
};

const OlderFile& olderFile()
{
    static OlderFile older;
    if (!older.complete.isEmpty())
        return older;
    FirebirdFile file;
    db::Connection& conn = file.conn();
    for (const QString& procedure : schema::procedures::Utility())
        conn.ExecSQL(procedure);
    schema::TFireBirdTables catalogue;
    catalogue.FSubeTableName = QStringLiteral("TBLSUBELER");
    TFireBirdTable table;
    catalogue.CheckTables(conn, table);
    catalogue.CreateGenerators(conn);
    const QString complete = objectCounts(conn);
    const QStringList unread = names(conn,
        "SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND "
        "R.RDB$VIEW_BLR IS NULL AND NOT EXISTS (SELECT 1 FROM RDB$DEPENDENCIES D WHERE D.RDB$DEPENDED_ON_NAME = "
        "R.RDB$RELATION_NAME AND D.RDB$DEPENDENT_TYPE <> 2) ORDER BY R.RDB$RELATION_ID");
    for (int i = 0; i < 6 && unread.size() >= 60; ++i)
        older.missing << unread.at(i * unread.size() / 6 + 3);
    for (const QString& name : older.missing) {
        conn.ExecSQL("DROP TABLE " + name);
        if (catalogue.IndexOfKey(name) >= 0)
            conn.ExecSQL("DROP GENERATOR " + catalogue.GeneratorNamesFor(name).generator);
    }
    for (const char* sql : { "DROP TRIGGER TERVOTABLE_ID", "DROP GENERATOR GEN_TERVO_ID", "DROP TABLE TERVOTABLE",
             "DROP TABLE TERVOTEMPTABLE", "DROP TRIGGER ETIKETSTOK_ID", "DROP TABLE ETIKETSTOK",
             "DROP GENERATOR GEN_ETIKET_ID", "DROP TABLE STOKLAR" })
        conn.ExecSQL(QString::fromLatin1(sql));
    conn.Close();
    if (QFile::copy(file.path(), older.path))
        older.complete = complete;
    return older;
}

// What a completed check leaves: the catalogue's objects, missing tables that take rows numbered by their
// generators, the working tables; and the engine's own check of the file finds no fault.
void expectCompleted(const QString& path, const PrivateEngine& engine)
{
    const OlderFile& older = olderFile();
    {
        db::Connection conn(FirebirdDb::params(path));
        conn.Open();
        EXPECT_EQ(objectCounts(conn).toStdString(), older.complete.toStdString());
        for (const QString& name : older.missing) {
            EXPECT_NO_THROW(conn.ExecSQL("INSERT INTO " + name + " DEFAULT VALUES")) << name.toStdString();
            EXPECT_EQ(number(conn, "SELECT COUNT(*) FROM " + name), 1) << name.toStdString();
        }
        EXPECT_NO_THROW(conn.ExecSQL("INSERT INTO ETIKETSTOK (STOKID) VALUES (1)"));
    }
    EXPECT_EQ(engine.damage(path).toStdString(), "");
}

} // namespace

// A table creation killed inside its commit left the pages of its relation number behind: the check still makes
// the missing tables, views and working tables.
TEST(StructureCheckKilled, ACheckAfterACreationKilledInItsCommitCompletes)
{
    const OlderFile& older = olderFile();
    ASSERT_EQ(older.missing.size(), 6);
    PrivateEngine engine;
    TempFolder folder;
    const QString path = folder.file("VESKORA.FDB");
    ASSERT_TRUE(QFile::copy(older.path, path));
    ASSERT_GT(leaveDeadRelationNumber(path, engine), 0);

    auto check = startChild("structureCheck", { path }, true, engine.env());
    ASSERT_TRUE(check->waitForFinished(300000));
    EXPECT_EQ(check->exitCode(), 0);
    expectCompleted(path, engine);
}

TEST(StructureCheckKilled, ACheckKilledInItsChangesIsCompletedByTheNextOne)
{
    const OlderFile& older = olderFile();
    ASSERT_EQ(older.missing.size(), 6);
    PrivateEngine engine;
    TempFolder folder;

    // The moments to kill in: a missing table made (most often), a view made again, the working tables after
    // the last table, an index made again.
    QStringList targets;
    for (const QString& name : older.missing)
        targets << name + " Tablosu Kontrol Ediliyor..." << name + " Tablosu Kontrol Ediliyor...";
    for (const schema::ViewEntry& view : schema::kViewEntries)
        if (view.statement)
            targets << schema::viewProgressText(QString::fromLatin1(view.name));
    targets << QString::fromLatin1(
                   schema::TFBTablolarDatabase::Table(schema::TFBTablolarDatabase::TableCount() - 1).key)
            + " Tablosu Kontrol Ediliyor...";
    targets << "İndexi Kontrol Ediliyor...";

    QRandomGenerator rnd(361);
    const int trials = 4;
    const int killsPerTrial = 3;
    int kills = 0;
    int deadAfterKills = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE(trial);
        const QString path = folder.file(QStringLiteral("T%1.FDB").arg(trial));
        ASSERT_TRUE(QFile::copy(older.path, path));
        for (int k = 0; k < killsPerTrial; ++k) {
            const QString target = targets.at(int(rnd.bounded(targets.size())));
            // An index target is one of the later ones, so the kill meets the index step anywhere.
            const int skip = target.startsWith("İndex") ? int(rnd.bounded(300)) : 0;
            auto run = startChild("structureCheck", { path, target, QString::number(skip) }, true, engine.env());
            QByteArray dead;
            if (waitForLine(*run, "dead ahead", 60000, &dead) && dead != "dead ahead 0")
                ++deadAfterKills;
            if (waitForLine(*run, "at", 300000)) {
                run->write("go\n");
                run->waitForBytesWritten(1000);
                QThread::msleep(rnd.bounded(50));
            }
            run->kill();
            run->waitForFinished(10000);
            ++kills;
        }
        auto last = startChild("structureCheck", { path }, true, engine.env());
        QByteArray dead;
        ASSERT_TRUE(waitForLine(*last, "dead ahead", 60000, &dead));
        if (dead != "dead ahead 0")
            ++deadAfterKills;
        ASSERT_TRUE(last->waitForFinished(300000));
        EXPECT_EQ(last->exitCode(), 0) << "after " << dead.constData();
        if (last->exitCode() != 0)
            continue;
        // What the killed checks' transactions left is the engine's garbage: its sweep takes it first.
        EXPECT_TRUE(engine.sweep(path));
        expectCompleted(path, engine);
    }
    std::printf("%d kills in %d trials, %d runs started on dead relation numbers, %lld ms\n", kills, trials,
        deadAfterKills, elapsed.elapsed());
}

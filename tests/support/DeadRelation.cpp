/*
 * Leaves a Firebird database with RDB$PAGES rows that belong to no relation, by killing a process
 * in the middle of a CREATE TABLE. A holder process reserves a table, a creator gets stuck making
 * a second table that refers to it, and after both are killed a cleaner drops the reserved table
 * and counts the rows left. The parent steers them by the lines they print: "holding", "creating"
 * and "dead" with a number.
 */
#include "support/DeadRelation.h"

#include "data/db/Connection.h"
#include "data/db/FirebirdRoot.h"
#include "data/db/Query.h"
#include "support/ChildProcess.h"
#include "support/FirebirdDb.h"

#include <QThread>

#include <cstdio>
#include <ibase.h>

// Only relation numbers from the database's current one upwards count. If that is 130, a page row
// for 130 without a relation is counted and one for 129 is not.
const char kDeadRelationRows[]
    = "SELECT COUNT(*) FROM RDB$PAGES P WHERE P.RDB$RELATION_ID >= (SELECT RDB$RELATION_ID FROM RDB$DATABASE) "
      "AND NOT EXISTS (SELECT 1 FROM RDB$RELATIONS R WHERE R.RDB$RELATION_ID = P.RDB$RELATION_ID)";

namespace {

qint64 deadRows(db::Connection& conn)
{
    db::Query q(&conn);
    q.Open(QString::fromLatin1(kDeadRelationRows));
    // The -1 for an empty result is not above zero, so the holder prints nothing for it.
    return q.Eof() ? -1 : q.Fields(0).AsLargeInt();
}

int childError(const std::exception& e)
{
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
}

} // namespace

// Makes the reserved table, holds it reserved for writing, so that a key referring to it cannot be made, and
// says how many dead page rows lie ahead whenever there are some.
VZ_CHILD_MAIN(deadRelationHolder)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        conn.ExecSQL("CREATE TABLE VZ_KILLED_PARTNER (ID INTEGER NOT NULL PRIMARY KEY)");
        const QByteArray path = args.value(0).toLocal8Bit();
        // Each text item is a tag, a length byte and the characters without a closing zero, so the
        // 6 and the 9 must change with their texts.
        const char dpb[] = { isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A', isc_dpb_password, 9,
            'm', 'a', 's', 't', 'e', 'r', 'k', 'e', 'y' };
        ISC_STATUS_ARRAY status = {};
        isc_db_handle handle = 0;
        isc_tr_handle reserving = 0;
        bool attached = false;
        {
            // The braces end this scope right after the attach, before the endless loop.
            const db::FirebirdAttachScope turn(args.value(0));
            attached = isc_attach_database(status, 0, path.constData(), &handle, short(sizeof dpb), dpb) == 0;
        }
        // SET TRANSACTION starts the transaction and stores it in `reserving`. Nothing here
        // commits it, so the reservation lasts as long as this process.
        if (!attached
            || isc_dsql_execute_immediate(status, &handle, &reserving, 0,
                "SET TRANSACTION RESERVING VZ_KILLED_PARTNER FOR SHARED WRITE", SQL_DIALECT_V6, nullptr))
            return 2;
        std::printf("holding\n");
        std::fflush(stdout);
        // Has no end of its own; the parent kills the process. The counting uses conn, not the
        // attachment that holds the reservation.
        for (;;) {
            const qint64 dead = deadRows(conn);
            if (dead > 0)
                std::printf("dead %lld\n", dead);
            std::fflush(stdout);
            QThread::msleep(50);
        }
    } catch (const std::exception& e) {
        return childError(e);
    }
}

VZ_CHILD_MAIN(deadRelationCreator)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        // Printed before the statement, which is not expected to return while the holder lives.
        std::printf("creating\n");
        std::fflush(stdout);
        conn.ExecSQL("CREATE TABLE VZ_KILLED (ID INTEGER NOT NULL PRIMARY KEY, PARTNER INTEGER REFERENCES "
                     "VZ_KILLED_PARTNER(ID))");
        return 0;
    } catch (const std::exception& e) {
        return childError(e);
    }
}

VZ_CHILD_MAIN(deadRelationCleaner)
{
    try {
        db::Connection conn(FirebirdDb::params(args.value(0)));
        conn.Open();
        conn.ExecSQL("DROP TABLE VZ_KILLED_PARTNER");
        // Printed even when the count is 0, unlike in the holder, because the parent waits for
        // this line as the answer.
        std::printf("dead %lld\n", deadRows(conn));
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        return childError(e);
    }
}

// Returns the number of dead page rows left behind, or 0 when a step failed.
int leaveDeadRelationNumber(const QString& path, const PrivateEngine& engine)
{
    auto holder = startChild("deadRelationHolder", { path }, true, engine.env());
    if (!waitForLine(*holder, "holding", 60000)) {
        holder->kill();
        holder->waitForFinished(10000);
        return 0;
    }
    // The creation waits in its commit for the reserved table, after the engine wrote the new relation's pages.
    auto creator = startChild("deadRelationCreator", { path }, true, engine.env());
    const bool waiting = waitForLine(*creator, "creating", 60000) && waitForLine(*holder, "dead", 60000);
    // The creator must die first: if the holder went before it, the reservation would end and the
    // creation could still commit.
    creator->kill();
    creator->waitForFinished(10000);
    holder->kill();
    holder->waitForFinished(10000);
    // Runs even when the waiting failed, so that the reserved table is dropped in that case too.
    auto cleaner = startChild("deadRelationCleaner", { path }, true, engine.env());
    QByteArray dead;
    const bool cleaned = waitForLine(*cleaner, "dead", 60000, &dead);
    cleaner->waitForFinished(10000);
    if (!waiting || !cleaned || cleaner->exitCode() != 0)
        return 0;
    // Skips the five characters of "dead " so that "dead 2" gives 2.
    return dead.mid(5).toInt();
}

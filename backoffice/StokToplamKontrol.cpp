#include "backoffice/StokToplamKontrol.h"

#include "backoffice/SqlText.h"
#include "data/Error.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>
#include <algorithm>
#include <exception>

#include <sys/resource.h>
#include <unistd.h>

namespace vz {

namespace {

// Items among `keys` (a comma list) whose stored totals are not what the movement view sums for them:
// through the read-only procedure where the database has it, else through the view itself.
QString driftSQL(const QString& keys, bool procedure)
{
    const QString in = QStringLiteral(" WHERE S.KARTNO IN (") + keys + ')';
    if (procedure)
        return QStringLiteral("SELECT DISTINCT S.KARTNO FROM TBLSTOKLAR S LEFT JOIN STOKMIKTARLARI(S.KARTNO) T ON 1 = "
                              "1")
            + in + QStringLiteral(" AND (S.GIREN IS DISTINCT FROM T.GIREN OR S.CIKAN IS DISTINCT FROM T.CIKAN)");
    return QStringLiteral("SELECT DISTINCT S.KARTNO FROM TBLSTOKLAR S") + in
        + QStringLiteral(" AND (S.GIREN IS DISTINCT FROM (SELECT SUM(GIREN) FROM STOKDURUMU WHERE STOKKARTNO = "
                         "S.KARTNO) OR S.CIKAN IS DISTINCT FROM (SELECT SUM(CIKAN) FROM STOKDURUMU WHERE "
                         "STOKKARTNO = S.KARTNO))");
}

} // namespace

TStokToplamKontrol::TStokToplamKontrol(const QStringList& params, const QString& lockPath, bool procedure,
    std::function<QStringList(const QList<qint32>&)> recompute)
    : FParams(params)
    , FLockPath(lockPath)
    , FProcedure(procedure)
    , FRecompute(std::move(recompute))
{
    FThread.reset(QThread::create([this] { run(); }));
    FThread->start();
}

TStokToplamKontrol::~TStokToplamKontrol()
{
    {
        QMutexLocker lock(&FLock);
        FStop = true;
        FChanged.wakeAll();
    }
    FThread->wait();
}

void TStokToplamKontrol::Add(const QList<qint32>& items)
{
    if (items.isEmpty())
        return;
    QMutexLocker lock(&FLock);
    if (FPending.isEmpty())
        FFirstAdd.start();
    FLastAdd.start();
    FPending << items;
    FChanged.wakeAll();
}

void TStokToplamKontrol::Wait()
{
    QMutexLocker lock(&FLock);
    FNow = true;
    FChanged.wakeAll();
    while (!FPending.isEmpty() || FBusy)
        FChanged.wait(&FLock);
    FNow = false;
}

int TStokToplamKontrol::Corrected() const
{
    QMutexLocker lock(&FLock);
    return FCorrected;
}

QString TStokToplamKontrol::LastError() const
{
    QMutexLocker lock(&FLock);
    return FLastError;
}

void TStokToplamKontrol::run()
{
    // Below the till's own threads for the processor.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    // The connection lives on this thread, kept open from one check to the next.
    std::unique_ptr<db::Connection> conn;
    QMutexLocker lock(&FLock);
    while (!FStop) {
        if (FPending.isEmpty()) {
            FChanged.wait(&FLock);
            continue;
        }
        // The check reads the items' whole history; run while postings come back to back it slowed each of
        // them by a fifth (it takes the engine's page cache and the processor they need). It waits for a
        // quiet moment after the last posting, and at the latest so long after the first waiting one.
        for (;;) {
            if (FNow || FStop)
                break;
            const qint64 left = std::min<qint64>(kSessizMs - FLastAdd.elapsed(), kEnGecMs - FFirstAdd.elapsed());
            if (left <= 0)
                break;
            FChanged.wait(&FLock, QDeadlineTimer(left));
        }
        if (FStop)
            break;
        QList<qint32> items = FPending;
        FPending.clear();
        FBusy = true;
        lock.unlock();
        QString failure;
        try {
            if (!conn) {
                conn = std::make_unique<db::Connection>(FParams);
                conn->Open();
            }
            check(*conn, items);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            conn.reset();
        }
        lock.relock();
        if (!failure.isEmpty())
            FLastError = failure;
        FBusy = false;
        FChanged.wakeAll();
    }
}

void TStokToplamKontrol::check(db::Connection& conn, const QList<qint32>& items)
{
    // One snapshot: a posting writes its rows and the totals they add to in one transaction, so what it sees
    // differs only where something else left the totals wrong.
    QList<qint32> wrong;
    conn.StartTransaction();
    for (const QString& keys : sqltext::keyLists(items)) {
        db::Query q(&conn);
        q.Open(driftSQL(keys, FProcedure));
        for (; !q.Eof(); q.Next())
            wrong << q.Fields(0).Value().toInt();
    }
    conn.Commit();
    if (wrong.isEmpty())
        return;

    const int fd = FLockPath.isEmpty() ? -1 : AcquirePostingFile(FLockPath, FPostingLockWaitMs);
    conn.SetStatementBound(FPostingStatementWaitMs);
    try {
        conn.StartTransaction();
        db::Query q(&conn);
        for (const QString& sql : FRecompute(wrong))
            q.ExecSQL(sql);
        conn.Commit();
    } catch (...) {
        if (conn.InTransaction())
            conn.Rollback();
        conn.SetStatementBound(0);
        ReleasePostingFile(fd);
        throw;
    }
    conn.SetStatementBound(0);
    ReleasePostingFile(fd);
    QMutexLocker lock(&FLock);
    FCorrected += wrong.size();
}

} // namespace vz

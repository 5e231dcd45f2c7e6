/*
 * Queues SQL batches and runs them later on the thread that owns this object, so the caller does
 * not wait for the database. run() polls the locked list and posts a queued call to DrainPass(),
 * which hands the batches to the module. A batch that throws is logged and reported, then dropped,
 * and the next one still runs. StopAndDrain() has to come before the destructor, which ends the
 * thread without running what is left.
 */
#include "ExecuteSQLThread.h"

#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"

#include <QMutexLocker>

namespace vz {

void TSQLList::addSQL(const QStringList& Q)
{
    QMutexLocker lock(&FLock);
    FItems.append(Q);
}

bool TSQLList::takeOldest(QStringList& batch)
{
    QMutexLocker lock(&FLock);
    if (FItems.isEmpty())
        return false;
    batch = FItems.takeFirst();
    return true;
}

int TSQLList::count() const
{
    QMutexLocker lock(&FLock);
    return FItems.size();
}

void TSQLList::Reset()
{
    QMutexLocker lock(&FLock);
    FItems.clear();
}

TExecuteSQLThread::TExecuteSQLThread(TvzUniversalDataMod* module, QObject* parent)
    : QThread(parent)
    , FModule(module)
{
}

TExecuteSQLThread::~TExecuteSQLThread()
{
    requestInterruption();
    wait();
}

void TExecuteSQLThread::addSQL(const QStringList& Q)
{
    FSQLList.addSQL(Q);
}

void TExecuteSQLThread::run()
{
    while (!isInterruptionRequested()) {
        // One drain request at a time: the user-interface thread clears the flag when it takes it up.
        if (!Suspended() && FSQLList.count() > 0 && FDrainPosted.testAndSetOrdered(0, 1)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the drain, so a new request can be posted while this one
                    // still runs; a request arriving inside it returns at FDraining.
                    FDrainPosted.storeRelease(0);
                    DrainPass();
                },
                Qt::QueuedConnection);
        }
        msleep(PollMs);
    }
}

void TExecuteSQLThread::DrainPass()
{
    // A failure message box runs an event loop; a drain started there would overtake the open one.
    if (FDraining || Suspended() || !FModule || !FModule->conn->Connected())
        return;
    FDraining = true;
    QStringList batch;
    // The suspension is tested before each take, so one that starts mid-drain leaves the remaining
    // batches in the list, in order.
    while (!Suspended() && FSQLList.takeOldest(batch))
        runBatch(batch);
    FDraining = false;
}

void TExecuteSQLThread::StopAndDrain()
{
    requestInterruption();
    wait();
    FDraining = false;
    const bool open = FModule && FModule->conn->Connected();
    QStringList batch;
    // Unlike DrainPass() this ignores a suspension, since nothing drains the list afterwards.
    while (FSQLList.takeOldest(batch)) {
        if (open)
            runBatch(batch);
        else if (!batch.isEmpty())
            reportFailure(batch, QStringLiteral("Veritabanı bağlantısı kapalı olduğu için kayıt yazılamadı."));
    }
}

void TExecuteSQLThread::runBatch(const QStringList& batch)
{
    if (batch.isEmpty())
        return;
    try {
        // The lines run as one script, so a failure is reported for the whole batch.
        FModule->ExecQuery(batch.join(QStringLiteral("\r\n")), false);
    } catch (const std::exception& e) {
        reportFailure(batch, QString::fromUtf8(e.what()));
    } catch (...) {
        reportFailure(batch, QStringLiteral("Bilinmeyen hata"));
    }
}

void TExecuteSQLThread::reportFailure(const QStringList& batch, const QString& message)
{
    if (FModule)
        FModule->addLog(QStringLiteral("SQL kuyruğundaki kayıt yazılamadı: ") + message);
    if (OnBatchFailed)
        OnBatchFailed(batch, message);
}

} // namespace vz

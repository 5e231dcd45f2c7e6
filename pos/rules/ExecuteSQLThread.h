#pragma once

#include <QAtomicInt>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <functional>

namespace vz {

class TvzUniversalDataMod;

// The batches handed to the SQL queue, each a copy of the caller's lines; safe to use from two threads.
class TSQLList
{
public:
    void addSQL(const QStringList& Q);
    // Takes the oldest batch out; false when there is none.
    bool takeOldest(QStringList& batch);
    int count() const;
    void Reset();

private:
    mutable QMutex FLock;
    QList<QStringList> FItems;
};

// The SQL queue of the till: postings hand their finished batches here and the cashier goes on at once.
// The thread only watches the list; every batch runs on the user-interface thread (queued invocation),
// oldest first, on the module's connection under its lock, so the connection never leaves its thread.
class TExecuteSQLThread : public QThread
{
    Q_OBJECT

public:
    // The thread object belongs to the thread that creates it (the user-interface thread).
    explicit TExecuteSQLThread(TvzUniversalDataMod* module, QObject* parent = nullptr);
    ~TExecuteSQLThread() override;

    void addSQL(const QStringList& Q);
    int pending() const { return FSQLList.count(); }

    // While suspended (the settings window is open) batches wait in the list.
    void Suspend() { FSuspended.storeRelease(1); }
    void Resume() { FSuspended.storeRelease(0); }
    bool Suspended() const { return FSuspended.loadAcquire() != 0; }

    // Runs the waiting batches, oldest first, unless suspended or the connection is closed. Called on
    // the user-interface thread.
    void DrainPass();
    // Ends the thread and runs what is still queued before the caller closes the connection; a batch
    // that cannot run then is reported like a failed one.
    void StopAndDrain();

    // A queued batch that failed: its lines and the error text. The failure is logged before this runs.
    std::function<void(const QStringList& batch, const QString& message)> OnBatchFailed;

    static constexpr int PollMs = 50;

protected:
    void run() override;

private:
    void runBatch(const QStringList& batch);
    void reportFailure(const QStringList& batch, const QString& message);

    TvzUniversalDataMod* FModule;
    TSQLList FSQLList;
    QAtomicInt FSuspended = 0;
    QAtomicInt FDrainPosted = 0;
    bool FDraining = false;
};

} // namespace vz

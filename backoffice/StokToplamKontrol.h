#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>
#include <functional>
#include <memory>

class QThread;

namespace db {
class Connection;
}

namespace vz {

// A posting adds its own rows to its items' stored totals (GIREN, CIKAN): exactly what the whole recompute
// gives as long as they were right before it. Something else that wrote the movement tables without them
// (a hand-made correction, another tool) would stay in them, so the items a posting touched are checked
// afterwards against the movement view, on a connection and thread of their own, outside the cashier's
// wait. One read-only look finds those whose totals differ; only those are recomputed, in their own
// transaction, taking turns with the postings through the postings' lock file.
//
// What has not been checked when the program ends is left: the item's next posting or the whole recompute
// of the day end puts it right. A check that fails is dropped the same way; its text is kept in LastError.
class TStokToplamKontrol
{
public:
    // `params`: the database's connection definition; `lockPath`: the postings' lock file (empty: none);
    // `procedure`: the database has the totals procedures; `recompute`: the statements that recompute the
    // given items' totals exactly.
    TStokToplamKontrol(const QStringList& params, const QString& lockPath, bool procedure,
        std::function<QStringList(const QList<qint32>&)> recompute);
    ~TStokToplamKontrol();
    TStokToplamKontrol(const TStokToplamKontrol&) = delete;
    TStokToplamKontrol& operator=(const TStokToplamKontrol&) = delete;

    // Items to check. The check runs once no posting has come for kSessizMs, or kEnGecMs after the first
    // item waiting, so that it runs between customers rather than beside a closing.
    void Add(const QList<qint32>& items);
    // Checks what is waiting now and returns when it is done (tests, and a caller that must be sure).
    void Wait();

    // Items found wrong and recomputed since the start, and the text of the last failure.
    int Corrected() const;
    QString LastError() const;

    static constexpr int kSessizMs = 2000;
    static constexpr int kEnGecMs = 60000;
    int FPostingLockWaitMs = 30000;
    // How long a recompute's statement may wait for a record a posting holds.
    int FPostingStatementWaitMs = 15000;

private:
    void run();
    void check(db::Connection& conn, const QList<qint32>& items);

    const QStringList FParams;
    const QString FLockPath;
    const bool FProcedure;
    const std::function<QStringList(const QList<qint32>&)> FRecompute;

    mutable QMutex FLock;
    QWaitCondition FChanged;
    QList<qint32> FPending;
    QElapsedTimer FFirstAdd;
    QElapsedTimer FLastAdd;
    bool FNow = false;
    bool FBusy = false;
    bool FStop = false;
    int FCorrected = 0;
    QString FLastError;
    std::unique_ptr<QThread> FThread;
};

} // namespace vz

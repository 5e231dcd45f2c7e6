#include "TillDb.h"

#include "data/ColumnText.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QMutexLocker>

namespace vz {

namespace {

void bindAll(db::Query& q, const QVariantMap& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.SetParam(it.key(), it.value());
}

} // namespace

QList<QVariantMap> TModuleTillDb::rows(const QString& sql, const QVariantMap& params)
{
    QMutexLocker lock(&FModule->connectionLock());
    db::Query q(FModule->conn.get());
    q.SetSQL(sql);
    bindAll(q, params);
    q.Open();
    QList<QVariantMap> result;
    const QStringList names = q.FieldNames();
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i).toUpper(), q.Fields(i).Value());
        result.append(row);
    }
    return result;
}

void TModuleTillDb::exec(const QString& sql, const QVariantMap& params)
{
    QMutexLocker lock(&FModule->connectionLock());
    db::Query q(FModule->conn.get());
    q.SetSQL(sql);
    bindAll(q, params);
    q.ExecSQL();
}

void TModuleTillDb::execScript(const QString& text)
{
    FModule->ExecQuery(text, false);
}

// The lock is held from begin to commit or rollback, so no queued batch or sender step lands inside.
// The module is told the transaction is the till's, so its own look-ups inside it do not commit it.
void TModuleTillDb::begin()
{
    FModule->connectionLock().lock();
    if (FDepth++ == 0) {
        try {
            FModule->conn->StartTransaction();
        } catch (...) {
            // Not begun: nothing for the caller to end, and the lock is free again.
            --FDepth;
            FModule->connectionLock().unlock();
            throw;
        }
        FModule->setCallerTransaction(true);
    }
}

void TModuleTillDb::commit()
{
    if (FDepth == 1) {
        FModule->setCallerTransaction(false);
        try {
            FModule->conn->Commit();
        } catch (...) {
            // Still the caller's until it calls rollback(), which ends it and lets go of the lock.
            FModule->setCallerTransaction(true);
            throw;
        }
    }
    --FDepth;
    FModule->connectionLock().unlock();
}

void TModuleTillDb::rollback()
{
    // The lock goes whatever the engine answers: a till that kept it could not sell again.
    struct TUnlock
    {
        TvzUniversalDataMod* Module;
        ~TUnlock() { Module->connectionLock().unlock(); }
    } unlock { FModule };
    if (--FDepth == 0) {
        FModule->setCallerTransaction(false);
        if (FModule->conn->InTransaction())
            FModule->conn->Rollback();
    }
}

quint64 TModuleTillDb::connectionGeneration() const
{
    return FModule->conn ? FModule->conn->Generation() : 0;
}

QHash<QString, int> TModuleTillDb::textLengths(const QString& table)
{
    QMutexLocker lock(&FModule->connectionLock());
    db::Query q(FModule->conn.get());
    q.Open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0"));
    return TextColumnLengths(q);
}

} // namespace vz

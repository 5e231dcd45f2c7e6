#pragma once

#include "data/TableModel.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
class Connection;
}

namespace vz {

// The till's working tables: the sale's TERVOTABLE (the lines of the open sale) and TERVOTEMPTABLE (a copy
// for report printing), and the label windows' ETIKETSTOK (the list) and STOKLAR (one row per label). On
// Firebird they are global temporary tables, each connection seeing only its own rows, made once by the
// setup step or the structure check (the till's start only when they are still missing) and never
// dropped; on SQL Server they are the connection's own "#" tables.
namespace workingtables {

inline const QString kTable = QStringLiteral("TERVOTABLE");
inline const QString kTempTable = QStringLiteral("TERVOTEMPTABLE");
inline const QString kLabelList = QStringLiteral("ETIKETSTOK");
inline const QString kLabelQueue = QStringLiteral("STOKLAR");

// The builder of TERVOTABLE with its columns, for either server.
std::unique_ptr<TBaseTable> Builder(bool firebird);

// The texts that make the sale's tables: both tables, and on Firebird the generator, its start and the
// trigger.
QStringList CreateStatements(bool firebird);

// The builder of the label list ETIKETSTOK with its columns, for either server.
std::unique_ptr<TBaseTable> LabelListBuilder(bool firebird);
// The builder of the label queue STOKLAR. The bulk stock window's queue also carries its stock columns;
// on Firebird both windows share one table, which therefore always has them.
std::unique_ptr<TBaseTable> LabelQueueBuilder(bool firebird, bool withStockColumns);

// The Firebird texts that make the label tables: the queue, the list, the list's generator, its start
// and its trigger.
QStringList LabelCreateStatements();

// Creates on Firebird whichever of the working tables, their generators and triggers is missing. `count`
// answers the number a "SELECT COUNT(*) AS N" text gives, `exec` runs one statement and commits it. A
// create that fails while the object has appeared meanwhile (another program made it) is no error.
void EnsureFirebird(
    const std::function<int(const QString& sql)>& count, const std::function<void(const QString& sql)>& exec);
void EnsureFirebird(db::Connection& conn);

} // namespace workingtables
} // namespace vz

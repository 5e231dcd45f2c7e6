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

// The till's working sale tables TERVOTABLE (the lines of the open sale) and TERVOTEMPTABLE (a copy for
// report printing). On Firebird they are global temporary tables with a generator and trigger, made once
// by the setup step or the structure check (the till only when they are still missing) and never dropped;
// on SQL Server they are the connection's own "#" tables.
namespace workingtables {

inline const QString kTable = QStringLiteral("TERVOTABLE");
inline const QString kTempTable = QStringLiteral("TERVOTEMPTABLE");

// The builder of TERVOTABLE with its columns, for either server.
std::unique_ptr<TBaseTable> Builder(bool firebird);

// The texts that make the tables: both tables, and on Firebird the generator, its start and the trigger.
QStringList CreateStatements(bool firebird);

// Creates on Firebird whichever of the two tables, the generator and the trigger is missing. `count`
// answers the number a "SELECT COUNT(*) AS N" text gives, `exec` runs one statement and commits it. A
// create that fails while the object has appeared meanwhile (another program made it) is no error.
void EnsureFirebird(
    const std::function<int(const QString& sql)>& count, const std::function<void(const QString& sql)>& exec);
void EnsureFirebird(db::Connection& conn);

} // namespace workingtables
} // namespace vz

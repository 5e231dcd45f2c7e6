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
// for report printing), the label windows' ETIKETSTOK (the list) and STOKLAR (one row per label), the
// cash-box window's KASAISLEM and the data reader's UPDATETEMPTABLE. On Firebird they are global temporary
// tables, each connection seeing only its own rows, made once by the setup step or the structure check
// (the till's start only when they are still missing) and never dropped; on SQL Server they are the
// connection's own "#" tables. The hold's line columns of TBLKVRTERVODETAY are added in the same place.
namespace workingtables {

inline const QString kTable = QStringLiteral("TERVOTABLE");
inline const QString kTempTable = QStringLiteral("TERVOTEMPTABLE");
inline const QString kLabelList = QStringLiteral("ETIKETSTOK");
inline const QString kLabelQueue = QStringLiteral("STOKLAR");
inline const QString kCashBoxTable = QStringLiteral("KASAISLEM");
inline const QString kReaderTable = QStringLiteral("UPDATETEMPTABLE");
inline const QString kHeldLines = QStringLiteral("TBLKVRTERVODETAY");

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

// The cash-box window's KASAISLEM (ID, KASA, ISLEM), its CREATE text rendered with the key column.
std::unique_ptr<TBaseTable> CashBoxBuilder(bool firebird);
// The data reader's UPDATETEMPTABLE (MODULID, STOKID, DATA), its CREATE text rendered.
std::unique_ptr<TBaseTable> ReaderTableBuilder(bool firebird);

// A line column the hold keeps beyond the working table's basic ones (line discount, model, colour,
// size), with its type on each server.
struct HeldLineColumn
{
    const char* Name;
    const char* FirebirdType;
    const char* MSSQLType;
};
const QList<HeldLineColumn>& HeldLineColumns();

// Creates on Firebird whichever of the working tables, their generators and triggers is missing, and adds
// the hold's line columns that TBLKVRTERVODETAY lacks (a database without that table is left alone).
// `count` answers the number a "SELECT COUNT(*) AS N" text gives, `exec` runs one statement and commits
// it. A create that fails while the object has appeared meanwhile (another program made it) is no error;
// a hold column that cannot be added is none either, the hold then parks the basic columns only.
void EnsureFirebird(
    const std::function<int(const QString& sql)>& count, const std::function<void(const QString& sql)>& exec);
void EnsureFirebird(db::Connection& conn);

} // namespace workingtables
} // namespace vz

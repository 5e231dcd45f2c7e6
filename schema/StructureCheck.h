#pragma once

#include "data/TableModel.h"
#include "data/db/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace schema {

class TFBTablolarDatabase;

// One column of a table as the engine's own metadata (RDB$RELATION_FIELDS, RDB$FIELDS) describes it.
struct EngineColumn
{
    int type = 0; // RDB$FIELD_TYPE
    int subType = 0; // RDB$FIELD_SUB_TYPE
    int scale = 0; // RDB$FIELD_SCALE, negative for decimals
    int charLength = 0; // characters, for text columns
};

// The columns of one table by upper-cased name; empty when the engine has no such table.
QHash<QString, EngineColumn> readEngineColumns(db::Connection& conn, const QString& tableName);

// One column definition of an ALTER statement, ended by ";" and CR LF; empty for a column that is no data
// column or of a type the check does not write. Text columns carry the builder's character set and collation
// for other servers, and for Firebird when AddCollate asks for them (a column being added: Firebird refuses
// them in ALTER COLUMN, where the column keeps its own).
QString BuildColumnDefinition(const QString& ColumnText, PBaseField Field, sserverType ServerType,
    const TBaseTable& Table, bool AddAutoInc, bool AddDefault, bool AddCollate = false);

// The ALTER lines that bring an existing table up to the builder's column list: missing columns added, text
// columns narrower than the catalogue widened, columns of another type declared again where the engine can
// convert them without any value changing. Nothing is narrowed or dropped; a table that matches gives no line.
// A 64-bit column that the catalogue wants with more decimals is declared again only when `fits` answers that
// every stored value fits the wider scale (without `fits` it is left as it is).
QStringList structureScript(const TBaseTable& Table, const QString& TableName,
    const QHash<QString, EngineColumn>& engineColumns, sserverType ServerType,
    const std::function<bool(const QString& column, const EngineColumn& c, int decimals)>& fits = {});

// Whether every value of the 64-bit column stays within its type when given `decimals` decimals.
bool valuesFitDecimals(
    db::Connection& conn, const QString& tableName, const QString& column, const EngineColumn& c, int decimals);

// Creates the table when the catalogue's name list lacks it and answers true; otherwise puts its ALTER lines
// into the builder's lines and runs them, one statement each, ignoring their errors, and answers false.
bool CheckTableStructure(
    db::Connection& Conn, TBaseTable& Table, const QString& TableName, TFBTablolarDatabase& Catalogue);

} // namespace schema

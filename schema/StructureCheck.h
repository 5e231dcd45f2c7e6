#pragma once

#include "schema/TableBuilder.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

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
QHash<QString, EngineColumn> readEngineColumns(QSqlDatabase& conn, const QString& tableName);

// One column definition of an ALTER statement for the Firebird catalogue, ended by ";" and CR LF. A column
// that is added (forAdd) gets the character set and collation of a created one; a retyped column keeps its own.
QString BuildColumnDefinition(const QString& ColumnText, const TableBuilder::Field& field, bool forAdd);

// The ALTER lines that bring an existing table up to the builder's column list: missing columns added, text
// columns narrower than the catalogue widened, columns of another type declared again where the engine can
// convert them. Nothing is narrowed or dropped; a table that matches gives no line.
QStringList structureScript(
    const TableBuilder& table, const QString& tableName, const QHash<QString, EngineColumn>& engineColumns);

// Creates the table when the catalogue's name list lacks it; otherwise runs its ALTER lines, one statement
// each, ignoring their errors.
void CheckTableStructure(
    QSqlDatabase& Conn, TableBuilder& Table, const QString& TableName, TFBTablolarDatabase& Catalogue);

} // namespace schema

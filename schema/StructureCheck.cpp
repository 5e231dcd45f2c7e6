#include "schema/StructureCheck.h"

#include "schema/FireBirdTables.h"
#include "schema/SqlExec.h"
#include "schema/Views.h"

#include "data/Error.h"

#include <QSqlError>
#include <QSqlQuery>

namespace schema {

namespace {
// RDB$FIELD_TYPE codes.
constexpr int kSmallint = 7;
constexpr int kInteger = 8;
constexpr int kBigint = 16; // also NUMERIC and DECIMAL of 10 to 18 digits
constexpr int kDate = 12;
constexpr int kChar = 14;
constexpr int kTimestamp = 35;
constexpr int kVarchar = 37;
constexpr int kBlob = 261;

const char kCollate[] = " CHARACTER SET WIN1254 COLLATE PXW_TURK";

bool isText(const EngineColumn& c)
{
    return c.type == kVarchar || c.type == kChar;
}

bool isExactNumber(const EngineColumn& c)
{
    return c.type == kSmallint || c.type == kInteger || c.type == kBigint;
}

enum class Verdict
{
    Fits, // as the catalogue wants it, or wider
    Widen, // a text column narrower than the catalogue
    Retype, // another type the engine can convert
    Leave, // another type the engine cannot convert (blobs), or a conversion that would narrow
};

Verdict judge(const TableBuilder::Field& field, const EngineColumn& c)
{
    switch (field.type) {
    case ColumnType::AutoInc:
    case ColumnType::Integer:
        if (c.scale == 0 && (c.type == kInteger || c.type == kBigint))
            return Verdict::Fits;
        return c.type == kSmallint ? Verdict::Retype : Verdict::Leave;
    case ColumnType::Float:
    case ColumnType::Float2:
        if (c.type == kBigint && -c.scale >= field.decimals)
            return Verdict::Fits;
        return isExactNumber(c) && -c.scale <= field.decimals ? Verdict::Retype : Verdict::Leave;
    case ColumnType::String:
        if (isText(c))
            return c.charLength < field.size ? Verdict::Widen : Verdict::Fits;
        return c.type == kBlob ? Verdict::Leave : Verdict::Retype;
    case ColumnType::Timestamp:
        if (c.type == kTimestamp)
            return Verdict::Fits;
        return c.type == kDate ? Verdict::Retype : Verdict::Leave;
    case ColumnType::Memo:
    case ColumnType::AnsiMemo:
    case ColumnType::Blob:
        // The engine converts nothing to or from a blob.
        return Verdict::Fits;
    }
    return Verdict::Leave;
}
} // namespace

QHash<QString, EngineColumn> readEngineColumns(QSqlDatabase& conn, const QString& tableName)
{
    QHash<QString, EngineColumn> columns;
    QSqlQuery query(conn);
    query.prepare(
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
                       "COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$CHARACTER_LENGTH, 0) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ?"));
    query.addBindValue(tableName.toUpper());
    if (!query.exec())
        throw vz::Error(
            query.lastError().databaseText().isEmpty() ? query.lastError().text() : query.lastError().databaseText());
    while (query.next()) {
        EngineColumn c;
        c.type = query.value(1).toInt();
        c.subType = query.value(2).toInt();
        c.scale = query.value(3).toInt();
        c.charLength = query.value(4).toInt();
        columns.insert(query.value(0).toString().toUpper(), c);
    }
    return columns;
}

QString BuildColumnDefinition(const QString& ColumnText, const TableBuilder::Field& field, bool forAdd)
{
    QString result;
    switch (field.type) {
    case ColumnType::String:
        result = ColumnText + QStringLiteral(" VARCHAR(") + QString::number(field.size) + QStringLiteral(") ");
        if (forAdd)
            result += QLatin1String(kCollate + 1);
        break;
    case ColumnType::Integer:
        result = ColumnText + QStringLiteral(" INTEGER");
        break;
    case ColumnType::Float:
    case ColumnType::Float2:
        result = ColumnText + QStringLiteral(" DECIMAL(18, ") + QString::number(field.decimals) + QLatin1Char(')');
        break;
    case ColumnType::Timestamp:
        result = ColumnText + QStringLiteral(" TIMESTAMP ");
        break;
    case ColumnType::AutoInc:
        result = ColumnText + QStringLiteral(" INTEGER ");
        break;
    case ColumnType::Blob:
        result = ColumnText + QStringLiteral(" BLOB SUB_TYPE BINARY SEGMENT SIZE 5");
        break;
    case ColumnType::Memo:
    case ColumnType::AnsiMemo:
        result = ColumnText + QStringLiteral(" BLOB SUB_TYPE TEXT SEGMENT SIZE 5");
        if (forAdd)
            result += QLatin1String(kCollate);
        break;
    }
    return result + QStringLiteral(";\r\n");
}

QStringList structureScript(
    const TableBuilder& table, const QString& tableName, const QHash<QString, EngineColumn>& engineColumns)
{
    QStringList lines;
    for (const TableBuilder::Field& field : table.fields()) {
        const auto found = engineColumns.constFind(field.name.toUpper());
        if (found == engineColumns.constEnd()) {
            lines << QStringLiteral(" ALTER TABLE ") + tableName + QStringLiteral(" ADD ")
                    + BuildColumnDefinition(field.name, field, true);
            continue;
        }
        const Verdict verdict = judge(field, found.value());
        if (verdict == Verdict::Widen || verdict == Verdict::Retype)
            lines << QStringLiteral(" ALTER TABLE ") + tableName + QStringLiteral(" ALTER COLUMN ")
                    + BuildColumnDefinition(field.name + QStringLiteral(" TYPE "), field, false);
    }
    return lines;
}

void CheckTableStructure(
    QSqlDatabase& Conn, TableBuilder& Table, const QString& TableName, TFBTablolarDatabase& Catalogue)
{
    bool listed = false;
    if (Catalogue.FTableNames) {
        for (const QString& name : *Catalogue.FTableNames) {
            if (name.compare(TableName, Qt::CaseInsensitive) == 0) {
                listed = true;
                break;
            }
        }
    }
    if (!listed) {
        Table.CreateTableSQL(true);
        execSQL(Conn, Table.GetTextStr());
        return;
    }
    const QStringList script = structureScript(Table, TableName, readEngineColumns(Conn, TableName));
    // Each change stands alone: one that the engine refuses leaves the others to run.
    for (const QString& line : script) {
        QString statement = line.trimmed();
        if (statement.endsWith(QLatin1Char(';')))
            statement.chop(1);
        tryExecSQL(Conn, statement);
    }
}

void TFBTablolarDatabase::CheckTables(QSqlDatabase& Conn, TableBuilder& DBBaseTable)
{
    DoMessage(QStringLiteral("Eksik Tablolar Kontrol Ediliyor..."));
    DropIndexes(Conn);
    FTableNames = std::make_unique<QStringList>(Conn.tables(QSql::Tables) + Conn.tables(QSql::Views));
    try {
        for (int i = 0; i < TableCount(); ++i) {
            DoMessage(QString::fromLatin1(Table(i).key) + QStringLiteral(" Tablosu Kontrol Ediliyor..."));
            CreateTableFields(i, DBBaseTable);
            CheckTableStructure(Conn, DBBaseTable, CreatedTableName(i), *this);
        }
        CreateView(Conn);
        CreateIndex(Conn);
    } catch (...) {
        FTableNames.reset();
        throw;
    }
    FTableNames.reset();
}

} // namespace schema

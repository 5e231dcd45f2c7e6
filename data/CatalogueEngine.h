#pragma once

#include "data/TableModel.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class Connection;
}

// The engine under the back office's extra-table catalogue and the local SQLite catalogue: a fixed set
// of tables (each an ordered column list) and indexes, created in an empty database or brought up to
// the declared columns in an existing one without dropping any table or column.
namespace catalogue {

struct ColumnDef
{
    const char* name;
    TFieldType type;
    int size = 0;
    int decimals = 0;
};

struct TableDef
{
    const char* name;
    std::vector<ColumnDef> columns;
};

struct IndexDef
{
    const char* name; // as the statements write it (some carry a trailing blank)
    const char* table; // without prefix
    const char* fields; // "TARIH, PERSONEL"
};

// A column as the database holds it, in the data-access layer's field types.
struct ExistingColumn
{
    TFieldType type = ftUnknown;
    int size = 0; // characters, for text columns
    int decimals = 0;
};
// By upper-cased column name.
using ExistingColumns = QHash<QString, ExistingColumn>;

// What the engine needs of a connection. The real one works on a data-access connection
// (linkOn); a test records the texts of a server it cannot reach.
class Link
{
public:
    virtual ~Link() = default;
    // Opens the connection when it is not open yet.
    virtual void connect() = 0;
    // Runs one statement; raises vz::Error with the engine's text.
    virtual void exec(const QString& sql) = 0;
    // The first column of the first row of `sql`; an invalid value when there is no row.
    virtual QVariant firstValue(const QString& sql) = 0;
    // Tables and views of the database (catalog and schema as the catalogue holds them).
    virtual QStringList tableNames(const QString& catalog, const QString& schema) = 0;
    // Databases of the server, in the server's order.
    virtual QStringList catalogNames() = 0;
    // The columns of an existing table; `oneRowSelect` is the dialect's one-row read of it.
    virtual ExistingColumns columns(const QString& tableName, const QString& oneRowSelect) = 0;
    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // The database file the connection was configured with (file-based engines); empty otherwise.
    virtual QString databaseFile() const = 0;
};

std::unique_ptr<Link> linkOn(db::Connection& conn);

// How a definition line ends and whether text columns carry the builder's collation words.
struct DefinitionStyle
{
    bool collation = true;
    QString terminator = QStringLiteral(";\r\n");
};

// One column definition of an ALTER line (name, then the type the declared field type gives in the
// builder's words, then the DEFAULT clause when asked for); empty for a missing field, a field that is
// no data column or a type the engine does not write.
QString BuildColumnDefinition(const QString& Name, PBaseField Field, sserverType ServerType, const TBaseTable& Table,
    bool IdentityFlag, bool DefaultFlag, const DefinitionStyle& style = DefinitionStyle());

// A name that goes into statement text as it stands (prefix, database, schema): only [A-Za-z0-9_],
// empty allowed. Raises vz::Error naming `what` otherwise.
QString checkedName(const QString& name, const QString& what);

// Deletes `DBName` when it is the database file `Conn` was configured with; raises vz::Error for any other
// path, so a name from elsewhere can never remove another file.
void dropDatabaseFile(Link& Conn, const QString& DBName);

class Engine
{
public:
    using TOnMessageEvent = std::function<void(Engine* Sender, const QString& Msg)>;
    using TOnStartEvent = std::function<void(Engine* Sender)>;
    using TOnFinishEvent = std::function<void(Engine* Sender)>;

    Engine() = default;
    virtual ~Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    TOnMessageEvent OnMessage; // progress texts; a run without a handler is silent
    TOnFinishEvent OnFinish; // declared for callers; the engine does not raise it
    TOnStartEvent OnStart; // declared for callers; the engine does not raise it

    QString FDBName; // database whose tables are listed before a check
    QString FSubeTableName; // the module's branch table; the catalogues do not read it
    QString FSchemaName; // set by ReadSchemaName
    QString FTablePrefix; // put in front of every table and created index name
    std::unique_ptr<QStringList> FTableNames; // tables that exist; only during CheckTables
    sserverType FserverType = ssNone;

    virtual void ReadSchemaName(Link& Conn);
    virtual void DropIndex(Link& Conn, const QString& ixName, const QString& tblName, const QString& fld) = 0;
    // Drops the index (through DropIndex) and creates it again on the table's fields.
    virtual void CheckIndex(Link& Conn, const QString& ixName, const QString& tblName, const QString& fld);
    virtual void DropDatabase(Link& Conn, const QString& DBName) = 0;
    virtual void CreateDatabase(Link& Conn, const QString& DBName) = 0;

    // Every table created without looking at what exists, then the views and the indexes.
    void CreateTables(Link& Conn, TBaseTable& Table);
    // Missing tables created, existing ones completed, then the views and the indexes. The indexes are
    // touched only after every table came through, and their drop and creation run as one transaction:
    // a run that fails leaves them as they were.
    void CheckTables(Link& Conn, TBaseTable& Table);

    void DropIndexes(Link& Conn);
    void CreateIndex(Link& Conn);
    virtual void CreateView(Link& Conn);

    int TableCount() const { return static_cast<int>(tables().size()); }
    QString TableKey(int index) const { return QString::fromLatin1(tables().at(static_cast<size_t>(index)).name); }
    int IndexOfKey(const QString& key) const; // -1 when the catalogue has no such table

    // The per-table operations: columns into the builder, CREATE TABLE, and check.
    void CreateFields(int index, TBaseTable& Table) const;
    void CreateTable(Link& Conn, int index, TBaseTable& Table);
    void CheckTable(Link& Conn, int index, TBaseTable& Table);

    // Creates the table when FTableNames lacks it (answers true); otherwise puts the lines that complete
    // it into the builder's lines and runs them one statement at a time, ignoring their errors.
    bool CheckTableStructure(Link& Conn, TBaseTable& Table, const QString& TableName);
    // The lines that bring `existing` up to the builder's columns: missing columns added, text columns
    // narrower than declared widened, other types declared again only where nothing can get narrower.
    QStringList structureLines(
        const TBaseTable& Table, const QString& TableName, const ExistingColumns& existing) const;

protected:
    void DoMessage(const QString& Msg);
    virtual const std::vector<TableDef>& tables() const = 0;
    virtual const std::vector<IndexDef>& indexes() const = 0;
    // The index phase of both runs: drops and creations in one transaction, undone as a whole on failure.
    void RebuildIndexes(Link& Conn);
    void checkNames();

    DefinitionStyle FStyle;
    // An added column carries its DEFAULT clause on this dialect.
    virtual bool defaultOnAdd() const { return FserverType != ssFirebird; }
};

} // namespace catalogue

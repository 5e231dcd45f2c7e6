#pragma once

#include "data/TableModel.h"
#include "data/db/Connection.h"
#include "schema/CatalogueData.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace schema {

// The small edition's database catalogue: every table as an ordered column list (CatalogueData.cpp),
// created on an open connection through the shared table builder, then the views and the indexes.
class TFBTablolarDatabase
{
public:
    using TOnMessageEvent = std::function<void(TFBTablolarDatabase* Sender, const QString& Msg)>;
    using TOnStartEvent = std::function<void(TFBTablolarDatabase* Sender)>;
    using TOnFinishEvent = std::function<void(TFBTablolarDatabase* Sender)>;

    TFBTablolarDatabase() = default;
    virtual ~TFBTablolarDatabase() = default;
    TFBTablolarDatabase(const TFBTablolarDatabase&) = delete;
    TFBTablolarDatabase& operator=(const TFBTablolarDatabase&) = delete;

    TOnMessageEvent OnMessage; // receives every progress text
    TOnFinishEvent OnFinish; // declared for callers; no operation fires it
    TOnStartEvent OnStart; // declared for callers; no operation fires it

    QString FDBName; // catalogue name for the table listing
    QString FSubeTableName; // name (without prefix) of the branch table TBLSUBELER
    QString FSchemaName;
    QString FTablePrefix; // put in front of every created table name
    std::unique_ptr<QStringList> FTableNames; // tables listed at the start of a walk; only during the walk
    // Index names of the database, read once at the start of a walk and kept up to date by its drops and
    // creates, so the index steps need no look-up per index; only during the walk.
    std::unique_ptr<QSet<QString>> FIndexNames;
    sserverType FserverType = ssNone; // dialect of the structure check

    virtual void ReadSchemaName(db::Connection& Conn);
    virtual void DropIndex(db::Connection& Conn, const QString& ixName, const QString& tblName, const QString& fld) = 0;
    virtual void CheckIndex(db::Connection& Conn, const QString& ixName, const QString& tblName, const QString& fld)
        = 0;
    virtual void DropDatabase(db::Connection& Conn, const QString& DBName) = 0;
    virtual void CreateDatabase(db::Connection& Conn, const QString& DBName) = 0;

    // Creates every table but sysdiagrams in list order, then the views and the indexes. The first engine error
    // ends the walk and reaches the caller; the tables created before it stay.
    void CreateTables(db::Connection& Conn, TBaseTable& DBBaseTable);
    // Brings an existing database up to the catalogue: missing tables created, missing columns added, narrow
    // text columns widened, then the views and the indexes made anew (StructureCheck.cpp).
    void CheckTables(db::Connection& Conn, TBaseTable& DBBaseTable);

    // The table list, in the order of every walk.
    static int TableCount() { return kCatalogueTableCount; }
    static const TableDef& Table(int index) { return kCatalogueTables[index]; }
    static int IndexOfKey(const QString& key); // -1 when the key is not in the list
    static const char* BranchTableKey() { return "TBLSUBELER"; }

    // The name the table at `index` is created under, with the prefix.
    QString CreatedTableName(int index) const;
    // Loads the table's name and columns into the builder (the per-table "Fields" step).
    void CreateTableFields(int index, TBaseTable& DBBaseTable) const;
    // Progress text, columns, CREATE TABLE executed on Conn as one statement; nothing is caught.
    void CreateTable(db::Connection& Conn, int index, TBaseTable& DBBaseTable);

    // Views and indexes of the catalogue, run by CreateTables around the tables.
    void DropIndexes(db::Connection& Conn);
    void CreateView(db::Connection& Conn);
    void CreateIndex(db::Connection& Conn);

protected:
    void DoMessage(const QString& Msg);
    // Called by the structure check for a table it has just created, so it gets what a build gives it.
    virtual void TableCreated(db::Connection& /*Conn*/, const QString& /*TName*/) { }
    // Called by the structure check once every table is checked, before the views and the indexes.
    virtual void TablesChecked(db::Connection& /*Conn*/) { }
    // The frame of both walks: first text, index drops, the table listing, the tables' own step,
    // then the views and the indexes.
    // With oneBatch the tables' step, the views and the indexes run as one batch of the connection.
    void Walk(
        db::Connection& Conn, const QString& firstText, const std::function<void()>& tables, bool oneBatch = false);
    void ReadIndexNames(db::Connection& Conn);
};

// The Firebird catalogue: adds the generators and before-insert triggers and the database-file operations.
class TFireBirdTables : public TFBTablolarDatabase
{
public:
    TFireBirdTables() { FserverType = ssFirebird; }

    void DropIndex(db::Connection& Conn, const QString& ixName, const QString& tblName, const QString& fld) override;
    void CheckIndex(db::Connection& Conn, const QString& ixName, const QString& tblName, const QString& fld) override;
    void DropDatabase(db::Connection& Conn, const QString& DBName) override;
    void CreateDatabase(db::Connection& Conn, const QString& DBName) override;

    struct GeneratorNames
    {
        QString generator; // <base>_GEN
        QString trigger; // <base>_BI
        QString table; // table the trigger fires on
        QString keyColumn; // column the trigger fills
    };
    // Names for one table key. Keys too long for "<key>_GEN" within the engine's 31 characters take the
    // created table name cut to 27 characters instead, and their trigger fires on the created table.
    static GeneratorNames GeneratorNamesFor(const QString& TName);

    // Generator (started at 0) and before-insert trigger of one table key; every engine error is swallowed,
    // and an existing generator keeps its value. sysdiagrams, never created, gets neither.
    void CreateGenerator(db::Connection& Conn, const QString& TName);
    // CreateGenerator for every key of the table list, in list order.
    void CreateGenerators(db::Connection& Conn);
    // The till's working tables, their generator and trigger, each made when missing: a till killed while
    // making them on its first start could leave the shared file broken. Only the unprefixed database of the
    // small edition has them. Engine errors reach the caller.
    void CreateWorkingTables(db::Connection& Conn);

protected:
    // A table the structure check creates gets its generator and trigger, as in a new database.
    void TableCreated(db::Connection& Conn, const QString& TName) override { CreateGenerator(Conn, TName); }
    // A database set up before it had cash-desk kinds gets the starting ones here, with its other missing
    // parts: the structure check runs only when asked for, never on a till's everyday path.
    void TablesChecked(db::Connection& Conn) override;
};

} // namespace schema

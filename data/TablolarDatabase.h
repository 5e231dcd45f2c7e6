#pragma once

#include "data/CatalogueEngine.h"

// The back office's extra tables: terminal data, e-invoicing, day ends, vehicle loading, store
// campaigns and the like, kept beside each back office's own tables (ExtraTableCatalogue.cpp).
namespace extra {

using catalogue::Link;

class TTablolarDatabase : public catalogue::Engine
{
public:
    // The catalogue's lists, in the order of every run.
    static const std::vector<catalogue::TableDef>& TableList();
    static const std::vector<catalogue::IndexDef>& IndexList();

protected:
    const std::vector<catalogue::TableDef>& tables() const override { return TableList(); }
    const std::vector<catalogue::IndexDef>& indexes() const override { return IndexList(); }
};

class TMSSQLTables : public TTablolarDatabase
{
public:
    TMSSQLTables() { FserverType = ssMSSQL; }

    void ReadSchemaName(Link& Conn) override;
    void DropIndex(Link& Conn, const QString& ixName, const QString& tblName, const QString& fld) override;
    // Drops a database the server lists, never the first one it lists.
    void DropDatabase(Link& Conn, const QString& DBName) override;
    void CreateDatabase(Link& Conn, const QString& DBName) override;
};

class TFireBirdTables : public TTablolarDatabase
{
public:
    TFireBirdTables() { FserverType = ssFirebird; }

    void DropIndex(Link& Conn, const QString& ixName, const QString& tblName, const QString& fld) override;
    // Deletes the database file, and only the one the connection was configured with.
    void DropDatabase(Link& Conn, const QString& DBName) override;
    void CreateDatabase(Link& Conn, const QString& DBName) override;

    // Generator <TName>_GEN and before-insert trigger <TName>_BI that fills ID when an insert leaves it
    // NULL. Every engine error is ignored, so an existing generator keeps its value.
    void CreateGenerator(Link& Conn, const QString& TName);
    // CreateGenerator for every table of the catalogue, under its bare name.
    void CreateGenerators(Link& Conn);
};

} // namespace extra

#pragma once

#include "data/CatalogueEngine.h"

// The catalogue of the till's local SQLite file: sales regions and routes, print designs, price
// protocols, e-invoice firms and per-staff rights. No indexes, views or generators.
namespace local {

using catalogue::Link;

class TTablolarDatabase : public catalogue::Engine
{
public:
    TTablolarDatabase();

    static const std::vector<catalogue::TableDef>& TableList();

protected:
    const std::vector<catalogue::TableDef>& tables() const override { return TableList(); }
    const std::vector<catalogue::IndexDef>& indexes() const override;
    // Every added column carries its default, whatever the server.
    bool defaultOnAdd() const override { return true; }
};

class TSQLiteTables : public TTablolarDatabase
{
public:
    TSQLiteTables() { FserverType = ssSQLite; }

    void DropIndex(Link& Conn, const QString& ixName, const QString& tblName, const QString& fld) override;
    // Deletes the database file, and only the one the connection was configured with.
    void DropDatabase(Link& Conn, const QString& DBName) override;
    void CreateDatabase(Link& Conn, const QString& DBName) override;
};

} // namespace local

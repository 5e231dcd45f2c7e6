/*
 * Sends the server-specific SQL for reading the schema name, dropping indexes, creating and
 * dropping databases and, on Firebird, numbering rows. DropIndex and CreateGenerator swallow
 * vz::Error, so one failed statement does not end a longer run; errors elsewhere reach the caller.
 * CreateGenerators has to run after the tables exist, because a trigger can only be created on an
 * existing table and that failure is swallowed too.
 */
#include "data/TablolarDatabase.h"

#include "data/Error.h"
#include "data/Helpers.h"

namespace extra {

using catalogue::checkedName;

// ---- SQL Server -----------------------------------------------------------------------------------------

void TMSSQLTables::ReadSchemaName(Link& Conn)
{
    // Cleared first, so an absent or NULL answer leaves no name from an earlier connection.
    FSchemaName.clear();
    const QVariant schema
        = Conn.firstValue(QStringLiteral("Select Distinct(SCHEMA_NAME(1))  AS SCHEMANAME From master.dbo.sysobjects"));
    if (schema.isValid() && !schema.isNull())
        FSchemaName = checkedName(schema.toString().trimmed(), QStringLiteral("Şema adı"));
}

void TMSSQLTables::DropIndex(Link& Conn, const QString& ixName, const QString& tblName, const QString&)
{
    try {
        DoMessage(tblName + QStringLiteral(" Tablosu İçin ") + ixName + QStringLiteral(" Siliniyor..."));
        Conn.exec(QStringLiteral("Drop Index ") + ixName + QStringLiteral(" ON ") + tblName);
    } catch (const vz::Error&) {
    }
}

void TMSSQLTables::DropDatabase(Link& Conn, const QString& DBName)
{
    checkedName(DBName, QStringLiteral("Veritabanı adı"));
    const QStringList catalogs = Conn.catalogNames();
    // With a list of X, A, B only A and B can match; a name that is not listed ends the loop and
    // nothing is executed.
    for (int i = 1; i < catalogs.size(); ++i) {
        if (catalogs.at(i).compare(DBName, Qt::CaseInsensitive) == 0) {
            Conn.exec(QStringLiteral("DROP DATABASE ") + DBName);
            return;
        }
    }
}

void TMSSQLTables::CreateDatabase(Link& Conn, const QString& DBName)
{
    if (DBName.isEmpty())
        throw vz::Error(QStringLiteral("Veritabanı adı boş olamaz."));
    Conn.exec(QStringLiteral("CREATE DATABASE ") + checkedName(DBName, QStringLiteral("Veritabanı adı")));
}

// ---- Firebird -------------------------------------------------------------------------------------------

void TFireBirdTables::DropIndex(Link& Conn, const QString& ixName, const QString& tblName, const QString&)
{
    try {
        DoMessage(tblName + QStringLiteral(" Tablosu İçin ") + ixName + QStringLiteral(" Siliniyor..."));
        // The comparison is exact and Firebird stores unquoted names in upper case, so ixName has
        // to be upper case to be found.
        const QVariant count = Conn.firstValue(
            QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME  = ") + vz::QuotedStr(ixName));
        if (count.toInt() > 0)
            Conn.exec(QStringLiteral("Drop Index ") + ixName);
    } catch (const vz::Error&) {
    }
}

void TFireBirdTables::DropDatabase(Link& Conn, const QString& DBName)
{
    catalogue::dropDatabaseFile(Conn, DBName);
}

void TFireBirdTables::CreateDatabase(Link&, const QString&) { }

void TFireBirdTables::CreateGenerator(Link& Conn, const QString& TName)
{
    checkedName(TName, QStringLiteral("Tablo adı"));
    // If the generator exists, CREATE fails and jumps past SET, which would restart the numbering;
    // the trigger has its own try and is still attempted.
    try {
        Conn.exec(QStringLiteral("CREATE GENERATOR ") + TName + QStringLiteral("_GEN;"));
        Conn.exec(QStringLiteral("SET GENERATOR ") + TName + QStringLiteral("_GEN TO 0;"));
    } catch (const vz::Error&) {
    }
    try {
        // GEN_ID adds 1 and returns the result, so after a start at 0 the first row gets 1.
        Conn.exec(QStringLiteral("CREATE TRIGGER ") + TName + QStringLiteral("_BI FOR ") + TName
            + QStringLiteral(" ACTIVE BEFORE INSERT POSITION 0 AS ") + QStringLiteral(" BEGIN ")
            + QStringLiteral("   if (NEW.ID is NULL) then NEW.ID = GEN_ID(") + TName + QStringLiteral("_GEN, 1); ")
            + QStringLiteral("  END "));
    } catch (const vz::Error&) {
    }
}

void TFireBirdTables::CreateGenerators(Link& Conn)
{
    for (int i = 0; i < TableCount(); ++i)
        CreateGenerator(Conn, TableKey(i));
}

} // namespace extra

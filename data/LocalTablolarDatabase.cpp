/*
 * Declares the tables of a local SQLite store as plain data and supplies the few operations that
 * need their own SQLite form. The catalogue engine base gets this data through the overridden
 * tables() and indexes(), so a column is added by editing the list in TableList() and not by
 * writing SQL here. The SQLite subclass overrides dropping an index and dropping or creating the
 * database, because a SQLite database is a file and not an object on a server.
 */
#include "data/LocalTablolarDatabase.h"

#include "data/Error.h"

namespace local {

using catalogue::IndexDef;
using catalogue::TableDef;

TTablolarDatabase::TTablolarDatabase()
{
    // FStyle comes from the engine base and is filled before the body of a subclass constructor
    // runs, so TSQLiteTables starts with both settings in place.
    FStyle.collation = false;
    FStyle.terminator = QStringLiteral(";");
}

const std::vector<TableDef>& TTablolarDatabase::TableList()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. TBLPROTOKOLKAMPANYA is the one table whose ID is ftInteger and not ftAutoInc; mind
    // that when copying an entry.
    static const std::vector<TableDef> tables {
        { "TBLBOLGELER",
            { { "ID", ftAutoInc }, { "PERSONEL", ftInteger }, { "PERSONELADI", ftWideString, 128 },
                { "ACIKLAMA", ftWideString, 128 } } },
        { "TBLBOLGELERDETAY",
            { { "ID", ftAutoInc }, { "BOLGEID", ftInteger }, { "GUN", ftInteger }, { "CARIID", ftInteger },
                { "FIRMAKODU", ftWideString, 80 }, { "FIRMAADI", ftWideString, 80 },
                { "FIRMAUNVANI", ftWideString, 80 }, { "SIRANO", ftFloat, 4, 2 } } },
        { "TBLPRINTER",
            { { "ID", ftAutoInc }, { "PRNTYPE", ftInteger }, { "ISLEM", ftInteger },
                { "PRNDATA", ftWideString, 128 } } },
        { "TBLPROTOKOLBASLIK",
            { { "ID", ftAutoInc }, { "KOD", ftWideString, 32 }, { "BASLAMA", ftDateTime, 8 },
                { "BITIS", ftDateTime, 8 }, { "KDVDAHIL", ftInteger } } },
        { "TBLPROTOKOLCARI",
            { { "ID", ftAutoInc }, { "PROTOKOLID", ftInteger }, { "OPERAND", ftInteger }, { "FIELDNAME", ftInteger },
                { "FLDVALUE", ftWideString, 64 } } },
        { "TBLPROTOKOLKAMPANYA",
            { { "ID", ftInteger }, { "PROTOKOLID", ftInteger }, { "STOKID", ftInteger }, { "MIKTAR", ftFloat, 8, 8 },
                { "FIATTIP", ftInteger }, { "FIAT", ftFloat, 8, 8 }, { "ISKONTO1", ftFloat, 8, 8 },
                { "ISKONTO2", ftFloat, 8, 8 }, { "ISKONTO3", ftFloat, 8, 8 }, { "ISKONTO4", ftFloat, 8, 8 },
                { "OPSIYONGUN", ftInteger }, { "FIELDNAME", ftInteger }, { "HEDEFSTOK", ftInteger },
                { "HEDEFMIKTAR", ftFloat, 8, 8 } } },
        { "TBLPROTOKOLSTOK",
            { { "ID", ftAutoInc }, { "PROTOKOLID", ftInteger }, { "OPERAND", ftInteger }, { "FIELDNAME", ftInteger },
                { "FLDVALUE", ftWideString, 64 }, { "FIYATTIP", ftInteger }, { "FIYAT", ftFloat, 8, 8 },
                { "ISKONTO1", ftFloat, 8, 8 }, { "ISKONTO2", ftFloat, 8, 8 }, { "ISKONTO3", ftFloat, 8, 8 },
                { "ISKONTO4", ftFloat, 8, 8 } } },
        { "TBLVZFIRMALAR",
            { { "ID", ftAutoInc }, { "FIRMAADI", ftString, 128 }, { "KULLANICIADI", ftString, 64 },
                { "SIFRE", ftString, 64 }, { "VKN", ftString, 64 }, { "ENTEGRATOR", ftInteger } } },
        { "TBLYETKILER",
            { { "ID", ftAutoInc }, { "PERSONELID", ftInteger }, { "PERSONELADI", ftWideString, 128 },
                { "YAZICIPORTU", ftWideString, 64 }, { "DEPOID", ftInteger }, { "KASAID", ftInteger },
                { "CARILISTELEME", ftInteger }, { "TARIHDEGISTIR", ftInteger }, { "FATURASIL", ftInteger },
                { "TAHSILATSIL", ftInteger }, { "KDVDAHILFIYAT", ftInteger }, { "SATIRBIRLESTIR", ftInteger },
                { "ISKONTOYAPAR", ftInteger }, { "FIYATDEGISTIR", ftInteger }, { "EKSISATIS", ftInteger },
                { "MAXISKONTO", ftFloat, 8, 8 } } },
    };
    return tables;
}

const std::vector<IndexDef>& TTablolarDatabase::indexes() const
{
    // The engine expects a reference, so an empty list has to live somewhere; a local without
    // static would leave the caller a dangling one.
    static const std::vector<IndexDef> none;
    return none;
}

void TSQLiteTables::DropIndex(Link& Conn, const QString& ixName, const QString& tblName, const QString&)
{
    // Reported before the attempt, so the message appears even when the drop then fails.
    DoMessage(tblName + QStringLiteral(" Tablosu İçin ") + ixName + QStringLiteral(" Siliniyor..."));
    try {
        // SQLite finds an index by its own name, so the table serves only the message. A
        // vz::Error, such as for an index that does not exist, is swallowed and the caller goes
        // on; other exceptions pass through.
        Conn.exec(QStringLiteral("Drop Index ") + ixName);
    } catch (const vz::Error&) {
    }
}

void TSQLiteTables::DropDatabase(Link& Conn, const QString& DBName)
{
    // SQLite has no DROP DATABASE statement, so the work goes to a file helper instead of
    // Conn.exec.
    catalogue::dropDatabaseFile(Conn, DBName);
}

// Deliberately empty: SQLite has no CREATE DATABASE statement, as the database is simply the file
// that a connection opens.
void TSQLiteTables::CreateDatabase(Link&, const QString&) { }

} // namespace local

/*
 * Builds a Firebird database from the static catalogue arrays, where a table's index selects its
 * name and its slice of the column array. Walk is the shared frame: it reads index names, drops
 * indexes, lists tables, runs the caller's table step, then makes views and indexes. The table and
 * index name lists are members shared by these steps and exist only while a walk runs. Generators
 * and triggers are a separate pass that needs the tables to exist, because its engine errors are
 * swallowed and a trigger on an absent table would simply not appear.
 */
#include "schema/FireBirdTables.h"

#include "data/WorkingTables.h"

#include "schema/KasaIslemleri.h"
#include "schema/SqlExec.h"

#include "data/Error.h"
#include "data/db/Query.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace schema {

namespace {
// Identifier limit of the embedded engine; generator and trigger names are kept within it.
constexpr int kMaxIdentifier = 31;

// Float and Float2 share one field type; CreateTableFields keeps them apart by the decimals it
// passes.
TFieldType fieldTypeOf(ColumnType type)
{
    switch (type) {
    case ColumnType::AutoInc:
        return ftAutoInc;
    case ColumnType::Integer:
        return ftInteger;
    case ColumnType::Float:
    case ColumnType::Float2:
        return ftFloat;
    case ColumnType::String:
        return ftWideString;
    case ColumnType::Timestamp:
        return ftTimeStamp;
    case ColumnType::Memo:
        return ftWideMemo;
    case ColumnType::AnsiMemo:
        return ftMemo;
    case ColumnType::Blob:
        return ftBlob;
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return ftUnknown;
}

// The first AutoInc column wins. The index must be valid, as nothing here checks it.
QString keyColumnOf(int index)
{
    const TableDef& table = kCatalogueTables[index];
    for (int i = 0; i < table.columnCount; ++i) {
        const ColumnDef& column = kCatalogueColumns[table.firstColumn + i];
        if (column.type == ColumnType::AutoInc)
            return QString::fromLatin1(column.name);
    }
    return QStringLiteral("ID");
}
} // namespace

void TFBTablolarDatabase::DoMessage(const QString& Msg)
{
    // Calling an empty std::function would throw, so a catalogue without a listener stays silent.
    if (OnMessage)
        OnMessage(this, Msg);
}

void TFBTablolarDatabase::ReadSchemaName(db::Connection& /*Conn*/)
{
    FSchemaName.clear();
}

// The match is exact and case-sensitive; the result indexes kCatalogueTables directly.
int TFBTablolarDatabase::IndexOfKey(const QString& key)
{
    for (int i = 0; i < kCatalogueTableCount; ++i) {
        if (key == QLatin1String(kCatalogueTables[i].key))
            return i;
    }
    return -1;
}

QString TFBTablolarDatabase::CreatedTableName(int index) const
{
    const TableDef& table = kCatalogueTables[index];
    // The branch table has no fixed name, so FSubeTableName must be set before it is created;
    // otherwise only the prefix would remain.
    return FTablePrefix + (table.createdName ? QString::fromLatin1(table.createdName) : FSubeTableName);
}

void TFBTablolarDatabase::CreateTableFields(int index, TBaseTable& DBBaseTable) const
{
    const TableDef& table = kCatalogueTables[index];
    DBBaseTable.SetTableName(CreatedTableName(index));
    DBBaseTable.SetTempTable(false);
    // One builder serves every table of a walk, so the previous table's columns have to go first.
    DBBaseTable.FieldList().Reset();
    for (int i = 0; i < table.columnCount; ++i) {
        const ColumnDef& column = kCatalogueColumns[table.firstColumn + i];
        int size = 0;
        int decimals = 0;
        switch (column.type) {
        case ColumnType::Float:
            size = decimals = 4;
            break;
        case ColumnType::Float2:
            size = decimals = 2;
            break;
        case ColumnType::String:
            size = column.size;
            break;
        default:
            break;
        }
        DBBaseTable.FieldList().AddField(QString::fromLatin1(column.name), fieldTypeOf(column.type), fkData, size,
            decimals, QString(), true, true, column.type == ColumnType::AutoInc);
    }
}

void TFBTablolarDatabase::CreateTable(db::Connection& Conn, int index, TBaseTable& DBBaseTable)
{
    DoMessage(QString::fromLatin1(kCatalogueTables[index].key) + QStringLiteral(" Tablosu Yeniden Oluşturuluyor..."));
    CreateTableFields(index, DBBaseTable);
    DBBaseTable.CreateTableSQL(true);
    Conn.ExecSQL(DBBaseTable.GetTextStr());
}

void TFBTablolarDatabase::ReadIndexNames(db::Connection& Conn)
{
    // A null list means "unknown", which differs from an empty set meaning "no indexes". The names
    // are gathered in a local set and moved in at the end, so a read that fails halfway never
    // leaves a partial list.
    FIndexNames.reset();
    auto names = std::make_unique<QSet<QString>>();
    try {
        db::Query query(&Conn);
        // The system table stores names as blank-padded CHAR, so untrimmed names would not match
        // the plain ones.
        query.Open(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"));
        for (query.First(); !query.Eof(); query.Next())
            names->insert(query.Fields(0).AsString());
    } catch (const vz::Error&) {
        // Without the list every index is looked up on its own.
        return;
    }
    FIndexNames = std::move(names);
}

void TFBTablolarDatabase::Walk(
    db::Connection& Conn, const QString& firstText, const std::function<void()>& tables, bool oneBatch)
{
    DoMessage(firstText);
    // The name lists live only during the walk, whether it ends normally or with an error.
    struct ListGuard
    {
        TFBTablolarDatabase& catalogue;
        ~ListGuard()
        {
            catalogue.FTableNames.reset();
            catalogue.FIndexNames.reset();
        }
    } guard { *this };
    // Must come before the drops, which use this list and keep it current.
    ReadIndexNames(Conn);
    DropIndexes(Conn);
    FTableNames = std::make_unique<QStringList>(Conn.GetTableNames(true));
    // Declared after the guard, so it is destroyed first and the name lists outlive the batch. The
    // index drops above are not part of it.
    std::optional<DdlBatch> batch;
    if (oneBatch)
        batch.emplace(Conn);
    tables();
    CreateView(Conn);
    CreateIndex(Conn);
    if (batch)
        batch->commit();
}

void TFBTablolarDatabase::CreateTables(db::Connection& Conn, TBaseTable& DBBaseTable)
{
    // Tables, views and indexes of a new database go in one batch: a commit per index is most of a build's
    // time with forced writes on. What was created before an error stays, as the batch commits it.
    Walk(
        Conn, QStringLiteral("Tablolar Yeniden Oluşturuluyor..."),
        [&] {
            for (int i = 0; i < kCatalogueTableCount; ++i) {
                // The diagram table belongs to the structure check only.
                if (QLatin1String(kCatalogueTables[i].key) == QLatin1String("sysdiagrams"))
                    continue;
                CreateTable(Conn, i, DBBaseTable);
            }
        },
        true);
}

void TFireBirdTables::DropDatabase(db::Connection& /*Conn*/, const QString& DBName)
{
    if (QFileInfo::exists(DBName))
        QFile::remove(DBName);
}

// Creates no file; the empty body only fulfils the base class's pure virtual.
void TFireBirdTables::CreateDatabase(db::Connection& /*Conn*/, const QString& /*DBName*/) { }

TFireBirdTables::GeneratorNames TFireBirdTables::GeneratorNamesFor(const QString& TName)
{
    const int index = IndexOfKey(TName);
    GeneratorNames names;
    QString base = TName;
    names.table = TName;
    names.keyColumn = index >= 0 ? keyColumnOf(index) : QStringLiteral("ID");
    const int suffix = 4; // "_GEN"
    // A 27-character key still fits, as 27 + 4 = 31. A 28-character key would give 32, so the
    // created name cut to 27 becomes the base. A key outside the catalogue is never shortened.
    if (index >= 0 && TName.size() + suffix > kMaxIdentifier) {
        const char* created = kCatalogueTables[index].createdName;
        // The branch table has no created name here, so its key stands in.
        names.table = created ? QString::fromLatin1(created) : TName;
        base = names.table.left(kMaxIdentifier - suffix);
    }
    names.generator = base + QStringLiteral("_GEN");
    names.trigger = base + QStringLiteral("_BI");
    return names;
}

void TFireBirdTables::CreateGenerator(db::Connection& Conn, const QString& TName)
{
    if (TName == QLatin1String("sysdiagrams"))
        return;
    const GeneratorNames names = GeneratorNamesFor(TName);
    // Only a generator that was just created is set to 0: an existing one keeps its value.
    if (tryExecSQL(Conn, QStringLiteral("CREATE GENERATOR ") + names.generator + QStringLiteral(";")))
        tryExecSQL(Conn, QStringLiteral("SET GENERATOR ") + names.generator + QStringLiteral(" TO 0;"));
    // Tried even when the generator already existed, so a missing trigger is restored. It fills
    // only a NULL key: after a start at 0 the first such row gets 1, while a key supplied by the
    // insert is kept and does not advance the generator.
    tryExecSQL(Conn,
        QStringLiteral("CREATE TRIGGER ") + names.trigger + QStringLiteral(" FOR ") + names.table
            + QStringLiteral(" ACTIVE BEFORE INSERT POSITION 0 AS ") + QStringLiteral(" BEGIN ")
            + QStringLiteral("   if (NEW.") + names.keyColumn + QStringLiteral(" is NULL) then NEW.") + names.keyColumn
            + QStringLiteral(" = GEN_ID(") + names.generator + QStringLiteral(", 1); ") + QStringLiteral("  END "));
}

void TFireBirdTables::CreateGenerators(db::Connection& Conn)
{
    DdlBatch batch(Conn);
    for (int i = 0; i < kCatalogueTableCount; ++i)
        CreateGenerator(Conn, QString::fromLatin1(kCatalogueTables[i].key));
    try {
        batch.commit();
    } catch (...) {
        // Generators and triggers never raise.
    }
}

void TFireBirdTables::CreateWorkingTables(db::Connection& Conn)
{
    // A prefixed set of tables gets no working tables.
    if (FTablePrefix.isEmpty())
        vz::workingtables::EnsureFirebird(Conn);
}

void TFireBirdTables::TablesChecked(db::Connection& Conn)
{
    CreateWorkingTables(Conn);
    if (FTablePrefix.isEmpty())
        addStartingKasaIslemleri(Conn);
}

} // namespace schema

/*
 * Brings a database in line with a declared catalogue of tables and indexes, either by creating
 * everything or by adding and widening what falls short. For each table CreateFields loads the
 * declaration into one shared TBaseTable; CheckTableStructure then creates the table or compares
 * it with the columns the Link reports and runs the ALTER statements worded by structureLines.
 * Views and indexes follow once the tables are done. All SQL goes through a Link, here one over
 * db::Connection. The list of existing tables lives only for the length of one CheckTables run.
 */
#include "data/CatalogueEngine.h"

#include "data/Error.h"
#include "data/Helpers.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "data/db/Script.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace catalogue {

namespace {

// Also decides in BuildColumnDefinition whether a default is written as a quoted literal.
bool isText(TFieldType t)
{
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar;
}

bool isMemo(TFieldType t)
{
    return t == ftMemo || t == ftFmtMemo || t == ftWideMemo;
}

bool isWholeNumber(TFieldType t)
{
    return t == ftInteger || t == ftAutoInc || t == ftLargeint || t == ftLongWord;
}

// Booleans and bytes count as small numbers too, so an integer declared over one of them is
// widened.
bool isSmallNumber(TFieldType t)
{
    return t == ftSmallint || t == ftWord || t == ftBoolean || t == ftByte || t == ftShortint;
}

bool isDecimal(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd || t == ftExtended || t == ftSingle;
}

// Holds only for types with both a date and a time. A plain date or time is left out, which is how
// needsRedeclare sees that one half is missing.
bool isMoment(TFieldType t)
{
    return t == ftDateTime || t == ftTimeStamp;
}

// Whether the declared column must be declared again over the existing one. A column is never
// narrowed: what is wider than declared, or of a type that would lose values, stays as it is.
bool needsRedeclare(const TBaseField& declared, const ExistingColumn& existing)
{
    const TFieldType have = existing.type;
    // A type that was not recognised gives nothing to compare, so the column is left alone.
    if (have == ftUnknown)
        return false;
    switch (declared.fType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        // Text is compared by width alone: 50 declared over 30 is redeclared, 50 over 80 is not.
        if (isText(have))
            return existing.size < declared.fSize;
        // A memo is wider than any text; numbers and dates fit into text.
        return !isMemo(have) && have != ftBlob;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
        // Only the small types grow. BIGINT and decimals stay, because BuildColumnDefinition
        // writes INTEGER for these types and that would lose large values or fractions.
        return isSmallNumber(have);
    case ftBoolean:
        return false;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        // Only the number of decimals counts: 4 declared over 2 is redeclared, 2 over 4 is not.
        // Whole numbers have none and are always redeclared as decimals.
        if (isDecimal(have))
            return existing.decimals < declared.fDecimal;
        return isWholeNumber(have) || isSmallNumber(have);
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        // A date or time column grows to hold both parts. A declared plain date or time never
        // changes an existing column.
        return isMoment(declared.fType) && (have == ftDate || have == ftTime);
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
        return isText(have);
    default:
        return false;
    }
}

// Firebird's own description of a table's columns: the layer's reported widths are bytes there.
ExistingColumns firebirdColumns(db::Connection& conn, const QString& tableName)
{
    ExistingColumns columns;
    db::Query query(&conn);
    // System names are padded with blanks, hence TRIM. The COALESCE calls turn empty entries into
    // 0, so the code below needs no null checks.
    query.SetSQL(QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME) AS NAME, F.RDB$FIELD_TYPE AS FTYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0) AS "
        "SUBTYPE, COALESCE(F.RDB$FIELD_SCALE, 0) AS FSCALE, COALESCE(F.RDB$CHARACTER_LENGTH, 0) AS CHARLENGTH "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = :TABLENAME"));
    // Firebird stores unquoted names in upper case, so the table name must be compared in that
    // form.
    query.SetParam(QStringLiteral("TABLENAME"), tableName.toUpper());
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) {
        const int type = query.FieldByName(QStringLiteral("FTYPE")).AsInteger();
        const int scale = query.FieldByName(QStringLiteral("FSCALE")).AsInteger();
        ExistingColumn c;
        // Firebird keeps the scale as a negative number: NUMERIC(18, 4) has scale -4 and gives 4
        // decimals.
        c.decimals = -scale;
        switch (type) {
        // NUMERIC and DECIMAL are stored in these integer types with a negative scale, so the
        // scale has to be tested before the type code says anything about whole numbers.
        case 7: // SMALLINT
        case 8: // INTEGER
        case 16: // BIGINT
            c.type = scale < 0 ? ftFloat : (type == 7 ? ftSmallint : type == 8 ? ftInteger : ftLargeint);
            break;
        case 10: // FLOAT
        case 27: // DOUBLE PRECISION
            c.type = ftFloat;
            // A floating type has no fixed scale. With 18 recorded, no declared scale up to 18
            // looks larger, and the column is not redeclared.
            c.decimals = 18;
            break;
        case 12:
            c.type = ftDate;
            break;
        case 13:
            c.type = ftTime;
            break;
        case 35:
            c.type = ftDateTime;
            break;
        case 14: // CHAR
        case 37: // VARCHAR
            c.type = ftWideString;
            c.size = query.FieldByName(QStringLiteral("CHARLENGTH")).AsInteger();
            break;
        // A BLOB; subtype 1 holds text and counts as a memo, the others as binary data.
        case 261:
            c.type = query.FieldByName(QStringLiteral("SUBTYPE")).AsInteger() == 1 ? ftWideMemo : ftBlob;
            break;
        default:
            break;
        }
        // Keys are upper case because structureLines looks the fields up that way.
        columns.insert(query.FieldByName(QStringLiteral("NAME")).AsString().toUpper(), c);
    }
    return columns;
}

// SQLite keeps each column's declared type as written; the Qt driver would report most of them as text.
ExistingColumn fromDeclaredType(const QString& declared)
{
    // Reads one or two numbers in brackets: VARCHAR(50) gives 50, and DECIMAL(18, 4) gives 18 and
    // 4.
    static const QRegularExpression sized(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const QString t = declared.trimmed().toUpper();
    const QRegularExpressionMatch m = sized.match(t);
    ExistingColumn c;
    // The order of these tests matters, since they look for parts of words. SMALLINT must come
    // before INT, and TIME before DATE, or DATETIME would be taken for a plain date.
    if (t.contains(QLatin1String("CHAR"))) {
        c.type = ftWideString;
        // A text type written without a length gets size 0.
        c.size = m.hasMatch() ? m.captured(1).toInt() : 0;
    } else if (t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB"))) {
        c.type = ftWideMemo;
    } else if (t.startsWith(QLatin1String("SMALLINT"))) {
        c.type = ftSmallint;
    } else if (t.contains(QLatin1String("INT"))) {
        c.type = ftInteger;
    } else if (t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("REAL"))
        || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))) {
        c.type = ftFloat;
        // DECIMAL(18, 4) gives 4. Without a second number, as in REAL or DECIMAL(18), 18 is
        // recorded and the scale does not lead to a redeclaration.
        c.decimals = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 18;
    } else if (t.contains(QLatin1String("TIME"))) {
        c.type = ftDateTime;
    } else if (t.contains(QLatin1String("DATE"))) {
        c.type = ftDate;
    } else if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("IMAGE"))) {
        c.type = ftBlob;
    }
    return c;
}

ExistingColumns sqliteColumns(db::Connection& conn, const QString& tableName)
{
    ExistingColumns columns;
    db::Query query(&conn);
    query.Open(QStringLiteral("PRAGMA table_info(") + vz::QuotedStr(tableName) + QLatin1Char(')'));
    for (query.First(); !query.Eof(); query.Next())
        columns.insert(query.FieldByName(QStringLiteral("name")).AsString().toUpper(),
            fromDeclaredType(query.FieldByName(QStringLiteral("type")).AsString()));
    return columns;
}

// Other servers: the fields of the one-row read, as the layer reports them.
ExistingColumns recordColumns(db::Connection& conn, const QString& oneRowSelect)
{
    ExistingColumns columns;
    db::Query query(&conn);
    query.Open(oneRowSelect);
    // The record describes the fields even when the table holds no rows.
    const QSqlRecord record = query.Record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        ExistingColumn c;
        c.type = db::fieldTypeOf(f.metaType());
        c.size = f.length();
        c.decimals = f.precision();
        columns.insert(f.name().toUpper(), c);
    }
    return columns;
}

// Carries the catalogue's calls to one db::Connection. It keeps only a reference, so the
// connection must outlive the link.
class ConnectionLink : public Link
{
public:
    explicit ConnectionLink(db::Connection& conn)
        : m_conn(conn)
    {
    }

    void connect() override
    {
        // A connection that is already open is used as it stands.
        if (!m_conn.Connected())
            m_conn.Open();
    }
    void exec(const QString& sql) override { m_conn.ExecSQL(sql); }

    // Gives an empty QVariant when the statement yields no row or no column, so callers need not
    // look at the query.
    QVariant firstValue(const QString& sql) override
    {
        db::Query query(&m_conn);
        query.Open(sql);
        if (query.IsEmpty() || query.FieldCount() == 0)
            return QVariant();
        return query.Fields(0).Value();
    }

    // Both arguments are ignored: the names come from the database this connection is attached to.
    QStringList tableNames(const QString&, const QString&) override { return m_conn.GetTableNames(true); }

    QStringList catalogNames() override
    {
        QStringList names;
        db::Query query(&m_conn);
        // This system table exists only on SQL Server, so the call fails on other servers.
        query.Open(QStringLiteral("SELECT NAME FROM master.dbo.sysdatabases ORDER BY DBID"));
        for (query.First(); !query.Eof(); query.Next())
            names << query.Fields(0).AsString();
        return names;
    }

    // The driver decides where the column description comes from. Firebird and SQLite are asked by
    // table name and ignore oneRowSelect; only the remaining drivers run it.
    ExistingColumns columns(const QString& tableName, const QString& oneRowSelect) override
    {
        const QString driver = m_conn.DriverName();
        if (driver.compare(QLatin1String("FB"), Qt::CaseInsensitive) == 0)
            return firebirdColumns(m_conn, tableName);
        if (driver.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
            return sqliteColumns(m_conn, tableName);
        return recordColumns(m_conn, oneRowSelect);
    }

    void startTransaction() override { m_conn.StartTransaction(); }
    void commit() override { m_conn.Commit(); }
    void rollback() override { m_conn.Rollback(); }
    QString databaseFile() const override { return m_conn.ParamValue(QStringLiteral("Database")).trimmed(); }

private:
    db::Connection& m_conn;
};

} // namespace

// The caller owns the link but not the connection behind it, which has to live longer.
std::unique_ptr<Link> linkOn(db::Connection& conn)
{
    return std::make_unique<ConnectionLink>(conn);
}

// Guards the names that are joined into SQL without quotes. Only ASCII letters, digits and the
// underscore pass. An empty name passes too, since a catalogue may have no prefix or schema. The
// pattern ends in \z because $ would also accept a trailing line break.
QString checkedName(const QString& name, const QString& what)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_]*\\z"));
    if (!word.match(name).hasMatch())
        throw vz::Error(
            QStringLiteral("%1 geçersiz: \"%2\". Yalnızca harf, rakam ve alt çizgi kullanılabilir.").arg(what, name));
    return name;
}

// Words one column for ADD or ALTER COLUMN. An empty result means there is nothing to declare, for
// a field that is not a data field or a type not listed here, and structureLines skips it. Name
// may carry more than the name: for Firebird it arrives as "ADET TYPE " and is continued with the
// type.
QString BuildColumnDefinition(const QString& Name, PBaseField Field, sserverType ServerType, const TBaseTable& Table,
    bool IdentityFlag, bool DefaultFlag, const DefinitionStyle& style)
{
    if (!Field || Field->fKind != fkData)
        return QString();
    // Firebird columns get no collation here, even when the style asks for one.
    const bool collate = style.collation && ServerType != ssFirebird && !Table.CollateString().isEmpty();
    QString result;
    switch (Field->fType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        // The builder's own word, as CREATE TABLE writes it: on SQL Server a Unicode column stays NVARCHAR.
        result = Name + QLatin1Char(' ') + Table.VarCharString() + QLatin1Char('(') + QString::number(Field->fSize)
            + QStringLiteral(") ");
        if (collate)
            result += QLatin1Char(' ') + Table.CollateString();
        break;
    // All four become INTEGER, whatever their declared width.
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        result = Name + QStringLiteral(" INTEGER");
        break;
    case ftBoolean:
        result = Name + QLatin1Char(' ') + Table.BooleanStr();
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        // The precision is fixed at 18 and only the scale comes from the field: 4 decimals give
        // (18, 4).
        result = Name + QLatin1Char(' ') + Table.DecimalText() + QStringLiteral("(18, ")
            + QString::number(Field->fDecimal) + QLatin1Char(')');
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        result = Name + QLatin1Char(' ') + Table.DateTimeStr() + QLatin1Char(' ');
        break;
    case ftAutoInc:
        // Only servers other than Firebird, and only with IdentityFlag, get NOT NULL and the
        // auto-increment wording; otherwise the column is a plain INTEGER.
        result = Name
            + (ServerType != ssFirebird && IdentityFlag ? QStringLiteral(" INTEGER NOT NULL ") + Table.AutoIncString()
                                                        : QStringLiteral(" INTEGER "));
        break;
    case ftBlob:
        result = Name + QLatin1Char(' ') + Table.PictureString();
        break;
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
        result = Name + QLatin1Char(' ') + Table.TextString();
        if (collate)
            result += QLatin1Char(' ') + Table.CollateString();
        break;
    default:
        return QString();
    }
    if (DefaultFlag && !Field->fDefValue.trimmed().isEmpty()) {
        // Text defaults are literals; any other default (the current-time expression) goes as it stands.
        result += QStringLiteral(" DEFAULT ")
            + (isText(Field->fType) ? vz::QuotedStr(Field->fDefValue) : Field->fDefValue);
    }
    return result + style.terminator;
}

// Deletes the file only if it is the one named in the connection's own settings; any other path,
// or an empty one, is refused with an error. If the path matches but the file is already gone,
// nothing happens.
void dropDatabaseFile(Link& Conn, const QString& DBName)
{
    const QString configured = Conn.databaseFile();
    const QFileInfo wanted(DBName);
    const QFileInfo own(configured);
    // Canonical paths follow symbolic links, so two spellings of one file compare equal. They are
    // empty for a file that does not exist, so a missing file is compared by its absolute path.
    const bool same = !configured.isEmpty() && !DBName.trimmed().isEmpty()
        && (wanted.exists() ? wanted.canonicalFilePath() == own.canonicalFilePath()
                            : wanted.absoluteFilePath() == own.absoluteFilePath());
    if (!same)
        throw vz::Error(
            QStringLiteral("Yalnızca bağlantı ayarlarındaki veritabanı dosyası silinebilir: \"%1\".").arg(DBName));
    if (wanted.exists() && !QFile::remove(wanted.absoluteFilePath()))
        throw vz::Error(QStringLiteral("Veritabanı dosyası silinemedi: \"%1\". Dosyayı kullanan programları kapatıp "
                                       "yeniden deneyin.")
                            .arg(DBName));
}

// ---- Engine ---------------------------------------------------------------------------------------------

void Engine::CheckIndex(Link& Conn, const QString& ixName, const QString& tblName, const QString& fld)
{
    DoMessage(tblName + QStringLiteral(" Tablosu İçin ") + ixName + QStringLiteral(" İndexi Kontrol Ediliyor..."));
    DropIndex(Conn, ixName, tblName, fld);
    Conn.exec(QStringLiteral("Create Index ") + ixName + QStringLiteral(" ON ") + tblName + QLatin1Char('(') + fld
        + QLatin1Char(')'));
}

// Without a listener the message is simply dropped.
void Engine::DoMessage(const QString& Msg)
{
    if (OnMessage)
        OnMessage(this, Msg);
}

// Leaves the schema name empty, which checkNames accepts.
void Engine::ReadSchemaName(Link&)
{
    FSchemaName.clear();
}

void Engine::CreateView(Link&) { }

// Upper and lower case are treated alike; -1 means that no table has this key.
int Engine::IndexOfKey(const QString& key) const
{
    for (int i = 0; i < TableCount(); ++i)
        if (TableKey(i).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Called first by CreateTables and CheckTables, before any statement is built, because the prefix
// becomes part of table and index names.
void Engine::checkNames()
{
    checkedName(FTablePrefix, QStringLiteral("Tablo ön eki"));
    checkedName(FSchemaName, QStringLiteral("Şema adı"));
}

// Loads the declaration of one table into the shared Table object. Reset() removes the fields of
// the table handled before; without it they would be added to this one. An index out of range
// throws from at().
void Engine::CreateFields(int index, TBaseTable& Table) const
{
    const TableDef& def = tables().at(static_cast<size_t>(index));
    Table.SetTableName(FTablePrefix + QString::fromLatin1(def.name));
    Table.SetTempTable(false);
    TBaseFieldList& list = Table.FieldList();
    list.Reset();
    for (const ColumnDef& c : def.columns) {
        // Date columns default to the server's current-time expression; the others get no default.
        const bool moment = c.type == ftDate || c.type == ftDateTime;
        list.AddField(QString::fromLatin1(c.name), c.type, fkData, c.size, c.decimals,
            moment ? Table.NowString() : QString(), true, true, c.type == ftAutoInc);
    }
}

void Engine::CreateTable(Link& Conn, int index, TBaseTable& Table)
{
    DoMessage(TableKey(index) + QStringLiteral(" Tablosu Yeniden Oluşturuluyor..."));
    CreateFields(index, Table);
    Table.CreateTableSQL(true);
    Conn.exec(Table.GetTextStr());
}

void Engine::CheckTable(Link& Conn, int index, TBaseTable& Table)
{
    DoMessage(TableKey(index) + QStringLiteral(" Tablosu Kontrol Ediliyor..."));
    // Must come before the structure check, which reads the declared fields from Table.
    CreateFields(index, Table);
    CheckTableStructure(Conn, Table, FTablePrefix + TableKey(index));
}

// Only builds the statements and runs none. A declared column that is missing gives ADD, one that
// needsRedeclare finds too narrow gives ALTER COLUMN, and the rest give nothing. Columns of the
// table that are not declared are never touched, so a user's own additions stay.
QStringList Engine::structureLines(
    const TBaseTable& Table, const QString& TableName, const ExistingColumns& existing) const
{
    const bool firebird = FserverType == ssFirebird;
    QStringList lines;
    const TBaseFieldList& fields = Table.FieldList();
    for (int i = 0; i < fields.Count(); ++i) {
        const PBaseField field = fields.Items(i);
        if (!field || field->fName.isEmpty())
            continue;
        const auto found = existing.constFind(field->fName.toUpper());
        if (found == existing.constEnd()) {
            // Identity wording is asked for on servers other than Firebird; defaultOnAdd() decides
            // whether the new column carries its default.
            const QString definition
                = BuildColumnDefinition(field->fName, field, FserverType, Table, !firebird, defaultOnAdd(), FStyle);
            if (!definition.isEmpty())
                lines << QStringLiteral(" ALTER TABLE ") + TableName + QStringLiteral(" ADD ") + definition;
            continue;
        }
        if (!needsRedeclare(*field, found.value()))
            continue;
        // Firebird wants the word TYPE between name and type, other servers do not: ALTER COLUMN
        // AD TYPE against ALTER COLUMN AD.
        const QString name = field->fName + (firebird ? QStringLiteral(" TYPE ") : QString());
        // The default is left out here, as this statement changes the type alone.
        const QString definition = BuildColumnDefinition(name, field, FserverType, Table, !firebird, false, FStyle);
        if (!definition.isEmpty())
            lines << QStringLiteral(" ALTER TABLE ") + TableName + QStringLiteral(" ALTER COLUMN ") + definition;
    }
    return lines;
}

// Returns true when the table was missing and has been created, false when an existing one was
// checked. Table must already hold the declared fields.
bool Engine::CheckTableStructure(Link& Conn, TBaseTable& Table, const QString& TableName)
{
    // Removes statement text left from the table before; otherwise it would run again with this
    // one's.
    Table.Clear();
    bool listed = false;
    // Without a list, as in a call from outside CheckTables, the table counts as missing and is
    // created.
    if (FTableNames) {
        for (const QString& name : *FTableNames)
            if (name.compare(TableName, Qt::CaseInsensitive) == 0) {
                listed = true;
                break;
            }
    }
    if (!listed) {
        Table.CreateTableSQL(true);
        Conn.exec(Table.GetTextStr());
        return true;
    }
    const ExistingColumns existing
        = Conn.columns(TableName, Table.LimitedSelect(QStringLiteral("Select * from ") + TableName, 1));
    for (const QString& line : structureLines(Table, TableName, existing))
        Table.Add(line);
    // One statement at a time: a column the server refuses leaves the others to be added.
    for (const QString& statement : db::splitScript(Table.GetTextStr())) {
        try {
            Conn.exec(statement);
        } catch (const vz::Error&) {
        }
    }
    return false;
}

void Engine::DropIndexes(Link& Conn)
{
    for (const IndexDef& ix : indexes())
        DropIndex(Conn, QString::fromLatin1(ix.name), FTablePrefix + QString::fromLatin1(ix.table),
            QString::fromLatin1(ix.fields));
}

void Engine::CreateIndex(Link& Conn)
{
    for (const IndexDef& ix : indexes())
        CheckIndex(Conn, FTablePrefix + QString::fromLatin1(ix.name), FTablePrefix + QString::fromLatin1(ix.table),
            QString::fromLatin1(ix.fields));
}

// Drops and recreates the indexes in one transaction, so a failure on the way brings back the
// former ones where the server can roll such statements back. An empty index list does not even
// open a transaction.
void Engine::RebuildIndexes(Link& Conn)
{
    if (indexes().empty())
        return;
    Conn.startTransaction();
    try {
        DropIndexes(Conn);
        CreateIndex(Conn);
    } catch (...) {
        // A failing rollback is swallowed so that the caller sees the error that caused it.
        try {
            Conn.rollback();
        } catch (const vz::Error&) {
        }
        throw;
    }
    Conn.commit();
}

// Tables come first because views and indexes refer to them.
void Engine::CreateTables(Link& Conn, TBaseTable& Table)
{
    checkNames();
    DoMessage(QStringLiteral("Tablolar Yeniden Oluşturuluyor..."));
    for (int i = 0; i < TableCount(); ++i)
        CreateTable(Conn, i, Table);
    CreateView(Conn);
    RebuildIndexes(Conn);
}

void Engine::CheckTables(Link& Conn, TBaseTable& Table)
{
    checkNames();
    DoMessage(QStringLiteral("Eksik Tablolar Kontrol Ediliyor..."));
    // Clears the list of names on every way out, also when a table throws. A list left behind
    // would be out of date for a later check.
    struct Names
    {
        Engine& e;
        ~Names() { e.FTableNames.reset(); }
    } names { *this };
    // Read once for the whole run instead of once per table. Tables created in the loop are not
    // added to it.
    FTableNames = std::make_unique<QStringList>(Conn.tableNames(FDBName, FSchemaName));
    for (int i = 0; i < TableCount(); ++i)
        CheckTable(Conn, i, Table);
    // By now the missing columns have been added, so the views and indexes can use them.
    CreateView(Conn);
    RebuildIndexes(Conn);
}

} // namespace catalogue

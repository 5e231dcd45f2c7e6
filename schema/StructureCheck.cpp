/*
 * Brings the tables of a database up to the catalogue. CheckTables fills the table object with the
 * fields of one table after another, and CheckTableStructure either creates the table or compares
 * it with the columns the engine reports. The comparison becomes a list of ALTER statements, kept
 * as the lines of the same table object and then run one by one. Columns are added, widened or
 * converted where no value is lost; those the catalogue does not know are left alone.
 */
#include "schema/StructureCheck.h"

#include "schema/FireBirdTables.h"
#include "schema/SqlExec.h"

#include "data/Error.h"
#include "data/db/Query.h"

#include <limits>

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

bool isText(const EngineColumn& c)
{
    return c.type == kVarchar || c.type == kChar;
}

bool isExactNumber(const EngineColumn& c)
{
    return c.type == kSmallint || c.type == kInteger || c.type == kBigint;
}

// The outcome for a column that exists in both places. Only Widen and Retype lead to a statement,
// so Leave means a mismatch that stays in the database without a message.
enum class Verdict
{
    Fits, // as the catalogue wants it, or wider
    Widen, // a text column narrower than the catalogue
    Retype, // another type the engine converts without loss
    Leave, // a type the engine cannot convert (blobs), or a conversion that would narrow
};

// Whether every value of a 64-bit column fits when it is given more decimals.
using FitsCheck = std::function<bool(const QString& column, const EngineColumn& c, int decimals)>;

// The engine stores scale as a negative number, so -c.scale is the count of decimals: NUMERIC(18,
// 4) has scale -4. `fits` is asked only for 64-bit columns that need more decimals, because it
// reads the table's data; when it is empty, such a column is left as it is.
Verdict judge(const TBaseField& field, const EngineColumn& c, const FitsCheck& fits)
{
    switch (field.fType) {
    case ftAutoInc:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        if (c.scale == 0 && (c.type == kInteger || c.type == kBigint))
            return Verdict::Fits;
        // Only a whole small integer widens without change; decimals would be rounded away.
        return c.type == kSmallint && c.scale == 0 ? Verdict::Retype : Verdict::Leave;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        // More decimals than asked for are fine: a field with 2 decimals fits a column of scale
        // -4.
        if (c.type == kBigint && -c.scale >= field.fDecimal)
            return Verdict::Fits;
        // Floating-point and text columns stop here, and so do columns with more decimals than the
        // catalogue, whose extra digits would be rounded away.
        if (!isExactNumber(c) || -c.scale > field.fDecimal)
            return Verdict::Leave;
        // A 64-bit value given more decimals can outgrow the type: such a column would become unreadable.
        if (c.type == kBigint)
            return fits && fits(field.fName, c, field.fDecimal) ? Verdict::Retype : Verdict::Leave;
        // 16-bit and 32-bit values need no look at the data: even 2147483647 with nine more
        // decimals is about 2.1e18, below the 64-bit limit of about 9.2e18.
        return Verdict::Retype;
    case ftString:
    case ftFixedChar:
    case ftWideString:
        if (isText(c))
            return c.charLength < field.fSize ? Verdict::Widen : Verdict::Fits;
        return c.type == kBlob ? Verdict::Leave : Verdict::Retype;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        if (c.type == kTimestamp)
            return Verdict::Fits;
        // A plain date turns into a timestamp at midnight, so nothing is lost; a time-only column
        // has no date to supply and is left.
        return c.type == kDate ? Verdict::Retype : Verdict::Leave;
    default:
        // Blobs and the types the catalogue does not use: the engine converts nothing to or from a blob.
        return Verdict::Fits;
    }
}
} // namespace

// Keys are upper-case column names, which is how structureScript looks them up. System names are
// padded with blanks, hence the TRIM. The length is read in characters, not bytes, so it compares
// directly with a field's size whatever the character set. A table the engine does not know gives
// an empty hash, which structureScript would read as every column missing.
QHash<QString, EngineColumn> readEngineColumns(db::Connection& conn, const QString& tableName)
{
    QHash<QString, EngineColumn> columns;
    db::Query query(&conn);
    query.SetSQL(QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME) AS NAME, F.RDB$FIELD_TYPE AS FTYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0) AS "
        "SUBTYPE, COALESCE(F.RDB$FIELD_SCALE, 0) AS FSCALE, COALESCE(F.RDB$CHARACTER_LENGTH, 0) AS CHARLENGTH "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = :TABLENAME"));
    query.SetParam(QStringLiteral("TABLENAME"), tableName.toUpper());
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) {
        EngineColumn c;
        c.type = query.FieldByName(QStringLiteral("FTYPE")).AsInteger();
        c.subType = query.FieldByName(QStringLiteral("SUBTYPE")).AsInteger();
        c.scale = query.FieldByName(QStringLiteral("FSCALE")).AsInteger();
        c.charLength = query.FieldByName(QStringLiteral("CHARLENGTH")).AsInteger();
        columns.insert(query.FieldByName(QStringLiteral("NAME")).AsString().toUpper(), c);
    }
    return columns;
}

// Returns the column text followed by its type, ending in a semicolon and a line break. An empty
// string means there is nothing to define: no field, a field that is not fkData, or a type without
// a case below. Callers have to test for it before putting ALTER TABLE in front.
QString BuildColumnDefinition(const QString& ColumnText, PBaseField Field, sserverType ServerType,
    const TBaseTable& Table, bool AddAutoInc, bool AddDefault, bool AddCollate)
{
    QString result;
    if (!Field || Field->fKind != fkData)
        return result;
    // Other servers get the collation every time; on Firebird it is added only on request.
    const bool collate = ServerType != ssFirebird || AddCollate;
    switch (Field->fType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        result = ColumnText + QStringLiteral(" VARCHAR(") + QString::number(Field->fSize) + QStringLiteral(") ");
        if (collate)
            result += QLatin1Char(' ') + Table.CollateString();
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        result = ColumnText + QStringLiteral(" INTEGER");
        break;
    case ftBoolean:
        result = ColumnText + QLatin1Char(' ') + Table.BooleanStr();
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        result = ColumnText + QLatin1Char(' ') + Table.DecimalText() + QStringLiteral("(18, ")
            + QString::number(Field->fDecimal) + QLatin1Char(')');
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        result = ColumnText + QLatin1Char(' ') + Table.DateTimeStr() + QLatin1Char(' ');
        break;
    case ftAutoInc:
        // On Firebird the key comes out as a plain INTEGER even when AddAutoInc is set, without
        // NOT NULL or a numbering clause.
        if (ServerType != ssFirebird && AddAutoInc)
            result = ColumnText + QStringLiteral(" INTEGER NOT NULL ") + Table.AutoIncString();
        else
            result = ColumnText + QStringLiteral(" INTEGER ");
        break;
    case ftBlob:
        result = ColumnText + QLatin1Char(' ') + Table.PictureString();
        break;
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
        result = ColumnText + QLatin1Char(' ') + Table.TextString();
        if (collate)
            result += QLatin1Char(' ') + Table.CollateString();
        break;
    default:
        break;
    }
    if (result.isEmpty())
        return result;
    const QString defaultValue = Field->fDefValue.trimmed();
    if (AddDefault && !defaultValue.isEmpty()) {
        // Text defaults are quoted with inner quotes doubled, so A'B becomes DEFAULT 'A''B'. Other
        // defaults go in as they stand, which lets 0 or an SQL expression through.
        const bool text = Field->fType == ftString || Field->fType == ftFixedChar || Field->fType == ftWideString;
        result += QStringLiteral(" DEFAULT ")
            + (text ? QLatin1Char('\'') + QString(defaultValue).replace(QLatin1Char('\''), QLatin1String("''"))
                        + QLatin1Char('\'')
                    : defaultValue);
    }
    return result + QStringLiteral(";\r\n");
}

QStringList structureScript(const TBaseTable& Table, const QString& TableName,
    const QHash<QString, EngineColumn>& engineColumns, sserverType ServerType, const FitsCheck& fits)
{
    const bool firebird = ServerType == ssFirebird;
    QStringList lines;
    const TBaseFieldList& fields = Table.FieldList();
    for (int i = 0; i < fields.Count(); ++i) {
        const PBaseField field = fields.Items(i);
        if (!field)
            continue;
        // Matched in upper case on both sides, so the catalogue may spell a name in any case.
        const auto found = engineColumns.constFind(field->fName.toUpper());
        if (found == engineColumns.constEnd()) {
            // An added text column gets the character set and collation a created one has.
            const QString definition
                = BuildColumnDefinition(field->fName, field, ServerType, Table, !firebird, !firebird, true);
            if (!definition.isEmpty())
                lines << QStringLiteral(" ALTER TABLE ") + TableName + QStringLiteral(" ADD ") + definition;
            continue;
        }
        const Verdict verdict = judge(*field, found.value(), fits);
        if (verdict != Verdict::Widen && verdict != Verdict::Retype)
            continue;
        // Firebird wants the word TYPE between the column name and its new type.
        // CheckTableStructure later recognises key columns by exactly this wording.
        const QString columnText = field->fName + (firebird ? QStringLiteral(" TYPE ") : QString());
        // The default and auto-increment clauses are left out, as this statement changes only the
        // type.
        const QString definition = BuildColumnDefinition(columnText, field, ServerType, Table, !firebird, false);
        if (!definition.isEmpty())
            lines << QStringLiteral(" ALTER TABLE ") + TableName + QStringLiteral(" ALTER COLUMN ") + definition;
    }
    return lines;
}

bool valuesFitDecimals(
    db::Connection& conn, const QString& tableName, const QString& column, const EngineColumn& c, int decimals)
{
    // The largest raw value that still fits once multiplied by 10^(added decimals), written in the column's
    // own scale.
    const int added = decimals + c.scale;
    // For a column of scale -2 that is to get 4 decimals, added is 2 and the limit becomes
    // 92233720368547758, written as 922337203685477.58. Integer division rounds down, so the limit
    // multiplied back cannot pass the 64-bit maximum.
    qint64 limit = std::numeric_limits<qint64>::max();
    for (int i = 0; i < added; ++i)
        limit /= 10;
    QString literal = QString::number(limit);
    if (c.scale < 0) {
        // Padding leaves at least one digit before the point: a limit of 92 at scale -4 becomes
        // 00092 and then 0.0092.
        literal = literal.rightJustified(-c.scale + 1, QLatin1Char('0'));
        literal.insert(literal.size() + c.scale, QLatin1Char('.'));
    }
    db::Query query(&conn);
    query.Open(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 > %3 OR %2 < -%3").arg(tableName, column, literal));
    // NULL values satisfy neither comparison, so they do not stand in the way; an empty table fits
    // as well.
    return query.Fields(0).AsInteger() == 0;
}

namespace {
// The engine refuses a new type for the column of a primary key: the key is taken off for the change and put
// back, on the column whatever type it ends with.
bool retypeKeyColumn(db::Connection& conn, const QString& tableName, const QString& column, const QString& alter)
{
    db::Query query(&conn);
    query.SetSQL(QStringLiteral(
        "SELECT TRIM(RC.RDB$CONSTRAINT_NAME) AS NAME, TRIM(MIN(S.RDB$FIELD_NAME)) AS FIELD, COUNT(*) AS SEGMENTS "
        "FROM RDB$RELATION_CONSTRAINTS RC JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
        "WHERE RC.RDB$RELATION_NAME = :TABLENAME AND RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
        "GROUP BY RC.RDB$CONSTRAINT_NAME"));
    query.SetParam(QStringLiteral("TABLENAME"), tableName.toUpper());
    query.Open();
    // Goes on only when the key consists of this one column. MIN(FIELD) names the column reliably
    // just because the segment count is 1. In the other cases nothing has been changed yet.
    if (query.RecordCount() != 1 || query.FieldByName(QStringLiteral("SEGMENTS")).AsInteger() != 1
        || query.FieldByName(QStringLiteral("FIELD")).AsString().compare(column, Qt::CaseInsensitive) != 0)
        return false;
    const QString constraint = query.FieldByName(QStringLiteral("NAME")).AsString();
    if (!tryExecSQL(conn, QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(tableName, constraint)))
        return false;
    // The failure is held back as a result rather than raised, so that the next statement puts the
    // key back either way.
    const bool changed = tryExecSQL(conn, alter);
    // Raises if the key cannot be restored. The new key is unnamed, so the engine picks its name;
    // that is why the name is looked up above instead of assumed.
    conn.ExecSQL(QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)").arg(tableName, column));
    return changed;
}
} // namespace

// Answers true only when the table was created here, which CheckTables uses to call TableCreated.
// The fields must already be in Table. FTableNames has to be loaded too: without it the table
// counts as missing and a CREATE is attempted.
bool CheckTableStructure(
    db::Connection& Conn, TBaseTable& Table, const QString& TableName, TFBTablolarDatabase& Catalogue)
{
    Table.Clear();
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
        // A failed CREATE is raised to the caller, unlike a failed ALTER below.
        Table.CreateTableSQL(true);
        Conn.ExecSQL(Table.GetTextStr());
        return true;
    }
    const auto fits = [&](const QString& column, const EngineColumn& c, int decimals) {
        try {
            return valuesFitDecimals(Conn, TableName, column, c, decimals);
        } catch (const vz::Error&) {
            // A check that cannot be run counts as "does not fit", so the column keeps its type.
            return false;
        }
    };
    for (const QString& line :
        structureScript(Table, TableName, readEngineColumns(Conn, TableName), Catalogue.FserverType, fits))
        Table.Add(line);
    // Each change stands alone: one that the engine refuses leaves the others to run.
    for (const QString& line : Table.Lines()) {
        QString statement = line.trimmed();
        // The terminator belongs to the script text; the statement is run without it.
        if (statement.endsWith(QLatin1Char(';')))
            statement.chop(1);
        if (tryExecSQL(Conn, statement))
            continue;
        const TBaseFieldList& fields = Table.FieldList();
        for (int i = 0; i < fields.Count(); ++i) {
            const PBaseField field = fields.Items(i);
            // Only auto-increment fields get the second attempt, since the primary key is what may
            // have blocked the change. The prefix includes TYPE after the name, so ID does not
            // match a statement for ID2, and an ADD does not match at all.
            const QString keyAlter = field && field->fAutoInc
                ? QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE ").arg(TableName, field->fName)
                : QString();
            if (!keyAlter.isEmpty() && statement.startsWith(keyAlter, Qt::CaseInsensitive)) {
                try {
                    retypeKeyColumn(Conn, TableName, field->fName, statement);
                } catch (const vz::Error&) {
                }
                break;
            }
        }
    }
    return false;
}

void TFBTablolarDatabase::CheckTables(db::Connection& Conn, TBaseTable& DBBaseTable)
{
    Walk(Conn, QStringLiteral("Eksik Tablolar Kontrol Ediliyor..."), [&] {
        for (int i = 0; i < TableCount(); ++i) {
            DoMessage(QString::fromLatin1(Table(i).key) + QStringLiteral(" Tablosu Kontrol Ediliyor..."));
            // One table object serves the whole walk, so its fields have to be set for table i
            // before the check reads them.
            CreateTableFields(i, DBBaseTable);
            if (CheckTableStructure(Conn, DBBaseTable, CreatedTableName(i), *this))
                TableCreated(Conn, QString::fromLatin1(Table(i).key));
        }
        // Runs once, after the loop has been through the whole catalogue, so it can count on every
        // table having been checked.
        TablesChecked(Conn);
    });
}

} // namespace schema

/*
 * Builds SQL text for SQL Server, Firebird and SQLite from a list of columns; nothing here runs a
 * statement. TBaseTable walks the list and writes the common text, while the derived tables supply
 * the dialect words in their constructors and override the pieces that differ. Columns come from
 * AddField or from CopyFrom, which takes them from a record. CreateTableSQL, InsertSQL and
 * UpdateSQL each clear the object's lines before writing new ones, so a text has to be fetched
 * before the next of these calls.
 */
#include "data/TableModel.h"

#include "data/Error.h"
#include "data/Helpers.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Letters a-z only: table names are plain ASCII, and other letters keep their form.
QString asciiUpper(const QString& s)
{
    QString r = s;
    for (QChar& c : r) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return r;
}

QString quoted(const QString& s)
{
    return vz::QuotedStr(s);
}

QString textOf(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QDateTime dateTimeOf(const QVariant& v)
{
    // A plain date becomes the start of that day. A plain time is placed on 30.12.1899, so 14:05
    // turns into 30.12.1899 14:05:00 and still has a date part to print.
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        return v.toDateTime();
    }
}

// Decides whether a column default is SQL to be evaluated or text to be quoted. Besides the
// server's own expression and the standard names, one call without arguments counts: "GETDATE()"
// matches, "GETDATE() + 1" does not. The match is anchored at both ends, so a longer text that
// merely contains a call is not taken for one.
bool isCurrentTimeExpression(const QString& value, const QString& nowText)
{
    static const QRegularExpression call(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\(\\)\\z"));
    const QString v = value.trimmed();
    return v.compare(nowText.trimmed(), Qt::CaseInsensitive) == 0
        || v.compare(QLatin1String("CURRENT_TIMESTAMP"), Qt::CaseInsensitive) == 0
        || v.compare(QLatin1String("CURRENT_DATE"), Qt::CaseInsensitive) == 0
        || v.compare(QLatin1String("CURRENT_TIME"), Qt::CaseInsensitive) == 0 || call.match(v).hasMatch();
}

QString insertAfterSelect(const QString& sql, const QString& words)
{
    const int p = sql.indexOf(QLatin1String("SELECT"), 0, Qt::CaseInsensitive);
    if (p < 0)
        return sql;
    QString r = sql;
    // Position p + 7 skips the six letters of SELECT and the blank after them: "Select * From T"
    // with " TOP 5 " becomes "Select  TOP 5 * From T". qMin keeps the position inside a text that
    // ends right after the word. Only the first SELECT is changed, and a text without one comes
    // back as it was.
    r.insert(qMin(p + 7, r.size()), words);
    return r;
}

} // namespace

// ---- TBaseFieldList

void TBaseFieldList::AddField(const QString& fName, TFieldType fType, TFieldKind fKind, int fSize, int fDecimal,
    const QString& fDefValue, bool fVisibleInInsert, bool fVisibleInUpdate, bool fAInc)
{
    // CreateField sets the decimals to 0, so the real number is put in afterwards, before the list
    // takes ownership of the field.
    auto f = CreateField(fName, fType, fKind, fSize, fDefValue, fVisibleInInsert, fVisibleInUpdate, fAInc);
    f->fDecimal = fDecimal;
    m_items.push_back(std::move(f));
}

std::unique_ptr<TBaseField> TBaseFieldList::CreateField(const QString& fName, TFieldType fType, TFieldKind fKind,
    int fSize, const QString& fDefValue, bool fVisibleInInsert, bool fVisibleInUpdate, bool fAInc)
{
    auto f = std::make_unique<TBaseField>();
    f->fName = fName;
    f->fType = fType;
    f->fKind = fKind;
    f->fSize = fSize;
    f->fDecimal = 0;
    f->fDefValue = fDefValue;
    f->fVisibleInInsert = fVisibleInInsert;
    f->fVisibleInUpdate = fVisibleInUpdate;
    // Either the type or the flag marks a key, so an ordinary integer column can be the
    // auto-increment key as well.
    f->fAutoInc = fType == ftAutoInc || fAInc;
    return f;
}

// Searches from the end without regard to letter case, so of two fields with the same name the one
// added later is found. The list keeps ownership of the result, which is nullptr for an unknown
// name and dangles once the field is deleted.
PBaseField TBaseFieldList::FieldByName(const QString& FieldName) const
{
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if ((*it)->fName.compare(FieldName, Qt::CaseInsensitive) == 0)
            return it->get();
    }
    return nullptr;
}

void TBaseFieldList::DeleteField(const QString& FName)
{
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if ((*it)->fName.compare(FName, Qt::CaseInsensitive) == 0) {
            // erase() needs a forward iterator, and the base of a reverse iterator points one
            // element further on; stepping once before taking base() lands on the field just
            // found. The loop has to end here because the iterators are no longer valid. One call
            // removes one field, the same one FieldByName would return.
            m_items.erase(std::next(it).base());
            return;
        }
    }
}

// ---- TBaseTable

TBaseTable::TBaseTable() = default;

QString TBaseTable::GetTextStr() const
{
    QString text;
    for (const QString& line : m_lines)
        text += line + CRLF;
    return text;
}

void TBaseTable::SaveToFile(const QString& fileName) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(GetTextStr().toUtf8()) < 0)
        throw vz::Error(QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(fileName, f.errorString()));
}

QString TBaseTable::GetNowString() const
{
    return FNowString;
}

// The text that column defaults are compared with. It is separate from GetNowString so that a
// server without a current-time expression can return a literal here and still report an empty
// expression there.
QString TBaseTable::NowText() const
{
    return FNowString;
}

QString TBaseTable::DropTableText() const
{
    // The base knows no dialect: this and the four methods below must be overridden before a table
    // can be created, dropped, limited or named.
    throw vz::AbstractError();
}

QString TBaseTable::DropTableTextWithName(const QString&, bool) const
{
    throw vz::AbstractError();
}

QString TBaseTable::CreateTableText() const
{
    throw vz::AbstractError();
}

QString TBaseTable::FullTableName() const
{
    throw vz::AbstractError();
}

QString TBaseTable::LimitedSelect(const QString&, int) const
{
    throw vz::AbstractError();
}

QString TBaseTable::BoolToStr(const QSqlField& Fld) const
{
    if (Fld.isNull())
        return QStringLiteral("0");
    const QString s = textOf(Fld.value());
    // Only the first character decides, so "1", "true" and "T" give "1", and other texts give "0".
    return s.startsWith(QLatin1Char('1')) || s.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) ? QStringLiteral("1")
                                                                                                 : QStringLiteral("0");
}

QString TBaseTable::DateToStr(const QDateTime& Dt, bool bShowTime) const
{
    // Without the time the text still carries midnight: 5 March 2024 gives "05.03.2024 00:00:00"
    // with the format dd.MM.yyyy.
    return Dt.date().toString(FSQLDateFormat)
        + (bShowTime ? QLatin1Char(' ') + Dt.time().toString(QStringLiteral("HH:mm:ss")) : QStringLiteral(" 00:00:00"));
}

QString TBaseTable::BoolValueToStr(const QString& Value) const
{
    // An empty text counts as false, like "0".
    if (Value.isEmpty() || Value == QLatin1String("0") || Value.startsWith(QLatin1Char('F'), Qt::CaseInsensitive))
        return QStringLiteral("0");
    return QStringLiteral("1");
}

bool TBaseTable::IsBool(const QSqlField& Fld) const
{
    return !Fld.isNull() && Fld.value().toLongLong() == 1;
}

QString TBaseTable::WithIndex(const QString&) const
{
    return QString();
}

QString TBaseTable::WithIsNull(const QString& FieldName, const QString& DefString) const
{
    // Both arguments go in as SQL text, so a text default has to arrive already quoted: TUTAR and
    // 0 give "Coalesce(TUTAR,0)".
    return QStringLiteral("Coalesce(") + FieldName + QLatin1Char(',') + DefString + QLatin1Char(')');
}

void TBaseTable::StartGen() { }

QString TBaseTable::CheckTempTable() const
{
    return QString();
}

QString TBaseTable::NumberColumnText(const TBaseField&) const
{
    // The column's own decimals are ignored here; four are written for each number column.
    return QLatin1Char(' ') + FDecimalText + QStringLiteral("(18, 4)");
}

QString TBaseTable::KeyColumnText(bool) const
{
    return QString();
}

// Renders the create statement from the field list. The column definitions are gathered first and
// joined at the end, because the key clause and the closing bracket belong behind the last column
// actually written, which is known only after the loop. With bAddAutoIncField false the key column
// is a plain integer that accepts copied numbers. An empty list leaves no text at all.
void TBaseTable::CreateTableSQL(bool bAddAutoIncField)
{
    Clear();
    if (FFieldList.Count() == 0)
        return;
    if (FTempTable) {
        // The drop comes before the create statement, so a working table left from an earlier use
        // of the connection does not make the create fail.
        const QString drop = CheckTempTable();
        if (!drop.isEmpty())
            Add(drop.trimmed() + CRLF);
    }
    const QString createText = CreateTableText();

    QStringList defs;
    QString keyName;
    bool autoIncWritten = false;
    for (int i = 0; i < FFieldList.Count(); ++i) {
        const TBaseField& f = *FFieldList[i];
        // Lookup columns are created along with the data columns, although InsertSQL and UpdateSQL
        // write data columns only.
        if (f.fKind != fkData && f.fKind != fkLookup)
            continue;
        const QString& name = f.fName;
        QString d;
        switch (f.fType) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
            d = name + QLatin1Char(' ') + FVarCharString + QStringLiteral(" (") + QString::number(f.fSize)
                + QStringLiteral(") ") + FCollateString;
            break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLongWord:
        case ftByte:
            d = name + QStringLiteral(" INTEGER");
            break;
        case ftLargeint:
            d = name + LargeIntText();
            break;
        case ftBoolean:
            d = name + QLatin1Char(' ') + FBooleanStr;
            break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
        case ftExtended:
        case ftSingle:
            d = name + NumberColumnText(f);
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            d = name + QLatin1Char(' ') + FDateTimeStr + QLatin1Char(' ');
            break;
        case ftVarBytes:
        case ftBlob:
        case ftGraphic:
            d = name + QLatin1Char(' ') + FPictureString;
            break;
        case ftMemo:
        case ftFmtMemo:
        case ftWideMemo:
            d = name + QLatin1Char(' ') + FTextString + QLatin1Char(' ') + FCollateString;
            break;
        case ftAutoInc:
            // One key per table: a second auto-increment column is left out.
            if (autoIncWritten || !keyName.isEmpty())
                continue;
            autoIncWritten = true;
            keyName = name;
            // On SQL Server a column ID becomes "ID INTEGER NOT NULL IDENTITY(1, 1)"; on SQLite
            // the same column ends in "PRIMARY KEY AUTOINCREMENT". KeyColumnText adds the key
            // words only where the dialect puts them after these.
            d = name
                + (bAddAutoIncField ? QStringLiteral(" INTEGER NOT NULL ") + FAutoIncString
                                    : QStringLiteral(" INTEGER "))
                + KeyColumnText(bAddAutoIncField);
            break;
        default:
            continue;
        }
        // A column of another type that carries the auto-increment flag becomes the key if none
        // was chosen before it. The first candidate in list order wins, and a later ftAutoInc
        // column is then left out by the test above.
        if (f.fType != ftAutoInc && f.fAutoInc && keyName.isEmpty()) {
            keyName = name;
            if (bAddAutoIncField)
                d += QStringLiteral(" NOT NULL ") + FAutoIncString + KeyColumnText(true);
        }
        if (!f.fDefValue.isEmpty()) {
            switch (f.fType) {
            case ftString:
            case ftFixedChar:
            case ftWideString:
                if (WritesTextDefaults())
                    d += QStringLiteral(" DEFAULT ") + quoted(f.fDefValue);
                break;
            case ftDate:
            case ftDateTime:
            case ftTimeStamp:
                // The current-time expression (GETDATE()) and a literal already in quotes go as they are.
                if (WritesTextDefaults()) {
                    // A literal made by NowText a second ago no longer equals a fresh one, and its
                    // quotes are what let it through unchanged. The size test stops a single quote
                    // character from counting as both the opening and the closing one.
                    const bool asIs = isCurrentTimeExpression(f.fDefValue, NowText())
                        || (f.fDefValue.startsWith(QLatin1Char('\'')) && f.fDefValue.endsWith(QLatin1Char('\''))
                            && f.fDefValue.size() > 1);
                    d += QStringLiteral(" DEFAULT ") + (asIs ? f.fDefValue : quoted(f.fDefValue));
                }
                break;
            case ftSmallint:
            case ftInteger:
            case ftWord:
            case ftBoolean:
            case ftFloat:
            case ftCurrency:
            case ftBCD:
            case ftLargeint:
            case ftFMTBcd:
            case ftLongWord:
            case ftByte:
            case ftExtended:
                // Number defaults are written bare, so the field must hold a valid SQL number such
                // as 0 or 1.5. Types not listed in this switch, memo and picture columns among
                // them, get no default.
                d += QStringLiteral(" DEFAULT ") + f.fDefValue;
                break;
            default:
                break;
            }
        }
        defs << d;
    }
    // All columns may have been skipped by kind or type. The drop text added earlier is then
    // removed too, so running the result cannot drop a table without creating it again.
    if (defs.isEmpty()) {
        Clear();
        return;
    }

    Add(createText);
    QString closing;
    // SQLite and Firebird carry the key in the column definition itself, and a second key clause
    // would be an error there. On SQL Server with key ID the last column is followed by ", Primary
    // Key (ID)) On [PRIMARY]".
    if (!keyName.isEmpty() && FServerType != ssSQLite && FServerType != ssFirebird)
        closing += QStringLiteral(", Primary Key (") + keyName + QLatin1Char(')');
    closing += QLatin1Char(')');
    if (!keyName.isEmpty() && FServerType == ssMSSQL)
        closing += QStringLiteral(" On [PRIMARY]");
    for (int i = 0; i < defs.size(); ++i)
        Add(defs[i] + (i + 1 < defs.size() ? QStringLiteral(",") : closing) + CRLF);
}

// Turns one column of the record into an SQL literal, choosing the form by the declared column
// type and not by the record's own. A null string, unlike an empty one, tells InsertSQL and
// UpdateSQL to leave the column out; picture and byte columns end that way. A column that the
// record lacks raises an error instead of being skipped.
QString TBaseTable::ValueText(const TBaseField& column, const QSqlRecord& DS, bool forUpdate) const
{
    const int index = DS.indexOf(column.fName);
    if (index < 0)
        throw vz::Error(QStringLiteral("'%1' alanı bulunamadı.").arg(column.fName));
    const QSqlField field = DS.field(index);
    const QVariant v = field.value();
    const TFieldType t = column.fType;
    if (t == ftAutoInc)
        return QString::number(v.toLongLong());
    // A null text is quoted like an empty one, so the statement stores an empty text and not NULL.
    if (t == ftString || t == ftMemo || t == ftFmtMemo || t == ftFixedChar || t == ftWideString || t == ftWideMemo)
        return FNString + quoted(textOf(v));
    if (t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftLongWord || t == ftByte)
        return QString::number(v.toLongLong());
    if (t == ftBoolean) {
        if (forUpdate)
            return BoolToStr(field);
        const QString s = textOf(v).trimmed();
        if (s.isEmpty())
            return QStringLiteral("0");
        if (s.startsWith(QLatin1Char('T'), Qt::CaseInsensitive))
            return QStringLiteral("1");
        if (s.startsWith(QLatin1Char('F'), Qt::CaseInsensitive))
            return QStringLiteral("0");
        // Other texts are read as numbers, so "5" and "-1" count as true, while a text that is no
        // number reads as 0 and counts as false.
        return s.toLongLong() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    }
    // Fixed notation with a decimal point, whatever the user's locale: 0.00001 becomes
    // "0.00001000", never "1e-05" or a number with a comma.
    if (t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd || t == ftExtended || t == ftSingle)
        return QString::number(v.toDouble(), 'f', 8);
    if (t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp) {
        // A missing date stays missing instead of becoming the zero date 30.12.1899.
        if (v.isNull())
            return QStringLiteral("NULL");
        const QDateTime dt = dateTimeOf(v);
        if (t == ftDate)
            return quoted(dt.date().toString(FSQLDateFormat));
        return quoted(
            dt.date().toString(FSQLDateFormat) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss")));
    }
    return QString();
}

// Writes an insert for the record's current values. extraFldNames and extraFldValues are ready SQL
// lists put behind the table's own columns; they must match in number and order, and the values
// are ignored when the names are empty.
void TBaseTable::InsertSQL(const QSqlRecord& DS, const QString& extraFldNames, const QString& extraFldValues)
{
    Clear();
    if (FFieldList.Count() > 0)
        StartGen();
    QStringList names;
    QStringList values;
    for (int i = 0; i < FFieldList.Count(); ++i) {
        const TBaseField& f = *FFieldList[i];
        if (f.fKind != fkData || !f.fVisibleInInsert)
            continue;
        QString value;
        if (f.fType == ftAutoInc) {
            // Where the server numbers rows itself, the key column must stay out of the insert.
            if (!FPrimaryKeyNeed)
                continue;
            // The new key is computed inside the statement. For a column ID in table T on Firebird
            // this gives "(Select COALESCE(Max(ID), 0) + 1 From T)". The format is copied first
            // because replace() changes the string it is called on.
            value = QLatin1Char('(') + QString(FNewAutoIncStrFmt).replace(QLatin1String("%s"), f.fName)
                + QStringLiteral(" From ") + FullTableName() + QLatin1Char(')');
        } else {
            value = ValueText(f, DS, false);
            if (value.isNull())
                continue;
        }
        names << f.fName;
        values << value;
    }
    QString nameText = names.join(QStringLiteral(", "));
    QString valueText = values.join(QStringLiteral(", "));
    if (!extraFldNames.isEmpty()) {
        nameText += (nameText.isEmpty() ? QString() : QStringLiteral(", ")) + extraFldNames;
        valueText += (valueText.isEmpty() ? QString() : QStringLiteral(", ")) + extraFldValues;
    }
    // Firebird expects a FROM in a SELECT, so its values go into VALUES(...); the other servers
    // take a bare SELECT list.
    if (FServerType == ssFirebird)
        Add(QStringLiteral("INSERT INTO ") + FullTableName() + QLatin1Char('(') + nameText + QStringLiteral(") VALUES(")
            + valueText + QLatin1Char(')'));
    else
        Add(QStringLiteral("INSERT INTO ") + FullTableName() + QLatin1Char('(') + nameText + QStringLiteral(") SELECT ")
            + valueText);
}

// Writes only the SET part and no WHERE, so the statement touches every row unless the caller adds
// a condition. extraFlds comes last, as ready SQL. With nothing to assign no UPDATE is written,
// though the line from StartGen may still be there.
void TBaseTable::UpdateSQL(const QSqlRecord& DS, const QString& extraFlds)
{
    Clear();
    if (FFieldList.Count() > 0)
        StartGen();
    QStringList sets;
    for (int i = 0; i < FFieldList.Count(); ++i) {
        const TBaseField& f = *FFieldList[i];
        if (f.fKind != fkData || !f.fVisibleInUpdate)
            continue;
        const QString value = ValueText(f, DS, true);
        if (value.isNull())
            continue;
        // The CR after each assignment puts the next one on its own line once they are joined with
        // commas.
        sets << f.fName + QStringLiteral(" = ") + value + QLatin1Char('\r');
    }
    QString assignments = sets.join(QLatin1Char(','));
    if (!extraFlds.isEmpty())
        assignments += (assignments.isEmpty() ? QString() : QStringLiteral(", ")) + extraFlds;
    if (!assignments.isEmpty())
        Add(QStringLiteral("UPDATE ") + FullTableName() + QStringLiteral(" SET ") + assignments);
}

// Rebuilds the column list from a record's structure, dropping the previous list; the values
// themselves are read later, by InsertSQL or UpdateSQL. Ordinary columns get no default, and
// number columns get four decimals.
void TBaseTable::CopyFrom(const QSqlRecord& DS)
{
    FFieldList.Reset();
    for (int i = 0; i < DS.count(); ++i) {
        const QSqlField f = DS.field(i);
        const TFieldType type = db::fieldTypeOf(f.metaType());
        const int size = qMax(0, f.length());
        if (!f.isAutoValue()) {
            FFieldList.AddField(f.name(), type, fkData, size, db::isNumberType(type) ? 4 : 0, QString(), true, true);
        } else if (FPrimaryKeyNeed) {
            FFieldList.AddField(f.name(), ftAutoInc, fkData, size, 0, f.defaultValue().toString(), FEditAutoIncField,
                FEditAutoIncField);
        } else {
            // An auto-increment source column becomes a plain integer here, so the copy keeps the
            // original row numbers when FEditAutoIncField lets them be written.
            FFieldList.AddField(f.name(), ftInteger, fkData, size, 0, f.defaultValue().toString(), FEditAutoIncField,
                FEditAutoIncField);
        }
    }
}

void TBaseTable::DisableField(const QString& FldName)
{
    if (PBaseField f = FFieldList.FieldByName(FldName)) {
        f->fVisibleInInsert = false;
        f->fVisibleInUpdate = false;
    }
}

// Makes a literal from a field by the field's own type, with no column declaration needed. Numbers
// get four decimals here against eight in ValueText, so 1.23456 is shortened to 1.2346. Types
// without a branch give a null string.
QString TBaseTable::FieldToString(const QSqlField& fld) const
{
    if (!fld.isValid())
        return QString();
    const TFieldType t = fld.isAutoValue() ? ftAutoInc : db::fieldTypeOf(fld.metaType());
    const QVariant v = fld.value();
    if (db::isTextType(t))
        return quoted(textOf(v));
    if (db::isIntegerType(t) || t == ftAutoInc)
        return QString::number(v.toLongLong());
    if (t == ftBoolean)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (db::isNumberType(t))
        return QString::number(v.toDouble(), 'f', 4);
    if (t == ftDate)
        return quoted(dateTimeOf(v).date().toString(FSQLDateFormat));
    if (t == ftDateTime || t == ftTimeStamp) {
        const QDateTime dt = dateTimeOf(v);
        return quoted(
            dt.date().toString(FSQLDateFormat) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss")));
    }
    return QString();
}

// Lends the given name and temporary flag to this object so that the overridden FullTableName can
// apply its dialect rule, then puts the old ones back. FullTableName of the base throws, and
// without the catch such a call would leave the object renamed. The object changes for the length
// of the call, so it must not be used from another thread meanwhile.
QString TBaseTable::getTableName(const QString& tn, bool isTempTable)
{
    const QString oldName = FTableName;
    const bool oldTemp = FTempTable;
    FTableName = tn;
    FTempTable = isTempTable;
    QString result;
    try {
        result = FullTableName();
    } catch (...) {
        FTableName = oldName;
        FTempTable = oldTemp;
        throw;
    }
    FTableName = oldName;
    FTempTable = oldTemp;
    return result;
}

// ---- TMSSQLTable

TMSSQLTable::TMSSQLTable()
{
    FServerType = ssMSSQL;
    FNString = QStringLiteral("N");
    FVarCharString = QStringLiteral("NVARCHAR");
    FDateTimeStr = QStringLiteral("DATETIME");
    FConcatStr = QStringLiteral("+");
    FNewAutoIncStrFmt = QStringLiteral("Select IsNull(Max(%s), 1) + 1");
    FPictureString = QStringLiteral("IMAGE");
    FNowString = QStringLiteral("GETDATE()");
    // Temporary tables live in tempdb and would otherwise take its collation; joining their text
    // columns to the database's own could then fail with a collation conflict.
    FCollateString = QStringLiteral("COLLATE DATABASE_DEFAULT");
    FSQLDateFormat = QStringLiteral("dd.MM.yyyy");
    FAutoIncString = QStringLiteral("IDENTITY(1, 1)");
    FTextString = QStringLiteral("NTEXT");
    FDecimalText = QStringLiteral("DECIMAL");
    FBooleanStr = QStringLiteral("SMALLINT");
}

QString TMSSQLTable::FullTableName() const
{
    // The leading # is what makes the table temporary for SQL Server, so "tmpSatis" is addressed
    // as "#TMPSATIS".
    return FTempTable ? QLatin1Char('#') + asciiUpper(FTableName) : FTableName;
}

QString TMSSQLTable::CreateTableText() const
{
    return QStringLiteral("Create Table ") + FullTableName() + QLatin1Char('(');
}

namespace {

QString mssqlDropText(const QString& name, bool temporary)
{
    // OBJECT_ID looks in the current database by default, so a temporary table is found only with
    // the tempdb prefix: "#TMP" gives "IF OBJECT_ID('tempdb..#TMP') IS NOT NULL DROP TABLE #TMP".
    // A missing table is no error.
    return QStringLiteral("IF OBJECT_ID('") + (temporary ? QStringLiteral("tempdb..") : QString()) + name
        + QStringLiteral("') IS NOT NULL DROP TABLE ") + name + QStringLiteral(" \r\n");
}

} // namespace

QString TMSSQLTable::DropTableText() const
{
    return mssqlDropText(FullTableName(), FTempTable);
}

QString TMSSQLTable::DropTableTextWithName(const QString& S, bool isTempTable) const
{
    // No # is added to S, so a temporary name must be passed with it already in front.
    return mssqlDropText(isTempTable ? asciiUpper(S) : S, isTempTable);
}

QString TMSSQLTable::CheckTempTable() const
{
    if (!FTempTable || FTableName.isEmpty())
        return QString();
    return mssqlDropText(asciiUpper(FullTableName()), true);
}

QString TMSSQLTable::LimitedSelect(const QString& SQLStr, int recCount) const
{
    return insertAfterSelect(SQLStr, QStringLiteral(" TOP ") + QString::number(recCount) + QLatin1Char(' '));
}

QString TMSSQLTable::WithIndex(const QString& IndexName) const
{
    return QStringLiteral("WITH(INDEX=") + IndexName + QLatin1Char(')');
}

QString TMSSQLTable::WithIsNull(const QString& FieldName, const QString& DefString) const
{
    return QStringLiteral("ISNULL(") + FieldName + QStringLiteral(", ") + DefString + QLatin1Char(')');
}

void TMSSQLTable::StartGen()
{
    // Dates are written as dd.MM.yyyy, and the server reads 05.03.2024 by the session's date
    // order. This line fixes day before month, so the text means 5 March under a login of any
    // language; it has to stand before the statement that holds the dates.
    if (FInsertDateFormat)
        Add(QStringLiteral("Set DateFormat DMY\r"));
}

// ---- TFireBirdTable

TFireBirdTable::TFireBirdTable()
{
    FServerType = ssFirebird;
    FVarCharString = QStringLiteral("VARCHAR");
    FDateTimeStr = QStringLiteral("TIMESTAMP");
    FConcatStr = QStringLiteral("||");
    FNewAutoIncStrFmt = QStringLiteral("Select COALESCE(Max(%s), 0) + 1");
    FPictureString = QStringLiteral("BLOB SUB_TYPE BINARY SEGMENT SIZE 5");
    FNowString = QStringLiteral("current_timestamp");
    FCollateString = QStringLiteral("CHARACTER SET WIN1254 COLLATE PXW_TURK");
    FSQLDateFormat = QStringLiteral("dd.MM.yyyy");
    FTextString = QStringLiteral("BLOB SUB_TYPE TEXT SEGMENT SIZE 5");
    FDecimalText = QStringLiteral("DECIMAL");
    FBooleanStr = QStringLiteral("SMALLINT");
    // This constructor sets no auto-increment words, so the server does not number rows for these
    // tables; the flag makes InsertSQL compute the next key itself.
    FPrimaryKeyNeed = true;
}

QString TFireBirdTable::FullTableName() const
{
    return FTempTable ? asciiUpper(FTableName) : FTableName;
}

QString TFireBirdTable::CreateTableText() const
{
    // ReCreate replaces an existing table of the same name, so no separate drop text is needed
    // before a temporary table.
    return (FTempTable ? QStringLiteral("ReCreate Global Temporary Table ") : QStringLiteral("Create Table "))
        + FullTableName() + QLatin1Char('(');
}

QString TFireBirdTable::DropTableText() const
{
    return QStringLiteral("Drop Table ") + FullTableName() + QLatin1Char(';');
}

QString TFireBirdTable::DropTableTextWithName(const QString& S, bool isTempTable) const
{
    return QStringLiteral("Drop Table ") + (isTempTable ? asciiUpper(S) : S);
}

QString TFireBirdTable::DateToStr(const QDateTime& Dt, bool bShowTime) const
{
    // Without the time only the date is returned, where the base class would append 00:00:00.
    QString s = Dt.date().toString(FSQLDateFormat);
    if (bShowTime)
        s += QLatin1Char(' ') + Dt.time().toString(QStringLiteral("HH:mm:ss"));
    return s;
}

QString TFireBirdTable::LimitedSelect(const QString& SQLStr, int recCount) const
{
    return insertAfterSelect(SQLStr, QStringLiteral(" FIRST ") + QString::number(recCount) + QLatin1Char(' '));
}

// Persistent tables (the schema catalogues) keep the precision their columns declare; the till's
// temporary working tables hold amounts with four decimals whatever their columns say.
QString TFireBirdTable::NumberColumnText(const TBaseField& f) const
{
    if (FTempTable)
        return TBaseTable::NumberColumnText(f);
    return QLatin1Char(' ') + FDecimalText + QStringLiteral("(18, ") + QString::number(f.fDecimal)
        + QStringLiteral(") ");
}

// A persistent table's key column is a primary key only when written as the auto-increment key;
// a temporary table's always is.
QString TFireBirdTable::KeyColumnText(bool bAddAutoIncField) const
{
    return bAddAutoIncField || FTempTable ? QStringLiteral(" PRIMARY KEY ") : QString();
}

void TFireBirdTable::CreateTableSQL(bool bAddAutoIncField)
{
    TBaseTable::CreateTableSQL(bAddAutoIncField);
    // Firebird empties a global temporary table at each commit unless told otherwise, so the rows
    // would be gone after the first one. The count test keeps the clause from standing alone when
    // no column was written.
    if (FTempTable && Count() > 0)
        Add(QStringLiteral("ON COMMIT PRESERVE ROWS;"));
}

// ---- TSQLiteTable

TSQLiteTable::TSQLiteTable()
{
    FServerType = ssSQLite;
    FVarCharString = QStringLiteral("VARCHAR");
    FDateTimeStr = QStringLiteral("DATETIME");
    FConcatStr = QStringLiteral("||");
    FNewAutoIncStrFmt = QStringLiteral("Select COALESCE(Max(%s), 0) + 1");
    FPictureString = QStringLiteral("BLOB");
    // Year first, so dates kept as text compare and sort in time order.
    FSQLDateFormat = QStringLiteral("yyyy-MM-dd");
    // The key words are part of this text, which is why the base adds no Primary Key clause for
    // SQLite.
    FAutoIncString = QStringLiteral("PRIMARY KEY AUTOINCREMENT");
    FTextString = QStringLiteral("TEXT");
    FDecimalText = QStringLiteral("DECIMAL");
    FBooleanStr = QStringLiteral("SMALLINT");
}

// No current-time expression: defaults get the moment of rendering as a literal instead.
QString TSQLiteTable::GetNowString() const
{
    return QString();
}

QString TSQLiteTable::NowText() const
{
    // The clock is read at each call, so two calls can give different literals.
    return quoted(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString TSQLiteTable::FullTableName() const
{
    return FTempTable ? asciiUpper(FTableName) : FTableName;
}

QString TSQLiteTable::CreateTableText() const
{
    return (FTempTable ? QStringLiteral("Create Temp Table ") : QStringLiteral("Create Table ")) + FullTableName()
        + QLatin1Char('(');
}

QString TSQLiteTable::DropTableText() const
{
    return QStringLiteral("Drop Table if Exists ") + FullTableName();
}

QString TSQLiteTable::BoolToStr(const QSqlField& Fld) const
{
    return textOf(Fld.value());
}

QString TSQLiteTable::LimitedSelect(const QString& SQLStr, int recCount) const
{
    // The limit goes to the end, so SQLStr must not finish with a semicolon or have a limit of its
    // own.
    return SQLStr + QStringLiteral(" Limit ") + QString::number(recCount);
}

QString TSQLiteTable::CheckTempTable() const
{
    // Ordinary tables are never dropped from here; the empty text makes CreateTableSQL leave the
    // drop out.
    if (!FTempTable || FTableName.isEmpty())
        return QString();
    return QStringLiteral("Drop Table if Exists ") + asciiUpper(FullTableName()) + QLatin1Char(';');
}

/*
 * Checks a text against what a text column can hold and finds out how long each text column of a
 * statement is. TextColumnLengths collects the lengths by upper-case column name, and a caller
 * passes the matching one to CheckColumnText, which throws the sentence ColumnTextProblem builds.
 * On Firebird the lengths come from the system tables instead of the statement's own description.
 */
#include "data/ColumnText.h"

#include "data/Error.h"
#include "data/Win1254.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QSqlField>
#include <QSqlRecord>

namespace vz {

namespace {

// The declared character length of every text column of a Firebird table, by name.
QHash<QString, int> firebirdTextLengths(db::Connection& conn, const QString& table)
{
    db::Query q(&conn);
    q.SetSQL(QStringLiteral("SELECT TRIM(R.RDB$FIELD_NAME) AS NAME, F.RDB$CHARACTER_LENGTH AS LEN "
                            "FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                            "WHERE R.RDB$RELATION_NAME = :T AND F.RDB$CHARACTER_LENGTH IS NOT NULL "
                            "AND F.RDB$FIELD_TYPE IN (14, 37)"));
    // The name is compared as it stands, so the caller passes it trimmed and in upper case.
    q.SetParam(QStringLiteral("T"), table);
    q.Open();
    QHash<QString, int> lengths;
    for (q.First(); !q.Eof(); q.Next())
        lengths.insert(q.Fields(0).AsString().toUpper(), q.Fields(1).AsInteger());
    return lengths;
}

} // namespace

QString CharacterOutsideCodePage(const QString& text)
{
    const int outside = FirstOutsideWindows1254(text);
    if (outside < 0)
        return QString();
    // An emoji is two UTF-16 units; cutting between them would leave half a character in the
    // message.
    const int length = text.at(outside).isHighSurrogate() && outside + 1 < text.size() ? 2 : 1;
    return text.mid(outside, length);
}

QString ColumnTextProblem(const QString& caption, const QString& text, int maxLength, bool secret)
{
    // The code page is checked before the length, so a text with both problems reports the
    // character first.
    const QString outside = CharacterOutsideCodePage(text);
    if (!outside.isEmpty() && secret)
        return QStringLiteral("%1 içinde veritabanına yazılamayan bir karakter var; bu karakteri silip yeniden yazın.")
            .arg(caption);
    if (!outside.isEmpty())
        return QStringLiteral("%1 içindeki \"%2\" karakteri veritabanına yazılamaz; bu karakteri silip yeniden yazın.")
            .arg(caption, outside);
    // Exactly maxLength units still fit: with 20 declared, 20 pass and 21 fail. Zero switches the
    // check off.
    if (maxLength > 0 && text.size() > maxLength)
        return QStringLiteral("%1 en fazla %2 karakter olabilir; girilen %3 karakter.")
            .arg(caption)
            .arg(maxLength)
            .arg(text.size());
    return QString();
}

void CheckColumnText(const QString& caption, const QString& text, int maxLength, bool secret)
{
    const QString problem = ColumnTextProblem(caption, text, maxLength, secret);
    if (!problem.isEmpty())
        throw Error(problem);
}

QHash<QString, int> TextColumnLengths(const db::Query& query)
{
    QHash<QString, int> lengths;
    db::Connection* conn = query.GetConnection();
    // The Firebird client talks UTF-8 with the engine, which then describes a text column in bytes of
    // that (four a character): the catalogue tells the declared length in characters.
    const bool firebird = conn && conn->DriverName().compare(QLatin1String("FB"), Qt::CaseInsensitive) == 0;
    QHash<QString, QHash<QString, int>> catalogue;
    const QSqlRecord record = query.Record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        if (f.metaType().id() != QMetaType::QString)
            continue;
        const QString name = f.name().toUpper();
        int length = f.length();
        if (firebird) {
            const QString table = f.tableName().trimmed().toUpper();
            if (table.isEmpty())
                continue;
            // Each table is looked up once per call, however many of its columns the statement
            // selects.
            if (!catalogue.contains(table))
                catalogue.insert(table, firebirdTextLengths(*conn, table));
            // A column the catalogue does not list gives 0 here and is then left out of the
            // result.
            length = catalogue.value(table).value(name);
        }
        if (length > 0)
            lengths.insert(name, length);
    }
    return lengths;
}

} // namespace vz

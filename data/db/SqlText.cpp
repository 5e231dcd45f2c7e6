/*
 * Reads SQL text character by character without parsing its grammar. skipQuoteOrComment is the
 * shared step: a scanning loop jumps to the position it answers, or takes the character as plain
 * SQL on -1. toPositional builds on it to swap named parameters for marks, and paramNames reduces
 * the names gathered there to distinct ones.
 */
#include "data/db/SqlText.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

namespace db {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

// pos must lie inside the text. An answer other than -1 is always greater than pos, so a loop that
// jumps to it moves forward.
int skipQuoteOrComment(const QString& text, int pos)
{
    const int n = text.size();
    const QChar c = text.at(pos);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        // A doubled quote stands for itself inside the text.
        int i = pos + 1;
        while (i < n) {
            if (text.at(i) == c) {
                // In 'a''b' read from 0, the pair at 2 and 3 is stepped over and the quote at 5
                // gives 6.
                if (i + 1 < n && text.at(i + 1) == c) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return n;
    }
    if (c == QLatin1Char('-') && pos + 1 < n && text.at(pos + 1) == QLatin1Char('-')) {
        const int eol = text.indexOf(QLatin1Char('\n'), pos);
        return eol < 0 ? n : eol + 1;
    }
    if (c == QLatin1Char('/') && pos + 1 < n && text.at(pos + 1) == QLatin1Char('*')) {
        const int end = text.indexOf(QLatin1String("*/"), pos + 2);
        return end < 0 ? n : end + 2;
    }
    return -1;
}

PositionalSql toPositional(const QString& sql)
{
    PositionalSql r;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const int skip = skipQuoteOrComment(sql, i);
        if (skip >= 0) {
            r.text += sql.mid(i, skip - i);
            i = skip;
            continue;
        }
        const QChar c = sql.at(i);
        // A colon right after a name character or another colon stays plain text, so neither colon
        // of "A::B" starts a parameter.
        const bool afterName = i > 0 && (isNameChar(sql.at(i - 1)) || sql.at(i - 1) == QLatin1Char(':'));
        if (c == QLatin1Char(':') && !afterName && i + 1 < n && isNameStart(sql.at(i + 1))) {
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            // A repeated name is added again, which keeps one entry for each mark written here:
            // ":X + :X" becomes "? + ?" with X twice.
            r.names << sql.mid(i + 1, j - i - 1);
            r.text += QLatin1Char('?');
            i = j;
            continue;
        }
        r.text += c;
        ++i;
    }
    return r;
}

QStringList paramNames(const QString& sql)
{
    QStringList names;
    for (const QString& name : toPositional(sql).names) {
        bool seen = false;
        for (const QString& n : names)
            seen = seen || n.compare(name, Qt::CaseInsensitive) == 0;
        // The first spelling wins: ":Id" followed by ":ID" gives Id alone.
        if (!seen)
            names << name;
    }
    return names;
}

QVariant paramValue(const QVariantMap& params, const QString& name)
{
    // The map's own lookup minds letter case, so the keys are walked; of two keys differing only
    // in case, the first in key order is taken.
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QVariant();
}

int rowsAffected(QSqlQuery& q, const QString& sql)
{
    // Definition statements change no rows; asking the Firebird driver about them only draws a warning.
    static const QRegularExpression definition(QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE|DECLARE|GRANT|REVOKE|"
                                                              "COMMENT|SET|EXECUTE\\s+BLOCK)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (q.driver() && q.driver()->dbmsType() == QSqlDriver::Interbase && definition.match(sql).hasMatch())
        return -1;
    return q.numRowsAffected();
}

QString quotedIdentifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace db

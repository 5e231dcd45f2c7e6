#pragma once

#include <QStringList>
#include <QVariantMap>

class QSqlQuery;

namespace db {

// A statement whose ":NAME" parameters were turned into positional "?" marks, with the names in order.
struct PositionalSql
{
    QString text;
    QStringList names;
};

// Finds ":NAME" parameters outside quotes and comments (a name starts with a letter or "_").
PositionalSql toPositional(const QString& sql);
// The distinct parameter names of a statement, in order of first use.
QStringList paramNames(const QString& sql);
// The value for `name` in `params`, the name matched without regard to letter case; null when missing.
QVariant paramValue(const QVariantMap& params, const QString& name);

// When text[pos] opens a quoted text, a quoted name or a comment, the position just after its end
// (the text's length when it is not closed); otherwise -1.
int skipQuoteOrComment(const QString& text, int pos);

// `name` as a quoted name of the engine ("a""b" for a"b), as the engine stores it: letter case kept.
QString quotedIdentifier(const QString& name);

// The rows a finished statement changed; -1 when the driver cannot tell (Firebird definition statements).
int rowsAffected(QSqlQuery& q, const QString& sql);

} // namespace db

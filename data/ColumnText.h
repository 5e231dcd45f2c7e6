#pragma once

#include <QHash>
#include <QString>

namespace db {
class Query;
}

namespace vz {

// The first character of `text` the database's code page (WIN1254) cannot hold, as it is shown (an
// emoji's two code units together); empty when every character fits.
QString CharacterOutsideCodePage(const QString& text);

// Why `text` cannot be stored in the text column shown as `caption`, in Turkish for the user; empty
// when it can. The suite's databases keep text in the Turkish Windows code page, so a character
// outside it cannot be stored; `maxLength` is the column's declared length (0: none known). A secret
// (a password) is never quoted back, not even one character of it.
QString ColumnTextProblem(const QString& caption, const QString& text, int maxLength, bool secret = false);
// Raises vz::Error with ColumnTextProblem's text when there is one. A text is never cut to fit: the
// user decides what a too-long name becomes.
void CheckColumnText(const QString& caption, const QString& text, int maxLength, bool secret = false);

// The declared length in characters of every text column of an opened statement, by upper-case column
// name, as the database declares it (the statement need not give a row). A column the database cannot
// trace to a table column (an expression) has none.
QHash<QString, int> TextColumnLengths(const db::Query& query);

} // namespace vz

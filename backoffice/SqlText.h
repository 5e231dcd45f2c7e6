#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Guards for every value the own back office pastes into SQL text.
namespace vz::sqltext {

// A string literal: single quotes, embedded quotes doubled (the shared helper).
QString quoted(const QString& value);

// A database or table name taken from the settings or the database: only [A-Za-z0-9_], not
// empty. Raises vz::Error otherwise.
QString checkedIdentifier(const QString& name);

// A table name that may be a connection's temporary table: up to two leading '#', then a checked
// identifier. Raises vz::Error otherwise.
QString checkedTableName(const QString& name);

// A list of record ids as the campaign tables keep them: digits separated by single commas, nothing
// else. Raises vz::Error otherwise.
QString checkedIdList(const QString& ids);

// A comma-separated list of integer keys (blanks around each allowed), answered as given.
// Raises vz::Error when any entry is not an integer.
QString checkedKeyList(const QString& keys);

// One integer key given as text, answered without surrounding blanks; raises vz::Error otherwise.
QString checkedKey(const QString& key);

// Integer keys in order, each once.
QList<qint32> distinctKeys(QList<qint32> ids);

// Integer keys in order, each once, as comma lists for "IN (...)" of at most 1,000 keys each: the
// engine takes at most 1,500 values in one IN list.
QStringList keyLists(const QList<qint32>& ids);

} // namespace vz::sqltext

#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What the database benchmarks share: fresh database files, the catalogue's statements as a
// script, and the engine's own isql running such a script for comparison.
namespace bench {

extern const char kUser[];
extern const char kPassword[];

// A new empty database file (page size 4096, WIN1254); false after printing the error.
bool createDatabase(const QString& path, bool forcedWrites);

// The statements a catalogue build runs on a new database: the tables, optionally the views and
// the indexes, then a generator and an insert trigger per table.
QStringList catalogueStatements(bool withViewsAndIndexes);

// Milliseconds of isql-fb running `statements` from a script file on a new database, or -1.
// With autoDdl every statement commits on its own (isql's default); without it one commit at the end.
double runIsql(
    const QString& path, const QString& scriptPath, const QStringList& statements, bool forcedWrites, bool autoDdl);

double median(std::vector<double> values);

} // namespace bench

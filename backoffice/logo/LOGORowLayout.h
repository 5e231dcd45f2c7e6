#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Rows the module writes into the ERP's document tables, as data: one table per row kind, walked
// by one builder. Each group names one or more columns and their values; a group marked extended
// is written only on the newer table layout. The builder checks every layout once: as many values
// as columns, no column twice.
namespace vz::logo {

// A group of columns with their values, as the row lists give them.
//  Columns: names separated by ','. Values: one value for every column, or one value per column
//  separated by '|'. A value may hold {NAME} placeholders filled per posting (TRowValues).
struct TColumnGroup
{
    const char* Columns;
    const char* Values;
    bool Extended = false;
};

// One column of a built layout.
struct TRowColumn
{
    QString Name;
    QString Value;
    bool Extended = false;
};

// A built and checked layout: its columns in the order they are written.
struct TRowLayout
{
    QString Name; // for error texts, e.g. "INVOICE"
    QVector<TRowColumn> Columns;

    int indexOf(const QString& column) const;
    // A copy without the named columns (a derived row kind).
    TRowLayout without(const QStringList& columns) const;
    // A copy where the named columns take other values (placeholders allowed); every name must exist.
    TRowLayout withValues(const QHash<QString, QString>& values) const;
};

// Builds a layout from its groups and checks it; raises vz::Error on a fault of the table itself
// (a group whose values do not match its columns, a column twice).
TRowLayout buildRowLayout(const QString& name, const TColumnGroup* groups, int count);
template <int N> TRowLayout buildRowLayout(const QString& name, const TColumnGroup (&groups)[N])
{
    return buildRowLayout(name, groups, N);
}

// Placeholder values of one row; a placeholder the row needs and the map lacks raises vz::Error.
using TRowValues = QHash<QString, QString>;

// Raises vz::Error when a column appears twice or a column has no value.
void checkRowLayout(const TRowLayout& layout);

// "INSERT INTO <table> (<columns>) VALUES (<values>)". With `compact` (the older, smaller ERP
// layout) the extended columns are left out and LOGICALREF = @LR comes first.
QString insertSQL(const TRowLayout& layout, const QString& table, bool compact, const TRowValues& values = {});

// The columns as they would be written (for tests and checks).
QStringList rowColumns(const TRowLayout& layout, bool compact);

} // namespace vz::logo

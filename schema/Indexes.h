#pragma once

#include <QString>

namespace schema {

// One secondary index: its name, its table and its columns, comma-separated without blanks in key order.
struct IndexEntry
{
    const char* name;
    const char* table;
    const char* fields;
};

constexpr int kIndexCount = 325;
constexpr int kDropIndexCount = 506;

// The indexes a build creates, in creation order (IndexList.cpp); part of the database format.
extern const IndexEntry kIndexList[kIndexCount];
// The names a build drops before it creates anything: the created ones, their older long names, retired indexes.
extern const IndexEntry kDropList[kDropIndexCount];

// "SELECT COUNT(*) ..." that tells whether an index of that name exists; the name goes in as a quoted literal.
QString indexLookupSql(const QString& ixName);
// "Create Index <ix> ON <table>(<fields>)".
QString createIndexSql(const QString& ixName, const QString& tblName, const QString& fld);

} // namespace schema

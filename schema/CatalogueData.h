#pragma once

namespace schema {

// Type words of the catalogue's column notation.
enum class ColumnType : unsigned char
{
    AutoInc, // the table's key, filled by its generator and insert trigger
    Integer,
    Float, // four decimals
    Float2, // two decimals
    String, // Unicode text of `size` characters
    Timestamp,
    Memo, // Unicode text blob
    AnsiMemo, // 8-bit text blob, created like Memo
    Blob, // binary
};

struct ColumnDef
{
    const char* name;
    ColumnType type;
    unsigned short size; // characters, for String only
};

struct TableDef
{
    const char* key; // names the table in progress texts and its generator
    const char* createdName; // name the table is created under; nullptr for the branch table (a property)
    int firstColumn; // index into kCatalogueColumns
    int columnCount;
};

constexpr int kCatalogueTableCount = 361;
constexpr int kCatalogueColumnCount = 5786;

// Every table of the small edition's database in the fixed order of every walk.
extern const TableDef kCatalogueTables[kCatalogueTableCount];
extern const ColumnDef kCatalogueColumns[kCatalogueColumnCount];

} // namespace schema

#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <QVector>

#include <memory>
#include <optional>

#include "data/db/Query.h"

namespace db {
class PreparedStatement;
} // namespace db

namespace vz {

class TvzUniversalDataMod;

// How a column's parameter is typed: W Unicode text, S 8-bit text, I integer, N decimal, T timestamp,
// M memo, B blob.
enum class TUpsertType
{
    W,
    S,
    I,
    N,
    T,
    M,
    B
};

struct TUpsertColumn
{
    const char* Name;
    TUpsertType Type;
};

// One master-data table as the copy writes it: every column but ID, in the order of the statements.
struct TUpsertTable
{
    const char* Name;
    const TUpsertColumn* Columns;
    int Count;
};

// The per-row writer of one master-data table: the target rows with the source row's key are
// updated, otherwise the row is inserted. Module is the target, Source stands on the row to copy,
// Query receives the statement; with Execute the statement runs on Query (autocommitted).
using TUpsertProc
    = void (*)(TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute);

void UpsertBankalar(
    TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute);
void UpsertBayrakKodlari(
    TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute);
void UpsertBirimlerEx(
    TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute);
void UpsertBirimMuadilKod(
    TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute);
void UpsertCari(
    TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute);
void UpsertDepolar(
    TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute);
void UpsertDovizler(
    TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute);
void UpsertKasalar(
    TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute);
void UpsertPersonel(
    TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute);
void UpsertStoklar(
    TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query, const QString& KeyField, bool Execute);

// The table a procedure writes; nullptr for any other function.
const TUpsertTable* UpsertTableOf(TUpsertProc Proc);
const TUpsertTable* UpsertTableNamed(const QString& Name);

// The one row algorithm the ten procedures share.
void UpsertRow(const TUpsertTable& Table, TvzUniversalDataMod* Module, db::Query& Source, db::Query& Query,
    const QString& KeyField, bool Execute);

// The stored bytes of a blob column of the current source row; empty when the column is missing,
// NULL or empty.
void BlobFieldToString(const db::Query& Source, const QString& FieldName, QByteArray& Bytes);

// ---- Statement texts ----

// "KEY = '<value>'" with quotes doubled; a NULL key is matched as NULL ("KEY IS NULL"): an
// empty literal would match nothing on an integer key and fail on Firebird.
QString UpsertKeyCondition(const QString& KeyField, const QVariant& Key);
// UPDATE of every listed column from its parameter, one assignment per line.
QString UpsertUpdateSQL(const TUpsertTable& Table, const QString& Condition);
// INSERT ... SELECT of the parameters; on Firebird (driver "FB" or "IB") a third line "FROM RDB$DATABASE".
QString UpsertInsertSQL(const TUpsertTable& Table, const QString& DriverName);
// The value bound for a column from the current source row: memo columns as text, blobs as their
// bytes (NULL when empty), the others converted to the column's type; a typed NULL when the source
// has no such column.
QVariant UpsertValue(const TUpsertColumn& Column, const db::Query& Source);
QVariant UpsertFieldValue(const TUpsertColumn& Column, const std::optional<db::Field>& Field);

// The copier's writer of one table: the same statements as UpsertRow, but prepared once per
// transaction, the existing keys counted once at the start, and the rows committed in chunks of
// `ChunkSize` instead of one by one. Finish commits the rest; after a failed Write, Finish still
// keeps the rows written before it.
class TUpsertWriter
{
public:
    TUpsertWriter(TvzUniversalDataMod& Module, const TUpsertTable& Table, const QString& KeyField);
    ~TUpsertWriter();
    TUpsertWriter(const TUpsertWriter&) = delete;
    TUpsertWriter& operator=(const TUpsertWriter&) = delete;

    void Write(const db::Query& Source);
    void Finish();

    static constexpr int ChunkSize = 5000;

private:
    void begin();
    static QString keyText(const QVariant& key);

    TvzUniversalDataMod& m_module;
    const TUpsertTable& m_table;
    QString m_keyField;
    QHash<QString, int> m_counts; // rows of the target per key text
    int m_nullCount = 0;
    int m_pending = 0;
    const db::Query* m_source = nullptr;
    QVector<int> m_sourceIndex; // source column of each table column, -1 when missing
    std::unique_ptr<db::PreparedStatement> m_insert;
    std::unique_ptr<db::PreparedStatement> m_update;
    std::unique_ptr<db::PreparedStatement> m_updateNull;
};

} // namespace vz

#pragma once

#include "data/RecordLayout.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <optional>

class QIODevice;

namespace db {
class Query;
}

// Records of the terminal exchange: the master data a back office hands to hand-held terminals and
// branch tills, and the records terminals send back (counts, requests, visits, positions, logs,
// vehicle loads, day ends, orders, new cards and prices). Each record is one table of named fields
// (the column of the same name fills it); one encoder and one decoder walk the tables. Bytes no
// field names stay as they are: zero in a new record, copied in a received one.
namespace vz::stream {

enum class ColumnKind
{
    I32,
    F64,
    Date, // f64 days since 30 December 1899
    Text256,
    Text65,
    F32,
    U8
};

constexpr int columnWidth(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::I32:
    case ColumnKind::F32:
        return 4;
    case ColumnKind::F64:
    case ColumnKind::Date:
        return 8;
    case ColumnKind::Text256:
        return kText256Units * 2;
    case ColumnKind::Text65:
        return kText65Units * 2;
    case ColumnKind::U8:
        return 1;
    }
    return 0;
}

constexpr int columnAlignment(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::F64:
    case ColumnKind::Date:
        return 8;
    case ColumnKind::I32:
    case ColumnKind::F32:
        return 4;
    case ColumnKind::Text256:
    case ColumnKind::Text65:
        return 2;
    case ColumnKind::U8:
        return 1;
    }
    return 1;
}

struct ColumnField
{
    int offset;
    ColumnKind kind;
    const char* name;
};

struct RecordDef
{
    const char* name;
    int size;
    const ColumnField* fields;
    std::size_t count;

    const ColumnField* begin() const { return fields; }
    const ColumnField* end() const { return fields + count; }
    // The field of that name; raises vz::Error when the record has none (a fault of the caller).
    const ColumnField& field(const char* column) const;
};

// Fields ascending, never overlapping, inside the record, numbers naturally aligned, texts on even offsets.
template <std::size_t N> constexpr bool columnsFit(const ColumnField (&fields)[N], int size)
{
    int end = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const ColumnField& f = fields[i];
        if (f.offset < end)
            return false;
        if (f.offset % columnAlignment(f.kind) != 0)
            return false;
        end = f.offset + columnWidth(f.kind);
    }
    return end <= size;
}

// One record's bytes with access to its fields by name.
// The largest magnitude a number received from a terminal may have. The widest numeric columns the
// records go into are NUMERIC(18,4), which hold 14 digits before the point on both engines; no shop
// counts, prices or sums anything near it, and a longer literal stops the reader in the engine.
constexpr double kLargestRecordNumber = 1e14;

class TRecord
{
public:
    explicit TRecord(const RecordDef& def);
    // A received record: `data` holds def.size bytes.
    TRecord(const RecordDef& def, const char* data);

    const RecordDef& def() const { return *m_def; }
    const QByteArray& bytes() const { return m_bytes; }
    static int size(const RecordDef& def) { return def.size; }

    qint32 i32(const char* name) const;
    double f64(const char* name) const; // F64, Date and F32 fields
    // A number received from a terminal on its way into SQL or a file: refused with a Turkish message
    // naming the record and the field when it is no number, and also the value when it is not below
    // kLargestRecordNumber.
    double checkedF64(const char* name) const;
    QDateTime date(const char* name) const; // invalid for a day count that is no moment
    QString text(const char* name) const;

    void setI32(const char* name, qint32 value);
    void setF64(const char* name, double value);
    void setDate(const char* name, const QDateTime& value);
    // Up to 64 (text65) or 255 (text256) code units kept whole, a longer text cut there.
    void setText(const char* name, const QString& value);
    // A column value by the field's kind: a null gives 0 or the empty text, a date-time its day count.
    void setValue(const ColumnField& field, const QVariant& value);

private:
    const RecordDef* m_def;
    QByteArray m_bytes;
};

template <const RecordDef& D> class TFixedRecord : public TRecord
{
public:
    static constexpr const RecordDef& Def = D;
    TFixedRecord()
        : TRecord(D)
    {
    }
    explicit TFixedRecord(const char* data)
        : TRecord(D, data)
    {
    }
};

// ---- master data (written by the back offices) ----
extern const RecordDef kCariSube;
extern const RecordDef kBayrakKod;
extern const RecordDef kBirim;
extern const RecordDef kCari;
extern const RecordDef kDepo;
extern const RecordDef kBanka;
extern const RecordDef kStok;
extern const RecordDef kPersonel;
extern const RecordDef kUrunKisitlama;
extern const RecordDef kVisaKart;
using TCariSubeRecord = TFixedRecord<kCariSube>;
using TBayrakKodRecord = TFixedRecord<kBayrakKod>;
using TBirimRecord = TFixedRecord<kBirim>;
using TCariRecord = TFixedRecord<kCari>;
using TDepoRecord = TFixedRecord<kDepo>;
using TBankaRecord = TFixedRecord<kBanka>;
using TStokRecord = TFixedRecord<kStok>;
using TPersonelRecord = TFixedRecord<kPersonel>;
using TUrunKisitlamaRecord = TFixedRecord<kUrunKisitlama>;
using TVisaKartRecord = TFixedRecord<kVisaKart>; // only the name ("ADI") is set

// ---- records terminals send ----
extern const RecordDef kSayim;
extern const RecordDef kTalepBaslik;
extern const RecordDef kTalepDetay;
extern const RecordDef kZiyaret;
extern const RecordDef kGPSData;
extern const RecordDef kLOG;
extern const RecordDef kAracYuklemeBaslik;
extern const RecordDef kAracYuklemeDetay;
extern const RecordDef kGunSonu;
extern const RecordDef kMendilSiparis;
using TSayimRecord = TFixedRecord<kSayim>; // STOKKODU, MIKTAR
using TTalepBaslikRecord = TFixedRecord<kTalepBaslik>;
using TTalepDetayRecord = TFixedRecord<kTalepDetay>;
using TZiyaretRecord = TFixedRecord<kZiyaret>;
using TGPSDataRecord = TFixedRecord<kGPSData>;
using TLOGRecord = TFixedRecord<kLOG>;
using TAracYuklemeBaslikRecord = TFixedRecord<kAracYuklemeBaslik>;
using TAracYuklemeDetayRecord = TFixedRecord<kAracYuklemeDetay>;
using TGunSonuRecord = TFixedRecord<kGunSonu>; // BELGETIPI, CARIID, TUTAR, TARIH
using TMendilSiparisRecord = TFixedRecord<kMendilSiparis>; // SIPARISDIZINI: the order folder

// ---- records only the own back office writes ----
extern const RecordDef kStokHareketTanim;
extern const RecordDef kMuadilKod;
extern const RecordDef kKod;
extern const RecordDef kDoviz;
extern const RecordDef kKasa;
extern const RecordDef kEnvanter;
extern const RecordDef kBorcVadesi;
extern const RecordDef kEkstre;
extern const RecordDef kDetayEkstre;
extern const RecordDef kFaturaDetay;
extern const RecordDef kVadesiGecenFatura;
extern const RecordDef kStokSatisFiyati;
using TStokHareketTanimRecord = TFixedRecord<kStokHareketTanim>;
using TMuadilKodRecord = TFixedRecord<kMuadilKod>;
using TKodRecord = TFixedRecord<kKod>;
using TDovizRecord = TFixedRecord<kDoviz>;
using TKasaRecord = TFixedRecord<kKasa>;
using TEnvanterRecord = TFixedRecord<kEnvanter>;
using TBorcVadesiRecord = TFixedRecord<kBorcVadesi>;
using TEkstreRecord = TFixedRecord<kEkstre>;
using TDetayEkstreRecord = TFixedRecord<kDetayEkstre>;
using TFaturaDetayRecord = TFixedRecord<kFaturaDetay>;
using TVadesiGecenFaturaRecord = TFixedRecord<kVadesiGecenFatura>;
using TStokSatisFiyatiRecord = TFixedRecord<kStokSatisFiyati>;

// ---- requests from terminals and branch tills ----
extern const RecordDef kYeniCari;
extern const RecordDef kYeniStok;
extern const RecordDef kYeniStokLocal;
extern const RecordDef kStokFiyat;
extern const RecordDef kSatisMiktar;
using TYeniCariRecord = TFixedRecord<kYeniCari>;
using TYeniStokRecord = TFixedRecord<kYeniStok>; // GRUP and ALTGRUP: item group and sub-group
using TYeniStokLocalRecord = TFixedRecord<kYeniStokLocal>;
using TStokFiyatRecord = TFixedRecord<kStokFiyat>;
using TSatisMiktarRecord = TFixedRecord<kSatisMiktar>;

// ---- filling a record from the current row of a query ----

// The columns of the current row, by name; nullopt when the row has no such column.
class TColumnSource
{
public:
    virtual ~TColumnSource() = default;
    virtual std::optional<QVariant> column(const QString& name) const = 0;
};

class TQueryColumns : public TColumnSource
{
public:
    explicit TQueryColumns(const db::Query& query)
        : m_query(query)
    {
    }
    std::optional<QVariant> column(const QString& name) const override;

private:
    const db::Query& m_query;
};

// Every field from the column of the same name. A column the row lacks raises the field-not-found
// error; the fields before it are already set.
void FillRecord(const TColumnSource& Q, TRecord& R);
// The error a missing column raises.
[[noreturn]] void columnNotFound(const QString& name);

void ReadCariSubeRecord(const TColumnSource& Q, TCariSubeRecord& R);
void ReadBankaRecord(const TColumnSource& Q, TBankaRecord& R);
void ReadBayrakKodRecord(const TColumnSource& Q, TBayrakKodRecord& R);
void ReadStokBirimRecord(const TColumnSource& Q, TBirimRecord& R);
void ReadCariRecord(const TColumnSource& Q, TCariRecord& R);
void ReadDepoRecord(const TColumnSource& Q, TDepoRecord& R);
// EARSIVBELGEBASLIK and EARSIVFATURANO are optional: without their columns they repeat
// BELGEBASLIK and FATURANO.
void ReadPersonelRecord(const TColumnSource& Q, TPersonelRecord& R);
void ReadStokRecord(const TColumnSource& Q, TStokRecord& R);

// ---- napkin orders ----

// The lines that declare the order's table variable "@Mendil" (SQL Server).
QStringList MendilSiparisDeclareSQL();
// Appends the INSERT of the order into `table` to `list`: every field but the order folder, texts
// quoted, dates as ISO literals, the quantities and prices with four decimals (a number that is not
// finite raises vz::Error).
void MendilSiparisInsertSQL(const QString& table, QStringList& list, const TMendilSiparisRecord& R);
// The order as one row of literals for Firebird, whose queries know no table variables.
QString MendilSiparisSelectFirebird(const TMendilSiparisRecord& R);

// ---- streams ----

// Appends `bytes` at the stream's position; raises vz::Error when the device takes fewer, so a
// stream cut half way is never handed on as complete.
void WriteToStream(QIODevice& S, const QByteArray& bytes);
// The bytes from the stream's position to its end (from its start with `fromStart`); raises
// vz::Error when the device fails while being read.
QByteArray ReadFromStream(QIODevice& S, bool fromStart = false);
// Sets the stream back to its start.
void RewindStream(QIODevice& S);
// Empties an answer stream and leaves it at its start.
void EmptyStream(QIODevice& S);

} // namespace vz::stream

#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstddef>
#include <cstdint>

// Fixed-size little-endian records of the document and terminal streams. Each record type has a
// layout table (offset, kind, member) that one encoder and one decoder walk, so a
// record's bytes are described once. The tables are checked at compile time.
namespace vz::stream {

enum class FieldKind
{
    I32,
    F64,
    Text256,
    Text65,
    F32, // 4-byte float
    U8 // one byte, a flag
};

// UTF-16 slot sizes in code units.
constexpr int kText256Units = 256;
constexpr int kText65Units = 65;

constexpr int fieldWidth(FieldKind kind)
{
    switch (kind) {
    case FieldKind::I32:
        return 4;
    case FieldKind::F64:
        return 8;
    case FieldKind::Text256:
        return kText256Units * 2;
    case FieldKind::Text65:
        return kText65Units * 2;
    case FieldKind::F32:
        return 4;
    case FieldKind::U8:
        return 1;
    }
    return 0;
}

template <class R> struct FieldSpec
{
    int offset;
    FieldKind kind;
    qint32 R::*i32 = nullptr;
    double R::*f64 = nullptr;
    QString R::*text = nullptr;
};

template <class R> constexpr FieldSpec<R> field(int offset, qint32 R::*member)
{
    return FieldSpec<R> { offset, FieldKind::I32, member, nullptr, nullptr };
}

template <class R> constexpr FieldSpec<R> field(int offset, double R::*member)
{
    return FieldSpec<R> { offset, FieldKind::F64, nullptr, member, nullptr };
}

template <class R> constexpr FieldSpec<R> text256(int offset, QString R::*member)
{
    return FieldSpec<R> { offset, FieldKind::Text256, nullptr, nullptr, member };
}

template <class R> constexpr FieldSpec<R> text65(int offset, QString R::*member)
{
    return FieldSpec<R> { offset, FieldKind::Text65, nullptr, nullptr, member };
}

// Fields ascending, never overlapping, inside the record, numbers naturally aligned.
template <class R, std::size_t N> constexpr bool layoutFits(const FieldSpec<R> (&fields)[N], int size)
{
    int end = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const FieldSpec<R>& f = fields[i];
        if (f.offset < end)
            return false;
        if ((f.kind == FieldKind::I32 && f.offset % 4 != 0) || (f.kind == FieldKind::F64 && f.offset % 8 != 0))
            return false;
        if ((f.kind == FieldKind::Text256 || f.kind == FieldKind::Text65) && f.offset % 2 != 0)
            return false;
        end = f.offset + fieldWidth(f.kind);
    }
    return end <= size;
}

template <class R, std::size_t N> constexpr int offsetOf(const FieldSpec<R> (&fields)[N], std::size_t index)
{
    return index < N ? fields[index].offset : -1;
}

// How a writer fills a text slot: the shared fixed-field converters (at most 254 units in
// text256, 63 in text65), or the sender's rule, which keeps up to 255 units in a text256 slot.
// The terminal exchange keeps a text that fills its slot but for the closing zero whole (64 units in
// text65, 255 in text256) and cuts a longer one there. Every way the text is followed by a zero unit.
enum class TextRule
{
    Converter,
    Sender,
    Whole
};

void writeText(char* slot, int units, const QString& text, TextRule rule);
QString readText(const char* slot, int units);

inline void writeI32(char* at, qint32 value)
{
    qToLittleEndian<qint32>(value, at);
}
inline qint32 readI32(const char* at)
{
    return qFromLittleEndian<qint32>(at);
}
void writeF64(char* at, double value);
double readF64(const char* at);
void writeF32(char* at, float value);
float readF32(const char* at);

template <class R> struct RecordLayout; // specialised per record: Size and Fields

template <class R> QByteArray encodeRecord(const R& record, TextRule rule = TextRule::Converter)
{
    QByteArray bytes(RecordLayout<R>::Size, '\0');
    char* base = bytes.data();
    for (const FieldSpec<R>& f : RecordLayout<R>::Fields) {
        switch (f.kind) {
        case FieldKind::I32:
            writeI32(base + f.offset, record.*(f.i32));
            break;
        case FieldKind::F64:
            writeF64(base + f.offset, record.*(f.f64));
            break;
        case FieldKind::Text256:
            writeText(base + f.offset, kText256Units, record.*(f.text), rule);
            break;
        case FieldKind::Text65:
            writeText(base + f.offset, kText65Units, record.*(f.text), rule);
            break;
        case FieldKind::F32:
        case FieldKind::U8:
            break; // only in the named layouts of the terminal exchange
        }
    }
    return bytes;
}

// The caller guarantees RecordLayout<R>::Size readable bytes at `data`.
template <class R> R decodeRecord(const char* data)
{
    R record {};
    for (const FieldSpec<R>& f : RecordLayout<R>::Fields) {
        switch (f.kind) {
        case FieldKind::I32:
            record.*(f.i32) = readI32(data + f.offset);
            break;
        case FieldKind::F64:
            record.*(f.f64) = readF64(data + f.offset);
            break;
        case FieldKind::Text256:
            record.*(f.text) = readText(data + f.offset, kText256Units);
            break;
        case FieldKind::Text65:
            record.*(f.text) = readText(data + f.offset, kText65Units);
            break;
        case FieldKind::F32:
        case FieldKind::U8:
            break;
        }
    }
    return record;
}

// Reads records one after another from a byte array; never reads past its end.
class RecordReader
{
public:
    explicit RecordReader(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }

    qsizetype remaining() const { return m_bytes.size() - m_pos; }

    template <class R> bool canRead() const { return remaining() >= RecordLayout<R>::Size; }

    template <class R> bool read(R& record)
    {
        if (!canRead<R>())
            return false;
        record = decodeRecord<R>(m_bytes.constData() + m_pos);
        m_pos += RecordLayout<R>::Size;
        return true;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

} // namespace vz::stream

#include "backoffice/DocumentStreams.h"

#include "data/Helpers.h"

#include <algorithm>
#include <cstring>

namespace vz::stream {

void writeText(char* slot, int units, const QString& text, TextRule rule)
{
    if (units == kText65Units) {
        vz::text65 field;
        StrToShortWideArray(text, field);
        std::memcpy(slot, field.bytes, sizeof field.bytes);
        return;
    }
    vz::text256 field;
    if (rule == TextRule::Converter) {
        StrToWideArray(text, field);
    } else {
        std::memset(field.bytes, 0, sizeof field.bytes);
        int count = std::min<int>(text.size(), kText256Units - 1);
        // Never keep half of a surrogate pair.
        if (count < text.size() && count > 0 && text.at(count - 1).isHighSurrogate())
            --count;
        for (int i = 0; i < count; ++i)
            qToLittleEndian<quint16>(text.at(i).unicode(), field.bytes + i * 2);
    }
    std::memcpy(slot, field.bytes, sizeof field.bytes);
}

QString readText(const char* slot, int units)
{
    QString text;
    for (int i = 0; i < units; ++i) {
        const quint16 unit = qFromLittleEndian<quint16>(slot + i * 2);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

void writeF64(char* at, double value)
{
    quint64 bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint64>(bits, at);
}

double readF64(const char* at)
{
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray writeFaturaStream(const FaturaStream& doc, TextRule rule)
{
    QByteArray bytes = encodeRecord(doc.Baslik, rule);
    for (const TFaturaHareket& line : doc.Hareketler)
        bytes += encodeRecord(line, rule);
    return bytes;
}

std::optional<FaturaStream> readFaturaStream(const QByteArray& bytes)
{
    FaturaStream doc;
    RecordReader reader(bytes);
    if (!reader.read(doc.Baslik))
        return std::nullopt;
    TFaturaHareket line;
    while (reader.read(line))
        doc.Hareketler.append(line);
    return doc;
}

QByteArray writeCariGirisStream(const CariGirisStream& collection, TextRule rule)
{
    TCariGirisBaslik header = collection.Baslik;
    header.HAREKETSAYISI = static_cast<qint32>(collection.Detaylar.size());
    QByteArray bytes = encodeRecord(header, rule);
    for (const TCariGirisDetay& detail : collection.Detaylar)
        bytes += encodeRecord(detail, rule);
    for (const TCekGiris& cheque : collection.Cekler)
        bytes += encodeRecord(cheque, rule);
    for (const TSenetGiris& bill : collection.Senetler)
        bytes += encodeRecord(bill, rule);
    for (const TVisaGiris& card : collection.Visalar)
        bytes += encodeRecord(card, rule);
    return bytes;
}

namespace {
template <class R>
void readGroup(RecordReader& reader, const QVector<TCariGirisDetay>& details, qint32 kind, QVector<R>& into)
{
    for (const TCariGirisDetay& detail : details) {
        if (detail.ISLEM != kind)
            continue;
        R record;
        if (!reader.read(record))
            return;
        into.append(record);
    }
}
} // namespace

std::optional<CariGirisStream> readCariGirisStream(const QByteArray& bytes)
{
    CariGirisStream collection;
    RecordReader reader(bytes);
    if (!reader.read(collection.Baslik))
        return std::nullopt;
    TCariGirisDetay detail;
    for (qint32 i = 0; i < collection.Baslik.HAREKETSAYISI && reader.read(detail); ++i)
        collection.Detaylar.append(detail);
    readGroup(reader, collection.Detaylar, islemCek, collection.Cekler);
    readGroup(reader, collection.Detaylar, islemSenet, collection.Senetler);
    readGroup(reader, collection.Detaylar, islemKart, collection.Visalar);
    return collection;
}

QByteArray writeDepoHareketStream(const DepoHareketStream& movement, TextRule rule)
{
    QByteArray bytes = encodeRecord(movement.Baslik, rule);
    for (const TDepoHareketSatir& line : movement.Satirlar)
        bytes += encodeRecord(line, rule);
    return bytes;
}

std::optional<DepoHareketStream> readDepoHareketStream(const QByteArray& bytes)
{
    DepoHareketStream movement;
    RecordReader reader(bytes);
    if (!reader.read(movement.Baslik))
        return std::nullopt;
    TDepoHareketSatir line;
    while (reader.read(line))
        movement.Satirlar.append(line);
    return movement;
}

} // namespace vz::stream

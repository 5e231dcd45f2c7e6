#include "backoffice/DocumentStreams.h"

namespace vz::stream {

namespace {

// A header record followed by one record per line: the shape of the document and depot streams.
template <typename Header, typename Line>
QByteArray writeHeaderAndLines(const Header& header, const QVector<Line>& lines, TextRule rule)
{
    QByteArray bytes = encodeRecord(header, rule);
    for (const Line& line : lines)
        bytes += encodeRecord(line, rule);
    return bytes;
}

// False when not even the header is whole; lines are read while a whole record remains.
template <typename Header, typename Line>
bool readHeaderAndLines(const QByteArray& bytes, Header& header, QVector<Line>& lines)
{
    RecordReader reader(bytes);
    if (!reader.read(header))
        return false;
    Line line;
    while (reader.read(line))
        lines.append(line);
    return true;
}

} // namespace

QByteArray writeFaturaStream(const FaturaStream& doc, TextRule rule)
{
    return writeHeaderAndLines(doc.Baslik, doc.Hareketler, rule);
}

std::optional<FaturaStream> readFaturaStream(const QByteArray& bytes)
{
    FaturaStream doc;
    if (!readHeaderAndLines(bytes, doc.Baslik, doc.Hareketler))
        return std::nullopt;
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
// False when the stream ends before the group does.
template <class R>
bool readGroup(RecordReader& reader, const QVector<TCariGirisDetay>& details, qint32 kind, QVector<R>& into)
{
    for (const TCariGirisDetay& detail : details) {
        if (detail.ISLEM != kind)
            continue;
        R record;
        if (!reader.read(record))
            return false;
        into.append(record);
    }
    return true;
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
    // Behind a cut group the bytes belong to its missing records: a later group read from
    // them would make, say, a card out of a cheque. Such groups stay empty.
    readGroup(reader, collection.Detaylar, islemCek, collection.Cekler)
        && readGroup(reader, collection.Detaylar, islemSenet, collection.Senetler)
        && readGroup(reader, collection.Detaylar, islemKart, collection.Visalar);
    return collection;
}

QByteArray writeDepoHareketStream(const DepoHareketStream& movement, TextRule rule)
{
    return writeHeaderAndLines(movement.Baslik, movement.Satirlar, rule);
}

std::optional<DepoHareketStream> readDepoHareketStream(const QByteArray& bytes)
{
    DepoHareketStream movement;
    if (!readHeaderAndLines(bytes, movement.Baslik, movement.Satirlar))
        return std::nullopt;
    return movement;
}

} // namespace vz::stream

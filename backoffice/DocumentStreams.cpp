#include "backoffice/DocumentStreams.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <cstring>

namespace vz::stream {

void writeText(char* slot, int units, const QString& text, TextRule rule)
{
    std::memset(slot, 0, static_cast<std::size_t>(units) * 2);
    QString stored = text;
    if (rule == TextRule::Sender && units == kText256Units) {
        stored.truncate(units - 1);
    } else if (stored.size() > units - 2) {
        return; // too long for the converters: the slot stays zero
    }
    for (qsizetype i = 0; i < stored.size(); ++i)
        qToLittleEndian<quint16>(stored.at(i).unicode(), slot + i * 2);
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

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;
} // namespace

double dateTimeToDays(const QDateTime& value)
{
    if (!value.isValid())
        return 0;
    const double days = static_cast<double>(kDayZero.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / kMsecsPerDay;
    // Before day zero the fraction still counts forward from midnight of that day.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime daysToDateTime(double days)
{
    if (!std::isfinite(days))
        return QDateTime();
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    qint64 msecs = std::llround(fraction * kMsecsPerDay);
    qint64 dayNumber = static_cast<qint64>(whole);
    if (msecs >= static_cast<qint64>(kMsecsPerDay)) {
        msecs -= static_cast<qint64>(kMsecsPerDay);
        dayNumber += days >= 0 ? 1 : -1;
    }
    return QDateTime(kDayZero.addDays(dayNumber), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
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

/*
 * Writes and reads single slots of fixed-size records as little-endian bytes, whatever the host's
 * byte order. Text goes through writeText, whose rule picks a shared converter or writeUnits, and
 * readText stops at the first zero unit or the slot's end. Floating-point values travel as their
 * bit patterns in an integer of the same size.
 */
#include "data/RecordLayout.h"

#include "data/Helpers.h"

#include <algorithm>
#include <cstring>

namespace vz::stream {

namespace {

// Up to `maxUnits` code units of `text` followed by a zero unit, never half of a surrogate pair.
void writeUnits(char* slot, int units, const QString& text, int maxUnits)
{
    // Clears the whole slot, which also supplies the closing zero as long as maxUnits is below
    // units.
    std::memset(slot, 0, size_t(units) * 2);
    int count = std::min<int>(text.size(), maxUnits);
    // Cutting after a high surrogate would leave half a character, so a pair that straddles the
    // limit is dropped whole.
    if (count < text.size() && count > 0 && text.at(count - 1).isHighSurrogate())
        --count;
    for (int i = 0; i < count; ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), slot + i * 2);
}

} // namespace

void writeText(char* slot, int units, const QString& text, TextRule rule)
{
    if (rule == TextRule::Whole) {
        writeUnits(slot, units, text, units - 1);
        return;
    }
    // A 65-unit slot uses its converter under both remaining rules; Sender differs from Converter
    // only in larger slots.
    if (units == kText65Units) {
        vz::text65 field;
        StrToShortWideArray(text, field);
        std::memcpy(slot, field.bytes, sizeof field.bytes);
        return;
    }
    if (rule == TextRule::Converter) {
        vz::text256 field;
        StrToWideArray(text, field);
        std::memcpy(slot, field.bytes, sizeof field.bytes);
        return;
    }
    writeUnits(slot, units, text, kText256Units - 1);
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

void writeF32(char* at, float value)
{
    quint32 bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint32>(bits, at);
}

float readF32(const char* at)
{
    const quint32 bits = qFromLittleEndian<quint32>(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace vz::stream

#include "data/Win1254.h"

#include <QHash>

namespace vz {

namespace {

// 0x80..0x9F; zero marks a byte the code page leaves undefined (mapped to the same control code).
const char16_t kHigh80[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x008E,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x009E,
    0x0178,
};

char16_t unicodeOf(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return kHigh80[b - 0x80];
    // Above 0x9F the page is Latin-1 except for six Turkish letters.
    switch (b) {
    case 0xD0:
        return 0x011E; // Ğ
    case 0xDD:
        return 0x0130; // İ
    case 0xDE:
        return 0x015E; // Ş
    case 0xF0:
        return 0x011F; // ğ
    case 0xFD:
        return 0x0131; // ı
    case 0xFE:
        return 0x015F; // ş
    default:
        return b;
    }
}

const QHash<char16_t, char>& reverseTable()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int b = 0x80; b <= 0xFF; ++b)
            t.insert(unicodeOf(static_cast<unsigned char>(b)), static_cast<char>(b));
        return t;
    }();
    return table;
}

} // namespace

QString decodeWindows1254(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out.append(QChar(unicodeOf(static_cast<unsigned char>(c))));
    return out;
}

QByteArray encodeWindows1254(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    const auto& table = reverseTable();
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80)
            out.append(static_cast<char>(u));
        else
            out.append(table.value(u, '?'));
    }
    return out;
}

int FirstOutsideWindows1254(const QString& text)
{
    const auto& table = reverseTable();
    for (int i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80)
            continue;
        // The bytes the code page leaves undefined map to control codes no database takes as text.
        if (u <= 0x9F || !table.contains(u))
            return i;
    }
    return -1;
}

} // namespace vz

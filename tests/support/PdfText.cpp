/*
 * Reads a PDF with regular expressions instead of a parser. The objects are first collected by
 * number, with their streams inflated; then each font resource name gets its table from glyph code
 * to text, and the kids of the page tree give the pages. Each page's content stream is finally
 * walked operator by operator, the font chosen last deciding how the codes are read.
 */
#include "support/PdfText.h"

#include <QHash>
#include <QRegularExpression>
#include <QtEndian>

namespace {

struct PdfObject
{
    QByteArray dict;
    QByteArray stream; // inflated when it was compressed
};

// Turns the bare zlib data of a PDF stream into the form qUncompress reads: a four-byte big-endian
// size, then the data.
QByteArray inflate(const QByteArray& data)
{
    // qUncompress wants the expected size in front; it grows its buffer when that is too small.
    QByteArray framed(4, '\0');
    // The guess is four times the input but at least 1024: 100 bytes announce 1024, 1000 bytes
    // announce 4000.
    qToBigEndian<quint32>(quint32(qMax<qsizetype>(data.size() * 4, 1024)), framed.data());
    framed += data;
    return qUncompress(framed);
}

// Finds objects by their "N 0 obj" heads, so only generation 0 is seen. A number that occurs twice
// keeps the later object, as insert() replaces the earlier one.
QHash<int, PdfObject> readObjects(const QByteArray& pdf)
{
    QHash<int, PdfObject> objects;
    static const QRegularExpression objRe(QStringLiteral("(\\d+) 0 obj"));
    // Latin-1 gives one character for each byte, so positions found in the text are also positions
    // in `pdf`.
    const QString latin = QString::fromLatin1(pdf);
    auto it = objRe.globalMatch(latin);
    while (it.hasNext()) {
        const auto m = it.next();
        const int start = m.capturedEnd();
        const int end = pdf.indexOf("endobj", start);
        if (end < 0)
            break;
        const QByteArray body = pdf.mid(start, end - start);
        PdfObject o;
        const int s = body.indexOf("stream");
        // Without a later "endstream" the word is no stream start, and the whole body is kept as
        // the dictionary.
        if (s >= 0 && body.indexOf("endstream") > s) {
            o.dict = body.left(s);
            int from = s + 6;
            // One line break follows "stream"; the data's own first byte may be one too.
            if (from < body.size() && body.at(from) == '\r')
                ++from;
            if (from < body.size() && body.at(from) == '\n')
                ++from;
            // Compressed bytes may themselves end in a line break: only the one before "endstream" goes.
            QByteArray raw = body.mid(from, body.lastIndexOf("endstream") - from);
            if (raw.endsWith('\n'))
                raw.chop(1);
            o.stream = o.dict.contains("/FlateDecode") ? inflate(raw) : raw;
        } else {
            o.dict = body;
        }
        objects.insert(m.captured(1).toInt(), o);
    }
    return objects;
}

// code -> text of one ToUnicode table (bfchar and bfrange, both forms).
QHash<uint, QString> readCMap(const QByteArray& cmap)
{
    QHash<uint, QString> map;
    // Four hex digits make one UTF-16 unit: "00410042" gives "AB". A character outside the basic
    // plane comes as two units, and fewer than four digits left at the end are dropped.
    auto hexText = [](const QString& hex) {
        QString s;
        for (int i = 0; i + 4 <= hex.size(); i += 4)
            s += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
        return s;
    };
    const QString text = QString::fromLatin1(cmap);
    static const QRegularExpression rangeArray(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*\\[([^\\]]*)\\]"));
    static const QRegularExpression rangePlain(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression hexRe(QStringLiteral("<([0-9A-Fa-f]+)>"));
    // Each piece after a split starts with what followed "beginbf", so its first word tells ranges
    // from single characters. The text before the first table starts with neither and is skipped.
    for (const QString& section : text.split(QStringLiteral("beginbf"))) {
        const bool isRange = section.startsWith(QLatin1String("range"));
        const QString body = section.left(section.indexOf(QLatin1String("endbf")));
        if (isRange) {
            auto a = rangeArray.globalMatch(body);
            while (a.hasNext()) {
                const auto m = a.next();
                // The array names a text for each code: <0003> <0005> [<0041> <0042> <0043>] maps
                // 3 to A, 4 to B and 5 to C. The array's length decides where it stops, not the
                // end code.
                uint code = m.captured(1).toUInt(nullptr, 16);
                auto h = hexRe.globalMatch(m.captured(3));
                while (h.hasNext())
                    map.insert(code++, hexText(h.next().captured(1)));
            }
            QString plain = body;
            // The array form must go first: three texts in a row inside the brackets would
            // otherwise match as a plain range.
            plain.remove(rangeArray);
            auto p = rangePlain.globalMatch(plain);
            while (p.hasNext()) {
                const auto m = p.next();
                const uint from = m.captured(1).toUInt(nullptr, 16), to = m.captured(2).toUInt(nullptr, 16);
                const uint base = m.captured(3).toUInt(nullptr, 16);
                // <0010> <0012> <0061> maps 16, 17 and 18 to a, b and c. The cap of 65536 codes
                // also ends the loop when `to` is the largest uint, which no `c` could exceed.
                for (uint c = from; c <= to && c - from < 65536; ++c)
                    map.insert(c, QString(QChar(char16_t(base + (c - from)))));
            }
        } else if (section.startsWith(QLatin1String("char"))) {
            auto h = hexRe.globalMatch(body);
            while (h.hasNext()) {
                const uint code = h.next().captured(1).toUInt(nullptr, 16);
                // Codes and texts come in pairs; a code left without its text is dropped.
                if (!h.hasNext())
                    break;
                map.insert(code, hexText(h.next().captured(1)));
            }
        }
    }
    return map;
}

} // namespace

QStringList PdfPageTexts(const QByteArray& pdf)
{
    const QHash<int, PdfObject> objects = readObjects(pdf);
    static const QRegularExpression refRe(QStringLiteral("/ToUnicode\\s+(\\d+) 0 R"));
    static const QRegularExpression fontRes(QStringLiteral("/(F\\d+)\\s+(\\d+) 0 R"));
    QHash<QString, QHash<uint, QString>> fonts; // resource name -> table
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        // The names of all dictionaries go into one table, so a name such as F7 has to mean the
        // same font throughout the file. References that lead to no ToUnicode table, or to no
        // object, add nothing.
        auto r = fontRes.globalMatch(QString::fromLatin1(it->dict));
        while (r.hasNext()) {
            const auto m = r.next();
            const PdfObject font = objects.value(m.captured(2).toInt());
            const auto u = refRe.match(QString::fromLatin1(font.dict));
            if (u.hasMatch())
                fonts.insert(m.captured(1), readCMap(objects.value(u.captured(1).toInt()).stream));
        }
    }
    // Pages in the order of the page tree's kids.
    QStringList pages;
    static const QRegularExpression kidsRe(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
    static const QRegularExpression objRef(QStringLiteral("(\\d+) 0 R"));
    static const QRegularExpression contentsRe(QStringLiteral("/Contents\\s+(\\d+) 0 R"));
    QList<int> pageIds;
    // Page order comes from the kids list alone, as the hash has no order of its own. The file is
    // taken to have one /Pages node with the pages directly below it.
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        if (!it->dict.contains("/Type /Pages"))
            continue;
        const auto k = kidsRe.match(QString::fromLatin1(it->dict));
        auto r = objRef.globalMatch(k.captured(1));
        while (r.hasNext())
            pageIds.append(r.next().captured(1).toInt());
    }
    // Three operators matter: a font choice fills the first group, a shown hex string the second,
    // and the end of a text block neither. With 3 as A and 4 as B in the table of F7, "/F7 12 Tf
    // <00030004> Tj ET" adds "AB" and a line break.
    static const QRegularExpression opRe(QStringLiteral("/(F\\d+)\\s+[-0-9.]+\\s+Tf|<([0-9A-Fa-f]+)>\\s*Tj|\\bET\\b"));
    for (int id : pageIds) {
        const auto c = contentsRe.match(QString::fromLatin1(objects.value(id).dict));
        const QString content = QString::fromLatin1(objects.value(c.captured(1).toInt()).stream);
        QString text;
        QHash<uint, QString> current;
        auto ops = opRe.globalMatch(content);
        while (ops.hasNext()) {
            const auto m = ops.next();
            if (!m.captured(1).isEmpty()) {
                current = fonts.value(m.captured(1));
            } else if (!m.captured(2).isEmpty()) {
                const QString hex = m.captured(2);
                for (int i = 0; i + 4 <= hex.size(); i += 4) {
                    // A code the font's table doesn't hold, or one shown before a font was chosen,
                    // becomes "?", so a gap stays visible in the text.
                    QString ch = current.value(hex.mid(i, 4).toUInt(nullptr, 16), QStringLiteral("?"));
                    text += ch == QLatin1String("\t") ? QStringLiteral(" ") : ch;
                }
            } else if (!text.endsWith('\n')) {
                text += '\n';
            }
        }
        // A page without readable content still adds an empty entry, so list positions remain page
        // positions.
        pages.append(text);
    }
    return pages;
}

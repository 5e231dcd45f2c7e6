/*
 * Checks names and keys that are about to become part of SQL text, and turns integer keys into IN
 * lists. The checked functions share one contract: text that passes comes back for direct
 * concatenation, anything else raises Error, so no caller has a result flag to test. Keys already
 * held as integers need no check and are just sorted, made distinct and chunked.
 */
#include "backoffice/SqlText.h"

#include "data/Error.h"
#include "data/Helpers.h"

#include <QRegularExpression>
#include <algorithm>

namespace vz::sqltext {

QString quoted(const QString& value)
{
    return QuotedStr(value);
}

QString checkedIdentifier(const QString& name)
{
    // \z matches just the very end, whereas $ would also accept a name followed by a line feed.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]+\\z"));
    if (!pattern.match(name).hasMatch())
        throw Error(QStringLiteral("Veritabanı adı geçersiz: \"%1\". Ayarlarda yalnızca harf, rakam ve alt çizgi "
                                   "kullanın.")
                        .arg(name));
    return name;
}

QString checkedTableName(const QString& name)
{
    // Counting stops at two, so "##tmp" passes while "###tmp" leaves "#tmp" for checkedIdentifier,
    // which refuses it. A bare "#" fails too, as nothing remains after it.
    int hashes = 0;
    while (hashes < 2 && hashes < name.size() && name.at(hashes) == QLatin1Char('#'))
        ++hashes;
    return name.left(hashes) + checkedIdentifier(name.mid(hashes));
}

QString checkedIdList(const QString& ids)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(,[0-9]+)*\\z"));
    if (!pattern.match(ids).hasMatch())
        throw Error(QStringLiteral("Kayıt numarası listesi geçersiz: \"%1\". Yalnızca rakamlar ve aralarında virgül "
                                   "kullanılabilir.")
                        .arg(ids));
    return ids;
}

namespace {
bool isInteger(const QString& text)
{
    // Eighteen digits at most keep the value within a signed 64-bit integer.
    static const QRegularExpression pattern(QStringLiteral("^\\s*[-+]?[0-9]{1,18}\\s*\\z"));
    return pattern.match(text).hasMatch();
}
} // namespace

QString checkedKeyList(const QString& keys)
{
    // split keeps empty parts, so "1,,2", "1," and an empty list are refused.
    for (const QString& key : keys.split(QLatin1Char(','))) {
        if (!isInteger(key))
            throw Error(QStringLiteral("Kayıt numarası listesi geçersiz: \"%1\". Yalnızca virgülle ayrılmış "
                                       "tam sayılar kullanılabilir.")
                            .arg(keys));
    }
    return keys;
}

QString checkedKey(const QString& key)
{
    if (!isInteger(key))
        throw Error(QStringLiteral("Kayıt numarası geçersiz: \"%1\". Bir tam sayı girin.").arg(key));
    return key.trimmed();
}

QList<qint32> distinctKeys(QList<qint32> ids)
{
    // std::unique drops adjacent duplicates only, hence the sort first.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

QStringList keyLists(const QList<qint32>& ids)
{
    constexpr int kChunk = 1000;
    const QList<qint32> keys = distinctKeys(ids);
    QStringList out;
    // 2,500 distinct keys give lists of 1,000, 1,000 and 500; no keys give no list, so a caller's
    // loop runs no statement.
    for (int from = 0; from < keys.size(); from += kChunk) {
        QStringList chunk;
        for (int i = from; i < std::min<int>(keys.size(), from + kChunk); ++i)
            chunk << QString::number(keys.at(i));
        out << chunk.join(QStringLiteral(", "));
    }
    return out;
}

} // namespace vz::sqltext

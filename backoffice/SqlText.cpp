#include "backoffice/SqlText.h"

#include "data/Error.h"
#include "data/Helpers.h"

#include <QRegularExpression>

namespace vz::sqltext {

QString quoted(const QString& value)
{
    return QuotedStr(value);
}

QString checkedIdentifier(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]+\\z"));
    if (!pattern.match(name).hasMatch())
        throw Error(QStringLiteral("Veritabanı adı geçersiz: \"%1\". Ayarlarda yalnızca harf, rakam ve alt çizgi "
                                   "kullanın.")
                        .arg(name));
    return name;
}

QString checkedTableName(const QString& name)
{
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
    static const QRegularExpression pattern(QStringLiteral("^\\s*[-+]?[0-9]{1,18}\\s*\\z"));
    return pattern.match(text).hasMatch();
}
} // namespace

QString checkedKeyList(const QString& keys)
{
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

} // namespace vz::sqltext

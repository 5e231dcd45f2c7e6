/*
 * Reads, checks and replaces the administrator's name and password in the settings. Callers may
 * pass their own settings object; a null pointer selects the application's. Storing and checking
 * both go through one digest function, so they agree on salt order, letter case and encoding. A
 * missing or empty entry falls back to the built-in value.
 */
#include "AdminLogin.h"

#include "data/Settings.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace pos {

namespace {

const QString kSection = QStringLiteral("YONETICI");
const QString kUserKey = QStringLiteral("KULLANICI");
const QString kPasswordKey = QStringLiteral("SIFRE");

QString defaultAdminUser()
{
    return QStringLiteral("KORYS");
}
QString defaultAdminPassword()
{
    return QStringLiteral("QWZ708");
}

vz::TBaseReaderWriter& settingsOf(vz::TBaseReaderWriter* settings)
{
    return settings ? *settings : *vz::AppSettings();
}

// The salt goes before the upper-cased UTF-8 password. Changing the order, the case folding or the
// encoding would make every digest already stored stop matching.
QByteArray digestOf(const QString& password, const QByteArray& salt)
{
    return QCryptographicHash::hash(salt + password.toUpper().toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

QString AdminUserName(vz::TBaseReaderWriter* settings)
{
    const QString name = settingsOf(settings).ReadString(kSection, kUserKey, QString());
    return name.isEmpty() ? defaultAdminUser() : name;
}

QString AdminPasswordDigest(const QString& password, QByteArray salt)
{
    // Four 32-bit random values fill the 16 bytes. SetAdminLogin passes no salt, so storing the
    // same password twice gives two different texts.
    if (salt.isEmpty()) {
        salt.resize(16);
        QRandomGenerator::system()->generate(
            reinterpret_cast<quint32*>(salt.data()), reinterpret_cast<quint32*>(salt.data() + salt.size()));
    }
    return QStringLiteral("sha256$%1$%2")
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(digestOf(password, salt).toHex()));
}

bool IsAdminLogin(const QString& name, const QString& password, vz::TBaseReaderWriter* settings)
{
    if (QString::compare(name, AdminUserName(settings), Qt::CaseInsensitive) != 0)
        return false;
    const QString stored = settingsOf(settings).ReadString(kSection, kPasswordKey, QString());
    if (stored.isEmpty())
        return QString::compare(password, defaultAdminPassword(), Qt::CaseInsensitive) == 0;
    // The stored text must have exactly three parts, the first naming the hash. Anything else
    // refuses the login and does not fall back to the default password.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 3 || parts.at(0) != QLatin1String("sha256"))
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(1).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray actual = digestOf(password, salt);
    // Differences are gathered over the whole digest with no early exit. Unequal lengths start at
    // 1, so a shortened digest whose bytes all match still fails.
    unsigned char diff = expected.size() == actual.size() ? 0 : 1;
    for (int i = 0; i < qMin(expected.size(), actual.size()); ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ actual[i]);
    return diff == 0;
}

void SetAdminLogin(const QString& name, const QString& password, vz::TBaseReaderWriter* settings)
{
    vz::TBaseReaderWriter& ini = settingsOf(settings);
    ini.WriteString(kSection, kUserKey, name);
    ini.WriteString(kSection, kPasswordKey, AdminPasswordDigest(password));
}

} // namespace pos

/*
 * Encrypts a short text under a key kept in a file and authenticates it, giving one string that
 * can be stored. protect reads or creates the key, draws a fresh nonce, encrypts and appends a tag
 * over prefix, nonce and cipher text. unprotect compares that tag before it decrypts. Only protect
 * creates a key; once the key file is lost or replaced, values made with the old key can no longer
 * be read.
 */
#include "data/ProtectedText.h"

#include "data/Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vz {

namespace {

const QByteArray kPrefix = QByteArrayLiteral("VZP1:");
constexpr int kKeySize = 32;
constexpr int kNonceSize = 16;
constexpr int kTagSize = 32;

QByteArray hmac(const QByteArray& key, const QByteArray& data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

// n must be a multiple of 4, because the generator fills whole quint32 words; the key's 32 bytes
// and the nonce's 16 both fit.
QByteArray randomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(
        reinterpret_cast<quint32*>(bytes.data()), reinterpret_cast<quint32*>(bytes.data() + n));
    return bytes;
}

// The key stream of one value: HMAC(encryption key, nonce || block number) block after block.
QByteArray xorStream(const QByteArray& key, const QByteArray& nonce, const QByteArray& data)
{
    // Encryption and tag use separate keys derived from the one in the file, with "enc" here and
    // "mac" in tagOf.
    const QByteArray encKey = hmac(key, QByteArrayLiteral("enc"));
    QByteArray out = data;
    for (int block = 0; block * 32 < out.size(); ++block) {
        QByteArray counter(4, '\0');
        qToBigEndian<quint32>(quint32(block), counter.data());
        const QByteArray stream = hmac(encKey, nonce + counter);
        // XOR is its own inverse, so the same call encrypts and decrypts. A text of 40 bytes takes
        // block 0 whole and 8 bytes of block 1.
        for (int i = 0; i < 32 && block * 32 + i < out.size(); ++i)
            out[block * 32 + i] = char(out[block * 32 + i] ^ stream[i]);
    }
    return out;
}

QByteArray tagOf(const QByteArray& key, const QByteArray& nonceAndCipher)
{
    return hmac(hmac(key, QByteArrayLiteral("mac")), kPrefix + nonceAndCipher);
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Collects differences over the whole length, so the time taken does not show where the first
    // one is.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

TextProtector::TextProtector(QString keyFile)
    : m_keyFile(keyFile.isEmpty() ? defaultKeyFile() : std::move(keyFile))
{
}

QString TextProtector::defaultKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/veskora/login.key");
}

QByteArray TextProtector::readKey() const
{
    QFile file(m_keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file of the wrong size counts as no key. readOrCreateKey does not replace it: the link
    // fails with EEXIST, the second read is empty too, and it throws.
    const QByteArray key = file.readAll();
    return key.size() == kKeySize ? key : QByteArray();
}

QByteArray TextProtector::readOrCreateKey() const
{
    QByteArray key = readKey();
    if (!key.isEmpty())
        return key;

    const QString folder = QFileInfo(m_keyFile).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Şifre anahtarı klasörü oluşturulamadı: %1\r\nKlasörün yazılabilir olduğunu "
                                   "kontrol edin.")
                        .arg(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Written under a private name with owner-only rights from the start, then linked in place: of
    // two programs making the key at once, the first link wins and the other reads that key.
    const QByteArray temp = QFile::encodeName(
        m_keyFile + QStringLiteral(".%1.%2").arg(getpid()).arg(QRandomGenerator::system()->generate64(), 0, 16));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw Error(QStringLiteral("Şifre anahtarı oluşturulamadı: %1\r\nKlasörün yazılabilir olduğunu kontrol edin.")
                        .arg(m_keyFile));
    key = randomBytes(kKeySize);
    // The key is synced before the link, so the final name is never given to a partly written
    // file.
    const bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size() && ::fsync(fd) == 0;
    ::close(fd);
    // link fails when the name exists, where a rename would replace a key already in use.
    const bool linked = written && ::link(temp.constData(), QFile::encodeName(m_keyFile).constData()) == 0;
    // Saved at once, since unlink may change errno.
    const int linkError = errno;
    ::unlink(temp.constData());
    if (linked)
        return key;
    if (written && linkError == EEXIST) {
        key = readKey();
        if (!key.isEmpty())
            return key;
    }
    throw Error(QStringLiteral(
        "Şifre anahtarı kaydedilemedi: %1\r\nDiskte yer olduğunu ve klasörün yazılabilir olduğunu kontrol edin.")
                    .arg(m_keyFile));
}

QString TextProtector::protect(const QString& clear) const
{
    const QByteArray key = readOrCreateKey();
    const QByteArray nonce = randomBytes(kNonceSize);
    const QByteArray body = nonce + xorStream(key, nonce, clear.toUtf8());
    return QString::fromLatin1(kPrefix + (body + tagOf(key, body)).toBase64());
}

std::optional<QString> TextProtector::unprotect(const QString& stored) const
{
    const QByteArray text = stored.toLatin1();
    if (!text.startsWith(kPrefix))
        return std::nullopt;
    const auto result
        = QByteArray::fromBase64Encoding(text.mid(kPrefix.size()), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray* decoded = &result.decoded;
    // The shortest valid value is 48 bytes, a nonce and a tag around an empty text.
    if (!result || decoded->size() < kNonceSize + kTagSize)
        return std::nullopt;
    // Reads without creating, since a new key could not match a tag made with another.
    const QByteArray key = readKey();
    if (key.isEmpty())
        return std::nullopt;
    const QByteArray body = decoded->left(decoded->size() - kTagSize);
    if (!sameBytes(tagOf(key, body), decoded->right(kTagSize)))
        return std::nullopt;
    return QString::fromUtf8(xorStream(key, body.left(kNonceSize), body.mid(kNonceSize)));
}

} // namespace vz

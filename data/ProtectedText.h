#pragma once

#include <QString>
#include <optional>

namespace vz {

// Keeps a short secret (the remembered login password) in a settings file without writing it in
// the clear. The key is 32 random bytes in a file only the system user can read, made on first
// use, so another user who reads VESKORA.DAT cannot recover the secret. A stored value is
// "VZP1:" + base64(nonce, cipher text, tag): HMAC-SHA256 in counter mode, then an HMAC over the
// whole, so that a changed or foreign value is refused instead of decoded into garbage.
class TextProtector
{
public:
    // `keyFile` empty: keyFile() below.
    explicit TextProtector(QString keyFile = QString());

    // The default key file: "veskora/login.key" under the user's configuration folder.
    static QString defaultKeyFile();
    const QString& keyFile() const { return m_keyFile; }

    // The protected form of `clear`; creates the key file when missing. Raises vz::Error when the
    // key can be neither read nor made.
    QString protect(const QString& clear) const;
    // The clear text, or nothing when the value is not ours, was changed, or the key is missing.
    std::optional<QString> unprotect(const QString& stored) const;

private:
    QByteArray readKey() const;
    QByteArray readOrCreateKey() const;

    QString m_keyFile;
};

} // namespace vz

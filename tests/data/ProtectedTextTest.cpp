/*
 * Checks that a protected text can be read back only with the key file that made it, and only
 * unaltered. Protecting creates the key file and its folder when needed; unprotecting gives an
 * empty optional on failure. Separate protectors on one path must therefore end up with the same
 * key, even when they start together.
 */
#include "data/ProtectedText.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(ProtectedText, RoundTripNeverShowsTheSecretAndMakesAPrivateKey)
{
    TempFolder folder;
    const vz::TextProtector protector(folder.file("keys/login.key"));
    for (const QString& secret :
        { QString(), QStringLiteral("4711"), QStringLiteral("şifre ĞÜŞİ çok uzun bir şifre ki 32 baytı aşsın") }) {
        const QString stored = protector.protect(secret);
        EXPECT_TRUE(stored.startsWith("VZP1:")) << stored.toStdString();
        // Every string contains the empty one, so the search makes sense only for a real secret.
        if (!secret.isEmpty()) {
            EXPECT_FALSE(stored.contains(secret));
            // mid(5) skips the "VZP1:" mark; the decoded bytes are searched too, since Base64
            // alone would hide the secret from the check above.
            EXPECT_FALSE(QByteArray::fromBase64(stored.mid(5).toLatin1()).contains(secret.toUtf8()));
        }
        // The fallback text keeps a failed read apart from an empty secret, which must come back
        // as an empty string.
        EXPECT_EQ(protector.unprotect(stored).value_or("<none>"), secret);
    }
    // The same secret twice gives two different stored values.
    EXPECT_NE(protector.protect("4711"), protector.protect("4711"));
    const QFileInfo key(folder.file("keys/login.key"));
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
}

TEST(ProtectedText, RefusesWhatItCannotTrust)
{
    TempFolder folder;
    const vz::TextProtector protector(folder.file("login.key"));
    const QString stored = protector.protect("4711");
    QByteArray raw = QByteArray::fromBase64(stored.mid(5).toLatin1());
    // One changed bit leaves the Base64 valid, so the refusal has to come from checking the
    // content.
    raw[20] = char(raw[20] ^ 1);
    const QString flipped = "VZP1:" + QString::fromLatin1(raw.toBase64());

    for (const QString& bad : { QStringLiteral("4711"), QString(), QStringLiteral("VZP1:"), QStringLiteral("VZP1:%%%"),
             flipped, stored.left(stored.size() - 8) })
        EXPECT_FALSE(protector.unprotect(bad).has_value()) << bad.toStdString();

    // Another key (another user, or a lost key file) cannot read it, and unprotecting makes no key.
    EXPECT_FALSE(vz::TextProtector(folder.file("other.key")).unprotect(stored).has_value());
    EXPECT_FALSE(QFileInfo::exists(folder.file("other.key")));
}

TEST(ProtectedText, ProgramsMakingTheKeyAtOnceShareOne)
{
    TempFolder folder;
    const QString keyFile = folder.file("shared/login.key");
    std::vector<QString> stored(8);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it; each thread writes only its own
    // element of a vector that is already full size.
    for (size_t i = 0; i < stored.size(); ++i)
        threads.emplace_back([&, i] { stored[i] = vz::TextProtector(keyFile).protect(QString::number(i)); });
    for (auto& t : threads)
        t.join();
    // If a thread had used a key that another then replaced, its text could not be read here.
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(vz::TextProtector(keyFile).unprotect(stored[i]).value_or("<none>"), QString::number(i));
}

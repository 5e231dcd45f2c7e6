#pragma once

#include <QByteArray>
#include <QString>

namespace vz {
class TBaseReaderWriter;
}

namespace pos {

// The administrator values that open the till's settings window. They are settings of VESKORA.DAT:
// [YONETICI] KULLANICI, default "KORYS", and [YONETICI] SIFRE, a salted SHA-256 digest
// ("sha256$<salt>$<digest>", hexadecimal) of the upper-cased password, so the password is never
// stored in the clear; without the key the password is "QWZ708".
QString AdminUserName(vz::TBaseReaderWriter* settings = nullptr);

// True when both values match the administrator's, compared without regard to letter case.
bool IsAdminLogin(const QString& name, const QString& password, vz::TBaseReaderWriter* settings = nullptr);

// Stores a new administrator name and password (as its digest).
void SetAdminLogin(const QString& name, const QString& password, vz::TBaseReaderWriter* settings = nullptr);

// The stored form of `password` with the given salt (16 random bytes when empty).
QString AdminPasswordDigest(const QString& password, QByteArray salt = QByteArray());

} // namespace pos

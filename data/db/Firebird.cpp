/*
 * Creates database files and changes their forced-write setting through the Firebird client
 * library. Both operations prepare the engine root before any client call, check their input, then
 * attach and detach inside runWithinFirebirdBound, so a hung engine ends in an error. A failed
 * client call becomes a vz::Error carrying the text of its status vector.
 */
#include "data/db/Firebird.h"

#include "data/Error.h"
#include "data/Helpers.h"
#include "data/db/EngineLocks.h"
#include "data/db/FirebirdRoot.h"
#include "data/db/LockFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <ibase.h>
#include <iterator>

namespace db {

QString firebirdStatusText(const ISC_STATUS* status)
{
    QString text;
    char buffer[1024];
    const ISC_STATUS* vector = status;
    // Each call writes one message and moves `vector` past it; zero means none is left. The
    // messages are joined one per line.
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromLocal8Bit(buffer);
    }
    return text;
}

void createFirebirdDatabase(
    const QString& path, const QString& user, const QString& password, int pageSize, const QString& charset)
{
    prepareFirebirdRoot();
    // The character set goes into the SQL unquoted, so only identifier characters may pass. `\z`
    // matches the very end, whereas `$` would also accept "WIN1254" followed by a newline.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+\\z"));
    if (!identifier.match(charset).hasMatch())
        throw vz::Error(QStringLiteral("Geçersiz karakter seti: %1").arg(charset));
    static const int pageSizes[] = { 1024, 2048, 4096, 8192, 16384, 32768 };
    if (std::find(std::begin(pageSizes), std::end(pageSizes), pageSize) == std::end(pageSizes))
        throw vz::Error(QStringLiteral("Geçersiz sayfa boyutu: %1").arg(pageSize));
    if (QFileInfo::exists(path))
        throw vz::Error(QStringLiteral("Veritabanı dosyası zaten var: %1").arg(path));

    // One substitution step: a "%4" inside the path or the password stays as it is.
    const QByteArray sql
        = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE %4 DEFAULT CHARACTER SET %5")
              .arg(
                  vz::QuotedStr(path), vz::QuotedStr(user), vz::QuotedStr(password), QString::number(pageSize), charset)
              .toUtf8();
    // The captures are copies because the work runs in another thread, which may still be busy
    // when the wait times out and this function's locals are gone.
    runWithinFirebirdBound(path, [path, sql] {
        const FirebirdAttachScope turn(path);
        ISC_STATUS_ARRAY status = {};
        isc_db_handle dbHandle = 0;
        isc_tr_handle trHandle = 0;
        if (isc_dsql_execute_immediate(status, &dbHandle, &trHandle, 0, sql.constData(), SQL_DIALECT_V6, nullptr))
            throw vz::Error(QStringLiteral("Veritabanı oluşturulamadı (%1): %2").arg(path, firebirdStatusText(status)));
        isc_detach_database(status, &dbHandle);
    });
}

void setFirebirdForcedWrites(const QString& path, const QString& user, const QString& password, bool on)
{
    prepareFirebirdRoot();
    const QByteArray file = QFile::encodeName(path);
    const QByteArray userName = user.toUtf8();
    const QByteArray pass = password.toUtf8();
    // The parameter block stores each length in one byte: 256 would wrap to 0. The limit counts
    // UTF-8 bytes, so a Turkish letter such as "ş" takes two.
    if (userName.size() > 255 || pass.size() > 255)
        throw vz::Error(QStringLiteral("Geçersiz kullanıcı adı veya şifre."));
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(userName.size())).append(userName);
    dpb.append(char(isc_dpb_password)).append(char(pass.size())).append(pass);
    // Attaching with this item is enough to change the setting, as the engine keeps it in the
    // database file after the detach.
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(on ? 1 : 0));

    runWithinFirebirdBound(path, [path, file, dpb] {
        const FirebirdAttachScope turn(path);
        ISC_STATUS_ARRAY status = {};
        isc_db_handle dbHandle = 0;
        if (isc_attach_database(status, 0, file.constData(), &dbHandle, short(dpb.size()), dpb.constData()))
            throw vz::Error(
                QStringLiteral("Veritabanı ayarı değiştirilemedi (%1): %2").arg(path, firebirdStatusText(status)));
        isc_detach_database(status, &dbHandle);
    });
}

} // namespace db

/*
 * Creates a Firebird database file for the schema tests, turns its synchronous writes off and
 * keeps one connection open for queries. The constructor's order matters: the file must exist
 * before the attach that changes the setting, and that attach is over before the connection opens.
 */
#include "FirebirdFile.h"

#include "data/db/Firebird.h"
#include "data/db/LockFolder.h"
#include "support/FirebirdDb.h"

#include <QSqlQuery>
#include <ibase.h>
#include <stdexcept>

namespace {
const char kUser[] = "SYSDBA";
const char kPassword[] = "masterkey";

// Attaching once with isc_dpb_force_write 0 switches synchronous writes off for good.
void forcedWritesOff(const QString& path)
{
    // After the version byte each entry is a tag, a length byte and the value; sizeof less 1
    // leaves out the terminating zero.
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(sizeof kUser - 1)).append(kUser);
    dpb.append(char(isc_dpb_password)).append(char(sizeof kPassword - 1)).append(kPassword);
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(0));
    const QByteArray file = path.toLocal8Bit();
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    {
        const db::FirebirdAttachScope turn(path);
        isc_attach_database(status, 0, file.constData(), &db, short(dpb.size()), dpb.constData());
    }
    if (status[0] == 1 && status[1])
        throw std::runtime_error("attach failed");
    isc_detach_database(status, &db);
}
} // namespace

FirebirdFile::FirebirdFile()
    : m_path(m_folder.file(QStringLiteral("VESKORA.FDB")))
{
    db::createFirebirdDatabase(m_path, kUser, kPassword);
    forcedWritesOff(m_path);
    m_conn = std::make_unique<db::Connection>(FirebirdDb::params(m_path));
    m_conn->Open();
}

FirebirdFile::~FirebirdFile()
{
    // Closes the connection before m_folder is destroyed.
    m_conn.reset();
}

// A failed query and an empty result both give an invalid QVariant.
QVariant FirebirdFile::value(const QString& sql)
{
    QSqlQuery query(db());
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

QStringList FirebirdFile::tableNames()
{
    QStringList names;
    QSqlQuery query(db());
    query.exec(
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "AND RDB$VIEW_BLR IS NULL"));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

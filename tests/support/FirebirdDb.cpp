/*
 * Creates a database file in a temporary folder and opens a connection on it, using one SYSDBA
 * login for both steps.
 */
#include "support/FirebirdDb.h"

#include "data/db/Firebird.h"

FirebirdDb::FirebirdDb()
    : m_path(m_folder.file(QStringLiteral("VESKORA.FDB")))
{
    db::createFirebirdDatabase(m_path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    m_conn = std::make_unique<db::Connection>(params(m_path));
    m_conn->Open();
}

FirebirdDb::~FirebirdDb()
{
    // The connection must close before m_folder, destroyed after this body, removes the file.
    m_conn.reset();
}

QStringList FirebirdDb::params(const QString& path)
{
    return { QStringLiteral("DriverID=FB"), QStringLiteral("Server="), QStringLiteral("Protocol=LOCAL"),
        QStringLiteral("PAGE_SIZE=4096"), QStringLiteral("CharacterSet=WIN1254"), QStringLiteral("Database=") + path,
        QStringLiteral("user_Name=SYSDBA"), QStringLiteral("password=masterkey") };
}

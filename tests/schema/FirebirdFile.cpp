#include "FirebirdFile.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <ibase.h>
#include <stdexcept>

namespace {
const char kUser[] = "SYSDBA";
const char kPassword[] = "masterkey";

void check(const ISC_STATUS_ARRAY status, const char* what)
{
    if (status[0] == 1 && status[1]) {
        char text[512];
        const ISC_STATUS* vector = status;
        QString message = what;
        while (fb_interpret(text, sizeof text, &vector))
            message += QStringLiteral(": ") + QString::fromLocal8Bit(text);
        throw std::runtime_error(message.toStdString());
    }
}
} // namespace

void createFirebirdFile(const QString& path)
{
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const QByteArray sql = "CREATE DATABASE '" + path.toLocal8Bit() + "' USER '" + kUser + "' PASSWORD '" + kPassword
        + "' PAGE_SIZE 4096 DEFAULT CHARACTER SET WIN1254";
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr);
    check(status, "CREATE DATABASE");
    isc_detach_database(status, &db);

    // Attaching with isc_dpb_force_write 0 switches synchronous writes off for good.
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(sizeof kUser - 1)).append(kUser);
    dpb.append(char(isc_dpb_password)).append(char(sizeof kPassword - 1)).append(kPassword);
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(0));
    const QByteArray file = path.toLocal8Bit();
    isc_attach_database(status, 0, file.constData(), &db, short(dpb.size()), dpb.constData());
    check(status, "attach");
    isc_detach_database(status, &db);
}

FirebirdFile::FirebirdFile(const QString& fileName)
    : m_path(m_folder.file(fileName))
    , m_connectionName(QUuid::createUuid().toString())
{
    createFirebirdFile(m_path);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    m_db.setDatabaseName(m_path);
    m_db.setUserName(kUser);
    m_db.setPassword(kPassword);
    m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1254"));
    if (!m_db.open())
        throw std::runtime_error(m_db.lastError().text().toStdString());
}

FirebirdFile::~FirebirdFile()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QVariant FirebirdFile::value(const QString& sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

QStringList FirebirdFile::tableNames()
{
    QStringList names;
    QSqlQuery query(m_db);
    query.exec(
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "AND RDB$VIEW_BLR IS NULL"));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

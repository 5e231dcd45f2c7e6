#pragma once

#include "support/TempFolder.h"

#include <QSqlDatabase>
#include <QString>

// A fresh embedded Firebird database file in its own temporary folder, open through QIBASE.
class FirebirdFile
{
public:
    explicit FirebirdFile(const QString& fileName = QStringLiteral("VESKORA.FDB"));
    ~FirebirdFile();
    FirebirdFile(const FirebirdFile&) = delete;
    FirebirdFile& operator=(const FirebirdFile&) = delete;

    QSqlDatabase& db() { return m_db; }
    QString path() const { return m_path; }

    // First column of the first row of a query, or an invalid value.
    QVariant value(const QString& sql);
    QStringList tableNames();

private:
    TempFolder m_folder;
    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
};

// Creates a Firebird database file (page size 4096, WIN1254); forced writes off keeps the tests quick.
void createFirebirdFile(const QString& path);

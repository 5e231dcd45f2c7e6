#pragma once

#include "data/db/Connection.h"
#include "support/TempFolder.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

// A fresh embedded Firebird database file in its own temporary folder, with forced writes off (the build tests
// write a lot), and an open connection on it.
class FirebirdFile
{
public:
    FirebirdFile();
    ~FirebirdFile();
    FirebirdFile(const FirebirdFile&) = delete;
    FirebirdFile& operator=(const FirebirdFile&) = delete;

    db::Connection& conn() { return *m_conn; }
    // The Qt connection underneath, for reading the engine's metadata.
    QSqlDatabase db() { return m_conn->Database(); }
    QString path() const { return m_path; }

    // First column of the first row of a query, or an invalid value.
    QVariant value(const QString& sql);
    // The user tables of the database (no views, no system tables).
    QStringList tableNames();

private:
    TempFolder m_folder;
    QString m_path;
    std::unique_ptr<db::Connection> m_conn;
};

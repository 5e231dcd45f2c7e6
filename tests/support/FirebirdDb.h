#pragma once

#include "data/db/Connection.h"
#include "support/TempFolder.h"

#include <memory>

// A fresh embedded Firebird database file (WIN1254, page size 4096) in its own temporary folder,
// with an open connection on it. Folder and file go when the object goes.
class FirebirdDb
{
public:
    FirebirdDb();
    ~FirebirdDb();

    db::Connection& conn() { return *m_conn; }
    const QString& path() const { return m_path; }
    const TempFolder& folder() const { return m_folder; }
    // The definition lines the small edition uses for a database file.
    static QStringList params(const QString& path);

private:
    TempFolder m_folder;
    QString m_path;
    std::unique_ptr<db::Connection> m_conn;
};

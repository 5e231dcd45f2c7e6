#pragma once

#include <QString>

namespace db {

// Creates an empty Firebird database file through the client library (the Qt driver cannot
// create one). Raises vz::Error when the file exists or cannot be created.
void createFirebirdDatabase(const QString& path, const QString& user, const QString& password, int pageSize = 4096,
    const QString& charset = QStringLiteral("WIN1254"));

} // namespace db

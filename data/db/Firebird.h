#pragma once

#include <QString>
#include <ibase.h>

namespace db {

// The client library's text for the error in a status vector.
QString firebirdStatusText(const ISC_STATUS* status);

// Creates an empty Firebird database file through the client library (the Qt driver cannot
// create one). Raises vz::Error when the file exists or cannot be created.
void createFirebirdDatabase(const QString& path, const QString& user, const QString& password, int pageSize = 4096,
    const QString& charset = QStringLiteral("WIN1254"));

// Switches the forced (synchronous) writes of a database file on or off. A file that nobody else
// can see yet may be built with them off and switched on before it is put in place.
void setFirebirdForcedWrites(const QString& path, const QString& user, const QString& password, bool on);

} // namespace db

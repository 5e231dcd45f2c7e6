#pragma once

#include "backoffice/LindovaDM.h"
#include "support/PseudoTerminal.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QMap>
#include <QVariant>

namespace db {
class Connection;
}

// The number of rows of every table of the database as `conn` sees them (its own rows of a global
// temporary table), by table name: a refused entry must leave every one unchanged.
QMap<QString, qint64> TableRowCounts(db::Connection* conn);

// A program folder holding a copy of the small edition's database as the setup step builds it
// (built once per test binary) and the settings file the setup step wrote, plus `extraSettings`.
struct LindovaFolder
{
    // The first user the setup step was given (staff card 1).
    static constexpr const char* kUser = "KASIYER";
    static constexpr const char* kPassword = "4711";

    explicit LindovaFolder(const QByteArray& extraSettings = QByteArray(), bool withDatabase = true);

    // A connected module on the folder; the caller deletes it.
    vz::TLindovaDM* connect() const;

    TempFolder folder;
    // COM1, the till's default pole-display port, is a line of the folder's own unless the settings name
    // [SERIPORT] themselves: a test never opens the machine's serial port, so test runs can share a machine.
    PseudoTerminal serialLine;
};

// A connected module on a fresh copy of the built database.
struct LindovaFixture
{
    LindovaFixture();
    ~LindovaFixture();

    // The first column of the first row of `sql` on the module's connection.
    QVariant value(const QString& sql) const;
    void exec(const QString& sql) const;
    QMap<QString, qint64> rowCounts() const { return TableRowCounts(dm->conn.get()); }

    LindovaFolder place;
    vz::TLindovaDM* dm = nullptr;
};

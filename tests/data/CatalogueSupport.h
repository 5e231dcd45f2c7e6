#pragma once

#include "data/CatalogueEngine.h"
#include "data/Error.h"

#include <QMap>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    for (const QString& s : list)
        *os << "\n    \"" << s.toStdString() << '"';
}

// A server the catalogue cannot reach (SQL Server): records every text it is sent and answers what
// the test gave it.
struct RecordingLink : catalogue::Link
{
    QStringList log; // statements, and "connect", "begin", "commit", "rollback"
    QStringList tables; // what the server lists
    QStringList catalogs;
    QMap<QString, catalogue::ExistingColumns> existing; // by table name
    QMap<QString, QVariant> values; // answers of firstValue by statement
    QString failOn; // a statement that starts with this raises the server's error
    QString file;

    void connect() override { log << QStringLiteral("connect"); }
    void exec(const QString& sql) override
    {
        log << sql;
        if (!failOn.isEmpty() && sql.startsWith(failOn))
            throw vz::Error(QStringLiteral("server refused: ") + sql);
    }
    QVariant firstValue(const QString& sql) override
    {
        log << sql;
        return values.value(sql);
    }
    QStringList tableNames(const QString& catalog, const QString& schema) override
    {
        log << QStringLiteral("tables of %1.%2").arg(catalog, schema);
        return tables;
    }
    QStringList catalogNames() override { return catalogs; }
    catalogue::ExistingColumns columns(const QString& tableName, const QString& oneRowSelect) override
    {
        log << oneRowSelect;
        if (!failOn.isEmpty() && oneRowSelect.startsWith(failOn))
            throw vz::Error(QStringLiteral("server refused: ") + oneRowSelect);
        return existing.value(tableName);
    }
    void startTransaction() override { log << QStringLiteral("begin"); }
    void commit() override { log << QStringLiteral("commit"); }
    void rollback() override { log << QStringLiteral("rollback"); }
    QString databaseFile() const override { return file; }

    // Log lines that start with `head`.
    QStringList starting(const QString& head) const
    {
        QStringList out;
        for (const QString& line : log)
            if (line.startsWith(head))
                out << line;
        return out;
    }
};

// Hands a link that the test keeps to code that wants to own one.
struct BorrowedLink : catalogue::Link
{
    explicit BorrowedLink(catalogue::Link& link)
        : l(link)
    {
    }
    void connect() override { l.connect(); }
    void exec(const QString& sql) override { l.exec(sql); }
    QVariant firstValue(const QString& sql) override { return l.firstValue(sql); }
    QStringList tableNames(const QString& c, const QString& s) override { return l.tableNames(c, s); }
    QStringList catalogNames() override { return l.catalogNames(); }
    catalogue::ExistingColumns columns(const QString& t, const QString& s) override { return l.columns(t, s); }
    void startTransaction() override { l.startTransaction(); }
    void commit() override { l.commit(); }
    void rollback() override { l.rollback(); }
    QString databaseFile() const override { return l.databaseFile(); }

    catalogue::Link& l;
};

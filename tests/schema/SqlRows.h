#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Every row of a query, each value as text: NULL for null, numbers without trailing zeros, texts without
// trailing blanks, date-times as "yyyy-MM-dd hh:mm:ss". A failing query is reported as a test failure and gives no
// rows.
QList<QStringList> sqlRows(QSqlDatabase db, const QString& sql);

// Statements run inside a transaction that is rolled back at the end, so cases on the shared database leave
// no rows behind; the tables named are emptied first inside the same transaction.
class Scratch
{
public:
    explicit Scratch(QSqlDatabase db, const QStringList& emptyTables = {});
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    void exec(const QString& sql);
    void exec(const QStringList& statements);
    QList<QStringList> rows(const QString& sql) { return sqlRows(m_db, sql); }

private:
    QSqlDatabase m_db;
};

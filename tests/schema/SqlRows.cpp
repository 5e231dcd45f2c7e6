/*
 * Turns query results into plain text that tests can compare directly, and runs statements in a
 * transaction that ends with the Scratch object. Both report engine errors as test failures and do
 * not throw.
 */
#include "SqlRows.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {
// The order matters: null is settled first, and zeros are cut only after the padding is gone.
// "21875000.0000" becomes "21875000".
QString text(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QString s = value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'f', 8) : value.toString();
    // Labels of the views are fixed-width texts; their padding is no part of the value.
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    // Needs exactly one point, so whole numbers such as "100" keep their zeros and a date such as
    // "05.03.2024" is left alone.
    static const QRegularExpression decimal(QStringLiteral("^-?\\d+\\.\\d*$"));
    if (decimal.match(s).hasMatch()) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        // A tiny negative number prints as "-0.00000000" and would otherwise end as "-0".
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
    }
    return s;
}
} // namespace

QList<QStringList> sqlRows(QSqlDatabase db, const QString& sql)
{
    QList<QStringList> rows;
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return rows;
    }
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << text(query.value(i));
        rows << row;
    }
    // An engine error while fetching (a division by zero in a view, say) ends the rows early.
    if (query.lastError().isValid())
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
    return rows;
}

Scratch::Scratch(QSqlDatabase db, const QStringList& emptyTables)
    : m_db(db)
{
    // Must come before the deletes, or the rollback could not bring the emptied tables back.
    EXPECT_TRUE(m_db.transaction()) << m_db.lastError().text().toStdString();
    for (const QString& table : emptyTables)
        exec(QStringLiteral("DELETE FROM ") + table);
}

Scratch::~Scratch()
{
    m_db.rollback();
}

void Scratch::exec(const QString& sql)
{
    QSqlQuery query(m_db);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
}

void Scratch::exec(const QStringList& statements)
{
    for (const QString& sql : statements)
        exec(sql);
}

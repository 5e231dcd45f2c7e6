#pragma once

#include "schema/CatalogueData.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace schema {

// Firebird CREATE TABLE text of one table, built line by line as the shared table model renders it:
// one line per column, each carrying its own CR LF besides the CR LF that joins the lines.
class TableBuilder
{
public:
    struct Field
    {
        QString name;
        ColumnType type;
        int size;
        int decimals;
        bool autoInc;
    };

    QString TableName;
    bool TempTable = false;

    void resetFields() { m_fields.clear(); }
    void addField(const QString& name, ColumnType type, int size, int decimals, bool autoInc);
    const std::vector<Field>& fields() const { return m_fields; }

    // Replaces the lines with the CREATE TABLE text; with bAddAutoIncField the first autoinc column becomes
    // the NOT NULL primary key, otherwise a plain INTEGER.
    void CreateTableSQL(bool bAddAutoIncField);
    const QStringList& lines() const { return m_lines; }
    // All lines, each followed by CR LF.
    QString GetTextStr() const;

private:
    std::vector<Field> m_fields;
    QStringList m_lines;
};

} // namespace schema

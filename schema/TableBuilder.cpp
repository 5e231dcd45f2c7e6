/*
 * Renders a list of columns as the text of a Firebird CREATE TABLE statement. Columns are
 * collected first, CreateTableSQL turns them into m_lines, and GetTextStr joins those lines.
 * Rendering leaves the column list in place, so the next table needs resetFields before its own
 * columns are added.
 */
#include "schema/TableBuilder.h"

namespace schema {

namespace {
const char kCollate[] = "CHARACTER SET WIN1254 COLLATE PXW_TURK";
const char kText[] = "BLOB SUB_TYPE TEXT SEGMENT SIZE 5";
const char kPicture[] = "BLOB SUB_TYPE BINARY SEGMENT SIZE 5";
const char kAutoIncWord[] = "";
} // namespace

void TableBuilder::addField(const QString& name, ColumnType type, int size, int decimals, bool autoInc)
{
    // The flag is also set for the AutoInc type, but the SQL follows the type alone: an Integer
    // column with autoInc set is still written as plain INTEGER.
    m_fields.push_back({ name, type, size, decimals, autoInc || type == ColumnType::AutoInc });
}

void TableBuilder::CreateTableSQL(bool bAddAutoIncField)
{
    m_lines.clear();
    // The old lines are already gone here, so a builder without columns gives empty text.
    if (m_fields.empty())
        return;
    const QString name = TempTable ? TableName.toUpper() : TableName;
    m_lines << (TempTable ? "ReCreate Global Temporary Table " : "Create Table ") + name + "(";
    bool keyWritten = false;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const Field& f = m_fields[i];
        QString text;
        switch (f.type) {
        case ColumnType::AutoInc:
            if (bAddAutoIncField && !keyWritten)
                text = QString(" INTEGER NOT NULL %1 PRIMARY KEY ").arg(kAutoIncWord);
            else
                text = " INTEGER ";
            // A table takes one primary key, so a second autoinc column becomes plain INTEGER.
            keyWritten = true;
            break;
        case ColumnType::Integer:
            text = " INTEGER";
            break;
        case ColumnType::Float:
        case ColumnType::Float2:
            // Two decimals give DECIMAL(18, 2); the size is not used.
            text = QString(" DECIMAL(18, %1) ").arg(f.decimals);
            break;
        case ColumnType::String:
            text = QString(" VARCHAR (%1) %2").arg(f.size).arg(kCollate);
            break;
        case ColumnType::Timestamp:
            text = " TIMESTAMP ";
            break;
        case ColumnType::Memo:
        case ColumnType::AnsiMemo:
            text = QString(" %1 %2").arg(kText, kCollate);
            break;
        case ColumnType::Blob:
            text = QString(" %1").arg(kPicture);
            break;
        }
        const bool last = i + 1 == m_fields.size();
        m_lines << f.name + text + (last ? ")" : ",") + "\r\n";
    }
}

QString TableBuilder::GetTextStr() const
{
    QString text;
    for (const QString& line : m_lines)
        text += line + "\r\n";
    return text;
}

} // namespace schema

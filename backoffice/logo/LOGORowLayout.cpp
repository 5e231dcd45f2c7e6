/*
 * Turns compact lists of column names and values into a checked row layout, and renders that
 * layout as one INSERT statement. buildRowLayout splits and pairs the texts and then runs
 * checkRowLayout, so a layout it returns has passed the checks; without and withValues derive
 * changed copies and do not run them again. Placeholders stay in the layout as plain text until
 * insertSQL fills them, so one layout serves many rows. Faults are raised as Error before any SQL
 * text is returned.
 */
#include "backoffice/logo/LOGORowLayout.h"

#include "data/Error.h"

#include <QRegularExpression>
#include <QSet>

namespace vz::logo {

namespace {

// Empty parts are kept: "A,,B" gives three parts and an empty text gives one empty part.
// buildRowLayout compares part counts, so dropping them would shift values to other columns.
QStringList splitTrimmed(const QString& text, QChar separator)
{
    QStringList parts = text.split(separator);
    for (QString& part : parts)
        part = part.trimmed();
    return parts;
}

// Fills the {NAME} placeholders of a value; a placeholder without a value is a fault of the caller.
QString fillValue(const QString& value, const TRowValues& values, const QString& layout, const QString& column)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(value);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1);
        // Asked first because value() returns an empty string for a missing key, which would leave
        // a hole in the SQL instead of an error.
        if (!values.contains(key))
            throw Error(QStringLiteral("%1 satırının %2 sütunu için %3 değeri verilmedi.").arg(layout, column, key));
        // Adds the literal text since the previous match, then the value, which is not scanned for
        // placeholders again. With N = 5, "{N}+1" gives "5" here and the return adds "+1".
        out += value.mid(last, m.capturedStart() - last) + values.value(key);
        last = m.capturedEnd();
    }
    return out + value.mid(last);
}

} // namespace

int TRowLayout::indexOf(const QString& column) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns.at(i).Name == column)
            return i;
    return -1;
}

TRowLayout TRowLayout::without(const QStringList& columns) const
{
    TRowLayout out { Name, {} };
    for (const QString& name : columns)
        if (indexOf(name) < 0)
            throw Error(QStringLiteral("%1 satırında %2 sütunu yok.").arg(Name, name));
    for (const TRowColumn& column : Columns)
        if (!columns.contains(column.Name))
            out.Columns.append(column);
    return out;
}

// Columns keep their position and their Extended mark; only the value text is replaced.
TRowLayout TRowLayout::withValues(const QHash<QString, QString>& values) const
{
    TRowLayout out = *this;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int i = out.indexOf(it.key());
        if (i < 0)
            throw Error(QStringLiteral("%1 satırında %2 sütunu yok.").arg(Name, it.key()));
        out.Columns[i].Value = it.value();
    }
    return out;
}

TRowLayout buildRowLayout(const QString& name, const TColumnGroup* groups, int count)
{
    TRowLayout layout { name, {} };
    for (int g = 0; g < count; ++g) {
        const QStringList columns = splitTrimmed(QString::fromUtf8(groups[g].Columns), QLatin1Char(','));
        const QStringList values = splitTrimmed(QString::fromUtf8(groups[g].Values), QLatin1Char('|'));
        // A single value is repeated for every column: "A,B,C" with "0" gives three zeros. "A,B,C"
        // with "1|2" fits neither case and is refused.
        if (values.size() != 1 && values.size() != columns.size())
            throw Error(QStringLiteral("%1 satırında %2 sütun için %3 değer var (%4).")
                            .arg(name)
                            .arg(columns.size())
                            .arg(values.size())
                            .arg(columns.join(QLatin1Char(','))));
        for (int c = 0; c < columns.size(); ++c)
            layout.Columns.append(
                { columns.at(c), values.size() == 1 ? values.first() : values.at(c), groups[g].Extended });
    }
    checkRowLayout(layout);
    return layout;
}

void checkRowLayout(const TRowLayout& layout)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Z0-9_]+$"));
    QSet<QString> seen;
    for (const TRowColumn& column : layout.Columns) {
        if (!identifier.match(column.Name).hasMatch())
            throw Error(QStringLiteral("%1 satırında geçersiz sütun adı: '%2'.").arg(layout.Name, column.Name));
        // In the compact form insertSQL puts LOGICALREF first itself, so a layout that held it too
        // would name the column twice.
        if (column.Name == QLatin1String("LOGICALREF"))
            throw Error(QStringLiteral("%1 satırı LOGICALREF sütununu kendisi yazmamalı.").arg(layout.Name));
        if (seen.contains(column.Name))
            throw Error(QStringLiteral("%1 satırında %2 sütunu iki kez var.").arg(layout.Name, column.Name));
        // Values are SQL text, so an empty SQL string is written as two quotes and passes. A truly
        // empty value would leave nothing between two commas of the VALUES list.
        if (column.Value.isEmpty())
            throw Error(QStringLiteral("%1 satırının %2 sütununun değeri yok.").arg(layout.Name, column.Name));
        seen.insert(column.Name);
    }
}

// Has to choose columns by the same rule and in the same order as insertSQL, or checks made on
// this list would not describe the real statement.
QStringList rowColumns(const TRowLayout& layout, bool compact)
{
    QStringList names;
    if (compact)
        names << QStringLiteral("LOGICALREF");
    for (const TRowColumn& column : layout.Columns)
        if (!(compact && column.Extended))
            names << column.Name;
    return names;
}

QString insertSQL(const TRowLayout& layout, const QString& table, bool compact, const TRowValues& values)
{
    QStringList names;
    QStringList filled;
    // @LR is a SQL variable that this text does not declare; the batch that runs the compact
    // statement has to declare and set it beforehand.
    if (compact) {
        names << QStringLiteral("LOGICALREF");
        filled << QStringLiteral("@LR");
    }
    for (const TRowColumn& column : layout.Columns) {
        if (compact && column.Extended)
            continue;
        // Name and value are appended together, after the skip above, which keeps the two lists
        // aligned position by position.
        names << column.Name;
        filled << fillValue(column.Value, values, layout.Name, column.Name);
    }
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + filled.join(QStringLiteral(", ")) + QStringLiteral(")");
}

} // namespace vz::logo

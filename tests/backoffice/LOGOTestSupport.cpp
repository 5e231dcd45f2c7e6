/*
 * Stands in for a live server in the LOGO tests and checks SQL text by its structure alone. The
 * fixture writes a settings file to a temporary folder, creates the module on it and hands the
 * same recorder to both the module and its port, so executed batches and look-ups meet in one log.
 * The free functions need no fixture: they walk a text character by character, counting
 * parentheses outside quotes.
 */
#include "LOGOTestSupport.h"

#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>

RecordingLOGO::RecordingLOGO(QObject* owner)
    : TvzLOGODataMod(owner)
{
    // Batches are wrapped for SQL Server; the connection itself is never opened.
    conn->SetParams({ QStringLiteral("DriverID=MSSQL") });
    FPostingPauseMs = 0;
}

void RecordingLOGO::RunStatement(db::Query& query, bool open)
{
    if (open)
        throw vz::Error(QStringLiteral("the recording module answers look-ups through its port only"));
    // Logged before the failure test, so a batch that is made to fail still appears in the log.
    m_rec->log << QStringLiteral("exec: ") + query.SQL();
    // The empty test matters: every text contains the empty string, so without it each batch would
    // fail.
    if (!m_rec->failExec.isEmpty() && query.SQL().contains(m_rec->failExec))
        throw vz::Error(QStringLiteral("[FreeTDS][SQL Server]Invalid object name"));
}

LOGOFixture::LOGOFixture(const QByteArray& settings)
{
    folder.write(QStringLiteral("VESKORA.DAT"), settings);
    dm = vz::TvzUniversalDataMod::Create<RecordingLOGO>(nullptr, folder.path());
    dm->setRecorder(rec);
    dm->setSqlPort(std::make_unique<RecordingPort>(rec));
    dm->setFirmaDonem(1, 1);
}

LOGOFixture::~LOGOFixture()
{
    // Created without an owner, so the fixture deletes it; the body runs before the members go,
    // while the folder and the recorder still exist.
    delete dm;
}

namespace {

// Splits a parenthesised list at its top-level commas, outside quoted literals.
QStringList topLevelItems(const QString& text, int from, int& end)
{
    QStringList items;
    int depth = 0;
    bool quote = false;
    QString current;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quote) {
            // A doubled quote inside a literal closes and reopens it at once, so 'a''b' stays one
            // item.
            current += c;
            if (c == QLatin1Char('\''))
                quote = false;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            quote = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            if (depth == 1)
                continue;
        } else if (c == QLatin1Char(')')) {
            --depth;
            if (depth == 0) {
                // The last item has no comma behind it and is added here; an empty pair of
                // parentheses therefore gives one empty item.
                items << current.trimmed();
                end = i;
                return items;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            items << current.trimmed();
            current.clear();
            continue;
        }
        if (depth >= 1)
            current += c;
    }
    end = -1;
    return items;
}

} // namespace

QStringList checkInsertStatements(const QString& sql)
{
    QStringList faults;
    int depth = 0;
    bool quote = false;
    for (const QChar c : sql) {
        if (c == QLatin1Char('\''))
            quote = !quote;
        else if (!quote && c == QLatin1Char('('))
            ++depth;
        else if (!quote && c == QLatin1Char(')') && --depth < 0)
            break;
    }
    if (quote)
        faults << QStringLiteral("a text literal is not closed");
    if (depth != 0)
        faults << QStringLiteral("parentheses do not balance");
    static const QRegularExpression insert(QStringLiteral("INSERT INTO ([A-Za-z0-9_]+) ?\\("));
    auto it = insert.globalMatch(sql);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString table = m.captured(1);
        int end = -1;
        // The match ends on the opening parenthesis, so one step back starts the scan at depth 0
        // on it.
        const QStringList columns = topLevelItems(sql, m.capturedEnd() - 1, end);
        if (end < 0) {
            faults << table + QStringLiteral(": column list not closed");
            continue;
        }
        const int values = sql.indexOf(QStringLiteral("VALUES"), end);
        // Without VALUES the list stays empty and end keeps the column list's position, so the
        // fault shows as a count, such as 3 columns, 0 values.
        const QStringList items = values < 0 ? QStringList() : topLevelItems(sql, sql.indexOf('(', values), end);
        if (end < 0) {
            faults << table + QStringLiteral(": value list not closed");
            continue;
        }
        if (columns.size() != items.size())
            faults << QStringLiteral("%1: %2 columns, %3 values").arg(table).arg(columns.size()).arg(items.size());
        QSet<QString> seen;
        for (const QString& column : columns) {
            if (seen.contains(column))
                faults << QStringLiteral("%1: %2 twice").arg(table, column);
            seen.insert(column);
        }
    }
    return faults;
}

QStringList splitTopLevel(const QString& text)
{
    QStringList parts;
    QString part;
    int depth = 0;
    bool quote = false;
    for (const QChar c : text) {
        if (c == '\'')
            quote = !quote;
        else if (!quote && c == '(')
            ++depth;
        else if (!quote && c == ')')
            --depth;
        if (!quote && depth == 0 && c == ',') {
            parts << part.trimmed();
            part.clear();
        } else {
            part += c;
        }
    }
    // The rest after the last comma always counts: "a, f(b, c), 'd,e'" gives three parts, and an
    // empty text gives one empty part.
    parts << part.trimmed();
    return parts;
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

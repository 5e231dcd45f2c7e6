#include "schema/Views.h"

#include "schema/FireBirdTables.h"
#include "schema/Procedures.h"
#include "schema/SqlExec.h"

#include <QStringList>

namespace schema {

QString viewProgressText(const QString& name)
{
    return name + QStringLiteral(" Viewi Oluşturuluyor...");
}

QString viewStatementText(const ViewEntry& entry)
{
    if (!entry.statement)
        return {};
    QString text;
    for (const QString& line : QString::fromUtf8(entry.statement).split(QLatin1Char('\n')))
        text += line + QStringLiteral("\r\n");
    return text;
}

void RecreateView(db::Connection& Conn, const QString& ViewName, const QString& SQL)
{
    tryExecSQL(Conn, QStringLiteral("DROP VIEW ") + ViewName);
    Conn.ExecSQL(SQL);
}

void TFBTablolarDatabase::CreateView(db::Connection& Conn)
{
    // A view that other views read cannot be dropped while they exist: on a database that has the views
    // already, drop them all first, the readers before what they read, so every view is created anew.
    // The customers' totals procedures read the account views: the totals procedures go first and come
    // back last.
    const bool totals = FTablePrefix.isEmpty();
    if (totals) {
        const QStringList names = procedures::TotalsNames();
        for (auto name = names.crbegin(); name != names.crend(); ++name)
            tryExecSQL(Conn, QStringLiteral("DROP PROCEDURE ") + *name);
    }
    for (int i = kViewCount - 1; i >= 0; --i) {
        if (kViewEntries[i].statement)
            tryExecSQL(Conn, QStringLiteral("DROP VIEW ") + QString::fromLatin1(kViewEntries[i].name));
    }
    for (const ViewEntry& entry : kViewEntries) {
        const QString name = QString::fromLatin1(entry.name);
        DoMessage(viewProgressText(name));
        if (entry.statement)
            RecreateView(Conn, name, viewStatementText(entry));
    }
    if (totals) {
        for (const QString& text : procedures::Totals())
            tryExecSQL(Conn, text);
    }
}

} // namespace schema

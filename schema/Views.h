#pragma once

#include "data/db/Connection.h"

#include <QString>

namespace schema {

// One view the catalogue knows: its name and its Firebird statement (UTF-8, lines separated by LF), or no
// statement for the views that only the back-office server has.
struct ViewEntry
{
    const char* name;
    const char* statement;
};

constexpr int kViewCount = 19;
// The views in the order the build runs them (ViewTexts.cpp); every view comes after the views it reads.
extern const ViewEntry kViewEntries[kViewCount];

// "<name> Viewi Oluşturuluyor...".
QString viewProgressText(const QString& name);
// The statement as it is sent: each line followed by CR LF.
QString viewStatementText(const ViewEntry& entry);

// Drops the view by name, ignoring any error, then executes its statement; an error of the statement is raised.
void RecreateView(db::Connection& Conn, const QString& ViewName, const QString& SQL);

} // namespace schema

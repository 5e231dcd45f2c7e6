// Views and indexes of the catalogue. The table build calls these steps in their places; they create
// nothing yet.
#include "schema/FireBirdTables.h"

namespace schema {

void TFBTablolarDatabase::DropIndexes(QSqlDatabase& /*Conn*/) { }

void TFBTablolarDatabase::CreateView(QSqlDatabase& /*Conn*/) { }

void TFBTablolarDatabase::CreateIndex(QSqlDatabase& /*Conn*/) { }

void TFireBirdTables::DropIndex(
    QSqlDatabase& /*Conn*/, const QString& /*ixName*/, const QString& /*tblName*/, const QString& /*fld*/)
{
}

void TFireBirdTables::CheckIndex(
    QSqlDatabase& /*Conn*/, const QString& /*ixName*/, const QString& /*tblName*/, const QString& /*fld*/)
{
}

} // namespace schema

// Views and indexes of the catalogue. The table build calls these steps in their places; they create
// nothing yet.
#include "schema/FireBirdTables.h"

namespace schema {

void TFBTablolarDatabase::DropIndexes(db::Connection& /*Conn*/) { }

void TFBTablolarDatabase::CreateView(db::Connection& /*Conn*/) { }

void TFBTablolarDatabase::CreateIndex(db::Connection& /*Conn*/) { }

void TFireBirdTables::DropIndex(
    db::Connection& /*Conn*/, const QString& /*ixName*/, const QString& /*tblName*/, const QString& /*fld*/)
{
}

void TFireBirdTables::CheckIndex(
    db::Connection& /*Conn*/, const QString& /*ixName*/, const QString& /*tblName*/, const QString& /*fld*/)
{
}

} // namespace schema

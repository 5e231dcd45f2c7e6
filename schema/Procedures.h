#pragma once

#include <QString>
#include <QStringList>

namespace schema {

// Definitions of the stored procedures of the small edition's database. Each is one statement beginning with
// CREATE OR ALTER PROCEDURE, so running it again replaces the procedure.
namespace procedures {

// res = rval less iskonto per cent, exact to four decimals for every DECIMAL(18, 4) amount.
QString IskontoDus();
// res = the sum of four percentage discounts taken one after the other from tutar.
QString IskontoTutari();
// res = trh as "dd.mm.yyyy".
QString DateToStr();
// RES = 1 when VAL converts to a number (one row); a plain call gives 0 otherwise.
QString IsNumeric();

// The four utility procedures in the order the database is set up with them, before its views.
QStringList Utility();

} // namespace procedures

} // namespace schema

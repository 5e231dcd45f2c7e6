#pragma once

#include <QString>
#include <QStringList>
#include <functional>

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

// The stored totals of up to kStokToplamKeys items (GIREN, CIKAN; a NULL key names none) and of one
// customer (BAKIYE, TLBAKIYE), and a collection's balance statement. The items' totals are what the stock
// movement view sums for each (STOKMIKTARLARI answers them for one item, read-only), summed from the
// movement tables by the view's own expressions: reading the view itself evaluated every one of its
// columns, prices through the discount procedures included, for every row of the item's history. The
// customer's are the whole recompute's statements limited to that KARTNO. A procedure is compiled once per
// connection, while a statement over the views is compiled anew at every run.
constexpr int kStokToplamKeys = 20;
QString StokMiktarlari();
QString StokToplamHesapla();
QString CariToplamHesapla();
QString CariBakiyeHesapla();

// The four above, each after what it calls; the customer's read the views, so they come after them and go
// before the views are dropped (in the opposite order).
QStringList Totals();
// Their names, as RDB$PROCEDURES holds them.
QStringList TotalsNames();
// "SELECT COUNT(*) AS N" of those of them the database has.
QString TotalsCountSQL();
// Creates those of them that are missing. `count` answers the number a "SELECT COUNT(*) AS N" text gives,
// `exec` runs one statement and commits it. Nothing here is an error: without them a posting runs the
// statements themselves.
void EnsureTotals(
    const std::function<int(const QString& sql)>& count, const std::function<void(const QString& sql)>& exec);

} // namespace procedures

} // namespace schema

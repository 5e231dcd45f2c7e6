#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace db {
class Connection;
class Query;
} // namespace db

namespace report {

class TReport;
class ReportQuery;

// The six functions the report data modules give the designs, in the order they are registered.
const QStringList& VeskoraFunctionDeclarations();

// What the functions need of the module that registers them.
struct ScriptHost
{
    // The database of GetDBValue.
    std::function<db::Connection*()> connection;
    // Rounding of FormatBakiye to two decimals (the till and the per-use module round differently).
    std::function<long double(long double)> round2;
    std::function<QString()> driverName;
};

// Registers the six functions in the report under the category "VESKORA"; a name the report
// already knows (a design's own function) keeps its own.
void RegisterVeskoraFunctions(TReport& report, const ScriptHost& host);

// The first column of the first row of `sql` on `query`; for no row or NULL the empty value of
// the column's type (0, false or an empty text). The query is closed and cleared afterwards.
QVariant GetDBValue(db::Query& query, const QString& sql);

// Running balances of a statement query: TLDURUM and CARIDURUM of each row get the balance text of
// the sums of TLBORC - TLALACAK and CARIBORC - CARIALACAK so far. Nothing when the query is not open;
// raises vz::Error when a column is missing.
void CalcCariHesapDetay(ReportQuery* query);

// ",0.00 B" for a debit, ",0.00 A" for a credit (as its absolute value), ",0.00 -" for zero.
QString BakiyeText(long double x);

// A balance with its letter: "12.50 (B)", "12.50 (A)"; a balance that rounds to 0 gives "00".
QString FormatBakiye(long double B, const std::function<long double(long double)>& round2);

} // namespace report

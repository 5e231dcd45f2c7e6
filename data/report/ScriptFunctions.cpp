/*
 * Gives report designs their callable functions. Registration walks the declaration list and hands
 * each entry a copy of one lambda, which picks its branch by upper-cased name, checks the
 * arguments that branch needs and calls the plain functions below. Host callbacks settle the
 * connection, the rounding and the driver name, with a fallback for each one left unset. A missing
 * argument or column raises vz::Error.
 */
#include "data/report/ScriptFunctions.h"

#include "data/Error.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "data/report/Report.h"

#include <cmath>

namespace report {

namespace {

const QString kCategory = QStringLiteral("VESKORA");

// Only a QueryRef passes: a plain text holding the query's name is refused just like a missing
// argument. Both callers cope with a null result from OpenQuery.
ReportQuery* queryArgument(TReport& report, const QVariantList& args, const char* function)
{
    if (args.isEmpty() || args.at(0).typeId() != qMetaTypeId<QueryRef>())
        throw vz::Error(QStringLiteral("%1 bir sorgu adı ister.").arg(QLatin1String(function)));
    return report.OpenQuery(args.at(0).value<QueryRef>().name);
}

double numberArgument(const QVariantList& args, const char* function)
{
    if (args.isEmpty())
        throw vz::Error(QStringLiteral("%1 bir sayı ister.").arg(QLatin1String(function)));
    return ToNumber(args.at(0));
}

} // namespace

const QStringList& VeskoraFunctionDeclarations()
{
    static const QStringList declarations = {
        QStringLiteral("Function GetDBValue(SQL: String): Variant;"),
        QStringLiteral("procedure QueryLoadAllRecords(Q: TFrxFDQuery);"),
        QStringLiteral("procedure CalcCariHesapDetay(Q: TFrxFDQuery);"),
        QStringLiteral("Function FormatBakiye(B: Single): String"),
        QStringLiteral("Function TLYaziIle(B: Single): String"),
        QStringLiteral("Function DriverName: String"),
    };
    return declarations;
}

void RegisterVeskoraFunctions(TReport& report, const ScriptHost& host)
{
    // One dispatcher for the six names, as the modules answer them.
    for (const QString& declaration : VeskoraFunctionDeclarations()) {
        // QString::toUpper ignores the locale, so the "i" of DriverName becomes a plain "I" under
        // Turkish settings too and matches the literals below.
        const QString name = TReport::FunctionNameOf(declaration).toUpper();
        report.AddFunction(
            declaration, kCategory, QString(), [host, name](TReport& r, const QVariantList& args) -> QVariant {
                if (name == QLatin1String("GETDBVALUE")) {
                    // A connection callback that is set decides alone: if it returns null, the
                    // error follows and the report's default connection is not tried.
                    db::Connection* conn = host.connection ? host.connection() : r.DefaultConnection();
                    if (!conn)
                        throw vz::Error(QStringLiteral("GetDBValue: veritabanı bağlantısı yok."));
                    if (args.isEmpty())
                        throw vz::Error(QStringLiteral("GetDBValue bir SQL metni ister."));
                    db::Query q(conn);
                    return GetDBValue(q, ValueToText(args.at(0)));
                }
                if (name == QLatin1String("QUERYLOADALLRECORDS")) {
                    // Report queries always fetch every row; the call only marks it.
                    if (ReportQuery* q = queryArgument(r, args, "QueryLoadAllRecords"))
                        q->fetchAll = true;
                    return QVariant();
                }
                if (name == QLatin1String("CALCCARIHESAPDETAY")) {
                    CalcCariHesapDetay(queryArgument(r, args, "CalcCariHesapDetay"));
                    return QVariant();
                }
                if (name == QLatin1String("FORMATBAKIYE"))
                    return FormatBakiye(numberArgument(args, "FormatBakiye"), host.round2);
                // For 12.34567 llround gives 123457, so 12.3457 is put into words; halves round
                // away from zero.
                if (name == QLatin1String("TLYAZIILE")) {
                    // The amount as currency: four decimals.
                    const long double amount = std::llround(numberArgument(args, "TLYaziIle") * 10000.0L) / 10000.0L;
                    return vz::AmountToWords(amount);
                }
                if (name == QLatin1String("DRIVERNAME"))
                    return host.driverName ? host.driverName() : QString();
                // Reached when a declaration has no branch above, so a new entry in the list needs
                // its own comparison here.
                return QVariant();
            });
    }
}

QVariant GetDBValue(db::Query& query, const QString& sql)
{
    // Declared before the SQL is set, so the cleanup also runs when Open() throws. The returned
    // value is built before the destructor closes the query.
    struct Cleanup
    {
        db::Query& q;
        ~Cleanup()
        {
            q.Close();
            q.SetSQL(QString());
        }
    } cleanup { query };
    query.SetSQL(sql);
    query.Open();
    if (query.FieldCount() == 0)
        return QString();
    const db::Field f = query.Fields(0);
    if (!query.IsEmpty() && !f.IsNull())
        return f.Value();
    // Reached with no row or with NULL. The type comes from the column itself, so dates and binary
    // columns also give the number 0.
    switch (f.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftTimeStampOffset:
    case ftBytes:
    case ftVarBytes:
    case ftAutoInc:
        return 0;
    case ftBoolean:
        return false;
    default:
        return QString();
    }
}

QString BakiyeText(long double x)
{
    if (x > 0)
        return vz::FormatFloat(QStringLiteral(",0.00 B"), x);
    if (x < 0)
        return vz::FormatFloat(QStringLiteral(",0.00 A"), -x);
    return vz::FormatFloat(QStringLiteral(",0.00 -"), 0);
}

void CalcCariHesapDetay(ReportQuery* query)
{
    if (!query || !query->active)
        return;
    // Every column is checked before the first write, so a missing one leaves the rows untouched.
    for (const char* column : { "KUR", "TLALACAK", "TLBORC", "TLDURUM", "CARIALACAK", "CARIBORC", "CARIDURUM" }) {
        if (query->fieldIndex(QLatin1String(column)) < 0)
            throw vz::Error(QStringLiteral("%1: '%2' alanı bulunamadı.").arg(query->name, QLatin1String(column)));
    }
    // Both sums start from zero and follow the row order. TLBORC 100, then TLALACAK 30, then
    // TLALACAK 90 give 100, 70 and -20: two debits and a credit of 20. The written columns are not
    // read, so a second call gives the same texts.
    long double tl = 0;
    long double cari = 0;
    for (int row = 0; row < query->rows.size(); ++row) {
        tl = tl - ToNumber(query->value(row, QStringLiteral("TLALACAK")))
            + ToNumber(query->value(row, QStringLiteral("TLBORC")));
        cari = cari - ToNumber(query->value(row, QStringLiteral("CARIALACAK")))
            + ToNumber(query->value(row, QStringLiteral("CARIBORC")));
        query->setValue(row, QStringLiteral("TLDURUM"), BakiyeText(tl));
        query->setValue(row, QStringLiteral("CARIDURUM"), BakiyeText(cari));
    }
}

// The figure comes from the rounded value, the letter from the sign of B. With the default
// rounding -0.004 becomes 0 and gets no letter, while -12.5 gets (A) and loses its minus.
QString FormatBakiye(long double B, const std::function<long double(long double)>& round2)
{
    const long double rounded = round2 ? round2(B) : vz::RoundDecimals(B, 2);
    if (rounded != 0) {
        if (B > 0)
            return vz::FormatFloat(QStringLiteral(",0.00 (B)"), rounded);
        return vz::FormatFloat(QStringLiteral(",0.00 (A)"), std::fabs(rounded));
    }
    return vz::FormatFloat(QStringLiteral("0,0"), rounded);
}

} // namespace report

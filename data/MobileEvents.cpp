/*
 * Builds and runs the SQL that records mobile events and looks for an event already recorded. Date
 * patterns are expanded by a small formatter here, and its text goes into the statements. The two
 * SQL builders only return strings in one of two dialects, SQL Server or one with Firebird
 * generators, and the module methods add the table prefix and execute them. Saving does not look
 * for duplicates itself, so a caller that wants none must check first.
 */
#include "data/MobileEvents.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/UniversalDataMod.h"

namespace vz {

namespace {

// Both builders format the amount here, so an equal Tutar gives equal text in the INSERT and in
// the TUTAR comparison.
QString amountText(double Tutar)
{
    return FloatToStr(static_cast<long double>(Tutar), FixedFormat());
}

// Counts the same letter from `at` on, ignoring case: "yyyy" gives 4 and "Mm" gives 2. `at` must
// lie inside the pattern.
int runLength(const QString& pattern, int at)
{
    const QChar c = pattern.at(at).toLower();
    int n = at;
    while (n < pattern.size() && pattern.at(n).toLower() == c)
        ++n;
    return n - at;
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

// Walks the pattern one run of equal characters at a time. In "hh:mm dd.mm" the first mm follows
// the hour and gives minutes; that run clears afterHour, so the second gives the month.
QString FormatDateTimePattern(const QString& pattern, const QDateTime& D)
{
    const QDate date = D.date();
    const QTime time = D.time();
    QString out;
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote that is never closed takes the rest of the pattern, and i then passes the
            // end and stops the loop. Quoted text leaves afterHour alone, so in "hh'h'mm" the mm
            // still means minutes.
            const int end = pattern.indexOf(c, i + 1);
            const int stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int n = runLength(pattern, i);
        if (lc == QLatin1Char('y')) {
            // One or two letters give the year within its century, so 2024 becomes 24; three or
            // more give at least four digits.
            out += n <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year()).rightJustified(4, '0');
        } else if (lc == QLatin1Char('m')) {
            const int value = afterHour ? time.minute() : date.month();
            out += n >= 2 ? twoDigits(value) : QString::number(value);
        } else if (lc == QLatin1Char('d')) {
            out += n >= 2 ? twoDigits(date.day()) : QString::number(date.day());
        } else if (lc == QLatin1Char('h')) {
            out += n >= 2 ? twoDigits(time.hour()) : QString::number(time.hour());
        } else if (lc == QLatin1Char('n')) {
            out += n >= 2 ? twoDigits(time.minute()) : QString::number(time.minute());
        } else if (lc == QLatin1Char('s')) {
            out += n >= 2 ? twoDigits(time.second()) : QString::number(time.second());
        } else if (lc == QLatin1Char('z')) {
            // Padding makes 7 ms "007" for zzz, while z or zz gives "7".
            out += n >= 3 ? QString::number(time.msec()).rightJustified(3, '0') : QString::number(time.msec());
        } else {
            // Separators and letters without a meaning here are copied unchanged.
            out += pattern.mid(i, n);
        }
        // Only a letter right after the hour, separators aside, makes the next "m" minutes.
        if (c.isLetter())
            afterHour = lc == QLatin1Char('h');
        i += n;
    }
    return out;
}

QString SaveVZDataSQL(const QString& prefix, int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
    int FIstiyor, bool useSQLServer, const QString& uDateFormat)
{
    QString sql;
    // DMY makes the server read 05.03.2024 as 5 March whatever the login's language, so
    // uDateFormat should put the day before the month here.
    if (useSQLServer)
        sql += QStringLiteral("SET DATEFORMAT DMY ");
    sql += QStringLiteral(" INSERT INTO ") + prefix + QStringLiteral("TBLVZONLINEDATA(");
    if (!useSQLServer)
        sql += QStringLiteral("ID,");
    sql += QStringLiteral("MODUL, PERSONEL, CARIID, TARIH, TUTAR, ISTIYOR) ") + QStringLiteral(" VALUES(");
    // Must stay in step with the "ID," added to the column list above, or each value would shift
    // by one column.
    if (!useSQLServer)
        sql += QStringLiteral("GEN_ID(TBLVZONLINEDATA_GEN, 1),");
    sql += QString::number(modul) + ',' + QString::number(personel) + ',' + QString::number(Cari) + ','
        + QuotedStr(FormatDateTimePattern(uDateFormat, Tarih)) + ',' + amountText(Tutar) + ','
        + QString::number(FIstiyor) + ')';
    return sql;
}

QString CheckVZDataSQL(const QString& prefix, int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
    bool useSQLServer, const QString& uDateFormat)
{
    const QString keys = QStringLiteral(" MODUL = ") + QString::number(modul) + QStringLiteral(" AND ")
        + QStringLiteral(" PERSONEL = ") + QString::number(personel) + QStringLiteral(" AND ")
        + QStringLiteral(" CARIID = ") + QString::number(Cari) + QStringLiteral(" AND ");
    // Style 100 writes a moment without seconds, so 10:15:20 and 10:15:50 count as equal.
    // uDateFormat plays no part in this branch.
    if (useSQLServer)
        return QStringLiteral("SET DATEFORMAT DMY  Declare @T DateTime  Set @T = ")
            + QuotedStr(FormatDateTimePattern(QStringLiteral("dd.mm.yyyy hh:nn"), Tarih))
            + QStringLiteral(" Select Count(*) from ") + prefix + QStringLiteral("TBLVZONLINEDATA WHERE ") + keys
            + QStringLiteral(" CONVERT(VARCHAR, TARIH, 100) = CONVERT(VARCHAR, @T, 100) AND ")
            + QStringLiteral(" TUTAR = ") + amountText(Tutar);
    // Here the formatted moment itself is compared, so uDateFormat must be the one used when the
    // row was saved. ISTIYOR is not compared in either branch.
    return QStringLiteral("Select Count(*) from ") + prefix + QStringLiteral("TBLVZONLINEDATA WHERE ") + keys
        + QStringLiteral(" TARIH = ") + QuotedStr(FormatDateTimePattern(uDateFormat, Tarih)) + QStringLiteral(" AND ")
        + QStringLiteral(" TUTAR = ") + amountText(Tutar);
}

void TvzUniversalDataMod::saveVZData(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
    int FIstiyor, bool useSQLServer, const QString& uDateFormat)
{
    ExecQuery(SaveVZDataSQL(GetTablePrefix(false, true), modul, personel, Cari, Tarih, Tutar, FIstiyor, useSQLServer,
                  uDateFormat),
        false);
}

bool TvzUniversalDataMod::checkVZDataExist(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
    const QString& BelgeNo, bool useSQLServer, const QString& uDateFormat, bool checkFromVZData)
{
    // BelgeNo matters only on this path; the event table is searched without it.
    if (!checkFromVZData)
        return checkVZBelgeExist(modul, personel, Cari, Tarih, Tutar, BelgeNo);
    const QString sql
        = CheckVZDataSQL(GetTablePrefix(false, true), modul, personel, Cari, Tarih, Tutar, useSQLServer, uDateFormat);
    // toLongLong gives 0 for a value that is not a number, which then reads as not recorded.
    return GetDBValue(sql, 0).toLongLong() > 0;
}

} // namespace vz

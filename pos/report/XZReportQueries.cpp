/*
 * Turns an analysis number and a date range into the statement, column lists, summaries and chart
 * settings of one report list, and works out the small layout and axis figures the report window
 * needs. The analysis is assembled as text around the base statements handed in, with the data
 * module supplying the driver name, the date format and some chart statements. The remaining
 * functions are plain calculations on their arguments, and no function here keeps state between
 * calls.
 */
#include "pos/report/XZReportQueries.h"

#include "backoffice/VeskoraDataMod.h"
#include "data/UniversalDataMod.h"

#include <QHash>
#include <QSize>
#include <algorithm>
#include <cmath>

namespace pos {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Wraps a whole statement as a derived table named A, so whatever is added outside must name its
// columns through A.
QString derived(const QString& base)
{
    return QStringLiteral("(") + kCrLf + base + kCrLf + QStringLiteral(") A");
}

} // namespace

// The position in this list is the analysis number: XZAnalysis looks its caption up by kind, so
// the order must follow the xz constants.
QStringList XZAnalysisCaptions()
{
    return { QStringLiteral("Satışlar"), QStringLiteral("Tahsilatlar"), QStringLiteral("İptaller"),
        QStringLiteral("En Çok Satan 10"), QStringLiteral("En Az Satan 10"), QStringLiteral("İşlem Görmeyenler") };
}

TXZAnalysis XZAnalysis(
    int kind, const TXZBaseStatements& base, vz::TvzUniversalDataMod& dm, const QDateTime& start, const QDateTime& end)
{
    TXZAnalysis a;
    // An unknown kind gets an untouched TXZAnalysis, which also keeps the caption look-up below
    // within its list.
    if (kind < 0 || kind >= xzAnalysisCount)
        return a;
    a.Caption = XZAnalysisCaptions().at(kind);
    const QString driver = dm.DriverName();
    const QString format = dm.formatDateTimeStr(true);
    // Brings its own WHERE, so it can only follow a FROM without one, and the base statement must
    // expose KAYITTARIHI.
    const QString range
        = QStringLiteral(" WHERE ") + vz::ReportRangeSQL(format, QStringLiteral("A.KAYITTARIHI"), start, end);
    // Day-month-year literals need SQL Server told so; every list here carries dates.
    const QString head = driver == QLatin1String("MSSQL") ? QStringLiteral("SET DATEFORMAT DMY") + kCrLf : QString();
    a.LeftAxis = QStringLiteral("Tutar");
    a.BottomAxis = QStringLiteral("Saat");
    switch (kind) {
    case xzSatislar:
        // The lines carry their profit after every discount, the one the "Kar" box sums; the price shown
        // beside an amount with VAT is the unit price with VAT that makes it.
        a.SQL = head + QStringLiteral("SELECT A.* FROM ") + derived(base.SatisQ) + range;
        // Captions and fields pair up by position, so a column is added or removed in both strings
        // at the same place.
        a.ColumnCaptions = QStringLiteral("Firma;Tarih;Saat;Belge No;Cinsi;Miktarı;Fiyatı;Tutarı;Kar");
        a.ColumnFields = QStringLiteral("FIRMA:0;TARIH:0;SAAT;BELGENO:0;CINSI;MIKTARI;KDVDAHILFIYAT;TUTARI;KAR");
        a.Summaries = { { QStringLiteral("TUTARI"), 0 }, { QStringLiteral("KAR"), 0 }, { QStringLiteral("CINSI"), 1 } };
        a.Chart = TXZAnalysis::chartStatement;
        a.ChartSQL = dm.TERVOSatisChartSQL(start, end);
        a.ChartTitle = QStringLiteral("SATIŞLAR");
        break;
    case xzTahsilatlar:
        // Without COALESCE a receipt with only cash or only card would get a NULL total, as NULL
        // plus a number is NULL.
        a.SQL = head + QStringLiteral("SELECT A.*, COALESCE(A.NAKIT, 0) + COALESCE(A.VISA, 0) AS TOPLAM FROM ")
            + derived(base.TahsilatQ) + range;
        a.ColumnCaptions = QStringLiteral("Firma;Tarih;Saat;Belge No;Nakit;VISA;Toplam");
        a.ColumnFields = QStringLiteral("FIRMA:0;TARIH:0;SAAT;BELGENO:0;NAKIT;VISA;TOPLAM");
        a.Summaries = { { QStringLiteral("NAKIT"), 0 }, { QStringLiteral("VISA"), 0 }, { QStringLiteral("TOPLAM"), 0 },
            { QStringLiteral("SAAT"), 1 } };
        a.Chart = TXZAnalysis::chartStatement;
        a.ChartSQL = dm.TERVOTahsilatChartSQL(start, end);
        a.ChartTitle = QStringLiteral("TAHSİLATLAR");
        break;
    case xzIptaller:
        a.SQL = head + QStringLiteral("SELECT A.* FROM ") + derived(base.FaturaIptalQ) + range;
        a.ColumnCaptions = QStringLiteral("Personel;Tarih;Saat;İşlem;Tutarı");
        a.ColumnFields = QStringLiteral("PERSONEL:0;TARIH:0;SAAT;ISLEMTIPI;TUTAR");
        a.Summaries = { { QStringLiteral("TUTAR"), 0 }, { QStringLiteral("SAAT"), 1 } };
        a.Chart = TXZAnalysis::chartStatement;
        a.ChartSQL = QStringLiteral("SELECT A.SAAT, A.TUTAR FROM ") + derived(base.FaturaIptalQ) + range;
        a.ChartTitle = QStringLiteral("İPTALLER");
        break;
    case xzCokSatan10:
    case xzAzSatan10: {
        // TOP and FIRST both stand right after SELECT, so the rest of the statement is shared. The
        // limit applies after the ordering, so DESC or ASC decides which ten remain. Grouping is
        // by CINSI alone: items sharing that text merge into one row.
        const bool top = driver.compare(QLatin1String("MSSQL"), Qt::CaseInsensitive) == 0;
        a.SQL = head + QStringLiteral("SELECT ") + (top ? QStringLiteral("TOP") : QStringLiteral("FIRST"))
            + QStringLiteral(" 10 A.CINSI, SUM(A.MIKTARI) AS MIKTARI, SUM(A.TUTARI) AS TUTARI, SUM(A.KAR) AS KAR FROM ")
            + derived(base.SatisQ) + range + QStringLiteral(" GROUP BY A.CINSI ORDER BY SUM(A.MIKTARI) ")
            + (kind == xzCokSatan10 ? QStringLiteral("DESC") : QStringLiteral("ASC"));
        a.ColumnCaptions = QStringLiteral("Cinsi;Miktarı;Tutarı;Kar");
        a.ColumnFields = QStringLiteral("CINSI;MIKTARI;TUTARI;KAR");
        a.Summaries = { { QStringLiteral("TUTARI"), 0 }, { QStringLiteral("KAR"), 0 }, { QStringLiteral("CINSI"), 1 } };
        a.Chart = TXZAnalysis::chartFromRows;
        a.ChartTitle = kind == xzCokSatan10 ? QStringLiteral("EN ÇOK SATAN 10") : QStringLiteral("EN AZ SATAN 10");
        a.LeftAxis = QStringLiteral("Miktarı");
        a.BottomAxis = QStringLiteral("Cinsi");
        break;
    }
    case xzIslemGormeyenler:
        // The inner statement is used bare, so it must accept a WHERE at its end and name its
        // documents B. It must not yield a NULL, since a single one makes NOT IN true for no row.
        a.SQL = head + QStringLiteral("SELECT STOKKODU, CINSI FROM TBLSTOKLAR WHERE KARTNO NOT IN (")
            + base.IslemGormeyenQ + QStringLiteral(" WHERE ")
            + vz::ReportRangeSQL(format, QStringLiteral("B.KAYITTARIHI"), start, end)
            + QStringLiteral(") ORDER BY CINSI");
        a.ColumnCaptions = QStringLiteral("Stok Kodu;Cinsi");
        a.ColumnFields = QStringLiteral("STOKKODU;CINSI");
        a.Summaries = { { QStringLiteral("STOKKODU"), 1 } };
        break;
    }
    return a;
}

// Centres the hint on the bar, 10 below its top. With the bar's top at 200, a hint 30 high and the
// chart's bottom at 230, y = 210 would pass 225, so the hint moves above the bar to 165.
QPoint XZHintPosition(const QRect& bar, const QSize& hint, const QRect& chart)
{
    int x = bar.left() + bar.width() / 2 - hint.width() / 2;
    int y = bar.top() + 10;
    if (x + hint.width() > chart.right() - 5)
        x = chart.right() - 5 - hint.width();
    if (y + hint.height() > chart.bottom() - 5)
        y = bar.top() - (hint.height() + 5);
    return { x, y };
}

// Four of the first width plus 90, or two of the second plus 30, fill the strip: 1290 gives 300
// and 630. Below 410 and 190 the minimum of 80 takes over.
TXZStripWidths XZStripWidths(int stripWidth)
{
    return { std::max(80, (stripWidth - 90) / 4), std::max(80, (stripWidth - 30) / 2) };
}

QStringList XZDayEndTexts(const QList<QPair<int, QDateTime>>& dayEnds)
{
    QStringList texts;
    QHash<QString, int> seen;
    for (const auto& d : dayEnds) {
        texts << d.second.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        ++seen[texts.last()];
    }
    // Needs the finished counts, or the first of two equal texts would stay unmarked. Order and
    // length stay those of dayEnds, so an index fits both.
    for (int i = 0; i < texts.size(); ++i)
        if (seen.value(texts.at(i)) > 1)
            texts[i] += QStringLiteral(" (No ") + QString::number(dayEnds.at(i).first) + QLatin1Char(')');
    return texts;
}

TXZAxisTicks XZAxisTicks(double top)
{
    // Written as a negation so that NaN is caught too; the logarithm below needs a positive,
    // finite value.
    if (!(top > 0) || !std::isfinite(top))
        return { 1, 5, 6, 0 };
    // About five steps; the step's leading figure is 1, 2, 2.5 or 5 (10 is the next power's 1).
    const double raw = top / 5;
    // For a top of 1.2, raw is 0.24 and the exponent -1; 2.5 is the first lead that covers it,
    // giving step 0.25, five steps, six ticks and two decimals.
    int exponent = int(std::floor(std::log10(raw)));
    double lead = 10;
    for (double nice : { 1.0, 2.0, 2.5, 5.0 })
        if (raw <= nice * std::pow(10.0, exponent) * (1 + 1e-9)) {
            lead = nice;
            break;
        }
    // No lead was large enough: a top of 3 gives raw 0.6, above 0.5, so the step becomes 1.
    if (lead == 10) {
        lead = 1;
        ++exponent;
    }
    const double step = lead * std::pow(10.0, exponent);
    // The small subtraction keeps a top that is a whole number of steps from gaining an extra one
    // through rounding.
    const int steps = std::max(1, int(std::ceil(top / step - 1e-9)));
    // 2.5 × 10^k needs one decimal more than 10^k does.
    const int decimals = std::max(0, -exponent + (lead == 2.5 ? 1 : 0));
    return { step, steps * step, steps + 1, decimals };
}

// Fixed rather than taken from the system, so axis numbers use the decimal comma on any machine.
QLocale XZAxisLocale()
{
    return QLocale(QLocale::Turkish, QLocale::Turkey);
}

} // namespace pos

#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace vz {
class TvzUniversalDataMod;
}

namespace pos {

// The base statements of the X/Z report as the data module gives them (XZRaporuSQL).
struct TXZBaseStatements
{
    QString SatisQ, TahsilatQ, HarcamaQ, CokSatan10Q, AzSatan10Q, IslemGormeyenQ, FaturaIptalQ;
};

// The analyses of the X/Z window, in the order of its "İşlem" list.
enum TXZAnalysisKind
{
    xzSatislar = 0,
    xzTahsilatlar,
    xzIptaller,
    xzCokSatan10,
    xzAzSatan10,
    xzIslemGormeyenler,
    xzAnalysisCount
};

// Everything one analysis needs: its list statement, grid columns, footer totals and chart.
struct TXZAnalysis
{
    enum TChart
    {
        chartNone, // hidden
        chartStatement, // bars of SAAT / TUTAR from `ChartSQL`
        chartFromRows // bars of MIKTARI labelled CINSI from the list's rows
    };
    QString Caption; // the text of the "İşlem" entry
    QString SQL;
    QString ColumnCaptions; // "Firma;Tarih;…", over
    QString ColumnFields; // "FIRMA:0;TARIH:0;…" (":0" hidden)
    QList<QPair<QString, int>> Summaries; // field, kind (0 sum, 1 count)
    TChart Chart = chartNone;
    QString ChartSQL;
    QString ChartTitle;
    QString LeftAxis;
    QString BottomAxis;
};

QStringList XZAnalysisCaptions();

// The statement and shape of analysis `kind` over the documents saved after `start` and up to `end`.
TXZAnalysis XZAnalysis(
    int kind, const TXZBaseStatements& base, vz::TvzUniversalDataMod& dm, const QDateTime& start, const QDateTime& end);

// Where the chart's hint panel goes for the bar `bar` inside the chart `chart`: centred on the bar, 10
// pixels below its top, kept 5 pixels inside the right edge, and above the bar when it would come
// within 5 pixels of the bottom edge.
QPoint XZHintPosition(const QRect& bar, const QSize& hint, const QRect& chart);

// Widths of the box strip's parts: each of the four boxes, the grid's panel, and the chart (the rest).
struct TXZStripWidths
{
    int Box;
    int Grid;
};
TXZStripWidths XZStripWidths(int stripWidth);

// The texts of the day-end look-up, one per (ID, stored moment) in the same order: the moment to the
// second, so two day ends of one minute read apart; day ends that still read alike (pressed twice within
// a second) carry their number as well.
QStringList XZDayEndTexts(const QList<QPair<int, QDateTime>>& dayEnds);

// Round steps for a value axis from 0 to at least `top`: 1, 2, 2.5 or 5 times a power of ten, about
// five of them. An axis with nothing above 0 gets 0 to 5.
struct TXZAxisTicks
{
    double Step;
    double Top;
    int Count; // tick marks, 0 and Top included
    int Decimals; // decimals a step's label needs
};
TXZAxisTicks XZAxisTicks(double top);
// The chart's numbers in the Turkish way (',' decimals, '.' thousands), also while a back-office module
// has the process-wide separators switched to '.' for its SQL.
QLocale XZAxisLocale();

} // namespace pos

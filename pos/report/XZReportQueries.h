#pragma once

#include <QDateTime>
#include <QList>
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

} // namespace pos

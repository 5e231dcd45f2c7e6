#pragma once

#include "data/report/Expression.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace report {

// The bands a page is made of, in the order they print.
enum class BandKind
{
    Title, // once, at the top of the first page
    PageHeader, // at the top of every page (below the title on the first)
    Header, // once, where it stands among the data bands (column headings of the data after it)
    MasterData, // once per row of its query (once when it has none)
    Footer, // once, where it stands among the data bands (totals of the data before it)
    PageFooter, // at the bottom of every page
    Summary // once, after the last data band
};

enum class ObjectKind
{
    Text,
    Picture,
    Barcode,
    Line,
    Rect
};

QString bandKindName(BandKind kind);
BandKind bandKindFromName(const QString& name, bool* ok = nullptr);
QString objectKindName(ObjectKind kind);
ObjectKind objectKindFromName(const QString& name, bool* ok = nullptr);
// Turkish names for the designer.
QString bandKindCaption(BandKind kind);

// One object on a band. Positions and sizes are millimetres from the band's top left corner.
struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;
    // Text: the printed text with [expression] parts. Barcode: the encoded data, same notation.
    QString text;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool frame = false;
    DisplayFormat format;
    // Barcode: the symbology name (EAN13, EAN8, CODE128, CODE39, QRCODE, ...) and the readable line.
    QString barcodeType = QStringLiteral("CODE128");
    bool showText = true;
    // Picture: PNG or JPEG bytes kept in the design.
    QByteArray picture;
    double lineWidth = 0.2;
    // An expression; the object prints only when it is true. Empty: always.
    QString visibleWhen;
};

struct ReportBand
{
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 10;
    // MasterData: the query whose rows it prints.
    QString dataset;
    QList<ReportObject> objects;
};

struct QueryParamDef
{
    QString name;
    // The value when the code sets none: an expression over variables ("CARIID").
    QString expression;
};

struct ReportQueryDef
{
    QString name;
    QString sql;
    // Texts for one driver ("MSSQL", "FB", "SQLite") in place of `sql`.
    QList<QPair<QString, QString>> sqlByDriver;
    QList<QueryParamDef> params;
    // Evaluated right after the query has opened ("CalcCariHesapDetay(ekstreQ)").
    QString afterOpen;
};

// A variable of the design with its value as written (a value, not an expression).
struct VariableDef
{
    QString name;
    QString value;
};

// A function of the design's own: its parameters are variables inside its expression.
struct FunctionDef
{
    QString name;
    QStringList params;
    QString expression;
};

struct PageSetup
{
    double width = 210;
    // 0: endless paper (a receipt roll); the one page grows with what it holds.
    double height = 297;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
};

// A design file: XML of our own under the .fr3 names the windows use.
class ReportDesign
{
public:
    QString name;
    PageSetup page;
    QList<ReportBand> bands;
    QList<ReportQueryDef> queries;
    QList<VariableDef> variables;
    QList<FunctionDef> functions;

    bool isEmpty() const { return bands.isEmpty() && queries.isEmpty() && variables.isEmpty(); }

    // Raises vz::Error naming the fault when the bytes are not a design.
    static ReportDesign fromXml(const QByteArray& xml);
    QByteArray toXml() const;

    ReportQueryDef* findQuery(const QString& name);
    const ReportQueryDef* findQuery(const QString& name) const;
};

} // namespace report

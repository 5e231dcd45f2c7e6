/*
 * Exercises the report engine from single expressions up to finished pages, PDF files and
 * printing. The expression tests evaluate strings against a small in-memory context, while the
 * layout tests load an XML design, give it a connection, script functions and parameter or
 * variable values, call PrepareReport and then compare the texts and rectangles of the prepared
 * pages. Prepared pages are the input for PDF export, image rendering and printing, so those steps
 * come after a successful PrepareReport. The number format is process-wide state: tests whose
 * expected texts contain amounts mostly run on a fixture that fixes the separators and restores
 * them afterwards.
 */
#include "data/report/Report.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "data/report/Designs.h"
#include "data/report/Expression.h"
#include "data/report/ScriptFunctions.h"
#include "support/FirebirdDb.h"
#include "support/PdfText.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Variables and one query of fixed rows, without a database.
class FixedContext : public EvalContext
{
public:
    // Keys must be inserted in upper case, because variable() converts the requested name to upper
    // case before looking it up; a mixed-case key would never be found.
    QHash<QString, QVariant> vars;
    // The position of a name here is the column index into each entry of rows, so both lists have
    // to change together.
    QStringList fields { "CINSI", "TUTAR" };
    // The third amount is null on purpose: SUM gives 10.5 + 2.25 = 12.75 and COUNT of TUTAR gives
    // 2, while COUNT of CINSI gives 3.
    QList<QVector<QVariant>> rows { { "Elma", 10.5 }, { "Armut", 2.25 }, { "Kiraz", QVariant() } };
    int row = 0;

    // Returns false and leaves value untouched for an unknown name, which is how the evaluator
    // learns that an identifier is no variable.
    bool variable(const QString& name, QVariant& value) override
    {
        if (!vars.contains(name.toUpper()))
            return false;
        value = vars.value(name.toUpper());
        return true;
    }
    // The query name is matched case-sensitively, unlike field and variable names.
    bool isQuery(const QString& name) override { return name == "Q"; }
    // Reads from the current row, so an aggregate has to step through the rows with setCurrentRow
    // and put the old position back. The row must lie within rows, since at() does not accept an
    // index out of range. An unknown column raises an error instead of giving an empty value.
    QVariant field(const QString& query, const QString& field) override
    {
        if (query != "Q" || !fields.contains(field.toUpper()))
            throw vz::Error("yok: " + field);
        return rows.at(row).at(fields.indexOf(field.toUpper()));
    }
    // Knows one function, matched without regard to case, so that IkiKat(49.5) gives 99.
    // args.value(0) yields an empty QVariant when the call has no arguments, where at(0) would be
    // out of range.
    QVariant call(const QString& name, const QVariantList& args) override
    {
        if (name.toUpper() == "IKIKAT")
            return ToNumber(args.value(0)) * 2;
        throw vz::Error("Bilinmeyen işlev: " + name);
    }
    int rowCount(const QString&) override { return rows.size(); }
    int currentRow(const QString&) override { return row; }
    void setCurrentRow(const QString&, int r) override { row = r; }
};

// Fixes the decimal separator to a point and switches digit grouping off for the length of a test,
// so that expected texts such as "1234.57" do not depend on the settings of the machine.
class DotSeparators : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before set(); otherwise TearDown would put the test's own separators back as
        // if they were the original ones.
        saved = vz::NumberFormat::current();
        // The null QChar means no grouping sign: the pattern "#,##0.00" then prints 1234.567 as
        // "1234.57" although it contains a comma.
        vz::NumberFormat::set(vz::FormatSettings { QLatin1Char('.'), QChar() });
    }
    // GoogleTest runs this after a failed assertion too, and it also undoes separators that a test
    // body changes by itself.
    void TearDown() override { vz::NumberFormat::set(saved); }
    vz::FormatSettings saved;
};

// The query's parameter takes its value from the variable CARIID, which is 0 here and matches no
// inserted row, so a test has to set the variable or the parameter to get data. Tests address the
// bands by position (0 is the title, 2 the data band) and count on the heights and margins, so a
// change to the layout also changes the expected page breaks.
const char* const kListDesign = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<VeskoraReport version="1" name="Liste">
  <Page width="100" height="60" marginLeft="5" marginTop="5" marginRight="5" marginBottom="5"/>
  <Variables>
    <Variable name="BASLIK">Satış Listesi</Variable>
    <Variable name="CARIID">0</Variable>
  </Variables>
  <Queries>
    <Query name="satisQ">
      <SQL>SELECT CINSI, TUTAR, TARIH FROM TBLSATIS WHERE CARIID = :CARIID ORDER BY ID</SQL>
      <Param name="CARIID" expression="CARIID"/>
    </Query>
  </Queries>
  <Bands>
    <Band kind="Title" height="8">
      <Text name="Baslik" left="0" top="0" width="90" height="6" bold="1">[BASLIK] ([DriverName])</Text>
    </Band>
    <Band kind="PageHeader" height="6">
      <Text left="0" top="0" width="40" height="5">Cinsi</Text>
    </Band>
    <Band kind="MasterData" name="Satirlar" height="6" dataset="satisQ">
      <Text left="0" top="0" width="30" height="5">[Line]. [satisQ."CINSI"]</Text>
      <Text left="30" top="0" width="30" height="5" halign="right" format="number" pattern="#,##0.00">[satisQ."TUTAR"]</Text>
      <Text left="60" top="0" width="30" height="5" format="date" pattern="dd.mm.yyyy">[&lt;satisQ."TARIH"&gt;]</Text>
    </Band>
    <Band kind="Summary" height="6">
      <Text left="0" top="0" width="90" height="5">Toplam: [FormatFloat('#,##0.00', SUM(satisQ."TUTAR"))] / [TLYaziIle(SUM(satisQ."TUTAR"))]</Text>
    </Band>
    <Band kind="PageFooter" height="5">
      <Text left="0" top="0" width="90" height="4">Sayfa [Page]/[TotalPages]</Text>
    </Band>
  </Bands>
</VeskoraReport>
)XML";

// A sales table on a real embedded database, with rows for two customers.
class ReportOnFirebird : public DotSeparators
{
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the base version. Without this call the separators would not
        // be set, and the inherited TearDown would install a saved value that was never filled.
        DotSeparators::SetUp();
        auto& c = database.conn();
        c.ExecSQL("CREATE TABLE TBLSATIS (ID INTEGER NOT NULL PRIMARY KEY, CARIID INTEGER, CINSI VARCHAR(40) "
                  "CHARACTER SET WIN1254, TUTAR DOUBLE PRECISION, TARIH TIMESTAMP)");
        // The time of day is there to show that the date pattern of the design drops it: the
        // column prints "17.12.2026".
        const QDateTime t(QDate(2026, 12, 17), QTime(10, 30));
        // Rows 1 to 10 belong to customer 7 and rows 11 and 12 to customer 8. The amounts are
        // 1000.5 times the ID, so customer 7 sums to 1000.5 * 55 = 55027.5 and customer 8 to
        // 11005.5 + 12006 = 23011.5, the totals expected further down.
        for (int i = 1; i <= 12; ++i)
            c.ExecSQL("INSERT INTO TBLSATIS VALUES (:ID, :C, :N, :T, :D)",
                { { "ID", i }, { "C", i <= 10 ? 7 : 8 }, { "N", QString("Ürün %1").arg(i) }, { "T", 1000.5 * i },
                    { "D", t } });
        report.SetDefaultConnection(&c);
        report.LoadFromXml(kListDesign);
        // The callback supplies the result of DriverName, which the title band prints as "(FB)".
        RegisterVeskoraFunctions(report, ScriptHost { {}, {}, [] { return QStringLiteral("FB"); } });
    }

    QString allText()
    {
        QString s;
        for (const auto& p : report.Prepared().pages)
            s += p.texts().join('\n') + '\n';
        return s;
    }

    // Declared before the report so that it is destroyed after it: the report was given a pointer
    // to this connection.
    FirebirdDb database;
    TReport report;
};

} // namespace

// ---- Expressions ---------------------------------------------------------------------------------------

TEST_F(DotSeparators, ExpressionsEvaluateAsTheDesignsWriteThem)
{
    FixedContext ctx;
    ctx.vars.insert("NAKIT", 150);
    ctx.vars.insert("VISA", 49.5);
    ctx.vars.insert("FIRMAADI", "PEŞİN");
    struct Case
    {
        const char* expr;
        QString expected;
    };
    // The pairs fix the rules of the language. "/" divides as real numbers (3.5) while div cuts to
    // 3; "+" joins texts as soon as one side is a text; a doubled quote stands for one quote.
    // Angle brackets around an operand are mere delimiters, yet "<" between two operands compares.
    // Aggregates skip the null amount of the third row.
    const Case cases[] = {
        { "1 + 2 * 3", "7" },
        { "(1 + 2) * 3", "9" },
        { "7 / 2", "3.5" },
        { "7 div 2", "3" },
        { "7 mod 2", "1" },
        { "-NAKIT + VISA", "-100.5" },
        { "NAKIT + VISA", "199.5" },
        { "<NAKIT> - <VISA>", "100.5" },
        { "'Firma: ' + FIRMAADI", "Firma: PEŞİN" },
        { "'Tutar ' + NAKIT", "Tutar 150" },
        { "'it''s'", "it's" },
        { "Q.\"CINSI\"", "Elma" },
        { "<Q.\"TUTAR\"> * 2", "21" },
        { "Q.CINSI", "Elma" },
        { "NAKIT > VISA", "True" },
        { "(NAKIT = 150) and not (VISA >= 50)", "True" },
        { "'a' <> 'a' or 1 < 0", "False" },
        { "IIF(NAKIT > 100, 'çok', 'az')", "çok" },
        { "IkiKat(VISA)", "99" },
        { "SUM(Q.\"TUTAR\")", "12.75" },
        { "COUNT(Q.\"TUTAR\")", "2" },
        { "MAX(Q.\"TUTAR\")", "10.5" },
        // Counting or ranking a text column reads no number from it.
        { "COUNT(Q.\"CINSI\")", "3" },
        { "MIN(Q.\"CINSI\")", "Armut" },
    };
    for (const Case& c : cases) {
        QString got;
        // An error is turned into text, so a failing case is reported with its expression and the
        // remaining cases still run.
        try {
            got = ValueToText(Expression::evaluate(QString::fromUtf8(c.expr), ctx));
        } catch (const vz::Error& e) {
            got = "HATA: " + e.Message();
        }
        EXPECT_EQ(got, c.expected) << c.expr;
    }
    EXPECT_EQ(ctx.row, 0) << "aggregates leave the current row where it was";
}

TEST_F(DotSeparators, MalformedExpressionsAndUnknownNamesRaiseErrors)
{
    FixedContext ctx;
    // In order: a missing operand, an open parenthesis, an open quote, an unknown column, an
    // unknown variable, an unknown function, a division by zero and a quoted name without its
    // query. The column and function errors are thrown by the context, and they have to pass
    // through the evaluator.
    for (const char* bad : { "1 +", "(1", "'open", "Q.\"YOK\"", "BILINMEYEN", "Yok(1)", "1 / 0", "\"x\"" })
        EXPECT_THROW(Expression::evaluate(QString::fromUtf8(bad), ctx), vz::Error) << bad;
}

TEST_F(DotSeparators, ExpandedTextsKeepValuesLiteral)
{
    // Customer texts handed to a report are values: brackets, quotes and angle brackets inside
    // them print as they are and are never evaluated.
    FixedContext ctx;
    ctx.vars.insert("NAKIT", 150);
    ctx.vars.insert("FIRMAADI", "ACME [NAKIT] 'x' <Q.\"CINSI\"> ]");
    // The field value looks like an expression itself. It must print as "[FIRMAADI] + 1", which
    // shows that an inserted value is not scanned a second time.
    ctx.rows[0][0] = "[FIRMAADI] + 1";
    EXPECT_EQ(
        ExpandText("Firma: [FIRMAADI] Nakit: [NAKIT]", ctx), "Firma: ACME [NAKIT] 'x' <Q.\"CINSI\"> ] Nakit: 150");
    EXPECT_EQ(ExpandText("[Q.\"CINSI\"]", ctx), "[FIRMAADI] + 1");
    // Brackets inside an expression's quoted text do not end it; a lone "[" stays.
    EXPECT_EQ(ExpandText("[' ] ' + FIRMAADI] [ açık", ctx), " ] ACME [NAKIT] 'x' <Q.\"CINSI\"> ] [ açık");
}

TEST_F(DotSeparators, DisplayFormatsApplyToEveryExpressionOfAText)
{
    FixedContext ctx;
    ctx.vars.insert("T", 1234.567);
    ctx.vars.insert("D", QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
    // The format applies to the value in the brackets and not to the literal text around it, so "
    // TL" stays as it is.
    EXPECT_EQ(ExpandText("[T] TL", ctx, { DisplayFormat::Number, "#,##0.00" }), "1234.57 TL");
    // In these patterns mm is the month and nn the minute, as in Delphi: 14:07 on 5 March gives
    // "05.03.2026 14:07".
    EXPECT_EQ(ExpandText("[D]", ctx, { DisplayFormat::Date, "dd.mm.yyyy hh:nn" }), "05.03.2026 14:07");
    // The expected text is built by Qt, so the test does not spell out a month name itself.
    EXPECT_EQ(
        ExpandText("[D]", ctx, { DisplayFormat::Date, "d mmmm yyyy" }), QDate(2026, 3, 5).toString("d MMMM yyyy"));
    // With an empty format the value keeps its plain text, 10.5 and not 10.50.
    EXPECT_EQ(ExpandText("[Q.\"TUTAR\"]", ctx, {}), "10.5");
    // Changes the process-wide separators in the middle of the test to show that they are read at
    // each expansion; the fixture's TearDown restores the original ones.
    vz::NumberFormat::set(vz::FormatSettings { QLatin1Char(','), QLatin1Char('.') });
    EXPECT_EQ(ExpandText("[T]", ctx, { DisplayFormat::Number, "#,##0.00" }), "1.234,57");
}

// ---- Script functions ----------------------------------------------------------------------------------

TEST_F(DotSeparators, BalanceTextsAndFormatBakiye)
{
    // The sign turns into a letter, B for a positive and A for a negative balance, and the amount
    // prints without it. A balance that rounds to zero at two decimals, like 0.001, gives "00"
    // with no letter, whereas BakiyeText writes zero as "0.00 -".
    EXPECT_EQ(FormatBakiye(12.5, {}), "12.50 (B)");
    EXPECT_EQ(FormatBakiye(-12.5, {}), "12.50 (A)");
    EXPECT_EQ(FormatBakiye(0.001, {}), "00");
    EXPECT_EQ(FormatBakiye(1234567.89, {}), "1234567.89 (B)") << "amounts keep their cents";
    EXPECT_EQ(BakiyeText(100), "100.00 B");
    EXPECT_EQ(BakiyeText(-50), "50.00 A");
    EXPECT_EQ(BakiyeText(0), "0.00 -");
}

TEST_F(DotSeparators, CalcCariHesapDetayWritesRunningBalances)
{
    ReportQuery q;
    q.name = "ekstreQ";
    q.active = true;
    q.fields = { "KUR", "TLALACAK", "TLBORC", "TLDURUM", "CARIALACAK", "CARIBORC", "CARIDURUM" };
    // The values follow the order of q.fields. The balance grows by TLBORC and falls by TLALACAK:
    // 0 + 100 gives "100.00 B", then 100 - 150 = -50 gives "50.00 A".
    q.rows = { { 1, 0, 100, "0", 0, 100, "0" }, { 1, 150, 0, "0", 150, 0, "0" },
        { 1, QVariant(), QVariant(), "0", QVariant(), QVariant(), "0" } };
    // Writes the balances into the rows of the query passed in, which is why the checks read q
    // itself.
    CalcCariHesapDetay(&q);
    EXPECT_EQ(q.value(0, "TLDURUM").toString(), "100.00 B");
    EXPECT_EQ(q.value(1, "TLDURUM").toString(), "50.00 A");
    EXPECT_EQ(q.value(2, "TLDURUM").toString(), "50.00 A") << "NULL amounts repeat the balance";
    EXPECT_EQ(q.value(1, "CARIDURUM").toString(), "50.00 A");

    // The copy lacks a required column. While it is inactive the call returns without complaint;
    // once it is active the same missing column is an error.
    ReportQuery closed = q;
    closed.active = false;
    closed.fields.removeAll("KUR");
    EXPECT_NO_THROW(CalcCariHesapDetay(&closed));
    closed.active = true;
    EXPECT_THROW(CalcCariHesapDetay(&closed), vz::Error);
}

TEST(ReportFunctions, GetDBValueAnswersTypedEmptyValues)
{
    FirebirdDb database;
    auto& c = database.conn();
    c.ExecSQL("CREATE TABLE T (I INTEGER, F DOUBLE PRECISION, S VARCHAR(10), B BOOLEAN, D TIMESTAMP)");
    // The null timestamp allows a test of a row that exists but holds no value, as opposed to a
    // result without rows.
    c.ExecSQL("INSERT INTO T VALUES (5, 2.5, 'abc', TRUE, NULL)");
    db::Query q(&c);
    EXPECT_EQ(GetDBValue(q, "SELECT I FROM T").toInt(), 5);
    EXPECT_EQ(GetDBValue(q, "SELECT S FROM T").toString(), "abc");
    const QVariant none = GetDBValue(q, "SELECT I FROM T WHERE 1 = 0");
    // The type is checked as well as the value, because an invalid QVariant also converts to 0 and
    // would pass a check of toInt() alone. With no rows the answer takes its type from the column.
    EXPECT_TRUE(none.typeId() == QMetaType::Int && none.toInt() == 0);
    EXPECT_EQ(GetDBValue(q, "SELECT F FROM T WHERE 1 = 0").toInt(), 0);
    EXPECT_EQ(GetDBValue(q, "SELECT D FROM T").toInt(), 0) << "NULL date: 0";
    const QVariant text = GetDBValue(q, "SELECT S FROM T WHERE 1 = 0");
    EXPECT_TRUE(text.typeId() == QMetaType::QString && text.toString().isEmpty());
    const QVariant flag = GetDBValue(q, "SELECT B FROM T WHERE 1 = 0");
    EXPECT_TRUE(flag.typeId() == QMetaType::Bool && !flag.toBool());
    EXPECT_TRUE(q.SQL().isEmpty()) << "the query is cleared after use";
    EXPECT_THROW(GetDBValue(q, "SELECT YOK FROM T"), vz::Error);
}

TEST(ReportFunctions, RegisteredFunctionsKeepADesignsOwnFunction)
{
    TReport report;
    report.LoadFromXml(R"XML(<VeskoraReport><Functions><Function name="DriverName">'benim'</Function>
        <Function name="Kdvli" params="X,ORAN">X * (100 + ORAN) / 100</Function></Functions></VeskoraReport>)XML");
    // Registration comes after loading, so the design's DriverName already exists and has to win
    // over the built-in one: the result is 'benim' and not "FB". It can be called with or without
    // parentheses.
    RegisterVeskoraFunctions(report, ScriptHost { {}, {}, [] { return QStringLiteral("FB"); } });
    EXPECT_EQ(report.Evaluate("DriverName").toString(), "benim");
    EXPECT_EQ(report.Evaluate("DriverName()").toString(), "benim");
    // Parameters are bound by position: 100 * (100 + 20) / 100 = 120.
    EXPECT_EQ(report.Evaluate("Kdvli(100, 20)").toDouble(), 120.0);
    EXPECT_EQ(report.Evaluate("TLYaziIle(12.5)").toString(), vz::AmountToWords(12.5L));
    EXPECT_EQ(report.Evaluate("FormatFloat('0', 1234.4)").toString(), "1234");
    // Copy counts characters from 1, so three characters from position 2 of VESKORA are "ESK".
    EXPECT_EQ(report.Evaluate("Copy('VESKORA', 2, 3) + UpperCase('abc') + IntToStr(42)").toString(), "ESKABC42");
    EXPECT_EQ(report.Evaluate("Length(Trim('  ab '))").toInt(), 2);
    // The name is taken from a Pascal-style declaration and ends at the parameter list or, without
    // one, at the colon of the return type.
    EXPECT_EQ(TReport::FunctionNameOf("Function GetDBValue(SQL: String): Variant;"), "GetDBValue");
    EXPECT_EQ(TReport::FunctionNameOf("Function DriverName: String"), "DriverName");
    // AddFunction refuses a name that is already taken and reports it by returning false.
    EXPECT_FALSE(report.AddFunction("Function DriverName: String", "VESKORA", "", {}));
}

TEST(ReportFunctions, TLYaziIleRoundsHalfAKurusUp)
{
    // A total of a design arrives as a binary fraction just below the half kuruş it stands for: taken
    // as a currency amount first, it is written as the half kuruş rounded up.
    TReport report;
    RegisterVeskoraFunctions(report, ScriptHost {});
    // The second case reaches 12.345 by an addition, so the rounding must also hold for a computed
    // value. The third, 12.344, has to become 12.34 and guards against rounding up every time.
    const struct
    {
        const char* expression;
        const char* words;
    } cases[] = {
        { "TLYaziIle(12.345)", "Onİki TL OtuzBeş KR" },
        { "TLYaziIle(10.2 + 2.145)", "Onİki TL OtuzBeş KR" },
        { "TLYaziIle(12.344)", "Onİki TL OtuzDört KR" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(report.Evaluate(c.expression).toString(), QString::fromUtf8(c.words)) << c.expression;
}

// ---- Designs -------------------------------------------------------------------------------------------

TEST(ReportDesign, SavedDesignReadsBackTheSame)
{
    TempFolder folder;
    TReport report;
    report.LoadFromXml(kListDesign);
    // A reference into the report, so the edits below are part of what SaveToFile writes.
    ReportDesign& d = report.Design();
    // The design above has no barcode and no statement for a particular driver. Both are added
    // here so that the round trip covers them too.
    ReportObject barcode;
    barcode.kind = ObjectKind::Barcode;
    barcode.rect = QRectF(1, 2, 40, 15);
    barcode.barcodeType = "EAN13";
    barcode.text = "[FATURABARKOD]";
    d.bands[0].objects.append(barcode);
    d.queries[0].sqlByDriver.append(qMakePair(QString("MSSQL"), QString("SELECT * FROM #TBLSATIS")));
    const QString file = folder.file("Liste.fr3");
    report.SaveToFile(file);

    TReport again;
    again.LoadFromFile(file);
    // Equal XML shows that nothing changed between saving and loading; the checks after it read
    // parsed members, to show that the attributes also reached the right fields.
    EXPECT_EQ(again.Design().toXml(), d.toXml());
    EXPECT_EQ(again.FileName(), file);
    // Band 2 is the data band and object 1 its amount column.
    const ReportObject& money = again.Design().bands[2].objects[1];
    EXPECT_EQ(money.format.kind, DisplayFormat::Number);
    EXPECT_EQ(money.format.format, "#,##0.00");
    // The mask removes the vertical flags, which share the same value with the horizontal ones.
    EXPECT_EQ(money.align & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(again.Variable("BASLIK").toString(), "Satış Listesi");
    struct Case
    {
        const char* text;
        QVariant value;
    };
    // Only texts that survive the conversion unchanged in meaning become numbers: "0012" would
    // lose its zeros and stays text, and so does "1e3". A date without a time becomes midnight of
    // that day.
    for (const Case& c : { Case { "12", 12LL }, Case { "-0.5", -0.5 }, Case { "0012", "0012" }, Case { "1e3", "1e3" },
             Case { "05.03.2026", QDateTime(QDate(2026, 3, 5), QTime(0, 0)) },
             Case { "05.03.2026 14:30", QDateTime(QDate(2026, 3, 5), QTime(14, 30)) }, Case { "[NAKIT]", "[NAKIT]" } })
        EXPECT_EQ(TReport::DesignValue(c.text), c.value) << c.text;
}

TEST(ReportDesign, BrokenFilesSayWhatIsWrong)
{
    TempFolder folder;
    TReport report;
    EXPECT_THROW(report.LoadFromFile(folder.file("yok.fr3")), vz::Error);
    // An empty text, a wrong root element, an unknown band kind, a width that is no number, and
    // XML that breaks off. Each must raise an error whose message starts with the same words about
    // the design file.
    for (const char* bad : { "", "<html/>", "<VeskoraReport><Bands><Band kind=\"Yok\"/></Bands></VeskoraReport>",
             "<VeskoraReport><Page width=\"abc\"/></VeskoraReport>", "<VeskoraReport><Bands>" }) {
        try {
            report.LoadFromXml(bad);
            // Reached when the load did not throw. ADD_FAILURE does not leave the function, so the
            // other inputs are still tried.
            ADD_FAILURE() << "loaded: " << bad;
        } catch (const vz::Error& e) {
            EXPECT_TRUE(e.Message().startsWith("Dizayn dosyası")) << e.Message().toStdString();
        }
    }
}

// ---- Preparing on a real database ----------------------------------------------------------------------

TEST_F(ReportOnFirebird, BandsPrintRowsFormatsVariablesAndFunctions)
{
    // The value set here takes precedence over the parameter's expression, which would read 0 from
    // the variable.
    ASSERT_TRUE(report.SetQueryParam("satisQ", "CARIID", 8));
    // Fatal, because the code below indexes the pages and a failed preparation leaves none.
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join("\n").toStdString();
    const auto& pages = report.Prepared().pages;
    ASSERT_EQ(pages.size(), 1);
    // The texts come in printing order, band by band. [Line] counts printed rows and not IDs, so
    // IDs 11 and 12 print as 1 and 2.
    EXPECT_EQ(pages[0].texts(),
        QStringList({ "Satış Listesi (FB)", "Cinsi", "1. Ürün 11", "11005.50", "17.12.2026", "2. Ürün 12", "12006.00",
            "17.12.2026", "Toplam: 23011.50 / " + vz::AmountToWords(23011.5L), "Sayfa 1/1" }));
}

TEST_F(ReportOnFirebird, RowsFlowOverPagesWithHeadersAndFooters)
{
    report.SetVariable("CARIID", 7); // the parameter's expression reads the variable
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join("\n").toStdString();
    // 60 mm page, 5 mm margins, 5 mm footer, 6 mm header: the 8 mm title and 5 rows of 6 mm fit
    // on the first page, the other 5 rows and the summary on the second.
    const auto& pages = report.Prepared().pages;
    // The footer starts at 60 - 5 - 5 = 50 mm. On page 1 the rows begin at 5 + 8 + 6 = 19 mm, five
    // of them end at 49 mm and a sixth would end at 55 mm. On page 2 the rows end at 5 + 6 + 30 =
    // 41 mm and the summary at 47 mm.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].texts().mid(0, 2), QStringList({ "Satış Listesi (FB)", "Cinsi" })) << "the title opens page 1";
    EXPECT_EQ(pages[1].texts().first(), "Cinsi");
    // The first page already names the total of 2, which is not known until the last band has been
    // placed.
    EXPECT_EQ(pages[0].texts().last(), "Sayfa 1/2");
    EXPECT_EQ(pages[1].texts().last(), "Sayfa 2/2");
    EXPECT_TRUE(pages[0].texts().contains("5. Ürün 5"));
    // Index 0 is the repeated page header. The line number runs on from page 1 instead of
    // restarting.
    EXPECT_EQ(pages[1].texts().at(1), "6. Ürün 6");
    // 55 mm is the page height less the bottom margin; the small allowance absorbs floating-point
    // error in the added heights.
    for (const auto& page : pages)
        for (const auto& item : page.items)
            EXPECT_LE(item.rect.bottom(), 55.0 + 1e-9);
}

TEST_F(ReportOnFirebird, SetQuerySQLReplacesTheStatementAndUnknownNamesChangeNothing)
{
    // The query is found although its name is written in another case. The new statement keeps the
    // three column names because the bands still refer to them, and RDB$DATABASE supplies exactly
    // one row.
    EXPECT_TRUE(report.SetQuerySQL("SATISQ",
        "SELECT CAST('Yeni' AS VARCHAR(10)) AS CINSI, 1.5 AS TUTAR, CAST(NULL AS TIMESTAMP) AS TARIH "
        "FROM RDB$DATABASE"));
    EXPECT_FALSE(report.SetQuerySQL("yokQ", "SELECT 1 FROM RDB$DATABASE"));
    EXPECT_FALSE(report.SetQueryParam("satisQ", "CARIID", 1)) << "the new statement has no parameter";
    EXPECT_FALSE(report.SetQueryParam("yokQ", "CARIID", 1));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join("\n").toStdString();
    EXPECT_TRUE(report.Prepared().pages[0].texts().contains("1. Yeni"));
}

TEST_F(ReportOnFirebird, FailuresLandInTheErrorListAndNothingIsPrepared)
{
    // A first successful run leaves pages behind, so the check for an empty result below proves
    // that a failed run discards them.
    ASSERT_TRUE(report.PrepareReport());
    report.SetQuerySQL("satisQ", "SELECT * FROM YOKTABLO");
    EXPECT_FALSE(report.PrepareReport());
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors()[0].contains("satisQ")) << report.Errors()[0].toStdString();
    EXPECT_TRUE(report.Prepared().isEmpty());

    // The same design without a connection must fail with an entry in the error list, not with an
    // exception.
    TReport noDb;
    noDb.LoadFromXml(kListDesign);
    EXPECT_FALSE(noDb.PrepareReport());
    EXPECT_TRUE(noDb.Errors().join("").contains("bağlantı"));
}

TEST_F(ReportOnFirebird, CustomerTextsFromVariablesAndFieldsPrintLiterally)
{
    // Row 11 is the first row of customer 8 and therefore prints with line number 1.
    database.conn().ExecSQL("UPDATE TBLSATIS SET CINSI = :N WHERE ID = 11", { { "N", "[BASLIK] 'q' <x>" } });
    // If the value were evaluated, the brackets would be replaced by the customer number and by
    // the result of a database query. The expected text contains them unchanged.
    report.SetVariable("BASLIK", "ACME [CARIID] ''; [GetDBValue('SELECT 1 FROM RDB$DATABASE')]");
    report.SetQueryParam("satisQ", "CARIID", 8);
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join("\n").toStdString();
    const QStringList texts = report.Prepared().pages[0].texts();
    EXPECT_TRUE(texts.contains("ACME [CARIID] ''; [GetDBValue('SELECT 1 FROM RDB$DATABASE')] (FB)"));
    EXPECT_TRUE(texts.contains("1. [BASLIK] 'q' <x>"));
}

TEST_F(ReportOnFirebird, PdfExportCarriesTheTexts)
{
    report.SetQueryParam("satisQ", "CARIID", 7);
    // These letters show that Turkish characters can be read back from the PDF as text.
    report.SetVariable("BASLIK", "Müşteri: ŞÜĞİÖÇ ığüşöç");
    ASSERT_TRUE(report.PrepareReport());
    const QString pdf = database.folder().file("liste.pdf");
    report.ExportToPdf(pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList pages = PdfPageTexts(f.readAll());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Müşteri: ŞÜĞİÖÇ ığüşöç (FB)")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("1000.50"));
    // The ten amounts of customer 7 sum to 1000.5 * 55 = 55027.5, and the summary falls on the
    // second page.
    EXPECT_TRUE(pages[1].contains("Toplam: 55027.50")) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains("Sayfa 2/2"));

    // The target folder does not exist, so writing fails; the report after it has no prepared
    // pages. Both cases must raise an error.
    EXPECT_THROW(report.ExportToPdf(database.folder().file("yok/klasor/x.pdf")), vz::Error);
    TReport empty;
    EXPECT_THROW(empty.ExportToPdf(database.folder().file("bos.pdf")), vz::Error);
}

TEST_F(ReportOnFirebird, AfterOpenRunsTheStatementFunctionOnTheFetchedRows)
{
    auto& c = database.conn();
    c.ExecSQL("CREATE TABLE EKSTRE (ID INTEGER, KUR DOUBLE PRECISION, TLALACAK DOUBLE PRECISION, TLBORC DOUBLE "
              "PRECISION, CARIALACAK DOUBLE PRECISION, CARIBORC DOUBLE PRECISION)");
    c.ExecSQL("INSERT INTO EKSTRE VALUES (1, 1, 0, 100, 0, 100)");
    c.ExecSQL("INSERT INTO EKSTRE VALUES (2, 1, 150, 0, 150, 0)");
    TReport r;
    r.SetDefaultConnection(&c);
    // The two empty VARCHAR columns give CalcCariHesapDetay a place to write the balances once the
    // rows are fetched and before the bands read them. A page height of 0 stands for endless
    // paper.
    r.LoadFromXml(R"XML(<VeskoraReport><Page width="100" height="0"/>
      <Queries><Query name="ekstreQ" afterOpen="CalcCariHesapDetay(ekstreQ)">
        <SQL>SELECT E.*, CAST('' AS VARCHAR(32)) AS TLDURUM, CAST('' AS VARCHAR(32)) AS CARIDURUM FROM EKSTRE E ORDER BY ID</SQL>
      </Query></Queries>
      <Bands><Band kind="MasterData" dataset="ekstreQ" height="5"><Text width="50" height="5">[ekstreQ."TLDURUM"]</Text></Band>
      <Band kind="Summary" height="5"><Text width="50" height="5">[FormatBakiye(SUM(ekstreQ."TLBORC") - SUM(ekstreQ."TLALACAK"))]</Text></Band></Bands>
      </VeskoraReport>)XML");
    RegisterVeskoraFunctions(r, ScriptHost {});
    ASSERT_TRUE(r.PrepareReport()) << r.Errors().join("\n").toStdString();
    // The summary computes 100 - 150 = -50 from the summed columns, so it agrees with the running
    // balance of the last row.
    EXPECT_EQ(r.Prepared().pages[0].texts(), QStringList({ "100.00 B", "50.00 A", "50.00 (A)" }));
    // Three bands of 5 mm make the 15. The design names no margins, so the 10 mm above and below
    // are the defaults.
    EXPECT_DOUBLE_EQ(r.Prepared().pages[0].size.height(), 10.0 + 15.0 + 10.0) << "endless paper grows with its bands";
}

// ---- Barcodes and pictures -----------------------------------------------------------------------------

namespace {

// Counts pixels darker than mid-grey. QRect::bottom() and right() are the last row and column
// inside the rectangle, hence the "<=". The area has to lie within the image.
int darkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

} // namespace

TEST(ReportBarcode, BarcodesDrawBarsAndBadDataSaysWhy)
{
    TReport report;
    report.LoadFromXml(R"XML(<VeskoraReport><Page width="100" height="40" marginLeft="0" marginTop="0"/>
      <Bands><Band kind="Title" height="40">
        <Barcode left="5" top="5" width="40" height="20" type="EAN8">[KOD]</Barcode>
        <Barcode left="55" top="5" width="40" height="20" type="EAN13">[YANLIS]</Barcode>
      </Band></Bands></VeskoraReport>)XML");
    report.SetVariable("KOD", "12345670");
    // Not valid for an EAN-13. Preparation must still succeed, so one bad code does not cost the
    // user the whole report.
    report.SetVariable("YANLIS", "ABC");
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join("\n").toStdString();
    EXPECT_EQ(report.Prepared().pages[0].items[0].text, "12345670");
    const QImage image = report.Prepared().renderPage(0, 254); // 10 dots per mm
    // The code at 5/5 mm, 40 by 20 mm in size, covers 400 by 200 dots from 50/50. Of these 80000
    // dots between 16000 and 64000 must be dark, which rules out both an empty and a solid box.
    const int bars = darkPixels(image, QRect(50, 50, 400, 200));
    EXPECT_GT(bars, 400 * 200 / 5) << "an EAN-8 is mostly bars";
    EXPECT_LT(bars, 400 * 200 * 4 / 5);
    // The strip from 30 to 40 mm lies below both barcodes and must stay white.
    EXPECT_EQ(darkPixels(image, QRect(0, 300, 1000, 100)), 0);

    QImage scratch(100, 100, QImage::Format_RGB32);
    // Declared after the image, so it is destroyed first; a QPainter must not outlive the device
    // it paints on.
    QPainter p(&scratch);
    QString error;
    // Failure is reported by the return value, with the reason written to error, for bad data as
    // well as for an unknown barcode type.
    EXPECT_FALSE(drawBarcode(p, QRectF(0, 0, 100, 100), "EAN13", "ABC", true, &error));
    EXPECT_TRUE(error.startsWith("Barkod oluşturulamadı")) << error.toStdString();
    EXPECT_FALSE(drawBarcode(p, QRectF(0, 0, 100, 100), "YOKTUR", "1", true, &error));
    EXPECT_TRUE(drawBarcode(p, QRectF(0, 0, 100, 100), "QRCODE", "https://ornek", false, &error));
    EXPECT_TRUE(drawBarcode(p, QRectF(0, 0, 100, 100), "CODE128", "STOK-0001", true, &error));
}

// ---- The data module's report --------------------------------------------------------------------------

namespace {

class ReportModule : public vz::TvzUniversalDataMod
{
public:
    explicit ReportModule(QObject* owner)
        : TvzUniversalDataMod(owner)
    {
    }
    // Does nothing, so the module makes no connection of its own and the test can point conn at
    // its temporary database.
    void ConnectToDB() override { }
};

} // namespace

TEST(ReportDataModule, SetQuerySQLFillsAQueryOfTheLoadedDesign)
{
    FirebirdDb database;
    // Declared after the database, so the module is destroyed before the database its connection
    // uses.
    std::unique_ptr<ReportModule> module(
        vz::TvzUniversalDataMod::Create<ReportModule>(nullptr, database.folder().path()));
    module->conn->SetParams(FirebirdDb::params(database.path()));
    module->conn->Open();
    module->SetQuerySQL("siparisQ", "SELECT 1 FROM RDB$DATABASE"); // nothing loaded: nothing happens
    EXPECT_FALSE(module->report->HasQuery("siparisQ"));

    module->report->LoadFromXml(R"XML(<VeskoraReport><Page width="100" height="0"/>
      <Queries><Query name="siparisQ"><SQL>SELECT 'eski' AS A FROM RDB$DATABASE</SQL></Query></Queries>
      <Bands><Band kind="MasterData" dataset="siparisQ" height="5"><Text width="50" height="5">[siparisQ."A"]</Text></Band></Bands>
      </VeskoraReport>)XML");
    // Must come after the load, since it replaces the statement of a query in the loaded design.
    // The result shows the new rows and not 'eski'.
    module->SetQuerySQL("siparisQ",
        "SELECT CAST('Peçete' AS VARCHAR(10)) AS A FROM RDB$DATABASE UNION ALL SELECT 'Havlu' FROM RDB$DATABASE");
    // A name the design does not have is ignored: the preparation below still succeeds.
    module->SetQuerySQL("yokQ", "SELECT 1");
    ASSERT_TRUE(module->report->PrepareReport()) << module->report->Errors().join("\n").toStdString();
    EXPECT_EQ(module->report->Prepared().pages[0].texts(), QStringList({ "Peçete", "Havlu" }));
}

TEST_F(ReportOnFirebird, DataHeadersAndFootersPrintWhereTheyStand)
{
    TReport r;
    r.SetDefaultConnection(&database.conn());
    // The summary stands first and the title last on purpose. Those two print at the end and at
    // the start wherever they stand, while headers and footers belong to the data band next to
    // them. The footer's sum covers query a alone: 1 + 2 = 3.
    r.LoadFromXml(R"XML(<VeskoraReport><Page width="100" height="0"/>
      <Queries><Query name="a"><SQL>SELECT ID FROM TBLSATIS WHERE ID &lt;= 2 ORDER BY ID</SQL></Query>
        <Query name="b"><SQL>SELECT ID FROM TBLSATIS WHERE ID = 12</SQL></Query></Queries>
      <Bands>
        <Band kind="Summary" height="5"><Text width="50" height="5">özet</Text></Band>
        <Band kind="Header" height="5"><Text width="50" height="5">A başlık</Text></Band>
        <Band kind="MasterData" dataset="a" height="5"><Text width="50" height="5">a[a."ID"]</Text></Band>
        <Band kind="Footer" height="5"><Text width="50" height="5">A toplam [SUM(a."ID")]</Text></Band>
        <Band kind="Header" height="5"><Text width="50" height="5">B başlık</Text></Band>
        <Band kind="MasterData" dataset="b" height="5"><Text width="50" height="5">b[b."ID"]</Text></Band>
        <Band kind="Title" height="5"><Text width="50" height="5">başlık</Text></Band>
      </Bands></VeskoraReport>)XML");
    ASSERT_TRUE(r.PrepareReport()) << r.Errors().join("\n").toStdString();
    EXPECT_EQ(r.Prepared().pages[0].texts(),
        QStringList({ "başlık", "A başlık", "a1", "a2", "A toplam 3", "B başlık", "b12", "özet" }));
}

TEST(ReportPrinting, UnknownPrintersAndUnpreparedReportsSayWhatToDo)
{
    TReport report;
    report.LoadFromXml(
        R"XML(<VeskoraReport><Bands><Band kind="Title" height="5"><Text width="50" height="5">x</Text></Band></Bands></VeskoraReport>)XML");
    // Loading a design is not enough: Print needs the pages that PrepareReport makes.
    EXPECT_THROW(report.Print(), vz::Error) << "nothing prepared";
    ASSERT_TRUE(report.PrepareReport());
    report.SetPrinterName("Olmayan Yazıcı");
    // A plain EXPECT_THROW would not give access to the message, which is compared here in full,
    // including its line break.
    try {
        report.Print();
        ADD_FAILURE() << "printed on a printer that does not exist";
    } catch (const vz::Error& e) {
        EXPECT_EQ(e.Message(), "'Olmayan Yazıcı' yazıcısı bulunamadı.\r\nYazıcı ayarını kontrol edip tekrar deneyin.");
    }
}

// A receipt line whose item name needs three lines prints whole: the name grows, the quantity line under
// it and the next line move down, and nothing is cut.
TEST(ReportBands, ALongTextGrowsItsBand)
{
    TempFolder folder;
    db::Connection conn({ "DriverID=SQLite", "Database=" + folder.file("fis.db") });
    conn.Open();
    // The shipped receipt design prints the rows of this table, so its name and columns have to
    // suit that design.
    conn.ExecSQL("CREATE TABLE TERVOTEMPTABLE(ID INTEGER, CINSI VARCHAR(120), BIRIMADI VARCHAR(10), MIKTARI DOUBLE, "
                 "KDV DOUBLE, KDVTUTARI DOUBLE, KDVDAHILFIYATI DOUBLE, KDVDAHILTUTARI DOUBLE, ISKONTO DOUBLE)");
    // The phrase has 14 characters, so eight copies make 112 and the cut leaves 100. It falls
    // after "Uz", so the name does not end in a space that trimming could remove.
    const QString longName = QString("Uzun ürün adı ").repeated(8).left(100);
    ASSERT_EQ(longName.size(), 100);
    conn.ExecSQL("INSERT INTO TERVOTEMPTABLE VALUES(1, '" + longName + "', 'ADET', 1, 20, 2, 12, 12, 0)");
    conn.ExecSQL("INSERT INTO TERVOTEMPTABLE VALUES(2, 'Çay', 'ADET', 2, 20, 2, 6, 12, 0)");

    TReport report;
    report.LoadFromXml(report::ShippedDesign("Fis.fr3"));
    report.SetDefaultConnection(&conn);
    RegisterVeskoraFunctions(report, ScriptHost { {}, {}, [] { return QStringLiteral("SQLite"); } });
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join("\n").toStdString();
    const PreparedPage& page = report.Prepared().pages.at(0);
    // Returns the first item in page order whose text starts with the given one, or null. The
    // pointer refers into the prepared page and holds as long as the report is not prepared again.
    auto itemOf = [&](const QString& text) -> const PreparedItem* {
        for (const PreparedItem& i : page.items)
            if (i.text.startsWith(text))
                return &i;
        return nullptr;
    };
    const PreparedItem* name = itemOf("Uzun");
    const PreparedItem* qty = itemOf("1 ADET");
    const PreparedItem* next = itemOf("Çay");
    // Fatal, because the pointers are dereferenced below.
    ASSERT_TRUE(name && qty && next);
    EXPECT_EQ(name->text, longName);
    EXPECT_GT(name->rect.height(), 4 * 2);
    // The box must be at least as high as its text needs. The 0.01 here and below allows for
    // rounding in the computed positions.
    EXPECT_GE(name->rect.height() + 0.01, neededTextHeight(*name));
    // Each item has to start at or below the end of the one above it; with fixed positions the
    // grown name would overlap the quantity line.
    EXPECT_GE(qty->rect.top() + 0.01, name->rect.bottom());
    EXPECT_GE(next->rect.top() + 0.01, qty->rect.bottom());
}

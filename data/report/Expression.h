#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace report {

// A named query of a design handed to a function as an argument ("CalcCariHesapDetay(ekstreQ)").
struct QueryRef
{
    QString name;
};

// What an expression can reach: variables, query fields, functions. The report engine implements it.
class EvalContext
{
public:
    virtual ~EvalContext() = default;

    // A report or system variable; answers false when there is none of that name.
    virtual bool variable(const QString& name, QVariant& value) = 0;
    virtual bool isQuery(const QString& name) = 0;
    // The field of the query's current row; raises vz::Error for an unknown query or field.
    virtual QVariant field(const QString& query, const QString& field) = 0;
    // A registered or design function; raises vz::Error for an unknown name.
    virtual QVariant call(const QString& name, const QVariantList& args) = 0;
    // Whether `call` knows the name: a function without arguments may be named without "()".
    virtual bool isFunction(const QString& name)
    {
        Q_UNUSED(name);
        return false;
    }
    // Row walking for the aggregates (SUM, COUNT, AVG, MIN, MAX).
    virtual int rowCount(const QString& query) = 0;
    virtual int currentRow(const QString& query) = 0;
    virtual void setCurrentRow(const QString& query, int row) = 0;
};

// A display format of a text object: applied to every [expression] result of its text.
struct DisplayFormat
{
    enum Kind
    {
        None,
        Number,
        Date
    };
    Kind kind = None;
    QString format;

    static Kind kindFromName(const QString& name);
    static QString kindName(Kind kind);
};

// The small expression language of the designs: numbers, 'texts', variables, <Q."FIELD"> or
// Q."FIELD" field references, function calls, + - * / div mod, comparisons, and/or/not and
// parentheses. A value that comes out of a variable or a field is a value: it is never read as
// an expression again, whatever brackets or quotes it holds.
class Expression
{
public:
    // Parses; raises vz::Error with the position for a malformed expression.
    explicit Expression(const QString& text);
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    QVariant evaluate(EvalContext& context) const;
    // The first query named by a field reference inside, empty when none.
    QString firstQuery() const;

    static QVariant evaluate(const QString& text, EvalContext& context);

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

// A text with [expression] parts: each part is evaluated and its value put in as text (through
// the display format when one is given). Brackets inside quoted texts of an expression do not
// end it; a lone "[" without its "]" is kept as it stands.
QString ExpandText(const QString& text, EvalContext& context, const DisplayFormat& format = {});

// A value as the reports print it: numbers with the process-wide separators, dates as
// dd.mm.yyyy (with the time when it is not midnight), booleans as True/False, NULL as nothing.
QString ValueToText(const QVariant& value);
QString FormatValue(const QVariant& value, const DisplayFormat& format);
// A date pattern in the designs' notation (dd.mm.yyyy hh:nn:ss) in Qt's.
QString DatePatternToQt(const QString& pattern);

bool IsNumberValue(const QVariant& value);
double ToNumber(const QVariant& value);

} // namespace report

Q_DECLARE_METATYPE(report::QueryRef)

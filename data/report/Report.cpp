/*
 * Turns a loaded design into laid-out pages and hands those pages to a PDF file or a printer.
 * Preparing a report runs its queries in design order into in-memory rows, then walks the bands
 * and builds positioned items, evaluating expressions as it goes. The expressions reach variables,
 * rows and functions through a context object that also carries the page, line and total-page
 * counters. Variables, query parameters and a connection, where a query has a statement, must be
 * set before preparing, and printing needs prepared pages. Failures while preparing are collected
 * as error texts instead of reaching the caller.
 */
#include "data/report/Report.h"

#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QDateTime>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace report {

// ---- ReportQuery ---------------------------------------------------------------------------------------

int ReportQuery::fieldIndex(const QString& field) const
{
    // The first matching name wins, so when a statement returns two columns whose names differ
    // only in case, the later one cannot be reached by name.
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ReportQuery::value(int row, const QString& field) const
{
    // The field is checked before the row, so a misspelt name raises even when the query has no
    // rows. A row out of range gives a null value, which is what a field of an empty query reads
    // as.
    const int i = fieldIndex(field);
    if (i < 0)
        throw vz::Error(QStringLiteral("%1: '%2' alanı bulunamadı.").arg(name, field));
    if (row < 0 || row >= rows.size())
        return {};
    return rows.at(row).at(i);
}

void ReportQuery::setValue(int row, const QString& field, const QVariant& v)
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw vz::Error(QStringLiteral("%1: '%2' alanı bulunamadı.").arg(name, field));
    // A row out of range is ignored without an error, but an unknown field has already raised
    // above.
    if (row >= 0 && row < rows.size())
        rows[row][i] = v;
}

// ---- Evaluation context --------------------------------------------------------------------------------

class TReport::Context : public EvalContext
{
public:
    explicit Context(TReport& report)
        : m_report(report)
    {
    }

    // Counts from 1 once layout starts a page. It is still 0 while the queries open, so a
    // parameter or after-open expression sees page 0.
    int page = 0;
    // Holds 0 in the first layout pass and the real count in the second.
    int totalPages = 0;
    // Row number within a data band, from 1; layout sets it to 0 for Header and Footer bands.
    int line = 0;

    // The order of lookup decides which value wins: function parameters, then the report's
    // variables, then the built-in names. A design variable called Page or Date therefore hides
    // the built-in one.
    bool variable(const QString& name, QVariant& value) override
    {
        const QString key = name.toUpper();
        // Frames are searched from the innermost call outwards, so a design function also sees the
        // parameters of the functions that called it, unless its own have the same name.
        for (auto it = m_locals.rbegin(); it != m_locals.rend(); ++it) {
            if (it->contains(key)) {
                value = it->value(key);
                return true;
            }
        }
        const auto v = m_report.m_variables.constFind(key);
        if (v != m_report.m_variables.constEnd()) {
            value = v->second;
            return true;
        }
        if (key == QLatin1String("PAGE") || key == QLatin1String("PAGE#")) {
            value = page;
            return true;
        }
        if (key == QLatin1String("TOTALPAGES") || key == QLatin1String("TOTALPAGES#")) {
            value = totalPages;
            return true;
        }
        if (key == QLatin1String("LINE") || key == QLatin1String("LINE#")) {
            value = line;
            return true;
        }
        // Gives a date-time at midnight, the same type DesignValue makes from a date text, so the
        // two can be compared.
        if (key == QLatin1String("DATE")) {
            value = QDateTime(QDate::currentDate(), QTime(0, 0));
            return true;
        }
        if (key == QLatin1String("TIME")) {
            value = QTime::currentTime();
            return true;
        }
        return false;
    }

    bool isQuery(const QString& name) override { return m_report.m_design.findQuery(name) != nullptr; }

    // A query can be known to the design and still not be open, for instance while an earlier
    // query's parameters are evaluated; that raises here. The reference points into m_open, so
    // don't keep it across an insert there.
    ReportQuery& open(const QString& name)
    {
        auto it = m_report.m_open.find(name.toUpper());
        if (it == m_report.m_open.end())
            throw vz::Error(QStringLiteral("'%1' sorgusu açık değil.").arg(name));
        return *it;
    }

    QVariant field(const QString& query, const QString& field) override
    {
        // Reads from the current row, which layout moves along as it prints a data band.
        ReportQuery& q = open(query);
        return q.value(q.current, field);
    }

    int rowCount(const QString& query) override { return open(query).rows.size(); }
    int currentRow(const QString& query) override { return open(query).current; }
    void setCurrentRow(const QString& query, int row) override { open(query).current = row; }

    // The list must hold the same names as the chain in builtin(): a function added to only one of
    // them is either not recognised or raises as unknown.
    bool isFunction(const QString& name) override
    {
        static const QStringList builtins
            = { "INTTOSTR", "FLOATTOSTR", "VARTOSTR", "FORMATFLOAT", "FORMATDATETIME", "COPY", "LENGTH", "POS", "TRIM",
                  "UPPERCASE", "LOWERCASE", "NOW", "DATE", "ROUND", "ABS", "STRTOINT", "STRTOFLOAT" };
        return m_report.HasFunction(name) || builtins.contains(name.toUpper());
    }

    // Design functions come first, then registered ones, then the built-ins. AddFunction does not
    // refuse a built-in's name, so a registered function can take the place of one such as COPY.
    QVariant call(const QString& name, const QVariantList& args) override
    {
        for (const FunctionDef& f : m_report.m_design.functions) {
            if (f.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // Each running design function holds one entry in m_locals, so its size is the call
            // depth. 65 nested calls are let through and the next raises, before endless recursion
            // can use up the stack.
            if (m_locals.size() > 64)
                throw vz::Error(QStringLiteral("%1: işlev kendini sonsuz çağırıyor.").arg(name));
            QHash<QString, QVariant> locals;
            // Parameters without an argument become null and surplus arguments are dropped;
            // neither raises.
            for (int i = 0; i < f.params.size(); ++i)
                locals.insert(f.params.at(i).toUpper(), i < args.size() ? args.at(i) : QVariant());
            m_locals.append(locals);
            try {
                const QVariant v = Expression::evaluate(f.expression, *this);
                m_locals.removeLast();
                return v;
            } catch (...) {
                // The frame has to go on failure too, or its parameters would go on hiding
                // variables for whatever is evaluated next in this context.
                m_locals.removeLast();
                throw;
            }
        }
        for (const Function& f : m_report.m_functions)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return f.handler(m_report, args);
        return builtin(name, args);
    }

private:
    static QVariant arg(const QVariantList& args, int i, const QString& fn)
    {
        if (i >= args.size())
            throw vz::Error(QStringLiteral("%1: eksik değer.").arg(fn));
        return args.at(i);
    }

    static QVariant builtin(const QString& name, const QVariantList& args)
    {
        const QString fn = name.toUpper();
        // Rounds halves away from zero: 2.5 gives "3" and -2.5 gives "-3". STRTOINT below cuts the
        // fraction off instead.
        if (fn == QLatin1String("INTTOSTR"))
            return QString::number(qint64(std::llround(ToNumber(arg(args, 0, name)))));
        if (fn == QLatin1String("FLOATTOSTR"))
            return vz::FloatToStr(ToNumber(arg(args, 0, name)));
        if (fn == QLatin1String("VARTOSTR"))
            return ValueToText(arg(args, 0, name));
        // The pattern is the first argument and the value the second, here and in FORMATDATETIME.
        if (fn == QLatin1String("FORMATFLOAT"))
            return vz::FormatFloat(ValueToText(arg(args, 0, name)), ToNumber(arg(args, 1, name)));
        if (fn == QLatin1String("FORMATDATETIME"))
            return arg(args, 1, name).toDateTime().toString(DatePatternToQt(ValueToText(arg(args, 0, name))));
        // Positions count from 1: COPY('ABCDE', 2, 3) becomes mid(1, 3) and gives "BCD". A start
        // below 1 is taken as 1, a missing count runs to the end of the text, and a negative count
        // gives an empty text.
        if (fn == QLatin1String("COPY")) {
            const QString s = ValueToText(arg(args, 0, name));
            const int from = qMax(1, int(ToNumber(arg(args, 1, name))));
            const int count = args.size() > 2 ? int(ToNumber(args.at(2))) : s.size();
            return s.mid(from - 1, qMax(0, count));
        }
        if (fn == QLatin1String("LENGTH"))
            return ValueToText(arg(args, 0, name)).size();
        // The text sought comes first. indexOf answers -1 when it is absent, so adding 1 gives 0
        // for "not found" and 3 for POS('C', 'ABC'). Case matters.
        if (fn == QLatin1String("POS"))
            return ValueToText(arg(args, 1, name)).indexOf(ValueToText(arg(args, 0, name))) + 1;
        if (fn == QLatin1String("TRIM"))
            return ValueToText(arg(args, 0, name)).trimmed();
        if (fn == QLatin1String("UPPERCASE"))
            return ValueToText(arg(args, 0, name)).toUpper();
        if (fn == QLatin1String("LOWERCASE"))
            return ValueToText(arg(args, 0, name)).toLower();
        if (fn == QLatin1String("NOW"))
            return QDateTime::currentDateTime();
        if (fn == QLatin1String("DATE"))
            return QDateTime(QDate::currentDate(), QTime(0, 0));
        if (fn == QLatin1String("ROUND"))
            return double(std::round(ToNumber(arg(args, 0, name))));
        if (fn == QLatin1String("ABS"))
            return std::fabs(ToNumber(arg(args, 0, name)));
        // The conversion to qint64 truncates towards zero, so a parsed 2.9 becomes 2 and -2.9
        // becomes -2.
        if (fn == QLatin1String("STRTOINT") || fn == QLatin1String("STRTOFLOAT")) {
            const double v = ToNumber(ValueToText(arg(args, 0, name)));
            return fn == QLatin1String("STRTOINT") ? QVariant(qint64(v)) : QVariant(v);
        }
        throw vz::Error(QStringLiteral("Bilinmeyen işlev: %1").arg(name));
    }

    TReport& m_report;
    // One hash per running design function, upper-cased parameter name to value, the innermost
    // call last.
    QList<QHash<QString, QVariant>> m_locals;
};

// ---- TReport -------------------------------------------------------------------------------------------

TReport::TReport() = default;
// The connection is only borrowed: nothing here deletes it, so its owner must keep it alive while
// queries may be opened.
TReport::~TReport() = default;

void TReport::LoadFromXml(const QByteArray& xml)
{
    // Parsed into a local first, so a broken file raises before anything is touched and the loaded
    // report stays usable. Registered functions, the connection and the printer name survive a
    // load.
    ReportDesign design = ReportDesign::fromXml(xml);
    m_design = std::move(design);
    m_variables.clear();
    m_paramValues.clear();
    m_open.clear();
    m_prepared = {};
    m_errors.clear();
    for (const VariableDef& v : m_design.variables)
        SetVariable(v.name, DesignValue(v.value));
}

// At most 18 digits are read as a whole number, which always fits a 64-bit integer; a longer run
// of digits stays text. "12.50" becomes 12.5, while "012.5" stays text because of its leading
// zero.
QVariant TReport::DesignValue(const QString& text)
{
    // A design writes its variables' starting values as text; numbers and dates are read as such
    // so that sums and comparisons work ("0012" stays a text: a code, not a number). Values the
    // code hands in are never read this way.
    static const QRegularExpression integer(QStringLiteral("^-?(0|[1-9]\\d{0,17})$"));
    static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9]\\d*)\\.\\d+$"));
    const QString t = text.trimmed();
    if (integer.match(t).hasMatch())
        return t.toLongLong();
    if (decimal.match(t).hasMatch())
        return t.toDouble();
    // The whole text must match a pattern and be a real date, so day 31 of month 02 stays text.
    for (const char* pattern : { "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy" }) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(pattern));
        if (d.isValid())
            return d;
    }
    // Returns the text as given, outer spaces included; the trimmed copy serves only the tests
    // above.
    return text;
}

void TReport::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vz::Error(QStringLiteral("Rapor dosyası açılamadı: %1\r\n%2").arg(fileName, file.errorString()));
    try {
        LoadFromXml(file.readAll());
    } catch (const vz::Error& e) {
        // Parse errors know nothing of the file, so its name is put in front here. m_fileName
        // changes only after a successful load.
        throw vz::Error(fileName + QStringLiteral("\r\n") + e.Message());
    }
    m_fileName = fileName;
}

void TReport::SaveToFile(const QString& fileName)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(). A failed write
    // also makes commit() fail, which is why the result of write() needs no check of its own.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw vz::Error(QStringLiteral("Rapor dosyası yazılamadı: %1\r\n%2").arg(fileName, file.errorString()));
    file.write(m_design.toXml());
    if (!file.commit())
        throw vz::Error(QStringLiteral("Rapor dosyası yazılamadı: %1\r\n%2").arg(fileName, file.errorString()));
    m_fileName = fileName;
}

void TReport::Clear()
{
    m_design = ReportDesign();
    m_fileName.clear();
    m_variables.clear();
    m_paramValues.clear();
    m_open.clear();
    m_prepared = {};
    m_errors.clear();
}

void TReport::SetVariable(const QString& name, const QVariant& value)
{
    // The upper-cased name is the key, so "Total" and "TOTAL" are one variable; the latest
    // spelling is kept beside the value for VariableNames.
    m_variables.insert(name.toUpper(), { name, value });
}

bool TReport::HasVariable(const QString& name) const
{
    return m_variables.contains(name.toUpper());
}

QVariant TReport::Variable(const QString& name) const
{
    // An unknown name gives an invalid value, just as a variable set to one does; HasVariable
    // tells them apart.
    return m_variables.value(name.toUpper()).second;
}

QStringList TReport::VariableNames() const
{
    QStringList names;
    for (const auto& v : m_variables)
        names.append(v.first);
    // The hash has no stable order, so sorting gives callers the same list each time.
    names.sort(Qt::CaseInsensitive);
    return names;
}

void TReport::ClearVariables()
{
    m_variables.clear();
}

bool TReport::SetQuerySQL(const QString& name, const QString& sql)
{
    ReportQueryDef* q = m_design.findQuery(name);
    if (!q)
        return false;
    q->sql = sql;
    // QuerySQL prefers a driver's own statement, so leaving those in place would hide the new one.
    q->sqlByDriver.clear();
    return true;
}

QString TReport::QuerySQL(const QString& name) const
{
    const ReportQueryDef* q = m_design.findQuery(name);
    if (!q)
        return {};
    // Without a connection the driver name is empty and the common statement is normally the
    // answer, since the reader files a statement without a driver there.
    const QString driver = m_connection ? m_connection->DriverName() : QString();
    for (const auto& s : q->sqlByDriver)
        if (s.first.compare(driver, Qt::CaseInsensitive) == 0)
            return s.second;
    return q->sql;
}

QStringList TReport::QueryParamNames(const QString& query) const
{
    const ReportQueryDef* q = m_design.findQuery(query);
    if (!q)
        return {};
    // The parameters follow the statement, as they do when the code replaces it.
    db::Query probe;
    probe.SetSQL(QuerySQL(query));
    return probe.ParamNames();
}

bool TReport::SetQueryParam(const QString& query, const QString& param, const QVariant& value)
{
    // The name is checked against the statement in force now, so replace the statement first and
    // set its parameters afterwards. Values last until a design is loaded or Clear is called.
    for (const QString& n : QueryParamNames(query)) {
        if (n.compare(param, Qt::CaseInsensitive) == 0) {
            m_paramValues[query.toUpper()].insert(param.toUpper(), value);
            return true;
        }
    }
    return false;
}

ReportQuery* TReport::OpenQuery(const QString& name)
{
    // The pointer leads into m_open, which preparing, loading and clearing all empty; fetch it
    // again after any of these.
    auto it = m_open.find(name.toUpper());
    return it == m_open.end() ? nullptr : &*it;
}

QString TReport::FunctionNameOf(const QString& declaration)
{
    // "Function GetDBValue(SQL: String): Variant;" / "procedure X(Q: T);" / "Function DriverName: String"
    QString s = declaration.trimmed();
    // The first word is dropped whatever it is, so the declaration must start with Function or
    // procedure. The name then ends at the first character that is no letter, digit or underscore.
    const int space = s.indexOf(' ');
    if (space > 0)
        s = s.mid(space + 1).trimmed();
    int end = 0;
    while (end < s.size() && (s.at(end).isLetterOrNumber() || s.at(end) == '_'))
        ++end;
    return s.left(end);
}

bool TReport::HasFunction(const QString& name) const
{
    for (const FunctionDef& f : m_design.functions)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    for (const Function& f : m_functions)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TReport::AddFunction(
    const QString& declaration, const QString& category, const QString& description, ScriptFunction handler)
{
    Q_UNUSED(description);
    const QString name = FunctionNameOf(declaration);
    if (name.isEmpty() || HasFunction(name))
        return false;
    m_functions.append({ name, declaration, category, std::move(handler) });
    return true;
}

QVariant TReport::Evaluate(const QString& expression)
{
    // A fresh context has page, line and total pages at 0, and fields are read from each open
    // query's current row.
    Context ctx(*this);
    return Expression::evaluate(expression, ctx);
}

void TReport::openQueries(Context& ctx)
{
    // Queries open in design order, so a parameter's expression can read the rows of queries
    // listed before its own but not of later ones.
    m_open.clear();
    for (const ReportQueryDef& def : m_design.queries) {
        ReportQuery rq;
        rq.name = def.name;
        const QString sql = QuerySQL(def.name);
        // A query with a blank statement needs no connection; it still counts as open, with no
        // fields and no rows.
        if (!sql.trimmed().isEmpty()) {
            if (!m_connection)
                throw vz::Error(QStringLiteral("'%1' sorgusu için veritabanı bağlantısı yok.").arg(def.name));
            db::Query q(m_connection);
            q.SetSQL(sql);
            const auto set = m_paramValues.value(def.name.toUpper());
            for (const QString& p : q.ParamNames()) {
                // A value set by SetQueryParam beats the design's expression. When there is
                // neither, the parameter is left unset.
                const auto given = set.constFind(p.toUpper());
                if (given != set.constEnd()) {
                    q.SetParam(p, *given);
                    continue;
                }
                for (const QueryParamDef& pd : def.params)
                    if (pd.name.compare(p, Qt::CaseInsensitive) == 0 && !pd.expression.isEmpty())
                        q.SetParam(p, Expression::evaluate(pd.expression, ctx));
            }
            try {
                q.Open();
            } catch (const vz::Error& e) {
                throw vz::Error(QStringLiteral("'%1' sorgusu açılamadı: %2").arg(def.name, e.Message()));
            }
            rq.fields = q.FieldNames();
            // All rows are copied into memory, so layout can walk them twice and functions can
            // change them after the database query is gone.
            for (q.First(); !q.Eof(); q.Next()) {
                QVector<QVariant> row;
                row.reserve(rq.fields.size());
                for (int i = 0; i < rq.fields.size(); ++i)
                    row.append(q.Fields(i).Value());
                rq.rows.append(row);
            }
        }
        rq.active = true;
        // Must come before the after-open expression, which finds the query's rows through m_open.
        m_open.insert(def.name.toUpper(), rq);
        if (!def.afterOpen.trimmed().isEmpty())
            Expression::evaluate(def.afterOpen, ctx);
    }
}

void TReport::layout(Context& ctx, int totalPages)
{
    m_prepared = {};
    ctx.totalPages = totalPages;
    const PageSetup& ps = m_design.page;
    // A page height of 0 means endless paper: a single page without breaks, whose height is set
    // when it ends.
    const bool endless = ps.height <= 0;
    const double bottomLimit = endless ? std::numeric_limits<double>::max() : ps.height - ps.marginBottom;
    double footerHeight = 0;
    for (const ReportBand& b : m_design.bands)
        if (b.kind == BandKind::PageFooter)
            footerHeight += b.height;

    double y = 0;
    bool bodyOnPage = false;

    // The band's items as they print and the height the band takes: a wrapping text that needs more
    // room than its object has grows downwards, and its band with it, so a long text prints whole.
    auto build = [&](const ReportBand& band, double top, QList<PreparedItem>& items) {
        double height = band.height;
        // Derived from the band's address, so build needs a reference to an element of
        // m_design.bands; a copy would give a meaningless index.
        const int bandIndex = int(&band - m_design.bands.constData());
        for (int objectIndex = 0; objectIndex < band.objects.size(); ++objectIndex) {
            const ReportObject& o = band.objects[objectIndex];
            // A blank condition means visible. A boolean result is used as it is, any other counts
            // as true when its number is not 0. A hidden object is left out before growth is
            // worked out, so it pushes nothing down.
            if (!o.visibleWhen.trimmed().isEmpty()) {
                const QVariant v = Expression::evaluate(o.visibleWhen, ctx);
                if (!(v.typeId() == QMetaType::Bool ? v.toBool() : ToNumber(v) != 0))
                    continue;
            }
            PreparedItem item;
            item.kind = o.kind;
            // Object positions are relative to the band; this turns them into page positions.
            item.rect = o.rect.translated(ps.marginLeft, top);
            item.fontFamily = o.fontFamily;
            item.fontSize = o.fontSize;
            item.bold = o.bold;
            item.italic = o.italic;
            item.align = o.align;
            item.wordWrap = o.wordWrap;
            item.frame = o.frame;
            item.barcodeType = o.barcodeType;
            item.showText = o.showText;
            item.picture = o.picture;
            item.lineWidth = o.lineWidth;
            item.band = bandIndex;
            item.object = objectIndex;
            if (o.kind == ObjectKind::Text)
                item.text = ExpandText(o.text, ctx, o.format);
            else if (o.kind == ObjectKind::Barcode)
                item.text = ExpandText(o.text, ctx).trimmed();
            items.append(item);
        }
        // Objects that start below a grown text move down by its growth.
        QList<QPair<double, double>> grown; // original bottom, growth
        for (PreparedItem& item : items) {
            if (item.kind != ObjectKind::Text || !item.wordWrap)
                continue;
            const double needed = neededTextHeight(item);
            if (needed > item.rect.height() + 0.01) {
                grown.append({ item.rect.bottom(), needed - item.rect.height() });
                item.rect.setHeight(needed);
            }
        }
        if (grown.isEmpty())
            return height;
        double maxShift = 0;
        for (PreparedItem& item : items) {
            double shift = 0;
            // The largest growth counts, not the sum: two texts side by side growing by 4 and 7
            // push what lies below both by 7. Original positions are compared, as an item's own
            // move comes after its test.
            for (const auto& g : grown)
                if (item.rect.top() >= g.first - 0.01)
                    shift = std::max(shift, g.second);
            item.rect.translate(0, shift);
            maxShift = std::max(maxShift, shift);
            height = std::max(height, item.rect.bottom() - top);
        }
        // Keeps the gap under moved objects. With a band of 10, a text from 0 to 5 that needs 12
        // grows by 7, an object at 6 to 9 moves to 13 to 16, and the band takes max(16, 10 + 7) =
        // 17.
        return std::max(height, band.height + maxShift);
    };
    // Adds a band without testing for a page break; used for title, page header and page footer.
    // Body bands go through body() instead.
    auto place = [&](const ReportBand& band, double top) {
        QList<PreparedItem> items;
        const double height = build(band, top, items);
        m_prepared.pages.last().items.append(items);
        return height;
    };

    auto startPage = [&]() {
        m_prepared.pages.append(PreparedPage { QSizeF(ps.width, endless ? 0 : ps.height), {} });
        // Set before any band is placed, so that headers already see the new page number.
        ctx.page = m_prepared.pages.size();
        y = ps.marginTop;
        bodyOnPage = false;
        // The title opens the first page, above its page header.
        if (ctx.page == 1) {
            for (const ReportBand& b : m_design.bands) {
                if (b.kind == BandKind::Title)
                    y += place(b, y);
            }
        }
        for (const ReportBand& b : m_design.bands) {
            if (b.kind == BandKind::PageHeader)
                y += place(b, y);
        }
    };

    auto endPage = [&]() {
        // On a sheet of 297 with a bottom margin of 10 and footers of 15, the footers start at
        // 272. On endless paper they follow the last band.
        double fy = endless ? y : bottomLimit - footerHeight;
        for (const ReportBand& b : m_design.bands) {
            if (b.kind == BandKind::PageFooter)
                fy += place(b, fy);
        }
        if (endless)
            m_prepared.pages.last().size.setHeight(fy + ps.marginBottom);
    };

    auto body = [&](const ReportBand& band) {
        QList<PreparedItem> items;
        double height = build(band, y, items);
        // With that limit of 272, a band of 6 at 265 stays and one of 8 moves on. bodyOnPage lets
        // the first body band of a page stay even when it is too tall; otherwise each new page
        // would be just as short.
        if (!endless && bodyOnPage && y + height > bottomLimit - footerHeight) {
            endPage();
            startPage();
            items.clear();
            // Built again because its position and the page number have changed, so the band's
            // expressions run a second time.
            height = build(band, y, items);
        }
        m_prepared.pages.last().items.append(items);
        y += height;
        bodyOnPage = true;
    };

    startPage();
    for (const ReportBand& b : m_design.bands) {
        // Header, data and Footer bands print in the order the design lists them, so that order
        // decides where they appear.
        if (b.kind == BandKind::Header || b.kind == BandKind::Footer) {
            ctx.line = 0;
            body(b);
            continue;
        }
        if (b.kind != BandKind::MasterData)
            continue;
        if (b.dataset.isEmpty()) {
            ctx.line = 1;
            body(b);
            continue;
        }
        ReportQuery* q = OpenQuery(b.dataset);
        if (!q)
            throw vz::Error(QStringLiteral("'%1' bandının sorgusu '%2' bulunamadı.").arg(b.name, b.dataset));
        for (int row = 0; row < q->rows.size(); ++row) {
            // This is what makes field expressions in the band read the row being printed.
            q->current = row;
            ctx.line = row + 1;
            body(b);
        }
        // Back to the first row, so the bands that follow read that row and not the last one.
        q->current = 0;
    }
    // Summaries come after all other body bands, wherever the design lists them.
    for (const ReportBand& b : m_design.bands)
        if (b.kind == BandKind::Summary)
            body(b);
    endPage();
}

bool TReport::PrepareReport()
{
    m_prepared = {};
    m_errors.clear();
    try {
        Context ctx(*this);
        openQueries(ctx);
        layout(ctx, 0);
        // Page counts are known only once laid out; a second pass fills them in.
        const QByteArray xml = m_design.toXml();
        // The second pass reuses the fetched rows and does not open the queries again. The page
        // count is passed by value, so it survives layout emptying m_prepared.
        if (xml.contains("TotalPages") || xml.contains("TOTALPAGES"))
            layout(ctx, m_prepared.pages.size());
    } catch (const vz::Error& e) {
        // Drops the half-laid pages, so a failed report has nothing to print or export.
        m_prepared = {};
        m_errors.append(e.Message());
        return false;
    } catch (const std::exception& e) {
        m_prepared = {};
        m_errors.append(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TReport::ExportToPdf(const QString& fileName) const
{
    m_prepared.exportToPdf(fileName);
}

void TReport::Print(const QMarginsF& margins, QPageLayout::Orientation orientation) const
{
    if (m_prepared.isEmpty())
        throw vz::Error(QStringLiteral("Rapor hazırlanmadan yazdırılamaz."));
    QPrinterInfo info;
    // An empty name and this word both mean the system's default printer.
    if (m_printerName.isEmpty() || m_printerName == QStringLiteral("Varsayılan")) {
        info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw vz::Error(QStringLiteral("Varsayılan yazıcı yok.\r\nBir yazıcı kurup tekrar deneyin."));
    } else {
        info = QPrinterInfo::printerInfo(m_printerName);
        if (info.isNull())
            throw vz::Error(QStringLiteral("'%1' yazıcısı bulunamadı.\r\nYazıcı ayarını kontrol edip tekrar deneyin.")
                                .arg(m_printerName));
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // Coordinates start at the paper's corner and not at the printable area; the margins are
    // handed to printOn separately.
    printer.setFullPage(true);
    printer.setDocName(m_design.name.isEmpty() ? QStringLiteral("VESKORA") : m_design.name);
    m_prepared.printOn(printer, margins, orientation);
}

} // namespace report

/*
 * Parses report expressions into a tree and computes them against an EvalContext, which supplies
 * variables, query fields, functions and row positions. Parsing happens in the constructor, so
 * syntax errors are raised there, while unknown names and divisions by zero are raised by
 * evaluate. Aggregates move the context's current row while they run, so the context is shared,
 * changing state. ExpandText evaluates the bracketed parts of a text and passes each result
 * through FormatValue. The conversion helpers at the end set the rules for null, text, numbers and
 * dates that the evaluator relies on.
 */
#include "data/report/Expression.h"

#include "data/Error.h"
#include "data/NumberFormat.h"

#include <QDateTime>
#include <QTime>

#include <cmath>
#include <vector>

namespace report {

// ---- Tree ----------------------------------------------------------------------------------------------

struct Expression::Node
{
    enum Kind
    {
        Literal,
        Name, // a variable or a query named as a value
        Field,
        Call,
        Unary,
        Binary
    };
    // A node left as it is made, a Literal with an invalid value, stands for null; parsePrimary
    // uses that for "null" and "nil".
    Kind kind = Literal;
    QVariant value;
    QString name; // variable, query, function or operator
    QString field;
    // One entry for Unary, two for Binary (left, then right), the arguments in order for Call, and
    // none for the other kinds.
    std::vector<std::unique_ptr<Node>> args;
};

using Node = Expression::Node;

namespace {

// For String and Quoted, text holds the content without its quotes, so kind must be checked before
// text is compared with an operator or a word.
struct Token
{
    enum Kind
    {
        End,
        Number,
        String,
        Ident,
        Quoted, // "FIELD"
        Op
    };
    Kind kind = End;
    QString text;
    QVariant number;
    // Counted from 0; syntaxError adds 1 for the message.
    int pos = 0;
};

[[noreturn]] void syntaxError(const QString& text, int pos, const QString& what)
{
    // what and text are filled in by one call, so a "%3" inside the quoted token is not taken for
    // a place to fill.
    throw vz::Error(QStringLiteral("İfade hatalı (%1. karakter: %2): %3").arg(pos + 1).arg(what, text));
}

// Recursive descent with one token of lookahead. Each parse method starts with m_tok on the first
// token of its part and leaves it on the first token behind that part. Binding grows tighter from
// parseOr through and, not, comparison, sums and products to signs and single values, so "1 + 2 *
// 3" becomes 1 + (2 * 3).
class Parser
{
public:
    explicit Parser(const QString& text)
        : m_text(text)
    {
        // Loads the first token, which the parse methods expect to find in m_tok.
        next();
    }

    std::unique_ptr<Node> parseAll()
    {
        auto root = parseOr();
        // Anything left behind a complete expression is an error: "1 2" fails at the 2 instead of
        // giving 1.
        if (m_tok.kind != Token::End)
            syntaxError(m_text, m_tok.pos, QStringLiteral("beklenmeyen \"%1\"").arg(m_tok.text));
        return root;
    }

private:
    void next()
    {
        const int n = m_text.size();
        while (m_pos < n && m_text.at(m_pos).isSpace())
            ++m_pos;
        // The fresh token is of kind End, so returning at the end of the text is enough to report
        // it, as often as next is called.
        m_tok = Token();
        m_tok.pos = m_pos;
        if (m_pos >= n)
            return;
        const QChar c = m_text.at(m_pos);
        if (c.isDigit()) {
            int end = m_pos;
            bool dot = false;
            // A dot belongs to the number only once and only before a digit: "1.5.2" gives 1.5,
            // then the operator ".", then 2.
            while (end < n
                && (m_text.at(end).isDigit()
                    || (!dot && m_text.at(end) == '.' && end + 1 < n && m_text.at(end + 1).isDigit()))) {
                dot = dot || m_text.at(end) == '.';
                ++end;
            }
            m_tok.kind = Token::Number;
            m_tok.text = m_text.mid(m_pos, end - m_pos);
            // Without a dot the value is a 64-bit integer, which lets the evaluator keep
            // whole-number arithmetic whole.
            m_tok.number = dot ? QVariant(m_tok.text.toDouble()) : QVariant(m_tok.text.toLongLong());
            m_pos = end;
        } else if (c == '\'' || c == '"') {
            QString s;
            int i = m_pos + 1;
            for (;;) {
                if (i >= n)
                    syntaxError(m_text, m_pos, QStringLiteral("kapanmayan tırnak"));
                if (m_text.at(i) == c) {
                    // A doubled quote adds one quote and goes on, so 'it''s' reads as it's.
                    if (i + 1 < n && m_text.at(i + 1) == c) {
                        s += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                s += m_text.at(i++);
            }
            // The kind of quote decides the meaning: single quotes make a text, double quotes a
            // field name.
            m_tok.kind = c == '\'' ? Token::String : Token::Quoted;
            m_tok.text = s;
            m_pos = i + 1;
        } else if (c.isLetter() || c == '_') {
            int end = m_pos;
            // Digits and "#" are allowed here but cannot start a name.
            while (end < n && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == '_' || m_text.at(end) == '#'))
                ++end;
            m_tok.kind = Token::Ident;
            m_tok.text = m_text.mid(m_pos, end - m_pos);
            m_pos = end;
        } else {
            static const char* twoChar[] = { "<>", "<=", ">=" };
            m_tok.kind = Token::Op;
            // Tried before the single characters; otherwise "<=" would be read as "<" and a stray
            // "=".
            for (const char* op : twoChar) {
                if (m_text.mid(m_pos, 2) == QLatin1String(op)) {
                    m_tok.text = QLatin1String(op);
                    m_pos += 2;
                    return;
                }
            }
            if (!QStringLiteral("+-*/=<>(),.").contains(c))
                syntaxError(m_text, m_pos, QStringLiteral("tanınmayan \"%1\"").arg(c));
            m_tok.text = c;
            ++m_pos;
        }
    }

    bool isOp(const char* op) const { return m_tok.kind == Token::Op && m_tok.text == QLatin1String(op); }
    // Word operators arrive as plain identifiers. Because kind is checked, the text 'and' in
    // quotes is not taken for the operator.
    bool isWord(const char* word) const
    {
        return m_tok.kind == Token::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    void expectOp(const char* op)
    {
        if (!isOp(op))
            syntaxError(m_text, m_tok.pos, QStringLiteral("\"%1\" bekleniyordu").arg(QLatin1String(op)));
        next();
    }

    static std::unique_ptr<Node> binary(const QString& op, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Binary;
        node->name = op;
        node->args.push_back(std::move(l));
        node->args.push_back(std::move(r));
        return node;
    }

    // Loosest level: "A or B and C" becomes A or (B and C), since both sides come from parseAnd.
    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (isWord("or")) {
            next();
            left = binary(QStringLiteral("or"), std::move(left), parseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isWord("and")) {
            next();
            left = binary(QStringLiteral("and"), std::move(left), parseNot());
        }
        return left;
    }

    // Takes a whole comparison as its operand, so "not A = B" means not (A = B). The call to
    // itself allows "not not A".
    std::unique_ptr<Node> parseNot()
    {
        if (isWord("not")) {
            next();
            auto node = std::make_unique<Node>();
            node->kind = Node::Unary;
            node->name = QStringLiteral("not");
            node->args.push_back(parseNot());
            return node;
        }
        return parseCompare();
    }

    // Takes at most one comparison. In "1 < 2 < 3" the second "<" is left over and is refused by
    // the caller; parentheses are needed to compare a result again.
    std::unique_ptr<Node> parseCompare()
    {
        auto left = parseAdd();
        for (const char* op : { "=", "<>", "<=", ">=", "<", ">" }) {
            if (isOp(op)) {
                next();
                return binary(QLatin1String(op), std::move(left), parseAdd());
            }
        }
        return left;
    }

    std::unique_ptr<Node> parseAdd()
    {
        auto left = parseMul();
        // Folding into left groups from the left: "10 - 4 - 3" is (10 - 4) - 3 = 3, not 9.
        while (isOp("+") || isOp("-")) {
            const QString op = m_tok.text;
            next();
            left = binary(op, std::move(left), parseMul());
        }
        return left;
    }

    std::unique_ptr<Node> parseMul()
    {
        auto left = parseUnary();
        while (isOp("*") || isOp("/") || isWord("div") || isWord("mod")) {
            // Lower case, because the evaluator compares with "div" and "mod" exactly.
            const QString op = m_tok.text.toLower();
            next();
            left = binary(op, std::move(left), parseUnary());
        }
        return left;
    }

    // A sign binds tighter than a product, so "-2 * 3" is (-2) * 3, and signs may be repeated.
    std::unique_ptr<Node> parseUnary()
    {
        if (isOp("-") || isOp("+")) {
            const QString op = m_tok.text;
            next();
            auto node = std::make_unique<Node>();
            node->kind = Node::Unary;
            node->name = op;
            node->args.push_back(parseUnary());
            return node;
        }
        return parsePrimary();
    }

    // Q."FIELD", Q.FIELD or a bare name, after the first identifier has been read.
    std::unique_ptr<Node> parseReference(const QString& first)
    {
        auto node = std::make_unique<Node>();
        node->name = first;
        if (isOp(".")) {
            next();
            // Both spellings of a field are accepted after the dot and end up as the same node.
            if (m_tok.kind != Token::Quoted && m_tok.kind != Token::Ident)
                syntaxError(m_text, m_tok.pos, QStringLiteral("alan adı bekleniyordu"));
            node->kind = Node::Field;
            node->field = m_tok.text;
            next();
        } else {
            node->kind = Node::Name;
        }
        return node;
    }

    std::unique_ptr<Node> parsePrimary()
    {
        auto node = std::make_unique<Node>();
        switch (m_tok.kind) {
        case Token::Number:
            node->value = m_tok.number;
            next();
            return node;
        case Token::String:
            node->value = m_tok.text;
            next();
            return node;
        case Token::Quoted:
            // "FIELD" alone is not a value; texts are written in single quotes.
            syntaxError(m_text, m_tok.pos, QStringLiteral("metin tek tırnakla yazılır"));
        case Token::Ident: {
            const QString name = m_tok.text;
            next();
            // These words are tested before a call or a reference, so a variable named true,
            // false, null or nil cannot be reached by a bare name.
            if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                node->value = true;
                return node;
            }
            if (name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                node->value = false;
                return node;
            }
            if (name.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
                return node;
            // Only a following "(" makes a call here. A function written without it becomes a
            // Name, which the evaluator resolves later.
            if (isOp("(")) {
                next();
                node->kind = Node::Call;
                node->name = name;
                if (!isOp(")")) {
                    node->args.push_back(parseOr());
                    while (isOp(",")) {
                        next();
                        node->args.push_back(parseOr());
                    }
                }
                expectOp(")");
                return node;
            }
            return parseReference(name);
        }
        case Token::Op:
            if (isOp("(")) {
                next();
                auto inner = parseOr();
                expectOp(")");
                // Parentheses leave no node of their own; the shape of the tree keeps the
                // grouping.
                return inner;
            }
            // A "<" where a value should start opens a reference; after a value it is taken by
            // parseCompare as less-than.
            if (isOp("<")) {
                // <VARIABLE> or <Q."FIELD">, the designs' other way to write a reference.
                next();
                if (m_tok.kind != Token::Ident)
                    syntaxError(m_text, m_tok.pos, QStringLiteral("ad bekleniyordu"));
                const QString name = m_tok.text;
                next();
                auto ref = parseReference(name);
                expectOp(">");
                return ref;
            }
            break;
        case Token::End:
            break;
        }
        // Reached when no value starts at the current token, as after the "+" in "1 +".
        syntaxError(m_text, m_tok.pos,
            m_tok.kind == Token::End ? QStringLiteral("ifade eksik")
                                     : QStringLiteral("beklenmeyen \"%1\"").arg(m_tok.text));
    }

    QString m_text;
    int m_pos = 0;
    Token m_tok;
};

bool isTextValue(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar;
}

// Counts Bool as an integer, unlike IsNumberValue, so True + True gives 2.
bool isIntValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Null is false. A text is true only as "true" in any case or as "1"; other texts are false and
// raise no error. Other values are true when their number is not 0.
bool toBool(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (isTextValue(v))
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v.toString() == "1";
    return ToNumber(v) != 0;
}

// Answers a negative number, 0 or a positive number for a before, equal to or after b. The first
// rule that fits decides: numbers, then dates, then text.
int compareValues(const QVariant& a, const QVariant& b)
{
    // A null beside a number counts as 0. Two nulls fall through to the text comparison, where
    // both are empty and so equal. A text beside a number is also compared as text, so '10' comes
    // before 9.
    if ((IsNumberValue(a) || a.isNull()) && (IsNumberValue(b) || b.isNull()) && !(a.isNull() && b.isNull())) {
        const double x = ToNumber(a), y = ToNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime || a.typeId() == QMetaType::QDate
        || b.typeId() == QMetaType::QDate) {
        // A plain date becomes midnight of its day, so it equals a date and time only when that
        // time is 00:00.
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(ValueToText(a), ValueToText(b));
}

// Walks the tree recursively and computes children before their parent, except where and, or and
// IIF leave a side out. It keeps a reference to the context, which must outlive it.
class Evaluator
{
public:
    explicit Evaluator(EvalContext& context)
        : m_ctx(context)
    {
    }

    QVariant eval(const Node& n)
    {
        switch (n.kind) {
        case Node::Literal:
            return n.value;
        case Node::Name: {
            QVariant value;
            // The order matters: a variable hides a query or a function of the same name.
            if (m_ctx.variable(n.name, value))
                return value;
            // A bare query name gives a reference to the query, not a field value, so it can be
            // handed to a function as an argument.
            if (m_ctx.isQuery(n.name))
                return QVariant::fromValue(QueryRef { n.name });
            if (m_ctx.isFunction(n.name))
                return m_ctx.call(n.name, {});
            throw vz::Error(QStringLiteral("Bilinmeyen değişken: %1").arg(n.name));
        }
        case Node::Field:
            return m_ctx.field(n.name, n.field);
        case Node::Call:
            return call(n);
        case Node::Unary: {
            const QVariant v = eval(*n.args[0]);
            if (n.name == QLatin1String("not"))
                return !toBool(v);
            // An integer stays an integer when negated; other values go through ToNumber, which
            // raises on a text that is no number.
            if (n.name == QLatin1String("-"))
                return isIntValue(v) ? QVariant(-v.toLongLong()) : QVariant(-ToNumber(v));
            return v;
        }
        case Node::Binary:
            return binary(n);
        }
        return {};
    }

private:
    QVariant binary(const Node& n)
    {
        const QString& op = n.name;
        // The right side is computed only when the left is true, so "Q.N <> 0 and 10 / Q.N > 1"
        // raises no division error when N is 0. The "or" below likewise stops at a true left side.
        if (op == QLatin1String("and"))
            return toBool(eval(*n.args[0])) && toBool(eval(*n.args[1]));
        if (op == QLatin1String("or"))
            return toBool(eval(*n.args[0])) || toBool(eval(*n.args[1]));
        const QVariant a = eval(*n.args[0]);
        const QVariant b = eval(*n.args[1]);
        if (op == QLatin1String("+")) {
            // One text is enough to make "+" join: 'No ' + 5 gives "No 5", and a null adds
            // nothing. For the other arithmetic operators a text must read as a number.
            if (isTextValue(a) || isTextValue(b))
                return ValueToText(a) + ValueToText(b);
            if (isIntValue(a) && isIntValue(b))
                return a.toLongLong() + b.toLongLong();
            return ToNumber(a) + ToNumber(b);
        }
        if (op == QLatin1String("-")) {
            if (isIntValue(a) && isIntValue(b))
                return a.toLongLong() - b.toLongLong();
            return ToNumber(a) - ToNumber(b);
        }
        if (op == QLatin1String("*")) {
            if (isIntValue(a) && isIntValue(b))
                return a.toLongLong() * b.toLongLong();
            return ToNumber(a) * ToNumber(b);
        }
        if (op == QLatin1String("/")) {
            // Division gives a fraction even for two integers: 7 / 2 is 3.5.
            const double d = ToNumber(b);
            if (d == 0)
                throw vz::Error(QStringLiteral("Sıfıra bölme"));
            return ToNumber(a) / d;
        }
        if (op == QLatin1String("div") || op == QLatin1String("mod")) {
            // Both sides lose their fraction before dividing, so 7.9 div 2 is 3 and a divisor of
            // 0.5 raises as 0. The remainder takes the sign of the left side: -7 mod 3 is -1.
            const qint64 d = qint64(ToNumber(b));
            if (d == 0)
                throw vz::Error(QStringLiteral("Sıfıra bölme"));
            const qint64 x = qint64(ToNumber(a));
            return op == QLatin1String("div") ? x / d : x % d;
        }
        // The operators left at this point are the six comparisons; ">=" is the one that reaches
        // the last return.
        const int c = compareValues(a, b);
        if (op == QLatin1String("="))
            return c == 0;
        if (op == QLatin1String("<>"))
            return c != 0;
        if (op == QLatin1String("<"))
            return c < 0;
        if (op == QLatin1String(">"))
            return c > 0;
        if (op == QLatin1String("<="))
            return c <= 0;
        return c >= 0;
    }

    // Searches depth first from the left. Only a Field names a query here, so an argument made of
    // variables alone gives an empty answer.
    static QString firstQueryOf(const Node& n)
    {
        if (n.kind == Node::Field)
            return n.name;
        for (const auto& a : n.args) {
            const QString q = firstQueryOf(*a);
            if (!q.isEmpty())
                return q;
        }
        return {};
    }

    // SUM/COUNT/AVG/MIN/MAX walk every row of the query their argument reads, so a summary band
    // totals the master data it follows.
    QVariant aggregate(const QString& fn, const Node& n)
    {
        if (n.args.empty())
            throw vz::Error(QStringLiteral("%1 bir ifade ister").arg(fn));
        // Only this query is moved through its rows. Fields of a second query in the same argument
        // are read at whatever row that query stands on.
        const QString query = firstQueryOf(*n.args[0]);
        if (query.isEmpty())
            throw vz::Error(QStringLiteral("%1 bir sorgu alanı ister").arg(fn));
        const int count = m_ctx.rowCount(query);
        // Kept so that the band being printed finds its query on the same row after the loop.
        const int saved = m_ctx.currentRow(query);
        double sum = 0;
        QVariant best;
        // Whether the sum can stay whole is known only after the last row, so both sums are built:
        // 2 and 3 give the integer 5, while 2 and 3.5 give 5.5.
        bool allInt = true;
        qint64 intSum = 0;
        int counted = 0;
        for (int row = 0; row < count; ++row) {
            m_ctx.setCurrentRow(query, row);
            const QVariant v = eval(*n.args[0]);
            // Nulls take no part, not even in the count: the average of 10, null and 20 is 15, and
            // COUNT gives 2.
            if (v.isNull())
                continue;
            ++counted;
            // Only a sum or an average reads the values as numbers: a count or a rank of texts is sound.
            if (fn == QLatin1String("SUM") || fn == QLatin1String("AVG")) {
                allInt = allInt && isIntValue(v);
                intSum += v.toLongLong();
                sum += ToNumber(v);
            }
            // The first value that is not null sets the start, and an equal value later does not
            // replace it.
            if (!best.isValid()
                || (fn == QLatin1String("MIN") ? compareValues(v, best) < 0 : compareValues(v, best) > 0))
                best = v;
        }
        m_ctx.setCurrentRow(query, saved);
        // With no values to work on, COUNT, SUM and AVG give 0, and so do MIN and MAX, rather than
        // null.
        if (fn == QLatin1String("COUNT"))
            return counted;
        if (fn == QLatin1String("SUM"))
            return allInt ? QVariant(intSum) : QVariant(sum);
        if (fn == QLatin1String("AVG"))
            return counted ? QVariant(sum / counted) : QVariant(0.0);
        return best.isValid() ? best : QVariant(0);
    }

    // Aggregates and IIF are handled here because they need the argument trees, not finished
    // values. Other functions go to the context with the name as written and the arguments already
    // computed from left to right.
    QVariant call(const Node& n)
    {
        const QString fn = n.name.toUpper();
        if (fn == QLatin1String("SUM") || fn == QLatin1String("COUNT") || fn == QLatin1String("AVG")
            || fn == QLatin1String("MIN") || fn == QLatin1String("MAX"))
            return aggregate(fn, n);
        if (fn == QLatin1String("IIF")) {
            if (n.args.size() != 3)
                throw vz::Error(QStringLiteral("IIF üç değer ister"));
            // Only the chosen branch is computed, so IIF(Q.N = 0, 0, 10 / Q.N) does not divide by
            // 0.
            return toBool(eval(*n.args[0])) ? eval(*n.args[1]) : eval(*n.args[2]);
        }
        QVariantList args;
        for (const auto& a : n.args)
            args.append(eval(*a));
        return m_ctx.call(n.name, args);
    }

    EvalContext& m_ctx;
};

} // namespace

// ---- Expression ----------------------------------------------------------------------------------------

Expression::Expression(const QString& text)
    : m_root(Parser(text).parseAll())
{
}

// Defined here because Node is complete only in this place, and destroying the tree needs that.
// After a move the source has no tree and must not be evaluated.
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

// The tree is not changed, so an expression parsed once can be evaluated again for each row.
QVariant Expression::evaluate(EvalContext& context) const
{
    return Evaluator(context).eval(*m_root);
}

QString Expression::firstQuery() const
{
    std::vector<const Node*> todo { m_root.get() };
    while (!todo.empty()) {
        const Node* n = todo.back();
        todo.pop_back();
        if (n->kind == Node::Field)
            return n->name;
        // Pushed in reverse so that the leftmost child is popped first: "A.X + B.Y" answers A.
        for (auto it = n->args.rbegin(); it != n->args.rend(); ++it)
            todo.push_back(it->get());
    }
    return {};
}

QVariant Expression::evaluate(const QString& text, EvalContext& context)
{
    // Parses the text anew on each call; keep an Expression object where the same text is
    // evaluated repeatedly.
    return Expression(text).evaluate(context);
}

// ---- Texts ---------------------------------------------------------------------------------------------

QString ExpandText(const QString& text, EvalContext& context, const DisplayFormat& format)
{
    QString out;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c != '[') {
            out += c;
            ++i;
            continue;
        }
        // Find the matching "]", skipping quoted texts and nested brackets.
        int depth = 1;
        int j = i + 1;
        QChar quote;
        for (; j < n && depth > 0; ++j) {
            const QChar d = text.at(j);
            // Inside quotes only the same quote character matters, so the "]" in [']'] does not
            // close the bracket. A doubled quote closes and opens again at once, which comes to
            // the same.
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == '\'' || d == '"') {
                quote = d;
            } else if (d == '[') {
                ++depth;
            } else if (d == ']') {
                --depth;
            }
        }
        // An unclosed "[" is no error: the rest of the text, bracket included, is copied as it
        // stands.
        if (depth > 0) {
            out += text.mid(i);
            break;
        }
        // j is already one past the "]". For "a[b]c", i is 1 and j is 4, so one character from
        // position 2 is taken. An empty "[]" raises a syntax error.
        const QString expr = text.mid(i + 1, j - i - 2);
        out += FormatValue(Expression::evaluate(expr, context), format);
        i = j;
    }
    return out;
}

// Goes by the stored type, not the content: a Bool or a text of digits is not a number here.
bool IsNumberValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Null and blank text count as 0; a text that cannot be read as a number raises vz::Error.
double ToNumber(const QVariant& value)
{
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (IsNumberValue(value))
        return value.toDouble();
    if (isTextValue(value)) {
        long double x = 0;
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return 0;
        // The fixed format is tried first, so its reading wins for a text that both formats
        // accept.
        if (vz::TryStrToFloat(s, x, vz::FixedFormat()) || vz::TryStrToFloat(s, x))
            return double(x);
        throw vz::Error(vz::ConversionErrorText(s));
    }
    // Remaining types rely on Qt's own conversion and raise where it reports failure.
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw vz::Error(vz::ConversionErrorText(value.toString()));
    return d;
}

QString ValueToText(const QVariant& value)
{
    // Null becomes an empty text here, whereas ToNumber makes it 0.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return vz::FloatToStr(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime d = value.toDateTime();
        // A time of exactly midnight is taken as no time, and only the date is shown.
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd.MM.yyyy"))
                                       : d.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        break;
    }
    if (value.canConvert<QueryRef>() && value.typeId() == qMetaTypeId<QueryRef>())
        return value.value<QueryRef>().name;
    return value.toString();
}

// Falls back to ValueToText when the kind is None, the pattern is empty or the value does not suit
// the kind.
QString FormatValue(const QVariant& value, const DisplayFormat& format)
{
    if (format.kind == DisplayFormat::Number && !format.format.isEmpty()) {
        // With a number pattern a null is printed as a formatted 0, not left blank.
        if (value.isNull())
            return vz::FormatFloat(format.format, 0);
        if (IsNumberValue(value) || value.typeId() == QMetaType::Bool)
            return vz::FormatFloat(format.format, ToNumber(value));
        long double x = 0;
        // Unlike ToNumber, a text that is no number raises nothing here and is shown unchanged.
        if (vz::TryStrToFloat(value.toString().trimmed(), x, vz::FixedFormat()))
            return vz::FormatFloat(format.format, x);
        return ValueToText(value);
    }
    if (format.kind == DisplayFormat::Date && !format.format.isEmpty()) {
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
            return value.toDateTime().toString(DatePatternToQt(format.format));
        return ValueToText(value);
    }
    return ValueToText(value);
}

QString DatePatternToQt(const QString& pattern)
{
    // Delphi's letters: d day, m month (minutes right after h), n minutes, y year, h hour, s second.
    QString out;
    // Tells minutes from months: "hh:mm" keeps its "mm", while "dd.mm.yyyy" becomes "dd.MM.yyyy".
    // Separators leave the flag set, and the next run of m uses it up.
    bool afterHour = false;
    int i = 0;
    const int n = pattern.size();
    while (i < n) {
        const QChar c = pattern.at(i).toLower();
        int run = 1;
        // Letters are grouped without regard to case, so "Dd" is one run of two.
        while (i + run < n && pattern.at(i + run).toLower() == c)
            ++run;
        const QString rep(run, c);
        if (c == 'm') {
            // Minutes are cut to two letters, but a month keeps its length, since "MMM" and "MMMM"
            // ask Qt for the month's name.
            out += afterHour ? QString(qMin(run, 2), 'm') : QString(run, 'M');
            afterHour = false;
        } else if (c == 'n') {
            out += QString(qMin(run, 2), 'm');
        } else if (c == 'h') {
            out += QString(qMin(run, 2), 'h');
            afterHour = true;
        } else if (c == 'd' || c == 'y' || c == 's') {
            // Written in lower case because Qt does not read "D" or "Y" as date letters: "YYYY"
            // becomes "yyyy".
            out += rep;
        } else if (c == '\'' || c == '"') {
            // Only the quote character that opened the literal closes it; without one the rest of
            // the pattern is literal. Qt knows single quotes only, so the literal is written with
            // those.
            const int end = pattern.indexOf(pattern.at(i), i + 1);
            const QString lit = end < 0 ? pattern.mid(i + 1) : pattern.mid(i + 1, end - i - 1);
            out += '\'' + lit + '\'';
            i = end < 0 ? n : end + 1;
            continue;
        } else if (c.isLetter()) {
            // Letters with no meaning in the source pattern are quoted, or Qt could read some of
            // them, such as "z" or "t", as its own.
            out += '\'' + pattern.mid(i, run) + '\'';
        } else {
            out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}

// An unknown or empty name gives None, so kindFromName takes back each answer of kindName,
// including the empty one for None.
DisplayFormat::Kind DisplayFormat::kindFromName(const QString& name)
{
    if (name.compare(QLatin1String("number"), Qt::CaseInsensitive) == 0)
        return Number;
    if (name.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0)
        return Date;
    return None;
}

QString DisplayFormat::kindName(Kind kind)
{
    switch (kind) {
    case Number:
        return QStringLiteral("number");
    case Date:
        return QStringLiteral("date");
    case None:
        break;
    }
    return {};
}

} // namespace report

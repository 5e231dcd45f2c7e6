/*
 * Cuts a script into single statements and runs them in order on a connection. One walk over the
 * text jumps past quotes and comments with skipQuoteOrComment, so a terminator inside them ends
 * nothing. The whole script is split before the first statement runs; each run starts with an
 * empty error list and adds the message of each vz::Error to it.
 */
#include "data/db/Script.h"

#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/SqlText.h"

#include <QRegularExpression>

namespace db {

namespace {

// True when the text holds something besides blanks and comments.
bool hasStatement(const QString& text)
{
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const int skip = skipQuoteOrComment(text, i);
        // A quote counts as content although it could be skipped, so after this test only comments
        // are left to jump over.
        if (skip < 0 || c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return true;
        i = skip;
    }
    return false;
}

// The text without leading comments, to recognise a "SET TERM" statement behind them.
QString withoutLeadingComments(const QString& text)
{
    int i = 0;
    while (i < text.size()) {
        if (text.at(i).isSpace()) {
            ++i;
            continue;
        }
        const QChar c = text.at(i);
        const int skip = skipQuoteOrComment(text, i);
        if (skip < 0 || c == QLatin1Char('\'') || c == QLatin1Char('"'))
            break;
        i = skip;
    }
    return text.mid(i);
}

} // namespace

QStringList splitScript(const QString& script)
{
    static const QRegularExpression setTerm(
        QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    int start = 0;
    int i = 0;
    const int n = script.size();
    auto finish = [&](int end) {
        const QString chunk = script.mid(start, end - start);
        // The chunk comes without its terminator: "SET TERM ^ ;" arrives as "SET TERM ^ " and
        // makes "^" the new one.
        const QRegularExpressionMatch m = setTerm.match(withoutLeadingComments(chunk).trimmed());
        if (m.hasMatch())
            terminator = m.captured(1);
        else if (hasStatement(chunk))
            statements << chunk.trimmed();
    };
    while (i < n) {
        const int skip = skipQuoteOrComment(script, i);
        if (skip >= 0) {
            i = skip;
            continue;
        }
        if (script.mid(i, terminator.size()) == terminator) {
            // A "SET TERM" chunk changes the terminator: step over the one that ended it.
            const int length = terminator.size();
            // For "SET TERM ^^ ;" finish makes the terminator two characters long, while length
            // still holds the 1 of the ";" to step over.
            finish(i);
            i += length;
            start = i;
            continue;
        }
        ++i;
    }
    // The last statement needs no terminator after it.
    finish(n);
    return statements;
}

bool Script::Execute(const QString& script)
{
    m_errors.clear();
    if (!m_connection)
        throw vz::Error(QStringLiteral("Betiğin veritabanı bağlantısı yok."));
    for (const QString& statement : splitScript(script)) {
        try {
            m_connection->ExecSQL(statement);
        } catch (const vz::Error& e) {
            m_errors << e.Message();
            if (OnError)
                OnError(e.Message(), statement);
            // StopOnError is read after OnError has run, so the callback can still set it to end
            // the run here.
            if (StopOnError)
                break;
        }
    }
    return m_errors.isEmpty();
}

} // namespace db

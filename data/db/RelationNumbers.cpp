#include "data/db/RelationNumbers.h"

#include "data/db/Firebird.h"
#include "data/db/SqlText.h"

#include <QAtomicInt>
#include <QList>
#include <QRegularExpression>

#include <ibase.h>

namespace db {

namespace {

// Keyed, so that its creation fails on a dead number (the key's index cannot be made there).
const char kProbe[] = "VESKORA_NUMARA_YOKLAMA";

// More dead numbers than this in a row would take more kills than any file sees.
constexpr int kMaxSteps = 64;

QAtomicInt probesMade;
QAtomicInt looksMade;

// A transaction of the steps' own, beside whatever transaction the caller has open: it sees what others
// committed, and a definition in it waits a bounded time for a record another transaction holds.
class OwnTransaction
{
public:
    enum Kind
    {
        Look,
        // A look that waits, a bounded time, for a transaction still writing what it reads: a creation of
        // another program in its commit shows its new number's page rows before its relation row, and must
        // not be taken for a dead one.
        SettledLook,
        Define
    };

    OwnTransaction(unsigned int handle, Kind kind)
        : m_db(handle)
    {
        static const char look[]
            = { isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait };
        static const char define[] = { isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
            isc_tpb_wait, isc_tpb_lock_timeout, 1, 10 };
        static const char settled[] = { isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_no_rec_version,
            isc_tpb_wait, isc_tpb_lock_timeout, 1, 10 };
        const char* tpb = kind == Look ? look : kind == SettledLook ? settled : define;
        const short length = short(kind == Look ? sizeof look : kind == SettledLook ? sizeof settled : sizeof define);
        m_ok = isc_start_transaction(m_status, &m_tr, 1, &m_db, length, tpb) == 0;
    }
    ~OwnTransaction()
    {
        if (m_tr)
            isc_rollback_transaction(m_status, &m_tr);
    }
    OwnTransaction(const OwnTransaction&) = delete;
    OwnTransaction& operator=(const OwnTransaction&) = delete;

    // One definition statement, committed; false when it or its commit fails (it is then undone).
    bool define(const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        m_ok = m_ok
            && isc_dsql_execute_immediate(m_status, &m_db, &m_tr, 0, text.constData(), SQL_DIALECT_V6, nullptr) == 0
            && isc_commit_transaction(m_status, &m_tr) == 0;
        return m_ok;
    }
    // The engine's words for the last failure.
    QString errorText() const { return firebirdStatusText(m_status); }
    // The numbers a singleton SELECT of `count` columns answers (-1 for a null); empty when it fails.
    QList<qint64> numbers(const QString& sql, int count)
    {
        if (!m_ok || count < 1 || count > kMaxColumns)
            return {};
        const QByteArray text = sql.toUtf8();
        ISC_INT64 values[kMaxColumns] = {};
        short nullFlags[kMaxColumns] = {};
        QByteArray area(int(XSQLDA_LENGTH(count)), 0);
        auto* out = reinterpret_cast<XSQLDA*>(area.data());
        out->version = SQLDA_VERSION1;
        out->sqln = short(count);
        out->sqld = short(count);
        for (int i = 0; i < count; ++i) {
            out->sqlvar[i].sqltype = SQL_INT64 + 1;
            out->sqlvar[i].sqllen = sizeof(ISC_INT64);
            out->sqlvar[i].sqldata = reinterpret_cast<ISC_SCHAR*>(&values[i]);
            out->sqlvar[i].sqlind = &nullFlags[i];
        }
        if (isc_dsql_exec_immed2(m_status, &m_db, &m_tr, 0, text.constData(), SQL_DIALECT_V6, nullptr, out)) {
            m_ok = false;
            return {};
        }
        QList<qint64> result;
        for (int i = 0; i < count; ++i)
            result.append(nullFlags[i] ? -1 : values[i]);
        return result;
    }
    // The one number a singleton SELECT answers; -1 when it fails.
    qint64 number(const QString& sql)
    {
        const QList<qint64> values = numbers(sql, 1);
        return values.isEmpty() ? -1 : values.first();
    }

private:
    static constexpr int kMaxColumns = 2;
    ISC_STATUS_ARRAY m_status = {};
    isc_db_handle m_db;
    isc_tr_handle m_tr = 0;
    bool m_ok = false;
};

QString literal(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString probeCountSql()
{
    return QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'")
        .arg(QLatin1String(kProbe));
}

// Page rows of `number`.
QString pageRowsSql(int number)
{
    return QStringLiteral("SELECT COUNT(*) FROM RDB$PAGES WHERE RDB$RELATION_ID = %1").arg(number);
}

// Page rows of a relation number that no relation owns, from the file's next number on, leaving out
// the numbers in `passed`.
QString deadAheadSql(const QSet<int>& passed)
{
    QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM RDB$PAGES P WHERE P.RDB$RELATION_ID >= (SELECT RDB$RELATION_ID FROM RDB$DATABASE) "
        "AND NOT EXISTS (SELECT 1 FROM RDB$RELATIONS R WHERE R.RDB$RELATION_ID = P.RDB$RELATION_ID)");
    for (const int number : passed)
        sql += QStringLiteral(" AND P.RDB$RELATION_ID <> %1").arg(number);
    return sql;
}

// Where the statement's own words begin, past blanks and comments.
int firstWord(const QString& sql)
{
    int pos = 0;
    while (pos < sql.size()) {
        if (sql.at(pos).isSpace()) {
            ++pos;
            continue;
        }
        const int after = skipQuoteOrComment(sql, pos);
        if (after < 0 || sql.at(pos) == QLatin1Char('"') || sql.at(pos) == QLatin1Char('\''))
            break;
        pos = after;
    }
    return pos;
}

const QRegularExpression& creationWords()
{
    static const QRegularExpression creation(
        QStringLiteral("^(?:CREATE(?:\\s+OR\\s+ALTER)?|RECREATE)\\s+(?:(?:GLOBAL\\s+TEMPORARY\\s+)?TABLE|VIEW)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return creation;
}

} // namespace

bool createsRelation(const QString& sql)
{
    return creationWords().match(sql.mid(firstWord(sql))).hasMatch();
}

bool createsView(const QString& sql)
{
    const QRegularExpressionMatch words = creationWords().match(sql.mid(firstWord(sql)));
    return words.hasMatch() && words.captured(0).endsWith(QLatin1String("VIEW"), Qt::CaseInsensitive);
}

bool createsKeyedTable(const QString& sql)
{
    if (!createsRelation(sql) || createsView(sql))
        return false;
    // The words outside quotes and comments only.
    QString words;
    for (int pos = 0; pos < sql.size();) {
        const int after = skipQuoteOrComment(sql, pos);
        if (after >= 0) {
            words += QLatin1Char(' ');
            pos = after;
        } else {
            words += sql.at(pos++);
        }
    }
    static const QRegularExpression key(
        QStringLiteral("\\b(?:PRIMARY\\s+KEY|UNIQUE|REFERENCES)\\b"), QRegularExpression::CaseInsensitiveOption);
    return key.match(words).hasMatch();
}

QString createdRelationName(const QString& sql)
{
    const QString text = sql.mid(firstWord(sql));
    const QRegularExpressionMatch words = creationWords().match(text);
    if (!words.hasMatch())
        return QString();
    int pos = words.capturedEnd();
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    if (pos < text.size() && text.at(pos) == QLatin1Char('"')) {
        const int end = skipQuoteOrComment(text, pos);
        return text.mid(pos + 1, end - pos - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    int end = pos;
    while (end < text.size()
        && (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('_') || text.at(end) == QLatin1Char('$')))
        ++end;
    return text.mid(pos, end - pos).toUpper();
}

bool stepPastDeadRelations(unsigned int handle, QSet<int>& passed)
{
    if (handle == 0)
        return false;
    looksMade.fetchAndAddRelaxed(1);
    const QString probe = QLatin1String(kProbe);
    const QString drop = QStringLiteral("DROP TABLE ") + probe;
    // A probe left by a program killed in the moment it lived goes first: it is no table of the shop's.
    if (OwnTransaction(handle, OwnTransaction::Look).number(probeCountSql()) > 0)
        OwnTransaction(handle, OwnTransaction::Define).define(drop);
    bool stepped = false;
    for (int step = 0; step < kMaxSteps; ++step) {
        int number = 0;
        qint64 before = 0;
        {
            OwnTransaction look(handle, OwnTransaction::SettledLook);
            if (look.number(deadAheadSql(passed)) <= 0)
                return stepped;
            // The number the engine gives next: the file's, past those this attachment skips.
            const qint64 next = look.number(QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$DATABASE"));
            if (next < 0)
                return stepped;
            number = int(next);
            while (passed.contains(number))
                ++number;
            // Dead numbers only further on: the engine takes this one, and a later creation meets them.
            const qint64 dead = look.number(pageRowsSql(number)
                + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_ID = %1)")
                      .arg(number));
            if (dead <= 0)
                return stepped;
            before = look.number(pageRowsSql(number));
            if (before < 0)
                return stepped;
        }
        probesMade.fetchAndAddRelaxed(1);
        if (!OwnTransaction(handle, OwnTransaction::Define)
                 .define(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY)").arg(probe))) {
            // Only a creation that reached the number, leaving its own pages there, marks it.
            if (OwnTransaction(handle, OwnTransaction::Look).number(pageRowsSql(number)) <= before)
                return stepped;
            passed.insert(number);
            stepped = true;
            continue;
        }
        // The attachment had not read the dead rows (they came after it attached): the probe took the number,
        // and its drop here clears every page row of it.
        stepped = true;
        if (!OwnTransaction(handle, OwnTransaction::Define).define(drop))
            return stepped;
    }
    return stepped;
}

bool landedOnDeadRelation(unsigned int handle, const QString& name)
{
    if (handle == 0 || name.isEmpty())
        return false;
    // A fresh table has one row of each kind and sequence (its first pointer page and its index root), a view
    // none: a second row of a kind, or a view's row, is a dead creation's.
    const QString sql = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM RDB$RELATIONS R JOIN RDB$PAGES P ON P.RDB$RELATION_ID = R.RDB$RELATION_ID "
        "WHERE R.RDB$RELATION_NAME = %1 AND (R.RDB$VIEW_BLR IS NOT NULL OR EXISTS (SELECT 1 FROM RDB$PAGES Q "
        "WHERE Q.RDB$RELATION_ID = P.RDB$RELATION_ID AND Q.RDB$PAGE_TYPE = P.RDB$PAGE_TYPE "
        "AND Q.RDB$PAGE_SEQUENCE = P.RDB$PAGE_SEQUENCE AND Q.RDB$PAGE_NUMBER <> P.RDB$PAGE_NUMBER))), "
        "(SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%2') FROM RDB$DATABASE")
                            .arg(literal(name), QLatin1String(kProbe));
    QList<qint64> found = OwnTransaction(handle, OwnTransaction::Look).numbers(sql, 2);
    if (found.size() != 2)
        return false;
    // A probe left by a program killed in the moment it lived: no table of the shop's.
    if (found.at(1) > 0 && name != QLatin1String(kProbe))
        OwnTransaction(handle, OwnTransaction::Define).define(QStringLiteral("DROP TABLE ") + QLatin1String(kProbe));
    return found.at(0) > 0;
}

bool dropLandedRelation(unsigned int handle, const QString& name)
{
    if (handle == 0 || name.isEmpty())
        return false;
    const QString quoted = quotedIdentifier(name);
    qint64 view = 0;
    {
        OwnTransaction look(handle, OwnTransaction::Look);
        view = look.number(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = %1 AND "
                                          "RDB$VIEW_BLR IS NOT NULL")
                               .arg(literal(name)));
    }
    if (view < 0)
        return false;
    return OwnTransaction(handle, OwnTransaction::Define)
        .define((view > 0 ? QStringLiteral("DROP VIEW ") : QStringLiteral("DROP TABLE ")) + quoted);
}

QString createAlone(unsigned int handle, const QString& sql)
{
    OwnTransaction own(handle, OwnTransaction::Define);
    return own.define(sql) ? QString() : own.errorText();
}

int probeCreations()
{
    return probesMade.loadRelaxed();
}

int deadNumberLooks()
{
    return looksMade.loadRelaxed();
}

} // namespace db

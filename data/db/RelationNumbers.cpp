#include "data/db/RelationNumbers.h"

#include "data/db/SqlText.h"

#include <QRegularExpression>

#include <ibase.h>

namespace db {

namespace {

// Keyed, so that its creation fails on a dead number (the key's index cannot be made there).
const char kProbe[] = "VESKORA_NUMARA_YOKLAMA";

// More dead numbers than this in a row would take more kills than any file sees.
constexpr int kMaxSteps = 64;

// A transaction of the steps' own, beside whatever transaction the caller has open: it sees what others
// committed, and a definition in it waits a bounded time for a record another transaction holds.
class OwnTransaction
{
public:
    enum Kind
    {
        Look,
        Define
    };

    OwnTransaction(unsigned int handle, Kind kind)
        : m_db(handle)
    {
        static const char look[]
            = { isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait };
        static const char define[] = { isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
            isc_tpb_wait, isc_tpb_lock_timeout, 1, 10 };
        const char* tpb = kind == Look ? look : define;
        const short length = short(kind == Look ? sizeof look : sizeof define);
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
    // The one number a singleton SELECT answers; -1 when it fails.
    qint64 number(const QString& sql)
    {
        if (!m_ok)
            return -1;
        const QByteArray text = sql.toUtf8();
        ISC_INT64 value = 0;
        short nullFlag = 0;
        XSQLDA out = {};
        out.version = SQLDA_VERSION1;
        out.sqln = 1;
        out.sqld = 1;
        out.sqlvar[0].sqltype = SQL_INT64 + 1;
        out.sqlvar[0].sqllen = sizeof value;
        out.sqlvar[0].sqldata = reinterpret_cast<ISC_SCHAR*>(&value);
        out.sqlvar[0].sqlind = &nullFlag;
        if (isc_dsql_exec_immed2(m_status, &m_db, &m_tr, 0, text.constData(), SQL_DIALECT_V6, nullptr, &out)) {
            m_ok = false;
            return -1;
        }
        return nullFlag ? -1 : value;
    }

private:
    ISC_STATUS_ARRAY m_status = {};
    isc_db_handle m_db;
    isc_tr_handle m_tr = 0;
    bool m_ok = false;
};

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

} // namespace

bool createsRelation(const QString& sql)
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
    static const QRegularExpression creation(
        QStringLiteral("^(?:CREATE(?:\\s+OR\\s+ALTER)?|RECREATE)\\s+(?:(?:GLOBAL\\s+TEMPORARY\\s+)?TABLE|VIEW)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return creation.match(sql.mid(pos)).hasMatch();
}

void stepPastDeadRelations(unsigned int handle, QSet<int>& passed)
{
    if (handle == 0)
        return;
    const QString probe = QLatin1String(kProbe);
    const QString drop = QStringLiteral("DROP TABLE ") + probe;
    // A probe left by a program killed in the moment it lived goes first, dead numbers ahead or not: it
    // is no table of the shop's.
    bool leftover = false;
    {
        OwnTransaction look(handle, OwnTransaction::Look);
        leftover = look.number(
                       QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'").arg(probe))
            > 0;
    }
    if (leftover)
        OwnTransaction(handle, OwnTransaction::Define).define(drop);
    for (int step = 0; step < kMaxSteps; ++step) {
        int number = 0;
        qint64 before = 0;
        {
            OwnTransaction look(handle, OwnTransaction::Look);
            // Almost always none: one look and done.
            if (look.number(deadAheadSql(passed)) <= 0)
                return;
            // The number the engine gives next: the file's, past those this attachment skips.
            const qint64 next = look.number(QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$DATABASE"));
            if (next < 0)
                return;
            number = int(next);
            while (passed.contains(number))
                ++number;
            // Dead numbers only further on: the engine takes this one, and a later creation meets them.
            const qint64 dead = look.number(pageRowsSql(number)
                + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_ID = %1)")
                      .arg(number));
            if (dead <= 0)
                return;
            before = look.number(pageRowsSql(number));
            if (before < 0)
                return;
        }
        if (!OwnTransaction(handle, OwnTransaction::Define)
                 .define(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY)").arg(probe))) {
            // Only a creation that reached the number, leaving its own pages there, marks it.
            if (OwnTransaction(handle, OwnTransaction::Look).number(pageRowsSql(number)) <= before)
                return;
            passed.insert(number);
            continue;
        }
        // The attachment had not read the dead rows (they came after it attached): the probe took the number,
        // and its drop here clears every page row of it.
        if (!OwnTransaction(handle, OwnTransaction::Define).define(drop))
            return;
    }
}

} // namespace db

/*
 * Runs SQL text over a Connection and offers the result as an in-memory dataset with a movable
 * current row and typed column reads. Open and ExecSQL both go through run, runOnce and
 * runStatement to fetch: run hands the work to the connection, runOnce brackets it with a
 * transaction, runStatement owns the driver's query and reports its failures, and fetch binds
 * values and copies rows. The cursor methods and column readers then work on m_rows, m_record and
 * m_row, without going back to the database.
 */
#include "data/db/Query.h"

#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "data/db/SqlText.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <ibase.h>

#include <cmath>
#include <memory>

namespace db {

namespace {

// The Firebird driver hands a statement that answers a single row without a cursor (INSERT ...
// RETURNING, EXECUTE PROCEDURE) out again on every forward-only fetch; such a statement is read once.
// When the engine cannot tell (the attachment went away after the statement ran), `error` says why:
// the statement is then not read at all, since reading it on would never end.
bool singletonFirebirdResult(const QSqlQuery& q, QSqlError* error)
{
    if (!q.driver() || q.driver()->dbmsType() != QSqlDriver::Interbase || !q.result())
        return false;
    const QVariant handle = q.result()->handle();
    // The size is compared before the cast below, which reads the variant's raw bytes as a
    // statement handle.
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_stmt_handle))
        return false;
    isc_stmt_handle stmt = *static_cast<const isc_stmt_handle*>(handle.constData());
    if (!stmt)
        return false;
    ISC_STATUS_ARRAY status = {};
    const char item = isc_info_sql_stmt_type;
    char buffer[16] = {};
    if (isc_dsql_sql_info(status, &stmt, 1, &item, sizeof(buffer), buffer)) {
        *error = QSqlError(
            QStringLiteral("Could not get statement info"), firebirdStatusText(status), QSqlError::StatementError);
        return false;
    }
    if (buffer[0] != isc_info_sql_stmt_type)
        return false;
    // The reply is one item byte, a two-byte length with the low byte first, then the value: with
    // length 4, the statement type is read from bytes 3 to 6.
    const short length = static_cast<short>(isc_vax_integer(buffer + 1, 2));
    return isc_vax_integer(buffer + 3, length) == isc_info_sql_stmt_exec_procedure;
}

QMetaType metaTypeOf(TFieldType type)
{
    if (isTextType(type))
        return QMetaType(QMetaType::QString);
    // Tested ahead of the general integer types, so that a large integer keeps its 64 bits.
    if (type == ftLargeint)
        return QMetaType(QMetaType::LongLong);
    if (isIntegerType(type) || type == ftAutoInc || type == ftBoolean)
        return QMetaType(QMetaType::Int);
    if (isNumberType(type))
        return QMetaType(QMetaType::Double);
    if (isDateType(type))
        return QMetaType(QMetaType::QDateTime);
    if (type == ftBlob || type == ftBytes || type == ftVarBytes || type == ftGraphic)
        return QMetaType(QMetaType::QByteArray);
    return QMetaType();
}

} // namespace

QString Field::AsString() const
{
    if (m_value.isNull())
        return QString();
    switch (m_value.metaType().id()) {
    case QMetaType::QByteArray:
        return QString::fromUtf8(m_value.toByteArray());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads as 0.3, not
        // 0.30000000000000004. From 1e15 up the text takes exponent form.
        return QString::number(m_value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return m_value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::QDate:
        return m_value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::Bool:
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return m_value.toString();
    }
}

int Field::AsInteger() const
{
    return static_cast<int>(AsLargeInt());
}

qint64 Field::AsLargeInt() const
{
    if (m_value.isNull())
        return 0;
    // Qt turns a NaN or too large double into a 64-bit integer without a word: checked here.
    const int id = m_value.metaType().id();
    const bool floating = id == QMetaType::Double || id == QMetaType::Float;
    bool ok = false;
    if (!floating) {
        // Whole numbers and whole-number text end here without a trip through double, which cannot
        // hold every integer above 2^53. Text such as "12.7" fails and goes on below, giving 12,
        // while a double 12.7 gives 13 and -2.5 gives -3.
        const qint64 v = m_value.toLongLong(&ok);
        if (ok)
            return v;
    }
    double d = m_value.toDouble(&ok);
    if (!ok || std::isnan(d))
        throw vz::Error(QStringLiteral("'%1' alanının değeri bir tamsayı değil: %2").arg(m_name, m_value.toString()));
    // A number column's value is rounded, a text's fraction dropped, as they always were.
    d = floating ? std::round(d) : std::trunc(d);
    // The upper bound is exclusive: -2^63 fits a qint64 but 2^63 does not, though a double holds
    // both exactly. Infinities are refused here too.
    if (!(d >= -0x1p63 && d < 0x1p63))
        throw vz::Error(
            QStringLiteral("'%1' alanının değeri tamsayı sınırlarının dışında: %2").arg(m_name, m_value.toString()));
    return static_cast<qint64>(d);
}

double Field::AsFloat() const
{
    if (m_value.isNull())
        return 0.0;
    bool ok = false;
    const double d = m_value.toDouble(&ok);
    if (!ok)
        throw vz::Error(QStringLiteral("'%1' alanının değeri bir sayı değil: %2").arg(m_name, m_value.toString()));
    return d;
}

bool Field::AsBoolean() const
{
    if (m_value.isNull())
        return false;
    if (m_value.metaType().id() == QMetaType::Bool)
        return m_value.toBool();
    const QString s = m_value.toString().trimmed();
    if (s.startsWith(QLatin1Char('T'), Qt::CaseInsensitive))
        return true;
    if (s.startsWith(QLatin1Char('F'), Qt::CaseInsensitive))
        return false;
    // Text that is no number converts to 0.0 and so reads as false; "1" and "-1" read as true.
    return s.toDouble() != 0.0;
}

QDateTime Field::AsDateTime() const
{
    if (m_value.isNull())
        return QDateTime();
    if (m_value.metaType().id() == QMetaType::QDate)
        return m_value.toDate().startOfDay();
    return m_value.toDateTime();
}

QByteArray Field::AsBytes() const
{
    return m_value.toByteArray();
}

void Param::Clear(TFieldType type)
{
    // A cleared parameter counts as assigned, so it still makes fetch bind values instead of
    // sending the text as written.
    m_value = QVariant(metaTypeOf(type));
    m_assigned = true;
}

Query::Query(Connection* connection)
{
    SetConnection(connection);
}

Query::~Query()
{
    // After connectionGone the pointer is null and there is nothing left to detach from.
    if (m_connection)
        m_connection->detach(this);
}

void Query::SetConnection(Connection* connection)
{
    // Setting the same connection again keeps the open rows; any other one closes the query first.
    if (connection == m_connection)
        return;
    Close();
    if (m_connection)
        m_connection->detach(this);
    m_connection = connection;
    if (m_connection)
        m_connection->attach(this);
}

void Query::SetSQL(const QString& sql)
{
    Close();
    m_sql = sql;
    m_params.clear();
    for (const QString& name : paramNames(sql))
        m_params.append(Param(name));
}

QStringList Query::ParamNames() const
{
    QStringList names;
    for (const Param& p : m_params)
        names << p.Name();
    return names;
}

Param& Query::ParamByName(const QString& name)
{
    // The reference returned points into m_params, so it must not be used after the next SetSQL.
    for (Param& p : m_params) {
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    throw vz::Error(QStringLiteral("'%1' parametresi bulunamadı.").arg(name));
}

int Query::run(bool wantRows)
{
    if (!m_connection)
        throw vz::Error(QStringLiteral("Sorgunun veritabanı bağlantısı yok."));
    return m_connection->RunStatement(m_sql, [&] { return runOnce(wantRows); });
}

int Query::runOnce(bool wantRows)
{
    // Each attempt starts from no rows, so nothing of an earlier run can mix with this one.
    Close();
    m_connection->BeforeStatement();
    // `own` is handed back to EndOwnTransaction, with false after a failed statement and true
    // after a good one.
    const bool own = m_connection->BeginOwnTransaction();
    int result = -1;
    try {
        result = runStatement(wantRows);
    } catch (const vz::Error&) {
        Close();
        // A second error while ending the transaction is swallowed, so the caller gets the
        // statement's own error.
        try {
            m_connection->EndOwnTransaction(own, false);
        } catch (const vz::Error&) {
        }
        throw;
    }
    try {
        m_connection->EndOwnTransaction(own, true);
    } catch (const vz::Error&) {
        // The rows were already read, but they are dropped when the transaction cannot be ended,
        // so a failed Open leaves no active dataset.
        Close();
        throw;
    }
    return result;
}

int Query::runStatement(bool wantRows)
{
    Connection::StatementRun run(*m_connection);
    QSqlError error;
    int result = -1;
    {
        auto q = std::make_unique<QSqlQuery>(m_connection->Database());
        // The driver need not cache rows for moving back, since fetch copies them into m_rows.
        q->setForwardOnly(true);
        try {
            result = fetch(*q, wantRows, error);
        } catch (...) {
            // The error is read before the query is handed on: the order of a call's arguments is not fixed.
            const QSqlError lastError = q->lastError();
            Connection::LetGoOfQuery(std::move(q), lastError);
            throw;
        }
        Connection::LetGoOfQuery(std::move(q), error);
    }
    // The driver's query is gone before a lost connection is made again.
    if (error.isValid())
        run.Failed(error);
    return result;
}

int Query::fetch(QSqlQuery& q, bool wantRows, QSqlError& error)
{
    bool bind = false;
    // One assigned parameter is enough to bind them all: with :A set and :B not, both become
    // positional and :B goes as NULL.
    for (const Param& p : m_params)
        bind = bind || p.Assigned();
    bool ok;
    // Without bound values the text goes as written: procedure bodies use ":name" for their variables.
    if (!bind) {
        ok = q.exec(m_sql);
    } else {
        const PositionalSql positional = toPositional(m_sql);
        ok = q.prepare(positional.text);
        if (ok) {
            // Values are added in order of use, so a name that appears twice is looked up and
            // bound twice.
            for (const QString& name : positional.names)
                q.addBindValue(ParamByName(name).Value());
            ok = q.exec();
        }
    }
    if (!ok) {
        error = q.lastError();
        return -1;
    }
    if (!wantRows)
        return rowsAffected(q, m_sql);

    // Thrown rather than left in `error`: the statement itself ran, so this is no driver failure.
    // The catch in runStatement still hands the query on, and runOnce ends the transaction as
    // failed.
    if (!q.isSelect())
        throw vz::Error(QStringLiteral("Komut okunacak bir kayıt kümesi döndürmüyor: %1").arg(m_sql.left(200)));
    // Kept apart from the driver's query, so column names and types outlive it, even when no row
    // comes.
    m_record = q.record();
    const int columns = m_record.count();
    QSqlError unknownKind;
    // Asked before any row is read, because the answer decides how both loops below stop.
    const bool singleton = singletonFirebirdResult(q, &unknownKind);
    if (unknownKind.isValid()) {
        error = unknownKind;
        return -1;
    }
    if (m_sink) {
        // One vector is refilled for every row, so a sink that keeps a row must copy it, not hold
        // the reference.
        QVector<QVariant> row(columns);
        for (bool more = q.next(); more; more = !singleton && q.next()) {
            for (int i = 0; i < columns; ++i)
                row[i] = q.value(i);
            m_sink(row);
        }
    }
    // For a singleton, m_rows is tested before next(), so once its row is stored no second fetch
    // is made. With a sink set the loop is skipped and m_rows stays empty.
    while (!m_sink && (!singleton || m_rows.isEmpty()) && q.next()) {
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = q.value(i);
        m_rows.append(std::move(row));
    }
    // next() answers false both at the end and on a failed fetch; only the error tells a full set
    // from one cut short.
    if (q.lastError().isValid()) {
        error = q.lastError();
        return -1;
    }
    // Releases the cursor before runOnce ends the transaction.
    q.finish();
    m_active = true;
    First();
    return m_rows.size();
}

void Query::Open()
{
    run(true);
}

void Query::Open(const QString& sql)
{
    SetSQL(sql);
    run(true);
}

int Query::ExecSQL()
{
    return run(false);
}

int Query::ExecSQL(const QString& sql)
{
    SetSQL(sql);
    return run(false);
}

void Query::Close()
{
    // The text, parameter values and row sink stay, so the query can be opened again as it is.
    m_rows.clear();
    m_record = QSqlRecord();
    m_active = false;
    m_row = 0;
    m_eof = m_bof = true;
}

void Query::First()
{
    m_row = 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void Query::Next()
{
    // On the last of three rows, Next sets Eof but leaves m_row at 2, so the fields still read the
    // third row. With a single row, Eof and Bof are then both true.
    if (m_row + 1 < m_rows.size()) {
        ++m_row;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void Query::Prior()
{
    if (m_row > 0) {
        --m_row;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void Query::Last()
{
    m_row = m_rows.isEmpty() ? 0 : m_rows.size() - 1;
    // Eof is set at once, unlike after stepping onto the last row with Next; a backward walk from
    // here tests Bof.
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

QStringList Query::FieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_record.count(); ++i)
        names << m_record.fieldName(i);
    return names;
}

Field Query::Fields(int index) const
{
    if (index < 0 || index >= m_record.count())
        throw vz::Error(QStringLiteral("Alan numarası geçersiz: %1").arg(index));
    const QSqlField f = m_record.field(index);
    // Without rows the column still answers its name and type, with a null value. Otherwise m_row
    // is within range, as the cursor methods never move it past either end.
    const QVariant value = m_rows.isEmpty() ? QVariant() : m_rows.at(m_row).at(index);
    return Field(f.name(), fieldTypeOf(f.metaType()), f.length(), value);
}

std::optional<Field> Query::FindField(const QString& name) const
{
    const int i = m_record.indexOf(name);
    if (i < 0)
        return std::nullopt;
    return Fields(i);
}

Field Query::FieldByName(const QString& name) const
{
    const int i = m_record.indexOf(name);
    if (i < 0)
        throw vz::Error(QStringLiteral("'%1' alanı bulunamadı.").arg(name));
    return Fields(i);
}

QSqlRecord Query::Record() const
{
    // Values go into a copy; m_record itself serves only as the column description.
    QSqlRecord rec = m_record;
    if (!m_rows.isEmpty()) {
        for (int i = 0; i < rec.count(); ++i)
            rec.setValue(i, m_rows.at(m_row).at(i));
    }
    return rec;
}

} // namespace db

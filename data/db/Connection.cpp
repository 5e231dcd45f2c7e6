#include "data/db/Connection.h"
#include "data/db/TerminationSignals.h"

#include "data/DiskFull.h"
#include "data/Error.h"
#include "data/db/EngineLocks.h"
#include "data/db/Firebird.h"
#include "data/db/FirebirdRoot.h"
#include "data/db/IndexBuilds.h"
#include "data/db/LockFolder.h"
#include "data/db/Query.h"
#include "data/db/RelationNumbers.h"
#include "data/db/SqlText.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <ibase.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace db {

namespace {

QAtomicInteger<quint64> connectionCounter;

bool isWord(const QString& s)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_]+\\z"));
    return word.match(s).hasMatch();
}

bool isTrue(const QString& s, bool def)
{
    const QString v = s.trimmed().toLower();
    if (v.isEmpty())
        return def;
    return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1")
        || v == QLatin1String("on");
}

// One ODBC value between braces; a closing brace inside is doubled, so the value cannot end early.
QString braced(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// What the engine or the driver said, in its own words (a full disk explained).
QString engineText(const QSqlError& e)
{
    const QString dbText = e.databaseText().trimmed();
    return vz::ExplainDiskFull(dbText.isEmpty() ? e.text().trimmed() : dbText);
}

// The engine's own words as a detail after a Turkish message; nothing when it said nothing.
QString engineDetail(const QString& raw)
{
    return raw.isEmpty() ? QString() : QStringLiteral(" (veritabanı motorunun iletisi: ") + raw + QLatin1Char(')');
}

// What a failure tells the user: a connection the engine, an administrator or the network ended is said
// in Turkish ("connection shutdown" means nothing to a cashier), the engine's words only as a detail.
QString errorText(const QSqlError& e)
{
    const QString raw = engineText(e);
    if (!Connection::IsConnectionGone(e))
        return raw;
    return QStringLiteral("Veritabanı bağlantısı koptu; işlem yapılamadı") + engineDetail(raw)
        + QStringLiteral(". İşlemi yeniden yapın; düzelmezse programı kapatıp yeniden açın.");
}

// Cancels Firebird statements that outrun their bound, from a thread of its own: the engine lets another
// thread cancel what an attachment is running, and a statement waiting for a record lock waits for ever.
class StatementWatch
{
public:
    static StatementWatch& instance()
    {
        // Never destroyed: its thread waits for the next statement until the process ends.
        static StatementWatch* watch = new StatementWatch;
        return *watch;
    }

    quint64 add(unsigned int handle, int ms)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const quint64 id = m_next++;
        m_entries.emplace(id, Entry { handle, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms) });
        m_wake.notify_one();
        return id;
    }

    // Ends the watch; answers whether the statement was cancelled.
    bool remove(quint64 id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_entries.find(id);
        if (it == m_entries.end())
            return false;
        const bool cancelled = it->second.cancelled;
        m_entries.erase(it);
        return cancelled;
    }

private:
    struct Entry
    {
        unsigned int handle;
        std::chrono::steady_clock::time_point deadline;
        bool cancelled = false;
    };

    StatementWatch()
    {
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            auto next = std::chrono::steady_clock::time_point::max();
            for (auto& entry : m_entries) {
                Entry& e = entry.second;
                if (e.cancelled)
                    continue;
                if (e.deadline <= now) {
                    // Under the lock: the statement's thread cannot end its watch half way through this.
                    ISC_STATUS_ARRAY status = {};
                    isc_db_handle handle = e.handle;
                    fb_cancel_operation(status, &handle, fb_cancel_raise);
                    e.cancelled = true;
                } else if (e.deadline < next) {
                    next = e.deadline;
                }
            }
            if (next == std::chrono::steady_clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Entry> m_entries;
    quint64 m_next = 1;
};

vz::ConnectionLost lostTransaction()
{
    return vz::ConnectionLost(
        QStringLiteral("Veritabanı bağlantısı koptuğu için açık işlem yarıda kaldı ve kaydedilmedi; "
                       "işlemi baştan yeniden yapın."),
        true);
}

// A cancel that reached the engine after the statement had ended would stop the attachment's next call:
// switching cancelling off and on again drops it.
void dropPendingCancel(unsigned int handle)
{
    ISC_STATUS_ARRAY status = {};
    isc_db_handle h = handle;
    fb_cancel_operation(status, &h, fb_cancel_disable);
    fb_cancel_operation(status, &h, fb_cancel_enable);
}

} // namespace

Connection::StatementRun::StatementRun(Connection& connection)
    : m_connection(connection)
{
    if (m_connection.m_statementBoundMs <= 0)
        return;
    const unsigned int handle = m_connection.firebirdHandle();
    if (handle != 0)
        m_watch = StatementWatch::instance().add(handle, m_connection.m_statementBoundMs);
}

Connection::StatementRun::~StatementRun()
{
    if (!m_finished && finish()) {
        const unsigned int handle = m_connection.firebirdHandle();
        if (handle != 0)
            dropPendingCancel(handle);
    }
}

bool Connection::StatementRun::finish()
{
    m_finished = true;
    return m_watch != 0 && StatementWatch::instance().remove(m_watch);
}

void Connection::StatementRun::Failed(const QSqlError& error)
{
    const bool cancelled = finish();
    const QString detail = errorText(error);
    const QString raw = engineText(error);
    if (cancelled) {
        const unsigned int handle = m_connection.firebirdHandle();
        if (handle != 0)
            dropPendingCancel(handle);
        throw vz::Error(QStringLiteral("Veritabanındaki kayıtlar başka bir kasa ya da program tarafından kilitli "
                                       "tutuluyor; %1 saniye beklendikten sonra işlem durduruldu ve kaydedilmedi. "
                                       "Birkaç saniye sonra yeniden deneyin; sorun sürerse diğer kasalarda ve "
                                       "programlarda yarım kalmış bir işlem olup olmadığını kontrol edin.")
                            .arg((m_connection.m_statementBoundMs + 999) / 1000));
    }
    if (IsConnectionGone(error))
        m_connection.connectionGone(QString(), raw);
    throw vz::Error(detail);
}

void Connection::LetGoOfQuery(std::unique_ptr<QSqlQuery> query, const QSqlError& error)
{
    // Qt's Firebird driver frees the statement of an attachment the engine has ended twice when the query
    // is destroyed, and the program dies: such a query is left alone, a few bytes once per lost connection.
    if (error.isValid() && IsConnectionGone(error))
        (void)query.release();
}

QString Connection::ErrorText(const QSqlError& error)
{
    return errorText(error);
}

bool Connection::IsConnectionGone(const QSqlError& error)
{
    static const QRegularExpression gone(
        QStringLiteral("connection shutdown|connection lost|error (reading|writing) data (from|to) the connection|"
                       "unable to complete network request|invalid database handle|no active connection|"
                       "database .* shutdown|communication link failure"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = error.databaseText() + QLatin1Char('\n') + error.driverText();
    if (gone.match(text).hasMatch())
        return true;
    // ODBC's states of a connection that failed or is not open.
    const QString state = error.nativeErrorCode();
    return state.startsWith(QLatin1String("08S01")) || state.startsWith(QLatin1String("08003"));
}

unsigned int Connection::firebirdHandle() const
{
    if (m_qtDriver != QLatin1String("QIBASE") || !QSqlDatabase::contains(m_name))
        return 0;
    const QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isOpen() || !db.driver())
        return 0;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        return 0;
    return *static_cast<const isc_db_handle*>(handle.constData());
}

void Connection::checkTransactionLost() const
{
    if (m_transactionLost)
        throw lostTransaction();
}

void Connection::connectionGone(const QString& what, const QString& detail)
{
    // The caller's transaction is gone; what it would still send must not commit on its own.
    if (m_inTransaction && !m_ownTransaction)
        m_transactionLost = true;
    bool reconnected = false;
    QString reason;
    try {
        reopen(false);
        reconnected = true;
    } catch (const vz::Error& e) {
        reason = e.Message();
    }
    QString text = what.isEmpty() ? QStringLiteral("Veritabanı bağlantısı koptu") : what;
    text += engineDetail(detail);
    if (reconnected) {
        text += QStringLiteral(". Bağlantı yeniden kuruldu; yarım kalan işlem kaydedilmedi, işlemi yeniden yapın.");
    } else {
        // What the engine said when attaching again tells why; only a server is reached over the network.
        text += QStringLiteral(". Yeniden bağlanılamadı (") + reason
            + QStringLiteral("); yarım kalan işlem kaydedilmedi. ")
            + (overNetwork() ? QStringLiteral("Veritabanının bulunduğu bilgisayarı ve ağ bağlantısını kontrol edin, "
                                              "sonra işlemi yeniden yapın.")
                             : QStringLiteral("Veritabanı dosyasının yerinde olduğunu kontrol edin, sonra işlemi "
                                              "yeniden yapın; düzelmezse programı kapatıp yeniden açın."));
    }
    throw vz::ConnectionLost(text, reconnected);
}

bool Connection::overNetwork() const
{
    if (m_qtDriver == QLatin1String("QODBC"))
        return true;
    if (m_qtDriver != QLatin1String("QIBASE"))
        return false;
    return !ParamValue(QStringLiteral("Server")).trimmed().isEmpty()
        && ParamValue(QStringLiteral("Protocol")).trimmed().compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) != 0;
}

void Connection::Reconnect()
{
    reopen(true);
}

void Connection::reopen(bool abort)
{
    if (QSqlDatabase::contains(m_name)) {
        closeQueries();
        QSqlDatabase db = Database();
        if (db.isOpen()) {
            // The driver's rollback forgets its transaction whatever the engine answers; the abort then
            // ends in the engine whatever is left of this attachment, locks and all.
            if (m_inTransaction)
                db.rollback();
            const unsigned int handle = abort ? firebirdHandle() : 0;
            if (handle != 0) {
                ISC_STATUS_ARRAY status = {};
                isc_db_handle h = handle;
                fb_cancel_operation(status, &h, fb_cancel_abort);
            }
            db.close();
        }
    }
    m_inTransaction = false;
    m_lost = true;
    Open();
    m_lost = false;
}

Connection::Connection()
    : m_name(QStringLiteral("vzdb-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))

{
}

Connection::Connection(const QStringList& params)
    : Connection()
{
    SetParams(params);
}

Connection::~Connection()
{
    try {
        Close();
    } catch (const vz::Error&) {
    }
    for (Query* q : std::as_const(m_queries))
        q->connectionGone();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Connection::SetParams(const QStringList& params)
{
    m_params = params;
    m_autoCommit = isTrue(ParamValue(QStringLiteral("AUTOCOMMIT")), true);
}

void Connection::AddParam(const QString& line)
{
    QStringList p = m_params;
    p.append(line);
    SetParams(p);
}

QString Connection::ParamValue(const QString& key) const
{
    for (const QString& line : m_params) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString k = (eq < 0 ? line : line.left(eq)).trimmed();
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return QString();
}

QString Connection::QtDriverName() const
{
    const QString id = DriverName().trimmed();
    if (id.compare(QLatin1String("FB"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("QIBASE");
    if (id.compare(QLatin1String("MSSQL"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("QODBC");
    if (id.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("QSQLITE");
    if (id.isEmpty())
        throw vz::Error(
            QStringLiteral("Bağlantı tanımında sürücü (DriverID) yok. Veritabanı ayarlarını kontrol edin."));
    throw vz::Error(QStringLiteral("Bilinmeyen veritabanı sürücüsü: %1. Veritabanı ayarlarını kontrol edin.").arg(id));
}

QString Connection::OdbcConnectionString() const
{
    QString server = ParamValue(QStringLiteral("Server")).trimmed();
    QString port = ParamValue(QStringLiteral("Port")).trimmed();
    // "host,port" is how the settings carry a port; FreeTDS takes it as a key of its own.
    const int comma = server.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        if (port.isEmpty())
            port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    QString driver = ParamValue(QStringLiteral("ODBCDriver")).trimmed();
    if (driver.isEmpty())
        driver = QStringLiteral("FreeTDS");
    // Fixed words go unquoted: FreeTDS reads the character set name with its braces.
    static const QRegularExpression version(QStringLiteral("^[0-9]+\\.[0-9]+\\z"));
    QString tds = ParamValue(QStringLiteral("TDS_Version")).trimmed();
    if (!version.match(tds).hasMatch())
        tds = QStringLiteral("7.4");

    QStringList parts;
    parts << QStringLiteral("DRIVER=") + braced(driver) << QStringLiteral("SERVER=") + braced(server);
    if (!port.isEmpty())
        parts << QStringLiteral("PORT=") + braced(port);
    parts << QStringLiteral("DATABASE=") + braced(ParamValue(QStringLiteral("Database")))
          << QStringLiteral("UID=") + braced(ParamValue(QStringLiteral("User_Name")))
          << QStringLiteral("PWD=") + braced(ParamValue(QStringLiteral("Password")))
          << QStringLiteral("TDS_Version=") + tds << QStringLiteral("ClientCharset=UTF-8");
    if (isTrue(ParamValue(QStringLiteral("MARS")), false))
        parts << QStringLiteral("MARS_Connection=Yes");
    return parts.join(QLatin1Char(';'));
}

QSqlDatabase Connection::Database() const
{
    if (m_thread && QThread::currentThread() != m_thread)
        throw vz::Error(QStringLiteral("Veritabanı bağlantısı yalnızca onu açan iş parçacığında kullanılabilir."));
    return QSqlDatabase::database(m_name, false);
}

void Connection::fail(const QString& what, const QString& detail) const
{
    throw vz::Error(detail.isEmpty() ? what : what + QStringLiteral(": ") + detail);
}

void Connection::Open()
{
    if (Connected())
        return;
    if (m_thread && QThread::currentThread() != m_thread)
        throw vz::Error(QStringLiteral("Veritabanı bağlantısı yalnızca onu açan iş parçacığında kullanılabilir."));
    // The engine's first call installs its own handlers of the signals that ask a program to end: the
    // program takes them back, whether the attach succeeds or not.
    struct KeepSignals
    {
        ~KeepSignals() { KeepTerminationSignals(); }
    } keepSignals;
    const QString driver = QtDriverName();
    // The Qt connection is made here, so it belongs to the thread that opens it first.
    m_thread = QThread::currentThread();
    if (QSqlDatabase::contains(m_name) && m_qtDriver != driver)
        QSqlDatabase::removeDatabase(m_name);
    m_qtDriver = driver;
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(driver, m_name);
    if (!db.isValid())
        fail(QStringLiteral("Veritabanı sürücüsü yüklenemedi (%1)").arg(driver), errorText(db.lastError()));
    db.setConnectOptions();
    db.setHostName(QString());
    db.setPort(-1);
    db.setUserName(QString());
    db.setPassword(QString());
    if (driver == QLatin1String("QIBASE"))
        openFirebird(db);
    else if (driver == QLatin1String("QODBC"))
        openOdbc(db);
    else
        openSqlite(db);
    m_inTransaction = false;
    ++m_generation;
}

void Connection::openFirebird(QSqlDatabase& db)
{
    prepareFirebirdRoot();
    const QString path = ParamValue(QStringLiteral("Database")).trimmed();
    if (path.isEmpty())
        fail(QStringLiteral("Veritabanı bağlantısı açılamadı"), QStringLiteral("veritabanı dosyası belirtilmemiş"));
    const QString server = ParamValue(QStringLiteral("Server")).trimmed();
    const bool local = !overNetwork();
    const QString user = ParamValue(QStringLiteral("User_Name"));
    const QString password = ParamValue(QStringLiteral("Password"));
    QString charset = ParamValue(QStringLiteral("CharacterSet")).trimmed();
    if (!charset.isEmpty() && !isWord(charset))
        fail(QStringLiteral("Geçersiz karakter seti"), charset);

    const QString mode = ParamValue(QStringLiteral("OpenMode")).trimmed();
    const bool create = mode.compare(QLatin1String("Create"), Qt::CaseInsensitive) == 0;
    const bool openOrCreate = mode.compare(QLatin1String("OpenOrCreate"), Qt::CaseInsensitive) == 0;
    // Attaching again after a loss goes back to the database that was there: a file out of reach for a
    // while (a folder not mounted yet) is reported, never replaced by an empty database of the same name.
    if (local && !m_lost && (create || (openOrCreate && !QFileInfo::exists(path)))) {
        bool ok = false;
        int pageSize = ParamValue(QStringLiteral("PAGE_SIZE")).trimmed().toInt(&ok);
        if (!ok)
            pageSize = 4096;
        createFirebirdDatabase(path, user, password, pageSize, charset.isEmpty() ? QStringLiteral("WIN1254") : charset);
    }

    db.setDatabaseName(path);
    if (!local) {
        db.setHostName(server);
        bool ok = false;
        const int port = ParamValue(QStringLiteral("Port")).trimmed().toInt(&ok);
        if (ok)
            db.setPort(port);
    }
    // The client talks UTF-8 with the server; the engine converts to and from the columns'
    // own character set, so Turkish letters survive whatever the database's set is.
    QString options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
    const QString role = ParamValue(QStringLiteral("RoleName")).trimmed();
    if (!role.isEmpty()) {
        if (!isWord(role))
            fail(QStringLiteral("Geçersiz rol adı"), role);
        options += QStringLiteral(";ISC_DPB_SQL_ROLE_NAME=") + role;
    }
    db.setConnectOptions(options);
    if (local)
        probeFirebirdAttach(path, user, password); // a hanging engine is reported, not waited for
    {
        // An embedded attach takes its turn in the database file's lock folder (a server keeps its own).
        std::optional<FirebirdAttachScope> turn;
        if (local)
            turn.emplace(path);
        if (!db.open(user, password))
            fail(QStringLiteral("Veritabanı bağlantısı açılamadı (%1)").arg(path), errorText(db.lastError()));
    }
    if (local)
        settleIndexBuildMarks(db, firebirdHandle(), path);
}

void Connection::openOdbc(QSqlDatabase& db)
{
    // User and password travel inside the quoted text only: the Qt driver would append them unquoted.
    db.setDatabaseName(OdbcConnectionString());
    bool ok = false;
    const int timeout = ParamValue(QStringLiteral("LoginTimeout")).trimmed().toInt(&ok);
    if (ok && timeout > 0)
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeout));
    if (!db.open())
        fail(QStringLiteral("SQL Server bağlantısı açılamadı"), errorText(db.lastError()));
}

void Connection::openSqlite(QSqlDatabase& db)
{
    const QString path = ParamValue(QStringLiteral("Database")).trimmed();
    if (path.isEmpty())
        fail(QStringLiteral("Veritabanı bağlantısı açılamadı"), QStringLiteral("veritabanı dosyası belirtilmemiş"));
    const QString mode = ParamValue(QStringLiteral("OpenMode")).trimmed();
    const bool exists = path == QLatin1String(":memory:") || QFileInfo::exists(path);
    const bool readOnly = mode.compare(QLatin1String("ReadOnly"), Qt::CaseInsensitive) == 0;
    if (!exists && (readOnly || mode.compare(QLatin1String("ReadWrite"), Qt::CaseInsensitive) == 0))
        fail(QStringLiteral("Veritabanı dosyası bulunamadı"), path);
    db.setDatabaseName(path);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        fail(QStringLiteral("Veritabanı bağlantısı açılamadı (%1)").arg(path), errorText(db.lastError()));
    if (!exists && mode.compare(QLatin1String("CreateUTF16"), Qt::CaseInsensitive) == 0)
        QSqlQuery(db).exec(QStringLiteral("PRAGMA encoding = \"UTF-16\""));
}

void Connection::closeQueries()
{
    const QSet<Query*> queries = m_queries;
    for (Query* q : queries)
        q->Close();
}

void Connection::Close()
{
    m_lost = false;
    m_transactionLost = false;
    if (!QSqlDatabase::contains(m_name))
        return;
    closeQueries();
    QSqlDatabase db = Database();
    if (db.isOpen()) {
        // Work that was never committed is not kept.
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    m_inTransaction = false;
}

bool Connection::Connected() const
{
    if (!QSqlDatabase::contains(m_name))
        return false;
    return QSqlDatabase::database(m_name, false).isOpen();
}

void Connection::BeforeStatement()
{
    Database();
    checkTransactionLost();
    if (!Connected()) {
        // Attached before and lost since (an attempt to attach again failed): try once more.
        if (m_lost)
            connectionGone(QString(), QString());
        throw vz::Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    }
    if (!m_autoCommit && !m_inTransaction)
        StartTransaction();
    m_transactionUsed = m_inTransaction;
}

bool Connection::stepPastDeadNumbers()
{
    if (m_passedGeneration != m_generation) {
        m_passedRelations.clear();
        m_passedGeneration = m_generation;
    }
    return stepPastDeadRelations(firebirdHandle(), m_passedRelations);
}

int Connection::RunStatement(const QString& sql, const std::function<int()>& statement)
{
    if (m_qtDriver != QLatin1String("QIBASE") || m_transactionLost || !createsRelation(sql))
        return statement();
    // Only a creation alone in its transaction can be made again without the caller's other work. First in
    // a transaction of the caller's, it is refused at the caller's commit: the dead numbers ahead, if any, are
    // stepped past before it, beside a transaction that holds nothing yet. Later in one, it is not guarded.
    if (!m_autoCommit || m_inTransaction) {
        if (!(m_inTransaction && m_transactionUsed))
            stepPastDeadNumbers();
        return statement();
    }
    const QString name = createdRelationName(sql);
    const bool keyed = createsKeyedTable(sql);
    // A view made on a number whose dead rows the attachment read gets no columns and cannot be dropped
    // again, and nothing refuses it: the dead numbers ahead, if any, are stepped past first.
    if (createsView(sql))
        stepPastDeadNumbers();
    int result = -1;
    for (int attempt = 1;; ++attempt) {
        // The first try is the caller's statement as it is; a new one runs on the same attachment, where the
        // numbers stepped past stay marked (a failed commit of the caller's kind ends in a new attachment).
        std::exception_ptr refused;
        QString refusal;
        if (attempt == 1) {
            try {
                result = statement();
            } catch (const vz::ConnectionLost&) {
                throw;
            } catch (const vz::Error& e) {
                refused = std::current_exception();
                refusal = e.Message();
            }
        } else {
            refusal = createAlone(firebirdHandle(), sql);
            if (!refusal.isEmpty())
                refused = std::make_exception_ptr(vz::Error(QStringLiteral("İşlem kaydedilemedi: ") + refusal));
        }
        if (refused) {
            // Refused: worth another try only when dead numbers lie ahead, which the attachment then skips. Two
            // creations that met at commit are no such case: the later one fails, as it would anyway.
            if (attempt >= kCreationTries || refusal.contains(QLatin1String("update conflicts with concurrent update"))
                || !stepPastDeadNumbers())
                std::rethrow_exception(refused);
            continue;
        }
        // A keyed table is refused on a dead number; one without a key is made there and must be looked at.
        if (keyed || !landedOnDeadRelation(firebirdHandle(), name))
            return result;
        // Made, but on a dead number: it goes, and is made again on a sound one.
        if (attempt < kCreationTries && dropLandedRelation(firebirdHandle(), name)) {
            stepPastDeadNumbers();
            continue;
        }
        throw vz::Error(QStringLiteral("'%1' oluşturuldu, ama daha önce yarıda kesilmiş bir tablo oluşturmanın "
                                       "bıraktığı numaraya denk geldi ve kaldırılamadı. Veritabanını kullanan bütün "
                                       "programları kapatıp veritabanını yedekleyin ve geri yükleyin (gbak).")
                            .arg(name));
    }
}

bool Connection::BeginOwnTransaction()
{
    if (m_inTransaction || m_qtDriver != QLatin1String("QIBASE"))
        return false;
    StartTransaction();
    m_ownTransaction = true;
    return true;
}

void Connection::EndOwnTransaction(bool started, bool statementOk)
{
    if (!started)
        return;
    struct TOwnEnds
    {
        bool& Own;
        ~TOwnEnds() { Own = false; }
    } ends { m_ownTransaction };
    if (!m_inTransaction)
        return;
    if (statementOk)
        Commit();
    else
        Rollback();
}

int Connection::ExecSQL(const QString& sql, const QVariantMap& params)
{
    return RunStatement(sql, [&] { return execOnce(sql, params); });
}

int Connection::execOnce(const QString& sql, const QVariantMap& params)
{
    BeforeStatement();
    const bool own = BeginOwnTransaction();
    int rows = -1;
    try {
        StatementRun run(*this);
        QSqlError error;
        {
            auto query = std::make_unique<QSqlQuery>(Database());
            QSqlQuery& q = *query;
            bool ok;
            if (params.isEmpty()) {
                ok = q.exec(sql);
            } else {
                const PositionalSql p = toPositional(sql);
                ok = q.prepare(p.text);
                if (ok) {
                    for (const QString& name : p.names)
                        q.addBindValue(paramValue(params, name));
                    ok = q.exec();
                }
            }
            if (ok)
                rows = rowsAffected(q, sql);
            else
                error = q.lastError();
            LetGoOfQuery(std::move(query), error);
        }
        // The query is gone before a lost connection is made again.
        if (error.isValid())
            run.Failed(error);
    } catch (const vz::Error&) {
        try {
            EndOwnTransaction(own, false);
        } catch (const vz::Error&) {
        }
        throw;
    }
    EndOwnTransaction(own, true);
    return rows;
}

QStringList Connection::GetTableNames(bool withViews) const
{
    QSqlDatabase db = Database();
    if (!db.isOpen())
        throw vz::Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    QStringList names = db.tables(QSql::Tables);
    if (withViews)
        names += db.tables(QSql::Views);
    for (QString& n : names)
        n = n.trimmed();
    return names;
}

void Connection::StartTransaction()
{
    checkTransactionLost();
    if (!Connected()) {
        if (m_lost)
            connectionGone(QStringLiteral("İşlem başlatılamadı: veritabanı bağlantısı koptu"), QString());
        throw vz::Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    }
    if (m_inTransaction)
        return;
    QSqlDatabase db = Database();
    if (!db.transaction()) {
        const QSqlError error = db.lastError();
        if (IsConnectionGone(error))
            connectionGone(QStringLiteral("İşlem başlatılamadı: veritabanı bağlantısı koptu"), engineText(error));
        fail(QStringLiteral("İşlem başlatılamadı"), errorText(error));
    }
    m_inTransaction = true;
    m_transactionUsed = false;
}

void Connection::Commit()
{
    if (m_transactionLost) {
        // A failed commit ends the transaction, as the engine's own does.
        m_transactionLost = false;
        throw lostTransaction();
    }
    if (!m_inTransaction)
        return;
    QSqlDatabase db = Database();
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        const QString detail = errorText(error);
        const QString raw = engineText(error);
        if (m_qtDriver == QLatin1String("QIBASE")) {
            // The Firebird driver forgets the transaction on a failed commit, but the engine keeps it open,
            // with every record it wrote locked, until the attachment ends: another till posting after it
            // would wait for ever. The attachment is aborted (the engine rolls back) and made again.
            // A failed commit ends the transaction: nothing is left for the caller to roll back.
            m_inTransaction = false;
            if (IsConnectionGone(error))
                connectionGone(QStringLiteral("İşlem kaydedilirken veritabanı bağlantısı koptu"), raw);
            try {
                Reconnect();
            } catch (const vz::Error&) {
                // Closed: the next statement tries again and says so.
            }
        } else {
            m_inTransaction = false;
            db.rollback();
            if (IsConnectionGone(error))
                connectionGone(QStringLiteral("İşlem kaydedilirken veritabanı bağlantısı koptu"), raw);
        }
        m_inTransaction = false;
        fail(QStringLiteral("İşlem kaydedilemedi"), detail);
    }
    m_inTransaction = false;
}

void Connection::Rollback()
{
    if (m_transactionLost) {
        // Undone by the engine with the attachment that held it.
        m_transactionLost = false;
        return;
    }
    if (!m_inTransaction)
        return;
    QSqlDatabase db = Database();
    m_inTransaction = false;
    if (!db.rollback()) {
        const QSqlError error = db.lastError();
        // The transaction went with the connection: there is nothing left to undo.
        if (IsConnectionGone(error))
            return;
        fail(QStringLiteral("İşlem geri alınamadı"), errorText(error));
    }
}

} // namespace db

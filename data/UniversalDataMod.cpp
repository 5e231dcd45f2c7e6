/*
 * Reads an installation's settings from an INI file and runs the application's SQL on one shared
 * connection. Reads through openQ and batches through ExecuteBatch meet in ExecQuery, which takes
 * FConnLock, ends transactions left open and hands over to openMode or executeMode. When a
 * statement fails, those two roll back, save the SQL to disk and raise the error again, with notes
 * on whatever went wrong during that handling. LockPostings and UnlockPostings form a separate
 * pair that keeps threads and other processes from posting at the same time. DataModuleCreate has
 * to come before work that builds paths from FExeDir, because it fills that folder in.
 */
#include "data/UniversalDataMod.h"

#include "data/DiskFull.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/IniFile.h"
#include "data/ProgramFolder.h"
#include "data/SqlTrail.h"
#include "data/SqliteDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "data/db/Script.h"
#include "data/db/SqlText.h"
#include "data/report/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vz {

TvzUniversalDataMod* vzUniversalDataMod = nullptr;

namespace {

// The statements of a batch for a server that takes one at a time. A trigger, procedure or block
// holds ";" inside its body, so such a text goes to the server whole.
QStringList batchStatements(const QString& text)
{
    // AS must be present for a trigger, procedure or function, so "ALTER TRIGGER T INACTIVE",
    // which has no body, still goes to splitScript. The dot matches line breaks because AS often
    // stands on a later line than the header.
    static const QRegularExpression routine(
        QStringLiteral(
            "^(?:(?:CREATE(?:\\s+OR\\s+ALTER)?|RECREATE|ALTER)\\s+(?:TRIGGER|PROCEDURE|FUNCTION)\\b.*\\bAS\\b"
            "|EXECUTE\\s+BLOCK\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The pattern is anchored at the start, so leading blanks and comments are stepped over first;
    // otherwise a comment above CREATE TRIGGER would hide it and the body would be cut at its
    // semicolons.
    int start = 0;
    while (start < text.size()) {
        if (text.at(start).isSpace()) {
            ++start;
            continue;
        }
        const QChar c = text.at(start);
        const int skip = db::skipQuoteOrComment(text, start);
        // A leading quote belongs to the statement itself, so the scan stops there just as it does
        // at ordinary text.
        if (skip < 0 || c == QLatin1Char('\'') || c == QLatin1Char('"'))
            break;
        start = skip;
    }
    QString statement = text.mid(start).trimmed();
    // The split works on the original text, so leading comments are dropped only from a routine
    // that is sent whole.
    if (!routine.match(statement).hasMatch())
        return db::splitScript(text);
    // Repeats because separators can be stacked: "END; ;" becomes "END;" and then "END".
    while (statement.endsWith(QLatin1Char(';')))
        statement = statement.chopped(1).trimmed();
    return { statement };
}

} // namespace

TvzUniversalDataMod::TvzUniversalDataMod(QObject* owner)
    : QObject(owner)
    , conn(std::make_unique<db::Connection>())
{
    // CreateQ hands out conn.get(), so the connection has to exist by now; it is built in the
    // initializer list for that reason. The script runner and the report below take the same
    // pointer.
    tempQ = CreateQ();
    execScript = std::make_unique<db::Script>(conn.get());
    execScript->OnError = [this](const QString& message, const QString&) { execScriptError(message); };
    report = std::make_unique<::report::TReport>();
    report->SetSilentMode(true);
    report->SetDefaultConnection(conn.get());
}

TvzUniversalDataMod::~TvzUniversalDataMod() = default;

// Sets defaults first and then replaces most of them from the INI file, so a missing key ends up
// with the default given in its read call.
void TvzUniversalDataMod::DataModuleCreate()
{
    FCheckBelge = true;
    FExecuteSQL = nullptr;
    FOnLog = nullptr;
    FSatisModulID = 12;
    FTahsilatModulID = 9;
    FSiparisModulID = 43;

    FUseAsyncExec = true;
    FTumCariler = false;
    FBarkodSeperatorForSayim = QStringLiteral(" ");
    FMiktarSeperatorForSayim = QStringLiteral(".");
    FUseAracYukleme = false;

    // A folder set beforehand is kept. File names are appended to it directly, so it has to end
    // with a separator.
    if (FExeDir.isEmpty())
        FExeDir = ExeDir();

    IniFile ini(FExeDir + QStringLiteral("VESKORA.DAT"));
    const QString genel = QStringLiteral("GENEL");
    const QString database = QStringLiteral("DATABASE");
    auto isOne = [&ini](const QString& section, const char* key, int def) {
        // Just the number 1 switches an option on; 2 or -1 counts as off.
        return ini.readInteger(section, QLatin1String(key), def) == 1;
    };

    MAXSENDRECCOUNT = ini.readInteger(genel, QStringLiteral("MAXSENDRECORD"), 128);
    FBelgeKullanici = ini.readString(database, QStringLiteral("BELGEKULLANICI"), QStringLiteral("VZ"));
    FPrimType = ini.readInteger(genel, QStringLiteral("PRIMTIPI"), -1);
    FDepoID = ini.readString(genel, QStringLiteral("DEPOID"), QStringLiteral("-1"));
    FKasaID = ini.readString(genel, QStringLiteral("KASAID"), QStringLiteral("-1"));
    FServer = ini.readString(database, QStringLiteral("SERVER"), QString());
    FUser = ini.readString(database, QStringLiteral("USER"), QString());
    FPassword = ini.readString(database, QStringLiteral("PASSWORD"), QString());
    FDatabaseName = ini.readString(database, QStringLiteral("DATABASE"), QString());
    FPort = ini.readString(database, QStringLiteral("PORT"), QString());
    FFirmaAdi = ini.readString(database, QStringLiteral("FIRMAADI"), QString());
    FDonemAdi = ini.readString(database, QStringLiteral("DONEMADI"), QString());
    FFirma = ini.readString(database, QStringLiteral("FIRMA"), QString());
    FDonem = ini.readString(database, QStringLiteral("DONEM"), QString());
    FTalepDepo = ini.readInteger(database, QStringLiteral("TALEPDEPO"), 1);
    FTumCariler = isOne(database, "TUMCARILER", 0);
    FBirimDonustur = isOne(database, "BIRIMDONUSTUR", 0);
    FCheckBelge = isOne(database, "CHECKBELGE", 1);
    FKrediKartKomisyon = ini.readString(genel, QStringLiteral("KREDIKARTKOMISYONYUZDESI"), QStringLiteral("0"));
    FOzelKod5 = ini.readString(genel, QStringLiteral("OZELKOD5"), QStringLiteral("VESKORA"));
    FKrediKartTahsilatFiyatDegistir = isOne(genel, "KREDIKARTTAHSILATFIYATDEGISTIR", 0);
    FKrediKartKomisyonFiataEkle = isOne(genel, "KREDIKARTFIYATAEKLE", 0);
    FKrediKartTahsilatFiyatGrubu = ini.readInteger(genel, QStringLiteral("KREDIKARTTAHSILATFIYATGRUBU"), 1);
    FBorcVadesi = isOne(genel, "BORCVADESI", 0);
    FBorcVadeGunu = ini.readInteger(genel, QStringLiteral("BORCVADEGUNU"), 1);
    FGPSDogrulama = ini.readInteger(genel, QStringLiteral("GPSDOGRULAMA"), 0);
    FKDVDahilFiyatlar = isOne(genel, "KDVDAHILFIYAT", 0);
    FEFatura = isOne(genel, "EFATURA", 0);
    FSigara = isOne(genel, "SIGARA", 0);
    FSendSevkSiparis = isOne(genel, "SENDSIPARIS", 0);
    FSendDoviz = isOne(genel, "SENDDOVIZ", 0);
    FBarkodsuzStok = false;

    const QString sayim = QStringLiteral("SAYIM");
    FBarkodSeperatorForSayim = ini.readString(sayim, QStringLiteral("SEPERATOR"), QString());
    FMiktarSeperatorForSayim = ini.readString(sayim, QStringLiteral("DECIMALSEPERATOR"), QStringLiteral("."));
    // A missing key and an empty value both arrive here as an empty string, and both end up as a
    // single space.
    if (FBarkodSeperatorForSayim.isEmpty())
        FBarkodSeperatorForSayim = QStringLiteral(" ");

    FPesinCari = 0;
    FAllList = false;
    FReadCariFilter.clear();
    FReadStokFilter.clear();
    FCarifilterField = -1;
    FBankaFilterField = -1;
    FReadStokField = -1;

    // A filter section is read only when its operator is set; its text needs a value, whatever the operator.
    auto readFilter = [&ini](const QString& section, int& field, QString& filter, QString* value) {
        // Without an operator the function leaves field and filter untouched. With OP=2, FIELD=3
        // and no VALUE, the field becomes 3 but the filter text stays as it was, so a set field
        // does not prove that there is a condition.
        const int op = ini.readInteger(section, QStringLiteral("OP"), -1);
        if (op < 0)
            return;
        field = ini.readInteger(section, QStringLiteral("FIELD"), 0);
        const QString v = ini.readString(section, QStringLiteral("VALUE"), QString());
        if (value)
            *value = v;
        if (!v.isEmpty())
            filter = FilterCondition(op, v);
    };
    readFilter(QStringLiteral("CARIFILTRE"), FReadCariField, FReadCariFilter, &FCariFilterFldValue);
    readFilter(QStringLiteral("STOKFILTRE"), FReadStokField, FReadStokFilter, nullptr);
    readFilter(QStringLiteral("BANKAFILTRE"), FReadBankaField, FReadBankaFilter, nullptr);

    const QString primDisi = QStringLiteral("PRIMDISICARI");
    FPrimDisiCariField = ini.readString(primDisi, QStringLiteral("FIELD"), QString());
    FPrimDisiCariValue = ini.readString(primDisi, QStringLiteral("VALUE"), QString());
    FSubeTableName = ini.readString(genel, QStringLiteral("SUBETABLENAME"), QStringLiteral("TBLSUBELER"));
    const QString irsaliye = QStringLiteral("IRSALIYE");
    FSoforAdi = ini.readString(irsaliye, QStringLiteral("SOFORADI"), QString());
    FSoforSoyadi = ini.readString(irsaliye, QStringLiteral("SOFORSOYADI"), QString());
    FSoforTCKNo = ini.readString(irsaliye, QStringLiteral("SOFORTCKNO"), QString());
    FSoforUUID = ini.readString(irsaliye, QStringLiteral("SOFORUUID"), QString());
    FPlaka = ini.readString(irsaliye, QStringLiteral("PLAKA"), QString());

    ReadSettings(ini);
}

bool TvzUniversalDataMod::IsNumeric(const QString& S)
{
    // The namespace qualifier is needed: the bare name would find this member function again and
    // recurse without end.
    return vz::IsNumeric(S);
}

void TvzUniversalDataMod::addLog(const QString& S)
{
    // The listener also receives empty messages; the check below keeps those out of the log file
    // only.
    if (FOnLog)
        FOnLog(this, S);
    if (S.isEmpty())
        return;
    // The fallback folder lets messages be logged before DataModuleCreate has filled FExeDir.
    appendLogLine(logFilePath(FExeDir.isEmpty() ? ExeDir() : FExeDir), S, QDateTime::currentDateTime());
}

void TvzUniversalDataMod::execScriptError(const QString& message)
{
    addLog(message);
}

// Goes around ExecQuery: it takes the connection lock itself, but does not settle open
// transactions first and writes no trail file. Errors the script reports through OnError end up in
// the log.
bool TvzUniversalDataMod::ExecScript(const QString& script)
{
    QMutexLocker lock(&FConnLock);
    return execScript->Execute(script);
}

QString TvzUniversalDataMod::DriverName() const
{
    return conn->DriverName();
}

QString TvzUniversalDataMod::tempName(const QString& TN) const
{
    // The comparison is case-sensitive. With DRIVER equal to MSSQL, "T1" becomes "[T1]"; any other
    // value returns the name unchanged.
    if (conn->ParamValue(QStringLiteral("DRIVER")) == QLatin1String("MSSQL"))
        return '[' + TN + ']';
    return TN;
}

void TvzUniversalDataMod::SaveData()
{
    // Writes back two of the keys that DataModuleCreate reads, under the same section, so a
    // changed choice is picked up at the next start.
    IniFile ini(FExeDir + QStringLiteral("VESKORA.DAT"));
    ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("FIRMA"), FFirma);
    ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("DONEM"), FDonem);
}

int TvzUniversalDataMod::LocalDesignCount()
{
    // A separate short-lived module opens the local database file, so the main connection and its
    // tempQ are not touched. The count is taken before the query and connection are closed.
    TsqliteDM local(this);
    local.ConnectToDB(FExeDir + QStringLiteral("VESKORA.DB"));
    const int count = local.DizaynCount();
    local.tempQ->Close();
    local.conn->Close();
    return count;
}

bool TvzUniversalDataMod::ReadDepoKasa(int PID, int& DepoID, int& KasaID)
{
    TsqliteDM local(this);
    local.ConnectToDB(FExeDir + QStringLiteral("VESKORA.DB"));
    return local.ReadDepoKasa(PID, DepoID, KasaID);
}

void TvzUniversalDataMod::SetQuerySQL(const QString& qName, const QString& SQL)
{
    report->SetQuerySQL(qName, SQL);
}

void TvzUniversalDataMod::setUseAracYukleme(bool value)
{
    FUseAracYukleme = value;
    const QStringList args = commandLine();
    // The size check comes first because at(1) needs at least two arguments. FDatabaseName comes
    // from DataModuleCreate, so switching this on earlier would pass on a name that has not been
    // loaded.
    if (value && args.size() > 1 && args.at(1) == QLatin1String("1"))
        runExtraTables(FDatabaseName, GetTablePrefixForAracYukleme());
}

// ---- Query helpers, batch execution and trail ------------------------------------------------------------

std::unique_ptr<db::Query> TvzUniversalDataMod::CreateQ()
{
    // The caller owns the query, which works on conn and must therefore not be used after this
    // module is gone.
    return std::make_unique<db::Query>(conn.get());
}

// Passing null closes the shared tempQ, which discards a result another method may still be
// reading from it.
void TvzUniversalDataMod::closeQ(db::Query* Q)
{
    db::Query* query = Q ? Q : tempQ.get();
    query->Close();
    query->SetSQL(QString());
}

// Returns the first field of the first row, or Def when there is no row or the field is NULL.
// "Select Max(X) from T" on an empty table yields one row holding NULL, so Def comes back. An SQL
// error is raised, not turned into Def.
QVariant TvzUniversalDataMod::GetDBValue(const QString& S, const QVariant& Def)
{
    // ExecQuery locks FConnLock again on the same thread while it is held here, so the mutex has
    // to be recursive.
    QMutexLocker lock(&FConnLock);
    std::unique_ptr<db::Query> query = CreateQ();
    openQ(S, query.get());
    QVariant result = Def;
    if (query->Active() && !query->IsEmpty() && query->FieldCount() > 0) {
        const QVariant value = query->Fields(0).Value();
        if (!value.isNull())
            result = value;
    }
    closeQ(query.get());
    return result;
}

QString TvzUniversalDataMod::getSaveFileName(const QString& prefix, bool Err)
{
    return trailFileName(FExeDir, prefix, Err, QDateTime::currentDateTime());
}

QString TvzUniversalDataMod::saveNewTrail(const QString& prefix, bool Err, const QString& ending, const QString& text)
{
    const QString path = getSaveFileName(prefix, Err) + ending;
    saveTrailText(path, text);
    return path;
}

void TvzUniversalDataMod::ExecuteBatch(const QStringList& SQLS)
{
    // A handler replaces direct execution completely: the locking, transaction and error trail of
    // ExecQuery then do not apply.
    if (FExecuteSQL) {
        FExecuteSQL(this, SQLS);
        return;
    }
    // Joining the list into one text makes it a single unit that is undone as a whole. An empty
    // list gives an empty text, which ExecQuery ignores.
    ExecQuery(SQLS.join(QStringLiteral("\r\n")), false);
}

QString TvzUniversalDataMod::ExecuteScriptBatch(const QStringList& SQLS, const QString& prefix)
{
    const QString text = SQLS.join(QStringLiteral("\r\n"));
    // The second save goes over the first file: asked again within the same second, getSaveFileName
    // would answer a new "_1" name and leave two files of one batch.
    const QString path = saveNewTrail(prefix, false, QStringLiteral(".SQL"), text);
    saveTrailText(path, text);
    // Runs after the file is written, so the batch text is on disk even if execution fails.
    ExecuteBatch(SQLS);
    return path;
}

// Puts the batch in a server-side transaction. COMMIT is the last step inside TRY, so an error
// caught before it jumps to CATCH, which rolls back and raises the same message, severity and
// state to the client. The batch shares its scope with the wrapper, so declaring @EC, @Message,
// @Severity or @State again would be an error.
QString WrapMSSQLBatch(const QString& SQLStr)
{
    return QStringLiteral("DECLARE @EC INT = 0 BEGIN TRANSACTION\r\nBEGIN TRY\r\nSET NOEXEC OFF\r\n") + SQLStr
        + QStringLiteral("\r\n") + QStringLiteral("COMMIT TRAN\r\n") + QStringLiteral("END TRY\r\n")
        + QStringLiteral("BEGIN CATCH\r\n") + QStringLiteral("ROLLBACK TRAN\r\n")
        + QStringLiteral("DECLARE @Message varchar(MAX) = ERROR_MESSAGE(), @Severity int = ERROR_SEVERITY(), "
                         "@State smallint = ERROR_STATE()\r\n")
        + QStringLiteral("RAISERROR(@Message, @Severity, @State)\r\n") + QStringLiteral("END CATCH");
}

// Returns a descriptor that holds an exclusive lock on the file; the caller passes it to
// ReleasePostingFile. The lock lives on the open descriptor, not in the file's existence, so a
// file left on disk blocks nobody and the system frees the lock when the process ends.
int AcquirePostingFile(const QString& path, int waitMs)
{
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and holding the
    // lock after this process has released it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error(QStringLiteral("Kayıt kilidi açılamadı: %1 (%2). Veritabanı klasörünün yazılabilir olduğunu "
                                   "kontrol edin.")
                        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    QElapsedTimer waited;
    waited.start();
    // The non-blocking request is polled because a blocking flock has no time limit. A lock held
    // elsewhere and an interrupted call are both retried; other errors end the wait.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // The reason is read before close, which may overwrite errno.
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            throw Error(QStringLiteral("Kayıt kilidi alınamadı: %1 (%2).").arg(QDir::toNativeSeparators(path), reason));
        }
        // Checked after a failed attempt, so waitMs of 0 still gives one try.
        if (waited.elapsed() >= waitMs) {
            ::close(fd);
            // The wait is rounded up to whole seconds: 1500 ms gives 2499 / 1000 = 2, and 1 ms
            // gives 1.
            throw Error(QStringLiteral("Başka bir program şu anda aynı veritabanına belge kaydediyor; bu kayıt %1 "
                                       "saniye bekledi.\r\nBirkaç saniye sonra tekrar deneyin; sürerse diğer kasaları "
                                       "ve programları kontrol edin.")
                            .arg((waitMs + 999) / 1000));
        }
        QThread::msleep(5);
    }
    return fd;
}

void ReleasePostingFile(int fd)
{
    if (fd < 0)
        return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

// The mutex holds back other threads and the file lock other processes. Calls may nest on one
// thread, so the mutex has to be recursive, and each successful call needs its own UnlockPostings.
void TvzUniversalDataMod::LockPostings()
{
    FPostingMutex.lock();
    // Only the outermost call goes on. The first call sees 0 and leaves depth 1; a nested one sees
    // 1, leaves 2 and returns with the file already held.
    if (FPostingDepth++ > 0)
        return;
    if (conn)
        conn->SetStatementBound(FPostingStatementWaitMs);
    const QString path = PostingLockPath();
    // With no path the mutex alone guards postings, and FPostingFd stays negative.
    if (path.isEmpty())
        return;
    try {
        FPostingFd = AcquirePostingFile(path, FPostingLockWaitMs);
    } catch (...) {
        // A failed file lock takes back the depth, the statement bound and the mutex, so a caller
        // that gets this exception must not call UnlockPostings.
        --FPostingDepth;
        if (conn)
            conn->SetStatementBound(0);
        FPostingMutex.unlock();
        throw;
    }
}

void TvzUniversalDataMod::UnlockPostings()
{
    // The bound and the file go with the last unlock: depth 2 drops to 1 and keeps both, 1 drops
    // to 0 and frees them.
    if (FPostingDepth > 0 && --FPostingDepth == 0) {
        if (conn)
            conn->SetStatementBound(0);
        // The file is released while the mutex is still held; otherwise another thread could enter
        // LockPostings and store its own descriptor in FPostingFd before this one is cleared.
        if (FPostingFd >= 0) {
            ReleasePostingFile(FPostingFd);
            FPostingFd = -1;
        }
    }
    FPostingMutex.unlock();
}

void TvzUniversalDataMod::settleTransactions()
{
    // Work left open on the connection by another path is committed before the next statement runs;
    // a transaction a caller holds is the caller's to end.
    if (FCallerTransaction)
        return;
    // Checks again after each commit, since the connection may still report an open transaction;
    // it then waits 50 ms before the next attempt.
    while (conn->InTransaction()) {
        conn->Commit();
        if (conn->InTransaction())
            QThread::msleep(50);
    }
}

void TvzUniversalDataMod::ReadAndFill(const QString& FTableName, const QString& FFieldName, TEntryList& strs,
    const QString& sWhere, bool bClear, bool bAddIDObject, const QString& sObjectFldName)
{
    // DISTINCT applies to the whole row despite the parentheses. With an object column, the rows
    // (A, 1) and (A, 2) both come back, and ReadAndFillDataSet keeps the first one.
    QString sql = QStringLiteral("Select Distinct(") + FFieldName + ')';
    if (bAddIDObject && !sObjectFldName.isEmpty())
        sql += QStringLiteral(", ") + sObjectFldName;
    sql += QStringLiteral(" from ") + FTableName;
    if (!sWhere.isEmpty())
        sql += QStringLiteral(" Where ") + sWhere;
    // Held until tempQ is closed, because the rows are read from that shared query.
    QMutexLocker lock(&FConnLock);
    tempQ->SetSQL(sql);
    tempQ->Open();
    ReadAndFillDataSet(*tempQ, FFieldName, strs, bClear, bAddIDObject, sObjectFldName);
    closeQ(tempQ.get());
}

void TvzUniversalDataMod::ReadAndFillDataSet(db::Query& DataSet, const QString& FFieldName, TEntryList& strs,
    bool bClear, bool bAddIDObject, const QString& sObjectFldName)
{
    if (bClear)
        strs.clear();
    const bool withObject = bAddIDObject && !sObjectFldName.isEmpty();
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
        const QString text = DataSet.FieldByName(FFieldName).AsString();
        // Compares with the entries already in strs too, so filling with bClear false adds just
        // the new texts. A repeated text keeps the object of its first entry.
        const bool known
            = std::any_of(strs.cbegin(), strs.cend(), [&text](const TListEntry& entry) { return entry.Text == text; });
        if (known)
            continue;
        TListEntry entry { text, QVariant() };
        if (withObject)
            entry.Object = DataSet.FieldByName(sObjectFldName).Value();
        strs.append(entry);
    }
    // Leaves the cursor on the first row so that the caller can walk the data again.
    DataSet.First();
}

void TvzUniversalDataMod::RunStatement(db::Query& query, bool open)
{
    if (open)
        query.Open();
    else
        query.ExecSQL();
}

// With a null Qry the result opens in tempQ and has to be read before another call reuses that
// query.
void TvzUniversalDataMod::openQ(const QString& SQL, db::Query* Qry)
{
    ExecQuery(SQL, true, Qry);
}

void TvzUniversalDataMod::ExecQuery(const QString& SQLStr, bool openExecute, db::Query* AQuery)
{
    // An empty text changes nothing, so a result already open in the query stays as it was.
    if (SQLStr.isEmpty())
        return;
    QMutexLocker lock(&FConnLock);
    // The chosen query serves reads; executeMode creates its own, so AQuery plays no part in
    // running a batch.
    db::Query& query = AQuery ? *AQuery : *tempQ;
    if (!query.GetConnection())
        query.SetConnection(conn.get());
    settleTransactions();
    if (openExecute)
        openMode(SQLStr, query);
    else
        executeMode(SQLStr);
    // Ends whatever the statement itself left open. It is not reached after an error, where
    // openMode and executeMode have already tried to roll back.
    settleTransactions();
}

namespace {

const QString kTrailNote = QStringLiteral("Hata kaydı da yazılamadı: ");

// Runs one step of handling a failure (a rollback, a trail file); what it raises is kept as a note and never
// takes the place of the failure's own error.
void aside(const std::function<void()>& step, const QString& label, QStringList& notes)
{
    // Catches Error alone; an exception of another type still leaves the function and replaces the
    // failure being handled.
    try {
        step();
    } catch (const Error& e) {
        notes << label + e.Message();
    }
}

// Raises the error being handled again, with the notes after it. A full disk is named once: further
// notes of the same cause add nothing.
[[noreturn]] void rethrowWithNotes(const QStringList& notes)
{
    // The bare throw needs an exception in flight, so this may be called only from inside a catch
    // block. Exceptions other than Error pass through unchanged, without the notes.
    try {
        throw;
    } catch (const Error& e) {
        QString message = e.Message();
        // If the error itself reports a full disk, a trail note with the same cause is skipped
        // while a rollback note is still added.
        bool fullNamed = IsDiskFullText(message);
        for (const QString& note : notes) {
            if (IsDiskFullText(note)) {
                if (fullNamed)
                    continue;
                fullNamed = true;
            }
            message += QStringLiteral("\r\n\r\n") + note;
        }
        // With nothing added, the original exception goes on with its own type; otherwise a plain
        // Error carries the combined text.
        if (message == e.Message())
            throw;
        throw Error(message);
    }
}

} // namespace

void TvzUniversalDataMod::openMode(const QString& SQLStr, db::Query& query)
{
    // Reading commands commit on their own from now on, so no read leaves a transaction open.
    conn->SetAutoCommit(true);
    try {
        query.Close();
        query.SetSQL(SQLStr);
        RunStatement(query, true);
    } catch (const Error& e) {
        QStringList notes;
        aside(
            [&] {
                // Does not look at FCallerTransaction, so a failed read also undoes the work of a
                // caller that holds a transaction.
                if (conn->InTransaction())
                    conn->Rollback();
            },
            QString(), notes);
        // tempQ is reused to hold the failed SQL even when the read ran on another query, so its
        // earlier result is lost.
        closeQ(tempQ.get());
        // The error goes in front as comment lines, so the saved file shows the cause together
        // with the statement.
        tempQ->SetSQL(errorCommentLines(e.Message()).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + SQLStr);
        aside(
            [&] {
                saveTrailText(getSaveFileName(QStringLiteral("EXEC"), true) + QStringLiteral(".SQL"), tempQ->SQL());
            },
            kTrailNote, notes);
        rethrowWithNotes(notes);
    }
}

// Runs a batch as one unit. For MSSQL the wrapper handles the transaction on the server; for other
// drivers it is opened and committed here. The inner handler saves the trail, then the outer one
// rolls back and raises the error.
void TvzUniversalDataMod::executeMode(const QString& SQLStr)
{
    const bool mssql = DriverName().compare(QLatin1String("MSSQL"), Qt::CaseInsensitive) == 0;
    const QString text = mssql ? WrapMSSQLBatch(SQLStr) : SQLStr;
    QStringList notes;
    try {
        std::unique_ptr<db::Query> query = CreateQ();
        query->SetSQL(text);
        try {
            if (mssql) {
                RunStatement(*query, false);
            } else {
                // A batch of several statements runs one statement at a time in one transaction,
                // so a failure undoes the whole batch.
                conn->StartTransaction();
                // If the second of three statements fails, the third is not run and the rollback
                // below undoes the first.
                for (const QString& statement : batchStatements(text)) {
                    query->SetSQL(statement);
                    RunStatement(*query, false);
                }
                // Under a caller's transaction the work stays uncommitted until the caller ends
                // it.
                if (!FCallerTransaction)
                    conn->Commit();
            }
        } catch (const Error& e) {
            aside(
                [&] {
                    // Saves the text as it was sent, including the MSSQL wrapper, whereas tempQ
                    // and HATALI.SQL below receive the caller's SQL without it.
                    saveTrailText(getSaveFileName(QStringLiteral("EXEC"), true) + QStringLiteral(".SQL"),
                        errorCommentLines(e.Message()).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + text);
                },
                kTrailNote, notes);
            // Still raises the original error, even if aside caught another one while saving the
            // trail.
            throw;
        }
        closeQ(query.get());
    } catch (...) {
        aside(
            [&] {
                if (conn->InTransaction())
                    conn->Rollback();
            },
            QString(), notes);
        closeQ(tempQ.get());
        tempQ->SetSQL(SQLStr);
        // The fixed name means each failure overwrites the last, so this file holds the latest
        // failed batch, while the EXEC trail files get names built from the time.
        aside([&] { saveTrailText(FExeDir + QStringLiteral("HATALI.SQL"), SQLStr); }, kTrailNote, notes);
        rethrowWithNotes(notes);
    }
}

} // namespace vz

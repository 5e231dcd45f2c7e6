/*
 * Runs SQL for the setup wizard over one embedded Firebird connection. Reads go through ExecQuery
 * in open mode and land in the caller's query or, when that is null, in the shared m_tempQ; other
 * statements go straight to the connection. A vz::Error on either path leaves the statement in
 * m_tempQ and in the trail file, then travels on to the caller. connectToFB has to name the
 * database before the first statement can run.
 */
#include "setup/WizardDataModule.h"

#include "data/Error.h"
#include "data/FirebirdAdmin.h"
#include "data/Helpers.h"
#include "data/IniFile.h"
#include "data/ProgramFolder.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace setup {

namespace {

// What GetDBValue answers for a missing row or a null: 0 for numbers and dates, false for
// Booleans, the empty text for everything else (64-bit integers included).
QVariant defaultOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBytes:
    case ftVarBytes:
    case ftAutoInc:
    case ftTimeStamp:
    case ftFMTBcd:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftTimeStampOffset:
    case ftSingle:
        return 0;
    case ftBoolean:
        return false;
    default:
        return QString();
    }
}

} // namespace

TDM::TDM(const QString& programFolder)
    : m_exeDir(programFolder.isEmpty() ? vz::ExeDir() : programFolder)
    , m_conn(std::make_unique<db::Connection>())
    , m_tempQ(std::make_unique<db::Query>(m_conn.get()))
{
    // The slash lets file names be appended directly, so "C:/Setup" and "C:/Setup/" both lead to
    // "C:/Setup/HATALI.SQL".
    if (!m_exeDir.endsWith('/'))
        m_exeDir += '/';
}

TDM::~TDM()
{
    // Queries go before the connection, because each was built on a raw pointer to it.
    m_queries.clear();
    m_tempQ.reset();
    m_conn.reset();
}

QString TDM::adminPassword() const
{
    return vz::firebirdAdminPassword(vz::IniFile(m_exeDir + QStringLiteral("VESKORA.DAT")));
}

void TDM::connectToFB(const QString& N)
{
    m_conn->Close();
    m_conn->SetParams({
        QStringLiteral("DriverID=FB"),
        QStringLiteral("Protocol=LOCAL"),
        // Written with a blank, as the wizard always has; new files get 4096-byte pages either way.
        QStringLiteral("PAGE_SIZE 4096"),
        QStringLiteral("ExtendedMetadata=True"),
        QStringLiteral("CharacterSet=WIN1254"),
        QStringLiteral("Database=") + N,
        QStringLiteral("user_Name=") + vz::firebirdAdminUser(),
        QStringLiteral("password=") + adminPassword(),
        QStringLiteral("OpenMode=OpenOrCreate"),
    });
    m_conn->Open();
}

db::Query* TDM::CreateQ()
{
    // The list holds owning pointers, so the returned address stays valid while the list grows.
    m_queries.push_back(std::make_unique<db::Query>(m_conn.get()));
    return m_queries.back().get();
}

void TDM::closeQ(db::Query* Q)
{
    db::Query* q = Q ? Q : m_tempQ.get();
    q->Close();
    q->SetSQL(QString());
}

void TDM::querySQL(db::Query* Q, const QString& SQL)
{
    if (!Q)
        return;
    Q->Close();
    Q->SetSQL(SQL);
}

void TDM::openQuery(const QString& SQL, db::Query* Qry)
{
    ExecQuery(SQL, true, Qry);
}

void TDM::writeFailure(const QStringList& lines) const
{
    // QSaveFile swaps the finished file in on commit, so the trail holds just the latest failure
    // and a failed write leaves the previous one intact.
    QSaveFile file(failureFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw vz::Error(QStringLiteral("\"%1\" dosyasına yazılamadı: %2").arg(failureFile(), file.errorString()));
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    if (!file.commit())
        throw vz::Error(QStringLiteral("\"%1\" dosyasına yazılamadı: %2").arg(failureFile(), file.errorString()));
}

void TDM::ExecQuery(const QString& SQLStr, bool openExecute, db::Query* AQuery)
{
    db::Query* q = AQuery ? AQuery : m_tempQ.get();
    if (!q->GetConnection())
        q->SetConnection(m_conn.get());

    if (openExecute) {
        try {
            q->Close();
            q->SetSQL(SQLStr);
            q->Open();
        } catch (const vz::Error&) {
            if (m_conn->InTransaction())
                m_conn->Rollback();
            // The shared query takes over the failed text even when the caller's own query failed,
            // so tempQ() shows what went wrong.
            m_tempQ->Close();
            m_tempQ->SetSQL(SQLStr);
            writeFailure({ SQLStr });
            throw;
        }
        return;
    }

    // AQuery plays no part in running the statement here: the connection executes it and no result
    // set is opened.
    try {
        m_conn->ExecSQL(SQLStr);
    } catch (const vz::Error& e) {
        m_tempQ->Close();
        m_tempQ->SetSQL(QStringLiteral("-- ") + e.Message() + QLatin1Char('\n') + SQLStr);
        writeFailure({ QStringLiteral("-- ") + e.Message(), SQLStr });
        throw;
    }
}

QVariant TDM::GetDBValue(const QString& SQL, db::Query* Q)
{
    db::Query* q = Q ? Q : m_tempQ.get();
    openQuery(SQL, q);
    QVariant result;
    if (q->FieldCount() > 0) {
        // Type and value are read before closeQ clears the statement. A SUM over no rows yields
        // one row holding a null, so a floating-point sum comes back as 0.
        const db::Field field = q->Fields(0);
        if (q->RecordCount() >= 1 && !field.IsNull())
            result = field.Value();
        else
            result = defaultOf(field.DataType());
    }
    closeQ(q);
    return result;
}

int TDM::countOf(const QString& sql)
{
    // A query of its own leaves a result set that is open in m_tempQ undisturbed.
    db::Query* q = CreateQ();
    openQuery(sql, q);
    const int count = q->FieldByName(QStringLiteral("SAYAC")).AsInteger();
    closeQ(q);
    auto it = std::find_if(m_queries.begin(), m_queries.end(), [q](const auto& p) { return p.get() == q; });
    m_queries.erase(it);
    return count;
}

bool TDM::FBTableExists(const QString& TName)
{
    // Relation type 0 without the system flag keeps views and system tables out. Firebird stores
    // unquoted names in upper case and compares them case-sensitively, so TName has to be in upper
    // case for such a table. rdb$database has one row, so SAYAC can be read even when nothing
    // matches.
    return countOf(QStringLiteral("SELECT   COALESCE((SELECT COUNT(*)  FROM RDB$RELATIONS  WHERE RDB$RELATION_NAME = ")
               + vz::QuotedStr(TName)
               + QStringLiteral("   AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_TYPE = 0), 0) AS SAYAC ")
               + QStringLiteral(" FROM rdb$database"))
        > 0;
}

bool TDM::FBIndexExists(const QString& IxName)
{
    return countOf(QStringLiteral("SELECT   COALESCE((SELECT COUNT(*)  FROM RDB$INDICES  WHERE RDB$INDEX_NAME = ")
               + vz::QuotedStr(IxName) + QStringLiteral("), 0) AS SAYAC ") + QStringLiteral(" FROM rdb$database"))
        > 0;
}

} // namespace setup

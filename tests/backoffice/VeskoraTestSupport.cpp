/*
 * Answers look-ups from canned rows and keeps executed texts from reaching a server. The port and
 * the module share the fixture's recorder, so both kinds land in one log in call order, executed
 * texts marked with "exec: ". Each text is logged before a failure is raised, so tests can also
 * inspect the statement that failed.
 */
#include "VeskoraTestSupport.h"

#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

vz::TSqlRows RecordingPort::rows(const QString& sql)
{
    m_rec->log << sql;
    if (!m_rec->failOn.isEmpty() && sql == m_rec->failOn)
        throw vz::Error(QStringLiteral("[FreeTDS][SQL Server]Invalid object name"));
    // A statement without a canned answer gives an empty result, not an error.
    return m_rec->answers.value(sql);
}

RecordingVeskora::RecordingVeskora(QObject* owner)
    : TvzVeskoraDataMod(owner)
{
    // Batches are wrapped for SQL Server; the connection itself is never opened.
    conn->SetParams({ QStringLiteral("DriverID=MSSQL") });
}

void RecordingVeskora::RunStatement(db::Query& query, bool open)
{
    if (open)
        throw vz::Error(QStringLiteral("the recording module answers look-ups through its port only"));
    m_rec->log << QStringLiteral("exec: ") + query.SQL();
    if (!m_rec->failExec.isEmpty() && query.SQL().contains(m_rec->failExec))
        throw vz::Error(QStringLiteral("[FreeTDS][SQL Server]Invalid object name"));
}

vz::TSqlRows cannedRows(const QStringList& columns, const QList<QVariantList>& rows)
{
    vz::TSqlRows result;
    result.Columns = columns;
    result.Rows = rows;
    return result;
}

VeskoraFixture::VeskoraFixture(const QByteArray& settings)
{
    folder.write(QStringLiteral("VESKORA.DAT"), settings);
    dm = vz::TvzUniversalDataMod::Create<RecordingVeskora>(nullptr, folder.path());
    dm->setRecorder(rec);
    dm->setSqlPort(std::make_unique<RecordingPort>(rec));
}

VeskoraFixture::~VeskoraFixture()
{
    // Runs before the members are destroyed, so the folder still exists while the module shuts
    // down.
    delete dm;
}

#include "VeskoraTestSupport.h"

#include "data/Error.h"

vz::TSqlRows RecordingPort::rows(const QString& sql)
{
    m_rec->log << sql;
    if (!m_rec->failOn.isEmpty() && sql == m_rec->failOn)
        throw vz::Error(QStringLiteral("[FreeTDS][SQL Server]Invalid object name"));
    return m_rec->answers.value(sql);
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
    dm = vz::TvzUniversalDataMod::Create<vz::TvzVeskoraDataMod>(nullptr, folder.path());
    dm->setSqlPort(std::make_unique<RecordingPort>(rec));
}

VeskoraFixture::~VeskoraFixture()
{
    delete dm;
}

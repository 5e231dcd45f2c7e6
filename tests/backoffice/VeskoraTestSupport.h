#pragma once

#include "backoffice/VeskoraDataMod.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QMap>
#include <memory>

// A connection port that records what the module does and answers canned rows.
struct SqlRecorder
{
    QStringList log; // "close", "open: <params joined by |>", or the statement
    QMap<QString, vz::TSqlRows> answers;
    QString failOn; // a statement that raises the driver's error
    QString failExec; // an executed text that contains this raises the driver's error

    // Texts the module executed (ExecQuery's execute mode and its own single statements), in order.
    QStringList executed() const
    {
        QStringList out;
        for (const QString& line : log)
            if (line.startsWith(QLatin1String("exec: ")))
                out << line.mid(6);
        return out;
    }

    QStringList statements() const
    {
        QStringList out;
        for (const QString& line : log)
            if (line != QLatin1String("close") && !line.startsWith(QLatin1String("open: "))
                && !line.startsWith(QLatin1String("exec: ")))
                out << line;
        return out;
    }
    QStringList opens() const
    {
        QStringList out;
        for (const QString& line : log)
            if (line.startsWith(QLatin1String("open: ")))
                out << line.mid(6);
        return out;
    }
};

class RecordingPort : public vz::TVeskoraSqlPort
{
public:
    explicit RecordingPort(std::shared_ptr<SqlRecorder> recorder)
        : m_rec(std::move(recorder))
    {
    }
    void open(const QStringList& params) override { m_rec->log << QStringLiteral("open: ") + params.join('|'); }
    void close() override { m_rec->log << QStringLiteral("close"); }
    vz::TSqlRows rows(const QString& sql) override;

private:
    std::shared_ptr<SqlRecorder> m_rec;
};

// The own back-office module on SQL Server whose executed texts go to the recorder instead of a
// server (the recorder's `failExec` makes one fail).
class RecordingVeskora : public vz::TvzVeskoraDataMod
{
public:
    void setRecorder(std::shared_ptr<SqlRecorder> recorder) { m_rec = std::move(recorder); }

protected:
    friend class vz::TvzUniversalDataMod; // Create<T>()
    explicit RecordingVeskora(QObject* owner);
    void RunStatement(db::Query& query, bool open) override;

private:
    std::shared_ptr<SqlRecorder> m_rec;
};

vz::TSqlRows cannedRows(const QStringList& columns, const QList<QVariantList>& rows);

// A program folder with a settings file and an own back-office module on a recording port.
struct VeskoraFixture
{
    explicit VeskoraFixture(const QByteArray& settings = QByteArray());
    ~VeskoraFixture();

    TempFolder folder;
    std::shared_ptr<SqlRecorder> rec = std::make_shared<SqlRecorder>();
    RecordingVeskora* dm = nullptr;
};

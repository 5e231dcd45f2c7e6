#pragma once

#include "VeskoraTestSupport.h"
#include "backoffice/logo/LOGODataMod.h"

// The LOGO module whose executed batches go to the shared recorder instead of a server and whose
// look-ups are answered from the recorder's canned rows (the recorder's `failExec` makes a run fail).
class RecordingLOGO : public vz::TvzLOGODataMod
{
public:
    void setRecorder(std::shared_ptr<SqlRecorder> recorder) { m_rec = std::move(recorder); }

    using TvzLOGODataMod::Amount;
    using TvzLOGODataMod::FirmTable;
    using TvzLOGODataMod::NumberDocument;
    using TvzLOGODataMod::PeriodTable;
    using TvzLOGODataMod::Quantity;

protected:
    friend class vz::TvzUniversalDataMod; // Create<T>()
    explicit RecordingLOGO(QObject* owner);
    void RunStatement(db::Query& query, bool open) override;

private:
    std::shared_ptr<SqlRecorder> m_rec;
};

// A program folder with a settings file and a LOGO module on a recording port, firm 1 and period 1
// (LG_001_01_), no pause after postings.
struct LOGOFixture
{
    explicit LOGOFixture(const QByteArray& settings = QByteArray());
    ~LOGOFixture();

    TempFolder folder;
    std::shared_ptr<SqlRecorder> rec = std::make_shared<SqlRecorder>();
    RecordingLOGO* dm = nullptr;
};

// The structural check every LOGO text passes: literals closed, parentheses balanced outside them, and
// each INSERT names as many values as columns and no column twice. Answers the faults found (empty when sound).
QStringList checkInsertStatements(const QString& sql);

// Splits at top-level commas: not inside quotes or parentheses.
QStringList splitTopLevel(const QString& text);

// Every file below `folder`, its subfolders included, in the order the folder lists them.
QStringList filesUnder(const QString& folder);

/*
 * Keeps one report and one spare query on the till's connection, and loads, previews and designs
 * through them. A preview needs a design loaded first; preparing it fills the pages that the
 * preview window shows.
 */
#include "pos/report/TervoDM.h"

#include "data/Settings.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "data/report/Designs.h"
#include "data/report/Report.h"
#include "data/report/ScriptFunctions.h"
#include "pos/report/ReportDesigner.h"
#include "pos/report/ReportPreview.h"
#include "pos/rules/TillMath.h"

#include <QFileInfo>
#include <QMessageBox>

namespace pos {

TDM* DM = nullptr;

TDM::TDM(db::Connection* connection, QObject* owner, vz::TBaseReaderWriter* settings)
    : QObject(owner)
    , report(std::make_unique<report::TReport>())
    , fDefConn(connection)
    , tempQ(std::make_unique<db::Query>(connection))
{
    report->SetDefaultConnection(connection);
    report->SetPrinterName(QStringLiteral("Varsayılan"));
    report->SetShowPrintDialog(false);
    vz::TBaseReaderWriter* ini = settings ? settings : vz::AppSettings();
    report->SetSilentMode(ini->ReadInteger(QStringLiteral("RAPOR"), QStringLiteral("SILENTMODE"), 0) == 1);
    // The callbacks read fDefConn and FDriverName when a script calls them, so a driver name set
    // after construction still takes effect.
    report::RegisterVeskoraFunctions(*report,
        report::ScriptHost { [this] { return fDefConn; }, [](long double b) { return vz::RoundToDigits(2, b); },
            [this] { return FDriverName; } });
    DM = this;
}

TDM::~TDM()
{
    // With two modules the newer one holds DM, so the older one's end must not clear it.
    if (DM == this)
        DM = nullptr;
}

bool TDM::LoadReport(const QString& FName)
{
    QString name = FName;
    // "Satis" becomes "Satis.fr3"; a name that already has any extension is left as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".fr3");
    name = report::ResolveDesignPath(name);
    if (!QFileInfo::exists(name)) {
        report->Clear();
        return false;
    }
    report->LoadFromFile(name);
    return true;
}

bool TDM::PreviewReport()
{
    if (!report->PrepareReport()) {
        if (!report->SilentMode())
            QMessageBox::warning(nullptr, QStringLiteral("Rapor Hazırlanamadı"), report->Errors().join('\n'));
        return false;
    }
    ShowReportPreview(*report);
    return true;
}

void TDM::PreviewReportName(const QString& repName)
{
    if (LoadReport(repName))
        PreviewReport();
}

void TDM::DesignReport(QWidget* parent)
{
    ShowReportDesigner(*report, parent);
}

void TDM::openQ(const QString& SQL, db::Query* Qry)
{
    // Without a query of the caller's, tempQ is used, so the next such call replaces its rows. It
    // is bound to fDefConn again in case that pointer has changed.
    db::Query* q = Qry ? Qry : tempQ.get();
    if (!Qry)
        q->SetConnection(fDefConn);
    q->SetSQL(SQL);
    q->Open();
}

void TDM::closeQ(db::Query* Q)
{
    if (!Q)
        return;
    Q->Close();
    Q->SetSQL(QString());
}

std::unique_ptr<db::Query> TDM::CreateQ()
{
    return std::make_unique<db::Query>(fDefConn);
}

void TDM::querySQL(db::Query* Q, const QString& SQL)
{
    if (!Q)
        return;
    Q->Close();
    Q->SetSQL(SQL);
}

} // namespace pos

/*
 * Owns one report object and takes it from a design file through preparation to the preview, or
 * opens it in the designer. Each route clears old variables before setting new ones and registers
 * the script functions on the report. OnError, OnPreview and OnDesign replace the built-in windows
 * when set. The query helpers work on the caller's query or fall back to the shared tempQ.
 */
#include "pos/report/ReportDM.h"

#include "data/Error.h"
#include "data/Helpers.h"
#include "data/ProgramFolder.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "data/report/Designs.h"
#include "data/report/Report.h"
#include "data/report/ScriptFunctions.h"
#include "pos/report/ReportDesigner.h"
#include "pos/report/ReportPreview.h"
#include "widgets/VZTaskDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace pos {

TvzReportDM::TvzReportDM(QObject* owner)
    : QObject(owner)
    , report(std::make_unique<report::TReport>())
    , tempQ(std::make_unique<db::Query>())
{
    report->SetPrinterName(QStringLiteral("Varsayılan"));
    report->SetSilentMode(false);
}

// Defined where TReport and Query are complete types, which the unique_ptr members need in order
// to delete them.
TvzReportDM::~TvzReportDM() = default;

void TvzReportDM::setDefaultConnection(db::Connection* connection)
{
    fDefConn = connection;
    report->SetDefaultConnection(connection);
}

// The callbacks capture this and read fDefConn when called, so a later change of connection takes
// effect, and this object must outlive their use by the report. Without a connection the driver
// text is empty.
void TvzReportDM::registerFunctions(report::TReport& rp)
{
    report::RegisterVeskoraFunctions(rp,
        report::ScriptHost { [this] { return fDefConn; }, [](long double b) { return vz::RoundDecimals(b, 2); },
            [this] { return fDefConn ? fDefConn->ParamValue(QStringLiteral("DriverID")) : QString(); } });
}

// Has to run after ClearVariables, which would otherwise drop these values again.
void TvzReportDM::setIdVariables()
{
    report->SetVariable(QStringLiteral("DEPO"), FDepoID);
    report->SetVariable(QStringLiteral("KASA"), FKasaID);
    report->SetVariable(QStringLiteral("PERSONEL"), FPersonelID);
    report->SetVariable(QStringLiteral("BANKA"), FBankaID);
    report->SetVariable(QStringLiteral("CARIID"), FCariID);
}

void TvzReportDM::error(const QString& inst, const QString& text)
{
    if (OnError) {
        OnError(inst, text);
        return;
    }
    vz::TVZTaskDialog dialog;
    dialog.SetInst(inst);
    dialog.SetContent(text);
    dialog.SetButtons(QStringLiteral("Kapat"));
    dialog.Execute();
}

// If preparation fails, nothing is previewed, and the collected errors are shown only when silent
// mode is off.
void TvzReportDM::prepareAndPreview()
{
    if (report->PrepareReport())
        preview();
    else if (!report->SilentMode())
        error(QStringLiteral("Rapor Hazırlanamadı"), report->Errors().join(QStringLiteral("\r\n")));
}

void TvzReportDM::preview()
{
    if (OnPreview)
        OnPreview(*report);
    else
        ShowReportPreview(*report);
}

bool TvzReportDM::loadReport(const QString& FN)
{
    const QString file = report::ResolveDesignPath(FN, FExeDir);
    // The empty name has its own test because exists() is also true for a folder. On refusal the
    // report loaded before stays untouched.
    if (FN.isEmpty() || !QFileInfo::exists(file)) {
        error(QStringLiteral("Hata"), FN + QStringLiteral("\r\nDosyası Bulunamadı\r\nKontrol Edip Tekrar Deneyin"));
        return false;
    }
    report->LoadFromFile(file);
    registerFunctions(*report);
    report->ClearVariables();
    setIdVariables();
    return true;
}

void TvzReportDM::showReport(const QString& FN)
{
    if (!loadReport(FN))
        return;
    prepareAndPreview();
}

void TvzReportDM::designReport()
{
    report->Clear();
    report->ClearVariables();
    setIdVariables();
    registerFunctions(*report);
    if (OnDesign)
        OnDesign(*this);
    else
        ShowReportDesigner(*report, nullptr, [this](report::TReport& rp) { return frxDesigner1LoadReport(rp); });
}

void TvzReportDM::showDetayEkstre(int CID, const QDateTime& T1, const QDateTime& T2)
{
    // Ensures a trailing slash before the file name is searched: "/till" becomes "/till/", and an
    // empty FExeDir falls back to the program's folder.
    const QString folder = FExeDir.isEmpty() ? vz::ExeDir() : (FExeDir.endsWith('/') ? FExeDir : FExeDir + '/');
    const QString file = vz::findFileNoCase(folder, QStringLiteral("Rapor\\Hesap Ekstresi Detay.fr3"));
    if (!QFileInfo::exists(file)) {
        error(QStringLiteral("Hata"), file + QStringLiteral("\r\nDosyası Bulunamadı\r\nKontrol Edip Tekrar Deneyin"));
        return;
    }
    report->LoadFromFile(file);
    registerFunctions(*report);
    report->ClearVariables();
    // Both queries get the same period and customer. This must follow ClearVariables, since
    // SetQueryParam also sets report variables. CARIID comes from CID here, not from FCariID,
    // because setIdVariables is not called.
    for (const char* q : { "ekstreQ", "ekstredetayQ" }) {
        SetQueryParam(QLatin1String(q), QStringLiteral("TARIH1"), T1);
        SetQueryParam(QLatin1String(q), QStringLiteral("TARIH2"), T2);
        SetQueryParam(QLatin1String(q), QStringLiteral("CARIID"), CID);
    }
    SetQueryParam(QStringLiteral("cariQ"), QStringLiteral("CARIID"), CID);
    prepareAndPreview();
}

// Stores the value twice, as a report variable and as the parameter of the named query, so that
// both carry the same value.
void TvzReportDM::SetQueryParam(const QString& qName, const QString& paramName, const QVariant& paramValue)
{
    AddVariableToReport(paramName, paramValue);
    report->SetQueryParam(qName, paramName, paramValue);
}

void TvzReportDM::AddVariableToReport(const QString& paramName, const QVariant& paramValue)
{
    report->SetVariable(paramName, paramValue);
}

QVariant TvzReportDM::GetDBValue(const QString& SQL, db::Query* Q)
{
    db::Query* q = Q ? Q : tempQ.get();
    // Only tempQ is given the current default connection; a query passed in keeps its own.
    if (!Q)
        q->SetConnection(fDefConn);
    return report::GetDBValue(*q, SQL);
}

void TvzReportDM::QueryLoadAllRecords(report::ReportQuery* Q)
{
    if (Q)
        Q->fetchAll = true;
}

void TvzReportDM::CalcCariHesapDetay(report::ReportQuery* Q)
{
    report::CalcCariHesapDetay(Q);
}

// Without Qry the result is left in tempQ, which GetDBValue also falls back to, so read it before
// the next call that passes no query.
void TvzReportDM::openQ(const QString& SQL, db::Query* Qry)
{
    db::Query* q = Qry ? Qry : tempQ.get();
    if (!Qry)
        q->SetConnection(fDefConn);
    q->SetSQL(SQL);
    q->Open();
}

void TvzReportDM::closeQ(db::Query* Q)
{
    if (!Q)
        return;
    Q->Close();
    Q->SetSQL(QString());
}

// The caller owns the new query, which is independent of tempQ.
std::unique_ptr<db::Query> TvzReportDM::CreateQ()
{
    return std::make_unique<db::Query>(fDefConn);
}

// Leaves the query closed with its new SQL, so the caller can set parameters before opening it.
void TvzReportDM::querySQL(db::Query* Q, const QString& SQL)
{
    if (!Q)
        return;
    Q->Close();
    Q->SetSQL(SQL);
}

// Serves as the designer's load callback. Cancelling answers false and leaves RP unchanged; after
// a load the script functions are registered again.
bool TvzReportDM::frxDesigner1LoadReport(report::TReport& RP)
{
    const QString file = QFileDialog::getOpenFileName(
        nullptr, QStringLiteral("Aç"), QString(), QStringLiteral("Rapor Dosyaları (*.fr3);;Tüm Dosyalar (*)"));
    if (file.isEmpty())
        return false;
    RP.LoadFromFile(file);
    registerFunctions(RP);
    return true;
}

} // namespace pos

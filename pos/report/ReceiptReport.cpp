/*
 * Prints receipts through the report object held by pos::DM. A design is loaded, variables are set
 * and Print finishes the job, all on that one object, so the order matters. Each step goes through
 * report(), which throws if the module is absent.
 */
#include "pos/report/ReceiptReport.h"

#include "data/Error.h"
#include "data/report/Report.h"
#include "pos/report/TervoDM.h"

namespace vz {

report::TReport& TDMReceiptReport::report() const
{
    if (!pos::DM || !pos::DM->report)
        throw vz::Error(QStringLiteral("Rapor modülü yüklenmedi; fiş dizaynla yazdırılamaz.\r\n"
                                       "Programı kapatıp yeniden giriş yapın."));
    return *pos::DM->report;
}

bool TDMReceiptReport::LoadReport(const QString& design)
{
    // Called for its check alone, before pos::DM is dereferenced.
    report();
    return pos::DM->LoadReport(design);
}

void TDMReceiptReport::SetVariable(const QString& name, const QVariant& value)
{
    report().SetVariable(name, value);
}

void TDMReceiptReport::Print(const QString& printer, bool preview)
{
    report::TReport& r = report();
    if (!printer.isEmpty())
        r.SetPrinterName(printer);
    r.SetShowPrintDialog(preview);
    // A set Output takes precedence over the preview and receives the prepared report.
    if (preview && !Output) {
        pos::DM->PreviewReport();
        return;
    }
    if (!r.PrepareReport())
        throw vz::Error(QStringLiteral("Fiş hazırlanamadı:\r\n") + r.Errors().join(QStringLiteral("\r\n")));
    if (Output)
        Output(r);
    else
        r.Print();
}

} // namespace vz

/*
 * Collects the till's settings, message boxes and payment helpers in a host and opens the exchange
 * window with them. Each call builds the host anew, so it takes the till's values as they are at
 * that moment.
 */
#include "pos/DegisimWiring.h"

#include "data/Settings.h"
#include "pos/TervoMainForm.h"
#include "pos/dialogs/DegisimForm.h"
#include "pos/report/ReceiptReport.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleClosing.h"
#include "pos/rules/TillMath.h"

namespace vz {

void ShowDegisim(TTervoMainForm& till)
{
    TBaseReaderWriter& s = till.Settings();
    // The host keeps the address of this local report, so neither may be used after this function
    // returns.
    TDMReceiptReport report;
    TDegisimHost host;
    host.Error = [&till](const QString& headline, const QString& text) { till.Error(headline, text); };
    host.AskFor = [&till](const QString& headline, const QString& text) { return till.AskFor(headline, text); };
    // The payment part asks and reports through the same boxes as the exchange itself.
    host.Odeme.AskFor = host.AskFor;
    host.Odeme.Error = host.Error;
    host.Odeme.AskAmount = till.Closing().AskAmount;
    host.Odeme.Round = RoundToDigits;
    host.Report = &report;
    host.Settings = &s;
    host.PersonelID = till.PersonelID;
    host.ProgramFolder = till.ProgramFolder;
    // Cash desk before bank, as the window takes them: swapped they would post the card to a cash desk.
    ShowDegisim(till.DataMod(), till.DepoID(), till.Sale().Settings.PesinCari, till.Closing().Settings.Kasa,
        s.ReadInteger(QStringLiteral("TERVOGENEL"), QStringLiteral("BANKA"), 1), &till, host);
}

} // namespace vz

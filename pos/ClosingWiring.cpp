/*
 * Plugs the payment, bank, design and customer windows, the receipt report and the statement into
 * the till's closing. A link object, child of the till, holds the report and waits for the till's
 * first show event to load the default design and the numbers. The callbacks capture the till by
 * reference, so they may be called only while it exists.
 */
#include "pos/ClosingWiring.h"

#include "data/UniversalDataMod.h"
#include "pos/TervoMainForm.h"
#include "pos/dialogs/BankaSecForm.h"
#include "pos/dialogs/OdemeForm.h"
#include "pos/dialogs/SelectForm.h"
#include "pos/report/ReadDizaynNameForm.h"
#include "pos/report/ReceiptReport.h"
#include "pos/report/ReportDM.h"
#include "pos/rules/SaleClosing.h"

#include <QEvent>
#include <QObject>

namespace vz {

namespace {

// Owned by the till: keeps the receipt adapter alive and loads the default design once, when the
// till is first shown (the report module exists by then).
class TClosingLink : public QObject
{
public:
    explicit TClosingLink(TTervoMainForm& till)
        : QObject(&till)
        , FTill(till)
    {
        till.installEventFilter(this);
    }

    TDMReceiptReport Report;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The flag is set before the loading, so a further show event, even one arriving
        // meanwhile, does not load again.
        if (watched == &FTill && event->type() == QEvent::Show && !FShown) {
            FShown = true;
            FTill.Closing().LoadDefaultDesign();
            FTill.Closing().ReadNumbers();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TTervoMainForm& FTill;
    bool FShown = false;
};

// The customer's statement design of the program's "Rapor" folder, shown after a sale on account.
void showStatement(TTervoMainForm& till, int card)
{
    pos::TvzReportDM rdm;
    rdm.setDefaultConnection(till.DataMod()->conn.get());
    rdm.OnError = [&till](const QString& inst, const QString& text) { till.Closing().Error(inst, text); };
    rdm.FDepoID = till.DepoID();
    rdm.FKasaID = till.Closing().Settings.Kasa;
    rdm.FPersonelID = till.PersonelID;
    rdm.FCariID = card;
    rdm.showReport(QStringLiteral("Rapor\\Hesap Extresi.fr3"));
}

} // namespace

void ConnectClosing(TTervoMainForm& till)
{
    // The link makes itself a child of the till, which deletes it; c.Report points into the link
    // and is valid only as long as it lives.
    auto* link = new TClosingLink(till);
    TSaleClosing& c = till.Closing();
    c.Report = &link->Report;
    c.ShowPayment = [&till](const TOdemeHost& host, long double& change, bool all, TOdeme& split, long double due,
                        bool visaHesapla, bool visaHesaplandi) {
        return ShowOdeme(&till, till.DataMod(), host, change, all, split, due, visaHesapla, visaHesaplandi);
    };
    c.ChooseBank = [&till](int& bank) { return ShowBankaSec(&till, till.DataMod(), bank); };
    c.ChooseDesign = [&till] { return ShowReadDizaynName(&till); };
    c.ChooseCustomer = [&till] {
        TvzUniversalDataMod* module = till.DataMod();
        QVariant key = -1;
        QVariant second = -1;
        if (!ShowSelectForm(&till, module, module->SelectCariSQL(QString(), true), QStringLiteral("Müşteriyi Seçin"),
                QStringLiteral("FIRMAKODU;FIRMAADI;KOD1;KOD2;BAKIYE"),
                QStringLiteral("Firma Kodu;Firma Adi;1. Ö.K.;2. Ö.K.;Bakiye"), QStringLiteral("KARTNO"), key, second,
                slCari))
            return false;
        if (key.toInt() < 1)
            return false;
        till.SelectCustomer(key.toInt());
        // The answer is read back from the sale: a selection that did not put the chosen card
        // there counts as no choice.
        return till.Sale().Customer().Card == key.toInt();
    };
    c.ShowStatement = [&till](int card) { showStatement(till, card); };
}

} // namespace vz

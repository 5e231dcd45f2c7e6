#pragma once

#include "SaleTotals.h"
#include "data/Records.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace fiscal {
class TYNOKCBase;
}

namespace vz {

class TBaseReaderWriter;
class TSale;
class TTillDb;
class TvzUniversalDataMod;
struct TOdemeHost;

// The receipt printed through a report design: the till's report data module answers it.
class TReceiptReport
{
public:
    virtual ~TReceiptReport() = default;
    // Loads the design file; false when there is none to load.
    virtual bool LoadReport(const QString& design) = 0;
    // A report variable, handed over as a value: texts are never evaluated as expressions.
    virtual void SetVariable(const QString& name, const QVariant& value) = 0;
    // Prepares the loaded design over the spare working table and prints it on `printer` (the default
    // printer when empty), or shows it first with `preview`. A failure raises vz::Error.
    virtual void Print(const QString& printer, bool preview) = 0;
};

// The settings of closing a sale.
struct TClosingSettings
{
    int PrinterType = 0; // [TERVOGENEL] YAZICI: 0 none, else receipts go to the device
    int Kasa = 1;
    bool CheckRiskLimiti = false;
    int RiskGun = 30;
    bool RiskSatis = false;
    bool CariKartaSatis = false; // a customer must be chosen before closing
    bool VISAFiyatDegistir = false; // card sales use the card price group
    int VISAFiyatGrubu = 1;
    bool OdemedeRaporSec = true; // the cash and card keys ask for the design ...
    bool OdemedeRaporYazdir = true; // ... and print through one at all
    bool DizaynSor = false; // "Kaydet && Yazdır" asks for the design
    QString DizaynName;
    QString PrinterName;
    bool PrintPreview = false;
    bool SatisIrsaliye = false; // sales to a chosen customer are dispatch notes
    QString BarkodBaslama = QStringLiteral("9");
    bool EkstreGoster = false;

    void Read(TBaseReaderWriter& s);
};

// Closing the open sale with one of the four keys: the payment split, the customer's risk, the
// document and its payment handed to the back-office module, the receipt on the fiscal device or
// through a report design, then the sale cleared and the drawer opened.
//
// Once the document is posted the closing is never started again for the same sale: a step after
// the posting that fails (the barcode, the payment, the receipt, the clearing) leaves the sale on the
// screen with what is left to do, and the next closing key does only that.
class TSaleClosing
{
public:
    TSaleClosing(TvzUniversalDataMod* module, TSale& sale, TTillDb& db);
    ~TSaleClosing();

    TClosingSettings Settings;
    // The staff member of the documents and the note of the one being rung up.
    int PersonelID = 0;
    QString BelgeNotu;
    // The receipt device (owned by the till's devices), none when not set.
    fiscal::TYNOKCBase* Device = nullptr;
    // The report layer's receipt; nothing is printed through a design without it.
    TReceiptReport* Report = nullptr;
    bool ReportLoaded = false;

    // What the closing asks of the till window. An empty hook falls back as its comment says.
    std::function<void(const QString& headline, const QString& text)> Error; // required
    std::function<void(const QString& instruction, const QString& headline, const QString& text)> ShowMessage;
    std::function<bool(const QString& headline, const QString& text)> AskFor; // required
    // Switches the sale to the card price group (true) or back (false); RepriceForCard when not set.
    std::function<void(bool card)> SwitchPriceGroup;
    // The payment dialog; none: the payment is not taken.
    std::function<bool(const TOdemeHost& host, long double& change, bool all, TOdeme& split, long double due,
        bool visaHesapla, bool visaHesaplandi)>
        ShowPayment;
    // The amount window the payment dialog uses for cash typed on its own.
    std::function<bool(const QString& caption, long double& value)> AskAmount;
    // The bank of a card payment; none: no bank is chosen.
    std::function<bool(int& bank)> ChooseBank;
    // The customer pick list; true when a customer was selected into the sale. None: no customer.
    std::function<bool()> ChooseCustomer;
    // The design choice dialog: the design's path, empty when cancelled. None: no design.
    std::function<QString()> ChooseDesign;
    // The customer's statement after a sale on account.
    std::function<void(int card)> ShowStatement;
    // The cash drawer, opened after every closed sale when the till's devices are set to.
    std::function<void()> OpenDrawer;
    // The clock of the documents.
    std::function<QDateTime()> Now;

    // The four keys: "Nakit" (print, cash), "VİSA" (print, card), "Kaydet", "Kaydet && Yazdır" (print).
    // Answers true when the sale was closed and cleared.
    bool CloseSale(bool print, bool cash, bool card);
    // "İade Al": the lines posted as a sales return, then cleared.
    void IadeAl();
    // Whether a customer may buy `amount` more on account; shows why not.
    bool CheckCustomerRisk(int card, long double amount);
    // The first showing's default design (start-up): loaded unless the design is asked for.
    void LoadDefaultDesign();
    // On the small edition: the document numbers, the day's sequence number and the invoice barcode are
    // read once here (start-up), the document tables in full; a closing then reads only the rows added
    // since, and the first sale of the day does not wait for a year of documents.
    void ReadNumbers();

    // The streams of the open sale and of a payment split, rewound.
    void WriteSaleStream(QIODevice& S);
    void WritePaymentStream(QIODevice& S, const TOdeme& O);
    // The statements that copy the lines into the spare table for a design.
    QStringList SpareCopyStatements() const;

    // A posted sale whose closing is not finished.
    bool Pending() const;

private:
    struct TPosted;

    bool startClosing(bool print, bool cash, bool card);
    // A posting transaction that failed: rolled back, and the working rows written again where the
    // connection that held them is gone.
    void backOut();
    // A closing whose commit was cut off by a lost connection: answers true when its document was
    // committed after all (then the closing goes on, `closed` as it ends), false when it was not.
    bool settleUncertain(bool print, bool& closed, const QString& why);
    // The key of the document posted in the open transaction, and whether it was committed after all.
    qint64 postedDocumentID(TPosted& p);
    bool documentCommitted(TFaturaTip kind, qint64 id);
    static QString documentTable(TFaturaTip kind);
    // The invoice barcode and the payment of a posted document, each moving it one stage on.
    void postBarcode(TPosted& p);
    void postPayment(TPosted& p);
    // Runs the steps after the posting; answers true once the sale is cleared.
    bool finish(bool print);
    // Each answers false for a failure already shown, raises for one to show, true otherwise.
    bool printSale();
    bool printOnDevice();
    bool printThroughDesign();
    // Whether a printed closing of that payment goes through a design (which reads the spare copy).
    bool designMayPrint(bool cash, bool card) const;
    // The sale's lines into the spare table, once per posted sale.
    void copySpare(TPosted& p);
    // After a failure past the posting: true to try the rest again at once.
    bool askRetry(const TPosted& p, const QString& error);
    void undoCardPrices(bool applied);
    void switchPriceGroup(bool card);
    bool showPayment(long double& total, bool cardApplied, TOdeme& split, long double& change);
    bool chooseBank(int& bank);
    QDateTime now() const;

    TvzUniversalDataMod* FModule;
    TSale& FSale;
    TTillDb& FDb;
    std::unique_ptr<TPosted> FPosted;
    std::unique_ptr<TPosted> FUncertain;
};

} // namespace vz

#pragma once

#include "backoffice/DocumentStreams.h"
#include "data/Records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class QIODevice;

namespace vz {

class TReceiptReport;
class TTillDb;
class TvzUniversalDataMod;

// One line of an exchange list: the columns of the list's working table.
struct TExchangeLine
{
    int ID = 0;
    int STOKID = 0;
    int BIRIMID = 0;
    QString CINSI;
    QString BIRIMADI;
    int KDV = 0;
    long double KDVTUTARI = 0;
    long double MIKTARI = 0;
    long double FIYATI = 0;
    long double KDVDAHILFIYATI = 0;
    long double NETFIYATI = 0;
    long double TUTARI = 0;
    long double KDVDAHILTUTARI = 0;
    long double DEPOADET = 0;
    long double CARPAN = 0;
};

// What the cashier typed into an exchange list's barcode box: an optional quantity before the first
// "x" (else "X", else "*") and the code after it, "1" when nothing follows.
struct TExchangeScan
{
    bool Valid = false; // false: nothing to look up
    long double Quantity = 1;
    QString Code;
    QString Error; // a quantity no line may hold, in the cashier's words
};
TExchangeScan ParseExchangeScan(const QString& text);

// One side of an exchange (the goods taken back or the goods sold): its lines, their totals and its
// streams. The lines are the list's own, kept in memory until the exchange is saved; nothing reaches
// the back office before that.
class TExchangeList
{
public:
    TExchangeList(TvzUniversalDataMod* module, TTillDb& db, int depo);

    // A scanned entry: looked up through the module and added or merged. False when nothing was added.
    bool Scan(const QString& text);
    // Adds `q` of the unit card `birim` of item `stok`, merged into the line of that unit and item.
    bool AddLine(int birim, int stok, long double q);
    void Delete(int index);
    void Clear();

    // Totals of the lines; answers the gross total (the lines' gross prices times their quantities).
    long double Calculate();

    const QList<TExchangeLine>& Lines() const { return FLines; }
    long double FaturaTutari() const { return FFaturaTutari; }
    long double KDVTutari() const { return FKDVTutari; }
    // Net and VAT together: what the customer gets back or pays for this side.
    long double Total() const { return FFaturaTutari + FKDVTutari; }

    // The document stream of the lines, numbered `belgeNo` (quotes dropped).
    stream::FaturaStream FaturaStream(const QString& belgeNo, int siraNo, const QDateTime& now);
    // The collection stream of the payment split.
    stream::CariGirisStream TahsilatStream(const TOdeme& O, const QString& belgeNo, const QDateTime& now) const;

    QString FOzelKod;
    int FKasa = 0;
    int FBanka = 0;
    int FCariID = 0;
    int PersonelID = 0;
    // A scanned entry that was refused (headline, text).
    std::function<void(const QString& headline, const QString& text)> Error;
    // Raised with the gross total after every change of the lines.
    std::function<void(long double tutar)> OnTutarChange;

private:
    // The item's price without VAT, as the look-up answers it.
    static long double netPrice(const QVariantMap& row);

    TvzUniversalDataMod* FModule;
    TTillDb& FDb;
    int FDepo;
    int FNextID = 1;
    QList<TExchangeLine> FLines;
    long double FFaturaTutari = 0;
    long double FKDVTutari = 0;
};

// What the sale costs beyond what is returned; 0 and below: nothing to pay.
long double ExchangeDifference(const TExchangeList& iade, const TExchangeList& satis);
// "Ödeme: 12,50 ₺" or "Ödeme: -".
QString ExchangeDifferenceText(long double difference);

// The number after `belgeNo` in its series: the digits at its end counted on, their width kept.
QString NextBelgeNo(const QString& belgeNo);

// Saving an exchange: the checks, the payment of the difference, the three postings and the slip.
class TExchange
{
public:
    TExchange(TvzUniversalDataMod* module, TTillDb& db, TExchangeList& iade, TExchangeList& satis);

    int FCariID = 0;
    // The walk-in account the till opened the exchange with: it pays the whole difference like card 0.
    int FPesinCari = 0;
    int FKasa = 0;
    int FBanka = 0;
    int FDepo = 0;
    QString OzelKod;
    int PersonelID = 0;

    std::function<void(const QString& headline, const QString& text)> Error; // required
    // The payment window for `due`; false when cancelled.
    std::function<bool(long double due, bool all, TOdeme& split)> ShowPayment;
    std::function<QDateTime()> Now;

    // The slip: design, printer and preview settings and the report it goes through.
    QString Dizayn; // [TERVO] DEGISIMDIZAYN, a path; empty: no slip
    QString Printer; // [TERVO] DEGISIMYAZICI
    bool PrintPreview = false;
    QString BarkodBaslama;
    TReceiptReport* Report = nullptr;
    // A slip that could not be prepared; the exchange stays saved.
    std::function<void(const QString& text)> ShowReportError;

    // "Kaydet": true when the exchange was posted (the window closes), false when it was stopped or
    // cancelled (the window stays open). A failed posting raises after undoing the others.
    bool Save();

    // The split of the last saved exchange and the numbers it was posted under.
    TOdeme Split;
    QString IadeBelgeNo, SatisBelgeNo, TahsilatBelgeNo;

private:
    void post(const TOdeme& split);
    void printSlip(const TOdeme& split);
    QDateTime now() const;

    TvzUniversalDataMod* FModule;
    TTillDb& FDb;
    TExchangeList& FIade;
    TExchangeList& FSatis;
};

} // namespace vz

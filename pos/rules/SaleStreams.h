#pragma once

#include "SaleTotals.h"
#include "backoffice/DocumentStreams.h"
#include "data/Records.h"

#include <QDateTime>

namespace vz {

// What a sale's document carries besides its lines and totals.
struct TSaleDocument
{
    int CariID = 0;
    QString BelgeNo; // as the module numbered it; quotes are dropped
    QString BelgeNotu;
    int SiraNo = 0;
    int Depo = 0;
    int PersonelID = 0;
    QDateTime Now; // the moment of recording; the document is dated on its day
};

// The document stream of a sale: the header from the totals, one line record per working-table line in
// table order. A wholly discounted sale (net total 0) carries its discount as 100 percent.
stream::FaturaStream BuildSaleStream(const TSaleLines& lines, const TTotals& totals, const TSaleDocument& doc);

// What a sale's collection carries besides the payment split.
struct TPaymentDocument
{
    int CariID = 0;
    QString BelgeNo; // quotes are dropped
    int PersonelID = 0;
    int Kasa = 0;
    QDateTime Now;
};

// The collection stream of a payment split: cash, the other payment and every card line in use, each a
// detail, and one card record per card line.
stream::CariGirisStream BuildPaymentStream(const TOdeme& O, const TPaymentDocument& doc);

} // namespace vz

#pragma once

#include "backoffice/DocumentStreams.h"

#include <QDateTime>
#include <QString>
#include <memory>

class TBaseTable;

namespace vz {

// What the till writes for money that moves outside a sale: the collection on a customer's account
// and the cash-box entry. Plain functions of their inputs, so the bytes can be checked without a window.

// An amount the cashier typed, with ',' or '.' as the decimal separator (at most one, no grouping):
// "12,50" and "12.50" are both 12.5. False when the text is not such a number.
bool TryReadAmount(const QString& text, long double& value);
// As TryReadAmount, but a text that is not a number counts as 0.
long double AmountOrZero(const QString& text);

// The inputs of a collection on account.
struct TOdemeAlGirdisi
{
    int CariID = -1;
    long double Nakit = 0;
    long double Visa = 0;
    QString Aciklama;
    QString BelgeNo; // quotes are removed here
    QString BankaKodu;
    int Personel = 1;
    int Kasa = 1;
    QDateTime Zaman; // now: the registration time; its date is the document's date
};

// The collection: a header, a cash detail when cash is above 0, a card detail and its card record
// when card is above 0. The caller writes nothing when cash + card is not above 0.
stream::CariGirisStream OdemeAlStream(const TOdemeAlGirdisi& g);

// The 160-byte cash-box record. The description keeps its first 64 UTF-16 units (a longer text is
// cut, not dropped), never half of a surrogate pair.
QByteArray KasaIslemRecord(const QDateTime& tarih, int kasa, int islem, const QString& aciklama, double tutar);

// The cash-box window's scratch table KASAISLEM (ID, KASA, ISLEM) in the dialect of the module's
// server code: Firebird for 2, SQL Server otherwise. Its CREATE text is rendered.
std::unique_ptr<TBaseTable> KasaIslemScratchTable(int serverType);
// What the window runs when it opens and when it closes. Firebird: the global temporary table made once
// with the database stays; the window empties only its own connection's rows. SQL Server: the
// connection's own "#KASAISLEM" is created, and dropped by its own name (the builder's drop by name
// would leave out the "#" and so leave the table behind).
QString KasaIslemOpenText(const TBaseTable& table);
QString KasaIslemCloseText(const TBaseTable& table);

} // namespace vz

#pragma once

#include <QString>
#include <QStringList>

namespace vz {

class TSale;
class TTillDb;

// What a held sale's header keeps besides its lines.
struct THoldHeader
{
    QString Aciklama; // the cashier's description
    QString FirmaAdi; // the till's customer line
    int CariID = 0;
    int SiraNo = 0;
    long double Tutari = 0; // total to pay
    long double Indirim = 0; // document discount amount
    long double Isk1 = 0;
    long double Isk2 = 0;
};

// Parks the open sale in TBLKVRTERVOBASLIK / TBLKVRTERVODETAY so the till can serve the next customer,
// and brings a parked sale back. Parked sales are shared by every till on the database.
class THoldRecall
{
public:
    THoldRecall(TSale& sale, TTillDb& db, bool firebird);

    // The line columns beyond the working table's basic ones that the hold keeps too, so a recalled
    // sale has its line discounts, model, colour and size.
    static QStringList ExtraLineColumns();
    // Finds out once per object whether TBLKVRTERVODETAY has the extra line columns. On Firebird they are
    // made with the database (the setup step, the structure check, a till's start on an older file) and
    // only looked for here; on SQL Server they are added where missing. Without them (or without the right
    // to add them) the hold parks the basic columns only.
    void EnsureLineColumns();
    bool KeepsLineDetails() const { return FExtras; }

    // Firebird: the header insert answering its own key; SQL Server: the whole batch, which hands the
    // new key from SCOPE_IDENTITY() to the lines' insert.
    static QString HeaderInsertSQL(const THoldHeader& h, bool firebird);
    static QString LinesInsertSQL(const QString& baslikID, bool firebird, bool extras = true);
    static QString SqlServerHoldBatch(const THoldHeader& h, bool extras = true);

    // Parks the working table's lines under a new header and answers its key (0 on SQL Server, whose
    // batch keeps it). Raises on any failure, with nothing parked; the open sale is left as it is.
    qint64 Hold(const THoldHeader& header);

    // Claims the held sale and moves its lines into the working table in one transaction, then takes
    // its customer and discounts. Answers false, with the open sale untouched, when the held sale is
    // gone or another till is claiming it at the same moment. Other errors propagate, the open sale
    // kept.
    bool Recall(qint64 id);

private:
    QString table() const;
    void checkLineColumns();

    TSale& FSale;
    TTillDb& FDb;
    bool FFirebird;
    bool FColumnsChecked = false;
    bool FExtras = true;
};

} // namespace vz

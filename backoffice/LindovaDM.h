#pragma once

#include "backoffice/StokToplamKontrol.h"
#include "backoffice/VeskoraDataMod.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

namespace vz {

// The back office of the small edition: the shop's whole back office is the embedded Firebird file
// VESKORA.FDB in the program folder, built by the setup wizard. Everything the own back office does is
// kept; what differs is the connection and the Firebird form of the SQL texts that would otherwise
// only run on SQL Server (no index hints, FIRST for TOP, "||" for "+", RDB$DATABASE for table-less
// selects, ISO date literals, no batch variables).
class TLindovaDM : public TvzVeskoraDataMod
{
    Q_OBJECT

public:
    void DataModuleCreate() override;
    void ReadSettings(IniFile& IniFile) override;
    void ConnectToDB() override;
    void AfterExtraTables() override;
    // One company and one period: nothing to choose.
    bool Login() override { return false; }
    // The number by which callers recognise the Firebird database.
    int serverType() override { return 2; }
    QString formatDateTimeStr(bool AddTime) override;

    // The connection lines ConnectToDB uses; empty when [DATABASE] DATABASE is empty.
    QStringList connectionLines() const;

    // ---- Numbers ------------------------------------------------------------------------------------

    // The next free card number of a document table, above its reservations.
    int ReserveKartNo(
        const QString& KeyField, const QString& ReserveTable, const QString& TableName, int ModulID) override;
    int siraNo() override;
    // The document tables' numbers, keys and barcodes read in full once: a closing then reads only the rows
    // added since.
    void ReadNumbers(const QString& barkodBaslama) override;
    QString generateFaturaBarkod(const QString& Baslama) override;
    QString YeniBelgeNo(int ModulID) override;
    // The newest document of a module with that amount: looked for from the one this module posted last.
    int SonBelgeKartNo(int modNo, double Tutar) override;

    // ---- New cards, deletion log, day end, card prices ----------------------------------------------

    void addNewCari(const TCariKart& C, bool minKartNo) override;
    void addNewStok(const TStokKart& C) override;
    void SaveDeleteLog(int Personel, int Tip, double Tutar) override;
    void saveGunSonu() override;
    void VEVIRUZEREruvaDezozoda(const QString& TName, int FG) override;

    // ---- Look-ups -----------------------------------------------------------------------------------

    QString CreateStoklarSQL(const QString& G) override;
    int FindBirimKartNo(const QString& Barkod, int& stokID, double& Miktar) override;
    QString FindCariSQL(const QVariant& K) override;
    QString FindTERVOStokSQL(int BirimKNo, int StokId, int DepoNo) override;
    QString FiyatGorSQL(int BirimID, int StokID, int DepoID) override;
    QString hizliMenuSQL() override;
    QString TERVOOzetSQL(const QDateTime& T1, const QDateTime& T2) override;
    QString SelectBankaSQL() override;
    QString SelectDepoSQL() override;
    QString SelectKasaSQL() override;
    QString selectBirimSQL() override;
    QString SelectCariSQL(const QString& EID, bool isNot) override;
    QString SelectPersonelSQL() override;
    QString SubeUserNamesSQL(const QString& SAdi) override;

    // Look-ups the till reaches whose own back-office text is SQL Server only (TOP, index hints,
    // a server function, "+" on texts, a select without a table): their Firebird form.
    QString FindTERVOMuadilStokSQL(const QString& B, int DepoNo) override;
    double stokBirimFiyat(int BirimID, int fiyatGrubu) override;
    int findCariID(const QString& FK) override;
    int FindCariKartWithFirmaKodu(const QString& FKodu) override;
    int FindCariKartWithTel(const QString& TelNo) override;
    QString kasaSubeAdiSQL(int ID) override;
    QString SelectPersonelPrimSQL() override;

    // File name of the Firebird client library ([DATABASE] CLIENTLIB).
    QString FClientLib;
    // The database file inside the program folder.
    QString FDBName;
    // The embedded database's administrator password ([DATABASE] PASSWORD, default in FirebirdAdmin.h).
    QString FAdminPassword;

protected:
    explicit TLindovaDM(QObject* owner);
    // Beside the database file: every program that posts into it takes this lock.
    QString PostingLockPath() const override;
    friend class TvzUniversalDataMod; // Create<T>()

private:
    // The number behind prefix `P` as a decimal, and the condition that keeps the rows of that series: digits
    // only behind the prefix, eighteen at most (still within the cast). YeniBelgeNo and YeniBelgeNoSQL
    // both count with these.
    struct TBelgeNoSeries
    {
        QString Number;
        QString Match;
    };
    static TBelgeNoSeries BelgeNoSeries(const QString& P);
    // The highest `value` over the rows of `table` that `where` keeps. The document tables grow all year,
    // so a table is read in full once and from then on only from the rows added since (by ID). The last
    // kRecentRows IDs are read again every time: another program's rows may commit after higher IDs, and
    // a closing that was rolled back leaves no trace there. `era` starts the reading anew when it changes
    // (a filter on today's date).
    QVariant growingMax(const QString& table, const QString& value, const QString& where, const QString& era = {});
    struct TGrowingMax
    {
        bool Read = false;
        qint64 SettledID = 0; // rows up to this ID are in Settled
        QVariant Settled;
        QString Era;
    };
    QHash<QString, TGrowingMax> FGrowingMax;
    // The card number of the document this module posted last, per header table.
    QHash<QString, int> FLastKartNo;
    // Whether the connected database has the totals procedures; unknown until the first posting asks.
    std::optional<bool> FToplamProsedurleri;
    std::unique_ptr<TStokToplamKontrol> FStokKontrol;
    // Generators of the database, read once per process (the setup step and the structure check make them).
    std::optional<QSet<QString>> FKeyGenerators;

public:
    // The check of the stored totals of the items this module's postings added to; started by the first.
    TStokToplamKontrol& StokKontrol();

    // ==== Postings in their Firebird forms (LindovaPosting.cpp) ======================================

    // A document, a collection and a cash-box entry in their Firebird forms: literals instead of batch
    // variables, every statement ended by ";", each posting run as one transaction.
    void ReadFatura(TFaturaTip tip, QIODevice& S) override;
    void ReadCariIslem(int tip, QIODevice& S) override;
    void ReadKasaIslem(QIODevice& S) override;
    // The duplicate test of the postings in Firebird's form: ISO moments, no batch variables.
    bool checkVZDataExist(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
        const QString& BelgeNo, bool useSQLServer, const QString& uDateFormat, bool checkFromVZData) override;
    bool checkVZBelgeExist(
        int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo) override;
    void saveVZData(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, int FIstiyor,
        bool useSQLServer, const QString& uDateFormat) override;

    // The stored totals of the items `StokIDs` and of the customer `CariID` (GIREN/CIKAN of TBLSTOKLAR,
    // BAKIYE/TLBAKIYE of TBLCARI) by the same expressions as the whole recompute, limited to those rows:
    // through the database's totals procedures when `procedures`, else as the statements themselves.
    static QStringList BelgeToplamSQL(const QList<qint32>& StokIDs, qint32 CariID, bool procedures = false);
    // The items' part of it and the customer's.
    static QStringList StokToplamSQL(const QList<qint32>& StokIDs, bool procedures);
    static QString CariToplamSQL(qint32 CariID, bool procedures);
    // What the rows of document `KartNo` of `kind` add to the stored totals of its items, by the stock
    // movement view's own expressions: exactly the whole recompute's values when the stored totals were
    // right before it. Empty for a kind the view does not hold (orders). `alsoSet` ("COLUMN = value") is
    // set on the same rows by the same statement.
    static QStringList BelgeStokEkleSQL(
        const TFaturaKind& kind, int KartNo, const QList<qint32>& StokIDs, const QString& alsoSet = {});
    // A collection's balance of `CariID`, likewise.
    static QString CariBakiyeSQL(qint32 CariID, bool procedures = false);
    // Whether the database has the totals procedures; asked once per connection.
    bool ToplamProsedurleriVar();
    // The totals of every item and every customer recomputed in one transaction: the long operation a
    // day end or the master-data update may run; a posting recomputes only its own document's rows.
    void StokCariToplamHesapla();

protected:
    // The Firebird forms of the parent's two number queries. YeniBelgeNo here asks the prefix query and
    // counts the documents itself (growingMax); the number query gives the same numbers in one statement.
    QString YeniBelgeNoPrefixSQL(int ModulID) override;
    QString YeniBelgeNoSQL(const QString& Table, const QString& P, int ModulID) override;
    // 'yyyy-mm-dd' and 'yyyy-mm-dd hh:nn:ss'.
    QString SQLDateLiteral(bool WithTime, const QDateTime& D) const override;
    // EXTRACT(Hour FROM x) where SQL Server writes DATEPART.
    QString hourSQL(const QString& column) override;
    // The next free card-payment portfolio number after the highest one stored.
    qint64 NextVisaPortfoyNo();
    // Saves a posting's batch under SQL/RUN (with `saveAgain` a second time, over the same file) and runs
    // it as one transaction, or hands it to OnExecuteSQL with the release of `R` as its last statement;
    // run here, `R` is released after it.
    void RunFirebirdPosting(const QStringList& batch, int PersonelID, const TReservation& R, bool saveAgain = false);
    // Moves the generator of each table `script` inserts into past the highest key that table holds, so
    // that no key is handed out a second time. Answers the tables whose generator had fallen behind.
    QStringList SettleKeys(const QStringList& script);

    // ==== End of postings ============================================================================
};

// The parent's text with its index hints left out: Firebird knows no WITH(INDEX=...).
QString withoutIndexHints(const QString& sql);

} // namespace vz

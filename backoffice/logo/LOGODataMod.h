#pragma once

#include "backoffice/VeskoraDataMod.h" // TSqlRows, TVeskoraSqlPort: the shared connection port
#include "backoffice/logo/LOGORowLayout.h"
#include "data/UniversalDataMod.h"

#include <QStringList>
#include <memory>

namespace vz {

namespace stream {
struct TFaturaBaslik;
struct TFaturaHareket;
} // namespace stream

// The back-office data module of shops whose back office is the LOGO ERP on SQL Server. It reads
// the ERP's cards for the till's look-ups and writes documents straight into the ERP's period
// tables as rows the ERP itself would write. Tables are named LG_<firm>_<table> (cards) and
// LG_<firm>_<period>_<table> (documents); firm and period are found by name at connection.
class TvzLOGODataMod : public TvzUniversalDataMod
{
    Q_OBJECT

public:
    ~TvzLOGODataMod() override;

    // ---- Connection, firm and period (LOGODataMod.cpp) ----------------------------------------------

    void ReadSettings(IniFile& IniFile) override;
    void ConnectToDB() override;
    QString GetTablePrefix(bool addDonem, bool addFirmaPrefix) override;
    void setFirmaDonem(const QVariant& firma, const QVariant& donem) override;
    QString firmaNameSQL() override;
    QString firmaNamesSQL() override;
    QString donemNamesSQL() override;
    QString getFirmaName(const QVariant& ID) override;
    int GunSOnuToModul(int G) override;
    QString YeniSatisBelgeNo() override;
    QString YeniAlisBelgeNo() override;
    QString YeniSatisIadeBelgeNo() override;
    QString YeniCariGirisBelgeNo() override;
    int SonBelgeKartNo(int modNo, double Tutar) override;

    // The operations the catalogue leaves abstract for this module keep the base's abstract error.

    // ---- Look-ups (LOGOLookups.cpp) -----------------------------------------------------------------

    QString SelectCariSQL(const QString& EID, bool isNot) override;
    QString ReadCariSQL(const QString& EID) override;
    QString ReadStokSQL(const QString& EID) override;
    QString SelectPersonelSQL() override;
    QString SelectDepoSQL() override;
    QString SelectKasaSQL() override;
    QString SelectStokSQL(int DepoID) override;
    QString SelectBankaSQL() override;
    QString FindCariSQL(const QVariant& K) override;
    QString CreateStokListSQL() override;
    QString CreateStokAltGrupSQL(const QString& G) override;
    QString CreateStoklarSQL(const QString& G) override;
    int FindBirimKartNo(const QString& Barkod, int& stokID, double& Miktar) override;
    QString FindTERVOStokSQL(int BirimKNo, int StokId, int DepoNo) override;
    QString BankaKodu(int ID) override;
    QString UserNamesSQL() override;
    QString SubeUserNamesSQL(const QString& SAdi) override;
    QString FiyatGorSQL(int BirimID, int StokID, int DepoID) override;
    QString selectBirimSQL() override;
    QString hizliMenuSQL() override;
    QString miniStokSQL(int FCariID, bool FUseVZStokFiyat) override;
    QString tumBirimSQL() override;
    QString stokDataSQL(int stokID) override;
    int findCariID(const QString& FK) override;
    void findStokBirimID(const QString& F, const QString& OB, int& S, int& B) override;
    QVariant FindPersonelID(const QString& PK) override;
    QVariant FindDepoID(const QString& PK) override;
    QVariant FindStokID(const QString& PK) override;
    QVariant FindBirimID(const QString& SID, const QString& PK) override;
    QString faturaBaslikSQL(TFaturaTip tip, const QVariant& firma, const QVariant& donem) override;
    QString faturaDetaySQL(TFaturaTip tip, const QVariant& firma, const QVariant& donem) override;
    QString hesapPlaniSQL() override;
    QString ziyaretSQL() override;
    QString GPSDataSQL() override;
    QString LOGDataSQL() override;
    QString talepBaslikSQL() override;
    QString talepDetaySQL() override;

    // ---- Invoices and dispatch notes (LOGOInvoices.cpp) ---------------------------------------------

    void ReadFatura(TFaturaTip tip, QIODevice& S) override;
    bool checkVZBelgeExist(
        int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo) override;
    bool checkVZDataExist(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
        const QString& BelgeNo, bool useSQLServer, const QString& uDateFormat, bool checkFromVZData) override;

    // ---- Collections, depot transfers, orders, e-invoice log, exchange streams ----------------------
    // (the second LOGO work package adds its overrides here, in its own .cpp files)

protected:
    // Orders, which ReadFatura hands on (ftAlinanSiparis, ftVerilenSiparis).
    virtual void ReadSiparis(TFaturaTip tip, QIODevice& S);

public:
    // Collections and depot transfers (LOGOCollections.cpp).
    void ReadCariIslem(int tip, QIODevice& S) override;
    void ReadDepoHareket(TDepoHareketTip tip, QIODevice& S) override;
    // What a trail file keeps of a card number: the first six and the last four digits.
    static QString MaskCardNo(const QString& cardNo);

    // Orders and the e-invoice log (LOGOOrders.cpp, which also holds the body of ReadSiparis above).
    void ReadEFatura(TFaturaTip tip, QIODevice& S, const QString& ETTN) override;
    bool EFaturaExists(int modul, int cariID, const QString& BNo) override;
    // The e-invoice log's module id of a document kind (0 for kinds without one).
    static int EFaturaModulID(TFaturaTip tip);
    // An order line's VAT base: quantity times price less each discount, taken on what the earlier left.
    static double SiparisSatirMatrah(const stream::TFaturaHareket& line);
    static QString SiparisDeclarations();

    // Exchange streams and other offered operations (LOGOExchange.cpp).
    void StartSend(QIODevice& S) override;
    void ReadSayim(const QString& Adi, QIODevice& S) override;
    void talepToDepoHareket(int ID) override;
    void checkBarkod(const QString& Barkod, const QString& BirimAdi, const QString& StokKodu, const QString& Cinsi,
        double Carpan, bool AnaBirim) override;
    void createBekleyenSiparis(QIODevice& O) override;
    void readSevkiyat(QIODevice& O) override;
    QString checkEFaturaEmptySQL(const QString& MN, const QString& DN) override;
    void updateTahsilatCari(const QString& TName) override;
    void updateEFatura(bool isSatis, const QString& TN, const QString& DN, const QString& FNC, const QString& FN0,
        const QString& FN1, const QString& FN8, const QString& FN10, const QString& FN18, const QString& FN20,
        const QString& FTNC, const QString& FTN1, const QString& FTN8, const QString& FTN10, const QString& FTN18,
        const QString& FTN20) override;
    void saveStok(const QString& TN) override;
    QString StartSendSQL();
    QString BekleyenSiparisSQL();

    // Master-data and statement streams for terminals (LOGOStreams.cpp).
    void CreateStokStream(QIODevice& S, const QString& uS) override;
    void CreateBirimStream(QIODevice& S, const QString& uS) override;
    void CreateCariStream(QIODevice& S, const QString& uS) override;
    void CreateDepoStream(QIODevice& S) override;
    void CreatePersonelStream(QIODevice& S) override;
    void CreateBankalarStream(QIODevice& S) override;
    void CreateKasalarStream(QIODevice& S) override;
    void CreateEkstreStream(int CariID, QIODevice& S) override;
    void CreateFaturaDetayStream(int T, int IslemNo, QIODevice& S) override;
    void CreateEnvanterStream(QIODevice& S) override;
    void createSatisRaporu(const QDateTime& T1, const QDateTime& T2, int DepoID, int PersonelID, QIODevice& S) override;
    void createTalepFatura(int DepoID, int PersonelID, QIODevice& S) override;
    // The statement's name and kind of an account line's code (module × 100 + transaction code); false
    // for a code without one.
    static bool EkstreIslem(int code, QString& name, int& kind);
    // A name sent by a terminal, made fit to be part of a file name inside its folder.
    static QString SafeFileName(const QString& name);

protected:
    void RunCollectionBatch(const QStringList& batch, const QStringList& trail, int PersonelID, const QString& suffix);
    QString TransferRow(const logo::TRowLayout& layout, const QString& table, const logo::TRowValues& values) const;
    // Imported e-invoice headers of `table` (a checked name) matched to the ERP's customers.
    void MatchEFaturaCari(const QString& table);
    // One record per row of `sql` into `S`: each field from the column of its name when the row has one,
    // 0 or empty otherwise; then `fill`, when given. The stream is set back to its start with `rewind`.
    void WriteStreamRows(QIODevice& S, const QString& sql, const stream::RecordDef& def, bool rewind,
        const std::function<void(const stream::TColumnSource&, stream::TRecord&)>& fill = nullptr);
    // The period table or, when the ERP keeps its totals as views (FLogoGO2 off), the view LV_<f>_<p>_<table>.
    QString PeriodTotals(const QString& table) const;

public:
    // ---- End of the second LOGO work package's section ----------------------------------------------

    // ---- Shared helpers -----------------------------------------------------------------------------

    // Rows of `sql` and the first value of the first row (`def` when none or NULL), through the port.
    TSqlRows OpenRows(const QString& sql);
    QVariant FirstValue(const QString& sql, const QVariant& def);
    // Puts another port in place of the connection's own (tests; the module owns it).
    void setSqlPort(std::unique_ptr<TVeskoraSqlPort> port);

    bool FAutoBelgeNo = false;
    bool FLogoGO2 = false;
    // The document postings wait this long before they return (milliseconds).
    int FPostingPauseMs = 500;

protected:
    explicit TvzLOGODataMod(QObject* owner);
    friend class TvzUniversalDataMod; // Create<T>()

    // ---- Table names ----

    // LG_<f>_<table>: a card table shared by the firm's periods.
    QString FirmTable(const QString& table) const;
    // LG_<f>_<p>_<table>: a document table of the period.
    QString PeriodTable(const QString& table) const;

    // ---- Literals (always '.' as decimal point, no grouping, whatever the process-wide format) ----

    // Header amounts and VAT: "#,#0.##0", three decimals.
    static QString Amount(double value);
    // Line quantities and prices: "#,#0.######0", seven decimals.
    static QString Quantity(double value);
    // 'dd.mm.yyyy' or 'dd.mm.yyyy hh:nn:ss', quoted.
    static QString DateLiteral(bool withTime, const QDateTime& value);

    // ---- Pieces of a batch ----

    // "Set @LR = ISNULL((SELECT MAX(LOGICALREF) FROM <table>), 0) + 1": the next key of a table.
    static QString NextRefSQL(const QString& table);
    // The server-computed time variables (@Saat, @Dakika, @Saniye and the ERP's packed @Time).
    static QStringList TimeAssignments();
    // The next document number against `table` (FICHENO): the stream's own number unless FAutoBelgeNo,
    // else the template's two-letter prefix, as many zeros as the template's length less the serial's, and
    // the next serial (VZ0000000001 from the empty template VZ00000000).
    // Writes a generated number back into `BelgeNo`.
    QString NumberDocument(QString& BelgeNo, const QString& table);
    // The INSERT of a row kind into `table` for the module's layout (FLogoGO2 writes the compact one).
    QString InsertRow(const logo::TRowLayout& layout, const QString& table, const logo::TRowValues& values = {}) const;

    // ---- Running a posting ----

    // Saves the batch as <personel><suffix> under SQL/RUN, then hands it to OnExecuteSQL when assigned
    // or runs it as one server-side transaction. A failure of saving or running is kept as a failed
    // trail under SQL/HATA (time and message on top) and raised to the caller.
    void RunPostingBatch(const QStringList& batch, int PersonelID, const QString& suffix);
    // The failed trail of a batch (SQL/HATA/<day>/<personel>_<hhnnss><suffix>).
    void SaveFailedPosting(const QStringList& batch, const QString& message, int PersonelID, const QString& suffix);
    // The duplicate test of a posting when FCheckBelge is on: records the document's mobile event when
    // it is new, then asks the ERP. Always false with FCheckBelge off.
    bool IsDuplicatePosting(
        int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo, int Istiyor);

private:
    std::unique_ptr<TVeskoraSqlPort> FSqlPort;
};

} // namespace vz

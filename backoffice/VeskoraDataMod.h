#pragma once

#include "data/UniversalDataMod.h"

#include <QDateTime>

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace vz {

namespace stream {
struct TFaturaBaslik;
struct TFaturaHareket;
struct RecordDef;
class TRecord;
class TColumnSource;
} // namespace stream

// The start of all time of the day reports: 1 January 1900, when no day end has been taken.
QDateTime NoDayEnd();

// The condition of the day reports on a date-time column: after T1, up to and including T2, both
// written with `dateTimeFormat` (the module's formatDateTimeStr(true)) as quoted literals. The X/Z
// window's lists and the module's summary use the same one, so they count the same documents.
QString ReportRangeSQL(const QString& dateTimeFormat, const QString& column, const QDateTime& T1, const QDateTime& T2);

// Rows of a statement in the server's column order.
struct TSqlRows
{
    QStringList Columns;
    QList<QVariantList> Rows;

    bool isEmpty() const { return Rows.isEmpty(); }
    int size() const { return Rows.size(); }
    // The value of a column of a row by name (letter case ignored); invalid when there is none.
    QVariant value(int row, const QString& column) const;
};

// What the own back office needs of its connection: define and open it, close it, and read
// the rows of a statement on the module's shared query. The module's own port works on
// `conn`; a test puts one in its place that records statements and answers canned rows.
class TVeskoraSqlPort
{
public:
    virtual ~TVeskoraSqlPort() = default;
    // Closes the connection, replaces its definition by `params` (automatic commit) and opens it.
    virtual void open(const QStringList& params) = 0;
    // Closes the connection and clears its definition.
    virtual void close() = 0;
    // Every row of `sql`, column names as the server answers them.
    virtual TSqlRows rows(const QString& sql) = 0;
};

// One record per row of `rows` into `S`, filled from the columns of the same name unless `fill` says
// otherwise (the shared writer of the back offices' master-data and statement streams).
void WriteRowRecords(QIODevice& S, const TSqlRows& rows, const stream::RecordDef& def,
    const std::function<void(const stream::TColumnSource&, stream::TRecord&)>& fill = nullptr);

// The port over a module's own connection and its shared query (`tempQ`), under the connection lock.
std::unique_ptr<TVeskoraSqlPort> MakeConnectionPort(TvzUniversalDataMod& module);

// The back-office data module of the suite's own back office on SQL Server: a management
// database lists companies and periods; the module connects there, finds the database of the
// configured company and period and reconnects to it. The small edition's module derives from it.
class TvzVeskoraDataMod : public TvzUniversalDataMod
{
    Q_OBJECT

public:
    ~TvzVeskoraDataMod() override;

    void DataModuleCreate() override;
    void ReadSettings(IniFile& IniFile) override;
    void ConnectToDB() override;
    bool Login() override;

    bool HaveLogin() override { return true; }
    bool HaveKasaIslem() override { return true; }
    bool haveNewCari() override { return true; }
    bool haveNewStok() override { return true; }
    bool HaveSube() override { return true; }

    QString firmaNameSQL() override;
    QString donemNameSQL(int ID) override;
    QString firmaDBName(int firmaID, int donemID) override;

    // ---- Pick lists with a fixed text ---------------------------------------------------------------

    QString SelectBankaSQL() override;
    QString SelectDepoSQL() override;
    QString SelectKasaSQL() override;
    QString SelectPersonelSQL() override;
    QString SelectPersonelPrimSQL() override;
    QString TERVOBankaSQL() override;
    QString TERVOKasaSQL() override;
    QString TERVOPersonelSQL() override;
    QString KasaIslemlerSQL() override;
    QString kasaAdiSQL(int ID) override;
    QString kasaSubeAdiSQL(int ID) override;
    QString subeSQL() override;
    QString selectBirimSQL() override;
    QString SelectStokSQL(int DepoID) override;
    QString SelectDistinctStokSQL() override;
    QString ReadStokSQL(const QString& EID) override;
    QString ReadCariSQL(const QString& EID) override;
    QString YeniCariKartSQL() override;

    // ---- Users and branches -------------------------------------------------------------------------

    QString UserNamesSQL() override;
    QString SubeUserNamesSQL(const QString& SAdi) override;
    QString SubePersonelAyarSQL(int P, int S) override;
    QString SelectSubeSQL(int ID) override;
    QString SelectSubePersonelSQL() override;
    QString SelectSubePersonelYetkiSQL(int pID) override;
    QString SelectSubeSendPersonelSQL() override;
    QString SelectSubeSendBankaSQL() override;
    QString SelectSubeSendKasaSQL() override;
    QString SelectSubeStokSQL() override;
    QString SelectSubeBirimSQL() override;
    QString SelectSubeCariSQL() override;
    QString SelectSubeMuadilKodSQL() override;

    // ---- Look-ups that run their query --------------------------------------------------------------

    QString BankaKodu(int ID) override;
    QString BankaAdi(int ID) override;
    int FindStokKartNo(int BirimID) override;
    QVariant FindBirimID(const QString& SID, const QString& PK) override;
    bool isMuadilBarkod(const QString& B) override;
    int findCariID(const QString& FK) override;
    int FindCariKartWithFirmaKodu(const QString& FKodu) override;
    int FindCariKartWithTel(const QString& TelNo) override;
    double stokBirimFiyat(int BirimID, int fiyatGrubu) override;
    void readCariData(int KN, TCariKart& K) override;
    void readSubeData(int ID, int& PersonelID, int& DepoID, int& KasaID) override;
    int FindBirimKartNo(const QString& Barkod, int& stokID, double& Miktar) override;
    void FindCariIskonto(int KNo, double& Isk1, double& Isk2) override;

    // ---- Item, customer and till look-ups with variable texts ---------------------------------------

    QString CreateStokListSQL() override;
    QString CreateStokAltGrupSQL(const QString& G) override;
    QString CreateStoklarSQL(const QString& G) override;
    QString hizliMenuSQL() override;
    QString FindTERVOStokSQL(int BirimKNo, int StokId, int DepoNo) override;
    QString FindTERVOMuadilStokSQL(const QString& B, int DepoNo) override;
    QString FiyatGorSQL(int BirimID, int StokID, int DepoID) override;
    QString SelectCariSQL(const QString& EID, bool isNot) override;
    QString FindCariSQL(const QVariant& K) override;

    // ---- New cards, prices and the deletion log written from the till (VeskoraCards.cpp) --------------

    void addNewStok(const TStokKart& C) override;
    void addNewCari(const TCariKart& C, bool minKartNo) override;
    bool changeBirimFiyat(int BirimID, double Fiyat) override;
    void VEVIRUZEREruvaDezozoda(const QString& TName, int FG) override;
    void SaveDeleteLog(int Personel, int Tip, double Tutar) override;

    // ---- E-invoice import, sending and renumbering (VeskoraEFatura.cpp) --------------------------------

    QString checkEFaturaEmptySQL(const QString& MN, const QString& DN) override;
    void updateEFatura(bool isSatis, const QString& TN, const QString& DN, const QString& FNC, const QString& FN0,
        const QString& FN1, const QString& FN8, const QString& FN10, const QString& FN18, const QString& FN20,
        const QString& FTNC, const QString& FTN1, const QString& FTN8, const QString& FTN10, const QString& FTN18,
        const QString& FTN20) override;
    void updateEfaturaField(db::Query& DS) override;
    QString EFatCariListQ() override;
    void updateCariVergiDairesi(const QVariant& ID, const QString& VD, const QString& VN) override;
    void appendCari(const QString& VN) override;
    void saveStok(const QString& TN) override;
    bool EFaturaExists(int modul, int cariID, const QString& BNo) override;
    void ReadEFatura(TFaturaTip tip, QIODevice& S, const QString& ETTN) override;
    QString EFaturaListSQL(const QDateTime& T1, const QDateTime& T2) override;
    void createEFAtSQLS(const QString& Tip, const QVariant& KNo, db::Query& saticiQ, db::Query& cariQ,
        db::Query& baslikQ, db::Query& detayQ, db::Query& KDVQ) override;
    void saveEFaturaOID(const QString& Tip, const QString& guid, const QString& oid, db::Query& Q) override;
    void reNumberFatura(
        const QDateTime& T1, const QDateTime& T2, const QString& EFBaslik, const QString& EABaslik) override;

    // ---- Store campaigns, vouchers and points (VeskoraCampaigns.cpp) ----------------------------------

    QString uygulamaQuery(int Sube) override;
    QString saveuygulama(
        int Tip, int CariID, int Adet, const QString& BArkod, double FTutar, const QDateTime& FSonKullanma) override;
    void saveuygulamaLink(int Sube, int Personel, int CariID, double KampanyaIndirim, int PuanAdet, double PuanTutar,
        int IndirimCekiAdet, double IndirimCekiTutar, int HediyeCekiAdet) override;
    QString uygulamaKalanSQL(int cariID, int Tip, const QString& W, bool isToplam, double ExtraToplam) override;
    double uygulamaTutar(const QString& W) override;
    QString readUygulamaID(int T, const QString& W) override;
    void uygulmaKullan(const QString& W) override;
    void uygulmaPuanKullan(int CariID, double PuanTutari, int PuanAdet) override;
    void uygulamaKalanPuan(int cariID, int& puanToplam, double& TutarToplam) override;

    // ---- Terminal exchange (VeskoraTerminal.cpp) -----------------------------------------------------
    void StartSend(QIODevice& S) override;
    void CreateStokStream(QIODevice& S, const QString& uS) override;
    void CreateBirimStream(QIODevice& S, const QString& uS) override;
    void CreateCariStream(QIODevice& S, const QString& uS) override;
    void CreateDepoStream(QIODevice& S) override;
    void CreatePersonelStream(QIODevice& S) override;
    void CreateBayrakKodStream(QIODevice& S) override;
    void CreateBankalarStream(QIODevice& S) override;
    void CreateCariSubelerStream(QIODevice& S) override;
    void CreateKasalarStream(QIODevice& S) override;
    void CreateStokHareketTanimStream(QIODevice& S) override;
    void CreateMuadilKodStream(QIODevice& S) override;
    void CreateRenkStream(QIODevice& S) override;
    void CreateDesenStream(QIODevice& S) override;
    void CreateDovizStream(QIODevice& S) override;
    void CreatePictureStream(QIODevice& S, const QString& uS) override;
    void CreateEnvanterStream(QIODevice& S) override;
    void BorcVadesiStream(QIODevice& S) override;
    void CreateEkstreStream(int CariID, QIODevice& S) override;
    void CreateDetayEkstreStream(int CariID, QIODevice& S) override;
    void CreateFaturaDetayStream(int T, int IslemNo, QIODevice& S) override;
    void createVadesiGecenFaturaStream(int C, QIODevice& M) override;
    void createStokSatisFiyatlariStream(int CariID, int BirimID, QIODevice& S) override;
    void ReadYeniCari(QIODevice& S, QIODevice& OStream) override;
    void ReadYeniStok(QIODevice& S, QIODevice& OStream) override;
    void ReadYeniStokLocal(QIODevice& S, qint64& StokNo, qint64& BirimNo) override;
    void stokFiyatDegistir(int StokID, int BirimID, QIODevice& OStream) override;
    void talepToDepoHareket(int ID) override;
    void createTalepFatura(int DepoID, int PersonelID, QIODevice& S) override;
    void createSatisRaporu(const QDateTime& T1, const QDateTime& T2, int DepoID, int PersonelID, QIODevice& S) override;
    QString CreateAracYuklemeListSQL() override;
    QString talepBaslikSQL() override;
    QString talepDetaySQL() override;
    QString GPSDataSQL() override;
    QString ziyaretSQL() override;
    QString LOGDataSQL() override;
    QString listFaturaBaslikSQL(const QDateTime& T) override;
    QString listFaturaDetaySQL(int ID, int kodID) override;
    void addKoliListSQL(QStringList& FSQL, int KN) override;
    // The staff rows of CreatePersonelStream with their prefixes and last document numbers; `firebird`
    // gives the small edition's form of the same query.
    static QString PersonelStreamSQL(bool firebird = false);

    // ---- Numbering, reservations and postings (VeskoraPosting.cpp) ------------------------------------

    // The next document number of a module, with its prefix, in single quotes ('B0000124').
    virtual QString YeniBelgeNo(int ModulID);
    // One more than the highest key of `TableName` and of the module's reservations; reserves nothing.
    virtual int ReserveKartNo(
        const QString& KeyField, const QString& ReserveTable, const QString& TableName, int ModulID);
    void SaveReservation(
        const QString& KeyField, const QString& ModulField, const QString& ReserveTable, int Number, int ModulID);
    void ReleaseReservation(
        const QString& KeyField, const QString& ModulField, const QString& ReserveTable, int Number, int ModulID);

    QString YeniSatisBelgeNo() override;
    QString YeniAlisBelgeNo() override;
    QString YeniSatisIadeBelgeNo() override;
    QString YeniCariGirisBelgeNo() override;
    int SonBelgeKartNo(int modNo, double Tutar) override;
    int siraNo() override;
    QString generateFaturaBarkod(const QString& Baslama) override;
    void setFaturaBarkod(int K, const QString& B) override;

    bool checkVZDataExist(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
        const QString& BelgeNo, bool useSQLServer, const QString& uDateFormat, bool checkFromVZData) override;
    bool checkVZBelgeExist(
        int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo) override;

    void ReadFatura(TFaturaTip tip, QIODevice& S) override;
    void ReadCariIslem(int tip, QIODevice& S) override;
    void ReadKasaIslem(QIODevice& S) override;
    void ReadDepoHareket(TDepoHareketTip tip, QIODevice& S) override;
    void ReadGelenHavale(QIODevice& S) override;

    // ---- Day end, X/Z report and the till's summary texts (VeskoraDayEnd.cpp) ----------------------------

    QDateTime XDate() override;
    QDateTime prevZDate(int I) override;
    void XZRaporuSQL(QString& SatQ, QString& TahsilQ, QString& HarcamaQ, QString& cok10Q, QString& Az10Q,
        QString& islemYokQ, QString& FaturaIptalQ) override;
    QString TERVOOzetSQL(const QDateTime& T1, const QDateTime& T2) override;
    QString TERVOSatisChartSQL(const QDateTime& T1, const QDateTime& T2) override;
    QString TERVOTahsilatChartSQL(const QDateTime& T1, const QDateTime& T2) override;

    // Rows of `sql` through the module's port (the shared query of the connection).
    TSqlRows OpenRows(const QString& sql);
    // The first column of the first row, or `def` when there is none or it is NULL.
    QVariant FirstValue(const QString& sql, const QVariant& def);

    // Puts another port in place of the connection's own (tests; the module owns it).
    void setSqlPort(std::unique_ptr<TVeskoraSqlPort> port);

    // The company-change dialog that Login shows; answers false when cancelled, else the chosen
    // database (empty when none). Unset, Login answers false at once (the update program).
    using TLoginDialog = std::function<bool(TvzUniversalDataMod* DM, QString& DatabaseName)>;
    TLoginDialog FLoginDialog;

    // The server text of every connection after ConnectToDB (server and port).
    QString ServerText() const { return FServerText; }

    bool FConnectDirect = false;

protected:
    // The batch of a new item with its one unit; the keys are the batch variables @SK and @BK.
    QStringList NewStokBatch(const TStokKart& C, bool fromTerminal) const;
    // One record per row of `sql` into `S` (filled from the columns of the same name unless `fill`
    // says otherwise), the stream set back to its start after it with `rewind`.
    void WriteRecordRows(QIODevice& S, const QString& sql, const stream::RecordDef& def, bool rewind,
        const std::function<void(const stream::TColumnSource&, stream::TRecord&)>& fill = nullptr);
    // Quantities sold per item unit by a depot and staff member on the days `dateCondition` keeps.
    static QString SatisMiktarSQL(const QString& dateCondition, int DepoID, int PersonelID);
    // "+" on SQL Server, "||" elsewhere.
    QString concatOperator() const;
    // The condition that keeps `column` after T1 and up to T2, in the module's date-time format.
    QString reportRangeSQL(const QString& column, const QDateTime& T1, const QDateTime& T2);
    // The hour of a date-time column.
    virtual QString hourSQL(const QString& column);
    // Sums of TUTARI of a header table per hour of KAYITTARIHI within the range.
    QString hourlySQL(const QString& table, const QDateTime& T1, const QDateTime& T2);

    // The INSERT of a new customer card made at the till; `now` is the dialect's current moment.
    QString NewCariSQL(const TCariKart& C, bool minKartNo, const QString& now) const;
    explicit TvzVeskoraDataMod(QObject* owner);
    friend class TvzUniversalDataMod; // Create<T>()

    QStringList connectionParams(const QString& database) const;
    // "<management database>.dbo." when [DATABASE] DATABASE is set, so company and period lists
    // come from the management database while the module works on a company database.
    QString managementPrefix() const;
    // Price group brought into 1..4.
    static int clampFiyatGrubu(int group);

    QString FDirectDBName;
    QString FServerText;

    // ---- Pieces of the postings, shared with the small edition's forms --------------------------------

    // How a document kind is posted: its tables, module id and the extras of its rows.
    struct TFaturaKind
    {
        QString Infix; // TBL<Infix>BASLIK, TBL<Infix>HAREKET
        int ModulID = 0;
        bool Alis = false; // given-order reference, cost and purchase-price updates
        bool Satis = false; // received-order reference, last-sale date and customer reservation updates
        bool Irsaliye = false; // FATURALASTI column
        bool Sube = false; // SUBEID column
        bool HasSiparis() const { return Alis || Satis; }
    };
    // Raises vz::Error for a kind that has no tables here.
    static TFaturaKind FaturaKind(TFaturaTip tip);
    // The card number reserved for one posting while its batch is built and run.
    struct TReservation
    {
        int KartNo = 0;
        int ModulID = 0;
        bool Unseen = false; // taken without a row (see Reserve)
    };
    TReservation Reserve(const QString& TableName, int ModulID);
    void Release(const TReservation& R);
    static QString ReleaseReservationSQL(const TReservation& R);

    // The number query of YeniBelgeNo for prefix `P` (the prefix query is YeniBelgeNoPrefixSQL).
    virtual QString YeniBelgeNoPrefixSQL(int ModulID);
    virtual QString YeniBelgeNoSQL(const QString& Table, const QString& P, int ModulID);
    static QString FormatBelgeNo(const QString& P, qint64 N);
    static QString BelgeTable(int ModulID); // header table of a numbered module, empty when none

    // The bonus expression of a line or collection row: "0" or the staff member's bonus rate.
    static QString PersonelPrimSQL(int PersonelID);
    // The staff member's price group, kept within 1..4.
    int PersonelFiyatGrubu(int PersonelID);
    // Brings a line to its item's main unit, keeping the line's amount (FBirimDonustur).
    void ConvertToAnaBirim(stream::TFaturaHareket& line);
    // The pending-order reference of a line; 0 when none matches.
    int SiparisReferans(const TFaturaKind& kind, int CariID, const stream::TFaturaHareket& line);
    // A date or date-time literal of the batches ('dd.mm.yyyy', 'dd.mm.yyyy hh:nn:ss'); the small edition
    // writes its own form.
    virtual QString SQLDateLiteral(bool WithTime, const QDateTime& D) const;
    // The bonus expression of a document's lines by kind and FPrimType.
    QString FaturaPrimSQL(TFaturaTip tip, int PersonelID) const;
    // A line as it is posted: converted to the main unit when asked, excise values below 0.00001 as 0.
    void PrepareFaturaSatir(stream::TFaturaHareket& line);
    static QStringList FaturaBaslikColumns(const TFaturaKind& kind);
    static QStringList FaturaHareketColumns(const TFaturaKind& kind);
    // The value lines of the header row; `BelgeNo` and `KartNo` are the batch variables or literals.
    QStringList FaturaBaslikValues(
        const TFaturaKind& kind, const stream::TFaturaBaslik& h, const QString& BelgeNo, const QString& KartNo) const;
    // The value lines of line `i` behind its "SELECT"; `Maliyet` is the cost sub-select.
    QStringList FaturaHareketValues(const TFaturaKind& kind, const stream::TFaturaBaslik& h,
        const stream::TFaturaHareket& line, int i, const QString& KartNo, const QString& Maliyet, const QString& Prim,
        int SiparisID) const;
    // The statements that follow a line: cost and purchase price, or last-sale date and (with
    // `ReserveUpdate`) the customer's reservation.
    QStringList FaturaSatirFollowUps(const TFaturaKind& kind, const stream::TFaturaBaslik& h,
        const stream::TFaturaHareket& line, int G, bool ReserveUpdate) const;
    // The two statements that recompute every item's stored totals and every customer's balance.
    static QStringList StokCariToplamSQL();

    // Duplicate test of a posting with FCheckBelge on: records the mobile event when it is new, then asks
    // the document table. Always false with FCheckBelge off.
    bool IsDuplicatePosting(
        int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo, int Istiyor);
    // Saves a posting's batch under SQL/RUN as <personel><suffix> and runs it as one unit: handed to
    // OnExecuteSQL (when `handOver` and assigned) with the release of `R` as its last statement, or run
    // with ExecQuery and `R` released after it.
    void RunPostingBatch(
        const QStringList& batch, int PersonelID, const QString& suffix, const TReservation* R, bool handOver = true);
    // A failed posting's batch with the time and the message on top, kept under SQL/HATA as
    // <personel><suffix>; with `newestToo` also as VESKORA_HATA.SQL in the program folder.
    void SaveFailedPosting(
        const QStringList& batch, const QString& message, int PersonelID, const QString& suffix, bool newestToo);

private:
    QString companyDatabase(const QString& column);

    std::unique_ptr<TVeskoraSqlPort> FSqlPort;
};

} // namespace vz

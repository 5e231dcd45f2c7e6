#pragma once

#include "data/Records.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QIODevice;

namespace db {
class Connection;
class Query;
class Script;
} // namespace db

namespace report {
class TReport;
}

namespace catalogue {
class Link;
}

namespace vz {

class IniFile;

// One entry of a list filled by ReadAndFill: the text and, when asked for, the value of a second column.
struct TListEntry
{
    QString Text;
    QVariant Object;
};
using TEntryList = QList<TListEntry>;

// The abstract back-office data module. Every back office the till posts into is a subclass; the base
// owns the connection, reads the back-office settings at creation, keeps the process on the dot decimal
// separator while it lives, runs SQL with trail files, logs script errors, and declares the whole
// vocabulary of operations. An operation a module leaves abstract throws vz::AbstractError.
//
// Create modules through Create<T>(): the creation steps call virtual hooks (ReadSettings), which only
// reach the subclass once it is fully constructed.
class TvzUniversalDataMod : public QObject
{
    Q_OBJECT

public:
    template <class T> static T* Create(QObject* owner = nullptr, const QString& exeDir = QString())
    {
        T* module = new T(owner);
        if (!exeDir.isEmpty())
            module->FExeDir = exeDir.endsWith('/') ? exeDir : exeDir + '/';
        try {
            module->DataModuleCreate();
        } catch (...) {
            delete module;
            throw;
        }
        return module;
    }

    ~TvzUniversalDataMod() override;

    // ---- Frame -------------------------------------------------------------------------------------

    // Creation steps; a subclass with steps of its own overrides this and calls the base first.
    virtual void DataModuleCreate();

    // The numeric test of the helpers ("." as decimal point whatever the separators), offered by the
    // module as well; it uses nothing of the module.
    static bool IsNumeric(const QString& S);

    // Raises OnLOG, then appends the line to the program's log file (not for an empty text).
    void addLog(const QString& S);
    // Error hook of the script runner: the error is logged and left to the runner.
    void execScriptError(const QString& message);
    // Runs a script of ";"-terminated statements on `execScript`, one statement at a time; a failed
    // statement is logged and the next one runs. Answers whether every statement succeeded.
    bool ExecScript(const QString& script);

    QString DriverName() const;
    // Questions to the local SQLite file VESKORA.DB in the program folder; each opens it (creating and
    // completing its tables) and closes it again. Errors reach the caller.
    int LocalDesignCount();
    bool ReadDepoKasa(int PID, int& DepoID, int& KasaID);
    QString tempName(const QString& TN) const;
    void SaveData();
    // Sets the SQL of a named query of the design loaded into `report`; a name the design does not
    // hold changes nothing.
    void SetQuerySQL(const QString& qName, const QString& SQL);

    const TExecuteSQL& OnExecuteSQL() const { return FExecuteSQL; }
    void setOnExecuteSQL(TExecuteSQL handler) { FExecuteSQL = std::move(handler); }
    const TOnLog& OnLOG() const { return FOnLog; }
    void setOnLOG(TOnLog handler) { FOnLog = std::move(handler); }
    bool UseAracYukleme() const { return FUseAracYukleme; }
    void setUseAracYukleme(bool value);

    // Every use of the connection (user-interface thread, SQL queue, sender thread) holds this lock.
    // It is recursive, so a caller may hold it around a series of helper calls.
    QRecursiveMutex& connectionLock() const { return FConnLock; }
    // A caller holds the connection's transaction (the till's scan, under the connection lock): the
    // module's statements run inside it and the module neither settles nor commits it.
    void setCallerTransaction(bool held) { FCallerTransaction = held; }
    bool callerTransaction() const { return FCallerTransaction; }

    // A posting takes its document and card numbers from what the database holds; two programs posting
    // into one file at once could take the same ones. From LockPostings to UnlockPostings no other module
    // (of this program or another) posts into this module's database. Re-entrant; waiting longer than
    // FPostingLockWaitMs raises an error that says what to do. A killed program's lock goes with it.
    void LockPostings();
    void UnlockPostings();
    // Whether this module holds the posting lock (on the thread that posts).
    bool PostingsLocked() const { return FPostingDepth > 0; }
    int FPostingLockWaitMs = 30000;
    // While the posting lock is held, no statement waits longer than this for a record that another
    // transaction holds: it fails and the posting is rolled back, so no till waits for ever.
    int FPostingStatementWaitMs = 15000;

    // ---- Query helpers, batch execution and trail ---------------------------------------------------

    // A new query on `conn`; the caller owns it.
    std::unique_ptr<db::Query> CreateQ();
    void closeQ(db::Query* Q = nullptr);
    QVariant GetDBValue(const QString& S, const QVariant& Def);
    QString getSaveFileName(const QString& prefix, bool Err);
    // Saves `text` as a new trail file getSaveFileName(prefix, Err) + `ending` and answers its path. A
    // batch saved again goes to that path (saveTrailText), replacing the file instead of adding a "_1" one.
    QString saveNewTrail(const QString& prefix, bool Err, const QString& ending, const QString& text);
    // A finished posting batch: handed to OnExecuteSQL when assigned, else run with ExecQuery.
    void ExecuteBatch(const QStringList& SQLS);
    // A posting batch of the script component: saved as its run trail <prefix>_<hhnnss>.SQL, saved
    // again to that same file as the script's text, then handed to OnExecuteSQL when assigned, else
    // run as one transaction (the first failing statement undoes the whole batch and raises).
    // Answers the trail file.
    QString ExecuteScriptBatch(const QStringList& SQLS, const QString& prefix);

    // ---- Set-up, connection and SQL execution -------------------------------------------------------

    virtual void ReadSettings(IniFile& IniFile);
    virtual void AfterExtraTables();
    virtual int GunSOnuToModul(int G);
    virtual int serverType();
    virtual void ReadAndFill(const QString& FTableName, const QString& FFieldName, TEntryList& strs,
        const QString& sWhere, bool bClear, bool bAddIDObject, const QString& sObjectFldName);
    virtual void ReadAndFillDataSet(db::Query& DataSet, const QString& FFieldName, TEntryList& strs, bool bClear,
        bool bAddIDObject, const QString& sObjectFldName);
    virtual void checkExtraTable();
    virtual void createExtraTables(bool addDonem);
    virtual QString GetTablePrefixForAracYukleme();
    virtual QString GetTablePrefix(bool addDonem, bool addFirmaPrefix);
    virtual void openQ(const QString& SQL, db::Query* Qry);
    virtual void ExecQuery(const QString& SQLStr, bool openExecute, db::Query* AQuery = nullptr);
    virtual QString formatDateTimeStr(bool AddTime);
    virtual void ConnectToDB();

    // ---- Master-data streams for terminals ----------------------------------------------------------

    virtual void CreateStokStream(QIODevice& S, const QString& uS);
    virtual void CreateBirimStream(QIODevice& S, const QString& uS);
    virtual void CreateCariStream(QIODevice& S, const QString& uS);
    virtual void CreateDepoStream(QIODevice& S);
    virtual void CreatePersonelStream(QIODevice& S);
    virtual void CreateBayrakKodStream(QIODevice& S);
    virtual void CreateMuadilKodStream(QIODevice& S);
    virtual void CreateRenkStream(QIODevice& S);
    virtual void CreateDesenStream(QIODevice& S);
    virtual void CreateDovizStream(QIODevice& S);
    virtual void CreatePictureStream(QIODevice& S, const QString& uS);
    virtual void BorcVadesiStream(QIODevice& S);
    virtual void CreateBankalarStream(QIODevice& S);
    virtual void CreateKasalarStream(QIODevice& S);
    virtual void CreateVISAKartStream(QIODevice& S);
    virtual void CreateCariSubelerStream(QIODevice& S);
    virtual void CreateEkstreStream(int CariID, QIODevice& S);
    virtual void CreateDetayEkstreStream(int CariID, QIODevice& S);
    virtual void StartSend(QIODevice& S);
    virtual void StartRead();
    virtual void EndRead();
    virtual void CreateFaturaStream(QIODevice& S, const QString& BelgeNo);
    virtual void CreateEnvanterStream(QIODevice& S);
    virtual void CreateFaturaDetayStream(int T, int IslemNo, QIODevice& S);
    virtual void CreateUrunKisitlamaStream(QIODevice& S);
    virtual void CreateStokHareketTanimStream(QIODevice& S);
    virtual void createVadesiGecenFaturaStream(int C, QIODevice& M);
    virtual void createBarkodPrintStream(int I, QIODevice& S);
    virtual void createDizaynImageStream(QIODevice& S);
    virtual void createStokSatisFiyatlariStream(int CariID, int BirimID, QIODevice& S);
    virtual void createBekleyenSiparis(QIODevice& O);

    // ---- Posting and incoming streams ---------------------------------------------------------------

    virtual void ReadDepoHareket(TDepoHareketTip tip, QIODevice& S);
    virtual void ReadFatura(TFaturaTip tip, QIODevice& S);
    virtual void ReadSayim(const QString& Adi, QIODevice& S);
    virtual void ReadTalep(QIODevice& S);
    virtual void ReadZiyaret(QIODevice& S);
    virtual void ReadGPSData(QIODevice& S);
    virtual void ReadLOG(QIODevice& S);
    virtual void ReadGelenHavale(QIODevice& S);
    virtual void ReadAracYukleme(QIODevice& S);
    // A napkin order: its PDF from the design "siparis.fr3" under Siparisler/<order folder>/.
    void ReadMendilSiparis(QIODevice& S);
    virtual void ReadYeniStokLocal(QIODevice& S, qint64& StokNo, qint64& BirimNo);
    virtual void ReadYeniStok(QIODevice& S, QIODevice& OStream);
    virtual void ReadYeniCari(QIODevice& S, QIODevice& OStream);
    virtual void stokFiyatDegistir(int StokID, int BirimID, QIODevice& OStream);
    virtual void ReadCariIslem(int tip, QIODevice& S);
    virtual void ReadKasaIslem(QIODevice& S);
    virtual void readStokHareketFromStream(TStokHareketTip H, QIODevice& S);
    virtual void readSevkiyat(QIODevice& O);
    virtual void createGunSonu(int P, QIODevice& I, QIODevice& O);
    virtual void talepToDepoHareket(int ID);
    virtual void createTalepFatura(int DepoID, int PersonelID, QIODevice& S);
    virtual void createSatisRaporu(const QDateTime& T1, const QDateTime& T2, int DepoID, int PersonelID, QIODevice& S);

    // ---- Pick lists and branch transfer (SQL texts the caller opens) --------------------------------

    virtual QString CreateAracYuklemeListSQL();
    virtual QString SelectCariSQL(const QString& EID, bool isNot);
    virtual QString ReadCariSQL(const QString& EID);
    virtual QString ReadStokSQL(const QString& EID);
    virtual QString YeniCariKartSQL();
    virtual QString SelectPersonelSQL();
    virtual QString SelectPersonelPrimSQL();
    virtual QString SelectSubePersonelSQL();
    virtual QString SelectSubePersonelYetkiSQL(int pID);
    virtual QString SelectDepoSQL();
    virtual QString SelectKasaSQL();
    virtual QString SelectStokSQL(int DepoID);
    virtual QString SelectBankaSQL();
    virtual QString SelectSubeSQL(int ID);
    virtual QString SelectSubeStokSQL();
    virtual QString SelectDistinctStokSQL();
    virtual QString SelectSubeCariSQL();
    virtual QString SelectSubeBirimSQL();
    virtual QString SelectSubeMuadilKodSQL();
    virtual QString SelectSubeSendPersonelSQL();
    virtual QString SelectSubeSendBankaSQL();
    virtual QString SelectSubeSendKasaSQL();
    virtual QString kasaAdiSQL(int ID);
    virtual QString kasaSubeAdiSQL(int ID);
    virtual QString selectBirimSQL();
    virtual QString miniStokSQL(int FCariID, bool FUseVZStokFiyat);
    virtual QString tumBirimSQL();

    // ---- The till's item and customer look-ups, reports and day end ---------------------------------

    virtual QString TERVOTahsilatChartSQL(const QDateTime& T1, const QDateTime& T2);
    virtual QString TERVOSatisChartSQL(const QDateTime& T1, const QDateTime& T2);
    virtual QString TERVOOzetSQL(const QDateTime& T1, const QDateTime& T2);
    virtual QDateTime prevZDate(int I);
    virtual QDateTime XDate();
    virtual void XZRaporuSQL(QString& SatQ, QString& TahsilQ, QString& HarcamaQ, QString& cok10Q, QString& Az10Q,
        QString& islemYokQ, QString& FaturaIptalQ);
    virtual QString gunSonuSQL();
    virtual void saveGunSonu();
    virtual bool isMuadilBarkod(const QString& B);
    virtual QString FindTERVOMuadilStokSQL(const QString& B, int DepoNo);
    virtual QString FindCariSQL(const QVariant& K);
    virtual void FindCariIskonto(int KNo, double& Isk1, double& Isk2);
    virtual QString CreateStokListSQL();
    virtual QString CreateStokAltGrupSQL(const QString& G);
    virtual QString CreateStoklarSQL(const QString& G);
    virtual void SaveDeleteLog(int Personel, int Tip, double Tutar);
    virtual int FindBirimKartNo(const QString& Barkod, int& stokID, double& Miktar);
    virtual QString FindTERVOStokSQL(int BirimKNo, int StokId, int DepoNo);
    virtual QString FiyatGorSQL(int BirimID, int StokID, int DepoID);
    virtual QString hizliMenuSQL();
    virtual int siraNo();
    virtual bool HaveKasaIslem();
    virtual QString KasaIslemlerSQL();
    virtual QString TERVOPersonelSQL();
    virtual QString TERVOBankaSQL();
    virtual QString TERVOKasaSQL();
    virtual QString TERVOZSQL(int ID);
    virtual QString TERVOXSQL();
    virtual QString stokDataSQL(int stokID);
    virtual void VEVIRUZEREruvaDezozoda(const QString& TName, int FG);
    virtual void teraziSQL(
        const QString& GRK, const QDateTime& D, QString& stokSQL, QString& barkodSQL, QString& BirimSQL);

    // ---- Numbering and document barcodes ------------------------------------------------------------

    virtual QString YeniSatisBelgeNo();
    virtual QString YeniAlisBelgeNo();
    virtual QString YeniSatisIadeBelgeNo();
    virtual QString YeniCariGirisBelgeNo();
    virtual int SonBelgeKartNo(int modNo, double Tutar);
    virtual QString generateFaturaBarkod(const QString& Baslama);
    virtual void setFaturaBarkod(int K, const QString& B);
    // What a sale's closing reads to number its document, payment and barcode (`barkodBaslama`; empty: no
    // barcode), read once ahead of it where the first reading is the long one. Nothing by default.
    virtual void ReadNumbers(const QString& barkodBaslama) { Q_UNUSED(barkodBaslama); }

    // ---- Look-ups of keys and names -----------------------------------------------------------------

    virtual QString BankaKodu(int ID);
    virtual QString BankaAdi(int ID);
    virtual double stokBirimFiyat(int BirimID, int fiyatGrubu);
    virtual int FindStokKartNo(int BirimID);
    virtual int FindCariKartWithTel(const QString& TelNo);
    virtual int FindCariKartWithFirmaKodu(const QString& FKodu);
    virtual void readCariData(int KN, TCariKart& K);
    virtual bool changeBirimFiyat(int BirimID, double Fiyat);
    virtual int findCariID(const QString& FK);
    virtual void findStokBirimID(const QString& F, const QString& OB, int& S, int& B);
    virtual void checkBarkod(const QString& Barkod, const QString& BirimAdi, const QString& StokKodu,
        const QString& Cinsi, double Carpan, bool AnaBirim);
    virtual QVariant FindPersonelID(const QString& PK);
    virtual QVariant FindDepoID(const QString& PK);
    virtual QVariant FindStokID(const QString& PK);
    virtual QVariant FindBirimID(const QString& SID, const QString& PK);

    // ---- Users, login, company, period and branches -------------------------------------------------

    virtual QString UserNamesSQL();
    virtual QString SubeUserNamesSQL(const QString& SAdi);
    virtual QString SubePersonelAyarSQL(int P, int S);
    virtual bool HaveSube();
    virtual bool HaveLogin();
    virtual bool Login();
    virtual QString firmaNameSQL();
    virtual QString donemNameSQL(int ID);
    virtual QString firmaDBName(int firmaID, int donemID);
    virtual QString subeSQL();
    virtual void readSubeData(int ID, int& PersonelID, int& DepoID, int& KasaID);
    virtual QString firmaNamesSQL();
    virtual QString donemNamesSQL();
    virtual QString getFirmaName(const QVariant& ID);
    virtual void setFirmaDonem(const QVariant& firma, const QVariant& donem);
    virtual void setFirmaData(const QString& FN, const QString& FD);

    // ---- New customer and item cards entered at the till --------------------------------------------

    virtual bool haveNewCari();
    virtual bool haveNewStok();
    virtual void addNewStok(const TStokKart& C);
    virtual void addNewCari(const TCariKart& C, bool minKartNo);

    // ---- Store campaigns (coupons, points, gift vouchers) -------------------------------------------

    virtual QString uygulamaQuery(int Sube);
    virtual QString saveuygulama(
        int Tip, int CariID, int Adet, const QString& BArkod, double FTutar, const QDateTime& FSonKullanma);
    virtual void saveuygulamaLink(int Sube, int Personel, int CariID, double KampanyaIndirim, int PuanAdet,
        double PuanTutar, int IndirimCekiAdet, double IndirimCekiTutar, int HediyeCekiAdet);
    virtual QString uygulamaKalanSQL(int cariID, int Tip, const QString& W, bool isToplam, double ExtraToplam);
    virtual double uygulamaTutar(const QString& W);
    virtual QString readUygulamaID(int T, const QString& W);
    virtual void uygulmaKullan(const QString& W);
    virtual void uygulmaPuanKullan(int CariID, double PuanTutari, int PuanAdet);
    virtual void uygulamaKalanPuan(int cariID, int& puanToplam, double& TutarToplam);

    // ---- Mobile terminal data and bonus -------------------------------------------------------------

    virtual QString talepBaslikSQL();
    virtual QString talepDetaySQL();
    virtual bool checkVZDataExist(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
        const QString& BelgeNo, bool useSQLServer, const QString& uDateFormat, bool checkFromVZData);
    virtual bool checkVZBelgeExist(
        int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo);
    virtual void saveVZData(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, int FIstiyor,
        bool useSQLServer, const QString& uDateFormat);
    virtual QString primListSQL(int Ay, int Yil);
    virtual void primOdeme(int Plasiyer, int ay, int yil, double Tutar);
    virtual QString ziyaretSQL();
    virtual QString GPSDataSQL();
    virtual QString LOGDataSQL();
    virtual QString listFaturaBaslikSQL(const QDateTime& T);
    virtual QString listFaturaDetaySQL(int ID, int kodID);
    virtual void addKoliListSQL(QStringList& FSQL, int KN);

    // ---- ERP documents (LOGO) -----------------------------------------------------------------------

    virtual QString faturaBaslikSQL(TFaturaTip tip, const QVariant& firma, const QVariant& donem);
    virtual QString faturaDetaySQL(TFaturaTip tip, const QVariant& firma, const QVariant& donem);

    // ---- E-invoice integration and accounting -------------------------------------------------------

    virtual void updateEfaturaField(db::Query& DS);
    virtual QString EFatCariListQ();
    // Table names and the account codes per VAT rate 0, 1, 8, 10, 18 and 20.
    virtual void updateEFatura(bool isSatis, const QString& TN, const QString& DN, const QString& FNC,
        const QString& FN0, const QString& FN1, const QString& FN8, const QString& FN10, const QString& FN18,
        const QString& FN20, const QString& FTNC, const QString& FTN1, const QString& FTN8, const QString& FTN10,
        const QString& FTN18, const QString& FTN20);
    // The accounting-voucher variant; `names` holds its 52 texts in their order: TN, DN, KN, Sart, FNC,
    // STK0..STK20, KDV0..KDV20, FTNC, TSTK1..TSTK20, TKDV1..TKDV20, FNCI, STKI0..STKI20, KDVI0..KDVI20,
    // FTNCI, TSTKI1, TSTKI8, TSTK10I, TSTKI18, TSTKI20, TKDVI1..TKDVI20 (each family per VAT rate 0, 1, 8,
    // 10, 18, 20 where it starts at 0, else 1, 8, 10, 18, 20).
    virtual void updateEFaturaMuhasebeFisi(bool isSatis, const QStringList& names);
    virtual void updateTahsilatCari(const QString& TName);
    virtual QString checkEFaturaEmptySQL(const QString& MN, const QString& DN);
    virtual void updateCariVergiDairesi(const QVariant& ID, const QString& VD, const QString& VN);
    virtual void appendCari(const QString& VN);
    virtual void saveStok(const QString& TN);
    virtual bool EFaturaExists(int modul, int cariID, const QString& BNo);
    virtual void ReadEFatura(TFaturaTip tip, QIODevice& S, const QString& ETTN);
    virtual QString EFaturaListSQL(const QDateTime& T1, const QDateTime& T2);
    virtual void createEFAtSQLS(const QString& Tip, const QVariant& KNo, db::Query& saticiQ, db::Query& cariQ,
        db::Query& baslikQ, db::Query& detayQ, db::Query& KDVQ);
    virtual void saveEFaturaOID(const QString& Tip, const QString& guid, const QString& oid, db::Query& Q);
    virtual void reNumberFatura(
        const QDateTime& T1, const QDateTime& T2, const QString& EFBaslik, const QString& EABaslik);
    virtual QString hesapPlaniSQL();
    virtual void muhasebeFisiYaz(TFaturaTip tip, const QString& baslikQ, const QString& detayQ, const QString& FUser);

    // ---- Components ---------------------------------------------------------------------------------

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Query> tempQ;
    std::unique_ptr<db::Script> execScript;
    // The module's report: silent, empty until a design is loaded, its queries on `conn`.
    std::unique_ptr<::report::TReport> report;

    // ---- Fields -------------------------------------------------------------------------------------

    bool FUseAracYukleme = false;
    TExecuteSQL FExecuteSQL;
    TOnLog FOnLog;
    QString FExeDir;
    QString FSubeTableName;
    QString FMiktarSeperatorForSayim;
    QString FBarkodSeperatorForSayim;
    QString FSoforAdi, FSoforSoyadi, FSoforTCKNo, FSoforUUID, FPlaka;
    int MAXSENDRECCOUNT = 0;
    bool FAllList = false;
    bool FCheckBelge = false;
    bool FUseAsyncExec = false;
    bool FTumCariler = false;
    bool FBirimDonustur = false;
    bool FBarkodsuzStok = false;
    bool FKrediKartKomisyonFiataEkle = false;
    bool FKrediKartTahsilatFiyatDegistir = false;
    bool FKDVDahilFiyatlar = false;
    bool FEFatura = false;
    bool FSigara = false;
    bool FSendDoviz = false;
    bool FSendSevkSiparis = false;
    bool FBorcVadesi = false;
    int FSatisModulID = 0;
    int FTahsilatModulID = 0;
    int FSiparisModulID = 0;
    int FPrimType = 0;
    int FKrediKartTahsilatFiyatGrubu = 0;
    int FGPSDogrulama = 0;
    int FFiyatGrubu = 0, FFiyatGrubu2 = 0;
    int FFilterFld = 0, FGrupFld = 0, FAltGrupFld = 0;
    int FCarifilterField = -1, FBankaFilterField = -1;
    int FReadBankaField = 0, FReadCariField = 0, FReadStokField = -1;
    int FTalepDepo = 0;
    int FPesinCari = 0;
    int FCurrentCariID = -1;
    int FBorcVadeGunu = 0;
    QString FBelgeKullanici;
    QString FDepoID, FKasaID;
    QString FBankaFilterFldValue, FCariFilterFldValue, FFilterFldValue;
    QString FServer, FUser, FPassword, FPort, FFirma, FDonem, FFirmaAdi, FDonemAdi, FDatabaseName;
    QString FReadBankaFilter, FReadStokFilter, FReadCariFilter;
    QString FOzelKod5;
    QString FPrimDisiCariField, FPrimDisiCariValue;
    QString FKrediKartKomisyon;
    QString FCurrentFaturaBelgeNo, FCurrentTahsilatBelgeNo;

protected:
    explicit TvzUniversalDataMod(QObject* owner);

    // The text of the abstract-operation error raised by `operation` (its name, e.g. "ReadFatura"): a
    // module that leaves operations out on purpose tells the cashier so in its own words.
    virtual QString AbstractOperationMessage(const QString& operation) const;

    // ---- Pieces of the terminal readers (TerminalExchange.cpp) ----------------------------------------
    // The readers write Firebird's forms on the small edition's database.
    bool firebirdForms();
    // The mobile-event row of a received record, in the module's dialect, to run in the reader's batch.
    QString eventRowSQL(int modul, int personel, int Cari, const QDateTime& Tarih);
    // The next key of a Firebird table's generator <table>_GEN.
    qint64 nextGeneratorKey(const QString& table);
    // Saves the batch under SQL/RUN and runs it; a failure is saved under SQL/HATA and raised again.
    void runEventBatch(const QStringList& batch, int personel);
    // A visit's note: each line quoted, joined by a carriage return.
    static QString ZiyaretNoteSQL(const QString& note, bool firebird);

    // The one point where ExecQuery hands a text to the server: opens `query` as a result set, or
    // executes it. A module that talks to a server in another way overrides it.
    virtual void RunStatement(db::Query& query, bool open);
    // The file whose lock stands for the postings into this module's database; empty where a posting
    // needs none (a server's batch takes its numbers inside itself).
    virtual QString PostingLockPath() const { return QString(); }
    // The program's command line, whose switches start the extra-table upkeep.
    virtual QStringList commandLine() const;
    // The connection the extra-table upkeep runs its statements on: the module's own.
    virtual std::unique_ptr<catalogue::Link> extraTableLink();

private:
    // Checks every extra table in the dialect of the module's connection (Firebird for the small
    // edition, SQL Server for the others).
    void runExtraTables(const QString& dbName, const QString& prefix);

    bool FCallerTransaction = false;
    void settleTransactions();
    void openMode(const QString& SQLStr, db::Query& query);
    void executeMode(const QString& SQLStr);

    mutable QRecursiveMutex FConnLock;
    QRecursiveMutex FPostingMutex;
    int FPostingDepth = 0;
    int FPostingFd = -1;
};

// Unit-level module variable kept for code written against it: empty at start and never assigned here.
extern TvzUniversalDataMod* vzUniversalDataMod;

// The text ExecQuery sends to SQL Server for a batch: wrapped in a server-side transaction that rolls
// back and raises the error again when any statement fails.
QString WrapMSSQLBatch(const QString& SQLStr);

// The file lock behind a module's posting lock, for a connection of its own (another thread) that must
// take turns with the postings too: the open descriptor holding `path` locked, waited for at most `waitMs`
// (then the Turkish error that says what to do); released by ReleasePostingFile.
int AcquirePostingFile(const QString& path, int waitMs);
void ReleasePostingFile(int fd);

// Holds a module's posting lock for a scope.
class TPostingLock
{
public:
    explicit TPostingLock(TvzUniversalDataMod* module)
        : FModule(module)
    {
        FModule->LockPostings();
    }
    ~TPostingLock() { FModule->UnlockPostings(); }
    TPostingLock(const TPostingLock&) = delete;
    TPostingLock& operator=(const TPostingLock&) = delete;

private:
    TvzUniversalDataMod* FModule;
};

} // namespace vz

#include "SaleClosing.h"

#include "ClosingCheck.h"

#include "PaymentSplit.h"
#include "Sale.h"
#include "SaleStreams.h"
#include "TillDb.h"
#include "TillMath.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "fiscal/SaleRows.h"
#include "fiscal/YNOKCBase.h"

#include <QBuffer>
#include <optional>

namespace vz {

namespace {

// A failure the cashier has already been shown in its own words.
struct TShownFailure
{
};

const char* const kSpareColumns = "STOKID, BIRIMID, CINSI, BIRIMADI, KDV, KDVTUTARI, MIKTARI, FIYATI, KDVDAHILFIYATI, "
                                  "NETFIYATI, TUTARI, KDVDAHILTUTARI, DEPOADET, CARPAN, ISKONTO, MODELI";

void writeAndRewind(QIODevice& S, const QByteArray& bytes)
{
    if (!S.isOpen())
        S.open(QIODevice::ReadWrite);
    S.write(bytes);
    S.seek(0);
}

} // namespace

void TClosingSettings::Read(TBaseReaderWriter& s)
{
    const QString genel = QStringLiteral("TERVOGENEL");
    const QString yetki = QStringLiteral("TERVOYETKILER");
    PrinterType = s.ReadInteger(genel, QStringLiteral("YAZICI"), 0);
    Kasa = s.ReadInteger(genel, QStringLiteral("KASA"), 1);
    CheckRiskLimiti = s.ReadBool(yetki, QStringLiteral("RISKLIMITI"), false);
    RiskGun = s.ReadInteger(yetki, QStringLiteral("RISKGUN"), 30);
    RiskSatis = s.ReadBool(yetki, QStringLiteral("RISKSATIS"), false);
    CariKartaSatis = s.ReadBool(yetki, QStringLiteral("CARIKARTASATIS"), false);
    VISAFiyatDegistir = s.ReadBool(yetki, QStringLiteral("VISAFIYATDEGISTIR"), false);
    VISAFiyatGrubu = s.ReadInteger(yetki, QStringLiteral("VISAFIYATGRUBU"), 1);
    OdemedeRaporSec = s.ReadBool(yetki, QStringLiteral("ODEMERAPORSEC"), true);
    OdemedeRaporYazdir = s.ReadBool(yetki, QStringLiteral("ODEMERAPORYAZDIR"), true);
    DizaynSor = s.ReadBool(yetki, QStringLiteral("FATURADIZAYNSOR"), false);
    SatisIrsaliye = s.ReadBool(yetki, QStringLiteral("CARIIRSALIYE"), false);
    BarkodBaslama = s.ReadString(yetki, QStringLiteral("BARKODBASLAMA"), QStringLiteral("9"));
    EkstreGoster = s.ReadBool(yetki, QStringLiteral("ISLEMEKSTRE"), false);
    PrintPreview = s.ReadInteger(yetki, QStringLiteral("PRINTPREVIEW"), 0) == 1;
    // An empty printer name is the system's default printer.
    PrinterName = s.ReadString(QStringLiteral("TERVO"), QStringLiteral("FATURAYAZICI"), QString());
    DizaynName = s.ReadString(QStringLiteral("TERVO"), QStringLiteral("FATURADIZAYN"), QString());
}

// What is left of a closing once its document is posted; kept until the sale is cleared.
struct TSaleClosing::TPosted
{
    enum TStage
    {
        DocumentPosted,
        BarcodeStored,
        PaymentPosted,
        ReceiptPrinted
    };
    TStage Stage = DocumentPosted;
    int Generation = 0; // the sale it belongs to
    bool Cash = false;
    bool Card = false;
    TFaturaTip Kind = ftSatis;
    long double Total = 0;
    TOdeme Split;
    long double Change = 0;
    TTotals Totals;
    TSaleLines Lines;
    int CariID = 0;
    QString FirmaKodu, FirmaAdi, FirmaUnvani;
    QString Barkod;
    QString FaturaBelgeNo, TahsilatBelgeNo;
    bool SpareCopied = false;
    qint64 DocumentID = 0; // the document row's key, read before the commit
    int KartNo = 0; // the document's card number, once looked up
};

TSaleClosing::TSaleClosing(TvzUniversalDataMod* module, TSale& sale, TTillDb& db)
    : FModule(module)
    , FSale(sale)
    , FDb(db)
{
}

TSaleClosing::~TSaleClosing() = default;

QDateTime TSaleClosing::now() const
{
    return Now ? Now() : QDateTime::currentDateTime();
}

bool TSaleClosing::Pending() const
{
    return FPosted && FPosted->Generation == FSale.Generation();
}

bool TSaleClosing::CloseSale(bool print, bool cash, bool card)
{
    // A posted sale that the cashier cleared meanwhile is finished: it stays as posted.
    if (FPosted && FPosted->Generation != FSale.Generation())
        FPosted.reset();
    if (FPosted)
        return finish(print);
    if (FUncertain) {
        bool closed = false;
        if (settleUncertain(print, closed, QString()))
            return closed;
    }
    if (FSale.Table().Count() == 0)
        return false;
    return startClosing(print, cash, card);
}

bool TSaleClosing::startClosing(bool print, bool cash, bool card)
{
    bool cardApplied = false;
    if (Settings.VISAFiyatDegistir && card && FModule->FFiyatGrubu != Settings.VISAFiyatGrubu) {
        if (!AskFor(QStringLiteral("Dikkat"),
                QStringLiteral(
                    "VISA Ödemelerde Fiyat Değişikliği Uygulanmalıdır\r\nFiyatlar Yeniden Hesaplansın mı??")))
            return false;
        switchPriceGroup(true);
        cardApplied = true;
    }

    const long double isk = FSale.Discounts.Isk;
    if (Settings.CariKartaSatis && FSale.Customer().Card < 1) {
        if (ChooseCustomer)
            ChooseCustomer();
        if (FSale.Customer().Card < 1) {
            undoCardPrices(cardApplied);
            return false;
        }
    }
    FSale.Discounts.Isk = isk;

    TOdeme split {};
    long double change = 0;
    long double total = FSale.Recalculate();
    // A sale that comes to less than nothing is a return in disguise: it is never posted as a sale.
    const QString totalRefusal = TClosingCheck::TotalRefusal(total, FSale.Settings.ReturnKey);
    if (!totalRefusal.isEmpty()) {
        undoCardPrices(cardApplied);
        Error(QStringLiteral("Hatalı İşlem"), totalRefusal);
        return false;
    }
    if (cash) {
        split.Nakit = total;
    } else if (card) {
        split.VISA = total;
        int bank = 0;
        if (!chooseBank(bank)) {
            undoCardPrices(cardApplied);
            return false;
        }
        split.BankaID = bank;
        split.VISASayisi = 1;
        split.FVISA[0] = { bank, split.VISA };
    } else if (!showPayment(total, cardApplied, split, change)) {
        if (Settings.VISAFiyatDegistir)
            switchPriceGroup(false);
        return false;
    }

    const int cari = FSale.Customer().Card;
    // Whatever the payment window let through, a sale with no customer's account to carry the rest is posted
    // only when paid in full.
    const bool mustBePaid = cari == FSale.Settings.PesinCari || cari <= 0;
    const QString paymentRefusal = TClosingCheck::PaymentRefusal(total, split, mustBePaid);
    if (!paymentRefusal.isEmpty()) {
        if (Settings.VISAFiyatDegistir && !cash && !card)
            switchPriceGroup(false);
        else
            undoCardPrices(cardApplied);
        Error(QStringLiteral("Hatalı İşlem"), paymentRefusal);
        return false;
    }
    if (!CheckCustomerRisk(cari, total - split.Nakit - split.VISA - split.Diger))
        return false;

    const TFaturaTip kind = cari > 0 && Settings.SatisIrsaliye ? ftSatisIrsaliye : ftSatis;
    auto posted = std::make_unique<TPosted>();
    posted->Generation = FSale.Generation();
    posted->Cash = cash;
    posted->Card = card;
    posted->Kind = kind;
    posted->Total = total;
    posted->Split = split;
    posted->Change = change;
    posted->Totals = FSale.Totals();
    posted->Lines = FSale.Lines();
    posted->CariID = cari;
    posted->FirmaKodu = FSale.Customer().FirmaKodu;
    posted->FirmaAdi = FSale.Customer().FirmaAdi;
    posted->FirmaUnvani = FSale.Customer().FirmaUnvani;

    // On the small edition the document, its barcode, its payment and the release of their reservations
    // commit together: a failure or a kill at any moment leaves the sale posted whole once or not at all.
    const bool oneUnit = FSale.Table().Firebird() && !FModule->OnExecuteSQL();
    // From the numbering to the commit no other till or program posts into the database: it would not
    // see this closing's numbers before the commit and could take the same ones.
    std::optional<TPostingLock> postings;
    if (oneUnit) {
        // A connection made anew since the last step has lost the working rows the design copies.
        FSale.Table().EnsureStored();
        postings.emplace(FModule);
        FDb.begin();
    }
    bool committing = false;
    qint64 documentID = 0;
    try {
        QBuffer sale;
        WriteSaleStream(sale);
        // An error here leaves nothing posted: the sale stays open and may be closed again.
        FModule->ReadFatura(kind, sale);
        posted->FaturaBelgeNo = FModule->FCurrentFaturaBelgeNo;
        if (oneUnit) {
            documentID = postedDocumentID(*posted);
            // The working rows go with the same commit: clearing the screen afterwards writes nothing, and
            // a printed design reads its copy of them, taken here.
            if (print && designMayPrint(cash, card))
                copySpare(*posted);
            FSale.Table().ClearStored();
            postBarcode(*posted);
            postPayment(*posted);
            committing = true;
            FDb.commit();
        }
    } catch (const vz::ConnectionLost& e) {
        if (!oneUnit)
            throw;
        backOut();
        postings.reset();
        if (!committing)
            throw vz::ConnectionLost(e.Message()
                    + QStringLiteral("\r\n\r\nSatış kaydedilmedi ve ekranda duruyor: %1 ile yeniden kapatabilirsiniz.")
                          .arg(FSale.Settings.CloseKeys),
                e.Reconnected());
        // Lost while committing: the commit may have been done. The document's key tells, now or, while the
        // database cannot be reached, at the next closing key; the sale is never posted a second time.
        posted->DocumentID = documentID;
        FUncertain = std::move(posted);
        if (!e.Reconnected())
            throw vz::ConnectionLost(e.Message()
                    + QStringLiteral("\r\n\r\nSatışın kaydedilip kaydedilmediği bağlantı gelince anlaşılacak; satış "
                                     "ekranda duruyor. Bağlantı gelince %1 tuşlarından birine basın: satış "
                                     "kaydedilmişse yeniden kaydedilmez, kalan adımlar tamamlanır.")
                          .arg(FSale.Settings.CloseKeys),
                false);
        bool closed = false;
        if (settleUncertain(print, closed, e.Message()))
            return closed;
        throw vz::ConnectionLost(e.Message()
                + QStringLiteral("\r\n\r\nBağlantı yeniden kurulduktan sonra bakıldı: satış kaydedilmemiş ve ekranda "
                                 "duruyor. %1 ile yeniden kapatabilirsiniz.")
                      .arg(FSale.Settings.CloseKeys),
            true);
    } catch (const vz::Error& e) {
        if (!oneUnit)
            throw;
        backOut();
        throw vz::Error(e.Message()
            + QStringLiteral("\r\n\r\nSatış kaydedilmedi ve ekranda duruyor. Sorunu giderip %1 ile yeniden kapatın.")
                  .arg(FSale.Settings.CloseKeys));
    } catch (...) {
        if (oneUnit)
            backOut();
        throw;
    }
    // Printing and what follows need no lock: another till may post meanwhile.
    postings.reset();
    FPosted = std::move(posted);
    return finish(print);
}

bool TSaleClosing::settleUncertain(bool print, bool& closed, const QString& why)
{
    std::unique_ptr<TPosted> posted = std::move(FUncertain);
    if (posted->Generation != FSale.Generation())
        return false;
    bool committed = false;
    try {
        committed = documentCommitted(posted->Kind, posted->DocumentID);
    } catch (...) {
        FUncertain = std::move(posted);
        throw;
    }
    if (!committed)
        return false;
    posted->Stage = TPosted::PaymentPosted;
    // The design's copy of the lines went with the lost connection.
    posted->SpareCopied = false;
    FPosted = std::move(posted);
    if (ShowMessage)
        ShowMessage(QStringLiteral("Bilgi"), QStringLiteral("Satış Kaydedilmişti"),
            (why.isEmpty() ? QString() : why + QStringLiteral("\r\n\r\n"))
                + QStringLiteral("Bağlantı koptuğu sırada satış belgesi kaydedilmiş; yeniden kaydedilmeyecek. Kalan "
                                 "adımlar şimdi tamamlanıyor."));
    closed = finish(print);
    return true;
}

void TSaleClosing::backOut()
{
    try {
        FDb.rollback();
    } catch (...) {
        // The transaction is over either way; the connection says what failed at its next statement.
    }
    FSale.Table().StoredRowsBack();
    // A connection made anew (the engine refused the commit, or the connection was lost) took the working
    // rows with it: the lines still on the screen are written back.
    try {
        FSale.Table().EnsureStored();
    } catch (...) {
        // Written at the next step instead.
    }
}

// The generator gives every document row a key of its own that is never handed out again, even when the
// transaction that took it is rolled back: read inside the posting's transaction, it tells afterwards
// whether that transaction's commit was done.
qint64 TSaleClosing::postedDocumentID(TPosted& p)
{
    p.KartNo = FModule->SonBelgeKartNo(p.Kind == ftSatisIrsaliye ? 72 : 12, static_cast<double>(p.Total));
    const QList<QVariantMap> rows = FDb.rows(QStringLiteral("SELECT MAX(ID) AS ID FROM ") + documentTable(p.Kind)
            + QStringLiteral(" WHERE KARTNO = :KARTNO"),
        { { QStringLiteral("KARTNO"), p.KartNo } });
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("ID")).toLongLong();
}

bool TSaleClosing::documentCommitted(TFaturaTip kind, qint64 id)
{
    if (id <= 0)
        return false;
    const QList<QVariantMap> rows = FDb.rows(
        QStringLiteral("SELECT COUNT(*) AS N FROM ") + documentTable(kind) + QStringLiteral(" WHERE ID = :ID"),
        { { QStringLiteral("ID"), id } });
    return !rows.isEmpty() && rows.first().value(QStringLiteral("N")).toInt() > 0;
}

QString TSaleClosing::documentTable(TFaturaTip kind)
{
    return kind == ftSatisIrsaliye ? QStringLiteral("TBLSATIRSBASLIK") : QStringLiteral("TBLSATFATBASLIK");
}

void TSaleClosing::postBarcode(TPosted& p)
{
    if (!Settings.SatisIrsaliye) {
        p.Barkod = AddEAN8CheckDigit(FModule->generateFaturaBarkod(Settings.BarkodBaslama));
        // Looked up once: the closing on the small edition has it already, read for the document's key.
        const int kartNo = p.KartNo > 0 ? p.KartNo : FModule->SonBelgeKartNo(12, static_cast<double>(p.Total));
        FModule->setFaturaBarkod(kartNo, p.Barkod);
    }
    p.Stage = TPosted::BarcodeStored;
}

void TSaleClosing::postPayment(TPosted& p)
{
    QBuffer payment;
    WritePaymentStream(payment, p.Split);
    FModule->ReadCariIslem(0, payment);
    p.TahsilatBelgeNo = FModule->FCurrentTahsilatBelgeNo;
    p.Stage = TPosted::PaymentPosted;
}

bool TSaleClosing::finish(bool print)
{
    TPosted& p = *FPosted;
    for (;;) {
        try {
            if (p.Stage == TPosted::DocumentPosted)
                postBarcode(p);
            if (p.Stage == TPosted::BarcodeStored)
                postPayment(p);
            if (p.Stage == TPosted::PaymentPosted) {
                if (print && !printSale())
                    throw TShownFailure();
                p.Stage = TPosted::ReceiptPrinted;
            }
            if (p.CariID > 0 && Settings.EkstreGoster && ShowStatement)
                ShowStatement(p.CariID);
            FSale.ClearSale();
            BelgeNotu.clear();
            FPosted.reset();
            if (OpenDrawer)
                OpenDrawer();
            return true;
        } catch (const std::exception& e) {
            if (!askRetry(p, QString::fromUtf8(e.what())))
                return false;
        } catch (const TShownFailure&) {
            if (!askRetry(p, QString()))
                return false;
        }
    }
}

bool TSaleClosing::askRetry(const TPosted& p, const QString& error)
{
    const bool receipt = p.Stage == TPosted::PaymentPosted;
    const QString headline = receipt ? QStringLiteral("Fiş Yazdırılamadı") : QStringLiteral("Satış Tamamlanamadı");
    QString text = error.isEmpty() ? QString() : error + QStringLiteral("\r\n\r\n");
    text += QStringLiteral("Satış belgesi kaydedildi ve yeniden kaydedilmeyecek.\r\n");
    text += receipt ? QStringLiteral("Yazıcıyı kontrol edin. Fiş yeniden yazdırılsın mı?")
                    : QStringLiteral("Bağlantıyı kontrol edin. Kalan adımlar yeniden denensin mi?");
    // The keys by their captions on the screen ("&&" is one "&" only on a key).
    text += QStringLiteral("\r\n\r\nHayır derseniz satış ekranda kalır: %1 kalan adımları tamamlayıp fişi yazdırır, "
                           "%2 fişsiz bitirir.")
                .arg(FSale.Settings.PrintKeys, FSale.Settings.SaveKey);
    return AskFor(headline, text);
}

bool TSaleClosing::printSale()
{
    TPosted& p = *FPosted;
    p.CariID = FModule->FCurrentCariID;
    if (Settings.PrinterType != 0)
        return printOnDevice();
    return printThroughDesign();
}

bool TSaleClosing::printOnDevice()
{
    const TPosted& p = *FPosted;
    if (!Device)
        return true;
    if (!Device->Connected())
        Device->Connect();
    if (!Device->Connected()) {
        Error(QStringLiteral("Hatalı İşlem"), QStringLiteral("Y.N.Ö.K.C. Bağlanılamadı"));
        return false;
    }
    const TTotals& t = p.Totals;
    if (t.IskontoToplami > 0) {
        Device->setIndirimTutari(static_cast<double>(t.IskontoToplami));
        Device->setIndirimYuzdesi(
            static_cast<double>(t.IskontoToplami * 100 / (t.FaturaTutari + t.KDVTutari + t.IskontoToplami)));
    } else {
        Device->setIndirimTutari(0);
        Device->setIndirimYuzdesi(0);
    }
    // The receipt is the posted document, whatever the screen shows by now.
    fiscal::TSaleRowList rows;
    for (const TSaleLine& l : p.Lines)
        rows.append({ l.CINSI, static_cast<double>(l.MIKTARI), l.BIRIMADI, l.KDV, static_cast<double>(l.KDVDAHILFIYATI),
            static_cast<double>(l.KDVDAHILTUTARI) });
    if (Device->FisKes(&rows, static_cast<double>(p.Split.Nakit), static_cast<double>(p.Split.VISA)))
        return true;
    const QString reason = Device->ErrorString();
    throw vz::Error(reason.isEmpty() ? QStringLiteral("Yazarkasa fişi yazdırmadı.") : reason);
}

bool TSaleClosing::printThroughDesign()
{
    TPosted& p = *FPosted;
    bool ask = Settings.DizaynSor;
    if (p.Cash || p.Card) {
        if (!Settings.OdemedeRaporYazdir)
            return true;
        ask = Settings.OdemedeRaporSec;
    }
    // The card numbers the design shows, looked up only where a receipt may be printed through one, and
    // right after the posting, before the cashier is asked anything.
    const double paid = static_cast<double>(p.Split.Nakit + p.Split.VISA + p.Split.Diger);
    const int docNo = FModule->SonBelgeKartNo(p.Kind == ftSatisIrsaliye ? 72 : 12, static_cast<double>(p.Total));
    const int paymentNo = FModule->SonBelgeKartNo(9, paid);
    const QString name = ask ? (ChooseDesign ? ChooseDesign() : QString()) : Settings.DizaynName;
    if (name.isEmpty())
        return true;
    if (Settings.DizaynSor || Settings.OdemedeRaporSec) {
        ReportLoaded = false;
        if (Report)
            ReportLoaded = Report->LoadReport(name);
    }
    if (!ReportLoaded || !Report)
        return true;

    Report->SetVariable(QStringLiteral("CARIKARTNO"), p.CariID);
    Report->SetVariable(QStringLiteral("KARTNO"), docNo);
    Report->SetVariable(QStringLiteral("BELGENO"), docNo);
    Report->SetVariable(QStringLiteral("ODEMEKARTNO"), paymentNo);
    Report->SetVariable(QStringLiteral("NAKIT"), static_cast<double>(p.Split.Nakit));
    Report->SetVariable(QStringLiteral("VISA"), static_cast<double>(p.Split.VISA));
    Report->SetVariable(QStringLiteral("ISKONTOTOPLAMI"), static_cast<double>(p.Totals.IskontoToplami));
    Report->SetVariable(QStringLiteral("PARAUZERI"), static_cast<double>(p.Change));
    Report->SetVariable(QStringLiteral("FIRMAKODU"), p.FirmaKodu);
    Report->SetVariable(QStringLiteral("FIRMAADI"), p.FirmaAdi);
    Report->SetVariable(QStringLiteral("FIRMAUNVANI"), p.FirmaUnvani);
    Report->SetVariable(QStringLiteral("FATURABELGENO"), p.FaturaBelgeNo);
    Report->SetVariable(QStringLiteral("TAHSILATBELGENO"), p.TahsilatBelgeNo);
    Report->SetVariable(QStringLiteral("FATURABARKOD"), p.Kind == ftSatisIrsaliye ? QString() : p.Barkod);

    // The copy is taken from the working rows, which a connection made anew since the posting lost (a
    // commit whose answer was lost and that a later key found done): the lines on the screen go back first.
    if (!p.SpareCopied)
        FSale.Table().EnsureStored();
    copySpare(p);
    Report->Print(Settings.PrinterName, Settings.PrintPreview);
    return true;
}

bool TSaleClosing::designMayPrint(bool cash, bool card) const
{
    return Settings.PrinterType == 0 && (!(cash || card) || Settings.OdemedeRaporYazdir);
}

void TSaleClosing::copySpare(TPosted& p)
{
    if (p.SpareCopied)
        return;
    for (const QString& sql : SpareCopyStatements())
        FDb.execScript(sql);
    p.SpareCopied = true;
}

QStringList TSaleClosing::SpareCopyStatements() const
{
    const QString columns = QLatin1String(kSpareColumns);
    if (FSale.Table().Firebird()) {
        // Every line its own key, one above the highest already there.
        return { QStringLiteral("DELETE FROM TERVOTEMPTABLE"),
            QStringLiteral("INSERT INTO TERVOTEMPTABLE(ID, ") + columns
                + QStringLiteral(") SELECT (SELECT COALESCE(MAX(ID), 0) FROM TERVOTEMPTABLE) + ROW_NUMBER() OVER "
                                 "(ORDER BY ID), ")
                + columns + QStringLiteral(" FROM TERVOTABLE") };
    }
    return { QStringLiteral("DELETE FROM #TERVOTEMPTABLE"),
        QStringLiteral("INSERT INTO #TERVOTEMPTABLE(") + columns + QStringLiteral(") SELECT ") + columns
            + QStringLiteral(" FROM #TERVOTABLE ORDER BY ID") };
}

void TSaleClosing::IadeAl()
{
    if (FSale.Table().Count() == 0)
        return;
    QBuffer sale;
    WriteSaleStream(sale);
    FModule->ReadFatura(ftSatisIade, sale);
    FSale.ClearSale();
    BelgeNotu.clear();
}

bool TSaleClosing::CheckCustomerRisk(int card, long double amount)
{
    if (card <= 0 || !Settings.CheckRiskLimiti)
        return true;
    const QList<QVariantMap> rows = FDb.rows(FModule->FindCariSQL(card));
    if (rows.isEmpty())
        return true;
    const QVariantMap& row = rows.first();
    const long double bakiye = row.value(QStringLiteral("BAKIYE")).toDouble();
    const long double limit = row.value(QStringLiteral("RISKLIMITI")).toDouble();
    if (amount + bakiye > 0 && limit > 0 && amount + bakiye > limit) {
        Error(QStringLiteral("Hata"), QStringLiteral("Müşteri Limiti Aşılmış\r\r\nSatış Yapılamaz\r\r\n"));
        return false;
    }
    if (Settings.RiskSatis && bakiye > 0) {
        QVariant ref = row.value(QStringLiteral("SONODEMETARIHI"));
        if (ref.isNull() || !ref.toDateTime().isValid())
            ref = row.value(QStringLiteral("SONFATURATARIHI"));
        const QDate day = ref.isNull() ? QDate() : ref.toDateTime().date();
        if (day.isValid() && day.toJulianDay() < now().date().toJulianDay() - Settings.RiskGun) {
            Error(QStringLiteral("Hata"),
                QStringLiteral("Müşteri ") + QString::number(Settings.RiskGun)
                    + QStringLiteral(" Gündür Ödeme Yapmamış.\r\r\nSatış Yapılamaz\r\r\n"));
            return false;
        }
    }
    return true;
}

void TSaleClosing::LoadDefaultDesign()
{
    ReportLoaded = false;
    if (Settings.DizaynSor || Settings.DizaynName.isEmpty() || !Report)
        return;
    try {
        ReportLoaded = Report->LoadReport(Settings.DizaynName);
    } catch (const std::exception& e) {
        if (ShowMessage)
            ShowMessage(QStringLiteral("Hata"), QStringLiteral("Rapor Yüklenemedi"), QString::fromUtf8(e.what()));
    }
}

void TSaleClosing::ReadNumbers()
{
    if (!FSale.Table().Firebird())
        return;
    try {
        FModule->ReadNumbers(Settings.SatisIrsaliye ? QString() : Settings.BarkodBaslama);
    } catch (const std::exception&) {
        // A closing reads them again and shows what fails then.
    }
}

void TSaleClosing::WriteSaleStream(QIODevice& S)
{
    TSaleDocument doc;
    doc.CariID = FSale.Customer().Card;
    doc.BelgeNo = FModule->YeniSatisBelgeNo();
    doc.BelgeNotu = BelgeNotu;
    doc.SiraNo = FModule->siraNo();
    doc.Depo = FSale.Settings.Depo;
    doc.PersonelID = PersonelID;
    doc.Now = now();
    writeAndRewind(S, stream::writeFaturaStream(BuildSaleStream(FSale.Lines(), FSale.Totals(), doc)));
}

void TSaleClosing::WritePaymentStream(QIODevice& S, const TOdeme& O)
{
    TPaymentDocument doc;
    doc.CariID = FSale.Customer().Card;
    doc.BelgeNo = FModule->YeniCariGirisBelgeNo();
    doc.PersonelID = PersonelID;
    doc.Kasa = Settings.Kasa;
    doc.Now = now();
    writeAndRewind(S, stream::writeCariGirisStream(BuildPaymentStream(O, doc)));
}

void TSaleClosing::switchPriceGroup(bool card)
{
    if (SwitchPriceGroup)
        SwitchPriceGroup(card);
    else
        FSale.RepriceForCard(card, Settings.VISAFiyatGrubu);
}

void TSaleClosing::undoCardPrices(bool applied)
{
    if (applied)
        switchPriceGroup(false);
}

bool TSaleClosing::chooseBank(int& bank)
{
    bank = 0;
    return ChooseBank && ChooseBank(bank) && bank > 0;
}

bool TSaleClosing::showPayment(long double& total, bool cardApplied, TOdeme& split, long double& change)
{
    bool switched = false;
    TOdemeHost host;
    host.AskFor = AskFor;
    host.Error = Error;
    host.SwitchPriceGroup = [this, &switched](bool card) {
        switchPriceGroup(card);
        switched = true;
        return FSale.Totals().IskT;
    };
    host.AskAmount = AskAmount;
    host.ChooseBank = [this](TvzUniversalDataMod*, int& bank) { return chooseBank(bank); };
    host.Round = RoundToDigits;
    const bool all = FSale.Customer().Card == FSale.Settings.PesinCari;
    const bool ok
        = ShowPayment && ShowPayment(host, change, all, split, total, Settings.VISAFiyatDegistir, cardApplied);
    // Card prices applied inside the dialog changed what the sale comes to.
    if (ok && switched)
        total = FSale.Recalculate();
    return ok;
}

} // namespace vz

// Orders of the LOGO module (an order header with its lines, reserving the ordered quantities) and the
// e-invoice operations: posting a document together with its e-invoice identifier, and asking whether
// a document number is already posted.
#include "backoffice/DocumentStreams.h"
#include "backoffice/PostingSupport.h"
#include "backoffice/SqlText.h"
#include "backoffice/logo/LOGODataMod.h"
#include "backoffice/logo/LOGOOrderLayouts.h"
#include "data/Error.h"
#include "data/Helpers.h"

#include <QIODevice>

namespace vz {

using namespace posting;
using namespace stream;
using sqltext::quoted;

namespace {

// "INSERT INTO <table>(<columns>)" and "SELECT <values>": the form in which the ERP's own tools write orders.
QStringList insertSelect(const logo::TRowLayout& layout, const QString& table)
{
    QStringList columns;
    QStringList values;
    for (const logo::TRowColumn& column : layout.Columns) {
        columns << column.Name;
        values << column.Value;
    }
    return { QStringLiteral("INSERT INTO ") + table + '(' + columns.join(QStringLiteral(", ")) + ')',
        QStringLiteral("SELECT ") + values.join(QStringLiteral(", ")) };
}

} // namespace

double TvzLOGODataMod::SiparisSatirMatrah(const TFaturaHareket& line)
{
    // Each discount is a percentage of what the earlier ones left.
    double base = line.MIKTARI * line.FIYATI;
    for (double discount : { line.ISKONTO1, line.ISKONTO2, line.ISKONTO3, line.ISKONTO4 })
        base -= base * discount / 100.0;
    return base;
}

void TvzLOGODataMod::ReadSiparis(TFaturaTip tip, QIODevice& S)
{
    Q_UNUSED(tip); // received and given orders are written alike
    const QByteArray bytes = readWhole(S);
    if (bytes.size() < RecordLayout<TFaturaBaslik>::Size + RecordLayout<TFaturaHareket>::Size)
        return;
    const std::optional<FaturaStream> doc = readFaturaStream(bytes);
    if (!doc)
        return;
    const TFaturaBaslik& h = doc->Baslik;
    const QString orFiche = PeriodTable(QStringLiteral("ORFICHE"));
    const QString orfLine = PeriodTable(QStringLiteral("ORFLINE"));

    QStringList batch;
    batch << QStringLiteral("Set DateFormat DMY") << SiparisDeclarations()
          << QStringLiteral("Set @FaturaTarihi  = ") + DmyDateLiteral(false, when(h.TARIH))
          << QStringLiteral("Set @KayitTarihi   = ") + DmyDateLiteral(true, when(h.KAYITTARIHI))
          << QStringLiteral("Set @BelgeNo       = ") + quoted(h.BELGENO)
          << QStringLiteral("Set @PersonelID    = ") + num(h.PERSONELID)
          << QStringLiteral("Set @DepoID        = ") + num(h.DEPOID)
          << QStringLiteral("Set @CariID        = ") + num(h.CARIID)
          << QStringLiteral("Set @FaturaTutari  = ") + Amount(h.TUTARI)
          << QStringLiteral("Set @FaturaKDV     = ") + Amount(h.KDV) << QStringLiteral("Set @DovizID       = 0")
          << QStringLiteral("Set @Kur           = 0");
    batch << TimeAssignments();
    batch << QString()
          << insertSelect(logo::SiparisFisLayout().withValues({ { QStringLiteral("CLIENTREF"), num(h.CARIID) },
                              { QStringLiteral("CAMPAIGNCODE"), quoted(h.KAMPANYAKODU) } }),
                 orFiche)
          << QString()
          << QStringLiteral("Set @FaturaRef = ISNULL((SELECT LOGICALREF FROM ") + orFiche
            + QStringLiteral(" WHERE CLIENTREF = @CariID AND DATE_ = @FaturaTarihi AND FICHENO = @BelgeNo AND TIME_ = "
                             "@Time AND TOTALDISCOUNTED = @FaturaTutari AND SALESMANREF = @PersonelID), (SELECT "
                             "MAX(LOGICALREF) FROM ")
            + orFiche + QStringLiteral("))");
    const QString unitSetLines = FirmTable(QStringLiteral("UNITSETL"));
    for (const TFaturaHareket& line : doc->Hareketler) {
        const double base = SiparisSatirMatrah(line);
        batch << QString() << QStringLiteral("Set @Miktar = ") + Quantity(line.MIKTARI)
              << QStringLiteral("Set @Fiat = ") + Quantity(line.FIYATI)
              << QStringLiteral("Set @BirimRef = ") + num(line.BIRIMID)
              << QStringLiteral("Set @StokRef = ") + num(line.STOKID) << QStringLiteral("Set @KDV = ") + num(line.KDV)
              << QStringLiteral("Set @SatirKDVTutari = ") + Amount(line.KDVTUTARI)
              << QStringLiteral("Set @SatirKDVMatrah = ") + Amount(base)
              << QStringLiteral("Set @FaturaSatirNetTutar = ") + Amount(base)
              << QStringLiteral("Set @Carpan1 = (SELECT CONVFACT1 FROM ") + unitSetLines
                + QStringLiteral(" WHERE LOGICALREF = @BirimRef)")
              << QStringLiteral("Set @Carpan2 = (SELECT CONVFACT2 FROM ") + unitSetLines
                + QStringLiteral(" WHERE LOGICALREF = @BirimRef)")
              << QStringLiteral("Set @DovizID = ") + num(line.DOVIZID)
              << QStringLiteral("Set @VaryantID = ") + num(line.VARYANTID)
              << QStringLiteral("Set @IslemTuru2 = (SELECT UNITSETREF FROM ") + FirmTable(QStringLiteral("ITEMS"))
                + QStringLiteral(" WHERE LOGICALREF = @StokRef)");
        batch << insertSelect(logo::SiparisSatiriLayout(), orfLine);
    }

    // A failed order is kept under SQL/HATA and raised: the caller must not take it for posted.
    RunPostingBatch(batch, h.PERSONELID, QStringLiteral(".SQL"));
}

QString TvzLOGODataMod::SiparisDeclarations()
{
    return QStringLiteral(
        "Declare @FaturaTarihi DateTime, @KayitTarihi DateTime, @Saat int, @Dakika int, @Saniye int, @Time int, "
        "@FaturaTutari decimal(18, 8), @FaturaKDV decimal(18, 8), @CariID int, @PersonelID int, @DepoID int, "
        "@DovizID int, @Kur decimal(18, 8), @BelgeNo nvarchar(32), @FaturaRef int, @StokRef int, @BirimRef int, "
        "@Carpan1 decimal(18, 8), @Carpan2 decimal(18, 8), @Miktar decimal(18, 8), @Fiat decimal(18, 8), @KDV int, "
        "@SatirKDVTutari decimal(18, 8), @SatirKDVMatrah decimal(18, 8), @FaturaSatirNetTutar decimal(18, 8), "
        "@IslemTuru2 int, @VaryantID int");
}

void TvzLOGODataMod::ReadEFatura(TFaturaTip tip, QIODevice& S, const QString& ETTN)
{
    // The log row goes into the posting's own batch, keyed by the reference that batch produces: it
    // names the document just written even when the till's queue runs the batch later or another
    // document is posted meanwhile, and a batch that fails or is not run (a duplicate) logs nothing.
    // The batch is taken on its way to be run, so its trail file does not show the log row.
    const int modul = EFaturaModulID(tip);
    const QString key
        = tip == ftAlisIrsaliye || tip == ftSatisIrsaliye ? QStringLiteral("@FisRef") : QStringLiteral("@FaturaRef");
    const QString logRow = QStringLiteral("INSERT INTO ") + GetTablePrefix(true, true)
        + QStringLiteral("TBLEFATURALOG(MODULID, KARTNO, ETTN, TARIH) VALUES(") + num(modul) + ',' + key + ','
        + quoted(ETTN) + ',' + QStringLiteral("GETDATE()") + ')';
    const TExecuteSQL queue = FExecuteSQL;
    FExecuteSQL = [this, queue, logRow](QObject* sender, const QStringList& batch) {
        QStringList withLog = batch;
        withLog << logRow;
        if (queue)
            queue(sender, withLog);
        else
            ExecQuery(withLog.join(kCRLF), false);
    };
    try {
        ReadFatura(tip, S);
    } catch (...) {
        FExecuteSQL = queue;
        throw;
    }
    FExecuteSQL = queue;
}

// ---- E-invoices ------------------------------------------------------------------------------------------

int TvzLOGODataMod::EFaturaModulID(TFaturaTip tip)
{
    switch (tip) {
    case ftAlis:
        return 13;
    case ftSatis:
        return 12;
    case ftAlisIade:
        return 15;
    case ftSatisIade:
        return 14;
    case ftAlisIrsaliye:
        return 73;
    case ftSatisIrsaliye:
        return 72;
    case ftGelir:
        return 998;
    case ftGider:
        return 999;
    default:
        return 0;
    }
}

bool TvzLOGODataMod::EFaturaExists(int modul, int cariID, const QString& BNo)
{
    Q_UNUSED(cariID);
    int trCode = 0;
    int grpCode = 0;
    switch (modul) {
    case 12:
    case 72:
        trCode = 8;
        grpCode = 2;
        break;
    case 13:
    case 73:
        trCode = 1;
        grpCode = 1;
        break;
    case 14:
        trCode = 3;
        grpCode = 2;
        break;
    case 15:
        trCode = 6;
        grpCode = 1;
        break;
    default:
        break;
    }
    const QString table = modul == 72 || modul == 73 ? QStringLiteral("STFICHE") : QStringLiteral("INVOICE");
    return FirstValue(QStringLiteral("Select COUNT(*) FROM ") + GetTablePrefix(true, true) + table
                   + QStringLiteral(" WHERE ") + QStringLiteral(" FICHENO = ") + quoted(BNo) + QStringLiteral(" AND ")
                   + QStringLiteral(" TRCODE = ") + num(trCode) + QStringLiteral(" AND ")
                   + QStringLiteral(" GRPCODE = ") + num(grpCode),
               0)
               .toLongLong()
        > 0;
}

} // namespace vz

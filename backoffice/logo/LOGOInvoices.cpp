// Invoices and dispatch notes written straight into the ERP's period tables: one batch per document
// that numbers it, writes the invoice, the stock voucher, the e-document detail, the account and
// payment lines, a stock line per document line with its discount lines, and the document discounts.
#include "backoffice/logo/LOGODataMod.h"

#include "backoffice/DocumentStreams.h"
#include "backoffice/PostingSupport.h"
#include "backoffice/SqlText.h"
#include "backoffice/logo/LOGODocumentRows.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/MobileEvents.h"
#include "data/SqlTrail.h"

#include <QThread>

#include <functional>

namespace vz {

using posting::kCRLF;
using posting::num;
using posting::readWhole;
using posting::when;
using sqltext::quoted;

namespace {

// The ERP's codes of a document kind.
struct TLogoKind
{
    // Handed to IsDuplicatePosting. checkVZBelgeExist turns these same module numbers back into
    // transaction codes, so a changed or added number has to be matched there.
    int ModulID;
    int TRCode;
    int TRCodeNoCari; // a sale without customer is a retail sale
    // Fills both @IslemTuru2 and @ExtType in the batch.
    int GrpCode;
    int IOCode;
    int CariTRCode; // TRCODE of the account line
    int Sign;
    // 1 for the two return kinds, 0 otherwise.
    int RetCostType;
    int ItemAccType; // TYP of the item's account look-up
    int VatAccModule; // MODNR of the VAT account look-up
    // When false, the batch sets @FaturaRef to 0, @FaturaNo to an empty string and @Billed to 0
    // instead of reading them from a new invoice row.
    bool Invoice; // writes an invoice row
};

// ftAlis .. ftSatisIrsaliye; other kinds are not posted in this mode.
bool logoKind(TFaturaTip tip, TLogoKind& kind)
{
    // The braces fill TLogoKind by position, so reordering its fields silently shifts these codes.
    // An unlisted kind leaves `kind` untouched and returns false, which ReadFatura turns into an
    // error.
    switch (tip) {
    case ftAlis:
        kind = { 3, 1, 1, 1, 1, 31, 1, 0, 1, 40, true };
        return true;
    case ftSatis:
        // A sale to a customer is posted as 8 and one without as 7; the two codes differ for this
        // kind alone.
        kind = { 2, 8, 7, 2, 3, 38, 0, 0, 3, 41, true };
        return true;
    case ftAlisIade:
        kind = { 5, 6, 6, 1, 4, 36, 0, 1, 2, 0, true };
        return true;
    case ftSatisIade:
        kind = { 4, 3, 3, 2, 1, 33, 1, 1, 1, 0, true };
        return true;
    case ftAlisIrsaliye:
        kind = { 158, 1, 1, 1, 1, 38, 1, 0, 2, 0, false };
        return true;
    case ftSatisIrsaliye:
        // Both transaction codes are 8, so a sales dispatch note without customer keeps the code
        // that checkVZBelgeExist looks for under module 157.
        kind = { 157, 8, 8, 2, 3, 8, 0, 0, 1, 0, false };
        return true;
    default:
        return false;
    }
}

// T-SQL variables live only until the end of their batch, so the statements that follow must be
// sent together with this one. Assigning a longer text to a VarChar variable cuts it without an
// error: @OK3 keeps 11 characters.
const QString kDeclarations = QStringLiteral(
    "Declare @FaturaTarihi DateTime, @KayitTarihi DateTime, @Saat Int, @Dakika Int, @Saniye Int, @Time Int, "
    "@SatirIndirim Decimal(18, 8), @ToplamIndirim Decimal(18, 8), @FaturaTutari Decimal(18, 8), "
    "@FaturaKDV Decimal(18, 8), @NetTutar Decimal(18, 8), @FaturaOzelKod VarChar(11), @OK3 VarChar(11), "
    "@Kampanya VarChar(64), @CariID Int, @PersonelID Int, @DepoID Int, @CostGrp Int, @IslemTuru Int, "
    "@IslemTuru2 Int, @ExtType Int, @IOCode Int, @CariHesapTuru Int, @DovizID Int, @Kur Decimal(18, 8), "
    "@BelgeNo nVarChar(32), @FaturaNo nVarChar(32), @Billed Int, @LR Int, @FaturaRef Int, @FisRef Int, "
    "@FisSatirNo Int, @SiraNo Int, @StokRef Int, @BirimRef Int, @BirimSetRef Int, @Carpan1 Decimal(18, 8), "
    "@Carpan2 Decimal(18, 8), @Miktar Decimal(18, 8), @Fiat Decimal(18, 8), @SatirKDVsi Int, "
    "@SatirKDVTutari Decimal(18, 8), @SatirKDVDahil Int, @StokMuhKod Int, @StokKDVMuhKod Int, @SiparisNo Int, "
    "@SiparisSatirNo Int, @VaryantID Int, @IndirimToplam Decimal(18, 4), @SatirNetTutar Decimal(18, 8)");

// The amounts a line is written with: its discounts (each on what the earlier ones left) as the batch
// writes them, and its share of the document discounts.
struct TLineAmounts
{
    // Rates of zero get no entry, since each entry becomes one discount row behind the stock line.
    QVector<QPair<double, double>> Discounts; // rate, amount
    // The sum of the rounded amounts, not a rounded sum, so it equals what the discount rows add
    // up to.
    double LineDiscount = 0;
    // Stays 0 when there is no document discount or the lines' nets add up to zero.
    double DocumentShare = 0;
};

// Each line discount applies to what the earlier ones left. The document discounts are spread over the
// lines in proportion to their net, the last line taking what rounding left, so that the lines' VAT
// bases add up to the document's discounted total. `written` rounds an amount as the batch writes it.
QVector<TLineAmounts> LineAmounts(const QVector<stream::TFaturaHareket>& lines, double altIskonto1, double altIskonto2,
    const std::function<double(double)>& written)
{
    // Runs parallel to `lines`: ReadFatura pairs the two by index.
    QVector<TLineAmounts> amounts(lines.size());
    QVector<double> nets(lines.size());
    double netSum = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const stream::TFaturaHareket& line = lines.at(i);
        TLineAmounts& a = amounts[i];
        // The base the next rate applies to. For 10 pieces at 20 with rates 10 and 5, B starts at
        // 200; the first discount is 20 and leaves 180, the second is 9, so LineDiscount is 29 and
        // the net 171.
        double B = line.MIKTARI * line.FIYATI;
        for (double rate : { line.ISKONTO1, line.ISKONTO2, line.ISKONTO3, line.ISKONTO4 }) {
            if (rate != 0) {
                // Only the stored amount is rounded. B goes down by the unrounded figure, so the
                // rounding of one discount does not carry into the next.
                a.Discounts.append({ rate, written(rate * B / 100) });
                a.LineDiscount += a.Discounts.last().second;
            }
            B -= B * rate / 100;
        }
        // Uses the rounded discounts, so the net agrees with the rows the batch writes for this
        // line.
        nets[i] = line.MIKTARI * line.FIYATI - a.LineDiscount;
        netSum += nets[i];
    }
    // As the batch writes the header's document discount: the two together.
    const double documentDiscount = written(altIskonto1 + altIskonto2);
    // A zero net sum would make the proportion below a division by zero. Passing this test also
    // means there is at least one line, which last() relies on.
    if (documentDiscount == 0 || netSum == 0)
        return amounts;
    double given = 0;
    // Stops before the last line. With three lines of equal net, a document discount of 10 and
    // rounding to two decimals, the first two get 3.33 each and the last gets 3.34. A single line
    // skips the loop and takes the whole discount.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        amounts[i].DocumentShare = written(documentDiscount * nets.at(i) / netSum);
        given += amounts.at(i).DocumentShare;
    }
    amounts.last().DocumentShare = written(documentDiscount - given);
    return amounts;
}

} // namespace

void TvzLOGODataMod::ReadFatura(TFaturaTip tip, QIODevice& S)
{
    // Orders branch off before the device is read, so that ReadSiparis receives it unconsumed.
    if (tip == ftAlinanSiparis || tip == ftVerilenSiparis) {
        ReadSiparis(tip, S);
        return;
    }
    const QByteArray bytes = readWhole(S);
    // Input that is too short, cannot be parsed or has no lines ends here quietly: nothing is
    // posted and no error is raised. From there on `lines` holds at least one entry.
    if (bytes.size() < 9856)
        return;
    const std::optional<stream::FaturaStream> doc = stream::readFaturaStream(bytes);
    if (!doc || doc->Hareketler.isEmpty())
        return;
    TLogoKind kind {};
    // Stock issues, income and expense documents have no codes in the ERP's document tables.
    if (!logoKind(tip, kind))
        throw Error(QStringLiteral("Bu belge türü LOGO'ya aktarılamaz (tür %1).").arg(int(tip)));

    // Working copies, because VAT-inclusive pricing rewrites the header and the lines below.
    stream::TFaturaBaslik h = doc->Baslik;
    QVector<stream::TFaturaHareket> lines = doc->Hareketler;

    // The gross total has to be summed before the next block, which clears the VAT amounts it
    // adds. With VAT-inclusive prices, 10 pieces at 20 plus 36 VAT give 236; otherwise the total
    // is 200 and the VAT enters through @FaturaKDV.
    double G = 0;
    for (const stream::TFaturaHareket& line : lines)
        G += line.MIKTARI * line.FIYATI + (FKDVDahilFiyatlar ? line.KDVTUTARI : 0);
    if (FKDVDahilFiyatlar) {
        // TUTARI must take up the VAT before KDV is cleared; from here it serves only the
        // duplicate check. With KDV at 0, @NetTutar does not add a second time the VAT already
        // contained in @FaturaTutari.
        h.TUTARI += h.KDV;
        h.KDV = 0;
        for (stream::TFaturaHareket& line : lines) {
            // Needs the rate before it is cleared: a price of 20 at 18 percent becomes 23.6.
            line.FIYATI = line.FIYATI * (line.KDV + 100) / 100;
            line.KDV = 0;
            line.KDVTUTARI = 0;
        }
    }
    // Runs after the price change, so with VAT-inclusive prices the rates apply to prices
    // including VAT. Rounding goes through the text Amount produces, so the figures computed here
    // are the ones that appear in the SQL.
    const QVector<TLineAmounts> amounts
        = LineAmounts(lines, h.ALTISKONTO1, h.ALTISKONTO2, [](double value) { return Amount(value).toDouble(); });
    // The header's line-discount total is that of the discount lines it heads; a stream whose lines
    // carry no rates keeps its own.
    double satirIndirim = 0;
    for (const TLineAmounts& a : amounts)
        satirIndirim += a.LineDiscount;
    if (satirIndirim == 0)
        satirIndirim = h.SATIRISKONTOSU;
    // 1 for a customer whose ACCEPTEINV is 1, 2 for other customers, and 0 under GO2, where the
    // card is not queried. It later chooses between the e-invoice and e-archive detail.
    int E = 0;
    if (!FLogoGO2)
        E = FirstValue(QStringLiteral("SELECT ACCEPTEINV FROM ") + FirmTable(QStringLiteral("CLCARD"))
                    + QStringLiteral(" WHERE LOGICALREF = ") + num(h.CARIID),
                0)
                    .toInt()
                == 1
            ? 1
            : 2;

    const QString invoiceTable = PeriodTable(QStringLiteral("INVOICE"));
    const QString voucherTable = PeriodTable(QStringLiteral("STFICHE"));
    const QString lineTable = PeriodTable(QStringLiteral("STLINE"));
    const bool satis = tip == ftSatis || tip == ftSatisIrsaliye;
    // The invoice and the voucher share this code through @IslemTuru, and both read-back queries
    // filter on it.
    const int trCode = h.CARIID < 1 ? kind.TRCodeNoCari : kind.TRCode;

    // SET DATEFORMAT governs how SQL Server reads date strings, so it comes before the first date
    // assignment.
    QStringList batch { QStringLiteral("Set DateFormat DMY"), kDeclarations };
    // @NetTutar is computed once, here, so its four operands must be set first and later changes
    // to @SatirIndirim do not affect it. A total of 200 with 10 document discount, 29 line
    // discount and 28.98 VAT gives 189.98. A salesman who is not found yields an empty
    // @FaturaOzelKod.
    batch << QStringLiteral("Set @FaturaTarihi = ") + DateLiteral(false, when(h.TARIH))
          << QStringLiteral("Set @KayitTarihi = ") + DateLiteral(true, when(h.KAYITTARIHI))
          << QStringLiteral("Set @SatirIndirim = ") + Amount(satirIndirim)
          << QStringLiteral("Set @ToplamIndirim = ") + Amount(h.ALTISKONTO1 + h.ALTISKONTO2)
          << QStringLiteral("Set @FaturaTutari = ") + Amount(G) << QStringLiteral("Set @FaturaKDV = ") + Amount(h.KDV)
          << QStringLiteral("Set @NetTutar = @FaturaTutari - @ToplamIndirim - @SatirIndirim + @FaturaKDV")
          << QStringLiteral("Set @FaturaOzelKod = LEFT(ISNULL((SELECT CODE + ' ' + DEFINITION_ FROM LG_SLSMAN WHERE "
                            "LOGICALREF = ")
            + num(h.PERSONELID) + QStringLiteral("), ''), 11)")
          << QStringLiteral("Set @CariID = ") + num(h.CARIID);
    // Comes after @KayitTarihi is set, the same order checkVZBelgeExist uses, so that posting and
    // check work from the same @Time.
    batch << TimeAssignments();
    // @DepoID must precede the @CostGrp look-up that reads it; a warehouse not found for this firm
    // gives cost group 0.
    batch << QStringLiteral("Set @IslemTuru = ") + num(trCode) << QStringLiteral("Set @IOCode = ") + num(kind.IOCode)
          << QStringLiteral("Set @CariHesapTuru = ") + num(kind.CariTRCode)
          << QStringLiteral("Set @IslemTuru2 = ") + num(kind.GrpCode)
          << QStringLiteral("Set @ExtType = ") + num(kind.GrpCode) << QStringLiteral("Set @DovizID = 0")
          << QStringLiteral("Set @Kur = 1") << QStringLiteral("Set @DepoID = ") + num(h.DEPOID)
          << QStringLiteral("Set @CostGrp = ISNULL((SELECT COSTGRP FROM L_CAPIWHOUSE WHERE NR = @DepoID AND FIRMNR = ")
            + num(FFirma.toInt()) + QStringLiteral("), 0)")
          << QStringLiteral("Set @PersonelID = ") + num(h.PERSONELID)
          << QStringLiteral("Set @Kampanya = ") + quoted(h.KAMPANYAKODU)
          << QStringLiteral("Set @OK3 = ") + quoted(h.OZELKOD3);

    batch << QStringLiteral("Set @BelgeNo = ") + quoted(NumberDocument(h.BELGENO, invoiceTable)) << QString();
    // For sales and sales dispatch notes this replaces the salesman text assigned to
    // @FaturaOzelKod above; purchases and purchase returns, like sales returns, keep that text.
    if (satis)
        batch << (h.ISTIYOR == 1 ? QStringLiteral("Set @FaturaOzelKod = 'R'")
                                 : QStringLiteral("Set @FaturaOzelKod = 'GR'"));

    const bool eFatura = tip == ftSatis && FEFatura;
    const QString vatCode = FSigara ? QStringLiteral("806") : QStringLiteral("''");
    const QString vatReason = FSigara ? quoted(QString::fromUtf8(logo::kSigaraMuafiyetNedeni)) : QStringLiteral("''");
    const QString firm = GetTablePrefix(false, true);

    // The e-invoice state goes out for sales invoices only; the other invoice kinds are written
    // with 0.
    if (kind.Invoice) {
        logo::TRowValues v { { QStringLiteral("FIRM"), firm },
            { QStringLiteral("EINVOICE"), num(tip == ftSatis ? E : 0) },
            { QStringLiteral("PROFILEID"), eFatura ? QStringLiteral("1") : QStringLiteral("0") },
            { QStringLiteral("EDESCRIPTION"), eFatura ? QStringLiteral("'1'") : QStringLiteral("''") },
            { QStringLiteral("VATEXCEPTCODE"), vatCode }, { QStringLiteral("VATEXCEPTREASON"), vatReason } };
        // The reference is read back after the insert by matching the document's own values, with
        // the table's highest reference as fallback. The match needs @BelgeNo to hold the invoice
        // number and @SatirIndirim the header total. @FaturaNo then keeps the invoice number,
        // because @BelgeNo is about to be reassigned.
        batch << NextRefSQL(invoiceTable) << InsertRow(logo::invoiceRow(), invoiceTable, v) << QString()
              << QStringLiteral("Set @FaturaRef = ISNULL(  (SELECT LOGICALREF FROM ") + invoiceTable
                + QStringLiteral(" WHERE CLIENTREF = @CariID AND DATE_ = @FaturaTarihi AND FICHENO = @BelgeNo AND "
                                 "GRPCODE = @IslemTuru2  AND TRCODE = @IslemTuru AND TIME_ = @Time AND TOTALDISCOUNTED "
                                 "= @FaturaTutari - @SatirIndirim - @ToplamIndirim AND SALESMANREF = @PersonelID),  "
                                 "(SELECT MAX(LOGICALREF) FROM ")
                + invoiceTable + QStringLiteral("))")
              << QStringLiteral("Set @FaturaNo = @BelgeNo") << QStringLiteral("Set @Billed = 1");
    } else {
        batch << QStringLiteral("Set @FaturaRef = 0") << QStringLiteral("Set @FaturaNo = ''")
              << QStringLiteral("Set @Billed = 0");
    }

    // The voucher is numbered against its own table, so @BelgeNo changes meaning here from invoice
    // number to voucher number.
    const QString fisNo = QStringLiteral("Set @BelgeNo = ") + quoted(NumberDocument(h.BELGENO, voucherTable));
    batch << fisNo << fisNo;
    // Written for dispatch notes too, which is why checkVZBelgeExist can look for either sort of
    // document in this table. The read-back still relies on @SatirIndirim being the header total.
    batch << NextRefSQL(voucherTable)
          << InsertRow(logo::voucherRow(), voucherTable,
                 { { QStringLiteral("EINVOICE"), FEFatura ? QStringLiteral("1") : QStringLiteral("0") },
                     { QStringLiteral("VATEXCEPTCODE"), vatCode }, { QStringLiteral("VATEXCEPTREASON"), vatReason } })
          << QStringLiteral("Set @FisRef = ISNULL(  (SELECT LOGICALREF FROM ") + voucherTable
            + QStringLiteral(
                " WHERE CLIENTREF = @CariID AND DATE_ = @FaturaTarihi AND FICHENO = @BelgeNo AND GRPCODE = "
                "@IslemTuru2  AND TRCODE = @IslemTuru AND TOTALDISCOUNTED = @FaturaTutari - @SatirIndirim - "
                "@ToplamIndirim AND SALESMANREF = @PersonelID),  (SELECT MAX(LOGICALREF) FROM ")
            + voucherTable + QStringLiteral("))");

    // GO2 has to be excluded here: E is 0 there and would otherwise select the e-archive row.
    if (eFatura && !FLogoGO2) {
        batch << (E == 1 ? InsertRow(logo::eInvoiceDetailRow(), PeriodTable(QStringLiteral("EINVOICEDET")))
                         : InsertRow(logo::eArchiveDetailRow(), PeriodTable(QStringLiteral("EARCHIVEDET"))));
    }

    const logo::TRowValues signValue { { QStringLiteral("SIGN"), num(kind.Sign) } };
    const QString accountTable = PeriodTable(QStringLiteral("CLFLINE"));
    const QString paymentTable = PeriodTable(QStringLiteral("PAYTRANS"));
    batch << NextRefSQL(accountTable) << InsertRow(logo::accountLineRow(), accountTable, signValue)
          << NextRefSQL(paymentTable) << InsertRow(logo::paymentLineRow(), paymentTable, signValue);
    // Set once per document, since stock lines and discount rows share the numbering. A first line
    // with two discounts takes 1, 2 and 3, and the next stock line gets 4.
    batch << QStringLiteral("Set @FisSatirNo   = 0") << QStringLiteral("Set @SiraNo       = 0");

    // These values are the same for each line; what differs between lines reaches the insert
    // through the SQL variables set in the loop.
    const logo::TRowValues lineValues { { QStringLiteral("RETCOSTTYPE"), num(kind.RetCostType) },
        { QStringLiteral("ADDTAXAMNTISUPD"), FKDVDahilFiyatlar ? QStringLiteral("1") : QStringLiteral("0") },
        { QStringLiteral("VATEXCEPTCODE"), vatCode }, { QStringLiteral("VATEXCEPTREASON"), vatReason } };
    for (int i = 0; i < lines.size(); ++i) {
        const stream::TFaturaHareket& line = lines.at(i);
        const TLineAmounts& lineAmounts = amounts.at(i);
        batch << (FKDVDahilFiyatlar ? QStringLiteral("Set @SatirKDVDahil       = 1")
                                    : QStringLiteral("Set @SatirKDVDahil       = 0"));
        // Order matters: @BirimRef is read by both conversion factors, @StokRef and @SatirKDVsi by
        // the account look-ups. An unknown unit set falls back to 5, a missing account to 0.
        // @SatirNetTutar takes off the line's own discounts and its document share: 10 at 20 with
        // 29 and 10 leaves 161.
        batch << QStringLiteral("Set @StokRef = ") + num(line.STOKID)
              << QStringLiteral("Set @Miktar = ") + Quantity(line.MIKTARI)
              << QStringLiteral("Set @Fiat = ") + Quantity(line.FIYATI)
              << QStringLiteral("Set @BirimRef = ") + num(line.BIRIMID)
              << QStringLiteral("Set @BirimSetRef = ISNULL((SELECT LOGICALREF FROM ")
                + FirmTable(QStringLiteral("UNITSETF")) + QStringLiteral(" WHERE CODE = ") + quoted(line.BIRIMSETKODU)
                + QStringLiteral("), 5)")
              << QStringLiteral("Set @SatirKDVsi = ") + num(line.KDV)
              << QStringLiteral("Set @SatirKDVTutari = ") + Amount(line.KDVTUTARI)
              << QStringLiteral("Set @Carpan1 = (SELECT CONVFACT1 FROM ") + FirmTable(QStringLiteral("UNITSETL"))
                + QStringLiteral(" WHERE LOGICALREF = @BirimRef)")
              << QStringLiteral("Set @Carpan2 = (SELECT CONVFACT2 FROM ") + FirmTable(QStringLiteral("UNITSETL"))
                + QStringLiteral(" WHERE LOGICALREF = @BirimRef)")
              << QStringLiteral("Set @DovizID = ") + num(line.DOVIZID)
              << QStringLiteral("Set @VaryantID = ") + num(line.VARYANTID) << QStringLiteral("Set @Kur = 1")
              << QStringLiteral("Set @FisSatirNo = @FisSatirNo + 1") << QStringLiteral("Set @SiraNo = @SiraNo + 1")
              << QStringLiteral("Set @StokMuhKod = ISNULL((SELECT TOP 1 ACCOUNTREF FROM ")
                + FirmTable(QStringLiteral("CRDACREF"))
                + QStringLiteral(" WHERE CARDREF = @StokRef AND TRCODE = 1 AND TYP = ") + num(kind.ItemAccType)
                + QStringLiteral("), 0)")
              << QStringLiteral("Set @StokKDVMuhKod = ISNULL((SELECT TOP 1 ACCOUNTREF FROM ")
                + FirmTable(QStringLiteral("ACCCODES")) + QStringLiteral(" WHERE MODNR = ") + num(kind.VatAccModule)
                + QStringLiteral(" AND VATRATE = @SatirKDVsi), 0)")
              << QStringLiteral("Set @FisRef = (SELECT MAX(LOGICALREF) FROM ") + voucherTable + QStringLiteral(")")
              << NextRefSQL(lineTable) << QStringLiteral("Set @SiparisNo = ") + num(h.SIPARISNO)
              << QStringLiteral("Set @SiparisSatirNo = ") + num(line.SIPARISID)
              << QStringLiteral("Set @SatirNetTutar = @Fiat * @Miktar - ")
                + Amount(lineAmounts.LineDiscount + lineAmounts.DocumentShare)
              << QString();
        batch << InsertRow(logo::stockLineRow(), lineTable, lineValues);

        // From here @SatirIndirim holds a rate and no longer the header total, so statements that
        // need the total must stay above the line loop.
        for (const QPair<double, double>& discount : lineAmounts.Discounts) {
            batch << QStringLiteral("Set @SatirIndirim = ") + Amount(discount.first)
                  << QStringLiteral("Set @IndirimToplam = ") + Amount(discount.second)
                  << QStringLiteral("Set @FisSatirNo = @FisSatirNo + 1")
                  << QStringLiteral("Set @SiraNo     = @SiraNo + 1") << NextRefSQL(lineTable)
                  << InsertRow(logo::lineDiscountRow(), lineTable);
        }
    }
    // The header carries the two document discounts as one sum, but each nonzero one gets its own
    // row. Here @SatirIndirim holds an amount, not a rate.
    for (double amount : { h.ALTISKONTO1, h.ALTISKONTO2 }) {
        if (amount != 0) {
            batch << QStringLiteral("Set @SatirIndirim = ") + Amount(amount)
                  << QStringLiteral("Set @FisSatirNo = @FisSatirNo + 1")
                  << QStringLiteral("Set @SiraNo     = @SiraNo + 1") << NextRefSQL(lineTable)
                  << InsertRow(logo::documentDiscountRow(), lineTable);
        }
    }

    // A document that could not be checked, saved or run is not posted: the caller hears of it and
    // the batch is kept under SQL/HATA.
    bool duplicate = false;
    // The check comes after the batch is complete, so that a duplicate or a failed check can still
    // be saved with its full text. RunPostingBatch stays outside this try, so its errors do not
    // pass through this handler.
    try {
        duplicate = IsDuplicatePosting(
            kind.ModulID, h.PERSONELID, h.CARIID, when(h.KAYITTARIHI), h.TUTARI, h.BELGENO, h.ISTIYOR);
        // A duplicate raises no error: its batch is saved under its own file name and not run.
        if (duplicate)
            saveTrailText(
                getSaveFileName(num(h.PERSONELID), false) + QStringLiteral("_MUKERRER_FATURA.SQL"), batch.join(kCRLF));
    } catch (const Error& e) {
        SaveFailedPosting(batch, e.Message(), h.PERSONELID, QStringLiteral(".SQL"));
        throw;
    }
    if (!duplicate)
        RunPostingBatch(batch, h.PERSONELID, QStringLiteral(".SQL"));
    // Blocks the calling thread, after a skipped duplicate as well as after a posting.
    if (FPostingPauseMs > 0)
        QThread::msleep(ulong(FPostingPauseMs));
}

bool TvzLOGODataMod::checkVZDataExist(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
    const QString& BelgeNo, bool useSQLServer, const QString& uDateFormat, bool checkFromVZData)
{
    // Without checkFromVZData the ERP's own tables are searched, and useSQLServer and uDateFormat
    // play no part. Otherwise the count comes from the CheckVZDataSQL query, which is not given
    // the document number.
    if (!checkFromVZData)
        return checkVZBelgeExist(modul, personel, Cari, Tarih, Tutar, BelgeNo);
    return FirstValue(CheckVZDataSQL(
                          GetTablePrefix(false, true), modul, personel, Cari, Tarih, Tutar, useSQLServer, uDateFormat),
               0)
               .toLongLong()
        > 0;
}

// Recognises a document by salesman, customer, day, time and transaction code. The amount and the
// document number are left unnamed because they take no part: the same document sent again with
// another amount still counts as present.
bool TvzLOGODataMod::checkVZBelgeExist(
    int modul, int personel, int Cari, const QDateTime& Tarih, double, const QString&)
{
    QStringList sql { QStringLiteral("Set DateFormat DMY"),
        QStringLiteral("Declare @KayitTarihi DateTime, @Saat Int, @Dakika Int, @Saniye Int, @Time Int, @Plasiyer Int,  "
                       "@CariID Int, @Tutar Decimal(18, 4), @TRCode Int"),
        QStringLiteral("Set @KayitTarihi = ") + DateLiteral(true, Tarih),
        QStringLiteral("Set @Plasiyer = ") + num(personel), QStringLiteral("Set @CariID = ") + num(Cari) };
    sql << TimeAssignments();
    // Module 9 is looked up in the account lines instead of the vouchers. The creation time is
    // packed to compare with @Time: 14:30:05 gives 14 * 16777216 + 30 * 65536 + 5 * 256 =
    // 236848384. CONVERT style 104 yields day, month and year only, so the dates compare by day.
    if (modul == 9) {
        sql << QStringLiteral("Select Count(*) from ") + PeriodTable(QStringLiteral("CLFLINE"))
                + QStringLiteral(
                    "  WHERE SALESMANREF = @Plasiyer AND CLIENTREF = @CariID AND  (CAPIBLOCK_CREATEDHOUR * 256 * 256 * "
                    "256) + (CAPIBLOCK_CREATEDMIN * 256 * 256) + (CAPIBLOCK_CREATEDSEC * 256) = @Time AND    "
                    "CONVERT(VARCHAR, DATE_, 104) = CONVERT(VARCHAR, @KayitTarihi, 104) AND  ((MODULENR = 10 AND "
                    "TRCODE = 1) or (MODULENR = 6 AND TRCODE IN ( 61, 62)) Or (MODULENR = 5 AND TRCODE = 70))");
    } else {
        // A retail sale (no customer) was posted with code 7: the check looks for that code.
        int trCode = 0;
        // The reverse of the codes in logoKind, and it must stay in step with them.
        if (modul == 2)
            trCode = Cari < 1 ? 7 : 8;
        else if (modul == 157)
            trCode = 8;
        else if (modul == 3 || modul == 158)
            trCode = 1;
        else if (modul == 4)
            trCode = 3;
        else if (modul == 5)
            trCode = 6;
        // For an unknown module @TRCode stays NULL. No row equals NULL, so the count is 0 and the
        // document is reported as not present.
        if (trCode != 0)
            sql << QStringLiteral("Set @TRCode = ") + num(trCode);
        sql << QStringLiteral("Select Count(*) from ") + PeriodTable(QStringLiteral("STFICHE"))
                + QStringLiteral(
                    " WHERE CONVERT(VARCHAR, DATE_, 104) = CONVERT(VARCHAR, @KayitTarihi, 104) AND  FTIME = "
                    "@Time AND CLIENTREF = @CariID AND SALESMANREF = @Plasiyer AND TRCODE = @TRCode");
    }
    return FirstValue(sql.join(kCRLF), 0).toLongLong() > 0;
}

} // namespace vz

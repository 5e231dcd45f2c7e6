// Collections and depot transfers of the LOGO module: a collection stream becomes the ERP's cash-box,
// cheque, bill and credit-card documents with the customer's account and payment lines; a depot
// movement stream becomes a warehouse transfer voucher with two stock lines per line. Each is one
// SQL Server batch, kept as a trail file and run as one unit.
#include "backoffice/DocumentStreams.h"
#include "backoffice/PostingSupport.h"
#include "backoffice/SqlText.h"
#include "backoffice/logo/LOGOCollectionLayouts.h"
#include "backoffice/logo/LOGODataMod.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/SqlTrail.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"

#include <QIODevice>
#include <QMutexLocker>
#include <QThread>

namespace vz {

using namespace posting;
using namespace stream;
using sqltext::quoted;

namespace {

// Collection amounts: four decimals, no digit before the point below 1 (".5000"), always '.'.
QString tahsilatTutari(double value)
{
    return FormatFloat(QStringLiteral(".0000"), value, FixedFormat());
}

QString dateOnly(double days)
{
    // Drops the time of day. The literal is day first, so it relies on the Set DateFormat DMY at
    // the head of each batch.
    return DmyDateLiteral(false, when(days));
}

// "<prefix>" followed by the reference `R` zero-padded to six digits, computed by the server.
QString islemNoSQL(const QString& P, const QString& R)
{
    // With prefix VZ and a reference of 42 the text is two bytes long, four zeros are added and
    // @IslemNo becomes VZ000042. The reference may have at most six digits: REPLICATE returns NULL
    // for a negative count, and that makes the whole number NULL.
    return QStringLiteral("Set @IslemNo = ") + quoted(P)
        + QStringLiteral(" + REPLICATE('0', 6 - DataLength(LTrim(RTrim(Convert(VarChar(32), ") + R
        + QStringLiteral("))))) + LTrim(RTrim((Convert(VarChar(32), ") + R + QStringLiteral("))))");
}

QString maxRefSQL(const QString& variable, const QString& table)
{
    // Used after an insert to pick up the key of the row just written, so it has to follow that
    // insert; on an empty table it gives NULL.
    return QStringLiteral("Set ") + variable + QStringLiteral(" = (SELECT MAX(LOGICALREF) FROM ") + table + ')';
}

QString nextRefSQL(const QString& variable, const QString& table)
{
    // An empty table starts at 1; with 41 as the highest key the result is 42. Nothing is
    // reserved, so a second call before the insert gives the same number.
    return QStringLiteral("Set ") + variable + QStringLiteral(" = ISNULL((SELECT MAX(LOGICALREF) FROM ") + table
        + QStringLiteral("), 0) + 1");
}

} // namespace

QString TvzLOGODataMod::MaskCardNo(const QString& cardNo)
{
    // What a trail file may keep of a card: the issuer's first six digits and the last four.
    const QString digits = cardNo.trimmed();
    // With four characters or fewer, keeping the last four would show the whole value, so all of
    // it is starred.
    if (digits.size() <= 4)
        return QString(digits.size(), QLatin1Char('*'));
    // The first six are kept only from 13 characters up, where at least three stay hidden:
    // 1234567890123456 becomes 123456******3456, while the ten characters 1234567890 become
    // ******7890.
    const int head = digits.size() >= 13 ? 6 : 0;
    return digits.left(head) + QString(digits.size() - head - 4, QLatin1Char('*')) + digits.right(4);
}

void TvzLOGODataMod::RunCollectionBatch(
    const QStringList& batch, const QStringList& trail, int PersonelID, const QString& suffix)
{
    // Only the trail text, with masked card numbers, goes to a file: the batch runs here rather than
    // through ExecQuery, whose failure files would keep the batch as it ran.
    try {
        // Saved before anything runs, so the trail exists even when the server rejects the batch.
        saveTrailText(getSaveFileName(num(PersonelID), false) + suffix, trail.join(kCRLF));
        if (FExecuteSQL) {
            // When FExecuteSQL is set it takes the place of the connection and receives the
            // separate, unwrapped lines, real card numbers included.
            FExecuteSQL(this, batch);
        } else {
            // Declared before the query, so the query is destroyed while the connection is still
            // locked.
            QMutexLocker lock(&connectionLock());
            std::unique_ptr<db::Query> query = CreateQ();
            // The lines go out as one text because the variables declared at its head live only
            // within a single batch.
            query->SetSQL(WrapMSSQLBatch(batch.join(kCRLF)));
            RunStatement(*query, false);
        }
    } catch (const Error& e) {
        // The trail is passed here, not the batch, so the failure record keeps the masked card
        // numbers too. The error then goes on to the caller.
        SaveFailedPosting(trail, e.Message(), PersonelID, suffix);
        throw;
    }
}

// ---- Collections -----------------------------------------------------------------------------------------

void TvzLOGODataMod::ReadCariIslem(int tip, QIODevice& S)
{
    Q_UNUSED(tip);
    const QByteArray bytes = readWhole(S);
    // A stream too short to be a collection ends the call without a posting or an error, as do an
    // unreadable one and a total that is not positive below.
    if (bytes.size() < kMinCariGirisStream)
        return;
    const std::optional<CariGirisStream> collection = readCariGirisStream(bytes);
    // Written as "not greater than zero" so that a total that is not a number is turned away as
    // well.
    if (!collection || !(collection->Baslik.TUTARI > 0))
        return;
    const TCariGirisBaslik& h = collection->Baslik;

    // Fetched before the batch is built, since the prefix goes into every transaction number and
    // row as a literal.
    const QString P
        = FirstValue(QStringLiteral("Select BELGEBASLIK from ") + PeriodTable(QStringLiteral("TBLPERSONELHELPER"))
                + QStringLiteral(" WHERE PERSONEL = ") + num(h.PERSONELID),
            QStringLiteral("VZ"))
              .toString();

    const QString ksLines = PeriodTable(QStringLiteral("KSLINES"));
    const QString clfLine = PeriodTable(QStringLiteral("CLFLINE"));
    const QString payTrans = PeriodTable(QStringLiteral("PAYTRANS"));
    const QString csCard = PeriodTable(QStringLiteral("CSCARD"));
    const QString csRoll = PeriodTable(QStringLiteral("CSROLL"));
    const QString csTrans = PeriodTable(QStringLiteral("CSTRANS"));
    const QString clFiche = PeriodTable(QStringLiteral("CLFICHE"));
    const QString bnFiche = PeriodTable(QStringLiteral("BNFICHE"));
    const QString bnFLine = PeriodTable(QStringLiteral("BNFLINE"));

    // The batch that runs and the one kept as its trail differ only in the card numbers.
    QStringList batch;
    QStringList trail;
    auto add = [&](const QString& line) {
        batch << line;
        trail << line;
    };
    // Adds one row to both lists. The values come in by copy, so the prefix and card number added
    // here do not reach the caller's map.
    auto addRow = [&](const logo::TRowLayout& layout, const QString& table, logo::TRowValues values,
                      const QString* cardNo = nullptr) {
        add(NextRefSQL(table));
        values.insert(QStringLiteral("P"), quoted(P));
        // Copied before the card number is inserted, so the trail's values get only the masked
        // form.
        logo::TRowValues shown = values;
        if (cardNo) {
            values.insert(QStringLiteral("KARTNOSU"), quoted(*cardNo));
            shown.insert(QStringLiteral("KARTNOSU"), quoted(MaskCardNo(*cardNo)));
        }
        batch << InsertRow(layout, table, values);
        trail << InsertRow(layout, table, shown);
    };
    // Sets the variables that the rows of one payment share, so it comes before that payment's
    // first row. It needs @CariID, @IslemTarihi and the variable named by R to be set already, and
    // each payment overwrites what the one before left.
    auto common = [&](const QString& R, double amount, int nameLength) {
        add(islemNoSQL(P, R));
        add(QStringLiteral("Set @IslemOzelKod  = ") + quoted(h.OZELKOD5));
        // The customer's name is cut to nameLength characters: 51 for cash, cheques and bills, 11
        // for cards.
        add(QStringLiteral("Set @Aciklama = (SELECT LEFT(DEFINITION_, ") + num(nameLength) + QStringLiteral(") FROM ")
            + FirmTable(QStringLiteral("CLCARD")) + QStringLiteral(" WHERE LOGICALREF = @CariID)"));
        for (const QString& line : TimeAssignments())
            add(line);
        add(QStringLiteral("Set @Month_ = MONTH(@IslemTarihi)"));
        add(QStringLiteral("Set @Year_ = YEAR(@IslemTarihi)"));
        add(QStringLiteral("Set @IslemTutari = ") + tahsilatTutari(amount));
    };

    // Has to come first: the date literals are written day first, and under a month-first setting
    // 05.03 would be read as 3 May.
    add(QStringLiteral("Set DateFormat DMY"));
    // Everything is declared once here, as T-SQL refuses a second declaration of a name within a
    // batch; the loops below only assign.
    add(QStringLiteral(
        "Declare @CariID int, @LogicalRef int, @BelgeNo varchar(32), @IslemRef int, @IslemNo varchar(16), "
        "@Time int, @IslemTarihi DateTime, @IslemTutari decimal(18, 8), @IslemOzelKod varchar(10), "
        "@Aciklama varchar(128), @Saat int, @Dakika int, @Saniye int, @Month_ int, @Year_ int, "
        "@KayitTarihi DateTime, @IslemTuru int, @KasaID int, @Personel int, @EvrakSayisi int, "
        "@BankaAdi varchar(64), @BankaID int, @BID int, @LR int, @BaslikAciklama varchar(64)"));
    add(QStringLiteral("Set @IslemTarihi   = ") + dateOnly(h.TARIH));
    add(QStringLiteral("Set @KayitTarihi   = ") + DmyDateLiteral(true, when(h.KAYITTARIHI)));
    add(QStringLiteral("Set @KasaID        = ") + num(h.KASA));
    add(QStringLiteral("Set @Personel      = ") + num(h.PERSONELID));
    add(QStringLiteral("Set @IslemOzelKod  = ") + quoted(h.OZELKOD5));
    add(QStringLiteral("Set @BaslikAciklama = ") + quoted(h.ACIKLAMA));
    add(QString());

    for (const TCariGirisDetay& d : collection->Detaylar) {
        // Stands above the cash test on purpose: the cheque, bill and card sections never set
        // @CariID themselves and use the value left by this loop.
        add(QStringLiteral("Set @CariID = ") + num(h.CARIID));
        // Details of other kinds write no rows here; cheques, bills and cards are posted from
        // their own lists further down.
        if (d.ISLEM != islemNakit)
            continue;
        // Cash: the cash-box line, the customer's account line and its payment line.
        add(nextRefSQL(QStringLiteral("@LogicalRef"), ksLines));
        add(QStringLiteral("Set @BelgeNo = ''"));
        // The cash-box line's own key becomes the base of the transaction number.
        add(QStringLiteral("Set @IslemRef = @LogicalRef"));
        common(QStringLiteral("@IslemRef"), d.TUTAR, 51);
        // Taken before the cash-box row is written, so that row can already name the account line
        // that follows. No CLFLINE row is added in between, so the next assignment of @LogicalRef
        // arrives at the same key.
        add(nextRefSQL(QStringLiteral("@IslemTuru"), clfLine));
        addRow(logo::NakitKasaSatiriLayout(), ksLines, {});
        add(nextRefSQL(QStringLiteral("@LogicalRef"), clfLine));
        // @IslemRef now holds the key of the cash-box row just written, and the number rebuilt
        // from it matches that row's number.
        add(maxRefSQL(QStringLiteral("@IslemRef"), ksLines));
        add(islemNoSQL(P, QStringLiteral("@IslemRef")));
        addRow(logo::NakitCariSatiriLayout(), clfLine, {});
        add(nextRefSQL(QStringLiteral("@LogicalRef"), payTrans));
        // @IslemRef moves on to the account line, so the payment row can refer to it. This works
        // only after that line's insert.
        add(maxRefSQL(QStringLiteral("@IslemRef"), clfLine));
        addRow(logo::NakitOdemeSatiriLayout(), payTrans, {});
        add(QString());
    }

    // Cheques and bills: a roll with the customer's account and payment lines, the card and its transaction.
    auto rollPayment = [&](double amount, bool cheque, const logo::TRowValues& card) {
        // The number is based on the key the card will get, although the roll and the customer's
        // rows are written before the card.
        add(nextRefSQL(QStringLiteral("@LogicalRef"), csCard));
        common(QStringLiteral("@LogicalRef"), amount, 51);
        // Each cheque or bill gets a roll of its own, so this is fixed at 1.
        add(QStringLiteral("Set @EvrakSayisi = 1"));
        add(QStringLiteral("Set @BankaID = 0"));
        addRow(cheque ? logo::CekBordroLayout() : logo::SenetBordroLayout(), csRoll, {});
        // @LogicalRef changes from the coming card key to the key of the roll just inserted, while
        // @IslemNo keeps the number made from the card key.
        add(maxRefSQL(QStringLiteral("@LogicalRef"), csRoll));
        addRow(cheque ? logo::CekCariSatiriLayout() : logo::SenetCariSatiriLayout(), clfLine, {});
        addRow(cheque ? logo::CekOdemeSatiriLayout() : logo::SenetOdemeSatiriLayout(), payTrans, {});
        // The caller has already quoted the bank name, so it is added as it stands. Bills carry no
        // BANKA entry.
        if (cheque)
            add(QStringLiteral("Set @BankaAdi = ") + card.value(QStringLiteral("BANKA")));
        logo::TRowValues cardValues = card;
        // BANKA travels in the map only to reach @BankaAdi above and is taken out before the card
        // row is filled.
        cardValues.remove(QStringLiteral("BANKA"));
        addRow(cheque ? logo::CekKartiLayout() : logo::SenetKartiLayout(), csCard, cardValues);
        // Once the card exists, @LogicalRef holds its key and @BankaID, which was 0 for the
        // earlier rows, is reused for the roll's key. The transaction row written next can so tie
        // the two together.
        add(maxRefSQL(QStringLiteral("@LogicalRef"), csCard));
        add(maxRefSQL(QStringLiteral("@BankaID"), csRoll));
        addRow(cheque ? logo::CekHareketiLayout() : logo::SenetHareketiLayout(), csTrans, {});
        add(QString());
    };
    for (const TCekGiris& c : collection->Cekler)
        rollPayment(c.TUTARI, true,
            { { QStringLiteral("BANKA"), quoted(c.BANKA) }, { QStringLiteral("KESIDEYERI"), quoted(c.KESIDEYERI) },
                { QStringLiteral("KESIDEEDEN"), quoted(c.KESIDEEDEN) }, { QStringLiteral("VADE"), dateOnly(c.VADE) },
                { QStringLiteral("KESIDETARIHI"), dateOnly(c.KESIDETARIHI) },
                { QStringLiteral("SUBE"), quoted(c.SUBE) }, { QStringLiteral("HESAPNO"), quoted(c.HESAPNO) } });
    for (const TSenetGiris& s : collection->Senetler)
        rollPayment(s.TUTARI, false,
            { { QStringLiteral("KESIDEYERI"), quoted(s.KESIDEYERI) },
                { QStringLiteral("KESIDEEDEN"), quoted(s.KESIDEEDEN) }, { QStringLiteral("VADE"), dateOnly(s.VADE) },
                { QStringLiteral("KESIDETARIHI"), dateOnly(s.KESIDETARIHI) } });

    // Cards: the customer voucher with its account and payment lines, the bank voucher and its line.
    int n = 0;
    for (const TVisaGiris& v : collection->Visalar) {
        ++n;
        add(nextRefSQL(QStringLiteral("@LogicalRef"), clFiche));
        common(QStringLiteral("@LogicalRef"), v.TUTARI, 11);
        add(QStringLiteral("Set @BankaAdi = ") + quoted(v.BANKAKODU));
        // Finds the account by the bank code of the payment, then that account's BANKREF for @BID.
        // An unknown code leaves both NULL, and a code matching two accounts stops the batch,
        // because a subquery used as a value may return only one row.
        add(QStringLiteral("Set @BankaID = (SELECT LOGICALREF FROM ") + FirmTable(QStringLiteral("BANKACC"))
            + QStringLiteral(" WHERE CARDTYPE = 5 AND CODE = @BankaAdi)"));
        add(QStringLiteral("Set @BID = (SELECT BANKREF FROM ") + FirmTable(QStringLiteral("BANKACC"))
            + QStringLiteral(" WHERE LOGICALREF = @BankaID)"));
        addRow(logo::KartCariFisLayout(), clFiche, {});
        add(nextRefSQL(QStringLiteral("@LogicalRef"), clfLine));
        // @IslemTuru serves as the link to the row written before: the customer voucher for the
        // account line, then the account line for the payment row, then the voucher again for the
        // bank voucher. Each assignment therefore stays between the insert it reads and the row
        // that needs it.
        add(maxRefSQL(QStringLiteral("@IslemTuru"), clFiche));
        // The card number is passed apart from the other values so that addRow can mask it for the
        // trail; placed in this map it would appear there in full.
        addRow(logo::KartCariSatiriLayout(), clfLine,
            { { QStringLiteral("LINENR"), num(n) }, { QStringLiteral("ONAYKODU"), quoted(v.ONAYKODU) } }, &v.KARTNOSU);
        add(maxRefSQL(QStringLiteral("@IslemTuru"), clfLine));
        add(nextRefSQL(QStringLiteral("@LogicalRef"), payTrans));
        addRow(logo::KartOdemeSatiriLayout(), payTrans, {});
        add(maxRefSQL(QStringLiteral("@IslemTuru"), clFiche));
        add(nextRefSQL(QStringLiteral("@LogicalRef"), bnFiche));
        addRow(logo::KartBankaFisLayout(), bnFiche, {});
        addRow(logo::KartBankaSatiriLayout(), bnFLine, {});
        add(QString());
    }

    // Errors of the duplicate test and of saving or running are kept as a failed trail and raised.
    bool duplicate = false;
    // The test waits until the batch is built, so that a repeated collection can still leave its
    // full trail, under a suffix of its own. Such a collection is not run and raises no error.
    try {
        duplicate = IsDuplicatePosting(9, h.PERSONELID, h.CARIID, when(h.KAYITTARIHI), h.TUTARI, h.BELGENO, 0);
        if (duplicate)
            saveTrailText(getSaveFileName(num(h.PERSONELID), false) + QStringLiteral("_MUKERRER_TAHSILAT.SQL"),
                trail.join(kCRLF));
    } catch (const Error& e) {
        SaveFailedPosting(trail, e.Message(), h.PERSONELID, QStringLiteral(".SQL"));
        throw;
    }
    // Kept outside the try block because RunCollectionBatch records its own failures; inside it,
    // one error would be saved twice.
    if (!duplicate)
        RunCollectionBatch(batch, trail, h.PERSONELID, QStringLiteral(".SQL"));
    // Holds the calling thread after a duplicate too. The test also keeps a negative setting from
    // turning into a huge unsigned wait.
    if (FPostingPauseMs > 0)
        QThread::msleep(ulong(FPostingPauseMs));
}

// ---- Depot transfers -------------------------------------------------------------------------------------

// The transfer's rows carry the key of its own @LogicalRef assignment in the compact layout.
QString TvzLOGODataMod::TransferRow(
    const logo::TRowLayout& layout, const QString& table, const logo::TRowValues& values) const
{
    if (!FLogoGO2)
        return logo::insertSQL(layout, table, false, values);
    // The compact form puts LOGICALREF first and drops the extended columns, keeping the order of
    // the rest: A, B (extended), C becomes LOGICALREF, A, C. The shared layout stays untouched
    // because a new one is filled.
    logo::TRowLayout compact;
    compact.Name = layout.Name;
    compact.Columns << logo::TRowColumn { QStringLiteral("LOGICALREF"), QStringLiteral("@LogicalRef"), false };
    for (const logo::TRowColumn& column : layout.Columns)
        if (!column.Extended)
            compact.Columns << column;
    return logo::insertSQL(compact, table, false, values);
}

void TvzLOGODataMod::ReadDepoHareket(TDepoHareketTip tip, QIODevice& S)
{
    Q_UNUSED(tip);
    const QByteArray bytes = readWhole(S);
    // A transfer needs a header and at least one line; anything shorter, or a stream that cannot
    // be read, ends the call with nothing posted.
    if (bytes.size() < RecordLayout<TDepoHareketBaslik>::Size + RecordLayout<TDepoHareketSatir>::Size)
        return;
    const std::optional<DepoHareketStream> movement = readDepoHareketStream(bytes);
    if (!movement)
        return;
    const TDepoHareketBaslik& h = movement->Baslik;
    const QString stFiche = PeriodTable(QStringLiteral("STFICHE"));
    const QString stLine = PeriodTable(QStringLiteral("STLINE"));

    QStringList batch;
    // @LogicalRef first serves only for numbering: one above the highest key among the VZ
    // vouchers. A value of 123 gets eleven zeros and gives VZ00000000000123, 16 characters.
    // @FaturaTarihi holds the time of day at this point, and @Time packs it one byte per part:
    // 14:30:05 becomes 14*16777216 + 30*65536 + 5*256 = 236848384.
    batch << QStringLiteral("Set DateFormat DMY")
          << QStringLiteral("Declare @BelgeNo nvarchar(32), @LogicalRef int, @FaturaTarihi DateTime, @Saat int, "
                            "@Dakika int, @Saniye int, @Time int, @CikisDepo int, @GirisDepo int, @FisRef int, "
                            "@SiraNo int, @Miktar decimal(18, 8), @Fiat decimal(18, 8), @BirimRef int, @StokRef int, "
                            "@IslemTuru2 int, @KDV int, @KDVMatrah decimal(18, 8), @NetTutar decimal(18, 8), "
                            "@VaryantID int")
          << QStringLiteral("Set @NetTutar = ") + Amount(h.TUTARI)
          << QStringLiteral("Set @LogicalRef = ISNULL((Select IsNull(Max(LOGICALREF), 0) + 1 From ") + stFiche
            + QStringLiteral(" WHERE FICHENO LIKE 'VZ%'), 1)")
          << QStringLiteral("Set @BelgeNo = 'VZ' + REPLICATE('0', 14 - DataLength (Convert(VarChar(6), @LogicalRef) )) "
                            "+ Convert(VarChar(6), @LogicalRef)")
          << QStringLiteral("Set @FaturaTarihi = ") + DmyDateLiteral(true, when(h.KAYITTARIHI))
          << QStringLiteral("Set @Saat = DATEPART(HOUR, @FaturaTarihi)")
          << QStringLiteral("Set @Dakika = DATEPART(MINUTE, @FaturaTarihi)")
          << QStringLiteral("Set @Saniye = DATEPART(SECOND, @FaturaTarihi)")
          << QStringLiteral("Set @Time = (@Saat * 256 * 256 * 256) + (@Dakika * 256 * 256) + (@Saniye * 256)");
    // The date is set again without its time only now, after the hour, minute and second have been
    // taken from it. @LogicalRef is likewise replaced by the next key of the whole table before
    // the voucher row is written. @FisRef can be read only after that insert, and it is found by
    // voucher number, with 0 when no row matches.
    batch << QStringLiteral("Set @FaturaTarihi = ") + dateOnly(h.KAYITTARIHI)
          << QStringLiteral("Set @CikisDepo = ") + num(h.DEPOID)
          << QStringLiteral("Set @GirisDepo = ") + num(h.GIRDEPOID)
          << nextRefSQL(QStringLiteral("@LogicalRef"), stFiche) << TransferRow(logo::TransferFisLayout(), stFiche, {})
          << QStringLiteral("Set @FisRef = ISNULL((Select LOGICALREF FROM ") + stFiche
            + QStringLiteral(" WHERE FICHENO = @BelgeNo AND GRPCODE = 3 AND TRCODE = 25 AND IOCODE = 2), 0)")
          << QStringLiteral("Set @SiraNo = 1");
    // Both stock rows of a line are written with the same @SiraNo, which moves on only after the
    // second, so two lines give 1, 1, 2, 2. The key is computed again between them because the
    // first row has used it: after 41 they get 42 and 43.
    for (const TDepoHareketSatir& line : movement->Satirlar) {
        // These variables are set anew for each line, and @KDVMatrah comes last because it
        // multiplies two of them: 3 units at 2.5 give 7.5. @IslemTuru2 holds the item's unit set,
        // looked up through @StokRef, which is why that is assigned first.
        batch << QString() << QStringLiteral("Set @VaryantID = 0")
              << QStringLiteral("Set @Miktar = ") + Amount(line.MIKTARI)
              << QStringLiteral("Set @Fiat = ") + Amount(line.FIYATI)
              << QStringLiteral("Set @BirimRef = ") + num(line.BIRIMID)
              << QStringLiteral("Set @StokRef = ") + num(line.STOKID)
              << QStringLiteral("Set @IslemTuru2 = (SELECT UNITSETREF FROM ") + FirmTable(QStringLiteral("ITEMS"))
                + QStringLiteral(" WHERE LOGICALREF = @StokRef)")
              << QStringLiteral("Set @KDV = ") + num(line.KDV) << QStringLiteral("Set @KDVMatrah = @Miktar * @Fiat");
        // Into the receiving depot first, then out of the sending one.
        batch << nextRefSQL(QStringLiteral("@LogicalRef"), stLine)
              << TransferRow(logo::TransferStokSatiriLayout(), stLine,
                     { { QStringLiteral("SOURCE"), QStringLiteral("@GirisDepo") },
                         { QStringLiteral("DEST"), QStringLiteral("@CikisDepo") },
                         { QStringLiteral("IOCODE"), QStringLiteral("2") } })
              << nextRefSQL(QStringLiteral("@LogicalRef"), stLine)
              << TransferRow(logo::TransferStokSatiriLayout(), stLine,
                     { { QStringLiteral("SOURCE"), QStringLiteral("@CikisDepo") },
                         { QStringLiteral("DEST"), QStringLiteral("@GirisDepo") },
                         { QStringLiteral("IOCODE"), QStringLiteral("3") } })
              << QStringLiteral("Set @SiraNo = @SiraNo + 1");
    }
    // Saved before the run, so the trail remains if the server refuses the transfer. The text
    // holds no card numbers, so one version serves both as trail and as the batch given to
    // ExecQuery.
    saveTrailText(getSaveFileName(num(h.PERSONELID), false) + QStringLiteral("_DEPOHAREKET.SQL"), batch.join(kCRLF));
    ExecQuery(batch.join(kCRLF), false);
}

} // namespace vz

// The exchange on the small edition's real database: scanning into both lists, their totals, and the
// return, the sale and the collection posted as one unit.
#include "pos/TillTestSupport.h"

#include "data/Error.h"
#include "pos/rules/Exchange.h"
#include "pos/rules/TillDb.h"

#include <gtest/gtest.h>

using namespace vz;

namespace {

// Drives the exchange rules against a database that each Shop brings along, from parsing one
// scanned text up to the rows a saved exchange leaves behind. Scans fill a return list and a sale
// list, the exchange works out the difference between them, asks for payment through a callback,
// and posts. ExchangeRun wires that up with recording callbacks, so a test adjusts the lists, the
// split or the acceptance first and calls Save afterwards. Results are read back with plain SQL
// through the same TTillDb that did the posting. Where a test loops over cases on one Shop, rows
// posted by earlier cases are still there for later ones.
QVariant one(TTillDb& db, const QString& sql)
{
    const QList<QVariantMap> rows = db.rows(sql);
    // A QVariantMap is ordered by column name, not by the SELECT list, so this gives the intended
    // value only for queries with a single column. No row yields an invalid QVariant, which
    // toInt() turns into 0.
    return rows.isEmpty() ? QVariant() : rows.first().first();
}

int count(TTillDb& db, const QString& table)
{
    // The table name is joined into the SQL as it stands, so pass only fixed names.
    return one(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// A shop with three items: code "1" at 10 without VAT (20 %), "8690002" at 23.60 with VAT (18 %) and
// "8690012" at 12.50 with VAT (20 %), whose net price has no end in four decimals.
struct Shop : FbTill
{
    // The prices give easy sums: the notebook is 10 net and 12 gross, the pen 23.60 gross and 20
    // net. Later expectations such as 47.2 and 35.2 are built from these, so changing a price or a
    // rate here breaks them.
    Shop()
    {
        dm->FCheckBelge = false; // as the till sets it
        addItem(1, QStringLiteral("1"), QStringLiteral("Defter"), QStringLiteral("ADET"), 10, 20, false, 50);
        addItem(2, QStringLiteral("8690002"), QStringLiteral("Kalem"), QStringLiteral("ADET"), 23.6, 18, true, 50);
        addItem(3, QStringLiteral("8690012"), QStringLiteral("Silgi"), QStringLiteral("ADET"), 12.5, 20, true, 50);
    }
    // Built on the base's dm, which is ready by then because base classes are constructed before
    // members.
    TModuleTillDb db { dm };
};

} // namespace

// A mark with nothing after it falls back to code "1", so "3*" is three notebooks. A quantity that
// can't be read as a number counts as 1: "4*3x5" splits at the x, leaving "4*3" as the quantity
// and "5" as the code.
TEST(ExchangeScan, QuantityBeforeTheMarkAndTheCodeAfterIt)
{
    struct Case
    {
        const char* text;
        bool valid;
        double quantity;
        const char* code;
    } cases[] = {
        { "8690002", true, 1, "8690002" },
        { "3*", true, 3, "1" },
        { "2x8690002", true, 2, "8690002" },
        { "2X8690002", true, 2, "8690002" },
        { "1.5*8690002", true, 1.5, "8690002" },
        { "abc*8690002", true, 1, "8690002" },
        { "2x3*5", true, 2, "3*5" }, // "x" is looked for first
        { "4*3x5", true, 1, "5" }, // ... wherever it stands
        { "0*8690002", false, 1, "" }, // no line of nothing ...
        { "-2*8690002", false, 1, "" }, // ... or of minus some
        { "100000*8690002", false, 1, "" },
        { "   ", false, 1, "" },
        { "", false, 1, "" },
    };
    for (const Case& c : cases) {
        const TExchangeScan s = ParseExchangeScan(QString::fromUtf8(c.text));
        EXPECT_EQ(s.Valid, c.valid) << c.text;
        if (!c.valid) {
            // A rejected text must carry a message unless it is blank: "0*8690002" explains
            // itself, while "   " is turned down silently.
            EXPECT_EQ(s.Error.isEmpty(), QString::fromUtf8(c.text).trimmed().isEmpty()) << c.text;
            // Quantity and code are compared for valid scans only, so those columns mean nothing
            // in the invalid rows.
            continue;
        }
        EXPECT_DOUBLE_EQ(double(s.Quantity), c.quantity) << c.text;
        EXPECT_EQ(s.Code, QString::fromUtf8(c.code)) << c.text;
    }
}

TEST(ExchangeList, ScansMergeAndTotal)
{
    // Scans of one item merge even with another between them: "1", "8690002", "1" gives two lines,
    // the first with quantity 2, and 24 + 23.6 = 47.6 gross. Net and VAT are rounded so that they
    // still add up to the gross: 8 × 12.50 = 100 = 83.33 + 16.67.
    struct Case
    {
        QStringList scans;
        int deleteAt; // -1: none
        int lines;
        double firstQuantity;
        double gross, net, vat;
    } cases[] = {
        { { "1" }, -1, 1, 1, 12, 10, 2 },
        { { "1", "1" }, -1, 1, 2, 24, 20, 4 },
        { { "3*" }, -1, 1, 3, 36, 30, 6 },
        { { "2x8690002" }, -1, 1, 2, 47.2, 40, 7.2 },
        { { "2X1", "0.5*1" }, -1, 1, 2.5, 30, 25, 5 },
        { { "1", "8690002", "1" }, -1, 2, 2, 47.6, 40, 7.6 },
        { { "1", "8690002" }, 0, 1, 1, 23.6, 20, 3.6 },
        { { "999", "   " }, -1, 0, 0, 0, 0, 0 },
        { { "-2*1", "0*1" }, -1, 0, 0, 0, 0, 0 },
        // To the kuruş the window shows: 100,00, not 100,0008 built up from the net price.
        { { "8x8690012" }, -1, 1, 8, 100, 83.33, 16.67 },
        { { "3x8690012", "1" }, -1, 2, 3, 49.5, 41.25, 8.25 },
    };
    Shop f;
    for (const Case& c : cases) {
        const QString name = c.scans.join(',');
        TExchangeList list(f.dm, f.db, 1);
        // No expected total is negative, so -1 still standing at the end would show that the
        // callback never ran. Even a list left empty by an unknown code has to report 0.
        long double reported = -1;
        list.OnTutarChange = [&](long double t) { reported = t; };
        for (const QString& s : c.scans)
            list.Scan(s);
        if (c.deleteAt >= 0)
            list.Delete(c.deleteAt);
        // Must stop the test on a mismatch, since first() below may not be called on an empty
        // list.
        ASSERT_EQ(list.Lines().size(), c.lines) << qPrintable(name);
        if (c.lines > 0)
            EXPECT_NEAR(double(list.Lines().first().MIKTARI), c.firstQuantity, 1e-9) << qPrintable(name);
        EXPECT_NEAR(double(list.Calculate()), c.gross, 1e-6) << qPrintable(name);
        EXPECT_NEAR(double(reported), c.gross, 1e-6) << qPrintable(name);
        EXPECT_NEAR(double(list.FaturaTutari()), c.net, 1e-6) << qPrintable(name);
        EXPECT_NEAR(double(list.KDVTutari()), c.vat, 1e-6) << qPrintable(name);
    }
}

TEST(ExchangeList, DifferenceToPayOrNone)
{
    Shop f;
    TExchangeList iade(f.dm, f.db, 1), satis(f.dm, f.db, 1);
    iade.Scan(QStringLiteral("1"));
    satis.Scan(QStringLiteral("8690002"));
    // One pen less one notebook: 23.6 - 12 = 11.6.
    EXPECT_NEAR(double(ExchangeDifference(iade, satis)), 11.6, 1e-9);
    EXPECT_EQ(ExchangeDifferenceText(0), QStringLiteral("Ödeme: -"));
    EXPECT_EQ(ExchangeDifferenceText(-3), QStringLiteral("Ödeme: -"));
    // Checked from both ends, so the decimal separator between 11 and 60 may be a point or a
    // comma.
    EXPECT_TRUE(ExchangeDifferenceText(11.6).startsWith(QStringLiteral("Ödeme: 11")));
    EXPECT_TRUE(ExchangeDifferenceText(11.6).endsWith(QStringLiteral("60 ₺")));
}

TEST(ExchangeList, NextNumberKeepsPrefixAndWidth)
{
    EXPECT_EQ(NextBelgeNo(QStringLiteral("B0000001")), QStringLiteral("B0000002"));
    // The carry uses up a padding zero, 0000999 to 0001000, so the width holds. With no zero to
    // spare, as in B9 below, the number grows by a digit.
    EXPECT_EQ(NextBelgeNo(QStringLiteral("KV0000999")), QStringLiteral("KV0001000"));
    EXPECT_EQ(NextBelgeNo(QStringLiteral("B9")), QStringLiteral("B10"));
}

namespace {

// One exchange: a notebook taken back, two pens sold, the difference paid as `split`.
struct ExchangeRun
{
    explicit ExchangeRun(Shop& f)
        : iade(f.dm, f.db, 3)
        , satis(f.dm, f.db, 3)
        , exchange(f.dm, f.db, iade, satis)
    {
        // Return 12 and sale 47.2 leave 35.2 to pay, the sum the payment splits in the tests below
        // have to reach.
        iade.Scan(QStringLiteral("1"));
        satis.Scan(QStringLiteral("2*8690002"));
        exchange.FCariID = -1;
        exchange.FPesinCari = -1;
        // Cash desk 5, bank 7 and the lists' depot 3 all differ, so an id written to the wrong
        // column shows up in the checks.
        exchange.FKasa = 5;
        exchange.FBanka = 7;
        exchange.OzelKod = QStringLiteral("DEG");
        exchange.PersonelID = 1;
        exchange.Error = [this](const QString& h, const QString& t) { errors << h + ": " + t; };
        exchange.ShowPayment = [this](long double due, bool all, TOdeme& o) {
            // Recorded before the answer is given, so a refused payment is still seen as asked.
            // The text reads like "35.2/1": the amount due, then 1 if the whole of it must be
            // paid.
            asked << QStringLiteral("%1/%2").arg(double(due)).arg(all);
            o = split;
            return paymentAccepted;
        };
    }
    // The lists are declared before the exchange because it is built from them and sees later
    // changes to them: tests clear or scan into a list after construction and Save() goes by the
    // new content.
    TExchangeList iade, satis;
    TExchange exchange;
    // Zeroed, so a test sets only the kinds of payment it uses.
    TOdeme split {};
    bool paymentAccepted = true;
    QStringList errors, asked;
};

} // namespace

TEST(ExchangeOnSmallEdition, PostsReturnSaleAndCollection)
{
    Shop f;
    ExchangeRun run(f);
    run.split.Nakit = 30;
    run.split.VISA = 5.2;
    ASSERT_TRUE(run.exchange.Save());
    EXPECT_EQ(run.asked, QStringList { QStringLiteral("35.2/1") });

    const auto iade = f.db.rows(QStringLiteral("SELECT BELGENO, TUTARI, KDV, CARIID, DEPOID FROM TBLSATFATIADEBASLIK"));
    const auto satis = f.db.rows(QStringLiteral("SELECT BELGENO, TUTARI, KDV, CARIID, DEPOID FROM TBLSATFATBASLIK"));
    ASSERT_EQ(iade.size(), 1);
    ASSERT_EQ(satis.size(), 1);
    EXPECT_NEAR(iade[0]["TUTARI"].toDouble(), 12, 1e-6);
    EXPECT_NEAR(satis[0]["TUTARI"].toDouble(), 47.2, 1e-6);
    EXPECT_NEAR(satis[0]["KDV"].toDouble(), 7.2, 1e-6);
    EXPECT_EQ(satis[0]["DEPOID"].toInt(), 3);
    // The return and the sale are separate documents, each with a number of its own.
    EXPECT_NE(iade[0]["BELGENO"].toString(), satis[0]["BELGENO"].toString());
    EXPECT_EQ(count(f.db, QStringLiteral("TBLSATFATIADEHAREKET")), 1);
    EXPECT_NEAR(one(f.db, QStringLiteral("SELECT SUM(MIKTARI) FROM TBLSATFATHAREKET")).toDouble(), 2, 1e-9);

    // The cash desk and the bank each land where they belong.
    const auto giris = f.db.rows(QStringLiteral("SELECT KASA, TUTARI FROM TBLCARIGIRIS"));
    ASSERT_EQ(giris.size(), 1);
    EXPECT_EQ(giris[0]["KASA"].toInt(), 5);
    EXPECT_NEAR(giris[0]["TUTARI"].toDouble(), 35.2, 1e-6);
    // Ordered by ISLEM, cash (0) comes before card (3), which fixes detay[0] as the 30 in cash and
    // detay[1] as the 5.2 by card.
    const auto detay = f.db.rows(QStringLiteral("SELECT ISLEM, TUTAR, SIRANO FROM TBLCARIGIRISDETAY ORDER BY ISLEM"));
    ASSERT_EQ(detay.size(), 2);
    EXPECT_EQ(detay[0]["ISLEM"].toInt(), 0);
    EXPECT_NEAR(detay[0]["TUTAR"].toDouble(), 30, 1e-6);
    EXPECT_EQ(detay[1]["ISLEM"].toInt(), 3);
    EXPECT_EQ(detay[1]["SIRANO"].toInt(), 2);
    EXPECT_EQ(one(f.db, QStringLiteral("SELECT BANKA FROM TBLVISAGIRIS")).toInt(), 7);
}

TEST(ExchangeOnSmallEdition, EqualTotalsPostBothWithoutPaymentOrCollection)
{
    Shop f;
    ExchangeRun run(f);
    // Swaps the two pens for one notebook, so both sides come to 12 and the difference is 0.
    run.satis.Clear();
    run.satis.Scan(QStringLiteral("1"));
    ASSERT_TRUE(run.exchange.Save());
    EXPECT_TRUE(run.asked.isEmpty());
    EXPECT_EQ(count(f.db, QStringLiteral("TBLSATFATIADEBASLIK")), 1);
    EXPECT_EQ(count(f.db, QStringLiteral("TBLSATFATBASLIK")), 1);
    EXPECT_EQ(count(f.db, QStringLiteral("TBLCARIGIRIS")), 0);
}

TEST(ExchangeOnSmallEdition, StopsWithoutPosting)
{
    struct Case
    {
        const char* name;
        bool clearReturn, moreReturn, cancelPayment;
        const char* error;
    } cases[] = {
        { "nothing returned", true, false, false, "Hata: İade Edilecek Ürün Seçilmemiş" },
        { "return worth more", false, true, false, "Hata: Eksik Ödeme Alınamaz" },
        { "payment cancelled", false, false, true, "" },
    };
    Shop f;
    for (const Case& c : cases) {
        ExchangeRun run(f);
        if (c.clearReturn)
            run.iade.Clear();
        // Five more of the default item "1" make six notebooks, 72 against a sale of 47.2.
        if (c.moreReturn)
            run.iade.Scan(QStringLiteral("5*"));
        run.paymentAccepted = !c.cancelPayment;
        EXPECT_FALSE(run.exchange.Save()) << c.name;
        // A cancelled payment is the cashier's own choice and reports nothing, so the joined
        // errors must be empty there.
        EXPECT_EQ(run.errors.join('|'), QString::fromUtf8(c.error)) << c.name;
        // The shop is shared by the cases, so a count of 0 also shows that the earlier ones left
        // nothing.
        EXPECT_EQ(count(f.db, QStringLiteral("TBLSATFATIADEBASLIK")), 0) << c.name;
        EXPECT_EQ(count(f.db, QStringLiteral("TBLSATFATBASLIK")), 0) << c.name;
    }
}

// Customer 0 counts as a walk-in even when card 4 is the walk-in account. Only the row with
// customer 4 beside a walk-in setting of -1 may pay in part.
TEST(ExchangeOnSmallEdition, WalkInCustomerPaysTheWholeDifference)
{
    struct Case
    {
        int pesinCari, cariID;
        bool all;
    } cases[] = {
        { -1, -1, true }, // the default walk-in setting
        { 0, 0, true }, { 4, 4, true }, // a real card named as the walk-in account
        { 4, 0, true }, { -1, 4, false }, // a chosen customer may leave part on account
    };
    Shop f;
    for (const Case& c : cases) {
        ExchangeRun run(f);
        run.exchange.FPesinCari = c.pesinCari;
        run.exchange.FCariID = c.cariID;
        // Only the question matters here; refusing the payment keeps Save() from posting, so its
        // result is ignored.
        run.paymentAccepted = false;
        run.exchange.Save();
        ASSERT_EQ(run.asked.size(), 1);
        EXPECT_EQ(run.asked.first().endsWith(c.all ? "/1" : "/0"), true)
            << c.pesinCari << " " << c.cariID << " " << qPrintable(run.asked.first());
    }
}

TEST(ExchangeOnSmallEdition, FailedSecondPostingLeavesNothingAndRetryPostsOnce)
{
    Shop f;
    // The sale's lines are refused by the database until the fault is taken away.
    f.exec(QStringLiteral("CREATE EXCEPTION SATIS_KAPALI 'satış kapalı'"));
    // The trigger sits on the sale's line table, so the failure comes in the middle of the
    // posting, and a return already written must vanish with it.
    f.exec(QStringLiteral("CREATE TRIGGER SATIS_KAPALI_T FOR TBLSATFATHAREKET BEFORE INSERT AS BEGIN "
                          "EXCEPTION SATIS_KAPALI; END"));
    ExchangeRun run(f);
    run.split.Nakit = 35.2;
    EXPECT_THROW(run.exchange.Save(), vz::Error);
    EXPECT_EQ(count(f.db, QStringLiteral("TBLSATFATIADEBASLIK")), 0);
    EXPECT_EQ(count(f.db, QStringLiteral("TBLSATFATIADEHAREKET")), 0);
    EXPECT_EQ(count(f.db, QStringLiteral("TBLSATFATBASLIK")), 0);
    EXPECT_EQ(count(f.db, QStringLiteral("TBLCARIGIRIS")), 0);

    f.exec(QStringLiteral("DROP TRIGGER SATIS_KAPALI_T"));
    // The same run is saved again without rescanning, so a failed Save() has to leave both lists
    // as they were. The counts of 1 show that nothing of the first attempt came back.
    ASSERT_TRUE(run.exchange.Save());
    EXPECT_EQ(count(f.db, QStringLiteral("TBLSATFATIADEBASLIK")), 1);
    EXPECT_EQ(count(f.db, QStringLiteral("TBLSATFATBASLIK")), 1);
    EXPECT_EQ(count(f.db, QStringLiteral("TBLCARIGIRIS")), 1);
}

// However the difference is split between cash, other payment and card, the collection's total is what
// its detail rows add up to: the customer's account and the cash desk see the same amount.
TEST(ExchangeOnSmallEdition, CollectionTotalIsWhatItsPaymentsAddUpTo)
{
    struct Case
    {
        double nakit, visa, diger;
        QList<int> islem; // the detail rows' kinds in their order
    } cases[] = {
        { 35.2, 0, 0, { 0 } },
        { 0, 0, 35.2, { 7 } },
        { 20, 0, 15.2, { 0, 7 } },
        { 10, 5.2, 20, { 0, 7, 3 } },
        { 0, 25.2, 10, { 7, 3 } },
    };
    Shop f;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.nakit).arg(c.visa).arg(c.diger).toStdString());
        ExchangeRun run(f);
        run.split.Nakit = c.nakit;
        run.split.VISA = c.visa;
        run.split.Diger = c.diger;
        ASSERT_TRUE(run.exchange.Save());
        // Collections of earlier cases remain in the shared shop; the highest KARTNO picks the one
        // just posted.
        const QVariant kartNo = one(f.db, QStringLiteral("SELECT MAX(KARTNO) FROM TBLCARIGIRIS"));
        const auto detay = f.db.rows(
            QStringLiteral("SELECT ISLEM, TUTAR, ACIKLAMA FROM TBLCARIGIRISDETAY WHERE BASLIKID = %1 ORDER BY ID")
                .arg(kartNo.toInt()));
        double detailSum = 0;
        QList<int> islem;
        for (const QVariantMap& d : detay) {
            detailSum += d["TUTAR"].toDouble();
            islem << d["ISLEM"].toInt();
            // Only the other payment (7) carries a text. A NULL column passes for the rest, since
            // a null QString equals an empty one.
            EXPECT_EQ(d["ACIKLAMA"].toString(), d["ISLEM"].toInt() == 7 ? QStringLiteral("KAMPANYA") : QString());
        }
        EXPECT_EQ(islem, c.islem);
        EXPECT_NEAR(detailSum, 35.2, 1e-6);
        const QString header = QStringLiteral(" FROM TBLCARIGIRIS WHERE KARTNO = %1").arg(kartNo.toInt());
        EXPECT_NEAR(one(f.db, QStringLiteral("SELECT TUTARI") + header).toDouble(), 35.2, 1e-6);
        EXPECT_NEAR(one(f.db, QStringLiteral("SELECT CARIDOVIZTUTARI") + header).toDouble(), 35.2, 1e-6);
    }
    // Two of the five splits have a card part, 5.2 and 25.2; a zero card amount must not write a
    // row.
    EXPECT_EQ(count(f.db, QStringLiteral("TBLVISAGIRIS")), 2);
}

// Invoices and dispatch notes posted into the LOGO ERP: the batches are compared with what SQL Server
// would get; numbering and e-invoice acceptance are canned answers, the executed texts are recorded.
#include "LOGOTestSupport.h"

#include "backoffice/DocumentStreams.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/MobileEvents.h"
#include "data/NumberFormat.h"
#include "data/UniversalDataMod.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vz::stream;

namespace {

// The document date is midnight while the record time carries hours, minutes and seconds. The
// duplicate-check tests depend on that time, as it appears in the query as 10:20:30.
const QDateTime kTarih(QDate(2026, 12, 17), QTime(0, 0));
const QDateTime kKayit(QDate(2026, 12, 17), QTime(10, 20, 30));

// Canned answers are looked up by the full SQL text, so this has to match the query character for
// character. SUBSTRING starts at 3 to skip the two-character prefix, and ISNULL turns an empty
// table into 0, which makes 1 the first serial.
const QString kNumberInvoice = QStringLiteral(
    "SELECT ISNULL((Select ISNULL((Select MAX(CAST(SUBSTRING(FICHENO, 3, DATALENGTH(FICHENO) - 1) AS DECIMAL)) from "
    "LG_001_01_INVOICE WHERE FICHENO LIKE 'VZ00%'), 0)), 0) + 1");
// Built from the constant above, so it must stay below it: namespace-scope objects in one source
// file are initialized in the order they are defined.
const QString kNumberVoucher = QString(kNumberInvoice).replace("INVOICE", "STFICHE");
const QString kAcceptEInv = QStringLiteral("SELECT ACCEPTEINV FROM LG_001_CLCARD WHERE LOGICALREF = 7");

// Registers a result of one row and one column for exactly this SQL text; a text that differs in a
// single blank would not find it.
void answer(SqlRecorder& rec, const QString& sql, const QVariant& value)
{
    rec.answers[sql] = cannedRows({ "V" }, { { value } });
}

// The header figures fit a single line: 2 x 10 is 20 gross, 18 % VAT on it is 3.6, together 23.6.
// The line discounts are 10 % of 20 plus 5 % of the remaining 18, so 2 + 0.9 = 2.9. They are not
// recomputed for another line count, so tests that change lines adjust the header fields they rely
// on. The quote in OZELKOD3 makes the batch prove its escaping.
FaturaStream sale(int lines = 1)
{
    FaturaStream doc;
    TFaturaBaslik& h = doc.Baslik;
    h.CARIID = 7;
    h.TUTARI = 23.6;
    h.TARIH = vz::DateTimeToDays(kTarih);
    h.KAYITTARIHI = vz::DateTimeToDays(kKayit);
    h.DEPOID = 2;
    h.PERSONELID = 5;
    h.KDV = 3.6;
    h.SATIRISKONTOSU = 2.9;
    h.ALTISKONTO1 = 1.5;
    h.OZELKOD3 = "K'3";
    for (int i = 0; i < lines; ++i) {
        TFaturaHareket l;
        l.STOKID = 100 + i;
        l.BIRIMID = 200 + i;
        l.MIKTARI = 2;
        l.FIYATI = 10;
        l.KDV = 18;
        l.KDVTUTARI = 3.6;
        l.ISKONTO1 = 10;
        l.ISKONTO2 = 5;
        doc.Hareketler << l;
    }
    return doc;
}

// Takes raw bytes so that a test can also post a stream that was cut short.
void post(vz::TvzUniversalDataMod& dm, vz::TFaturaTip tip, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    dm.ReadFatura(tip, buffer);
}

void post(vz::TvzUniversalDataMod& dm, vz::TFaturaTip tip, const FaturaStream& doc)
{
    post(dm, tip, writeFaturaStream(doc));
}

// The batch as posted: the executed text without the server-side transaction around it.
QString postedBatch(const SqlRecorder& rec)
{
    // Looks at the last executed text alone; an empty result means that nothing was run.
    const QStringList executed = rec.executed();
    if (executed.isEmpty())
        return QString();
    const QString text = executed.last();
    // Wrapping an empty batch yields the bare frame. Its part before the commit is the prefix to
    // cut, and the frame's full length is what the text has in excess. With a frame of 100
    // characters, 60 of them before the commit, a text of 500 gives mid(60, 400).
    const QString head = vz::WrapMSSQLBatch(QString());
    const QString before = head.left(head.indexOf("\r\nCOMMIT TRAN"));
    // A fatal ASSERT needs a void function, and this one returns a value, so a wrong prefix is
    // reported and the comparison in the caller goes on.
    EXPECT_TRUE(text.startsWith(before));
    return text.mid(before.size(), text.size() - head.size());
}

// Returns what follows the prefix, in batch order and with repeats kept, so callers can check how
// often and in which order a variable is assigned. An absent prefix gives an empty list.
QStringList linesStartingWith(const QString& batch, const QString& start)
{
    QStringList out;
    for (const QString& line : batch.split("\r\n"))
        if (line.startsWith(start))
            out << line.mid(start.size());
    return out;
}

// A file that cannot be opened reads as empty text, so a missing golden file shows up as a failed
// comparison.
QString readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

// One sale, as SQL Server gets it, for each table layout; numbers keep '.' under the Turkish separators.
TEST(LOGOInvoices, GoldenSaleBatchPerLayout)
{
    struct Case
    {
        const char* settings;
        const char* golden;
    };
    const Case cases[] = {
        { "[DATABASE]\nCHECKBELGE=0\n[GENEL]\nEFATURA=1\n", "logo-sale-extended.sql" },
        { "[DATABASE]\nCHECKBELGE=0\nLOGOGO2=1\n[GENEL]\nEFATURA=1\n", "logo-sale-compact.sql" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        LOGOFixture f(c.settings);
        f.dm->ConnectToDB();
        f.dm->setFirmaDonem(1, 1);
        answer(*f.rec, kNumberInvoice, 124);
        answer(*f.rec, kAcceptEInv, 1);
        // The separators are process-wide. Setting a decimal comma first shows that posting writes
        // its numbers with '.' regardless, and the check after the call shows that the caller's
        // setting is back in place.
        vz::NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
        post(*f.dm, vz::ftSatis, sale());
        EXPECT_EQ(vz::NumberFormat::current(), (vz::FormatSettings { QLatin1Char(','), QLatin1Char('.') }));

        const QString batch = postedBatch(*f.rec);
        EXPECT_EQ(checkInsertStatements(batch), QStringList());
        const QString path = QStringLiteral(VZ_TEST_DATA "/") + c.golden;
        // Golden files are kept with plain LF endings and the batch uses CRLF. A file stored with
        // CRLF would get a doubled CR here. Trimming drops the final newline, which the batch does
        // not have.
        const QString golden = readAll(path).replace("\n", "\r\n").trimmed();
        // Writes the actual batch with LF endings, so it can be compared directly with the golden
        // file or take its place after an intended change.
        if (batch != golden) {
            QFile out(QDir::tempPath() + "/" + c.golden);
            out.open(QIODevice::WriteOnly);
            out.write(batch.toUtf8().replace("\r\n", "\n"));
        }
        EXPECT_EQ(batch, golden) << "actual batch written to " << qPrintable(QDir::tempPath() + "/" + c.golden);
    }
}

// Each line discount applies to what the earlier ones left; a zero writes no discount line.
TEST(LOGOInvoices, LineDiscountArithmetic)
{
    struct Case
    {
        double quantity, price;
        double rates[4];
        QStringList percentages, amounts;
    };
    // In the second row 100 loses 10, then 20 % of 90 is 18, 30 % of 72 is 21.6 and 50 % of 50.4
    // is 25.2. The third row shows zeros skipped between used rates. In the last one nothing is
    // left after 100 %, yet the 10 % still gets its line with amount 0.000: the rate decides, not
    // the amount.
    const Case cases[] = {
        { 1, 100, { 10, 5, 0, 0 }, { "10.000", "5.000" }, { "10.000", "4.500" } },
        { 1, 100, { 10, 20, 30, 50 }, { "10.000", "20.000", "30.000", "50.000" },
            { "10.000", "18.000", "21.600", "25.200" } },
        { 2, 50, { 0, 10, 0, 10 }, { "10.000", "10.000" }, { "10.000", "9.000" } },
        { 3, 1.25, { 0, 0, 0, 0 }, {}, {} },
        { 1, 100, { 100, 10, 0, 0 }, { "100.000", "10.000" }, { "100.000", "0.000" } },
    };
    for (const Case& c : cases) {
        LOGOFixture f("[DATABASE]\nCHECKBELGE=0\nLOGOGO2=1\nBELGENO=0\n");
        FaturaStream doc = sale();
        doc.Baslik.BELGENO = "F1";
        // A document discount would add a stock-line row of its own and break the count at the end
        // of the loop.
        doc.Baslik.ALTISKONTO1 = 0;
        TFaturaHareket& l = doc.Hareketler[0];
        l.MIKTARI = c.quantity;
        l.FIYATI = c.price;
        l.ISKONTO1 = c.rates[0];
        l.ISKONTO2 = c.rates[1];
        l.ISKONTO3 = c.rates[2];
        l.ISKONTO4 = c.rates[3];
        post(*f.dm, vz::ftSatis, doc);
        const QString batch = postedBatch(*f.rec);
        EXPECT_EQ(linesStartingWith(batch, "Set @IndirimToplam = "), c.amounts);
        // The header's line-discount total comes first, then one percentage per discount line.
        EXPECT_EQ(linesStartingWith(batch, "Set @SatirIndirim = ").mid(1), c.percentages);
        // One row for the goods and one for each discount with a nonzero rate.
        EXPECT_EQ(batch.count("INSERT INTO LG_001_01_STLINE"), 1 + c.amounts.size());
    }
}

// The ERP's codes by kind: transaction code (7 for a sale without customer), in/out code, whether an
// invoice row is written, the sign of the account line and the return cost kind of the stock line.
TEST(LOGOInvoices, KindCodes)
{
    struct Case
    {
        vz::TFaturaTip tip;
        int cari;
        const char* trCode;
        const char* ioCode;
        const char* cariTrCode;
        bool invoice;
    };
    // Customer 0 changes the transaction code of a sale from 8 to 7 but leaves the account code at
    // 38. Dispatch notes share the transaction and in/out codes of the matching invoices; they
    // differ in the account code, the missing invoice row and Billed being 0.
    const Case cases[] = {
        { vz::ftAlis, 7, "1", "1", "31", true },
        { vz::ftSatis, 7, "8", "3", "38", true },
        { vz::ftSatis, 0, "7", "3", "38", true },
        { vz::ftAlisIade, 7, "6", "4", "36", true },
        { vz::ftSatisIade, 7, "3", "1", "33", true },
        { vz::ftAlisIrsaliye, 7, "1", "1", "38", false },
        { vz::ftSatisIrsaliye, 7, "8", "3", "8", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.tip));
        LOGOFixture f("[DATABASE]\nCHECKBELGE=0\n");
        FaturaStream doc = sale();
        doc.Baslik.CARIID = c.cari;
        doc.Baslik.BELGENO = "F1";
        post(*f.dm, c.tip, doc);
        const QString batch = postedBatch(*f.rec);
        EXPECT_EQ(linesStartingWith(batch, "Set @IslemTuru = "), QStringList { c.trCode });
        EXPECT_EQ(linesStartingWith(batch, "Set @IOCode = "), QStringList { c.ioCode });
        EXPECT_EQ(linesStartingWith(batch, "Set @CariHesapTuru = "), QStringList { c.cariTrCode });
        EXPECT_EQ(batch.contains("INSERT INTO LG_001_01_INVOICE"), c.invoice);
        EXPECT_EQ(linesStartingWith(batch, "Set @Billed = "), QStringList { c.invoice ? "1" : "0" });
        EXPECT_EQ(checkInsertStatements(batch), QStringList());
    }
    // A kind outside the table is refused with an error before any text is executed.
    LOGOFixture f;
    EXPECT_THROW(post(*f.dm, vz::ftGider, sale()), vz::Error);
    EXPECT_TRUE(f.rec->executed().isEmpty());
}

// Document numbers: the stream's own unless BELGENO=1; else the template's prefix and the next serial
// padded to the template's length. The prefix from the stream reaches the text quoted.
TEST(LOGOInvoices, Numbering)
{
    struct Case
    {
        bool autoNo;
        QString belgeNo;
        QString query; // the LIKE pattern asked, empty when no query runs
        QVariant next;
        QString expected;
    };
    // The serial is padded to the length of the whole template, prefix included: "AB0001" has 6
    // characters, so 17 becomes 000017 behind AB. A serial longer than that is not cut, as 12345
    // under "AB01" shows. In the last row the quote is doubled inside the query but stays single
    // in the returned number.
    const Case cases[] = {
        { false, "  F00012 ", "", 0, "F00012" },
        { false, "", "'VZ00%'", 124, "VZ0000000124" },
        { false, "", "'VZ00%'", QVariant(), "VZ0000000001" },
        { true, "AB0001", "'AB00%'", 17, "AB000017" },
        { true, "AB01", "'AB00%'", 12345, "AB12345" },
        { true, "O'1", "'O''00%'", 3, "O'003" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.belgeNo));
        LOGOFixture f;
        f.dm->FAutoBelgeNo = c.autoNo;
        const QString sql = QString(kNumberInvoice).replace("'VZ00%'", c.query);
        // An invalid value leaves the query without a canned row; numbering then has to start at
        // 1.
        if (c.next.isValid())
            answer(*f.rec, sql, c.next);
        QString belgeNo = c.belgeNo;
        EXPECT_EQ(f.dm->NumberDocument(belgeNo, "LG_001_01_INVOICE"), c.expected);
        EXPECT_EQ(f.rec->statements(), c.query.isEmpty() ? QStringList() : QStringList { sql });
        // The argument is also an output: a generated number is written back to it, while a number
        // taken from the stream is trimmed in the return value and left untouched in the argument.
        EXPECT_EQ(belgeNo, c.query.isEmpty() ? c.belgeNo : c.expected);
    }
}

// A sale with the invoice number generated: the voucher takes the same number (twice assigned); with
// BELGENO=1 the voucher is numbered again against the vouchers.
TEST(LOGOInvoices, VoucherTakesTheInvoiceNumberUnlessAutoNumbered)
{
    {
        LOGOFixture f("[DATABASE]\nCHECKBELGE=0\nLOGOGO2=1\n");
        f.dm->ConnectToDB();
        f.dm->setFirmaDonem(1, 1);
        answer(*f.rec, kNumberInvoice, 9);
        post(*f.dm, vz::ftSatis, sale());
        // The first assignment belongs to the invoice and the other two to the voucher. No answer
        // is registered for the voucher query, as the invoice's number is passed on.
        EXPECT_EQ(linesStartingWith(postedBatch(*f.rec), "Set @BelgeNo = "), QStringList(3, "'VZ0000000009'"));
    }
    LOGOFixture f("[DATABASE]\nCHECKBELGE=0\nLOGOGO2=1\nBELGENO=1\n");
    f.dm->ConnectToDB();
    f.dm->setFirmaDonem(1, 1);
    answer(*f.rec, kNumberInvoice, 9);
    answer(*f.rec, kNumberVoucher, 4);
    post(*f.dm, vz::ftSatis, sale());
    // The invoice's number serves as the voucher's template. It has 12 characters, so the serial 4
    // is padded to 12 digits behind VZ, and the voucher number comes out two characters longer
    // than the invoice's.
    EXPECT_EQ(linesStartingWith(postedBatch(*f.rec), "Set @BelgeNo = "),
        (QStringList { "'VZ0000000009'", "'VZ000000000004'", "'VZ000000000004'" }));
}

TEST(LOGOInvoices, VatInclusivePricesAndStreamSize)
{
    LOGOFixture f("[DATABASE]\nCHECKBELGE=0\nLOGOGO2=1\n[GENEL]\nKDVDAHILFIYAT=1\n");
    FaturaStream doc = sale();
    doc.Baslik.BELGENO = "F1";
    // With all discounts at zero the batch holds a single stock line, and the price can be
    // followed straight through to the total.
    doc.Hareketler[0].ISKONTO1 = 0;
    doc.Hareketler[0].ISKONTO2 = 0;
    doc.Baslik.ALTISKONTO1 = 0;
    const QByteArray bytes = writeFaturaStream(doc);
    // Pins the byte size of a stream with one line. The cut below depends on it, and a change in
    // the record layout fails here first.
    ASSERT_EQ(bytes.size(), 9856);

    // One byte short of a whole document: it is dropped without an error, and neither a run nor a
    // saved file may result.
    post(*f.dm, vz::ftSatis, bytes.left(9855));
    EXPECT_TRUE(f.rec->executed().isEmpty());
    EXPECT_TRUE(filesUnder(f.folder.path() + "/SQL").isEmpty());

    post(*f.dm, vz::ftSatis, bytes);
    const QString batch = postedBatch(*f.rec);
    // The price takes in the VAT: 10 x 1.18 = 11.8, and two pieces make 23.6. The VAT rate and
    // amounts are therefore written as zero, otherwise the tax would be counted twice.
    EXPECT_EQ(linesStartingWith(batch, "Set @Fiat = "), QStringList { "11.8000000" });
    EXPECT_EQ(linesStartingWith(batch, "Set @SatirKDVsi = "), QStringList { "0" });
    EXPECT_EQ(linesStartingWith(batch, "Set @SatirKDVTutari = "), QStringList { "0.000" });
    EXPECT_EQ(linesStartingWith(batch, "Set @FaturaTutari = "), QStringList { "23.600" });
    EXPECT_EQ(linesStartingWith(batch, "Set @FaturaKDV = "), QStringList { "0.000" });
    // The blanks before the equals sign belong to the batch text, since the prefix is compared
    // literally.
    EXPECT_EQ(linesStartingWith(batch, "Set @SatirKDVDahil       = "), QStringList { "1" });
    EXPECT_EQ(batch.count("INSERT INTO LG_001_01_STLINE"), 1);
}

// E-documents: an e-invoice detail for a customer who accepts e-invoices, else an e-archive detail;
// none on the compact layout. The tobacco exemption on invoice, voucher and stock line only.
TEST(LOGOInvoices, EDocumentRowsAndTobaccoExemption)
{
    struct Case
    {
        const char* settings;
        int accepts;
        bool eInvoice, eArchive;
    };
    // The first two rows differ in the customer's answer alone. The third shows that the compact
    // layout writes no detail even for an accepting customer, the fourth that without EFATURA the
    // answer has no effect while the exemption is still written.
    const Case cases[] = {
        { "[DATABASE]\nCHECKBELGE=0\n[GENEL]\nEFATURA=1\nSIGARA=1\n", 1, true, false },
        { "[DATABASE]\nCHECKBELGE=0\n[GENEL]\nEFATURA=1\nSIGARA=1\n", 0, false, true },
        { "[DATABASE]\nCHECKBELGE=0\nLOGOGO2=1\n[GENEL]\nEFATURA=1\nSIGARA=1\n", 1, false, false },
        { "[DATABASE]\nCHECKBELGE=0\n[GENEL]\nSIGARA=1\n", 1, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        LOGOFixture f(c.settings);
        f.dm->ConnectToDB();
        f.dm->setFirmaDonem(1, 1);
        answer(*f.rec, kAcceptEInv, c.accepts);
        FaturaStream doc = sale();
        doc.Baslik.BELGENO = "F1";
        post(*f.dm, vz::ftSatis, doc);
        const QString batch = postedBatch(*f.rec);
        EXPECT_EQ(batch.contains("INSERT INTO LG_001_01_EINVOICEDET"), c.eInvoice);
        EXPECT_EQ(batch.contains("INSERT INTO LG_001_01_EARCHIVEDET"), c.eArchive);
        EXPECT_EQ(checkInsertStatements(batch), QStringList());
        // The counts below search the whole batch as plain text, so no amount, id or number in the
        // test document may happen to contain the same digits.
        const bool extended = !QString(c.settings).contains("LOGOGO2");
        // invoice, voucher, stock line; the two line discounts and the document discount carry none
        EXPECT_EQ(batch.count("806"), extended ? 3 : 0);
        EXPECT_EQ(batch.count("'Tütün mamülleri ve bazı alkollü içkiler'"), extended ? 3 : 0);
    }
}

// A batch that fails to run is kept under SQL/HATA with the time and the message on top, and the
// caller hears of it: the document is not posted.
TEST(LOGOInvoices, FailedRunIsKeptAndRaised)
{
    LOGOFixture f("[DATABASE]\nCHECKBELGE=0\n");
    f.rec->failExec = "INSERT INTO LG_001_01_STFICHE";
    FaturaStream doc = sale();
    doc.Baslik.BELGENO = "F1";
    vz::NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    EXPECT_THROW(post(*f.dm, vz::ftSatis, doc), vz::Error);
    // The separators have to be restored when posting ends in an exception too, or later
    // formatting in the process would use the wrong ones.
    EXPECT_EQ(vz::NumberFormat::decimalSeparator(), QLatin1Char(','));
    QStringList failed;
    // Searches the error folder alone and by name prefix, so other files there do not disturb the
    // count.
    for (const QString& path : filesUnder(f.folder.path() + "/SQL/HATA"))
        if (QFileInfo(path).fileName().startsWith("5_"))
            failed << path;
    ASSERT_EQ(failed.size(), 1);
    // Two comment lines are put on top and the batch begins on the third, so the kept file remains
    // a script that can be run.
    const QStringList lines = readAll(failed.first()).split("\r\n");
    EXPECT_TRUE(lines.at(0).startsWith("-- Tarih: "));
    EXPECT_EQ(lines.at(1), "-- [FreeTDS][SQL Server]Invalid object name");
    EXPECT_EQ(lines.at(2), "Set DateFormat DMY");

    // A trail that cannot be saved (a file where the SQL folder belongs): the batch is not run either.
    LOGOFixture blocked("[DATABASE]\nCHECKBELGE=0\n");
    blocked.folder.write("SQL", "not a folder");
    EXPECT_THROW(post(*blocked.dm, vz::ftSatis, doc), vz::Error);
    EXPECT_TRUE(blocked.rec->executed().isEmpty());
}

// With duplicate checking on: a failing check is raised as well; a document the ERP already holds is
// kept as _MUKERRER_FATURA.SQL and not run.
TEST(LOGOInvoices, DuplicateCheck)
{
    const QDateTime kayit = kKayit;
    // Must be built from the same values as sale(), namely personnel 5, customer 7, the record
    // time and the amount 23.6, because the recorder matches the query by its text.
    const QString eventCheck
        = vz::CheckVZDataSQL("LG_001_", 2, 5, 7, kayit, 23.6, true, QStringLiteral("dd.mm.yyyy hh:nn:ss:zzz"));
    {
        LOGOFixture f("[DATABASE]\nCHECKBELGE=1\n");
        f.rec->failOn = eventCheck;
        FaturaStream doc = sale();
        doc.Baslik.BELGENO = "F1";
        EXPECT_THROW(post(*f.dm, vz::ftSatis, doc), vz::Error);
        EXPECT_TRUE(f.rec->executed().isEmpty());
        // The document is kept although the failure came from the check and the batch itself was
        // never run.
        EXPECT_EQ(filesUnder(f.folder.path() + "/SQL/HATA").size(), 1);
    }
    LOGOFixture f("[DATABASE]\nCHECKBELGE=1\n");
    // Run once just to have the recorder capture the exact query text. The same arguments give the
    // same text when the document is posted, so the answer registered next will be found.
    f.dm->checkVZBelgeExist(2, 5, 7, kayit, 0, QString());
    answer(*f.rec, f.rec->statements().first(), 1);
    answer(*f.rec, eventCheck, 1);
    FaturaStream doc = sale();
    doc.Baslik.BELGENO = "F1";
    post(*f.dm, vz::ftSatis, doc);
    // A duplicate is no error for the caller: the post returns normally, and the saved file is the
    // only trace of it.
    EXPECT_TRUE(f.rec->executed().isEmpty());
    const QStringList saved = filesUnder(f.folder.path() + "/SQL/RUN");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved.first().endsWith("_MUKERRER_FATURA.SQL"));
}

// The ERP's check looks for the transaction code the document was posted with: 7 for a retail sale.
TEST(LOGOInvoices, CheckBelgeExistLooksForThePostedCode)
{
    struct Case
    {
        int modul, cari;
        const char* trCode; // nullptr: no assignment
    };
    // Customer 0 turns the code into 7 for module 2 but not for module 157, which stays at 8.
    const Case cases[] = { { 2, 7, "8" }, { 2, 0, "7" }, { 157, 0, "8" }, { 3, 7, "1" }, { 158, 7, "1" }, { 4, 7, "3" },
        { 5, 7, "6" }, { 72, 7, nullptr } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modul);
        LOGOFixture f;
        // Without a canned row the document counts as not found. Further down the very same text
        // is answered with 1, and the result must flip to true.
        EXPECT_FALSE(f.dm->checkVZBelgeExist(c.modul, 5, c.cari, kKayit, 0, QString()));
        ASSERT_EQ(f.rec->statements().size(), 1);
        const QString sql = f.rec->statements().first();
        EXPECT_EQ(linesStartingWith(sql, "Set @TRCode = "), c.trCode ? QStringList { c.trCode } : QStringList());
        EXPECT_TRUE(sql.contains("Set @KayitTarihi = '17.12.2026 10:20:30'"));
        EXPECT_TRUE(sql.endsWith("from LG_001_01_STFICHE WHERE CONVERT(VARCHAR, DATE_, 104) = CONVERT(VARCHAR, "
                                 "@KayitTarihi, 104) AND  FTIME = @Time AND CLIENTREF = @CariID AND SALESMANREF = "
                                 "@Plasiyer AND TRCODE = @TRCode"));
        f.rec->answers[sql] = cannedRows({ "C" }, { { 1 } });
        EXPECT_TRUE(f.dm->checkVZBelgeExist(c.modul, 5, c.cari, kKayit, 0, QString()));
    }
    LOGOFixture f;
    // Module 9 is looked up among the account lines instead of the vouchers.
    f.dm->checkVZBelgeExist(9, 5, 7, kKayit, 0, QString());
    EXPECT_TRUE(f.rec->statements().first().contains("from LG_001_01_CLFLINE  WHERE SALESMANREF = @Plasiyer"));
}

namespace {

// The arithmetic of a batch as the server would do it: the numeric "Set" assignments and the numeric
// values of every insert, in order. A value that is not plain arithmetic of numbers and variables
// (texts, functions, look-ups) is NaN.
class BatchArithmetic
{
public:
    struct Row
    {
        QString table;
        QHash<QString, double> values;
    };

    // Works through the batch from top to bottom and evaluates at once, so an insert sees the
    // values its variables have at that point. This matters because variables are assigned again
    // for later lines. A NaN spreads through whatever uses it, and EXPECT_NEAR fails on NaN, so an
    // unreadable value cannot pass as a number.
    explicit BatchArithmetic(const QString& batch)
    {
        static const QRegularExpression set(QStringLiteral("^Set (@[A-Za-z0-9]+) *= *(.*)$"));
        // Expects the whole insert on one line; one that is spread over several lines is skipped
        // and yields no row.
        static const QRegularExpression insert(
            QStringLiteral("^INSERT INTO ([A-Za-z0-9_]+) \\((.*)\\) VALUES \\((.*)\\)$"));
        for (const QString& line : batch.split("\r\n")) {
            const QRegularExpressionMatch s = set.match(line);
            if (s.hasMatch()) {
                m_vars[s.captured(1)] = eval(s.captured(2));
                continue;
            }
            const QRegularExpressionMatch i = insert.match(line);
            if (!i.hasMatch())
                continue;
            const QStringList columns = splitTopLevel(i.captured(2));
            const QStringList values = splitTopLevel(i.captured(3));
            Row row { i.captured(1), {} };
            for (int c = 0; c < columns.size() && c < values.size(); ++c)
                row.values[columns.at(c).trimmed()] = eval(values.at(c).trimmed());
            rows << row;
        }
    }

    QVector<Row> rows;

    QVector<Row> rowsOf(const QString& table) const
    {
        QVector<Row> out;
        for (const Row& r : rows)
            if (r.table == table)
                out << r;
        return out;
    }

private:
    // Recursive descent with the usual precedence: sum calls product, product calls factor. For
    // "100 - 100 * 10 / 100" product returns 100, then 1000 / 100 = 10, and the result is 90. Text
    // left over after the expression makes the whole value NaN.
    double eval(const QString& text) const
    {
        m_text = text;
        m_pos = 0;
        const double v = sum();
        skipBlanks();
        return m_pos == m_text.size() ? v : qQNaN();
    }
    void skipBlanks() const
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == ' ')
            ++m_pos;
    }
    // Adds and subtracts from left to right. A minus after an operand is taken as the operator
    // here, so "5 -3" gives 2; a sign belongs to a number only where an operand is expected, as in
    // "5 - -3", which gives 8.
    double sum() const
    {
        double v = product();
        for (;;) {
            skipBlanks();
            if (m_pos < m_text.size() && (m_text.at(m_pos) == '+' || m_text.at(m_pos) == '-')) {
                const bool plus = m_text.at(m_pos++) == '+';
                const double r = product();
                v = plus ? v + r : v - r;
            } else {
                return v;
            }
        }
    }
    // Divides in floating point from left to right, without the rounding SQL Server applies to
    // decimals; the comparisons therefore allow a small tolerance.
    double product() const
    {
        double v = factor();
        for (;;) {
            skipBlanks();
            if (m_pos < m_text.size() && (m_text.at(m_pos) == '*' || m_text.at(m_pos) == '/')) {
                const bool times = m_text.at(m_pos++) == '*';
                const double r = factor();
                v = times ? v * r : v / r;
            } else {
                return v;
            }
        }
    }
    // Reads a parenthesized sum, a variable or a number. A minus directly before a parenthesis or
    // a variable is not understood and gives NaN.
    double factor() const
    {
        skipBlanks();
        // \G ties the match to the current position. Without it the search would jump over
        // unreadable text to the next number and return a wrong value.
        static const QRegularExpression token(QStringLiteral("\\G(?:(@[A-Za-z0-9]+)|(-?[0-9]+(?:\\.[0-9]+)?))"));
        if (m_pos < m_text.size() && m_text.at(m_pos) == '(') {
            ++m_pos;
            const double v = sum();
            skipBlanks();
            if (m_pos < m_text.size() && m_text.at(m_pos) == ')') {
                ++m_pos;
                return v;
            }
            return qQNaN();
        }
        const QRegularExpressionMatch m = token.match(m_text, m_pos);
        if (!m.hasMatch()) {
            // Moving past the end stops the loops in sum and product and makes the final position
            // check in eval fail as well.
            m_pos = m_text.size() + 1;
            return qQNaN();
        }
        m_pos = m.capturedEnd();
        // A variable that was not assigned earlier in the batch is NaN rather than zero.
        if (!m.captured(1).isEmpty())
            return m_vars.value(m.captured(1), qQNaN());
        return m.captured(2).toDouble();
    }

    QHash<QString, double> m_vars;
    // Text and cursor are shared by the parsing methods, so one expression is read at a time;
    // nested parentheses simply move the same cursor on.
    mutable QString m_text;
    mutable int m_pos = 0;
};

} // namespace

// The VAT base of a line is what VAT was taken on: its net after its own discounts and its share of the
// document discounts, in both layouts; TOTAL stays the gross. The header's discounted total is the sum of
// those bases and its net total what the customer owes, though the till leaves the header's
// line-discount total at 0. Discount lines carry no base of their own.
TEST(LOGOInvoices, VatBaseOfDiscountedLines)
{
    struct Line
    {
        double quantity, price, rate1, rate2, vat;
    };
    struct Case
    {
        const char* name;
        QVector<Line> lines;
        double altIskonto;
        QVector<double> gross, base; // per line, in order
        double discounted, net;
    };
    // In the third case the document discount of 15 is spread over nets of 90 and 60 as 9 and 6,
    // leaving 81 and 54. In the last, 10 over three equal lines is rounded to 3.333, 3.333 and
    // 3.334: the last line takes the remainder, so the bases add up to exactly 20.
    const Case cases[] = {
        { "one line, 10 % off 100 at 20 %", { { 1, 100, 10, 0, 18 } }, 0, { 100 }, { 90 }, 90, 108 },
        { "two discounts on one line", { { 2, 50, 10, 5, 17.1 } }, 0, { 100 }, { 85.5 }, 85.5, 102.6 },
        { "line and document discounts", { { 2, 50, 10, 0, 16.2 }, { 1, 60, 0, 0, 10.8 } }, 15, { 100, 60 }, { 81, 54 },
            135, 162 },
        { "document discount rounded", { { 1, 10, 0, 0, 1.3334 }, { 1, 10, 0, 0, 1.3333 }, { 1, 10, 0, 0, 1.3333 } },
            10, { 10, 10, 10 }, { 6.667, 6.667, 6.666 }, 20, 24 },
    };
    for (const char* layout : { "[DATABASE]\nCHECKBELGE=0\n", "[DATABASE]\nCHECKBELGE=0\nLOGOGO2=1\n" }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QString(layout).contains("LOGOGO2") ? "compact" : "extended");
            SCOPED_TRACE(c.name);
            LOGOFixture f(layout);
            // The header's TUTARI stays at 23.6 in all cases, so the expected net totals can come
            // only from the lines and discounts.
            FaturaStream doc = sale(0);
            TFaturaBaslik& h = doc.Baslik;
            h.BELGENO = "F1";
            h.SATIRISKONTOSU = 0; // as the till writes it
            h.ALTISKONTO1 = c.altIskonto;
            // Cleared first because sale() presets it; the loop then adds up the VAT of the lines.
            h.KDV = 0;
            for (const Line& l : c.lines) {
                TFaturaHareket r;
                r.STOKID = 100;
                r.BIRIMID = 200;
                r.MIKTARI = l.quantity;
                r.FIYATI = l.price;
                r.ISKONTO1 = l.rate1;
                r.ISKONTO2 = l.rate2;
                r.KDV = 20;
                r.KDVTUTARI = l.vat;
                h.KDV += l.vat;
                doc.Hareketler << r;
            }
            post(*f.dm, vz::ftSatis, doc);
            const BatchArithmetic run(postedBatch(*f.rec));

            QVector<double> gross, base, lineNet, discountBase;
            for (const BatchArithmetic::Row& r : run.rowsOf("LG_001_01_STLINE")) {
                // Type 0 marks the goods; the other rows are discounts, whose base and net are
                // gathered together because both must be 0.
                if (r.values.value("LINETYPE") == 0) {
                    gross << r.values.value("TOTAL");
                    base << r.values.value("VATMATRAH");
                    lineNet << r.values.value("LINENET");
                } else {
                    discountBase << r.values.value("VATMATRAH") << r.values.value("LINENET");
                }
            }
            ASSERT_EQ(gross.size(), c.gross.size());
            for (int i = 0; i < gross.size(); ++i) {
                EXPECT_NEAR(gross.at(i), c.gross.at(i), 1e-6) << "line " << i;
                EXPECT_NEAR(base.at(i), c.base.at(i), 1e-6) << "line " << i;
                EXPECT_NEAR(lineNet.at(i), c.base.at(i), 1e-6) << "line " << i;
            }
            for (double v : discountBase)
                EXPECT_EQ(v, 0);

            for (const char* table : { "LG_001_01_INVOICE", "LG_001_01_STFICHE" }) {
                SCOPED_TRACE(table);
                const QVector<BatchArithmetic::Row> header = run.rowsOf(table);
                ASSERT_EQ(header.size(), 1);
                // The total of discounts is gross less discounted, here 160 - 135 = 25 in the
                // third case: 10 from the line and 15 from the document.
                double grossSum = 0;
                for (double g : c.gross)
                    grossSum += g;
                EXPECT_NEAR(header.first().values.value("GROSSTOTAL"), grossSum, 1e-6);
                EXPECT_NEAR(header.first().values.value("TOTALDISCOUNTED"), c.discounted, 1e-6);
                EXPECT_NEAR(header.first().values.value("TOTALDISCOUNTS"), grossSum - c.discounted, 1e-6);
                EXPECT_NEAR(header.first().values.value("NETTOTAL"), c.net, 1e-6);
            }
            // The customer's account is charged once, with the same net total as in the headers.
            ASSERT_EQ(run.rowsOf("LG_001_01_CLFLINE").size(), 1);
            EXPECT_NEAR(run.rowsOf("LG_001_01_CLFLINE").first().values.value("AMOUNT"), c.net, 1e-6);
        }
    }
}

// Collections and depot transfers of the LOGO module: the batches as SQL Server gets them, their rows
// column by column, the trail files, and the failures.
#include "LOGOTestSupport.h"

#include "backoffice/DocumentStreams.h"
#include "backoffice/logo/LOGOCollectionLayouts.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vz::stream;

namespace {

// The document date carries midnight and the registration date a real time, so the batches show
// both forms: '17.12.2026' for the first and '17.12.2026 10:20:30' for the second.
const QDateTime kTarih(QDate(2026, 12, 17), QTime(0, 0));
const QDateTime kKayit(QDate(2026, 12, 17), QTime(10, 20, 30));
// Canned answers are keyed by the exact statement text, so the staff number here must stay the
// PERSONELID that tahsilat() puts in its header. A test that sets no answer for it gets the
// fallback prefix.
const QString kPrefixSQL = QStringLiteral("Select BELGEBASLIK from LG_001_01_TBLPERSONELHELPER WHERE PERSONEL = 3");

// Puts the process-wide separators back as a test found them.
struct SeparatorsGuard
{
    // Saved when the guard is constructed, so a test must declare it before its first
    // NumberFormat::set. The destructor then restores the separators even when an ASSERT leaves
    // the test early.
    vz::FormatSettings saved = vz::NumberFormat::current();
    ~SeparatorsGuard() { vz::NumberFormat::set(saved); }
};

// Values are kept as raw SQL text, so a string literal still has its quotes and a variable its @
// sign: a test compares with "'KS'" or "@IslemRef", not with KS.
struct Row
{
    QString table;
    QStringList columns;
    QMap<QString, QString> values;
};

// One "INSERT INTO <table> (<columns>) VALUES (<values>)" line taken apart.
Row parseInsert(const QString& line)
{
    Row row;
    // The fixed offsets follow the statement's shape. In "INSERT INTO T (A, B) VALUES (1, 'x')"
    // open is 13 and valuesAt 19: the table is the 1 character from 12, the columns are the 4 from
    // 15, and the values are the 6 from 29, with the closing bracket left off.
    const int open = line.indexOf(QLatin1String(" ("));
    const int valuesAt = line.indexOf(QLatin1String(") VALUES ("));
    row.table = line.mid(12, open - 12);
    row.columns = line.mid(open + 2, valuesAt - open - 2).split(QStringLiteral(", "));
    // Column names can be split at every comma, but a value may be an expression or a quoted text
    // with commas of its own, so the values go through splitTopLevel.
    const QStringList values = splitTopLevel(line.mid(valuesAt + 10, line.size() - valuesAt - 11));
    // Stops at the shorter list, so a column without a value is simply absent from the map, and
    // looking it up gives an empty string.
    for (int i = 0; i < row.columns.size() && i < values.size(); ++i)
        row.values[row.columns.at(i)] = values.at(i);
    return row;
}

// Relies on the batch holding one statement per CRLF-separated line. The table is named without
// its firm and period prefix, and an empty name returns the rows of all tables. Rows keep their
// batch order, which the tests use when they index them.
QVector<Row> rowsOf(const QString& batch, const QString& table = QString())
{
    QVector<Row> rows;
    for (const QString& line : batch.split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("INSERT INTO "))) {
            Row row = parseInsert(line);
            if (table.isEmpty() || row.table == QStringLiteral("LG_001_01_") + table)
                rows << row;
        }
    return rows;
}

QStringList trailFiles(const QString& folder, const QString& sub)
{
    QStringList files = filesUnder(folder + QStringLiteral("/SQL/") + sub);
    // Directory listing order is not fixed, so sorting makes first() give the same file on each
    // run.
    files.sort();
    return files;
}

QString readText(const QString& path)
{
    QFile f(path);
    // Opened without the Text flag, so the CRLF pairs survive and batchLines() can split the text
    // as it splits a batch.
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

TCariGirisDetay detay(qint32 islem, double tutar)
{
    TCariGirisDetay d;
    d.ISLEM = islem;
    d.TUTAR = tutar;
    return d;
}

TVisaGiris kart(const QString& banka, const QString& kartNo, double tutar)
{
    TVisaGiris v;
    v.BANKAKODU = banka;
    v.KARTNOSU = kartNo;
    v.ONAYKODU = QStringLiteral("ONAY1");
    v.TUTARI = tutar;
    return v;
}

// Builds a collection whose header total is the sum of its detail amounts: 50, 20 and 30 give 100.
// The total matters because a collection with a zero total is dropped. Card, cheque and bill
// records are not filled in here; a test with such details adds the matching records itself.
CariGirisStream tahsilat(const QVector<TCariGirisDetay>& details)
{
    CariGirisStream c;
    c.Baslik.CARIID = 5;
    c.Baslik.PERSONELID = 3;
    c.Baslik.KASA = 2;
    // The stream carries dates as day numbers, so both are converted before they are stored.
    c.Baslik.TARIH = vz::DateTimeToDays(kTarih);
    c.Baslik.KAYITTARIHI = vz::DateTimeToDays(kKayit);
    // The apostrophe is there to be doubled: the batch must show 'OK''5'.
    c.Baslik.OZELKOD5 = QStringLiteral("OK'5");
    c.Baslik.ACIKLAMA = QStringLiteral("Tahsilat");
    c.Detaylar = details;
    for (const TCariGirisDetay& d : details)
        c.Baslik.TUTARI += d.TUTAR;
    return c;
}

// The till's module: no duplicate test (the till switches it off after connecting).
struct TillFixture : LOGOFixture
{
    // Runs after the LOGOFixture constructor, so dm already exists when the switch is set.
    TillFixture() { dm->FCheckBelge = false; }
};

void post(LOGOFixture& f, const QByteArray& bytes)
{
    // QBuffer needs a modifiable array that outlives it, hence the local copy declared before the
    // buffer.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    f.dm->ReadCariIslem(0, buffer);
}

// The one batch the module ran.
QString ranBatch(const LOGOFixture& f)
{
    const QStringList executed = f.rec->executed();
    // A function that returns a value cannot use ASSERT, so a wrong count is recorded with the
    // start of the log, and the caller goes on with an empty batch.
    EXPECT_EQ(executed.size(), 1) << f.rec->log.join("\n---\n").left(3000).toStdString();
    return executed.size() == 1 ? executed.first() : QString();
}

QStringList batchLines(const QString& batch)
{
    return batch.split(QStringLiteral("\r\n"));
}

} // namespace

// ---- Row layouts -------------------------------------------------------------------------------------

TEST(LOGOCollectionLayouts, EveryRowKindBuildsWithTheValuesItsTableNeeds)
{
    using namespace vz::logo;
    // One line per layout: its column count in the extended form and the value text of a single
    // telling column. An @ name is a variable set earlier in the batch, and a braced name is a
    // placeholder filled for each row: {SUBE} ends up as 'Kızılay' and {LINENR} as 1 or 2 in the
    // tests below.
    struct Case
    {
        const TRowLayout& layout;
        int columns; // in the extended layout
        const char* column;
        const char* value;
    };
    const Case cases[] = {
        { NakitKasaSatiriLayout(), 128, "CAPIBLOCK_CREATEDSEC", "4" },
        { NakitCariSatiriLayout(), 127, "SOURCEFREF", "@IslemRef" },
        { NakitOdemeSatiriLayout(), 68, "TRNET", "1" },
        { CekBordroLayout(), 55, "CAPIBLOCK_MODIFIEDDATE", "@IslemTarihi" },
        { CekCariSatiriLayout(), 127, "TRCODE", "61" },
        { CekOdemeSatiriLayout(), 68, "TRNET", "@IslemTutari" },
        { CekKartiLayout(), 65, "BNBRANCHNO", "{SUBE}" },
        { CekHareketiLayout(), 19, "ROLLREF", "@BankaID" },
        { SenetBordroLayout(), 55, "TRCODE", "2" },
        { SenetCariSatiriLayout(), 127, "TRCODE", "62" },
        { SenetOdemeSatiriLayout(), 68, "TRNET", "@IslemTutari" },
        { SenetKartiLayout(), 65, "CYPHCODE", "{P}" },
        { SenetHareketiLayout(), 20, "RECSTATUS", "1" },
        { KartCariFisLayout(), 56, "TIME", "(@Saat * 256 * 256 * 256) + (@Dakika * 256 * 256) + (@Saniye * 256)" },
        { KartCariSatiriLayout(), 127, "LINENR", "{LINENR}" },
        { KartOdemeSatiriLayout(), 70, "TRNET", "1" },
        { KartBankaFisLayout(), 52, "SOURCEFREF", "@IslemTuru" },
        { KartBankaSatiriLayout(), 49, "TRCURR", "160" },
        { TransferFisLayout(), 159, "REPORTNET", "@NetTutar" },
        { TransferStokSatiriLayout(), 303, "IOCODE", "{IOCODE}" },
    };
    for (const Case& c : cases) {
        // Adds the layout's name to a failure, as the checks in this loop would otherwise look
        // alike for all the layouts.
        SCOPED_TRACE(c.layout.Name.toStdString());
        EXPECT_EQ(rowColumns(c.layout, false).size(), c.columns);
        const int at = c.layout.indexOf(QString::fromLatin1(c.column));
        // A missing column gives a negative index, so the test has to stop here before at() is
        // called with it.
        ASSERT_GE(at, 0);
        EXPECT_EQ(c.layout.Columns.at(at).Value, QString::fromLatin1(c.value));
    }
}

TEST(LOGOCollectionLayouts, CompactRowsBeginWithTheKeyAndLeaveTheNewerColumnsOut)
{
    const vz::logo::TRowLayout& ks = vz::logo::NakitKasaSatiriLayout();
    const QStringList compact = vz::logo::rowColumns(ks, true);
    const QStringList extended = vz::logo::rowColumns(ks, false);
    EXPECT_EQ(compact.first(), "LOGICALREF");
    EXPECT_FALSE(compact.contains("TIME_"));
    EXPECT_FALSE(compact.contains("PRINTDATE"));
    // The extended row does not name its key, so the batch has to read it back with
    // MAX(LOGICALREF) after the insert. The compact row names the key and therefore needs it
    // worked out beforehand.
    EXPECT_FALSE(extended.contains("LOGICALREF"));
    EXPECT_TRUE(extended.contains("TIME_"));
    // The compact row drops 36 of the 128 extended columns and gains LOGICALREF, which makes 93.
    EXPECT_EQ(compact.size(), 1 + 128 - 36);
}

// ---- Collections -------------------------------------------------------------------------------------

TEST(LOGOCollections, AShortStreamOrANothingTotalWritesNothing)
{
    CariGirisStream c = tahsilat({ detay(islemNakit, 50) });
    const QByteArray whole = writeCariGirisStream(c);
    // Two inputs: a stream one byte below the minimum length, and a stream of full length whose
    // header total is zero although its detail line still says 50. The lambda is called on the
    // spot to build the second from a copy.
    for (const QByteArray& bytes : { whole.left(kMinCariGirisStream - 1), writeCariGirisStream([&] {
                                        CariGirisStream zero = c;
                                        zero.Baslik.TUTARI = 0;
                                        return zero;
                                    }()) }) {
        TillFixture f;
        post(f, bytes);
        // An empty log means that not even a look-up was asked: both inputs are turned away before
        // the module talks to the server.
        EXPECT_TRUE(f.rec->log.isEmpty()) << f.rec->log.join('\n').toStdString();
        EXPECT_TRUE(trailFiles(f.folder.path(), "RUN").isEmpty());
    }
}

// The document number is the staff member's prefix followed by the cash-box key padded with zeros
// to six digits, so key 42 would give KS000042.
TEST(LOGOCollections, ACashPaymentIsACashBoxLineWithItsAccountAndPaymentLines)
{
    TillFixture f;
    // The answer has to be in place before post(), because the module asks for the prefix while it
    // builds the batch.
    f.rec->answers[kPrefixSQL] = cannedRows({ "BELGEBASLIK" }, { { "KS" } });
    post(f, writeCariGirisStream(tahsilat({ detay(islemNakit, 0.5) })));
    const QString batch = ranBatch(f);
    const QStringList lines = batchLines(batch);
    EXPECT_TRUE(checkInsertStatements(batch).isEmpty()) << checkInsertStatements(batch).join('\n').toStdString();

    // The flow: number from the cash-box line's key, the line, then the account line keyed to it and the
    // payment line keyed to that.
    const QStringList expectedOrder = {
        "Set @IslemTarihi   = '17.12.2026'",
        "Set @KayitTarihi   = '17.12.2026 10:20:30'",
        "Set @KasaID        = 2",
        "Set @Personel      = 3",
        "Set @IslemOzelKod  = 'OK''5'",
        "Set @BaslikAciklama = 'Tahsilat'",
        "Set @CariID = 5",
        "Set @LogicalRef = ISNULL((SELECT MAX(LOGICALREF) FROM LG_001_01_KSLINES), 0) + 1",
        "Set @BelgeNo = ''",
        "Set @IslemRef = @LogicalRef",
        "Set @IslemNo = 'KS' + REPLICATE('0', 6 - DataLength(LTrim(RTrim(Convert(VarChar(32), @IslemRef))))) + "
        "LTrim(RTrim((Convert(VarChar(32), @IslemRef))))",
        "Set @Aciklama = (SELECT LEFT(DEFINITION_, 51) FROM LG_001_CLCARD WHERE LOGICALREF = @CariID)",
        "Set @IslemTutari = .5000",
        "Set @IslemTuru = ISNULL((SELECT MAX(LOGICALREF) FROM LG_001_01_CLFLINE), 0) + 1",
        "Set @IslemRef = (SELECT MAX(LOGICALREF) FROM LG_001_01_KSLINES)",
        "Set @IslemRef = (SELECT MAX(LOGICALREF) FROM LG_001_01_CLFLINE)",
    };
    // Each search starts at the previous match, so a line that occurs only earlier in the batch
    // counts as missing. After a miss the position stays where it was, and the remaining lines are
    // still checked.
    int at = 0;
    for (const QString& expected : expectedOrder) {
        const int found = lines.indexOf(expected, at);
        EXPECT_GE(found, at) << "missing or out of order: " << expected.toStdString();
        if (found >= 0)
            at = found;
    }

    const QVector<Row> ks = rowsOf(batch, "KSLINES");
    const QVector<Row> clf = rowsOf(batch, "CLFLINE");
    const QVector<Row> pay = rowsOf(batch, "PAYTRANS");
    // The ASSERTs guard the [0] accesses below, which are invalid on an empty vector.
    ASSERT_EQ(ks.size(), 1);
    ASSERT_EQ(clf.size(), 1);
    ASSERT_EQ(pay.size(), 1);
    EXPECT_EQ(ks[0].values["CYPHCODE"], "'KS'");
    EXPECT_EQ(ks[0].values["TRCODE"], "11");
    // The cash-box row is written before its account row, so it points forward: @IslemTuru was set
    // to the highest CLFLINE key plus one, the key the next account row is expected to get.
    EXPECT_EQ(ks[0].values["TRANSREF"], "@IslemTuru");
    EXPECT_EQ(clf[0].values["MODULENR"], "10");
    EXPECT_EQ(clf[0].values["DOCODE"], "@BelgeNo");
    EXPECT_EQ(pay[0].values["PAYMENTTYPE"], "1");
    // By this point @IslemRef no longer holds the cash-box key. It was read again from CLFLINE, so
    // the payment row hangs on the account row.
    EXPECT_EQ(pay[0].values["FICHEREF"], "@IslemRef");
    // With no table name given all rows are counted, which proves that cash writes nothing beyond
    // these three.
    EXPECT_EQ(rowsOf(batch).size(), 3);
}

TEST(LOGOCollections, AmountsHaveFourDecimalsAndADotWhateverTheSeparators)
{
    struct Case
    {
        double amount;
        const char* text;
    };
    // Declared outside the loop, so the separators stay changed from one case to the next and are
    // restored once at the end.
    const SeparatorsGuard guard;
    for (const Case& c : { Case { 0.5, ".5000" }, Case { 12, "12.0000" }, Case { 1234.5678, "1234.5678" } }) {
        TillFixture f;
        // Were the amount formatted with these separators, 1234.5678 would not reach the server in
        // the form the batch needs. The expected texts also show that a value below one has no
        // leading zero: 0.5 becomes .5000.
        vz::NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
        post(f, writeCariGirisStream(tahsilat({ detay(islemNakit, c.amount) })));
        EXPECT_TRUE(batchLines(ranBatch(f)).contains(QStringLiteral("Set @IslemTutari = ") + c.text)) << c.text;
    }
}

TEST(LOGOCollections, CashAndTwoCardsWriteEveryDocumentOnceAndNumberTheCardLines)
{
    TillFixture f;
    CariGirisStream c = tahsilat({ detay(islemNakit, 50), detay(islemKart, 20), detay(islemKart, 30) });
    // The card records stand in the same order as the card details, 20 and then 30, and their
    // amounts agree.
    c.Visalar = { kart("BNK1", "4355084355084358", 20), kart("BNK2", "5400615400615406", 30) };
    post(f, writeCariGirisStream(c));
    const QString batch = ranBatch(f);
    EXPECT_TRUE(checkInsertStatements(batch).isEmpty());

    struct Count
    {
        const char* table;
        int rows;
    };
    // Cash gives one row each in KSLINES, CLFLINE and PAYTRANS. Each card gives one row each in
    // CLFICHE, CLFLINE, PAYTRANS, BNFICHE and BNFLINE. That makes 1 + 2 = 3 account rows and 3
    // payment rows, and no cheque roll.
    for (const Count& n : { Count { "KSLINES", 1 }, Count { "CLFLINE", 3 }, Count { "PAYTRANS", 3 },
             Count { "CLFICHE", 2 }, Count { "BNFICHE", 2 }, Count { "BNFLINE", 2 }, Count { "CSROLL", 0 } })
        EXPECT_EQ(rowsOf(batch, n.table).size(), n.rows) << n.table;

    const QVector<Row> lines = rowsOf(batch, "CLFLINE");
    // Row 0 belongs to the cash payment. The card rows are numbered from 1, without counting the
    // cash row.
    EXPECT_EQ(lines[1].values["LINENR"], "1");
    EXPECT_EQ(lines[2].values["LINENR"], "2");
    EXPECT_EQ(lines[1].values["CREDITCNO"], "'4355084355084358'");
    EXPECT_EQ(lines[2].values["MODULENR"], "5");
    const QStringList l = batchLines(batch);
    EXPECT_TRUE(l.contains("Set @BankaAdi = 'BNK2'"));
    EXPECT_TRUE(l.contains("Set @BankaID = (SELECT LOGICALREF FROM LG_001_BANKACC WHERE CARDTYPE = 5 AND CODE = "
                           "@BankaAdi)"));
    // The card flow cuts the customer's name to 11 characters, where the cash flow keeps 51.
    EXPECT_TRUE(l.contains("Set @Aciklama = (SELECT LEFT(DEFINITION_, 11) FROM LG_001_CLCARD WHERE LOGICALREF = "
                           "@CariID)"));
    // The prefix falls back to VZ when the staff member has none.
    EXPECT_TRUE(batch.contains("Set @IslemNo = 'VZ' + REPLICATE("));
}

TEST(LOGOCollections, ChequesAndBillsWriteARollWithItsCardAndTransaction)
{
    TillFixture f;
    // The detail order fixes the row order in the batch: index 0 below is the cheque and index 1
    // the bill. The third payment writes neither a roll nor a card.
    CariGirisStream c = tahsilat({ detay(islemCek, 100), detay(islemSenet, 200), detay(islemDiger, 7) });
    TCekGiris cek;
    cek.BANKA = QStringLiteral("Ziraat");
    cek.SUBE = QStringLiteral("Kızılay");
    cek.HESAPNO = QStringLiteral("123");
    cek.KESIDEYERI = QStringLiteral("Ankara");
    // Holds an apostrophe to check the doubling, while the branch and city names check that
    // Turkish letters arrive unchanged.
    cek.KESIDEEDEN = QStringLiteral("O'Brien");
    cek.TUTARI = 100;
    // An invalid QTime with a valid date counts as midnight, so the due date is written without a
    // time, as '31.01.2027'.
    cek.VADE = vz::DateTimeToDays(QDateTime(QDate(2027, 1, 31), QTime()));
    cek.KESIDETARIHI = vz::DateTimeToDays(kTarih);
    TSenetGiris senet;
    senet.KESIDEYERI = QStringLiteral("İzmir");
    senet.TUTARI = 200;
    c.Cekler = { cek };
    c.Senetler = { senet };
    post(f, writeCariGirisStream(c));
    const QString batch = ranBatch(f);
    EXPECT_TRUE(checkInsertStatements(batch).isEmpty());

    const QVector<Row> rolls = rowsOf(batch, "CSROLL");
    const QVector<Row> cards = rowsOf(batch, "CSCARD");
    const QVector<Row> trans = rowsOf(batch, "CSTRANS");
    const QVector<Row> pays = rowsOf(batch, "PAYTRANS");
    ASSERT_EQ(rolls.size(), 2);
    ASSERT_EQ(cards.size(), 2);
    ASSERT_EQ(trans.size(), 2);
    EXPECT_EQ(rolls[0].values["TRCODE"], "1");
    EXPECT_EQ(rolls[1].values["TRCODE"], "2");
    EXPECT_EQ(cards[0].values["DOC"], "1");
    EXPECT_EQ(cards[0].values["OWING"], "'O''Brien'");
    EXPECT_EQ(cards[0].values["DUEDATE"], "'31.01.2027'");
    EXPECT_EQ(cards[0].values["BNBRANCHNO"], "'Kızılay'");
    // The cheque's bank name goes through a variable set earlier in the batch, whereas a bill has
    // no bank and gets an empty literal.
    EXPECT_EQ(cards[0].values["BANKNAME"], "@BankaAdi");
    EXPECT_EQ(cards[1].values["DOC"], "2");
    EXPECT_EQ(cards[1].values["CITY"], "'İzmir'");
    EXPECT_EQ(cards[1].values["BANKNAME"], "''");
    // Cheque and bill payment rows carry the amount in TRNET, unlike the cash layout, whose TRNET
    // is the constant 1.
    EXPECT_EQ(pays[0].values["TRNET"], "@IslemTutari");
    EXPECT_EQ(pays[1].values["TRCODE"], "2");
    EXPECT_EQ(trans[1].values["RECSTATUS"], "1");
    EXPECT_TRUE(batchLines(batch).contains("Set @BankaAdi = 'Ziraat'"));
    // The other payment (kind 7) adds only its customer line: three in all.
    EXPECT_EQ(batchLines(batch).count("Set @CariID = 5"), 3);
}

TEST(LOGOCollections, TheCompactLayoutKeysEveryRowByTheAssignmentBeforeIt)
{
    TillFixture f;
    // Switches the module to the compact layout, in which the batch supplies each key itself.
    f.dm->FLogoGO2 = true;
    CariGirisStream c = tahsilat({ detay(islemNakit, 50), detay(islemKart, 20) });
    c.Visalar = { kart("BNK1", "4355084355084358", 20) };
    post(f, writeCariGirisStream(c));
    const QString batch = ranBatch(f);
    const QStringList lines = batchLines(batch);
    int inserts = 0;
    // Walks the raw lines instead of using rowsOf(), because the check needs the line just before
    // each insert.
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith("INSERT INTO "))
            continue;
        ++inserts;
        const Row row = parseInsert(lines[i]);
        EXPECT_EQ(row.columns.first(), "LOGICALREF");
        EXPECT_EQ(row.values["LOGICALREF"], "@LR");
        // The key must be taken from the same table and immediately before the insert. An
        // assignment left over from another table would give the row a foreign key value. value()
        // returns an empty string for index -1, so an insert on the first line fails the check
        // without going out of range.
        EXPECT_EQ(lines.value(i - 1), "Set @LR = ISNULL((SELECT MAX(LOGICALREF) FROM " + row.table + "), 0) + 1");
        EXPECT_FALSE(row.values.contains("GUID")) << row.table.toStdString();
    }
    // Three rows for the cash payment and five for the card. The count also keeps the loop from
    // passing on a batch without inserts.
    EXPECT_EQ(inserts, 8);
}

TEST(LOGOCollections, TheTrailKeepsCardNumbersMaskedWhileTheServerGetsThemWhole)
{
    TillFixture f;
    CariGirisStream c = tahsilat({ detay(islemKart, 20) });
    c.Visalar = { kart("BNK1", "4355084355084358", 20) };
    post(f, writeCariGirisStream(c));
    // Masking must touch only the copy kept on disk, as the server needs the full number to store
    // the payment.
    EXPECT_TRUE(ranBatch(f).contains("'4355084355084358'"));
    const QStringList run = trailFiles(f.folder.path(), "RUN");
    ASSERT_EQ(run.size(), 1);
    const QString trail = readText(run.first());
    EXPECT_FALSE(trail.contains("4355084355084358"));
    EXPECT_TRUE(trail.contains("'435508******4358'"));

    struct Case
    {
        const char* in;
        const char* out;
    };
    // Sixteen digits keep the first six and the last four, with six stars between. Eight digits
    // keep only the last four, three digits are starred completely, and an empty number stays
    // empty.
    for (const Case& m : { Case { "4355084355084358", "435508******4358" }, Case { "12345678", "****5678" },
             Case { "123", "***" }, Case { "", "" } })
        EXPECT_EQ(vz::TvzLOGODataMod::MaskCardNo(m.in), m.out) << m.in;
}

TEST(LOGOCollections, AFailedBatchIsKeptWithItsMessageAndRaised)
{
    TillFixture f;
    // A card payment writes to this table, so its batch is the one that fails.
    f.rec->failExec = QStringLiteral("LG_001_01_BNFLINE");
    CariGirisStream c = tahsilat({ detay(islemKart, 20) });
    c.Visalar = { kart("BNK1", "4355084355084358", 20) };
    EXPECT_THROW(post(f, writeCariGirisStream(c)), vz::Error);
    const QStringList failed = trailFiles(f.folder.path(), "HATA");
    ASSERT_EQ(failed.size(), 1);
    // The name starts with the number of the staff member who took the collection, 3 in
    // tahsilat().
    EXPECT_TRUE(QFileInfo(failed.first()).fileName().startsWith("3_"));
    const QStringList lines = batchLines(readText(failed.first()));
    // The date and the server's message are written as SQL comment lines ahead of the batch, so
    // the kept file is still a valid script.
    EXPECT_TRUE(lines.value(0).startsWith("-- Tarih: "));
    EXPECT_TRUE(lines.value(1).startsWith("-- [FreeTDS]"));
    // The masking holds for failed batches as well as for those in the RUN folder.
    EXPECT_FALSE(readText(failed.first()).contains("4355084355084358"));
}

TEST(LOGOCollections, WithTheDuplicateCheckADuplicateIsSavedAndNotRun)
{
    const QByteArray bytes = writeCariGirisStream(tahsilat({ detay(islemNakit, 50) }));
    // The look-ups the duplicate test asks; answered 1 they say the ERP holds the collection already.
    LOGOFixture probe;
    // The first run only gathers the text of the look-ups. The second module then answers those
    // same texts with 1, so this test need not repeat the SQL of the duplicate check.
    probe.dm->FCheckBelge = true;
    post(probe, bytes);
    LOGOFixture f;
    f.dm->FCheckBelge = true;
    // The prefix look-up is left out because it returns a text for the document number and has no
    // part in the duplicate test.
    for (const QString& sql : probe.rec->statements())
        if (sql != kPrefixSQL)
            f.rec->answers[sql] = cannedRows({ "C" }, { { 1 } });
    post(f, bytes);
    EXPECT_TRUE(f.rec->executed().isEmpty());
    const QStringList run = trailFiles(f.folder.path(), "RUN");
    ASSERT_EQ(run.size(), 1);
    // The batch is still written to the RUN folder, and its suffix tells it apart from one that
    // ran.
    EXPECT_TRUE(run.first().endsWith("_MUKERRER_TAHSILAT.SQL"));
}

TEST(LOGOCollections, TheTillsQueueGetsTheBatch)
{
    TillFixture f;
    QStringList handed;
    // Once a handler is set, the module hands it the batch as a list of lines and does not run the
    // batch itself.
    f.dm->setOnExecuteSQL([&](QObject*, const QStringList& sqls) { handed = sqls; });
    post(f, writeCariGirisStream(tahsilat({ detay(islemNakit, 50) })));
    EXPECT_TRUE(f.rec->executed().isEmpty());
    // The dates are written day first, so this has to come before them; under a month-first
    // setting the server would refuse 17.12.2026.
    EXPECT_EQ(handed.first(), "Set DateFormat DMY");
    EXPECT_EQ(rowsOf(handed.join("\r\n"), "KSLINES").size(), 1);
}

// ---- Depot transfers ---------------------------------------------------------------------------------

namespace {

// The header total is fixed and does not follow from the lines, so every transfer must show
// 1234.500 however many lines it has. Item and unit numbers count up from 101 and 201.
DepoHareketStream transfer(int lines)
{
    DepoHareketStream m;
    m.Baslik.TUTARI = 1234.5;
    m.Baslik.DEPOID = 1;
    m.Baslik.GIRDEPOID = 4;
    m.Baslik.PERSONELID = 3;
    m.Baslik.KAYITTARIHI = vz::DateTimeToDays(kKayit);
    for (int i = 1; i <= lines; ++i) {
        TDepoHareketSatir l;
        l.STOKID = 100 + i;
        l.BIRIMID = 200 + i;
        l.MIKTARI = 2.5;
        l.FIYATI = 10;
        l.KDV = 18;
        m.Satirlar << l;
    }
    return m;
}

void postTransfer(LOGOFixture& f, const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    f.dm->ReadDepoHareket(vz::dhtDepoHareket, buffer);
}

} // namespace

TEST(LOGOTransfers, AStreamWithoutALineWritesNothing)
{
    TillFixture f;
    // Cutting one byte leaves the header whole but the only line incomplete, so no full line
    // remains to transfer.
    postTransfer(f, writeDepoHareketStream(transfer(1)).chopped(1));
    EXPECT_TRUE(f.rec->log.isEmpty());
    EXPECT_TRUE(trailFiles(f.folder.path(), "RUN").isEmpty());
}

TEST(LOGOTransfers, EveryLineGoesIntoTheReceivingDepotAndOutOfTheSendingOne)
{
    const SeparatorsGuard guard;
    for (int n : { 1, 3 }) {
        TillFixture f;
        // The handler is set on purpose and fails the test when called: a transfer must run
        // directly even where collections would be queued.
        f.dm->setOnExecuteSQL([](QObject*, const QStringList&) { FAIL() << "a transfer never goes to the queue"; });
        vz::NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
        postTransfer(f, writeDepoHareketStream(transfer(n)));
        const QString batch = ranBatch(f);
        EXPECT_TRUE(checkInsertStatements(batch).isEmpty());
        const QStringList lines = batchLines(batch);
        // Transfers write amounts with three decimals, collections with four.
        EXPECT_TRUE(lines.contains("Set @NetTutar = 1234.500"));
        EXPECT_TRUE(lines.contains("Set @Miktar = 2.500"));
        // The key is padded to 14 digits here, not to 6, so key 42 would give VZ followed by
        // twelve zeros and 42.
        EXPECT_TRUE(lines.contains("Set @BelgeNo = 'VZ' + REPLICATE('0', 14 - DataLength (Convert(VarChar(6), "
                                   "@LogicalRef) )) + Convert(VarChar(6), @LogicalRef)"));
        // The counter moves once per transfer line and not once per row, so the two stock rows of
        // a line share one number.
        EXPECT_EQ(lines.count("Set @SiraNo = @SiraNo + 1"), n);

        const QVector<Row> voucher = rowsOf(batch, "STFICHE");
        ASSERT_EQ(voucher.size(), 1);
        EXPECT_EQ(voucher[0].values["SOURCEINDEX"], "@CikisDepo");
        EXPECT_EQ(voucher[0].values["DESTINDEX"], "@GirisDepo");
        const QVector<Row> stock = rowsOf(batch, "STLINE");
        // Each transfer line gives two stock rows, so three lines give six, and the loop below
        // steps through them in pairs.
        ASSERT_EQ(stock.size(), 2 * n);
        for (int i = 0; i < stock.size(); i += 2) {
            // The first row of a pair books the goods into the receiving depot with code 2, and
            // the second books them out of the sending depot with code 3. Source and destination
            // are therefore swapped between the two.
            EXPECT_EQ(stock[i].values["IOCODE"], "2");
            EXPECT_EQ(stock[i].values["SOURCEINDEX"], "@GirisDepo");
            EXPECT_EQ(stock[i].values["DESTCOSTGRP"], "@CikisDepo");
            EXPECT_EQ(stock[i + 1].values["IOCODE"], "3");
            EXPECT_EQ(stock[i + 1].values["SOURCEINDEX"], "@CikisDepo");
            EXPECT_EQ(stock[i + 1].values["DESTINDEX"], "@GirisDepo");
            EXPECT_EQ(stock[i].values["STFICHELNNO"], "@SiraNo");
        }
        const QStringList run = trailFiles(f.folder.path(), "RUN");
        ASSERT_EQ(run.size(), 1);
        EXPECT_TRUE(run.first().endsWith("_DEPOHAREKET.SQL"));
    }
}

TEST(LOGOTransfers, TheCompactLayoutKeysEveryRowByItsOwnAssignment)
{
    TillFixture f;
    f.dm->FLogoGO2 = true;
    postTransfer(f, writeDepoHareketStream(transfer(1)));
    const QString batch = ranBatch(f);
    const QStringList lines = batchLines(batch);
    for (const Row& row : rowsOf(batch)) {
        EXPECT_EQ(row.columns.first(), "LOGICALREF");
        EXPECT_EQ(row.values["LOGICALREF"], "@LogicalRef");
        EXPECT_FALSE(row.values.contains("GUID"));
    }
    // The two stock rows of the single line each need a key of their own, so the assignment has to
    // appear twice. With one assignment both rows would get the same key.
    EXPECT_EQ(lines.count("Set @LogicalRef = ISNULL((SELECT MAX(LOGICALREF) FROM LG_001_01_STLINE), 0) + 1"), 2);
}

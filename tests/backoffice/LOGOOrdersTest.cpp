// Orders and the e-invoice operations of the LOGO module.
#include "LOGOTestSupport.h"

#include "backoffice/DocumentStreams.h"
#include "data/Error.h"
#include "data/Helpers.h"

#include <QBuffer>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vz::stream;

namespace {

// The document's date is at midnight, while the entry moment below has a time of day, so the two
// header fields cannot be mixed up unnoticed.
const QDateTime kTarih(QDate(2026, 12, 17), QTime(0, 0));
const QDateTime kKayit(QDate(2026, 12, 17), QTime(10, 20, 30));

struct TillFixture : LOGOFixture
{
    // Every posting test below starts with this check off; they count the batches and compare the
    // recorded statements, so an extra query would upset them.
    TillFixture() { dm->FCheckBelge = false; }
};

// Builds an order whose header totals fit three lines: 3 x 2 x 50 = 300 and 3 x 18 = 54. They stay
// the same for other line counts. Line i gets item 100 + i and unit 200 + i, and the quote in the
// document number tests escaping.
FaturaStream order(int lines)
{
    FaturaStream doc;
    TFaturaBaslik& h = doc.Baslik;
    h.CARIID = 7;
    h.TUTARI = 300;
    h.KDV = 54;
    h.BELGENO = QStringLiteral("SP'1");
    h.TARIH = vz::DateTimeToDays(kTarih);
    h.KAYITTARIHI = vz::DateTimeToDays(kKayit);
    h.DEPOID = 2;
    h.PERSONELID = 3;
    h.KAMPANYAKODU = QStringLiteral("YAZ");
    for (int i = 1; i <= lines; ++i) {
        TFaturaHareket l;
        l.STOKID = 100 + i;
        l.BIRIMID = 200 + i;
        l.MIKTARI = 2;
        l.FIYATI = 50;
        l.KDV = 18;
        l.KDVTUTARI = 18;
        l.ISKONTO1 = 10;
        l.ISKONTO2 = 5;
        l.VARYANTID = 9;
        doc.Hareketler << l;
    }
    return doc;
}

void post(vz::TvzLOGODataMod& dm, vz::TFaturaTip tip, const QByteArray& bytes)
{
    // QBuffer works on a byte array it can modify and does not own, so a local copy has to live
    // until ReadFatura returns.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    dm.ReadFatura(tip, buffer);
}

// One parsed row. The two counts are kept beside the map because a repeated column name or a
// surplus value would vanish in the map.
struct InsertSelect
{
    QString table;
    QMap<QString, QString> values;
    int columns = 0;
    int valueCount = 0;
};

// The "INSERT INTO <table>(<columns>)" / "SELECT <values>" pairs of a batch.
QVector<InsertSelect> insertSelects(const QString& batch, const QString& table)
{
    QVector<InsertSelect> rows;
    const QStringList lines = batch.split(QStringLiteral("\r\n"));
    for (int i = 0; i + 1 < lines.size(); ++i) {
        // The bracket is part of the prefix, so a table whose name merely begins with the wanted
        // one does not match.
        const QString head = QStringLiteral("INSERT INTO LG_001_01_") + table + '(';
        if (!lines[i].startsWith(head) || !lines[i + 1].startsWith(QLatin1String("SELECT ")))
            continue;
        InsertSelect row;
        row.table = table;
        // Takes what lies between the prefix and the last character of the line, which is the
        // closing bracket.
        const QStringList columns = lines[i].mid(head.size(), lines[i].size() - head.size() - 1).split(", ");
        // A value can hold commas of its own, as in ISNULL(a, b), so it cannot be split like the
        // column names. The 7 skips "SELECT ".
        const QStringList values = splitTopLevel(lines[i + 1].mid(7));
        row.columns = columns.size();
        row.valueCount = values.size();
        // Stops at the shorter list, so uneven rows do not read past the end; the tests compare
        // the counts themselves.
        for (int c = 0; c < columns.size() && c < values.size(); ++c)
            row.values[columns[c]] = values[c];
        rows << row;
    }
    return rows;
}

} // namespace

TEST(LOGOOrders, ThreeLinesReserveWhatIsOrderedAndBothKindsAreWrittenAlike)
{
    for (vz::TFaturaTip tip : { vz::ftAlinanSiparis, vz::ftVerilenSiparis }) {
        TillFixture f;
        post(*f.dm, tip, writeFaturaStream(order(3)));
        const QStringList executed = f.rec->executed();
        // An assertion that ends the test, since first() must not be called on an empty list.
        ASSERT_EQ(executed.size(), 1);
        const QString batch = executed.first();
        const QStringList lines = batch.split("\r\n");

        const QVector<InsertSelect> header = insertSelects(batch, "ORFICHE");
        ASSERT_EQ(header.size(), 1);
        EXPECT_EQ(header[0].columns, header[0].valueCount);
        EXPECT_EQ(header[0].values["TRCODE"], "'1'");
        EXPECT_EQ(header[0].values["CLIENTREF"], "7");
        EXPECT_EQ(header[0].values["CAMPAIGNCODE"], "'YAZ'");
        EXPECT_EQ(header[0].values["GENEXP5"], "''");
        // The insert leaves the key to the database, so the batch has to look it up afterwards for
        // the lines; the @FaturaRef statement checked at the end does that.
        EXPECT_FALSE(header[0].values.contains("LOGICALREF"));

        const QVector<InsertSelect> orderLines = insertSelects(batch, "ORFLINE");
        ASSERT_EQ(orderLines.size(), 3);
        for (const InsertSelect& l : orderLines) {
            EXPECT_EQ(l.columns, 176);
            EXPECT_EQ(l.valueCount, 176);
            EXPECT_EQ(l.values["LINENO_"], "'1'");
            // The whole ordered quantity is reserved: both columns take the same variable, which
            // the batch sets again for each line.
            EXPECT_EQ(l.values["RESERVEAMOUNT"], "@Miktar");
            EXPECT_EQ(l.values["AMOUNT"], "@Miktar");
            EXPECT_EQ(l.values["ORDFICHEREF"], "@FaturaRef");
            EXPECT_EQ(l.values["LINEEXP"], "''");
        }
        // Whole lines are compared, so the padding before the equals sign counts. Amounts are
        // written with three decimals and quantities with seven.
        EXPECT_TRUE(lines.contains("Set @BelgeNo       = 'SP''1'"));
        EXPECT_TRUE(lines.contains("Set @FaturaTutari  = 300.000"));
        EXPECT_TRUE(lines.contains("Set @Miktar = 2.0000000"));
        EXPECT_TRUE(
            lines.contains("Set @IslemTuru2 = (SELECT UNITSETREF FROM LG_001_ITEMS WHERE LOGICALREF = @StokRef)"));
        // Finds the header just written by its own values: customer, date, number, time, total and
        // salesman. The highest key in the table is used when no row matches them.
        EXPECT_TRUE(
            lines.contains("Set @FaturaRef = ISNULL((SELECT LOGICALREF FROM LG_001_01_ORFICHE WHERE CLIENTREF = "
                           "@CariID AND DATE_ = @FaturaTarihi AND FICHENO = @BelgeNo AND TIME_ = @Time AND "
                           "TOTALDISCOUNTED = @FaturaTutari AND SALESMANREF = @PersonelID), (SELECT "
                           "MAX(LOGICALREF) FROM LG_001_01_ORFICHE))"));
    }
}

TEST(LOGOOrders, AnOrderWithoutAWholeLineWritesNothing)
{
    TillFixture f;
    // Cutting off the last byte makes the only line incomplete. The header is still whole, but
    // without a line there must be no statement and no SQL file.
    post(*f.dm, vz::ftAlinanSiparis, writeFaturaStream(order(1)).chopped(1));
    EXPECT_TRUE(f.rec->log.isEmpty());
    EXPECT_TRUE(filesUnder(f.folder.path() + "/SQL").isEmpty());
}

TEST(LOGOOrders, TheVatBaseTakesEachDiscountOnWhatTheEarlierLeft)
{
    struct Case
    {
        double miktar, fiyat, i1, i2, i3, i4, matrah;
    };
    // The second case goes 100, 90, 72, 50.4, 25.2, each rate applied to the rest. In the first,
    // 100 becomes 90 and then 85.5; adding the rates to 15 percent would give 85. No discount
    // keeps the full 30, and 100 percent gives 0.
    for (const Case& c : { Case { 2, 50, 10, 5, 0, 0, 85.5 }, Case { 1, 100, 10, 20, 30, 50, 25.2 },
             Case { 3, 10, 0, 0, 0, 0, 30 }, Case { 1, 100, 100, 0, 0, 0, 0 } }) {
        TFaturaHareket l;
        l.MIKTARI = c.miktar;
        l.FIYATI = c.fiyat;
        l.ISKONTO1 = c.i1;
        l.ISKONTO2 = c.i2;
        l.ISKONTO3 = c.i3;
        l.ISKONTO4 = c.i4;
        EXPECT_NEAR(vz::TvzLOGODataMod::SiparisSatirMatrah(l), c.matrah, 1e-9) << c.i1 << ' ' << c.i2;
    }
    TillFixture f;
    // The same 85.5 has to reach the batch, both as the VAT base and as the net line total.
    post(*f.dm, vz::ftAlinanSiparis, writeFaturaStream(order(1)));
    const QStringList lines = f.rec->executed().value(0).split("\r\n");
    EXPECT_TRUE(lines.contains("Set @SatirKDVMatrah = 85.500"));
    EXPECT_TRUE(lines.contains("Set @FaturaSatirNetTutar = 85.500"));
}

TEST(LOGOOrders, AFailedOrderIsKeptAndRaised)
{
    TillFixture f;
    // The order header and its lines share one batch, so a failure that names the line table fails
    // the whole document.
    f.rec->failExec = QStringLiteral("LG_001_01_ORFLINE");
    EXPECT_THROW(post(*f.dm, vz::ftVerilenSiparis, writeFaturaStream(order(2))), vz::Error);
    // The posting's own failed trail, named after the staff member (ExecQuery keeps an EXEC one as well).
    const QStringList failed = filesUnder(f.folder.path() + "/SQL/HATA").filter(QRegularExpression("/3_[0-9]+\\.SQL$"));
    // The 3 in the file name is the PERSONELID that order() sets.
    ASSERT_EQ(failed.size(), 1);
    QFile file(failed.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    // The time and the driver's message are written as SQL comments, so the saved file remains a
    // valid script.
    EXPECT_TRUE(lines.value(0).startsWith("-- Tarih: "));
    EXPECT_TRUE(lines.value(1).startsWith("-- [FreeTDS]"));
}

TEST(LOGOEFatura, ExistsLooksForTheNumberWithTheModulesCodes)
{
    struct Case
    {
        int modul;
        const char* table;
        int trcode, grpcode;
    };
    // Modules 72 and 73 are looked up among the vouchers, 12 to 15 among the invoices. An unknown
    // module such as 99 still runs a query, on the invoices with both codes 0.
    for (const Case& c : { Case { 72, "STFICHE", 8, 2 }, Case { 73, "STFICHE", 1, 1 }, Case { 12, "INVOICE", 8, 2 },
             Case { 13, "INVOICE", 1, 1 }, Case { 14, "INVOICE", 3, 2 }, Case { 15, "INVOICE", 6, 1 },
             Case { 99, "INVOICE", 0, 0 } }) {
        TillFixture f;
        const QString sql = QStringLiteral("Select COUNT(*) FROM LG_001_01_%1 WHERE  FICHENO = 'A''1' AND  TRCODE = %2 "
                                           "AND  GRPCODE = %3")
                                .arg(c.table)
                                .arg(c.trcode)
                                .arg(c.grpcode);
        // The same call is made twice: without a canned count the answer is false, and with a
        // count of 1 it is true. The 5 passed as second argument does not appear in the text.
        EXPECT_FALSE(f.dm->EFaturaExists(c.modul, 5, "A'1"));
        EXPECT_EQ(f.rec->statements(), QStringList { sql }) << c.modul;
        f.rec->answers[sql] = cannedRows({ "C" }, { { 1 } });
        EXPECT_TRUE(f.dm->EFaturaExists(c.modul, 5, "A'1"));
    }
}

namespace {

// The one-line order with its document number emptied; the e-invoice tests post it for each
// document kind they cover.
FaturaStream sale()
{
    FaturaStream doc = order(1);
    doc.Baslik.BELGENO.clear();
    return doc;
}

void postEFatura(vz::TvzLOGODataMod& dm, vz::TFaturaTip tip, const QString& ettn)
{
    QByteArray data = writeFaturaStream(sale());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    dm.ReadEFatura(tip, buffer, ettn);
}

} // namespace

TEST(LOGOEFatura, TheLogRowNamesTheDocumentItsOwnBatchWrote)
{
    struct Case
    {
        vz::TFaturaTip tip;
        const char* row;
    };
    // Each kind has its own module number, and a kind without one, here an order, gets 0. A
    // delivery note is a voucher and takes its key from @FisRef; the other three take it from
    // @FaturaRef.
    for (const Case& c : {
             Case { vz::ftSatis,
                 "INSERT INTO LG_001_01_TBLEFATURALOG(MODULID, KARTNO, ETTN, TARIH) "
                 "VALUES(12,@FaturaRef,'E''1',GETDATE())" },
             Case { vz::ftAlisIade,
                 "INSERT INTO LG_001_01_TBLEFATURALOG(MODULID, KARTNO, ETTN, TARIH) "
                 "VALUES(15,@FaturaRef,'E''1',GETDATE())" },
             Case { vz::ftSatisIrsaliye,
                 "INSERT INTO LG_001_01_TBLEFATURALOG(MODULID, KARTNO, ETTN, TARIH) "
                 "VALUES(72,@FisRef,'E''1',GETDATE())" },
             Case { vz::ftAlinanSiparis,
                 "INSERT INTO LG_001_01_TBLEFATURALOG(MODULID, KARTNO, ETTN, TARIH) "
                 "VALUES(0,@FaturaRef,'E''1',GETDATE())" },
         }) {
        TillFixture f;
        postEFatura(*f.dm, c.tip, "E'1");
        const QStringList executed = f.rec->executed();
        ASSERT_EQ(executed.size(), 1) << c.tip; // one batch: the document and its log row together
        EXPECT_TRUE(executed.first().split("\r\n").contains(c.row)) << c.tip;
        // The highest invoice key could belong to a document another till has just written, so the
        // log row must use the batch's own variable.
        EXPECT_FALSE(executed.first().contains("MAX(LOGICALREF), 0) FROM LG_001_01_INVOICE"));
    }
}

TEST(LOGOEFatura, TheQueueGetsTheLogRowWithTheDocumentAndAFailureLogsNothing)
{
    {
        TillFixture f;
        QStringList handed;
        // With a handler set, the statements are handed over and nothing is executed here.
        f.dm->setOnExecuteSQL([&](QObject*, const QStringList& sqls) { handed = sqls; });
        postEFatura(*f.dm, vz::ftSatis, "E1");
        EXPECT_TRUE(f.rec->executed().isEmpty());
        // The log row comes last because it uses the key variable that the document's statements
        // fill.
        EXPECT_TRUE(handed.last().startsWith("INSERT INTO LG_001_01_TBLEFATURALOG"));
        // The module's queue handler is its own again afterwards.
        QStringList later;
        f.dm->setOnExecuteSQL([&](QObject*, const QStringList& sqls) { later = sqls; });
        postEFatura(*f.dm, vz::ftSatis, "E2");
        EXPECT_TRUE(later.last().contains("'E2'"));
    }
    {
        TillFixture f;
        f.rec->failExec = QStringLiteral("LG_001_01_STLINE");
        EXPECT_THROW(postEFatura(*f.dm, vz::ftSatis, "E1"), vz::Error);
        // The recorder also lists the batch that failed. A count of one shows that no separate log
        // statement followed it.
        EXPECT_EQ(f.rec->executed().size(), 1);
        // No handler was set in this block, so none may be left behind when the posting ends in an
        // exception.
        EXPECT_FALSE(f.dm->OnExecuteSQL());
    }
}

// Postings of the own back office: the batches are compared byte for byte with what SQL Server would
// get; the look-ups answer canned rows and the executed texts are recorded.
#include "VeskoraTestSupport.h"

#include "backoffice/DocumentStreams.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/UniversalDataMod.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vz::stream;

namespace {

// One moment at midnight and one with a time on the same day, so that the expected texts show
// which columns are posted as a plain date and which keep hours, minutes and seconds.
const QDateTime kTarih(QDate(2026, 12, 17), QTime(0, 0));
const QDateTime kKayit(QDate(2026, 12, 17), QTime(10, 20, 30));

// K1 is the highest reserved card number of the module and K2 the highest one already stored in
// the table. The next number is the larger of the two plus one, so this query must see both.
QString reserveSQL(int modul, const QString& table)
{
    return QStringLiteral("Select  (Select Coalesce(MAX(KARTNO), 0) From IDRESERV WHERE MODULID = %1) AS K1,   (Select "
                          "Coalesce(MAX(KARTNO), 0) From %2) AS K2")
        .arg(modul)
        .arg(table);
}

// The column name V does not occur in the queries, so these answers suit look-ups that take the
// first value of the first row.
void answer(SqlRecorder& rec, const QString& sql, const QVariant& value)
{
    rec.answers[sql] = cannedRows({ "V" }, { { value } });
}

void answerReserve(SqlRecorder& rec, int modul, const QString& table, int k1, int k2)
{
    rec.answers[reserveSQL(modul, table)] = cannedRows({ "K1", "K2" }, { { k1, k2 } });
}

TFaturaHareket line(int stok, int birim, double miktar, double fiyat)
{
    TFaturaHareket l;
    l.STOKID = stok;
    l.BIRIMID = birim;
    l.MIKTARI = miktar;
    l.FIYATI = fiyat;
    l.KDV = 18;
    l.KDVTUTARI = 1.5;
    return l;
}

// Line i gets stock 100 + i, unit 200 + i, quantity 1 + i and a price of 100, so the lines of a
// longer document can be told apart in the batch. The customer, staff and depot numbers set here
// return in the expected SQL and in the keys of the canned answers, so changing one means changing
// all of them.
FaturaStream document(int lines)
{
    FaturaStream doc;
    TFaturaBaslik& h = doc.Baslik;
    h.CARIID = 7;
    h.TUTARI = 118;
    h.BELGENO = "B0000124";
    h.ACIKLAMA = "Müşteri'nin notu";
    h.TARIH = vz::DateTimeToDays(kTarih);
    h.OZELKOD5 = "3";
    h.DEPOID = 2;
    h.PERSONELID = 5;
    h.KDV = 18;
    h.AY = 12;
    h.YIL = 2026;
    h.KAYITTARIHI = vz::DateTimeToDays(kKayit);
    h.VADE = vz::DateTimeToDays(kTarih);
    // Negative on purpose: the batch has to show 0.0000 in its place.
    h.OTVTUTARI = -5;
    h.SUBEID = 4;
    for (int i = 0; i < lines; ++i)
        doc.Hareketler << line(100 + i, 200 + i, 1 + i, 100);
    return doc;
}

QByteArray bytesOf(const FaturaStream& doc)
{
    return writeFaturaStream(doc);
}

// Feeds the bytes to a reader through a read-only buffer that lives only for the duration of the
// call. Exceptions of the reader pass through, which the failure tests rely on.
template <class Post> void post(const QByteArray& bytes, Post run)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    run(buffer);
}

// The expected text is wrapped by the shared helper, so these tests fix the content of a batch and
// the fact that it is wrapped, not the wording of the wrapper.
QString wrapped(const QStringList& batch)
{
    return vz::WrapMSSQLBatch(batch.join("\r\n"));
}

QString todayFolder(const TempFolder& folder, const char* kind)
{
    return folder.path() + "/SQL/" + kind + "/" + QDate::currentDate().toString("yyyyMMdd");
}

// A folder that does not exist gives an empty list, so a missing trail shows up as a wrong count
// and not as an error here.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The sale of one line, as the till posts it: the shared canned answers of a sales document.
struct SaleFixture : VeskoraFixture
{
    // With 40 reserved and 41 stored, the document gets card number 42. Price group 2 selects the
    // column SATF2DTARIH, and order 9 ends up in the line's SIPARISID. Switching FCheckBelge off
    // keeps the duplicate queries and the event record out of the executed statements. With
    // FPrimType 0 the line reads its PRIM from the staff member's PRIMORANI.
    SaleFixture()
    {
        dm->FCheckBelge = false;
        dm->FPrimType = 0;
        answerReserve(*rec, 12, "TBLSATFATBASLIK", 40, 41);
        answer(*rec, "Select COALESCE(FIATGRUBU, 1) From TBLPERSONEL WHERE KARTNO = 5", 2);
        answer(*rec,
            "SELECT COALESCE((Select TOP 1 SIPARISID from BEKLEYENALINANSIPARIS S WHERE CARIID = 7 AND STOKID = 100 "
            "AND RENKID = 0 AND DESENID = 0 ORDER BY SIPARISID), 0)",
            9);
    }
};

// The complete expected text for document(1) under SaleFixture. The header goes in before the
// line, and both use @KartNo, which is set once at the top. The line's cost is read from the stock
// row on the server. After the inserts come the sale date for price group 2, the reserve lowered
// by the quantity sold, and the stored totals of stock and customers, which are computed from
// views or tables that must already contain the new rows, so they stay last.
const QStringList kSaleBatch = {
    "Set DateFormat DMY",
    "Declare @BelgeNo nVarChar(32), @KartNo Int",
    "",
    "Set @KartNo = 42",
    "Set @BelgeNo = 'B0000124'",
    "INSERT INTO TBLSATFATBASLIK(",
    "  CARIID, TUTARI, BELGENO, ACIKLAMA, TARIH, ISKONTOTIP, ALTISKONTO1Y,",
    "  ALTISKONTO2Y, ALTISKONTO1, ALTISKONTO2, SATIRISKONTOSU, OZELKOD1,",
    "  OZELKOD2, OZELKOD3, OZELKOD4, OZELKOD5, DOVIZID, KUR, DEPOID,",
    "  PERSONELID, CARIDOVIZTUTARI, KDV, AY, YIL, DELETED, KAYITTARIHI,",
    "  KARTNO, VADE, MASRAF, ENTEGRE, OTVTUTARI",
    "  , SUBEID",
    ")",
    "VALUES(",
    "  7, 118.0000, @BelgeNo, 'Müşteri''nin notu', '17.12.2026', 0, 0.0000,",
    "  0.0000, 0.0000, 0.0000, 0.0000, '',",
    "  '', '', '', '3', 0, 1, 2,",
    "  5, 118.0000, 18.0000, 12, 2026, 0, '17.12.2026 10:20:30',",
    "  @KartNo, '17.12.2026', 0, 0, 0.0000",
    "  , 4",
    ")",
    "",
    "INSERT INTO TBLSATFATHAREKET(",
    "  FATURAID, STOKID, BIRIMID, MIKTARI, KDV, KDVTUTARI, ISKONTO1, ISKONTO2,",
    "  ISKONTO3, ISKONTO4, FIYATI, DOVIZID, KUR, ISKONTOTOPLAMI, SIRANO,",
    "  SERINO, DEPOID, PERSONEL, MALIYET, RENKID, DESEN, BEDENID,",
    "  OTVYUZDE, OTVTUTARI, PRIM",
    "  , SIPARISID",
    ")",
    "  SELECT",
    "    @KartNo, 100, 200, 1.0000, 18, 1.5000, 0.0000, 0.0000,",
    "    0.0000, 0.0000, 100.0000, 0, 1, 0.0000, 0,",
    "    '', 2, 5, (Select MALIYET From TBLSTOKLAR WITH(INDEX=TBLSTOKLAR_KARTNO) WHERE KARTNO = 100), 0, 0, 0,",
    "    0.0000, 0.0000, (SELECT PRIMORANI FROM TBLPERSONEL WHERE KARTNO = 5)",
    "    , 9",
    "",
    "UPDATE TBLSTOKLAR SET SATF2DTARIH = '17.12.2026' WHERE KARTNO = 100",
    "UPDATE TBLRESERVE SET MIKTAR = COALESCE(MIKTAR, 0) - 1.0000 WHERE CARIID = 7 AND BIRIMID IN(SELECT KARTNO FROM "
    "TBLBIRIMLEREX WHERE STOKID = 100)  AND RENKID = 0 AND DESENID = 0",
    "Update TBLSTOKLAR SET  GIREN = (Select SUM(GIREN) FROM STOKDURUMU WHERE STOKKARTNO = TBLSTOKLAR.KARTNO),  CIKAN = "
    "(Select SUM(CIKAN) FROM STOKDURUMU WHERE STOKKARTNO = TBLSTOKLAR.KARTNO)",
    "UPDATE TBLCARI SET  BAKIYE = (SELECT SUM(CARIBORC - CARIALACAK) FROM CARIDOKUM WHERE CARIID = TBLCARI.KARTNO),  "
    "TLBAKIYE = (SELECT SUM(TLBORC - TLALACAK) FROM CARIDOKUM WHERE CARIID = TBLCARI.KARTNO)",
};

// The reservation and its release run as separate statements around the batch. They must name the
// same card number and module, otherwise a reservation would be left behind.
const QString kReserve42 = "INSERT INTO IDRESERV(KARTNO,MODULID) VALUES(42,12)";
const QString kRelease42 = "DELETE FROM IDRESERV WHERE KARTNO = 42 AND MODULID = 12";

} // namespace

// ---- Documents ---------------------------------------------------------------------------------------------

TEST(VeskoraPosting, SaleBecomesOneReservedBatchKeptAsTrailAndRunAsOneUnit)
{
    // Follows one sale from the stream to the database and the trail file; the tests below vary
    // single points of this path.
    SaleFixture f;
    post(bytesOf(document(1)), [&](QIODevice& s) { f.dm->ReadFatura(vz::ftSatis, s); });

    // Reserved before, run wrapped in one server-side transaction, released after.
    EXPECT_EQ(f.rec->executed(), QStringList({ kReserve42, wrapped(kSaleBatch), kRelease42 }));
    const QStringList run = filesIn(todayFolder(f.folder, "RUN"));
    ASSERT_EQ(run.size(), 1);
    // The name is the staff number followed by six digits.
    EXPECT_TRUE(QRegularExpression("^5_\\d{6}\\.SQL$").match(run[0]).hasMatch()) << run[0].toStdString();
    // The trail holds the batch without the transaction wrapper, as UTF-8, with CR LF after every
    // line including the last.
    EXPECT_EQ(f.folder.read("SQL/RUN/" + QDate::currentDate().toString("yyyyMMdd") + "/" + run[0]),
        (kSaleBatch.join("\r\n") + "\r\n").toUtf8());
    // The module remembers the document number and the customer of the posting.
    EXPECT_EQ(f.dm->FCurrentFaturaBelgeNo, "B0000124");
    EXPECT_EQ(f.dm->FCurrentCariID, 7);

    // A second document of the same cashier within the same second keeps the first trail file.
    post(bytesOf(document(1)), [&](QIODevice& s) { f.dm->ReadFatura(vz::ftSatis, s); });
    EXPECT_EQ(filesIn(todayFolder(f.folder, "RUN")).size(), 2);
}

TEST(VeskoraPosting, EveryKindLandsInItsTablesWithItsColumnsAndUpdates)
{
    struct Case
    {
        vz::TFaturaTip tip;
        const char* infix;
        int modul;
        const char* headerExtras; // the extra column lines, joined by "|"
        const char* orderQuery; // empty: the kind has no order reference
        const char* firstFollowUp; // empty: no per-line update
    };
    // A table of kinds: posting type, name part of its two tables, module number, and what is
    // special about its batch. Returns and orders carry no order reference and no per-line update.
    // ftStokCikis uses the same tables, module and updates as ftSatis. The order queries name
    // stock 100, so they match the first of the three lines.
    const Case cases[] = {
        { vz::ftAlis, "ALFAT", 13, "",
            "Select SIPARISID from BEKLEYENVERILENSIPARIS S WHERE CARIID = 7 AND STOKID = "
            "100 AND RENKID = 0 AND DESENID = 0",
            "UPDATE TBLSTOKLAR SET MALIYET = 100.0000 / (SELECT COALESCE(CARPAN, 1) "
            "FROM TBLBIRIMLEREX WHERE KARTNO = 200)  WHERE KARTNO = 100" },
        { vz::ftSatis, "SATFAT", 12, "  , SUBEID",
            "SELECT COALESCE((Select TOP 1 SIPARISID from BEKLEYENALINANSIPARIS S "
            "WHERE CARIID = 7 AND STOKID = 100 AND RENKID = 0 AND DESENID = 0 ORDER BY SIPARISID), 0)",
            "UPDATE TBLSTOKLAR SET SATF4DTARIH = '17.12.2026' WHERE KARTNO = 100" },
        { vz::ftAlisIade, "ALFATIADE", 15, "", "", "" },
        { vz::ftSatisIade, "SATFATIADE", 14, "", "", "" },
        { vz::ftAlisIrsaliye, "ALIRS", 73, "  , FATURALASTI",
            "Select SIPARISID from BEKLEYENVERILENSIPARIS S WHERE "
            "CARIID = 7 AND STOKID = 100 AND RENKID = 0 AND DESENID = 0",
            "UPDATE TBLSTOKLAR SET MALIYET = 100.0000 / "
            "(SELECT COALESCE(CARPAN, 1) FROM TBLBIRIMLEREX WHERE KARTNO = 200)  WHERE KARTNO = 100" },
        { vz::ftSatisIrsaliye, "SATIRS", 72, "  , FATURALASTI|  , SUBEID",
            "SELECT COALESCE((Select TOP 1 SIPARISID "
            "from BEKLEYENALINANSIPARIS S WHERE CARIID = 7 AND STOKID = 100 AND RENKID = 0 AND DESENID = 0 ORDER BY "
            "SIPARISID), 0)",
            "UPDATE TBLSTOKLAR SET SATF4DTARIH = '17.12.2026' WHERE KARTNO = 100" },
        { vz::ftAlinanSiparis, "ALSIP", 43, "", "", "" },
        { vz::ftVerilenSiparis, "VERSIP", 44, "", "", "" },
        { vz::ftStokCikis, "SATFAT", 12, "  , SUBEID",
            "SELECT COALESCE((Select TOP 1 SIPARISID from "
            "BEKLEYENALINANSIPARIS S WHERE CARIID = 7 AND STOKID = 100 AND RENKID = 0 AND DESENID = 0 ORDER BY "
            "SIPARISID), 0)",
            "UPDATE TBLSTOKLAR SET SATF4DTARIH = '17.12.2026' WHERE KARTNO = 100" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.infix);
        VeskoraFixture f;
        f.dm->FCheckBelge = false;
        const QString baslik = QString("TBL") + c.infix + "BASLIK";
        // With nothing reserved and nothing stored both maxima are 0, so every kind starts at card
        // number 1.
        answerReserve(*f.rec, c.modul, baslik, 0, 0);
        // A price group of 7 is used as 4.
        answer(*f.rec, "Select COALESCE(FIATGRUBU, 1) From TBLPERSONEL WHERE KARTNO = 5", 7);
        post(bytesOf(document(3)), [&](QIODevice& s) { f.dm->ReadFatura(c.tip, s); });

        const QStringList executed = f.rec->executed();
        // Reserve, batch and release. The assertion stops here if one is missing, because the
        // lines below index into the list.
        ASSERT_EQ(executed.size(), 3);
        EXPECT_EQ(executed[0], QString("INSERT INTO IDRESERV(KARTNO,MODULID) VALUES(1,%1)").arg(c.modul));
        EXPECT_EQ(executed[2], QString("DELETE FROM IDRESERV WHERE KARTNO = 1 AND MODULID = %1").arg(c.modul));
        // Split into lines, the batch can be searched for whole lines; contains then needs an
        // exact match, including the leading blanks.
        const QStringList batch = executed[1].split("\r\n");
        EXPECT_TRUE(batch.contains(QString("INSERT INTO ") + baslik + "("));
        EXPECT_TRUE(batch.contains(QString("INSERT INTO TBL") + c.infix + "HAREKET("));
        const QString extras = c.headerExtras;
        EXPECT_EQ(batch.contains("  , FATURALASTI"), extras.contains("FATURALASTI"));
        EXPECT_EQ(batch.contains("  , SUBEID"), extras.contains("SUBEID"));
        // The values of the extra columns are 0 for FATURALASTI and 4 for the branch. Both appear
        // as header lines only for the sales delivery note. The order value of a detail line is
        // indented by four blanks and so cannot be mistaken for them.
        EXPECT_EQ(batch.contains("  , 0") && batch.contains("  , 4"), extras == "  , FATURALASTI|  , SUBEID");
        EXPECT_EQ(batch.contains("  , SIPARISID"), QString(c.orderQuery).size() > 0);
        // For a kind without an order query the text is empty, and no recorded statement is empty,
        // so both sides are false.
        EXPECT_EQ(f.rec->statements().contains(c.orderQuery), QString(c.orderQuery).size() > 0);
        // Three lines: three SELECT blocks joined by two UNION ALL lines.
        EXPECT_EQ(batch.count("  SELECT"), 3);
        EXPECT_EQ(batch.count("UNION ALL"), 2);
        const bool followUps = QString(c.firstFollowUp).size() > 0;
        EXPECT_TRUE(!followUps || batch.contains(c.firstFollowUp));
        // One update per line, hence 3 for purchases and sales and 0 for the rest. Purchases
        // change MALIYET, sales the SATF date column.
        EXPECT_EQ(batch.filter(QRegularExpression("^UPDATE TBLSTOKLAR SET (MALIYET|SATF)")).size(), followUps ? 3 : 0);
        // The second update of each line: purchases write the price into TBLBIRIMLEREX, sales
        // lower TBLRESERVE.
        EXPECT_EQ(batch.filter(QRegularExpression("^UPDATE (TBLBIRIMLEREX|TBLRESERVE) ")).size(), followUps ? 3 : 0);
        // A negative excise total of the header is posted as 0.
        EXPECT_TRUE(batch.contains("  @KartNo, '17.12.2026', 0, 0, 0.0000"));
    }
}

TEST(VeskoraPosting, PurchaseUpdatesCostAndPurchasePriceOfThePriceGroup)
{
    VeskoraFixture f;
    f.dm->FCheckBelge = false;
    answerReserve(*f.rec, 73, "TBLALIRSBASLIK", 0, 0);
    // A stored price group of 0 is used as 1, so the price goes to ALISFIYATI1. Together with the
    // 7 used as 4 above, this shows both ends of the range.
    answer(*f.rec, "Select COALESCE(FIATGRUBU, 1) From TBLPERSONEL WHERE KARTNO = 5", 0);
    post(bytesOf(document(1)), [&](QIODevice& s) { f.dm->ReadFatura(vz::ftAlisIrsaliye, s); });
    const QStringList batch = f.rec->executed().value(1).split("\r\n");
    EXPECT_TRUE(batch.contains("UPDATE TBLBIRIMLEREX SET ALISFIYATI1 = 100.0000 WHERE KARTNO = 200"));
    // No bonus for purchases.
    EXPECT_TRUE(batch.contains("    0.0000, 0.0000, 0"));
}

TEST(VeskoraPosting, UnitConversionKeepsTheLineAmount)
{
    struct Case
    {
        double mainFactor, lineFactor, quantity, price, wantQuantity, wantPrice;
    };
    // 2 boxes of 12 at 120: as pieces 24 at 10; as packs of 6, 4 at 60. The amount stays 240.
    // A factor of 0 in the back office counts as 1.
    const Case cases[] = { { 1, 12, 2, 120, 24, 10 }, { 6, 12, 2, 120, 4, 60 }, { 12, 12, 3, 50, 3, 50 },
        { 1, 0, 2, 120, 2, 120 }, { 0, 12, 2, 120, 24, 10 } };
    for (const Case& c : cases) {
        SaleFixture f;
        f.dm->FBirimDonustur = true;
        // Unit 200 of the line belongs to stock 100, whose main unit is 300. Three look-ups are
        // needed: the line's unit, the main unit of its stock, and the factor of that main unit.
        f.rec->answers["SELECT STOKID, CARPAN FROM TBLBIRIMLEREX WHERE KARTNO = 200"]
            = cannedRows({ "STOKID", "CARPAN" }, { { 100, c.lineFactor } });
        answer(*f.rec, "SELECT ANABIRIM FROM TBLSTOKLAR WHERE KARTNO = 100", 300);
        answer(*f.rec, "SELECT CARPAN FROM TBLBIRIMLEREX WHERE KARTNO = 300", c.mainFactor);
        FaturaStream doc = document(1);
        doc.Hareketler[0].MIKTARI = c.quantity;
        doc.Hareketler[0].FIYATI = c.price;
        post(bytesOf(doc), [&](QIODevice& s) { f.dm->ReadFatura(vz::ftSatis, s); });
        const QStringList batch = f.rec->executed().value(1).split("\r\n");
        // The converted line is posted with unit 300 instead of 200, and its tax amount of 1.5 is
        // untouched.
        EXPECT_TRUE(batch.contains(
            QString("    @KartNo, 100, 300, %1, 18, 1.5000, 0.0000, 0.0000,").arg(vz::FloatToSQL(c.wantQuantity))))
            << c.mainFactor;
        EXPECT_TRUE(
            batch.contains(QString("    0.0000, 0.0000, %1, 0, 1, 0.0000, 0,").arg(vz::FloatToSQL(c.wantPrice))))
            << c.mainFactor;
    }
}

TEST(VeskoraPosting, QueuedBatchCarriesTheReleaseOfItsReservation)
{
    SaleFixture f;
    QList<QStringList> queued;
    // With this handler set, the finished batch is handed over as a list of statements and not
    // executed by the module. Only the reservation still runs at once, because the number has to
    // be taken before anybody else asks for it.
    f.dm->setOnExecuteSQL([&](QObject*, const QStringList& sqls) { queued << sqls; });
    post(bytesOf(document(1)), [&](QIODevice& s) { f.dm->ReadFatura(vz::ftSatis, s); });

    // Until the queue has run the batch the card number stays reserved: the release is its last statement.
    EXPECT_EQ(f.rec->executed(), QStringList({ kReserve42 }));
    ASSERT_EQ(queued.size(), 1);
    // An empty line and the release follow the usual sale. The queued text is the plain batch,
    // without the transaction wrapper.
    EXPECT_EQ(queued[0], kSaleBatch + QStringList({ "", kRelease42 }));
    const QStringList run = filesIn(todayFolder(f.folder, "RUN"));
    ASSERT_EQ(run.size(), 1);
    // The trail file is written at the time of handing over and contains the release too, so it
    // equals the queued text line for line.
    EXPECT_EQ(readText(todayFolder(f.folder, "RUN") + "/" + run[0]), queued[0].join("\r\n") + "\r\n");
    // The next posting, built before the queue ran, sees the reservation and takes the next number.
    f.rec->log.clear();
    // Plays the database as it looks while the first batch is waiting: 42 is reserved, but the
    // highest stored number is still 41. The larger one plus one gives 43.
    answerReserve(*f.rec, 12, "TBLSATFATBASLIK", 42, 41);
    post(bytesOf(document(1)), [&](QIODevice& s) { f.dm->ReadFatura(vz::ftSatis, s); });
    EXPECT_EQ(f.rec->executed(), QStringList({ "INSERT INTO IDRESERV(KARTNO,MODULID) VALUES(43,12)" }));
}

TEST(VeskoraPosting, FailedDocumentIsKeptWithItsErrorReleasedAndRaised)
{
    SaleFixture f;
    // An executed text that contains this fragment fails. The reservation does not contain it, so
    // the failure hits the batch after the number has been taken.
    f.rec->failExec = "INSERT INTO TBLSATFATBASLIK(";
    try {
        post(bytesOf(document(1)), [&](QIODevice& s) { f.dm->ReadFatura(vz::ftSatis, s); });
        // Reached only if the error was swallowed; a caller has to learn that the document was not
        // stored.
        ADD_FAILURE() << "no error raised";
    } catch (const vz::Error& e) {
        EXPECT_EQ(e.Message(), "[FreeTDS][SQL Server]Invalid object name");
    }
    // The release has to run on failure as well, otherwise number 42 would stay reserved although
    // no document uses it.
    EXPECT_EQ(f.rec->executed().last(), kRelease42);
    const QStringList failed = filesIn(todayFolder(f.folder, "HATA"));
    // value(0) of an empty list is a null string that the list cannot contain, so this stops the
    // test when no file was written.
    ASSERT_TRUE(failed.contains(failed.value(0)));
    const QStringList mine = failed.filter(QRegularExpression("^5_\\d{6}\\.SQL$"));
    ASSERT_EQ(mine.size(), 1) << failed.join(",").toStdString();
    // Two comment lines come first, the time and the error text. The batch starts at index 2 and
    // is kept unchanged, so the file can still be run as a script.
    const QStringList lines = readText(todayFolder(f.folder, "HATA") + "/" + mine[0]).split("\r\n");
    EXPECT_TRUE(lines[0].startsWith("-- Tarih: " + QDate::currentDate().toString("dd.MM.yyyy") + " "));
    EXPECT_EQ(lines[1], "-- [FreeTDS][SQL Server]Invalid object name");
    EXPECT_EQ(lines.mid(2, kSaleBatch.size()), kSaleBatch);
    // The fixed file VESKORA_HATA.SQL is used by failed collections, further down; a failed
    // document leaves it alone.
    EXPECT_FALSE(QFile::exists(f.folder.file("VESKORA_HATA.SQL")));
}

TEST(VeskoraPosting, DuplicateDocumentIsKeptButNotRun)
{
    SaleFixture f;
    f.dm->FCheckBelge = true;
    // The first check looks in the event table and compares times with style 100, which stops at
    // the minute. The second looks in the document table with style 120, which includes the
    // seconds. Hence one text carries 10:20 and the other 10:20:30.
    const QString mobile = "SET DATEFORMAT DMY  Declare @T DateTime  Set @T = '17.12.2026 10:20' Select Count(*) from "
                           "TBLVZONLINEDATA WHERE  MODUL = 12 AND  PERSONEL = 5 AND  CARIID = 7 AND  CONVERT(VARCHAR, "
                           "TARIH, 100) = CONVERT(VARCHAR, @T, 100) AND  TUTAR = 118";
    const QString document = "SET DATEFORMAT DMY  Declare @T DateTime  Set @T = '17.12.2026 10:20:30' SELECT COUNT(*) "
                             "FROM TBLSATFATBASLIK WHERE  COALESCE(DELETED, 0) = 0 AND  CARIID = 7 AND  "
                             "CONVERT(VARCHAR, KAYITTARIHI, 120) = CONVERT(VARCHAR, @T, 120)";
    // No event is known yet, but one document already exists. The event is therefore recorded and
    // the batch is not run.
    answer(*f.rec, mobile, 0);
    answer(*f.rec, document, 1);
    // The local text named document hides the function of the same name, so the call needs the
    // leading colons.
    post(bytesOf(::document(1)), [&](QIODevice& s) { f.dm->ReadFatura(vz::ftSatis, s); });

    const QStringList executed = f.rec->executed();
    // Reservation, event record and release. The batch itself is missing, and the number is given
    // back although nothing was posted.
    ASSERT_EQ(executed.size(), 3);
    EXPECT_TRUE(executed[1].contains("INSERT INTO TBLVZONLINEDATA(MODUL, PERSONEL, CARIID, TARIH, TUTAR, ISTIYOR)  "
                                     "VALUES(12,5,7,'17.12.2026 10:20:30:000',118,0)"));
    EXPECT_EQ(executed[2], kRelease42);
    EXPECT_TRUE(f.rec->statements().contains(document));
    const QStringList run = filesIn(todayFolder(f.folder, "RUN"));
    ASSERT_EQ(run.size(), 1);
    // The suffix in the file name is what sets a duplicate apart from a posted document, since
    // both are kept in the RUN folder.
    EXPECT_TRUE(run[0].endsWith("_MUKERRER_FATURA.SQL"));
}

TEST(VeskoraPosting, StreamWithoutAWholeLineWritesNothing)
{
    SaleFixture f;
    const QByteArray bytes = bytesOf(document(1));
    // The cut leaves the header but no complete line. The document is dropped before anything is
    // recorded, not even a number look-up, and no error is raised.
    post(bytes.left(9855), [&](QIODevice& s) { f.dm->ReadFatura(vz::ftSatis, s); });
    EXPECT_TRUE(f.rec->log.isEmpty());
    // A kind with no tables is refused before anything is reserved.
    EXPECT_THROW(post(bytes, [&](QIODevice& s) { f.dm->ReadFatura(vz::ftGelir, s); }), vz::Error);
    // The refusal comes before the first access, so there is no reservation that would need a
    // release.
    EXPECT_TRUE(f.rec->log.isEmpty());
}

// ---- Numbers ----------------------------------------------------------------------------------------------

TEST(VeskoraPosting, DocumentNumbersCountEveryNumberBehindThePrefix)
{
    // Two COALESCE calls guard the prefix: the inner one a row whose BASLIK is NULL, the outer one
    // a module without a row. Both end in 'B'.
    const QString prefixSQL = "SELECT COALESCE((Select COALESCE(BASLIK, 'B') from TBLBELGEBASLIKLARI WHERE MODULID = "
                              "12), 'B') AS BASLIK";
    // Builds the counting query for one prefix. It cuts the prefix off each number, takes the
    // highest rest plus one, and does so for the stored documents and for the reservations, using
    // the larger result. For prefix B and a highest number of B0000123 this gives 124.
    auto numberSQL = [](const QString& p) {
        const QString tail = QString("COALESCE(MAX(CAST(COALESCE(RIGHT(COALESCE(BELGENO, '0'), LEN(BELGENO) - %1), 0) "
                                     "AS DECIMAL)), 0) + 1")
                                 .arg(p.size());
        // The second pattern leaves out numbers with anything but digits after the prefix, since
        // the CAST to DECIMAL would fail on them.
        const QString match = QString("BELGENO LIKE '%1%' AND BELGENO NOT LIKE '%1%[^0-9]%'").arg(p);
        return "Select MAX(ID) AS ID FROM(Select " + tail + " AS ID FROM TBLSATFATBASLIK WHERE " + match
            + " UNION ALL  Select COALESCE((Select " + tail + "  FROM IDRESERV WHERE " + match
            + " AND MODULID = 12), 1) ) AS A";
    };
    struct Case
    {
        QVariant prefix;
        QVariant next; // what the server counts behind the prefix
        const char* expected;
    };
    // The number is padded to seven digits: 124 becomes 0000124. The cases around 100000 show that
    // no digit is lost when the number grows, and 10000000 simply makes the text one character
    // longer. The result already carries its SQL quotes.
    const Case cases[] = {
        { "B", 124, "'B0000124'" },
        { QVariant(), 1, "'B0000001'" },
        { "P", 99999, "'P0099999'" },
        { "P", 100000, "'P0100000'" },
        { "P", 100001, "'P0100001'" },
        { "P", 10000000, "'P10000000'" },
    };
    for (const Case& c : cases) {
        VeskoraFixture f;
        // A missing prefix is left unanswered, so the module has to fall back to B by itself; the
        // counting query is then expected with B.
        const QString p = c.prefix.isNull() ? "B" : c.prefix.toString();
        if (!c.prefix.isNull())
            answer(*f.rec, prefixSQL, c.prefix);
        answer(*f.rec, numberSQL(p), c.next);
        EXPECT_EQ(f.dm->YeniSatisBelgeNo(), c.expected);
    }
    // The other modules by their numbering operations.
    VeskoraFixture f;
    f.dm->YeniAlisBelgeNo();
    f.dm->YeniSatisIadeBelgeNo();
    f.dm->YeniCariGirisBelgeNo();
    const QStringList asked = f.rec->statements();
    // Each numbering asks twice, first for the prefix and then for the next number, so the
    // counting queries stand at the odd positions.
    ASSERT_EQ(asked.size(), 6);
    EXPECT_TRUE(asked[1].contains("FROM TBLALFATBASLIK WHERE") && asked[1].contains("AND MODULID = 13)"));
    EXPECT_TRUE(asked[3].contains("FROM TBLSATFATIADEBASLIK WHERE") && asked[3].contains("AND MODULID = 14)"));
    EXPECT_TRUE(asked[5].contains("FROM TBLCARIGIRIS WHERE") && asked[5].contains("AND MODULID = 9)"));
}

TEST(VeskoraPosting, CardNumberSequenceBarcodeAndLastDocument)
{
    VeskoraFixture f;
    // Without an answer both maxima count as 0 and the first number is 1. With 12 reserved and 7
    // stored, the reservation wins and 13 follows.
    EXPECT_EQ(f.dm->ReserveKartNo("KARTNO", "IDRESERV", "TBLCARIGIRIS", 9), 1);
    answerReserve(*f.rec, 9, "TBLCARIGIRIS", 12, 7);
    EXPECT_EQ(f.dm->ReserveKartNo("KARTNO", "IDRESERV", "TBLCARIGIRIS", 9), 13);

    EXPECT_EQ(f.dm->siraNo(), 1);
    // The day as a range: a held sale's TARIH carries its time, and the date index stays usable.
    const QString today = "TARIH >= CAST(GETDATE() AS DATE) AND TARIH < DATEADD(DAY, 1, CAST(GETDATE() AS DATE))";
    // The next sequence number of the day is taken over invoices, delivery notes and held sales
    // together. The first two keep it as text in OZELKOD5, so the ISNUMERIC test is needed before
    // the cast.
    EXPECT_EQ(f.rec->statements().last(),
        "SELECT COALESCE(MAX(SIRANO), 0) + 1 FROM(  Select CAST(OZELKOD5 AS INT) AS SIRANO FROM TBLSATFATBASLIK "
        "WHERE ISNUMERIC(OZELKOD5) = 1 AND "
            + today
            + "  UNION ALL  Select CAST(OZELKOD5 AS INT) FROM TBLSATIRSBASLIK WHERE ISNUMERIC(OZELKOD5) = 1 AND "
            + today + "  UNION ALL  Select SIRANO FROM TBLKVRTERVOBASLIK WHERE " + today + "  ) AS A");

    // The SUBSTRING leaves out the prefix and the last character. For the stored 29000428 it takes
    // 8 - 2 - 0 - 1 = 5 characters from position 3, which is 00042, so the last digit never enters
    // the count.
    const QString barcode = "Declare @Baslama VarChar(64)  Set @Baslama = '29' Select    MAX(CAST(SUBSTRING(BARKOD, "
                            "LEN(@Baslama) + 1, LEN(BARKOD) - LEN(@BASLAMA) - (CASE WHEN ISNUMERIC(BARKOD) = 1 THEN 0 "
                            "ELSE 1 END) - 1) AS DECIMAL))  From TBLSATFATBASLIK WHERE BARKOD LIKE (@Baslama + '%') "
                            "AND ISNUMERIC(SUBSTRING(BARKOD, LEN(@Baslama) + 1, LEN(BARKOD) - LEN(@BASLAMA) - (CASE "
                            "WHEN ISNUMERIC(BARKOD) = 1 THEN 0 ELSE 1 END))) = 1 ";
    // Without an earlier barcode counting starts at 1. Prefix and number are filled up to seven
    // characters: 29 and 00001, and after 41 the next is 29 and 00042.
    EXPECT_EQ(f.dm->generateFaturaBarkod("29"), "2900001");
    answer(*f.rec, barcode, 41);
    EXPECT_EQ(f.dm->generateFaturaBarkod("29"), "2900042");
    // A prefix that already has seven characters leaves no room for padding, so the bare number 1
    // is appended.
    EXPECT_EQ(f.dm->generateFaturaBarkod("1234567"), "12345671");
    f.dm->setFaturaBarkod(8, "29000428");
    EXPECT_EQ(f.rec->executed().last(),
        vz::WrapMSSQLBatch("UPDATE TBLSATFATBASLIK SET BARKOD = '29000428' WHERE "
                           "KARTNO = 8"));

    // The amount 12.499 is rounded to two decimals and written as 12.50, and the column is rounded
    // in the same way, so that small differences do not hide the document. Module 72 selects
    // TBLSATIRSBASLIK.
    answer(*f.rec, "SELECT COALESCE(MAX(KARTNO), 0) AS KARTNO FROM TBLSATIRSBASLIK WHERE ROUND(TUTARI, 2) = 12.50", 31);
    EXPECT_EQ(f.dm->SonBelgeKartNo(72, 12.499), 31);
    EXPECT_EQ(f.dm->SonBelgeKartNo(12, 5), -1); // no row
}

// ---- Collections ------------------------------------------------------------------------------------------

namespace {

// A payment of 100 made up of 50 in cash and two card payments of 20 and 30. The card details
// carry no amounts of their own; those come from the list Visalar, in the same order as the card
// details. Both lists must therefore have matching entries.
CariGirisStream collection()
{
    CariGirisStream c;
    c.Baslik.ACIKLAMA = "Tahsilat";
    c.Baslik.TARIH = vz::DateTimeToDays(kTarih);
    c.Baslik.CARIID = 7;
    c.Baslik.PERSONELID = 5;
    c.Baslik.TUTARI = 100;
    c.Baslik.OZELKOD1 = "K1";
    c.Baslik.KAYITTARIHI = vz::DateTimeToDays(kKayit);
    c.Baslik.KASA = 3;
    TCariGirisDetay cash;
    cash.ISLEM = islemNakit;
    cash.TUTAR = 50;
    TCariGirisDetay skipped;
    // This kind produces nothing in the expected batch and takes no sequence number: cash is 1 and
    // the cards follow as 2 and 3.
    skipped.ISLEM = 5;
    TCariGirisDetay card;
    card.ISLEM = islemKart;
    c.Detaylar << cash << skipped << card << card;
    TVisaGiris v1;
    v1.BANKA = 4;
    v1.TUTARI = 20;
    v1.KARTNOSU = "5400";
    v1.ISLEMTARIHI = vz::DateTimeToDays(kTarih);
    TVisaGiris v2 = v1;
    // The second card names its bank by code only. With BANKA at 0, the batch has to look the bank
    // up by that code on the server.
    v2.BANKA = 0;
    v2.BANKAKODU = "0012";
    v2.TUTARI = 30;
    c.Visalar << v1 << v2;
    return c;
}

// Finds the next portfolio number of a table. A PORTFOYNO counts only if it has 2 to 10 characters
// and nothing but digits after the first; for others the CASE gives NULL, which MAX ignores. If
// B00000007 is the highest, the result is 8; an empty table gives 1.
const QString kPortfoy = "SET @PN = COALESCE((SELECT MAX(CASE WHEN LEN(PORTFOYNO) BETWEEN 2 AND 10 AND "
                         "SUBSTRING(PORTFOYNO, 2, 9) NOT LIKE '%[^0-9]%' THEN CAST(SUBSTRING(PORTFOYNO, 2, "
                         "LEN(PORTFOYNO) - 1) AS INT) END) FROM %1), 0) + 1";
// The counting expression for document numbers, without its table. It occurs twice in the
// collection batch, once for stored documents and once for reservations.
const QString kTail = "  COALESCE(MAX(CAST(COALESCE(RIGHT(COALESCE(BELGENO, '0'), LEN(BELGENO) - LEN(@BelgeNo)), 0) AS "
                      "INTEGER)), 0) + 1 AS ID";

// The expected lines for one card payment. The portfolio number is built first because two inserts
// share it: the detail row and the row in TBLVISAGIRIS. The parameter sira goes into both as well.
// The number is looked up again for every card, after the previous card's row is in, so two cards
// of one batch get different numbers. An unset expiry date appears as 30.12.1899, which is day 0
// of the date count.
QStringList cardLines(int sira, const QString& bank, const QString& amount)
{
    return { "", kPortfoy.arg("TBLVISAGIRIS"),
        "SET @PortfoyNo = 'B' + REPLICATE('0', 8 - LEN(CAST(@PN As nVarChar))) + Cast(@PN As nVarChar)", "",
        "INSERT INTO TBLCARIGIRISDETAY(",
        "  BASLIKID, ISLEM, PORTFOYNO, ACIKLAMA, VADE, TUTAR, DOVIZID, KUR, SIRANO, PRIM)", "SELECT ",
        QString("  @KartNo, 3, @PortfoyNo, '', @Tarih, %1, 0, 1, %2, 0").arg(amount).arg(sira), "",
        "INSERT INTO TBLVISAGIRIS(", "  PORTFOYNO,BANKA,KARTADI,KARTNOSU,BELGENO,ONAYKODU,SONKULLANMATARIHI,",
        "  ISLEMTARIHI,TUTARI,TAKSITSAYISI,BASLIKID,STATUS,KAYITTARIHI,", "  SIRANO)", "SELECT ",
        QString("  @PortfoyNo, %1, '', '5400', '', '', '30.12.1899', '17.12.2026', %2, 0, @KartNo, 0, @KayitTarihi, %3")
            .arg(bank, amount)
            .arg(sira),
        "" };
}

// In this batch @KartNo serves two purposes. First it holds the next number behind the prefix and
// is used to build @BelgeNo; only then is it set to the reserved card number 61. Moving that
// assignment up would put the wrong key on the rows or the wrong number on the document. The
// balance update comes last, when header and details are in place.
const QStringList kCollectionBatch = QStringList {
    "Set DateFormat DMY",
    "Declare @BelgeNo nVarChar(32), @BNS nVarChar(64), @KartNo Int, @Kasa Int, @Aciklama varchar(64),",
    "@Tarih DateTime, @Tutar decimal(18,8), @PersonelID Int, @CariID Integer, @PN Integer,",
    "@PortfoyNo nVarChar(32), @KayitTarihi DateTime, @Banka Integer",
    "",
    "SET @BelgeNo = COALESCE((Select COALESCE(BASLIK, 'B') from TBLBELGEBASLIKLARI WHERE MODULID = 9), 'B')",
    "",
    "IF @BelgeNo = '' SET @BelgeNo = 'B'",
    "SET @BNS = @BelgeNo + '%'",
    "SET @KartNo = (",
    "  SELECT MAX(ID) FROM(",
    "Select",
    kTail,
    "FROM TBLCARIGIRIS",
    "WHERE BELGENO LIKE @BNS",
    "UNION ALL",
    "Select",
    kTail,
    "FROM IDRESERV",
    "WHERE BELGENO LIKE @BNS AND MODULID = 9",
    ") AS A)",
    "SET @BelgeNo = @BelgeNo + REPLICATE('0', 8 - LEN(CAST(@KartNo As nVarChar))) + Cast(@Kartno As nVarChar)",
    "Set @KartNo = 61",
    "",
    "Set @Aciklama = 'Tahsilat'",
    "Set @PersonelID = 5",
    "Set @CariID = 7",
    "Set @Tarih = '17.12.2026'",
    "Set @Tutar = 100.0000",
    "Set @Kasa = 3",
    "Set @KayitTarihi = '17.12.2026 10:20:30'",
    "INSERT INTO TBLCARIGIRIS(",
    "  KARTNO, KASA, ACIKLAMA, BELGENO, TARIH, CARIID, PERSONELID, DOVIZID,",
    "  KUR, TUTARI, CARIDOVIZTUTARI, OZELKOD1, OZELKOD2, OZELKOD3,",
    "  OZELKOD4, OZELKOD5, KAYITTARIHI, DELETED, YIL, AY, ENTEGRE)",
    "SELECT ",
    "  @KartNo, @Kasa, @Aciklama, @BelgeNo, @Tarih, @CariID, @PersonelID, 0,",
    "  1, @Tutar, @Tutar, 'K1', '', '',",
    "  '', '', @KayitTarihi, 0, YEAR(@Tarih), MONTH(@Tarih), 0",
    "",
    "INSERT INTO TBLCARIGIRISDETAY(",
    "  BASLIKID, ISLEM, PORTFOYNO, ACIKLAMA, VADE, TUTAR, DOVIZID, KUR, SIRANO, PRIM)",
    "SELECT ",
    "  @KartNo, 0, '', '', '17.12.2026', 50.0000, 0, 1, 1, 0",
} + cardLines(2, "4", "20.0000")
    + cardLines(3, "(Select COALESCE((Select COALESCE(KARTNO, 0) From TBLBANKALAR WHERE BANKAKODU = '0012'), 0))",
        "30.0000")
    + QStringList { "",
          "UPDATE TBLCARI SET BAKIYE = (Select SUM(CARIBORC) - SUM(CARIALACAK) From CARIDOKUM WHERE CARIID = @CariID), "
          "TLBAKIYE= (Select SUM(TLBORC) - SUM(TLALACAK) From CARIDOKUM WHERE CARIID = @CariID)  WHERE KARTNO = "
          "@CariID" };

struct CollectionFixture : VeskoraFixture
{
    // The reservation of 60 is above the stored 3, so the collection gets card number 61.
    CollectionFixture()
    {
        dm->FCheckBelge = false;
        answerReserve(*rec, 9, "TBLCARIGIRIS", 60, 3);
    }
    void postIt(const CariGirisStream& c)
    {
        post(writeCariGirisStream(c), [&](QIODevice& s) { dm->ReadCariIslem(0, s); });
    }
};

} // namespace

TEST(VeskoraPosting, CollectionOfCashAndTwoCardsNumbersItselfInOneBatch)
{
    CollectionFixture f;
    f.postIt(collection());
    EXPECT_EQ(f.rec->executed(),
        QStringList(
            { "INSERT INTO IDRESERV(KARTNO,MODULID) VALUES(61,9)", vz::WrapMSSQLBatch(kCollectionBatch.join("\r\n")),
                "DELETE FROM IDRESERV WHERE KARTNO = 61 AND MODULID = 9" }));
    // The number is worked out on the server inside the batch, so the module has none to report
    // and leaves the field empty.
    EXPECT_EQ(f.dm->FCurrentTahsilatBelgeNo, "");
    EXPECT_EQ(f.dm->FCurrentCariID, 7);

    // A number brought by the stream is used as it is; a bonus rate follows the staff member.
    CollectionFixture g;
    // With this type the PRIM of a detail is a look-up of the staff member's rate; in the first
    // half of the test it is a plain 0.
    g.dm->FPrimType = 2;
    CariGirisStream c = collection();
    c.Baslik.BELGENO = "T00000042";
    g.postIt(c);
    const QStringList batch = g.rec->executed().value(1).split("\r\n");
    EXPECT_TRUE(batch.contains("SET @BelgeNo = 'T00000042'"));
    // With a number in the stream the whole counting part is left out, and with it the only place
    // where the batch reads IDRESERV.
    EXPECT_FALSE(batch.contains("FROM IDRESERV"));
    EXPECT_TRUE(batch.contains("  @KartNo, 0, '', '', '17.12.2026', 50.0000, 0, 1, 1, (SELECT PRIMORANI FROM "
                               "TBLPERSONEL WHERE KARTNO = 5)"));
    EXPECT_EQ(g.dm->FCurrentTahsilatBelgeNo, "T00000042");
}

TEST(VeskoraPosting, OtherPaymentOfACollectionIsPostedWithItsName)
{
    CollectionFixture f;
    CariGirisStream c = collection();
    // The parts have to add up to the total; the header amount is posted as given.
    c.Baslik.TUTARI = 130; // 50 cash, 50 by card, 30 in meal vouchers
    TCariGirisDetay other;
    other.ISLEM = islemDiger;
    other.TUTAR = 30;
    other.ACIKLAMA = "Yemek Kartı";
    c.Detaylar << other;
    f.postIt(c);
    const QStringList batch = f.rec->executed().value(1).split("\r\n");
    EXPECT_TRUE(batch.contains("Set @Tutar = 130.0000"));
    // The entry was added last to the list, yet it gets sequence number 2, directly after the cash
    // and ahead of the cards.
    EXPECT_TRUE(batch.contains("  @KartNo, 7, '', 'Yemek Kartı', '17.12.2026', 30.0000, 0, 1, 2, 0"))
        << qPrintable(batch.join('\n'));
}

TEST(VeskoraPosting, ChequesAndBillsTakePortfolioNumbersOfTheirOwnTables)
{
    CollectionFixture f;
    CariGirisStream c = collection();
    c.Detaylar.clear();
    c.Visalar.clear();
    // Only the kind is set on the detail. Amount and due date are taken from the matching entry in
    // Cekler or Senetler, as with the cards.
    TCariGirisDetay cheque;
    cheque.ISLEM = islemCek;
    TCariGirisDetay bill;
    bill.ISLEM = islemSenet;
    c.Detaylar << cheque << bill;
    TCekGiris cek;
    cek.BANKA = "Ziraat";
    cek.TUTARI = 60;
    cek.VADE = vz::DateTimeToDays(QDateTime(QDate(2027, 1, 31), QTime(0, 0)));
    cek.KESIDETARIHI = vz::DateTimeToDays(kTarih);
    TSenetGiris senet;
    senet.SEHIR = "İzmir";
    senet.TUTARI = 40;
    senet.VADE = vz::DateTimeToDays(QDateTime(QDate(2027, 2, 28), QTime(0, 0)));
    c.Cekler << cek;
    c.Senetler << senet;
    f.postIt(c);
    const QStringList batch = f.rec->executed().value(1).split("\r\n");
    // Each table is asked for its own highest number, so cheques and bills are counted
    // independently.
    EXPECT_TRUE(batch.contains(kPortfoy.arg("TBLCEKGIRIS")));
    EXPECT_TRUE(batch.contains(kPortfoy.arg("TBLSENETGIRIS")));
    // The cheque is kind 1 with sequence number 1, and its detail shows the due date and amount of
    // cek: 31.01.2027 and 60.
    EXPECT_TRUE(batch.contains("  @KartNo, 1, @PortfoyNo, '', '31.01.2027', 60.0000, 0, 1, 1, 0"));
    EXPECT_TRUE(
        batch.contains("  'Ziraat', '', '', '', @portfoyNo, '', '', '17.12.2026', '', 60.0000, '31.01.2027', 1, "
                       "0, @KartNo, 0, @KayitTarihi, 1, 0"));
    // The bill is kind 2 and continues the sequence at 2. In its own row below, the date that was
    // never set is written as 30.12.1899.
    EXPECT_TRUE(batch.contains("  @KartNo, 2, @PortfoyNo, '', '28.02.2027', 40.0000, 0, 1, 2, 0"));
    EXPECT_TRUE(batch.contains("  '', '', '30.12.1899', 'İzmir', '', '', '', '', @PortfoyNo, '', '', 40.0000, "
                               "'28.02.2027', 1, 0, @KartNo, 0, @KayitTarihi, 2, 0"));
}

TEST(VeskoraPosting, EmptyOrZeroCollectionWritesNothing)
{
    CollectionFixture f;
    // Left over from an earlier posting. The cut stream below writes nothing, but still clears
    // both fields, so a caller does not take the old number or customer for the new one.
    f.dm->FCurrentTahsilatBelgeNo = "eski";
    f.dm->FCurrentCariID = 9;
    post(writeCariGirisStream(collection()).left(5263), [&](QIODevice& s) { f.dm->ReadCariIslem(0, s); });
    EXPECT_TRUE(f.rec->log.isEmpty());
    EXPECT_EQ(f.dm->FCurrentTahsilatBelgeNo, "");
    EXPECT_EQ(f.dm->FCurrentCariID, 0);
    CariGirisStream zero = collection();
    // All details are still present; the zero total in the header alone is enough to skip the
    // posting, before any number is reserved.
    zero.Baslik.TUTARI = 0;
    f.postIt(zero);
    EXPECT_TRUE(f.rec->log.isEmpty());
}

TEST(VeskoraPosting, EveryFailedCollectionIsKeptAndTheNewestInVeskoraHata)
{
    CollectionFixture f;
    // Only the batch contains this text, so the reservation succeeds and the release has something
    // to undo.
    f.rec->failExec = "INSERT INTO TBLCARIGIRIS(";
    CariGirisStream first = collection();
    first.Baslik.ACIKLAMA = "birinci";
    CariGirisStream second = collection();
    second.Baslik.ACIKLAMA = "ikinci";
    EXPECT_THROW(f.postIt(first), vz::Error);
    EXPECT_THROW(f.postIt(second), vz::Error);

    // The two failures usually fall within the same second, so the time in the name is not enough
    // to tell them apart; the first file must not be overwritten.
    const QStringList failed = filesIn(todayFolder(f.folder, "HATA")).filter(QRegularExpression("^5_"));
    ASSERT_EQ(failed.size(), 2);
    // Unlike the files in the dated folder, this one has a fixed name and is replaced each time,
    // so it holds only the second collection.
    const QString newest = readText(f.folder.file("VESKORA_HATA.SQL"));
    EXPECT_TRUE(newest.contains("Set @Aciklama = 'ikinci'"));
    EXPECT_FALSE(newest.contains("birinci"));
    QStringList kept;
    for (const QString& name : failed)
        kept << readText(todayFolder(f.folder, "HATA") + "/" + name);
    // Each text is found in exactly one file, which rules out that one failure was stored twice
    // and the other lost.
    EXPECT_TRUE(
        kept.filter("Set @Aciklama = 'birinci'").size() == 1 && kept.filter("Set @Aciklama = 'ikinci'").size() == 1);
    // One release per failure; both attempts used number 61 because the canned answer did not
    // change.
    EXPECT_EQ(f.rec->executed().filter("DELETE FROM IDRESERV WHERE KARTNO = 61 AND MODULID = 9").size(), 2);
}

// ---- Cash box, depot movements and transfers --------------------------------------------------------------

TEST(VeskoraPosting, CashBoxEntryIsOneStatement)
{
    VeskoraFixture f;
    TKasaIslem k;
    // The time of day is set here, but the statement posts only the date.
    k.TARIH = vz::DateTimeToDays(kKayit);
    k.KASA = 3;
    k.ISLEM = 1;
    k.PARABIRIMI = 0;
    k.ACIKLAMA = "Bozuk para";
    // The amount does not survive the cut in the next call, which is why the expected value is
    // 0.0000 and not 25.5000. The fields before it arrive complete.
    k.TUTAR = 25.5;
    // A short stream counts its missing bytes as zero.
    post(encodeRecord(k).left(152), [&](QIODevice& s) { f.dm->ReadKasaIslem(s); });
    // The cash box row is a single insert: there is no reservation before it and no release after
    // it, but it is still wrapped as a transaction.
    EXPECT_EQ(f.rec->executed(),
        QStringList(
            { vz::WrapMSSQLBatch("SET DATEFORMAT DMY  INSERT INTO TBLKASAHAREKET(PARABIRIMI, TARIH, KASA, ISLEM, "
                                 "TUTAR, ACIKLAMA, ENTEGRE) VALUES(0,'17.12.2026',3,1,0.0000,'Bozuk para', 0)") }));
    // No trail file is written for this kind of posting.
    EXPECT_FALSE(QDir(f.folder.path() + "/SQL/RUN").exists());

    // Money put into the cash box is posted as it was given.
    VeskoraFixture g;
    k.TUTAR = 100;
    post(encodeRecord(k), [&](QIODevice& s) { g.dm->ReadKasaIslem(s); });
    EXPECT_TRUE(g.rec->executed().value(0).contains("VALUES(0,'17.12.2026',3,1,100.0000,'Bozuk para', 0)"))
        << qPrintable(g.rec->executed().value(0));
}

namespace {

// One line of 4 units from depot 1 to depot 2, with movement type 6. There is no customer, so
// CARIID is 0 in the batch and in the duplicate check.
DepoHareketStream movement()
{
    DepoHareketStream m;
    m.Baslik.ISLEMTIPI = 6;
    m.Baslik.TARIH = vz::DateTimeToDays(kTarih);
    m.Baslik.DEPOID = 1;
    m.Baslik.GIRDEPOID = 2;
    m.Baslik.PERSONELID = 5;
    m.Baslik.AY = 12;
    m.Baslik.YIL = 2026;
    m.Baslik.KAYITTARIHI = vz::DateTimeToDays(kKayit);
    m.Baslik.VADE = vz::DateTimeToDays(kTarih);
    TDepoHareketSatir s;
    s.STOKID = 100;
    s.BIRIMID = 200;
    s.MIKTARI = 4;
    m.Satirlar << s;
    return m;
}

// Here the server picks the numbers itself: the card number is the highest of table and
// reservations plus one, the document number the highest after the B plus one, padded to eight
// digits. Tax rate and price are read from the stock and unit rows, since the line brings neither.
// GIRIS of movement type 6 decides whether the 4 units are added to GIREN or CIKAN. The last entry
// begins with a lone carriage return, which is part of the compared text.
const QStringList kStokHareketBatch = {
    "Set DateFormat DMY",
    "Declare @BelgeNo nVarChar(32), @KartNo Int, @Giris Int",
    "",
    "Set @KartNo = (SELECT MAX(A1) + 1 FROM( Select COALESCE(MAX(KARTNO), 0) AS A1 FROM TBLSTOKHAREKETBASLIK  UNION "
    "ALL Select COALESCE(MAX(KARTNO), 0) FROM IDRESERV WHERE MODULID = 110) AS A)",
    "Set @BelgeNo = (Select COALESCE(MAX(CAST(RIGHT(BELGENO, LEN(BELGENO) - 1) AS INTEGER)), 0) + 1",
    "   From TBLSTOKHAREKETBASLIK WHERE BELGENO LIKE 'B%')",
    "Set @BelgeNo = 'B' + Replicate('0', 8 - Len(@BelgeNo)) + @BelgeNo",
    "",
    "Set @Giris = (SELECT GIRIS FROM TBLSTOKHAREKETTANIMLAR WHERE ID = 6)",
    "INSERT INTO TBLSTOKHAREKETBASLIK(",
    "  CARIID, TUTARI, BELGENO, ACIKLAMA, TARIH, ISKONTOTIP, ALTISKONTO1Y,",
    "  ALTISKONTO2Y, ALTISKONTO1, ALTISKONTO2, SATIRISKONTOSU, OZELKOD1,",
    "  OZELKOD2, OZELKOD3, OZELKOD4, OZELKOD5, DOVIZID, KUR, DEPOID, GIRDEPOID,",
    "  PERSONELID, CARIDOVIZTUTARI, KDV, AY, YIL, DELETED, KAYITTARIHI,",
    "  KARTNO, VADE, MASRAF, KAPANDI, ENTEGRE, ISLEMTIPI)",
    "VALUES(",
    "  0, 0.0, @BelgeNo, '', '17.12.2026', 0, 0, ",
    "  0, 0, 0, 0, '',",
    "  '', '', '', '', 0, 1, 1, 2,",
    "  5, 0, 0, 12, 2026, 0, '17.12.2026 10:20:30', ",
    "  @KartNo, '17.12.2026', 0, 0, 0,6",
    ")",
    "",
    "INSERT INTO TBLSTOKHAREKETHAREKET(",
    "  FATURAID, STOKID, BIRIMID, MIKTARI, KDV, KDVTUTARI, ISKONTO1, ISKONTO2,",
    "  ISKONTO3, ISKONTO4, FIYATI, DOVIZID, KUR, ISKONTOTOPLAMI, SIRANO,",
    "  SERINO, TESLIMALINAN, RENKID, DESEN, BEDENID)",
    "  SELECT",
    "    @KartNo, 100, 200, 4.0000, (SELECT KDV FROM TBLSTOKLAR WHERE KARTNO = 100), 0, 0, 0,",
    "    0, 0, (SELECT SATISFIYATI1 FROM TBLBIRIMLEREX WHERE KARTNO = 200), 0, 1, 0, 0,",
    "    '', 0, 0,0,0",
    "\rif @Giris = 1 BEGIN UPDATE TBLSTOKLAR SET GIREN = COALESCE(GIREN, 0) + 4.0000 WHERE KARTNO = 100 END  ELSE "
    "BEGIN "
    "UPDATE TBLSTOKLAR SET CIKAN = COALESCE(CIKAN, 0) + 4.0000 WHERE KARTNO = 100 END",
};

} // namespace

TEST(VeskoraPosting, StockMovementNumbersItselfAndUpdatesStoredTotals)
{
    VeskoraFixture f;
    f.dm->FCheckBelge = false;
    QList<QStringList> queued;
    // The handler is set only to prove that it is not called: this batch runs directly, unlike a
    // sale under the same setting.
    f.dm->setOnExecuteSQL([&](QObject*, const QStringList& sqls) { queued << sqls; });
    post(writeDepoHareketStream(movement()), [&](QIODevice& s) { f.dm->ReadDepoHareket(vz::dhtStokHareket, s); });
    // Never handed to the queue; the mobile event is recorded whether or not duplicates are checked.
    EXPECT_TRUE(queued.isEmpty());
    const QStringList executed = f.rec->executed();
    ASSERT_EQ(executed.size(), 2);
    // Module 110, staff 5 and the entry time with milliseconds; customer and total are 0. The two
    // executed statements are this record and the batch, with no reservation, because the batch
    // finds its own card number.
    EXPECT_TRUE(executed[0].contains("VALUES(110,5,0,'17.12.2026 10:20:30:000',0,0)"));
    EXPECT_EQ(executed[1], wrapped(kStokHareketBatch));
    const QStringList run = filesIn(todayFolder(f.folder, "RUN"));
    ASSERT_EQ(run.size(), 1);
    EXPECT_TRUE(run[0].endsWith("_DEPOHAREKET.SQL"));
}

TEST(VeskoraPosting, DepotMovementKindsAndTheirDuplicateTables)
{
    struct Case
    {
        vz::TDepoHareketTip tip;
        const char* table;
    };
    // Each kind is checked for duplicates in its own header table. All three use the same stream,
    // so only the kind passed to ReadDepoHareket makes the difference.
    const Case cases[] = { { vz::dhtDepoHareket, "DEPOHAREKETBASLIK" }, { vz::dhtDepoKabul, "DEPOKABULBASLIK" },
        { vz::dhtStokHareket, "STOKHAREKETBASLIK" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        VeskoraFixture f;
        const QString check = QString("SET DATEFORMAT DMY  Declare @T DateTime  Set @T = '17.12.2026 10:20:30' SELECT "
                                      "COUNT(*) FROM TBL%1 WHERE  COALESCE(DELETED, 0) = 0 AND  CARIID = 0 AND  "
                                      "CONVERT(VARCHAR, KAYITTARIHI, 120) = CONVERT(VARCHAR, @T, 120)")
                                  .arg(c.table);
        // FCheckBelge is left as the fixture gives it, and the check is made. The entry time is
        // compared to the second.
        answer(*f.rec, check, 1);
        post(writeDepoHareketStream(movement()), [&](QIODevice& s) { f.dm->ReadDepoHareket(c.tip, s); });
        // A duplicate movement leaves no trace in the database, not even the event record that a
        // duplicate sale gets.
        EXPECT_TRUE(f.rec->executed().isEmpty());
        const QStringList run = filesIn(todayFolder(f.folder, "RUN"));
        ASSERT_EQ(run.size(), 1);
        EXPECT_TRUE(run[0].endsWith("_MUKERRER_DEPOHAREKET.SQL"));
        // Only the stock movement reads the direction from this table, so its name shows that the
        // kept batch was built for the right kind.
        EXPECT_EQ(c.tip == vz::dhtStokHareket,
            readText(todayFolder(f.folder, "RUN") + "/" + run[0]).contains("TBLSTOKHAREKETTANIMLAR"));
    }
}

TEST(VeskoraPosting, FailedDepotMovementIsKeptAndRaised)
{
    VeskoraFixture f;
    f.dm->FCheckBelge = false;
    // The first insert of the batch fails, so no part of the movement is stored.
    f.rec->failExec = "INSERT INTO TBLDEPOHAREKETBASLIK(";
    EXPECT_THROW(
        post(writeDepoHareketStream(movement()), [&](QIODevice& s) { f.dm->ReadDepoHareket(vz::dhtDepoHareket, s); }),
        vz::Error);
    const QStringList failed
        = filesIn(todayFolder(f.folder, "HATA")).filter(QRegularExpression("^5_.*_DEPOHAREKET\\.SQL$"));
    ASSERT_EQ(failed.size(), 1);
    // The error stands on its own comment line directly before the first line of the batch. It is
    // preceded by a line break, so another line comes first.
    EXPECT_TRUE(readText(todayFolder(f.folder, "HATA") + "/" + failed[0])
                    .contains("\r\n-- [FreeTDS][SQL Server]Invalid object name\r\nSet DateFormat DMY\r\n"));
    // A stream without a whole line is ignored.
    f.rec->log.clear();
    // The stream ends before its only line is complete. Nothing is recorded and no error is
    // raised, as with the sales documents.
    post(writeDepoHareketStream(movement()).left(8127),
        [&](QIODevice& s) { f.dm->ReadDepoHareket(vz::dhtDepoHareket, s); });
    EXPECT_TRUE(f.rec->log.isEmpty());
}

TEST(VeskoraPosting, IncomingTransferNumbersItselfWithoutReservations)
{
    VeskoraFixture f;
    f.dm->FCheckBelge = false;
    // No reservation and 8 as the highest stored number give card number 9.
    answerReserve(*f.rec, 39, "TBLBANKAGELENHAVALE", 0, 8);
    TGelenHavale t;
    t.CARIID = 7;
    t.PERSONELID = 5;
    t.BANKA = 2;
    t.TARIH = vz::DateTimeToDays(kTarih);
    t.ACIKLAMA = "EFT";
    t.TUTAR = 250;
    post(encodeRecord(t), [&](QIODevice& s) { f.dm->ReadGelenHavale(s); });
    const QStringList executed = f.rec->executed();
    ASSERT_EQ(executed.size(), 3);
    EXPECT_EQ(executed[0], "INSERT INTO IDRESERV(KARTNO,MODULID) VALUES(9,39)");
    EXPECT_EQ(executed[2], "DELETE FROM IDRESERV WHERE KARTNO = 9 AND MODULID = 39");
    const QStringList batch = executed[1].split("\r\n");
    EXPECT_TRUE(batch.contains(kTail));
    // The document number is counted in the transfer table alone, while the card number is still
    // reserved and released through IDRESERV around the batch. The two numbers thus follow
    // different rules.
    EXPECT_FALSE(batch.contains("FROM IDRESERV"));
    EXPECT_TRUE(batch.contains("Set @Kartno = 9"));
    // The date is that of the transfer. The pattern leaves the time open, because the record sets
    // none to compare with.
    EXPECT_EQ(batch.filter(QRegularExpression("^Set @KayitTarihi = '17\\.12\\.2026 \\d\\d:\\d\\d:\\d\\d'$")).size(), 1);
    EXPECT_TRUE(batch.contains("  @KartNo, @CariID, @Tutar, @Aciklama, 1"));

    // Nothing for a transfer without an amount.
    f.rec->log.clear();
    // The amount alone decides. The check comes before the number look-up, so no reservation is
    // made for an empty transfer.
    t.TUTAR = 0;
    post(encodeRecord(t), [&](QIODevice& s) { f.dm->ReadGelenHavale(s); });
    EXPECT_TRUE(f.rec->log.isEmpty());
}

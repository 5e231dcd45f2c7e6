// Operations the LOGO module offers terminals: count files, a request turned into a depot transfer, the
// barcode upkeep, open order lines, the transfer summary and the e-invoice import helpers.
#include "LOGOTestSupport.h"

#include "backoffice/DocumentStreams.h"
#include "backoffice/logo/LOGOExchangeRecords.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vz::stream;

namespace {

// Turns the duplicate check off, so the only statements recorded are those the tested operation
// needs. The anonymous namespace keeps it apart from the struct of the same name in the collection
// tests.
struct TillFixture : LOGOFixture
{
    TillFixture() { dm->FCheckBelge = false; }
};

// A count record is 528 bytes: the item key in the first four, the quantity as a double in the
// last eight from offset 520, and zeros between.
QByteArray sayimRecord(qint32 key, double miktar)
{
    QByteArray r(528, '\0');
    writeI32(r.data(), key);
    writeF64(r.data() + 520, miktar);
    return r;
}

void readSayim(vz::TvzLOGODataMod& dm, const QString& adi, const QByteArray& bytes)
{
    // The buffer needs a modifiable array, so the bytes are copied first.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    dm.ReadSayim(adi, buffer);
}

} // namespace

// ---- Counts ------------------------------------------------------------------------------------------

TEST(LOGOSayim, EveryRecordBecomesALineOfCodeSeparatorAndQuantity)
{
    TillFixture f;
    // Set explicitly, because the separator is a setting and the expected file text depends on it.
    f.dm->FBarkodSeperatorForSayim = QStringLiteral(";");
    f.rec->answers["SELECT CODE FROM LG_001_ITEMS WHERE LOGICALREF = 11"] = cannedRows({ "CODE" }, { { "K11" } });
    f.rec->answers["SELECT CODE FROM LG_001_ITEMS WHERE LOGICALREF = 12"] = cannedRows({ "CODE" }, { { "K12" } });
    // Two whole records followed by 527 bytes, one short of a third. The remainder must be dropped
    // without adding a line or failing.
    readSayim(*f.dm, "Depo1", sayimRecord(11, 1.5) + sayimRecord(12, 20) + QByteArray(527, '\0'));
    const QStringList files = filesUnder(f.folder.path() + "/SAYIMLAR");
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo(files.first()).fileName().startsWith("Depo1_"));
    EXPECT_TRUE(QFileInfo(files.first()).suffix().isEmpty() || QFileInfo(files.first()).fileName().count('_') == 5);
    QFile file(files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each line has the item's code from the look-up, not its key, then the separator and the
    // quantity with four decimals. The last line ends with CRLF too.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "K11;1.5000\r\nK12;20.0000\r\n");
}

TEST(LOGOSayim, AShortStreamWritesNoFile)
{
    TillFixture f;
    readSayim(*f.dm, "Depo1", QByteArray(527, '\0'));
    // The length is checked before anything else happens, so neither the folder is created nor an
    // item looked up.
    EXPECT_FALSE(QDir(f.folder.path() + "/SAYIMLAR").exists());
    EXPECT_TRUE(f.rec->log.isEmpty());
}

TEST(LOGOSayim, ANameFromATerminalStaysInsideTheCountFolder)
{
    // The name becomes the start of a file name, so parent steps, absolute paths, drive letters
    // and both kinds of slash are tried, along with a hidden and an empty name.
    for (const char* adi : { "../../etc/passwd", "..\\..\\x", "/tmp/abs", "C:\\x", "..", ".hidden", "" }) {
        TillFixture f;
        readSayim(*f.dm, QString::fromUtf8(adi), sayimRecord(11, 1));
        const QStringList inside = filesUnder(f.folder.path() + "/SAYIMLAR");
        EXPECT_EQ(inside.size(), 1) << adi;
        // Counting the whole program folder as well shows that no second file was written beside
        // the count folder.
        EXPECT_EQ(filesUnder(f.folder.path()).size(), 2) << adi; // VESKORA.DAT and the count file
    }
    // Each unwanted character becomes one underscore, so the length stays the same: the two dots
    // and the slash at the start give three. Blanks are kept.
    EXPECT_EQ(vz::TvzLOGODataMod::SafeFileName("../a/b\\c:d"), "___a_b_c_d");
    EXPECT_EQ(vz::TvzLOGODataMod::SafeFileName(".."), "__");
    EXPECT_EQ(vz::TvzLOGODataMod::SafeFileName("Depo 1"), "Depo 1");
}

// ---- Request to depot transfer -------------------------------------------------------------------------

TEST(LOGOTalep, ARequestBecomesATransferIntoTheStaffMembersDepot)
{
    TillFixture f;
    // Only item, unit and quantity are read from the request's lines. There is no price among
    // them, which is why the batch shows a price of zero.
    const QString detay = "SELECT STOKID, BIRIMID, MIKTAR FROM LG_001_01_TBLTALEPDETAY WHERE BASLIKID = 8";
    f.rec->answers[detay] = cannedRows({ "STOKID", "BIRIMID", "MIKTAR" }, { { 101, 201, 2.5 }, { 102, 202, 1 } });
    // A request the ERP does not hold is an error; its header look-up is the one statement asked.
    EXPECT_THROW(f.dm->talepToDepoHareket(8), vz::Error);
    // Guards first() on the next line. The statement caught here is then used as the key for the
    // second module's answer, so the test need not spell out the whole header query.
    ASSERT_EQ(f.rec->statements().size(), 1);
    const QString headSQL = f.rec->statements().first();
    EXPECT_TRUE(headSQL.contains("FROM LG_001_01_TBLTALEPBASLIK B INNER JOIN LG_001_01_TBLPERSONELHELPER P ON "
                                 "P.PERSONEL = B.PLASIYER WHERE B.ID = 8"));
    EXPECT_TRUE(headSQL.contains("PR.PTYPE = 2 AND PR.PRIORITY = 0"));
    EXPECT_TRUE(f.rec->executed().isEmpty());

    TillFixture g;
    g.rec->answers[detay] = f.rec->answers[detay];
    // The header row supplies what a transfer stream would have carried: the staff member, the
    // receiving depot 4 and the total 77.5.
    g.rec->answers[headSQL] = cannedRows(
        { "TARIH", "PLASIYER", "DEPO", "TUTAR" }, { { QDateTime(QDate(2026, 12, 16), QTime()), 3, 4, 77.5 } });
    g.dm->talepToDepoHareket(8);
    const QStringList executed = g.rec->executed();
    ASSERT_EQ(executed.size(), 1);
    const QStringList lines = executed.first().split("\r\n");
    EXPECT_TRUE(lines.contains("Set @NetTutar = 77.500"));
    // A request names no sending depot, so the goods leave depot 0 and enter the one found for the
    // staff member.
    EXPECT_TRUE(lines.contains("Set @CikisDepo = 0"));
    EXPECT_TRUE(lines.contains("Set @GirisDepo = 4"));
    EXPECT_TRUE(lines.contains("Set @Miktar = 2.500"));
    EXPECT_TRUE(lines.contains("Set @Fiat = 0.000"));
    // Two request lines with two stock rows each, one into and one out of a depot.
    EXPECT_EQ(executed.first().count("INSERT INTO LG_001_01_STLINE"), 4);
    // The trail file starts with the staff member's number, taken from PLASIYER.
    EXPECT_TRUE(QFileInfo(filesUnder(g.folder.path() + "/SQL/RUN").value(0)).fileName().startsWith("3_"));
}

// ---- Barcode upkeep --------------------------------------------------------------------------------------

namespace {

// The LOGO module on the recorder that also keeps the parameters of every statement it runs.
class ParamLOGO : public RecordingLOGO
{
public:
    // One map per statement in the order they ran, so an index here matches the order of the
    // recorded statements.
    QList<QMap<QString, QVariant>> params;

protected:
    // The constructor is protected and objects are made through Create, so the base class needs
    // access to it.
    friend class vz::TvzUniversalDataMod;
    explicit ParamLOGO(QObject* owner)
        : RecordingLOGO(owner)
    {
    }
    void RunStatement(db::Query& query, bool open) override
    {
        // The values are copied before the statement is passed on. The base class must still be
        // called, or nothing would reach the recorder.
        QMap<QString, QVariant> p;
        for (const QString& name : query.ParamNames())
            p[name] = query.ParamByName(name).Value();
        params << p;
        RecordingLOGO::RunStatement(query, open);
    }
};

} // namespace

TEST(LOGOBarkod, TheBarcodeCheckSendsItsValuesAsParameters)
{
    for (bool go2 : { false, true }) {
        TempFolder folder;
        auto rec = std::make_shared<SqlRecorder>();
        // LOGOFixture builds a plain recording module, so this test does the same set-up by hand
        // for its own class. The recorder, the port and the firm numbers must be in place before
        // the first statement.
        std::unique_ptr<ParamLOGO> dm(vz::TvzUniversalDataMod::Create<ParamLOGO>(nullptr, folder.path()));
        dm->setRecorder(rec);
        dm->setSqlPort(std::make_unique<RecordingPort>(rec));
        dm->setFirmaDonem(1, 1);
        dm->FLogoGO2 = go2;
        // Both values contain quotes, and the barcode also has a tail that would act as a second
        // statement if it were pasted into the text.
        dm->checkBarkod("869'1; DROP TABLE X", "KOLİ'", "S1", "Cins", 1, true);
        const QStringList executed = rec->executed();
        ASSERT_EQ(executed.size(), 1);
        const QString sql = executed.first();
        EXPECT_FALSE(sql.contains("869")) << sql.toStdString();
        EXPECT_FALSE(sql.contains("KOLİ"));
        EXPECT_TRUE(sql.contains("WHERE BARCODE = @Barkod"));
        EXPECT_TRUE(sql.contains("WHERE CODE = 'M2'"));
        // Under the compact layout the statement has to supply the keys of new unit rows itself;
        // otherwise LOGICALREF is not named.
        EXPECT_EQ(sql.contains("INSERT INTO LG_001_UNITSETF (LOGICALREF, CODE"), go2);
        EXPECT_EQ(sql.contains("INSERT INTO LG_001_UNITSETL (LOGICALREF, CODE"), go2);
        ASSERT_EQ(dm->params.size(), 1);
        // The names come back in capitals although the SQL writes @Barkod, so the map has to be
        // read with capitals.
        EXPECT_EQ(dm->params[0].value("BARKOD").toString(), "869'1; DROP TABLE X");
        EXPECT_EQ(dm->params[0].value("BIRIMADI").toString(), "KOLİ'");
    }
}

// ---- Open order lines ------------------------------------------------------------------------------------

TEST(LOGOBekleyenSiparis, OpenLinesKeepTheirFractionsAndNetPrices)
{
    TillFixture f;
    // The query text is taken from the module itself, so the canned rows are found whatever its
    // filters look like.
    const QString sql = f.dm->BekleyenSiparisSQL();
    f.rec->answers[sql] = cannedRows({ "SIPARISID", "MUSTERIID", "SATIRID", "STOKID", "BIRIMID", "KDV", "TARIH",
                                         "BELGENO", "FIYAT", "VATINC", "AMOUNT", "SHIPPEDAMOUNT" },
        { { 1, 7, 11, 101, 201, 18, QDateTime(QDate(2026, 12, 1), QTime()), "SP1", 118.0, 1, 2.5, 1.0 },
            { 2, 8, 12, 102, 202, 8, QDateTime(QDate(2026, 12, 2), QTime()), "SP2", 10.0, 0, 3.0, 0.25 } });
    // First run with the sending switch still off: nothing may be written and nothing asked of the
    // server.
    QBuffer off;
    off.open(QIODevice::WriteOnly);
    f.dm->createBekleyenSiparis(off);
    EXPECT_TRUE(off.data().isEmpty());
    EXPECT_TRUE(f.rec->log.isEmpty());

    f.dm->FSendSevkSiparis = true;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    f.dm->createBekleyenSiparis(out);
    const QByteArray bytes = out.data();
    // Each order line is a fixed record of 184 bytes, so the second one starts at offset 184.
    ASSERT_EQ(bytes.size(), 2 * 184);
    const char* r = bytes.constData();
    EXPECT_EQ(readI32(r + 0), 1);
    EXPECT_EQ(readI32(r + 4), 7);
    EXPECT_EQ(readI32(r + 8), 11);
    EXPECT_EQ(readI32(r + 12), 101);
    EXPECT_EQ(readI32(r + 16), 201);
    EXPECT_EQ(readI32(r + 20), 18);
    EXPECT_EQ(vz::DaysToDateTime(readF64(r + 24)).date(), QDate(2026, 12, 1));
    EXPECT_EQ(readText(r + 32, 65), "SP1");
    EXPECT_DOUBLE_EQ(readF64(r + 168), 100.0); // 118 with 18 % VAT included
    // The quantity sent is what is still open: 2.5 ordered less 1 shipped. The second line leaves
    // 3 - 0.25 = 2.75, so fractions must not be rounded.
    EXPECT_DOUBLE_EQ(readF64(r + 176), 1.5);
    // VATINC is 0 on this line, so its price is already net and passes through unchanged.
    EXPECT_DOUBLE_EQ(readF64(r + 184 + 168), 10.0);
    EXPECT_DOUBLE_EQ(readF64(r + 184 + 176), 2.75);
    EXPECT_TRUE(sql.contains("L.CLOSED = 0"));
    EXPECT_TRUE(sql.contains("L.LINETYPE NOT IN (2, 3, 4)"));
}

// ---- Summary -------------------------------------------------------------------------------------------

TEST(LOGOStartSend, TheSummaryCountsTheErpsCardsAndCarriesTheSettings)
{
    for (bool withFlags : { false, true }) {
        TillFixture f;
        f.dm->FReadCariFilter = QStringLiteral("CITY = 'ANKARA'");
        // The commission is kept as text in the settings and has to arrive in the record as the
        // number 2.5.
        f.dm->FKrediKartKomisyon = QStringLiteral("2.5");
        f.dm->FBorcVadesi = true;
        f.dm->FBorcVadeGunu = 30;
        if (withFlags) {
            // Five lines in the file must give a count of 5. Without the file the count is 3.
            f.folder.write("BAYRAKKOD.TXT", "A\r\nB\r\nC\r\nD\r\nE\r\n");
            // Two print designs in the program folder's local database.
            f.dm->LocalDesignCount();
            // The inserts rely on the preceding LocalDesignCount() call, whose result is not used:
            // it leaves a database that already has the TBLPRINTER table.
            db::Connection local({ "DriverID=SQLite", "Database=" + f.folder.file("VESKORA.DB") });
            local.Open();
            local.ExecSQL("INSERT INTO TBLPRINTER (PRNTYPE, PRNDATA) VALUES (1, 'Fiş')");
            local.ExecSQL("INSERT INTO TBLPRINTER (PRNTYPE, PRNDATA) VALUES (2, 'Fatura')");
        }
        // Asked for only after the customer filter is set, since the filter is part of the text
        // and the answer is stored under that text.
        const QString sql = f.dm->StartSendSQL();
        EXPECT_TRUE(sql.contains("FROM LG_001_CLCARD WHERE CARDTYPE <> 22 AND CITY = 'ANKARA') AS CARI"));
        EXPECT_TRUE(sql.contains("FROM L_CAPIWHOUSE WHERE FIRMNR = 1) AS DEPO"));
        f.rec->answers[sql] = cannedRows(
            { "CARI", "STOK", "BIRIM", "PERSONEL", "DEPO", "KASA", "BANKA" }, { { 10, 20, 30, 4, 5, 6, 7 } });
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        f.dm->StartSend(out);
        const std::optional<TSendSummary> s = readSingleRecord<TSendSummary>(out.data());
        // The reader returns an empty optional when the bytes do not form a record, so this has to
        // hold before s is used.
        ASSERT_TRUE(s);
        EXPECT_EQ(out.data().size(), 80);
        EXPECT_EQ(s->CARISAYISI, 10);
        EXPECT_EQ(s->STOKSAYISI, 20);
        EXPECT_EQ(s->BIRIMSAYISI, 30);
        EXPECT_EQ(s->PERSONELSAYISI, 4);
        EXPECT_EQ(s->DEPOSAYISI, 5);
        EXPECT_EQ(s->KASASAYISI, 6);
        EXPECT_EQ(s->BANKASAYISI, 7);
        EXPECT_EQ(s->BAYRAKKODSAYISI, withFlags ? 5 : 3);
        EXPECT_EQ(s->DIZAYNSAYISI, withFlags ? 2 : 0);
        EXPECT_EQ(s->SABIT1, 1);
        EXPECT_EQ(s->BORCVADESI, 1);
        EXPECT_EQ(s->BORCVADEGUNU, 30);
        EXPECT_DOUBLE_EQ(s->KREDIKARTKOMISYON, 2.5);
    }
}

// ---- E-invoice import helpers ----------------------------------------------------------------------------

TEST(LOGOEFaturaImport, TableNamesAreCheckedBeforeTheyReachTheText)
{
    TillFixture f;
    EXPECT_EQ(f.dm->checkEFaturaEmptySQL("EFAT_M", "EFAT_D"),
        "Select  (Select Count(*) from(SELECT DISTINCT(VERGINO) FROM EFAT_M WHERE COALESCE(FIRMAID, 0) < 1 OR FIRMAID "
        "= '') AS A) AS CARIID, (Select Count(*) from(SELECT DISTINCT(KODU) FROM EFAT_D WHERE COALESCE(STOKID, 0) < "
        "1) AS B) AS STOKID");
    // A table name cannot be sent as a parameter, so it is checked instead. A second statement, a
    // blank, an empty name and brackets are all refused, and each name argument is tried
    // separately.
    for (const char* bad : { "EFAT; DROP TABLE X", "EFAT M", "", "[EFAT]" }) {
        EXPECT_THROW(f.dm->checkEFaturaEmptySQL(bad, "EFAT_D"), vz::Error) << bad;
        EXPECT_THROW(f.dm->checkEFaturaEmptySQL("EFAT_M", bad), vz::Error) << bad;
        EXPECT_THROW(f.dm->updateTahsilatCari(bad), vz::Error) << bad;
        EXPECT_THROW(f.dm->saveStok(bad), vz::Error) << bad;
        EXPECT_THROW(
            f.dm->updateEFatura(true, bad, "EFAT_D", "", "", "", "", "", "", "", "", "", "", "", "", ""), vz::Error)
            << bad;
        EXPECT_THROW(
            f.dm->updateEFatura(true, "EFAT_M", bad, "", "", "", "", "", "", "", "", "", "", "", "", ""), vz::Error)
            << bad;
    }
    // The refusals must come before any statement runs, not halfway through an operation.
    EXPECT_TRUE(f.rec->executed().isEmpty());
    f.dm->updateTahsilatCari("EFAT_T");
    const QStringList executed = f.rec->executed();
    ASSERT_EQ(executed.size(), 2);
    // The saved match of tax number to customer and the customer cards are both searched by tax
    // number, and the second statement then copies the card's name into the row.
    EXPECT_TRUE(executed[0].contains("FROM LG_001_01_TBLEFATURACARI E WHERE E.VERGINO = T.VERGINO"));
    EXPECT_TRUE(executed[0].contains("FROM LG_001_CLCARD C WHERE C.TAXNR = T.VERGINO"));
    EXPECT_TRUE(executed[1].contains("SET UNVAN2 = C.DEFINITION_"));
}

TEST(LOGOEFaturaImport, ItemMatchesAreReplacedWithWithholdingCodesInTheirOwnColumns)
{
    TillFixture f;
    f.dm->saveStok("EFAT_D");
    const QStringList executed = f.rec->executed();
    ASSERT_EQ(executed.size(), 2);
    // The old matches for the imported codes are deleted before the new ones are inserted, so a
    // repeated import does not pile up duplicates.
    EXPECT_TRUE(executed[0].contains("DELETE FROM LG_001_01_TBLEFATURASTOK WHERE CINSI IN (SELECT KODU FROM EFAT_D)"));
    QString insert = executed[1].section("INSERT INTO LG_001_01_TBLEFATURASTOK(", 1);
    // The comma inside COALESCE would split this value in two and shift all later positions, so it
    // is replaced by a single word before the lists are cut.
    insert.replace("COALESCE(STOKID, 0), KODU", "STOKID0, KODU");
    const QStringList c = insert.section(") SELECT ", 0, 0).split(", ");
    const QStringList v = insert.section(") SELECT ", 1).section(" FROM ", 0, 0).split(", ");
    ASSERT_EQ(c.size(), 18);
    ASSERT_EQ(v.size(), 18);
    struct Case
    {
        const char* map;
        const char* import;
    };
    // Columns and values are paired by position. The withholding codes have their words in a
    // different order in the two tables, which makes a swap easy to overlook. A missing column
    // gives index -1 and an empty value, so it fails as well.
    for (const Case& m : { Case { "KARTNO", "STOKID0" }, Case { "CINSI", "KODU" },
             Case { "GIRISKDVKODU", "GIRISKDVKODU" }, Case { "TEVKIFATGIRISKDVKODU", "GIRISTEVKIFATKDVKODU" },
             Case { "TEVKIFATCIKISIADEKODU", "CIKISIADETEVKIFATKODU" } })
        EXPECT_EQ(v.value(c.indexOf(m.map)), m.import) << m.map;
    // A row is worth saving when it has an item or a VAT code. The return VAT code is not part of
    // the condition.
    EXPECT_TRUE(executed[1].contains("WHERE COALESCE(STOKID, 0) <> 0 OR COALESCE(GIRISKDVKODU, '') <> ''"));
    EXPECT_FALSE(executed[1].contains("COALESCE(GIRISIADEKDVKODU, '')"));
}

TEST(LOGOEFaturaImport, ImportedRowsAreMatchedThroughTheMaps)
{
    TillFixture f;
    f.dm->updateEFatura(true, "EFAT_M", "EFAT_D", "", "", "", "", "", "", "", "", "", "", "", "", "");
    const QStringList executed = f.rec->executed();
    // The four statements run in a fixed order: customer, customer name, item, unit.
    ASSERT_EQ(executed.size(), 4);
    // The saved match is preferred, then a customer card with the same tax number, and 0 stands
    // for no match. Rows that already have a customer are left alone.
    EXPECT_TRUE(executed[0].contains("UPDATE T SET FIRMAID = COALESCE((SELECT TOP 1 E.CARIID FROM "
                                     "LG_001_01_TBLEFATURACARI E WHERE E.VERGINO = T.VERGINO), (SELECT TOP 1 "
                                     "C.LOGICALREF FROM LG_001_CLCARD C WHERE C.TAXNR = T.VERGINO), 0) FROM EFAT_M T "
                                     "WHERE COALESCE(T.FIRMAID, 0) < 1"));
    EXPECT_TRUE(executed[1].contains("UPDATE T SET UNVAN2 = C.DEFINITION_ FROM EFAT_M T"));
    // An item without a saved match gets -1, where a customer without one gets 0.
    EXPECT_TRUE(executed[2].contains("FROM LG_001_01_TBLEFATURASTOK S WHERE S.CINSI = D.KODU), -1) FROM EFAT_D D"));
    // A unit name without a mapping keeps the name it was imported with.
    EXPECT_TRUE(executed[3].contains("B.EFATURABIRIMADI = D.BIRIMI), D.BIRIMI) FROM EFAT_D D"));
}

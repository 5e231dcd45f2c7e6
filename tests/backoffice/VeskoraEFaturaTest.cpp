// E-invoices of the own back office: the texts SQL Server gets, compared byte for byte, with canned
// answers for what the module reads. Datasets handed in by the caller are real ones on SQLite.
#include "VeskoraTestSupport.h"

#include "backoffice/DocumentStreams.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Expected texts go through the module's own wrapper, so the tests pin the statement inside and
// keep working when the text around it changes.
QString wrapped(const QString& sql)
{
    return vz::WrapMSSQLBatch(sql);
}

// A caller's dataset: the rows of `select` on an SQLite database of its own.
struct LiteData
{
    // The order of these three members matters: they are built top down and destroyed bottom up,
    // so the query goes before its connection, and the connection lets go of the file before the
    // folder goes.
    TempFolder folder;
    db::Connection conn { { "DriverID=SQLite", "Database=" + folder.file("lite.db") } };
    db::Query query { &conn };

    explicit LiteData(const QString& select)
    {
        conn.Open();
        query.Open(select);
    }
};

// The module on the recording port that also opens the caller's queries: each text is recorded and
// the query gets the rows of a canned SQLite statement (none when there is no canned one).
class OpeningVeskora : public RecordingVeskora
{
public:
    // Texts are kept in the order in which they are opened, which is what the test of the five
    // queries compares.
    QStringList opened;
    // The key is the exact SQL Server text, the value an SQLite statement that supplies its rows.
    // A key that differs by one character silently gives an empty result.
    QMap<QString, QString> canned;
    // Not owned. It has to be set before the first query is opened and must stay alive as long as
    // those queries are in use.
    db::Connection* lite = nullptr;

protected:
    // The constructor is protected, so the factory in the base class needs friendship to build
    // this type.
    friend class vz::TvzUniversalDataMod; // Create<T>()
    explicit OpeningVeskora(QObject* owner)
        : RecordingVeskora(owner)
    {
    }
    // Statements that return no rows keep the behaviour of the recording base; only opening is
    // replaced, since here the caller's query object itself has to end up active.
    void RunStatement(db::Query& query, bool open) override
    {
        if (!open) {
            RecordingVeskora::RunStatement(query, false);
            return;
        }
        // The text is noted first, because opening the canned statement below replaces the query's
        // own SQL.
        opened << query.SQL();
        // The fallback selects a column but no row, so the query still becomes active and the
        // module sees an empty result rather than an error.
        const QString rows = canned.value(query.SQL(), "SELECT 0 AS NONE WHERE 1 = 0");
        // The query moves to the SQLite connection before it opens, as the canned rows are written
        // in that dialect.
        query.SetConnection(lite);
        query.Open(rows);
    }
};

// The times of day are not part of the expected texts: the end at 23:59 appears there as
// '31.12.2026'.
const QDateTime kT1(QDate(2026, 12, 1), QTime(0, 0));
const QDateTime kT2(QDate(2026, 12, 31), QTime(23, 59));

} // namespace

// ---- Import side ---------------------------------------------------------------------------------------------

TEST(VeskoraEFatura, ListTexts)
{
    VeskoraFixture f;
    // Builds one half of the UNION. The halves differ in kind, number column, module and table,
    // while their column order must stay equal, because UNION ALL pairs columns by position. A
    // missing, zero or negative rate counts as 1, so a total of 100 with KUR 0 is listed as 100.
    const auto sendPart = [](const char* tip, const char* efatNo, int modul, const char* table) {
        return QString("SELECT 0 AS SEC, '%1' AS FATURATIP, B.KARTNO, B.CARIID, B.BELGENO, %2 AS EFATNO, B.TARIH, "
                       "C.FIRMAKODU, C.FIRMAUNVANI, B.TUTARI * CASE WHEN COALESCE(B.KUR, 0) <= 0 THEN 1 ELSE B.KUR END "
                       "AS TUTARI, CASE WHEN C.EFATURACARI = 1 THEN 'EFATURA' ELSE 'EARSIV' END AS SENARYO, C.EMAIL, "
                       "COALESCE((SELECT TOP 1 L.OID FROM TBLEFATURALOG L WHERE L.MODULID = %3 AND L.KARTNO = "
                       "B.KARTNO ORDER BY L.TARIH DESC), '') AS OID FROM %4 B LEFT JOIN TBLCARI C ON C.KARTNO = "
                       "B.CARIID WHERE COALESCE(B.DELETED, 0) = 0 AND COALESCE(C.FIRMAUNVANI, '') <> '' AND B.TARIH "
                       "BETWEEN '01.12.2026' AND '31.12.2026'")
            .arg(tip, efatNo)
            .arg(modul)
            .arg(table);
    };
    const struct
    {
        const char* name;
        // Each text is built only when the loop calls the function, so a mismatch is reported
        // under the name of its case.
        std::function<QString()> build;
        QString expected;
    } cases[] = {
        { "rows without customer or item", [&] { return f.dm->checkEFaturaEmptySQL("#FATURA", "EF_DETAY"); },
            "SELECT (SELECT COUNT(*) FROM (SELECT DISTINCT VERGINO FROM #FATURA WHERE FIRMAID IS NULL OR FIRMAID = "
            "'') AS A) AS CARIID, (SELECT COUNT(*) FROM (SELECT DISTINCT KODU FROM EF_DETAY WHERE COALESCE(STOKID, 0) "
            "< 1) AS B) AS STOKID" },
        { "customers with their kind", [&] { return f.dm->EFatCariListQ(); },
            "SELECT FIRMAUNVANI AS UNVAN, VERGINO, CASE WHEN EFATURACARI = 1 THEN 'EFATURA' ELSE 'EARSIV' END AS "
            "FATTYPE FROM TBLCARI WHERE COALESCE(DELETED, 0) = 0" },
        { "documents to send", [&] { return f.dm->EFaturaListSQL(kT1, kT2); },
            "Set DATEFORMAT DMY\r\n" + sendPart("SATIS", "B.OZELKOD4", 12, "TBLSATFATBASLIK") + "\r\nUNION ALL\r\n"
                + sendPart("IADE", "B.BELGENO", 14, "TBLALFATIADEBASLIK") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.build(), c.expected) << c.name;
}

// Compares the whole sequence, not just its parts: every matching step works on what the earlier
// ones left open, so a changed order would change which match wins.
TEST(VeskoraEFatura, MatchingRunsItsStepsWithTheDefaultsGiven)
{
    VeskoraFixture f;
    // The customer code comes with blanks around it and is expected trimmed, as 'M-01'; the quote
    // in GENEL'18 is expected doubled.
    f.dm->updateEFatura(
        true, "#FATURA", "#DETAY", " M-01 ", "", "", "", "", "GENEL'18", "", "X", "X", "X", "X", "X", "X");
    // Limits a customer step to headers still without a customer. The stored match therefore wins
    // over the tax number in TBLCARI, and the given customer code catches only what is left.
    const QString header = " FROM #FATURA H WHERE COALESCE(H.FIRMAID, 0) < 1";
    // The same rule for lines. The first item step runs without it and sets each line, writing -1
    // where no stored match exists, and that value keeps the line open for the next steps.
    const QString line = " FROM #DETAY D WHERE COALESCE(D.STOKID, 0) < 1";
    // The steps that copy names carry no such condition and come after the matching, because they
    // read the FIRMAID and STOKID just found. The unit step falls back to the line's own unit when
    // no translation is stored.
    const QStringList steps = {
        "UPDATE H SET H.FIRMAID = (SELECT TOP 1 E.CARIID FROM TBLEFATURACARI E WHERE E.VERGINO = H.VERGINO ORDER BY "
        "E.ID)"
            + header,
        "UPDATE H SET H.FIRMAID = (SELECT TOP 1 C.KARTNO FROM TBLCARI C WHERE C.VERGINO = H.VERGINO ORDER BY "
        "C.KARTNO)"
            + header,
        "UPDATE H SET H.FIRMAID = (SELECT TOP 1 C.KARTNO FROM TBLCARI C WHERE C.FIRMAKODU = 'M-01' ORDER BY "
        "C.KARTNO)"
            + header,
        "UPDATE H SET H.UNVAN = (SELECT TOP 1 C.FIRMAUNVANI FROM TBLCARI C WHERE C.KARTNO = H.FIRMAID) FROM #FATURA H",
        "UPDATE D SET D.STOKID = COALESCE((SELECT TOP 1 E.KARTNO FROM TBLEFATURASTOK E WHERE E.CINSI = D.KODU ORDER "
        "BY E.ID), -1) FROM #DETAY D",
        "UPDATE D SET D.STOKID = COALESCE((SELECT TOP 1 S.KARTNO FROM TBLSTOKLAR S WHERE S.CINSI = D.KODU ORDER BY "
        "S.KARTNO), -1)"
            + line,
        // Only the 18 % default is set: an unmatched 8 % line stays at -1 and is counted as without item.
        "UPDATE D SET D.STOKID = COALESCE((SELECT TOP 1 S.KARTNO FROM TBLSTOKLAR S WHERE S.STOKKODU = 'GENEL''18' "
        "ORDER BY S.KARTNO), 0)"
            + line + " AND D.KDVYUZDE = 18",
        "UPDATE D SET D.CINSI = (SELECT TOP 1 S.CINSI FROM TBLSTOKLAR S WHERE S.KARTNO = D.STOKID) FROM #DETAY D",
        "UPDATE D SET D.BIRIMI = COALESCE((SELECT TOP 1 B.BIRIMADI FROM TBLEFATURABIRIM B WHERE B.EFATURABIRIMADI = "
        "D.BIRIMI ORDER BY B.ID), D.BIRIMI) FROM #DETAY D",
    };
    QStringList expected;
    for (const QString& s : steps)
        expected << wrapped(s);
    EXPECT_EQ(f.rec->executed(), expected);

    // No customer code and every rate's default: one step fewer, one per rate in rate order.
    f.rec->log.clear();
    f.dm->updateEFatura(false, "T", "D", "  ", "A0", "A1", "A8", "A10", "A18", "A20", "", "", "", "", "", "");
    const QStringList run = f.rec->executed();
    // Two customer steps, one for the name, two item steps, six defaults and two closing steps
    // make 13.
    ASSERT_EQ(run.size(), 13);
    const char* rates[] = { "0", "1", "8", "10", "18", "20" };
    // The defaults start at index 5, behind three header and two item steps. The closing quote and
    // the line break in the patterns keep rate 1 from matching 10 or 18.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(run[5 + i].contains(QString("S.STOKKODU = 'A%1' ").arg(rates[i]))
            && run[5 + i].contains(QString("AND D.KDVYUZDE = %1\r\n").arg(rates[i])))
            << rates[i];
}

// Table names and keys stand in the SQL as they are, so they are checked and refused when
// malformed; values such as tax office and tax number are text literals and get their quotes
// doubled instead.
TEST(VeskoraEFatura, NamesAndKeysAreCheckedAndTaxDataQuoted)
{
    VeskoraFixture f;
    const struct
    {
        const char* name;
        std::function<void()> run;
    } refused[] = {
        { "header table",
            [&] {
                f.dm->updateEFatura(
                    true, "T;DROP TABLE TBLCARI", "D", "", "", "", "", "", "", "", "", "", "", "", "", "");
            } },
        { "line table",
            [&] { f.dm->updateEFatura(true, "T", "dbo.D", "", "", "", "", "", "", "", "", "", "", "", "", ""); } },
        { "count tables", [&] { f.dm->checkEFaturaEmptySQL("T", "D--"); } },
        { "match table", [&] { f.dm->saveStok("T WHERE 1=1"); } },
        { "customer key", [&] { f.dm->updateCariVergiDairesi(QString("7 OR 1=1"), "VD", "VN"); } },
    };
    for (const auto& c : refused)
        EXPECT_THROW(c.run(), vz::Error) << c.name;
    // An empty log shows that each refusal came before the first statement, so no step of a longer
    // run was already done.
    EXPECT_TRUE(f.rec->log.isEmpty());

    // The key may arrive as a number or as text with blanks around it; both end up as a plain
    // number, 7 and 8.
    f.dm->updateCariVergiDairesi(7, "Kadıköy'", "123' OR '1'='1");
    f.dm->updateCariVergiDairesi(QString(" 8 "), "", "");
    EXPECT_EQ(f.rec->executed(),
        QStringList({ wrapped("UPDATE TBLCARI SET VERGINO = '123'' OR ''1''=''1', VERGIDAIRESI = 'Kadıköy''' WHERE "
                              "KARTNO = 7"),
            wrapped("UPDATE TBLCARI SET VERGINO = '', VERGIDAIRESI = '' WHERE KARTNO = 8") }));
}

TEST(VeskoraEFatura, CustomerFlagsAreOneBatchAndTheListGoesBackToItsFirstRow)
{
    VeskoraFixture f;
    // The second row is not an e-invoice customer, so its number must not appear in the batch: the
    // reset at the start already covers it.
    LiteData list("SELECT '111' AS VERGINO, 'EFATURA' AS FTYPE UNION ALL SELECT '22''2', 'EARSIV' UNION ALL SELECT "
                  "'33''3', 'EFATURA'");
    // The cursor is left on the last row; a loop starting from the current position would miss
    // '111'.
    list.query.Last();
    f.dm->updateEfaturaField(list.query);
    // The reset comes first, then one line per e-invoice customer. In the opposite order the reset
    // would wipe the flags just set.
    EXPECT_EQ(f.rec->executed(),
        QStringList({ wrapped("UPDATE TBLCARI SET EFATURACARI = 0\r\n"
                              "UPDATE TBLCARI SET EFATURACARI = 1 WHERE VERGINO = '111'\r\n"
                              "UPDATE TBLCARI SET EFATURACARI = 1 WHERE VERGINO = '33''3'") }));
    EXPECT_EQ(list.query.RecNo(), 1);

    f.rec->log.clear();
    // A closed list must not even trigger the reset, otherwise all customers would lose their
    // flag.
    list.query.Close();
    f.dm->updateEfaturaField(list.query);
    EXPECT_TRUE(f.rec->log.isEmpty());
}

TEST(VeskoraEFatura, NewCustomerOnlyForAnUnknownTaxNumber)
{
    VeskoraFixture f;
    // Only '123' has a canned count of 1; the number used further down has no answer, which reads
    // as 0 and leads to the insert.
    f.rec->answers["SELECT COUNT(*) FROM TBLCARI WHERE VERGINO = '123'"] = cannedRows({ "N" }, { { 1 } });
    f.dm->appendCari("123");
    EXPECT_TRUE(f.rec->executed().isEmpty());

    f.dm->appendCari("45'6");
    // `statements()` holds the reads and `executed()` the writes, so the count is still the last
    // entry here although the insert ran after it.
    EXPECT_EQ(f.rec->statements().last(), "SELECT COUNT(*) FROM TBLCARI WHERE VERGINO = '45''6'");
    // TOP 1 makes a single customer even when several imported documents come from the same
    // sender. The key is the highest plus one, or 1 in an empty table, and longer sender texts are
    // cut, for example the code to 50 characters.
    EXPECT_EQ(f.rec->executed(),
        QStringList({ wrapped(
            "INSERT INTO TBLCARI(KAYITTARIHI, DELETED, BAKIYE, TLBAKIYE, SATISYAPILMASIN, KARTNO, DOVIZID, FIRMAKODU, "
            "FIRMAADI, FIRMAUNVANI, YETKILI, FIRMATIPI, VERGIDAIRESI, VERGINO, KOD1, KOD2, KOD3, KOD4, KOD5, URL, "
            "EMAIL, TELEFON1, FAKS, TELEFON2, ADRES, RISKLIMITI, SATISISKONTO, ALISISKONTO, FIYATGRUBU, VADEFARKI, "
            "OPSIYONGUN, SEHIR, ILCE, GRUPADI) SELECT TOP 1 GETDATE(), 0, 0, 0, 0, COALESCE((SELECT MAX(KARTNO) + 1 "
            "FROM TBLCARI), 1), 0, LEFT(ORGUNVAN, 50), ORGUNVAN, ORGUNVAN, '', 2, LEFT(ORGVERGIDAIRESI, 64), "
            "LEFT(VERGINO, 15), '', '', '', '', '', ORGWEB, ORGEMAIL, LEFT(ORGTEL, 64), LEFT(ORGFAX, 64), '', "
            "ORGADRES, 0, '', '', 1, 0, 0, ORGSEHIR, ORGILCE, '' FROM #FATURABASLIK WHERE VERGINO = '45''6'") }));
}

TEST(VeskoraEFatura, ItemMatchesAreStoredAsOneUnitAndEachUnknownCodeMakesOneItem)
{
    VeskoraFixture f;
    // The stored table and the import table name some of these columns differently
    // (TEVKIFATGIRISKDVKODU against GIRISTEVKIFATKDVKODU). INSERT ... SELECT pairs them by
    // position, so both lists must keep the same order.
    const QString map = "GIRISKDVKODU, CIKISKDVKODU, GIRISKODU, CIKISKODU, TEVKIFATGIRISKDVKODU, "
                        "TEVKIFATCIKISKDVKODU, TEVKIFATGIRISKODU, TEVKIFATCIKISKODU, GIRISIADEKDVKODU, "
                        "CIKISIADEKDVKODU, GIRISIADEKODU, CIKISIADEKODU, TEVKIFATGIRISIADEKDVKODU, "
                        "TEVKIFATCIKISIADEKDVKODU, TEVKIFATGIRISIADEKODU, TEVKIFATCIKISIADEKODU";
    const QString import = "GIRISKDVKODU, CIKISKDVKODU, GIRISKODU, CIKISKODU, GIRISTEVKIFATKDVKODU, "
                           "CIKISTEVKIFATKDVKODU, GIRISTEVKIFATKODU, CIKISTEVKIFATKODU, GIRISIADEKDVKODU, "
                           "CIKISIADEKDVKODU, GIRISIADEKODU, CIKISIADEKODU, GIRISIADETEVKIFATKDVKODU, "
                           "CIKISIADETEVKIFATKDVKODU, GIRISIADETEVKIFATKODU, CIKISIADETEVKIFATKODU";
    const QString unmatched = "SELECT KODU, BIRIMI, KDV, " + import + " FROM #DETAY WHERE COALESCE(STOKID, 0) < 1";
    // Three leading columns and the sixteen codes give 19, the length the rows below must also
    // have.
    QStringList columns { "KODU", "BIRIMI", "KDV" };
    columns << import.split(", ");
    QVariantList k1 { "K'1", "ADET", 18 };
    // The second item has a code of 60 characters and neither VAT rate nor tax codes, to exercise
    // cutting and missing values.
    QVariantList k2 { QString(60, 'Z'), "KG", QVariant() };
    for (int i = 0; i < 16; ++i) {
        k1 << QString("G%1").arg(i);
        k2 << QVariant();
    }
    QVariantList blank = k1;
    blank[0] = "  ";
    // Four rows for two usable codes: the first code appears twice and one line has only blanks as
    // its code.
    f.rec->answers[unmatched] = cannedRows(columns, { k1, blank, k1, k2 });

    f.dm->saveStok("#DETAY");
    const QStringList run = f.rec->executed();
    // One batch for the stored matches, then an item and its match for each of the two codes: 1 +
    // 2 * 2 = 5.
    ASSERT_EQ(run.size(), 5);
    // Old matches are deleted in the same batch that inserts the new ones, so a repeated import
    // replaces them and does not pile up rows for one code.
    EXPECT_EQ(run[0],
        wrapped("DELETE FROM TBLEFATURASTOK WHERE CINSI IN (SELECT KODU FROM #DETAY)\r\n"
                "INSERT INTO TBLEFATURASTOK(KARTNO, CINSI, "
            + map + ") SELECT STOKID, KODU, " + import
            + " FROM #DETAY WHERE COALESCE(STOKID, 0) <> 0 OR COALESCE(GIRISKDVKODU, '') <> '' OR "
              "COALESCE(CIKISKDVKODU, '') <> '' OR COALESCE(GIRISKODU, '') <> '' OR COALESCE(CIKISKODU, '') <> '' OR "
              "COALESCE(GIRISTEVKIFATKDVKODU, '') <> '' OR COALESCE(CIKISTEVKIFATKDVKODU, '') <> '' OR "
              "COALESCE(GIRISTEVKIFATKODU, '') <> '' OR COALESCE(CIKISTEVKIFATKODU, '') <> ''"));
    // The item of the first code, then its match with the line's tax codes; the second line of that
    // code and the line without a code make nothing.
    EXPECT_TRUE(run[1].contains("SELECT CONVERT(NVARCHAR(100), 'K''1'), 'K''1', '', '', '', '', '', 18, 0, @BK"));
    EXPECT_TRUE(run[1].contains("@BK, @SK, GETDATE(), '', 'ADET', 1, 0, 0, 0, 0, "));
    // The match finds its item as the highest KARTNO, so it has to run straight after the insert
    // of that item; grouping all items before all matches would tie both codes to the last one.
    EXPECT_EQ(run[2],
        wrapped("INSERT INTO TBLEFATURASTOK(KARTNO, CINSI, " + map
            + ") SELECT (SELECT MAX(KARTNO) FROM TBLSTOKLAR), 'K''1', 'G0', 'G1', 'G2', 'G3', 'G4', 'G5', 'G6', 'G7', "
              "'G8', 'G9', 'G10', 'G11', 'G12', 'G13', 'G14', 'G15'"));
    EXPECT_TRUE(run[3].contains(", 0, 0, @BK, @SK,")); // no VAT rate given: 0
    // The code of 60 characters is stored with 50, and missing tax codes are written as NULL, not
    // as empty text.
    EXPECT_EQ(run[4],
        wrapped("INSERT INTO TBLEFATURASTOK(KARTNO, CINSI, " + map + ") SELECT (SELECT MAX(KARTNO) FROM TBLSTOKLAR), '"
            + QString(50, 'Z')
            + "', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"));

    // A failing store of the matches stops before any item is made.
    f.rec->log.clear();
    f.rec->failExec = "DELETE FROM TBLEFATURASTOK";
    EXPECT_THROW(f.dm->saveStok("#DETAY"), vz::Error);
    // The failed batch is itself counted in the log, so a size of 1 means that nothing followed
    // it.
    EXPECT_EQ(f.rec->executed().size(), 1);
}

TEST(VeskoraEFatura, DuplicateTestLooksInTheHeaderTableOfTheModule)
{
    VeskoraFixture f;
    // Pins which header table belongs to each module number; a wrong pair would look for the
    // duplicate among documents of another kind.
    const std::pair<int, const char*> modules[]
        = { { 9, "TBLCARIGIRIS" }, { 12, "TBLSATFATBASLIK" }, { 13, "TBLALFATBASLIK" }, { 14, "TBLSATFATIADEBASLIK" },
              { 15, "TBLALFATIADEBASLIK" }, { 18, "TBLDEPOHAREKETBASLIK" }, { 43, "TBLALSIPBASLIK" },
              { 44, "TBLVERSIPBASLIK" }, { 72, "TBLSATIRSBASLIK" }, { 73, "TBLALIRSBASLIK" } };
    for (const auto& [modul, table] : modules) {
        const QString sql = QString("SET DATEFORMAT DMY SELECT COUNT(*) FROM %1 WHERE COALESCE(DELETED, 0) = 0 AND "
                                    "CARIID = 7 AND BELGENO = 'ABC''2026'")
                                .arg(table);
        // Without a canned answer the count reads as 0 and the document is new; once the same text
        // answers 1, it exists. Each module is thus seen with both results.
        EXPECT_FALSE(f.dm->EFaturaExists(modul, 7, "ABC'2026")) << modul;
        f.rec->answers[sql] = cannedRows({ "N" }, { { 1 } });
        EXPECT_TRUE(f.dm->EFaturaExists(modul, 7, "ABC'2026")) << modul;
        EXPECT_EQ(f.rec->statements().last(), sql);
    }
    f.rec->log.clear();
    // Module 16 has no header table here, and the call throws before it reads anything.
    EXPECT_THROW(f.dm->EFaturaExists(16, 7, "A1"), vz::Error);
    EXPECT_TRUE(f.rec->log.isEmpty());
}

TEST(VeskoraEFatura, ImportedDocumentIsPostedThenLoggedUnderItsModule)
{
    vz::stream::FaturaStream doc;
    doc.Baslik.CARIID = 7;
    doc.Baslik.BELGENO = "GIB2026000000001";
    doc.Baslik.PERSONELID = 5;
    vz::stream::TFaturaHareket line;
    line.STOKID = 100;
    line.BIRIMID = 200;
    line.MIKTARI = 1;
    line.FIYATI = 10;
    doc.Hareketler << line;
    // The document is written by the module's own stream writer, so the import reads the same
    // layout back.
    const QByteArray whole = vz::stream::writeFaturaStream(doc);

    const struct
    {
        vz::TFaturaTip tip;
        int modul;
        const char* table;
    } kinds[] = { { vz::ftAlis, 13, "TBLALFATBASLIK" }, { vz::ftSatis, 12, "TBLSATFATBASLIK" },
        { vz::ftAlisIade, 15, "TBLALFATIADEBASLIK" }, { vz::ftSatisIade, 14, "TBLSATFATIADEBASLIK" },
        { vz::ftAlisIrsaliye, 73, "TBLALIRSBASLIK" }, { vz::ftSatisIrsaliye, 72, "TBLSATIRSBASLIK" } };
    for (const auto& k : kinds) {
        // Every kind gets its own fixture, so the log and the canned keys of one cannot satisfy
        // the checks of the next.
        VeskoraFixture f;
        f.dm->FCheckBelge = false;
        // The highest KARTNO is answered with 57, and that value must turn up as the document key
        // in the log entry.
        f.rec->answers[QString("SELECT COALESCE(MAX(KARTNO), 0) FROM %1").arg(k.table)]
            = cannedRows({ "K" }, { { 57 } });
        // A new buffer per kind is needed because reading moves its position; the second import
        // would otherwise start at the end.
        QBuffer s;
        s.setData(whole);
        s.open(QIODevice::ReadOnly);
        f.dm->ReadEFatura(k.tip, s, "1b2c'3d");
        const QStringList run = f.rec->executed();
        ASSERT_GE(run.size(), 2) << k.table;
        EXPECT_TRUE(run[run.size() - 3].contains(QString("INSERT INTO %1(").arg(k.table))) << k.table;
        // The log entry comes last, after the document has been stored, since it needs the
        // document's key. The identifier is quoted like any other text.
        EXPECT_EQ(run.last(),
            wrapped(
                QString("INSERT INTO TBLEFATURALOG(MODULID, KARTNO, ETTN, TARIH) VALUES(%1,57,'1b2c''3d',GETDATE())")
                    .arg(k.modul)))
            << k.table;
    }

    // A stream without a whole line posts nothing and logs nothing.
    VeskoraFixture f;
    QBuffer s;
    // One byte short, so the single line record at the end is incomplete.
    s.setData(whole.left(whole.size() - 1));
    s.open(QIODevice::ReadOnly);
    f.dm->ReadEFatura(vz::ftSatis, s, "E1");
    EXPECT_TRUE(f.rec->executed().isEmpty());
}

// ---- Sending side --------------------------------------------------------------------------------------------

TEST(VeskoraEFatura, OneDocumentOpensItsFiveQueries)
{
    TempFolder folder;
    folder.write("VESKORA.DAT", QByteArray());
    // The recorder is shared by the module and its port, so both write to the same log.
    auto rec = std::make_shared<SqlRecorder>();
    std::unique_ptr<OpeningVeskora> dm(vz::TvzUniversalDataMod::Create<OpeningVeskora>(nullptr, folder.path()));
    dm->setRecorder(rec);
    dm->setSqlPort(std::make_unique<RecordingPort>(rec));
    db::Connection lite({ "DriverID=SQLite", "Database=" + folder.file("lite.db") });
    lite.Open();
    // Has to be set before createEFAtSQLS runs, because RunStatement moves each opened query to
    // this connection.
    dm->lite = &lite;

    // Amounts are converted by @K and the rate column is then a fixed 1, so nothing is converted
    // twice. With a total of 120, VAT 20, discounts of 10 and @K = 1 the columns are TUTAR 110,
    // ISKONTO 10, MATRAH 100 and HARTUT 120.
    const QString baslik
        = "Declare @K Float\r\n"
          "Set @K = COALESCE((SELECT CASE WHEN COALESCE(KUR, 0) <= 0 THEN 1 ELSE KUR END FROM TBLSATFATBASLIK WHERE "
          "KARTNO = 15), 1)\r\n"
          "SELECT 'SATIS' AS FATURATIPI, CARIID, KARTNO, BELGENO, TARIH, CONVERT(VARCHAR(8), KAYITTARIHI, 8) AS SAAT, "
          "'TRY' AS PARABIRIMI, OZELKOD1 AS KOD1, OZELKOD2 AS KOD2, OZELKOD3 AS KOD3, OZELKOD4 AS KOD4, OZELKOD5 AS "
          "KOD5, 1 AS KUR, ROUND(KDV * @K, 2) AS KDV, ROUND((TUTARI + ALTISKONTO1 + ALTISKONTO2 + SATIRISKONTOSU - "
          "KDV) * @K, 2) AS TUTAR, ROUND((TUTARI - KDV) * @K, 2) AS MATRAH, ROUND(TUTARI * @K, 2) AS HARTUT, "
          "ROUND((ALTISKONTO1 + ALTISKONTO2 + SATIRISKONTOSU) * @K, 2) AS ISKONTO FROM TBLSATFATBASLIK WHERE KARTNO = "
          "15";
    // The header returns customer 42, the value the customer query at the end has to pick up.
    dm->canned[baslik] = "SELECT 42 AS CARIID";
    // The line's own discount comes off before the conversion by H.KUR, and the two header rates
    // are applied last, one on the result of the other.
    const QString net = "dbo.ISKONTODUS(dbo.ISKONTODUS(ROUND(((MIKTARI * FIYATI) - ISKONTOTOPLAMI) * H.KUR, 2), "
                        "BB.ALTISKONTO1Y), BB.ALTISKONTO2Y)";
    // The discount is the converted gross minus the net above, so it includes the line's share of
    // the header discounts. The CASE returns 0 when there is no discount or the gross rounds to 0,
    // which also keeps the division from meeting a zero.
    const QString detay
        = "SELECT S.CINSI, S.STOKKODU, EFB.EFATURABIRIMADI AS BIRIMADI, H.MIKTARI, ROUND(MIKTARI * FIYATI * H.KUR, 2) "
          "- "
        + net
        + " AS ISKONTOTOPLAMI, CASE WHEN BB.ALTISKONTO1Y + BB.ALTISKONTO2Y + ISKONTOTOPLAMI = 0 OR ROUND(MIKTARI * "
          "FIYATI, 4) = 0 THEN 0 ELSE ROUND(100 * (ROUND(MIKTARI * FIYATI, 4) - "
          "dbo.ISKONTODUS(dbo.ISKONTODUS(ROUND((MIKTARI * FIYATI) - ISKONTOTOPLAMI, 4), BB.ALTISKONTO1Y), "
          "BB.ALTISKONTO2Y)) / ROUND(MIKTARI * FIYATI, 4), 2) END AS ISKONTOORANI, ROUND((MIKTARI * FIYATI) * H.KUR, "
          "2) AS TUTARI, "
        + net
        + " AS NETTUTAR, ROUND(H.KDV, 2) AS KDV, ROUND(KDVTUTARI * H.KUR, 2) AS KDVTUTARI, ROUND(FIYATI * H.KUR, 2) "
          "AS FIYATI, COALESCE(ROUND(H.OTVTUTARI * H.KUR, 2), 0) AS OTVTUTARI FROM TBLSATFATHAREKET H LEFT JOIN "
          "TBLSATFATBASLIK BB ON BB.KARTNO = H.FATURAID LEFT JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID LEFT JOIN "
          "TBLSTOKLAR S ON S.KARTNO = H.STOKID LEFT JOIN TBLEFATURABIRIM EFB ON EFB.BIRIMADI = B.BIRIMADI WHERE "
          "H.FATURAID = 15 AND COALESCE(H.STOKID, 0) > 0";
    // One row per VAT rate, with base and tax each converted by the rate of its line before they
    // are summed.
    const QString kdv = "SELECT KDV, COALESCE(SUM((MIKTARI * FIYATI - ISKONTOTOPLAMI) * KUR), 0) AS MATRAH, "
                        "SUM(KDVTUTARI * KUR) AS KDVTUTARI FROM TBLSATFATHAREKET WHERE FATURAID = 15 GROUP BY KDV";
    // The surname is what follows the last blank: for 'AB CDE' the reversed text has its first
    // blank at position 4, so RIGHT takes 3 characters, 'CDE'. A single word gives an empty
    // surname.
    const QString cari = "SELECT FIRMAKODU, FIRMAUNVANI, VERGIDAIRESI, VERGINO, ADRES, '' AS BINANO, SEHIR, ILCE, "
                         "POSTAKODU, TELEFON1, FAKS, EMAIL, URL AS WEB, COALESCE(EFATURACARI, 0) AS EFATURACARI, "
                         "YETKILI, CASE WHEN CHARINDEX(' ', LTRIM(RTRIM(COALESCE(YETKILI, '')))) > 0 THEN "
                         "RIGHT(LTRIM(RTRIM(YETKILI)), CHARINDEX(' ', REVERSE(LTRIM(RTRIM(YETKILI)))) - 1) ELSE '' END "
                         "AS SOYADI FROM TBLCARI WHERE KARTNO = ";

    // The caller owns these queries and hands them in unopened, without connection or text.
    db::Query satici, cariQ, baslikQ, detayQ, kdvQ;
    dm->createEFAtSQLS("SATIS", 15, satici, cariQ, baslikQ, detayQ, kdvQ);
    // The customer query is the second argument but opens last, because it needs the CARIID of the
    // header row.
    EXPECT_EQ(dm->opened, QStringList({ "SELECT TOP 1 * from TBLEFATURAGONDERICI", baslik, detay, kdv, cari + "42" }));
    for (db::Query* q : { &satici, &cariQ, &baslikQ, &detayQ, &kdvQ })
        EXPECT_TRUE(q->Active());

    // A return reads the purchase-return tables; a missing document asks for no customer.
    dm->opened.clear();
    // No canned header exists for 16, so the header query opens without a row and the customer is
    // asked for with key 0. The key is passed as text this time.
    dm->createEFAtSQLS("IADE", QString("16"), satici, cariQ, baslikQ, detayQ, kdvQ);
    ASSERT_EQ(dm->opened.size(), 5);
    EXPECT_TRUE(
        dm->opened[1].startsWith("Declare @K Float\r\nSet @K = COALESCE((SELECT CASE WHEN COALESCE(KUR, 0) <= 0 "
                                 "THEN 1 ELSE KUR END FROM TBLALFATIADEBASLIK WHERE KARTNO = 16), 1)\r\nSELECT "
                                 "'IADE' AS FATURATIPI,"));
    EXPECT_TRUE(dm->opened[2].contains("FROM TBLALFATIADEHAREKET H LEFT JOIN TBLALFATIADEBASLIK BB ON"));
    EXPECT_TRUE(dm->opened[3].endsWith("FROM TBLALFATIADEHAREKET WHERE FATURAID = 16 GROUP BY KDV"));
    EXPECT_EQ(dm->opened[4], cari + "0");

    dm->opened.clear();
    // A key that is not a number is refused before the first of the five queries opens.
    EXPECT_THROW(dm->createEFAtSQLS("SATIS", QString("15 OR 1=1"), satici, cariQ, baslikQ, detayQ, kdvQ), vz::Error);
    EXPECT_TRUE(dm->opened.isEmpty());
}

TEST(VeskoraEFatura, SentDocumentIsLoggedWithItsIdentifiers)
{
    VeskoraFixture f;
    // The document key is taken from the current row of the dataset, so the caller has to position
    // it before each call, as Next() does for the second one.
    LiteData sent("SELECT 15 AS KARTNO UNION ALL SELECT 16");
    f.dm->saveEFaturaOID("SATIS", "9f8e-'1", "o'id", sent.query);
    sent.query.Next();
    f.dm->saveEFaturaOID("IADE", "g2", "", sent.query);
    // The kind decides the module number, 12 for SATIS and 14 for IADE, and a missing OID is
    // stored as empty text.
    EXPECT_EQ(f.rec->executed(),
        QStringList({ wrapped("INSERT INTO TBLEFATURALOG(MODULID, KARTNO, ETTN, TARIH, OID) "
                              "VALUES(12,15,'9f8e-''1',GETDATE(),'o''id')"),
            wrapped("INSERT INTO TBLEFATURALOG(MODULID, KARTNO, ETTN, TARIH, OID) VALUES(14,16,'g2',GETDATE(),'')") }));
}

// ---- Renumbering ---------------------------------------------------------------------------------------------

namespace {

// Takes its argument by value because `replace` changes the string in place.
QString sqlQuoted(QString text)
{
    return "'" + text.replace("'", "''") + "'";
}

// The running number starts at `from`, the character after the prefix; at most 18 digits are read.
QString highestSQL(const QString& prefix, int from)
{
    // Only numbers made of the prefix and nothing but digits count. For prefix EF the start is 3
    // and the length may be 3 to 20: EF00000999 gives 999, while EF12A is ignored. Eighteen digits
    // always fit a BIGINT, so the cast cannot overflow.
    return QString("SELECT COALESCE(MAX(CASE WHEN LEN(BELGENO) BETWEEN %1 AND %2 AND SUBSTRING(BELGENO, %1, 18) NOT "
                   "LIKE '%[^0-9]%' THEN CAST(SUBSTRING(BELGENO, %1, 18) AS BIGINT) END), 0) FROM TBLSATFATBASLIK "
                   "WHERE LEFT(BELGENO, %3) = %4")
        .arg(from)
        .arg(from + 17)
        .arg(from - 1)
        .arg(sqlQuoted(prefix));
}

// Documents already carrying one of the two prefixes are left out, so a second run over the same
// period does not number them again. Date and then KARTNO fix the order in which numbers are
// handed out.
QString documentsSQL(const QString& ef, const QString& ea)
{
    return QString("SET DATEFORMAT DMY\r\nSELECT B.KARTNO, B.BELGENO, B.OZELKOD4 AS EFATNO, C.EFATURACARI FROM "
                   "TBLSATFATBASLIK B LEFT JOIN TBLCARI C ON C.KARTNO = B.CARIID WHERE COALESCE(B.DELETED, 0) = 0 AND "
                   "COALESCE(C.FIRMAUNVANI, '') <> '' AND LEFT(COALESCE(B.BELGENO, ''), %1) <> %2 AND "
                   "LEFT(COALESCE(B.BELGENO, ''), %3) <> %4 AND B.TARIH BETWEEN '01.12.2026' AND '31.12.2026' "
                   "ORDER BY B.TARIH, B.KARTNO")
        .arg(ef.size())
        .arg(sqlQuoted(ef))
        .arg(ea.size())
        .arg(sqlQuoted(ea));
}

QString renumber(const QString& belgeNo, int kartNo)
{
    return wrapped(
        QString("UPDATE TBLSATFATBASLIK SET BELGENO = %1 WHERE KARTNO = %2").arg(sqlQuoted(belgeNo)).arg(kartNo));
}

// The kinds alternate between 1, 0 and 1, so the two counters have to advance independently of
// each other.
const vz::TSqlRows kThreeDocuments = cannedRows({ "KARTNO", "BELGENO", "EFATNO", "EFATURACARI" },
    { { 5, "B0000012", "", 1 }, { 6, "B0000013", "", 0 }, { 7, "B0000014", "", 1 } });

} // namespace

TEST(VeskoraEFatura, RenumberingGoesOnBehindThePrefixWhateverItsLength)
{
    // The running number is read from the character after the prefix: 999 goes on to 1000 under a
    // prefix of any length, never back to 1 and never to a number already given.
    const struct
    {
        const char* ef;
        const char* ea;
        int from;
    } cases[]
        = { { "EF", "EA", 3 }, { "EFA", "EAR", 4 }, { "EFA2026A", "EAR2026A", 9 }, { "ABCDEFGHIJ", "ZYXWVUTSRQ", 11 } };
    for (const auto& c : cases) {
        VeskoraFixture f;
        const QString ef = c.ef, ea = c.ea;
        // `from` is the prefix length plus one; were it wrong, the text would not match, the
        // highest number would read as 0 and the series would start again at 1.
        f.rec->answers[highestSQL(ef, c.from)] = cannedRows({ "N" }, { { 999 } });
        f.rec->answers[highestSQL(ea, c.from)] = cannedRows({ "N" }, { { 1999 } });
        f.rec->answers[documentsSQL(ef, ea)] = kThreeDocuments;
        // The start at 9:00 must not cut off documents of that morning: the expected text names
        // the day alone.
        f.dm->reNumberFatura(QDateTime(QDate(2026, 12, 1), QTime(9, 0)), kT2, ef, ea);
        // The running number is padded to eight digits. The third document continues the first
        // series at 1001, untouched by the number given to the second document in between.
        EXPECT_EQ(f.rec->executed(),
            QStringList({ renumber(ef + "00001000", 5), renumber(ea + "00002000", 6), renumber(ef + "00001001", 7) }))
            << c.ef;
    }
}

TEST(VeskoraEFatura, RenumberingStartsAtOneAndOnePrefixIsOneSeries)
{
    VeskoraFixture f;
    // The highest numbers have no canned answer here and read as 0, so both series begin at 1.
    f.rec->answers[documentsSQL("E'F", "EA")] = kThreeDocuments;
    f.dm->reNumberFatura(kT1, kT2, "E'F", "EA");
    // Positions follow the prefix as given, not its quoted form: E'F has three characters, so its
    // number starts at 4. Both maxima are read before the documents.
    EXPECT_EQ(
        f.rec->statements(), QStringList({ highestSQL("E'F", 4), highestSQL("EA", 3), documentsSQL("E'F", "EA") }));
    EXPECT_EQ(f.rec->executed(),
        QStringList({ renumber("E'F00000001", 5), renumber("EA00000001", 6), renumber("E'F00000002", 7) }));

    // The same prefix for both kinds: one counter, so no number is given twice.
    f.rec->log.clear();
    // The highest number given is 41, so the three documents get 42, 43 and 44 in list order,
    // whatever their kind. Two separate counters would both have handed out 42.
    f.rec->answers[highestSQL("GIB", 4)] = cannedRows({ "N" }, { { 41 } });
    f.rec->answers[documentsSQL("GIB", "GIB")] = kThreeDocuments;
    f.dm->reNumberFatura(kT1, kT2, "GIB", "GIB");
    EXPECT_EQ(f.rec->executed(),
        QStringList({ renumber("GIB00000042", 5), renumber("GIB00000043", 6), renumber("GIB00000044", 7) }));
}

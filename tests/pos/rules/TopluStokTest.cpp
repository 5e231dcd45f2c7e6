// Bulk stock entry without its window: numbering codes, barcodes with check digits, scale numbers, pasted
// blocks, saving on the small edition's real database and the batch sent to SQL Server.
#include "pos/rules/TopluStok.h"

#include "backoffice/VeskoraTestSupport.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/UniversalDataMod.h"
#include "support/lindova/LindovaTestSupport.h"

#include <gtest/gtest.h>

using namespace vz;

// Only a code that is the prefix followed by nothing but digits counts, and the result is the
// highest such number plus one. In the third case STOK12 alone qualifies: STOK has no digits,
// XSTOK99 starts differently, and the space and the minus sign spoil the other two, so 13 follows.
TEST(TopluStokCodes, NextNumberBehindThePrefix)
{
    struct Case
    {
        QStringList codes;
        const char* prefix;
        qint64 next;
    } cases[] = {
        { {}, "STOK", 1 },
        { { "STOKA1", "STOK000007" }, "STOK", 8 },
        { { "STOK", "STOK12", "XSTOK99", "STOK1 2", "STOK-5" }, "STOK", 13 },
        { { "STOK1234567890123456789" }, "STOK", 1 }, // too long to be a number
        { { "AB9", "9" }, "", 10 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextNumberAfterPrefix(c.codes, c.prefix), c.next) << c.codes.join(',').toStdString();
}

// The body is the prefix, zeros and the number, twelve digits long for EAN-13 and seven for EAN-8,
// then the check digit. Prefix 9 with number 42 gives 900000000042; weighted 1 and 3 in turn from
// the left that is 9 + 4 + 6 = 19, and 1 completes it to 20, hence 9000000000421.
TEST(TopluStokCodes, EanBodiesAndCheckDigits)
{
    struct Case
    {
        const char* prefix;
        qint64 number;
        bool ean13;
        const char* barcode;
    } cases[] = {
        { "9", 1, true, "9000000000018" },
        { "9", 42, true, "9000000000421" },
        { "9", 1, false, "90000010" },
        { "12345678901", 7, true, "1234567890173" }, // no room for zeros
        { "869", 5, true, "8690000000050" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeEanBarcode(c.prefix, c.number, c.ean13), QString(c.barcode)) << c.prefix << " " << c.number;
    // This helper takes the bare twelve digits. The odd places add up to 20 and the even ones to
    // 23, so 20 + 3 * 23 = 89 and the check digit is 1.
    EXPECT_EQ(AddEAN13CheckDigit("400638133393"), "4006381333931");

    // The two helpers work as a pair: the first picks the highest all-digit barcode of the given
    // length and prefix, the second cuts off prefix and check digit and adds one. From
    // 9000000000417 the middle part is 41, so 42 is next. The other three fall out for letters,
    // for the prefix and for being fourteen digits long. With no match numbering starts at 1.
    struct Highest
    {
        QStringList barcodes;
        int length;
        const char* prefix;
        qint64 next;
    } highest[] = {
        { {}, 13, "9", 1 },
        { { "9000000000417", "9ZZZZZZZZZZZZ", "8999999999999", "90000000004171" }, 13, "9", 42 },
        { { "90000417", "9000041A" }, 8, "9", 42 },
    };
    for (const Highest& h : highest)
        EXPECT_EQ(NextBarcodeNumber(HighestDigitBarcode(h.barcodes, h.length, h.prefix), h.length, h.prefix), h.next)
            << h.barcodes.join(',').toStdString();
    // Scale numbers: five digits, no check digit.
    EXPECT_EQ(HighestDigitBarcode({ "00041", "ABCDE", "123456", "0004", "00039" }, 5, QString()), "00041");
}

// Tab and semicolon both separate cells, and CRLF and LF both end a line. A line break at the very
// end opens no further line, but a blank line in the middle is kept as one empty cell, so later
// lines keep their position.
TEST(TopluStokCodes, PastedLines)
{
    struct Case
    {
        const char* text;
        QList<QStringList> lines;
    } cases[] = {
        { "a\tb;c\r\nd\r\n", { { "a", "b", "c" }, { "d" } } },
        { "x;;y", { { "x", "", "y" } } },
        { "p\n\nq", { { "p" }, { "" }, { "q" } } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteLines(c.text), c.lines) << c.text;
}

namespace {

// Every test starts from the same two stocks. The second constructor argument selects the Firebird
// path; the SQL Server test passes false instead.
class TopluStokFirebird : public ::testing::Test
{
protected:
    TopluStokFirebird()
        : rows(*shop.dm, true)
    {
        // Stock 7 sets the starting points for numbering: its code counts as 7 and its unit's
        // barcode as 41. Stock 8 has letters in both places and must influence neither.
        shop.exec("INSERT INTO TBLSTOKLAR (KARTNO, STOKKODU, CINSI, DELETED, KDV, ANABIRIM) VALUES (7, 'STOK000007', "
                  "'Çay', 0, 1, 70)");
        shop.exec("INSERT INTO TBLSTOKLAR (KARTNO, STOKKODU, CINSI, DELETED, KDV) VALUES (8, 'STOKA1', 'Şeker', 0, 1)");
        shop.exec("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) VALUES (70, 7, "
                  "'9000000000417', 'ADET', 1, 55)");
        shop.exec("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) VALUES (80, 8, "
                  "'9ABCDEFGHIJK9', 'KĞ', 1, 30)");
        // New rows take this as their GRUPKODU.
        rows.AnaGrup = QStringLiteral("TERVO");
    }

    int count(const QString& sql) const { return shop.value(sql).toInt(); }

    // Must stay declared before rows, which is constructed from shop.dm and destroyed first.
    LindovaFixture shop;
    TTopluStok rows;
};

} // namespace

// Nothing is saved here, so the second row can only get STOK000009 if AppendRow also looks at the
// codes already in the grid.
TEST_F(TopluStokFirebird, NewRowsAreNumberedAfterStockAndGrid)
{
    rows.AppendRow();
    rows.AppendRow();
    EXPECT_EQ(rows.Rows[0].value("STOKKODU").toString(), "STOK000008");
    EXPECT_EQ(rows.Rows[1].value("STOKKODU").toString(), "STOK000009");
    EXPECT_EQ(rows.Rows[1].value("BIRIMADI").toString(), "ADET");
    EXPECT_EQ(rows.Rows[1].value("GRUPKODU").toString(), "TERVO");
    EXPECT_EQ(rows.Rows[1].value("SATISFIYATI1").toDouble(), 1.0);

    // Barcodes: digits only count; a row with its own barcode keeps it but uses a number.
    rows.Ean13 = true;
    rows.Rows[0].insert("BARKOD", "12345");
    rows.AppendRow();
    // The highest barcode in the database counts as 41. Row 0 keeps 12345 but uses up 42, which
    // leaves 43 and 44 for the rows after it.
    rows.GenerateBarcodes();
    EXPECT_EQ(rows.Rows[0].value("BARKOD").toString(), "12345");
    EXPECT_EQ(rows.Rows[1].value("BARKOD").toString(), MakeEanBarcode("9", 43, true));
    EXPECT_EQ(rows.Rows[2].value("BARKOD").toString(), MakeEanBarcode("9", 44, true));

    shop.exec("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI) VALUES (81, 8, '00041', 'ADET')");
    // Unlike GenerateBarcodes this replaces a barcode already in the row: 12345 becomes 00042. The
    // start comes from 00041 in the database, and 12345 in the grid does not raise it, or row 0
    // would get 12346.
    rows.GenerateScaleBarcodes();
    EXPECT_EQ(rows.Rows[0].value("BARKOD").toString(), "00042");
    EXPECT_EQ(rows.Rows[2].value("BARKOD").toString(), "00044");
}

// A refused line yields a message and no row, while the lines around it are still taken. The line
// numbers in the messages count from 0.
TEST_F(TopluStokFirebird, PasteTakesLinesReportsTheOnesItCannot)
{
    // Cells are matched to these fields by position. In the second pasted line the sixth cell,
    // fazla, has no column left and is dropped without a message.
    const QStringList columns { "STOKKODU", "CINSI", "GRUPKODU", "BARKOD", "SATISFIYATI1" };
    const QString longName(101, QLatin1Char('x'));
    const QStringList messages = rows.Paste(QStringLiteral(";") + longName + "\r\n"
            + ";Ayşe'nin Reçeli\t\t8690000000054\t12,50\tfazla\r\n" + "STOK000007;;;;\r\n" + ";Un;;;yirmi\r\n",
        columns);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("0. Satırda Hata\r\nCinsi en fazla 100 karakter")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].startsWith("3. Satırda Hata\r\n")) << messages[1].toStdString();
    ASSERT_EQ(rows.Rows.size(), 2);
    EXPECT_EQ(rows.Rows[0].value("CINSI").toString(), QStringLiteral("Ayşe'nin Reçeli"));
    EXPECT_EQ(rows.Rows[0].value("GRUPKODU").toString(), "") << "a blank group is taken";
    EXPECT_EQ(rows.Rows[0].value("SATISFIYATI1").toDouble(), 12.5);
    // A pasted code of an existing stock is filled from it.
    EXPECT_EQ(rows.Rows[1].value("CINSI").toString(), QStringLiteral("Çay"));
    // The empty cells after the code do not wipe what the existing stock filled in.
    EXPECT_EQ(rows.Rows[1].value("BARKOD").toString(), "9000000000417");
    EXPECT_EQ(rows.Rows[1].value("SATISFIYATI1").toDouble(), 55.0);
}

TEST_F(TopluStokFirebird, SavesNewAndChangedStockWithBoundTexts)
{
    // The VAT rate and the VAT-included flag belong to the whole entry, not to a row, and are
    // written to each stock at saving.
    rows.Kdv = "20";
    rows.KdvDahil = true;
    int r = rows.AppendRow();
    // The apostrophe would end a literal if the name were pasted into the SQL text; it must come
    // back unchanged.
    rows.SetValue(r, "CINSI", QStringLiteral("Ayşe'nin Reçeli"));
    rows.SetValue(r, "BARKOD", "8690000000054");
    rows.SetValue(r, "SATISFIYATI2", "3,75");
    r = rows.AppendRow();
    // The code goes in first because setting it loads the stock's fields; the two calls after it
    // are then the edits to be saved. It also replaces the number AppendRow had given.
    rows.SetValue(r, "STOKKODU", "STOK000007"); // filled from the stock, then changed
    rows.SetValue(r, "CINSI", QStringLiteral("Çay 1 kg"));
    rows.SetValue(r, "SATISFIYATI1", "60");
    const int before = count("SELECT COUNT(*) FROM TBLSTOKLAR");
    rows.SaveRows();

    // Two rows are saved but only one stock is added, since STOK000007 is recognised by its code
    // and updated.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLSTOKLAR"), before + 1);
    EXPECT_EQ(shop.value("SELECT CINSI FROM TBLSTOKLAR WHERE STOKKODU = 'STOK000008'").toString(),
        QStringLiteral("Ayşe'nin Reçeli"));
    EXPECT_EQ(count("SELECT KDV FROM TBLSTOKLAR WHERE STOKKODU = 'STOK000008'"), 20);
    EXPECT_EQ(count("SELECT KDVDAHIL FROM TBLSTOKLAR WHERE STOKKODU = 'STOK000008'"), 1);
    EXPECT_EQ(count("SELECT KARTNO FROM TBLSTOKLAR WHERE STOKKODU = 'STOK000008'"), 9);
    // The new stock must point to the unit row saved along with it, just as stock 7 points to unit
    // 70.
    EXPECT_EQ(count("SELECT S.ANABIRIM FROM TBLSTOKLAR S WHERE S.KARTNO = 9"),
        count("SELECT KARTNO FROM TBLBIRIMLEREX WHERE BARKOD = '8690000000054'"));
    EXPECT_DOUBLE_EQ(shop.value("SELECT SATISFIYATI2 FROM TBLBIRIMLEREX WHERE STOKID = 9").toDouble(), 3.75);
    EXPECT_EQ(shop.value("SELECT CINSI FROM TBLSTOKLAR WHERE KARTNO = 7").toString(), QStringLiteral("Çay 1 kg"));
    EXPECT_DOUBLE_EQ(shop.value("SELECT SATISFIYATI1 FROM TBLBIRIMLEREX WHERE KARTNO = 70").toDouble(), 60.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLBIRIMLEREX WHERE STOKID = 7"), 1) << "the unit is updated, not added";

    // Labels for the saved rows: one row per label of each row with a label count.
    rows.CreateWorkTables();
    rows.Rows[0].insert("ETIKETADET", 2);
    rows.Rows[1].insert("ETIKETADET", 1);
    // FillLabelTable writes 2 + 1 rows into the work table, so it has to run between
    // CreateWorkTables and DropWorkTables.
    EXPECT_EQ(rows.FillLabelTable(), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM STOKLAR WHERE BIRIMID = 70"), 1);
    rows.DropWorkTables();
}

TEST_F(TopluStokFirebird, RefusesWhatWouldBeLostOrDoubled)
{
    const int stocks = count("SELECT COUNT(*) FROM TBLSTOKLAR");
    // Expects SaveRows to throw with the given text and to leave the number of stocks unchanged.
    // It then empties the grid, so the next case finds its row at index 0 again.
    auto refused = [&](const char* what, const QString& expected) {
        try {
            rows.SaveRows();
            ADD_FAILURE() << what << ": saved";
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().contains(expected)) << what << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM TBLSTOKLAR"), stocks) << what;
        rows.Rows.clear();
    };

    rows.AppendRow();
    // Writing into the row directly goes around the checks of SetValue, so SaveRows has to refuse
    // the value by itself.
    rows.Rows[0].insert("BARKOD", "9000000000417"); // belongs to STOK000007
    refused("a new code with a taken barcode", QStringLiteral("9000000000417 barkodu başka bir stokta (STOK000007)"));

    rows.AppendRow();
    rows.Rows[0].insert("STOKKODU", "STOKA1");
    rows.Rows[0].insert("BARKOD", "9000000000417");
    refused("an existing code given another stock's barcode", QStringLiteral("başka bir stokta"));

    rows.AppendRow();
    rows.Kdv = "%18";
    refused("a VAT rate that is not a whole number", QStringLiteral("KDV %"));
    // The rate is shared by all rows; left at %18 it would make the later cases fail for the wrong
    // reason.
    rows.Kdv = "18";

    rows.AppendRow();
    rows.Rows[0].insert("CINSI", QString(101, QLatin1Char('y')));
    refused("a name longer than its column", QStringLiteral("Cinsi en fazla 100"));

    // Characters the WIN1254 database cannot hold, at save and in the editor.
    rows.AppendRow();
    rows.Rows[0].insert("KOD1", QStringLiteral("Kampanya 😀"));
    refused("an emoji in the special code", QStringLiteral("'😀' karakteri veritabanında saklanamaz"));

    rows.AppendRow();
    EXPECT_THROW(rows.SetValue(0, "BARKOD", QString(41, QLatin1Char('1'))), Error);
    EXPECT_EQ(rows.Rows[0].value("BARKOD").toString(), "") << "a refused value is not kept";
    // One unsupported character is enough to refuse the text. In the second string the euro sign
    // is part of WIN1254 and only the inequality sign is not.
    for (const QString& foreign : { QStringLiteral("Çay 😀"), QStringLiteral("Ürün €≠"), QStringLiteral("日本") }) {
        try {
            rows.SetValue(0, "CINSI", foreign);
            ADD_FAILURE() << "taken: " << foreign.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cinsi içindeki"))) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(rows.Rows[0].value("CINSI").toString(), "");
    rows.SetValue(0, "CINSI", QStringLiteral("Şekerli Çörek İğde ĞÜÖ €"));
    EXPECT_EQ(rows.Rows[0].value("CINSI").toString(), QStringLiteral("Şekerli Çörek İğde ĞÜÖ €"));

    // Two new rows with one barcode: the first is saved, the second refused.
    rows.Rows.clear();
    rows.AppendRow();
    rows.AppendRow();
    rows.Rows[0].insert("BARKOD", "8690000000054");
    rows.Rows[1].insert("BARKOD", "8690000000054");
    // Rows are saved one after the other, not all or nothing: the first stays in the database when
    // the second throws, hence stocks + 1 below.
    EXPECT_THROW(rows.SaveRows(), Error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLBIRIMLEREX WHERE BARKOD = '8690000000054'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLSTOKLAR"), stocks + 1);
}

TEST(TopluStokSqlServer, OneBatchPerRowWithQuotedValues)
{
    VeskoraFixture f;
    // The recorder answers this exact query text. STOKX has no number behind the prefix, so the
    // new row follows STOK000041.
    f.rec->answers.insert("SELECT STOKKODU FROM TBLSTOKLAR WHERE STOKKODU LIKE 'STOK%'",
        cannedRows({ "STOKKODU" }, { { "STOK000041" }, { "STOKX" } }));
    TTopluStok rows(*f.dm, false);
    rows.Kdv = "8";
    const int r = rows.AppendRow();
    EXPECT_EQ(rows.Rows[r].value("STOKKODU").toString(), "STOK000042");
    rows.Rows[r].insert("CINSI", QStringLiteral("O'Neil Çikolata"));
    rows.Rows[r].insert("BARKOD", "8690000000054");
    rows.Rows[r].insert("SATISFIYATI1", 12.5);
    rows.SaveRows();

    const QString batch = rows.SqlServerRowBatch(rows.Rows[r], 8, 0);
    // The batch is rebuilt with the same VAT rate and flag and must be the one statement executed
    // for the row, inside its wrapper.
    ASSERT_EQ(f.rec->executed(), QStringList({ WrapMSSQLBatch(batch) }));
    const QStringList lines = batch.split("\r\n");
    // Texts have their quotes doubled and numbers are written with a dot and four decimals,
    // whatever the display format.
    EXPECT_EQ(lines[1],
        QStringLiteral(
            "SELECT @STOKKODU = 'STOK000042', @CINSI = 'O''Neil Çikolata', @BIRIMADI = 'ADET', @BARKOD = "
            "'8690000000054', @GRUPKODU = '', @KOD1 = '', @CARPAN = 1.0000, @SATISFIYATI1 = 12.5000, "
            "@SATISFIYATI2 = 0.0000, @SATISFIYATI3 = 0.0000, @SATISFIYATI4 = 0.0000, @MINUMUMFIYAT = 0.0000, "
            "@ALISFIYATI1 = 0.0000, @MAXIMUMFIYAT = 0.0000, @KDV = 8, @KDVDAHIL = 0"));
    EXPECT_TRUE(lines[0].contains("@CINSI VARCHAR(100)")) << "the name is never cut to fit";
    EXPECT_TRUE(batch.contains("IF @K < 1 AND @BARKOD <> '' AND EXISTS(SELECT 1 FROM TBLBIRIMLEREX WHERE BARKOD = "
                               "@BARKOD)\r\n  RAISERROR("));
    // For an existing stock the check leaves out its own units, so saving it again with an
    // unchanged barcode passes; the check before it accepts no match in any stock.
    EXPECT_TRUE(batch.contains("AND STOKID <> @STOKNO)\r\n    RAISERROR("));
}

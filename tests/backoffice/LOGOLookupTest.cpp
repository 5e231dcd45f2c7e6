// The till's look-ups on the LOGO ERP: texts the till opens, and the single-value look-ups that run at once.
#include "LOGOTestSupport.h"

#include "data/Error.h"

#include <gtest/gtest.h>

namespace {

// Builds the price subquery the till's texts are compared with; kind goes to PTYPE and priority to
// PRIORITY. A price that includes VAT is brought to net: 118 at VAT 18 gives 118 / 1.18 = 100. An
// item with no VAT rate counts as 1 percent, and no price row gives 0, not NULL.
QString priceOf(int kind, int priority)
{
    return QStringLiteral("ISNULL((SELECT TOP 1 ROUND(CASE WHEN P.INCVAT = 1 THEN P.PRICE / ((100.0 + "
                          "ISNULL(Stok.VAT, 1)) / 100.0) ELSE P.PRICE END, 2) FROM LG_001_PRCLIST P WHERE P.CARDREF = "
                          "Stok.LOGICALREF AND P.UOMREF = Birim.LOGICALREF AND P.PTYPE = %1 AND P.PRIORITY = %2), 0)")
        .arg(kind)
        .arg(priority);
}

} // namespace

// Every text is structurally sound and names the firm's and the period's tables.
TEST(LOGOLookup, TextsAreSoundAndUseTheFirmTables)
{
    LOGOFixture f("[TERVOGENEL]\n");
    f.dm->FFiyatGrubu = 1;
    f.dm->FCarifilterField = 2;
    // The quote in this value would end a literal early if it were pasted in as it is, so the
    // structural check below also covers escaping.
    f.dm->FCariFilterFldValue = "A'B";
    f.dm->FFilterFldValue = "Gıda";
    const QStringList texts = { f.dm->SelectCariSQL("5, 7", false), f.dm->ReadCariSQL("3"), f.dm->ReadStokSQL("4"),
        f.dm->SelectPersonelSQL(), f.dm->SelectDepoSQL(), f.dm->SelectKasaSQL(), f.dm->SelectStokSQL(2),
        f.dm->SelectBankaSQL(), f.dm->FindCariSQL(7), f.dm->CreateStokListSQL(), f.dm->CreateStokAltGrupSQL("Süt"),
        f.dm->CreateStoklarSQL("Süt"), f.dm->FindTERVOStokSQL(3, 4, 2), f.dm->FiyatGorSQL(3, 4, 2),
        f.dm->selectBirimSQL(), f.dm->miniStokSQL(0, false), f.dm->miniStokSQL(0, true), f.dm->miniStokSQL(7, true),
        f.dm->tumBirimSQL(), f.dm->stokDataSQL(4), f.dm->faturaBaslikSQL(vz::ftSatis, 1, 1),
        f.dm->faturaDetaySQL(vz::ftSatis, 1, 1), f.dm->hesapPlaniSQL(), f.dm->ziyaretSQL(), f.dm->GPSDataSQL(),
        f.dm->LOGDataSQL(), f.dm->talepBaslikSQL(), f.dm->talepDetaySQL() };
    for (const QString& text : texts) {
        SCOPED_TRACE(qPrintable(text));
        EXPECT_EQ(checkInsertStatements(text), QStringList());
        // An empty firm or period number would leave two underscores side by side, as in
        // LG__ITEMS.
        EXPECT_FALSE(text.contains("__"));
        // Salesmen and depots sit in tables without a firm number in their names, so one of the
        // three names is enough.
        EXPECT_TRUE(text.contains("LG_001_") || text.contains("LG_SLSMAN") || text.contains("L_CAPIWHOUSE"));
    }
}

TEST(LOGOLookup, UsersOfEveryFirm)
{
    LOGOFixture f;
    // The text has no FIRMNR condition, and the branch name given to SubeUserNamesSQL leaves it
    // unchanged. SPECODE serves as both the login and the full name.
    const QString users = "SELECT LOGICALREF AS ID, SPECODE AS USERNAME, CYPHCODE AS PASS, SPECODE AS FULLNAME FROM "
                          "LG_SLSMAN";
    EXPECT_EQ(f.dm->UserNamesSQL(), users);
    EXPECT_EQ(f.dm->SubeUserNamesSQL("Merkez"), users);
}

TEST(LOGOLookup, CustomerListFilterAndKeys)
{
    struct Case
    {
        QString eid;
        bool tumCariler;
        int field;
        QString tail;
    };
    // Covers the optional conditions, alone and together. Field -1 adds no special-code condition,
    // 0 means SPECODE without a number and 3 means SPECODE3. FTumCariler drops the condition even
    // though a field and a value are set. Blanks around a key are kept, so " 9 " becomes NOT IN( 9
    // ).
    const Case cases[] = {
        { "5,7", false, -1, " AND C.LOGICALREF NOT IN(5,7)" },
        { "", false, 3, " AND ISNULL(C.SPECODE3, '') = 'A''B'" },
        { "", true, 3, "" },
        { " 9 ", false, 0, " AND C.LOGICALREF NOT IN( 9 ) AND ISNULL(C.SPECODE, '') = 'A''B'" },
    };
    for (const Case& c : cases) {
        LOGOFixture f;
        f.dm->FTumCariler = c.tumCariler;
        f.dm->FCarifilterField = c.field;
        f.dm->FCariFilterFldValue = "A'B";
        const QString sql = f.dm->SelectCariSQL(c.eid, true);
        EXPECT_TRUE(sql.endsWith("WHERE C.CARDTYPE <> 22 AND C.ACTIVE = 0 AND C.LOGICALREF > 1" + c.tail))
            << qPrintable(sql);
    }
    LOGOFixture f;
    // Keys go into the text without quotes, so they are checked before the text is built. The
    // bracket in this one would otherwise close NOT IN early and turn the rest into a condition of
    // its own.
    EXPECT_THROW(f.dm->SelectCariSQL("5) OR (1=1", false), vz::Error);
    EXPECT_THROW(f.dm->ReadCariSQL("5;DELETE"), vz::Error);
    EXPECT_THROW(f.dm->ReadStokSQL("x"), vz::Error);
    EXPECT_THROW(f.dm->FindCariSQL("7 OR 1=1"), vz::Error);
}

TEST(LOGOLookup, PriceGroupAndProductButtons)
{
    LOGOFixture f;
    f.dm->FFiyatGrubu = 3;
    f.dm->FFilterFld = 0;
    f.dm->FGrupFld = 1;
    f.dm->FAltGrupFld = 4;
    f.dm->FFilterFldValue = "Market";
    // Price groups count from 1 and priorities from 0, so group 3 reads priority 2, and group 1
    // further down reads priority 0.
    EXPECT_TRUE(f.dm->FindTERVOStokSQL(3, 4, 2).contains(priceOf(2, 2) + " AS FIYATI"));
    // The price check does not follow the price group: with group 3 set, both the sale price (kind
    // 2) and the purchase price (kind 1) come from priority 0.
    EXPECT_TRUE(f.dm->FiyatGorSQL(3, 4, 2).contains(priceOf(2, 0) + " AS FIYATI, " + priceOf(1, 0) + " AS ALISFIYATI"));
    f.dm->FFiyatGrubu = 1;
    EXPECT_TRUE(f.dm->FindTERVOStokSQL(3, 4, 2).contains(priceOf(2, 0) + " AS FIYATI"));
    // The keys are compared outside the derived table T because SQL does not let a WHERE use the
    // column aliases of its own SELECT.
    EXPECT_TRUE(f.dm->FindTERVOStokSQL(3, 4, 2).endsWith(") T WHERE BIRIMKARTNO = 3 AND STOKKARTNO = 4"));

    EXPECT_EQ(f.dm->CreateStokListSQL(),
        "Select DISTINCT(SPECODE2) AS GRUPADI FROM LG_001_ITEMS WHERE SPECODE = 'Market' ORDER BY SPECODE2");
    EXPECT_EQ(f.dm->CreateStokAltGrupSQL("Süt'lü"),
        "Select DISTINCT(SPECODE3) AS GRUPADI FROM LG_001_ITEMS WHERE "
        "SPECODE = 'Market' AND SPECODE2 = 'Süt''lü' ORDER BY SPECODE3");
    // An empty name leaves out the SPECODE3 condition but keeps the sort, so the products of the
    // whole filter value are listed.
    EXPECT_TRUE(f.dm->CreateStoklarSQL("").endsWith(") T WHERE SPECODE = 'Market' ORDER BY SPECODE3"));
    EXPECT_TRUE(
        f.dm->CreateStoklarSQL("Süt").endsWith(") T WHERE SPECODE = 'Market' AND SPECODE3 = 'Süt' ORDER BY SPECODE3"));
    // This text is empty, which is why it is absent from the list in the first test: it would fail
    // the table name check there.
    EXPECT_EQ(f.dm->hizliMenuSQL(), QString());
}

// A scale label is looked up by its item code and carries the weight; other barcodes are looked up whole.
TEST(LOGOLookup, BarcodeLookup)
{
    struct Case
    {
        QString barcode;
        QString looked; // empty: no query
        bool found;
        int answer, stokID;
        double miktar;
    };
    // In 2812345012507 the first seven digits are the item code, the next five, 01250, are grams
    // and give 1.25, and the last digit is not used. The second label finds no unit, yet its
    // weight is still set: 12345 grams give 12.345. The lone "2" is too short to hold a code and
    // gets no query.
    const Case cases[] = {
        { "2812345012507", "2812345", true, 31, 77, 1.25 },
        { "2712345123459", "2712345", false, -1, 5, 12.345 },
        { "8690000000001", "8690000000001", true, 31, 77, 9 },
        { "86'1", "86''1", false, -1, 5, 9 },
        { "2", "", false, -1, 5, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.barcode));
        LOGOFixture f;
        const QString sql = "SELECT Birim.LOGICALREF AS BIRIMKARTNO, Barkod.ITEMREF AS ITEMREF FROM LG_001_UNITSETL "
                            "Birim INNER JOIN LG_001_UNITBARCODE Barkod ON Barkod.UNITLINEREF = Birim.LOGICALREF WHERE "
                            "Barkod.BARCODE = '"
            + c.looked + "'";
        if (c.found)
            f.rec->answers[sql] = cannedRows({ "BIRIMKARTNO", "ITEMREF" }, { { 31, 77 } });
        // Start values that no canned row contains, so a row that fails to set them, or a miss
        // that overwrites them, shows up.
        int stokID = 5;
        double miktar = 9;
        EXPECT_EQ(f.dm->FindBirimKartNo(c.barcode, stokID, miktar), c.answer);
        EXPECT_EQ(stokID, c.stokID);
        EXPECT_DOUBLE_EQ(miktar, c.miktar);
        // Comparing the whole list also proves that a label without a match is not looked up a
        // second time by its full barcode.
        EXPECT_EQ(f.rec->statements(), c.looked.isEmpty() ? QStringList() : QStringList { sql });
    }
}

TEST(LOGOLookup, SingleValueLookups)
{
    LOGOFixture f;
    EXPECT_EQ(f.dm->findCariID("C'1"), -1);
    f.rec->answers["SELECT TOP 1 LOGICALREF FROM LG_001_CLCARD WHERE CODE = 'C''1'"] = cannedRows({ "L" }, { { 12 } });
    EXPECT_EQ(f.dm->findCariID("C'1"), 12);
    EXPECT_EQ(f.dm->BankaKodu(3), QString());
    f.rec->answers["SELECT NR FROM L_CAPIWHOUSE WHERE FIRMNR = 1 AND NAME = 'Ana Depo'"]
        = cannedRows({ "NR" }, { { 0 } });
    EXPECT_EQ(f.dm->FindDepoID("Ana Depo").toInt(), 0);
    EXPECT_THROW(f.dm->FindBirimID("4 OR 1=1", "AD"), vz::Error);

    // A barcode list: every barcode its own literal; the unit by code, else the barcode's unit.
    const QString barcodes
        = "SELECT TOP 1 UNITLINEREF, ITEMREF FROM LG_001_UNITBARCODE WHERE BARCODE IN('869', 'x''y')";
    f.rec->answers[barcodes] = cannedRows({ "UNITLINEREF", "ITEMREF" }, { { 41, 42 } });
    // Both are outputs; -5 shows whether the call wrote to them.
    int S = -5, B = -5;
    // The list is split at the comma and the blank after it dropped, giving '869' and 'x''y'. No
    // answer is set for the code KOLI yet, so the unit falls back to 41 from the barcode row.
    f.dm->findStokBirimID("869, x'y", "KOLI", S, B);
    EXPECT_EQ(S, 42);
    EXPECT_EQ(B, 41);
    f.rec->answers["SELECT TOP 1 LOGICALREF FROM LG_001_UNITSETL WHERE CODE = 'KOLI'"]
        = cannedRows({ "L" }, { { 43 } });
    f.dm->findStokBirimID("869, x'y", "KOLI", S, B);
    EXPECT_EQ(B, 43);
    S = B = -5;
    // The code KOLI could be answered by now, but without a barcode match neither output is
    // touched.
    f.dm->findStokBirimID("000", "KOLI", S, B);
    EXPECT_EQ(S, -5);
    EXPECT_EQ(B, -5);
}

/*
 * Checks the read-only look-ups of the data module against canned rows, without a database.
 * Expected statements are keys into the recorder's answers, so a look-up finds its row only if it
 * builds exactly the same text; any other text gets no row and shows the value returned for a
 * miss. A test therefore fills the answers first, then calls the look-up, and where the text
 * itself matters it reads the recorded statements afterwards. Fixtures are created per case
 * wherever an earlier answer or recorded statement would blur the result.
 */
#include "VeskoraTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The index hints are part of the compared text, so a change in the module's hint or alias has to
// be repeated here.
const QString kStokHint = QStringLiteral("TBLSTOKLAR S WITH(INDEX=TBLSTOKLAR_KARTNO)");
const QString kBirimHint = QStringLiteral("TBLBIRIMLEREX B WITH(INDEX=TBLBIRIMLEREX_KARTNO)");

QString flagCount(const QString& flag)
{
    return "SELECT COUNT(*) FROM TBLBAYRAKKODLARI WHERE KOD = '" + flag + "'";
}

// The first half searches the unit's own barcode, the second the alternative codes in
// TBLBIRIMMUADILKOD. The code is passed in with its quotes already on and appears once in each
// half.
QString unitLookup(const QString& quotedCode)
{
    return "SELECT B.KARTNO, S.KARTNO AS STOKID FROM " + kBirimHint + " LEFT JOIN " + kStokHint
        + " ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 AND B.BARKOD = " + quotedCode
        + " UNION ALL SELECT B.KARTNO, S.KARTNO AS STOKID FROM TBLBIRIMMUADILKOD M INNER JOIN TBLBIRIMLEREX B ON "
          "M.BIRIMKARTNO = B.KARTNO LEFT JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 "
          "AND M.BARKOD = "
        + quotedCode;
}

vz::TSqlRows one(const QString& column, const QVariant& value)
{
    return cannedRows({ column }, { { value } });
}

} // namespace

TEST(VeskoraLookup, ScaleBarcodesAndAlternativeCodes)
{
    struct Case
    {
        QString barcode;
        bool flagKnown;
        QString lookedUp; // quoted
        double quantity;
    };
    // The first label splits into flag 27, item code 01234, weight 01250 and a last digit 5 that
    // is not used; 1250 / 1000 gives 1.25. With an unknown flag the whole text is looked up and
    // the quantity of 9 stays. The last case shows a quote being doubled.
    const Case cases[] = {
        { "2701234012505", true, "'01234'", 1.25 },
        { "2701234012505", false, "'2701234012505'", 9 },
        // A short scale label: the item code is looked up, the quantity stays.
        { "270123401", true, "'01234'", 9 },
        { "AB'12", false, "'AB''12'", 9 },
    };
    for (const Case& c : cases) {
        VeskoraFixture f;
        if (c.flagKnown)
            f.rec->answers[flagCount("27")] = one("COUNT", 1);
        // Two rows are answered so that the test shows the first one, 501 with stock 77, being
        // taken.
        f.rec->answers[unitLookup(c.lookedUp)] = cannedRows({ "KARTNO", "STOKID" }, { { 501, 77 }, { 502, 78 } });
        int stokID = -5;
        double miktar = 9;
        EXPECT_EQ(f.dm->FindBirimKartNo(c.barcode, stokID, miktar), 501) << qPrintable(c.barcode);
        EXPECT_EQ(stokID, 77);
        EXPECT_DOUBLE_EQ(miktar, c.quantity);
        // Only a code that begins with a digit causes the flag query; AB'12 goes straight to the
        // unit look-up.
        const bool digitsFirst = c.barcode.at(0).isDigit();
        EXPECT_EQ(f.rec->statements().first(), digitsFirst ? flagCount("27") : unitLookup(c.lookedUp));
    }

    VeskoraFixture none;
    // On a miss the result is -1 and the caller's stokID keeps its 3, so callers must test the
    // result and not the output value.
    int stokID = 3;
    double miktar = 1;
    EXPECT_EQ(none.dm->FindBirimKartNo("X1", stokID, miktar), -1);
    EXPECT_EQ(stokID, 3);
}

TEST(VeskoraLookup, CustomerDiscountParts)
{
    const QString sql = "SELECT SATISISKONTO FROM TBLCARI WHERE COALESCE(DELETED, 0) = 0 AND KARTNO = 4";
    struct Case
    {
        QVariant text;
        double isk1, isk2;
    };
    // The text is split at the plus signs and the first two parts are used, so the 9 of the fourth
    // case is dropped. A part that is no number counts as 0: "10 " with a trailing blank fails,
    // while " 10" with a leading blank is read as 10.
    const Case cases[] = {
        { "10+5", 10, 5 },
        { "10", 10, 0 },
        { "abc+7", 0, 7 },
        { "2.5+1.5+9", 2.5, 1.5 },
        { "10 +5", 0, 5 },
        { " 10+", 10, 0 },
        { QVariant(), 0, 0 },
    };
    for (const Case& c : cases) {
        VeskoraFixture f;
        if (!c.text.isNull())
            f.rec->answers[sql] = one("SATISISKONTO", c.text);
        // Starting at -1 shows that both outputs are written in every case, also when no row is
        // found.
        double a = -1, b = -1;
        f.dm->FindCariIskonto(4, a, b);
        EXPECT_DOUBLE_EQ(a, c.isk1) << qPrintable(c.text.toString());
        EXPECT_DOUBLE_EQ(b, c.isk2) << qPrintable(c.text.toString());
        EXPECT_EQ(f.rec->statements(), QStringList { sql });
    }
}

TEST(VeskoraLookup, KeysNamesAndCards)
{
    VeskoraFixture f;
    auto& answers = f.rec->answers;
    answers["SELECT BANKAKODU FROM TBLBANKALAR WHERE KARTNO = 3"] = one("BANKAKODU", "YKB");
    answers["SELECT STOKID FROM TBLBIRIMLEREX WHERE KARTNO = 8"] = one("STOKID", 80);
    answers["SELECT KARTNO FROM TBLBIRIMLEREX WHERE STOKID = 80 AND BIRIMADI = 'KOLİ''12'"] = one("KARTNO", 81);
    answers["SELECT COUNT(*) FROM TBLBIRIMMUADILKOD WHERE BARKOD = '869''1'"] = one("C", 2);
    answers["SELECT TOP 1 KARTNO FROM TBLCARI WHERE COALESCE(DELETED, 0) = 0 AND (TELEFON1 = '0532''1' OR TELEFON2 = "
            "'0532''1' OR TELEFON3 = '0532''1' OR FAKS = '0532''1')"]
        = one("KARTNO", 12);
    answers["SELECT PERSONEL, DEPO, KASA FROM TBLSUBELER WHERE ID = 2"]
        = cannedRows({ "PERSONEL", "DEPO", "KASA" }, { { 5, 6, QVariant() } });
    answers["SELECT KARTNO, TELEFON1, FIRMAKODU, FIRMAADI, FIRMAUNVANI, VERGIDAIRESI, VERGINO, ADRES, SEHIR, ILCE FROM "
            "TBLCARI WHERE KARTNO = 9"]
        = cannedRows({ "KARTNO", "TELEFON1", "FIRMAKODU", "FIRMAADI", "FIRMAUNVANI", "VERGIDAIRESI", "VERGINO", "ADRES",
                         "SEHIR", "ILCE" },
            { { 9, "0212", "C9", "Ada", "Ada Ltd", "Kadıköy", "123", "Cad. 1", "İstanbul", "Moda" } });

    EXPECT_EQ(f.dm->BankaKodu(3), "YKB");
    EXPECT_EQ(f.dm->BankaKodu(4), "");
    EXPECT_EQ(f.dm->BankaAdi(4), "");
    EXPECT_EQ(f.dm->FindStokKartNo(8), 80);
    EXPECT_EQ(f.dm->FindStokKartNo(9), -1);
    // The blank before 80 does not reach the statement, which asks for STOKID = 80. The quote in
    // the unit name is doubled, as in the answer's key.
    EXPECT_EQ(f.dm->FindBirimID(" 80", "KOLİ'12").toInt(), 81);
    EXPECT_EQ(f.dm->FindBirimID("80", "ADET").toInt(), 0);
    EXPECT_TRUE(f.dm->isMuadilBarkod("869'1"));
    EXPECT_FALSE(f.dm->isMuadilBarkod("1"));
    EXPECT_EQ(f.dm->FindCariKartWithTel("0532'1"), 12);
    // The two look-ups by company code differ on a miss: -1 here, 0 on the next line. The end of
    // this test expects one statement with the DELETED filter and one without it.
    EXPECT_EQ(f.dm->FindCariKartWithFirmaKodu("X"), -1);
    EXPECT_EQ(f.dm->findCariID("X"), 0);

    int p = 0, d = 0, k = 0;
    f.dm->readSubeData(2, p, d, k);
    EXPECT_EQ(std::make_tuple(p, d, k), std::make_tuple(5, 6, 0));
    f.dm->readSubeData(99, p, d, k);
    EXPECT_EQ(std::make_tuple(p, d, k), std::make_tuple(-1, -1, -1));

    vz::TCariKart card;
    // The old value must disappear: reading a card clears fields that the query does not select.
    // Card 10 below has no row and also leaves the card empty.
    card.FKod1 = "old";
    f.dm->readCariData(9, card);
    EXPECT_EQ(card.FFirmaKodu, "C9");
    EXPECT_EQ(card.FFirmaUnvani, "Ada Ltd");
    EXPECT_EQ(card.FVergiDairesi, "Kadıköy");
    EXPECT_EQ(card.FVergiNosu, "123");
    EXPECT_EQ(card.FTelefon, "0212");
    EXPECT_EQ(card.FSehir, "İstanbul");
    EXPECT_EQ(card.FIlce, "Moda");
    EXPECT_EQ(card.FAdres, "Cad. 1");
    EXPECT_TRUE(card.FKod1.isEmpty());
    f.dm->readCariData(10, card);
    EXPECT_TRUE(card.FFirmaKodu.isEmpty());

    // Positions count from 0 in call order: BankaKodu(3), BankaKodu(4), BankaAdi(4).
    EXPECT_EQ(f.rec->statements().at(1), "SELECT BANKAKODU FROM TBLBANKALAR WHERE KARTNO = 4");
    EXPECT_EQ(f.rec->statements().at(2), "SELECT BANKAADI FROM TBLBANKALAR WHERE KARTNO = 4");
    EXPECT_TRUE(f.rec->statements().contains("SELECT TOP 1 KARTNO FROM TBLCARI WHERE COALESCE(DELETED, 0) = 0 AND "
                                             "FIRMAKODU = 'X'"));
    EXPECT_TRUE(f.rec->statements().contains("SELECT TOP 1 KARTNO FROM TBLCARI WHERE FIRMAKODU = 'X'"));
}

TEST(VeskoraLookup, UnitPriceWithoutVatClampsTheGroup)
{
    // Both %1 places take the price group. The 100.000 keeps the division decimal even for an
    // integer KDV: at a rate of 18, a price of 118 becomes 118 / 1.18 = 100.
    const QString sql = "SELECT CASE WHEN COALESCE(S.KDVDAHIL, 0) = 0 THEN B.SATISFIYATI%1 ELSE B.SATISFIYATI%1 / "
                        "((100 + S.KDV) / 100.000) END AS FIYATI FROM "
        + kBirimHint + " LEFT JOIN " + kStokHint + " ON S.KARTNO = B.STOKID WHERE B.KARTNO = 15";
    // Each pair is the group asked for and the group used. The range is 1 to 4, so 0 and -3 become
    // 1 and 5 becomes 4; a wrong column would miss the answer and give 0.
    const int groups[][2] = { { 2, 2 }, { 0, 1 }, { 5, 4 }, { -3, 1 } };
    for (const auto& g : groups) {
        VeskoraFixture f;
        f.rec->answers[sql.arg(g[1])] = one("FIYATI", 84.75);
        EXPECT_DOUBLE_EQ(f.dm->stokBirimFiyat(15, g[0]), 84.75) << g[0];
    }
    VeskoraFixture f;
    EXPECT_DOUBLE_EQ(f.dm->stokBirimFiyat(15, 1), 0);
}

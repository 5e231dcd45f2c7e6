/*
 * Pins the exact SQL text that the data module's query builders return, comparing whole strings so
 * that a changed space, alias or column order fails a test. Most tests walk a table of cases: a
 * case sets the module's filter and price fields if the builder reads them, calls the builder, and
 * compares the result with the expected text. Builders that depend on those fields need a fresh
 * fixture per case, because the settings stay in the module between calls. The last test covers
 * the opposite outcome, where malformed keys or database names must raise vz::Error before any
 * statement is recorded.
 */
#include "VeskoraTestSupport.h"

#include "data/Error.h"

#include <functional>
#include <gtest/gtest.h>

using vz::TvzVeskoraDataMod;

namespace {

// One row of a text table. The builder call is stored as a callable rather than as a finished
// string, so a row can set module fields first and the loop decides which module instance it runs
// on.
struct TextCase
{
    // Printed only when a comparison fails. It is a plain C string so that it can be streamed into
    // the gtest message, and it also tells apart rows that call the same builder.
    const char* name;
    // The rows supply generic lambdas; converting them to this signature fixes their auto&
    // parameter as TvzVeskoraDataMod&, so changes made inside a lambda reach the module that the
    // loop passes in.
    std::function<QString(TvzVeskoraDataMod&)> build;
    QString expected;
};

// Table, alias and index hint belong together: the expected texts refer to alias S straight after
// this fragment. SQL Server rejects a query whose hint names an index that does not exist, so the
// index name matters as much as the table name.
const QString kStokHint = QStringLiteral("TBLSTOKLAR S WITH(INDEX=TBLSTOKLAR_KARTNO)");
// Same pattern for alias B. Only some builders hint this table; selectBirimSQL and
// CreateStoklarSQL, for example, read TBLBIRIMLEREX B without it, so this constant cannot replace
// every mention of the table.
const QString kBirimHint = QStringLiteral("TBLBIRIMLEREX B WITH(INDEX=TBLBIRIMLEREX_KARTNO)");

// Sets the four fields that the item list builders read. The three numbers are column indexes, not
// values: the cases below show 0 giving ETKENMADDE, 1 giving GRUPADI, 2 giving KOD1, 3 giving KOD2
// and 6 giving KOD5. The value is compared with the column chosen by filter.
void setItemFilter(TvzVeskoraDataMod& m, int filter, int group, int subGroup, const QString& value)
{
    m.FFilterFld = filter;
    m.FGrupFld = group;
    m.FAltGrupFld = subGroup;
    m.FFilterFldValue = value;
}

} // namespace

// Covers builders whose text depends on nothing but their arguments, so no module field is set
// here.
TEST(VeskoraSql, FixedPickListTexts)
{
    VeskoraFixture f;
    // A few rows mark a branch. SelectStokSQL(-1) takes stock as GIREN - CIKAN from the item row,
    // while SelectStokSQL(3) reads it from DEPOSTOKDURUMU for DEPOID = 3. ReadStokSQL copies the
    // key list "4, -2,17" unchanged into IN(...), keeping the blank and the minus sign, and an
    // empty list drops the IN clause altogether instead of producing IN().
    const TextCase cases[] = {
        { "SelectBankaSQL", [](auto& m) { return m.SelectBankaSQL(); },
            "SELECT KARTNO AS IND, BANKAKODU AS KOD, BANKAADI AS ADI FROM TBLBANKALAR WHERE COALESCE(DELETED, 0) = 0" },
        { "SelectDepoSQL", [](auto& m) { return m.SelectDepoSQL(); },
            "SELECT KARTNO AS IND, ACIKLAMA AS DEPOADI, KOD AS DEPOKODU FROM TBLDEPOLAR WHERE COALESCE(DELETED, 0) = "
            "0" },
        { "SelectKasaSQL", [](auto& m) { return m.SelectKasaSQL(); },
            "SELECT ID AS IND, ACIKLAMA AS SUBEADI, KASAADI, ACIKLAMA FROM TBLKASALAR WHERE COALESCE(DELETED, 0) = 0" },
        { "SelectPersonelSQL", [](auto& m) { return m.SelectPersonelSQL(); },
            "SELECT KARTNO, AD + ' ' + SOYAD AS ADSOYAD FROM TBLPERSONEL WHERE COALESCE(DELETED, 0) = 0" },
        { "SelectPersonelPrimSQL", [](auto& m) { return m.SelectPersonelPrimSQL(); },
            "SELECT KARTNO, AD + ' ' + SOYAD AS ADSOYAD, 0.00 AS PRIMTUTARI, 0.00 AS PRIMODENEN FROM TBLPERSONEL "
            "WHERE COALESCE(DELETED, 0) = 0" },
        { "TERVOBankaSQL", [](auto& m) { return m.TERVOBankaSQL(); },
            "SELECT ID, BANKAKODU, BANKAADI, DELETED, KAYITTARIHI, KARTNO FROM TBLBANKALAR WHERE COALESCE(DELETED, 0) "
            "= 0" },
        { "TERVOKasaSQL", [](auto& m) { return m.TERVOKasaSQL(); },
            "SELECT ID, KASAADI, ACIKLAMA, DELETED, KAYITTARIHI FROM TBLKASALAR WHERE COALESCE(DELETED, 0) = 0" },
        { "TERVOPersonelSQL", [](auto& m) { return m.TERVOPersonelSQL(); },
            "SELECT ID, AD, SOYAD, KULLANICIADI, PASSWORD, DELETED, KAYITTARIHI, KARTNO, AKTIF, PERSONELTIP FROM "
            "TBLPERSONEL WHERE COALESCE(DELETED, 0) = 0" },
        { "KasaIslemlerSQL", [](auto& m) { return m.KasaIslemlerSQL(); },
            "SELECT ID, ISLEMADI, ISLEMADI AS ISLEM FROM TBLKASAISLEMLER WHERE COALESCE(DELETED, 0) = 0" },
        { "kasaAdiSQL", [](auto& m) { return m.kasaAdiSQL(7); }, "SELECT KASAADI FROM TBLKASALAR WHERE ID = 7" },
        { "kasaSubeAdiSQL", [](auto& m) { return m.kasaSubeAdiSQL(7); }, "Select NULL" },
        { "subeSQL", [](auto& m) { return m.subeSQL(); }, "SELECT ID, SUBEADI FROM TBLSUBELER" },
        { "selectBirimSQL", [](auto& m) { return m.selectBirimSQL(); },
            "SELECT B.KARTNO AS BIRIMKARTNO, S.KARTNO AS STOKKARTNO, STOKKODU, CINSI, GIREN - CIKAN AS DEPO, BIRIMADI "
            "FROM TBLBIRIMLEREX B LEFT JOIN "
                + kStokHint + " ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0" },
        { "SelectStokSQL all depots", [](auto& m) { return m.SelectStokSQL(-1); },
            "SELECT KARTNO, ANABIRIM, STOKKODU, CINSI, GIREN - CIKAN AS DEPO FROM TBLSTOKLAR WHERE COALESCE(DELETED, "
            "0) "
            "= 0" },
        { "SelectStokSQL one depot", [](auto& m) { return m.SelectStokSQL(3); },
            "SELECT KARTNO, ANABIRIM, STOKKODU, CINSI, (SELECT DEPO FROM DEPOSTOKDURUMU WHERE STOKID = "
            "TBLSTOKLAR.KARTNO AND DEPOID = 3) AS DEPO FROM TBLSTOKLAR WHERE COALESCE(DELETED, 0) = 0" },
        { "SelectDistinctStokSQL", [](auto& m) { return m.SelectDistinctStokSQL(); },
            "SELECT DISTINCT ETKENMADDE AS KOD, 98 AS KNO FROM TBLSTOKLAR UNION ALL SELECT DISTINCT BIRIMADI AS KOD, "
            "97 AS KNO FROM TBLBIRIMLEREX UNION ALL SELECT DISTINCT GRUPADI AS KOD, 99 AS KNO FROM TBLSTOKLAR UNION "
            "ALL SELECT DISTINCT KOD1 AS KOD, 1 AS KNO FROM TBLSTOKLAR UNION ALL SELECT DISTINCT KOD2 AS KOD, 2 AS "
            "KNO FROM TBLSTOKLAR UNION ALL SELECT DISTINCT KOD3 AS KOD, 3 AS KNO FROM TBLSTOKLAR UNION ALL SELECT "
            "DISTINCT KOD4 AS KOD, 4 AS KNO FROM TBLSTOKLAR UNION ALL SELECT DISTINCT KOD5 AS KOD, 5 AS KNO FROM "
            "TBLSTOKLAR" },
        { "ReadStokSQL keys", [](auto& m) { return m.ReadStokSQL("4, -2,17"); },
            "SELECT KARTNO, STOKKODU, CINSI FROM TBLSTOKLAR WHERE COALESCE(DELETED, 0) = 0 AND KARTNO IN(4, -2,17)" },
        { "ReadStokSQL all", [](auto& m) { return m.ReadStokSQL(""); },
            "SELECT KARTNO, STOKKODU, CINSI FROM TBLSTOKLAR WHERE COALESCE(DELETED, 0) = 0" },
        { "ReadCariSQL keys", [](auto& m) { return m.ReadCariSQL("8"); },
            "SELECT KARTNO, FIRMAKODU, FIRMAADI, FIRMAUNVANI, VERGINO FROM TBLCARI WHERE COALESCE(DELETED, 0) = 0 AND "
            "KARTNO IN(8)" },
        { "YeniCariKartSQL", [](auto& m) { return m.YeniCariKartSQL(); },
            "SELECT KARTNO, FIRMAKODU, FIRMAADI, FIRMAUNVANI, VERGIDAIRESI, VERGINO, TELEFON1, ADRES, ILCE, SEHIR, "
            "KOD1, KOD2 FROM TBLCARI WHERE KARTNO < 0" },
    };
    // One module can serve the whole table because these rows call builders without assigning any
    // field, so no row can influence the next one. EXPECT_EQ lets the loop go on after a mismatch,
    // and one run reports all differing texts.
    for (const TextCase& c : cases)
        EXPECT_EQ(c.build(*f.dm), c.expected) << c.name;
}

// Covers user, branch and transfer queries, where the database name is the only module setting the
// test supplies.
TEST(VeskoraSql, UserAndBranchTexts)
{
    VeskoraFixture f;
    // UserNamesSQL puts this name in front of the table, giving
    // VESKORA_YONETIM.dbo.TBLKULLANICILAR. It must be set before the loop, since the builder
    // throws when the name is empty.
    f.dm->FDatabaseName = QStringLiteral("VESKORA_YONETIM");
    // The two SubeUserNamesSQL rows show both uses of its argument: an empty branch name adds no
    // condition, while a given name adds a SUBEID subquery with the apostrophe doubled, so
    // Kadıköy'de becomes 'Kadıköy''de' inside the SQL literal. The non-ASCII letters must survive
    // as well, which requires this source to stay UTF-8 encoded.
    const TextCase cases[] = {
        { "UserNamesSQL", [](auto& m) { return m.UserNamesSQL(); },
            "SELECT ID, USERNAME, PASS, FULLNAME FROM VESKORA_YONETIM.dbo.TBLKULLANICILAR" },
        { "SubeUserNamesSQL all", [](auto& m) { return m.SubeUserNamesSQL(""); },
            "SELECT KARTNO AS ID, KULLANICIADI AS USERNAME, PASSWORD AS PASS, AD + ' ' + SOYAD AS FULLNAME FROM "
            "TBLPERSONEL P WHERE COALESCE(P.DELETED, 0) = 0" },
        { "SubeUserNamesSQL quoted branch", [](auto& m) { return m.SubeUserNamesSQL("Kadıköy'de Şube"); },
            "SELECT KARTNO AS ID, KULLANICIADI AS USERNAME, PASSWORD AS PASS, AD + ' ' + SOYAD AS FULLNAME FROM "
            "TBLPERSONEL P WHERE COALESCE(P.DELETED, 0) = 0 AND SUBEID IN (SELECT ID FROM TBLSUBELER WHERE SUBEADI = "
            "'Kadıköy''de Şube')" },
        { "SubePersonelAyarSQL", [](auto& m) { return m.SubePersonelAyarSQL(5, 2); },
            "SELECT * FROM TBLMAGAZAPERSONELAYAR A, TBLSUBELER S WHERE A.PERSONELID = 5 AND S.ID = 2" },
        { "SelectSubeSQL", [](auto& m) { return m.SelectSubeSQL(4); },
            "SELECT M.*, S.SUBEADI, S.DATABASEADI, S.SQLUSER, S.SQLPASS, YONETICIKULLANICIADI, IPADRESI, "
            "YONETICISIFRESI, D.KARTNO AS DEPOID, B.KARTNO AS BANKAID, K.ID AS KASAID, D.ACIKLAMA AS DEPOADI, "
            "B.BANKAADI, K.KASAADI, POSIP, POSPORT FROM TBLSUBELER S LEFT JOIN TBLMAGAZASUBEAYAR M ON M.SUBEID = S.ID "
            "LEFT JOIN TBLDEPOLAR D ON D.KARTNO = S.DEPO LEFT JOIN TBLBANKALAR B ON B.KARTNO = S.BANKA LEFT JOIN "
            "TBLKASALAR K ON K.ID = S.KASA WHERE S.ID = 4" },
        { "SelectSubePersonelSQL", [](auto& m) { return m.SelectSubePersonelSQL(); },
            "SELECT P.KARTNO, AD + ' ' + SOYAD AS ADISOYADI, SUBEADI FROM TBLPERSONEL P LEFT JOIN TBLSUBELER S ON "
            "S.ID = P.SUBEID WHERE COALESCE(P.DELETED, 0) = 0" },
        { "SelectSubePersonelYetkiSQL", [](auto& m) { return m.SelectSubePersonelYetkiSQL(12); },
            "SELECT P.KARTNO, AD, SOYAD, SUBEID, PA.URUNFILTREFIELD, URUNFILTREVALUE, PA.GRUPADI, PA.ALTGRUPADI, "
            "PA.DEPO, PA.KASA, PA.BANKA, PA.YETKI, PA.FIYATGRUBU, PA.CARIFIYATGRUBU, PA.ANAFIYAT, KULLANICIADI, "
            "PASSWORD FROM TBLPERSONEL P LEFT JOIN TBLMAGAZAPERSONELAYAR PA ON PA.PERSONELID = P.KARTNO WHERE "
            "P.KARTNO = 12" },
        { "SelectSubeSendPersonelSQL", [](auto& m) { return m.SelectSubeSendPersonelSQL(); },
            "SELECT KARTNO AS IND, AD, SOYAD, COALESCE(SUBEID, 0) AS SUBEID, KULLANICIADI, PASSWORD, "
            "COALESCE(KASAKARTNO, 0) AS KASAKARTNO, COALESCE(DEPO, 0) AS DEPO, COALESCE(DEPOKARTNO, 0) AS DEPOKARTNO "
            "FROM TBLPERSONEL WHERE COALESCE(DELETED, 0) = 0" },
        { "SelectSubeSendBankaSQL", [](auto& m) { return m.SelectSubeSendBankaSQL(); },
            "SELECT KARTNO AS IND, Convert(VarChar(32), BANKAADI) AS ADI, Convert(VarChar(16), BANKAKODU) AS KOD FROM "
            "TBLBANKALAR WHERE COALESCE(DELETED, 0) = 0" },
        { "SelectSubeSendKasaSQL", [](auto& m) { return m.SelectSubeSendKasaSQL(); },
            "SELECT ID AS IND, KASAADI, ACIKLAMA FROM TBLKASALAR" },
        { "SelectSubeStokSQL", [](auto& m) { return m.SelectSubeStokSQL(); },
            "SELECT S.KARTNO AS IND, STOKKODU, Convert(VarChar(50), CINSI) AS CINSI, KOD1, KOD2, KOD3, KOD4, KOD5, "
            "S.KDV, S.ANABIRIM, KDVDAHIL, COALESCE(GIREN, 0) - COALESCE(CIKAN, 0) AS DEPO, ETKENMADDE AS GRUPADI, "
            "GRUPADI AS ALTGRUPADI FROM TBLSTOKLAR S LEFT JOIN TBLBIRIMLEREX B ON S.ANABIRIM = B.KARTNO WHERE "
            "COALESCE(S.DELETED, 0) = 0" },
        { "SelectSubeBirimSQL", [](auto& m) { return m.SelectSubeBirimSQL(); },
            "SELECT B.KARTNO AS IND, STOKID AS STOKNO, BARKOD, BIRIMADI, COALESCE(SATISFIYATI1, 0) AS SATISFIYATI1, "
            "COALESCE(SATISFIYATI2, 0) AS SATISFIYATI2, COALESCE(SATISFIYATI3, 0) AS SATISFIYATI3, "
            "COALESCE(SATISFIYATI4, 0) AS SATISFIYATI4, D1.SEMBOL AS PB1, D2.SEMBOL AS PB2, D3.SEMBOL AS PB3, "
            "D4.SEMBOL AS PB4, COALESCE(EN, 0) AS EN, COALESCE(BOY, 0) AS BOY, COALESCE(YUKSEKLIK, 0) AS YUKSEKLIK, "
            "COALESCE(CARPAN, 0) AS CARPAN, B.SATISINDIRIM FROM TBLBIRIMLEREX B LEFT JOIN TBLDOVIZLER D1 ON "
            "D1.KARTNO = B.SATISDOVIZID1 LEFT JOIN TBLDOVIZLER D2 ON D2.KARTNO = B.SATISDOVIZID2 LEFT JOIN "
            "TBLDOVIZLER D3 ON D3.KARTNO = B.SATISDOVIZID3 LEFT JOIN TBLDOVIZLER D4 ON D4.KARTNO = B.SATISDOVIZID4 "
            "WHERE COALESCE(STOKID, 0) > 0 AND STOKID IN (SELECT KARTNO FROM TBLSTOKLAR WHERE COALESCE(DELETED, 0) = "
            "0)" },
        { "SelectSubeCariSQL", [](auto& m) { return m.SelectSubeCariSQL(); },
            "SELECT KARTNO AS IND, FIRMAKODU, FIRMAADI, FIRMAUNVANI AS UNVAN, YETKILI, BAKIYE, VERGIDAIRESI, VERGINO, "
            "KOD1, KOD2, KOD3, KOD4, KOD5, Convert(Text, ISTIHBARAT) AS ISTIHBARAT, Convert(VarChar(30), EMAIL) AS "
            "EMAIL, URL, TELEFON1, TELEFON2, TELEFON3, FAKS, Convert(Text,ADRES) AS ADRESFATURA, "
            "COALESCE(Convert(decimal(18, 4), RISKLIMITI), 0) AS RISKLIMITI, DOVIZID AS PARABIRIMI, SATISISKONTO AS "
            "ISKONTO, 0 AS GECIKMEFAIZI, OPSIYONGUN AS OPSIYON, FIYATGRUBU FROM TBLCARI WHERE COALESCE(DELETED, 0) = "
            "0" },
        { "SelectSubeMuadilKodSQL", [](auto& m) { return m.SelectSubeMuadilKodSQL(); },
            "SELECT * FROM TBLBIRIMMUADILKOD WHERE BIRIMKARTNO IN (SELECT B.KARTNO FROM TBLBIRIMLEREX B INNER JOIN "
            "TBLSTOKLAR S ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0)" },
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.build(*f.dm), c.expected) << c.name;
}

// Checks how column indexes, price group and list switches combine into the item queries,
// including the values at which a clause disappears or an index is clamped.
TEST(VeskoraSql, ItemListTexts)
{
    VeskoraFixture f;
    // Ends in the middle of a column name on purpose: each expectation appends the price group
    // digit and then stoklarFrom, so "2" completes ROUND(B.SATISFIYATI2, 4) AS FIYATI.
    const QString stoklarHead = "SELECT S.KARTNO AS STOKKARTNO, B.KARTNO AS BIRIMKARTNO, S.STOKKODU, CINSI, "
                                "B.BIRIMADI, GIREN - CIKAN AS DEPO, S.KDVDAHIL, S.KDV, ROUND(B.SATISFIYATI";
    const QString stoklarFrom
        = ", 4) AS FIYATI, S.RESIM FROM TBLBIRIMLEREX B LEFT JOIN " + kStokHint + " ON S.KARTNO = B.STOKID";
    const TextCase cases[] = {
        { "CreateStokListSQL",
            [](auto& m) {
                // Index 2 selects KOD1 for the WHERE clause, and index 0 selects ETKENMADDE for
                // both the DISTINCT and the ORDER BY. The subgroup index 1 has no effect on this
                // builder. The apostrophe in the value is doubled.
                setItemFilter(m, 2, 0, 1, "MAĞAZA'1");
                return m.CreateStokListSQL();
            },
            "SELECT DISTINCT(ETKENMADDE) AS GRUPADI FROM TBLSTOKLAR WHERE KOD1 = 'MAĞAZA''1' ORDER BY ETKENMADDE" },
        { "CreateStokListSQL empty filter value",
            [](auto& m) {
                // An empty filter value still filters, giving ETKENMADDE = ''. This differs from
                // the empty group argument of CreateStoklarSQL, which removes its condition.
                setItemFilter(m, 0, 1, 2, "");
                return m.CreateStokListSQL();
            },
            "SELECT DISTINCT(GRUPADI) AS GRUPADI FROM TBLSTOKLAR WHERE ETKENMADDE = '' ORDER BY GRUPADI" },
        { "CreateStokAltGrupSQL",
            [](auto& m) {
                // Three indexes work together here: 6 filters on KOD5, 0 compares ETKENMADDE with
                // the group passed as argument, and 1 names the GRUPADI column that is listed and
                // sorted. Both text values go through the same quote doubling.
                setItemFilter(m, 6, 0, 1, "X");
                return m.CreateStokAltGrupSQL("Süt'lü");
            },
            "SELECT DISTINCT(GRUPADI) AS GRUPADI FROM TBLSTOKLAR WHERE KOD5 = 'X' AND ETKENMADDE = 'Süt''lü' ORDER BY "
            "GRUPADI" },
        { "CreateStoklarSQL with group",
            [](auto& m) {
                // In this builder the argument is matched against the subgroup column, index 1 or
                // GRUPADI, and not against the group column at index 0. The same subgroup column
                // sets the sort order.
                setItemFilter(m, 2, 0, 1, "A");
                m.FFiyatGrubu = 2;
                return m.CreateStoklarSQL("Peynir");
            },
            stoklarHead + "2" + stoklarFrom + " WHERE KOD1 = 'A' AND GRUPADI = 'Peynir' ORDER BY GRUPADI" },
        { "CreateStoklarSQL without barcode",
            [](auto& m) {
                // With an empty argument the group condition is gone and the barcode condition
                // takes its place after the filter. COALESCE makes a NULL barcode count as empty.
                // The two blanks before ORDER BY are part of the compared text.
                setItemFilter(m, 2, 0, 1, "A");
                m.FFiyatGrubu = 3;
                m.FBarkodsuzStok = true;
                return m.CreateStoklarSQL("");
            },
            stoklarHead + "3" + stoklarFrom + " WHERE KOD1 = 'A' AND COALESCE(B.BARKOD, '') = ''  ORDER BY GRUPADI" },
        { "CreateStoklarSQL all items",
            [](auto& m) {
                // FAllList overrides both the column filter and FBarkodsuzStok, so although both
                // are set here no WHERE clause remains. The price group still applies.
                setItemFilter(m, 2, 0, 1, "A");
                m.FFiyatGrubu = 1;
                m.FAllList = true;
                m.FBarkodsuzStok = true;
                return m.CreateStoklarSQL("");
            },
            stoklarHead + "1" + stoklarFrom + " ORDER BY GRUPADI" },
        { "CreateStoklarSQL all items with a group stays valid",
            [](auto& m) {
                // With FAllList set, the group condition is the first one left and must open the
                // clause with WHERE; starting with AND would make the statement invalid.
                setItemFilter(m, 2, 0, 1, "A");
                m.FFiyatGrubu = 1;
                m.FAllList = true;
                return m.CreateStoklarSQL("G");
            },
            stoklarHead + "1" + stoklarFrom + " WHERE GRUPADI = 'G' ORDER BY GRUPADI" },
        { "CreateStoklarSQL price group clamped",
            [](auto& m) {
                // Price groups run from 1 to 4, matching the price columns, so 9 becomes 4 and the
                // text reads SATISFIYATI4 instead of naming a column beyond that range.
                setItemFilter(m, 0, 0, 1, "A");
                m.FFiyatGrubu = 9;
                return m.CreateStoklarSQL("");
            },
            stoklarHead + "4" + stoklarFrom + " WHERE ETKENMADDE = 'A' ORDER BY GRUPADI" },
        { "CreateStokListSQL index outside the table",
            [](auto& m) {
                // Column indexes are clamped to the nearest end of the table: 12 falls back to 6,
                // which is KOD5, and -3 rises to 0, which is ETKENMADDE.
                setItemFilter(m, 12, -3, 1, "A");
                return m.CreateStokListSQL();
            },
            "SELECT DISTINCT(ETKENMADDE) AS GRUPADI FROM TBLSTOKLAR WHERE KOD5 = 'A' ORDER BY ETKENMADDE" },
        { "hizliMenuSQL",
            [](auto& m) {
                // Index 3 gives KOD2. Price group 0 is raised to 1, so the menu reads
                // SATISFIYATI1; this is the lower end of the clamping shown above for 9.
                setItemFilter(m, 3, 0, 1, "Kasa 1");
                m.FFiyatGrubu = 0;
                return m.hizliMenuSQL();
            },
            "SELECT M.ID, BIRIMID AS BIRIMKARTNO, S.KDV, S.KDVDAHIL, S.KARTNO AS STOKKARTNO, STOKKODU, CINSI, "
            "BIRIMADI, ROUND(SATISFIYATI1, 4) AS FIYATI, S.RESIM FROM TBLTERVOHIZLIMENU M LEFT JOIN "
                + kBirimHint + " ON B.KARTNO = M.BIRIMID LEFT JOIN " + kStokHint
                + " ON S.KARTNO = B.STOKID WHERE KOD2 = 'Kasa 1'" },
    };
    for (const TextCase& c : cases) {
        // Settings must not leak between rows. Had the rows shared one module, FAllList = true
        // from the "all items" row would still be on for the "price group clamped" row, which
        // never resets it, and its expected WHERE clause would be missing.
        VeskoraFixture each;
        EXPECT_EQ(c.build(*each.dm), c.expected) << c.name;
    }
}

// Covers the two price groups used by the sale line builders and whether a call writes the clamped
// values back to the module.
TEST(VeskoraSql, SaleLineTextsClampPriceGroups)
{
    // The placeholders are the main price group, the second price group and the depot number. The
    // string ends after a comma because the two lookups continue with different colour and size
    // columns.
    const QString columns = "SELECT S.KARTNO AS STOKKARTNO, B.KARTNO AS BIRIMKARTNO, STOKKODU, CINSI, B.BIRIMADI, "
                            "S.KDV, B.BARKOD, S.KDVDAHIL, S.MODELI, ROUND(B.SATISFIYATI%1, 4) AS FIYATI, "
                            "ROUND(B.SATISFIYATI%2, 4) AS ANAFIYAT, B.CARPAN, dbo.DEPOSTOKMIKTARI(S.KARTNO, %3) AS "
                            "DEPO, SATISINDIRIM, ";
    struct Case
    {
        int group, group2;
        // Used twice: as the digits expected in the SQL and, for the sale line lookups, as the
        // values expected in the module's fields afterwards.
        int wantGroup, wantGroup2;
    };
    // The first group is clamped to 1..4. The second is capped at 4 too, but below 1 it takes over
    // the clamped first group: { 7, 0 } gives 4 and 4, where plain clamping would give 4 and 1. {
    // 3, 8 } gives 3 and 4, and { -5, 2 } gives 1 and 2.
    const Case cases[] = { { 7, 0, 4, 4 }, { 0, -1, 1, 1 }, { 2, 3, 2, 3 }, { 3, 8, 3, 4 }, { -5, 2, 1, 2 } };
    for (const Case& c : cases) {
        VeskoraFixture f;
        f.dm->FFiyatGrubu = c.group;
        f.dm->FFiyatGrubu2 = c.group2;
        // Looked up by unit key 55, so no colour or size is known and fixed values, -1 and empty
        // text, fill those columns. The result keeps the same column names as the barcode lookup
        // below.
        EXPECT_EQ(f.dm->FindTERVOStokSQL(55, 999, 2),
            columns.arg(c.wantGroup).arg(c.wantGroup2).arg(2)
                + "-1 AS RENKID, '' AS RENK, -1 AS BEDENID, '' AS BEDEN FROM " + kBirimHint + " LEFT JOIN " + kStokHint
                + " ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 AND B.KARTNO = 55");
        // The builder stores the corrected groups, so later calls on the same module see the
        // clamped values.
        EXPECT_EQ(f.dm->FFiyatGrubu, c.wantGroup);
        EXPECT_EQ(f.dm->FFiyatGrubu2, c.wantGroup2);

        // The previous call has overwritten both fields. Without restoring the raw inputs, the
        // next builder would receive values already in range and its own clamping would go
        // untested.
        f.dm->FFiyatGrubu = c.group;
        f.dm->FFiyatGrubu2 = c.group2;
        // This lookup starts from the barcode table, so colour and size come from joined rows.
        // COALESCE turns a missing colour or size key into 0, unlike the -1 used by the lookup by
        // unit key. The barcode is text and gets its apostrophe doubled.
        EXPECT_EQ(f.dm->FindTERVOMuadilStokSQL("869'0012", 1),
            columns.arg(c.wantGroup).arg(c.wantGroup2).arg(1)
                + "COALESCE(R.ID, 0) AS RENKID, R.KOD AS RENK, COALESCE(BD.ID, 0) AS BEDENID, BD.KOD AS BEDEN FROM "
                  "TBLBIRIMMUADILKOD BM LEFT JOIN TBLRENKLER R ON R.ID = BM.RENK LEFT JOIN TBLBEDENLER BD ON BD.ID = "
                  "BM.BEDEN LEFT JOIN "
                + kBirimHint + " ON B.KARTNO = BM.BIRIMKARTNO LEFT JOIN " + kStokHint
                + " ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 AND BM.BARKOD = '869''0012'");

        // The price check clamps without changing the module's setting.
        f.dm->FFiyatGrubu = c.group;
        // One price group drives both the sale and the purchase price, which is why %1 occurs
        // twice; a single arg call replaces both. It is applied to the literal before kStokHint is
        // appended.
        EXPECT_EQ(f.dm->FiyatGorSQL(55, 0, 3),
            QString(
                "SELECT S.KARTNO AS STOKKARTNO, B.KARTNO AS BIRIMKARTNO, ETKENMADDE AS GRUPADI, GRUPADI AS ALTGRUP, "
                "STOKKODU, CINSI, BIRIMADI, SATISFIYATI%1 AS FIYATI, ALISFIYATI%1 AS ALISFIYATI, KOD1, KOD2, KOD3, "
                "KOD4, KOD5, CAST(ROUND((SELECT SUM(DEPO) FROM DEPOSTOKDURUMU WHERE STOKID = S.KARTNO AND DEPOID = "
                "3), 2) AS DECIMAL(18, 4)) AS DEPO FROM TBLBIRIMLEREX B LEFT JOIN ")
                    .arg(c.wantGroup)
                + kStokHint + " ON S.KARTNO = B.STOKID WHERE B.KARTNO = 55");
        // For a row such as { 7, 0 } the SQL says 4 while the field must still hold 7.
        EXPECT_EQ(f.dm->FFiyatGrubu, c.group);
    }
}

TEST(VeskoraSql, CustomerTexts)
{
    // The cash row with KARTNO 0 comes from the first SELECT, and the tails are appended to the
    // second one, so key lists and filters restrict only TBLCARI rows. UNION ALL matches columns
    // by position, so both halves must keep the same number and order of columns.
    const QString head = "SELECT 0 AS KARTNO, CAST(0 AS SMALLINT) AS ISSEL, 'PEŞİN' AS FIRMAKODU, 'PEŞİN' AS "
                         "FIRMAADI, 'PEŞİN' AS FIRMAUNVANI, '' AS KOD1, '' AS KOD2, '' AS KOD3, '' AS KOD4, '' AS "
                         "KOD5, ROUND(0.000, 2) AS BAKIYE, '' AS TELEFON UNION ALL SELECT KARTNO, CAST(0 AS SMALLINT) "
                         "AS ISSEL, FIRMAKODU, FIRMAADI, FIRMAUNVANI, KOD1, KOD2, KOD3, KOD4, KOD5, ROUND(BAKIYE, 2) "
                         "AS BAKIYE, TELEFON1 FROM TBLCARI WHERE COALESCE(DELETED, 0) = 0";
    struct Case
    {
        const char* eid;
        // Switches the key list from IN to NOT IN. It has no effect when eid is empty.
        bool isNot;
        // Index into the customer filter columns, which are numbered differently from the item
        // columns: here 0 is GRUPADI and 2 is KOD2, whereas 2 means KOD1 for items.
        int field;
        bool all;
        QString tail;
    };
    // The customer filter is optional: index -1 and index 6 both add nothing, so an index outside
    // the range is ignored here rather than clamped as in the item lists. FTumCariler also
    // suppresses the filter. When keys and filter are both present, the key condition comes first.
    const Case cases[] = {
        { "", false, -1, false, "" },
        { "3,4", false, -1, false, " AND KARTNO IN(3,4)" },
        { "3,4", true, -1, false, " AND KARTNO NOT IN(3,4)" },
        { "", false, 2, false, " AND  COALESCE(KOD2, '') = 'İst''bul'" },
        { "", false, 2, true, "" },
        { "7", true, 0, false, " AND KARTNO NOT IN(7) AND  COALESCE(GRUPADI, '') = 'İst''bul'" },
        { "", false, 6, false, "" },
    };
    for (const Case& c : cases) {
        VeskoraFixture f;
        f.dm->FCarifilterField = c.field;
        f.dm->FCariFilterFldValue = QStringLiteral("İst'bul");
        f.dm->FTumCariler = c.all;
        EXPECT_EQ(f.dm->SelectCariSQL(c.eid, c.isNot), head + c.tail) << c.eid << " " << c.field;
    }

    VeskoraFixture f;
    // The key arrives as a string in a QVariant but appears in the SQL as the bare number 42,
    // without quotes.
    EXPECT_EQ(f.dm->FindCariSQL(QVariant(QStringLiteral("42"))),
        "SELECT FIRMAKODU, FIRMAADI, FIRMAUNVANI, KOD1, KOD2, KOD3, KOD4, KOD5, COALESCE(BAKIYE, 0) AS BAKIYE, "
        "RISKLIMITI, FIYATGRUBU, (SELECT MAX(TARIH) FROM CARIDOKUM WHERE CARIID = C.KARTNO AND ISLEMTIPI IN(2, 157)) "
        "AS SONFATURATARIHI, (SELECT TOP 1 TARIH FROM TBLCARIGIRIS WITH(INDEX=TBLCARIGIRIS_CARIID) WHERE CARIID = "
        "C.KARTNO AND COALESCE(DELETED, 0) = 0 ORDER BY TARIH DESC) AS SONODEMETARIHI FROM TBLCARI C WHERE "
        "COALESCE(C.DELETED, 0) = 0 AND C.KARTNO = 42");
}

// Covers values that go into the SQL without quotes, such as key lists and the database name.
// Quote doubling cannot help there, so the builders must reject bad input instead of escaping it.
TEST(VeskoraSql, UnsafeKeysAndNamesAreRefused)
{
    VeskoraFixture f;
    // The lists fail in different ways: extra SQL text, an empty entry as in "1,,2", and a
    // trailing comma as in "1,". The calls share one fixture, so the two database name cases
    // assign the field themselves just before calling.
    const std::function<void()> refused[] = {
        [&] { f.dm->ReadStokSQL("1) OR (1=1"); },
        [&] { f.dm->ReadCariSQL("1,,2"); },
        [&] { f.dm->SelectCariSQL("5;DELETE FROM TBLCARI", true); },
        [&] { f.dm->SelectCariSQL("1,", false); },
        [&] { f.dm->FindBirimID("5 OR 1=1", "ADET"); },
        [&] { f.dm->FindCariSQL(QVariant(QStringLiteral("1 OR 1=1"))); },
        [&] {
            f.dm->FDatabaseName = QStringLiteral("VZ;DROP TABLE X");
            f.dm->UserNamesSQL();
        },
        [&] {
            f.dm->FDatabaseName = QString();
            f.dm->UserNamesSQL();
        },
    };
    // Only vz::Error or a type derived from it passes; returning normally or throwing another type
    // fails the check, and the remaining calls still run.
    for (const auto& call : refused)
        EXPECT_THROW(call(), vz::Error);
    // Checked after all the calls, this shows that none of the refused inputs left a statement in
    // the fixture's recorder.
    EXPECT_TRUE(f.rec->statements().isEmpty());
}

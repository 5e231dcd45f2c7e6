/*
 * Checks the SQL views by the rows they return, and a database build by the views, indexes and
 * progress messages it leaves. Each view case inserts its rows into the shared build's database
 * through a Scratch, runs one query there and compares the joined text. The tests after the cases
 * read the same shared build, its system tables and its message list, so a case must leave nothing
 * behind in it. The failing-index test breaks a build on purpose and therefore works in a database
 * file of its own.
 */
#include "FirebirdFile.h"
#include "SharedBuild.h"
#include "SqlRows.h"

#include "data/Error.h"
#include "schema/FireBirdTables.h"
#include "schema/Indexes.h"
#include "schema/Views.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// One case of a view: rows to insert (statements separated by ";\n"), a query and its rows
// (rows separated by "\n", values by "|"). "{Y}" stands for the current year.
struct ViewCase
{
    // Shown by PrintTo beside the test's number, which makes it the way to find a failing case
    // again.
    const char* name;
    // Run in the order written. A text value inside a statement must not contain a semicolon
    // followed by a line break, because the split would cut the statement there.
    const char* setup;
    // A query that gives several rows needs an ORDER BY, since the rows are compared in the order
    // the engine returns them.
    const char* query;
    // A database NULL is written as NULL, while an empty text leaves nothing between the bars: the
    // row ending in "5|5|NULL|" has a NULL and then an empty text. Numbers must be spelled as they
    // are read back, so 8.1 and not 8.10.
    const char* expected;
};

// GoogleTest finds this through the parameter's namespace, so it has to stay beside ViewCase.
// Without it a failure would print the struct's raw bytes, and as the suites pass no name
// generator, the test's own name only carries a number.
void PrintTo(const ViewCase& c, std::ostream* os)
{
    *os << c.name;
}

// Carry-over rows make this necessary: without a TBLDEVIR row of MODULID -99999 the view dates
// them to 1 January of the current year, so the expected text cannot be fixed. With such a row its
// KARTNO gives the year, and those cases write 2023 outright. The year comes from the local clock
// at each call and has to agree with the year the database uses.
QString withYear(const char* text)
{
    // The texts hold Turkish letters in UTF-8. Read as Latin-1, a letter such as Ş would become
    // two characters, and neither the inserted values nor the expected rows would match.
    return QString::fromUtf8(text).replace(QStringLiteral("{Y}"), QString::number(QDate::currentDate().year()));
}

// Every table the views read, emptied inside each case's transaction so that only the case's rows count.
QStringList viewTables()
{
    // A set, because several views read the same table and each one needs to be emptied once only.
    QSet<QString> tables;
    // Matches whole words of capitals and digits that start with TBL. A table written in lower
    // case, with an underscore or with another prefix is not found, so its rows would stay and
    // count in the cases; a view that reads such a table needs this pattern extended.
    static const QRegularExpression name(QStringLiteral("\\bTBL[A-Z0-9]+\\b"));
    // Taking the names from the statements themselves means that a table added to a view is
    // emptied here without a second list to maintain. Where a view reads another view, that view's
    // own entry supplies the tables beneath it.
    for (const schema::ViewEntry& entry : schema::kViewEntries) {
        auto it = name.globalMatch(schema::viewStatementText(entry));
        while (it.hasNext())
            tables << it.next().captured();
    }
    // The order is that of the hash and can differ between runs, so whoever uses the list must not
    // depend on which table comes first.
    return QStringList(tables.begin(), tables.end());
}

// Needs no set-up of its own, as each test builds its Scratch itself. The class only ties the one
// test body below to the three suites of cases; a new case goes into one of those lists and needs
// no further code.
class ViewCases : public ::testing::TestWithParam<ViewCase>
{
};

// Empties the tables, inserts the case's rows, queries the view and compares everything as one
// text, so a missing row, an extra row and a wrong order all fail alike.
TEST_P(ViewCases, GiveTheirRows)
{
    const ViewCase& c = GetParam();
    // Worked out once and shared by all cases, since the view statements do not change while the
    // tests run.
    static const QStringList tables = viewTables();
    // The database is the one the other tests read too. Both the inserts and the query have to go
    // through this object, because the rows exist only within its transaction.
    Scratch scratch(sharedBuild().file.db(), tables);
    // "A;\nB" gives the statements A and B. STOCK_MASTER ends with the separator, so a case can
    // simply put its own statements after it, and skipping empty parts keeps a trailing separator
    // from sending an empty statement to the engine.
    for (const QString& sql : withYear(c.setup).split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        scratch.exec(sql);
    QStringList actual;
    for (const QStringList& row : scratch.rows(withYear(c.query)))
        actual << row.join(QLatin1Char('|'));
    // Compared as std::string so that a failure prints readable rows with their line differences.
    // A query without rows gives an empty text, which no case expects; a case for "no rows" counts
    // them and expects 0.
    EXPECT_EQ(actual.join(QLatin1Char('\n')).toStdString(), withYear(c.expected).toStdString());
}

// Master rows most stock cases share: item 100 with its main unit 11 (factor 1) and a dozen unit 10 (factor 12).
#define STOCK_MASTER                                                                                                   \
    "INSERT INTO TBLSTOKLAR (KARTNO, ANABIRIM, DELETED, KDV, MALIYET) VALUES (100, 11, 0, 18, 7);\n"                   \
    "INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, CARPAN, BIRIMADI) VALUES (11, 100, 1, 'ADET');\n"                      \
    "INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, CARPAN, BIRIMADI) VALUES (10, 100, 12, 'DÜZİNE');\n"                 \
    "INSERT INTO TBLDEPOLAR (KARTNO, KOD, ACIKLAMA) VALUES (3, 'D3', 'ÜÇÜNCÜ DEPO');\n"

// Quantities and prices are expected in the main unit: 2 dozen at 120 read as 24 out at 10 each,
// and a count of -3 dozen as 36 out. Two header discounts of 10 percent apply in turn, 10 x 0.9 x
// 0.9 = 8.1, which leaves 19 of discount on 10 pieces. For the expensive line, 37,500,000 less
// 1,500,000 less 10 percent is 32,400,000, or 10,800,000 each. Zero quantities and zero currency
// totals must not end in a division by zero. In StockPerDepot, 2 x 12 - 24 = 0 removes depot 3's
// row.
INSTANTIATE_TEST_SUITE_P(Stock, ViewCases,
    ::testing::Values(
        ViewCase { "CarryOverWithoutYearRow",
            "INSERT INTO TBLDEVIR (MODULID, KARTNO, DEVIR, TLDEVIR, PB) VALUES (2, 100, -5, 10, 0)",
            "SELECT TARIH, KAYITTARIHI, GIREN, CIKAN, GIRISDEPO, CIKISDEPO, ISLEM, ISLEMTIPI, KUR FROM STOKHAREKET",
            "{Y}-01-01 00:00:01|{Y}-01-01 00:00:01|0|5|1|0|Devir|-1|1" },
        ViewCase { "CarryOverOfTheYearRowAndZeroAmount",
            "INSERT INTO TBLDEVIR (MODULID, KARTNO) VALUES (-99999, 2023);\n"
            "INSERT INTO TBLDEVIR (MODULID, KARTNO, DEVIR, TLDEVIR, PB) VALUES (2, 100, 0, 10, 0)",
            "SELECT TARIH, GIREN, CIKAN FROM STOKHAREKET", "2023-01-01 00:00:00|0|0" },
        // A carry-over in a currency reads the rate of its carry-over date instead of failing on a text compare.
        ViewCase { "CarryOverInACurrency",
            "INSERT INTO TBLDEVIR (MODULID, KARTNO) VALUES (-99999, 2023);\n"
            "INSERT INTO TBLKURLAR (TARIH, SATIS, DOVIZID) VALUES ('2023-01-01', 30, 1);\n"
            "INSERT INTO TBLDEVIR (MODULID, KARTNO, DEVIR, TLDEVIR, PB) VALUES (2, 100, 4, 120, 1)",
            "SELECT KUR, DOVIZID, GIREN FROM STOKHAREKET", "30|1|4" },
        ViewCase { "SalesLineInADozenUnit",
            STOCK_MASTER "INSERT INTO TBLSATFATBASLIK (KARTNO, CARIID, DELETED, TARIH, TUTARI, CARIDOVIZTUTARI, "
                         "ALTISKONTO1Y, ALTISKONTO2Y) VALUES (5, -1, 0, '2024-01-02', 240, 0, 0, 0);\n"
                         "INSERT INTO TBLSATFATHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTOTOPLAMI, "
                         "DEPOID, KDV) VALUES (5, 100, 10, 2, 120, 0, 3, 18)",
            "SELECT ISLEM, ISLEMTIPI, GIREN, CIKAN, GIRISDEPO, CIKISDEPO, FIYATI, NETFIYATI, CARIDOVIZKURU "
            "FROM STOKHAREKET",
            "Peşin Satış Faturası|2|0|24|0|3|10|10|240" },
        ViewCase { "LineWithoutQuantityAndHeaderDiscounts",
            STOCK_MASTER "INSERT INTO TBLALFATBASLIK (KARTNO, CARIID, DELETED, TARIH, TUTARI, CARIDOVIZTUTARI, "
                         "ALTISKONTO1Y, ALTISKONTO2Y) VALUES (6, 7, 0, '2024-01-02', 100, 50, 10, 10);\n"
                         "INSERT INTO TBLALFATHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTOTOPLAMI, "
                         "DEPOID) VALUES (6, 100, 11, 0, 10, 0, 3);\n"
                         "INSERT INTO TBLALFATHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTOTOPLAMI, "
                         "DEPOID) VALUES (6, 100, 11, 10, 10, 0, 3)",
            "SELECT ISLEM, MIKTARI, GIREN, GIRISDEPO, NETFIYATI, ISKONTOTOPLAMI, CARIDOVIZKURU FROM STOKHAREKET "
            "ORDER BY MIKTARI",
            "Alış Faturası|0|0|3|0|0|2\nAlış Faturası|10|10|3|8.1|19|2" },
        ViewCase { "InvoicedDispatchLeavesTheView",
            STOCK_MASTER "INSERT INTO TBLSATIRSBASLIK (KARTNO, CARIID, DELETED, FATURALASTI, TARIH) "
                         "VALUES (1, 7, 0, 1, '2024-01-02');\n"
                         "INSERT INTO TBLSATIRSBASLIK (KARTNO, CARIID, DELETED, FATURALASTI, TARIH) "
                         "VALUES (2, 7, NULL, NULL, '2024-01-03');\n"
                         "INSERT INTO TBLSATIRSHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTOTOPLAMI, "
                         "DEPOID) VALUES (1, 100, 11, 1, 5, 0, 3);\n"
                         "INSERT INTO TBLSATIRSHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTOTOPLAMI, "
                         "DEPOID) VALUES (2, 100, 11, 2, 5, 0, 3)",
            "SELECT ISLEMID, ISLEM, CIKAN FROM STOKHAREKET", "2|Satış İrsaliyesi|2" },
        ViewCase { "CountBelowZero",
            STOCK_MASTER "INSERT INTO TBLSAYIM (BIRIMID, MIKTAR, TARIH, DEPOID) VALUES (10, -3, '2024-02-01', 3)",
            "SELECT ISLEM, STOKID, GIREN, CIKAN, GIRISDEPO, MALIYET, KDV FROM STOKHAREKET",
            "Sayım Fişi|100|0|36|3|7|18" },
        ViewCase { "DepotOfReturnAndSalesDispatches",
            STOCK_MASTER
            "INSERT INTO TBLALIRSIADEBASLIK (KARTNO, CARIID, DELETED, TARIH) VALUES (1, 7, 0, '2024-01-02');\n"
            "INSERT INTO TBLALIRSIADEHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTOTOPLAMI, "
            "DEPOID) VALUES (1, 100, 11, 1, 5, 0, 3);\n"
            "INSERT INTO TBLSATIRSBASLIK (KARTNO, CARIID, DELETED, TARIH) VALUES (2, -5, 0, '2024-01-03');\n"
            "INSERT INTO TBLSATIRSHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTOTOPLAMI, "
            "DEPOID) VALUES (2, 100, 11, 2, 5, 0, 3)",
            "SELECT ISLEMTIPI, DEPOID, DEPOKODU, DEPOADI, FIRMAADI FROM STOKDURUMU ORDER BY ISLEMTIPI",
            "157|3|D3|ÜÇÜNCÜ DEPO|ÜRETİME ÇIKIŞ\n243|0|NULL|NULL|NULL" },
        // Price times quantity of an ordinary line must not overflow the statement's arithmetic.
        ViewCase { "AmountsOfARealisticLine",
            STOCK_MASTER "INSERT INTO TBLSATFATBASLIK (KARTNO, CARIID, DELETED, TARIH, ALTISKONTO1Y, ALTISKONTO2Y) "
                         "VALUES (5, 7, 0, '2024-01-02', 0, 0);\n"
                         "INSERT INTO TBLSATFATHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTOTOPLAMI, "
                         "DEPOID) VALUES (5, 100, 11, 40, 1500.25, 0, 3)",
            "SELECT CIKAN, NETFIYATI, BORC, ALACAK, AY, YIL FROM STOKDURUMU", "40|1500.25|0|60010|1|2024" },
        // A unit price above ten million still reads: the net price is not worked out at twelve decimals.
        ViewCase { "NetPriceOfAnExpensiveLine",
            STOCK_MASTER "INSERT INTO TBLSATFATBASLIK (KARTNO, CARIID, DELETED, TARIH, ALTISKONTO1Y, ALTISKONTO2Y) "
                         "VALUES (5, 7, 0, '2024-01-02', 10, 0);\n"
                         "INSERT INTO TBLSATFATHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTOTOPLAMI, "
                         "DEPOID) VALUES (5, 100, 11, 3, 12500000, 1500000, 3)",
            "SELECT NETFIYATI, ISKONTOTOPLAMI FROM STOKHAREKET", "10800000|5100000" },
        ViewCase { "StockPerDepot",
            STOCK_MASTER "INSERT INTO TBLSTOKLAR (KARTNO, ANABIRIM, DELETED) VALUES (200, 11, 1);\n"
                         "INSERT INTO TBLSTOKLAR (KARTNO, ANABIRIM, DELETED) VALUES (300, 99, 0);\n"
                         "INSERT INTO TBLSAYIM (BIRIMID, MIKTAR, TARIH, DEPOID) VALUES (10, 2, '2024-02-01', 3);\n"
                         "INSERT INTO TBLSAYIM (BIRIMID, MIKTAR, TARIH, DEPOID) VALUES (11, -24, '2024-02-01', 3);\n"
                         "INSERT INTO TBLSAYIM (BIRIMID, MIKTAR, TARIH, DEPOID) VALUES (11, 5, '2024-02-01', 4);\n"
                         "INSERT INTO TBLDEVIR (MODULID, KARTNO, DEVIR, TLDEVIR, PB) VALUES (2, 200, 5, 1, 0);\n"
                         "INSERT INTO TBLDEVIR (MODULID, KARTNO, DEVIR, TLDEVIR, PB) VALUES (2, 300, 5, 1, 0)",
            "SELECT STOKID, DEPOID, DEPO FROM DEPOSTOKDURUMU ORDER BY STOKID, DEPOID", "100|4|5\n300|1|NULL" }));

// Sales invoices stand on the debit side and purchases on the credit side, with lira and the
// account's currency in separate columns. A transfer of 10 at rate 30 gives 300 in lira and 10 /
// 30 = 0.3333 in the account's currency; the one on a day without a rate counts at 1. The detailed
// line adds 18 percent tax to 10, giving 11.8, takes off 10 percent for 10.62 and has 3 x 10.62 =
// 31.86 as its debit. Income whose cash operation is unknown keeps its row, with both sides 0.
INSTANTIATE_TEST_SUITE_P(Account, ViewCases,
    ::testing::Values(
        ViewCase { "CarryOverOnTheDebitSide",
            "INSERT INTO TBLDEVIR (MODULID, KARTNO, DEVIR, TLDEVIR, DOVIZDEVIR, KUR) VALUES (1, 7, 150, 150, 150, 1)",
            "SELECT ISLEM, TUTARI, BORC, TLBORC, CARIBORC, ALACAK, TLALACAK, CARIALACAK, AY, YIL, VADE, DOVIZ "
            "FROM CARIDOKUM",
            "Devir|150|150|150|150|0|0|0|1|{Y}|{Y}-01-01 00:00:00|TL" },
        ViewCase { "CarryOverOnTheCreditSide",
            "INSERT INTO TBLDEVIR (MODULID, KARTNO, DEVIR, TLDEVIR, DOVIZDEVIR, KUR) VALUES (1, 7, -40, -40, -40, 1)",
            "SELECT TUTARI, BORC, TLBORC, CARIBORC, ALACAK, TLALACAK, CARIALACAK FROM CARIDOKUM", "40|0|0|0|40|40|40" },
        // Lira amounts stay exact: a single-precision value would read 12345679.
        ViewCase { "InvoicesOnBothSides",
            "INSERT INTO TBLSATFATBASLIK (KARTNO, CARIID, DELETED, TARIH, TUTARI, CARIDOVIZTUTARI, KDV, DEPOID) "
            "VALUES (1, 7, 0, '2024-01-02', 1180, 590, 180, 1);\n"
            "INSERT INTO TBLALFATBASLIK (KARTNO, CARIID, DELETED, TARIH, TUTARI, CARIDOVIZTUTARI, KUR) "
            "VALUES (2, 7, 0, '2024-01-03', 12345678.91, 12345678.91, 1)",
            "SELECT ISLEMTIPI, BORC, TLBORC, CARIBORC, ALACAK, TLALACAK, CARIALACAK, KUR, KDV FROM CARIDOKUM "
            "ORDER BY ISLEMTIPI",
            "2|1180|1180|590|0|0|0|1|180\n3|0|0|0|12345678.91|12345678.91|12345678.91|1|NULL" },
        ViewCase { "InvoicedDispatchHasNoRow",
            "INSERT INTO TBLSATIRSBASLIK (KARTNO, CARIID, DELETED, FATURALASTI, TARIH, TUTARI) "
            "VALUES (1, 7, 0, 1, '2024-01-02', 10);\n"
            "INSERT INTO TBLSATIRSHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTOTOPLAMI, KDV) "
            "VALUES (1, 100, 11, 1, 10, 0, 18)",
            "SELECT (SELECT COUNT(*) FROM CARIDOKUM) + (SELECT COUNT(*) FROM DETAYCARIDOKUM) FROM RDB$DATABASE", "0" },
        ViewCase { "AccountTransfer",
            "INSERT INTO TBLCARI (KARTNO, FIRMAADI) VALUES (7, 'YEDİ TİC.');\n"
            "INSERT INTO TBLCARIVIRMAN (KARTNO, CARIID, TUTARI, CARIDOVIZTUTARI, DELETED, TARIH) "
            "VALUES (1, 7, 300, 300, 0, '2024-02-01');\n"
            "INSERT INTO TBLCARIVIRMANDETAY (BASLIKID, CARIID, TUTAR) VALUES (1, 8, 100);\n"
            "INSERT INTO TBLCARIVIRMANDETAY (BASLIKID, CARIID, TUTAR) VALUES (1, 9, 200)",
            "SELECT CARIID, ISLEM, TUTARI, BORC, ALACAK, TLALACAK FROM CARIDOKUM ORDER BY CARIID",
            "7|Cari Karta Virman|300|300|0|0\n8|Cari Karttan Virman\\\\YEDİ TİC.|300|0|100|100\n"
            "9|Cari Karttan Virman\\\\YEDİ TİC.|300|0|200|200" },
        // A bank transfer counts in the bank account's currency at that day's rate, 1 when the day has none.
        ViewCase { "BankTransfersOnBothSides",
            "INSERT INTO TBLDOVIZLER (KARTNO, SEMBOL) VALUES (2, 'USD');\n"
            "INSERT INTO TBLBANKALAR (KARTNO, BANKAADI, DOVIZID) VALUES (33, 'B33', 2);\n"
            "INSERT INTO TBLKURLAR (DOVIZID, TARIH, SATIS) VALUES (2, '2024-03-01', 30);\n"
            "INSERT INTO TBLBANKAGELENHAVALE (KARTNO, BANKAID, DELETED, TARIH, BASLIKKURU) "
            "VALUES (5, 33, 0, '2024-03-01', 1);\n"
            "INSERT INTO TBLBANKAGELENHAVALEDETAY (BASLIKID, CARIID, TUTAR, KUR) VALUES (5, 7, 10, 30);\n"
            "INSERT INTO TBLBANKAGIDENHAVALE (KARTNO, BANKAID, DELETED, TARIH, BASLIKKURU) "
            "VALUES (6, 33, 0, '2024-03-02', 1);\n"
            "INSERT INTO TBLBANKAGIDENHAVALEDETAY (BASLIKID, CARIID, TUTAR, KUR) VALUES (6, 7, 4, 1)",
            "SELECT ISLEM, CARIID, DEPOID, KUR, DOVIZ, ALACAK, BORC, TLALACAK, TLBORC, CARIALACAK, CARIBORC "
            "FROM CARIDOKUM ORDER BY ISLEMTIPI",
            "Gelen Havale|7|33|30|USD|10|0|300|0|0.3333|0\nGiden Havale|7|33|1|USD|0|4|0|4|0|4" },
        // The carry-over, transfer and income rows of the statement reach the detailed statement too.
        ViewCase { "CarryOverAndIncomeInTheDetailedStatement",
            "INSERT INTO TBLDEVIR (MODULID, KARTNO, DEVIR, TLDEVIR, DOVIZDEVIR, KUR) VALUES (1, 7, 100, 300, 100, 3);\n"
            "INSERT INTO TBLKASAISLEMLER (ID, TIP, ISLEMADI) VALUES (55, 0, 'KİRA');\n"
            "INSERT INTO TBLCARIGELIRGIDER (ID, CARIID, TUTAR, KUR, CARIDOVIZTUTARI, ISLEM, TARIH) "
            "VALUES (900, 7, 50, 2, 25, 55, '2024-03-01')",
            "SELECT ISLEMTIPI, ISLEM, STOKKODU, BORC, ALACAK, DOVIZID, CARIDOVIZKURU FROM DETAYCARIDOKUM "
            "ORDER BY ISLEMTIPI",
            "-1|Devir|NAKİT|100|0|1|3\n184|KİRA|NAKİT|50|0|1|2" },
        ViewCase { "IncomeWithoutItsCashOperation",
            "INSERT INTO TBLCARIGELIRGIDER (CARIID, TUTAR, KUR, ISLEM, TARIH) VALUES (7, 50, 1, 99, '2024-03-01')",
            "SELECT ACIKLAMA, BORC, ALACAK, ISLEMTIPI, AY, YIL FROM CARIDOKUM", "CARİDEN GİDER|0|0|184|3|2024" },
        ViewCase { "DetailedInvoiceLine",
            "INSERT INTO TBLSATFATBASLIK (KARTNO, CARIID, DELETED, TARIH, TUTARI, ALTISKONTO1Y, ALTISKONTO2Y) "
            "VALUES (1, 7, 0, '2024-01-02', 31.86, 10, 0);\n"
            "INSERT INTO TBLSATFATHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, ISKONTOTOPLAMI, KDV) "
            "VALUES (1, 100, 11, 3, 10, 0, 18)",
            "SELECT ISLEM, BRUTFIYATI, FIYATI, BORC, ALACAK FROM DETAYCARIDOKUM", "SATIŞ|11.8|10.62|31.86|NULL" },
        ViewCase { "CollectionAndReturnLines",
            "INSERT INTO TBLCARIGIRIS (KARTNO, CARIID, DELETED, TARIH, TUTARI) VALUES (1, 7, 0, '2024-03-01', 10);\n"
            "INSERT INTO TBLCARIGIRISDETAY (BASLIKID, ISLEM, TUTAR, ACIKLAMA) VALUES (1, 4, 10, 'x');\n"
            "INSERT INTO TBLCARICIKIS (KARTNO, CARIID, DELETED, TARIH, TUTARI) VALUES (2, 7, 0, '2024-03-02', 20);\n"
            "INSERT INTO TBLCARICIKISDETAY (BASLIKID, ISLEM, TUTAR, ACIKLAMA) VALUES (2, 4, 20, 'y');\n"
            "INSERT INTO TBLCARIGIRISIADE (KARTNO, CARIID, DELETED, TARIH, TUTARI, CARIDOVIZTUTARI) "
            "VALUES (3, 7, 0, '2024-03-03', 30, 30);\n"
            "INSERT INTO TBLCARIGIRISIADEDETAY (BASLIKID, ISLEM, TUTAR, ACIKLAMA) VALUES (3, 0, 30, 'z')",
            "SELECT D.ISLEMTIPI, D.CINSI, D.BORC, D.ALACAK, F.ISLEMACIKLAMA, F.GIREN, F.CIKAN FROM DETAYCARIDOKUM D "
            "JOIN FINANSMANHAREKET F ON F.KARTNO = D.KARTNO AND F.ISLEMID = D.ISLEMTIPI ORDER BY D.ISLEMTIPI",
            "0|ŞAHSİ ÇEKy|20|NULL|ŞAHSİ ÇEKy|0|20\n1|NULL|NULL|10|NULL|10|0\n"
            "12|NAKİTz|30|NULL|NAKİT\\\\z|30|0" }));

// Cheque 501 was passed on, so its status names the second account and the date, while 502 is in
// clearing and names the bank. A cheque whose bank collection is deleted has no row at all. Among
// the cash carry-overs, 0.0005 reads as 0 on both sides, 250 comes in, and -30 goes out as 30. Of
// the collection lines, kind 0 reaches the cash view and kind 5 does not, so its 99 must be
// absent. The case of the returned document also creates rows of other kinds, which its WHERE
// leaves out.
INSTANTIATE_TEST_SUITE_P(DocumentsAndCash, ViewCases,
    ::testing::Values(
        ViewCase { "ChequePassedOnAndInClearing",
            "INSERT INTO TBLCARI (KARTNO, FIRMAADI, FIRMAKODU) VALUES (7, 'YEDİ', 'C7');\n"
            "INSERT INTO TBLCARI (KARTNO, FIRMAADI, FIRMAKODU) VALUES (8, 'SEKİZ', 'C8');\n"
            "INSERT INTO TBLCARIGIRIS (KARTNO, CARIID, DELETED, TARIH) VALUES (1, 7, 0, '2024-03-01');\n"
            "INSERT INTO TBLCEKGIRIS (ID, BASLIKID, TUTARI, STATUS, KUR) VALUES (501, 1, 100, 3, 1);\n"
            "INSERT INTO TBLCEKGIRIS (ID, BASLIKID, TUTARI, STATUS, KUR) VALUES (502, 1, 200, 7, 1);\n"
            "INSERT INTO TBLCARICIKIS (KARTNO, CARIID, DELETED, TARIH) VALUES (4, 8, 0, '2024-04-05');\n"
            "INSERT INTO TBLCARICIKISDETAY (BASLIKID, ISLEM, EVRAKID, TUTAR) VALUES (4, 9, 501, 100);\n"
            "INSERT INTO TBLBANKALAR (KARTNO, BANKAADI, BANKAKODU) VALUES (33, 'B33', 'K33');\n"
            "INSERT INTO TBLBANKATAKAS (KARTNO, BANKAID, DELETED, TARIH) VALUES (6, 33, 0, '2024-04-06');\n"
            "INSERT INTO TBLBANKATAKASDETAY (BASLIKID, ISLEM, EVRAKID, TUTARI) VALUES (6, 1, 502, 200)",
            "SELECT EVRAKID, EvrakTipi, BANKA, DURUM, CFIRMAKODU, CCARIID, GFIRMAADI, PARABIRIMI, DOVIZID, "
            "TAKASBANKAADI FROM TUMEVRAKLAR ORDER BY EVRAKID",
            "501|ÇEK|-1|Ciro\\\\05.04.2024\\\\SEKİZ|C8|8|YEDİ|TL|0|NULL\n"
            "502|ÇEK|33|Takasta|NULL|NULL|YEDİ|TL|0|B33" },
        ViewCase { "CardReceiptAndPaymentAdvices",
            "INSERT INTO TBLCARIGIRIS (KARTNO, CARIID, DELETED, TARIH) VALUES (1, 7, 0, '2024-03-01');\n"
            "INSERT INTO TBLVISAGIRIS (ID, BASLIKID, TUTARI, STATUS, BANKA) VALUES (601, 1, 50, 0, 2);\n"
            "INSERT INTO TBLCARICIKIS (KARTNO, CARIID, DELETED, TARIH) VALUES (4, 8, 0, '2024-04-05');\n"
            "INSERT INTO TBLCARICIKISDETAY (ID, BASLIKID, ISLEM, TUTAR) VALUES (701, 4, 7, 10);\n"
            "INSERT INTO TBLCARICIKISDETAY (ID, BASLIKID, ISLEM, TUTAR) VALUES (702, 4, 8, 20)",
            "SELECT EVRAKID, ISLEM, EvrakTipi, KUR, PARABIRIMI, DOVIZID, VADE, DURUM FROM TUMEVRAKLAR ORDER BY EVRAKID",
            "601|3|VISA|1|TL|0|2024-03-01 00:00:00|Portföyde\n701|11|DEKONT|NULL|TL|0|NULL|NULL\n"
            "702|12|DEKONT|NULL|TL|0|NULL|NULL" },
        ViewCase { "ChequeOfADeletedBankCollection",
            "INSERT INTO TBLCARIGIRIS (KARTNO, CARIID, DELETED, TARIH) VALUES (1, 7, 0, '2024-03-01');\n"
            "INSERT INTO TBLCEKGIRIS (ID, BASLIKID, TUTARI, STATUS) VALUES (501, 1, 100, 1);\n"
            "INSERT INTO TBLBANKATAHSILAT (KARTNO, DELETED, TARIH) VALUES (9, 1, '2024-04-06');\n"
            "INSERT INTO TBLBANKATAHSILATDETAY (BASLIKID, ISLEM, EVRAKID) VALUES (9, 1, 501)",
            "SELECT COUNT(*) FROM TUMEVRAKLAR", "0" },
        ViewCase { "CashCarryOvers",
            "INSERT INTO TBLDEVIR (MODULID, KARTNO, DEVIR, PB) VALUES (35, 1, 0.0005, 0);\n"
            "INSERT INTO TBLDEVIR (MODULID, KARTNO, DEVIR, PB) VALUES (35, 2, 250, 0);\n"
            "INSERT INTO TBLDEVIR (MODULID, KARTNO, DEVIR, PB) VALUES (35, 3, -30, 0)",
            "SELECT KASA, GIREN, CIKAN, ISLEMADI, GRUPADI FROM KASAHAREKET ORDER BY KASA",
            "1|0|0|Devir|DEVİR\n2|250|0|Devir|DEVİR\n3|0|30|Devir|DEVİR" },
        ViewCase { "CollectionAndPaymentLines",
            "INSERT INTO TBLCARI (KARTNO, FIRMAADI) VALUES (7, 'YEDİ');\n"
            "INSERT INTO TBLCARIGIRIS (KARTNO, CARIID, DELETED, TARIH, BELGENO) VALUES (1, 7, 0, '2024-03-01', 'B1');\n"
            "INSERT INTO TBLCARIGIRISDETAY (BASLIKID, ISLEM, TUTAR, VADE) VALUES (1, 0, 15, '2024-03-09');\n"
            "INSERT INTO TBLCARIGIRISDETAY (BASLIKID, ISLEM, TUTAR) VALUES (1, 5, 99);\n"
            "INSERT INTO TBLCARICIKIS (KARTNO, CARIID, DELETED, TARIH, KASA) VALUES (2, 7, 0, '2024-03-02', 4);\n"
            "INSERT INTO TBLCARICIKISDETAY (BASLIKID, ISLEM, TUTAR) VALUES (2, 9, 40)",
            "SELECT ISLEMTIPI, KASA, GIREN, CIKAN, ACIKLAMA, ALTGRUPADI FROM KASAHAREKET ORDER BY ISLEMTIPI",
            "0|4|0|40|NULL|ÖDEME\n1|1|15|0|YEDİ\\\\01.03.2024\\\\B1\\\\09.03.2024|TAHSİLAT" },
        ViewCase { "ReturnedDocumentClearingAndBankCash",
            "INSERT INTO TBLCARI (KARTNO, FIRMAADI) VALUES (8, 'SEKİZ');\n"
            "INSERT INTO TBLCARIGIRIS (KARTNO, CARIID, DELETED, TARIH, KASA) VALUES (1, 7, 0, '2024-03-01', 2);\n"
            "INSERT INTO TBLCARIGIRISDETAY (ID, BASLIKID, ISLEM, TUTAR) VALUES (501, 1, 1, 100);\n"
            "INSERT INTO TBLCEKGIRIS (ID, BASLIKID, TUTARI, STATUS) VALUES (501, 1, 100, 4);\n"
            "INSERT INTO TBLCARICIKIS (KARTNO, CARIID, DELETED, TARIH) VALUES (4, 8, 0, '2024-04-05');\n"
            "INSERT INTO TBLCARICIKISDETAY (BASLIKID, ISLEM, EVRAKID, TUTAR) VALUES (4, 1, 501, 100);\n"
            "INSERT INTO TBLCARIGIRISIADE (KARTNO, CARIID, DELETED, TARIH, BELGENO, KASA) "
            "VALUES (6, 7, 0, '2024-04-10', 'I6', 5);\n"
            "INSERT INTO TBLCARIGIRISIADEDETAY (BASLIKID, ISLEM, EVRAKID, TUTAR, VADE) "
            "VALUES (6, 1, 501, 100, '2024-06-30');\n"
            "INSERT INTO TBLBANKALAR (KARTNO, BANKAADI, SUBE, DOVIZID) VALUES (33, 'B33', 'ŞUBE', 0);\n"
            "INSERT INTO TBLBANKATAKAS (KARTNO, BANKAID, DELETED, TARIH, BELGENO) VALUES (7, 33, 0, '2024-04-11', "
            "'T7');\n"
            "INSERT INTO TBLBANKATAKASDETAY (BASLIKID, ISLEM, EVRAKID, TUTARI) VALUES (7, 1, 501, 100);\n"
            "INSERT INTO TBLBANKANAKITGIRIS (KARTNO, BANKAID, DELETED, TARIH, ACIKLAMA) "
            "VALUES (8, 33, 0, '2024-04-12', 'YATAN');\n"
            "INSERT INTO TBLBANKANAKITGIRISDETAY (BASLIKID, KASAID, TUTAR) VALUES (8, 3, 70)",
            "SELECT ISLEMTIPI, KASA, CIKAN, GIREN, ACIKLAMA, ISLEMADI, ARAGRUPADI FROM KASAHAREKET "
            "WHERE ISLEMTIPI IN (13, 17, 163) ORDER BY ISLEMTIPI",
            "13|3|70|0|B33\\\\ŞUBE|YATAN|NAKİT GİRİŞ\n"
            "17|5|100|0|SEKİZ\\\\10.04.2024\\\\I6\\\\30.06.2024|CARİ GİRİŞ İADE|TAHSİL EVRAK İADE\n"
            "163|2|100|0|B33\\\\11.04.2024\\\\T7|TAKASA ÇIKIŞ|TAKASA ÇIKIŞ" },
        // Every row's TARIH is a date-time, the staff rows' too, so the view filters and sorts by date.
        ViewCase { "StaffAdvanceAndSalary",
            "INSERT INTO TBLPERSONEL (KARTNO, AD, SOYAD) VALUES (3, 'ALİ', 'VELİ');\n"
            "INSERT INTO TBLPERSONELHAREKET (PERSONELID, TARIH, BORC, TIP, ACIKLAMA) "
            "VALUES (3, '2024-05-06 10:00', 500, 4, 'avans');\n"
            "INSERT INTO TBLPERSONELHAREKET (PERSONELID, TARIH, BORC, TIP, ACIKLAMA) "
            "VALUES (3, '2024-04-30 18:00', 9000, 0, 'maaş');\n"
            "INSERT INTO TBLKASAHAREKET (TARIH, KASA, ISLEM, TUTAR) VALUES ('2024-05-01', 1, 77, 5)",
            "SELECT TARIH, ISLEMTIPI, KASA, CIKAN, GIREN, ACIKLAMA, BELGEACIKLAMA FROM KASAHAREKET "
            "WHERE TARIH >= '2024-04-01' ORDER BY TARIH",
            "2024-04-30 18:00:00|88|1|9000|0|ALİ\\ VELİ|PERSONEL MAAŞ\n"
            "2024-05-01 00:00:00|15|1|5|5|NULL|\n"
            "2024-05-06 10:00:00|87|1|500|0|ALİ\\ VELİ|PERSONEL AVANS" }));

// Keeps only the first column of each row, in the query's order. The comparisons below are exact,
// so the query itself has to trim and sort.
QStringList names(QSqlDatabase db, const QString& sql)
{
    QStringList result;
    for (const QStringList& row : sqlRows(db, sql))
        result << row.value(0);
    return result;
}

// A relation with view BLR is a view, one without it is a table. The system flag can be NULL for
// user objects, hence the COALESCE, and the names are stored padded with blanks, hence the TRIM.
const char kViewNames[] = "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL "
                          "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1";
// The engine makes indexes of its own for primary, unique and foreign keys and names them RDB$
// plus more, without marking them as system objects. Leaving them out by name keeps the list to
// the indexes the catalogue creates.
const char kIndexNames[] = "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                           "AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$' ORDER BY 1";

// The catalogue lists its indexes in the order they are built, while the query returns them by
// name, so they are sorted here before the two are compared. The comparison is exact, which means
// an entry has to be spelled as the engine stores the name.
QStringList expectedIndexNames()
{
    QStringList result;
    for (const schema::IndexEntry& entry : schema::kIndexList)
        result << QString::fromLatin1(entry.name);
    result.sort();
    return result;
}

// Reads the result from the system tables and not from the build's messages, because an announced
// view need not exist: BANKAHAREKET is announced but is not among these eight.
TEST(ViewsAndIndexes, TheBuildCreatesEightViewsAndEveryIndex)
{
    QSqlDatabase db = sharedBuild().file.db();
    EXPECT_EQ(names(db, kViewNames),
        QStringList({ "CARIDOKUM", "DEPOSTOKDURUMU", "DETAYCARIDOKUM", "FINANSMANHAREKET", "KASAHAREKET", "STOKDURUMU",
            "STOKHAREKET", "TUMEVRAKLAR" }));
    const QStringList indexes = names(db, kIndexNames);
    // The fixed number is needed besides the comparison below. An entry lost from kIndexList would
    // disappear from the created and the expected names together, and only this count would show
    // it. Adding an index means raising it.
    EXPECT_EQ(indexes.size(), 325);
    EXPECT_EQ(indexes, expectedIndexNames());
    // Each index covers the listed columns in key order.
    EXPECT_EQ(names(db,
                  "SELECT LIST(TRIM(RDB$FIELD_NAME), ',') FROM (SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
                  "WHERE RDB$INDEX_NAME = 'TBLCARIMUADILKODLAR_INDEX' ORDER BY RDB$FIELD_POSITION)"),
        QStringList({ "KALITEID,EBATID,DESENID,RENKID,CARIID" }));
}

// Picks the view announcements out of all the build's messages and checks their order, which is
// the order of kViewEntries and not the alphabetical one of the database query above.
TEST(ViewsAndIndexes, TheBuildAnnouncesEveryViewInOrder)
{
    QStringList viewTexts;
    for (const QString& message : sharedBuild().messages) {
        // The ending marks an announcement, whatever the view's name is; messages about tables and
        // indexes end differently and are passed over.
        if (message.endsWith(QStringLiteral(" Viewi Oluşturuluyor...")))
            viewTexts << message;
    }
    // Stops the test here if the count is wrong, because the fixed positions below, up to 14,
    // would otherwise read past the end of a shorter list.
    ASSERT_EQ(viewTexts.size(), 19);
    EXPECT_EQ(viewTexts.first(), "STOKHAREKET Viewi Oluşturuluyor...");
    EXPECT_EQ(viewTexts[2], "BANKAHAREKET Viewi Oluşturuluyor...");
    EXPECT_EQ(viewTexts[14], "KASAHAREKET Viewi Oluşturuluyor...");
    EXPECT_EQ(viewTexts.last(), "URUNAGACI Viewi Oluşturuluyor...");
    // Announcement i must belong to entry i, so moving an entry in kViewEntries moves its message
    // too. The four fixed names above catch a change that alters the list and the messages alike.
    for (int i = 0; i < schema::kViewCount; ++i)
        EXPECT_EQ(viewTexts[i], schema::viewProgressText(QString::fromLatin1(schema::kViewEntries[i].name)));
}

// Ties the numbers of messages to the lengths of the two lists, so an entry that is skipped or
// handled twice shows up as a wrong count.
TEST(ViewsAndIndexes, TheBuildReportsEveryIndexDropAndCheck)
{
    const QStringList& messages = sharedBuild().messages;
    int drops = 0;
    int checks = 0;
    for (const QString& message : messages) {
        drops += message.endsWith(QStringLiteral(" Siliniyor...")) ? 1 : 0;
        checks += message.endsWith(QStringLiteral(" İndexi Kontrol Ediliyor...")) ? 1 : 0;
    }
    // Indexes are dropped in two places: once for each entry of the drop list, and again inside
    // each check, just before the index is created. That is why both counts are added.
    EXPECT_EQ(drops, schema::kDropIndexCount + schema::kIndexCount);
    EXPECT_EQ(checks, schema::kIndexCount);
    // Guards the fixed position below. The first drop is the build's second message, at position
    // 1.
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages[1], "KVRTBLETIKET Tablosu İçin KVRTBLETIKET_INDEX Siliniyor...");
    // Each check announces itself, then its drop.
    const qsizetype check
        = messages.indexOf(QStringLiteral("KVRTBLETIKET Tablosu İçin KVRTBLETIKET_INDEX İndexi Kontrol Ediliyor..."));
    // indexOf gives -1 when the message is missing, and the first drop stands at position 1. Being
    // greater than 1 therefore proves both that the check was announced and that it came after the
    // drop list had begun.
    ASSERT_GT(check, 1);
    // value() gives an empty text past the end, so a check that happened to be the last message
    // fails the comparison and does not crash the test.
    EXPECT_EQ(messages.value(check + 1), "KVRTBLETIKET Tablosu İçin KVRTBLETIKET_INDEX Siliniyor...");
}

// Leaves one table out so that an index cannot be created, checks how far the walk got, then adds
// the table and runs the whole walk again over the indexes that already exist.
TEST(ViewsAndIndexes, AFailingIndexEndsTheWalkAndASecondRunCompletesIt)
{
    // A private database, because the half-built state would spoil the shared build for the other
    // tests.
    FirebirdFile file;
    QSqlDatabase db = file.db();
    db::Connection& conn = file.conn();
    schema::TFireBirdTables catalogue;
    catalogue.FSubeTableName = "TBLSUBELER";
    TFireBirdTable table;
    const int missing = schema::TFBTablolarDatabase::IndexOfKey("TBLCARI");
    for (int i = 0; i < schema::TFBTablolarDatabase::TableCount(); ++i) {
        // TBLCARI is held back to provoke the error. The diagram table is not created either, so
        // the second run also shows that the index list does not need it.
        if (i != missing && QLatin1String(schema::TFBTablolarDatabase::Table(i).key) != QLatin1String("sysdiagrams"))
            catalogue.CreateTable(conn, i, table);
    }
    // The error has to reach the caller. The indexes made before it stay in place, as the count
    // below shows.
    EXPECT_THROW(catalogue.CreateIndex(conn), vz::Error);
    int before = 0;
    // Finds the first index on the missing table, which is where the walk must have stopped. The
    // loop has no end condition of its own and relies on kIndexList holding an entry for TBLCARI.
    while (QLatin1String(schema::kIndexList[before].table) != QLatin1String("TBLCARI"))
        ++before;
    // If that entry is at position 5, entries 0 to 4 exist and nothing later does. A larger number
    // would mean the walk went on after the error, a smaller one that it stopped early or undid
    // its work.
    EXPECT_EQ(names(db, kIndexNames).size(), before);

    catalogue.CreateTable(conn, missing, table);
    // Nothing has to be cleaned up before repeating the walk: each check drops its index before
    // creating it, so those left by the first run are no obstacle.
    ASSERT_NO_THROW(catalogue.CreateIndex(conn));
    EXPECT_EQ(names(db, kIndexNames), expectedIndexNames());
}

// Checks the statement texts and the two lists without a database, so a slip in spelling shows up
// apart from any engine error.
TEST(ViewsAndIndexes, IndexStatementsAndLookups)
{
    EXPECT_EQ(schema::createIndexSql("KVRTBLETIKET_INDEX", "KVRTBLETIKET", "OKUNDU,SERINO"),
        "Create Index KVRTBLETIKET_INDEX ON KVRTBLETIKET(OKUNDU,SERINO)");
    // A quote inside the name is doubled, so O'X stays one literal in the statement. The two
    // blanks before the equals sign belong to the expected text.
    EXPECT_EQ(schema::indexLookupSql("O'X"), "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME  = 'O''X'");
    // The drop list holds every created name, and the lower-case name exactly as written.
    QSet<QString> drops;
    for (const schema::IndexEntry& entry : schema::kDropList)
        drops << QString::fromLatin1(entry.name);
    // A set drops repeated names, so equal sizes prove that no name is in the drop list twice. A
    // duplicate would also put the drop count of the message test in doubt.
    EXPECT_EQ(drops.size(), schema::kDropIndexCount);
    // The comparison respects case, so an upper-case spelling of this name would not satisfy it.
    EXPECT_TRUE(drops.contains("TBLPDKSGIRISCIKISLAR_idx"));
    int created = 0;
    for (const schema::IndexEntry& entry : schema::kIndexList)
        created += drops.contains(QString::fromLatin1(entry.name)) ? 1 : 0;
    // The code expects 28 created names that the drop list does not have: of 325 created, 297 are
    // found. Those 28 are still dropped on a repeated run, by their own check. Adding an index to
    // one list only changes this difference.
    EXPECT_EQ(created, schema::kIndexCount - 28);
}

} // namespace

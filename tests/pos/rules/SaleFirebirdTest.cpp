// The open sale on a real embedded database: the working tables in the Firebird dialect, lines made by
// scanning, merged, changed and deleted, and the discounts, each checked against what the table holds.
#include "pos/TillTestSupport.h"

#include "data/Error.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleTable.h"
#include "pos/rules/TillDb.h"

#include <gtest/gtest.h>

using namespace vz;

namespace {

// The module's connection, with one statement made to fail as a lost connection or a full disk would.
class FailingTillDb : public TModuleTillDb
{
public:
    using TModuleTillDb::TModuleTillDb;
    void exec(const QString& sql, const QVariantMap& params = {}) override
    {
        if (!failOn.isEmpty() && sql.startsWith(failOn)) {
            failOn.clear();
            throw Error(QStringLiteral("bağlantı koptu"));
        }
        TModuleTillDb::exec(sql, params);
    }
    QString failOn;
};

class SaleOnFirebird : public ::testing::Test
{
protected:
    void SetUp() override
    {
        till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 3);
        till.addItem(2, "8690002", "Peynir", "KG", 200, 0, false, 10);
        till.addItem(3, "8690003", "Çay", "ADET", 100, 0, false, 50, 1, 10);
        till.addAlternative(QStringLiteral("8690003K"), 3, 7, QStringLiteral("KIRMIZI"), 2, QStringLiteral("L"));
        sale.ShowMessage = [this](const TTillMessage& m) {
            messages << m.Headline;
            texts << m.Text;
        };
        sale.Table().CreateTables();
    }

    void TearDown() override
    {
        sale.Table().DropTables([this](const QString& t) { dropErrors << t; });
        EXPECT_TRUE(dropErrors.isEmpty()) << qPrintable(dropErrors.join('\n'));
    }

    double stored(int row, const char* column)
    {
        return till.storedLines().at(row).value(QLatin1String(column)).toDouble();
    }

    FbTill till;
    FailingTillDb db { till.dm };
    TSale sale { till.dm, db, true };
    QStringList messages, texts;
    QStringList dropErrors;
};

} // namespace

TEST_F(SaleOnFirebird, WorkingTablesAreTemporaryWithGeneratorAndTrigger)
{
    const QStringList create = TSaleTable::CreateStatements(true);
    EXPECT_TRUE(create.at(0).startsWith(QStringLiteral("ReCreate Global Temporary Table TERVOTABLE(")));
    EXPECT_TRUE(create.at(1).startsWith(QStringLiteral("ReCreate Global Temporary Table TERVOTEMPTABLE(")));
    EXPECT_TRUE(create.at(0).contains(QStringLiteral("ON COMMIT PRESERVE ROWS")));
    EXPECT_EQ(create.at(4),
        QStringLiteral(" CREATE TRIGGER TERVOTABLE_ID FOR TERVOTABLE \r\n ACTIVE BEFORE INSERT POSITION 0 \r\n AS \r\n "
                       "BEGIN \r\n   if (NEW.ID is NULL) then NEW.ID = GEN_ID(gen_TERVO_id, 1); \r\n END;\r\n"));
    const QStringList tables = till.dm->conn->GetTableNames(false);
    EXPECT_TRUE(tables.contains(QStringLiteral("TERVOTABLE")));
    EXPECT_TRUE(tables.contains(QStringLiteral("TERVOTEMPTABLE")));

    // A second start over the same file changes no structure: it empties only its own rows.
    ASSERT_GE(sale.EnterBarcode(QStringLiteral("8690001")), 0);
    const auto structure = [this] {
        return till.conn().GetTableNames(false).join(',').append(
            QString::number(till.dm->conn->GetTableNames(false).size()));
    };
    db::Query versions(till.dm->conn.get());
    versions.Open("SELECT MAX(RDB$FORMAT) FROM RDB$RELATIONS");
    const int format = versions.Fields(0).AsInteger();
    const QString before = structure();
    TSaleTable again(db, true);
    again.CreateTables();
    EXPECT_EQ(structure(), before);
    versions.Open("SELECT MAX(RDB$FORMAT) FROM RDB$RELATIONS");
    EXPECT_EQ(versions.Fields(0).AsInteger(), format);
    EXPECT_TRUE(till.storedLines().isEmpty());
    EXPECT_GE(again.Count(), 0);
}

TEST_F(SaleOnFirebird, AScanIsOneTransactionEvenThroughTheModulesLookUps)
{
    // The module's own look-ups inside the till's transaction leave it open: what follows them is
    // undone with it.
    db.begin();
    EXPECT_FALSE(till.dm->isMuadilBarkod(QStringLiteral("8690001")));
    int stok = 0;
    double quantity = 1;
    EXPECT_GT(till.dm->FindBirimKartNo(QStringLiteral("8690001"), stok, quantity), 0);
    EXPECT_TRUE(till.dm->conn->InTransaction());
    db.exec(QStringLiteral("INSERT INTO TERVOTABLE (CINSI) VALUES ('geri alınır')"));
    db.rollback();
    EXPECT_TRUE(till.storedLines().isEmpty());
    EXPECT_FALSE(till.dm->callerTransaction());
}

TEST_F(SaleOnFirebird, ScanMergeAndQuantityPrefix)
{
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("2x8690001")), 0);
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("8690001")), 0); // merged into the first line
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("8690003")), 1);
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("8690003K")), 2); // another colour: its own line
    ASSERT_EQ(till.storedLines().size(), 3);
    EXPECT_DOUBLE_EQ(stored(0, "MIKTARI"), 3);
    EXPECT_DOUBLE_EQ(stored(0, "FIYATI"), 10);
    EXPECT_DOUBLE_EQ(stored(0, "KDVDAHILFIYATI"), 11.8);
    EXPECT_DOUBLE_EQ(stored(0, "TUTARI"), 30);
    EXPECT_DOUBLE_EQ(stored(0, "KDVDAHILTUTARI"), 35.4);
    EXPECT_EQ(till.storedLines().at(2).value(QStringLiteral("RENK")).toString(), QStringLiteral("KIRMIZI"));
    EXPECT_EQ(till.storedLines().at(2).value(QStringLiteral("BEDENID")).toInt(), 2);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 35.4 + 200, 1e-9);

    // No new card can be made here: an unknown code is refused.
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("3x")), -1);
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("0000")), -1);
    EXPECT_EQ(messages, QStringList({ QStringLiteral("Ürün Bulunamadı") }));
    EXPECT_EQ(till.storedLines().size(), 3);

    // The table read back gives the same lines.
    const TSaleLines before = sale.Lines();
    sale.Table().Reload();
    ASSERT_EQ(sale.Lines().size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(sale.Lines().at(i).ID, before.at(i).ID);
        EXPECT_DOUBLE_EQ(static_cast<double>(sale.Lines().at(i).MIKTARI), static_cast<double>(before.at(i).MIKTARI));
    }
}

TEST_F(SaleOnFirebird, UnknownCodeOffersANewCardAndScansItOnceMade)
{
    // The small edition takes new stock cards: the cashier is asked, and a card made is looked up again.
    QStringList asked, made;
    sale.AskFor = [&](const QString& headline, const QString&) {
        asked << headline;
        return true;
    };
    sale.NewStock = [&](const QString& code) {
        made << code;
        till.addItem(9, code, QStringLiteral("Yeni Ürün"), QStringLiteral("ADET"), 5, 0, false, 1);
        return true;
    };
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("2x7770001")), 0);
    EXPECT_EQ(asked, QStringList({ QStringLiteral("Stok Bulunamadı") }));
    EXPECT_EQ(made, QStringList({ QStringLiteral("7770001") }));
    EXPECT_DOUBLE_EQ(stored(0, "MIKTARI"), 2);

    // Declined: nothing is made and nothing added.
    sale.AskFor = [&](const QString& headline, const QString&) {
        asked << headline;
        return false;
    };
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("7770002")), -1);
    EXPECT_EQ(made.size(), 1);
    EXPECT_EQ(till.storedLines().size(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SaleOnFirebird, WeighedLinesKeepTheirRealQuantity)
{
    sale.EnterBarcode(QStringLiteral("0.35x8690002"));
    sale.EnterBarcode(QStringLiteral("0.35x8690002"));
    ASSERT_EQ(till.storedLines().size(), 1);
    EXPECT_NEAR(stored(0, "MIKTARI"), 0.70, 1e-9);
    EXPECT_NEAR(stored(0, "TUTARI"), 140, 1e-9);

    sale.EnterBarcode(QStringLiteral("8690002")); // 1.70
    EXPECT_TRUE(sale.Minus(0));
    EXPECT_NEAR(stored(0, "MIKTARI"), 0.70, 1e-9);
    EXPECT_FALSE(sale.Minus(0)); // not above 1: nothing changes
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 140, 1e-9);

    // A price change keeps the weight too.
    EXPECT_TRUE(sale.SetPrice(0, 100));
    EXPECT_NEAR(stored(0, "MIKTARI"), 0.70, 1e-9);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 70, 1e-9);

    // The weighing window gives the weight of a kilogram item.
    sale.Settings.OtoTarti = true;
    sale.Settings.TeraziEkrani = true;
    sale.Settings.SatirBirlestir = false;
    sale.Weigh = [](long double& w) {
        w = 1.25L;
        return true;
    };
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("8690002")), 1);
    EXPECT_NEAR(stored(1, "MIKTARI"), 1.25, 1e-9);
    sale.Weigh = [](long double&) { return false; }; // cancelled: the typed quantity stays
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("2x8690002")), 2);
    EXPECT_NEAR(stored(2, "MIKTARI"), 2, 1e-9);
    // A scale below its tare adds nothing.
    sale.Weigh = [](long double& w) {
        w = -0.5L;
        return true;
    };
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("8690002")), -1);
    EXPECT_EQ(till.storedLines().size(), 3);
    EXPECT_EQ(messages.last(), QStringLiteral("Geçersiz Ağırlık"));
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Tartılan ağırlık (-0,500) "))) << texts.last().toStdString();
}

TEST_F(SaleOnFirebird, StockLimitRefusesAndKeepsTheLine)
{
    sale.Settings.EksiSatis = false;
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("4x8690001")), -1); // 3 in stock
    EXPECT_TRUE(till.storedLines().isEmpty());
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("2x8690001")), 0);
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("2x8690001")), -1); // the merge would go beyond
    EXPECT_DOUBLE_EQ(stored(0, "MIKTARI"), 2);
    EXPECT_TRUE(sale.Plus(0));
    EXPECT_FALSE(sale.Plus(0));
    EXPECT_FALSE(sale.SetQuantity(0, 5));
    EXPECT_DOUBLE_EQ(stored(0, "MIKTARI"), 3);
    EXPECT_EQ(messages.size(), 4);
    EXPECT_EQ(messages.first(), QStringLiteral("Ürün Miktarı Çok Fazla"));
}

TEST_F(SaleOnFirebird, ChangeQuantityPriceDiscountsDeleteAndClear)
{
    sale.Settings.StokKartIndirim = true; // the tea carries a 10 percent sales discount
    sale.EnterBarcode(QStringLiteral("8690001"));
    sale.EnterBarcode(QStringLiteral("8690003"));
    EXPECT_DOUBLE_EQ(stored(1, "ISKONTO"), 10);
    EXPECT_DOUBLE_EQ(stored(1, "NETFIYATI"), 90);
    EXPECT_NEAR(static_cast<double>(sale.Totals().SatirIskontosu), 10, 1e-9);

    sale.TypeQuantity(0, QStringLiteral("0.5")); // typed below 1: 1
    EXPECT_DOUBLE_EQ(stored(0, "MIKTARI"), 1);
    sale.TypeQuantity(0, QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(stored(0, "MIKTARI"), 4);
    EXPECT_DOUBLE_EQ(stored(0, "TUTARI"), 40);
    EXPECT_TRUE(sale.SetPrice(0, 23.6));
    EXPECT_DOUBLE_EQ(stored(0, "FIYATI"), 20);
    EXPECT_DOUBLE_EQ(stored(0, "KDVDAHILTUTARI"), 94.4);
    EXPECT_FALSE(sale.SetPrice(0, 0));

    // Gross 94.4 + 100 = 194.4; 19.44 off is 10 percent of every line before the line discount.
    sale.ApplyDocumentDiscount(19.44L);
    EXPECT_NEAR(stored(0, "NETFIYATI"), 18, 1e-9);
    EXPECT_NEAR(stored(1, "NETFIYATI"), 81, 1e-9);
    // The line discount counts on the price before the document discount (10 of the tea's 100), so the
    // document-level part shown is 194.4 - 165.96 - 10.
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 165.96, 1e-9);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskontoToplami), 18.44, 1e-9);
    sale.SetCustomerRates(10, 5);
    EXPECT_NEAR(stored(0, "NETFIYATI"), 17.1, 1e-9);
    // The line's VAT is its rate's VAT to the kuruş (12.312 on 73.872 with VAT), as the receipt shows it.
    EXPECT_NEAR(stored(0, "KDVTUTARI"), 12.31, 1e-9);

    EXPECT_TRUE(sale.DeleteLine(1, 7));
    EXPECT_EQ(till.storedLines().size(), 1);
    // The deleted line is logged at what it came to: 100 less its own 10 percent.
    EXPECT_EQ(till.deleteLog(), QStringList({ QStringLiteral("7/0/90") }));
    EXPECT_FALSE(sale.DeleteLine(0, 7)); // the only line: cancel the document instead
    EXPECT_EQ(messages.last(), QStringLiteral("Hatalı Kullanım"));

    sale.ClearWithLog(7);
    EXPECT_TRUE(till.storedLines().isEmpty());
    EXPECT_EQ(sale.Discounts.Isk1, 0);
    EXPECT_EQ(sale.Totals().IskT, 0);
    // A cleared sale is logged with its amount to pay, VAT included: 4 x 17.10 + 12.312 VAT, in kuruş.
    EXPECT_EQ(till.deleteLog().value(1), QStringLiteral("7/1/80.71"));
}

TEST_F(SaleOnFirebird, EndingEmptiesTheRowsKeepsTheTablesAndLogsFailures)
{
    ASSERT_GE(sale.EnterBarcode(QStringLiteral("8690001")), 0);
    sale.Table().DropTables([this](const QString& t) { dropErrors << t; });
    EXPECT_TRUE(dropErrors.isEmpty());
    EXPECT_TRUE(till.storedLines().isEmpty());
    EXPECT_TRUE(till.dm->conn->GetTableNames(false).contains(QStringLiteral("TERVOTABLE")));
    // Without a connection each statement fails, is logged, and none is thrown.
    till.dm->conn->Close();
    QStringList second;
    EXPECT_NO_THROW(sale.Table().DropTables([&](const QString& t) { second << t; }));
    EXPECT_EQ(second.size(), 2);
    EXPECT_TRUE(second.first().contains(QStringLiteral("DELETE FROM TERVOTABLE")));
    till.dm->conn->Open();
}

TEST_F(SaleOnFirebird, QuantitiesAndDiscountsOutOfBoundsAreRefusedAndChangeNothing)
{
    for (const char* text : { "-5x8690003", "1e4000x8690003", "99999999999999999999x8690003", "0x8690003" })
        EXPECT_EQ(sale.EnterBarcode(QString::fromLatin1(text)), -1) << text;
    EXPECT_EQ(messages, QStringList(4, QStringLiteral("Geçersiz Miktar")));
    EXPECT_TRUE(till.storedLines().isEmpty());

    ASSERT_EQ(sale.EnterBarcode(QStringLiteral("8690003")), 0); // 100, no VAT
    messages.clear();
    EXPECT_FALSE(sale.SetQuantity(0, 100000));
    EXPECT_TRUE(sale.SetQuantity(0, 2));
    EXPECT_NEAR(stored(0, "MIKTARI"), 2, 1e-9);
    // A typed 0 or less is no quantity: the line keeps its own, without a word about the upper bound.
    for (const long double typed : { 0.0L, -0.0L, -1.0L, -100000.0L })
        EXPECT_FALSE(sale.SetQuantity(0, typed)) << static_cast<double>(typed);
    EXPECT_NEAR(stored(0, "MIKTARI"), 2, 1e-9);
    EXPECT_EQ(sale.Lines().at(0).MIKTARI, 2);
    EXPECT_EQ(messages, QStringList { QStringLiteral("Geçersiz Miktar") }); // the 100000 alone

    // More than the sale comes to would leave a total below 0 to pay.
    EXPECT_FALSE(sale.ApplyDocumentDiscount(200.01L));
    EXPECT_FALSE(sale.ApplyDocumentDiscount(-1));
    EXPECT_EQ(messages, QStringList({ "Geçersiz Miktar", "İndirim Tutarı Geçersiz", "İndirim Tutarı Geçersiz" }));
    // The bound in the words the cashier reads every amount in.
    EXPECT_TRUE(texts.last().contains(QStringLiteral("(200,00 ₺)"))) << texts.last().toStdString();
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 200, 1e-9);
    EXPECT_TRUE(sale.ApplyDocumentDiscount(200));
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 0, 1e-9);
}

TEST_F(SaleOnFirebird, CustomerRatesAndCardPrices)
{
    sale.EnterBarcode(QStringLiteral("8690003")); // 100, no VAT
    ASSERT_TRUE(sale.SelectCustomer(4));
    EXPECT_EQ(sale.Customer().FirmaKodu, QStringLiteral("C4"));
    EXPECT_NEAR(static_cast<double>(sale.Customer().Bakiye), 1250.5, 1e-9);
    EXPECT_NEAR(stored(0, "NETFIYATI"), 85.5, 1e-9);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 85.5, 1e-9);

    // A discount amount replaces the rates; choosing the customer again brings them back.
    sale.ApplyDocumentDiscount(10);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 90, 1e-9);
    sale.SelectCustomer(4);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 85.5, 1e-9);

    // Back to the cash customer: the customer's rates go with it.
    sale.Discounts.Isk = 0;
    ASSERT_TRUE(sale.SelectCustomer(-1));
    EXPECT_EQ(sale.Customer().FirmaAdi, QStringLiteral("PEŞİN"));
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 100, 1e-9);

    sale.RiskCheck = [](int card) { return card != 4; };
    EXPECT_FALSE(sale.SelectCustomer(4));
    EXPECT_EQ(sale.Customer().FirmaAdi, QStringLiteral("PEŞİN"));

    sale.RepriceForCard(true, 2);
    EXPECT_NEAR(stored(0, "FIYATI"), 110, 1e-9);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 110, 1e-9);
    till.dm->FFiyatGrubu = 1;
    sale.RepriceForCard(false, 2);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 100, 1e-9);
}

TEST_F(SaleOnFirebird, ANewLineStoresTheAmountsOfAllItsPieces)
{
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("3x8690001")), 0);
    EXPECT_DOUBLE_EQ(stored(0, "TUTARI"), 30);
    EXPECT_NEAR(stored(0, "KDVTUTARI"), 5.4, 1e-9);
    EXPECT_NEAR(stored(0, "KDVDAHILTUTARI"), 35.4, 1e-9);

    // The minus key never takes a line below one piece.
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("8690003")), 1);
    EXPECT_FALSE(sale.Minus(1));
    EXPECT_DOUBLE_EQ(stored(1, "MIKTARI"), 1);
}

TEST_F(SaleOnFirebird, DocumentDiscountFollowsNewLinesAndEndsWithItsSale)
{
    sale.EnterBarcode(QStringLiteral("8690001")); // 11.80 with 18 percent VAT
    sale.ApplyDocumentDiscount(1.18L);
    EXPECT_NEAR(stored(0, "NETFIYATI"), 9, 1e-9);

    // A new line spreads the same amount over a larger sale: the first line's stored net price and VAT follow.
    sale.EnterBarcode(QStringLiteral("8690003")); // 100, no VAT
    const double share = 1 - 1.18 / 111.8;
    EXPECT_NEAR(stored(0, "NETFIYATI"), 10 * share, 1e-4);
    EXPECT_NEAR(stored(0, "KDVTUTARI"), 1.78, 1e-9); // 11.80 * share * 18 / 118 = 1.7810, to the kuruş
    EXPECT_NEAR(stored(1, "NETFIYATI"), 100 * share, 1e-4);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 111.8 - 1.18, 1e-3);

    // The next customer's sale starts without it.
    sale.ClearSale();
    sale.EnterBarcode(QStringLiteral("8690003"));
    EXPECT_NEAR(stored(0, "NETFIYATI"), 100, 1e-9);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 100, 1e-9);
}

TEST_F(SaleOnFirebird, AFailedStepIsUndoneAndTheTillWorksOn)
{
    sale.EnterBarcode(QStringLiteral("8690001"));
    QList<int> shown;
    sale.Changed = [&](int line) { shown << line; };
    db.failOn = QStringLiteral("UPDATE");
    EXPECT_THROW(sale.Plus(0), Error);
    // The database undid the step, and the screen is told to show what it holds.
    EXPECT_DOUBLE_EQ(stored(0, "MIKTARI"), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(sale.Lines().at(0).MIKTARI), 1);
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 11.8, 1e-9);
    EXPECT_EQ(shown, QList<int>({ -1 }));

    // The next step is committed and leaves the connection to the SQL queue and the sender.
    EXPECT_TRUE(sale.Plus(0));
    EXPECT_DOUBLE_EQ(stored(0, "MIKTARI"), 2);
    EXPECT_TRUE(FbTill::connectionFree(till.dm));
}

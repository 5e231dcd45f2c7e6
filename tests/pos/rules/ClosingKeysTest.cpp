// A generator left behind keys that committed documents hold, as a program killed at the wrong moment
// once left it: the engine hands such a key out again. The next till must still close its sales, each
// with keys of its own, and leave every generator past its table's highest key.
#include "pos/TillTestSupport.h"

#include "data/db/Connection.h"
#include "support/ChildProcess.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Closes `sales` cash sales in a till process of its own ("closingTill"); answers what went wrong, empty
// when every closing was done.
std::string closeInTill(const QString& folder, int sales)
{
    auto child = startChild("closingTill", { folder, QString::number(sales) }, true);
    if (!child->waitForFinished(120000))
        return "the till did not finish";
    const QByteArray out = child->readAllStandardOutput();
    if (child->exitCode() != 0 || out.count("c\n") != sales)
        return "exit " + std::to_string(child->exitCode()) + ", " + std::to_string(out.count("c\n"))
            + " closed: " + child->readAllStandardError().toStdString();
    return {};
}

} // namespace

TEST(ClosingKeys, GeneratorsBehindCommittedKeysGiveNoKeyTwice)
{
    auto till = std::make_unique<FbTill>();
    till->addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000000);
    till->addItem(2, "8690002", "Peynir", "ADET", 200, 0, false, 1000000);
    const QString folder = till->folder.path();
    till->closeConnections();
    ASSERT_EQ(closeInTill(folder, 3), "");

    // Each table a cash sale writes keys into: its generator is put two keys behind the highest one.
    qint64 sales = 3;
    for (const QString& table : SaleKeyTables()) {
        SCOPED_TRACE(table.toStdString());
        db::Connection& conn = till->conn();
        const qint64 top = CountOf(conn, "SELECT MAX(ID) FROM " + table);
        ASSERT_GE(top, 3);
        conn.ExecSQL("SET GENERATOR " + table + "_GEN TO " + QString::number(top - 2));
        till->closeConnections();

        EXPECT_EQ(closeInTill(folder, 2), "");
        sales += 2;
        db::Connection& after = till->conn();
        EXPECT_EQ(CountOf(after, "SELECT COUNT(*) FROM TBLSATFATBASLIK"), sales);
        EXPECT_GT(CountOf(after, "SELECT MAX(ID) FROM " + table), top);
        ExpectGeneratorsPastKeys(after);
        till->closeConnections();
    }
    ExpectWholeSales(till->conn(), sales);
}

// A till killed during its start, many times over: every later start succeeds and the engine's own
// validation finds nothing wrong with the file.
#include "pos/TillTestSupport.h"

#include "data/FirebirdAdmin.h"
#include "data/db/Query.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleTable.h"
#include "pos/rules/TillDb.h"
#include "support/ChildProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace vz;

VZ_CHILD_MAIN(startingTill)
{
    try {
        std::unique_ptr<TLindovaDM> dm(TvzUniversalDataMod::Create<TLindovaDM>(nullptr, args.value(0)));
        dm->ConnectToDB();
        TModuleTillDb db(dm.get());
        TSale sale(dm.get(), db, true);
        sale.Table().CreateTables();
        if (sale.EnterBarcode(QStringLiteral("8690001")) != 0)
            return 3;
        sale.Table().DropTables({});
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// An older database, made before its setup step made them: the till's start makes what is missing.
TEST(SaleTableKilled, AStartOnADatabaseWithoutTheWorkingTablesMakesThem)
{
    FbTill till;
    till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000);
    till.closeConnections();
    for (const char* sql : { "DROP TRIGGER TERVOTABLE_ID", "DROP GENERATOR GEN_TERVO_ID", "DROP TABLE TERVOTABLE",
             "DROP TABLE TERVOTEMPTABLE", "DROP TABLE ETIKETSTOK", "DROP GENERATOR GEN_ETIKET_ID", "DROP TABLE STOKLAR",
             "DROP TABLE KASAISLEM", "DROP TABLE UPDATETEMPTABLE" })
        till.exec(QString::fromLatin1(sql));
    for (const char* column : { "ISKONTO", "MODELI", "RENKID", "RENK", "BEDENID", "BEDEN" })
        till.exec(QStringLiteral("ALTER TABLE TBLKVRTERVODETAY DROP ") + QLatin1String(column));
    till.closeConnections();
    for (int i = 0; i < 2; ++i) {
        auto start = startChild("startingTill", { till.folder.path() });
        ASSERT_TRUE(start->waitForFinished(60000));
        EXPECT_EQ(start->exitCode(), 0) << i;
    }
    db::Query q(&till.conn());
    // The label, cash-box and data reader tables and the hold's line columns with them: no window, reader
    // or hold changes the structure.
    q.Open("SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('TERVOTABLE', 'TERVOTEMPTABLE', "
           "'ETIKETSTOK', 'STOKLAR', 'KASAISLEM', 'UPDATETEMPTABLE') AND RDB$RELATION_TYPE = 4), (SELECT COUNT(*) "
           "FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN ('GEN_TERVO_ID', 'GEN_ETIKET_ID')), (SELECT COUNT(*) "
           "FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN ('TERVOTABLE_ID', 'ETIKETSTOK_ID')), (SELECT COUNT(*) FROM "
           "RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TBLKVRTERVODETAY' AND RDB$FIELD_NAME IN ('ISKONTO', "
           "'MODELI', 'RENKID', 'RENK', 'BEDENID', 'BEDEN')) FROM RDB$DATABASE");
    EXPECT_EQ(q.Fields(0).AsInteger(), 6);
    EXPECT_EQ(q.Fields(1).AsInteger(), 2);
    EXPECT_EQ(q.Fields(2).AsInteger(), 2);
    EXPECT_EQ(q.Fields(3).AsInteger(), 6);
}

TEST(SaleTableKilled, StartsKilledAtDrawnMomentsLeaveAFileThatStartsAndValidates)
{
    FbTill till;
    till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 1000);
    till.closeConnections();
    const QString folder = till.folder.path();
    // The setup step made the working tables, so no start changes the structure, the very first included.

    QRandomGenerator rnd(2);
    QElapsedTimer elapsed;
    elapsed.start();
    int kills = 0;
    int started = 0;
    while (kills < 30 && elapsed.elapsed() < 40000) {
        auto child = startChild("startingTill", { folder });
        ASSERT_TRUE(child->waitForStarted(10000));
        if (child->waitForFinished(static_cast<int>(rnd.bounded(900)))) {
            EXPECT_EQ(child->exitCode(), 0) << "start " << started;
            ++started;
            continue;
        }
        child->kill();
        ASSERT_TRUE(child->waitForFinished(10000));
        ++kills;
    }
    EXPECT_GE(kills, 10);

    for (int i = 0; i < 2; ++i) {
        auto next = startChild("startingTill", { folder });
        ASSERT_TRUE(next->waitForFinished(60000));
        EXPECT_EQ(next->exitCode(), 0) << i;
    }

    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"),
        { QStringLiteral("-user"), firebirdAdminUser(), QStringLiteral("-password"), QStringLiteral("x"),
            QStringLiteral("-v"), QStringLiteral("-full"), till.databasePath() });
    if (!gfix.waitForStarted(10000))
        GTEST_SKIP() << "gfix is not installed";
    ASSERT_TRUE(gfix.waitForFinished(120000));
    const QByteArray report = gfix.readAll();
    EXPECT_EQ(gfix.exitCode(), 0) << report.constData();
    EXPECT_TRUE(report.trimmed().isEmpty()) << report.constData();
}

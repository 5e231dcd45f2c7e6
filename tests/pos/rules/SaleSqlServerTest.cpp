// The own back office (kinds 4 and 7) runs on SQL Server, which is not here: the texts the till sends
// are checked, with the module's look-ups and the till's statements answered by recorders.
#include "backoffice/LindovaDM.h"
#include "backoffice/VeskoraDataMod.h"
#include "backoffice/WorkCubeDataMod.h"
#include "backoffice/logo/LOGODataMod.h"
#include "data/Error.h"
#include "data/Settings.h"
#include "pos/rules/BackOfficeModules.h"
#include "pos/rules/Sale.h"
#include "pos/rules/SaleTable.h"
#include "pos/rules/TillDb.h"
#include "support/TempFolder.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// One log shared by the module's port and the till's database, so a test can check the order of
// statements across both. An entry in statements and the entry in params at the same index belong
// to one call, which holds only while both lists are appended to and cleared together.
struct Recorder
{
    QStringList statements;
    QList<QVariantMap> params;
    // Keyed by the whole SQL text, character for character. A text without an entry gets a
    // default-made TSqlRows, so a changed space in the module's SQL shows up as a look-up that
    // found nothing.
    QMap<QString, TSqlRows> moduleAnswers;
};

class ModulePort : public TVeskoraSqlPort
{
public:
    explicit ModulePort(Recorder& r)
        : m_rec(r)
    {
    }
    void open(const QStringList&) override { }
    // In the scan test the module is declared before the Recorder and so outlives it: nothing here
    // may write to the log.
    void close() override { }
    TSqlRows rows(const QString& sql) override
    {
        // The prefix tells the module's look-ups from the till's own statements in the common
        // list.
        m_rec.statements << QStringLiteral("module: ") + sql;
        // The module's texts carry their values inline, so an empty map goes in to keep the
        // indexes of the two lists in step.
        m_rec.params << QVariantMap();
        return m_rec.moduleAnswers.value(sql);
    }

private:
    Recorder& m_rec;
};

class TillRecorder : public TTillDb
{
public:
    explicit TillRecorder(Recorder& r)
        : m_rec(r)
    {
    }
    // Logs first, then answers by the form of the text: an insert gets the next ID, as OUTPUT
    // INSERTED.ID would return it, the unit look-up gets the one prepared row whatever unit it
    // asks for, and other queries get no rows.
    QList<QVariantMap> rows(const QString& sql, const QVariantMap& params) override
    {
        record(sql, params);
        if (sql.startsWith(QLatin1String("INSERT INTO #TERVOTABLE")))
            return { { { QStringLiteral("ID"), ++m_id } } };
        if (sql.contains(QLatin1String("FROM TBLBIRIMLEREX B")))
            return { line };
        return {};
    }
    void exec(const QString& sql, const QVariantMap& params) override { record(sql, params); }
    void execScript(const QString& text) override { record(text, {}); }

    // Set by the test before a scan. Left unset, the unit look-up would still return one row, but
    // without columns.
    QVariantMap line;

private:
    void record(const QString& sql, const QVariantMap& params)
    {
        m_rec.statements << sql;
        m_rec.params << params;
    }
    Recorder& m_rec;
    // Raised before use, so the first inserted line gets ID 1.
    int m_id = 0;
};

} // namespace

TEST(TillOnSqlServer, ModuleChoiceByKind)
{
    TempFolder folder;
    // An empty settings file: no kind is stored in it, which is why the first ReadBackOfficeKind
    // below shows the default, 45.
    folder.write(QStringLiteral("VESKORA.DAT"), QByteArray());
    for (int kind : { 4, 7 }) {
        std::unique_ptr<TvzUniversalDataMod> dm(CreateBackOfficeModule(kind, nullptr, folder.path()));
        EXPECT_NE(dynamic_cast<TvzVeskoraDataMod*>(dm.get()), nullptr);
    }
    std::unique_ptr<TvzUniversalDataMod> small(CreateBackOfficeModule(45, nullptr, folder.path()));
    EXPECT_NE(dynamic_cast<TLindovaDM*>(small.get()), nullptr);
    std::unique_ptr<TvzUniversalDataMod> logo(CreateBackOfficeModule(31, nullptr, folder.path()));
    EXPECT_NE(dynamic_cast<TvzLOGODataMod*>(logo.get()), nullptr);
    std::unique_ptr<TvzUniversalDataMod> workCube(CreateBackOfficeModule(40, nullptr, folder.path()));
    EXPECT_NE(dynamic_cast<TvzWorkCubeDataMod*>(workCube.get()), nullptr);
    // An unknown kind gives a null pointer, not a default module.
    EXPECT_EQ(CreateBackOfficeModule(99, nullptr, folder.path()), nullptr);
    TIniReaderWriter ini(folder.file(QStringLiteral("VESKORA.DAT")));
    EXPECT_EQ(ReadBackOfficeKind(ini), 45);
    ini.WriteInteger(QStringLiteral("GENEL"), QStringLiteral("BACKOFFICEKIND"), 7);
    EXPECT_EQ(ReadBackOfficeKind(ini), 7);
    EXPECT_FALSE(IsKnownBackOfficeKind(99));
    EXPECT_TRUE(IsFirebirdKind(45));
    EXPECT_FALSE(IsFirebirdKind(4));
}

TEST(TillOnSqlServer, WorkingTablesAndAScanAsText)
{
    // False picks the SQL Server texts. Their # tables live in tempdb and belong to one
    // connection, hence the tempdb.. prefix in the drop guards, which let a drop run when the
    // table was never made.
    const QStringList create = TSaleTable::CreateStatements(false);
    ASSERT_EQ(create.size(), 2);
    EXPECT_TRUE(create.at(0).contains(QStringLiteral("#TERVOTABLE"))) << qPrintable(create.at(0));
    EXPECT_TRUE(create.at(1).contains(QStringLiteral("#TERVOTEMPTABLE")));
    EXPECT_EQ(TSaleTable::DropStatements(false),
        QStringList({ QStringLiteral("IF OBJECT_ID('tempdb..#TERVOTABLE') IS NOT NULL DROP TABLE #TERVOTABLE"),
            QStringLiteral("IF OBJECT_ID('tempdb..#TERVOTEMPTABLE') IS NOT NULL DROP TABLE #TERVOTEMPTABLE") }));

    TempFolder folder;
    folder.write(QStringLiteral("VESKORA.DAT"), QByteArray());
    std::unique_ptr<TvzVeskoraDataMod> dm(TvzUniversalDataMod::Create<TvzVeskoraDataMod>(nullptr, folder.path()));
    Recorder rec;
    // The port has to be in place before the first look-up, so that every query of the module
    // lands in the recorder.
    dm->setSqlPort(std::make_unique<ModulePort>(rec));
    TSqlRows unit;
    unit.Columns = QStringList({ QStringLiteral("KARTNO"), QStringLiteral("STOKID") });
    // Unit 501 of item 77. The 501 comes back in the till's own look-up, which has to end in
    // B.KARTNO = 501.
    unit.Rows = { { 501, 77 } };
    // The key is already quoted and goes in twice, once for the unit's own barcode and once for
    // the additional ones in TBLBIRIMMUADILKOD.
    for (const QString& key : { QStringLiteral("'ABC'") })
        rec.moduleAnswers[QStringLiteral(
                              "SELECT B.KARTNO, S.KARTNO AS STOKID FROM TBLBIRIMLEREX B "
                              "WITH(INDEX=TBLBIRIMLEREX_KARTNO) LEFT JOIN TBLSTOKLAR S "
                              "WITH(INDEX=TBLSTOKLAR_KARTNO) ON S.KARTNO = B.STOKID WHERE COALESCE(S.DELETED, "
                              "0) = 0 AND B.BARKOD = ")
            + key
            + QStringLiteral(" UNION ALL SELECT B.KARTNO, S.KARTNO AS STOKID FROM TBLBIRIMMUADILKOD M INNER JOIN "
                             "TBLBIRIMLEREX B ON M.BIRIMKARTNO = B.KARTNO LEFT JOIN TBLSTOKLAR S ON S.KARTNO = "
                             "B.STOKID WHERE COALESCE(S.DELETED, 0) = 0 AND M.BARKOD = ")
            + key]
            = unit;

    TillRecorder db(rec);
    // The price includes VAT (KDVDAHIL 1): 5.5 at 10 percent is 5 net, the FIYATI expected in the
    // insert.
    db.line = { { "STOKKARTNO", 77 }, { "BIRIMKARTNO", 501 }, { "CINSI", "Su" }, { "BIRIMADI", "ADET" }, { "KDV", 10 },
        { "KDVDAHIL", 1 }, { "FIYATI", 5.5 }, { "CARPAN", 1 }, { "DEPO", 40 }, { "SATISINDIRIM", 0 }, { "RENKID", -1 },
        { "BEDENID", -1 } };
    TSale sale(dm.get(), db, false);
    // Has to be set before the scan: the depot number is written into the look-up text as the
    // second argument of DEPOSTOKMIKTARI.
    sale.Settings.Depo = 3;
    sale.Table().CreateTables();
    EXPECT_EQ(rec.statements.at(0), create.at(0));
    EXPECT_EQ(rec.statements.at(1), create.at(1));
    // After making the tables the sale reads its lines back. The recorder returns no rows here, so
    // the sale starts empty.
    EXPECT_EQ(rec.statements.at(2), QStringLiteral("SELECT * FROM #TERVOTABLE ORDER BY ID"));

    // Both lists are emptied together, so index 0 is the scan's first statement in each.
    rec.statements.clear();
    rec.params.clear();
    // The part before the x is the quantity, so the module is asked for ABC alone and the insert
    // carries MIKTARI 3. A result of 0 means the line was entered.
    EXPECT_EQ(sale.EnterBarcode(QStringLiteral("3xABC")), 0);
    // The module's own look-ups, then the till's line look-up and insert.
    ASSERT_GE(rec.statements.size(), 4);
    EXPECT_TRUE(rec.statements.at(0).startsWith(QStringLiteral("module: SELECT B.KARTNO")));
    EXPECT_EQ(
        rec.statements.at(1), QStringLiteral("module: SELECT COUNT(*) FROM TBLBIRIMMUADILKOD WHERE BARKOD = 'ABC'"));
    EXPECT_TRUE(rec.statements.at(2).contains(QStringLiteral("dbo.DEPOSTOKMIKTARI(S.KARTNO, 3) AS DEPO")));
    EXPECT_TRUE(rec.statements.at(2).endsWith(QStringLiteral("B.KARTNO = 501")));
    EXPECT_TRUE(rec.statements.at(3).startsWith(QStringLiteral("INSERT INTO #TERVOTABLE (STOKID, BIRIMID,")));
    EXPECT_TRUE(rec.statements.at(3).contains(QStringLiteral(") OUTPUT INSERTED.ID VALUES (:STOKID, ")));
    // Index 3 is the insert: two module look-ups and the till's line look-up come before it.
    EXPECT_EQ(rec.params.at(3).value(QStringLiteral("MIKTARI")).toDouble(), 3);
    EXPECT_EQ(rec.params.at(3).value(QStringLiteral("FIYATI")).toDouble(), 5);
    EXPECT_EQ(rec.params.at(3).value(QStringLiteral("CINSI")).toString(), QStringLiteral("Su"));
    EXPECT_EQ(sale.Lines().first().ID, 1);
    // 3 times 5.5 with VAT, that is 15 net and 1.5 VAT.
    EXPECT_NEAR(static_cast<double>(sale.Totals().IskT), 16.5, 1e-9);

    // A quote in a code never leaves the module's quoting.
    rec.statements.clear();
    // No answer is prepared for this code, so only the text matters. The list's contains compares
    // whole entries, so the doubled quote must stand in both halves of the UNION. As params was
    // not cleared, its indexes no longer match statements from here on.
    sale.EnterBarcode(QStringLiteral("A'B"));
    EXPECT_TRUE(
        rec.statements.contains(QStringLiteral("module: SELECT B.KARTNO, S.KARTNO AS STOKID FROM TBLBIRIMLEREX B "
                                               "WITH(INDEX=TBLBIRIMLEREX_KARTNO) LEFT JOIN TBLSTOKLAR S "
                                               "WITH(INDEX=TBLSTOKLAR_KARTNO) ON S.KARTNO = B.STOKID WHERE "
                                               "COALESCE(S.DELETED, 0) = 0 AND B.BARKOD = 'A''B' UNION ALL "
                                               "SELECT B.KARTNO, S.KARTNO AS STOKID FROM TBLBIRIMMUADILKOD M "
                                               "INNER JOIN TBLBIRIMLEREX B ON M.BIRIMKARTNO = B.KARTNO LEFT "
                                               "JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID WHERE "
                                               "COALESCE(S.DELETED, 0) = 0 AND M.BARKOD = 'A''B'")));

    rec.statements.clear();
    sale.ClearSale();
    // The working table is emptied and kept, not dropped, and nothing may run before that.
    EXPECT_EQ(rec.statements.first(), QStringLiteral("TRUNCATE TABLE #TERVOTABLE"));
}

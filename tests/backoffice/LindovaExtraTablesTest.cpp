/*
 * Checks on a live Firebird database that the module adds its extra tables, and one missing
 * column, when the command line carries the right switch. Each test connects a fresh fixture,
 * changes the module's arguments, calls the step and reads the outcome back through SQL on the
 * same connection.
 */
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "support/lindova/LindovaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The small edition's module, started with the command line the test gives it.
class SwitchedLindova : public vz::TLindovaDM
{
public:
    // Counts the call, then passes it on so the base class's own work still runs.
    void AfterExtraTables() override
    {
        ++afterCalls;
        TLindovaDM::AfterExtraTables();
    }

    QStringList args { "vzTervo" };
    int afterCalls = 0;

protected:
    // The constructor is protected, so the factory needs this friendship to build the object.
    friend class vz::TvzUniversalDataMod; // Create<T>()
    explicit SwitchedLindova(QObject* owner)
        : TLindovaDM(owner)
    {
    }
    QStringList commandLine() const override { return args; }
};

struct SwitchedFixture
{
    SwitchedFixture()
        : dm(vz::TvzUniversalDataMod::Create<SwitchedLindova>(nullptr, place.folder.path()))
    {
        dm->ConnectToDB();
    }

    QVariant value(const QString& sql) const
    {
        db::Query q(dm->conn.get());
        q.Open(sql);
        // No row gives an invalid QVariant, whose toInt() is 0, so callers can't tell a missing
        // row from a stored zero.
        return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
    }

    // Must stay above dm: the constructor takes the module's path from it, and reverse destruction
    // ends the module before its folder.
    LindovaFolder place;
    std::unique_ptr<SwitchedLindova> dm;
};

} // namespace

TEST(LindovaExtraTables, SmallEditionGetsTheExtraTablesInItsOwnDialect)
{
    SwitchedFixture f;
    // Taken before the step, to show afterwards that existing staff rows were neither added to nor
    // removed.
    const int staff = f.value("SELECT COUNT(*) FROM TBLPERSONEL").toInt();
    f.dm->args = QStringList { "vzTervo", "-U" };
    f.dm->checkExtraTable();
    EXPECT_EQ(f.dm->afterCalls, 1);
    const QStringList tables = f.dm->conn->GetTableNames(false);
    for (const char* t : { "TBLARACYUKLEMEBASLIK", "TBLVZKASA", "TBLURUNKISITLAMA", "TBLMAGAZAUYGULAMAHAREKET" })
        EXPECT_TRUE(tables.contains(QLatin1String(t), Qt::CaseInsensitive)) << t;
    EXPECT_EQ(f.value("SELECT COUNT(*) FROM TBLPERSONEL").toInt(), staff);
    // Rows without an ID take one from the table's generator.
    f.dm->conn->ExecSQL("INSERT INTO TBLVZKASA (ACIKLAMA, GIREN) VALUES ('Açılış', 100)");
    EXPECT_EQ(f.value("SELECT ID FROM TBLVZKASA").toInt(), 1);
    EXPECT_EQ(f.value("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'TBLEFATURALOG_INDEXG'").toInt(), 1);
}

TEST(LindovaExtraTables, VehicleLoadingCheckSpeaksFirebirdOnTheSmallEdition)
{
    SwitchedFixture f;
    const QString plaka = QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                         "'TBLARACYUKLEMEBASLIK' AND RDB$FIELD_NAME = 'PLAKA'");
    // With the column gone, the count reads 0 after the call without the switch and 1 after the
    // call with it.
    f.dm->conn->ExecSQL("ALTER TABLE TBLARACYUKLEMEBASLIK DROP PLAKA");
    f.dm->setUseAracYukleme(true); // without the switch: only the flag
    EXPECT_EQ(f.value(plaka).toInt(), 0);
    f.dm->args = QStringList { "vzTervo", "1" };
    EXPECT_NO_THROW(f.dm->setUseAracYukleme(true));
    EXPECT_EQ(f.value(plaka).toInt(), 1);
    // Zero shows that the column came back without the full extra-table step reaching its final
    // hook.
    EXPECT_EQ(f.dm->afterCalls, 0);
}

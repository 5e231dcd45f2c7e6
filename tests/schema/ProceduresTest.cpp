#include "SharedBuild.h"
#include "SqlRows.h"

#include <gtest/gtest.h>

namespace {

struct ProcedureCase
{
    const char* call; // the procedure call; its one column is read back as text, digit for digit
    const char* expected; // the one row's one value; "" for no row
};

class Procedures : public ::testing::TestWithParam<ProcedureCase>
{
};

TEST_P(Procedures, ReturnTheirRow)
{
    const ProcedureCase& c = GetParam();
    const QList<QStringList> rows = sqlRows(
        sharedBuild().file.db(), QStringLiteral("SELECT CAST(res AS VARCHAR(40)) FROM ") + QString::fromUtf8(c.call));
    if (*c.expected == '\0') {
        EXPECT_TRUE(rows.isEmpty()) << c.call;
        return;
    }
    ASSERT_EQ(rows.size(), 1) << c.call;
    EXPECT_EQ(rows[0].value(0).toStdString(), c.expected) << c.call;
}

INSTANTIATE_TEST_SUITE_P(Cases, Procedures,
    ::testing::Values(ProcedureCase { "ISKONTODUS(200, 10)", "180" }, ProcedureCase { "ISKONTODUS(200, 0)", "200" },
        ProcedureCase { "ISKONTODUS(5, NULL)", "5" }, ProcedureCase { "ISKONTODUS(NULL, 10)", "NULL" },
        // Half a ten-thousandth rounds away from zero, as the plain formula rounds it.
        ProcedureCase { "ISKONTODUS(0.0001, 50)", "0.0001" }, ProcedureCase { "ISKONTODUS(0.0003, 50)", "0.0002" },
        ProcedureCase { "ISKONTODUS(-0.0003, 50)", "-0.0002" },
        // Amounts above ten million, where the plain formula overflows.
        ProcedureCase { "ISKONTODUS(25000000, 12.5)", "21875000" },
        ProcedureCase { "ISKONTODUS(12345678.9, 10)", "11111111.01" },
        ProcedureCase { "ISKONTODUS(-12345678.9, 10)", "-11111111.01" },
        ProcedureCase { "ISKONTODUS(10000000.0001, 10.0001)", "8999990.0001" },
        ProcedureCase { "ISKONTODUS(99999999.9999, 33.3333)", "66666699.9999" },
        ProcedureCase { "ISKONTODUS(922337203685477.5807, 12.3456)", "808469141867283.2605" },
        ProcedureCase { "ISKONTODUS(922337203685477.5807, 100)", "0" },
        ProcedureCase { "ISKONTOTUTARI(100, 10, 10, 0, 0)", "19" },
        ProcedureCase { "ISKONTOTUTARI(1000, 0, 0, 0, 0)", "0" },
        ProcedureCase { "ISKONTOTUTARI(200, 50, 50, 50, 50)", "187.5" },
        ProcedureCase { "DATETOSTR(CAST('2024-03-05 13:14:15' AS TIMESTAMP))", "05.03.2024" },
        ProcedureCase { "DATETOSTR(CAST('1999-12-31 23:59:59' AS TIMESTAMP))", "31.12.1999" },
        ProcedureCase { "DATETOSTR(NULL)", "NULL" }, ProcedureCase { "ISNUMERIC('12.5')", "1" },
        ProcedureCase { "ISNUMERIC('abc')", "" }));

} // namespace

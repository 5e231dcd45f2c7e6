/*
 * Checks the reading of a field as a 64-bit integer, first for values that convert and then for
 * those that must raise an error. The declared field type stays the same within each table while
 * the kind of value changes, so the result has to follow the value itself.
 */
#include "data/Error.h"
#include "data/db/Query.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <limits>

using db::Field;

TEST(QueryField, LargeIntegerOfEveryValueKind)
{
    struct Case
    {
        const char* what;
        QVariant value;
        qint64 expected;
    };
    // Doubles round half away from zero, 2.5 to 3 and -2.5 to -3, but text is cut: "7.9" gives 7.
    // Null reads as 0.
    const Case cases[] = {
        { "bigint", QVariant(qint64(5000000000LL)), 5000000000LL },
        { "null", QVariant(), 0 },
        { "double, rounded", QVariant(2.5), 3 },
        { "negative double, rounded", QVariant(-2.5), -3 },
        { "text", QVariant(QStringLiteral("-42")), -42 },
        { "text with a fraction, cut", QVariant(QStringLiteral("7.9")), 7 },
        { "largest double below 2^63", QVariant(9223372036854774784.0), 9223372036854774784LL },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Field("ID", ftLargeint, 0, c.value).AsLargeInt(), c.expected) << c.what;

    // Never a made-up number: NaN, infinity and values beyond 64 bits are refused.
    const QVariant refused[]
        = { QVariant(std::numeric_limits<double>::quiet_NaN()), QVariant(std::numeric_limits<double>::infinity()),
              QVariant(-std::numeric_limits<double>::infinity()), QVariant(9223372036854775808.0), QVariant(-1e19),
              QVariant(QStringLiteral("1e19")), QVariant(QStringLiteral("nan")), QVariant(QStringLiteral("abc")) };
    for (const QVariant& value : refused) {
        // The catch is written out to check that the message names the field; an exception of
        // another type escapes and fails the test.
        try {
            Field("TUTAR", ftFloat, 0, value).AsLargeInt();
            ADD_FAILURE() << "no error for " << value.toString().toStdString();
        } catch (const vz::Error& e) {
            EXPECT_TRUE(e.Message().startsWith("'TUTAR' alanının değeri")) << e.Message().toStdString();
        }
    }
}

/*
 * Checks the helpers that prepare values for SQL text: quoted doubles each apostrophe, while the
 * checked functions hand accepted text back and throw vz::Error for the rest, so a bad value stops
 * before it joins a statement.
 */
#include "backoffice/SqlText.h"
#include "data/Error.h"

#include <gtest/gtest.h>

using namespace vz::sqltext;

TEST(SqlText, QuotesAndGuards)
{
    EXPECT_EQ(quoted("O'Brien ''x"), "'O''Brien ''''x'");
    EXPECT_EQ(quoted(""), "''");

    for (const char* ok : { "1", "1,2,3", " 4 , -2,+7", "123456789012345678" })
        EXPECT_EQ(checkedKeyList(ok), ok);
    // Eighteen digits pass above and nineteen are refused here, so an accepted key fits a 64-bit
    // integer.
    for (const char* bad : { "", "1,", ",1", "1,,2", "1;2", "1) OR (1=1", "0x10", "1.5", "1234567890123456789", "1 2" })
        EXPECT_THROW(checkedKeyList(bad), vz::Error) << bad;

    // checkedKey trims the blanks around its key, whereas checkedKeyList above returns its text
    // with the blanks kept.
    EXPECT_EQ(checkedKey(" 42 "), "42");
    EXPECT_THROW(checkedKey("42 OR 1=1"), vz::Error);

    for (const char* ok : { "7", "1,22,333" })
        EXPECT_EQ(checkedIdList(ok), ok);
    for (const char* bad : { "", "1,", ",1", "1,,2", "1, 2", " 1", "-1", "1) OR (1=1", "1;DELETE FROM TBLCARI" })
        EXPECT_THROW(checkedIdList(bad), vz::Error) << bad;

    for (const char* ok : { "IMPORT_1", "#FATURA", "##ORTAK" })
        EXPECT_EQ(checkedTableName(ok), ok);
    for (const char* bad : { "", "#", "###T", "T;DROP TABLE TBLCARI", "dbo.T", "#T]" })
        EXPECT_THROW(checkedTableName(bad), vz::Error) << bad;

    EXPECT_EQ(checkedIdentifier("VESKORA_2024"), "VESKORA_2024");
    for (const char* bad : { "", "VZ.dbo", "VZ;--", "VZ]", "Şube", "a b" })
        EXPECT_THROW(checkedIdentifier(bad), vz::Error) << bad;
}

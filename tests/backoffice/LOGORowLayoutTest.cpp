/*
 * Checks the column tables that the document INSERT statements are generated from. The module's
 * own layouts are reached through a list of names and accessor functions and read back with
 * rowColumns in both forms, compact and extended. Small hand-made tables then go through
 * buildRowLayout and insertSQL to show which ones are refused and what text a correct one gives.
 */
#include "backoffice/logo/LOGODocumentRows.h"
#include "data/Error.h"

#include <gtest/gtest.h>

using namespace vz::logo;

namespace {

struct NamedRow
{
    const char* name;
    const TRowLayout& (*row)();
};

const NamedRow kRows[] = {
    { "INVOICE", invoiceRow },
    { "STFICHE", voucherRow },
    { "EINVOICEDET", eInvoiceDetailRow },
    { "EARCHIVEDET", eArchiveDetailRow },
    { "CLFLINE", accountLineRow },
    { "PAYTRANS", paymentLineRow },
    { "STLINE", stockLineRow },
    { "LINE DISCOUNT", lineDiscountRow },
    { "DOCUMENT DISCOUNT", documentDiscountRow },
};

} // namespace

// Every layout is built and checked; in both table layouts each column is named once and has a value.
TEST(LOGORowLayout, EveryRowNamesEachColumnOnceInBothLayouts)
{
    for (const NamedRow& r : kRows) {
        SCOPED_TRACE(r.name);
        const TRowLayout* row = nullptr;
        // A pointer carries the layout out of the macro, because a reference declared inside it
        // would end with its block.
        ASSERT_NO_THROW(row = &r.row());
        for (bool compact : { false, true }) {
            QStringList columns = rowColumns(*row, compact);
            // removeDuplicates returns how many entries it removed, so 0 means no name occurs
            // twice.
            EXPECT_EQ(columns.removeDuplicates(), 0);
        }
    }
}

TEST(LOGORowLayout, InvoiceBeginsAndEndsAsTheERPExpects)
{
    const QStringList compact = rowColumns(invoiceRow(), true);
    const QStringList extended = rowColumns(invoiceRow(), false);
    EXPECT_EQ(compact.first(), "LOGICALREF");
    EXPECT_EQ(compact.last(), "APPROVE");
    EXPECT_EQ(extended.first(), "GRPCODE");
    EXPECT_EQ(extended.last(), "FROMINTEGTYPE");
    EXPECT_FALSE(compact.contains("GUID"));
    EXPECT_TRUE(extended.contains("GUID"));
}

TEST(LOGORowLayout, BuilderRejectsFaultyTables)
{
    const TColumnGroup twice[] = { { "A, B", "1" }, { "B", "2" } };
    EXPECT_THROW(buildRowLayout(QStringLiteral("T"), twice), vz::Error);
    // Three columns with two values cannot be paired.
    const TColumnGroup uneven[] = { { "A, B, C", "1 | 2" } };
    EXPECT_THROW(buildRowLayout(QStringLiteral("T"), uneven), vz::Error);
    // The flag on the second group keeps C out of the compact form, which instead starts with
    // LOGICALREF and @LR.
    const TColumnGroup fine[] = { { "A, B", "1 | {X}" }, { "C", "''", true } };
    const TRowLayout row = buildRowLayout(QStringLiteral("T"), fine);
    EXPECT_EQ(insertSQL(row, "TB", false, { { "X", "@X" } }), "INSERT INTO TB (A, B, C) VALUES (1, @X, '')");
    EXPECT_EQ(insertSQL(row, "TB", true, { { "X", "@X" } }), "INSERT INTO TB (LOGICALREF, A, B) VALUES (@LR, 1, @X)");
    // No value is given for {X}, and the marker must not reach the text.
    EXPECT_THROW(insertSQL(row, "TB", true), vz::Error);
}

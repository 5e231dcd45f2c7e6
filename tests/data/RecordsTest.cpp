#include "data/Records.h"

#include <gtest/gtest.h>

using namespace vz;

// Ordinals are stored and passed as numbers.
static_assert(ftSatis == 1 && ftSatisIrsaliye == 5 && ftStokCikis == 8 && ftGider == 10);
static_assert(shFire == 2 && dhtStokHareket == 2);
static_assert(ssMSSQL == 1 && ssSQLite == 3 && ssFirebird == 4 && ssPostgre == 5);

TEST(Records, ClearedPaymentHasNothingInIt)
{
    const TOdeme odeme {};
    EXPECT_TRUE(odeme.DigerAciklama.isEmpty());
    EXPECT_EQ(odeme.Diger + odeme.Nakit + odeme.VISA, 0);
    EXPECT_EQ(odeme.VISASayisi, 0);
    ASSERT_EQ(odeme.FVISA.size(), 33u);
    for (const TOdemeKart& line : odeme.FVISA)
        EXPECT_TRUE(CardLineFree(line));
}

TEST(Records, OnlyLinesWithBankAndAmountCount)
{
    TOdeme odeme {};
    odeme.FVISA[0] = { 3, 100 };
    odeme.FVISA[1] = { 4, 0.00005L };
    odeme.FVISA[2] = { 0, 50 };
    EXPECT_EQ(CountCardLines(odeme.FVISA), 1);
    // A line with an amount but no bank is neither in use nor free.
    EXPECT_FALSE(CardLineInUse(odeme.FVISA[2]));
    EXPECT_FALSE(CardLineFree(odeme.FVISA[2]));
}

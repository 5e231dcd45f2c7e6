// How the sale grid shares its width among its columns.
#include "pos/SaleGridView.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace vz;

TEST(SaleGridView, TheNameTakesWhatTheOthersLeaveAndNeverLessThanItsReadableWidth)
{
    struct Case
    {
        const char* Label;
        int Available;
        int NameNeed;
        QList<int> Wanted;
        QList<int> Needed;
        QList<int> Widths; // the name first
    };
    const Case cases[] = {
        { "room for every asked width", 500, 150, { 100, 100 }, { 60, 80 }, { 300, 100, 100 } },
        { "exactly room for them", 350, 150, { 100, 100 }, { 60, 80 }, { 150, 100, 100 } },
        // 30 short: taken in proportion to what each has beyond its need (40 and 20).
        { "the others give up what they have beyond their needs", 320, 150, { 100, 100 }, { 60, 80 }, { 150, 80, 90 } },
        { "down to their needs", 290, 150, { 100, 100 }, { 60, 80 }, { 150, 60, 80 } },
        // A caption in a bigger font than the column was made for.
        { "a column asked narrower than its need", 300, 150, { 40, 100 }, { 60, 80 }, { 150, 60, 90 } },
        // The needs do not fit beside a readable name: nothing is cut, the grid scrolls sideways.
        { "even the needs do not fit", 250, 150, { 100, 100 }, { 60, 80 }, { 150, 60, 80 } },
        { "the name alone", 400, 150, {}, {}, { 400 } },
        { "a hidden name asks for nothing", 300, 0, { 100, 100 }, { 60, 80 }, { 100, 100, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const QList<int> widths = SaleColumnWidths(c.Available, c.NameNeed, c.Wanted, c.Needed);
        EXPECT_EQ(widths, c.Widths);
        ASSERT_FALSE(widths.isEmpty());
        EXPECT_GE(widths.first(), c.NameNeed);
        const int total = std::accumulate(widths.begin(), widths.end(), 0);
        if (c.Available >= c.NameNeed + std::accumulate(c.Needed.begin(), c.Needed.end(), 0)) {
            EXPECT_EQ(total, c.Available);
        }
    }
}

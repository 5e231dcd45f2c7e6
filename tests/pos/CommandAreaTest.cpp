// The rules that share a row among its keys and stack the second column's keys.
#include "pos/CommandArea.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <numeric>

using namespace vz;

TEST(CommandArea, RowWidthsKeepDesignsWhereThereIsRoomAndCaptionsWhereThereIsNot)
{
    struct Case
    {
        const char* Label;
        QList<int> Designed;
        QList<int> Needed;
        int Available;
        QList<int> Widths;
    };
    const Case cases[] = {
        { "room for the designs", { 100, 100 }, { 60, 80 }, 300, { 100, 100 } },
        { "a caption wider than its design widens its key", { 100, 100 }, { 60, 122 }, 300, { 100, 122 } },
        // 322 wanted, 250 there: the 72 come from what the keys have beyond their captions (40 and 56).
        { "the spare beyond the captions is given up", { 100, 100, 100 }, { 60, 122, 44 }, 250, { 70, 122, 58 } },
        // 33 from each leaves 201: the last pixel comes from the first key that still has some.
        { "a pixel left by rounding", { 100, 100, 100 }, { 50, 50, 50 }, 200, { 66, 67, 67 } },
        { "exactly the captions", { 100, 100 }, { 90, 80 }, 170, { 90, 80 } },
        { "less than the captions: shared by need", { 100, 100 }, { 150, 50 }, 100, { 75, 25 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const QList<int> widths = RowWidths(c.Designed, c.Needed, c.Available);
        EXPECT_EQ(widths, c.Widths);
        EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0), c.Available);
    }
}

TEST(CommandArea, SecondColumnKeysStackIntoAsFewColumnsAsHoldThem)
{
    struct Case
    {
        const char* Label;
        QList<int> Heights;
        int Height;
        int Columns;
        QList<QPoint> Places;
    };
    const Case cases[] = {
        { "all in one", { 90, 90, 90 }, 270, 1, { { 0, 0 }, { 0, 90 }, { 0, 180 } } },
        // In order, three keys would go to the first column and one to the second.
        { "two even columns", { 90, 90, 90, 90 }, 300, 2, { { 0, 0 }, { 0, 90 }, { 1, 0 }, { 1, 90 } } },
        // Two and two would put 200 and 500 in one column, higher than it: filled in order instead.
        { "even columns do not hold them", { 200, 200, 200, 500 }, 600, 2,
            { { 0, 0 }, { 0, 200 }, { 0, 400 }, { 1, 0 } } },
        { "a key higher than the column", { 900 }, 768, 1, { { 0, 0 } } },
        { "no keys", {}, 768, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        int columns = -1;
        EXPECT_EQ(ColumnPlaces(c.Heights, c.Height, &columns), c.Places);
        EXPECT_EQ(columns, c.Columns);
    }
}

// A key's caption wraps at word breaks before it asks for more width, and is drawn smaller only in a key
// too small for it in its own font; the text stays the caption the settings gave.
TEST(CommandArea, KeyCaptionsWrapAndShrinkOnlyWhenTheyMust)
{
    TCommandKey key(QStringLiteral("Kaydet && Yazdır"));
    QFont twelve = key.font();
    twelve.setPointSize(12);
    key.setFont(twelve);
    const QFontMetrics fm(twelve);
    const int oneLine = fm.horizontalAdvance(QStringLiteral("Kaydet & Yazdır"));
    const int word = fm.horizontalAdvance(QStringLiteral("Kaydet"));
    // A key 100 high takes the caption on two lines; one 24 high only on one.
    const int tall = key.NeededWidth(100);
    EXPECT_LT(tall, oneLine);
    EXPECT_GT(tall, word);
    EXPECT_GT(key.NeededWidth(24), oneLine);

    key.resize(tall, 100);
    EXPECT_EQ(QFontInfo(key.CaptionFont()).pixelSize(), QFontInfo(twelve).pixelSize());
    key.resize(tall - 12, 100);
    const QFont small = key.CaptionFont();
    EXPECT_LT(QFontInfo(small).pixelSize(), QFontInfo(twelve).pixelSize());
    EXPECT_GE(QFontInfo(small).pixelSize(), TCommandKey::kSmallestPixelSize);
    const QRect area = key.CaptionRect();
    const QRect used = QFontMetrics(small).boundingRect(area, TCommandKey::CaptionFlags(), key.text());
    EXPECT_LE(used.width(), area.width());
    EXPECT_LE(used.height(), area.height());
    EXPECT_EQ(key.text(), QStringLiteral("Kaydet && Yazdır"));
}

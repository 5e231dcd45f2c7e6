/*
 * Checks a painted box widget through its pixels, signals and settings, and the geometry helpers
 * for text places, frame outlines and the zone inside border and padding. The fixture tests share
 * a setup that puts a box on a shown host window, change a setting or send an event, then read a
 * fresh picture. The remaining tests show no window and compare returned values directly.
 */
#include "widgets/GR32WGBox.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// A box of 300 x 120 on a host window, as the report and the wizard place them.
class BoxFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(320, 140);
        // The host is the Qt parent and deletes the box, so the fixture holds only a plain
        // pointer.
        box = new TGR32WGBox(&host);
        box->setGeometry(10, 10, 300, 120);
        host.show();
    }

    // Coordinates are the box's own. Each call renders the box again, so the colour reflects the
    // settings of that moment.
    QColor pixel(int x, int y) const { return box->grab().toImage().pixelColor(x, y); }

    void enter()
    {
        // Sent directly, so the test does not depend on where the real mouse is. Point (5, 5) in
        // the box is (15, 15) in the host, as the box stands at (10, 10).
        QEnterEvent event(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(box, &event);
    }

    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(box, &event);
    }

    QWidget host;
    TGR32WGBox* box = nullptr;
};

} // namespace

TEST_F(BoxFixture, HoverPaintsTheHoverColourUntilTheMouseLeaves)
{
    // The spies must exist before the events are sent, since they record only later signals.
    QSignalSpy entered(box, &TGR32CustomWG::mouseEnter);
    QSignalSpy left(box, &TGR32CustomWG::mouseLeave);
    // Kept as a copy to compare with after the mouse has left.
    const QColor background = box->Ayarlar().Background();
    EXPECT_EQ(pixel(5, 5), background);

    enter();
    EXPECT_TRUE(box->MouseIsInside());
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(pixel(5, 5), QColor(0, 0, 0));

    leave();
    EXPECT_FALSE(box->MouseIsInside());
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(pixel(5, 5), background);

    // The wizard lights its current step by setting the background; the box shows it at once.
    box->Ayarlar().SetBackground(QColor(108, 140, 172));
    EXPECT_EQ(pixel(5, 5), QColor(108, 140, 172));
}

TEST_F(BoxFixture, ClickRaisesItsEventWithTheBox)
{
    box->SetTag(2);
    QSignalSpy clicks(box, &TGR32CustomWG::clicked);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_EQ(clicks.count(), 1);
    // The signal's first argument is the box itself, so one receiver can serve several boxes and
    // tell them apart by tag.
    auto* sender = clicks.at(0).at(0).value<TGR32CustomWG*>();
    EXPECT_EQ(sender, box);
    EXPECT_EQ(sender->Tag(), 2);

    // Right button, or a release outside the box, is no click.
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(50, 50));
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(50, 50));
    // The box is 300 wide, so x 400 lies outside it.
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(400, 50));
    // The spy keeps counting from the start: the one click is still the first.
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(BoxFixture, BorderOnlyWhenWideAndDistinct)
{
    // Counts the pixels of the top row that differ from the background. On a box 300 wide the
    // result runs from 0, no border seen, to 300, an unbroken one.
    auto borderPixels = [this] {
        const QImage image = box->grab().toImage();
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, 0) != box->Ayarlar().Background();
        return count;
    };
    // Dash-dot: part of the top row is border, part is gap.
    const int dashed = borderPixels();
    EXPECT_GT(dashed, 0);
    EXPECT_LT(dashed, box->width());

    box->Ayarlar().SetBorderStyle(psSolid);
    EXPECT_EQ(borderPixels(), box->width());

    box->Ayarlar().SetBorderWidth(0);
    EXPECT_EQ(borderPixels(), 0);

    // The width goes back to 1 so that only the colour can be what hides the border.
    box->Ayarlar().SetBorderWidth(1);
    box->Ayarlar().SetBorderColor(box->Ayarlar().Background());
    EXPECT_EQ(borderPixels(), 0);
}

TEST_F(BoxFixture, AlphaBlendLetsTheParentShowThrough)
{
    // The host has to paint a known colour of its own, or there would be nothing definite to see
    // through the box.
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    host.setPalette(palette);
    box->Ayarlar().SetBackground(QColor(255, 255, 255));

    box->SetAlphaBlend(128);
    // Taken from the host, because the blend exists only where the box is drawn over its parent.
    // White at 128 of 255 over red leaves red at 255 and brings green and blue from 0 to about
    // 128; the tolerance of 2 allows for rounding.
    QColor blended = host.grab().toImage().pixelColor(15, 15);
    EXPECT_EQ(blended.red(), 255);
    EXPECT_NEAR(blended.green(), 128, 2);
    EXPECT_NEAR(blended.blue(), 128, 2);

    box->SetAlphaBlend(255);
    EXPECT_EQ(host.grab().toImage().pixelColor(15, 15), QColor(255, 255, 255));
}

TEST(GR32WGBoxTest, DefaultsAndAssign)
{
    TGR32WGBox a;
    EXPECT_EQ(a.HeaderText(), "Header");
    EXPECT_EQ(a.FooterText(), "Footer");
    EXPECT_EQ(a.SimgeChar(), QChar(64));
    EXPECT_EQ(a.FiligranChar(), QChar(252));
    EXPECT_EQ(a.AlphaBlend(), 255);
    const TGR32WGBoxSettings& s = a.Ayarlar();
    EXPECT_EQ(s.BackgroundHover(), QColor(0, 0, 0));
    EXPECT_EQ(s.BorderStyle(), psDashDot);
    EXPECT_EQ(s.FrameStyle(), psDashDotDot);
    EXPECT_EQ(s.Header().Font.family(), "Calibri");
    EXPECT_EQ(s.Header().Font.pointSize(), 24);
    EXPECT_EQ(s.Simge().Color, QColor(41, 57, 71));
    EXPECT_EQ(s.Filigran().Font.pointSize(), 72);
    EXPECT_EQ(s.Filigran().Color, QColor(234, 238, 242));
    EXPECT_EQ(s.Padding(), QMargins(10, 10, 10, 10));
    EXPECT_EQ(s.SimgeWidth(), 100);
    EXPECT_EQ(s.HeaderPos(), fpTopLeft);
    EXPECT_EQ(s.FooterPos(), fpBottomRight);
    EXPECT_EQ(s.FiligranPos(), fpCenterRight);
    EXPECT_EQ(s.SimgePos(), fpCenterCenter);

    // Four settings are moved away from the defaults checked above, so the comparisons after the
    // copy cannot pass on untouched values.
    TGR32WGBox b;
    b.Ayarlar().SetBackground(QColor(53, 73, 93));
    b.Ayarlar().SetPadding(QMargins(5, 5, 5, 5));
    b.Ayarlar().SetHeader({ QFont("Rakesly Lt"), Qt::white });
    b.Ayarlar().SetSimgePos(fpTopCenter);
    a.SetAyarlar(b.Ayarlar());
    EXPECT_EQ(a.Ayarlar().Background(), QColor(53, 73, 93));
    EXPECT_EQ(a.Ayarlar().Padding(), QMargins(5, 5, 5, 5));
    EXPECT_EQ(a.Ayarlar().Header(), b.Ayarlar().Header());
    EXPECT_EQ(a.Ayarlar().SimgePos(), fpTopCenter);
    // By value: a later change to the source leaves the copy alone.
    b.Ayarlar().SetBackground(Qt::red);
    EXPECT_EQ(a.Ayarlar().Background(), QColor(53, 73, 93));
}

TEST(PlintharUtilsTest, TextPlaces)
{
    // Rectangle (10, 20, 110, 80), text 30 x 10: centre column 55 + 5 - 15, centre row 40 + 10 - 5.
    struct Case
    {
        TFontPos pos;
        QPoint topLeft;
    };
    // Right places subtract the text width, 110 - 30 = 80, and bottom places the text height, 80 -
    // 10 = 70.
    const Case cases[] = {
        { fpTopLeft, { 10, 20 } },
        { fpTopCenter, { 45, 20 } },
        { fpTopRight, { 80, 20 } },
        { fpCenterLeft, { 10, 45 } },
        { fpCenterCenter, { 45, 45 } },
        { fpCenterRight, { 80, 45 } },
        { fpBottomLeft, { 10, 70 } },
        { fpBottomCenter, { 45, 70 } },
        { fpBottomRight, { 80, 70 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextTopLeft(10, 20, 110, 80, 30, 10, c.pos), c.topLeft) << "position " << c.pos;
    // Integer division of each half, as in the layout the boxes were designed with.
    EXPECT_EQ(TextTopLeft(1, 1, 11, 11, 3, 3, fpCenterCenter), QPoint(4, 4));
}

TEST(PlintharUtilsTest, FramePolygonStaysInsideItsSize)
{
    const QPointF center(50, 30);
    for (TPenStyle style : { psSolid, psDash, psDot, psDashDot, psDashDotDot, psInsideFrame }) {
        // The height comes before the width: 40 high and 80 wide around (50, 30) spans 10 to 90
        // across and 10 to 50 down. The line width of 2 must fit within that too.
        const QPainterPath path = BuildFramePolygon(center, style, 2, 40, 80);
        EXPECT_FALSE(path.isEmpty()) << "style " << style;
        const QRectF bounds = path.boundingRect();
        // The 0.01 allows for floating-point rounding.
        EXPECT_GE(bounds.left(), 10 - 0.01);
        EXPECT_LE(bounds.right(), 90 + 0.01);
        EXPECT_GE(bounds.top(), 10 - 0.01);
        EXPECT_LE(bounds.bottom(), 50 + 0.01);
    }
    // These styles give no outline even with a usable size and line width.
    for (TPenStyle style : { psClear, psUserStyle, psAlternate })
        EXPECT_TRUE(BuildFramePolygon(center, style, 1, 40, 80).isEmpty()) << "style " << style;
    // An empty path is also the answer to a line width of 0, a height of 0, and a width of 0.5,
    // which is less than the line width of 1.
    EXPECT_TRUE(BuildFramePolygon(center, psSolid, 0, 40, 80).isEmpty());
    EXPECT_TRUE(BuildFramePolygon(center, psSolid, 1, 0, 80).isEmpty());
    EXPECT_TRUE(BuildFramePolygon(center, psSolid, 1, 40, 0.5).isEmpty());
}

TEST(GR32RegionTest, ZoneFollowsBorderAndPadding)
{
    TGR32Region region;
    // A region not yet set up has an inner width of 0.
    EXPECT_EQ(region.IntraWidth(), 0);
    const QMargins padding(1, 2, 3, 4);
    // Left 10, top 20, width 100, height 50, border 5. The inner left is 10 + 5 + 1 = 16 and the
    // inner top 20 + 5 + 2 = 27.
    region.Setup(10, 20, 100, 50, 5, &padding);
    EXPECT_EQ(region.IntraLeft(), 16);
    EXPECT_EQ(region.IntraTop(), 27);
    // The border counts on both sides, hence the 10: the inner zone is 86 wide and 34 high.
    EXPECT_EQ(region.IntraWidth(), 100 - (10 + 1 + 3));
    EXPECT_EQ(region.IntraHeight(), 50 - (10 + 2 + 4));
    // The centre is that of the outer rectangle, 10 + 50 and 20 + 25. Uneven padding does not move
    // it.
    EXPECT_EQ(region.Center(), QPointF(60, 45));
    EXPECT_EQ(region.RightBottom().FX, 110);
    EXPECT_EQ(region.RightBottom().FY, 70);
    EXPECT_EQ(region.IntraRightBottom().FX, 16 + 86);

    // Setting the border alone does not recalculate; setting the width does.
    region.SetBorder(0);
    EXPECT_EQ(region.IntraLeft(), 16);
    // The width is the same as before, yet setting it recalculates: 10 + 0 + 1 = 11.
    region.SetWidth(100);
    EXPECT_EQ(region.IntraLeft(), 11);
}

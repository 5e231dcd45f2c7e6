// The style-sheet editor offscreen: the chosen looks show in its sample grid and come back only when
// confirmed.
#include "pos/dialogs/GridStyleEditor.h"
#include "pos/DialogDriver.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// Runs the style-sheet editor twice on one sheet: the first run picks colours and a font and
// confirms, the second clears a part and cancels. The steps are queued with whenShown before
// ShowGridStyleEditor is called, because that call gives its answer only once the dialog has
// closed. Stub choosers answer at once in place of real ones, and pixels read from the sample grid
// show that a look is painted as well as stored.
QColor rowPixel(QTableView* view, int row)
{
    // The view's column and row positions are viewport coordinates, so they index this image
    // directly, with no header offset, at a device pixel ratio of 1.
    const QImage image = view->viewport()->grab().toImage();
    return image.pixelColor(view->columnViewportPosition(1) + 10, view->rowViewportPosition(row) + 2);
}

TEST(GridStyleEditor, ChosenLooksShowInTheSampleAndComeBackWhenConfirmed)
{
    TGridStyleSheet sheet;
    sheet.Caption = "Gece";
    sheet.Look(TGridPart::Header).TextColor = QColor("#ffffff");
    bool confirmed = false;
    whenShown<TGridStyleEditor>([](TGridStyleEditor& editor) {
        EXPECT_EQ(editor.captionEdit->text(), "Gece");
        EXPECT_EQ(editor.partList->count(), kGridPartCount);
        editor.PickColor = [](const QColor&) { return std::optional<QColor>(QColor("#aa0000")); };
        editor.SetCurrentPart(TGridPart::ContentOdd);
        editor.colorBtn->click();
        // Row index 3 is odd and takes the new colour; row 2 shows that it does not spill onto
        // even rows.
        EXPECT_EQ(rowPixel(editor.preview, 3), QColor("#aa0000"));
        EXPECT_NE(rowPixel(editor.preview, 2), QColor("#aa0000"));
        editor.PickFont = [](const QFont&) { return std::optional<QFont>(QFont("DejaVu Sans", 16)); };
        editor.SetCurrentPart(TGridPart::Header);
        editor.fontBtn->click();
        EXPECT_EQ(editor.preview->horizontalHeader()->font().pointSize(), 16);
        // A cancelled chooser changes nothing.
        editor.PickColor = [](const QColor&) { return std::optional<QColor>(); };
        editor.textColorBtn->click();
        editor.captionEdit->setText("Gece 2");
        grabWindow(editor, "GridStyleEditor");
        editor.TamamBtn->click();
    });
    confirmed = ShowGridStyleEditor(nullptr, sheet);
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(sheet.Caption, "Gece 2");
    EXPECT_EQ(sheet.Look(TGridPart::ContentOdd).Color, QColor("#aa0000"));
    EXPECT_EQ(sheet.Look(TGridPart::Header).Font->pointSize(), 16);
    EXPECT_EQ(sheet.Look(TGridPart::Header).TextColor, QColor("#ffffff"));
    // Content was never edited, so confirming must not write default looks into it.
    EXPECT_TRUE(sheet.Look(TGridPart::Content).IsEmpty());

    // "Varsayılana Dön" empties the part; "İptal" returns nothing of it.
    const TGridStyleSheet before = sheet;
    whenShown<TGridStyleEditor>([](TGridStyleEditor& editor) {
        editor.SetCurrentPart(TGridPart::Header);
        editor.clearBtn->click();
        EXPECT_TRUE(editor.Sheet().Look(TGridPart::Header).IsEmpty());
        editor.IptalBtn->click();
    });
    EXPECT_FALSE(ShowGridStyleEditor(nullptr, sheet));
    EXPECT_EQ(sheet, before);
}

} // namespace

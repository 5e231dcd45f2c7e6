// Grid style sheets: the style file written and read back, the start's choice of the sheet in use, and a
// sheet's looks on a real table view.
#include "widgets/GridStyles.h"

#include "data/Error.h"
#include "data/IniFile.h"
#include "support/TempFolder.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <gtest/gtest.h>

using namespace vz;

namespace {

TGridStyleSheet sampleSheet(const QString& caption, const QColor& even)
{
    TGridStyleSheet sheet;
    sheet.Caption = caption;
    sheet.Look(TGridPart::Content) = { QColor("#fafafa"), QColor("#101010"), QFont("DejaVu Sans", 13) };
    sheet.Look(TGridPart::ContentEven).Color = even;
    sheet.Look(TGridPart::ContentOdd) = { QColor("#0000c0"), QColor("#ffff00"), std::nullopt };
    sheet.Look(TGridPart::Header) = { QColor("#203040"), QColor("#ffffff"), QFont("DejaVu Sans", 9, QFont::Bold) };
    sheet.Look(TGridPart::Selection) = { QColor(10, 200, 30, 128), QColor("#000000"), std::nullopt };
    return sheet;
}

TEST(GridStyles, StyleFileKeepsEverySheetAndTheNameInUse)
{
    TempFolder folder;
    const QString path = GridStyleFile(folder.path());
    EXPECT_EQ(path, folder.path() + "/Styles/Style.Ini");

    TGridStyleRepository written;
    written.Add(sampleSheet("Büyük Yazı", QColor("#ff0000")));
    TGridStyleSheet bare;
    bare.Caption = "Boş\r\nSatır"; // nothing set, and a caption that cannot stand on one line as it is
    written.Add(bare);
    written.SetInUse(written.Add(sampleSheet("Gece", QColor("#000000"))));
    written.SaveToFile(path, "TervoMainForm");
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));

    // The till reads it back through the suite's INI class, name in any letter case.
    EXPECT_EQ(IniFile(path).readString("tervomainform", "styleNames", QString()), QStringLiteral("Gece"));
    TGridStyleRepository read;
    EXPECT_EQ(read.LoadFromFile(path), 3);
    ASSERT_EQ(read.Count(), 4);
    EXPECT_EQ(read.Sheet(0), TGridStyleRepository().Sheet(0)); // the program's own stays first and as it was
    EXPECT_EQ(read.Sheet(1), written.Sheet(1));
    EXPECT_EQ(read.Sheet(2).Caption, QStringLiteral("Boş  Satır"));
    EXPECT_EQ(read.Sheet(2).Looks, bare.Looks);
    EXPECT_EQ(read.Sheet(3), written.Sheet(3));

    // Saved again, the same file: nothing of the program's own sheet goes in, nothing is added twice.
    const QByteArray first = folder.read("Styles/Style.Ini");
    read.SetInUse(3);
    read.SaveToFile(path, "TervoMainForm");
    EXPECT_EQ(folder.read("Styles/Style.Ini"), first);
}

TEST(GridStyles, FileThatCannotBeWrittenIsAnErrorAndTheOldOneStays)
{
    TempFolder folder;
    folder.write("Styles", "a file where the folder should be");
    TGridStyleRepository styles;
    styles.SetInUse(styles.Add(sampleSheet("Gece", Qt::black)));
    EXPECT_THROW(styles.SaveToFile(folder.file("Styles/Style.Ini"), "TervoMainForm"), Error);
    EXPECT_EQ(folder.read("Styles"), QByteArray("a file where the folder should be"));
}

// The start's choice: the named sheet in any letter case; an unknown name takes the first loaded sheet.
TEST(GridStyles, StartChoosesTheNamedSheetOrTheFirstLoaded)
{
    const QByteArray two = "[StyleSheet1]\nCaption=Gündüz\nContent.Color=#ffffff\n\n"
                           "[StyleSheet2]\nCaption=Gece\nContent.Color=#000000\n\n";
    const QByteArray one = "[StyleSheet1]\nCaption=Gündüz\nContent.Color=#ffffff\n\n";
    const struct
    {
        const char* name;
        QByteArray file; // null: no file
        int inUse;
        const char* caption;
    } cases[] = {
        { "name found", two + "[TervoMainForm]\nStyleNames=Gece\n", 2, "Gece" },
        { "name in other letter case", two + "[TERVOMAINFORM]\nstylenames=gECE\n", 2, "Gece" },
        { "unknown name, one loaded sheet", one + "[TervoMainForm]\nStyleNames=Yok\n", 1, "Gündüz" },
        { "unknown name, several sheets", two + "[TervoMainForm]\nStyleNames=Yok\n", 1, "Gündüz" },
        { "no name", two, -1, "" },
        { "unknown name, no sheet", "[TervoMainForm]\nStyleNames=Yok\n", -1, "" },
        { "no file", QByteArray(), -1, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (!c.file.isNull())
            folder.write("styles/STYLE.INI", c.file);
        TGridStyleRepository styles;
        EXPECT_EQ(LoadGridStyles(styles, GridStyleFile(folder.path()), "TervoMainForm"), c.inUse);
        EXPECT_EQ(styles.InUse(), c.inUse);
        EXPECT_EQ(styles.SheetInUse() ? styles.SheetInUse()->Caption : QString(), QString::fromUtf8(c.caption));
    }
}

// Marks the cells it paints, so the test sees that the view's own delegate still paints under a sheet.
class MarkingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable int painted = 0;
    mutable QColor text;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++painted;
        text = option.palette.color(QPalette::Text);
        QStyledItemDelegate::paint(painter, option, index);
    }
};

TEST(GridStyles, SheetChangesWhatTheGridPaintsAndGoesAgain)
{
    QStandardItemModel model(4, 2);
    QTableView view;
    view.setModel(&model);
    auto* own = new MarkingDelegate(&view);
    view.setItemDelegate(own);
    view.resize(300, 200);
    view.show();
    const QPalette ownPalette = view.palette();
    const int ownRowHeight = view.verticalHeader()->defaultSectionSize();
    const auto pixel = [&view](int row) {
        const QImage image = view.viewport()->grab().toImage();
        return image.pixelColor(view.columnViewportPosition(1) + 20, view.rowViewportPosition(row) + 2);
    };
    const QColor plainRow = pixel(0);

    const TGridStyleSheet sheet = sampleSheet("Gece", QColor("#ff0000"));
    ApplyGridStyleSheet(&view, &sheet);
    EXPECT_EQ(pixel(0), QColor("#ff0000")); // even rows
    EXPECT_EQ(pixel(1), QColor("#0000c0")); // odd rows
    EXPECT_EQ(pixel(2), QColor("#ff0000"));
    EXPECT_EQ(own->text, QColor("#ffff00")); // the last row painted is odd: its own text colour
    EXPECT_GT(own->painted, 0);
    EXPECT_EQ(view.palette().color(QPalette::Base), QColor("#fafafa"));
    EXPECT_EQ(view.font().pointSize(), 13);
    EXPECT_GE(view.verticalHeader()->defaultSectionSize(), QFontMetrics(view.font()).height() + 12);
    EXPECT_EQ(view.horizontalHeader()->palette().color(QPalette::Button), QColor("#203040"));
    EXPECT_TRUE(view.horizontalHeader()->font().bold());

    // The selection's look over the row's own.
    view.selectRow(2);
    const QColor selected = pixel(2);
    EXPECT_NE(selected, QColor("#ff0000"));
    EXPECT_GT(selected.green(), 100);
    // A selected odd row shows the selection, not the row's colour; without a selection colour, the grid's own.
    view.selectRow(1);
    EXPECT_NE(pixel(1), QColor("#0000c0"));
    TGridStyleSheet noSelection = sheet;
    noSelection.Look(TGridPart::Selection) = TGridLook();
    ApplyGridStyleSheet(&view, &noSelection);
    const QColor ownHighlight
        = ownPalette.color(view.isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    EXPECT_EQ(pixel(1), ownHighlight);

    // A second sheet replaces the first; none gives the view its own look back.
    const TGridStyleSheet day = sampleSheet("Gündüz", QColor("#00ff00"));
    ApplyGridStyleSheet(&view, &day);
    EXPECT_EQ(pixel(0), QColor("#00ff00"));
    ApplyGridStyleSheet(&view, nullptr);
    EXPECT_EQ(view.itemDelegate(), own);
    EXPECT_EQ(pixel(0), plainRow);
    EXPECT_EQ(view.palette(), ownPalette);
    EXPECT_EQ(view.verticalHeader()->defaultSectionSize(), ownRowHeight);
}

TEST(GridStyles, GridsFollowTheSheetInUse)
{
    QStandardItemModel model(2, 2);
    QTableView view;
    view.setModel(&model);
    view.show();
    TGridStyleRepository styles;
    const int gece = styles.Add(sampleSheet("Gece", QColor("#ff0000")));
    FollowGridStyles(&view, &styles);
    EXPECT_EQ(view.palette().color(QPalette::Base), QGuiApplication::palette().color(QPalette::Base));
    styles.SetInUse(gece);
    EXPECT_EQ(view.palette().color(QPalette::Base), QColor("#fafafa"));
    TGridStyleSheet edited = styles.Sheet(gece);
    edited.Look(TGridPart::Content).Color = QColor("#123456");
    styles.SetSheet(gece, edited);
    EXPECT_EQ(view.palette().color(QPalette::Base), QColor("#123456"));
}

} // namespace

// The Turkish texts of the suite's own grid, filter, navigator and date controls.
#include "widgets/ControlTexts.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vz;

// A text is looked up by control and key together, because one key can read differently: True is
// Evet in the filter but Doğru in the editor. The comparison is exact, letter case included.
TEST(ControlTexts, TellingRowsReadTurkishPerControl)
{
    // The table must be filled before the first lookup.
    ControlText::Register();
    struct Case
    {
        const char* control;
        const char* key;
        const char* text;
    } cases[] = {
        { "grid", "<No data to display>", "<Gösterilecek bilgi yok>" },
        { "grid", "Drag a column header here to group by that column",
            "Bir kolona göre gruplamak için, gruplamak istediğiniz kolonu buraya sürükleyin" },
        { "summary", "COUNT", "SYÇ" },
        { "summary", "MIN", "MİN" },
        { "footermenu", "Count", "Sayaç" },
        { "footermenu", "Average", "Averaj" },
        { "filter", "True", "Evet" },
        { "editor", "True", "Doğru" },
        { "filter", "False", "Hayır" },
        { "editor", "False", "Yanlış" },
        { "filter", "Is like", "içerir" },
        { "filter", "Use", "" },
        { "dateedit", "Today", "Bugün" },
        { "dateedit", "Clear", "Temizle" },
        { "dateedit", "Now", "Şimdiki Zaman" },
        { "navigator", "Next", "SOnraki" },
        { "navigator", "First", "ilk" },
        { "columnmenu", "Sort Ascending", "A-Z Sıralaması" },
        { "navigator", "Cancel edit", "Cancel edit" },
        { "grid", "No such text", "No such text" },
    };
    // An empty text is a valid answer: the filter's Use gives nothing, not the key. The last two
    // rows show a key coming back unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(ControlText::Text(c.control, QString::fromUtf8(c.key)), QString::fromUtf8(c.text))
            << c.control << " / " << c.key;
    const int rows = ControlText::Count();
    ControlText::Register();
    EXPECT_EQ(ControlText::Count(), rows) << "registering again replaces, never adds";
}

TEST(ControlTexts, EmptyGridSaysSo)
{
    // Two columns and no rows: the text depends on rows, not on columns.
    QStandardItemModel model(0, 2);
    QTableView view;
    view.setModel(&model);
    ShowNoDataText(&view);
    view.resize(300, 200);
    view.show();
    // The label is a child of the viewport and is found by its object name.
    auto* label = view.viewport()->findChild<QLabel*>(QStringLiteral("noDataText"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("<Gösterilecek bilgi yok>"));
    // A child widget counts as visible only while its parents are shown, so the view has to be
    // shown first.
    EXPECT_TRUE(label->isVisible());
    // The label follows the model by itself; ShowNoDataText is not called again.
    model.appendRow({ new QStandardItem("a"), new QStandardItem("b") });
    EXPECT_FALSE(label->isVisible());
    model.removeRows(0, 1);
    EXPECT_TRUE(label->isVisible());
}

// Page names that wrap onto rows instead of hiding behind a tab bar's arrows.
#include "widgets/WrappingTabs.h"

#include "support/QtPrint.h"

#include <QAbstractButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vz;

// Twelve names in a window 600 pixels wide cannot fit on one row, so the geometry checks run on a
// wrapped layout.
TEST(WrappingTabs, EveryPageNameStaysInSightAndChoosesItsPage)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pages = new QTabWidget(&window);
    const QStringList titles
        = { "Genel / Database", "Yetkiler", "Panel / Düğmeler", "Kısa Yollar", "Yazdırma Ayarları", "Hızlı Erişim",
              "Raporlar", "Para Çekmecesi", "Diğer Ayarlar", "Müşteri Göstergesi", " Ürünler Listesi ", "Uzak Sunucu" };
    for (const QString& t : titles)
        pages->addTab(new QWidget, t);
    auto* tabs = new TWrappingTabs(pages, &window);
    layout->addWidget(tabs);
    layout->addWidget(pages, 1);
    window.resize(600, 500);
    window.show();
    // Lets pending layout work finish; geometry read earlier could still be the old one.
    QCoreApplication::processEvents();

    EXPECT_FALSE(pages->tabBar()->isVisible());
    int rows = 0;
    int lastTop = -1;
    for (int i = 0; i < titles.size(); ++i) {
        QAbstractButton* b = tabs->Button(i);
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isVisible()) << i;
        // One title has blanks around it, which the button must drop.
        EXPECT_EQ(b->text(), titles.at(i).trimmed());
        // Whole, inside the chooser, above the pages and never under another button.
        EXPECT_TRUE(tabs->rect().contains(b->geometry())) << i;
        EXPECT_LE(tabs->geometry().bottom(), pages->geometry().top());
        // A button narrower than its size hint would cut off its name.
        EXPECT_GE(b->width(), b->sizeHint().width()) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(b->geometry().intersects(tabs->Button(j)->geometry())) << i << " " << j;
        // Buttons come in reading order, so a changed top means a new row; starting from -1 makes
        // the first button count as row one.
        if (b->y() != lastTop) {
            ++rows;
            lastTop = b->y();
        }
    }
    EXPECT_GT(rows, 1);

    // The link works both ways: a click changes the page, and a page changed from code moves the
    // checked button.
    QTest::mouseClick(tabs->Button(9), Qt::LeftButton);
    EXPECT_EQ(pages->currentIndex(), 9);
    pages->setCurrentIndex(3);
    EXPECT_TRUE(tabs->Button(3)->isChecked());
    EXPECT_FALSE(tabs->Button(9)->isChecked());

    pages->setTabVisible(6, false);
    // Hiding a tab is followed by an explicit Sync. Indexes do not shift: button 7 still stands
    // for page 7.
    tabs->Sync();
    EXPECT_FALSE(tabs->Button(6)->isVisible());
    EXPECT_TRUE(tabs->Button(7)->isVisible());
}

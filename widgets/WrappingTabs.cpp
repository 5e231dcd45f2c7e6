/*
 * Replaces a tab widget's bar with checkable buttons in wrapping rows. A click passes through the
 * button group to the tab widget, whose page change comes back to check the matching button. The
 * layout measures its height and places its items with the same routine. Buttons are made once, at
 * construction, so later changes to titles or visibility appear only after Sync.
 */
#include "widgets/WrappingTabs.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace vz {

TFlowLayout::TFlowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

TFlowLayout::~TFlowLayout()
{
    // The layout owns its items; takeAt answers null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* item)
{
    FItems.append(item);
}

QLayoutItem* TFlowLayout::takeAt(int index)
{
    return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
}

QSize TFlowLayout::minimumSize() const
{
    // As narrow as the widest item: everything else wraps.
    QSize size;
    for (const QLayoutItem* item : FItems)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    return size;
}

void TFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TFlowLayout::arrange(const QRect& rect, bool place) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem* item : FItems) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // right() is x + width - 1, hence the + 1. In a width of 100 with spacing 4, two 48-wide
        // items share a row (52 + 48 = 100), two 49-wide ones don't (53 + 49 = 102). The first
        // test keeps an overwide item from leaving an empty row above it.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spacing();
        rowHeight = qMax(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y();
}

TWrappingTabs::TWrappingTabs(QTabWidget* pages, QWidget* parent)
    : QWidget(parent)
    , FPages(pages)
    , FGroup(new QButtonGroup(this))
    , FFlow(new TFlowLayout(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pages->tabBar()->hide();
    for (int i = 0; i < pages->count(); ++i) {
        auto* b = new QPushButton(pages->tabText(i).trimmed(), this);
        b->setObjectName(QStringLiteral("page%1").arg(i));
        b->setCheckable(true);
        b->setAutoDefault(false);
        // Large enough for a finger.
        b->setMinimumHeight(40);
        // The id is the page index, so idClicked can feed setCurrentIndex directly.
        FGroup->addButton(b, i);
        FFlow->addWidget(b);
        FButtons << b;
    }
    connect(FGroup, &QButtonGroup::idClicked, pages, &QTabWidget::setCurrentIndex);
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (QAbstractButton* b = FGroup->button(index))
            b->setChecked(true);
    });
    Sync();
}

void TWrappingTabs::Sync()
{
    for (int i = 0; i < FButtons.size(); ++i) {
        FButtons.at(i)->setText(FPages->tabText(i).trimmed());
        FButtons.at(i)->setVisible(FPages->isTabVisible(i));
    }
    if (QAbstractButton* b = FGroup->button(FPages->currentIndex()))
        b->setChecked(true);
    // Hidden buttons take no space, so the row count may have changed.
    FFlow->invalidate();
    updateGeometry();
}

} // namespace vz

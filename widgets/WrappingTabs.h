#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QTabWidget;

namespace vz {

// Lays its items out left to right and starts a new row where the width ends.
class TFlowLayout : public QLayout
{
public:
    explicit TFlowLayout(QWidget* parent = nullptr, int spacing = 4);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return FItems.size(); }
    QLayoutItem* itemAt(int index) const override { return FItems.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> FItems;
};

// The page chooser of a tab widget whose tabs do not fit its width: a button per page in rows that
// wrap, so every page's name stays in sight (the tab bar would hide the last ones behind small arrows).
// The tab widget keeps its pages, titles and visibility; its own bar is hidden.
class TWrappingTabs : public QWidget
{
public:
    explicit TWrappingTabs(QTabWidget* pages, QWidget* parent = nullptr);

    // Takes over the pages' titles and visibility again (after a page was hidden or shown).
    void Sync();
    QAbstractButton* Button(int index) const { return FButtons.value(index); }

private:
    QTabWidget* FPages;
    QButtonGroup* FGroup;
    TFlowLayout* FFlow;
    QList<QAbstractButton*> FButtons;
};

} // namespace vz

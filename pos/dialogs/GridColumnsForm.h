#pragma once

#include <QDialog>

class QHeaderView;
class QListWidget;
class QPushButton;

namespace vz {

// The sale grid's customization: one check box per captioned column shows or hides it.
class TGridColumnsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TGridColumnsForm(QHeaderView* header, QWidget* parent = nullptr);

    // Shows or hides the header's sections as checked.
    void Apply();

    QListWidget* columns = nullptr;
    QPushButton* TamamBtn = nullptr;
    QPushButton* IptalBtn = nullptr;

private:
    QHeaderView* FHeader = nullptr;
};

// Opens the customization on `header`; true when it was confirmed and the columns changed as chosen.
bool ShowGridColumns(QWidget* owner, QHeaderView* header);

} // namespace vz

/*
 * Lists the captioned columns of a header as check boxes and, once confirmed, turns the checks
 * into hidden or visible sections. The constructor only reads the header, and Apply is the one
 * place that changes it, so cancelling leaves the grid as it was. The header is borrowed and must
 * outlive the dialog.
 */
#include "pos/dialogs/GridColumnsForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vz {

TGridColumnsForm::TGridColumnsForm(QHeaderView* header, QWidget* parent)
    : QDialog(parent)
    , FHeader(header)
{
    setObjectName(QStringLiteral("GridColumnsForm"));
    setWindowTitle(QStringLiteral("Sütunlar"));
    columns = new QListWidget(this);
    columns->setObjectName(QStringLiteral("columns"));
    QAbstractItemModel* model = header->model();
    // A header without a model gives an empty list.
    for (int c = 0; model && c < model->columnCount(); ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The uncaptioned columns are the line's -/+ keys, governed by the settings window.
        if (caption.isEmpty())
            continue;
        auto* item = new QListWidgetItem(caption, columns);
        // The column number is stored because list rows and columns drift apart once an
        // uncaptioned column is skipped: with captions "", "Ad", "Fiyat", row 0 stands for column
        // 1.
        item->setData(Qt::UserRole, c);
        // Leaving out the selectable flag makes a row a plain check box without a selection
        // highlight.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(header->isSectionHidden(c) ? Qt::Unchecked : Qt::Checked);
        item->setSizeHint(QSize(0, 40));
    }
    TamamBtn = new QPushButton(QStringLiteral("Tamam"), this);
    IptalBtn = new QPushButton(QStringLiteral("İptal"), this);
    TamamBtn->setMinimumHeight(50);
    IptalBtn->setMinimumHeight(50);
    connect(TamamBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(IptalBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(TamamBtn);
    buttons->addWidget(IptalBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(columns, 1);
    layout->addLayout(buttons);
    resize(320, 480);
}

// Sections without a row here are not touched, so the key columns keep whatever visibility they
// had.
void TGridColumnsForm::Apply()
{
    for (int i = 0; i < columns->count(); ++i) {
        const QListWidgetItem* item = columns->item(i);
        FHeader->setSectionHidden(item->data(Qt::UserRole).toInt(), item->checkState() != Qt::Checked);
    }
}

bool ShowGridColumns(QWidget* owner, QHeaderView* header)
{
    TGridColumnsForm form(header, owner);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.Apply();
    return true;
}

} // namespace vz

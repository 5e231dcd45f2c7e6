/*
 * Runs a modal choice of company and period and hands back the name of the database behind the
 * pair. ShowFirmaDegistir sets the module, and showing the window fills the company list, whose
 * current row in turn fills the period list. Both lists carry the row ID as item data, and the
 * look-up on confirming reads these IDs. Exceptions from the queries are parked in FError by
 * guarded and leave through ShowFirmaDegistir, after the event loop has ended.
 */
#include "backoffice/FirmaDegistirForm.h"

#include "backoffice/VeskoraDataMod.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace vz {

namespace {

// The lists come from the own back office's connection (the only modules with a login).
TvzVeskoraDataMod* listingModule(TvzUniversalDataMod* module)
{
    // Gives null for a null module as well as for one of another class, which is what canList
    // relies on.
    return dynamic_cast<TvzVeskoraDataMod*>(module);
}

// Each item is appended by its constructor, because the list is passed as its parent. The ID
// travels in the user role, where selectedId finds it again.
void fillList(QListWidget* list, const TSqlRows& rows, const QString& textColumn)
{
    for (int r = 0; r < rows.size(); ++r) {
        auto* item = new QListWidgetItem(rows.value(r, textColumn).toString(), list);
        item->setData(Qt::UserRole, rows.value(r, QStringLiteral("ID")).toInt());
    }
}

int selectedId(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    return nullptr;
}

} // namespace

TfirmaDegistirForm::TfirmaDegistirForm(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Firma Değiştir"));
    setObjectName(QStringLiteral("firmaDegistirForm"));

    firmalar = new QListWidget(this);
    firmalar->setObjectName(QStringLiteral("firmalar"));
    donemler = new QListWidget(this);
    donemler->setObjectName(QStringLiteral("donemler"));
    BitBtn2 = new QPushButton(QStringLiteral("Firma Değiştir"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("İptal"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Firmalar"), this));
    left->addWidget(firmalar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Dönemler"), this));
    right->addWidget(donemler);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    resize(560, 360);

    // Clearing the list reports row -1, for which there are no periods to read.
    connect(firmalar, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            guarded([this] { firmalarClick(); }, QDialog::Rejected);
    });
    // The window closes with OK whatever the look-up answers, also when it fails.
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        guarded([this] { BitBtn2Click(); }, QDialog::Accepted);
        if (!FError)
            accept();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

template <class Step> void TfirmaDegistirForm::guarded(Step step, int resultOnError)
{
    try {
        step();
    } catch (...) {
        // Exceptions must not cross Qt's event loop: keep it and close the window once the
        // loop runs (an error while showing comes before the loop has started).
        FError = std::current_exception();
        QMetaObject::invokeMethod(
            this, [this, resultOnError] { done(resultOnError); }, Qt::QueuedConnection);
    }
}

void TfirmaDegistirForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; they must neither move the window nor reload the lists.
    if (!event->spontaneous()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        guarded([this] { FormShow(); }, QDialog::Rejected);
    }
}

bool TfirmaDegistirForm::canList() const
{
    // The order matters: FDM is tested before it is used, and a true answer means
    // listingModule(FDM) is not null for the callers.
    return FDM && FDM->HaveLogin() && listingModule(FDM);
}

void TfirmaDegistirForm::FormShow()
{
    FillFirmalar();
}

void TfirmaDegistirForm::FillFirmalar()
{
    if (!canList())
        return;
    const TSqlRows rows = listingModule(FDM)->OpenRows(FDM->firmaNameSQL());
    // Blocks currentRowChanged until the method returns; otherwise setCurrentRow would load the
    // periods a second time besides the direct call below.
    const QSignalBlocker block(firmalar);
    firmalar->clear();
    fillList(firmalar, rows, QStringLiteral("FIRMAADI"));
    if (firmalar->count() > 0) {
        firmalar->setCurrentRow(0);
        firmalarClick();
    }
}

void TfirmaDegistirForm::firmalarClick()
{
    if (!canList())
        return;
    // Emptied before the query, so periods of the former company can't be confirmed if the query
    // throws.
    donemler->clear();
    const TSqlRows rows = listingModule(FDM)->OpenRows(FDM->donemNameSQL(selectedId(firmalar)));
    fillList(donemler, rows, QStringLiteral("DONEMADI"));
    if (donemler->count() > 0)
        donemler->setCurrentRow(0);
}

void TfirmaDegistirForm::BitBtn2Click()
{
    if (!canList() || donemler->count() == 0)
        return;
    const QString name = FDM->firmaDBName(selectedId(firmalar), selectedId(donemler));
    if (!name.isEmpty())
        FDatabaseName = name;
}

bool ShowFirmaDegistir(TvzUniversalDataMod* DM, QString& DatabaseName)
{
    TfirmaDegistirForm form(mainWindow());
    // Has to be set before exec(), since the show event already reads the lists through it.
    form.FDM = DM;
    const bool ok = form.exec() == QDialog::Accepted;
    // Comes before the assignment below, so the caller's DatabaseName stays unchanged when a query
    // failed.
    if (form.FError)
        std::rethrow_exception(form.FError);
    // A period without a database still counts as confirmed: DatabaseName then becomes empty and
    // the answer is true.
    if (ok)
        DatabaseName = form.FDatabaseName;
    return ok;
}

} // namespace vz

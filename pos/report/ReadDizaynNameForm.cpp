/*
 * Lets the user pick a print design by name and answers the path stored for it. The constructor
 * fills the list from the settings and preselects the default, ekle registers another file through
 * AddDesign, and sec looks up the path of the selected name. The list holds names only, so each
 * lookup goes back to the settings. ShowReadDizaynName returns FNAme after the dialog is accepted.
 */
#include "pos/report/ReadDizaynNameForm.h"

#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "pos/dialogs/DialogSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vz {

namespace {
const QString kDesigns = QStringLiteral("TERVOFATURADIZAYN");
const QString kGenel = QStringLiteral("GENEL");
// This spelling is the stored key, used for both reading and writing; changing it would lose the
// defaults already saved.
const QString kDefault = QStringLiteral("DEFAUTLTRAPOENAME");
} // namespace

TreadDizaynNameForm::TreadDizaynNameForm(TBaseReaderWriter& settings, QWidget* parent)
    : QDialog(parent)
    , FSettings(settings)
{
    setWindowTitle(QStringLiteral("Dizayn Seçin"));
    resize(460, 420);
    auto* layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    QFont f = ListBox1->font();
    f.setPointSize(14);
    ListBox1->setFont(f);
    layout->addWidget(ListBox1, 1);
    VarsayilanCB = new QCheckBox(QStringLiteral("Varsayılan"), this);
    layout->addWidget(VarsayilanCB);
    auto* buttons = new QHBoxLayout;
    EkleBtn = new QPushButton(QStringLiteral("Ekle"), this);
    EkleBtn->setMinimumHeight(48);
    // Keeps Enter from opening the file dialog.
    EkleBtn->setAutoDefault(false);
    SecBtn = ResultButton(this, QStringLiteral("Seç"), QDialog::Accepted, [this] { sec(); });
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected, [this] { FNAme.clear(); });
    buttons->addWidget(EkleBtn);
    buttons->addStretch(1);
    buttons->addWidget(SecBtn);
    buttons->addWidget(IptalBtn);
    layout->addLayout(buttons);

    // Ties a configurable shortcut to a button by clicking it, so keyboard and mouse run the same
    // code. Without a configured shortcut the action is still created.
    const auto action = [this](const QString& key, QPushButton* button) {
        auto* a = new QAction(this);
        const QString shortcut = FSettings.ReadString(QStringLiteral("USERCOMMANDS"), key, QString());
        if (!shortcut.isEmpty())
            a->setShortcut(QKeySequence::fromString(shortcut));
        connect(a, &QAction::triggered, button, &QPushButton::click);
        addAction(a);
        return a;
    };
    cmdEkle = action(QStringLiteral("YAZDIREKLE"), EkleBtn);
    cmdSec = action(QStringLiteral("YAZDIRSEC"), SecBtn);
    cmdIptal = action(QStringLiteral("YAZDIRIPTAL"), IptalBtn);
    connect(EkleBtn, &QPushButton::clicked, this, [this] { ekle(); });
    connect(VarsayilanCB, &QCheckBox::toggled, this, [this] { varsayilan(); });

    QStringList names;
    FSettings.ReadSections(kDesigns, names);
    ListBox1->addItems(names);
    const QString preferred = FSettings.ReadString(kGenel, kDefault, QString());
    // Matching ignores case, so a stored "FIS.fr3" finds "Fis.fr3". If nothing matches, no row is
    // preselected here.
    const QList<QListWidgetItem*> found = ListBox1->findItems(preferred, Qt::MatchFixedString);
    if (!preferred.isEmpty() && !found.isEmpty())
        ListBox1->setCurrentItem(found.first());
}

// An empty path, as from a cancelled choice, is ignored. The key is the file name alone, so files
// of the same name in different folders share one key.
void TreadDizaynNameForm::AddDesign(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    // Stored as an absolute path, so it does not depend on the current folder later.
    FSettings.WriteString(kDesigns, name, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    ListBox1->addItem(name);
}

void TreadDizaynNameForm::ekle()
{
    // A chooser that has been set replaces the file dialog; its empty answer is handled in
    // AddDesign.
    if (FChooseFile) {
        AddDesign(FChooseFile(this));
        return;
    }
    QFileDialog dialog(this, QStringLiteral("Dizayn Ekle"), ExeDir() + QStringLiteral("Rapor"),
        QStringLiteral("Dizayn Dosyaları (*.fr3);;Tüm Dosyalar (*)"));
    dialog.setDefaultSuffix(QStringLiteral("fr3"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        AddDesign(dialog.selectedFiles().first());
}

void TreadDizaynNameForm::sec()
{
    // Cleared first, so accepting without a selected row gives an empty text and not an earlier
    // choice.
    FNAme.clear();
    const QListWidgetItem* item = ListBox1->currentItem();
    if (item)
        FNAme = FSettings.ReadString(kDesigns, item->text(), QString());
}

void TreadDizaynNameForm::varsayilan()
{
    const QListWidgetItem* item = ListBox1->currentItem();
    // Only ticking the box with a row selected writes the default; unticking leaves the stored one
    // in place.
    if (VarsayilanCB->isChecked() && item)
        FSettings.WriteString(kGenel, kDefault, item->text());
}

QString ShowReadDizaynName(QWidget* owner, TBaseReaderWriter* settings)
{
    TreadDizaynNameForm form(SettingsOrApp(settings), owner);
    if (form.exec() != QDialog::Accepted)
        return QString();
    return form.FNAme;
}

} // namespace vz

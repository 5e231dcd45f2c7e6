/*
 * Edits the note of a document in a single box with a touch keyboard. ShowBelgeNotu puts the
 * present note in the box before exec(), "Tamam" copies the box into FBelgeNotu, and the result is
 * read from there.
 */
#include "pos/dialogs/BelgeNotuForm.h"

#include "pos/dialogs/DialogSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vz {

TBelgeNotuForm::TBelgeNotuForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Kullanıcı Şifresi"));
    // The lambda reads bNotu when pressed, not now; the box is only created two statements below.
    TamamBtn = ResultButton(this, QStringLiteral("Tamam"), QDialog::Accepted, [this] { FBelgeNotu = bNotu->text(); });
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    bNotu = BuildEntryWindow(this, QStringLiteral("Belge Notu"), Label1, keyb, TamamBtn, IptalBtn);
    bNotu->setObjectName(QStringLiteral("bNotu"));
}

void TBelgeNotuForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising; the
    // keyboard and focus are then left as they are.
    if (event->spontaneous())
        return;
    LayoutTouchKeyboard(*keyb, kTurkishKeyboardRows, kTurkishKeyboardCols);
    bNotu->setFocus();
}

bool ShowBelgeNotu(QWidget* owner, QString& note)
{
    TBelgeNotuForm form(owner);
    form.bNotu->setText(note);
    if (form.exec() != QDialog::Accepted)
        return false; // a cancelled window leaves the note as it was
    note = form.FBelgeNotu;
    return true;
}

} // namespace vz

/*
 * Asks for the text under which a sale is held. ShowBeklemeyeAl sets the hold number before exec,
 * showEvent puts it in the entry, and the action of SecBtn copies the entry to FAciklama, which is
 * read back on OK.
 */
#include "pos/BeklemeyeAlForm.h"

#include "pos/DialogSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace vz {

TbeklemeyeAlForm::TbeklemeyeAlForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Beklemeye Al"));
    SecBtn = ResultButton(this, QStringLiteral("Seç"), QDialog::Accepted, [this] { FAciklama = sNoEdit->text(); });
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    sNoEdit = BuildEntryWindow(
        this, QStringLiteral("Sıra Nosu / Açıklama veya Müşteri Adı"), Label1, keyb, SecBtn, IptalBtn);
    sNoEdit->setObjectName(QStringLiteral("sNoEdit"));
}

void TbeklemeyeAlForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimized window sends a spontaneous show event; without this return it would
    // overwrite what the cashier typed.
    if (event->spontaneous())
        return;
    LayoutTouchKeyboard(*keyb, kTurkishKeyboardRows, kTurkishKeyboardCols);
    sNoEdit->setText(QString::number(FSiraNo));
    sNoEdit->setFocus();
}

bool ShowBeklemeyeAl(QWidget* owner, int siraNo, QString& aciklama)
{
    TbeklemeyeAlForm form(owner);
    form.FSiraNo = siraNo;
    if (form.exec() != QDialog::Accepted)
        return false;
    aciklama = form.FAciklama;
    return true;
}

} // namespace vz

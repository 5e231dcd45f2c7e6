/*
 * Collects an administrator's name and password on a touch form and lets an administrator replace
 * the stored pair. The form copies its boxes into FName and FPass when "Tamam" is pressed, and
 * callers read them after exec() returns. AskAdminPassword only hands the typed pair back, while
 * ChangeAdminLogin runs the full sequence: present pair, check, new pair, repeat, store. Each step
 * returns false at the first refusal, so nothing is written until all of them have passed.
 */
#include "pos/dialogs/AdminPassForm.h"

#include "pos/dialogs/DialogSupport.h"
#include "pos/rules/AdminLogin.h"
#include "widgets/TouchKeyboard.h"
#include "widgets/VZTaskDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vz {

TadminPassForm::TadminPassForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Kullanıcı Şifresi"));
    resize(900, 440);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    QFont big = font();
    big.setPointSize(16);
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    passEdit = new QLineEdit(this);
    passEdit->setObjectName(QStringLiteral("passEdit"));
    passEdit->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : { nameEdit, passEdit }) {
        e->setFont(big);
        e->setMinimumHeight(44);
    }
    form->addRow(QStringLiteral("Yönetici Adı"), nameEdit);
    form->addRow(QStringLiteral("Yönetici Şifresi"), passEdit);
    layout->addLayout(form);

    keyb = new TTouchKeyboard(this);
    keyb->setObjectName(QStringLiteral("keyb"));
    keyb->SetKeys(TTouchKeyboard::QwertyKeys());
    LayoutTouchKeyboard(*keyb, kTurkishKeyboardRows, kTurkishKeyboardCols);
    // A key types into the box the cashier was in; before any, into the name.
    connect(keyb, &TTouchKeyboard::BeforeKey, this, [this] {
        // A key needs a focused box to type into, so focus moves only when neither box has it; a
        // cashier in the password box stays there.
        if (!passEdit->hasFocus() && !nameEdit->hasFocus())
            nameEdit->setFocus();
    });
    layout->addWidget(keyb, 1);

    TamamBtn = ResultButton(this, QStringLiteral("Tamam"), QDialog::Accepted, [this] {
        FName = nameEdit->text();
        FPass = passEdit->text();
    });
    TamamBtn->setObjectName(QStringLiteral("TamamBtn"));
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    IptalBtn->setObjectName(QStringLiteral("IptalBtn"));
    AddButtonRow(layout, TamamBtn, IptalBtn);
    // Enter in the password box takes the same path as a touch on "Tamam", so the texts are copied
    // there too; Enter in the name box only moves on to the password.
    connect(passEdit, &QLineEdit::returnPressed, TamamBtn, &QPushButton::click);
    connect(nameEdit, &QLineEdit::returnPressed, passEdit, [this] { passEdit->setFocus(); });
}

bool AskAdminPassword(QString& name, QString& password, QWidget* owner)
{
    // Cleared before the window opens, so a cancel cannot leave the caller with an earlier pair.
    name.clear();
    password.clear();
    TadminPassForm form(owner);
    // With no owner to be placed over, the form is centred by hand: on a 1920x1080 screen at the
    // origin, a 900x440 form goes to (959, 539) - (449, 219) = (510, 320).
    if (!owner)
        form.move(form.screen()->geometry().center() - form.rect().center());
    if (form.exec() != QDialog::Accepted)
        return false;
    name = form.FName;
    password = form.FPass;
    return true;
}

bool ChangeAdminLogin(TBaseReaderWriter* settings, const TAskLogin& ask, const TErrorBox& errorBox,
    const std::function<void(const QString& text)>& told)
{
    // The fallback builds a new form on each call, so the three questions start with empty boxes
    // and differ only in their caption.
    const TAskLogin askLogin = ask ? ask : [](const QString& caption, QString& name, QString& password) {
        TadminPassForm form;
        form.setWindowTitle(caption);
        form.move(form.screen()->geometry().center() - form.rect().center());
        if (form.exec() != QDialog::Accepted)
            return false;
        name = form.FName;
        password = form.FPass;
        return true;
    };
    QString name;
    QString password;
    if (!askLogin(QStringLiteral("Kullanıcı Şifresi"), name, password))
        return false;
    if (!pos::IsAdminLogin(name, password, settings)) {
        ShowErrorBox(errorBox, QStringLiteral("Yanlış Kullanıcı Adı/Şİfresi"),
            QStringLiteral(
                "Girmiş Olduğunuz\r\r\nKullanıcı Adı / Şifresi Yanlıştır\r\n\r\nKontrol Edip Tekrar Deneyin"));
        return false;
    }
    QString newName;
    QString newPassword;
    if (!askLogin(QStringLiteral("Yeni Yönetici Adı ve Şifresi"), newName, newPassword))
        return false;
    // A name of spaces alone becomes empty here and is refused below; the password keeps its
    // spaces as typed.
    newName = newName.trimmed();
    if (newName.isEmpty() || newPassword.isEmpty()) {
        ShowErrorBox(errorBox, QStringLiteral("Yönetici Bilgileri Kaydedilmedi"),
            QStringLiteral("Yönetici adı ve şifresi boş olamaz.\r\nİkisini de yazıp tekrar deneyin."));
        return false;
    }
    QString againName;
    QString againPassword;
    if (!askLogin(QStringLiteral("Yeni Yönetici Adı ve Şifresi (Tekrar)"), againName, againPassword))
        return false;
    // newName is already trimmed, so the repeated name is trimmed before comparing. Case is
    // ignored: "Kasa" then "KASA" count as equal, and the first typing is what gets stored.
    if (againName.trimmed().compare(newName, Qt::CaseInsensitive) != 0
        || againPassword.compare(newPassword, Qt::CaseInsensitive) != 0) {
        ShowErrorBox(errorBox, QStringLiteral("Yönetici Bilgileri Kaydedilmedi"),
            QStringLiteral("İki kez yazılan yönetici adı veya şifresi aynı değil.\r\nTekrar deneyin."));
        return false;
    }
    pos::SetAdminLogin(newName, newPassword, settings);
    const QString text = QStringLiteral("Yeni yönetici adı ve şifresi kaydedildi.");
    if (told) {
        told(text);
    } else {
        TVZTaskDialog dialog;
        dialog.SetInst(QStringLiteral("Bilgi"));
        dialog.SetContent(text);
        dialog.SetButtons(QStringLiteral("Tamam"));
        dialog.Execute();
    }
    return true;
}

} // namespace vz

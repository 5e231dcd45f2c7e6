#include "pos/dialogs/AdminPassForm.h"

#include "pos/dialogs/DialogSupport.h"
#include "widgets/TouchKeyboard.h"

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
    connect(passEdit, &QLineEdit::returnPressed, TamamBtn, &QPushButton::click);
    connect(nameEdit, &QLineEdit::returnPressed, passEdit, [this] { passEdit->setFocus(); });
}

bool AskAdminPassword(QString& name, QString& password, QWidget* owner)
{
    name.clear();
    password.clear();
    TadminPassForm form(owner);
    if (!owner)
        form.move(form.screen()->geometry().center() - form.rect().center());
    if (form.exec() != QDialog::Accepted)
        return false;
    name = form.FName;
    password = form.FPass;
    return true;
}

} // namespace vz

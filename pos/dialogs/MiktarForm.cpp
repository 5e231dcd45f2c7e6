#include "pos/dialogs/MiktarForm.h"

#include "pos/dialogs/DialogSupport.h"
#include "pos/rules/TillMath.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vz {

TmiktarForm::TmiktarForm(QWidget* parent)
    : QDialog(parent)
{
    resize(330, 470);
    auto* layout = new QVBoxLayout(this);
    miktarEdit = new QLineEdit(this);
    miktarEdit->setObjectName(QStringLiteral("miktarEdit"));
    QFont big = miktarEdit->font();
    big.setPointSize(20);
    miktarEdit->setFont(big);
    miktarEdit->setMinimumHeight(48);
    miktarEdit->setAlignment(Qt::AlignRight);
    layout->addWidget(miktarEdit);

    keyb = new TTouchKeyboard(this);
    QVector<TTouchKey> keys = TTouchKeyboard::TelephoneKeys();
    // The keypad's star key types the decimal separator.
    keys[9] = DecimalKey();
    keyb->SetKeys(keys);
    connect(keyb, &TTouchKeyboard::BeforeKey, this, [this] { miktarEdit->setFocus(); });
    layout->addWidget(keyb, 1);

    auto* buttons = new QHBoxLayout;
    // "Onayla" closes only on a number: the window stays open with the entry to correct.
    OnaylaBtn = ResultButton(this, QStringLiteral("Onayla"), QDialog::Accepted);
    OnaylaBtn->disconnect();
    connect(OnaylaBtn, &QPushButton::clicked, this, [this] { onayla(); });
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    buttons->addWidget(OnaylaBtn);
    buttons->addWidget(IptalBtn);
    layout->addLayout(buttons);
    // Enter in the entry confirms, as the keypad's users expect.
    connect(miktarEdit, &QLineEdit::returnPressed, OnaylaBtn, &QPushButton::click);
}

void TmiktarForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    LayoutTouchKeyboard(*keyb, 4, 3);
    miktarEdit->setFocus();
}

void TmiktarForm::onayla()
{
    // Either decimal separator is read, as the cashier may type both. Text that is no number is refused,
    // never taken for 0: a 0 would silently replace what the amount stands for (a discount given).
    long double value = 0;
    if (!ReadTypedAmount(miktarEdit->text(), value)) {
        const QString typed = miktarEdit->text().trimmed();
        ShowErrorBox(FErrorBox, QStringLiteral("Hatalı Giriş"),
            typed.isEmpty() ? QStringLiteral("Bir sayı girin (ör. 12,50) ya da \"İptal\" ile çıkın.")
                            : QStringLiteral("\"%1\" geçerli bir sayı değil.\r\nYalnızca rakam ve bir ondalık ayırıcı "
                                             "girin (ör. 12,50) ya da \"İptal\" ile çıkın.")
                                  .arg(typed));
        miktarEdit->setFocus();
        miktarEdit->selectAll();
        return;
    }
    FValue = value;
    accept();
}

bool ShowMiktar(QWidget* owner, const QString& caption, long double& value, const TErrorBox& errorBox)
{
    TmiktarForm form(owner);
    form.FErrorBox = errorBox;
    form.setWindowTitle(caption);
    if (form.exec() != QDialog::Accepted)
        return false;
    value = form.FValue;
    return true;
}

} // namespace vz

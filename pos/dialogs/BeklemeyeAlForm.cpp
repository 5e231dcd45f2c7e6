/*
 * Asks for the text under which a sale is put on hold. The caller sets FSiraNo before exec(), the
 * show event offers that number as selected text, and "Seç" copies the box into FAciklama.
 * ShowBeklemeyeAl wraps this order and hands the text back.
 */
#include "pos/dialogs/BeklemeyeAlForm.h"

#include "widgets/TouchKeyboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vz {

TbeklemeyeAlForm::TbeklemeyeAlForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Beklemeye Al"));
    resize(900, 420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Sıra Nosu / Açıklama veya Müşteri Adı"), this));
    sNoEdit = new QLineEdit(this);
    sNoEdit->setObjectName(QStringLiteral("sNoEdit"));
    sNoEdit->setMaxLength(64);
    QFont big = sNoEdit->font();
    big.setPointSize(18);
    sNoEdit->setFont(big);
    layout->addWidget(sNoEdit);
    keyb = new TTouchKeyboard(this);
    keyb->setObjectName(QStringLiteral("keyb"));
    keyb->SetKeys(FullKeys());
    keyb->setMinimumHeight(240);
    // Focus returns to the box before each key, so a key still types there after a button has
    // taken the focus.
    connect(keyb, &TTouchKeyboard::BeforeKey, this, [this] { sNoEdit->setFocus(); });
    layout->addWidget(keyb, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* sec = new QPushButton(QStringLiteral("Seç"), this);
    sec->setObjectName(QStringLiteral("secBtn"));
    auto* iptal = new QPushButton(QStringLiteral("İptal"), this);
    iptal->setObjectName(QStringLiteral("iptalBtn"));
    for (QPushButton* b : { sec, iptal }) {
        b->setMinimumSize(140, 56);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(sec, &QPushButton::clicked, this, [this] {
        FAciklama = sNoEdit->text();
        accept();
    });
    connect(iptal, &QPushButton::clicked, this, &QDialog::reject);
    connect(sNoEdit, &QLineEdit::returnPressed, sec, &QPushButton::click);
}

// Builds the keys in reading order for the grid of 4 rows by 12 columns that showEvent lays out,
// so the order here decides where a key appears.
QVector<TTouchKey> TbeklemeyeAlForm::FullKeys()
{
    const QStringList rows = { QStringLiteral("1234567890-"), QStringLiteral("QWERTYUIOPĞÜ"),
        QStringLiteral("ASDFGHJKLŞİ,"), QStringLiteral("ZXCVBNMÖÇ.") };
    QVector<TTouchKey> keys;
    for (const QString& row : rows)
        for (const QChar c : row)
            keys.append({ QString(c), 0, QString(c) });
    // The digit row has 11 characters, at indexes 0 to 10, so index 11 puts backspace at its end
    // and makes it 12 keys. The next two rows have 12 each; without this key they would shift by
    // one cell.
    keys.insert(11, TTouchKeyboard::BackspaceKey());
    keys.append({ QStringLiteral("Boşluk"), Qt::Key_Space, QStringLiteral(" ") });
    return keys;
}

void TbeklemeyeAlForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    LayoutTouchKeyboard(*keyb, 4, 12);
    sNoEdit->setText(QString::number(FSiraNo));
    // With the number selected, the first key typed replaces it; "Seç" pressed at once returns the
    // number itself, such as "17".
    sNoEdit->selectAll();
    sNoEdit->setFocus();
}

bool ShowBeklemeyeAl(QWidget* owner, int siraNo, QString& aciklama)
{
    TbeklemeyeAlForm form(owner);
    form.FSiraNo = siraNo;
    // On cancel `aciklama` is left untouched.
    if (form.exec() != QDialog::Accepted)
        return false;
    aciklama = form.FAciklama;
    return true;
}

} // namespace vz

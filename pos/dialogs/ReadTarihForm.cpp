/*
 * Asks for a first and a last date with two date entries and an on-screen keypad. The keypad types
 * into whichever entry had the focus last, which the form tracks through the application's focus
 * changes. ShowReadTarih runs the form and hands the dates back when it is accepted.
 */
#include "pos/dialogs/ReadTarihForm.h"

#include "pos/dialogs/DialogSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vz {

TreadTarihForm::TreadTarihForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Tarihleri Girin"));
    resize(360, 520);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto dateEntry = [this](const QString& name) {
        auto* entry = new QDateEdit(this);
        entry->setObjectName(name);
        entry->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        entry->setCalendarPopup(true);
        entry->setMinimumHeight(40);
        QFont f = entry->font();
        f.setPointSize(14);
        entry->setFont(f);
        return entry;
    };
    Tarih1 = dateEntry(QStringLiteral("Tarih1"));
    Tarih2 = dateEntry(QStringLiteral("Tarih2"));
    form->addRow(QStringLiteral("İlk Tarih"), Tarih1);
    form->addRow(QStringLiteral("Son Tarih"), Tarih2);
    layout->addLayout(form);
    // Gives the keypad a target before any entry has had the focus.
    FLastDate = Tarih1;
    // A focus that moves to a key or a button is ignored, so the last date entry is remembered.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == Tarih1 || now == Tarih2)
            FLastDate = static_cast<QDateEdit*>(now);
    });

    keyb = new TTouchKeyboard(this);
    // Relies on the delete key being the last one of TelephoneKeys.
    QVector<TTouchKey> keys = TTouchKeyboard::TelephoneKeys();
    // The date keypad's captions are the suite's own: its delete key speaks Turkish.
    keys.last() = TTouchKeyboard::BackspaceKey();
    keyb->SetKeys(keys);
    connect(keyb, &TTouchKeyboard::BeforeKey, this, [this] { FLastDate->setFocus(); });
    layout->addWidget(keyb, 1);

    auto* buttons = new QHBoxLayout;
    SecBtn = ResultButton(this, QStringLiteral("Seç"), QDialog::Accepted, [this] {
        FTarih1 = Tarih1->date();
        FTarih2 = Tarih2->date();
    });
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    buttons->addWidget(SecBtn);
    buttons->addWidget(IptalBtn);
    layout->addLayout(buttons);
}

// The connection's `this` context would drop it only in the QObject destructor, too late for a
// lambda that reads this class's members.
TreadTarihForm::~TreadTarihForm()
{
    // Qt moves the focus while it tears down a shown window, after this part of the object is gone.
    disconnect(FFocusWatch);
}

void TreadTarihForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring a minimised window, must not overwrite dates already
    // typed.
    if (event->spontaneous())
        return;
    // Read once, so both entries count from the same day: on 31 March they show 1 March and 31
    // March.
    const QDate today = QDate::currentDate();
    Tarih1->setDate(today.addDays(-30));
    Tarih2->setDate(today);
    LayoutTouchKeyboard(*keyb, 4, 3);
    Tarih1->setFocus();
}

// On cancel the caller's two dates stay untouched.
bool ShowReadTarih(QWidget* owner, QDate& tarih1, QDate& tarih2)
{
    TreadTarihForm form(owner);
    if (form.exec() != QDialog::Accepted)
        return false;
    tarih1 = form.FTarih1;
    tarih2 = form.FTarih2;
    return true;
}

} // namespace vz

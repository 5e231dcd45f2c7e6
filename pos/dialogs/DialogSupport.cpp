/*
 * Holds what the touch dialogs share: error display, guarded steps, the saved label choice, and
 * builders for buttons and entry windows. Errors end in ShowErrorBox, which RunGuarded and the
 * buttons of ResultButton call from their catch blocks. The widgets created here get the dialog as
 * parent, so Qt frees them with it.
 */
#include "pos/dialogs/DialogSupport.h"

#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "widgets/VZTaskDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace vz {

void ShowErrorBox(const TErrorBox& box, const QString& headline, const QString& text)
{
    if (box) {
        box(headline, text);
        return;
    }
    TVZTaskDialog dialog;
    dialog.SetInst(QStringLiteral("Hata"));
    dialog.SetRemark(headline);
    dialog.SetContent(text);
    dialog.SetButtons(QStringLiteral("Kapat"));
    dialog.Execute();
}

void RunGuarded(const TErrorBox& box, const std::function<void()>& step)
{
    // Error supplies its own Message(), which is shown as it is; the what() of other standard
    // exceptions is read as UTF-8. A thrown value that is neither goes on to the caller.
    try {
        step();
    } catch (const Error& e) {
        ShowErrorBox(box, QStringLiteral("Hata"), e.Message());
    } catch (const std::exception& e) {
        ShowErrorBox(box, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
    }
}

void LoadLabelChoice(TBaseReaderWriter& settings, QLineEdit* design, QComboBox* printer)
{
    // Emptied first, or a second load would list each printer twice.
    printer->clear();
    printer->addItems(QPrinterInfo::availablePrinterNames());
    design->setText(settings.ReadString(QStringLiteral("ETIKET"), QStringLiteral("DIZAYNDOSYASI"), QString()));
    int at
        = printer->findText(settings.ReadString(QStringLiteral("ETIKET"), QStringLiteral("DIZAYNYAZICI"), QString()));
    // findText answers -1 for a name that is not listed. With printers A and B, a saved C and the
    // default B, the index becomes 1; if the default is not listed either, -1 leaves the box
    // without a choice.
    if (at < 0)
        at = printer->findText(QPrinterInfo::defaultPrinterName());
    printer->setCurrentIndex(at);
}

void SaveLabelChoice(TBaseReaderWriter& settings, const QLineEdit* design, const QComboBox* printer)
{
    settings.WriteString(QStringLiteral("ETIKET"), QStringLiteral("DIZAYNDOSYASI"), design->text());
    settings.WriteString(QStringLiteral("ETIKET"), QStringLiteral("DIZAYNYAZICI"), printer->currentText());
}

TBaseReaderWriter& SettingsOrApp(TBaseReaderWriter* settings)
{
    // The reference is formed at once, so AppSettings() must already have an object when null is
    // passed.
    return settings ? *settings : *AppSettings();
}

TTouchKey DecimalKey()
{
    const QChar separator = NumberFormat::decimalSeparator();
    // A separator other than a comma gets the period's key code. With a comma the key still reads
    // ".", but carries Key_Comma and types ",".
    const int code = separator == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key_Period;
    return { QStringLiteral("."), code, QString(separator) };
}

QPushButton* ResultButton(
    QDialog* dialog, const QString& caption, int result, std::function<void()> step, const TErrorBox* errorBox)
{
    auto* button = new QPushButton(caption, dialog);
    button->setAutoDefault(false);
    button->setMinimumHeight(48);
    QFont f = button->font();
    f.setPointSize(12);
    f.setBold(true);
    button->setFont(f);
    // setResult only stores the number, so the step can already read it; the dialog closes at
    // done(), after the step. A standard exception is shown first and done() still follows.
    // `errorBox` is captured as a pointer and read at the click, so it must live as long as the
    // button.
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, result, step, errorBox] {
        dialog->setResult(result);
        if (step) {
            try {
                step();
            } catch (const std::exception& e) {
                ShowErrorBox(errorBox ? *errorBox : TErrorBox(), QStringLiteral("Hata"), QString::fromUtf8(e.what()));
            }
        }
        dialog->done(result);
    });
    return button;
}

QLineEdit* BuildEntryWindow(QDialog* dialog, const QString& caption, QLabel*& label, TTouchKeyboard*& keyb,
    QPushButton* okButton, QPushButton* cancelButton)
{
    dialog->resize(900, 420);
    auto* layout = new QVBoxLayout(dialog);
    label = new QLabel(caption, dialog);
    QFont f = label->font();
    f.setPointSize(14);
    f.setBold(true);
    label->setFont(f);
    layout->addWidget(label);
    auto* entry = new QLineEdit(dialog);
    f.setBold(false);
    f.setPointSize(16);
    entry->setFont(f);
    entry->setMinimumHeight(44);
    layout->addWidget(entry);
    keyb = new TTouchKeyboard(dialog);
    keyb->SetKeys(TTouchKeyboard::QwertyKeys());
    // Focus returns to the entry before a key is sent, so the key lands there even if another
    // widget had taken the focus.
    QObject::connect(keyb, &TTouchKeyboard::BeforeKey, entry, [entry] { entry->setFocus(); });
    layout->addWidget(keyb, 1);
    AddButtonRow(layout, okButton, cancelButton);
    return entry;
}

void MakeTouchButton(QPushButton* button)
{
    button->setMinimumHeight(kCommandKeyHeight);
    QFont f = button->font();
    f.setPointSize(kCommandKeyFontSize);
    button->setFont(f);
}

void AddButtonRow(QBoxLayout* layout, QPushButton* okButton, QPushButton* cancelButton)
{
    auto* buttons = new QHBoxLayout;
    // The stretch takes up the spare width and so pushes both buttons to the right.
    buttons->addStretch(1);
    okButton->setMinimumWidth(160);
    cancelButton->setMinimumWidth(160);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
}

} // namespace vz

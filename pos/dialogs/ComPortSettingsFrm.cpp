/*
 * Edits the serial port values and the heading and footer lines of printed documents, all kept as
 * text in one settings section. Keys() is the single list behind it: the constructor makes one box
 * per entry, and load and save walk the same list by index. Boxes are filled on show and written
 * back only on "Tamam".
 */
#include "pos/dialogs/ComPortSettingsFrm.h"

#include "data/Settings.h"
#include "pos/dialogs/DialogSupport.h"
#include "widgets/PanelEx.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vz {

namespace {
const QString kSection = QStringLiteral("COMPORT");
}

// Pairs each key with its default, in a fixed order: 0 to 3 port values, 4 to 8 USTBASLIK1 to 5, 9
// to 13 ALTBASLIK1 to 5. The constructor relies on these positions, so a key inserted in the
// middle also needs its page limits and captions changed.
const QVector<QPair<QString, QString>>& TcomPortSettingsFrm::Keys()
{
    static const QVector<QPair<QString, QString>> keys = [] {
        QVector<QPair<QString, QString>> k = { { QStringLiteral("PORTNAME"), QStringLiteral("COM4") },
            { QStringLiteral("BAUDRATE"), QStringLiteral("19200") }, { QStringLiteral("DATABIT"), QStringLiteral("8") },
            { QStringLiteral("STOPBIT"), QStringLiteral("1") } };
        for (const char* prefix : { "USTBASLIK", "ALTBASLIK" })
            for (int i = 1; i <= 5; ++i)
                k.append({ QLatin1String(prefix) + QString::number(i), QString() });
        return k;
    }();
    return keys;
}

TcomPortSettingsFrm::TcomPortSettingsFrm(TBaseReaderWriter* settings, QWidget* parent)
    : QDialog(parent)
    , FSettings(SettingsOrApp(settings))
{
    setWindowTitle(QStringLiteral("COM Port Ayarları"));
    resize(560, 420);
    panel = new TPanelEx(this);
    panel->SetHeader(QStringLiteral("COM Port Ayarları"));
    panel->SetRemark(QStringLiteral("Yazdırma İşlemlerinde Kullanılacak COM Port Ayarlarını Girin"));
    panel->SetButtonPanelHeight(64);

    pages = new QTabWidget(panel);
    pages->setObjectName(QStringLiteral("pages"));
    const QString captions[] = { QStringLiteral("Port"), QStringLiteral("Baud Rate"), QStringLiteral("Data Bit"),
        QStringLiteral("Stop Bit") };
    QFormLayout* form = nullptr;
    for (int i = 0; i < Keys().size(); ++i) {
        // A new page starts at the first key of each group; the rows that follow go into its form.
        if (i == 0 || i == 4 || i == 9) {
            auto* page = new QWidget(pages);
            form = new QFormLayout(page);
            pages->addTab(page,
                i == 0       ? QStringLiteral("Port Ayarları")
                    : i == 4 ? QStringLiteral("Belge Üst Başlık")
                             : QStringLiteral("Belge Alt Başlık"));
        }
        // Boxes are appended in key order, so FBoxes.at(i) belongs to Keys().at(i). The key is
        // also the object name.
        auto* box = new QLineEdit(pages);
        box->setObjectName(Keys().at(i).first);
        FBoxes << box;
        // Captions cover only the first four. After that the line number restarts for each group:
        // i = 8 gives 4 % 5 + 1 = 5, and i = 9 gives 5 % 5 + 1 = 1.
        form->addRow(i < 4 ? captions[i] : QString::number((i - 4) % 5 + 1) + QStringLiteral(". Satır"), box);
    }

    TamamBtn = ResultButton(this, QStringLiteral("Tamam"), QDialog::Accepted, [this] { save(); });
    IptalBtn = ResultButton(this, QStringLiteral("İptal"), QDialog::Rejected);
    auto* body = new QVBoxLayout(panel);
    body->setContentsMargins(16, 64, 16, 8);
    body->addWidget(pages, 1);
    AddButtonRow(body, TamamBtn, IptalBtn);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
}

// Finds a box by its settings key; an unknown key gives a null pointer.
QLineEdit* TcomPortSettingsFrm::Box(const QString& key) const
{
    for (int i = 0; i < Keys().size(); ++i)
        if (Keys().at(i).first == key)
            return FBoxes.at(i);
    return nullptr;
}

void TcomPortSettingsFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    pages->setCurrentIndex(0);
    // Reading again on show discards text typed before an earlier cancel.
    load();
}

void TcomPortSettingsFrm::load()
{
    // The second value of the pair is passed as the default, such as "19200" for BAUDRATE; heading
    // and footer lines default to empty.
    for (int i = 0; i < Keys().size(); ++i)
        FBoxes.at(i)->setText(FSettings.ReadString(kSection, Keys().at(i).first, Keys().at(i).second));
}

// Writes all 14 values as typed, changed or not, so defaults shown in the boxes become stored
// values after "Tamam".
void TcomPortSettingsFrm::save()
{
    for (int i = 0; i < Keys().size(); ++i)
        FSettings.WriteString(kSection, Keys().at(i).first, FBoxes.at(i)->text());
}

} // namespace vz

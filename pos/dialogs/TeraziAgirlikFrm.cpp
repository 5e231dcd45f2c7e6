/*
 * Shows a dialog that reads a tare and a gross weight from a serial scale and returns their
 * difference. The tare and weigh commands share one port and one character stream; a flag decides
 * which display the readings go to. Arriving characters pass through the parser, and each good
 * reading overwrites the chosen display until the port closes. Accepting computes the net weight
 * from the two displayed texts, and every way of ending the dialog goes through done, which stores
 * the port name and closes the port. The function at the end wraps all this in one modal call.
 */
#include "pos/dialogs/TeraziAgirlikFrm.h"
#include "pos/dialogs/DialogSupport.h"

#include "data/Error.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "fiscal/SerialPortPath.h"
#include "fiscal/SerialPortProblem.h"
#include "widgets/DigitalDisplay.h"
#include "widgets/PanelEx.h"
#include "widgets/VZTaskDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QVBoxLayout>

namespace pos {

namespace {

const QString kTerazi = QStringLiteral("TERAZI");
const QString kPort = QStringLiteral("PORT");
const QString kWeightFormat = QStringLiteral("0.000");

// Used both for the panel's button area and for the widget holding the buttons, so the two heights
// stay equal.
constexpr int kButtonBand = 80;
constexpr int kDigits = 6;

// The port's setup: which port the scale is on. The line settings are the scale's own and fixed.
bool AskPortName(QWidget* parent, QString& name)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Terazi Portu"));
    auto* caption = new QLabel(QStringLiteral("Port"), &dialog);
    auto* ports = new QComboBox(&dialog);
    ports->setObjectName(QStringLiteral("portCB"));
    // Editable so that a port missing from the list can still be typed in. It also lets
    // setCurrentText below show a stored name that matches no entry.
    ports->setEditable(true);
    for (int n = 1; n <= 9; ++n)
        ports->addItem(QStringLiteral("COM%1").arg(n));
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports->addItem(info.systemLocation());
    ports->setCurrentText(name);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(caption);
    layout->addWidget(ports);
    layout->addWidget(buttons);
    // Cancelling and a blank entry end the same way: false is returned and the caller's name is
    // left untouched.
    if (dialog.exec() != QDialog::Accepted || ports->currentText().trimmed().isEmpty())
        return false;
    name = ports->currentText().trimmed();
    return true;
}

// Puts a bold caption above the display and takes ownership of the display, which arrives without
// a parent; the stretch of 1 gives it all the spare height.
QWidget* displayColumn(const QString& caption, vz::TDigitalDisplay* display, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* label = new QLabel(caption, column);
    QFont font = label->font();
    font.setPointSize(12);
    font.setBold(true);
    label->setFont(font);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(display, 1);
    display->setParent(column);
    return column;
}

} // namespace

TteraziAgirlikFrm::TteraziAgirlikFrm(vz::TBaseReaderWriter* settings, QWidget* parent)
    : QDialog(parent)
    , FSettings(settings)
{
    setWindowTitle(QStringLiteral("Ağırlık Oku"));
    resize(560, 330);

    panel = new vz::TPanelEx(this);
    panel->SetHeader(QStringLiteral("Ağırlık Oku"));
    panel->SetRemark(QStringLiteral("Teraziden Ürün Miktarı Oku"));
    panel->SetButtonPanelHeight(kButtonBand);

    dara = new vz::TDigitalDisplay(kDigits);
    dara->setObjectName(QStringLiteral("dara"));
    agirlik = new vz::TDigitalDisplay(kDigits);
    agirlik->setObjectName(QStringLiteral("agirlik"));
    hataLabel = new QLabel(panel);
    hataLabel->setObjectName(QStringLiteral("hataLabel"));
    hataLabel->setWordWrap(true);
    hataLabel->setStyleSheet(QStringLiteral("color: #b00000;"));

    daraBtn = new QPushButton(QStringLiteral("Dara Al"), panel);
    tartimBtn = new QPushButton(QStringLiteral("Tartım Al"), panel);
    ayarBtn = new QPushButton(QStringLiteral("Ayarlar"), panel);
    tamamBtn = new QPushButton(QStringLiteral("Tamam"), panel);
    iptalBtn = new QPushButton(QStringLiteral("İptal"), panel);
    // Push buttons in a QDialog are auto-default, so Enter would press whichever has the focus.
    // Switching that off keeps Enter on the default button set below.
    for (QPushButton* button : { daraBtn, tartimBtn, ayarBtn, tamamBtn, iptalBtn }) {
        button->setMinimumSize(90, 44);
        button->setAutoDefault(false);
    }
    tamamBtn->setDefault(true);

    auto* displays = new QHBoxLayout;
    displays->setSpacing(16);
    displays->addWidget(displayColumn(QStringLiteral("Dara"), dara, panel));
    displays->addWidget(displayColumn(QStringLiteral("Ağırlık"), agirlik, panel));

    auto* band = new QHBoxLayout;
    band->setContentsMargins(0, 0, 0, 0);
    band->addWidget(daraBtn);
    band->addWidget(tartimBtn);
    band->addWidget(ayarBtn);
    band->addStretch(1);
    band->addWidget(tamamBtn);
    band->addWidget(iptalBtn);
    auto* bandWidget = new QWidget(panel);
    bandWidget->setFixedHeight(kButtonBand);
    bandWidget->setLayout(band);
    band->setContentsMargins(12, 0, 12, 0);

    auto* body = new QVBoxLayout(panel);
    body->setContentsMargins(16, 64, 16, 0);
    body->addLayout(displays, 1);
    body->addWidget(hataLabel);
    body->addWidget(bandWidget);

    // The actions belong to the dialog itself, so F4 and F5 work whichever of its controls has the
    // focus.
    auto* tare = new QAction(this);
    tare->setShortcut(Qt::Key_F4);
    addAction(tare);
    auto* weigh = new QAction(this);
    weigh->setShortcut(Qt::Key_F5);
    addAction(weigh);

    cp = new QSerialPort(this);
    connect(cp, &QSerialPort::readyRead, this, &TteraziAgirlikFrm::readPort);
    connect(daraBtn, &QPushButton::clicked, this, &TteraziAgirlikFrm::DaraAl);
    connect(tare, &QAction::triggered, this, &TteraziAgirlikFrm::DaraAl);
    connect(tartimBtn, &QPushButton::clicked, this, &TteraziAgirlikFrm::TartimAl);
    connect(weigh, &QAction::triggered, this, &TteraziAgirlikFrm::TartimAl);
    connect(ayarBtn, &QPushButton::clicked, this, &TteraziAgirlikFrm::ayarlar);
    connect(tamamBtn, &QPushButton::clicked, this, &TteraziAgirlikFrm::Tamam);
    connect(iptalBtn, &QPushButton::clicked, this, &QDialog::reject);

    const QString zero = vz::FormatFloat(kWeightFormat, 0);
    dara->SetText(zero);
    agirlik->SetText(zero);
    // The parameter hides the method of the same name, hence this->. COM3 applies when no port has
    // been stored.
    FPortName = this->settings().ReadString(kTerazi, kPort, QStringLiteral("COM3"));
}

TteraziAgirlikFrm::~TteraziAgirlikFrm()
{
    cp->close();
}

// Falls back to the program's own settings when the form was given none; one of the two must
// exist, because the result is dereferenced unchecked.
vz::TBaseReaderWriter& TteraziAgirlikFrm::settings() const
{
    return FSettings ? *FSettings : *vz::AppSettings();
}

void TteraziAgirlikFrm::error(const QString& headline, const QString& text)
{
    vz::ShowErrorBox(FErrorBox, headline, text);
}

// With the port already open this only redirects the stream: the next readings go to the tare
// display and the gross weight keeps its last value.
void TteraziAgirlikFrm::DaraAl()
{
    FDara = true;
    openPort();
}

void TteraziAgirlikFrm::TartimAl()
{
    FDara = false;
    openPort();
}

bool TteraziAgirlikFrm::PortOpen() const
{
    return cp->isOpen();
}

// An unchanged name leaves a running connection alone. A new one closes the old port but opens
// nothing; the next tare or weigh command does that.
void TteraziAgirlikFrm::SetPortName(const QString& name)
{
    if (name == FPortName)
        return;
    cp->close();
    FPortName = name;
}

void TteraziAgirlikFrm::openPort()
{
    if (cp->isOpen())
        return;
    cp->setPortName(fiscal::SerialPortPath(FPortName));
    cp->setBaudRate(QSerialPort::Baud9600);
    cp->setDataBits(QSerialPort::Data8);
    cp->setParity(QSerialPort::NoParity);
    cp->setStopBits(QSerialPort::OneStop);
    cp->setFlowControl(QSerialPort::NoFlowControl);
    // Read-only, as nothing is ever sent to the scale. After a failure the port stays closed, so
    // pressing the button again retries.
    if (!cp->open(QIODevice::ReadOnly)) {
        error(QStringLiteral("Terazi Portu Açılamadı"),
            fiscal::SerialPortProblem(*cp, FPortName,
                QStringLiteral("Terazinin portunu \"Ayarlar\" ile seçebilirsiniz; sonra tartımı tekrar alın.")));
        return;
    }
    // The scale needs neither line; some adapters cannot set them, which changes nothing here.
    cp->setDataTerminalReady(false);
    cp->setRequestToSend(false);
    // A refused line setting leaves its error code in the port object; clearing it keeps that from
    // being taken for a real fault later.
    cp->clearError();
}

// readyRead may deliver any part of a line, so the chunk goes on as it came. Latin-1 maps each
// byte to exactly one character.
void TteraziAgirlikFrm::readPort()
{
    Receive(QString::fromLatin1(cp->readAll()));
}

// An unreadable line shows its error and leaves the display as it was; the next good reading
// clears the message. One call may yield several readings, and the last good one stays visible.
void TteraziAgirlikFrm::Receive(const QString& chars)
{
    for (const TTeraziReading& reading : FParser.Receive(chars)) {
        if (!reading.Ok) {
            hataLabel->setText(
                QStringLiteral("Teraziden gelen satır okunamadı: %1 Tartımı tekrar alın.").arg(reading.Error));
            continue;
        }
        hataLabel->clear();
        (FDara ? dara : agirlik)->SetText(vz::FormatFloat(kWeightFormat, reading.Value));
    }
}

void TteraziAgirlikFrm::Tamam()
{
    FAgirlik = vz::StrToFloat(agirlik->Text()) - vz::StrToFloat(dara->Text());
    accept();
}

void TteraziAgirlikFrm::ayarlar()
{
    QString name = FPortName;
    if (AskPortName(this, name))
        SetPortName(name);
}

// Accept and reject both end here, so a changed port is stored even on cancel. A failed write is
// reported but does not keep the dialog open.
void TteraziAgirlikFrm::done(int result)
{
    try {
        settings().WriteString(kTerazi, kPort, FPortName);
    } catch (const vz::Error& e) {
        error(QStringLiteral("Terazi Portu Kaydedilemedi"),
            QStringLiteral("%1\r\nAyar dosyasının yazılabilir olduğunu kontrol edin.").arg(e.Message()));
    }
    FParser.Clear();
    cp->close();
    QDialog::done(result);
}

// Returns true with the net weight when accepted; otherwise returns false and weight is -1.
bool ShowTeraziAgirlik(long double& weight, QWidget* owner, vz::TBaseReaderWriter* settings)
{
    TteraziAgirlikFrm form(settings, owner);
    weight = -1;
    const bool ok = form.exec() == QDialog::Accepted;
    if (ok)
        weight = form.FAgirlik;
    return ok;
}

} // namespace pos

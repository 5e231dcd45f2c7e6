#pragma once

#include "pos/rules/TeraziParser.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QSerialPort;

namespace vz {
class TBaseReaderWriter;
class TDigitalDisplay;
class TPanelEx;
} // namespace vz

namespace pos {

// "Ağırlık Oku": reads a weighed item from the scale on a serial port. The cashier takes a tare
// reading ("Dara Al", F4) and a weight reading ("Tartım Al", F5); "Tamam" hands back the weight minus
// the tare. The port, [TERAZI] PORT, is opened only when a reading is asked for; the scale may then
// send continuously and every line it ends with "kg" updates the display being read.
class TteraziAgirlikFrm : public QDialog
{
    Q_OBJECT

public:
    // Shows an error box: headline, text.
    using ErrorBox = std::function<void(const QString&, const QString&)>;

    // `settings` must outlive the window; the program's own settings when none.
    explicit TteraziAgirlikFrm(vz::TBaseReaderWriter* settings = nullptr, QWidget* parent = nullptr);
    ~TteraziAgirlikFrm() override;

    // The till's error box; a task dialog with the instruction "Hata" when not set.
    void SetErrorBox(ErrorBox box) { FErrorBox = std::move(box); }

    // "Dara Al" / F4 and "Tartım Al" / F5: the next lines go to that display; the port opens.
    void DaraAl();
    void TartimAl();
    // "Tamam": the weight display minus the tare display, and the OK result.
    void Tamam();
    // The receive step: the characters that arrived from the scale.
    void Receive(const QString& chars);

    bool FDara = false;
    long double FAgirlik = 0;
    // The port's name as the settings hold it ("COM3", or a device path).
    const QString& PortName() const { return FPortName; }
    // Changing the port closes an open one; the next reading opens the new one.
    void SetPortName(const QString& name);
    bool PortOpen() const;
    // Characters received and not used yet.
    const QString& FRL() const { return FParser.Buffer(); }

    vz::TPanelEx* panel = nullptr;
    vz::TDigitalDisplay* dara = nullptr;
    vz::TDigitalDisplay* agirlik = nullptr;
    // The last line the scale sent that could not be read; empty after a good one.
    QLabel* hataLabel = nullptr;
    QPushButton* daraBtn = nullptr;
    QPushButton* tartimBtn = nullptr;
    QPushButton* ayarBtn = nullptr;
    QPushButton* tamamBtn = nullptr;
    QPushButton* iptalBtn = nullptr;
    QSerialPort* cp = nullptr;

public slots:
    void done(int result) override;

private:
    vz::TBaseReaderWriter& settings() const;
    void error(const QString& headline, const QString& text);
    void openPort();
    void readPort();
    void ayarlar();

    vz::TBaseReaderWriter* FSettings;
    ErrorBox FErrorBox;
    QString FPortName;
    TTeraziParser FParser;
};

// Opens the scale window over `owner` (the till window) and answers true with the net weight when
// it closed with "Tamam"; otherwise false, and the weight is -1. A net weight may itself be negative,
// so callers go by the answer, not by the sign.
bool ShowTeraziAgirlik(long double& weight, QWidget* owner = nullptr, vz::TBaseReaderWriter* settings = nullptr);

} // namespace pos

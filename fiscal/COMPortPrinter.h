#pragma once

#include "fiscal/YNOKCBase.h"

#include <QSerialPort>
#include <memory>

namespace fiscal {

// A plain receipt printer on a serial port: header lines, the date, the sale lines in fixed
// columns, the total, the payments, footer lines and a paper cut. Not a fiscal device.
class TCOMPortPrinter : public TYNOKCBase
{
public:
    TCOMPortPrinter();
    ~TCOMPortPrinter() override;

    // Throws vz::Error when the port cannot be opened.
    bool Connect() override;
    bool DisConnect() override;
    // Throws vz::Error when the port does not take the receipt.
    bool FisKes(TSaleRows* Q, double Nakit, double VISA) override;
    // Sends the drawer command on the printer's line, where the drawer hangs. Throws
    // vz::Error when the port does not take it.
    void paraCekmecesiAc() override;

    // The receipt's lines for Q, printed at `now`.
    QStringList ReceiptLines(TSaleRows& Q, double Nakit, double VISA, const QDateTime& now) const;

    // The bytes that open the drawer; the till gives the shop's own drawer command.
    QByteArray ParaCekmecesiKomutu() const { return FParaCekmecesiKomutu; }
    void setParaCekmecesiKomutu(const QByteArray& value) { FParaCekmecesiKomutu = value; }

    QString UstBaslik1() const { return FUstBaslik1; }
    void setUstBaslik1(const QString& value) { FUstBaslik1 = value; }
    QString UstBaslik2() const { return FUstBaslik2; }
    void setUstBaslik2(const QString& value) { FUstBaslik2 = value; }
    QString UstBaslik3() const { return FUstBaslik3; }
    void setUstBaslik3(const QString& value) { FUstBaslik3 = value; }
    QString UstBaslik4() const { return FUstBaslik4; }
    void setUstBaslik4(const QString& value) { FUstBaslik4 = value; }
    QString UstBaslik5() const { return FUstBaslik5; }
    void setUstBaslik5(const QString& value) { FUstBaslik5 = value; }
    QString AltBaslik1() const { return FAltBaslik1; }
    void setAltBaslik1(const QString& value) { FAltBaslik1 = value; }
    QString AltBaslik2() const { return FAltBaslik2; }
    void setAltBaslik2(const QString& value) { FAltBaslik2 = value; }
    QString AltBaslik3() const { return FAltBaslik3; }
    void setAltBaslik3(const QString& value) { FAltBaslik3 = value; }
    QString AltBaslik4() const { return FAltBaslik4; }
    void setAltBaslik4(const QString& value) { FAltBaslik4 = value; }
    QString AltBaslik5() const { return FAltBaslik5; }
    void setAltBaslik5(const QString& value) { FAltBaslik5 = value; }

    // How long a write may wait for the printer to take its bytes before the print fails.
    int WriteTimeoutMs() const { return FWriteTimeoutMs; }
    void setWriteTimeoutMs(int value) { FWriteTimeoutMs = value; }

    // The port settings Connect derives from the device properties.
    static qint32 BaudRateFor(int baudRate);
    static QSerialPort::DataBits DataBitsFor(int dataBit);
    static QSerialPort::StopBits StopBitsFor(int stopBit);

private:
    void writeAll(const QByteArray& bytes);

    std::unique_ptr<QSerialPort> FComPort;
    QByteArray FParaCekmecesiKomutu = QByteArray("\x1b\x07", 2);
    int FWriteTimeoutMs = 10000;
    QString FUstBaslik1, FUstBaslik2, FAltBaslik3, FAltBaslik4, FAltBaslik5, FAltBaslik1, FAltBaslik2, FUstBaslik3,
        FUstBaslik4, FUstBaslik5;
};

} // namespace fiscal

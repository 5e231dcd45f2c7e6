#pragma once

#include "fiscal/CompactPrinter.h"
#include "fiscal/YNOKCBase.h"

#include <memory>

class QTcpSocket;
class QSerialPort;

namespace fiscal {

// Driver of the Hugin FP300 compact fiscal cash register, reached over TCP/IP or a serial
// line. The device protocol lives behind CompactPrinter; the driver opens the channel,
// reads the device's VAT slots and prints a sale as one JSON receipt document.
class THuginFP300 : public TYNOKCBase
{
public:
    static constexpr int DefaultIPPort = 4444;
    static constexpr int TcpReceiveTimeoutMs = 4500;
    static constexpr int SerialReadTimeoutMs = 500;

    explicit THuginFP300(std::unique_ptr<CompactPrinter> printer = CreateCompactPrinter());
    ~THuginFP300() override;

    bool Connect() override;
    bool DisConnect() override;
    void LoadKDVList() override;
    bool SendData(db::Query* KDVQ, db::Query* StokQ) override;
    bool KDVDepartmanlari(QString& S) override;
    bool ReadLogoLines(QStringList& SL) override;
    bool WriteLogoLines(QStringList& SL) override;
    void paraCekmecesiAc() override;
    bool FisKes(TSaleRows* Q, double Nakit, double VISA) override;
    bool StartDocument() override;
    bool CloseDocument() override;
    bool CancelDocument() override;
    bool XReport() override;
    bool ZReport() override;

private:
    struct Receipt
    {
        QStringList lines;
        int saleLines = 0;
        // A priced row whose VAT rate no slot of the device carries.
        bool refused = false;
        int refusedRate = 0;
        QString refusedName;
    };
    Receipt buildReceipt(TSaleRows& Q, double Nakit, double VISA) const;
    template <typename Call> bool documentCall(Call call);
    DeviceInfo makeDeviceInfo() const;
    void connectSerial(const DeviceInfo& info);
    void connectTcp(const DeviceInfo& info);

    std::unique_ptr<CompactPrinter> FCompactPrinter;
    std::unique_ptr<QTcpSocket> FSocket;
    std::unique_ptr<QSerialPort> FComPort;
};

// Escapes a text as the content of a JSON string.
QString JsonStringContent(const QString& text);

} // namespace fiscal

#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace fiscal {

// What the till tells the compact fiscal printer about itself when it connects.
struct DeviceInfo
{
    QHostAddress IP;
    QAbstractSocket::NetworkLayerProtocol IPProtocol = QAbstractSocket::IPv4Protocol;
    QString Brand;
    QString Model;
    int Port = 0;
    QString TerminalNo;
    QString Version;
    QString SerialNum;
};

// The compact fiscal printer as the Hugin driver uses it. Every call answers the device's
// reply text, which begins with "0" on success; a failure to talk to the device is raised
// as vz::Error. The implementation speaks the device's protocol over the channel that
// Connect hands it.
class CompactPrinter
{
public:
    virtual ~CompactPrinter() = default;

    virtual void SetFiscalRegisterNo(const QString& registerNo) = 0;
    virtual void SetLogDirectory(const QString& path) = 0;
    // commObj is an open TCP socket or serial port that stays the driver's; replies are
    // awaited for at most readTimeoutMs.
    virtual bool Connect(QIODevice* commObj, int readTimeoutMs, const DeviceInfo& aSInfo) = 0;
    virtual QString GetVATRate(int aIndex) = 0;
    virtual QString GetDepartment(int aDeptId) = 0;
    virtual QString SetDepartment(int aId, const QString& aName, int aVatId, double aPrice, int aWeighable) = 0;
    virtual QString SaveProduct(int aProductId, const QString& aProductName, int aDeptId, double aPrice, int aWeighable,
        const QString& aBarcode, int aSubCatId)
        = 0;
    virtual QString GetLogo(int aIndex) = 0;
    virtual QString SetLogo(int aIndex, const QString& aLine) = 0;
    virtual QString OpenDrawer() = 0;
    virtual QString PrintDocumentHeader() = 0;
    virtual QString PrintJSONDocument(const QString& aJsonStr) = 0;
    virtual QString GetEFTAuthorisation(double aAmount, int aInstallment, const QString& aCardNumber) = 0;
    virtual QString CloseReceipt(bool aCopy) = 0;
    virtual QString VoidReceipt() = 0;
    virtual QString PrintXReport(int aCopy) = 0;
    virtual QString PrintZReport() = 0;
};

using CompactPrinterFactory = std::function<std::unique_ptr<CompactPrinter>()>;

// The printer implementation is registered by whoever supplies one; without it a new
// driver has no printer object and refuses to connect.
void SetCompactPrinterFactory(CompactPrinterFactory factory);
std::unique_ptr<CompactPrinter> CreateCompactPrinter();

} // namespace fiscal

#pragma once

#include "fiscal/YNOKCBase.h"

#include <memory>

namespace fiscal {

class TInposExt;

// Driver of an Inpos fiscal device, reached through the maker's interface library: sends a
// sale item by item with VAT section, unit, price, quantity and discount share, then ends
// it with the cash amount.
class TINPOS : public TYNOKCBase
{
public:
    static constexpr uint32_t TimeoutMs = 7000;
    static constexpr int DefaultPort = 59000;

    // Loads the interface library from the program folder; throws vz::Error when it cannot.
    TINPOS();
    explicit TINPOS(const QString& libraryFolder);
    ~TINPOS() override;

    bool Connect() override;
    bool DisConnect() override;
    bool FisKes(TSaleRows* Q, double Nakit, double VISA) override;

    QString IP() const { return FIP; }
    void setIP(const QString& value) { FIP = value; }
    QString SeriNo() const { return FSeriNo; }
    void setSeriNo(const QString& value) { FSeriNo = value; }
    int AppID() const { return FAppID; }
    void setAppID(int value) { FAppID = value; }
    int Port() const { return FPort; }
    void setPort(int value) { FPort = value; }

    TInposExt& Inpos() { return *FInpos; }

private:
    std::unique_ptr<TInposExt> FInpos;
    QString FIP = QStringLiteral("0.0.0.0");
    QString FSeriNo;
    int FAppID = 0;
    int FPort = DefaultPort;
};

// The unit code the device knows for a unit name; 0 (pieces) for a name it does not know.
int InposUnitCode(const QString& unitName);

// The item name as the device takes it: at most 52 characters and 52 UTF-8 bytes, never
// splitting a character.
QByteArray InposItemName(const QString& name);

} // namespace fiscal

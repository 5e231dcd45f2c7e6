#pragma once

#include "fiscal/KDVList.h"

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

namespace fiscal {

class TSaleRows;

enum TPrinterConnectiontype
{
    pctTCPIP,
    pctSerial
};

// The fiscal device base: every operation answers true or false and leaves the device's
// reply or an error text in ErrorString. The base talks to no device; a driver overrides
// what its device can do.
class TYNOKCBase
{
public:
    TYNOKCBase();
    virtual ~TYNOKCBase();
    TYNOKCBase(const TYNOKCBase&) = delete;
    TYNOKCBase& operator=(const TYNOKCBase&) = delete;

    virtual bool Connect();
    virtual bool DisConnect();
    virtual bool ReadLogoLines(QStringList& SL);
    virtual bool WriteLogoLines(QStringList& SL);
    virtual bool StartDocument();
    virtual bool CloseDocument();
    virtual bool CancelDocument();
    // The two datasets are handed through to drivers; no driver reads them.
    virtual bool SendKDV(db::Query* KDVQ);
    virtual bool SendStok(db::Query* StokQ);
    virtual bool SendData(db::Query* KDVQ, db::Query* StokQ);
    virtual bool XReport();
    virtual bool ZReport();
    virtual void LoadKDVList();
    virtual void paraCekmecesiAc();
    // Prints the sale in Q; Nakit is the cash paid, VISA the card amount. Answers true once
    // the receipt has been handed to the device, so the base, which has none, answers false.
    virtual bool FisKes(TSaleRows* Q, double Nakit, double VISA);
    virtual bool KDVDepartmanlari(QString& S);

    bool Connected() const { return Fconnected; }
    void setConnected(bool value) { Fconnected = value; }
    QString MotherBoardID() const { return FMotherBoardID; }
    void setMotherBoardID(const QString& value) { FMotherBoardID = value; }
    QString DeviceID() const { return FDeviceID; }
    void setDeviceID(const QString& value) { FDeviceID = value; }
    QString DeviceNo() const { return FDeviceNo; }
    void setDeviceNo(const QString& value) { FDeviceNo = value; }
    QString LocalIP() const { return FLocalIP; }
    void setLocalIP(const QString& value) { FLocalIP = value; }
    QString ErrorString() const { return FErrorString; }
    void setErrorString(const QString& value) { FErrorString = value; }
    TPrinterConnectiontype ConnectionType() const { return FConnectionType; }
    void setConnectionType(TPrinterConnectiontype value) { FConnectionType = value; }
    QString DeviceIPAddress() const { return FIPAddress; }
    void setDeviceIPAddress(const QString& value) { FIPAddress = value; }
    int DeviceIPPort() const { return FIPPort; }
    void setDeviceIPPort(int value) { FIPPort = value; }
    QString DeviceSerialPort() const { return FSerialPort; }
    void setDeviceSerialPort(const QString& value) { FSerialPort = value; }
    int DeviceBaudRate() const { return FBaudRate; }
    void setDeviceBaudRate(int value) { FBaudRate = value; }
    int DeviceDataBit() const { return FDataBit; }
    void setDeviceDataBit(int value) { FDataBit = value; }
    int DeviceStopBit() const { return FStopBit; }
    void setDeviceStopBit(int value) { FStopBit = value; }
    double IndirimYuzdesi() const { return FIndirimYuzdesi; }
    void setIndirimYuzdesi(double value) { FIndirimYuzdesi = value; }
    double IndirimTutari() const { return FIndirimTutari; }
    void setIndirimTutari(double value) { FIndirimTutari = value; }

    const TKDVList& KDVList() const { return FKDVList; }

protected:
    double FIndirimTutari = 0;
    double FIndirimYuzdesi = 0;
    TKDVList FKDVList;
    bool Fconnected = false;
    int FIPPort = 0;
    int FStopBit = 0;
    int FDataBit = 0;
    int FBaudRate = 0;
    QString FLocalIP;
    QString FDeviceID;
    QString FDeviceNo;
    QString FIPAddress;
    QString FSerialPort;
    QString FErrorString;
    QString FMotherBoardID;
    TPrinterConnectiontype FConnectionType = pctTCPIP;
};

// The first IPv4 address of this computer other than the loop-back one; empty when none.
QString FirstLocalIP();

} // namespace fiscal

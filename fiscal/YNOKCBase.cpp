/*
 * Supplies the default behaviour of a fiscal device, so that a driver overrides only what its
 * device can do. The operations that answer a result succeed without touching a device, some also
 * clearing the shared error text so that an old failure is not taken for a new one; FisKes alone
 * answers false.
 */
#include "fiscal/YNOKCBase.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace fiscal {

QString FirstLocalIP()
{
    const auto addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress& address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    return QString();
}

// The local address is looked up once, here; a later network change does not update it.
TYNOKCBase::TYNOKCBase()
    : FLocalIP(FirstLocalIP())
    , FDeviceID(QStringLiteral("0"))
    , FDeviceNo(QStringLiteral("1"))
{
}

TYNOKCBase::~TYNOKCBase() = default;

bool TYNOKCBase::Connect()
{
    // Answering true does not set Fconnected, whereas DisConnect does clear it.
    FErrorString.clear();
    return true;
}

bool TYNOKCBase::DisConnect()
{
    Fconnected = false;
    FErrorString.clear();
    return true;
}

bool TYNOKCBase::ReadLogoLines(QStringList&)
{
    return true;
}

bool TYNOKCBase::WriteLogoLines(QStringList&)
{
    return true;
}

bool TYNOKCBase::StartDocument()
{
    FErrorString.clear();
    return true;
}

bool TYNOKCBase::CloseDocument()
{
    FErrorString.clear();
    return true;
}

bool TYNOKCBase::CancelDocument()
{
    FErrorString.clear();
    return true;
}

bool TYNOKCBase::SendKDV(db::Query*)
{
    return true;
}

bool TYNOKCBase::SendStok(db::Query*)
{
    return true;
}

bool TYNOKCBase::SendData(db::Query* KDVQ, db::Query* StokQ)
{
    // Both calls are virtual, so a driver's overrides run here; stock is not sent once the VAT
    // step has failed.
    if (!SendKDV(KDVQ))
        return false;
    return SendStok(StokQ);
}

bool TYNOKCBase::XReport()
{
    return true;
}

bool TYNOKCBase::ZReport()
{
    return true;
}

void TYNOKCBase::LoadKDVList() { }

void TYNOKCBase::paraCekmecesiAc() { }

bool TYNOKCBase::FisKes(TSaleRows*, double, double)
{
    return false;
}

bool TYNOKCBase::KDVDepartmanlari(QString& S)
{
    S.clear();
    return true;
}

} // namespace fiscal

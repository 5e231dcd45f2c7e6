#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QObject;

namespace vz {

// One card line of a payment: in use while it has a bank and an amount.
struct TOdemeKart
{
    qint32 BankaID = 0;
    long double Tutar = 0;
};

constexpr int OdemeKartSayisi = 33;

// The payment split of one sale; a value-initialised record is the cleared one.
struct TOdeme
{
    QString DigerAciklama;
    long double Diger = 0;
    long double Nakit = 0;
    long double VISA = 0;
    qint32 VISASayisi = 0;
    qint32 BankaID = 0;
    std::array<TOdemeKart, OdemeKartSayisi> FVISA {};
};

inline bool CardLineInUse(const TOdemeKart& line)
{
    return line.BankaID > 0 && line.Tutar > 0.0001L;
}

inline bool CardLineFree(const TOdemeKart& line)
{
    return line.BankaID <= 0 && line.Tutar < 0.0001L;
}

// What VISASayisi holds: the card lines in use.
inline qint32 CountCardLines(const std::array<TOdemeKart, OdemeKartSayisi>& lines)
{
    qint32 count = 0;
    for (const TOdemeKart& line : lines) {
        if (CardLineInUse(line))
            ++count;
    }
    return count;
}

// A new customer card.
struct TCariKart
{
    QString FFirmaKodu;
    QString FFirmaAdi;
    QString FFirmaUnvani;
    QString FVergiDairesi;
    QString FVergiNosu;
    QString FTelefon;
    QString FAdres;
    QString FIlce;
    QString FSehir;
    QString FKod1;
    QString FKod2;
};

// A new item card.
struct TStokKart
{
    QString FStokKodu;
    QString FCinsi;
    QString FBirimAdi;
    QString FBarkod;
    QString FGrup;
    QString FAltGrup;
    QString FKod1;
    QString FKod2;
    QString FKod3;
    QString FKod4;
    QString FKod5;
    long double FSatisFiyati = 0;
    qint32 FKDV = 0;
    bool FKDVDahil = false;
};

// Ordinals are stored and passed as numbers: never reorder.
enum TFaturaTip
{
    ftAlis,
    ftSatis,
    ftAlisIade,
    ftSatisIade,
    ftAlisIrsaliye,
    ftSatisIrsaliye,
    ftAlinanSiparis,
    ftVerilenSiparis,
    ftStokCikis,
    ftGelir,
    ftGider
};

enum TStokHareketTip
{
    shUretimCikis,
    shUretimGiris,
    shFire
};

enum TDepoHareketTip
{
    dhtDepoHareket,
    dhtDepoKabul,
    dhtStokHareket
};

enum sserverType
{
    ssNone,
    ssMSSQL,
    ssMYSQL,
    ssSQLite,
    ssFirebird,
    ssPostgre
};

// Events of the back-office data module.
using TExecuteSQL = std::function<void(QObject* Sender, const QStringList& SQLS)>;
using TOnLog = std::function<void(QObject* Sender, const QString& LOG)>;

} // namespace vz

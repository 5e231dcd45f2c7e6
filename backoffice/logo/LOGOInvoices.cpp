#include "backoffice/logo/LOGODataMod.h"

namespace vz {

void TvzLOGODataMod::ReadFatura(TFaturaTip tip, QIODevice& S)
{
    TvzUniversalDataMod::ReadFatura(tip, S);
}

bool TvzLOGODataMod::checkVZBelgeExist(
    int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar, const QString& BelgeNo)
{
    return TvzUniversalDataMod::checkVZBelgeExist(modul, personel, Cari, Tarih, Tutar, BelgeNo);
}

bool TvzLOGODataMod::checkVZDataExist(int modul, int personel, int Cari, const QDateTime& Tarih, double Tutar,
    const QString& BelgeNo, bool useSQLServer, const QString& uDateFormat, bool checkFromVZData)
{
    return TvzUniversalDataMod::checkVZDataExist(
        modul, personel, Cari, Tarih, Tutar, BelgeNo, useSQLServer, uDateFormat, checkFromVZData);
}

} // namespace vz

#include "backoffice/logo/LOGODataMod.h"

namespace vz {

QString TvzLOGODataMod::SelectCariSQL(const QString& EID, bool isNot)
{
    return TvzUniversalDataMod::SelectCariSQL(EID, isNot);
}

QString TvzLOGODataMod::ReadCariSQL(const QString& EID)
{
    return TvzUniversalDataMod::ReadCariSQL(EID);
}

QString TvzLOGODataMod::ReadStokSQL(const QString& EID)
{
    return TvzUniversalDataMod::ReadStokSQL(EID);
}

QString TvzLOGODataMod::SelectPersonelSQL()
{
    return TvzUniversalDataMod::SelectPersonelSQL();
}

QString TvzLOGODataMod::SelectDepoSQL()
{
    return TvzUniversalDataMod::SelectDepoSQL();
}

QString TvzLOGODataMod::SelectKasaSQL()
{
    return TvzUniversalDataMod::SelectKasaSQL();
}

QString TvzLOGODataMod::SelectStokSQL(int DepoID)
{
    return TvzUniversalDataMod::SelectStokSQL(DepoID);
}

QString TvzLOGODataMod::SelectBankaSQL()
{
    return TvzUniversalDataMod::SelectBankaSQL();
}

QString TvzLOGODataMod::FindCariSQL(const QVariant& K)
{
    return TvzUniversalDataMod::FindCariSQL(K);
}

QString TvzLOGODataMod::CreateStokListSQL()
{
    return TvzUniversalDataMod::CreateStokListSQL();
}

QString TvzLOGODataMod::CreateStokAltGrupSQL(const QString& G)
{
    return TvzUniversalDataMod::CreateStokAltGrupSQL(G);
}

QString TvzLOGODataMod::CreateStoklarSQL(const QString& G)
{
    return TvzUniversalDataMod::CreateStoklarSQL(G);
}

int TvzLOGODataMod::FindBirimKartNo(const QString& Barkod, int& stokID, double& Miktar)
{
    return TvzUniversalDataMod::FindBirimKartNo(Barkod, stokID, Miktar);
}

QString TvzLOGODataMod::FindTERVOStokSQL(int BirimKNo, int StokId, int DepoNo)
{
    return TvzUniversalDataMod::FindTERVOStokSQL(BirimKNo, StokId, DepoNo);
}

QString TvzLOGODataMod::BankaKodu(int ID)
{
    return TvzUniversalDataMod::BankaKodu(ID);
}

QString TvzLOGODataMod::UserNamesSQL()
{
    return TvzUniversalDataMod::UserNamesSQL();
}

QString TvzLOGODataMod::SubeUserNamesSQL(const QString& SAdi)
{
    return TvzUniversalDataMod::SubeUserNamesSQL(SAdi);
}

QString TvzLOGODataMod::FiyatGorSQL(int BirimID, int StokID, int DepoID)
{
    return TvzUniversalDataMod::FiyatGorSQL(BirimID, StokID, DepoID);
}

QString TvzLOGODataMod::selectBirimSQL()
{
    return TvzUniversalDataMod::selectBirimSQL();
}

QString TvzLOGODataMod::hizliMenuSQL()
{
    return TvzUniversalDataMod::hizliMenuSQL();
}

QString TvzLOGODataMod::miniStokSQL(int FCariID, bool FUseVZStokFiyat)
{
    return TvzUniversalDataMod::miniStokSQL(FCariID, FUseVZStokFiyat);
}

QString TvzLOGODataMod::tumBirimSQL()
{
    return TvzUniversalDataMod::tumBirimSQL();
}

QString TvzLOGODataMod::stokDataSQL(int stokID)
{
    return TvzUniversalDataMod::stokDataSQL(stokID);
}

int TvzLOGODataMod::findCariID(const QString& FK)
{
    return TvzUniversalDataMod::findCariID(FK);
}

void TvzLOGODataMod::findStokBirimID(const QString& F, const QString& OB, int& S, int& B)
{
    TvzUniversalDataMod::findStokBirimID(F, OB, S, B);
}

QVariant TvzLOGODataMod::FindPersonelID(const QString& PK)
{
    return TvzUniversalDataMod::FindPersonelID(PK);
}

QVariant TvzLOGODataMod::FindDepoID(const QString& PK)
{
    return TvzUniversalDataMod::FindDepoID(PK);
}

QVariant TvzLOGODataMod::FindStokID(const QString& PK)
{
    return TvzUniversalDataMod::FindStokID(PK);
}

QVariant TvzLOGODataMod::FindBirimID(const QString& SID, const QString& PK)
{
    return TvzUniversalDataMod::FindBirimID(SID, PK);
}

QString TvzLOGODataMod::faturaBaslikSQL(TFaturaTip tip, const QVariant& firma, const QVariant& donem)
{
    return TvzUniversalDataMod::faturaBaslikSQL(tip, firma, donem);
}

QString TvzLOGODataMod::faturaDetaySQL(TFaturaTip tip, const QVariant& firma, const QVariant& donem)
{
    return TvzUniversalDataMod::faturaDetaySQL(tip, firma, donem);
}

QString TvzLOGODataMod::hesapPlaniSQL()
{
    return TvzUniversalDataMod::hesapPlaniSQL();
}

QString TvzLOGODataMod::ziyaretSQL()
{
    return TvzUniversalDataMod::ziyaretSQL();
}

QString TvzLOGODataMod::GPSDataSQL()
{
    return TvzUniversalDataMod::GPSDataSQL();
}

QString TvzLOGODataMod::LOGDataSQL()
{
    return TvzUniversalDataMod::LOGDataSQL();
}

QString TvzLOGODataMod::talepBaslikSQL()
{
    return TvzUniversalDataMod::talepBaslikSQL();
}

QString TvzLOGODataMod::talepDetaySQL()
{
    return TvzUniversalDataMod::talepDetaySQL();
}

} // namespace vz

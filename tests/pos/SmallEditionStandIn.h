#pragma once

#include "data/FirebirdAdmin.h"
#include "data/IniFile.h"
#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"

// The small edition's connection and user list over a real VESKORA.FDB: what the login window asks of
// a back-office module, until the small edition's own module is part of this test binary.
class SmallEditionStandIn : public vz::TvzUniversalDataMod
{
public:
    void ConnectToDB() override
    {
        conn->Close();
        vz::IniFile ini(FExeDir + QStringLiteral("VESKORA.DAT"));
        conn->SetParams({ "DriverID=FB", "Server=", "Protocol=LOCAL", "PAGE_SIZE=4096", "CharacterSet=WIN1254",
            "Database=" + FExeDir + FDatabaseName, "user_Name=SYSDBA", "password=" + vz::firebirdAdminPassword(ini),
            "AUTOCOMMIT=FALSE" });
        conn->Open();
    }
    QString SubeUserNamesSQL(const QString&) override
    {
        return QStringLiteral("SELECT KARTNO AS ID, KULLANICIADI AS USERNAME, PASSWORD AS PASS, AD || ' ' || SOYAD "
                              "AS FULLNAME FROM TBLPERSONEL P WHERE COALESCE(P.DELETED, 0) = 0 ORDER BY KARTNO");
    }

protected:
    using vz::TvzUniversalDataMod::TvzUniversalDataMod;
    friend class vz::TvzUniversalDataMod;
};

#pragma once

#include <QObject>
#include <QString>

namespace vz {

class TBaseReaderWriter;
class TvzUniversalDataMod;

// The back-office kinds of the [BackOfficeKind] setting: 4 or 7 the suite's own back office, 31 LOGO,
// 40 WorkCube, 45 the small edition (embedded Firebird).
bool IsKnownBackOfficeKind(int kind);
// The small edition works on Firebird; every other back office on SQL Server.
inline bool IsFirebirdKind(int kind)
{
    return kind == 45;
}

// The one place where the till chooses its back office: the module of `kind`, created and not yet
// connected. nullptr for a kind the suite does not know (the program then ends); vz::Error for a known
// kind whose module is not part of this build.
TvzUniversalDataMod* CreateBackOfficeModule(int kind, QObject* owner = nullptr, const QString& exeDir = QString());

// The back-office kind of this installation: [GENEL] BACKOFFICEKIND, 45 (the small edition, which the
// setup step installs) when the key is missing.
int ReadBackOfficeKind(TBaseReaderWriter& settings);

} // namespace vz

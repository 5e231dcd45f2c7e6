/*
 * Maps the back-office number from the settings to the data module that serves it. The number is
 * read first, then handed to the factory, which creates the module under the given owner.
 */
#include "BackOfficeModules.h"

#include "backoffice/LindovaDM.h"
#include "backoffice/VeskoraDataMod.h"
#include "backoffice/WorkCubeDataMod.h"
#include "backoffice/logo/LOGODataMod.h"
#include "data/Error.h"
#include "data/Settings.h"

namespace vz {

// Keep this list in step with the switch in CreateBackOfficeModule: a kind accepted here but
// absent there would yield nullptr.
bool IsKnownBackOfficeKind(int kind)
{
    return kind == 4 || kind == 7 || kind == 31 || kind == 40 || kind == 45;
}

TvzUniversalDataMod* CreateBackOfficeModule(int kind, QObject* owner, const QString& exeDir)
{
    switch (kind) {
    case 4:
    case 7:
        return TvzUniversalDataMod::Create<TvzVeskoraDataMod>(owner, exeDir);
    case 45:
        return TvzUniversalDataMod::Create<TLindovaDM>(owner, exeDir);
    case 31:
        return TvzUniversalDataMod::Create<TvzLOGODataMod>(owner, exeDir);
    case 40:
        return TvzUniversalDataMod::Create<TvzWorkCubeDataMod>(owner, exeDir);
    default:
        return nullptr;
    }
}

int ReadBackOfficeKind(TBaseReaderWriter& settings)
{
    return settings.ReadInteger(QStringLiteral("GENEL"), QStringLiteral("BACKOFFICEKIND"), 45);
}

} // namespace vz

/*
 * Turns a back office kind number into its data module: 4 and 7 share one, 31, 40 and 45 are known
 * but throw, and other numbers give null.
 */
#include "pos/BackOfficeModules.h"

#include "backoffice/VeskoraDataMod.h"
#include "data/Error.h"

namespace vz {

bool IsKnownBackOfficeKind(int kind)
{
    // Has to list the same kinds as the switch in CreateBackOfficeModule.
    return kind == 4 || kind == 7 || kind == 31 || kind == 40 || kind == 45;
}

TvzUniversalDataMod* CreateBackOfficeModule(int kind, QObject* owner, const QString& exeDir)
{
    switch (kind) {
    case 4:
    case 7:
        return TvzUniversalDataMod::Create<TvzVeskoraDataMod>(owner, exeDir);
    case 31:
    case 40:
    case 45:
        throw Error(QStringLiteral("Arka ofis türü %1 için veri modülü bu kurulumda bulunmuyor. Ayarlardaki arka "
                                   "ofis türünü kontrol edin.")
                        .arg(kind));
    default:
        return nullptr;
    }
}

} // namespace vz

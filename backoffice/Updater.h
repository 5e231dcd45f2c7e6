#pragma once

#include "data/UpsertProcedures.h"

#include <QString>
#include <functional>

namespace vz {

class TvzUniversalDataMod;

// Copies the ten master-data tables row by row from one back-office module (FRemote) into another
// (FLokal), reporting progress. The caller creates, connects and frees both modules.
class TUpdater
{
public:
    using TUpdateStatus = std::function<void(const QString& Status)>;
    using TNotifyEvent = std::function<void(TUpdater* Sender)>;

    TUpdater() = default;

    // Runs the whole copy on the calling thread. Nothing happens when either module is unset.
    // Errors are not caught: the first one ends the run, and the rows written before it stay.
    void updateData();

    TUpdateStatus FOnStatus;
    TNotifyEvent FOnStart;
    TNotifyEvent FOnFinish;
    TvzUniversalDataMod* FLokal = nullptr;
    TvzUniversalDataMod* FRemote = nullptr;
    // The update program's progress texts have no blank before the count: "Stoklar Güncelleniyor( 1500 / 64 )".
    bool FBlankBeforeCount = true;

    // Status texts are reported every this many rows.
    static constexpr int ProgressStep = 64;

private:
    void DoStatus(const QString& Text);
    void CopyTable(const QString& Text, const QString& SQL, const QString& KeyField, TUpsertProc Proc);
};

} // namespace vz

#pragma once

#include "data/ProgramFolder.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace vz {
class TvzUniversalDataMod;
}

namespace update {

// The update program's one window: its button copies the master data of the own back office
// (the [REMOTESERVER] of VESKORA.DAT) into the small edition's VESKORA.FDB in the program folder,
// and its label shows the copier's progress.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // Makes and connects the source module, owned by the window.
    using TRemoteFactory = std::function<vz::TvzUniversalDataMod*(TForm1* Form)>;
    using TErrorReport = std::function<void(const QString& Message)>;

    explicit TForm1(const QString& programFolder = vz::ExeDir(), QWidget* parent = nullptr);

    // The whole update. A press while a run is in progress starts nothing.
    void Button1Click();
    // The copier's progress event: the label shows the text.
    void UpdaterStatus(const QString& Status);

    // The own back-office module read from [REMOTESERVER] and connected (the default source).
    vz::TvzUniversalDataMod* CreateRemote();

    bool Running() const { return FRunning; }
    const QString& ProgramFolder() const { return FProgramFolder; }

    // Replaces the source the button copies from; the default is CreateRemote.
    TRemoteFactory FRemoteFactory;
    // Shows an error that ended a run; the default is a message box.
    TErrorReport FErrorReport;

    QPushButton* Button1 = nullptr;
    QLabel* Label1 = nullptr;

private:
    void runUpdate();

    QString FProgramFolder;
    bool FRunning = false;
};

} // namespace update

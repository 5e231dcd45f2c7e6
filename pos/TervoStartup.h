#pragma once

#include "pos/Startup.h"

#include <QStringList>
#include <functional>

namespace vz {
class TBaseReaderWriter;
struct TOdemeMakbuzu;
} // namespace vz

namespace pos {

// What the till's start-up needs from the program around it.
struct TTervoStart
{
    // The settings file and the program folder; the program's own when not set.
    vz::TBaseReaderWriter* Settings = nullptr;
    QString ProgramFolder;
    // The command line, the program's own name first.
    QStringList Arguments;
    // "-B": shows the connection definition (password masked); a plain message box when not set.
    std::function<void(const QString& text)> ShowConnection;
    // The settings window over a module (none when it could not be made), for "-r" (as the main window)
    // and for the till's "Ayarlar" key (modal).
    std::function<QWidget*(vz::TvzUniversalDataMod* module)> CreateSettingsForm;
};

// The real till behind RunTervo: the back-office module chosen by the kind in the settings, connected
// (errors propagate to the start-up's error box), the till window over it before the login, the login
// with the till's error box, and the till shown for the staff member who logged in.
TStartupHooks TervoHooks(const TTervoStart& start);

// The collection slip through the report module DM: the design loaded (nothing printed when it does
// not load), the variables set as values, printed on the slip's printer without a dialog; a report
// that cannot be prepared shows its errors.
void PrintOdemeMakbuzu(const vz::TOdemeMakbuzu& m);
// The report layer's hooks of the till's windows: the collection slip and the detailed statement.
void InstallReportHooks();
// The settings window's "Rapor Dizayn": the designer on the report module's report, its variables
// cleared and given sample values. Nothing without a report module.
void DesignWithSamples(QWidget* parent);

} // namespace pos

#pragma once

class QDialog;

namespace vz {
class TvzUniversalDataMod;
}

// The settings window is not part of this build yet: "-r" and the till's "Ayarlar" key open this
// window in its place, which says so.
QDialog* CreateSettingsPlaceholder(vz::TvzUniversalDataMod* module);

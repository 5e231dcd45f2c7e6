#pragma once

#include <QString>

namespace vz {
class IniFile;
}

namespace setup {

// Writes the small edition's first-run defaults into VESKORA.DAT of `programFolder`.
// Each key replaces its earlier value; every other key, section and comment stays.
// Raises vz::Error when the file cannot be written; keys written before stay.
void writeFirstRunSettings(const QString& programFolder);

// The six keys of one till button section, in their fixed order.
void writeButtonSection(
    vz::IniFile& ini, const QString& section, const QString& caption, const QString& hotKey, int align, int siraNo);

// The dealer text of [GENEL] BAYI: name, telephone and city joined by '#'.
QString dealerText();

} // namespace setup

#pragma once

namespace vz {

// Maps the fonts the suite's windows name (Tahoma, Arial, Calibri and the dashboard faces) onto the
// closest installed family when they are missing, so texts keep roughly their intended width.
// Runs once; fonts that exist are left alone.
void InstallFontFallbacks();

} // namespace vz

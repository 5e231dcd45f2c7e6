#pragma once

#include "pos/Startup.h"

// TEMPORARY: stands in for the till window, its back-office module and the settings window until
// they join this program. Everything provisional about vzTervo lives in this header and its source;
// replace TemporaryTillHooks() with the real windows and delete both files.
pos::TStartupHooks TemporaryTillHooks();

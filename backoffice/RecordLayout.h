#pragma once

// The record layouts moved to the data layer, which the terminal exchange records share.
#include "data/RecordLayout.h"

// Marks the C-linkage entry points that the shared libraries export; everything else stays
// hidden.  The macros live with the public headers (include/cardivex/export.h).
#pragma once

#include "cardivex/export.h"

// Marks the C-linkage entry points that the shared libraries export; everything else stays
// hidden.  The macros live with the public headers (include/cardivex/export.h).
//
// CARDIVEX_CXX_API marks the few functions that the library exports with C++ linkage (under
// their mangled names, listed one by one in cmake/exports.map).
#pragma once

#include "cardivex/export.h"

#if defined(__GNUC__) || defined(__clang__)
#define CARDIVEX_CXX_API __attribute__((visibility("default")))
#else
#define CARDIVEX_CXX_API
#endif

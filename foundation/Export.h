// Marks the C-linkage entry points that the shared libraries export; everything else stays hidden.
#pragma once

#ifdef __cplusplus
#define CARDIVEX_EXTERN_C extern "C"
#else
#define CARDIVEX_EXTERN_C
#endif

#define CARDIVEX_API CARDIVEX_EXTERN_C __attribute__((visibility("default")))

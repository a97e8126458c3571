/* Cardivex: how the library's C entry points are declared.  Every function the shared library
 * exports is declared with CARDIVEX_API: C linkage from C++, default visibility, so that
 * libCardivex.so offers it under its plain name. */
#ifndef CARDIVEX_EXPORT_H
#define CARDIVEX_EXPORT_H

#ifdef __cplusplus
#define CARDIVEX_EXTERN_C extern "C"
#else
#define CARDIVEX_EXTERN_C
#endif

#if defined(__GNUC__) || defined(__clang__)
#define CARDIVEX_API CARDIVEX_EXTERN_C __attribute__((visibility("default")))
#else
#define CARDIVEX_API CARDIVEX_EXTERN_C
#endif

#endif /* CARDIVEX_EXPORT_H */

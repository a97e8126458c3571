// Multi-versioned hot loops.  A function marked CARDIVEX_VECTOR_CLONES is compiled once per
// instruction set (AVX2, SSSE3 and the baseline on x86-64 Linux) and the best one for the
// running processor is chosen when the library loads; its loops are written so that the
// compiler vectorises them.  Helpers it calls are marked CARDIVEX_FORCE_INLINE so that they are
// compiled into every version.  Elsewhere the marks do nothing.
//
// Building with CARDIVEX_NO_VECTOR_CLONES (CMake option CARDIVEX_VECTOR_CLONES=OFF) compiles
// the baseline version only: the load-time resolvers run before ThreadSanitizer has started and
// crash it, so sanitizer builds of that kind turn the clones off.  clang (14) emits no resolver
// for a cloned function that its own file does not call, so the clones are GCC's only; the
// hand-written AVX2 loops below are chosen at run time with either compiler.
#pragma once

#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(CARDIVEX_NO_VECTOR_CLONES)
#define CARDIVEX_VECTOR_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define CARDIVEX_VECTOR_CLONES
#endif

#if defined(__GNUC__) || defined(__clang__)
#define CARDIVEX_FORCE_INLINE inline __attribute__((always_inline))
#else
#define CARDIVEX_FORCE_INLINE inline
#endif

// Hand-written AVX2 loops: a function marked CARDIVEX_TARGET_AVX2 may use the AVX2 intrinsics
// of <immintrin.h> and is called only when CpuHasAvx2() holds; its results are the same bits as
// the portable loop it stands in for.  CARDIVEX_HAVE_AVX2_PATHS is 1 where such loops exist.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CARDIVEX_HAVE_AVX2_PATHS 1
#define CARDIVEX_TARGET_AVX2 __attribute__((target("avx2")))
namespace imagelib {
inline bool CpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
// AVX2 with fused multiply-add, for loops that also use FMA.
inline bool CpuHasAvx2Fma() {
    static const bool has = CpuHasAvx2() && __builtin_cpu_supports("fma");
    return has;
}
}  // namespace imagelib
#else
#define CARDIVEX_HAVE_AVX2_PATHS 0
#endif

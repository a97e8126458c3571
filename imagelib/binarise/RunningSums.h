// Window sums for the local binarisers, at a cost per pixel independent of the window size.
//
// A window's sum is built in two steps: per column, a running sum over the rows of the window
// (a row is added when it enters and subtracted when it leaves, as the window slides down), and
// per row, either the prefix sums of those column sums (the sum over columns [x0, x1] is
// prefix[x1 + 1] - prefix[x0]) or a total that slides along the row.  Memory grows with the
// image width only.
//
//   AddRow / SubtractRow   column sums += / -= value(pixel) for one image row
//   ReplaceRow             both at once: one row enters the band of rows, another leaves
//   PrefixSums             prefix sums of a row of column sums
//   Mirror                 a coordinate mirrored at the image edges with the edge repeated
//                          (-1 reads 0, n reads n - 1)
//   SlidingTotals          out[i] = start + the sum over k <= i of (enter[k] - leave[k]): a
//                          window sliding along a row, one column entering and one leaving
//                          (two windows at a time)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imagelib/VectorClones.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace runningsums {

// Coordinate i of an axis of n entries, mirrored with the edge repeated; valid for -n <= i < 2n.
inline int Mirror(int i, int n) { return i < 0 ? -i - 1 : (i >= n ? 2 * n - 1 - i : i); }

CARDIVEX_FORCE_INLINE uint32_t Identity(unsigned char v) { return v; }
CARDIVEX_FORCE_INLINE uint32_t Square(unsigned char v) { return uint32_t(v) * v; }

template <typename Sum, typename Value>
CARDIVEX_FORCE_INLINE void AddRow(Sum* columns, const unsigned char* row, int width, Value value) {
    for (int x = 0; x < width; ++x) columns[x] += value(row[x]);
}

template <typename Sum, typename Value>
CARDIVEX_FORCE_INLINE void SubtractRow(Sum* columns, const unsigned char* row, int width, Value value) {
    for (int x = 0; x < width; ++x) columns[x] -= value(row[x]);
}

template <typename Sum, typename Value>
CARDIVEX_FORCE_INLINE void ReplaceRow(Sum* columns, const unsigned char* entering, const unsigned char* leaving, int width, Value value) {
    for (int x = 0; x < width; ++x) columns[x] += value(entering[x]) - value(leaving[x]);
}

// prefix[0] = 0, prefix[x + 1] = columns[0] + ... + columns[x]; prefix holds width + 1 entries.
template <typename Sum, typename Prefix>
CARDIVEX_FORCE_INLINE void PrefixSums(const Sum* columns, int width, Prefix* prefix) {
    Prefix running = 0;
    prefix[0] = 0;
    for (int x = 0; x < width; ++x) {
        running += columns[x];
        prefix[x + 1] = running;
    }
}

// Two windows at once (a and b with their own columns), so that the two chains of additions
// overlap.  32-bit totals wrap; a window sum that fits 32 bits comes out exact.
CARDIVEX_FORCE_INLINE void SlidingTotals(const uint32_t* enterA, const uint32_t* leaveA, uint32_t startA, uint32_t* outA,
                          const uint32_t* enterB, const uint32_t* leaveB, uint32_t startB, uint32_t* outB, int n) {
    int i = 0;
#if defined(__SSE2__)
    // Prefix sums of four differences at a time (two shifted additions), plus the running carry.
    const auto step = [](const uint32_t* enter, const uint32_t* leave, __m128i carry, uint32_t* out) {
        __m128i d = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(enter)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(leave)));
        d = _mm_add_epi32(d, _mm_slli_si128(d, 4));
        d = _mm_add_epi32(d, _mm_slli_si128(d, 8));
        d = _mm_add_epi32(d, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), d);
        return _mm_shuffle_epi32(d, 0xFF);
    };
    __m128i carryA = _mm_set1_epi32(static_cast<int>(startA)), carryB = _mm_set1_epi32(static_cast<int>(startB));
    for (; i + 4 <= n; i += 4) {
        carryA = step(enterA + i, leaveA + i, carryA, outA + i);
        carryB = step(enterB + i, leaveB + i, carryB, outB + i);
    }
    startA = static_cast<uint32_t>(_mm_cvtsi128_si32(carryA));
    startB = static_cast<uint32_t>(_mm_cvtsi128_si32(carryB));
#endif
    for (; i < n; ++i) {
        outA[i] = startA += enterA[i] - leaveA[i];
        outB[i] = startB += enterB[i] - leaveB[i];
    }
}

}  // namespace runningsums

// SSE2 steps shared by the bilinear resamplers of three-byte colour pixels (the turn by an angle
// and the perspective warp): the three channels of a pixel travel together in the 32-bit lanes
// 0, 1, 2 (blue, green, red) of one register.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace geometry {

// Weights (first, second) for BlendAlongRow, each 0 .. 32767.
inline __m128i WeightPair(int first, int second) { return _mm_set1_epi32(first | (second << 16)); }

// For each channel c of the pixel at p and of its right neighbour at p + 3:
// p[c] * first + p[c + 3] * second.  Reads seven bytes from p.
inline __m128i BlendAlongRow(const unsigned char* p, __m128i weights) {
    int32_t left, right;
    std::memcpy(&left, p, sizeof left);
    std::memcpy(&right, p + 3, sizeof right);
    const __m128i pairs = _mm_unpacklo_epi8(_mm_cvtsi32_si128(left), _mm_cvtsi32_si128(right));
    return _mm_madd_epi16(_mm_unpacklo_epi8(pairs, _mm_setzero_si128()), weights);
}

// Writes lanes 0, 1, 2 (each 0 .. 255) as the three bytes of a pixel.
inline void StoreColour(__m128i channels, unsigned char* out) {
    const __m128i zero = _mm_setzero_si128();
    const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(channels, zero), zero));
    std::memcpy(out, &packed, 3);
}

}  // namespace geometry
#endif

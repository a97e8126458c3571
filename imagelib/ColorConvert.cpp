#include "imagelib/ColorConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imagelib/PixelRows.h"
#include "imagelib/VectorClones.h"

namespace {

using imagerows::ClearRowTail;
using imagerows::InitForOverwrite;

// The grey rules by filter code.  Each takes the blue, green and red bytes of one pixel.
CARDIVEX_FORCE_INLINE int Lum(int b, int g, int r) { return g * 59 / 100 + r * 30 / 100 + b * 11 / 100; }

inline int ExactLum(int b, int g, int r) {
    double v = 0.587 * g;
    v = std::fma(0.299, r, v);
    v = std::fma(0.114, b, v);
    return static_cast<int>(v);
}

// Codes 5 .. 9: a hue-like excess h decides between white, black and the luminance.
inline int ByExcess(int h, int b, int g, int r) {
    if (h > 160) return 255;
    if (h <= 0) return 0;
    return Lum(b, g, r);
}

// Red ink keeps its red channel; otherwise v = 77 B + 256 G - 51 R, 0 when negative, else
// min(v >> 8, 255).  Since 256 G is a multiple of 256, v >> 8 = G + ((77 B - 51 R) >> 8), and
// 77 B - 51 R fits 16 bits: written so, the loop vectorises on 16-bit lanes.
CARDIVEX_FORCE_INLINE int Code0(int b, int g, int r) {
    const int16_t mixed = static_cast<int16_t>(77 * b - 51 * r);
    int16_t v = static_cast<int16_t>(g + (mixed >> 8));
    v = v < 0 ? int16_t{0} : v > 255 ? int16_t{255} : v;
    const bool redInk = static_cast<int16_t>(r - b) > 20 && static_cast<int16_t>(r - g) > 20;
    return redInk ? r : v;
}

inline int Code12(int b, int g, int r) {
    const int v = 3 * b + 10 * g - 2 * r;
    if (v < -9) return 0;
    if (v > 2559) return 255;
    return v / 10;
}

inline int Code13(int b, int g, int r) {
    const int m = (b + g + r) / 3;
    const int sq = (b - m) * (b - m) + (g - m) * (g - m) + (r - m) * (r - m);
    const float s = std::sqrt(static_cast<float>(sq) / 3.0f);
    if (s <= 45.0f && r < 91 && g < 111 && b < 111) return ExactLum(b, g, r);
    return 255;
}

inline int Code14(int b, int g, int r) {
    if (b - g > 20 && b - r > 20) return r;  // blue ink
    const int v = 3 * b + 10 * g - 2 * r;
    if (v <= -10) return 0;
    if (v > 2549) return 255;
    return v / 10;
}

// Applies fn(b, g, r) to every pixel, writing whole destination rows (padding cleared).
template <typename Fn>
CARDIVEX_FORCE_INLINE void ConvertRows(const CRawImage& src, CRawImage& dst, Fn fn) {
    const int width = src.m_nWidth;
    const size_t rowBytes = static_cast<size_t>(dst.m_nRowBytes);
    for (int y = 0; y < src.m_nHeight; ++y) {
        const unsigned char* __restrict s = src.m_ppRows[y];
        unsigned char* __restrict d = dst.m_ppRows[y];
        for (int x = 0; x < width; ++x) {
            d[x] = static_cast<unsigned char>(fn(s[3 * x], s[3 * x + 1], s[3 * x + 2]));
        }
        ClearRowTail(d, static_cast<size_t>(width), rowBytes);
    }
}

#if CARDIVEX_HAVE_AVX2_PATHS
// Code 0 of 16 pixels (48 bytes at p) as 16-bit values, as Code0 computes them but not yet clamped
// to 0 .. 255.  Each 128-bit half takes 8 pixels from two overlapping 16-byte loads (bytes 0 .. 15
// hold pixels 0 .. 4, bytes 8 .. 23 pixels 5 .. 7): one shuffle pairs every pixel's blue and red
// bytes, whose multiply-add by (77, -51) is 77 B - 51 R in 16 bits; another widens green.
CARDIVEX_TARGET_AVX2 inline __m256i Code0SixteenAvx2(const unsigned char* p) {
    constexpr char Z = static_cast<char>(0x80);  // shuffle index that writes 0
    const __m256i pairsLow = _mm256_setr_epi8(0, 2, 3, 5, 6, 8, 9, 11, 12, 14, Z, Z, Z, Z, Z, Z,  //
                                              0, 2, 3, 5, 6, 8, 9, 11, 12, 14, Z, Z, Z, Z, Z, Z);
    const __m256i pairsHigh = _mm256_setr_epi8(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 7, 9, 10, 12, 13, 15,  //
                                               Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 7, 9, 10, 12, 13, 15);
    const __m256i greenLow = _mm256_setr_epi8(1, Z, 4, Z, 7, Z, 10, Z, 13, Z, Z, Z, Z, Z, Z, Z,  //
                                              1, Z, 4, Z, 7, Z, 10, Z, 13, Z, Z, Z, Z, Z, Z, Z);
    const __m256i greenHigh = _mm256_setr_epi8(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 8, Z, 11, Z, 14, Z,  //
                                               Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 8, Z, 11, Z, 14, Z);
    const __m256i weights = _mm256_set1_epi16(static_cast<short>((static_cast<unsigned>(-51) & 0xff) << 8 | 77));
    const __m256i lowByte = _mm256_set1_epi16(0xff);
    const __m256i inkMargin = _mm256_set1_epi16(20);
    const __m256i a = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 24), reinterpret_cast<const __m128i*>(p));
    const __m256i b = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 32), reinterpret_cast<const __m128i*>(p + 8));
    const __m256i pairs = _mm256_or_si256(_mm256_shuffle_epi8(a, pairsLow), _mm256_shuffle_epi8(b, pairsHigh));
    const __m256i green = _mm256_or_si256(_mm256_shuffle_epi8(a, greenLow), _mm256_shuffle_epi8(b, greenHigh));
    const __m256i blue = _mm256_and_si256(pairs, lowByte);
    const __m256i red = _mm256_srli_epi16(pairs, 8);
    const __m256i mixed = _mm256_maddubs_epi16(pairs, weights);  // 77 B - 51 R, never saturated
    const __m256i value = _mm256_add_epi16(green, _mm256_srai_epi16(mixed, 8));
    const __m256i redInk = _mm256_and_si256(_mm256_cmpgt_epi16(_mm256_sub_epi16(red, blue), inkMargin),
                                            _mm256_cmpgt_epi16(_mm256_sub_epi16(red, green), inkMargin));
    return _mm256_blendv_epi8(value, red, redInk);
}

// Code 0 for 32 pixels at a time, clamped to 0 .. 255 by the packing.  Answers the first column
// left for the portable loop.
CARDIVEX_TARGET_AVX2 int Code0RowAvx2(const unsigned char* s, unsigned char* d, int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const unsigned char* p = s + 3 * x;
        const __m256i packed = _mm256_packus_epi16(Code0SixteenAvx2(p), Code0SixteenAvx2(p + 48));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return x;
}

void ConvertCode0(const CRawImage& src, CRawImage& dst) {
    const int width = src.m_nWidth;
    const size_t rowBytes = static_cast<size_t>(dst.m_nRowBytes);
    for (int y = 0; y < src.m_nHeight; ++y) {
        const unsigned char* s = src.m_ppRows[y];
        unsigned char* d = dst.m_ppRows[y];
        for (int x = Code0RowAvx2(s, d, width); x < width; ++x) {
            d[x] = static_cast<unsigned char>(Code0(s[3 * x], s[3 * x + 1], s[3 * x + 2]));
        }
        ClearRowTail(d, static_cast<size_t>(width), rowBytes);
    }
}

// Code 16, (4899 R + 9617 G + 1868 B) >> 14, of 8 pixels (24 bytes at p) in 32-bit lanes: the
// low half holds pixels 0 .. 3 (bytes 0 .. 11), the high half pixels 4 .. 7 (bytes 12 .. 23,
// loaded from byte 8).  Blue and green pair up in 16-bit halves of a lane for one multiply-add,
// red takes another.
CARDIVEX_TARGET_AVX2 inline __m256i Code16EightAvx2(const unsigned char* p) {
    constexpr char Z = static_cast<char>(0x80);
    const __m256i blueGreen = _mm256_setr_epi8(0, Z, 1, Z, 3, Z, 4, Z, 6, Z, 7, Z, 9, Z, 10, Z,  //
                                               4, Z, 5, Z, 7, Z, 8, Z, 10, Z, 11, Z, 13, Z, 14, Z);
    const __m256i red = _mm256_setr_epi8(2, Z, Z, Z, 5, Z, Z, Z, 8, Z, Z, Z, 11, Z, Z, Z,  //
                                         6, Z, Z, Z, 9, Z, Z, Z, 12, Z, Z, Z, 15, Z, Z, Z);
    const __m256i a = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 8), reinterpret_cast<const __m128i*>(p));
    const __m256i sum = _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_shuffle_epi8(a, blueGreen), _mm256_set1_epi32(9617 << 16 | 1868)),
        _mm256_madd_epi16(_mm256_shuffle_epi8(a, red), _mm256_set1_epi32(4899)));
    return _mm256_srli_epi32(sum, 14);
}

// Code 16 for 32 pixels at a time.  Answers the first column left for the portable loop.
CARDIVEX_TARGET_AVX2 int Code16RowAvx2(const unsigned char* s, unsigned char* d, int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const unsigned char* p = s + 3 * x;
        const __m256i low = _mm256_packus_epi32(Code16EightAvx2(p), Code16EightAvx2(p + 24));
        const __m256i high = _mm256_packus_epi32(Code16EightAvx2(p + 48), Code16EightAvx2(p + 72));
        const __m256i bytes = _mm256_packus_epi16(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                            _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
    }
    return x;
}

inline int Code16(int b, int g, int r) { return (4899 * r + 9617 * g + 1868 * b) >> 14; }

void ConvertCode16(const CRawImage& src, CRawImage& dst) {
    const int width = src.m_nWidth;
    const size_t rowBytes = static_cast<size_t>(dst.m_nRowBytes);
    for (int y = 0; y < src.m_nHeight; ++y) {
        const unsigned char* s = src.m_ppRows[y];
        unsigned char* d = dst.m_ppRows[y];
        for (int x = Code16RowAvx2(s, d, width); x < width; ++x) {
            d[x] = static_cast<unsigned char>(Code16(s[3 * x], s[3 * x + 1], s[3 * x + 2]));
        }
        ClearRowTail(d, static_cast<size_t>(width), rowBytes);
    }
}
#endif

CARDIVEX_VECTOR_CLONES void ConvertByCode(const CRawImage& src, CRawImage& dst, int code) {
    switch (static_cast<unsigned>(code)) {
    case 0:
#if CARDIVEX_HAVE_AVX2_PATHS
        if (imagelib::CpuHasAvx2()) {
            ConvertCode0(src, dst);
            break;
        }
#endif
        ConvertRows(src, dst, Code0);
        break;
    case 1: ConvertRows(src, dst, [](int, int, int r) { return r; }); break;
    case 2: ConvertRows(src, dst, [](int, int g, int) { return g; }); break;
    case 3: ConvertRows(src, dst, [](int b, int, int) { return b; }); break;
    case 4: {
        // The largest of max(B, G) met so far in this run, carried across rows.
        int running = 0;
        ConvertRows(src, dst, [&running](int b, int g, int r) {
            const int lo = std::min(b, g), hi = std::max(b, g);
            running = std::max(running, hi);
            return r >= hi ? lo : running;
        });
        break;
    }
    case 5: ConvertRows(src, dst, [](int b, int g, int r) { return ByExcess(3 * r - g - b, b, g, r); }); break;
    case 6: ConvertRows(src, dst, [](int b, int g, int r) { return ByExcess(3 * g - r - b, b, g, r); }); break;
    case 7: ConvertRows(src, dst, [](int b, int g, int r) { return ByExcess(3 * b - g - r, b, g, r); }); break;
    case 8:
        ConvertRows(src, dst, [](int b, int g, int r) {
            const int h = 3 * b - g - r;
            if (h > 160) return 255;
            if (h <= 0) return 0;
            return r + b < 2 * g - 5 ? 245 : Lum(b, g, r);
        });
        break;
    case 9:
        ConvertRows(src, dst, [](int b, int g, int r) {
            return ByExcess(b < r ? 3 * r - b - g : 3 * b - r - g, b, g, r);
        });
        break;
    case 10:
        ConvertRows(src, dst, [](int b, int g, int r) {
            return (b == 255 && g == 255 && r == 255) ? 245 : ExactLum(b, g, r);
        });
        break;
    case 11: ConvertRows(src, dst, [](int b, int g, int r) { return std::min({b, g, r}); }); break;
    case 12: ConvertRows(src, dst, Code12); break;
    case 13: ConvertRows(src, dst, Code13); break;
    case 14: ConvertRows(src, dst, Code14); break;
    case 15: ConvertRows(src, dst, [](int b, int g, int r) { return (15 * r + 75 * g + 38 * b) >> 7; }); break;
    case 16:
#if CARDIVEX_HAVE_AVX2_PATHS
        if (imagelib::CpuHasAvx2()) {
            ConvertCode16(src, dst);
            break;
        }
#endif
        ConvertRows(src, dst, [](int b, int g, int r) { return (4899 * r + 9617 * g + 1868 * b) >> 14; });
        break;
    default: ConvertRows(src, dst, [](int b, int g, int r) { return (77 * r + 150 * g + 29 * b) >> 8; }); break;
    }
}

bool Usable(const CRawImage* image, int bitCount) {
    return image && !image->IsEmpty() && image->m_nBitCount == bitCount;
}

// Bytes written for one source byte of a 1-bit row: eight pixels of `channels` bytes each.
template <int channels>
struct BitExpansion {
    unsigned char bytes[256][8 * channels];
    BitExpansion() {
        for (int v = 0; v < 256; ++v) {
            for (int k = 0; k < 8; ++k) {
                const unsigned char grey = (v & (0x80 >> k)) ? 0 : 255;
                for (int c = 0; c < channels; ++c) bytes[v][k * channels + c] = grey;
            }
        }
    }
};

// 1-bit source to `channels` bytes per pixel: set bits black, clear bits white.
template <int channels>
void ExpandBits(const CRawImage& src, CRawImage& dst) {
    static const BitExpansion<channels> table;
    const int width = src.m_nWidth;
    const int fullBytes = width / 8;
    const size_t rowBytes = static_cast<size_t>(dst.m_nRowBytes);
    for (int y = 0; y < src.m_nHeight; ++y) {
        const unsigned char* s = src.m_ppRows[y];
        unsigned char* d = dst.m_ppRows[y];
        for (int j = 0; j < fullBytes; ++j) std::memcpy(d + 8 * channels * j, table.bytes[s[j]], 8 * channels);
        // The last partial byte: only width pixels, whatever its padding bits hold.
        for (int x = 8 * fullBytes; x < width; ++x) {
            std::memcpy(d + channels * x, table.bytes[s[fullBytes]] + channels * (x & 7), channels);
        }
        ClearRowTail(d, static_cast<size_t>(width) * channels, rowBytes);
    }
}

}  // namespace

int CTrueColorToGray::ProcessTo(CRawImage* dst) {
    if (!dst || dst == m_pSource || !Usable(m_pSource, 24)) return 0;
    if (!InitForOverwrite(dst, m_pSource->m_nWidth, m_pSource->m_nHeight, 8, m_pSource->m_nXDpi)) return 0;
    ConvertByCode(*m_pSource, *dst, m_nFilter);
    return 1;
}

int CBinToGray::ProcessTo(CRawImage* dst) {
    if (!dst || dst == m_pSource || !Usable(m_pSource, 1)) return 0;
    if (!InitForOverwrite(dst, m_pSource->m_nWidth, m_pSource->m_nHeight, 8, m_pSource->m_nXDpi)) return 0;
    ExpandBits<1>(*m_pSource, *dst);
    return 1;
}

int CBinToTrueColor::ProcessTo(CRawImage* dst) {
    if (!dst || dst == m_pSource || !Usable(m_pSource, 1)) return 0;
    if (!InitForOverwrite(dst, m_pSource->m_nWidth, m_pSource->m_nHeight, 24, m_pSource->m_nXDpi)) return 0;
    ExpandBits<3>(*m_pSource, *dst);
    return 1;
}

int CGrayToTrueColor::ProcessTo(CRawImage* dst) {
    if (!dst || dst == m_pSource || !Usable(m_pSource, 8)) return 0;
    if (!InitForOverwrite(dst, m_pSource->m_nWidth, m_pSource->m_nHeight, 24, m_pSource->m_nXDpi)) return 0;
    const int width = m_pSource->m_nWidth;
    const size_t rowBytes = static_cast<size_t>(dst->m_nRowBytes);
    for (int y = 0; y < m_pSource->m_nHeight; ++y) {
        const unsigned char* __restrict s = m_pSource->m_ppRows[y];
        unsigned char* __restrict d = dst->m_ppRows[y];
        for (int x = 0; x < width; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = s[x];
        ClearRowTail(d, static_cast<size_t>(width) * 3, rowBytes);
    }
    return 1;
}

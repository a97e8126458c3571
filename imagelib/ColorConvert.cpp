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

CARDIVEX_VECTOR_CLONES void ConvertByCode(const CRawImage& src, CRawImage& dst, int code) {
    switch (static_cast<unsigned>(code)) {
    case 0: ConvertRows(src, dst, Code0); break;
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
    case 16: ConvertRows(src, dst, [](int b, int g, int r) { return (4899 * r + 9617 * g + 1868 * b) >> 14; }); break;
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

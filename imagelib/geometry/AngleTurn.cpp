#include "imagelib/geometry/AngleTurn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imagelib/geometry/ColourBlend.h"

namespace geometry {
namespace {

constexpr int kShift = 32;                       // fractional bits of a position
constexpr int64_t kOne = int64_t(1) << kShift;   // one pixel
constexpr int kWeightBits = 11;                  // fractional bits of a bilinear weight
constexpr int kWeightOne = 1 << kWeightBits;
// The blends along the rows are narrowed by 4 bits before the blend between the rows, so that
// both steps work on 16-bit values; a blend then carries 2^18 units a level.
constexpr int kRowShift = 4;
constexpr int kBlendShift = 2 * kWeightBits - kRowShift;
// A 1-bit blend is not narrowed (2^22 units for one black pixel of weight 1); it is black above
// 0.3, 1258291.2 units.
constexpr int64_t kBlackAbove = (int64_t(3) << (2 * kWeightBits)) / 10;

// The bilinear blend of one channel for fractions fx, fy in weight units: the shared arithmetic of
// every path.  Int is int for fractions 0 .. 2047 and 8-bit samples (the blend stays below 2^27),
// int64_t for the negative fractions of the rim.
template <typename Int, int kNarrow = kRowShift>
inline Int BlendChannel(Int p00, Int p10, Int p01, Int p11, Int fx, Int fy) {
    const Int top = (p00 * (kWeightOne - fx) + p10 * fx) >> kNarrow;
    const Int bottom = (p01 * (kWeightOne - fx) + p11 * fx) >> kNarrow;
    return top * (kWeightOne - fy) + bottom * fy;
}

inline int64_t ToFixed(double value) { return std::llround(value * static_cast<double>(kOne)); }

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Narrows [first, last) to the columns j where lo <= p + j * d < hi.
void Narrow(int64_t p, int64_t d, int64_t lo, int64_t hi, int64_t& first, int64_t& last) {
    int64_t a, b;
    if (d == 0) {
        const bool all = p >= lo && p < hi;
        a = 0;
        b = all ? last : 0;
    } else if (d > 0) {
        a = -FloorDiv(p - lo, d);  // ceil((lo - p) / d)
        b = -FloorDiv(p - hi, d);  // ceil((hi - p) / d)
    } else {
        a = FloorDiv(p - hi, -d) + 1;
        b = FloorDiv(p - lo, -d) + 1;
    }
    first = std::max(first, a);
    last = std::min(last, b);
    if (first > last) first = last;
}

inline bool BitAt(const unsigned char* row, int64_t x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

inline void PutBit(unsigned char* row, int64_t x, bool black) {
    const auto mask = static_cast<unsigned char>(0x80 >> (x & 7));
    if (black) {
        row[x >> 3] |= mask;
    } else {
        row[x >> 3] &= static_cast<unsigned char>(~mask);
    }
}

// One pixel by the general rule: any position, negative fractions, edge neighbours, clamping.
template <int kBits>
void SampleRim(const CRawImage& source, unsigned char* out, int64_t j, int64_t X, int64_t Y, bool bilinear) {
    if (X <= -kOne || Y <= -kOne) return;
    const int64_t x = X > 0 ? X >> kShift : 0;  // truncation toward zero
    const int64_t y = Y > 0 ? Y >> kShift : 0;
    if (x >= source.m_nWidth || y >= source.m_nHeight) return;
    const unsigned char* row0 = source.m_ppRows[y];
    if (!bilinear) {
        if constexpr (kBits == 1) {
            PutBit(out, j, BitAt(row0, x));
        } else {
            constexpr int n = kBits / 8;
            for (int c = 0; c < n; ++c) out[j * n + c] = row0[x * n + c];
        }
        return;
    }
    const int64_t x1 = x + 1 < source.m_nWidth ? x + 1 : x;
    const unsigned char* row1 = source.m_ppRows[y + 1 < source.m_nHeight ? y + 1 : y];
    // Fractions in weight units; between -1 and 0 they are negative (arithmetic shift).
    const int64_t fx = (X - (x << kShift)) >> (kShift - kWeightBits);
    const int64_t fy = (Y - (y << kShift)) >> (kShift - kWeightBits);
    if constexpr (kBits == 1) {
        const int64_t v =
            BlendChannel<int64_t, 0>(BitAt(row0, x), BitAt(row0, x1), BitAt(row1, x), BitAt(row1, x1), fx, fy);
        PutBit(out, j, v > kBlackAbove);
    } else {
        constexpr int n = kBits / 8;
        for (int c = 0; c < n; ++c) {
            const int64_t v = BlendChannel<int64_t>(row0[x * n + c], row0[x1 * n + c], row1[x * n + c],
                                                    row1[x1 * n + c], fx, fy);
            out[j * n + c] = static_cast<unsigned char>(std::clamp<int64_t>(v, 0, int64_t(255) << kBlendShift) >> kBlendShift);
        }
    }
}

// A run of pixels whose positions all lie inside: 0 <= X < W, 0 <= Y < H.
template <int kBytes>
void NearestRun(unsigned char* const* rows, unsigned char* out, int64_t X, int64_t Y, int64_t dX, int64_t dY,
                int64_t count) {
    for (; count > 0; --count, X += dX, Y += dY, out += kBytes) {
        const unsigned char* p = rows[Y >> kShift] + (X >> kShift) * kBytes;
        out[0] = p[0];
        if constexpr (kBytes == 3) {
            out[1] = p[1];
            out[2] = p[2];
        }
    }
}

#if defined(__SSE2__)
// BlendChannel for the three channels of a colour pixel at once, both steps by 16-bit
// multiply-adds.  Reads seven bytes at p0 and at p1.
inline void BlendColour(const unsigned char* p0, const unsigned char* p1, int fx, int fy, unsigned char* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wx = WeightPair(kWeightOne - fx, fx);
    const __m128i top = _mm_packs_epi32(_mm_srli_epi32(BlendAlongRow(p0, wx), kRowShift), zero);
    const __m128i bottom = _mm_packs_epi32(_mm_srli_epi32(BlendAlongRow(p1, wx), kRowShift), zero);
    // (top, bottom) pairs per channel, times (1 - fy, fy).
    const __m128i v = _mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), WeightPair(kWeightOne - fy, fy));
    StoreColour(_mm_srli_epi32(v, kBlendShift), out);
}
#endif

// A run of pixels whose four neighbours all lie inside: 0 <= X < W - 1, 0 <= Y < H - 1, so that
// the fractions are 0 .. 2047 and the blends stay within 0 .. 255 levels.
template <int kBytes>
void BilinearRun(const CRawImage& source, unsigned char* out, int64_t X, int64_t Y, int64_t dX, int64_t dY,
                 int64_t count) {
    constexpr int kDown = kShift - kWeightBits;
    unsigned char* const* rows = source.m_ppRows;
#if defined(__SSE2__)
    // The colour blend reads one byte past the right neighbours: not past the pixel block.
    const unsigned char* wideEnd = source.m_pBits + int64_t(source.m_nRowBytes) * source.m_nHeight - 7;
#endif
    for (; count > 0; --count, X += dX, Y += dY, out += kBytes) {
        const int64_t x = X >> kShift;
        const int fx = static_cast<int>(static_cast<uint32_t>(X) >> kDown);
        const int fy = static_cast<int>(static_cast<uint32_t>(Y) >> kDown);
        const unsigned char* p0 = rows[Y >> kShift] + x * kBytes;
        const unsigned char* p1 = rows[(Y >> kShift) + 1] + x * kBytes;
#if defined(__SSE2__)
        if (kBytes == 3 && p1 <= wideEnd) {
            BlendColour(p0, p1, fx, fy, out);
            continue;
        }
#endif
        for (int c = 0; c < kBytes; ++c) {
            out[c] = static_cast<unsigned char>(
                BlendChannel<int>(p0[c], p0[c + kBytes], p1[c], p1[c + kBytes], fx, fy) >> kBlendShift);
        }
    }
}

template <int kBits>
void TurnRows(const CRawImage& source, CRawImage& dst, double angle, bool bilinear) {
    const int width = source.m_nWidth, height = source.m_nHeight;
    const int outWidth = dst.m_nWidth, outHeight = dst.m_nHeight;
    const double c = std::cos(angle), s = std::sin(angle);
    const double halfOutX = (outWidth - 1) / 2.0, halfOutY = (outHeight - 1) / 2.0;
    const double originX = (width - 1) / 2 + 0.5, originY = (height - 1) / 2 + 0.5;
    const int64_t dX = ToFixed(c), dY = ToFixed(-s);
    // Pixels inside the source: -1 < X < W.  Pixels on the fast path: every neighbour inside.
    const int64_t fastX = int64_t(bilinear ? width - 1 : width) << kShift;
    const int64_t fastY = int64_t(bilinear ? height - 1 : height) << kShift;
    for (int i = 0; i < outHeight; ++i) {
        const int64_t X = ToFixed(c * -halfOutX + s * (i - halfOutY) + originX);
        const int64_t Y = ToFixed(-s * -halfOutX + c * (i - halfOutY) + originY);
        unsigned char* out = dst.m_ppRows[i];

        int64_t first = 0, last = outWidth;
        Narrow(X, dX, -kOne + 1, int64_t(width) << kShift, first, last);
        Narrow(Y, dY, -kOne + 1, int64_t(height) << kShift, first, last);
        int64_t fastFirst = first, fastLast = last;
        if (kBits == 1) {
            fastLast = fastFirst;
        } else {
            Narrow(X, dX, 0, fastX, fastFirst, fastLast);
            Narrow(Y, dY, 0, fastY, fastFirst, fastLast);
        }
        if (fastFirst >= fastLast) fastFirst = fastLast = last;

        for (int64_t j = first; j < fastFirst; ++j) SampleRim<kBits>(source, out, j, X + j * dX, Y + j * dY, bilinear);
        if constexpr (kBits != 1) {
            constexpr int n = kBits / 8;
            const int64_t count = fastLast - fastFirst;
            if (count > 0) {
                const int64_t x0 = X + fastFirst * dX, y0 = Y + fastFirst * dY;
                if (bilinear) {
                    BilinearRun<n>(source, out + fastFirst * n, x0, y0, dX, dY, count);
                } else {
                    NearestRun<n>(source.m_ppRows, out + fastFirst * n, x0, y0, dX, dY, count);
                }
            }
        }
        for (int64_t j = fastLast; j < last; ++j) SampleRim<kBits>(source, out, j, X + j * dX, Y + j * dY, bilinear);
    }
}

}  // namespace

void TurnByAngle(const CRawImage& source, CRawImage& dst, double angle, bool bilinear) {
    switch (source.m_nBitCount) {
    case 1: TurnRows<1>(source, dst, angle, bilinear); break;
    case 8: TurnRows<8>(source, dst, angle, bilinear); break;
    case 24: TurnRows<24>(source, dst, angle, bilinear); break;
    default: break;
    }
}

}  // namespace geometry

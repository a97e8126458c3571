#include "imagelib/geometry/AngleTurn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imagelib/geometry/ColourBlend.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace geometry {
namespace {

// Every position X = T + 0.5 (T a double) is a multiple of 2^-54: a double of magnitude 0.25 or
// more is one, and a smaller X is the exact sum of a T of magnitude 0.25 or more and 0.5.  So
// are the fractions X - trunc(X), and a blend is exact in integers scaled by 2^108.
constexpr int kFractionBits = 54;
constexpr int64_t kFractionOne = int64_t(1) << kFractionBits;
constexpr int kExactShift = 2 * kFractionBits;

inline int64_t ExactFraction(double f) { return static_cast<int64_t>(std::ldexp(f, kFractionBits)); }

// The bilinear blend of one channel, exactly, times 2^108, for fractions fx = Fx 2^-54 and
// fy = Fy 2^-54 in (-1, 1).  A row blend stays below 2^63, the whole below 2^119.
inline __int128 ExactBlend(int p00, int p10, int p01, int p11, int64_t Fx, int64_t Fy) {
    const int64_t top = (kFractionOne - Fx) * p00 + Fx * p10;
    const int64_t bottom = (kFractionOne - Fx) * p01 + Fx * p11;
    return static_cast<__int128>(top) * (kFractionOne - Fy) + static_cast<__int128>(bottom) * Fy;
}

// The level of an exact blend: truncated, clamped to 0 .. 255.
inline unsigned char ExactLevel(__int128 v) {
    if (v <= 0) return 0;
    if (v >= static_cast<__int128>(255) << kExactShift) return 255;
    return static_cast<unsigned char>(static_cast<int64_t>(v >> kExactShift));
}

// The fast blend works in single precision; it lies within 2^-12 of the exact value (the
// fractions' rounding to float and five rounded operations on values below 512).  Its truncation
// is certain when it lies further than kNearLevel from every integer.  A neighbourhood of four
// equal samples blends to that sample exactly in both.
constexpr float kNearLevel = 1.0f / 1024;

inline bool BitAt(const unsigned char* row, int64_t x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

inline void PutBit(unsigned char* row, int64_t x, bool black) {
    const auto mask = static_cast<unsigned char>(0x80 >> (x & 7));
    if (black) {
        row[x >> 3] |= mask;
    } else {
        row[x >> 3] &= static_cast<unsigned char>(~mask);
    }
}

// The neighbours of (x, y) and the exact fractions of (X, Y) for the general rule.
struct Neighbours {
    int x, y, x1, y1;
    int64_t fx, fy;
};

inline Neighbours Around(const CRawImage& source, double X, double Y) {
    Neighbours n;
    n.x = static_cast<int>(X);  // toward zero
    n.y = static_cast<int>(Y);
    n.x1 = n.x + 1 < source.m_nWidth ? n.x + 1 : n.x;
    n.y1 = n.y + 1 < source.m_nHeight ? n.y + 1 : n.y;
    n.fx = ExactFraction(X - n.x);
    n.fy = ExactFraction(Y - n.y);
    return n;
}

// One pixel by the general rule, exactly: any position, negative fractions, edge neighbours,
// clamping.
template <int kBits>
void SampleExact(const CRawImage& source, unsigned char* out, int j, double X, double Y, bool bilinear) {
    if (X <= -1 || Y <= -1 || X >= source.m_nWidth || Y >= source.m_nHeight) return;
    const Neighbours n = Around(source, X, Y);
    const unsigned char* row0 = source.m_ppRows[n.y];
    if (!bilinear) {
        if constexpr (kBits == 1) {
            PutBit(out, j, BitAt(row0, n.x));
        } else {
            constexpr int bytes = kBits / 8;
            for (int c = 0; c < bytes; ++c) out[j * bytes + c] = row0[n.x * bytes + c];
        }
        return;
    }
    const unsigned char* row1 = source.m_ppRows[n.y1];
    if constexpr (kBits == 1) {
        // Black above the double 0.3, itself a multiple of 2^-54.
        static const __int128 blackAbove = static_cast<__int128>(ExactFraction(0.3)) << kFractionBits;
        const __int128 v = ExactBlend(BitAt(row0, n.x), BitAt(row0, n.x1), BitAt(row1, n.x), BitAt(row1, n.x1), n.fx, n.fy);
        PutBit(out, j, v > blackAbove);
    } else {
        constexpr int bytes = kBits / 8;
        for (int c = 0; c < bytes; ++c) {
            out[j * bytes + c] = ExactLevel(ExactBlend(row0[n.x * bytes + c], row0[n.x1 * bytes + c],
                                                       row1[n.x * bytes + c], row1[n.x1 * bytes + c], n.fx, n.fy));
        }
    }
}

// The fast blend of one grey pixel whose neighbours all lie inside; false when its truncation is
// not certain.
inline bool BlendGrey(const unsigned char* p0, const unsigned char* p1, float fx, float fy, unsigned char* out) {
    const float p00 = p0[0], p10 = p0[1], p01 = p1[0], p11 = p1[1];
    const float top = p00 + fx * (p10 - p00);
    const float bottom = p01 + fx * (p11 - p01);
    const float v = top + fy * (bottom - top);
    const int level = static_cast<int>(v);
    const float rest = v - static_cast<float>(level);
    if (rest >= kNearLevel && rest <= 1 - kNearLevel) {
        *out = static_cast<unsigned char>(level);
        return true;
    }
    if (p0[0] == p0[1] && p0[0] == p1[0] && p0[0] == p1[1]) {
        *out = p0[0];
        return true;
    }
    return false;
}

#if defined(__SSE2__)
// The three channels of the colour pixel at p (and the next byte) as floats.  Reads four bytes.
inline __m128 LoadChannels(const unsigned char* p) {
    int32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero));
}

// BlendGrey for the three channels of a colour pixel at once.  Reads seven bytes at p0 and at p1.
inline bool BlendColour(const unsigned char* p0, const unsigned char* p1, float fx, float fy, unsigned char* out) {
    const __m128 p00 = LoadChannels(p0), p10 = LoadChannels(p0 + 3);
    const __m128 p01 = LoadChannels(p1), p11 = LoadChannels(p1 + 3);
    const __m128 wx = _mm_set1_ps(fx), wy = _mm_set1_ps(fy);
    const __m128 d0 = _mm_sub_ps(p10, p00), d1 = _mm_sub_ps(p11, p01);
    const __m128 top = _mm_add_ps(p00, _mm_mul_ps(wx, d0));
    const __m128 bottom = _mm_add_ps(p01, _mm_mul_ps(wx, d1));
    const __m128 v = _mm_add_ps(top, _mm_mul_ps(wy, _mm_sub_ps(bottom, top)));
    const __m128i level = _mm_cvttps_epi32(v);
    const __m128 rest = _mm_sub_ps(v, _mm_cvtepi32_ps(level));
    const __m128 zero = _mm_setzero_ps();
    const __m128 certain = _mm_or_ps(
        _mm_and_ps(_mm_cmpge_ps(rest, _mm_set1_ps(kNearLevel)), _mm_cmple_ps(rest, _mm_set1_ps(1 - kNearLevel))),
        _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(d0, zero), _mm_cmpeq_ps(d1, zero)), _mm_cmpeq_ps(p00, p01)));
    if ((_mm_movemask_ps(certain) & 7) != 7) return false;
    StoreColour(level, out);
    return true;
}
#endif

// The source positions of one output row: X = c (j - hw) + s (i - hh) + floor((W - 1) / 2) + 0.5
// evaluated left to right in double precision, with the column terms made once per turn.
class RowPositions {
public:
    RowPositions(const CRawImage& source, int outWidth, int outHeight, double angle)
        : m_c(std::cos(angle)),
          m_s(std::sin(angle)),
          m_halfOutY((outHeight - 1) / 2.0),
          m_originX((source.m_nWidth - 1) / 2),
          m_originY((source.m_nHeight - 1) / 2),
          m_columns(2 * static_cast<size_t>(outWidth)) {
        const double halfOutX = (outWidth - 1) / 2.0;
        for (int j = 0; j < outWidth; ++j) {
            m_columns[2 * j] = m_c * (j - halfOutX);
            m_columns[2 * j + 1] = -m_s * (j - halfOutX);
        }
    }

    double Cos() const { return m_c; }
    double Sin() const { return m_s; }
    void SetRow(int i) {
        m_rowX = m_s * (i - m_halfOutY);
        m_rowY = m_c * (i - m_halfOutY);
    }
    double X(int j) const { return m_columns[2 * j] + m_rowX + m_originX + 0.5; }
    double Y(int j) const { return m_columns[2 * j + 1] + m_rowY + m_originY + 0.5; }

private:
    double m_c, m_s, m_halfOutY, m_originX, m_originY;
    double m_rowX = 0, m_rowY = 0;
    std::vector<double> m_columns;
};

// The fast paths step the positions along runs of kRun pixels in 32.32 fixed point, each run
// starting from the exact position of its first pixel; a stepped position stays within
// kRun + 1 units of 2^-33, plus the rounding of the exact positions, of the exact one.  A pixel
// whose stepped position lies within that margin of a pixel boundary, or of the edge of the
// fast region, goes through the exact rule, so that the truncations are those of the exact
// positions.
constexpr int kShift = 32;
constexpr int kRun = 256;

inline int64_t ToFixed(double value) { return std::llround(std::ldexp(value, kShift)); }

class FixedSteps {
public:
    FixedSteps(const RowPositions& at, int width, int height, int outWidth, int outHeight, bool bilinear)
        : m_dX(ToFixed(at.Cos())), m_dY(ToFixed(-at.Sin())) {
        // The exact positions are four rounded sums of terms below the largest side sum.
        const double largest = 2.0 * (double(outWidth) + outHeight + width + height);
        const double margin = (kRun + 2) * std::ldexp(1.0, -kShift - 1) + 8 * largest * std::ldexp(1.0, -52);
        m_margin = static_cast<int64_t>(std::ceil(std::ldexp(margin, kShift))) + 1;
        const int64_t one = int64_t(1) << kShift;
        // The fast region: 0 <= X < W - 1 (W for nearest sampling), likewise Y.
        m_spanX = (int64_t(bilinear ? width - 1 : width) << kShift) - 2 * m_margin;
        m_spanY = (int64_t(bilinear ? height - 1 : height) << kShift) - 2 * m_margin;
        m_fractionSpan = uint32_t(one - 2 * m_margin);
    }

    // True when the stepped position (X, Y) lies inside the fast region with both truncations
    // certain.
    bool Certain(int64_t X, int64_t Y) const {
        return uint64_t(X - m_margin) < uint64_t(m_spanX) && uint64_t(Y - m_margin) < uint64_t(m_spanY) &&
               uint32_t(uint32_t(X) - uint32_t(m_margin)) < m_fractionSpan &&
               uint32_t(uint32_t(Y) - uint32_t(m_margin)) < m_fractionSpan;
    }

    int64_t Margin() const { return m_margin; }
    int64_t SpanX() const { return m_spanX; }
    int64_t SpanY() const { return m_spanY; }
    uint32_t FractionSpan() const { return m_fractionSpan; }

    int64_t m_dX, m_dY;

private:
    int64_t m_margin, m_spanX, m_spanY;
    uint32_t m_fractionSpan;
};

inline float FixedFraction(int64_t X) { return static_cast<float>(static_cast<uint32_t>(X)) * (1.0f / 4294967296.0f); }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CARDIVEX_TURN_AVX2 1
// Eight colour pixels at once with AVX2 and FMA, for sources whose rows lie at one stride
// from the first and whose pixel block offsets fit 32 bits.  The lanes hold pixels; the
// positions step in 64-bit lanes as in the one-pixel path.
struct WideSource {
    const unsigned char* base;
    int32_t stride;
    int32_t safeEnd;  // offsets below it leave seven bytes to read at the lower right neighbour
    int64_t stepX[8], stepY[8];  // k steps along the row, k = 0 .. 7
};

__attribute__((target("avx2,fma"))) inline __m256i PackHigh(__m256i a, __m256i b) {
    const __m256i v = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD));
    return _mm256_permute4x64_epi64(v, 0xD8);
}
__attribute__((target("avx2,fma"))) inline __m256i PackLow(__m256i a, __m256i b) {
    const __m256i v = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88));
    return _mm256_permute4x64_epi64(v, 0xD8);
}

// Lanes whose 64-bit position p lies in [margin, margin + span).
__attribute__((target("avx2,fma"))) inline __m256i Within(__m256i p, __m256i margin, __m256i span) {
    const __m256i q = _mm256_sub_epi64(p, margin);
    return _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), q), _mm256_cmpgt_epi64(span, q));
}
// Lanes whose 32-bit fraction f minus margin lies below limit (unsigned; limit given flipped).
__attribute__((target("avx2,fma"))) inline __m256i FractionSafe(__m256i f, __m256i margin, __m256i flippedLimit) {
    return _mm256_cmpgt_epi32(flippedLimit, _mm256_xor_si256(_mm256_sub_epi32(f, margin), _mm256_set1_epi32(INT32_MIN)));
}
// The channel at bit shift of each lane's pixel, as floats.
__attribute__((target("avx2,fma"))) inline __m256 Channel(__m256i g, __m128i shift, __m256i byteMask) {
    return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srl_epi32(g, shift), byteMask));
}

// Blends the eight pixels from the stepped positions X, X + dX, ..., writing the certain ones
// to out (24 bytes, or the certain pixels one by one when any is uncertain); returns the mask
// of the uncertain pixels, which the caller samples by the exact rule.
__attribute__((target("avx2,fma"), always_inline)) inline unsigned ColourGroupAvx2(const WideSource& src,
                                                                                 const FixedSteps& steps, int64_t X,
                                                                                 int64_t Y, unsigned char* out) {
    const __m256i xa = _mm256_add_epi64(_mm256_set1_epi64x(X), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src.stepX)));
    const __m256i xb = _mm256_add_epi64(_mm256_set1_epi64x(X), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src.stepX + 4)));
    const __m256i ya = _mm256_add_epi64(_mm256_set1_epi64x(Y), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src.stepY)));
    const __m256i yb = _mm256_add_epi64(_mm256_set1_epi64x(Y), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src.stepY + 4)));
    // Inside the fast region with certain truncations (FixedSteps::Certain, lane by lane).
    const __m256i margin = _mm256_set1_epi64x(steps.Margin());
    const __m256i spanX = _mm256_set1_epi64x(steps.SpanX()), spanY = _mm256_set1_epi64x(steps.SpanY());
    const __m256i insideX = PackLow(Within(xa, margin, spanX), Within(xb, margin, spanX));
    const __m256i insideY = PackLow(Within(ya, margin, spanY), Within(yb, margin, spanY));
    const __m256i fracX = PackLow(xa, xb), fracY = PackLow(ya, yb);
    const __m256i fracLimit = _mm256_set1_epi32(int32_t(steps.FractionSpan() ^ 0x80000000u));
    const __m256i m32 = _mm256_set1_epi32(int32_t(steps.Margin()));
    __m256i certain = _mm256_and_si256(_mm256_and_si256(insideX, insideY),
                                       _mm256_and_si256(FractionSafe(fracX, m32, fracLimit), FractionSafe(fracY, m32, fracLimit)));
    const __m256i x = PackHigh(xa, xb), y = PackHigh(ya, yb);
    __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(y, _mm256_set1_epi32(src.stride)),
                                      _mm256_add_epi32(x, _mm256_add_epi32(x, x)));
    certain = _mm256_and_si256(certain, _mm256_cmpgt_epi32(_mm256_set1_epi32(src.safeEnd), offset));
    offset = _mm256_and_si256(offset, certain);  // the uncertain lanes read the first pixel
    const int* base = reinterpret_cast<const int*>(src.base);
    const __m256i g00 = _mm256_i32gather_epi32(base, offset, 1);
    const __m256i g10 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(src.base + 3), offset, 1);
    const __m256i g01 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(src.base + src.stride), offset, 1);
    const __m256i g11 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(src.base + src.stride + 3), offset, 1);
    const __m256 scale = _mm256_set1_ps(1.0f / 16777216.0f);
    const __m256 fx = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fracX, 8)), scale);
    const __m256 fy = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fracY, 8)), scale);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256 nearLow = _mm256_set1_ps(kNearLevel), nearHigh = _mm256_set1_ps(1 - kNearLevel);
    __m256i levels = _mm256_setzero_si256();
    __m256i sure = _mm256_set1_epi32(-1);
    for (int c = 0; c < 3; ++c) {
        const __m128i shift = _mm_cvtsi32_si128(8 * c);
        const __m256 p00 = Channel(g00, shift, byteMask), p10 = Channel(g10, shift, byteMask);
        const __m256 p01 = Channel(g01, shift, byteMask), p11 = Channel(g11, shift, byteMask);
        const __m256 top = _mm256_fmadd_ps(fx, _mm256_sub_ps(p10, p00), p00);
        const __m256 bottom = _mm256_fmadd_ps(fx, _mm256_sub_ps(p11, p01), p01);
        const __m256 v = _mm256_fmadd_ps(fy, _mm256_sub_ps(bottom, top), top);
        const __m256i level = _mm256_cvttps_epi32(v);
        const __m256 rest = _mm256_sub_ps(v, _mm256_cvtepi32_ps(level));
        const __m256 ok = _mm256_and_ps(_mm256_cmp_ps(rest, nearLow, _CMP_GE_OQ), _mm256_cmp_ps(rest, nearHigh, _CMP_LE_OQ));
        sure = _mm256_and_si256(sure, _mm256_castps_si256(ok));
        levels = _mm256_or_si256(levels, _mm256_sll_epi32(level, shift));
    }
    // Four equal pixels blend to themselves exactly (and so does the single-precision blend).
    const __m256i low24 = _mm256_set1_epi32(0xFFFFFF);
    const __m256i differ = _mm256_and_si256(
        _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(g00, g10), _mm256_xor_si256(g00, g01)), _mm256_xor_si256(g00, g11)),
        low24);
    sure = _mm256_or_si256(sure, _mm256_cmpeq_epi32(differ, _mm256_setzero_si256()));
    certain = _mm256_and_si256(certain, sure);
    const unsigned uncertain = ~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(certain))) & 0xFFu;
    if (uncertain == 0) {
        // Three bytes of each lane, 24 bytes in a row.
        const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                                                 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m256i packed =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(levels, squeeze), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(packed, 1));
        return 0;
    }
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), levels);
    for (int k = 0; k < 8; ++k) {
        if (uncertain & (1u << k)) continue;
        out[3 * k] = static_cast<unsigned char>(lanes[k]);
        out[3 * k + 1] = static_cast<unsigned char>(lanes[k] >> 8);
        out[3 * k + 2] = static_cast<unsigned char>(lanes[k] >> 16);
    }
    return uncertain;
}

// ColourGroupAvx2 for groups g = 0 .. count - 1 starting at X + 8 g dX; the uncertain masks go
// to uncertain[g].
__attribute__((target("avx2,fma"))) void ColourRunAvx2(const WideSource& src, const FixedSteps& steps, int64_t X,
                                                      int64_t Y, int count, unsigned char* out,
                                                      unsigned char* uncertain) {
    for (int g = 0; g < count; ++g, X += 8 * steps.m_dX, Y += 8 * steps.m_dY)
        uncertain[g] = static_cast<unsigned char>(ColourGroupAvx2(src, steps, X, Y, out + 24 * g));
}

// The wide form of a source, or nothing when its rows are not evenly spaced from the first or
// its pixel block is too large for 32-bit offsets.
inline bool MakeWideSource(const CRawImage& source, const FixedSteps& steps, WideSource& wide) {
    if (source.m_nBitCount != 24 || source.m_nHeight < 2 || !source.m_ppRows) return false;
    const unsigned char* base = source.m_ppRows[0];
    const int64_t stride = source.m_ppRows[1] - base;
    const int64_t total = stride * source.m_nHeight;
    if (stride < 3 * int64_t(source.m_nWidth) || total > INT32_MAX / 2) return false;
    for (int y = 0; y < source.m_nHeight; ++y)
        if (source.m_ppRows[y] != base + y * stride) return false;
    wide.base = base;
    wide.stride = static_cast<int32_t>(stride);
    wide.safeEnd = static_cast<int32_t>(total - stride - 7);
    for (int k = 0; k < 8; ++k) {
        wide.stepX[k] = k * steps.m_dX;
        wide.stepY[k] = k * steps.m_dY;
    }
    return true;
}

inline bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif

template <int kBits>
void TurnRows(const CRawImage& source, CRawImage& dst, double angle, bool bilinear) {
    constexpr int bytes = kBits / 8;
    const int outWidth = dst.m_nWidth;
    RowPositions at(source, outWidth, dst.m_nHeight, angle);
    const FixedSteps steps(at, source.m_nWidth, source.m_nHeight, outWidth, dst.m_nHeight, bilinear);
    unsigned char* const* rows = source.m_ppRows;
#if defined(__SSE2__)
    // The colour blend reads one byte past the right neighbours: not past the pixel block.
    const unsigned char* wideEnd = source.m_pBits + int64_t(source.m_nRowBytes) * source.m_nHeight - 7;
#endif
#if defined(CARDIVEX_TURN_AVX2)
    WideSource wide{};
    const bool wideColour = bytes == 3 && bilinear && HasAvx2() && MakeWideSource(source, steps, wide);
#endif
    for (int i = 0; i < dst.m_nHeight; ++i) {
        at.SetRow(i);
        unsigned char* out = dst.m_ppRows[i];
        if constexpr (kBits == 1) {
            for (int j = 0; j < outWidth; ++j) SampleExact<1>(source, out, j, at.X(j), at.Y(j), bilinear);
            continue;
        }
        for (int j0 = 0; j0 < outWidth; j0 += kRun) {
            const int j1 = std::min(j0 + kRun, outWidth);
            int64_t X = ToFixed(at.X(j0)), Y = ToFixed(at.Y(j0));
            int j = j0;
#if defined(CARDIVEX_TURN_AVX2)
            if (wideColour) {
                unsigned char uncertain[kRun / 8];
                const int groups = (j1 - j0) / 8;
                ColourRunAvx2(wide, steps, X, Y, groups, out + j0 * bytes, uncertain);
                for (int g = 0; g < groups; ++g) {
                    for (unsigned m = uncertain[g]; m; m &= m - 1) {
                        const int k = j0 + 8 * g + __builtin_ctz(m);
                        SampleExact<kBits>(source, out, k, at.X(k), at.Y(k), true);
                    }
                }
                j += 8 * groups;
                X += 8 * groups * steps.m_dX;
                Y += 8 * groups * steps.m_dY;
            }
#endif
            for (; j < j1; ++j, X += steps.m_dX, Y += steps.m_dY) {
                if (steps.Certain(X, Y)) {
                    const unsigned char* p0 = rows[Y >> kShift] + (X >> kShift) * bytes;
                    if (!bilinear) {
                        for (int c = 0; c < bytes; ++c) out[j * bytes + c] = p0[c];
                        continue;
                    }
                    const unsigned char* p1 = rows[(Y >> kShift) + 1] + (X >> kShift) * bytes;
                    const float fx = FixedFraction(X), fy = FixedFraction(Y);
                    bool done = false;
                    if constexpr (bytes == 1) {
                        done = BlendGrey(p0, p1, fx, fy, out + j);
                    } else {
#if defined(__SSE2__)
                        if (p1 <= wideEnd) done = BlendColour(p0, p1, fx, fy, out + j * bytes);
#endif
                    }
                    if (done) continue;
                }
                SampleExact<kBits>(source, out, j, at.X(j), at.Y(j), bilinear);
            }
        }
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

#include "imagelib/geometry/AngleTurn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imagelib/geometry/ColourBlend.h"
#include "imagelib/VectorClones.h"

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

inline int64_t ExactFraction(double f) { return static_cast<int64_t>(f * static_cast<double>(kFractionOne)); }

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

// The fast blend works in single precision; it lies within 2^-13 of the exact value (fractions
// within 2^-23 of the exact ones, and five rounded operations on values below 512).  Its
// truncation is certain when it lies further than kNearLevel from every integer.  A
// neighbourhood of four equal samples blends to that sample exactly in both.
constexpr float kNearLevel = 1.0f / 2048;

inline bool BitAt(const unsigned char* row, int64_t x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

inline void PutBit(unsigned char* row, int64_t x, bool black) {
    const auto mask = static_cast<unsigned char>(0x80 >> (x & 7));
    row[x >> 3] = static_cast<unsigned char>((row[x >> 3] & ~mask) | (black ? mask : 0));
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
__attribute__((noinline)) void SampleExact(const CRawImage& source, unsigned char* out, int j, double X, double Y,
                                           bool bilinear) {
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
        const __int128 v =
            ExactBlend(BitAt(row0, n.x), BitAt(row0, n.x1), BitAt(row1, n.x), BitAt(row1, n.x1), n.fx, n.fy);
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

inline int64_t ToFixed(double value) { return std::llround(value * 4294967296.0); }

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Narrows [first, last) to the steps k where lo <= p + k d < hi.  An empty result stays within
// the range it narrows (first = last = the old first): a run that lies wholly outside the region
// is sampled by the exact rule, never from steps before its first.
void Narrow(int64_t p, int64_t d, int64_t lo, int64_t hi, int64_t& first, int64_t& last) {
    const int64_t from = first;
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
    if (first > last) first = last = from;
}

class FixedSteps {
public:
    FixedSteps(const RowPositions& at, int width, int height, int outWidth, int outHeight, bool bilinear)
        : m_dX(ToFixed(at.Cos())), m_dY(ToFixed(-at.Sin())) {
        // The exact positions are four rounded sums of terms below the largest side sum.
        const double largest = 2.0 * (double(outWidth) + outHeight + width + height);
        const double margin = (kRun + 2) * std::ldexp(1.0, -kShift - 1) + 8 * largest * std::ldexp(1.0, -52);
        m_margin = static_cast<int64_t>(std::ceil(std::ldexp(margin, kShift))) + 1;
        const int64_t one = int64_t(1) << kShift;
        m_fractionSpan = uint32_t(one - 2 * m_margin);
        // The fast region: 0 <= X < W - 1 (W for nearest sampling), likewise Y.  It is empty
        // for sides so large that the margin passes 2^-24, the precision the fast blends allow
        // for their fractions.
        if (m_margin > (int64_t(1) << (kShift - 24))) return;
        m_spanX = std::max<int64_t>((int64_t(bilinear ? width - 1 : width) << kShift) - 2 * m_margin, 0);
        m_spanY = std::max<int64_t>((int64_t(bilinear ? height - 1 : height) << kShift) - 2 * m_margin, 0);
    }

    // True when the stepped position (X, Y), inside the fast region, has both truncations
    // certain.
    bool FractionsCertain(int64_t X, int64_t Y) const {
        return uint32_t(uint32_t(X) - uint32_t(m_margin)) < m_fractionSpan &&
               uint32_t(uint32_t(Y) - uint32_t(m_margin)) < m_fractionSpan;
    }

    // Narrows [first, last) to the steps k whose position (X + k dX, Y + k dY) lies inside the
    // fast region, the margin kept.
    void NarrowToRegion(int64_t X, int64_t Y, int64_t& first, int64_t& last) const {
        Narrow(X, m_dX, m_margin, m_margin + m_spanX, first, last);
        Narrow(Y, m_dY, m_margin, m_margin + m_spanY, first, last);
    }

    int64_t Margin() const { return m_margin; }
    uint32_t FractionSpan() const { return m_fractionSpan; }

    int64_t m_dX, m_dY;

private:
    int64_t m_margin, m_spanX = 0, m_spanY = 0;
    uint32_t m_fractionSpan;
};

inline float FixedFraction(int64_t X) { return static_cast<float>(static_cast<uint32_t>(X)) * (1.0f / 4294967296.0f); }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CARDIVEX_TURN_AVX2 1
// Eight grey or colour pixels at once with AVX2 and FMA, for sources whose rows lie at one
// stride from the first and whose pixel block offsets fit 32 bits.  The lanes hold pixels; the
// positions step in 64-bit lanes as in the one-pixel path.
struct WideSource {
    const unsigned char* base;
    int32_t stride;
    int32_t safeEnd;  // offsets below it leave four bytes to read at the lower right neighbour
};

// Lanes whose 32-bit fraction f lies at least margin from both pixel boundaries (flippedLimit:
// FixedSteps::FractionSpan with the sign bit flipped).
__attribute__((target("avx2,fma"))) inline __m256i FractionSafe(__m256i f, __m256i margin, __m256i flippedLimit) {
    const __m256i flipped = _mm256_xor_si256(_mm256_sub_epi32(f, margin), _mm256_set1_epi32(INT32_MIN));
    return _mm256_cmpgt_epi32(flippedLimit, flipped);
}

// The shuffle that moves byte c of each 32-bit lane into the lane's low byte, clearing the rest.
__attribute__((target("avx2,fma"))) inline __m256i PickByte(char c) {
    return _mm256_setr_epi8(c, -1, -1, -1, char(c + 4), -1, -1, -1, char(c + 8), -1, -1, -1, char(c + 12), -1, -1, -1,
                            c, -1, -1, -1, char(c + 4), -1, -1, -1, char(c + 8), -1, -1, -1, char(c + 12), -1, -1, -1);
}

// Adds step to the fractions f (32-bit lanes, wrapping); returns the lanes that carried into the
// whole part (-1), given flippedStep = step with the sign bit flipped.
__attribute__((target("avx2,fma"))) inline __m256i StepFraction(__m256i& f, __m256i step, __m256i flippedStep) {
    f = _mm256_add_epi32(f, step);
    return _mm256_cmpgt_epi32(flippedStep, _mm256_xor_si256(f, _mm256_set1_epi32(INT32_MIN)));
}

// The blend of one channel of eight pixels from its four neighbours (32-bit lanes) at the
// fractions fx and fy: the level goes to level, and the lanes whose level is not certain are
// cleared in sure.  The blend is certain when it truncates alike kNearLevel below and above (a
// blend within kNearLevel above 0 or below 0 comes out 0 either way), or when the four
// neighbours are equal: they blend to themselves exactly.
__attribute__((target("avx2,fma"))) inline void BlendLanes(__m256i a00, __m256i a10, __m256i a01, __m256i a11,
                                                          __m256 fx, __m256 fy, __m256i& level, __m256i& sure) {
    const __m256 nearLevel = _mm256_set1_ps(kNearLevel);
    const __m256 p00 = _mm256_cvtepi32_ps(a00), p10 = _mm256_cvtepi32_ps(a10);
    const __m256 p01 = _mm256_cvtepi32_ps(a01), p11 = _mm256_cvtepi32_ps(a11);
    const __m256 top = _mm256_fmadd_ps(fx, _mm256_sub_ps(p10, p00), p00);
    const __m256 bottom = _mm256_fmadd_ps(fx, _mm256_sub_ps(p11, p01), p01);
    const __m256 v = _mm256_fmadd_ps(fy, _mm256_sub_ps(bottom, top), top);
    const __m256i below = _mm256_cvttps_epi32(_mm256_sub_ps(v, nearLevel));
    const __m256i above = _mm256_cvttps_epi32(_mm256_add_ps(v, nearLevel));
    const __m256i flat = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(a00, a10), _mm256_cmpeq_epi32(a00, a01)),
                                          _mm256_cmpeq_epi32(a00, a11));
    level = _mm256_blendv_epi8(below, a00, flat);
    sure = _mm256_and_si256(sure, _mm256_or_si256(_mm256_cmpeq_epi32(below, above), flat));
}

// The samples of one source row for eight pixels at consecutive columns from x (see
// ContiguousColumns): a colour row holds the bytes of pixels x .. x + 4 in its low half and of
// x + 4 .. x + 8 (from the byte after) in its high half; a grey row is its first byte.
template <int kBytes>
struct RowBytes;

template <>
struct RowBytes<3> {
    __m256i bytes;
    __attribute__((target("avx2,fma"))) explicit RowBytes(const unsigned char* p)
        : bytes(_mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 11)), 1)) {}
    // Channel c of the eight pixels (right: of their right neighbours).
    __attribute__((target("avx2,fma"))) __m256i Channel(int c, bool right) const {
        const char a = static_cast<char>(c + (right ? 3 : 0)), b = static_cast<char>(a + 1);
        return _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(a, -1, -1, -1, char(a + 3), -1, -1, -1, char(a + 6), -1, -1,
                                                           -1, char(a + 9), -1, -1, -1, b, -1, -1, -1, char(b + 3), -1,
                                                           -1, -1, char(b + 6), -1, -1, -1, char(b + 9), -1, -1, -1));
    }
};

template <>
struct RowBytes<1> {
    const unsigned char* p;
    explicit RowBytes(const unsigned char* at) : p(at) {}
    __attribute__((target("avx2,fma"))) __m256i Channel(int, bool right) const {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + (right ? 1 : 0))));
    }
};

// Blends groups of eight pixels, group g at the stepped positions X + (8 g + k) dX, k = 0 .. 7,
// all inside the fast region.  The certain pixels are written to out; the mask of the
// uncertain ones (truncation of a position or of a blend not certain) goes to uncertain[g], for
// the caller to sample by the exact rule.  Positions travel as fractions (32-bit lanes) and
// source offsets y stride + x kBytes, stepped with the carries of the fractions.
//
// A group whose eight columns follow one another (a turn by a small angle, mostly) over one or
// two source rows reads its neighbours with plain loads of those rows; any other gathers the
// four neighbours of each pixel.
template <int kBytes>
__attribute__((target("avx2,fma"))) void RunAvx2(const WideSource& src, const FixedSteps& steps, int64_t X, int64_t Y,
                                                int count, unsigned char* out, unsigned char* uncertain) {
    alignas(32) int32_t fx0[8], fy0[8], offset0[8];
    for (int k = 0; k < 8; ++k) {
        const int64_t x = X + k * steps.m_dX, y = Y + k * steps.m_dY;
        fx0[k] = static_cast<int32_t>(static_cast<uint32_t>(x));
        fy0[k] = static_cast<int32_t>(static_cast<uint32_t>(y));
        offset0[k] = static_cast<int32_t>((y >> kShift) * src.stride + (x >> kShift) * kBytes);
    }
    __m256i fracX = _mm256_load_si256(reinterpret_cast<const __m256i*>(fx0));
    __m256i fracY = _mm256_load_si256(reinterpret_cast<const __m256i*>(fy0));
    __m256i offset = _mm256_load_si256(reinterpret_cast<const __m256i*>(offset0));
    const int64_t stepX = 8 * steps.m_dX, stepY = 8 * steps.m_dY;
    const auto low = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    const __m256i fracStepX = _mm256_set1_epi32(low(stepX)), fracStepY = _mm256_set1_epi32(low(stepY));
    const __m256i flippedStepX = _mm256_set1_epi32(low(stepX) ^ INT32_MIN);
    const __m256i flippedStepY = _mm256_set1_epi32(low(stepY) ^ INT32_MIN);
    const __m256i offsetStep = _mm256_set1_epi32(
        static_cast<int32_t>((stepX >> kShift) * kBytes + (stepY >> kShift) * src.stride));
    const __m256i carryX = _mm256_set1_epi32(kBytes), carryY = _mm256_set1_epi32(src.stride);
    const __m256i fracLimit = _mm256_set1_epi32(static_cast<int32_t>(steps.FractionSpan() ^ 0x80000000u));
    const __m256i margin = _mm256_set1_epi32(static_cast<int32_t>(steps.Margin()));
    const __m256i safeEnd = _mm256_set1_epi32(src.safeEnd);
    const __m256 scale = _mm256_set1_ps(1.0f / 16777216.0f);
    const __m256i pick0 = PickByte(0), pick1 = PickByte(1), pick2 = PickByte(2);
    const __m256i columnBytes = _mm256_setr_epi32(0, kBytes, 2 * kBytes, 3 * kBytes, 4 * kBytes, 5 * kBytes,
                                                  6 * kBytes, 7 * kBytes);
    const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
                                             8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    // Consecutive columns need a rightward step of at most one column (never more than one row
    // either way): then eight pixels span seven columns exactly when each steps one column.
    const bool stepsByColumns = steps.m_dX > 0 && steps.m_dX <= (int64_t(1) << kShift);
    for (int g = 0; g < count; ++g, out += 8 * kBytes, X += stepX, Y += stepY) {
        __m256i certain =
            _mm256_and_si256(FractionSafe(fracX, margin, fracLimit), FractionSafe(fracY, margin, fracLimit));
        const __m256 fx = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fracX, 8)), scale);
        const __m256 fy = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fracY, 8)), scale);
        __m256i sure = _mm256_set1_epi32(-1);
        __m256i levels[3];
        const int64_t x0 = X >> kShift, y0 = Y >> kShift, y7 = (Y + 7 * steps.m_dY) >> kShift;
        if (stepsByColumns && ((X + 7 * steps.m_dX) >> kShift) - x0 == 7 && y7 - y0 <= 1 && y0 - y7 <= 1) {
            // Columns x0 .. x0 + 7 over the rows from the lower of y0 and y7; when they differ, the
            // lanes on the next row (lower) down are those whose offset, less their column,
            // names that row.
            const int64_t top = std::min(y0, y7);
            const unsigned char* at = src.base + top * src.stride + x0 * kBytes;
            const RowBytes<kBytes> r0(at), r1(at + src.stride);
            if (y0 == y7) {
                for (int c = 0; c < kBytes; ++c) {
                    BlendLanes(r0.Channel(c, false), r0.Channel(c, true), r1.Channel(c, false), r1.Channel(c, true), fx,
                               fy, levels[c], sure);
                }
            } else {
                const RowBytes<kBytes> r2(at + 2 * src.stride);
                const __m256i lower = _mm256_cmpeq_epi32(
                    _mm256_sub_epi32(offset, columnBytes),
                    _mm256_set1_epi32(static_cast<int32_t>((top + 1) * src.stride + x0 * kBytes)));
                for (int c = 0; c < kBytes; ++c) {
                    const __m256i a0 = r0.Channel(c, false), b0 = r0.Channel(c, true);
                    const __m256i a1 = r1.Channel(c, false), b1 = r1.Channel(c, true);
                    const __m256i a2 = r2.Channel(c, false), b2 = r2.Channel(c, true);
                    BlendLanes(_mm256_blendv_epi8(a0, a1, lower), _mm256_blendv_epi8(b0, b1, lower),
                               _mm256_blendv_epi8(a1, a2, lower), _mm256_blendv_epi8(b1, b2, lower), fx, fy, levels[c],
                               sure);
                }
            }
        } else {
            certain = _mm256_and_si256(certain, _mm256_cmpgt_epi32(safeEnd, offset));
            const __m256i at = _mm256_and_si256(offset, certain);  // the uncertain lanes read the first pixel
            // Four bytes at each neighbour; a grey pixel's right neighbour is the second of them.
            const __m256i g00 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(src.base), at, 1);
            const __m256i g01 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(src.base + src.stride), at, 1);
            const __m256i g10 = kBytes == 3
                                    ? _mm256_i32gather_epi32(reinterpret_cast<const int*>(src.base + 3), at, 1)
                                    : _mm256_srli_epi32(g00, 8);
            const __m256i g11 =
                kBytes == 3 ? _mm256_i32gather_epi32(reinterpret_cast<const int*>(src.base + src.stride + 3), at, 1)
                            : _mm256_srli_epi32(g01, 8);
            for (int c = 0; c < kBytes; ++c) {
                const __m256i sel = c == 0 ? pick0 : c == 1 ? pick1 : pick2;
                BlendLanes(_mm256_shuffle_epi8(g00, sel), _mm256_shuffle_epi8(g10, sel), _mm256_shuffle_epi8(g01, sel),
                           _mm256_shuffle_epi8(g11, sel), fx, fy, levels[c], sure);
            }
        }
        certain = _mm256_and_si256(certain, sure);
        __m256i pixels;
        if constexpr (kBytes == 3) {
            pixels = _mm256_or_si256(
                levels[0], _mm256_or_si256(_mm256_slli_epi32(levels[1], 8), _mm256_slli_epi32(levels[2], 16)));
        } else {
            pixels = levels[0];
        }
        const unsigned unsure = ~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(certain))) & 0xFFu;
        uncertain[g] = static_cast<unsigned char>(unsure);
        if (unsure == 0) {
            if constexpr (kBytes == 3) {
                // Three bytes of each lane, 24 bytes in a row.
                const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, squeeze), gather);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(packed, 1));
            } else {
                const __m256i words = _mm256_packus_epi32(pixels, pixels);
                const __m256i bytes = _mm256_packus_epi16(words, words);
                const int32_t first = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
                const int32_t second = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
                std::memcpy(out, &first, 4);
                std::memcpy(out + 4, &second, 4);
            }
        } else {
            alignas(32) uint32_t lanes[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), pixels);
            for (int k = 0; k < 8; ++k) {
                if (unsure & (1u << k)) continue;
                for (int c = 0; c < kBytes; ++c) out[kBytes * k + c] = static_cast<unsigned char>(lanes[k] >> (8 * c));
            }
        }
        const __m256i cx = StepFraction(fracX, fracStepX, flippedStepX);
        const __m256i cy = StepFraction(fracY, fracStepY, flippedStepY);
        offset = _mm256_add_epi32(_mm256_add_epi32(offset, offsetStep),
                                  _mm256_add_epi32(_mm256_and_si256(cx, carryX), _mm256_and_si256(cy, carryY)));
    }
}

// The wide form of a source, or nothing when its rows are not evenly spaced from the first or
// its pixel block is too large for 32-bit offsets.
inline bool MakeWideSource(const CRawImage& source, WideSource& wide) {
    const int bytes = source.m_nBitCount / 8;
    if ((bytes != 1 && bytes != 3) || source.m_nHeight < 2 || !source.m_ppRows) return false;
    const unsigned char* base = source.m_ppRows[0];
    const int64_t stride = source.m_ppRows[1] - base;
    const int64_t total = stride * source.m_nHeight;
    if (stride < bytes * int64_t(source.m_nWidth) || total > INT32_MAX / 2) return false;
    for (int y = 0; y < source.m_nHeight; ++y)
        if (source.m_ppRows[y] != base + y * stride) return false;
    wide.base = base;
    wide.stride = static_cast<int32_t>(stride);
    wide.safeEnd = static_cast<int32_t>(total - stride - (bytes == 3 ? 7 : 4));
    return true;
}

#endif

// Columns from .. to - 1 of a grey or colour row (and nothing of a binary one) take the
// background byte.
template <int kBits>
inline void FillColumns(unsigned char* out, int from, int to, int fill) {
    if constexpr (kBits != 1) {
        if (to > from) std::memset(out + int64_t(from) * (kBits / 8), fill, size_t(to - from) * (kBits / 8));
    }
}

// Walks the output rows in runs of kRun pixels.  The pixels of a run outside the fast region go
// one by one by the exact rule; inner(out, first, last, X, Y) takes the others, columns first
// to last - 1, from the stepped position (X, Y) of the first, and writes every one of them.  A
// grey or colour row gets the background under the pixels the exact rule finds outside the
// source, and in its padding, so that every byte of dst is written; a binary dst holds the
// background already.
template <int kBits, typename Inner>
void ForEachRun(const CRawImage& source, CRawImage& dst, RowPositions& at, const FixedSteps& steps, bool bilinear,
                int fill, Inner inner) {
    const int outWidth = dst.m_nWidth;
    for (int i = 0; i < dst.m_nHeight; ++i) {
        at.SetRow(i);
        unsigned char* out = dst.m_ppRows[i];
        for (int j0 = 0; j0 < outWidth; j0 += kRun) {
            const int j1 = std::min(j0 + kRun, outWidth);
            const int64_t X = ToFixed(at.X(j0)), Y = ToFixed(at.Y(j0));
            int64_t first = 0, last = j1 - j0;
            steps.NarrowToRegion(X, Y, first, last);
            const int inFirst = j0 + static_cast<int>(first), inLast = j0 + static_cast<int>(last);
            FillColumns<kBits>(out, j0, inFirst, fill);
            FillColumns<kBits>(out, inLast, j1, fill);
            for (int j = j0; j < inFirst; ++j) SampleExact<kBits>(source, out, j, at.X(j), at.Y(j), bilinear);
            for (int j = inLast; j < j1; ++j) SampleExact<kBits>(source, out, j, at.X(j), at.Y(j), bilinear);
            inner(out, inFirst, inLast, X + first * steps.m_dX, Y + first * steps.m_dY);
        }
        if constexpr (kBits != 1) {
            const int64_t used = int64_t(outWidth) * (kBits / 8);
            if (dst.m_nRowBytes > used) std::memset(out + used, fill, size_t(dst.m_nRowBytes - used));
        }
    }
}

template <int kBits>
void TurnRows(const CRawImage& source, CRawImage& dst, double angle, bool bilinear, int fill) {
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
    const bool widePath = bilinear && imagelib::CpuHasAvx2Fma() && MakeWideSource(source, wide);
#endif
    ForEachRun<kBits>(source, dst, at, steps, bilinear, fill,
                      [&](unsigned char* out, int j, int inLast, int64_t X, int64_t Y) {
#if defined(CARDIVEX_TURN_AVX2)
        if (widePath) {
            unsigned char uncertain[kRun / 8];
            const int groups = (inLast - j) / 8;
            RunAvx2<bytes>(wide, steps, X, Y, groups, out + j * bytes, uncertain);
            for (int g = 0; g < groups; ++g) {
                for (unsigned m = uncertain[g]; m; m &= m - 1) {
                    const int k = j + 8 * g + __builtin_ctz(m);
                    SampleExact<kBits>(source, out, k, at.X(k), at.Y(k), true);
                }
            }
            j += 8 * groups;
            X += 8 * groups * steps.m_dX;
            Y += 8 * groups * steps.m_dY;
        }
#endif
        if (!bilinear) {
            const FixedSteps local = steps;  // not reloaded after each store
            for (; j < inLast; ++j, X += local.m_dX, Y += local.m_dY) {
                if (!local.FractionsCertain(X, Y)) {
                    SampleExact<kBits>(source, out, j, at.X(j), at.Y(j), false);
                    continue;
                }
                const unsigned char* p = rows[Y >> kShift] + (X >> kShift) * bytes;
                for (int c = 0; c < bytes; ++c) out[j * bytes + c] = p[c];
            }
            return;
        }
        for (; j < inLast; ++j, X += steps.m_dX, Y += steps.m_dY) {
            if (steps.FractionsCertain(X, Y)) {
                const unsigned char* p0 = rows[Y >> kShift] + (X >> kShift) * bytes;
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
    });
}

// A binary image: inside the fast region four equal neighbours decide alone, and a blend
// further than kNearThreshold from 0.3 (the stepped fractions lie within 2^-24 of the exact
// ones) decides in double precision; everything else goes by the exact rule.
constexpr double kNearThreshold = 1.0 / (1 << 20);

void TurnBinary(const CRawImage& source, CRawImage& dst, double angle, bool bilinear) {
    const int outWidth = dst.m_nWidth;
    RowPositions at(source, outWidth, dst.m_nHeight, angle);
    const FixedSteps steps(at, source.m_nWidth, source.m_nHeight, outWidth, dst.m_nHeight, bilinear);
    unsigned char* const* rows = source.m_ppRows;
    ForEachRun<1>(source, dst, at, steps, bilinear, 0, [&](unsigned char* out, int j, int inLast, int64_t X, int64_t Y) {
        for (; j < inLast; ++j, X += steps.m_dX, Y += steps.m_dY) {
            if (steps.FractionsCertain(X, Y)) {
                const int64_t x = X >> kShift;
                const unsigned char* row0 = rows[Y >> kShift];
                const bool b00 = BitAt(row0, x);
                if (!bilinear) {
                    PutBit(out, j, b00);
                    continue;
                }
                const unsigned char* row1 = rows[(Y >> kShift) + 1];
                const bool b10 = BitAt(row0, x + 1), b01 = BitAt(row1, x), b11 = BitAt(row1, x + 1);
                if ((b00 + b10 + b01 + b11) % 4 == 0) {  // four equal neighbours
                    PutBit(out, j, b00);
                    continue;
                }
                const double fx = static_cast<uint32_t>(X) * (1.0 / 4294967296.0);
                const double fy = static_cast<uint32_t>(Y) * (1.0 / 4294967296.0);
                const double v = (1 - fy) * ((1 - fx) * b00 + fx * b10) + fy * ((1 - fx) * b01 + fx * b11);
                if (std::fabs(v - 0.3) > kNearThreshold) {
                    PutBit(out, j, v > 0.3);
                    continue;
                }
            }
            SampleExact<1>(source, out, j, at.X(j), at.Y(j), bilinear);
        }
    });
}

}  // namespace

void TurnByAngle(const CRawImage& source, CRawImage& dst, double angle, bool bilinear, int fill) {
    switch (source.m_nBitCount) {
    case 1: TurnBinary(source, dst, angle, bilinear); break;
    case 8: TurnRows<8>(source, dst, angle, bilinear, fill); break;
    case 24: TurnRows<24>(source, dst, angle, bilinear, fill); break;
    default: break;
    }
}

void TurnByAngleReference(const CRawImage& source, CRawImage& dst, double angle, bool bilinear, int fill) {
    const int bits = source.m_nBitCount;
    if (bits != 1 && bits != 8 && bits != 24) return;
    if (bits != 1) std::memset(dst.m_pBits, fill, static_cast<size_t>(dst.m_nRowBytes) * dst.m_nHeight);
    RowPositions at(source, dst.m_nWidth, dst.m_nHeight, angle);
    for (int i = 0; i < dst.m_nHeight; ++i) {
        at.SetRow(i);
        unsigned char* out = dst.m_ppRows[i];
        for (int j = 0; j < dst.m_nWidth; ++j) {
            switch (bits) {
            case 1: SampleExact<1>(source, out, j, at.X(j), at.Y(j), bilinear); break;
            case 8: SampleExact<8>(source, out, j, at.X(j), at.Y(j), bilinear); break;
            default: SampleExact<24>(source, out, j, at.X(j), at.Y(j), bilinear); break;
            }
        }
    }
}

}  // namespace geometry

#include "imagelib/binarise/NiblackBinary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "imagelib/VectorClones.h"
#include "imagelib/binarise/MaskBits.h"
#include "imagelib/binarise/RunningSums.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Lambdas of the multi-versioned loops are compiled into every version.
#if defined(__GNUC__) || defined(__clang__)
#define LAMBDA_INLINE __attribute__((always_inline))
#else
#define LAMBDA_INLINE
#endif

// g * g / 256; the square fits 16 bits, which keeps the vector form cheap.
CARDIVEX_FORCE_INLINE uint32_t SquareOver256(unsigned char v) { return static_cast<uint16_t>(static_cast<uint16_t>(v) * v) >> 8; }

// The Niblack threshold m - trunc(sd * k), limited to the cut, of a window with truncated mean m
// and sum q of g * g / 256: the variance is |q * 256 / rows / columns - m * m|, q taken as a
// single-precision number.  The threshold is taken modulo 256 (a negative one wraps to 256 + T)
// before the cut limits it.
CARDIVEX_FORCE_INLINE int Threshold(uint32_t m, uint64_t q, double rows, double columns, float k, int cut) {
    const double var = std::fabs(static_cast<double>(static_cast<float>(q)) * 256.0 / rows / columns -
                                 static_cast<double>(m) * static_cast<double>(m));
    const int t = (static_cast<int>(m) - static_cast<int>(std::sqrt(var) * k)) & 255;
    return std::min(t, cut);
}

// Thresholds of n square windows of `area` pixels (at most 15 x 15) from their grey sums and
// their sums of g * g / 256.  With grey given (the pixels the thresholds are for), windows whose
// pixels all lie at or above the cut, which no threshold exceeds, get the cut without computing;
// dark is scratch space for n / 4 entries.
CARDIVEX_FORCE_INLINE void WindowThresholds(const uint32_t* sums, const uint32_t* squares, int n, int area, float k, int cut,
                      const unsigned char* grey, int* out, int* dark) {
    int i = 0;
#if defined(__SSE2__)
    // The same operations four windows at a time.  A sum below 2^24 divided in single precision
    // truncates to the integer quotient.
    const __m128 areaF = _mm_set1_ps(static_cast<float>(area));
    const __m128d areaD = _mm_set1_pd(area), scale = _mm_set1_pd(256.0), kD = _mm_set1_pd(k);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m128i cutV = _mm_set1_epi32(cut), low8 = _mm_set1_epi32(255);
    const auto deviation = [&](__m128i m, __m128i q) LAMBDA_INLINE {  // the low two lanes: trunc(sd * k)
        const __m128d md = _mm_cvtepi32_pd(m), qd = _mm_cvtepi32_pd(q);
        const __m128d var = _mm_and_pd(magnitude, _mm_sub_pd(_mm_div_pd(_mm_mul_pd(qd, scale), areaD), _mm_mul_pd(md, md)));
        return _mm_cvttpd_epi32(_mm_mul_pd(_mm_sqrt_pd(var), kD));
    };
    const auto group = [&](int from) LAMBDA_INLINE {  // the four windows from `from`
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + from));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(squares + from));
        const __m128i m = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(s), areaF));
        const __m128i sd = _mm_unpacklo_epi64(deviation(m, q), deviation(_mm_srli_si128(m, 8), _mm_srli_si128(q, 8)));
        const __m128i t = _mm_and_si128(_mm_sub_epi32(m, sd), low8);
        const __m128i below = _mm_cmplt_epi32(t, cutV);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + from),
                         _mm_or_si128(_mm_and_si128(below, t), _mm_andnot_si128(below, cutV)));
    };
    if (grey) {
        // Bright groups are scattered among the others on an unevenly lit page, which a branch
        // per group mispredicts: the groups to compute are listed without branches first (the
        // pixels sixteen at a time), the others take the cut.
        const int whole = n / 4 * 4;
        const __m128i cutBytes = _mm_set1_epi8(static_cast<char>(cut));
        int count = 0, x = 0;
        for (; x + 16 <= whole; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x));
            const unsigned bright = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, cutBytes), v)));
            for (int g = 0; g < 4; ++g) {
                dark[count] = x + 4 * g;
                count += ((bright >> (4 * g)) & 0xFu) != 0xFu;
            }
        }
        for (; x < whole; x += 4) {
            dark[count] = x;
            count += std::min({grey[x], grey[x + 1], grey[x + 2], grey[x + 3]}) < cut;
        }
        std::fill(out, out + whole, cut);
        for (int c = 0; c < count; ++c) group(dark[c]);
        i = whole;
    } else {
        for (; i + 4 <= n; i += 4) group(i);
    }
#endif
    static_cast<void>(dark);
    for (; i < n; ++i) out[i] = (grey && grey[i] >= cut) ? cut : Threshold(sums[i] / area, squares[i], area, 1.0, k, cut);
}

// The local case of CNiblackBinary::Binarize for images with r >= 3, compiled for each
// instruction set.
CARDIVEX_VECTOR_CLONES void LocalThresholds(unsigned char* const* gray, int w, int h, int r, float k, int cut,
                                            unsigned char* const* bz) {
    const int lastRow = h - 2, cols = w - 1;
    //  Window centres run over rows r + 1 .. h - r - 2 and columns r + 1 .. w - r - 2;
    // a pixel outside them takes the window of the nearest centre.  The bottom band is 2r + 1
    // rows deep: its upper rows are also tested against the windows of the last centre row.
    const int d = 2 * r + 1, area = d * d;
    const int firstCentre = r + 1, lastCentreRow = h - r - 2, lastCentreCol = w - r - 2;
    const int centres = lastCentreCol - firstCentre + 1;

    // Column sums over the band of rows of the current window row; window sums slide along it.
    std::vector<uint32_t> colSum(w, 0), colSquares(w, 0), winSum(centres), winSquares(centres);
    std::vector<int> darkGroups(centres / 4 + 1);
    const auto add = [&](int y) LAMBDA_INLINE {
        runningsums::AddRow(colSum.data(), gray[y], w, runningsums::Identity);
        runningsums::AddRow(colSquares.data(), gray[y], w, SquareOver256);
    };
    // Thresholds of the band's windows, by pixel column (columns outside the centres repeat the
    // nearest centre's).  The window of centre c0 - 1 covers columns 0 .. 2r.  With grey, only
    // the thresholds that row needs are computed (the first and last centres always).
    const auto rowThresholds = [&](std::vector<int>& out, const unsigned char* grey) LAMBDA_INLINE {
        const uint32_t s0 = std::accumulate(colSum.begin(), colSum.begin() + d, 0u);
        const uint32_t q0 = std::accumulate(colSquares.begin(), colSquares.begin() + d, 0u);
        runningsums::SlidingTotals(colSum.data() + firstCentre + r, colSum.data(), s0, winSum.data(),
                                   colSquares.data() + firstCentre + r, colSquares.data(), q0, winSquares.data(), centres);
        WindowThresholds(winSum.data(), winSquares.data(), centres, area, k, cut, grey ? grey + firstCentre : nullptr,
                         out.data() + firstCentre, darkGroups.data());
        if (grey) {
            for (const int c : {firstCentre, lastCentreCol}) {
                out[c] = Threshold(winSum[c - firstCentre] / area, winSquares[c - firstCentre], area, 1.0, k, cut);
            }
        }
        std::fill(out.begin(), out.begin() + firstCentre, out[firstCentre]);
        std::fill(out.begin() + lastCentreCol + 1, out.end(), out[lastCentreCol]);
    };

    // Thresholds of the last centre row, for the upper rows of the bottom band.
    std::vector<int> bottom(w), thresholds(w);
    for (int y = lastCentreRow - r; y <= lastCentreRow + r; ++y) add(y);
    rowThresholds(bottom, nullptr);
    std::fill(colSum.begin(), colSum.end(), 0u);
    std::fill(colSquares.begin(), colSquares.end(), 0u);

    // Rows above and below the centres share one band of windows: all their thresholds are
    // computed.  Each centre row computes the thresholds of its own pixels.
    for (int y = firstCentre - r; y <= firstCentre + r; ++y) add(y);
    rowThresholds(thresholds, nullptr);
    int bandCentre = firstCentre;
    const int bottomBandTop = h - 2 * r - 2;
    std::vector<unsigned char> mask(w);
    for (int y = 0; y <= lastRow; ++y) {
        const int cy = std::clamp(y, firstCentre, lastCentreRow);
        if (cy != bandCentre) {  // one row further down
            runningsums::ReplaceRow(colSum.data(), gray[cy + r], gray[cy - r - 1], w, runningsums::Identity);
            runningsums::ReplaceRow(colSquares.data(), gray[cy + r], gray[cy - r - 1], w, SquareOver256);
            bandCentre = cy;
            rowThresholds(thresholds, cy == lastCentreRow ? nullptr : gray[y]);
        }
        const unsigned char* g = gray[y];
        if (y >= bottomBandTop && cy < lastCentreRow) {
            for (int x = 0; x < cols; ++x)
                mask[x] = static_cast<unsigned char>(int(g[x] < thresholds[x]) | int(g[x] < bottom[x]));
        } else {
            for (int x = 0; x < cols; ++x) mask[x] = g[x] < thresholds[x];
        }
        maskbits::OrInto(mask.data(), cols, bz[y]);
    }
}

}  // namespace

void CNiblackCommon::SetGrayImgBuf(int width, int height, unsigned char** rows) {
    m_nWidth = width;
    m_nHeight = height;
    m_grey.Assign(width, height, rows);
}

void CNiblackCommon::SetBzImgBuf(int width, int height, unsigned char** rows) {
    m_nWidth = width;
    m_nHeight = height;
    m_ppBz = rows;
}

int CNiblackCommon::SetThreshold() {
    if (m_grey.Empty() || !m_ppBz) return 0;
    int64_t hist[256];
    GreyHistogram(m_grey.Rows(), 0, m_grey.Width(), 0, m_grey.Height(), hist);
    m_cBackCut = LevelBackground(m_grey.Rows(), m_grey.Width(), m_grey.Height(), hist);
    return 1;
}

int CNiblackCommon::UsableWidth() const {
    return (m_grey.Empty() || !m_ppBz) ? 0 : std::min(m_grey.Width(), m_nWidth);
}

int CNiblackCommon::UsableHeight() const {
    return (m_grey.Empty() || !m_ppBz) ? 0 : std::min(m_grey.Height(), m_nHeight);
}

int CNiblackBinary::Binarize() {
    const int w = UsableWidth(), h = UsableHeight();
    if (w <= 0 || h <= 0) return 1;
    unsigned char** gray = m_grey.Rows();
    const int cut = m_cBackCut;

    // Small images: a fixed threshold, every bit written.
    if (w < 8 || h < 8) {
        for (int y = 0; y < h; ++y) PackBelow(gray[y], w, 128, m_ppBz[y]);
        return 1;
    }

    int r = w > 16 ? 7 : (w - 1) / 2 - 1;
    if (h <= 2 * r + 2) r = (h - 1) / 2 - 1;

    // The last row and the last column are never part of a window and never tested.
    const int cols = w - 1, lastRow = h - 2;

    if (r < 3 || int64_t(w - 1) * (h - 1) < 500) {
        // One threshold for the whole image; its mean is taken over the full width and height.
        uint64_t s = 0, q = 0;
        for (int y = 0; y <= lastRow; ++y) {
            for (int x = 0; x < cols; ++x) {
                s += gray[y][x];
                q += SquareOver256(gray[y][x]);
            }
        }
        // The mean divides by the full height and width, though the sums leave out a row and a column.
        const int t = Threshold(static_cast<uint32_t>(s / uint64_t(h) / uint64_t(w)), q, h, w, m_fK, cut);
        for (int y = 0; y <= lastRow; ++y) PackBelow(gray[y], cols, t, m_ppBz[y], true);
        return 1;
    }

    // Local case: each pixel against the threshold of the window around it.
    LocalThresholds(gray, w, h, r, m_fK, cut, m_ppBz);
    return 1;
}

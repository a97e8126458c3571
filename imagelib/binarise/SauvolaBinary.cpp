#include "imagelib/binarise/SauvolaBinary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "imagelib/binarise/MaskBits.h"
#include "imagelib/binarise/RunningSums.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The background of a foreground pixel is averaged over this fixed reach, whatever the window.
constexpr int kBackgroundReach = 20;
// Foreground rows are kept in a ring while the background pass trails the foreground pass.
constexpr int kRingRows = 2 * kBackgroundReach + 2;
// Images taller than this take the standard deviation from truncated roots of truncated
// variances below kRootTableSize (a table of 16384 roots, computed here as it is needed).
constexpr int kRootTableMinRows = 301;
constexpr float kRootTableSize = 16384.0f;
// Window sums of squares stay below 2^31 up to this half window, so 32-bit sums serve.
constexpr int kNarrowSumsMaxHalf = 90;

// Truncation toward zero that stays defined for every double (NaN gives 0).
int TruncToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// Running column sums over a band of rows [lo, hi] that only moves down.
class CRowBand {
public:
    explicit CRowBand(int firstRow) : m_lo(firstRow), m_hi(firstRow - 1) {}

    // Moves the band to [lo, hi] (hi below lo for an empty band): add(row) for each row that
    // enters, remove(row) for each row that leaves.
    template <typename Add, typename Remove>
    void MoveTo(int lo, int hi, Add add, Remove remove) {
        while (m_hi < hi) add(++m_hi);
        while (m_lo < lo) {
            if (m_lo <= m_hi) remove(m_lo);
            ++m_lo;
        }
    }
    int Rows() const { return std::max(m_hi - m_lo + 1, 0); }

private:
    int m_lo;
    int m_hi;
};

// The Sauvola threshold of a window of n pixels with grey sum m and sum of squares l, in single
// precision as the method states; the vector form below repeats it operation by operation.
struct CSauvolaRule {
    double k;
    bool rootTable;

    float Threshold(float m, float l, int64_t n) const {
        const float count = static_cast<float>(std::max<int64_t>(n, 1));
        const float denominator = static_cast<float>(std::max<int64_t>(n, 2) - 1);
        const float mean = m / count;
        // Rounding can take a flat window's variance a little below zero.
        const float var = std::max((l - m * m / count) / denominator, 0.0f);
        float sd = std::sqrt(var);
        if (rootTable && var < kRootTableSize) {
            sd = static_cast<float>(static_cast<int>(std::sqrt(static_cast<float>(static_cast<int>(var)))));
        }
        return static_cast<float>(mean * (1.0 + k * (sd / 128.0 - 1.0)));
    }
};

// Pass 1, one row at a time: foreground (1) where grey < the Sauvola threshold of the pixel's
// window, clamped to the image.  Sum is uint32_t (wrapping; window differences stay exact) for
// half windows up to kNarrowSumsMaxHalf, else uint64_t.
template <typename Sum>
class CForegroundRows {
public:
    CForegroundRows(unsigned char* const* gray, int w, int h, int r, CSauvolaRule rule)
        : m_gray(gray), m_w(w), m_h(h), m_r(r), m_rule(rule), m_colSum(w, 0), m_colSquares(w, 0), m_sum(w + 1),
          m_squares(w + 1), m_band(0) {}

    void Row(int y, unsigned char* fg) {
        const int w = m_w, r = m_r;
        m_band.MoveTo(
            std::max(y - r, 0), std::min(y + r, m_h - 1),
            [&](int row) {
                runningsums::AddRow(m_colSum.data(), m_gray[row], w, runningsums::Identity);
                runningsums::AddRow(m_colSquares.data(), m_gray[row], w, runningsums::Square);
            },
            [&](int row) {
                runningsums::SubtractRow(m_colSum.data(), m_gray[row], w, runningsums::Identity);
                runningsums::SubtractRow(m_colSquares.data(), m_gray[row], w, runningsums::Square);
            });
        runningsums::PrefixSums(m_colSum.data(), w, m_sum.data());
        runningsums::PrefixSums(m_colSquares.data(), w, m_squares.data());
        const int64_t rows = m_band.Rows();
        const unsigned char* g = m_gray[y];

        // Columns whose window is cut by the image edge: the general form.
        const auto general = [&](int x) {
            const int x0 = std::max(x - r, 0), x1 = std::min(x + r, w - 1);
            const float m = static_cast<float>(static_cast<Sum>(m_sum[x1 + 1] - m_sum[x0]));
            const float l = static_cast<float>(static_cast<Sum>(m_squares[x1 + 1] - m_squares[x0]));
            fg[x] = g[x] < m_rule.Threshold(m, l, rows * (x1 - x0 + 1)) ? 1 : 0;
        };
        const int first = std::min(r, w), last = std::max(w - r, first);  // full windows: [first, last)
        for (int x = 0; x < first; ++x) general(x);
        int x = first;
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Sum, uint32_t>) x = FullWindows(first, last, rows * (2 * r + 1), g, fg);
#endif
        for (; x < last; ++x) general(x);
        for (x = last; x < w; ++x) general(x);
    }

private:
#if defined(__SSE2__)
    // Four pixels at a time from `first`; returns the first column not done.
    int FullWindows(int first, int last, int64_t n, const unsigned char* g, unsigned char* fg) const {
        const int r = m_r;
        const __m128 count = _mm_set1_ps(static_cast<float>(std::max<int64_t>(n, 1)));
        const __m128 denominator = _mm_set1_ps(static_cast<float>(std::max<int64_t>(n, 2) - 1));
        const __m128 limit = _mm_set1_ps(kRootTableSize);
        const __m128d k = _mm_set1_pd(m_rule.k), one = _mm_set1_pd(1.0), scale = _mm_set1_pd(128.0);
        const auto load = [](const Sum* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        // The bracket 1 + k (sd / 128 - 1) times the mean, in double, two lanes at a time.
        const auto scaled = [&](__m128d mean, __m128d sd) {
            return _mm_mul_pd(mean, _mm_add_pd(one, _mm_mul_pd(k, _mm_sub_pd(_mm_div_pd(sd, scale), one))));
        };
        int x = first;
        for (; x + 4 <= last; x += 4) {
            const __m128 m = _mm_cvtepi32_ps(_mm_sub_epi32(load(&m_sum[x + r + 1]), load(&m_sum[x - r])));
            const __m128 l = _mm_cvtepi32_ps(_mm_sub_epi32(load(&m_squares[x + r + 1]), load(&m_squares[x - r])));
            const __m128 mean = _mm_div_ps(m, count);
            const __m128 var = _mm_max_ps(_mm_div_ps(_mm_sub_ps(l, _mm_div_ps(_mm_mul_ps(m, m), count)), denominator),
                                          _mm_setzero_ps());
            __m128 sd = _mm_sqrt_ps(var);
            if (m_rule.rootTable) {
                const __m128 whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(var));
                const __m128 root = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_sqrt_ps(whole)));
                const __m128 small = _mm_cmplt_ps(var, limit);
                sd = _mm_or_ps(_mm_and_ps(small, root), _mm_andnot_ps(small, sd));
            }
            const __m128d lo = scaled(_mm_cvtps_pd(mean), _mm_cvtps_pd(sd));
            const __m128d hi = scaled(_mm_cvtps_pd(_mm_movehl_ps(mean, mean)), _mm_cvtps_pd(_mm_movehl_ps(sd, sd)));
            const __m128 t = _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
            const __m128 v = _mm_setr_ps(g[x], g[x + 1], g[x + 2], g[x + 3]);
            const int below = _mm_movemask_ps(_mm_cmplt_ps(v, t));
            for (int i = 0; i < 4; ++i) fg[x + i] = static_cast<unsigned char>((below >> i) & 1);
        }
        return x;
    }
#endif

    unsigned char* const* m_gray;
    int m_w, m_h, m_r;
    CSauvolaRule m_rule;
    std::vector<Sum> m_colSum, m_colSquares, m_sum, m_squares;
    CRowBand m_band;
};

// Pass 2, one row at a time, trailing pass 1 by the background reach: the background image
// (background pixels keep their grey value, foreground pixels take the truncated mean of the
// background pixels of rows max(y - 20, 0) + 1 .. min(y + 20, h - 1) and the same columns, 0
// when there are none) and the statistics of the foreground depth and of the background.
class CBackgroundRows {
public:
    CBackgroundRows(unsigned char* const* gray, int w, int h, const std::vector<unsigned char>& ring)
        : m_gray(gray), m_w(w), m_h(h), m_ring(ring), m_colCount(w, 0), m_colSum(w, 0), m_count(w + 1), m_sum(w + 1),
          m_band(1) {}

    const unsigned char* Foreground(int y) const { return m_ring.data() + static_cast<size_t>(y % kRingRows) * m_w; }

    void Row(int y, unsigned char* b) {
        const int w = m_w, reach = kBackgroundReach;
        m_band.MoveTo(std::max(y - reach, 0) + 1, std::min(y + reach, m_h - 1), [&](int row) { Update(row, 1); },
                      [&](int row) { Update(row, -1); });
        runningsums::PrefixSums(m_colCount.data(), w, m_count.data());
        runningsums::PrefixSums(m_colSum.data(), w, m_sum.data());
        const unsigned char* g = m_gray[y];
        const unsigned char* fg = Foreground(y);
        int64_t depth = 0, count = 0, sum = 0;
        for (int x = 0; x < w; ++x) {
            if (!fg[x]) {
                b[x] = g[x];
                count += 1;
                sum += g[x];
                continue;
            }
            const int x0 = std::max(x - reach, 0) + 1, x1 = std::min(x + reach, w - 1);
            const uint32_t c = x1 >= x0 ? m_count[x1 + 1] - m_count[x0] : 0;
            const uint32_t s = x1 >= x0 ? m_sum[x1 + 1] - m_sum[x0] : 0;
            const int level = c ? static_cast<int>(static_cast<float>(s) / static_cast<float>(c)) : 0;
            b[x] = static_cast<unsigned char>(level);
            depth += level - g[x];
        }
        m_depthSum += depth;
        // The background statistics leave out the first row and the first column.
        if (y >= 1) {
            if (!fg[0]) count -= 1, sum -= g[0];
            m_backgroundCount += count;
            m_backgroundSum += sum;
        }
    }

    int64_t DepthSum() const { return m_depthSum; }
    int64_t BackgroundCount() const { return m_backgroundCount; }
    int64_t BackgroundSum() const { return m_backgroundSum; }

private:
    void Update(int row, int sign) {
        const unsigned char* g = m_gray[row];
        const unsigned char* fg = Foreground(row);
        for (int x = 0; x < m_w; ++x) {
            const int keep = fg[x] ? 0 : sign;
            m_colCount[x] = static_cast<uint16_t>(m_colCount[x] + keep);
            m_colSum[x] = static_cast<uint16_t>(m_colSum[x] + keep * g[x]);
        }
    }

    unsigned char* const* m_gray;
    int m_w, m_h;
    const std::vector<unsigned char>& m_ring;
    // At most 40 rows: counts up to 40 and sums up to 40 * 255 fit 16 bits.
    std::vector<uint16_t> m_colCount, m_colSum;
    std::vector<uint32_t> m_count, m_sum;
    CRowBand m_band;
    int64_t m_depthSum = 0, m_backgroundCount = 0, m_backgroundSum = 0;
};

// Runs passes 1 and 2 over the whole image; background receives the background image.
template <typename Sum>
CBackgroundRows Estimate(unsigned char* const* gray, int w, int h, int r, CSauvolaRule rule, std::vector<unsigned char>& ring,
                         unsigned char* background) {
    CForegroundRows<Sum> foreground(gray, w, h, r, rule);
    CBackgroundRows rows(gray, w, h, ring);
    int ready = 0;  // foreground rows done
    for (int y = 0; y < h; ++y) {
        for (; ready <= std::min(y + kBackgroundReach, h - 1); ++ready) {
            foreground.Row(ready, ring.data() + static_cast<size_t>(ready % kRingRows) * w);
        }
        rows.Row(y, background + static_cast<size_t>(y) * w);
    }
    return rows;
}

}  // namespace

int CSauvolaBinary::Binarize() {
    const int w = m_nWidth, h = m_nHeight;
    if (w < 1 || h < 1 || !m_ppGray || !m_ppBz) return 0;
    unsigned char* const* gray = m_ppGray;
    const int r = std::max(m_nWindow / 2, 0);
    const CSauvolaRule rule{m_dK, h >= kRootTableMinRows};

    // Every byte of the background image is written by pass 2.
    const std::unique_ptr<unsigned char[]> background(new unsigned char[static_cast<size_t>(w) * h]);
    std::vector<unsigned char> ring(static_cast<size_t>(kRingRows) * w);
    const CBackgroundRows stats = r <= kNarrowSumsMaxHalf
                                      ? Estimate<uint32_t>(gray, w, h, r, rule, ring, background.get())
                                      : Estimate<uint64_t>(gray, w, h, r, rule, ring, background.get());

    // The contrast limit d(v) for a pixel whose background level is v.  A foreground lighter
    // than its background on the whole gives a depth of 0, not a wrapped huge one.
    double meanBackground =
        static_cast<double>(stats.BackgroundSum()) / static_cast<double>(std::max<int64_t>(stats.BackgroundCount(), 1));
    if (std::fabs(meanBackground) < 1e-8) meanBackground = 1.0;
    const int64_t foregroundShare = int64_t(w) * h - stats.BackgroundCount();
    const int64_t depth = std::max<int64_t>(stats.DepthSum(), 0) / (foregroundShare != 0 ? foregroundShare : 1);
    int limit[256];
    for (int v = 0; v < 256; ++v) {
        const double e = std::exp(2.0 * (1.0 + m_dP) / (1.0 - m_dP) - 4.0 * v / ((1.0 - m_dP) * meanBackground));
        limit[v] = TruncToInt(m_dQ * static_cast<double>(depth) * (m_dF + (1.0 - m_dF) / (1.0 + e)));
    }

    // Pass 3: black where the pixel lies more than the limit below its background.  Only pixels
    // darker than their background can qualify (the limit is never negative).
    std::vector<unsigned char> mask(w);
    for (int y = 0; y < h; ++y) {
        const unsigned char* g = gray[y];
        const unsigned char* b = background.get() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const int v = b[x], d = v - g[x];
            mask[x] = d > 0 && d > limit[v];
        }
        maskbits::Pack(mask.data(), w, m_ppBz[y]);
    }
    return 1;
}

unsigned int CSauvolaBinary::BoxIntegralEx(unsigned int** integral, int width, int height, int y, int x, int ry,
                                           int rx) {
    if (!integral || width < 1 || height < 1) return 0;
    const int y0 = std::clamp(y - ry, 0, height - 1), x0 = std::clamp(x - rx, 0, width - 1);
    const int y1 = std::clamp(y + ry, 0, height - 1), x1 = std::clamp(x + rx, 0, width - 1);
    if (y1 <= y0 || x1 <= x0) return 0;
    return integral[y1][x1] - integral[y0][x1] - integral[y1][x0] + integral[y0][x0];
}

unsigned int CSauvolaBinary::BoxIntegral(unsigned int** integral, int width, int height, int y, int x, int h, int w) {
    if (!integral || width < 1 || height < 1) return 0;
    // Rows [top, bottom) and columns [left, right) of the image; entry -1 of the integral is 0.
    const int top = std::clamp(y, 0, height), bottom = std::clamp(y + h, top, height);
    const int left = std::clamp(x, 0, width), right = std::clamp(x + w, left, width);
    if (bottom <= top || right <= left) return 0;
    const auto at = [&](int row, int column) -> unsigned int {
        return (row < 0 || column < 0) ? 0u : integral[row][column];
    };
    return at(bottom - 1, right - 1) - at(top - 1, right - 1) - at(bottom - 1, left - 1) + at(top - 1, left - 1);
}

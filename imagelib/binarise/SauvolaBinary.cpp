#include "imagelib/binarise/SauvolaBinary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imagelib/binarise/RunningSums.h"

namespace {

// The background of a foreground pixel is averaged over this fixed reach, whatever the window.
constexpr int kBackgroundReach = 20;
// Images taller than this take most square roots from a table of truncated roots.
constexpr int kRootTableMinRows = 301;
constexpr int kRootTableSize = 16384;

// Truncation toward zero that stays defined for every double (NaN gives 0).
int TruncToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// Keeps running column sums over a band of rows [lo, hi] that only moves down.
class CRowBand {
public:
    // Moves the band to [lo, hi] (hi may be below lo for an empty band): add(row) for each row
    // that enters, remove(row) for each row that leaves.
    template <typename Add, typename Remove>
    void MoveTo(int lo, int hi, Add add, Remove remove) {
        while (m_hi < hi) add(++m_hi);
        while (m_lo < lo) {
            if (m_lo <= m_hi) remove(m_lo);
            ++m_lo;
        }
    }
    int Rows() const { return std::max(m_hi - m_lo + 1, 0); }

    explicit CRowBand(int firstRow) : m_lo(firstRow), m_hi(firstRow - 1) {}

private:
    int m_lo;
    int m_hi;
};

}  // namespace

int CSauvolaBinary::Binarize() {
    const int w = m_nWidth, h = m_nHeight;
    if (w < 1 || h < 1 || !m_ppGray || !m_ppBz) return 0;
    unsigned char* const* gray = m_ppGray;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);

    std::vector<int> rootTable;
    if (h >= kRootTableMinRows) {
        rootTable.resize(kRootTableSize);
        for (int i = 0; i < kRootTableSize; ++i) rootTable[i] = static_cast<int>(std::sqrt(static_cast<float>(i)));
    }

    // Pass 1: the Sauvola threshold of every pixel's window marks the foreground.
    std::vector<unsigned char> foreground(pixels);
    {
        const int r = std::max(m_nWindow / 2, 0);
        std::vector<uint64_t> colSum(w, 0), colSquares(w, 0), sum(w + 1), squares(w + 1);
        CRowBand band(0);
        const auto add = [&](int y) {
            runningsums::AddRow(colSum.data(), gray[y], w, runningsums::Identity);
            runningsums::AddRow(colSquares.data(), gray[y], w, runningsums::Square);
        };
        const auto remove = [&](int y) {
            runningsums::SubtractRow(colSum.data(), gray[y], w, runningsums::Identity);
            runningsums::SubtractRow(colSquares.data(), gray[y], w, runningsums::Square);
        };
        for (int y = 0; y < h; ++y) {
            band.MoveTo(std::max(y - r, 0), std::min(y + r, h - 1), add, remove);
            runningsums::PrefixSums(colSum.data(), w, sum.data());
            runningsums::PrefixSums(colSquares.data(), w, squares.data());
            const int64_t rows = band.Rows();
            const unsigned char* g = gray[y];
            unsigned char* fg = foreground.data() + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const int x0 = std::max(x - r, 0), x1 = std::min(x + r, w - 1);
                const int64_t n = rows * (x1 - x0 + 1);
                const float m = static_cast<float>(sum[x1 + 1] - sum[x0]);
                const float l = static_cast<float>(squares[x1 + 1] - squares[x0]);
                const float count = static_cast<float>(std::max<int64_t>(n, 1));
                const float mean = m / count;
                // Rounding can take a flat window's variance a little below zero.
                const float var =
                    std::max((l - m * m / count) / static_cast<float>(std::max<int64_t>(n, 2) - 1), 0.0f);
                const float sd = (!rootTable.empty() && var < kRootTableSize)
                                     ? static_cast<float>(rootTable[static_cast<int>(var)])
                                     : std::sqrt(var);
                const float t = static_cast<float>(mean * (1.0 + m_dK * (sd / 128.0 - 1.0)));
                fg[x] = g[x] < t ? 1 : 0;
            }
        }
    }

    // Pass 2: the background image, the foreground's mean depth below it and the background level.
    std::vector<unsigned char> background(pixels);
    int64_t depthSum = 0, backgroundCount = 0, backgroundSum = 0;
    {
        std::vector<int32_t> colCount(w, 0), colSum(w, 0);
        std::vector<int64_t> count(w + 1), sum(w + 1);
        const auto update = [&](int y, int sign) {
            const unsigned char* g = gray[y];
            const unsigned char* fg = foreground.data() + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const int32_t keep = fg[x] ? 0 : 1;
                colCount[x] += sign * keep;
                colSum[x] += sign * (keep * g[x]);
            }
        };
        CRowBand band(1);
        const int reach = kBackgroundReach;
        for (int y = 0; y < h; ++y) {
            band.MoveTo(std::max(y - reach, 0) + 1, std::min(y + reach, h - 1), [&](int row) { update(row, 1); },
                        [&](int row) { update(row, -1); });
            runningsums::PrefixSums(colCount.data(), w, count.data());
            runningsums::PrefixSums(colSum.data(), w, sum.data());
            const unsigned char* g = gray[y];
            const unsigned char* fg = foreground.data() + static_cast<size_t>(y) * w;
            unsigned char* b = background.data() + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                if (!fg[x]) {
                    b[x] = g[x];
                    if (y >= 1 && x >= 1) {
                        ++backgroundCount;
                        backgroundSum += g[x];
                    }
                    continue;
                }
                const int x0 = std::max(x - reach, 0) + 1, x1 = std::min(x + reach, w - 1);
                const int64_t c = x1 >= x0 ? count[x1 + 1] - count[x0] : 0;
                const int64_t s = x1 >= x0 ? sum[x1 + 1] - sum[x0] : 0;
                const int level = c ? static_cast<int>(static_cast<float>(s) / static_cast<float>(c)) : 0;
                b[x] = static_cast<unsigned char>(level);
                depthSum += level - g[x];
            }
        }
    }

    // The contrast limit d(v) for a pixel whose background level is v.  A foreground lighter
    // than its background on the whole gives a depth of 0, not a wrapped huge one.
    double meanBackground = static_cast<double>(backgroundSum) / static_cast<double>(std::max<int64_t>(backgroundCount, 1));
    if (std::fabs(meanBackground) < 1e-8) meanBackground = 1.0;
    const int64_t foregroundShare = static_cast<int64_t>(pixels) - backgroundCount;
    const int64_t depth = std::max<int64_t>(depthSum, 0) / (foregroundShare != 0 ? foregroundShare : 1);
    int limit[256];
    for (int v = 0; v < 256; ++v) {
        const double e = std::exp(2.0 * (1.0 + m_dP) / (1.0 - m_dP) - 4.0 * v / ((1.0 - m_dP) * meanBackground));
        limit[v] = TruncToInt(m_dQ * static_cast<double>(depth) * (m_dF + (1.0 - m_dF) / (1.0 + e)));
    }

    // Pass 3: black where the pixel lies more than the limit below its background.
    const int bytes = (w + 7) / 8;
    for (int y = 0; y < h; ++y) {
        const unsigned char* g = gray[y];
        const unsigned char* b = background.data() + static_cast<size_t>(y) * w;
        unsigned char* out = m_ppBz[y];
        for (int i = 0; i < bytes; ++i) {
            const int x0 = 8 * i, n = std::min(8, w - x0);
            unsigned bits = 0;
            for (int k = 0; k < n; ++k) {
                const int v = b[x0 + k];
                bits |= static_cast<unsigned>(v - g[x0 + k] > limit[v]) << (7 - k);
            }
            out[i] = static_cast<unsigned char>(bits);
        }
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

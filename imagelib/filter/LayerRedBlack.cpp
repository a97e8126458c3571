#include "imagelib/filter/LayerRedBlack.h"

#include <vector>

#include "imagelib/components/BitTable.h"

namespace {

// Peaks closer to the main one than this are taken for its shoulder.
constexpr int kMinPeakDistance = 49;
// Ink levels are sought at or above this level.
constexpr int kLowestSecondPeak = 51;
// The threshold moves to the least frequent raw level within this distance of the valley.
constexpr int kRefineReach = 10;

// The highest point of the smoothed histogram left of peak x, past the valley that bounds x;
// 0 when there is no such valley at or above kLowestSecondPeak.
int SecondPeakLeftOf(const std::vector<int>& s, int x) {
    int k = x;
    while (k >= 2 && s[k - 1] <= s[k]) --k;
    if (k < 2 || k < kLowestSecondPeak) return 0;
    int best = 0;
    for (int pos = k; pos >= kLowestSecondPeak; --pos) {
        if (s[pos] > s[best]) best = pos;
    }
    return best;
}

}  // namespace

int CLayerRedBlack::GetThreshold(int* h, int n) {
    if (!h || n <= 0) return 0;
    // Recursive smoothing: a weighted pair of neighbouring counts plus most of the previous
    // smoothed value, truncated at each step.
    std::vector<int> s(static_cast<size_t>(n), 0);
    for (int i = 1; i <= n - 2; ++i) {
        double v = 0.06 * h[i - 1];
        v += 0.05 * h[i];
        v += 0.9 * s[i - 1];
        s[i] = static_cast<int>(v);
    }

    int p = 0;
    for (int i = 1; i <= n - 2; ++i) {
        if (s[i] > s[p]) p = i;
    }
    int q = SecondPeakLeftOf(s, p);
    if (p - q <= kMinPeakDistance) q = SecondPeakLeftOf(s, q);

    int t = p;
    if (q < p) {
        for (int pos = q; pos < p; ++pos) {
            if (s[pos] < s[t]) t = pos;
        }
    }

    int w = t;
    for (int j = t - kRefineReach; j <= t + kRefineReach; ++j) {
        if (j < 0 || j >= n) continue;
        if (h[j] < h[w]) w = j;
    }
    return w;
}

int CLayerRedBlack::Layer(CRawImage* red, CRawImage* black) {
    if (!m_pSource || m_pSource->IsEmpty() || m_pSource->m_nBitCount != 24) return 0;
    if (!red || !black || red == black || red == m_pSource || black == m_pSource) return 0;
    const CRawImage& src = *m_pSource;
    const int width = src.m_nWidth, height = src.m_nHeight;
    if (!red->Init(width, height, 1, 300) || !black->Init(width, height, 1, 300)) return 0;

    std::vector<unsigned char> level(static_cast<size_t>(width) * static_cast<size_t>(height));
    int histogram[256] = {};
    int redCount = 0;
    for (int y = 0; y < height; ++y) {
        const unsigned char* s = src.m_ppRows[y];
        unsigned char* redRow = red->m_ppRows[y];
        unsigned char* out = level.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int b = s[3 * x], g = s[3 * x + 1], r = s[3 * x + 2];
            int v;
            if (1.1 * b < r && 1.1 * g < r) {
                redRow[x >> 3] |= Bit[x & 7];
                v = r;
                ++redCount;
            } else {
                v = (30 * r + 59 * g + 11 * b) / 100;
            }
            out[x] = static_cast<unsigned char>(v);
            ++histogram[v];
        }
    }

    const int threshold = GetThreshold(histogram, 256);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = level.data() + static_cast<size_t>(y) * width;
        unsigned char* blackRow = black->m_ppRows[y];
        for (int x = 0; x < width; ++x) {
            if (in[x] <= threshold) blackRow[x >> 3] |= Bit[x & 7];
        }
    }
    return redCount;
}

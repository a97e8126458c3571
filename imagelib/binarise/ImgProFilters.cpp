// CImgPro's grey-image tools: impulse-noise filter, grey closing, edge marker, window deviation
// and histogram.  They work in place on the grey rows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "imagelib/binarise/BinaryConventions.h"
#include "imagelib/binarise/ImgPro.h"

namespace {

// Filter leaves a margin of this many pixels untouched and replaces a pixel whose trimmed
// neighbourhood mean differs from it by more than kImpulse.
constexpr int kFilterMargin = 5;
constexpr int kImpulse = 30;

using Plane = std::vector<std::vector<unsigned char>>;

// For every pixel whose (2a + 1) square lies inside the image, the extreme (pick = max or min)
// of src over that square goes to dst; dst keeps its other pixels.  Rows first, then columns.
template <typename Pick>
void SquareExtreme(const Plane& src, Plane& dst, int a, Pick pick) {
    const int h = static_cast<int>(src.size()), w = static_cast<int>(src[0].size());
    Plane along(h, std::vector<unsigned char>(w, 0));
    for (int y = 0; y < h; ++y) {
        for (int x = a; x < w - a; ++x) {
            unsigned char v = src[y][x - a];
            for (int i = x - a + 1; i <= x + a; ++i) v = pick(v, src[y][i]);
            along[y][x] = v;
        }
    }
    for (int y = a; y < h - a; ++y) {
        for (int x = a; x < w - a; ++x) {
            unsigned char v = along[y - a][x];
            for (int i = y - a + 1; i <= y + a; ++i) v = pick(v, along[i][x]);
            dst[y][x] = v;
        }
    }
}

}  // namespace

int CImgPro::Filter() {
    const int w = Width(), h = Height();
    if (!m_ppGray || w <= 0 || h <= 0) return 1;
    m_filterCopy.assign(h, {});
    for (int y = 0; y < h; ++y) m_filterCopy[y].assign(m_ppGray[y], m_ppGray[y] + w);
    if (h > 2 * kFilterMargin && w > 2 * kFilterMargin) {
        for (int y = kFilterMargin; y <= h - kFilterMargin - 1; ++y) {
            for (int x = kFilterMargin; x <= w - kFilterMargin - 1; ++x) {
                const int a = GetAVG(x, y), g = m_ppGray[y][x];
                m_filterCopy[y][x] = static_cast<unsigned char>(std::abs(a - g) > kImpulse ? a : g);
            }
        }
        for (int y = kFilterMargin; y <= h - kFilterMargin - 1; ++y) {
            std::copy(m_filterCopy[y].begin() + kFilterMargin, m_filterCopy[y].end(), m_ppGray[y] + kFilterMargin);
        }
    }
    m_filterCopy.clear();
    return 1;
}

int CImgPro::GetAVG(int x, int y) {
    const int w = Width(), h = Height();
    if (!m_ppGray || x < 0 || y < 0 || x >= w || y >= h) return 0;
    // Mean of the square without the pixels in the same quarter-level as its maximum or minimum.
    for (int half = 1; half <= 2; ++half) {
        if (x < half || y < half || x + half >= w || y + half >= h) break;
        int hi = 0, lo = 255;
        for (int yy = y - half; yy <= y + half; ++yy) {
            for (int xx = x - half; xx <= x + half; ++xx) {
                hi = std::max<int>(hi, m_ppGray[yy][xx]);
                lo = std::min<int>(lo, m_ppGray[yy][xx]);
            }
        }
        int sum = 0, count = 0;
        for (int yy = y - half; yy <= y + half; ++yy) {
            for (int xx = x - half; xx <= x + half; ++xx) {
                const int v = m_ppGray[yy][xx];
                if (v / 4 == hi / 4 || v / 4 == lo / 4) continue;
                sum += v;
                count += 1;
            }
        }
        if (count > 0) return sum / count;
    }
    // No pixel left: the already filtered neighbours above and to the left (the grey image
    // itself outside a Filter run).
    if (x < 1 || y < 1 || x + 1 >= w) return m_ppGray[y][x];
    const auto at = [&](int yy, int xx) -> int {
        return m_filterCopy.empty() ? m_ppGray[yy][xx] : m_filterCopy[yy][xx];
    };
    return (at(y - 1, x - 1) + at(y - 1, x) + at(y - 1, x + 1) + at(y, x - 1)) >> 2;
}

int CImgPro::morFilter(int a) {
    const int w = Width(), h = Height();
    if (!m_ppGray || a < 0 || w < 2 * a + 1 || h < 2 * a + 1) return 1;
    Plane image(h);
    for (int y = 0; y < h; ++y) image[y].assign(m_ppGray[y], m_ppGray[y] + w);
    // Closing: maxima over the square, then minima over the square of the maxima.
    Plane closed = image;
    SquareExtreme(image, closed, a, [](unsigned char p, unsigned char q) { return std::max(p, q); });
    image = closed;
    SquareExtreme(image, closed, a, [](unsigned char p, unsigned char q) { return std::min(p, q); });
    for (int y = a; y < h - a; ++y) {
        for (int x = a; x < w - a; ++x) m_ppGray[y][x] = std::min(m_ppGray[y][x], closed[y][x]);
    }
    return 1;
}

int CImgPro::GetGradient(int s, float t) {
    const int w = Width(), h = Height();
    if (!m_ppGray || w <= 0 || h <= 0 || s < 0) return 1;
    // The window sums of the last half-window, computed for this call when no run holds them.
    const bool own = m_winSums.empty();
    if (own) {
        BuildMeanTable(m_nLastHalf);
        m_winSums.assign(h, Sums(w, 0));
        getAveImgBuf(m_nLastHalf, 0.0f);
    }
    const double limit = t;
    const auto mean = [&](int y, int x) { return m_meanTable[m_winSums[y][x]]; };
    for (int y = s; y <= h - s - 2; ++y) {
        for (int x = s; x <= w - s - 2; ++x) {
            const double d = std::fabs(mean(y, x) - mean(y + 1, x + 1)) + std::fabs(mean(y + 1, x) - mean(y, x + 1));
            m_ppGray[y][x] = d > limit ? 255 : 0;
        }
    }
    if (own) m_winSums.clear();
    return 1;
}

double CImgPro::GetSqrRoot(int x, int y, int a) {
    const int w = Width(), h = Height();
    if (!m_ppGray || a < 0 || x - a < 0 || y - a < 0 || x + a >= w || y + a >= h) return 0.0;
    double sum = 0.0, squares = 0.0;
    for (int yy = y - a; yy <= y + a; ++yy) {
        for (int xx = x - a; xx <= x + a; ++xx) {
            const double v = m_ppGray[yy][xx];
            sum += v;
            squares += v * v;
        }
    }
    const double n = (2.0 * a + 1) * (2.0 * a + 1);
    const double m = sum * (1.0 / n);
    return std::sqrt(std::max(squares / n - m * m, 0.0));
}

void CImgPro::GetHisto() {
    if (!m_ppGray || m_nGrayWidth <= 0 || m_nGrayHeight <= 0) {
        std::fill(m_histo, m_histo + 256, int64_t{0});
        return;
    }
    GreyHistogram(m_ppGray, 0, Width(), 0, Height(), m_histo);
}

// CImgPro: buffers, window sums, the stroke rule and the global-and-local binarisers.
#include "imagelib/binarise/ImgPro.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imagelib/binarise/BinaryConventions.h"
#include "imagelib/binarise/ConThld.h"

namespace {

// 15 x 15 x 255 is the largest window sum that 16 bits hold.
constexpr int kMaxHalfWindow = 7;
bool ValidHalf(int a) { return a >= 0 && a <= kMaxHalfWindow; }

// Pixels darker than this are text whatever their window says.
constexpr int kDarkLimit = 40;
// SubText's fixed window and the parameters it records.
constexpr int kSubTextHalf = 7;
constexpr float kSubTextContrast = 20.0f;

}  // namespace

void CImgPro::SetGrayImgBuf(int width, int height, unsigned char** rows) {
    m_nGrayWidth = width;
    m_nGrayHeight = height;
    m_ppGray = rows;
}

void CImgPro::SetBzImgBuf(int width, int height, unsigned char** rows) {
    m_nBzWidth = width;
    m_nBzHeight = height;
    m_ppBz = rows;
    ClearBinaryRows(rows, width, height);
}

tagSIZE CImgPro::GetSize() const {
    tagSIZE size;
    size.cx = m_nGrayWidth;
    size.cy = m_nGrayHeight;
    return size;
}

bool CImgPro::Ready() const {
    return m_ppGray && m_ppBz && m_nGrayWidth > 0 && m_nGrayHeight > 0 && m_nBzWidth >= m_nGrayWidth &&
           m_nBzHeight >= m_nGrayHeight;
}

void CImgPro::BuildMeanTable(int a) {
    const int n = (2 * a + 1) * (2 * a + 1);
    if (n == m_nArea && !m_meanTable.empty()) return;
    m_nArea = n;
    m_meanTable.resize(static_cast<size_t>(n) * 256);
    const double inverse = 1.0 / n;
    for (size_t i = 0; i < m_meanTable.size(); ++i) m_meanTable[i] = static_cast<double>(i) * inverse;
}

void CImgPro::RowSums(int row, int a, uint16_t* out) const {
    const int w = Width();
    if (w < 2 * a + 1) return;
    const unsigned char* g = m_ppGray[row];
    unsigned sum = 0;
    for (int x = 0; x <= 2 * a; ++x) sum += g[x];
    out[a] = static_cast<uint16_t>(sum);
    for (int x = a + 1; x <= w - a - 1; ++x) {
        sum += g[x + a];
        sum -= g[x - a - 1];
        out[x] = static_cast<uint16_t>(sum);
    }
}

void CImgPro::aveline(int row, int a, float) {
    const int slots = 2 * a + 2;
    if (!ValidHalf(a) || static_cast<int>(m_rowSums.size()) != slots || row < 0 || row >= Height()) return;
    RowSums(row, a, m_rowSums[m_nNextSlot].data());
    m_nLastSlot = m_nNextSlot;
    m_nNextSlot = (m_nNextSlot + 1) % slots;
}

template <typename PerRow>
void CImgPro::SlideWindows(int a, PerRow perRow) {
    const int w = Width(), h = Height();
    // Without a window inside the image there is nothing to sum.
    if (!ValidHalf(a) || w < 2 * a + 1 || h < 2 * a + 1) return;
    const int slots = 2 * a + 2;
    m_rowSums.assign(slots, Sums(w, 0));
    m_nNextSlot = 0;
    for (int r = 0; r < std::min(h, slots); ++r) aveline(r, a, 0.0f);
    Sums window(w, 0);
    for (int r = 0; r <= 2 * a; ++r) {
        const uint16_t* rs = RingRow(r);
        for (int x = a; x <= w - a - 1; ++x) window[x] = static_cast<uint16_t>(window[x] + rs[x]);
    }
    m_nNextSlot = 0;
    m_nLastSlot = slots - 1;
    perRow(a, window.data());
    // Each further row: the previous row's sums plus the entering row minus the leaving one;
    // then the leaving row's slot takes the next row to enter.
    for (int y = a + 1; y <= h - a - 1; ++y) {
        const uint16_t* entering = RingRow(y + a);
        const uint16_t* leaving = RingRow(y - a - 1);
        for (int x = a; x <= w - a - 1; ++x) window[x] = static_cast<uint16_t>(window[x] + entering[x] - leaving[x]);
        if (y + a + 1 < h) aveline(y + a + 1, a, 0.0f);
        perRow(y, window.data());
    }
    m_rowSums.clear();
}

int CImgPro::getAveImgBuf(int a, float) {
    if (m_winSums.empty()) return 0;
    for (Sums& row : m_winSums) std::fill(row.begin(), row.end(), 0);
    if (static_cast<int>(m_winSums.size()) < Height()) return 1;
    SlideWindows(a, [&](int y, const uint16_t* window) { std::copy(window, window + Width(), m_winSums[y].begin()); });
    return 1;
}

void CImgPro::StrokeRule(int s, float k) {
    if (!ValidHalf(s)) return;
    const int w = Width(), h = Height();
    BuildMeanTable(s);

    // A neighbour point is darker-around when its window mean exceeds the pixel by more than k.
    // Row y needs the window sums of rows y - s, y and y + s: the last 2s + 1 rows are kept.
    const double contrast = k;
    const double* mean = m_meanTable.data();
    const int kept = 2 * s + 1;
    std::vector<Sums> recent(kept, Sums(w, 0));
    SlideWindows(s, [&](int row, const uint16_t* window) {
        std::copy(window, window + w, recent[row % kept].begin());
        const int y = row - s;
        if (y < 2 * s || y >= h - 2 * s) return;
        const uint16_t* up = recent[(y - s) % kept].data();
        const uint16_t* mid = recent[y % kept].data();
        const uint16_t* down = recent[row % kept].data();
        const unsigned char* g = m_ppGray[y];
        unsigned char* out = m_ppBz[y];
        for (int x = 2 * s; x < w - 2 * s; ++x) {
            const double v = g[x];
            const auto darker = [&](const uint16_t* sums, int column) { return mean[sums[column]] - v > contrast; };
            const bool axis = (darker(up, x) && darker(down, x)) || (darker(mid, x - s) && darker(mid, x + s));
            if (!axis) continue;
            const bool diagonal =
                (darker(up, x - s) && darker(down, x + s)) || (darker(down, x - s) && darker(up, x + s));
            if (diagonal) SetBlackPixel(out, x);
        }
    });
    m_nLastHalf = s;
    m_fLastContrast = k;
    m_nProMode = 1;
}

int CImgPro::Binarize(int s, float k) {
    if (m_nProMode == 1) return 1;
    if (Ready()) StrokeRule(s, k);
    return 1;
}

void CImgPro::FillOut(unsigned char** out) const {
    for (int y = 0; y < Height(); ++y) std::memset(out[y], 255, static_cast<size_t>(Width()));
}

int CImgPro::Binarize(int s, float k, unsigned char** out) {
    if (m_nProMode == 1) return 1;
    if (!Ready() || !out) return 1;
    FillOut(out);
    StrokeRule(s, k);
    // Everything but the strokes goes to out.
    for (int y = 0; y < Height(); ++y) {
        const unsigned char* g = m_ppGray[y];
        const unsigned char* bits = m_ppBz[y];
        unsigned char* o = out[y];
        for (int x = 0; x < Width(); ++x) {
            if (!IsBlackPixel(bits, x)) o[x] = g[x];
        }
    }
    return 1;
}

int CImgPro::binary(bzMethod method, int a, float k) {
    if (method == bzStroke) {
        Binarize(a, k);
    } else if (method == bzGlobalLocal) {
        Binarize2(a, k);
    }
    return 1;
}

int CImgPro::RunThreshold() const {
    CConThld threshold;
    threshold.SetInImgBuf(Width(), Height(), m_ppGray);
    threshold.GetRunHisto();
    threshold.GetSlideProfile();
    return threshold.GetThres();
}

void CImgPro::GlobalLocalPass(int a, unsigned char** out) {
    const int w = Width(), h = Height();
    // The pass needs the window of row a and the ring of 2a + 2 rows below it.
    if (h < 2 * a + 2 || w < 2 * a + 1) return;
    BuildMeanTable(a);
    const int t = RunThreshold();
    const int n = 2 * a + 1;
    const double area = m_nArea;
    SlideWindows(a, [&](int y, const uint16_t* window) {
        if (y > h - a - 2) return;  // the last row with a full window is not processed
        const unsigned char* g = m_ppGray[y];
        unsigned char* bits = m_ppBz[y];
        for (int x = a; x <= w - a - 1; ++x) {
            const int v = g[x];
            if (v > t) {
                if (out) out[y][x] = static_cast<unsigned char>(v);
                continue;
            }
            if (v < kDarkLimit) {
                SetBlackPixel(bits, x);
                continue;
            }
            int64_t squares = 0;
            for (int yy = y - a; yy <= y + a; ++yy) {
                const unsigned char* p = m_ppGray[yy] + (x - a);
                for (int i = 0; i < n; ++i) squares += int(p[i]) * p[i];
            }
            const double m = m_meanTable[window[x]];
            // A flat window's variance may come out a hair below zero: no deviation, not black.
            const double var = static_cast<double>(squares) / area - m * m;
            if (var >= 0.0 && m - 0.2 * std::sqrt(var) > v) {
                SetBlackPixel(bits, x);
            } else if (out) {
                out[y][x] = static_cast<unsigned char>(v);
            }
        }
    });
}

int CImgPro::Binarize2(int a, float k) {
    if (m_nProMode == 1) return 1;
    if (!Ready() || !ValidHalf(a)) return 1;
    GlobalLocalPass(a, nullptr);
    m_nLastHalf = a;
    m_fLastContrast = k;
    return 1;
}

int CImgPro::SubText(unsigned char** out) {
    if (m_nProMode == 1) return 1;
    if (!Ready() || !out) return 1;
    FillOut(out);
    GlobalLocalPass(kSubTextHalf, out);
    m_nLastHalf = kSubTextHalf;
    m_fLastContrast = kSubTextContrast;
    return 1;
}

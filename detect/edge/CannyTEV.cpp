#include "detect/edge/CannyTEV.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imagelib/VectorClones.h"

namespace {

constexpr int kTan22 = 13573;  // tan(22.5 degrees) x 2^15, rounded

// The judgement of one pixel: bit 0 a local maximum above low, bit 1 also above high with no
// edge above it.  The two neighbours across the edge for each direction class: horizontal
// gradient (left, right), vertical (above, below), diagonal with gx and gy of one sign
// (above-left, below-right; zero counts as positive), diagonal of opposite signs (above-right,
// below-left).  A maximum is above the first and at least the second, or above both on the
// diagonals.  Written with selects only (every read is valid whatever the class), so that a
// row's pixels are judged side by side.
CARDIVEX_FORCE_INLINE unsigned char Judge(const int* above, const int* centre, const int* below, const int* x,
                                          const int* y, const unsigned char* mapAbove, int j, int low, int high) {
    const int v = centre[j];
    const int xs = x[j], ys = y[j];
    // 3x3 Sobel of bytes: |gx|, |gy| <= 1020, so every product fits an int.
    const int ax = xs < 0 ? -xs : xs;
    const int ay = (ys < 0 ? -ys : ys) << 15;
    const int tg22x = ax * kTan22;
    const int tg67x = tg22x + (ax << 16);  // tan(67.5) = tan(22.5) + 2
    const bool horizontal = ay < tg22x;
    const bool vertical = ay > tg67x;
    const bool sameSign = (xs ^ ys) >= 0;
    const int diagonalFirst = sameSign ? above[j - 1] : above[j + 1];
    const int diagonalSecond = sameSign ? below[j + 1] : below[j - 1];
    const int first = horizontal ? centre[j - 1] : (vertical ? above[j] : diagonalFirst);
    const int second = horizontal ? centre[j + 1] : (vertical ? below[j] : diagonalSecond);
    const int diagonal = !horizontal & !vertical;
    const int maximum = (v > low) & (v > first) & (v >= second + diagonal);
    const int candidate = maximum & (v > high) & (mapAbove[j] != 2);
    return static_cast<unsigned char>(maximum | (candidate << 1));
}

CARDIVEX_VECTOR_CLONES void JudgeRowClones(const int* above, const int* centre, const int* below, const int* x,
                                           const int* y, const unsigned char* mapAbove, int cols, int low, int high,
                                           unsigned char* flags) {
    for (int j = 0; j < cols; ++j) flags[j] = Judge(above, centre, below, x, y, mapAbove, j, low, high);
}

}  // namespace

void CannyJudgeRow(const int* above, const int* centre, const int* below, const int* x, const int* y,
                   const unsigned char* mapAbove, int cols, int low, int high, unsigned char* flags) {
    JudgeRowClones(above, centre, below, x, y, mapAbove, cols, low, high, flags);
}

void CannyJudgeRowReference(const int* above, const int* centre, const int* below, const int* x, const int* y,
                            const unsigned char* mapAbove, int cols, int low, int high, unsigned char* flags) {
    for (int j = 0; j < cols; ++j) {
        const int v = centre[j];
        const int ax = std::abs(x[j]);
        const int ay = std::abs(y[j]) << 15;
        const int tg22x = ax * kTan22;
        const int tg67x = tg22x + (ax << 16);
        bool maximum = false;
        if (v > low) {
            if (ay < tg22x) {
                maximum = v > centre[j - 1] && v >= centre[j + 1];
            } else if (ay > tg67x) {
                maximum = v > above[j] && v >= below[j];
            } else if ((x[j] < 0) == (y[j] < 0)) {
                maximum = v > above[j - 1] && v > below[j + 1];
            } else {
                maximum = v > above[j + 1] && v > below[j - 1];
            }
        }
        const bool candidate = maximum && v > high && mapAbove[j] != 2;
        flags[j] = static_cast<unsigned char>((maximum ? 1 : 0) | (candidate ? 2 : 0));
    }
}

Canny_TEV::Canny_TEV(double low, double high, int aperture, bool L2) {
    if (low > high) std::swap(low, high);
    if (L2) {
        low = std::min(32767.0, low);
        high = std::min(32767.0, high);
        if (low > 0) low *= low;
        if (high > 0) high *= high;
    }
    m_nLow = static_cast<int>(low);
    m_nHigh = static_cast<int>(high);
    m_nAperture = (aperture % 2 == 1 && aperture >= 3 && aperture <= 7) ? aperture : 3;
    m_bL2Gradient = L2;
}

int Canny_TEV::Process(const CRawImage* src, CRawImage& dst) {
    if (src == nullptr || src->IsEmpty() || src->m_nBitCount != 8 || src->m_nWidth > src->m_nRowBytes) return 0;
    m_pSrc = src;
    m_nRows = src->m_nHeight;
    m_nCols = src->m_nWidth;
    const int rows = m_nRows, cols = m_nCols;
    // The derivatives are made a row at a time, just before suppression needs them (it reads the
    // rows i and i - 1), so no whole-image derivative matrices are written and read back.  They
    // are the values Sobel gives.  src and dst may be one image; then the rows are read from a
    // copy, since dst is initialised before they are all read.
    std::vector<int> ring(static_cast<size_t>(4) * cols);
    const auto derivatives = [&](int i, const int*& x, const int*& y) {
        int* gx = ring.data() + static_cast<size_t>(i & 1) * 2 * cols;
        int* gy = gx + cols;
        SobelRow(src->m_ppRows[i > 0 ? i - 1 : 0], src->m_ppRows[i], src->m_ppRows[i + 1 < rows ? i + 1 : rows - 1], cols,
                 gx, gy);
        x = gx;
        y = gy;
    };
    CRawImage kept;
    if (&dst == src) {
        kept = *src;
        src = &kept;
    }
    const int ok = dst.Init(cols, rows, 8, 300);
    if (ok) Suppress(dst, derivatives);
    return ok;
}

int Canny_TEV::CannyProcess(CRawImage& dst, const MatData<int>& gx, const MatData<int>& gy) {
    const int rows = m_nRows, cols = m_nCols;
    if (rows <= 0 || cols <= 0 || gx.rows != rows || gx.cols != cols || gy.rows != rows || gy.cols != cols ||
        dst.IsEmpty() || dst.m_nWidth != cols || dst.m_nHeight != rows || dst.m_nBitCount != 8)
        return 0;
    Suppress(dst, [&gx, &gy](int i, const int*& x, const int*& y) {
        x = gx.rowPtr[i];
        y = gy.rowPtr[i];
    });
    return 1;
}

// Suppression, hysteresis and output; derivatives(i, x, y) points x and y at row i's gx and gy,
// which stay valid while row i + 1's are asked for (rows are asked for once each, in order).
template <typename RowSource>
void Canny_TEV::Suppress(CRawImage& dst, RowSource&& derivatives) const {
    const int rows = m_nRows, cols = m_nCols;
    const int low = m_nLow, high = m_nHigh;
    const ptrdiff_t mapstep = cols + 2;
    // Three magnitude rows of cols + 2 (a zero at each end); the first starts as the zero row
    // above the image.
    std::vector<int> magBuffer(static_cast<size_t>(3 * mapstep), 0);
    int* mag[3] = {magBuffer.data(), magBuffer.data() + mapstep, magBuffer.data() + 2 * mapstep};
    // Map values: 0 weak maximum, 1 never an edge, 2 edge.  The frame is 1.
    // Every inner value is written while the rows are judged, so the map needs no clearing.
    const std::unique_ptr<unsigned char[]> mapStorage(new unsigned char[static_cast<size_t>(mapstep) * (rows + 2)]);
    unsigned char* const map = mapStorage.get();
    std::memset(map, 1, static_cast<size_t>(mapstep));
    std::memset(map + mapstep * (rows + 1), 1, static_cast<size_t>(mapstep));
    std::vector<unsigned char> flags(static_cast<size_t>(cols));
    const int* curX = nullptr;
    const int* curY = nullptr;

    for (int i = 0; i <= rows; ++i) {
        int* norm = mag[i > 0 ? 2 : 1] + 1;
        const int* prevX = curX;
        const int* prevY = curY;
        if (i < rows) {
            derivatives(i, curX, curY);
            const int* x = curX;
            const int* y = curY;
            if (m_bL2Gradient) {
                for (int j = 0; j < cols; ++j) norm[j] = x[j] * x[j] + y[j] * y[j];
            } else {
                for (int j = 0; j < cols; ++j) norm[j] = std::abs(x[j]) + std::abs(y[j]);
            }
            norm[-1] = norm[cols] = 0;
        } else {
            std::fill(norm - 1, norm - 1 + mapstep, 0);
        }
        if (i == 0) continue;  // row 0's magnitudes are in; judge it once row 1's are too

        unsigned char* m = map + mapstep * i + 1;
        m[-1] = m[cols] = 1;
        const int* centre = mag[1] + 1;
        const int* above = mag[0] + 1;
        const int* below = mag[2] + 1;
        const int* x = prevX;
        const int* y = prevY;
        CannyJudgeRow(above, centre, below, x, y, m - mapstep, cols, low, high, flags.data());
        // A maximum seeds when the previous pixel did not, it passes high and the pixel above is
        // no edge yet; other maxima are weak (0), everything else never an edge (1).
        bool prevSeed = false;
        for (int j = 0; j < cols; ++j) {
            const bool maximum = flags[j] & 1;
            const bool candidate = flags[j] >> 1;
            const bool seed = candidate & !prevSeed;
            m[j] = static_cast<unsigned char>(!maximum + 2 * seed);
            prevSeed = maximum & (prevSeed | candidate);
        }
        int* oldest = mag[0];
        mag[0] = mag[1];
        mag[1] = mag[2];
        mag[2] = oldest;
    }

    // Hysteresis: every weak maximum joined to a seed through weak maxima (8 neighbours: left,
    // right, above-left, above, above-right, below-left, below, below-right) becomes an edge.
    // That set does not depend on the order of growth, so the seeds are not listed while the rows
    // are judged (on noisy photos they are a large share of the pixels): the map is searched for
    // them afterwards and each grows on a stack that holds only its growing front.  A pixel that
    // is found again after it has grown finds no weak neighbour left.  The frame holds 1, so no
    // neighbour test leaves the map.
    const ptrdiff_t order[8] = {-1, 1, -mapstep - 1, -mapstep, -mapstep + 1, mapstep - 1, mapstep, mapstep + 1};
    std::vector<unsigned char*> stack;
    stack.reserve(1024);
    unsigned char* const end = map + mapstep * (rows + 1);
    for (unsigned char* seed = map + mapstep; seed < end; ++seed) {
        seed = static_cast<unsigned char*>(std::memchr(seed, 2, static_cast<size_t>(end - seed)));
        if (seed == nullptr) break;
        stack.push_back(seed);
        while (!stack.empty()) {
            unsigned char* p = stack.back();
            stack.pop_back();
            for (ptrdiff_t d : order) {
                if (p[d] == 0) {
                    p[d] = 2;
                    stack.push_back(p + d);
                }
            }
        }
    }

    for (int i = 0; i < rows; ++i) {
        const unsigned char* m = map + mapstep * (i + 1) + 1;
        unsigned char* out = dst.m_ppRows[i];
        for (int j = 0; j < cols; ++j) out[j] = m[j] == 2 ? 255 : 0;
    }
}

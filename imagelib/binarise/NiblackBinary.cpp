#include "imagelib/binarise/NiblackBinary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imagelib/binarise/RunningSums.h"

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

    // The threshold of a window with mean m (truncated) and sum q of g * g / 256, q * 256 divided
    // by the window's height and width in turn.
    const auto threshold = [this, cut](uint64_t m, uint64_t q, double rows, double columns) {
        const double var = std::fabs(static_cast<double>(static_cast<float>(q)) * 256.0 / rows / columns -
                                     static_cast<double>(m) * static_cast<double>(m));
        const int t = static_cast<int>(m) - static_cast<int>(std::sqrt(var) * m_fK);
        return std::min(t, cut);
    };
    const auto squareOver256 = [](unsigned char v) { return (uint32_t(v) * v) >> 8; };

    // The last row and the last column are never part of a window and never tested.
    const int cols = w - 1, lastRow = h - 2;

    if (r < 3 || int64_t(w - 1) * (h - 1) < 500) {
        // One threshold for the whole image; its mean is taken over the full width and height.
        uint64_t s = 0, q = 0;
        for (int y = 0; y <= lastRow; ++y) {
            for (int x = 0; x < cols; ++x) {
                s += gray[y][x];
                q += squareOver256(gray[y][x]);
            }
        }
        // The mean divides by the full height and width, though the sums leave out a row and a column.
        const int t = threshold(s / uint64_t(h) / uint64_t(w), q, h, w);
        for (int y = 0; y <= lastRow; ++y) PackBelow(gray[y], cols, t, m_ppBz[y], true);
        return 1;
    }

    // Local case.  Window centres run over rows r + 1 .. h - r - 2 and columns r + 1 .. w - r - 2;
    // a pixel outside them takes the window of the nearest centre.  The bottom band is 2r + 1
    // rows deep: its upper rows are also tested against the windows of the last centre row.
    const int d = 2 * r + 1;
    const uint32_t area = uint32_t(d) * d;
    const int firstCentre = r + 1, lastCentreRow = h - r - 2, lastCentreCol = w - r - 2;
    const auto centreColumn = [&](int x) { return std::clamp(x, firstCentre, lastCentreCol); };

    std::vector<uint32_t> colSum(w, 0), colSquares(w, 0), sum(w + 1), squares(w + 1);
    const auto add = [&](int y) {
        runningsums::AddRow(colSum.data(), gray[y], w, runningsums::Identity);
        runningsums::AddRow(colSquares.data(), gray[y], w, squareOver256);
    };
    const auto remove = [&](int y) {
        runningsums::SubtractRow(colSum.data(), gray[y], w, runningsums::Identity);
        runningsums::SubtractRow(colSquares.data(), gray[y], w, squareOver256);
    };
    // Window sums over columns cx - r .. cx + r; 32-bit differences of the prefix sums are exact.
    const auto windowThreshold = [&](int cx) {
        return threshold(uint32_t(sum[cx + r + 1] - sum[cx - r]) / area, uint32_t(squares[cx + r + 1] - squares[cx - r]),
                         static_cast<double>(area), 1.0);
    };

    // Thresholds of the last centre row, for the upper rows of the bottom band.
    std::vector<int> bottom(w, 0);
    for (int y = lastCentreRow - r; y <= lastCentreRow + r; ++y) add(y);
    runningsums::PrefixSums(colSum.data(), w, sum.data());
    runningsums::PrefixSums(colSquares.data(), w, squares.data());
    for (int cx = firstCentre; cx <= lastCentreCol; ++cx) bottom[cx] = windowThreshold(cx);
    std::fill(colSum.begin(), colSum.end(), 0u);
    std::fill(colSquares.begin(), colSquares.end(), 0u);

    int bandTop = firstCentre - r, bandBottom = firstCentre - r - 1;  // rows summed: [top, bottom]
    const int bottomBandTop = h - 2 * r - 2;
    for (int y = 0; y <= lastRow; ++y) {
        const int cy = std::clamp(y, firstCentre, lastCentreRow);
        while (bandBottom < cy + r) add(++bandBottom);
        while (bandTop < cy - r) remove(bandTop++);
        runningsums::PrefixSums(colSum.data(), w, sum.data());
        runningsums::PrefixSums(colSquares.data(), w, squares.data());

        const bool alsoBottom = y >= bottomBandTop && cy < lastCentreRow;
        const unsigned char* g = gray[y];
        unsigned char* out = m_ppBz[y];
        for (int x = 0; x < cols; ++x) {
            const int v = g[x];
            if (v >= cut) continue;  // no threshold exceeds the cut
            const int cx = centreColumn(x);
            if (v < windowThreshold(cx) || (alsoBottom && v < bottom[cx])) SetBlackPixel(out, x);
        }
    }
    return 1;
}

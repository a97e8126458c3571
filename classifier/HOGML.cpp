// The histogram of oriented gradients (see HOGML.h for the geometry).
#include "classifier/HOGML.h"

#include <algorithm>
#include <cmath>

// Turns an 8-bit grey image into normalised orientation histograms and fits them to a descriptor
// length worked out from the configured sizes. compute finds that length, then cal_HOGML runs the
// stages in order: gradient planes, cell histograms, block vectors. Each stage takes its extent
// from the one before, so an image of another depth passes through as zero cells and ends as no
// blocks. The stages themselves work from the fixed constants and keep no state between calls.
HOGML::HOGML(Size2i window, Size2i block, Size2i blockStride, Size2i cell, int bins) {
    setparameter(window, block, blockStride, cell, bins);
}

int HOGML::setparameter(Size2i window, Size2i block, Size2i blockStride, Size2i cell, int bins) {
    m_window = window;
    m_block = block;
    m_blockStride = blockStride;
    m_cell = cell;
    m_nBins = bins;
    return 0;
}

std::vector<float>& HOGML::compute(CRawImage image, std::vector<float>& descriptor, Size2i winStride,
                                   Size2i padding) const {
    if (winStride == Size2i(0, 0)) winStride = m_cell;
    descriptor.clear();
    // Sizes that cannot describe a window (a zero cell or stride) give an empty descriptor.
    if (m_cell.empty() || m_blockStride.empty() || winStride.empty() || m_nBins < 1) return descriptor;
    const long long paddedWidth = static_cast<long long>(image.m_nWidth) + 2LL * padding.width;
    const long long paddedHeight = static_cast<long long>(image.m_nHeight) + 2LL * padding.height;
    const long long across = paddedWidth < m_window.width ? 0 : (paddedWidth - m_window.width) / winStride.width + 1;
    const long long down = paddedHeight < m_window.height ? 0 : (paddedHeight - m_window.height) / winStride.height + 1;
    const long long blocksAcross = m_window.width < m_block.width ? 0 : (m_window.width - m_block.width) / m_blockStride.width + 1;
    const long long blocksDown = m_window.height < m_block.height ? 0 : (m_window.height - m_block.height) / m_blockStride.height + 1;
    // With the default sizes a block holds 2 x 2 cells of 9 bins and a window 7 x 15 blocks, so n
    // = 2 * 9 * 2 * 7 * 15 = 3780. A block smaller than a cell divides to 0 and leaves the
    // descriptor empty.
    const long long n = static_cast<long long>(m_block.width / m_cell.width) * m_nBins *
                        (m_block.height / m_cell.height) * blocksAcross * blocksDown;
    const long long total = n * across * down;
    if (n <= 0 || total <= 0) return descriptor;
    descriptor.assign(static_cast<size_t>(total), 0.0f);
    const std::vector<float> blocks = cal_HOGML(image);
    // A block list longer than n is cut and a shorter one leaves zeros behind it. With the default
    // sizes a 64 x 128 image gives 7 * 15 * 36 = 3780 values, exactly n.
    std::copy_n(blocks.begin(), std::min<size_t>(blocks.size(), static_cast<size_t>(n)), descriptor.begin());
    return descriptor;
}

std::vector<float> HOGML::cal_HOGML(CRawImage& image) const {
    GradientPlanes planes;
    cal_gradient(image, planes);
    const std::vector<float> cells = cal_cell8x8_gradient_histgram(planes, planes.width, planes.height);
    return cal_cell8x8_block2x2gradient_histgram(cells, planes.height / kCell, planes.width / kCell);
}

void HOGML::cal_gradient(const CRawImage& image, GradientPlanes& planes) const {
    // Cleared first, so that a refused image reports width and height 0 instead of the planes of
    // an earlier call.
    planes = GradientPlanes();
    if (image.IsEmpty() || image.m_nBitCount != 8) return;
    const int w = image.m_nWidth;
    const int h = image.m_nHeight;
    planes.width = w;
    planes.height = h;
    planes.magnitude.assign(static_cast<size_t>(w) * h, 0u);
    planes.orientation.assign(static_cast<size_t>(w) * h, 0.0f);
    for (int y = 1; y < h - 1; ++y) {
        const unsigned char* above = image.m_ppRows[y - 1];
        const unsigned char* row = image.m_ppRows[y];
        const unsigned char* below = image.m_ppRows[y + 1];
        for (int x = 1; x < w - 1; ++x) {
            // On a flat area dx is 0.0001 and dy 0: the angle is 90 degrees, but the magnitude
            // truncates to 0, so the pixel adds nothing to its bins.
            const float dx = static_cast<float>(row[x + 1] - row[x - 1]) + 0.0001f;
            const float dy = static_cast<float>(below[x] - above[x]);
            const float magnitude = std::min(std::sqrt(dx * dx + dy * dy), 255.0f);
            float angle = static_cast<float>(static_cast<double>(std::atan2(dx, dy) * 180.0f) / 3.1415926);
            // Opposite directions share a bin: -30 degrees becomes 150.
            if (angle < 0) angle += 180.0f;
            const size_t at = static_cast<size_t>(y) * w + x;
            planes.magnitude[at] = static_cast<uint32_t>(magnitude);
            planes.orientation[at] = angle;
        }
    }
}

std::vector<float> HOGML::cal_cell8x8_gradient_histgram(const GradientPlanes& planes, int width, int height) const {
    // The planes bound the walk: a width or height beyond them reads nothing outside.
    width = std::min(width, planes.width);
    height = std::min(height, planes.height);
    const int cx = std::max(width, 0) / kCell;
    const int cy = std::max(height, 0) / kCell;
    std::vector<float> cells(static_cast<size_t>(cx) * cy * kBins, 0.0f);
    for (int y = 0; y < cy * kCell; ++y) {
        for (int x = 0; x < cx * kCell; ++x) {
            const size_t at = static_cast<size_t>(y) * planes.width + x;
            const float a = planes.orientation[at];
            const float m = static_cast<float>(planes.magnitude[at]);
            // An angle that rounds up to 180 belongs with 0 degrees: it counts as the far end of
            // bin 8, whose share wraps to bin 0.
            const int d = std::min(static_cast<int>(a / 20.0f), kBins - 1);
            // An angle of 50 with magnitude 100 has d = 2 and share = (50 - 40) * 100 / 20 = 50,
            // so bins 2 and 3 get 50 each. An angle of 170 with magnitude 40 gives 20 to bin 8 and
            // 20 to bin 0.
            const float share = (a - 20.0f * d) * m / 20.0f;
            float* bins = &cells[(static_cast<size_t>(y / kCell) * cx + x / kCell) * kBins];
            bins[d] += m - share;
            bins[(d + 1) % kBins] += share;
        }
    }
    return cells;
}

std::vector<float> HOGML::cal_cell8x8_block2x2gradient_histgram(const std::vector<float>& cells, int cellRows,
                                                                int cellColumns) const {
    const int cy = cellRows;
    const int cx = cellColumns;
    if (cy < 2 || cx < 2 || cells.size() < static_cast<size_t>(cx) * cy * kBins) return {};
    std::vector<float> blocks(static_cast<size_t>(cy - 1) * (cx - 1) * kBlockValues, 0.0f);
    for (int i = 0; i <= cx - 2; ++i) {
        for (int j = 0; j <= cy - 2; ++j) {
            float* block = &blocks[(static_cast<size_t>(i) * (cy - 1) + j) * kBlockValues];
            const int k = i * cy + j;
            // For 8 cells across and 16 down, block 0 takes cells 0, 1, 16 and 17, which lie in
            // cell rows 0 and 2. The largest index, at i = cx-2 and j = cy-2, is cx*cy - 1, so the
            // reads stay inside the list.
            const int members[4] = {k, k + 1, k + cy, k + cy + 1};
            for (int c = 0; c < 4; ++c)
                std::copy_n(&cells[static_cast<size_t>(members[c]) * kBins], kBins, block + c * kBins);
            normalization_block(block, kBlockValues);
        }
    }
    return blocks;
}

void HOGML::normalization_block(float* values, int count) {
    if (!values || count <= 0) return;
    double sum = 0.0;
    for (int v = 0; v < count; ++v) sum += static_cast<double>(values[v]) * values[v];
    // The norm is complete before any value is overwritten: 3 and 4 have norm 5 and become 0.6 and
    // 0.8.
    const double norm = std::sqrt(sum);
    for (int v = 0; v < count; ++v) values[v] = norm == 0.0 ? 0.0f : static_cast<float>(values[v] / norm);
}

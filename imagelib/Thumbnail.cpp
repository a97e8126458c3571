/*
 * Shrinks an image by averaging square blocks of it, then adjusts the contrast of the result.
 * ProcessTo derives one scale for both axes, brings a 1-bit source to bytes and sizes the
 * destination; ReduceBlocks then takes its loop bounds from that destination. Block positions are
 * computed once per axis, and pixels are summed down the columns first and across them second.
 */
#include "imagelib/Thumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imagelib/ColorConvert.h"
#include "imagelib/PixelRows.h"
#include "imagelib/filter/ColorAdjuster.h"

namespace {

// Output size along one dimension: (int)(s x length) in single precision, 0 when that leaves no
// pixel or would not fit comfortably in an int.
int ScaledLength(float s, int length) {
    // Written as a negated test so that a NaN is rejected as well.
    const float v = s * static_cast<float>(length);
    if (!(v >= 1.0f) || v >= 1073741824.0f) return 0;
    return static_cast<int>(v);
}

// First source index of each output index: (int)(a x i) in single precision, kept inside the
// image.
std::vector<int> BlockStarts(float a, int outLength, int srcLength) {
    std::vector<int> starts(static_cast<size_t>(outLength));
    for (int i = 0; i < outLength; ++i) {
        // With a = 2.5 the starts are 0, 2, 5, 7. The clamp leaves each block at least one pixel,
        // so the count in ReduceBlocks cannot be 0.
        starts[i] = std::min(static_cast<int>(a * static_cast<float>(i)), srcLength - 1);
    }
    return starts;
}

// Block means of an image of `channels` bytes a pixel into dst.
void ReduceBlocks(const CRawImage& src, CRawImage& dst, int channels, float a, int n) {
    const int width = src.m_nWidth, height = src.m_nHeight;
    const int outWidth = dst.m_nWidth, outHeight = dst.m_nHeight;
    const std::vector<int> columns = BlockStarts(a, outWidth, width);
    const std::vector<int> rows = BlockStarts(a, outHeight, height);
    std::vector<uint64_t> columnSums(static_cast<size_t>(width) * channels);
    const size_t rowBytes = static_cast<size_t>(dst.m_nRowBytes);

    for (int j = 0; j < outHeight; ++j) {
        // The side n is a cut to an integer: for a = 2.5 it is 2, so rows 0-1, 2-3 and 5-6 are
        // averaged and row 4 enters no block.
        const int top = rows[j], bottom = std::min(top + n, height);
        // Each channel of each source column summed over the block's rows.
        std::fill(columnSums.begin(), columnSums.end(), 0);
        for (int y = top; y < bottom; ++y) {
            const unsigned char* s = src.m_ppRows[y];
            uint64_t* sums = columnSums.data();
            for (int k = 0; k < width * channels; ++k) sums[k] += s[k];
        }
        unsigned char* d = dst.m_ppRows[j];
        for (int i = 0; i < outWidth; ++i) {
            const int left = columns[i], right = std::min(left + n, width);
            const uint64_t count = static_cast<uint64_t>(right - left) * (bottom - top);
            for (int c = 0; c < channels; ++c) {
                uint64_t sum = 0;
                for (int x = left; x < right; ++x) sum += columnSums[static_cast<size_t>(x) * channels + c];
                d[i * channels + c] = static_cast<unsigned char>(sum / count);
            }
        }
        // The destination was allocated without clearing, so its padding has to be written here.
        imagerows::ClearRowTail(d, static_cast<size_t>(outWidth) * channels, rowBytes);
    }
}

}  // namespace

int CCreatThumbImage::ProcessTo(CRawImage* dst) {
    if (!m_pSource || !dst || dst == m_pSource || m_pSource->IsEmpty()) return 0;
    const int bits = m_pSource->m_nBitCount;
    if (bits != 1 && bits != 8 && bits != 24) return 0;

    // The smaller ratio makes both sides fit: 1000 x 500 into 100 x 100 gives ratios 0.1 and 0.2,
    // hence s = 0.1 and a 100 x 50 result.
    const float s = std::min(static_cast<float>(m_size.cx) / static_cast<float>(m_pSource->m_nWidth),
                             static_cast<float>(m_size.cy) / static_cast<float>(m_pSource->m_nHeight));
    const int outWidth = ScaledLength(s, m_pSource->m_nWidth);
    const int outHeight = ScaledLength(s, m_pSource->m_nHeight);
    // Reached also when SetSize was never called, as the size is then 0 x 0. Returning before the
    // conversion below leaves a 1-bit source unchanged.
    if (outWidth == 0 || outHeight == 0) return 0;

    if (bits == 1) CBinToGray(m_pSource).Process();
    // The depth is read again from the source, since the conversion may just have changed it and
    // bits still holds the old value.
    const CRawImage& src = *m_pSource;
    const int channels = src.m_nBitCount / 8;

    const float a = 1.0f / s;
    // When enlarging, a is below 1 and would truncate to an empty block, so the side is raised to
    // 1.
    const int n = std::max(static_cast<int>(a), 1);
    if (!imagerows::InitForOverwrite(dst, outWidth, outHeight, src.m_nBitCount, src.m_nXDpi)) return 0;
    ReduceBlocks(src, *dst, channels, a, n);
    CColorAdjuster(dst).autoContrast(nullptr);
    return 1;
}

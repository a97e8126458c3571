/*
 * Scales a raster in place by a whole factor derived from a target size. Process picks the road:
 * ResizeImage interpolates an enlargement, ReduceImage shrinks, and sizes in between are left
 * alone. Both outcomes end in m_nResizeRatio, whose sign tells the direction. CalReSizeRatio works
 * on the image pointer that Process stores, so without one it returns 0.
 */
#include "corners/ReSizeImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "corners/CornerMath.h"

int ReSizeImage::SetReSizeParams(int width, int height) {
    m_nDstWidth = width;
    m_nDstHeight = height;
    return 1;
}

int ReSizeImage::SetReSizeRatio(float ratio) {
    m_nResizeRatio = corners::TruncToInt(ratio);
    return 1;
}

// Truncates where Process rounds, and touches no pixels: 500 x 500 against 1280 x 960 gives
// max(2.56, 1.92), recorded as 2. A ratio below 1 is recorded as 0.
int ReSizeImage::CalReSizeRatio() {
    if (m_pImage == nullptr || m_pImage->IsEmpty() || m_pImage->m_nWidth <= 0 || m_pImage->m_nHeight <= 0) return 0;
    const float sx = static_cast<float>(m_nDstWidth) / static_cast<float>(m_pImage->m_nWidth);
    const float sy = static_cast<float>(m_nDstHeight) / static_cast<float>(m_pImage->m_nHeight);
    m_nResizeRatio = corners::TruncToInt(std::max(sx, sy));
    return 1;
}

int ReSizeImage::Process(CRawImage* image) {
    if (image == nullptr || image->IsEmpty() || image->m_nWidth <= 0 || image->m_nHeight <= 0) return 0;
    m_pImage = image;
    // Cleared first so that an image between the two thresholds reports 0 and not the factor of
    // the previous call.
    m_nResizeRatio = 0;
    const float sx = static_cast<float>(m_nDstWidth) / static_cast<float>(image->m_nWidth);
    const float sy = static_cast<float>(m_nDstHeight) / static_cast<float>(image->m_nHeight);
    const float s = std::max(sx, sy);
    if (static_cast<double>(s) > 1.4) return ResizeImage(image, s) ? 1 : 0;
    if (s < 0.8f) {
        // Both ratios are below 0.8 here, so f exceeds 1.75 and k is at least 1. For 4000 x 2000
        // the reciprocals are 3.125 and 2.08, f is 3.625 and k is 3.
        const float f = std::max(1.0f / sx, 1.0f / sy) + 0.5f;
        const int k = corners::TruncToInt(f);
        m_nResizeRatio = -k;
        CRawImage copy(*image);
        image->ReduceImage(&copy, k);
        *image = copy;
    }
    return 1;
}

bool ReSizeImage::ResizeImage(CRawImage* image, float factor) {
    // The negated comparison also turns away a NaN factor.
    if (image == nullptr || !(factor > 0.0f) || image->IsEmpty()) return false;
    const int r = corners::TruncToInt(static_cast<double>(factor) + 0.5);
    m_nResizeRatio = r;
    // Factors from 0.5 up to 1.5 round to 1 and succeed with the pixels untouched, whatever the
    // bit depth.
    if (r == 1) return true;
    const int bits = image->m_nBitCount;
    if (bits != 8 && bits != 24) return false;
    const int w = image->m_nWidth, h = image->m_nHeight;
    const int64_t outW = static_cast<int64_t>(w) * r, outH = static_cast<int64_t>(h) * r;
    if (r < 1 || outW > INT32_MAX || outH > INT32_MAX) return false;
    CRawImage out;
    // Init refuses geometries beyond the container's limit: the image then stays as it is.
    if (!out.Init(static_cast<int>(outW), static_cast<int>(outH), bits, 300)) return false;
    // Source column pair and 11-bit fraction of every output column (and likewise rows).
    auto table = [r](int n, int limit, std::vector<int>& lo, std::vector<int>& hi, std::vector<int64_t>& frac) {
        lo.resize(static_cast<size_t>(n));
        hi.resize(static_cast<size_t>(n));
        frac.resize(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            // With r = 3, output column 4 gives x0 = 1 and a fraction of 682, so it blends source
            // columns 1 and 2. Past the last source column both indices are clamped to it, which
            // repeats the edge.
            const int x0 = j / r;
            frac[j] = static_cast<int64_t>((static_cast<double>(j) / r - x0) * 2048);
            lo[j] = std::min(x0, limit - 1);
            hi[j] = std::min(x0 + 1, limit - 1);
        }
    };
    std::vector<int> xl, xh, yl, yh;
    std::vector<int64_t> fxs, fys;
    table(out.m_nWidth, w, xl, xh, fxs);
    table(out.m_nHeight, h, yl, yh, fys);
    const int channels = bits / 8;
    for (int i = 0; i < out.m_nHeight; ++i) {
        const unsigned char* upper = image->m_ppRows[yl[i]];
        const unsigned char* lower = image->m_ppRows[yh[i]];
        const int64_t fy = fys[i];
        unsigned char* row = out.m_ppRows[i];
        for (int j = 0; j < out.m_nWidth; ++j) {
            const int64_t fx = fxs[j];
            for (int c = 0; c < channels; ++c) {
                const int64_t a = upper[xl[j] * channels + c], b = upper[xh[j] * channels + c];
                const int64_t cc = lower[xl[j] * channels + c], d = lower[xh[j] * channels + c];
                // The four weights add up to 2048 * 2048 = 2^22, which the shift divides out
                // again. With fy = 0, fx = 682, a = 10 and b = 40 the result is 19, rounded down.
                const int64_t v = (((2048 - fx) * a + fx * b) * (2048 - fy) + ((2048 - fx) * cc + fx * d) * fy) >> 22;
                row[j * channels + c] = static_cast<unsigned char>(v >= 255 ? 255 : v);
            }
        }
    }
    // The source rows are read until the last output pixel, so the image is replaced only after
    // the loops.
    image->Copy(&out);
    return true;
}

/*
 * Brings images to a wanted size in three ways. The first step enlarges or reduces by a whole
 * factor and records it in m_nRatio, the second scales both axes by the width ratio, and the third
 * stretches 8-bit images by two percentages. Each builds its result in a separate image and
 * replaces the input only at the end, so an early exit leaves the input unchanged.
 */
#include "kernel/preprocess/ResizeSteps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "foundation/log/StaticTime.h"
#include "kernel/preprocess/ImageScaleRURuzu.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

// ---- CReSizeImage ------------------------------------------------------------------------------

bool CReSizeImage::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CReSizeImage)) return false;
    m_nWidth = xmlread::Int(xml, mark_nWidth);
    m_nHeight = xmlread::Int(xml, mark_nHeight);
    return true;
}

int CReSizeImage::Process(CRawImage& image) {
    CStaticTime timer("CReSizeImage::Process");
    // Cleared for each image, so after a run over a set it describes the last image processed:
    // positive for enlarging, negative for reducing, 0 for neither.
    m_nRatio = 0;
    // A target without a width or height gives no factor.
    if (image.IsEmpty() || m_nWidth <= 0 || m_nHeight <= 0) return 0;
    // The larger ratio decides, and from 0.8 to 1.4 the image is left alone. A target of 1200 x
    // 800 for an image of 500 x 400 gives 2.4 and 2.0, so s is 2.4 and the image is doubled to
    // 1000 x 800.
    const float s = std::max(static_cast<float>(m_nWidth) / image.m_nWidth,
                             static_cast<float>(m_nHeight) / image.m_nHeight);
    if (s > 1.4f) {
        ResizeImage(image, s);
    } else if (s < 0.8f) {
        // Here the side that must shrink more decides, rounded to the nearest whole factor. An
        // image of 3000 x 2000 with a target of 1000 x 1000 gives 3 and 2, so the factor is 3 and
        // m_nRatio is -3.
        const float f = std::max(static_cast<float>(image.m_nWidth) / m_nWidth,
                                 static_cast<float>(image.m_nHeight) / m_nHeight) + 0.5f;
        const int factor = f >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(f);
        m_nRatio = -factor;
        CRawImage reduced;
        image.ReduceImage(&reduced, factor);
        if (!reduced.IsEmpty()) image = reduced;
    }
    return 0;
}

int CReSizeImage::ResizeImage(CRawImage& image, float factor) {
    const double rounded = static_cast<double>(factor) + 0.5;
    // A factor below 1 would leave no pixel, and one beyond the int range no image at all.
    if (!(rounded >= 2) || rounded >= static_cast<double>(INT_MAX)) {
        // A factor from above 1.4 to just below 1.5 ends here: 1.45 rounds to 1, so the ratio is 1
        // and the image keeps its size.
        m_nRatio = rounded >= 1 && rounded < 2 ? 1 : 0;
        return 1;
    }
    const int c = static_cast<int>(rounded);
    m_nRatio = c;
    if (image.IsEmpty() || (image.m_nBitCount != 8 && image.m_nBitCount != 24)) return 0;
    const int64_t width = image.m_nWidth, height = image.m_nHeight;
    // Multiplied in 64 bits so that the test below sees the true size and not a wrapped one.
    const int64_t outWidth = width * c, outHeight = height * c;
    if (outWidth > INT_MAX || outHeight > INT_MAX) return 0;
    CRawImage enlarged;
    if (!enlarged.Init(static_cast<int>(outWidth), static_cast<int>(outHeight), image.m_nBitCount, 300)) return 0;

    // Per output column (row): the source column, its clamped right neighbour and the 11-bit
    // weight of that neighbour.
    struct Tap {
        int64_t a, b, weight;
    };
    const auto taps = [c](int64_t outSize, int64_t inSize) {
        std::vector<Tap> table(static_cast<size_t>(outSize));
        for (int64_t x = 0; x < outSize; ++x) {
            const int64_t s = x / c;
            // For c = 3, output column 4 lies at source position 1.333: s is 1 and the weight is
            // 682 of 2048. Every c-th column falls exactly on a source pixel and gets weight 0.
            const int64_t fraction = static_cast<int64_t>((static_cast<double>(x) / c - s) * 2048);
            table[x] = Tap{s, std::min(s + 1, inSize - 1), fraction};
        }
        return table;
    };
    const std::vector<Tap> xs = taps(outWidth, width), ys = taps(outHeight, height);
    const int channels = image.m_nBitCount / 8;
    for (int64_t y = 0; y < outHeight; ++y) {
        const Tap& ty = ys[y];
        const unsigned char* r0 = image.m_ppRows[ty.a];
        const unsigned char* r1 = image.m_ppRows[ty.b];
        unsigned char* out = enlarged.m_ppRows[y];
        for (int64_t x = 0; x < outWidth; ++x) {
            const Tap& tx = xs[x];
            for (int ch = 0; ch < channels; ++ch) {
                const int64_t a = tx.a * channels + ch, b = tx.b * channels + ch;
                const int64_t top = (2048 - tx.weight) * r0[a] + tx.weight * r0[b];
                const int64_t low = (2048 - tx.weight) * r1[a] + tx.weight * r1[b];
                // Two weights of 11 bits each make the sum 2048 * 2048 times too large, which the
                // shift by 22 takes out. Neighbours 100 and 200 with weight 682, and no vertical
                // weight, give 133.
                const int64_t v = (top * (2048 - ty.weight) + low * ty.weight) >> 22;
                out[x * channels + ch] = static_cast<unsigned char>(std::min<int64_t>(v, 255));
            }
        }
    }
    image = enlarged;
    return 0;
}

int CReSizeImage::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    RunEach(images, index, Fill::WhenHandled);
    // The answer is 1 even for an index outside the set.
    return 1;
}

// ---- CReSizeImageEx ----------------------------------------------------------------------------

bool CReSizeImageEx::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CReSizeImage)) return false;
    m_nWidth = xmlread::Int(xml, mark_nWidth);
    m_nHeight = xmlread::Int(xml, mark_nHeight);
    return true;
}

int CReSizeImageEx::Process(CRawImage& image) {
    CStaticTime timer("CReSizeImageEx::Process");
    if (m_nWidth <= 0 || m_nHeight <= 0 || image.IsEmpty()) return 0;
    // Only the width sets the scale, which keeps the proportions; the target height merely has to
    // be positive.
    const float x = static_cast<float>(m_nWidth) / image.m_nWidth;
    // A width within about 5 percent of the target is close enough: 960 for a target of 1000
    // stays, 900 is scaled.
    if (std::fabs(x - 1) <= 0.05f) return 0;
    CRawImage scaled;
    CImageScaleRURuzu scaler;
    scaler.ImageScaleRURuzu(image, scaled, x, x, 1);
    if (!scaled.IsEmpty()) image = scaled;
    return 0;
}

int CReSizeImageEx::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    RunEach(images, index, Fill::WhenHandled);
    return 1;
}

// ---- CImageResizer -----------------------------------------------------------------------------

bool CImageResizer::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CResizeImage)) return false;
    m_fScaleX = static_cast<float>(xmlread::Int(xml, attrN_nScaleX)) / 100;
    m_fScaleY = static_cast<float>(xmlread::Int(xml, attrN_nScaleY)) / 100;
    return true;
}

namespace {

// Per output coordinate: the source index, its clamped neighbour and the two weights of 2048ths.
struct LinearTap {
    int a, b;
    int16_t w0, w1;
};

std::vector<LinearTap> LinearTaps(int outSize, int inSize, float scale) {
    std::vector<LinearTap> table(static_cast<size_t>(outSize));
    const double inverse = 1.0 / static_cast<double>(scale);
    for (int x = 0; x < outSize; ++x) {
        // Maps pixel centres to pixel centres. At scale 2, column 3 gives 1.25, so s is 1 with
        // weights 1536 and 512. Column 0 gives -0.25, which truncates to index 0 and yields
        // weights 2560 and -512, so the weights must be signed.
        const float position = static_cast<float>((x + 0.5) * inverse - 0.5);
        const int s = std::min(static_cast<int>(position), inSize - 1);
        const float fraction = position - static_cast<float>(s);
        table[x] = LinearTap{s, std::min(s + 1, inSize - 1), static_cast<int16_t>((1 - fraction) * 2048),
                             static_cast<int16_t>(fraction * 2048)};
    }
    return table;
}

}  // namespace

int CImageResizer::Process(CRawImage& image) {
    CStaticTime timer("CImageResizer::Process");
    // RunEach ignores this answer and still marks the image as handled.
    if (image.IsEmpty() || image.m_nBitCount != 8) return -1;
    // The sizes are the single-precision products, truncated.
    const float w = m_fScaleX * static_cast<float>(image.m_nWidth);
    const float h = m_fScaleY * static_cast<float>(image.m_nHeight);
    // A missing percentage (scale 0) or one too small for the image would leave no pixel.
    if (!(w >= 1) || !(h >= 1) || w >= static_cast<float>(INT_MAX) || h >= static_cast<float>(INT_MAX)) return -1;
    CRawImage resized;
    if (!resized.Init(static_cast<int>(w), static_cast<int>(h), 8, image.m_nXDpi)) return -1;
    const std::vector<LinearTap> xs = LinearTaps(resized.m_nWidth, image.m_nWidth, m_fScaleX);
    const std::vector<LinearTap> ys = LinearTaps(resized.m_nHeight, image.m_nHeight, m_fScaleY);
    for (int y = 0; y < resized.m_nHeight; ++y) {
        const LinearTap& ty = ys[y];
        const unsigned char* r0 = image.m_ppRows[ty.a];
        const unsigned char* r1 = image.m_ppRows[ty.b];
        unsigned char* out = resized.m_ppRows[y];
        for (int x = 0; x < resized.m_nWidth; ++x) {
            const LinearTap& tx = xs[x];
            const int64_t top = static_cast<int64_t>(tx.w0) * r0[tx.a] + static_cast<int64_t>(tx.w1) * r0[tx.b];
            const int64_t low = static_cast<int64_t>(tx.w0) * r1[tx.a] + static_cast<int64_t>(tx.w1) * r1[tx.b];
            const double v = static_cast<double>(top * ty.w0 + low * ty.w1) * (1.0 / 4194304.0);
            // The clamp is needed because negative weights at the edge can leave the byte range:
            // values 10 and 200 with weights 2560 and -512 give about -37, stored as 0.
            out[x] = static_cast<unsigned char>(std::clamp(static_cast<int>(v), 0, 255));
        }
    }
    image = resized;
    return 0;
}

int CImageResizer::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    RunEach(images, index, Fill::WhenHandled);
    return 1;
}

}  // namespace libRURuzuKernal

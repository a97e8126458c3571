/*
 * Makes an inverted Canny edge image from an 8-bit source, or from a rectangle cut out of it. The
 * rectangle entry crops and hands over to the whole-image entry, which checks the source and
 * starts the chain: smoothing, derivatives, magnitude, non-maximum suppression, hysteresis. Each
 * step needs the buffers filled by the one before, so their order is fixed. Smoothing is done
 * here, while the other steps are forwarded to one shared object.
 */
#include "detect/edge/DetectEdge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/preprocess/CanyEdge.h"

namespace {
// A source narrower or lower than this gives no edge image.
constexpr int kMinSide = 10;
// Three pixels on each side plus the centre make seven taps, which matches the weight of 1/7
// below.
constexpr int kHalfTaps = 3;
constexpr double kTap = 0.14285714285714285;  // 1/7

libRURuzuKernal::CCanyEdge& Steps() {
    static libRURuzuKernal::CCanyEdge steps;  // stateless; its steps are shared
    return steps;
}
}  // namespace

// A separable mean over 2 * half + 1 pixels, with the window cut at the borders and the sum
// divided by the weights really used. At x = 0 with half = 3, only four pixels are averaged. The
// output is packed, width bytes to a row, whatever the source's row layout.
void MeanSmooth(unsigned char** srcRows, int width, int height, int half, unsigned char* smoothed) {
    std::vector<double> rows(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = srcRows[y];
        double* out = rows.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int from = std::max(x - half, 0), to = std::min(x + half, width - 1);
            double sum = 0, weights = 0;
            for (int t = from; t <= to; ++t) {
                sum += kTap * in[t];
                weights += kTap;
            }
            out[x] = sum / weights;
        }
    }
    // The vertical pass in single precision: the weighted sum truncated to an integer, then
    // divided by the weights used and truncated again.
    const float tap = static_cast<float>(kTap);
    for (int y = 0; y < height; ++y) {
        const int from = std::max(y - half, 0), to = std::min(y + half, height - 1);
        const float weights = tap * static_cast<float>(to - from + 1);
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int t = from; t <= to; ++t) sum += tap * static_cast<float>(rows[static_cast<size_t>(t) * width + x]);
            // The two truncations affect the result and are not interchangeable with rounding. In
            // the top row of a flat image of 100 with half = 3, four taps sum to about 57.14, cut
            // to 57; divided by 0.5714 this gives 99.75, stored as 99.
            const float whole = static_cast<float>(static_cast<int>(sum));
            smoothed[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>(static_cast<int>(whole / weights));
        }
    }
}

// Despite the name this is the seven-tap mean, and the unnamed sigma argument has no effect.
void CCanny::GaussianSmooth(const CRawImage& src, int width, int height, double, unsigned char* smoothed) {
    MeanSmooth(src.m_ppRows, width, height, kHalfTaps, smoothed);
}

void CCanny::DirGrad(const unsigned char* smoothed, int width, int height, int* gx, int* gy) {
    Steps().DirGrad(smoothed, width, height, gx, gy);
}

void CCanny::GradMagnitude(const int* gx, const int* gy, int width, int height, int* mag) {
    Steps().GradMagnitude(gx, gy, width, height, mag);
}

void CCanny::NonmaxSuppress(const int* m, const int* gradX, const int* gradY, int width, int height,
                            unsigned char* edge) {
    // The interpolation's products with g1 and g3 in single precision, the sums rounded to single.
    Steps().NonmaxSuppress(m, gradX, gradY, width, height, edge, true);
}

void CCanny::Hysteresis(const int* mag, int width, int height, double lowRatio, double highRatio,
                        unsigned char* edge) {
    Steps().Hysteresis(mag, width, height, lowRatio, highRatio, edge);
}

void CCanny::EstimateThreshold(const int* mag, int width, int height, int* high, int* low,
                               const unsigned char* edge, double highRatio, double lowRatio) {
    Steps().EstimateThreshold(mag, width, height, high, low, edge, highRatio, lowRatio);
}

void CCanny::TraceEdgeEx(int y, int x, int low, unsigned char* edge, const int* mag, int width) {
    Steps().TraceEdgeEx(y, x, low, edge, mag, width);
}

// Returns without touching out when the source is empty, not 8-bit or too small. out is
// initialised before src is read, so the two must be different images.
void CCanny::Canny(const CRawImage& src, double sigma, double lowRatio, double highRatio, CRawImage& out) {
    if (src.IsEmpty() || src.m_nBitCount != 8) return;
    const int w = src.m_nWidth, h = src.m_nHeight;
    if (w < kMinSide || h < kMinSide) return;
    if (!out.Init(w, h, src.m_nBitCount, 300)) return;
    const size_t count = static_cast<size_t>(w) * h;
    std::vector<unsigned char> edge(count);
    std::vector<int> gx(count), gy(count), mag(count);
    // The edge buffer first holds the smoothed image. DirGrad is the last step to read it as such,
    // after which NonmaxSuppress can reuse it for the edge map.
    GaussianSmooth(src, w, h, sigma, edge.data());
    DirGrad(edge.data(), w, h, gx.data(), gy.data());
    GradMagnitude(gx.data(), gy.data(), w, h, mag.data());
    NonmaxSuppress(mag.data(), gx.data(), gy.data(), w, h, edge.data());
    Hysteresis(mag.data(), w, h, lowRatio, highRatio, edge.data());
    for (int y = 0; y < h; ++y) {
        const unsigned char* e = edge.data() + static_cast<size_t>(y) * w;
        unsigned char* o = out.m_ppRows[y];
        // The map is inverted on output, so 0 becomes 255 and 255 becomes 0.
        for (int x = 0; x < w; ++x) o[x] = static_cast<unsigned char>(255 - e[x]);
    }
}

// Returns 0 for success and 1 for failure, including a rectangle that leaves nothing to crop.
int CDetectEdge::GetEdgeResult(const CRawImage& src, tagRECT rect, double lowRatio, double highRatio, CRawImage& out) {
    // The crop goes into an image of its own: cropping in place answers success whatever it did,
    // and a rectangle outside the image would leave the whole image to detect.
    CRawImage whole(src), crop;
    if (whole.IsEmpty() || !whole.Crop(&crop, rect) || crop.IsEmpty()) return 1;
    return GetCannyResult(crop, lowRatio, highRatio, out);
}

int CDetectEdge::GetCannyResult(const CRawImage& src, double lowRatio, double highRatio, CRawImage& out) {
    // Repeats the checks of Canny, which returns nothing and so could not report a refused source
    // to the caller.
    if (src.IsEmpty() || src.m_nBitCount != 8 || src.m_nWidth < kMinSide || src.m_nHeight < kMinSide) return 1;
    CCanny().Canny(src, 1.0, lowRatio, highRatio, out);
    return 0;
}

/*
 * Turns a grey plane into a map of thin edges, each stage writing a buffer that the next one
 * reads. Canny owns the buffers and fixes the order: smoothing, gradients, magnitudes, thinning,
 * then linking with two thresholds. The edges buffer is shared by the later stages: thinning fills
 * it with zeros and candidate marks, threshold estimation counts those marks, and tracing promotes
 * some of them. CannyFilter stands in front, bringing an image to 8-bit grey, packing its rows and
 * writing the inverted result.
 */
#include "kernel/preprocess/CanyEdge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace libRURuzuKernal {

namespace {
// Byte gradients lie in -255 .. 255, so a rounded magnitude is at most 361 (255 * sqrt 2) and has
// a bin of its own.
constexpr int kHistogramBins = 1024;
constexpr unsigned char kCandidate = 128;
constexpr unsigned char kEdge = 255;
}  // namespace

namespace {

// Taps -half .. half of the Gaussian of sigma, normalised, with half = min(ceil(3 sigma),
// maxHalf); empty when sigma gives no tap or no usable weights.
std::vector<double> GaussTaps(double sigma, double maxHalf) {
    if (!(sigma > 0) || !std::isfinite(sigma)) return {};
    // The cap is applied while the value is still a double, so a huge sigma cannot overflow the
    // int. Sigma 1 gives half = 3, which is 7 taps.
    const int half = static_cast<int>(std::min(std::ceil(3 * sigma), maxHalf));
    std::vector<double> kernel(static_cast<size_t>(2 * half + 1));
    const double scale = 1.0 / (sigma * std::sqrt(2 * 3.1415926535));
    double sum = 0;
    for (int t = -half; t <= half; ++t) {
        kernel[t + half] = std::exp(-(static_cast<double>(t) * t) / (2 * sigma * sigma)) * scale;
        sum += kernel[t + half];
    }
    // A sigma so small that its square underflows to 0 makes the centre tap 0 / 0; the NaN sum is
    // caught here.
    if (!(sum > 0) || !std::isfinite(sum)) return {};
    for (double& weight : kernel) {
        weight /= sum;
        if (!std::isfinite(weight)) return {};
    }
    return kernel;
}

}  // namespace

std::vector<double> CCanyEdge::MakeGauss(double sigma) { return GaussTaps(sigma, 1e6); }

void CCanyEdge::GaussianSmooth(const unsigned char* pixels, int width, int height, double sigma,
                               unsigned char* smoothed) {
    const size_t count = static_cast<size_t>(width) * height;
    // Taps beyond the image never meet a pixel and the weights used are renormalised, so a
    // kernel cut to the image's size gives the same values as the whole one.
    const std::vector<double> kernel = GaussTaps(sigma, std::max(width, height));
    if (kernel.empty()) {
        std::copy(pixels, pixels + count, smoothed);
        return;
    }
    const int half = static_cast<int>(kernel.size() / 2);
    std::vector<double> rows(count);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            double value = 0, weights = 0;
            // t covers only taps that land inside the row. With half = 3 and x = 1 in a wide row
            // it runs from -1 to 3, and dividing by those five weights keeps the border from
            // darkening.
            for (int t = std::max(-half, -x); t <= std::min(half, width - 1 - x); ++t) {
                value += kernel[t + half] * in[x + t];
                weights += kernel[t + half];
            }
            rows[static_cast<size_t>(y) * width + x] = value / weights;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double value = 0, weights = 0;
            for (int t = std::max(-half, -y); t <= std::min(half, height - 1 - y); ++t) {
                value += kernel[t + half] * rows[static_cast<size_t>(y + t) * width + x];
                weights += kernel[t + half];
            }
            smoothed[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>(static_cast<int>(value / weights));
        }
    }
}

// The differences are not halved. A row 10, 20, 50 gives gradX 10, 40, 30, since at each end the
// clamped neighbour is the pixel itself. Positive values mean brighter to the right or below.
void CCanyEdge::DirGrad(const unsigned char* smoothed, int width, int height, int* gradX, int* gradY) {
    for (int y = 0; y < height; ++y) {
        const int up = std::max(y - 1, 0), down = std::min(y + 1, height - 1);
        for (int x = 0; x < width; ++x) {
            const int left = std::max(x - 1, 0), right = std::min(x + 1, width - 1);
            const size_t at = static_cast<size_t>(y) * width + x;
            const unsigned char* row = smoothed + static_cast<size_t>(y) * width;
            gradX[at] = row[right] - row[left];
            gradY[at] = smoothed[static_cast<size_t>(down) * width + x] - smoothed[static_cast<size_t>(up) * width + x];
        }
    }
}

void CCanyEdge::GradMagnitude(const int* gradX, const int* gradY, int width, int height, int* magnitude) {
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const double gx = gradX[i], gy = gradY[i];
        // A non-zero integer gradient has length 1 or more, so the result is 0 only where both
        // components are 0; NonmaxSuppress relies on this when it divides. Components 1 and 1 give
        // 1.41 + 0.5, stored as 1.
        magnitude[i] = static_cast<int>(std::sqrt(gx * gx + gy * gy) + 0.5);
    }
}

void CCanyEdge::NonmaxSuppress(const int* m, const int* gradX, const int* gradY, int width, int height,
                               unsigned char* edges, bool singleSums) {
    std::fill(edges, edges + static_cast<size_t>(width) * height, 0);
    const auto at = [width](int x, int y) { return static_cast<size_t>(y) * width + x; };
    // Leaving out the outer ring keeps all eight neighbour reads inside the buffer. An image under
    // 3 pixels wide or high therefore gets no candidates.
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const size_t p = at(x, y);
            const int e = m[p];
            // With magnitudes from GradMagnitude, a non-zero e means the larger component is not
            // 0, so neither division below has a zero divisor.
            if (e == 0) continue;
            const int gx = gradX[p], gy = gradY[p];
            const bool sameSign = gx * gy > 0;
            float w;
            int g1, g2, g3, g4;
            if (std::abs(gx) < std::abs(gy)) {
                // Closer to vertical: interpolate between the pixel above (below) and a diagonal.
                w = std::fabs(static_cast<float>(gx) / static_cast<float>(gy));
                g2 = m[at(x, y - 1)];
                g4 = m[at(x, y + 1)];
                g1 = sameSign ? m[at(x - 1, y - 1)] : m[at(x + 1, y - 1)];
                g3 = sameSign ? m[at(x + 1, y + 1)] : m[at(x - 1, y + 1)];
            } else {
                // The gradient is closer to horizontal, or exactly diagonal. gx = 10, gy = 5 gives
                // w = 0.5: one side is the mean of the right and below-right magnitudes, the other
                // of left and above-left. y grows downwards, hence equal signs select that
                // diagonal.
                w = std::fabs(static_cast<float>(gy) / static_cast<float>(gx));
                g2 = m[at(x + 1, y)];
                g4 = m[at(x - 1, y)];
                g1 = sameSign ? m[at(x + 1, y + 1)] : m[at(x + 1, y - 1)];
                g3 = sameSign ? m[at(x - 1, y - 1)] : m[at(x - 1, y + 1)];
            }
            double t1 = w * g1 + (1.0 - w) * g2;
            double t2 = w * g3 + (1.0 - w) * g4;
            if (singleSums) {
                t1 = static_cast<float>(t1);
                t2 = static_cast<float>(t2);
            }
            // Ties pass, so a ridge two pixels wide with equal magnitudes can keep both pixels.
            if (e >= t1 && e >= t2) edges[p] = kCandidate;
        }
    }
}

// Must run after NonmaxSuppress and before any candidate is promoted, as it counts only pixels
// still marked as candidates. high is the magnitude at which the running count reaches the
// ratioHigh share, and low is the ratioLow share of high, rounded. With 10, 20, 30, 40 candidates
// at magnitudes 1 to 4 and both ratios 0.5, the target is 50 and the sums run 10, 30, 60, so high
// is 3 and low is 2.
void CCanyEdge::EstimateThreshold(const int* magnitude, int width, int height, int* high, int* low,
                                  const unsigned char* edges, double ratioHigh, double ratioLow) {
    std::vector<long long> histogram(kHistogramBins, 0);
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        if (edges[i] == kCandidate) ++histogram[std::clamp(magnitude[i], 0, kHistogramBins - 1)];
    }
    long long total = 0;
    int top = 0;
    for (int k = 0; k < kHistogramBins; ++k) {
        total += histogram[k];
        if (k >= 1 && histogram[k] != 0) top = k;
    }
    int h = 1;
    // With no candidates, or none above magnitude 2, high stays 1 and every candidate counts as
    // strong.
    if (top > 2) {
        const long long target = static_cast<long long>(ratioHigh * static_cast<double>(total) + 0.5);
        long long sum = histogram[1];
        if (sum < target) {
            for (int k = 2; k <= top - 1; ++k) {
                sum += histogram[k];
                h = k;
                if (sum >= target) break;
            }
        }
    }
    *high = h;
    *low = static_cast<int>(h * ratioLow + 0.5);
}

// The walk takes the first fitting neighbour in table order and never returns to a fork, so side
// branches stay candidates unless another walk reaches them. The start must not be a border pixel,
// or the neighbour reads leave the buffer.
void CCanyEdge::TraceEdgeEx(int row, int column, int low, unsigned char* edges, const int* magnitude, int width) {
    // right, below-right, below, below-left, left, above-left, above, above-right
    static const int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    // Each step turns one candidate into an edge, so the walk ends.  Border pixels are never
    // candidates, so it stays inside the image.
    for (;;) {
        bool moved = false;
        for (int k = 0; k < 8; ++k) {
            const int y = row + kDy[k], x = column + kDx[k];
            const size_t p = static_cast<size_t>(y) * width + x;
            if (edges[p] == kCandidate && magnitude[p] >= low) {
                edges[p] = kEdge;
                row = y;
                column = x;
                moved = true;
                break;
            }
        }
        if (!moved) return;
    }
}

void CCanyEdge::Hysteresis(const int* magnitude, int width, int height, double ratioLow, double ratioHigh,
                           unsigned char* edges) {
    int high = 1, low = 1;
    // The two ratios change places in this call; both are doubles, so the compiler would not
    // notice a mix-up.
    EstimateThreshold(magnitude, width, height, &high, &low, edges, ratioHigh, ratioLow);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t p = static_cast<size_t>(y) * width + x;
            if (edges[p] == kCandidate && magnitude[p] >= high) {
                // Marking the start first keeps the walk from stepping back onto it. Pixels
                // promoted by a walk no longer pass the candidate test, so the scan skips them.
                edges[p] = kEdge;
                TraceEdgeEx(y, x, low, edges, magnitude, width);
            }
        }
    }
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        if (edges[i] != kEdge) edges[i] = 0;
    }
}

void CCanyEdge::Canny(const unsigned char* pixels, int width, int height, unsigned char* edges, double sigma,
                      double ratioLow, double ratioHigh) {
    // Checked before the sizes become size_t, where a negative value would turn into a huge count.
    // edges is left unwritten.
    if (width < 1 || height < 1) return;
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<unsigned char> smoothed(count);
    std::vector<int> gradX(count), gradY(count), magnitude(count);
    GaussianSmooth(pixels, width, height, sigma, smoothed.data());
    DirGrad(smoothed.data(), width, height, gradX.data(), gradY.data());
    GradMagnitude(gradX.data(), gradY.data(), width, height, magnitude.data());
    NonmaxSuppress(magnitude.data(), gradX.data(), gradY.data(), width, height, edges);
    Hysteresis(magnitude.data(), width, height, ratioLow, ratioHigh, edges);
}

int CCanyEdge::CannyFilter(CRawImage& src, CRawImage& dst, double sigma, double ratioLow, double ratioHigh) {
    if (src.IsEmpty()) return 0;
    // The conversions change src itself, and the depth is tested again afterwards, so one that did
    // not produce 8 bits ends in 0.
    if (src.m_nBitCount == 24) src.TrueColorToGray(nullptr, 0);
    if (src.m_nBitCount == 1) src.BinToGray(nullptr);
    if (src.m_nBitCount != 8) return 0;
    const int width = src.m_nWidth, height = src.m_nHeight;
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<unsigned char> pixels(count), edges(count);
    for (int y = 0; y < height; ++y) std::copy(src.m_ppRows[y], src.m_ppRows[y] + width, &pixels[static_cast<size_t>(y) * width]);
    Canny(pixels.data(), width, height, edges.data(), sigma, ratioLow, ratioHigh);
    // dst is set up only once the edges are complete and src's pixels are no longer read.
    if (!dst.Init(width, height, 8, 300)) return 0;
    for (int y = 0; y < height; ++y) {
        unsigned char* out = dst.m_ppRows[y];
        for (int x = 0; x < width; ++x) out[x] = static_cast<unsigned char>(255 - edges[static_cast<size_t>(y) * width + x]);
    }
    return 1;
}

}  // namespace libRURuzuKernal

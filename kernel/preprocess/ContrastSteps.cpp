/*
 * Smooths, equalises or locally boosts the contrast of grey values held in raw image rows. Each
 * step loads its setting in Read, applies it to one image in Process, and hands a set of images to
 * the shared RunEach. The first two steps accept 8-bit images and compute into a second image that
 * then replaces the input, because their static helpers read the source while writing the result.
 * The CLAHE step instead copies one channel at a time into a plane and writes it back. Read has to
 * run before Process, otherwise the member defaults apply.
 */
#include "kernel/preprocess/ContrastSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/log/StaticTime.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/preprocess/Clahe.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

namespace {

// The emptiness test comes first, so callers that pass this gate can rely on there being 8-bit
// rows to read.
bool IsGrey(const CRawImage& image) { return !image.IsEmpty() && image.m_nBitCount == 8; }

// Window size (int)(2 * ceil(3 * sigma) + 1), kept inside the int range.
int WindowSize(double sigma) {
    // For sigma 1 this gives 2 * 3 + 1 = 7, for sigma 0 it gives 1. The result is odd, so a window
    // has a centre tap.
    const double n = 2.0 * std::ceil(3.0 * sigma) + 1.0;
    // Written as a negated comparison so that NaN lands here too; converting NaN or an
    // out-of-range double to int is undefined.
    if (!(n > -1e9)) return -1000000000;
    return n > 1e9 ? 1000000000 : static_cast<int>(n);
}

}  // namespace

// ---- CGaussianFilter ---------------------------------------------------------------------------

bool CGaussianFilter::Read(CMarkup& xml) {
    // Without the element the method returns before the assignment, so the sigma already held
    // stays in force.
    if (!xmlread::Find(xml, mark_CGaussianFilter)) return false;
    m_dSigma = xmlread::Int(xml, attrf_Sigma);
    return true;
}

int CGaussianFilter::Process(CRawImage& image) {
    if (!IsGrey(image)) return 0;
    CRawImage smoothed;
    GaussianSmooth(image, m_dSigma, smoothed);
    image = smoothed;
    return 0;
}

int CGaussianFilter::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::WhenHandled);
}

void CGaussianFilter::GaussianSmooth(const CRawImage& src, double sigma, CRawImage& dst) {
    CStaticTime timer("CGaussianFilter::GaussianSmooth");
    dst = src;
    // dst is already a plain copy at this point, which is the result for unsupported input and,
    // below, for a window without neighbours (sigma 0 or negative).
    if (!IsGrey(src)) return;
    const int W = src.m_nWidth, H = src.m_nHeight;
    // A window wider than the image takes the same taps as one as wide as the image.
    const int half = std::min(WindowSize(sigma) / 2, std::max(W, H));
    if (half <= 0) return;

    // The mean of means equals the plain mean over the window's rectangle cut to the image
    // (every row of a column has the same number of horizontal taps), so one summed-area table
    // gives each result exactly, in integers.
    std::vector<int64_t> sums(static_cast<size_t>(W + 1) * (H + 1), 0);
    // The table has one extra row and column of zeros: at(x, y) is the sum of all pixels left of x
    // and above y. That lets windows touching the left or top edge use the same formula as the
    // others.
    auto at = [&](int x, int y) -> int64_t& { return sums[static_cast<size_t>(y) * (W + 1) + x]; };
    for (int y = 0; y < H; ++y) {
        const unsigned char* row = src.m_ppRows[y];
        int64_t line = 0;
        for (int x = 0; x < W; ++x) {
            line += row[x];
            // The sum down to this row is the sum down to the previous row plus the running total
            // of the current one.
            at(x + 1, y + 1) = at(x + 1, y) + line;
        }
    }
    for (int y = 0; y < H; ++y) {
        // Bounds are half-open and cut to the image. With half = 3, row 0 uses rows 0 to 3, which
        // is y0 = 0 and y1 = 4 in a tall enough image.
        const int y0 = std::max(0, y - half), y1 = std::min(H, y + half + 1);
        unsigned char* out = dst.m_ppRows[y];
        for (int x = 0; x < W; ++x) {
            const int x0 = std::max(0, x - half), x1 = std::min(W, x + half + 1);
            const int64_t total = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
            // The divisor is the clipped area, so border pixels are not darkened by missing taps.
            // The window contains its own pixel, so the area is at least 1. The division drops the
            // fraction.
            out[x] = static_cast<unsigned char>(total / (static_cast<int64_t>(x1 - x0) * (y1 - y0)));
        }
    }
}

std::vector<double> CGaussianFilter::MakeGauss(double sigma) {
    // The cap limits the kernel to 6,000,001 taps, and a negative size becomes an empty kernel.
    const int size = std::max(WindowSize(std::min(sigma, 1e6)), 0);
    std::vector<double> kernel(static_cast<size_t>(size), 0.0);
    // Leaves before the divisions by sigma and by total, either of which could be zero here.
    if (!(sigma > 0)) return kernel;
    const double pi = 3.14159265358979323846;
    double total = 0.0;
    for (int i = 0; i < size; ++i) {
        const double t = i - size / 2;
        kernel[i] = std::exp(-t * t / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * pi));
        total += kernel[i];
    }
    // Dividing by the actual sum makes up for the cut-off tails, so the taps add up to 1 apart
    // from rounding.
    for (double& k : kernel) k /= total;
    return kernel;
}

std::vector<unsigned short> CGaussianFilter::getGaussianKernel(int size, double sigma) {
    static const double fixed[4][7] = {{1},
                                       {0.25, 0.5, 0.25},
                                       {0.0625, 0.25, 0.375, 0.25, 0.0625},
                                       {0.03125, 0.109375, 0.21875, 0.28125, 0.21875, 0.109375, 0.03125}};
    std::vector<double> weights(static_cast<size_t>(std::max(size, 0)));
    // Odd sizes up to 7 without a given sigma take the fixed rows, indexed by half the size: size
    // 5 reads fixed[2].
    if (size % 2 == 1 && size <= 7 && sigma <= 0) {
        for (int i = 0; i < size; ++i) weights[i] = fixed[size / 2][i];
    } else {
        // A missing sigma is derived from the size; size 9 gives 0.3 * (4 - 1) + 0.8 = 1.7.
        const double s = sigma > 0 ? sigma : 0.3 * ((size - 1) * 0.5 - 1) + 0.8;
        for (int i = 0; i < size; ++i) {
            const double t = i - (size - 1) * 0.5;
            weights[i] = std::exp(-t * t / (2 * s * s));
        }
    }
    double total = 0.0;
    for (double w : weights) total += w;
    std::vector<unsigned short> kernel(weights.size());
    // The fixed row for size 3 becomes 64, 128, 64. Fractions of computed weights are cut off.
    for (size_t i = 0; i < weights.size(); ++i) kernel[i] = static_cast<unsigned short>(weights[i] / total * 256);
    return kernel;
}

bool CGaussianFilter::GassianBlur(const CRawImage& src, CRawImage& dst, int size, double sigma) {
    if (!IsGrey(src) || size < 1) return false;
    dst = src;
    const int W = src.m_nWidth, H = src.m_nHeight, half = size / 2;
    // With no interior pixel to filter, the copy made above is the result and the call still
    // counts as a success.
    if (size == 1 || W == 1 || H == 1 || 2 * half >= W || 2 * half >= H) return true;
    const std::vector<unsigned short> kernel = getGaussianKernel(size, sigma);
    std::vector<int64_t> rows(static_cast<size_t>(W) * H, 0);
    for (int y = half; y < H - half; ++y) {
        const unsigned char* in = src.m_ppRows[y];
        for (int x = half; x < W - half; ++x) {
            int64_t sum = 0;
            for (int t = 0; t < size; ++t) sum += static_cast<int64_t>(kernel[t]) * in[x - half + t];
            rows[static_cast<size_t>(y) * W + x] = sum;
        }
    }
    for (int y = half; y < H - half; ++y) {
        unsigned char* out = dst.m_ppRows[y];
        for (int x = half; x < W - half; ++x) {
            int64_t sum = 0;
            for (int t = 0; t < size; ++t) sum += static_cast<int64_t>(kernel[t]) * rows[static_cast<size_t>(y - half + t) * W + x];
            // Both passes scale by 256, so the sum is in 1/65536 units; adding 32768 rounds to
            // nearest. A sum of 6,553,600 gives 100.
            out[x] = static_cast<unsigned char>(std::min<int64_t>((sum + 32768) >> 16, 255));
        }
    }
    return true;
}

// ---- CHistogramEqualization --------------------------------------------------------------------

bool CHistogramEqualization::Read(CMarkup& xml) {
    // A missing element keeps the current m_nType; the initial -1 selects equalisation in Process.
    if (!xmlread::Find(xml, mark_CHistogramEqualization)) return false;
    m_nType = xmlread::Int(xml, attrN_nType);
    return true;
}

int CHistogramEqualization::Process(CRawImage& image) {
    CStaticTime timer("CHistogramEqualization::Process");
    if (!IsGrey(image)) return 0;
    if (m_nType == 2) {
        image.AdjustColor(nullptr, 2, 100, nullptr, 0);
        return 0;
    }
    // Starts as a copy because the helper requires a destination of the same size and depth and
    // does not allocate one.
    CRawImage equalised(image);
    HistogramEqualization(image, equalised);
    image = equalised;
    return 0;
}

// m_nType is not consulted here. Pixels outside the rectangle survive because the destination
// begins as a copy.
int CHistogramEqualization::Process(CRawImage& image, tagRECT rect) {
    if (!IsGrey(image)) return 0;
    CRawImage equalised(image);
    HistogramEqualization(image, equalised, rect);
    image = equalised;
    return 0;
}

int CHistogramEqualization::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::WhenHandled);
}

void CHistogramEqualization::HistogramEqualization(const CRawImage& src, CRawImage& dst) {
    HistogramEqualization(src, dst, tagRECT{0, 0, src.m_nWidth, src.m_nHeight});
}

void CHistogramEqualization::HistogramEqualization(const CRawImage& src, CRawImage& dst, tagRECT rect) {
    if (!IsGrey(src) || !IsGrey(dst) || dst.m_nWidth != src.m_nWidth || dst.m_nHeight != src.m_nHeight) return;
    if (rect.right - rect.left > src.m_nWidth || rect.bottom - rect.top > src.m_nHeight) return;
    // A rectangle reaching past the image counts only the pixels inside it.
    const int left = static_cast<int>(std::max<int64_t>(rect.left, 0));
    const int top = static_cast<int>(std::max<int64_t>(rect.top, 0));
    const int right = static_cast<int>(std::min<int64_t>(rect.right, src.m_nWidth));
    const int bottom = static_cast<int>(std::min<int64_t>(rect.bottom, src.m_nHeight));
    // An empty or inverted rectangle leaves dst as it was.
    if (left >= right || top >= bottom) return;

    int64_t count[256] = {};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) ++count[src.m_ppRows[y][x]];
    int64_t pixels = static_cast<int64_t>(right - left) * (bottom - top);
    if (pixels < 2) pixels = 1;
    unsigned char table[256];
    float cumulative = 0.0f;
    for (int v = 0; v < 256; ++v) {
        cumulative += static_cast<float>(count[v]) / static_cast<float>(pixels);
        // Each value maps to its cumulative share of the counted pixels, rounded. For the pixels
        // 10, 10, 20, 30 the shares 0.5, 0.75 and 1 give 128, 191 and 255. The minimum keeps
        // accumulated float error from wrapping past 255.
        table[v] = static_cast<unsigned char>(std::min(255, static_cast<int>(255 * cumulative + 0.5)));
    }
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) dst.m_ppRows[y][x] = table[src.m_ppRows[y][x]];
}

// ---- COptimizeImageOnClahe ---------------------------------------------------------------------

bool COptimizeImageOnClahe::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_COptimizeImageOnClahe)) return false;
    m_fContrastType = static_cast<float>(CCommanfuncRURuzu::Wtof(xmlread::Text(xml, mark_fContrastType).c_str()));
    return true;
}

int COptimizeImageOnClahe::Process(CRawImage& image) {
    if (m_fContrastType <= 1.0f || image.IsEmpty()) return 0;
    // The channel count doubles as the byte step between neighbouring pixels in a row; 0 marks an
    // unsupported depth.
    const int channels = image.m_nBitCount == 8 ? 1 : image.m_nBitCount == 24 ? 3 : 0;
    if (!channels) return 0;
    const unsigned W = static_cast<unsigned>(image.m_nWidth), H = static_cast<unsigned>(image.m_nHeight);
    std::vector<unsigned char> plane(static_cast<size_t>(W) * H);
    // Byte c of each pixel is one plane (blue, green, red for 24 bits).
    for (int c = 0; c < channels; ++c) {
        // The range starts inverted so that the first pixel sets both ends. It is measured per
        // channel, since the equalisation receives the plane's own darkest and brightest value.
        unsigned char low = 255, high = 0;
        for (unsigned y = 0; y < H; ++y) {
            const unsigned char* row = image.m_ppRows[y];
            for (unsigned x = 0; x < W; ++x) {
                const unsigned char v = row[x * channels + c];
                plane[static_cast<size_t>(y) * W + x] = v;
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        CClahe clahe;
        // Works in place on the plane, which holds W * H bytes without row padding. The buffer is
        // reused, so the result must be written back before the next channel is loaded.
        clahe.OptimizeImg(plane.data(), W, H, low, high, 2, 2, 128, m_fContrastType);
        for (unsigned y = 0; y < H; ++y) {
            unsigned char* row = image.m_ppRows[y];
            for (unsigned x = 0; x < W; ++x) row[x * channels + c] = plane[static_cast<size_t>(y) * W + x];
        }
    }
    return 1;
}

int COptimizeImageOnClahe::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::WhenHandled);
}

}  // namespace libRURuzuKernal

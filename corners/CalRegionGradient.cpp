/*
 * Turns the pixels of a rectangle into one integer sharpness score by summing local grey
 * differences and dividing by the number of positions measured. CheckPixClear is the guarded way
 * in: it turns 24-bit images grey, then hands over to GetRegionGradient, which picks a formula or
 * passes on to TwiceBlur and its GaussianSmooth copy. GetRegionHPACM and CalPointAcutance are
 * separate measures without that conversion, so they read each row as one grey byte per pixel. No
 * state is kept between calls. The measuring loops rely on the bounds from ClipToImage, which has
 * to run before any pixel is read.
 */
#include "corners/CalRegionGradient.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The rectangle clipped to the image, as ints; false when nothing can be read.
bool ClipToImage(const CRawImage& image, const tagRECT& rect, int& l, int& t, int& r, int& b) {
    if (image.IsEmpty() || image.m_nBitCount < 8) return false;
    l = static_cast<int>(std::max<int64_t>(rect.left, 0));
    t = static_cast<int>(std::max<int64_t>(rect.top, 0));
    r = static_cast<int>(std::min<int64_t>(rect.right, image.m_nWidth));
    b = static_cast<int>(std::min<int64_t>(rect.bottom, image.m_nHeight));
    // True does not promise a non-empty rectangle: one lying right of the image gives l >= r. The
    // callers' loops then do not run and their sums stay 0.
    return true;
}

// The quotient of a 64-bit sum by a 32-bit area, 0 for an area of 0.
int Quotient(int64_t sum, int area) { return area == 0 ? 0 : static_cast<int>(sum / area); }

}  // namespace

int CCalRegionGradient::GetRegionGradient(const CRawImage& image, tagRECT rect, int method) {
    int l, t, r, b;
    if (!ClipToImage(image, rect, l, t, r, b)) return 0;
    unsigned char** I = image.m_ppRows;
    const unsigned m = static_cast<unsigned>(method);
    int64_t sum = 0;
    // The unsigned cast sends negative methods to case 0 with a single comparison, since -1
    // becomes 4294967295, which is above 4.
    switch (m > 4 ? 0u : m) {
        case 0:
            // Both loops stop one short of the exclusive edge because the formula reads x + 1 and
            // y + 1. A 12 x 12 rectangle therefore has 11 x 11 = 121 positions, which is the
            // divisor below.
            for (int y = t; y <= b - 2; ++y)
                for (int x = l; x <= r - 2; ++x) {
                    const int dx = I[y][x + 1] - I[y][x], dy = I[y + 1][x] - I[y][x];
                    sum += dx * dx + dy * dy;
                }
            return Quotient(sum, (r - l - 1) * (b - t - 1));
        case 1:
            for (int y = t; y <= b - 2; ++y)
                for (int x = l; x <= r - 2; ++x)
                    sum += std::abs(I[y][x] - I[y + 1][x + 1]) + std::abs(I[y + 1][x] - I[y][x + 1]);
            return Quotient(sum, (r - l - 1) * (b - t - 1));
        case 2:
            // The four neighbours need a one-pixel rim on every side, so a 12 x 12 rectangle is
            // divided by 10 x 10.
            for (int y = t + 1; y <= b - 2; ++y)
                for (int x = l + 1; x <= r - 2; ++x) {
                    const int v = 4 * I[y][x] - I[y][x - 1] - I[y][x + 1] - I[y - 1][x] - I[y + 1][x];
                    sum += v * v;
                }
            return Quotient(sum, (r - l - 2) * (b - t - 2));
        case 3:
            for (int y = t + 1; y <= b - 2; ++y)
                for (int x = l + 1; x <= r - 2; ++x) {
                    const int gx = (I[y - 1][x + 1] + 2 * I[y][x + 1] + I[y + 1][x + 1]) -
                                   (I[y - 1][x - 1] + 2 * I[y][x - 1] + I[y + 1][x - 1]);
                    const int gy = (I[y + 1][x - 1] + 2 * I[y + 1][x] + I[y + 1][x + 1]) -
                                   (I[y - 1][x - 1] + 2 * I[y - 1][x] + I[y - 1][x + 1]);
                    // The running sum passes through single precision with each root.
                    const float root = std::sqrt(static_cast<float>(gx * gx + gy * gy));
                    // The cast back to an integer drops the fraction at every pixel, not once at
                    // the end: with gx = gy = 2 the root is 2.83, and a sum of 10 becomes 12.
                    // Adding the roots in a double would change the scores.
                    sum = static_cast<int64_t>(static_cast<float>(sum) + root);
                }
            return Quotient(sum, (r - l - 2) * (b - t - 2));
        default:
            return TwiceBlur(image, rect);
    }
}

int CCalRegionGradient::CheckPixClear(CRawImage image, tagRECT rect, int method) {
    CRawImage grey;
    return CheckPixClear(image, rect, method, grey);
}

int CCalRegionGradient::CheckPixClear(const CRawImage& image, tagRECT rect, int method, CRawImage& grey) {
    if (image.IsEmpty()) return 0;
    // The size test uses the rectangle as given, before clipping: a side of 10 is refused and 11
    // passes, even if less of it lies inside the image.
    if (rect.right - rect.left <= 10 || rect.bottom - rect.top <= 10) return 0;
    if (image.m_nBitCount == 1) return 0;
    if (image.m_nBitCount != 24) return GetRegionGradient(image, rect, method);
    // The conversion only reads its source.
    const_cast<CRawImage&>(image).TrueColorToGray(&grey, -1);
    return GetRegionGradient(grey, rect, method);
}

int CCalRegionGradient::TwiceBlur(const CRawImage& image, tagRECT rect) {
    int l, t, r, b;
    if (!ClipToImage(image, rect, l, t, r, b)) return 0;
    const int W = image.m_nWidth, H = image.m_nHeight;
    std::vector<unsigned char> smooth(static_cast<size_t>(W) * static_cast<size_t>(H));
    // The whole image is smoothed, not just the rectangle, so pixels on the rectangle's border are
    // averaged with their real neighbours outside it. The 1.0 has no effect, as GaussianSmooth
    // ignores that argument.
    GaussianSmooth(image, W, H, 1.0, smooth.data());
    // A 64-bit sum: ten times a large region's sum overflows 32 bits.
    int64_t sum = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) sum += std::abs(image.m_ppRows[y][x] - smooth[static_cast<size_t>(y) * W + x]);
    const int64_t area = static_cast<int64_t>(r - l) * (b - t);
    // Multiplying before the integer division keeps one decimal digit of the mean: a sum of 37
    // over 100 pixels gives 3, not 0.
    return area <= 0 ? 0 : static_cast<int>(10 * sum / area);
}

// Works in two passes, along the rows into temp and then down the columns into out, with seven
// equal taps each. The width after limiting to the image is also the row stride of out.
void CCalRegionGradient::GaussianSmooth(const CRawImage& image, int width, int height, double, unsigned char* out) {
    if (out == nullptr || image.IsEmpty() || width <= 0 || height <= 0) return;
    width = std::min(width, image.m_nWidth);
    height = std::min(height, image.m_nHeight);
    const double kTap = 0.14285714285714285;
    std::vector<double> temp(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = image.m_ppRows[y];
        for (int x = 0; x < width; ++x) {
            double value = 0.0, weight = 0.0;
            for (int k = x - 3; k <= x + 3; ++k) {
                if (k < 0 || k >= width) continue;
                value = std::fma(static_cast<double>(row[k]), kTap, value);
                weight += kTap;
            }
            // Dividing by the weight actually used keeps the mean right near the sides: at x = 0
            // of a wide row only four taps fall inside and weight is 4/7.
            temp[static_cast<size_t>(y) * width + x] = value / weight;
        }
    }
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            double value = 0.0, weight = 0.0;
            for (int k = y - 3; k <= y + 3; ++k) {
                if (k < 0 || k >= height) continue;
                value = std::fma(temp[static_cast<size_t>(k) * width + x], kTap, value);
                weight += kTap;
            }
            // The weighted sum is truncated before the division, which shows where taps are
            // missing. In row 0 of a flat grey of 100, 57.14 becomes 57, and 57 / 0.5714 = 99.75
            // is stored as 99.
            const float fValue = std::trunc(static_cast<float>(value));
            out[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>(fValue / static_cast<float>(weight));
        }
}

int CCalRegionGradient::CalRegionHPACM(CRawImage& image, tagRECT rect) {
    int l, t, r, b;
    if (!ClipToImage(image, rect, l, t, r, b)) return 0;
    int histogram[256] = {};
    int edges = 0;
    int64_t total = 0;
    for (int y = t + 1; y < b; ++y)
        for (int x = l + 1; x < r; ++x) {
            const int g = image.m_ppRows[y][x];
            // A pixel counts as an edge when it differs by more than 40 from its left neighbour,
            // so only horizontal changes matter. The loop starts at l + 1 to keep that neighbour
            // inside the rectangle.
            if (std::abs(g - image.m_ppRows[y][x - 1]) > 40) {
                ++edges;
                total += g;
                ++histogram[g];
            }
        }
    if (edges == 0) return 0;
    const int mean = static_cast<int>(total / edges);
    float s = 0.0f;
    // Sums each grey's distance from the mean, weighted by its share of the edge pixels. One edge
    // pixel of 100 and one of 200 give a mean of 150 and a result of 25 + 25 = 50.
    for (int g = 0; g < 256; ++g)
        s = static_cast<float>(static_cast<double>(s) +
                               static_cast<double>(std::abs(mean - g)) * (static_cast<double>(histogram[g]) / edges));
    return static_cast<int>(s);
}

int CCalRegionGradient::GetRegionHPACM(CRawImage& image, tagRECT rect) {
    const int w = static_cast<int>(rect.right - rect.left), h = static_cast<int>(rect.bottom - rect.top);
    // Cuts the rectangle into a 3 x 3 grid, of which the four corner cells are not measured.
    // Integer division leaves the remainder to the last third: a width of 100 splits into 33, 33
    // and 34.
    const int64_t x1 = rect.left + w / 3, x2 = rect.left + (2 * w) / 3;
    const int64_t y1 = rect.top + h / 3, y2 = rect.top + (2 * h) / 3;
    const int top = CalRegionHPACM(image, tagRECT{x1, rect.top, x2, y1});
    const int left = CalRegionHPACM(image, tagRECT{rect.left, y1, x1, y2});
    const int right = CalRegionHPACM(image, tagRECT{x2, y1, rect.right, y2});
    const int bottom = CalRegionHPACM(image, tagRECT{x1, y2, x2, rect.bottom});
    const int centre = CalRegionHPACM(image, tagRECT{x1, y1, x2, y2});
    const int sides = top + left + right + bottom;
    // The weights add up to 1 (0.236 + 4 x 0.191), so the result stays on the scale of a single
    // cell. A cell without edges, or outside the image, counts as 0 and lowers the score.
    return static_cast<int>(0.236 * centre + 0.191 * sides);
}

int CCalRegionGradient::CalPointAcutance(CRawImage& image, tagRECT rect) {
    int l, t, r, b;
    if (!ClipToImage(image, rect, l, t, r, b)) return 0;
    // At least three pixels each way are needed for one inner pixel, which also keeps the final
    // divisor at 1 or more.
    if (r - l <= 2 || b - t <= 2) return 0;
    unsigned char** I = image.m_ppRows;
    float sum = 0.0f;
    for (int y = t + 1; y <= b - 2; ++y)
        for (int x = l + 1; x <= r - 2; ++x) {
            const int c = I[y][x];
            sum += static_cast<float>(std::abs(c - I[y - 1][x]) + std::abs(c - I[y][x - 1]) + std::abs(c - I[y + 1][x]) +
                                      std::abs(c - I[y][x + 1]));
            const int diagonal = std::abs(c - I[y - 1][x - 1]) + std::abs(c - I[y - 1][x + 1]) +
                                 std::abs(c - I[y + 1][x - 1]) + std::abs(c - I[y + 1][x + 1]);
            // Diagonal neighbours count about 0.707 as much as direct ones, being farther away by
            // the root of 2. A pixel 10 brighter than all eight neighbours adds 40 + 28.3 = 68.3.
            sum = std::fma(0.7072136f, static_cast<float>(diagonal), sum);
        }
    return static_cast<int>(sum / static_cast<float>((b - t - 2) * (r - l - 2)));
}

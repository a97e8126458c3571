// CSIDCopy_Distinguish: photocopy and colour checks; see SIDCopyDistinguish.h.
#include "kernel/engines/SIDCopyDistinguish.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdlib>

#include "foundation/text/CommanfuncRURuzu.h"

namespace libRURuzuKernal {

namespace {

// Limiting the depth to 8 or 24 lets ResizeImage take m_nBitCount / 8 as the number of bytes per
// pixel.
bool Usable(const CRawImage& image) {
    return !image.IsEmpty() && image.m_nWidth > 0 && image.m_nHeight > 0 &&
           (image.m_nBitCount == 8 || image.m_nBitCount == 24);
}

// The HSV cell 0 .. 255 of a pixel: 16 hue sectors of 22.5 degrees, 4 saturation and 4 value
// steps (a saturation or value of exactly 1 counts as 0.99).
int HsvCell(int b, int g, int r) {
    const int maxc = std::max({r, g, b}), minc = std::min({r, g, b});
    const int delta = maxc - minc;
    float v = static_cast<float>(maxc) / 255.0f;
    // A nonzero delta implies a nonzero maxc, so black does not divide by zero.
    float s = delta == 0 ? 0.0f : static_cast<float>(delta) / static_cast<float>(maxc);
    float h = 0.0f;
    if (delta != 0) {
        // The order of the tests settles ties: with red and green equally large, red's formula is
        // used.
        if (r == maxc) h = static_cast<float>(g - b) / static_cast<float>(delta);
        else if (g == maxc) h = static_cast<float>(b - r) / static_cast<float>(delta) + 2.0f;
        else h = static_cast<float>(r - g) / static_cast<float>(delta) + 4.0f;
        h *= 60.0f;
        // Red with more blue than green comes out negative: R 255, G 0, B 51 gives -12, which
        // becomes 348 degrees and hue sector 15.
        if (h < 0.0f) h += 360.0f;
    }
    if (s >= 1.0f) s = 0.99f;
    if (v >= 1.0f) v = 0.99f;
    // The cap on hue and the 0.99 limits keep the cell at or below 16 x 15 + 4 x 3 + 3 = 255, the
    // last bit of the set in ExtractFeatures. Pure blue has hue 240, sector 10, and lands in cell
    // 160 + 12 + 3 = 175.
    const int hue = std::min(15, static_cast<int>(std::floor(h / 22.5f)));
    return 16 * hue + 4 * static_cast<int>(std::floor(4.0f * s)) + static_cast<int>(std::floor(4.0f * v));
}

}  // namespace

CSIDCopy_Distinguish::CSIDCopy_Distinguish() = default;

CSIDCopy_Distinguish::~CSIDCopy_Distinguish() = default;

bool CSIDCopy_Distinguish::LoadModel(const wchar_t* path) {
    // The old model goes first, so a failed load leaves none behind and the next Predict tries
    // again. The new one is stored only once it has loaded completely.
    FreeModel();
    if (!path) return false;
    auto model = std::make_unique<CLibsvmModel>();
    if (!model->Load(CCommanfuncRURuzu::ws2s(path))) return false;
    m_pModel = std::move(model);
    return true;
}

void CSIDCopy_Distinguish::FreeModel() { m_pModel.reset(); }

int CSIDCopy_Distinguish::ResizeImage(CRawImage& image, int width, int height) {
    if (!Usable(image) || width <= 0 || height <= 0) return -1;
    const int w = image.m_nWidth, h = image.m_nHeight;
    // The larger factor makes the result cover the target in both directions while keeping the
    // proportions; nothing is cropped. For 1000 x 500 and a target of 400 x 300 the factors are
    // 0.4 and 0.6, and the result is 600 x 300.
    const double scale = std::max(static_cast<double>(width) / w, static_cast<double>(height) / h);
    const double wide = w * scale + 0.5, high = h * scale + 0.5;
    // A sliver of an image would have to grow without bound to cover the target: refused.
    if (wide * high > kMaxResizePixelsPerTarget * static_cast<double>(width) * height) return -1;
    // The conversion to int comes after the size limit, which is tested in double, where the
    // product cannot overflow as an int would.
    const int newWidth = static_cast<int>(wide), newHeight = static_cast<int>(high);
    const int channels = image.m_nBitCount / 8;
    CRawImage result;
    if (newWidth <= 0 || newHeight <= 0 || !result.Init(newWidth, newHeight, image.m_nBitCount, 300)) return -1;

    std::vector<int> x0(newWidth), x1(newWidth);
    std::vector<double> fx(newWidth);
    for (int x = 0; x < newWidth; ++x) {
        // Source columns and weights depend only on x, so they are worked out once for all rows.
        // At the right edge x1 repeats the last column instead of reading past the row.
        const double sx = x / scale;
        x0[x] = std::min(static_cast<int>(sx), w - 1);
        x1[x] = std::min(static_cast<int>(sx) + 1, w - 1);
        fx[x] = sx - static_cast<int>(sx);
    }
    for (int y = 0; y < newHeight; ++y) {
        const double sy = y / scale;
        const int y0 = std::min(static_cast<int>(sy), h - 1), y1 = std::min(static_cast<int>(sy) + 1, h - 1);
        const double fy = sy - static_cast<int>(sy);
        const unsigned char* top = image.m_ppRows[y0];
        const unsigned char* bottom = image.m_ppRows[y1];
        unsigned char* out = result.m_ppRows[y];
        for (int x = 0; x < newWidth; ++x) {
            for (int c = 0; c < channels; ++c) {
                const double a = top[x0[x] * channels + c], b = top[x1[x] * channels + c];
                const double cc = bottom[x0[x] * channels + c], d = bottom[x1[x] * channels + c];
                // The four weights add up to 1, so the value stays between its neighbours; the min
                // catches rounding above 255. The cast truncates: halfway between 100 and 101
                // gives 100.
                const double value = (1 - fy) * (1 - fx[x]) * a + (1 - fy) * fx[x] * b + fy * (1 - fx[x]) * cc +
                                     fy * fx[x] * d;
                out[x * channels + c] = static_cast<unsigned char>(std::min(255.0, value));
            }
        }
    }
    // Reached only on success, so a refused image keeps its size and pixels.
    image = result;
    return 0;
}

int CSIDCopy_Distinguish::IsColor(CRawImage& image) {
    // The caller's image is itself resized. This also gives the fixed count of 200 below a
    // comparable pixel total. An image that is not 24-bit or cannot be resized answers 8, like one
    // without colour.
    if (image.m_nBitCount != 24 || ResizeImage(image, kTargetWidth, kTargetHeight) != 0) return 8;
    int count = 0;
    for (int y = 0; y < image.m_nHeight; ++y) {
        const unsigned char* p = image.m_ppRows[y];
        for (int x = 0; x < image.m_nWidth; ++x, p += 3) {
            const int bg = std::abs(p[0] - p[1]), br = std::abs(p[0] - p[2]);
            if (std::max(bg, br) > 35) ++count;
        }
    }
    return count >= 200 ? 16 : 8;
}

std::vector<double> CSIDCopy_Distinguish::ExtractFeatures(const CRawImage& image) {
    std::vector<double> features;
    if (image.IsEmpty() || image.m_nBitCount != 24) return features;
    const int w = image.m_nWidth, h = image.m_nHeight;
    features.reserve(kFeatureCount);
    for (int k = 0; k < 64; ++k) {
        const int row = k / 8, column = k % 8;
        // Each cell ends where the next begins, so the 8 x 8 grid has no gap or overlap: a width
        // of 100 gives 0 .. 12, then 12 .. 25.
        const int x0 = w * column / 8, x1 = (w + w * column) / 8;
        const int y0 = h * row / 8, y1 = (h + h * row) / 8;
        int deviationSum = 0;
        std::bitset<256> cells;
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y) {
                const unsigned char* p = image.m_ppRows[y] + 3 * x;
                const int b = p[0], g = p[1], r = p[2];
                const int m = (b + g + r) / 3;
                const float deviation = std::sqrt(static_cast<float>((g - m) * (g - m) + (b - m) * (b - m) + (r - m) * (r - m)));
                // The sum is cut to an integer after each pixel, so a deviation of 2.9 adds 2.
                // Summing in floating point would change the features handed to the model.
                deviationSum = static_cast<int>(static_cast<float>(deviationSum) + deviation);
                cells.set(static_cast<size_t>(HsvCell(b, g, r)));
            }
        }
        const double pixels = static_cast<double>(x1 - x0) * (y1 - y0);
        // An image narrower or lower than 8 pixels has cells without pixels, which would otherwise
        // divide by zero. Each cell adds this value and then its share of distinct HSV cells, 128
        // values in all, and the model depends on that order.
        features.push_back(pixels > 0 ? static_cast<float>(deviationSum / (pixels * 104.0)) : 0.0f);
        features.push_back(static_cast<float>(cells.count() * (1.0 / 256.0)));
    }
    return features;
}

int CSIDCopy_Distinguish::Predict(CRawImage& image, const CStdStr<wchar_t>& dataDirectory) {
    // The model is loaded before the image is looked at, so even an 8-bit image, which is answered
    // 1 without a prediction, gets -3 when the model is missing.
    if (!m_pModel) {
        const CStdStr<wchar_t> path = dataDirectory + L"IDCDF/SIDcopymodel.dat";
        if (!LoadModel(path.c_str())) return -3;
    }
    if (image.m_nBitCount == 8) return 1;
    // Resizes the caller's image in place, so after a prediction it no longer has its former size.
    if (image.m_nBitCount != 24 || ResizeImage(image, kTargetWidth, kTargetHeight) != 0) return -1;
    return static_cast<int>(m_pModel->Predict(ExtractFeatures(image)));
}

}  // namespace libRURuzuKernal

/*
 * Evens out the background of a 24-bit image by dividing each pixel's brightness by a local
 * estimate of the paper brightness. ProcessTo prepares dst, inverts a dark source, splits it into
 * hue, saturation and value planes, closes a byte copy of the value plane to get the background,
 * rescales the value plane and joins the planes again in dst. The planes hold whole levels as
 * floats, while the per-pixel formulas work in 0 .. 1, so RGB2HSV and HSV2RGB convert between the
 * two scales.
 */
#include "imagelib/filter/Enhancement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imagelib/ColorConvert.h"
#include "imagelib/PixelRows.h"
#include "imagelib/Reverser.h"
#include "imagelib/components/GreyMorphology.h"

namespace {

constexpr float kInv255 = 0.003921569f;
constexpr int kClosingHalfSize = 20;  // the 41 x 41 square of the background estimate

// A plane value 0 .. 1 as a stored level: min((int)(x * 255.0), 255), truncated.
inline float Quantise(float x) { return static_cast<float>(std::min(static_cast<int>(x * 255.0), 255)); }

// A component 0 .. 1 as a byte: (int)(x * 255) in single precision, kept to 0 .. 255.
inline float ToComponent(float x) {
    const float y = x * 255.0f;
    // The negated test also catches a NaN, which would otherwise reach the cast to int.
    if (!(y > 0.0f)) return 0.0f;
    return y >= 255.0f ? 255.0f : static_cast<float>(static_cast<int>(y));
}

// The hexcone model: components scaled by 1/255; hue divided by 6 into 0 .. 1.
inline void HsvOf(int first, int second, int third, float& hue, float& saturation, float& value) {
    const float c0 = static_cast<float>(first) * kInv255;
    const float c1 = static_cast<float>(second) * kInv255;
    const float c2 = static_cast<float>(third) * kInv255;
    const float high = CEnhancement::threeway_max(c0, c1, c2);
    const float low = CEnhancement::threeway_min(c0, c1, c2);
    const float diff = high - low;
    // Black has no saturation; the test avoids dividing by zero.
    saturation = high == 0.0f ? 0.0f : diff / high;
    float h = 0.0f;
    if (high != low) {
        if (high == c0) {
            h = (c1 - c2) / diff;
            // Keeps the hue from going negative: components 1, 0, 0.5 give -0.5, which becomes 5.5
            // and, after the division by 6, about 0.917.
            if (c1 < c2) h += 6.0f;
        } else if (high == c1) {
            h = (c2 - c0) / diff + 2.0f;
        } else {
            h = (c0 - c1) / diff + 4.0f;
        }
    }
    hue = h / 6.0f;
    value = high;
}

// The sector table of the inverse; a hue outside the circle (negative, not a number) gives
// black, and a hue of a whole turn or more wraps onto the circle's sectors.
inline void ComponentsOf(float hue, float saturation, float value, float& first, float& second, float& third) {
    const float h6 = 6.0f * hue;
    // The upper bound keeps the cast to int below in range; a NaN fails the first comparison.
    if (!(h6 >= 0.0f) || h6 >= 1.0e9f) {
        first = second = third = 0.0f;
        return;
    }
    const int sector = static_cast<int>(h6);
    const float f = h6 - static_cast<float>(sector);
    // p is the lowest component, q the one falling across the sector and t the one rising. For hue
    // 0.25, saturation 1 and value 1, h6 is 1.5, so sector 1 with f = 0.5 gives q, v, p = 0.5, 1,
    // 0, stored as 127, 255, 0.
    const float v = value;
    const float p = (1.0f - saturation) * v;
    const float q = v * (1.0f - f * saturation);
    const float t = v * (1.0f - saturation * (1.0f - f));
    float a, b, c;
    switch (sector % 6) {
    case 0: a = v, b = t, c = p; break;
    case 1: a = q, b = v, c = p; break;
    case 2: a = p, b = v, c = t; break;
    case 3: a = p, b = q, c = v; break;
    case 4: a = t, b = p, c = v; break;
    default: a = v, b = p, c = q; break;
    }
    first = ToComponent(a);
    second = ToComponent(b);
    third = ToComponent(c);
}

// The cast turns a negative strength into a large unsigned number, so one comparison rejects both
// ends: 0 gives 193, 100 gives 293, and -1 also gives 293.
inline int Gain(int strength) { return static_cast<unsigned>(strength) <= 100u ? strength + 193 : 293; }

// Row length of a 24-bit pixel block: DWORD-aligned.
inline size_t RowStride(int width) { return (3 * static_cast<size_t>(width) + 3) / 4 * 4; }

bool PlanesUsable(const void* a, const void* b, const void* c, const void* d, int width, int height) {
    return a && b && c && d && width > 0 && height > 0;
}

void TruncateToBytes(const float* plane, unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(std::clamp(plane[i], 0.0f, 255.0f));
}

// 1 when the grey mean of the image is below 141 (a 24-bit image through filter code 0).
int DarkByMean(CRawImage& image) {
    CRawImage grey;
    const CRawImage* measured = &image;
    if (image.m_nBitCount == 24) {
        CTrueColorToGray converter(&image);
        converter.SetFilter(0);
        // If the conversion fails the image counts as not dark, so ProcessTo leaves it uninverted.
        if (!converter.ProcessTo(&grey)) return 0;
        measured = &grey;
    }
    if (measured->m_nBitCount != 8) return 0;
    const int64_t area = static_cast<int64_t>(measured->m_nWidth) * measured->m_nHeight;
    if (measured->IsEmpty() || area <= 0) return 1;
    int64_t sum = 0;
    for (int y = 0; y < measured->m_nHeight; ++y) {
        const unsigned char* row = measured->m_ppRows[y];
        for (int x = 0; x < measured->m_nWidth; ++x) sum += row[x];
    }
    // The integer division drops the fraction, so a mean of 140.9 still counts as dark and 141.0
    // does not.
    return sum / area < 141 ? 1 : 0;
}

void InvertWhole(CRawImage* image) {
    CReverser reverser(image);
    reverser.SetRect(tagRECT{0, 0, image->m_nWidth, image->m_nHeight});
    reverser.Process();
}

}  // namespace

float CEnhancement::threeway_max(float a, float b, float c) { return std::max(a, std::max(b, c)); }
float CEnhancement::threeway_min(float a, float b, float c) { return std::min(a, std::min(b, c)); }

void CEnhancement::rgbToHsv_pix(int first, int second, int third, float& hue, float& saturation, float& value) {
    HsvOf(first, second, third, hue, saturation, value);
}

void CEnhancement::hsvToRgb_pix(float hue, float saturation, float value, float& first, float& second,
                                float& third) {
    ComponentsOf(hue, saturation, value, first, second, third);
}

void CEnhancement::RGB2HSV(unsigned char* pixels, int width, int height, float* hue, float* saturation,
                           float* value) {
    if (!PlanesUsable(pixels, hue, saturation, value, width, height)) return;
    const size_t stride = RowStride(width);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels + static_cast<size_t>(y) * stride;
        // The planes have no padding, so their row offset is y * width, whereas pixel rows advance
        // by the aligned stride: for width 5, 16 bytes against 5 floats.
        const size_t base = static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            float h, s, v;
            HsvOf(row[3 * x], row[3 * x + 1], row[3 * x + 2], h, s, v);
            // Truncation to whole levels makes the round trip inexact: a hue of 0.5 is stored as
            // 127 and comes back as about 0.498.
            hue[base + x] = Quantise(h);
            saturation[base + x] = Quantise(s);
            value[base + x] = Quantise(v);
        }
    }
}

void CEnhancement::HSV2RGB(unsigned char* pixels, int width, int height, float* hue, float* saturation,
                           float* value) {
    if (!PlanesUsable(pixels, hue, saturation, value, width, height)) return;
    const size_t stride = RowStride(width);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = pixels + static_cast<size_t>(y) * stride;
        const size_t base = static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            float a, b, c;
            // Levels above 255, which whiteAdjusted can produce, become a value above 1;
            // ToComponent then clips each component separately, so bright pale tints turn white.
            ComponentsOf(hue[base + x] * kInv255, saturation[base + x] * kInv255, value[base + x] * kInv255, a, b, c);
            row[3 * x] = static_cast<unsigned char>(a);
            row[3 * x + 1] = static_cast<unsigned char>(b);
            row[3 * x + 2] = static_cast<unsigned char>(c);
        }
    }
}

unsigned char* CEnhancement::getUcharV(float* plane, int width, int height) {
    if (!plane || width <= 0 || height <= 0) return nullptr;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* bytes = static_cast<unsigned char*>(std::malloc(count));
    if (bytes) TruncateToBytes(plane, bytes, count);
    return bytes;
}

void CEnhancement::whiteAdjusted(float* value, unsigned char* background, float* output, int width, int height,
                                 int strength) {
    // The check takes four pointers and there are only three here, so value is passed twice.
    if (!PlanesUsable(value, background, output, value, width, height)) return;
    const float k = static_cast<float>(Gain(strength));
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        // With k = 293 a pixel equal to its background gives 293, clipped to white later, while
        // value 100 on background 200 gives 146.5. The result is deliberately left unclamped here.
        output[i] = background[i] == 0 ? 0.0f : k * value[i] / static_cast<float>(background[i]);
    }
}

int CEnhancement::IsBlackImage(CRawImage image) { return DarkByMean(image); }

int CEnhancement::ProcessTo(CRawImage* dst) {
    if (!dst || !m_pSource || m_pSource->IsEmpty()) return 0;
    if (dst == m_pSource || m_pSource->m_nBitCount != 24) return 0;
    CRawImage& src = *m_pSource;
    const int width = src.m_nWidth, height = src.m_nHeight;
    // dst is made before the source can be inverted, so a failure here leaves the source as it
    // was.
    if (!imagerows::InitForOverwrite(dst, width, height, 24, src.m_nXDpi)) return 0;

    const bool dark = DarkByMean(src) != 0;
    if (dark) InvertWhole(&src);

    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<float> hue(count), saturation(count), value(count), adjusted(count);
    std::vector<unsigned char> background(count);
    // Reads the pixels as one block from m_pBits with the stride of RowStride, not through
    // m_ppRows, so the source's rows must lie in order with exactly that length.
    RGB2HSV(src.m_pBits, width, height, hue.data(), saturation.data(), value.data());

    // The paper's brightness: a grey closing of the value plane.
    TruncateToBytes(value.data(), background.data(), count);
    // closed is the same buffer as background, so both steps work in place. Dilation must come
    // first: it lifts dark strokes narrower than the square to the paper level, and erosion then
    // restores the edges of larger dark areas. The opposite order would spread the ink instead.
    unsigned char* closed = background.data();
    Dilat_Grayscale(background.data(), closed, width, height, kClosingHalfSize);
    Erode_Grayscale(background.data(), background.data(), width, height, kClosingHalfSize);

    whiteAdjusted(value.data(), background.data(), adjusted.data(), width, height, m_nStrength);
    HSV2RGB(dst->m_pBits, width, height, hue.data(), saturation.data(), adjusted.data());
    // HSV2RGB writes only 3 * width bytes of each row, so the padding behind them has to be set
    // separately.
    for (int y = 0; y < height; ++y) {
        imagerows::ClearRowTail(dst->m_ppRows[y], 3 * static_cast<size_t>(width), static_cast<size_t>(dst->m_nRowBytes));
    }
    if (dark) InvertWhole(dst);
    return 1;
}

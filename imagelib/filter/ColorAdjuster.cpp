/*
 * Adjusts the tones of 8- and 24-bit images by building a 256-entry table, or taking the caller's,
 * and running the source's pixels through it. AdjustColor picks the operation by number; the
 * brightness and contrast methods share MapAll, while the other two call the table mapping
 * themselves. Output supplies the destination for them all, and the source image is the only state
 * they share.
 */
#include "imagelib/filter/ColorAdjuster.h"

#include <algorithm>

#include "imagelib/filter/ToneMap.h"

namespace {

bool ToneDepth(int bits) { return bits == 8 || bits == 24; }

// Adjustment strength: value clamped to -100 .. 100, halved toward zero.
int HalfStrength(int value) { return std::clamp(value, -100, 100) / 2; }

unsigned char Clamp255(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }

// Grey histogram: the byte at 8 bits, the truncated luminance of each pixel at 24 bits.
void GreyHistogram(const CRawImage& image, long long (&histogram)[256]) {
    std::fill(std::begin(histogram), std::end(histogram), 0);
    for (int y = 0; y < image.m_nHeight; ++y) {
        const unsigned char* row = image.m_ppRows[y];
        if (image.m_nBitCount == 8) {
            for (int x = 0; x < image.m_nWidth; ++x) ++histogram[row[x]];
        } else {
            for (int x = 0; x < image.m_nWidth; ++x) {
                const unsigned char* p = row + 3 * x;
                // Pixels are stored blue, green, red. The weights sum to 1, so the index stays
                // within the 256 bins.
                ++histogram[static_cast<int>(0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0])];
            }
        }
    }
}

}  // namespace

// Null for a missing or empty source, so callers must test the result before they read m_pSource.
CRawImage* CColorAdjuster::Output(CRawImage* dst) {
    if (!m_pSource || m_pSource->IsEmpty()) return nullptr;
    return tonemap::OutputFor(*m_pSource, dst);
}

int CColorAdjuster::MapAll(CRawImage* dst, const unsigned char* table) {
    CRawImage* out = Output(dst);
    if (!out || !ToneDepth(m_pSource->m_nBitCount)) return 0;
    tonemap::MapThroughTable(*m_pSource, *out, table, tonemap::kAllChannels);
    return 1;
}

// The chosen method's own result is dropped: 1 comes back even for an unknown type.
int CColorAdjuster::AdjustColor(CRawImage* dst, int type, int value, unsigned char* table, int channel) {
    switch (type) {
    case 0: autoContrast(dst); break;
    case 1: BrightAdjust(dst, value); break;
    case 2: ContrastAdjust(dst, value); break;
    case 3: ZhiFangChartAdjust(dst, table, channel); break;
    default: break;
    }
    return 1;
}

int CColorAdjuster::autoContrast(CRawImage* dst) {
    CRawImage* out = Output(dst);
    if (!out || !ToneDepth(m_pSource->m_nBitCount)) return 0;
    long long histogram[256];
    GreyHistogram(*m_pSource, histogram);
    // A 1000 x 510 image gives 2000, so a bound is the level where the running count first passes
    // 2000.
    const long long clip = static_cast<long long>(m_pSource->m_nWidth) * m_pSource->m_nHeight / 255;

    // The clip bounds: levels 0 and 255 are left out of both counts.
    int low = 0, high = 255;
    long long count = 0;
    for (int i = 1; i <= 254; ++i) {
        count += histogram[i];
        if (count > clip) {
            low = i;
            break;
        }
    }
    count = 0;
    for (int i = 254; i >= 1; --i) {
        count += histogram[i];
        if (count > clip) {
            high = i;
            break;
        }
    }
    // Both loops sum the same levels, so they find both bounds or neither; with neither, 0 and 255
    // give an identity table. Equal bounds would divide by zero below.
    if (high <= low) return 0;

    unsigned char table[256];
    // With bounds 50 and 200, level 125 becomes 75 * 255 / 150 = 127; levels outside the bounds
    // clamp to 0 or 255.
    for (int v = 0; v < 256; ++v) table[v] = Clamp255((v - low) * 255 / (high - low));
    tonemap::MapThroughTable(*m_pSource, *out, table, tonemap::kAllChannels);
    return 1;
}

int CColorAdjuster::BrightAdjust(CRawImage* dst, int value) {
    const int k = HalfStrength(value);
    unsigned char table[256];
    for (int v = 0; v < 256; ++v) table[v] = Clamp255(v + k);
    return MapAll(dst, table);
}

int CColorAdjuster::ContrastAdjust(CRawImage* dst, int value) {
    const int k = HalfStrength(value);
    unsigned char table[256];
    // k lies in -50 .. 50, so the divisor stays within 155 .. 355. At k = 50, levels 50 and 205
    // map to 0 and 255; at k = -50, the full range shrinks to 35 .. 219.
    for (int v = 0; v < 256; ++v) table[v] = Clamp255((v - k) * 255 / (255 - 2 * k));
    return MapAll(dst, table);
}

int CColorAdjuster::ZhiFangChartAdjust(CRawImage* dst, unsigned char* table, int channel) {
    if (!m_pSource || m_pSource->IsEmpty() || m_pSource->m_nBitCount == 1 || !table) return 0;
    CRawImage* out = Output(dst);
    if (!out) return 0;
    const int bits = m_pSource->m_nBitCount;
    switch (channel) {
    case 0:
        if (ToneDepth(bits)) tonemap::MapThroughTable(*m_pSource, *out, table, tonemap::kAllChannels);
        return 1;
    case 1:
    case 2:
    case 3:
        if (bits != 24) return 0;
        // Channel 1 is red, the third byte of a pixel; 3 is blue, the first.
        tonemap::MapThroughTable(*m_pSource, *out, table, 3 - channel);
        return 1;
    // Other channel numbers apply no table, yet still return 1.
    default:
        return 1;
    }
}

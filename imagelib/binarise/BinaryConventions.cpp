#include "imagelib/binarise/BinaryConventions.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One byte of 8 pixels: bit (7 - k) set when grey[k] < threshold (threshold in 1 .. 255).
inline unsigned char PackEight(const unsigned char* grey, int threshold) {
    unsigned b = 0;
    for (int k = 0; k < 8; ++k) b |= static_cast<unsigned>(grey[k] < threshold) << (7 - k);
    return static_cast<unsigned char>(b);
}

}  // namespace

void GreyHistogram(unsigned char* const* rows, int x0, int x1, int y0, int y1, int64_t hist[256]) {
    std::fill(hist, hist + 256, int64_t{0});
    if (!rows || x1 <= x0 || y1 <= y0) return;
    // Four interleaved tables keep consecutive equal pixels from stalling on one counter; they
    // are flushed to the 64-bit result every few rows so that they never overflow.
    uint32_t part[4][256];
    std::memset(part, 0, sizeof(part));
    const int64_t width = int64_t(x1) - x0;
    const int64_t rowsPerFlush = std::max<int64_t>(1, (int64_t(1) << 30) / width);
    int64_t pending = 0;
    for (int y = y0; y < y1; ++y) {
        const unsigned char* p = rows[y] + x0;
        int64_t x = 0;
        for (; x + 4 <= width; x += 4) {
            ++part[0][p[x]];
            ++part[1][p[x + 1]];
            ++part[2][p[x + 2]];
            ++part[3][p[x + 3]];
        }
        for (; x < width; ++x) ++part[0][p[x]];
        if (++pending == rowsPerFlush || y + 1 == y1) {
            for (int v = 0; v < 256; ++v) hist[v] += int64_t(part[0][v]) + part[1][v] + part[2][v] + part[3][v];
            std::memset(part, 0, sizeof(part));
            pending = 0;
        }
    }
}

void PackBelow(const unsigned char* grey, int width, int threshold, unsigned char* out, bool orInto) {
    if (width <= 0) return;
    const int bytes = (width + 7) / 8;
    const int fullBytes = width / 8;
    if (threshold <= 0 || threshold > 255) {
        // Nothing below the threshold, or everything.
        const unsigned char fill = threshold > 255 ? 0xFF : 0x00;
        if (!orInto || fill) std::memset(out, fill, static_cast<size_t>(fullBytes));
        if (fullBytes < bytes) {
            const unsigned char tail = static_cast<unsigned char>(fill & (0xFF00u >> (width & 7)));
            out[fullBytes] = orInto ? static_cast<unsigned char>(out[fullBytes] | tail) : tail;
        }
        return;
    }
    int j = 0;
#if defined(__SSE2__)
    // Unsigned grey < threshold as a signed compare of values shifted by 128.
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold ^ 0x80));
    for (; j + 2 <= fullBytes; j += 2) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + 8 * j));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(_mm_xor_si128(v, bias), limit)));
        const unsigned char b0 = BitReverse[mask & 0xFF], b1 = BitReverse[mask >> 8];
        if (orInto) {
            out[j] |= b0;
            out[j + 1] |= b1;
        } else {
            out[j] = b0;
            out[j + 1] = b1;
        }
    }
#endif
    for (; j < fullBytes; ++j) {
        const unsigned char b = PackEight(grey + 8 * j, threshold);
        out[j] = orInto ? static_cast<unsigned char>(out[j] | b) : b;
    }
    if (fullBytes < bytes) {
        unsigned b = 0;
        for (int x = 8 * fullBytes; x < width; ++x) {
            if (grey[x] < threshold) b |= Bit[x & 7];
        }
        out[fullBytes] = static_cast<unsigned char>(orInto ? (out[fullBytes] | b) : b);
    }
}

void ClearBinaryRows(unsigned char* const* rows, int width, int height) {
    if (!rows || width <= 0) return;
    const size_t bytes = (static_cast<size_t>(width) + 7) / 8;
    for (int y = 0; y < height; ++y) std::memset(rows[y], 0, bytes);
}

bool CGreyCopy::Assign(int width, int height, unsigned char* const* rows) {
    Release();
    if (width <= 0 || height <= 0 || !rows) return false;
    const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    m_pixels.assign(stride * static_cast<size_t>(height), 0);
    m_rows.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        m_rows[y] = m_pixels.data() + stride * static_cast<size_t>(y);
        if (rows[y]) std::memcpy(m_rows[y], rows[y], static_cast<size_t>(width));
    }
    m_width = width;
    m_height = height;
    return true;
}

void CGreyCopy::Release() {
    m_pixels = {};
    m_rows = {};
    m_width = 0;
    m_height = 0;
}

unsigned char LevelBackground(unsigned char* const* rows, int width, int height, int64_t hist[256]) {
    const int64_t n = int64_t(width) * height;
    if (!rows || width <= 0 || height <= 0 || n < 1) return 255;

    // The first 2 % of the pixels at level 100 or above: their mean is the dark level.  The
    // walk ends at level 255 even when those levels hold fewer pixels.
    int64_t c1 = 0, s1 = 0;
    for (int level = 100; level <= 255; ++level) {
        c1 += hist[level];
        s1 += level * hist[level];
        if (50 * c1 >= n) break;
    }
    // The brightest quarter ends at l2; from there down, half of the pixels end at l3.
    int64_t count = 0;
    int l2 = 255;
    for (int level = 255; level >= 0; --level) {
        count += hist[level];
        l2 = level;
        if (4 * count >= n) break;
    }
    int64_t c3 = 0, s3 = 0;
    int l3 = l2;
    for (int level = l2; level >= 0; --level) {
        c3 += hist[level];
        s3 += level * hist[level];
        l3 = level;
        if (2 * c3 >= n) break;
    }

    const int64_t m1 = c1 >= 101 ? std::min<int64_t>(s1 / c1, 180) : 100;
    const int64_t m3 = c3 >= 101 ? s3 / c3 : l3 - 1;

    // Spread of the bright half around the background level.
    int64_t c4 = 0, deviation = 0;
    for (int level = std::max(l3 - 1, 0); level <= l2; ++level) {
        c4 += hist[level];
        deviation += hist[level] * (level > m3 ? level - m3 : m3 - level);
    }
    const int64_t harmonic = 2 * m1 * m3 / std::max<int64_t>(m1 + m3, 1);
    int64_t cut = (c4 >= 101 && deviation / c4 <= 4) ? (6 * m3 + m1 + harmonic) / 8 : (3 * m3 + m1 + harmonic) / 5;
    cut = std::max<int64_t>(cut, 128);

    const unsigned char background = static_cast<unsigned char>(m3 & 0xFF);
    if (cut < 255) {
        const unsigned char limit = static_cast<unsigned char>(cut);
        for (int y = 0; y < height; ++y) {
            unsigned char* p = rows[y];
            for (int x = 0; x < width; ++x) p[x] = p[x] > limit ? background : p[x];
        }
        int64_t moved = 0;
        for (int level = static_cast<int>(cut) + 1; level <= 255; ++level) {
            moved += hist[level];
            hist[level] = 0;
        }
        hist[background] += moved;
    }
    return static_cast<unsigned char>(cut & 0xFF);
}

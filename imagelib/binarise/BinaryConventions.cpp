#include "imagelib/binarise/BinaryConventions.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "imagelib/VectorClones.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Counts pixel values into hist.  Four interleaved 32-bit tables keep runs of equal pixels from
// stalling on one counter; they are added to the 64-bit result before any of them can overflow.
//
// A large image (kPairPixels or more) is counted by pairs of neighbouring pixels instead: two
// tables of 65536 counters indexed by both bytes of a pair, folded into the 256 levels at the
// end.  On photographs, whose neighbours are alike, that halves the counting work, and the
// counts are the same.
class HistogramCounter {
public:
    static constexpr int64_t kPairPixels = int64_t(1) << 20;

    HistogramCounter(int64_t* hist, int64_t pixels) : m_hist(hist) {
        std::fill(hist, hist + 256, int64_t{0});
        std::memset(m_part, 0, sizeof(m_part));
        if (pixels >= kPairPixels) m_pairs.reset(new uint32_t[2 * 65536]());
    }

    // Columns x0 .. x0 + width - 1 of rows y0 .. y1 - 1.
    void AddRows(const unsigned char* const* rows, int64_t x0, int64_t width, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            if (m_pairs) {
                CountRowByPairs(rows[y] + x0, width, m_pairs.get(), m_part);
            } else {
                CountRow(rows[y] + x0, width, m_part);
            }
            m_pending += width;
            if (m_pending >= (int64_t(1) << 30)) Flush();
        }
    }

    void Flush() {
        for (int v = 0; v < 256; ++v) m_hist[v] += int64_t(m_part[0][v]) + m_part[1][v] + m_part[2][v] + m_part[3][v];
        std::memset(m_part, 0, sizeof(m_part));
        if (m_pairs) {
            uint32_t* pairs = m_pairs.get();
            for (int i = 0; i < 65536; ++i) {
                const int64_t count = int64_t(pairs[i]) + pairs[65536 + i];
                m_hist[i & 255] += count;
                m_hist[i >> 8] += count;
            }
            std::memset(pairs, 0, 2 * 65536 * sizeof(uint32_t));
        }
        m_pending = 0;
    }

private:
    // The tables never overlap the pixels, which lets the counting run without reloads.
    static void CountRow(const unsigned char* __restrict p, int64_t width, uint32_t (*__restrict part)[256]) {
        int64_t x = 0;
        for (; x + 4 <= width; x += 4) {
            ++part[0][p[x]];
            ++part[1][p[x + 1]];
            ++part[2][p[x + 2]];
            ++part[3][p[x + 3]];
        }
        for (; x < width; ++x) ++part[0][p[x]];
    }

    // Eight pixels a load, as four pairs alternating between the two pair tables; the last
    // pixels of the row go to the level tables.  Which byte of a pair is which does not matter.
    static void CountRowByPairs(const unsigned char* __restrict p, int64_t width, uint32_t* __restrict pairs,
                                uint32_t (*__restrict part)[256]) {
        uint32_t* __restrict first = pairs;
        uint32_t* __restrict second = pairs + 65536;
        int64_t x = 0;
        for (; x + 8 <= width; x += 8) {
            uint64_t v;
            std::memcpy(&v, p + x, sizeof(v));
            ++first[v & 0xffff];
            ++second[(v >> 16) & 0xffff];
            ++first[(v >> 32) & 0xffff];
            ++second[v >> 48];
        }
        for (; x < width; ++x) ++part[0][p[x]];
    }

    int64_t* m_hist;
    uint32_t m_part[4][256];
    std::unique_ptr<uint32_t[]> m_pairs;
    int64_t m_pending = 0;
};

}  // namespace

void GreyHistogram(unsigned char* const* rows, int x0, int x1, int y0, int y1, int64_t hist[256]) {
    HistogramCounter counter(hist, x1 > x0 && y1 > y0 ? (int64_t(x1) - x0) * (int64_t(y1) - y0) : 0);
    if (!rows || x1 <= x0 || y1 <= y0) return;
    counter.AddRows(rows, x0, int64_t(x1) - x0, y0, y1);
    counter.Flush();
}

namespace {

// Writes the (width + 7) / 8 bytes of a binary row, pixel x black when black(grey[x]); flags
// (0 or 1 per pixel) are computed for 64 pixels at a time, then packed 8 to a byte.
template <typename Black>
CARDIVEX_FORCE_INLINE void PackRow(const unsigned char* grey, int width, Black black, unsigned char* out, bool orInto) {
    const int bytes = (width + 7) / 8;
    unsigned char flags[64];
    int j = 0;
    for (; j + 8 <= bytes && 8 * (j + 8) <= width; j += 8) {
        const unsigned char* g = grey + 8 * j;
        for (int k = 0; k < 64; ++k) flags[k] = black(g[k]);
        for (int m = 0; m < 8; ++m) {
            const unsigned char b = PackFlags8(flags + 8 * m);
            out[j + m] = orInto ? static_cast<unsigned char>(out[j + m] | b) : b;
        }
    }
    for (; j < bytes; ++j) {
        for (int k = 0; k < 8; ++k) flags[k] = 8 * j + k < width && black(grey[8 * j + k]);
        const unsigned char b = PackFlags8(flags);
        out[j] = orInto ? static_cast<unsigned char>(out[j] | b) : b;
    }
}

// A row whose pixels are all white (threshold below 1) or all black (threshold above 255).
void PackConstant(int width, bool black, unsigned char* out, bool orInto) {
    const int bytes = (width + 7) / 8;
    for (int j = 0; j < bytes; ++j) {
        const unsigned valid = j + 1 < bytes || !(width & 7) ? 0xFFu : 0xFF00u >> (width & 7);
        const unsigned char b = static_cast<unsigned char>(black ? valid & 0xFFu : 0u);
        out[j] = orInto ? static_cast<unsigned char>(out[j] | b) : b;
    }
}

}  // namespace

CARDIVEX_VECTOR_CLONES void PackBelow(const unsigned char* grey, int width, int threshold, unsigned char* out,
                                      bool orInto) {
    if (width <= 0) return;
    if (threshold <= 0 || threshold > 255) return PackConstant(width, threshold > 255, out, orInto);
    const unsigned char limit = static_cast<unsigned char>(threshold);
    int done = 0;
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    if (!orInto) {
        // 16 pixels at a time: each group of 8 reversed so that the byte mask of the compare
        // comes out with pixel 0 in the top bit of its byte.
        using Bytes = unsigned char __attribute__((vector_size(16)));
        [[maybe_unused]] const Bytes reverse = {7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8};
        Bytes limits;
        for (int k = 0; k < 16; ++k) limits[k] = limit;
        for (; done + 16 <= width; done += 16) {
            Bytes v;
            std::memcpy(&v, grey + done, sizeof(v));
#if defined(__clang__)
            const auto below = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8) < limits;
#else
            const auto below = __builtin_shuffle(v, reverse) < limits;
#endif
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(below)));
            out[done / 8] = static_cast<unsigned char>(mask);
            out[done / 8 + 1] = static_cast<unsigned char>(mask >> 8);
        }
    }
#endif
    PackRow(grey + done, width - done, [limit](unsigned char v) { return static_cast<unsigned char>(v < limit); },
            out + done / 8, orInto);
}

CARDIVEX_VECTOR_CLONES void PackLevelledBelow(const unsigned char* grey, int width, const BackgroundLevel& level,
                                              int threshold, unsigned char* out) {
    if (width <= 0) return;
    // A value above the cut becomes the background: black exactly when the background is below
    // the threshold.  So the row is black below min(threshold, cut + 1) when the background is
    // white, and black below the threshold or above the cut when it is black.
    if (level.background >= threshold) return PackBelow(grey, width, std::min(threshold, level.cut + 1), out, false);
    if (threshold > 255) return PackConstant(width, true, out, false);
    const unsigned char cut = level.cut, limit = static_cast<unsigned char>(threshold);
    PackRow(grey, width, [=](unsigned char v) { return static_cast<unsigned char>((v < limit) | (v > cut)); }, out,
            false);
}

void ClearBinaryRows(unsigned char* const* rows, int width, int height) {
    if (!rows || width <= 0) return;
    const size_t bytes = (static_cast<size_t>(width) + 7) / 8;
    for (int y = 0; y < height; ++y) std::memset(rows[y], 0, bytes);
}

bool CGreyCopy::Assign(int width, int height, unsigned char* const* rows, int64_t* hist) {
    Release();
    if (hist) std::fill(hist, hist + 256, int64_t{0});
    if (width <= 0 || height <= 0 || !rows) return false;
    const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    m_pixels.reset(new unsigned char[stride * static_cast<size_t>(height)]);
    m_rows.resize(static_cast<size_t>(height));
    // Rows are counted in bands right after they are copied, while they are still in the cache.
    std::unique_ptr<HistogramCounter> counter;
    if (hist) counter = std::make_unique<HistogramCounter>(hist, int64_t(width) * height);
    constexpr int kBand = 32;
    for (int y0 = 0; y0 < height; y0 += kBand) {
        const int y1 = std::min(y0 + kBand, height);
        for (int y = y0; y < y1; ++y) {
            unsigned char* row = m_pixels.get() + stride * static_cast<size_t>(y);
            m_rows[y] = row;
            if (rows[y]) {
                std::memcpy(row, rows[y], static_cast<size_t>(width));
            } else {
                std::memset(row, 0, static_cast<size_t>(width));
            }
            std::memset(row + width, 0, stride - static_cast<size_t>(width));
        }
        if (counter) counter->AddRows(m_rows.data(), 0, width, y0, y1);
    }
    if (counter) counter->Flush();
    m_width = width;
    m_height = height;
    return true;
}

bool CGreyCopy::Borrow(int width, int height, unsigned char* const* rows, int64_t* hist) {
    Release();
    if (hist) std::fill(hist, hist + 256, int64_t{0});
    if (width <= 0 || height <= 0 || !rows) return false;
    m_rows.assign(rows, rows + height);
    if (std::find(m_rows.begin(), m_rows.end(), nullptr) != m_rows.end()) {
        m_zeroRow.assign(static_cast<size_t>(width), 0);
        std::replace(m_rows.begin(), m_rows.end(), static_cast<unsigned char*>(nullptr), m_zeroRow.data());
    }
    if (hist) {
        HistogramCounter counter(hist, int64_t(width) * height);
        counter.AddRows(m_rows.data(), 0, width, 0, height);
        counter.Flush();
    }
    m_width = width;
    m_height = height;
    m_borrowed = true;
    return true;
}

void CGreyCopy::MakeOwn() {
    if (!m_borrowed) return;
    const std::vector<unsigned char*> source = m_rows;
    // The stand-in for missing rows must outlive the copy, which releases this object's own.
    const std::vector<unsigned char> zeroRow = std::move(m_zeroRow);
    const int width = m_width, height = m_height;
    Assign(width, height, source.data());
}

void CGreyCopy::Release() {
    m_pixels.reset();
    m_borrowed = false;
    m_zeroRow.clear();
    m_rows = {};
    m_width = 0;
    m_height = 0;
}

BackgroundLevel FindBackgroundLevel(const int64_t hist[256], int64_t pixels) {
    BackgroundLevel result;
    const int64_t n = pixels;
    if (n < 1) return result;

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

    result.cut = static_cast<unsigned char>(cut & 0xFF);
    result.background = static_cast<unsigned char>(m3 & 0xFF);
    return result;
}

void LevelHistogram(const BackgroundLevel& level, int64_t hist[256]) {
    int64_t moved = 0;
    for (int v = level.cut + 1; v <= 255; ++v) {
        moved += hist[v];
        hist[v] = 0;
    }
    hist[level.background] += moved;
}

CARDIVEX_VECTOR_CLONES void ApplyBackgroundLevel(const BackgroundLevel& level, unsigned char* const* rows, int width,
                                                 int height) {
    if (!rows) return;
    const unsigned char cut = level.cut, background = level.background;
    for (int y = 0; y < height; ++y) {
        unsigned char* p = rows[y];
        for (int x = 0; x < width; ++x) p[x] = p[x] > cut ? background : p[x];
    }
}

unsigned char LevelBackground(unsigned char* const* rows, int width, int height, int64_t hist[256]) {
    if (!rows || width <= 0 || height <= 0) return 255;
    const BackgroundLevel level = FindBackgroundLevel(hist, int64_t(width) * height);
    ApplyBackgroundLevel(level, rows, width, height);
    LevelHistogram(level, hist);
    return level.cut;
}

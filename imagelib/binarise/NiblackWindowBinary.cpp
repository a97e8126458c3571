// The two window-mean variants of the Niblack family: CNiblackBinaryLab and CNiblackBinaryLayout.
//
// Both read the image through mirrored borders (coordinate -1 reads 0, width reads width - 1), so
// every window is full size, and compare each pixel with the means of two windows around it:
//   large  (2R - 1) x (2R - 1), rows y - R + 1 .. y + R - 1, columns likewise
//   small  2s x 2s,             rows y - s + 1 .. y + s,     columns likewise
// A mean is the window sum divided by its pixel count, truncated; the tests below compare
// g + c <= floor(S / n) as (g + c) * n <= S, which is the same thing without a division.
#include <algorithm>
#include <cstdint>
#include <new>
#include <numeric>
#include <type_traits>
#include <vector>

#include "imagelib/VectorClones.h"
#include "imagelib/binarise/MaskBits.h"
#include "imagelib/binarise/NiblackBinary.h"
#include "imagelib/binarise/RunningSums.h"

namespace {

constexpr int kNothingDrawn = 2;
constexpr int kOutOfMemory = 3;

// Black where grey < the truncated mean of the whole image (only black bits are written).
void BelowGlobalMean(unsigned char* const* gray, int w, int h, unsigned char* const* out) {
    int64_t sum = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) sum += gray[y][x];
    }
    const int64_t mean = sum / (int64_t(w) * h);
    for (int y = 0; y < h; ++y) PackBelow(gray[y], w, static_cast<int>(mean), out[y], true);
}

// One pass over the rows with running column sums of both windows.  For each row the window
// sums go to s1 (large) and s2 (small), and black(y, g, s1, s2, mask, n1, n2) fills one decision byte
// per pixel (n1 and n2 are the pixel counts of the windows).  R >= s >= 1, with 2R + 2 <= h or R <= h / 2 - 1 (and the same for w), keeps every
// mirrored coordinate inside the image.  Value is int32_t when every window sum and every
// comparison product stays below 2^31, else int64_t.
template <typename Value, typename Rule>
CARDIVEX_FORCE_INLINE void ScanTwoWindows(unsigned char* const* gray, int w, int h, int R, int s,
                                          unsigned char* const* out, Rule& black, Value n1, Value n2) {
    using Sum = std::make_unsigned_t<Value>;  // sliding sums wrap exactly; the windows fit Value
    // Column sums over the padded width: entry j + R is column j, the pads mirror the image.
    std::vector<uint32_t> large(w + 2 * R, 0), small(w + 2 * R, 0);
    std::vector<Value> s1(w), s2(w);
    std::vector<unsigned char> mask(w);
    uint32_t* lc = large.data() + R;
    uint32_t* sc = small.data() + R;
    const auto row = [&](int y) { return gray[runningsums::Mirror(y, h)]; };
    const auto identity = runningsums::Identity;
    for (int y = -R + 1; y <= R - 1; ++y) runningsums::AddRow(lc, row(y), w, identity);
    for (int y = -s + 1; y <= s; ++y) runningsums::AddRow(sc, row(y), w, identity);

    for (int y = 0; y < h; ++y) {
        if (y > 0) {
            runningsums::ReplaceRow(lc, row(y + R - 1), row(y - R), w, identity);
            runningsums::ReplaceRow(sc, row(y + s), row(y - s), w, identity);
        }
        // The pads: columns -1 .. -R mirror 0 .. R - 1, columns w .. w + R - 1 mirror w - 1 .. w - R.
        std::reverse_copy(lc, lc + R, lc - R);
        std::reverse_copy(lc + w - R, lc + w, lc + w);
        std::reverse_copy(sc, sc + R, sc - R);
        std::reverse_copy(sc + w - R, sc + w, sc + w);
        // The large window of x = -1 covers columns -R .. R - 2, the small one -s .. s - 1; each
        // step along the row adds the entering column and drops the leaving one.
        Sum a = std::accumulate(lc - R, lc + R - 1, Sum{0});
        Sum b = std::accumulate(sc - s, sc + s, Sum{0});
        if constexpr (std::is_same_v<Value, int32_t>) {
            runningsums::SlidingTotals(lc + R - 1, lc - R, a, reinterpret_cast<uint32_t*>(s1.data()), sc + s, sc - s, b,
                                       reinterpret_cast<uint32_t*>(s2.data()), w);
        } else {
            for (int x = 0; x < w; ++x) {
                s1[x] = static_cast<Value>(a += static_cast<Sum>(lc[x + R - 1]) - lc[x - R]);
                s2[x] = static_cast<Value>(b += static_cast<Sum>(sc[x + s]) - sc[x - s]);
            }
        }
        black(y, gray[y], s1.data(), s2.data(), mask.data(), n1, n2);
        maskbits::OrInto(mask.data(), w, out[y]);
    }
}

// Shrinks the windows to the image as both variants do: R to the width, then R (and, when the
// small window reaches half the height, s) to the height.  false when s ends up larger than R.
bool FitWindows(int w, int h, int& R, int& s) {
    if (w < 2 * R + 2) R = w / 2 - 1;
    if (h < 2 * R + 2) {
        R = h / 2 - 1;
        if (s >= h / 2) s = R / 2;
    }
    return R >= s;
}

// The two rules as functors: black(y, g, s1, s2, mask, n1, n2) fills the decision bytes of row y.
// Black when g <= (mean(large) - 5) mod 256 and g <= mean(small) + 4: below a large-window mean
// of 5 the first threshold wraps to mean + 251.
struct LabRule {
    int w;
    template <typename V>
    CARDIVEX_FORCE_INLINE void operator()(int, const unsigned char* __restrict g, const V* __restrict s1,
                                          const V* __restrict s2, unsigned char* __restrict mask, V n1, V n2) {
        for (int x = 0; x < w; ++x) {
            const V v = g[x];
            const V below = ((v + 5) * n1 <= s1[x]) | ((s1[x] < 5 * n1) & ((v - 251) * n1 <= s1[x]));
            mask[x] = static_cast<unsigned char>(below & ((v - 4) * n2 <= s2[x]));
        }
    }
};

// Black when g < (mean(large) - 10) mod 256 (below a large-window mean of 10 the threshold wraps
// to mean + 246), g < mean(small) - 6 and m3 < mean(small) - 6, m3 being the
// 3 x 3 mean with the centre weighing 4 of 12; the last two tests together read
// max(g, m3) < mean(small) - 6.  column and darker are scratch rows of w entries.
struct LayoutRule {
    unsigned char* const* gray;
    int w, h;
    uint16_t* column;
    uint16_t* darker;
    template <typename V>
    CARDIVEX_FORCE_INLINE void operator()(int y, const unsigned char* __restrict g, const V* __restrict s1,
                                          const V* __restrict s2, unsigned char* __restrict mask, V n1, V n2) {
        const unsigned char* __restrict up = gray[runningsums::Mirror(y - 1, h)];
        const unsigned char* __restrict down = gray[runningsums::Mirror(y + 1, h)];
        uint16_t* __restrict col = column;
        uint16_t* __restrict dark = darker;
        for (int x = 0; x < w; ++x) col[x] = static_cast<uint16_t>(up[x] + g[x] + down[x]);
        const auto larger = [&](int x, int nine) {
            const uint16_t m3 = static_cast<uint16_t>(static_cast<uint16_t>(nine + 3 * g[x]) / 12);
            return std::max<uint16_t>(m3, g[x]);
        };
        dark[0] = larger(0, 2 * col[0] + col[runningsums::Mirror(1, w)]);
        for (int x = 1; x + 1 < w; ++x) dark[x] = larger(x, col[x - 1] + col[x] + col[x + 1]);
        if (w > 1) dark[w - 1] = larger(w - 1, col[w - 2] + 2 * col[w - 1]);
        for (int x = 0; x < w; ++x) {
            const V v = g[x];
            const V below = ((v + 11) * n1 <= s1[x]) | ((s1[x] < 10 * n1) & ((v - 245) * n1 <= s1[x]));
            mask[x] = static_cast<unsigned char>(below & ((V(dark[x]) + 7) * n2 <= s2[x]));
        }
    }
};

// The scan with 32-bit sums, compiled for each instruction set.
CARDIVEX_VECTOR_CLONES void ScanNarrow(unsigned char* const* gray, int w, int h, int R, int s,
                                       unsigned char* const* out, LabRule& rule, int32_t n1, int32_t n2) {
    ScanTwoWindows<int32_t>(gray, w, h, R, s, out, rule, n1, n2);
}
CARDIVEX_VECTOR_CLONES void ScanNarrow(unsigned char* const* gray, int w, int h, int R, int s,
                                       unsigned char* const* out, LayoutRule& rule, int32_t n1, int32_t n2) {
    ScanTwoWindows<int32_t>(gray, w, h, R, s, out, rule, n1, n2);
}

// The common tail of both variants: the global mean on small images, else the window scan
// with the rule; maxGap is the largest constant the rule adds to a grey value before it is
// multiplied by a pixel count.
template <typename Rule>
int RunWindows(unsigned char* const* gray, int w, int h, int R, int s, int maxGap, unsigned char* const* out,
               Rule& rule) {
    if (R < 5 || int64_t(w) * h < 500) {
        BelowGlobalMean(gray, w, h, out);
        return 0;
    }
    if (s < 1) return kNothingDrawn;  // an empty small window has no mean
    const int64_t nLarge = int64_t(2 * R - 1) * (2 * R - 1), nSmall = int64_t(2 * s) * (2 * s);
    const bool narrow = std::max(nLarge, nSmall) * (255 + maxGap) < (int64_t(1) << 31);
    try {
        if (narrow) {
            ScanNarrow(gray, w, h, R, s, out, rule, static_cast<int32_t>(nLarge), static_cast<int32_t>(nSmall));
        } else {
            ScanTwoWindows<int64_t>(gray, w, h, R, s, out, rule, nLarge, nSmall);
        }
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return 0;
}

}  // namespace

int CNiblackBinaryLab::Binarize() {
    const int w = UsableWidth(), h = UsableHeight();
    if (w <= 0 || h <= 0) return kNothingDrawn;
    const int r0 = static_cast<int>(h / 2.7 + 0.5);
    int s = r0 > 10 ? (r0 + 1) / 3 - 2 : 2;
    int R = r0;
    if (!FitWindows(w, h, R, s)) return kNothingDrawn;

    LabRule rule{w};
    return RunWindows(m_grey.Rows(), w, h, R, s, 5, m_ppBz, rule);
}

int CNiblackBinaryLayout::Binarize() {
    const int w = UsableWidth(), h = UsableHeight();
    if (w <= 0 || h <= 0) return kNothingDrawn;
    int R, s;
    if (h < 40) {
        R = h / 2;
        s = h / 6;
    } else {
        const float f = static_cast<float>(std::max(w, h) / 1200.0);
        s = static_cast<int>(8.0f * f) & ~1;
        R = static_cast<int>(20.0f * f) & ~1;
    }
    if (!FitWindows(w, h, R, s)) return kNothingDrawn;

    std::vector<uint16_t> column(w), darker(w);
    LayoutRule rule{m_grey.Rows(), w, h, column.data(), darker.data()};
    return RunWindows(m_grey.Rows(), w, h, R, s, 11, m_ppBz, rule);
}

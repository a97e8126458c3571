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
#include <vector>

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

// One pass over the rows with running column sums of both windows.  black(x, y, g, s1, s2) decides
// a pixel from its grey value and the sums of its large and small windows.  R >= s >= 1,
// 2R + 2 <= h and 2R + 2 <= w (or R <= h / 2 - 1 and R <= w / 2 - 1) keep every mirrored
// coordinate inside the image.
template <typename Black>
void ScanTwoWindows(unsigned char* const* gray, int w, int h, int R, int s, unsigned char* const* out, Black black) {
    std::vector<uint32_t> large(w, 0), small(w, 0);
    std::vector<uint64_t> largePrefix(w + 2 * R + 1), smallPrefix(w + 2 * R + 1);
    const auto row = [&](int y) { return gray[runningsums::Mirror(y, h)]; };
    const auto identity = runningsums::Identity;
    for (int y = -R + 1; y <= R - 1; ++y) runningsums::AddRow(large.data(), row(y), w, identity);
    for (int y = -s + 1; y <= s; ++y) runningsums::AddRow(small.data(), row(y), w, identity);

    for (int y = 0; y < h; ++y) {
        if (y > 0) {
            runningsums::AddRow(large.data(), row(y + R - 1), w, identity);
            runningsums::SubtractRow(large.data(), row(y - R), w, identity);
            runningsums::AddRow(small.data(), row(y + s), w, identity);
            runningsums::SubtractRow(small.data(), row(y - s), w, identity);
        }
        runningsums::MirroredPrefixSums(large.data(), w, R, largePrefix.data());
        runningsums::MirroredPrefixSums(small.data(), w, R, smallPrefix.data());
        // Padded prefix index of image column x is x + R.
        const uint64_t* lp = largePrefix.data() + R;
        const uint64_t* sp = smallPrefix.data() + R;
        const unsigned char* g = gray[y];
        unsigned char* o = out[y];
        for (int x = 0; x < w; ++x) {
            const int64_t s1 = static_cast<int64_t>(lp[x + R] - lp[x - R + 1]);
            const int64_t s2 = static_cast<int64_t>(sp[x + s + 1] - sp[x - s + 1]);
            if (black(x, y, g[x], s1, s2)) SetBlackPixel(o, x);
        }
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

// The common tail of both variants: the global mean on small images, else the window scan.
template <typename Black>
int RunWindows(unsigned char* const* gray, int w, int h, int R, int s, unsigned char* const* out, Black black) {
    if (R < 5 || int64_t(w) * h < 500) {
        BelowGlobalMean(gray, w, h, out);
        return 0;
    }
    if (s < 1) return kNothingDrawn;  // an empty small window has no mean
    try {
        ScanTwoWindows(gray, w, h, R, s, out, black);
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

    const int64_t nLarge = int64_t(2 * R - 1) * (2 * R - 1), nSmall = int64_t(2 * s) * (2 * s);
    // Black when g <= mean(large) - 5 and g <= mean(small) + 4.
    return RunWindows(m_grey.Rows(), w, h, R, s, m_ppBz, [&](int, int, int g, int64_t s1, int64_t s2) {
        return (g + 5) * nLarge <= s1 && (g - 4) * nSmall <= s2;
    });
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

    unsigned char* const* gray = m_grey.Rows();
    const int64_t nLarge = int64_t(2 * R - 1) * (2 * R - 1), nSmall = int64_t(2 * s) * (2 * s);
    // Black when g < mean(large) - 10, g < mean(small) - 6 and the 3 x 3 mean (the centre
    // weighing 4 of 12) < mean(small) - 6.
    return RunWindows(gray, w, h, R, s, m_ppBz, [&](int x, int y, int g, int64_t s1, int64_t s2) {
        if ((g + 11) * nLarge > s1 || (g + 7) * nSmall > s2) return false;
        const int xl = runningsums::Mirror(x - 1, w), xr = runningsums::Mirror(x + 1, w);
        int neighbourhood = 3 * g;
        for (int dy = -1; dy <= 1; ++dy) {
            const unsigned char* p = gray[runningsums::Mirror(y + dy, h)];
            neighbourhood += p[xl] + p[x] + p[xr];
        }
        return (neighbourhood / 12 + 7) * nSmall <= s2;
    });
}

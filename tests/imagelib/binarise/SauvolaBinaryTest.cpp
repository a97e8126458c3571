#include "imagelib/binarise/SauvolaBinary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "BinariserFixture.h"
#include "TestSupport.h"

using testsupport::Binarise;
using testsupport::Black;
using testsupport::BlackCount;
using testsupport::MakeImage;

namespace {

struct Params {
    int window = 40;
    double k = 0.2, p = 0.5, f = 0.8, q = 0.7;
};

struct Reference {
    std::vector<std::vector<bool>> black;
    int64_t depthSum = 0;  // the foreground's summed depth below its background, signed
};

// Sauvola with background estimation, straight from the rules: 64-bit inclusive integral images
// for every window, the foreground depth summed signed.  With unsignedDepth the summed depth is
// read as an unsigned 32-bit number, as a 32-bit accumulator would leave it.
Reference ReferenceSauvola(const CRawImage& grey, const Params& prm, bool unsignedDepth = false) {
    const int w = grey.m_nWidth, h = grey.m_nHeight;
    const auto g = [&](int x, int y) { return static_cast<int64_t>(grey.m_ppRows[y][x]); };
    // I(y, x) = sum over rows 0..y, columns 0..x; rectangle [x0, x1] x [y0, y1] inclusive.
    struct Integral {
        int w, h;
        std::vector<int64_t> v;
        int64_t At(int x, int y) const { return (x < 0 || y < 0) ? 0 : v[size_t(y) * w + x]; }
        int64_t Box(int x0, int x1, int y0, int y1) const {
            if (x1 < x0 || y1 < y0) return 0;
            return At(x1, y1) - At(x0 - 1, y1) - At(x1, y0 - 1) + At(x0 - 1, y0 - 1);
        }
    };
    const auto integral = [&](auto value) {
        Integral I{w, h, std::vector<int64_t>(size_t(w) * h)};
        for (int y = 0; y < h; ++y) {
            int64_t row = 0;
            for (int x = 0; x < w; ++x) {
                row += value(x, y);
                I.v[size_t(y) * w + x] = row + (y ? I.v[size_t(y - 1) * w + x] : 0);
            }
        }
        return I;
    };
    const Integral sum = integral(g), squares = integral([&](int x, int y) { return g(x, y) * g(x, y); });

    const int r = prm.window / 2;
    std::vector<std::vector<bool>> fg(h, std::vector<bool>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(x - r, 0), x1 = std::min(x + r, w - 1), y0 = std::max(y - r, 0), y1 = std::min(y + r, h - 1);
            const int64_t n = int64_t(x1 - x0 + 1) * (y1 - y0 + 1);
            const float m = static_cast<float>(sum.Box(x0, x1, y0, y1)), l = static_cast<float>(squares.Box(x0, x1, y0, y1));
            const float count = static_cast<float>(std::max<int64_t>(n, 1));
            const float mean = m / count;
            const float var = std::max((l - m * m / count) / static_cast<float>(std::max<int64_t>(n, 2) - 1), 0.0f);
            float sd = std::sqrt(var);
            if (h > 300 && var < 16384) sd = static_cast<float>(static_cast<int>(std::sqrt(static_cast<float>(static_cast<int>(var)))));
            const float t = static_cast<float>(mean * (1.0 + prm.k * (sd / 128.0 - 1.0)));
            fg[y][x] = g(x, y) < t;
        }
    }
    const Integral bgCount = integral([&](int x, int y) { return int64_t(!fg[y][x]); });
    const Integral bgSum = integral([&](int x, int y) { return fg[y][x] ? 0 : g(x, y); });

    Reference out;
    std::vector<std::vector<int>> b(h, std::vector<int>(w));
    int64_t nb = 0, sb = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!fg[y][x]) {
                b[y][x] = static_cast<int>(g(x, y));
                if (x >= 1 && y >= 1) ++nb, sb += g(x, y);
                continue;
            }
            const int x0 = std::max(x - 20, 0) + 1, x1 = std::min(x + 20, w - 1), y0 = std::max(y - 20, 0) + 1, y1 = std::min(y + 20, h - 1);
            const int64_t c = bgCount.Box(x0, x1, y0, y1), s = bgSum.Box(x0, x1, y0, y1);
            b[y][x] = c ? static_cast<int>(static_cast<float>(s) / static_cast<float>(c)) : 0;
            out.depthSum += b[y][x] - g(x, y);
        }
    }
    double meanBackground = static_cast<double>(sb) / static_cast<double>(std::max<int64_t>(nb, 1));
    if (std::fabs(meanBackground) < 1e-8) meanBackground = 1.0;
    const int64_t denominator = int64_t(w) * h - nb ? int64_t(w) * h - nb : 1;
    const int64_t delta = unsignedDepth ? int64_t(static_cast<uint32_t>(out.depthSum)) / denominator
                                        : std::max<int64_t>(out.depthSum, 0) / denominator;
    out.black.assign(h, std::vector<bool>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int v = b[y][x];
            const double e = std::exp(2 * (1 + prm.p) / (1 - prm.p) - 4.0 * v / ((1 - prm.p) * meanBackground));
            const double d = std::trunc(prm.q * delta * (prm.f + (1 - prm.f) / (1 + e)));
            out.black[y][x] = v - g(x, y) > d;
        }
    }
    return out;
}

// Soft paper with dark strokes of several widths and noise.
CRawImage StrokePage(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-8, 8), coin(0, 99);
    std::vector<int> v(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) v[size_t(y) * w + x] = 170 + 50 * x / std::max(w, 1) + noise(rng);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if ((x / 3 + y / 7) % 5 == 0 && coin(rng) < 70) v[size_t(y) * w + x] = 40 + noise(rng);
        }
    }
    return MakeImage(w, h, 8, [&](int x, int y, int) { return std::clamp(v[size_t(y) * w + x], 0, 255); });
}

std::vector<std::vector<bool>> BitsOf(const CRawImage& binary) {
    std::vector<std::vector<bool>> bits(binary.m_nHeight, std::vector<bool>(binary.m_nWidth));
    for (int y = 0; y < binary.m_nHeight; ++y) {
        for (int x = 0; x < binary.m_nWidth; ++x) bits[y][x] = Black(binary, x, y);
    }
    return bits;
}

CRawImage RunSauvola(CRawImage& grey, const Params& prm) {
    CSauvolaBinary b;
    b.SetParams(prm.window, prm.k, prm.p, prm.f, prm.q);
    CRawImage binary;
    binary.Init(grey.m_nWidth, grey.m_nHeight, 1, 300);
    for (int y = 0; y < grey.m_nHeight; ++y) binary.m_ppRows[y][0] = 0xA5;  // every bit is rewritten
    b.SetGrayImgBuf(grey.m_nWidth, grey.m_nHeight, grey.m_ppRows);
    b.SetBzImgBuf(grey.m_nWidth, grey.m_nHeight, binary.m_ppRows);
    EXPECT_EQ(b.Binarize(), 1);
    return binary;
}

}  // namespace

// Exact square roots up to 300 rows, the root table from 301; the defaults and other parameters.
TEST(SauvolaBinary, MatchesTheStraightforwardComputation) {
    struct Case {
        int w, h;
        Params prm;
    };
    const Case cases[] = {
        {60, 50, {}},  {70, 300, {}}, {70, 301, {}}, {1, 1, {}}, {3, 90, {}}, {90, 2, {}},
        {50, 60, {10, 0.35, 0.4, 0.6, 0.9}}, {45, 40, {7, 0.1, 0.6, 0.8, 0.5}},
        {80, 70, {200, 0.2, 0.5, 0.8, 0.7}},  // a window too large for 32-bit sums
    };
    uint32_t seed = 5;
    for (const Case& c : cases) {
        CRawImage grey = StrokePage(c.w, c.h, seed++);
        const CRawImage binary = RunSauvola(grey, c.prm);
        EXPECT_EQ(BitsOf(binary), ReferenceSauvola(grey, c.prm).black) << c.w << " x " << c.h;
        if (c.w * c.h >= 100) {
            EXPECT_GT(BlackCount(binary), 0) << c.w << " x " << c.h;
        }
    }
}

TEST(SauvolaBinary, UniformImagesAreWhiteAndEmptyOnesRefused) {
    for (int level : {0, 90, 255}) {
        CRawImage grey = MakeImage(50, 40, 8, [level](int, int, int) { return level; });
        EXPECT_EQ(BlackCount(RunSauvola(grey, {})), 0) << level;
    }
    CSauvolaBinary empty;
    EXPECT_EQ(empty.Binarize(), 0);
    CRawImage binary;
    binary.Init(8, 8, 1, 300);
    empty.SetBzImgBuf(0, 8, binary.m_ppRows);
    EXPECT_EQ(empty.Binarize(), 0);
}

// A two-column strip: above, the right column is darker than the left all the way down, so its
// pixels are foreground with no background pixel in their region (background 0), each adding
// -150 to the summed depth; below, a few dark text pixels on light paper.  The sum is negative.
// Read as an unsigned 32-bit number it gives an enormous contrast limit and a white page; kept
// signed and floored at zero, the text stays black.
TEST(SauvolaBinary, ANegativeForegroundDepthKeepsTheText) {
    CRawImage grey = MakeImage(2, 400, 8, [](int x, int y, int) {
        if (y < 200) return x == 0 ? 250 : 150;
        return (x == 1 && y % 20 == 10) ? 50 : 250;
    });
    const Reference signedDepth = ReferenceSauvola(grey, {});
    ASSERT_LT(signedDepth.depthSum, 0);
    const Reference wrapped = ReferenceSauvola(grey, {}, true);
    for (const auto& row : wrapped.black) EXPECT_EQ(std::count(row.begin(), row.end(), true), 0);

    const CRawImage binary = RunSauvola(grey, {});
    EXPECT_EQ(BitsOf(binary), signedDepth.black);
    for (int y = 210; y < 400; y += 20) EXPECT_TRUE(Black(binary, 1, y)) << y;
}

TEST(SauvolaBinary, BoxSumsOfAnInclusiveIntegralImage) {
    // Integral image of a 5 x 4 image of ones: I[y][x] = (y + 1) (x + 1).
    std::vector<std::vector<unsigned int>> table(4, std::vector<unsigned int>(5));
    std::vector<unsigned int*> rows(4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) table[y][x] = (y + 1) * (x + 1);
        rows[y] = table[y].data();
    }
    // Rows max(y - ry, 0) + 1 .. min(y + ry, 3), columns likewise.
    EXPECT_EQ(CSauvolaBinary::BoxIntegralEx(rows.data(), 5, 4, 2, 2, 1, 1), 4u);
    EXPECT_EQ(CSauvolaBinary::BoxIntegralEx(rows.data(), 5, 4, 0, 0, 9, 9), 12u);
    EXPECT_EQ(CSauvolaBinary::BoxIntegralEx(rows.data(), 5, 4, -30, -30, 1, 1), 0u);
    // Rows min(y, 4) .. min(y + h, 4) - 1, columns likewise.
    EXPECT_EQ(CSauvolaBinary::BoxIntegral(rows.data(), 5, 4, 0, 0, 4, 5), 20u);
    EXPECT_EQ(CSauvolaBinary::BoxIntegral(rows.data(), 5, 4, 1, 2, 2, 2), 4u);
    EXPECT_EQ(CSauvolaBinary::BoxIntegral(rows.data(), 5, 4, 3, 3, 10, 10), 2u);
    EXPECT_EQ(CSauvolaBinary::BoxIntegral(rows.data(), 5, 4, 4, 0, 3, 3), 0u);
    EXPECT_EQ(CSauvolaBinary::BoxIntegral(nullptr, 5, 4, 0, 0, 3, 3), 0u);
}

#include "imagelib/binarise/NiblackBinary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "BinariserFixture.h"
#include "TestSupport.h"

using testsupport::Binarise;
using testsupport::Black;
using testsupport::BlackCount;
using testsupport::MakeImage;

namespace {

using Bits = std::vector<std::vector<bool>>;

// Paper between 150 and 230 in soft blocks, dark strokes and speckles, and noise: enough local
// structure for every window rule to matter.
CRawImage Textured(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<int> v(static_cast<size_t>(w) * h);
    std::uniform_int_distribution<int> paper(150, 230), noise(-6, 6), pos(0, 1 << 20);
    const int blocks = 5;
    std::vector<int> level(blocks * blocks);
    for (int& l : level) l = paper(rng);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) v[y * w + x] = level[(y * blocks / h) * blocks + x * blocks / w] + noise(rng);
    }
    const int strokes = std::max(4, w * h / 150);
    for (int i = 0; i < strokes; ++i) {
        const int x0 = pos(rng) % w, y0 = pos(rng) % h, len = 2 + pos(rng) % 12, ink = 20 + pos(rng) % 90;
        const bool across = pos(rng) % 2;
        for (int t = 0; t < len; ++t) {
            const int x = across ? x0 + t : x0, y = across ? y0 : y0 + t;
            if (x < w && y < h) v[y * w + x] = ink;
        }
    }
    return MakeImage(w, h, 8, [&](int x, int y, int) { return std::clamp(v[y * w + x], 0, 255); });
}

Bits BitsOf(const CRawImage& binary) {
    Bits bits(binary.m_nHeight, std::vector<bool>(binary.m_nWidth));
    for (int y = 0; y < binary.m_nHeight; ++y) {
        for (int x = 0; x < binary.m_nWidth; ++x) bits[y][x] = Black(binary, x, y);
    }
    return bits;
}

// The classic Niblack rule rendered literally: each window summed pixel by pixel, each band of
// the image tested against the windows listed for it.  cut is the background cut; thresholds
// wrap modulo 256 before the cut limits them.
Bits ReferenceNiblack(const CRawImage& grey, int cut) {
    const int w = grey.m_nWidth, h = grey.m_nHeight;
    const auto g = [&](int x, int y) { return static_cast<int>(grey.m_ppRows[y][x]); };
    Bits black(h, std::vector<bool>(w, false));
    if (w < 8 || h < 8) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) black[y][x] = g(x, y) < 128;
        }
        return black;
    }
    int r = w > 16 ? 7 : (w - 1) / 2 - 1;
    if (h <= 2 * r + 2) r = (h - 1) / 2 - 1;
    // Threshold from the window's mean m (truncated) and its sum q of g * g / 256.
    const auto threshold = [&](uint64_t m, uint64_t q, double rows, double columns) {
        const double var = std::fabs(static_cast<float>(q) * 256.0 / rows / columns - double(m) * double(m));
        return std::min((static_cast<int>(m) - static_cast<int>(std::sqrt(var) * 0.2f)) & 255, cut);
    };
    if (r < 3 || (w - 1) * (h - 1) < 500) {
        uint64_t s = 0, q = 0;
        for (int y = 0; y < h - 1; ++y) {
            for (int x = 0; x < w - 1; ++x) s += g(x, y), q += g(x, y) * g(x, y) / 256;
        }
        // The mean divides by the full height and width, though the sums leave out a row and a column.
        const int t = threshold(s / h / w, q, h, w);
        for (int y = 0; y < h - 1; ++y) {
            for (int x = 0; x < w - 1; ++x) black[y][x] = g(x, y) < t;
        }
        return black;
    }
    const int d = 2 * r + 1;
    const auto windowT = [&](int cx, int cy) {
        uint64_t s = 0, q = 0;
        for (int y = cy - r; y <= cy + r; ++y) {
            for (int x = cx - r; x <= cx + r; ++x) s += g(x, y), q += g(x, y) * g(x, y) / 256;
        }
        return threshold(s / (d * d), q, d * d, 1);
    };
    const auto test = [&](int x, int y, int cx, int cy) {
        if (g(x, y) < windowT(cx, cy)) black[y][x] = true;
    };
    const int c0 = r + 1, cy1 = h - r - 2, cx1 = w - r - 2;
    for (int y = c0; y <= cy1; ++y) {
        for (int x = c0; x <= cx1; ++x) test(x, y, x, y);
    }
    const int bands[2][3] = {{0, r, c0}, {h - 2 * r - 2, h - 2, cy1}};  // rows from, to, window row
    for (const auto& band : bands) {
        for (int y = band[0]; y <= band[1]; ++y) {
            for (int x = c0; x <= cx1; ++x) test(x, y, x, band[2]);
            for (int x = 0; x <= r; ++x) test(x, y, c0, band[2]);
            for (int x = w - r - 1; x <= w - 2; ++x) test(x, y, cx1, band[2]);
        }
    }
    for (int y = c0; y <= cy1; ++y) {
        for (int x = 0; x <= r; ++x) test(x, y, c0, y);
        for (int x = w - r - 2; x <= w - 2; ++x) test(x, y, cx1, y);
    }
    return black;
}

// The two window-mean variants rendered literally: mirrored coordinates, window sums taken
// pixel by pixel, the rules as stated (the large window's threshold modulo 256, the small
// window's signed).  Returns the result code too.
int ReferenceWindowMeans(const CRawImage& grey, bool layout, Bits& black) {
    const int w = grey.m_nWidth, h = grey.m_nHeight;
    black.assign(h, std::vector<bool>(w, false));
    const auto mirror = [](int i, int n) { return i < 0 ? -i - 1 : (i >= n ? 2 * n - 1 - i : i); };
    const auto g = [&](int x, int y) { return static_cast<int>(grey.m_ppRows[mirror(y, h)][mirror(x, w)]); };
    int R, s;
    if (!layout) {
        const int r0 = static_cast<int>(h / 2.7 + 0.5);
        s = r0 > 10 ? (r0 + 1) / 3 - 2 : 2;
        R = r0;
    } else if (h < 40) {
        R = h / 2;
        s = h / 6;
    } else {
        const float f = static_cast<float>(std::max(w, h) / 1200.0);
        s = static_cast<int>(8 * f) & ~1;
        R = static_cast<int>(20 * f) & ~1;
    }
    if (w < 2 * R + 2) R = w / 2 - 1;
    if (h < 2 * R + 2) {
        R = h / 2 - 1;
        if (s >= h / 2) s = R / 2;
    }
    if (R < s) return 2;
    if (R < 5 || w * h < 500) {
        int64_t sum = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) sum += g(x, y);
        }
        const int64_t mean = sum / (int64_t(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) black[y][x] = g(x, y) < mean;
        }
        return 0;
    }
    const auto mean = [&](int x0, int x1, int y0, int y1) {
        int64_t sum = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) sum += g(x, y);
        }
        return static_cast<int>(sum / (int64_t(x1 - x0 + 1) * (y1 - y0 + 1)));
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int v = g(x, y);
            const int m1 = mean(x - R + 1, x + R - 1, y - R + 1, y + R - 1);
            const int m2 = mean(x - s + 1, x + s, y - s + 1, y + s);
            if (!layout) {
                black[y][x] = v <= ((m1 - 5) & 255) && v <= m2 + 4;
            } else {
                int nine = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) nine += g(x + dx, y + dy);
                }
                const int m3 = (nine + 3 * v) / 12;
                black[y][x] = v < ((m1 - 10) & 255) && v < m2 - 6 && m3 < m2 - 6;
            }
        }
    }
    return 0;
}

template <typename Binariser>
int RunInto(Binariser& b, CRawImage& grey, CRawImage& binary) {
    binary.Init(grey.m_nWidth, grey.m_nHeight, 1, 300);
    b.SetGrayImgBuf(grey.m_nWidth, grey.m_nHeight, grey.m_ppRows);
    b.SetBzImgBuf(grey.m_nWidth, grey.m_nHeight, binary.m_ppRows);
    return b.Binarize();
}

}  // namespace

// Sizes around every switch of the half window and of the global case.
TEST(NiblackBinary, MatchesTheLiteralRuleOnEverySize) {
    const int sizes[][2] = {{7, 30}, {30, 7}, {8, 8}, {9, 40}, {16, 20}, {17, 20}, {40, 12}, {25, 25},
                            {41, 19}, {60, 48}, {33, 90}};
    uint32_t seed = 1;
    for (const auto& size : sizes) {
        CRawImage grey = Textured(size[0], size[1], seed++);
        CNiblackBinary b;
        CRawImage binary;
        EXPECT_EQ(RunInto(b, grey, binary), 1);
        EXPECT_EQ(BitsOf(binary), ReferenceNiblack(grey, 255)) << size[0] << " x " << size[1];
    }
}

TEST(NiblackBinary, LevelledImageAndItsCutMatchTheLiteralRule) {
    CRawImage grey = Textured(70, 50, 7);
    // The reference levels its own copy with the shared levelling.
    CRawImage levelled = grey;
    int64_t hist[256];
    GreyHistogram(levelled.m_ppRows, 0, 70, 0, 50, hist);
    const int cut = LevelBackground(levelled.m_ppRows, 70, 50, hist);
    ASSERT_LT(cut, 255);

    CNiblackBinary b;
    CRawImage binary = Binarise<CNiblackBinary>(b, grey, [](CNiblackBinary& n) { EXPECT_EQ(n.SetThreshold(), 1); });
    EXPECT_EQ(BitsOf(binary), ReferenceNiblack(levelled, cut));
}

TEST(NiblackBinary, SmallImagesWriteEveryBitAndLargeOnesKeepTheLastRowAndColumnWhite) {
    CRawImage narrow = MakeImage(7, 12, 8, [](int x, int y, int) { return (x * 37 + y * 11) % 256; });
    CRawImage binary;
    binary.Init(7, 12, 1, 300);
    for (int y = 0; y < 12; ++y) binary.m_ppRows[y][0] = 0xFF;  // stale bits are overwritten
    CNiblackBinary b;
    b.SetGrayImgBuf(7, 12, narrow.m_ppRows);
    b.SetBzImgBuf(7, 12, binary.m_ppRows);
    b.Binarize();
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 7; ++x) EXPECT_EQ(Black(binary, x, y), narrow.m_ppRows[y][x] < 128);
        EXPECT_EQ(binary.m_ppRows[y][0] & 1, 0);  // the bit past the width stays clear
    }

    CRawImage dark = MakeImage(40, 30, 8, [](int x, int y, int) { return (x + y) % 2 ? 10 : 90; });
    CNiblackBinary big;
    binary = Binarise(big, dark);
    EXPECT_GT(BlackCount(binary), 0);
    for (int x = 0; x < 40; ++x) EXPECT_FALSE(Black(binary, x, 29));
    for (int y = 0; y < 30; ++y) EXPECT_FALSE(Black(binary, 39, y));
}

// A dark window with a few bright specks has a mean below k standard deviations: its threshold
// wraps to 256 + T and the cut limits it, so the whole dark page turns black below the cut.
TEST(NiblackBinary, NegativeThresholdsWrapModulo256) {
    CRawImage grey = MakeImage(40, 40, 8, [](int x, int y, int) { return (x % 9 == 4 && y % 9 == 4) ? 255 : 0; });
    CNiblackBinary b;
    CRawImage binary = Binarise(b, grey);
    EXPECT_EQ(BitsOf(binary), ReferenceNiblack(grey, 255));
    int dark = 0;
    for (int y = 0; y < 39; ++y) {
        for (int x = 0; x < 39; ++x) {
            if (grey.m_ppRows[y][x] == 0) {
                ++dark;
                EXPECT_TRUE(Black(binary, x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(BlackCount(binary), dark);
}

TEST(NiblackBinary, SetThresholdNeedsBothBuffers) {
    CRawImage grey = Textured(20, 20, 3);
    CNiblackBinary noDestination;
    noDestination.SetGrayImgBuf(20, 20, grey.m_ppRows);
    EXPECT_EQ(noDestination.SetThreshold(), 0);
    CNiblackBinary noGrey;
    CRawImage binary;
    binary.Init(20, 20, 1, 300);
    noGrey.SetBzImgBuf(20, 20, binary.m_ppRows);
    EXPECT_EQ(noGrey.SetThreshold(), 0);
    EXPECT_EQ(noGrey.Binarize(), 1);
    EXPECT_EQ(BlackCount(binary), 0);
}

// Sizes chosen for each branch: the global mean, ordinary windows, a small window as large as
// the large one (s == R), and windows shrunk to a narrow image.
TEST(NiblackWindowMeans, MatchTheLiteralRules) {
    struct Case {
        int w, h;
        bool layout;
    };
    const Case cases[] = {
        {20, 20, true},  {20, 20, false}, {64, 36, true},  {36, 64, true}, {90, 60, false},
        {60, 90, false}, {22, 100, false},  // Lab: R limited to 10 by the width, s = 10
        {18, 1200, true},                   // Layout: s = 8, R limited to 8 by the width
        {400, 45, true},
    };
    uint32_t seed = 40;
    for (const Case& c : cases) {
        CRawImage grey = Textured(c.w, c.h, seed++);
        Bits expected;
        const int expectedCode = ReferenceWindowMeans(grey, c.layout, expected);
        CRawImage binary;
        int code;
        if (c.layout) {
            CNiblackBinaryLayout b;
            code = RunInto(b, grey, binary);
        } else {
            CNiblackBinaryLab b;
            code = RunInto(b, grey, binary);
        }
        EXPECT_EQ(code, expectedCode) << c.w << " x " << c.h;
        EXPECT_EQ(BitsOf(binary), expected) << c.w << " x " << c.h << (c.layout ? " layout" : " lab");
    }
}

TEST(NiblackWindowMeans, UnusableWindowsAndEmptyImagesDrawNothing) {
    // Lab on 30 x 2700: R0 = 1000, s = 331, the width limits R to 14 < s.
    CRawImage tall = MakeImage(30, 2700, 8, [](int x, int y, int) { return (x + y) % 3 ? 200 : 20; });
    CNiblackBinaryLab lab;
    CRawImage binary;
    EXPECT_EQ(RunInto(lab, tall, binary), 2);
    EXPECT_EQ(BlackCount(binary), 0);

    CNiblackBinaryLayout layout;
    EXPECT_EQ(layout.Binarize(), 2);
    CNiblackBinaryLab empty;
    EXPECT_EQ(empty.Binarize(), 2);
}

// On a near-black page (400 x 45, so both variants use windows) the large window's mean less 5
// (or 10) wraps to 251 and up, so only the small-window tests decide.
TEST(NiblackWindowMeans, NegativeThresholdsWrapModulo256) {
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> level(0, 3);
    CRawImage grey = MakeImage(400, 45, 8, [&](int, int, int) { return level(rng); });
    for (bool layout : {false, true}) {
        Bits expected;
        ASSERT_EQ(ReferenceWindowMeans(grey, layout, expected), 0);
        CRawImage binary;
        if (layout) {
            CNiblackBinaryLayout b;
            EXPECT_EQ(RunInto(b, grey, binary), 0);
        } else {
            CNiblackBinaryLab b;
            EXPECT_EQ(RunInto(b, grey, binary), 0);
        }
        EXPECT_EQ(BitsOf(binary), expected);
        // Lab: g <= m2 + 4 holds everywhere on levels 0 .. 3; Layout: g < m2 - 6 never does.
        if (layout) {
            EXPECT_EQ(BlackCount(binary), 0);
        } else {
            EXPECT_EQ(BlackCount(binary), 400 * 45);
        }
    }
}

TEST(NiblackWindowMeans, LayoutNeedsSevenLevelsBelowTheSmallWindowMean) {
    // A 1200-wide page (s = 8, R = 20): paper 200, a 20 x 20 patch of 150 and in its middle a
    // 3 x 3 spot.  The spot's small window has the truncated mean 149 for both spots below.
    for (const auto& [spot, black] : {std::pair{143, false}, std::pair{142, true}}) {
        CRawImage grey = MakeImage(1200, 60, 8, [spot = spot](int x, int y, int) {
            if (y >= 29 && y <= 31 && x >= 599 && x <= 601) return spot;
            return (y >= 20 && y < 40 && x >= 590 && x < 610) ? 150 : 200;
        });
        CNiblackBinaryLayout b;
        CRawImage binary;
        EXPECT_EQ(RunInto(b, grey, binary), 0);
        EXPECT_EQ(Black(binary, 600, 30), black) << spot;
    }
}

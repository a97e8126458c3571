#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "BinariserFixture.h"
#include "TestSupport.h"
#include "imagelib/binarise/AutoBright.h"
#include "imagelib/binarise/Otsu.h"
#include "imagelib/binarise/WillnerBinary.h"

using testsupport::Binarise;
using testsupport::Black;
using testsupport::BlackCount;
using testsupport::MakeImage;

namespace {

CRawImage Uniform(int width, int height, int level) {
    return MakeImage(width, height, 8, [level](int, int, int) { return level; });
}

// The Otsu split computed another way: the between-class variance of the normalised histogram,
// (mu_T w(t) - mu(t))^2 / (w(t) (1 - w(t))), in long double.  Returns the arg max and whether it
// is unique by a clear margin.
int ReferenceOtsu(const long* hist, bool* unique) {
    long double n = 0, mt = 0;
    for (int i = 0; i < 256; ++i) {
        n += hist[i];
        mt += static_cast<long double>(i) * hist[i];
    }
    mt /= n;
    long double w = 0, mu = 0, best = -1, second = -1;
    int arg = -1;
    for (int t = 0; t < 256; ++t) {
        w += hist[t] / n;
        mu += t * (hist[t] / n);
        if (w <= 0 || w >= 1 - 1e-12L) continue;
        const long double s = (mt * w - mu) * (mt * w - mu) / (w * (1 - w));
        if (s > best) {
            second = best;
            best = s;
            arg = t;
        } else if (s > second) {
            second = s;
        }
    }
    *unique = best - second > best * 1e-9L;
    return arg;
}

}  // namespace

TEST(Otsu, AgreesWithAnIndependentComputation) {
    std::mt19937 rng(11);
    int compared = 0;
    for (int trial = 0; trial < 200; ++trial) {
        long hist[256] = {};
        // Two or three noisy modes, every level occupied so that no two splits score alike.
        const int modes = 2 + trial % 2;
        for (int m = 0; m < modes; ++m) {
            const int centre = static_cast<int>(rng() % 256), spread = 5 + static_cast<int>(rng() % 30);
            const int weight = 100 + static_cast<int>(rng() % 5000);
            std::normal_distribution<double> dist(centre, spread);
            for (int k = 0; k < weight; ++k) ++hist[std::clamp(static_cast<int>(dist(rng)), 0, 255)];
        }
        for (int i = 0; i < 256; ++i) hist[i] += 1 + static_cast<long>(rng() % 3);
        bool unique = false;
        const int expected = ReferenceOtsu(hist, &unique);
        if (!unique) continue;
        COtsu otsu;
        ASSERT_EQ(otsu.Otsu(hist), expected) << "trial " << trial;
        ++compared;
    }
    EXPECT_GT(compared, 150);
}

TEST(Otsu, Level128KeepsEqualMaxima) {
    COtsu otsu;
    long single[256] = {};
    single[37] = 500;
    EXPECT_EQ(otsu.Otsu(single), 128);  // every score 0
    // Two levels with a gap: every split in the gap scores alike; 128 lies in it and stays.
    long gap[256] = {};
    gap[100] = 300;
    gap[200] = 700;
    EXPECT_EQ(otsu.Otsu(gap), 128);
    // When 128 is outside the gap, the first split of the gap wins.
    long high[256] = {};
    high[150] = 300;
    high[220] = 700;
    EXPECT_EQ(otsu.Otsu(high), 150);
}

TEST(Otsu, UniformImagesAreWhiteFrom128AndBlackBelow) {
    for (int level : {0, 90, 127, 128, 200, 255}) {
        CRawImage grey = Uniform(9, 4, level);
        COtsu otsu;
        const CRawImage binary = Binarise<COtsu>(otsu, grey, [](COtsu& o) { EXPECT_EQ(o.SetThreshold(), 1); });
        EXPECT_EQ(BlackCount(binary), level < 128 ? 36 : 0) << level;
        EXPECT_GE(otsu.m_nBackCut, 128);
    }
}

TEST(Otsu, BackgroundLevellingOnItsOwnCopy) {
    // 400 pixels at 50, 600 at 150, 4500 at 225 and 4500 at 235 (100 x 100).
    auto level = [](int x, int y, int) {
        const int i = y * 100 + x;
        return i < 400 ? 50 : i < 1000 ? 150 : i < 5500 ? 225 : 235;
    };
    CRawImage grey = MakeImage(100, 100, 8, level);
    const CRawImage original = grey;
    COtsu otsu;
    const CRawImage binary = Binarise<COtsu>(otsu, grey, [](COtsu& o) { EXPECT_EQ(o.SetThreshold(), 1); });
    // Dark level 150 (the first 2 % at 100 and above), background 230 with a mean deviation of
    // 5, so the cut is (3 x 230 + 150 + 181) / 5 = 204; the Otsu split then falls at 150.
    EXPECT_EQ(otsu.m_nBackCut, 204);
    EXPECT_TRUE(testsupport::SamePixels(grey, original));
    EXPECT_EQ(BlackCount(binary), 400);
    EXPECT_TRUE(Black(binary, 0, 0));
    EXPECT_FALSE(Black(binary, 50, 5));

    // Missing buffers are reported.
    COtsu empty;
    EXPECT_EQ(empty.SetThreshold(), 0);
    otsu.FreeBuff();
    EXPECT_EQ(otsu.SetThreshold(), 0);
}

TEST(Otsu, ASecondLevellingCopiesTheImageAndMissingRowsReadAsZero) {
    CRawImage grey = MakeImage(20, 10, 8, [](int x, int, int) { return x < 4 ? 30 : 200; });
    const CRawImage original = grey;
    std::vector<unsigned char*> rows(grey.m_ppRows, grey.m_ppRows + 10);
    rows[3] = nullptr;
    CRawImage binary;
    binary.Init(20, 10, 1, 300);
    COtsu otsu;
    otsu.SetGrayImgBuf(20, 10, rows.data());
    otsu.SetBzImgBuf(20, 10, binary.m_ppRows);
    EXPECT_EQ(otsu.SetThreshold(), 1);
    EXPECT_EQ(otsu.SetThreshold(), 1);  // writes the first levelling into an own copy
    EXPECT_EQ(otsu.Binarize(), 1);
    EXPECT_TRUE(testsupport::SamePixels(grey, original));
    for (int x = 0; x < 20; ++x) EXPECT_TRUE(Black(binary, x, 3)) << x;  // the missing row is black
    EXPECT_TRUE(Black(binary, 0, 0));
    EXPECT_FALSE(Black(binary, 10, 0));
}

TEST(Otsu, LevellingWithFewBrightPixelsEndsAtLevel255) {
    // Almost everything below 100: the walk from level 100 upward runs out at 255.
    CRawImage grey = MakeImage(50, 50, 8, [](int x, int y, int) { return (x == 3 && y < 10) ? 250 : 40 + x % 7; });
    COtsu otsu;
    Binarise<COtsu>(otsu, grey, [](COtsu& o) { EXPECT_EQ(o.SetThreshold(), 1); });
    EXPECT_GE(otsu.m_nBackCut, 128);
    EXPECT_LT(otsu.m_nBackCut, 250);
}

TEST(Otsu, MaxMinRescales) {
    COtsu otsu;
    std::vector<double> values(256);
    for (int i = 0; i < 256; ++i) values[i] = i == 40 ? 10.0 : i == 200 ? -2.0 : 1.0;
    EXPECT_EQ(otsu.MaxMin(values.data(), 1), 40);
    EXPECT_DOUBLE_EQ(values[40], 0.0);
    EXPECT_DOUBLE_EQ(values[200], 120.0);
    for (int i = 0; i < 256; ++i) values[i] = i == 40 ? 10.0 : i == 200 ? -2.0 : 1.0;
    EXPECT_EQ(otsu.MaxMin(values.data(), 0), 200);
    EXPECT_DOUBLE_EQ(values[40], 120.0);
    std::vector<double> flat(256, 3.0);
    EXPECT_EQ(otsu.MaxMin(flat.data(), 0), 128);
}

TEST(AutoBright, FindContentScansStopAtTheSecondBrightPixel) {
    tagRECT rect;
    CRawImage small = Uniform(500, 450, 255);
    FindContent(small.m_ppRows, 500, 450, rect);
    EXPECT_EQ(rect.top, 300);
    EXPECT_EQ(rect.bottom, 150);
    EXPECT_EQ(rect.left, 300);
    EXPECT_EQ(rect.right, 200);

    // A single bright pixel only arms each scan: none stops early.
    CRawImage lone = Uniform(700, 700, 0);
    lone.m_ppRows[350][350] = 255;
    FindContent(lone.m_ppRows, 700, 700, rect);
    EXPECT_EQ(rect.top, 398);
    EXPECT_EQ(rect.bottom, 400);
    EXPECT_EQ(rect.left, 398);
    EXPECT_EQ(rect.right, 400);

    // A bright block at rows 350 .. 360, columns 320 .. 330.
    CRawImage block = MakeImage(700, 700, 8, [](int x, int y, int) { return x >= 320 && x <= 330 && y >= 350 && y <= 360 ? 230 : 20; });
    FindContent(block.m_ppRows, 700, 700, rect);
    EXPECT_EQ(rect.top, 348);
    EXPECT_EQ(rect.bottom, 362);
    EXPECT_EQ(rect.left, 318);
    EXPECT_EQ(rect.right, 332);
}

TEST(AutoBright, TileThresholdsAndShortRegions) {
    // Noisy dark strokes (35 .. 45) on a noisy light page (200 .. 220).
    CRawImage grey = MakeImage(600, 80, 8, [](int x, int y, int) {
        return (x / 3 + y) % 10 == 0 ? 35 + (x * 7 + y * 3) % 11 : 200 + (x * 5 + y * 11) % 21;
    });
    CAutoBright bright;
    AUTOBRIGHT a;
    a.nWidth = 600;
    a.nHeight = 80;
    a.ppGray = grey.m_ppRows;
    tagRECT shortRegion{0, 0, 600, 39};
    a.pRect = &shortRegion;
    EXPECT_EQ(bright.AutoSelectBright(&a), 0);
    EXPECT_EQ(a.nBright, 0);
    // Four tiles, each with a stroke group and a page group: the threshold lies between them.
    tagRECT whole{0, 0, 600, 80};
    a.pRect = &whole;
    bright.AutoSelectBright(&a);
    EXPECT_GT(a.nBright + 128, 45);
    EXPECT_LT(a.nBright + 128, 200);
    // A region reaching outside the image is clipped to it.
    tagRECT outside{-50, -50, 900, 900};
    a.pRect = &outside;
    const int before = a.nBright;
    bright.AutoSelectBright(&a);
    EXPECT_EQ(a.nBright, before);

    const CRawImage binary = Binarise<CAutoBright>(bright, grey);
    EXPECT_TRUE(Black(binary, 0, 0));
    EXPECT_FALSE(Black(binary, 1, 1));
}

// Three 300 x 40 tiles worked through by hand.  Tile 0: strokes on levels 30 .. 39 (200 pixels
// each) and paper on 200 .. 209 (1000 each): o = 207, u = 31, w = 208, two runs split by a gap,
// e0 = 40, s0 = 200, e1 = 210 > 119 and o >= e0, so B = 40 + (200 - 40) / 2 = 120.  Tile 1: all
// level 20, w = 19 <= 99, B = 0 (not counted).  Tile 2: 2000 pixels at 40 and 10000 at 200: no
// run is 5 levels long, B = (g + o) / 2 = 201.  Brightness (120 + 201) / 2 - 128 = 32; tile 0
// alone gives -8.
TEST(AutoBright, TileThresholdsMatchWorkedValues) {
    CRawImage grey = MakeImage(900, 40, 8, [](int x, int y, int) {
        const int tile = x / 300, k = y * 300 + x % 300;
        if (tile == 0) return k < 2000 ? 30 + k % 10 : 200 + k % 10;
        if (tile == 1) return 20;
        return k < 2000 ? 40 : 200;
    });
    struct Case { tagRECT region; int brightness; };
    const Case cases[] = {{{0, 0, 900, 40}, 32}, {{0, 0, 300, 40}, -8}, {{300, 0, 600, 40}, 0}};
    for (Case c : cases) {
        CAutoBright bright;
        AUTOBRIGHT a{900, 40, grey.m_ppRows, &c.region, 99};
        EXPECT_EQ(bright.AutoSelectBright(&a), 0);
        EXPECT_EQ(a.nBright, c.brightness) << c.region.left << ".." << c.region.right;
    }
}

namespace {

CRawImage RunBinarize1(CRawImage& grey) {
    CRawImage binary;
    binary.Init(grey.m_nWidth, grey.m_nHeight, 1, 300);
    CAutoBright bright;
    bright.SetGrayImgBuf(grey.m_nWidth, grey.m_nHeight, grey.m_ppRows);
    bright.SetBzImgBuf(grey.m_nWidth, grey.m_nHeight, binary.m_ppRows);
    EXPECT_EQ(bright.Binarize1(), 1);
    return binary;
}

}  // namespace

TEST(AutoBright, Binarize1SmallImagesAndTheWalkLimit) {
    struct Case { int width, height, black, white; };
    // At most 200 pixels in a direction: an empty histogram; the walk from 255 stops at once when
    // the limit is negative and at level 19 otherwise.
    const Case cases[] = {{150, 150, 18, 19}, {250, 150, 254, 255}};
    for (const Case& c : cases) {
        CRawImage grey = MakeImage(c.width, c.height, 8, [&](int x, int, int) { return x % 2 ? c.black : c.white; });
        const CRawImage binary = RunBinarize1(grey);
        EXPECT_EQ(BlackCount(binary), c.width / 2 * c.height);
        EXPECT_TRUE(Black(binary, 1, 0));
    }
    // A light page of 200: the walk up from 0 stops 19 levels below it, at 181, before it has
    // met 1/33 of the central pixels.
    CRawImage page = MakeImage(300, 300, 8, [](int x, int, int) { return x % 50 == 0 ? 185 : x % 50 == 1 ? 170 : 200; });
    const CRawImage binary = RunBinarize1(page);
    EXPECT_TRUE(Black(binary, 1, 0));
    EXPECT_FALSE(Black(binary, 0, 0));
    EXPECT_EQ(BlackCount(binary), 6 * 300);
}

TEST(WillnerBinary, AgreesWithAnIntegralImage) {
    std::mt19937 rng(5);
    for (auto size : {std::pair<int, int>{37, 29}, std::pair<int, int>{5, 320}, std::pair<int, int>{1, 12}}) {
        const int width = size.first, height = size.second;
        CRawImage grey = MakeImage(width, height, 8, [&](int, int, int) { return static_cast<int>(rng() % 256); });
        CWillnerBinary willner;
        const CRawImage binary = Binarise<CWillnerBinary>(willner, grey);
        // Inclusive integral image and four look-ups per pixel.
        std::vector<int64_t> integral(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            int64_t row = 0;
            for (int x = 0; x < width; ++x) {
                row += grey.m_ppRows[y][x];
                integral[y * width + x] = row + (y ? integral[(y - 1) * width + x] : 0);
            }
        }
        const int r = height > 303 ? height / 32 : 9;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int x0 = std::max(x - r, 0), x1 = std::min(x + r, width - 1);
                const int y0 = std::max(y - r, 0), y1 = std::min(y + r, height - 1);
                const int64_t sum = integral[y1 * width + x1] - integral[y0 * width + x1] - integral[y1 * width + x0] +
                                    integral[y0 * width + x0];
                const int64_t area = int64_t(x1 - x0) * (y1 - y0);
                ASSERT_EQ(Black(binary, x, y), sum * 82 / 100 > area * grey.m_ppRows[y][x]) << x << "," << y;
            }
        }
        if (width == 1) {
            EXPECT_EQ(BlackCount(binary), 0);
        }
    }
    CRawImage uniform = Uniform(30, 30, 90);
    CWillnerBinary willner;
    EXPECT_EQ(BlackCount(Binarise<CWillnerBinary>(willner, uniform)), 0);
    CWillnerBinary empty;
    EXPECT_EQ(empty.Binarize(), 0);
}

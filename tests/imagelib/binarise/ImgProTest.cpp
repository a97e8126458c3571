/*
 * Checks CImgPro on small synthetic pages, against counts worked out by hand or slow
 * pixel-by-pixel versions of the same rule. The binarising tests build a grey page, hand it to a
 * Bench, run a method of its CImgPro and read the 1-bit image or the grey output. Filter,
 * morFilter and GetGradient need no destination and rewrite the bound image itself. A binarising
 * run sets the mode to 1, and later runs draw nothing until it is put back to 0, so tests that
 * compare methods take a fresh Bench for each.
 */
#include "imagelib/binarise/ImgPro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "BinariserFixture.h"
#include "TestSupport.h"
#include "imagelib/binarise/ConThld.h"

using testsupport::Black;
using testsupport::BlackCount;
using testsupport::MakeImage;

namespace {

// A grey image, a white 1-bit image of its size and a CImgPro bound to both.
struct Bench {
    // The body reads grey because image has already been moved from. pro works on the rows bound
    // here, so a later write to grey.m_ppRows is seen by its next run; the mode test relies on
    // this.
    explicit Bench(CRawImage image) : grey(std::move(image)) {
        binary.Init(grey.m_nWidth, grey.m_nHeight, 1, 300);
        out.Init(grey.m_nWidth, grey.m_nHeight, 8, 300);
        pro.SetGrayImgBuf(grey.m_nWidth, grey.m_nHeight, grey.m_ppRows);
        pro.SetBzImgBuf(grey.m_nWidth, grey.m_nHeight, binary.m_ppRows);
    }
    CRawImage grey, binary, out;
    CImgPro pro;
};

CRawImage Uniform(int w, int h, int level) {
    return MakeImage(w, h, 8, [level](int, int, int) { return level; });
}

// Rows [top, top + thickness) at `ink` on paper 200.
CRawImage Band(int w, int h, int top, int thickness, int ink) {
    return MakeImage(w, h, 8, [=](int, int y, int) { return y >= top && y < top + thickness ? ink : 200; });
}

// Light paper with noise, dark strokes at 20 .. 110 and a few very dark dots.
CRawImage Page(int w, int h, uint32_t seed) {
    // The random values are drawn row by row into v before MakeImage runs, so the page for a seed
    // does not depend on the order in which the lambda is called. The coin is drawn only on grid
    // pixels; reordering that condition would change every later value.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-10, 10), ink(20, 110), coin(0, 99);
    std::vector<int> v(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int level = 205 + noise(rng);
            if ((x % 11 < 2 || y % 13 < 2) && coin(rng) < 60) level = ink(rng);
            v[size_t(y) * w + x] = level;
        }
    }
    return MakeImage(w, h, 8, [&](int x, int y, int) { return std::clamp(v[size_t(y) * w + x], 0, 255); });
}

// The global and local rule rendered directly: every window summed pixel by pixel.  out, when
// given, takes the grey value of the processed pixels that are not text.
void ReferenceGlobalLocal(const CRawImage& grey, int a, int t, std::vector<std::vector<bool>>& black,
                          std::vector<std::vector<int>>* out) {
    const int w = grey.m_nWidth, h = grey.m_nHeight, n = (2 * a + 1) * (2 * a + 1);
    black.assign(h, std::vector<bool>(w, false));
    if (out) out->assign(h, std::vector<int>(w, 255));
    // One window needs 2a + 1 columns but 2a + 2 rows, because the loop below stops a row earlier
    // than the image would allow. With a = 7 a 70 x 60 page is processed on rows 7 .. 51 and
    // columns 7 .. 62.
    if (h < 2 * a + 2 || w < 2 * a + 1) return;
    for (int y = a; y <= h - a - 2; ++y) {
        for (int x = a; x <= w - a - 1; ++x) {
            const int g = grey.m_ppRows[y][x];
            // The global threshold comes first: a pixel above t is paper even when it is darker
            // than 40. Only levels from 40 to t reach the window test.
            if (g > t) {
                if (out) (*out)[y][x] = g;
                continue;
            }
            if (g < 40) {
                black[y][x] = true;
                continue;
            }
            int64_t s = 0, q = 0;
            for (int yy = y - a; yy <= y + a; ++yy) {
                for (int xx = x - a; xx <= x + a; ++xx) s += grey.m_ppRows[yy][xx], q += grey.m_ppRows[yy][xx] * grey.m_ppRows[yy][xx];
            }
            // For a = 1, a pixel of 60 among eight of 200 gives m = 184.4 and var = 1935.8, so the
            // bound is 184.4 - 0.2 * 44.0 = 175.6 and the pixel is black.
            const double m = static_cast<double>(s) * (1.0 / n), var = static_cast<double>(q) / n - m * m;
            // Rounding can push var slightly below zero on flat windows; the check keeps it out of
            // the square root and leaves the pixel as paper.
            if (var >= 0 && m - 0.2 * std::sqrt(var) > g) {
                black[y][x] = true;
            } else if (out) {
                (*out)[y][x] = g;
            }
        }
    }
}


}  // namespace

TEST(ImgProStroke, ALineNeedsMoreThanTheContrastBelowItsNeighbourWindows) {
    // Neighbour windows hold one line row of nine: their mean is 200 - (200 - line) / 9.
    for (const auto& [line, black] : {std::pair{177, true}, std::pair{178, false}}) {
        // At 177 the neighbour mean is 197.4, which is 20.4 above the line and passes the contrast
        // of 20; at 178 it is 197.6, only 19.6 above.
        Bench b(Band(60, 40, 20, 1, line));
        EXPECT_EQ(b.pro.Binarize(4, 20.0f), 1);
        // Eight columns at each side stay white with half-window 4, which leaves 44 of the 60.
        EXPECT_EQ(BlackCount(b.binary), black ? 60 - 16 : 0) << line;
        if (black) {
            for (int x = 8; x < 52; ++x) EXPECT_TRUE(Black(b.binary, x, 20)) << x;
        }
    }
}

TEST(ImgProStroke, BandsUpToSevenRowsTurnBlackAndThickerOnesKeepTheirRimsWhite) {
    // firstBlack counts from the band's top row, 20. The 9-row band covers rows 20 .. 28 and turns
    // black on rows 22 .. 26 only.
    const struct {
        int thickness, firstBlack, blackRows;
    } cases[] = {{3, 0, 3}, {5, 0, 5}, {7, 0, 7}, {9, 2, 5}};
    for (const auto& c : cases) {
        Bench b(Band(60, 50, 20, c.thickness, 100));
        b.pro.Binarize(4, 20.0f);
        for (int y = 0; y < 50; ++y) {
            const bool expected = y >= 20 + c.firstBlack && y < 20 + c.firstBlack + c.blackRows;
            EXPECT_EQ(Black(b.binary, 30, y), expected) << c.thickness << " row " << y;
        }
        EXPECT_EQ(BlackCount(b.binary), c.blackRows * (60 - 16)) << c.thickness;
    }
}

TEST(ImgProStroke, AFlatSquareKeepsOnlyCornerPatchesAndTheBorderStaysWhite) {
    // 24 x 24 square at 50 over columns and rows 20 .. 43.
    Bench b(MakeImage(64, 64, 8, [](int x, int y, int) { return x >= 20 && x < 44 && y >= 20 && y < 44 ? 50 : 200; }));
    b.pro.Binarize(4, 20.0f);
    EXPECT_GT(BlackCount(b.binary), 0);
    EXPECT_FALSE(Black(b.binary, 31, 31));  // interior
    for (const auto& [x, y] : {std::pair{31, 20}, std::pair{31, 43}, std::pair{20, 31}, std::pair{43, 31}}) {
        EXPECT_FALSE(Black(b.binary, x, y)) << x << "," << y;  // middles of the edges
    }
    for (const auto& [x, y] : {std::pair{20, 20}, std::pair{43, 20}, std::pair{20, 43}, std::pair{43, 43}}) {
        EXPECT_TRUE(Black(b.binary, x, y)) << x << "," << y;  // corners
    }
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Near a corner means columns 13 .. 27 or 36 .. 50 together with rows in the same
            // ranges. Everything else, including the cross of columns and rows 28 .. 35 through
            // the square, has to be white.
            const bool nearCorner = (std::min(std::abs(x - 20), std::abs(x - 43)) < 8) &&
                                    (std::min(std::abs(y - 20), std::abs(y - 43)) < 8);
            if (!nearCorner) {
                EXPECT_FALSE(Black(b.binary, x, y)) << x << "," << y;
            }
        }
    }

    // A stroke crossing the whole image is cut 8 pixels from each edge.
    Bench stroke(MakeImage(40, 40, 8, [](int x, int, int) { return x == 20 ? 60 : 200; }));
    stroke.pro.Binarize(4, 20.0f);
    for (int y = 0; y < 40; ++y) EXPECT_EQ(Black(stroke.binary, 20, y), y >= 8 && y < 32) << y;
}

TEST(ImgProStroke, RunsOnceUntilTheModeIsReset) {
    Bench b(Band(60, 40, 20, 1, 100));
    EXPECT_EQ(b.pro.GetProMode(), 0);
    b.pro.Binarize(4, 20.0f);
    EXPECT_EQ(b.pro.GetProMode(), 1);
    const int first = BlackCount(b.binary);
    for (int x = 0; x < 60; ++x) b.grey.m_ppRows[10][x] = 100;  // a second line
    // These calls return 1 although they draw nothing, so the result code does not tell a skipped
    // run from a real one.
    EXPECT_EQ(b.pro.Binarize(4, 20.0f), 1);
    EXPECT_EQ(b.pro.Binarize2(3, 0.2f), 1);
    EXPECT_EQ(b.pro.SubText(b.out.m_ppRows), 1);
    EXPECT_EQ(BlackCount(b.binary), first);
    // With the mode back at 0 the line added at row 10 is found as well, and the count goes from
    // 44 to 88.
    b.pro.SetProMode(0);
    b.pro.Binarize(4, 20.0f);
    EXPECT_EQ(BlackCount(b.binary), 2 * first);
}

TEST(ImgProStroke, GreyOutputHoldsTheImageWithoutTheStrokes) {
    Bench b(Band(60, 40, 20, 3, 90));
    EXPECT_EQ(b.pro.Binarize(4, 20.0f, b.out.m_ppRows), 1);
    // Without black pixels the loop below would only show that the grey image was copied.
    ASSERT_GT(BlackCount(b.binary), 0);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            // The unprocessed border keeps its grey values here, unlike the SubText output, whose
            // border is 255.
            EXPECT_EQ(b.out.m_ppRows[y][x], Black(b.binary, x, y) ? 255 : b.grey.m_ppRows[y][x]) << x << "," << y;
        }
    }
}

TEST(ImgProStroke, UniformImagesAreWhiteWithEveryMethod) {
    // Levels 0 and 39 lie below the limit of 40 that makes a pixel black without a window test.
    // CConThld gives a uniform page the threshold level - 1, so 39 is above 38 and counts as paper
    // first.
    for (int level : {0, 39, 128, 255}) {
        Bench stroke(Uniform(40, 40, level));
        stroke.pro.Binarize(4, 20.0f);
        Bench local(Uniform(40, 40, level));
        local.pro.Binarize2(3, 0.2f);
        Bench text(Uniform(40, 40, level));
        text.pro.SubText(text.out.m_ppRows);
        EXPECT_EQ(BlackCount(stroke.binary) + BlackCount(local.binary) + BlackCount(text.binary), 0) << level;
    }
}

TEST(ImgProGlobalLocal, MatchesTheDirectRuleAndSplitsTextFromBackground) {
    CRawImage page = Page(70, 60, 3);
    const int t = testsupport::RunProfileThreshold<CConThld>(page);
    // Page draws ink up to 110 and paper from 195, so a threshold strictly between them separates
    // the two.
    ASSERT_GT(t, 110);
    ASSERT_LT(t, 195);

    Bench local(page);
    EXPECT_EQ(local.pro.binary(CImgPro::bzGlobalLocal, 3, 0.2f), 1);
    std::vector<std::vector<bool>> black;
    ReferenceGlobalLocal(page, 3, t, black, nullptr);
    Bench text(page);
    EXPECT_EQ(text.pro.SubText(text.out.m_ppRows), 1);
    std::vector<std::vector<bool>> textBlack;
    std::vector<std::vector<int>> textOut;
    // SubText takes no window size; its results are those of half-window 7.
    ReferenceGlobalLocal(page, 7, t, textBlack, &textOut);
    int dark = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 70; ++x) {
            EXPECT_EQ(Black(local.binary, x, y), black[y][x]) << x << "," << y;
            EXPECT_EQ(Black(text.binary, x, y), textBlack[y][x]) << x << "," << y;
            EXPECT_EQ(text.out.m_ppRows[y][x], textOut[y][x]) << x << "," << y;
            const int g = page.m_ppRows[y][x];
            const bool processed = y >= 7 && y <= 60 - 9 && x >= 7 && x <= 70 - 8;
            if (processed && g > t) {
                EXPECT_FALSE(Black(text.binary, x, y));
            }
            if (processed && g < 40) {
                ++dark;
                EXPECT_TRUE(Black(text.binary, x, y));
                EXPECT_EQ(text.out.m_ppRows[y][x], 255);
            }
        }
    }
    // Shows that the branch for levels below 40 was really exercised.
    EXPECT_GT(dark, 0);
}

// Images smaller than the window leave every output white (and out at 255): nothing is read
// outside the image.
TEST(ImgProGlobalLocal, SmallImagesStayWhite) {
    // For half-window 7 the limits are 15 columns and 16 rows: 15 x 15 and 40 x 15 are one row
    // short, 14 x 40 one column.
    const int sizes[][2] = {{10, 10}, {15, 15}, {40, 15}, {14, 40}, {1, 1}};
    for (const auto& size : sizes) {
        CRawImage page = Page(size[0], size[1], 9);
        Bench local(page);
        local.pro.Binarize2(7, 0.2f);
        Bench text(page);
        text.pro.SubText(text.out.m_ppRows);
        EXPECT_EQ(BlackCount(local.binary) + BlackCount(text.binary), 0) << size[0] << " x " << size[1];
        for (int y = 0; y < size[1]; ++y) {
            for (int x = 0; x < size[0]; ++x) ASSERT_EQ(text.out.m_ppRows[y][x], 255);
        }
    }
    // Half-windows beyond the 16-bit sums are refused.
    Bench wide(Band(60, 60, 30, 1, 60));
    // A 17 x 17 window can sum to 289 * 255 = 73695, above 65535, while 15 x 15 reaches only
    // 57375.
    wide.pro.Binarize(8, 20.0f);
    wide.pro.Binarize2(-1, 0.2f);
    EXPECT_EQ(BlackCount(wide.binary), 0);
}

TEST(ImgProTools, FilterReplacesImpulsesOnly) {
    CRawImage image = Uniform(30, 30, 100);
    image.m_ppRows[15][15] = 255;
    image.m_ppRows[2][2] = 255;  // inside the untouched margin
    CImgPro pro;
    pro.SetGrayImgBuf(30, 30, image.m_ppRows);
    EXPECT_EQ(pro.Filter(), 1);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) EXPECT_EQ(image.m_ppRows[y][x], (x == 2 && y == 2) ? 255 : 100) << x << "," << y;
    }
    // A flat area stays as it is: its trimmed means fall back to the filtered neighbours.
    CRawImage flat = Uniform(30, 30, 77);
    pro.SetGrayImgBuf(30, 30, flat.m_ppRows);
    pro.Filter();
    EXPECT_TRUE(testsupport::SamePixels(flat, Uniform(30, 30, 77)));
}

TEST(ImgProTools, GreyClosingMatchesADirectComputation) {
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> level(0, 255);
    CRawImage image = MakeImage(23, 19, 8, [&](int, int, int) { return level(rng); });
    const int w = 23, h = 19, a = 2;
    std::vector<std::vector<int>> work(h, std::vector<int>(w)), grown;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) work[y][x] = image.m_ppRows[y][x];
    }
    const auto pass = [&](bool maximum) {
        // Starting from a copy carries the outer a pixels over unchanged and keeps the pass from
        // reading values it has just written.
        grown = work;
        for (int y = a; y < h - a; ++y) {
            for (int x = a; x < w - a; ++x) {
                int v = work[y][x];
                for (int dy = -a; dy <= a; ++dy) {
                    for (int dx = -a; dx <= a; ++dx) v = maximum ? std::max(v, work[y + dy][x + dx]) : std::min(v, work[y + dy][x + dx]);
                }
                grown[y][x] = v;
            }
        }
        work = grown;
    };
    pass(true);
    pass(false);
    // Has to be computed before morFilter, which overwrites image. The margin is never dilated but
    // is read by the second pass, so near it the closed value can fall below the source grey, and
    // the minimum then takes it.
    CRawImage expected = MakeImage(w, h, 8, [&](int x, int y, int) {
        const int g = image.m_ppRows[y][x];
        return (y >= a && y < h - a && x >= a && x < w - a) ? std::min(g, work[y][x]) : g;
    });
    CImgPro pro;
    pro.SetGrayImgBuf(w, h, image.m_ppRows);
    EXPECT_EQ(pro.morFilter(a), 1);
    EXPECT_TRUE(testsupport::SamePixels(image, expected));
}

TEST(ImgProTools, GradientMarksTheEdgesOfTheMeanImage) {
    // A vertical step at column 20: the means of 7-wide windows (half-window 3) differ from their
    // right neighbour's at columns 16 .. 22.
    CRawImage image = MakeImage(40, 30, 8, [](int x, int, int) { return x < 20 ? 50 : 200; });
    CImgPro pro;
    pro.SetGrayImgBuf(40, 30, image.m_ppRows);
    // Each window step across the edge swaps one column of seven, changing the mean by 150 / 7 =
    // 21.4, above the limit of 10. Column 16 is the first whose right neighbour's window reaches
    // column 20.
    EXPECT_EQ(pro.GetGradient(4, 10.0f), 1);
    for (int y = 4; y <= 30 - 4 - 2; ++y) {
        for (int x = 4; x <= 40 - 4 - 2; ++x) {
            EXPECT_EQ(image.m_ppRows[y][x], (x >= 16 && x <= 22) ? 255 : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(image.m_ppRows[0][0], 50);  // outside the margin: untouched
}

TEST(ImgProTools, DeviationHistogramAndSize) {
    CRawImage checker = MakeImage(20, 10, 8, [](int x, int y, int) { return (x + y) % 2 ? 200 : 0; });
    CImgPro pro;
    pro.SetGrayImgBuf(20, 10, checker.m_ppRows);
    // The 5 x 5 window holds 13 pixels of 200 and 12 of 0, so the variance is 200 * 200 * (13 *
    // 12) / 625 = 9984 and the deviation about 99.92.
    EXPECT_NEAR(pro.GetSqrRoot(10, 5, 2), 100.0 * std::sqrt(1.0 - 1.0 / 625), 1e-9);
    EXPECT_EQ(pro.GetSqrRoot(1, 5, 2), 0.0);  // window leaves the image
    pro.GetHisto();
    EXPECT_EQ(pro.Histogram()[0], 100);
    EXPECT_EQ(pro.Histogram()[200], 100);
    EXPECT_EQ(pro.GetSize().cx, 20);
    EXPECT_EQ(pro.GetSize().cy, 10);
    EXPECT_EQ(pro.getAveImgBuf(3, 0.0f), 0);  // no window-sum rows outside a run
}

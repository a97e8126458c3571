// The classic Canny detector with histogram thresholds and its crop-then-detect wrapper.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "detect/edge/DetectEdge.h"

namespace {

int Black(const CRawImage& img, int x, int y) { return img.m_ppRows[y][x] == 0; }

// A step as a camera sees it: from `from` to `to` over a few pixels, centred between
// on pixel `centre`.  (A perfectly sharp step becomes a linear ramp under the 7x7 mean, whose
// equal central differences leave a band of candidates; a softened one has one steepest column.)
int SoftStep(int t, int centre, int from, int to) {
    return static_cast<int>(from + (to - from) / (1 + std::exp(-(t - centre) / 1.2)) + 0.5);
}

TEST(ClassicCanny, StepEdgeGivesOneBlackLine) {
    // Vertical and horizontal steps, each in a region cut from a larger image.
    const CRawImage vertical =
        testsupport::MakeImage(80, 50, 8, [](int x, int, int) { return SoftStep(x, 40, 60, 190); });
    const CRawImage horizontal =
        testsupport::MakeImage(50, 80, 8, [](int, int y, int) { return SoftStep(y, 33, 200, 40); });
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn ? "horizontal" : "vertical");
        const CRawImage& src = turn ? horizontal : vertical;
        CRawImage out;
        ASSERT_EQ(CDetectEdge().GetEdgeResult(src, tagRECT{5, 5, src.m_nWidth - 5, src.m_nHeight - 5}, 0.75, 0.9, out), 0);
        ASSERT_EQ(out.m_nWidth, src.m_nWidth - 10);
        ASSERT_EQ(out.m_nBitCount, 8);
        const int w = out.m_nWidth, h = out.m_nHeight;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int v = out.m_ppRows[y][x];
                ASSERT_TRUE(v == 0 || v == 255);
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                    ASSERT_EQ(v, 255) << x << "," << y;
                }
            }
        }
        // Every inner line across the step holds exactly one black pixel, next to the step.
        for (int i = 1; i < (turn ? w : h) - 1; ++i) {
            int count = 0, at = -1;
            for (int j = 0; j < (turn ? h : w); ++j) {
                if (turn ? Black(out, i, j) : Black(out, j, i)) {
                    ++count;
                    at = j;
                }
            }
            EXPECT_EQ(count, 1) << i;
            EXPECT_NEAR(at, turn ? 33 - 5 : 40 - 5, 1) << i;
        }
    }
}

TEST(ClassicCanny, SmallOrWrongImagesLeaveTheOutputAndSaySo) {
    CRawImage out = testsupport::MakeImage(3, 3, 8, [](int, int, int) { return 7; });
    const CRawImage narrow = testsupport::MakeImage(9, 40, 8, [](int x, int, int) { return x < 4 ? 0 : 255; });
    EXPECT_EQ(CDetectEdge().GetEdgeResult(narrow, tagRECT{0, 0, 9, 40}, 0.75, 0.9, out), 1);
    const CRawImage wide = testsupport::MakeImage(40, 40, 8, [](int x, int, int) { return x < 20 ? 0 : 255; });
    EXPECT_EQ(CDetectEdge().GetEdgeResult(wide, tagRECT{0, 0, 9, 40}, 0.75, 0.9, out), 1);  // crop too narrow
    // A rectangle outside the image crops nothing: failure, the output as it was.
    const tagRECT outside[] = {{50, 0, 90, 40}, {-60, -60, -10, -10}, {0, 45, 40, 90}, {40, 0, 80, 40}, {30, 30, 10, 10}};
    for (const tagRECT& rect : outside) {
        EXPECT_EQ(CDetectEdge().GetEdgeResult(wide, rect, 0.75, 0.9, out), 1) << rect.left << "," << rect.top;
        ASSERT_EQ(out.m_nWidth, 3);
    }
    const CRawImage colour = testsupport::MakeImage(40, 40, 24, [](int x, int, int) { return x < 20 ? 0 : 255; });
    EXPECT_EQ(CDetectEdge().GetEdgeResult(colour, tagRECT{0, 0, 40, 40}, 0.75, 0.9, out), 1);
    EXPECT_EQ(CDetectEdge::GetCannyResult(colour, 0.75, 0.9, out), 1);
    CCanny().Canny(narrow, 1.0, 0.75, 0.9, out);
    ASSERT_EQ(out.m_nWidth, 3);
    EXPECT_EQ(out.m_ppRows[1][1], 7);
    // No candidate at all (a black image has no gradient): an all-white output.
    const CRawImage flat = testsupport::MakeImage(30, 20, 8, [](int, int, int) { return 0; });
    EXPECT_EQ(CDetectEdge::GetCannyResult(flat, 0.75, 0.9, out), 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(out.m_ppRows[y][x], 255);
}

TEST(ClassicCanny, SmoothingIsASevenTapMean) {
    const CRawImage img = testsupport::MakeImage(12, 11, 8, [](int x, int y, int) { return (x * 53 + y * 31) % 256; });
    std::vector<unsigned char> s(12 * 11);
    CCanny().GaussianSmooth(img, 12, 11, 5.0, s.data());
    // An inner pixel: the mean of the 7x7 window, within the two truncations.
    double sum = 0;
    for (int y = 2; y <= 8; ++y)
        for (int x = 3; x <= 9; ++x) sum += img.m_ppRows[y][x];
    EXPECT_NEAR(s[5 * 12 + 6], sum / 49, 1.0);
    // A corner pixel averages the 4x4 window inside the image.
    sum = 0;
    for (int y = 0; y <= 3; ++y)
        for (int x = 0; x <= 3; ++x) sum += img.m_ppRows[y][x];
    EXPECT_NEAR(s[0], sum / 16, 1.0);
}

}  // namespace

namespace {

TEST(DetectEdgeOperators, CannyOnRowsMatchesTheClassicCanny) {
    const CRawImage step =
        testsupport::MakeImage(60, 40, 8, [](int x, int, int) { return SoftStep(x, 30, 50, 210); });
    CRawImage viaRows, viaBuffers;
    ASSERT_EQ(CDetectEdge().GetEdgeBase(CRawImage(), step, 0.75, 0.9, viaRows), 0);
    ASSERT_EQ(CDetectEdge::GetCannyResult(step, 0.75, 0.9, viaBuffers), 0);
    EXPECT_TRUE(testsupport::SamePixels(viaRows, viaBuffers));
    const CRawImage colour = testsupport::MakeImage(20, 20, 24, [](int, int, int) { return 1; });
    EXPECT_EQ(CDetectEdge().GetEdgeBase(CRawImage(), colour, 0.75, 0.9, viaRows), 1);
}

TEST(DetectEdgeOperators, SmallOperators) {
    CDetectEdge d;
    // Laplace: 8 x centre minus the neighbours, interior only.
    const CRawImage dot = testsupport::MakeImage(5, 5, 8, [](int x, int y, int) { return x == 2 && y == 2 ? 90 : 10; });
    std::vector<std::vector<int>> laplace;
    ASSERT_EQ(d.GetLaplaceEdge(dot, laplace), 0);
    ASSERT_EQ(laplace.size(), 5u);
    EXPECT_EQ(laplace[2][2], 8 * 90 - 80);
    EXPECT_EQ(laplace[1][1], 8 * 10 - (70 + 90));
    EXPECT_EQ(laplace[0][0], 0);
    // SUSAN: one similar neighbour turns a pixel black; a flat area stays white.
    const CRawImage pair = testsupport::MakeImage(12, 12, 8, [](int x, int y, int) {
        return (y == 5 && (x == 5 || x == 4)) ? 100 : 200;
    });
    CRawImage out;
    EXPECT_EQ(d.GetSusanResult(pair, out), 1);
    EXPECT_EQ(out.m_ppRows[5][5], 0);
    EXPECT_EQ(out.m_ppRows[8][8], 255);
    // Contrast stretch of 50..150.
    const CRawImage narrow = testsupport::MakeImage(3, 1, 8, [](int x, int, int) { return 50 + 50 * x; });
    out = narrow;
    ASSERT_EQ(d.ContrastStretch(narrow, out), 0);
    EXPECT_EQ(out.m_ppRows[0][0], 0);
    EXPECT_EQ(out.m_ppRows[0][1], 127);
    EXPECT_EQ(out.m_ppRows[0][2], 255);
    CRawImage wrongSize;
    EXPECT_EQ(d.ContrastStretch(narrow, wrongSize), 1);
    // Histogram mapping: the first bin as a share, later bins as raw counts, low byte kept.
    const CRawImage two = testsupport::MakeImage(2, 2, 8, [](int x, int, int) { return x; });
    out = two;
    ASSERT_EQ(d.GrayHistogram(two, out), 0);
    EXPECT_EQ(out.m_ppRows[0][0], 127);            // 0.5 x 255
    EXPECT_EQ(out.m_ppRows[0][1], (637 & 0xFF));   // 2.5 x 255
    // Kirsch: flat gives 255, a strong step 0 beside it.
    const CRawImage step = testsupport::MakeImage(8, 8, 8, [](int x, int, int) { return x < 4 ? 0 : 200; });
    ASSERT_EQ(d.GetKirschEdge(step, out), 0);
    EXPECT_EQ(out.m_ppRows[4][1], 255);
    EXPECT_EQ(out.m_ppRows[4][3], 0);
    // Colour gradient: a blue step between columns 2 and 3.
    const CRawImage colour = testsupport::MakeImage(6, 3, 24, [](int x, int, int c) { return c == 0 && x >= 3 ? 30 : 0; });
    std::vector<int> h, v, m;
    ASSERT_EQ(d.GetColorEdgeBase(colour, h, v, m), 0);
    EXPECT_EQ(h[1 * 6 + 2], 30);
    EXPECT_EQ(h[1 * 6 + 0], 0);
    EXPECT_EQ(v[1 * 6 + 2], 0);
    EXPECT_EQ(m[1 * 6 + 3], 30);
    EXPECT_EQ(d.GetColorEdgeBase(step, h, v, m), 1);
    // Colour regions: two flat halves give one region each, the first column of the right half
    // marked as the boundary reached from the left.
    const CRawImage halves = testsupport::MakeImage(6, 4, 24, [](int x, int, int c) { return c == 2 && x >= 3 ? 200 : 20; });
    ASSERT_EQ(d.GetColorEdge(halves, out), 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_EQ(out.m_ppRows[y][x], x == 3 ? 2 : 255) << x << "," << y;
    }
    EXPECT_EQ(d.GetColorEdge(step, out), 1);
}

}  // namespace

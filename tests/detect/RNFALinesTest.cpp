// A-contrario edge chains and line segments.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "TestSupport.h"
#include "detect/rnfa/RNFALines.h"

namespace {

CRawImage Rectangle(int w, int h, tagRECT r, int paper, int ink) {
    return testsupport::MakeImage(w, h, 8, [=](int x, int y, int) {
        return (x >= r.left && x < r.right && y >= r.top && y < r.bottom) ? ink : paper;
    });
}

// The binomial tail P(X >= k) for X ~ B(n, p), summed independently through log-gamma.
double Tail(int n, int k, double p) {
    double sum = 0;
    for (int i = std::max(k, 0); i <= n; ++i)
        sum += std::exp(std::lgamma(n + 1.0) - std::lgamma(i + 1.0) - std::lgamma(n - i + 1.0) + i * std::log(p) +
                        (n - i) * std::log1p(-p));
    return sum;
}

TEST(RNFALines, RectangleGivesItsFourSides) {
    // 640 x 480: minimum chain 15, minimum segment 12, (W x H)^2 tests.
    const tagRECT r{150, 110, 470, 350};
    const CRawImage img = Rectangle(640, 480, r, 200, 60);
    RNFALines lines(120);
    ASSERT_TRUE(lines.Process(&img));
    EXPECT_EQ(lines.m_edge.m_nMinChainLen, 15);
    EXPECT_EQ(lines.m_nMinLineLen, 12);
    EXPECT_EQ(lines.m_dNumTests, 307200.0 * 307200.0);
    std::vector<LIINE_INFO> out;
    ASSERT_TRUE(lines.GetLine(out, 1.0f, 3));
    ASSERT_EQ(out.size(), 4u);
    int vertical = 0, horizontal = 0;
    for (const LIINE_INFO& l : out) {
        if (std::abs(l.nAngle - 90) <= 1) {  // a corner pixel may tilt the fit below 90
            ++vertical;
            EXPECT_TRUE(std::llabs(l.ptStart.x - r.left) <= 1 || std::llabs(l.ptStart.x - (r.right - 1)) <= 1) << l.ptStart.x;
            EXPECT_GE(l.nLength, (r.bottom - r.top) * 9 / 10);
        } else {
            EXPECT_EQ(l.nAngle, 180);  // horizontal: 180, not 0
            ++horizontal;
            EXPECT_TRUE(std::llabs(l.ptStart.y - r.top) <= 1 || std::llabs(l.ptStart.y - (r.bottom - 1)) <= 1) << l.ptStart.y;
            EXPECT_GE(l.nLength, (r.right - r.left) * 9 / 10);
        }
        EXPECT_EQ(l.nLineType, 0);
    }
    EXPECT_EQ(vertical, 2);
    EXPECT_EQ(horizontal, 2);
    // Modes: 2 only the segments fitted as x on y; 0 and 7 count as 3; a scale divides.
    ASSERT_TRUE(lines.GetLine(out, 1.0f, 2));
    EXPECT_EQ(out.size(), 2u);
    for (int mode : {0, 7}) {
        lines.GetLine(out, 1.0f, mode);
        EXPECT_EQ(out.size(), 4u);
    }
    lines.GetLine(out, 0.5f, 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(static_cast<double>(out[0].ptStart.y), 2.0 * r.top, 3);
    EXPECT_TRUE(lines.VsGetLine(out, 1.0f, 3));
    EXPECT_EQ(out.size(), 4u);
}

TEST(RNFALines, NothingInFlatOrTinyImages) {
    RNFALines lines(120);
    const CRawImage flat = testsupport::MakeImage(100, 80, 8, [](int, int, int) { return 90; });
    EXPECT_FALSE(lines.Process(&flat));
    EXPECT_FALSE(lines.Process(nullptr));
    // 10 x 10 pixels: a minimum segment below 5 pixels, every seed fit fails.
    const CRawImage tiny = Rectangle(10, 10, tagRECT{3, 3, 7, 7}, 220, 20);
    EXPECT_FALSE(lines.Process(&tiny));
    EXPECT_TRUE(lines.m_lines.empty());
}

TEST(RNFALines, NumberOfFalseAlarms) {
    RNFALines lines(120);
    lines.m_dNumTests = 307200.0 * 307200.0;
    for (int length : {12, 30, 57, 95}) {
        for (int aligned : {0, 3, length / 2, length - 1, length}) {
            const double want = lines.m_dNumTests * Tail(length, aligned, 0.125);
            EXPECT_NEAR(lines.NumberOfFalseAlarms(length, aligned) / want, 1.0, 1e-9) << length << "/" << aligned;
            EXPECT_NEAR(RNFALines::BinProbability(length, aligned, 0.3) / Tail(length, aligned, 0.3), 1.0, 1e-9);
        }
    }
    EXPECT_EQ(RNFALines::BinProbability(10, 11, 0.5), 0.0);
    EXPECT_EQ(RNFALines::BinProbability(10, 0, 0.0), 1.0);
}

TEST(RNFALines, SegmentAngles) {
    struct Case {
        int type;
        float slope;
        int angle;
    } cases[] = {{1, 0.0f, 180}, {1, -1.0f, 44}, {1, 1.0f, 136}, {1, -0.1f, 5},
                 {2, 0.0f, 90},  {2, 1.0f, 134}, {2, -1.0f, 44}, {2, 1e-7f, 90}};
    for (const Case& c : cases) {
        RNFALineEquation e;
        e.type = c.type;
        e.slope = c.slope;
        EXPECT_EQ(RNFALines::SegmentAngle(e), c.angle) << c.type << " " << c.slope;
    }
}

TEST(RNFALines, CuttingAndValidatingChains) {
    RNFALines lines(120);
    lines.m_nMinLineLen = 12;
    lines.m_nRows = lines.m_nCols = 200;
    lines.m_dNumTests = 40000.0 * 40000.0;
    // A straight chain of exactly m pixels gives nothing; m + 1 gives one segment; a bend
    // splits a chain into two.
    std::vector<MyPoint> chain;
    for (int x = 10; x < 22; ++x) chain.push_back(MyPoint{x, 50});
    lines.GetLineFromPixelChain(chain.data(), 12);
    EXPECT_TRUE(lines.m_lines.empty());
    chain.push_back(MyPoint{22, 50});
    lines.GetLineFromPixelChain(chain.data(), 13);
    ASSERT_EQ(lines.m_lines.size(), 1u);
    EXPECT_EQ(lines.m_lines[0].pixels.size(), 13u);
    EXPECT_EQ(lines.m_lines[0].equation.type, 1);
    lines.m_lines.clear();
    chain.clear();
    for (int x = 10; x < 60; ++x) chain.push_back(MyPoint{x, 100});
    for (int y = 101; y < 150; ++y) chain.push_back(MyPoint{59, y});
    lines.GetLineFromPixelChain(chain.data(), static_cast<int>(chain.size()));
    ASSERT_EQ(lines.m_lines.size(), 2u);
    EXPECT_EQ(lines.m_lines[0].equation.type, 1);
    EXPECT_EQ(lines.m_lines[1].equation.type, 2);
    EXPECT_NEAR(lines.m_lines[1].startX, 59, 0.5);

    // Level-line angles across every segment: nothing aligned, so only length can save one.
    lines.m_angle.Reshape(200, 200);
    for (int i = 0; i < 200 * 200; ++i) lines.m_angle.data[i] = 1.2;
    const auto straight = [](int count) {
        MyLine line;
        for (int x = 0; x < count; ++x) line.pixels.push_back(MyPoint{x, 10});
        line.startX = 0;
        line.endX = count - 1;
        line.startY = line.endY = 10;
        line.equation.type = 1;
        return line;
    };
    lines.m_lines = {straight(96), straight(95), straight(11)};
    EXPECT_TRUE(lines.CheckLineValidity());
    ASSERT_EQ(lines.m_lines.size(), 1u);
    EXPECT_EQ(lines.m_lines[0].pixels.size(), 96u);  // 8 x m: kept without a test
    // Aligned pixels (level-line angle along the segment) pass the test.
    for (int i = 0; i < 200 * 200; ++i) lines.m_angle.data[i] = 0.0;
    lines.m_lines = {straight(20)};
    EXPECT_TRUE(lines.CheckLineValidity());
}

}  // namespace

namespace {

// The orientation class of a pixel is the sixteenth of the turn, counted from -pi, that holds
// atan2(gx, -gy): every derivative pair a Sobel filter of an 8-bit image gives (magnitudes up to
// 1020), on the exact quarter and eighth directions too.
TEST(RNFAEdge, OrientationClassIsTheSixteenthOfTheLevelLineAngle) {
    const double pi = 3.14159265358979323846;
    const auto expected = [pi](int gx, int gy) {
        const double angle = std::atan2(static_cast<double>(gx), static_cast<double>(-gy));
        return static_cast<int>((angle + pi) / (pi / 8)) % 16;
    };
    for (int gx = -1020; gx <= 1020; ++gx) {
        for (int gy : {-1020, -1019, -431, -422, -241, -169, -70, -41, -29, -12, -5, -2, -1, 0, 1, 2, 5, 12, 29, 41, 70,
                       169, 241, 422, 431, 1019, 1020, gx, -gx, gx / 2, (gx * 5) / 12, (gx * 12) / 5}) {
            ASSERT_EQ(RNFAEdge::OrientationClass(gx, gy), expected(gx, gy)) << gx << ", " << gy;
        }
    }
}

TEST(RNFAEdge, ChainsRunThroughTheirStartToBothEnds) {
    // A vertical edge across the whole 20 x 20 map: the first walk (down first) stops on the
    // bottom ring, the second grows from the start pixel up to the top ring.
    RNFAEdge edge(120);
    edge.m_nRows = edge.m_nCols = 20;
    edge.m_nMinChainLen = 15;
    edge.m_orientBin.Reshape(20, 20);
    for (int i = 0; i < 400; ++i) edge.m_orientBin.data[i] = 4;
    CRawImage map = testsupport::MakeImage(20, 20, 8, [](int x, int, int) { return x == 10 ? 255 : 0; });
    EdgeChains chains;
    ASSERT_TRUE(edge.ExtractEdgeChain(&map, {MyPoint{10, 6}}, chains));
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains[0].size(), 20u);
    EXPECT_EQ(chains[0].front().y, 19);  // end of the first walk, then the start, then the rest
    EXPECT_EQ(chains[0][13].y, 6);
    EXPECT_EQ(chains[0].back().y, 0);
    // A step into an incompatible class (4 -> 9) must be followed by a compatible one: 9 -> 14
    // ends the walk.
    edge.m_orientBin.rowPtr[12][10] = 9;
    edge.m_orientBin.rowPtr[13][10] = 14;
    ASSERT_TRUE(edge.ExtractEdgeChain(&map, {MyPoint{10, 6}}, chains));
    EXPECT_TRUE(chains.empty());  // 13 pixels: rows 0..12, not more than 15
}

}  // namespace

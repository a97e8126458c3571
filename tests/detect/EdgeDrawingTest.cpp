// Edge Drawing: the steps (smoothing, gradient, walks, fit), chain and pairwise merging, and
// whole runs on synthetic rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "detect/EdgeDrawing.h"

namespace {

LINE_INFO L(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int angle = 0) {
    LINE_INFO l;
    l.ptStart.x = x1;
    l.ptStart.y = y1;
    l.ptEnd.x = x2;
    l.ptEnd.y = y2;
    l.nAngle = angle;
    return l;
}

tagPOINT P(int64_t x, int64_t y) {
    tagPOINT p;
    p.x = x;
    p.y = y;
    return p;
}

// A dark rectangle on light paper whose sides lie between pixel boundaries (anti-aliased, as a
// photographed edge is).
CRawImage Rectangle(int w, int h, double l, double t, double r, double b) {
    return testsupport::MakeImage(w, h, 8, [=](int x, int y, int) {
        auto cover = [](double from, double to, int p) { return std::max(0.0, std::min(to, p + 1.0) - std::max(from, double(p))); };
        const double ink = cover(l, r, x) * cover(t, b, y);
        return static_cast<int>(200 - 140 * ink + 0.5);
    });
}

bool Near(const std::vector<LINE_INFO>& lines, bool vertical, int position, int from, int to, int tol) {
    for (const LINE_INFO& l : lines) {
        const int64_t a1 = vertical ? l.ptStart.x : l.ptStart.y, a2 = vertical ? l.ptEnd.x : l.ptEnd.y;
        const int64_t b1 = vertical ? l.ptStart.y : l.ptStart.x, b2 = vertical ? l.ptEnd.y : l.ptEnd.x;
        if (std::llabs(a1 - position) <= tol && std::llabs(a2 - position) <= tol &&
            std::llabs(std::min(b1, b2) - from) <= 3 * tol && std::llabs(std::max(b1, b2) - to) <= 3 * tol) {
            return true;
        }
    }
    return false;
}

TEST(EdgeDrawing, RectangleAtHalfScaleGivesItsFourSides) {
    CRawImage image = Rectangle(400, 300, 100.3, 80.4, 299.6, 219.7);
    tagRECT whole{0, 0, 400, 300};
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "EdgeDrawingEX" : "EdgeDrawing");
        CEdgeDrawing ed;
        ASSERT_EQ(extended ? ed.EdgeDrawingEX(image, whole, 0.5f, 15, 20, true) : ed.EdgeDrawing(image, whole, 0.5f, 15, 20),
                  0);
        std::vector<LINE_INFO> hor, ver;
        ed.GetLine(hor, ver);
        EXPECT_EQ(hor.size(), 2u);
        EXPECT_EQ(ver.size(), 2u);
        // Work pixel k maps back to k / 0.5 and the chains run on the dark side of the ridge:
        // the sides come back up to 4 pixels inside the rectangle.
        EXPECT_TRUE(Near(hor, false, 80, 100, 300, 4));
        EXPECT_TRUE(Near(hor, false, 220, 100, 300, 4));
        EXPECT_TRUE(Near(ver, true, 100, 80, 220, 4));
        EXPECT_TRUE(Near(ver, true, 300, 80, 220, 4));
        for (const LINE_INFO& l : hor) EXPECT_LE(l.ptStart.x, l.ptEnd.x);
        for (const LINE_INFO& l : ver) EXPECT_LE(l.ptStart.y, l.ptEnd.y);
    }
    CEdgeDrawing ed;
    EXPECT_EQ(ed.EdgeDrawing(image, whole, 0.0f, 15, 20), 1);
    CRawImage empty;
    EXPECT_EQ(ed.EdgeDrawing(empty, whole, 0.5f, 15, 20), -1);
}

// A region reaching past the image's borders is cut at them: the lines stay where they are in
// the image and inside it.  A scale that is not a number does nothing.
TEST(EdgeDrawing, RegionReachingOutsideKeepsLinesInTheImage) {
    CRawImage image = Rectangle(400, 300, 100.3, 80.4, 299.6, 219.7);
    const tagRECT regions[] = {{-150, -120, 400, 300}, {-150, -120, 550, 420}, {0, 0, 560, 450}};
    for (const tagRECT& region : regions) {
        for (bool extended : {false, true}) {
            SCOPED_TRACE(testing::Message() << region.left << "," << region.top << "," << region.right << ","
                                            << region.bottom << (extended ? " EX" : ""));
            CEdgeDrawing ed;
            ASSERT_EQ(extended ? ed.EdgeDrawingEX(image, region, 0.5f, 15, 20, true)
                               : ed.EdgeDrawing(image, region, 0.5f, 15, 20),
                      0);
            std::vector<LINE_INFO> hor, ver;
            ed.GetLine(hor, ver);
            EXPECT_TRUE(Near(hor, false, 80, 100, 300, 4));
            EXPECT_TRUE(Near(ver, true, 300, 80, 220, 4));
            for (const std::vector<LINE_INFO>* list : {&hor, &ver}) {
                for (const LINE_INFO& l : *list) {
                    for (const tagPOINT& p : {l.ptStart, l.ptEnd}) {
                        EXPECT_GE(p.x, 0);
                        EXPECT_GE(p.y, 0);
                        EXPECT_LE(p.x, 400);
                        EXPECT_LE(p.y, 300);
                    }
                }
            }
        }
    }
    CEdgeDrawing ed;
    EXPECT_EQ(ed.EdgeDrawing(image, tagRECT{0, 0, 400, 300}, 0.5f, 15, 20), 0);
    for (float scale : {std::nanf(""), INFINITY, -INFINITY}) {
        EXPECT_EQ(ed.EdgeDrawing(image, tagRECT{0, 0, 400, 300}, scale, 15, 20), 1) << scale;
        EXPECT_EQ(ed.EdgeDrawingEX(image, tagRECT{0, 0, 400, 300}, scale, 15, 20, true), 1) << scale;
    }
}

TEST(EdgeDrawing, RunsAreDeterministic) {
    // Pieces of a broken edge merge through the sampled gap test: two fresh objects agree.
    CRawImage image = testsupport::MakeImage(600, 200, 8, [](int x, int y, int) {
        const bool gap = x > 280 && x < 300;
        return y >= 100 && !gap ? 50 : 210;
    });
    std::vector<LINE_INFO> first, second, ver;
    for (std::vector<LINE_INFO>* out : {&first, &second}) {
        CEdgeDrawing ed;
        ed.EdgeDrawingEX(image, tagRECT{0, 0, 600, 200}, 0.5f, 15, 20, true);
        ed.GetLine(*out, ver);
    }
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].ptStart.x, second[i].ptStart.x);
        EXPECT_EQ(first[i].ptEnd.y, second[i].ptEnd.y);
    }
}

TEST(EdgeDrawing, SmoothingAndGradient) {
    CEdgeDrawing ed;
    CRawImage flat = testsupport::MakeImage(9, 7, 8, [](int, int, int) { return 100; });
    std::vector<unsigned char> smoothed(9 * 7);
    ed.GaussianSmooth(flat.m_ppRows, 9, 7, smoothed.data());
    EXPECT_EQ(smoothed[3 * 9 + 4], 99);
    EXPECT_EQ(smoothed[0], 98);  // 300 / 7 truncated to 42, over 3 / 7

    // A step from 0 to 255: |gx| = 4 x 255 = 1020 is kept whole, not 1020 mod 256 = 252.
    ed.m_nWidth = 6;
    ed.m_nHeight = 5;
    std::vector<unsigned char> step(30), direction(30, 0);
    std::vector<uint16_t> gradient(30, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) step[y * 6 + x] = x >= 3 ? 255 : 0;
    ed.CalGradient(step.data(), gradient.data(), direction.data(), 15);
    EXPECT_EQ(gradient[2 * 6 + 2], 1020);
    EXPECT_EQ(direction[2 * 6 + 2], 2);
    EXPECT_EQ(gradient[2 * 6 + 0], 0);  // border
    std::fill(gradient.begin(), gradient.end(), 0);
    ed.CalGradientEX(step.data(), gradient.data(), direction.data(), 15, 3);
    EXPECT_EQ(gradient[2 * 6 + 2], 1020);
    EXPECT_EQ(gradient[1 * 6 + 2], 0);  // the wider margin

    std::vector<unsigned char> blurred(9 * 7);
    EXPECT_FALSE(ed.GaussianBlur(blurred.data(), flat.m_ppRows, 9, 7, 4, 1.0));
    EXPECT_TRUE(ed.GaussianBlur(blurred.data(), flat.m_ppRows, 9, 7, 3, 1.0));
    EXPECT_LT(blurred[0], 100);  // zero padding at the border
    EXPECT_GE(blurred[3 * 9 + 4], 99);
}

TEST(EdgeDrawing, LineFit) {
    CEdgeDrawing ed;
    ed.m_nWidth = 200;
    ed.m_nHeight = 200;
    std::vector<tagPOINT> vertical;
    for (int y = 10; y < 40; ++y) vertical.push_back(P(50 + (y % 2), y));
    LINE_INFO line;
    bool horizontal = true;
    ASSERT_TRUE(ed.LineFit(vertical, line, horizontal));
    EXPECT_FALSE(horizontal);
    EXPECT_EQ(line.ptStart.x, 50);
    EXPECT_EQ(line.ptEnd.x, 50);
    EXPECT_EQ(line.nAngle, 270);

    // A fifth of the points far off the fitted line is kept; a bent chain is rejected.
    std::vector<tagPOINT> row;
    for (int x = 0; x < 16; ++x) row.push_back(P(x, 20));
    for (tagPOINT p : {P(3, 30), P(3, 10), P(12, 30), P(12, 10)}) row.push_back(p);
    EXPECT_TRUE(ed.LineFit(row, line, horizontal));
    EXPECT_TRUE(horizontal);
    EXPECT_EQ(line.ptStart.y, 20);
    std::vector<tagPOINT> bent;
    for (int i = 0; i < 30; ++i) bent.push_back(P(i, 20));
    for (int i = 1; i < 30; ++i) bent.push_back(P(29, 20 + i));
    EXPECT_FALSE(ed.LineFit(bent, line, horizontal));
    EXPECT_FALSE(ed.LineFit({P(1, 1)}, line, horizontal));
}

TEST(EdgeDrawing, ShortChainsAreNeverKept) {
    // A 9-pixel edge makes no line whatever the minimum; a longer one does at minimum 10.
    for (int length : {9, 14}) {
        CEdgeDrawing ed;
        ed.m_nWidth = 30;
        ed.m_nHeight = 10;
        std::vector<uint16_t> gradient(300, 0);
        std::vector<unsigned char> direction(300, 0), visited(300, 255);
        for (int x = 5; x < 5 + length; ++x) {
            gradient[5 * 30 + x] = 100;
            direction[5 * 30 + x] = 1;
        }
        ed.MarkAndConnectAchor(gradient.data(), direction.data(), visited.data(), 8, 0);
        EXPECT_EQ(ed.m_vecHorLine.size(), length == 9 ? 0u : 1u);
    }
}

TEST(EdgeDrawing, ChainMerging) {
    CEdgeDrawing ed;
    struct Case {
        std::vector<LINE_INFO> lines;
        size_t kept;
    } cases[] = {
        {{L(0, 10, 50, 10)}, 0},                           // 50 long: dropped
        {{L(0, 10, 51, 10)}, 1},                           // 51: kept
        {{L(0, 10, 30, 10), L(59, 10, 90, 10)}, 1},        // gap 29 joins
        {{L(0, 10, 40, 10), L(70, 10, 100, 10)}, 0},       // gap 30 does not (both too short alone)
        {{L(0, 10, 40, 10), L(20, 10, 60, 10)}, 1},        // overlap 20 joins
        {{L(0, 10, 40, 10), L(19, 10, 60, 10)}, 0},        // overlap 21 does not
        {{L(0, 10, 30, 10), L(40, 12, 70, 12)}, 1},        // 2 across joins
        {{L(0, 10, 30, 10), L(40, 13, 70, 13)}, 0},        // 3 does not
    };
    for (Case& c : cases) {
        ed.qxmergeHorLineBase(c.lines);
        EXPECT_EQ(c.lines.size(), c.kept);
    }
    std::vector<LINE_INFO> ver = {L(10, 0, 10, 30, 270), L(11, 50, 11, 90, 90)};  // 90 and 270 agree
    ed.qxmergeVerLineBase(ver);
    ASSERT_EQ(ver.size(), 1u);
    EXPECT_EQ(ver[0].nAngle, 270);  // the seed's angle
}

TEST(EdgeDrawing, PairwiseMerging) {
    // Vertical pieces: the longer one absorbs the other along y.
    LINE_INFO kept = L(40, 100, 40, 200), above = L(40, 20, 40, 60), below = L(40, 250, 40, 290);
    LINE_INFO k1 = kept;
    ASSERT_TRUE(CEdgeDrawing::LineMerge(k1, above));
    EXPECT_EQ(k1.ptStart.y, 20);
    EXPECT_EQ(k1.ptEnd.y, 200);
    LINE_INFO k2 = kept;
    ASSERT_TRUE(CEdgeDrawing::LineMerge(k2, below));
    EXPECT_EQ(k2.ptStart.y, 100);
    EXPECT_EQ(k2.ptEnd.y, 290);

    // Three equal y snap the fourth before the fit.
    std::vector<tagPOINT> points = {P(0, 10), P(20, 10), P(40, 11), P(60, 10)};
    CEdgeDrawing::DataDenoise(points);
    EXPECT_EQ(points[2].y, 10);
    LineEquation eq;
    double residual = -1;
    CEdgeDrawing::LeastSquareLineFit(eq, residual, points, {});
    EXPECT_EQ(residual, 0.0);
    EXPECT_EQ(eq.nType, 0);

    // Two collinear horizontal pieces whose gap holds gradient merge; angles 4 degrees apart
    // never do; the merged line is appended after the others.
    CEdgeDrawing ed;
    const int w = 200, h = 50;
    std::vector<uint16_t> gradient(w * h, 0);
    for (int x = 0; x < w; ++x) gradient[20 * w + x] = 80;
    ed.m_vecHorLine = {L(0, 20, 60, 20), L(150, 40, 190, 30), L(90, 20, 140, 20)};
    ASSERT_EQ(ed.MergeHorOrVerLine(gradient.data(), w, h, true), 1);
    ASSERT_EQ(ed.m_vecHorLine.size(), 2u);
    EXPECT_EQ(ed.m_vecHorLine[0].ptStart.x, 150);
    EXPECT_EQ(ed.m_vecHorLine[1].ptStart.x, 0);
    EXPECT_EQ(ed.m_vecHorLine[1].ptEnd.x, 140);
    LINE_INFO result;
    EXPECT_FALSE(ed.MergeLine(result, L(0, 20, 60, 20), L(90, 20, 140, 24), gradient.data(), w, h));
    EXPECT_EQ(ed.MergeHorOrVerLine(nullptr, w, h, true), 0);
}

}  // namespace

// Skew estimation: angles of turned text pages by every method, the refusals, and the pieces of
// the word-line, horizontal-line and random-sample methods on hand-made inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "TestSupport.h"
#include "TurnedTextPage.h"
#include "imagelib/geometry/SkewEstimation.h"

using testsupport::InkPage;
using testsupport::MakeImage;
using testsupport::MakeInkPage;
using testsupport::TextPageLayout;
using testsupport::TurnedBinary;

namespace {

constexpr double kPi = 3.14159265358979323846;
double Radians(double degrees) { return degrees * kPi / 180; }

// A white 1-bit image with black filled rectangles.
CRawImage Blocks(int width, int height, const std::vector<tagRECT>& blocks) {
    return MakeImage(width, height, 1, [&](int x, int y, int) {
        for (const tagRECT& r : blocks) {
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return 1;
        }
        return 0;
    });
}

// count squares of 10 x 10 on a grid of `columns` columns, pitch 20.
CRawImage SquareGrid(int count, int columns) {
    std::vector<tagRECT> squares;
    for (int i = 0; i < count; ++i) {
        const int x = 20 + 20 * (i % columns), y = 20 + 20 * (i / columns);
        squares.push_back(tagRECT{x, y, x + 10, y + 10});
    }
    return Blocks(40 + 20 * columns, 40 + 20 * ((count + columns - 1) / columns), squares);
}

// A card of three short lines: 50 glyphs, inside the random-sample method's 15 .. 145.
TextPageLayout SmallCard() {
    TextPageLayout card;
    card.width = 800;
    card.height = 500;
    card.left = 150;
    card.top = 100;
    card.lines = 3;
    card.lineSpacing = 110;
    card.lineLength = 500;
    return card;
}

// A chain of `count` 20 x 20 rectangles from centre (x0, y0), stepping by (dx, dy).
KNNC Chain(int count, int x0, int y0, int dx, int dy) {
    KNNC chain;
    for (int i = 0; i < count; ++i) {
        const int cx = x0 + i * dx, cy = y0 + i * dy;
        chain.m_vecRect.push_back(tagRECT{cx - 10, cy - 10, cx + 10, cy + 10});
    }
    return chain;
}

}  // namespace

// Positive angles: lines rising to the right, the page turned counter-clockwise on screen.
TEST(SkewEstimation, TurnedPagesGiveTheirAngleBack) {
    const InkPage page = MakeInkPage(TextPageLayout{});
    const InkPage card = MakeInkPage(SmallCard());
    for (double degrees : {-5.0, -1.0, 0.5, 3.0}) {
        CRawImage turned = TurnedBinary(page, degrees);
        // Methods 0 and 1: with the default filters no component is line-like, so both take the
        // word lines; tolerance 0.002 radians (0.11 degrees).
        for (int method : {0, 1}) {
            CSkewEstimation estimator;
            estimator.SetSkewMethod(method);
            double angle = 99;
            ASSERT_EQ(estimator.CalculateSkew(turned, angle), 1) << degrees << " method " << method;
            EXPECT_NEAR(angle, Radians(degrees), 0.002) << degrees << " method " << method;
        }
        // Method 2 through the centres of a small card's glyphs; tolerance 0.004 radians.
        CRawImage turnedCard = TurnedBinary(card, degrees);
        CSkewEstimation estimator;
        estimator.SetSkewMethod(2);
        double angle = 99;
        ASSERT_EQ(estimator.CalculateSkew(turnedCard, angle), 1) << degrees;
        EXPECT_NEAR(angle, Radians(degrees), 0.004) << degrees << " method 2";
    }
}

TEST(SkewEstimation, HorizontalRulesByTheLineMethod) {
    // Three rules 800 long and 3 thick, turned by 2 degrees; filters opened to admit them.
    InkPage page;
    page.width = 1200;
    page.height = 600;
    page.ink.assign(static_cast<size_t>(page.width) * page.height, 0);
    for (int rule : {150, 300, 450}) {
        for (int y = rule; y < rule + 3; ++y) {
            for (int x = 200; x < 1000; ++x) page.ink[static_cast<size_t>(y) * page.width + x] = 1;
        }
    }
    for (double degrees : {2.0, -2.0}) {
        CRawImage turned = TurnedBinary(page, degrees);
        CSkewEstimation estimator;
        estimator.SetCCThresholdEx(6, 2, 5000, 99, 100000, -1);
        double angle = 99;
        ASSERT_EQ(estimator.CalculateSkewByHorLine(turned, angle), 0) << "no components held yet";
        ASSERT_EQ(estimator.CalculateSkew(turned, angle), 1);
        EXPECT_NEAR(angle, Radians(degrees), 0.002);
        // Two rules are not enough for the median of three.
        std::vector<tagRECT> two = {tagRECT{200, 140, 1000, 170}, tagRECT{200, 290, 1000, 320}};
        EXPECT_EQ(estimator.EstimateSkewByLine(turned, two, angle), 0);
    }
}

TEST(SkewEstimation, RefusalsLeaveTheAngle) {
    CRawImage blank = Blocks(200, 100, {});
    CRawImage grey = MakeImage(200, 100, 8, [](int, int, int) { return 255; });
    CRawImage fourGlyphs = Blocks(200, 100, {tagRECT{20, 40, 32, 56}, tagRECT{36, 40, 48, 56}, tagRECT{52, 40, 64, 56},
                                             tagRECT{68, 40, 80, 56}});
    for (CRawImage* image : {&blank, &grey, &fourGlyphs}) {
        for (int method : {0, 1, 2}) {
            CSkewEstimation estimator;
            estimator.SetSkewMethod(method);
            double angle = 0.25;
            EXPECT_EQ(estimator.CalculateSkew(*image, angle), 0) << method;
            EXPECT_EQ(angle, 0.25) << method;
        }
    }
}

TEST(SkewEstimation, RandomSampleComponentCounts) {
    struct Case { int count, columns, result; double angle; };
    // 15 squares in 5 rows of 3 columns: every fit through two squares of one column has 5
    // inliers and is vertical, hence angle 0.  Outside 15 .. 145 nothing is estimated.
    const Case cases[] = {{14, 3, 0, 0.25}, {15, 3, 1, 0.0}, {146, 20, 0, 0.25}};
    for (const Case& c : cases) {
        CRawImage image = SquareGrid(c.count, c.columns);
        CSkewEstimation estimator;
        estimator.SetSkewMethod(2);
        double angle = 0.25;
        EXPECT_EQ(estimator.CalculateSkew(image, angle), c.result) << c.count;
        EXPECT_EQ(angle, c.angle) << c.count;
    }
    // One row of squares: every two-point fit is degenerate (no x variance in y) and finds only
    // its own column: fewer than 5 inliers give 0 with the angle set to 0.
    CRawImage row = SquareGrid(20, 20);
    CSkewEstimation estimator;
    estimator.SetSkewMethod(2);
    double angle = 0.25;
    EXPECT_EQ(estimator.CalculateSkew(row, angle), 0);
    EXPECT_EQ(angle, 0.0);
}

TEST(SkewEstimation, RandomSampleFitEndsAndRepeats) {
    // No component or one component: no line through two points, and no endless draw.
    CRawImage one = Blocks(60, 60, {tagRECT{20, 20, 32, 34}});
    CRawImage none = Blocks(60, 60, {});
    for (CRawImage* image : {&one, &none}) {
        CSkewEstimation estimator;
        double angle = 0, slope = 7;
        int best = -1;
        estimator.CalculateSkew(*image, angle);
        EXPECT_EQ(estimator.RansacLineFit(*image, slope, best), 0);
        EXPECT_EQ(best, -1);
        EXPECT_EQ(slope, 7);
    }

    // The draws come from the estimator's own generator: whatever the process's rand() did in
    // between, the same seed gives the same estimate.
    CRawImage card = TurnedBinary(MakeInkPage(SmallCard()), 1.5);
    auto estimate = [&](int seed, unsigned processSeed) {
        CSkewEstimation estimator;
        estimator.SetSkewMethod(2);
        if (seed >= 0) estimator.SetRandomSeed(static_cast<unsigned>(seed));
        std::srand(processSeed);
        for (int i = 0; i < 7; ++i) std::rand();
        double angle = 99;
        estimator.CalculateSkew(card, angle);
        return angle;
    };
    EXPECT_EQ(estimate(3, 1), estimate(3, 12345));
    // A fresh estimator starts from seed 1.
    EXPECT_EQ(estimate(-1, 77), estimate(1, 78));
}

TEST(SkewEstimation, ChainEstimate) {
    CRawImage unused;
    CSkewEstimation estimator;
    double angle = 0.25;
    std::vector<KNNC> none;
    EXPECT_EQ(estimator.EstimateSkew(unused, none, angle), 0);
    std::vector<KNNC> shortChains = {Chain(4, 100, 100, 20, 0), Chain(3, 100, 200, 20, 0)};
    EXPECT_EQ(estimator.EstimateSkew(unused, shortChains, angle), 0);
    EXPECT_EQ(angle, 0.25);

    // Two chains: the longest one's end centres, rising 10 rows over 100 columns.
    std::vector<KNNC> two = {Chain(5, 100, 300, 10, 4), Chain(6, 100, 150, 20, -2)};
    ASSERT_EQ(estimator.EstimateSkew(unused, two, angle), 1);
    EXPECT_DOUBLE_EQ(angle, std::atan(10.0 / 100));

    // Three or more: the median of the three longest chains' slopes from their end bottoms.
    std::vector<KNNC> four = {Chain(7, 0, 100, 20, -1), Chain(9, 0, 200, 20, -4), Chain(3, 0, 300, 20, 9),
                              Chain(8, 0, 400, 20, -2)};
    ASSERT_EQ(estimator.EstimateSkew(unused, four, angle), 1);
    EXPECT_DOUBLE_EQ(angle, std::atan(14.0 / 140));

    std::vector<tagRECT> single = Chain(5, 0, 50, 20, -1).m_vecRect;
    ASSERT_EQ(estimator.EstimateSkewBySingleLine(single, angle), 1);
    EXPECT_DOUBLE_EQ(angle, std::atan(4.0 / 80));
    single.pop_back();
    EXPECT_EQ(estimator.EstimateSkewBySingleLine(single, angle), 0);
}

TEST(SkewEstimation, BandsAndLinks) {
    CSkewEstimation estimator;
    std::vector<tagRECT> bands;
    // A band starts above 0.5, goes on while at least 0.5; one reaching the last row is dropped.
    double profile[] = {0, 0.5, 1, 0.5, 0.4, 0, 2, 2, 0, 3, 3};
    estimator.CalWordLinePos(profile, 11, 50, bands);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].top, 2);
    EXPECT_EQ(bands[0].bottom, 4);
    EXPECT_EQ(bands[0].right, 49);
    EXPECT_EQ(bands[1].top, 6);
    EXPECT_EQ(bands[1].bottom, 8);

    // Link test: heights within a fifth, gap below 1.2 heights, middles within a fifth.
    struct Case { tagRECT next; bool links; };
    const tagRECT last = tagRECT{0, 0, 20, 30};  // height 30: m = 6, gap limit 36
    const Case cases[] = {
        {tagRECT{25, 0, 45, 30}, true},  {tagRECT{55, 0, 75, 30}, true},   {tagRECT{56, 0, 76, 30}, false},
        {tagRECT{25, 2, 45, 37}, true},  {tagRECT{25, 0, 45, 36}, false},  {tagRECT{25, 5, 45, 35}, true},
        {tagRECT{25, 12, 45, 42}, false}, {tagRECT{10, 0, 30, 30}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(estimator.IsValidNNC(last, c.next), c.links) << c.next.left << "," << c.next.top;
    }
}

TEST(SkewEstimation, ComponentFiltersAndUnion) {
    // 30 x 20, 60 x 20 (too wide), 20 x 60 (too high), 5 x 20 (too narrow).
    CRawImage image = Blocks(300, 120, {tagRECT{10, 10, 40, 30}, tagRECT{60, 10, 120, 30}, tagRECT{140, 10, 160, 70},
                                        tagRECT{180, 10, 185, 30}});
    CSkewEstimation estimator;
    std::vector<tagRECT> rects;
    estimator.CalConnectedComponents(image, rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].left, 10);
    // Ratio width x 100 / height: 150, 300, 33, 25.  At most 200 and at least 30 keep two.
    estimator.SetCCThresholdEx(1, 1, 1000, 1000, 200, 30);
    estimator.CalConnectedComponents(image, rects);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1].left, 140);

    // Union: a chain of overlaps merges into one, the oversized rectangle is dropped first.
    CSkewEstimation merger;
    std::vector<tagRECT> parts = {tagRECT{0, 0, 10, 10}, tagRECT{30, 0, 40, 10}, tagRECT{8, 5, 20, 15}, tagRECT{18, 0, 32, 5},
                                  tagRECT{0, 0, 100, 10}, tagRECT{60, 60, 70, 70}};
    ASSERT_EQ(merger.UnionCC(parts), 1);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].left, 0);
    EXPECT_EQ(parts[0].right, 40);
    EXPECT_EQ(parts[0].bottom, 15);
    EXPECT_EQ(parts[1].left, 60);
    std::vector<tagRECT> empty;
    EXPECT_EQ(merger.UnionCC(empty), 0);
}

TEST(SkewEstimation, LineFits) {
    CSkewEstimation estimator;
    std::vector<tagPOINT> points;
    for (int i = 0; i < 20; ++i) {
        tagPOINT p;
        p.x = i;
        p.y = 3 + i / 2;
        points.push_back(p);
    }
    double slope = 9;
    ASSERT_EQ(estimator.LeastSquare(points, slope), 1);
    EXPECT_NEAR(slope, 0.5, 0.01);
    points.pop_back();
    slope = 9;
    EXPECT_EQ(estimator.LeastSquare(points, slope), 0);
    EXPECT_EQ(slope, 9);

    std::vector<double> xs = {1, 2, 3, 4}, ys = {5, 7, 9, 100};
    double intercept = 0;
    estimator.polyFitNew(xs, ys, 3, slope, intercept);
    EXPECT_DOUBLE_EQ(slope, 2);
    EXPECT_DOUBLE_EQ(intercept, 3);
    EXPECT_EQ(CSkewEstimation::mid(3, 9, 5), 5);
    EXPECT_EQ(CSkewEstimation::mid(9, 3, 3), 3);

    // A line's direction from the middles of its columns' first black runs; too few columns: 0.
    CRawImage stair = MakeImage(60, 40, 1, [](int x, int y, int) { return y >= 10 + x / 10 && y < 13 + x / 10; });
    ASSERT_EQ(estimator.CalculateLineDirection(stair, tagRECT{0, 0, 60, 40}, slope), 1);
    EXPECT_NEAR(slope, 0.1, 0.01);
    EXPECT_EQ(estimator.CalculateLineDirection(stair, tagRECT{0, 0, 19, 40}, slope), 0);
}

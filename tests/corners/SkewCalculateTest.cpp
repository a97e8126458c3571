// Skew of the text of a 1-bit image, and the band and chain steps it shares with the code-line
// detector and the binarisation score.
#include <gtest/gtest.h>

#include <cmath>

#include "BoxImages.h"
#include "corners/SkewCalculate.h"
#include "corners/TextBands.h"

namespace {

using testsupport::Rect;

// count boxes of w x h, step apart, the line's first box at (x0, y0), each box rising by
// rise pixels per pixel to the right.
std::vector<tagRECT> BoxLine(int count, int x0, int y0, int w = 10, int h = 20, int step = 16, double rise = 0) {
    std::vector<tagRECT> boxes;
    for (int i = 0; i < count; ++i) {
        const int x = x0 + i * step;
        const int y = y0 - static_cast<int>(std::lround((x - x0) * rise));
        boxes.push_back(Rect(x, y, x + w, y + h));
    }
    return boxes;
}

CRawImage Page(const std::vector<std::vector<tagRECT>>& lines, int width = 500, int height = 400) {
    std::vector<tagRECT> boxes;
    for (const auto& line : lines) boxes.insert(boxes.end(), line.begin(), line.end());
    return testsupport::BinaryWithBoxes(width, height, boxes);
}

TEST(SkewCalculate, LevelLineGivesZeroByTheSingleChainRule) {
    CRawImage page = Page({BoxLine(20, 40, 100)});
    CSkewCalculate skew;
    double angle = 9;
    ASSERT_EQ(skew.CalculateSkew(page, angle), 1);
    EXPECT_DOUBLE_EQ(angle, 0.0);
    EXPECT_EQ(skew.Components().size(), 20u);
}

TEST(SkewCalculate, ThreeRisingLinesGiveTheirSlope) {
    CRawImage page = Page({BoxLine(20, 40, 100, 10, 20, 16, 0.1), BoxLine(20, 40, 220, 10, 20, 16, 0.1),
                           BoxLine(20, 40, 340, 10, 20, 16, 0.1)},
                          500, 420);
    CSkewCalculate skew;
    double angle = 0;
    ASSERT_EQ(skew.CalculateSkew(page, angle), 1);
    EXPECT_NEAR(angle, 0.0997, 0.003);
}

TEST(SkewCalculate, NoAngleLeavesTheAngleUnchanged) {
    CSkewCalculate skew;
    double angle = 7;
    CRawImage four = Page({BoxLine(4, 40, 100)});
    EXPECT_EQ(skew.CalculateSkew(four, angle), 0);  // the longest chain holds 4
    CRawImage grey;
    grey.Init(50, 50, 8, 300);
    EXPECT_EQ(skew.CalculateSkew(grey, angle), 0);
    EXPECT_EQ(angle, 7);
}

TEST(SkewCalculate, ComponentLimits) {
    CRawImage page = Page({{Rect(10, 10, 51, 30), Rect(100, 10, 110, 15), Rect(200, 10, 250, 80)}});
    CSkewCalculate skew;
    std::vector<tagRECT> kept;
    skew.CalConnectedComponents(page, kept);
    EXPECT_TRUE(kept.empty());  // 41 wide, 5 tall, 50 x 70
    skew.SetCCThreshold(60, 80);
    skew.CalConnectedComponents(page, kept);
    EXPECT_EQ(kept.size(), 2u);
}

TEST(SkewCalculate, NeighbourCentresMayDifferByExactlyAFifth) {
    CSkewCalculate skew;
    const tagRECT a = Rect(0, 100, 10, 120);  // height 20: m = 4
    EXPECT_TRUE(skew.IsValidNNC(a, Rect(16, 104, 26, 124)));
    EXPECT_FALSE(skew.IsValidNNC(a, Rect(16, 105, 26, 125)));
    EXPECT_FALSE(skew.IsValidNNC(a, Rect(34, 100, 44, 120)));  // gap 24 is not below 24
    EXPECT_FALSE(skew.IsValidNNC(a, Rect(16, 100, 26, 124)));  // heights differ by 4
}

TEST(SkewCalculate, LeastSquareNeedsTwentyPointsAndKeepsTheSlopeWhenDegenerate) {
    CSkewCalculate skew;
    std::vector<tagPOINT> points;
    for (int i = 0; i < 19; ++i) points.push_back(tagPOINT{i, 2 * i});
    double slope = 5;
    EXPECT_EQ(skew.LeastSquare(points, slope), 0);
    points.push_back(tagPOINT{19, 38});
    EXPECT_EQ(skew.LeastSquare(points, slope), 1);
    EXPECT_DOUBLE_EQ(slope, 2.0);
    for (auto& p : points) p.x = 7;
    slope = 5;
    EXPECT_EQ(skew.LeastSquare(points, slope), 1);
    EXPECT_EQ(slope, 5);
}

TEST(SkewCalculate, HorizontalLinesGiveTheMedianSlopeAndFailedFitsReadZero) {
    // Three long rules falling one row per 50 columns (rising as shown when the sign turns).
    std::vector<tagRECT> rules;
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 500; x += 50) rules.push_back(Rect(20 + x, 50 + r * 100 + x / 50, 70 + x, 53 + r * 100 + x / 50));
    CRawImage page = Page({rules}, 600, 400);
    CSkewCalculate skew;
    skew.SetCCThreshold(1000, 99);
    double angle = 0;
    skew.CalculateSkew(page, angle);
    ASSERT_EQ(skew.CalculateSkewByHorLine(page, angle), 1);
    EXPECT_NEAR(angle, -std::atan(0.02), 0.005);

    // Lines over white: no fit at all, the shared slope stays at its initial 0.
    CRawImage blank = Page({}, 600, 400);
    std::vector<tagRECT> lines = {Rect(0, 0, 500, 20), Rect(0, 50, 450, 70), Rect(0, 100, 420, 120)};
    angle = 3;
    EXPECT_EQ(skew.EstimateSkewByLine(blank, lines, angle), 1);
    EXPECT_EQ(angle, 0.0);
}

TEST(TextBands, BandsEndBelowHalfAndABandReachingTheLastRowIsDropped) {
    double profile[] = {0, 0.6, 0.5, 0.4, 0, 1, 1};
    std::vector<tagRECT> bands;
    corners::ProfileBands(profile, 7, 30, bands);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].top, 1);
    EXPECT_EQ(bands[0].bottom, 3);
    EXPECT_EQ(bands[0].right, 29);
}

}  // namespace

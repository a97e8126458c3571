// The text-region corner road: enlarging the text region, the line choice per side, the small
// members, and corners of photographed identity-card fronts on a fresh object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "TextRoadDoubles.h"

namespace {

using textroad::Line;
using textroad::Rect;
using Lines = CConfirmRURuzuCorners::Lines;

TEST(TextRegionRoad, RegionHelpers) {
    CConfirmRURuzuCorners engine;
    tagRECT text = Rect(200, 100, 500, 300);
    engine.adjustTextRegion(text, Rect(50, 40, 900, 600));
    EXPECT_EQ(text.left, 200);
    EXPECT_EQ(text.right, 800);
    EXPECT_EQ(text.top, 80);
    EXPECT_EQ(text.bottom, 420);
    text = Rect(600, 100, 850, 300);  // nearer the right: the left edge moves
    engine.adjustTextRegion(text, Rect(50, 40, 900, 600));
    EXPECT_EQ(text.left, 420);
    EXPECT_EQ(text.right, 850);

    const tagRECT grown = engine.expandROIRegion(Rect(0, 0, 50, 50), 100, 100, 80, 80);
    EXPECT_EQ(grown.right, 150);
    EXPECT_EQ(grown.bottom, 130);
    EXPECT_EQ(engine.expandROIRegion(Rect(5, 5, 5, 9), 1, 1, 1, 1).right, 0);

    EXPECT_FALSE(engine.setXY_offScale(0));
    EXPECT_EQ(engine.m_nXYOffScale, 8);
    EXPECT_TRUE(engine.setXY_offScale(5));
    EXPECT_EQ(engine.m_nXYOffScale, 5);

    // tranCoordinate: x by the left inside the width, y by the top inside the height.
    engine.m_nImgWidth = 1000;
    engine.m_nImgHeight = 800;
    tagPOINT p{10, 20};
    EXPECT_TRUE(engine.tranCoordinate(p, Rect(100, 50, 400, 300)));
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 70);
    p = tagPOINT{950, 790};
    EXPECT_TRUE(engine.tranCoordinate(p, Rect(100, 50, 400, 300)));
    EXPECT_EQ(p.x, 999);
    EXPECT_EQ(p.y, 799);
    EXPECT_FALSE(engine.tranCoordinate(p, Rect(100, 50, 100, 300)));
}

TEST(TextRegionRoad, SideLineChoice) {
    CConfirmRURuzuCorners engine;
    const tagRECT T = Rect(100, 100, 600, 400);
    int index = -7;
    // 101 degrees is a candidate with tolerance 12 (78 < 101 < 102), 102 is not.
    EXPECT_TRUE(engine.selectLeftOrRightLine(index, {Line(90, 100, 95, 400, 101, 300)}, T, 0, 12, 0));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(engine.selectLeftOrRightLine(index, {Line(90, 100, 95, 400, 102, 300)}, T, 0, 12, 0));
    EXPECT_EQ(index, -1);
    // Once the choice is longer than half the height, a straighter line over 2/5 of it wins.
    Lines sides{Line(90, 50, 100, 450, 95, 400), Line(80, 100, 80, 240, 90, 140), Line(70, 100, 70, 230, 90, 130)};
    EXPECT_TRUE(engine.selectLeftOrRightLine(index, sides, T, 0, 12, 0));
    EXPECT_EQ(index, 1);

    // With a wide tolerance a line in the first window at or below the tolerance has no deviation
    // of its own: the first such line counts as the least straight.
    Lines wide{Line(90, 50, 100, 350, 50, 300), Line(80, 100, 80, 300, 90, 200)};
    EXPECT_TRUE(engine.selectLeftOrRightLine(index, wide, T, 0, 60, 0));
    EXPECT_EQ(index, 1);

    // A 170-degree top line whose crossing with the left line lies 21 below T.top is skipped
    // (upright), at 20 below it is kept; a 3-degree line gets deviation 3.
    const LIINE_INFO left = Line(100, 0, 100, 700, 90, 700), right = Line(600, 0, 600, 700, 90, 700);
    auto through = [](int64_t yAtLeft, int angle, int length) {
        // Falls 0.1763 per pixel to the right (170 degrees runs right and down when read left to right).
        return Line(100, yAtLeft, 600, yAtLeft + 88, angle, length);
    };
    EXPECT_FALSE(engine.selectTopOrBottomLine(index, {through(121, 170, 500)}, left, right, T, 0, 12));
    EXPECT_TRUE(engine.selectTopOrBottomLine(index, {through(120 - 88, 170, 500)}, left, right, T, 0, 12));
    EXPECT_TRUE(engine.selectTopOrBottomLine(index, {through(121, 170, 500)}, left, right, T, 1, 12));
    // Upside down the test is against the bottom.
    EXPECT_FALSE(engine.selectTopOrBottomLine(index, {through(300, 170, 500)}, left, right, T, 2, 12));
    EXPECT_TRUE(engine.selectTopOrBottomLine(index, {Line(100, 390, 600, 363, 3, 500)}, left, right, T, 0, 12));
    // Deviation 3 (3 degrees) beats deviation 8 (172) once the choice is long.
    Lines tops{Line(100, 90, 600, 90, 172, 500), Line(100, 80, 600, 80, 3, 300), Line(100, 70, 600, 70, 0, 100)};
    EXPECT_TRUE(engine.selectTopOrBottomLine(index, tops, left, right, T, 1, 12));
    EXPECT_EQ(index, 1);

    // selectLine's answers.
    Lines chosen;
    const Lines l{left}, r{right}, t{Line(100, 100, 600, 100, 0, 500)}, b{Line(100, 400, 600, 400, 0, 500)};
    const Lines steep{Line(100, 100, 600, 100, 45, 500)};
    EXPECT_EQ(engine.selectLine(chosen, Rect(600, 100, 100, 400), l, t, r, b, 12, 0), -120);
    EXPECT_EQ(engine.selectLine(chosen, T, l, t, r, {}, 12, 0), -120);
    EXPECT_EQ(engine.selectLine(chosen, T, l, t, r, b, -1, 0), -120);
    EXPECT_EQ(engine.selectLine(chosen, T, steep, t, r, b, 12, 0), -111);
    EXPECT_EQ(engine.selectLine(chosen, T, l, t, steep, b, 12, 0), -112);
    EXPECT_EQ(engine.selectLine(chosen, T, l, steep, r, b, 12, 0), -113);
    EXPECT_EQ(engine.selectLine(chosen, T, l, t, r, steep, 12, 0), -114);
    ASSERT_EQ(engine.selectLine(chosen, T, l, t, r, b, 12, 0), 0);
    ASSERT_EQ(chosen.size(), 4u);
    EXPECT_EQ(chosen[1].ptStart.x, 600);
    EXPECT_EQ(chosen[3].ptStart.y, 400);
}

TEST(TextRegionRoad, Answers) {
    textroad::RoadScope scope;
    CRawImage blank = cornertest::Grey(600, 400, 220);
    CConfirmRURuzuCorners engine;
    EXPECT_EQ(engine.FindCornersEX(blank, Rect(100, 100, 100, 300), 0, false), -120);
    scope.orientation.direct = 3;
    EXPECT_EQ(engine.FindCornersEX(blank, Rect(100, 100, 500, 300), 0, false), -102);
    scope.orientation.direct = 0;
    EXPECT_EQ(engine.FindCornersEX(blank, Rect(100, 100, 500, 300), 0, false), -103);
}

TEST(TextRegionRoad, SearchRectanglesTheCallerPreparedStay) {
    textroad::RoadScope scope;
    double c[4][2];
    textroad::TiltedCorners(500, 400, 600, 0, false, 2.0, c);
    CRawImage photo = testsupport::WarpCardPhoto(textroad::FrontFace(), 1000, 800, 8, c, 70);
    // Rectangles prepared around a small box: the corners fall outside the outer rectangle.
    CConfirmRURuzuCorners engine;
    engine.VsGetMaxMinRegions(photo, Rect(400, 300, 600, 500));
    const int status = engine.FindCornersEX(photo, textroad::Around(c), 0, false);
    EXPECT_LE(status, -116);
    EXPECT_GE(status, -119);
    EXPECT_EQ(engine.m_rcOuter.left, 275);
}

TEST(TextRegionRoad, PhotographedFrontsOnAFreshObject) {
    textroad::RoadScope scope;
    textroad::ExpectPhotographedFronts(
        "text-region road", {{0, false}, {8, false}, {15, false}, {-15, false}, {15, true}, {-15, true}}, 3,
        [](CConfirmRURuzuCorners& engine, CRawImage& photo, const double (&c)[4][2]) {
            return engine.FindCornersEX(photo, textroad::Around(c), 0, false);
        });
}

}  // namespace

// The region-ratio corner roads: ratio records, widening toward the text, side scoring and
// filtering, the corner step, and corners of photographed identity-card fronts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "TextRoadDoubles.h"

namespace {

using textroad::Line;
using textroad::Rect;
using Lines = CConfirmRURuzuCorners::Lines;

// Checks the steps that find a card's four corners from three rectangles given as fractions of the
// image: the card, an inner one and an outer one. Fractions become pixel rectangles, regions widen
// toward the text, candidate lines are scored and filtered for each side, and four chosen lines
// are intersected into corners. The steps share the engine's rectangle and image-size members, so
// tests that call a single step fill in those members first. The last test runs the whole road on
// photographed fronts.
TEST(RegionRatioRoad, RatioRecordsInPixels) {
    CConfirmRURuzuCorners engine;
    tagRECT r = Rect(7, 7, 7, 7);
    ROI_Select_Region_ratio ratio{0.1, 0.2, 1.5, 0.9};
    ASSERT_TRUE(engine.GetSelectRect(r, 1000, 800, &ratio));
    EXPECT_EQ(r.left, 100);
    // 1.5 x 1000 would be 1500; the right edge is held at the last column, width - 1.
    EXPECT_EQ(r.top, 160);
    EXPECT_EQ(r.right, 999);
    EXPECT_EQ(r.bottom, 720);
    ROI_Select_Region_ratio negative{-0.2, -0.1, 0.5, 0.5};
    ASSERT_TRUE(engine.GetSelectRect(r, 1000, 800, &negative));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_FALSE(engine.GetSelectRect(r, 0, 800, &ratio));
    EXPECT_FALSE(engine.GetSelectRect(r, 1000, 800, nullptr));
    // Both failed calls leave the rectangle as the previous success set it: 0.5 x 1000.
    EXPECT_EQ(r.right, 500);
}

TEST(RegionRatioRoad, EarlyAnswers) {
    textroad::RoadScope scope;
    ROI_Select_Region_ratio card{0.2, 0.2, 0.8, 0.8}, inner{0.3, 0.3, 0.7, 0.7}, outer{0.1, 0.1, 0.9, 0.9};
    CRawImage empty, blank = cornertest::Grey(400, 300, 220);
    CConfirmRURuzuCorners engine;
    // These three answers come before the orientation matters: an empty image, a null inner
    // record, and a card region only 0.005 x 400 = 2 pixels wide.
    EXPECT_EQ(engine.FindCornersEX(empty, 3, false, &card, &inner, &outer, false), -101);
    EXPECT_EQ(engine.FindCornersEX(blank, 3, false, &card, nullptr, &outer, false), -123);
    ROI_Select_Region_ratio sliver{0.5, 0.5, 0.505, 0.9};
    EXPECT_EQ(engine.FindCornersEX(blank, 3, false, &sliver, &inner, &outer, false), -120);
    // Upside down refused without the flag; quarter turns always; the business-card road goes on.
    scope.orientation.direct = 2;
    EXPECT_EQ(engine.FindCornersEX(blank, 3, false, &card, &inner, &outer, false), -102);
    EXPECT_EQ(engine.m_nDirect, 2);
    // 0.3 x 400: the pixel rectangles are already stored when the orientation is refused.
    EXPECT_EQ(engine.m_rcInner.left, 120);
    // With the flag set, the upside-down page passes the orientation check, and the blank image
    // then ends in -104 instead of -102.
    EXPECT_EQ(engine.FindCornersEX(blank, 3, false, &card, &inner, &outer, true), -104);
    scope.orientation.direct = 1;
    EXPECT_EQ(engine.FindCornersEX(blank, 3, false, &card, &inner, &outer, true), -102);
    // The orientation is still a quarter turn here, so -104 rather than -102 shows that this entry
    // point does not stop on it.
    EXPECT_EQ(engine.FindCornersBC(blank, 3, false, &card, &inner, &outer, false), -104);
}

TEST(RegionRatioRoad, WideningTowardTheText) {
    CConfirmRURuzuCorners engine;
    const tagRECT text = Rect(60, 100, 500, 300);  // 40 left of the region
    // Each pair is a kind and the expected shift for a gap of 40: kind 2 moves a quarter of the
    // gap (10), kinds 3 and 6 a third (13, truncated), kinds 4 and 9 the whole gap.
    for (auto kindShift : {std::pair<int, int>{2, 10}, {3, 13}, {4, 40}, {6, 13}, {9, 40}}) {
        // The region is edited in place, so each kind needs a fresh one.
        tagRECT region = Rect(100, 100, 500, 300);
        engine.adjustRegionEdge(region, text, {}, kindShift.first);
        EXPECT_EQ(region.left, 100 - kindShift.second) << kindShift.first;
        EXPECT_EQ(region.right, 500);
    }
    tagRECT region = Rect(100, 100, 500, 300);
    engine.adjustRegionEdge(region, Rect(120, 80, 540, 330), {}, 2);
    // Each edge moves by a quarter of its own gap: 20 / 4 = 5 up, 40 / 4 = 10 right, 30 / 4 = 7
    // down after truncation.
    EXPECT_EQ(region.top, 95);
    EXPECT_EQ(region.right, 510);
    EXPECT_EQ(region.bottom, 307);
}

TEST(RegionRatioRoad, ScoringAndFiltering) {
    CConfirmRURuzuCorners engine;
    // Deviation table.
    const int angles[] = {0, 80, 95, 178, 185, 265, 280, 355};
    // Angles count modulo 180, and the deviation is the shorter way round: 265 acts as 85, which
    // is 5 from vertical, and 355 is 5 from horizontal. Mode 1 measures against vertical, mode 4
    // against horizontal.
    const int vertical[] = {90, 10, 5, 88, 85, 5, 10, 85}, horizontal[] = {0, 80, 85, 2, 5, 85, 80, 5};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(engine.calLineInterAngle(Line(0, 0, 1, 1, angles[i], 1), 1), vertical[i]) << angles[i];
        EXPECT_EQ(engine.calLineInterAngle(Line(0, 0, 1, 1, angles[i], 1), 4), horizontal[i]) << angles[i];
    }
    // A line beyond the tolerance keeps the score it came with and stays in the list.
    engine.m_rcCard = Rect(80, 80, 520, 420);
    // The height, 380 - 120 = 260, is the divisor in the straight line's score, which comes to
    // 10625.
    const tagRECT inner = Rect(120, 120, 480, 380);
    LIINE_INFO steep = Line(100, 100, 110, 400, 77, 300), straight = Line(100, 100, 100, 400, 90, 300);
    CConfirmRURuzuCorners::LineScore(steep) = 999999;
    Lines out;
    // The tolerance is 12 degrees and the steep line is 90 - 77 = 13 off. It is passed second but
    // comes out first, ahead of the lower-scored straight line.
    ASSERT_TRUE(engine.selectFourEdgeLine(out, {straight, steep}, inner, 0, 12, 1));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(out[0]), 999999);
    // Selection leaves the measured deviation in nExtra2, where the side filter later reads it.
    EXPECT_EQ(out[0].nExtra2, 13);
    // The straight line on the reference: 10 x 100 + 3300 + 55 x trunc(300 x 100 / 260).
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(out[1]), 1000 + 3300 + 55 * 115);
    EXPECT_FALSE(engine.selectFourEdgeLine(out, {}, inner, 0, 12, 1));
    // A rectangle whose right edge lies left of its left edge is refused even with a usable line.
    EXPECT_FALSE(engine.selectFourEdgeLine(out, {straight}, Rect(10, 10, 5, 20), 0, 12, 1));

    // The side filter: x 1.18 for deviation 2, x 0.9 for 3; too short or too steep dropped.
    engine.m_rcOuter = Rect(0, 0, 600, 500);
    LIINE_INFO a = straight, b = straight, c = straight, d = straight;
    CConfirmRURuzuCorners::LineScore(a) = CConfirmRURuzuCorners::LineScore(b) = 1000;
    a.nExtra2 = 2;
    b.nExtra2 = 3;
    c.nExtra2 = 11;
    d.nLength = 60;
    // All four lines still have angle 90, so the filter goes by the stored nExtra2 and does not
    // measure the angle again. Lines that have not been through selection need that field set by
    // hand.
    engine.filterSingleEdgeLine(out, {a, b, c, d}, inner, 0, 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(out[0]), 1180);
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(out[1]), 900);

    // The four-side filter rejects a best top of 100 with a best bottom of 450.
    engine.m_rcInner = Rect(100, 100, 390, 400);
    Lines left{Line(100, 100, 100, 400, 90, 300)}, right{Line(390, 100, 390, 400, 90, 300)};
    Lines top{Line(100, 100, 200, 100, 0, 100)}, bottom{Line(50, 400, 500, 400, 0, 450)};
    EXPECT_FALSE(engine.filterFourEdgeLine(left, right, top, bottom));
    EXPECT_EQ(top[0].nLength, 100);
    // 113 is the smallest length that passes, since 4 x 112 = 448 is still below 450.
    top[0].nLength = 113;  // 450 <= 4 x 113
    EXPECT_TRUE(engine.filterFourEdgeLine(left, right, top, bottom));

    // With a first length of 10, a second of 50 passes and 51 fails. A third line, even one of
    // length 999, does not change the answer.
    EXPECT_TRUE(engine.judgeSelectLine({Line(0, 0, 1, 1, 0, 10), Line(0, 0, 1, 1, 0, 50), Line(0, 0, 1, 1, 0, 30),
                                        Line(0, 0, 1, 1, 0, 60)}));
    EXPECT_FALSE(engine.judgeSelectLine({Line(0, 0, 1, 1, 0, 10), Line(0, 0, 1, 1, 0, 51)}));
    EXPECT_TRUE(engine.judgeSelectLine({Line(0, 0, 1, 1, 0, 10), Line(0, 0, 1, 1, 0, 50), Line(0, 0, 1, 1, 0, 999)}));
    EXPECT_FALSE(engine.judgeSelectLine({}));
}

TEST(RegionRatioRoad, CornerStepAgainstTheOuterRectangle) {
    CConfirmRURuzuCorners engine;
    engine.m_nImgWidth = 1000;
    engine.m_nImgHeight = 800;
    engine.m_rcOuter = Rect(50, 50, 700, 600);
    const LIINE_INFO left = Line(100, 100, 100, 500, 90, 400), top = Line(100, 100, 700, 100, 0, 600);
    const LIINE_INFO bottom = Line(100, 500, 700, 500, 0, 600);
    std::vector<tagPOINT> corners{{1, 1}};
    // The right side at x = 701 lies one pixel beyond the outer rectangle's 700. The failure also
    // empties the list, so the old point (1, 1) cannot pass for a result.
    EXPECT_EQ(engine.confirmCardCorner(corners, left, Line(701, 100, 701, 500, 90, 400), top, bottom, 0, false), -117);
    EXPECT_TRUE(corners.empty());
    // The outer edge itself still counts as inside.
    EXPECT_EQ(engine.confirmCardCorner(corners, left, Line(700, 100, 700, 500, 90, 400), top, bottom, 0, false), 0);
    ASSERT_EQ(corners.size(), 4u);
    // Index 3 is the right-bottom corner and index 0 the left-top one.
    EXPECT_EQ(corners[3].x, 700);
    EXPECT_EQ(corners[3].y, 500);
    // The shift moves x by the outer rectangle's left and y by its top, inside the image.
    engine.m_rcOuter = Rect(10, 20, 990, 790);
    ASSERT_EQ(engine.confirmCardCorner(corners, left, Line(700, 100, 700, 500, 90, 400), top, bottom, 0, true), 0);
    EXPECT_EQ(corners[0].x, 110);
    EXPECT_EQ(corners[0].y, 120);
    engine.m_rcOuter = Rect(300, 300, 999, 799);
    ASSERT_EQ(engine.confirmCardCorner(corners, left, Line(700, 100, 700, 500, 90, 400), top, bottom, 0, true), 0);
    // 700 + 300 = 1000 and 500 + 300 = 800 both fall one past the 1000 x 800 image, so they are
    // held at 999 and 799.
    EXPECT_EQ(corners[3].x, 999);
    EXPECT_EQ(corners[3].y, 799);
}

TEST(RegionRatioRoad, PhotographedFronts) {
    textroad::RoadScope scope;
    // Card, inner and outer records: the card's box, and the box shrunk and grown by an eighth.
    textroad::ExpectPhotographedFronts(
        "region-ratio road", {{0, false}, {10, false}, {-15, false}, {15, true}}, 3,
        [](CConfirmRURuzuCorners& engine, CRawImage& photo, const double (&c)[4][2]) {
            const tagRECT box = textroad::Around(c);
            const double l = box.left, t = box.top, r = box.right, b = box.bottom, w = r - l, h = b - t;
            // The divisors must match the photo's width and height, because the records are
            // fractions of the image. A box from 200 to 600 across gives 0.2 to 0.6 for the card,
            // 0.25 to 0.55 for the inner record and 0.15 to 0.65 for the outer.
            ROI_Select_Region_ratio card{l / 1000, t / 800, r / 1000, b / 800};
            ROI_Select_Region_ratio inner{(l + w / 8) / 1000, (t + h / 8) / 800, (r - w / 8) / 1000, (b - h / 8) / 800};
            ROI_Select_Region_ratio outer{(l - w / 8) / 1000, (t - h / 8) / 800, (r + w / 8) / 1000, (b + h / 8) / 800};
            return engine.FindCornersEX(photo, 3, false, &card, &inner, &outer, false);
        });
}

}  // namespace

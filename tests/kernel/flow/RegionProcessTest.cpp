// Region locating from anchors, the boundary search, and the region step's answers.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "kernel/flow/RegionProcess.h"

namespace {

using namespace libRURuzuKernal;

// Side codes as the tests below use them: 1 sets the left side, 2 the right, 3 the top and 4 the
// bottom. The side's coordinate is the anchor's position plus the distance, so Rule(0, 2, 150) on
// an anchor at 0 puts the right side at 150.
CAnchorLocateInfo Rule(int anchor, int side, int distance) {
    CAnchorLocateInfo rule;
    rule.nAnchorIndex = anchor;
    rule.anchorType = side;
    rule.nDisToAnchor = distance;
    return rule;
}

// The indices run from 0 to n - 1, which is what the rules refer to by nAnchorIndex. bEnable and
// anchorPos keep their constructed values, so these anchors count as unpositioned until a test or
// LocateRegion sets them.
std::vector<CAnchor> Anchors(int n, int type) {
    std::vector<CAnchor> anchors(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        anchors[i].nIndex = i;
        anchors[i].anchorType = type;
    }
    return anchors;
}

struct RegionFixture : ::testing::Test {
    CRawImage card;
    CLocateRegionProcess locate;
    CLocateRegion rules;
    RegionFixture() {
        card.Init(200, 100, 8, 300);
        // The image is handed over before any test paints it. Tests that write to card.m_ppRows
        // later depend on the locator reading those same pixels, so card has to outlive locate and
        // must not be initialised again.
        locate.SetFullImage(card);
        // One rule for each side, all from anchor 0. With that anchor unpositioned and of type 0
        // they give the rectangle 10, 5, 150, 90, which several tests below start from.
        rules.vecAnchorLocateInfo = {Rule(0, 1, 10), Rule(0, 2, 150), Rule(0, 3, 5), Rule(0, 4, 90)};
    }
};

TEST_F(RegionFixture, DefaultsFromUnpositionedTypeZeroAnchorsAndClamping) {
    std::vector<CAnchor> anchors = Anchors(1, 0);
    tagRECT rect;
    ASSERT_EQ(locate.LocateRegion(rules, rect, anchors), 0);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.right, 150);
    rules.vecAnchorLocateInfo[1].nDisToAnchor = 500;  // clamped to the last column
    ASSERT_EQ(locate.LocateRegion(rules, rect, anchors), 0);
    EXPECT_EQ(rect.right, 199);
}

TEST_F(RegionFixture, DisabledAnchorsOfOtherTypesGiveNoSideAndBadIndicesAreSkipped) {
    // Neither enabled nor of type 0, so anchor 0 offers no position and no default, and all four
    // rules come to nothing.
    std::vector<CAnchor> anchors = Anchors(1, 3);
    // Starts with non-zero sides so that the zeros expected below show that a failed call clears
    // the rectangle.
    tagRECT rect{1, 2, 3, 4};
    EXPECT_EQ(locate.LocateRegion(rules, rect, anchors), 1);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 0);
    anchors = Anchors(1, 0);
    // The only anchor has index 0, so 9 and -1 match nothing. The left and right sides still have
    // their rules from the fixture, and the call succeeds.
    rules.vecAnchorLocateInfo.push_back(Rule(9, 1, 0));
    rules.vecAnchorLocateInfo.push_back(Rule(-1, 2, 0));
    EXPECT_EQ(locate.LocateRegion(rules, rect, anchors), 0);
}

TEST_F(RegionFixture, AMatchedRatioKeepsTheMinimumRectangleCovered) {
    std::vector<CAnchor> anchors = Anchors(2, 0);
    anchors[1].bEnable = true;
    anchors[1].anchorPos = 60;  // puts the left side right of the minimum rectangle's left
    rules.vecAnchorLocateInfo = {Rule(1, 1, 0), Rule(0, 2, 150), Rule(0, 3, 5), Rule(0, 4, 90)};
    rules.rcMinRegion = {40, 20, 120, 80};
    // With the ratio matched, the left side at 60 + 0 = 60 would cut into the minimum rectangle,
    // which begins at 40. The side is then taken from the defaults of unpositioned anchors, and
    // the call fails if there are none for it.
    locate.m_bRatioMatched = true;
    tagRECT rect;
    EXPECT_EQ(locate.LocateRegion(rules, rect, anchors), 1);  // no default for the left side
    rules.vecAnchorLocateInfo.push_back(Rule(0, 1, 70));      // a default left, widened to 40
    ASSERT_EQ(locate.LocateRegion(rules, rect, anchors), 0);
    EXPECT_EQ(rect.left, 40);
    locate.m_bRatioMatched = false;  // without the match the anchor's side stands
    ASSERT_EQ(locate.LocateRegion(rules, rect, anchors), 0);
    EXPECT_EQ(rect.left, 60);
}

// LocateRegion also writes to the anchors it is given. The bottom side lies at 90 from the
// fixture's rules, and the anchor rule adds 3, so anchor 1 is enabled at 93. Its type 4 keeps it
// from serving as a default before that.
TEST_F(RegionFixture, LocatedSidesPositionTheRegionsAnchors) {
    std::vector<CAnchor> anchors = Anchors(2, 0);
    anchors[1].anchorType = 4;
    CLocateAnchor rule;
    rule.nAnchorIndex = 1;
    rule.anchorType = 4;
    rule.nDisToAnchor = 3;
    rules.vecCLocateAnchor = {rule};
    tagRECT rect;
    ASSERT_EQ(locate.LocateRegion(rules, rect, anchors), 0);
    EXPECT_TRUE(anchors[1].bEnable);
    EXPECT_EQ(anchors[1].anchorPos, 93);
}

TEST_F(RegionFixture, BoundarySearchFindsTheCardEdges) {
    // A textured card (40..160 × 20..80) on white.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            card.m_ppRows[y][x] = (x >= 40 && x < 160 && y >= 20 && y < 80)
                                      ? static_cast<unsigned char>(60 + (x * 7 + y * 13) % 120)
                                      : 255;
    // Assigned only after the card is painted, since ConfirmBoundary is to search this image here.
    rules.imgRegion = card;
    rules.rcMinRegion = {60, 35, 140, 65};
    tagRECT rect{10, 5, 190, 95};
    // With all four flags set the sides are held as they are, so this copy keeps its left side at
    // 10 while rect is moved by the second call.
    tagRECT fixed = rect;
    EXPECT_EQ(locate.ConfirmBoundary(rules, fixed, true, true, true, true), 0);
    EXPECT_EQ(fixed.left, 10);
    EXPECT_EQ(locate.ConfirmBoundary(rules, rect, false, false, false, false), 0);
    // The card fills columns 40 to 159 and rows 20 to 79. The sides found are the first white
    // column or row beyond it: 39 and 160, 19 and 80.
    EXPECT_EQ(rect.left, 39);
    EXPECT_EQ(rect.right, 160);
    EXPECT_EQ(rect.top, 19);
    EXPECT_EQ(rect.bottom, 80);
    // A right side of 201 exceeds the image width of 200, so the rectangle is refused before any
    // search result is given.
    tagRECT outside{10, 5, 201, 95};
    EXPECT_EQ(locate.ConfirmBoundary(rules, outside, false, false, false, false), 1);
}

TEST_F(RegionFixture, ARegionWithoutStepsIsSearchedInTheSourceAndKeepsNoCopy) {
    // The textured card on white, located from the anchors and its boundary searched in the
    // source image itself: the same sides as in a copy of it, and no copy left in the rules.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            card.m_ppRows[y][x] = (x >= 40 && x < 160 && y >= 20 && y < 80)
                                      ? static_cast<unsigned char>(60 + (x * 7 + y * 13) % 120)
                                      : 255;
    rules.rcMinRegion = {60, 35, 140, 65};
    // Makes LocateRegion go on from the anchors' rectangle to the boundary search; the anchors
    // alone would leave the left side at 10 instead of 39.
    rules.bAccurateLocate = true;
    std::vector<CAnchor> anchors = Anchors(1, 0);
    tagRECT rect;
    ASSERT_EQ(locate.LocateRegion(rules, rect, anchors), 0);
    EXPECT_TRUE(rules.imgRegion.IsEmpty());
    CLocateRegion copied = rules;
    // A filled imgRegion makes ConfirmBoundary search the copy, which gives the reference result
    // for the search in the source.
    copied.imgRegion = card;
    tagRECT expected{10, 5, 150, 90};  // the anchors' sides
    ASSERT_EQ(locate.ConfirmBoundary(copied, expected, false, false, false, false), 0);
    EXPECT_EQ(expected.left, 39);
    EXPECT_EQ(rect.left, expected.left);
    EXPECT_EQ(rect.top, expected.top);
    EXPECT_EQ(rect.right, expected.right);
    EXPECT_EQ(rect.bottom, expected.bottom);
}

TEST_F(RegionFixture, TypeThreeLooksForAGapInABinaryImage) {
    locate.SetRegionType(3);
    rules.imgRegion = card;  // grey: no gap search
    tagRECT rect{10, 10, 100, 50};
    EXPECT_EQ(locate.ConfirmBoundary(rules, rect, false, false, false, false), 2);
    EXPECT_EQ(rect.left, 10);
    CRawImage binary;
    // One bit per pixel is what the gap search asks for. The ink covers the full height of the
    // rectangle, rows 10 to 49, in its columns 0 to 3 and 20 to 24, leaving a clear gap from 4 to
    // 19.
    binary.Init(200, 100, 1, 300);
    for (int y = 10; y < 50; ++y)
        for (int x : {10, 11, 12, 13, 30, 31, 32, 33, 34}) binary.Setpointcolor(y, x, true);
    rules.imgRegion = binary;
    ASSERT_EQ(locate.ConfirmBoundary(rules, rect, false, false, false, false), 0);
    EXPECT_EQ(rect.left, 14);                 // the gap starts at column 4 of the rectangle
    EXPECT_EQ(rect.right, 10 + 4 + (20 - 4) / 2);  // halfway to the ink at column 20
}

TEST_F(RegionFixture, RegionStepAnswersAndTheRegionImage) {
    CRegionProcess process;
    process.SetFullImage(card);
    CRegion region;
    region.nRegionType = 0;
    region.locateRegion = rules;
    std::vector<CAnchor> anchors = Anchors(1, 0);
    EXPECT_EQ(process.Process(region, anchors), 0);  // type 0: no line locating
    EXPECT_EQ(region.locateLine.locateInfo.rcLocate.right, 150);
    region.nRegionType = 1;
    EXPECT_EQ(process.Process(region, anchors), 2);  // line locating fails by default
    // Removes the rule for the bottom side. A region lacking one side fails as a whole, and its
    // rectangle is cleared.
    region.locateRegion.vecAnchorLocateInfo.pop_back();
    EXPECT_EQ(process.Process(region, anchors), 1);
    EXPECT_EQ(region.rcRegion.right, 0);

    CRawImage out;
    out.Init(3, 3, 8, 300);
    // Relies on the failed Process call above, which left rcRegion empty.
    EXPECT_EQ(process.GetRegionImage(region, out), 1);  // empty rectangle: untouched
    EXPECT_EQ(out.m_nWidth, 3);
    tagRECT where{7, 7, 7, 7};
    EXPECT_EQ(process.GetRegionImagePos(region, where), 1);
    region.rcRegion = {10, 5, 150, 90};
    EXPECT_EQ(process.GetRegionImage(region, out), 0);
    // The right side is exclusive: 150 - 10 = 140 columns.
    EXPECT_EQ(out.m_nWidth, 140);
    region.rcRegion = {10, 5, 201, 90};
    EXPECT_EQ(process.GetRegionImage(region, out), 1);
}

TEST(RegionConvert, TemplateUnitsBecomePixels) {
    CRegion region;
    region.rcRegion = {1000, 2000, 5000, 6000};
    region.locateRegion.rcMinRegion = {2000, 2500, 4000, 5000};
    region.locateRegion.vecAnchorLocateInfo = {Rule(0, 1, 500), Rule(0, 3, 500)};
    CLine line;
    line.rcLine = {1000, 1000, 2000, 2000};
    region.vecLine = {line, CLine()};
    region.locateLine.nLeftPlus = 100;
    region.locateLine.nBottomPlus = 100;
    // Template units are ten-thousandths of the image size, converted in place. Horizontal values
    // are scaled by 1000 / 10000 and vertical ones by 600 / 10000, so the same distance of 500
    // becomes 50 for a left rule and 30 for a top rule.
    CRegionProcess::Convert(region, 1000, 600);
    EXPECT_EQ(region.rcRegion.left, 100);
    EXPECT_EQ(region.rcRegion.bottom, 360);
    EXPECT_EQ(region.locateRegion.rcMinRegion.top, 150);
    EXPECT_EQ(region.locateRegion.vecAnchorLocateInfo[0].nDisToAnchor, 50);
    EXPECT_EQ(region.locateRegion.vecAnchorLocateInfo[1].nDisToAnchor, 30);
    EXPECT_EQ(region.vecLine[0].rcLine.right, 200);
    EXPECT_EQ(region.vecLine[0].rcLine.bottom, 120);
    EXPECT_EQ(region.locateLine.nLeftPlus, 10);
    EXPECT_EQ(region.locateLine.nBottomPlus, 6);
}

}  // namespace

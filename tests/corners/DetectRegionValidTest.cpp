// Region validity: identity-card back labels, code-line runs, the 180-degree retry and angles.
#include <gtest/gtest.h>

#include "BoxImages.h"
#include "corners/DetectRegionValid.h"

namespace {

using testsupport::Rect;

// Boxes of 6 x 12 (halved pixels) along a row at y: label boxes 8 apart from x0, then the
// rest after a space of 20.
std::vector<tagRECT> LabelRow(int y, int x0, int label, int rest) {
    std::vector<tagRECT> row;
    int x = x0;
    for (int i = 0; i < label; ++i, x += 8) row.push_back(Rect(x, y, x + 6, y + 12));
    x += 20;
    for (int i = 0; i < rest; ++i, x += 8) row.push_back(Rect(x, y, x + 6, y + 12));
    return row;
}

std::vector<tagRECT> Join(std::vector<tagRECT> a, const std::vector<tagRECT>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DetectRegionValid, OtherKindsAreValidWithoutATest) {
    CRawImage none;
    for (int kind : {1, 3, 5}) {
        float angle = 4;
        bool rotated = true;
        EXPECT_TRUE(CDetectRegionValid().DetectValid(none, Rect(0, 0, 10, 10), kind, angle, rotated));
        EXPECT_EQ(angle, 0.0f);
        EXPECT_TRUE(rotated);
    }
}

TEST(DetectRegionValid, IdentityCardBackLabels) {
    CDetectRegionValid valid;
    float angle = 1;
    std::vector<tagRECT> two = Join(LabelRow(20, 30, 4, 5), LabelRow(50, 30, 4, 6));
    EXPECT_TRUE(valid.IsRURuzuBack(two, angle, 0));
    EXPECT_EQ(angle, 0.0f);
    std::vector<tagRECT> shifted = Join(LabelRow(20, 30, 4, 5), LabelRow(50, 40, 4, 6));  // lefts 10 apart
    EXPECT_FALSE(valid.IsRURuzuBack(shifted, angle, 0));
    std::vector<tagRECT> longLabel = Join(LabelRow(20, 30, 6, 5), LabelRow(50, 30, 4, 6));
    EXPECT_FALSE(valid.IsRURuzuBack(longLabel, angle, 0));
    std::vector<tagRECT> three = Join(two, LabelRow(80, 30, 4, 5));
    EXPECT_FALSE(valid.IsRURuzuBack(three, angle, 0));
}

TEST(DetectRegionValid, RunsOfCodeLineAndIdentityNumber) {
    CDetectRegionValid valid;
    for (auto [count, want] : {std::pair{39, false}, {45, true}, {51, false}}) {
        std::vector<tagRECT> row = LabelRow(20, 10, count, 0);
        EXPECT_EQ(valid.IsHaveJiduma(row, 0), want) << count;
    }
    for (auto [count, want] : {std::pair{15, false}, {18, true}, {21, false}}) {
        std::vector<tagRECT> row = LabelRow(20, 10, count, 0);
        EXPECT_EQ(valid.IsHaveID(row), want) << count;
    }
}

TEST(DetectRegionValid, AnglesOfSteps) {
    CDetectRegionValid valid;
    std::vector<tagRECT> stacked = {Rect(0, 0, 10, 10), Rect(0, 20, 10, 30)};
    EXPECT_NEAR(valid.CalAngle(stacked), 57.518f, 0.001f);
    std::vector<tagRECT> falling = {Rect(0, 0, 10, 10), Rect(2, 1, 12, 11)};
    EXPECT_NEAR(valid.CalAngle(falling), -26.565f, 0.001f);
}

TEST(DetectRegionValid, IdentityCardBackInTheBottomThird) {
    // Two label rows drawn at full size (boxes 12 x 24, 16 apart) in the bottom third of a
    // 900 x 600 card, and a third row of 7 boxes whose first lies within 10 (halved) pixels of the
    // card's left edge: without that box the row is too short to count.
    std::vector<tagRECT> boxes;
    for (int row : {430, 500}) {
        int x = 60;
        for (int i = 0; i < 4; ++i, x += 16) boxes.push_back(Rect(x, row, x + 12, row + 24));
        x += 40;
        for (int i = 0; i < 6; ++i, x += 16) boxes.push_back(Rect(x, row, x + 12, row + 24));
    }
    boxes.push_back(Rect(4, 560, 16, 584));
    for (int i = 0; i < 6; ++i) boxes.push_back(Rect(200 + 16 * i, 560, 212 + 16 * i, 584));
    CRawImage grey;
    testsupport::BinaryWithBoxes(900, 600, boxes).BinToGray(&grey);
    CDetectRegionValid valid;
    float angle = 3;
    bool rotated = true;
    EXPECT_TRUE(valid.DetectValid(grey, Rect(0, 0, 900, 600), 0, angle, rotated));
    EXPECT_EQ(angle, 0.0f);
    EXPECT_FALSE(rotated);
}

TEST(DetectRegionValid, CodeLineAtTheTopCountsOnlyWithTheHalfTurnCheck) {
    // 45 boxes of 12 x 24 in full pixels, 16 apart, near the top of a 900 x 600 region.
    std::vector<tagRECT> boxes;
    for (int i = 0; i < 45; ++i) boxes.push_back(Rect(60 + 16 * i, 80, 72 + 16 * i, 104));
    CRawImage grey;
    testsupport::BinaryWithBoxes(900, 600, boxes).BinToGray(&grey);
    CDetectRegionValid valid;
    float angle = 0;
    bool rotated = true;
    EXPECT_FALSE(valid.DetectValid(grey, Rect(0, 0, 900, 600), 2, angle, rotated));
    EXPECT_FALSE(rotated);
    valid.m_bDetect180 = true;
    EXPECT_TRUE(valid.DetectValid(grey, Rect(0, 0, 900, 600), 2, angle, rotated));
    EXPECT_TRUE(rotated);
}

}  // namespace

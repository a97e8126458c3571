// Card side by the ID-number line: line search, card size, tilt and both ConfirmSide forms.
#include <gtest/gtest.h>

#include <cmath>

#include "BoxImages.h"
#include "corners/ConfirmSideByID.h"
#include "corners/TextRows.h"

namespace {

using testsupport::Rect;

// count boxes of w x h, step apart from (x0, y0), each dropping dy rows from the one before.
std::vector<tagRECT> Row(int count, int x0, int y0, int w = 12, int h = 24, int step = 18, int dy = 0) {
    std::vector<tagRECT> boxes;
    for (int i = 0; i < count; ++i) boxes.push_back(Rect(x0 + step * i, y0 + dy * i, x0 + step * i + w, y0 + dy * i + h));
    return boxes;
}

CRawImage Grey(const std::vector<tagRECT>& boxes, int width = 1000, int height = 700) {
    CRawImage grey;
    testsupport::BinaryWithBoxes(width, height, boxes).BinToGray(&grey);
    return grey;
}

// 18 boxes of 12 x 24 from (300, 500): the card of that line is (57, 136, 746, 582).
const tagRECT kCard = Rect(57, 136, 746, 582);
constexpr int kSlack = 12;

TEST(ConfirmSideByID, CardSizeFromTheLine) {
    CConfirmSideByID side;
    std::vector<tagRECT> line = Row(18, 400, 500, 10, 20);
    tagRECT card;
    side.ResizeRegionByID(line, 2000, 2000, card, false);
    EXPECT_EQ(card.bottom - card.top, 372);
    EXPECT_EQ(card.right - card.left, 574);
    EXPECT_EQ(card.left, 400 - 202);
    EXPECT_EQ(card.top, 500 - 304);
    side.ResizeRegionByID(line, 700, 700, card, false);
    EXPECT_EQ(card.right, 699);  // clamped to the image
}

TEST(ConfirmSideByID, LineLengthsGapsAndRows) {
    CConfirmSideByID side;
    for (int count : {15, 16, 19, 20}) {
        std::vector<tagRECT> blobs = Row(count, 100, 100), line;
        side.CalIDPos(blobs, line, 0);
        EXPECT_EQ(line.size(), count >= 16 && count <= 19 ? static_cast<size_t>(count) : 0u) << count;
    }
    // g = 3 x 24 / 5 = 14: a gap of 14 restarts the run, 13 joins it.
    for (int gap : {13, 14}) {
        std::vector<tagRECT> blobs = Row(10, 100, 100), line;
        const std::vector<tagRECT> more = Row(8, 100 + 18 * 9 + 12 + gap, 100);
        blobs.insert(blobs.end(), more.begin(), more.end());
        side.CalIDPos(blobs, line, 0);
        EXPECT_EQ(line.size(), gap == 13 ? 18u : 0u) << gap;
    }
    // A row starting 5 rows below the lowest bottom before it joins it; 6 rows opens a new row.
    const std::vector<tagRECT> upper = Row(9, 100, 100);
    for (int below : {5, 6}) {
        std::vector<tagRECT> blobs = upper;
        const std::vector<tagRECT> lower = Row(9, 100, 124 + below);
        blobs.insert(blobs.end(), lower.begin(), lower.end());
        EXPECT_EQ(corners::GroupRows(blobs, 5, 1).size(), below == 5 ? 1u : 2u);
    }
}

TEST(ConfirmSideByID, TiltIsTheMedianNeighbourSlope) {
    CConfirmSideByID side;
    float angle = 1;
    std::vector<tagRECT> few = Row(15, 0, 100);
    side.CalAngle(few, angle);
    EXPECT_EQ(angle, 0.0f);
    std::vector<tagRECT> rising = Row(16, 0, 600, 12, 24, 28, -1);
    side.CalAngle(rising, angle);
    EXPECT_NEAR(angle * 180 / M_PI, 2.045, 0.01);
}

TEST(ConfirmSideByID, FirstFormWritesCornersWithinTheTolerance) {
    CConfirmSideByID side;
    CRawImage image = Grey(Row(18, 300, 500));
    int corners[4][2] = {};
    float angle = 9;
    tagRECT region = kCard;
    region.left += 6;
    ASSERT_TRUE(side.ConfirmSide(image, region, corners, 10, angle));
    // Halving moves blob edges by a pixel or two, and the card is nine blob heights high.
    EXPECT_NEAR(corners[0][0], kCard.left, kSlack);
    EXPECT_NEAR(corners[0][1], kCard.top, kSlack);
    EXPECT_NEAR(corners[2][0], kCard.right, kSlack);
    EXPECT_NEAR(corners[2][1], kCard.bottom, kSlack);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_FALSE(side.ConfirmSide(image, region, corners, 0, angle));  // no tolerance at n = 0
    EXPECT_FALSE(side.ConfirmSide(image, region, corners, -3, angle));

    CRawImage steep = Grey(Row(18, 300, 480, 12, 24, 18, 2));  // about 6 degrees
    EXPECT_FALSE(side.ConfirmSide(steep, kCard, corners, 10, angle));
}

TEST(ConfirmSideByID, SecondFormConfirmsAndReadsTurnedCards) {
    CRawImage image = Grey(Row(18, 300, 500));
    CConfirmSideByID side;
    tagRECT card{};
    float angle = 5;
    bool turned = true;
    tagRECT region = kCard;
    region.top -= 8;
    EXPECT_EQ(side.ConfirmSide(image, region, 10, card, angle, turned, true), 2);
    EXPECT_NEAR(card.left, kCard.left, kSlack);
    EXPECT_NEAR(card.bottom, kCard.bottom, kSlack);
    EXPECT_FALSE(turned);
    EXPECT_EQ(angle, 0.0f);
    CRawImage steep = Grey(Row(18, 300, 480, 12, 24, 18, 2));  // about 6 degrees
    card = tagRECT{};
    EXPECT_EQ(side.ConfirmSide(steep, kCard, 10, card, angle, turned, true), 1);
    EXPECT_LT(angle * 180 / M_PI, -3.0);  // falling to the right
    EXPECT_EQ(card.right, 0);

    // The same line at the top of its card, read right to left: a card turned by a half turn.
    CRawImage upside = Grey(Row(18, 300, 150));
    const tagRECT turnedCard = Rect(172, 92, 861, 538);
    card = turnedCard;
    EXPECT_EQ(side.ConfirmSide(upside, turnedCard, 10, card, angle, turned, true), 0);
    side.m_bDetect180 = true;
    EXPECT_EQ(side.ConfirmSide(upside, turnedCard, 10, card, angle, turned, true), 2);
    EXPECT_TRUE(turned);
    EXPECT_NEAR(card.right, turnedCard.right, kSlack);
    EXPECT_NEAR(card.top, turnedCard.top, kSlack);
}

}  // namespace

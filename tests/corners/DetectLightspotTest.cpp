// Glare spots: threshold, point-count limits, runs, shape and share tests.
#include <gtest/gtest.h>

#include "BoxImages.h"
#include "corners/DetectLightspot.h"

namespace {

using testsupport::Rect;

// A grey image at level 40 with the boxes painted at level 255 and single bright pixels.
CRawImage Glare(int w, int h, const std::vector<tagRECT>& boxes, const std::vector<tagPOINT>& dots = {}) {
    CRawImage image;
    image.Init(w, h, 8, 300);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.m_ppRows[y][x] = 40;
    for (const tagRECT& b : boxes)
        for (int64_t y = b.top; y < b.bottom; ++y)
            for (int64_t x = b.left; x < b.right; ++x) image.m_ppRows[y][x] = 255;
    for (const tagPOINT& p : dots) image.m_ppRows[p.y][p.x] = 255;
    return image;
}

bool Detect(CRawImage image) {
    tagRECT spot;
    return CDetectLightspot().DetectLightspot(image, Rect(0, 0, image.m_nWidth, image.m_nHeight), spot);
}

TEST(DetectLightspot, PointCountLimitsDoNotWrap) {
    int64_t lowest, highest;
    CDetectLightspot::BrightCountLimits(1000, 800, lowest, highest);
    EXPECT_EQ(lowest, 390);
    EXPECT_EQ(highest, 117187);
    CDetectLightspot::BrightCountLimits(20000, 100, lowest, highest);
    EXPECT_EQ(highest, 2343750);
}

TEST(DetectLightspot, TooFewBrightPixels) {
    // A 20 x 19 block and a part row beneath it: 389 or 390 bright pixels on 1000 x 800.
    for (int extra : {9, 10}) {
        CRawImage image = Glare(1000, 800, {Rect(100, 100, 120, 119), Rect(100, 119, 100 + extra, 120)});
        EXPECT_EQ(Detect(image), extra == 10) << 380 + extra;
    }
}

TEST(DetectLightspot, ThresholdFromTheBrightestSixThousand) {
    for (auto [level, want] : {std::pair{150, 170}, {250, 250}, {165, 170}}) {
        CRawImage image = Glare(100, 100, {Rect(0, 0, 100, 60)});  // 6000 at 255
        image.m_ppRows[80][5] = static_cast<unsigned char>(level);
        EXPECT_EQ(CDetectLightspot().CalculateBrightTH(image, Rect(0, 0, 100, 100)), want) << level;
    }
}

TEST(DetectLightspot, ARunStartsAtFourPointsAndContinuesAtThree) {
    CRawImage image = Glare(20, 20, {});
    std::vector<tagPOINT> points;
    for (int x : {2, 3, 4})
        for (int y = 0; y < 3; ++y) points.push_back(tagPOINT{x, y});
    tagRECT band{1, 1, 1, 1};
    ASSERT_TRUE(CDetectLightspot().SearchLightSpotRegion(image, points, band));
    EXPECT_EQ(band.right, 0);  // columns of 3: no run
    points.push_back(tagPOINT{2, 3});
    CDetectLightspot().SearchLightSpotRegion(image, points, band);
    EXPECT_EQ(band.left, 2);
    EXPECT_EQ(band.right, 5);
}

TEST(DetectLightspot, ShapeAndShare) {
    EXPECT_FALSE(Detect(Glare(1000, 800, {Rect(100, 100, 160, 120)})));  // 60 x 20
    EXPECT_TRUE(Detect(Glare(1000, 800, {Rect(100, 100, 140, 120)})));   // 40 x 20
    // A 25 x 25 spot holds 576 of its 625 points strictly inside; scattered dots bring the
    // share of all bright points to 80 % or 90 %.
    for (auto [dots, want] : {std::pair{95, false}, {15, true}}) {
        std::vector<tagPOINT> scattered;
        for (int i = 0; i < dots; ++i) scattered.push_back(tagPOINT{300 + 2 * i, 300 + i});
        EXPECT_EQ(Detect(Glare(1000, 800, {Rect(100, 100, 125, 125)}, scattered)), want) << dots;
    }
    CRawImage binary;
    binary.Init(100, 100, 1, 300);
    EXPECT_FALSE(Detect(binary));
}

}  // namespace

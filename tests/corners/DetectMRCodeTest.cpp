// The machine-readable code line detector on drawn blob rows and on a rendered passport page.
#include <gtest/gtest.h>

#include <random>

#include "BoxImages.h"
#include "MrzPages.h"
#include "corners/DetectMRCode.h"

namespace {

using testsupport::Rect;

// A grey page with one row of 12 x 20 boxes, 18 pixels apart, per count; rows 60 pixels apart.
CRawImage BlobRows(const std::vector<int>& counts, int x0 = 100) {
    std::vector<tagRECT> boxes;
    for (size_t row = 0; row < counts.size(); ++row)
        for (int i = 0; i < counts[row]; ++i) {
            // With the step of 18, neighbouring boxes stand 6 columns apart. In a row of 45 from x
            // = 100 the last box ends at 100 + 18 * 44 + 12 = 904, and a fourth row ends at 80 +
            // 180 + 20 = 280, so every row used here fits the 1100 x 400 page.
            const int x = x0 + 18 * i, y = 80 + 60 * static_cast<int>(row);
            boxes.push_back(Rect(x, y, x + 12, y + 20));
        }
    CRawImage binary = testsupport::BinaryWithBoxes(1100, 400, boxes);
    CRawImage grey;
    binary.BinToGray(&grey);
    return grey;
}

// The order of the rows matters as well as their sizes: 44 over 45 gives 1034 but 45 over 44 gives
// 0, and 31 is accepted as the first of three rows but not as the second.
TEST(DetectMRCode, FormatByChainSizes) {
    struct Case {
        std::vector<int> counts;
        int code;
    } cases[] = {
        {{44, 45}, 1034}, {{45, 44}, 0},      {{36, 36}, 1036},     {{31, 30, 30}, 1033},
        {{30, 31, 30}, 0}, {{30, 30, 30, 30}, 0}, {{44}, 0},        {{29, 29}, 0},
    };
    for (const Case& c : cases) {
        CRawImage page = BlobRows(c.counts);
        tagRECT zone;
        // Starts at 1 so that the 0 expected below proves the angle is written, even for rows that
        // match no format.
        float angle = 1;
        EXPECT_EQ(CDetectMRCode().DetectCode(page, Rect(40, 40, 1060, 360), zone, angle), c.code)
            << c.counts.size() << " rows, first " << c.counts[0];
        EXPECT_FLOAT_EQ(angle, 0.0f);
    }
}

TEST(DetectMRCode, ZoneReachesSixtyPixelsBesideAndTwentyAboveAndBelow) {
    CRawImage page = BlobRows({44, 44, 44, 44});  // four chains: no format, the zone still written
    tagRECT zone;
    float angle;
    EXPECT_EQ(CDetectMRCode().DetectCode(page, Rect(40, 40, 1060, 360), zone, angle), 0);
    // The boxes span columns 100 to 886 and rows 80 to 280, which makes the expected zone 40 to
    // 946 by 60 to 300.
    EXPECT_EQ(zone.left, 100 - 60);
    EXPECT_EQ(zone.right, 100 + 18 * 43 + 12 + 60);
    EXPECT_EQ(zone.top, 80 - 20);
    EXPECT_EQ(zone.bottom, 80 + 180 + 20 + 20);
}

TEST(DetectMRCode, WithoutChainsTheZoneIsTheSearchRectangleAsGiven) {
    CRawImage page = BlobRows({28, 28});  // chains of 28 are not counted
    tagRECT zone;
    float angle;
    // Differs from the image bounds on every side, so a zone reset to the whole page would fail.
    const tagRECT search = Rect(60, 50, 1000, 300);
    EXPECT_EQ(CDetectMRCode().DetectCode(page, search, zone, angle), 0);
    EXPECT_EQ(zone.left, search.left);
    EXPECT_EQ(zone.top, search.top);
    EXPECT_EQ(zone.right, search.right);
    EXPECT_EQ(zone.bottom, search.bottom);
}

TEST(DetectMRCode, TiltIsTheMedianEndSlope) {
    CDetectMRCode detector;
    std::vector<VECNNC> chains(1);
    // Each blob lies 10 columns right of and one row above the one before, a slope of 1/10. The
    // fifth blob, added below, keeps that step, and a rising line gives a positive angle in
    // radians.
    for (int i = 0; i < 4; ++i) chains[0].m_vecRect.push_back(Rect(10 * i, 100 - i, 10 * i + 8, 120 - i));
    CRawImage none;
    float angle = 5;
    EXPECT_FALSE(detector.CalAngle(none, chains, angle));  // fewer than 5 blobs
    EXPECT_EQ(angle, 5);
    chains[0].m_vecRect.push_back(Rect(40, 96, 48, 116));
    ASSERT_TRUE(detector.CalAngle(none, chains, angle));
    EXPECT_NEAR(angle, std::atan(0.1), 1e-6);
}

TEST(DetectMRCode, RenderedPassportZone) {
    std::mt19937 random(60);
    testsupport::MrzPageOptions options;
    options.maxAngleDegrees = 0;
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, options);
    ASSERT_FALSE(page.image.IsEmpty());
    CRawImage image = page.image;
    tagRECT zone;
    float angle;
    // The search starts 60 rows above the known zone and stays 20 pixels inside the other page
    // edges.
    const tagRECT search = Rect(20, page.zone.top - 60, image.m_nWidth - 20, image.m_nHeight - 20);
    EXPECT_EQ(CDetectMRCode().DetectCode(image, search, zone, angle), 1034);
    EXPECT_LE(zone.left, page.zone.left);
    EXPECT_GE(zone.right, page.zone.right);
    EXPECT_NEAR(angle, 0.0f, 0.01f);
}

}  // namespace

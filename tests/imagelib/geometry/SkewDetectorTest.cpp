// Skew detector: slopes of turned text pages from every source depth, the grey reductions, the
// reduction factor and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "BinaryImages.h"
#include "TestSupport.h"
#include "TurnedTextPage.h"
#include "imagelib/ColorConvert.h"
#include "imagelib/components/ConnectAnalyzer.h"
#include "imagelib/geometry/SkewDetector.h"

using testsupport::InkPage;
using testsupport::MakeImage;
using testsupport::MakeInkPage;
using testsupport::TextPageLayout;

namespace {

constexpr double kPi = 3.14159265358979323846;

double Detect(CRawImage& image, int* status = nullptr) {
    double slope = 99;
    CSkewDetector detector(&image);
    const int result = detector.Analyse(&slope);
    if (status) *status = result;
    return slope;
}

CRawImage Colour(CRawImage& grey) {
    CRawImage colour;
    CGrayToTrueColor(&grey).ProcessTo(&colour);
    return colour;
}

}  // namespace

// The slope is in rows per column, positive for lines descending to the right: a page turned
// counter-clockwise by theta gives -tan(theta).  The bars' slopes average over whole lines and
// the pieces of broken ones, so the tolerance is 0.005 plus a quarter of the slope.
TEST(SkewDetector, TurnedPagesGiveTheirSlopeBack) {
    const InkPage page = MakeInkPage(TextPageLayout{});
    for (double degrees : {-5.0, -1.0, 0.5, 3.0}) {
        const double expected = -std::tan(degrees * kPi / 180);
        const double tolerance = 0.005 + 0.25 * std::fabs(expected);
        CRawImage grey = testsupport::TurnedGrey(page, degrees);
        int status = 0;
        EXPECT_NEAR(Detect(grey, &status), expected, tolerance) << degrees << " grey";
        EXPECT_EQ(status, 1);
        CRawImage binary = testsupport::TurnedBinary(page, degrees);
        EXPECT_NEAR(Detect(binary), expected, tolerance) << degrees << " 1-bit";
        if (degrees == 3.0) {
            CRawImage colour = Colour(grey);
            EXPECT_NEAR(Detect(colour), expected, tolerance) << degrees << " colour";
        }
    }
}

TEST(SkewDetector, NothingToMeasure) {
    // A blank page: no bar, 1 with slope 0.
    CRawImage blank = MakeImage(600, 400, 8, [](int, int, int) { return 255; });
    int status = 0;
    EXPECT_EQ(Detect(blank, &status), 0.0);
    EXPECT_EQ(status, 1);

    // A 16-bit camera frame leaves the grey image empty: the blur fails, 0 with slope 0.
    CRawImage frame;
    frame.InitYUY2(64, 48, 16);
    EXPECT_EQ(Detect(frame, &status), 0.0);
    EXPECT_EQ(status, 0);
    CRawImage empty;
    EXPECT_EQ(Detect(empty, &status), 0.0);
    EXPECT_EQ(status, 0);
    CSkewDetector detector(&blank);
    EXPECT_EQ(detector.Analyse(nullptr), 0);
}

TEST(SkewDetector, ReductionFactor) {
    struct Case { int fromFile, dpi, scale; };
    const Case cases[] = {{0, 300, 6}, {0, 72, 6}, {1, 300, 4}, {1, 100, 4}, {1, 99, 1}, {1, 96, 1}};
    for (const Case& c : cases) {
        CRawImage image = MakeImage(8, 8, 8, [](int, int, int) { return 0; });
        image.m_bResolutionFromFile = c.fromFile;
        image.m_nXDpi = c.dpi;
        EXPECT_EQ(CSkewDetector(&image).GetScale(), c.scale) << c.fromFile << " " << c.dpi;
    }
    // Unreduced: the grey work image is the source itself.
    std::mt19937 rng(5);
    CRawImage grey = MakeImage(40, 30, 8, [&](int, int, int) { return static_cast<int>(rng() & 0xFF); });
    grey.m_bResolutionFromFile = 1;
    grey.m_nXDpi = 96;
    CSkewDetector detector(&grey);
    double slope = 0;
    detector.GrayToGray();  // before Analyse the factor is the in-memory 6
    EXPECT_EQ(detector.GrayImage().m_nWidth, 6);
    detector.Analyse(&slope);
    EXPECT_EQ(detector.GrayImage().m_nWidth, 40);
}

TEST(SkewDetector, GreyReductions) {
    // 8-bit and 24-bit by 6: (sum of the block / 6) / 6, a colour pixel's grey value being its
    // truncated luminance; the last incomplete blocks are left out.
    std::mt19937 rng(9);
    CRawImage grey = MakeImage(40, 27, 8, [&](int, int, int) { return static_cast<int>(rng() & 0xFF); });
    CRawImage colour = MakeImage(40, 27, 24, [&](int, int, int) { return static_cast<int>(rng() & 0xFF); });
    for (CRawImage* source : {&grey, &colour}) {
        CSkewDetector detector(source);
        ASSERT_EQ(source == &grey ? detector.GrayToGray() : detector.TrueColorToGray(), 1);
        const CRawImage& out = detector.GrayImage();
        ASSERT_EQ(out.m_nWidth, 6);
        ASSERT_EQ(out.m_nHeight, 4);
        ASSERT_EQ(out.m_nBitCount, 8);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 6; ++j) {
                int sum = 0;
                for (int y = 6 * i; y < 6 * i + 6; ++y) {
                    for (int x = 6 * j; x < 6 * j + 6; ++x) {
                        const unsigned char* p = source->m_ppRows[y] + x * (source->m_nBitCount / 8);
                        sum += source == &grey ? p[0] : static_cast<int>(0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]);
                    }
                }
                EXPECT_EQ(out.m_ppRows[i][j], sum / 6 / 6) << i << "," << j;
            }
        }
    }

    // 1-bit by 6: black pixels per block, 255 for white down to 0 for black.  The grey image is
    // as wide as the row bytes' bits; pixels past the width, set here, are not counted.
    CRawImage binary = testsupport::RandomBinary(20, 13, 1.0, 3);
    for (int x = 6; x < 9; ++x) binary.m_ppRows[7][x >> 3] &= static_cast<unsigned char>(~(0x80 >> (x & 7)));
    CSkewDetector detector(&binary);
    ASSERT_EQ(detector.BinToGray(), 1);
    const CRawImage& out = detector.GrayImage();
    ASSERT_EQ(out.m_nWidth, (4 * 8 + 7) / 6);
    ASSERT_EQ(out.m_nHeight, 2);
    const int expected[2][6] = {{0, 0, 0, 255 - 12 * 255 / 36, 255, 255}, {0, 255 - 33 * 255 / 36, 0, 170, 255, 255}};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 6; ++j) EXPECT_EQ(out.m_ppRows[i][j], expected[i][j]) << i << "," << j;
    }
}

TEST(SkewDetector, FillDataCollectsWalkedPoints) {
    CRawImage image = MakeImage(10, 10, 1, [](int x, int y, int) { return x >= 2 && x < 6 && y >= 3 && y < 5; });
    CConnectAnalyzer analyzer(&image);
    CSimpleArrayLocal<tagPOINT> points;
    tagPOINT seed;
    seed.x = 2;
    seed.y = 3;
    ASSERT_EQ(analyzer.ForEachPtInConnectRgn(seed, 1, FillData, &points), 1);
    ASSERT_EQ(points.GetSize(), 8);
    EXPECT_EQ(points[0].x, 2);
    EXPECT_EQ(points[0].y, 3);
    EXPECT_EQ(FillData(0, 1, 1, nullptr), 0);
}

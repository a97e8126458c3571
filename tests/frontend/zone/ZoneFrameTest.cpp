// Where a crop's pixels came from: the maps back of the quarter turns and of the turn by an angle
// agree with the image operations themselves, and the map of a cut out of a quadrilateral sends
// the cut's corners to the quadrilateral's.
#include <cmath>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/image/RawImage.h"
#include "frontend/zone/ZoneFrame.h"

namespace {

using frontend::ZoneFrame;

// A white grey image with a dark square of side `side` at (x, y).
CRawImage DarkSquare(int width, int height, int x, int y, int side) {
    return testsupport::MakeImage(width, height, 8, [&](int px, int py, int) {
        return px >= x && px < x + side && py >= y && py < y + side ? 0 : 255;
    });
}

// The centre of the pixels darker than 128.
bool DarkCentre(const CRawImage& image, double& cx, double& cy) {
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x)
            if (image.m_ppRows[y][x] < 128) sx += x, sy += y, ++n;
    if (n == 0) return false;
    cx = sx / n, cy = sy / n;
    return true;
}

TEST(ZoneFrame, TurnsMapBackOntoTheImageTurned) {
    CRawImage image = DarkSquare(61, 41, 13, 9, 3);  // centre (14, 10)
    for (int option : {1, 2, 3}) {
        CRawImage turned;
        ASSERT_NE(image.Rotate(&turned, static_cast<unsigned long>(option), 0), 0);
        double x = 0, y = 0;
        ASSERT_TRUE(DarkCentre(turned, x, y));
        ASSERT_TRUE(ZoneFrame::Turned(option, 61, 41).Map(x, y));
        EXPECT_NEAR(x, 14, 1e-9) << option;
        EXPECT_NEAR(y, 10, 1e-9) << option;
    }
    for (double angle : {0.06, -0.09}) {
        CRawImage turned;
        image.RotateEx(&turned, 0, angle, 0, 1, 1);
        double x = 0, y = 0;
        ASSERT_TRUE(DarkCentre(turned, x, y));
        ASSERT_TRUE(ZoneFrame::TurnedByAngle(angle, 61, 41).Map(x, y));
        EXPECT_NEAR(x, 14, 0.6) << angle;
        EXPECT_NEAR(y, 10, 0.6) << angle;
    }
}

TEST(ZoneFrame, ACutMapsBackOntoItsQuadrilateralAndChainsWithCrops) {
    const double quad[4][2] = {{120, 80}, {520, 60}, {110, 190}, {540, 230}};
    const ZoneFrame cut = ZoneFrame::CutFrom(quad, 401, 101);
    // The cut's corner pixels land on the quadrilateral's corners (the solver works in single
    // precision: within a hundredth of a pixel).
    const double corners[4][2] = {{0, 0}, {400, 0}, {0, 100}, {400, 100}};
    for (int i = 0; i < 4; ++i) {
        double x = corners[i][0], y = corners[i][1];
        ASSERT_TRUE(cut.Map(x, y));
        EXPECT_NEAR(x, quad[i][0], 0.01) << i;
        EXPECT_NEAR(y, quad[i][1], 0.01) << i;
    }
    // A crop at (30, 20) of the cut, enlarged twice, half turned: its pixel centres go back
    // through every step.
    const ZoneFrame chain = cut.After(ZoneFrame::Shift(30, 20)).After(ZoneFrame::Enlarged(2)).After(ZoneFrame::Turned(2, 40, 30));
    double x = 37.5, y = 27.5;     // (1.5, 1.5) before the half turn
    double ex = 30.5, ey = 20.5;   // (0.5, 0.5) before the enlargement, in the crop at (30, 20)
    ASSERT_TRUE(chain.Map(x, y));
    ASSERT_TRUE(cut.Map(ex, ey));
    EXPECT_NEAR(x, ex, 1e-6);
    EXPECT_NEAR(y, ey, 1e-6);
    // Nothing located stays nothing; a degenerate quadrilateral maps nothing away.
    const tagRECT none{};
    const tagRECT mapped = cut.MapRect(none);
    EXPECT_EQ(mapped.right, 0);
    const double line[4][2] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    EXPECT_TRUE(ZoneFrame::CutFrom(line, 10, 10).IsIdentity());
}

}  // namespace

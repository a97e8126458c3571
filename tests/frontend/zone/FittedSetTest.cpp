// The resolution a large frame is read at: fitted to the zone the photograph zone search finds, and
// where it finds none, to the frame (a blurred or glared photograph is not read with every pixel
// of the file in every view of the zone entries).
#include <gtest/gtest.h>

#include "foundation/image/RawImage.h"
#include "frontend/zone/FittedSet.h"

namespace {

TEST(FittedSet, FramesWithoutAZoneAreReducedToTheFrameSize) {
    struct Case {
        int width, height, factor;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{-5, 300, 1}, Case{1920, 1080, 1}, Case{2309, 1732, 1}, Case{3300, 2500, 2},
                          Case{4032, 3024, 2}, Case{8000, 6000, 4}}) {
        EXPECT_EQ(frontend::FrameReduction(c.width, c.height), c.factor) << c.width << "x" << c.height;
    }
    // A plain frame of 8 megapixels: the zone search finds nothing in it, and it is read reduced
    // by two; under kFittedMinPixels it is read as it stands.
    for (const int height : {2700, 1300}) {
        CRawImage frame;
        ASSERT_TRUE(frame.Init(3000, height, 8, 300));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 3000; ++x) frame.m_ppRows[y][x] = static_cast<unsigned char>(180 + (x * 7 + y * 3) % 40);
        const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(frame);
        EXPECT_TRUE(zones.empty());
        EXPECT_EQ(frontend::FittedReduction(frame, zones), height == 2700 ? 2 : 1) << height;
    }
}

}  // namespace

namespace {

// A search for another layout than the zone found is reduced by the whole factor fitted to it, or
// short of one, in a frame of 4 megapixels or more, by a fraction in 256ths that keeps its
// characters about 30 pixels apart.
TEST(FittedSet, ZonesShortOfAWholeFactorGiveAFraction) {
    struct Case {
        double pitch, whole, fraction;
    };
    CRawImage large, small;
    ASSERT_TRUE(large.Init(2000, 2000, 8, 300));
    ASSERT_TRUE(small.Init(1999, 2000, 8, 300));
    for (const Case& c : {Case{20, 1, 1}, Case{37, 1, 1}, Case{37.5, 1, 1.25}, Case{58.1, 1, 495.0 / 256},
                          Case{60, 2, 2}, Case{103.4, 3, 3}}) {
        frontend::PhotoZone zone;
        zone.pitch = c.pitch;
        EXPECT_EQ(frontend::FittedReduction(zone), c.whole) << c.pitch;
        EXPECT_EQ(frontend::FittedFraction(zone, large), c.fraction) << c.pitch;
        EXPECT_EQ(frontend::FittedFraction(zone, small), c.whole) << c.pitch;
    }
}

// A reduction by one and a half: each cell the mean of the pixels it covers, weighed by how much
// of each (a whole pixel, half of its neighbours, a quarter of the diagonal one), channel by
// channel; other depths are not reduced.
TEST(FittedSet, FractionalReductionWeighsThePixelsEachCellCovers) {
    CRawImage colour;
    ASSERT_TRUE(colour.Init(3, 3, 24, 300));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c) colour.m_ppRows[y][3 * x + c] = static_cast<unsigned char>(c == 1 ? 200 : 10 * (3 * y + x));
    CRawImage out;
    ASSERT_TRUE(frontend::ReduceByFraction(colour, 384, out));
    ASSERT_EQ(out.m_nWidth, 2);
    ASSERT_EQ(out.m_nHeight, 2);
    ASSERT_EQ(out.m_nBitCount, 24);
    // Cell (0, 0): 4 x 0 + 2 x 10 + 2 x 30 + 40, over 9 quarters; cell (1, 1): 40 + 2 x 50 + 2 x 70 + 4 x 80.
    const int expected[2][2] = {{120 / 9, (4 * 20 + 2 * 10 + 2 * 50 + 40) / 9}, {(4 * 60 + 2 * 30 + 2 * 70 + 40) / 9, 600 / 9}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(out.m_ppRows[y][3 * x], expected[y][x]) << x << "," << y;
            EXPECT_EQ(out.m_ppRows[y][3 * x + 1], 200) << x << "," << y;
        }
    CRawImage bits;
    ASSERT_TRUE(bits.Init(8, 8, 1, 300));
    EXPECT_FALSE(frontend::ReduceByFraction(bits, 384, out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(frontend::ReduceByFraction(colour, 256, out));
}

}  // namespace

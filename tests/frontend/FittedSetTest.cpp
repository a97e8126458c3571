// The resolution a large frame is read at: fitted to the zone the photograph zone search finds, and
// where it finds none, to the frame (a blurred or glared photograph is not read with every pixel
// of the file in every view of the zone entries).
#include <gtest/gtest.h>

#include "foundation/image/RawImage.h"
#include "frontend/FittedSet.h"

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
        frontend::PhotoZoneMemo zones;
        EXPECT_EQ(frontend::FittedReduction(frame, zones), height == 2700 ? 2 : 1) << height;
        EXPECT_TRUE(zones.Of(frame).empty());
    }
}

}  // namespace

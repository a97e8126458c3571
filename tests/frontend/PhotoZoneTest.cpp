// The photograph zone search's image steps on drawn images: images too small or of no usable
// depth give no zone and no fault, and a cut's levelling takes a glare band's light back out.
#include <gtest/gtest.h>

#include "foundation/image/RawImage.h"
#include "frontend/PhotoZone.h"

namespace {

CRawImage Filled(int width, int height, int bits, unsigned char value) {
    CRawImage image;
    image.Init(width, height, bits, 300);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * bits / 8; ++x) image.m_ppRows[y][x] = value;
    return image;
}

TEST(PhotoZone, ImagesWithoutAZoneGiveNoneWhateverTheirSize) {
    struct Case {
        int width, height, bits;
    };
    for (const Case& c : {Case{1, 1, 8}, Case{1, 1, 24}, Case{63, 40, 8}, Case{64, 32, 24}, Case{300, 2, 8}, Case{120, 90, 24},
                          Case{1200, 900, 8}}) {
        EXPECT_TRUE(frontend::FindPhotoZones(Filled(c.width, c.height, c.bits, 200)).empty()) << c.width << "x" << c.height;
    }
    CRawImage empty;
    EXPECT_TRUE(frontend::FindPhotoZones(empty).empty());
}

TEST(PhotoZone, LevellingTakesAGlareBandsLightBackOut) {
    // Bars of ink (30) on paper (200) every 20 pixels; over the right half a glare band adds 70% of
    // the light each grey lacks, leaving the ink at 200 and the paper at 245.
    constexpr int kWidth = 400, kHeight = 60, kPitch = 20;
    CRawImage cut = Filled(kWidth, kHeight, 8, 200);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            unsigned char& p = cut.m_ppRows[y][x];
            if (y >= 20 && y < 40 && x % kPitch < 6) p = 30;
            if (x >= kWidth / 2) p = static_cast<unsigned char>(p + (255 - p) * 0.7);
        }
    ASSERT_TRUE(frontend::LevelPhotoZoneCut(cut, kPitch));
    for (int x : {42, 302}) {  // ink left and right of the band's edge
        EXPECT_LT(cut.m_ppRows[30][x], 70) << x;
        EXPECT_GT(cut.m_ppRows[5][x + 10], 230) << x;  // the paper above it white
        EXPECT_GT(cut.m_ppRows[30][x + 10], 230) << x;  // and between the bars
    }
    CRawImage colour = Filled(8, 8, 24, 200), tiny = Filled(1, 1, 8, 10), empty;
    EXPECT_FALSE(frontend::LevelPhotoZoneCut(colour, kPitch));
    EXPECT_FALSE(frontend::LevelPhotoZoneCut(empty, kPitch));
    EXPECT_TRUE(frontend::LevelPhotoZoneCut(tiny, kPitch));
}

}  // namespace

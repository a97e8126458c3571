// The photograph zone search's image steps on drawn images: images too small or of no usable
// depth give no zone and no fault, a cut's levelling takes a glare band's light back out, and
// marks beyond a zone line's ends that are no characters of it leave the zone's lines alike.
#include <gtest/gtest.h>

#include <random>

#include "MrzPages.h"
#include "PagePhoto.h"
#include "foundation/image/RawImage.h"
#include "frontend/PhotoZone.h"
#include "tools/render/GlyphRender.h"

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

// A card's zone printed nearly to the card's edge, photographed on a dark desk: the desk beyond
// the card's edge shows as dark marks twice the characters' height just past a line's ends.  The
// line chained from such a mark on keeps its height (and its reach) and takes in the mark past
// its other end, five characters too long for the zone's other lines; the zone is found with its
// three lines of 30 all the same.
TEST(PhotoZone, TallMarksPastALinesEndsAreNoCharactersOfIt) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    std::mt19937 random(9);
    testsupport::MrzPageOptions options;
    options.width = 880;
    options.height = 620;
    options.maxAngleDegrees = 0;
    options.noise = 0;
    options.jpegQuality = 0;
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 1, options);
    ASSERT_FALSE(page.image.IsEmpty());
    // The page widened with paper on both sides, room for the marks.
    constexpr int kPad = 80;
    CRawImage card = Filled(page.image.m_nWidth + 2 * kPad, page.image.m_nHeight, 8, 255);
    for (int y = 0; y < page.image.m_nHeight; ++y)
        for (int x = 0; x < page.image.m_nWidth; ++x) card.m_ppRows[y][x + kPad] = page.image.m_ppRows[y][x];
    // The middle line's ink, and its characters' pitch.
    const int linePitch = static_cast<int>((page.zone.bottom - page.zone.top) / 3);
    int left = card.m_nWidth, right = -1, top = card.m_nHeight, bottom = -1;
    for (int y = static_cast<int>(page.zone.top) + linePitch; y < static_cast<int>(page.zone.top) + 2 * linePitch; ++y)
        for (int x = 0; x < card.m_nWidth; ++x)
            if (card.m_ppRows[y][x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right);
    const double pitch = (right - left) / 29.6, height = bottom - top + 1;
    const int markTop = static_cast<int>((top + bottom) / 2 - height * 1.1), markBottom = static_cast<int>((top + bottom) / 2 + height * 1.1);
    for (int x0 : {static_cast<int>(left - 2.7 * pitch), static_cast<int>(right + 2.2 * pitch)})
        for (int y = markTop; y <= markBottom; ++y)
            for (int x = x0; x < x0 + static_cast<int>(pitch / 2); ++x) card.m_ppRows[y][x] = 40;
    testsupport::PagePhotoOptions photo;
    photo.frameWidth = 1600;
    photo.frameHeight = 1200;
    photo.cover = 0.6;
    photo.angleDegrees = 15;
    photo.keystone = 0.05;
    const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(testsupport::PagePhoto(card, photo));
    ASSERT_FALSE(zones.empty());
    EXPECT_EQ(zones.front().lines, 3);
    EXPECT_NEAR(zones.front().characters, 30, 1);
}

}  // namespace

// The photograph zone search's image steps on drawn images: images too small or of no usable
// depth give no zone and no fault, a zone's lines are found whole beside other print and where a
// reduced copy runs a line's characters together, and a cut's levelling takes a glare band's
// light back out.
#include <gtest/gtest.h>

#include <cmath>

#include "MrzPages.h"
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

// A row of `count` dark boxes (characters as the search sees them) from (x, y) of the page.
struct Row {
    double x, y;
    int count;
    double pitch, width, height;
};

// A page of rows (ink 40 on paper 210) turned by `degrees` about its centre (2 x 2 samples a pixel).
CRawImage Rows(int width, int height, const std::vector<Row>& rows, double degrees) {
    CRawImage page = Filled(width, height, 8, 210);
    const double t = degrees * 3.14159265358979323846 / 180, c = std::cos(t), s = std::sin(t);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const double px = x + 0.25 + 0.5 * i - width / 2.0, py = y + 0.25 + 0.5 * j - height / 2.0;
                    const double u = px * c + py * s + width / 2.0, v = -px * s + py * c + height / 2.0;
                    for (const Row& r : rows) {
                        const double along = (u - r.x) / r.pitch;
                        if (v >= r.y && v < r.y + r.height && along >= 0 && along < r.count &&
                            (along - std::floor(along)) * r.pitch < r.width) {
                            ++hits;
                            break;
                        }
                    }
                }
            page.m_ppRows[y][x] = static_cast<unsigned char>(210 - 170 * hits / 4);
        }
    return page;
}

// The zones found: "lines x characters" each.
std::vector<std::string> Found(const CRawImage& image) {
    std::vector<std::string> out;
    for (const frontend::PhotoZone& zone : frontend::FindPhotoZones(image))
        out.push_back(std::to_string(zone.lines) + "x" + std::to_string(zone.characters));
    return out;
}

TEST(PhotoZone, ZoneLinesAreFoundWholeBesideOtherPrint) {
    // A card's three lines of 30 and a word of five: far above the zone ending just before its
    // lines begin, or on its middle line's run six characters before it (a signature, a number
    // on the card beside).
    const std::vector<Row> zone{{160, 200, 30, 12, 9, 14}, {160, 224, 30, 12, 9, 14}, {160, 248, 30, 12, 9, 14}};
    struct Case {
        const char* name;
        Row word;
        double degrees;
    };
    for (const Case& c : {Case{"above", {80, 80, 5, 12, 9, 14}, 0}, Case{"in_line", {20, 224, 5, 12, 9, 14}, 0},
                          Case{"in_line_turned", {20, 224, 5, 12, 9, 14}, -35}}) {
        std::vector<Row> rows = zone;
        rows.push_back(c.word);
        EXPECT_EQ(Found(Rows(640, 400, rows, c.degrees)), std::vector<std::string>{"3x30"}) << c.name;
    }
}

TEST(PhotoZone, ALineWhoseCharactersRunTogetherReducedIsFoundCloser) {
    // A photograph of over a megapixel is searched at half its size; there the blurred first
    // line's characters, two pixels apart, run together (a line of 15 double marks).
    CRawImage photo = Rows(1400, 900, {{300, 400, 30, 16, 14, 22}, {300, 436, 30, 16, 10, 22}, {300, 472, 30, 16, 10, 22}}, 10);
    testsupport::GaussianBlur(photo, 1.2, 1.2);
    const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(photo);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].lines, 3);
    EXPECT_EQ(zones[0].characters, 30);
    EXPECT_NEAR(zones[0].pitch, 16, 1);
    // Its top left in the photograph's pixels: out from the first box's corner (300, 400) by
    // about a character and a line's height, turned with the page.
    const double t = 10 * 3.14159265358979323846 / 180, u = 300 - 19 - 700, v = 400 - 20 - 450;
    EXPECT_NEAR(zones[0].corners[0][0], 700 + u * std::cos(t) - v * std::sin(t), 8);
    EXPECT_NEAR(zones[0].corners[0][1], 450 + u * std::sin(t) + v * std::cos(t), 8);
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

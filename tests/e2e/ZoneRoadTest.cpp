// The main command's reading road (examples/read_road.c) on rendered pages that reproduce what
// real documents show and the sample layouts do not: zones of small glyphs, pages turned by a
// quarter or upside down, a guilloche behind the zone, two card sides scanned side by side, a
// three-line card zone on a photographed page, and a zone printed with a wrong check digit, which
// must come back as printed.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SampleDataZoneTest.h"

#include "MrzPages.h"
#include "MrzZones.h"
#include "PagePhoto.h"
#include "PrintedPage.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "cardivex/cardivex.h"
#include "foundation/image/RawImage.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "read_road.h"
#include "tools/render/GlyphRender.h"

namespace {

using testsupport::MakeMrzPage;
using testsupport::MrzPage;
using testsupport::MrzPageOptions;

// A guilloche: fine light-grey waves over the paper, the ink left as it is.
void AddGuilloche(CRawImage& page) {
    for (int y = 0; y < page.m_nHeight; ++y)
        for (int x = 0; x < page.m_nWidth; ++x) {
            const double wave = std::sin(0.35 * x + 3.0 * std::sin(0.05 * y)) * std::sin(0.21 * y + 2.0 * std::sin(0.04 * x));
            const int shade = 255 - static_cast<int>(70 * (0.5 + 0.5 * wave));
            unsigned char& p = page.m_ppRows[y][x];
            p = static_cast<unsigned char>(std::min<int>(p, shade));
        }
}

// Two copies of the page side by side, as both sides of a card scanned together.
CRawImage SideBySide(const CRawImage& page) {
    CRawImage out;
    out.Init(2 * page.m_nWidth, page.m_nHeight, 8, 300);
    for (int y = 0; y < page.m_nHeight; ++y)
        for (int x = 0; x < page.m_nWidth; ++x) {
            // The left side keeps only the text above the zone (a card's front has no zone).
            out.m_ppRows[y][x] = y < page.m_nHeight / 2 ? page.m_ppRows[y][x] : 255;
            out.m_ppRows[y][page.m_nWidth + x] = page.m_ppRows[y][x];
        }
    return out;
}

// A page's options: the size, no turn unless given, the other defaults of the page maker.
MrzPageOptions PageOptions(int width, int height, double maxAngleDegrees = 0) {
    MrzPageOptions options;
    options.width = width;
    options.height = height;
    options.maxAngleDegrees = maxAngleDegrees;
    return options;
}

// A photograph's options: PageOptions with noise of the given sigma and a JPEG pass of the given
// quality.
MrzPageOptions PhotoOptions(int width, int height, double maxAngleDegrees, double noise = 4, int jpegQuality = 80) {
    MrzPageOptions options = PageOptions(width, height, maxAngleDegrees);
    options.noise = noise;
    options.jpegQuality = jpegQuality;
    return options;
}

// A check digit printed wrong: the next digit ('<' printed as 1).
void Misprint(char& check) { check = check == '9' ? '0' : check == '<' ? '1' : static_cast<char>(check + 1); }

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line;
    return out;
}

class ZoneRoad : public SampleDataZoneTest {
protected:

public:
    // Writes the page as a JPEG (as photographs and most scans come) and reads it by the road;
    // the zone left in the results.
    static std::string Read(const CRawImage& page, const std::string& name) {
        const std::string path = testsupport::TempDir() + "/zone-road-" + name + ".jpg";
        CRawImage copy(page);
        EXPECT_EQ(copy.Save(path.c_str(), 0), 1) << path;
        wchar_t zone[512];
        ReadZoneOf(testsupport::Wide(path).c_str(), zone, 512);
        return std::string(zone, zone + std::wcslen(zone));
    }
};

// A page of other text is no document: the classifier names one of the requested kinds all
// the same, and the road answers a refusal (its kind's credibility check) rather than that kind
// with invented fields.
TEST_F(ZoneRoad, MainRoadRefusesAPageOfOtherText) {
    const CRawImage page = testsupport::MakePrintedPage(856, 540, 11, 14);
    const std::string path = testsupport::TempDir() + "/zone-road-other-text.jpg";
    CRawImage copy(page);
    ASSERT_EQ(copy.Save(path.c_str(), 0), 1) << path;
    EXPECT_EQ(ReadMainRoad(testsupport::Wide(path).c_str()), -6);
}

struct PageCase {
    const char* name;
    int kind;            // 3 two lines of 44, 2 two of 36, 1 three of 30
    int width, height;   // the page; the zone spans 88 % of its width
    unsigned long turn;  // rotation option applied to the page (0 none, 1 clockwise, 2 half, 3 anti)
    bool guilloche;
    bool sideBySide;
};

class ZoneRoadPages : public ZoneRoad, public ::testing::WithParamInterface<PageCase> {};

// Every failure class of the real documents, each on a random zone.
TEST_P(ZoneRoadPages, ReadsTheZoneExactly) {
    const PageCase& c = GetParam();
    std::mt19937 random(7 + c.kind);
    for (int n = 0; n < 1; ++n) {
        MrzPageOptions options;
        options.width = c.width;
        options.height = c.height;
        options.maxAngleDegrees = 1.0;
        options.noise = 4;
        options.jpegQuality = 80;
        MrzPage page = MakeMrzPage(random, c.kind, options);
        ASSERT_FALSE(page.image.IsEmpty());
        if (c.guilloche) AddGuilloche(page.image);
        CRawImage image = c.sideBySide ? SideBySide(page.image) : page.image;
        if (c.turn != 0) image.Rotate(nullptr, c.turn, 0);
        EXPECT_EQ(Read(image, c.name), Joined(page.lines)) << c.name << " page " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FailureClasses, ZoneRoadPages,
    ::testing::Values(PageCase{"small_passport", 3, 500, 350, 0, false, false},  // glyphs about 10 pixels high
                      PageCase{"small_card", 1, 330, 230, 0, false, false},
                      PageCase{"small_card36", 2, 460, 320, 0, false, false},
                      PageCase{"turned_clockwise", 3, 700, 500, 1, false, false},
                      PageCase{"turned_anticlockwise", 1, 500, 340, 3, false, false},
                      PageCase{"upside_down", 3, 700, 500, 2, false, false},
                      PageCase{"guilloche", 3, 600, 420, 0, true, false},
                      PageCase{"guilloche_card", 1, 450, 300, 0, true, false},
                      PageCase{"side_by_side", 1, 400, 260, 0, false, true},
                      PageCase{"card_photo", 1, 900, 620, 0, false, false}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// Pages photographed on a desk: turned by any angle in the plane, a quarter or half turn among
// them, seen at a slant, lit unevenly with a glare spot on the page's upper half, defocused,
// noised and passed through JPEG, the page covering a third to nearly all of the frame.  The
// zone is found at any angle and cut out straightened; the same photograph read at a quarter of
// its pixels gives the same zone.
TEST_F(ZoneRoad, PhotographedPagesAreReadAtAnyAngleAndSize) {
    struct PhotoCase {
        const char* name;
        int kind;
        double angle, keystone, glare, blur, cover;
        int frameWidth, frameHeight;
    };
    for (const PhotoCase& c : {PhotoCase{"passport_23", 3, 23, 0.15, 0.8, 0.8, 0.45, 1280, 960},
                               PhotoCase{"card_quarter", 1, 101, 0.1, 0, 1.2, 0.6, 960, 1280},
                               PhotoCase{"card36_half", 2, -160, 0.22, 0.7, 0.5, 0.5, 1280, 720},
                               PhotoCase{"passport_large", 3, -34, 0.05, 0, 1.6, 0.5, 2000, 1500}}) {
        std::mt19937 random(3);
        MrzPageOptions options = PageOptions(880, 620);
        options.noise = 0;
        options.jpegQuality = 0;
        const MrzPage page = MakeMrzPage(random, c.kind, options);
        ASSERT_FALSE(page.image.IsEmpty());
        testsupport::PagePhotoOptions photo;
        photo.frameWidth = c.frameWidth;
        photo.frameHeight = c.frameHeight;
        photo.cover = c.cover;
        photo.angleDegrees = c.angle;
        photo.keystone = c.keystone;
        photo.glare = c.glare;
        photo.blur = c.blur;
        photo.noise = 4;
        photo.jpegQuality = 80;
        const CRawImage image = testsupport::PagePhoto(page.image, photo);
        ASSERT_FALSE(image.IsEmpty());
        EXPECT_EQ(Read(image, c.name), Joined(page.lines)) << c.name;
        if (c.frameWidth >= 2000) {
            CRawImage smaller;
            CRawImage(image).ReduceImage(&smaller, 2);
            EXPECT_EQ(Read(smaller, std::string(c.name) + "_half"), Joined(page.lines)) << c.name << " at half its size";
        }
    }
}

// A passport page photographed small, its zone standing near vertical with its characters 12
// pixels apart, in a frame of 2560x1920 (a smaller frame's photograph laid on a plain desk of that
// size): the working copy runs the characters together, and the zone is found at twice its
// resolution and read exactly through the road.
TEST_F(ZoneRoad, AZonePhotographedSmallInALargeFrameIsRead) {
    std::mt19937 random(11);
    const MrzPage page = MakeMrzPage(random, 3, testsupport::CleanPageOptions());
    ASSERT_FALSE(page.image.IsEmpty());
    const double scale = 12 / ((page.zone.right - page.zone.left) / 43.6);
    testsupport::PagePhotoOptions photo;
    photo.frameWidth = 900;
    photo.frameHeight = 900;
    photo.angleDegrees = 96;
    photo.keystone = 0.1;
    photo.cover = scale * scale * page.image.m_nWidth * page.image.m_nHeight / (900.0 * 900);
    photo.blur = 0.5;
    photo.jpegQuality = 85;
    const CRawImage shot = testsupport::PagePhoto(page.image, photo);
    ASSERT_FALSE(shot.IsEmpty());
    CRawImage frame;
    ASSERT_TRUE(frame.Init(2560, 1920, 8, 300));
    for (int y = 0; y < frame.m_nHeight; ++y) std::fill_n(frame.m_ppRows[y], frame.m_nWidth, 90);
    for (int y = 0; y < shot.m_nHeight; ++y) std::copy_n(shot.m_ppRows[y], shot.m_nWidth, frame.m_ppRows[600 + y] + 1200);
    EXPECT_EQ(Read(frame, "small_near_vertical"), Joined(page.lines));
}

// An 8-bit image resampled to width x height (each pixel its block's mean; the scales across and
// down may differ), its greys scaled by gain.
CRawImage Squashed(const CRawImage& image, int width, int height, double gain) {
    CRawImage out;
    out.Init(width, height, 8, 96);
    const double sx = static_cast<double>(image.m_nWidth) / width, sy = static_cast<double>(image.m_nHeight) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
            const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
            long sum = 0, n = 0;
            for (int j = y0; j < std::min(y1, image.m_nHeight); ++j)
                for (int i = x0; i < std::min(x1, image.m_nWidth); ++i, ++n) sum += image.m_ppRows[j][i];
            out.m_ppRows[y][x] = static_cast<unsigned char>(std::min(255.0, gain * static_cast<double>(sum) / std::max(1L, n)));
        }
    return out;
}

// The grey photograph in colour with a red stamp's strokes across it (diagonal bands, the ink
// under them kept black).
CRawImage Stamped(const CRawImage& grey) {
    CRawImage out;
    out.Init(grey.m_nWidth, grey.m_nHeight, 24, 96);
    const int width = std::max(4, grey.m_nWidth / 80);
    for (int y = 0; y < grey.m_nHeight; ++y)
        for (int x = 0; x < grey.m_nWidth; ++x) {
            const int g = grey.m_ppRows[y][x];
            const bool stroke = (x + y) % (4 * width) < width;
            unsigned char* p = out.m_ppRows[y] + 3 * x;  // blue, green, red
            p[0] = p[1] = static_cast<unsigned char>(stroke ? g * 70 / 255 : g);
            p[2] = static_cast<unsigned char>(stroke ? g * 215 / 255 : g);
        }
    return out;
}

// Photographs as users send them: a zone square to the frame under defocus and a keystone (the
// scans' search alone finds no zone there), a glare band across the zone at a keystone (its
// characters faint; under the stronger band no longer marks at all, the lines' pieces either
// side of it joined), a card in a small photograph at 23 degrees (characters a few pixels high), a dim
// photograph squashed to a square, a red stamp across the zone, a page whose zone slants by 15
// degrees, and a passport held in
// a hand in a portrait video frame (at half a 2160x3840 frame's size, to keep the test quick).
TEST_F(ZoneRoad, PhotographsAsSentAreRead) {
    struct PhotoCase {
        const char* name;
        int kind;
        unsigned seed;
        double angle, keystone, band, blur, cover, light, noise;
        int quality, frameWidth, frameHeight;
        bool hand;
        int squashedWidth, squashedHeight;  // 0: as photographed
        double gain;
        bool stamp;
    };
    for (const PhotoCase& c : {PhotoCase{"passport_square", 3, 5, -4, 0.2, 0, 1.5, 0.45, 0.6, 5, 85, 1920, 1080, false, 0, 0, 1, false},
                               PhotoCase{"card_square", 1, 5, 3, 0.2, 0, 1.5, 0.45, 0.6, 5, 85, 1600, 1200, false, 0, 0, 1, false},
                               PhotoCase{"passport_glare_band", 3, 1, 12, 0.22, 0.7, 0.8, 0.6, 0.7, 3, 80, 1600, 1200, false, 0, 0, 1, false},
                               PhotoCase{"passport_strong_glare_band", 3, 1, 12, 0.22, 0.85, 0.8, 0.6, 0.7, 3, 80, 1600, 1200, false, 0, 0, 1, false},
                               PhotoCase{"card_thumbnail", 1, 2, 23, 0.05, 0, 0.4, 0.95, 0.7, 3, 88, 480, 360, false, 0, 0, 1, false},
                               PhotoCase{"passport_dim_squashed", 3, 1, 4, 0.1, 0, 0.8, 0.7, 0.6, 3, 85, 1600, 1200, false, 512, 512, 0.45, false},
                               PhotoCase{"passport_slant_15", 3, 1, 15, 0.1, 0, 1.0, 0.6, 0.7, 3, 80, 1600, 1200, false, 0, 0, 1, false},
                               PhotoCase{"passport_in_hand", 3, 2, -8, 0.15, 0, 1.5, 0.35, 0.7, 3, 80, 1080, 1920, true, 0, 0, 1, false},
                               PhotoCase{"passport_red_stamp", 3, 1, -20, 0.1, 0, 0.8, 0.6, 0.7, 3, 80, 1600, 1200, false, 0, 0, 1, true}}) {
        std::mt19937 random(c.seed);
        MrzPageOptions options = PageOptions(880, 620);
        options.noise = 0;
        options.jpegQuality = 0;
        const MrzPage page = MakeMrzPage(random, c.kind, options);
        ASSERT_FALSE(page.image.IsEmpty());
        testsupport::PagePhotoOptions photo;
        photo.frameWidth = c.frameWidth;
        photo.frameHeight = c.frameHeight;
        photo.cover = c.cover;
        photo.angleDegrees = c.angle;
        photo.keystone = c.keystone;
        photo.glareBand = c.band;
        photo.blur = c.blur;
        photo.light = c.light;
        photo.hand = c.hand;
        photo.noise = c.noise;
        photo.jpegQuality = c.quality;
        CRawImage image = testsupport::PagePhoto(page.image, photo);
        ASSERT_FALSE(image.IsEmpty());
        if (c.squashedWidth > 0) image = Squashed(image, c.squashedWidth, c.squashedHeight, c.gain);
        if (c.stamp) image = Stamped(image);
        EXPECT_EQ(Read(image, c.name), Joined(page.lines)) << c.name;
    }
}

// Pages photographed small under a flat light: every grey of the photograph taken to a quarter
// or so of itself about grey 150, blurred by 1.2 to 1.6 pixels, with noise.  The zone is found,
// but its cut's strokes stand less deep under their paper than the templates' binarising takes for
// ink, and its lines read empty or in part; the cut's lines measured and read with its greys
// stretched to a usual light's depth read the zone printed.  (The first look reads as printed
// either way.)
TEST_F(ZoneRoad, PagesUnderAFlatLightAreRead) {
    struct FlatCase {
        const char* name;
        int kind;
        unsigned seed;
        double angle, blur, contrast;
    };
    for (const FlatCase& c : {FlatCase{"card_flat", 1, 11, -5, 1.3, 0.25}, FlatCase{"card_flatter", 1, 13, -7, 1.2, 0.22},
                              FlatCase{"card_of_36_flat", 2, 15, -9, 1.3, 0.25}, FlatCase{"card_of_36_blurred_flat", 2, 16, 10, 1.5, 0.28},
                              FlatCase{"passport_flat", 3, 19, -13, 1.3, 0.25}, FlatCase{"passport_blurred_flat", 3, 22, 16, 1.6, 0.3}}) {
        std::mt19937 random(c.seed);
        const MrzPage page = MakeMrzPage(random, c.kind, testsupport::CleanPageOptions());
        ASSERT_FALSE(page.image.IsEmpty());
        testsupport::PagePhotoOptions photo;
        photo.frameWidth = 1600;
        photo.frameHeight = 1200;
        photo.cover = 0.35;
        photo.angleDegrees = c.angle;
        photo.blur = c.blur;
        photo.noise = 0;
        photo.jpegQuality = 0;
        CRawImage image = testsupport::PagePhoto(page.image, photo);
        ASSERT_FALSE(image.IsEmpty());
        std::mt19937 grain(c.seed);
        std::normal_distribution<double> noise(0, 2);
        for (int y = 0; y < image.m_nHeight; ++y)
            for (int x = 0; x < image.m_nWidth; ++x) {
                const double grey = 150 + (image.m_ppRows[y][x] - 150) * c.contrast + noise(grain);
                image.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(grey), 0L, 255L));
            }
        EXPECT_EQ(Read(image, c.name), Joined(page.lines)) << c.name;
    }
}

// One scene photographed in frames from a third of a megapixel to four (a card at 23 degrees, a
// passport at -34 with a keystone; the lens's blur scaled with the frame): each copy reads the
// zone printed.  The zone is cut at one pitch from every copy, enlarged or reduced, so no size
// reads it otherwise.
TEST_F(ZoneRoad, OnePhotographReadsTheSameZoneAtEverySize) {
    struct Scene {
        const char* name;
        int kind;
        unsigned seed;
        double angle, keystone, blur, light;
    };
    struct Size {
        int width, height;
    };
    for (const Scene& scene : {Scene{"card_23", 1, 2, 23, 0.05, 0.6, 0.7}, Scene{"passport_34", 3, 1, -34, 0.15, 0.8, 0.6}}) {
        std::mt19937 random(scene.seed);
        MrzPageOptions options = PageOptions(880, 620);
        options.noise = 0;
        options.jpegQuality = 0;
        const MrzPage page = MakeMrzPage(random, scene.kind, options);
        ASSERT_FALSE(page.image.IsEmpty());
        for (const Size& size : {Size{640, 480}, Size{1600, 1200}, Size{2400, 1800}}) {
            testsupport::PagePhotoOptions photo;
            photo.frameWidth = size.width;
            photo.frameHeight = size.height;
            photo.cover = 0.85;
            photo.angleDegrees = scene.angle;
            photo.keystone = scene.keystone;
            // The lens's blur and the sensor's noise are the frame's: a larger frame blurs over
            // more of its pixels.
            photo.blur = scene.blur * size.width / 1000.0;
            photo.light = scene.light;
            photo.noise = 3;
            photo.jpegQuality = 85;
            const CRawImage image = testsupport::PagePhoto(page.image, photo);
            ASSERT_FALSE(image.IsEmpty());
            const std::string name = std::string(scene.name) + "_" + std::to_string(size.width);
            EXPECT_EQ(Read(image, name), Joined(page.lines)) << name;
        }
    }
}

// A zone printed with a wrong check digit is handed back as printed, not as a valid zone.
TEST_F(ZoneRoad, ZonePrintedWithAWrongCheckDigitComesBackAsPrinted) {
    std::mt19937 random(21);
    std::vector<std::string> lines = testsupport::RandomZoneLines(random, 3);
    Misprint(lines[1][9]);  // the document number's check digit
    const MrzPage page = MakeMrzPage(random, 3, lines, PageOptions(600, 420));
    ASSERT_FALSE(page.image.IsEmpty());
    EXPECT_EQ(Read(page.image, "wrong_check"), Joined(lines));
}

// Card zones whose first character, the document's kind, has ink printed over it (a stroke of
// the text above, a stamp's line rising from its top): the letter comes back as one that opens a
// card's zone, not as the letter the stroke makes of it (Y for I).
TEST_F(ZoneRoad, FirstCharacterUnderAnOverprintReadsAsADocumentCode) {
    std::mt19937 random(41);
    for (int n = 0; n < 3; ++n) {
        MrzPageOptions options = PageOptions(330, 230);
        options.noise = 4;
        options.jpegQuality = 0;
        MrzPage page = MakeMrzPage(random, 1, options);
        ASSERT_FALSE(page.image.IsEmpty());
        const int charWidth = static_cast<int>((page.zone.right - page.zone.left) / 30);
        const int lineHeight = static_cast<int>((page.zone.bottom - page.zone.top) / 3);
        const int x0 = static_cast<int>(page.zone.left), middle = x0 + charWidth / 2;
        int top = static_cast<int>(page.zone.top);  // the first character's ink top
        auto inked = [&](int y) {
            for (int x = x0; x < x0 + charWidth; ++x)
                if (page.image.m_ppRows[y][x] < 128) return true;
            return false;
        };
        while (top < page.zone.top + lineHeight && !inked(top)) ++top;
        for (int y = std::max(top - lineHeight / 2, 0); y <= top + 1; ++y) page.image.m_ppRows[y][middle] = 40;
        EXPECT_EQ(Read(page.image, "overprint" + std::to_string(n)), Joined(page.lines)) << "page " << n;
    }
}

// Slanting passport pages whose zones print every check digit wrong (a specimen, a void
// document): the straightened zone, read more surely than the crop as it stands (whose band
// cuts the lines' ends: a character misread or lost, a line one short), comes back as printed
// although no check digit agrees in either reading.
TEST_F(ZoneRoad, SlantingZonesWithFailingCheckDigitsComeBackAsPrinted) {
    for (const unsigned seed : {12u, 16u, 36u, 40u}) {
        std::mt19937 random(seed);
        std::vector<std::string> lines = testsupport::RandomZoneLines(random, 3);
        for (const size_t at : {9, 19, 27, 42, 43}) Misprint(lines[1][at]);
        MrzPageOptions options = PageOptions(600, 420, 1.0);
        options.noise = 4;
        options.jpegQuality = 80;
        const MrzPage page = MakeMrzPage(random, 3, lines, options);
        ASSERT_FALSE(page.image.IsEmpty());
        EXPECT_EQ(Read(page.image, "failing_checks" + std::to_string(seed)), Joined(lines)) << "seed " << seed;
    }
}

// Zones photographed at a slant of one or two degrees across a small page: the far end of each
// line drifts to the height of the next, so the zone's lines run into one band of the rows and no
// line stands apart (or, on a card, two of its three lines run together).  The band is
// straightened and the zone read.
TEST_F(ZoneRoad, ZonesWhoseLinesRunTogetherAtASlantAreRead) {
    struct SlantCase {
        int kind;
        int width, height;
        double angleDegrees;
    };
    for (const SlantCase& c : {SlantCase{3, 600, 420, 1.0}, SlantCase{3, 800, 560, 1.6}, SlantCase{2, 600, 420, -1.4},
                               SlantCase{1, 450, 300, 1.3}}) {
        std::mt19937 random(1);
        const std::vector<std::string> lines = testsupport::RandomZoneLines(random, c.kind);
        MrzPageOptions options = PageOptions(c.width, c.height);
        options.angleDegrees = c.angleDegrees;
        options.noise = 4;
        options.jpegQuality = 80;
        const MrzPage page = MakeMrzPage(random, c.kind, lines, options);
        ASSERT_FALSE(page.image.IsEmpty());
        EXPECT_EQ(Read(page.image, "slant" + std::to_string(c.width)), Joined(lines))
            << c.width << "x" << c.height << " at " << c.angleDegrees << " degrees";
    }
}

// Small card photographs (330 pixels wide, glyphs about nine pixels high) turned by about one
// degree: each line drifts along the zone by a good part of its height, its ends cut by the line's
// band, while the lines still stand apart.  The slant is measured and the zone straightened.
TEST_F(ZoneRoad, SmallCardZonesAtASlightSlantAreStraightened) {
    for (const unsigned seed : {101u, 102u, 107u, 110u}) {
        std::mt19937 random(seed);
        const MrzPage page = MakeMrzPage(random, 1, PhotoOptions(330, 231, 1.5, 5, 70));
        ASSERT_FALSE(page.image.IsEmpty());
        EXPECT_EQ(Read(page.image, "small_slant" + std::to_string(seed)), Joined(page.lines))
            << "seed " << seed << " at " << page.angleDegrees << " degrees";
    }
}

// Bold print in a small photograph: the page's ink spread by two pixels, blurred, then the page
// halved (glyphs about 10 pixels high whose strokes run into one another, the notch of an M filled
// with grey).
CRawImage BoldBlurredPhoto(const CRawImage& printed) {
    const int w = printed.m_nWidth, h = printed.m_nHeight;
    auto at = [&](const CRawImage& image, int x, int y) {
        return image.m_ppRows[std::clamp(y, 0, h - 1)][std::clamp(x, 0, w - 1)];
    };
    CRawImage spread(printed), blurred(printed), photo;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char darkest = 255;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) darkest = std::min(darkest, at(printed, x + dx, y + dy));
            spread.m_ppRows[y][x] = darkest;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += at(spread, x + dx, y + dy);
            blurred.m_ppRows[y][x] = static_cast<unsigned char>(sum / 9);
        }
    blurred.ReduceImage(&photo, 2);
    return photo;
}

// A page of the kind printing lines (noised, through JPEG) made such a photograph; empty when the
// page could not be rendered.
CRawImage BoldBlurredZonePhoto(std::mt19937& random, int kind, const std::vector<std::string>& lines, int width,
                               int height) {
    const MrzPage page = MakeMrzPage(random, kind, lines, PhotoOptions(width, height, 0));
    return page.image.IsEmpty() ? CRawImage() : BoldBlurredPhoto(page.image);
}

// The zone of such a photograph is read.
TEST_F(ZoneRoad, BoldBlurredPrintInASmallPhotographIsRead) {
    for (const unsigned seed : {4u, 12u}) {
        std::mt19937 random(seed);
        const std::vector<std::string> lines = testsupport::RandomZoneLines(random, 3);
        const CRawImage photo = BoldBlurredZonePhoto(random, 3, lines, 1000, 700);
        ASSERT_FALSE(photo.IsEmpty());
        EXPECT_EQ(Read(photo, "bold" + std::to_string(seed)), Joined(lines)) << "seed " << seed;
    }
}

// A small photograph of a card zone of bold print, blurred: neighbouring glyphs run together
// (a filler with a filler, an N with an O) and a line comes out a character or two short; each
// line's characters are cut again at the zone's pitch.  Not read yet: every line comes out of
// its count, but a 5 of the optional data (and, with the older letter repairs, the birth date's
// check digit) reads S.
TEST_F(ZoneRoad, DISABLED_BoldGlyphsThatRunTogetherAreCutAtTheZonesPitch) {
    std::mt19937 random(6);
    std::vector<std::string> lines = testsupport::RandomZoneLines(random, 1);
    lines[2] = "ESPANOLA<ESPANOLA<<CARMEN<<<<<";
    MrzPageOptions options = PhotoOptions(700, 640, 0);
    options.zoneBoldness = 2.0;
    options.blur = 2.8;
    const MrzPage page = MakeMrzPage(random, 1, lines, options);
    ASSERT_FALSE(page.image.IsEmpty());
    EXPECT_EQ(Read(page.image, "bold_run_together"), Joined(lines));
}

// A visa zone of two lines of 36 in such a photograph, its document number and dates full of
// zeros: the O of the nationality reads about as much a 0 (and a 0 as much an O), and the zone
// comes back as printed, letters in the code and digits in the checked fields.
TEST_F(ZoneRoad, LettersAndZerosOfABoldBlurredVisaZoneComeBackAsPrinted) {
    auto withCheck = [](const std::string& field) { return field + static_cast<char>('0' + testsupport::ReferenceDigit(field)); };
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        auto digits = [&](int n) {
            std::string out;
            for (int i = 0; i < n; ++i) out += random() % 2 ? '0' : static_cast<char>('1' + random() % 9);
            return out;
        };
        std::vector<std::string> lines = testsupport::RandomZoneLines(random, 2);
        lines[0][0] = 'V';
        // One draw per statement: the operands of + are evaluated in an order the compiler chooses.
        const std::string number = digits(7), birthYear = digits(1), birthDay = digits(3), expiry = digits(4);
        std::string line2 = withCheck("AD" + number) + "UTO" + withCheck("7" + birthYear + "0" + birthDay) + "M" +
                            withCheck("30" + expiry) + "<<<<<<<";
        line2 += static_cast<char>('0' + testsupport::ReferenceDigit(line2.substr(0, 10) + line2.substr(13, 7) +
                                                                     line2.substr(21, 14)));
        ASSERT_EQ(line2.size(), 36u);
        lines[1] = line2;
        const CRawImage photo = BoldBlurredZonePhoto(random, 2, lines, 900, 640);
        ASSERT_FALSE(photo.IsEmpty());
        EXPECT_EQ(Read(photo, "bold_visa" + std::to_string(seed)), Joined(lines)) << "seed " << seed;
    }
}

// Small passport pages (glyphs about 11 pixels high) whose document or personal numbers print
// the letter O: read as 0 about as well as O, it is not taken for the letter the check digit
// asks (a number printed with a 0 there and its check digit failing reads alike, and must come
// back failing): the zone comes back as printed, or with the 0 and its checks failing.
TEST_F(ZoneRoad, LettersOfNumbersOnSmallPagesAreNotMadeToAgree) {
    for (const auto& [seed, angle] : {std::pair{9u, 0.0}, {11u, 0.0}, {1u, 1.0}}) {
        std::mt19937 random(seed);
        const MrzPage page = MakeMrzPage(random, 3, PhotoOptions(500, 350, angle));
        ASSERT_FALSE(page.image.IsEmpty());
        const std::string got = Read(page.image, "small_letters" + std::to_string(seed));
        ASSERT_EQ(got.size(), 88u) << "seed " << seed;
        EXPECT_TRUE(testsupport::AsPrintedOrFailingWithZerosForOs({got.substr(0, 44), got.substr(44)}, page.lines))
            << "seed " << seed << ": " << got;
    }
}

// Line art of a colour security print crossing the last zone line of a small photographed page
// (glyphs about 14 pixels high, as on a data page photographed whole): a thin violet arc running
// along the glyphs' lower half joins them once binarised.  The page of seed, read by the road.
std::string ReadLineArtPage(unsigned seed) {
    std::mt19937 random(seed);
    MrzPageOptions options = PageOptions(900, 630, 1.0);
    options.noise = 4;
    options.jpegQuality = 85;
    options.colour = 1;
    options.lineArtArcs = 1;
    const MrzPage page = MakeMrzPage(random, 3, options);
    if (page.image.IsEmpty()) return "no page";
    const std::string got = ZoneRoad::Read(page.image, "line_art" + std::to_string(seed));
    return got == Joined(page.lines) ? "read" : got;
}

// Arcs that leave the glyphs apart enough for the reading to hold every character.
TEST_F(ZoneRoad, ColouredLineArtAcrossTheZoneIsNotReadAsInk) {
    EXPECT_EQ(ReadLineArtPage(52), "read");
}

// Not read yet: a run of characters is lost and the check digits fail.  The arc keeps too little
// of its colour through the photograph's JPEG for a reading with coloured ink turned light to drop
// it (tried; it reads none of these pages), and it is about two thirds as dark as the glyphs.
TEST_F(ZoneRoad, DISABLED_ColouredLineArtJoiningTheGlyphsIsNotReadAsInk) {
    for (const unsigned seed : {51u, 53u, 54u}) EXPECT_EQ(ReadLineArtPage(seed), "read") << "seed " << seed;
}

// Colour pages scanned a quarter turned with a red stamp printed above the zone, its ring
// reaching the first line's glyph tops: in the usual grey the ring joins the first line, whose
// band then holds it and whose reading fails.
struct StampCase {
    unsigned seed;
    int kind;
    int width, height;
    unsigned long turn;
    double at, drop;  // the stamp's place along the zone and how far it reaches into the first line
};

std::string ReadStampedPage(const StampCase& c) {
    std::mt19937 random(c.seed);
    MrzPageOptions options = PhotoOptions(c.width, c.height, 0, 4, 85);
    options.colour = 1;
    options.stamp = true;
    options.stampAt = c.at;
    options.stampDrop = c.drop;
    MrzPage page = MakeMrzPage(random, c.kind, options);
    if (page.image.IsEmpty()) return "no page";
    page.image.Rotate(nullptr, c.turn, 0);
    const std::string got = ZoneRoad::Read(page.image, "red_stamp" + std::to_string(c.seed));
    return got == Joined(page.lines) ? "read" : got;
}

TEST_F(ZoneRoad, QuarterTurnedPagesWithARedStampAboveTheZoneAreRead) {
    for (const StampCase& c : {StampCase{65, 1, 600, 400, 1, 0.4, 0.3}, StampCase{62, 3, 900, 640, 3, 0.3, 0.2}})
        EXPECT_EQ(ReadStampedPage(c), "read") << "seed " << c.seed;
}

// Stamps whose ring crosses the first line's glyphs further.
TEST_F(ZoneRoad, QuarterTurnedPagesWithAStampOverTheFirstLineAreRead) {
    for (const StampCase& c : {StampCase{63, 1, 500, 340, 3, 0.6, 0.2}, StampCase{67, 3, 700, 500, 3, 0.5, 0.25}})
        EXPECT_EQ(ReadStampedPage(c), "read") << "seed " << c.seed;
}

// Not read yet: a ring crossing the first line's glyphs where a letter is lost or read from the
// ring and the check digits do not tell.
TEST_F(ZoneRoad, DISABLED_QuarterTurnedPagesWithAStampDeepOverTheFirstLineAreRead) {
    EXPECT_EQ(ReadStampedPage(StampCase{62, 3, 900, 640, 3, 0.6, 0.3}), "read");
}

// Small scans (455x330) of pages on ruled paper: grey rows of the form's background cross the
// zone's lines, so that the glyphs of a line hang together on them once binarised.
struct RuledCase {
    unsigned seed;
    int kind;
    int pitch;           // rows from one rule to the next
    unsigned char grey;  // the rules' grey
};

std::string ReadRuledScan(const RuledCase& c) {
    std::mt19937 random(c.seed);
    MrzPageOptions options = PhotoOptions(455, 330, 0, 4, 85);
    options.ruledPitch = c.pitch;
    options.ruledGrey = c.grey;
    const MrzPage page = MakeMrzPage(random, c.kind, options);
    if (page.image.IsEmpty()) return "no page";
    const std::string got = ZoneRoad::Read(page.image, "ruled" + std::to_string(c.seed));
    return got == Joined(page.lines) ? "read" : got;
}

TEST_F(ZoneRoad, SmallScansWithRuledLinesAcrossTheZoneAreRead) {
    for (const RuledCase& c : {RuledCase{73, 2, 9, 100}, RuledCase{78, 2, 8, 120}, RuledCase{79, 3, 10, 120},
                               RuledCase{81, 2, 10, 130}})
        EXPECT_EQ(ReadRuledScan(c), "read") << "seed " << c.seed;
}

// Cards' zones (three lines of 30) and passports on ruled paper, the rules seven or five rows apart
// or lighter than the zone's ink: a rule is erased where it is not darker, so that glyph strokes
// lying along it stay (an O keeps its round top, an L its foot), and a light rule is found whole.
TEST_F(ZoneRoad, SmallScansWithDenseOrLightRulesAreRead) {
    for (const RuledCase& c : {RuledCase{71, 3, 7, 120}, RuledCase{74, 3, 5, 170}, RuledCase{75, 1, 7, 120},
                               RuledCase{76, 3, 9, 140}, RuledCase{77, 3, 9, 110}, RuledCase{80, 1, 9, 100}})
        EXPECT_EQ(ReadRuledScan(c), "read") << "seed " << c.seed;
}

// Names printed under a blur down the page (a camera or a scanner moving along it): the thin
// arms of an E fade while its stem stays dark, and the recogniser finds the E about as much an F
// (or an H); no check digit covers names.  The page of seed, with its names in names.
MrzPage FadedArmsPage(unsigned seed, std::string& names) {
    std::mt19937 random(seed);
    std::vector<std::string> lines = testsupport::RandomZoneLines(random, 1);
    names.clear();  // words of letters that differ by an arm or a middle stroke
    while (names.size() < 30) {
        for (int k = 4 + static_cast<int>(random() % 5); k > 0; --k) names += "EFMHNAEM"[random() % 8];
        names += random() % 2 ? "<" : "<<";
    }
    names.resize(30, '<');
    lines[2] = names;
    MrzPageOptions options = PageOptions(330, 230);
    options.noise = 4;
    options.jpegQuality = 80;
    options.blurDown = 1.1;
    return MakeMrzPage(random, 1, lines, options);
}

// On these pages the names come back as printed, the true Fs and Hs among them too (the lines
// above may lose a B to the blur: not this class).
TEST_F(ZoneRoad, NamesWithFadedArmsComeBackAsPrinted) {
    for (const unsigned seed : {102u, 106u, 117u, 118u}) {
        std::string names;
        const MrzPage page = FadedArmsPage(seed, names);
        ASSERT_FALSE(page.image.IsEmpty());
        const std::string got = Read(page.image, "faded_arms" + std::to_string(seed));
        ASSERT_EQ(got.size(), 90u) << "seed " << seed;
        EXPECT_EQ(got.substr(60), names) << "seed " << seed;
    }
}

// A page whose lines 1 and 2 agree with every check digit only once the crop's middle greys are
// lightened (the reading kept), which fades the arms of the names' Es further.
TEST_F(ZoneRoad, NamesOfALightenedReadingKeepTheirFadedArms) {
    std::string names;
    const MrzPage page = FadedArmsPage(100, names);
    ASSERT_FALSE(page.image.IsEmpty());
    const std::string got = Read(page.image, "faded_arms100");
    ASSERT_EQ(got.size(), 90u);
    EXPECT_EQ(got.substr(60), names);
}

// Es whose foot bars printed faint (at a third of the ink's contrast), in a names line on a
// sharp card: the recogniser finds each about as much an F, whose foot holds too little ink for
// the foot-bar rule, and only the second look at the glyph with its faint strokes darkened tells
// the E.  They come back as printed, and the F printed among the names stays an F.
TEST_F(ZoneRoad, NamesWithFaintFootBarsComeBackAsPrinted) {
    const std::string names = "ELENA<<HEMMER<BENEDEK<FRANZ<<<";
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        std::vector<std::string> lines = testsupport::RandomZoneLines(random, 1);
        lines[2] = names;
        std::vector<std::string> bare = lines;
        for (const size_t at : {0u, 8u, 15u}) bare[2][at] = 'F';
        MrzPageOptions options = PageOptions(450, 300);
        options.noise = 4;
        const MrzPage page = testsupport::MakeFadedStrokesPage(seed, 1, lines, bare, 0.32, options);
        ASSERT_FALSE(page.image.IsEmpty());
        const std::string got = Read(page.image, "faint_foot_bars" + std::to_string(seed));
        ASSERT_EQ(got.size(), 90u) << "seed " << seed;
        EXPECT_EQ(got.substr(60), names) << "seed " << seed;
    }
}

// A card whose names are drawn from `letters` and whose issuing state and nationality are `code`,
// printed under a blur down the page of `blurDown` (MakeMrzPage): the page of seed, with its
// names in names.
MrzPage BlurredNamesCard(unsigned seed, const std::string& letters, const std::string& code, double blurDown,
                         std::string& names) {
    std::mt19937 random(seed);
    std::vector<std::string> lines = testsupport::RandomZoneLines(random, 1);
    names.clear();
    while (names.size() < 30) {
        for (int k = 4 + static_cast<int>(random() % 5); k > 0; --k) names += letters[random() % letters.size()];
        names += random() % 2 ? "<" : "<<";
    }
    names.resize(30, '<');
    lines[2] = names;
    lines[0].replace(2, 3, code);
    lines[1].replace(15, 3, code);
    MrzPageOptions options = PageOptions(330, 230);
    options.noise = 4;
    options.jpegQuality = 80;
    options.blurDown = blurDown;
    return MakeMrzPage(random, 1, lines, options);
}

// Names of letters told apart by a bar over the middle, a straight left side, middle strokes or a
// foot (T and Y, D and O, M and H, L and I) under a blur down the page come back as printed:
// the Ds the recogniser reads as Os are settled by the glyph's shape.
TEST_F(ZoneRoad, NamesOfLettersToldApartByTheirShapeComeBackAsPrinted) {
    for (const unsigned seed : {201u, 202u}) {
        std::string names;
        const MrzPage page = BlurredNamesCard(seed, "TYDOMHLI", "UTO", 1.25, names);
        ASSERT_FALSE(page.image.IsEmpty());
        const std::string got = Read(page.image, "shaped_names" + std::to_string(seed));
        ASSERT_EQ(got.size(), 90u) << "seed " << seed;
        EXPECT_EQ(got.substr(60), names) << "seed " << seed;
    }
}

// A card of Liechtenstein under a blur that fades the arms of its Es: the issuing state and the
// nationality, which no check digit covers, come back as LIE, not the LIF no state issues.
TEST_F(ZoneRoad, CountryCodesReadAsNoIssuingCodeComeBackAsPrinted) {
    for (const unsigned seed : {200u, 202u}) {
        std::string names;
        const MrzPage page = BlurredNamesCard(seed, "EFMHNAEM", "LIE", 1.1, names);
        ASSERT_FALSE(page.image.IsEmpty());
        const std::string got = Read(page.image, "faded_code" + std::to_string(seed));
        ASSERT_EQ(got.size(), 90u) << "seed " << seed;
        EXPECT_EQ(got.substr(2, 3) + got.substr(45, 3), "LIELIE") << "seed " << seed;
    }
}

// A passport of an issuer whose code is not in the country list (an order, an organisation)
// printed with a listed nationality comes back with both codes as printed.
TEST_F(ZoneRoad, IssuingStateOutsideTheCountryListComesBackAsPrinted) {
    std::mt19937 random(33);
    std::vector<std::string> lines = testsupport::RandomZoneLines(random, 3);
    lines[0].replace(2, 3, "XOM");
    lines[1].replace(10, 3, "ITA");
    const MrzPage page = MakeMrzPage(random, 3, lines, PageOptions(700, 500));
    ASSERT_FALSE(page.image.IsEmpty());
    EXPECT_EQ(Read(page.image, "issuer_outside_list"), Joined(lines));
}

// A zone whose issuing state and nationality differ where neither is an issuing code is no reading
// to hand over, whatever its check digits say (a page the system does not hold, read as a zone
// agreeing by chance): the main road answers it as not credible, in each layout, while the same
// zone with one code listed reads.
TEST_F(ZoneRoad, AZoneWhoseIssuingStateAndNationalityAreNoCodesIsNotCredible) {
    for (const int kind : {3, 2, 1}) {
        std::mt19937 random(40 + kind);
        std::vector<std::string> lines = testsupport::RandomZoneLines(random, kind);
        const size_t nationality = kind == 1 ? 15 : 10;
        for (const char* code : {"GBQ", "ITA"}) {
            lines[0].replace(2, 3, "OOR");
            lines[1].replace(nationality, 3, code);
            const MrzPage page = MakeMrzPage(random, kind, lines, PageOptions(700, 500));
            ASSERT_FALSE(page.image.IsEmpty());
            const std::string path = testsupport::TempDir() + "/zone-road-no-codes-" + std::to_string(kind) + code + ".jpg";
            CRawImage copy(page.image);
            ASSERT_EQ(copy.Save(path.c_str(), 0), 1) << path;
            const int answer = ReadMainRoad(testsupport::Wide(path).c_str());
            if (std::string(code) == "GBQ") {
                EXPECT_EQ(answer, -6) << "kind " << kind;
            } else {
                EXPECT_GT(answer, 0) << "kind " << kind;
            }
        }
    }
}

// Passport zones that the line repairs must hand back as printed: the specimen with two glyphs of
// its birth date swapped (the date's check digit fails; the composite is printed for the swapped
// date), whose 7 is read surely and is no 1; and the specimen with a personal number of two
// characters and twelve fillers, every check digit agreeing, which is no empty number with specks.
TEST_F(ZoneRoad, PassportZonesTheRepairsMustNotChangeComeBackAsPrinted) {
    const std::string line1(testsupport::kPassportLine1, testsupport::kPassportLine1 + 44);
    const std::string specimen(testsupport::kPassportLine2, testsupport::kPassportLine2 + 44);
    std::string swapped = specimen;
    swapped.replace(13, 6, "704812");
    swapped[43] = static_cast<char>(
        '0' + testsupport::ReferenceDigit(swapped.substr(0, 10) + swapped.substr(13, 7) + swapped.substr(21, 22)));
    const std::string shortPersonal = specimen.substr(0, 28) + "AB<<<<<<<<<<<<34";
    const struct {
        const char* name;
        std::string line2;
    } cases[] = {{"swapped_birth_glyphs", swapped}, {"short_personal_number", shortPersonal}};
    for (const auto& c : cases) {
        std::mt19937 random(3);
        const std::vector<std::string> lines = {line1, c.line2};
        const MrzPage page = MakeMrzPage(random, 3, lines, PageOptions(700, 500));
        ASSERT_FALSE(page.image.IsEmpty());
        EXPECT_EQ(Read(page.image, c.name), Joined(lines)) << c.name;
    }
}

// A card zone whose document number holds many zeros and ones, its line 1 and 2 check digits
// right for them: random lines of seed with such a number.
std::vector<std::string> CardLinesWithZerosAndOnes(std::mt19937& random) {
    std::vector<std::string> lines = testsupport::RandomZoneLines(random, 1);
    std::string number;
    for (int i = 0; i < 9; ++i) number += random() % 2 ? '1' : static_cast<char>('0' + random() % 10);
    lines[0].replace(5, 9, number);
    lines[0][14] = static_cast<char>('0' + testsupport::ReferenceDigit(number));
    lines[1][29] = static_cast<char>(
        '0' + testsupport::ReferenceDigit(lines[0].substr(5, 25) + lines[1].substr(0, 7) + lines[1].substr(8, 7) +
                                          lines[1].substr(18, 11)));
    return lines;
}

// Glyphs of flat scans that the recogniser's samples do not show, each class on pages whose zone
// the reading got wrong before: a passport zone of glyphs about 14 pixels high over a laminate's
// speckles (specks joined to glyphs or read as letters of their own among the names); a small
// blurred card whose document number's zeros read about as well as the letter O (the number's
// check digit settles them, as on the zones of two lines).
TEST_F(ZoneRoad, GlyphClassesOfFlatScansAreRead) {
    struct GlyphCase {
        const char* name;
        int kind;
        int width, height;
        int speckles;
        double blur;
        bool zerosAndOnes;  // a card's document number of zeros and ones
        std::vector<unsigned> seeds;
    };
    const GlyphCase cases[] = {{"speckled_laminate", 3, 700, 490, 25, 0, false, {2, 8}},
                               {"card_number_digits", 1, 330, 231, 0, 0.8, true, {1, 3, 8}}};
    for (const GlyphCase& c : cases)
        for (const unsigned seed : c.seeds) {
            std::mt19937 random(seed);
            MrzPageOptions options = PhotoOptions(c.width, c.height, 0.5);
            options.speckles = c.speckles;
            options.blur = c.blur;
            const std::vector<std::string> lines =
                c.zerosAndOnes ? CardLinesWithZerosAndOnes(random) : testsupport::RandomZoneLines(random, c.kind);
            const MrzPage page = MakeMrzPage(random, c.kind, lines, options);
            ASSERT_FALSE(page.image.IsEmpty());
            EXPECT_EQ(Read(page.image, c.name + std::to_string(seed)), Joined(lines)) << c.name << " seed " << seed;
        }
}

// Embossed or laser-engraved card glyphs, each stroke a dark outline round a light highlight (a
// card scanned at 300 dpi, glyphs about 29 pixels high).  Binarised, a glyph is a ring of thin
// strokes: an M or a W read as H, an 8 as 0, with every check digit agreeing when the names hold
// them, so that no second reading of the crop would be asked for; the zone's recogniser fills the
// highlights itself.  The zone entry of three lines reads them too, whatever kind the classifier
// names the card: where the outlines break apart at the zone search's first size, the zone is
// found whole at half that size and cut out whole (not two of its lines).
TEST_F(ZoneRoad, EmbossedGlyphsWithAHighlightInsideAreRead) {
    for (const unsigned seed : {1u, 2u, 4u, 5u}) {
        std::mt19937 random(seed);
        MrzPageOptions options = PhotoOptions(1000, 640, 0.5);
        options.hollowOutline = 1;
        const MrzPage page = MakeMrzPage(random, 1, options);
        ASSERT_FALSE(page.image.IsEmpty());
        const std::string path = testsupport::TempDir() + "/zone-road-embossed" + std::to_string(seed) + ".jpg";
        CRawImage copy(page.image);
        ASSERT_EQ(copy.Save(path.c_str(), 0), 1) << path;
        wchar_t zone[512];
        ReadZoneOf(testsupport::Wide(path).c_str(), zone, 512);
        EXPECT_EQ(std::string(zone, zone + std::wcslen(zone)), Joined(page.lines)) << "seed " << seed;
        ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0) << path;
        EXPECT_GT(RecogThreeLinesMRZ(), 0) << "seed " << seed;
        int lines = 0;
        CurrentZone(zone, 512, &lines);
        EXPECT_EQ(std::string(zone, zone + std::wcslen(zone)), Joined(page.lines)) << "seed " << seed << ", zone entry";
    }
}

// The zone entries answer a main identifier only for a reading that holds text: a zone found and
// read as nothing (a passport's zone through the entry of three lines, the zone of a turned or a
// small page) fails, as a reading judged not credible does (-6).  Each page's own entry reads it.
TEST_F(ZoneRoad, ZoneEntriesAnswerSuccessOnlyForAReading) {
    struct Page {
        const char* name;
        int kind;
        int width, height;
        double angle;
    };
    const Page pages[] = {{"passport", 3, 700, 500, 0.0},     {"passport_turned", 3, 700, 500, 4.0},
                          {"passport_small", 3, 500, 350, 0.0}, {"card36", 2, 600, 420, 0.0},
                          {"card30", 1, 450, 300, 0.0},         {"card30_turned", 1, 450, 300, 4.0}};
    const struct {
        int kind;
        int (*entry)();
    } entries[] = {{3, RecogMRZEx}, {1, RecogThreeLinesMRZ}, {2, RecogTwoLines36MRZ}};
    for (const Page& p : pages) {
        std::mt19937 random(5);
        MrzPageOptions options = PageOptions(p.width, p.height);
        options.angleDegrees = p.angle;
        const MrzPage page = MakeMrzPage(random, p.kind, options);
        ASSERT_FALSE(page.image.IsEmpty());
        const std::string path = testsupport::TempDir() + "/zone-entry-" + p.name + ".jpg";
        CRawImage copy(page.image);
        ASSERT_EQ(copy.Save(path.c_str(), 0), 1) << path;
        for (const auto& e : entries) {
            ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0) << p.name;
            const int answer = e.entry();
            if (e.kind == p.kind && p.angle == 0) {
                EXPECT_GT(answer, 0) << p.name;
            }
            if (answer <= 0) continue;
            bool read = false;
            for (int i = 0; !read; ++i) {
                wchar_t name[256], value[256];
                int nameCapacity = 256, valueCapacity = 256;
                if (GetFieldName(i, name, &nameCapacity) != 0) break;
                read = GetRecogResult(i, value, &valueCapacity) == 0 && value[0] != L'\0';
            }
            EXPECT_TRUE(read) << p.name << " through the entry of kind " << e.kind << " answers " << answer
                              << " with no field read";
        }
    }
}

// The zone entry's zone and the main road's of the page, written as PNG and loaded anew.
std::pair<std::string, std::string> ReadBothRoads(const CRawImage& page, const std::string& name, int (*entry)(),
                                                  int& answer) {
    const std::string path = testsupport::TempDir() + "/zone-road-" + name + ".png";
    CRawImage copy(page);
    EXPECT_EQ(copy.Save(path.c_str(), 2), 1) << path;
    EXPECT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0) << name;
    answer = entry();
    wchar_t zone[512];
    int lines = 0;
    CurrentZone(zone, 512, &lines);
    std::string entryZone(zone, zone + std::wcslen(zone));
    ReadZoneOf(testsupport::Wide(path).c_str(), zone, 512);
    return {entryZone, std::string(zone, zone + std::wcslen(zone))};
}

// A zone drawn under pairs of lines of its length in OCR-B with runs of fillers, as a table or
// dense print above a zone shows (testsupport::MakeZoneUnderPairsPage: characters 25 pixels
// apart, the pairs 225 pixels apart), each pair found as a candidate of the zone's layout and
// most with more marks than the zone: the zone is read exactly through its zone entry and the
// main command's road (the whole flow); and so where twelve pairs stand in two columns, the zone
// under the first.
// And the mirror of those pages: the zone at the top of the page, pairs of lines of its length in
// OCR-B with runs of fillers under it (5 or 8 pairs), or the zone in the first row of a grid of
// such pairs in two columns.  Every pair stands above fewer pairs than the zone, and the pairs
// outnumber what the road's bound on its readings leaves room for; the zone's dates are digits
// where the pairs mostly show fillers, and it is read exactly through its zone entry and the
// main road.
TEST_F(ZoneRoad, ZonesUnderAndAbovePairsOfZoneLikeLinesAreRead) {
    const struct {
        const char* name;
        int kind;
        int pairs, columns, width;
        bool above;
        int (*entry)();
    } cases[] = {{"passport_under_4", 3, 4, 1, 2480, false, RecogMRZEx},
                 {"passport_under_5", 3, 5, 1, 2480, false, RecogMRZEx},
                 {"card36_under_4", 2, 4, 1, 2480, false, RecogTwoLines36MRZ},
                 {"passport_under_12_in_columns", 3, 12, 2, 3400, false, RecogMRZEx},
                 {"passport_over_5", 3, 5, 1, 2480, true, RecogMRZEx},
                 {"passport_over_8", 3, 8, 1, 2480, true, RecogMRZEx},
                 {"card36_over_8", 2, 8, 1, 2480, true, RecogTwoLines36MRZ},
                 {"passport_first_of_15_in_columns", 3, 15, 2, 4000, true, RecogMRZEx}};
    for (const auto& c : cases) {
        testsupport::ZoneUnderPairsOptions options;
        options.pairs = c.pairs;
        options.columns = c.columns;
        options.width = c.width;
        options.zoneAbove = c.above;
        std::mt19937 random(3);
        MrzPage page = testsupport::MakeZoneUnderPairsPage(random, c.kind, options);
        ASSERT_FALSE(page.image.IsEmpty()) << c.name;
        int answer = 0;
        const auto [entryZone, roadZone] = ReadBothRoads(page.image, std::string("zone-pairs-") + c.name, c.entry, answer);
        EXPECT_GT(answer, 0) << c.name;
        EXPECT_EQ(entryZone, Joined(page.lines)) << c.name << " through the zone entry";
        EXPECT_EQ(roadZone, Joined(page.lines)) << c.name << " through the main road";
    }
}

// A zone whose birth date prints its unknown parts as fillers (83<<<<, 74<<12; its check digits
// computed over them) at the top of a page, 5 or 8 pairs of lines of its length in OCR-B with
// runs of fillers under it: its line of dates holds fillers where a zone's digits stand, as the
// pairs' lines do, and every pair stands above fewer pairs than the zone.  The zone is read
// exactly through its zone entry and the main road all the same: the pairs do not spend the
// road's bound on its readings before it.  And so a visa's zone (two lines of 44 or of 36, its
// birth date's month and day or its month unknown) printed small, its characters 10 pixels apart
// and some 11 high, over 6 or 7 such pairs, or under them: too small for the fillers in its line
// of dates to be told from digits, it stands apart from the pairs only by its place at the head
// or the foot of their column.
TEST_F(ZoneRoad, AZoneWithUnknownDatePartsAbovePairsOfZoneLikeLinesIsRead) {
    const struct {
        const char* name;
        int kind;
        const char* birth;
        int pairs;
        int (*entry)();
        bool visa = false, above = true;
        double pitch = 25;
        int period = 225, width = 2480;
    } cases[] = {{"passport_83_over_5", 3, "83<<<<", 5, RecogMRZEx},
                 {"passport_83_over_8", 3, "83<<<<", 8, RecogMRZEx},
                 {"passport_74_12_over_5", 3, "74<<12", 5, RecogMRZEx},
                 {"passport_74_12_over_8", 3, "74<<12", 8, RecogMRZEx},
                 {"card30_83_over_5", 1, "83<<<<", 5, RecogThreeLinesMRZ},
                 {"card30_83_over_8", 1, "83<<<<", 8, RecogThreeLinesMRZ},
                 {"visa44_96_over_6_small", 3, "96<<<<", 6, RecogMRZEx, true, true, 10, 90, 1000},
                 {"visa44_74_03_over_7_small", 3, "74<<03", 7, RecogMRZEx, true, true, 10, 90, 1000},
                 {"visa36_96_over_6_small", 2, "96<<<<", 6, RecogTwoLines36MRZ, true, true, 10, 90, 1000},
                 {"visa44_96_under_6_small", 3, "96<<<<", 6, RecogMRZEx, true, false, 10, 90, 1000}};
    for (const auto& c : cases) {
        testsupport::ZoneUnderPairsOptions options;
        options.pairs = c.pairs;
        options.zoneAbove = c.above;
        options.birth = c.birth;
        options.visa = c.visa;
        options.pitch = c.pitch;
        options.period = c.period;
        options.width = c.width;
        std::mt19937 random(3);
        MrzPage page = testsupport::MakeZoneUnderPairsPage(random, c.kind, options);
        ASSERT_FALSE(page.image.IsEmpty()) << c.name;
        ASSERT_NE(page.lines[1].find(c.birth), std::string::npos) << c.name;
        int answer = 0;
        const auto [entryZone, roadZone] = ReadBothRoads(page.image, std::string("unknown-dates-pairs-") + c.name, c.entry, answer);
        EXPECT_GT(answer, 0) << c.name;
        EXPECT_EQ(entryZone, Joined(page.lines)) << c.name << " through the zone entry";
        EXPECT_EQ(roadZone, Joined(page.lines)) << c.name << " through the main road";
    }
}

// Two zones on their baselines a few blank places apart: two cards' zones of three lines of 30
// (the second beginning 3, 5 or 7 blank places after the first ends, two cards on a scanner),
// and a passport's zone with two lines of 44 in OCR-B of no zone's form 6 places past its end.
// Each is a zone of its own: a card's zone is read as printed, either of the two, and the
// passport's.
TEST_F(ZoneRoad, ZonesSideBySideAreReadAsTwo) {
    const std::vector<std::string> zoneLike = {"KJ3IHRT<<AI<<<<A5B<<<TU<<<BTDW9XH<<<UYTRTD<<",
                                               "9S<<7FXXHA7<<<G7J<<<0NFS5C<<5VJ70P1<<GZSC6VQ"};
    const struct {
        const char* name;
        int kind, blanks;
        bool secondZoneLike;
        int (*entry)();
    } cases[] = {{"cards_3_apart", 1, 3, false, RecogThreeLinesMRZ},
                 {"cards_5_apart", 1, 5, false, RecogThreeLinesMRZ},
                 {"cards_7_apart", 1, 7, false, RecogThreeLinesMRZ},
                 {"passport_zone_like_lines_6_past", 3, 6, true, RecogMRZEx}};
    for (const auto& c : cases) {
        std::mt19937 random(23);
        MrzPageOptions options = testsupport::CleanPageOptions();
        options.otherText = false;
        const MrzPage first = MakeMrzPage(random, c.kind, options);
        const MrzPage second =
            c.secondZoneLike ? MakeMrzPage(random, c.kind, zoneLike, options) : MakeMrzPage(random, c.kind, options);
        ASSERT_FALSE(first.image.IsEmpty() || second.image.IsEmpty()) << c.name;
        // The second page laid over the first (the darker of the two) shifted by the first
        // zone's characters and the blank places.
        const int characters = static_cast<int>(first.lines.front().size());
        const double advance = static_cast<double>(first.zone.right - first.zone.left) / characters;
        const int shift = static_cast<int>(std::lround((characters + c.blanks) * advance));
        CRawImage page;
        page.Init(first.image.m_nWidth + shift, first.image.m_nHeight, 8, 300);
        for (int y = 0; y < page.m_nHeight; ++y)
            for (int x = 0; x < page.m_nWidth; ++x) {
                const int a = x < first.image.m_nWidth ? first.image.m_ppRows[y][x] : 255;
                const int b = x >= shift ? second.image.m_ppRows[y][x - shift] : 255;
                page.m_ppRows[y][x] = static_cast<unsigned char>(std::min(a, b));
            }
        int answer = 0;
        const auto [entryZone, roadZone] = ReadBothRoads(page, std::string("side-by-side-") + c.name, c.entry, answer);
        EXPECT_GT(answer, 0) << c.name;
        std::vector<std::string> printed{Joined(first.lines)};
        if (!c.secondZoneLike) printed.push_back(Joined(second.lines));
        EXPECT_TRUE(std::find(printed.begin(), printed.end(), entryZone) != printed.end())
            << c.name << " through the zone entry: " << entryZone;
        EXPECT_TRUE(std::find(printed.begin(), printed.end(), roadZone) != printed.end())
            << c.name << " through the main road: " << roadZone;
    }
}

// A visa's zone of two lines of 44 printed 4.3 of its characters' heights apart, with a line of
// OCR-B of a zone's length 1.8 places over its first line or under its second (a name printed
// in the zone's face): the stray line and the visa's line at the usual spacing read as no zone
// (their number and dates fail; the fields that agree are fillers alone with a filler for their
// check, and a composite by chance), and the visa's two lines are read as the zone.
TEST_F(ZoneRoad, AVisasZoneBesideAStrayLineIsReadAsTheVisa) {
    const std::vector<std::string> visa = {"V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                           "L8988901C4XXX4009078F96121096ZE184226B<<<<<<"};
    const struct {
        const char* name;
        bool below;
    } cases[] = {{"over_line_1", false}, {"under_line_2", true}};
    for (const auto& c : cases) {
        std::mt19937 random(29);
        MrzPageOptions options = testsupport::CleanPageOptions();
        options.pageWidthMm = 125;
        options.zoneLeftMm = 6;
        options.lineCentresMm = {7.5 + 4.3 * 2.6, 7.5};
        options.otherRow = "SILVA<JOAO<PEDRO" + std::string(28, '<');
        options.otherRowBelow = c.below;
        options.otherRowPlaces = 1.8;
        const MrzPage page = MakeMrzPage(random, 3, visa, options);
        ASSERT_FALSE(page.image.IsEmpty()) << c.name;
        int answer = 0;
        const auto [entryZone, roadZone] = ReadBothRoads(page.image, std::string("visa-stray-") + c.name, RecogMRZEx, answer);
        EXPECT_GT(answer, 0) << c.name;
        EXPECT_EQ(entryZone, Joined(visa)) << c.name << " through the zone entry";
        EXPECT_EQ(roadZone, Joined(visa)) << c.name << " through the main road";
    }
}

// A zone at its own line spacing (where the document prints it: a passport's lines 6.3 mm apart,
// a card of two lines' 4.9 mm, a card of three lines' 4.3 mm) with a name in OCR-B of the zone's
// length 1.8 places (centre line to centre line) over its first line or under its last: the
// zone's lines are read as the zone, through the zone entry and the main road.  The stray line
// and the zone's make a block of one line more than the layout at spacings too near to tell
// apart (three lines of 44 or of 36, which fit no layout; a card's four lines of 30, of which the
// locator's run takes the first three): the runs of the layout's lines within the block are
// candidates too.
TEST_F(ZoneRoad, AZoneBesideAStrayLineAtItsOwnSpacingIsRead) {
    const struct {
        const char* name;
        int kind;
        double pageMm, leftMm;
        std::vector<double> centresMm;
        bool below;
        int (*entry)();
    } cases[] = {{"passport_over_line_1", 3, 125, 6, {15.8, 9.5}, false, RecogMRZEx},
                 {"passport_under_line_2", 3, 125, 6, {15.8, 9.5}, true, RecogMRZEx},
                 {"card36_over_line_1", 2, 105, 7, {12.8, 7.9}, false, RecogTwoLines36MRZ},
                 {"card36_under_line_2", 2, 105, 7, {12.8, 7.9}, true, RecogTwoLines36MRZ},
                 {"card30_over_line_1", 1, 85.6, 4.5, {13.8, 9.5, 5.2}, false, RecogThreeLinesMRZ},
                 {"card30_under_line_3", 1, 85.6, 4.5, {13.8, 9.5, 5.2}, true, RecogThreeLinesMRZ}};
    for (const auto& c : cases) {
        std::mt19937 random(31);
        MrzPageOptions options = testsupport::CleanPageOptions();
        options.pageWidthMm = c.pageMm;
        options.zoneLeftMm = c.leftMm;
        options.lineCentresMm = c.centresMm;
        const std::vector<std::string> lines = testsupport::RandomZoneLines(random, c.kind);
        const std::string name = "SILVA<JOAO<PEDRO";
        options.otherRow = name + std::string(lines.front().size() - name.size(), '<');
        options.otherRowBelow = c.below;
        options.otherRowPlaces = 1.8;
        const MrzPage page = MakeMrzPage(random, c.kind, lines, options);
        ASSERT_FALSE(page.image.IsEmpty()) << c.name;
        int answer = 0;
        const auto [entryZone, roadZone] = ReadBothRoads(page.image, std::string("own-spacing-stray-") + c.name, c.entry, answer);
        EXPECT_GT(answer, 0) << c.name;
        EXPECT_EQ(entryZone, Joined(lines)) << c.name << " through the zone entry";
        EXPECT_EQ(roadZone, Joined(lines)) << c.name << " through the main road";
    }
}

// A zone at its own line spacing between lines of other print in OCR-B of its length at that
// spacing (a name, the words of a heading, parted by fillers): one over its first line and one
// under its last, or two over its first; passports, cards of two lines of 36 and of three of 30, their
// characters 18 and 24 pixels apart, blurred (0.8) and noised (2).  The zone's lines and the
// stray ones make a block of two lines more than the layout: the zone's run within it is read,
// through the zone entry and the main road.
TEST_F(ZoneRoad, AZoneBetweenStrayLinesAtItsOwnSpacingIsRead) {
    const struct {
        int kind;
        double pageMm, leftMm;
        std::vector<double> centresMm;
        int (*entry)();
    } documents[] = {{3, 125, 6, {18.8, 12.5}, RecogMRZEx},
                     {2, 105, 7, {15.8, 10.9}, RecogTwoLines36MRZ},
                     {1, 85.6, 4.5, {17.3, 13.0, 8.7}, RecogThreeLinesMRZ}};
    const char* const name = "SILVA<JOAO<PEDRO<<MARIA";
    const char* const words = "REPUBLIC<OF<UTOPIA<<PASSPORT<PASSEPORT<REISEPASS";
    for (const auto& d : documents)
        for (const double pitch : {18.0, 24.0})
            for (const bool bothSides : {true, false}) {
                const std::string what = "kind " + std::to_string(d.kind) + ", pitch " + std::to_string(static_cast<int>(pitch)) +
                                         (bothSides ? ", one over and one under" : ", two over");
                std::mt19937 random(37);
                MrzPageOptions options = testsupport::CleanPageOptions();
                options.width = static_cast<int>(std::lround(pitch * d.pageMm / 2.54));
                options.height = options.width * 7 / 10;
                options.pageWidthMm = d.pageMm;
                options.zoneLeftMm = d.leftMm;
                options.lineCentresMm = d.centresMm;
                options.otherText = false;
                options.blur = 0.8;
                options.noise = 2;
                const std::vector<std::string> lines = testsupport::RandomZoneLines(random, d.kind);
                const size_t length = lines.front().size();
                std::string nameRow = name, wordsRow = words;
                nameRow.resize(length, '<');
                wordsRow.resize(length, '<');
                options.rowsOver = {nameRow};
                if (bothSides) {
                    options.rowsUnder = {wordsRow};
                } else {
                    options.rowsOver.push_back(wordsRow);
                }
                const MrzPage page = MakeMrzPage(random, d.kind, lines, options);
                ASSERT_FALSE(page.image.IsEmpty()) << what;
                int answer = 0;
                const auto [entryZone, roadZone] =
                    ReadBothRoads(page.image, "between-stray-" + std::to_string(d.kind) + "-" + std::to_string(static_cast<int>(pitch)) +
                                                  (bothSides ? "-over-under" : "-two-over"),
                                  d.entry, answer);
                EXPECT_GT(answer, 0) << what;
                EXPECT_EQ(entryZone, Joined(lines)) << what << " through the zone entry";
                EXPECT_EQ(roadZone, Joined(lines)) << what << " through the main road";
            }
}

// The value of the output field of that name, or "<none>".
std::string FieldValue(const std::string& wanted) {
    for (int i = 0;; ++i) {
        wchar_t name[256], value[256];
        int nameCapacity = 256, valueCapacity = 256;
        if (GetFieldName(i, name, &nameCapacity) != 0) return "<none>";
        if (std::string(name, name + std::wcslen(name)) != wanted) continue;
        return GetRecogResult(i, value, &valueCapacity) == 0 ? std::string(value, value + std::wcslen(value)) : "<none>";
    }
}

// A document that fills a large frame (its zone's characters some 75 pixels apart) is read from a
// copy reduced to fit it: the card read as its kind (classified by its zone, as the whole flow
// classifies a document with a zone, the zone carried into the card; the page is no sample layout
// that the image classifier was trained for) and the zone entry give the zone as printed, with the fields and their characters where the
// zone stands in the frame as loaded, not in the copy.
TEST_F(ZoneRoad, LargeFramesAreReadAtAFittedSizeWithPositionsOnTheFrame) {
    std::mt19937 random(17);
    MrzPageOptions options = PhotoOptions(2600, 1700, 0, 3, 85);
    const MrzPage page = MakeMrzPage(random, 1, options);
    ASSERT_FALSE(page.image.IsEmpty());
    const std::string path = testsupport::TempDir() + "/zone-road-large-frame.jpg";
    CRawImage copy(page.image);
    ASSERT_EQ(copy.Save(path.c_str(), 0), 1) << path;
    const tagRECT& zone = page.zone;
    const int margin = static_cast<int>(zone.bottom - zone.top) / 6;
    auto expectOnZone = [&](const std::string& road) {
        for (int line = 0; line < 3; ++line) {
            const std::string name = "Machine-readable line " + std::to_string(line + 1);
            EXPECT_EQ(FieldValue(name), page.lines[static_cast<size_t>(line)]) << road << ", " << name;
            int index = -1;
            for (int i = 0; index < 0; ++i) {
                wchar_t field[256];
                int capacity = 256;
                if (GetFieldName(i, field, &capacity) != 0) break;
                if (std::string(field, field + std::wcslen(field)) == name) index = i;
            }
            ASSERT_GE(index, 0) << road << ", " << name;
            int l = 0, t = 0, r = 0, b = 0;
            ASSERT_EQ(GetRecogFieldPos(index, &l, &t, &r, &b), 0) << road << ", " << name;
            EXPECT_TRUE(l >= zone.left - margin && r <= zone.right + margin && t >= zone.top - margin &&
                        b <= zone.bottom + margin && r - l > 8 * (zone.right - zone.left) / 10)
                << road << ", " << name << ": " << l << " " << t << " " << r << " " << b;
            for (const int c : {0, 29}) {
                ASSERT_EQ(GetFieldRecogUnitCharsPos(index, 0, c, &l, &t, &r, &b), 0) << road << ", " << name;
                // The first character at the zone's left end, the last at its right end.
                const int end = c == 0 ? static_cast<int>(zone.left) : static_cast<int>(zone.right);
                EXPECT_TRUE(std::abs((c == 0 ? l : r) - end) <= margin && t >= zone.top - margin && b <= zone.bottom + margin)
                    << road << ", " << name << " character " << c << ": " << l << " " << t << " " << r << " " << b;
            }
        }
    };
    ASSERT_EQ(SetRURuzuRecogID(kRoadKinds, 6), 0);
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0);
    int mainID = 0, subID = 0, orientation = 0;
    ASSERT_EQ(ClassifyRURuzu(1, &mainID, &subID, &orientation), 0);
    EXPECT_EQ(mainID, 2001);
    ASSERT_EQ(RecogRURuzuEX(2001, subID), 2001);
    expectOnZone("card");
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0);
    ASSERT_GT(RecogThreeLinesMRZ(), 0);
    expectOnZone("zone entry");
}

// The road checks the zone it keeps: every check digit of each layout, and lines of no layout.
TEST(ZoneRoadChecks, CountsAgreeingCheckDigitsByLayout) {
    using libRURuzuKernal::mrz::AgreeingChecks;
    // The zone joined, cut into `lines` lines of equal length.
    auto cut = [](const std::wstring& zone, size_t lines) {
        std::vector<std::wstring> out;
        const size_t length = zone.size() / lines;
        for (size_t i = 0; i < lines; ++i) out.push_back(zone.substr(i * length, length));
        return out;
    };
    int checks = 0;
    const std::wstring td3 = L"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<L898902C36UTO7408122F1204159ZE184226B<<<<<10";
    EXPECT_EQ(AgreeingChecks(cut(td3, 2), &checks), 5);
    EXPECT_EQ(checks, 5);
    std::wstring broken = td3;
    broken[44 + 9] = L'7';
    EXPECT_EQ(AgreeingChecks(cut(broken, 2), &checks), 3);  // the number and the composite fail
    // An empty personal number may print a filler as its check digit.
    const std::wstring empty = L"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<L898902C36UTO7408122F3204153<<<<<<<<<<<<<<<4";
    EXPECT_EQ(AgreeingChecks(cut(empty, 2), &checks), 5);
    const std::wstring td1 = L"I<UTOD231458907<<<<<<<<<<<<<<<7408122F1204159UTO<<<<<<<<<<<6ERIKSSON<<ANNA<MARIA<<<<<<<<<<";
    EXPECT_EQ(AgreeingChecks(cut(td1, 3), &checks), 4);
    EXPECT_EQ(checks, 4);
    const std::wstring visa = L"V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<L8988901C4XXX4009078F9612109<<<<<<<<";
    EXPECT_EQ(AgreeingChecks(cut(visa, 2), &checks), 3);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(AgreeingChecks({L"P<", L"UT"}, &checks), -1);
    EXPECT_EQ(AgreeingChecks(cut(td1, 2), &checks), -1);  // 45 characters a line: no layout
}

// Passports whose names and personal number hold K's among digits and fillers, every check digit
// agreeing, photographed under a blur that shortens a K's box to a filler's (characters 13 and 14
// pixels apart, Gaussian blur of 1.6 and 1.8 pixels, no noise): no printed K comes back a filler.
// The checks weigh a K as they weigh a filler, so only the zone's own glyphs could tell the two
// apart, and under such a blur its K's stand as short as its fillers.  (A K the recogniser itself
// reads as another letter is a misread of its own, not counted here.)
TEST_F(ZoneRoad, KsOfABlurredZoneComeBackAsKs) {
    int zones = 0, lost = 0;
    for (const int pitch : {13, 14})
        for (const double blur : {1.6, 1.8})
            for (unsigned seed = 1; seed <= 8; ++seed) {
                std::mt19937 random(seed);
                std::vector<std::string> lines = testsupport::RandomZoneLines(random, 3);
                lines[0] = "P<UTOERIKSSON<<KARL<KENNETH<<<<<<<<<<<<<<<<<";
                std::string personal;
                for (int i = 0; i < 14; ++i) personal += "K0K<7K1"[random() % 7];
                lines[1].replace(28, 14, personal);
                lines[1][42] = static_cast<char>('0' + testsupport::ReferenceDigit(personal));
                lines[1][43] = static_cast<char>(
                    '0' + testsupport::ReferenceDigit(lines[1].substr(0, 10) + lines[1].substr(13, 7) + lines[1].substr(21, 22)));
                MrzPageOptions options = PageOptions(static_cast<int>(44 * pitch / 0.88), 0);
                options.height = options.width * 7 / 10;
                options.blur = blur;
                options.noise = 0;
                options.jpegQuality = 0;
                const MrzPage page = MakeMrzPage(random, 3, lines, options);
                ASSERT_FALSE(page.image.IsEmpty());
                const std::string want = Joined(lines);
                const std::string got = Read(page.image, "blurred_ks");
                ++zones;
                ASSERT_EQ(got.size(), want.size()) << "pitch " << pitch << " blur " << blur << " seed " << seed;
                for (size_t k = 0; k < want.size(); ++k)
                    if (want[k] == 'K' && got[k] == '<') {
                        ++lost;
                        ADD_FAILURE() << "pitch " << pitch << " blur " << blur << " seed " << seed << ": the K at " << k
                                      << "\n printed " << want << "\n read    " << got;
                        break;
                    }
            }
    EXPECT_EQ(lost, 0) << "of " << zones;
}

// The French identity card's own layout in two lines of 36 ("IDFRA", every check digit of that
// layout agreeing): line 1 ends in the department's and the office's six digits, which come back
// as digits, not as the letters a line of names would make of them (923013 as QZSOIS), at every
// size; the fields ICAO puts on line 2, where this layout prints others, come back empty rather
// than invented, and the surname as printed.
TEST_F(ZoneRoad, FrenchIdentityCardZonesAreReadWhole) {
    std::vector<std::string> lines = {"IDFRABERTHIER<<<<<<<<<<<<<<<<<923013", "9409923102854CORINNE<<<<<<<6512068F0"};
    lines[1][12] = static_cast<char>('0' + testsupport::ReferenceDigit(lines[1].substr(0, 12)));
    lines[1][33] = static_cast<char>('0' + testsupport::ReferenceDigit(lines[1].substr(27, 6)));
    lines[1][35] = static_cast<char>('0' + testsupport::ReferenceDigit(lines[0] + lines[1].substr(0, 35)));
    for (const int pitch : {25, 18, 14}) {
        std::mt19937 random(5);
        MrzPageOptions options = PageOptions(static_cast<int>(36 * pitch / 0.88), 0);
        options.height = options.width * 7 / 10;
        options.noise = 3;
        const MrzPage page = MakeMrzPage(random, 2, lines, options);
        ASSERT_FALSE(page.image.IsEmpty());
        EXPECT_EQ(Read(page.image, "french_card"), Joined(lines)) << "pitch " << pitch;
        EXPECT_EQ(FieldValue("Surname"), "BERTHIER") << "pitch " << pitch;
        for (const char* field : {"Given names", "Document number", "Date of birth", "Date of expiry", "Sex"})
            EXPECT_EQ(FieldValue(field), "") << field << ", pitch " << pitch;
    }
}

// A zone of `kind` (3 a passport, 1 a card of three lines) whose names are `names`, printed at
// `pitch` pixels a character under a blur of sigma `blur` and noise of 2 levels (no JPEG pass),
// the page `shade` levels darker under a level line through the names' glyphs half way up (a
// shade's edge along the names line): the page of seed.
MrzPage ShadedNamesPage(unsigned seed, int kind, const std::string& names, int pitch, double blur, double shade) {
    std::mt19937 random(seed);
    std::vector<std::string> lines = testsupport::RandomZoneLines(random, kind);
    const size_t line = kind == 1 ? 2 : 0, first = kind == 1 ? 0 : 5;
    lines[line] = lines[line].substr(0, first) + names;
    lines[line].resize(kind == 1 ? 30 : 44, '<');
    MrzPageOptions options = PageOptions(static_cast<int>(lines[0].size() * pitch / 0.88), 0);
    options.height = options.width * 7 / 10;
    options.blur = blur;
    options.noise = 2;
    options.jpegQuality = 0;
    options.shadeLevels = shade;
    options.shadeLine = static_cast<int>(line);
    return MakeMrzPage(random, kind, lines, options);
}

// Names printed with F's and P's on a page that a shade's edge crosses along the names line, half
// way up its glyphs (the paper under it 30 to 70 levels darker), at 12 to 18 pixels a character
// under a blur of 0.8 and 1.3 and noise of 2 levels, on passports and cards of three lines: the
// printed letters `from` that come back as `to`, with each case's reading (kind, pitch, blur,
// shade) where one does.
std::vector<std::string> ShadedNamesChanged(char from, char to) {
    const char* const kNames[] = {"PFAFF<<FRIEDA", "FISCHER<<PAUL", "KOPF<<FILIP<PETER", "HOPF<<PIA<FELIX"};
    std::vector<std::string> changed;
    int zones = 0;
    for (const int kind : {3, 1})
        for (const int pitch : {12, 14, 16, 18})
            for (const double blur : {0.8, 1.3})
                for (const double shade : {30.0, 50.0, 70.0}) {
                    const unsigned seed = 1 + static_cast<unsigned>(zones++ % 2);
                    const std::string names = kNames[(seed + static_cast<unsigned>(pitch)) % 4];
                    const MrzPage page = ShadedNamesPage(seed, kind, names, pitch, blur, shade);
                    const std::string want = Joined(page.lines), got = ZoneRoad::Read(page.image, "shaded_names");
                    const std::string look = "kind " + std::to_string(kind) + " pitch " + std::to_string(pitch) + " blur " +
                                             std::to_string(blur) + " shade " + std::to_string(shade);
                    if (got.size() != want.size()) {
                        changed.push_back(look + ": read " + got);
                        continue;
                    }
                    for (size_t k = 0; k < want.size(); ++k)
                        if (want[k] == from && got[k] == to) {
                            changed.push_back(look + "\n printed " + want + "\n read    " + got);
                            break;
                        }
                }
    return changed;
}

// The shaded paper at an F's foot is no foot arm: no F comes back an E.
TEST_F(ZoneRoad, NamesAcrossAShadesEdgeKeepTheirFs) {
    for (const std::string& c : ShadedNamesChanged('F', 'E')) ADD_FAILURE() << c;
}

// Nor is the shaded paper at a P's lower right an R's leg: the second look at a P read as a near
// tie with an R (its faint strokes darkened) does not darken the shaded paper into one.
TEST_F(ZoneRoad, NamesAcrossAShadesEdgeKeepTheirPs) {
    for (const std::string& c : ShadedNamesChanged('P', 'R')) ADD_FAILURE() << c;
}

// Zones whose numbers are rich in K, A, U and 0 at 12 pixels a character, under a blur of 1.8 or
// one rising from 0.4 at the zone's start to 2 at its end (no noise): the recogniser misreads some
// of their characters.  A field whose other characters are misread is not made to agree by one
// settling change: each comes back as printed or with a check digit failing, none agreeing on
// characters not printed.  (Zones whose two misreads cancel in the checks by themselves are left
// out: no settling step made them agree.)
TEST_F(ZoneRoad, FieldsWithOtherMisreadsAreNotMadeToAgreeByOneChange) {
    const struct {
        int kind;
        bool gradient;
        unsigned seed;
    } looks[] = {{2, true, 12}, {1, false, 2}, {3, false, 1}, {3, false, 2}, {2, false, 1}, {1, true, 1}};
    for (const auto& look : looks) {
        std::mt19937 random(look.seed * 7 + static_cast<unsigned>(look.kind));
        std::vector<std::string> lines = testsupport::RandomZoneLines(random, look.kind);
        std::string number;
        for (int i = 0; i < 9; ++i) number += "KAU0KAU0123456789R"[random() % 18];
        const auto digit = [](const std::string& field) { return static_cast<char>('0' + testsupport::ReferenceDigit(field)); };
        if (look.kind == 1) {
            lines[0].replace(5, 9, number);
            lines[0][14] = digit(number);
            lines[1][29] = digit(lines[0].substr(5, 25) + lines[1].substr(0, 7) + lines[1].substr(8, 7) + lines[1].substr(18, 11));
        } else {
            const size_t end = lines[1].size() - 1;
            lines[1].replace(0, 9, number);
            lines[1][9] = digit(number);
            lines[1][end] = digit(lines[1].substr(0, 10) + lines[1].substr(13, 7) + lines[1].substr(21, end - 21));
        }
        MrzPageOptions options = PageOptions(static_cast<int>(lines[0].size() * 12 / 0.88), 0);
        options.height = options.width * 7 / 10;
        options.blur = look.gradient ? 0.4 : 1.8;
        if (look.gradient) options.blurAtZoneEnd = 2;
        options.noise = 0;
        options.jpegQuality = 0;
        const MrzPage page = MakeMrzPage(random, look.kind, lines, options);
        ASSERT_FALSE(page.image.IsEmpty());
        const std::string want = Joined(page.lines), got = Read(page.image, "misread_fields");
        if (got == want || got.size() != want.size()) continue;
        std::vector<std::wstring> read;
        for (size_t at = 0; at < got.size(); at += lines[0].size()) read.emplace_back(got.begin() + static_cast<long>(at), got.begin() + static_cast<long>(at + lines[0].size()));
        int checks = 0;
        const int agreeing = libRURuzuKernal::mrz::AgreeingChecks(read, &checks);
        EXPECT_FALSE(agreeing >= 0 && agreeing == checks)
            << "kind " << look.kind << (look.gradient ? " blur 0.4 to 2" : " blur 1.8") << " seed " << look.seed
            << ": every check digit agrees\n printed " << want << "\n read    " << got;
    }
}

// Document numbers printing two O's at weights 7 and 3 (whose change to 0's cancels in the
// checks), at 12 and 14 pixels a character without noise, under a focus gradient: the blur 2 to
// 2.2 pixels at the zone's start falling to 0.3 or 0.4 at its end.  An O under the start's blur
// stands as high over the letters as a 0 does at the sharp end, so its height tells nothing
// measured against the zone's far glyphs: no reading agrees in every check digit but the printed
// zone (the recogniser may read an O as a 0 itself; that reading fails).  A passport at a pitch
// of 14 under 2.2 falling to 0.4 came back 4070251988 for 4O7O251988, every check digit agreeing:
// both O's, tied with 0's, stood over the midpoint of the zone's round letters and 0's, the 0's
// all at the zone's sharp end, while a round letter under their own blur stood as high as they.
TEST_F(ZoneRoad, OPairsUnderAFocusGradientAreNotTakenForZeros) {
    const struct {
        int kind, pitch;
        double from, to;
        const char* number;
    } looks[] = {{3, 12, 2.0, 0.3, "918OO7826"}, {3, 14, 2.2, 0.4, "4O7O25198"}, {2, 12, 2.2, 0.4, "O5O738291"},
                 {2, 14, 2.0, 0.3, "918OO7826"}, {3, 12, 2.2, 0.4, "27O61O385"}, {2, 14, 2.2, 0.3, "4O7O25198"}};
    for (const auto& look : looks) {
        std::mt19937 random(static_cast<unsigned>(look.pitch + look.kind));
        std::vector<std::string> lines = testsupport::RandomZoneLines(random, look.kind);
        const auto digit = [](const std::string& field) { return static_cast<char>('0' + testsupport::ReferenceDigit(field)); };
        const size_t end = lines[1].size() - 1;
        lines[1].replace(0, 9, look.number);
        lines[1][9] = digit(look.number);
        lines[1][end] = digit(lines[1].substr(0, 10) + lines[1].substr(13, 7) + lines[1].substr(21, end - 21));
        MrzPageOptions options = PageOptions(static_cast<int>(lines[0].size() * look.pitch / 0.88), 0);
        options.height = options.width * 7 / 10;
        options.blur = look.from;
        options.blurAtZoneEnd = look.to;
        options.noise = 0;
        options.jpegQuality = 0;
        const MrzPage page = MakeMrzPage(random, look.kind, lines, options);
        ASSERT_FALSE(page.image.IsEmpty());
        const std::string want = Joined(page.lines), got = Read(page.image, "o_pairs_gradient");
        if (got == want || got.size() != want.size()) continue;
        std::vector<std::wstring> read;
        for (size_t at = 0; at < got.size(); at += lines[0].size())
            read.emplace_back(got.begin() + static_cast<long>(at), got.begin() + static_cast<long>(at + lines[0].size()));
        int checks = 0;
        const int agreeing = libRURuzuKernal::mrz::AgreeingChecks(read, &checks);
        EXPECT_FALSE(agreeing >= 0 && agreeing == checks)
            << "kind " << look.kind << " pitch " << look.pitch << " blur " << look.from << " to " << look.to
            << ": every check digit agrees\n printed " << want << "\n read    " << got;
    }
}

// A mark printed before a zone line's first glyph: a speck a tenth of a pitch square on the line's
// middle, or a stroke slanting as a '/' over the glyphs' height, a tenth of a pitch thick, or
// (`rule` pitches long) a rule as thick on the line's middle, in grey 80; its right side `gap`
// pitches left of the glyph's ink (none where gap is negative).
struct MarkLook {
    const char* name;
    bool stroke;
    double gap;
    double rule = 0;
};

// The page of seed (two lines of 44 kind 3, of 36 kind 2, three of 30 kind 1) with its characters
// `pitch` pixels apart, the mark before line `line`'s first glyph; where `faint`, that line's
// 10th to 12th places printed in grey 175 (legible, but too faint to join the line's first
// piece to the rest where it is measured).  Blurred by 0.6 pixels and noised (2 grey levels).
MrzPage MarkedPage(unsigned seed, int kind, double pitch, size_t line, const MarkLook& mark, bool faint) {
    std::mt19937 random(seed);
    const size_t chars = kind == 3 ? 44 : kind == 2 ? 36 : 30;
    MrzPageOptions options = PageOptions(static_cast<int>(chars * pitch / 0.88), 0);
    options.height = options.width * 7 / 10;
    options.noise = 0;
    options.jpegQuality = 0;
    MrzPage page = MakeMrzPage(random, kind, options);
    if (page.image.IsEmpty() || line >= page.lines.size()) return page;
    CRawImage& image = page.image;
    // The line's band (the zone's height shared among its lines) and its ink there.
    const int64_t spacing = (page.zone.bottom - page.zone.top) / static_cast<int64_t>(page.lines.size());
    const int bandTop = static_cast<int>(page.zone.top + spacing * static_cast<int64_t>(line));
    int top = image.m_nHeight, bottom = -1, left = image.m_nWidth;
    for (int y = bandTop; y < bandTop + spacing && y < image.m_nHeight; ++y)
        for (int x = static_cast<int>(page.zone.left); x < page.zone.right; ++x)
            if (image.m_ppRows[y][x] < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
    if (bottom < top) return MrzPage();
    const double advance = static_cast<double>(page.zone.right - page.zone.left - 4) / static_cast<double>(chars);
    if (faint) {
        const int from = static_cast<int>(page.zone.left + 2 + 9 * advance), to = static_cast<int>(page.zone.left + 2 + 12 * advance);
        for (int y = bandTop; y < bandTop + spacing; ++y)
            for (int x = from; x < to; ++x) {
                unsigned char& p = image.m_ppRows[y][x];
                p = static_cast<unsigned char>(255 - (255 - p) * (255 - 175) / 255);
            }
    }
    const int thick = mark.gap < 0 ? 0 : std::max(2, static_cast<int>(std::lround(0.1 * advance)));
    const int right = left - static_cast<int>(std::lround(mark.gap * advance));  // one past the mark
    const int middle = (top + bottom) / 2;
    for (int y = mark.stroke ? top : middle - thick / 2; y <= (mark.stroke ? bottom : middle - thick / 2 + thick - 1); ++y) {
        // A stroke leans a quarter of a pitch over the glyphs' height, its top to the right.
        const int lean = mark.stroke ? static_cast<int>(std::lround(0.25 * advance * (bottom - y) / std::max(1, bottom - top))) : 0;
        const int length = mark.rule > 0 ? static_cast<int>(std::lround(mark.rule * advance)) : thick;
        for (int x = right - length - lean; x < right - lean; ++x)
            if (x >= 0) image.m_ppRows[y][x] = std::min<unsigned char>(image.m_ppRows[y][x], 80);
    }
    testsupport::GaussianBlur(image, 0.6, 0.6);
    std::normal_distribution<double> noise(0.0, 2.0);
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x)
            image.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(image.m_ppRows[y][x] * 0.86 + 10 + noise(random), 0.0, 255.0));
    return page;
}

const MarkLook kSpeckNear{"a speck 0.12 pitch before", false, 0.12}, kSpeckFar{"a speck 0.22 pitch before", false, 0.22},
    kStrokeNear{"a stroke 0.12 pitch before", true, 0.12}, kStrokeFar{"a stroke 0.22 pitch before", true, 0.22};

// Passports and cards of two lines of 36 whose last line the cut measures short (its 10th to 12th
// places printed faint: its first nine places are no line of their own to the measure), with a
// speck or a slanted stroke a little before its first glyph.  The line's own ink past the other
// line's reach is kept in the cut, the mark is not: it is no glyph of the line, and the line comes
// back as printed, not shifted by a place with its last character lost.
TEST_F(ZoneRoad, AMarkBeforeALineMeasuredShortIsNoGlyphOfIt) {
    for (const int kind : {3, 2})
        for (const double pitch : {14.0, 18.0, 24.0})
            for (const MarkLook& mark : {kSpeckNear, kSpeckFar, kStrokeNear, kStrokeFar}) {
                const MrzPage page = MarkedPage(static_cast<unsigned>(3 * kind + pitch), kind, pitch, 1, mark, true);
                ASSERT_FALSE(page.image.IsEmpty());
                const std::string name = "marked_short_line_" + std::to_string(kind) + "_" + std::to_string(static_cast<int>(pitch)) +
                                         (mark.stroke ? "_stroke_" : "_speck_") + std::to_string(std::lround(100 * mark.gap));
                EXPECT_EQ(Read(page.image, name), Joined(page.lines))
                    << "kind " << kind << ", pitch " << pitch << ", " << mark.name;
            }
}

// Passports and cards whose last line's 10th to 12th places are printed faint (grey 175: legible,
// as the rest of the line is), photographed: a lower contrast (a flat light or a dim one, the
// paper grey, the ink lifted), a defocus of a pixel, noise and JPEG, the page turned a little and
// seen at a slant.  The line's binarisation takes one threshold for the whole line and the faint
// places fall under it, or leave crumbs; the pitch shows them empty, and each is cut at a
// threshold of its own against the paper round it.  The line comes back as printed, not one to
// three characters short (its later characters shifted a place, a filler lost, `FVOOYFRCC<ACQSE`
// for `FVOOYFRCC<<ACQSE`), with a speck or a stroke before it or none.  (A line whose crumbs and
// mark already make up its count is no line short of glyphs, and is left as the locator cut it.)
TEST_F(ZoneRoad, FaintPlacesOfAPhotographedLineAreRead) {
    struct Look {
        const char* name;
        double light, blur;
        int jpegQuality;
    };
    const Look flat{"flat", 0.75, 1.0, 80}, dim{"dim", 0.55, 1.1, 70};
    const MarkLook none{"no mark", false, -1};
    struct Case {
        const Look& look;
        const MarkLook& mark;
    };
    for (const int kind : {3, 2, 1})
        for (const Case& c : {Case{flat, none}, Case{flat, kSpeckFar}, Case{flat, kStrokeFar}, Case{dim, none},
                              Case{dim, kSpeckFar}}) {
            const double pitch = kind == 1 ? 22.0 : 18.0;
            const size_t line = kind == 1 ? 2 : 1;
            const MrzPage page = MarkedPage(static_cast<unsigned>(7 * kind + 3), kind, pitch, line, c.mark, true);
            ASSERT_FALSE(page.image.IsEmpty());
            const CRawImage image = testsupport::PagePhoto(
                page.image, testsupport::LowContrastPhoto(page.image, c.look.light, c.look.blur, c.look.jpegQuality));
            ASSERT_FALSE(image.IsEmpty());
            const std::string name = std::string("faint_places_") + std::to_string(kind) + "_" + c.look.name + "_" +
                                     (c.mark.gap < 0 ? "none" : c.mark.stroke ? "stroke" : "speck");
            EXPECT_EQ(Read(image, name), Joined(page.lines)) << "kind " << kind << ", " << c.look.name << ", " << c.mark.name;
        }
}

// Cards of three lines of 30 with a slanted stroke or a speck before the names' first glyph: the
// names come back as printed, neither shifted by a place with a letter made of the mark
// (XWOIAPSL for WOIAPSL, the last filler lost) nor with their first letter taken into it.

// The page seen at a slant about an upright axis: the pitch `gain` wider at its right side than
// at its left, rising evenly along the lines (each row resampled, linearly).
void SlantAlongLines(CRawImage& image, double gain) {
    const double width = image.m_nWidth;
    std::vector<unsigned char> row(static_cast<size_t>(image.m_nWidth));
    for (int y = 0; y < image.m_nHeight; ++y) {
        unsigned char* out = image.m_ppRows[y];
        std::copy(out, out + image.m_nWidth, row.begin());
        for (int x = 0; x < image.m_nWidth; ++x) {
            // The source of x: its local scale 1 + gain/2 at the left falling to 1 - gain/2.
            const double s = x + gain * x * (width - x) / (2 * width);
            const int i = std::min(static_cast<int>(s), image.m_nWidth - 2);
            const double f = std::clamp(s - i, 0.0, 1.0);
            out[x] = static_cast<unsigned char>(std::lround(row[static_cast<size_t>(i)] * (1 - f) + row[static_cast<size_t>(i + 1)] * f));
        }
    }
}

void ExpectNamesAsPrintedBeside(const std::vector<MarkLook>& marks, bool faint = false, double slant = 0) {
    for (const double pitch : {18.0, 24.0})
        for (const MarkLook& mark : marks)
            for (const unsigned seed : {1u, 2u}) {
                MrzPage page = MarkedPage(seed + static_cast<unsigned>(pitch), 1, pitch, 2, mark, faint);
                ASSERT_FALSE(page.image.IsEmpty());
                if (slant > 0) SlantAlongLines(page.image, slant);
                const std::string name = "marked_names_" + std::to_string(static_cast<int>(pitch)) +
                                         (mark.stroke ? "_stroke_" : mark.rule > 0 ? "_rule_" : "_speck_") +
                                         std::to_string(std::lround(100 * mark.gap)) + "_" + std::to_string(seed);
                EXPECT_EQ(ZoneRoad::Read(page.image, name), Joined(page.lines))
                    << "pitch " << pitch << ", " << mark.name << ", seed " << seed;
            }
}

TEST_F(ZoneRoad, AMarkBeforeTheNamesIsNoLetter) {
    ExpectNamesAsPrintedBeside({kStrokeNear, kStrokeFar, {"a speck 0.32 pitch before", false, 0.32}});
}

// A rule half a pitch long on the line's middle a little before the names' first glyph, kept in
// the line by the zone's measure (the line one box too long): flatter than any character of the
// zone (a filler stands two thirds of the glyphs' height), it goes, not the line's last filler
// (read as a filler or an H before the names, `<GJ<<KERIF` for `GJ<<KERIF`).
TEST_F(ZoneRoad, ARuleBeforeTheNamesIsNoLetter) {
    ExpectNamesAsPrintedBeside({{"a rule 0.16 pitch before", false, 0.16, 0.4}, {"a rule 0.27 pitch before", false, 0.27, 0.4}}, true,
                               0.14);
}

// A stroke a third of a pitch before the names' first glyph stands 0.84 of a pitch from that
// glyph's centre, within what an OCR-B glyph's own offset in its place (a 1, a J, an F: up to 0.085
// of a pitch) and the cut leave of a pitch: the zone's measure keeps it, and the line holds one box
// too many.  Against the line's own glyphs (each within a twentieth of a pitch of its place) it
// stands off the pitch, and it goes, not the line's last filler.
TEST_F(ZoneRoad, AStrokeAThirdOfAPitchBeforeTheNamesIsNoLetter) {
    ExpectNamesAsPrintedBeside({{"a stroke 0.32 pitch before", true, 0.32}});
}

}  // namespace

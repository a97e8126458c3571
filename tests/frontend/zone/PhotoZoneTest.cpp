// The photograph zone search's image steps on drawn images: images too small or of no usable
// depth give no zone and no fault, a zone's lines are found whole beside other print, where a
// reduced copy runs a line's characters together, where a blur breaks them into stems and where
// the search meets a line's fillers before its characters, marks beyond a zone line's ends that
// are no characters of it (tall marks, a card's edge a few pitches on across paper) leave the
// zone's lines alike, a page of many short pieces of print is searched within the hostile
// inputs' guard, and a cut's levelling takes a glare band's light back out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "HostileCost.h"
#include "MrzPages.h"
#include "PagePhoto.h"
#include "PrintedPaper.h"
#include "foundation/image/RawImage.h"
#include "frontend/zone/PhotoZone.h"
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

// Two zones side by side on their baselines a few blank places apart (two cards on a scanner;
// a passport's zone with two zone-like lines of 44 past its end) are two zones, not one of lines
// of 63 characters and more; a line of a zone with a few characters lost in its middle (a stamp
// over them) stays one line of it.
TEST(PhotoZone, ZonesSideBySideAFewBlankPlacesApartAreTwo) {
    const double pitch = 12, x = 40;
    // Lines of `count` boxes from place `at`, at the zone's three line spacings.
    const auto zone = [&](int lines, int at, int count) {
        std::vector<Row> rows;
        for (int i = 0; i < lines; ++i) rows.push_back({x + at * pitch, 200.0 + 24 * i, count, pitch, 9, 14});
        return rows;
    };
    struct Case {
        const char* name;
        int lines, characters, second;  // the second zone's first place, 0: none
        std::vector<std::string> found;
    };
    for (const Case& c : {Case{"cards 3 blank places apart", 3, 30, 33, {"3x30", "3x30"}},
                          Case{"cards 5 blank places apart", 3, 30, 35, {"3x30", "3x30"}},
                          Case{"cards 7 blank places apart", 3, 30, 37, {"3x30", "3x30"}},
                          Case{"a passport's zone, lines of 44 6 places past it", 2, 44, 50, {"2x44", "2x44"}}}) {
        std::vector<Row> rows = zone(c.lines, 0, c.characters);
        for (const Row& row : zone(c.lines, c.second, c.characters)) rows.push_back(row);
        const std::vector<std::string> found = Found(Rows(static_cast<int>(2 * x + (c.second + c.characters) * pitch), 400, rows, 0));
        EXPECT_EQ(found, c.found) << c.name;
    }
    // A card's second line with five characters from its eleventh gone: one zone of three lines.
    std::vector<Row> stamped = zone(3, 0, 30);
    stamped[1].count = 10;
    stamped.push_back({x + 15 * pitch, 224, 15, pitch, 9, 14});
    EXPECT_EQ(Found(Rows(480, 400, stamped, 0)), std::vector<std::string>{"3x30"}) << "a stamp over a line";
}

// A page of a thousand and more short pieces of print, row under row (groups of four boxes 5
// pixels wide, 2 apart): on the left a group every 42 pixels, too far apart to be joined into
// one line without a long line beside them, on the right every 9 pixels, pieces that do join.
// Every piece is looked at against every other (a long line beside may bridge a gap), but a
// join does not start the look over from the first piece: the search stays within the guard of
// the hostile inputs where looking again from the first piece after each join took seconds.
TEST(PhotoZone, APageOfManyPiecesIsSearchedWithinItsGuard) {
    CRawImage page = Filled(1024, 1024, 8, 255);
    for (int y = 5; y + 5 < 1024; y += 11)
        for (int x = 5, k = 1; x + 5 < 1024; ++k) {
            for (int yy = y; yy < y + 5; ++yy)
                for (int xx = x; xx < x + 5; ++xx) page.m_ppRows[yy][xx] = 20;
            x += 5 + (k % 4 ? 2 : x < 920 ? 42 : 9);
        }
    testsupport::RunBounded("many pieces", testsupport::CostBound{}, [&page] { frontend::FindPhotoZones(page); });
}

TEST(PhotoZone, ALinesRunOfFillersIsOneWithItsCharactersFollowedEitherWay) {
    // A passport's two lines of 44: 20 and 35 characters (14 high), each carried on by fillers
    // three fifths as tall, centred on the line.  Turned a little either way, the lines are
    // followed from their starts or from their ends; from the ends the chain meets the fillers
    // first and the characters stand too tall for it.
    const double x = 60, pitch = 12, fy = (14 - 8.5) / 2;
    const std::vector<Row> rows{{x, 200, 20, pitch, 9, 14},
                                {x + 20 * pitch, 200 + fy, 24, pitch, 8, 8.5},
                                {x, 228, 35, pitch, 9, 14},
                                {x + 35 * pitch, 228 + fy, 9, pitch, 8, 8.5}};
    for (const double degrees : {-2.0, 2.0, 178.0, 182.0})
        EXPECT_EQ(Found(Rows(660, 420, rows, degrees)), std::vector<std::string>{"2x44"}) << degrees << " degrees";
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

// A visa's two lines of 36 (characters 13 pixels apart, 17 high) whose ends the reduced copy of a
// photograph of over a megapixel counts short: the second line ends in a run of `lost` fillers,
// half a character high, too small there to be marks, and the first line's last characters past
// two such fillers are taken for other print carried on and trimmed to the second's end.  Under
// the zone either a pair of lines of 44, which fits a layout in the reduced copy so that no finer
// copy is searched, or a line of 41 a visa's spacing under the zone's second line and one of 33
// under it (the zone's second line and the line of 41 are a visa's two lines as the locator
// pairs them).  Looked at closer, the zone is found with its lines of 36 whole, on its own lines.
TEST(PhotoZone, TwoLinesCountedShortReducedAreFoundWholeCloser) {
    const double x = 300, y = 400, pitch = 13, height = 17, width = 9, spacing = 30;
    const struct {
        const char* name;
        double degrees;
        int lost;
        int under[2];  // the characters of the lines under the zone
        double left;   // where they begin, from the zone's first character
    } cases[] = {{"6 lost, a pair of 44 under", 0, 6, {44, 44}, -60},
                 {"8 lost, a pair of 44 under", 0, 8, {44, 44}, -60},
                 {"10 lost, a pair of 44 under", 0, 10, {44, 44}, -60},
                 {"6 lost, lines of 41 and 33 under, half turned", 190, 6, {41, 33}, -40}};
    for (const auto& c : cases) {
        const int kept = 36 - c.lost;
        const double underTop = y + spacing + 3.6 * height;
        const std::vector<Row> rows{{x, y, kept, pitch, width, height},
                                    {x + kept * pitch, y + height / 4, 2, pitch, 5, height / 2},
                                    {x + (kept + 2) * pitch, y, c.lost - 2, pitch, width, height},
                                    {x, y + spacing, kept, pitch, width, height},
                                    {x + kept * pitch, y + spacing + height / 4, c.lost, pitch, 5, height / 2},
                                    {x + c.left, underTop, c.under[0], pitch, width, height},
                                    {x + c.left, underTop + spacing, c.under[1], pitch, width, height}};
        const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(Rows(1400, 900, rows, c.degrees));
        const auto zone = std::find_if(zones.begin(), zones.end(), [](const frontend::PhotoZone& z) { return z.characters < 40; });
        ASSERT_NE(zone, zones.end()) << c.name;
        EXPECT_EQ(zone->lines, 2) << c.name;
        EXPECT_EQ(zone->characters, 36) << c.name;
        EXPECT_NEAR(zone->pitch, pitch, 1) << c.name;
        EXPECT_NEAR(zone->spacing, spacing, 3) << c.name;
    }
}

// The first lines of the zones of `lines` lines of `characters` found in a block of rows whose
// first line's centre stands at y, the rows `spacing` apart and `height` high, each once and in
// order (a zone's corners stand 0.9 of a height out from its lines' edges).
std::vector<int> RunsFound(const std::vector<frontend::PhotoZone>& zones, int lines, int characters, double y, double spacing,
                           double height) {
    std::vector<int> firsts;
    for (const frontend::PhotoZone& z : zones) {
        if (z.lines != lines || z.characters != characters) continue;
        double top = 1e9;
        for (const auto& corner : z.corners) top = std::min(top, corner[1]);
        firsts.push_back(static_cast<int>(std::lround((top + 0.9 * height + height / 2 - y) / spacing)));
    }
    std::sort(firsts.begin(), firsts.end());
    firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
    return firsts;
}

// A block of lines of 30 at a zone's spacing (a card's zone with lines of other print in its
// face over or under it), whose lines end in fillers or hold runs of them, half a character high:
// the reduced copy of a photograph of over a megapixel finds two of the lines alone, counted short
// (a zone of two lines too short for a layout of two), the others too short to be lines.
// Looked at closer, the block's lines are whole, and every run of three of them is a zone: each is
// a candidate, not only the one with the most marks (the card's run may hold the fewest).
TEST(PhotoZone, EveryRunOfABlockLookedAtCloserIsAZone) {
    const double x = 300, y = 300, pitch = 13, height = 17, width = 9, spacing = 30;
    const struct {
        int lines, whole;  // the block's lines; the first of the two the reduced copy finds
    } cases[] = {{4, 0}, {4, 2}, {5, 1}};
    for (const auto& c : cases) {
        const int lines = c.lines;
        std::vector<Row> rows;
        for (int k = 0; k < lines; ++k) {
            // The two lines' fillers at their ends only; the other lines' mostly fillers.
            const int full = k == c.whole || k == c.whole + 1 ? 26 : 10 + k;
            const double top = y + k * spacing;
            rows.push_back({x, top, full, pitch, width, height});
            rows.push_back({x + full * pitch, top + height / 4, 30 - full, pitch, 5, height / 2});
        }
        const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(Rows(1400, 900, rows, 0));
        const std::vector<int> firsts = RunsFound(zones, 3, 30, y, spacing, height);
        std::vector<int> want;
        for (int k = 0; k + 3 <= lines; ++k) want.push_back(k);
        EXPECT_EQ(firsts, want) << lines << " lines, the reduced copy finding lines " << c.whole << " and " << c.whole + 1;
    }
}

// Two lines of 36 at a zone's spacing between lines of other print in their face, ending in runs
// of fillers half a character high (as the lines of a card's zone of two lines of 36 among a name
// over it and a caption under it do): the reduced copy of a photograph of over a megapixel finds
// three of the lines counted 28, which fits a card's zone of three lines of 30.  Looked at closer,
// the four lines are whole, and every run of two of them is a zone of two lines of 36 as well.
TEST(PhotoZone, ThreeLinesCountedShortReducedAreLookedAtCloser) {
    const double x = 300, y = 300, pitch = 13, height = 17, width = 9, spacing = 30;
    std::vector<Row> rows;
    for (int k = 0; k < 4; ++k) {
        const int full = k < 3 ? 26 : 16;
        rows.push_back({x, y + k * spacing, full, pitch, width, height});
        rows.push_back({x + full * pitch, y + k * spacing + height / 4, 36 - full, pitch, 5, height / 2});
    }
    const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(Rows(1400, 900, rows, 0));
    EXPECT_TRUE(std::any_of(zones.begin(), zones.end(), [](const frontend::PhotoZone& z) { return z.lines == 3 && z.characters < 30; }))
        << "the three lines counted short stay a candidate";
    EXPECT_EQ(RunsFound(zones, 2, 36, y, spacing, height), (std::vector<int>{0, 1, 2}));
}

TEST(PhotoZone, ALineOfCharactersBrokenIntoStemsIsOneOfTheZone) {
    // A names line whose every other character stands as two stems (an H or an M whose bars a
    // blur down the page faded): its stems are pieces of one character each, and the line, of
    // the pitch and length of the lines above it, is the zone's third.
    const double x = 160, pitch = 12;
    const std::vector<Row> rows{{x, 200, 30, pitch, 9, 14},
                                {x, 224, 30, pitch, 9, 14},
                                {x, 248, 15, 2 * pitch, 9, 14},
                                {x + pitch, 248, 15, 2 * pitch, 2.5, 14},
                                {x + pitch + 6.5, 248, 15, 2 * pitch, 2.5, 14}};
    const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(Rows(640, 400, rows, 0));
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].lines, 3);
    EXPECT_EQ(zones[0].characters, 30);
    EXPECT_NEAR(zones[0].pitch, pitch, 0.3);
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

TEST(PhotoZone, LevellingByContrastBringsBackInkAStrongGlareLeftFaint) {
    // Bars of ink (30) on paper (200) every 20 pixels, with a little noise: over the right third a
    // glare adds 93% of the light each grey lacks (the ink at 239, the paper at 251), over the
    // left third a shadow scales them by 0.6.  Levelled by the paper's grey alone the bars under
    // the glare stay grey; levelled by the ink's contrast round them they come back as dark as the
    // rest, the paper white and the paper above and below the bars without specks.
    constexpr int kWidth = 400, kHeight = 60, kPitch = 20;
    CRawImage cut = Filled(kWidth, kHeight, 8, 200);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(-1, 1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            double v = y >= 20 && y < 40 && x % kPitch < 6 ? 30 : 200;
            if (x >= 2 * kWidth / 3) v += (255 - v) * 0.93;
            if (x < kWidth / 3) v *= 0.6;
            cut.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp<int>(std::lround(v) + noise(random), 0, 255));
        }
    CRawImage byPaper = cut;
    ASSERT_TRUE(frontend::LevelPhotoZoneCut(byPaper, kPitch));
    EXPECT_GT(byPaper.m_ppRows[30][342], 100);
    ASSERT_TRUE(frontend::LevelPhotoZoneCutLocally(cut, kPitch));
    for (int x : {42, 182, 342}) {  // a bar in the shadow, one in the even light, one under the glare
        EXPECT_LT(cut.m_ppRows[30][x + 2], 70) << x;
        EXPECT_GT(cut.m_ppRows[30][x + 12], 230) << x;  // the paper between the bars
        for (int y : {2, 8, 52, 57}) EXPECT_GT(cut.m_ppRows[y][x + 2], 200) << x << "," << y;
    }
    CRawImage colour = Filled(8, 8, 24, 200), tiny = Filled(1, 1, 8, 10), empty;
    EXPECT_FALSE(frontend::LevelPhotoZoneCutLocally(colour, kPitch));
    EXPECT_FALSE(frontend::LevelPhotoZoneCutLocally(empty, kPitch));
    EXPECT_TRUE(frontend::LevelPhotoZoneCutLocally(tiny, kPitch));
}

TEST(PhotoZone, ACardsEdgeAFewPitchesPastTheLinesIsNoCharacterOfThem) {
    // A card's three lines of 30 under a printed line of 26 ending where they end (a number on
    // the card), and the card's edge two or three pitches past their ends across plain paper,
    // broken into short pieces beside each line (a character's width apart from its height, on
    // the lines' runs and pitch).  Paper between a line's end and such a piece lost no
    // characters: the lines end where their print does, the card's line stays four characters
    // short of the zone's and the zone is its three lines of 30.
    const double x = 160, pitch = 12;
    struct Case {
        const char* name;
        double steps;  // the edge's pieces, in pitches past the lines' last characters
        bool right;    // past their ends, else before their starts
        double degrees;
    };
    for (const Case& c : {Case{"three pitches past the ends", 3, true, 0}, Case{"two pitches past the ends", 2, true, 0},
                          Case{"three pitches before the starts", 3, false, 0}, Case{"three past, turned", 3, true, -20}}) {
        std::vector<Row> rows{{x, 200, 30, pitch, 9, 14}, {x, 224, 30, pitch, 9, 14}, {x, 248, 30, pitch, 9, 14}};
        rows.push_back(c.right ? Row{x + 4 * pitch, 176, 26, pitch, 9, 14} : Row{x, 176, 26, pitch, 9, 14});
        const double edge = c.right ? x + (29 + c.steps) * pitch + 3.5 : x - c.steps * pitch + 3.5;
        for (double y : {176.0, 200.0, 224.0, 248.0}) rows.push_back(Row{edge, y + 3, 1, pitch, 2, 8});
        EXPECT_EQ(Found(Rows(640, 400, rows, c.degrees)), std::vector<std::string>{"3x30"}) << c.name;
    }
}

// A card's zone printed nearly to the card's edge, photographed on a dark desk: the desk beyond
// the card's edge shows as dark marks twice the characters' height just past a line's ends.  The
// line chained from such a mark on keeps its height (and its reach) and takes in the mark past
// its other end, five characters too long for the zone's other lines; the zone is found with its
// three lines of 30 all the same.
TEST(PhotoZone, TallMarksPastALinesEndsAreNoCharactersOfIt) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    std::mt19937 random(9);
    testsupport::MrzPageOptions options = testsupport::CleanPageOptions();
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

// A passport page under a window blind's shade, photographed small (its characters some twelve
// pixels apart) turned by 3 degrees with perspective: the shade's edge crosses both lines of the
// zone a few characters from one end, takes in the characters it crosses and breaks the lines'
// chains there.  The characters past the edge are still the lines': the zone is found with its
// lines of 44 whole, not counted short (and then cut down to a layout of 36).
TEST(PhotoZone, AShadesEdgeAcrossTheLinesLeavesThemWhole) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    std::mt19937 random(4);
    testsupport::MrzPageOptions options = testsupport::CleanPageOptions();
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, options);
    ASSERT_FALSE(page.image.IsEmpty());
    const double pitch = (page.zone.right - page.zone.left) / 43.6;
    struct Case {
        const char* name;
        double edge;  // the shade's edge, in characters from the zone's first
        bool right;   // the shade lies right of its edge
    };
    for (const Case& c : {Case{"last four shaded", 40.3, true}, Case{"first three shaded", 2.7, false}}) {
        CRawImage shaded = page.image;
        const int edge = static_cast<int>(page.zone.left + c.edge * pitch);
        for (int y = 0; y < shaded.m_nHeight; ++y)
            for (int x = c.right ? edge : 0; x < (c.right ? shaded.m_nWidth : edge); ++x)
                shaded.m_ppRows[y][x] = static_cast<unsigned char>(shaded.m_ppRows[y][x] * 45 / 100);
        testsupport::PagePhotoOptions photo;
        photo.frameWidth = 720;
        photo.frameHeight = 540;
        photo.cover = 0.75;
        photo.angleDegrees = 3;
        photo.keystone = 0.06;
        photo.jpegQuality = 0;
        const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(testsupport::PagePhoto(shaded, photo));
        ASSERT_FALSE(zones.empty()) << c.name;
        EXPECT_EQ(zones.front().lines, 2) << c.name;
        EXPECT_EQ(zones.front().characters, 44) << c.name;
        EXPECT_LT(zones.front().pitch, 14) << c.name;
    }
}

// A passport page photographed in a dark room or under a weak coloured lamp: the paper some
// thirty levels, the ink fifteen under it (a phone frame's JPEG leaving a dozen levels of ink),
// less than the marks' least darkness.  The zone is found as in a frame lit as usual; a zone with
// more than eight characters of its second line hidden (a finger or an object over it, the line
// broken beyond the gap a line's pieces are joined over) is found whole where its first line runs
// beside both pieces.
TEST(PhotoZone, AZoneInADarkFrameOrWithALineHalfHiddenIsFoundWhole) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    std::mt19937 random(8);
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, testsupport::CleanPageOptions());
    ASSERT_FALSE(page.image.IsEmpty());
    const double pitch = (page.zone.right - page.zone.left) / 43.6;
    struct Case {
        const char* name;
        int levels;      // the frame's greys scaled into 18 .. 18 + levels (0: as photographed)
        int hiddenFrom;  // the second line's characters hidden from here, eleven of them (-1: none)
    };
    for (const Case& c : {Case{"dark", 15, -1}, Case{"darker", 11, -1}, Case{"line 2 half hidden", 0, 16},
                          Case{"line 2 hidden past its sixth", 0, 6}}) {
        CRawImage shown = page.image;
        if (c.hiddenFrom >= 0) {
            const int64_t middle = (page.zone.top + page.zone.bottom) / 2;
            const int64_t left = page.zone.left + static_cast<int64_t>((c.hiddenFrom - 0.2) * pitch);
            const int64_t right = left + static_cast<int64_t>(11 * pitch);
            for (int64_t y = middle + 2; y <= page.zone.bottom + 2; ++y)
                for (int64_t x = left; x < right; ++x) shown.m_ppRows[y][x] = 255;
        }
        testsupport::PagePhotoOptions photo;
        photo.frameWidth = 1280;
        photo.frameHeight = 960;
        photo.cover = 0.75;
        photo.angleDegrees = 2;
        photo.jpegQuality = 0;
        CRawImage frame = testsupport::PagePhoto(shown, photo);
        ASSERT_FALSE(frame.IsEmpty()) << c.name;
        if (c.levels > 0)
            for (int y = 0; y < frame.m_nHeight; ++y)
                for (int x = 0; x < frame.m_nWidth; ++x)
                    frame.m_ppRows[y][x] = static_cast<unsigned char>(18 + frame.m_ppRows[y][x] * c.levels / 255);
        EXPECT_EQ(Found(frame), std::vector<std::string>{"2x44"}) << c.name;
    }
}

// A row of other print in the zone's face and size, in two pieces a wide gap apart (a caption at
// the zone's left end, a date at its right), a line spacing above the zone's first line or below
// its last: the zone's other line runs beside both pieces, yet they make no line of the zone's
// length, and stay apart.  The zone is found as two lines of 44, not as three with the row.
TEST(PhotoZone, ARowOfPrintInTwoPiecesBesideTheZoneIsNoLineOfIt) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    struct Case {
        bool below;  // the row below the zone's last line, else above its first
        int at;      // the row's first character place (0: the zone's first)
        int places;  // the character places the row spans, its pieces at either end
    };
    for (const Case& c : {Case{false, 0, 46}, Case{false, -1, 46}, Case{false, -2, 47}, Case{false, 1, 45},
                          Case{true, 0, 46}, Case{true, -1, 46}, Case{true, -2, 47}, Case{true, 1, 42}}) {
        const std::string left = "SIGNATURE<OF<BEARER", right = "UTO<2024";
        const std::string row = left + std::string(static_cast<size_t>(c.places) - left.size() - right.size(), ' ') + right;
        const std::string name = std::string(c.below ? "below" : "above") + ", at " + std::to_string(c.at) + ", " +
                                 std::to_string(c.places) + " places";
        std::mt19937 random(31);
        testsupport::MrzPageOptions options;
        options.maxAngleDegrees = 0;
        options.otherRow = row;
        options.otherRowBelow = c.below;
        options.otherRowAt = c.at;
        const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, options);
        ASSERT_FALSE(page.image.IsEmpty()) << name;
        EXPECT_EQ(Found(page.image), std::vector<std::string>{"2x44"}) << name;
    }
}

// The zone of a clean page alone with a margin round it (a crop round the zone, as a phone's
// scanning view hands it over), its characters brought to `glyph` pixels high (3 x 3 bilinear
// samples a pixel), its greys from black on white to `ink` on `paper`, then blurred by `sigma`.
CRawImage ZoneAlone(const testsupport::MrzPage& page, double glyph, int ink, int paper, double sigma) {
    const double pitch = (page.zone.right - page.zone.left) / 43.6, scale = glyph * 1.058 / pitch;
    const double left = page.zone.left - 1.5 * pitch, top = page.zone.top - 2.0 * pitch;
    const double width = page.zone.right - page.zone.left + 3.0 * pitch, height = page.zone.bottom - page.zone.top + 3.5 * pitch;
    CRawImage out = Filled(static_cast<int>(width * scale), static_cast<int>(height * scale), 8, 0);
    const CRawImage& in = page.image;
    auto at = [&in](double x, double y) {
        const int x0 = std::clamp(static_cast<int>(x), 0, in.m_nWidth - 2), y0 = std::clamp(static_cast<int>(y), 0, in.m_nHeight - 2);
        const double fx = std::clamp(x - x0, 0.0, 1.0), fy = std::clamp(y - y0, 0.0, 1.0);
        return (in.m_ppRows[y0][x0] * (1 - fx) + in.m_ppRows[y0][x0 + 1] * fx) * (1 - fy) +
               (in.m_ppRows[y0 + 1][x0] * (1 - fx) + in.m_ppRows[y0 + 1][x0 + 1] * fx) * fy;
    };
    for (int y = 0; y < out.m_nHeight; ++y)
        for (int x = 0; x < out.m_nWidth; ++x) {
            double sum = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) sum += at(left + (x + (i + 0.5) / 3) / scale, top + (y + (j + 0.5) / 3) / scale);
            out.m_ppRows[y][x] = static_cast<unsigned char>(std::lround(ink + (paper - ink) * sum / 9 / 255));
        }
    if (sigma > 0) testsupport::GaussianBlur(out, sigma, sigma);
    return out;
}

// A zone's picture alone, printed light or seen dim and out of focus: small (its characters 12
// pixels high, the picture under a twentieth of the working size) its copy is enlarged four
// times, the characters then fill the marks' square with their own ink, and faint strokes stand
// no darker than its mean by the marks' share; the zone is found at the picture's own size.
// Photographed close (characters 40 high in a copy not enlarged) it is found against the wider
// square.
TEST(PhotoZone, AZonePhotographedAloneSmallOrCloseIsFound) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    std::mt19937 random(13);
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, testsupport::CleanPageOptions());
    ASSERT_FALSE(page.image.IsEmpty());
    struct Case {
        const char* name;
        double glyph;
        int ink, paper;
        double sigma;
    };
    for (const Case& c : {Case{"small", 12, 110, 190, 0.85}, Case{"close", 40, 110, 190, 2.9}}) {
        const CRawImage picture = ZoneAlone(page, c.glyph, c.ink, c.paper, c.sigma);
        EXPECT_EQ(Found(picture), std::vector<std::string>{"2x44"}) << c.name << " " << picture.m_nWidth << "x" << picture.m_nHeight;
    }
}

// The zone of a clean page with two pitches of paper left and right of it and one above and below.
CRawImage ZoneWithPaper(const testsupport::MrzPage& page, double pitch) {
    const tagRECT box{page.zone.left - static_cast<int64_t>(2 * pitch), page.zone.top - static_cast<int64_t>(pitch),
                      page.zone.right + static_cast<int64_t>(2 * pitch), page.zone.bottom + static_cast<int64_t>(pitch)};
    CRawImage clean;
    const_cast<CRawImage&>(page.image).Crop(&clean, box);
    return clean;
}

// Whether the clean cut has ink (grey under 200) within `r` pixels of (x, y) along either axis.
bool InkWithin(const CRawImage& clean, int x, int y, int r) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int xx = std::clamp(x + dx, 0, clean.m_nWidth - 1), yy = std::clamp(y + dy, 0, clean.m_nHeight - 1);
            if (clean.m_ppRows[yy][xx] < 200) return true;
        }
    return false;
}

// The clean cut printed grey (`ink` on `paper`), sharpened as a phone does (its difference from a
// blur of 1.5 added, `sharpen` times), then lit by `light(x)` (the share of the light at column x).
template <typename Light>
CRawImage SharpenedGreyPrint(const CRawImage& clean, int ink, int paper, double sharpen, Light light) {
    CRawImage cut = clean;
    const int w = clean.m_nWidth, h = clean.m_nHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) cut.m_ppRows[y][x] = static_cast<unsigned char>(ink + clean.m_ppRows[y][x] * (paper - ink) / 255);
    CRawImage blurred = cut;
    testsupport::GaussianBlur(blurred, 1.5, 1.5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = (cut.m_ppRows[y][x] + sharpen * (cut.m_ppRows[y][x] - blurred.m_ppRows[y][x])) * light(x);
            cut.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
        }
    return cut;
}

// A zone levelled by its ink's contrast keeps its paper white and its glyphs black where a phone's
// frame shows what no scan does: a sharpened frame's bright rim along every stroke, brighter than
// the plain paper round the zone (the paper a half pitch before a line's first glyph, no ink near,
// measured against the rim printed as a dark bar read as a character).
TEST(PhotoZone, LevellingByContrastKeepsPaperWhiteBesideSharpenedRims) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    std::mt19937 random(6);
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, testsupport::CleanPageOptions());
    ASSERT_FALSE(page.image.IsEmpty());
    const double pitch = (page.zone.right - page.zone.left) / 43.6;
    const CRawImage clean = ZoneWithPaper(page, pitch);
    ASSERT_FALSE(clean.IsEmpty());
    const int w = clean.m_nWidth, h = clean.m_nHeight;
    struct Case {
        const char* name;
        double sharpen;  // the difference from a blur added
    };
    for (const Case& c : {Case{"sharpened", 1.0}, Case{"sharpened less", 0.6}}) {
        // Printed grey on grey (ink 60 on paper 190), sharpened.
        CRawImage cut = SharpenedGreyPrint(clean, 60, 190, c.sharpen, [](int) { return 1.0; });
        ASSERT_TRUE(frontend::LevelPhotoZoneCutLocally(cut, static_cast<int>(std::lround(pitch)))) << c.name;
        int darkPaper = 0, ink = 0, blackInk = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool dark = cut.m_ppRows[y][x] < 128;
                // Paper: no ink within three pixels.
                if (!InkWithin(clean, x, y, 3)) darkPaper += dark;
                if (clean.m_ppRows[y][x] < 64) {
                    ++ink;
                    blackInk += dark;
                }
            }
        EXPECT_EQ(darkPaper, 0) << c.name;
        EXPECT_GT(blackInk, ink * 9 / 10) << c.name;
    }
}

// A zone levelled as under a shade keeps the paper round its glyphs white where a phone's frame
// sharpened them: the bright rim along every stroke is no paper, or the shaded paper beside the
// strokes stays a grey halo that binarises as ink and joins the fillers (a phone frame's fillers
// under a blind's shadow read G, O, B and W).
TEST(PhotoZone, LevellingInShadeKeepsPaperWhiteBesideSharpenedRims) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    std::mt19937 random(6);
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, testsupport::CleanPageOptions());
    ASSERT_FALSE(page.image.IsEmpty());
    const double pitch = (page.zone.right - page.zone.left) / 43.6;
    const CRawImage clean = ZoneWithPaper(page, pitch);
    ASSERT_FALSE(clean.IsEmpty());
    const int w = clean.m_nWidth, h = clean.m_nHeight;
    // Paper beside a glyph: no ink within two pixels, but some within a third of a pitch.
    const int reach = static_cast<int>(pitch / 3);
    struct Case {
        const char* name;
        double sharpen;  // the difference from a blur added
    };
    for (const Case& c : {Case{"sharpened", 1.0}, Case{"sharpened more", 1.6}, Case{"not sharpened", 0}}) {
        // Grey print (ink 50 on paper 200) sharpened, bands of a blind's shadow four pitches wide
        // every nine taking 55 % of the light.
        auto shaded = [&](int x) { return std::fmod(x, 9 * pitch) < 4 * pitch; };
        // Inside a band, a pitch from its edges (the light beyond an edge is no paper of it).
        auto deepInShade = [&](int x) { return shaded(x) && shaded(x - static_cast<int>(pitch)) && shaded(x + static_cast<int>(pitch)); };
        CRawImage cut = SharpenedGreyPrint(clean, 50, 200, c.sharpen, [&](int x) { return shaded(x) ? 0.45 : 1.0; });
        ASSERT_TRUE(frontend::LevelPhotoZoneCutInShade(cut, static_cast<int>(std::lround(pitch)))) << c.name;
        int beside = 0, greyBeside = 0, ink = 0, blackInk = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (deepInShade(x) && !InkWithin(clean, x, y, 2) && InkWithin(clean, x, y, reach)) {
                    ++beside;
                    greyBeside += cut.m_ppRows[y][x] < 192;
                }
                if (clean.m_ppRows[y][x] < 64) {
                    ++ink;
                    blackInk += cut.m_ppRows[y][x] < 128;
                }
            }
        ASSERT_GT(beside, 1000) << c.name;
        EXPECT_LT(greyBeside, beside / 50) << c.name << ": " << greyBeside << " of " << beside;
        EXPECT_GT(blackInk, ink * 9 / 10) << c.name;
    }
}

// One card photographed at 23 degrees in frames from a third of a megapixel to three and a half
// (the lens's blur scaled with the frame): the zone's pitch comes out the same share of the frame from every
// copy (the median spacing of neighbouring marks is only as fine as the copy's pixels, and a
// copy of over a megapixel is searched reduced), and the cuts from the copies are of one size
// and alike pixel for pixel, enlarged or reduced.
TEST(PhotoZone, CopiesOfAnySizeGiveOneZoneCut) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    std::mt19937 random(2);
    testsupport::MrzPageOptions options = testsupport::CleanPageOptions();
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 1, options);
    ASSERT_FALSE(page.image.IsEmpty());
    constexpr int kPitch = 28;
    std::vector<int> widths;
    std::vector<double> shares;
    std::vector<CRawImage> cuts;
    for (const int width : {640, 960, 1440, 2160}) {
        testsupport::PagePhotoOptions photo;
        photo.frameWidth = width;
        photo.frameHeight = width * 3 / 4;
        photo.cover = 0.85;
        photo.angleDegrees = 23;
        photo.keystone = 0.05;
        photo.blur = 0.6 * width / 1000;
        photo.noise = 0;
        photo.jpegQuality = 0;
        CRawImage image = testsupport::PagePhoto(page.image, photo);
        const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(image);
        ASSERT_EQ(zones.size(), 1u) << width;
        CRawImage cut;
        ASSERT_TRUE(frontend::CutPhotoZone(image, zones[0], kPitch, false, cut)) << width;
        widths.push_back(width);
        shares.push_back(zones[0].pitch / width);
        cuts.push_back(std::move(cut));
    }
    // Each copy against the largest.
    const double share = shares.back();
    const CRawImage& sharpest = cuts.back();
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        EXPECT_NEAR(shares[i], share, 0.008 * share) << widths[i];
        const CRawImage& cut = cuts[i];
        EXPECT_NEAR(cut.m_nWidth, sharpest.m_nWidth, 0.01 * sharpest.m_nWidth) << widths[i];
        EXPECT_NEAR(cut.m_nHeight, sharpest.m_nHeight, 2) << widths[i];
        // The mean grey difference, the cut laid on the largest's at the best of a few pixels'
        // shifts (the corners found in two copies lie a pixel or two of the cut apart).
        double difference = 1e9;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                double sum = 0;
                int count = 0;
                for (int y = 4; y + 4 < std::min(cut.m_nHeight, sharpest.m_nHeight); ++y)
                    for (int x = 4; x + 4 < std::min(cut.m_nWidth, sharpest.m_nWidth); ++x, ++count)
                        sum += std::abs(cut.m_ppRows[y + dy][x + dx] - sharpest.m_ppRows[y][x]);
                difference = std::min(difference, sum / std::max(1, count));
            }
        EXPECT_LT(difference, 6) << widths[i];
    }
}

}  // namespace

namespace zonephotos {

// A clean passport page (or a card's, kind 1) photographed on a desk in a frame of the given size,
// turned by `degrees`, its far side `keystone` shorter, its zone's characters `pitch` pixels apart
// in the frame.
CRawImage PhotographedAtPitch(int kind, unsigned seed, int frameWidth, int frameHeight, double degrees, double keystone,
                              double pitch, testsupport::PagePhotoOptions photo = {}) {
    std::mt19937 random(seed);
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, kind, testsupport::CleanPageOptions());
    if (page.image.IsEmpty()) return CRawImage();
    const double pagePitch = (page.zone.right - page.zone.left) / (kind == 1 ? 29.6 : 43.6), scale = pitch / pagePitch;
    photo.frameWidth = frameWidth;
    photo.frameHeight = frameHeight;
    photo.angleDegrees = degrees;
    photo.keystone = keystone;
    photo.cover = scale * scale * page.image.m_nWidth * page.image.m_nHeight / (static_cast<double>(frameWidth) * frameHeight);
    return testsupport::PagePhoto(page.image, photo);
}

}  // namespace zonephotos

// A passport page photographed small: its zone's characters 12 pixels apart, standing near
// vertical in a frame of 2560x1920 (the photograph of a smaller frame laid on a plain desk of
// that size), or 10.5 pixels apart in a portrait frame of 1080x1920 with its far side a fifth
// shorter.  Reduced to the working size, the large frame's characters stand 4 pixels apart and
// run together, and the portrait frame's 5, where a line is counted a character too long;
// searched again at twice the resolution, the zone is found with its lines of 44 whole.
TEST(PhotoZone, AZonePhotographedSmallIsFoundAtAFinerScale) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    struct Case {
        const char* name;
        int frameWidth, frameHeight;
        double degrees, keystone, pitch;
        bool laidOnLargeDesk;
    };
    for (const Case& c : {Case{"near vertical, large frame", 900, 900, 96, 0.1, 12, true},
                          Case{"portrait, turned a quarter and more", 1080, 1920, 100, 0.2, 10.5, false}}) {
        testsupport::PagePhotoOptions photo;
        photo.blur = 0.5;
        photo.noise = 3;
        photo.jpegQuality = 85;
        const unsigned seed = c.laidOnLargeDesk ? 11 : 12;
        CRawImage frame = zonephotos::PhotographedAtPitch(3, seed, c.frameWidth, c.frameHeight, c.degrees, c.keystone, c.pitch, photo);
        ASSERT_FALSE(frame.IsEmpty()) << c.name;
        if (c.laidOnLargeDesk) {
            CRawImage desk = Filled(2560, 1920, 8, 90);
            for (int y = 0; y < frame.m_nHeight; ++y)
                std::copy_n(frame.m_ppRows[y], frame.m_nWidth, desk.m_ppRows[600 + y] + 1200);
            frame = desk;
        }
        const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(frame);
        ASSERT_FALSE(zones.empty()) << c.name;
        EXPECT_EQ(zones.front().lines, 2) << c.name;
        EXPECT_EQ(zones.front().characters, 44) << c.name;
        EXPECT_NEAR(zones.front().pitch, c.pitch, 0.1 * c.pitch) << c.name;
    }
}

// A passport page photographed small in a frame of 8 or 12 megapixels: its zone's characters 10
// or 11 pixels apart.  The copies searched by halves stand them 5 to 5.5 pixels apart at the
// finest, where they run together, and the next half, the frame's own pixels, is more than the
// search may take; the copy of the most pixels it may take (some 1.4 and 1.7 times smaller)
// stands them 6.5 to 7 apart, and the zone is found there with its lines of 44 whole.
TEST(PhotoZone, AZonePhotographedSmallInALargeFrameIsFoundInTheFinestCopyAllowed) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    struct Case {
        int deskWidth, deskHeight;
        double pitch;
    };
    for (const Case& c : {Case{3264, 2448, 10}, Case{4032, 3024, 11}}) {
        testsupport::PagePhotoOptions photo;
        photo.blur = 0.5;
        photo.noise = 3;
        photo.jpegQuality = 85;
        const CRawImage frame = zonephotos::PhotographedAtPitch(3, 11, 900, 900, 14, 0.1, c.pitch, photo);
        ASSERT_FALSE(frame.IsEmpty()) << c.deskWidth;
        CRawImage desk = Filled(c.deskWidth, c.deskHeight, 8, 90);
        for (int y = 0; y < frame.m_nHeight; ++y)
            std::copy_n(frame.m_ppRows[y], frame.m_nWidth, desk.m_ppRows[c.deskHeight / 3 + y] + c.deskWidth / 3);
        const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(desk);
        ASSERT_FALSE(zones.empty()) << c.deskWidth;
        EXPECT_EQ(zones.front().lines, 2) << c.deskWidth;
        EXPECT_EQ(zones.front().characters, 44) << c.deskWidth;
        EXPECT_NEAR(zones.front().pitch, c.pitch, 0.1 * c.pitch) << c.deskWidth;
    }
}

// A shot laid in a frame of the desk's grey (its top left a third of the way in), then every grey
// taken through `light` (a dark room's or a flat light's) with noise of 2 levels drawn from `seed`.
template <typename Light>
CRawImage InALitFrame(const CRawImage& shot, int width, int height, int desk, unsigned seed, Light light) {
    CRawImage frame = Filled(width, height, 8, static_cast<unsigned char>(desk));
    for (int y = 0; y < shot.m_nHeight; ++y)
        std::copy_n(shot.m_ppRows[y], shot.m_nWidth, frame.m_ppRows[height / 3 + y] + width / 3);
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 2);
    for (int y = 0; y < frame.m_nHeight; ++y)
        for (int x = 0; x < frame.m_nWidth; ++x) {
            const double grey = light(static_cast<double>(frame.m_ppRows[y][x])) + noise(random);
            frame.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(grey), 0L, 255L));
        }
    return frame;
}

// A passport page photographed small in a frame of 12 megapixels under a flat light: its zone's
// characters 10 to 11 pixels apart, blurred by about a pixel, then the frame's contrast taken down
// to 0.4 of itself about grey 150 (ink at some 100, paper at 190), with noise.  The whole frame
// spans some 30 levels: the working copy (a quarter of the frame's size) shows no mark of the zone,
// and the finer copies the search may take (half the size, then some 1.7 times smaller than the
// frame) show its blurred ink no darker than the marks' share of its neighbourhood.  Searched
// again with each copy stretched to the frame's own span, the zone is found in a finer copy with
// its two lines whole (the pitch fitted in a copy 1.7 times smaller may count a line of 44 one
// short: the road takes 40 to 50 for 44).
TEST(PhotoZone, ASmallZoneUnderAFlatLightInALargeFrameIsFound) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    struct Case {
        int frameWidth, frameHeight;
        double pitch, degrees, blur;
        int desk;
        unsigned seed;
    };
    for (const Case& c : {Case{4032, 3024, 10.2, 134, 1.0, 120, 23}, Case{3024, 4032, 10.3, 74, 0.8, 150, 27},
                          Case{4032, 3024, 11.2, 60, 1.0, 138, 39}}) {
        testsupport::PagePhotoOptions photo;
        photo.blur = c.blur;
        photo.noise = 0;
        photo.jpegQuality = 0;
        photo.desk = c.desk;
        photo.light = 0.85;
        const CRawImage shot = zonephotos::PhotographedAtPitch(3, c.seed, 900, 900, c.degrees, 0, c.pitch, photo);
        ASSERT_FALSE(shot.IsEmpty()) << c.seed;
        const CRawImage frame = InALitFrame(shot, c.frameWidth, c.frameHeight, c.desk, c.seed,
                                            [](double grey) { return 150 + (grey - 150) * 0.4; });
        const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(frame);
        EXPECT_FALSE(zones.empty()) << c.seed;
        if (zones.empty()) continue;
        EXPECT_EQ(zones.front().lines, 2) << c.seed;
        EXPECT_NEAR(zones.front().characters, 44, 1) << c.seed;
        EXPECT_NEAR(zones.front().pitch, c.pitch, 0.05 * c.pitch) << c.seed;
    }
}

// A card photographed small (its characters 9.5 pixels apart) beside a sheet of zone-like pairs
// printed larger (16 apart), in a frame of 8 megapixels.  The pairs resolve in the copy at half the
// frame's size, where the card's zone may not (of these pages, the first's does not).  Rows of
// pairs whose date places hold fillers are no zone, so the finer copy is searched all the same and
// finds the card with its three lines.
TEST(PhotoZone, ASmallZoneBesideLargerZoneLikePairsIsFound) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    for (const unsigned seed : {5u, 3u, 7u}) {
        std::mt19937 random(seed);
        const CRawImage pairs = testsupport::MakeZoneLikePairsPage(random, 1200, 900, 5, 1);
        ASSERT_FALSE(pairs.IsEmpty()) << seed;
        testsupport::PagePhotoOptions photo;
        photo.blur = 0.6;
        photo.noise = 0;
        photo.jpegQuality = 0;
        photo.desk = 200;
        const CRawImage card = zonephotos::PhotographedAtPitch(1, seed, 600, 600, 0, 0, 9.5, photo);
        ASSERT_FALSE(card.IsEmpty()) << seed;
        CRawImage frame = Filled(3264, 2448, 8, 200);
        for (int y = 0; y < pairs.m_nHeight; ++y) std::copy_n(pairs.m_ppRows[y], pairs.m_nWidth, frame.m_ppRows[700 + y] + 300);
        for (int y = 0; y < card.m_nHeight; ++y) std::copy_n(card.m_ppRows[y], card.m_nWidth, frame.m_ppRows[900 + y] + 1700);
        bool found = false;
        for (const frontend::PhotoZone& zone : frontend::FindPhotoZones(frame))
            found = found || (zone.lines == 3 && std::fabs(zone.characters - 30) <= 1 && std::fabs(zone.pitch - 9.5) < 1);
        EXPECT_TRUE(found) << seed;
    }
}

// A page photographed small (its zone's characters 12 to 14 pixels apart) beside three lines of
// words printed larger (some 23 apart), in a frame of 8 megapixels: lines of a zone's length at a
// zone's spacing, which the copy at a third of the frame's size resolves as zones of two lines of
// 36 where it does not resolve the page's zone.  Lines of words parted by blanks (a newspaper's)
// are no zone, so the finer copies are searched all the same and find the page's zone whole.
TEST(PhotoZone, ASmallZoneBesideLargerLinesOfWordsIsFound) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    struct Case {
        int kind;
        double pitch, degrees;
        unsigned seed;
    };
    const std::vector<std::string> words = {"NORTHWARD BRIDGES CROSSING THE RIVERS", "MARKETS OPENING WEEKLY SINCE TOWNHALL",
                                            "REBUILDING AFTERWARDS FLOODED STREETS"};
    const CRawImage block = testsupport::RenderZoneLines(words, 32, 0.8).image;
    ASSERT_FALSE(block.IsEmpty());
    for (const Case& c : {Case{3, 13.5, 4, 32}, Case{1, 13, -3, 3}, Case{3, 12.5, 176, 7}}) {
        testsupport::PagePhotoOptions photo;
        photo.blur = 0.7;
        photo.noise = 0;
        photo.jpegQuality = 0;
        photo.desk = 200;
        const CRawImage page = zonephotos::PhotographedAtPitch(c.kind, c.seed, 900, 700, c.degrees, 0, c.pitch, photo);
        ASSERT_FALSE(page.IsEmpty()) << c.seed;
        CRawImage frame = Filled(3264, 2448, 8, 200);
        for (int y = 0; y < block.m_nHeight; ++y) std::copy_n(block.m_ppRows[y], block.m_nWidth, frame.m_ppRows[600 + y] + 200);
        for (int y = 0; y < page.m_nHeight; ++y) std::copy_n(page.m_ppRows[y], page.m_nWidth, frame.m_ppRows[1200 + y] + 1900);
        const int lines = c.kind == 1 ? 3 : 2, characters = c.kind == 1 ? 30 : 44;
        bool found = false;
        for (const frontend::PhotoZone& zone : frontend::FindPhotoZones(frame))
            found = found || (zone.lines == lines && std::abs(zone.characters - characters) <= 1 && std::fabs(zone.pitch - c.pitch) < 1);
        EXPECT_TRUE(found) << c.seed;
    }
}

// A passport page photographed small (its zone's characters 14 pixels apart) lying on a newspaper
// printed larger, in a frame of 8 megapixels: columns of running text all round it, their lines
// some 17 to 22 pixels a character and of about a zone's length, which the copy at a third of the
// frame's size resolves as zones of three lines (lines of 38 letters and blanks count a mark at
// nearly every place) where it does not resolve the page's zone.  Lines of words show no two
// fillers side by side, so the finer copies are searched all the same and find the page's zone.
TEST(PhotoZone, ASmallZoneOnLargerNewsprintIsFound) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    for (const int characters : {30, 38})
        for (const int em : {30, 36}) {
            SCOPED_TRACE(std::to_string(characters) + " characters a line, em " + std::to_string(em));
            const std::vector<testsupport::TextColumns> blocks = {{0.15, 0.5, 90, 1, 14, characters, em},
                                                                  {0.85, 0.5, 85, 1, 14, characters, em},
                                                                  {0.5, 0.12, 5, 1, 6, characters, em},
                                                                  {0.5, 0.88, 175, 1, 6, characters, em}};
            const CRawImage sheet = testsupport::PrintedPaper(3264, 2448, blocks, 3);
            ASSERT_FALSE(sheet.IsEmpty());
            testsupport::PagePhotoOptions photo;
            photo.blur = 0.7;
            photo.noise = 2;
            photo.jpegQuality = 0;
            photo.deskPrint = &sheet;
            const CRawImage frame = zonephotos::PhotographedAtPitch(3, 32, 3264, 2448, 8, 0, 14, photo);
            ASSERT_FALSE(frame.IsEmpty());
            bool found = false;
            for (const frontend::PhotoZone& zone : frontend::FindPhotoZones(frame))
                found = found || (zone.lines == 2 && std::abs(zone.characters - 44) <= 1 && std::fabs(zone.pitch - 14) < 1);
            EXPECT_TRUE(found);
        }
}

// A card photographed small in a dark room, in a frame of 8 or 12 megapixels: its zone's
// characters 10 to 11 pixels apart, blurred by about a pixel, the card's paper bright on a darker
// desk, then every grey taken to 0.22 of itself (paper at some 50, the desk at some 20) with noise.
// The card covers under a hundredth of the frame, so the frame's brightest hundredth lies on the
// desk: a copy brightened to make that white makes the card's paper white with its ink's lighter
// part, all of a small zone's blurred strokes in a reduced copy.  The finer copies, brightened to
// the frame's brightest thousandth (the card's paper), show the zone with its three lines whole.
TEST(PhotoZone, ASmallCardInADarkRoomInALargeFrameIsFound) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    struct Case {
        int frameWidth, frameHeight;
        double pitch, degrees, blur;
        unsigned seed;
    };
    for (const Case& c : {Case{4032, 3024, 10.6, 108, 0.8, 41}, Case{3024, 4032, 10.8, 75, 0.85, 43},
                          Case{2160, 3840, 10.4, 54, 0.9, 47}}) {
        testsupport::PagePhotoOptions photo;
        photo.blur = c.blur;
        photo.noise = 0;
        photo.jpegQuality = 0;
        photo.desk = 90;
        photo.light = 0.85;
        const CRawImage shot = zonephotos::PhotographedAtPitch(1, c.seed, 600, 600, c.degrees, 0, c.pitch, photo);
        ASSERT_FALSE(shot.IsEmpty()) << c.seed;
        const CRawImage frame = InALitFrame(shot, c.frameWidth, c.frameHeight, photo.desk, c.seed,
                                            [](double grey) { return grey * 0.22; });
        const std::vector<frontend::PhotoZone> zones = frontend::FindPhotoZones(frame);
        EXPECT_FALSE(zones.empty()) << c.seed;
        if (zones.empty()) continue;
        EXPECT_EQ(zones.front().lines, 3) << c.seed;
        EXPECT_EQ(zones.front().characters, 30) << c.seed;
        EXPECT_NEAR(zones.front().pitch, c.pitch, 0.05 * c.pitch) << c.seed;
    }
}

// A strong glare spot over the middle of a zone takes out some ten characters of each of its
// lines, which falls into a piece before the spot and one after it, too far apart to be joined as
// one line's pieces are and with no whole line beside to bridge them.  The lines beside each
// other broken over the same stretch are joined: the zone is found with its lines whole.
TEST(PhotoZone, AZonesLinesBrokenTogetherByAGlareSpotAreFoundWhole) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    for (const int kind : {3, 1}) {
        std::mt19937 random(13);
        const testsupport::MrzPage page = testsupport::MakeMrzPage(random, kind, testsupport::CleanPageOptions());
        ASSERT_FALSE(page.image.IsEmpty());
        testsupport::PagePhotoOptions photo;
        photo.frameWidth = 960;
        photo.frameHeight = 720;
        photo.angleDegrees = -8;
        photo.cover = 0.55;
        photo.glare = 1.0;
        photo.glareX = 0.5;
        photo.glareY = (page.zone.top + page.zone.bottom) / 2.0 / page.image.m_nHeight;
        photo.glareRadius = 0.3;
        photo.jpegQuality = 85;
        const std::vector<std::string> want{kind == 3 ? "2x44" : "3x30"};
        EXPECT_EQ(Found(testsupport::PagePhoto(page.image, photo)), want) << "kind " << kind;
    }
}

// A visa's two lines of 36 printed further apart than a passport's: 4 and 4.5 of its characters'
// heights (2.6 mm as the page prints them) are a zone's two lines; 6 heights apart they are two
// lines of other print.
TEST(PhotoZone, TwoLinesAVisasSpacingApartAreAZone) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    struct Case {
        double heights;
        std::vector<std::string> found;
    };
    for (const Case& c : {Case{4.0, {"2x36"}}, Case{4.5, {"2x36"}}, Case{6.0, {}}}) {
        std::mt19937 random(14);
        const testsupport::MrzPage page = testsupport::MakeVisaPage(random, c.heights);
        ASSERT_FALSE(page.image.IsEmpty());
        EXPECT_EQ(Found(testsupport::PagePhoto(page.image, testsupport::TurnedHalfFramePhoto())), c.found)
            << c.heights << " heights apart";
    }
}

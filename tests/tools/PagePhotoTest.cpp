// The page photographs: a seed gives the same photograph on any thread, its zone is right to the
// check digit, and the photograph is taken as its note says (the frame, where the zone lies and
// which way its lines run).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/image/RawImage.h"
#include "tools/capture/PagePhoto.h"
#include "tools/capture/ZoneContent.h"

namespace {

// Seeds (offsets into the page photographs' range) without an added condition, most of them of
// the smallest frames, so that the suite stays quick: pages stored sideways either way (one under
// a table), two upright under zone-like lines, one upright turned past a half turn in the
// photograph.  Three of them pin their zone and pixels (FNV-1a over the decoded photograph) as
// the release build (gcc) made them: a seed's photograph is the same whichever compiler built the
// maker, its draws standing in statements of their own (the order in which an expression's
// operands are evaluated is each compiler's choice), and the same whatever conditions are added
// on the seeds outside the added share.
struct Seed {
    uint64_t offset;
    int stored;
    const char* dense;
    std::vector<std::string> lines;  // empty: not pinned
    uint64_t pixels;
};
const Seed kSeeds[] = {
    {2, 270, "table", {}, 0},
    {145, 0, "lines", {"PCFSMXFGN<<WIGEGYM<QLB<<<<<<<<<<<<<<<<<<<<<<", "42UDNA0RS3SYR4207265F9709052<<<<<<<<<<<<<<02"}, 7957374164613918070ull},
    {267, 90, "none", {}, 0},
    {23, 0, "none", {"V<TONGI<XOMY<<MLYNYCOU<<<<<<<<<<<<<<<<<<<<<<", "7101394142XXC4207276F3506215<<<<<<<<<<<<<<<<"}, 4643605189690221652ull},
};

// FNV-1a over an image's pixels.
uint64_t PixelHash(const CRawImage& image) {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth * image.m_nBitCount / 8; ++x) hash = (hash ^ image.m_ppRows[y][x]) * 1099511628211ull;
    return hash;
}

// The photographs of kSeeds, made each on a thread of its own.
std::vector<capture::PagePhoto> SeedPhotographs() {
    std::vector<capture::PagePhoto> shots(std::size(kSeeds));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < shots.size(); ++i)
        threads.emplace_back([&shots, i] { shots[i] = capture::MakePagePhoto(capture::kPagePhotoSeeds.first + kSeeds[i].offset); });
    for (std::thread& t : threads) t.join();
    return shots;
}

// The value after `key` in a note.
std::string NoteValue(const std::string& note, const std::string& key) {
    std::stringstream words(note);
    for (std::string word; words >> word;)
        if (word == key && words >> word) return word;
    return {};
}

// The grey (mean of the channels) of a 24-bit image at a point, 255 outside.
int Grey(const CRawImage& image, double x, double y) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (ix < 0 || iy < 0 || ix >= image.m_nWidth || iy >= image.m_nHeight) return 255;
    const unsigned char* p = image.m_ppRows[iy] + 3 * ix;
    return (p[0] + p[1] + p[2]) / 3;
}

// Points of the zone's box: along its lines and across them.
template <typename Visit>
void EachPointOfZone(const double zone[4][2], Visit visit) {
    const int along = 200, across = 25;
    for (int i = 0; i <= along; ++i)
        for (int j = 0; j <= across; ++j) {
            const double u = static_cast<double>(i) / along, v = static_cast<double>(j) / across;
            const double tx = zone[0][0] + u * (zone[1][0] - zone[0][0]), ty = zone[0][1] + u * (zone[1][1] - zone[0][1]);
            const double bx = zone[3][0] + u * (zone[2][0] - zone[3][0]), by = zone[3][1] + u * (zone[2][1] - zone[3][1]);
            visit(tx + v * (bx - tx), ty + v * (by - ty));
        }
}

// The direction (degrees, modulo 180) of the ink's long axis within the zone's box (ink: darker
// than the grey 0.4 of the way from the box's lightest tenth to its darkest fiftieth, as well in
// a flat light as in a dark room), and the ink's share of the box.
void InkAxis(const CRawImage& image, const double zone[4][2], double& degrees, double& share) {
    std::vector<int> greys;
    EachPointOfZone(zone, [&](double x, double y) { greys.push_back(Grey(image, x, y)); });
    std::vector<int> sorted = greys;
    std::sort(sorted.begin(), sorted.end());
    const double light = sorted[sorted.size() * 9 / 10], darkest = sorted[sorted.size() / 50];
    const double ink = light - 0.4 * (light - darkest);
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    size_t k = 0;
    EachPointOfZone(zone, [&](double x, double y) {
        if (greys[k++] >= ink) return;
        ++n, sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    });
    share = n / static_cast<double>(greys.size());
    if (n < 2) {
        degrees = 0;
        return;
    }
    const double cxx = sxx / n - sx / n * sx / n, cyy = syy / n - sy / n * sy / n, cxy = sxy / n - sx / n * sy / n;
    degrees = 0.5 * std::atan2(2 * cxy, cxx - cyy) * 180 / 3.14159265358979323846;
}

// The distance between two directions modulo 180 degrees.
double AxisGap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 180.0);
    return std::min(d, 180 - d);
}

// A photograph (decoded) taken as its note says: its zone passes its check digits, the frame is
// the note's, the zone's pitch within the set's, and the zone lies where the note says, its lines
// running the way the note says (the ink's long axis within the zone's box, modulo a half turn;
// the stored turn and the photograph's angle add up to it, up to what the far side's shortening
// bends).
void ExpectTakenAsNoted(const capture::PagePhoto& shot, const CRawImage& image) {
    const capture::Layout* layout = capture::FindLayout(shot.kind);
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(capture::ZoneChecksAgree(*layout, shot.lines)) << shot.lines[0];
    EXPECT_EQ(image.m_nWidth, shot.width);
    EXPECT_EQ(image.m_nHeight, shot.height);
    const std::string note = shot.Note();
    EXPECT_EQ(NoteValue(note, "frame"), std::to_string(shot.width) + "x" + std::to_string(shot.height));
    EXPECT_GE(shot.pitch, 8.0);
    EXPECT_LE(shot.pitch, 40.5);
    EXPECT_LT(AxisGap(shot.text, shot.stored + shot.angle), 10.0) << note;
    double axis = 0, share = 0;
    InkAxis(image, shot.zone, axis, share);
    EXPECT_GT(share, 0.08) << note;
    EXPECT_LT(AxisGap(axis, shot.text), 4.0) << "ink axis " << axis << ", " << note;
}

// A seed's photograph is the same made again on another thread after another photograph, and
// seeds differ.
TEST(PagePhoto, ASeedGivesTheSamePhotographOnAnyThreadAndSeedsDiffer) {
    const uint64_t seed = capture::kPagePhotoSeeds.first + kSeeds[1].offset;
    capture::PagePhoto other, again;
    std::thread([&] {
        other = capture::MakePagePhoto(capture::kPagePhotoSeeds.first + kSeeds[0].offset);
        again = capture::MakePagePhoto(seed);
    }).join();
    ASSERT_FALSE(again.jpeg.empty());
    CRawImage image;
    ASSERT_EQ(image.Load(again.jpeg.data(), static_cast<int>(again.jpeg.size()), 0), 0);
    EXPECT_EQ(again.lines, kSeeds[1].lines);
    EXPECT_EQ(PixelHash(image), kSeeds[1].pixels);
    EXPECT_NE(again.jpeg, other.jpeg);
    EXPECT_NE(again.lines, other.lines);
}

// Each photograph of kSeeds: its zone passes its check digits, the frame is the note's, the page
// was stored and printed as drawn, and the zone lies where the note says, its lines running the
// way the note says (the ink's long axis within the zone's box, modulo a half turn; the stored
// turn and the photograph's angle add up to it, up to what the far side's shortening bends); the
// pinned ones' zones and pixels are those pinned.
TEST(PagePhoto, APhotographIsTakenAsItsNoteSays) {
    const std::vector<capture::PagePhoto> shots = SeedPhotographs();
    for (size_t i = 0; i < shots.size(); ++i) {
        const Seed& s = kSeeds[i];
        const capture::PagePhoto& shot = shots[i];
        SCOPED_TRACE("seed " + std::to_string(s.offset));
        ASSERT_FALSE(shot.jpeg.empty());
        EXPECT_EQ(shot.stored, s.stored);
        EXPECT_EQ(shot.dense, s.dense);
        CRawImage image;
        ASSERT_EQ(image.Load(shot.jpeg.data(), static_cast<int>(shot.jpeg.size()), 0), 0);
        if (!s.lines.empty()) {
            EXPECT_EQ(shot.lines, s.lines);
            EXPECT_EQ(PixelHash(image), s.pixels);
        }
        EXPECT_EQ(NoteValue(shot.Note(), "stored"), std::to_string(s.stored));
        ExpectTakenAsNoted(shot, image);
    }
}

// The greys of the zone's box at its tenth and ninetieth percentile.
void BoxGreys(const CRawImage& image, const double zone[4][2], int& darkTenth, int& lightTenth) {
    std::vector<int> greys;
    EachPointOfZone(zone, [&](double x, double y) { greys.push_back(Grey(image, x, y)); });
    std::sort(greys.begin(), greys.end());
    darkTenth = greys[greys.size() / 10];
    lightTenth = greys[greys.size() * 9 / 10];
}

// What each of the conditions added last asks, as the photograph's note and pixels show it: a
// small zone in a large frame, dark or flat; the mark's gap and the pitch it is drawn at; glare
// on a page lying on print; the birth date's unknown parts as the look says, among 3 to 6 pairs;
// two or three stray lines.
void ExpectAddedAsAsked(const capture::PagePhoto& shot, const CRawImage& image) {
    const std::string note = shot.Note();
    if (shot.added == "dim-small") {
        const std::string frame = std::to_string(std::max(shot.width, shot.height)) + "x" + std::to_string(std::min(shot.width, shot.height));
        EXPECT_TRUE(frame == "3840x2160" || frame == "3264x2448" || frame == "4000x3000" || frame == "4032x3024") << note;
        EXPECT_GE(shot.pitch, 9.0) << note;
        EXPECT_LE(shot.pitch, 13.0) << note;
        EXPECT_GE(shot.blur, 0.8);
        EXPECT_LE(shot.blur, 1.0);
        EXPECT_EQ(shot.noise, 2.0);
        EXPECT_EQ(shot.glare, 0.0);
        int dark = 0, light = 0;
        BoxGreys(image, shot.zone, dark, light);
        if (shot.addedLook == "dim") {
            EXPECT_LT(light, 70) << note;  // the paper under 0.22 of white
        } else {
            EXPECT_EQ(shot.addedLook, "flat");
            EXPECT_GT(dark, 75) << note;  // the ink no darker than 150 - 0.4 x 150
            EXPECT_LT(light, 215) << note;
        }
    }
    if (shot.added == "mark-before") {
        EXPECT_GE(shot.addedGap, 0.12);
        EXPECT_LE(shot.addedGap, 0.3);
        EXPECT_NE(note.find("faint 10-12"), std::string::npos) << note;
    }
    if (shot.added == "on-print") {
        EXPECT_GT(shot.glare, 0.0) << note;
    }
    if (shot.added == "unknown-dates") {
        const size_t birth = shot.kind == "TD1" ? 0 : 13;
        EXPECT_EQ(shot.lines[1].substr(birth + 2, 2), "<<") << note;
        EXPECT_EQ(shot.lines[1].substr(birth + 4, 2) == "<<", shot.addedLook == "month-day") << note;
        EXPECT_NE(shot.lines[1].substr(birth, 2).find_first_of("0123456789"), std::string::npos);
        EXPECT_GE(shot.addedCount, 3);
        EXPECT_LE(shot.addedCount, 6);
    }
    if (shot.added == "stray-lines") {
        EXPECT_GE(shot.addedCount, 2);
        EXPECT_LE(shot.addedCount, 3);
        EXPECT_EQ(NoteValue(note, "lines"), std::to_string(shot.addedCount));
    }
}

// Seeds of the added conditions (offsets; small frames but for the twin cards', the dim and flat
// frames' and a page on print): pairs of zone-like lines over a zone and beside it, two cards side
// by side, a stray line under a zone, a stray line over a visa's zone at a visa's spacing; a small
// zone in a dark room and in a flat light; a speck, a stroke and a rule before a line measured
// short; a page lying on print; unknown birth months and days over and under zone-like pairs; two
// and three stray lines.  Each is taken as its note says, as above, with the zone's layout the
// condition asks for, and as its condition asks (ExpectAddedAsAsked); the other card's zone passes
// its check digits too and is another zone; the first pins its zone and pixels as the release
// build made them.
TEST(PagePhoto, TheAddedConditionsAreTakenAsTheirNotesSay) {
    const struct {
        uint64_t offset;
        const char* added;
        const char* side;  // "": none noted
        const char* look;  // "": none noted
        const char* kind;  // nullptr: any
        std::vector<std::string> lines;
        uint64_t pixels;
    } seeds[] = {
        {36, "stray", "under", "", nullptr, {"VSIMNHZVQL<<BRGVDPMRKO<<<<<<<<<<<<<<", "8837509619KNA0610124M2705066<<<<<<<<"}, 5722640854077711956ull},
        {8, "near-above", "", "", nullptr, {}, 0},
        {20, "near-beside", "right", "", nullptr, {}, 0},
        {31, "twin-cards", "right", "", "TD1", {}, 0},
        {112, "stray-visa", "over", "", "MRV-A", {}, 0},
        {166, "dim-small", "", "dim", nullptr, {}, 0},
        {67, "dim-small", "", "flat", nullptr, {}, 0},
        {3, "mark-before", "", "speck", nullptr, {}, 0},
        {29, "mark-before", "", "stroke", nullptr, {}, 0},
        {76, "mark-before", "", "rule", nullptr, {}, 0},
        {34, "on-print", "", "", nullptr, {}, 0},
        {174, "unknown-dates", "above", "month-day", "TD3", {}, 0},
        {109, "unknown-dates", "below", "month", "MRV-B", {}, 0},
        {327, "stray-lines", "under", "", nullptr, {}, 0},
        {22, "stray-lines", "both", "", nullptr, {}, 0},
    };
    std::vector<capture::PagePhoto> shots(std::size(seeds));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < shots.size(); ++i)
        threads.emplace_back([&shots, &seeds, i] { shots[i] = capture::MakePagePhoto(capture::kPagePhotoSeeds.first + seeds[i].offset); });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < shots.size(); ++i) {
        const auto& s = seeds[i];
        const capture::PagePhoto& shot = shots[i];
        SCOPED_TRACE(std::string("seed ") + std::to_string(s.offset) + ", " + s.added);
        ASSERT_FALSE(shot.jpeg.empty());
        const std::string note = shot.Note();
        EXPECT_EQ(NoteValue(note, "added"), s.added) << note;
        EXPECT_EQ(NoteValue(note, "side"), s.side) << note;
        EXPECT_EQ(NoteValue(note, "look"), s.look) << note;
        EXPECT_EQ(shot.dense, "none");
        if (s.kind != nullptr) {
            EXPECT_EQ(shot.kind, s.kind);
        }
        if (shot.added == "twin-cards") {
            const capture::Layout* layout = capture::FindLayout(shot.kind);
            ASSERT_NE(layout, nullptr);
            EXPECT_TRUE(capture::ZoneChecksAgree(*layout, shot.other)) << note;
            EXPECT_NE(shot.other, shot.lines);
        }
        CRawImage image;
        ASSERT_EQ(image.Load(shot.jpeg.data(), static_cast<int>(shot.jpeg.size()), 0), 0);
        if (!s.lines.empty()) {
            EXPECT_EQ(shot.lines, s.lines);
            EXPECT_EQ(PixelHash(image), s.pixels);
        }
        ExpectTakenAsNoted(shot, image);
        ExpectAddedAsAsked(shot, image);
    }
}

}  // namespace

// Zone fillers read K told by the zone's own fillers: zones rendered in OCR-B, sharp, blurred,
// noised, at several sizes and hollow as embossed print photographs, some of their fillers and
// some of their K's read K with the filler a near second.
#include "frontend/zone/ZoneFillerLooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MrzPages.h"

namespace {

using libRURuzuKernal::COutPutResult;
using Places = std::set<std::pair<size_t, size_t>>;

const std::vector<std::string> kZone = {"P<UTOKOWALSKA<<KATARZYNA<KIKI<<<<<<<<<<<<<<<",
                                        "AK12345K79UTO8001014F2501017<<<<<<<<<<<<<<02"};

struct Look {
    int pixelSize;
    double sigma, noise;
    bool hollow;
};
const Look kLooks[] = {{40, 0, 0, false},  {40, 1.2, 6, false}, {40, 2, 10, false}, {32, 1, 8, false},
                       {56, 1.5, 8, false}, {56, 3, 4, false},   {40, 0, 0, true},   {40, 1.5, 6, true}};

std::string Describe(const Look& look) {
    return "em " + std::to_string(look.pixelSize) + " blur " + std::to_string(look.sigma) + " noise " +
           std::to_string(look.noise) + (look.hollow ? " hollow" : "");
}

struct ReadZone {
    CRawImage image;
    std::vector<COutPutResult> lines;
};

// `printed` rendered; each character read surely (a letter far behind), but those at `asK`
// (line, position) read `as` (a K unless given) with a filler offered 8 % further.
ReadZone Read(const Look& look, const Places& asK, char as = 'K', const std::vector<std::string>& printed = kZone) {
    ReadZone zone;
    testsupport::ZoneLinesImage cut = testsupport::RenderZoneLines(printed, look.pixelSize, 0, 0, 0);
    if (cut.image.IsEmpty()) return zone;
    if (look.hollow) testsupport::HollowStrokes(cut.image, 1, 2, 205);
    if (look.sigma > 0) testsupport::GaussianBlur(cut.image, look.sigma, look.sigma);
    if (look.noise > 0) {
        uint32_t state = 7;
        for (int y = 0; y < cut.image.m_nHeight; ++y)
            for (int x = 0; x < cut.image.m_nWidth; ++x) {
                state = state * 1664525u + 1013904223u;
                const int v = cut.image.m_ppRows[y][x] + static_cast<int>((state >> 24) % 21 - 10) * look.noise / 10;
                cut.image.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(v, 0, 255));
            }
    }
    zone.image = std::move(cut.image);
    for (size_t l = 0; l < printed.size(); ++l) {
        std::string text = printed[l];
        libRURuzuKernal::CRecogUnit unit;
        for (size_t i = 0; i < text.size(); ++i) {
            _OCR_RESULT r{};
            r.rcChar = cut.boxes[l][i];
            if (asK.count({l, i})) {
                text[i] = as;
                r.wCandidate[0] = static_cast<uint16_t>(as);
                r.wDistance[0] = 300;
                r.wCandidate[1] = '<';
                r.wDistance[1] = 324;
            } else {
                r.wCandidate[0] = static_cast<uint16_t>(text[i]);
                r.wDistance[0] = 200;
                r.wCandidate[1] = text[i] == 'X' ? 'Y' : 'X';
                r.wDistance[1] = 420;
            }
            unit.recogInfo.vecResult.push_back(r);
        }
        COutPutResult line;
        line.strResult = std::wstring(text.begin(), text.end()).c_str();
        line.vecFieldUnit.push_back(std::move(unit));
        zone.lines.push_back(std::move(line));
    }
    return zone;
}

std::string Text(const COutPutResult& line) {
    const std::wstring text(line.strResult.c_str());
    return std::string(text.begin(), text.end());
}

}  // namespace

// The fillers read K among the zone's fillers come back in every look, whether in the names'
// run, between names or in the optional data; the K's printed (of a surname, a given name, a
// number), read with the filler as near, stay.  Each change swaps the candidates.
TEST(ZoneFillerLooks, FillersReadKAmongTheZonesOwnFillersAreFillersAndKsStay) {
    const Places fillers = {{0, 13}, {0, 24}, {0, 33}, {1, 31}, {1, 40}};
    const Places ks = {{0, 5}, {0, 15}, {0, 25}, {0, 27}, {1, 1}, {1, 7}};
    Places asK = fillers;
    asK.insert(ks.begin(), ks.end());
    for (const Look& look : kLooks) {
        ReadZone zone = Read(look, asK);
        if (zone.image.IsEmpty()) GTEST_SKIP() << "OCR-B face not installed";
        const auto changed = frontend::SettleFillerTies(zone.image, zone.lines, 2);
        EXPECT_EQ(Text(zone.lines[0]), kZone[0]) << Describe(look);
        EXPECT_EQ(Text(zone.lines[1]), kZone[1]) << Describe(look);
        EXPECT_EQ(Places(changed.begin(), changed.end()), fillers) << Describe(look);
        for (const auto& [l, p] : changed) {
            const _OCR_RESULT& r = zone.lines[l].vecFieldUnit[0].recogInfo.vecResult[p];
            EXPECT_EQ(r.wCandidate[0], '<');
            EXPECT_EQ(r.wCandidate[1], 'K');
            EXPECT_EQ(r.wDistance[0], 324);
        }
    }
}

// Other glyphs read for a filler with the filler as near (a 2, an S, a Z, an R: a blind's shadow or
// a glare across a filler) take it where their look is as like the zone's fillers as the least of
// its sure fillers is, and liker them than the zone's sure glyphs of the character read.  The
// glyphs printed so, read with the filler as near, stay; so does a filler whose change would make
// a check digit agreeing as read fail (the second line's number and its check digit, read 2 and
// agreeing).
TEST(ZoneFillerLooks, GlyphsReadForFillersWithTheFillerNearAreFillersWhereTheyLookAsTheZonesFillersDo) {
    const Places fillers = {{0, 13}, {0, 33}, {1, 31}, {1, 40}};
    for (const char as : {'2', 'S', 'Z', 'R'}) {
        for (const Look& look : kLooks) {
            ReadZone zone = Read(look, fillers, as);
            if (zone.image.IsEmpty()) GTEST_SKIP() << "OCR-B face not installed";
            const auto changed = frontend::SettleFillerTies(zone.image, zone.lines, 2);
            const std::string what = std::string(1, as) + " " + Describe(look);
            EXPECT_EQ(Text(zone.lines[0]), kZone[0]) << what;
            EXPECT_EQ(Text(zone.lines[1]), kZone[1]) << what;
            EXPECT_EQ(Places(changed.begin(), changed.end()), fillers) << what;
        }
    }
    // The zone's own glyphs, read with a filler as near: its S, its R, its Z, its 2 and 4.
    const Places glyphs = {{0, 10}, {0, 19}, {0, 20}, {1, 3}, {1, 5}};
    for (const Look& look : kLooks) {
        ReadZone zone = Read(look, {});
        for (const auto& [l, p] : glyphs) {
            _OCR_RESULT& r = zone.lines[l].vecFieldUnit[0].recogInfo.vecResult[p];
            r.wDistance[0] = 300;
            r.wCandidate[1] = '<';
            r.wDistance[1] = 324;
        }
        EXPECT_TRUE(frontend::SettleFillerTies(zone.image, zone.lines, 2).empty()) << Describe(look);
    }
    // A filler of the number read 2 where its check digit agrees with the 2 (printed so) stays.
    const std::vector<std::string> printed = {kZone[0], "AK12345K<5UTO8001014F2501017<<<<<<<<<<<<<<02"};
    ReadZone zone = Read(kLooks[1], {{1, 8}}, '2', printed);
    EXPECT_TRUE(frontend::SettleFillerTies(zone.image, zone.lines, 2).empty());
    EXPECT_EQ(Text(zone.lines[1])[8], '2');
}

namespace {

// The glyphs at `places` read `as`, unsurely (at `distance`), with no filler offered.
void Misread(ReadZone& zone, const Places& places, char as, uint16_t distance) {
    for (const auto& [l, p] : places) {
        _OCR_RESULT& r = zone.lines[l].vecFieldUnit[0].recogInfo.vecResult[p];
        r.wCandidate[0] = static_cast<uint16_t>(as);
        r.wDistance[0] = distance;
        r.wCandidate[1] = as == 'Z' ? '7' : 'Z';
        r.wDistance[1] = static_cast<uint16_t>(distance + 60);
        zone.lines[l].strResult[p] = static_cast<wchar_t>(as);
    }
}

// A grey streak (a hair, a scratch's shadow) falling across the glyph at (l, p) above its middle,
// its box stretched up to take it in; and a glare brightening the paper under the glyph at (gl, gp).
void StreakAndGlare(ReadZone& zone, size_t l, size_t p, size_t gl, size_t gp) {
    tagRECT& box = zone.lines[l].vecFieldUnit[0].recogInfo.vecResult[p].rcChar;
    const int64_t height = box.bottom - box.top, width = box.right - box.left;
    for (int64_t x = box.left - width; x < box.right + width; ++x) {
        const int64_t y0 = box.top - height / 3 + (x - box.left + width) * height / (6 * width);
        for (int64_t y = y0; y < y0 + std::max<int64_t>(1, height / 16); ++y)
            if (y >= 0 && y < zone.image.m_nHeight && x >= 0 && x < zone.image.m_nWidth)
                zone.image.m_ppRows[y][x] = std::min<unsigned char>(zone.image.m_ppRows[y][x], 200);
    }
    box.top -= height / 3;
    const tagRECT& under = zone.lines[gl].vecFieldUnit[0].recogInfo.vecResult[gp].rcChar;
    const double cx = (under.left + under.right) / 2.0, cy = under.bottom;
    const double radius = static_cast<double>(under.right - under.left);
    for (int y = 0; y < zone.image.m_nHeight; ++y)
        for (int x = 0; x < zone.image.m_nWidth; ++x) {
            const double d = std::hypot(x - cx, y - cy) / radius;
            if (d < 1.5) {
                unsigned char& v = zone.image.m_ppRows[y][x];
                v = static_cast<unsigned char>(std::min(255.0, v + 80 * (1.5 - d) / 1.5 * (255 - v) / 255.0 + 0.5));
            }
        }
}

}  // namespace

// Fillers read as other glyphs with no filler offered at all (a streak across one, a glare under
// another, or a blur the recogniser could not place; a K among them) come back where the recogniser
// doubts them (read beyond its unsure bound) and their ink looks as the zone's sure fillers' does,
// liker it than any character's the zone reads surely; the zone's own glyphs read as doubtfully
// with no filler offered stay, and so does a filler read surely.
TEST(ZoneFillerLooks, DoubtedGlyphsWithNoFillerOfferedAreFillersWhereTheirInkLooksAsTheZonesFillersDo) {
    const Places fillers = {{0, 14}, {0, 30}, {1, 31}, {1, 36}};
    for (const char as : {'2', 'S', 'X', 'R', 'K'}) {
        for (const Look& look : kLooks) {
            ReadZone zone = Read(look, {});
            if (zone.image.IsEmpty()) GTEST_SKIP() << "OCR-B face not installed";
            StreakAndGlare(zone, 1, 31, 1, 36);
            Misread(zone, fillers, as, 480);
            const auto changed = frontend::SettleFillerTies(zone.image, zone.lines, 2);
            const std::string what = std::string(1, as) + " " + Describe(look);
            EXPECT_EQ(Text(zone.lines[0]), kZone[0]) << what;
            EXPECT_EQ(Text(zone.lines[1]), kZone[1]) << what;
            EXPECT_EQ(Places(changed.begin(), changed.end()), fillers) << what;
            const _OCR_RESULT& r = zone.lines[1].vecFieldUnit[0].recogInfo.vecResult[31];
            EXPECT_EQ(r.wCandidate[0], '<') << what;
            EXPECT_EQ(r.wDistance[0], 480) << what;
            EXPECT_EQ(r.wCandidate[1], static_cast<uint16_t>(as)) << what;
        }
    }
    // Every letter and digit of the zone read doubtfully with no filler offered stays, streaked or
    // glared as above; a filler read 2 within the unsure bound stays.
    for (const Look& look : kLooks) {
        ReadZone zone = Read(look, {});
        StreakAndGlare(zone, 0, 5, 1, 9);
        for (size_t l = 0; l < kZone.size(); ++l)
            for (size_t p = 0; p < kZone[l].size(); ++p)
                if (kZone[l][p] != '<') Misread(zone, {{l, p}}, kZone[l][p], 480);
        Misread(zone, {{1, 33}}, '2', 380);
        EXPECT_TRUE(frontend::SettleFillerTies(zone.image, zone.lines, 2).empty()) << Describe(look);
    }
}

// Where fewer than three fillers were read surely the zone shows no filler look, and nothing
// changes; a look asked of a colour image, outside the image or of blank paper is empty.
TEST(ZoneFillerLooks, NoLookNoChange) {
    Places asK;
    for (size_t l = 0; l < kZone.size(); ++l)
        for (size_t i = 0; i < kZone[l].size(); ++i)
            if (kZone[l][i] == '<') asK.insert({l, i});
    asK.erase({0, 1});
    asK.erase({0, 13});
    ReadZone zone = Read(kLooks[1], asK);
    if (zone.image.IsEmpty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string line0 = Text(zone.lines[0]), line1 = Text(zone.lines[1]);
    EXPECT_TRUE(frontend::SettleFillerTies(zone.image, zone.lines, 2).empty());
    EXPECT_EQ(Text(zone.lines[0]), line0);
    EXPECT_EQ(Text(zone.lines[1]), line1);

    const tagRECT& box = zone.lines[0].vecFieldUnit[0].recogInfo.vecResult[1].rcChar;
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    EXPECT_EQ(frontend::GlyphLook(zone.image, cx, cy, 28, 40).size(),
              static_cast<size_t>(frontend::kLookColumns * frontend::kLookRows));
    EXPECT_TRUE(frontend::GlyphLook(zone.image, 5, cy, 28, 40).empty());
    EXPECT_TRUE(frontend::GlyphLook(zone.image, cx, cy, 4, 40).empty());
    CRawImage blank, colour;
    ASSERT_TRUE(blank.Init(200, 100, 8, 300));
    for (int y = 0; y < blank.m_nHeight; ++y)
        for (int x = 0; x < blank.m_nWidth; ++x) blank.m_ppRows[y][x] = 230;
    ASSERT_TRUE(colour.Init(200, 100, 24, 300));
    EXPECT_TRUE(frontend::GlyphLook(blank, 100, 50, 28, 40).empty());
    EXPECT_TRUE(frontend::GlyphLook(colour, 100, 50, 28, 40).empty());
    EXPECT_TRUE(std::isnan(frontend::StemBeyond({}, {})));
    EXPECT_TRUE(frontend::SettleFillerTies(colour, zone.lines, 2).empty());
}

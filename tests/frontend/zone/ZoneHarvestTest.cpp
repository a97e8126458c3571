// The harvest the zone dictionaries learn from (tools/learn/ZoneHarvest.h): each glyph is the
// crop the zone recogniser was handed in the road's reading, labelled by its print.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "MrzPages.h"
#include "SampleDataZoneTest.h"
#include "PagePhoto.h"
#include "TestSupport.h"
#include "kernel/engines/GrayChar.h"
#include "kernel/engines/GrayMatcher.h"
#include "tools/learn/ZoneHarvest.h"
#include "tools/learn/ZoneLearning.h"

namespace {

using ZoneHarvest = SampleDataZoneTest;

// A glyph matched again by the zone recogniser gives exactly the candidates and distances of the
// reading it was cut from, on clean pages and blurred, noisy ones of every layout; the labels
// are the print where the glyphs stand, and a sample file gives the glyphs back.
TEST_F(ZoneHarvest, GlyphsMatchAgainAsTheyWereReadAndKeepTheirPrint) {
    libRURuzuKernal::CGrayOCRB recogniser((std::string(CARDIVEX_SAMPLE_DATA) + "/KAVEL_ocrb.lib").c_str());
    ASSERT_EQ(recogniser.Init(), 0);
    std::vector<learn::HarvestedGlyph> all;
    for (int kind : {1, 2, 3})
        for (double blur : {0.0, 1.6}) {
            std::mt19937 random(40 + kind);
            testsupport::MrzPageOptions options;
            options.blur = blur;
            options.noise = blur > 0 ? 14.0 : 4.0;
            const testsupport::MrzPage page = testsupport::MakeMrzPage(random, kind, options);
            ASSERT_FALSE(page.image.IsEmpty());
            std::vector<learn::HarvestedGlyph> glyphs;
            learn::HarvestCount count;
            learn::HarvestZone(page.image, page.lines, glyphs, count);
            const std::string name = "kind " + std::to_string(kind) + " blur " + std::to_string(blur);
            EXPECT_EQ(count.zones, 1) << name;
            EXPECT_EQ(count.linesKept, static_cast<int>(page.lines.size())) << name;
            std::string printed;
            for (const std::string& line : page.lines) printed += line;
            EXPECT_GE(glyphs.size() + 5, printed.size()) << name;
            for (const learn::HarvestedGlyph& g : glyphs) {
                ASSERT_LT(g.position, printed.size()) << name;
                EXPECT_EQ(static_cast<char>(g.code), printed[g.position]) << name;
            }
            int misread = 0;
            for (const learn::HarvestedGlyph& g : glyphs) {
                uint16_t candidates[10], distances[10];
                libRURuzuKernal::RecogGrayChar(g.pixels.data(), g.height, g.width, candidates, distances,
                                               recogniser.Dictionary());
                for (int k = 0; k < 10; ++k) {
                    EXPECT_EQ(candidates[k], g.read.wCandidate[k]) << name << " " << char(g.code) << " " << k;
                    EXPECT_EQ(distances[k], g.read.wDistance[k]) << name << " " << char(g.code) << " " << k;
                }
                misread += candidates[0] != g.code;
            }
            EXPECT_LT(misread, 5) << name;
            all.insert(all.end(), glyphs.begin(), glyphs.end());
        }
    const std::string path = testsupport::TempDir() + "/harvest.samples";
    ASSERT_TRUE(learn::AppendSamples(path, all));
    std::vector<learn::HarvestedGlyph> back;
    ASSERT_TRUE(learn::ReadSamples(path, back));
    ASSERT_EQ(back.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(back[i].code, all[i].code);
        EXPECT_EQ(back[i].pixels, all[i].pixels);
    }
}

// The harvest reads a cut as the road does, second readings included: an 8 whose left strokes
// printed faint over speckles is left a clean 3 where the speckles' texture is cleared, and is
// read 8 with the texture left.  The glyphs harvested are those the road keeps: each 8 read 8.
TEST_F(ZoneHarvest, GlyphsComeFromTheReadingTheRoadKeeps) {
    std::mt19937 random(1);
    const std::vector<std::string> lines = testsupport::RandomZoneLines(random, 3);
    std::vector<std::string> bare = lines;
    for (size_t i = 0; i < 28; ++i)
        if (bare[1][i] == '8') bare[1][i] = '3';
    ASSERT_NE(bare, lines);
    testsupport::MrzPageOptions options;
    options.speckles = 30;
    options.maxAngleDegrees = 0;
    const testsupport::MrzPage page = testsupport::MakeFadedStrokesPage(1, 3, lines, bare, 0.4, options);
    ASSERT_FALSE(page.image.IsEmpty());
    std::vector<learn::HarvestedGlyph> glyphs;
    learn::HarvestCount count;
    learn::HarvestZone(page.image, page.lines, glyphs, count);
    EXPECT_EQ(count.zones, 1);
    int eights = 0;
    for (const learn::HarvestedGlyph& g : glyphs) {
        if (g.code != U'8' || g.position < 44 || g.position >= 44 + 28) continue;
        ++eights;
        EXPECT_EQ(g.read.wCandidate[0], '8') << "at " << g.position;
    }
    EXPECT_GT(eights, 0);
}

// Zones whose last line prints its 10th to 12th places faint (grey 175, legible), photographed in a
// dim light: the line's binarisation leaves the faint places empty and the road cuts them at
// thresholds of their own, but the harvest keeps to the binarisation's own cut.  The other line
// is harvested; the faint one, short of its count there, gives no glyph.
TEST_F(ZoneHarvest, LinesCutWholeOnlyByTheirFaintPlacesGiveNoGlyph) {
    for (const auto& [seed, kind] : {std::pair<unsigned, int>{1, 2}, {21, 3}}) {
        std::mt19937 random(seed);
        const int length = kind == 3 ? 44 : 36;
        testsupport::MrzPageOptions options;
        options.width = length * 18 * 100 / 88;
        options.height = options.width * 7 / 10;
        options.maxAngleDegrees = 0;
        options.noise = 0;
        options.jpegQuality = 0;
        testsupport::MrzPage page = testsupport::MakeMrzPage(random, kind, options);
        ASSERT_FALSE(page.image.IsEmpty());
        const int64_t spacing = (page.zone.bottom - page.zone.top) / 2;
        const double advance = static_cast<double>(page.zone.right - page.zone.left - 4) / length;
        for (int64_t y = page.zone.top + spacing; y < page.zone.top + 2 * spacing; ++y)
            for (int x = static_cast<int>(page.zone.left + 2 + 9 * advance); x < page.zone.left + 2 + 12 * advance; ++x) {
                unsigned char& p = page.image.m_ppRows[y][x];
                p = static_cast<unsigned char>(255 - (255 - p) * (255 - 175) / 255);
            }
        const CRawImage image = testsupport::PagePhoto(page.image, testsupport::LowContrastPhoto(page.image, 0.55, 1.1, 70));
        ASSERT_FALSE(image.IsEmpty());
        std::vector<learn::HarvestedGlyph> glyphs;
        learn::HarvestCount count;
        learn::HarvestZone(image, page.lines, glyphs, count);
        EXPECT_EQ(count.zones, 1) << "kind " << kind;
        EXPECT_EQ(count.linesKept, 1) << "kind " << kind;
        EXPECT_FALSE(glyphs.empty()) << "kind " << kind;
        for (const learn::HarvestedGlyph& g : glyphs)
            EXPECT_LT(g.position, static_cast<size_t>(length)) << "kind " << kind;
    }
}

// Two characters on one line of the projection: A's clean prototype at 0, B's at 40, and A's
// harvested glyphs worn towards B at 30.  Held out, three of A's worn glyphs (at 28) read B; a
// harvested prototype of A corrects them, and A takes it, unless it would read a glyph of B (at
// 32) as A: a growth that trades another character's glyphs for its own is not taken, though it
// lowers the held-out errors on balance.
TEST(ZoneLearning, ACharacterGrowsOnlyWhereItTakesNoOtherCharactersGlyphs) {
    constexpr int kFeatures = 392;
    const auto add = [](libmaker::FeatureSet& set, int charIndex, int x, int group) {
        std::vector<int16_t> raw(kFeatures, 0);
        raw[0] = static_cast<int16_t>(4 * x);  // projected: raw * 16384 >> 16
        set.raw.push_back(raw);
        set.sampleChar.push_back(charIndex);
        set.sampleGroup.push_back(group);
    };
    libmaker::Projection projection;
    projection.u = 2;
    projection.weights.assign(2 * kFeatures, 0);
    projection.weights[0] = 16384;
    learn::GrowthRule rule;
    rule.firstPrototypes = 1;
    rule.cap = 2;
    struct Case {
        bool glyphOfBNearA;
        int prototypesOfA;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        libmaker::FeatureSet train, heldOut;
        for (libmaker::FeatureSet* set : {&train, &heldOut}) {
            set->CharIndex({U'A', 0});
            set->CharIndex({U'B', 0});
        }
        add(train, 0, 0, 0);
        add(train, 1, 40, 0);
        for (int i = 0; i < 4; ++i) add(train, 0, 30, 1);
        for (int i = 0; i < 3; ++i) add(heldOut, 0, 28, 0);
        add(heldOut, 1, c.glyphOfBNearA ? 32 : 44, 0);
        const learn::PrototypeChoice chosen = learn::ChoosePrototypes(train, heldOut, projection, rule);
        ASSERT_EQ(chosen.prototypes.size(), 2u);
        EXPECT_EQ(chosen.prototypes[0], c.prototypesOfA) << c.glyphOfBNearA;
        EXPECT_EQ(chosen.firstWrong, 3) << c.glyphOfBNearA;
        EXPECT_EQ(chosen.wrong, c.prototypesOfA ? 0 : 3) << c.glyphOfBNearA;
    }
}

}  // namespace

// The zone dictionary learned from the clean renderings and glyphs as cameras cut them
// (tools/learn/ZoneLearning.h): the pairs a camera blurs together, rendered blurred and embossed,
// read better with the learned projection than with the renderings' dictionary, and learning is
// deterministic.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "MrzPages.h"
#include "TestSupport.h"
#include "kernel/engines/GrayChar.h"
#include "kernel/engines/GrayMatcher.h"
#include "tools/learn/ZoneLearning.h"
#include "tools/libmaker/GrayLibMaker.h"
#include "tools/libmaker/GrayLibWriter.h"
#include "tools/render/GlyphRender.h"

namespace {

using libmaker::FeatureSet;

// The characters of the pairs cameras blur together: a filler and K, 8 and 0, M and H, F and E,
// M and R, W and H.
const char kPairs[] = "<K80MHFERW";

std::vector<libmaker::CharEntry> PairChars() {
    std::vector<libmaker::CharEntry> out;
    for (const char* c = kPairs; *c; ++c)
        for (const libmaker::CharEntry& entry : libmaker::ZoneChars())
            if (entry.code == static_cast<char32_t>(*c)) out.push_back(entry);
    return out;
}

// A glyph as a camera's cut hands it over: the pairs' characters in a line of OCR-B at pixelSize,
// embossed (strokes drawn as outlines round a light inside) or solid, blurred by sigma and noised,
// each cut to its ink box with a locator's margins; a glyph's features join `set` in `group`.
struct Camera {
    int pixelSize;
    double sigma;
    bool embossed;
    unsigned seed;
};

void AddCameraGlyphs(FeatureSet& set, const Camera& camera, int group, std::vector<libmaker::PackedGlyph>* glyphs,
                     std::vector<int>* labels) {
    std::mt19937 random(camera.seed);
    std::string line = std::string(kPairs) + kPairs;
    std::shuffle(line.begin(), line.end(), random);
    testsupport::ZoneLinesImage lines = testsupport::RenderZoneLines({line}, camera.pixelSize);
    ASSERT_FALSE(lines.image.IsEmpty());
    CRawImage& image = lines.image;
    if (camera.embossed) testsupport::HollowStrokes(image, 1, 2, 205);
    testsupport::GaussianBlur(image, camera.sigma, camera.sigma);
    std::normal_distribution<double> grain(0.0, 10.0);
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x)
            image.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(image.m_ppRows[y][x] + grain(random), 0.0, 255.0));
    ASSERT_EQ(lines.boxes.size(), 1u);
    ASSERT_EQ(lines.boxes[0].size(), line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const tagRECT& box = lines.boxes[0][i];
        libmaker::PackedGlyph glyph;
        const int left = std::max(0, static_cast<int>(box.left) - 1), top = std::max(0, static_cast<int>(box.top) - 1);
        glyph.width = std::min(image.m_nWidth, static_cast<int>(box.right) + 2) - left;
        glyph.height = std::min(image.m_nHeight, static_cast<int>(box.bottom) + 2) - top;
        for (int y = 0; y < glyph.height; ++y)
            glyph.pixels.insert(glyph.pixels.end(), image.m_ppRows[top + y] + left, image.m_ppRows[top + y] + left + glyph.width);
        const int index = set.CharIndex({static_cast<char32_t>(line[i]), 0});
        set.AddGlyph(index, glyph.pixels.data(), glyph.width, glyph.height, group);
        if (glyphs) glyphs->push_back(glyph), labels->push_back(line[i]);
    }
}

// The renderings (group 0) and the cameras' learning glyphs (group 1), held-out glyphs and test
// glyphs of other sizes, blurs and noise, made once.
struct Sets {
    libmaker::MakeOptions options;
    FeatureSet train, heldOut, test;
    std::vector<libmaker::PackedGlyph> testGlyphs;
    std::vector<int> testLabels;
};

const Sets& PairSets() {
    static const Sets sets = [] {
        Sets s;
        s.options.styles = libmaker::WithMargins(
            libmaker::StyleGrid({20, 30, 44}, {0.0, 0.5}, {0.0, 1.0}, {0.0, 12.0}, {0.0}, 7), libmaker::LocatorMargins());
        s.options.projected = 64;
        s.options.prototypes = 3;
        s.options.classesPerCluster = 256;
        libmaker::AddRendered(s.train, {{render::OcrBFontPath(), 0, PairChars()}}, s.options.styles);
        unsigned seed = 1;
        for (int size : {20, 26, 32})
            for (double sigma : {1.4, 2.0})
                for (bool embossed : {false, true}) {
                    for (int i = 0; i < 3; ++i) AddCameraGlyphs(s.train, {size, sigma, embossed, seed++}, 1, nullptr, nullptr);
                    AddCameraGlyphs(s.heldOut, {size, sigma, embossed, seed++}, 0, nullptr, nullptr);
                }
        for (int size : {23, 29})
            for (double sigma : {1.6, 2.2})
                for (bool embossed : {false, true})
                    for (int i = 0; i < 2; ++i)
                        AddCameraGlyphs(s.test, {size, sigma, embossed, seed++}, 0, &s.testGlyphs, &s.testLabels);
        return s;
    }();
    return sets;
}

learn::ZoneLearningOptions PairOptions(bool learnProjection) {
    learn::ZoneLearningOptions options;
    options.make = PairSets().options;
    options.rule.firstPrototypes = options.make.prototypes;
    options.rule.cap = 4;
    options.learnProjection = learnProjection;
    return options;
}

// The test glyphs the dictionary reads as another character (its first candidate), and those it
// reads within `bound` of their first candidate.
struct TestReadings {
    int misread = 0, withinBound = 0;
};

TestReadings ReadTestGlyphs(const libmaker::GrayLibModel& model, const std::string& name, int bound = 0) {
    const std::string path = testsupport::TempDir() + "/" + name + ".lib";
    EXPECT_TRUE(libmaker::SaveGrayLib(model, path));
    libRURuzuKernal::CGrayOCRB recogniser(path.c_str());
    EXPECT_EQ(recogniser.Init(), 0);
    const Sets& sets = PairSets();
    TestReadings out;
    for (size_t i = 0; i < sets.testGlyphs.size(); ++i) {
        libmaker::PackedGlyph glyph = sets.testGlyphs[i];
        uint16_t candidates[10] = {}, distances[10] = {};
        libRURuzuKernal::RecogGrayChar(glyph.pixels.data(), glyph.height, glyph.width, candidates, distances,
                                       recogniser.Dictionary());
        out.misread += candidates[0] != sets.testLabels[i];
        out.withinBound += distances[0] <= bound;
    }
    return out;
}

int Misread(const libmaker::GrayLibModel& model, const std::string& name) { return ReadTestGlyphs(model, name).misread; }

// The test glyphs the renderings' dictionary of the pairs misreads.
int RenderedMisread(const std::string& name) {
    const Sets& sets = PairSets();
    FeatureSet rendered;
    libmaker::AddRendered(rendered, {{render::OcrBFontPath(), 0, PairChars()}}, sets.options.styles);
    return Misread(libmaker::MakeGrayLibModel(rendered, sets.options), name);
}

TEST(ZoneLearning, LearningTwiceGivesTheSameBytes) {
    ASSERT_FALSE(render::OcrBFontPath().empty());
    const Sets& sets = PairSets();
    const learn::LearnedZone first = learn::LearnZone(sets.train, sets.heldOut, PairOptions(true));
    const learn::LearnedZone second = learn::LearnZone(sets.train, sets.heldOut, PairOptions(true));
    const std::vector<unsigned char> bytes = libmaker::WriteGrayLib(first.model);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, libmaker::WriteGrayLib(second.model));
    EXPECT_NE(bytes, libmaker::WriteGrayLib(learn::LearnZone(sets.train, sets.heldOut, PairOptions(false)).model));
}

// The renderings' dictionary reads many of the blurred and embossed pairs as each other; the
// prototypes of the cameras' glyphs in its projection read fewer so, and the projection learned
// with them fewer still.  The learned projection's distances keep the renderings' scale on the
// held-out glyphs.
TEST(ZoneLearning, TheLearnedProjectionTellsApartThePairsCamerasBlurTogether) {
    ASSERT_FALSE(render::OcrBFontPath().empty());
    const Sets& sets = PairSets();
    const int renderedMisread = RenderedMisread("rendered");
    const learn::LearnedZone prototypes = learn::LearnZone(sets.train, sets.heldOut, PairOptions(false));
    const learn::LearnedZone learned = learn::LearnZone(sets.train, sets.heldOut, PairOptions(true));
    const int prototypesMisread = Misread(prototypes.model, "prototypes");
    const int learnedMisread = Misread(learned.model, "learned");
    std::printf("of %zu test glyphs misread: rendered %d, prototypes %d, learned %d (scale %.3f, median %.0f, %.0f)\n",
                sets.testGlyphs.size(), renderedMisread, prototypesMisread, learnedMisread, learned.scale,
                learned.renderedQuantile, learned.learnedQuantile);
    EXPECT_LT(learnedMisread, renderedMisread);
    EXPECT_LT(learnedMisread, prototypesMisread);
    EXPECT_LT(learned.learned.wrong, learned.rendered.wrong);
    EXPECT_NEAR(learned.learnedQuantile, learned.renderedQuantile, 0.05 * learned.renderedQuantile);
}

// The harvest may teach the learned projection what cameras do to each character alone (its
// within-class scatter about the renderings' class means), the renderings' class means keeping
// their spread: another projection than the one learned from both scatters, which still reads
// the pairs better than the renderings' dictionary, at the renderings' scale.
TEST(ZoneLearning, TheHarvestMayTeachTheWithinClassScatterAlone) {
    ASSERT_FALSE(render::OcrBFontPath().empty());
    const Sets& sets = PairSets();
    learn::ZoneLearningOptions options = PairOptions(true);
    options.harvestWithinOnly = true;
    const learn::LearnedZone within = learn::LearnZone(sets.train, sets.heldOut, options);
    const learn::LearnedZone both = learn::LearnZone(sets.train, sets.heldOut, PairOptions(true));
    const std::vector<unsigned char> bytes = libmaker::WriteGrayLib(within.model);
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes, libmaker::WriteGrayLib(both.model));
    EXPECT_EQ(bytes, libmaker::WriteGrayLib(learn::LearnZone(sets.train, sets.heldOut, options).model));
    const int renderedMisread = RenderedMisread("rendered-within");
    const int withinMisread = Misread(within.model, "within");
    std::printf("of %zu test glyphs misread: rendered %d, within-class scatter learned %d\n", sets.testGlyphs.size(),
                renderedMisread, withinMisread);
    EXPECT_LT(withinMisread, renderedMisread);
    EXPECT_LT(within.learned.wrong, within.rendered.wrong);
    EXPECT_NEAR(within.learnedQuantile, within.renderedQuantile, 0.05 * within.renderedQuantile);
}

// Scaled at the road's sure bound, the learned projection reads as many held-out glyphs within
// the bound as the renderings' projection does, the last of them at the same distance.  Glyphs of
// other sizes and blurs than the held-out ones (the test glyphs, read by the recogniser through
// the written dictionaries) need not follow: they are printed, not asked.
TEST(ZoneLearning, TheLearnedDistancesKeepTheSureBoundsShare) {
    ASSERT_FALSE(render::OcrBFontPath().empty());
    const Sets& sets = PairSets();
    learn::ZoneLearningOptions options = PairOptions(true);
    options.rule.sureBound = 300;
    options.scaleAtSureBound = true;
    const learn::LearnedZone atBound = learn::LearnZone(sets.train, sets.heldOut, options);
    learn::ZoneLearningOptions renderedOptions = PairOptions(false);
    renderedOptions.rule.sureBound = options.rule.sureBound;
    const learn::LearnedZone prototypes = learn::LearnZone(sets.train, sets.heldOut, renderedOptions);
    const TestReadings rendered = ReadTestGlyphs(prototypes.model, "bound-rendered", options.rule.sureBound);
    const TestReadings learned = ReadTestGlyphs(atBound.model, "bound-learned", options.rule.sureBound);
    std::printf("held out within the bound: rendered %d, learned %d of %zu (scale %.3f, last %.0f, %.0f); test glyphs "
                "%d, %d of %zu\n",
                atBound.rendered.withinBound, atBound.learned.withinBound, atBound.rendered.readDistance.size(),
                atBound.scale, atBound.renderedQuantile, atBound.learnedQuantile, rendered.withinBound,
                learned.withinBound, sets.testGlyphs.size());
    const double heldOut = static_cast<double>(atBound.rendered.readDistance.size());
    ASSERT_GT(atBound.rendered.withinBound, 0.5 * heldOut);  // the bound splits the held-out glyphs
    ASSERT_LT(atBound.rendered.withinBound, 0.95 * heldOut);
    EXPECT_NEAR(atBound.learned.withinBound, atBound.rendered.withinBound, 0.02 * heldOut);
    EXPECT_NEAR(atBound.learnedQuantile, atBound.renderedQuantile, 0.02 * atBound.renderedQuantile);
    EXPECT_NE(atBound.scale, learn::LearnZone(sets.train, sets.heldOut, PairOptions(true)).scale);
}

}  // namespace

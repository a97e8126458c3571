// The grey character matcher over hand-made dictionaries whose projection passes the raw
// features through, so that each class's distance is sum |raw - template| over 48 features.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "GrayLibFixture.h"
#include "tools/render/GlyphRender.h"
#include "kernel/engines/GrayDictionary.h"
#include "kernel/engines/GrayFeature.h"
#include "kernel/engines/GrayMatcher.h"

namespace {

using namespace libRURuzuKernal;
using graylibtest::TinyClass;
using graylibtest::TinyModel;

struct Answer {
    uint16_t codes[10];
    uint16_t distances[10];
};

GrayDictionary Load(const libmaker::GrayLibModel& model) {
    const auto file = libmaker::WriteGrayLib(model);
    GrayDictionary d;
    EXPECT_EQ(ParseGrayDictionary(file.data(), file.size(), d), kGrayLibOk);
    d.nRecogRange = 0xFFFF;
    return d;
}

Answer Match(const GrayDictionary& d, int rawValue) {
    std::vector<int16_t> raw(392, int16_t(rawValue));
    Answer a;
    MatchGrayFeature(raw.data(), d, a.codes, a.distances);
    return a;
}

void ExpectEmptyFrom(const Answer& a, int first) {
    for (int i = first; i < 10; ++i) {
        EXPECT_EQ(a.codes[i], kGrayEmptyCode) << i;
        EXPECT_EQ(a.distances[i], kGrayEmptyDistance) << i;
    }
}

TEST(GrayMatcher, NoClustersAnswersTenEmptySlots) {
    auto model = TinyModel({{'A', 0}});
    model.clusterMembers.clear();
    model.centres.clear();
    ExpectEmptyFrom(Match(Load(model), 0), 0);
}

TEST(GrayMatcher, RangeSharingNoBitAnswersEmptySlots) {
    GrayDictionary d = Load(TinyModel({{'A', 0, 1}, {'B', 0, 2}}));
    d.nRecogRange = 4;
    ExpectEmptyFrom(Match(d, 0), 0);
    d.nRecogRange = 2;
    const Answer a = Match(d, 0);
    EXPECT_EQ(a.codes[0], 'B');
    ExpectEmptyFrom(a, 1);
}

TEST(GrayMatcher, DistancesAndOrder) {
    // Raw 5 against templates 0, 5, 9: distances 240, 0, 192 (48 features each).
    const Answer a = Match(Load(TinyModel({{'A', 0}, {'B', 5}, {'C', 9}})), 5);
    EXPECT_EQ(a.codes[0], 'B');
    EXPECT_EQ(a.distances[0], 0);
    EXPECT_EQ(a.codes[1], 'C');
    EXPECT_EQ(a.distances[1], 192);
    EXPECT_EQ(a.codes[2], 'A');
    EXPECT_EQ(a.distances[2], 240);
    ExpectEmptyFrom(a, 3);
}

TEST(GrayMatcher, DuplicateCodesKeepTheSmallerDistance) {
    // Whichever class of the code comes first, the code is listed once with the smaller distance.
    for (const auto& classes : {std::vector<TinyClass>{{'A', 0}, {'A', 5}, {'B', 7}},
                                std::vector<TinyClass>{{'A', 5}, {'A', 0}, {'B', 7}},
                                std::vector<TinyClass>{{'B', 7}, {'A', 0}, {'A', 5}}}) {
        const Answer a = Match(Load(TinyModel(classes)), 5);
        EXPECT_EQ(a.codes[0], 'A');
        EXPECT_EQ(a.distances[0], 0);
        EXPECT_EQ(a.codes[1], 'B');
        EXPECT_EQ(a.distances[1], 96);
        ExpectEmptyFrom(a, 2);
    }
}

TEST(GrayMatcher, EqualDistancesKeepMemberOrder) {
    const Answer a = Match(Load(TinyModel({{'X', 3}, {'Y', 7}})), 5);
    EXPECT_EQ(a.codes[0], 'X');
    EXPECT_EQ(a.codes[1], 'Y');
    EXPECT_EQ(a.distances[0], a.distances[1]);
}

TEST(GrayMatcher, CodeZeroNeverAnswers) {
    const Answer a = Match(Load(TinyModel({{0, 5}, {'B', 6}})), 5);
    EXPECT_EQ(a.codes[0], 'B');
    ExpectEmptyFrom(a, 1);
}

TEST(GrayMatcher, BiasesAddWithSixteenBitWrap) {
    // 'A' 0 + 7, 'B' 48 - 100 wraps to 65484 and sorts after the empty slots; 'C' 96.
    const Answer a = Match(Load(TinyModel({{'A', 5, 1, 7}, {'B', 6, 1, -100}, {'C', 7}})), 5);
    EXPECT_EQ(a.codes[0], 'A');
    EXPECT_EQ(a.distances[0], 7);
    EXPECT_EQ(a.codes[1], 'C');
    EXPECT_EQ(a.distances[1], 96);
    EXPECT_EQ(a.codes[2], kGrayEmptyCode);
    EXPECT_EQ(a.codes[9], 'B');
    EXPECT_EQ(a.distances[9], 65484);
}

TEST(GrayMatcher, ElevenCodesKeepTheTenBest) {
    std::vector<TinyClass> classes;
    for (int i = 0; i < 11; ++i) classes.push_back({uint16_t('a' + i), 10 - i});
    const Answer a = Match(Load(TinyModel(classes)), 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.codes[i], 'a' + 10 - i) << i;
        EXPECT_EQ(a.distances[i], 48 * i) << i;
    }
}

TEST(GrayMatcher, ProjectionClampsToByteRange) {
    const GrayDictionary d = Load(TinyModel({{'A', 0}}));
    std::vector<int16_t> raw(392, 0);
    raw[0] = 200;   // 328: 255
    raw[1] = -200;  // -72: 1
    raw[2] = -127;  // 1
    raw[3] = 127;   // 255
    raw[4] = 3;     // 131
    std::vector<uint8_t> projected(48);
    ProjectGrayFeature(raw.data(), d, projected.data());
    EXPECT_EQ(projected[0], 255);
    EXPECT_EQ(projected[1], 1);
    EXPECT_EQ(projected[2], 1);
    EXPECT_EQ(projected[3], 255);
    EXPECT_EQ(projected[4], 131);
    EXPECT_EQ(projected[5], 128);
}

// Candidates and distances folded into one number, so that a faster matcher is seen to answer
// exactly what it answered before: codes, distances and their order.
struct AnswerHash {
    uint64_t value = 1469598103934665603ull;
    void Add(const Answer& a) {
        for (int i = 0; i < 10; ++i) {
            value = (value ^ a.codes[i]) * 1099511628211ull;
            value = (value ^ a.distances[i]) * 1099511628211ull;
        }
    }
};

// Both loop sets of the matcher (AVX2 where the processor has it, and the portable loops) give
// the pinned answers; the AVX2 loops are back on afterwards.
class BothLoops {
public:
    explicit BothLoops(bool avx2) { grayfeature::UseAvx2Loops(avx2); }
    ~BothLoops() { grayfeature::UseAvx2Loops(true); }
};

// A dictionary with nothing regular about it: 300 classes over 40 overlapping clusters, 77
// projected features (not a multiple of any vector width), biases of both signs, repeated codes
// and code 0, mixed masks; its distance table is either not a norm or the L1 table the
// dictionary writer makes (which the matcher sums as byte differences).
uint64_t IrregularDictionaryHash(bool l1Table, bool avx2) {
    uint32_t state = 777;
    auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    libmaker::GrayLibModel model;
    model.u = 77;
    model.extraShift = -2;
    for (int i = 0; i < model.u * model.t; ++i) model.weights.push_back(int16_t(int(next(61)) - 30));
    for (int cls = 0; cls < 300; ++cls) {
        for (int i = 0; i < model.u; ++i) model.templates.push_back(int8_t(int(next(256)) - 128));
        model.codes.push_back(uint16_t(cls % 37 == 5 ? 0 : 'A' + next(40)));
        model.masks.push_back(uint16_t(1 + next(15)));
        model.biases.push_back(int16_t(int(next(401)) - 200));
    }
    for (int k = 0; k < 40; ++k) {
        for (int i = 0; i < model.u; ++i) model.centres.push_back(int8_t(int(next(256)) - 128));
        model.clusterMembers.emplace_back();
        for (int n = 0; n < 12 + int(next(20)); ++n) model.clusterMembers.back().push_back(uint16_t(next(300)));
    }
    for (int d = -126; d <= 383; ++d)
        model.distance.push_back(uint16_t(l1Table ? std::abs(d - 128) : next(3) == 0 ? next(40) : 20 + next(200)));
    GrayDictionary d = Load(model);
    const BothLoops loops(avx2);
    AnswerHash hash;
    int answered = 0;
    const uint32_t ranges[] = {0xFFFF, 1, 3, 6, 8};
    for (int sample = 0; sample < 600; ++sample) {
        std::vector<int16_t> raw(392);
        for (int16_t& v : raw) v = int16_t(next(sample % 4 == 0 ? 40 : 255));
        d.nRecogRange = ranges[sample % 5];
        Answer a;
        MatchGrayFeature(raw.data(), d, a.codes, a.distances);
        hash.Add(a);
        answered += a.codes[9] != kGrayEmptyCode;
    }
    EXPECT_GT(answered, 500);
    return hash.value;
}

TEST(GrayMatcher, FixedAnswersOfAnIrregularDictionary) {
    for (bool avx2 : {true, false}) {
        EXPECT_EQ(IrregularDictionaryHash(false, avx2), 9221332668196738370ull) << (avx2 ? "AVX2" : "portable");
        EXPECT_EQ(IrregularDictionaryHash(true, avx2), 406396016460991304ull) << (avx2 ? "AVX2" : "portable");
    }
}

// Rendered zone characters at sizes, weights, turns, blur and noise the dictionary was not
// built from, read by the whole character path (extraction, projection, both searches).
TEST(GrayMatcher, FixedAnswersOfRenderedCharacters) {
    auto font = render::Font::Open(render::OcrBFontPath());
    if (!font) GTEST_SKIP() << "OCR-B not installed";
    const GrayDictionary d = Load(graylibtest::ZoneModel());
    const libmaker::SampleStyle styles[] = {
        {23, 0.0, -2.5, 0.0, 0.0, 0, {}}, {31, 0.7, 1.5, 1.2, 18.0, 0, {1, 2, 1, 0}},
        {40, 0.0, 0.0, 0.6, 30.0, 0, {3, 1, 0, 2}}, {17, 0.4, 3.0, 1.6, 8.0, 0, {}}};
    std::vector<libmaker::PackedGlyph> glyphs;
    std::vector<char32_t> codes;
    unsigned seed = 4100;
    for (libmaker::SampleStyle style : styles)
        for (const libmaker::CharEntry& entry : libmaker::ZoneChars()) {
            style.seed = seed++;
            glyphs.emplace_back();
            ASSERT_TRUE(libmaker::RenderSample(*font, entry.code, style, glyphs.back()));
            codes.push_back(entry.code);
        }
    for (bool avx2 : {true, false}) {
        const BothLoops loops(avx2);
        AnswerHash hash;
        int right = 0;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const libmaker::PackedGlyph& glyph = glyphs[i];
            Answer a;
            ASSERT_EQ(RecogGrayChar(glyph.pixels.data(), glyph.height, glyph.width, a.codes, a.distances, d), 0);
            hash.Add(a);
            right += a.codes[0] == codes[i];
        }
        EXPECT_GT(right, int(glyphs.size()) * 9 / 10);
        EXPECT_EQ(hash.value, 7102739366461579110ull) << (avx2 ? "AVX2 loops" : "portable loops");
    }
}

TEST(GrayMatcher, ModesWithoutExtractionAnswerEmptySlots) {
    GrayDictionary d = Load(TinyModel({{'A', 0}}));
    d.nMode = 257;
    std::vector<unsigned char> pixels(20 * 20, 0);
    Answer a;
    EXPECT_EQ(RecogGrayChar(pixels.data(), 20, 20, a.codes, a.distances, d), 0);
    ExpectEmptyFrom(a, 0);
}

}  // namespace

// The grey character matcher over hand-made dictionaries whose projection passes the raw
// features through, so that each class's distance is sum |raw - template| over 48 features.
#include <gtest/gtest.h>

#include <vector>

#include "GrayLibFixture.h"
#include "kernel/engines/GrayDictionary.h"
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

TEST(GrayMatcher, ModesWithoutExtractionAnswerEmptySlots) {
    GrayDictionary d = Load(TinyModel({{'A', 0}}));
    d.nMode = 257;
    std::vector<unsigned char> pixels(20 * 20, 0);
    Answer a;
    EXPECT_EQ(RecogGrayChar(pixels.data(), 20, 20, a.codes, a.distances, d), 0);
    ExpectEmptyFrom(a, 0);
}

}  // namespace

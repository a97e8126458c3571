// The dictionary file parser: the writer's files read back, header checks, and hostile files.
#include <gtest/gtest.h>

#include <cstring>

#include "GrayLibFixture.h"
#include "kernel/engines/GrayDictionary.h"

namespace {

using namespace libRURuzuKernal;
using graylibtest::TinyModel;

// Each class is given as code, template value, mask and bias, in that order: 'A' has template
// value 10, mask 1 and bias 3. The tests below patch single fields of this valid file.
std::vector<unsigned char> TinyFile() {
    return libmaker::WriteGrayLib(TinyModel({{'A', 10, 1, 3}, {'B', -20, 2, -4}}));
}

// The index counts 32-bit words, so word 8 is at byte 32. Copying with memcpy avoids a misaligned
// read from the byte buffer.
int32_t Word(const std::vector<unsigned char>& f, int i) {
    int32_t v;
    std::memcpy(&v, &f[size_t(4 * i)], 4);
    return v;
}
void SetWord(std::vector<unsigned char>& f, int i, int32_t v) { std::memcpy(&f[size_t(4 * i)], &v, 4); }
// Unlike SetWord, this takes a byte offset, not an index.
void SetU16(std::vector<unsigned char>& f, size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); }

// For tests that need only the status; the parsed dictionary is thrown away.
int Parse(const std::vector<unsigned char>& f) {
    GrayDictionary d;
    return ParseGrayDictionary(f.data(), f.size(), d);
}

TEST(GrayDictionary, WriterFileReadsBack) {
    const auto file = TinyFile();
    GrayDictionary d;
    ASSERT_EQ(ParseGrayDictionary(file.data(), file.size(), d), kGrayLibOk);
    EXPECT_EQ(d.m, 2);
    EXPECT_EQ(d.t, 392);
    EXPECT_EQ(d.u, 48);
    EXPECT_EQ(d.K, 1);
    EXPECT_EQ(d.nMode, 513);
    EXPECT_EQ(d.nShift, 0);
    EXPECT_FALSE(d.WideMasks());
    EXPECT_EQ(d.weights[0], 256);
    // Weights are stored in rows of 392, one row per projected feature, so this is row 47, column
    // 47, the last entry of the diagonal.
    EXPECT_EQ(d.weights[size_t(47) * 392 + 47], 256);
    EXPECT_EQ(d.templates[0], 10);
    // Each class has 48 template values, so index 48 is the first value of 'B'.
    EXPECT_EQ(d.templates[48], -20);
    EXPECT_EQ(d.codes, (std::vector<uint16_t>{'A', 'B'}));
    EXPECT_EQ(d.biases, (std::vector<int16_t>{3, -4}));
    EXPECT_EQ(d.masks, (std::vector<uint32_t>{1, 2}));
    // Holds one entry more than there are clusters: cluster k owns the members from starts[k] up
    // to starts[k + 1], here 0 and 1.
    EXPECT_EQ(d.starts, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(d.members, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(d.Distance(128), 0);
    // The three answers fit |v - 128|: -126 gives 254 and 383 gives 255.
    EXPECT_EQ(d.Distance(-126), 254);
    EXPECT_EQ(d.Distance(383), 255);
}

TEST(GrayDictionary, HeaderChecksInOrder) {
    struct Case { int word; int32_t value; int code; } cases[] = {
        {0, 41, kGrayLibBadHeader},
        {3, 0x7FFFFFFF, kGrayLibOrder3},  // not before word 4
        {4, 0x7FFFFFFF, kGrayLibOrder4},
        {5, 0x7FFFFFFF, kGrayLibOrder5},
        {8, 0x7FFFFFFF, kGrayLibOrder8},
    };
    for (const Case& c : cases) {
        auto file = TinyFile();
        // The huge value lies beyond the offsets that follow it, and each position has its own
        // error code, so the code tells which comparison failed.
        SetWord(file, c.word, c.value);
        EXPECT_EQ(Parse(file), c.code) << "word " << c.word;
    }
}

TEST(GrayDictionary, ShortInfoBlockUsesDefaults) {
    // Only five info words: no extra shift, no options, the mode derived from 392 raw features.
    auto file = TinyFile();
    // Word 9 marks the end of the info block that starts at word 8. Ten bytes hold five 16-bit
    // values, which cuts off the extra shift at byte 10 and the mode at byte 14.
    SetWord(file, 9, Word(file, 8) + 10);
    GrayDictionary d;
    ASSERT_EQ(ParseGrayDictionary(file.data(), file.size(), d), kGrayLibOk);
    EXPECT_EQ(d.nShift, 8);
    EXPECT_EQ(d.nOptions, 0);
    EXPECT_EQ(d.nMode, 513);
}

TEST(GrayDictionary, ModeAndFeatureLengths) {
    const size_t modeAt = size_t(Word(TinyFile(), 8)) + 14;
    auto file = TinyFile();
    // Mode 0 makes the parser derive the mode from the raw feature count. 392 would give 513, but
    // 300 fits no mode.
    SetU16(file, modeAt, 0);
    SetU16(file, 44, 300);  // raw count without a mode that matches it
    EXPECT_EQ(Parse(file), kGrayLibBadMode);
    file = TinyFile();
    SetU16(file, modeAt, 514);  // 514 makes 200 features, not 392
    EXPECT_EQ(Parse(file), kGrayLibBadValue);
    file = TinyFile();
    SetU16(file, modeAt, 257);  // a mode without extraction still loads
    GrayDictionary d;
    EXPECT_EQ(ParseGrayDictionary(file.data(), file.size(), d), kGrayLibOk);
    EXPECT_EQ(d.nMode, 257);
}

TEST(GrayDictionary, HostileValuesAreRejected) {
    const auto good = TinyFile();
    const size_t clusterAt = size_t(Word(good, 1));
    // Skips the 16-bit cluster count, the 48 centre bytes of the only cluster and the 4 bytes
    // describing its member run.
    const size_t membersAt = clusterAt + 2 + 48 + 4;
    struct Case { const char* what; size_t at; uint16_t value; } cases[] = {
        {"member naming no class", membersAt, 2},
        {"negative cluster count", clusterAt, 0x8000},
        {"cluster count past the file", clusterAt, 0x7FFF},
        {"member run past the file", clusterAt + 2 + 48 + 2, 0xFFF0},
        {"projected count past the file", 46, 0x7FFF},
        {"class count past the file", 40, 0xFFFF},
        {"extra shift beyond 31", size_t(Word(good, 8)) + 10, 40},
    };
    for (const Case& c : cases) {
        auto file = good;
        SetU16(file, c.at, c.value);
        // Only failure is required, since the cases trip different checks and so need not share a
        // code.
        EXPECT_NE(Parse(file), kGrayLibOk) << c.what;
    }
    auto file = good;
    SetWord(file, 4, int32_t(file.size()) - 2);  // the class block reaches past the end
    SetWord(file, 5, int32_t(file.size()) - 1);
    // The three offsets still rise, so the order checks pass and only the comparison with the file
    // length can reject the file.
    SetWord(file, 6, int32_t(file.size()));
    EXPECT_EQ(Parse(file), kGrayLibTruncated);
}

TEST(GrayDictionary, EveryTruncationFailsCleanly) {
    const auto file = TinyFile();
    for (size_t length = 0; length < file.size(); ++length) {
        GrayDictionary d;
        ASSERT_NE(ParseGrayDictionary(file.data(), length, d), kGrayLibOk) << length;
        // A failed parse must not hand back a partly filled dictionary.
        ASSERT_TRUE(d.codes.empty());
    }
    EXPECT_EQ(Parse(file), kGrayLibOk);
}

TEST(GrayDictionary, WrappingClusterStarts) {
    // Two clusters whose starts pass 65535: the second start is stored as its low 16 bits.
    libmaker::GrayLibModel model = TinyModel({{'A', 0}});
    model.clusterMembers.assign(2, std::vector<uint16_t>());
    // 65000 + 1000 members end at 66000, which would be 464 in 16 bits, so the expected starts
    // need 32-bit totals. The model has one class, hence 0 is the only valid member, and repeats
    // are accepted.
    model.clusterMembers[0].assign(65000, 0);
    model.clusterMembers[1].assign(1000, 0);
    // The centres must be resized with the clusters, 48 values for each of the two.
    model.centres.assign(size_t(2 * 48), 0);
    const auto file = libmaker::WriteGrayLib(model);
    GrayDictionary d;
    ASSERT_EQ(ParseGrayDictionary(file.data(), file.size(), d), kGrayLibOk);
    EXPECT_EQ(d.starts, (std::vector<uint32_t>{0, 65000, 66000}));
    EXPECT_EQ(d.members.size(), 66000u);
}

}  // namespace

// The Arabic line-recogniser adapter over the scripted stand-in library: records made from the
// library's callbacks, line breaks, reading order, similar codes, the started sub type, missing
// libraries and entry points, and the kernel's use of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GrayLibFixture.h"
#include "OutsideLibraries.h"
#include "TestSupport.h"
#include "foundation/module/SharedLibrary.h"
#include "kernel/engines/GrayAra.h"
#include "kernel/engines/RecogKernal.h"
#include "tests/stubs/ArabicLineStub.h"

namespace {

using namespace libRURuzuKernal;
using graylibtest::RegionOf;

// The box is fixed apart from its left edge, 8 wide and from row 3 to row 15, so a test can tell
// records apart by rcChar.left alone. Tests that leave confidence out expect 7 in wDistance[0].
AraStubEvent Char(uint16_t code, int64_t left, unsigned char confidence = 7) {
    AraStubEvent e;
    e.code = code;
    e.left = left, e.top = 3, e.right = left + 8, e.bottom = 15;
    e.confidence = confidence;
    return e;
}
AraStubEvent Event(int kind) {
    AraStubEvent e;
    e.kind = kind;
    return e;
}

// Takes only the first candidate of each record. A line break record therefore shows up as the
// single unit 0x0A0D, and further candidates or rectangles need checks of their own.
std::u16string Codes(const std::vector<_OCR_RESULT>& results) {
    std::u16string codes;
    for (const _OCR_RESULT& r : results) codes += char16_t(r.wCandidate[0]);
    return codes;
}

// The adapter keeps its results, count and load flag in static members, so state would leak from
// one test into the next without the resets on both sides.
class GrayAraAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKernal();
        dir = testsupport::StubFolder("arabicline");
        ASSERT_TRUE(stub.Open(dir + CGrayAra::kLibraryName, true)) << stub.Error();
        ASSERT_TRUE(stub.Bind("AraStubScript", script) && stub.Bind("AraStubCalls", calls));
        reinterpret_cast<void (*)()>(stub.Symbol("AraStubReset"))();
        binary = testsupport::MakeImage(64, 24, 1, [](int x, int y, int) { return (x + y) % 5 == 0; });
    }
    // Runs while the stub member is still open, so an engine handed to the kernel is dropped
    // before the test gives up its own hold on the library.
    void TearDown() override { ResetKernal(); }

    // Sets what the next calls will do: readAnswer is what the library's read returns after
    // delivering the events, startAnswer what RecogStart returns. Zero means success for both. A
    // later script replaces the earlier one but leaves the call log as it is.
    void Script(const std::vector<AraStubEvent>& events, int readAnswer = 0, int startAnswer = 0) {
        script(events.data(), int(events.size()), readAnswer, startAnswer);
    }

    // Ends in a slash, since the library name is appended directly.
    std::string dir;
    CSharedLibrary stub;  // the test's own hold on the stand-in, for its scripting entry points
    AraStubScriptFn script = nullptr;
    // Returns the text of the library calls made since the last reset, one line per call.
    const char* (*calls)() = nullptr;
    CRawImage binary;
};

TEST_F(GrayAraAdapter, TwoLinesEachEndedByALineBreak) {
    CGrayAra ara;
    ASSERT_EQ(ara.GrayAraInit(dir.c_str(), 3), 0);
    // A line end before any character adds nothing; spaces, progress and rejects add nothing.
    Script({Event(AraStubEvent::kLine), Char(0x0628, 40), Event(AraStubEvent::kSpace), Char(0x062A, 30),
            Event(AraStubEvent::kWaitBar), Event(AraStubEvent::kLine), Char(0x062B, 20), Event(AraStubEvent::kReject),
            Event(AraStubEvent::kLine)});
    // Four stale records go in and five come out, so the adapter replaces the caller's vector
    // instead of appending to it or keeping its size.
    std::vector<_OCR_RESULT> results(4);
    ASSERT_EQ(ara.AraRecogOneRegion(RegionOf(binary, tagRECT{2, 1, 60, 20}), 3, 0, results), 0);
    // Of the three line ends only the last two leave a record, because the first comes before any
    // character: two characters and a break, then one character and a break.
    EXPECT_EQ(Codes(results), std::u16string({0x0628, 0x062A, 0x0A0D, 0x062B, 0x0A0D}));
    EXPECT_EQ(CGrayAra::m_nRecog, 5);
    const _OCR_RESULT lineBreak{[] {
        _OCR_RESULT r{};
        r.wCandidate[0] = 0x0A0D;
        return r;
    }()};
    // Compares the whole record, so a rectangle or confidence carried over from the preceding
    // character would fail here.
    EXPECT_EQ(std::memcmp(&results[2], &lineBreak, sizeof lineBreak), 0);
    EXPECT_EQ(results[0].rcChar.left, 40);
    EXPECT_EQ(results[0].rcChar.bottom, 15);
    EXPECT_EQ(results[0].wDistance[0], 7);
    EXPECT_EQ(results[0].wCandidate[1], 0);
    // The library got the region's image, area and the fixed fields.
    EXPECT_EQ(std::string(calls()),
              "RecogStart 0 3 0\nRecogOneRegion 64x24 area 2,1,60,20 rows yes flag 0 option 1 user no\n");
}

TEST_F(GrayAraAdapter, ReadingOrderOneReversesTheRectanglesOnly) {
    CGrayAra ara;
    ASSERT_EQ(ara.GrayAraInit(dir.c_str(), 3), 0);
    // Confidences 1, 2 and 3 number the characters, which shows below whether a record's
    // confidence moved along with its rectangle.
    Script({Char('a', 10, 1), Char('b', 20, 2), Char('c', 30, 3)});
    for (int order : {0, 1}) {
        std::vector<_OCR_RESULT> results;
        ASSERT_EQ(ara.AraRecogOneRegion(RegionOf(binary, tagRECT{0, 0, 64, 24}), 3, order, results), 0);
        ASSERT_EQ(Codes(results), u"abc");
        for (size_t i = 0; i < 3; ++i) {
            // With order 1 the lefts 10, 20, 30 come back as 30, 20, 10 while codes and
            // confidences stay in place: record 1 gets 30 - 10 * 1 = 20.
            EXPECT_EQ(results[i].rcChar.left, order == 1 ? 30 - 10 * int64_t(i) : 10 + 10 * int64_t(i)) << order;
            EXPECT_EQ(results[i].wDistance[0], i + 1);
        }
    }
}

TEST_F(GrayAraAdapter, SimilarCodesReplaceTheCodeAndTheConfidence) {
    CGrayAra ara;
    ASSERT_EQ(ara.GrayAraInit(dir.c_str(), 3), 0);
    AraStubEvent similar = Char(0x0644, 10, 42);
    // With this flag set the five codes fill candidates 0 to 4. The character's own 0x0644 then
    // appears nowhere in the record, and its confidence 42 becomes 0.
    similar.hasSimilar = true;
    const uint16_t codes[5] = {0x0645, 0x0646, 0x0647, 0x0648, 0x0649};
    std::copy(codes, codes + 5, similar.similar);
    Script({similar, Char(0x0644, 20, 42)});
    std::vector<_OCR_RESULT> results;
    ASSERT_EQ(ara.AraRecogOneRegion(RegionOf(binary, tagRECT{0, 0, 64, 24}), 3, 0, results), 0);
    ASSERT_EQ(results.size(), 2u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(results[0].wCandidate[k], k < 5 ? codes[k] : 0);
        EXPECT_EQ(results[0].wDistance[k], 0);
        EXPECT_EQ(results[1].wCandidate[k], k == 0 ? 0x0644 : 0);
        EXPECT_EQ(results[1].wDistance[k], k == 0 ? 42 : 0);
    }
    // The order of similar codes is by their distances (high halves).
    EXPECT_TRUE(CGrayAra::srot_reslutchar(0x0001FFFF, 0x00020000));
    // Both high halves are 2, so the values count as equal although the low halves differ.
    // Answering false for equals is what std::sort requires of a comparison.
    EXPECT_FALSE(CGrayAra::srot_reslutchar(0x00020000, 0x0002FFFF));
}

TEST_F(GrayAraAdapter, OneSubTypeIsStartedAtATime) {
    CGrayAra ara;
    ASSERT_EQ(ara.GrayAraInit(dir.c_str(), 3), 0);
    ASSERT_EQ(ara.GrayAraInit(dir.c_str(), 3), 0);  // started already: RecogStart once
    Script({Char('x', 1)}, 0, 5);
    // The library's own answer 5 is not passed on; a refused start is reported as 2. The attempt
    // still appears in the call log.
    EXPECT_EQ(ara.GrayAraInit(dir.c_str(), 4), 2);  // refused: 3 stays started
    EXPECT_EQ(std::string(calls()), "RecogStart 0 3 0\nRecogStart 0 4 0\n");
    std::vector<_OCR_RESULT> results(1);
    // Sub type 4 was refused, so reading with it answers 1 and the caller's one record is kept.
    EXPECT_EQ(ara.AraRecogOneRegion(RegionOf(binary, tagRECT{0, 0, 64, 24}), 4, 0, results), 1);
    EXPECT_EQ(results.size(), 1u);
    // Grey regions and regions without rows are not read.
    const CRawImage grey = testsupport::MakeImage(20, 10, 8, [](int, int, int) { return 200; });
    EXPECT_EQ(ara.AraRecogOneRegion(RegionOf(grey, tagRECT{0, 0, 20, 10}), 3, 0, results), 2);
    OCR_REGION noRows = RegionOf(binary, tagRECT{0, 0, 64, 24});
    noRows.ppRows = nullptr;
    EXPECT_EQ(ara.AraRecogOneRegion(noRows, 3, 0, results), 2);
    EXPECT_EQ(results.size(), 1u);
    // The log has not grown since the refused start, so the three rejected reads never reached the
    // library.
    EXPECT_EQ(std::string(calls()), "RecogStart 0 3 0\nRecogStart 0 4 0\n");
    Script({Char('x', 1)}, 0, 0);
    EXPECT_EQ(ara.GrayAraInit(dir.c_str(), 4), 0);  // another sub type replaces the first
    // Only one sub type is held, so starting 4 makes reads with 3 fail from here on.
    EXPECT_EQ(ara.AraRecogOneRegion(RegionOf(binary, tagRECT{0, 0, 64, 24}), 3, 0, results), 1);
    EXPECT_EQ(ara.AraRecogOneRegion(RegionOf(binary, tagRECT{0, 0, 64, 24}), 4, 0, results), 0);
}

TEST_F(GrayAraAdapter, AFailedReadLeavesTheCallersRecords) {
    CGrayAra ara;
    ASSERT_EQ(ara.GrayAraInit(dir.c_str(), 3), 0);
    // The library delivers both characters and then reports failure with 4, so the records have
    // been collected by the time the adapter learns that the read failed.
    Script({Char('a', 1), Char('b', 9)}, 4);
    std::vector<_OCR_RESULT> results(3);
    EXPECT_EQ(ara.AraRecogOneRegion(RegionOf(binary, tagRECT{0, 0, 64, 24}), 3, 0, results), 1);
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(CGrayAra::m_vecOCRResult.size(), 2u);  // the collected records stay behind
}

TEST_F(GrayAraAdapter, ReadsWithCallerGivenValues) {
    CGrayAra ara;
    unsigned char* rows[2] = {binary.m_ppRows[0], binary.m_ppRows[1]};
    // The last argument picks the entry point: 1 calls RecogOneRegionEx, 0 calls RecogOneRegion,
    // as the log below shows.
    EXPECT_EQ(ara.AraRecogOneRegionEx(rows, tagRECT{0, 0, 5, 2}, 5, 2, 1), 1);  // nothing started
    ASSERT_EQ(ara.GrayAraInit(dir.c_str(), 3), 0);
    Script({Char('q', 4)});
    EXPECT_EQ(ara.AraRecogOneRegionEx(rows, tagRECT{0, 0, 5, 2}, 5, 2, 1), 0);
    EXPECT_EQ(ara.AraRecogOneRegionEx(rows, tagRECT{1, 0, 5, 2}, 5, 2, 0), 0);
    // This read has no results parameter; its records stay in the static vector. Two reads of the
    // same script leave a single q, so each read begins with an empty vector.
    EXPECT_EQ(Codes(CGrayAra::m_vecOCRResult), u"q");
    EXPECT_EQ(std::string(calls()),
              "RecogStart 0 3 0\n"
              "RecogOneRegionEx 5x2 area 0,0,5,2 rows yes flag 0 option 1 user no 1 1\n"
              "RecogOneRegion 5x2 area 1,0,5,2 rows yes flag 0 option 1 user no\n");
    Script({}, 9);
    EXPECT_EQ(ara.AraRecogOneRegionEx(rows, tagRECT{0, 0, 5, 2}, 5, 2, 0), 1);
}

// One adapter object goes through all the failures and then succeeds, so a failed load must not
// leave it marked as loaded or started.
TEST_F(GrayAraAdapter, MissingLibraryOrEntryPointAnswersOneAndIsRetried) {
    const std::string empty = testsupport::TempDir() + "/";
    CGrayAra ara;
    EXPECT_FALSE(ara.LoadDll(empty.c_str()));
    EXPECT_EQ(ara.GrayAraInit(empty.c_str(), 3), 1);
    EXPECT_EQ(ara.GrayAraInit(nullptr, 3), 1);
    // Nothing started and nothing bound: reads answer 1, also for the "none" sub type -1.
    std::vector<_OCR_RESULT> results;
    // -1 needs its own check because it must not match the state of an adapter that has started
    // nothing.
    EXPECT_EQ(ara.AraRecogOneRegion(RegionOf(binary, tagRECT{0, 0, 64, 24}), -1, 0, results), 1);
    EXPECT_EQ(ara.AraRecogOneRegion(RegionOf(binary, tagRECT{0, 0, 64, 24}), 3, 0, results), 1);

    // A library without RecogOneRegionEx is not kept.
    const std::string partial = testsupport::StubFolder("arabicline-noex");
    EXPECT_EQ(ara.GrayAraInit(partial.c_str(), 3), 1);
    EXPECT_FALSE(testsupport::LibraryLoaded(partial + CGrayAra::kLibraryName));

    // The library found later, under a directory longer than any fixed buffer would hold.
    const std::string deep = empty + std::string(200, 'a') + "/" + std::string(200, 'b') + "/";
    std::filesystem::create_directories(deep);
    ASSERT_EQ(symlink((dir + CGrayAra::kLibraryName).c_str(), (deep + CGrayAra::kLibraryName).c_str()), 0);
    EXPECT_EQ(ara.GrayAraInit(deep.c_str(), 3), 0);
}

TEST_F(GrayAraAdapter, RepeatedLoadAndReleaseCycles) {
    // While the fixture holds the library LibraryLoaded would stay true and the unload checks
    // could not pass. The script and calls pointers must not be used after this.
    stub.Close();  // the adapters alone hold the library from here
    const std::string path = dir + CGrayAra::kLibraryName;
    for (int cycle = 0; cycle < 20; ++cycle) {
        CGrayAra ara;
        ASSERT_EQ(ara.GrayAraInit(dir.c_str(), 2 + cycle % 3), 0);
        std::vector<_OCR_RESULT> results;
        ASSERT_EQ(ara.AraRecogOneRegion(RegionOf(binary, tagRECT{0, 0, 64, 24}), 2 + cycle % 3, 0, results), 0);
        ASSERT_TRUE(testsupport::LibraryLoaded(path));
        // Even cycles release through GrayAraFree, odd ones leave it to the destructor. The last
        // cycle, 19, is odd, so the check after the loop covers the destructor.
        if (cycle % 2 == 0) {
            EXPECT_EQ(ara.GrayAraFree(), 0);
            EXPECT_FALSE(testsupport::LibraryLoaded(path));
            EXPECT_FALSE(CGrayAra::bIsDllLoaded);
            EXPECT_EQ(ara.AraRecogOneRegion(RegionOf(binary, tagRECT{0, 0, 64, 24}), 2 + cycle % 3, 0, results), 1);
        }
    }
    EXPECT_FALSE(testsupport::LibraryLoaded(path));
}

TEST_F(GrayAraAdapter, TheKernelReadsArabicLinesAndNeverFreesThem) {
    // The kernel takes ownership of the adapter, so from here the test reaches it only through
    // kernel calls.
    SetKernalEngine(KERNAL_ARABIC, std::make_unique<CGrayAra>());
    ASSERT_EQ(DLKernalInit(9, 6, 0, 0, 0, 0, 0, dir.data(), nullptr), 0);
    Script({Char('a', 10), Char('b', 20), Event(AraStubEvent::kLine)});
    DLKernalSetParameter(9, 6, 1, 0, 0, 0, 0, 0, 0);  // m_nID 1: reading order reversed
    OCR_REGION region = RegionOf(binary, tagRECT{0, 0, 64, 24});
    ASSERT_EQ(KernalRecogRegion(&region), 0);
    std::vector<_OCR_RESULT> line(3);
    int count = 3;
    KernalGetRegionResult(line.data(), &count);
    EXPECT_EQ(Codes(line), std::u16string({'a', 'b', 0x0A0D}));
    // The rectangles 10, 20 and 0 of a, b and the line break come back reversed as 0, 20, 10,
    // while the codes keep their order.
    EXPECT_EQ(line[0].rcChar.left, 0);  // the line break's rectangle came first
    EXPECT_EQ(line[2].rcChar.left, 10);
    // Freeing everything leaves the Arabic engine started.
    EXPECT_EQ(KernalFreeALL(), 0);
    // Answers 1 instead of 0, and the read that follows still works with the engine as it was.
    EXPECT_EQ(KernalFree(9, 6), 1);
    EXPECT_EQ(KernalRecogRegion(&region), 0);
    // Another sub type was never started: 1 and no results.
    DLKernalSetParameter(9, 7, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(KernalRecogRegion(&region), 1);
    // A null record pointer asks for the count only. It is 0 because the failed read dropped the
    // three earlier results.
    KernalGetRegionResult(nullptr, &count);
    EXPECT_EQ(count, 0);
    // Only unloading (here: resetting the kernel) ends the library's work.
    ResetKernal();
    // The log can still be read after the reset because the fixture's own hold keeps the library
    // loaded.
    EXPECT_NE(std::string(calls()).find("RecogEnd\n"), std::string::npos);
}

}  // namespace

// The deep-learning line-recogniser adapter over the scripted stand-in library: engine keys and
// model descriptions, the pixels it hands over, distances from scores, missing libraries, entry
// points and models, release, and the kernel's use of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GrayLibFixture.h"
#include "LogSupport.h"
#include "OutsideLibraries.h"
#include "TestSupport.h"
#include "foundation/module/SharedLibrary.h"
#include "kernel/engines/DLRecogKernel.h"
#include "kernel/engines/RecogKernal.h"

namespace {

using namespace libRURuzuKernal;
using graylibtest::RegionOf;

// Every variant has the same file name in a folder of its own, so the adapter's library name
// constant fits them all.
std::string StubPath(const std::string& variant = "deepkernel") {
    return testsupport::StubFolder(variant) + CDLRecogKernel::kLibraryName;
}

// Fixture in which the test and the adapter open the same library file. The loader gives both the
// same loaded copy, so what the test scripts through its own handle is what the adapter meets, and
// the adapter's calls can be read back from the log.
class DLRecogKernelAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKernal();
        ASSERT_TRUE(stub.Open(StubPath(), true)) << stub.Error();
        // The entry points have to be bound before reset() can run. That call then clears whatever
        // an earlier test left behind if the library stayed loaded.
        ASSERT_TRUE(stub.Bind("DeepStubCalls", calls) && stub.Bind("DeepStubReset", reset));
        reset();
        dir = graylibtest::DataDir();
        testsupport::WriteDeepModelDescription(dir, "line");
        grey = testsupport::MakeImage(30, 7, 8, [](int x, int y, int) { return 7 * x + 11 * y; });
    }
    // Drops any engine a test handed to the kernel, so the next test starts without one.
    void TearDown() override { ResetKernal(); }

    // The two lists run in parallel and the count comes from the codes, so there must be at least
    // as many scores as codes.
    void Script(const std::vector<int>& codes, const std::vector<float>& scores) {
        auto script = reinterpret_cast<void (*)(const int*, const float*, int)>(stub.Symbol("DeepStubScript"));
        script(codes.data(), scores.data(), int(codes.size()));
    }
    void InitAnswer(int answer) { reinterpret_cast<void (*)(int)>(stub.Symbol("DeepStubInitAnswer"))(answer); }
    // Returns a copy, because the pixels belong to the library. They lie at three bytes per pixel
    // without padding between rows.
    std::vector<unsigned char> LastImage(int& width, int& height) {
        auto last = reinterpret_cast<const unsigned char* (*)(int*, int*)>(stub.Symbol("DeepStubLastImage"));
        const unsigned char* pixels = last(&width, &height);
        return std::vector<unsigned char>(pixels, pixels + 3 * size_t(width) * size_t(height));
    }
    std::string Calls() { return calls(); }

    CSharedLibrary stub;  // the test's own hold on the stand-in, for its scripting entry points
    const char* (*calls)() = nullptr;
    void (*reset)() = nullptr;
    std::string dir;
    CRawImage grey;
};

TEST_F(DLRecogKernelAdapter, EnginesAreKeyedAndLoadedOnce) {
    CDLRecogKernel dl(StubPath());
    EXPECT_EQ(dl.InitOneEngine(3, 1, 4, 5, 6, dir.c_str(), "line", false, 2), 0);
    // The key loaded already: 0, the first model and values kept.
    testsupport::WriteDeepModelDescription(dir, "other");
    EXPECT_EQ(dl.InitOneEngine(3, 1, 9, 9, 9, dir.c_str(), "other", true, 0), 0);
    // A different second number alone makes a new key, so this call does reach the library. The
    // log below therefore has two init lines for three calls.
    EXPECT_EQ(dl.InitOneEngine(3, 2, 0, 0, 0, dir.c_str(), "other", false, 0), 0);
    EXPECT_EQ(Calls(), "init 3 1 " + dir + "DLKernel/\ninit 3 2 " + dir + "DLKernel/\n");

    // No description: 1 without asking the library; a refused model: the library's code.
    reset();
    EXPECT_EQ(dl.InitOneEngine(4, 1, 0, 0, 0, dir.c_str(), "absent", false, 0), 1);
    EXPECT_EQ(dl.InitOneEngine(4, 1, 0, 0, 0, dir.c_str(), nullptr, false, 0), 1);
    EXPECT_EQ(dl.InitOneEngine(4, 1, 0, 0, 0, nullptr, "line", false, 0), 1);
    EXPECT_EQ(Calls(), "");
    // The library's refusal is passed on unchanged and the engine is not listed. Reading with that
    // key then gives 2 and leaves the caller's one record in place.
    InitAnswer(-7);
    EXPECT_EQ(dl.InitOneEngine(4, 1, 0, 0, 0, dir.c_str(), "line", false, 0), -7);
    std::vector<_OCR_RESULT> results(1);
    EXPECT_EQ(dl.RecogSingleLine(RegionOf(grey, tagRECT{}), 4, 1, 0, 0, 0, results), 2);  // not listed
    EXPECT_EQ(results.size(), 1u);

    // A data directory of any length.
    const std::string deep = dir + std::string(150, 'x') + "/" + std::string(150, 'y') + "/";
    // Each folder name stays within the usual limit for a single name, while the whole path grows
    // beyond 300 characters.
    testsupport::WriteDeepModelDescription(deep, "line");
    InitAnswer(0);
    EXPECT_EQ(dl.InitOneEngine(5, 1, 0, 0, 0, deep.c_str(), "line", false, 0), 0);
}

TEST_F(DLRecogKernelAdapter, ScoresBecomeDistances) {
    CDLRecogKernel dl(StubPath());
    ASSERT_EQ(dl.InitOneEngine(3, 1, 4, 5, 6, dir.c_str(), "line", false, 0), 0);
    // The 0 at the end stops the line, so its score of 0.9 makes no record. 0x10627 does not fit a
    // 16-bit candidate and keeps its low half, 0x0627.
    Script({'A', 0x10627, 'c', 'd', 0}, {0.87f, 1.0f, 0.0f, 0.5f, 0.9f});
    std::vector<_OCR_RESULT> results(9);
    // The rectangle and row table are not read: a rectangle outside the image is no matter.
    ASSERT_EQ(dl.RecogSingleLine(RegionOf(grey, tagRECT{-5, -5, 900, 900}), 3, 1, 4, 5, 6, results), 0);
    ASSERT_EQ(results.size(), 4u);  // up to the first 0
    const uint16_t codes[] = {'A', 0x0627, 'c', 'd'};
    // Distance is 100 minus the score in percent: 0.87 gives 13, 1.0 gives 0, 0.0 gives 100 and
    // 0.5 gives 50.
    const uint16_t distances[] = {13, 0, 100, 50};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i].wCandidate[0], codes[i]);
        EXPECT_EQ(results[i].wDistance[0], distances[i]);
        // Only the first slot holds a candidate. The second has no code but a distance of 100, and
        // the remaining slots are zero.
        EXPECT_EQ(results[i].wDistance[1], 100);
        for (int k = 1; k < 10; ++k) EXPECT_EQ(results[i].wCandidate[k], 0);
        for (int k = 2; k < 10; ++k) EXPECT_EQ(results[i].wDistance[k], 0);
        EXPECT_EQ(results[i].rcChar.left, 0);
        EXPECT_EQ(results[i].rcChar.top, 0);
        EXPECT_EQ(results[i].rcChar.right, 1);
        EXPECT_EQ(results[i].rcChar.bottom, 1);
    }
    // The grey region reaches the library as a colour image, so the row size is the one for 24
    // bits, not 8.
    const std::string line = "line 3 1 30x7 " + std::to_string(CDib::RowBytesFor(30, 24)) + " 256 zeroed\n";
    // Searched as one piece, so the engine's values must be set directly before the line is read.
    EXPECT_NE(Calls().find("set 3 1 4 5 6\n" + line), std::string::npos) << Calls();
    // A line with no code: no records, and 0.
    Script({}, {});
    // The vector still holds four records from the read before, so this also shows that a
    // successful read replaces old results.
    ASSERT_EQ(dl.RecogSingleLine(RegionOf(grey, tagRECT{}), 3, 1, 4, 5, 6, results), 0);
    EXPECT_TRUE(results.empty());
}

TEST_F(DLRecogKernelAdapter, GreyRowsAreCopiedRowByRowIntoColour) {
    CDLRecogKernel dl(StubPath());
    ASSERT_EQ(dl.InitOneEngine(1, 1, 0, 0, 0, dir.c_str(), "line", false, 0), 0);
    // A pixel block whose rows lie farther apart than the adapter's own image's rows.
    const int width = 13, height = 5, stride = 40;
    // The filler 0xEE lies above the largest pixel value used, 16 * 4 + 12 = 76, so any row
    // padding copied by mistake would show up in the comparison.
    std::vector<unsigned char> block(size_t(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) block[size_t(y) * stride + x] = static_cast<unsigned char>(16 * y + x);
    OCR_REGION region;
    region.nBitCount = 8;
    region.nWidth = width;
    region.nHeight = height;
    region.nWidthBytes = stride;
    region.pBits = block.data();
    std::vector<_OCR_RESULT> results;
    ASSERT_EQ(dl.RecogSingleLine(region, 1, 1, 0, 0, 0, results), 0);
    int w = 0, h = 0;
    const std::vector<unsigned char> colour = LastImage(w, h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(colour[size_t(y) * 3 * width + 3 * x + c], 16 * y + x);

    // 24-bit regions go as they are.
    const CRawImage rgb = testsupport::MakeImage(9, 4, 24, [](int x, int y, int c) { return 10 * c + x + y; });
    ASSERT_EQ(dl.RecogSingleLine(RegionOf(rgb, tagRECT{}), 1, 1, 0, 0, 0, results), 0);
    EXPECT_NE(Calls().find("line 1 1 9x4 " + std::to_string(rgb.m_nRowBytes) + " 256 zeroed"), std::string::npos);
    // Byte 7 is the second channel of the third pixel in the top row: 10 * 1 + 2 + 0 = 12.
    EXPECT_EQ(LastImage(w, h)[3 * 2 + 1], 10 + 2);

    // Binary pixels, and blocks too small for the rows they claim, are not read.
    const CRawImage binary = testsupport::MakeImage(16, 4, 1, [](int, int, int) { return 1; });
    // Two records are put in beforehand to show, at the end of the test, that refused regions
    // leave the caller's results untouched.
    results.resize(2);
    EXPECT_EQ(dl.RecogSingleLine(RegionOf(binary, tagRECT{}), 1, 1, 0, 0, 0, results), 1);
    // One byte short of the 13 pixels in a row.
    region.nWidthBytes = width - 1;
    EXPECT_EQ(dl.RecogSingleLine(region, 1, 1, 0, 0, 0, results), 1);
    // The row size is made valid again so that the missing pixel block is the only reason left for
    // a refusal.
    region.nWidthBytes = stride;
    region.pBits = nullptr;
    EXPECT_EQ(dl.RecogSingleLine(region, 1, 1, 0, 0, 0, results), 1);
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(DLRecogKernelAdapter, MissingLibraryOrEntryPoint) {
    // The adapter says why a load failed in the log, nothing on standard output.
    const testsupport::ScopedTimingLog log(testsupport::TempDir());
    testing::internal::CaptureStdout();
    CDLRecogKernel missing(testsupport::TempDir() + "/" + CDLRecogKernel::kLibraryName);
    EXPECT_FALSE(missing.LoadDll());
    // The same code as for a missing description: a caller cannot tell from 1 alone that it was
    // the library that did not load.
    EXPECT_EQ(missing.InitOneEngine(1, 1, 0, 0, 0, dir.c_str(), "line", false, 0), 1);
    std::vector<_OCR_RESULT> results;
    EXPECT_EQ(missing.RecogSingleLine(RegionOf(grey, tagRECT{}), 1, 1, 0, 0, 0, results), 2);

    const std::string partial = StubPath("deepkernel-noscore");
    CDLRecogKernel incomplete(partial);
    EXPECT_EQ(incomplete.InitOneEngine(1, 1, 0, 0, 0, dir.c_str(), "line", false, 0), 1);
    // A library that opens but lacks an entry point must be closed again. The fixture's own handle
    // is on another variant's file, so it does not disturb this check.
    EXPECT_FALSE(testsupport::LibraryLoaded(partial));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string out = log.Content();
    EXPECT_NE(out.find("libdeepkernel.so: dlopen () ERROR, Message("), std::string::npos) << out;
    EXPECT_NE(out.find("fun null ERROR, Message("), std::string::npos) << out;
    // The log must name the entry point that could not be found, not just say that binding failed.
    EXPECT_NE(out.find("deep_getscore"), std::string::npos) << out;
}

TEST_F(DLRecogKernelAdapter, FreeReleasesEveryEngineAndTheLibrary) {
    // The library is unloaded only when its last handle is closed. From here on the fixture's
    // calls and reset pointers must not be used, since they lead into the closed library, so the
    // test looks the symbols up afresh.
    stub.Close();  // the adapters alone hold the library from here
    for (int cycle = 0; cycle < 20; ++cycle) {
        CDLRecogKernel dl(StubPath());
        ASSERT_EQ(dl.InitOneEngine(1, 1, 0, 0, 0, dir.c_str(), "line", false, 0), 0);
        ASSERT_EQ(dl.InitOneEngine(2, 7, 0, 0, 0, dir.c_str(), "line", false, 0), 0);
        std::vector<_OCR_RESULT> results;
        ASSERT_EQ(dl.RecogSingleLine(RegionOf(grey, tagRECT{}), 2, 7, 0, 0, 0, results), 0);
        ASSERT_TRUE(CDLRecogKernel::bIsDllLoaded);
        if (cycle % 2 == 0) {
            // A look at the stand-in's log of the release, then the adapter's handle is the last.
            CSharedLibrary look;
            ASSERT_TRUE(look.Open(StubPath()));
            // Clears the two init lines and the read, so that only the releases remain in the log.
            reinterpret_cast<void (*)()>(look.Symbol("DeepStubReset"))();
            EXPECT_EQ(dl.Free(), 0);
            // Copied into a string before look is closed, because the text belongs to the library
            // and goes with it.
            const std::string log = reinterpret_cast<const char* (*)()>(look.Symbol("DeepStubCalls"))();
            look.Close();
            EXPECT_EQ(log, "uninit 1 1\nuninit 2 7\n");
            EXPECT_FALSE(testsupport::LibraryLoaded(StubPath()));
            EXPECT_FALSE(CDLRecogKernel::bIsDllLoaded);
            EXPECT_EQ(dl.RecogSingleLine(RegionOf(grey, tagRECT{}), 2, 7, 0, 0, 0, results), 2);
        }
        // Odd cycles leave the release to the destructor.
    }
    // Covers the last, odd cycle, in which the destructor alone had to give the library back.
    EXPECT_FALSE(testsupport::LibraryLoaded(StubPath()));
}

TEST_F(DLRecogKernelAdapter, TheKernelReadsThroughTheEngineKey) {
    // The kernel takes ownership of the adapter, so from here the test reaches it only through the
    // kernel's functions.
    SetKernalEngine(KERNAL_DEEPLEARNING, std::make_unique<CDLRecogKernel>(StubPath()));
    DLKernalSetParameter(5, 0, 8, 2, 1, 2, 3, -1, 0);
    ASSERT_EQ(DLKernalInit(5, 0, 8, 2, 1, 2, 3, dir.data(), "line"), 0);
    Script({'O', 'K'}, {1.0f, 0.25f});
    OCR_REGION region = RegionOf(grey, tagRECT{0, 0, 30, 7});
    ASSERT_EQ(KernalRecogRegion(&region), 0);
    int count = 0;
    // With a null buffer only the count is given; the second call below fills a buffer of that
    // size.
    KernalGetRegionResult(nullptr, &count);
    ASSERT_EQ(count, 2);
    std::vector<_OCR_RESULT> line(2);
    KernalGetRegionResult(line.data(), &count);
    EXPECT_EQ(line[1].wCandidate[0], 'K');
    EXPECT_EQ(line[1].wDistance[0], 75);
    // Another key was never loaded: 2 and no results.
    DLKernalSetParameter(5, 0, 8, 3, 1, 2, 3, -1, 0);
    // The failed read also drops the two results of the one before, which is why the count below
    // is 0.
    EXPECT_EQ(KernalRecogRegion(&region), 2);
    KernalGetRegionResult(nullptr, &count);
    EXPECT_EQ(count, 0);
    // Freeing releases every engine; the next read finds none.
    reset();
    EXPECT_EQ(KernalFree(5, 0), 0);
    // Only key 8, 2 is released, since 8, 3 was selected but never initialised.
    EXPECT_EQ(Calls(), "uninit 8 2\n");
    // Selects the key that had worked before, so the 2 below comes from the release and not from
    // an unknown key.
    DLKernalSetParameter(5, 0, 8, 2, 1, 2, 3, -1, 0);
    EXPECT_EQ(KernalRecogRegion(&region), 2);
}

// For a positive first number, the key is that number shifted left by as many decimal places as it
// has digits, plus the second: 1234 and 5 give 1234 * 10000 + 5 = 12340005, and 12 and 3 give 12 *
// 100 + 3 = 1203.
TEST(DLRecogKernelKey, CreatKey) {
    const struct {
        int a, b, key;
    } cases[] = {{1234, 5, 12340005}, {123, 4, 123004}, {12, 3, 1203}, {5, 6, 56}, {1, 0, 10}, {0, 7, 7}, {-20, 9, 7}};
    for (const auto& c : cases) EXPECT_EQ(CDLRecogKernel::CreatKey(c.a, c.b), c.key) << c.a << " " << c.b;
}

}  // namespace

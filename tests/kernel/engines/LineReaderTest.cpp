// The line-reader adapter over the scripted stand-in line reader: sub types, the line image it
// hands over, the records it makes of the answer, spaces, missing libraries and entry points,
// release; and its UTF-8 conversions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GrayLibFixture.h"
#include "LogSupport.h"
#include "OutsideLibraries.h"
#include "TestSupport.h"
#include "foundation/module/SharedLibrary.h"
#include "kernel/engines/RecogKernal.h"
#include "kernel/engines/Tesseract400.h"

namespace {

using namespace libRURuzuKernal;
using graylibtest::RegionOf;

std::string StubPath(const std::string& variant = "linereader") {
    return testsupport::StubFolder(variant) + CTesseract400::kLibraryName;
}

// One scripted character: its code and its box in line-image pixels.
struct Scripted {
    uint16_t code;
    uint16_t left, top, right, bottom;
};

class LineReaderAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKernal();
        ASSERT_TRUE(stub.Open(StubPath(), true)) << stub.Error();
        stub.Bind("LineStubReset", reset);
        stub.Bind("LineStubCalls", calls);
        ASSERT_TRUE(reset && calls);
        reset();
        image = testsupport::MakeImage(60, 20, 8, [](int x, int y, int) { return (x + 3 * y) % 256; });
    }
    void TearDown() override { ResetKernal(); }

    void Script(const std::vector<Scripted>& line) {
        std::vector<uint16_t> codes, boxes;
        for (const Scripted& c : line) {
            codes.push_back(c.code);
            boxes.insert(boxes.end(), {c.left, c.top, c.right, c.bottom});
        }
        auto script = reinterpret_cast<void (*)(const uint16_t*, const uint16_t*, int)>(stub.Symbol("LineStubScript"));
        script(codes.data(), boxes.data(), int(codes.size()));
    }
    std::vector<unsigned char> LastImage(int& width, int& height) {
        auto last = reinterpret_cast<const unsigned char* (*)(int*, int*)>(stub.Symbol("LineStubLastImage"));
        const unsigned char* pixels = last(&width, &height);
        return std::vector<unsigned char>(pixels, pixels + size_t(width) * size_t(height));
    }
    void InitAnswer(unsigned char answer) {
        reinterpret_cast<void (*)(unsigned char)>(stub.Symbol("LineStubInitAnswer"))(answer);
    }
    std::string Calls() { return calls(); }

    CSharedLibrary stub;  // the test's own hold on the stand-in, for its scripting entry points
    void (*reset)() = nullptr;
    const char* (*calls)() = nullptr;
    CRawImage image;
};

TEST_F(LineReaderAdapter, SubTypesAreReadiedOnceAndRefusalsAreNotKept) {
    CTesseract400 reader(StubPath());
    EXPECT_EQ(reader.LoadInterface(), 1);
    EXPECT_EQ(reader.Init("/data/", 1, 511, 1), 0);
    EXPECT_EQ(reader.Init("/data/", 1, -1, -1), 0);  // ready already: the library is not asked
    // Only the low bit of the library's answer counts.
    InitAnswer(2);
    EXPECT_EQ(reader.Init("/data/", 5, 0, 0), 2);
    EXPECT_EQ(reader.Init("/data/", 5, 0, 0), 2);  // a refused sub type is asked again
    InitAnswer(3);
    EXPECT_EQ(reader.Init("/data/", 6, 0, 0), 0);
    EXPECT_EQ(Calls(), "InitRecog 1 /data/\nInitRecog 5 /data/\nInitRecog 5 /data/\nInitRecog 6 /data/\n");

    // A directory of any length reaches the library whole.
    const std::string deep = "/" + std::string(1500, 'd') + "/";
    reset();
    EXPECT_EQ(reader.Init(deep.c_str(), 7, 0, 0), 0);
    EXPECT_EQ(Calls(), "InitRecog 7 " + deep + "\n");

    std::vector<_OCR_RESULT> results(2);
    OCR_REGION region = RegionOf(image, tagRECT{0, 0, 60, 20});
    EXPECT_EQ(reader.RecogSingleLine(region, 5, results), 1);  // refused: not readied
    EXPECT_EQ(reader.RecogSingleLine(region, 2, results), 1);
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(LineReaderAdapter, TheLibraryMayReplaceItsRecord) {
    reinterpret_cast<void (*)(int)>(stub.Symbol("LineStubReplaceRecord"))(1);
    CTesseract400 reader(StubPath());
    ASSERT_EQ(reader.Init("", 1, 0, 0), 0);
    InitAnswer(0);
    EXPECT_EQ(reader.Init("", 2, 0, 0), 2);  // the replaced record of a refusal is freed
    Script({{'x', 1, 2, 5, 9}});
    std::vector<_OCR_RESULT> results;
    ASSERT_EQ(reader.RecogSingleLine(RegionOf(image, tagRECT{0, 0, 60, 20}), 1, results), 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].wCandidate[0], 'x');
}

TEST_F(LineReaderAdapter, CharactersBecomeRecordsInImageCoordinates) {
    CTesseract400 reader(StubPath());
    ASSERT_EQ(reader.Init("", 1, 0, 0), 0);
    Script({{'A', 10, 2, 20, 15}, {0x0627, 30, 1, 40, 16}});
    std::vector<_OCR_RESULT> results(5);
    ASSERT_EQ(reader.RecogSingleLine(RegionOf(image, tagRECT{5, 3, 55, 18}), 1, results), 0);
    ASSERT_EQ(results.size(), 2u);
    const tagRECT expected[] = {{15, 5, 25, 18}, {35, 4, 45, 19}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(results[i].rcChar.left, expected[i].left);
        EXPECT_EQ(results[i].rcChar.top, expected[i].top);
        EXPECT_EQ(results[i].rcChar.right, expected[i].right);
        EXPECT_EQ(results[i].rcChar.bottom, expected[i].bottom);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(results[i].wCandidate[k], i == 0 ? 'A' : 0x0627);
            EXPECT_EQ(results[i].wDistance[k], 50 * (k + 1));
        }
    }
    EXPECT_EQ(Calls(), "InitRecog 1 \nTextLineRecog 50x15 1\n");
}

TEST_F(LineReaderAdapter, SpacesTakeTheGapAndGoAtTheEnds) {
    CTesseract400 reader(StubPath());
    ASSERT_EQ(reader.Init("", 1, 0, 0), 0);
    struct Case {
        std::vector<Scripted> line;
        std::u16string codes;
        std::vector<tagRECT> boxes;  // of the records kept, in line-image pixels
    };
    const Case cases[] = {
        {{{'a', 10, 4, 20, 12}, {' ', 0, 0, 0, 0}, {'b', 30, 2, 40, 10}},
         u"a b",
         {{10, 4, 20, 12}, {20, 2, 30, 12}, {30, 2, 40, 10}}},
        {{{' ', 1, 1, 2, 2}, {'a', 10, 4, 20, 12}, {' ', 0, 0, 0, 0}}, u"a", {{10, 4, 20, 12}}},
        // Neighbouring spaces see each other's boxes as the library gave them.
        {{{'a', 10, 4, 20, 12}, {' ', 21, 5, 22, 6}, {' ', 0, 0, 0, 0}, {'b', 30, 2, 40, 10}},
         u"a  b",
         {{10, 4, 20, 12}, {20, 0, 0, 12}, {22, 2, 30, 10}, {30, 2, 40, 10}}},
        {{{' ', 0, 0, 0, 0}}, u"", {}},
        {{}, u"", {}},
    };
    for (const Case& c : cases) {
        Script(c.line);
        std::vector<_OCR_RESULT> results;
        ASSERT_EQ(reader.RecogSingleLine(RegionOf(image, tagRECT{0, 0, 60, 20}), 1, results), 0);
        std::u16string codes;
        for (const _OCR_RESULT& r : results) codes += char16_t(r.wCandidate[0]);
        EXPECT_EQ(codes, c.codes);
        ASSERT_EQ(results.size(), c.boxes.size());
        for (size_t i = 0; i < results.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(results[i].rcChar.left, c.boxes[i].left);
            EXPECT_EQ(results[i].rcChar.top, c.boxes[i].top);
            EXPECT_EQ(results[i].rcChar.right, c.boxes[i].right);
            EXPECT_EQ(results[i].rcChar.bottom, c.boxes[i].bottom);
        }
    }
}

TEST_F(LineReaderAdapter, TheLineImageIsTheClampedRectangleInGrey) {
    CTesseract400 reader(StubPath());
    ASSERT_EQ(reader.Init("", 1, 0, 0), 0);
    Script({{'q', 0, 0, 4, 4}});
    std::vector<_OCR_RESULT> results;
    int width = 0, height = 0;

    // 8 bits: the rectangle's pixels, packed.
    ASSERT_EQ(reader.RecogSingleLine(RegionOf(image, tagRECT{7, 4, 19, 9}), 1, results), 0);
    std::vector<unsigned char> grey = LastImage(width, height);
    ASSERT_EQ(width, 12);
    ASSERT_EQ(height, 5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(grey[size_t(y) * 12 + x], image.m_ppRows[4 + y][7 + x]);

    // 1 bit: black 0, white 255.
    const CRawImage binary = testsupport::MakeImage(37, 9, 1, [](int x, int y, int) { return (x * y) % 3 == 0; });
    ASSERT_EQ(reader.RecogSingleLine(RegionOf(binary, tagRECT{3, 1, 37, 9}), 1, results), 0);
    grey = LastImage(width, height);
    ASSERT_EQ(width, 34);
    ASSERT_EQ(height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(grey[size_t(y) * 34 + x], testsupport::Black(binary, 3 + x, 1 + y) ? 0 : 255) << x << "," << y;

    // A rectangle reaching past the image is read as far as the image goes; the boxes follow.
    ASSERT_EQ(reader.RecogSingleLine(RegionOf(image, tagRECT{-10, 12, 80, 40}), 1, results), 0);
    LastImage(width, height);
    EXPECT_EQ(width, 60);
    EXPECT_EQ(height, 8);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rcChar.left, 0);
    EXPECT_EQ(results[0].rcChar.top, 12);
    // A region that leaves out the image's size is read as its rectangle says.
    OCR_REGION unsized = RegionOf(image, tagRECT{-3, 2, 9, 6});
    unsized.nWidth = unsized.nHeight = 0;
    ASSERT_EQ(reader.RecogSingleLine(unsized, 1, results), 0);
    LastImage(width, height);
    EXPECT_EQ(width, 9);
    EXPECT_EQ(height, 4);
    // Wholly outside: an empty line, the library not asked.
    reset();
    EXPECT_EQ(reader.RecogSingleLine(RegionOf(image, tagRECT{70, 0, 90, 20}), 1, results), 0);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(Calls(), "");

    // Other depths and a region without rows are not read; the results stay as they were.
    results.resize(3);
    const CRawImage colour = testsupport::MakeImage(10, 10, 24, [](int, int, int) { return 9; });
    EXPECT_EQ(reader.RecogSingleLine(RegionOf(colour, tagRECT{0, 0, 10, 10}), 1, results), 2);
    OCR_REGION noRows = RegionOf(image, tagRECT{0, 0, 10, 10});
    noRows.ppRows = nullptr;
    EXPECT_EQ(reader.RecogSingleLine(noRows, 1, results), 2);
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(Calls(), "");
}

TEST_F(LineReaderAdapter, MissingLibraryOrEntryPointLoadsNothingAndIsRetried) {
    const std::string folder = testsupport::TempDir() + "/";
    const std::string path = folder + CTesseract400::kLibraryName;
    CTesseract400 reader(path);
    {
        // Why the load failed goes into the log, nothing onto standard output.
        const testsupport::ScopedTimingLog log(folder);
        testing::internal::CaptureStdout();
        EXPECT_EQ(reader.LoadInterface(), 0);
        EXPECT_EQ(reader.Init("", 1, 0, 0), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_NE(log.Content().find(" dlopen - "), std::string::npos) << log.Content();
    }
    std::vector<_OCR_RESULT> results;
    EXPECT_EQ(reader.RecogSingleLine(RegionOf(image, tagRECT{0, 0, 60, 20}), 1, results), 1);

    // Every later initialisation tries again.
    ASSERT_EQ(symlink(StubPath().c_str(), path.c_str()), 0);
    EXPECT_EQ(reader.Init("", 1, 0, 0), 0);

    // A library without ReleaseRecog is not kept open.
    const std::string partial = StubPath("linereader-norelease");
    CTesseract400 incomplete(partial);
    EXPECT_EQ(incomplete.Init("", 1, 0, 0), 1);
    EXPECT_FALSE(testsupport::LibraryLoaded(partial));
}

TEST_F(LineReaderAdapter, FreeReleasesEverySubTypeAndClosesTheLibrary) {
    stub.Close();  // the adapter alone holds the library from here
    for (int cycle = 0; cycle < 20; ++cycle) {
        CTesseract400 reader(StubPath());
        ASSERT_EQ(reader.Init("", 1, 0, 0), 0);
        ASSERT_EQ(reader.Init("", 3, 0, 0), 0);
        std::vector<_OCR_RESULT> results;
        ASSERT_EQ(reader.RecogSingleLine(RegionOf(image, tagRECT{0, 0, 60, 20}), 3, results), 0);
        ASSERT_TRUE(testsupport::LibraryLoaded(StubPath()));
        if (cycle % 2 == 0) {
            EXPECT_EQ(reader.Free(), 0);
            EXPECT_FALSE(testsupport::LibraryLoaded(StubPath()));
            EXPECT_EQ(reader.RecogSingleLine(RegionOf(image, tagRECT{0, 0, 60, 20}), 3, results), 1);
        }
        // Odd cycles leave the release to the destructor.
    }
    EXPECT_FALSE(testsupport::LibraryLoaded(StubPath()));
}

TEST_F(LineReaderAdapter, TheKernelReadsLinesThroughTheAdapter) {
    SetKernalEngine(KERNAL_LINEREADER, std::make_unique<CTesseract400>(StubPath()));
    KernalSetParameter(4, 1, 511, 1);
    std::string dir = "/engines/";
    ASSERT_EQ(KernalInit(4, 1, dir.data()), 0);
    ASSERT_EQ(DLKernalInit(4, 2, 0, 0, 0, 0, 0, dir.data(), nullptr), 0);
    Script({{'O', 1, 1, 9, 12}, {' ', 0, 0, 0, 0}, {'K', 14, 1, 22, 12}});
    OCR_REGION region = RegionOf(image, tagRECT{20, 2, 50, 16});
    ASSERT_EQ(KernalRecogRegion(&region), 0);
    int count = 0;
    KernalGetRegionResult(nullptr, &count);
    ASSERT_EQ(count, 3);
    std::vector<_OCR_RESULT> line(static_cast<size_t>(count));
    KernalGetRegionResult(line.data(), &count);
    EXPECT_EQ(line[1].wCandidate[0], ' ');
    EXPECT_EQ(line[1].rcChar.left, 29);
    EXPECT_EQ(line[1].rcChar.right, 34);
    // Another sub type was never readied: 1 and no results.
    KernalSetParameter(4, 3, 511, 1);
    EXPECT_EQ(KernalRecogRegion(&region), 1);
    KernalGetRegionResult(nullptr, &count);
    EXPECT_EQ(count, 0);
    // Freeing the line reader releases both sub types.
    reset();
    EXPECT_EQ(KernalFree(4, 1), 0);
    EXPECT_EQ(Calls(), "ReleaseRecog 1\nReleaseRecog 2\n");
    KernalSetParameter(4, 1, 511, 1);
    EXPECT_EQ(KernalRecogRegion(&region), 1);
}

TEST(LineReaderText, Utf8Conversions) {
    // The three bytes A, C3 A9: two units with a buffer, and the bytes consumed.
    const char text[] = "A\xC3\xA9";
    unsigned short units[4] = {7, 7, 7, 7};
    EXPECT_EQ(CTesseract400::utf8_to_utf16(text, 3, units), 3);
    EXPECT_EQ(units[0], 0x41);
    EXPECT_EQ(units[1], 0xE9);
    EXPECT_EQ(CTesseract400::utf8_to_utf16(text, 3, nullptr), 2);
    // A broken sequence gives "?" and decoding resumes at the byte that broke it.
    const char broken[] = "\xC3" "A";
    EXPECT_EQ(CTesseract400::utf8_to_utf16(broken, 2, units), 2);
    EXPECT_EQ(units[0], '?');
    EXPECT_EQ(units[1], 'A');

    const char* p = "\xF0\x9F\x98\x80";
    const int code = CTesseract400::decode_utf8(p, p + 4);
    EXPECT_EQ(code, 0x1F600);
    int index = 0;
    CTesseract400::encode_utf16(code, units, index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
    index = 0;
    CTesseract400::encode_utf16(0x41, nullptr, index);
    EXPECT_EQ(index, 1);
    // Bits 5, 4 and 3 of a lead all set: -1.
    p = "\xF8\x80";
    EXPECT_EQ(CTesseract400::decode_utf8(p, p + 2), -1);

    // utf8_to_unicode: the bytes consumed (terminator included); written only when they fit.
    wchar_t wide[5] = {L'x', L'x', L'x', L'x', L'x'};
    EXPECT_EQ(CTesseract400::utf8_to_unicode(text, wide, 3), 4);
    EXPECT_EQ(wide[0], L'x');
    EXPECT_EQ(CTesseract400::utf8_to_unicode(text, wide, 5), 4);
    EXPECT_EQ(wide[0], L'A');
    EXPECT_EQ(wide[1], wchar_t(0xE9));
    EXPECT_EQ(wide[2], L'\0');
    EXPECT_EQ(wide[4], L'\0');
}

}  // namespace

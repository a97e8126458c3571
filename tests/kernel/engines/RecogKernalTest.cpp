// The recognition kernel's C interface, the built-in registry and the recognisers' ranges and
// sample files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GrayLibFixture.h"
#include "kernel/engines/GrayChar.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/RecogKernal.h"
#include "TestSupport.h"

namespace {

using namespace libRURuzuKernal;
using graylibtest::RegionOf;
using graylibtest::TinyModel;

// A stand-in line engine with scripted answers and a call log.
struct StandInEngine : CKernalEngine {
    std::vector<std::string>* log;
    int lineLength = 3;
    explicit StandInEngine(std::vector<std::string>* calls) : log(calls) {}
    int Init(const KernalGlobals& g, int subType, const char* dir, const char* model) override {
        // The entry is built from the globals as they stand during the call, so a test can tell
        // which settings had reached the engine by then. A null model is written as "-", because a
        // std::string must not be built from a null pointer.
        log->push_back("init " + std::to_string(subType) + " " + dir + " " + (model ? model : "-") + " f" +
                       std::to_string(g.m_nFilterType) + " m" + std::to_string(g.m_nFillingMethod) + " id" +
                       std::to_string(g.m_nID) + " gpu" + std::to_string(g.m_nGpuID));
        return 0;
    }
    int Free(int subType) override {
        log->push_back("free " + std::to_string(subType));
        return 0;
    }
    // Ignores the region and appends to the list without clearing it, so a total of three results
    // also shows that the list arrived empty.
    int RecogRegion(const KernalGlobals& g, const OCR_REGION&, std::vector<_OCR_RESULT>& out) override {
        log->push_back("line " + std::to_string(g.m_nKernalSubType) + " id" + std::to_string(g.m_nID));
        for (int i = 0; i < lineLength; ++i) {
            _OCR_RESULT r;
            // Only the first candidate is set, giving 'a', 'b', 'c' for the default length of 3. A
            // test can therefore check the order of copied results by their codes.
            r.wCandidate[0] = uint16_t('a' + i);
            out.push_back(r);
        }
        return 0;
    }
};

// Marks every field with 0x5555, which lets a test tell a record that was zeroed from one that was
// never written. A record that started as zeros would look the same in both cases.
_OCR_RESULT Filled() {
    _OCR_RESULT r;
    r.rcChar = tagRECT{0x5555, 0x5555, 0x5555, 0x5555};
    std::fill(std::begin(r.wCandidate), std::end(r.wCandidate), 0x5555);
    std::fill(std::begin(r.wDistance), std::end(r.wDistance), 0x5555);
    return r;
}

// Compares the whole record byte by byte, so a single rectangle, candidate or distance value left
// over from Filled() makes it false.
bool AllZero(const _OCR_RESULT& r) {
    const _OCR_RESULT zero{};
    return std::memcmp(&r, &zero, sizeof r) == 0;
}

class RecogKernal : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKernal();
        dir = graylibtest::DataDir();
        // A checkerboard of cells 4 wide and 5 high: (0,0) gives 0 + 0 and is 255, (4,0) gives 1 +
        // 0 and is 0. Regions larger than a cell therefore hold both levels.
        image = testsupport::MakeImage(40, 30, 8, [](int x, int y, int) { return (x / 4 + y / 5) % 2 ? 0 : 255; });
    }
    void TearDown() override { ResetKernal(); }
    // Writes a dictionary of just two characters, 'A' and 'B'. The file name decides which sub
    // type finds it: KAVEL_ocrb.lib serves 23 and pntQXPENPDA.lib serves 7.
    void WriteTiny(const std::string& directory, const std::string& file) {
        graylibtest::WriteLib(TinyModel({{'A', 0}, {'B', 20}}), directory, file);
    }

    std::string dir;
    CRawImage image;
};

TEST_F(RecogKernal, NothingSelectedReadsNothing) {
    // Main type 1 and sub type -1 at load: a read answers 1 with a zeroed record.
    OCR_REGION region = RegionOf(image, tagRECT{2, 2, 20, 20});
    _OCR_RESULT result = Filled();
    EXPECT_EQ(KernalRecogChar(&region, &result), 1);
    EXPECT_TRUE(AllZero(result));
    // An empty rectangle answers 1 before any engine and leaves the record as it was.
    for (const tagRECT& empty : {tagRECT{5, 5, 5, 9}, tagRECT{5, 9, 8, 9}, tagRECT{9, 5, 2, 9}}) {
        // The three rectangles have zero width, zero height and a right edge left of the left edge
        // (2 - 9 = -7).
        region.rcRegion = empty;
        // Refilled on each pass, since the successful check below depends on the marker still
        // being there after the call.
        result = Filled();
        EXPECT_EQ(KernalRecogChar(&region, &result), 1);
        EXPECT_EQ(result.wCandidate[0], 0x5555);
    }
    EXPECT_EQ(KernalRecogChar(nullptr, &result), 1);
    EXPECT_EQ(KernalRecogChar(&region, nullptr), 1);
}

TEST_F(RecogKernal, RegistryInitialisation) {
    WriteTiny(dir, "KAVEL_ocrb.lib");
    EXPECT_EQ(KernalInit(1, 23, dir.data()), 0);
    EXPECT_EQ(Kernal().generalRecog.Status(23), 0);
    // Loaded once: a second initialisation does not read the file again.
    std::filesystem::remove(dir + "KAVEL_ocrb.lib");
    EXPECT_EQ(KernalInit(1, 23, dir.data()), 0);
    // Sub type 8 never loads; 20 and values outside 6..25 have no recogniser.
    EXPECT_EQ(KernalInit(1, 8, dir.data()), 1);
    for (int subType : {20, 5, 26, -1}) {
        EXPECT_EQ(KernalInit(1, subType, dir.data()), 1) << subType;
        // Freeing is more lenient than initialising: under main type 1 a sub type without a
        // recogniser still answers 0.
        EXPECT_EQ(KernalFree(1, subType), 0) << subType;
    }
    // Selecting a sub type does not require it to have loaded; the failure shows only at the read,
    // which zeroes the record.
    KernalSetParameter(1, 8, -1, 1);
    OCR_REGION region = RegionOf(image, tagRECT{2, 2, 20, 20});
    _OCR_RESULT result = Filled();
    EXPECT_EQ(KernalRecogChar(&region, &result), 1);
    EXPECT_TRUE(AllZero(result));
}

TEST_F(RecogKernal, TruncatedDictionaryFilesDoNotLoad) {
    const auto bytes = libmaker::WriteGrayLib(TinyModel({{'A', 0}, {'B', 20}}));
    const std::string path = dir + "KAVEL_ocrb.lib";
    // The full length has to come last. A failed load is tried again on the next call, but a
    // successful one sticks, so a cut file written after it would never be read.
    for (size_t length : {size_t(0), size_t(39), size_t(40), bytes.size() / 2, bytes.size() - 1, bytes.size()}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                       std::streamsize(length));
        EXPECT_EQ(KernalInit(1, 23, dir.data()), length == bytes.size() ? 0 : 1) << length;
    }
}

TEST_F(RecogKernal, FailedLoadRetriesTheFirstPath) {
    std::string a = dir + "a/", b = dir + "b/";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    WriteTiny(b, "pntQXPENPDA.lib");
    // This first attempt fixes the path for sub type 7, even though it fails.
    EXPECT_EQ(KernalInit(1, 7, a.data()), 1);
    EXPECT_EQ(Kernal().generalRecog.Status(7), 1);
    EXPECT_EQ(KernalInit(1, 7, b.data()), 1);  // still the file under a
    WriteTiny(a, "pntQXPENPDA.lib");
    // Succeeds although b is passed, because the file has now appeared under a, the path kept from
    // the first call.
    EXPECT_EQ(KernalInit(1, 7, b.data()), 0);
}

TEST_F(RecogKernal, ReadsThroughTheRegistry) {
    WriteTiny(dir, "pntQXPENPDA.lib");
    ASSERT_EQ(KernalInit(1, 7, dir.data()), 0);
    OCR_REGION region = RegionOf(image, tagRECT{4, 4, 24, 24});
    _OCR_RESULT result = Filled();
    // CGrayGeneral reads nothing with filter type 0 or -1.
    for (int filter : {0, -1}) {
        KernalSetParameter(1, 7, filter, 1);
        EXPECT_EQ(KernalRecogChar(&region, &result), 1);
        EXPECT_TRUE(AllZero(result));
    }
    KernalSetParameter(1, 7, 511, 1);
    EXPECT_EQ(KernalRecogChar(&region, &result), 0);
    // The dictionary holds two characters, so the third candidate has nothing to name. An unused
    // slot carries code 0xFFFF and distance 60000, not zeros.
    EXPECT_EQ(result.wCandidate[2], 0xFFFF);
    EXPECT_EQ(result.wDistance[2], 60000);
    // The checkerboard resembles neither character in particular, so either one is accepted as the
    // nearest.
    EXPECT_TRUE(result.wCandidate[0] == 'A' || result.wCandidate[0] == 'B');
    EXPECT_EQ(result.rcChar.right, 0);  // the engine leaves the rectangle to the caller
    // A rectangle reaching past the image is cut to it; one wholly outside reads nothing.
    region.rcRegion = tagRECT{30, 20, 400, 300};
    // On the 40 x 30 image {30, 20, 400, 300} becomes {30, 20, 40, 30}, which still leaves 10 x 10
    // pixels to read.
    EXPECT_EQ(KernalRecogChar(&region, &result), 0);
    region.rcRegion = tagRECT{-50, -50, -10, -10};
    EXPECT_EQ(KernalRecogChar(&region, &result), 1);
    // The grey recognisers read 8-bit rows only.
    region = RegionOf(image, tagRECT{4, 4, 24, 24});
    // Only the declared depth changes; the image behind the region is still the 8-bit one, so the
    // refusal comes from this field.
    region.nBitCount = 1;
    EXPECT_EQ(KernalRecogChar(&region, &result), 1);
    // Freed: reads answer 1 until the next initialisation.
    EXPECT_EQ(KernalFreeALL(), 0);
    // The depth is restored first, so that the next answer of 1 can come only from the freed
    // recogniser.
    region.nBitCount = 8;
    EXPECT_EQ(KernalRecogChar(&region, &result), 1);
    EXPECT_EQ(KernalInit(1, 7, dir.data()), 0);
    EXPECT_EQ(KernalRecogChar(&region, &result), 0);
}

TEST_F(RecogKernal, RegionResultsAndTheCountProtocol) {
    std::vector<std::string> calls;
    // The registry takes ownership of the engine. Main type 4 is the line reader's slot.
    SetKernalEngine(4, std::make_unique<StandInEngine>(&calls));
    OCR_REGION region = RegionOf(image, tagRECT{0, 0, 40, 30});
    // KernalRecogRegion takes no type of its own and goes to the engine selected here.
    KernalSetParameter(4, 2, -1, 1);
    ASSERT_EQ(KernalRecogRegion(&region), 0);
    int count = 0;
    // A null buffer asks for the count alone, so a caller can size its array before the second
    // call.
    EXPECT_EQ(KernalGetRegionResult(nullptr, &count), 0);
    EXPECT_EQ(count, 3);
    _OCR_RESULT buffer[5] = {Filled(), Filled(), Filled(), Filled(), Filled()};
    count = 2;  // too small: only the count is written
    EXPECT_EQ(KernalGetRegionResult(buffer, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(buffer[0].wCandidate[0], 0x5555);
    count = 5;  // large enough: copied, and the count keeps its value
    EXPECT_EQ(KernalGetRegionResult(buffer, &count), 0);
    // The count stays at the capacity of 5 although three records were copied, so the number of
    // valid entries must be taken from the first, null-buffer call. The fourth entry keeps its
    // marker.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(buffer[2].wCandidate[0], 'c');
    EXPECT_EQ(buffer[3].wCandidate[0], 0x5555);
    // Main type 1 reads no lines and leaves the list empty.
    KernalSetParameter(1, 7, 511, 1);
    // The failed read also drops the three results of the previous one, which is why the count
    // goes from 9 to 0 below.
    EXPECT_EQ(KernalRecogRegion(&region), 1);
    count = 9;
    EXPECT_EQ(KernalGetRegionResult(nullptr, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(RecogKernal, SettersAndEngineDispatch) {
    std::vector<std::string> calls;
    SetKernalEngine(4, std::make_unique<StandInEngine>(&calls));
    SetKernalEngine(5, std::make_unique<StandInEngine>(&calls));
    SetKernalEngine(9, std::make_unique<StandInEngine>(&calls));
    DLKernalSetParameter(5, 1, 7, 2, 3, 4, 5, 6, 1);
    KernalSetParameter(4, 2, 33, 44);  // leaves the identifiers and the GPU as they were
    // A reference to the live globals, so the checks after the second DLKernalSetParameter see its
    // changes.
    const KernalGlobals& g = Kernal().globals;
    EXPECT_EQ(g.m_nID, 7);
    EXPECT_EQ(g.m_nGpuID, 1);
    EXPECT_EQ(g.m_nFillingMethod, 44);
    DLKernalSetParameter(9, 3, 1, 0, 0, 0, 0, 8, 0);  // leaves the filling method
    EXPECT_EQ(g.m_nFillingMethod, 44);
    EXPECT_EQ(g.m_nFilterType, 8);

    EXPECT_EQ(KernalInit(4, 2, dir.data()), 0);
    // The identifier 11 reaches the engine for this initialisation only: the later line read still
    // reports id1, the value set by DLKernalSetParameter.
    EXPECT_EQ(DLKernalInit(5, 0, 11, 12, 13, 14, 15, dir.data(), "model"), 0);
    EXPECT_EQ(DLKernalInit(9, 3, 0, 0, 0, 0, 0, dir.data(), nullptr), 0);
    OCR_REGION region = RegionOf(image, tagRECT{0, 0, 40, 30});
    // Goes to main type 9 with sub type 3, the last selection made by a setter; the
    // initialisations in between did not change it.
    EXPECT_EQ(KernalRecogRegion(&region), 0);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "init 2 " + dir + " - f8 m44 id1 gpu0");
    EXPECT_EQ(calls[1], "init 0 " + dir + " model f8 m44 id11 gpu0");
    EXPECT_EQ(calls[3], "line 3 id1");
    // Freeing everything frees the line reader and deep learning, not the Arabic engine.
    calls.clear();
    EXPECT_EQ(KernalFreeALL(), 0);
    // The two entries come from the engines under 4 and 5. The one under 9 stays in place, and so
    // the read at the end of this test still answers 0.
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(KernalFree(9, 3), 1);
    EXPECT_EQ(KernalFree(10, 0), 1);
    EXPECT_EQ(KernalRecogRegion(&region), 0);
}

TEST_F(RecogKernal, UnconnectedEnginesAndUnknownMainTypes) {
    char* d = dir.data();
    // A 0 here does not prove that a model is ready, so callers learn of a failure only when they
    // read.
    EXPECT_EQ(KernalInit(10, 0, d), 0);  // the SVM engine answers 0 whatever happened
    EXPECT_EQ(KernalInit(4, 0, d), 1);
    EXPECT_EQ(DLKernalInit(5, 0, 0, 0, 0, 0, 0, d, "m"), 1);
    OCR_REGION region = RegionOf(image, tagRECT{0, 0, 10, 10});
    _OCR_RESULT result;
    KernalSetParameter(10, 0, 0, 0);
    EXPECT_EQ(KernalRecogChar(&region, &result), -4);  // the SVM recogniser knows sub types 1 and 2
    DLKernalSetParameter(5, 0, 0, 0, 0, 0, 0, 0, 0);
    // A known main type with no engine connected answers 2, while the unknown main types below
    // answer 1.
    EXPECT_EQ(KernalRecogRegion(&region), 2);
    for (int mainType : {0, 2, 3, 6, 11}) {
        KernalSetParameter(mainType, 7, 511, 1);
        EXPECT_EQ(KernalInit(mainType, 7, d), 1);
        EXPECT_EQ(DLKernalInit(mainType, 7, 0, 0, 0, 0, 0, d, "m"), 1);
        EXPECT_EQ(KernalFree(mainType, 7), 1);
        EXPECT_EQ(KernalRecogChar(&region, &result), 1);
        EXPECT_EQ(KernalRecogRegion(&region), 1);
    }
    EXPECT_EQ(KernalSetFilterPlus(L"0123"), 0);
}

TEST_F(RecogKernal, SampleFiles) {
    std::string path = dir + "samples.pnt";
    // 20 x 30 gives 600 pixels, one byte each.
    std::vector<unsigned char> pixels(20 * 30, 7);
    // Sub type 7 keeps samples once loaded; 11 never does; the answer is 1 either way.
    WriteTiny(dir, "pntQXPENPDA.lib");
    WriteTiny(dir, "KAVEL_Num_Char.lib");
    // The return value is 1 whether or not a sample was kept, so the test has to look at the file
    // itself.
    EXPECT_EQ(SavePntFile(7, path.data(), pixels.data(), 'A', 30, 20), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(KernalInit(1, 7, dir.data()), 0);
    ASSERT_EQ(KernalInit(1, 11, dir.data()), 0);
    EXPECT_EQ(SavePntFile(11, path.data(), pixels.data(), 'A', 30, 20), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(SavePntFile(7, path.data(), pixels.data(), 'A', 30, 20), 1);
    // 606 is a 6-byte header plus the 600 pixel bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 606u);
    std::ifstream in(path, std::ios::binary);
    unsigned char head[6];
    in.read(reinterpret_cast<char*>(head), 6);
    // The size and the character code are 16-bit values with the low byte first: 606 is 0x025E,
    // stored as 5E 02. The two dimensions follow as single bytes, in the order they were passed.
    EXPECT_EQ(head[0] | head[1] << 8, 606);
    EXPECT_EQ(head[2] | head[3] << 8, 'A');
    EXPECT_EQ(head[4], 30);
    EXPECT_EQ(head[5], 20);
    KernalSetParameter(4, 7, 0, 0);
    EXPECT_EQ(SavePntFile(7, path.data(), pixels.data(), 'A', 30, 20), 1);
    // With main type 4 selected the file still holds exactly one record.
    EXPECT_EQ(std::filesystem::file_size(path), 606u);
}

TEST(GrayChar, SavePntRecords) {
    const std::string dir = testsupport::TempDir() + "/";
    const std::string lineBreak = dir + "break.pnt", binary = dir + "binary.pnt";
    std::vector<unsigned char> pixels(64, 1);
    // 0x0A0D is the carriage return and line feed pair. In text mode it creates the file but
    // writes no record.
    EXPECT_EQ(CGrayChar::SavePnt(lineBreak.c_str(), 0x0A0D, 4, 4, pixels.data(), true), 0);
    EXPECT_TRUE(std::filesystem::exists(lineBreak));
    EXPECT_EQ(std::filesystem::file_size(lineBreak), 0u);
    EXPECT_EQ(CGrayChar::SavePnt(binary.c_str(), 'x', 5, 10, pixels.data(), false), 0);
    // With the last argument false the pixels are packed eight to a byte: 10 pixels need 2 bytes,
    // 5 rows make 10, and the header brings the file to 16 bytes.
    EXPECT_EQ(std::filesystem::file_size(binary), 5u * 2 + 6);
    // A missing directory is not created; the call answers 1.
    EXPECT_EQ(CGrayChar::SavePnt((dir + "missing/x.pnt").c_str(), 'x', 5, 10, pixels.data(), true), 1);
}

TEST(GrayChar, RecogRanges) {
    struct Case { std::unique_ptr<CGrayChar> r; int filter; int range; };
    // The range depends on the class as much as on the filter: 4 gives 0 in CGrayDP, 4 in CGrayLP
    // and 0xFFFF in CGrayVL. It needs no loaded dictionary, hence the empty paths.
    Case cases[] = {
        {std::make_unique<CGrayPassport>(""), 0, 0xFFFF},
        {std::make_unique<CGrayGeneral>(""), 0, 0},
        {std::make_unique<CGrayGeneral>(""), -1, 0},
        {std::make_unique<CGrayGeneral>(""), 511, 511},
        {std::make_unique<CGrayDP>(""), 4, 0},
        {std::make_unique<CGrayDP>(""), 5, 5},
        {std::make_unique<CGrayLP>(""), 4, 4},
        {std::make_unique<CGrayLP>(""), 8, 0},
        {std::make_unique<CGrayNumChar>(""), 2, 2},
        {std::make_unique<CGrayXingkai>(""), 8, 0},
        {std::make_unique<CGrayBCCompany>(""), 1, 1},
        {std::make_unique<CGrayVL>(""), 4, 0xFFFF},
        {std::make_unique<CGrayVL>(""), 0x100, 0x100},
        {std::make_unique<CGrayOCRB>(""), -5, 0xFFFF},
        {std::make_unique<CGrayKRN>(""), 0, 0xFFFF},
    };
    // Taken by reference because a Case owns its recogniser through a unique_ptr and cannot be
    // copied.
    for (Case& c : cases) EXPECT_EQ(c.r->GetRecogRange(c.filter), c.range) << c.filter;
    // Not loaded: nothing is read and the arrays stay as they were.
    unsigned short codes[10] = {1}, distances[10] = {1};
    std::vector<unsigned char> row(8, 0);
    unsigned char* rows[1] = {row.data()};
    // Unlike KernalRecogChar, which zeroes the record when nothing is loaded, the recogniser
    // itself leaves the output alone.
    EXPECT_EQ(cases[0].r->RecogChar(rows, tagRECT{0, 0, 4, 1}, codes, distances, 0), 1);
    EXPECT_EQ(codes[0], 1);
    EXPECT_EQ(cases[0].r->Init(), 1);  // an empty path names no file
}

}  // namespace

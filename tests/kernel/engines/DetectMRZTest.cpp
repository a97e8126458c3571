// The two-line zone finder on rendered pages: zones read through the recognition kernel with an
// OCR-B dictionary built by the dictionary writer, the screening of lines by height and box
// count, the skew band, the border cut and the buffer contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "BoxImages.h"
#include "GrayLibFixture.h"
#include "MrzPages.h"
#include "TestSupport.h"
#include "ZoneDictionary.h"
#include "kernel/engines/DetectMRZ.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/RecogKernal.h"
#include "kernel/flow/RecogUnitProcess.h"
#include "tools/render/GlyphRender.h"

namespace {

using namespace libRURuzuKernal;
using testsupport::MakeMrzPage;
using testsupport::MrzPage;
using testsupport::MrzPageOptions;
using testsupport::ZoneText;

int Detect(const CRawImage& image, std::wstring& text, int capacity = 256) {
    std::vector<wchar_t> buffer(static_cast<size_t>(capacity) + 1, L'#');
    int length = capacity;
    const int answer = CDetectMRZ().Process(image.m_ppRows, image.m_nWidth, image.m_nHeight, image.m_nBitCount,
                                            buffer.data(), length);
    text = answer == 1 ? std::wstring(buffer.data(), static_cast<size_t>(length)) : std::wstring();
    return answer;
}

class DetectMRZTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKernal();
        if (render::OcrBFontPath().empty() || render::DejaVuSansPath().empty()) GTEST_SKIP() << "fonts not installed";
    }
    void TearDown() override {
        CRecogUnitProcess::ResetEngineDirectory();
        ResetKernal();
    }
    // The zone dictionary in the test's data directory, which becomes the engine directory.
    static void WriteZoneDictionary() { testsupport::WriteZoneDictionary(graylibtest::DataDir()); }
    // Whether the zone dictionary was loaded (the first character read loads it).
    static bool ZoneDictionaryLoaded() { return Kernal().generalRecog.Status(CDetectMRZ::kKernalSubType) == 0; }
    static MrzPageOptions Clean() {
        MrzPageOptions options;
        options.maxAngleDegrees = 0;
        options.noise = 0;
        options.jpegQuality = 0;
        return options;
    }
};

TEST_F(DetectMRZTest, ReadsPassportAndCardZonesOfRenderedPages) {
    WriteZoneDictionary();
    std::mt19937 random(35);
    struct Case {
        int kind;
        int colour;
        double angle;
    };
    const Case cases[] = {{3, 0, 0.0}, {3, 1, 2.0}, {2, 0, -2.5}, {3, 0, 0.5}};
    for (const Case& c : cases) {
        MrzPageOptions options;
        options.maxAngleDegrees = 0;
        options.angleDegrees = c.angle;
        options.colour = c.colour;
        const MrzPage page = MakeMrzPage(random, c.kind, options);
        ASSERT_FALSE(page.image.IsEmpty());
        std::wstring text;
        EXPECT_EQ(Detect(page.image, text), 1) << c.kind << " " << c.angle;
        EXPECT_EQ(text, ZoneText(page.lines)) << c.kind << " " << c.angle;
    }
}

TEST_F(DetectMRZTest, ZoneWithoutDictionaryIsNotReported) {
    CRecogUnitProcess::lpDir = graylibtest::DataDir() + "none/";
    std::mt19937 random(2);
    const MrzPage page = MakeMrzPage(random, 3, Clean());
    std::wstring text;
    EXPECT_EQ(Detect(page.image, text), 0);
}

TEST_F(DetectMRZTest, ThreeZoneLinesAreNotATwoLineZone) {
    WriteZoneDictionary();
    std::mt19937 random(3);
    MrzPageOptions options = Clean();
    options.height = 1500;
    const MrzPage card = MakeMrzPage(random, 1, options);
    std::wstring text;
    EXPECT_EQ(Detect(card.image, text), 0);
    EXPECT_FALSE(ZoneDictionaryLoaded());  // no character was read
    const MrzPage passport = MakeMrzPage(random, 3, options);
    EXPECT_EQ(Detect(passport.image, text), 1);
    EXPECT_TRUE(ZoneDictionaryLoaded());
}

// Inside the band (0.017 to 0.3 radians) the page is straightened before its lines are cut, outside
// it the page is left as it is.  A zone left slightly turned is still read where its climbing lines
// fit a zone line's height; on a low page (700 rows) a line climbing 0.013 radians along the zone's
// width no longer does (its band grows from 34 to about 43 rows, past 5.6 % of the height), and
// only a straightened zone is found there.
TEST_F(DetectMRZTest, SkewIsCorrectedOnlyInsideItsBand) {
    WriteZoneDictionary();
    std::mt19937 random(4);
    const std::vector<std::string> lines = testsupport::RandomZoneLines(random, 3);
    struct Case {
        double radians;
        int height;
        int answer;
    };
    for (const Case& c : {Case{0.0, 700, 1}, Case{0.008, 700, 1}, Case{0.013, 700, 0}, Case{0.022, 700, 1},
                          Case{0.01, 1200, 1}, Case{0.1, 1200, 1}, Case{0.35, 1200, 0}}) {
        MrzPageOptions options = Clean();
        options.height = c.height;
        options.angleDegrees = c.radians * 180.0 / 3.14159265358979323846;
        const MrzPage page = MakeMrzPage(random, 3, lines, options);
        float angle = 0;
        CDetectMRZ().CalculateSkewDetectMRZ(page.image, angle);
        if (c.radians < 0.3) {
            EXPECT_NEAR(std::fabs(angle), c.radians, 0.004) << c.radians;
        }
        std::wstring text;
        // A page turned as far as 0.35 radians is left turned and shows no zone lines.
        EXPECT_EQ(Detect(page.image, text), c.answer) << c.radians << " " << c.height;
        if (c.answer == 1) {
            EXPECT_EQ(text, ZoneText(lines)) << c.radians << " " << c.height;
        }
    }
}

TEST_F(DetectMRZTest, LinesAreScreenedByTheirCharacterBoxCount) {
    // 1000 x 1000, boxes of 12 x 30 (3.6 ten-thousandths of the image) 5 pixels apart.
    for (int count : {24, 25, 55, 56}) {
        std::vector<tagRECT> boxes;
        for (int i = 0; i < count; ++i) boxes.push_back(testsupport::Rect(20 + 17 * i, 300, 32 + 17 * i, 330));
        const CRawImage image = testsupport::BinaryWithBoxes(1000, 1000, boxes);
        std::vector<tagRECT> lines{testsupport::Rect(0, 300, 999, 330)};
        std::vector<std::vector<tagRECT>> perLine;
        CDetectMRZ().ScreenWordLineDetectMRZ(image, lines, perLine);
        const bool kept = count >= 25 && count <= 55;
        ASSERT_EQ(lines.size(), kept ? 1u : 0u) << count;
        ASSERT_EQ(perLine.size(), lines.size());
        if (kept) {
            EXPECT_EQ(perLine[0].size(), static_cast<size_t>(count));
        }
    }
    // Too low a band (below 2 % of the height) or boxes far apart drop the line.
    std::vector<tagRECT> boxes;
    for (int i = 0; i < 30; ++i) boxes.push_back(testsupport::Rect(20 + 28 * i, 300, 28 + 28 * i, 345));
    std::vector<tagRECT> lines{testsupport::Rect(0, 300, 999, 345)}, low{testsupport::Rect(0, 305, 999, 322)};
    std::vector<std::vector<tagRECT>> perLine;
    const CRawImage image = testsupport::BinaryWithBoxes(1000, 1000, boxes);
    CDetectMRZ().ScreenWordLineDetectMRZ(image, lines, perLine);
    EXPECT_TRUE(lines.empty());
    CDetectMRZ().ScreenWordLineDetectMRZ(image, low, perLine);
    EXPECT_TRUE(low.empty());
}

TEST_F(DetectMRZTest, DarkBordersAreCutOff) {
    // Black frame: 30 rows on top, 20 columns on the left, 10 on the right and bottom.
    std::vector<tagRECT> ink{testsupport::Rect(0, 0, 400, 30), testsupport::Rect(0, 0, 20, 300),
                             testsupport::Rect(390, 0, 400, 300), testsupport::Rect(0, 290, 400, 300),
                             testsupport::Rect(100, 100, 120, 140)};
    tagRECT rect{};
    CDetectMRZ().CalculateBlackBorderDetectMRZ(testsupport::BinaryWithBoxes(400, 300, ink), rect);
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right, 389);
    EXPECT_EQ(rect.bottom, 289);
    CDetectMRZ().CalculateBlackBorderDetectMRZ(testsupport::BinaryWithBoxes(40, 30, {testsupport::Rect(0, 0, 40, 30)}),
                                               rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 0);
}

TEST_F(DetectMRZTest, DarkBandsAboveAndBelowAGreyPageAreCutOff) {
    // A grey page between a dark band of 30 rows on top and 20 below, a box of ink inside.  The
    // binarisation leaves the first and the last row white; the bands are cut all the same.
    const CRawImage page = testsupport::MakeImage(400, 300, 8, [](int x, int y, int) {
        if (y < 30 || y >= 280) return 40;
        return x >= 100 && x < 120 && y >= 100 && y < 140 ? 20 : 230;
    });
    CRawImage binary(page);
    CDetectMRZ::Binarise(binary);
    ASSERT_EQ(binary.m_nBitCount, 1);
    ASSERT_FALSE(testsupport::Black(binary, 200, 0));
    ASSERT_TRUE(testsupport::Black(binary, 200, 1));
    tagRECT rect{};
    CDetectMRZ().CalculateBlackBorderDetectMRZ(page, rect);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.bottom, 279);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 399);
}

TEST_F(DetectMRZTest, BufferMustHoldTheTextAndItsTerminator) {
    WriteZoneDictionary();
    std::mt19937 random(6);
    const MrzPage page = MakeMrzPage(random, 3, Clean());
    const int text = 44 + 2 + 44;
    struct Case {
        int capacity, answer, length;
    };
    for (const Case& c : {Case{text - 1, -1, text}, Case{text, -1, text}, Case{text + 1, 1, text}}) {
        std::vector<wchar_t> buffer(static_cast<size_t>(text) + 4, L'#');
        int length = c.capacity;
        EXPECT_EQ(CDetectMRZ().Process(page.image.m_ppRows, page.image.m_nWidth, page.image.m_nHeight, 8,
                                       buffer.data(), length),
                  c.answer)
            << c.capacity;
        EXPECT_EQ(length, c.length);
        if (c.answer != 1) {
            EXPECT_EQ(buffer[0], L'#');
            continue;
        }
        EXPECT_EQ(buffer[static_cast<size_t>(text)], L'\0');
        EXPECT_EQ(buffer[static_cast<size_t>(text) + 1], L'#');
        EXPECT_EQ(std::wstring(buffer.data(), static_cast<size_t>(text)), ZoneText(page.lines));
    }
    int length = 10;
    EXPECT_EQ(CDetectMRZ().Process(nullptr, 10, 10, 8, nullptr, length), 0);
    EXPECT_EQ(CDetectMRZ().Process(page.image.m_ppRows, page.image.m_nWidth, page.image.m_nHeight, 16,
                                   std::vector<wchar_t>(10).data(), length),
              0);
}

TEST_F(DetectMRZTest, TinyAndBlankImagesOfEveryDepthShowNoZone) {
    WriteZoneDictionary();
    for (int bits : {1, 8, 24})
        for (int size : {1, 2, 7, 64}) {
            CRawImage image;
            ASSERT_TRUE(image.Init(size, size + 1, bits, 300));
            std::wstring text;
            EXPECT_EQ(Detect(image, text), 0) << bits << " " << size;
        }
}

// Every character read as O, or as 0: letters in line 1, the nationality and the sex, digits in the
// check digits and dates; the document number and the optional data keep what was read.
TEST_F(DetectMRZTest, ZeroForOPlacesOAndZeroByTheirField) {
    for (size_t size : {44u, 36u}) {
        std::wstring text = std::wstring(size, L'O') + L"\r\n" + std::wstring(size, L'O');
        CDetectMRZ::ZeroForO(text);
        const std::wstring second = text.substr(size + 2);
        EXPECT_EQ(text.substr(0, size), std::wstring(size, L'O')) << size;
        EXPECT_EQ(second.substr(0, 9), std::wstring(9, L'O')) << size;  // document number
        EXPECT_EQ(second[9], L'0') << size;
        EXPECT_EQ(second.substr(10, 3), L"OOO") << size;
        EXPECT_EQ(second.substr(13, 7), L"0000000") << size;
        EXPECT_EQ(second[20], L'O') << size;
        EXPECT_EQ(second.substr(21, 7), L"0000000") << size;
        EXPECT_EQ(second[size - 1], L'0') << size;
        EXPECT_EQ(second.substr(28, size == 44 ? 14 : 7), std::wstring(size == 44 ? 14 : 7, L'O')) << size;
        if (size == 44) {
            EXPECT_EQ(second[42], L'0');
        }

        text = std::wstring(size, L'0') + L"\r\n" + std::wstring(size, L'0');
        CDetectMRZ::ZeroForO(text);
        EXPECT_EQ(text.substr(0, size), std::wstring(size, L'O')) << size;
        EXPECT_EQ(text.substr(size + 2), std::wstring(9, L'0') + L"0OOO0000000O" + std::wstring(size - 21, L'0'))
            << size;
    }
    // Lines of other or different lengths stay as they are.
    for (const std::wstring& unchanged :
         {std::wstring(30, L'O') + L"\r\n" + std::wstring(30, L'O'), std::wstring(44, L'0') + L"\r\n" + std::wstring(36, L'O')}) {
        std::wstring text = unchanged;
        CDetectMRZ::ZeroForO(text);
        EXPECT_EQ(text, unchanged);
    }
}

TEST_F(DetectMRZTest, CandidateChoiceAndPlaceOfOAndZero) {
    _OCR_RESULT r{};
    const uint16_t codes[] = {0x4E00, L'a', L'7', L'B'};
    std::copy(std::begin(codes), std::end(codes), r.wCandidate);
    EXPECT_EQ(CDetectMRZ::ZoneCandidate(r), L'7');
    r.wCandidate[2] = r.wCandidate[3] = 0;
    EXPECT_EQ(CDetectMRZ::ZoneCandidate(r), wchar_t(0x4E00));
    std::wstring text = L"ABC0";  // no zone of two lines: unchanged
    CDetectMRZ::ZeroForO(text);
    EXPECT_EQ(text, L"ABC0");
}

}  // namespace

// The two-line zone finder on rendered pages: zones read through the recognition kernel with an
// OCR-B dictionary built by the dictionary writer, the screening of lines by height and box
// count, the skew band, the border cut and the buffer contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "BoxImages.h"
#include "GrayLibFixture.h"
#include "MrzPages.h"
#include "TestSupport.h"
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

// Reads every box as the same code and logs the rectangles it was handed.
class FixedReader : public MrzCharReader {
public:
    explicit FixedReader(wchar_t code) : m_code(code) {}
    int Prepare() override { return 0; }
    int RecogChar(const CRawImage&, const tagRECT& rect, _OCR_RESULT& result) override {
        result = _OCR_RESULT{};
        result.rcChar = rect;
        result.wCandidate[0] = static_cast<uint16_t>(m_code);
        rects.push_back(rect);
        return 0;
    }
    wchar_t m_code;
    std::vector<tagRECT> rects;
};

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
        SetMrzCharReader(nullptr);
        if (render::OcrBFontPath().empty() || render::DejaVuSansPath().empty()) GTEST_SKIP() << "fonts not installed";
    }
    void TearDown() override {
        SetMrzCharReader(nullptr);
        CRecogUnitProcess::ResetEngineDirectory();
        ResetKernal();
    }
    // The zone dictionary in the test's data directory, which becomes the engine directory.
    void WriteZoneDictionary() {
        const std::string dir = graylibtest::DataDir();
        graylibtest::WriteLib(graylibtest::ZoneModel(), dir, "KAVEL_pspt.lib");
        CRecogUnitProcess::lpDir = dir;
    }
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
    auto reader = std::make_shared<FixedReader>(L'A');
    SetMrzCharReader(reader);
    std::mt19937 random(3);
    MrzPageOptions options = Clean();
    options.height = 1500;
    const MrzPage card = MakeMrzPage(random, 1, options);
    std::wstring text;
    EXPECT_EQ(Detect(card.image, text), 0);
    EXPECT_TRUE(reader->rects.empty());
}

// The spread of the tops of the first line's character rectangles handed to the reader.
int64_t TopSpread(const std::vector<tagRECT>& rects) {
    int64_t low = rects.front().top, high = low;
    for (size_t i = 0; i < 44 && i < rects.size(); ++i) {
        low = std::min(low, rects[i].top);
        high = std::max(high, rects[i].top);
    }
    return high - low;
}

TEST_F(DetectMRZTest, SkewIsCorrectedOnlyInsideItsBand) {
    std::mt19937 random(4);
    const std::vector<std::string> lines = testsupport::RandomZoneLines(random, 3);
    struct Case {
        double radians;
        bool corrected;
    };
    for (const Case& c : {Case{0.01, false}, Case{0.02, true}, Case{0.35, false}}) {
        MrzPageOptions options = Clean();
        options.angleDegrees = c.radians * 180.0 / 3.14159265358979323846;
        const MrzPage page = MakeMrzPage(random, 3, lines, options);
        float angle = 0;
        CDetectMRZ().CalculateSkewDetectMRZ(page.image, angle);
        if (c.radians < 0.3) {
            EXPECT_NEAR(std::fabs(angle), c.radians, 0.004) << c.radians;
        }
        auto reader = std::make_shared<FixedReader>(L'A');
        SetMrzCharReader(reader);
        std::wstring text;
        const int answer = Detect(page.image, text);
        if (c.radians > 0.3) {
            EXPECT_EQ(answer, 0);  // a page turned this far is left turned and shows no zone lines
            continue;
        }
        ASSERT_EQ(answer, 1) << c.radians;
        // Left turned, the tops climb along the line (about 14 pixels over it); straightened, they
        // stay level.
        if (c.corrected) {
            EXPECT_LE(TopSpread(reader->rects), 4) << c.radians;
        } else {
            EXPECT_GE(TopSpread(reader->rects), 10) << c.radians;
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
    SetMrzCharReader(std::make_shared<FixedReader>(L'O'));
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
        // Every box read as the letter O: letters stay in line 1, digits where line 2 needs them.
        const std::wstring read(buffer.data(), static_cast<size_t>(text));
        EXPECT_EQ(read.substr(0, 44), std::wstring(44, L'O'));
        EXPECT_EQ(read.substr(46 + 13, 7), L"0000000");
        EXPECT_EQ(read.substr(46 + 10, 3), L"OOO");
        EXPECT_EQ(read.substr(46, 9), std::wstring(9, L'O'));
    }
    int length = 10;
    EXPECT_EQ(CDetectMRZ().Process(nullptr, 10, 10, 8, nullptr, length), 0);
    EXPECT_EQ(CDetectMRZ().Process(page.image.m_ppRows, page.image.m_nWidth, page.image.m_nHeight, 16,
                                   std::vector<wchar_t>(10).data(), length),
              0);
}

TEST_F(DetectMRZTest, TinyAndBlankImagesOfEveryDepthShowNoZone) {
    SetMrzCharReader(std::make_shared<FixedReader>(L'A'));
    for (int bits : {1, 8, 24})
        for (int size : {1, 2, 7, 64}) {
            CRawImage image;
            ASSERT_TRUE(image.Init(size, size + 1, bits, 300));
            std::wstring text;
            EXPECT_EQ(Detect(image, text), 0) << bits << " " << size;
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

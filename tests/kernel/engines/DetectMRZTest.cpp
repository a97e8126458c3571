// The two-line zone finder on rendered pages: zones read through the recognition kernel with an
// OCR-B dictionary built by the dictionary writer, the screening of lines by height and box
// count, the skew band, the border cut and the buffer contract.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "GrayLibFixture.h"
#include "MrzPages.h"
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

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OcrLines.h"
#include "kernel/dictionaries/AraAddress.h"
#include "kernel/dictionaries/CharacterRecords.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/RecogKernal.h"
#include "kernel/postprocess/PostProcess.h"

using namespace libRURuzuKernal;

namespace {

std::string RectText(const tagRECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Stand-ins of the line reader (main type 4) and the SVM digit recogniser (10): scripted
// answers, in order, and a log of every call with the rectangle it was given.
struct Script {
    std::vector<std::string> log;
    int lineInit = 0;
    std::vector<std::vector<_OCR_RESULT>> lines;  // one per line read
    std::wstring digits;                          // one per character read; '?' reads nothing
};

struct LineReader : CKernalEngine {
    Script* s;
    explicit LineReader(Script* script) : s(script) {}
    int Init(const KernalGlobals&, int subType, const char* dir, const char*) override {
        s->log.push_back("init line " + std::to_string(subType) + " " + dir);
        return s->lineInit;
    }
    int RecogRegion(const KernalGlobals& g, const OCR_REGION& region, std::vector<_OCR_RESULT>& out) override {
        s->log.push_back("line " + std::to_string(g.m_nKernalSubType) + " " + RectText(region.rcRegion));
        if (s->lines.empty()) return 0;
        out = s->lines.front();
        s->lines.erase(s->lines.begin());
        return 0;
    }
};

struct DigitReader : CKernalEngine {
    Script* s;
    explicit DigitReader(Script* script) : s(script) {}
    int Init(const KernalGlobals&, int subType, const char*, const char*) override {
        s->log.push_back("init svm " + std::to_string(subType));
        return 0;
    }
    int RecogChar(const KernalGlobals& g, const OCR_REGION& region, _OCR_RESULT& out) override {
        s->log.push_back("char " + std::to_string(g.m_nKernalSubType) + " " + RectText(region.rcRegion));
        if (s->digits.empty()) return 1;
        const wchar_t c = s->digits.front();
        s->digits.erase(0, 1);
        if (c == L'?') return 1;
        out = testsupport::OcrChar(std::wstring(1, c) + L"7");
        out.rcChar = tagRECT{-1, -1, -1, -1};
        return 0;
    }
};

_OCR_RESULT At(wchar_t c, int64_t left, int64_t right) {
    _OCR_RESULT r = testsupport::OcrChar(std::wstring(1, c));
    r.rcChar = tagRECT{left, 505, right, 530};
    return r;
}

_OCR_RESULT Read(wchar_t c, int64_t left, int64_t right) {
    _OCR_RESULT r = testsupport::OcrChar(std::wstring(1, c));
    r.rcChar = tagRECT{left, 5, right, 30};
    return r;
}

class AraAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKernal();
        SetKernalEngine(4, std::make_unique<LineReader>(&m_script));
        SetKernalEngine(10, std::make_unique<DigitReader>(&m_script));
        // The field's line: its whole-line item holds a 200 x 40 line image placed at (1000, 500).
        m_tpl.vecRegion.emplace_back();
        m_tpl.vecRegion[0].vecLine.emplace_back();
        CLine& line = m_tpl.vecRegion[0].vecLine[0];
        line.vecRecogUnit.emplace_back();
        line.vecRecogUnit[0].nIndex = 3;
        line.vecRegionRecogInfo.emplace_back();  // an item without an image is passed over
        line.vecRegionRecogInfo.emplace_back();
        line.vecRegionRecogInfo[1].imgWork.Init(200, 40, 8, 300);
        line.vecRegionRecogInfo[1].rcItem = tagRECT{1000, 500, 1200, 540};
        m_field.nIndex = 3;
        m_field.vecFieldUnit.emplace_back();
        m_field.vecFieldUnit[0].rcUnit = tagRECT{1030, 505, 1180, 530};
    }
    void TearDown() override { ResetKernal(); }
    std::vector<_OCR_RESULT>& Chars() { return m_field.vecFieldUnit[0].recogInfo.vecResult; }
    void Check() { m_address.CheckAraAddress(m_tpl, m_field, CStdStr<wchar_t>(L"/data/dir/")); }

    Script m_script;
    CRURuzuTemplate m_tpl;
    COutPutResult m_field;
    CAraAddress m_address;
};

}  // namespace

TEST_F(AraAddressTest, DigitRunsDigitByDigitOtherRunsAsLines) {
    // Right to left: two letters, the digits ٣٢ (read "32"), one letter.
    Chars() = {At(u'\u0645', 1150, 1170), At(u'\u0646', 1120, 1140), At(u'\u0663', 1090, 1100),
               At(u'\u0662', 1075, 1085), At(u'\u0628', 1040, 1060)};
    m_script.lines = {{Read(u'\u0645', 150, 170), Read(u'\u0646', 120, 140)}, {Read(u'\u0628', 40, 60)}};
    m_script.digits = L"23";
    Check();
    const std::vector<std::string> calls{"init line 2 /data/dir/",
                                         "init svm 1",
                                         "line 2 120,5,170,30",  // from the run's last left to its first right
                                         "char 1 75,5,85,30",    // the digit run from its last digit
                                         "char 1 90,5,100,30",
                                         "line 2 40,5,60,30"};
    EXPECT_EQ(m_script.log, calls);
    ASSERT_EQ(Chars().size(), 5u);
    EXPECT_EQ(CodeText(Chars()), L"\u0645\u0646\u0662\u0663\u0628");
    EXPECT_EQ(Chars()[0].rcChar.left, 1150);  // line results move by the line offset
    EXPECT_EQ(Chars()[0].rcChar.top, 505);
    EXPECT_EQ(Chars()[2].rcChar.left, 1075);  // a digit keeps its recognised rectangle
    EXPECT_EQ(Chars()[2].wCandidate[1], u'7');  // the recogniser's further candidates
}

TEST_F(AraAddressTest, DigitsOnlyAndDigitsReadAsNothing) {
    Chars() = {At(u'\u0661', 1150, 1160), At(u'\u0669', 1130, 1140), At(u'\u0660', 1110, 1120)};
    m_script.digits = L"4?6";
    Check();
    EXPECT_EQ(m_script.log.size(), 5u);
    EXPECT_EQ(m_script.log[2], "char 1 110,5,120,30");
    // Read in reverse: ٠ as 4, ٩ as nothing (kept), ١ as 6.
    EXPECT_EQ(CodeText(Chars()), L"\u0664\u0669\u0666");
    EXPECT_EQ(Chars()[0].rcChar.left, 1110);
    EXPECT_EQ(Chars()[1].rcChar.left, 1130);
    EXPECT_EQ(Chars()[2].rcChar.left, 1150);
}

TEST_F(AraAddressTest, FieldUnchangedWhenSomethingIsMissing) {
    const std::vector<_OCR_RESULT> original{At(u'\u0645', 1150, 1170), At(u'\u0663', 1090, 1100)};
    auto unchanged = [&](const char* what) {
        Chars() = original;
        m_script.digits = L"1";
        Check();
        EXPECT_EQ(CodeText(Chars()), L"\u0645\u0663") << what;
    };
    // The line reader cannot be initialised.
    m_script.lineInit = 1;
    unchanged("line reader init fails");
    EXPECT_EQ(m_script.log.size(), 1u);
    m_script.lineInit = 0;
    SetKernalEngine(4, nullptr);
    unchanged("no line reader");
    SetKernalEngine(4, std::make_unique<LineReader>(&m_script));

    // No whole-line item with an image on the field's line.
    m_tpl.vecRegion[0].vecLine[0].vecRecogUnit[0].nIndex = 4;
    unchanged("no line of the field");
    m_tpl.vecRegion[0].vecLine[0].vecRecogUnit[0].nIndex = 3;

    // A stretch of letters that covers no pixel of the line image.
    m_field.vecFieldUnit[0].rcUnit = tagRECT{1030, 600, 1180, 640};
    unchanged("letters below the line image");
    m_field.vecFieldUnit[0].rcUnit = tagRECT{1030, 505, 1180, 530};

    // Nothing read at all.
    Chars() = {At(u'\u0645', 1150, 1170)};
    Check();
    EXPECT_EQ(CodeText(Chars()), L"\u0645");

    // A field without units.
    COutPutResult empty;
    empty.nIndex = 3;
    m_address.CheckAraAddress(m_tpl, empty, CStdStr<wchar_t>(L"/data/dir/"));
    EXPECT_TRUE(empty.vecFieldUnit.empty());
}

TEST_F(AraAddressTest, PostProcessorReachesTheCheck) {
    Chars() = {At(u'\u0663', 1090, 1100)};
    m_script.digits = L"5";
    // The field (type 44) takes its unit from the field's line of the template.
    CRecogUnit& unit = m_tpl.vecRegion[0].vecLine[0].vecRecogUnit[0];
    unit.recogInfo.vecResult = Chars();
    unit.rcUnit = m_field.vecFieldUnit[0].rcUnit;
    m_field.cellRecogType = 44;
    m_tpl.vecOutPutResult = {m_field};
    CPostProcess post;
    post.RecogResultProcess(m_tpl, L"/data/dir/");
    EXPECT_EQ(m_tpl.vecOutPutResult[0].strResult, L"\u0665");
}

// The post-processor, and with it the Arabic address check, may outlive the kernel's state at
// exit; freeing the engines then does nothing.
TEST(AraAddressExit, DestroyedAfterTheKernelAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static CAraAddress* address = nullptr;
            std::atexit([] { delete address; });  // runs after the kernel state built below is gone
            address = new CAraAddress;
            KernalSetParameter(4, 2, 0, 0);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

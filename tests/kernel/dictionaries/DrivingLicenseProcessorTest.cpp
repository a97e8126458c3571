#include <gtest/gtest.h>

#include "MrzZones.h"
#include "OcrLines.h"
#include "TestSupport.h"
#include "../flow/LocateCharFixture.h"
#include "kernel/dictionaries/Address.h"
#include "kernel/dictionaries/DrivingLicenseProcessor.h"
#include "kernel/dictionaries/MRZ_O_0_Processor.h"

using namespace libRURuzuKernal;
using testsupport::OcrText;

namespace {

_OCR_RESULT Char(wchar_t code, tagRECT box, int d0 = 10, int d1 = 20, int d2 = 30) {
    _OCR_RESULT r{};
    r.rcChar = box;
    r.wCandidate[0] = static_cast<uint16_t>(code);
    r.wDistance[0] = static_cast<uint16_t>(d0);
    r.wDistance[1] = static_cast<uint16_t>(d1);
    r.wDistance[2] = static_cast<uint16_t>(d2);
    return r;
}

std::vector<COutPutResult> Fields(const std::vector<_OCR_RESULT>& chars, tagPOINT origin = {}) {
    std::vector<COutPutResult> fields(2);
    CRecogUnit unit;
    unit.recogInfo.vecResult = chars;
    unit.recogInfo.vecKernalIndex.assign(chars.size(), KERNALINDEX{});
    unit.recogInfo.ptOffset = origin;
    fields[1].vecFieldUnit = {unit};
    return fields;
}

const CRecogInfo& Info(const std::vector<COutPutResult>& fields) { return fields[1].vecFieldUnit[0].recogInfo; }

// Gives the name unit two kernels of the scripted engine, which reads every box as 林, and a grey
// work image: the flow's character locator reads a merged box with them.
void Readable(std::vector<COutPutResult>& fields) {
    locatechartest::ReadableByScriptedEngine(fields[1].vecFieldUnit[0].recogInfo, 200, 60, 100, 2);
}

class DrivingLicenseTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_engine->answer = [this](const tagRECT& r) {
            asked.push_back(r);
            return locatechartest::Reading{u'林', 10, u'木', 90};
        };
    }

    locatechartest::ScriptedEngineGuard m_engine;
    std::vector<tagRECT> asked;  // the boxes the engine read, in the grey work image
    CRURuzuTemplate m_tpl;
    CDrivingLicenseProcessor m_processor;
};

}  // namespace

TEST_F(DrivingLicenseTest, ClassCharacters) {
    struct Case {
        std::vector<std::wstring> candidates;  // per character, best first
        std::wstring expected;
    };
    const Case cases[] = {
        {{L"C", L"1", L"71"}, L"C1"},  // 7 becomes 1, then goes as a lone digit
        {{L"A", L"4"}, L""},                // 4 is no class digit after A
        {{L"C", L"1", L"E"}, L"C1E"},
        {{L"D"}, L"D"},
        {{L"M"}, L""},                 // no candidate in the alphabet
        {{L"A", L"2", L"B", L"1"}, L"A2B1"},
        {{L"B", L"D"}, L"D"},
        {{L"C", L"X", L"5"}, L"C5"},
        {{L"C", L"6"}, L""},
        {{L"Q", L"xyzwF"}, L"F"},     // the fifth candidate still counts
        {{L"xyzwvF"}, L""},           // the sixth does not
        {{}, L""},
    };
    for (const Case& c : cases) {
        std::vector<_OCR_RESULT> chars;
        for (const std::wstring& cands : c.candidates) chars.push_back(testsupport::OcrChar(cands));
        auto fields = Fields(chars);
        m_processor.ProcessClass(m_tpl, fields, 1);
        EXPECT_EQ(OcrText(Info(fields).vecResult), c.expected);
        EXPECT_EQ(Info(fields).vecKernalIndex.size(), Info(fields).vecResult.size());
    }
}

TEST_F(DrivingLicenseTest, TwoCharacterNamesStayAsTheyAre) {
    // The name check runs first (it mends the misread surname 百), then nothing of two
    // characters is joined or dropped, however they lie.
    auto fields = Fields({Char(u'百', {0, 0, 10, 30}), Char(u'一', {11, 40, 40, 60})});
    CRecogInfo& info = fields[1].vecFieldUnit[0].recogInfo;
    for (const _OCR_RESULT& r : info.vecResult) info.locateInfo.vecRect.push_back(r.rcChar);
    m_processor.ProcessName(m_tpl, fields, 1);
    EXPECT_EQ(OcrText(Info(fields).vecResult), L"白一");
    EXPECT_TRUE(asked.empty());
}

TEST_F(DrivingLicenseTest, PiecesJoinByAspectWithOneReliableCharacter) {
    // One wide, confident character, then two narrow pieces one pixel apart, together 40 x 40.
    const tagPOINT origin{5, 3};
    auto fields = Fields({Char(u'张', {0, 0, 40, 40}, 10, 100), Char(u'木', {50, 0, 70, 40}), Char(u'木', {71, 0, 90, 40})},
                         origin);
    Readable(fields);
    m_processor.mergeOversegment(m_tpl, fields, 1);
    const CRecogInfo& info = Info(fields);
    EXPECT_EQ(OcrText(info.vecResult), L"张林");
    // The union in unit-image coordinates (its top, -3, read from row 0), read with every kernel
    // of the unit.
    ASSERT_EQ(asked.size(), 2u);
    for (const tagRECT& r : asked) {
        EXPECT_EQ(r.left, 45);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, 85);
    }
    EXPECT_EQ(info.vecResult[1].rcChar.left, 50);
    EXPECT_EQ(info.vecResult[1].rcChar.right, 90);
    EXPECT_EQ(info.vecKernalIndex[1].nMainType, 10);  // the reading's kernel choice
    EXPECT_GT(info.vecKernalIndex[1].nConfidence, 0);
    ASSERT_EQ(info.locateInfo.vecRect.size(), 2u);
    EXPECT_EQ(info.locateInfo.vecRect[1].left, 45);
    EXPECT_EQ(info.locateInfo.vecRect[1].top, 0);  // below 0 set to 0

    // Too wide together (ratio above 1.4): nothing joins.
    asked.clear();
    auto wide = Fields({Char(u'张', {0, 0, 40, 40}, 10, 100), Char(u'木', {50, 0, 70, 20}), Char(u'木', {71, 0, 90, 20})});
    Readable(wide);
    m_processor.mergeOversegment(m_tpl, wide, 1);
    EXPECT_EQ(OcrText(Info(wide).vecResult), L"张木木");
    EXPECT_TRUE(asked.empty());

    // Without a kernel to read the union with, the pieces stay.
    auto unread = Fields({Char(u'张', {0, 0, 40, 40}, 10, 100), Char(u'木', {50, 0, 70, 40}), Char(u'木', {71, 0, 90, 40})});
    m_processor.mergeOversegment(m_tpl, unread, 1);
    EXPECT_EQ(OcrText(Info(unread).vecResult), L"张木木");
}

TEST_F(DrivingLicenseTest, PiecesJoinByWidthWithSeveralReliableCharacters) {
    auto fields = Fields({Char(u'张', {0, 0, 30, 30}), Char(u'三', {35, 0, 65, 30}), Char(u'木', {70, 0, 82, 30}),
                          Char(u'木', {83, 0, 95, 30}), Char(u'丰', {100, 0, 130, 30})});
    Readable(fields);
    m_processor.mergeOversegment(m_tpl, fields, 1);
    EXPECT_EQ(OcrText(Info(fields).vecResult), L"张三林丰");
    EXPECT_EQ(Info(fields).vecResult[2].rcChar.right, 95);
}

TEST_F(DrivingLicenseTest, StrayStrokes) {
    struct Case {
        tagRECT stroke;
        bool kept;
    };
    const Case cases[] = {
        {{35, 13, 65, 17}, true},   // on the centre line of 王, low
        {{35, 25, 65, 29}, false},  // below it
        {{35, 0, 65, 4}, false},    // above it
        {{35, -5, 65, 35}, false},  // taller than the characters before it
    };
    for (const Case& c : cases) {
        auto fields = Fields({Char(u'王', {0, 0, 30, 30}), Char(u'一', c.stroke), Char(u'林', {70, 0, 100, 30})});
        m_processor.mergeOversegment(m_tpl, fields, 1);
        EXPECT_EQ(OcrText(Info(fields).vecResult), c.kept ? L"王一林" : L"王林") << c.stroke.top;
    }
    // While nothing is kept a stroke is judged against the next character; the last one, with
    // nothing kept and nothing after it, stays.
    auto leading = Fields({Char(u'一', {0, 40, 30, 44}), Char(u'王', {35, 0, 65, 30}), Char(u'林', {70, 0, 100, 30})});
    m_processor.mergeOversegment(m_tpl, leading, 1);
    EXPECT_EQ(OcrText(Info(leading).vecResult), L"王林");
    auto strokes = Fields({Char(u'一', {0, 0, 30, 30}), Char(u'一', {35, 40, 65, 44}), Char(u'一', {70, 0, 100, 30})});
    m_processor.mergeOversegment(m_tpl, strokes, 1);
    EXPECT_EQ(OcrText(Info(strokes).vecResult), L"一");
}

TEST_F(DrivingLicenseTest, FaintFlatUncertainCharactersGoFromTheThirdOn) {
    // Striped characters (mean 127, high variance) and one almost white, flat one.
    auto pixel = [](int x, int, int) {
        const int column = x / 25;
        if (column == 2 || column == 1) return 250;
        return x % 2 ? 0 : 255;
    };
    auto make = [&](int thirdD2) {
        auto fields = Fields({Char(u'张', {0, 0, 20, 20}), Char(u'三', {25, 0, 45, 20}, 100, 101, 105),
                              Char(u'丰', {50, 0, 70, 20}, 100, 101, thirdD2), Char(u'林', {75, 0, 95, 20}),
                              Char(u'木', {100, 0, 120, 20})},
                             tagPOINT{0, 0});
        fields[1].vecFieldUnit[0].recogInfo.imgWork2 = testsupport::MakeImage(125, 20, 8, pixel);
        return fields;
    };
    auto uncertain = make(105);
    m_processor.postprocessName(m_tpl, uncertain, 1);
    EXPECT_EQ(OcrText(Info(uncertain).vecResult), L"张三林木");  // the second one stays (index 1)
    EXPECT_EQ(Info(uncertain).locateInfo.vecRect.size(), 4u);
    auto certain = make(300);
    m_processor.postprocessName(m_tpl, certain, 1);
    EXPECT_EQ(OcrText(Info(certain).vecResult), L"张三丰林木");

    // Without a grey image nothing is judged.
    auto blind = make(105);
    blind[1].vecFieldUnit[0].recogInfo.imgWork2 = CRawImage();
    m_processor.postprocessName(m_tpl, blind, 1);
    EXPECT_EQ(OcrText(Info(blind).vecResult), L"张三丰林木");
}

TEST_F(DrivingLicenseTest, FieldsWithoutUnitsOrOutOfRange) {
    std::vector<COutPutResult> fields(1);
    m_processor.ProcessName(m_tpl, fields, 0);
    m_processor.ProcessClass(m_tpl, fields, 0);
    m_processor.ProcessName(m_tpl, fields, 3);
    m_processor.ProcessClass(m_tpl, fields, -1);
    EXPECT_TRUE(fields[0].vecFieldUnit.empty());
}

// The licence processor resizes grey images exactly as the O/0 model does.
TEST(DrivingLicenseResize, SameAsTheZoneModel) {
    const CRawImage sources[] = {
        testsupport::MakeImage(10, 12, 8, [](int, int, int) { return 200; }),
        testsupport::MakeImage(4, 4, 8, [](int x, int, int) { return x < 1 ? 0 : 255; }),
        testsupport::MakeImage(61, 77, 8, [](int x, int y, int) { return (x * 37 + y * 11) % 256; }),
    };
    for (const CRawImage& source : sources) {
        CRawImage mine, model;
        ASSERT_EQ(mine.Init(33, 42, 8, 300), 1);
        ASSERT_EQ(model.Init(33, 42, 8, 300), 1);
        CDrivingLicenseProcessor::resizeGrayImage(source, mine);
        CMRZ_O_0_Processor::resizeGrayImage(source, model);
        EXPECT_TRUE(testsupport::SamePixels(mine, model)) << source.m_nWidth;
    }
    // The flat image stays flat.
    CRawImage flat;
    ASSERT_EQ(flat.Init(33, 42, 8, 300), 1);
    CDrivingLicenseProcessor::resizeGrayImage(sources[0], flat);
    EXPECT_NEAR(flat.m_ppRows[20][16], 200, 1);
}

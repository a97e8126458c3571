// The zone's integration into the working template: the check-digit rules by field type, the
// carrying over of positions and readings, the fields passed over, and the classification road.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RecogFixture.h"
#include "MrzZones.h"
#include "frontend/Process.h"

namespace fetest {
namespace {

using libRURuzuKernal::CLine;
using libRURuzuKernal::COutPutResult;
using libRURuzuKernal::CRecogUnit;
using libRURuzuKernal::CRegion;
using libRURuzuKernal::CRURuzuTemplate;

struct ZoneField {
    std::wstring name;
    int type;
    std::wstring text;  // the classifier's reading (class templates only)
};

// One region, one line per field, one unit per line; unit and field indexes start at `first`.
CRURuzuTemplate ZoneTemplate(const std::vector<ZoneField>& fields, int first, bool classTemplate) {
    CRURuzuTemplate tmpl;
    tmpl.vecRegion.emplace_back();
    CRegion& region = tmpl.vecRegion.back();
    region.nRegionType = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const int index = first + static_cast<int>(i);
        CLine line;
        line.nIndex = static_cast<int>(i);
        CRecogUnit unit;
        unit.nIndex = index;
        unit.recogInfo.nKernelType = 0;
        if (classTemplate) {
            line.rcLine = {10, 100 + 40 * static_cast<int64_t>(i), 900, 130 + 40 * static_cast<int64_t>(i)};
            unit.rcUnit = line.rcLine;
            unit.recogInfo.rcItem = line.rcLine;
            unit.recogInfo.vecResult = testsupport::OcrLine(fields[i].text);
            line.recogInfo.vecResult = unit.recogInfo.vecResult;
            region.locateLine.locateInfo.vecRect.push_back(line.rcLine);
        }
        line.vecRecogUnit.push_back(unit);
        region.vecLine.push_back(line);
        COutPutResult out;
        out.nIndex = index;
        out.cellName = fields[i].name;
        out.cellRecogType = fields[i].type;
        tmpl.vecOutPutResult.push_back(out);
    }
    return tmpl;
}

class MrzIntegrate : public RecogFixture {
protected:
    void Use(const std::vector<ZoneField>& classFields, const std::vector<ZoneField>& workFields) {
        process->m_classTemplate = ZoneTemplate(classFields, 0, true);
        process->m_workTemplate = ZoneTemplate(workFields, 10, false);
    }
    const CLine& WorkLine(size_t i) { return process->m_workTemplate.vecRegion[0].vecLine[i]; }
    const std::wstring line1 = testsupport::kPassportLine1, line2 = testsupport::kPassportLine2;
};

TEST_F(MrzIntegrate, CheckedPassportZoneIsCarriedOverAsRead) {
    Use({{L"MRZ1", 20, line1}, {L"MRZ2", 9, line2}}, {{L"MRZ1", 20, L""}, {L"MRZ2", 9, L""}});
    ASSERT_EQ(process->IntegrateMRZ(0), 0);
    for (size_t i = 0; i < 2; ++i) {
        const CLine& line = WorkLine(i);
        EXPECT_FALSE(line.recogInfo.m_bPending);
        EXPECT_TRUE(line.recogInfo.m_bDone);
        EXPECT_EQ(line.rcLine.top, 100 + 40 * static_cast<int64_t>(i));
        const CRecogUnit& unit = line.vecRecogUnit[0];
        EXPECT_TRUE(unit.recogInfo.m_bDone);
        EXPECT_EQ(testsupport::OcrText(unit.recogInfo.vecResult), i == 0 ? line1 : line2);
        // Characters now lie in image coordinates: moved by the item's rectangle.
        EXPECT_EQ(unit.recogInfo.vecResult[0].rcChar.left, 10);
        EXPECT_EQ(unit.recogInfo.vecResult[0].rcChar.top, 100 + 40 * static_cast<int64_t>(i));
    }
    EXPECT_EQ(process->m_workTemplate.vecRegion[0].locateLine.locateInfo.vecRect.size(), 2u);
}

// A region all of whose lines to read were carried over is not located and read again by the
// card's recognition (the zone may have been read from a crop); one with a line left to read is.
TEST_F(MrzIntegrate, RegionsWhoseLinesWereAllCarriedOverAreNotReadAgain) {
    for (const bool extraLine : {false, true}) {
        std::vector<ZoneField> work = {{L"MRZ1", 20, L""}, {L"MRZ2", 9, L""}};
        if (extraLine) work.push_back({L"Name", 20, L""});
        Use({{L"MRZ1", 20, line1}, {L"MRZ2", 9, line2}}, work);
        for (CLine& line : process->m_workTemplate.vecRegion[0].vecLine) line.bNeedRecog = true;
        ASSERT_EQ(process->IntegrateMRZ(0), 0);
        EXPECT_EQ(process->m_workTemplate.vecRegion[0].m_bProcessed, !extraLine);
    }
}

TEST_F(MrzIntegrate, FailedCheckDigitLeavesTheWorkingTemplateUntouched) {
    std::wstring wrong = line2;
    wrong.back() = wrong.back() == L'0' ? L'1' : L'0';  // the composite check digit
    Use({{L"MRZ1", 20, line1}, {L"MRZ2", 9, wrong}}, {{L"MRZ1", 20, L""}, {L"MRZ2", 9, L""}});
    EXPECT_EQ(process->IntegrateMRZ(0), 1);
    EXPECT_TRUE(WorkLine(0).recogInfo.m_bPending);
    EXPECT_TRUE(WorkLine(1).recogInfo.vecResult.empty());
    // Without the checks the same zone is carried over.
    EXPECT_EQ(process->IntegrateMRZ(1), 0);
    EXPECT_TRUE(WorkLine(1).recogInfo.m_bDone);
}

TEST_F(MrzIntegrate, ThreeLineZoneIsCheckedOnceOverBothNumberLines) {
    using testsupport::kTD1Line1;
    using testsupport::kTD1Line2;
    Use({{L"MRZ1", 32, kTD1Line1}, {L"MRZ2", 33, kTD1Line2}}, {{L"MRZ1", 32, L""}, {L"MRZ2", 33, L""}});
    EXPECT_EQ(process->IntegrateMRZ(0), 0);
    std::wstring wrong = kTD1Line2;
    wrong.back() = wrong.back() == L'6' ? L'7' : L'6';
    Use({{L"MRZ1", 32, kTD1Line1}, {L"MRZ2", 33, wrong}}, {{L"MRZ1", 32, L""}, {L"MRZ2", 33, L""}});
    EXPECT_EQ(process->IntegrateMRZ(0), 1);
}

TEST_F(MrzIntegrate, FieldsWithoutCounterpartAndVisasUnderModeThreeArePassedOver) {
    Use({{L"MRZ0", 9, L"garbage"}, {L"MRZ2", 9, line2}}, {{L"MRZ2", 9, L""}});
    EXPECT_EQ(process->IntegrateMRZ(0), 0);
    EXPECT_TRUE(WorkLine(0).recogInfo.m_bDone);

    Use({{L"MRZ2", 26, line2}}, {{L"MRZ2", 26, L""}});
    process->m_nClassifierMode = 3;
    EXPECT_EQ(process->IntegrateMRZ(0), 0);
    EXPECT_TRUE(WorkLine(0).recogInfo.m_bPending);  // nothing carried over
}

TEST_F(MrzIntegrate, PassportFirstLineMustHoldFortyFourCharacters) {
    Use({{L"MRZ2", 20, line2}, {L"MRZ1", 20, line1.substr(0, 40)}}, {{L"MRZ2", 20, L""}, {L"MRZ1", 20, L""}});
    process->m_nMainID = 13;
    EXPECT_EQ(process->IntegrateMRZ(0), 2);
    EXPECT_TRUE(WorkLine(0).recogInfo.m_bDone);  // the field before stays carried over
    EXPECT_TRUE(WorkLine(1).recogInfo.m_bPending);
}

TEST_F(MrzIntegrate, ClassificationByTheZoneAnswersItsOwnCodeWhenTheChecksFail) {
    const std::vector<ZoneField> work{{L"MRZ1", 20, L""}, {L"MRZ2", 9, L""}};
    CRURuzuTemplate passport = ZoneTemplate(work, 10, false);
    passport.nMainDocumentID = 13;
    passport.nSubID = 1;
    AddGroup({passport});
    LoadClassifiers({13});
    const int subZero = 0;
    process->SetRecogID(1 << 12, &subZero, 1);  // main identifier 13
    // The zone lines as the zone classifier's reading left them in the classification template.
    std::wstring zone2 = line2;
    auto zoneRead = [&] {
        process->m_classTemplate = ZoneTemplate({{L"MRZ1", 20, line1}, {L"MRZ2", 9, zone2}}, 0, true);
    };
    int mainID = 0, subID = 0, orientation = 0;
    Answer(13, 1);
    zoneRead();
    EXPECT_EQ(process->ClassifyRURuzu(1, mainID, subID, orientation), 0);
    EXPECT_EQ(Predictions(kZoneSvm), 1);
    EXPECT_EQ(process->m_nStepsMainID, 13);
    EXPECT_TRUE(WorkLine(1).recogInfo.m_bDone);

    zone2.back() = zone2.back() == L'0' ? L'1' : L'0';
    zoneRead();
    EXPECT_EQ(process->ClassifyRURuzu(1, mainID, subID, orientation), -8);

    // No card from the zone classifier: -6, and the work images are dropped for the next road.
    AddImage(2);
    ASSERT_TRUE(process->m_vecImage[1].m_WorkImage.Init(8, 8, 8, 300));
    Refuse();
    EXPECT_EQ(process->DetectRecognizeMRZ(mainID, subID), -6);
    EXPECT_EQ(process->m_nStepsMainID, -1);
    EXPECT_TRUE(process->m_vecImage[1].m_WorkImage.IsEmpty());
}

// A line of 30 zone characters whose fields (start, count; the last character the check digit)
// carry right digits.
std::wstring LineWithDigits(unsigned seed, std::initializer_list<std::pair<int, int>> fields) {
    std::mt19937 random(seed);
    std::string text = testsupport::RandomZoneChars(random, 30);
    for (auto [start, count] : fields) {
        const int at = start + count - 1;
        text[at] = static_cast<char>('0' + testsupport::ReferenceDigit(text.substr(start, count - 1)));
    }
    return std::wstring(text.begin(), text.end());
}

std::wstring WithWrongDigit(std::wstring line, int at) {
    line[at] = line[at] == L'9' ? L'0' : static_cast<wchar_t>(line[at] + 1);
    return line;
}

// The permit lines: mode 1 of Hong Kong and Macao, and the layout shared by mode 2 and Taiwan.
const std::wstring kPermitMode1 = LineWithDigits(11, {{15, 12}, {0, 7}, {8, 7}});
const std::wstring kPermitMode2 = LineWithDigits(12, {{2, 10}, {23, 7}, {15, 7}});

// Each field type is checked by the rule of its document: a right zone is carried over, a wrong
// check digit stops the integration.
TEST_F(MrzIntegrate, EachZoneFieldTypeIsCheckedByItsOwnRule) {
    struct Case {
        const char* what;
        int type;
        int sub;
        std::wstring line;
        std::vector<int> checkDigits;
    };
    const Case cases[] = {
        {"Hong Kong and Macao permit, mode 1", 35, 1, kPermitMode1, {26, 6, 14}},
        {"Hong Kong and Macao permit, mode 2", 35, 2, kPermitMode2, {11, 29, 21}},
        {"permit of type 36, mode 1", 36, 1, kPermitMode1, {26, 6, 14}},
        {"permit of type 36, mode 2", 36, 2, kPermitMode2, {11, 29, 21}},
        {"Taiwan permit", 37, 0, kPermitMode2, {11, 29, 21}},
        {"two lines of 36", 47, 0, testsupport::kTD2Line2, {9, 19, 27, 35}},
        {"passport", 9, 0, testsupport::kPassportLine2, {9, 19, 27, 42, 43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use({{L"MRZ1", c.type, c.line}}, {{L"MRZ1", c.type, L""}});
        process->m_nSubID = c.sub;
        EXPECT_EQ(process->IntegrateMRZ(0), 0);
        EXPECT_TRUE(WorkLine(0).recogInfo.m_bDone);
        for (int at : c.checkDigits) {
            Use({{L"MRZ1", c.type, WithWrongDigit(c.line, at)}}, {{L"MRZ1", c.type, L""}});
            EXPECT_EQ(process->IntegrateMRZ(0), 1) << "check digit at " << at;
            EXPECT_TRUE(WorkLine(0).recogInfo.m_bPending) << "check digit at " << at;
        }
    }
    // Permits of type 35 and 36 know modes 1 and 2 only.
    for (int type : {35, 36}) {
        Use({{L"MRZ1", type, kPermitMode2}}, {{L"MRZ1", type, L""}});
        process->m_nSubID = 3;
        EXPECT_EQ(process->IntegrateMRZ(0), 1) << type;
    }
}

// After the carrying over, the post-check runs on every zone field but one: the second line,
// the first line instead for Taiwan permits and mode 2 of the type-35 and 36 permits, and
// neither line of main identifier 2009.  The post-check turns a '一' between two narrow
// characters into a hyphen (the unit's pattern allows one), so a skipped field keeps its '一'.
TEST_F(MrzIntegrate, PostCheckSkipsTheZoneLineOfTheDocument) {
    const wchar_t kOne = 19968;
    auto marked = [&](std::wstring line, int at) {
        line[at] = kOne;
        return line;
    };
    struct Case {
        const char* what;
        int type1, type2;
        std::wstring line1, line2;
        int at1, at2;  // positions no check covers
        int main, sub;
        bool kept1, kept2;
    };
    const std::wstring passport1 = testsupport::kPassportLine1, passport2 = testsupport::kPassportLine2;
    const Case cases[] = {
        {"passport", 20, 9, passport1, passport2, 5, 20, 13, 0, false, true},
        {"Taiwan permit", 37, 20, kPermitMode2, kPermitMode2, 13, 13, 0, 0, true, false},
        {"permit mode 2", 35, 20, kPermitMode2, kPermitMode2, 13, 13, 0, 2, true, false},
        {"permit of type 36, mode 2", 36, 20, kPermitMode2, kPermitMode2, 13, 13, 0, 2, true, false},
        {"permit mode 1", 35, 20, kPermitMode1, kPermitMode1, 7, 7, 0, 1, false, true},
        {"main identifier 2009", 20, 9, passport1, passport2, 5, 20, 2009, 0, true, true},
        {"zone not checked at all", 20, 20, passport1, passport1, 5, 5, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use({{L"MRZ1", c.type1, marked(c.line1, c.at1)}, {L"MRZ2", c.type2, marked(c.line2, c.at2)}},
            {{L"MRZ1", c.type1, L""}, {L"MRZ2", c.type2, L""}});
        for (CLine& line : process->m_classTemplate.vecRegion[0].vecLine) {
            line.vecRecogUnit[0].recogInfo.charOrder = L"\\S-";
        }
        for (CLine& line : process->m_workTemplate.vecRegion[0].vecLine) line.bNeedRecog = true;
        process->m_nMainID = c.main;
        process->m_nSubID = c.sub;
        ASSERT_EQ(process->IntegrateMRZ(0), 0);
        const std::wstring read1 = testsupport::OcrText(WorkLine(0).vecRecogUnit[0].recogInfo.vecResult);
        const std::wstring read2 = testsupport::OcrText(WorkLine(1).vecRecogUnit[0].recogInfo.vecResult);
        EXPECT_EQ(read1[c.at1], c.kept1 ? kOne : L'-');
        EXPECT_EQ(read2[c.at2], c.kept2 ? kOne : L'-');
    }
}

// A zone field read by a whole-line kernel (kernel type 1) gets the zone's reading as the first
// item of its unit's line readings, every one of them settled.
TEST_F(MrzIntegrate, WholeLineKernelTakesTheZoneAsItsFirstReading) {
    Use({{L"MRZ1", 20, line1}, {L"MRZ2", 9, line2}}, {{L"MRZ1", 20, L""}, {L"MRZ2", 9, L""}});
    for (CLine& line : process->m_classTemplate.vecRegion[0].vecLine) {
        line.vecRecogUnit[0].recogInfo.nKernelType = 1;
        line.recogInfo.m_bPending = false;
    }
    for (CLine& line : process->m_workTemplate.vecRegion[0].vecLine) {
        line.vecRecogUnit[0].vecRegionRecogInfo.resize(2);
        line.vecRecogUnit[0].vecRegionRecogInfo[0].m_bPending = true;
    }
    ASSERT_EQ(process->IntegrateMRZ(0), 0);
    for (size_t i = 0; i < 2; ++i) {
        const CRecogUnit& unit = WorkLine(i).vecRecogUnit[0];
        ASSERT_EQ(unit.vecRegionRecogInfo.size(), 3u);
        EXPECT_EQ(testsupport::OcrText(unit.vecRegionRecogInfo[0].vecResult), i == 0 ? line1 : line2);
        EXPECT_TRUE(unit.vecRegionRecogInfo[0].m_bDone);
        for (const auto& item : unit.vecRegionRecogInfo) EXPECT_FALSE(item.m_bPending);
        // The class line was read, so the line reading is carried over too.
        EXPECT_TRUE(WorkLine(i).recogInfo.m_bDone);
    }
}

}  // namespace
}  // namespace fetest

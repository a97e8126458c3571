// The zone's integration into the working template: the check-digit rules by field type, the
// carrying over of positions and readings, the fields passed over, and the classification road.
#include <gtest/gtest.h>

#include <string>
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
    UseScriptedClassifiers();
    const int subZero = 0;
    process->SetRecogID(1 << 12, &subZero, 1);  // main identifier 13
    std::wstring zone2 = line2;
    mrz->during = [&](libRURuzuKernal::CClassifierHost*) {
        process->m_classTemplate = ZoneTemplate({{L"MRZ1", 20, line1}, {L"MRZ2", 9, zone2}}, 0, true);
    };
    int mainID = 0, subID = 0, orientation = 0;
    mrz->Answer(1, 13, 1);
    EXPECT_EQ(process->ClassifyRURuzu(1, mainID, subID, orientation), 1);
    EXPECT_EQ(process->m_nStepsMainID, 13);
    EXPECT_TRUE(WorkLine(1).recogInfo.m_bDone);

    zone2.back() = zone2.back() == L'0' ? L'1' : L'0';
    EXPECT_EQ(process->ClassifyRURuzu(1, mainID, subID, orientation), -8);

    // No card from the zone classifier: -6, and the work images are dropped for the next road.
    AddImage(2);
    ASSERT_TRUE(process->m_vecImage[1].m_WorkImage.Init(8, 8, 8, 300));
    mrz->Answer(-4, 0, 0);
    EXPECT_EQ(process->DetectRecognizeMRZ(mainID, subID), -6);
    EXPECT_EQ(process->m_nStepsMainID, -1);
    EXPECT_TRUE(process->m_vecImage[1].m_WorkImage.IsEmpty());
}

}  // namespace
}  // namespace fetest

// The post-processing driver: which processor each of the 45 recognition types runs (spy
// processors in every role), the zone-line steps, units attached to fields, confidences, derived
// fields, the passport-authority cut, the merge step and the sex field.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PostProcessFixture.h"

using namespace postprocess_test;

namespace {

struct Log {
    struct Call {
        FieldRole role;
        int type;
        std::wstring dictionary, secondDictionary;
    };
    std::vector<Call> calls;
    std::vector<std::string> events;
};

class SpyProcessor : public CFieldProcessor {
public:
    SpyProcessor(FieldRole role, Log& log) : m_role(role), m_log(log) {}
    void Process(CFieldCall& call) override {
        m_log.calls.push_back({m_role, call.Field().cellRecogType, call.dictionary, call.secondDictionary});
    }
    void Free() override { m_log.events.push_back("free role " + std::to_string(static_cast<int>(m_role))); }

private:
    FieldRole m_role;
    Log& m_log;
};

class SpyZone : public CZoneLinePort {
public:
    explicit SpyZone(Log& log) : m_log(log) {}
    int ModifyPPMRZ(std::vector<_OCR_RESULT>& l1, std::vector<_OCR_RESULT>& l2, bool visa) override {
        m_log.events.push_back("PP " + std::to_string(l1.size()) + " " + std::to_string(l2.size()) +
                               (visa ? " visa" : ""));
        return 1;
    }
    int ModifyVSMRZ(std::vector<_OCR_RESULT>& l1, std::vector<_OCR_RESULT>& l2, bool visa) override {
        m_log.events.push_back("VS " + std::to_string(l1.size()) + " " + std::to_string(l2.size()) +
                               (visa ? " visa" : ""));
        return 1;
    }

private:
    Log& m_log;
};

class SpyMerge : public CMergeRulePort {
public:
    explicit SpyMerge(Log& log) : m_log(log) {}
    int MergeProcess(CRURuzuTemplate& tpl, CStdStr<wchar_t>) override {
        m_log.events.push_back("merge");
        for (auto& field : tpl.vecOutPutResult)
            if (field.nIndex == 99) field.strResult.clear();
        return 1;
    }
    void Free() override { m_log.events.push_back("free merge"); }

private:
    Log& m_log;
};

class SpyCountries : public CCountryNamePort {
public:
    explicit SpyCountries(Log& log) : m_log(log) {}
    void Free() override { m_log.events.push_back("free countries"); }

private:
    Log& m_log;
};

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int r = 1; r < static_cast<int>(FieldRole::kCount); ++r)
            post.Links().processors.Register(static_cast<FieldRole>(r),
                                             std::make_shared<SpyProcessor>(static_cast<FieldRole>(r), log));
        post.Links().zoneLines = std::make_unique<SpyZone>(log);
        post.Links().mergeRules = std::make_unique<SpyMerge>(log);
        post.Links().countryNames = std::make_unique<SpyCountries>(log);
    }

    Log log;
    CPostProcess post;
};

}  // namespace

TEST(RecogTypeDispatch, UnconnectedRolesLeaveTheFieldUnchanged) {
    for (int type = 0; type < 45; ++type) {
        if (type == 1 || type == 24) continue;  // the sex rule and the cut change texts themselves
        CPostProcess post;
        for (int r = 1; r < static_cast<int>(FieldRole::kCount); ++r)
            post.Links().processors.Register(static_cast<FieldRole>(r), nullptr);
        CRURuzuTemplate tpl = Template({Field(0, type)}, {Unit(0, L"AB7")});
        post.RecogResultProcess(tpl, L"/data/");
        EXPECT_EQ(tpl.vecOutPutResult[0].strResult, L"AB7") << "type " << type;
    }
}

TEST_F(DriverTest, EachRecognitionTypeRunsItsProcessor) {
    using R = FieldRole;
    struct Row {
        R role;
        std::wstring dictionary, second;
    };
    const std::wstring d = L"/data/IDCDF/";
    const std::map<int, Row> expected = {
        {0, {R::kCheckName, L"", L""}},
        {2, {R::kCheckNation, d + L"Nation.dat", L""}},
        {6, {R::kCheckAddress, d + L"ProvName.dat", d + L"Special.dat"}},
        {7, {R::kCheckIDNumber, L"", L""}},
        {12, {R::kCheckPlace, d + L"IssueAndBirth.dat", L""}},
        {13, {R::kCheckPlace, d + L"IssueAndBirth.dat", L""}},
        {14, {R::kCheckModel, d + L"BrandModel.dat", L""}},
        {15, {R::kCheckPlateNumber, L"", L""}},
        {16, {R::kCheckIssueAuthority, d + L"SidIssueAuthority.dat", L""}},
        {17, {R::kCheckNameEx, L"", L""}},
        {18, {R::kProcessVIN, L"", L""}},
        {19, {R::kProcessEngineNo, L"", L""}},
        {21, {R::kProcessVehicleDate, L"", L""}},
        {23, {R::kDrivingLicenseName, L"", L""}},
        {27, {R::kDrivingLicenseClass, L"", L""}},
        {28, {R::kHKIDNumber, L"", L""}},
        {29, {R::kCheckIDNumber, L"", L""}},
        {30, {R::kITSIssueAuthority, d + L"ITSIssueAuthority.dat", L""}},
        {31, {R::kSIDIssueExpiryDate, L"", L""}},
        {34, {R::kCheckAddressOfJap, d + L"AddressOfJapan.dat", L""}},
        {39, {R::kITSIssueAuthority, d + L"ITSIssueAuthoritySmall.dat", L""}},
        {41, {R::kProcessVehicleDate, L"", L""}},
        {44, {R::kCheckAraAddress, L"", L""}},
    };
    for (int type = -1; type <= 45; ++type) {
        log.calls.clear();
        CRURuzuTemplate tpl = Template({Field(0, type)}, {Unit(0, L"AB7")});
        EXPECT_EQ(post.RecogResultProcess(tpl, L"/data/"), 1);
        const auto row = expected.find(type);
        if (row == expected.end()) {
            EXPECT_TRUE(log.calls.empty()) << "type " << type;
            continue;
        }
        ASSERT_EQ(log.calls.size(), 1u) << "type " << type;
        EXPECT_EQ(log.calls[0].role, row->second.role) << "type " << type;
        EXPECT_EQ(log.calls[0].type, type);
        EXPECT_EQ(log.calls[0].dictionary, row->second.dictionary) << "type " << type;
        EXPECT_EQ(log.calls[0].secondDictionary, row->second.second) << "type " << type;
    }
}

TEST_F(DriverTest, FieldsWithoutUnitsAreNotDispatched) {
    CRURuzuTemplate tpl = Template({Field(0, 7), Field(1, 8), Field(2, 9)}, {Unit(2, L"L2")});
    post.RecogResultProcess(tpl, L"/d/");
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "merge"), 1);
    EXPECT_EQ(log.events.size(), 1u);  // a type-8 field without units is no zone line 1
}

TEST_F(DriverTest, ZoneLinesReachTheZoneCorrections) {
    struct Case {
        std::vector<int> types;
        bool checkMRZ;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {{8, 9}, true, {"PP 1 2"}},
        {{10, 9}, true, {"PP 1 2 visa"}},
        {{10, 8, 9}, true, {"PP 2 3"}},  // the later line 1 wins and clears the visa flag
        {{8, 9}, false, {}},
        {{25, 26}, false, {"VS 1 2"}},  // bCheckMRZ is not consulted for the visa zone
        {{10, 26, 25}, true, {"VS 3 2"}},  // line 2 before line 1 still pairs; 25 clears the flag
        {{42, 43}, true, {"PP 1 2"}},
    };
    for (const Case& c : cases) {
        log.events.clear();
        std::vector<COutPutResult> fields;
        std::vector<CRecogUnit> units;
        for (size_t i = 0; i < c.types.size(); ++i) {
            fields.push_back(Field(int(i), c.types[i]));
            fields.back().bCheckMRZ = c.checkMRZ;
            units.push_back(Unit(int(i), std::wstring(i + 1, L'A')));
        }
        CRURuzuTemplate tpl = Template(fields, units);
        post.RecogResultProcess(tpl, L"/d/");
        std::vector<std::string> zoneEvents;
        for (const auto& e : log.events)
            if (e != "merge") zoneEvents.push_back(e);
        EXPECT_EQ(zoneEvents, c.events) << c.types[0] << "," << c.types[1];
    }
}

TEST_F(DriverTest, UnitsOfOneIndexJoinInTemplateOrderWithTheirUnion) {
    CRecogUnit second = Unit(5, L"DEF", 100);
    second.rcUnit = Rect(100, -4, 130, 8);
    CRURuzuTemplate tpl = Template({Field(5, 20), Field(1, 20)}, {Unit(5, L"ABC"), Unit(7, L"lost"), second});
    post.RecogResultProcess(tpl, L"/d/");
    ASSERT_EQ(tpl.vecOutPutResult.size(), 2u);
    EXPECT_EQ(tpl.vecOutPutResult[0].nIndex, 1);  // sorted by nIndex
    const COutPutResult& field = tpl.vecOutPutResult[1];
    EXPECT_EQ(field.strResult, L"ABCDEF");
    EXPECT_EQ(field.rcField.left, 0);
    EXPECT_EQ(field.rcField.top, -4);
    EXPECT_EQ(field.rcField.right, 130);
    EXPECT_EQ(field.rcField.bottom, 10);
    EXPECT_EQ(tpl.m_vecAllRecogUnit.size(), 3u);
    EXPECT_TRUE(tpl.vecOutPutResult[0].strResult.empty());
    EXPECT_EQ(tpl.vecOutPutResult[0].nConfidence, 0);
}

TEST_F(DriverTest, EmptyOutputListRunsEveryStepOnNothing) {
    CRURuzuTemplate tpl = Template({}, {Unit(0, L"A")});
    EXPECT_EQ(post.RecogResultProcess(tpl, L"/d/"), 1);
    EXPECT_EQ(post.SpecialFieldProcess(tpl, tpl.vecOutPutResult), 1);
    EXPECT_EQ(post.m_strDataPath, L"/d/");
}

TEST(FieldConfidence, RunsOfAdjacentScoresCollectIntoTheirHighestBin) {
    struct Case {
        std::vector<std::pair<int, int>> distances;  // (best, second) per character
        int confidence;
    };
    const std::vector<Case> cases = {
        {{{20, 40}, {0, 10}}, 75},     // scores 50 and 100
        {{{50, 100}, {49, 100}}, 51},  // scores 50 and 51 collect into 51
        {{{10, 0}, {30, 20}}, 0},      // no second candidate; best not better
        {{}, 0},
    };
    for (const Case& c : cases) {
        CPostProcess post;
        CRecogUnit unit = Unit(0, std::wstring(c.distances.size(), L'A'));
        for (size_t i = 0; i < c.distances.size(); ++i) {
            unit.recogInfo.vecResult[i].wDistance[0] = uint16_t(c.distances[i].first);
            unit.recogInfo.vecResult[i].wDistance[1] = uint16_t(c.distances[i].second);
        }
        CRURuzuTemplate tpl = Template({Field(0, 20)});
        tpl.vecOutPutResult[0].nConfidence = 33;
        tpl.vecOutPutResult[0].vecFieldUnit.push_back(unit);
        post.calcFieldConfidence(tpl);
        EXPECT_EQ(tpl.vecOutPutResult[0].nConfidence, c.confidence);
    }
}

TEST_F(DriverTest, MergeRulesRunAfterFormattingAndEmptiedFieldsLoseTheirConfidence) {
    CRURuzuTemplate tpl = Template({Field(99, 20)}, {Unit(99, L"AB")});
    post.RecogResultProcess(tpl, L"/d/");
    EXPECT_TRUE(tpl.vecOutPutResult[0].strResult.empty());
    EXPECT_EQ(tpl.vecOutPutResult[0].nConfidence, 0);  // the characters scored 100 before
}

TEST(SexField, OnlyTheFirstCharacterDecides) {
    struct Case {
        int initType, language;
        std::wstring text, expected;
    };
    const std::wstring male = L"\u7537", female = L"\u5973";
    const std::vector<Case> cases = {
        {1, 0, L"F", female},        {1, 0, L"M", male},
        {1, 1, male + L"X", L"M"},   {4, 0, female, L"F"},
        {6, 0, L"F", L"F"},          {1, 0, L"X", L""},
        {1, 1, L"X", L""},           {1, 0, female + L"ABC", female + L"ABC"},
        {1, 1, L"MALE", L"MALE"},    {1, 0, L"", L""},
    };
    for (const Case& c : cases) {
        CPostProcess post;
        post.m_nInitType = c.initType;
        post.m_nLanguage = c.language;
        CRURuzuTemplate tpl = Template({Field(0, 1), Field(1, 20)});
        tpl.vecOutPutResult[0].strResult = c.text;
        tpl.vecOutPutResult[1].strResult = L"X";
        post.SexPostProcess(tpl);
        EXPECT_EQ(tpl.vecOutPutResult[0].strResult, c.expected);
        EXPECT_EQ(tpl.vecOutPutResult[1].strResult, L"X");
    }
}

TEST(PassportAuthority, CharactersAfterTheFirstWideGapAreDropped) {
    struct Case {
        int64_t fourthLeft;
        std::wstring expected;
    };
    // Characters 8 wide, 10 high: half the larger side is 5; the third ends at 28.
    for (const Case& c : {Case{34, L"ABC"}, Case{33, L"ABCD"}, Case{29, L"ABCD"}}) {
        CPostProcess post;
        CRecogUnit unit = Unit(0, L"ABCD");
        unit.recogInfo.vecResult[3].rcChar = Rect(c.fourthLeft, 0, c.fourthLeft + 8, 10);
        CRURuzuTemplate tpl = Template({Field(0, 24)}, {unit, Unit(0, L"EF", 200)});
        post.RecogResultProcess(tpl, L"/d/");
        EXPECT_EQ(tpl.vecOutPutResult[0].strResult, c.expected + L"EF");
    }
}

TEST_F(DriverTest, DerivedFieldsFillTheirTargets) {
    CRURuzuTemplate tpl = Template({Field(0, 20), Field(1, 20), Field(2, 20), Field(3, 20)},
                                   {Unit(0, L"XLAKBFG"), Unit(2, L"WXYZ")});
    tpl.vecOutPutResult[2].nContentType = 2;
    CDeriveUnit plain;
    plain.nIndex = 1;
    plain.nSrcRecogUnitIndex = 0;
    plain.nStartCharIndex = 1;
    plain.nEndCharIndex = 3;
    CDeriveUnit name = plain;
    name.nType = CDeriveUnit::kChineseName;
    name.nIndex = 2;  // target text of 4 characters: only the content type changes
    CDeriveUnit shortName = name;
    shortName.nIndex = 3;
    shortName.nEndCharIndex = 4;  // LAKB: the code B0A1 written as letters
    CDeriveUnit missing = plain;
    missing.nSrcRecogUnitIndex = 42;
    missing.strContent = L"kept";
    tpl.vecDeriveUnit = {plain, name, shortName, missing};
    post.RecogResultProcess(tpl, L"/d/");
    EXPECT_EQ(tpl.vecOutPutResult[1].strResult, L"kept");  // the last unit of another type wins
    EXPECT_EQ(tpl.vecOutPutResult[2].strResult, L"WXYZ");
    EXPECT_EQ(tpl.vecOutPutResult[2].nContentType, 1);
    EXPECT_EQ(tpl.vecOutPutResult[3].strResult, L"\u554A");
    EXPECT_EQ(tpl.vecOutPutResult[3].rcField.right, tpl.vecOutPutResult[0].rcField.right);
    EXPECT_EQ(tpl.vecDeriveUnit[3].strContent, L"kept");
}

TEST_F(DriverTest, FreeDicDataReleasesTheDictionariesInOrder) {
    post.FreeDicData();
    auto role = [](FieldRole r) { return "free role " + std::to_string(static_cast<int>(r)); };
    EXPECT_EQ(log.events, std::vector<std::string>({role(FieldRole::kCheckIssueAuthority),
                                                    role(FieldRole::kITSIssueAuthority),
                                                    role(FieldRole::kCheckModel), "free countries", "free merge",
                                                    role(FieldRole::kCheckPlace)}));
}

TEST_F(DriverTest, AProcessorThatShortensTheListLeavesNoStalePosition) {
    struct Shortening : CFieldProcessor {
        void Process(CFieldCall& call) override { call.fields.resize(1); }
    };
    post.Links().processors.Register(FieldRole::kCheckPlateNumber, std::make_shared<Shortening>());
    // Zone lines recorded at positions 1 to 4, then the plate field at 5 cuts the list to one field.
    CRURuzuTemplate tpl = Template({Field(0, 20), Field(1, 8), Field(2, 9), Field(3, 42), Field(4, 43), Field(5, 15)},
                                   {Unit(0, L"A"), Unit(1, L"P<"), Unit(2, L"L2"), Unit(3, L"P"), Unit(4, L"X"),
                                    Unit(5, L"Z")});
    EXPECT_EQ(post.RecogResultProcess(tpl, L"/d/"), 1);
    EXPECT_EQ(tpl.vecOutPutResult.size(), 1u);
    EXPECT_EQ(log.events, std::vector<std::string>({"merge"}));
}

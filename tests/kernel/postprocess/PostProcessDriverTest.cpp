// The post-processing driver: the check each of the 45 recognition types runs (a field of that
// type whose real check visibly changes it, with small dictionaries written here), the zone-line
// steps, units attached to fields, confidences, derived fields, the passport-authority cut, the
// merge step, the sex field and the dictionaries FreeDicData releases.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "kernel/dictionaries/CharacterRecords.h"
#include "PostProcessFixture.h"
#include "TestSupport.h"
#include "kernel/template/MergeUnit.h"

using namespace postprocess_test;

namespace {

// Every process-wide dictionary list the checks load once.
void ResetDictionaryLists() {
    CAddress::ResetDictionaries();
    CAddressOfJapan::ResetDictionary();
    CIssueAuthority::Free();
    CIssueAuthority::Free4ITS();
    CBirthIssuePlace::Free();
    CBrandModel::Free();
}

// A unit of output index 0 holding chars; its rectangle is their union.
CRecogUnit UnitOf(std::vector<_OCR_RESULT> chars) {
    CRecogUnit unit;
    unit.recogInfo.vecResult = std::move(chars);
    unit.recogInfo.vecRawResult = unit.recogInfo.vecResult;
    if (!unit.recogInfo.vecResult.empty()) {
        unit.rcUnit = unit.recogInfo.vecResult.front().rcChar;
        for (const _OCR_RESULT& r : unit.recogInfo.vecResult) unit.rcUnit = UnionRect(unit.rcUnit, r.rcChar);
    }
    return unit;
}

// Characters reading text, 20 x 20 at a pitch of 22, each best candidate at distance 100
// against 1000 for the others.
std::vector<_OCR_RESULT> Sure(const std::wstring& text) {
    std::vector<_OCR_RESULT> chars = testsupport::OcrLineAt(text, 0, 22, 20, 20);
    for (_OCR_RESULT& r : chars) {
        r.wDistance[0] = 100;
        for (int k = 1; k < 10; ++k) r.wDistance[k] = 1000;
    }
    return chars;
}

_OCR_RESULT Boxed(wchar_t code, tagRECT box) {
    _OCR_RESULT r = testsupport::OcrChar(std::wstring(1, code));
    r.rcChar = box;
    return r;
}

// A data directory with a small dictionary of every kind the checks read, written at the paths
// the type table names.
class DriverDictionaries : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDictionaryLists();
        m_data = std::make_unique<testsupport::DataDirectory>(testsupport::TempDir());
        Write("IDCDF/ProvName.dat", {L"$京", L"#北京", L"#北京市", L"$冀", L"#河北", L"#河北省", L"$end", L"北京市:",
                                     L"朝阳区", L"河北省:", L"石家庄市"});
        Write("IDCDF/Special.dat", {L"朝扬-朝阳"});
        Write("IDCDF/SidIssueAuthority.dat", {L"朝阳县公安局"});
        Write("IDCDF/ITSIssueAuthority.dat", {L"AAAA"});
        Write("IDCDF/ITSIssueAuthoritySmall.dat", {L"BBBB"});
        Write("IDCDF/IssueAndBirth.dat", {L"河北省"});
        Write("IDCDF/BrandModel.dat", {L"解放牌"});
        Write("IDCDF/AddressOfJapan.dat", {L"$品", L"#品川", L"$end", L"東京都:", L"港区", L"\\芝公園"});
    }
    void TearDown() override { ResetDictionaryLists(); }
    void Write(const std::string& name, const std::vector<std::wstring>& lines) {
        testsupport::WriteDictionary(*m_data, name, lines);
    }
    std::wstring Dir() const { return m_data->WidePath(); }

    std::unique_ptr<testsupport::DataDirectory> m_data;
};

// Zone lines: passport line 1 with a stray 'K' at 42, after its filler run (kept by the visa
// correction, which fills up to 41 only), and a matching line 2.
const std::wstring kZoneLine1 = L"P<UTOERIKSSON<<ANNA<MARIA" + std::wstring(17, L'<') + L"K<";
const std::wstring kZoneLine1Fixed = L"P<UTOERIKSSON<<ANNA<MARIA" + std::wstring(19, L'<');
const std::wstring kZoneLine2 = L"L898902C36UTO7408122F1204159ZE184226B<<<<<10";

}  // namespace

TEST(RecogTypeDispatch, TypesWithoutACheckLeaveTheFieldUnchanged) {
    CPostProcess post;
    for (int type : {-1, 3, 4, 5, 11, 20, 22, 32, 33, 35, 36, 37, 38, 40, 45}) {
        CRURuzuTemplate tpl = Template({Field(0, type)}, {Unit(0, L"AB7")});
        post.RecogResultProcess(tpl, L"/data/");
        EXPECT_EQ(tpl.vecOutPutResult[0].strResult, L"AB7") << "type " << type;
    }
}

TEST_F(DriverDictionaries, EachRecognitionTypeRunsItsCheck) {
    CRecogUnit ethnicity = UnitOf(Sure(L"民族汉"));
    for (auto& r : ethnicity.recogInfo.vecResult) r.wDistance[1] = 500;
    CRecogUnit name = UnitOf(Sure(L"王小明"));
    CRecogUnit latin = UnitOf(testsupport::OcrLine(L"ABC"));
    for (const _OCR_RESULT& r : latin.recogInfo.vecResult) latin.recogInfo.locateInfo.vecRect.push_back(r.rcChar);
    std::vector<_OCR_RESULT> special = Sure(L"北京巿朝阳区建国路");
    special[2].wCandidate[1] = u'市';
    const CRecogUnit date = UnitOf(testsupport::OcrLineAt(L"2019年05月12日", 0, 12, 10, 20));
    std::vector<_OCR_RESULT> expiry = Sure(L"20150101-20450101");
    expiry[11].wCandidate[1] = L'2';
    for (int k = 1; k < 10; ++k) expiry[11].wDistance[k] = static_cast<uint16_t>(200 + k);
    // The engine number is cut at the VIN's left edge: a template with a VIN field.
    CRURuzuTemplate withVIN = Template({Field(6, 20)}, {Unit(6, L"1M8GDM9AXKP042788")});
    struct Case {
        int type;
        std::vector<CRecogUnit> units;
        std::wstring expected;
        CRURuzuTemplate tpl = CRURuzuTemplate();
    };
    const std::vector<Case> cases = {
        {0, {ethnicity, name}, L"王小明"},                                   // strict name: the ethnicity line goes
        {2, {UnitOf(Sure(L"汊族"))}, L"汉族"},                               // nation
        {6, {UnitOf(Sure(L"京市朝阳区建国路"))}, L"北京市朝阳区建国路"},     // address: ProvName.dat
        {6, {UnitOf(Sure(L"北京市朝扬区建国路"))}, L"北京市朝阳区建国路"},   // address: Special.dat
        {6, {UnitOf(special)}, L"北京市朝阳区建国路"},
        {7, {UnitOf(Sure(L"911010519491231002X"))}, L"11010519491231002X"},   // identity number
        {29, {UnitOf(Sure(L"911010519491231002X"))}, L"11010519491231002X"},  // residence-permit number
        {12, {UnitOf(Sure(L"河比省"))}, L"河北省"},                           // places: IssueAndBirth.dat
        {13, {UnitOf(Sure(L"河北"))}, L"河北省"},
        {14, {UnitOf(testsupport::OcrLine(L"X解放牌CA"))}, L"解放牌CA"},      // brand: BrandModel.dat
        {15, {UnitOf(Sure(L"X京A12345"))}, L"京A12345"},                      // plate
        {16, {UnitOf(testsupport::OcrLine(L"朝阳县"))}, L"朝阳县公安局"},     // SidIssueAuthority.dat
        {17, {latin}, L""},                                                   // extended name check
        {18, {UnitOf(testsupport::OcrLine(L"71M8GDM9AXKP042788"))}, L"1M8GDM9AXKP042788"},  // VIN
        {19, {UnitOf(testsupport::OcrLineAt(L"AB4G63S4M", -24, 12, 10, 20))}, L"4G63S4M", withVIN},  // engine number
        {21, {date}, L"20190512"},                                            // vehicle dates
        {41, {date}, L"20190512"},
        {23, {UnitOf({Boxed(u'王', {0, 0, 30, 30}), Boxed(u'一', {35, 25, 65, 29}), Boxed(u'林', {70, 0, 100, 30})})},
         L"王林"},                                                            // driving-licence name
        {27, {UnitOf({testsupport::OcrChar(L"C"), testsupport::OcrChar(L"1"), testsupport::OcrChar(L"71")})},
         L"C1"},                                                              // driving-licence class
        {28, {UnitOf(testsupport::OcrLine(L"HKA123456(3)"))}, L"A123456(3)"},  // Hong Kong identity number
        {30, {UnitOf(testsupport::OcrLine(L"AAAX"))}, L"AAAA"},               // ITSIssueAuthority.dat
        {39, {UnitOf(testsupport::OcrLine(L"BBBX"))}, L"BBBB"},               // ITSIssueAuthoritySmall.dat
        {31, {UnitOf(expiry)}, L"20150101-20250101"},                         // identity card's validity
        {34, {UnitOf(testsupport::OcrLineAt(L"東京部港区芝公園", 0, 22, 20, 20))}, L"東京都港区芝公園"},  // Japan
        // 44, the Arabic address re-reading, needs the recognition kernel: AraAddressTest reaches
        // it through the post-processor with scripted engines.
    };
    CPostProcess post;
    for (const Case& c : cases) {
        std::wstring read;
        for (const CRecogUnit& unit : c.units) read += CodeText(unit.recogInfo.vecResult);
        ASSERT_NE(read, c.expected) << "type " << c.type;
        EXPECT_EQ(Processed(post, 20, c.units, Dir(), c.tpl), read) << "type " << c.type << " as the default type";
        EXPECT_EQ(Processed(post, c.type, c.units, Dir(), c.tpl), c.expected) << "type " << c.type;
    }
}

TEST_F(DriverDictionaries, DictionariesStayLoadedUntilFreeDicData) {
    // The identity card's and the other cards' authorities, places, brands, the country names and
    // the merge rules' commercial-code table: read once, kept when the file goes, read again
    // (and so missed) after FreeDicData.
    testsupport::WriteDictionary(*m_data, "IDCDF/country_names.dat", {L"UTO|Utopia|乌"});
    testsupport::WriteDictionary(*m_data, "IDCDF/chinese_commercial_code.dat", {L"0001,一,壹", L"0007,七,柒"});
    CPostProcess post;
    auto passportName = [&] {
        CRURuzuTemplate tpl = Template({FilledField(0, 20, L"UTO")});
        tpl.vecOutPutResult[0].bCountryCode = true;
        tpl.bVariableName = true;
        const std::wstring name = L"Passport";
        std::copy(name.begin(), name.end(), tpl.engDocumentName);
        tpl.engDocumentName[name.size()] = 0;
        wchar_t buffer[64];
        int length = 64;
        EXPECT_EQ(post.GetRURuzuName(tpl, 1, buffer, length), 0);
        return std::wstring(buffer);
    };
    auto merged = [&] {
        CRURuzuTemplate tpl = Template({Field(1, 20), Field(2, 20)},
                                       {Unit(1, L"0001 0007"), Unit(2, L"一X八")});
        CMergeUnit rule;
        rule.nOperateType = 37;
        rule.nSrcUnitIndex = 1, rule.nSrcUnitType = CMergeUnit::kOutputField;
        rule.nDestUnitIndex = 2, rule.nDestUnitType = CMergeUnit::kOutputField;
        tpl.vecMergeUnit = {rule};
        post.RecogResultProcess(tpl, Dir());
        return std::wstring(tpl.vecOutPutResult[1].strResult.c_str());
    };
    struct Dictionary {
        std::string file;
        std::function<std::wstring()> read;
        std::wstring loaded, missing;
    };
    const std::vector<Dictionary> dictionaries = {
        {"IDCDF/SidIssueAuthority.dat",
         [&] { return Processed(post, 16, {UnitOf(testsupport::OcrLine(L"朝阳县"))}, Dir()); }, L"朝阳县公安局",
         L"朝阳县"},
        {"IDCDF/ITSIssueAuthority.dat",
         [&] { return Processed(post, 30, {UnitOf(testsupport::OcrLine(L"AAAX"))}, Dir()); }, L"AAAA", L"AAAX"},
        {"IDCDF/IssueAndBirth.dat", [&] { return Processed(post, 12, {UnitOf(Sure(L"河比省"))}, Dir()); }, L"河北省",
         L"河比省"},
        {"IDCDF/BrandModel.dat",
         [&] { return Processed(post, 14, {UnitOf(testsupport::OcrLine(L"X解放牌CA"))}, Dir()); }, L"解放牌CA",
         L"X解放牌CA"},
        {"IDCDF/country_names.dat", [&] {
             post.m_strDataPath = Dir();
             return passportName();
         },
         L"Utopia Passport", L"Passport"},
        {"IDCDF/chinese_commercial_code.dat", merged, L"壹柒", L"一X八"},
    };
    for (const Dictionary& d : dictionaries) EXPECT_EQ(d.read(), d.loaded) << d.file;
    for (const Dictionary& d : dictionaries) m_data->Remove(d.file);
    for (const Dictionary& d : dictionaries) EXPECT_EQ(d.read(), d.loaded) << d.file << " kept";
    post.FreeDicData();
    for (const Dictionary& d : dictionaries) EXPECT_EQ(d.read(), d.missing) << d.file << " released";
}

TEST(ZoneSteps, FieldsWithoutUnitsAreNotDispatched) {
    // A later type-8 field without units does not take zone line 1's place; a type-7 field
    // without units stays empty.
    COutPutResult line1 = Field(0, 8), empty = Field(1, 8), line2 = Field(2, 9), number = Field(3, 7);
    line1.bCheckMRZ = empty.bCheckMRZ = line2.bCheckMRZ = true;
    CRURuzuTemplate tpl = Template({line1, empty, line2, number}, {Unit(0, kZoneLine1), Unit(2, kZoneLine2)});
    CPostProcess post;
    post.RecogResultProcess(tpl, L"/d/");
    EXPECT_EQ(tpl.vecOutPutResult[0].strResult, kZoneLine1Fixed);
    EXPECT_EQ(tpl.vecOutPutResult[1].strResult, L"");
    EXPECT_EQ(tpl.vecOutPutResult[2].strResult, kZoneLine2);
    EXPECT_EQ(tpl.vecOutPutResult[3].strResult, L"");
}

TEST(ZoneSteps, ZoneLinesReachTheZoneCorrections) {
    // Each field reads the line its type asks for; the passport correction clears line 1's stray
    // 'K' (or keeps it with the visa flag on), the visa correction cuts a visa line 1 of 38
    // characters to 36.
    const std::wstring visa1 = L"V<UTOERIKSSON<<ANNA<MARIA" + std::wstring(13, L'<');
    const std::wstring visa1Cut = visa1.substr(0, 36);
    const std::wstring visa2 = L"L8988901C4XXX4009078F96121096ZE18422";
    ASSERT_EQ(visa1.size(), 38u);
    struct Case {
        std::vector<int> types;
        bool checkMRZ;
        std::vector<std::wstring> expected;
    };
    const std::wstring K = kZoneLine1, fixed = kZoneLine1Fixed, L2 = kZoneLine2;
    const std::vector<Case> cases = {
        {{8, 9}, true, {fixed, L2}},
        {{10, 9}, true, {K, L2}},                // the visa flag keeps positions 41 on
        {{10, 8, 9}, true, {K, fixed, L2}},      // the later line 1 wins and clears the visa flag
        {{8, 9}, false, {K, L2}},
        {{25, 26}, false, {visa1Cut, visa2}},    // bCheckMRZ is not consulted for the visa zone
        {{26, 25}, true, {visa2, visa1Cut}},     // line 2 before line 1 still pairs
        {{10, 9, 25, 26}, true, {fixed, L2, visa1Cut, visa2}},  // 25 clears the visa flag
        {{42, 43}, true, {fixed, L2}},
    };
    CPostProcess post;
    for (const Case& c : cases) {
        std::vector<COutPutResult> fields;
        std::vector<CRecogUnit> units;
        for (size_t i = 0; i < c.types.size(); ++i) {
            fields.push_back(Field(int(i), c.types[i]));
            fields.back().bCheckMRZ = c.checkMRZ;
            const int t = c.types[i];
            const std::wstring& text = t == 9 || t == 43 ? L2 : t == 25 ? visa1 : t == 26 ? visa2 : K;
            units.push_back(Unit(int(i), text, 1000 * int64_t(i)));
        }
        CRURuzuTemplate tpl = Template(fields, units);
        post.RecogResultProcess(tpl, L"/d/");
        ASSERT_EQ(tpl.vecOutPutResult.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(tpl.vecOutPutResult[i].strResult, c.expected[i]) << c.types[0] << "," << c.types[1] << ": " << i;
    }
}

TEST(Driver, UnitsOfOneIndexJoinInTemplateOrderWithTheirUnion) {
    CPostProcess post;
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

TEST(Driver, EmptyOutputListRunsEveryStepOnNothing) {
    CPostProcess post;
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

TEST(Driver, MergeRulesRunAfterFormattingAndEmptiedFieldsLoseTheirConfidence) {
    // Rule 1 copies the empty field 98 over field 99.
    CMergeUnit rule;
    rule.nOperateType = 1;
    rule.nSrcUnitIndex = 98, rule.nSrcUnitType = CMergeUnit::kOutputField;
    rule.nDestUnitIndex = 99, rule.nDestUnitType = CMergeUnit::kOutputField;
    CRecogUnit sure = Unit(99, L"AB");
    for (_OCR_RESULT& r : sure.recogInfo.vecResult) r.wDistance[1] = 10;  // each character scores 100
    CRURuzuTemplate tpl = Template({Field(98, 20), Field(99, 20)}, {sure});
    tpl.vecMergeUnit = {rule};
    CPostProcess post;
    post.RecogResultProcess(tpl, L"/d/");
    EXPECT_TRUE(tpl.vecOutPutResult[1].strResult.empty());
    EXPECT_EQ(tpl.vecOutPutResult[1].nConfidence, 0);
    tpl.vecMergeUnit.clear();
    post.RecogResultProcess(tpl, L"/d/");
    EXPECT_EQ(tpl.vecOutPutResult[1].strResult, L"AB");
    EXPECT_EQ(tpl.vecOutPutResult[1].nConfidence, 100);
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

TEST(Driver, DerivedFieldsFillTheirTargets) {
    CPostProcess post;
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

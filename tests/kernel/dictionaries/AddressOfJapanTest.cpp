#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "OcrLines.h"
#include "TestSupport.h"
#include "kernel/dictionaries/AddressOfJapan.h"
#include "kernel/dictionaries/CharacterRecords.h"
#include "../postprocess/PostProcessFixture.h"

using namespace libRURuzuKernal;
using testsupport::OcrChar;
using testsupport::OcrLine;

namespace {

CRecogUnit Unit(const std::wstring& text) {
    CRecogUnit unit;
    unit.recogInfo.vecResult = testsupport::OcrLineAt(text, 0, 22, 20, 20);
    return unit;
}

std::wstring Text(const COutPutResult& field) { return CodeText(field.vecFieldUnit[0].recogInfo.vecResult); }

const std::vector<std::wstring> kPlaces{L"$品", L"#品川", L"$end", L"東京都:", L"港区", L"\\芝公園", L"新宿区",
                                        L"大阪府:",  L"大阪市", L"\\北区",   L"\\中央区"};

class AddressOfJapanTest : public ::testing::Test {
protected:
    void SetUp() override {
        CAddressOfJapan::ResetDictionary();
        CAddress::ResetDictionaries();
        m_data = std::make_unique<testsupport::DataDirectory>(testsupport::TempDir());
        Write(kPlaces);
    }
    void TearDown() override { CAddressOfJapan::ResetDictionary(); }
    void Write(const std::vector<std::wstring>& lines) {
        m_path = CStdStr<wchar_t>(m_data->WriteRaw("IDCDF/AddressOfJapan.dat", testsupport::Utf16LeLines(lines)).c_str());
    }
    int Check(COutPutResult& field) { return m_address.CheckAddressOfJap(field, m_path); }

    std::unique_ptr<testsupport::DataDirectory> m_data;
    CStdStr<wchar_t> m_path;
    CAddressOfJapan m_address;
};

}  // namespace

TEST_F(AddressOfJapanTest, MainAddressEndsAtTheMunicipalityMark) {
    const struct {
        const wchar_t* text;
        const wchar_t* main;
        bool found;
    } cases[] = {
        {L"東京都港区芝公園", L"東京都港区", true},              // 都 at 2, then 区 with no 市 or 町 after it
        {L"大阪府大阪市北区梅田", L"大阪府大阪市北区", true},    // 市 at 5 finds 区 at 7
        {L"北海道札幌市中央区北一条", L"北海道札幌市中央区", true},
        {L"長野県北佐久郡軽井沢町長倉", L"長野県北佐久郡軽井沢町", true},  // 郡 finds 町
        {L"京都市左京区吉田", L"京都市左京区", true},            // marks before position 2 do not count
        {L"山田市東郡西区", L"山田市", true},                    // a 郡 before the 区 keeps the 市
        {L"横浜市港北区日吉町", L"横浜市港北区", true},
        {L"静岡県熱海", L"静岡県", false},                       // only a prefecture
        {L"芝公園一丁目", L"", false},
        {L"東京", L"", false},                                   // fewer than three characters
    };
    for (const auto& c : cases) {
        std::vector<_OCR_RESULT> chars = OcrLine(c.text);
        CWideChars main{L'x'};
        bool found = !c.found;
        m_address.FindMainAddressOfJap(chars, main, found);
        EXPECT_EQ(std::wstring(main.begin(), main.end()), c.main) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
    // Without a mark, 都 or 区 among the further candidates of a character is promoted.
    std::vector<_OCR_RESULT> chars = OcrLine(L"東京部港");
    chars[2] = OcrChar(L"部郡都");
    CWideChars main;
    bool found = false;
    m_address.FindMainAddressOfJap(chars, main, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(std::wstring(main.begin(), main.end()), L"東京都");
    EXPECT_EQ(chars[2].wCandidate[0], u'都');
    EXPECT_EQ(chars[2].wCandidate[2], u'部');
}

TEST_F(AddressOfJapanTest, FieldsAlignedWithThePlaceTree) {
    const struct {
        std::vector<std::wstring> units;
        int answer;
        const wchar_t* result;
    } cases[] = {
        {{L"東京部港区芝公園"}, 0, L"東京都港区芝公園"},
        {{L"大坂府大阪市北区梅田"}, 0, L"大阪府大阪市北区梅田"},
        {{L"東京都", L"港区芝公", L"園"}, 0, L"東京都港区芝公園"},  // units merged into the first
        {{L"東京"}, 0, L"東京"},                                    // too short to align
        {{L"芝公園一丁目"}, 0, L"芝公園一丁目"},                    // no main address
        {{L"-東京都港区芝公園-"}, 0, L"東京都港区芝公園"},          // hyphens at the ends dropped
        {{L""}, 1, L""},
    };
    for (const auto& c : cases) {
        COutPutResult field;
        for (const std::wstring& text : c.units) field.vecFieldUnit.push_back(Unit(text));
        EXPECT_EQ(Check(field), c.answer) << c.units[0];
        ASSERT_EQ(field.vecFieldUnit.size(), c.answer ? c.units.size() : 1u) << c.units[0];
        EXPECT_EQ(Text(field), c.result) << c.units[0];
    }
    COutPutResult none;
    EXPECT_EQ(Check(none), 1);
    // The Chinese province tree is untouched.
    EXPECT_TRUE(CAddress::m_vecAddressRead.empty());
    EXPECT_FALSE(CAddress::bLoadProvinceFile);
}

TEST_F(AddressOfJapanTest, DictionaryLoadedOnceWithThePlaceNameSyntax) {
    COutPutResult field;
    field.vecFieldUnit.push_back(Unit(L"東京部港区芝公園"));
    m_data->Remove("IDCDF/AddressOfJapan.dat");
    EXPECT_EQ(Check(field), 1);  // missing: the field is left as read and the next field tries again
    EXPECT_EQ(Text(field), L"東京部港区芝公園");
    EXPECT_FALSE(CAddressOfJapan::bLoadAddOfJap);

    Write(kPlaces);
    EXPECT_EQ(Check(field), 0);
    EXPECT_TRUE(CAddressOfJapan::bLoadAddOfJap);
    const auto& tree = CAddressOfJapan::m_vecAddressOfJap;
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].m_vecSecond.size(), 2u);
    EXPECT_EQ(tree[1].m_vecSecond[0].m_vecThird.size(), 2u);
    ASSERT_EQ(CAddressOfJapan::m_vecDriveAddressRead.size(), 1u);
    EXPECT_TRUE(CAddress::m_vecDriveAddressRead.empty());

    // Read once: a changed file is not read again.
    Write({L"東京都:", L"港区"});
    field.vecFieldUnit = {Unit(L"東京部港区芝公園")};
    EXPECT_EQ(Check(field), 0);
    EXPECT_EQ(tree.size(), 2u);

    // LoadAddOfJap itself neither tests nor sets the flag.
    std::vector<CGroupAddress> other;
    EXPECT_EQ(m_address.LoadAddOfJap(other, m_path), 0);
    EXPECT_EQ(other.size(), 1u);
    EXPECT_EQ(m_address.LoadAddOfJap(other, CStdStr<wchar_t>(L"/nonexistent/AddressOfJapan.dat")), 1);
}

TEST_F(AddressOfJapanTest, MalformedDictionariesLeaveFieldsReadable) {
    const std::vector<std::vector<std::wstring>> files{
        {},
        {L"::::", L"\\\\\\", L"++++", L"$", L"#"},
        {L"港区", L"\\芝公園", L"+一丁目"},  // levels without a prefecture
        {L"東京都:", L"+一丁目", L"\\芝公園", L"港区:"},
    };
    for (const auto& lines : files) {
        CAddressOfJapan::ResetDictionary();
        Write(lines);
        COutPutResult field;
        field.vecFieldUnit.push_back(Unit(L"東京部港区芝公園"));
        EXPECT_EQ(Check(field), 0) << lines.size();
        EXPECT_EQ(field.vecFieldUnit[0].recogInfo.vecResult.size(), 8u) << lines.size();
    }
}

TEST_F(AddressOfJapanTest, PostProcessorReachesTheCheck) {
    // The post-processor reads the dictionary of its data directory.
    CPostProcess post;
    EXPECT_EQ(postprocess_test::Processed(post, 34, {Unit(L"東京部港区芝公園")}, m_data->WidePath()), L"東京都港区芝公園");
}

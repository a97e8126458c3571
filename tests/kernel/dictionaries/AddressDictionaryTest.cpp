/*
 * Loads small dictionary files written by each test and compares the resulting tables with the
 * lines that went in. The province loader fills a four-level place tree and a list of plate
 * entries, while the special-pair loader fills two parallel lists. Tables, load flags and line
 * reports are static in CAddress, so the order of loads and resets within a test decides what a
 * call does.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kernel/dictionaries/Address.h"
#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "TestSupport.h"

using namespace libRURuzuKernal;

namespace {

CWideChars W(const std::wstring& s) { return CWideChars(s.begin(), s.end()); }

class AddressDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        CAddress::ResetDictionaries();
        m_data = std::make_unique<testsupport::DataDirectory>(testsupport::TempDir());
    }
    void TearDown() override { CAddress::ResetDictionaries(); }
    // closeLast is handed on to Utf16LeLines; SpecialPairs passes false and still expects its last
    // pair to be loaded.
    CStdStr<wchar_t> Write(const char* name, const std::vector<std::wstring>& lines, bool closeLast = true) {
        return CStdStr<wchar_t>(m_data->WriteRaw(name, testsupport::Utf16LeLines(lines, closeLast)).c_str());
    }
    // Loads into the static tree itself, since the tests read the result back from there.
    int LoadProvinces(const std::vector<std::wstring>& lines) {
        return m_address.LoadProvinceFile(CAddress::m_vecAddressRead, Write("IDCDF/ProvName.dat", lines));
    }

    std::unique_ptr<testsupport::DataDirectory> m_data;
    CAddress m_address;
};

}  // namespace

TEST_F(AddressDictionaryTest, ProvinceTreeLevelsAndPlateEntries) {
    // The first character gives a line its level: $ and # belong to the plate section, a backslash
    // marks the third level and + the fourth. A closing colon marks a province, and an unmarked
    // line is a city. Blanks inside a name are dropped, so the spaced-out name still gives 北京市.
    ASSERT_EQ(LoadProvinces({L"$京", L"#北京", L"#北京市", L"$津", L"#天津", L"北 京 市:", L"东城区", L"\\东华门街道",
                             L"+王府井", L"+景山", L"西城区", L"\\月坛街道", L"天津市:", L"和平区", L"这行没有标记"}),
              0);
    const auto& tree = CAddress::m_vecAddressRead;
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].m_vecName, W(L"北京市"));
    ASSERT_EQ(tree[0].m_vecSecond.size(), 2u);  // the unmarked line after the county is a new city
    const CSecondAddress& city = tree[0].m_vecSecond[0];
    EXPECT_EQ(city.m_vecName, W(L"东城区"));
    ASSERT_EQ(city.m_vecThird.size(), 1u);
    EXPECT_EQ(city.m_vecThird[0].m_vecName, W(L"东华门街道"));
    // Both + lines hang on the third-level entry opened last, in file order.
    EXPECT_EQ(city.m_vecThird[0].m_vecFourth, (std::vector<CWideChars>{W(L"王府井"), W(L"景山")}));
    EXPECT_EQ(tree[0].m_vecSecond[1].m_vecName, W(L"西城区"));
    ASSERT_EQ(tree[0].m_vecSecond[1].m_vecThird.size(), 1u);
    EXPECT_EQ(tree[1].m_vecName, W(L"天津市"));
    // Each city belongs to its own province only (no carry-over into the next one).
    ASSERT_EQ(tree[1].m_vecSecond.size(), 2u);
    // The second city of this province is the last line of the file, which has no mark and is
    // therefore taken as a city.
    EXPECT_EQ(tree[1].m_vecSecond[0].m_vecName, W(L"和平区"));
    EXPECT_TRUE(tree[1].m_vecSecond[0].m_vecThird.empty());

    // The entry of 津 is still open when the plate section ends.
    ASSERT_EQ(CAddress::m_vecDriveAddressRead.size(), 1u);
    // An entry is stored when the next $ line closes it, as $津 does here for 京.
    EXPECT_EQ(CAddress::m_vecDriveAddressRead[0].m_vecKey, W(L"京"));
    EXPECT_EQ(CAddress::m_vecDriveAddressRead[0].m_vecDriveName, (std::vector<CWideChars>{W(L"北京"), W(L"北京市")}));
    EXPECT_TRUE(CAddress::bLoadProvinceFile);
}

TEST_F(AddressDictionaryTest, LoadsOncePerProcessAndRetriesAfterAMissingFile) {
    // A failed load leaves the flag down, which is what lets the next call try again.
    EXPECT_EQ(m_address.LoadProvinceFile(CAddress::m_vecAddressRead, CStdStr<wchar_t>(L"/nonexistent/ProvName.dat")), 1);
    EXPECT_FALSE(CAddress::bLoadProvinceFile);
    ASSERT_EQ(LoadProvinces({L"北京市:"}), 0);
    EXPECT_EQ(CAddress::m_vecAddressRead.size(), 1u);
    // The file now names two provinces, yet the call succeeds and the tree keeps its one. To read
    // a different file, ResetDictionaries must come first.
    ASSERT_EQ(LoadProvinces({L"北京市:", L"天津市:"}), 0);  // already loaded: untouched
    EXPECT_EQ(CAddress::m_vecAddressRead.size(), 1u);
}

TEST_F(AddressDictionaryTest, ByteOrderMarkOnlyAndMalformedLines) {
    // A file without lines counts as loaded: the call succeeds and the flag goes up over an empty
    // tree. That is why the second half of the test has to reset before it loads again.
    ASSERT_EQ(LoadProvinces({}), 0);
    EXPECT_TRUE(CAddress::m_vecAddressRead.empty());
    EXPECT_TRUE(CAddress::bLoadProvinceFile);

    CAddress::ResetDictionaries();
    // A city before any province belongs to no province and is dropped; a line of no kind is
    // ignored and counted.
    ASSERT_EQ(LoadProvinces({L"孤城区", L"北京市:", L"东城区"}), 0);
    ASSERT_EQ(CAddress::m_vecAddressRead.size(), 1u);
    EXPECT_EQ(CAddress::m_vecAddressRead[0].m_vecSecond.size(), 1u);
    // The counted line is 孤城区; the other two are stored as a province and its city.
    EXPECT_EQ(CAddress::m_provinceReport.nIgnoredLines, 1);
}

TEST_F(AddressDictionaryTest, SpecialPairs) {
    std::vector<CWideChars> src, des;
    EXPECT_EQ(m_address.LoadSpecialAddressFile(src, des, CStdStr<wchar_t>(L"/nonexistent/Special.dat")), 1);
    EXPECT_FALSE(CAddress::bLoadSpecialFile);
    // The blank inside 京 市 is removed, as in the province file.
    const auto path = Write("IDCDF/Special.dat", {L"京 市-北京市", L"没有分隔", L"朝扬-朝阳"}, false);
    ASSERT_EQ(m_address.LoadSpecialAddressFile(src, des, path), 0);
    EXPECT_EQ(src, (std::vector<CWideChars>{W(L"京市"), W(L"朝扬")}));
    EXPECT_EQ(des, (std::vector<CWideChars>{W(L"北京市"), W(L"没有分隔"), W(L"朝阳")}));
    EXPECT_EQ(CAddress::m_specialReport.nIgnoredLines, 1);
    EXPECT_TRUE(CAddress::bLoadSpecialFile);
}

TEST_F(AddressDictionaryTest, ArrayReaderStopsAtTheCapacity) {
    const auto path = Write("IDCDF/ProvName.dat", {L"  北京市:  ", L" 东城区 ", L"天津市:", L"河北省:"});
    // Exactly as long as the capacity passed below, so storing the third province would write past
    // the end of the array.
    CGroupAddress provinces[2];
    ASSERT_EQ(m_address.LoadProvinceFileEx(provinces, 2, path), 0);
    EXPECT_EQ(provinces[0].m_vecName, W(L"北京市"));
    ASSERT_EQ(provinces[0].m_vecSecond.size(), 1u);
    EXPECT_EQ(provinces[0].m_vecSecond[0].m_vecName, W(L"东城区"));
    EXPECT_EQ(provinces[1].m_vecName, W(L"天津市"));
    // The array reader raises the same static flag as LoadProvinceFile, so the reset in TearDown
    // matters here too.
    EXPECT_TRUE(CAddress::bLoadProvinceFile);
}

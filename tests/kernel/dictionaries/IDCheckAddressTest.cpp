/*
 * Checks how an address read from an identity card is compared with, and in some cases corrected
 * by, the administrative division that the card number's leading digits name. Each test starts
 * with a new checker and a temporary directory holding two small files, one of names and one of
 * codes, whose lines correspond by position. Run passes a number and an address through the
 * checker, which loads the files when needed, and hands back both the result and the resulting
 * text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "TestSupport.h"
#include "kernel/dictionaries/IDCheckAddress.h"

using namespace libRURuzuKernal;

namespace {

std::vector<wchar_t> W(const std::wstring& s) { return std::vector<wchar_t>(s.begin(), s.end()); }

class IDCheckAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data = std::make_unique<testsupport::DataDirectory>(testsupport::TempDir());
        // A ':' line starts a province and completes the one before it, '#' starts a city, and a
        // plain line is a county. Line n of the code file belongs to line n here: 13, 01, 02 is
        // 河北省, 石家庄市, 长安区.
        Write("IDCDF/AdminDiv.dat", {L":北京市", L"#市辖区", L"东城区", L"朝阳区", L":河北省", L"#石家庄市", L"长安区",
                                     L"新华区", L"正定县", L":"});
        Write("IDCDF/AdminDivCode.dat", {L":11", L"#01", L"01", L"05", L":13", L"#01", L"02", L"05", L"23", L":"});
    }
    void Write(const char* name, const std::vector<std::wstring>& lines, bool closeLast = true) {
        m_data->WriteRaw(name, testsupport::Utf16LeLines(lines, closeLast));
    }
    int Run(const std::wstring& id, std::wstring& address) {
        const CStdStr<wchar_t> number(id.c_str());
        CStdStr<wchar_t> text(address.c_str());
        const int r = m_check.IDCheckAddressProcess(&number, &text, CStdStr<wchar_t>(m_data->WidePath().c_str()));
        address = text.c_str();
        return r;
    }

    std::unique_ptr<testsupport::DataDirectory> m_data;
    IDCheckAddress m_check;
};

}  // namespace

TEST_F(IDCheckAddressTest, LoadsParallelTrees) {
    ASSERT_EQ(m_check.LoadAdminDivFiles(CStdStr<wchar_t>(m_data->WidePath().c_str())), 0);
    ASSERT_EQ(m_check.m_vecProvince.size(), 2u);
    EXPECT_EQ(m_check.m_vecProvince[1].m_vecName, W(L"河北省"));
    ASSERT_EQ(m_check.m_vecProvince[1].m_vecCity.size(), 1u);
    ASSERT_EQ(m_check.m_vecProvince[1].m_vecCity[0].m_vecCounty.size(), 3u);
    EXPECT_EQ(m_check.m_vecProvinceCode[1].m_vecCity[0].m_vecCounty[2].m_vecName, W(L"23"));

    // Without a final ':' line the last province is lost; an empty county line is a county.
    IDCheckAddress other;
    Write("IDCDF/Other.dat", {L":北京市", L"#市辖区", L"", L":河北省", L"#石家庄市", L"长安区"});
    ASSERT_EQ(other.LoadAdminDivFile(CStdStr<wchar_t>((m_data->WidePath() + L"IDCDF/Other.dat").c_str())), 0);
    ASSERT_EQ(other.m_vecProvince.size(), 1u);
    ASSERT_EQ(other.m_vecProvince[0].m_vecCity.size(), 1u);
    ASSERT_EQ(other.m_vecProvince[0].m_vecCity[0].m_vecCounty.size(), 1u);
    EXPECT_TRUE(other.m_vecProvince[0].m_vecCity[0].m_vecCounty[0].m_vecName.empty());
    EXPECT_EQ(other.LoadAdminDivFile(CStdStr<wchar_t>(L"/nonexistent/AdminDiv.dat")), 1);
}

// The first six digits name province, city and county. In 130123 the county code 23 is 正定县, so an
// address with 长安区 gives 4; 99 is no listed province and gives 3. The first two rows differ only
// in digits seven to ten: 1964 gives 5 and keeps 莊, 1965 gives 0 and writes 庄.
TEST_F(IDCheckAddressTest, Results) {
    struct Case {
        const wchar_t* id;
        const wchar_t* address;
        int result;
        const wchar_t* after;
    } cases[] = {
        {L"130102196401011234", L"河北省石家莊市长安区中山路", 5, L"河北省石家莊市长安区中山路"},
        {L"130102196501011234", L"河北省石家莊市长安区中山路", 0, L"河北省石家庄市长安区中山路"},
        {L"130123196501011234", L"河北省石家庄市长安区中山路", 4, L"河北省石家庄市长安区中山路"},
        {L"130102196501011234", L"河北省新华区东路", -1, L"河北省新华区东路"},
        {L"130102196501011234", L"河北省石家庄市新华区东路", 1, L"河北省石家庄市新华区东路"},
        {L"130102196501011234", L"河北省长按区东路", 0, L"河北省长安区东路"},
        {L"999999196501011234", L"河北省石家庄市长安区中山路", 3, L"河北省石家庄市长安区中山路"},
        // 区 at position 16 is no county mark; with no 县 or 市 either, nothing is changed.
        {L"130102196501011234", L"河北省一二三四五六七八九十甲乙丙丁区", 1, L"河北省一二三四五六七八九十甲乙丙丁区"},
    };
    for (const Case& c : cases) {
        std::wstring address = c.address;
        EXPECT_EQ(Run(c.id, address), c.result) << std::string(c.address, c.address + 3);
        EXPECT_EQ(address, c.after);
    }
}

TEST_F(IDCheckAddressTest, MissingFilesLeaveTheAddressAndRetry) {
    m_data->Remove("IDCDF/AdminDivCode.dat");
    std::wstring address = L"河北省石家莊市长安区中山路";
    EXPECT_EQ(Run(L"130102196501011234", address), 1);
    // Result 1 also occurs with both files loaded, so the flag is what shows that loading failed.
    // While it is false the next call reads the files again.
    EXPECT_FALSE(m_check.m_bLoadAdminDiv);
    Write("IDCDF/AdminDivCode.dat", {L":11", L"#01", L"01", L"05", L":13", L"#01", L"02", L"05", L"23", L":"});
    EXPECT_EQ(Run(L"130102196501011234", address), 0);
}

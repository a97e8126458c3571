/*
 * Checks that SplitAddrChn copies a Chinese address into a caller's buffer with a bar after each
 * administrative level. Without a loaded province tree the cuts follow marks such as 省, 市, 区 and
 * 县; with one they follow the best matching path. The tree is static in CAddress, so the fixture
 * can fill it by hand and a temporary CAddress still sees it.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/dictionaries/Address.h"
#include "kernel/postprocess/PostProcess.h"

using namespace libRURuzuKernal;

namespace {

CWideChars W(const std::wstring& s) { return CWideChars(s.begin(), s.end()); }

class AddressSplitTest : public ::testing::Test {
protected:
    void SetUp() override { CAddress::ResetDictionaries(); }
    void TearDown() override { CAddress::ResetDictionaries(); }
    static void LoadTree() {
        CThirdAddress county;
        county.m_vecName = W(L"南山区");
        CSecondAddress city;
        city.m_vecName = W(L"深圳市");
        city.m_vecThird = {county};
        // 湖南省 goes first in the tree, so the right answer for 广东省 cannot come from simply taking
        // the first province.
        CGroupAddress other, province;
        other.m_vecName = W(L"湖南省");
        province.m_vecName = W(L"广东省");
        province.m_vecSecond = {city};
        CAddress::m_vecAddressRead = {other, province};
        // Marks the hand-made tree as loaded.
        CAddress::bLoadProvinceFile = true;
    }
    std::wstring Split(const std::wstring& text, int capacity = 64, int* result = nullptr) {
        // Filled with # so that a refused call can be seen to have written nothing; in that case
        // the whole buffer is returned instead of the text.
        std::wstring out(static_cast<size_t>(capacity > 0 ? capacity : 1), L'#');
        const int r = CAddress().SplitAddrChn(text.c_str(), &out[0], capacity);
        if (result) *result = r;
        return r == 0 ? std::wstring(out.c_str()) : out;
    }
};

}  // namespace

TEST_F(AddressSplitTest, ByMarksWithoutTheDictionary) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"广东省深圳市南山区科技园", L"广东省|深圳市|南山区|科技园"},
        {L"湖南省长沙县", L"湖南省|长沙县|"},
        {L"无标记的地址", L"无标记的地址"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(Split(c.first), c.second) << std::string(c.first.begin(), c.first.end());
}

TEST_F(AddressSplitTest, ByTheProvinceTree) {
    LoadTree();
    EXPECT_EQ(Split(L"广东省深圳市南山区科技园"), L"广东省|深圳市|南山区|科技园");
    // 广东 lacks its 省, so no mark could give this first cut; it comes from the tree.
    EXPECT_EQ(Split(L"广东深圳市南山区"), L"广东|深圳市|南山区|");
    // Nothing pairs: the first province is chosen with no paired character, so nothing is marked.
    EXPECT_EQ(Split(L"ABC"), L"ABC");
}

TEST_F(AddressSplitTest, CapacityMustHoldTheTerminator) {
    const std::wstring marked = L"湖南省|长沙县|";
    int result = -1;
    // The marked text has 8 characters, so a capacity of 8 leaves no room for the terminator and 9
    // is the least that works.
    const std::wstring untouched = Split(L"湖南省长沙县", static_cast<int>(marked.size()), &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(untouched, std::wstring(marked.size(), L'#'));
    EXPECT_EQ(Split(L"湖南省长沙县", static_cast<int>(marked.size()) + 1, &result), marked);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Split(L"", 1, &result), L"");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CAddress().SplitAddrChn(nullptr, nullptr, 5), 1);
}

TEST_F(AddressSplitTest, PostProcessorReachesTheSplitter) {
    wchar_t out[32];
    ASSERT_EQ(CPostProcess().SplitChnAddress(L"湖南省长沙县", out, 32), 0);
    EXPECT_EQ(std::wstring(out), L"湖南省|长沙县|");
}

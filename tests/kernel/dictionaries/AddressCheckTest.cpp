/*
 * Runs whole recognised address fields through CAddress::CheckAddress and checks the text, boxes
 * and return codes that come out. The fixture writes a small province file and a special-pair
 * file, the helpers build fields from plain strings, and Tops reads the corrected text back from
 * the first candidates. The dictionaries and the last corrected address are static members of
 * CAddress, so they outlive a test's own CAddress object and are reset around each test.
 * CheckDriveAddress takes no field: it works on the address that an earlier CheckAddress left
 * behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "TestSupport.h"
#include "../flow/LocateCharFixture.h"
#include "kernel/dictionaries/Address.h"

using namespace libRURuzuKernal;

namespace {

CWideChars W(const std::wstring& s) { return CWideChars(s.begin(), s.end()); }

// A character whose first candidate is ch with distance d0 against 1000 for the second.
_OCR_RESULT Char(wchar_t ch, int d0 = 100, tagRECT box = {0, 0, 20, 20}) {
    // Value-initialised, so candidates 1 to 9 stay 0 until a test fills them in.
    _OCR_RESULT r{};
    r.wCandidate[0] = static_cast<uint16_t>(ch);
    r.wDistance[0] = static_cast<uint16_t>(d0);
    for (int k = 1; k < 10; ++k) r.wDistance[k] = 1000;
    r.rcChar = box;
    return r;
}

// Lays the characters out 20 wide at a pitch of 22, so character i starts at 22 * i. The tests
// rely on this: character 3 starts at 66, and a unit of two characters is 44 wide.
CRecogUnit Unit(const std::wstring& text, int d0 = 100) {
    CRecogUnit unit;
    int x = 0;
    for (wchar_t ch : text) {
        unit.recogInfo.vecResult.push_back(Char(ch, d0, {x, 0, x + 20, 20}));
        x += 22;
    }
    unit.rcUnit = {0, 0, x, 20};
    return unit;
}

std::wstring Tops(const std::vector<_OCR_RESULT>& chars) {
    std::wstring s;
    for (const auto& r : chars) s.push_back(static_cast<wchar_t>(r.wCandidate[0]));
    return s;
}

class AddressCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A loaded dictionary is not read again, so without the reset a test would go on with the
        // tree of an earlier one instead of the files written below.
        CAddress::ResetDictionaries();
        m_data = std::make_unique<testsupport::DataDirectory>(testsupport::TempDir());
        // The lines up to $end are the plate section: $ opens an entry and # adds a name to it.
        // $end also closes the entry of 冀, which the type 2 lookup further down expects to find.
        // After it, a name with a colon opens a province and a bare name is a city of that
        // province.
        m_province = Write("IDCDF/ProvName.dat", {L"$京", L"#北京", L"#北京市", L"$冀", L"#河北", L"#河北省",
                                                  L"$end", L"北京市:", L"朝阳区", L"河北省:", L"石家庄市"});
        // The misread form stands left of the hyphen and its replacement right of it.
        m_special = Write("IDCDF/Special.dat", {L"朝扬-朝阳"});
    }
    void TearDown() override { CAddress::ResetDictionaries(); }
    CStdStr<wchar_t> Write(const char* name, const std::vector<std::wstring>& lines) {
        return CStdStr<wchar_t>(m_data->WriteRaw(name, testsupport::Utf16LeLines(lines)).c_str());
    }
    int Check(COutPutResult& field) { return m_address.CheckAddress(field, m_province, m_special); }

    std::unique_ptr<testsupport::DataDirectory> m_data;
    CStdStr<wchar_t> m_province, m_special;
    CAddress m_address;
};

}  // namespace

TEST_F(AddressCheckTest, AlignsWithTheBestPathOfTheTree) {
    COutPutResult field;
    field.vecFieldUnit = {Unit(L"京市朝阳区建国路")};
    // Copied before the check, which rewrites the vector. 路 is the eighth character, so its left
    // edge is 7 * 22 = 154.
    const tagRECT lastBox = field.vecFieldUnit[0].recogInfo.vecResult.back().rcChar;
    ASSERT_EQ(Check(field), 0);
    const auto& chars = field.vecFieldUnit[0].recogInfo.vecResult;
    EXPECT_EQ(Tops(chars), L"北京市朝阳区建国路");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(chars[i].rcChar.left, lastBox.left) << i;  // copies of 路
    EXPECT_EQ(CAddress::m_vecDriveMatchAddress, W(L"北京市朝阳区建国路"));

    // Found at the start and covering the whole path: codes change, nothing is inserted.
    COutPutResult whole;
    // The third character is 巿 (U+5DFF), a look-alike of 市 (U+5E02). The right code is put in as
    // second candidate below.
    whole.vecFieldUnit = {Unit(L"北京巿朝阳区建国路")};
    auto& c = whole.vecFieldUnit[0].recogInfo.vecResult;
    c[2].wCandidate[1] = u'市';
    ASSERT_EQ(Check(whole), 0);
    EXPECT_EQ(Tops(whole.vecFieldUnit[0].recogInfo.vecResult), L"北京市朝阳区建国路");
    // Character 3 still has its own box, 3 * 22 = 66, whereas the aligned field above got copies
    // of the last box.
    EXPECT_EQ(whole.vecFieldUnit[0].recogInfo.vecResult[3].rcChar.left, 66);
}

TEST_F(AddressCheckTest, SpecialPairsAndPunctuation) {
    COutPutResult field;
    // Three rules in one field: the hyphens at both ends are dropped, the pair 朝扬-朝阳 is applied,
    // and the hyphen after the digit 8 stays.
    field.vecFieldUnit = {Unit(L"-北京市朝扬区建国路8-号-")};
    ASSERT_EQ(Check(field), 0);
    EXPECT_EQ(Tops(field.vecFieldUnit[0].recogInfo.vecResult), L"北京市朝阳区建国路8-号");

    COutPutResult hyphen;
    // Here the hyphen follows 路 and not a digit, so it is taken for the numeral 一.
    hyphen.vecFieldUnit = {Unit(L"北京市朝阳区建国路-号")};
    ASSERT_EQ(Check(hyphen), 0);
    EXPECT_EQ(Tops(hyphen.vecFieldUnit[0].recogInfo.vecResult), L"北京市朝阳区建国路一号");

    // A narrow, uncertain last character after a confident '(' closes it.
    COutPutResult paren;
    paren.vecFieldUnit = {Unit(L"北京市朝阳区(东门1")};
    auto& chars = paren.vecFieldUnit[0].recogInfo.vecResult;
    // 5 wide against 20 for the other characters. With the distance of 900 against 1000 set below,
    // the reading 1 is weak enough to be replaced by the closing bracket.
    chars.back().rcChar = {200, 0, 205, 20};
    chars.back().wDistance[0] = 900;
    ASSERT_EQ(Check(paren), 0);
    EXPECT_EQ(Tops(paren.vecFieldUnit[0].recogInfo.vecResult), L"北京市朝阳区(东门)");
}

TEST_F(AddressCheckTest, LeadingUnitsAndMissingDictionaries) {
    COutPutResult field;
    // The noise unit's distances, 990 against 1000, differ by 10 in 1000, or 1 percent, which is
    // no more than this threshold.
    field.nOutputThreshold = 1;
    CRecogUnit noise = Unit(L"住址", 990);  // margins of 1: not address text
    CRecogUnit label = Unit(L"编号");       // names no province: dropped before the province unit
    field.vecFieldUnit = {noise, label, Unit(L"北京市朝阳区")};
    // Puts the label on a line of its own, 30 below the top of the others; 44 is the width of its
    // two characters.
    field.vecFieldUnit[1].rcUnit = {0, 30, 44, 50};
    ASSERT_EQ(Check(field), 0);
    ASSERT_EQ(field.vecFieldUnit.size(), 1u);
    EXPECT_EQ(Tops(field.vecFieldUnit[0].recogInfo.vecResult), L"北京市朝阳区");

    // Needed for the next case: with the tree still loaded, the nonexistent path would not be
    // opened and the call would not fail.
    CAddress::ResetDictionaries();
    COutPutResult missing;
    missing.vecFieldUnit = {Unit(L"北京市")};
    EXPECT_EQ(m_address.CheckAddress(missing, CStdStr<wchar_t>(L"/nonexistent/ProvName.dat"), m_special), 1);
    COutPutResult empty;
    // Check passes the files that SetUp wrote, so the 1 comes from the field having no units and
    // not from a missing dictionary.
    EXPECT_EQ(Check(empty), 1);
}

TEST_F(AddressCheckTest, DriveAddressFromTheLastCorrectedAddress) {
    // A marker value, to show that a failed call leaves the key as it was.
    wchar_t key = L'?';
    EXPECT_EQ(m_address.CheckDriveAddress(key), -1);
    EXPECT_EQ(key, L'?');
    COutPutResult field;
    // This check stores the corrected address that CheckDriveAddress then looks up; 北京 in it leads
    // to the plate character 京.
    field.vecFieldUnit = {Unit(L"北京市朝阳区建国路")};
    ASSERT_EQ(Check(field), 0);
    ASSERT_EQ(m_address.CheckDriveAddress(key), 0);
    EXPECT_EQ(key, L'京');

    // Type 1 stops at the first entry whose first name pairs; type 2 takes the last entry.
    CWideChars found;
    EXPECT_EQ(m_address.MatchDriveAddress(W(L"北京河北"), 1, found), 0);
    EXPECT_EQ(found, W(L"京"));
    EXPECT_EQ(m_address.MatchDriveAddress(W(L"北京河北"), 2, found), 0);
    EXPECT_EQ(found, W(L"冀"));
    EXPECT_EQ(m_address.MatchDriveAddress(W(L"上海"), 2, found), 1);

    CAddress::ClearDriveMatchAddress();
    EXPECT_EQ(m_address.CheckDriveAddress(key), -1);
}

TEST_F(AddressCheckTest, WideCharacterBeforeASuffixIsSplitIntoTwo) {
    // The wide character's box holds two glyphs, columns 202-212 and 218-228; the flow's
    // character locator cuts it in their gap and reads the pieces (the scripted engine reads the
    // left one as 1, the right one as 2).
    locatechartest::ScriptedEngineGuard engine;
    // Tells the pieces apart by their right edge: the left glyph's box ends at 213 and the right
    // one's at 229, with 215 in between.
    engine->answer = [](const tagRECT& r) {
        return locatechartest::Reading{static_cast<uint16_t>(r.right <= 215 ? '1' : '2'), 10, 'B', 90};
    };
    const std::vector<tagRECT> glyphs = {{202, 2, 213, 18}, {218, 2, 229, 18}};
    // Builds the same field for both halves of the test; readable decides whether the pieces can
    // be read after the cut. 甲 is character 9, the one directly before the suffix 号.
    auto make = [&](bool readable) {
        COutPutResult field;
        field.vecFieldUnit = {Unit(L"北京市朝阳区建国路甲号")};
        CRecogInfo& info = field.vecFieldUnit[0].recogInfo;
        for (auto& r : info.vecResult) r.rcChar.right = r.rcChar.left + 12;  // narrow: not split
        info.vecResult[9].rcChar = {200, 0, 230, 20};                      // wide
        info.vecKernalIndex.assign(info.vecResult.size(), KERNALINDEX{});
        info.vecKernalIndex[9].nConfidence = 50;
        // The located boxes lie in the line image; the results, as the flow writes them, in the
        // card image, 1000 pixels right and 500 down.
        for (auto& r : info.vecResult) {
            // The line-image box must be stored before the next statement shifts the result:
            // character 9 is kept here at 200 and goes on to 1200.
            info.locateInfo.vecRect.push_back(r.rcChar);
            r.rcChar = {r.rcChar.left + 1000, r.rcChar.top + 500, r.rcChar.right + 1000, r.rcChar.bottom + 500};
        }
        info.locateInfo.imgLocate = testsupport::BinaryWithBoxes(240, 20, glyphs);
        if (readable) locatechartest::ReadableByScriptedEngine(info, 240, 20, 60);
        return field;
    };
    COutPutResult field = make(true);
    ASSERT_EQ(Check(field), 0);
    const auto& chars = field.vecFieldUnit[0].recogInfo.vecResult;
    EXPECT_EQ(Tops(chars), L"北京市朝阳区建国路12号");
    // The bounds are ranges because a piece may keep the edge of the wide box or shrink to its
    // glyph: 200 to 202 on the left, plus the shift of 1000. The cut itself may fall anywhere in
    // the gap between columns 212 and 218.
    EXPECT_GE(chars[9].rcChar.left, 1200);
    EXPECT_LE(chars[9].rcChar.left, 1202);
    EXPECT_GE(chars[9].rcChar.right, 1212);
    EXPECT_LE(chars[9].rcChar.right, 1218);
    EXPECT_GE(chars[10].rcChar.left, 1213);
    EXPECT_LE(chars[10].rcChar.left, 1218);
    EXPECT_GE(chars[10].rcChar.top, 500);
    EXPECT_LE(chars[10].rcChar.top, 502);
    EXPECT_EQ(field.vecFieldUnit[0].recogInfo.vecKernalIndex[10].nMainType, 10);  // the reading's kernel

    // Without a kernel to read the pieces with, the character stays whole.
    COutPutResult unread = make(false);
    ASSERT_EQ(Check(unread), 0);
    EXPECT_EQ(Tops(unread.vecFieldUnit[0].recogInfo.vecResult), L"北京市朝阳区建国路甲号");
}

TEST_F(AddressCheckTest, SmallCharacterHelpers) {
    // 啊 (B0A1) is first-level GB 2312, 亍 (D8A1) second-level.
    EXPECT_FALSE(m_address.CheckCharIsSecondChinese(u'啊'));
    EXPECT_TRUE(m_address.CheckCharIsSecondChinese(u'亍'));
    // Candidates 0 and 1 are both second-level, so the search has to go past index 1 to reach 啊.
    _OCR_RESULT ch = Char(u'亍');
    ch.wCandidate[1] = u'亍';
    ch.wCandidate[2] = u'啊';
    m_address.CheckChineseChar(ch);
    EXPECT_EQ(ch.wCandidate[0], u'啊');
    _OCR_RESULT ascii = Char(u'A');
    m_address.CheckChineseChar(ascii);
    EXPECT_EQ(ascii.wCandidate[0], u'A');
    // Distance 500 counts 50 and distance 900 counts 9; the integer mean of the two is 29.
    EXPECT_EQ(m_address.cacuRecogConf({Char(u'a', 500), Char(u'b', 900)}), (50 + 9) / 2);  // 9.99 truncates
    int a, b, c, d;
    // The default entry at index 0 counts as unmatched. The first two outputs are the indexes of
    // the first and last matched entries, 1 and 2, and the other two are the first values of those
    // entries, 3 and 5.
    EXPECT_EQ(m_address.FindMatchIndex(a, b, c, d, {CMatch{}, CMatch{3, 100}, CMatch{5, 100}}), 0);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({1, 2, 3, 5}));
    EXPECT_EQ(m_address.FindMatchIndex(a, b, c, d, {CMatch{}}), 1);
    EXPECT_EQ(a, -1);
}


// Chinese name checks and code-form names (CNameCH), the code forms checked against glibc's iconv.
#include "kernel/postprocess/NameCH.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "MrzZones.h"

using libRURuzuKernal::CNameCH;
using libRURuzuKernal::COutPutResult;
using libRURuzuKernal::CRecogInfo;
using libRURuzuKernal::CRecogUnit;
using libRURuzuKernal::HK_MAC_TWAIN_CODE_TO_GBK;
using testsupport::OcrLine;
using testsupport::OcrText;

namespace {

// The code point of a double-byte code in a glibc charset, 0 when iconv has none.
wchar_t Iconv(const char* charset, int code) {
    iconv_t cd = iconv_open("UTF-32LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    unsigned char out[8] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 2, outLeft = sizeof out;
    const size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || inLeft != 0 || outLeft != 4) return 0;
    return static_cast<wchar_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

std::wstring Converted(const wchar_t* inFormat, const std::wstring& text, int* answer = nullptr) {
    CStdStr<wchar_t> out = L"old";
    const int a = CNameCH().ProcessNameInfo(inFormat, text, L"S", out, 0);
    if (answer) *answer = a;
    return out;
}

// A name unit: characters side by side (30 x 30 boxes, 4 apart, or the boxes given), each with
// five valid candidates at distances 10..50 (candidates 2 to 5 outside the surname list).
CRecogUnit NameUnit(const std::wstring& text, std::vector<tagRECT> boxes = {}) {
    CRecogUnit unit;
    unit.recogInfo.vecResult = OcrLine(text, 0, 0, 30, 4, 30);
    for (size_t i = 0; i < text.size(); ++i) {
        _OCR_RESULT& r = unit.recogInfo.vecResult[i];
        const wchar_t fillers[] = L"乙乜乞也";
        for (int k = 1; k < 5; ++k) r.wCandidate[k] = static_cast<uint16_t>(fillers[k - 1]);
        if (i < boxes.size()) r.rcChar = boxes[i];
        unit.recogInfo.locateInfo.vecRect.push_back(r.rcChar);
    }
    unit.strResult = text;
    return unit;
}

std::wstring Name(const COutPutResult& field) {
    return field.vecFieldUnit.empty() ? L"<none>" : OcrText(field.vecFieldUnit.front().recogInfo.vecResult);
}

class NameCHTest : public ::testing::Test {};

}  // namespace

TEST_F(NameCHTest, CodeFormsAgreeWithIconv) {
    EXPECT_EQ(Converted(L"DDDD", L"1601"), L"\u554A");
    int answer = -1;
    EXPECT_EQ(Converted(L"DDDD", L"A1601", &answer), L"");  // no leading code run: empty, 1
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Converted(L"CCCC", L"LAKB", &answer), L"\u554A");  // B0A1 as letters
    EXPECT_EQ(Converted(L"CCCC", L"LAKBA", &answer), L"");       // five letters
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Converted(L"CCCC", L"", &answer), L"old");          // an empty text leaves out alone
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Converted(L"CCCC", L"AAAALAKB"), L"\u554A");        // 0000 has no character

    // Every character of GB 2312 (zones 16 to 87; in the symbol zones glibc's GB 2312 and GBK
    // disagree among themselves, U+30FB against U+00B7 for A1A4) and every double-byte GBK code.
    CNameCH names;
    HK_MAC_TWAIN_CODE_TO_GBK letters;
    int compared = 0;
    for (int zone = 16; zone <= 87; ++zone) {
        for (int position = 1; position <= 94; ++position) {
            const wchar_t want = Iconv("GB2312", (zone + 0xA0) << 8 | (position + 0xA0));
            if (want == 0) continue;
            const std::wstring digits = std::to_wstring(100 + zone).substr(1) + std::to_wstring(100 + position).substr(1);
            CStdStr<wchar_t> out;
            ASSERT_EQ(names.Gb2312ToGbk(digits.c_str(), out), 1);
            ASSERT_EQ(out, std::wstring(1, want)) << zone << "/" << position;
            ++compared;
        }
    }
    EXPECT_GT(compared, 6700);
    compared = 0;
    for (int code = 0x8140; code <= 0xFEFE; ++code) {
        if ((code & 0xFF) < 0x40 || (code & 0xFF) == 0x7F || (code & 0xFF) == 0xFF) continue;
        const wchar_t want = Iconv("GBK", code);
        if (want == 0 || (want >= 0xE000 && want <= 0xF8FF)) continue;  // private-use mappings differ
        std::wstring text;
        for (int shift = 12; shift >= 0; shift -= 4) text += static_cast<wchar_t>(L'A' + ((code >> shift) & 0xF));
        ASSERT_EQ(letters.transToGbk(text), code);
        const std::wstring got = Converted(L"CCCC", text);
        if (got.empty()) continue;  // a code the built-in table leaves out
        ASSERT_EQ(got, std::wstring(1, want)) << std::hex << code;
        ++compared;
    }
    EXPECT_GT(compared, 20000);
    EXPECT_EQ(letters.transToGbk(L"ABCQ"), -1);
    EXPECT_EQ(letters.getMap16(L'P'), 'F');
    EXPECT_EQ(letters.getMap16(L'a'), ' ');
    EXPECT_EQ(names.str16ToNum10("b0a1"), 0xB0A1);
    EXPECT_EQ(names.str16ToNum10("b0-1"), 0xB011);  // another character repeats the digit after it
    CStdStr<wchar_t> none;
    EXPECT_EQ(names.Gb2312ToGbk(nullptr, none), 0);
    EXPECT_EQ(names.Gb2312ToGbk(L"160", none), 0);
}

TEST_F(NameCHTest, StrictChoiceSkipsTheEthnicityLine) {
    COutPutResult field;
    field.vecFieldUnit = {NameUnit(L"民族汉"), NameUnit(L"王小明")};
    for (auto& r : field.vecFieldUnit[0].recogInfo.vecResult) r.wDistance[1] = 500;  // more confident
    CNameCH().CheckName(field, true);
    ASSERT_EQ(field.vecFieldUnit.size(), 1u);
    EXPECT_EQ(Name(field), L"王小明");
}

TEST_F(NameCHTest, SurnameAndMisreadingRepairs) {
    struct Case {
        std::wstring in;
        uint16_t second, third;  // candidates 2 and 3 of the first character (0: filler)
        std::wstring want;
    } cases[] = {
        {L"的小明", u'得', u'李', L"李小明"},      // first candidate 2 to 5 in the surname list
        {L"的小明天", u'得', u'李', L"的小明天"},  // four characters: not this way
        {L"洗小明", u'洸', 0, L"冼小明"},
        {L"丑汊滇", 0, 0, L"王汉淇"},
        {L"昊夭桕", u'吴', 0, L"吴天柏"},
        {L"百小明", 0, 0, L"白小明"},
        {L"粱小明", 0, 0, L"梁小明"},
        {L"王傻三", 0, 0, L"王三"},   // never kept in a name
        {L"王傻", 0, 0, L""},         // fewer than two left: empty
    };
    for (const Case& c : cases) {
        COutPutResult field;
        field.vecFieldUnit = {NameUnit(c.in)};
        _OCR_RESULT& first = field.vecFieldUnit[0].recogInfo.vecResult[0];
        if (c.second) first.wCandidate[1] = c.second;
        if (c.third) first.wCandidate[2] = c.third;
        EXPECT_FALSE(CNameCH().CheckName(field, false));
        EXPECT_EQ(Name(field), c.want);
    }
}

TEST_F(NameCHTest, SegmentationOfTheUnit) {
    // A five-character name with a wide gap after the second character: a middle dot goes there.
    COutPutResult field;
    std::vector<tagRECT> boxes;
    for (int i = 0, x = 0; i < 5; ++i, x += 34) boxes.push_back(tagRECT{x + (i >= 2 ? 40 : 0), 0, x + 30 + (i >= 2 ? 40 : 0), 30});
    field.vecFieldUnit = {NameUnit(L"阿依古丽买", boxes)};
    CNameCH().CheckName(field, false);
    EXPECT_EQ(Name(field), L"阿依\u00B7古丽买");
    const auto& dotBox = field.vecFieldUnit[0].recogInfo.locateInfo.vecRect[2];
    EXPECT_EQ(dotBox.left, 34 + 30 + 4);
    EXPECT_EQ(dotBox.right, 2 * 34 + 40 - 4);

    // Six characters whose boxes all overlap have no gap to split at: the name stays whole.
    boxes.clear();
    for (int i = 0; i < 6; ++i) boxes.push_back(tagRECT{i * 28, 0, i * 28 + 30, 30});
    field.vecFieldUnit = {NameUnit(L"阿依古丽买提", boxes)};
    CNameCH().CheckName(field, false);
    EXPECT_EQ(Name(field), L"阿依古丽买提");

    // Two characters far apart: no split is examined below four characters.
    field.vecFieldUnit = {NameUnit(L"王明", {tagRECT{0, 0, 30, 30}, tagRECT{100, 0, 130, 30}})};
    CNameCH().CheckName(field, false);
    EXPECT_EQ(Name(field), L"王明");

    // A small mark before the name is noise.
    field.vecFieldUnit = {NameUnit(L"一王小明", {tagRECT{0, 0, 8, 8}})};
    CNameCH().CheckName(field, false);
    EXPECT_EQ(Name(field), L"王小明");

    // Latin letters only: rejected, and as the only unit the answer is true.
    field.vecFieldUnit = {NameUnit(L"ABC")};
    EXPECT_TRUE(CNameCH().CheckName(field, false));
    EXPECT_EQ(Name(field), L"");
    // Results and boxes out of step: rejected, the next unit is taken.
    field.vecFieldUnit = {NameUnit(L"张三"), NameUnit(L"李四")};
    field.vecFieldUnit[0].recogInfo.locateInfo.vecRect.pop_back();
    EXPECT_FALSE(CNameCH().CheckName(field, false));
    EXPECT_EQ(Name(field), L"李四");
    // More than four characters: CheckNameEx does nothing.
    field.vecFieldUnit = {NameUnit(L"ABCDE")};
    EXPECT_FALSE(CNameCH().CheckNameEx(field));
    EXPECT_EQ(Name(field), L"ABCDE");
}

TEST_F(NameCHTest, MinorityDotsAndConfidence) {
    CNameCH names;
    auto results = OcrLine(L"阿依·古丽", 0, 0, 30, 4, 30);
    results[2].rcChar = tagRECT{68, 12, 76, 20};  // a small dot in the middle of the line
    names.eraseMinorityDot(results);
    EXPECT_EQ(OcrText(results), L"阿依古丽");

    results = OcrLine(L"王小明", 0, 0, 30, 4, 30);
    int mean = -1;
    EXPECT_EQ(names.ConfirmConfidence(results, 2, 1, mean), -1);
    EXPECT_EQ(names.ConfirmConfidence(results, 0, 3, mean), -1);
    results[0].wCandidate[1] = u'乙';  // distances 10 and 20: (30 - 10) x 100 / 30 = 66
    EXPECT_EQ(names.ConfirmConfidence(results, 0, 0, mean), 66);
    EXPECT_EQ(mean, 10);
    EXPECT_EQ(names.cacuRecogConf(results), 50);  // (1 - 10 / 20) x 100 for each character
}

TEST_F(NameCHTest, FrequencyChoiceAmongCloseCandidates) {
    // The given-name character's second candidate is much more common and only 5 % further (the
    // tables rank 明 500 among given-name characters; 朋 and 月 are not listed, 1070).
    auto results = OcrLine(L"王朋", 0, 0, 30, 4, 30);
    results[1].wCandidate[1] = u'明';
    results[1].wCandidate[2] = u'月';
    results[1].wDistance[0] = 100, results[1].wDistance[1] = 105, results[1].wDistance[2] = 108;
    CNameCH().CheckNameByFrequency(results);
    EXPECT_EQ(OcrText(results), L"王明");
    EXPECT_EQ(results[1].wDistance[0], 100);

    // An exempt pair stays although its second candidate is more common (surnames: 王 317, 玉
    // 644); without the exemption the same reading turns.
    results = OcrLine(L"玉明", 0, 0, 30, 4, 30);
    results[0].wCandidate[1] = u'王';
    results[0].wDistance[0] = 100, results[0].wDistance[1] = 101;
    CNameCH().CheckNameByFrequency(results);
    EXPECT_EQ(OcrText(results), L"玉明");
    results = OcrLine(L"季明", 0, 0, 30, 4, 30);
    results[0].wCandidate[1] = u'王';
    results[0].wDistance[0] = 100, results[0].wDistance[1] = 101;
    CNameCH().CheckNameByFrequency(results);
    EXPECT_EQ(OcrText(results), L"王明");
}

TEST_F(NameCHTest, MembersKeptWithTheClass) {
    CNameCH names;
    EXPECT_LT(names.CmpStr(L"王小明", L"王明"), 0);
    EXPECT_EQ(names.CmpStr(L"王小明", L"王小"), 0);
    EXPECT_GT(names.CmpStr(L"b", L"a"), 0);
    EXPECT_EQ(names.Power16(0), 1);
    EXPECT_EQ(names.Power16(3), 4096);

    // The candidate with the smallest rank plus distance.
    auto results = OcrLine(L"季小", 0, 0, 30, 4, 30);
    results[0].wCandidate[1] = u'李';  // distance 20 + rank 322 against 10 + 863
    names.AjustNameFreq(results);
    EXPECT_EQ(OcrText(results), L"李小");

    // A character far below the line is noise; the longest run of level characters stays.
    CRecogInfo info;
    info.vecResult = OcrLine(L"王小明天", 0, 0, 30, 4, 30);
    info.vecResult[0].rcChar.top = 40, info.vecResult[0].rcChar.bottom = 70;
    info.locateInfo.vecRect.assign(4, tagRECT{});
    names.EraseNoise(info);
    EXPECT_EQ(OcrText(info.vecResult), L"小明天");
    EXPECT_EQ(info.locateInfo.vecRect.size(), 3u);
}

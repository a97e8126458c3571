// The post-processor as the library builds it: every recognition type and zone service reaches
// its real check.
#include <gtest/gtest.h>

#include <string>

#include "PostProcessFixture.h"
#include "kernel/postprocess/MRZ.h"

namespace {

using namespace postprocess_test;

std::wstring FieldText(const CRURuzuTemplate& tpl, int index) {
    for (const COutPutResult& field : tpl.vecOutPutResult)
        if (field.nIndex == index) return field.strResult.c_str();
    return L"<missing>";
}

const std::wstring kLine1 = L"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
const std::wstring kLine2 = L"L898902C36UTO7408122F1204159ZE184226B<<<<<10";

// The check digit of a zone field: weights 7, 3, 1; letters from 10, '<' 0.
char CheckDigit(const std::string& field) {
    static const int weights[] = {7, 3, 1};
    int sum = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
        sum += value * weights[i % 3];
    }
    return static_cast<char>('0' + sum % 10);
}

// A Taiwan permit line of 30 characters whose three check digits agree.
std::wstring TaiwanLine() {
    std::string text = "CTA123456789ZZ0101019<<A1B2C3<";
    for (auto [first, check] : {std::pair<int, int>{2, 11}, {15, 21}, {23, 29}})
        text[static_cast<size_t>(check)] = CheckDigit(text.substr(static_cast<size_t>(first), static_cast<size_t>(check - first)));
    return std::wstring(text.begin(), text.end());
}

}  // namespace

TEST(ShippedPostProcess, FieldTypesReachTheirChecks) {
    // Identity numbers (7) and residence-permit numbers (29) read with a stray leading digit; a
    // name (0, strict) whose first unit is the ethnicity line; Latin letters in a short name (17);
    // a plate (15) with noise in front.
    CRecogUnit ethnicity = Unit(3, L"民族汉");
    for (auto& r : ethnicity.recogInfo.vecResult) r.wDistance[1] = 500;
    CRecogUnit latin = Unit(4, L"ABC");
    for (const _OCR_RESULT& r : latin.recogInfo.vecResult) latin.recogInfo.locateInfo.vecRect.push_back(r.rcChar);
    CRURuzuTemplate tpl = Template({Field(1, 7), Field(2, 29), Field(3, 0), Field(4, 17), Field(5, 15)},
                                   {Unit(1, L"911010519491231002X"), Unit(2, L"911010519491231002X"), ethnicity,
                                    Unit(3, L"王小明", 100), latin, Unit(5, L"X京A12345")});
    CPostProcess post;
    post.RecogResultProcess(tpl, L"/data/");
    EXPECT_EQ(FieldText(tpl, 1), L"11010519491231002X");
    EXPECT_EQ(FieldText(tpl, 2), L"11010519491231002X");
    EXPECT_EQ(FieldText(tpl, 3), L"王小明");
    EXPECT_EQ(FieldText(tpl, 4), L"");
    EXPECT_EQ(FieldText(tpl, 5), L"京A12345");
}

TEST(ShippedPostProcess, ZoneLinesAreCorrected) {
    // A stray 'K' in the filler run of passport line 1.
    std::wstring line1 = kLine1;
    line1[36] = L'K';
    COutPutResult first = Field(1, 8), second = Field(2, 9);
    first.bCheckMRZ = second.bCheckMRZ = true;
    CRURuzuTemplate tpl = Template({first, second}, {Unit(1, line1), Unit(2, kLine2, 0)});
    tpl.vecRegion[0].vecLine.emplace_back();
    tpl.vecRegion[0].vecLine[1].vecRecogUnit = {tpl.vecRegion[0].vecLine[0].vecRecogUnit[1]};
    tpl.vecRegion[0].vecLine[0].vecRecogUnit.pop_back();
    for (_OCR_RESULT& r : tpl.vecRegion[0].vecLine[1].vecRecogUnit[0].recogInfo.vecResult) {
        r.rcChar.top += 20;
        r.rcChar.bottom += 20;
    }
    CPostProcess post;
    post.RecogResultProcess(tpl, L"/data/");
    EXPECT_EQ(FieldText(tpl, 1), kLine1);
    EXPECT_EQ(FieldText(tpl, 2), kLine2);
}

TEST(ShippedPostProcess, PermitLinesAreJudgedByTheirCheckDigits) {
    const std::wstring valid = TaiwanLine();
    std::wstring wrong = valid;
    wrong[29] = wrong[29] == L'9' ? L'0' : static_cast<wchar_t>(wrong[29] + 1);
    CPostProcess post;
    CRURuzuTemplate credible = Template({FilledField(0, 37, valid)});
    EXPECT_EQ(post.CheckRecogResult(credible, L"/d/", 13), 0);
    CRURuzuTemplate notCredible = Template({FilledField(0, 37, wrong)});
    EXPECT_EQ(post.CheckRecogResult(notCredible, L"/d/", 13), -4);
}

TEST(ShippedPostProcess, PermitLinesAreCheckedByTheirModes) {
    // Type 35 checks a permit line by mode 1, 36 by mode 2, 37 as a Taiwan line (mode 2's
    // fields), each on the field's main text.
    auto withDigits = [](std::string text, std::initializer_list<std::pair<int, int>> fields) {
        for (auto [first, check] : fields)
            text[size_t(check)] = CheckDigit(text.substr(size_t(first), size_t(check - first)));
        return std::wstring(text.begin(), text.end());
    };
    const std::string base = "CAB12345670ZZ1234567890123456<";
    const std::wstring mode1 = withDigits(base, {{15, 26}, {0, 6}, {8, 14}});
    const std::wstring mode2 = withDigits(base, {{2, 11}, {23, 29}, {15, 21}});
    ASSERT_EQ(mode1.size(), 30u);
    CMRZ mrz;
    ASSERT_TRUE(mrz.HKAndMacao(mode1, 1));
    ASSERT_FALSE(mrz.HKAndMacao(mode1, 2));
    ASSERT_TRUE(mrz.HKAndMacao(mode2, 2));
    ASSERT_FALSE(mrz.HKAndMacao(mode2, 1));
    struct Case {
        std::wstring line35, line36, line37;
        int verdict;
    };
    const Case cases[] = {
        {mode1, mode2, mode2, 0},
        {mode2, mode2, mode2, -4},
        {mode1, mode1, mode2, -4},
        {mode1, mode2, mode1, -4},
    };
    for (const Case& c : cases) {
        CPostProcess post;
        COutPutResult f35 = FilledField(0, 35, c.line35), f36 = FilledField(1, 36, c.line36),
                      f37 = FilledField(2, 37, c.line37);
        // The first list reads otherwise: the main list is the one checked.
        for (COutPutResult* f : {&f35, &f36, &f37}) {
            f->vecFieldUnit[0].recogInfo.vecRawResult = testsupport::OcrLine(L"X");
            f->vecFieldUnit[0].GetRecogString();
        }
        CRURuzuTemplate tpl = Template({f35, f36, f37});
        EXPECT_EQ(post.CheckRecogResult(tpl, L"/d/", 13), c.verdict);
        EXPECT_EQ(post.CheckRecogResultHigherConfidence(tpl, L"/d/", 13), 0);  // no permit checks there
    }
}

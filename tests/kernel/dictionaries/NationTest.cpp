#include <gtest/gtest.h>

#include <cwchar>
#include <numeric>

#include "MrzZones.h"
#include "kernel/dictionaries/Nation.h"

using namespace libRURuzuKernal;
using testsupport::OcrLine;
using testsupport::OcrText;

namespace {

CRecogUnit Unit(const std::vector<_OCR_RESULT>& chars) {
    CRecogUnit unit;
    unit.recogInfo.vecResult = chars;
    return unit;
}

int Check(COutPutResult& field) { return CNation().CheckNation(L"/data/IDCDF/Nation.dat", field); }

std::wstring FirstUnitText(const COutPutResult& field) { return OcrText(field.vecFieldUnit.front().recogInfo.vecResult); }

}  // namespace

TEST(NationTest, BuiltInListHoldsTheFiftyEightNames) {
    CNation nation;
    nation.InitData();
    ASSERT_EQ(nation.m_vecNation.size(), 58u);
    EXPECT_EQ(nation.m_vecNation.front(), CWideChars({L'新', L'疆', L'维', L'吾', L'尔'}));
    EXPECT_EQ(nation.m_vecNation[12], CWideChars({L'蒙', L'古'}));
    EXPECT_EQ(nation.m_vecNation[39], CWideChars({L'汉'}));
    EXPECT_EQ(nation.m_vecNation.back(), CWideChars({L'京'}));
    for (const CWideChars& name : nation.m_vecNation) EXPECT_FALSE(name.empty());
}

TEST(NationTest, RecognisedTextsAndTheirResults) {
    struct Case {
        const wchar_t* text;
        int answer;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"汉族", 0, L"汉族"},     // the trailing 族 is set aside and put back
        {L"汉", 0, L"汉"},
        {L"蒙古族", 0, L"蒙古族"},
        {L"族汉", 0, L"汉"},       // 族 inside the text is removed
        {L"蒙", 0, L"蒙古"},       // a unique name that is longer: copies of the last character
        {L"蒙族", 0, L"蒙古族"},   // ... of the 族 set aside, with 族 after the name
        {L"蒙古人族", 0, L"蒙古族"},  // longer than the name: cut to it, 族 after it
        {L"维吾尔", 0, L"维吾尔"},  // ties with 新疆维吾尔 on raw score, wins per character
        {L"舍族", 0, L"畲族"},     // 舍 reads as 畲
        {L"ABC", 1, L"汉族"},      // nothing matches: the default over two or more characters
        {L"X", 1, L"汉"},
        {L"", 1, L"汉"},
        {L"土布", 0, L"土"},       // 土家 and 土 tie on raw score, 土 wins per character
        {L"布", 1, L"汉"},         // 布依 and 布朗 tie: no unique name
        {L"布X", 1, L"汉族"},
    };
    for (const Case& c : cases) {
        COutPutResult field;
        field.vecFieldUnit = {Unit(OcrLine(c.text))};
        EXPECT_EQ(Check(field), c.answer) << static_cast<int>(std::wcslen(c.text));
        ASSERT_EQ(field.vecFieldUnit.size(), 1u);
        EXPECT_EQ(FirstUnitText(field), c.expected);
    }
}

TEST(NationTest, LaterPositionsAndCandidatesAreTried) {
    // 布 ties 布依 with 布朗; the second character's third candidate is the only way to a
    // unique name.
    auto chars = OcrLine(L"布X");
    chars[1].wCandidate[1] = u'Y';
    chars[1].wCandidate[2] = u'朗';
    CNation nation;
    EXPECT_TRUE(nation.MatchNation(chars));
    EXPECT_EQ(OcrText(chars), L"布朗");
}

TEST(NationTest, WeakUniqueMatchCountsButKeepsTheText) {
    // 新X维 pairs two of the five characters of 新疆维吾尔: unique, but below 50 per character.
    auto chars = OcrLine(L"新X维");
    CNation nation;
    EXPECT_TRUE(nation.MatchNation(chars));
    EXPECT_EQ(OcrText(chars), L"新X维");
}

TEST(NationTest, FirstMatchingUnitStaysAndTheOthersGo) {
    COutPutResult field;
    field.vecFieldUnit = {Unit(OcrLine(L"AB")), Unit(OcrLine(L"回")), Unit(OcrLine(L"满"))};
    EXPECT_EQ(Check(field), 0);
    ASSERT_EQ(field.vecFieldUnit.size(), 1u);
    EXPECT_EQ(FirstUnitText(field), L"回");

    COutPutResult none;
    EXPECT_EQ(Check(none), 1);
    EXPECT_TRUE(none.vecFieldUnit.empty());
}

// Zone layout identification: candidate layouts by the first character, the best layout's
// general line-2 pattern re-checking (and correcting) line 2, and when line 2 is left alone.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/dictionaries/CharacterRecords.h"
#include "PostProcessFixture.h"

using namespace postprocess_test;

namespace {

std::wstring Pad(std::wstring text, size_t length) {
    text.resize(length, L'<');
    return text;
}

const std::wstring kLine1 = Pad(L"PLCHNZHANG<<SAN", 44);
// Line 2 of layout (13, 257) with its birth year's first digit read 'O' ('8' the second
// candidate): the layout's general line-2 pattern wants a digit there.
const std::wstring kLine2 = L"R123456789CHNO001011M3001011<<<<<<<<<<<<<<<<";
const std::wstring kLine2Fixed = L"R123456789CHN8001011M3001011<<<<<<<<<<<<<<<<";

// Line 2's own pattern: a 'Q' first, then letters and fillers.
const std::wstring kOwnPattern = L"Q[\\C<]{29}";

std::wstring Line2(const CRURuzuTemplate& tpl) {
    return CodeText(tpl.vecOutPutResult[1].vecFieldUnit[0].recogInfo.vecResult);
}

class ZoneLayoutTest : public ::testing::Test {
protected:
    // Runs the dispatch over a type-42 and a type-43 field reading the two lines; line 2 is
    // re-checked against a pattern, its own unless a layout gives another.
    CRURuzuTemplate Run(const std::wstring& line1, const std::wstring& line2, int minElements = 0,
                        wchar_t secondAt13 = L'8') {
        CRURuzuTemplate tpl = Template({FilledField(0, 42, line1), FilledField(1, 43, line2)});
        CRecogInfo& item = tpl.vecOutPutResult[1].vecFieldUnit[0].recogInfo;
        item.charOrder = kOwnPattern;
        item.bMatchRegExp = true;
        item.locateInfo.nMinElementNum = minElements;
        if (item.vecResult.size() > 13) item.vecResult[13].wCandidate[1] = static_cast<uint16_t>(secondAt13);
        post.SpecialFieldProcess(tpl, tpl.vecOutPutResult);
        return tpl;
    }

    CPostProcess post;
};

}  // namespace

TEST_F(ZoneLayoutTest, TablesHoldEightLayouts) {
    EXPECT_EQ(post.m_mapMRZPatterns.size(), 8u);
    EXPECT_EQ(post.m_mapMRZGeneralPatterns.size(), 8u);
    for (const auto& [key, patterns] : post.m_mapMRZPatterns) {
        ASSERT_EQ(patterns.size(), 2u);
        EXPECT_EQ(post.m_mapMRZGeneralPatterns.count(patterns), 1u) << key.first << "," << key.second;
    }
}

TEST_F(ZoneLayoutTest, TheFirstCharacterSelectsTheCandidates) {
    Run(kLine1, kLine2);
    EXPECT_EQ(post.m_vecMRZCandidates.size(), 6u);
    Run(L"CRH1234567890123456789M1234567", Pad(L"ZHANG", 30));
    EXPECT_EQ(post.m_vecMRZCandidates.size(), 2u);
    const CRURuzuTemplate tpl = Run(Pad(L"I<UTO", 30), Pad(L"X", 30));
    EXPECT_TRUE(post.m_vecMRZCandidates.empty());
    EXPECT_EQ(Line2(tpl), Pad(L"Q", 30));  // no candidate: line 2 keeps its own pattern
}

TEST_F(ZoneLayoutTest, TheBestLayoutsGeneralLine2PatternRechecksLine2) {
    CRURuzuTemplate tpl = Run(kLine1, kLine2);
    ASSERT_FALSE(post.m_vecMRZCandidates.empty());
    const auto best = post.m_mapMRZPatterns.at({13, 257});
    EXPECT_EQ(post.m_vecMRZCandidates.front().first, best);
    for (size_t i = 1; i < post.m_vecMRZCandidates.size(); ++i)
        EXPECT_LE(post.m_vecMRZCandidates[i].second, post.m_vecMRZCandidates.front().second);
    // The re-check by the layout's general line-2 pattern (not line 2's own, which would want a
    // 'Q' first) matched after taking the digit candidate: its list replaces line 2's.
    EXPECT_EQ(Line2(tpl), kLine2Fixed);
    EXPECT_EQ(CodeText(tpl.vecOutPutResult[1].vecFieldUnit[0].recogInfo.vecRawResult), kLine2);
}

TEST_F(ZoneLayoutTest, AFailedRecheckOrAShortLine2ChangesNothing) {
    // A second wrong character without a digit candidate: the re-check fixes position 13 in its
    // copy but fails, and line 2 keeps the X as read.  Position 13 opens the date of birth, where
    // the layout puts a digit, but the date holds two letters read far from any digit (a zone read
    // turned reads so): its letters stay as read.
    std::wstring twoWrong = kLine2;
    twoWrong[14] = L'X';
    CRURuzuTemplate tpl = Run(kLine1, twoWrong);
    EXPECT_EQ(Line2(tpl), twoWrong);
    // Line 2 shorter than its unit's least number of characters is not re-checked (the date's
    // digit taken all the same).
    tpl = Run(kLine1, kLine2, 45);
    EXPECT_EQ(Line2(tpl), kLine2Fixed);
    EXPECT_EQ(tpl.vecOutPutResult[1].vecFieldUnit[0].recogInfo.vecRawResult.size(), kLine2.size());
}

TEST_F(ZoneLayoutTest, AnEmptyLine1LetsLine2SelectTheCandidates) {
    CRURuzuTemplate tpl = Template({FilledField(0, 42, L""), FilledField(1, 43, L"CRH1234")});
    post.SpecialFieldProcess(tpl, tpl.vecOutPutResult);
    EXPECT_EQ(post.m_vecMRZCandidates.size(), 2u);
}

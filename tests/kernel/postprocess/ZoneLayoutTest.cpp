// Zone layout identification: candidate layouts by the first character, the best layout's
// general line-2 pattern handed to the pattern re-check, and when line 2 is left alone.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PostProcessFixture.h"

using namespace postprocess_test;

namespace {

std::wstring Pad(std::wstring text, size_t length) {
    text.resize(length, L'<');
    return text;
}

const std::wstring kLine1 = Pad(L"PLCHNZHANG<<SAN", 44);
const std::wstring kLine2 = L"R123456789CHN8001011M3001011<<<<<<<<<<<<<<<<";

class SpyPatternCheck : public CPatternCheckPort {
public:
    int ProcessRecogResult(CRecogInfo& item) override {
        orders.push_back(item.charOrder);
        item.vecResult[0].wCandidate[0] = L'Z';
        item.vecRawResult.clear();
        return answer;
    }
    std::vector<std::wstring> orders;
    int answer = 1;
};

class ZoneLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto spy = std::make_unique<SpyPatternCheck>();
        check = spy.get();
        post.Links().patternCheck = std::move(spy);
    }
    // Runs the dispatch over a type-42 and a type-43 field reading the two lines.
    CRURuzuTemplate Run(const std::wstring& line1, const std::wstring& line2, int minElements = 0) {
        CRURuzuTemplate tpl = Template({FilledField(0, 42, line1), FilledField(1, 43, line2)});
        tpl.vecOutPutResult[1].vecFieldUnit[0].recogInfo.charOrder = L"own";
        tpl.vecOutPutResult[1].vecFieldUnit[0].recogInfo.locateInfo.nMinElementNum = minElements;
        post.SpecialFieldProcess(tpl, tpl.vecOutPutResult);
        return tpl;
    }

    CPostProcess post;
    SpyPatternCheck* check = nullptr;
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
    Run(Pad(L"I<UTO", 30), Pad(L"X", 30));
    EXPECT_TRUE(post.m_vecMRZCandidates.empty());
    EXPECT_EQ(check->orders.back(), L"own");  // no candidate: line 2 keeps its own pattern
}

TEST_F(ZoneLayoutTest, TheBestLayoutsGeneralLine2PatternRechecksLine2) {
    CRURuzuTemplate tpl = Run(kLine1, kLine2);
    ASSERT_FALSE(post.m_vecMRZCandidates.empty());
    const auto best = post.m_mapMRZPatterns.at({13, 257});
    EXPECT_EQ(post.m_vecMRZCandidates.front().first, best);
    for (size_t i = 1; i < post.m_vecMRZCandidates.size(); ++i)
        EXPECT_LE(post.m_vecMRZCandidates[i].second, post.m_vecMRZCandidates.front().second);
    ASSERT_EQ(check->orders.size(), 1u);
    EXPECT_EQ(check->orders[0], post.m_mapMRZGeneralPatterns.at(best)[1]);
    // The re-check matched: its lists replace both lists of line 2's first unit.
    const CRecogInfo& item = tpl.vecOutPutResult[1].vecFieldUnit[0].recogInfo;
    EXPECT_EQ(item.vecResult[0].wCandidate[0], L'Z');
    EXPECT_TRUE(item.vecRawResult.empty());
}

TEST_F(ZoneLayoutTest, AFailedRecheckOrAShortLine2ChangesNothing) {
    check->answer = 0;
    CRURuzuTemplate tpl = Run(kLine1, kLine2);
    EXPECT_EQ(tpl.vecOutPutResult[1].vecFieldUnit[0].recogInfo.vecResult[0].wCandidate[0], L'R');
    check->answer = 1;
    check->orders.clear();
    tpl = Run(kLine1, kLine2, 45);
    EXPECT_TRUE(check->orders.empty());
    EXPECT_EQ(tpl.vecOutPutResult[1].vecFieldUnit[0].recogInfo.vecResult[0].wCandidate[0], L'R');
    EXPECT_EQ(tpl.vecOutPutResult[1].vecFieldUnit[0].recogInfo.vecRawResult.size(), kLine2.size());
}

TEST_F(ZoneLayoutTest, AnEmptyLine1LetsLine2SelectTheCandidates) {
    CRURuzuTemplate tpl = Template({FilledField(0, 42, L""), FilledField(1, 43, L"CRH1234")});
    post.SpecialFieldProcess(tpl, tpl.vecOutPutResult);
    EXPECT_EQ(post.m_vecMRZCandidates.size(), 2u);
}

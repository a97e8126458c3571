#include <gtest/gtest.h>

#include <vector>

#include "IPRecogFixture.h"
#include "RenderedCard.h"
#include "TestSupport.h"
#include "ipapi/IPCommanfunc.h"
#include "ipapi/IPRecog.h"
#include "ipapi/IPRotateImage.h"
#include "kernel/engines/KernalEngine.h"

namespace {

using iprecogtest::Result;
using Results = std::vector<OCR_RESULT>;

// A confident reading (margin 0.9) and a poor one (margin 0.1).
OCR_RESULT Sure(unsigned short code) { return Result(code, 100, 1000); }
OCR_RESULT Poor(unsigned short code) { return Result(code, 900, 1000); }

class IPRotateJudge : public ::testing::Test {
protected:
    void SetUp() override {
        CIPRecog::ResetState();
        libRURuzuKernal::ResetKernal();
        // The kernel reads with the cards' dictionary.
        const std::string dictionary = iprecogtest::WriteCardDictionary();
        if (dictionary.empty()) GTEST_SKIP() << "fonts not installed";
        CIPRecog::SetEngineDirectory(CIPCommanfunc::s2ws(dictionary).c_str());
        CIPRecog::m_nKernalSubType = iprecogtest::kCardSubType;
    }
    void TearDown() override {
        CIPRecog::ResetState();
        libRURuzuKernal::ResetKernal();
    }

};

// Counts of upright and turned votes on one line, and what the single-line rule makes of them.
TEST_F(IPRotateJudge, SingleLineRule) {
    struct Case {
        int up, turned, neutral;  // confident upright, confident turned, pairs that vote for none
        int decided;
        bool upsideDown;
    };
    const Case cases[] = {
        {4, 0, 0, 0, false},  // 4 pairs: too few
        {4, 0, 1, 1, false},  // 5 pairs, u = 4
        {4, 1, 0, 0, false},  // 4 < 5 x 1
        {5, 1, 0, 1, false},
        {0, 4, 1, 1, true},
        {1, 4, 0, 0, false},
        {1, 5, 0, 1, true},
    };
    for (const Case& c : cases) {
        Results up, down;
        for (int i = 0; i < c.up; ++i) up.push_back(Sure('A')), down.push_back(Poor('K'));
        for (int i = 0; i < c.turned; ++i) up.push_back(Poor('K')), down.push_back(Sure('A'));
        for (int i = 0; i < c.neutral; ++i) up.push_back(Poor('K')), down.push_back(Poor('R'));
        CIPRotateImage judge;
        bool flag = !c.upsideDown;  // an undecided line leaves the flag alone
        EXPECT_EQ(judge.EvaluateOrientationBySingleLine(up, down, flag), c.decided) << c.up << "/" << c.turned;
        EXPECT_EQ(flag, c.decided ? c.upsideDown : !c.upsideDown) << c.up << "/" << c.turned;
        const bool counted = c.up + c.turned + c.neutral >= 5;
        EXPECT_EQ(judge.m_vecUpRect.size(), counted ? size_t(c.up) : 0u);
        EXPECT_EQ(judge.m_vecDownRect.size(), counted ? size_t(c.turned) : 0u);
    }
}

TEST_F(IPRotateJudge, EqualMarginsVoteTurnedAndLookAlikesNever) {
    Results up(5, Sure('A')), down(5, Sure('B'));
    CIPRotateImage judge;
    bool flag = false;
    EXPECT_EQ(judge.EvaluateOrientationBySingleLine(up, down, flag), 1);
    EXPECT_TRUE(flag);

    // Look-alike characters never vote, on either side.
    for (unsigned short code : {'0', 'O', 'S', 'N', 'Z', '/', '<', 'd'}) {
        Results u(6, Sure(code)), d(6, Poor('K'));
        CIPRotateImage j;
        bool f = false;
        EXPECT_EQ(j.EvaluateOrientationBySingleLine(u, d, f), 0) << char(code);
        Results u2(6, Poor('K')), d2(6, Sure(code));
        EXPECT_EQ(j.EvaluateOrientationBySingleLine(u2, d2, f), 0) << char(code);
    }
}

TEST_F(IPRotateJudge, Weights) {
    CIPRotateImage judge;
    struct Case {
        OCR_RESULT up, down;
        int wu, wd;
    };
    const Case cases[] = {
        {Result(0x4E2D, 750, 1000), Result(0x4E2D, 800, 1000), 2, 0},  // Chinese, margin 0.25
        {Result('2', 750, 1000), Result('Z', 800, 1000), 1, 0},
        {Result('2', 800, 1000), Result('K', 100, 1000), 0, 1},        // better turned: weight of the upright code
        {Result(0x4E2D, 800, 1000), Result('K', 100, 1000), 0, 2},
        {Result('2', 21000, 30000), Result('K', 20001, 60000), 0, 0},  // both far: skipped
        {Result('2', 850, 1000), Result('K', 900, 1000), 0, 0},        // margin 0.15: no vote
    };
    for (const Case& c : cases) {
        Results up{c.up}, down{c.down};
        int wu = 0, wd = 0;
        EXPECT_EQ(judge.CaculateOrientationWeight(up, down, wu, wd), 1);
        EXPECT_EQ(wu, c.wu) << c.up.wCandidate[0];
        EXPECT_EQ(wd, c.wd) << c.up.wCandidate[0];
    }
}

using iprecogtest::MakeTextPage;
using iprecogtest::TextPage;

// Characters whose half-turned shapes read as no look-alike and unsure (A as V, J and j as l, 4 as
// l), and look-alikes (the judge's list).
const char32_t kVoters[] = U"AJ4jAJ4jAJ4";
const char32_t kLookAlikes[] = U"0OSZNXHo";

// A rendered line read upright and turned votes its way on every road; the character pass only
// ever sets the flag.
TEST_F(IPRotateJudge, RenderedLinesVoteTheirWay) {
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        TextPage page = MakeTextPage(kVoters, turned);
        ASSERT_EQ(page.chars.size(), 11u);
        CIPRotateImage judge;
        CIPRotateImage::LineList lines{page.chars};
        bool flag = !turned;
        EXPECT_EQ(judge.Evaluate180OrientationByTextLines(page.grey, page.greyTurned, lines, flag), 1);
        EXPECT_EQ(flag, turned);
        EXPECT_EQ(judge.m_vecUpRect.size(), turned ? 0u : 11u);
        EXPECT_EQ(judge.m_vecDownRect.size(), turned ? 11u : 0u);

        flag = true;
        EXPECT_EQ(judge.Evaluate180OrientationByCCN(page.grey, page.greyTurned, page.chars, flag), 1);
        EXPECT_TRUE(flag);
        flag = false;
        EXPECT_EQ(judge.Evaluate180OrientationByCCN(page.grey, page.greyTurned, page.chars, flag), 1);
        EXPECT_EQ(flag, turned);
        CIPRotateImage::RectList upRects, downRects;
        judge.GetRecogUpDownRect(upRects, downRects);
        // Every reading within distance 5000 is evidence on its side.
        EXPECT_EQ(upRects.size(), 11u);
        EXPECT_EQ(downRects.size(), 11u);

        flag = !turned;
        EXPECT_EQ(judge.Evaluate180Orientation2017(page.grey, page.greyTurned, page.chars, flag, 12), 1);
        EXPECT_EQ(flag, turned);
        EXPECT_EQ(iprecogtest::KernelSettings(), "1 12 257 1");
    }
}

// Lines too short to decide alone add their weights; the totals decide above 4.
TEST_F(IPRotateJudge, LinePassTotals) {
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        TextPage page = MakeTextPage(kVoters, turned);
        ASSERT_EQ(page.chars.size(), 11u);
        auto part = [&](size_t from, size_t n) {
            return CIPRotateImage::RectList(page.chars.begin() + from, page.chars.begin() + from + n);
        };
        CIPRotateImage judge;
        // 3 + 2 votes: decided (the totals only ever set the flag).
        CIPRotateImage::LineList lines{part(0, 3), part(3, 2)};
        bool flag = false;
        EXPECT_EQ(judge.Evaluate180OrientationByTextLines(page.grey, page.greyTurned, lines, flag), 1);
        EXPECT_EQ(flag, turned);
        // 2 + 2 votes: undecided, though the flag says which side was heavier.
        lines = {part(0, 2), part(5, 2)};
        flag = false;
        EXPECT_EQ(judge.Evaluate180OrientationByTextLines(page.grey, page.greyTurned, lines, flag), 0);
        EXPECT_EQ(flag, turned);
        // One line of 4 is too short to decide alone, and 4 votes are too few.
        lines = {part(0, 4)};
        EXPECT_EQ(judge.Evaluate180OrientationByTextLines(page.grey, page.greyTurned, lines, flag), 0);
        std::vector<OCR_RESULT> up, down;
        judge.RecognizeSingleLine(page.grey, page.greyTurned, lines[0], up, down);
        ASSERT_EQ(up.size(), 4u);
        EXPECT_EQ(judge.EvaluateOrientationBySingleLine(up, down, flag), 0);
        // A fifth character decides it, either way.
        up.clear(), down.clear();
        judge.m_vecUpRect.clear();
        judge.m_vecDownRect.clear();
        lines = {part(0, 5)};
        judge.RecognizeSingleLine(page.grey, page.greyTurned, lines[0], up, down);
        flag = !turned;
        EXPECT_EQ(judge.EvaluateOrientationBySingleLine(up, down, flag), 1);
        EXPECT_EQ(flag, turned);
        EXPECT_EQ(judge.m_vecUpRect.size(), turned ? 0u : 5u);
        EXPECT_EQ(judge.m_vecDownRect.size(), turned ? 5u : 0u);
    }
}

// Weights seen through rendered lines: a letter or digit weighs 1 at any size, another character
// (Chinese) 2; the line pass decides when a side's total passes 4.
TEST_F(IPRotateJudge, WeightsOfRenderedLines) {
    struct Case {
        const char32_t* text;
        bool chinese;
        int size;
        int upright, turned;  // the weights of the page upright and turned
    };
    // A half-turned Chinese character reads as a small l: the turned page weighs 1 a character.
    const Case cases[] = {
        {U"AJ4", false, 30, 3, 3},
        {U"AJ4", false, 20, 3, 3},
        {U"AJ4A", false, 40, 4, 4},
        {U"民居名", true, 30, 6, 3},
        {U"民居", true, 20, 4, 2},
    };
    for (const Case& c : cases) {
        for (bool turned : {false, true}) {
            const int weight = turned ? c.turned : c.upright;
            SCOPED_TRACE(testing::Message() << c.size << (turned ? " turned " : " upright ") << weight);
            TextPage page = MakeTextPage(c.text, turned, c.size, c.chinese);
            ASSERT_FALSE(page.chars.empty());
            CIPRotateImage judge;
            std::vector<OCR_RESULT> up, down;
            judge.RecognizeSingleLine(page.grey, page.greyTurned, page.chars, up, down);
            ASSERT_EQ(up.size(), page.chars.size());
            int wu = 0, wd = 0;
            EXPECT_EQ(judge.CaculateOrientationWeight(up, down, wu, wd), 1);
            EXPECT_EQ(turned ? wd : wu, weight);
            EXPECT_EQ(turned ? wu : wd, 0);
            CIPRotateImage::LineList lines{page.chars};
            bool flag = false;
            EXPECT_EQ(judge.Evaluate180OrientationByTextLines(page.grey, page.greyTurned, lines, flag), weight > 4 ? 1 : 0);
            EXPECT_EQ(flag, turned);
        }
    }
}

// The 2017 road reads the squarest characters first and stops once one side leads clearly: six
// upright A (nearly square) end the reading before the turned J and j below (tall) are read, which
// alone vote turned and would outweigh them; five do not end it.
TEST_F(IPRotateJudge, Road2017StopsEarly) {
    const std::u32string turnedLine = U"JjJjJjJjJj";
    struct Case {
        std::u32string upright;
        bool upsideDown;
    };
    const Case cases[] = {{U"", true}, {U"AAAAA", true}, {U"AAAAAA", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upright.size());
        std::vector<iprecogtest::PageLine> lines{{turnedLine, true}};
        if (!c.upright.empty()) lines.insert(lines.begin(), iprecogtest::PageLine{c.upright});
        TextPage page = MakeTextPage(lines);
        ASSERT_EQ(page.chars.size(), c.upright.size() + turnedLine.size());
        CIPRotateImage judge;
        bool flag = !c.upsideDown;
        EXPECT_EQ(judge.Evaluate180Orientation2017(page.grey, page.greyTurned, page.chars, flag, 7), 1);
        EXPECT_EQ(flag, c.upsideDown);
        EXPECT_EQ(iprecogtest::KernelSettings(), "1 7 257 1");
    }
}

// On the 2017 road angle brackets are no look-alikes: a ">" reading "<" turned votes turned, a
// "<" reading ">" upright, when the judge counts them (they weigh nothing otherwise).
TEST_F(IPRotateJudge, Road2017AngleBrackets) {
    for (bool vote : {true, false}) {
        for (const char32_t* text : {U">>>>", U"<<<<"}) {
            SCOPED_TRACE(testing::Message() << vote << " " << char(text[0]));
            TextPage page = MakeTextPage(text);
            ASSERT_EQ(page.chars.size(), 4u);
            OCR_RESULT up{}, down{};
            ASSERT_TRUE(CIPRotateImage().RecognizeSingleChar2017(page.grey, page.greyTurned, page.chars[0], up, down, 7));
            EXPECT_EQ(up.wCandidate[0], text[0]);
            EXPECT_EQ(down.wCandidate[0], text[0] == '<' ? '>' : '<');
            CIPRotateImage judge;
            judge.m_bAngleBracketVote = vote;
            bool flag = text[0] == '<';
            EXPECT_EQ(judge.Evaluate180Orientation2017(page.grey, page.greyTurned, page.chars, flag, 7), 1);
            EXPECT_EQ(flag, vote && text[0] == '>');
        }
    }
}

// Look-alikes are not even paired unless every character is to be read, and cast no vote.
TEST_F(IPRotateJudge, LookAlikesCastNoVote) {
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        TextPage page = MakeTextPage(kLookAlikes, turned);
        ASSERT_EQ(page.chars.size(), 8u);
        CIPRotateImage judge;
        std::vector<OCR_RESULT> up, down;
        judge.RecognizeSingleLine(page.grey, page.greyTurned, page.chars, up, down);
        EXPECT_TRUE(up.empty());
        EXPECT_TRUE(down.empty());
        CIPRotateImage::LineList lines{page.chars};
        bool flag = false;
        EXPECT_EQ(judge.Evaluate180OrientationByTextLines(page.grey, page.greyTurned, lines, flag), 0);
        EXPECT_FALSE(flag);
        EXPECT_TRUE(judge.m_vecUpRect.empty());
        EXPECT_TRUE(judge.m_vecDownRect.empty());
        flag = true;
        EXPECT_EQ(judge.Evaluate180Orientation2017(page.grey, page.greyTurned, page.chars, flag, 7), 1);
        EXPECT_FALSE(flag);  // no votes: upright

        judge.m_bUseAllChars = true;
        judge.RecognizeSingleLine(page.grey, page.greyTurned, page.chars, up, down);
        EXPECT_EQ(up.size(), 8u);
        EXPECT_EQ(down.size(), 8u);
    }
}

// A reading the kernel failed is not paired (the turned image has no pixels).
TEST_F(IPRotateJudge, FailedReadingsAreNotPaired) {
    TextPage page = MakeTextPage(kVoters);
    ASSERT_FALSE(page.chars.empty());
    CIPRotateImage judge;
    std::vector<OCR_RESULT> up, down;
    judge.RecognizeSingleLine(page.grey, page.greyTurned, page.chars, up, down);
    EXPECT_EQ(up.size(), page.chars.size());
    up.clear(), down.clear();
    CRawImage none;
    judge.RecognizeSingleLine(page.grey, none, page.chars, up, down);
    EXPECT_TRUE(up.empty());
    OCR_RESULT u{}, d{};
    EXPECT_TRUE(judge.RecognizeSingleChar2017(page.grey, page.greyTurned, page.chars[0], u, d, 7));
    EXPECT_EQ(u.wCandidate[0], 'A');
    EXPECT_FALSE(judge.RecognizeSingleChar2017(page.grey, none, page.chars[0], u, d, 7));
    // Three characters: no judgement.
    CIPRotateImage::RectList three(page.chars.begin(), page.chars.begin() + 3);
    bool flag = true;
    EXPECT_EQ(judge.Evaluate180Orientation2017(page.grey, page.greyTurned, three, flag, 7), 0);
    EXPECT_TRUE(flag);
}

// Without a usable sub type nothing is read and every road answers upright.
TEST_F(IPRotateJudge, UnpreparedKernelAnswersUpright) {
    testsupport::RenderedCard card = testsupport::RenderCard(2);
    if (card.image.IsEmpty()) GTEST_SKIP() << "fonts not installed";
    CIPRecog::m_nKernalSubType = -1;
    CRawImage upsideDown = testsupport::TurnedCard(card.image, 2);
    CIPRotateImage judge;
    EXPECT_EQ(judge.JudgeDirectBc(upsideDown, 2), 0);
    EXPECT_FALSE(judge.m_vecTextLines.empty());
    EXPECT_TRUE(judge.m_vecUpRect.empty());
    EXPECT_TRUE(judge.m_vecDownRect.empty());
    EXPECT_EQ(judge.JudgeDirect2017(upsideDown, 2, -1), 0);
    // With the sub type the same card reads upside down on both roads.
    CIPRecog::m_nKernalSubType = iprecogtest::kCardSubType;
    EXPECT_EQ(judge.JudgeDirectBc(upsideDown, 2), 2);
    EXPECT_EQ(judge.JudgeDirect2017(upsideDown, 2, iprecogtest::kCardSubType), 2);
}

TEST_F(IPRotateJudge, TypesAndEmptyImages) {
    testsupport::RenderedCard card = testsupport::RenderCard(4);
    if (card.image.IsEmpty()) GTEST_SKIP() << "fonts not installed";
    CIPRotateImage judge;
    CRawImage empty;
    EXPECT_EQ(judge.AutoRotate(empty, 3), -1);
    EXPECT_EQ(judge.JudgeDirect(empty, 3), 0);
    EXPECT_EQ(judge.JudgeDirectBc(empty, 3), 0);
    EXPECT_EQ(judge.JudgeDirect2017(empty, 3, 7), 0);
    EXPECT_EQ(judge.JudgeDirectExForRURuzuBack(empty, 1, {}), 0);

    // Type 0 and flag 0 judge nothing, even upside down.
    CRawImage image = testsupport::TurnedCard(card.image, 2);
    EXPECT_EQ(judge.JudgeDirect(image, 0), 0);
    EXPECT_EQ(judge.JudgeDirectExForRURuzuBack(image, 0, {}), 0);
    EXPECT_TRUE(judge.m_vecTextLines.empty());
    EXPECT_TRUE(judge.m_vecUpRect.empty());
    // Type 1 always turns a quarter turn.
    image = card.image;
    EXPECT_EQ(judge.JudgeDirect(image, 1) & 1, 1);
    EXPECT_EQ(image.m_nWidth, card.image.m_nHeight);
    // AutoRotate type 1 leaves horizontal text untouched.
    image = card.image;
    EXPECT_EQ(judge.AutoRotate(image, 1), 0);
    EXPECT_TRUE(testsupport::SamePixels(image, card.image));
}

// The ID back's road on the caller's characters.
TEST_F(IPRotateJudge, IdBackRoadOnTheCallersCharacters) {
    for (bool turned : {false, true}) {
        TextPage page = MakeTextPage(kVoters, turned);
        iprecogtest::RenderedText text = iprecogtest::RenderText(kVoters, 0);
        CRawImage image = turned ? testsupport::TurnedCard(text.image, 2) : text.image;
        CIPRotateImage judge;
        EXPECT_EQ(judge.JudgeDirectExForRURuzuBack(image, 1, page.chars), turned ? 2 : 0) << turned;
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <deque>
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
        // The kernel is prepared from the cards' dictionary; the readings are scripted.
        const std::string dictionary = iprecogtest::WriteCardDictionary();
        if (dictionary.empty()) GTEST_SKIP() << "fonts not installed";
        CIPRecog::SetEngineDirectory(CIPCommanfunc::s2ws(dictionary).c_str());
        CIPRecog::m_nKernalSubType = iprecogtest::kCardSubType;
        reader.Install();
    }
    void TearDown() override {
        CIPRecog::ResetState();
        libRURuzuKernal::ResetKernal();
    }

    // Answers the readings in call order from a queue (pairs: upright, then turned).
    void Queue(const std::vector<std::pair<OCR_RESULT, OCR_RESULT>>& pairs) {
        std::vector<OCR_RESULT> flat;
        for (const auto& p : pairs) {
            flat.push_back(p.first);
            flat.push_back(p.second);
        }
        QueueFlat(flat);
    }
    // A character whose upright reading is a look-alike is not read turned.
    void QueueFlat(const std::vector<OCR_RESULT>& readings) {
        queue.assign(readings.begin(), readings.end());
        reader.script = [this](const OCR_REGION&, OCR_RESULT& result) {
            if (queue.empty()) {
                result = Result(0, 0, 0);
                return;
            }
            result = queue.front();
            queue.pop_front();
        };
    }

    iprecogtest::ScriptedReader reader;
    std::deque<OCR_RESULT> queue;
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

// Rectangles of n characters in a row on a 400 x 100 image, all 20 x 24.
CIPRotateImage::RectList Row(int n) {
    CIPRotateImage::RectList chars;
    for (int i = 0; i < n; ++i) chars.push_back(tagRECT{10 + 25 * i, 30, 30 + 25 * i, 54});
    return chars;
}

CRawImage Page() { return testsupport::MakeImage(400, 100, 8, [](int, int, int) { return 255; }); }

// Line pass U = 3, D = 4: upside down but undecided; the character pass only ever sets the flag.
TEST_F(IPRotateJudge, LinePassTotalsAndCharacterPass) {
    CRawImage grey = Page(), turned = Page();
    // One line of 4 pairs (too few to decide alone): 3 upright digit votes, 4 turned... split over
    // two lines of 4 pairs each.
    Queue({{Sure('2'), Poor('K')}, {Sure('3'), Poor('K')}, {Sure('4'), Poor('K')}, {Poor('R'), Poor('K')},
           {Poor('A'), Sure('K')}, {Poor('A'), Sure('K')}, {Poor('A'), Sure('K')}, {Poor('A'), Sure('K')}});
    CIPRotateImage judge;
    CIPRotateImage::LineList lines{Row(4), Row(4)};
    bool flag = false;
    EXPECT_EQ(judge.Evaluate180OrientationByTextLines(grey, turned, lines, flag), 0);
    EXPECT_TRUE(flag);
    // The character pass finds the upright side heavier; the flag stays.
    Queue({{Sure('2'), Poor('K')}, {Sure('3'), Poor('K')}, {Sure('4'), Poor('K')}, {Sure('5'), Poor('K')}});
    CIPRotateImage::RectList chars = Row(4);
    EXPECT_EQ(judge.Evaluate180OrientationByCCN(grey, turned, chars, flag), 1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(judge.m_vecUpRect.size(), 4u);
    CIPRotateImage::RectList upRects, downRects;
    judge.GetRecogUpDownRect(upRects, downRects);
    EXPECT_EQ(upRects.size(), 4u);
    EXPECT_EQ(downRects.size(), 4u);  // a turned distance below 5000 is evidence too
}

// Look-alikes are not even paired on the line road unless every character is to be read.
TEST_F(IPRotateJudge, ReadingSkipsLookAlikesAndFailedReadings) {
    CRawImage grey = Page(), turned = Page();
    CIPRotateImage judge;
    CIPRotateImage::RectList chars = Row(3);
    QueueFlat({Sure('0'), Sure('A'), Sure('S'), Sure('A'), Sure('B')});
    Results up, down;
    judge.RecognizeSingleLine(grey, turned, chars, up, down);
    ASSERT_EQ(up.size(), 1u);
    // The turned reading sits at the mirrored rectangle.
    EXPECT_EQ(reader.lastRegion.rcRegion.left, 400 - 80);
    EXPECT_EQ(reader.lastRegion.rcRegion.top, 100 - 54);
    EXPECT_EQ(reader.lastRegion.ppRows, turned.m_ppRows);

    judge.m_bUseAllChars = true;
    up.clear(), down.clear();
    QueueFlat({Sure('0'), Sure('0'), Sure('A'), Sure('S'), Result(0, 0, 0)});
    judge.RecognizeSingleLine(grey, turned, chars, up, down);
    EXPECT_EQ(up.size(), 2u);  // code 0 belongs to every set

    // A reading the kernel failed is not paired.
    judge.m_bUseAllChars = false;
    reader.script = [&](const OCR_REGION& region, OCR_RESULT& result) { result = Sure(region.ppRows == grey.m_ppRows ? 'A' : 'B'); };
    reader.reads = 0;
    reader.code = [](int read) { return read % 2 == 0 ? 1 : 0; };  // every turned reading fails
    up.clear(), down.clear();
    judge.RecognizeSingleLine(grey, turned, chars, up, down);
    EXPECT_TRUE(up.empty());
    EXPECT_EQ(reader.reads, 6);
}

TEST_F(IPRotateJudge, Road2017StopsEarlyAndVotesAngleBrackets) {
    CRawImage grey = Page(), turned = Page();
    struct Case {
        int turnedFirst;  // pairs voting turned before the upright ones
        size_t reads;
    };
    for (const Case& c : {Case{1, 14u}, Case{2, 18u}}) {
        std::vector<std::pair<OCR_RESULT, OCR_RESULT>> pairs;
        for (int i = 0; i < c.turnedFirst; ++i) pairs.push_back({Poor('A'), Sure('K')});
        for (int i = 0; i < 13; ++i) pairs.push_back({Sure('2'), Poor('K')});
        Queue(pairs);
        reader.reads = 0;
        CIPRotateImage judge;
        CIPRotateImage::RectList chars = Row(15);
        bool flag = true;
        EXPECT_EQ(judge.Evaluate180Orientation2017(grey, turned, chars, flag, 12), 1);
        EXPECT_FALSE(flag);
        EXPECT_EQ(size_t(reader.reads), c.reads) << c.turnedFirst;
        EXPECT_EQ(iprecogtest::KernelSettings(), "1 12 257 1");
    }
    // The 2017 mirror lies one pixel up and left of the line road's.
    {
        Queue({{Sure('A'), Sure('B')}});
        CIPRotateImage judge;
        tagRECT rect{10, 30, 30, 54};
        OCR_RESULT up{}, down{};
        EXPECT_TRUE(judge.RecognizeSingleChar2017(grey, turned, rect, up, down, 7));
        EXPECT_EQ(reader.lastRegion.rcRegion.left, 400 - 1 - 30);
        EXPECT_EQ(reader.lastRegion.rcRegion.bottom, 100 - 1 - 30);
        EXPECT_EQ(down.wCandidate[0], 'B');
    }

    for (bool vote : {true, false}) {
        QueueFlat({Sure('>'), Sure('<'), Sure('0'), Poor('d'), Sure('<'), Sure('K')});
        CIPRotateImage judge;
        judge.m_bAngleBracketVote = vote;
        CIPRotateImage::RectList chars = Row(4);
        bool flag = false;
        EXPECT_EQ(judge.Evaluate180Orientation2017(grey, turned, chars, flag, 7), 1);
        EXPECT_EQ(flag, vote);
    }
    // Three characters: no judgement.
    CIPRotateImage judge;
    CIPRotateImage::RectList three = Row(3);
    bool flag = true;
    EXPECT_EQ(judge.Evaluate180Orientation2017(grey, turned, three, flag, 7), 0);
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
    EXPECT_EQ(reader.reads, 0);
    EXPECT_EQ(judge.JudgeDirect2017(upsideDown, 2, -1), 0);
    EXPECT_EQ(reader.reads, 0);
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

    CRawImage image = card.image;
    EXPECT_EQ(judge.JudgeDirect(image, 0), 0);
    EXPECT_EQ(reader.reads, 0);
    EXPECT_EQ(judge.JudgeDirectExForRURuzuBack(image, 0, {}), 0);
    EXPECT_EQ(reader.reads, 0);
    // Type 1 always turns a quarter turn.
    reader.answer = 'A';
    EXPECT_EQ(judge.JudgeDirect(image, 1) & 1, 1);
    EXPECT_EQ(image.m_nWidth, card.image.m_nHeight);
    // AutoRotate type 1 leaves horizontal text untouched.
    image = card.image;
    EXPECT_EQ(judge.AutoRotate(image, 1), 0);
    EXPECT_TRUE(testsupport::SamePixels(image, card.image));
}

}  // namespace

// The key-word line filters: which line of matched key characters is kept.
#include "CloudFixture.h"

namespace {

using cloudtest::CloudTest;
using Table = CCloudGeneral::KeyTable;

// A table of `n` unmatched entries.
Table Empty(int n) { return Table(size_t(n), {OCR_RESULT{}, 0}); }

// Matches entry k with a w x h box at (left, top).
void Match(Table& t, int k, int left, int top, int w, int h) {
    t[size_t(k)].first.rcChar = tagRECT{left, top, left + w, top + h};
    t[size_t(k)].second = 1;
}

std::vector<int> States(const Table& t) {
    std::vector<int> s;
    for (const auto& e : t) s.push_back(e.second);
    return s;
}

TEST_F(CloudTest, KeyWordFilterKeepsTheLineByCountHeightAndPlace) {
    // Label A: 5 entries of 20 x 20 at top 100; label B: `bCount` entries of 30 x 30 at top 300.
    auto run = [](int n, int bCount, float& charHeight) {
        Table t = Empty(n);
        for (int k = 0; k < 5; ++k) Match(t, k, 100 + 25 * k, 100, 20, 20);
        for (int k = 0; k < bCount; ++k) Match(t, 5 + k, 100 + 35 * k, 300, 30, 30);
        CCloudGeneral engine;
        engine.FilterKeyWords(t, n);
        charHeight = engine.m_fCharHeight;
        return States(t)[0] == 1;  // A kept
    };
    float h = 0;
    // Equal counts: largest and tallest are B, outermost A; 13 key words keep the outer line.
    EXPECT_TRUE(run(13, 5, h));
    EXPECT_FLOAT_EQ(h, 25.0f);
    EXPECT_FALSE(run(13, 6, h));  // B larger
    EXPECT_FALSE(run(12, 5, h));  // other counts keep the largest
}

TEST_F(CloudTest, BackRowFilterTakesTheLowestLineAsOutermost) {
    // Three entries at top 100 and three at top 300, all 20 x 20.
    auto kept = [](int n) {
        Table t = Empty(n);
        for (int k = 0; k < 3; ++k) Match(t, k, 100 + 25 * k, 100, 20, 20);
        for (int k = 3; k < 6; ++k) Match(t, k, 100 + 25 * k, 300, 20, 20);
        CCloudGeneral engine;
        engine.FilterKeyWords(t, n);
        return States(t);
    };
    // Six key words: the lower line is largest (later wins) and outermost.
    EXPECT_EQ(kept(6), (std::vector<int>{0, 0, 0, 1, 1, 1}));
    // Seven: outermost and tallest (earlier wins) are the upper line, the largest differs.
    EXPECT_EQ(kept(7), (std::vector<int>{1, 1, 1, 0, 0, 0, 0}));
}

TEST_F(CloudTest, KeyWordFilterWithoutUsableShapesLabelsEachEntryAlone) {
    Table t = Empty(13);
    for (int k = 0; k < 3; ++k) Match(t, k, 100 + 50 * k, 100, 40, 20);  // too wide
    CCloudGeneral engine;
    engine.m_fCharHeight = 7.0f;
    engine.FilterKeyWords(t, 13);
    EXPECT_FLOAT_EQ(engine.m_fCharHeight, 7.0f);
    // Three labels of one: the largest is the last, the tallest the first, which is kept.
    EXPECT_EQ(States(t)[0], 1);
    EXPECT_EQ(States(t)[1], 0);
    EXPECT_EQ(States(t)[2], 0);
    // Nothing matched, or nothing looked at: no change.
    Table none = Empty(13);
    engine.FilterKeyWords(none, 13);
    engine.FilterKeyWords(t, 0);
    EXPECT_EQ(States(t)[0], 1);
}

TEST_F(CloudTest, TitleFilterDropsAFarRightEnd) {
    for (int lastLeft : {340, 320}) {
        Table t = Empty(13);
        for (int k = 0; k < 9; ++k) Match(t, k, 100 + 25 * k, 100, 20, 20);
        Match(t, 9, lastLeft, 100, 20, 20);
        CCloudGeneral engine;
        engine.FilterKeyWords(t, 13);
        // 12 mean widths right of the first right edge is too far; 11 is not.
        EXPECT_EQ(t[9].second, lastLeft == 340 ? 0 : 1) << lastLeft;
        EXPECT_EQ(t[8].second, 1);
    }
}

TEST_F(CloudTest, DrivingLicenceFilterKeepsASecondTitleOfMoreThanThree) {
    for (int second : {4, 3}) {
        Table t = Empty(28);
        for (int k = 0; k < 5; ++k) Match(t, k, 100 + 30 * k, 100, 24, 24);
        for (int k = 0; k < second; ++k) Match(t, 13 + k, 100 + 30 * k, 300, 24, 24);
        CCloudGeneral engine;
        bool secondLine = !(second == 4);
        engine.FilterKeyWordsForDL(t, 28, secondLine);
        EXPECT_EQ(secondLine, second == 4);
        EXPECT_EQ(t[0].second, 1);
        EXPECT_EQ(t[4].second, 1);
        EXPECT_EQ(t[13].second, second == 4 ? 2 : 0);
        EXPECT_FLOAT_EQ(engine.m_fCharHeight, 24.0f);
    }
    // A character touching the opener's right edge (no gap) and one left of it open lines of
    // their own, which are cleared; a character farther right joins the opener's line.
    Table t = Empty(28);
    Match(t, 0, 100, 100, 24, 24);
    Match(t, 1, 124, 100, 24, 24);
    Match(t, 2, 60, 100, 24, 24);
    Match(t, 3, 190, 100, 24, 24);
    CCloudGeneral engine;
    bool secondLine = true;
    engine.FilterKeyWordsForDL(t, 28, secondLine);
    EXPECT_FALSE(secondLine);
    EXPECT_EQ(States(t)[0], 1);
    EXPECT_EQ(States(t)[3], 1);
    EXPECT_EQ(States(t)[1], 0);
    EXPECT_EQ(States(t)[2], 0);
}

}  // namespace

// Side lines ranked around a text rectangle, the back's two label rows, edge lines and text
// heights.
#include <gtest/gtest.h>

#include "TextRoadDoubles.h"

namespace {

using textroad::BlockRow;
using textroad::Line;
using textroad::Rect;

const tagRECT kText = Rect(200, 100, 600, 400);  // Wr 400, Hr 300

TEST(TextRectSideLines, LeftOffsetAndReachAlongTheEdge) {
    CConfirmRURuzuCorners engine;
    struct Case {
        LIINE_INFO line;
        bool kept;
    } cases[] = {
        {Line(212, 100, 212, 400, 90, 300), false},   // mid x 12 right of the edge: f = -2
        {Line(210, 100, 210, 400, 90, 300), true},    // f = 0
        {Line(150, 100, 150, 140, 90, 40), false},    // shorter than Wr / 8
        {Line(150, -120, 150, 150, 90, 270), false},  // mid y 85 above the top (> Hr / 4)
        {Line(150, -100, 150, 150, 90, 250), true},   // 75 above: kept
        {Line(150, 450, 150, 700, 90, 250), false},   // wholly below the bottom
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        CConfirmRURuzuCorners::Lines lines{cases[i].line};
        EXPECT_EQ(engine.SelectLineForRURuzu(lines, kText, 1), cases[i].kept) << i;
    }
    CConfirmRURuzuCorners::Lines lines{Line(150, 100, 150, 400, 90, 300)}, empty;
    EXPECT_FALSE(engine.SelectLineForRURuzu(empty, kText, 1));
    EXPECT_FALSE(engine.SelectLineForRURuzu(lines, kText, 7));
    EXPECT_TRUE(lines.empty());
}

TEST(TextRectSideLines, LongLineFactorsAndRanking) {
    CConfirmRURuzuCorners engine;
    // Top lines with mid y 50 (f = 60): factor 40 up to 1.2 Wr = 480, 20 beyond.
    CConfirmRURuzuCorners::Lines top{Line(160, 50, 641, 50, 0, 481), Line(160, 50, 640, 50, 0, 480)};
    ASSERT_TRUE(engine.SelectLineForRURuzu(top, kText, 3));
    EXPECT_EQ(top[0].nLength, 480);
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(top[0]), 40 * 480 + (75 - 60) * 40 - 400);
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(top[1]), 20 * 481 + (75 - 60) * 40 - 400);
    // The bottom's limit is 1.3 Wr = 520.
    CConfirmRURuzuCorners::Lines bottom{Line(160, 450, 680, 450, 0, 520), Line(160, 450, 681, 450, 0, 521)};
    ASSERT_TRUE(engine.SelectLineForRURuzu(bottom, kText, 4));
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(bottom[0]), 40 * 520 + (75 - 60) * 40 - 400);
    // Sides 1 and 2 double the long lines (longer than 1.2 Wr).
    CConfirmRURuzuCorners::Lines right{Line(650, 0, 650, 500, 90, 500)};
    ASSERT_TRUE(engine.SelectLineForRURuzu(right, kText, 2));
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(right[0]), 40 * 500 + (100 - 60) * 40 - 400);
}

// A label row: a leading run of four blocks, a wide gap, three more.
std::vector<tagRECT> LabelRow(int64_t left, int64_t top) {
    std::vector<tagRECT> row = BlockRow(4, left, top, 20, 26, 4);
    for (const tagRECT& r : BlockRow(3, left + 200, top, 20, 26, 4)) row.push_back(r);
    return row;
}

TEST(TextRectSideLines, CardBackByLabelRows) {
    // Leading runs starting at lefts 100 and 108 and ending at rights 300 and 309 (or 310).
    auto run = [](int64_t left, int64_t lastRight) {
        std::vector<tagRECT> row;
        for (int i = 0; i < 4; ++i) row.push_back(Rect(left + i * 45, 0, left + i * 45 + 40, 30));
        row.push_back(Rect(left + 180, 0, lastRight, 30));
        row.push_back(Rect(lastRight + 100, 0, lastRight + 140, 30));
        return row;
    };
    CConfirmRURuzuCorners engine;
    CConfirmRURuzuCorners::TextRows rows{run(100, 300), run(108, 309)};
    EXPECT_TRUE(engine.IsCardBack(rows, 0));
    rows = {run(100, 300), run(108, 310)};
    EXPECT_FALSE(engine.IsCardBack(rows, 0));
    rows = {run(100, 300), run(108, 309)};
    EXPECT_FALSE(engine.IsCardBack(rows, 2));
    // A leading run longer than five blocks answers false.
    rows = {BlockRow(8, 100, 0, 20, 26, 4), BlockRow(8, 100, 40, 20, 26, 4)};
    EXPECT_FALSE(engine.IsCardBack(rows, 0));

    const tagRECT region = Rect(0, 0, 800, 500);
    // Two label rows in the lower third: upright.
    CConfirmRURuzuCorners upright;
    EXPECT_TRUE(upright.IsCardBackEx({LabelRow(100, 380), LabelRow(102, 430)}, region, false));
    EXPECT_EQ(upright.m_nDirect, 0);
    // Three rows below: step 1 fails; with the turned test the two upper rows decide.
    CConfirmRURuzuCorners turned;
    CConfirmRURuzuCorners::TextRows three{LabelRow(100, 350), LabelRow(100, 400), LabelRow(100, 450),
                                          LabelRow(400, 40), LabelRow(402, 90)};
    EXPECT_FALSE(turned.IsCardBackEx(three, region, false));
    EXPECT_EQ(turned.m_nDirect, -1);
    EXPECT_TRUE(turned.IsCardBackEx(three, region, true));
    EXPECT_EQ(turned.m_nDirect, 2);
    // The row form goes on to the upper third only after exactly two lower rows.
    CConfirmRURuzuCorners rowForm;
    EXPECT_FALSE(rowForm.IsCardBack(three, region, true));
    CConfirmRURuzuCorners::TextRows pairs{LabelRow(100, 380), LabelRow(140, 430), LabelRow(400, 40),
                                          LabelRow(402, 90)};
    EXPECT_TRUE(rowForm.IsCardBack(pairs, region, true));
    EXPECT_EQ(rowForm.m_nDirect, 2);
}

TEST(TextRectSideLines, EdgeLinesPointsAndHeights) {
    CConfirmRURuzuCorners engine;
    const tagRECT r = Rect(10, 20, 110, 70);
    LIINE_INFO line;
    ASSERT_TRUE(engine.SetEdgeLineInfo(line, 2, r));
    EXPECT_EQ(line.ptStart.x, 110);
    EXPECT_EQ(line.ptEnd.y, 70);
    EXPECT_EQ(line.nAngle, 90);
    EXPECT_EQ(line.nLength, 50);
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(line), 10000);
    ASSERT_TRUE(engine.SetEdgeLineInfo(line, 4, r));
    EXPECT_EQ(line.ptStart.y, 70);
    EXPECT_EQ(line.nLength, 100);
    LIINE_INFO other;
    EXPECT_FALSE(engine.SetEdgeLineInfo(other, 5, r));
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(other), 10000);

    tagPOINT a{1, 1}, b{2, 2}, c{3, 3}, d{4, 4};
    EXPECT_TRUE(engine.ReCalCrossPointPos(a, b, c, d, r));
    EXPECT_EQ(d.x, 14);
    EXPECT_EQ(d.y, 24);

    int maxH = -1, minH = -1, meanH = -1;
    std::vector<int> kept{9};
    const std::vector<tagRECT> rects{Rect(0, 0, 5, 10), Rect(0, 0, 5, 20), Rect(0, 0, 5, 20), Rect(0, 0, 5, 30)};
    engine.CalTextLineHeight(rects, maxH, minH, meanH, kept, true, 0.8f);
    EXPECT_EQ(maxH, 30);
    EXPECT_EQ(minH, 10);
    EXPECT_EQ(meanH, 20);
    EXPECT_EQ(kept, (std::vector<int>{1, 2}));
    engine.CalTextLineHeight({Rect(0, 0, 5, 12)}, maxH, minH, meanH, kept, true, 0.8f);
    EXPECT_EQ(maxH + minH + meanH, 36);
    engine.CalTextLineHeight({}, maxH, minH, meanH, kept, true, 0.8f);
    EXPECT_EQ(maxH + minH + meanH, 0);
    EXPECT_TRUE(kept.empty());
}

}  // namespace

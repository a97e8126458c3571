// Side lines by per-side modes, corner hints from the text column, the extended corner array and
// the measures of the text-line family.
#include <gtest/gtest.h>

#include <climits>

#include "TextRoadDoubles.h"

namespace {

using textroad::BlockRow;
using textroad::Line;
using textroad::Rect;
using Lines = CConfirmRURuzuCorners::Lines;

CConfirmRURuzuCorners Engine(int direct) {
    CConfirmRURuzuCorners engine;
    engine.m_nImgWidth = 1000;
    engine.m_nImgHeight = 800;
    engine.m_nDirect = direct;
    return engine;
}

TEST(TextSideHelpers, LinesByModes) {
    CConfirmRURuzuCorners engine = Engine(0);
    const tagRECT card = Rect(100, 100, 900, 600);
    std::vector<tagRECT> number = BlockRow(18, 400, 500, 17, 29, 4);  // T: top 480, right 794
    CConfirmRURuzuCorners::TextRows rows{number};
    // Mode 0 on the left: nearest to the card's left, however short.
    Lines left{Line(150, 100, 150, 600, 90, 500), Line(90, 300, 90, 400, 90, 100)};
    Lines right{Line(905, 100, 905, 600, 90, 500), Line(780, 100, 780, 600, 90, 500)};  // 780 - 20 < T.right
    // Top, mode 1: an 8-degree line crossing the left line 21 below T.top + 20 is skipped; a
    // 3-degree line is never tested against the side lines.  The level line is too short to win
    // against the tilted one when both stay.
    const LIINE_INFO tilted = Line(90, 521, 890, 409, 8, 800), level = Line(90, 95, 390, 80, 3, 300);
    Lines top{tilted, level};
    Lines bottom{Line(100, 600, 900, 600, 0, 800), Line(100, 540, 900, 540, 0, 800)};
    int modes[4] = {0, 1, 1, 0};
    tagPOINT corners[4] = {};
    int flags[4] = {0, 0, 0, 0};
    engine.GetLineCorners(number, rows, card, left, top, right, bottom, modes, corners, flags);
    EXPECT_EQ(flags[0] + flags[1] + flags[2] + flags[3], 4);
    EXPECT_EQ(corners[0].x, 90);
    EXPECT_NEAR(static_cast<double>(corners[0].y), 95, 1);
    EXPECT_EQ(corners[1].x, 905);
    EXPECT_EQ(corners[2].y, 540);  // mode 0: nearest to the number row's bottom (529)
    // At exactly T.top + 20 the tilted line stays and wins by length.
    Lines top2{Line(90, 500, 890, 388, 8, 800), level};
    int flags2[4] = {0, 0, 0, 0};
    engine.GetLineCorners(number, rows, card, left, top2, right, bottom, modes, corners, flags2);
    EXPECT_EQ(corners[0].y, 500);
    // Upside down the crossings fill the slots in reverse; without a number row nothing is chosen.
    CConfirmRURuzuCorners turned = Engine(2);
    int modes0[4] = {0, 0, 0, 0}, flags3[4] = {0, 0, 0, 0};
    turned.GetLineCorners(number, rows, card, left, top, right, bottom, modes0, corners, flags3);
    EXPECT_EQ(flags3[3], 1);
    EXPECT_EQ(corners[3].x, 90);
    std::vector<tagRECT> none;
    int flags4[4] = {0, 0, 0, 0};
    engine.GetLineCorners(none, rows, card, left, top, right, bottom, modes0, corners, flags4);
    EXPECT_EQ(flags4[0] + flags4[1] + flags4[2] + flags4[3], 0);
}

TEST(TextSideHelpers, BackLinesByModes) {
    CConfirmRURuzuCorners engine = Engine(0);
    CConfirmRURuzuCorners::TextRows rows{BlockRow(6, 300, 300, 20, 26, 4)};  // T = (280, 280, 464, 346)
    Lines left{Line(200, 100, 200, 600, 90, 500), Line(300, 100, 300, 700, 90, 600)};
    Lines right{Line(800, 100, 800, 600, 90, 500)};
    Lines top{Line(100, 150, 900, 150, 0, 800)};
    Lines bottom{Line(100, 850, 900, 850, 0, 800)};  // crossing below the image: clamped
    int modes[4] = {1, 1, 1, 1};
    tagPOINT corners[4] = {};
    int flags[4] = {0, 0, 0, 0};
    engine.GetBackLineCorners(left, top, right, bottom, rows, Rect(0, 0, 0, 0), modes, corners, flags);
    EXPECT_EQ(corners[0].x, 200);  // the longer line at 300 lies right of T.left
    EXPECT_EQ(corners[2].y, 799);
    EXPECT_EQ(flags[0] + flags[1] + flags[2] + flags[3], 4);
    // Parallel lines give (0, 0); no text rows constrain nothing.
    Lines flat{Line(100, 150, 900, 150, 0, 800)};
    CConfirmRURuzuCorners::TextRows empty;
    Lines level{Line(100, 300, 900, 300, 0, 800)};
    int flags2[4] = {0, 0, 0, 0};
    engine.GetBackLineCorners(flat, top, right, bottom, empty, Rect(0, 0, 0, 0), modes, corners, flags2);
    EXPECT_EQ(corners[0].x, 0);
    EXPECT_EQ(corners[0].y, 0);
    EXPECT_EQ(flags2[0], 1);
}

TEST(TextSideHelpers, SideColumnAndTextPoints) {
    CConfirmRURuzuCorners engine = Engine(0);
    const tagRECT card = Rect(0, 0, 800, 500);
    // Nine blocks in all: false; ten with lefts 10, 12, 15, 40, ...: the run 10, 12, 15.
    auto blocks = [](std::vector<int64_t> lefts) {
        CConfirmRURuzuCorners::TextRows rows;
        for (size_t i = 0; i < lefts.size(); ++i)
            rows.push_back({Rect(lefts[i], 20 + 40 * i, lefts[i] + 20, 46 + 40 * i)});
        return rows;
    };
    CConfirmRURuzuCorners::TextRows nine = blocks({10, 12, 15, 40, 80, 120, 160, 200, 240});
    std::vector<tagRECT> side;
    EXPECT_FALSE(engine.FindSidePos(nine, card, side));
    EXPECT_EQ(nine.size(), 9u);
    EXPECT_EQ(nine[0].size(), 2u);  // rebuilt: the block and the row's extent
    CConfirmRURuzuCorners::TextRows ten = blocks({10, 12, 15, 40, 80, 120, 160, 200, 240, 280});
    EXPECT_TRUE(engine.FindSidePos(ten, card, side));
    ASSERT_EQ(side.size(), 3u);
    EXPECT_EQ(side[2].left, 15);

    // The shape check drops a 30 x 18 rectangle (10 x 30 / 18 = 16); a kept one must lie near the
    // card's left edge.
    std::vector<tagRECT> rects{Rect(10, 10, 40, 28), Rect(20, 50, 40, 70)};
    engine.JudgeTextRegionValid(ten, card, rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].top, 50);
    std::vector<tagRECT> far{Rect(400, 50, 420, 70)};
    engine.JudgeTextRegionValid(ten, card, far);
    EXPECT_TRUE(far.empty());

    // Exactly five points are copied; other counts are placed by rows (at most the first five).
    tagPOINT points[5] = {};
    int flags[5] = {0, 0, 0, 0, 0};
    std::vector<tagPOINT> five{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    engine.CalTextCornersNum(ten, card, five, points, flags);
    EXPECT_EQ(points[4].x, 5);
    EXPECT_EQ(flags[4], 1);
    CConfirmRURuzuCorners::TextRows rows{BlockRow(5, 20, 100, 20, 26, 4), BlockRow(5, 20, 200, 20, 26, 4)};
    std::vector<tagPOINT> seven{{30, 110}, {30, 210}, {30, 450}, {30, 10}, {30, 11}, {30, 12}, {30, 13}};
    int flags7[5] = {0, 0, 0, 0, 0};
    engine.CalTextCornersNum(rows, card, seven, points, flags7);
    EXPECT_EQ(flags7[0], 1);
    EXPECT_EQ(points[0].y, 110);
    EXPECT_EQ(flags7[1], 1);
    EXPECT_EQ(points[1].y, 210);
    EXPECT_EQ(flags7[4], 1);  // below the lower third
    EXPECT_EQ(points[4].y, 450);
}

TEST(TextSideHelpers, CornerArrayAndChecks) {
    CConfirmRURuzuCorners engine = Engine(0);
    std::vector<tagRECT> number{Rect(10, 10, 20, 40), Rect(30, 10, 41, 40)};
    tagPOINT text[5] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    int textFlags[5] = {1, 0, 1, 0, 0};
    tagPOINT points[11] = {};
    int flags[11] = {};
    engine.SortCorners(number, text, textFlags, points, flags);
    EXPECT_EQ(points[4].x, 15);
    EXPECT_EQ(points[5].x, 35);
    EXPECT_EQ(points[8].x, 3);
    EXPECT_EQ(flags[7], 0);
    flags[0] = flags[1] = flags[3] = 1;
    engine.m_vecCorners = {{9, 9}};
    EXPECT_FALSE(engine.SelectFourCorners(points, flags));
    EXPECT_TRUE(engine.m_vecCorners.empty());
    flags[2] = 1;
    EXPECT_TRUE(engine.SelectFourCorners(points, flags));
    EXPECT_EQ(engine.m_vecCorners.size(), 4u);

    tagPOINT p{5, 795};
    tagRECT box = Rect(0, 0, 10, 10);
    EXPECT_TRUE(engine.CheckPointValidEX(p, nullptr, false, REGION_LEFT_BOTTOM));
    EXPECT_FALSE(engine.CheckPointValidEX(p, &box, true, REGION_LEFT_BOTTOM));
    EXPECT_FALSE(engine.CheckPointValidEX(p, nullptr, true, REGION_LEFT_TOP));
    EXPECT_FALSE(engine.CheckPointValidEX(p, nullptr, false, static_cast<RegionLocationType>(4)));

    Lines none, top{Line(0, 30, 100, 20, 0, 100)}, right{Line(400, 0, 410, 300, 90, 300)};
    tagRECT bounds{};
    engine.GetLineRegion(none, top, right, none, bounds);
    EXPECT_EQ(bounds.left, INT_MAX);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right, 410);
    EXPECT_EQ(bounds.bottom, 0);

    // The back's text rectangle: rows of two blocks or more; otherwise the rectangle stays.
    tagRECT text2 = Rect(1, 2, 3, 4);
    CConfirmRURuzuCorners::TextRows singles{{Rect(50, 50, 60, 60)}};
    engine.FindBackTextSide(singles, text2);
    EXPECT_EQ(text2.right, 3);
    CConfirmRURuzuCorners::TextRows pairs{{Rect(50, 50, 60, 60), Rect(70, 45, 80, 65)}, {Rect(0, 0, 5, 5)}};
    engine.FindBackTextSide(pairs, text2);
    EXPECT_EQ(text2.left, 30);
    EXPECT_EQ(text2.top, 25);
    EXPECT_EQ(text2.right, 100);
    EXPECT_EQ(text2.bottom, 85);

    tagRECT bound{};
    engine.GetRURuzuNumbRegion(number, bound);
    EXPECT_EQ(bound.right, 41);
    std::vector<tagRECT> empty;
    engine.GetRURuzuNumbRegion(empty, bound);
    EXPECT_EQ(bound.right, 0);

    // Runner-ups start from the other dimension of the first rectangle.
    std::vector<tagRECT> rects{Rect(0, 0, 12, 30), Rect(0, 0, 10, 25), Rect(0, 0, 14, 20)};
    int rh = -1, rw = -1, mw = -1, mh = -1;
    EXPECT_TRUE(engine.CalIDRegionElem(rects, rh, rw, mw, mh));
    EXPECT_EQ(rh, 25);
    EXPECT_EQ(rw, 30);
    EXPECT_EQ(mw, 12);
    EXPECT_EQ(mh, 25);
    std::vector<tagRECT> one{Rect(0, 0, 1, 1)};
    EXPECT_FALSE(engine.CalIDRegionElem(one, rh, rw, mw, mh));
    EXPECT_EQ(rh, 25);
}

TEST(TextSideHelpers, TextRowsOfARegion) {
    CConfirmRURuzuCorners engine;
    CRawImage page = cornertest::Grey(400, 300, 230);
    for (const tagRECT& r : BlockRow(6, 100, 100, 16, 24, 5))
        for (int64_t y = r.top; y < r.bottom; ++y)
            for (int64_t x = r.left; x < r.right; ++x) page.m_ppRows[y][x] = 20;
    CRawImage binary;
    page.GrayToBinary(&binary, 6);
    CConfirmRURuzuCorners::TextRows rows;
    engine.AnalyseConnect(binary, Rect(50, 50, 350, 250), rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 6u);
    EXPECT_GE(rows[0][0].left, 99);
    // Blocks within 20 pixels of the crop's edge are left out.
    CConfirmRURuzuCorners::TextRows near;
    engine.AnalyseConnect(binary, Rect(90, 90, 300, 250), near);
    EXPECT_TRUE(near.empty());
}

TEST(TextSideHelpers, TextCornersFromTheLeftColumn) {
    CConfirmRURuzuCorners engine = Engine(0);
    CConfirmRURuzuCorners::TextRows rows;
    for (int64_t top : {50, 150, 250, 350}) rows.push_back(BlockRow(5, 30, top, 20, 26, 8));
    tagPOINT points[5] = {};
    int flags[5] = {0, 0, 0, 0, 0};
    engine.GetTextCorners(rows, Rect(0, 0, 800, 500), points, flags);
    // The column at x = 30: three rows give points 0 to 2, the row in the lower third point 4.
    EXPECT_EQ(flags[0] + flags[1] + flags[2] + flags[4], 4);
    EXPECT_EQ(flags[3], 0);
    EXPECT_EQ(points[0].x, 40);
    EXPECT_EQ(points[0].y, 63);
    EXPECT_EQ(points[2].y, 263);
    EXPECT_EQ(points[4].y, 363);
    // Too few blocks: nothing.
    CConfirmRURuzuCorners::TextRows few{BlockRow(5, 30, 50, 20, 26, 8)};
    int none[5] = {0, 0, 0, 0, 0};
    engine.GetTextCorners(few, Rect(0, 0, 800, 500), points, none);
    EXPECT_EQ(none[0] + none[4], 0);
}

}  // namespace

// The video road's four-line choice: pairing gaps and angles, the card checks of one set (side
// spread, right angles), the thinning around the previous frame's corners, the text gate of the
// choice and the point-in-quadrilateral helpers.
#include <gtest/gtest.h>

#include "corners/ConfirmRURuzuCorners.h"
#include "tests/corners/CornerDoubles.h"

namespace {

using Lines = CConfirmRURuzuCorners::Lines;

tagPOINT P(int64_t x, int64_t y) { return tagPOINT{x, y}; }

LIINE_INFO Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int angle = -1) {
    LIINE_INFO l;
    l.ptStart = P(x1, y1);
    l.ptEnd = P(x2, y2);
    l.nLength = SegmentLength(l.ptStart, l.ptEnd);
    l.nAngle = angle >= 0 ? angle : LineAngleOf(l.ptStart, l.ptEnd);
    return l;
}

struct Engine : CConfirmRURuzuCorners {
    Engine(int w, int h) {
        m_nImgWidth = w;
        m_nImgHeight = h;
    }
};

struct StaticsScope {
    StaticsScope() { CConfirmRURuzuCorners::ResetStatics(); }
    ~StaticsScope() { CConfirmRURuzuCorners::ResetStatics(); }
};

TEST(VideoLines, PairsNeedTheGapAndAlikeAngles) {
    // 1000 x 500 (landscape): vertical gap 200, horizontal gap 166.
    struct Case {
        int64_t secondX;
        int secondAngle;
        size_t sets;
    } cases[] = {{300, 0, 1}, {299, 0, 0}, {300, 10, 1}, {300, 11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondX * 100 + c.secondAngle);
        Engine e(1000, 500);
        Lines vertical{Line(c.secondX, 50, c.secondX, 450, c.secondAngle), Line(100, 50, 100, 450, 0)};
        Lines horizontal{Line(50, 300, 900, 300, 0), Line(50, 100, 900, 100, 0)};
        std::vector<FOUR_LIINES> sets;
        e.RTSelectByParallelLines(vertical, horizontal, sets);
        ASSERT_EQ(sets.size(), c.sets);
        EXPECT_EQ(vertical[0].ptStart.x, 100);  // sorted along the axis
        if (c.sets) {
            EXPECT_EQ(sets[0].lines[0].ptStart.x, 100);
            EXPECT_EQ(sets[0].lines[2].ptStart.y, 100);
            EXPECT_EQ(sets[0].lines[3].ptStart.y, 300);
        }
    }
}

TEST(VideoLines, RightAngleTestKeepsSeventyToOneHundredTen) {
    // A parallelogram leaning by dx over 100: every angle is the same (70, 69, 110, 111).
    const struct {
        int64_t dx;
        bool ok;
    } cases[] = {{36, true}, {37, false}, {-37, true}, {-38, false}, {0, true}};
    Engine e(1000, 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        FOUR_POINTS q;
        q.pt[0] = P(200, 200);
        q.pt[1] = P(300, 200);
        q.pt[2] = P(200 + c.dx, 300);
        q.pt[3] = P(300 + c.dx, 300);
        EXPECT_EQ(e.RTCheckAngle(q), c.ok);
    }
    FOUR_POINTS degenerate;
    EXPECT_FALSE(e.RTCheckAngle(degenerate));
    EXPECT_EQ(e.GetLine2LineAngle(P(0, 0), P(100, 0), P(0, 0), P(0, 100)), 90);
    EXPECT_EQ(e.GetLine2LineAngle(P(0, 0), P(100, 0), P(100, 0), P(0, 0)), 180);
    EXPECT_EQ(e.GetLine2LineAngle(P(0, 0), P(0, 0), P(0, 0), P(0, 100)), 0);
}

TEST(VideoLines, OppositeSidesMayDifferByOnePointFour) {
    // Left side 500 long, right side 700 (spread 1.4) or 705 (1.41).
    for (const int64_t rise : {100, 102, 97}) {
        SCOPED_TRACE(rise);
        Engine e(1000, 1000);
        e.m_bCheckRatio = false;
        const int64_t topRight = 200 - rise, bottomRight = 700 + rise + (rise == 102 ? 1 : 0);
        FOUR_LIINES set;
        set.lines[0] = Line(100, 200, 100, 700);
        set.lines[1] = Line(600, topRight, 600, bottomRight);
        set.lines[2] = Line(100, 200, 600, topRight);
        set.lines[3] = Line(100, 700, 600, bottomRight);
        const int right = static_cast<int>(bottomRight - topRight);
        EXPECT_EQ(e.RTCheck4LinesValid(set), right * 10 <= 7000) << right;
        if (right == 700) {
            EXPECT_EQ(set.nPerimeter, 500 + 700 + 2 * SegmentLength(P(100, 200), P(600, 100)));
            EXPECT_EQ(set.points.bWide, 0);  // 500 wide, about 600 high
            EXPECT_EQ(set.points.pt[3].y, 800);
        }
    }
}

// A 1280 x 720 frame with a landscape card 600 x 378 (ratio 1.587) at (300, 150), its four sides
// as lines, and two stray lines.
struct CardLines {
    Lines vertical{Line(300, 528, 300, 150, 90), Line(900, 150, 900, 528, 270), Line(620, 200, 620, 300, 90)};
    Lines horizontal{Line(300, 150, 900, 150, 0), Line(900, 528, 300, 528, 180), Line(100, 650, 1100, 650, 0)};
};

TEST(VideoLines, CardSidesGiveTheCornersAndTheTextGateDecides) {
    StaticsScope statics;
    {
        Engine e(1280, 720);
        CardLines c;
        std::vector<FOUR_POINTS> out;
        ASSERT_TRUE(e.RTSelectLines(c.vertical, c.horizontal, out, 0, {}));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].pt[0].x, 300);
        EXPECT_EQ(out[0].pt[0].y, 150);
        EXPECT_EQ(out[0].pt[3].x, 900);
        EXPECT_EQ(out[0].pt[3].y, 528);
        EXPECT_EQ(out[0].bWide, 1);
        // Normalised: deviations, ends ordered.
        for (const LIINE_INFO& l : c.vertical) EXPECT_LE(l.ptStart.y, l.ptEnd.y);
        for (const LIINE_INFO& l : c.horizontal) EXPECT_EQ(l.nAngle, 0);
        EXPECT_FLOAT_EQ(e.m_fWHRatio, 1.585f);
    }
    // Kind 1: the card is output only with at least half of the text inside it; kind 2 takes any
    // set above 60 after the share.
    const std::vector<tagRECT> inside{{400, 300, 420, 320}, {500, 300, 520, 320}, {1000, 600, 1010, 610}};
    const std::vector<tagRECT> outside{{1000, 600, 1010, 610}, {50, 50, 60, 60}};
    const struct {
        int kind;
        const std::vector<tagRECT>* text;
        size_t expected;
    } cases[] = {{1, &inside, 1}, {1, &outside, 0}, {2, &outside, 1}, {1, nullptr, 0}, {2, nullptr, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kind);
        Engine e(1280, 720);
        CardLines c;
        std::vector<FOUR_POINTS> out;
        EXPECT_TRUE(e.RTSelectLines(c.vertical, c.horizontal, out, k.kind, k.text ? *k.text : std::vector<tagRECT>{}));
        EXPECT_EQ(out.size(), k.expected);
    }
    // Too few lines, and no valid set.
    Engine e(1280, 720);
    Lines one{Line(300, 150, 300, 528)}, two{Line(0, 0, 1279, 0), Line(0, 10, 1279, 10)};
    std::vector<FOUR_POINTS> out;
    EXPECT_FALSE(e.RTSelectLines(one, two, out, 0, {}));
    Lines parallel{Line(300, 150, 300, 528), Line(900, 150, 900, 528)};
    EXPECT_FALSE(e.RTSelectLines(parallel, two, out, 0, {}));
    EXPECT_TRUE(out.empty());
}

TEST(VideoLines, AspectTableByKind) {
    const struct {
        int kind, w, h;
        float ratio;
        bool check;
    } cases[] = {{0, 0, 0, 1.585f, true},  {1, 0, 0, 1.42f, true}, {2, 0, 0, 1.65f, true}, {6, 0, 0, 1.43f, true},
                 {3, 100, 50, 2.0f, true}, {9, 49, 50, 0.0f, false}, {7, 85, 54, 85.0f / 54, true},
                 {4, 100, 50, 0.0f, false}, {8, 0, 0, 0.0f, false}, {42, 0, 0, 0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Engine e(1000, 1000);
        e.SetCardRatio(c.w, c.h);
        e.RTGetWHRatio(c.kind);
        EXPECT_FLOAT_EQ(e.m_fWHRatio, c.ratio);
        EXPECT_EQ(e.m_bCheckRatio, c.check);
    }
}

TEST(VideoLines, ThinningAroundThePreviousCornersKeepsBandLines) {
    StaticsScope statics;
    CConfirmRURuzuCorners::m_bLastExist = true;
    CConfirmRURuzuCorners::m_LTX = 300, CConfirmRURuzuCorners::m_LTY = 150;
    CConfirmRURuzuCorners::m_RTX = 900, CConfirmRURuzuCorners::m_RTY = 150;
    CConfirmRURuzuCorners::m_LBX = 300, CConfirmRURuzuCorners::m_LBY = 528;
    CConfirmRURuzuCorners::m_RBX = 900, CConfirmRURuzuCorners::m_RBY = 528;
    Engine e(1280, 720);
    tagRECT l, r, t, b;
    e.Get4RECT(l, r, t, b);
    EXPECT_EQ(l.left, 250);
    EXPECT_EQ(l.top, 100);
    EXPECT_EQ(l.right, 350);
    EXPECT_EQ(l.bottom, 578);
    EXPECT_EQ(r.right, 950);
    EXPECT_EQ(b.bottom, 578);
    CardLines c;
    // A short horizontal line near the top-left corner lies in the left and the top band.
    c.horizontal.push_back(Line(255, 160, 350, 160, 0));
    Lines vertical = c.vertical, horizontal = c.horizontal;
    e.ResetLinePoint(vertical, horizontal);
    e.RTSelectFilterLinesEx(vertical, horizontal);
    EXPECT_EQ(vertical.size(), 2u);    // the stray middle line is gone
    EXPECT_EQ(horizontal.size(), 4u);  // top, bottom, and the corner line twice
    // The choice still finds the card, and kind 9 thins without the reference.
    std::vector<FOUR_POINTS> out;
    CardLines again;
    ASSERT_TRUE(e.RTSelectLines(again.vertical, again.horizontal, out, 0, {}));
    EXPECT_EQ(out[0].pt[1].x, 900);
    CardLines nine;
    e.RTSelectLines(nine.vertical, nine.horizontal, out, 9, {});
    EXPECT_EQ(nine.vertical.size(), 3u);
    // Band edges: near the image border the band stops at 0 and at the last pixel.
    CConfirmRURuzuCorners::m_LTX = 30, CConfirmRURuzuCorners::m_RBY = 700;
    e.Get4RECT(l, r, t, b);
    EXPECT_EQ(l.left, 0);
    EXPECT_EQ(r.bottom, 719);
}

TEST(VideoLines, PointInQuadrilateral) {
    Engine e(1000, 1000);
    const tagPOINT a = P(100, 100), b = P(100, 300), c = P(400, 300), d = P(400, 100);
    EXPECT_TRUE(e.PtInRect(P(200, 200), a, b, c, d));
    EXPECT_FALSE(e.PtInRect(P(50, 200), a, b, c, d));
    EXPECT_FALSE(e.PtInRect(P(200, 350), a, b, c, d));
    EXPECT_FALSE(e.PtInRect(P(450, 200), a, b, c, d));
    std::vector<tagPOINT> centres;
    e.RECT2XYPoint({{100, 100, 201, 301}, {-5, -5, 0, 0}}, centres);
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_EQ(centres[0].x, 150);
    EXPECT_EQ(centres[0].y, 200);
    EXPECT_EQ(centres[1].x, -3);  // arithmetic shift
    FOUR_LIINES set;
    set.points.pt[0] = a, set.points.pt[1] = d, set.points.pt[2] = b, set.points.pt[3] = c;
    EXPECT_EQ(e.GetNumOfInRect(set, {P(200, 200), P(300, 250), P(50, 50)}), 2);
    EXPECT_EQ(e.GetNumOfInRect(set, {}), 0);
}

}  // namespace
